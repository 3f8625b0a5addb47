// The assessing panes on the real main window over the pane fixture course,
// extended here by a graded task, two assignment elements and stored values
// that do not fit their editors: walking rows rewrites nothing, a typed value
// and a mass entry are one undo step each visit, the undo gives the saved
// file back byte for byte, and protected assessments open no editor.  Also
// the row tips, the row remembered between students, and editors still open
// when the course is reselected.
#include <functional>

#include "framework/core/QLXApp.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "lists/AssessList.h"
#include "lists/AssessLists.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgAssessPanes.h"
#include "panes/DlgPanesInstall.h"
#include "panes/DlgStudentPanes.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"
#include "nav/LUMUndo.h"

using namespace qlxui;

namespace lumassesspanetest {

// The fixture course with what grading needs: "Strike an arc" graded, a
// heading and two items of assignments, Ann's "Wear goggles" at 12 (left from
// a time the task was graded), her grades "Ex" and 85.
void CourseWrite(const QLXString& tPath)
{
    // The fixture's own file is written first; a second course object then loads it, makes the
    // changes and saves over it, so the window later opens one finished file.
    panefixture::PaneCourseWrite(tPath);
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    for (LUMTRAKTask* p : c.vTasks)
        if (p->Description() == L"Strike an arc")
            p->d.bGraded = 1;
    // Listed in the order they are added, so they end up as the last three elements of the course:
    // U1 at n - 3, Q1 at n - 2, Q2 at n - 1.
    const struct {
        const wchar_t* pId;
        bool bHeading;
    } kAsgn[] = {{L"U1", true}, {L"Q1", false}, {L"Q2", false}};
    for (const auto& r : kAsgn) {
        auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
        // Zeroed before the fields are set, because the whole structure goes into the record: a
        // field not named below must hold the same bytes in every run, as the tests compare files
        // byte for byte.
        std::memset(d.get(), 0, sizeof(*d));
        d->tId.Set(r.pId);
        d->tDescription.Set(std::wstring(L"Quiz ") + r.pId);
        d->bIsHeading = r.bHeading ? 1 : 0;
        c.Add(new LUMTRAKAsgnElem(c, c.NextRecordId(), *d));
    }
    LUMTRAKStudent* pAnn = c.vStudents[0];
    // An ungraded task takes 0 to 4 in its editor, so a stored 12 does not fit it. An editor that
    // wrote its content back on leaving the row would change the 12 and be caught.
    for (LUMTRAKTask* p : c.vTasks)
        if (p->Description() == L"Wear goggles")
            pAnn->Assess(p->Id())->ValueSetRaw(12);
    // Counted from the end, so elements the fixture may already hold do not matter: n - 2 is Q1
    // and gets the code "Ex", n - 1 is Q2 and gets 85.
    const size_t n = c.vAsgnElems.size();
    pAnn->Grade(c.vAsgnElems[n - 2]->Id())->ValueSetRaw(LUMTRAKGrade::ValueEx());
    pAnn->Grade(c.vAsgnElems[n - 1]->Id())->ValueSetRaw(85);
    c.Save();
    c.Prune();
}

class AssessPanesTest : public dlgshelltest::MainWindowFixture {
protected:
    // The base class comes first because it provides pData, the folder the course is written to.
    // The file must be complete before InMain opens the window on it.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CourseWrite(*pData / panefixture::kRelative);
        DlgPanesInstall();
    }
    // Undone in the reverse order of SetUp: the panes go while the base fixture still stands.
    void TearDown() override
    {
        DlgPanesUninstall();
        MainWindowFixture::TearDown();
    }
    // Runs a test body inside the main window's modal loop. The answer must exist before Run,
    // since Run returns only after the window closes. An ASSERT that fails in the body leaves only
    // that lambda, so WM_CLOSE is still sent and the test ends instead of hanging.
    void InMain(const std::function<void(DlgLUMTRAK&)>& fBody)
    {
        DlgLUMTRAK dlg;
        pDlgLUMTRAK = &dlg;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            // Selected from the top down, year, then instructor, then course, so that the course
            // is the current one before the body asks for it.
            dlg.ItemSelect(Year(dlg));
            dlg.ItemSelect(Jones(dlg));
            dlg.ItemSelect(Course(dlg));
            fBody(dlg);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        // The dialog is a local, so the global pointer must not outlive this function.
        pDlgLUMTRAK = nullptr;
    }
    LUMNavItem* Course(DlgLUMTRAK& r) { return Child(Jones(r), panefixture::kLabel); }
    // The first node under pFrom whose label holds the text.
    static LUMNavItem* Find(LUMNavItem* pFrom, const TCHAR* pText)
    {
        // Depth first: a node's label is tried before its children, and its whole subtree before
        // its next sibling. pFrom itself is not tried. The text may be any part of the label, so a
        // text that occurs in several labels gives the first in tree order.
        for (LUMNavItem* p : pFrom->Children()) {
            if (QLXString(p->Label()).find(pText) != QLXString::npos)
                return p;
            if (LUMNavItem* pDeeper = Find(p, pText))
                return pDeeper;
        }
        return nullptr;
    }
    LUMNavItem* Node(DlgLUMTRAK& r, const TCHAR* pText)
    {
        LUMNavItem* p = Find(Course(r), pText);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The caller gets the null pointer after the failure is noted.
        EXPECT_NE(p, nullptr) << QLXTestNarrow(pText);
        return p;
    }
    // The current course as file bytes, the measure for "nothing was rewritten" and "undone
    // completely". It really saves the course, so changes still in memory reach the file. An
    // editor still open is not committed here; tests close it first.
    static std::string Saved()
    {
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        // The course keeps its file open while it is current. It is let go before the save and the
        // read, and StreamCreate takes it up again afterwards so the window can go on with the
        // course.
        pCourse->CloseFileHeldOpen();
        pCourse->Save();
        std::string s = QLXTestReadFile(pCourse->PathName());
        pCourse->StreamCreate();
        return s;
    }
    // Looked up by the exact description, unlike Find, which takes a part of the text. Null if the
    // text was changed, so a test that rewrites a description must fetch the task beforehand.
    static LUMTRAKTask* Task(const wchar_t* pText)
    {
        for (LUMTRAKTask* p : LUMNavCourse::CurrentCourse(true)->vTasks)
            if (p->Description() == pText)
                return p;
        return nullptr;
    }
    // Finds a row by its item data, not by its position, so the tests do not depend on how the
    // list orders its rows. The result is -1 when no row carries the data.
    static int RowOf(LUMListView* pList, LPARAM iData)
    {
        for (int i = 0; i < pList->ItemCount(); ++i)
            if (pList->Item(i) == iData)
                return i;
        return -1;
    }
    // The index in vTasks is what the student's assess list keeps as item data, so this goes with
    // RowOf. An unknown text finds no task and gives vTasks.size(), which matches no row.
    static size_t TaskIndex(const wchar_t* pText)
    {
        auto& v = LUMNavCourse::CurrentCourse(true)->vTasks;
        return static_cast<size_t>(std::find(v.begin(), v.end(), Task(pText)) - v.begin());
    }
    // Asks the list for the texts it would draw, so a cell can be checked without reading the
    // screen. The buffers start empty, so a column the list leaves alone reads as "". iColumn runs
    // from 0 to 2.
    static QLXString Cell(LUMListView* pList, int iRow, int iColumn)
    {
        TCHAR a[3][4096] = {};
        TCHAR* p[3] = {a[0], a[1], a[2]};
        pList->DisplayFields(p, pList->Item(iRow), iRow);
        return a[iColumn];
    }
    // Null while no row is being edited, which is how the tests tell that a heading or a protected
    // row opened no editor.
    static HWND Editor(LUMListView* pList) { return pList->Field() != nullptr ? pList->Field()->Handle() : nullptr; }
    // Replaces the editor's content the way a user would: select all, clear, then one WM_CHAR for
    // each character. Nothing is committed yet; that takes a change of row, a reselected course or
    // leaving the node.
    static void Type(LUMListView* pList, const TCHAR* pText)
    {
        ::SendMessage(Editor(pList), EM_SETSEL, 0, -1);
        ::SendMessage(Editor(pList), WM_CLEAR, 0, 0);
        for (; *pText != 0; ++pText)
            ::SendMessage(Editor(pList), WM_CHAR, *pText, 0);
    }
    // Sends ALT with a key to the open editor, so a row that has one must be selected first. Bit
    // 29 of the last parameter (0x20000000) says ALT is held; the key up adds bits 30 and 31 and a
    // repeat count of 1, giving 0xE0000001.
    static void Alt(LUMListView* pList, TCHAR c)
    {
        ::SendMessage(Editor(pList), WM_SYSKEYDOWN, c, 0x20000000);
        ::SendMessage(Editor(pList), WM_SYSKEYUP, c, 0xE0000001);
        // Lets messages posted by the key run before the caller looks at the list.
        DrainQueue();
    }
    // Reads the first part of the status bar, where the panes put their ALT key hint.
    static QLXString Status(DlgLUMTRAK& dlg)
    {
        TCHAR a[512] = {};
        ::SendMessage(dlg.StatusHandle(), SB_GETTEXT, 0, reinterpret_cast<LPARAM>(a));
        return a;
    }
};

