// The main routine in this process, every later part replaced by a recording
// hook: the start-up and shut-down order, the switches, the registration of
// the report engine's libraries, the notifier link and the headless reports.
#include <objbase.h>

#include <algorithm>
#include <memory>
#include <set>

#include "exchange/cdburn/QLXCDBurn.h"
#include "framework/core/QLXDebugString.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKFile.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavEdition.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/services/LUMTRAKNotification.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgSplash.h"
#include "shell/mainwindow/LUMTRAKMainRoutine.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"

namespace lumtrakmaintest {

// The list of the living Recorder, or null. DebugSeen() is a plain function and cannot carry a
// pointer of its own, so it reaches the list through this global; only one recorder can listen at
// a time.
std::vector<QLXString>* pSeen = nullptr;

// A name that arrives while no recorder is alive is dropped.
void Seen(const QLXString& t)
{
    if (pSeen != nullptr)
        pSeen->push_back(t);
}

// Brings debug strings into the same list as the hooks. Steps such as "lumtrak.cpp:2252" and
// "DlgLUMTRAK::Stop()" have no hook and are seen only this way.
void DebugSeen(const TCHAR* pText)
{
    Seen(pText);
}

// Every hook records its name; the probe works unless bProbeFails.
class Recorder {
public:
    // Two hooks capture this object, so they must not outlive it; the destructor resets them. A
    // test that needs another behaviour replaces a hook after this constructor has run, or it
    // would be overwritten here.
    Recorder()
    {
        pSeen = &vSeen;
        pPrevious = QLXDebugStringHookSet(&DebugSeen);
        LUMTRAKMainHooks& h = lumtrakMainHooks();
        h.fCheckForUpdatesRun = [](bool) { Seen(TEXT("update")); };
        h.fUpdateServerSet = [](const TCHAR* p) { Seen(QLXString(TEXT("server ")) + p); };
        // Reads bProbeFails at the time of the call, so a test can set it after the recorder is
        // built.
        h.fReportEngineProbe = [this] {
            Seen(TEXT("probe"));
            if (bProbeFails)
                throw new QLXFatalError(TEXT("QLXCDORecordSet::QLXCDORecordSet()"), TEXT("No Report Engine"));
        };
        h.f7Init = [](LUMTRAKConfiguration&) { Seen(TEXT("7-init")); };
        h.f7Term = [] { Seen(TEXT("7-term")); };
        h.f9Init = [] { Seen(TEXT("9-init")); };
        h.f9Term = [] { Seen(TEXT("9-term")); };
        h.fxInit = [](LUMTRAKConfiguration&, bool) { Seen(TEXT("x-init")); };
        h.fxTerm = [] { Seen(TEXT("x-term")); };
        h.fyInit = [](LUMTRAKConfiguration&, bool) { Seen(TEXT("y-init")); };
        h.fyTerm = [] { Seen(TEXT("y-term")); };
        h.fCommonControlsCurrent = [this] {
            Seen(TEXT("comctl"));
            return bCommonControls;
        };
        // No menu is built, so the window has none in these runs; "menu-destroy" is still expected
        // at the end, with the null passed on.
        h.fMenuBarBuild = []() -> QLXMenu* {
            Seen(TEXT("menu"));
            return nullptr;
        };
        h.fMenuBarDestroy = [](QLXMenu*) { Seen(TEXT("menu-destroy")); };
        h.fInstallDemoCourses = [] { Seen(TEXT("demo")); };
        // Writes one line per course, for example "crosswalk HVAC|Heating Basics 111 " followed by
        // the output path, where the three digits are the three int arguments in order.
        h.fExecuteCrossWalk = [](LUMTRAKCourse& c, const TCHAR* pOut, int a, int b, int d) {
            TCHAR t[64];
            ::wsprintf(t, TEXT(" %d%d%d "), a, b, d);
            Seen(QLXString(TEXT("crosswalk ")) + QLXStringFromW(c.hdr.Course.tId.Get()) + TEXT("|") +
                 QLXStringFromW(c.hdr.Course.tName.Get()) + t + pOut);
        };
        // Only the number of courses is kept, so a summary over one course reads "summary 1 " and
        // the output name.
        h.fExecuteCrossWalkSummary = [](const std::vector<QLXString>& v, const TCHAR* pOut) {
            TCHAR t[32];
            ::wsprintf(t, TEXT("summary %d "), static_cast<int>(v.size()));
            Seen(t + QLXString(pOut));
        };
    }
    ~Recorder()
    {
        // The debug hook goes back first, so no debug string can come in through DebugSeen() for a
        // list about to vanish.
        QLXDebugStringHookSet(pPrevious);
        pSeen = nullptr;
        lumtrakMainHooksReset();
    }
    // The recorded names among these.
    std::vector<QLXString> Of(const std::set<QLXString>& sNames) const
    {
        // Keeps the recorded order and repeats, so a step that runs twice or too early fails the
        // comparison with the expected list.
        std::vector<QLXString> v;
        for (const QLXString& t : vSeen)
            if (sNames.count(t) != 0)
                v.push_back(t);
        return v;
    }
    std::vector<QLXString> Starting(const TCHAR* pPrefix) const
    {
        std::vector<QLXString> v;
        // rfind() with position 0 can match only at the start, which makes this a plain "begins
        // with" test.
        for (const QLXString& t : vSeen)
            if (t.rfind(pPrefix, 0) == 0)
                v.push_back(t);
        return v;
    }

