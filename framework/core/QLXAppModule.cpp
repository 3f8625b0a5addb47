// The application object's module services: paths, resources, GUIDs, the
// names of the computer and the user, and the free functions of the module.
#include "framework/core/QLXApp.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <rpc.h>
#include <shlobj.h>
#include <shlwapi.h>
#define SECURITY_WIN32
#include <security.h>

#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"

namespace {

constexpr DWORD kPathRoom = 520;  // at most 519 characters and the terminator

} // namespace

// GetProcAddress takes 8-bit names only, even in a Unicode build, hence the temporary copy. A
// missing entry comes back as null, which the caller has to check.
FARPROC QLXGetProcAddress(HMODULE hModule, const wchar_t* pName)
{
    char* pANSI = QLXStringUnicodeToANSI(pName, -1);
    FARPROC p = ::GetProcAddress(hModule, pANSI);
    QLXFree(pANSI);
    return p;
}

// Takes the running program's path and cuts it at the last separator: "C:\App\x.exe" gives
// "C:\App", with no separator at the end. A path without a separator gives an empty string.
QLXString QLXApp::Directory()
{
    TCHAR path[kPathRoom];
    ::SetLastError(0);
    DWORD n = ::GetModuleFileName(nullptr, path, kPathRoom);
    // A cut path would name some other folder.
    if (n == 0 || n >= kPathRoom) {
        // A cut path is reported by a length equal to the room, and not every Windows version sets
        // an error code for it, so the code is supplied here.
        const QLXOSCode e = n == 0 ? QLXLastError() : QLXCode(ERROR_INSUFFICIENT_BUFFER);
        throw new QLXFatalError(e, TEXT("QLXApp::Directory()"), TEXT("Unable to Get Module Name: %d"), e.Int());
    }
    QLXString t(path, n);
    size_t i = t.find_last_of(TEXT("\\/"));
    return i == QLXString::npos ? QLXString() : t.substr(0, i);
}

// Asks for the module behind hInstance, whereas Directory passes null and gets the program's own
// file.
QLXString QLXApp::DLLPathName() const
{
    static const TCHAR* const kLocation = TEXT("QLXApp::DLLPathName()");
    TCHAR path[kPathRoom];
    ::SetLastError(0);
    DWORD n = ::GetModuleFileName(hInstance, path, kPathRoom);
    if (n == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Error Determining Name: %d"), e.Int());
    }
    if (n >= kPathRoom)
        throw new QLXFatalError(kLocation, TEXT("Buffer Overflow For Name"));
    return QLXString(path, n);
}

bool QLXApp::DLLVersion(const TCHAR* pLibrary, DWORD iMajor, DWORD iMinor)
{
    static const TCHAR* const kLocation = TEXT("QLXAPP::DLLVersion");
    using DllGetVersionFn = HRESULT(CALLBACK*)(DLLVERSIONINFO*);
    HMODULE hLibrary = QLXDLLLoadLibrary(pLibrary);
    if (hLibrary == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to load DLL: %s, %d"), pLibrary, e.Int());
    }
    bool bResult = false;
    try {
        auto pGet = reinterpret_cast<DllGetVersionFn>(
            reinterpret_cast<void*>(QLXGetProcAddress(hLibrary, L"DllGetVersion")));
        if (pGet != nullptr) {
            DLLVERSIONINFO info{};
            // The called function reads cbSize to learn which form of the structure it was given,
            // so it must be set before the call.
            info.cbSize = sizeof(info);
            if (SUCCEEDED(pGet(&info)))
                bResult = info.dwMajorVersion > iMajor ||
                          (info.dwMajorVersion == iMajor && info.dwMinorVersion >= iMinor);
        }
    } catch (...) {
        ::FreeLibrary(hLibrary);
        // Passes on the same exception after the library's reference has been given back.
        throw;
    }
    if (!::FreeLibrary(hLibrary)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to unload DLL: %s, %d"), pLibrary, e.Int());
    }
    return bResult;
}

