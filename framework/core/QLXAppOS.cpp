// Windows version checks, WOW64 queries and the theme switch.
#include "framework/core/QLXApp.h"

#include <atomic>

#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"

namespace {

struct VersionFlags {
    bool bWin32s, bWin95, bWin98, bWinMe, bWinNT, bWin2000, bWinXP, bWin2003, bWinVista;
    // cleared by every branch and set by none
    bool bReserved1, bReserved2;
};

// The version numbers and the flags derived from them, both zero until the first check. gVersion
// is filled even when the check then rejects the version.
OSVERSIONINFO gVersion{};
VersionFlags gFlags{};
// Set last in a successful check, so a thread that reads true also sees the gVersion and gFlags
// written before it.
std::atomic<bool> gDone{false};
bool gInjected = false;
OSVERSIONINFO gInjectedVersion{};

const TCHAR* const kCheckLocation = TEXT("QLXApp:CheckOS()");

// Takes a pointer to member so that the one-flag queries share this path: run the check if it is
// still due, then read the chosen flag. An error from the check passes through to the caller.
bool Flag(bool VersionFlags::*pFlag)
{
    QLXAppCheckOS();
    return gFlags.*pFlag;
}

HMODULE Kernel(const TCHAR* pLocation)
{
    // GetModuleHandle adds no reference, so callers must not free the handle.
    HMODULE hKernel = ::GetModuleHandle(TEXT("kernel32.dll"));
    if (hKernel == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("hKernel==NULL"));
    }
    return hKernel;
}

// The redirection entries exist and work only for a 32-bit process on 64-bit
// Windows; elsewhere there is nothing to redirect.
template <class F>
F Wow64Entry(const TCHAR* pLocation, const wchar_t* pEntry)
{
    // F must match the entry's real signature and calling convention, since the cast hides any
    // mismatch from the compiler.
    auto p = reinterpret_cast<F>(reinterpret_cast<void*>(QLXGetProcAddress(Kernel(pLocation), pEntry)));
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("p%s==NULL"), QLXStringFromW(pEntry).c_str());
    return p;
}

} // namespace

// Replaces the system's answer with a copy of the given version, or returns to the real one on
// null. Clearing gDone makes the next query classify again; until then gVersion and gFlags keep
// their old values.
void QLXAppVersionInject(const OSVERSIONINFO* pVersion) noexcept
{
    gInjected = pVersion != nullptr;
    if (pVersion != nullptr)
        gInjectedVersion = *pVersion;
    gDone = false;
}

void QLXAppCheckOS()
{
    // After one success the result is reused. A failed check leaves gDone false, so the next query
    // tries again.
    if (gDone)
        return;
    OSVERSIONINFO v{};
    // GetVersionEx fails unless the structure size is filled in first.
    v.dwOSVersionInfoSize = sizeof(v);
    if (gInjected) {
        v = gInjectedVersion;
    } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (!::GetVersionEx(&v)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kCheckLocation, TEXT("GetVersionEx() error"));
        }
