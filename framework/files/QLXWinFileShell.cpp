// Opening and printing a file with its program.
#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"

namespace {

// Starts the program directly (no command shell) and does not wait for it.
// A program that cannot be started goes to the log with the system's code.
void Run(const TCHAR* pProgram, const TCHAR* pFile, const TCHAR* pVerb)
{
    QLXString tCommand = dsp::CommandLineArgument(pProgram) + TEXT(" ") + dsp::CommandLineArgument(pFile);
    if (pVerb != nullptr)
        tCommand += QLXString(TEXT(" ")) + pVerb;
    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcess(nullptr, tCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        const QLXOSCode e = QLXLastError();
        QLXErrorLogQuiet(new QLXFatalError(e, TEXT("dsp:ShellFileOpen()"), TEXT("Unable to start viewer: %s, %d"),
                                           tCommand.c_str(), e.Int()));
        return;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
}

// Why the shell could not open a file (its result, or the system's code), in
// the user's words.
const TCHAR* ShellFailure(INT_PTR iResult)
{
    switch (iResult) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return TEXT("The file is not there.");
    case SE_ERR_ACCESSDENIED:
        return TEXT("Access to the file was refused.");
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
    case ERROR_NO_ASSOCIATION:
        return TEXT("No program on this computer is set to open this kind of file.");
    case 0:
    case SE_ERR_OOM:
        return TEXT("The computer is out of memory.");
    default:
        return TEXT("The program for this kind of file could not be started.");
    }
}

// How long a program the shell started for a file is watched: one that ends
// at once with an error code could not show it (Wine hands every page and
// document to its browser launcher, which ends so when the computer has no
// viewer).  One still running, or ended without an error, shows the file.
constexpr DWORD kViewerWatchMs = 3000;

// The exit code of the viewer within the watch, or STILL_ACTIVE.  Only
// painting is dispatched meanwhile: no command of the user runs inside it.
DWORD ViewerEnd(HANDLE hProcess)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        const DWORD dwGone = ::GetTickCount() - dwStart;
        if (dwGone >= kViewerWatchMs)
            break;
        const DWORD dw = ::MsgWaitForMultipleObjects(1, &hProcess, FALSE, kViewerWatchMs - dwGone, QS_PAINT);
        if (dw != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
            ::DispatchMessage(&msg);
    }
    DWORD dwCode = STILL_ACTIVE;
    if (!::GetExitCodeProcess(hProcess, &dwCode))
        dwCode = STILL_ACTIVE;
    return dwCode;
}

void ShellRun(HWND hOwner, const TCHAR* pLocation, const TCHAR* pVerb, const TCHAR* pFile)
{
    TCHAR folder[261];
    const DWORD n = ::GetCurrentDirectory(static_cast<DWORD>(QLXCount(folder)), folder);
    if (n == 0 || n >= QLXCount(folder)) {
        const QLXOSCode e = n == 0 ? QLXLastError() : QLXCode(ERROR_INSUFFICIENT_BUFFER);
        throw new QLXFatalError(e, pLocation, TEXT("Unable to get current directory: %d"), e.Int());
    }
    SHELLEXECUTEINFO ei{};
    ei.cbSize = sizeof(ei);
    ei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    ei.hwnd = hOwner;
    ei.lpVerb = pVerb;
    ei.lpFile = pFile;
    ei.lpDirectory = folder;
    ei.nShow = SW_SHOWNORMAL;
    const BOOL bStarted = ::ShellExecuteEx(&ei);
    const DWORD dwError = bStarted ? 0 : ::GetLastError();
    INT_PTR iResult = reinterpret_cast<INT_PTR>(ei.hInstApp);
    if (!bStarted && iResult > 32)
        iResult = static_cast<INT_PTR>(dwError);
    if (!bStarted || iResult <= 32) {
        QLXAppErrorBox(TEXT("Unable to view file: %s\r\n\r\n%s (%d)"), pFile, ShellFailure(iResult),
                       static_cast<int>(iResult));
        return;
    }
    if (ei.hProcess == nullptr)
        return;
    const DWORD dwCode = ViewerEnd(ei.hProcess);
    ::CloseHandle(ei.hProcess);
    if (dwCode != STILL_ACTIVE && dwCode != 0)
        QLXAppErrorBox(TEXT("Unable to view file: %s\r\n\r\n%s (exit code %d)."), pFile,
                       TEXT("No program on this computer could show it"), static_cast<int>(dwCode));
}

} // namespace

QLXString dsp::CommandLineArgument(const TCHAR* pText)
{
    QLXString t = pText != nullptr ? pText : TEXT("");
    if (!t.empty() && t.find_first_of(TEXT(" \t\n\v\"")) == QLXString::npos)
        return t;
    // Backslashes count only before a quote: there they are doubled, and the quote escaped.
    QLXString q = TEXT("\"");
    size_t iSlashes = 0;
    for (TCHAR c : t) {
        if (c == TEXT('\\')) {
            ++iSlashes;
            continue;
        }
        if (c == TEXT('"'))
            q.append(iSlashes * 2 + 1, TEXT('\\'));
        else
            q.append(iSlashes, TEXT('\\'));
        iSlashes = 0;
        q += c;
    }
    q.append(iSlashes * 2, TEXT('\\'));
    q += TEXT('"');
    return q;
}

namespace {
std::atomic<dsp::ShellFileOpenHandler> gShellFileOpenHandler{nullptr};
} // namespace

dsp::ShellFileOpenHandler dsp::ShellFileOpenHandlerSet(ShellFileOpenHandler pHandler) noexcept
{
    return gShellFileOpenHandler.exchange(pHandler);
}

void dsp::ShellFileOpen(HWND hOwner, const TCHAR* pViewer, const TCHAR* pFile)
{
    if (ShellFileOpenHandler p = gShellFileOpenHandler.load()) {
        p(hOwner, pViewer, pFile);
        return;
    }
    if (pViewer != nullptr && pViewer[0] != 0)
        Run(pViewer, pFile, nullptr);
    else
        ShellRun(hOwner, TEXT("dsp:ShellFileOpen()"), TEXT("open"), pFile);
}

void dsp::ShellFilePrint(HWND hOwner, const TCHAR* pPrinter, const TCHAR* pFile)
{
    if (pPrinter != nullptr && pPrinter[0] != 0)
        Run(pPrinter, pFile, TEXT("print"));
    else
        ShellRun(hOwner, TEXT("dsp:ShellFilePrint()"), TEXT("print"), pFile);
}
