// Opening and printing a file with its program.
#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"

namespace {

// Starts the program directly (no command shell) and does not wait for it.
void Run(const TCHAR* pProgram, const TCHAR* pFile, const TCHAR* pVerb)
{
    QLXString tCommand = dsp::CommandLineArgument(pProgram) + TEXT(" ") + dsp::CommandLineArgument(pFile);
    if (pVerb != nullptr)
        tCommand += QLXString(TEXT(" ")) + pVerb;
    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (::CreateProcess(nullptr, tCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}

void ShellRun(HWND hOwner, const TCHAR* pLocation, const TCHAR* pVerb, const TCHAR* pFile)
{
    TCHAR folder[261];
    DWORD n = ::GetCurrentDirectory(static_cast<DWORD>(QLXCount(folder)), folder);
    if (n > 260)
        throw new QLXFatalError(pLocation, TEXT("Unable to get current directory"));
    HINSTANCE h = ::ShellExecute(hOwner, pVerb, pFile, nullptr, folder, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(h) <= 32)
        QLXAppErrorBox(TEXT("Unable to view file: %s"), pFile);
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