    std::vector<QLXString> vSeen;
    bool bProbeFails = false;
    bool bCommonControls = true;

private:
    QLXDebugStringHook pPrevious = nullptr;
};

// Of() passes only these names. Other debug strings and the "server " and "crosswalk " lines are
// left out, so a new step has to be added here before any expected list can check it.
const std::set<QLXString> kSteps = {TEXT("update"), TEXT("probe"), TEXT("x-init"), TEXT("y-init"), TEXT("comctl"),
    TEXT("demo"), TEXT("menu"), TEXT("7-init"), TEXT("9-init"), TEXT("main window"), TEXT("9-term"), TEXT("x-term"),
    TEXT("y-term"), TEXT("7-term"), TEXT("lumtrak.cpp:2252"), TEXT("DlgLUMTRAK::Stop()"), TEXT("lumtrak.cpp:2261"),
    TEXT("menu-destroy")};

// The program folder beside this test: where the notifier and the support libraries are looked for.
QLXString TestFolder()
{
    return QLXApp::Directory();
}

// While alive "Zuvi\LUMNotif.dll" beside the test program is the named build.
class NotifierPlaced {
public:
    // Takes the build from "notif\<variant>" beside the test and points the notifier's log into a
    // temporary folder. It must be made before the start-up code that looks for the notifier.
    explicit NotifierPlaced(const TCHAR* pVariant)
    {
        tZuvi = TestFolder() + TEXT("\\Zuvi");
        ::CreateDirectory(tZuvi.c_str(), nullptr);
        tTarget = tZuvi + TEXT("\\LUMNotif.dll");
        const QLXString tSource = TestFolder() + TEXT("\\notif\\") + pVariant + TEXT("\\LUMNotif.dll");
        // FALSE lets the copy overwrite a file that an earlier run left behind.
        EXPECT_TRUE(::CopyFile(tSource.c_str(), tTarget.c_str(), FALSE)) << "error " << ::GetLastError();
        ::SetEnvironmentVariable(TEXT("QLX_NOTIF_LOG"), (dir / TEXT("notif.log")).c_str());
    }
    // The file goes before the folder, since RemoveDirectory takes only an empty one. Windows does
    // not delete a DLL that is still loaded, so the notifier link has to end before this object
    // does.
    ~NotifierPlaced()
    {
        ::SetEnvironmentVariableA("QLX_NOTIF_LOG", nullptr);
        ::SetEnvironmentVariableA("QLX_NOTIF_ANSWER", nullptr);
        ::DeleteFile(tTarget.c_str());
        ::RemoveDirectory(tZuvi.c_str());
    }
    std::string Log() const
    {
        // Without a log file the answer is an empty text, so a notifier that was never called
        // simply fails the search in the test.
        return QLXTestFileExists(dir / TEXT("notif.log")) ? QLXTestReadFile(dir / TEXT("notif.log")) : "";
    }

private:
    QLXTestTempDir dir;
    QLXString tZuvi, tTarget;
};

// The routine works on globals of this process, which would carry over from test to test. SetUp
// and TearDown therefore put the flags, the report name and the window pointers back to a known
// state.
class MainRoutineTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        // The base comes first and the sandbox before the data folder; TearDown takes them down in
        // the opposite order.
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<lumnavtest::DataFolder>();
        // Configured already, over the test data folder: no first-run dialog.
        pSandbox->MakeFolder(pSandbox->Program());
        // The settings file names the data folder for both paths, so the sandbox and the folder
        // must exist by now.
        pSandbox->WriteText(pSandbox->Program() + TEXT("\\LUMTRAKUsers.ini"),
                            "[Default]\r\nIsConfigured=true\r\nPathToFiles=" + QLXTestNarrow(pData->Path()) +
                                "\r\nPathToTaskList=" + QLXTestNarrow(pData->Path()) + "\r\n");
        // The configuration already in memory is marked as well, as the text just written changes
        // only the file.
        pLUMTRAKConfiguration->bIsConfigured = 1;
        // These flags hold for the life of the process, so each start within one test program has
        // to begin with them cleared.
        DlgLUMTRAK::OnceFlagsReset();
        tLUMTRAKReportName.clear();
        bLUMTRAKShowIds = false;
        bLUMTRAKDLLsRegistered = false;
    }
    void TearDown() override
    {
        // The main window is deleted while the settings and the course folder still exist.
        Forget();
        LUMTRAKFile::OpenReadOnlySet(false);
        lumtrakSelectedFile = nullptr;
        tLUMTRAKReportName.clear();
        bLUMTRAKShowIds = false;
        bLUMTRAKDLLsRegistered = false;
        // A run leaves its own title on the application object, and one test clears it, so the
        // test program's title is put back for those that follow.
        pQLXApp->TitleSet(TEXT("Toolkit Test"));
        QLXLogTestEnable(false);
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }

    void Forget()
    {
        // Deleting null does nothing, so a test may call this after each run and TearDown may call
        // it once more.
        delete pShown;
        pShown = nullptr;
        pLUMTRAKMainWindow = nullptr;
        // The shut-down normally leaves this null. A start that ends early does not get that far,
        // and the object is freed here so that the next run begins without one.
        delete pLUMTRAKCDBurn;
        pLUMTRAKCDBurn = nullptr;
    }
    // Runs the routine; the main window, once up, is recorded and closed.
    int Run(const TCHAR* pCommandLine, Recorder& r)
    {
        // The callback is offered the dialogs that come up during the run. One that is not the
        // main window is left alone, so a test that expects another dialog has to install its own
        // answer.
        qlxui::ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            auto* pMain = dynamic_cast<DlgLUMTRAK*>(pDialog);
            if (pMain == nullptr)
                return;
            // Kept for Forget(), which deletes the dialog after the routine has returned.
            pShown = pMain;
            // Goes into the same list as the hooks, which gives the window its place in the
            // expected order.
            Seen(TEXT("main window"));
            // The window's state is taken before WM_CLOSE is sent, since afterwards the handle no
            // longer names a window.
            bMenuAttached = ::GetMenu(hWnd) != nullptr;
            hIcon = reinterpret_cast<HICON>(::GetClassLongPtr(hWnd, GCLP_HICON));
            bWorkersOwned = QLXThrWindowOwner() == hWnd;
            // The splash shows over the window within a tenth of a second.
            if (iCloseAfterMs > 0)
                QLXApp::ExecMessageAvail(iCloseAfterMs);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        (void)r;
        // Blocks until the callback has closed the window, or returns earlier when a switch or a
        // failure ends the start. The recorder is a parameter only so that a caller must have one
        // alive.
        return lumtrakMainRoutine(*pQLXApp, pCommandLine);
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<lumnavtest::DataFolder> pData;
    // The routine stops its main dialog but does not delete it; the test does.
    DlgLUMTRAK* pShown = nullptr;
    bool bMenuAttached = false;
    bool bWorkersOwned = false;
    HICON hIcon = nullptr;
    // Milliseconds for which messages are handled before the window is closed; 0 closes it at
    // once.
    DWORD iCloseAfterMs = 0;
};

} // namespace lumtrakmaintest

