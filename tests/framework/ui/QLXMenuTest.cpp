/*
 * Checks menu objects against the real Windows menus behind them: who destroys the handles, how
 * far enabling reaches, and what a bad index does. The tests build a bar with nested popups, act
 * on the objects and then ask Windows through IsMenu or GetMenuState whether the handles agree.
 */
#include "framework/ui/QLXMenu.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_menu_test {

class MenuTest : public UiTest {};

// Reports its own destruction through a flag, which must outlive the menu.
class TrackedMenu : public QLXMenu {
public:
    explicit TrackedMenu(bool* pGone) : QLXMenu(true, true, TEXT("Tracked")), pDeleted(pGone) {}
    ~TrackedMenu() override { *pDeleted = true; }
    bool* pDeleted;
};

// Asks Windows, not the item object. An id that is not in the menu also reads as grayed, because
// GetMenuState then returns -1, which has every bit set.
bool Grayed(HMENU hMenu, UINT uId)
{
    return (::GetMenuState(hMenu, uId, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

} // namespace qlx_menu_test

using namespace qlx_menu_test;

TEST_F(MenuTest, EachHandleIsDestroyedOnceByTheMenuThatMadeIt)
{
    bool bDeleted = false;
    auto* pBar = new QLXMenu(false, true, TEXT("Bar"));
    auto* pSub = new TrackedMenu(&bDeleted);
    EXPECT_EQ(pBar->PopupAdd(TEXT("&Edit"), 0, TEXT(""), pSub), pSub);
    EXPECT_EQ(pSub->Parent(), pBar);
    QLXMenu* pDeep = pSub->PopupAdd(TEXT("&More"), 0, TEXT(""), nullptr);
    pDeep->ItemAdd(TEXT("Deep"), 0, TEXT(""), nullptr);
    // Read before the delete, since the objects that know these handles are gone afterwards.
    HMENU hBar = pBar->Handle(), hSub = pSub->Handle(), hDeep = pDeep->Handle();
    delete pBar;
    EXPECT_TRUE(bDeleted) << "a sub-menu passed in is deleted with the item that shows it";
    for (HMENU h : {hBar, hSub, hDeep})
        EXPECT_FALSE(::IsMenu(h));

    // After HandlesForget nothing is destroyed by the menu objects.
    auto* pForgot = new QLXMenu(false, true, TEXT("Forgot"));
    QLXMenu* pPopup = pForgot->PopupAdd(TEXT("P"), 0, TEXT(""), nullptr);
    HMENU hForgotBar = pForgot->Handle(), hForgotPopup = pPopup->Handle();
    pForgot->HandlesForget();
    EXPECT_EQ(pForgot->Handle(), nullptr);
    EXPECT_EQ(pPopup->Handle(), nullptr);
    delete pForgot;
    // The handles outlive their objects, so the test destroys the bar itself, and DestroyMenu
    // takes the attached popup with it.
    EXPECT_TRUE(::IsMenu(hForgotBar));
    EXPECT_TRUE(::IsMenu(hForgotPopup));
    ::DestroyMenu(hForgotBar);
}

TEST_F(MenuTest, EnableReachesEveryItemBelowAPopup)
{
    QLXMenu bar(false, true, TEXT("Bar"));
    QLXMenu* pFile = bar.PopupAdd(TEXT("&File"), 0, TEXT(""), nullptr);
    QLXMenuItem* pOpen = pFile->ItemAdd(TEXT("&Open"), 0, TEXT("Opens"), nullptr);
    QLXMenu* pRecent = pFile->PopupAdd(TEXT("&Recent"), 0, TEXT(""), nullptr);
    QLXMenuItem* pFirst = pRecent->ItemAdd(TEXT("1"), 0, TEXT(""), nullptr);
    // Fetched by position, as an item that opens a popup has id 0 and cannot be told apart by id.
    QLXMenuItem* pFileItem = bar.MenuItem(0);
    EXPECT_EQ(pFileItem->Id(), 0u);

    EXPECT_TRUE(pFileItem->Enable(false));
    EXPECT_TRUE(Grayed(pFile->Handle(), pOpen->Id()));
    EXPECT_TRUE(Grayed(pRecent->Handle(), pFirst->Id()));
    EXPECT_FALSE(pFirst->Enabled());
    bar.EnableAll(true);
    EXPECT_FALSE(Grayed(pFile->Handle(), pOpen->Id()));
    EXPECT_FALSE(Grayed(pRecent->Handle(), pFirst->Id()));
    EXPECT_EQ(bar.Find(pFirst->Id()), pFirst);

    QLXError* pError = nullptr;
    try {
        // The bar holds one item, so 0 is the only valid index and 1 throws.
        bar.MenuItem(1);
    } catch (QLXError* p) {
        // The error is thrown as a pointer and stays alive after the catch, until QLXErrorEnd is
        // called on it below.
        pError = p;
    }
    ASSERT_NE(pError, nullptr);
    EXPECT_EQ(QLXString(pError->Message()), QLXString(TEXT("Bad MenuItem Index: 1, 1")));
    QLXErrorEnd(pError);
}
