// The teacher edition in this process: its demonstration courses, its one
// course list over the course folder, the course file named on the command
// line with the question where that file goes when it is closed, and the
// export of the whole list.
#include <commctrl.h>

#include <memory>

#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXToolBar.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKFile.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavEdition.h"
#include "shell/services/LUMTRAKDemoCourses.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/LUMTRAKNotifierLink.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgFileLocation.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgMedia.h"
#include "shell/mainwindow/DlgToolBar.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"
#include "tests/support/LUMTestNotifier.h"
#include "tests/support/QLXTestFolderPicker.h"

namespace teachertest {

using lumnavtest::TestWindow;

// Lets a single comparison check the number, order and wording of the boxes.
std::vector<QLXString> Texts(const QLXTestBoxes& boxes)
{
    std::vector<QLXString> v;
    for (const QLXTestBoxes::Box& b : boxes.Shown())
        v.push_back(b.tText);
    return v;
}

using Gate = LUMTestNotifier;

// Finds the button by its exact caption and sends the dialog the WM_COMMAND that a real click
// would cause. SendMessage waits, so the dialog has handled the click when this returns. A caption
// that is not found fails the test instead of passing silently.
void Click(QLXDlg* pDialog, const TCHAR* pCaption)
{
    for (QLXDlgItem* p : pDialog->Items())
        if (dynamic_cast<QLXDlgButton*>(p) != nullptr && QLXString(p->Title()) == pCaption) {
            ::SendMessage(pDialog->Handle(), WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED),
                          reinterpret_cast<LPARAM>(p->Handle()));
            return;
        }
    ADD_FAILURE() << "no button " << QLXTestNarrow(pCaption);
}

// The padding spaces belong to the captions and count in the comparison. The table of closing
// cases also compares kLeave by address, so it has to use these constants and not equal literals.
const TCHAR* const kLeave = TEXT("Leave File in Current Location");
const TCHAR* const kClasses = TEXT("    Store File with Classes   ");
const TCHAR* const kTaskLists = TEXT("     Store With Task Lists    ");
const TCHAR* const kDontShow = TEXT("Don't show this dialog again");

