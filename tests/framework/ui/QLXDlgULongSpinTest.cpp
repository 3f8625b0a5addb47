// The unsigned number field with spin arrows in a modeless dialog: the arrows
// step the shown number and the store takes it; display-only, the arrows are
// disabled and the number is only shown.
#include <commctrl.h>

#include "framework/ui/QLXDlgULongSpin.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_dlgu_long_spin_test {

class ULongSpinTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pDialog = new TestDlg(TEXT("Spin"));
        pDialog->ModalSet(false);
    }
    void TearDown() override
    {
        delete pDialog;
        UiTest::TearDown();
    }
    HWND Window(QLXDlgItem* p) { return ::GetDlgItem(pDialog->Handle(), static_cast<int>(p->Id())); }
    TestDlg* pDialog = nullptr;
};

} // namespace qlx_dlgu_long_spin_test

using namespace qlx_dlgu_long_spin_test;

TEST_F(ULongSpinTest, TheArrowsStepTheNumberAndTheStoreTakesIt)
{
    ULONG uOrder = 41;
    ULONG uCount = 7;
    auto* pOrder = new QLXDlgULongSpin(&uOrder, 8, TEXT("Order"));
    auto* pCount = new QLXDlgULongSpin(&uCount, 8);
    pDialog->Add(0, 0, pOrder);
    pDialog->Add(2, 0, pCount);
    ShownDialog tShown(pDialog);
    pCount->DisplayOnlySet(true);
    HWND hEdit = Window(pOrder);
    HWND hArrows = Window(pOrder->Arrows());
    ASSERT_NE(hArrows, nullptr);
    EXPECT_EQ(WindowText(hEdit), TEXT("41"));
    EXPECT_EQ(reinterpret_cast<HWND>(::SendMessage(hArrows, UDM_GETBUDDY, 0, 0)), hEdit);
    EXPECT_TRUE(::IsWindowEnabled(hArrows));
    RECT rEdit{}, rArrows{};
    ::GetWindowRect(hEdit, &rEdit);
    ::GetWindowRect(hArrows, &rArrows);
    EXPECT_GE(rArrows.left, rEdit.right - 1) << "the arrows sit right of the number";

    // Up twice and down once, as the arrow keys in the number do it.
    for (WPARAM k : {VK_UP, VK_UP, VK_DOWN}) {
        ::SendMessage(hEdit, WM_KEYDOWN, k, 0);
        ::SendMessage(hEdit, WM_KEYUP, k, 0xC0000001);
    }
    DrainQueue();
    EXPECT_EQ(WindowText(hEdit), TEXT("42"));
    pOrder->ValueGet();
    EXPECT_EQ(uOrder, 42u);

    // Typed digits are the number; a bound value above the arrows' range is
    // still shown whole.
    ::SetWindowText(hEdit, TEXT("9"));
    pOrder->ValueGet();
    EXPECT_EQ(uOrder, 9u);
    uOrder = 4000000000UL;
    pOrder->ValueSet(false);
    EXPECT_EQ(WindowText(hEdit), TEXT("4000000000"));

    EXPECT_EQ(WindowText(Window(pCount)), TEXT("7"));
    EXPECT_FALSE(::IsWindowEnabled(Window(pCount->Arrows()))) << "display-only";
    pCount->DisplayOnlySet(false);
    EXPECT_TRUE(::IsWindowEnabled(Window(pCount->Arrows())));
}
