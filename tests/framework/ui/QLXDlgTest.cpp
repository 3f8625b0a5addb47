/*
 * Runs real dialogs and checks them from opening to closing. A ModalAnswer made before Run is
 * called with the opened dialog and its window and plays the user: it types, clicks or sends the
 * system close. Run blocks meanwhile, so checks on live windows stand in the callback and checks
 * on the outcome after Run. Each thread has its own stack of open dialogs, whose top QLXDlgTop
 * returns and which must be empty once the last one has ended. Errors are thrown as QLXError
 * pointers, and the catcher passes them to QLXErrorEnd.
 */
#include <cstring>
#include <thread>

#include "framework/core/QLXFormat.h"

#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXWinBarrier.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlg_test {

// The fixture's name is part of the string by which the harness test below starts its child, so
// the two must change together.
class DlgTest : public UiTest {};

} // namespace qlx_dlg_test

using namespace qlx_dlg_test;

// One pass through a dialog's life. The first click on OK meets an empty field, so validation
// fails and the dialog stays; the second finds "world", which is stored in the caller's buffer
// before Run returns IDOK.
TEST_F(DlgTest, ModalDialogBindsLoadsValidatesStoresAndEnds)
{
    TCHAR name[64] = TEXT("hello");
    TestDlg dlg(TEXT("Binding"));
    // The field gets the caller's buffer and its capacity of 64 characters. The dialog writes the
    // result there, so the buffer must live until Run has returned.
    auto* pEdit = new TestEdit(name, QLXCount(name));
    auto* pOk = new TestButton(TEXT("OK"));
    dlg.Add(0, 0, pEdit);
    dlg.Add(2, 0, pOk);

    // Kept outside the callback because dlg.Handle() is null after the end, while the test still
    // has to ask whether the old window is gone.
    HWND hSeen = nullptr;
    bool bPicture = false;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        hSeen = hWnd;
        EXPECT_EQ(QLXDlgTop(), hWnd);
        // Bound: each control window leads back to its object.
        EXPECT_EQ(QLXWinBoundGet(pEdit->Handle()), pEdit);
        EXPECT_EQ(QLXWinBoundGet(pOk->Handle()), pOk);
        EXPECT_EQ(QLXWinBoundGet(hWnd), &dlg);
        EXPECT_EQ(WindowText(pEdit->Handle()), QLXString(TEXT("hello")));
        bPicture = QLXTestSaveWindowPicture(hWnd, QLXString(TEXT("ui_dialog_")) + (sizeof(TCHAR) == 1 ? TEXT("a") : TEXT("w")) +
                                               TEXT(".bmp"));

        ::SetWindowText(pEdit->Handle(), TEXT(""));
        // Click returns only when the dialog has handled it, so the counters can be read on the
        // next line.
        pOk->Click(hWnd);
        EXPECT_EQ(pEdit->iValidateFails, 1);
        EXPECT_EQ(dlg.iEnded, 0) << "an empty field must keep the dialog open";

        ::SetWindowText(pEdit->Handle(), TEXT("world"));
        pOk->Click(hWnd);
    });
    EXPECT_EQ(dlg.Run(), IDOK);
    EXPECT_EQ(QLXString(name), QLXString(TEXT("world")));
    EXPECT_EQ(dlg.iEnded, 1);
    EXPECT_FALSE(::IsWindow(hSeen));
    EXPECT_EQ(QLXDlgTop(), nullptr);
    EXPECT_EQ(dlg.Handle(), nullptr);
    EXPECT_TRUE(bPicture);
    // The click ended the dialog, not the watchdog.
    EXPECT_EQ(QLXDlgWatchdogCount(), 0);
}

