// The File menu's imports into the open course and its course-wide
// commands, run in the main window over the test data folder: the open
// course "Test - T1" and a source course "Source - S1" of Mary Jones, and a
// task-list folder of course files.
#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/QLXDate.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKUserShare.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgMedia.h"
#include "shell/mainwindow/DlgShellSmall.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"
#include "shell/mainwindow/LUMUndoPairSeam.h"
#include "nav/LUMUndo.h"
#include "undo/LUMUndoCourse.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"

using namespace lumnavtest;

namespace dlgimporttest {

// The snapshot the tests see: its description only.
class Snapshot : public LUMUndo {
public:
    explicit Snapshot(const TCHAR* p) : LUMUndo(p) {}
    // A step taken back does nothing here, so tests with this snapshot can check the depth of the
    // stack but not whether the course returns to its former state. MakeRealSnapshot is for that.
    void Execute() override {}
};

// SetUp installs this as the maker of course undo steps, which is what lets TopUndo name the
// command that recorded a step.
LUMUndo* MakeSnapshot(const TCHAR* pDescription)
{
    return new Snapshot(pDescription);
}

const TCHAR kOpen[] = TEXT("Test - T1");
const TCHAR kSource[] = TEXT("Source - S1");

// Every kind the course imports take, with one value on "Wear goggles".
void Everything(CrossWalkTestCourse& c)
{
    // Taken once, as every reference below points at this one task. The result is used unchecked,
    // so the rows the course is written with must hold a "Wear goggles" item, as TaskRowsDefault
    // does.
    const uint32_t t = c.FindTask(L"Wear goggles")->Id();
    // Each element family as an outline: category, heading, item.
    auto outline = [&c]<class T>(T*) {
        c.Elem<T>(L"Category", LevelCategory);
        c.Elem<T>(L"Heading", LevelHeading);
        // Only the item is handed back, so the value always lands on the lowest level and the
        // category and heading stay without a reference.
        return c.Elem<T>(L"Item");
    };
    // The null pointers are never read. They only let the lambda deduce T, the element family to
    // build.
    outline(static_cast<LUMTRAKCurrElem*>(nullptr))->CurrRef(t)->ValueSet(3);
    outline(static_cast<LUMTRAKAsgnElem*>(nullptr))->AsgnRef(t)->ValueSet(3);
    outline(static_cast<LUMTRAKGapElem*>(nullptr))->GapRef(t)->ValueSet(3);
    outline(static_cast<LUMTRAKGridElem*>(nullptr))->GridRef(t)->ValueSet(3);
    // Must stand before the two Assess lines, which index the first segment and the first training
    // plan without a check.
    PeopleAdd(c);
    c.vSegs[0]->Assess(t)->ValueSet(2);
    c.vTrains[0]->Assess(t)->ValueSet(2);
}

struct Chooser {
    QLXString tCaption;
    QLXString tCommand;
};

// Fixture of the tests that import from one course into another. SetUp replaces the undo maker,
// the lock retry setting and the import seams, which outlive a single test, and TearDown puts the
// old ones back. A test writes its course files with OpenWrite and SourceWrite first and then
// calls Run, which opens the window and answers the dialogs the commands bring up.
class ImportTest : public dlgtest::MainWindowCourseTest {
protected:
    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        pOldMaker = LUMUndoCourseFactory::Set(&MakeSnapshot);
        // The move test raises this to 1 for its held file and then puts back the 0 set here.
        iOldTries = DlgMediaLockTriesSet(0);
        // Starts each test with default seams. A test may replace seams and leave them so, since
        // TearDown restores what is saved here.
        tOldSeams = DlgImportSeamsSet(DlgImportSeams());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the base fixture is taken down last, when
        // nothing of this class is in place any more.
        DlgImportSeamsSet(tOldSeams);
        DlgMediaLockTriesSet(iOldTries);
        LUMUndoCourseFactory::Set(pOldMaker);
        dlgtest::MainWindowCourseTest::TearDown();
    }

    QLXString OpenFile() const { return *pData / TEXT("2007\\jones\\50505.lum"); }
    QLXString SourceFile() const { return *pData / TEXT("2007\\jones\\60606.lum"); }
    // Writes the file only, so it has to come before Run, which loads it. The filler f is where a
    // test adds protection flags, people or cross-walk elements.
    void OpenWrite(const std::vector<TaskRow>& vRows, const std::function<void(CrossWalkTestCourse&)>& f = {})
    {
        TaskCourseWrite(OpenFile(), vRows, f);
    }
    // The title "Source" and section "S1" are what the course chooser lists as kSource. Run picks
    // the entry by that text, so the two have to change together.
    void SourceWrite(const std::function<void(CrossWalkTestCourse&)>& f, const std::vector<TaskRow>& vRows = TaskRowsDefault())
    {
        TaskCourseWrite(SourceFile(), vRows, f, L"Source", L"S1");
    }

    // Runs fBody with the open course; the course chooser is answered with
    // the source (or Cancel), and what it showed is kept in vChoosers.
    void Run(const std::function<void(DlgLUMTRAK&, LUMNavCourse*)>& fBody, bool bCancel = false,
             const TCHAR* pInstructor = TEXT("Mary Jones"), const TCHAR* pCourse = kOpen)
    {
        // An error thrown by the body is caught here and reported as a test failure with its text,
        // instead of unwinding through the window code in WithCourse. A test that expects an error
        // has to catch it itself inside the body.
        auto fGuarded = [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            const QLXTestError e = QLXTestCatch([&] { fBody(dlg, pNode); });
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        };
        WithCourse(pInstructor, pCourse, fGuarded, [this, bCancel](QLXDlg* pDialog, HWND hWnd) {
            // The type decides the answer: a course chooser is recorded and answered with the
            // source, and other dialogs go by bAcceptOthers.
            auto* p = dynamic_cast<DlgCourseSelectBase*>(pDialog);
            if (p == nullptr) {
                TCHAR t[256] = {};
                ::GetWindowText(hWnd, t, 255);
                vOthers.push_back(t);
                if (bAcceptOthers)
                    for (QLXDlgItem* pItem : pDialog->Items())
                        if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(pItem); b != nullptr && b->Result() == 1) {
                            // The return leaves the loop at once, because the click ends the
                            // dialog and its items should not be walked any further. A dialog with
                            // no button of result 1 falls through to the close message below.
                            b->Click();
                            return;
                        }
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
            // Caption and command text are read before the dialog is answered, while its windows
            // still exist.
            Chooser c;
            TCHAR a[256] = {};
            ::GetWindowText(hWnd, a, 255);
            c.tCaption = a;
            QLXDlgButtonEnd* pCommand = nullptr;
            for (QLXDlgItem* pItem : p->Items())
                if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(pItem); b != nullptr && b->Result() == 1)
                    pCommand = b;
            if (pCommand != nullptr) {
                ::GetWindowText(pCommand->Handle(), a, 255);
                c.tCommand = a;
            }
            // Kept also when the answer is Cancel, so a test can count how many commands got as
            // far as asking.
            vChoosers.push_back(c);
            // A chooser without a command button is closed like a cancelled one. It then shows up
            // as an empty tCommand in the test's comparison, not as a dialog that waits forever.
            if (bCancel || pCommand == nullptr) {
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
            ::SendMessage(p->CourseChooser()->Handle(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(kSource));
            // Comes after the selection, as the command acts on the chosen entry. CB_SELECTSTRING
            // with -1 searches from the top and takes the first entry that begins with the text,
            // so a course labelled "Source - S12" would be taken too if it were listed earlier.
            pCommand->Click();
        });
    }

    // An empty stack gives the text "(none)", so a missing undo step fails as a readable
    // comparison and not as a null access.
    static QLXString TopUndo(DlgLUMTRAK& dlg)
    {
        return dlg.UndoStack().UndoTop() != nullptr ? dlg.UndoStack().UndoTop()->Description() : QLXString(TEXT("(none)"));
    }
    // Keeps the order in which the boxes were shown. Tests compare the whole list, so an extra,
    // missing or swapped box fails as well as a wrong text.
    static std::vector<QLXString> Texts(const QLXTestBoxes& boxes)
    {
        std::vector<QLXString> v;
        for (const QLXTestBoxes::Box& b : boxes.Shown())
            v.push_back(b.tText);
        return v;
    }

    // Grows over all Run calls of one test. A test that counts the choosers of a second Run clears
    // it in between.
    std::vector<Chooser> vChoosers;
    // The captions of the other dialogs: closed at once, or ended with their
    // first command when bAcceptOthers is set.
    std::vector<QLXString> vOthers;
    bool bAcceptOthers = false;
    LUMUndoCourseFactory::Maker pOldMaker = nullptr;
    int iOldTries = 15;
    DlgImportSeams tOldSeams;
};

} // namespace dlgimporttest

