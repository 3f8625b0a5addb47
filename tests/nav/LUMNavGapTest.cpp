// Gap-analysis and mastery-grid nodes, one table with a column per family:
// the built subtree, Delete and New, leaving a node by pane mode, and where
// an added node lands; and the move buttons, which no node of the three
// outline families (articulation too) turns on.
#include <functional>
#include <set>

#include "framework/core/QLXStr.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavGap.h"
#include "tests/nav/LUMNavFixedFixture.h"

using namespace lumnavtest;

namespace lum_nav_gap_test {

struct Family {
    const TCHAR* pWord; // "Gap" or "Grid"
    LUMNavCourseSlot eSlot;
    const TCHAR* pListLabel;
    bool bLevelNode;
};

const Family kFamilies[] = {
    {TEXT("Gap"), LUMNavCourseSlot::GapCategoryList, TEXT("Gap Analysis"), false},
    {TEXT("Grid"), LUMNavCourseSlot::GridCategoryList, TEXT("Mastery Level Grid"), true},
};

QLXString W(const Family& f, const TCHAR* pText)
{
    return QLXString(f.pWord) + pText;
}

class NavGapTest : public FixedTest {
protected:
    LUMNavItem* List(const Family& f) { return pCourse->ListItem(f.eSlot); }
    LUMNavItem* Node(const Family& f, const QLXString& t) { return NodeNamed(List(f), t.c_str()); }
};

} // namespace lum_nav_gap_test

using namespace lum_nav_gap_test;

TEST_F(NavGapTest, BuiltSubtreeShowsNoPlaceholderAndLabelsIdBlankDescription)
{
    ASSERT_NE(nullptr, OpenAll());
    const QLXString tLong = QLXString(kLongId) + TEXT(" Long id");
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(QLXStringToANSI(f.pWord));
        ASSERT_NE(nullptr, List(f));
        EXPECT_STREQ(f.pListLabel, List(f)->Label());
        std::vector<QLXString> v = {
            TEXT("Forced Category"),
            TEXT("  Forced Heading"),
            TEXT("    OR.0 ") + W(f, TEXT(" orphan")),
            W(f, TEXT(" reading *")),
            TEXT("  Comprehension *"),
            TEXT("    RD.1.2 Main idea *"),
            TEXT("    ") + tLong,
            W(f, TEXT(" writing *")),
        };
        if (f.bLevelNode)
            v.push_back(TEXT("Grid Mastery Levels"));
        EXPECT_EQ(v, TreeDump(pWindow->Tree(), List(f)));
        // The categories only are the list's children; no forced record is in the course.
        EXPECT_EQ(3u, List(f)->ChildCount());
    }
    for (const LUMTRAKGapElem* p : pCourse->Course()->vGapElems)
        EXPECT_NE(L"Forced Category", p->d.tDescription.Get());
    EXPECT_EQ(6u, pCourse->Course()->vGapElems.size());
    EXPECT_EQ(6u, pCourse->Course()->vGridElems.size());
}

TEST_F(NavGapTest, DeleteOnlyOnWritableCategoriesNewNowhere)
{
    struct Case {
        bool bReadOnly;
        bool bGridProtected;
        bool bGapCategory;
        bool bGridCategory;
    };
    // Headings and items never offer Delete; the read-only course offers it on
    // no category (the grid list is protected too then).
    const Case kCases[] = {
        {false, false, true, true},
        {false, true, true, false},
        {true, false, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "read-only " << c.bReadOnly << ", grid protected " << c.bGridProtected);
        TearDown();
        SetUp();
        ASSERT_NE(nullptr, OpenAll(c.bReadOnly));
        if (c.bGridProtected)
            pCourse->Course()->hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectGridList;
        for (const Family& f : kFamilies) {
            const bool bCategory = &f == &kFamilies[0] ? c.bGapCategory : c.bGridCategory;
            EXPECT_EQ(bCategory, Node(f, W(f, TEXT(" reading")))->DeleteAllowed()) << QLXStringToANSI(f.pWord);
            EXPECT_FALSE(Node(f, TEXT("Comprehension"))->DeleteAllowed());
            EXPECT_FALSE(Node(f, TEXT("RD.1.2 Main idea"))->DeleteAllowed());
            for (LUMNavItem* p : {List(f), Node(f, W(f, TEXT(" reading"))), Node(f, TEXT("Comprehension")),
                                  Node(f, TEXT("RD.1.2 Main idea"))}) {
                EXPECT_FALSE(p->NewAllowed()) << QLXStringToANSI(p->Label());
                EXPECT_TRUE(p->SaveAllowed());
            }
        }
    }
}