// Hands out a pointer into the loaded module, not a copy: the caller must not free it, and it is
// valid only while the module stays loaded. Either output may be null, and both are written only
// after every step has succeeded.
void QLXApp::ExtractResource(const TCHAR* pName, const TCHAR* pType, const void** ppData, DWORD* pSize) const
{
    static const TCHAR* const kLocation = TEXT("QLXApp::ExtractResource()");
    // A resource named by number has no text to show.
    TCHAR name[64];
    // For such a name the pointer value is the number itself, so reading text through it would
    // touch a bad address; 101 is shown as "#101". The buffer serves the error messages only, and
    // the lookup uses pName.
    if (IS_INTRESOURCE(pName))
        QLXFormat(name, QLXCount(name), TEXT("#%u"), static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(pName)));
    else
        QLXStrCopy(name, QLXCount(name), pName);
    HRSRC hInfo = ::FindResource(hInstance, pName, pType);
    if (hInfo == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to find resource: %d %s"), e.Int(), name);
    }
    HGLOBAL hData = ::LoadResource(hInstance, hInfo);
    if (hData == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to load resource: %d %s"), e.Int(), name);
    }
    ::SetLastError(0);
    DWORD dwSize = ::SizeofResource(hInstance, hInfo);
    // An empty resource is treated as a failure too. The error code was cleared before the call so
    // that a stale one is not reported.
    if (dwSize == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to get resource size: %d %s"), e.Int(), name);
    }
    const void* pData = ::LockResource(hData);
    if (pData == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to lock resource: %d %s"), e.Int(), name);
    }
    if (ppData != nullptr)
        *ppData = pData;
    if (pSize != nullptr)
        *pSize = dwSize;
}

// The result is the usual text form of 36 characters in five groups joined by hyphens, without
// braces.
QLXString QLXApp::CreateGUID()
{
    static const TCHAR* const kLocation = TEXT("QLXApp::CreateGUID()");
    UUID uuid{};
    RPC_STATUS status = ::UuidCreate(&uuid);
    // unique on this computer only is still a usable id
    if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) {
        const QLXOSCode e = QLXCode(status);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to create GUID: %d"), static_cast<int>(status));
    }
#ifdef UNICODE
    RPC_WSTR pText = nullptr;
#else
    RPC_CSTR pText = nullptr;
#endif
    // The RPC runtime allocates this text, so it has to go back through RpcStringFree and not
    // through another deallocator.
    status = ::UuidToString(&uuid, &pText);
    if (status != RPC_S_OK || pText == nullptr) {
        const QLXOSCode e = QLXCode(status);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to convert GUID to string: %d"), static_cast<int>(status));
    }
    // Copied before the RPC text is released. The limit of 40 lies above the normal 36 characters,
    // so it does not shorten a regular identifier.
    QLXString t(reinterpret_cast<const TCHAR*>(pText));
    if (t.size() > 40)
        t.resize(40);
    status = ::RpcStringFree(&pText);
    if (status != RPC_S_OK) {
        const QLXOSCode e = QLXCode(status);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to free GUID string: %d"), static_cast<int>(status));
    }
    return t;
}

namespace {

// Decides whether the extended name queries are tried; where it is false, the result of the plain
// query stands.
bool IsWin2000Family()
{
    return QLXApp::IsWin2000() || QLXApp::IsWinXP() || QLXApp::IsWin2003() || QLXApp::IsWinVista();
}

// A system library held for one query.
class SystemLibrary {
public:
    // If loading fails the constructor throws and the destructor does not run, so FreeLibrary is
    // not called with a null module. Both text pointers are kept as they are and must outlive the
    // object.
    SystemLibrary(const TCHAR* pLocation, const TCHAR* pName) : pLocation(pLocation), pName(pName)
    {
        hModule = QLXDLLLoadLibrary(pName);
        if (hModule == nullptr) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, pLocation, TEXT("Unable to load '%s', %d"), pName, e.Int());
        }
    }
    ~SystemLibrary()
    {
        // Logged rather than thrown, because this may run while an exception from Entry is already
        // unwinding the stack.
        if (!::FreeLibrary(hModule))
            QLXErrorLogQuiet(pLocation, TEXT("Unable to unload '%s', %d"), pName, static_cast<int>(::GetLastError()));
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Throws with pMissing when the entry is absent, so callers use the result without a check.
    // The pointer is good only while this object holds the library.
    template <class F>
    F Entry(const wchar_t* pEntry, const TCHAR* pMissing) const
    {
        auto p = reinterpret_cast<F>(reinterpret_cast<void*>(QLXGetProcAddress(hModule, pEntry)));
        if (p == nullptr)
            throw new QLXFatalError(pLocation, TEXT("%s"), pMissing);
        return p;
    }

private:
    const TCHAR* pLocation;
    const TCHAR* pName;
    HMODULE hModule = nullptr;
};