// Follows one visit to a student's assess pane: walk over all rows, type one value, make a mass
// entry, undo both at once, then do the same again and compare the files.
TEST_F(AssessPanesTest, StudentAssessedTaskByTaskIsOneUndoStep)
{
    InMain([&](DlgLUMTRAK& dlg) {
        auto* pPane = dynamic_cast<DlgStudentAssess*>(dlg.Page(pgDlgStudentAssess));
        ASSERT_NE(pPane, nullptr);
        // Taken before the student is selected, so anything the pane might write on opening would
        // show up as a difference too.
        const std::string sBefore = Saved();
        dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        LUMListView* pList = pPane->List();
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        ASSERT_EQ(pList->ItemCount(), static_cast<int>(c.vTasks.size()));
        EXPECT_EQ(QLXString(pPane->NameText()), TEXT("Ann Lee"));
        EXPECT_EQ(Status(dlg), TEXT("ALT-0, ALT-1, ALT-2, ALT-3, or ALT-4 To Set All Items for Student"));
        LUMTRAKStudent* pAnn = c.vStudents[0];

        // Walking over every row, 12 included, rewrites nothing.
        for (int i = 0; i < pList->ItemCount(); ++i) {
            // Selecting a row opens its editor and leaves the one before it, so each step is a
            // chance for an unwanted write.
            pList->ItemSelect(i);
            DrainQueue();
        }
        // The last row has no next row to leave it, so the selection is dropped to close its
        // editor before the file is compared.
        pList->ItemSelectNone();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(Saved(), sBefore);
        const int iGoggles = RowOf(pList, static_cast<LPARAM>(TaskIndex(L"Wear goggles")));
        pList->ItemSelect(iGoggles);
        DrainQueue();
        EXPECT_EQ(::GetWindowTextLength(Editor(pList)), 2) << "12 shown as its text";
        QLXTestSaveWindowPicture(dlg.WindowHandle(), TEXT("lists_assess_student.bmp"));

        // One typed change and a mass entry: one record.
        Type(pList, TEXT("3"));
        const int iArc = RowOf(pList, static_cast<LPARAM>(TaskIndex(L"Strike an arc")));
        // Moving to another row is what commits the typed 3; until then it stands only in the
        // editor.
        pList->ItemSelect(iArc);
        DrainQueue();
        // A value that was entered is stored with bit 0x80 set, so 3 becomes 0x83. The 12 put
        // there by CourseWrite had no such bit, which is why the raw value is compared and not
        // Value alone.
        EXPECT_EQ(pAnn->Assess(Task(L"Wear goggles")->Id())->ValueRaw(), 3u | 0x80);
        ASSERT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(dlg.UndoItemText(), TEXT("&Undo Assess Student"));
        // The graded task's value is kept to show later that the mass entry passed it by. Its cell
        // shows a percentage of the low seven bits only, so 0x80 is masked off.
        const uint32_t uArc = pAnn->Assess(Task(L"Strike an arc")->Id())->ValueRaw();
        EXPECT_EQ(Cell(pList, iArc, 1), QLXStringFormat(16, TEXT("%u%%"), uArc & 0x7F));
        const int iDrill = RowOf(pList, static_cast<LPARAM>(TaskIndex(L"Light the torch")));
        // ALT-2 needs an open editor to arrive at, and this row is neither the typed one nor the
        // graded one.
        pList->ItemSelect(iDrill);
        DrainQueue();
        Alt(pList, TEXT('2'));
        EXPECT_EQ(pList->ItemFindSelected(), iDrill) << "the row is selected again";
        // The mass entry joins the record begun by the typed 3, because both belong to the same
        // visit to this student.
        EXPECT_EQ(dlg.UndoCount(), 1u);
        // ALT-2 reaches every assessable task that is not graded, the goggles included, whose
        // typed 3 becomes 2. Tasks that cannot be assessed are skipped, as they hold nothing to
        // compare.
        for (LUMTRAKTask* p : c.vTasks) {
            const uint32_t v = pAnn->Assess(p->Id())->Value();
            if (!p->IsAssessable(c))
                continue;
            if (p->IsGraded())
                EXPECT_EQ(pAnn->Assess(p->Id())->ValueRaw(), uArc) << "graded tasks left alone";
            else
                EXPECT_EQ(v, 2u) << QLXTestNarrow(p->Description());
        }
        // Kept from the state after both changes, to be matched when the same input is given again
        // after the undo.
        const std::string sChanged = Saved();
        dlg.Undo();
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(Saved(), sBefore);
        // The list shows the old 12 straight after the undo, with no reselecting of the student:
        // the open pane must follow the data.
        EXPECT_EQ(Cell(pList, iGoggles, 1), TEXT("12"));

        // The same changes again give the same file.
        pList->ItemSelect(iGoggles);
        DrainQueue();
        Type(pList, TEXT("3"));
        pList->ItemSelect(iDrill);
        DrainQueue();
        Alt(pList, TEXT('2'));
        // Drops the selection so that no editor is left open when the file is compared.
        pList->ItemSelectNone();
        EXPECT_EQ(Saved(), sChanged);
        dlg.ItemSelect(Course(dlg));
        // The hint belongs to the pane and must go when the course is selected instead.
        EXPECT_EQ(Status(dlg), TEXT(""));
    });
}