using namespace dlgimporttest;

// Runs eight commands one after another in the same window without undoing any, so the undo count
// grows by one per row: 1 after the first, 8 after the last. A command that recorded two steps, or
// none, would put every later row off as well.
TEST_F(ImportTest, EachCourseCommandImportsAsOneUndoStepUnderItsOwnTitles)
{
    OpenWrite(TaskRowsDefault());
    SourceWrite(&Everything);
    struct Row {
        DlgCommand e;
        const TCHAR* pUndo;
        const TCHAR* pCaption;
        const TCHAR* pCommand;
    };
    const Row rows[] = {
        {DlgCommand::ImportAsgn, TEXT("Import Assignments from Course"), TEXT("Select an Existing Course"),
         TEXT("Import Assignments")},
        {DlgCommand::ImportTasksCourse, TEXT("Import Tasks from Course"), TEXT("Select an Existing Course"),
         TEXT("Import Task List")},
        {DlgCommand::ImportAsgnCrossWalkCourse, TEXT("Import Assignment Cross-Walk from Course"),
         TEXT("Select an Existing Course to Import Assignment Cross-Walk From"), TEXT("Import Assignment Cross-Walk")},
        {DlgCommand::ImportCurrCrossWalkCourse, TEXT("Import Curriculum Cross-Walk from Course"),
         TEXT("Select an Existing Course to Import Curriculum Cross-Walk From"), TEXT("Import Cross-Walk")},
        {DlgCommand::ImportGapCrossWalkCourse, TEXT("Import Gap Analysis from Course"),
         TEXT("Select an Existing Course to Import Gap Analysis Cross-Walk From"), TEXT("Import Gap Analysis Cross-Walk")},
        {DlgCommand::ImportGridCrossWalkCourse, TEXT("Import Grid from Course"),
         TEXT("Select an Existing Course to Import Grid Cross-Walk From"), TEXT("Import Grid Cross-Walk")},
        {DlgCommand::ImportSegCourse, TEXT("Import Segments from Course"),
         TEXT("Select an Existing Course to Import Segments From"), TEXT("Import Segments")},
        {DlgCommand::ImportTrainingPlansCourse, TEXT("Import Training Plans from Course"),
         TEXT("Select an Existing Course to Import Training Plans From"), TEXT("Import Training Plans")},
    };
    // Yes is the answer to the one question the assignment import asks, so that import brings its
    // cross-walk along.
    QLXTestBoxes boxes(IDYES);
    std::vector<QLXString> vUndo;
    std::vector<size_t> vCounts;
    size_t iTasksBefore = 0, iTasksAfter = 0, iSegs = 0, iTrains = 0, iGap = 0, iGrid = 0, iAsgn = 0;
    // Joined with "and" on every row, so one lock file left behind is remembered even if a later
    // command removes it.
    bool bLockGone = true;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        // The body only gathers values. The checks stand after Run, where dlg and pNode are no
        // longer at hand, so what they need is copied out here.
        iTasksBefore = pNode->Course()->vTasks.size();
        for (const Row& r : rows) {
            DlgCommandRun(r.e, nullptr);
            vUndo.push_back(TopUndo(dlg));
            vCounts.push_back(dlg.UndoCount());
            bLockGone = bLockGone && !QLXTestFileExists(LUMTRAKFile::LockPathOf(SourceFile().c_str()));
        }
        LUMTRAKCourse* p = pNode->Course();
        iTasksAfter = p->vTasks.size();
        iSegs = p->vSegs.size();
        iTrains = p->vTrains.size();
        iGap = p->vGapElems.size();
        iGrid = p->vGridElems.size();
        iAsgn = p->AsgnElemCount();
    });
    // Has to be an ASSERT: the loop reads vChoosers by row number and would run past its end if a
    // command had not asked.
    ASSERT_EQ(vChoosers.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(QLXTestNarrow(rows[i].pUndo));
        EXPECT_EQ(vUndo[i], rows[i].pUndo);
        EXPECT_EQ(vCounts[i], i + 1) << "one step each";
        EXPECT_EQ(vChoosers[i].tCaption, rows[i].pCaption);
        EXPECT_EQ(vChoosers[i].tCommand, rows[i].pCommand);
    }
    EXPECT_TRUE(bLockGone) << "the source's lock file is gone after every command";
    // Both files are written from TaskRowsDefault, so appending the source's list doubles the
    // count: 10 rows, categories and headings included, become 20.
    EXPECT_EQ(iTasksAfter, 2 * iTasksBefore) << "the source's task list is appended";
    EXPECT_EQ(iSegs, 1u);
    EXPECT_EQ(iTrains, 1u);
    EXPECT_GE(iGap, 1u);
    EXPECT_GE(iGrid, 1u);
    EXPECT_GE(iAsgn, 1u);
    // Only the question of the assignment import's cross-walk was asked.
    EXPECT_EQ(Texts(boxes),
              std::vector<QLXString>{TEXT("The Source Course Contains an Assignment Cross-Walk, Would You Like to Import It?")});
}

// Each case writes both files anew and runs one command in a window of its own. A refusal has to
// show exactly its message and record no step, and an import has to record one.
TEST_F(ImportTest, RefusalsComeInOrderAndProtectionFollowsTheSource)
{
    using F = std::function<void(CrossWalkTestCourse&)>;
    auto protectTasks = [](CrossWalkTestCourse& c) { c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectTaskList; };
    auto protectAsgn = [](CrossWalkTestCourse& c) { c.hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectAsgnList; };
    auto asgnElems = [](int n, bool bProtect) {
        // Captures n and bProtect by value, since the returned filler is called long after this
        // lambda has ended.
        return F([n, bProtect](CrossWalkTestCourse& c) {
            for (int i = 0; i < n; i++)
                c.Elem<LUMTRAKAsgnElem>(i == 0 ? L"One" : i == 1 ? L"Two" : L"Three");
            if (bProtect)
                c.hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectAsgnList;
        });
    };
    struct Case {
        const char* pName;
        DlgCommand e;
        std::vector<TaskRow> vOpenRows;
        F fOpen;
        F fSource;
        const TCHAR* pMessage;  // null: imported
        bool bProtectedAfter;
    };
    // The rows with three and two elements stand on either side of a limit. With three assignment
    // elements of its own the open course refuses a protected source, with two it takes the import
    // and the protection. For tasks the same pair is a filled list, refused, and an empty one,
    // which becomes protected.
    const std::vector<Case> cases = {
        {"asgn list protected", DlgCommand::ImportAsgn, TaskRowsDefault(), protectAsgn, asgnElems(1, false),
         TEXT("Assignment List is Write-Protected"), true},
        {"three elements, source protected", DlgCommand::ImportAsgn, TaskRowsDefault(), asgnElems(3, false),
         asgnElems(1, true), TEXT("Unable to merge write-protected assignment list with existing assignment list"),
         false},
        {"two elements, source protected", DlgCommand::ImportAsgn, TaskRowsDefault(), asgnElems(2, false),
         asgnElems(1, true), nullptr, true},
        {"task list protected", DlgCommand::ImportTasksCourse, TaskRowsDefault(), protectTasks, F(),
         TEXT("Task List is Write-Protected"), true},
        {"tasks, source protected", DlgCommand::ImportTasksCourse, TaskRowsDefault(), F(), protectTasks,
         TEXT("Unable to merge write-protected task list with existing task list"), false},
        {"no tasks, source protected", DlgCommand::ImportTasksCourse, {}, F(), protectTasks, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        OpenWrite(c.vOpenRows, c.fOpen);
        // Only the "task list protected" row leaves fSource empty. It gets a filler that does
        // nothing, so its source is a plain course.
        SourceWrite(c.fSource ? c.fSource : F([](CrossWalkTestCourse&) {}));
        QLXTestBoxes boxes(IDNO);
        // No single command leaves 99 steps, so a body that never ran cannot pass for one that
        // recorded nothing. The same start value is used in other tests for the same reason.
        size_t iUndo = 99;
        bool bProtected = false;
        Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            DlgCommandRun(c.e, nullptr);
            iUndo = dlg.UndoCount();
            LUMTRAKCourse* p = pNode->Course();
            // Each command is judged by the flag of its own list, assignments or tasks.
            bProtected = c.e == DlgCommand::ImportAsgn ? p->AsgnListWriteProtectFlag() : p->TaskListWriteProtectFlag();
        });
        std::vector<QLXString> vTexts = Texts(boxes);
        if (c.pMessage != nullptr) {
            EXPECT_EQ(vTexts, std::vector<QLXString>{c.pMessage});
            EXPECT_EQ(iUndo, 0u);
        } else {
            // The boxes are not compared when an import succeeds. The one step is the sign that it
            // went through.
            EXPECT_EQ(iUndo, 1u);
        }
        // After a refusal this shows that nothing leaked over: the flag stays true where the open
        // course had it before, and stays false where only the source was protected.
        EXPECT_EQ(bProtected, c.bProtectedAfter);
    }
}