using namespace lumtrakmaintest;

TEST_F(MainRoutineTest, StartsAndEndsInItsOrder)
{
    // The parts do not end in the mirror image of their start: x, y, 7 and 9 start in that order,
    // while 9 ends first, then x, y and 7. Swapping two of them in the routine fails this list.
    const std::vector<QLXString> vNormal = {TEXT("probe"), TEXT("x-init"), TEXT("y-init"), TEXT("comctl"),
        TEXT("menu"), TEXT("7-init"), TEXT("9-init"), TEXT("main window"), TEXT("9-term"), TEXT("x-term"),
        TEXT("y-term"), TEXT("7-term"), TEXT("lumtrak.cpp:2252"), TEXT("DlgLUMTRAK::Stop()"),
        TEXT("lumtrak.cpp:2261"), TEXT("menu-destroy")};
    struct Case {
        const TCHAR* pCommandLine;
        bool bCommonControls;
        int iExit;
        std::vector<QLXString> vSteps;
    };
    const std::vector<Case> vCases = {
        {TEXT("LUMTRAKW.exe"), true, 0, vNormal},
        // Without a course path "-Report" changes nothing.
        {TEXT("LUMTRAKW.exe -Report CurrCrossWalk"), true, 0, vNormal},
        // The update switch ends before COM, the settings and any window.
        {TEXT("LUMTRAKW.exe -Update"), true, 0, {TEXT("update")}},
        {TEXT("LUMTRAKW.exe -UpdateServer updates.example"), true, 0, {TEXT("update")}},
        // An old common-controls library: a message and the end, nothing shut down.
        {TEXT("LUMTRAKW.exe"), false, 0, {TEXT("probe"), TEXT("x-init"), TEXT("y-init"), TEXT("comctl")}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(QLXTestNarrow(c.pCommandLine));
        // SetUp runs once for the whole table, so each case clears the once-only flags again.
        DlgLUMTRAK::OnceFlagsReset();
        QLXTestBoxes boxes;
        Recorder r;
        // Takes effect although the hook is already installed, because the hook reads the member
        // when it is called.
        r.bCommonControls = c.bCommonControls;
        EXPECT_EQ(c.iExit, Run(c.pCommandLine, r));
        EXPECT_EQ(c.vSteps, r.Of(kSteps));
        // Holds on each path: after a normal close, after the update switch and after the early
        // end.
        EXPECT_EQ(nullptr, pDlgLUMTRAK);
        // An old library ends the routine at once: nothing is shut down.
        EXPECT_EQ(c.bCommonControls, pLUMTRAKCDBurn == nullptr);
        EXPECT_EQ(nullptr, pLUMTRAKNotification);
        EXPECT_EQ(c.bCommonControls ? 0u : 1u, boxes.Count());
        // The first box is read only if there is one, as a failed EXPECT on the count does not
        // stop the test.
        if (!c.bCommonControls && boxes.Count() == 1) {
            EXPECT_EQ(TEXT("Please install a newer version of COMCTL32.DLL"), boxes.Shown()[0].tText);
        }
        // Only the cases with the full list of steps bring up a window, so only they have an icon
        // and an owner to check.
        if (c.vSteps == vNormal) {
            EXPECT_NE(nullptr, hIcon) << "the window carries icon \"A\"";
            EXPECT_TRUE(bWorkersOwned) << "the worker windows are owned by the main window";
            EXPECT_STREQ(TEXT("LUMTrak"), pQLXApp->Title());
            EXPECT_TRUE(lumnavtest::SemaphoresFree());
        }
        Forget();
        // Cleared so that the next case cannot pass with the icon of this one.
        hIcon = nullptr;
    }
}

TEST_F(MainRoutineTest, SwitchesTakeTheirArgumentsAndReportTheRest)
{
    struct Case {
        const TCHAR* pCommandLine;
        // -1 lets the start go on; any other value is the exit code with which the routine ends,
        // such as 0 after an update.
        int iExit;
        std::vector<QLXString> vBoxes;   // texts, each captioned "Debug" unless it names a setting
        std::vector<QLXString> vHooks;
        bool bReadOnly, bShowIds;
        const TCHAR* pReport;
    };
    // "-p" is matched by its case, so "-P" is refused, while "-READONLY" and "-showids" work in
    // either case. A switch short of its arguments is refused, and what follows is then judged by
    // itself: "-regedit ForceWidth" gives two boxes. "-Update" ends the parsing, so a "-ShowIds"
    // behind it is not taken.
    const std::vector<Case> vCases = {
        {TEXT("p.exe -p"), -1, {}, {}, false, false, TEXT("")},
        {TEXT("p.exe -P"), -1, {TEXT("Illegal Argument: -P")}, {}, false, false, TEXT("")},
        {TEXT("p.exe -readonly"), -1, {}, {}, true, false, TEXT("")},
        {TEXT("p.exe -READONLY -ShowIds"), -1, {}, {}, true, true, TEXT("")},
        {TEXT("p.exe -regedit ForceWidth 1024"), -1, {}, {}, false, false, TEXT("")},
        {TEXT("p.exe -regedit NoSuchSetting 1"), -1, {TEXT("Bad Field/Value: 'NoSuchSetting', '1'")}, {}, false,
         false, TEXT("")},
        {TEXT("p.exe -regedit ForceWidth"), -1, {TEXT("Illegal Argument: -regedit"), TEXT("Illegal Argument: ForceWidth")},
         {}, false, false, TEXT("")},
        {TEXT("p.exe -Report CurrCrossWalk"), -1, {}, {}, false, false, TEXT("CurrCrossWalk")},
        {TEXT("p.exe -report"), -1, {TEXT("Illegal Argument: -report")}, {}, false, false, TEXT("")},
        {TEXT("p.exe -showids"), -1, {}, {}, false, true, TEXT("")},
        {TEXT("p.exe -Update -ShowIds"), 0, {}, {TEXT("update")}, false, false, TEXT("")},
        {TEXT("p.exe -UpdateServer updates.example"), 0, {}, {TEXT("server updates.example"), TEXT("update")}, false,
         false, TEXT("")},
        {TEXT("p.exe -ShowIds -UpdateServer"), -1, {TEXT("Illegal Argument: -UpdateServer")}, {}, false, true,
         TEXT("")},
        {TEXT("p.exe Welding -ShowIds"), -1, {TEXT("Illegal Argument: Welding")}, {}, false, true, TEXT("")},
    };
    // With no title set, the caption expected below is just "Debug". The next test leaves the
    // title alone and therefore only looks for that word within the caption.
    pQLXApp->TitleSet(nullptr);
    pLUMTRAKConfiguration->Init(true);
    for (const Case& c : vCases) {
        SCOPED_TRACE(QLXTestNarrow(c.pCommandLine));
        // The three results are globals that a switch sets, so each case starts from their unset
        // values.
        LUMTRAKFile::OpenReadOnlySet(false);
        bLUMTRAKShowIds = false;
        tLUMTRAKReportName.clear();
        QLXTestBoxes boxes;
        Recorder r;
        EXPECT_EQ(c.iExit, lumtrakProcessArgs(*pQLXApp, c.pCommandLine));
        std::vector<QLXString> vTexts;
        for (const QLXTestBoxes::Box& b : boxes.Shown()) {
            vTexts.push_back(b.tText);
            // Only the refused arguments are held to the caption; the bad setting's box is
            // compared by its text alone.
            if (b.tText.rfind(TEXT("Illegal Argument"), 0) == 0) {
                EXPECT_EQ(TEXT("Debug"), b.tCaption);
            }
        }
        EXPECT_EQ(c.vBoxes, vTexts);
        // The update and server lines are gathered separately and the server is put in front, as
        // in the table. This compares which hooks ran and with what text, not which ran first.
        std::vector<QLXString> vHooks = r.Starting(TEXT("update"));
        for (const QLXString& t : r.Starting(TEXT("server ")))
            vHooks.insert(vHooks.begin(), t);
        EXPECT_EQ(c.vHooks, vHooks);
        EXPECT_EQ(c.bReadOnly, LUMTRAKFile::OpenReadOnly());
        EXPECT_EQ(c.bShowIds, bLUMTRAKShowIds);
        EXPECT_EQ(QLXString(c.pReport), tLUMTRAKReportName);
    }
    // Set to 0 first, so the 1024 can come only from the switch.
    pLUMTRAKConfiguration->uForceWidth = 0;
    QLXTestBoxes boxes;
    lumtrakProcessArgs(*pQLXApp, TEXT("p.exe -regedit ForceWidth 1024"));
    EXPECT_EQ(1024u, pLUMTRAKConfiguration->uForceWidth) << "the setting is set";
    // Put back, since the configuration object is used by later tests too.
    pLUMTRAKConfiguration->uForceWidth = 0;
}

TEST_F(MainRoutineTest, TheTeacherEditionTakesItsFirstExistingCourseFileOrAnyPathAfterAReport)
{
    QLXTestTempDir dir;
    const QLXString tCourse = dir / TEXT("W1 - Welding.lum");
    // A real course file, because a path is accepted without "-Report" only if it exists.
    lumnavtest::CourseWrite(tCourse, lumnavtest::Courses()[0]);
    const QLXString tOther = dir / TEXT("other.lum");
    // Exists but is no course: it is refused for coming second, before its content could matter.
    QLXTestWriteFile(tOther, "x");
    // Never created, which is what gets it refused.
    const QLXString tMissing = dir / TEXT("missing.lum");
    const QLXString tPattern = dir / TEXT("*.lum");
    // The file names contain blanks, so without the quotes one path would fall apart into several
    // arguments.
    auto q = [](const QLXString& t) { return TEXT("\"") + t + TEXT("\""); };
    struct Case {
        QLXString tCommandLine;
        std::vector<QLXString> vBoxes;  // each a debug box
        const TCHAR* pSelected;         // null: none
    };
    // The two refusals read differently: a path that names no file is shown in single quotes, a
    // surplus one without. The pattern shows that order counts, being accepted after "-Report" and
    // refused before it.
    const std::vector<Case> vCases = {
        {TEXT("p.exe ") + q(tCourse), {}, tCourse.c_str()},
        // A second file is refused; the first stays.
        {TEXT("p.exe ") + q(tCourse) + TEXT(" ") + q(tOther), {TEXT("Illegal Argument: ") + tOther}, tCourse.c_str()},
        {TEXT("p.exe ") + q(tMissing), {TEXT("Illegal Argument: '") + tMissing + TEXT("'")}, nullptr},
        // After "-Report" a path is taken as it is: a pattern for the report run.
        {TEXT("p.exe -Report CurrCrossWalk ") + q(tPattern), {}, tPattern.c_str()},
        {TEXT("p.exe ") + q(tPattern) + TEXT(" -Report CurrCrossWalk"), {TEXT("Illegal Argument: '") + tPattern + TEXT("'")},
         nullptr},
    };
    // Chooses the teacher edition, the one that takes a course from the command line; -1 further
    // down lifts the choice again.
    LUMNavWarehouseSet(0);
    pLUMTRAKConfiguration->Init(true);
    for (const Case& c : vCases) {
        SCOPED_TRACE(QLXTestNarrow(c.tCommandLine));
        // Cleared for each case, or the file taken by the one before would count as the first and
        // this one would be refused.
        lumtrakSelectedFile = nullptr;
        tLUMTRAKReportName.clear();
        QLXTestBoxes boxes;
        Recorder r;
        EXPECT_EQ(-1, lumtrakProcessArgs(*pQLXApp, c.tCommandLine.c_str()));
        std::vector<QLXString> vTexts;
        for (const QLXTestBoxes::Box& b : boxes.Shown()) {
            vTexts.push_back(b.tText);
            EXPECT_NE(QLXString::npos, b.tCaption.find(TEXT("Debug"))) << QLXTestNarrow(b.tCaption);
        }
        EXPECT_EQ(c.vBoxes, vTexts);
        // Null is handled apart on both sides, so lstrcmpi only gets real strings. It ignores
        // case, as Windows file names do.
        if (c.pSelected == nullptr)
            EXPECT_EQ(nullptr, lumtrakSelectedFile);
        else if (lumtrakSelectedFile == nullptr)
            ADD_FAILURE() << "no command-line course";
        else
            EXPECT_EQ(0, lstrcmpi(c.pSelected, lumtrakSelectedFile)) << QLXTestNarrow(lumtrakSelectedFile);
    }
    LUMNavWarehouseSet(-1);
    // The data-warehouse edition takes no course.
    lumtrakSelectedFile = nullptr;
    QLXTestBoxes boxes;
    lumtrakProcessArgs(*pQLXApp, (TEXT("p.exe ") + q(tCourse)).c_str());
    EXPECT_EQ(nullptr, lumtrakSelectedFile);
    // Stops here if there is no box, as the next check reads the first one.
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(TEXT("Illegal Argument: ") + tCourse, boxes.Shown()[0].tText);
}

TEST_F(MainRoutineTest, ASwitchThatFailsEndsTheRoutineWithCodeOne)
{
    QLXTestBoxes boxes;
    Recorder r;
    // Set after the recorder, which installs a hook of its own in the same place; the recorder's
    // destructor resets this one too.
    lumtrakMainHooks().fCheckForUpdatesRun = [](bool) {
        throw new QLXFatalError(TEXT("CheckForUpdates::Request()"), TEXT("Unable to connect"));
    };
    // The exception must not leave the routine: it becomes one message box and exit code 1.
    EXPECT_EQ(1, Run(TEXT("LUMTRAKW.exe -Update"), r));
    ASSERT_EQ(1u, boxes.Count()) << "shown once";
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(TEXT("Unable to connect")));
    // The replacing hook records nothing, so even "update" is absent and the list has to be empty.
    EXPECT_EQ(std::vector<QLXString>{}, r.Of(kSteps)) << "nothing else started";
}

