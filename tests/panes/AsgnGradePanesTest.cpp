// The assignment category, heading and grade panes and the weight pane's
// segment box in the real main dialog over the fixture course (quizzes QZ,
// QZ.1, QZ.1.1 and QZ.1.2; Ann and Bo active, Cy inactive; one segment):
// which students a grade pane lists, when it offers mass entry, that one
// visit undoes as one step restoring the file, and what leaving a category
// or heading writes.
#include <commctrl.h>

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "lists/AssessLists.h"
#include "lists/CurrRefTaskList.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavAsgn.h"
#include "panes/DlgAsgnItemAssess.h"
#include "panes/DlgAsgnPanes.h"
#include "panes/DlgCrossWalkPane.h"
#include "panes/DlgPaneControls.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "tests/panes/PaneWindowFixture.h"

using panestest::PanesWindowTest;
using panestest::RecordingMain;
using qlxui::ModalAnswer;
using qlxui::WindowText;

namespace asgngradepanes {

// Drives the grade, weight, category and heading panes through a live main dialog and reads the
// results back from list cells, the status bar, the undo stack and the saved file. InMain builds
// the dialog, opens the fixture course and runs a test's body inside the modal loop, so the body
// works by selecting tree nodes and sending window messages, and drains the queue where work may
// still be waiting. The number given to SelectSuspendedSet before a node is selected decides which
// pane shows it. Changes that must be undoable are handed to the undo oracle together with their
// undo.
const TCHAR kAsgnGradeHint[] =
    TEXT("ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, ALT-7, ALT-8, ALT-9 to Set All Grades for Assignment");

// Finds an element of the open course by its exact id, case included. ADD_FAILURE marks the test
// as failed but does not stop it, so the caller gets null and has to check it before going on.
LUMTRAKAsgnElem* AsgnGradeElem(const wchar_t* pId)
{
    for (LUMTRAKAsgnElem* p : LUMNavCourse::CurrentCourse(true)->vAsgnElems)
        if (p->d.tId.Get() == pId)
            return p;
    ADD_FAILURE() << "no assignment element";
    return nullptr;
}

// DisplayFields writes all three columns at once, so three buffers are needed even for one cell.
// The columns are student id, name and grade, counted from 0. The text comes from the list object,
// not from what the control has painted.
QLXString AsgnGradeCell(LUMListView* pList, int iRow, int iColumn)
{
    TCHAR a[3][4096] = {};
    TCHAR* p[3] = {a[0], a[1], a[2]};
    pList->DisplayFields(p, pList->Item(iRow), iRow);
    return a[iColumn];
}

// Reads the first part of the status bar. A dialog without a status bar gives the same empty text
// as a bar that shows nothing.
QLXString AsgnGradeStatus(DlgLUMTRAK& dlg)
{
    TCHAR a[512] = {};
    if (dlg.StatusHandle() != nullptr)
        ::SendMessage(dlg.StatusHandle(), SB_GETTEXT, 0, reinterpret_cast<LPARAM>(a));
    return a;
}

// ALT and a digit in the open grade editor: the Grade Mass Entry dialog
// opens and is answered with pTyped.
void AsgnGradeAll(LUMListView* pList, TCHAR cDigit, const TCHAR* pTyped)
{
    ASSERT_NE(pList->Field(), nullptr) << "a grade editor is open";
    // The answer must stand ready before the keys go out: the mass entry dialog is modal, so once
    // it opens, control does not come back here until it is closed.
    ModalAnswer answer([&](QLXDlg* p, HWND) {
        ::SetWindowText(::GetFocus(), pTyped);
        for (QLXDlgItem* pItem : p->Items())
            if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(pItem); b != nullptr && b->Result() == 1) {
                // The loop ends with the click, so no item of the dialog is touched after it has
                // been told to close.
                b->Click();
                break;
            }
    });
    // The handle is read once, so the key-up goes to the same window whatever the key-down does to
    // the list's editor. Bit 29 of the last parameter says that ALT is held, in both messages; the
    // key-up also has the two top bits set, for a key that was down and is now released.
    HWND hEditor = pList->Field()->Handle();
    ::SendMessage(hEditor, WM_SYSKEYDOWN, cDigit, 0x20000000);
    ::SendMessage(hEditor, WM_SYSKEYUP, cDigit, 0xE0000001);
    // Handles what the closed dialog left in the queue before the caller reads any cell.
    qlxui::DrainQueue();
}