// The teacher edition over a flat course folder (Carpentry and Welding), a
// task-list folder and a folder elsewhere; the main window runs with its
// own menu bar.
class TeacherTest : public qlxui::UiTest {
protected:
    // The sandbox comes before the settings are changed, and the folders before the courses
    // written into them.
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<lumnavtest::DataFolder>();
        for (const QLXString& t : {Courses(), Tasks(), Elsewhere()})
            QLXWinFile::CreateDirectory(t.c_str());
        // Inside this class a bare Courses() is the folder; lumnavtest::Courses() is the set of
        // sample courses. Number 0 is Welding, 1 Auto Body and 2 Carpentry.
        lumnavtest::CourseWrite(Courses() + TEXT("\\10101.lum"), lumnavtest::Courses()[0]);
        lumnavtest::CourseWrite(Courses() + TEXT("\\30303.lum"), lumnavtest::Courses()[2]);
        ::lstrcpyn(pLUMTRAKConfiguration->tPathToFiles, Courses().c_str(), LUMTRAKConfiguration::TextChars);
        ::lstrcpyn(pLUMTRAKConfiguration->tPathToTaskList, Tasks().c_str(), LUMTRAKConfiguration::TextChars);
        // Zero lets the file location question appear; a test that ticks its box leaves 1 here.
        pLUMTRAKConfiguration->bDontShowMoveDialog = 0;
        LUMNavWarehouseSet(0);
        lumtrakSelectedFile = nullptr;
    }
    void TearDown() override
    {
        // The selected file and the warehouse setting are shared by the whole process, so they are
        // reset for the tests that follow.
        lumtrakSelectedFile = nullptr;
        LUMNavWarehouseSet(-1);
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }
    QLXString Courses() const { return dir / TEXT("courses"); }
    QLXString Tasks() const { return dir / TEXT("tasks"); }
    QLXString Elsewhere() const { return dir / TEXT("elsewhere"); }
    // Auto Body, written outside the course folder.
    QLXString Outside()
    {
        // Written again on each call, because an earlier run may have moved the file away.
        const QLXString t = Elsewhere() + TEXT("\\20202.lum");
        lumnavtest::CourseWrite(t, lumnavtest::Courses()[1]);
        return t;
    }

    // One run of the main window: fBody once it shows (it closes the
    // window), fDialog for every other dialog.
    void RunMain(const std::function<void(DlgLUMTRAK&, HWND)>& fBody,
                 const std::function<void(QLXDlg*, HWND)>& fDialog = {})
    {
        // Static state that would carry over from an earlier run, since one test can run the
        // window several times in this process.
        DlgLUMTRAK::OnceFlagsReset();
        DlgMenuBarOptions options;
        options.bWarehouse = false;
        // Built before the window and deleted after the inner block, so that the menu outlives the
        // dialog that uses it.
        QLXMenu* pMenu = DlgMenuBarBuild(options);
        {
            DlgLUMTRAK dlg;
            // Both globals point at a local object, so they are cleared again before the block
            // ends.
            pDlgLUMTRAK = &dlg;
            pLUMTRAKMainWindow = &dlg;
            dlg.MenuSet(pMenu);
            // Called for each modal dialog that shows. The address tells the main window from the
            // others, and a dialog without a handler fails the test.
            qlxui::ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
                if (pDialog == &dlg)
                    fBody(dlg, hWnd);
                else if (fDialog)
                    fDialog(pDialog, hWnd);
                else
                    ADD_FAILURE() << "a dialog nobody expected: " << QLXTestNarrow(qlxui::WindowText(hWnd));
            });
            // Returns once the window has closed, which fBody has to bring about.
            dlg.Run();
            // Detaches the menu while the dialog still exists; it is deleted separately below.
            dlg.MenuSet(nullptr);
            pLUMTRAKMainWindow = nullptr;
            pDlgLUMTRAK = nullptr;
        }
        DlgMenuBarDelete(pMenu);
    }

    // A plain member, so the folder exists before SetUp and until after TearDown, when nothing
    // uses its files any more.
    QLXTestTempDir dir;
    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<lumnavtest::DataFolder> pData;
};

// A missing button counts as off. The mask is needed because the state can carry other bits beside
// the enabled one.
bool ButtonOn(QLXToolBarButton* p)
{
    return p != nullptr && (p->StateGet() & TBSTATE_ENABLED) != 0;
}

} // namespace teachertest

using namespace teachertest;

