// File > Import's web commands in the main window over the test data folder
// ("Test - T1" of Mary Jones open): the pages come from the loopback web
// stand-in that PathToInternet names, the browser window is the browser
// stand-in's, and the test clicks in it as the user would.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMUndo.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgShellSmall.h"
#include "tests/nav/LUMNavTaskFixture.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"
#include "tests/web/QLXBrowserTestSupport.h"
#include "tests/web/QLXWebStandIn.h"
#include "undo/LUMUndoCourse.h"
#include "web/imports/LUMWebImports.h"

using namespace lumnavtest;

namespace webimporttest {

// Runs the web import commands in a main window with a test course open and checks what each run
// leaves in the course, the undo stack, the message boxes and the browser's call log. A test gives
// Run() a command and a list of steps; Run() opens the course, lets a User act on the browser
// window from a timer while the command is still running, and collects the results in an Outcome.
// If an undo step was left, Run() undoes it and counts the course again. SetUp() replaces shared
// handlers, factories and seams, which TearDown() must put back. The last test only checks how a
// page address is built.
struct Step {
    QLXBrowserControl e;
    // For a click this is appended to the server's base address, except for "Cancel", which is
    // passed on as it stands; close and hide steps leave it empty.
    std::wstring tPath;  // on the web stand-in
};

// The user at the browser window: one step each time a stand-in window
// shows, until the steps are done; a window still open long after them is
// closed, so no test waits for ever.
class User {
public:
    // The timer belongs to hMain, so steps are taken only while its thread dispatches messages,
    // which the command under test does as it waits for the browser. pPicture is a file name
    // without extension, or null for no picture.
    User(HWND hMain, std::vector<Step> vSteps, std::wstring tServer, const TCHAR* pPicture = nullptr)
        : v(std::move(vSteps)), tBase(std::move(tServer)), pPictureName(pPicture), hOwner(hMain)
    {
        // The timer callback carries no instance and finds its user through this pointer, so only
        // one User may be alive at a time.
        pUser = this;
        ::SetTimer(hOwner, kTimer, 150, &Tick);
    }
    ~User()
    {
        ::KillTimer(hOwner, kTimer);
        pUser = nullptr;
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // The window title when each step was taken.
    std::vector<std::wstring> vTitles;
    bool bPicture = false;
    // Set when the steps ran out and the window was still open, which means that the command did
    // not finish by itself; the tests that look at it expect false.
    bool bClosedForUs = false;

private:
    // Takes at most one step per tick, and only when a browser window is showing, so a step waits
    // until the command has opened its window. Once the steps are used up, the same ticks count
    // towards closing the window.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        User* p = pUser;
        // Saving the picture or driving the control can dispatch messages and so bring in another
        // tick; without this check the next step could start inside the current one.
        if (p == nullptr || p->bBusy)
            return;
        const std::vector<HWND> vWindows = QLXBrowserScope::Windows();
        if (vWindows.empty())
            return;
        p->bBusy = true;
        const HWND h = vWindows[0];
        if (p->iNext < p->v.size()) {
            // Recorded before the control is used, as the step may close the window or lead to
            // another page.
            p->vTitles.push_back(QLXBrowserScope::Title(h));
            // The picture is taken ahead of the first step, while the first page is still on show.
            if (p->pPictureName != nullptr && p->iNext == 0) {
                const QLXString tBitmap = QLXString(p->pPictureName) + TEXT(".bmp");
                p->bPicture = QLXTestSaveWindowPicture(h, tBitmap) &&
                              QLXTestPngFromBitmap(tBitmap, QLXString(p->pPictureName) + TEXT(".png"));
            }
            const Step& r = p->v[p->iNext++];
            // A click on "/lists/source.lum" has to name the full link address, so the base goes
            // in front; "Cancel", close and hide get their text unchanged.
            const bool bLink = r.e == QLXBrowserClick && r.tPath != L"Cancel";
            QLXBrowserScope::Control(h, r.e, bLink ? p->tBase + r.tPath : r.tPath);
        } else if (++p->iIdle > 20) {
            // Reached on the 21st tick that still finds a window after the last step; at 150 ms a
            // tick that is a little over 3 seconds.
            p->bClosedForUs = true;
            QLXBrowserScope::Control(h, QLXBrowserClose);
        }
        p->bBusy = false;
    }

