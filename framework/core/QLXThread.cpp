/*
 * Wraps Win32 events and runs an object's Run either on a thread of its own or on a parked worker
 * that is used again. Start and StartParked both lead to RunBody, which sets the state flags and
 * catches what Run throws. Stopping is cooperative: bKeepRunning is cleared, then the caller pumps
 * messages until the thread has terminated or hEnded is set. The parked workers share gParked and
 * the pRun fields, both guarded by gParkedLock.
 */
#include "framework/core/QLXThread.h"

#include <process.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

QLXEvent::QLXEvent(const TCHAR* pName, bool bManualReset, bool bInitiallySet)
{
    // When an event of this name already exists, CreateEvent opens that one and ignores both
    // flags. A null name makes a private event.
    hEvent = ::CreateEvent(nullptr, bManualReset ? TRUE : FALSE, bInitiallySet ? TRUE : FALSE, pName);
    if (hEvent == nullptr) {
        // The error code is taken first, because allocating the error object could change the
        // thread's last error.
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
    // Only a failed wait throws. A timeout is an ordinary result, so callers must look at the
    // return value.
    if (r == WAIT_FAILED) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXEvent::Wait()"), TEXT("Unable to wait for event"));
    }
    return r;
}

namespace {

// The workers of StartParked: each waits for its next run, and ends after
// kParkedIdleMs without one.
constexpr DWORD kParkedIdleMs = 10000;

// One per worker thread, which owns and deletes it. pRun is read and written under gParkedLock,
// and null means that no run is waiting.
struct Parked {
    HANDLE hWork = nullptr;  // auto-reset: a run was handed over
    QLXThread* pRun = nullptr;
};

std::mutex gParkedLock;
// Only idle workers are listed here; one that is busy with a run is absent until it parks again.
std::vector<Parked*> gParked;

unsigned __stdcall ParkedLoop(void* pArgument)
{
    auto* pWorker = static_cast<Parked*>(pArgument);
    for (;;) {
        const DWORD r = ::WaitForSingleObject(pWorker->hWork, kParkedIdleMs);
        QLXThread* pRun = nullptr;
        {
            // pRun decides, not the wait's result. A run may be handed over just as the wait times
            // out; it is then taken here, and its signal stays set for the next wait.
            std::lock_guard<std::mutex> lock(gParkedLock);
            pRun = pWorker->pRun;
            pWorker->pRun = nullptr;
            if (pRun == nullptr) {
                // A signal without a run is such a leftover, so the worker waits again. Only a
                // quiet period or a failed wait ends it.
                if (r != WAIT_TIMEOUT && r != WAIT_FAILED)
                    continue;
                // quiet (or unable to wait): no longer offered, then gone
                gParked.erase(std::remove(gParked.begin(), gParked.end(), pWorker), gParked.end());
                break;
            }
        }
        // RunBody lets no exception out, so a failing run does not cost the worker.
        QLXThread::RunBody(pRun);
        const HANDLE hEnded = pRun->EndedEvent();
        // offered again before the run's end is told, so that the run after it finds this worker parked
        bool bParked = false;
        try {
            std::lock_guard<std::mutex> lock(gParkedLock);
            gParked.push_back(pWorker);
            bParked = true;
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXThread::StartParked()"), TEXT("Unable to park a worker")));
        }
        // the run's object may be gone from here on
        if (!::SetEvent(hEnded))
            QLXErrorLogQuiet(TEXT("QLXThread::StartParked()"), TEXT("Unable to set event: %d"),
                             static_cast<int>(::GetLastError()));
        // A worker missing from gParked could never be handed a run, so it ends instead of
        // waiting.
        if (!bParked)
            break;
    }
    ::CloseHandle(pWorker->hWork);
    // Nothing else can reach this worker now: it is not in gParked, and StartParked uses a listed
    // worker only under the lock.
    delete pWorker;
    ::_endthreadex(0);
    return 0;
}

} // namespace

QLXThread::QLXThread() noexcept = default;

QLXThread::~QLXThread()
{
    if (hEnded != nullptr) {
        // bKeepRunning stays true when a run ends by itself, so that run is still waited for
        // through hEnded. bEnded alone is not enough, as the worker reads the object once more
        // after setting it.
        if (bKeepRunning.load() || !bEnded.load())
            QLXRunLogged(TEXT("QLXThread::~QLXThread()"), [this] { StopParked(); });
        ::CloseHandle(hEnded);
        hEnded = nullptr;
    }
    // A thread still running would use this object after its end.
    if (hThread != nullptr) {
        // A thread cannot wait for its own end, so this case is only logged and the handle is
        // closed below.
        if (::GetCurrentThreadId() == uThreadId.load()) {
            QLXErrorLogQuiet(TEXT("QLXThread::~QLXThread()"), TEXT("Thread object deleted by its own thread"));
        } else {
            try {
                // Within the destructor this call reaches QLXThread::Stop, even if a derived class
                // overrides Stop.
                Stop();
            } catch (...) {
                QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXThread::~QLXThread()"), TEXT("Uncaught Exception")));
            }
        }
    }
    // Stop clears hThread, so a handle is left here only if Stop threw early or was not called.
    if (hThread != nullptr && !::CloseHandle(hThread))
        QLXErrorLogQuiet(TEXT("QLXThread::~QLXThread()"), TEXT("Unable to close thread handle: %d"),
                         static_cast<int>(::GetLastError()));
    hThread = nullptr;
}

