// Task-bar icons: one receiving window per application object.
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXAppTaskBar.h"
#include "framework/ui/QLXWin.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/support/QLXTestSupport.h"

using namespace qlxui;

namespace qlx_app_task_bar_test {
// Adds nothing to UiTest; it gives these tests a suite name of their own.
class TaskBarTest : public UiTest {};
} // namespace qlx_app_task_bar_test

using namespace qlx_app_task_bar_test;

// A failed add still ties the application object to the window it was given, so later adds must
// pass that same window.
TEST_F(TaskBarTest, OneReceivingWindowAndAMissingIconRefused)
{
    QLXApp app(::GetModuleHandle(nullptr), nullptr, SW_SHOW);
    QLXWin win(TEXT("TaskBar"));
    win.Create();
    // the test program carries no icons
    EXPECT_EQ(QLXTestThrown([&] { QLXAppTaskBarAdd(app, 7, TEXT("tip"), TEXT("NOSUCHICON"), 0, &win); }),
              TEXT("QLXDlgIcon::QLXDlgIcon()|Unable to load icon: NOSUCHICON"));
    QLXWin other(TEXT("Other"));
    other.Create();
    // The icon is missing here too, yet the window mismatch is reported, so the window is checked
    // before the icon is loaded.
    EXPECT_EQ(QLXTestThrown([&] { QLXAppTaskBarAdd(app, 8, TEXT("x"), TEXT("NOSUCHICON"), 0, &other); }),
              TEXT("QLXApp::TaskBarAdd()|Mismatched task bar windows"));
    // The refusal leaves the first window in place: it passes the window check again and fails
    // only at the icon.
    EXPECT_EQ(QLXTestThrown([&] { QLXAppTaskBarAdd(app, 9, TEXT("x"), TEXT("NOSUCHICON"), 0, &win); }),
              TEXT("QLXDlgIcon::QLXDlgIcon()|Unable to load icon: NOSUCHICON"));
}