// The cases run in order over the same two folders, and each starts from what the one before left.
// Moving or inserting a case changes the expected counts of those after it.
TEST(TeacherDemoCourses, EachMissingOneIsCopiedFromDataAndCountedOnceItIsThere)
{
    QLXTestTempDir program, courses;
    const QLXString tData = program / TEXT("Data");
    QLXWinFile::CreateDirectory(tData.c_str());
    // Each source holds its own file name as its contents, so that a copy can be traced to its
    // source. These are no real courses, yet they must still be copied and counted.
    for (const TCHAR* p : kLUMTRAKDemoCourses)
        QLXTestWriteFile(tData + TEXT("\\") + p, QLXTestNarrow(p));
    // Lists the files found in the order of kLUMTRAKDemoCourses, which is therefore the order the
    // table needs.
    auto present = [&] {
        std::vector<QLXString> v;
        for (const TCHAR* p : kLUMTRAKDemoCourses)
            if (QLXTestFileExists(courses / p))
                v.push_back(p);
        return v;
    };
    struct Case {
        const char* pWhat;
        std::function<void()> fBefore;
        int iCopied;
        std::vector<QLXString> vPresent;
    };
    // Declared outside the table because the last case opens it in its lambda and it must stay
    // open while the installation runs.
    HANDLE hHeld = INVALID_HANDLE_VALUE;
    // In the last case 07110 and 62312 are both removed and the source of 07110 is locked, so
    // 62312 alone is copied and the count is 1. 12.lum is still absent, since the case before
    // deleted it from Data as well, which leaves two files present.
    const std::vector<Case> vCases = {
        {"a new user gets all four", [] {}, 4,
         {TEXT("07110.lum"), TEXT("26789.lum"), TEXT("62312.lum"), TEXT("12.lum")}},
        {"all present: nothing copied, no box", [] {}, 0,
         {TEXT("07110.lum"), TEXT("26789.lum"), TEXT("62312.lum"), TEXT("12.lum")}},
        {"a deleted one comes back", [&] { ::DeleteFile((courses / TEXT("26789.lum")).c_str()); }, 1,
         {TEXT("07110.lum"), TEXT("26789.lum"), TEXT("62312.lum"), TEXT("12.lum")}},
        {"one missing from Data is skipped",
         [&] {
             ::DeleteFile((courses / TEXT("12.lum")).c_str());
             ::DeleteFile((tData + TEXT("\\12.lum")).c_str());
         },
         0, {TEXT("07110.lum"), TEXT("26789.lum"), TEXT("62312.lum")}},
        {"a copy that fails is not counted and shows nothing",
         [&] {
             ::DeleteFile((courses / TEXT("07110.lum")).c_str());
             ::DeleteFile((courses / TEXT("62312.lum")).c_str());
             // Nobody may read the source while this handle is open.
             hHeld = ::CreateFile((tData + TEXT("\\07110.lum")).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
             // A failed assertion here leaves just the lambda; the case itself still runs on.
             ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
         },
         1, {TEXT("26789.lum"), TEXT("62312.lum")}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pWhat);
        c.fBefore();
        // New for each case, so boxes from an earlier one are not counted.
        QLXTestBoxes boxes;
        EXPECT_EQ(c.iCopied, lumtrakInstallDemoCoursesInto(program.Path(), courses.Path()));
        EXPECT_EQ(c.vPresent, present());
        if (c.iCopied == 0) {
            EXPECT_EQ(0u, boxes.Count());
        } else {
            TCHAR t[64];
            ::wsprintf(t, TEXT("%d Demo Course(s) Installed"), c.iCopied);
            // One box with the total and no other, so a failed copy beside a good one must also
            // stay silent.
            EXPECT_EQ(std::vector<QLXString>{t}, Texts(boxes));
        }
    }
    ::CloseHandle(hHeld);
    EXPECT_EQ("26789.lum", QLXTestReadFile(courses / TEXT("26789.lum"))) << "a copy of the program's own";
}

// Two source courses share one key, and the installed copies must come out with different ones,
// taken from the counter in the settings.
TEST(TeacherDemoCourses, EachInstalledCourseGetsAKeyOfItsOwnFromTheInstallation)
{
    LUMTRAKSettingsSandbox world;
    // Local settings replace the global ones, so the counter starts from a known number.
    LUMTRAKConfiguration settings;
    LUMTRAKConfiguration* pSaved = pLUMTRAKConfiguration;
    pLUMTRAKConfiguration = &settings;
    settings.iNextCourseId = 500;
    QLXTestTempDir program, courses;
    const QLXString tData = program / TEXT("Data");
    QLXWinFile::CreateDirectory(tData.c_str());
    // as the sample writer leaves them: one key for every copy made of them
    for (const TCHAR* p : {TEXT("07110"), TEXT("12")}) {
        LUMTRAKCourse c((tData + TEXT("\\") + p + TEXT(".lum")).c_str());
        c.ShowProgressSet(false);
        c.hdr.Course.tId.Set(p);
        // The same key in both sources: different keys in the copies can then come from the
        // installation alone.
        c.hdr.Course.uRecordId = 7;
        c.Save();
    }
    {
        QLXTestBoxes boxes;
        // Data holds just two of the demonstration courses here, so the count is 2.
        EXPECT_EQ(2, lumtrakInstallDemoCoursesInto(program.Path(), courses.Path()));
    }
    std::vector<uint32_t> vKeys;
    for (const TCHAR* p : {TEXT("07110.lum"), TEXT("12.lum")}) {
        LUMTRAKCourse c((courses / p).c_str());
        c.ShowProgressSet(false);
        c.Load(true, true);
        vKeys.push_back(c.hdr.Course.uRecordId);
        c.Prune();
    }
    // Keys are handed out in installation order: 07110 takes 500 and 12 takes 501, which leaves
    // 502 as the next one free.
    EXPECT_EQ((std::vector<uint32_t>{500, 501}), vKeys);
    EXPECT_EQ(502, settings.iNextCourseId);
    // A second object, filled from storage, shows that the counter was saved and not merely
    // changed in memory.
    LUMTRAKConfiguration stored;
    {
        QLXTestBoxes quiet;
        stored.Read();
    }
    EXPECT_EQ(502, stored.iNextCourseId) << "the counter is written at once";
    // The global must not go on pointing at settings, which ends with this test.
    pLUMTRAKConfiguration = pSaved;
}

TEST_F(TeacherTest, TheCourseListFollowsTheCourseFolderAndTheToolbarHasNoFind)
{
    RunMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        LUMNavItem* pRoot = dlg.NavTree()->Root();
        EXPECT_STREQ(TEXT("Course List"), pRoot->Label());
        // Not the order of the file names: Welding is 10101.lum and Carpentry 30303.lum, yet
        // Carpentry comes first.
        EXPECT_EQ((std::vector<QLXString>{TEXT("Carpentry - C3"), TEXT("Welding I, AM - W1"), TEXT("New Course ...")}),
                  TestWindow::Labels(pRoot));
        EXPECT_EQ(TEXT("LUMTRAK: Learner Unit Mastery Tracking Record"), qlxui::WindowText(hWnd));
        EXPECT_EQ(nullptr, dlg.FindButton());
        ASSERT_NE(nullptr, DlgMenuSlot(DlgCommand::Configuration));
        EXPECT_TRUE(DlgMenuSlot(DlgCommand::Configuration)->Enabled()) << "the settings name the course folder";
        HWND hBar = ::FindWindowEx(hWnd, nullptr, TOOLBARCLASSNAME, nullptr);
        EXPECT_EQ(7, ::SendMessage(hBar, TB_BUTTONCOUNT, 0, 0)) << "Save, Print, New, Delete, Undo and two separators";
        // The settings dialog changed the folder.
        Outside();
        ::lstrcpyn(pLUMTRAKConfiguration->tPathToFiles, Elsewhere().c_str(), LUMTRAKConfiguration::TextChars);
        // The new path shows in the tree after this call. The root item stays the same object, so
        // pRoot can still be used below, while its children are replaced.
        dlg.RefreshRoot();
        EXPECT_EQ((std::vector<QLXString>{TEXT("Auto Body - AB2"), TEXT("New Course ...")}), TestWindow::Labels(pRoot));
        EXPECT_EQ(Elsewhere(), static_cast<LUMNavCourseList*>(pRoot)->Path());
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
}

// Runs the window once for each way of closing a course from outside the folder, and checks the
// question, the place where the file ends up, the boxes shown and the lock file.
TEST_F(TeacherTest, ACommandLineCourseIsWorkedOnAloneAndItsClosingAsksWhereItGoes)
{
    // The fixture creates Tasks() but not this folder below it, where the third case expects the
    // file.
    const QLXString tAdditional = Tasks() + TEXT("\\Additional Task Lists (Standard)");
    struct Case {
        const TCHAR* pButton;  // null: no dialog expected
        bool bTick;
        // Another process has the course open for writing, so this run must open it read only.
        bool bHeldElsewhere;
        QLXString tEnd;        // where the file is afterwards
        bool bMovedBox;
    };
    // The order matters: the fourth case ticks the box, and the fifth expects no question because
    // the setting is still on. SetUp does not run between cases.
    const std::vector<Case> vCases = {
        {kLeave, false, true, Elsewhere() + TEXT("\\20202.lum"), false},
        {kClasses, false, false, Courses() + TEXT("\\20202.lum"), true},
        {kTaskLists, false, false, tAdditional + TEXT("\\20202.lum"), true},
        // Ticked: the setting is written, and the next run ends without the question.
        {kLeave, true, false, Elsewhere() + TEXT("\\20202.lum"), false},
        {nullptr, false, false, Elsewhere() + TEXT("\\20202.lum"), false},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(QLXTestNarrow(c.tEnd) + (c.pButton != nullptr ? " after " + QLXTestNarrow(c.pButton) : ""));
        // Clears away what an earlier case moved, so that no overwrite question comes up.
        for (const QLXString& t : {Courses() + TEXT("\\20202.lum"), tAdditional + TEXT("\\20202.lum")})
            ::DeleteFile(t.c_str());
        const QLXString tFile = Outside();
        lumtrakSelectedFileSet(tFile.c_str());
        std::unique_ptr<dlgshelltest::Holder> pHolder;
        if (c.bHeldElsewhere) {
            pHolder = std::make_unique<dlgshelltest::Holder>("HoldCourse", std::vector<std::string>{"write", QLXTestNarrow(tFile)});
            // The course must be held before the window opens it, or the title would lack "(Read
            // Only)".
            ASSERT_TRUE(pHolder->Held());
        }
        QLXTestBoxes boxes;
        int iAsked = 0;
        RunMain(
            [&](DlgLUMTRAK& dlg, HWND hWnd) {
                LUMNavItem* pRoot = dlg.NavTree()->Root();
                EXPECT_STREQ(TEXT("Selected File"), pRoot->Label());
                EXPECT_EQ(std::vector<QLXString>{TEXT("Auto Body - AB2")}, TestWindow::Labels(pRoot)) << "no placeholder";
                // The count is tested first, so Item(0) is not asked for when the list is empty.
                EXPECT_TRUE(pRoot->ChildCount() == 1 && LUMNavCourse::pLastSelected == pRoot->Item(0)) << "opened";
                EXPECT_EQ(c.bHeldElsewhere ? TEXT("LUMTRAK: Auto Body - AB2 (Read Only)") : TEXT("LUMTRAK: Auto Body - AB2"),
                          qlxui::WindowText(hWnd));
                // New has to be off in both states: with the course selected, and below with the
                // list selected.
                EXPECT_FALSE(ButtonOn(dlg.NewButton()));
                ASSERT_NE(nullptr, DlgMenuSlot(DlgCommand::Recover));
                EXPECT_FALSE(DlgMenuSlot(DlgCommand::Recover)->Enabled());
                // Leaving the course is what closes the window in this mode, so this body sends no
                // WM_CLOSE, unlike those of the other tests.
                dlg.ItemSelect(pRoot);
                EXPECT_FALSE(ButtonOn(dlg.NewButton())) << "nor on the list";
                // Leaving the course closed it: the window goes.
                EXPECT_EQ(nullptr, LUMNavCourse::pLastSelected);
            },
            [&](QLXDlg* pDialog, HWND hWnd) {
                // Counted for the check after the run: one question when a button is given, none
                // otherwise.
                ++iAsked;
                ASSERT_NE(nullptr, dynamic_cast<DlgFileLocation*>(pDialog));
                EXPECT_EQ(TEXT("LUMTRAK File Location"), qlxui::WindowText(hWnd));
                std::vector<QLXString> vTitles;
                std::vector<LONG> vWidths;
                for (QLXDlgItem* p : pDialog->Items()) {
                    vTitles.push_back(p->Title());
                    // Picks out the three buttons that end the dialog; the text and the tick box
                    // are not measured.
                    if (dynamic_cast<QLXDlgButtonEnd*>(p) != nullptr) {
                        RECT r{};
                        ::GetWindowRect(p->Handle(), &r);
                        vWidths.push_back(r.right - r.left);
                    }
                    // Ticked in this loop, before the click further down ends the dialog and its
                    // items can no longer be changed.
                    if (c.bTick && QLXString(p->Title()) == kDontShow)
                        ::SendMessage(p->Handle(), BM_SETCHECK, BST_CHECKED, 0);
                }
                // The three leading literals join into one title, so five items are expected: the
                // text, the tick box and the three buttons.
                EXPECT_EQ((std::vector<QLXString>{TEXT("This file is not stored with your course files.  It is ")
                                                  TEXT("recommended that you store it with either your task lists or ")
                                                  TEXT("courses."),
                                                  kDontShow, kLeave, kClasses, kTaskLists}),
                          vTitles);
                ASSERT_EQ(3u, vWidths.size());
                EXPECT_TRUE(vWidths[0] == vWidths[1] && vWidths[1] == vWidths[2]) << "equally wide";
                if (c.pButton != nullptr)
                    Click(pDialog, c.pButton);
            });
        // The holder lets go first, so that the lock file check below sees what the window left
        // and not what the holder keeps.
        pHolder.reset();
        EXPECT_EQ(c.pButton != nullptr ? 1 : 0, iAsked);
        EXPECT_TRUE(QLXTestFileExists(c.tEnd));
        // When the file stays, both paths are the same and the check above already covers it.
        if (c.tEnd != tFile) {
            EXPECT_FALSE(QLXTestFileExists(tFile));
        }
        EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(c.tEnd.c_str()).c_str()));
        std::vector<QLXString> vExpected;
        if (c.pButton == kLeave)
            vExpected.push_back(TEXT("LeavInCurrentLocation"));
        if (c.bMovedBox)
            vExpected.push_back(TEXT("File Has Been Successfully Moved: '") + c.tEnd + TEXT("' <- '") + tFile + TEXT("'"));
        // The whole list is compared, so an additional box fails the case; the last case expects
        // none.
        EXPECT_EQ(vExpected, Texts(boxes));
        if (c.bTick) {
            EXPECT_EQ(1, pLUMTRAKConfiguration->bDontShowMoveDialog);
            // Read back through a separate object, since the one in memory would hold 1 even if
            // nothing had been stored.
            LUMTRAKConfiguration stored;
            stored.Init(true);
            stored.Read();
            EXPECT_EQ(1, stored.bDontShowMoveDialog) << "written";
        }
        lumtrakSelectedFile = nullptr;
    }
}