// The first half runs commands on a source that has content but no references to tasks, the second
// cancels the chooser for all course commands.
TEST_F(ImportTest, AnEmptySourceOrCancelRecordsNothing)
{
    OpenWrite(TaskRowsDefault());
    // "Empty" here means without references. The course has a curriculum element and people, but
    // nothing calls CurrRef or Assess, so each command finds nothing that leads to a task.
    SourceWrite([](CrossWalkTestCourse& c) {
        c.Elem<LUMTRAKCurrElem>(L"Standard");
        PeopleAdd(c);
    });
    // The texts are compared letter for letter with the boxes, spelling included, and the order of
    // the rows is also the expected order of the messages.
    const std::pair<DlgCommand, const TCHAR*> rows[] = {
        {DlgCommand::ImportAsgnCrossWalkCourse, TEXT("No assignment cross-walk in course, or cross-walk references no tasks")},
        {DlgCommand::ImportCurrCrossWalkCourse, TEXT("No cross-walk in course, or cross-walk refrences no tasks")},
        {DlgCommand::ImportGapCrossWalkCourse, TEXT("No gap analysis in course, or gap analysis refrences no tasks")},
        {DlgCommand::ImportGridCrossWalkCourse, TEXT("No grid in course, or grid refrences no tasks")},
        {DlgCommand::ImportSegCourse, TEXT("No segments in course, or segments refrence no tasks")},
        {DlgCommand::ImportTrainingPlansCourse,
         TEXT("No training agreements in course, or training agreements refrence no tasks")},
    };
    std::vector<QLXString> vExpected;
    for (const auto& r : rows)
        vExpected.push_back(r.second);
    {
        // Kept in a block of its own, so this capture has ended before the one for the Cancel half
        // is made.
        QLXTestBoxes boxes;
        size_t iUndo = 99;
        bool bCurrListBuilt = false;
        Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            for (const auto& r : rows)
                DlgCommandRun(r.first, nullptr);
            iUndo = dlg.UndoCount();
            bCurrListBuilt = pNode->ListItem(LUMNavCourseSlot::CurrCategoryList) != nullptr;
        });
        EXPECT_EQ(Texts(boxes), vExpected);
        EXPECT_EQ(iUndo, 0u);
        EXPECT_TRUE(bCurrListBuilt) << "the subtree is rebuilt also when nothing was merged";
    }
    // Cancel: no message, no step, for every course command.
    vChoosers.clear();
    QLXTestBoxes boxes;
    size_t iUndo = 99, iTasks = 0, iTasksBefore = 0;
    Run(
        [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            iTasksBefore = pNode->Course()->vTasks.size();
            for (DlgCommand e : {DlgCommand::ImportAsgn, DlgCommand::ImportTasksCourse})
                DlgCommandRun(e, nullptr);
            for (const auto& r : rows)
                DlgCommandRun(r.first, nullptr);
            iUndo = dlg.UndoCount();
            iTasks = pNode->Course()->vTasks.size();
        },
        true);
    // Two commands in the inner list and six in rows. Eight choosers prove that each command did
    // ask and was stopped by Cancel, not by something earlier.
    EXPECT_EQ(vChoosers.size(), 8u);
    // The source file is still the one without references, so a cross-walk command that went on
    // after Cancel would have shown its message here.
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(iUndo, 0u);
    EXPECT_EQ(iTasks, iTasksBefore);
}

namespace dlgimporttest {

// The open-file dialog answered with one path (empty: Cancel), keeping the
// title it had and the folder that was current while it was up.
struct FileAnswer {
    // All state is static because the seam takes a plain function pointer, which cannot carry an
    // object. It therefore outlives each test, and the fixture has to clear it.
    static inline QLXString tPath;
    static inline std::vector<QLXString> vTitles;
    static inline std::vector<QLXString> vFolders;
    static BOOL Open(OPENFILENAME* pOfn)
    {
        // A missing title is stored as text too, so vTitles keeps one entry per dialog and its
        // index matches the row of the test.
        vTitles.push_back(pOfn->lpstrTitle != nullptr ? pOfn->lpstrTitle : TEXT(""));
        // Has to be read here, while the dialog is up: the command makes the former folder current
        // again before it returns.
        vFolders.push_back(QLXWinFile::CurrentDirectoryGet());
        if (tPath.empty())
            return FALSE;
        ::lstrcpyn(pOfn->lpstrFile, tPath.c_str(), static_cast<int>(pOfn->nMaxFile));
        return TRUE;
    }
};

// Adds a task-list folder with sample files and an answered open-file dialog to ImportTest. A test
// sets FileAnswer::tPath before each command, and the command receives that path as if the user
// had picked it.
class FileImportTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        FileAnswer::vTitles.clear();
        FileAnswer::vFolders.clear();
        // Only the open dialog is replaced. The seam's other members keep their defaults.
        QLXWinFileDialogSeam s;
        s.pGetOpenFileName = &FileAnswer::Open;
        tOldFileSeam = QLXWinFileDialogSeamSet(s);
        tLists = *pData / TEXT("tasklists");
        for (const TCHAR* p : {TEXT(""), TEXT("\\Curriculum Frameworks"), TEXT("\\Work Keys"), TEXT("\\Mastery Level Grids")})
            QLXWinFile::CreateDirectory((tLists + p).c_str());
        ::lstrcpyn(pLUMTRAKConfiguration->tPathToTaskList, tLists.c_str(), LUMTRAKConfiguration::TextChars);
        // "Roof" has no item below it on purpose, as the framework test needs a heading without
        // children. Tests also count on these being four rows.
        const std::vector<TaskRow> vCarpentry = {
            {'C', L"Framing"}, {'H', L"Walls"}, {'I', L"Studs"}, {'H', L"Roof"}};
        TaskCourseWrite(tLists + TEXT("\\Carpentry.lum"), vCarpentry, {}, L"Carpentry", L"CA");
        TaskCourseWrite(tLists + TEXT("\\CrossWalk.lum"), TaskRowsDefault(), &Everything, L"Walk", L"CW");
        TaskCourseWrite(tLists + TEXT("\\Mastery Level Grids\\Grid.lum"), TaskRowsDefault(), &Everything, L"Grid", L"G");
        // Three elements, one on each level. The Math and Keys courses are written without tasks,
        // so whatever an import brings from them comes from these elements.
        auto framework = [](CrossWalkTestCourse& c) {
            c.Elem<LUMTRAKCurrElem>(L"Math", LevelCategory);
            c.Elem<LUMTRAKCurrElem>(L"Algebra", LevelHeading);
            c.Elem<LUMTRAKCurrElem>(L"Solve");
        };
        TaskCourseWrite(tLists + TEXT("\\Curriculum Frameworks\\Math.lum"), {}, framework, L"Math", L"M");
        TaskCourseWrite(tLists + TEXT("\\Work Keys\\Keys.lum"), {}, framework, L"Keys", L"K");
        // The content is of no account. The csv, txt and xls files go to readers the test
        // replaces, and the doc file is refused for its extension.
        for (const TCHAR* p : {TEXT("\\list.csv"), TEXT("\\list.txt"), TEXT("\\list.xls"), TEXT("\\notes.doc")})
            QLXTestWriteFile(tLists + p, "Task\r\n");
        // Has the extension of a course but not the format, so it gets past the choice by
        // extension and fails only when it is read.
        QLXTestWriteFile(tLists + TEXT("\\bad.lum"), "not a course at all");
    }
    void TearDown() override
    {
        QLXWinFileDialogSeamSet(tOldFileSeam);
        // Without this the static path would go on to answer a dialog in a later test.
        FileAnswer::tPath.clear();
        ImportTest::TearDown();
    }

    QLXWinFileDialogSeam tOldFileSeam;
    QLXString tLists;
};

} // namespace dlgimporttest

