// LUMTRAKW.exe itself over a test data folder: its windows, one instance at
// a time, and what a killed program leaves for the next start.  The
// prefix's settings are pointed at the folder and put back afterwards.
#include <commctrl.h>

#include <memory>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKFile.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/shell/LUMTRAKProgramDriver.h"
#include "tests/support/QLXTestBoxWatcher.h"

namespace lumtrakprogramtest {

// Every test gets its own data folder with the settings pointed at it, then starts the real
// program. A Program made in a test body is destroyed before TearDown runs, so one the test left
// running is killed while the folder and settings are still in place.
class ProgramTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pData = std::make_unique<lumnavtest::DataFolder>();
        pSettings = std::make_unique<SettingsPointed>(pData->Path());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the settings stop naming the folder before the folder object
        // goes.
        pSettings.reset();
        pData.reset();
        qlxui::UiTest::TearDown();
    }
    // The lock file is how the tests tell from outside the process that the course is open.
    QLXString WeldingLock() const
    {
        return LUMTRAKFile::LockPathOf((*pData / TEXT("2007\\jones\\10101.lum")).c_str());
    }
    // Root, year, instructor, course: the course opens.
    static void OpenWelding(RemoteTree& tree)
    {
        // Each select goes before the search below that item, as selecting is what gives the tree
        // its reason to fill the next level; Child then polls for about ten seconds. A failed
        // ASSERT leaves only this function, and the calling test runs on to its own checks.
        HTREEITEM hRoot = tree.Root();
        ASSERT_NE(nullptr, hRoot);
        HTREEITEM hYear = tree.Child(hRoot, TEXT("2007-2008"));
        ASSERT_NE(nullptr, hYear);
        tree.Select(hYear);
        HTREEITEM hJones = tree.Child(hYear, TEXT("Mary Jones"));
        ASSERT_NE(nullptr, hJones);
        tree.Select(hJones);
        HTREEITEM hCourse = tree.Child(hJones, TEXT("Welding I, AM - W1"));
        ASSERT_NE(nullptr, hCourse);
        tree.Select(hCourse);
    }

    std::unique_ptr<lumnavtest::DataFolder> pData;
    std::unique_ptr<SettingsPointed> pSettings;
};

} // namespace lumtrakprogramtest

using namespace lumtrakprogramtest;