// The first node under pFrom whose label holds the text.
LUMNavItem* AsgnGradeFind(LUMNavItem* pFrom, const TCHAR* pText)
{
    // Searches depth first: a child's own label is tested before anything below it, and its whole
    // subtree before the next child. The label of pFrom itself is not tested. The text may stand
    // anywhere in the label, so a number in front of it does no harm.
    for (LUMNavItem* p : pFrom->Children()) {
        if (QLXString(p->Label()).find(pText) != QLXString::npos)
            return p;
        if (LUMNavItem* pDeeper = AsgnGradeFind(p, pText))
            return pDeeper;
    }
    return nullptr;
}

// Selects the row and types a weight over the editor's text, key by key;
// leaving the row commits it.
void AsgnGradeTypeWeight(LUMListView* pList, int iRow, const TCHAR* pText)
{
    pList->ItemSelect(iRow);
    qlxui::DrainQueue();
    // A failed ASSERT returns from this helper alone; the calling test goes on, with the failure
    // recorded.
    ASSERT_NE(pList->Field(), nullptr) << "a weight editor is open";
    HWND h = pList->Field()->Handle();
    ::SendMessage(h, EM_SETSEL, 0, -1);
    ::SendMessage(h, WM_CLEAR, 0, 0);
    // A digit's character code is also its virtual key code, but the code of '.' is that of the
    // Delete key, so the period needs VK_OEM_PERIOD. For "2.5" the keys are '2', VK_OEM_PERIOD and
    // '5', while WM_CHAR carries the characters as they are.
    for (const TCHAR* c = pText; *c; ++c) {
        const WPARAM k = *c == '.' ? VK_OEM_PERIOD : static_cast<WPARAM>(*c);
        ::SendMessage(h, WM_KEYDOWN, k, 0);
        ::SendMessage(h, WM_CHAR, static_cast<WPARAM>(*c), 0);
        ::SendMessage(h, WM_KEYUP, k, 0xC0000001);
    }
    pList->ItemSelectNone();
}

// Reports 8, which is bit 3 alone, as the plug-in's flags. With this host set, the grade pane is
// expected to show no hint and to open no editor.
class AsgnGradeFlagBit3Host : public LUMTRAKPlugInHost {
public:
    unsigned Flags7() override { return 8; }
};

class AsgnGradePanesTest : public PanesWindowTest {
protected:
    // Runs fBody while the dialog is up. Run() blocks until the window closes, so the work is done
    // by the answer, which is called with the live window: it opens the course, runs the body and
    // sends WM_CLOSE. The global dialog pointer is set before Run() and cleared before dlg goes
    // out of scope.
    template <class Body>
    void InMain(Body fBody)
    {
        RecordingMain dlg;
        dlg.bStack = true;
        pDlgLUMTRAK = &dlg;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            ToCourse(dlg);
            fBody(dlg, hWnd);
            // A fatal assertion in fBody returns from fBody alone, so the mode is still put back
            // and the window still closes; without the close, Run() would not return.
            dlg.SelectSuspendedSet(-1);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        pDlgLUMTRAK = nullptr;
    }
};

} // namespace asgngradepanes

using namespace asgngradepanes;

