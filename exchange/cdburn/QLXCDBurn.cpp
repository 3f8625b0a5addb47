/*
 * Wraps the shell's ICDBurn object so that a program without it simply goes on. QLXCDBurn owns a
 * QLXCDBurnEx, which creates the COM object in its constructor and throws when it cannot; the
 * outer constructor logs that error and keeps a null pEx. HasBurner and Burn test pEx first, then
 * forward to the inner object, which leaves the HRESULT in hrLast for LastResult. Two file-wide
 * pointers, set by the functions at the end, replace the COM class or the staging folder; the
 * library must be set before a QLXCDBurn is constructed.
 */
#include "exchange/cdburn/QLXCDBurn.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

namespace qlxcd_burn {

// The shell's CD-burning class and its interface.
const CLSID kCDBurnClass = {0xfbeb8a05, 0xbeee, 0x4442, {0x80, 0x4e, 0x40, 0x9d, 0x6c, 0x45, 0x15, 0xe9}};
const IID kCDBurnInterface = {0x3d73a659, 0xe5d0, 0x4d42, {0xaf, 0xc0, 0x51, 0x21, 0xba, 0x42, 0x5c, 0x8d}};

// Both setters store the pointer and copy nothing, so the string passed in must outlive its use
// here.
const TCHAR* pCDBurnServer = nullptr;
const TCHAR* pCDBurnArea = nullptr;

// Releases the interface when the holder goes.
struct CDBurnPtr {
    ICDBurn* p = nullptr;
    ~CDBurnPtr()
    {
        if (p != nullptr)
            p->Release();
    }
};

} // namespace qlxcd_burn

using namespace qlxcd_burn;

class QLXCDBurnEx {
public:
    QLXCDBurnEx();
    virtual ~QLXCDBurnEx();
    QLXCDBurnEx(const QLXCDBurnEx&) = delete;
    QLXCDBurnEx& operator=(const QLXCDBurnEx&) = delete;

    bool HasBurner() noexcept;
    bool Burn(HWND hOwner) noexcept;

    // The stand-in library the object came from (freed after the object is released).
    HMODULE hServer = nullptr;
    CDBurnPtr pBurn;
    HRESULT hrLast = S_OK;
};

QLXCDBurnEx::QLXCDBurnEx()
{
    static const TCHAR* const kLocation = TEXT("QLXCDBurnEx::QLXCDBurnEx()");
    HRESULT hr = E_FAIL;
    void* pObject = nullptr;
    if (pCDBurnServer == nullptr) {
        hr = ::CoCreateInstance(kCDBurnClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, kCDBurnInterface,
                                &pObject);
    } else {
        hServer = QLXDLLLoadLibrary(pCDBurnServer);
        if (hServer == nullptr) {
            // Read at once, before another system call can replace the thread's error code.
            const QLXOSCode e = QLXLastError();
            hr = HRESULT_FROM_WIN32(e.Int());
        } else {
            using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
            auto pGet = reinterpret_cast<GetClassObjectFn>(
                reinterpret_cast<void*>(::GetProcAddress(hServer, "DllGetClassObject")));
            IClassFactory* pFactory = nullptr;
            hr = pGet ? pGet(kCDBurnClass, IID_IClassFactory, reinterpret_cast<void**>(&pFactory))
                      : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
            if (SUCCEEDED(hr)) {
                // The factory is released whatever CreateInstance answers; a created object holds
                // its own reference.
                hr = pFactory->CreateInstance(nullptr, kCDBurnInterface, &pObject);
                pFactory->Release();
            }
        }
    }
    // A constructor that throws gets no destructor call, so the library must be freed here by
    // hand. A success code with a null object becomes E_NOINTERFACE, as the thrown code must be a
    // failure.
    if (FAILED(hr) || pObject == nullptr) {
        if (hServer != nullptr)
            ::FreeLibrary(hServer);
        hServer = nullptr;
        if (SUCCEEDED(hr))
            hr = E_NOINTERFACE;
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to Instantiate CD-Burn Class: 0x%08x"),
                                static_cast<unsigned>(hr));
    }
    pBurn.p = static_cast<ICDBurn*>(pObject);
}

QLXCDBurnEx::~QLXCDBurnEx()
{
    // The object's code may live in hServer, so it is released before the library is unloaded.
    // Clearing p matters because CDBurnPtr's destructor runs after this body and would otherwise
    // release a second time.
    if (pBurn.p != nullptr)
        pBurn.p->Release();
    pBurn.p = nullptr;
    if (hServer != nullptr)
        ::FreeLibrary(hServer);
}

bool QLXCDBurnEx::HasBurner() noexcept
{
    // A failed call and a machine without a recorder both give false; hrLast tells them apart.
    BOOL bHas = FALSE;
    hrLast = pBurn.p->HasRecordableDrive(&bHas);
    return SUCCEEDED(hrLast) && bHas != FALSE;
}

bool QLXCDBurnEx::Burn(HWND hOwner) noexcept
{
    hrLast = pBurn.p->Burn(hOwner);
    return SUCCEEDED(hrLast);
}

QLXCDBurn::QLXCDBurn() noexcept
{
    try {
        pEx = new QLXCDBurnEx;
    } catch (...) {
        // no service: the program simply offers no CD item
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXCDBurn::QLXCDBurn()"), TEXT("Uncaught exception")));
        pEx = nullptr;
    }
}

QLXCDBurn::~QLXCDBurn()
{
    delete pEx;
}

bool QLXCDBurn::HasBurner() noexcept
{
    return pEx != nullptr && pEx->HasBurner();
}

bool QLXCDBurn::Burn(HWND hOwner) noexcept
{
    return pEx != nullptr && pEx->Burn(hOwner);
}

QLXString QLXCDBurn::BurnArea()
{
    if (pCDBurnArea != nullptr)
        return QLXString(pCDBurnArea);
    TCHAR a[MAX_PATH + 1] = {};
    if (!QLXShellGetSpecialFolderPath(nullptr, a, CSIDL_CDBURN_AREA, false))
        return QLXString();
    return QLXString(a);
}

long QLXCDBurn::LastResult() const noexcept
{
    return pEx != nullptr ? static_cast<long>(pEx->hrLast) : static_cast<long>(S_OK);
}

const TCHAR* QLXCDBurnServerSet(const TCHAR* pLibrary) noexcept
{
    const TCHAR* pPrevious = pCDBurnServer;
    pCDBurnServer = pLibrary;
    return pPrevious;
}

const TCHAR* QLXCDBurnAreaSet(const TCHAR* pFolder) noexcept
{
    const TCHAR* pPrevious = pCDBurnArea;
    pCDBurnArea = pFolder;
    return pPrevious;
}
