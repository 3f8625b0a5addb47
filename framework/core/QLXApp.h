// The one application object of a process, and the free functions of its
// module.  Every part of the program reaches it through pQLXApp.
#pragma once

#include <cstdarg>
#include <map>
#include <memory>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXString.h"
#include "framework/core/QLXToolkit.h"

// A window-message record as the toolkit passes it around.
struct QLXWinMsg {
    HWND hWnd = nullptr;
    UINT uMsg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

using QLXAppMesgHandler = void (*)(const QLXWinMsg& rMsg);

// A handler for a window message that no window handles itself.
class QLXAppMesg {
public:
    QLXAppMesg(UINT uMessage, QLXAppMesgHandler pHandler) noexcept;
    virtual ~QLXAppMesg();

    UINT Message() const noexcept { return uMessage; }
    QLXAppMesgHandler Handler() const noexcept { return pHandler; }

private:
    UINT uMessage;
    QLXAppMesgHandler pHandler;
};

// What a higher layer keeps per application object (the toolkit's task-bar
// icons); deleted with the object.
class QLXAppExtension {
public:
    virtual ~QLXAppExtension();
};

class QLXApp {
public:
    QLXApp(HINSTANCE hInstance, LPTSTR pCommandLine, int iShowCommand);
    virtual ~QLXApp();
    QLXApp(const QLXApp&) = delete;
    QLXApp& operator=(const QLXApp&) = delete;

    // The program's main routine, supplied by each program; the result is the exit code.
    int Main();

    HINSTANCE Instance() const noexcept { return hInstance; }
    LPTSTR CommandLine() const noexcept { return pCommandLine; }
    int ShowCommand() const noexcept { return iShowCommand; }
    QLXApp* TitleSet(const TCHAR* pTitle) noexcept;
    const TCHAR* Title() const noexcept { return pTitle; }

    // Identifiers for menus, windows and controls: 1024, 1025, ... (user-interface thread).
    static UINT NextID() noexcept;

    // Screen.
    static int ScreenWidth() noexcept;
    static int ScreenHeight() noexcept;
    static int WinColors();
    static bool IsDebuggerPresent() noexcept;
    static void DebuggerBreak() noexcept;

    // Message boxes: each formats its text (at most 1023 characters), traces
    // "%s: %s, %s" (location, caption, text) and shows a task-modal box.
    void Error(const TCHAR* pFormat, ...) noexcept;
    void Info(const TCHAR* pFormat, ...) noexcept;
    bool AreYouSure(const TCHAR* pFormat, ...) noexcept;
    bool AreYouSureArgs(const TCHAR* pFormat, va_list args) noexcept;
    void Debug(const TCHAR* pFormat, ...) noexcept;
    void DebugVA(const TCHAR* pFormat, va_list args) noexcept;
    void WindowsDebugString(const TCHAR* pFormat, ...) noexcept;
    static int MessageBoxF(HWND hOwner, UINT uType, const TCHAR* pCaption, const TCHAR* pFormat, ...) noexcept;

    // Module, paths and resources.
    static QLXString Directory();
    QLXString DLLPathName() const;
    static bool DLLVersion(const TCHAR* pLibrary, DWORD iMajor, DWORD iMinor);
    void ExtractResource(const TCHAR* pName, const TCHAR* pType, const void** ppData, DWORD* pSize) const;
    static QLXString CreateGUID();

    // Names of the computer and the user (never throw).
    static QLXString GetComputerName() noexcept;
    static QLXString GetUserNameExType(int iNameFormat) noexcept;
    static QLXString GetUserNameDisplay() noexcept;
    static QLXString GetUserName() noexcept;

    // The task-bar icons' state (framework/ui/QLXAppTaskBar.h); null until the first icon.
    std::unique_ptr<QLXAppExtension>& TaskBarState() noexcept { return pTaskBar; }

