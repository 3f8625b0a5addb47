#include "framework/core/QLXMessageBox.h"

#include <atomic>

namespace {

int SystemMessageBox(HWND hOwner, LPCTSTR pText, LPCTSTR pCaption, UINT uType)
{
    // A task-modal box disables the thread's windows while it is up; when it
    // goes, the window that was active before is active again.
    QLXActiveKeep keep;
    return ::MessageBox(hOwner, pText, pCaption, uType);
}

bool OfThisProcess(HWND hWnd) noexcept
{
    DWORD dwProcess = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcess);
    return dwProcess == ::GetCurrentProcessId();
}

std::atomic<QLXMessageBoxHandler> gHandler{&SystemMessageBox};

} // namespace

int QLXMessageBox(HWND hOwner, LPCTSTR pText, LPCTSTR pCaption, UINT uType) noexcept
{
    try {
        return gHandler.load()(hOwner, pText != nullptr ? pText : TEXT(""),
                               pCaption != nullptr ? pCaption : TEXT(""), uType);
    } catch (...) {
        // a box that cannot be shown is ignored
        return 0;
    }
}

QLXMessageBoxHandler QLXMessageBoxHandlerSet(QLXMessageBoxHandler pHandler) noexcept
{
    return gHandler.exchange(pHandler != nullptr ? pHandler : &SystemMessageBox);
}

QLXActiveKeep::QLXActiveKeep() noexcept
{
    HWND hNow = ::GetForegroundWindow();
    if (hNow != nullptr && OfThisProcess(hNow))
        hKept = hNow;
}

QLXActiveKeep::~QLXActiveKeep()
{
    Restore();
}

void QLXActiveKeep::Restore() noexcept
{
    if (hKept == nullptr || !::IsWindow(hKept) || !::IsWindowVisible(hKept) || !::IsWindowEnabled(hKept))
        return;
    HWND hNow = ::GetForegroundWindow();
    const bool bKeptThread = ::GetWindowThreadProcessId(hKept, nullptr) == ::GetCurrentThreadId();
    if (hNow == hKept && (!bKeptThread || ::GetActiveWindow() == hKept))
        return;
    if (hNow != nullptr && hNow != ::GetDesktopWindow()) {
        // Another program took the foreground meanwhile: it keeps it.
        if (!OfThisProcess(hNow))
            return;
        // A window of ours that came up meanwhile and takes input keeps it.
        if (hNow != hKept && ::IsWindowVisible(hNow) && ::IsWindowEnabled(hNow))
            return;
    }
    ::SetForegroundWindow(hKept);
    if (bKeptThread)
        ::SetActiveWindow(hKept);
}
