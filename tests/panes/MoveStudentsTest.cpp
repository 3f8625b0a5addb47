// Moving students into another course of the list: which lists must match,
// the dialog's rows and ticks, what one press moves and saves, and how a
// refused or failing student stays where it was (messages through the test
// boxes, the move dialog answered in place).
#include <memory>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "panes/DlgMoveStudents.h"
#include "panes/DlgPanesInstall.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "framework/ui/QLXDlgButton.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "tests/panes/PaneUndoOracle.h"
#include "nav/LUMUndo.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/panes/PaneFixtureCourse.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace movestudentstest {

const TCHAR* const kTargetRelative = TEXT("2007\\jones\\40405.lum");

// The open course as saved now (with what opening it added), under another
// name and number and with its own students.
using MoveStudentRows = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

// A copy of the course file tFrom under another name and number and with its
// own students.
void TargetCopyWrite(const QLXString& tFrom, const QLXString& tPath, const MoveStudentRows& vStudents)
{
    // The copy keeps the task and assignment lists of tFrom, which the move compares between the
    // two courses; only the name, the number and the students are replaced below.
    QLXTestWriteFile(tPath, QLXTestReadFile(tFrom));
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    c.hdr.Course.tName.Set(L"Target Course");
    c.hdr.Course.tId.Set(L"40405");
    // Delete takes the student out of the course, which is what ends the loop, but does not free
    // it; the caller does that.
    while (!c.vStudents.empty()) {
        LUMTRAKStudent* p = c.vStudents.back();
        c.Delete(p);
        delete p;
    }
    for (const auto& s : vStudents) {
        LUMTRAKStudent::Data d;
        // Fields not set below must read as zero, since a local Data starts with whatever was on
        // the stack.
        std::memset(&d, 0, sizeof(d));
        d.tName.Set(s.first);
        d.tId.Set(s.second);
        auto* p = new LUMTRAKStudent(c, d, nullptr, 0);
        // Assessments and grades are set up against the loaded course before the student joins it.
        p->AssessInit(c);
        p->GradesInit(c);
        c.Add(p);
    }
    c.Save();
    c.Prune();
}

// Needs an open course. That course is saved first, so the copy holds what is in memory now and
// not an older state of the file.
void TargetWrite(const QLXString& tPath, const MoveStudentRows& vStudents)
{
    LUMTRAKCourse* pSource = LUMNavCourse::CurrentCourse(true);
    // The held file is let go for the save and taken up again straight after it, so the open
    // course can go on working while its file is copied.
    pSource->CloseFileHeldOpen();
    pSource->Save();
    pSource->StreamCreate();
    TargetCopyWrite(pSource->PathName(), tPath, vStudents);
}

// Holds a loaded course for the length of a scope and prunes it at the end. Changes to c stay in
// memory unless the caller saves.
struct Loaded {
    explicit Loaded(const QLXString& tPath) : c(tPath.c_str())
    {
        c.ShowProgressSet(false);
        c.Load(true, true);
    }
    ~Loaded() { c.Prune(); }
    LUMTRAKCourse c;
};

// The ids in list order, so a comparison checks the order as well as who is there.
std::vector<std::wstring> Ids(const LUMTRAKCourse& c)
{
    std::vector<std::wstring> v;
    for (const LUMTRAKStudent* p : c.vStudents)
        v.push_back(p->d.tId.Get());
    return v;
}

// Adds in memory only. The description is the same on each call, so elements at the same position
// in two courses can be made to differ by id alone.
void AsgnAppend(LUMTRAKCourse& r, const wchar_t* pId)
{
    LUMTRAKAsgnElem::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tId.Set(pId);
    d.tDescription.Set(L"Quiz");
    r.Add(new LUMTRAKAsgnElem(r, r.NextRecordIdAsgnElem(), d));
}

