// Win32 timers as objects.  A timer runs from construction to destruction;
// its OnTimer runs on the thread that created it, while that thread
// dispatches messages.
#pragma once

#include <cstddef>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXString.h"
#include "framework/core/QLXToolkit.h"

class QLXTimer {
public:
    // With a window: that window's timer of the given id.  Without: a thread
    // timer whose id the system chooses.
    QLXTimer(QLXToolkitWindow* pWindow, UINT uTimerId, UINT uPeriodMs);
    QLXTimer(HWND hWindow, UINT uTimerId, UINT uPeriodMs);
    QLXTimer(std::nullptr_t, UINT uTimerId, UINT uPeriodMs) : QLXTimer(static_cast<HWND>(nullptr), uTimerId, uPeriodMs) {}
    virtual ~QLXTimer();
    QLXTimer(const QLXTimer&) = delete;
    QLXTimer& operator=(const QLXTimer&) = delete;

    virtual void OnTimer(DWORD dwSystemTime);

    HWND Window() const noexcept;
    UINT TimerId() const noexcept { return uTimerId; }
    UINT Period() const noexcept { return uPeriod; }
    UINT_PTR SystemId() const noexcept { return uSystemId; }

    static void CALLBACK TimerProc(HWND hWnd, UINT uMsg, UINT_PTR uIdEvent, DWORD dwTime);

private:
    void Create();

    QLXToolkitWindow* pWin = nullptr;
    HWND hWin = nullptr;
    UINT uTimerId = 0;
    UINT uPeriod = 0;
    UINT_PTR uSystemId = 0;
    HWND hKeyWindow = nullptr;  // the window the timer was registered under
};

// Counts whole seconds down in tenths on a 100 ms thread timer.
class QLXTimerCountDown : public QLXTimer {
public:
    QLXTimerCountDown();
    ~QLXTimerCountDown() override;

    void OnTimer(DWORD dwSystemTime) override;
    virtual void Clear() noexcept;

    void Set(int iSeconds) noexcept;
    bool IsExpired() noexcept;
    int SecondsLeft() noexcept;

private:
    int iTenths = 0;
    QLXCriticalSection csCount;
};
