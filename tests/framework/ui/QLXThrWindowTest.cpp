// The worker-thread windows driven from the test thread as the user-interface
// thread would: what they show, how nesting closes them, the error list's
// wait for Done, its file, and a window that cannot be built.
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/ui/QLXLogErr.h"
#include "framework/ui/QLXProgress.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_thr_window_test {

// Looks at direct children only, in z-order, which is the order the tests index fields by. The
// class name is compared without case, so "static" finds windows of class "Static".
std::vector<HWND> Children(HWND hParent, const TCHAR* pClass)
{
    std::vector<HWND> v;
    for (HWND h = ::GetWindow(hParent, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        TCHAR name[64];
        ::GetClassName(h, name, static_cast<int>(QLXCount(name)));
        if (_tcsicmp(name, pClass) == 0)
            v.push_back(h);
    }
    return v;
}

// Returns the first button whose caption matches exactly, or null. Hidden buttons are found too,
// which the Write test relies on.
HWND ButtonWithText(HWND hDialog, const TCHAR* pText)
{
    for (HWND h : Children(hDialog, TEXT("qlxbutton")))
        if (WindowText(h) == pText)
            return h;
    return nullptr;
}

// Reads position and upper limit from the control itself; FALSE makes PBM_GETRANGE return the high
// end of the range.
void Bar(HWND h, int* pPos, int* pMax)
{
    *pPos = static_cast<int>(::SendMessage(h, PBM_GETPOS, 0, 0));
    *pMax = static_cast<int>(::SendMessage(h, PBM_GETRANGE, FALSE, 0));
}

// A click as the button's window reports it to its dialog.
void Click(HWND hDialog, HWND hButton)
{
    ::PostMessage(hDialog, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hButton), BN_CLICKED),
                  reinterpret_cast<LPARAM>(hButton));
}

class ThrWindowTest : public UiTest {
protected:
    void TearDown() override
    {
        // Each call lowers the level by one and returns what is left. The level must reach 0
        // first, because QLXProgressDone() leaves the window open while a level is held.
        while (QLXProgressNest(false) > 0) {
        }
        QLXProgressDone();
        QLXStatusDone();
        QLXProgress2Done();
        // Closes the list outright: QLXLogErrDone() would wait for a click whenever lines are
        // left, and the test run would hang.
        QLXLogErrClose();
        UiTest::TearDown();
    }
};

TEST_F(ThrWindowTest, ProgressOpensOnFirstCallNestsAndFollowsTheCalls)
{
    // No open call comes first: the first report creates the window with its default title.
    QLXProgress(0, 10, TEXT("File: %s"), TEXT("a.lum"));
    HWND h = QLXProgressWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WindowText(h), TEXT("Progress"));
    std::vector<HWND> vText = Children(h, TEXT("static"));
    std::vector<HWND> vBar = Children(h, TEXT("qlxprogressbar"));
    ASSERT_EQ(vText.size(), 1u);
    ASSERT_EQ(vBar.size(), 1u);
    EXPECT_EQ(WindowText(vText[0]), TEXT("File: a.lum"));
    // Starts at -1, so the 0 expected below must have come from the bar.
    int iPos = -1, iMax = -1;
    Bar(vBar[0], &iPos, &iMax);
    EXPECT_EQ(iPos, 0);
    EXPECT_EQ(iMax, 10);

    // A later call changes text, position and range in the same window.
    QLXProgress(7, 20, TEXT("%d & more"), 3);
    EXPECT_EQ(WindowText(vText[0]), TEXT("3 & more"));
    Bar(vBar[0], &iPos, &iMax);
    EXPECT_EQ(iPos, 7);
    EXPECT_EQ(iMax, 20);

    EXPECT_EQ(QLXProgressNest(true), 1);
    EXPECT_EQ(QLXProgressNest(true), 2);
    // With two levels held, Done only reports the level, 2, and the window stays. Lowering to 1
    // keeps it as well; lowering to 0 closes it.
    EXPECT_EQ(QLXProgressDone(), 2);
    EXPECT_EQ(QLXProgressWindow(), h);
    EXPECT_EQ(QLXProgressNest(false), 1);
    EXPECT_EQ(QLXProgressWindow(), h);
    EXPECT_EQ(QLXProgressNest(false), 0);
    EXPECT_EQ(QLXProgressWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(h));
    // Nesting never goes below 0, so one extra lowering cannot keep the next window open.
    EXPECT_EQ(QLXProgressNest(false), 0);

    // Setting a title also opens the window when there is none, with an empty text field.
    QLXProgressTitle(TEXT("Merge %d"), 2);
    h = QLXProgressWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WindowText(h), TEXT("Merge 2"));
    EXPECT_EQ(WindowText(Children(h, TEXT("static"))[0]), TEXT(""));
    // The return value is the nesting level; 0 means nothing held the window and it was closed.
    EXPECT_EQ(QLXProgressDone(), 0);
    QLXProgress(1, 2, TEXT(""));
    ASSERT_NE(QLXProgressWindow(), nullptr);
    // The title "Merge 2" belonged to the closed window and doesn't carry over to the next one.
    EXPECT_EQ(WindowText(QLXProgressWindow()), TEXT("Progress"));
}

