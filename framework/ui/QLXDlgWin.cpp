/*
 * Runs a dialog's controls inside an ordinary window by joining two base classes that each keep
 * their own window handle and background. Create makes the window first; CreateModal then binds
 * the dialog part to it, prepares the items, runs the message loop and destroys the window. Window
 * messages enter through WindowProc, and the handlers pass them on to whichever base deals with
 * them. EndDialog and Close do not destroy anything themselves: they set flags or post a quit
 * message, and CreateModal acts on these.
 */
#include "framework/ui/QLXDlgWin.h"

#include <commctrl.h>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXMenu.h"

QLXDlgWin::QLXDlgWin(const TCHAR* pText, int x, int y, int cx, int cy)
    : QLXDlg(pText, nullptr, CW_USEDEFAULT, CW_USEDEFAULT), QLXWin(pText, x, y, cx, cy)
{
    QLXDlg::hBackground = nullptr;
    QLXWin::hBackground = ::GetSysColorBrush(COLOR_BTNFACE);
}

QLXDlgWin::~QLXDlgWin()
{
    // The window part goes first; the dialog part must not destroy it again.
    bWindowMade = false;
    QLXDlg::hWnd = nullptr;
    // An exception leaving a destructor would end the program, so a failure of Destroy is logged
    // instead.
    try {
        QLXWin::Destroy();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXDlgWin::~QLXDlgWin()"), TEXT("Uncaught exception")));
    }
}

void QLXDlgWin::SetReturnValue(HWND hTarget, LRESULT iValue)
{
    if (hTarget != QLXWin::Handle())
        throw new QLXFatalError(TEXT("QLXDlgWin::SetReturnValue()"), TEXT("Mismatched dialog references"));
    iMessageResult = iValue;
}

int QLXDlgWin::ColorBackground() { return COLOR_BTNFACE; }
int QLXDlgWin::ColorField() { return COLOR_WINDOW; }
int QLXDlgWin::ColorText() { return COLOR_BTNTEXT; }

bool QLXDlgWin::EndDialog(HWND, INT_PTR iValue)
{
    // Only the result and the request are recorded; the loop in CreateModal sees the flag once the
    // current message is done.
    iResult = iValue;
    bEndRequested = true;
    return true;
}

int QLXDlgWin::Create()
{
    // CreateModal throws when the window handle is null, so the window has to be made first.
    QLXWin::Create();
    return QLXDlg::Create();
}

void QLXDlgWin::Stop()
{
    bWindowMade = false;
    QLXDlg::Stop();
    ::PostQuitMessage(0);
}

void QLXDlgWin::Init()
{
    QLXDlg::Init();
}

HWND QLXDlgWin::Handle()
{
    return bWindowMade ? QLXWin::Handle() : nullptr;
}

HWND QLXDlgWin::CreateNonModal(const void*, HWND, QLXDlg*)
{
    QLXWin::CreateNonModal();
    return nullptr;
}

LRESULT QLXDlgWin::Activate(const QLXMesg&)
{
    return 0;
}

LRESULT QLXDlgWin::MesgCommand(const QLXMesg& rMsg)
{
    return QLXWin::Command(rMsg);
}

LRESULT QLXDlgWin::MesgNotify(const QLXMesg& rMsg, bool* pHandled)
{
    *pHandled = false;
    const auto* pHeader = reinterpret_cast<const NMHDR*>(rMsg.lParam);
    if (pHeader == nullptr)
        return 0;
    return Notify(rMsg, rMsg.wParam, pHeader->hwndFrom, pHeader->idFrom, pHeader->code, pHandled);
}

LRESULT QLXDlgWin::Notify(const QLXMesg& rMsg, WPARAM, HWND, UINT_PTR, UINT, bool* pHandled)
{
    *pHandled = QLXDlg::DialogProc(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam) != 0;
    // DialogProc's answer only tells whether the notification was handled; the value for the
    // sender is the one SetReturnValue stores.
    return iMessageResult;
}

LRESULT QLXDlgWin::Close(const QLXMesg& rMsg)
{
    if (bModal) {
        ValueGet();
        Term();
        // Tested after ValueGet and Term, so a cancel raised in either keeps the window open. The
        // flag is cleared below, so the next close is judged afresh.
        if (!bCloseCancelled)
            EndDialog(rMsg.hWnd, 0);
    }
    if (!bCloseCancelled)
        ::PostQuitMessage(0);
    bCloseCancelled = false;
    return 0;
}

LRESULT QLXDlgWin::CtlColor(const QLXMesg& rMsg)
{
    return reinterpret_cast<LRESULT>(MesgColorControl(rMsg.hWnd, rMsg.uMsg, reinterpret_cast<HDC>(rMsg.wParam),
                                                      reinterpret_cast<HWND>(rMsg.lParam)));
}

LRESULT QLXDlgWin::Command(const QLXMesg& rMsg)
{
    return QLXWin::Command(rMsg);
}

LRESULT QLXDlgWin::MesgDestroy(const QLXMesg&)
{
    bDestroyed = true;
    return 1;
}

LRESULT QLXDlgWin::DrawItem(const QLXMesg& rMsg)
{
    return MesgDrawItem(rMsg.hWnd, rMsg.wParam, reinterpret_cast<DRAWITEMSTRUCT*>(rMsg.lParam));
}