#pragma GCC diagnostic pop
    }
    gVersion = v;
    // Flags are gathered in a local that starts all false, so nothing from an earlier
    // classification survives into the new result.
    VersionFlags f{};
    switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        f.bWin32s = true;
        break;
    case VER_PLATFORM_WIN32_WINDOWS:
        if (v.dwMajorVersion < 4) {
            // The cleared flags are stored before the throw, so gFlags does not keep answers from
            // a previous version.
            gFlags = f;
            throw new QLXFatalError(kCheckLocation, TEXT("Unexpected windows version"));
        }
        // Within major version 4 and up, the minor number alone decides here: 4.10, for instance,
        // sets bWin98, and an unlisted minor number is an error.
        if (v.dwMinorVersion == 0)
            f.bWin95 = true;
        else if (v.dwMinorVersion == 10)
            f.bWin98 = true;
        else if (v.dwMinorVersion == 90)
            f.bWinMe = true;
        else {
            gFlags = f;
            throw new QLXFatalError(kCheckLocation, TEXT("Unexpected Minor Version: %d"),
                                    static_cast<int>(v.dwMinorVersion));
        }
        break;
    case VER_PLATFORM_WIN32_NT:
        // The NT branch accepts versions it has no flag for. 5.1 sets bWinNT and bWinXP, while 6.1
        // or 10.0 sets bWinNT alone.
        f.bWinNT = true;
        if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0)
            f.bWin2000 = true;
        else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1)
            f.bWinXP = true;
        else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2)
            f.bWin2003 = true;
        else if (v.dwMajorVersion == 6 && v.dwMinorVersion == 0)
            f.bWinVista = true;
        break;
    default:
        gFlags = f;
        throw new QLXFatalError(kCheckLocation, TEXT("Invalid Platform Id: %d"), static_cast<int>(v.dwPlatformId));
    }
    gFlags = f;
    gDone = true;
}

bool QLXApp::IsWin32s() { return Flag(&VersionFlags::bWin32s); }
bool QLXApp::IsWin95() { return Flag(&VersionFlags::bWin95); }
bool QLXApp::IsWin98() { return Flag(&VersionFlags::bWin98); }
bool QLXApp::IsWinMe() { return Flag(&VersionFlags::bWinMe); }
// Built from three flag queries; the first one runs the check and the others find it done.
bool QLXApp::IsWin9x() { return IsWin95() || IsWin98() || IsWinMe(); }
bool QLXApp::IsWinNT() { return Flag(&VersionFlags::bWinNT); }
bool QLXApp::IsWin2000() { return Flag(&VersionFlags::bWin2000); }
bool QLXApp::IsWinXP() { return Flag(&VersionFlags::bWinXP); }
bool QLXApp::IsWin2003() { return Flag(&VersionFlags::bWin2003); }
bool QLXApp::IsWinVista() { return Flag(&VersionFlags::bWinVista); }
BOOL QLXApp::IsWinVistaB() { return IsWinVista() ? TRUE : FALSE; }
bool QLXApp::IsWinReserved1() { return Flag(&VersionFlags::bReserved1); }
bool QLXApp::IsWinReserved2() { return Flag(&VersionFlags::bReserved2); }

bool QLXApp::IsWin32sOrNT4Plus()
{
    // Reads the globals directly, so the check has to come first. NT 3.51 gives false and NT 4.0
    // gives true; the Windows 95 family gives false despite its major version 4.
    QLXAppCheckOS();
    return gFlags.bWin32s || (gFlags.bWinNT && gVersion.dwMajorVersion > 3);
}

// Does not run the check itself: before any check has run, all numbers are 0. Callers that need
// real values must first call QLXAppCheckOS or one of the flag queries. Null pointers are skipped,
// and the major version is also the return value.
DWORD QLXApp::VersionGet(DWORD* pMajor, DWORD* pMinor, DWORD* pBuild) noexcept
{
    if (pMajor != nullptr)
        *pMajor = gVersion.dwMajorVersion;
    if (pMinor != nullptr)
        *pMinor = gVersion.dwMinorVersion;
    if (pBuild != nullptr)
        *pBuild = gVersion.dwBuildNumber;
    return gVersion.dwMajorVersion;
}

bool QLXApp::IsWow64()
{
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // A missing module or entry means a system without WOW64, so it counts as a plain false. Only
    // a failing call to an existing entry throws.
    HMODULE hKernel = ::GetModuleHandle(TEXT("kernel32"));
    if (hKernel == nullptr)
        return false;
    auto p = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(QLXGetProcAddress(hKernel, L"IsWow64Process")));
    if (p == nullptr)
        return false;
    BOOL b = FALSE;
    if (!p(::GetCurrentProcess(), &b)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXApp::IsWow64()"), TEXT("IsWow64Process() Error: %d"), e.Int());
    }
    return b != FALSE;
}