TEST_F(NavGapTest, LeavingChecksTheEditPaneByMode)
{
    ASSERT_NE(nullptr, OpenAll());
    struct Case {
        const TCHAR* pNode; // below the list
        int iMode;
        bool bChecked;
    };
    const Case kCases[] = {
        {TEXT(" reading"), 0, true},        {TEXT(" reading"), 1, true},
        {TEXT("Comprehension"), 0, true},   {TEXT("Comprehension"), 1, true},
        {TEXT("RD.1.2 Main idea"), 0, false}, {TEXT("RD.1.2 Main idea"), 1, true},
    };
    for (const Family& f : kFamilies) {
        for (const Case& c : kCases) {
            const QLXString t = c.pNode[0] == TEXT(' ') ? W(f, c.pNode) : QLXString(c.pNode);
            SCOPED_TRACE(QLXStringToANSI(t) + " mode " + std::to_string(c.iMode));
            LUMNavItem* pNode = Node(f, t);
            ASSERT_NE(nullptr, pNode);
            pWindow->fPaneCheck = {};
            pWindow->Pick(pNode);
            ASSERT_EQ(pNode, pWindow->pSelected);
            Window().iPaneMode = c.iMode;
            bool bAsked = false;
            pWindow->fPaneCheck = [&](LUMNavItem* p) {
                bAsked = p == pNode;
                return true;
            };
            // A refused selection leaves the node selected, whatever the tree reports.
            QLXTestCatch([&] { pWindow->Pick(List(f)); });
            EXPECT_EQ(c.bChecked, bAsked);
            // A refusing check keeps the selection.
            EXPECT_EQ(c.bChecked ? pNode : List(f), pWindow->pSelected);
        }
    }
}

TEST_F(NavGapTest, AddedNodesGoAfterTheOwnersLastTreeChild)
{
    ASSERT_NE(nullptr, OpenAll());
    LUMTRAKCourse& rCourse = *pCourse->Course();
    // Gap: a heading added through the category's placeholder lands after it.
    auto* pCategory = static_cast<LUMNavGapCategory*>(Node(kFamilies[0], TEXT("Gap writing"))->NavPtr());
    pCategory->Add(new LUMNavGapHeadingNew(pWindow->Tree(), pCategory));
    LUMTRAKGapElem::Data d{};
    d.bIsHeading = 1;
    d.tDescription.Set(L"Style");
    auto* pHeading = new LUMNavGapHeading(pWindow->Tree(), pCategory, new LUMTRAKGapElem(rCourse, rCourse.NextRecordIdGapElem(), d));
    pCategory->Add(pHeading);
    EXPECT_EQ((std::vector<QLXString>{TEXT("New Gap Analysis Heading ..."), TEXT("Style")}),
              pWindow->TreeLabels(pCategory));
    EXPECT_EQ(TestWindow::Labels(pCategory), pWindow->TreeLabels(pCategory));
    // Grid: a new category lands after "Grid Mastery Levels".
    auto* pGrid = static_cast<LUMNavGridCategoryList*>(List(kFamilies[1])->NavPtr());
    LUMTRAKGridElem::Data g{};
    g.bIsHeading = g.bIsCategory = 1;
    g.tDescription.Set(L"Grid science");
    pGrid->Add(new LUMNavGridCategory(pWindow->Tree(), pGrid, new LUMTRAKGridElem(rCourse, rCourse.NextRecordIdGridElem(), g)));
    const std::vector<QLXString> vGrid = pWindow->TreeLabels(pGrid);
    ASSERT_EQ(5u, vGrid.size());
    EXPECT_EQ(TEXT("Grid Mastery Levels"), vGrid[3]);
    EXPECT_EQ(TEXT("Grid science"), vGrid[4]);
    // The course order follows the tree, forced nodes left out.
    pCourse->SortGapElems();
    pCourse->SortGridElems();
    EXPECT_EQ(L"Style", rCourse.vGapElems.back()->d.tDescription.Get());
    EXPECT_EQ(L"Grid science", rCourse.vGridElems.back()->d.tDescription.Get());
    EXPECT_EQ(L"Gap orphan", rCourse.vGapElems.front()->d.tDescription.Get());
    // Deleting a category deletes its records with it.
    const size_t n = rCourse.vGapElems.size();
    pCategory->Delete();
    pWindow->Tree()->Retire(pCategory);
    EXPECT_EQ(n - 2, rCourse.vGapElems.size());
    EXPECT_EQ(nullptr, Node(kFamilies[0], TEXT("Gap writing")));
}

// Gap, grid and articulation panes have Move Up and Move Down buttons that
// no node of theirs turns on: the outlines keep the order they came with.
TEST_F(NavGapTest, NoFixedFamilyNodeOffersAMove)
{
    ASSERT_NE(nullptr, OpenAll());
    for (LUMNavCourseSlot e : {LUMNavCourseSlot::GapCategoryList, LUMNavCourseSlot::GridCategoryList,
                               LUMNavCourseSlot::ArticCategoryList}) {
        LUMNavItem* pList = pCourse->ListItem(e);
        ASSERT_NE(nullptr, pList);
        SCOPED_TRACE(QLXStringToANSI(pList->Label()));
        // Categories, headings and items, forced ones included.
        std::set<SelectionType> sTypes;
        std::function<void(LUMNavItem*)> fWalk = [&](LUMNavItem* pParent) {
            for (LUMNavItem* p : pParent->Children()) {
                PaneButton tUp, tDown;
                p->MoveTest(&tUp, &tDown);
                EXPECT_FALSE(tUp.bOn) << QLXStringToANSI(p->Label());
                EXPECT_FALSE(tDown.bOn) << QLXStringToANSI(p->Label());
                sTypes.insert(p->NavPtr().eSelectionType);
                fWalk(p);
            }
        };
        fWalk(pList);
        EXPECT_EQ(3u, sTypes.size());
    }
}
