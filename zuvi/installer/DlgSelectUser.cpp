/*
 * Offers the names held by Install in a combo box. They are added in Install's own order, so the
 * chosen index can be used there unchanged.
 */
#include "zuvi/installer/DlgSelectUser.h"

#include "framework/core/QLXApp.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgText.h"
#include "zuvi/installer/CondInst.h"

DlgSelectUser::DlgSelectUser(const Install& rOwner) : QLXDlg(TEXT("Select Zuvi OS User")), rInstall(rOwner) {}

void DlgSelectUser::Init()
{
    // The combo box works on this field by address; the first user is preselected at each run.
    iChosen = 0;
    auto* pUsers = new QLXDlgComboBox(2, &iChosen, 30, 4);
    for (int i = 0; i < rInstall.UserCount(); i++)
        pUsers->StringAdd(rInstall.UserName(i));
    Add(0, 0, new QLXDlgText(TEXT("User: ")));
    Add(0, 7, pUsers);
    Add(1, 9, new QLXDlgButtonEnd(TEXT("Ok"), 1));
    Add(1, 23, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgSelectUser::InitFields()
{
    QLXDlg::InitFields();
    HWND h = Handle();
    RECT r{};
    int x = QLXApp::ScreenWidth() / 2, y = QLXApp::ScreenHeight() / 2;
    // without its rectangle, the corner goes to the screen's centre
    if (::GetWindowRect(h, &r)) {
        // On a 1920 by 1080 screen, a 400 by 200 dialog gets its corner at 960 - 200 = 760 and 540
        // - 100 = 440.
        x -= (r.right - r.left) / 2;
        y -= (r.bottom - r.top) / 2;
    }
    ::SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