// An exception must not travel through the system's window code. The dialog procedure therefore
// holds it back, returns normally and closes the dialog, and Run throws it to its caller.
TEST_F(DlgTest, AFailureInAControlReachesTheCallerOfRunAfterTheDialogClosed)
{
    struct Case {
        const char* pName;
        std::function<void()> fThrow;
        const TCHAR* pLocation;
        const TCHAR* pMessage;
    };
    // The second case throws a plain int. It has to arrive as a QLXFatalError as well, with the
    // procedure as its location and a fixed message.
    const Case cases[] = {
        {"fatal error", [] { throw new QLXFatalError(TEXT("Here::There()"), TEXT("Broken %d"), 7); },
         TEXT("Here::There()"), TEXT("Broken 7")},
        {"other exception", [] { throw 42; }, TEXT("DialogProcX()"), TEXT("Uncaught exception")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The box and log recorders are made before Run because the error is shown and logged
        // while Run is still at work.
        QLXTestBoxes boxes;
        LogCapture log;
        TCHAR value[16] = TEXT("x");
        TestDlg dlg(TEXT("Failing"));
        dlg.Add(0, 0, new TestEdit(value, QLXCount(value)));
        auto* pFail = new TestButton(TEXT("Fail"), c.fThrow, false);
        dlg.Add(2, 0, pFail);
        HWND hSeen = nullptr;
        bool bAfterThrow = false;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            hSeen = hWnd;
            pFail->Click(hWnd);
            bAfterThrow = true; // the procedure returned: nothing crossed user32
        });
        QLXError* pCaught = nullptr;
        try {
            dlg.Run();
        } catch (QLXError* p) {
            pCaught = p;
        }
        // ASSERT stops the test here, since every check below reads the caught error.
        ASSERT_NE(pCaught, nullptr);
        EXPECT_TRUE(bAfterThrow);
        EXPECT_FALSE(::IsWindow(hSeen));
        EXPECT_EQ(QLXString(pCaught->Location()), QLXString(c.pLocation));
        EXPECT_EQ(QLXString(pCaught->Message()), QLXString(c.pMessage));
        auto* pFatal = dynamic_cast<QLXFatalError*>(pCaught);
        ASSERT_NE(pFatal, nullptr);
        EXPECT_TRUE(pFatal->Displayed());
        pFatal->Display(); // shown once, however often it is asked
        // One box in all: the error was already displayed when it reached the caller, and the
        // extra Display call adds none.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Shown()[0].tText.find(c.pMessage), QLXString::npos);
        bool bLogged = false;
        for (const QLXString& t : log.Lines())
            bLogged = bLogged || t.find(c.pMessage) != QLXString::npos;
        EXPECT_TRUE(bLogged);
        EXPECT_EQ(QLXDlgTop(), nullptr);
        QLXErrorEnd(pCaught);
    }
}

// The system close takes the same path as a button as far as storing goes: "after" reaches the
// buffer, but Run returns 0 instead of IDOK.
TEST_F(DlgTest, SystemCloseStoresEndsAndNeverQuitsTheCallersLoop)
{
    struct Case {
        const char* pName;
        int iRefusals;
    };
    for (const Case& c : {Case{"closes at once", 0}, Case{"Term refuses once", 1}}) {
        SCOPED_TRACE(c.pName);
        TCHAR value[32] = TEXT("before");
        TestDlg dlg(TEXT("Closing"));
        dlg.SystemMenu = true;
        dlg.iRefuseClose = c.iRefusals;
        auto* pEdit = new TestEdit(value, QLXCount(value));
        dlg.Add(0, 0, pEdit);
        int iStillOpen = 0;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            ::SetWindowText(pEdit->Handle(), TEXT("after"));
            // Sends one close more than there are refusals. With one refusal the first close
            // leaves iEnded at 0 and is counted in iStillOpen, and the second ends the dialog.
            for (int i = 0; i <= c.iRefusals; ++i) {
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                if (dlg.iEnded == 0)
                    ++iStillOpen;
            }
        });
        EXPECT_EQ(dlg.Run(), 0);
        EXPECT_EQ(iStillOpen, c.iRefusals);
        EXPECT_EQ(QLXString(value), QLXString(TEXT("after")));
        // A quit message left in the queue would end the message loop of whoever called Run.
        EXPECT_FALSE(DrainQueue()) << "a modal dialog must not post the quit message";
    }
}