TEST_F(AssessPanesTest, GradesOfAStudentKeepTheirCodesAndTakeOneNumber)
{
    InMain([&](DlgLUMTRAK& dlg) {
        auto* pPane = dynamic_cast<DlgStudentGrade*>(dlg.Page(pgDlgStudentGrade));
        ASSERT_NE(pPane, nullptr);
        const std::string sBefore = Saved();
        // Must be set before the student is selected: with 8 the student opens on the grade pane,
        // without it on the assess pane, as the check of CurrentPane here and in the test above
        // shows.
        dlg.SelectSuspendedSet(8);
        dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        LUMListView* pList = pPane->List();
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        ASSERT_EQ(pList->ItemCount(), static_cast<int>(c.vAsgnElems.size()));
        // The three elements this test added come last.
        const int iU1 = pList->ItemCount() - 3, iQ1 = iU1 + 1, iQ2 = iU1 + 2;
        EXPECT_EQ(Cell(pList, iU1, 1), TEXT("")) << "a heading takes no grade";
        EXPECT_EQ(Cell(pList, iQ1, 1), TEXT("Ex"));
        EXPECT_EQ(Cell(pList, iQ2, 1), TEXT("85%"));
        // A heading takes no grade, so its row may be selected but opens no editor.
        pList->ItemSelect(iU1);
        DrainQueue();
        EXPECT_EQ(Editor(pList), nullptr);
        // The editor shows "Ex" as two characters. Moving on to Q2 leaves it unchanged, which must
        // neither turn the code into a number nor make an undo record.
        pList->ItemSelect(iQ1);
        DrainQueue();
        EXPECT_EQ(::GetWindowTextLength(Editor(pList)), 2);
        pList->ItemSelect(iQ2);
        DrainQueue();
        EXPECT_EQ(dlg.UndoCount(), 0u) << "walking over Ex rewrites nothing";
        QLXTestSaveWindowPicture(dlg.WindowHandle(), TEXT("lists_grade_student.bmp"));
        {
            // ALT-9 asks for the grade in a modal dialog, so the answer has to be ready before the
            // key is sent. It puts 92 into the focused field and clicks the ending button whose
            // result is 1.
            ModalAnswer answer([&](QLXDlg* p, HWND) {
                ::SetWindowText(::GetFocus(), TEXT("92"));
                for (QLXDlgItem* pItem : p->Items())
                    if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(pItem); b != nullptr && b->Result() == 1) {
                        b->Click();
                        break;
                    }
            });
            Alt(pList, TEXT('9'));
        }
        // The one number goes to each item, replacing the code "Ex" as well as the 85, and passes
        // by the heading.
        EXPECT_EQ(Cell(pList, iQ1, 1), TEXT("92%"));
        EXPECT_EQ(Cell(pList, iQ2, 1), TEXT("92%"));
        EXPECT_EQ(Cell(pList, iU1, 1), TEXT(""));
        ASSERT_EQ(dlg.UndoCount(), 1u);
        dlg.Undo();
        // The undo brings back "Ex" as a code and 85 as a number, which the byte comparison checks
        // together.
        EXPECT_EQ(Saved(), sBefore);
        dlg.SelectSuspendedSet(-1);
        dlg.ItemSelect(Course(dlg));
    });
}

