// The whole tree of a course that holds every element kind, expanded, with
// the articulation right-click menu open; the picture is kept as
// nav_whole_course.bmp beside the test programs.
#include <functional>

#include "framework/core/QLXStr.h"
#include "framework/ui/QLXMenu.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "tests/nav/LUMNavFixedFixture.h"

using namespace lumnavtest;

namespace {

HWND gPictureWindow = nullptr;
bool gPictureTaken = false;
bool gMenuItemsShown = false;

// Runs inside the menu's own loop: the picture, then the menu is closed.
void CALLBACK PictureTimer(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(nullptr, idEvent);
    gMenuItemsShown = LUMNavContextMenu<LUMTRAKArtic>::pMenuItemCopy->Enabled();
    gPictureTaken = QLXTestSaveWindowPicture(gPictureWindow, TEXT("nav_whole_course.bmp"));
    ::EndMenu();
}

class NavWholeTreeTest : public FixedTest {};

} // namespace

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

    // Big enough for the whole course, every node expanded.
    HWND hWindow = pWindow->Window();
    HWND hTree = pWindow->Tree()->Handle();
    ::SetWindowPos(hWindow, nullptr, 0, 0, 640, 1000, SWP_NOZORDER | SWP_NOMOVE);
    RECT r{};
    ::GetClientRect(hWindow, &r);
    ::SetWindowPos(hTree, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOMOVE);
    std::function<void(QLXDlgTreeViewItem*)> fExpand = [&](QLXDlgTreeViewItem* pParent) {
        pWindow->Tree()->Expand(pParent, true);
        for (QLXDlgTreeViewItem* p = pWindow->Tree()->FirstChild(pParent); p != nullptr; p = pWindow->Tree()->Next(p))
            fExpand(p);
    };
    fExpand(pCourse);
    LUMNavItem* pOne = NodeNamed(pCourse->ArticCategoryList(), TEXT("AC.1  Outcome one"));
    ASSERT_NE(nullptr, pOne);
    pWindow->Pick(pOne);
    // The articulation list ends the tree: its last item is visible.
    RECT rItem{};
    EXPECT_TRUE(TreeView_GetItemRect(hTree, pOne->Handle(), &rItem, TRUE));
    EXPECT_LT(rItem.bottom, r.bottom);

    gPictureWindow = hWindow;
    gPictureTaken = false;
    ::SetTimer(nullptr, 0, 500, PictureTimer);
    // The keyboard's context-menu request: the menu of the selected node.
    ::SendMessage(hTree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hTree), MAKELPARAM(-1, -1));
    EXPECT_TRUE(gPictureTaken);
    EXPECT_TRUE(gMenuItemsShown);
}