// The inner dialog runs inside the outer one's callback, so two Run calls are nested on one
// thread. A quit message from the inner close would end the outer loop too.
TEST_F(DlgTest, ANestedDialogClosedFromItsSystemMenuJustEnds)
{
    TestDlg outer(TEXT("Outer"));
    auto* pOk = new TestButton(TEXT("OK"));
    outer.Add(0, 0, pOk);
    TestDlg inner(TEXT("Inner"));
    inner.SystemMenu = true;
    inner.Add(0, 0, new TestButton(TEXT("Inner OK")));
    HWND hOuter = nullptr, hInnerOwner = nullptr;
    bool bOuterAlive = false;
    bool bQuitSeen = false;
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        // The same callback serves both dialogs. For the inner one it notes the owner, closes it
        // and returns, which lets the inner Run below come back.
        if (pDialog == &inner) {
            hInnerOwner = ::GetWindow(hWnd, GW_OWNER);
            ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        }
        hOuter = hWnd;
        EXPECT_EQ(inner.Run(), 0);
        MSG tMsg;
        // Only peeks, so a quit message would stay in the queue and the check does not change what
        // the outer loop sees.
        bQuitSeen = ::PeekMessage(&tMsg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
        // Taken before OK is clicked: the outer dialog must still be open and again be the top of
        // the stack.
        bOuterAlive = ::IsWindow(hWnd) && outer.iEnded == 0 && QLXDlgTop() == hWnd;
        pOk->Click(hWnd);
    });
    EXPECT_EQ(outer.Run(), IDOK);
    EXPECT_EQ(hInnerOwner, hOuter) << "a dialog without a parent is owned by the innermost open dialog";
    EXPECT_TRUE(bOuterAlive);
    EXPECT_FALSE(bQuitSeen);
}

TEST_F(DlgTest, EachThreadHasItsOwnOpenDialogs)
{
    // Several threads build and run dialogs at once: set-up, ids and the
    // open-dialog stacks must not mix.
    constexpr int kThreads = 4;
    // The owner starts as 1 and the result as -2, values a good run does not leave behind. A null
    // owner at the end therefore proves that the callback ran for that thread.
    std::vector<HWND> vTop(kThreads, nullptr), vOwner(kThreads, reinterpret_cast<HWND>(1)), vSeen(kThreads, nullptr);
    std::vector<INT_PTR> vResult(kThreads, -2);
    // A thread ends holding no open-dialog list: its runtime may free the
    // thread's storage before it destroys what is kept there.
    std::vector<int> vHeld(kThreads, -1);
    std::vector<TestDlg*> vDialogs(kThreads, nullptr);
    std::mutex lock;
    // Runs on the thread of the dialog it is given, so QLXDlgTop answers for that thread. The lock
    // guards the vectors shared by all four.
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < kThreads; ++i)
            if (vDialogs[i] == pDialog) {
                vSeen[i] = hWnd;
                vTop[i] = QLXDlgTop();
                vOwner[i] = ::GetWindow(hWnd, GW_OWNER);
            }
        static_cast<TestButton*>(pDialog->Items().back())->Click(hWnd);
    });
    // No toolkit window is alive here: start again from an empty module.
    QLXDlgItem::TermModule();
    std::vector<std::thread> vThreads;
    QLXTestEvent go(QLXTestUniqueName(TEXT("qlxui-go")));
    for (int i = 0; i < kThreads; ++i)
        vThreads.emplace_back([&, i] {
            // Holds the threads back until all are created, so that they build their dialogs at
            // about the same time.
            go.Wait(10000);
            auto* pDialog = new TestDlg(TEXT("Threaded"));
            pDialog->Add(0, 0, new TestButton(TEXT("OK")));
            {
                // Entered before Run, because the callback finds its thread's index by looking for
                // the dialog pointer in this vector.
                std::lock_guard<std::mutex> guard(lock);
                vDialogs[i] = pDialog;
            }
            vResult[i] = pDialog->Run();
            // Asked on the thread itself, as the stack belongs to the thread, and after Run, when
            // the list must have been given up.
            vHeld[i] = QLXDlgStackHeld() ? 1 : 0;
        });
    go.Set();
    for (std::thread& t : vThreads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vResult[i], IDOK);
        EXPECT_EQ(vTop[i], vSeen[i]);
        // Dialogs open on other threads must not become the owner; only one on the same thread
        // could.
        EXPECT_EQ(vOwner[i], nullptr);
        EXPECT_EQ(vHeld[i], 0);
        // Deleted after the join, when no thread can still be using the dialog.
        delete vDialogs[i];
    }
}

