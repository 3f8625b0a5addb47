/*
 * Turns a library name into a full path, loads the library from there and binds its optional
 * entries. QLXDLLFullPath chooses the folder, QLXDLLLoadLibrary refuses anything that is still not
 * a full path, and the QLXDLL class keeps the module handle for the object's life. Its constructor
 * loads, looks up the named entries and only then calls the init entry; its destructor calls the
 * term entry before unloading. QLXDLLSearchPathHarden is separate and changes the search folders
 * of the whole process.
 */
#include "framework/core/QLXDLL.h"

#include <cstdlib>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"

namespace {

// Accepts a double-slash start such as "\\srv\x.dll" and a drive with a slash such as "C:\x.dll".
// "C:x.dll" and "\x.dll" fail, because both still depend on the current drive or folder.
bool IsFullPath(const QLXString& t) noexcept
{
    if (t.size() >= 2 && (t[0] == TEXT('\\') || t[0] == TEXT('/')) && (t[1] == TEXT('\\') || t[1] == TEXT('/')))
        return true;
    return t.size() >= 3 && t[1] == TEXT(':') && (t[2] == TEXT('\\') || t[2] == TEXT('/'));
}

// The colon counts as well, so "C:x.dll" is not taken for a bare name and looked up in the system
// folder.
bool HasFolder(const QLXString& t) noexcept
{
    return t.find_first_of(TEXT("\\/:")) != QLXString::npos;
}

QLXString SystemFolder()
{
    TCHAR path[MAX_PATH + 1];
    UINT n = ::GetSystemDirectory(path, static_cast<UINT>(QLXCount(path)));
    // On success n is the length without the terminator; if the buffer is too small it is the size
    // needed, and on failure 0. Both bad cases give an empty string, which makes the caller skip
    // the system folder.
    return n > 0 && n < QLXCount(path) ? QLXString(path) : QLXString();
}

bool FileExists(const QLXString& t) noexcept
{
    DWORD a = ::GetFileAttributes(t.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Loader flags from the update that brought SetDefaultDllDirectories; older
// systems refuse them, and there the altered search path is the best we have.
bool LoaderHasSearchFlags() noexcept
{
    HMODULE hKernel = ::GetModuleHandle(TEXT("kernel32.dll"));
    return hKernel != nullptr && ::GetProcAddress(hKernel, "SetDefaultDllDirectories") != nullptr;
}

} // namespace

QLXString QLXDLLFullPath(const TCHAR* pFile)
{
    QLXString tFile = pFile != nullptr ? pFile : TEXT("");
    // An empty name comes back empty rather than as the program's folder, and QLXDLLLoadLibrary
    // then rejects it.
    if (tFile.empty() || IsFullPath(tFile))
        return tFile;
    // "uxtheme.dll" resolves to the system folder if a file of that name is there. A name with a
    // folder part skips this step.
    if (!HasFolder(tFile)) {
        QLXString tSystem = SystemFolder();
        if (!tSystem.empty() && FileExists(tSystem + TEXT("\\") + tFile))
            return tSystem + TEXT("\\") + tFile;
    }
    QLXString tName = tFile;
    // Strips repeated leading "./" parts, so ".\.\x.dll" becomes "x.dll". A leading ".." is kept
    // and joined to the program's folder.
    while (tName.size() >= 2 && tName[0] == TEXT('.') && (tName[1] == TEXT('\\') || tName[1] == TEXT('/')))
        tName.erase(0, 2);
    return QLXApp::Directory() + TEXT("\\") + tName;
}

HMODULE QLXDLLLoadLibrary(const TCHAR* pFile) noexcept
{
    QLXString tPath;
    // The function is noexcept, so errors from building the path must become a null result with an
    // error code here.
    try {
        tPath = QLXDLLFullPath(pFile);
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    } catch (...) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!IsFullPath(tPath)) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Both variants require a full path, which the test above guarantees. The first flag set is
    // used only where the loader knows it, since an older one would fail the call.
    DWORD dwFlags = LoaderHasSearchFlags() ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                                           : LOAD_WITH_ALTERED_SEARCH_PATH;
    return ::LoadLibraryEx(tPath.c_str(), nullptr, dwFlags);
}

void QLXDLLSearchPathHarden() noexcept
{
    HMODULE hKernel = ::GetModuleHandle(TEXT("kernel32.dll"));
    if (hKernel == nullptr)
        return;
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCTSTR);
    // Looked up at run time because a direct import would keep the program from starting on
    // systems without this entry.
    auto pDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(::GetProcAddress(hKernel, "SetDefaultDllDirectories")));
    if (pDefault != nullptr)
        pDefault(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without the update above, an empty DLL folder at least drops the current folder.
#ifdef UNICODE
    const char* pSetDllDirectory = "SetDllDirectoryW";
#else
    const char* pSetDllDirectory = "SetDllDirectoryA";
#endif
    // The name chosen above must match the character width of LPCTSTR in the function type.
    auto pDirectory =
        reinterpret_cast<SetDllDirectoryFn>(reinterpret_cast<void*>(::GetProcAddress(hKernel, pSetDllDirectory)));
    if (pDirectory != nullptr)
        pDirectory(TEXT(""));
}

