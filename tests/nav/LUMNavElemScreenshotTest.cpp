// The curriculum frameworks, assignments and rules of a course expanded in
// the test main window with the right-click menu of an academic standard
// open (kept as build/tests/nav_elem_menu.png).
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "tests/nav/LUMNavElemFixture.h"

using namespace lumnavtest;

namespace navelemshottest {

// The popup menu on screen, as the user reads it: each item's text, and
// "(off)" after a disabled one.
std::vector<QLXString> MenuShown()
{
    std::vector<QLXString> v;
    HWND hPopup = ::FindWindow(TEXT("#32768"), nullptr);
    HMENU hMenu = reinterpret_cast<HMENU>(::SendMessage(hPopup, MN_GETHMENU, 0, 0));
    const int n = hMenu != nullptr ? ::GetMenuItemCount(hMenu) : 0;
    for (int i = 0; i < n; ++i) {
        TCHAR aText[256] = {};
        ::GetMenuString(hMenu, static_cast<UINT>(i), aText, static_cast<int>(sizeof(aText) / sizeof(aText[0])),
                        MF_BYPOSITION);
        QLXString t = aText;
        if (::GetMenuState(hMenu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))
            t += TEXT(" (off)");
        v.push_back(t);
    }
    return v;
}

class NavElemScreenshotTest : public ElemTest {};

TEST_F(NavElemScreenshotTest, ThreeListsExpandedAndTheMenuOfAStandard)
{
    ASSERT_NE(nullptr, OpenElems());
    ::SetWindowPos(pWindow->Window(), nullptr, 20, 20, 520, 700, SWP_NOZORDER);
    RECT r{};
    ::GetClientRect(pWindow->Window(), &r);
    ::SetWindowPos(pWindow->Tree()->Handle(), nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOMOVE);
    pWindow->Tree()->Expand(pCourse, true);
    for (LUMNavItem* pList : std::vector<LUMNavItem*>{pCourse->CurrCategoryList(), pCourse->AsgnCategoryList(),
                                                      pCourse->RuleItemList()}) {
        ASSERT_NE(nullptr, pList);
        pWindow->ExpandAll(pList);
    }
    // "Add fractions" is cross-walked to a task: Copy, Cut and Delete are
    // offered; nothing is in the standards' buffer to paste.
    LUMNavItem* pStandard = NodeNamed(pCourse->CurrCategoryList(), TEXT("MA.1.2 Add fractions"));
    ASSERT_NE(nullptr, pStandard);
    pWindow->Pick(pStandard);
    pWindow->Tree()->EnsureVisible(pWindow->Root());
    std::vector<QLXString> vMenu;
    bool bPicture = false;
    EXPECT_TRUE(pWindow->MenuWhileOpen([&] {
        vMenu = MenuShown();
        bPicture = PictureKeep(::GetDesktopWindow(), TEXT("nav_elem_menu"));
    }));
    EXPECT_TRUE(bPicture);
    EXPECT_EQ((std::vector<QLXString>{
                  TEXT("Copy Academic-Standard-to-Task(s) Cross Walk to Buffer"),
                  TEXT("Cut Academic-Standard-to-Task(s) Cross Walk from Academic Standard to Buffer"),
                  TEXT("Delete Academic-Standard-to-Task(s) Cross Walk from Academic Standard"),
                  TEXT("Paste Academic-Standard-to-Task(s) Cross Walk from Buffer (off)"),
              }),
              vMenu);
    EXPECT_EQ(pStandard, pWindow->Tree()->Selected());
}

} // namespace navelemshottest