TEST_F(MainRoutineTest, RegistersTheSupportLibrariesOnlyWhenTheEngineIsMissingAndNotSkipped)
{
    struct Case {
        bool bProbeFails;
        bool bSkip;
        bool bRegistered;
    };
    QLXTestTempDir dir;
    // The test library notes each registration and its own full path here, which tells later which
    // copy was loaded.
    const QLXString tLog = dir / TEXT("regsvr.log");
    ::SetEnvironmentVariable(TEXT("QLX_REGSVR_LOG"), tLog.c_str());
    // A copy in the current folder is never loaded.
    const QLXString tPlanted = dir / TEXT("expmod.dll");
    // If this copy were loaded, its path in the temporary folder would appear in the log and the
    // comparison with the program folder's path would fail.
    ASSERT_TRUE(::CopyFile((TestFolder() + TEXT("\\cdo32.dll")).c_str(), tPlanted.c_str(), FALSE));
    // The old folder is kept and set again before the test ends, since Windows does not remove a
    // directory that is a process's current one.
    TCHAR vCurrent[MAX_PATH];
    ::GetCurrentDirectory(MAX_PATH, vCurrent);
    ::SetCurrentDirectory(dir.Path().c_str());
    // Both lines name the copy in the program folder, and the removal has to follow the
    // registration.
    const std::string sOurs = "register " + QLXTestNarrow(TestFolder()) + "\\cdo32.dll\nunregister " +
                              QLXTestNarrow(TestFolder()) + "\\cdo32.dll\n";
    // All four combinations; only a failing probe without the skip setting leads to a
    // registration.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false},
                          Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "probe fails " << c.bProbeFails << ", skip " << c.bSkip);
        ::DeleteFile(tLog.c_str());
        // MainTerm() has to undo only what this pass registered, so the flag must not carry over
        // from the pass before.
        bLUMTRAKDLLsRegistered = false;
        Recorder r;
        r.bProbeFails = c.bProbeFails;
        pLUMTRAKConfiguration->bSkipDLLRegister = c.bSkip ? 1 : 0;
        MainInit0();
        EXPECT_EQ(c.bRegistered, bLUMTRAKDLLsRegistered);
        MainTerm();
        // Read after MainTerm(), when the log holds both lines. No file at all means that nothing
        // was registered, and that equals the empty text expected then.
        const std::string sLog = QLXTestFileExists(tLog) ? QLXTestReadFile(tLog) : "";
        EXPECT_EQ(c.bRegistered ? sOurs : "", sLog);
    }
    ::SetCurrentDirectory(vCurrent);
    ::SetEnvironmentVariableA("QLX_REGSVR_LOG", nullptr);
    pLUMTRAKConfiguration->bSkipDLLRegister = 0;
    bLUMTRAKDLLsRegistered = false;
}