// Eight commands in one window, each with its own file. Every command must have its folder current
// while the dialog is up, put the former folder back and record one step. The order of the rows
// matters, because the two task imports come first and the check of the record ids relies on that.
TEST_F(FileImportTest, FileCommandsChooseInTheirFolderAndImportAsOneStep)
{
    // Turns task numbering on, so that the text of an imported task differs from its bare
    // description. The check further down for "Framing" depends on it.
    OpenWrite(TaskRowsDefault(), [](CrossWalkTestCourse& c) { c.hdr.Course.eTaskNumbering = 1; });
    struct Row {
        DlgCommand e;
        const TCHAR* pFile;
        const TCHAR* pFolder;  // below the task-list folder
        const TCHAR* pTitle;
        const TCHAR* pUndo;
    };
    const Row rows[] = {
        {DlgCommand::ImportTasksList, TEXT("Carpentry.lum"), TEXT(""), TEXT("Select Task List File to Import"),
         TEXT("Import Tasks from Task-List")},
        {DlgCommand::ImportTasksFromFramework, TEXT("Curriculum Frameworks\\Math.lum"), TEXT("\\Curriculum Frameworks"),
         TEXT("Select Curriculum Framework File to Import"), TEXT("Import Curriculum Framework as Task List")},
        {DlgCommand::ImportCurrsList, TEXT("Curriculum Frameworks\\Math.lum"), TEXT("\\Curriculum Frameworks"),
         TEXT("Select Curriculum Framework File to Import"), TEXT("Import Curriculum Framework")},
        {DlgCommand::ImportWorkKeys, TEXT("Work Keys\\Keys.lum"), TEXT("\\Work Keys"),
         TEXT("Select Curriculum Framework File to Import"), TEXT("Import Work Keys")},
        {DlgCommand::ImportCurrCrossWalkList, TEXT("CrossWalk.lum"), TEXT(""), TEXT("Select File to Import Cross-Walk From"),
         TEXT("Import Cross-Walk from Task-List")},
        {DlgCommand::ImportGridCrossWalkList, TEXT("Mastery Level Grids\\Grid.lum"), TEXT("\\Mastery Level Grids"),
         TEXT("Select File to Import Grid From"), TEXT("Import Grid from Database")},
        {DlgCommand::ImportSegList, TEXT("CrossWalk.lum"), TEXT(""), TEXT("Select File to Import Segments From"),
         TEXT("Import Segments from Task-List")},
        {DlgCommand::ImportTrainingPlansList, TEXT("CrossWalk.lum"), TEXT(""), TEXT("Select File to Import Training Plans From"),
         TEXT("Import Cross-Walk from Task-List")},
    };
    QLXTestBoxes boxes;
    std::vector<QLXString> vUndo, vFoldersAfter;
    QLXString tBefore;
    std::vector<QLXString> vTasks;
    std::vector<uint32_t> vStoredIds;
    uint32_t uNextBefore = 0, uNextAfter = 0;
    size_t iCurr = 0, iSegs = 0, iTrains = 0;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        LUMTRAKCourse* p = pNode->Course();
        // Marks where the imported tasks begin, as they are appended behind the ones the course
        // already has.
        const size_t iOld = p->vTasks.size();
        uNextBefore = p->hdr.Course.uNextRecordId;
        tBefore = QLXWinFile::CurrentDirectoryGet();
        for (const Row& r : rows) {
            FileAnswer::tPath = tLists + TEXT("\\") + r.pFile;
            DlgCommandRun(r.e, nullptr);
            vUndo.push_back(TopUndo(dlg));
            vFoldersAfter.push_back(QLXWinFile::CurrentDirectoryGet());
        }
        for (size_t i = iOld; i < p->vTasks.size(); i++) {
            vTasks.push_back(QLXString(p->vTasks[i]->NumberAndDescription(p->TaskNumbering()).c_str()));
            vStoredIds.push_back(p->vTasks[i]->d.uRecordId);
        }
        uNextAfter = p->hdr.Course.uNextRecordId;
        iCurr = p->vCurrElems.size();
        iSegs = p->vSegs.size();
        iTrains = p->vTrains.size();
    });
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_EQ(FileAnswer::vTitles.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(QLXTestNarrow(rows[i].pUndo));
        EXPECT_EQ(FileAnswer::vTitles[i], rows[i].pTitle);
        // Compared without regard to case, as Windows paths may come back in another case than
        // they were given.
        EXPECT_EQ(lstrcmpi(FileAnswer::vFolders[i].c_str(), (tLists + rows[i].pFolder).c_str()), 0)
            << QLXTestNarrow(FileAnswer::vFolders[i]);
        EXPECT_EQ(vFoldersAfter[i], tBefore) << "the folder before is current again";
        EXPECT_EQ(vUndo[i], rows[i].pUndo);
    }
    // The task list behind the existing tasks, then the framework's elements as tasks, numbered.
    ASSERT_EQ(vTasks.size(), 7u);
    // Searches within the text, since a number may stand in front of it. Positions 0 to 3 are
    // Framing to Roof, and 4 to 6 are Math, Algebra and Solve.
    EXPECT_NE(vTasks[0].find(TEXT("Framing")), QLXString::npos) << QLXTestNarrow(vTasks[0]);
    EXPECT_NE(vTasks[3].find(TEXT("Roof")), QLXString::npos);
    EXPECT_NE(vTasks[6].find(TEXT("Solve")), QLXString::npos);
    EXPECT_NE(vTasks[0], TEXT("Framing")) << "numbered";
    // The ids must run without a gap: the first imported task takes uNextBefore and the seventh
    // uNextBefore + 6. An id carried over from the source file would break the row and could clash
    // with a record the open course already has.
    for (size_t i = 0; i < vStoredIds.size(); i++)
        EXPECT_EQ(vStoredIds[i], uNextBefore + i) << "stored ids come from the open course's counter";
    // Seven tasks, three curriculum elements from Math and three from Keys move the counter by at
    // least 13. The other imports may take more ids, so this is a lower bound.
    EXPECT_GE(uNextAfter, uNextBefore + 7 + 6) << "framework and work keys elements take ids too";
    EXPECT_GE(iCurr, 6u);
    EXPECT_EQ(iSegs, 1u);
    EXPECT_EQ(iTrains, 1u);
}

