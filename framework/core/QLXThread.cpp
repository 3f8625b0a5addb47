#include "framework/core/QLXThread.h"

#include <process.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

QLXEvent::QLXEvent(const TCHAR* pName, bool bManualReset, bool bInitiallySet)
{
    hEvent = ::CreateEvent(nullptr, bManualReset ? TRUE : FALSE, bInitiallySet ? TRUE : FALSE, pName);
    if (hEvent == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXEvent::QLXEvent()"), TEXT("Unable to create event"));
    }
}

QLXEvent::~QLXEvent()
{
    if (hEvent != nullptr && !::CloseHandle(hEvent))
        QLXErrorLogQuiet(TEXT("QLXEvent::~QLXEvent()"), TEXT("Unable to close event"));
    hEvent = nullptr;
}

void QLXEvent::Set()
{
    if (!::SetEvent(hEvent)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXEvent::Set()"), TEXT("Unable to set event"));
    }
}

void QLXEvent::Reset()
{
    if (!::ResetEvent(hEvent)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXEvent::Reset()"), TEXT("Unable to reset event"));
    }
}

DWORD QLXEvent::Wait(DWORD iMilliseconds)
{
    DWORD r = ::WaitForSingleObject(hEvent, iMilliseconds);
    if (r == WAIT_FAILED) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXEvent::Wait()"), TEXT("Unable to wait for event"));
    }
    return r;
}

QLXThread::QLXThread() noexcept = default;

QLXThread::~QLXThread()
{
    // A thread still running would use this object after its end.
    if (hThread != nullptr) {
        if (::GetCurrentThreadId() == uThreadId.load()) {
            QLXErrorLogQuiet(TEXT("QLXThread::~QLXThread()"), TEXT("Thread object deleted by its own thread"));
        } else {
            try {
                Stop();
            } catch (...) {
                QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXThread::~QLXThread()"), TEXT("Uncaught Exception")));
            }
        }
    }
    if (hThread != nullptr && !::CloseHandle(hThread))
        QLXErrorLogQuiet(TEXT("QLXThread::~QLXThread()"), TEXT("Unable to close thread handle: %d"),
                         static_cast<int>(::GetLastError()));
    hThread = nullptr;
}

void QLXThread::Start()
{
    bKeepRunning = true;
    unsigned uId = 0;
    uintptr_t h = ::_beginthreadex(nullptr, uStackSize, &QLXThread::ThreadRun, this, 0, &uId);
    if (h == 0) {
        // the runtime leaves the failing CreateThread's code in the last error
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXThread::Start()"), TEXT("Unable to start background thread"));
    }
    uThreadId = uId;
    hThread = reinterpret_cast<HANDLE>(h);
    ::Sleep(0);
}

unsigned __stdcall QLXThread::ThreadRun(void* pObject)
{
    auto* pThread = static_cast<QLXThread*>(pObject);
    // Known here before Run, whether or not Start has stored it yet.
    pThread->uThreadId = ::GetCurrentThreadId();
    pThread->bRunning = true;
    try {
        pThread->Run();
    } catch (QLXFatalError* pError) {
        pError->Display();
        QLXErrorEnd(pError);
    } catch (...) {
        QLXError* pOther = QLXErrorCurrent(TEXT("QLXThread::ThreadRun()"), TEXT("Uncaught Exception"));
        if (dynamic_cast<QLXFatalError*>(pOther) == nullptr) {
            // another error type: keep its text, show what the thread does for any other exception
            QLXErrorLogQuiet(pOther);
            pOther = new (std::nothrow) QLXFatalError(TEXT("QLXThread::ThreadRun()"), TEXT("Uncaught Exception"));
        }
        QLXErrorDisplay(pOther);
        QLXErrorEnd(pOther);
    }
    pThread->bFinished = true;
    pThread->bRunning = false;
    pThread->bEnded = true;
    ::_endthreadex(0);
    return 0;
}

void QLXThread::StopWait(HANDLE hCopy)
{
    bool bQuit = false;
    bool bQuitKept = false;
    WPARAM wQuit = 0;
    // The pump posts a quit it meets again; take it back while waiting and
    // post it once at the end, so the wait does not spin on it.
    auto pump = [&]() {
        QLXApp::ExecmessageAvailEx3(50, nullptr, bQuit, 1);
        MSG msg;
        if (bQuit && ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            bQuitKept = true;
            wQuit = msg.wParam;
        }
    };
    DWORD dwCode = 0;
    BOOL bQueried = FALSE;
    bool bFailed = false;
    auto stillActive = [&]() { return !bQueried || dwCode == STILL_ACTIVE; };
    while (bRunning && stillActive() && !bFailed) {
        ::SetLastError(0);
        bQueried = ::GetExitCodeThread(hCopy, &dwCode);
        if (::ResumeThread(hCopy) == static_cast<DWORD>(-1))
            bFailed = true;
        pump();
    }
    // Run has returned; wait until the thread has really terminated.
    bFailed = false;
    bQueried = FALSE;
    while (stillActive() && !bFailed) {
        bQueried = ::GetExitCodeThread(hCopy, &dwCode);
        if (::GetThreadPriority(hCopy) == THREAD_PRIORITY_ERROR_RETURN)
            bFailed = true;
        if (stillActive())
            pump();
    }
    if (bQuitKept)
        ::PostQuitMessage(static_cast<int>(wQuit));
}

void QLXThread::Stop()
{
    if (::GetCurrentThreadId() == uThreadId.load())
        throw new QLXFatalError(TEXT("QLXThread::Stop()"), TEXT("Unable to stop a thread from itself"));
    HANDLE hCopy = hThread;
    csStop.Enter();
    bKeepRunning = false;
    try {
        StopWait(hCopy);
    } catch (...) {
        csStop.Leave();
        throw;
    }
    bool bCloseFailed = hThread != nullptr && !::CloseHandle(hThread);
    const QLXOSCode eClose = bCloseFailed ? QLXLastError() : QLXOSCode{};
    hThread = nullptr;
    csStop.Leave();
    if (bCloseFailed)
        throw new QLXFatalError(eClose, TEXT("QLXThread::Stop()"), TEXT("Unable to close thread handle"));
}

void QLXThread::PrioritySet(int iLevel)
{
    if (!::SetThreadPriority(hThread, -iLevel)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXThread::PrioritySet()"), TEXT("Unable to set thread priority: %d"),
                                e.Int());
    }
}