// Add is where a clash is settled: an id already taken in the dialog, or one below 1024, is
// replaced. IDOK is such a low id, and the dialog manager itself sends it when Enter is pressed.
TEST_F(DlgTest, ControlIdsStayUniqueInADialog)
{
    TestDlg dlg;
    auto* pFirst = dlg.Add(0, 0, new TestButton(TEXT("A")));
    auto* pSecond = new TestButton(TEXT("B"));
    pSecond->IdSet(static_cast<WORD>(pFirst->Id())); // as after the 16-bit counter wrapped
    dlg.Add(1, 0, pSecond);
    auto* pLow = new TestButton(TEXT("C"));
    pLow->IdSet(IDOK);
    dlg.Add(2, 0, pLow);
    EXPECT_NE(pSecond->Id(), pFirst->Id());
    EXPECT_GE(pLow->Id(), 1024u) << "ids below 1024 belong to the standard buttons";
}

// Tab goes forward from A to B, Shift+Tab back to A. Any other character is answered with false
// and leaves the focus alone, so the caller can treat it as input.
TEST_F(DlgTest, TabMovesBetweenControls)
{
    TCHAR a[8] = TEXT("a"), b[8] = TEXT("b"), c[8] = TEXT("c");
    TestDlg dlg(TEXT("Tabs"));
    auto* pA = new TestEdit(a, QLXCount(a));
    auto* pB = new TestEdit(b, QLXCount(b));
    auto* pC = new TestEdit(c, QLXCount(c));
    dlg.Add(0, 0, pA);
    dlg.Add(1, 0, pB);
    dlg.Add(2, 0, pC);
    auto* pOk = new TestButton(TEXT("OK"));
    dlg.Add(3, 0, pOk);
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        // SetKeyboardState changes the key table of this thread, so the original is saved here and
        // put back before the dialog ends.
        BYTE keys[256];
        ::GetKeyboardState(keys);
        BYTE shifted[256];
        std::memcpy(shifted, keys, sizeof(keys));
        // Clears Shift first; a key recorded as held would turn the forward step into a backward
        // one.
        shifted[VK_SHIFT] = 0;
        ::SetKeyboardState(shifted);

        ::SetFocus(pA->Handle());
        EXPECT_TRUE(QLXDlgItemProcessTab(TEXT('\t'), pA));
        EXPECT_EQ(::GetFocus(), pB->Handle());
        EXPECT_FALSE(QLXDlgItemProcessTab(TEXT('x'), pB));
        EXPECT_EQ(::GetFocus(), pB->Handle());

        // The high bit of a key's byte means that it is down.
        shifted[VK_SHIFT] = 0x80;
        ::SetKeyboardState(shifted);
        EXPECT_TRUE(QLXDlgItemProcessTab(TEXT('\t'), pB));
        EXPECT_EQ(::GetFocus(), pA->Handle());

        ::SetKeyboardState(keys);
        pOk->Click(hWnd);
    });
    EXPECT_EQ(dlg.Run(), IDOK);
}