QLXDLL::QLXDLL(const TCHAR* pFileIn, const wchar_t* pInit, const wchar_t* pSecond, const wchar_t* pTerm)
    : pInitName(pInit), pSecondName(pSecond), pTermName(pTerm)
{
    // A private copy, so the caller's text may go away after construction. It is released with
    // std::free and also appears in the error messages.
    pFile = _tcsdup(pFileIn != nullptr ? pFileIn : TEXT(""));
    try {
        // Every requested entry is resolved before the init entry runs, so a library that lacks
        // one is never initialised.
        Load();
        if (pInitName != nullptr)
            pInitEntry = reinterpret_cast<InitEntry>(reinterpret_cast<void*>(GetEntry(pInitName)));
        if (pSecondName != nullptr)
            pSecondEntry = reinterpret_cast<SecondEntry>(reinterpret_cast<void*>(GetEntry(pSecondName)));
        if (pTermName != nullptr)
            pTermEntry = reinterpret_cast<TermEntry>(reinterpret_cast<void*>(GetEntry(pTermName)));
        if (pInitEntry != nullptr)
            pInitEntry(pQLXApp);
    } catch (...) {
        // No destructor runs for a half-built object: undo here, without the term entry.
        pInitEntry = nullptr;
        pSecondEntry = nullptr;
        pTermEntry = nullptr;
        // Calls FreeLibrary directly because Unload can throw, which would replace the error being
        // handled.
        if (hModule != nullptr)
            ::FreeLibrary(hModule);
        hModule = nullptr;
        std::free(pFile);
        pFile = nullptr;
        throw;
    }
}

QLXDLL::~QLXDLL()
{
    // The term entry is code inside the library, so it must run before Unload. Each step has its
    // own try block, so a failing term entry still lets the library be unloaded and the name
    // freed.
    try {
        if (pTermEntry != nullptr)
            pTermEntry();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXDLL::~QLXDLL()"), TEXT("Uncaught exception")));
    }
    pInitEntry = nullptr;
    pSecondEntry = nullptr;
    pTermEntry = nullptr;
    try {
        Unload();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXDLL::~QLXDLL()"), TEXT("Uncaught exception")));
    }
    std::free(pFile);
    pFile = nullptr;
}

void QLXDLL::Load()
{
    // A repeated call takes no second reference, so the single FreeLibrary in Unload balances it.
    if (hModule != nullptr)
        return;
    hModule = QLXDLLLoadLibrary(pFile);
    if (hModule == nullptr) {
        // Fetched first, before building the message can change the last error.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDLL::Load()"), TEXT("Unable to load DLL: %s,%d"), pFile, e.Int());
    }
}

void QLXDLL::Unload()
{
    if (hModule == nullptr)
        return;
    if (!::FreeLibrary(hModule)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDLL::Unload()"), TEXT("Unable to unload DLL: %s"), pFile);
    }
    // Reached only after a successful FreeLibrary; on failure the handle stays set.
    hModule = nullptr;
}

FARPROC QLXDLL::GetEntry(const wchar_t* pEntry)
{
    // GetProcAddress of a null module would search the program itself.
    FARPROC p = hModule != nullptr && pEntry != nullptr ? QLXGetProcAddress(hModule, pEntry) : nullptr;
    if (p == nullptr)
        throw new QLXFatalError(TEXT("QLXDLL::GetEntry()"),
                                TEXT("Unable to load function address, File: '%s', Entry: '%s'"),
                                pFile, QLXStringFromW(pEntry != nullptr ? pEntry : L"").c_str());
    return p;
}

int QLXDLL::Version()
{
    // Bound only if the constructor was given a second entry name; without one, this throws.
    if (pSecondEntry == nullptr)
        throw new QLXFatalError(TEXT("QLXDLL::Version()"), TEXT("pSecondEntry==NULL"));
    return pSecondEntry();
}