void QLXApp::Wow64RedirectionDisable(PVOID* ppPrevious)
{
    static const TCHAR* const kLocation = TEXT("QLXApp::Wow64RedirectionDisable()");
    // Cleared before anything can return or throw, so the caller holds null whenever redirection
    // was not switched off.
    if (ppPrevious != nullptr)
        *ppPrevious = nullptr;
    if (!IsWow64())
        return;
    // Redirection is a per-thread setting, so the thread that disables it must also be the one
    // that reverts it, passing the value stored in ppPrevious.
    auto p = Wow64Entry<BOOL(WINAPI*)(PVOID*)>(kLocation, L"Wow64DisableWow64FsRedirection");
    PVOID pOld = nullptr;
    if (!p(&pOld)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Wow64DisableWow64FsRedirection Error: %d"), e.Int());
    }
    if (ppPrevious != nullptr)
        *ppPrevious = pOld;
}

void QLXApp::Wow64RedirectionEnable(bool bEnable)
{
    static const TCHAR* const kLocation = TEXT("QLXApp::Wow64RedirectionEnable()");
    if (!IsWow64())
        return;
    // This entry takes and returns the one-byte BOOLEAN, not the four-byte BOOL of its two
    // siblings; the cast type has to keep that difference.
    auto p = Wow64Entry<BOOLEAN(WINAPI*)(BOOLEAN)>(kLocation, L"Wow64EnableWow64FsRedirection");
    if (!p(bEnable ? TRUE : FALSE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Wow64EnableWow64FsRedirection Error: %d"), e.Int());
    }
}

void QLXApp::Wow64FSRedirectionRevert(PVOID pPrevious)
{
    static const TCHAR* const kLocation = TEXT("QLXApp::Wow64FSRedirectionRevert()");
    // The same test as in Wow64RedirectionDisable, so a disable and revert pair does nothing where
    // there is no redirection.
    if (!IsWow64())
        return;
    auto p = Wow64Entry<BOOL(WINAPI*)(PVOID)>(kLocation, L"Wow64RevertWow64FsRedirection");
    if (!p(pPrevious)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Wow64RevertWow64FsRedirection Error: %d"), e.Int());
    }
}

void QLXApp::SetThemeNone()
{
    static const TCHAR* const kLocation = TEXT("QLXApp::SetThemeNone()");
    using IsThemeActiveFn = BOOL(WINAPI*)();
    using SetThemeAppPropertiesFn = void(WINAPI*)(DWORD);
    QLXDLL* pTheme = nullptr;
    try {
        // If the library cannot be loaded, the error is logged and the theme is left alone. A
        // missing entry further down is treated differently and reaches the caller.
        pTheme = new QLXDLL(TEXT("uxtheme.dll"));
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
        return;
    }
    try {
        // pQLXApp is tested before each Debug call, so this also works while no application object
        // exists.
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("%s"), kLocation);
        auto pActive = reinterpret_cast<IsThemeActiveFn>(reinterpret_cast<void*>(pTheme->GetEntry(L"IsThemeActive")));
        BOOL bActive = pActive();
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("Theme Active: %d"), bActive);
        auto pSet = reinterpret_cast<SetThemeAppPropertiesFn>(
            reinterpret_cast<void*>(pTheme->GetEntry(L"SetThemeAppProperties")));
        // Zero sets none of the flags that allow visual styles, for the frame, the controls or web
        // content.
        pSet(0);
        ::SendMessage(nullptr, WM_THEMECHANGED, 0, 0);
        bActive = pActive();
        if (pQLXApp != nullptr)
            pQLXApp->Debug(TEXT("Theme Active: %d"), bActive);
    } catch (...) {
        // Deleting pTheme unloads the library, so pActive and pSet must not be used after this.
        // The error then continues to the caller.
        delete pTheme;
        throw;
    }
    delete pTheme;
}