// The same calls work on both sides of window creation. Before it Show changes only the template
// item; after it StyleSet must change the live window and the template item together.
TEST_F(DlgTest, ControlStylesChangeInTheTemplateBeforeTheWindowExistsAndLiveAfter)
{
    TCHAR value[8] = TEXT("v");
    TestDlg dlg(TEXT("Styles"));
    auto* pEdit = new TestEdit(value, QLXCount(value));
    dlg.Add(0, 0, pEdit);
    auto* pOk = new TestButton(TEXT("OK"));
    dlg.Add(1, 0, pOk);
    pEdit->Show(false);
    EXPECT_EQ(pEdit->Item().style & WS_VISIBLE, 0u);
    QLXError* pNoWindow = nullptr;
    try {
        // Without a window Handle throws instead of returning null.
        pEdit->Handle();
    } catch (QLXError* p) {
        pNoWindow = p;
    }
    ASSERT_NE(pNoWindow, nullptr);
    TCHAR expected[64];
    // The commas on both sides keep the id from matching inside a longer number.
    QLXFormat(expected, QLXCount(expected), TEXT(",%d,"), static_cast<int>(pEdit->Id()));
    EXPECT_NE(QLXString(pNoWindow->Message()).find(expected), QLXString::npos) << pNoWindow->Message();
    QLXErrorEnd(pNoWindow);

    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        EXPECT_FALSE(::IsWindowVisible(pEdit->Handle()));
        pEdit->StyleSet(ES_UPPERCASE, 0);
        EXPECT_NE(::GetWindowLongPtr(pEdit->Handle(), GWL_STYLE) & ES_UPPERCASE, 0);
        EXPECT_NE(pEdit->Item().style & ES_UPPERCASE, 0u);
        pOk->Click(hWnd);
    });
    EXPECT_EQ(dlg.Run(), IDOK);
}

// Two failures with different outcomes: an empty stack throws, while a stack that lacks the window
// shows a box and keeps its entries.
TEST_F(DlgTest, RemovingAWindowNotOnTheOpenDialogStack)
{
    QLXError* pEmpty = nullptr;
    try {
        UnstackThisWindow(::GetDesktopWindow());
    } catch (QLXError* p) {
        pEmpty = p;
    }
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(QLXString(pEmpty->Message()), QLXString(TEXT("Empty stack!")));
    QLXErrorEnd(pEmpty);

    // Another window on the stack: the box is shown and the stack stays.
    QLXTestBoxes boxes;
    // A made-up value will do, as the stack accepts it without a window behind it.
    HWND hOther = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    QLXDlgStackPush(hOther);
    UnstackThisWindow(::GetDesktopWindow());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Shown()[0].tText.find(TEXT("Unable to find window handle: 0x")), QLXString::npos);
    EXPECT_EQ(QLXDlgTop(), hOther);
    // Takes the made-up entry off again, so that later tests on this thread start with an empty
    // stack.
    UnstackThisWindow(hOther);
    EXPECT_EQ(QLXDlgTop(), nullptr);
}