// An operation that reports progress and ends (or fails) takes its window
// with it; a window its caller opened, or a level the caller holds, stays.
TEST_F(ThrWindowTest, ProgressScopeClosesOnlyTheWindowItsOperationOpened)
{
    // Runs the same operation with a normal end and with an exception, as both must close the
    // window.
    for (bool bThrow : {false, true}) {
        try {
            // Declared inside the try block, so its destructor has run by the time the catch is
            // entered.
            QLXProgressScope scope;
            QLXProgress(5, 10, TEXT("Read Record"));
            ASSERT_NE(QLXProgressWindow(), nullptr);
            if (bThrow)
                throw 1;
        } catch (int) {
        }
        EXPECT_EQ(QLXProgressWindow(), nullptr) << bThrow;
    }
    // Opened before the scope begins, so the scope must leave it alone, even though the operation
    // inside reports into it.
    QLXProgressTitle(TEXT("Outer"));
    HWND h = QLXProgressWindow();
    {
        QLXProgressScope scope;
        QLXProgress(1, 2, TEXT("inner"));
    }
    EXPECT_EQ(QLXProgressWindow(), h);
    QLXProgressDone();
    // Here no window is open yet, only a level held. The scope's window therefore outlives the
    // scope and closes when the level drops to 0.
    QLXProgressNest(true);
    {
        QLXProgressScope scope;
        QLXProgress(1, 2, TEXT("nested"));
    }
    EXPECT_NE(QLXProgressWindow(), nullptr);
    QLXProgressNest(false);
    EXPECT_EQ(QLXProgressWindow(), nullptr);
}

TEST_F(ThrWindowTest, FileLayerWaitsGetACancelButton)
{
    // The hook is shared by the whole process; it is kept here and set back on the last line.
    QLXFileProgressHook tPrevious = QLXFileProgressHookGet();
    QLXThrWindowsInstall(nullptr);
    QLXFileProgressHook tHook = QLXFileProgressHookGet();
    // Checked first because the test calls through this pointer further down.
    ASSERT_NE(tHook.pCancelled, nullptr);

    // The second argument decides whether the wait can be cancelled; with false there is no button
    // at all.
    tHook.pShow(TEXT("Moving"), false);
    ASSERT_NE(QLXProgressWindow(), nullptr);
    EXPECT_EQ(ButtonWithText(QLXProgressWindow(), TEXT("Cancel")), nullptr);
    tHook.pClose();

    tHook.pShow(TEXT("Moving"), true);
    HWND h = QLXProgressWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WindowText(h), TEXT("Moving"));
    HWND hCancel = ButtonWithText(h, TEXT("Cancel"));
    ASSERT_NE(hCancel, nullptr);
    EXPECT_FALSE(tHook.pCancelled());
    Click(h, hCancel);
    // The click is only posted, and the window's own thread handles it, so the flag takes a
    // moment. The wait polls for at most 100 times 20 ms, 2 seconds.
    for (int i = 0; i < 100 && !tHook.pCancelled(); ++i)
        ::Sleep(20);
    EXPECT_TRUE(tHook.pCancelled());
    tHook.pClose();
    // Closing clears the flag, so one cancelled wait doesn't cancel the next.
    EXPECT_FALSE(tHook.pCancelled());
    QLXFileProgressHookSet(&tPrevious);
}

