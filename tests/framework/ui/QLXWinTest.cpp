/*
 * Runs real Win32 windows through the toolkit and checks which messages, commands and errors
 * arrive at each destination. Most traffic is sent synchronously with SendMessage, so it passes
 * through the window procedure, into RecordingWin and on to its base class before the next check
 * runs. Menu callbacks and the registered handler are free functions, so they report through
 * gCalls and gHandled, which a test clears before it relies on them. Toolkit errors travel as
 * pointers to heap objects, and a test that catches one passes it to QLXErrorEnd after its last
 * use.
 */
#include <vector>

#include "framework/core/QLXMessageBox.h"
#include "framework/core/QLXToolkit.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXWin.h"
#include "framework/ui/QLXWinBarrier.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_win_test {

class WinTest : public UiTest {};

// Records what reaches the object, and may fail on WM_CLOSE.
class RecordingWin : public QLXWin {
public:
    explicit RecordingWin(const TCHAR* pTitle) : QLXWin(pTitle, 10, 10, 300, 200) {}
    ~RecordingWin() override = default;
    LRESULT WindowProc(const QLXMesg& rMsg) override
    {
        // Recorded before the base class acts, so a message sent while another is being handled is
        // listed after it: the WM_NCCALCSIZE caused by the menu follows WM_CREATE, although it is
        // sent from inside it.
        tSeen.Record(rMsg.uMsg, rMsg.wParam);
        // Read before the base class sees WM_CREATE, so hAtCreate can match the final handle only
        // if the object learned its handle before CreateWindowEx returned.
        if (rMsg.uMsg == WM_CREATE)
            hAtCreate = Handle();
        return QLXWin::WindowProc(rMsg);
    }
    LRESULT Close(const QLXMesg& rMsg) override
    {
        // Runs ahead of the base Close. If fClose throws, the base Close is skipped and the window
        // stays alive, which the barrier test depends on.
        if (fClose)
            fClose();
        return QLXWin::Close(rMsg);
    }
    QLXTestMsgRecorder tSeen;
    HWND hAtCreate = nullptr;
    std::function<void()> fClose;
};

int gCalls = 0;
void Counts(QLXMenuItem*) { ++gCalls; }
// Thrown as a pointer, so the object outlives the throw until whoever catches it ends it.
void FailsFatal(QLXMenuItem*) { throw new QLXFatalError(TEXT("Menu::Fails()"), TEXT("No course selected")); }
// An int is no QLXError, so this takes the route for foreign exceptions, where the text shown is
// the general "Uncaught Exception".
void FailsOther(QLXMenuItem*) { throw 3; }

// A bound object that records the commands it receives.
class CommandTarget : public QLXWinBound {
public:
    LRESULT Command(HWND, UINT, WPARAM wParam, LPARAM) override
    {
        // WM_COMMAND packs the control id into the low word of wParam and the notification code
        // into the high word; only the code is kept.
        vCodes.push_back(HIWORD(wParam));
        return 0;
    }
    std::vector<UINT> vCodes;
};

UINT gHandled = 0;
void Registered(const QLXWinMsg& rMsg)
{
    gHandled = rMsg.uMsg;
}

} // namespace qlx_win_test

using namespace qlx_win_test;

TEST_F(WinTest, UnhandledMessagesReachTheRegisteredHandlersAndTheCoreSeesOurWindows)
{
    // Registered message numbers lie between 0xC000 and 0xFFFF, clear of the system's and the
    // WM_USER range, so the window has no handling of its own for this one.
    const UINT uPing = ::RegisterWindowMessage(TEXT("QLXWinTest.Ping"));
    QLXAppMesg handler(uPing, &Registered);
    // The handler is a local object. The previous one is kept and put back before the test
    // returns, or the application would be left pointing at a dead stack frame.
    QLXAppMesg* pPrevious = pQLXApp->MesgAdd(&handler);
    RecordingWin win(TEXT("QLXWinTest.Dispatch"));
    win.Create();
    gHandled = 0;
    EXPECT_EQ(::SendMessage(win.Handle(), uPing, 0, 0), 0);
    EXPECT_EQ(gHandled, uPing);
    pQLXApp->MesgAdd(pPrevious);

    // The checks go through the core's base types instead of the window and menu classes, as core
    // code would see them. In the path, a backslash precedes each title and the ampersands stay
    // in.
    const QLXToolkitWindow& rCore = win;
    EXPECT_EQ(rCore.ToolkitHandle(), win.Handle());
    QLXMenu bar(false, true, TEXT("Bar"));
    QLXMenuItem* pOpen = bar.PopupAdd(TEXT("&File"), 0, TEXT(""), nullptr)->ItemAdd(TEXT("&Open"), 0, TEXT(""), nullptr);
    const QLXToolkitMenuItem* pCoreItem = pOpen;
    EXPECT_EQ(pCoreItem->ToolkitPath(), QLXString(TEXT("\\Bar\\&File\\&Open")));
    win.Destroy();
}