// Feeds one command a file of each kind. The readers for csv, txt and xls are replaced, while the
// lum files go through the real import.
TEST_F(FileImportTest, TheFileImportDispatchesByExtension)
{
    OpenWrite(TaskRowsDefault());
    const QLXString tBad = tLists + TEXT("\\bad.lum");
    struct Row {
        const TCHAR* pFile;
        std::vector<QLXString> vBoxes;
        size_t iUndo;  // steps after the row
    };
    // The csv and txt files share a reader and xls has its own. The count is that of the whole
    // stack, so the 0 up to the last row shows that no failed, cancelled or refused import left a
    // step behind, and the final 1 belongs to Carpentry alone.
    const Row rows[] = {
        {TEXT("list.csv"), {}, 0},
        {TEXT("list.txt"), {}, 0},
        {TEXT("list.xls"), {}, 0},
        {TEXT("notes.doc"), {TEXT("Unknown File Type: 'doc'")}, 0},
        {TEXT("bad.lum"),
         {TEXT("Invalid File Format: ") + tBad, TEXT("File does not appear to be a course: '") + tBad + TEXT("'")}, 0},
        {TEXT(""), {}, 0},
        {TEXT("Carpentry.lum"), {}, 1},
    };
    // The readers record what they were given and add nothing.
    static std::vector<QLXString> vRead;
    // The list is static because the replacement readers are lambdas without captures, turned into
    // plain function pointers. It is cleared as it would keep its entries if the test ran again in
    // the same process.
    vRead.clear();
    // Begins with the seams in force, so that only the two readers change, and keeps a copy to put
    // back after the run.
    DlgImportSeams tSeams = DlgImportSeamsGet();
    const DlgImportSeams tOld = tSeams;
    tSeams.pTasksFileCSV = [](const TCHAR* p) {
        vRead.push_back(TEXT("CSV ") + QLXWinFile::RemovePath(p));
        // Reports that nothing was added, which is why these rows expect no undo step.
        return false;
    };
    tSeams.pTasksFileXLS = [](const TCHAR* p) {
        vRead.push_back(TEXT("XLS ") + QLXWinFile::RemovePath(p));
        return false;
    };
    DlgImportSeamsSet(tSeams);
    std::vector<std::vector<QLXString>> vShown;
    std::vector<size_t> vUndo;
    QLXString tTop;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        for (const Row& r : rows) {
            // A new capture for each row, so vShown[i] holds the boxes of that row only.
            QLXTestBoxes boxes;
            FileAnswer::tPath = *r.pFile != 0 ? tLists + TEXT("\\") + r.pFile : QLXString();
            DlgCommandRun(DlgCommand::ImportTasksFile, nullptr);
            vShown.push_back(Texts(boxes));
            vUndo.push_back(dlg.UndoCount());
        }
        tTop = TopUndo(dlg);
    });
    DlgImportSeamsSet(tOld);
    const std::vector<QLXString> vExpectRead = {TEXT("CSV list.csv"), TEXT("CSV list.txt"), TEXT("XLS list.xls")};
    EXPECT_EQ(vRead, vExpectRead);
    ASSERT_EQ(vShown.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(QLXTestNarrow(rows[i].pFile));
        EXPECT_EQ(vShown[i], rows[i].vBoxes);
        EXPECT_EQ(vUndo[i], rows[i].iUndo);
        // Uses at(), so a row whose command never opened the dialog ends in an exception and not
        // in a read past the end.
        EXPECT_EQ(FileAnswer::vTitles.at(i), TEXT("Select Task List File to Import"));
    }
    EXPECT_EQ(tTop, TEXT("Import Task List from File"));
}

// Calls the import function directly with a path, so no file dialog is involved.
TEST_F(FileImportTest, ATaskListAsFrameworkMakesChildlessHeadingsCrossReferable)
{
    OpenWrite(TaskRowsDefault());
    std::vector<std::pair<QLXString, bool>> vElems;
    Run([&](DlgLUMTRAK&, LUMNavCourse* pNode) {
        LUMTRAKCourse* p = pNode->Course();
        const size_t iFirst = p->vCurrElems.size();
        menuImportTaskListAsFrameworkEx(tLists + TEXT("\\Carpentry.lum"));
        for (size_t i = iFirst; i < p->vCurrElems.size(); i++)
            vElems.emplace_back(QLXString(p->vCurrElems[i]->d.tDescription.Get().c_str()),
                                p->vCurrElems[i]->d.bIsCrossRefable != 0);
    });
    // An element can be cross-referenced if nothing hangs below it. Framing has Walls and Roof,
    // Walls has Studs, so both are false; Studs is an item, and Roof is a heading without items,
    // so both are true.
    const std::vector<std::pair<QLXString, bool>> vExpected = {
        {TEXT("Framing"), false}, {TEXT("Walls"), false}, {TEXT("Studs"), true}, {TEXT("Roof"), true}};
    EXPECT_EQ(vElems, vExpected);
}

// The open course refers to "Wear goggles", and the imported file has a task with that same
// description. The update therefore has a new task to which the old reference can move.
TEST_F(FileImportTest, AnUpdateAsksForTheComparisonAndKeepsTheCrossWalk)
{
    OpenWrite(TaskRowsDefault(), [](CrossWalkTestCourse& c) {
        c.Elem<LUMTRAKCurrElem>(L"Math", LevelCategory);
        c.Elem<LUMTRAKCurrElem>(L"Algebra", LevelHeading);
        c.Elem<LUMTRAKCurrElem>(L"Solve")->CurrRef(c.FindTask(L"Wear goggles")->Id())->ValueSet(3);
    });
    size_t iTasksBefore = 0, iTasksAfter = 0;
    bool bKept = false;
    QLXTestBoxes boxes;
    Run([&](DlgLUMTRAK&, LUMNavCourse* pNode) {
        LUMTRAKCourse* p = pNode->Course();
        iTasksBefore = p->vTasks.size();
        // The second argument makes this an update. The topic test passes false for a plain import
        // and expects no comparison.
        lumtrakMenuImportTasksListEx(tLists + TEXT("\\CrossWalk.lum"), true);
        iTasksAfter = p->vTasks.size();
        // The last element is "Solve", the one that was given a reference. This holds as long as a
        // task-list update appends no curriculum elements of its own.
        bKept = !p->vCurrElems.back()->IsCurrRefEmpty(*p);
    });
    // The comparison dialog is closed by Run, not accepted, and the cross-walk is still expected
    // to move.
    EXPECT_EQ(vOthers, std::vector<QLXString>{TEXT("Update Task List Comparison ...")}) << "the comparison always runs";
    EXPECT_GE(iTasksAfter, iTasksBefore);
    const std::vector<QLXString> vTexts = Texts(boxes);
    // The count is 1 because only "Wear goggles" has a reference. The text is searched for in the
    // list, so further boxes do not fail the test.
    EXPECT_NE(std::find(vTexts.begin(), vTexts.end(), TEXT("1 Active Original Tasks Had Their Cross Walks Moved")),
              vTexts.end());
    EXPECT_TRUE(bKept) << "the cross-walk moves to the new tasks";
}

// A task list that begins with a heading, imported with a heading of the
// first topic selected: its rows join that topic in the tree, and the course
// keeps its tasks in the tree's order (what is saved and numbered).
TEST_F(FileImportTest, RowsImportedIntoATopicOfTheCourseAreKeptInTheTreesOrder)
{
    OpenWrite(TaskRowsDefault());
    // Starts with a heading and has no category above it, so its rows need a topic of the open
    // course to go into.
    TaskCourseWrite(tLists + TEXT("\\Brazing.lum"), {{'H', L"Brazing"}, {'I', L"Braze a joint"}}, {}, L"Brazing", L"BR");
    std::vector<std::wstring> vTree, vCourse;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        // Each level is expanded before its children are read.
        dlg.NavTree()->Expand(pNode, true);
        dlg.NavTree()->Expand(pNode->TaskCategoryList(), true);
        LUMNavItem* pSafety = pNode->TaskCategoryList()->Children().at(0);
        dlg.NavTree()->Expand(pSafety, true);
        for (LUMNavItem* pHeading : pSafety->Children())
            if (auto* h = dynamic_cast<LUMNavTaskHeading*>(pHeading); h != nullptr && h->Task()->d.tDescription.Get() == L"Shop safety") {
                // The heading is both selected in the tree and shown in the pane before the
                // import, as the selection decides which topic receives the rows.
                dlg.ItemSelect(pHeading);
                dlg.PaneActivate(nullptr, pHeading->NavPtr());
            }
        // Ends only this lambda when it fails. The test then goes on with empty lists, and the
        // comparison at the end fails too.
        ASSERT_NE(nullptr, dynamic_cast<LUMNavTaskHeading*>(dlg.SelectedItem()));
        lumtrakMenuImportTasksListEx(tLists + TEXT("\\Brazing.lum"), false);
        // Walks depth first, a category, then its heading, then that heading's items, which is the
        // order in which the course should store them. Nodes of other types are skipped by the
        // casts.
        for (LUMNavItem* pCategory : pNode->TaskCategoryList()->Children()) {
            if (auto* c = dynamic_cast<LUMNavTaskCategory*>(pCategory))
                vTree.push_back(c->Task()->d.tDescription.Get());
            for (LUMNavItem* pHeading : pCategory->Children()) {
                if (auto* h = dynamic_cast<LUMNavTaskHeading*>(pHeading))
                    vTree.push_back(h->Task()->d.tDescription.Get());
                for (LUMNavItem* pItem : pHeading->Children())
                    if (auto* i = dynamic_cast<LUMNavTaskItem*>(pItem))
                        vTree.push_back(i->Task()->d.tDescription.Get());
            }
        }
        for (const LUMTRAKTask* t : pNode->Course()->vTasks)
            vCourse.push_back(t->d.tDescription.Get());
    });
    // The new heading goes behind the last heading of the Safety topic, after "Fire" and its item,
    // not directly behind the selected "Shop safety". "Welding" and what follows move back by two.
    const std::vector<std::wstring> vExpected = {L"Safety", L"Shop safety", L"Wear goggles", L"Clear the bench",
                                                 L"Fire", L"Use the extinguisher", L"Brazing", L"Braze a joint",
                                                 L"Welding", L"Arc welding", L"Strike an arc", L"Reference"};
    EXPECT_EQ(vExpected, vTree);
    EXPECT_EQ(vTree, vCourse);
}

