#include "shell/mainwindow/DlgFileLocation.h"

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgText.h"

DlgFileLocation::DlgFileLocation(QLXWin* pOwner) : QLXDlg(TEXT("LUMTRAK File Location"), pOwner) {}

void DlgFileLocation::Init()
{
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