TEST_F(WinTest, EarlyMessagesReachTheObjectThroughTheCreationStack)
{
    // Deleted only after win has left its inner scope, so the menu outlives the window it was set
    // on.
    QLXMenu* pMenu = new QLXMenu(false, true, TEXT("Bar"));
    pMenu->PopupAdd(TEXT("&File"), 0, TEXT("File commands"), nullptr)->ItemAdd(TEXT("E&xit"), 0, TEXT("Quit"), &Counts);
    {
        RecordingWin win(TEXT("QLXWinTest.Creation"));
        win.MenuSet(pMenu); // before the window exists: shown at WM_CREATE
        win.Create();
        ASSERT_NE(win.Handle(), nullptr);
        EXPECT_EQ(QLXWinWindowGet(win.Handle()), &win);
        // CreateWindowEx's own sequence, every one of them through the
        // object, then the frame change of the menu set at WM_CREATE
        EXPECT_TRUE(win.tSeen.Matches({
            {WM_GETMINMAXINFO},
            {WM_NCCREATE},
            {WM_NCCALCSIZE, QLXTestMsg::WParam, FALSE},
            {WM_CREATE},
            {WM_NCCALCSIZE, QLXTestMsg::WParam, TRUE},
        }));
        EXPECT_EQ(win.hAtCreate, win.Handle());
        EXPECT_EQ(::GetMenu(win.Handle()), pMenu->Handle());
    }
    delete pMenu;
}

TEST_F(WinTest, MenuCommandsRunByIdAndAFailureGoesNoFurther)
{
    // Declared before win, so it is destroyed after it.
    QLXMenu menu(false, true, TEXT("Bar"));
    RecordingWin win(TEXT("QLXWinTest.Menu"));
    QLXMenu* pFile = menu.PopupAdd(TEXT("&File"), 0, TEXT(""), nullptr);
    struct Case {
        const char* pName;
        QLXMenuCallback pCallback;
        int iCalls;
        // Number of message boxes expected. A null pBoxText or pLogged means that the text is not
        // checked for that case.
        size_t iBoxes;
        const TCHAR* pBoxText;
        const TCHAR* pLogged;
    };
    const Case cases[] = {
        {"runs", &Counts, 1, 0, nullptr, nullptr},
        {"no callback", nullptr, 0, 0, nullptr, nullptr},
        {"fatal error", &FailsFatal, 0, 1, TEXT("Menu::Fails() - No course selected"),
         TEXT("Menu::Fails(): No course selected")},
        {"other exception", &FailsOther, 0, 1, TEXT("Uncaught Exception"), TEXT("Uncaught Exception")},
    };
    // The items share one title, so only their ids tell them apart; the order matches cases, which
    // lets one index serve both.
    std::vector<QLXMenuItem*> vItems;
    for (const Case& c : cases)
        vItems.push_back(pFile->ItemAdd(TEXT("Item"), 0, TEXT("help"), c.pCallback));
    win.MenuSet(&menu);
    win.Create();
    for (size_t i = 0; i < vItems.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pName);
        // Built anew on each pass, so box counts and log lines belong to one case only.
        QLXTestBoxes boxes;
        LogCapture log;
        gCalls = 0;
        // A menu command has 0 in the high word and in lParam. The result is 0 even when the
        // callback throws, so the exception does not come out of SendMessage.
        LRESULT r = ::SendMessage(win.Handle(), WM_COMMAND, MAKEWPARAM(vItems[i]->Id(), 0), 0);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(gCalls, c.iCalls);
        // Stops the test on a wrong count, because Shown()[0] is read next.
        ASSERT_EQ(boxes.Count(), c.iBoxes);
        if (c.pBoxText != nullptr) {
            EXPECT_NE(boxes.Shown()[0].tText.find(c.pBoxText), QLXString::npos) << boxes.Shown()[0].tText;
        }
        if (c.pLogged != nullptr) {
            bool bFound = false;
            for (const QLXString& t : log.Lines())
                bFound = bFound || t.find(c.pLogged) != QLXString::npos;
            EXPECT_TRUE(bFound);
        }
        EXPECT_EQ(QLXWinModalRun::Current(), nullptr);
    }
    // No item with that id: the menu says so and the window passes it on.
    EXPECT_EQ(menu.Command(0, 0xFFF0, 0), 1);
    EXPECT_EQ(menu.Command(0, 0, 0), 1) << "sub-menu items carry id 0 and are never found";
    win.Destroy();
}