TEST_F(AssessPanesTest, TaskAssessedForTheActiveStudents)
{
    InMain([&](DlgLUMTRAK& dlg) {
        // The same steps for an item and for a heading, which use different pages and undo texts
        // but share DlgTaskAssessPane.
        struct Row {
            const TCHAR* pNode;
            DlgPageId ePage;
            const TCHAR* pUndo;
        } rows[] = {
            {TEXT("Wear goggles"), pgDlgTaskItemAssess, TEXT("&Undo Assess Measurement Criteria")},
            {TEXT("Gas welding"), pgDlgTaskHeadingAssess, TEXT("&Undo Assess Performance Element")},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(QLXTestNarrow(r.pNode));
            LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
            const std::string sBefore = Saved();
            // A heading is assessed as a whole under outline numbering only.
            const uint8_t eNumbering = c.hdr.Course.eTaskNumbering;
            if (r.ePage == pgDlgTaskHeadingAssess) {
                // The course's pane writes its copy of the header back when it is left. Going to a
                // student first gets that over with; otherwise selecting the task would undo the
                // change of numbering made on the next line.
                dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
                c.hdr.Course.eTaskNumbering = 1;
            }
            dlg.ItemSelect(Node(dlg, r.pNode));
            auto* pPane = dynamic_cast<DlgTaskAssessPane*>(dlg.Page(r.ePage));
            ASSERT_NE(pPane, nullptr);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            LUMListView* pList = pPane->StudentList();
            ASSERT_EQ(pList->ItemCount(), 2) << "the inactive student is no row";
            EXPECT_EQ(Cell(pList, 1, 1), TEXT("Bo Chan"));
            EXPECT_EQ(Status(dlg), TEXT("ALT-0, ALT-1, ALT-2, ALT-3, or ALT-4 To Set All Students"));
            // The second row is selected only to have an editor for ALT-4; the entry is for all
            // rows, so the first student must change too.
            pList->ItemSelect(1);
            DrainQueue();
            ASSERT_NE(Editor(pList), nullptr);
            if (r.ePage == pgDlgTaskItemAssess)
                QLXTestSaveWindowPicture(dlg.WindowHandle(), TEXT("lists_task_item_students.bmp"));
            Alt(pList, TEXT('4'));
            LUMTRAKTask* pTask = Task(r.ePage == pgDlgTaskItemAssess ? L"Wear goggles" : L"Gas welding");
            EXPECT_EQ(c.vStudents[0]->Assess(pTask->Id())->Value(), 4u);
            EXPECT_EQ(c.vStudents[1]->Assess(pTask->Id())->Value(), 4u);
            // The third student is inactive and has no row, so the mass entry must work on the
            // rows and not on all students of the course.
            EXPECT_EQ(c.vStudents[2]->Assess(pTask->Id())->ValueRaw(), 0u) << "inactive untouched";
            ASSERT_EQ(dlg.UndoCount(), 1u);
            EXPECT_EQ(dlg.UndoItemText(), QLXString(r.pUndo));
            dlg.Undo();
            // The task's node is left before the numbering goes back, so its pane is not open
            // while the rule it depends on changes. The header is part of the file, so this must
            // all be done before Saved is compared.
            dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
            c.hdr.Course.eTaskNumbering = eNumbering;
            EXPECT_EQ(Saved(), sBefore);
            dlg.ItemSelect(Course(dlg));
        }
    });
}