namespace dlgimporttest {

// Takes the place of Additional Features, which runs once the tasks are in, so the import fails
// with part of its work done. The tests see the error as "test|Injected".
bool InjectedFeatures(DlgFeatures&)
{
    throw new QLXFatalError(TEXT("test"), TEXT("Injected"));
}

// The calls a placeholder page had since they were cleared: balanced when
// every disable was followed by an enable.
bool PaneBackOn(DlgLUMTRAK& dlg)
{
    // A missing page, or one that is no placeholder, counts as a failure, as there are no calls to
    // judge by.
    auto* p = dynamic_cast<DlgPagePlaceholder*>(dlg.Page(pgDlgCourseEdit));
    if (p == nullptr)
        return false;
    // Counts disables that are still open: off, off, on, on gives 1, 2, 1, 0.
    int iOff = 0;
    bool bLastOn = true;
    for (const DlgPageCall& c : p->Calls())
        if (c.eKind == DlgPageCall::Enable) {
            iOff += c.bEnable ? -1 : 1;
            bLastOn = c.bEnable;
        }
    // The sum alone is not enough: on followed by off also gives 0 but leaves the pane dead, which
    // bLastOn catches. An empty list fails too, since the command then never touched the pane.
    return iOff == 0 && bLastOn && !p->Calls().empty();
}

} // namespace dlgimporttest

// Runs a file import and a course import that both fail in the same place. After each, the undo
// step, the current folder, the pane and the source's lock have to be as after a normal end, so
// that the user can take the half-done import back.
TEST_F(FileImportTest, AnImportThatFailsHalfWayLeavesOneUndoStepAndNothingHeld)
{
    OpenWrite(TaskRowsDefault());
    SourceWrite(&Everything);
    DlgImportSeams s;
    s.pFeaturesRun = &InjectedFeatures;
    DlgImportSeamsSet(s);
    struct Row {
        DlgCommand e;
        const TCHAR* pUndo;
    };
    const Row rows[] = {{DlgCommand::ImportTasksList, TEXT("Import Tasks from Task-List")},
                        {DlgCommand::ImportTasksCourse, TEXT("Import Tasks from Course")}};
    QLXTestBoxes boxes;
    std::vector<QLXString> vErrors, vUndo, vFolders;
    std::vector<bool> vPaneOn, vLockGone;
    QLXString tBefore;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        // The course page must be the active pane, or the command would have no page to disable
        // and PaneBackOn would find no calls.
        dlg.PaneActivate(nullptr, pNode->NavPtr());
        tBefore = QLXWinFile::CurrentDirectoryGet();
        for (const Row& r : rows) {
            if (auto* p = dynamic_cast<DlgPagePlaceholder*>(dlg.Page(pgDlgCourseEdit)))
                p->CallsClear();
            FileAnswer::tPath = tLists + TEXT("\\CrossWalk.lum");
            // Catches the error here, before Run's own guard can turn it into a failure, and keeps
            // its text for the check.
            vErrors.push_back(QLXTestThrown([&] { DlgCommandRun(r.e, nullptr); }));
            vUndo.push_back(TopUndo(dlg));
            vFolders.push_back(QLXWinFile::CurrentDirectoryGet());
            vPaneOn.push_back(PaneBackOn(dlg));
            vLockGone.push_back(!QLXTestFileExists(LUMTRAKFile::LockPathOf(SourceFile().c_str())));
        }
    });
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(QLXTestNarrow(rows[i].pUndo));
        EXPECT_EQ(vErrors[i], TEXT("test|Injected")) << "the error goes on to the dispatcher, which shows it";
        EXPECT_EQ(vUndo[i], rows[i].pUndo) << "the snapshot was pushed on the way out";
        EXPECT_EQ(vFolders[i], tBefore);
        EXPECT_TRUE(vPaneOn[i]);
        EXPECT_TRUE(vLockGone[i]);
    }
    EXPECT_EQ(Texts(boxes), std::vector<QLXString>{}) << "nothing shown by the command itself";
}

namespace dlgimporttest {

// What the user sees while Additional Features asks.
struct FeaturesAsked {
    static inline int iAsked = 0;
    static inline bool bProgressShown = false;
    static bool Run(DlgFeatures&)
    {
        ++iAsked;
        // Stays true once a progress window was seen, even if a later call finds none.
        bProgressShown = bProgressShown || QLXProgressWindow() != nullptr;
        return false;
    }
};

} // namespace dlgimporttest

// The imported tasks' progress window has gone when Additional Features
// asks: no empty window with a full bar is left over the tree.
TEST_F(FileImportTest, AdditionalFeaturesAskWithNoProgressWindowLeftOver)
{
    OpenWrite(TaskRowsDefault());
    SourceWrite(&Everything);
    DlgImportSeams s;
    s.pFeaturesRun = &FeaturesAsked::Run;
    DlgImportSeamsSet(s);
    FeaturesAsked::iAsked = 0;
    FeaturesAsked::bProgressShown = false;
    QLXTestBoxes boxes;
    Run([&](DlgLUMTRAK&, LUMNavCourse*) {
        FileAnswer::tPath = tLists + TEXT("\\CrossWalk.lum");
        DlgCommandRun(DlgCommand::ImportTasksList, nullptr);
    });
    // Exactly one call, which also proves that the replacement ran. Without it the next check
    // would pass for nothing.
    EXPECT_EQ(FeaturesAsked::iAsked, 1);
    EXPECT_FALSE(FeaturesAsked::bProgressShown);
    EXPECT_EQ(QLXProgressWindow(), nullptr);
    EXPECT_EQ(Texts(boxes), std::vector<QLXString>{});
}

TEST_F(ImportTest, ASourceLockedElsewhereIsInUseAndChangesNothing)
{
    OpenWrite(TaskRowsDefault());
    // The source is protected as well, so an import that copied the flag before it found the file
    // locked would show up in bProtected.
    SourceWrite([](CrossWalkTestCourse& c) {
        Everything(c);
        c.hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectAsgnList;
    });
    std::vector<QLXString> vTexts;
    size_t iUndo = 99;
    // Starts as true, so the check for false fails if the body never ran.
    bool bProtected = true;
    {
        // Holds the source until the end of this block. The check that no lock file is left stands
        // after the block for that reason.
        dlgshelltest::Holder other("HoldCourse", {"write", QLXTestNarrow(SourceFile())});
        ASSERT_TRUE(other.Held());
        QLXTestBoxes boxes;
        Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            for (DlgCommand e : {DlgCommand::ImportAsgn, DlgCommand::ImportSegCourse})
                DlgCommandRun(e, nullptr);
            iUndo = dlg.UndoCount();
            bProtected = pNode->Course()->AsgnListWriteProtectFlag();
        });
        vTexts = Texts(boxes);
    }
    // the box says who holds it
    const LUMTRAKUserShare me;
    // The holder runs as the same user on the same computer, so this process can work out the name
    // that the box must show.
    const QLXString tInUse = TEXT("Course In Use: Source - S1\nLocked By: ") + me.UserName() + TEXT(", On Computer: ") +
                             me.ComputerName();
    EXPECT_EQ(vTexts, (std::vector<QLXString>{tInUse, tInUse}));
    EXPECT_EQ(iUndo, 0u);
    EXPECT_FALSE(bProtected) << "the open course's protection stays as it was";
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf(SourceFile().c_str())));
}

