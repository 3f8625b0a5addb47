// Win32 events and the base of every worker thread.
#pragma once

#include <atomic>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXString.h"

class QLXEvent {
public:
    QLXEvent(const TCHAR* pName, bool bManualReset, bool bInitiallySet);
    virtual ~QLXEvent();
    QLXEvent(const QLXEvent&) = delete;
    QLXEvent& operator=(const QLXEvent&) = delete;

    void Set();
    void Reset();
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_ABANDONED.
    DWORD Wait(DWORD iMilliseconds);
    HANDLE Handle() const noexcept { return hEvent; }

private:
    HANDLE hEvent = nullptr;
};

// Owners construct, optionally StackSizeSet, Start, poll, Stop, delete.
// Deleting a started thread stops it first; Stop waits while pumping the
// calling thread's messages, so it must not run on the thread itself.
//
// StartParked runs the object on a worker thread kept parked for the next
// run instead of a new one: a system thread takes several milliseconds to
// start under some systems, more than a short run's work.  Such a run has
// no thread handle; EndedEvent is set once Run has returned and the worker
// no longer touches the object.  A parked worker ends after a quiet while.
class QLXThread {
public:
    QLXThread() noexcept;
    virtual ~QLXThread();
    QLXThread(const QLXThread&) = delete;
    QLXThread& operator=(const QLXThread&) = delete;

    virtual void Start();
    void StartParked();
    virtual void Run() = 0;
    virtual void Stop();

    void PrioritySet(int iLevel);
    void PrioritySetAboveNormal() { PrioritySet(-1); }
    void StackSizeSet(unsigned iBytes) noexcept { uStackSize = iBytes; }

    bool IsFinished() const noexcept { return bFinished.load(); }
    bool IsRunning() const noexcept { return bRunning.load(); }
    bool IsEnded() const noexcept { return bEnded.load(); }
    bool KeepRunning() const noexcept { return bKeepRunning.load(); }

    void Lock() noexcept { csState.Enter(); }
    void Unlock() noexcept { csState.Leave(); }

    HANDLE Handle() const noexcept { return hThread; }
    // A parked run's end (null for a thread of its own).
    HANDLE EndedEvent() const noexcept { return hEnded; }
    unsigned ThreadId() const noexcept { return uThreadId.load(); }

    static unsigned __stdcall ThreadRun(void* pObject);

    // Run on the calling thread as its own thread runs it: the flags, an
    // uncaught error shown.
    static void RunBody(QLXThread* pThread) noexcept;

private:
    void StopWait(HANDLE hCopy);
    void StopParked();

    HANDLE hThread = nullptr;
    HANDLE hEnded = nullptr;
    std::atomic<unsigned> uThreadId{0};
    QLXCriticalSection csState;
    QLXCriticalSection csStop;
    unsigned uStackSize = 0;
    std::atomic<bool> bFinished{false};
    std::atomic<bool> bKeepRunning{false};
    std::atomic<bool> bRunning{false};
    std::atomic<bool> bEnded{false};
};