TEST_F(ThrWindowTest, FileLayerStepsShowTheFirstAndTheLastHoweverFastTheyCome)
{
    QLXFileProgressHook tPrevious = QLXFileProgressHookGet();
    QLXThrWindowsInstall(nullptr);
    QLXFileProgressHook tHook = QLXFileProgressHookGet();
    // Two runs of records through one window each: a step skipped for coming
    // too soon after the last one shown must never leave the window behind.
    for (int iTotal : {5000, 3}) {
        // The long run makes steps come faster than they can be shown; the short one ends so soon
        // that its last step follows right after the first.
        SCOPED_TRACE(iTotal);
        tHook.pShow(TEXT("LUMTRAK File Load ..."), false);
        HWND h = QLXProgressWindow();
        ASSERT_NE(h, nullptr);
        std::vector<HWND> vText = Children(h, TEXT("static"));
        std::vector<HWND> vBar = Children(h, TEXT("qlxprogressbar"));
        ASSERT_EQ(vText.size(), 1u);
        ASSERT_EQ(vBar.size(), 1u);
        int iPos = -1, iMax = -1;
        // The first step must show at once, whatever came before it.
        tHook.pStep(0, iTotal, TEXT("record 0"));
        EXPECT_EQ(WindowText(vText[0]), TEXT("record 0"));
        for (int i = 1; i < iTotal; ++i)
            tHook.pStep(i, iTotal, QLXStringFormat(32, TEXT("record %d"), i).c_str());
        // Steps run from 0 to iTotal - 1, so 5000 ends at "record 4999". It is read straight after
        // the call, without a wait: the last step must not be skipped or put off.
        EXPECT_EQ(WindowText(vText[0]), QLXStringFormat(32, TEXT("record %d"), iTotal - 1));
        Bar(vBar[0], &iPos, &iMax);
        EXPECT_EQ(iPos, iTotal - 1);
        EXPECT_EQ(iMax, iTotal);
        tHook.pClose();
        EXPECT_EQ(QLXProgressWindow(), nullptr);
    }
    QLXFileProgressHookSet(&tPrevious);
}

TEST_F(ThrWindowTest, StatusFieldTakesTheWidthInForceWhenItIsBuilt)
{
    // Gives 0 unless the dialog has exactly one edit, which makes the width checks fail instead of
    // measuring the wrong control.
    auto fieldWidth = [](HWND hDialog) {
        std::vector<HWND> v = Children(hDialog, TEXT("qlxedit"));
        RECT r{};
        if (v.size() == 1)
            ::GetWindowRect(v[0], &r);
        return r.right - r.left;
    };
    // Works out the width from the character count: 4 horizontal dialog units are one average
    // character, so 40 characters take 160 units plus the borders. MapDialogRect turns them into
    // pixels for this dialog's font.
    auto expected = [](HWND hDialog, int iChars) {
        RECT r{0, 0, iChars * 4 + 2 * ::GetSystemMetrics(SM_CXBORDER), 1};
        ::MapDialogRect(hDialog, &r);
        return r.right;
    };
    QLXStatus(TEXT("Reading %s"), TEXT("x"));
    HWND h = QLXStatusWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WindowText(h), TEXT("Status"));
    EXPECT_EQ(WindowText(Children(h, TEXT("qlxedit"))[0]), TEXT("Reading x"));
    EXPECT_NEAR(fieldWidth(h), expected(h, 40), 2);

    // Returns the width in force until now, 40, and stores 60 for windows built later.
    EXPECT_EQ(QLXStatusWidth(60), 40);
    EXPECT_NEAR(fieldWidth(h), expected(h, 40), 2) << "an open window keeps its width";
    QLXStatusDone();
    EXPECT_EQ(QLXStatusWindow(), nullptr);
    QLXStatus(TEXT("Wider"));
    h = QLXStatusWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_NEAR(fieldWidth(h), expected(h, 60), 2);
    // Zero isn't a width to store: the call returns 60, and the next one returning 60 again shows
    // the setting was left alone. A caller can so read the width without changing it.
    EXPECT_EQ(QLXStatusWidth(0), 60);
    EXPECT_EQ(QLXStatusWidth(-5), 60);
    // The setting outlives the window, so the usual 40 is put back for later tests.
    QLXStatusWidth(40);
}