TEST_F(AssessPanesTest, ProtectedAssessmentsOpenNoEditorAndShowNoHint)
{
    InMain([&](DlgLUMTRAK& dlg) {
        // Off the course's own pane first: it writes its copy of the header back.
        dlg.ItemSelect(Node(dlg, TEXT("Bo Chan")));
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        // Set before sBefore is taken, so the flag is in both files and the comparison shows only
        // changes to assessments.
        c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectAssess;
        const std::string sBefore = Saved();
        dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
        auto* pPane = dynamic_cast<DlgStudentAssess*>(dlg.Page(pgDlgStudentAssess));
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        // No hint, since the ALT keys it would offer do nothing here.
        EXPECT_EQ(Status(dlg), TEXT(""));
        LUMListView* pList = pPane->List();
        // This task opens an editor when assessments are not protected, as the first test shows,
        // so a missing editor here comes from the protection.
        pList->ItemSelect(RowOf(pList, static_cast<LPARAM>(TaskIndex(L"Light the torch"))));
        DrainQueue();
        EXPECT_EQ(Editor(pList), nullptr);
        // Without an editor there is no window to send ALT to, so the two mass entries are called
        // directly. Each has to refuse by itself and not rely on the missing editor.
        pList->MassEntry(QLXMesg{pList->Handle(), WM_SYSKEYDOWN, TEXT('3'), 0});
        pList->MassEntryValue(50);
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(Saved(), sBefore);
        c.hdr.Course.eMiscFlags &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectAssess);
        dlg.ItemSelect(Course(dlg));
    });
}

} // namespace lumassesspanetest