TEST_F(AsgnGradePanesTest, TheItemGradePaneGradesTheActiveStudentsInOneUndoStep)
{
    InMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        auto* pPane = dynamic_cast<DlgAsgnItemAssessGrade*>(dlg.Page(pgDlgAsgnItemAssessGrade));
        ASSERT_NE(pPane, nullptr);
        LUMNavItem* pItem = dlg.FindAsgnElem(AsgnGradeElem(L"QZ.1.1"));
        ASSERT_NE(pItem, nullptr);
        // The course node serves as the place to go to: selecting it is how the test leaves the
        // grade pane.
        LUMNavItem* pElsewhere = LUMNavCourse::pLastSelected;
        // The mode has to be set before the node is selected, since the selection is what brings
        // up a pane for that mode.
        dlg.SelectSuspendedSet(8);
        dlg.ItemSelect(pItem);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        GradeStudentList* pList = pPane->List();
        EXPECT_FALSE(pList->ForHeading());
        EXPECT_EQ(QLXString(pPane->LabelText()), QLXString(pItem->Label()));
        ASSERT_EQ(pList->ItemCount(), 2) << "Cy is inactive";
        EXPECT_EQ(AsgnGradeCell(pList, 0, 0), TEXT("A1"));
        EXPECT_EQ(AsgnGradeCell(pList, 0, 2), TEXT("88%"));
        EXPECT_EQ(AsgnGradeCell(pList, 1, 1), TEXT("Bo Chan"));
        EXPECT_EQ(AsgnGradeStatus(dlg), kAsgnGradeHint);
        EXPECT_NE(dlg.UndoStack().UndoPending(DlgUndoSlot::General), nullptr) << "the visit's grade record is armed";

        // Enabling dispatches nothing that waits: a message queued before
        // it is still queued after it, and the column fit comes behind it.
        const UINT uMarker = ::RegisterWindowMessage(TEXT("AsgnGradePanesTest.Marker"));
        // The pane is switched off and on by hand, without the tree, so that nothing but Enable
        // runs between posting the marker and looking for it. The peek filters on the marker's
        // number alone; had Enable pumped messages, the marker would have been dispatched and the
        // peek would find nothing.
        const LUMNavPtr tItem = pItem->NavPtr();
        pPane->Enable(false, tItem);
        ::PostMessage(hWnd, uMarker, 0, 0);
        pPane->Enable(true, tItem);
        MSG m{};
        EXPECT_TRUE(::PeekMessage(&m, hWnd, uMarker, uMarker, PM_REMOVE)) << "Enable(true) dispatched it";
        // Lets the posted column fit run, so that the format is read from the finished column.
        qlxui::DrainQueue();
        LVCOLUMN tColumn{};
        tColumn.mask = LVCF_FMT;
        ASSERT_TRUE(ListView_GetColumn(pList->Handle(), 2, &tColumn));
        EXPECT_EQ(tColumn.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_asgn_item_grade.bmp"));

        // ALT+8 then 85: every listed grade, one step that the undo takes back whole.
        LUMTRAKStudent* pCy = LUMNavCourse::CurrentCourse(true)->vStudents[2];
        // Cy is inactive and has no row, so his grade has to be read from the model to show that
        // mass entry passes him by.
        const uint32_t uCyBefore = pCy->AssessGrade(AsgnGradeElem(L"QZ.1.1")->Id())->ValueRaw();
        paneundo::UndoOracle oracle(*LUMNavCourse::CurrentCourse(true));
        oracle.Check(
            [&] {
                dlg.ItemSelect(pItem);
                ASSERT_EQ(dlg.CurrentPane(), pPane);
                // Mass entry needs an open editor to receive the keys, so Bo's row is opened.
                // Ann's cell in row 0 must change as well, which shows that the value reaches more
                // than the row being edited.
                pList->ItemSelect(1);
                qlxui::DrainQueue();
                AsgnGradeAll(pList, TEXT('8'), TEXT("85"));
                EXPECT_EQ(AsgnGradeCell(pList, 0, 2), TEXT("85%"));
                EXPECT_EQ(AsgnGradeCell(pList, 1, 2), TEXT("85%"));
                EXPECT_EQ(pCy->AssessGrade(AsgnGradeElem(L"QZ.1.1")->Id())->ValueRaw(), uCyBefore) << "inactive: untouched";
                pList->ItemSelectNone();
                // Leaving the node ends the visit: its changes become one undo step and the hint
                // goes from the status bar.
                dlg.ItemSelect(pElsewhere);
                EXPECT_EQ(AsgnGradeStatus(dlg), TEXT(""));
            },
            [&] {
                ASSERT_EQ(dlg.UndoCount(), 1u);
                EXPECT_EQ(QLXString(dlg.UndoStack().UndoTop()->Description()), TEXT("Assess Assignment Element"));
                dlg.Undo();
            });
        dlg.UndoPush(nullptr);
    });
}