LRESULT QLXDlgWin::KillFocus(const QLXMesg&) { return 0; }
LRESULT QLXDlgWin::SetFocus(const QLXMesg&) { return 0; }
LRESULT QLXDlgWin::SysClose(const QLXMesg&) { return 0; }

LRESULT QLXDlgWin::SysCommand(const QLXMesg& rMsg)
{
    return QLXDlg::DialogProc(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
}

LRESULT QLXDlgWin::WindowProc(const QLXMesg& rMsg)
{
    if (QLXDlgSeamMessage(this, rMsg.hWnd, rMsg.uMsg, rMsg.wParam))
        return 0;
    // Scroll messages skip the window part and go straight to the dialog procedure.
    if (rMsg.uMsg == WM_HSCROLL || rMsg.uMsg == WM_VSCROLL)
        return QLXDlg::DialogProc(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
    return QLXWin::WindowProc(rMsg);
}

void QLXDlgWin::ShowDone() {}
void QLXDlgWin::LoopDone() {}
void QLXDlgWin::MessageDone() {}

void QLXDlgWin::PositionGet(int* pX, int* pY)
{
    // Without a window the rectangle stays zero and the position reads 0, 0; either pointer may be
    // null.
    RECT r{};
    if (QLXWin::Handle() != nullptr)
        ::GetWindowRect(QLXWin::Handle(), &r);
    if (pX != nullptr)
        *pX = r.left;
    if (pY != nullptr)
        *pY = r.top;
}

INT_PTR QLXDlgWin::CreateModal(const void* pData, HWND hOwnerWindow, QLXDlg*)
{
    // Clears what an earlier run left: a bEndRequested still true would skip the loop altogether.
    iResult = 0;
    bEndRequested = false;
    bDestroyed = false;
    HWND hMain = QLXWin::Handle();
    if (hMain == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgWin::CreateModal()"), TEXT("Unable to create window: %d"), e.Int());
    }
    QLXWin::CreateModal(pData, hOwnerWindow);
    bWindowMade = true;
    // Handle() answers null until bWindowMade is set, and the dialog part has its own hWnd, so
    // both are set before the items are initialised.
    QLXDlg::hWnd = hMain;
    // The main window is the owner of every dialog opened above it.
    QLXDlgStackPush(hMain);
    QLXWinModalRun tRun;
    try {
        for (QLXDlgItem* pItem : vItems)
            pItem->Init();
        for (QLXDlgItem* pItem : vItems)
            pItem->SetWindowPtr();
        if (pToolTipItem != nullptr) {
            for (QLXDlgItem* pItem : vItems)
                if (pItem != pToolTipItem)
                    pItem->AddToolTip(pToolTipItem);
            ::SendMessage(pToolTipItem->Handle(), TTM_ACTIVATE, TRUE, 0);
        }
        ValueSet(false);
        ::SetWindowPos(hMain, nullptr, 0, 0, DUToPixelsX(tHeader.cx), DUToPixelsY(tHeader.cy),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InitFields();
        QLXWin::Show();
        if (pToolTipItem != nullptr)
            ::SendMessage(pToolTipItem->Handle(), TTM_ACTIVATE, TRUE, 0);
        RectsUpdate();
        ShowDone();
        QLXDlgSeamStart(hMain);
    } catch (...) {
        // The normal removal after the loop is not reached on this path, so the handle pushed
        // above comes off the stack here.
        UnstackThisWindow(hMain);
        throw;
    }

    // Each message's failure has been shown and logged by the barrier; the
    // main window goes on.
    while (!bEndRequested) {
        try {
            if (!QLXApp::ExecMessage(true))
                break;
            MessageDone();
        } catch (...) {
            QLXWinBarrierCaught(TEXT("QLXDlgWin::CreateModal()"));
        }
        // Taken after each message, so that an error held by the run is finished with before the
        // next message.
        if (QLXError* pError = tRun.Take())
            QLXErrorEnd(pError);
    }
    try {
        LoopDone();
    } catch (...) {
        QLXWinBarrierCaught(TEXT("QLXDlgWin::LoopDone()"));
    }
    if (QLXError* pError = tRun.Take())
        QLXErrorEnd(pError);

    UnstackThisWindow(hMain);
    // From here Handle() answers null, even to code that runs while DestroyWindow sends its
    // messages.
    bWindowMade = false;
    if (!::DestroyWindow(hMain)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgWin::CreateModal()"), TEXT("DestroyWindow() failed: %d"), e.Int());
    }
    QLXWin::hWnd = nullptr;
    QLXDlg::hWnd = nullptr;
    // DestroyWindow also destroys the menu attached to the window, so handles kept for it are no
    // longer valid.
    if (pMenu != nullptr)
        pMenu->HandlesForget();
    MSG tMsg;
    while (!bDestroyed && ::PeekMessage(&tMsg, nullptr, 0, 0, PM_REMOVE)) {
        // Close can leave a quit message behind. PeekMessage has removed it, so it is posted again
        // for an outer loop, and the draining stops.
        if (tMsg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(tMsg.wParam));
            break;
        }
        ::TranslateMessage(&tMsg);
        ::DispatchMessage(&tMsg);
    }
    return iResult;
}