namespace lumassesspanetest {

TEST_F(AssessPanesTest, StudentChecksInTheEditAndNewOrders)
{
    InMain([&](DlgLUMTRAK& dlg) {
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        // Nine digits for Ann and for Bo, set in memory only, so that the table can try Ann's own
        // id, another student's id and a free one.
        c.vStudents[0]->d.tId.Set(L"111111111");
        c.vStudents[1]->d.tId.Set(L"222222222");
        LUMTRAKStudent* pAnn = c.vStudents[0];
        const QLXDate d1(2007, 0, 0), d2(2008, 0, 0);
        // Some rows break two rules at once to fix the order of the checks. With Bo's id and the
        // dates reversed, the Edit pane names the dates first, while the New pane names the
        // duplicate first. A null text means the fields are accepted.
        struct Row {
            const TCHAR* pName;
            const TCHAR* pId;
            QLXDate dEntry, dExit;
            const TCHAR* pEdit; // Ann's Edit pane
            const TCHAR* pNew;  // the New pane
        } rows[] = {
            {TEXT(""), TEXT("111111111"), {}, {}, TEXT("Student Name Required"), TEXT("Student Name Required")},
            {TEXT("Ann"), TEXT(""), {}, {}, TEXT("Student Id Number Required"), TEXT("Student Id Number Required")},
            {TEXT("Ann"), TEXT("12345678"), {}, {}, TEXT("Illegal Student Id Number: 12345678"),
             TEXT("Illegal Student Id Number: 12345678")},
            {TEXT("Ann"), TEXT("1234567890"), {}, {}, TEXT("Illegal Student Id Number: 1234567890"),
             TEXT("Illegal Student Id Number: 1234567890")},
            {TEXT("Ann"), TEXT("12345678A"), {}, {}, TEXT("Illegal Student Id Number: 12345678A"),
             TEXT("Illegal Student Id Number: 12345678A")},
            {TEXT("Ann"), TEXT("111111111"), {}, {}, nullptr, TEXT("Duplicate Student Id Number: 111111111")},
            // Bo's record lies after Ann's.
            {TEXT("Ann"), TEXT("222222222"), {}, {}, TEXT("Duplicate Student Id Number: 222222222"),
             TEXT("Duplicate Student Id Number: 222222222")},
            {TEXT("Ann"), TEXT("222222222"), d2, d1, TEXT("Exit Date Precedes Entry Date"),
             TEXT("Duplicate Student Id Number: 222222222")},
            {TEXT("Ann"), TEXT("333333333"), d2, d1, TEXT("Exit Date Precedes Entry Date"),
             TEXT("Exit Date Precedes Entry Date")},
            {TEXT("Ann"), TEXT("333333333"), d2, {}, nullptr, nullptr},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(QLXTestNarrow(r.pId));
            DlgStudentFields f;
            lstrcpy(f.tName, r.pName);
            lstrcpy(f.tId, r.pId);
            f.dtEntry = r.dEntry;
            f.dtExit = r.dExit;
            QLXString t;
            // As an edit of Ann: her own record does not count as a duplicate, so 111111111 passes
            // here and is refused in the New check below.
            DlgStudentCheck(f, false, pAnn, t);
            EXPECT_EQ(t, QLXString(r.pEdit != nullptr ? r.pEdit : TEXT("")));
            // Emptied between the calls, so a message from the Edit check cannot pass for one from
            // the New check.
            t.clear();
            DlgStudentCheck(f, true, nullptr, t);
            EXPECT_EQ(t, QLXString(r.pNew != nullptr ? r.pNew : TEXT("")));
            // What the record holds already is not checked again: a stored
            // value the pane would refuse keeps nobody on a record left unchanged.
            t.clear();
            // Here the fields are also handed over as what the record holds. Nothing differs, so
            // even the rows refused above give null.
            EXPECT_EQ(nullptr, DlgStudentCheck(f, false, pAnn, t, &f));
            // Only the id differs from the stored fields, and it has seven digits, so the check
            // must refuse it in every row.
            DlgStudentFields edited = f;
            lstrcpy(edited.tId, TEXT("1234567"));
            EXPECT_NE(nullptr, DlgStudentCheck(edited, false, pAnn, t, &f)) << "an edited id is checked";
        }
        (void)dlg;
    });
}

TEST_F(AssessPanesTest, DisplayOnlyFieldsNeverHoldTheStudent)
{
    InMain([&](DlgLUMTRAK& dlg) {
        auto* pPane = dynamic_cast<DlgStudentEdit*>(dlg.Page(pgDlgStudentEdit));
        ASSERT_NE(pPane, nullptr);
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        // Bo gets a valid id, while Ann keeps her stored "A1", the value this test is about.
        c.vStudents[1]->d.tId.Set(L"222222222");
        // With 1 set, a student opens on the Edit pane.
        dlg.SelectSuspendedSet(1);
        dlg.ItemSelect(Node(dlg, TEXT("Bo Chan")));
        // The unlocked round comes first and ends on Bo, so the lock is set while Ann's pane is
        // not being shown and her fields are built anew under it.
        for (const bool bLocked : {false, true}) {
            SCOPED_TRACE(bLocked);
            if (bLocked) {
                // Ann, still held by her id, can now be left.
                c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectStudentList;
                dlg.ItemSelect(Node(dlg, TEXT("Bo Chan")));
                EXPECT_EQ(dlg.SelectedItem(), Node(dlg, TEXT("Bo Chan")));
            }
            dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            // The lock covers name and id, fields 0 and 1. Attendance and the public comment, 4
            // and 6, stay open to editing in both rounds.
            EXPECT_EQ(pPane->EditableShown(0), !bLocked) << "name";
            EXPECT_EQ(pPane->EditableShown(1), !bLocked) << "id";
            EXPECT_TRUE(pPane->EditableShown(4)) << "attendance";
            EXPECT_TRUE(pPane->EditableShown(6)) << "public comment";
            QLXTestSaveWindowPicture(dlg.WindowHandle(), TEXT("lists_edit_student.bmp"));
            // Ann's stored id "A1" is not nine digits, but nobody changed it:
            // leaving her record is no reason to refuse it.
            QLXTestBoxes boxes;
            dlg.ItemSelect(Node(dlg, TEXT("Bo Chan")));
            // The boxes are counted from just before the move, so a message refusing to leave Ann
            // would be seen here.
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_NE(dlg.CurrentPane(), nullptr);
        }
        // The flag is in the header of the course that is still loaded, so it is taken off before
        // the course is selected again.
        c.hdr.Course.eMiscFlags &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectStudentList);
        dlg.SelectSuspendedSet(-1);
        dlg.ItemSelect(Course(dlg));
    });
}

} // namespace lumassesspanetest

