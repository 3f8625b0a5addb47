// The Edit panes of the imported element trees (curriculum, gap analysis,
// mastery grid, articulation) in the real main dialog over the fixture
// course: one table over every level of every tree for what the pane shows,
// stores and refuses, an edit made through each pane undone against the
// file, and a read-only course's mastery field.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "framework/ui/QLXDlgButton.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "panes/DlgArticEdit.h"
#include "panes/DlgCurrCategoryEdit.h"
#include "panes/DlgGapGridEdit.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/panes/CrossWalkFixture.h"
#include "tests/panes/PaneUndoOracle.h"
#include "tests/panes/PaneWindowFixture.h"
#include "tests/support/QLXTestSupport.h"

using qlxui::ModalAnswer;
using qlxui::WindowText;

namespace paneselemedit {

using panestest::PanesWindowTest;

// The controls of one Edit pane, whatever its tree.
struct ElemEditView {
    // The pointers are borrowed from the pane. All of them are null when the pane was not of the
    // class the case names, which is why the tests check this one before using the rest.
    QLXDlgItem* pDescription;
    QLXDlgItem* pSourceId;
    QLXDlgItem* pModified;
    QLXDlgItem* pUp;
    QLXDlgItem* pDown;
    // Null on a pane without a mastery level. In the case table only the gap item and the grid
    // item are expected to have one.
    QLXDlgItem* pMastery;
    // Expected on the articulation category pane alone and null on the others.
    QLXDlgButton* pMatch;
};

// What a case needs of its pane and node classes.
struct ElemEditOps {
    // Gives a view full of null pointers when pPane is not the pane class the row was built for.
    ElemEditView (*fView)(DlgPane* pPane);
    // Searches below pCourse for a node of the row's class whose element has exactly this text.
    // The tests take null to mean not found.
    LUMNavItem* (*fFind)(LUMNavItem* pCourse, const wchar_t* pText);
    // The element's fixed data of the node.
    LUMTRAKWText<2048>& (*fText)(LUMNavItem* pNode);
    // Returned by reference, like the text, so a test can plant a value straight in the record
    // without going through the pane or its undo.
    uint8_t& (*fModified)(LUMNavItem* pNode);
};

// Binds one pane class and one node class into four plain function pointers. The lambdas capture
// nothing, so they convert to pointers and rows for different classes can share one table type.
template <class Pane, class Node>
ElemEditOps OpsOf()
{
    // The initialisers are matched by position, so their order has to follow the fields of
    // ElemEditOps.
    return {
        [](DlgPane* p) -> ElemEditView {
            // The cast turns a wrong page id in the table into an empty view, and so into a failed
            // assertion rather than a call on the wrong class.
            auto* q = dynamic_cast<Pane*>(p);
            if (q == nullptr)
                return {};
            // Positional again: most of these fields have the same pointer type, so two swapped
            // entries, say up and down, could compile and be noticed only by a failing check.
            return {q->DescriptionField(), q->SourceIdField(), q->ModifiedBox(), q->MoveUpButton(),
                    q->MoveDownButton(), q->MasteryField(), q->MatchButton()};
        },
        [](LUMNavItem* pCourse, const wchar_t* pText) -> LUMNavItem* {
            // The record is tested before its text is read, so a node that has no record is passed
            // over instead of dereferenced.
            return crosswalkfixture::NodeFind<Node>(
                pCourse, [&](Node* n) { return n->Rec() != nullptr && n->Rec()->d.tDescription.Get() == pText; });
        },
        [](LUMNavItem* p) -> LUMTRAKWText<2048>& { return dynamic_cast<Node*>(p)->Rec()->d.tDescription; },
        [](LUMNavItem* p) -> uint8_t& { return dynamic_cast<Node*>(p)->Rec()->d.bIsModified; },
    };
}

// One row per tree level. The first test runs all rows, the second skips the two curriculum rows,
// and the read-only test picks one row by its index.
struct ElemEditCase {
    // Both the key that finds the node and the text put back after a test has changed it, so it
    // has to match the fixture exactly.
    const wchar_t* pText; // the fixture element's description
    DlgPageId ePage;
    // Set on the dialog before the node is selected. The category rows use -1 and the heading and
    // item rows use 1.
    int iMode; // the pane mode that shows the Edit pane
    const TCHAR* pTitle;
    const TCHAR* pTabs[2]; // in order; the second may be null
    // Compared only for tabs other than the own one. With {-1, 1} and iOwn 1, just the -1 is
    // checked; with a single tab that is the own one, neither value is.
    int iValues[2];
    int iOwn; // index of the own tab
    const TCHAR* pTip;
    // Compared whole with the text of the message box, line break included.
    const TCHAR* pMessage;
    const TCHAR* pUndo; // the undo item's text after an edit
    bool bMastery;
    // True demands that Delete is disabled while the node is selected. False checks nothing, so it
    // does not claim that Delete is enabled.
    bool bDeleteOff;
    ElemEditOps ops;
};

// Row order matters: the read-only test takes the grid item as index 7, counting from 0. A row
// inserted above that one shifts it, and the index there has to follow.
const ElemEditCase kElemEditCases[] = {
    {L"Science", pgDlgCurrCategoryEdit, -1, TEXT("DlgCurrCategoryEdit"), {TEXT("Edit Curriculum Category"), nullptr},
     {-1, 0}, 0, TEXT("Curriculum Category Description"),
     TEXT("Curriculum Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
     TEXT("&Undo Edit Curriculum Category"), false, false, OpsOf<DlgCurrCategoryEdit, LUMNavCurrCategory>()},
    {L"Explain how a flame heats metal", pgDlgCurrItemEdit, 1, TEXT("DlgCurrItemEdit"),
     {TEXT("Cross-Walk Curriculum"), TEXT("Edit Curriculum Element")}, {-1, 1}, 1,
     TEXT("Curriculum Item Description"),
     TEXT("Curriculum Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
     TEXT("&Undo Edit Curriculum Item"), false, false, OpsOf<DlgCurrItemEdit, LUMNavCurrItem>()},
    {L"Gap category", pgDlgGapCategoryEdit, -1, TEXT("DlgGapCategoryEdit"), {TEXT("Edit Gap Analysis Category"), nullptr},
     {-1, 0}, 0, TEXT("Gap Analysis Category Description"),
     TEXT("Gap Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
     TEXT("&Undo Edit Gap Analysis Category"), false, false, OpsOf<DlgGapCategoryEdit, LUMNavGapCategory>()},
    {L"Gap heading", pgDlgGapHeadingEdit, 1, TEXT("DlgGapHeadingEdit"), {TEXT("Edit Gap Analysis Heading"), nullptr},
     {-1, 0}, 0, TEXT("Gap Analysis Heading Description"),
     TEXT("Gap Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
     TEXT("&Undo Edit Gap Analysis Heading"), false, false, OpsOf<DlgGapHeadingEdit, LUMNavGapHeading>()},
    {L"Gap item", pgDlgGapItemEdit, 1, TEXT("DlgGapItemEdit"),
     {TEXT("Cross-Walk Gap Analysis"), TEXT("Edit Gap Analysis Element")}, {-1, 1}, 1,
     TEXT("Gap Analysis Item Description"),
     TEXT("Gap Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
     TEXT("&Undo Edit Gap Analysis Item"), true, true, OpsOf<DlgGapItemEdit, LUMNavGapItem>()},
    {L"Grid category", pgDlgGridCategoryEdit, -1, TEXT("DlgGridCategoryEdit"), {TEXT("Edit Grid Category"), nullptr},
     {-1, 0}, 0, TEXT("Grid Category Description"),
     TEXT("Grid Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
     TEXT("&Undo Edit Grid Category"), false, false, OpsOf<DlgGridCategoryEdit, LUMNavGridCategory>()},
    {L"Grid heading", pgDlgGridHeadingEdit, 1, TEXT("DlgGridHeadingEdit"), {TEXT("Edit Grid Heading"), nullptr},
     {-1, 0}, 0, TEXT("Grid Heading Description"),
     TEXT("Grid Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
     TEXT("&Undo Edit Grid Heading"), false, false, OpsOf<DlgGridHeadingEdit, LUMNavGridHeading>()},
    {L"Grid item", pgDlgGridItemEdit, 1, TEXT("DlgGridItemEdit"), {TEXT("Cross-Walk Grid"), TEXT("Edit Grid Element")},
     {-1, 1}, 1, TEXT("Grid Item Description"),
     TEXT("Grid Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
     TEXT("&Undo Edit Grid Item"), true, true, OpsOf<DlgGridItemEdit, LUMNavGridItem>()},
    {L"Welding agreement", pgDlgArticCategoryEdit, -1, TEXT("DlgArticCategoryEdit"),
     {TEXT("Edit Articulation Category"), nullptr}, {-1, 0}, 0, TEXT("Articulation Category Description"),
     TEXT("Articiculum Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
     TEXT("&Undo Edit Articulation Category"), false, false, OpsOf<DlgArticCategoryEdit, LUMNavArticCategory>()},
    {L"First year", pgDlgArticHeadingEdit, 1, TEXT("DlgArticHeadingEdit"),
     {TEXT("Cross-Walk Articulation"), TEXT("Edit Articulation Heading")}, {-1, 1}, 1,
     TEXT("Articulation Heading Description"),
     TEXT("Articiculum Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
     TEXT("&Undo Edit Articulation Heading"), false, false, OpsOf<DlgArticHeadingEdit, LUMNavArticHeading>()},
    {L"Welding basics", pgDlgArticItemEdit, 1, TEXT("DlgArticItemEdit"),
     {TEXT("Cross-Walk Articulation"), TEXT("Edit Articulation Item")}, {-1, 1}, 1,
     TEXT("Articulation Item Description"),
     TEXT("Articiculum Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
     TEXT("&Undo Edit Articulation Item"), false, false, OpsOf<DlgArticItemEdit, LUMNavArticItem>()},
};

// Reads the edit style from the live window, not from the item's own state. A null item counts as
// not read-only, so the caller's check fails instead of crashing.
bool ElemEditReadOnly(QLXDlgItem* p)
{
    return p != nullptr && (::GetWindowLongPtr(p->Handle(), GWL_STYLE) & ES_READONLY) != 0;
}

// Opens the main dialog for a test body and closes it again. Run is modal, so the body has to
// execute from the ModalAnswer callback while Run is still on the stack.
class ElemEditPaneTest : public PanesWindowTest {
protected:
    // Runs fBody in the main dialog with the fixture course open.
    template <class Body>
    void InCourse(Body fBody)
    {
        // The dialog lives on this stack frame while the global points at it, so the global is
        // cleared below before the frame ends.
        DlgLUMTRAK dlg;
        pDlgLUMTRAK = &dlg;
        ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            // Other dialogs may reach this callback too; without the test the body could be
            // started again for one of them.
            if (pDialog != &dlg)
                return;
            ToCourse(dlg);
            // Done before the body runs, because the articulation rows look up their nodes in the
            // tree under this course.
            LUMNavCourse::pLastSelected->RefreshArtic();
            fBody(dlg, LUMNavCourse::CurrentCourse(true));
            // A failed ASSERT in the body returns only from the body, so the mode is still reset
            // here and the close message still sent, and Run can return.
            dlg.SelectSuspendedSet(-1);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        pDlgLUMTRAK = nullptr;
    }
};

TEST_F(ElemEditPaneTest, EveryElementEditPaneShowsItsElementReadOnlyStoresTheMasteryAndRefusesAnEmptyText)
{
    InCourse([&](DlgLUMTRAK& dlg, LUMTRAKCourse* pCourse) {
        // A node outside the element trees. Selecting it is how the test leaves a pane, which is
        // the moment the pane validates and stores.
        LUMNavItem* pElsewhere = Topics(dlg);
        const std::string sBefore = Saved(pCourse);
        for (const ElemEditCase& c : kElemEditCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pTitle));
            LUMNavItem* pNode = c.ops.fFind(Course(dlg), c.pText);
            ASSERT_NE(pNode, nullptr);
            DlgPane* pPane = dlg.Page(c.ePage);
            const ElemEditView v = c.ops.fView(pPane);
            ASSERT_NE(v.pDescription, nullptr);
            // A reference into the record itself: the flag is set to 1 below so that the box has
            // something to show, and restored once the pane has been left.
            uint8_t& rModified = c.ops.fModified(pNode);
            const uint8_t bOldModified = rModified;
            rModified = 1;

            // The mode has to be in place before the node is selected, since it decides which of
            // the node's panes comes up.
            dlg.SelectSuspendedSet(c.iMode);
            dlg.ItemSelect(pNode);
            ASSERT_EQ(dlg.CurrentPane(), pPane);
            EXPECT_EQ(QLXString(pPane->Title()), c.pTitle);
            // Kept as a reference to the control's own list, which is used again further down to
            // try switching to the other tab.
            const auto& vTabs = pPane->TabControl()->Items();
            ASSERT_EQ(vTabs.size(), c.pTabs[1] != nullptr ? 2u : 1u);
            for (size_t i = 0; i < vTabs.size(); i++) {
                auto* pTab = dynamic_cast<TabControlItem*>(vTabs[i]);
                ASSERT_NE(pTab, nullptr);
                EXPECT_EQ(QLXString(pTab->Label()), c.pTabs[i]);
                if (static_cast<int>(i) != c.iOwn) {
                    EXPECT_EQ(pTab->Value(), c.iValues[i]) << "the other pane's mode";
                }
            }
            EXPECT_EQ(pPane->TabControl()->FindItem(vTabs[c.iOwn]), c.iOwn);
            // Asks the tab window itself, so a control whose item list is right but whose window
            // shows another tab still fails.
            EXPECT_EQ(TabCtrl_GetCurSel(pPane->TabControl()->Handle()), c.iOwn) << "the own tab is selected";

            EXPECT_EQ(WindowText(v.pDescription->Handle()), QLXString(c.pText));
            EXPECT_EQ(QLXString(v.pDescription->ToolTip()), c.pTip);
            EXPECT_TRUE(ElemEditReadOnly(v.pDescription));
            EXPECT_TRUE(ElemEditReadOnly(v.pSourceId));
            EXPECT_FALSE(::IsWindowEnabled(v.pModified->Handle()));
            EXPECT_EQ(::SendMessage(v.pModified->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
            EXPECT_EQ(QLXString(v.pModified->ToolTip()), TEXT("Original Text Has Been Modified"));
            EXPECT_FALSE(::IsWindowEnabled(v.pUp->Handle()));
            EXPECT_FALSE(::IsWindowEnabled(v.pDown->Handle()));
            // Checked both ways: a missing field fails on the gap and grid items, and an
            // unexpected one fails on the other panes.
            EXPECT_EQ(v.pMastery != nullptr, c.bMastery);
            if (v.pMastery != nullptr) {
                EXPECT_TRUE(::IsWindowVisible(v.pMastery->Handle()));
            }
            EXPECT_EQ(v.pMatch != nullptr, c.ePage == pgDlgArticCategoryEdit);
            if (v.pMatch != nullptr) {
                EXPECT_EQ(WindowText(v.pMatch->Handle()), TEXT("Match Outcomes by Text"));
                EXPECT_EQ(v.pMatch->ToolTip(), nullptr);
                EXPECT_TRUE(::IsWindowVisible(v.pMatch->Handle()));
            }
            if (c.bDeleteOff) {
                EXPECT_FALSE(dlg.DeleteEnabled()) << "Delete stays off on the item";
            }

            // Leaving without a change pushes nothing.
            dlg.ItemSelect(pElsewhere);
            EXPECT_EQ(dlg.SelectedItem(), pElsewhere);
            EXPECT_EQ(dlg.UndoCount(), 0u);
            // Restored before the mastery part, which compares the record's flag with this old
            // value after its own edit.
            rModified = bOldModified;

            // A gap or grid item's mastery level is stored when the item is
            // left, without an undo record or the modified flag; an item
            // without children shows no mastery field.
            if (v.pMastery != nullptr) {
                // Gap and grid items keep the level in the same data type, so one reference serves
                // both. When the first cast gives null, the node is taken to be a grid item.
                auto* pGapItem = dynamic_cast<LUMNavGapItem*>(pNode);
                LUMTRAKGapGridData& d =
                    pGapItem != nullptr ? pGapItem->GapElem()->d : dynamic_cast<LUMNavGridItem*>(pNode)->GridElem()->d;
                const uint32_t uOldLevel = d.iMasteryLevel;
                // Planted before the node is selected so the pane loads it. Typing 2 over the 3
                // then shows that leaving really stores the field.
                d.iMasteryLevel = 3;
                dlg.ItemSelect(pNode);
                EXPECT_EQ(WindowText(v.pMastery->Handle()), TEXT("3"));
                EXPECT_FALSE(v.pMastery->DisplayOnly());
                EXPECT_EQ(QLXString(v.pMastery->ToolTip()),
                          pGapItem != nullptr ? TEXT("Gap Mastery Level") : TEXT("Grid Mastery Level"));
                Type(v.pMastery, TEXT("2"));
                dlg.ItemSelect(pElsewhere);
                EXPECT_EQ(d.iMasteryLevel, 2u);
                EXPECT_EQ(d.bIsModified, bOldModified);
                EXPECT_EQ(dlg.UndoCount(), 0u);
                // The level goes back to the fixture's value, as the comparison with sBefore at
                // the end covers the whole course.
                d.iMasteryLevel = uOldLevel;
                d.bNoChildren = 1;
                dlg.ItemSelect(pNode);
                EXPECT_FALSE(::IsWindowVisible(v.pMastery->Handle()));
                ASSERT_NE(v.pMastery->Label(), nullptr);
                EXPECT_FALSE(::IsWindowVisible(v.pMastery->Label()->Handle()));
                dlg.ItemSelect(pElsewhere);
                // Written as a plain 0 and not from a saved value, so the final comparison relies
                // on the fixture's items having this flag clear.
                d.bNoChildren = 0;
            }

            // An element without text cannot be left, in the tree or by the tabs.
            LUMTRAKWText<2048>& rText = c.ops.fText(pNode);
            // Emptied in the record while another node is selected, so the pane loads an empty
            // field when the node is chosen next.
            rText.Set(L"");
            dlg.ItemSelect(pNode);
            {
                // Collects the message boxes for this block. The count runs on: 1 after the
                // refused tree selection, 2 after the refused tab change.
                QLXTestBoxes boxes;
                dlg.ItemSelect(pElsewhere);
                ASSERT_EQ(boxes.Count(), 1u);
                EXPECT_EQ(boxes.Shown()[0].tText, c.pMessage);
                EXPECT_EQ(dlg.SelectedItem(), pNode) << "the selection stays";
                EXPECT_EQ(dlg.CurrentPane(), pPane);
                if (c.pTabs[1] != nullptr) {
                    // With two tabs, 1 - iOwn is the other one: own index 1 gives tab 0.
                    auto* pOther = dynamic_cast<TabControlItem*>(vTabs[1 - c.iOwn]);
                    EXPECT_FALSE(pOther->SelectChanging(pOther));
                    EXPECT_EQ(boxes.Count(), 2u);
                }
            }
            rText.Set(c.pText);
            // Setting the record does not reach the field that is already showing. Both must hold
            // the text again, or leaving would meet an empty field or see a change.
            Type(v.pDescription, QLXString(c.pText).c_str());
            dlg.ItemSelect(pElsewhere);
            EXPECT_EQ(dlg.SelectedItem(), pElsewhere);
            EXPECT_EQ(dlg.UndoCount(), 0u);
        }
        // Compares the whole course after the last row, so a flag, level or text left unrestored
        // by one row shows up here and not under that row's trace.
        EXPECT_EQ(Saved(pCourse), sBefore) << "nothing changed, nothing written";
    });
}

// An edit made through each gap, grid and articulation pane (the text set
// into its field, as only a program can) is one undo step that gives the
// file back; made again it gives the same file.
TEST_F(ElemEditPaneTest, AnEditThroughEveryElementEditPaneIsOneUndoStepThatRestoresTheFile)
{
    InCourse([&](DlgLUMTRAK& dlg, LUMTRAKCourse* pCourse) {
        LUMNavItem* pElsewhere = Topics(dlg);
        for (const ElemEditCase& c : kElemEditCases) {
            // The curriculum panes are the same template; their records are
            // checked against the file with the other edit records.
            if (c.ePage == pgDlgCurrCategoryEdit || c.ePage == pgDlgCurrItemEdit)
                continue;
            SCOPED_TRACE(QLXTestNarrow(c.pTitle));
            LUMNavItem* pNode = c.ops.fFind(Course(dlg), c.pText);
            ASSERT_NE(pNode, nullptr);
            const ElemEditView v = c.ops.fView(dlg.Page(c.ePage));
            ASSERT_NE(v.pDescription, nullptr);
            dlg.SelectSuspendedSet(c.iMode);
            // Created before the first edit of this row, while the course still holds the
            // fixture's text.
            paneundo::UndoOracle oracle(*pCourse);
            // A lambda because the oracle has to be able to repeat the edit. It selects the node
            // itself each time, so it does not depend on where an undo left the selection.
            auto change = [&] {
                dlg.ItemSelect(pNode);
                Type(v.pDescription, TEXT("Changed text"));
                // Leaving the node is what commits the typed text; until then the record is
                // unchanged and there is no undo step.
                dlg.ItemSelect(pElsewhere);
                EXPECT_EQ(dlg.SelectedItem(), pElsewhere);
                EXPECT_EQ(c.ops.fText(pNode).Get(), L"Changed text");
                EXPECT_EQ(c.ops.fModified(pNode), 1u);
            };
            oracle.Check(change, [&] {
                // The count must be exactly 1: text and modified flag change together and have to
                // come back with a single undo.
                ASSERT_EQ(dlg.UndoCount(), 1u);
                EXPECT_EQ(dlg.UndoItemText(), c.pUndo);
                dlg.Undo();
                EXPECT_EQ(dlg.UndoCount(), 0u);
                EXPECT_EQ(dlg.SelectedItem(), pNode) << "the undo shows the node";
                EXPECT_EQ(WindowText(v.pDescription->Handle()), QLXString(c.pText));
            });
            // The next row again expects a count of 1 after one edit, so steps left from this row
            // must be gone before it starts.
            dlg.UndoPush(nullptr);
            // Back to the fixture's text for the next case.
            dlg.ItemSelect(pNode);
            Type(v.pDescription, QLXString(c.pText).c_str());
            dlg.ItemSelect(pElsewhere);
            // Putting the text back through the pane is an edit of its own and leaves a step
            // behind, hence the second call.
            dlg.UndoPush(nullptr);
            // That restoring edit also marks the element as modified, so the flag is cleared by
            // hand.
            c.ops.fModified(pNode) = 0;
        }
    });
}

// Another program holds the course's lock: the mastery field is
// display-only and leaving writes nothing.
TEST_F(ElemEditPaneTest, OnAReadOnlyCourseTheMasteryFieldIsDisplayOnly)
{
    // Takes the lock before the dialog opens the course and keeps it until after the file is
    // compared; that is what makes the course read-only inside.
    LUMTRAKCourse holder(CourseFile().c_str());
    ASSERT_TRUE(holder.LockAccessRetry(0));
    const std::string sBefore = QLXTestReadFile(CourseFile());
    InCourse([&](DlgLUMTRAK& dlg, LUMTRAKCourse* pCourse) {
        // Without this the checks below would say nothing about read-only handling, so the body
        // stops here if the lock had no effect.
        ASSERT_TRUE(pCourse->IsReadOnly());
        auto* pPane = dynamic_cast<DlgGridItemEdit*>(dlg.Page(pgDlgGridItemEdit));
        ASSERT_NE(pPane, nullptr);
        LUMNavItem* pNode = kElemEditCases[7].ops.fFind(Course(dlg), L"Grid item");
        ASSERT_NE(pNode, nullptr);
        dlg.SelectSuspendedSet(1);
        dlg.ItemSelect(pNode);
        ASSERT_EQ(dlg.CurrentPane(), pPane);
        EXPECT_TRUE(pPane->MasteryField()->DisplayOnly());
        // Typed although the field is display-only, and 1 differs from the stored 3, so a pane
        // that stored on leaving would be caught. The description is tried the same way.
        Type(pPane->MasteryField(), TEXT("1"));
        Type(pPane->DescriptionField(), TEXT("Not kept"));
        dlg.ItemSelect(Topics(dlg));
        EXPECT_EQ(dynamic_cast<LUMNavGridItem*>(pNode)->GridElem()->d.iMasteryLevel, 3u);
        EXPECT_EQ(kElemEditCases[7].ops.fText(pNode).Get(), L"Grid item");
        EXPECT_EQ(dlg.UndoCount(), 0u);
    });
    // Read again after the dialog has closed, so a write made while closing would show up as well
    // as one made on leaving the pane.
    EXPECT_EQ(QLXTestReadFile(CourseFile()), sBefore);
    holder.UnlockAccess();
}

} // namespace paneselemedit