TEST_F(WinTest, CommandsReachOnlyWindowsTheToolkitBound)
{
    RecordingWin win(TEXT("QLXWinTest.Foreign"));
    win.Create();
    // For a child window the menu parameter carries the control id, here 77, which comes back in
    // the low word of WM_COMMAND.
    HWND hForeign = ::CreateWindowEx(0, TEXT("button"), TEXT("foreign"), WS_CHILD, 0, 0, 10, 10, win.Handle(),
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(77)), ::GetModuleHandle(nullptr),
                                     nullptr);
    HWND hOurs = ::CreateWindowEx(0, TEXT("button"), TEXT("ours"), WS_CHILD, 0, 0, 10, 10, win.Handle(),
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(78)), ::GetModuleHandle(nullptr),
                                  nullptr);
    // Another library's own pointer in the user data: never taken for ours.
    static char foreignData[64] = {};
    ::SetWindowLongPtr(hForeign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(foreignData));
    CommandTarget target;
    QLXWinBind(hOurs, &target);
    EXPECT_EQ(QLXWinBoundGet(hForeign), nullptr);
    EXPECT_EQ(QLXWinBoundGet(hOurs), &target);

    ::SendMessage(win.Handle(), WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(hForeign));
    ::SendMessage(win.Handle(), WM_COMMAND, MAKEWPARAM(78, BN_CLICKED), reinterpret_cast<LPARAM>(hOurs));
    // Two clicks were sent and one arrived: the button without a binding is passed over, and its
    // user data is not used as an object.
    ASSERT_EQ(target.vCodes.size(), 1u);
    EXPECT_EQ(target.vCodes[0], static_cast<UINT>(BN_CLICKED));

    // User data replaced behind the toolkit's back is no longer ours either.
    ::SetWindowLongPtr(hOurs, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(foreignData));
    // The binding has not been undone yet, so the lookup must compare the window's current user
    // data and not rely on an earlier bind alone.
    EXPECT_EQ(QLXWinBoundGet(hOurs), nullptr);
    QLXWinUnbind(hOurs);
    win.Destroy();
}

TEST_F(WinTest, AFailingHandlerIsShownOnceLoggedAndHandedToTheModalRun)
{
    RecordingWin win(TEXT("QLXWinTest.Barrier"));
    // Each call creates a new error, so two closes give two separate objects.
    win.fClose = [] { throw new QLXFatalError(TEXT("Win::Close()"), TEXT("Refused")); };
    win.Create();
    QLXTestBoxes boxes;
    LogCapture log;
    QLXError* pPending = nullptr;
    {
        // While this run is open, the first failure is held for it instead of ending at the window
        // procedure; SendMessage still returns 0.
        QLXWinModalRun run;
        EXPECT_EQ(::SendMessage(win.Handle(), WM_CLOSE, 0, 0), 0);
        // A second failure while one is pending is shown and ends there.
        ::SendMessage(win.Handle(), WM_CLOSE, 0, 0);
        // Rethrow brings the held error out on the caller's side of the message call, and the
        // catch takes over the pointer so that it can be read after the run has gone.
        try {
            run.Rethrow();
        } catch (QLXError* p) {
            pPending = p;
        }
    }
    ASSERT_NE(pPending, nullptr);
    EXPECT_EQ(QLXString(pPending->Message()), QLXString(TEXT("Refused")));
    EXPECT_TRUE(::IsWindow(win.Handle())) << "the failing Close went no further";
    EXPECT_EQ(boxes.Count(), 2u) << "each error is shown once";
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<QLXString>{TEXT("Win::Close(): Refused"), TEXT("Win::Close(): Refused")}), log.Lines());
    QLXErrorEnd(pPending);

    // With no modal run open the error ends at the barrier.
    ::SendMessage(win.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(boxes.Count(), 3u);

    QLXError* pMismatch = nullptr;
    try {
        // Called directly and not through a message, so no barrier stands in between and the error
        // for the wrong handle reaches this catch.
        win.SetReturnValue(::GetDesktopWindow(), 1);
    } catch (QLXError* p) {
        pMismatch = p;
    }
    ASSERT_NE(pMismatch, nullptr);
    EXPECT_EQ(QLXString(pMismatch->Message()), QLXString(TEXT("Mismatch windows")));
    QLXErrorEnd(pMismatch);
    win.fClose = nullptr;
    win.Destroy();
}