TEST_F(ThrWindowTest, TwoFieldWindowShowsEachFieldAndRefusesAThird)
{
    // The arguments are field, position and range. Starting with field 1 shows that a field can be
    // filled while field 0 is still empty.
    QLXProgress2(1, 3, 10, TEXT("File: %s"), TEXT("b.lum"));
    HWND h = QLXProgress2Window();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WindowText(h), TEXT("Progress2"));
    std::vector<HWND> vText = Children(h, TEXT("static"));
    std::vector<HWND> vBar = Children(h, TEXT("qlxprogressbar"));
    ASSERT_EQ(vText.size(), 2u);
    ASSERT_EQ(vBar.size(), 2u);
    EXPECT_EQ(WindowText(vText[0]), TEXT(""));
    EXPECT_EQ(WindowText(vText[1]), TEXT("File: b.lum"));
    int iPos = -1, iMax = -1;
    Bar(vBar[1], &iPos, &iMax);
    EXPECT_EQ(iPos, 3);
    EXPECT_EQ(iMax, 10);

    QLXProgress2(0, 1, 4, TEXT("Course %d"), 1);
    EXPECT_EQ(WindowText(vText[0]), TEXT("Course 1"));
    // A new title on an open window also empties both text fields, for a new job in the same
    // window.
    QLXProgress2Title(TEXT("Reports"));
    EXPECT_EQ(WindowText(h), TEXT("Reports"));
    EXPECT_EQ(WindowText(vText[0]), TEXT(""));
    EXPECT_EQ(WindowText(vText[1]), TEXT(""));

    // The fields are 0 and 1, so 2 is the first index refused. The error reaches the calling
    // thread, although the window runs on another.
    EXPECT_EQ(QLXTestThrown([] { QLXProgress2(2, 0, 1, TEXT("x")); }),
              TEXT("DlgProgress2::ProgressSet()|uiIndex>=iFields"));
    EXPECT_EQ(QLXProgress2Window(), h) << "the window stays usable";
    EXPECT_EQ(QLXProgress2Done(), 0);
    EXPECT_EQ(QLXProgress2Window(), nullptr);
}

TEST_F(ThrWindowTest, ErrorLinesWithoutWindowGoToAMessageBoxAsText)
{
    QLXTestBoxes tBoxes;
    QLXLogErr(TEXT("Duplicate Record: %d"), 7);
    // The text holds percent signs of its own. They must come through unchanged, so a formatted
    // line may not be used as a format again.
    QLXLogErr2(TEXT("%s"), TEXT("100%s%d done"));
    ASSERT_EQ(tBoxes.Count(), 2u);
    EXPECT_EQ(tBoxes.Shown()[0].tText, TEXT("Duplicate Record: 7"));
    EXPECT_EQ(tBoxes.Shown()[1].tText, TEXT("100%s%d done"));
    // Error lines alone open no list; it takes QLXLogErrTitle() to do so.
    EXPECT_EQ(QLXLogErrWindow(), nullptr);
}