// The counterpart of the modal case: here the thread's own loop drives the dialog, so the system
// close has to post the quit message. Show returns with the window open, which is why no
// ModalAnswer is needed.
TEST_F(DlgTest, AModelessDialogThatRunsItsThreadsLoopQuitsItOnSystemClose)
{
    TCHAR value[16] = TEXT("shown");
    TestDlg dlg(TEXT("Modeless"));
    dlg.ModalSet(false);
    dlg.SystemMenu = true;
    auto* pEdit = new TestEdit(value, QLXCount(value));
    dlg.Add(0, 0, pEdit);
    dlg.Show();
    // Saved because dlg.Handle() is null after Stop.
    HWND hWnd = dlg.Handle();
    ASSERT_NE(hWnd, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_EQ(QLXDlgTop(), hWnd);
    EXPECT_EQ(WindowText(pEdit->Handle()), QLXString(TEXT("shown")));
    ::SetWindowText(pEdit->Handle(), TEXT("kept"));

    ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(DrainQueue()) << "the thread's own loop ends";
    dlg.Stop();
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(dlg.Handle(), nullptr);
    EXPECT_EQ(QLXString(value), QLXString(TEXT("kept")));
    EXPECT_EQ(QLXDlgTop(), nullptr);
}

// Run only as a child by the next test: leaves its dialog to the watchdog.
TEST_F(DlgTest, DISABLED_LeavesADialogOpen)
{
    TestDlg dlg(TEXT("Left Open"));
    dlg.Add(0, 0, new TestButton(TEXT("OK")));
    // The callback does nothing, so only the watchdog can end this dialog.
    ModalAnswer answer([](QLXDlg*, HWND) {}, 300);
    // This check passes, as Run returns -1 for a dialog ended that way. The failure the next test
    // looks for comes from the harness.
    EXPECT_EQ(-1, dlg.Run());
}

// Runs the test above in a child process, so its intended failure is not counted here. The exit
// code 1 is what a failed test run returns.
TEST(DlgHarness, ADialogTheWatchdogHadToEndFailsTheTestThatLeftIt)
{
    QLXTestChildTests child("DlgTest.DISABLED_LeavesADialogOpen");
    EXPECT_EQ(1u, child.Wait());
    const std::string tOut = child.Output();
    EXPECT_NE(std::string::npos, tOut.find("the watchdog had to end 1 dialog(s) this test left open")) << tOut;
    EXPECT_NE(std::string::npos, tOut.find("[  FAILED  ] DlgTest.DISABLED_LeavesADialogOpen")) << tOut;
}

// Every dialog asks for the toolkit's font ("MS Shell Dlg 2", a face Windows
// and Wine both have), never the system font, and the toolkit's conversions
// of dialog units are the dialog manager's own for that font: a control
// placed in dialog units lands on the pixels the toolkit computes.
TEST_F(DlgTest, DialogsAskForTheToolkitFontAndMeasureWithIt)
{
    TestDlg dlg;
    dlg.ModalSet(false);
    auto* pButton = dlg.Add(0, 0, new TestButton(TEXT("Z:\\tmp\\ceo\\newcomer")));
    ShownDialog tShown(&dlg);
    ASSERT_NE(dlg.Handle(), nullptr);
    // One base unit is 4 horizontal and 8 vertical dialog units, so mapping this rectangle yields
    // the base units in pixels.
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(::MapDialogRect(dlg.Handle(), &r));
    EXPECT_EQ(r.right, LOWORD(QLXDlgBaseUnits()));
    EXPECT_EQ(r.bottom, HIWORD(QLXDlgBaseUnits()));
    // With a base of 6 by 13 pixels, for example, 40 units across would be 60 pixels and 16 down
    // would be 26.
    EXPECT_EQ(QLXDlgDUToPixelsX(40), 40 * r.right / 4);
    EXPECT_EQ(QLXDlgDUToPixelsY(16), 16 * r.bottom / 8);
    // A control answers WM_GETFONT with null when it draws in the system font.
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessage(pButton->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(hFont, nullptr) << "the control draws in the template's font, not the system font";
    LOGFONTW lf{};
    ASSERT_NE(::GetObjectW(hFont, sizeof(lf), &lf), 0);
    EXPECT_STREQ(lf.lfFaceName, QLXDlgFontFace());
    HDC hDC = ::CreateCompatibleDC(nullptr);
    // The font belongs to the dialog and is only borrowed: the old object goes back into the DC
    // before the DC is deleted.
    HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    TEXTMETRICW tm{};
    ASSERT_TRUE(::GetTextMetricsW(hDC, &tm));
    // The vertical base unit is the height of the font, so this ties the toolkit's number to the
    // font really in use.
    EXPECT_EQ(tm.tmHeight, HIWORD(QLXDlgBaseUnits()));
    EXPECT_LT(tm.tmWeight, FW_BOLD) << "the system font's squeezed bold is gone";
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
}