// A global because the hook below is a plain function and can carry no state; SetUp puts it back
// to 0.
int iSaves = 0;
// Set with LUMTRAKSaveFaultSet, which calls it with the steps of a save; counting just the Create
// step gives one count a save.
void CountSaves(LUMTRAKSaveStep e)
{
    if (e == LUMTRAKSaveStep::Create)
        ++iSaves;
}

// Set with MoveStudentFaultSet to make the move of one student fail while the others go through.
// The error is thrown as a pointer, so a handler has to catch it as one.
void FailForB2(const LUMTRAKStudent& r)
{
    if (r.d.tId.Get() == L"B2")
        throw new QLXFatalError(TEXT("MoveStudentsTest"), TEXT("Injected failure"));
}

// Gives each test its own settings, a data folder with the fixture course in it, and the installed
// panes. The hooks and once-flags outlive a single test, which is why they are reset here.
class MoveStudentsTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<DataFolder>();
        panefixture::PaneCourseWrite(*pData / panefixture::kRelative);
        DlgLUMTRAK::OnceFlagsReset();
        DlgPanesInstall();
        iSaves = 0;
    }
    void TearDown() override
    {
        // The tests clear their hooks themselves, but a failed ASSERT returns before that point,
        // and a hook left set would reach into the next test.
        LUMTRAKSaveFaultSet(nullptr);
        MoveStudentFaultSet(nullptr);
        DlgPanesUninstall();
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }
    QLXString Target() const { return *pData / kTargetRelative; }
    // Walks down the tree by name (year, teacher, course) and selects each level before looking
    // for its child.
    void ToCourse(DlgLUMTRAK& r)
    {
        LUMNavItem* pYear = TestWindow::ChildNamed(r.NavTree()->Root(), TEXT("2007-2008"));
        ASSERT_NE(pYear, nullptr);
        r.ItemSelect(pYear);
        LUMNavItem* pJones = TestWindow::ChildNamed(pYear, TEXT("Mary Jones"));
        ASSERT_NE(pJones, nullptr);
        r.ItemSelect(pJones);
        LUMNavItem* pCourse = TestWindow::ChildNamed(pJones, panefixture::kLabel);
        ASSERT_NE(pCourse, nullptr);
        r.ItemSelect(pCourse);
    }
    // Searches the list of the last selected course and returns null when no student there has the
    // id, which is how the tests show that a node is gone. The selection type is checked before
    // the cast, because static_cast would accept a node of another kind.
    static LUMNavItem* StudentNode(const wchar_t* pId)
    {
        LUMNavStudentList* pList = LUMNavCourse::pLastSelected->StudentList();
        for (unsigned i = 0; i < pList->ChildCount(); ++i) {
            LUMNavItem* p = pList->Item(i);
            if (p->SelectionType() == selLUMNavStudent && static_cast<LUMNavStudent*>(p)->Student()->d.tId.Get() == pId)
                return p;
        }
        return nullptr;
    }
    // The menu command's part: lock, move, unlock.
    bool Move(LUMTRAKCourse& rTarget)
    {
        EXPECT_TRUE(rTarget.LockAccessRetry(15));
        // Starts as true, so a false result can only come from MoveStudents.
        bool bMoved = true;
        MoveStudents(&rTarget, &bMoved);
        rTarget.UnlockAccess();
        return bMoved;
    }
    // Looks for the lock file and the temporary file of a save; either one still there means that
    // a step was not finished.
    void NothingLeftBeside(const QLXString& tPath)
    {
        EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf(tPath.c_str())));
        EXPECT_FALSE(QLXTestFileExists(LUMTRAKCourse::TempFileName(tPath.c_str())));
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<DataFolder> pData;
};

// Ticks the given rows and presses "Move" (once per entry of vPresses), then
// closes the dialog; the rows shown before each press are kept.
struct MoveAnswer {
    // One entry a press, holding row numbers as they stand just before that press. With {{0, 2},
    // {}} the first and third rows are ticked and moved, then "Move" is pressed again with nothing
    // ticked.
    std::vector<std::vector<int>> vPresses;
    std::vector<std::vector<std::wstring>> vRowsSeen;
    // Tells whether the dialog opened at all; a test that uses the object for a second move has to
    // clear it in between.
    bool bShown = false;