TEST_F(ThrWindowTest, ErrorListWaitsForDoneOnlyWhenItHoldsLines)
{
    QLXLogErrTitle(TEXT("Import"));
    HWND h = QLXLogErrWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WindowText(h), TEXT("Import"));
    QLXLogErr(TEXT("line %d"), 1);
    // The same percent sign check for the list, read back below from its cells.
    QLXLogErr(TEXT("%s"), TEXT("50%s of %d"));
    QLXLogErr(TEXT("line %d"), 3);
    std::vector<HWND> vList = Children(h, TEXT("qlxlistview"));
    ASSERT_EQ(vList.size(), 1u);
    EXPECT_EQ(ListView_GetItemCount(vList[0]), 3);

    // Gets from the window handle to the dialog object bound to it, to ask the list for its cell
    // texts directly.
    auto* pDialog = dynamic_cast<DlgLogErr*>(QLXWinBoundGet(h));
    ASSERT_NE(pDialog, nullptr);
    TCHAR cell0[4096], cell1[4096];
    TCHAR* cells[2] = {cell0, cell1};
    pDialog->List()->DisplayFields(cells, 0, 1);
    // The second line carries number 2: the list counts from 1, while the saved file counts from
    // 0.
    EXPECT_EQ(QLXString(cell0), TEXT("2"));
    EXPECT_EQ(QLXString(cell1), TEXT("50%s of %d"));

    HWND hCancel = ButtonWithText(h, TEXT("Cancel"));
    ASSERT_NE(hCancel, nullptr);
    // Shared by the two threads, hence atomic.
    std::atomic<bool> bReturned{false}, bSawDone{false}, bReturnedEarly{false};
    // QLXLogErrDone() blocks this thread until the button is clicked, so a second thread has to
    // play the user.
    std::thread tUser([&] {
        // Waits up to 200 times 25 ms, 5 seconds, for the button to change from Cancel to Done,
        // the sign that the list is waiting.
        for (int i = 0; i < 200 && WindowText(hCancel) != TEXT("Done"); ++i)
            ::Sleep(25);
        bSawDone = WindowText(hCancel) == TEXT("Done");
        ::Sleep(300);
        // Taken after a pause of 300 ms and before the click: if QLXLogErrDone() had already
        // returned by now, it did not wait.
        bReturnedEarly = bReturned.load();
        // Clicks even when the caption never changed, so that the test can fail on bSawDone
        // instead of hanging.
        Click(h, hCancel);
    });
    QLXLogErrDone();
    bReturned = true;
    // Joined before the results are read, as the other thread writes them.
    tUser.join();
    EXPECT_TRUE(bSawDone);
    EXPECT_FALSE(bReturnedEarly) << "Done returned before the click";
    EXPECT_EQ(QLXLogErrWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(h));

    QLXLogErrTitle(TEXT("Nothing wrong"));
    ASSERT_NE(QLXLogErrWindow(), nullptr);
    QLXLogErrDone();
    EXPECT_EQ(QLXLogErrWindow(), nullptr) << "no lines: closed without waiting";
}

// Global because the hooks are plain function pointers and cannot carry a test's locals.
QLXString gSavePath;
QLXString gOpened;

// Takes the place of the save dialog: checks the suggested name and answers with the path the test
// has chosen.
QLXString SaveName(HWND, const TCHAR* pInitial)
{
    EXPECT_EQ(QLXString(pInitial), TEXT(".txt"));
    return gSavePath;
}

