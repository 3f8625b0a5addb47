// The node base's defaults and detaching, the labels of the levels, the
// report leaves and the tree's fonts.
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXMenu.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavReport.h"
#include "nav/LUMNavYear.h"
#include "tests/nav/LUMNavTestWindow.h"

using namespace lumnavtest;

namespace lum_nav_item_test {

// A node with every default of the base.
class Plain : public LUMNavItem {
public:
    using LUMNavItem::LUMNavItem;
    // Only the handle is supplied here; the other answers checked in DefaultsOfTheBase come from
    // LUMNavItem itself.
    LUMNavPtr NavPtr() override { return LUMNavPtr::FromParts(selLUMNavReport, this, this); }
};

class NavItemTest : public WarehouseTest {
protected:
    // Walks down from the root one label at a time and picks each node before looking for the next
    // label among its children. An empty list gives the root with nothing picked; a label without
    // a match gives null and leaves the nodes above it picked.
    LUMNavItem* Path(std::initializer_list<const TCHAR*> vLabels)
    {
        LUMNavItem* p = pWindow->Root();
        for (const TCHAR* pLabel : vLabels) {
            p = TestWindow::ChildNamed(p, pLabel);
            // Tested before the pick, so Pick is not handed a null node.
            if (p == nullptr)
                return nullptr;
            pWindow->Pick(p);
        }
        return p;
    }
};

} // namespace lum_nav_item_test

using namespace lum_nav_item_test;

TEST_F(NavItemTest, DefaultsOfTheBase)
{
    Plain n(pWindow->Tree(), nullptr);
    EXPECT_STREQ(TEXT("xxx"), n.Label());
    EXPECT_EQ(0u, n.ItemCount());
    // Each answer is paired with its name, so a failure in the loop below says which default
    // changed.
    const std::pair<const char*, bool> vAnswers[] = {
        {"DeleteAllowed", n.DeleteAllowed()}, {"IsYear", n.IsYear()},         {"IsCourseList", n.IsCourseList()},
        {"CourseCommands", n.CourseCommandsAllowed()}, {"NewAllowed", n.NewAllowed()}, {"TaskFlag", n.TaskFlag()},
        {"PrintAllowed", n.PrintAllowed()}, {"HasRecord", n.HasRecord()},   {"FindAllowed", n.FindAllowed()},
        {"SaveAllowed", n.SaveAllowed()},  {"IsCourse", n.IsCourse()},     {"IsInstructorList", n.IsInstructorList()},
    };
    for (const auto& a : vAnswers)
        EXPECT_FALSE(a.second) << a.first;
    // The accessors return different pointer types; as const void* they fit one array and one null
    // check.
    const void* vAccessors[] = {n.TaskCategory(), n.TaskHeading(), n.TaskItem(),    n.CurrCategory(), n.CurrHeading(),
                                n.CurrItem(),     n.AsgnCategory(), n.AsgnHeading(), n.AsgnItem(),    n.RuleItem(),
                                n.GapCategory(),  n.GapHeading(),  n.GapItem(),     n.GridCategory(), n.GridHeading(),
                                n.GridItem(),     n.ArticCategory(), n.ArticHeading(), n.ArticItem()};
    for (const void* p : vAccessors)
        EXPECT_EQ(nullptr, p);
    // The thrown text is compared as one string: the method, a bar, then the message.
    EXPECT_EQ(TEXT("LUMNavItem::ItemNew()|Should Never Be Executed"), QLXTestThrown([&] { n.ItemNew(); }));
    EXPECT_EQ(TEXT("LUMNavItem::MoveTest()|true"), QLXTestThrown([&] { n.MoveTest(nullptr, nullptr); }));
    // The node has no children, so even index 0 is out of range; the count in the message is 0 as
    // well.
    EXPECT_EQ(TEXT("LUMNavItem::Item()|Illegal Item Index: 0, 0"), QLXTestThrown([&] { n.Item(0); }));
    n.Expanding(true);
    n.Expanding(false);
    EXPECT_FALSE(n.Expanded());
    // The search takes in the node it starts from, so a node without children still finds itself.
    EXPECT_EQ(&n, n.FindItem(&n));
    EXPECT_EQ(&n, n.NavItem());

    // the four cross-walk commands answer with a box; the menu items are relabelled and disabled
    QLXTestBoxes boxes;
    // The call order fixes the box order: copy is box 0 and paste is box 3. Cut and delete are
    // only counted.
    n.CrossWalkCopy();
    n.CrossWalkCut();
    n.CrossWalkDelete();
    n.CrossWalkPaste();
    ASSERT_EQ(4u, boxes.Count());
    EXPECT_EQ(TEXT("Don't know how to copy"), boxes.Shown()[0].tText);
    EXPECT_EQ(TEXT("Don't know how to paste"), boxes.Shown()[3].tText);
    QLXMenuItem copy(TEXT("x"), 0, nullptr, static_cast<QLXMenuCallback>(nullptr));
    QLXMenuItem paste(TEXT("y"), 0, nullptr, static_cast<QLXMenuCallback>(nullptr));
    LUMNavCrossWalkMenu menu;
    menu.pCopy = &copy;
    menu.pPaste = &paste;
    // Enabled first, so that the disabled state checked below must come from CrossWalkMenuUpdate.
    copy.Enable(true);
    n.CrossWalkMenuUpdate(menu);
    EXPECT_FALSE(copy.Enabled());
    EXPECT_FALSE(paste.Enabled());
}