TEST_F(MainRoutineTest, WithoutTheDataObjectTheProgramRegistersItAndUndoesThatAtExit)
{
    // MainInit0() is called directly here, so the test starts COM itself. A successful start, even
    // a repeated one, needs its own CoUninitialize, while a failed one must not get any; hence the
    // flag.
    const bool bCom = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // Puts the program's own hooks in place, so the probe really tries to create the data object.
    lumtrakMainHooksReset();
    // Takes away a registration that may be left on the machine, so that the first probe fails for
    // certain.
    lumtrakRegisterServerDll(TEXT("cdo32.dll"), false);
    const QLXString kMissing = TEXT("CDOInt::CDOInt()|Unable to create class factory: 0x80040154");
    EXPECT_EQ(kMissing, QLXTestThrown([] { lumtrakMainHooks().fReportEngineProbe(); })) << "not registered yet";
    // With the skip setting on, the failing probe would not lead to a registration.
    pLUMTRAKConfiguration->bSkipDLLRegister = 0;
    MainInit0();
    EXPECT_TRUE(bLUMTRAKDLLsRegistered);
    EXPECT_EQ(TEXT("(nothing thrown)"), QLXTestThrown([] { lumtrakMainHooks().fReportEngineProbe(); }))
        << "the data object is found after the program's own registration";
    MainTerm();
    // The same text as at the start shows that the end put the machine back to where it was.
    EXPECT_EQ(kMissing, QLXTestThrown([] { lumtrakMainHooks().fReportEngineProbe(); })) << "unregistered at exit";
    lumtrakMainHooksReset();
    if (bCom)
        ::CoUninitialize();
}

TEST_F(MainRoutineTest, WithoutTheNotifierNoLinkAndNoGate)
{
    // Its hooks take the place of the other parts, so the two calls below run without starting
    // those.
    Recorder r;
    MainInit1();
    // A notifier that is not there is no error: the start goes on and simply has no link.
    EXPECT_EQ(nullptr, pLUMTRAKNotification);
    MainTerm();
}

