// The New panes of the curriculum, gap-analysis, mastery-grid and
// articulation trees in the real main dialog: their texts and tab order,
// an add that takes only the typed description (and keeps the rest of the
// buffer), the silent refusal of an empty description, text typed and not
// added kept across New panes, and the add buttons of a course opened
// read-only.
#include "framework/ui/QLXDlgTabControl.h"
#include "model/LUMTRAKFile.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMNavGap.h"
#include "panes/DlgElemNew.h"
#include "tests/panes/PaneWindowFixture.h"

using qlxui::ModalAnswer;

namespace elemnewtest {

using panestest::PanesWindowTest;
using panestest::RecordingMain;

// One row of expected values for a New pane: the first test looks the pane up by ePage and
// compares the other fields with its title, its own tab's label, the description field's tooltip,
// and the add button's caption and tooltip.
struct ElemNewCase {
    DlgPageId ePage;
    const TCHAR* pTitle;
    const TCHAR* pTab;
    const TCHAR* pTip;
    const TCHAR* pAdd;
    const TCHAR* pAddTip;
};

// Three rows per tree in the order category, heading, item. The wording is not regular, so each
// text is spelled out rather than built from parts: the gap item's tab says "Element" while its
// button says "Item", and the articulation item's tooltip does not mention the current heading.
const ElemNewCase kElemNewCases[] = {
    {pgDlgCurrCategoryNew, TEXT("DlgCurrCategoryNew"), TEXT("New Curriculum Category"),
     TEXT("Curriculum Category Description"), TEXT("Add New Curriculum Category"),
     TEXT("Add Curriculum Category to the Current Course")},
    {pgDlgCurrHeadingNew, TEXT("DlgCurrHeadingNew"), TEXT("New Curriculum Heading"),
     TEXT("Curriculum Heading Description"), TEXT("Add New Curriculum Heading"),
     TEXT("Add Curriculum Heading to the Current Course")},
    {pgDlgCurrItemNew, TEXT("DlgCurrItemNew"), TEXT("New Curriculum Element"), TEXT("Curriculum Item Description"),
     TEXT("Add New Curriculum Item"), TEXT("Add Curriculum Item to the Current Course within the Current Heading")},
    {pgDlgGapCategoryNew, TEXT("DlgGapCategoryNew"), TEXT("New Gap Analysis Category"),
     TEXT("Gap Analysis Category Description"), TEXT("Add New Gap Analysis Category"),
     TEXT("Add Gap Analysis Category to the Current Course")},
    {pgDlgGapHeadingNew, TEXT("DlgGapHeadingNew"), TEXT("New Gap Analysis Heading"),
     TEXT("Gap Analysis Heading Description"), TEXT("Add New Gap Analysis Heading"),
     TEXT("Add Gap Analysis Heading to the Current Course")},
    {pgDlgGapItemNew, TEXT("DlgGapItemNew"), TEXT("New Gap Analysis Element"), TEXT("Gap Analysis Item Description"),
     TEXT("Add New Gap Analysis Item"),
     TEXT("Add Gap Analysis Item to the Current Course within the Current Heading")},
    {pgDlgGridCategoryNew, TEXT("DlgGridCategoryNew"), TEXT("New Grid Category"), TEXT("Grid Category Description"),
     TEXT("Add New Grid Category"), TEXT("Add Grid Category to the Current Course")},
    {pgDlgGridHeadingNew, TEXT("DlgGridHeadingNew"), TEXT("New Grid Heading"), TEXT("Grid Heading Description"),
     TEXT("Add New Grid Heading"), TEXT("Add Grid Heading to the Current Course")},
    {pgDlgGridItemNew, TEXT("DlgGridItemNew"), TEXT("New Grid Element"), TEXT("Grid Item Description"),
     TEXT("Add New Grid Item"), TEXT("Add Grid Item to the Current Course within the Current Heading")},
    {pgDlgArticCategoryNew, TEXT("DlgArticCategoryNew"), TEXT("New Articulation Category"),
     TEXT("Articulation Category Description"), TEXT("Add New Articulation Category"),
     TEXT("Add Articulation Category to the Current Course")},
    {pgDlgArticHeadingNew, TEXT("DlgArticHeadingNew"), TEXT("New Articulation Heading"),
     TEXT("Articulation Heading Description"), TEXT("Add New Articulation Heading"),
     TEXT("Add Articulation Heading to the Current Course")},
    {pgDlgArticItemNew, TEXT("DlgArticItemNew"), TEXT("New Articulation Item"), TEXT("Articulation Item Description"),
     TEXT("Add New Articulation Item"), TEXT("Add Articulation Item to the Current Course")},
};

// A placeholder at the end of pOwner's children, as the tree makes a node's tail.
template <class New, class Owner>
New* ElemNewPlaceholder(LUMNavItem* pNode)
{
    auto* pOwner = dynamic_cast<Owner*>(pNode);
    EXPECT_NE(pOwner, nullptr);
    // EXPECT_NE only records the failure and carries on, and gtest's ASSERT macros cannot be used
    // in a function that returns a value. Hence the second check, with callers asserting on the
    // null.
    if (pOwner == nullptr)
        return nullptr;
    auto* pNew = new New(pOwner->TreeView(), pOwner);
    // The qualified name calls LUMNavItem's own AddLast even where the owner class overrides it.
    // Nothing in these tests deletes the new node.
    pOwner->LUMNavItem::AddLast(pNew);
    return pNew;
}

// Null for a null parent, which also records a failure, and for a parent without children, which
// does not; callers assert on the result.
LUMNavItem* ElemNewFirstChild(LUMNavItem* pParent)
{
    EXPECT_NE(pParent, nullptr);
    if (pParent == nullptr || pParent->Children().empty())
        return nullptr;
    return pParent->Children().front();
}

// Closes the main dialog however the answer ends (an ASSERT returns early).
struct ElemNewCloseAtEnd {
    HWND h;
    // Posted rather than sent, so the close is handled by the dialog's message loop after the
    // answer has returned, not in the middle of its cleanup.
    ~ElemNewCloseAtEnd() { ::PostMessage(h, WM_CLOSE, 0, 0); }
};

bool ElemNewEnabled(QLXDlgItem* p)
{
    return ::IsWindowEnabled(p->Handle()) != FALSE;
}

class PanesElemNewTest : public PanesWindowTest {
protected:
    void TearDown() override
    {
        // The read-only setting is static and outlives the test that turns it on. gtest runs
        // TearDown after a failed assertion too, so the next test starts with it off.
        LUMTRAKFile::OpenReadOnlySet(false);
        PanesWindowTest::TearDown();
    }
    // The first gap category of the open course, its list shown first.
    LUMNavItem* GapCategory(DlgLUMTRAK& dlg)
    {
        LUMNavItem* pList = Child(Course(dlg), TEXT("Gap Analysis"));
        // The list is selected before its first child is read; an empty list gives null.
        dlg.ItemSelect(pList);
        return ElemNewFirstChild(pList);
    }
};

TEST_F(PanesElemNewTest, NewPanesShowTheirTextsAndAddOnlyTheTypedDescription)
{
    RecordingMain dlg;
    dlg.bStack = true;
    // The global points at a local object, so it is cleared again after Run. The ASSERTs sit in
    // the lambda and return only from there, so a failed one does not skip the clearing.
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        // Declared first, so that every later return from the lambda, early or normal, closes the
        // dialog and lets Run end.
        const ElemNewCloseAtEnd close{hWnd};
        ToCourse(dlg);
        for (const ElemNewCase& c : kElemNewCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pTitle));
            // Panes are fetched by page id, so this loop needs no tree node for any of the twelve
            // rows. A failed ASSERT ends the whole answer, while a failed EXPECT goes on to the
            // next check.
            auto* pPane = dynamic_cast<DlgElemNewPane*>(dlg.Page(c.ePage));
            ASSERT_NE(pPane, nullptr);
            EXPECT_EQ(pPane->Title(), c.pTitle);
            ASSERT_EQ(pPane->TabControl()->Items().size(), 1u);
            EXPECT_EQ(QLXString(pPane->OwnTab()->Label()), c.pTab);
            EXPECT_EQ(QLXString(pPane->DescriptionField()->ToolTip()), c.pTip);
            EXPECT_EQ(qlxui::WindowText(pPane->AddButton()->Handle()), c.pAdd);
            EXPECT_EQ(QLXString(pPane->AddButton()->ToolTip()), c.pAddTip);
            // The add button follows the description in the tab order.
            EXPECT_EQ(::GetWindow(pPane->DescriptionField()->Handle(), GW_HWNDNEXT), pPane->AddButton()->Handle());
        }

        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        LUMNavItem* pCategory = GapCategory(dlg);
        ASSERT_NE(pCategory, nullptr);
        // Walks down list, category, heading, selecting each node before reading its first child.
        // The category is kept because the heading placeholder is added under it later.
        dlg.ItemSelect(pCategory);
        LUMNavItem* pHeading = ElemNewFirstChild(pCategory);
        ASSERT_NE(pHeading, nullptr);
        dlg.ItemSelect(pHeading);
        // The placeholder's class has to fit its parent: an item goes under a heading, a heading
        // under a category. Selecting it is expected to bring up the matching New pane.
        LUMNavItem* pItemNew = ElemNewPlaceholder<LUMNavGapItemNew, LUMNavGapHeading>(pHeading);
        ASSERT_NE(pItemNew, nullptr);
        dlg.ItemSelect(pItemNew);
        auto* pPane = dynamic_cast<DlgGapItemNew*>(dlg.CurrentPane());
        ASSERT_NE(pPane, nullptr);
        EXPECT_TRUE(ElemNewEnabled(pPane->AddButton()));
        // Baseline for both adds: the count must still be nGaps after the empty one and nGaps + 1
        // after the typed one.
        const size_t nGaps = pCourse->vGapElems.size();

        // An empty description adds nothing and says nothing.
        {
            QLXTestBoxes boxes;
            Type(pPane->DescriptionField(), TEXT(""));
            ::SendMessage(pPane->AddButton()->Handle(), BM_CLICK, 0, 0);
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_EQ(dlg.UndoCount(), 0u);
            EXPECT_EQ(pCourse->vGapElems.size(), nGaps);
        }

        // The add takes the typed text and the rest of the buffer; Clear
        // empties the description only.
        pPane->Record().bIsCrossRefable = 1;
        // Deliberately the wrong flag for an item: the added record must have 0 here, whereas
        // bIsCrossRefable must arrive as the 1 set above.
        pPane->Record().bIsCategory = 1;
        Type(pPane->DescriptionField(), TEXT("Run a weld bead"));
        QLXTestSaveWindowPicture(hWnd, TEXT("panes_gap_item_new.bmp"));
        ::SendMessage(pPane->AddButton()->Handle(), BM_CLICK, 0, 0);
        ASSERT_EQ(pCourse->vGapElems.size(), nGaps + 1);
        ASSERT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(dlg.UndoStack().UndoTop()->Description(), TEXT("Add Gap Analysis Item"));
        // Found by its text, so the test does not depend on where the add inserts the record.
        const LUMTRAKGapElem* pAdded = nullptr;
        for (const LUMTRAKGapElem* p : pCourse->vGapElems)
            if (p->d.tDescription.Get() == L"Run a weld bead")
                pAdded = p;
        ASSERT_NE(pAdded, nullptr);
        EXPECT_EQ(pAdded->d.bIsCategory, 0) << "the add sets the kind's flags";
        EXPECT_EQ(pAdded->d.bIsHeading, 0);
        EXPECT_EQ(pAdded->d.bIsCrossRefable, 1);
        EXPECT_EQ(qlxui::WindowText(pPane->DescriptionField()->Handle()), TEXT(""));
        EXPECT_TRUE(pPane->Record().tDescription.IsEmpty());
        // The buffer keeps this flag after the add, so a second add would start from it; only the
        // description is cleared.
        EXPECT_EQ(pPane->Record().bIsCrossRefable, 1);
        EXPECT_EQ(dlg.CurrentPane(), pPane);

        // Text typed and not added stays while only New panes are visited.
        Type(pPane->DescriptionField(), TEXT("Not added yet"));
        LUMNavItem* pHeadingNew = ElemNewPlaceholder<LUMNavGapHeadingNew, LUMNavGapCategory>(pCategory);
        ASSERT_NE(pHeadingNew, nullptr);
        dlg.ItemSelect(pHeadingNew);
        EXPECT_NE(dynamic_cast<DlgGapHeadingNew*>(dlg.CurrentPane()), nullptr);
        // Back from the heading's New pane to the item's, using the same placeholder, which has to
        // remain in the tree after the add.
        dlg.ItemSelect(pItemNew);
        EXPECT_EQ(qlxui::WindowText(pPane->DescriptionField()->Handle()), TEXT("Not added yet"));
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