TEST_F(ProgramTest, ShowsTheSplashOverTheMainWindowOpensACourseAndEndsCleanly)
{
    Program p;
    // Matched by prefix, because the title goes on with the year and course once one is open.
    HWND hMain = p.Window(TEXT("LUMTRAK-DW: "));
    ASSERT_NE(nullptr, hMain) << "the main window shows";
    HWND hTree = TreeOf(hMain);
    EXPECT_NE(nullptr, hTree) << "with its tree";
    EXPECT_NE(nullptr, ::GetMenu(hMain)) << "its menu bar";
    EXPECT_NE(nullptr, ::FindWindowEx(hMain, nullptr, TOOLBARCLASSNAME, nullptr)) << "and its toolbar";

    HWND hSplash = p.Window(TEXT("LUMTRAK Splash"), 10000);
    ASSERT_NE(nullptr, hSplash) << "the splash shows";
    // Counted from when the test first sees the splash, which may be later than when it appeared,
    // so the time measured below can come out short.
    const DWORD dwShown = ::GetTickCount();
    const LONG_PTR iStyle = ::GetWindowLongPtr(hSplash, GWL_STYLE);
    const LONG_PTR iExStyle = ::GetWindowLongPtr(hSplash, GWL_EXSTYLE);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. With WS_DLGFRAME masked out only the
    // border bit is tested: a dialog frame alone passes, a title bar, which needs both bits,
    // fails.
    EXPECT_EQ(0, iStyle & WS_CAPTION & ~WS_DLGFRAME) << "no title bar";
    EXPECT_EQ(0, iStyle & WS_POPUP);
    // An owned window gets a task-bar button only through this style; the owner is checked below.
    EXPECT_EQ(0, iExStyle & WS_EX_APPWINDOW) << "no task-bar button";
    EXPECT_EQ(hMain, ::GetWindow(hSplash, GW_OWNER));
    RECT rMain{}, rSplash{};
    ::GetWindowRect(hMain, &rMain);
    ::GetWindowRect(hSplash, &rSplash);
    // One pixel of slack for the integer halves: a 301-wide splash in a main window from 0 to 800
    // may lie at 249 to 550, giving centres 399 and 400.
    EXPECT_NEAR((rMain.left + rMain.right) / 2, (rSplash.left + rSplash.right) / 2, 1);
    EXPECT_NEAR((rMain.top + rMain.bottom) / 2, (rSplash.top + rSplash.bottom) / 2, 1);
    QLXTestSaveWindowPicture(hMain, TEXT("shell_program_splash.bmp"));

    // Declared after the program, so it is destroyed first and frees its remote memory while the
    // process handle is still open.
    RemoteTree tree(p.Process(), hTree);
    OpenWelding(tree);
    for (int i = 0; i < 100 && !QLXWinFile::Exists(WeldingLock().c_str()); ++i)
        ::Sleep(100);
    EXPECT_TRUE(QLXWinFile::Exists(WeldingLock().c_str())) << "the course is open";
    EXPECT_EQ(TEXT("LUMTRAK-DW: 2007-2008: Welding I, AM - W1"), WindowTitle(hMain));

    // Gives up nine seconds after the first sighting; the unsigned subtraction stays right even
    // when the tick count wraps.
    while (::IsWindow(hSplash) && ::GetTickCount() - dwShown < 9000)
        ::Sleep(100);
    EXPECT_FALSE(::IsWindow(hSplash)) << "gone after six seconds";
    // The lower bound lies well under six seconds to allow for a late first sighting.
    EXPECT_GE(::GetTickCount() - dwShown, 4500u);
    QLXTestSaveWindowPicture(hMain, TEXT("shell_sample_course.bmp"));

    // The exit is only posted, so Wait has to follow before the lock file is looked at. A timeout
    // returns STILL_ACTIVE (259) and fails the comparison with 0.
    ChooseExit(hMain);
    EXPECT_EQ(0u, p.Wait(20000));
    EXPECT_FALSE(QLXWinFile::Exists(WeldingLock().c_str())) << "no lock file left";
}

TEST_F(ProgramTest, OneInstanceAtATimeAndAKilledOneLeavesItsCourseToTheNext)
{
    {
        // The inner block ends both programs before the next one starts.
        Program first;
        HWND hMain = first.Window(TEXT("LUMTRAK-DW: "));
        ASSERT_NE(nullptr, hMain);
        Program second;
        EXPECT_EQ(1u, second.Wait(20000)) << "a second instance ends at once";
        EXPECT_EQ(STILL_ACTIVE, first.Wait(0));
        EXPECT_TRUE(::IsWindow(hMain)) << "the first runs on";

        RemoteTree tree(first.Process(), TreeOf(hMain));
        OpenWelding(tree);
        // The kill must come after the lock file exists, or there would be nothing left behind to
        // test.
        for (int i = 0; i < 100 && !QLXWinFile::Exists(WeldingLock().c_str()); ++i)
            ::Sleep(100);
        first.Kill();
    }
    EXPECT_TRUE(QLXWinFile::Exists(WeldingLock().c_str())) << "a killed program leaves its lock file";

    Program next;
    HWND hMain = next.Window(TEXT("LUMTRAK-DW: "));
    ASSERT_NE(nullptr, hMain);
    RemoteTree tree(next.Process(), TreeOf(hMain));
    OpenWelding(tree);
    // The old lock file is still there, so its presence can't show that this program has opened
    // the course; the title is polled instead.
    QLXString tTitle;
    for (int i = 0; i < 100; ++i) {
        tTitle = WindowTitle(hMain);
        if (tTitle.find(TEXT("Welding")) != QLXString::npos)
            break;
        ::Sleep(100);
    }
    EXPECT_EQ(TEXT("LUMTRAK-DW: 2007-2008: Welding I, AM - W1"), tTitle) << "opened for writing, not read-only";
    ChooseExit(hMain);
    EXPECT_EQ(0u, next.Wait(20000));
    EXPECT_FALSE(QLXWinFile::Exists(WeldingLock().c_str()));
}

