/*
 * Tests timers bound to the thread, to a plain window or to a framework window, and a countdown in
 * seconds. Tick hands a timer message straight to TimerProc, which has to find the right object by
 * window and id, so a tick can be tested without waiting for one. Tests that need real ticks pump
 * messages in a loop with a time limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXTimer.h"
#include "framework/core/QLXToolkit.h"
#include "tests/support/QLXTestSupport.h"

namespace {

class CountingTimer : public QLXTimer {
public:
    CountingTimer(HWND hWnd, UINT uId, UINT uMs, bool bThrow = false) : QLXTimer(hWnd, uId, uMs), bThrows(bThrow) {}
    void OnTimer(DWORD) override
    {
        // Counted before the throw, so a failing tick shows in iCalls too.
        ++iCalls;
        if (bThrows)
            throw new QLXFatalError(TEXT("CountingTimer::OnTimer()"), TEXT("tick"));
    }
    int iCalls = 0;
    bool bThrows;
};

HWND MessageWindow()
{
    // A message-only window is never shown, yet it can own timers. The caller destroys it.
    return ::CreateWindow(TEXT("STATIC"), TEXT(""), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandle(nullptr),
                          nullptr);
}

void Tick(HWND hWnd, UINT_PTR uId)
{
    QLXTimer::TimerProc(hWnd, WM_TIMER, uId, ::GetTickCount());
}

} // namespace

TEST(QLXTimer, ThreadTimerIsKeyedByTheSystemId)
{
    CountingTimer t(nullptr, 0, 20);
    ASSERT_NE(0u, t.SystemId());
    Tick(nullptr, 0);  // the id the caller passed means nothing
    EXPECT_EQ(0, t.iCalls);
    Tick(nullptr, t.SystemId());
    EXPECT_EQ(1, t.iCalls);

    DWORD t0 = ::GetTickCount();
    // The unsigned subtraction keeps the limit right even when the tick count wraps to 0.
    while (t.iCalls < 3 && ::GetTickCount() - t0 < 5000)
        QLXApp::ExecMessageAvail(10);
    EXPECT_GE(t.iCalls, 3);
}

TEST(QLXTimer, WindowTimersOfTwoWindowsWithOneIdAreApart)
{
    HWND h1 = MessageWindow(), h2 = MessageWindow();
    ASSERT_TRUE(h1 != nullptr && h2 != nullptr);
    {
        // On the heap so that it can end before t2: the later tick for h1 must find nothing, while
        // t2, which has the same id 0, stays registered.
        auto* p1 = new CountingTimer(h1, 0, 10000);
        CountingTimer t2(h2, 0, 10000);
        Tick(h1, 0);
        Tick(h2, 0);
        EXPECT_EQ(1, p1->iCalls);
        EXPECT_EQ(1, t2.iCalls);
        delete p1;
        Tick(h1, 0);
        Tick(h2, 0);
        EXPECT_EQ(2, t2.iCalls);
        Tick(h2, 7);  // never registered
        EXPECT_EQ(2, t2.iCalls);
    }
    Tick(h2, 0);  // destroyed: nothing to call
    ::DestroyWindow(h1);
    ::DestroyWindow(h2);
}

TEST(QLXTimer, WindowTimerFiresWhilePumped)
{
    HWND hWnd = MessageWindow();
    {
        CountingTimer t(hWnd, 5, 20);
        EXPECT_EQ(hWnd, t.Window());
        DWORD t0 = ::GetTickCount();
        while (t.iCalls < 2 && ::GetTickCount() - t0 < 5000)
            QLXApp::ExecMessageAvail(10);
        EXPECT_GE(t.iCalls, 2);
    }
    ::DestroyWindow(hWnd);
}

TEST(QLXTimer, FrameworkWindowGivesItsHandleThroughTheToolkit)
{
    struct Win : QLXToolkitWindow {
        HWND ToolkitHandle() const noexcept override { return hWnd; }
        bool ToolkitPreTranslate(MSG*) noexcept override { return false; }
        HWND hWnd = nullptr;
    };
    // Static because WinTimer, a struct local to this function, may only use the function's static
    // variables.
    static Win win;
    win.hWnd = MessageWindow();
    HWND hWnd = win.hWnd;
    struct WinTimer : QLXTimer {
        WinTimer() : QLXTimer(&win, 3, 10000) {}
        void OnTimer(DWORD) override { ++iCalls; }
        int iCalls = 0;
    };
    {
        WinTimer t;
        EXPECT_EQ(hWnd, t.Window());
        Tick(hWnd, 3);
        EXPECT_EQ(1, t.iCalls);
    }
    ::DestroyWindow(hWnd);
}

TEST(QLXTimer, FailingOnTimerIsShownNotThrownIntoTheSystem)
{
    QLXTestBoxes boxes;
    CountingTimer t(nullptr, 0, 10000, true);
    Tick(nullptr, t.SystemId());
    EXPECT_EQ(1, t.iCalls);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QLXString(TEXT("CountingTimer::OnTimer() - tick")), boxes.Shown()[0].tText);
}

TEST(QLXTimerCountDown, CountsDownAtItsSecondMarks)
{
    QLXTimerCountDown c;
    EXPECT_TRUE(c.IsExpired());
    c.Set(0);
    EXPECT_TRUE(c.IsExpired());
    c.Set(3);
    EXPECT_EQ(3, c.SecondsLeft());
    EXPECT_FALSE(c.IsExpired());

    // Time (ms) at which each value of SecondsLeft was first seen.
    std::vector<std::pair<int, DWORD>> seen{{3, 0}};
    DWORD t0 = ::GetTickCount();
    bool bQuit = false;
    while (!c.IsExpired() && ::GetTickCount() - t0 < 15000) {
        QLXApp::ExecmessageAvailEx3(20, nullptr, bQuit, 1);
        int s = c.SecondsLeft();
        if (s != seen.back().first)
            seen.push_back({s, ::GetTickCount() - t0});
    }
    DWORD tExpired = ::GetTickCount() - t0;
    ASSERT_TRUE(c.IsExpired());
    ASSERT_EQ(4u, seen.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(static_cast<int>(3 - i), seen[i].first);
    // 30 ticks of 100 ms: whole seconds are left until their tenths run out.
    EXPECT_GE(seen[2].second, 1000u);
    // The bounds fit a count of tenths divided by ten: 19 left, at about 1100 ms, reads as 1 and 9
    // left, at about 2100 ms, as 0. So 0 seconds are shown for almost a second before IsExpired
    // turns true at the last tick.
    EXPECT_GE(seen[3].second, 2000u);
    EXPECT_GE(tExpired, 2900u);

    c.Set(2);
    c.Clear();
    EXPECT_TRUE(c.IsExpired());
    EXPECT_EQ(0, c.SecondsLeft());
}
