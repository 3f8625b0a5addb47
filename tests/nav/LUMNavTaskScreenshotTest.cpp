// The course's task list, students, sets, segments and plans expanded in
// the test main window, the right-click menu open on a measurement criteria
// (kept as build/tests/nav_task_menu.png), and the menu's first item run the
// way a user runs it: by the keyboard while the menu is up.
#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "tests/nav/LUMNavTaskFixture.h"

using namespace lumnavtest;

namespace lum_nav_task_screenshot_test {

class StudentSetsHost : public LUMTRAKPlugInHost {
public:
    StudentSetsHost() { pPrevious = lumtrakPlugInHostSet(this); }
    ~StudentSetsHost() override { lumtrakPlugInHostSet(pPrevious); }
    // Bit 2: the student sets are shown.
    unsigned Flags7() override { return 4; }
    LUMTRAKPlugInHost* pPrevious;
};

constexpr UINT_PTR kChoose = 0x4D31;
constexpr UINT_PTR kGiveUp = 0x4D32;
bool gPicture = false;
bool gMenuSeen = false;

// While the menu is up: the picture, then Down and Return choose its first item.
void CALLBACK Choose(HWND hWnd, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(hWnd, idEvent);
    gMenuSeen = ::FindWindow(TEXT("#32768"), nullptr) != nullptr;
    if (gPicture && QLXTestSaveWindowPicture(::GetDesktopWindow(), TEXT("nav_task_menu.bmp")))
        QLXTestPngFromBitmap(TEXT("nav_task_menu.bmp"), TEXT("nav_task_menu.png"));
    ::PostMessage(hWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessage(hWnd, WM_KEYDOWN, VK_RETURN, 0);
}

void CALLBACK GiveUp(HWND hWnd, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(hWnd, idEvent);
    ::EndMenu();
}

class NavTaskScreenshotTest : public FamilyTest {
protected:
    // A right click on the node's item, as the tree sees it.
    void RightClick(LUMNavItem* pNode)
    {
        HWND hTree = pWindow->Tree()->Handle();
        pWindow->Tree()->EnsureVisible(pNode);
        RECT r{};
        ASSERT_TRUE(TreeView_GetItemRect(hTree, pNode->Handle(), &r, TRUE));
        POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(hTree, &pt);
        gMenuSeen = false;
        ::SetTimer(hTree, kChoose, 300, &Choose);
        ::SetTimer(hTree, kGiveUp, 5000, &GiveUp);
        ::SendMessage(hTree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hTree), MAKELPARAM(pt.x, pt.y));
        ::KillTimer(hTree, kChoose);
        ::KillTimer(hTree, kGiveUp);
    }
};

} // namespace lum_nav_task_screenshot_test

using namespace lum_nav_task_screenshot_test;

TEST_F(NavTaskScreenshotTest, ExpandedListsAndTheMenuOfACriteria)
{
    StudentSetsHost tHost;
    ASSERT_NE(nullptr, Open(TaskRowsDefault(), [](CrossWalkTestCourse& c) {
        PeopleAdd(c);
        c.Elem<LUMTRAKCurrElem>(L"Standard 1")->Find(c.FindTask(L"Wear goggles")->Id())->ValueSetRaw(1);
    }));
    LUMNavTreeView* pTree = pWindow->Tree();
    ::SetWindowPos(pWindow->Window(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pTree->Expand(pCourse, true);
    for (LUMNavItem* pList : std::vector<LUMNavItem*>{pCourse->TaskCategoryList(), pCourse->StudentList(),
                                                      pCourse->StudSetList(), pCourse->SegList(), pCourse->TrainList()}) {
        ASSERT_NE(nullptr, pList);
        pWindow->ExpandAll(pList);
    }
    LUMNavItem* pBob = NodeNamed(pCourse->StudentList(), TEXT("Bob"));
    pWindow->Pick(pBob);

    // A criteria opens the task menu; its first item copies while Bob stays selected.
    gPicture = true;
    RightClick(NodeNamed(pCourse->TaskCategoryList(), TEXT("1. Wear goggles")));
    gPicture = false;
    EXPECT_TRUE(gMenuSeen);
    ASSERT_NE(nullptr, LUMNavContextMenu<LUMTRAKTask>::Image());
    EXPECT_FALSE(LUMNavContextMenu<LUMTRAKTask>::Image()->IsEmpty());
    EXPECT_EQ(pBob, pWindow->pSelected);
    EXPECT_EQ(pBob, pWindow->CurrentSelection().Item());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(TEXT("nav_task_menu.bmp")));

    // A topic has no menu: nothing opens, nothing is copied.
    LUMNavContextMenu<LUMTRAKTask>::ImageDelete();
    RightClick(NodeNamed(pCourse->TaskCategoryList(), TEXT("Safety")));
    EXPECT_FALSE(gMenuSeen);
    EXPECT_EQ(nullptr, LUMNavContextMenu<LUMTRAKTask>::Image());
    EXPECT_EQ(pBob, pWindow->pSelected);
}