// Weights typed into either side of the assignment cross-walk: one visit,
// one step, and its undo gives back the file.
TEST_F(AsgnGradePanesTest, WeightsTypedFromEitherSideAreOneUndoStepThatRestoresTheFile)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        LUMNavItem* pElsewhere = LUMNavCourse::pLastSelected;
        LUMNavItem* pAsgnItem = dlg.FindAsgnElem(AsgnGradeElem(L"QZ.1.1"));
        LUMNavItem* pTaskItem = AsgnGradeFind(pElsewhere, TEXT("Wear goggles"));
        ASSERT_NE(pAsgnItem, nullptr);
        ASSERT_NE(pTaskItem, nullptr);
        // One weight links an assignment and a task and can be typed from either end. The two
        // cases reach it through different nodes, modes and panes, and their undo steps carry
        // different descriptions.
        const struct {
            const char* pName;
            LUMNavItem* pNode;
            int iMode;
            DlgPageId ePage;
            const TCHAR* pUndo;
        } kCases[] = {
            {"the assignment's tasks", pAsgnItem, -1, pgDlgAsgnItemAssess, TEXT("Cross-Walk Asgn Element")},
            {"the task's assignments", pTaskItem, 7, pgDlgTaskItemCrossWalkAsgn, TEXT("Assignment Cross-Walk")},
        };
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.pName);
            dlg.SelectSuspendedSet(c.iMode);
            paneundo::UndoOracle oracle(*LUMNavCourse::CurrentCourse(true));
            oracle.Check(
                [&] {
                    dlg.ItemSelect(c.pNode);
                    ASSERT_EQ(dlg.CurrentPane(), dlg.Page(c.ePage));
                    // The two pages are of different classes, so the list is fetched through the
                    // class that belongs to the page id. Both end up as a LUMListView, which is
                    // what the typing helper takes.
                    LUMListView* pList = c.ePage == pgDlgAsgnItemAssess
                                             ? static_cast<LUMListView*>(
                                                   static_cast<DlgAsgnItemAssess*>(dlg.Page(c.ePage))->List())
                                             : dynamic_cast<DlgCrossWalkPane*>(dlg.Page(c.ePage))->List();
                    ASSERT_NE(pList, nullptr);
                    // The last row is an item in both lists.
                    const int iLast = pList->ItemCount() - 1;
                    // Two rows are typed into, iLast and iLast - 1, so the list needs at least
                    // two.
                    ASSERT_GE(iLast, 1);
                    AsgnGradeTypeWeight(pList, iLast, TEXT("2.5"));
                    AsgnGradeTypeWeight(pList, iLast - 1, TEXT("0.75"));
                    dlg.ItemSelect(pElsewhere);
                },
                [&] {
                    ASSERT_EQ(dlg.UndoCount(), 1u);
                    EXPECT_EQ(QLXString(dlg.UndoStack().UndoTop()->Description()), c.pUndo);
                    dlg.Undo();
                });
            // The next case expects a count of exactly 1, so no step may carry over into it.
            dlg.UndoPush(nullptr);
        }
    });
}