TEST_F(MainRoutineTest, ARefusingNotifierKeepsACourseFromOpening)
{
    // Placed before MainInit1(), which makes the link, and alive until the log has been read at
    // the end.
    NotifierPlaced placed(TEXT("edit"));
    ::SetEnvironmentVariableA("QLX_NOTIF_ANSWER", "no");
    Recorder r;
    MainInit1();
    ASSERT_NE(nullptr, pLUMTRAKNotification);
    {
        QLXTestBoxes boxes;
        // The navigation window lives in an inner scope and is gone before MainTerm() ends the
        // notifier link.
        lumnavtest::TestWindow w;
        LUMNavItem* pYear = lumnavtest::TestWindow::ChildNamed(w.Root(), TEXT("2007-2008"));
        ASSERT_NE(nullptr, pYear);
        // Each level is picked before the next is looked up among its children, from the year
        // through the teacher to the course.
        w.Pick(pYear);
        LUMNavItem* pJones = lumnavtest::TestWindow::ChildNamed(pYear, TEXT("Mary Jones"));
        ASSERT_NE(nullptr, pJones);
        w.Pick(pJones);
        LUMNavItem* pCourse = lumnavtest::TestWindow::ChildNamed(pJones, TEXT("Welding I, AM - W1"));
        ASSERT_NE(nullptr, pCourse);
        w.Pick(pCourse);
        // An opened course leaves a lock file beside it, so its absence shows that the refusal
        // came before the opening.
        EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf((*pData / TEXT("2007\\jones\\10101.lum")).c_str())
                                            .c_str()));
        EXPECT_EQ(nullptr, LUMNavCourse::pLastSelected);
        w.Pick(w.Root());
    }
    MainTerm();
    EXPECT_EQ(nullptr, pLUMTRAKNotification);
    // The log shows that the course stayed shut because the notifier was asked and refused, not
    // because the pick went astray.
    EXPECT_NE(std::string::npos, placed.Log().find("edit 1 Unexpected Error Attempting to Edit Course")) << placed.Log();
}

TEST_F(MainRoutineTest, ANotifierWithoutItsExportEndsTheStartWithCodeOne)
{
    NotifierPlaced placed(TEXT("bare"));
    QLXTestBoxes boxes;
    Recorder r;
    // This library can be loaded but lacks the entry the program needs. Unlike a missing library,
    // which is passed over, that ends the start.
    EXPECT_EQ(1, Run(TEXT("LUMTRAKW.exe"), r));
    ASSERT_EQ(1u, boxes.Count()) << "shown once";
    // The message carries the path that the program itself uses, so the expected text is built
    // from the same function.
    const QLXString tExpected = TEXT("Unable to load function address, File: '") + LUMTRAKNotification::Path() +
                                TEXT("', Entry: 'QLXLUMTRAKEdit'");
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(tExpected)) << QLXTestNarrow(boxes.Shown()[0].tText);
    EXPECT_EQ(nullptr, pShown) << "no main window";
    EXPECT_EQ(nullptr, pLUMTRAKNotification);
    delete pLUMTRAKCDBurn;
    // Cleared so that Forget() in TearDown does not delete it a second time.
    pLUMTRAKCDBurn = nullptr;
}

TEST_F(MainRoutineTest, HeadlessReportsNameTheirOutputAfterTheCourse)
{
    QLXTestTempDir dir;
    // With its texts left empty the course brings no id or name of its own, so both have to come
    // from the file name.
    const lumnavtest::CourseSpec spec{L"", L"", L"", L"", L"", false, false};
    const QLXString tBare = dir / TEXT("HVAC 101 -  Heating Basics.lum");
    lumnavtest::CourseWrite(tBare, spec);
    // The output takes the course's path without ".lum", then a dash, the report name as it was
    // typed, and ".pdf".
    const QLXString tOutput = dir / TEXT("HVAC 101 -  Heating Basics");
    const std::string sOut = QLXTestNarrow(tOutput);
    struct Case {
        const TCHAR* pPath;
        const TCHAR* pName;
        std::vector<std::string> vCalls;
        std::vector<QLXString> vBoxes;
    };
    const QLXString tPattern = dir / TEXT("*.lum");
    const QLXString tNone = dir / TEXT("*.none");
    // "HVAC 101 -  Heating Basics" gives the id "HVAC" and the name "Heating Basics", without the
    // extra blank. The digits tell the variants apart: 111 plain, 010 condensed, 000 summary.
    // "CurrCrossWalk-Summary" runs per course, while "CurrCrossWalkSummary" makes one report over
    // all of them, in a file named without a folder.
    const std::vector<Case> vCases = {
        {tBare.c_str(), TEXT("CurrCrossWalk"), {"crosswalk HVAC|Heating Basics 111 " + sOut + "-CurrCrossWalk.pdf"}, {}},
        {tBare.c_str(), TEXT("currcrosswalk-condensed"),
         {"crosswalk HVAC|Heating Basics 010 " + sOut + "-currcrosswalk-condensed.pdf"}, {}},
        {tBare.c_str(), TEXT("CurrCrossWalk-Summary"),
         {"crosswalk HVAC|Heating Basics 000 " + sOut + "-CurrCrossWalk-Summary.pdf"}, {}},
        {tBare.c_str(), TEXT("CurrCrossWalkSummary"), {"summary 1 CurrCrossWalkSummary.pdf"}, {}},
        {tBare.c_str(), TEXT("Roster"), {}, {TEXT("Illegal Report Name: Roster")}},
        {tPattern.c_str(), TEXT("CurrCrossWalkSummary"), {"summary 1 CurrCrossWalkSummary.pdf"}, {}},
        // A pattern matching nothing still runs the summary, over no course.
        {tNone.c_str(), TEXT("CurrCrossWalkSummary"), {"summary 0 CurrCrossWalkSummary.pdf"}, {}},
        {tNone.c_str(), TEXT("CurrCrossWalk"), {}, {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(QLXTestNarrow(c.pName));
        QLXTestBoxes boxes;
        Recorder r;
        lumtrakReportHeadless(c.pPath, c.pName);
        std::vector<std::string> vCalls;
        // Both kinds of line are picked in one pass, which keeps the order in which they were
        // recorded.
        for (const QLXString& t : r.vSeen)
            if (t.rfind(TEXT("crosswalk "), 0) == 0 || t.rfind(TEXT("summary "), 0) == 0)
                vCalls.push_back(QLXTestNarrow(t));
        EXPECT_EQ(c.vCalls, vCalls);
        std::vector<QLXString> vTexts;
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vTexts.push_back(b.tText);
        EXPECT_EQ(c.vBoxes, vTexts);
        // Each report has to give its course back; a lock left behind would also be in the way of
        // the next case.
        EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tBare.c_str()).c_str()));
    }
}