#ifdef UNICODE
// Joins the literals into the exported name that matches the build's TCHAR: "GetUserName" becomes
// L"GetUserNameW" here and L"GetUserNameA" in the other branch.
#define QLX_AW(name) L"" name "W"
#else
#define QLX_AW(name) L"" name "A"
#endif

} // namespace

// Works in two steps: the NetBIOS name is stored first, and on newer systems the DNS host name
// then replaces it. A failure in the second step therefore still leaves the first name as the
// result.
QLXString QLXApp::GetComputerName() noexcept
{
    static const TCHAR* const kLocation = TEXT("QLXApp::GetComputerName()");
    using GetComputerNameFn = BOOL(WINAPI*)(LPTSTR, LPDWORD);
    using GetComputerNameExFn = BOOL(WINAPI*)(COMPUTER_NAME_FORMAT, LPTSTR, LPDWORD);
    QLXString tName;
    // The name queries never fail to their callers: whatever goes wrong
    // inside is logged and the name stays as far as it got.
    QLXRunLogged(kLocation, [&] {
        SystemLibrary kernel(kLocation, TEXT("Kernel32.dll"));
        auto pGet = kernel.Entry<GetComputerNameFn>(QLX_AW("GetComputerName"), TEXT("pGetComputerName==NULL"));
        TCHAR name[31] = {};
        // Counted in characters, not bytes, and overwritten by the call.
        DWORD dwSize = static_cast<DWORD>(QLXCount(name));
        if (!pGet(name, &dwSize)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kLocation, TEXT("Unable to get NetBios Computer Name: %d"), e.Int());
        }
        tName = name;
        if (IsWin2000Family()) {
            auto pGetEx =
                kernel.Entry<GetComputerNameExFn>(QLX_AW("GetComputerNameEx"), TEXT("pGetComputerNameEx==NULL"));
            DWORD n = 0;
            // Called without a buffer only to learn the size, so its failure is expected and its
            // result is not looked at.
            pGetEx(ComputerNameDnsHostname, nullptr, &n);
            // For n = 10 this makes 22 characters, with room to spare if the name grows between
            // the two calls. The zero fill makes an unwritten buffer read as empty.
            std::vector<TCHAR> buffer(2 * (static_cast<size_t>(n) + 1), 0);
            DWORD dwRoom = static_cast<DWORD>(buffer.size());
            if (!pGetEx(ComputerNameDnsHostname, buffer.data(), &dwRoom)) {
                const QLXOSCode e = QLXLastError();
                throw new QLXFatalError(e, kLocation, TEXT("Unable to get computer name: %d"), e.Int());
            }
            if (buffer[0] != 0)
                tName = buffer.data();
        }
    });
    return tName;
}

QLXString QLXApp::GetUserNameExType(int) noexcept
{
    static const TCHAR* const kLocation = TEXT("QLXApp::GetUserNameExType()");
    using GetUserNameFn = BOOL(WINAPI*)(LPTSTR, LPDWORD);
    QLXString tName;
    QLXRunLogged(kLocation, [&] {
        SystemLibrary advapi(kLocation, TEXT("Advapi32.dll"));
        auto pGet = advapi.Entry<GetUserNameFn>(QLX_AW("GetUserName"), TEXT("pGetUserName==NULL"));
        // Windows limits user names to 256 characters, so this room is ample. The text goes into
        // tName only after the call succeeds; otherwise the result stays empty.
        TCHAR name[513] = {};
        DWORD dwSize = static_cast<DWORD>(QLXCount(name));
        if (!pGet(name, &dwSize)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kLocation, TEXT("Unable to get User Name: %d"), e.Int());
        }
        tName = name;
    });
    return tName;
}

QLXString QLXApp::GetUserNameDisplay() noexcept
{
    return GetUserNameExType(NameDisplay);
}

// Starts with the logon name as a fallback and replaces it with the display name when Secur32
// supplies one that is not empty.
QLXString QLXApp::GetUserName() noexcept
{
    static const TCHAR* const kLocation = TEXT("QLXApp::GetUserName()");
    using GetUserNameExFn = BOOLEAN(SEC_ENTRY*)(EXTENDED_NAME_FORMAT, LPTSTR, PULONG);
    QLXString tName = GetUserNameExType(NameDisplay);
    QLXRunLogged(kLocation, [&] {
        if (IsWin2000Family()) {
            SystemLibrary secur(kLocation, TEXT("Secur32.dll"));
            auto pGetEx = secur.Entry<GetUserNameExFn>(QLX_AW("GetUserNameEx"), TEXT("pGetUserNameEx==NULL"));
            ULONG n = 0;
            pGetEx(NameDisplay, nullptr, &n);
            // A size of 0 means there is nothing to fetch. A failing second call is passed over
            // without a log entry, since many accounts have no display name.
            if (n > 0) {
                std::vector<TCHAR> buffer(static_cast<size_t>(n) + 1, 0);
                ULONG dwRoom = static_cast<ULONG>(buffer.size());
                if (pGetEx(NameDisplay, buffer.data(), &dwRoom) && buffer[0] != 0)
                    tName = buffer.data();
            }
        }
    });
    return tName;
}

