/*
 * Runs a main window through its own message loop and checks how it starts, ends, refuses a close
 * and goes on after a failing handler. Each test sets up a ModalAnswer before calling Run, because
 * Run returns only once the loop is over; the answer's callback then acts on the live window.
 * TestDlgWin counts the hooks the window calls, and the tests compare these counts and the value
 * Run returns.
 */
#include "framework/ui/QLXDlgWin.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_win_test {

class DlgWinTest : public UiTest {};

class TestDlgWin : public QLXDlgWin {
public:
    TestDlgWin() : QLXDlgWin(TEXT("QLXDlgWinTest")) { HasStatusBar = true; }
    // Counts refused calls as well as accepted ones. With iRefuseClose at 1, the first call lowers
    // it to 0, cancels the close and skips the base Term; the second call reaches the base.
    void Term() override
    {
        ++iTerms;
        if (iRefuseClose > 0) {
            --iRefuseClose;
            CloseCancel();
            return;
        }
        QLXDlgWin::Term();
    }
    void ShowDone() override { bShown = true; }
    void LoopDone() override { ++iLoopsDone; }
    void MessageDone() override { ++iMessages; }

    int iRefuseClose = 0;
    int iTerms = 0;
    bool bShown = false;
    int iLoopsDone = 0;
    int iMessages = 0;
};

// PM_NOREMOVE leaves a waiting quit message in the queue, so looking does not take it away from
// the loop.
bool QuitWaiting()
{
    MSG tMsg;
    return ::PeekMessage(&tMsg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

} // namespace qlx_dlg_win_test

using namespace qlx_dlg_win_test;

TEST_F(DlgWinTest, RunsItsLoopSizedToItsTemplateAndReturnsTheEndValue)
{
    TCHAR value[32] = TEXT("main");
    TestDlgWin win;
    auto* pEdit = new TestEdit(value, QLXCount(value));
    auto* pEnd = new TestButton(TEXT("End"), {}, true, 7);
    win.Add(0, 0, pEdit);
    win.Add(2, 0, pEnd);
    HWND hMain = nullptr;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        // Kept outside the callback, because the handle is needed after Run to see that the window
        // is gone.
        hMain = hWnd;
        EXPECT_EQ(hWnd, win.WindowHandle());
        EXPECT_TRUE(win.bShown);
        EXPECT_EQ(QLXDlgTop(), hWnd) << "the main window is the base owner of dialogs";
        RECT r{};
        ::GetWindowRect(hWnd, &r);
        // The template header holds dialog units, so both sizes are converted to pixels before
        // they are compared with the window's outer rectangle.
        EXPECT_EQ(r.right - r.left, QLXDlg::DUToPixelsX(win.Header().cx));
        EXPECT_EQ(r.bottom - r.top, QLXDlg::DUToPixelsY(win.Header().cy));
        EXPECT_EQ(::GetParent(pEdit->Handle()), hWnd);
        EXPECT_EQ(QLXWinBoundGet(pEdit->Handle()), pEdit);
        EXPECT_EQ(WindowText(pEdit->Handle()), QLXString(TEXT("main")));
        ::SetWindowText(pEdit->Handle(), TEXT("changed"));
        pEnd->Click(hWnd);
    });
    EXPECT_EQ(win.Run(), 7);
    EXPECT_FALSE(::IsWindow(hMain));
    EXPECT_EQ(QLXString(value), QLXString(TEXT("changed")));
    EXPECT_EQ(win.iLoopsDone, 1);
    EXPECT_GT(win.iMessages, 0);
    EXPECT_EQ(QLXDlgTop(), nullptr);
}

TEST_F(DlgWinTest, AQuitMessageEndsTheLoopWithZero)
{
    TestDlgWin win;
    win.Add(0, 0, new TestButton(TEXT("Unused")));
    ModalAnswer answer([&](QLXDlg*, HWND) { ::PostQuitMessage(0); });
    EXPECT_EQ(win.Run(), 0);
}

TEST_F(DlgWinTest, TheCloseBoxClosesInTwoStepsAndTermMayRefuse)
{
    TestDlgWin win;
    win.Add(0, 0, new TestButton(TEXT("Unused")));
    win.iRefuseClose = 1;
    // Both flags start at the failing value, so the test also fails if the callback does not run.
    bool bStayed = false, bQuitAfterRefusal = true;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        bStayed = ::IsWindow(hWnd) && win.iTerms == 1 && win.Result() == 0;
        // Has to be read between the two closes, as the second one does end the loop.
        bQuitAfterRefusal = QuitWaiting();
        ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(win.Run(), 0);
    EXPECT_TRUE(bStayed);
    EXPECT_FALSE(bQuitAfterRefusal) << "a refused close posts no quit message";
    // SC_CLOSE runs the close logic, then WM_CLOSE runs it once more.
    EXPECT_EQ(win.iTerms, 3);
}

TEST_F(DlgWinTest, AFailingHandlerIsShownAndTheLoopGoesOn)
{
    QLXTestBoxes boxes;
    TestDlgWin win;
    auto* pFail = new TestButton(TEXT("Fail"), [] { throw new QLXFatalError(TEXT("Main::Fail()"), TEXT("Oops")); },
                                 false);
    auto* pEnd = new TestButton(TEXT("End"), {}, true, 3);
    win.Add(0, 0, pFail);
    win.Add(2, 0, pEnd);
    bool bAlive = false;
    // Posted messages are taken in order, so Fail is handled before End. A result of 3 therefore
    // proves that the loop outlived the exception.
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        // Through the queue, so the loop itself sees the failure.
        ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(pFail->Id(), BN_CLICKED), reinterpret_cast<LPARAM>(pFail->Handle()));
        ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(pEnd->Id(), BN_CLICKED), reinterpret_cast<LPARAM>(pEnd->Handle()));
        bAlive = true;
    });
    EXPECT_EQ(win.Run(), 3);
    EXPECT_TRUE(bAlive);
    // Stops the test here when no box was shown, since the next line reads the first entry.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Shown()[0].tText.find(TEXT("Main::Fail() - Oops")), QLXString::npos);
}