// The teacher edition's command line: a course file, or "-Report" with a
// name before a course file or pattern.
TEST_F(MainRoutineTest, TheTeacherEditionOpensItsCourseOrRunsTheReportWithoutAWindow)
{
    // In the course folder (the settings' PathToFiles): no question where a course goes.
    const QLXString tWelding = *pData / TEXT("W1 - Welding.lum");
    lumnavtest::CourseWrite(tWelding, lumnavtest::Courses()[0]);
    lumnavtest::CourseWrite(*pData / TEXT("C3 - Carpentry.lum"), lumnavtest::Courses()[2]);
    const QLXString tPattern = *pData / TEXT("*.lum");
    // The headless run starts and ends the same parts as a window run, but without "demo", the
    // menu steps, the window and its stop.
    const std::vector<QLXString> vHeadless = {TEXT("probe"), TEXT("x-init"), TEXT("y-init"), TEXT("comctl"),
        TEXT("7-init"), TEXT("9-init"), TEXT("9-term"), TEXT("x-term"), TEXT("y-term"), TEXT("7-term"),
        TEXT("lumtrak.cpp:2252"), TEXT("lumtrak.cpp:2261")};
    // Differs from the first test's list by "demo", which comes after the common-controls check
    // and before the menu.
    const std::vector<QLXString> vWindow = {TEXT("probe"), TEXT("x-init"), TEXT("y-init"), TEXT("comctl"),
        TEXT("demo"), TEXT("menu"), TEXT("7-init"), TEXT("9-init"), TEXT("main window"), TEXT("9-term"),
        TEXT("x-term"), TEXT("y-term"), TEXT("7-term"), TEXT("lumtrak.cpp:2252"), TEXT("DlgLUMTRAK::Stop()"),
        TEXT("lumtrak.cpp:2261"), TEXT("menu-destroy")};
    struct Case {
        QLXString tCommandLine;
        std::vector<QLXString> vSteps;
        // The number of courses reported: the two files written above for the pattern, one for a
        // single path, none when the window opens instead.
        size_t iReports;
        std::vector<QLXString> vBoxes;
    };
    const std::vector<Case> vCases = {
        // The pattern after the report: every course of the folder, no window, no demonstration courses.
        {TEXT("LUMTRAK.exe -Report CurrCrossWalk \"") + tPattern + TEXT("\""), vHeadless, 2, {}},
        {TEXT("LUMTRAK.exe -Report CurrCrossWalk \"") + tWelding + TEXT("\""), vHeadless, 1, {}},
        // Before the report the pattern names no file: the main window opens as usual.
        {TEXT("LUMTRAK.exe \"") + tPattern + TEXT("\" -Report CurrCrossWalk"), vWindow, 0,
         {TEXT("Illegal Argument: '") + tPattern + TEXT("'")}},
        // A course alone opens in the main window; closing it ends the program.
        {TEXT("LUMTRAK.exe \"") + tWelding + TEXT("\""), vWindow, 0, {}},
    };
    LUMNavWarehouseSet(0);
    // Half a second with messages handled, so the splash, due after a tenth of a second, comes up
    // over the open window before it closes.
    iCloseAfterMs = 500;
    for (const Case& c : vCases) {
        SCOPED_TRACE(QLXTestNarrow(c.tCommandLine));
        DlgLUMTRAK::OnceFlagsReset();
        // The selected file outlasts a run, and a leftover one would make the next case's path a
        // second file.
        lumtrakSelectedFile = nullptr;
        tLUMTRAKReportName.clear();
        QLXTestBoxes boxes;
        Recorder r;
        EXPECT_EQ(0, Run(c.tCommandLine.c_str(), r));
        EXPECT_EQ(c.vSteps, r.Of(kSteps));
        // The blank after the word keeps to the lines written per course.
        EXPECT_EQ(c.iReports, r.Starting(TEXT("crosswalk ")).size());
        std::vector<QLXString> vTexts;
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            vTexts.push_back(b.tText);
        EXPECT_EQ(c.vBoxes, vTexts);
        // Holds for the headless report and for the course opened in the window: the end of the
        // program releases the file.
        EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tWelding.c_str()).c_str()));
        Forget();
    }
    LUMNavWarehouseSet(-1);
}

