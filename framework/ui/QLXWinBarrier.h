// What every window, dialog and control procedure of the toolkit shares:
// binding objects to windows, the exception barrier and the modal run that
// carries a failure out of a Win32 callback.
//
// No C++ exception may cross back into user32 (64-bit Windows and Wine may
// swallow it or end the process).  A procedure therefore runs its body under
// QLXWinBarrier: a failure is shown once, logged, answered with a safe
// default and handed to the innermost QLXWinModalRun of the thread, which
// throws it on once its system call (DialogBox..., the window loop) returns.
#pragma once

#include "framework/core/QLXError.h"
#include "framework/core/QLXString.h"

// The base of every object the toolkit binds to a window (dialogs, controls):
// whoever finds the object behind a window can ask it these three things.
class QLXWinBound {
public:
    virtual ~QLXWinBound();

    // WM_COMMAND, WM_DRAWITEM, WM_COMPAREITEM and hooked messages of the window.
    virtual LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY from the window or from a window inside it.
    virtual LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled);
    virtual void SetReturnValue(HWND hWnd, LRESULT iValue);
};

// Binding: the object goes into GWLP_USERDATA and a window property marks the
// window as bound by the toolkit, so the user data of a foreign window (a
// common control's child, another library's window) is never taken for ours.
void QLXWinBind(HWND hWnd, QLXWinBound* pObject) noexcept;
void QLXWinUnbind(HWND hWnd) noexcept;
// The bound object, or null when the toolkit did not bind this window.
QLXWinBound* QLXWinBoundGet(HWND hWnd) noexcept;

// The same for the toolkit's top-level windows (QLXWin), tagged apart.
class QLXWin;
void QLXWinBindWindow(HWND hWnd, QLXWin* pWindow) noexcept;
void QLXWinUnbindWindow(HWND hWnd) noexcept;
QLXWin* QLXWinWindowGet(HWND hWnd) noexcept;

// The instance that window classes, templates and resources use.
HINSTANCE QLXWinInstance() noexcept;

// Menu and control ids: QLXApp::NextID taken under one lock, so threads that
// build dialogs at once never draw the same id.
UINT QLXWinNextID() noexcept;

// One modal run of the thread (a modal dialog, the dialog window's loop).
// Runs nest; the innermost one receives the failures of the procedures that
// run while it is open.
class QLXWinModalRun {
public:
    QLXWinModalRun() noexcept;
    ~QLXWinModalRun();
    QLXWinModalRun(const QLXWinModalRun&) = delete;
    QLXWinModalRun& operator=(const QLXWinModalRun&) = delete;

    // A modal dialog window: a failure ends it, as the unwinding would have.
    // A property sheet's frame is ended by cancelling it instead.
    void WindowSet(HWND hWnd, bool bSheet = false) noexcept
    {
        hDialog = hWnd;
        bSheetFrame = bSheet;
    }
    // The failure recorded so far (the caller now owns it), or null.
    QLXError* Take() noexcept;
    // Throws the recorded failure, if any.
    void Rethrow();

    static QLXWinModalRun* Current() noexcept;

private:
    friend void QLXWinPendingSet(QLXError* pError) noexcept;
    QLXWinModalRun* pOuter = nullptr;
    QLXError* pPending = nullptr;
    HWND hDialog = nullptr;
    bool bSheetFrame = false;
};

// Hands an error (already shown and logged) to the innermost modal run of the
// thread; the first one is kept.  Without a run, or when one is kept already,
// the error ends here.
void QLXWinPendingSet(QLXError* pError) noexcept;

// Inside a catch block of a procedure: show once, log, hand on.  Anything but
// a QLXError becomes "Uncaught exception" at pLocation.
void QLXWinBarrierCaught(const TCHAR* pLocation) noexcept;

// Runs a procedure's body; no exception leaves it.
template <class F>
LRESULT QLXWinBarrier(const TCHAR* pLocation, LRESULT iDefault, F&& fBody) noexcept
{
    try {
        return fBody();
    } catch (...) {
        QLXWinBarrierCaught(pLocation);
        return iDefault;
    }
}

// For operations that throw to their caller (QLXDlg::Init): a QLXFatalError is
// shown once and thrown on unchanged; anything else becomes "Uncaught
// exception" at pLocation.
template <class F>
auto QLXWinRethrow(const TCHAR* pLocation, F&& fBody) -> decltype(fBody())
{
    try {
        return fBody();
    } catch (QLXError* pError) {
        QLXErrorDisplay(pError);
        throw;
    } catch (...) {
        throw new QLXFatalError(pLocation, TEXT("Uncaught exception"));
    }
}
