// The whole tree of a course that holds every element kind, expanded, with
// the articulation right-click menu open; the picture of the screen is kept
// as nav_whole_course.png beside the test programs.
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXMenu.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "tests/nav/LUMNavFixedFixture.h"

using namespace lumnavtest;

namespace lum_nav_whole_tree_test {

class NavWholeTreeTest : public FixedTest {};

} // namespace lum_nav_whole_tree_test

using namespace lum_nav_whole_tree_test;

TEST_F(NavWholeTreeTest, EveryListInOrderExpandedWithTheArticulationMenuOpen)
{
    ASSERT_NE(nullptr, OpenAll());
    // The lists in the order the course builds them, the articulation list last.
    static const LUMNavCourseSlot kOrder[] = {
        LUMNavCourseSlot::TaskCategoryList, LUMNavCourseSlot::StudentList,  LUMNavCourseSlot::AsgnCategoryList,
        LUMNavCourseSlot::RuleItemList,     LUMNavCourseSlot::StudSetList,  LUMNavCourseSlot::SegList,
        LUMNavCourseSlot::TrainList,        LUMNavCourseSlot::CurrCategoryList, LUMNavCourseSlot::GapCategoryList,
        LUMNavCourseSlot::GridCategoryList, LUMNavCourseSlot::ReportList,   LUMNavCourseSlot::ArticCategoryList,
    };
    std::vector<QLXString> vLists;
    for (LUMNavCourseSlot e : kOrder)
        if (LUMNavItem* p = pCourse->ListItem(e))
            vLists.push_back(p->Label());
    EXPECT_EQ(vLists, pWindow->TreeLabels(pCourse));
    EXPECT_EQ(TEXT("Articulation Curriculum"), vLists.back());
    EXPECT_NE(nullptr, pCourse->GapCategoryList());
    EXPECT_NE(nullptr, pCourse->GridCategoryList());

    // As tall as the screen allows (1024x768: a window beyond it pictures
    // black), every node expanded; the tree scrolls to the selection.
    HWND hWindow = pWindow->Window();
    HWND hTree = pWindow->Tree()->Handle();
    ::SetWindowPos(hWindow, nullptr, 10, 10, 600, 740, SWP_NOZORDER);
    RECT r{};
    ::GetClientRect(hWindow, &r);
    ::SetWindowPos(hTree, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOMOVE);
    pWindow->ExpandAll(pCourse);
    LUMNavItem* pOne = NodeNamed(pCourse->ArticCategoryList(), TEXT("AC.1  Outcome one"));
    ASSERT_NE(nullptr, pOne);
    pWindow->Pick(pOne);
    // The articulation list ends the tree: its last item is visible.
    RECT rItem{};
    EXPECT_TRUE(TreeView_GetItemRect(hTree, pOne->Handle(), &rItem, TRUE));
    EXPECT_LT(rItem.bottom, r.bottom);

    // The keyboard's context-menu request: the menu of the selected node.
    bool bPicture = false, bCopy = false;
    EXPECT_TRUE(pWindow->MenuWhileOpen([&] {
        bCopy = LUMNavContextMenu<LUMTRAKArtic>::pMenuItemCopy->Enabled();
        bPicture = PictureKeep(::GetDesktopWindow(), TEXT("nav_whole_course"));
    }));
    EXPECT_TRUE(bPicture);
    EXPECT_TRUE(bCopy);
}