TEST_F(WinTest, CloseDestroysTheWindowAndPostsQuit)
{
    RecordingWin win(TEXT("QLXWinTest.Close"));
    win.Create();
    // Kept apart because win.Handle() turns null once the window is destroyed.
    HWND h = win.Handle();
    ::SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(win.Handle(), nullptr);
    EXPECT_TRUE(DrainQueue());
}

// When a box, a dialog or another thread's window goes and leaves no window
// of the program active, the one that was active before is active again;
// a window that came up meanwhile and takes input keeps the foreground, and
// a window that cannot take input (disabled, hidden, gone) is left alone.
TEST_F(WinTest, TheWindowActiveBeforeABoxIsActiveAgainAfterIt)
{
    // Uses the system's STATIC class, so these windows have no toolkit object behind them.
    auto make = [](const TCHAR* pTitle, DWORD dwStyle, HWND hOwner) {
        return ::CreateWindowEx(0, TEXT("STATIC"), pTitle, dwStyle | WS_VISIBLE, 120, 90, 360, 240, hOwner, nullptr,
                                ::GetModuleHandle(nullptr), nullptr);
    };
    HWND hMain = make(TEXT("Main – Nguyễn Thị Ánh"), WS_OVERLAPPEDWINDOW, nullptr);
    ASSERT_NE(hMain, nullptr);
    enum class After { Nothing, NewWindow, Disabled, Hidden };
    // One main window serves the four cases, so each pass first shows, enables and activates it
    // again to undo what the last one did.
    for (After e : {After::Nothing, After::NewWindow, After::Disabled, After::Hidden}) {
        SCOPED_TRACE(static_cast<int>(e));
        ::ShowWindow(hMain, SW_SHOW);
        ::EnableWindow(hMain, TRUE);
        ::SetForegroundWindow(hMain);
        ::SetActiveWindow(hMain);
        ASSERT_EQ(::GetActiveWindow(), hMain);
        HWND hNew = nullptr;
        {
            // Notes the active window now and acts when the scope closes, so the switch must stay
            // outside it. Destroying an owned box can hand activation to its owner, which is why
            // the body then clears the active window itself.
            QLXActiveKeep keep;
            EXPECT_EQ(keep.Kept(), hMain);
            // A box of its own comes and goes, and takes the activation with it.
            HWND hBox = make(TEXT("Box"), WS_POPUP | WS_CAPTION, hMain);
            ::SetActiveWindow(hBox);
            ::DestroyWindow(hBox);
            ::SetActiveWindow(nullptr);
            if (e == After::NewWindow) {
                hNew = make(TEXT("José Peña"), WS_OVERLAPPEDWINDOW, nullptr);
                ::SetForegroundWindow(hNew);
                ::SetActiveWindow(hNew);
            }
            if (e == After::Disabled)
                ::EnableWindow(hMain, FALSE);
            if (e == After::Hidden)
                ::ShowWindow(hMain, SW_HIDE);
        }
        switch (e) {
        case After::Nothing:
            EXPECT_EQ(::GetActiveWindow(), hMain);
            EXPECT_EQ(::GetForegroundWindow(), hMain);
            break;
        case After::NewWindow:
            EXPECT_EQ(::GetActiveWindow(), hNew) << "what came up meanwhile keeps the input";
            break;
        case After::Disabled:
        case After::Hidden:
            EXPECT_NE(::GetActiveWindow(), hMain);
            break;
        }
        // Removed before the next pass, where it could otherwise compete with the main window for
        // activation.
        if (hNew != nullptr)
            ::DestroyWindow(hNew);
    }
    ::DestroyWindow(hMain);
}
