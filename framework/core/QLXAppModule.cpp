// The application object's module services: paths, resources, GUIDs, the
// names of the computer and the user, and the free functions of the module.
#include "framework/core/QLXApp.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"

namespace {

constexpr DWORD kPathRoom = 520;  // at most 519 characters and the terminator

} // namespace

FARPROC QLXGetProcAddress(HMODULE hModule, const wchar_t* pName)
{
    char* pANSI = QLXStringUnicodeToANSI(pName, -1);
    FARPROC p = ::GetProcAddress(hModule, pANSI);
    QLXFree(pANSI);
    return p;
}

QLXString QLXApp::Directory()
{
    TCHAR path[kPathRoom];
    ::SetLastError(0);
    DWORD n = ::GetModuleFileName(nullptr, path, kPathRoom);
    // A cut path would name some other folder.
    if (n == 0 || n >= kPathRoom)
        throw new QLXFatalError(TEXT("QLXApp::Directory()"), TEXT("Unable to Get Module Name: %d"),
                                static_cast<int>(n == 0 ? ::GetLastError() : ERROR_INSUFFICIENT_BUFFER));
    QLXString t(path, n);
    size_t i = t.find_last_of(TEXT("\\/"));
    return i == QLXString::npos ? QLXString() : t.substr(0, i);
}