TEST_F(NavItemTest, DetachingChildren)
{
    LUMNavItem* pRoot = pWindow->Root();
    // Deleting goes through the parent, and the root has none.
    EXPECT_EQ(TEXT("LUMNavItem::ItemDelete()|Item has no parent: Year List"),
              QLXTestThrown([&] { pRoot->ItemDelete(); }));
    // With n children the valid indexes run from 0 to n - 1, so n itself is the first one refused.
    const unsigned n = pRoot->ChildCount();
    EXPECT_EQ(QLXStringFormat(64, TEXT("LUMNavItem::Item()|Illegal Item Index: %u, %u"), n, n),
              QLXTestThrown([&] { pRoot->Item(n); }));
    // a node that is no child: the debug box, nothing changes
    Plain stranger(pWindow->Tree(), pRoot);
    {
        // The block limits the box catcher to this one Delete call.
        QLXTestBoxes boxes;
        pRoot->Delete(&stranger);
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ(TEXT("LUMNavItem::Delete(): Not Found: xxx"), boxes.Shown()[0].tText);
    }
    EXPECT_EQ(n, pRoot->ChildCount());
    // Naming the root as its parent did not make the stranger a child; the search finds only what
    // the root really holds.
    EXPECT_EQ(nullptr, pRoot->FindItem(&stranger));
    // detaching a year takes it out of the children and the tree, and keeps it alive
    LUMNavItem* p2006 = pRoot->Item(0);
    // The pointer is taken before the call because the node can no longer be reached through the
    // root afterwards. The label check below reads the detached node.
    p2006->ItemDelete();
    EXPECT_EQ(n - 1, pRoot->ChildCount());
    EXPECT_EQ((std::vector<QLXString>{TEXT("2007-2008"), TEXT("New Year ...")}), pWindow->TreeLabels(pRoot));
    EXPECT_STREQ(TEXT("2006-2007"), p2006->Label());
    // A detached node belongs to no child list, so it is handed to the tree, which holds it until
    // Reap empties the retired list. The pointer is not used after that.
    pWindow->Tree()->Retire(p2006);
    EXPECT_EQ(1u, pWindow->Tree()->RetiredCount());
    pWindow->Tree()->Reap();
    EXPECT_EQ(0u, pWindow->Tree()->RetiredCount());
}

TEST_F(NavItemTest, LabelsOfEveryLevel)
{
    // The folder has to exist before RefreshRoot, which rebuilds the years. Its name 0042 gives
    // the label "0042-  43": the name as it stands, then 42 + 1 = 43 padded with blanks to four
    // places.
    QLXWinFile::CreateDirectory((*pData / TEXT("0042")).c_str());
    pWindow->RefreshRoot();
    // vPath holds the labels from the root down to the node; an empty path means the root itself.
    struct Row {
        std::vector<const TCHAR*> vPath;
        const TCHAR* pLabel;
        SelectionType eType;
    };
    const Row rows[] = {
        {{}, TEXT("Year List"), selLUMNavYearList},
        {{TEXT("2007-2008")}, TEXT("2007-2008"), selLUMNavYear},
        {{TEXT("2007-2008"), TEXT("Mary Jones")}, TEXT("Mary Jones"), selLUMNavInstructor},
        {{TEXT("2007-2008"), TEXT("New Instructor ...")}, TEXT("New Instructor ..."), selLUMNavInstructorNew},
        {{TEXT("2007-2008"), TEXT("Tom Smith"), TEXT("Carpentry - C3")}, TEXT("Carpentry - C3"), selLUMNavCourse},
        {{TEXT("2007-2008"), TEXT("Tom Smith"), TEXT("New Course ...")}, TEXT("New Course ..."), selLUMNavCourseNew},
        {{TEXT("New Year ...")}, TEXT("New Year ..."), selLUMNavYearNew},
        {{TEXT("0042-  43")}, TEXT("0042-  43"), selLUMNavYear},
    };
    // Every row starts again at the root, so no row depends on the node reached by the one before.
    for (const Row& r : rows) {
        SCOPED_TRACE(QLXStringToANSI(r.pLabel));
        LUMNavItem* p = pWindow->Root();
        for (const TCHAR* pLabel : r.vPath) {
            p = TestWindow::ChildNamed(p, pLabel);
            ASSERT_NE(nullptr, p);
            pWindow->Pick(p);
        }
        EXPECT_STREQ(r.pLabel, p->Label());
        EXPECT_EQ(r.eType, p->SelectionType());
    }
}