    void operator()(DlgMoveStudentsMatchingTasks& r, HWND hWnd)
    {
        bShown = true;
        EXPECT_EQ(qlxui::WindowText(hWnd), TEXT("Move Students to New Course"));
        HWND hList = r.List()->Handle();
        for (const std::vector<int>& vTicks : vPresses) {
            std::vector<std::wstring> vRows;
            for (int i = 0; i < ListView_GetItemCount(hList); ++i) {
                // RowText takes the value Item gives for a row, while StudentChecked takes the row
                // number itself.
                vRows.push_back(r.List()->RowText(static_cast<size_t>(r.List()->Item(i))));
                EXPECT_FALSE(r.List()->StudentChecked(i)) << "every box starts clear";
            }
            vRowsSeen.push_back(vRows);
            // The picture is taken once, before the first tick is set.
            if (vRowsSeen.size() == 1)
                QLXTestSaveWindowPicture(hWnd, TEXT("panes_move_students.bmp"));
            for (int i : vTicks)
                ListView_SetCheckState(hList, i, TRUE);
            // Called directly, not through the button. The next pass reads the rows again, so it
            // sees the list this press left.
            r.Move();
        }
        // The dialog is modal: until it ends, the MoveStudents call that opened it does not
        // return.
        r.EndDialog(hWnd, 0);
    }
};

} // namespace movestudentstest

using namespace movestudentstest;

// Compares two loads of one file after changing the second in memory, so no window is needed. Each
// case changes one list and expects the match of the other list to hold, which shows that the two
// checks do not depend on each other.
TEST(MoveStudentsMatch, TaskAndAssignmentListsMatchPositionByPosition)
{
    LUMTRAKSettingsSandbox sandbox;
    DataFolder data;
    const QLXString tPath = data / panefixture::kRelative;
    panefixture::PaneCourseWrite(tPath);
    // The two flags are the expected answers of the task and the assignment comparison. The change
    // is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* pName;
        void (*fChange)(LUMTRAKCourse& r);
        bool bTasks;
        bool bAsgns;
    };
    const Case kCases[] = {
        {"same lists", [](LUMTRAKCourse&) {}, true, true},
        {"one description differs in case",
         [](LUMTRAKCourse& r) { r.vTasks[3]->d.tDescription.Set(L"clear the bench"); }, false, true},
        {"a heading flag differs", [](LUMTRAKCourse& r) { r.vTasks[2]->d.bHeading = 1; }, false, true},
        {"one task fewer",
         [](LUMTRAKCourse& r) {
             LUMTRAKTask* p = r.vTasks.back();
             r.Delete(p);
             delete p;
         },
         false, true},
        {"one assignment more", [](LUMTRAKCourse& r) { AsgnAppend(r, L"Q9"); }, true, false},
    };
    Loaded source(tPath);
    // The source has "Q1" and each target "q1" at the same position, so each expected assignment
    // match also shows that case is ignored there, whereas a task description that differs in case
    // does not match.
    AsgnAppend(source.c, L"Q1");
    for (const Case& k : kCases) {
        // Loaded afresh for each case, so that one change does not carry over into the next.
        Loaded target(tPath);
        AsgnAppend(target.c, L"q1");
        k.fChange(target.c);
        EXPECT_EQ(MoveTaskListsMatch(source.c, target.c), k.bTasks) << k.pName;
        EXPECT_EQ(MoveAsgnListsMatch(source.c, target.c), k.bAsgns) << k.pName << " (ids match ignoring case)";
    }
    Loaded other(tPath);
    AsgnAppend(other.c, L"Q2");
    EXPECT_FALSE(MoveAsgnListsMatch(source.c, other.c)) << "another id at the same position";
}

