// The application object's message pumps, the wait-cursor stack and the
// handlers of messages that no window handles itself.
#include "framework/core/QLXApp.h"

#include <vector>

#include "framework/core/QLXError.h"

namespace {

// Used by the user-interface thread only.
std::vector<HCURSOR> vCursorStack;

// PM_NOREMOVE leaves the message in the queue for the pump that follows. A null hWnd covers all
// messages of the calling thread.
bool Waiting(HWND hWnd)
{
    MSG msg;
    return ::PeekMessage(&msg, hWnd, 0, 0, PM_NOREMOVE) != FALSE;
}

void Dispatch(const MSG& msg)
{
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
}

// Takes one message (blocking) and dispatches it; false when it was WM_QUIT,
// whose exit code is then in rQuit.
bool PumpOne(HWND hWnd, WPARAM& rQuit)
{
    MSG msg{};
    BOOL r = ::GetMessage(&msg, hWnd, 0, 0);
    if (r == 0) {
        rQuit = msg.wParam;
        return false;
    }
    // GetMessage returns -1 on failure, for example for an invalid window handle. Nothing is
    // dispatched then, and the result is still true because no quit was seen.
    if (r > 0)
        Dispatch(msg);
    return true;
}

// A pump that drains the queue must not swallow a quit asked for meanwhile:
// it posts it again for the loop that owns it.
void QuitRepost(WPARAM wExitCode)
{
    ::PostQuitMessage(static_cast<int>(wExitCode));
}

} // namespace

// False means that WM_QUIT was taken. It is not posted again and its exit code is not passed on,
// so the caller has to act on the result.
bool QLXApp::ExecMessage(bool bWait, HWND hWnd)
{
    if (!bWait && !Waiting(hWnd))
        return true;
    WPARAM wQuit = 0;
    return PumpOne(hWnd, wQuit);
}

void QLXApp::ExecMessageAvail(DWORD iMilliseconds)
{
    while (Waiting(nullptr)) {
        WPARAM wQuit = 0;
        if (!PumpOne(nullptr, wQuit)) {
            QuitRepost(wQuit);
            return;
        }
    }
    // The pause comes after the queue is drained; messages arriving during it stay queued.
    if (iMilliseconds != 0)
        ::Sleep(iMilliseconds);
}

void QLXApp::ExecMessageAvailEx(DWORD iMilliseconds, bool)
{
    for (;;) {
        while (Waiting(nullptr)) {
            WPARAM wQuit = 0;
            if (!PumpOne(nullptr, wQuit)) {
                QuitRepost(wQuit);
                return;
            }
        }
        if (iMilliseconds != 0)
            ::Sleep(iMilliseconds);
        // Messages that came in during the pause start another round, so this returns only once
        // the queue is found empty after a pause, or on a quit. The unnamed bool has no effect.
        if (!Waiting(nullptr))
            return;
    }
}

void QLXApp::ExecmessageAvailEx(DWORD iMilliseconds, HWND hWnd)
{
    for (;;) {
        MSG msg{};
        // Peeks with PM_REMOVE instead of calling GetMessage, so taking a message never blocks.
        while (::PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                QuitRepost(msg.wParam);
                return;
            }
            Dispatch(msg);
        }
        if (iMilliseconds != 0)
            ::Sleep(iMilliseconds);
        if (!::PeekMessage(&msg, hWnd, 0, 0, PM_NOREMOVE))
            return;
    }
}

void QLXApp::ExecmessageAvailEx3(DWORD iMilliseconds, HWND hWnd, bool& bQuitSeen, int iCount)
{
    bQuitSeen = false;
    // Keeps the decrement below from overflowing at the lowest int.
    if (iCount < 0)
        iCount = -1;
    MSG msg{};
    BOOL bGot = ::PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE);
    for (;;) {
        while (bGot) {
            if (msg.message == WM_QUIT) {
                bQuitSeen = true;
                QuitRepost(msg.wParam);
                return;
            }
            Dispatch(msg);
            bGot = ::PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, iMilliseconds, QS_ALLINPUT);
        bGot = ::PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE);
        // iCount limits the rounds that end without a message, and they need not be consecutive: 3
        // returns at the third, while 1 or less returns at the first. A wake-up by a sent message
        // counts too, because PeekMessage delivers it without returning it.
        if (!bGot && --iCount <= 0)
            return;
    }
}

WPARAM QLXApp::Run(QLXToolkitWindow* pWindow)
{
    MSG msg{};
    for (;;) {
        BOOL r = ::GetMessage(&msg, nullptr, 0, 0);
        if (r == 0)
            return msg.wParam;
        if (r < 0)
            continue;
        // A true result means the window has consumed the message, so it must not be dispatched
        // again.
        if (pWindow != nullptr && pWindow->ToolkitPreTranslate(&msg))
            continue;
        Dispatch(msg);
    }
}

DWORD QLXApp::MessageWait(DWORD iMilliseconds)
{
    // With no handles to wait for, new input gives WAIT_OBJECT_0 and an elapsed time WAIT_TIMEOUT.
    // No message is removed.
    return ::MsgWaitForMultipleObjects(0, nullptr, FALSE, iMilliseconds, QS_ALLINPUT);
}

void QLXApp::WaitCursor()
{
    // Saves the current cursor so that nested calls unwind in reverse order; each needs one
    // WaitCursorRestore.
    vCursorStack.push_back(::GetCursor());
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void QLXApp::WaitCursorRestore()
{
    if (vCursorStack.empty())
        throw new QLXFatalError(TEXT("QLXApp::WaitCursorRestore()"), TEXT("vCursorStack underflow"));
    HCURSOR hCursor = vCursorStack.back();
    vCursorStack.pop_back();
    ::SetCursor(hCursor);
}

QLXAppMesg* QLXApp::MesgAdd(QLXAppMesg* pHandler)
{
    if (pHandler == nullptr || pLock == nullptr)
        return nullptr;
    QLXCriticalSectionLock hold(*pLock);
    // Only the pointer is stored, so the handler object must live as long as it is registered. The
    // one it replaces is returned, and null can mean either that there was none or that nothing
    // was registered.
    QLXAppMesg*& rSlot = mMesg[pHandler->Message()];
    QLXAppMesg* pPrevious = rSlot;
    rSlot = pHandler;
    return pPrevious;
}

bool QLXApp::MesgDispatch(const QLXWinMsg& rMsg)
{
    if (pLock == nullptr)
        return false;
    QLXAppMesgHandler pFn = nullptr;
    {
        QLXCriticalSectionLock hold(*pLock);
        auto it = mMesg.find(rMsg.uMsg);
        if (it == mMesg.end() || it->second == nullptr)
            return false;
        // Copied under the lock but called after it is released, so a long-running handler does
        // not block other threads in MesgAdd or MesgDispatch.
        pFn = it->second->Handler();
    }
    if (pFn == nullptr)
        return false;
    pFn(rMsg);
    return true;
}