TEST_F(MainRoutineTest, TheExportMenuHasTheCDItemOnlyWithARecorder)
{
    const QLXString tStandIn = TestFolder() + TEXT("\\cdburn\\QLXCDBURN.DLL");
    // The former server is kept and set again at the end, as the choice holds for the whole
    // process.
    const TCHAR* pPrevious = QLXCDBurnServerSet(tStandIn.c_str());
    // Help > About as the program's wiring installs it.
    const DlgCommandFn pAboutBefore = DlgCommandSeamSet(DlgCommand::About, &menuAbout);
    // The test library answers from this variable whether there is a recorder, so one build serves
    // both passes.
    for (const char* pDrive : {"yes", "no"}) {
        SCOPED_TRACE(pDrive);
        ::SetEnvironmentVariableA("QLX_CDBURN_DRIVE", pDrive);
        DlgLUMTRAK::OnceFlagsReset();
        Recorder r;
        // the main window's own menu bar
        lumtrakMainHooks().fMenuBarBuild = nullptr;
        // With both menu hooks empty the window builds and destroys its own menu bar, which the
        // recorder's hooks would have replaced.
        lumtrakMainHooks().fMenuBarDestroy = nullptr;
        bool bItem = false, bAbout = false;
        // Used in place of Run() because two dialogs need an answer. The About box opens from
        // within the main window's turn, so this callback is entered a second time while the first
        // call is still waiting.
        qlxui::ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            if (dynamic_cast<DlgAbout*>(pDialog) != nullptr) {
                bAbout = true;
                // Without this the modal About box would not return and the main window would
                // never be closed.
                pDialog->EndDialog(hWnd, 0);
                return;
            }
            if (dynamic_cast<DlgLUMTRAK*>(pDialog) == nullptr)
                return;
            pShown = static_cast<DlgLUMTRAK*>(pDialog);
            bMenuAttached = ::GetMenu(hWnd) != nullptr;
            // An item that was left out of the menu has no slot. This is asked while the window is
            // up, as the slots are gone with the menu bar.
            bItem = DlgMenuSlot(DlgCommand::BurnToCD) != nullptr;
            // Help > About through the menu bar's own routing.
            DlgCommandRun(DlgCommand::About, DlgMenuSlot(DlgCommand::About));
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(0, lumtrakMainRoutine(*pQLXApp, TEXT("LUMTRAKW.exe")));
        EXPECT_TRUE(bMenuAttached);
        EXPECT_EQ(std::string(pDrive) == "yes", bItem);
        EXPECT_TRUE(bAbout);
        // A slot that still answered here would refer to a menu that has been destroyed.
        EXPECT_EQ(nullptr, DlgMenuSlot(DlgCommand::About)) << "the menu bar is gone";
        Forget();
    }
    ::SetEnvironmentVariableA("QLX_CDBURN_DRIVE", nullptr);
    QLXCDBurnServerSet(pPrevious);
    DlgCommandSeamSet(DlgCommand::About, pAboutBefore);
}

// The splash is made on a thread of its own over the main window, which the
// user may close meanwhile: made over a window that is gone it shows no box
// and knows to go at once; over a live one it is owned by it.
TEST(DlgSplash, IsOwnedByTheMainWindowAndShowsNoBoxWhenThatHasGone)
{
    for (const bool bGone : {false, true}) {
        SCOPED_TRACE(bGone ? "the main window has gone" : "the main window is up");
        // A plain popup is enough, as the splash only needs a window handle to be owned by.
        HWND hMain = ::CreateWindowEx(0, TEXT("STATIC"), TEXT("main"), WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                      ::GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(nullptr, hMain);
        // The handle value is kept after the window is destroyed, so the splash is given one that
        // no longer names a window.
        if (bGone)
            ::DestroyWindow(hMain);
        QLXTestBoxes boxes;
        DlgSplash splash(hMain);
        // Not modal, so Show() returns and the checks can run while the splash is up.
        splash.ModalSet(false);
        splash.Show();
        ASSERT_NE(nullptr, splash.Handle());
        EXPECT_EQ(0u, boxes.Count());
        EXPECT_EQ(bGone, splash.OwnerGone());
        if (!bGone) {
            EXPECT_EQ(hMain, ::GetWindow(splash.Handle(), GW_OWNER));
        }
        // The splash closes before its owner, since destroying an owner window also destroys the
        // windows it owns.
        splash.Close();
        if (!bGone)
            ::DestroyWindow(hMain);
    }
}

TEST(DlgAbout, ADecodedTextShowsOneRowPerLine)
{
    struct Case {
        const wchar_t* pText;
        std::vector<QLXString> vRows;
    };
    // There is one row more than there are line feeds: a feed at the end gives a last empty row,
    // and an empty text gives one empty row rather than none.
    for (const Case& c : {Case{L"One line", {TEXT("One line")}}, Case{L"Two\nlines", {TEXT("Two"), TEXT("lines")}},
                          Case{L"Ends in a feed\n", {TEXT("Ends in a feed"), TEXT("")}}, Case{L"", {TEXT("")}}}) {
        SCOPED_TRACE(QLXTestNarrow(QLXStringFromW(c.pText)));
        EXPECT_EQ(c.vRows, DlgAbout::Lines(c.pText));
    }
}

TEST(QLXUnscramble, RestoresWhatWasScrambledAndCutsAtItsLimit)
{
    // Being constexpr, the scrambling is done while compiling; the next check looks at the stored
    // data itself.
    constexpr QLXScrambled s(L"Quillfeather Software");
    EXPECT_NE(L'Q', static_cast<wchar_t>(s.vData[0])) << "kept scrambled";
    QLXUnscramble u;
    wchar_t* p = u.Decode(s);
    EXPECT_STREQ(L"Quillfeather Software", p);
    // The position in the middle shows that the whole text is wiped, not merely cut off by a zero
    // at the start.
    lumtrakWipeString(p);
    EXPECT_EQ(L'\0', p[0]);
    EXPECT_EQ(L'\0', p[5]);
    // Decode() hands over an array that belongs to the caller, and wiping does not free it.
    delete[] p;
    std::vector<uint16_t> vLong(400);
    // Applying the same key twice gives the character back, so each of the 400 places decodes to
    // "x". No zero ends the text early, and the length found can come only from the limit.
    for (size_t i = 0; i < vLong.size(); ++i)
        vLong[i] = static_cast<uint16_t>(L'x' ^ qlxscramble::Key(i));
    p = u.Decode(vLong.data(), vLong.size());
    EXPECT_EQ(QLXUnscramble::MaxChars, std::wcslen(p));
    delete[] p;
}

TEST_F(MainRoutineTest, AboutShowsTitleNoticesAndTheDecodedRows)
{
    int iTexts = 0;
    QLXString tTitle;
    // The About box is modal, so it is read and ended from here while lumtrakAboutShow() waits.
    qlxui::ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        TCHAR t[128] = {};
        ::GetWindowText(hWnd, t, 128);
        tTitle = t;
        // Everything but buttons counts as a text, so a further control of another kind would
        // change the total.
        for (QLXDlgItem* p : pDialog->Items())
            iTexts += dynamic_cast<QLXDlgButton*>(p) == nullptr ? 1 : 0;
        pDialog->EndDialog(hWnd, 0);
    });
    lumtrakAboutShow();
    EXPECT_EQ(TEXT("About LUMTRAK"), tTitle);
    // One title, three notices and four decoded rows make 8; a row added to the decoded text has
    // to be added here as well.
    EXPECT_EQ(4 + 4, iTexts) << "title, three notices, four decoded rows";
}