    static inline User* pUser = nullptr;
    std::vector<Step> v;
    std::wstring tBase;
    const TCHAR* pPictureName;
    size_t iNext = 0;
    int iIdle = 0;
    bool bBusy = false;
    HWND hOwner;
    static constexpr UINT_PTR kTimer = 0x6901;
};

// What one run of a command left.
struct Outcome {
    std::vector<QLXString> vBoxes;
    std::vector<QLXString> vDialogs;
    std::vector<std::wstring> vTitles;
    // The error that left the command, as "function|message", or empty when none did.
    QLXString tThrown;
    size_t iUndo = 0;
    QLXString tUndo;
    size_t iTasks = 0, iCurrs = 0, iGaps = 0;
    // Counted after Undo has run; they stay 0 when the command left no undo step, so they mean
    // something only if iUndo is above 0.
    size_t iTasksUndone = 0, iCurrsUndone = 0, iGapsUndone = 0;
    bool bPaneEnabled = false;
    bool bPicture = false;
    bool bClosedForUs = false;
};

// The names of the temporary files the downloads would leave.
std::vector<QLXString> TempFiles()
{
    TCHAR a[MAX_PATH + 1] = {};
    ::GetTempPath(MAX_PATH, a);
    std::vector<QLXString> v;
    WIN32_FIND_DATA fd;
    // GetTempPath() ends its result with a backslash, so the pattern is joined on without one.
    HANDLE h = ::FindFirstFile((QLXString(a) + TEXT("lum*.tmp")).c_str(), &fd);
    // No match is the normal case and gives an empty list; there is no search handle to close
    // then.
    if (h == INVALID_HANDLE_VALUE)
        return v;
    do
        v.push_back(fd.cFileName);
    while (::FindNextFile(h, &fd));
    ::FindClose(h);
    // The search promises no order, and the lists from before and after a test are compared
    // element by element.
    std::sort(v.begin(), v.end());
    return v;
}

// A curriculum framework in outline: category, heading, item.
void Framework(CrossWalkTestCourse& c)
{
    c.Elem<LUMTRAKCurrElem>(L"Mathematics", LevelCategory);
    c.Elem<LUMTRAKCurrElem>(L"Fractions", LevelHeading);
    c.Elem<LUMTRAKCurrElem>(L"Add fractions");
}

// The visible controls of the main window that are disabled: the same
// number after a command as before it when the pane was enabled again.
int DisabledControls(HWND hMain)
{
    int n = 0;
    ::EnumChildWindows(
        hMain,
        [](HWND h, LPARAM l) -> BOOL {
            // EnumChildWindows() also visits the children of children, so controls nested inside
            // the pane are counted. The count travels through the LPARAM because a lambda used as
            // a callback cannot capture.
            if (::IsWindowVisible(h) && !::IsWindowEnabled(h))
                ++*reinterpret_cast<int*>(l);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

class WebImportTest : public dlgtest::MainWindowCourseTest {
protected:
    // Each shared hook is saved as it is replaced, and the base class goes first because it
    // prepares the main window tests and the data folder used here.
    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        pOldMaker = LUMUndoCourseFactory::Set(
            [](const TCHAR* p) -> LUMUndo* { return new LUMUndoCourse(p); });
        // the course page that the snapshot's return write-protects through
        pOldPage = DlgPageFactorySet(pgDlgCourseEdit, &dlgtest::CourseProtectPage::Make);
        tOldSeams = DlgImportSeamsSet(DlgImportSeams());
        // The old handlers are read before LUMWebImportsInstall() puts its own in place, and in
        // the order of kCommands, since TearDown() pairs them by index.
        for (DlgCommand e : kCommands)
            vOldHandlers.push_back(DlgCommandHandler(e));
        LUMWebImportsInstall();
        TaskCourseWrite(*pData / TEXT("2007\\jones\\50505.lum"), TaskRowsDefault());
        // the published course files
        const QLXString tSource = tFiles / TEXT("source.lum");
        // The source course holds the same default task rows as the open course, plus the three
        // framework elements, so one file serves the task, framework and gap imports.
        TaskCourseWrite(tSource, TaskRowsDefault(), &Framework, L"Source", L"S1");
        server.Serve("/lists/source.lum", QLXTestReadFile(tSource));
        const QLXString tEmpty = tFiles / TEXT("empty.lum");
        TaskCourseWrite(tEmpty, {}, {}, L"Empty", L"E1");
        server.Serve("/lists/empty.lum", QLXTestReadFile(tEmpty));
        // Has the extension of a course file but not its content, so the link is taken and the
        // failure comes only when the file is read.
        server.Serve("/lists/notes.lum", "these are notes, not a course");
        // The two start pages carry the same link; which page was opened is therefore checked
        // through the navigation call, not through the imported data.
        server.Serve("/tasklistsmi.htm", "<a href=\"/lists/source.lum\">Source</a>");
        server.Serve("/frameworksmi.htm", "<a href=\"/lists/source.lum\">Source</a>");
        tBase = L"http://127.0.0.1:" + std::to_wstring(server.Port());
        ::lstrcpyn(pLUMTRAKConfiguration->tPathToInternet, tBase.c_str(), LUMTRAKConfiguration::TextChars);
        // Files left in the temp folder by something else are in this list too, so they do not
        // fail the comparison in TearDown().
        vTempBefore = TempFiles();
    }
    // Compares the temp files first, then puts the hooks back in the reverse order of SetUp(),
    // with the base class last.
    void TearDown() override
    {
        EXPECT_EQ(vTempBefore, TempFiles()) << "no temporary file is left";
        for (size_t i = 0; i < std::size(kCommands); ++i)
            DlgCommandSeamSet(kCommands[i], vOldHandlers[i]);
        DlgImportSeamsSet(tOldSeams);
        DlgPageFactorySet(pgDlgCourseEdit, pOldPage);
        LUMUndoCourseFactory::Set(pOldMaker);
        dlgtest::MainWindowCourseTest::TearDown();
    }

    // Runs the command with the user taking the steps; Undo afterwards
    // when it left a step.
    Outcome Run(DlgCommand e, std::vector<Step> vSteps, const TCHAR* pPicture = nullptr)
    {
        Outcome o;
        WithCourse(
            TEXT("Mary Jones"), TEXT("Test - T1"),
            [&](DlgLUMTRAK& dlg, LUMNavCourse*) {
                // the main window of the row before left its quit message
                MSG m;
                // A WM_QUIT still in the queue would end the next message loop at once, before the
                // user could take a step.
                while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
                }
                // Controls may be disabled for other reasons, so the check after the command
                // compares with this number and not with zero.
                const int iDisabledBefore = DisabledControls(dlg.Handle());
                QLXTestBoxes boxes;
                {
                    // Lives only in this block, so that its timer is stopped before the course is
                    // examined and Undo runs; its results are copied out first.
                    User user(dlg.Handle(), std::move(vSteps), tBase, pPicture);
                    // The command returns only when the browser part is over; until then the
                    // User's ticks arrive through its message loop.
                    o.tThrown = QLXTestThrown([&] { DlgCommandRun(e, nullptr); }, TEXT(""));
                    o.vTitles = user.vTitles;
                    o.bPicture = user.bPicture;
                    o.bClosedForUs = user.bClosedForUs;
                }
                for (const QLXTestBoxes::Box& b : boxes.Shown())
                    o.vBoxes.push_back(b.tText);
                LUMTRAKCourse* p = LUMNavCourse::CurrentCourse(true);
                o.iTasks = p->vTasks.size();
                o.iCurrs = p->vCurrElems.size();
                o.iGaps = p->vGapElems.size();
                o.iUndo = dlg.UndoCount();
                // Read before Undo runs, because Undo changes the stack. Without a step there is
                // no top to ask, hence the count check.
                o.tUndo = o.iUndo > 0 ? dlg.UndoStack().UndoTop()->Description() : QLXString();
                o.bPaneEnabled = DisabledControls(dlg.Handle()) == iDisabledBefore;
                if (o.iUndo > 0) {
                    DlgCommandRun(DlgCommand::Undo, nullptr);
                    // The current course is asked for again, so that the counts do not rely on p
                    // still being the current course after Undo.
                    LUMTRAKCourse* q = LUMNavCourse::CurrentCourse(true);
                    o.iTasksUndone = q->vTasks.size();
                    o.iCurrsUndone = q->vCurrElems.size();
                    o.iGapsUndone = q->vGapElems.size();
                }
            },
            [&](QLXDlg*, HWND hWnd) {
                // Dialogs that open during the run are noted by title and closed at once;
                // otherwise a modal one would hold up the test.
                TCHAR a[256] = {};
                ::GetWindowText(hWnd, a, 255);
                o.vDialogs.push_back(a);
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
        return o;
    }

    static constexpr DlgCommand kCommands[] = {DlgCommand::ImportTasksWeb, DlgCommand::ImportCurrsWeb,
                                               DlgCommand::ImportTasksWebAsFramework,
                                               DlgCommand::ImportGapCrossWalkWeb};
    QLXTestTempDir tFiles;
    QLXWebStandIn server{QLXWebStandIn::Mode::Files, 64, 120};
    QLXBrowserScope browser;
    std::wstring tBase;
    std::vector<QLXString> vTempBefore;
    std::vector<DlgCommandFn> vOldHandlers;
    DlgImportSeams tOldSeams;
    DlgPageFactory pOldPage = nullptr;
    LUMUndoCourseFactory::Maker pOldMaker = nullptr;
};

// The number of default task rows, which the open course and the source course share: a task
// import gives 10 + 10 = 20, and Undo must bring it back to 10.
const size_t kOpenTasks = 10;

} // namespace webimporttest

using namespace webimporttest;

// Each row is a command with its start page, window title and undo text; all of them click the
// same course link.
TEST_F(WebImportTest, EachCommandShowsItsPageAndImportsThePickAsOneUndoStep)
{
    struct Row {
        DlgCommand e;
        const char* pPage;
        const wchar_t* pTitle;
        const TCHAR* pUndo;
        const TCHAR* pPicture;
    };
    const Row rows[] = {
        {DlgCommand::ImportTasksWeb, "/tasklistsmi.htm", L"Select Task List to Import", TEXT("Import Tasks from Internet"),
         TEXT("web_import_browser")},
        {DlgCommand::ImportTasksWebUpdate, "/tasklistsmi.htm", L"Select Task List to Import",
         TEXT("Import Tasks from Internet as Update"), nullptr},
        {DlgCommand::ImportCurrsWeb, "/frameworksmi.htm", L"Select Curriculum Framework to Import",
         TEXT("Import Curriculum Framework from Internet"), nullptr},
        {DlgCommand::ImportTasksWebAsFramework, "/tasklistsmi.htm", L"Select Task List to Import as Framework",
         TEXT("Import Task List from Internet as Framework"), nullptr},
        {DlgCommand::ImportGapCrossWalkWeb, "/tasklistsmi.htm", L"Select Gap Analysis to Import",
         TEXT("Import Gap Analysis from Internet"), nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QLXTestNarrow(r.pUndo));
        // Run() is called once per row with the same browser scope, so calls of the row before
        // would spoil the exact counts below.
        browser.ClearCalls();
        const Outcome o = Run(r.e, {{QLXBrowserClick, L"/lists/source.lum"}}, r.pPicture);
        EXPECT_EQ(TEXT(""), o.tThrown);
        if (r.e != DlgCommand::ImportTasksWebUpdate) { // the update says what it compared
            EXPECT_TRUE(o.vBoxes.empty()) << QLXTestNarrow(o.vBoxes.empty() ? TEXT("") : o.vBoxes[0]);
        }
        EXPECT_EQ(std::vector<std::string>{"1 Navigate " + QLXTestNarrow(tBase) + r.pPage}, browser.Calls({"1 Navigate"}));
        EXPECT_EQ(std::vector<std::wstring>{r.pTitle}, o.vTitles) << "the title is set again after the navigation";
        EXPECT_EQ((std::vector<std::string>{"1 put_AddressBar 0", "1 put_MenuBar 0", "1 put_ToolBar 0"}),
                  browser.Calls({"1 put_AddressBar", "1 put_MenuBar", "1 put_ToolBar"}));
        EXPECT_EQ(1u, browser.Calls({"1 BeforeNavigate2 " + QLXTestNarrow(tBase) + "/lists/source.lum cancelled"}).size())
            << "the course-file link is taken, not followed";
        EXPECT_EQ(1u, browser.Calls({"1 Quit"}).size()) << "the browser window goes";
        // Ends the whole test when it fails, since the undo text and the counts after Undo have no
        // meaning without exactly one step.
        ASSERT_EQ(1u, o.iUndo);
        EXPECT_EQ(r.pUndo, o.tUndo);
        switch (r.e) {
        case DlgCommand::ImportTasksWeb:
            EXPECT_EQ(2 * kOpenTasks, o.iTasks);
            EXPECT_TRUE(o.bPicture) << "build/tests/web_import_browser.png";
            break;
        case DlgCommand::ImportTasksWebUpdate:
            // The comparison dialog is closed by Run(), so this row checks that it was reached and
            // makes no claim about the number of tasks.
            EXPECT_EQ(std::vector<QLXString>{TEXT("Update Task List Comparison ...")}, o.vDialogs) << "update true: the options";
            break;
        case DlgCommand::ImportCurrsWeb:
        case DlgCommand::ImportTasksWebAsFramework:
            // Both commands must end in framework elements: one takes them over from the file, the
            // other makes them from its tasks.
            EXPECT_GT(o.iCurrs, 0u);
            break;
        default:
            EXPECT_GT(o.iGaps, 0u) << "gap elements built from the task list";
            break;
        }
        EXPECT_EQ(kOpenTasks, o.iTasksUndone) << "Undo brings back the course as it was";
        EXPECT_EQ(0u, o.iCurrsUndone);
        EXPECT_EQ(0u, o.iGapsUndone);
        EXPECT_TRUE(o.bPaneEnabled);
        EXPECT_FALSE(o.bClosedForUs);
    }
}

// Tells links that end the browsing from links that are followed. A followed link leaves the
// window open, so such a row needs a further step to finish.
TEST_F(WebImportTest, LinksAreTakenOnlyForCourseFilesAndCancel)
{
    struct Row {
        const char* pName;
        std::vector<Step> vSteps;
        bool bImported;
        const char* pFollowed;  // a link the window followed, or null
    };
    const std::vector<Row> rows = {
        {"course file", {{QLXBrowserClick, L"/lists/source.lum"}}, true, nullptr},
        {"capitals", {{QLXBrowserClick, L"/lists/SOURCE.LUM"}}, false, nullptr},
        {"query after the extension", {{QLXBrowserClick, L"/lists/source.lum?y=1"}, {QLXBrowserClose, L""}}, false,
         "/lists/source.lum?y=1"},
        {"cancel", {{QLXBrowserClick, L"Cancel"}}, false, nullptr},
        {"another page first", {{QLXBrowserClick, L"/more.htm"}, {QLXBrowserClick, L"/lists/source.lum"}}, true,
         "/more.htm"},
        {"closed", {{QLXBrowserClose, L""}}, false, nullptr},
        {"hidden", {{QLXBrowserHide, L""}}, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pName);
        browser.ClearCalls();
        const Outcome o = Run(DlgCommand::ImportTasksWeb, r.vSteps);
        EXPECT_EQ(TEXT(""), o.tThrown);
        EXPECT_FALSE(o.bClosedForUs);
        if (r.pFollowed != nullptr) {
            EXPECT_EQ(1u, browser.Calls({"1 BeforeNavigate2 " + QLXTestNarrow(tBase) + r.pFollowed + " followed"}).size());
        }
        // The extension is matched without regard to case, but the server knows only the
        // lower-case path. The download therefore fails with two boxes, as for any missing file,
        // and the row's other checks do not apply.
        if (std::string(r.pName) == "capitals") {
            // taken, downloaded: the stand-in has no such file
            EXPECT_EQ(2u, o.vBoxes.size());
            EXPECT_EQ(0u, o.iUndo);
            continue;
        }
        // An import leaves one undo step and 20 tasks; cancelling, closing or hiding leaves none
        // and the 10 tasks of the open course.
        EXPECT_EQ(r.bImported ? 1u : 0u, o.iUndo);
        EXPECT_EQ(r.bImported ? 2 * kOpenTasks : kOpenTasks, o.iTasks);
        EXPECT_TRUE(o.vBoxes.empty()) << QLXTestNarrow(o.vBoxes.empty() ? TEXT("") : o.vBoxes[0]);
        // closed by hand: the window is not hidden again
        const bool bClosed = std::string(r.pName) == "closed" || std::string(r.pName) == "query after the extension";
        // The rows whose last step is a close expect no hide call; the others, including the one
        // hidden by the user, expect exactly one.
        EXPECT_EQ(bClosed ? 0u : 1u, browser.Calls({"1 put_Visible 0"}).size());
    }
}

TEST_F(WebImportTest, AFileThatIsNoCourseOrIsMissingChangesNothing)
{
    {
        const Outcome o = Run(DlgCommand::ImportTasksWeb, {{QLXBrowserClick, L"/lists/notes.lum"}});
        ASSERT_EQ(1u, o.vBoxes.size());
        // Position 0 means that the box starts with this text; the reason after it is left open.
        EXPECT_EQ(0u, o.vBoxes[0].find(TEXT("Unable to Download File: notes.lum, "))) << QLXTestNarrow(o.vBoxes[0]);
        EXPECT_EQ(0u, o.iUndo);
        EXPECT_EQ(kOpenTasks, o.iTasks);
    }
    {
        const Outcome o = Run(DlgCommand::ImportCurrsWeb, {{QLXBrowserClick, L"/lists/gone.lum"}});
        // A missing file gives two boxes, first from the download and then from the import, while
        // an unreadable one above gives only the second kind.
        ASSERT_EQ(2u, o.vBoxes.size());
        const QLXString tURL = tBase + L"/lists/gone.lum";
        EXPECT_EQ(TEXT("Unable to read file from internet: ") + tURL +
                      TEXT(", 'QLXWWWDownload::OpenURL()', 'File Not Found: ") + tURL + TEXT("'"),
                  o.vBoxes[0]);
        EXPECT_EQ(0u, o.vBoxes[1].find(TEXT("Unable to Download File: gone.lum, "))) << QLXTestNarrow(o.vBoxes[1]);
        EXPECT_EQ(0u, o.iUndo);
        EXPECT_EQ(0u, o.iCurrs);
    }
}

TEST_F(WebImportTest, AnImportThatFailsHalfWayIsShownOnceAndUndoTakesItBack)
{
    // the extra-features chooser of the imported task list fails after the tasks came in
    DlgImportSeams s = DlgImportSeamsGet();
    s.pFeaturesRun = [](DlgFeatures&) -> bool {
        // Thrown as a pointer, the way QLXTestThrown() gets it here in its "function|message"
        // form.
        throw new QLXFatalError(TEXT("FeaturesTest()"), TEXT("chooser failed"));
    };
    DlgImportSeamsSet(s);
    const Outcome o = Run(DlgCommand::ImportTasksWeb, {{QLXBrowserClick, L"/lists/source.lum"}});
    EXPECT_EQ(TEXT("FeaturesTest()|chooser failed"), o.tThrown) << "the menu shows it, once";
    EXPECT_TRUE(o.vBoxes.empty());
    // The tasks stay in the course after the failure: 20 here, and 10 only after Undo. The
    // snapshot must therefore be pushed before the part that can fail.
    EXPECT_EQ(2 * kOpenTasks, o.iTasks);
    ASSERT_EQ(1u, o.iUndo) << "the snapshot was pushed";
    EXPECT_EQ(TEXT("Import Tasks from Internet"), o.tUndo);
    EXPECT_EQ(kOpenTasks, o.iTasksUndone);
    EXPECT_TRUE(o.bPaneEnabled);
    EXPECT_EQ(1u, browser.Calls({"1 Quit"}).size());
}

// The course file itself is readable but has no tasks. The refusal must come before a snapshot is
// pushed, so that no empty undo step is left.
TEST_F(WebImportTest, AGapAnalysisFromACourseWithoutTasksIsRefused)
{
    const Outcome o = Run(DlgCommand::ImportGapCrossWalkWeb, {{QLXBrowserClick, L"/lists/empty.lum"}});
    EXPECT_EQ(std::vector<QLXString>{TEXT("No gap analysis in file, or gap analysis references no tasks")},
              o.vBoxes);
    EXPECT_EQ(0u, o.iUndo);
    EXPECT_EQ(0u, o.iGaps);
    EXPECT_TRUE(o.bPaneEnabled);
}

// No steps are given because no window should stay to act on; if one did, the User would close it
// after its idle ticks and the test would still end.
TEST_F(WebImportTest, WithoutABrowserTheCommandSaysWhyAndWaitsForNothing)
{
    // as under Wine, whose browser has no bars to set
    QLXBrowserScope::Fail("put_AddressBar=0x80004001");
    const Outcome o = Run(DlgCommand::ImportTasksWeb, {});
    EXPECT_EQ(TEXT("QLXHTMLViewEx::AddressBarSet()|Unable to set AddressBar State: 0x80004001"), o.tThrown);
    EXPECT_EQ(0u, o.iUndo);
    // The browser object existed when setting the bar failed, so this checks that its window was
    // taken down again.
    EXPECT_TRUE(QLXBrowserScope::Windows().empty());
    // Here creation itself fails, so the error names the constructor and not AddressBarSet().
    QLXBrowserScope::Fail("create=0x80040154");
    const Outcome o2 = Run(DlgCommand::ImportCurrsWeb, {});
    EXPECT_EQ(TEXT("QLXHTMLViewEx::QLXHTMLViewEx()|Unable to Instantiate QLXHTMLViewEx: 0x80040154"), o2.tThrown);
    EXPECT_EQ(0u, o2.iUndo);
}

// Uses no main window: the global configuration pointer is turned to a local object for the length
// of the test.
TEST(WebPages, TheAddressIsTheSettingOrTheProductServerWithThePagePath)
{
    LUMTRAKConfiguration* pSaved = pLUMTRAKConfiguration;
    LUMTRAKConfiguration c;
    pLUMTRAKConfiguration = &c;
    // A fresh configuration has no server set, and the built-in server is used.
    EXPECT_EQ(TEXT("http://www.lumtrak.com/tasklistsmi.htm"), LUMWebPageURL(TEXT("/tasklistsmi.htm")));
    ::lstrcpyn(c.tPathToInternet, TEXT("http://other.example:8080/mi"), LUMTRAKConfiguration::TextChars);
    // A path within the setting is kept: "/mi" is followed directly by "/frameworksmi.htm".
    EXPECT_EQ(TEXT("http://other.example:8080/mi/frameworksmi.htm"), LUMWebPageURL(TEXT("/frameworksmi.htm")));
    // Has to happen before c goes out of scope, or the global pointer would be left dangling.
    pLUMTRAKConfiguration = pSaved;
}
