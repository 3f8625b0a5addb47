// The redraw hold over a list filled row by row: a shown list draws nothing
// while it is held and is shown and drawn anew once it goes; a hidden list
// stays hidden.
#include <commctrl.h>

#include "framework/ui/QLXRedrawHold.h"
#include "tests/framework/ui/QLXUiTest.h"

using namespace qlxui;

namespace qlx_redraw_hold_test {

// Owns one visible popup frame per test, the parent for the lists that List() makes.
class RedrawHoldTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        hFrame = ::CreateWindowExW(0, L"STATIC", L"QLXRedrawHoldTest", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, hFrame);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, so hFrame may still be null here.
        if (hFrame != nullptr)
            ::DestroyWindow(hFrame);
        // Runs after the frame is destroyed, so messages left by its destruction don't reach the
        // next test.
        DrainQueue();
        UiTest::TearDown();
    }
    HWND List(bool bShown) const
    {
        // The size fits in the 300 by 200 frame, so a shown list isn't clipped away and can have
        // an update area. The caller destroys the list; if an assertion leaves the loop early, it
        // goes with its parent hFrame.
        return ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT | (bShown ? WS_VISIBLE : 0), 0, 0, 280,
                                 180, hFrame, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    HWND hFrame = nullptr;
};

TEST_F(RedrawHoldTest, AShownListIsDrawnOnceAfterItsRowsAndAHiddenOneStaysHidden)
{
    struct Case {
        const char* pName;
        bool bShown;
    } kCases[] = {{"shown", true}, {"hidden", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        HWND hList = List(c.bShown);
        ASSERT_NE(nullptr, hList);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 200;
        col.pszText = const_cast<wchar_t*>(L"Student");
        ::SendMessageW(hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        ::UpdateWindow(hFrame);
        {
            // The inner block ends the hold before the checks below, which look at the list after
            // the release.
            QLXRedrawHold hold(hList);
            for (int i = 0; i < 50; i++) {
                LVITEMW it{};
                it.mask = LVIF_TEXT;
                it.iItem = i;
                it.pszText = const_cast<wchar_t*>(L"Ann Lee");
                ::SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
            }
        }
        // WM_SETREDRAW with TRUE sets WS_VISIBLE even on a window that was hidden; the hidden case
        // would catch such a side effect.
        EXPECT_EQ(c.bShown, ::IsWindowVisible(hList) != FALSE);
        EXPECT_EQ(50, static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)));
        if (c.bShown) {
            // Left to be drawn whole by the next paint.
            RECT r{};
            // No message loop has run since the hold ended, so the paint is still pending. FALSE
            // asks for the rectangle without erasing the background.
            EXPECT_TRUE(::GetUpdateRect(hList, &r, FALSE));
            EXPECT_GT(r.bottom - r.top, 0);
        }
        ::DestroyWindow(hList);
    }
}

} // namespace qlx_redraw_hold_test