HINSTANCE ShellOpen(HWND, const TCHAR* pVerb, const TCHAR* pFile, const TCHAR*, const TCHAR*, int iShow)
{
    EXPECT_EQ(QLXString(pVerb), TEXT("open"));
    EXPECT_EQ(iShow, SW_SHOWNORMAL);
    gOpened = pFile;
    // ShellExecute reports success with a value above 32, so 42 reads as a successful open.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

TEST_F(ThrWindowTest, ErrorListGrowsToItsTitleAndLongestLineWithinTheScreen)
{
    QLXLogErrTitle(TEXT("Import Tasks from File: Errors and Warnings of the Whole Course List"));
    HWND h = QLXLogErrWindow();
    ASSERT_NE(h, nullptr);
    std::vector<HWND> vList = Children(h, TEXT("qlxlistview"));
    ASSERT_EQ(vList.size(), 1u);
    HWND hList = vList[0];
    const auto Width = [](HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        return static_cast<int>(r.right - r.left);
    };
    // The title's text alone, in the caption font, fits in the window.
    NONCLIENTMETRICS m{};
    // SystemParametersInfo uses this field to tell which version of the structure it gets, so it
    // must be set before the call.
    m.cbSize = sizeof(m);
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0));
    HFONT hFont = ::CreateFontIndirect(&m.lfCaptionFont);
    HDC hdc = ::GetDC(h);
    HGDIOBJ hOld = ::SelectObject(hdc, hFont);
    const QLXString tTitle = WindowText(h);
    SIZE title{};
    ::GetTextExtentPoint32(hdc, tTitle.c_str(), static_cast<int>(tTitle.size()), &title);
    ::SelectObject(hdc, hOld);
    ::ReleaseDC(h, hdc);
    ::DeleteObject(hFont);
    // The caption also needs room for its border and buttons, so the window must be wider than the
    // bare text.
    EXPECT_GT(Width(h), title.cx);

    const int iBefore = Width(h);
    QLXLogErr(TEXT("short"));
    EXPECT_EQ(iBefore, Width(h)) << "a short line leaves the width";
    const TCHAR* pLong = TEXT("Missing PERFORMANCE ELEMENT(PE) Nest for task 120 of the category Structural Repair");
    QLXLogErr(TEXT("%s"), pLong);
    // Column 1 holds the message. The list measures the text in its own font, so the check is that
    // the longest line isn't cut off.
    EXPECT_GE(ListView_GetColumnWidth(hList, 1), ListView_GetStringWidth(hList, pLong));
    RECT rList{}, rWindow{}, rWork{};
    ::GetWindowRect(hList, &rList);
    ::GetWindowRect(h, &rWindow);
    EXPECT_LE(rList.right, rWindow.right) << "the list stays inside the window";

    // A line wider than the screen: the window takes the work area's width, no more.
    QLXLogErr(TEXT("%s"), QLXString(600, TEXT('W')).c_str());
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &rWork, 0));
    ::GetWindowRect(h, &rWindow);
    // The window stops growing at the work area, which leaves out the taskbar, and the two checks
    // below show that it is also moved to lie within it.
    EXPECT_EQ(rWork.right - rWork.left, rWindow.right - rWindow.left);
    EXPECT_GE(rWindow.left, rWork.left);
    EXPECT_LE(rWindow.right, rWork.right);
    // Closes without the wait for a click that the lines would otherwise cause.
    QLXLogErrClose();
}

