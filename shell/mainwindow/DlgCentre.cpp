/*
 * Centres a dialog over the main window without resizing or activating it. If the main window
 * starts at 100 and is 800 wide, a dialog 300 wide starts at 350.
 */
#include "shell/mainwindow/DlgCentre.h"

#include "nav/LUMNavMain.h"

void DlgCentreOnMainWindow(HWND hDialog)
{
    HWND hMain = pLUMNavMainWindow != nullptr ? pLUMNavMainWindow->Window() : nullptr;
    RECT rMain{}, rDialog{};
    if (hMain == nullptr || hDialog == nullptr || !::GetWindowRect(hMain, &rMain) ||
        !::GetWindowRect(hDialog, &rDialog))
        return;
    const int x = DlgCentreOffset(rMain.left, rMain.right - rMain.left, rDialog.right - rDialog.left);
    const int y = DlgCentreOffset(rMain.top, rMain.bottom - rMain.top, rDialog.bottom - rDialog.top);
    ::SetWindowPos(hDialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