    // Message pumps.
    static bool ExecMessage(bool bWait, HWND hWnd = nullptr);
    static void ExecMessageAvail(DWORD iMilliseconds);
    static void ExecMessageAvailEx(DWORD iMilliseconds, bool bWait);
    static void ExecmessageAvailEx(DWORD iMilliseconds, HWND hWnd);
    static void ExecmessageAvailEx3(DWORD iMilliseconds, HWND hWnd, bool& bQuitSeen, int iCount);
    static WPARAM Run(QLXToolkitWindow* pWindow);
    static DWORD MessageWait(DWORD iMilliseconds);

    // Wait cursor stack.
    static void WaitCursor();
    static void WaitCursorRestore();

    // Registered messages.
    QLXAppMesg* MesgAdd(QLXAppMesg* pHandler);
    bool MesgDispatch(const QLXWinMsg& rMsg);

    // Windows version predicates.
    static bool IsWin32s();
    static bool IsWin95();
    static bool IsWin98();
    static bool IsWinMe();
    static bool IsWin9x();
    static bool IsWinNT();
    static bool IsWin2000();
    static bool IsWinXP();
    static bool IsWin2003();
    static bool IsWinVista();
    static BOOL IsWinVistaB();
    static bool IsWinReserved1();
    static bool IsWinReserved2();
    static bool IsWin32sOrNT4Plus();
    static DWORD VersionGet(DWORD* pMajor, DWORD* pMinor, DWORD* pBuild) noexcept;
    static bool IsWow64();
    static void Wow64RedirectionDisable(PVOID* ppPrevious);
    static void Wow64RedirectionEnable(bool bEnable);
    static void Wow64FSRedirectionRevert(PVOID pPrevious);
    static void SetThemeNone();

private:
    static void Init() noexcept;
    void Box(const TCHAR* pLocation, const TCHAR* pSuffix, const TCHAR* pNoTitle, UINT uType, int* pResult,
             const TCHAR* pFormat, va_list args) noexcept;

    const TCHAR* pTitle = nullptr;
    std::map<UINT, QLXAppMesg*> mMesg;
    QLXCriticalSection* pLock = nullptr;
    HINSTANCE hInstance = nullptr;
    LPTSTR pCommandLine = nullptr;
    int iShowCommand = 0;
    std::unique_ptr<QLXAppExtension> pTaskBar;
};

// The one application object; set by the program entry, null outside it.
extern QLXApp* pQLXApp;

// Boxes for code that also runs without an application object (the conduit,
// tools, tests).  With one: its Error or Info box.  Without: a task-modal box
// captioned "Error" or "Information" through the message-box seam.  The text
// is cut at 1023 characters.
void QLXAppErrorBox(const TCHAR* pFormat, ...) noexcept;
void QLXAppInfoBox(const TCHAR* pFormat, ...) noexcept;
// The application object's debug box; nothing without one.
void QLXAppDebug(const TCHAR* pFormat, ...) noexcept;

// Reads the Windows version once per process into the version flags.
void QLXAppCheckOS();
// For tests: the next check reads this record instead of the system's (null:
// the system's again).  Either way the next predicate runs the check anew.
void QLXAppVersionInject(const OSVERSIONINFO* pVersion) noexcept;

// An entry of a module by wide name (converted to 8-bit for GetProcAddress).
FARPROC QLXGetProcAddress(HMODULE hModule, const wchar_t* pName);

bool QLXShellGetSpecialFolderPath(HWND hOwner, TCHAR* pPath, int iFolder, bool bCreate);

wchar_t QLXCharANSIToUnicode(char c);
char QLXCharUnicodetoANSI(wchar_t c);

// Splits a command line: white space separates, a leading quote runs to the
// next quote (quotes dropped), no escape.  The array points into one copy;
// free it with QLXCommandLineFree.
TCHAR** QLXCommandLineToArgv(const TCHAR* pCommandLine, int* pCount);
void QLXCommandLineFree(TCHAR** ppArgv);
char** QLXCommandLineToArgvA(const wchar_t* pCommandLine, int* pCount);
void QLXArgvFree(int iCount, char** ppArgv);
