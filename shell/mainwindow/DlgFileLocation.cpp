#include "shell/mainwindow/DlgFileLocation.h"

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgText.h"

DlgFileLocation::DlgFileLocation(QLXWin* pOwner) : QLXDlg(TEXT("LUMTRAK File Location"), pOwner)
{
    // A close box that closes: without it a window manager's close (and
    // Alt+F4) reached a dialog that ignored it and stayed.
    SystemMenu = true;
}

INT_PTR DlgFileLocation::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if ((uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) || uMsg == WM_CLOSE ||
        (uMsg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && lParam == 0))
        bClosed = true;
    return QLXDlg::DialogProc(hWnd, uMsg, wParam, lParam);
}

void DlgFileLocation::Init()
{
    bClosed = false;
    Add(0, 0, new QLXDlgText(TEXT("This file is not stored with your course files.  It is recommended that you ")
                             TEXT("store it with either your task lists or courses."),
                             3, 40));
    AddCheckBox(4, 9, &bDontShow, TEXT("Don't show this dialog again"));
    // The blanks inside the captions make the three buttons equally wide.
    Add(6, 5, new QLXDlgButtonEnd(TEXT("Leave File in Current Location"), 0));
    Add(7, 5, new QLXDlgButtonEnd(TEXT("    Store File with Classes   "), 1));
    Add(8, 5, new QLXDlgButtonEnd(TEXT("     Store With Task Lists    "), 2));
    QLXDlg::Init();
}