// Uses Shell32's own path function when it is exported, and otherwise goes through an item list.
// pPath must have room for MAX_PATH characters, as neither way is told its size.
bool QLXShellGetSpecialFolderPath(HWND hOwner, TCHAR* pPath, int iFolder, bool bCreate)
{
    static const TCHAR* const kLocation = TEXT("QLXShellGetSpecialFolderPath()");
    using GetPathFn = BOOL(WINAPI*)(HWND, LPTSTR, int, BOOL);
    // Only looks up a Shell32 that is already loaded and takes no reference, so there is no
    // matching FreeLibrary.
    HMODULE hShell32 = ::GetModuleHandle(TEXT("SHELL32.DLL"));
    if (hShell32 == nullptr)
        throw new QLXFatalError(kLocation, TEXT("hShell32==NULL"));
    auto pGet = reinterpret_cast<GetPathFn>(
        reinterpret_cast<void*>(QLXGetProcAddress(hShell32, QLX_AW("SHGetSpecialFolderPath"))));
    if (pGet != nullptr)
        return pGet(hOwner, pPath, iFolder, bCreate ? TRUE : FALSE) != FALSE;

    LPITEMIDLIST pList = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(hOwner, iFolder, &pList)) || pList == nullptr)
        return false;
    // Virtual folders have no file system path, and for them this gives false.
    bool bFound = ::SHGetPathFromIDList(pList, pPath) != FALSE;
    // The item list way has no create option of its own, so a missing folder is made here on
    // request.
    if (bFound && bCreate && ::GetFileAttributes(pPath) == INVALID_FILE_ATTRIBUTES)
        ::SHCreateDirectoryEx(hOwner, pPath, nullptr);
    // The shell allocated the list, so it must be freed through the shell's allocator.
    IMalloc* pMalloc = nullptr;
    if (FAILED(::SHGetMalloc(&pMalloc)) || pMalloc == nullptr)
        throw new QLXFatalError(kLocation, TEXT("Unable to get malloc interface"));
    pMalloc->Free(pList);
    pMalloc->Release();
    return bFound;
}

wchar_t QLXCharANSIToUnicode(char c)
{
    wchar_t w = 0;
    if (::MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1) != 1)
        throw new QLXFatalError(QLXLastError(), TEXT("qlxapp:QLXCharANSIToUnicode()"),
                                TEXT("Unable to convert character"));
    return w;
}

char QLXCharUnicodetoANSI(wchar_t w)
{
    // Same rule as the string conversion: no look-alikes, the default character instead.
    char c = 0;
    UINT cp = ::GetACP();
    // Windows rejects the no-best-fit flag for UTF-8 and for code page 54936, and the call would
    // fail, so these two get no flags.
    DWORD dwFlags = cp == CP_UTF8 || cp == 54936 ? 0 : WC_NO_BEST_FIT_CHARS;
    // There is room for one byte only: a character that needs more, such as an accented letter
    // under UTF-8, makes the call fail and throws.
    if (::WideCharToMultiByte(CP_ACP, dwFlags, &w, 1, &c, 1, nullptr, nullptr) != 1)
        throw new QLXFatalError(QLXLastError(), TEXT("qlxapp:QLXCharUnicodetoANSI()"),
                                TEXT("Unable to convert character"));
    return c;
}