// The hint and the editors need a writable course and the database
// plug-in's grading flag clear.
TEST_F(AsgnGradePanesTest, WithPlugInGradingOrAReadOnlyCourseNothingIsGradedHere)
{
    for (const bool bPlugIn : {true, false}) {
        SCOPED_TRACE(bPlugIn ? "plug-in grading" : "read-only course");
        // The host lives for one pass of the loop. It must outlast the dialog, and the global
        // pointer to it must be cleared before the pass ends. In the second pass it is created but
        // not set, so read-only mode is tested alone.
        AsgnGradeFlagBit3Host host;
        if (bPlugIn)
            lumtrakPlugInHostSet(&host);
        else
            LUMTRAKFile::OpenReadOnlySet(true);
        InMain([&](DlgLUMTRAK& dlg, HWND) {
            ASSERT_EQ(LUMNavCourse::CurrentCourse(true)->IsReadOnly(), !bPlugIn);
            auto* pPane = dynamic_cast<DlgAsgnItemAssessGrade*>(dlg.Page(pgDlgAsgnItemAssessGrade));
            ASSERT_NE(pPane, nullptr);
            LUMNavItem* pItem = dlg.FindAsgnElem(AsgnGradeElem(L"QZ.1.1"));
            dlg.SelectSuspendedSet(8);
            dlg.ItemSelect(pItem);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            EXPECT_EQ(AsgnGradeStatus(dlg), TEXT(""));
            pPane->List()->ItemSelect(0);
            qlxui::DrainQueue();
            EXPECT_EQ(pPane->List()->Field(), nullptr) << "no grade editor";
            // Calls the list's mass entry directly, past the editor that did not open. The list
            // itself has to refuse the 85, and Ann's 88% stays.
            pPane->List()->MassEntryValue(85);
            EXPECT_EQ(AsgnGradeCell(pPane->List(), 0, 2), TEXT("88%"));
            EXPECT_EQ(dlg.UndoCount(), 0u);
            dlg.ItemSelect(LUMNavCourse::pLastSelected);
        });
        // Both settings are global, so they are put back once the dialog is gone; otherwise the
        // next pass and later tests would inherit them.
        lumtrakPlugInHostSet(nullptr);
        LUMTRAKFile::OpenReadOnlySet(false);
    }
}