namespace lumassesspanetest {

// The tracking tip of a row: the whole description, wrapped at half the
// screen's width; nothing at all while another holder has the tip lock.
TEST_F(AssessPanesTest, TipShowsTheWholeDescriptionUnlessTheTipIsLocked)
{
    InMain([&](DlgLUMTRAK& dlg) {
        std::wstring tLong;
        // The sentence has 56 characters, so the loop stops after 11 of them, at 616.
        while (tLong.size() < 600)
            tLong += L"Wear the shaded goggles whenever a torch is lit nearby. ";
        LUMTRAKTask* pGoggles = Task(L"Wear goggles");
        ASSERT_NE(pGoggles, nullptr);
        const LPARAM iGoggles = static_cast<LPARAM>(TaskIndex(L"Wear goggles"));
        pGoggles->d.tDescription.Set(tLong);
        // Read back from the record, because its field may hold less than was set. The tip is
        // compared with what was really stored.
        const std::wstring tStored = pGoggles->d.tDescription.Get();
        // NMTTDISPINFO has room for 80 characters in szText. A longer text can only be handed over
        // through lpszText, which is what this test wants to see.
        ASSERT_GT(tStored.size(), 80u) << "longer than a tip's own buffer";
        dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
        auto* pPane = dynamic_cast<DlgStudentAssess*>(dlg.Page(pgDlgStudentAssess));
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        LUMListView* pList = pPane->List();
        RECT r{};
        // The middle of this rectangle serves as the mouse position when the tip is asked for.
        ListView_GetItemRect(pList->Handle(), RowOf(pList, iGoggles), &r, LVIR_BOUNDS);
        ASSERT_NE(pLUMTRAKToolTipTrack, nullptr);
        for (const bool bLocked : {false, true}) {
            SCOPED_TRACE(bLocked);
            QLXTestBoxes boxes;
            if (bLocked) {
                // The test itself plays the other holder. A timeout of 0 means it does not wait:
                // the lock must be free at this point.
                ASSERT_TRUE(LUMTRAKToolTipSemaphore().GrabTimeout(0));
            }
            // Zeroed, so in the locked round an untouched request can be told from one that was
            // filled in.
            NMTTDISPINFO tRequest{};
            pList->ToolTipText(&tRequest, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            if (bLocked) {
                EXPECT_EQ(tRequest.lpszText, nullptr);
                EXPECT_EQ(tRequest.szText[0], 0);
                // Given back in the same round, or the check after the loop could not take it.
                LUMTRAKToolTipSemaphore().Release();
            } else {
                ASSERT_NE(tRequest.lpszText, nullptr);
                EXPECT_EQ(QLXString(tRequest.lpszText), tStored);
                EXPECT_EQ(::SendMessage(pLUMTRAKToolTipTrack->Handle(), TTM_GETMAXTIPWIDTH, 0, 0),
                          QLXApp::ScreenWidth() / 2);
            }
            EXPECT_EQ(boxes.Count(), 0u) << "a tip that cannot be had is no error";
        }
        // The lock is free again: the next tip takes it.
        ASSERT_TRUE(LUMTRAKToolTipSemaphore().GrabTimeout(0));
        LUMTRAKToolTipSemaphore().Release();
        dlg.ItemSelect(Course(dlg));
    });
}

// The student's row is taken up again for another student of the course,
// not for a student of another course (one of the same name).
TEST_F(AssessPanesTest, RememberedRowSurvivesStudentsButNotAnotherCourse)
{
    InMain([&](DlgLUMTRAK& dlg) {
        auto* pPane = dynamic_cast<DlgStudentAssess*>(dlg.Page(pgDlgStudentAssess));
        LUMListView* pList = pPane->List();
        dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        // Row 3 is chosen as one that would not be selected by merely opening the pane, so finding
        // it again means it was remembered.
        pList->ItemSelect(3);
        ::UpdateWindow(pList->Handle());
        DrainQueue();
        dlg.ItemSelect(Node(dlg, TEXT("Bo Chan")));
        ::UpdateWindow(pList->Handle());
        EXPECT_EQ(pList->ItemFindSelected(), 3);
        LUMNavItem* pWelding = Child(Jones(dlg), TEXT("Welding I, AM - W1"));
        ASSERT_NE(pWelding, nullptr);
        dlg.ItemSelect(pWelding);
        // Searched from the other course's node, because Node looks only under the fixture course
        // and would give the first Bo Chan.
        LUMNavItem* pBob = Find(pWelding, TEXT("Bo Chan"));
        ASSERT_NE(pBob, nullptr);
        dlg.ItemSelect(pBob);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        // The list must be long enough to have a row 3; with fewer rows the next check would hold
        // for the wrong reason.
        ASSERT_GT(pList->ItemCount(), 3);
        EXPECT_NE(pList->ItemFindSelected(), 3);
        dlg.ItemSelect(pWelding);
    });
}

// An editor still open when the course changes under it, or when another
// node is selected, commits what was typed: one undo step for the visit.
TEST_F(AssessPanesTest, OpenEditorsCommitWhenTheCourseIsReselected)
{
    struct Row {
        const TCHAR* pNode;
        DlgPageId ePage;
    } rows[] = {{TEXT("Ann Lee"), pgDlgStudentAssess}, {TEXT("Wear goggles"), pgDlgTaskItemAssess}};
    InMain([&](DlgLUMTRAK& dlg) {
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        LUMTRAKStudent* pAnn = c.vStudents[0];
        // The ids serve for Ann's assessments in both rounds, whichever pane the value was typed
        // in.
        const uint32_t uBench = Task(L"Clear the bench")->Id(), uGoggles = Task(L"Wear goggles")->Id();
        for (const Row& r : rows) {
            SCOPED_TRACE(QLXTestNarrow(r.pNode));
            const bool bStudent = r.ePage == pgDlgStudentAssess;
            const uint32_t uTask = bStudent ? uBench : uGoggles;
            // The first round ends with one record, and the second again expects exactly one, so
            // the count has to start over here.
            dlg.UndoPush(nullptr);
            dlg.ItemSelect(Node(dlg, r.pNode));
            DlgPane* pPane = dlg.Page(r.ePage);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            LUMListView* pList = bStudent ? static_cast<DlgStudentAssess*>(pPane)->List()
                                          : static_cast<DlgTaskAssessPane*>(pPane)->StudentList();
            // Ann is the first row of the task's student list, so both panes end up changing a
            // value of hers.
            const int iRow = bStudent ? RowOf(pList, static_cast<LPARAM>(TaskIndex(L"Clear the bench"))) : 0;
            // Two values in one visit: the 3 makes the record, and the 1, typed after the course
            // was reselected, must join it and not add a second.
            for (const TCHAR* pTyped : {TEXT("3"), TEXT("1")}) {
                pList->ItemSelect(iRow);
                DrainQueue();
                ASSERT_NE(Editor(pList), nullptr);
                Type(pList, pTyped);
                // Called with the editor still open and no change of row before it, so only the
                // reselection can have committed the value.
                dlg.SelectCurrentCourse();
                EXPECT_EQ(pList->Field(), nullptr);
                EXPECT_EQ(pAnn->Assess(uTask)->Value(), static_cast<uint32_t>(pTyped[0] - TEXT('0')));
                EXPECT_EQ(dlg.UndoCount(), 1u) << "one step for the visit";
            }
            pList->ItemSelect(iRow);
            DrainQueue();
            Type(pList, TEXT("2"));
            // The other way out: the node is left with the 2 still in the editor. It too belongs
            // to the record already made.
            dlg.ItemSelect(Course(dlg));
            EXPECT_EQ(pAnn->Assess(uTask)->Value(), 2u) << "leaving the node commits too";
            EXPECT_EQ(dlg.UndoCount(), 1u);
        }
    });
}

} // namespace lumassesspanetest

namespace lumassesspanetest {

// A database plug-in reporting the flags it is given.
class AssessFlagsHost : public LUMTRAKPlugInHost {
public:
    // Puts itself in place of the current host and keeps the one it replaced. uFlags is declared
    // first and so is set before the host can be asked for it.
    explicit AssessFlagsHost(unsigned u) : uFlags(u), pPrevious(lumtrakPlugInHostSet(this)) {}
    // Puts the earlier host back, so hosts must end in the reverse order of their making; a local
    // in a block sees to that.
    ~AssessFlagsHost() override { lumtrakPlugInHostSet(pPrevious); }
    unsigned Flags7() override { return uFlags; }

private:
    unsigned uFlags;
    LUMTRAKPlugInHost* pPrevious;
};

// The main dialog's one answer on the student list's lock: the header's bit
// or the plug-in's flag bit 2, and the Edit pane shows what it says.
TEST_F(AssessPanesTest, StudentListLockedByTheHeaderOrThePlugIn)
{
    InMain([&](DlgLUMTRAK& dlg) {
        auto* pPane = dynamic_cast<DlgStudentEdit*>(dlg.Page(pgDlgStudentEdit));
        ASSERT_NE(pPane, nullptr);
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        // Their ids must pass the Edit pane's check to leave them.
        c.vStudents[0]->d.tId.Set(L"111111111");
        c.vStudents[1]->d.tId.Set(L"222222222");
        dlg.SelectSuspendedSet(1);
        // 0x04 is bit 2 and locks the list; 0x08 is the next bit and must not. Either source is
        // enough, so the header's row has no flags and the flag rows leave the header alone.
        const struct {
            bool bHeader;
            unsigned uFlags;
            bool bLocked;
        } rows[] = {{false, 0, false}, {true, 0, true}, {false, 0x04, true}, {false, 0x08, false}};
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << r.bHeader << " " << r.uFlags);
            // Starts away from Ann, so that selecting her below fills the Edit pane under this
            // row's lock and not the one before.
            dlg.ItemSelect(Node(dlg, TEXT("Bo Chan")));
            // Lives to the end of the loop's body, so the flags hold for the selections below, and
            // the former host is back before the next row.
            AssessFlagsHost host(r.uFlags);
            if (r.bHeader)
                c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectStudentList;
            // Both questions must give the same answer, whichever source set the lock.
            EXPECT_EQ(dlg.StudentListLocked(), r.bLocked);
            EXPECT_EQ(dlg.StudentListProtected(), r.bLocked);
            dlg.ItemSelect(Node(dlg, TEXT("Ann Lee")));
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            EXPECT_EQ(pPane->EditableShown(0), !r.bLocked) << "name";
            EXPECT_EQ(pPane->EditableShown(2), !r.bLocked) << "entry date";
            EXPECT_TRUE(pPane->EditableShown(5)) << "private comment";
            dlg.ItemSelect(Node(dlg, TEXT("Bo Chan")));
            // Cleared in every round, also where it was not set, so that the next row starts with
            // the plug-in's flags alone.
            c.hdr.Course.eMiscFlags &= ~static_cast<uint32_t>(LUMTRAKHeader::ProtectStudentList);
        }
        dlg.SelectSuspendedSet(-1);
        dlg.ItemSelect(Course(dlg));
    });
}

} // namespace lumassesspanetest