// SetUp has left the question switched on, so its absence here comes from the file's folder and
// not from the setting.
TEST_F(TeacherTest, ACourseInTheCourseFolderEndsWithoutTheQuestion)
{
    lumtrakSelectedFileSet((Courses() + TEXT("\\10101.lum")).c_str());
    QLXTestBoxes boxes;
    RunMain(
        [&](DlgLUMTRAK& dlg, HWND hWnd) {
            EXPECT_EQ(TEXT("LUMTRAK: Welding I, AM - W1"), qlxui::WindowText(hWnd));
            // The course named at the start is opened although it lies in the course folder.
            EXPECT_NE(nullptr, LUMNavCourse::pLastSelected);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
            (void)dlg;
        },
        [&](QLXDlg*, HWND hWnd) { ADD_FAILURE() << QLXTestNarrow(qlxui::WindowText(hWnd)); });
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_TRUE(QLXTestFileExists(Courses() + TEXT("\\10101.lum")));
}

// Runs the export from the menu four ways in one window: refused, complete, failing and with
// nothing to export. The blocks build on one another, as the third damages a course and the fourth
// changes the folder.
TEST_F(TeacherTest, ExportTakesEveryCourseOfTheListAndAlwaysEndsTheGate)
{
    QLXTestTempDir medium;
    QLXWinFileDialogSeam tSeam;
    tSeam.pBrowseForFolder = &qlxtestpicker::Pick;
    const QLXWinFileDialogSeam tPrevious = QLXWinFileDialogSeamSet(tSeam);
    // Outlives the window run, and the global pointer to it is cleared at the end of the test.
    Gate gate;
    pLUMTRAKNotification = &gate;
    RunMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        LUMNavCourseList* pList = static_cast<LUMNavCourseList*>(dlg.NavTree()->Root());
        std::vector<QLXString> vExported;
        // The root also holds the "New Course ..." item, which must not be taken for a course.
        for (const LUMNavPtr& p : DlgExportAll(*pList))
            vExported.push_back(p.Item()->Label());
        EXPECT_EQ((std::vector<QLXString>{TEXT("Carpentry - C3"), TEXT("Welding I, AM - W1")}), vExported)
            << "list order, no placeholder";

        {
            SCOPED_TRACE("a refusing notifier: nothing copied");
            gate.bRefuse = true;
            qlxtestpicker::gTitles.clear();
            menuExportFloppy();
            // No title recorded means that the folder picker was not opened: the notifier is asked
            // before the user is.
            EXPECT_TRUE(qlxtestpicker::gTitles.empty());
            EXPECT_EQ(std::vector<QLXString>{TEXT("Wait for HotSync to Finish Before Exporting")}, gate.vAsked);
            // The refusal and its question would otherwise spill over into the blocks below.
            gate.bRefuse = false;
            gate.vAsked.clear();
        }
        {
            SCOPED_TRACE("the whole list");
            QLXTestBoxes boxes;
            // The folder that the picker will answer with; it is set again for the next export.
            qlxtestpicker::gPicks = {medium.Path()};
            menuExportFloppy();
            EXPECT_TRUE(QLXTestFileExists(medium / TEXT("10101.lum")));
            EXPECT_TRUE(QLXTestFileExists(medium / TEXT("30303.lum")));
            EXPECT_EQ(0u, boxes.Count());
            // Compares the two counts with each other, not with a fixed number: what matters is
            // that what was begun was also ended.
            EXPECT_EQ(gate.iBegins, gate.iEnds);
        }
        {
            SCOPED_TRACE("an export that fails");
            // The copy made by the block above is deleted next, so that a file found afterwards
            // could come from the failing export alone.
            QLXTestBoxes boxes;
            ::DeleteFile((medium / TEXT("10101.lum")).c_str());
            // Overwrites Welding with bytes that do not load as a course, while the tree still
            // lists it.
            QLXTestWriteFile(Courses() + TEXT("\\10101.lum"), std::string(200, '\x5a'));
            qlxtestpicker::gPicks = {medium.Path()};
            bool bThrown = false;
            // The error leaves menuExportFloppy as a thrown pointer, so the notifier has to be
            // released while it passes through. The handler hands the pointer to QLXErrorEnd.
            try {
                menuExportFloppy();
            } catch (QLXError* pError) {
                bThrown = true;
                QLXErrorEnd(pError);
            }
            EXPECT_TRUE(bThrown);
            EXPECT_FALSE(QLXTestFileExists(medium / TEXT("10101.lum")));
            EXPECT_EQ(gate.iBegins, gate.iEnds) << "the edit flag is released";
        }
        {
            SCOPED_TRACE("only the placeholder");
            ::lstrcpyn(pLUMTRAKConfiguration->tPathToFiles, Elsewhere().c_str(), LUMTRAKConfiguration::TextChars);
            // Outside() is not called in this test, so the new folder is empty and the list
            // shrinks to its "New Course ..." item.
            dlg.RefreshRoot();
            EXPECT_TRUE(DlgExportAll(*pList).empty());
        }
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    // The gate is local to this test, so the global must let go of it before it is destroyed.
    pLUMTRAKNotification = nullptr;
    QLXWinFileDialogSeamSet(tPrevious);
}