TEST_F(AsgnGradePanesTest, CategoryAndHeadingPanesShowTheirTextAndLeaveWithoutAStep)
{
    InMain([&](DlgLUMTRAK& dlg, HWND) {
        LUMNavItem* pElsewhere = LUMNavCourse::pLastSelected;
        const struct {
            const wchar_t* pId;
            DlgPageId ePage;
            const TCHAR* pMessage;
        } kCases[] = {
            {L"QZ", pgDlgAsgnCategoryEdit,
             TEXT("Asgn Element Category Description Required,\nTo Delete Category, Use the Delete Button")},
            {L"QZ.1", pgDlgAsgnHeadingEdit,
             TEXT("Asgn Element Heading Description Required,\nTo Delete Heading, Use the Delete Button")},
        };
        for (const auto& c : kCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pId));
            LUMTRAKAsgnElem* pElem = AsgnGradeElem(c.pId);
            LUMNavItem* pNode = dlg.FindAsgnElem(pElem);
            ASSERT_NE(pNode, nullptr);
            // The saved text of the course is taken before the visit and compared after it, so
            // even a silent rewrite of a field on leaving would show.
            const std::string sBefore = Saved(LUMNavCourse::CurrentCourse(true));
            const QLXString tLabel = pNode->Label();
            dlg.ItemSelect(pNode);
            DlgPane* pPane = dlg.Page(c.ePage);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            QLXDlgItem* pDescription = c.ePage == pgDlgAsgnCategoryEdit
                                           ? static_cast<DlgAsgnCategoryEdit*>(pPane)->DescriptionField()
                                           : static_cast<DlgAsgnHeadingEdit*>(pPane)->DescriptionField();
            EXPECT_TRUE(pDescription->DisplayOnly());
            EXPECT_EQ(WindowText(pDescription->Handle()), QLXString(pElem->d.tDescription.Get().c_str()));
            dlg.ItemSelect(pElsewhere);
            EXPECT_EQ(dlg.SelectedItem(), pElsewhere);
            EXPECT_EQ(dlg.UndoCount(), 0u);
            EXPECT_EQ(QLXString(pNode->Label()), tLabel);
            EXPECT_TRUE(Saved(LUMNavCourse::CurrentCourse(true)) == sBefore);

            // A record without a description cannot be left through the edit tab.
            const LUMTRAKAsgnElem::Data saved = pElem->d;
            // The field is display-only, so the missing description is made in the record itself.
            // The whole record was copied just before and is put back at the end of the pass.
            pElem->d.tDescription.Set(L"");
            dlg.SelectSuspendedSet(1);
            dlg.ItemSelect(pNode);
            // The box recorder starts after the node has been selected, so it counts what the
            // attempt to leave shows and nothing earlier.
            QLXTestBoxes boxes;
            dlg.ItemSelect(pElsewhere);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Shown()[0].tText, c.pMessage);
            EXPECT_EQ(dlg.SelectedItem(), pNode);
            // Another tab checks nothing.
            dlg.SelectSuspendedSet(-1);
            // The same empty description that held the selection a moment ago is let through, as
            // the mode no longer names the edit tab.
            dlg.ItemSelect(pElsewhere);
            EXPECT_EQ(dlg.SelectedItem(), pElsewhere);
            pElem->d = saved;
        }

        // The heading's grade pane: the same students, no mass-entry hint.
        auto* pGrade = dynamic_cast<DlgAsgnHeadingAssessGrade*>(dlg.Page(pgDlgAsgnHeadingAssessGrade));
        ASSERT_NE(pGrade, nullptr);
        LUMNavItem* pHeading = dlg.FindAsgnElem(AsgnGradeElem(L"QZ.1"));
        dlg.ItemSelect(pHeading);
        dlg.ItemSelect(pElsewhere);
        // The status text is emptied before the pane is enabled by hand, so an empty text
        // afterwards means that the heading's pane wrote no hint.
        dlg.StatusTextSet(TEXT(""));
        pGrade->Enable(true, pHeading->NavPtr());
        EXPECT_TRUE(pGrade->List()->ForHeading());
        EXPECT_EQ(pGrade->List()->ItemCount(), 2);
        EXPECT_EQ(AsgnGradeCell(pGrade->List(), 1, 0), TEXT("B2"));
        EXPECT_EQ(AsgnGradeStatus(dlg), TEXT(""));
        EXPECT_NE(dlg.UndoStack().UndoPending(DlgUndoSlot::General), nullptr);
        pGrade->Enable(false, pHeading->NavPtr());
        dlg.ItemSelect(pElsewhere);
    });
}