TEST_F(ThrWindowTest, WriteSavesTheLinesAsUtf16NumberedFromZero)
{
    QLXTestTempDir tDir;
    gSavePath = tDir / TEXT("errors.txt");
    // Must be empty before the click, because the loop below takes a non-empty value as the end of
    // the save.
    gOpened.clear();
    // Both setters return the hook in place before, which is set back after the list is closed.
    QLXLogErrSaveNameHook pSave = QLXLogErrSaveNameHookSet(&SaveName);
    QLXLogErrShellOpenHook pOpen = QLXLogErrShellOpenHookSet(&ShellOpen);

    QLXLogErrTitle(TEXT("Write"));
    HWND h = QLXLogErrWindow();
    ASSERT_NE(h, nullptr);
    HWND hWrite = ButtonWithText(h, TEXT("Write ..."));
    ASSERT_NE(hWrite, nullptr);
    EXPECT_FALSE(::IsWindowVisible(hWrite)) << "hidden until callers show it";
    QLXLogErrWriteEnable(true);
    EXPECT_TRUE(::IsWindowVisible(hWrite));
    QLXLogErr(TEXT("a"));
    QLXLogErr(TEXT("b"));
    Click(h, hWrite);
    // Pumps this thread's messages instead of just sleeping, so work passed to the user-interface
    // thread can run. The number of rounds is limited, so a save that never comes fails the test
    // rather than hanging it.
    for (int i = 0; i < 200 && gOpened.empty(); ++i)
        QLXApp::ExecMessageAvail(25);
    EXPECT_EQ(gOpened, gSavePath);
    QLXLogErrClose();
    QLXLogErrSaveNameHookSet(pSave);
    QLXLogErrShellOpenHookSet(pOpen);

    // Binary mode keeps the stream from turning CR LF into a single LF, which would break the byte
    // comparison.
    std::ifstream tIn(gSavePath.c_str(), std::ios::binary);
    std::string tBytes((std::istreambuf_iterator<char>(tIn)), std::istreambuf_iterator<char>());
    // A little-endian byte order mark, then two bytes for each character: "0,a" with CR LF is 5
    // characters or 10 bytes, so the whole file has 22. The literal is split after the mark
    // because a hex escape would take the following 0 as another digit.
    const char kExpected[] = "\xFF\xFE"
                             "0\0,\0a\0\r\0\n\0"
                             "1\0,\0b\0\r\0\n\0";
    // The length is given because the text is full of zero bytes and would otherwise end at the
    // first; the 1 taken off is the terminator the compiler adds.
    EXPECT_EQ(tBytes, std::string(kExpected, sizeof(kExpected) - 1));
}

TEST_F(ThrWindowTest, LinesAppendedWhileTheListRepaints)
{
    QLXLogErrTitle(TEXT("Busy"));
    HWND h = QLXLogErrWindow();
    ASSERT_NE(h, nullptr);
    HWND hList = Children(h, TEXT("qlxlistview"))[0];
    std::atomic<bool> bStop{false};
    // Keeps asking for repaints from another thread, so that drawing overlaps with the lines being
    // added below.
    std::thread tPainter([&] {
        while (!bStop)
            ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    });
    for (int i = 0; i < 60; ++i)
        QLXLogErr(TEXT("error number %d with a longer text to draw"), i);
    // The painter must be stopped and joined before the test ends: destroying a running
    // std::thread terminates the program.
    bStop = true;
    tPainter.join();
    EXPECT_EQ(ListView_GetItemCount(hList), 60);
    QLXLogErrClear();
    EXPECT_EQ(ListView_GetItemCount(hList), 0);
    // An emptied list counts as one without lines, so this returns without a click even though 60
    // had been shown.
    QLXLogErrDone();
    EXPECT_EQ(QLXLogErrWindow(), nullptr) << "cleared: nothing to wait for";
}

// Stands in for any failure while a window is being built; it throws a pointer, as the framework's
// own errors do.
void FailBuild(QLXDlg*)
{
    throw new QLXFatalError(TEXT("FailBuild()"), TEXT("No window today"));
}

TEST_F(ThrWindowTest, AWindowThatCannotBeBuiltLeavesTheCallerRunning)
{
    QLXTestBoxes tBoxes;
    LogCapture tLog;
    QLXThrWindowBuildHook pPrevious = QLXThrWindowBuildHookSet(&FailBuild);
    QLXProgress(1, 2, TEXT("never shown"));
    QLXStatus(TEXT("never shown"));
    QLXLogErrTitle(TEXT("never shown"));
    QLXLogErr(TEXT("still reported"));
    // Put back before the checks, so that a failing assertion cannot leave it in place and the
    // last step can build a window.
    QLXThrWindowBuildHookSet(pPrevious);
    EXPECT_EQ(QLXProgressWindow(), nullptr);
    EXPECT_EQ(QLXStatusWindow(), nullptr);
    EXPECT_EQ(QLXLogErrWindow(), nullptr);
    bool bLogged = false;
    // The reason isn't passed to the caller, so the log is where it has to be found.
    for (const QLXString& t : tLog.Lines())
        bLogged = bLogged || t.find(TEXT("ended before its window")) != QLXString::npos;
    EXPECT_TRUE(bLogged);
    bool bLineShown = false;
    // Looks through all boxes instead of counting them, because the failed builds may have shown
    // boxes too. What matters is that the error line wasn't lost with its window.
    for (const auto& b : tBoxes.Shown())
        bLineShown = bLineShown || b.tText == TEXT("still reported");
    EXPECT_TRUE(bLineShown);

    // A failed build isn't remembered: the next call tries again and succeeds.
    QLXProgress(1, 2, TEXT("now"));
    EXPECT_NE(QLXProgressWindow(), nullptr);
}