namespace dlgimporttest {

// Takes the place of the student file's reader. It hands one record to the callback and, being
// called in the middle of the import, looks at the window's Close item at just that moment.
struct StudentFile {
    static inline bool bCloseGreyed = false;
    static bool Load(DlgStudentRecordFn fRecord, const wchar_t* pCourseId)
    {
        const UINT u = ::GetMenuState(::GetSystemMenu(pLUMTRAKMainWindow->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND);
        // Joins two checks in one flag: Close is greyed, and the course id handed over is that of
        // the open course.
        bCloseGreyed = (u & MF_GRAYED) != 0 && std::wcscmp(pCourseId, L"T1") == 0;
        // Zeroed first, so every field that is not filled in below is blank.
        LUMTRAKStudentImportRecord r{};
        std::wcscpy(r.tId, L"123456789");
        std::wcscpy(r.tName, L"Dee New");
        return fRecord(r);
    }
};

// With this host set, the student import is refused like a protected list, although the course's
// own flag is clear.
class OwningHost : public LUMTRAKPlugInHost {
public:
    unsigned Flags7() override { return 4; }
};

// Writes down the targets without changing a course. Pair and move share one list, which makes the
// order between them visible.
struct MoveRecorder {
    static inline std::vector<QLXString> vTargets;
    // Reports a move through pMoved although no student was moved, so the command goes on to
    // record its step.
    static void Move(LUMTRAKCourse* pTarget, bool* pMoved)
    {
        vTargets.push_back(pTarget->PathName());
        *pMoved = true;
    }
    static LUMUndo* Pair(const TCHAR* p) { return new Snapshot(p); }
    static void CourseSet(LUMUndo*, LUMTRAKCourse* pTarget) { vTargets.push_back(TEXT("pair: ") + pTarget->PathName()); }
    static inline std::vector<QLXString> vGrades;
    static void Grades(LUMNavCourse* pNode) { vGrades.push_back(pNode->Label()); }
};

} // namespace dlgimporttest

TEST_F(ImportTest, StudentsComeInAsOneStepWhileTheWindowCannotBeClosed)
{
    DlgImportSeams s;
    s.pLoadStudents = &StudentFile::Load;
    DlgImportSeamsSet(s);
    OpenWrite(TaskRowsDefault());
    size_t iBefore = 0, iAfter = 0;
    QLXString tUndo;
    bool bCloseBack = false;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        iBefore = pNode->Course()->vStudents.size();
        DlgCommandRun(DlgCommand::ImportStudents, nullptr);
        iAfter = pNode->Course()->vStudents.size();
        tUndo = TopUndo(dlg);
        // Read after the command has ended, to see that Close works again.
        const UINT u = ::GetMenuState(::GetSystemMenu(dlg.WindowHandle(), FALSE), SC_CLOSE, MF_BYCOMMAND);
        bCloseBack = (u & MF_GRAYED) == 0;
    });
    EXPECT_TRUE(StudentFile::bCloseGreyed) << "greyed during the import, with the course's id";
    EXPECT_TRUE(bCloseBack);
    EXPECT_EQ(iAfter, iBefore + 1);
    EXPECT_EQ(tUndo, TEXT("Import Students"));

    // A protected list, or one the database plug-in keeps.
    for (bool bPlugIn : {false, true}) {
        SCOPED_TRACE(bPlugIn ? "plug-in" : "protected");
        OpenWrite(TaskRowsDefault(), [bPlugIn](CrossWalkTestCourse& c) {
            if (!bPlugIn)
                c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectStudentList;
        });
        OwningHost host;
        LUMTRAKPlugInHost* pOld = bPlugIn ? lumtrakPlugInHostSet(&host) : nullptr;
        QLXTestBoxes boxes;
        size_t iUndo = 99;
        Run([&](DlgLUMTRAK& dlg, LUMNavCourse*) {
            DlgCommandRun(DlgCommand::ImportStudents, nullptr);
            iUndo = dlg.UndoCount();
        });
        // The host is a local object of this round, so it has to be taken out before the round
        // ends.
        if (bPlugIn)
            lumtrakPlugInHostSet(pOld);
        EXPECT_EQ(Texts(boxes), std::vector<QLXString>{TEXT("Student List is Write-Protected")});
        EXPECT_EQ(iUndo, 0u);
    }
}

// Four runs, each one obstacle further on: no other course, no students, a held target, and at
// last a move that goes through.
TEST_F(ImportTest, TheMoveRefusesInOrderAndRecordsBothCourses)
{
    // The fixture does not save these two hooks, so the test keeps the old ones and puts them back
    // itself.
    auto pOldPair = LUMUndoCoursePairFactory::Set(&MoveRecorder::Pair);
    auto pOldSet = LUMUndoPairCourseSetSeam(&MoveRecorder::CourseSet);
    DlgImportSeams s;
    s.pMoveStudents = &MoveRecorder::Move;
    DlgImportSeamsSet(s);
    MoveRecorder::vTargets.clear();
    std::vector<QLXString> vShown;
    // Adds "[Debug]" to the text if the caption has that word and "[]" if not. The expected list
    // has only "[]", so a message that came up as a debug box would fail.
    auto shown = [&](const QLXTestBoxes& b) {
        for (const QLXTestBoxes::Box& x : b.Shown())
            vShown.push_back(x.tText + TEXT(" [") + (x.tCaption.find(TEXT("Debug")) != QLXString::npos ? TEXT("Debug") : TEXT("")) + TEXT("]"));
    };
    std::vector<size_t> vUndo;
    auto move = [&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        DlgCommandRun(DlgCommand::MoveStudent, nullptr);
        vUndo.push_back(dlg.UndoCount());
    };
    {
        // The only course of its instructor.
        QLXTestBoxes boxes;
        Run(move, false, TEXT("Tom Smith"), TEXT("Carpentry - C3"));
        shown(boxes);
    }
    // Here only the source has people. The open course has no student to offer, so the move ends
    // before any target is asked for.
    OpenWrite(TaskRowsDefault());
    SourceWrite(&PeopleAdd);
    {
        QLXTestBoxes boxes;
        Run(move);
        shown(boxes);
    }
    OpenWrite(TaskRowsDefault(), &PeopleAdd);
    // Held by another program: the move retries (ten tries here) with the
    // retry's progress naming the holder, then says who has it.
    static std::vector<QLXString> vProgress;
    vProgress.clear();
    {
        dlgshelltest::Holder other("HoldCourse", {"write", QLXTestNarrow(SourceFile())});
        ASSERT_TRUE(other.Held());
        QLXTestBoxes boxes;
        const int iTries = DlgMediaLockTriesSet(1);
        QLXFileProgressHook hook;
        hook.pShow = [](const TCHAR* p, bool) { vProgress.push_back(QLXString(TEXT("show: ")) + p); };
        hook.pStep = [](int i, int n, const TCHAR* p) {
            // Keeps only the first and the last step, so ten tries leave two lines and not ten.
            if (i == 1 || i == n)
                vProgress.push_back(QLXStringFormat(16, TEXT("%d/%d: "), i, n) + p);
        };
        hook.pClose = [] { vProgress.push_back(TEXT("close")); };
        const QLXFileProgressHook old = QLXFileProgressHookSet(&hook);
        Run(move);
        // The former hook goes back while the local one still exists.
        QLXFileProgressHookSet(&old);
        DlgMediaLockTriesSet(iTries);
        shown(boxes);
    }
    // Only the retry's window: the open course's loading comes before it.
    vProgress.erase(vProgress.begin(), std::find_if(vProgress.begin(), vProgress.end(), [](const QLXString& t) {
                        // With position 0, rfind matches only at the start of the text. If no
                        // retry window came up, the whole list is erased and the comparison below
                        // fails.
                        return t.rfind(TEXT("show: Retry"), 0) == 0;
                    }));
    const LUMTRAKUserShare me;
    const QLXString tHolder = TEXT("Locked By: ") + me.UserName() + TEXT(", On Computer: ") + me.ComputerName();
    EXPECT_EQ(vProgress, (std::vector<QLXString>{TEXT("show: Retry Access to File: ") + SourceFile(),
                                                 TEXT("1/10: ") + tHolder, TEXT("10/10: ") + tHolder, TEXT("close")}));
    QLXString tTop;
    {
        QLXTestBoxes boxes;
        Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            move(dlg, pNode);
            tTop = TopUndo(dlg);
        });
        shown(boxes);
    }
    DlgImportSeamsSet(DlgImportSeams());
    LUMUndoPairCourseSetSeam(pOldSet);
    LUMUndoCoursePairFactory::Set(pOldPair);
    // Three texts for four runs, as the move that goes through shows no box.
    EXPECT_EQ(vShown, (std::vector<QLXString>{TEXT("No Other Courses to Move Student To []"), TEXT("No Students to Move []"),
                                              TEXT("Course In Use: Source - S1\n") + tHolder + TEXT(" []")}));
    EXPECT_EQ(vUndo, (std::vector<size_t>{0, 0, 0, 1}));
    // The undo pair must know the target before the move changes it, or its snapshot could not
    // bring the target back.
    EXPECT_EQ(MoveRecorder::vTargets, (std::vector<QLXString>{TEXT("pair: ") + SourceFile(), SourceFile()}))
        << "the pair holds the target before anyone moves";
    EXPECT_EQ(tTop, TEXT("Move Student to Course"));
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf(SourceFile().c_str())));
}