TEST_F(AsgnGradePanesTest, TheWeightPaneFiltersByOneSegmentAndKeepsItsControlsInside)
{
    InMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        auto* pPane = dynamic_cast<DlgAsgnItemAssess*>(dlg.Page(pgDlgAsgnItemAssess));
        ASSERT_NE(pPane, nullptr);
        LUMNavItem* pItem = dlg.FindAsgnElem(AsgnGradeElem(L"QZ.1.1"));
        dlg.ItemSelect(pItem);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        DlgReportSegmentComboBox* pBox = pPane->SegmentBox();
        ASSERT_NE(pBox, nullptr);
        // Entry 0 is blank and stands for no segment; entry 1 is the fixture's one segment.
        ASSERT_EQ(pBox->StringCount(), 2) << "one segment: no (all) entry";
        EXPECT_EQ(pBox->String(0), TEXT(""));
        EXPECT_EQ(pBox->String(1), TEXT("1 - First term"));
        LUMTRAKCourse& c = *LUMNavCourse::CurrentCourse(true);
        const int nAll = pPane->List()->ItemCount();
        ASSERT_GT(nAll, 1);
        EXPECT_EQ(pPane->Segment(), nullptr);

        ::SendMessage(pBox->Handle(), CB_SETCURSEL, 1, 0);
        // CB_SETCURSEL sends no change notification, so the box's handler has to be called by
        // hand.
        pBox->ChangeSelection();
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        ASSERT_NE(pPane->Segment(), nullptr);
        ASSERT_EQ(pPane->List()->ItemCount(), 1);
        // Item(0) is an index into the course's tasks, not a row number.
        EXPECT_EQ(c.vTasks[static_cast<size_t>(pPane->List()->Item(0))]->Description(), L"Wear goggles");
        EXPECT_EQ(WindowText(pBox->Handle()), TEXT("1 - First term")) << "the choice is kept";

        ::SendMessage(pBox->Handle(), CB_SETCURSEL, 0, 0);
        pBox->ChangeSelection();
        EXPECT_EQ(pPane->Segment(), nullptr);
        EXPECT_EQ(pPane->List()->ItemCount(), nAll);

        // Every control ends inside the pane's tab control.
        RECT rTab{};
        ::GetWindowRect(pPane->TabControl()->Handle(), &rTab);
        for (int i = 0; i < pPane->ItemCount(); ++i) {
            QLXDlgItem* p = pPane->Item(i);
            // Hidden controls and those without a live window have no place on screen to check,
            // and the tab control is the frame being measured against.
            if (p == pPane->TabControl() || p->LiveHandle() == nullptr || !::IsWindowVisible(p->LiveHandle()))
                continue;
            RECT r{};
            ::GetWindowRect(p->LiveHandle(), &r);
            EXPECT_LE(r.right, rTab.right) << QLXTestNarrow(QLXDlgWindowText(*p));
        }
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_asgn_item_weight_segment.bmp"));
        dlg.ItemSelect(LUMNavCourse::pLastSelected);
    });
}

// Save takes a grade typed into the open editor and not yet left, and keeps
// the grade pane on screen.
TEST_F(AsgnGradePanesTest, SaveWritesAGradeTypedAndNotLeft)
{
    InMain([&](DlgLUMTRAK& dlg, HWND hWnd) {
        auto* pPane = dynamic_cast<DlgAsgnItemAssessGrade*>(dlg.Page(pgDlgAsgnItemAssessGrade));
        ASSERT_NE(pPane, nullptr);
        LUMTRAKAsgnElem* pElem = AsgnGradeElem(L"QZ.1.1");
        ASSERT_NE(pElem, nullptr);
        const uint32_t uId = pElem->Id();
        LUMNavItem* pItem = dlg.FindAsgnElem(pElem);
        ASSERT_NE(pItem, nullptr);
        dlg.SelectSuspendedSet(8);
        dlg.ItemSelect(pItem);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        GradeStudentList* pList = pPane->List();
        LUMTRAKStudent* pBo = LUMNavCourse::CurrentCourse(true)->vStudents.at(1);
        const uint32_t uBefore = pBo->AssessGrade(uId)->ValueRaw();
        pList->ItemSelect(1);
        qlxui::DrainQueue();
        // The next lines put text into the open editor and send the tool bar's command while the
        // row is still selected. No row change commits the 73, so the save has to take it from the
        // editor first.
        ASSERT_NE(pList->Field(), nullptr) << "a grade editor is open";
        ::SetFocus(pList->Field()->Handle());
        ::SetWindowText(pList->Field()->Handle(), TEXT("73"));
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.ToolBarHandle()));
        EXPECT_EQ(dlg.CurrentPane(), pPane);
        EXPECT_TRUE(::IsWindowVisible(pList->Handle()));
        EXPECT_EQ(AsgnGradeCell(pList, 1, 2), TEXT("73%"));
        const uint32_t uTyped = pBo->AssessGrade(uId)->ValueRaw();
        EXPECT_NE(uTyped, uBefore);
        // A second course object reads the file just written, while the dialog's course stays
        // open. Equal raw values show that the grade reached the disk and not just the model.
        LUMTRAKCourse saved(CourseFile().c_str());
        saved.ShowProgressSet(false);
        saved.Load(true, true);
        EXPECT_EQ(saved.vStudents.at(1)->AssessGrade(uId)->ValueRaw(), uTyped);
        saved.Prune();
    });
}