void QLXThread::Start()
{
    // Set before the thread exists; otherwise Run could read false at its first poll and quit at
    // once.
    bKeepRunning = true;
    unsigned uId = 0;
    uintptr_t h = ::_beginthreadex(nullptr, uStackSize, &QLXThread::ThreadRun, this, 0, &uId);
    if (h == 0) {
        // the runtime leaves the failing CreateThread's code in the last error
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXThread::Start()"), TEXT("Unable to start background thread"));
    }
    // RunBody stores the same id from the new thread, so it does not matter which of the two comes
    // first.
    uThreadId = uId;
    hThread = reinterpret_cast<HANDLE>(h);
    ::Sleep(0);
}

void QLXThread::StartParked()
{
    static const TCHAR* const kLocation = TEXT("QLXThread::StartParked()");
    // The event is kept from run to run. Left set, it would make StopParked return while the new
    // run is still working.
    if (hEnded != nullptr && !::ResetEvent(hEnded)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to reset event"));
    }
    if (hEnded == nullptr)
        hEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (hEnded == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to create event"));
    }
    // started again: the last run's end is not this one's
    bFinished = false;
    bEnded = false;
    bKeepRunning = true;
    // Held until the function returns, so a worker whose wait just timed out cannot leave and
    // close hWork between the pop and SetEvent.
    std::lock_guard<std::mutex> lock(gParkedLock);
    if (!gParked.empty()) {
        // The worker parked last is taken first, so surplus ones stay quiet and time out.
        Parked* pWorker = gParked.back();
        gParked.pop_back();
        pWorker->pRun = this;
        if (::SetEvent(pWorker->hWork))
            return;
        const QLXOSCode e = QLXLastError();
        // the worker finds no run: it ends at its next wake
        pWorker->pRun = nullptr;
        throw new QLXFatalError(e, kLocation, TEXT("Unable to set event"));
    }
    auto pWorker = std::make_unique<Parked>();
    // Created already set: with pRun filled in below, the new worker's first wait returns at once.
    pWorker->hWork = ::CreateEventW(nullptr, FALSE, TRUE, nullptr);
    if (pWorker->hWork == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to create event"));
    }
    pWorker->pRun = this;
    // Stack size 0 means the default. StackSizeSet has no effect on a parked run, since the worker
    // serves other objects too.
    const uintptr_t h = ::_beginthreadex(nullptr, 0, &ParkedLoop, pWorker.get(), 0, nullptr);
    if (h == 0) {
        const QLXOSCode e = QLXLastError();
        ::CloseHandle(pWorker->hWork);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to start background thread"));
    }
    // The worker thread owns the record from here on. Closing the thread handle does not end the
    // thread.
    pWorker.release();
    ::CloseHandle(reinterpret_cast<HANDLE>(h));
}

void QLXThread::StopParked()
{
    bKeepRunning = false;
    bool bQuit = false;
    // Messages are pumped between checks, because a run that sends one to a window of this thread
    // would otherwise block and not end. Any result but a timeout ends the loop.
    while (::WaitForSingleObject(hEnded, 0) == WAIT_TIMEOUT)
        QLXApp::ExecmessageAvailEx3(50, nullptr, bQuit, 1);
}

unsigned __stdcall QLXThread::ThreadRun(void* pObject)
{
    RunBody(static_cast<QLXThread*>(pObject));
    ::_endthreadex(0);
    return 0;
}

void QLXThread::RunBody(QLXThread* pThread) noexcept
{
    // Known here before Run, whether or not Start has stored it yet.
    pThread->uThreadId = ::GetCurrentThreadId();
    pThread->bRunning = true;
    // The framework throws pointers to errors, hence the catch by pointer. This function is
    // noexcept, so anything that escaped would end the process.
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
    // Set after a failed Run as well: the flags tell that Run is over, not that it succeeded.
    pThread->bFinished = true;
    pThread->bRunning = false;
    pThread->bEnded = true;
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
    // Until a query succeeds the thread counts as active. ThreadRun exits with 0, which cannot be
    // mistaken for STILL_ACTIVE.
    auto stillActive = [&]() { return !bQueried || dwCode == STILL_ACTIVE; };
    while (bRunning && stillActive() && !bFailed) {
        ::SetLastError(0);
        bQueried = ::GetExitCodeThread(hCopy, &dwCode);
        // Resumes a thread that was suspended, which could not see bKeepRunning otherwise. On a
        // running thread the call changes nothing.
        if (::ResumeThread(hCopy) == static_cast<DWORD>(-1))
            bFailed = true;
        pump();
    }
    // Run has returned; wait until the thread has really terminated.
    bFailed = false;
    bQueried = FALSE;
    // Also covers a thread that has not reached RunBody yet, whose bRunning is still false. With a
    // null handle both calls fail, and the loop ends after one pump.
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
    // An ended parked run is let through, because its worker may be running another object by now,
    // and that one may stop the earlier object.
    if (::GetCurrentThreadId() == uThreadId.load() && !(hEnded != nullptr && bEnded.load()))
        throw new QLXFatalError(TEXT("QLXThread::Stop()"), TEXT("Unable to stop a thread from itself"));
    if (hEnded != nullptr) {
        StopParked();
        return;
    }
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
    // Cleared even if closing failed, so that the destructor does not close the handle a second
    // time.
    hThread = nullptr;
    csStop.Leave();
    if (bCloseFailed)
        throw new QLXFatalError(eClose, TEXT("QLXThread::Stop()"), TEXT("Unable to close thread handle"));
}

void QLXThread::PrioritySet(int iLevel)
{
    // The scale is reversed against Win32: -1 becomes 1, above normal. It needs a thread handle,
    // so a parked run makes it throw.
    if (!::SetThreadPriority(hThread, -iLevel)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXThread::PrioritySet()"), TEXT("Unable to set thread priority: %d"),
                                e.Int());
    }
}
