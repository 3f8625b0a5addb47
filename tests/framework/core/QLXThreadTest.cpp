/*
 * Checks the thread and event classes with real system threads and handles. Each test hands
 * BodyThread a function to run, and the two threads talk through atomics in that object: a looping
 * body sets iState to 1 once it is inside Run, and the test polls for this before it goes on. Stop
 * returns only when the run is over, so what the body left behind can be read after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXThread.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// A thread whose body is given by the test.
class BodyThread : public QLXThread {
public:
    // Takes a plain function pointer, so a lambda passed here cannot capture. Bodies reach their
    // data through the BodyThread argument or through statics.
    explicit BodyThread(void (*pFn)(BodyThread&)) : pBody(pFn) {}
    void Run() override { pBody(*this); }
    void (*pBody)(BodyThread&);
    std::atomic<int> iState{0};
    std::atomic<DWORD> uRanOn{0};
    // Not atomic, so the test may read it only after Stop has returned.
    QLXString tError;
    HWND hTarget = nullptr;
};

void Returns(BodyThread& t) { t.iState = 1; }

void WaitsForStop(BodyThread& t)
{
    t.iState = 1;
    while (t.KeepRunning())
        ::Sleep(5);
    // Written after the loop, so finding 2 right after Stop proves that Stop waited for the body
    // to leave.
    t.iState = 2;
}

template <class Pred>
bool WaitFor(Pred pred, DWORD iMilliseconds = 10000)
{
    DWORD t0 = ::GetTickCount();
    while (!pred()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 0x20, or 32 milliseconds.
        if (::GetTickCount() - t0 > iMilliseconds)
            return false;
        ::Sleep(5);
    }
    return true;
}

} // namespace

TEST(QLXThread, StartsRunsAndStops)
{
    BodyThread t(&WaitsForStop);
    EXPECT_FALSE(t.IsRunning() || t.IsFinished() || t.IsEnded());
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return t.iState == 1; }));
    EXPECT_TRUE(t.IsRunning());
    EXPECT_TRUE(t.KeepRunning());
    EXPECT_FALSE(t.IsFinished());
    ::PostQuitMessage(6);  // a quit asked for while waiting is kept
    t.Stop();
    EXPECT_EQ(2, t.iState);
    EXPECT_TRUE(t.IsFinished());
    EXPECT_TRUE(t.IsEnded());
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(nullptr, t.Handle());
    MSG msg;
    // The quit message must still be queued with its code 6 after Stop's wait. It is also removed
    // here, so that it does not reach a message loop in a later test.
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(6u, msg.wParam);
}

// A parked run ends as a thread of its own would (flags, its end signalled,
// no thread handle); the worker then takes the next run, and a run that
// comes while it is busy gets another one.  Stop and delete wait for a
// parked run's end; its failure is shown once.
TEST(QLXThread, ParkedRunsEndAsTheirOwnThreadsWouldAndTheirWorkersTakeTheNext)
{
    auto Records = [](BodyThread& t) {
        t.uRanOn = ::GetCurrentThreadId();
        t.iState = 1;
    };
    BodyThread a(Records);
    a.StartParked();
    ASSERT_NE(nullptr, a.EndedEvent());
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(a.EndedEvent(), 10000));
    EXPECT_TRUE(a.IsEnded() && a.IsFinished() && !a.IsRunning());
    EXPECT_EQ(nullptr, a.Handle());
    EXPECT_NE(::GetCurrentThreadId(), a.uRanOn.load());
    BodyThread b(Records);
    b.StartParked();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(b.EndedEvent(), 10000));
    EXPECT_EQ(a.uRanOn.load(), b.uRanOn.load()) << "the parked worker took the next run";

    auto pLong = std::make_unique<BodyThread>([](BodyThread& t) {
        t.uRanOn = ::GetCurrentThreadId();
        WaitsForStop(t);
    });
    pLong->StartParked();
    // The worker has to be inside this run before c is started, or c might not meet a busy one.
    ASSERT_TRUE(WaitFor([&] { return pLong->iState == 1; }));
    BodyThread c(Records);
    c.StartParked();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(c.EndedEvent(), 10000));
    EXPECT_NE(pLong->uRanOn.load(), c.uRanOn.load()) << "a busy worker is not handed a run";
    pLong->Stop();
    EXPECT_EQ(2, pLong->iState) << "Stop waited for the run's end";
    pLong->StartParked();
    // iState still holds 2 from the last run, so seeing 1 shows that the second run has begun.
    ASSERT_TRUE(WaitFor([&] { return pLong->iState == 1; }));
    EXPECT_FALSE(pLong->IsEnded()) << "started again, the last run's end is not this one's";
    EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(pLong->EndedEvent(), 0));
    pLong.reset();  // deleting a parked run waits for it

    // Declared before the thread, so it is destroyed after it and still there for whatever the run
    // shows.
    QLXTestBoxes boxes;
    BodyThread failing([](BodyThread&) { throw new QLXFatalError(TEXT("Body::Run()"), TEXT("Broke %d"), 8); });
    failing.StartParked();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(failing.EndedEvent(), 10000));
    // Read as soon as the end is signalled, so the failure has to be shown before that signal.
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(QLXString(TEXT("Body::Run() - Broke 8")), boxes.Shown()[0].tText);
}

// Stop may come before the new thread has reached Run. The body must be called all the same, which
// is why iState is 1 and not 0.
TEST(QLXThread, StopRightAfterStartOfAShortRun)
{
    BodyThread t(&Returns);
    t.Start();
    t.Stop();
    EXPECT_EQ(1, t.iState);
    EXPECT_TRUE(t.IsEnded());
    EXPECT_EQ(nullptr, t.Handle());
}

TEST(QLXThread, StopOnANeverStartedThreadReturns)
{
    BodyThread t(&Returns);
    t.Stop();
    EXPECT_EQ(0, t.iState);
    EXPECT_FALSE(t.IsEnded());
}

// Only a thrown QLXFatalError pointer is shown with its own location and text. Everything else
// gets the general message of ThreadRun, and that includes QLXRegError, though it is an error type
// of the same library.
TEST(QLXThread, FailingRunIsShownOnceAndEndsTheThread)
{
    struct Case {
        const char* pName;
        void (*pBody)(BodyThread&);
        const TCHAR* pText;
    } cases[] = {
        {"fatal error", [](BodyThread&) { throw new QLXFatalError(TEXT("Body::Run()"), TEXT("Broke %d"), 7); },
         TEXT("Body::Run() - Broke 7")},
        {"other exception", [](BodyThread&) { throw 42; }, TEXT("QLXThread::ThreadRun() - Uncaught Exception")},
        {"other error type", [](BodyThread&) { throw new QLXRegError(TEXT("R()"), TEXT("x")); },
         TEXT("QLXThread::ThreadRun() - Uncaught Exception")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        QLXTestBoxes boxes;
        BodyThread t(c.pBody);
        t.Start();
        // Waits without calling Stop, to show that the failure alone ends the thread. The Stop
        // that follows then meets a thread that has already ended.
        ASSERT_TRUE(WaitFor([&] { return t.IsEnded(); }));
        t.Stop();
        EXPECT_TRUE(t.IsFinished());
        EXPECT_FALSE(t.IsRunning());
        auto shown = boxes.Shown();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(QLXString(c.pText), shown[0].tText);
    }
}

// A thread waiting for its own end would wait forever, so Stop throws instead. The body catches
// the error and keeps its text, and the Stop from outside still works afterwards.
TEST(QLXThread, StopFromTheThreadItselfIsRefused)
{
    BodyThread t([](BodyThread& self) {
        try {
            self.Stop();
        } catch (QLXFatalError* pError) {
            self.tError = pError->Message();
            QLXErrorEnd(pError);
        }
    });
    t.Start();
    t.Stop();
    EXPECT_EQ(QLXString(TEXT("Unable to stop a thread from itself")), t.tError);
}

TEST(QLXThread, DeletingARunningThreadStopsItFirst)
{
    // Static because the lambda cannot capture, and because it is read after the thread object is
    // gone. It is reset by hand as a static keeps its value when the test is repeated in one
    // process.
    static std::atomic<bool> bLeft{false};
    bLeft = false;
    auto* p = new BodyThread([](BodyThread& t) {
        t.iState = 1;
        while (t.KeepRunning())
            ::Sleep(5);
        bLeft = true;
    });
    p->Start();
    ASSERT_TRUE(WaitFor([&] { return p->iState == 1; }));
    delete p;  // must not return while Run still loops
    EXPECT_TRUE(bLeft);
}

namespace {
LRESULT CALLBACK CountProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_APP) {
        // The window carries a pointer to the test's counter in its user data. The 1 returned
        // below is what SendMessage gives the sender, and so what ends up in iState.
        ++*reinterpret_cast<int*>(::GetWindowLongPtr(hWnd, GWLP_USERDATA));
        return 1;
    }
    return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}
} // namespace

// A thread that sends to a window of the stopping thread before it ends is served.
TEST(QLXThread, StopServesMessagesSentByTheThread)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &CountProc;
    wc.hInstance = ::GetModuleHandle(nullptr);
    wc.lpszClassName = TEXT("QLXThreadTest");
    ::RegisterClass(&wc);
    // A message-only window, never visible. It belongs to the test's thread, so messages sent from
    // another thread wait until this one serves them.
    HWND hWnd = ::CreateWindow(wc.lpszClassName, TEXT(""), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hWnd);
    int iCount = 0;
    ::SetWindowLongPtr(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&iCount));
    // The pause lets Stop begin its wait before the message is sent. SendMessage blocks until the
    // window's thread answers, so a Stop that waited on the thread alone would leave both waiting
    // for each other.
    BodyThread t([](BodyThread& self) {
        ::Sleep(50);
        self.iState = static_cast<int>(::SendMessage(self.hTarget, WM_APP, 0, 0));
    });
    t.hTarget = hWnd;
    t.Start();
    t.Stop();
    EXPECT_EQ(1, iCount);
    EXPECT_EQ(1, t.iState);
    ::DestroyWindow(hWnd);
}

TEST(QLXThread, PrioritySetNegatesTheLevel)
{
    BodyThread t(&WaitsForStop);
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return t.iState == 1; }));
    t.PrioritySetAboveNormal();
    EXPECT_EQ(THREAD_PRIORITY_ABOVE_NORMAL, ::GetThreadPriority(t.Handle()));
    // The argument counts downwards: 1 becomes -1, the value of THREAD_PRIORITY_BELOW_NORMAL.
    t.PrioritySet(1);
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, ::GetThreadPriority(t.Handle()));
    t.Stop();
}

TEST(QLXEvent, SetResetWait)
{
    QLXEvent manual(nullptr, true, false);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), manual.Wait(0));
    manual.Set();
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), manual.Wait(0));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), manual.Wait(0));  // manual reset stays set
    manual.Reset();
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), manual.Wait(0));

    // Named events are shared between processes, and opening an existing one would keep its state,
    // so the name is made unique. This event starts set and resets itself: the first wait takes
    // the signal and the second finds none.
    QLXEvent automatic(QLXTestUniqueName(TEXT("QLXEventTest")).c_str(), false, true);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), automatic.Wait(INFINITE));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), automatic.Wait(0));
}

// Events and mutexes share one set of names in Windows, so creating an event under a mutex's name
// fails with ERROR_INVALID_HANDLE. The error must carry that code along with its location and
// text.
TEST(QLXEvent, ANameTakenByAnotherKindOfObjectFailsWithItsCode)
{
    const QLXString tName = QLXTestUniqueName(TEXT("QLXEventTaken"));
    HANDLE hMutex = ::CreateMutex(nullptr, FALSE, tName.c_str());
    ASSERT_NE(nullptr, hMutex);
    // Stays 0 if nothing is thrown, so the comparison below fails in that case too.
    DWORD iCode = 0;
    QLXString tMessage;
    try {
        QLXEvent e(tName.c_str(), true, false);
    } catch (QLXError* pError) {
        iCode = pError->Code();
        tMessage = QLXString(pError->Location()) + TEXT("|") + pError->Message();
        delete pError;
    }
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), iCode);
    EXPECT_EQ(QLXString(TEXT("QLXEvent::QLXEvent()|Unable to create event")), tMessage);
    ::CloseHandle(hMutex);
}