// Moves two of three students, then presses again with no ticks. The dialogs are modal, so the
// scenario runs inside the answer callback: it is called for the main window, and the move started
// there calls it again, nested, for the move dialog. The target file is checked after Run has
// returned.
TEST_F(MoveStudentsTest, TickedStudentsMoveWithTheirAssessmentsAndTheTargetIsSavedOncePerPress)
{
    uint32_t uNextBefore = 0;
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    MoveAnswer move;
    move.vPresses = {{0, 2}, {}};
    std::vector<uint32_t> vSourceIds;
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        if (auto* pMove = dynamic_cast<DlgMoveStudentsMatchingTasks*>(pDialog)) {
            move(*pMove, hWnd);
            return;
        }
        ToCourse(dlg);
        TargetWrite(Target(), {{L"Old Hand", L"Z9"}});
        {
            // Read in a scope of its own, so this copy is pruned before the target is opened for
            // the move.
            Loaded t(Target());
            uNextBefore = t.c.hdr.Course.uNextRecordId;
        }
        LUMTRAKCourse* pSource = LUMNavCourse::CurrentCourse(true);
        for (const LUMTRAKStudent* p : pSource->vStudents)
            vSourceIds.push_back(p->d.uRecordId);
        // Ann's first assessment and Cy's last travel with them.
        pSource->vStudents[0]->Assess(pSource->vTasks[2]->Id())->ValueSetRaw(3);
        // A value other than Ann's, so a mix-up between the two students would show in the
        // reloaded file.
        pSource->vStudents[2]->Assess(pSource->vTasks.back()->Id())->ValueSetRaw(2);
        // The node shown is one of the students that move.
        dlg.ItemSelect(StudentNode(L"A1"));
        ASSERT_EQ(dlg.SelectedItem(), StudentNode(L"A1"));
        // Set only now, after TargetWrite has done its own saves, so that the count covers the
        // move alone.
        LUMTRAKSaveFaultSet(&CountSaves);
        LUMTRAKCourse target(Target().c_str());
        target.ShowProgressSet(false);
        EXPECT_TRUE(Move(target));
        LUMTRAKSaveFaultSet(nullptr);
        EXPECT_EQ(target.vStudents.size(), 0u) << "the target is pruned";
        EXPECT_EQ(Ids(*pSource), (std::vector<std::wstring>{L"B2"}));
        EXPECT_EQ(StudentNode(L"A1"), nullptr);
        EXPECT_EQ(StudentNode(L"C3"), nullptr);
        EXPECT_NE(StudentNode(L"B2"), nullptr);
        EXPECT_EQ(dlg.SelectedItem(), LUMNavCourse::pLastSelected->StudentList())
            << "the moved student's node is gone: its list is selected";
        EXPECT_EQ(dlg.UndoCount(), 0u) << "leaving the source pushes no record of its own";
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    ASSERT_TRUE(move.bShown);
    ASSERT_EQ(move.vRowsSeen.size(), 2u);
    EXPECT_EQ(move.vRowsSeen[0], (std::vector<std::wstring>{L"Ann Lee - A1", L"Bo Chan - B2", L"Cy Diaz - C3"}));
    EXPECT_EQ(move.vRowsSeen[1], (std::vector<std::wstring>{L"Bo Chan - B2"}));
    EXPECT_EQ(iSaves, 1) << "one save for the press that moved, none for the empty one";
    Loaded t(Target());
    // Rows 0 and 2 were ticked. Working upwards, row 2 (C3) is appended first and row 0 (A1)
    // second, both behind Z9, who was there before.
    EXPECT_EQ(Ids(t.c), (std::vector<std::wstring>{L"Z9", L"C3", L"A1"})) << "moved from the last row up";
    // Starts at 1 to pass over Z9, whose record id is older than the move.
    for (size_t i = 1; i < t.c.vStudents.size(); ++i) {
        const uint32_t u = t.c.vStudents[i]->d.uRecordId;
        EXPECT_GE(u, uNextBefore) << "a fresh record id";
        for (uint32_t uOld : vSourceIds)
            EXPECT_NE(u, uOld);
    }
    // Ann is now at index 2 and Cy at index 1. The tasks can be looked up by the same positions as
    // in the source because the lists of both courses match.
    EXPECT_EQ(t.c.vStudents[2]->Assess(t.c.vTasks[2]->Id())->ValueRaw(), 3u);
    EXPECT_EQ(t.c.vStudents[1]->Assess(t.c.vTasks.back()->Id())->ValueRaw(), 2u);
    EXPECT_EQ(t.c.vStudents[1]->d.tName.Get(), L"Cy Diaz");
    // Nothing in this test sets the flag, so it can only have come along with Cy's record from the
    // fixture course.
    EXPECT_NE(t.c.vStudents[1]->d.bInactive, 0) << "the whole record travels";
    NothingLeftBeside(Target());
}

