// The shell's CD-burning class for machines without one: an in-process
// object with the two calls the program uses.  QLX_CDBURN_DRIVE answers
// HasRecordableDrive ("yes", "no" or "fail"; no drive when unset); Burn
// appends one line to the file named by QLX_CDBURN_LOG with the owner window
// and the names of the files in the staging folder (QLX_CDBURN_AREA, else
// the shell's), and fails when QLX_CDBURN_FAIL is "burn".
#include <windows.h>

#include "platform/QLXStandInFactory.h"
#include "platform/QLXStandInLog.h"
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Acts as the burner without touching a disc: COM obtains the object through DllGetClassObject and
// gFactory, and Burn and HasRecordableDrive then log a line and take their result from the
// environment. The variables are read at every such call, so a test can change the answer while
// the program holds the object. gObjects counts the live objects for DllCanUnloadNow.
const CLSID kStandInClass = {0xfbeb8a05, 0xbeee, 0x4442, {0x80, 0x4e, 0x40, 0x9d, 0x6c, 0x45, 0x15, 0xe9}};
const IID kStandInInterface = {0x3d73a659, 0xe5d0, 0x4d42, {0xaf, 0xc0, 0x51, 0x21, 0xba, 0x42, 0x5c, 0x8d}};

LONG gObjects = 0;

std::string Env(const char* pName) { return QLXStandInEnv(pName); }

void Record(const std::string& sLine) { QLXStandInRecord("QLX_CDBURN_LOG", sLine); }

// The staging folder's file names, sorted.
std::vector<std::string> StagedNames()
{
    // Stays empty when the folder cannot be found or opened, so the caller cannot tell that from
    // an empty folder.
    std::vector<std::string> v;
    char a[MAX_PATH + 1] = {};
    const std::string sArea = Env("QLX_CDBURN_AREA");
    if (!sArea.empty())
        lstrcpynA(a, sArea.c_str(), MAX_PATH);
    else if (!SHGetSpecialFolderPathA(nullptr, a, CSIDL_CDBURN_AREA, FALSE))
        return v;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(a) + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return v;
    do {
        // Leaves out subfolders, and with them the "." and ".." entries.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            v.emplace_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // The search promises no order; sorting keeps the log line the same from run to run.
    std::sort(v.begin(), v.end());
    return v;
}

class StandInBurn : public ICDBurn {
public:
    StandInBurn() { InterlockedIncrement(&gObjects); }
    virtual ~StandInBurn() { InterlockedDecrement(&gObjects); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kStandInInterface)) {
            *ppv = static_cast<ICDBurn*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&lRefs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG n = InterlockedDecrement(&lRefs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    // The answer is fixed and not logged. "R:\" takes three characters and a zero, hence the
    // minimum of 4.
    HRESULT STDMETHODCALLTYPE GetRecorderDriveLetter(LPWSTR pszDrive, UINT cch) override
    {
        if (pszDrive == nullptr || cch < 4)
            return E_INVALIDARG;
        lstrcpynW(pszDrive, L"R:\\", static_cast<int>(cch));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Burn(HWND hwnd) override
    {
        char a[32];
        wsprintfA(a, "%p", static_cast<void*>(hwnd));
        // With b.txt and a.txt staged the line ends in "files=a.txt,b.txt"; with nothing staged it
        // ends in "files=".
        std::string s = std::string("burn owner=") + a + " files=";
        bool bFirst = true;
        for (const std::string& t : StagedNames()) {
            s += (bFirst ? "" : ",") + t;
            bFirst = false;
        }
        Record(s);
        // Decided after logging, so a burn made to fail still leaves its line.
        return Env("QLX_CDBURN_FAIL") == "burn" ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE HasRecordableDrive(BOOL* pfHasRecorder) override
    {
        const std::string s = Env("QLX_CDBURN_DRIVE");
        // The log gets the setting as written, or "no" when it is unset. Any text other than "yes"
        // and "fail" answers that there is no drive.
        Record("drive " + (s.empty() ? std::string("no") : s));
        if (s == "fail")
            return E_FAIL;
        if (pfHasRecorder == nullptr)
            return E_POINTER;
        *pfHasRecorder = s == "yes" ? TRUE : FALSE;
        return S_OK;
    }

private:
    // Starts at 1, the reference of whoever created the object.
    LONG lRefs = 1;
};

class StandInFactory : public QLXStandInFactory {
protected:
    HRESULT Create(REFIID riid, void** ppv) override { return CreateOne<StandInBurn>(riid, ppv); }
};

StandInFactory gFactory;

} // namespace

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, kStandInClass))
        return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(riid, ppv);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return gObjects == 0 ? S_OK : S_FALSE;
}