// Runs the commands in one window. A command that had something to ask is accepted, and no message
// box may come up at all.
TEST_F(ImportTest, CourseWideCommandsChangeEveryStudentOrNothing)
{
    OpenWrite(TaskRowsDefault(), &PeopleAdd);
    bAcceptOthers = true;
    std::vector<uint32_t> vExit;
    bool bPaneOn = false;
    size_t iUndoBefore = 0, iUndoAfter = 0;
    QLXTestBoxes boxes;
    MoveRecorder::vGrades.clear();
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        dlg.PaneActivate(nullptr, pNode->NavPtr());
        if (auto* p = dynamic_cast<DlgPagePlaceholder*>(dlg.Page(pgDlgCourseEdit)))
            p->CallsClear();
        DlgCommandRun(DlgCommand::SetExitDates, nullptr);
        // Asked straight after the first command, before the calls of the following ones join the
        // list.
        bPaneOn = PaneBackOn(dlg);
        for (LUMTRAKStudent* p : pNode->Course()->vStudents)
            vExit.push_back(p->d.dtExit);
        // No curriculum: the subject is empty and nothing happens.
        DlgCommandRun(DlgCommand::UpdateCurrCrossWalk, nullptr);
        DlgCommandRun(DlgCommand::ApplyRules, nullptr);
        DlgImportSeams s;
        // Replaced only now, in the middle of the run, so vGrades can hold nothing but calls from
        // ApplyGrades.
        s.pUpdateGrades = &MoveRecorder::Grades;
        DlgImportSeamsSet(s);
        DlgCommandRun(DlgCommand::ApplyGrades, nullptr);
        // Edit > Undo runs the stack.
        dlg.UndoPush(new Snapshot(TEXT("Something")));
        iUndoBefore = dlg.UndoCount();
        // The pushed snapshot does nothing when it runs, so the count going down by one is the
        // whole proof that the command reached the stack.
        DlgCommandRun(DlgCommand::Undo, nullptr);
        iUndoAfter = dlg.UndoCount();
    });
    const uint32_t uToday = QLXDate::Today().Value();
    EXPECT_EQ(vExit, (std::vector<uint32_t>{uToday, uToday}));
    EXPECT_TRUE(bPaneOn) << "the pane was committed before and enabled after";
    EXPECT_EQ(vOthers, (std::vector<QLXString>{TEXT("Set All Student Exit Dates"), TEXT("Select Curriculum Subject ...")}));
    EXPECT_EQ(MoveRecorder::vGrades, std::vector<QLXString>{kOpen});
    EXPECT_EQ(iUndoAfter + 1, iUndoBefore);
    EXPECT_EQ(boxes.Count(), 0u);
    // Without a course nothing happens.
    DlgCommandRun(DlgCommand::ApplyRules, nullptr);
    // The recorder is still set, so a call made without a course would show as a second entry.
    DlgCommandRun(DlgCommand::ApplyGrades, nullptr);
    EXPECT_EQ(MoveRecorder::vGrades.size(), 1u);
}

namespace dlgimporttest {

// Makes the program's own course snapshot, for the test that must see the course really come back.
LUMUndo* MakeRealSnapshot(const TCHAR* pDescription)
{
    return new LUMUndoCourse(pDescription);
}

// Copies the descriptions out, so the lists from before and after an undo can be compared without
// holding on to tasks.
std::vector<QLXString> TaskTexts(const LUMTRAKCourse& c)
{
    std::vector<QLXString> v;
    for (const LUMTRAKTask* p : c.vTasks)
        v.push_back(QLXString(p->Description().c_str()));
    return v;
}

} // namespace dlgimporttest

// Follows one import the way the user meets it: chosen from the menu bar, seen in the tree and
// taken back with Undo, with real snapshots.
TEST_F(ImportTest, FileImportFromAnotherCourseInTheWindowAndItsUndo)
{
    LUMUndoCourseFactory::Set(&MakeRealSnapshot);
    const DlgPageFactory pOldPage = DlgPageFactorySet(pgDlgCourseEdit, &dlgtest::CourseProtectPage::Make);
    // The open course has no tasks, because a protected source is refused once there is a list to
    // merge with.
    OpenWrite({});
    SourceWrite([](CrossWalkTestCourse& c) {
        c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectTaskList;
    });
    // Starts with an entry, so the check for an empty list after the undo cannot pass if the undo
    // never ran.
    std::vector<QLXString> vImported, vUndone{TEXT("(undo not run)")};
    bool bProtected = false, bUnprotected = false, bPicture = false;
    QLXTestBoxes boxes;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        DlgMenuBarOptions options;
        // The bar is built so that the command has a menu slot to be dispatched by, as when it is
        // picked from the File menu.
        QLXMenu* pMenu = DlgMenuBarBuild(options);
        DlgCommandDispatch(DlgMenuSlot(DlgCommand::ImportTasksCourse));
        DlgMenuBarDelete(pMenu);
        LUMTRAKCourse* p = LUMNavCourse::CurrentCourse(true);
        vImported = TaskTexts(*p);
        bProtected = p->TaskListWriteProtectFlag();
        // Opens the tree down to the headings, so that the picture saved next shows the imported
        // tasks.
        if (LUMNavItem* pList = pNode->ListItem(LUMNavCourseSlot::TaskCategoryList)) {
            dlg.NavTree()->Expand(pNode, true);
            dlg.NavTree()->Expand(pList, true);
            for (LUMNavItem* pCategory : pList->Children())
                dlg.NavTree()->Expand(pCategory, true);
        }
        bPicture = QLXTestSaveWindowPicture(dlg.NavTree()->Handle(), TEXT("shell_import.bmp"));
        DlgCommandRun(DlgCommand::Undo, nullptr);
        // Asked for again, as the undo may have put another course object in place of the one p
        // pointed to.
        p = LUMNavCourse::CurrentCourse(true);
        vUndone = TaskTexts(*p);
        bUnprotected = !p->TaskListWriteProtectFlag();
    });
    DlgPageFactorySet(pgDlgCourseEdit, pOldPage);
    LUMUndoCourseFactory::Set(&MakeSnapshot);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(vImported.size(), TaskRowsDefault().size());
    EXPECT_EQ(vImported.front(), TEXT("Safety"));
    EXPECT_TRUE(bProtected) << "a protected source's task list protects the open course's";
    EXPECT_TRUE(bPicture);
    EXPECT_TRUE(vUndone.empty()) << "one Undo takes the whole import back";
    EXPECT_TRUE(bUnprotected) << "and the protection with it";
}