// First notes the begin and length of each argument, then copies the text once and ends the
// arguments in place. For run "a b" c the pairs are (0,3), (5,3) and (10,1).
TCHAR** QLXCommandLineToArgv(const TCHAR* pCommandLine, int* pCount)
{
    // One block: the pointer array, then the one copy they point into.
    QLXString tText = pCommandLine != nullptr ? pCommandLine : TEXT("");
    std::vector<std::pair<size_t, size_t>> vArgs;  // begin, length
    size_t i = 0;
    for (;;) {
        while (i < tText.size() && QLXCharIsBlank(static_cast<std::make_unsigned_t<TCHAR>>(tText[i])))
            ++i;
        if (i >= tText.size())
            break;
        size_t iBegin = i;
        // A quote counts only at the start of an argument; inside one it is an ordinary character.
        // An empty pair gives an empty argument, and a quote left open runs to the end of the
        // text.
        if (tText[i] == TEXT('"')) {
            iBegin = ++i;
            while (i < tText.size() && tText[i] != TEXT('"'))
                ++i;
            vArgs.emplace_back(iBegin, i - iBegin);
            // Steps over the closing quote. What follows without a blank starts a new argument, so
            // "a"b gives a and b.
            if (i < tText.size())
                ++i;
        } else {
            while (i < tText.size() && !QLXCharIsBlank(static_cast<std::make_unsigned_t<TCHAR>>(tText[i])))
                ++i;
            vArgs.emplace_back(iBegin, i - iBegin);
        }
    }
    // One slot more than the arguments, for the closing null pointer. The pointers come first in
    // the block, which keeps them aligned.
    size_t iPointers = (vArgs.size() + 1) * sizeof(TCHAR*);
    auto* pBlock = static_cast<unsigned char*>(std::malloc(iPointers + (tText.size() + 1) * sizeof(TCHAR)));
    if (pBlock == nullptr)
        throw new QLXFatalError(TEXT("qlxapp:QLXCommandLineToArgv()"), TEXT("pBuffer==NULL"));
    auto** ppArgv = reinterpret_cast<TCHAR**>(pBlock);
    auto* pCopy = reinterpret_cast<TCHAR*>(pBlock + iPointers);
    std::memcpy(pCopy, tText.c_str(), (tText.size() + 1) * sizeof(TCHAR));
    for (size_t k = 0; k < vArgs.size(); ++k) {
        ppArgv[k] = pCopy + vArgs[k].first;
        // The zero lands on the blank or closing quote after the argument, or on the copy's own
        // terminator, so it never touches the next argument.
        ppArgv[k][vArgs[k].second] = 0;
    }
    ppArgv[vArgs.size()] = nullptr;
    if (pCount != nullptr)
        *pCount = static_cast<int>(vArgs.size());
    return ppArgv;
}

// One call is enough because the strings lie in the same block as the pointers; null is accepted.
void QLXCommandLineFree(TCHAR** ppArgv)
{
    std::free(ppArgv);
}

// Splits at each single blank and leaves quotes in the text, so two blanks in a row give an empty
// argument between them. Each string is its own allocation, so the result belongs to QLXArgvFree
// and not to QLXCommandLineFree.
char** QLXCommandLineToArgvA(const wchar_t* pCommandLine, int* pCount)
{
    std::wstring wText = pCommandLine != nullptr ? pCommandLine : L"";
    std::vector<std::wstring> vArgs;
    if (!wText.empty()) {
        size_t iBegin = 0;
        // Runs one step past the last character so that the end of the text closes the last
        // argument: "ab c" gives "ab" at i = 2 and "c" at i = 4.
        for (size_t i = 0; i <= wText.size(); ++i)
            if (i == wText.size() || QLXCharIsBlank(wText[i])) {
                vArgs.push_back(wText.substr(iBegin, i - iBegin));
                iBegin = i + 1;
            }
    }
    // Zeroed memory provides the closing null pointer and keeps entries not yet converted at null
    // when the cleanup below walks the whole array.
    auto** ppArgv = static_cast<char**>(std::calloc(vArgs.size() + 1, sizeof(char*)));
    if (ppArgv == nullptr)
        throw new QLXFatalError(TEXT("qlxapp:QLXCommandLineToArgvA()"), TEXT("pBuffer==NULL"));
    try {
        for (size_t k = 0; k < vArgs.size(); ++k)
            ppArgv[k] = QLXStringUnicodeToANSI(vArgs[k].c_str(), static_cast<int>(vArgs[k].size()));
    } catch (...) {
        QLXArgvFree(static_cast<int>(vArgs.size()), ppArgv);
        throw;
    }
    if (pCount != nullptr)
        *pCount = static_cast<int>(vArgs.size());
    return ppArgv;
}

// iCount must be the count given by QLXCommandLineToArgvA, since the loop does not look for the
// closing null.
void QLXArgvFree(int iCount, char** ppArgv)
{
    if (ppArgv == nullptr)
        return;
    for (int i = 0; i < iCount; ++i)
        QLXFree(ppArgv[i]);
    std::free(ppArgv);
}