LRESULT CALLBACK CommandCount(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND) {
        // The counter's address sits in the window's user data, which has to be set before the
        // first command is dispatched.
        ++*reinterpret_cast<int*>(::GetWindowLongPtr(hWnd, GWLP_USERDATA));
        return 0;
    }
    return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// A load opens and closes its progress window in the middle of its work:
// the window, owned by a window of the caller's, comes and goes, and a
// command queued meanwhile (the user opening another course) waits for the
// caller's own loop instead of running inside the load.
TEST_F(ThrWindowTest, OpeningAndClosingRunNoCommandTheCallerHasQueued)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &CommandCount;
    wc.hInstance = ::GetModuleHandle(nullptr);
    wc.lpszClassName = TEXT("QLXThrWindowTest");
    ::RegisterClass(&wc);
    HWND hOwner = ::CreateWindow(wc.lpszClassName, TEXT("owner"), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hOwner, nullptr);
    ::ShowWindow(hOwner, SW_SHOW);
    int iCommands = 0;
    ::SetWindowLongPtr(hOwner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&iCommands));
    // The owner is a process-wide setting, kept here to be put back before the test's window is
    // destroyed.
    const HWND hOwnerBefore = QLXThrWindowOwner();
    QLXThrWindowOwnerSet(hOwner);

    ::PostMessage(hOwner, WM_COMMAND, 1, 0);
    // One command is already queued when the window opens, and a second is posted before it
    // closes, so both moments are covered.
    QLXProgress(0, 2, TEXT("Loading"));
    EXPECT_NE(QLXProgressWindow(), nullptr);
    ::PostMessage(hOwner, WM_COMMAND, 2, 0);
    QLXProgress(2, 2, TEXT("Loading"));
    EXPECT_EQ(QLXProgressDone(), 0);
    EXPECT_EQ(QLXProgressWindow(), nullptr);
    // Had opening or closing dispatched the caller's posted messages, the counter would already be
    // above 0.
    EXPECT_EQ(iCommands, 0);
    MSG msg;
    // Now the caller's own loop runs, limited to the owner's messages, and both commands arrive.
    while (::PeekMessage(&msg, hOwner, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
    EXPECT_EQ(iCommands, 2) << "both stay queued";

    QLXThrWindowOwnerSet(hOwnerBefore);
    ::DestroyWindow(hOwner);
}

} // namespace qlx_thr_window_test

using namespace qlx_thr_window_test;

namespace qlx_thr_window_test {

TEST_F(ThrWindowTest, OtherThreadsAreRefusedAndLogged)
{
    QLXProgress(0, 1, TEXT("mine"));
    ASSERT_NE(QLXProgressWindow(), nullptr);
    LogCapture tLog;
    // Tries one call that would close a window and one that would open a window, both from a
    // thread that isn't allowed to.
    std::thread tOther([] {
        QLXProgressDone();
        QLXStatus(TEXT("not mine"));
    });
    // Joined first, so both refusals are in the log before it is read.
    tOther.join();
    EXPECT_NE(QLXProgressWindow(), nullptr) << "another thread cannot close it";
    EXPECT_EQ(QLXStatusWindow(), nullptr);
    size_t iRefused = 0;
    for (const QLXString& t : tLog.Lines())
        iRefused += t.find(TEXT("not the user-interface thread")) != QLXString::npos ? 1 : 0;
    // One log line for each refused call, and neither call throws in the other thread.
    EXPECT_EQ(iRefused, 2u);
}

} // namespace qlx_thr_window_test