TEST_F(NavItemTest, ReportLeavesFollowTheGrid)
{
    struct Row {
        const TCHAR* pCourse;
        size_t nLeaves;
    };
    // The course with 12 leaves has the mastery grid at index 9, right after Segmentation at 8. In
    // the course with 11 leaves, Training Plan stands at index 9 instead.
    for (const Row& r : {Row{TEXT("Welding I, AM - W1"), 11}, Row{TEXT("Auto Body - AB2"), 12}}) {
        // The cast converts the LUMNavPtr handle that NavPtr returns; it is not a downcast of the
        // node pointer.
        auto* pCourse = static_cast<LUMNavCourse*>(
            Path({TEXT("2007-2008"), TEXT("Mary Jones"), r.pCourse})->NavPtr());
        LUMNavReportList* pList = pCourse->ReportList();
        ASSERT_NE(nullptr, pList);
        const std::vector<QLXString> v = TestWindow::Labels(pList);
        // Must stop the test on a mismatch, because v[8] and v[9] are read next.
        ASSERT_EQ(r.nLeaves, v.size());
        EXPECT_EQ(TEXT("Segmentation"), v[8]);
        EXPECT_EQ(r.nLeaves == 12 ? TEXT("Mastery Level Grid") : TEXT("Training Plan"), v[9]);
        EXPECT_STREQ(TEXT("Reports"), pList->Label());
        // ItemCount stays 1 although the list has 11 or 12 leaves, so it must not be used as the
        // number of children.
        EXPECT_EQ(1u, pList->ItemCount());
        EXPECT_FALSE(pList->NewAllowed());
        EXPECT_TRUE(pList->SaveAllowed());
        EXPECT_FALSE(pList->DeleteAllowed());
    }
    // a leaf shows its page
    auto* pCourse = static_cast<LUMNavCourse*>(LUMNavCourse::pLastSelected);
    // The last pass of the loop picked Auto Body, so that is the course pLastSelected gives.
    LUMNavItem* pLeaf = TestWindow::ChildNamed(pCourse->ReportList(), TEXT("Gap Analysis"));
    // Cleared so that the Enable call found below can only come from this pick.
    pWindow->vCalls.clear();
    pWindow->Pick(pLeaf);
    EXPECT_TRUE(pWindow->Called(TEXT("Enable(1,selLUMNavReportGapAnalysis)")));
    EXPECT_EQ(selLUMNavReportGapAnalysis, pLeaf->SelectionType());
}

TEST_F(NavItemTest, EnlargedFontsAreBuiltAndDropped)
{
    LUMNavTreeView* pTree = pWindow->Tree();
    // RDW_UPDATENOW paints before RedrawWindow returns, and draining the queue then handles
    // messages still waiting. The fonts are read only after this has run.
    auto paint = [&] {
        ::RedrawWindow(pTree->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        qlxui::DrainQueue();
    };
    paint();
    EXPECT_EQ(nullptr, pTree->FontNormal());
    // Taken before the enlargement, as the baseline for the taller rows expected later.
    const int iHeight = TreeView_GetItemHeight(pTree->Handle());
    // The new value is set first, then the tree is told, then it paints; the fonts are checked
    // after all three steps.
    pWindow->iFontEnlargement = 2;
    pTree->FontChanged();
    paint();
    ASSERT_NE(nullptr, pTree->FontNormal());
    EXPECT_NE(nullptr, pTree->FontBold());
    // Zeroed, so if GetObject fills nothing in, the weight and face name checks fail instead of
    // reading garbage.
    LOGFONT lf{};
    ::GetObject(pTree->FontBold(), sizeof(lf), &lf);
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_STREQ(TEXT("Tahoma"), lf.lfFaceName);
    EXPECT_GT(TreeView_GetItemHeight(pTree->Handle()), iHeight);
    // Going back to 0 must drop both fonts again, not just stop using them.
    pWindow->iFontEnlargement = 0;
    pTree->FontChanged();
    paint();
    EXPECT_EQ(nullptr, pTree->FontNormal());
    EXPECT_EQ(nullptr, pTree->FontBold());
}