// Ticks all three rows, but only Ann can go: the target already has "c3", which counts as Cy's id,
// and the hook throws for Bo. The second half gives the target one more assignment and expects the
// whole move to be turned down.
TEST_F(MoveStudentsTest, ARefusedOrFailingStudentStaysAndTheOthersAreSavedInTheTarget)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    QLXTestBoxes boxes;
    MoveAnswer move;
    move.vPresses = {{0, 1, 2}};
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        if (auto* pMove = dynamic_cast<DlgMoveStudentsMatchingTasks*>(pDialog)) {
            move(*pMove, hWnd);
            return;
        }
        ToCourse(dlg);
        TargetWrite(Target(), {{L"Zed Cole", L"c3"}});
        LUMTRAKCourse* pSource = LUMNavCourse::CurrentCourse(true);
        MoveStudentFaultSet(&FailForB2);
        LUMTRAKCourse target(Target().c_str());
        target.ShowProgressSet(false);
        // Still true with two of three students left behind; false is the answer when the move as
        // a whole is turned down, as further below.
        EXPECT_TRUE(Move(target));
        EXPECT_EQ(Ids(*pSource), (std::vector<std::wstring>{L"B2", L"C3"}));
        EXPECT_NE(StudentNode(L"B2"), nullptr);
        EXPECT_NE(StudentNode(L"C3"), nullptr);
        EXPECT_EQ(dlg.SelectedItem(), LUMNavCourse::pLastSelected) << "the node shown before is selected again";
        MoveStudentFaultSet(nullptr);
        // From the last row up: Cy is refused by name and id, then Bo fails.
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Student with Id Already Exists in Course: Cy Diaz, C3"));
        EXPECT_NE(boxes.Shown()[1].tText.find(TEXT("Injected failure")), QLXString::npos)
            << QLXTestNarrow(boxes.Shown()[1].tText);

        // Assignment lists that differ stop the move before the dialog opens.
        boxes.Clear();
        {
            // Saved and pruned within this scope, so the next move finds the longer assignment
            // list in the file.
            Loaded t(Target());
            AsgnAppend(t.c, L"Extra");
            t.c.Save();
        }
        // Still true from the first move; cleared so that the check below speaks for the second
        // one.
        move.bShown = false;
        iSaves = 0;
        LUMTRAKSaveFaultSet(&CountSaves);
        LUMTRAKCourse other(Target().c_str());
        other.ShowProgressSet(false);
        EXPECT_FALSE(Move(other));
        LUMTRAKSaveFaultSet(nullptr);
        EXPECT_FALSE(move.bShown);
        EXPECT_EQ(iSaves, 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Course Assignment Lists Do Not Match"));
        EXPECT_EQ(Ids(*pSource), (std::vector<std::wstring>{L"B2", L"C3"}));
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    // The callback above has not run yet. It is called while Run is going, so the boxes it counts
    // come after this.
    boxes.Clear();
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    Loaded t(Target());
    // Zed's "c3" was there first and Ann is appended behind it; neither Bo nor Cy left a trace in
    // the file.
    EXPECT_EQ(Ids(t.c), (std::vector<std::wstring>{L"c3", L"A1"}));
    NothingLeftBeside(Target());
}