// A course opened read-only: the add buttons are disabled, and an add that
// reaches the click all the same changes nothing.
TEST_F(PanesElemNewTest, ACourseOpenedReadOnlyDisablesTheAddButtons)
{
    // Set before the dialog exists and thus before ToCourse reaches the course; the IsReadOnly
    // assertion below confirms that it took effect.
    LUMTRAKFile::OpenReadOnlySet(true);
    RecordingMain dlg;
    dlg.bStack = true;
    pDlgLUMTRAK = &dlg;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        const ElemNewCloseAtEnd close{hWnd};
        ToCourse(dlg);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        ASSERT_TRUE(pCourse->IsReadOnly());
        // GapCategory is not used here because a category placeholder belongs directly under the
        // list, so the list itself is needed.
        LUMNavItem* pList = Child(Course(dlg), TEXT("Gap Analysis"));
        dlg.ItemSelect(pList);
        LUMNavItem* pNew = ElemNewPlaceholder<LUMNavGapCategoryNew, LUMNavGapCategoryList>(pList);
        ASSERT_NE(pNew, nullptr);
        dlg.ItemSelect(pNew);
        auto* pPane = dynamic_cast<DlgGapCategoryNew*>(dlg.CurrentPane());
        ASSERT_NE(pPane, nullptr);
        EXPECT_FALSE(ElemNewEnabled(pPane->AddButton()));
        const size_t nGaps = pCourse->vGapElems.size();
        // The text is not empty, so the refusal of an empty description cannot be what keeps the
        // count unchanged.
        Type(pPane->DescriptionField(), TEXT("Never added"));
        // Runs the click's action directly instead of through the disabled button, so the refusal
        // has to come from the action itself.
        DlgPaneClickRun(DlgPaneClick::GapCategoryNewAdd, pPane, 0);
        EXPECT_EQ(pCourse->vGapElems.size(), nGaps);
        EXPECT_EQ(dlg.UndoCount(), 0u);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
}

} // namespace elemnewtest
