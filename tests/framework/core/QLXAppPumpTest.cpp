/*
 * Drives the message pumps of QLXApp with messages posted to a hidden window and checks what was
 * dispatched, in which order, and what became of a WM_QUIT. Posted messages travel through the
 * thread's queue and the pump under test to RecordProc, which notes application messages in gSeen
 * and passes registered ones to gApp. The queue and gSeen are shared by the tests, so the Pump
 * fixture empties them before each test and the queue again after it. The wait cursor stack is
 * tested here as well, without the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXToolkit.h"
#include "tests/support/QLXTestSupport.h"

namespace qlx_app_pump_test {

// These lie in the range from WM_APP (0x8000) to 0xBFFF, which Windows leaves to applications and
// RecordProc records.
constexpr UINT kA = WM_APP + 1;
constexpr UINT kB = WM_APP + 2;
constexpr UINT kNest = WM_APP + 3;

// Application messages in the order in which RecordProc got them.
std::vector<UINT> gSeen;
// Null except in RegisteredMessageReachesItsHandler, so elsewhere registered messages go on to
// DefWindowProc.
QLXApp* gApp = nullptr;

LRESULT CALLBACK RecordProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // System messages sent while the window is created or destroyed stay out of gSeen. Numbers
    // from 0xC000 up belong to RegisterWindowMessage and take the branch below.
    if (uMsg >= WM_APP && uMsg < 0xC000) {
        gSeen.push_back(uMsg);
        // Recorded before the nested pump starts, so kNest stands ahead of whatever that pump
        // dispatches.
        if (uMsg == kNest)
            QLXApp::ExecMessageAvail(0);  // a long operation keeping the window alive
        return 0;
    }
    if (gApp != nullptr && uMsg >= 0xC000 && gApp->MesgDispatch({hWnd, uMsg, wParam, lParam}))
        return 0;
    return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// Empties the queue without dispatching; true when a WM_QUIT was in it (its code in rCode).
bool DrainQuit(WPARAM& rCode)
{
    MSG msg;
    bool bQuit = false;
    // The null window filter takes thread messages as well as window messages. The loop goes on
    // after a quit, and rCode keeps its old value if there was none.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) {
            bQuit = true;
            rCode = msg.wParam;
        }
    return bQuit;
}

class Pump : public testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = &RecordProc;
        wc.hInstance = ::GetModuleHandle(nullptr);
        wc.lpszClassName = TEXT("QLXPumpTest");
        ::RegisterClass(&wc);
        // A message-only window is enough, as posted messages are all it has to receive. From the
        // second test on the class is already registered, RegisterClass fails, and the window is
        // built from the first registration.
        hWnd = ::CreateWindow(TEXT("QLXPumpTest"), TEXT(""), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
        ASSERT_NE(nullptr, hWnd);
        WPARAM w;
        // A quit or message left in the thread's queue would otherwise end or disturb the first
        // pump of this test.
        DrainQuit(w);
        gSeen.clear();
    }
    void TearDown() override
    {
        ::DestroyWindow(hWnd);
        WPARAM w;
        // Destroying the window doesn't remove a pending quit, which belongs to the thread.
        DrainQuit(w);
    }
    void PostAB() const
    {
        ::PostMessage(hWnd, kA, 0, 0);
        ::PostMessage(hWnd, kB, 0, 0);
    }
    HWND hWnd = nullptr;
};

} // namespace qlx_app_pump_test

using namespace qlx_app_pump_test;

TEST_F(Pump, ExecMessageTakesOneOrNone)
{
    EXPECT_TRUE(QLXApp::ExecMessage(false, nullptr));  // empty: returns at once
    EXPECT_TRUE(gSeen.empty());

    PostAB();
    // Two messages wait, but a single call may take only the first.
    EXPECT_TRUE(QLXApp::ExecMessage(false, hWnd));
    EXPECT_EQ(std::vector<UINT>{kA}, gSeen);

    ::PostQuitMessage(4);
    // Windows delivers WM_QUIT only once no posted messages are left, so this call still gets kB
    // and returns true. The next one meets the quit and returns false.
    EXPECT_TRUE(QLXApp::ExecMessage(true, nullptr));  // kB comes before the quit
    EXPECT_FALSE(QLXApp::ExecMessage(true, nullptr));
    EXPECT_EQ((std::vector<UINT>{kA, kB}), gSeen);
}

// Every draining pump dispatches what waits and keeps a quit for the loop that owns it.
TEST_F(Pump, DrainingPumpsKeepTheQuit)
{
    struct Case {
        const char* pName;
        void (*pPump)(HWND);
        bool bQuitSeen;
    };
    // Static, so that the lambdas can use it without a capture; a capturing lambda wouldn't
    // convert to the plain function pointer in Case.
    static bool bSeenFlag;
    const Case cases[] = {
        {"ExecMessageAvail", [](HWND) { QLXApp::ExecMessageAvail(0); }, false},
        {"ExecMessageAvail sleeping", [](HWND) { QLXApp::ExecMessageAvail(20); }, false},
        {"ExecMessageAvailEx", [](HWND) { QLXApp::ExecMessageAvailEx(10, false); }, false},
        {"ExecmessageAvailEx all windows", [](HWND) { QLXApp::ExecmessageAvailEx(10, nullptr); }, false},
        {"ExecmessageAvailEx3", [](HWND) { QLXApp::ExecmessageAvailEx3(10, nullptr, bSeenFlag, 3); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        gSeen.clear();
        // Reset for each row, since only ExecmessageAvailEx3 reports the quit through a flag.
        bSeenFlag = false;
        PostAB();
        ::PostQuitMessage(9);
        c.pPump(hWnd);
        EXPECT_EQ((std::vector<UINT>{kA, kB}), gSeen);
        EXPECT_EQ(c.bQuitSeen, bSeenFlag);
        WPARAM wCode = 0;
        // The quit must still be there after the pump, with its exit code unchanged.
        EXPECT_TRUE(DrainQuit(wCode));
        EXPECT_EQ(9u, wCode);
    }
}

TEST_F(Pump, WindowPumpTakesOnlyThatWindow)
{
    ::PostMessage(nullptr, kA, 0, 0);  // a thread message, not the window's
    ::PostMessage(hWnd, kB, 0, 0);
    QLXApp::ExecmessageAvailEx(0, hWnd);
    EXPECT_EQ(std::vector<UINT>{kB}, gSeen);
    MSG msg;
    // The thread message must have stayed in the queue, where a pump limited to hWnd can't see it.
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(kA, msg.message);
}

TEST_F(Pump, Ex3CountBoundsTheEmptyWaits)
{
    struct Case {
        int iCount;
        DWORD iAtLeastMs;
    } cases[] = {{3, 130}, {1, 40}, {0, 40}, {-5, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iCount);
        // Starts as true, so the check below shows that the pump itself writes false.
        bool bQuit = true;
        DWORD t0 = ::GetTickCount();
        QLXApp::ExecmessageAvailEx3(50, nullptr, bQuit, c.iCount);
        EXPECT_GE(::GetTickCount() - t0, c.iAtLeastMs);
        EXPECT_FALSE(bQuit);
    }
}

TEST_F(Pump, QuitSurvivesANestedPump)
{
    ::PostMessage(hWnd, kNest, 0, 0);
    ::PostMessage(hWnd, kA, 0, 0);
    ::PostQuitMessage(3);
    // The handler of kNest pumps everything, the quit included; Run still ends on it.
    EXPECT_EQ(3u, QLXApp::Run(nullptr));
    EXPECT_EQ((std::vector<UINT>{kNest, kA}), gSeen);
}

TEST_F(Pump, RunOffersMessagesToThePreTranslate)
{
    struct Win : QLXToolkitWindow {
        HWND ToolkitHandle() const noexcept override { return nullptr; }
        // Returning true means the message is used up: kA never reaches RecordProc, while kB does.
        bool ToolkitPreTranslate(MSG* pMsg) noexcept override { return pMsg->message == kA; }
    } win;
    PostAB();
    ::PostQuitMessage(0);
    EXPECT_EQ(0u, QLXApp::Run(&win));
    EXPECT_EQ(std::vector<UINT>{kB}, gSeen);
}

TEST(WaitCursor, NestedCallsRestoreInReverse)
{
    HCURSOR hArrow = ::LoadCursor(nullptr, IDC_ARROW);
    HCURSOR hWait = ::LoadCursor(nullptr, IDC_WAIT);
    ::SetCursor(hArrow);
    // Two calls save two cursors, the arrow and then the wait cursor. The first restore therefore
    // still shows the wait cursor, the second brings back the arrow, and a third finds nothing
    // left and throws.
    QLXApp::WaitCursor();
    EXPECT_EQ(hWait, ::GetCursor());
    QLXApp::WaitCursor();
    QLXApp::WaitCursorRestore();
    EXPECT_EQ(hWait, ::GetCursor());
    QLXApp::WaitCursorRestore();
    EXPECT_EQ(hArrow, ::GetCursor());
    try {
        QLXApp::WaitCursorRestore();
        ADD_FAILURE() << "no underflow";
    } catch (QLXFatalError* pError) {
        EXPECT_EQ(QLXString(TEXT("QLXApp::WaitCursorRestore()")), pError->Location());
        EXPECT_EQ(QLXString(TEXT("vCursorStack underflow")), pError->Message());
        QLXErrorEnd(pError);
    }
}

namespace qlx_app_pump_test {
std::vector<QLXWinMsg> gHandled;
void Handler(const QLXWinMsg& rMsg) { gHandled.push_back(rMsg); }
// Does nothing, so if the replaced entry were still the one called, gHandled would stay empty.
void Other(const QLXWinMsg&) {}
} // namespace qlx_app_pump_test

TEST_F(Pump, RegisteredMessageReachesItsHandler)
{
    QLXApp app(::GetModuleHandle(nullptr), nullptr, SW_HIDE);
    gApp = &app;
    UINT uId = ::RegisterWindowMessage(QLXTestUniqueName(TEXT("QLXPumpTest")).c_str());
    // MesgAdd hands back the address of the entry it replaces, so the app works with these very
    // objects and they must outlive the dispatching.
    QLXAppMesg first(uId, &Other), second(uId, &Handler);
    EXPECT_EQ(nullptr, app.MesgAdd(&first));
    EXPECT_EQ(&first, app.MesgAdd(&second));  // replaced and handed back

    ::PostMessage(hWnd, uId, 5, 6);
    QLXApp::ExecMessageAvail(0);
    ASSERT_EQ(1u, gHandled.size());
    EXPECT_EQ(hWnd, gHandled[0].hWnd);
    EXPECT_EQ(uId, gHandled[0].uMsg);
    EXPECT_EQ(5u, gHandled[0].wParam);
    EXPECT_EQ(6, gHandled[0].lParam);

    // An identifier nobody registered gives false, which lets RecordProc fall through to
    // DefWindowProc.
    EXPECT_FALSE(app.MesgDispatch({hWnd, uId + 1, 0, 0}));
    EXPECT_EQ(1u, gHandled.size());
    gApp = nullptr;
}