// Runs the menu command itself, so the callback serves three dialogs: the main window, the course
// chooser and the move dialog. The bytes of both files are taken before the command and again
// after the undo, and must be equal.
TEST_F(MoveStudentsTest, TheMoveCommandIsOneUndoStepThatGivesBackBothCourseFiles)
{
    // The target is in the course list from the start: the command's chooser offers it.
    TargetCopyWrite(*pData / panefixture::kRelative, Target(), {{L"Old Hand", L"Z9"}});
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    MoveAnswer move;
    move.vPresses = {{0, 2}};
    std::string sSource, sTarget, sTargetMoved, sSourceUndone, sTargetUndone;
    bool bChosen = false;
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        if (auto* pMove = dynamic_cast<DlgMoveStudentsMatchingTasks*>(pDialog)) {
            move(*pMove, hWnd);
            return;
        }
        if (auto* pSelect = dynamic_cast<DlgCourseSelectMoveStudent*>(pDialog)) {
            DlgCourseSelectList* pChooser = pSelect->CourseChooser();
            // Count() stands for "not found", as a real index is below it.
            size_t iTarget = pChooser->Count();
            for (size_t i = 0; i < pChooser->Count(); ++i)
                if (_wcsicmp(pChooser->Path(i).c_str(), Target().c_str()) == 0)
                    iTarget = i;
            if (iTarget >= pChooser->Count()) {
                // The chooser is closed even on failure, because an open modal dialog would keep
                // the test from ending.
                ADD_FAILURE() << "the target is not offered";
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
            ::SendMessage(pChooser->Handle(), CB_SETCURSEL, iTarget, 0);
            // The button is picked by its kind and its result of 1, so its label does not matter.
            for (QLXDlgItem* p : pSelect->Items())
                if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(p); b != nullptr && b->Result() == 1) {
                    bChosen = true;
                    b->Click();
                    return;
                }
            ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        }
        ToCourse(dlg);
        LUMTRAKCourse* pSource = LUMNavCourse::CurrentCourse(true);
        // Taken from a fresh save of the open course, here and after the undo, so that the two
        // strings are made in the same way.
        sSource = paneundo::CourseSaved(*pSource);
        sTarget = QLXTestReadFile(Target());
        DlgCommandRun(DlgCommand::MoveStudent, nullptr);
        EXPECT_EQ(Ids(*pSource), (std::vector<std::wstring>{L"B2"}));
        ASSERT_EQ(dlg.UndoCount(), 1u) << "the whole command is one step";
        EXPECT_EQ(dlg.UndoStack().UndoTop()->Description(), TEXT("Move Student to Course"));
        sTargetMoved = QLXTestReadFile(Target());
        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        // Asked for again after the undo and not taken from pSource, which need not be the open
        // course any more.
        LUMTRAKCourse* pBack = LUMNavCourse::CurrentCourse(true);
        EXPECT_EQ(Ids(*pBack), (std::vector<std::wstring>{L"A1", L"B2", L"C3"}));
        sSourceUndone = paneundo::CourseSaved(*pBack);
        sTargetUndone = QLXTestReadFile(Target());
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    EXPECT_TRUE(bChosen);
    EXPECT_TRUE(move.bShown);
    EXPECT_NE(sTargetMoved, sTarget) << "the students reached the target file";
    // Compared inside EXPECT_TRUE so that a failure does not print two whole course files.
    EXPECT_TRUE(sSourceUndone == sSource) << "the open course's file is given back";
    EXPECT_TRUE(sTargetUndone == sTarget) << "the target's file is given back";
    NothingLeftBeside(Target());
}
