/*
 * Wraps SetTimer and KillTimer and brings each timer callback to its object. The system hands the
 * callback only a window and an id, so a process-wide map from that pair to the object, guarded by
 * one critical section, links the two. Construction starts the timer and then registers it; the
 * callback looks it up and calls OnTimer outside the lock; destruction stops the timer before its
 * entry goes. The countdown adds a counter of tenths under a lock of its own.
 */
#include "framework/core/QLXTimer.h"

#include <map>
#include <utility>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

namespace {

// Window timers are told apart by window and id (two windows may both use
// id 0); thread timers by the system's id, with no window.
using TimerKey = std::pair<HWND, UINT_PTR>;

struct TimerRegistry {
    QLXCriticalSection cs;
    std::map<TimerKey, QLXTimer*> mTimers;
};

// Lives for the process: timer messages may still arrive while statics are destroyed.
TimerRegistry& Registry()
{
    static TimerRegistry* p = new TimerRegistry();
    return *p;
}

} // namespace

QLXTimer::QLXTimer(QLXToolkitWindow* pWindow, UINT uId, UINT uPeriodMs) : pWin(pWindow), uTimerId(uId), uPeriod(uPeriodMs)
{
    Create();
}

QLXTimer::QLXTimer(HWND hWindow, UINT uId, UINT uPeriodMs) : hWin(hWindow), uTimerId(uId), uPeriod(uPeriodMs)
{
    Create();
}

HWND QLXTimer::Window() const noexcept
{
    return pWin != nullptr ? pWin->ToolkitHandle() : hWin;
}

void QLXTimer::Create()
{
    bool bWindow = pWin != nullptr || hWin != nullptr;
    HWND hWnd = bWindow ? Window() : nullptr;
    // A thread timer passes 0 and learns its id from the result, which is why the key below can
    // only be made after this call.
    uSystemId = ::SetTimer(hWnd, bWindow ? uTimerId : 0, uPeriod, &QLXTimer::TimerProc);
    if (uSystemId == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXTimer::QLXTimer()"), TEXT("Unable to create timer: %d"), e.Int());
    }
    hKeyWindow = hWnd;
    TimerKey key{hWnd, bWindow ? uTimerId : uSystemId};
    TimerRegistry& r = Registry();
    QLXCriticalSectionLock hold(r.cs);
    // Assigned rather than inserted: setting a window's timer id again replaces the earlier timer,
    // so the newer object must take over the entry.
    r.mTimers[key] = this;
}

QLXTimer::~QLXTimer()
{
    bool bWindow = pWin != nullptr || hWin != nullptr;
    BOOL bKilled = bWindow ? ::KillTimer(Window(), uTimerId) : ::KillTimer(nullptr, uSystemId);
    if (!bKilled)
        QLXErrorLogQuiet(TEXT("QLXTimer::~QLXTimer()"), TEXT("Unable to stop timer: %d"),
                         static_cast<int>(::GetLastError()));
    // Built from the handle saved by Create, since Window() asks the window object anew and may
    // give another handle by now.
    TimerKey key{hKeyWindow, bWindow ? uTimerId : uSystemId};
    TimerRegistry& r = Registry();
    QLXCriticalSectionLock hold(r.cs);
    auto it = r.mTimers.find(key);
    // The entry may already belong to a newer timer with the same key, which has to keep it.
    if (it != r.mTimers.end() && it->second == this)
        r.mTimers.erase(it);
}

void QLXTimer::OnTimer(DWORD) {}

void CALLBACK QLXTimer::TimerProc(HWND hWnd, UINT, UINT_PTR uIdEvent, DWORD dwTime)
{
    QLXTimer* pTimer = nullptr;
    {
        TimerRegistry& r = Registry();
        QLXCriticalSectionLock hold(r.cs);
        auto it = r.mTimers.find(TimerKey{hWnd, uIdEvent});
        if (it != r.mTimers.end())
            pTimer = it->second;
    }
    // A message queued before the timer was killed can still arrive; it finds no entry and is
    // dropped.
    if (pTimer == nullptr)
        return;
    // No exception may go back into the system's dispatcher.
    try {
        pTimer->OnTimer(dwTime);
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(TEXT("QLXTimer::TimerProc()"), TEXT("Uncaught exception"));
        QLXErrorDisplay(pError);
        QLXErrorLogQuiet(pError);
    }
}

QLXTimerCountDown::QLXTimerCountDown() : QLXTimer(nullptr, 0, 100) {}

QLXTimerCountDown::~QLXTimerCountDown() = default;

void QLXTimerCountDown::OnTimer(DWORD)
{
    QLXCriticalSectionLock hold(csCount);
    // Stops at 0, so an expired countdown stays expired until the next Set.
    if (iTenths > 0)
        --iTenths;
}

void QLXTimerCountDown::Clear() noexcept
{
    QLXCriticalSectionLock hold(csCount);
    iTenths = 0;
}

void QLXTimerCountDown::Set(int iSeconds) noexcept
{
    QLXCriticalSectionLock hold(csCount);
    // Set(3) stores 30, one for each 100 ms tick.
    iTenths = iSeconds * 10;
}

bool QLXTimerCountDown::IsExpired() noexcept
{
    QLXCriticalSectionLock hold(csCount);
    return iTenths == 0;
}

int QLXTimerCountDown::SecondsLeft() noexcept
{
    QLXCriticalSectionLock hold(csCount);
    // Rounds down: with 9 tenths left this gives 0 while IsExpired is still false.
    return iTenths / 10;
}