namespace lumtrakprogramtest {

// HotSync Manager's stand-in for the user Ann, registered with the notifier
// beside the program and a conduit that records its calls; one run at a time.
class HotSync {
public:
    // The variables are set in the test process because a child copies its parent's environment
    // when created. Hosts started later see them; a program already running does not.
    HotSync()
    {
        const QLXString tBuild = QLXApp::Directory() + TEXT("\\..");
        tHost = tBuild + TEXT("\\hotsync\\hshost.exe");
        QLXTestWriteFile(dir / TEXT("hotsync.ini"),
                         "[Users]\r\nAnn=1\r\n[Conduits]\r\nLUM*=" + QLXTestNarrow(tBuild) +
                             "\\tests\\hotsync\\QLXRecCond.dll\r\n[Notifiers]\r\nLUMNotif=" + QLXTestNarrow(tBuild) +
                             "\\bin\\Zuvi\\LUMNotif.dll\r\n");
        ::SetEnvironmentVariable(TEXT("QLX_HOTSYNC_ROOT"), dir.Path().c_str());
        ::SetEnvironmentVariable(TEXT("QLX_CONDUIT_LOG"), (dir / TEXT("conduit.log")).c_str());
    }
    ~HotSync()
    {
        ::SetEnvironmentVariable(TEXT("QLX_HOTSYNC_ROOT"), nullptr);
        ::SetEnvironmentVariable(TEXT("QLX_CONDUIT_LOG"), nullptr);
        // Still set only when a run was started and no Wait saw it end.
        if (hProcess != nullptr) {
            ::TerminateProcess(hProcess, 1);
            ::CloseHandle(hProcess);
        }
    }
    void Start()
    {
        // CreateProcess may write into the command line, so it gets a modifiable string.
        QLXString tLine = TEXT("\"") + tHost + TEXT("\" sync Ann");
        STARTUPINFO si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(::CreateProcess(tHost.c_str(), tLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            << "error " << ::GetLastError();
        ::CloseHandle(pi.hThread);
        hProcess = pi.hProcess;
    }
    DWORD Id() const { return ::GetProcessId(hProcess); }
    // A finished run gives its exit code and releases the handle, so Start can be called again. On
    // a timeout the handle is kept for another Wait or the destructor.
    DWORD Wait(DWORD iMs = 30000)
    {
        DWORD dw = STILL_ACTIVE;
        if (::WaitForSingleObject(hProcess, iMs) == WAIT_OBJECT_0) {
            ::GetExitCodeProcess(hProcess, &dw);
            ::CloseHandle(hProcess);
            hProcess = nullptr;
        }
        return dw;
    }
    // The log is not removed between runs, so a false result means something only before the first
    // run that loads the conduit.
    bool ConduitLoaded() const { return QLXTestFileExists(dir / TEXT("conduit.log")); }
    void Script(const std::string& s) const { QLXTestWriteFile(dir / TEXT("script.ini"), s); }

private:
    QLXTestTempDir dir;
    QLXString tHost;
    HANDLE hProcess = nullptr;
};

} // namespace lumtrakprogramtest

// Three stages on one running program: course open and synchronisation refused, course closed and
// synchronisation run, synchronisation held and course refused.
TEST_F(ProgramTest, AnOpenCourseAndAHotSyncNeverRunAtOnce)
{
    Program p;
    HWND hMain = p.Window(TEXT("LUMTRAK-DW: "));
    ASSERT_NE(nullptr, hMain);
    RemoteTree tree(p.Process(), TreeOf(hMain));
    OpenWelding(tree);
    for (int i = 0; i < 100 && !QLXWinFile::Exists(WeldingLock().c_str()); ++i)
        ::Sleep(100);
    ASSERT_TRUE(QLXWinFile::Exists(WeldingLock().c_str())) << "the course is open";

    HotSync hotsync;
    {
        // the course holds the gate: the synchronisation is refused with its box
        hotsync.Start();
        QLXTestBoxWatcher watcher(hotsync.Id());
        const QLXTestBoxWatcher::Box box = watcher.Next();
        EXPECT_EQ(QLXString(TEXT("LUMTRAK")), box.tCaption);
        EXPECT_EQ(QLXString(TEXT("Close Open Course or Complete Import/Export Before Attempting HotSync")), box.tText);
        watcher.Press(box, IDOK);
        EXPECT_EQ(2u, hotsync.Wait());
        EXPECT_FALSE(hotsync.ConduitLoaded());
    }
    // the course closed, the synchronisation runs
    HTREEITEM hYear = tree.Child(tree.Root(), TEXT("2007-2008"));
    ASSERT_NE(nullptr, hYear);
    // Moving the selection back to the year closes the course; the lock file's disappearance is
    // the sign to go on.
    tree.Select(hYear);
    for (int i = 0; i < 100 && QLXWinFile::Exists(WeldingLock().c_str()); ++i)
        ::Sleep(100);
    hotsync.Start();
    EXPECT_EQ(0u, hotsync.Wait());
    EXPECT_TRUE(hotsync.ConduitLoaded());

    // a synchronisation held inside the Sync Manager refuses the course
    const std::string sEvent = QLXTestNarrow(QLXTestUniqueName(TEXT("program-hotsync")));
    hotsync.Script("[QLXSyncRegisterConduit]\r\n1=wait " + sEvent + "\r\n");
    // Both events exist before the host starts, and being manual-reset they stay signalled, so
    // neither side can miss the other.
    HANDLE hReached = ::CreateEventA(nullptr, TRUE, FALSE, (sEvent + " reached").c_str());
    HANDLE hGo = ::CreateEventA(nullptr, TRUE, FALSE, sEvent.c_str());
    hotsync.Start();
    // The course is tried only after the host reports that it is being held.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hReached, 30000));
    {
        QLXTestBoxWatcher watcher(::GetProcessId(p.Process()));
        HTREEITEM hJones = tree.Child(hYear, TEXT("Mary Jones"));
        ASSERT_NE(nullptr, hJones);
        tree.Select(hJones);
        HTREEITEM hCourse = tree.Child(hJones, TEXT("Welding I, AM - W1"));
        ASSERT_NE(nullptr, hCourse);
        // posted: the program's answer waits for its box
        ::PostMessage(TreeOf(hMain), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hCourse));
        const QLXTestBoxWatcher::Box box = watcher.Next();
        EXPECT_EQ(QLXString(TEXT("LUMTRAK")), box.tCaption);
        // the course list's gate, or the course's own when the tree reaches it first
        EXPECT_TRUE(box.tText == TEXT("Wait for HotSync to Finish Before Selecting Course") ||
                    box.tText == TEXT("Unexpected Error Attempting to Edit Course"))
            << box.tText;
        watcher.Press(box, IDOK);
        // the course's own gate reports its failed open after the refusal
        if (box.tText == TEXT("Unexpected Error Attempting to Edit Course"))
            watcher.Press(watcher.Next(), IDOK);
        watcher.ExpectNone(1000);
        EXPECT_FALSE(QLXWinFile::Exists(WeldingLock().c_str())) << "the course stays closed";
    }
    ::SetEvent(hGo);
    EXPECT_EQ(0u, hotsync.Wait());
    ::CloseHandle(hReached);
    ::CloseHandle(hGo);
    ChooseExit(hMain);
    EXPECT_EQ(0u, p.Wait(20000));
}
