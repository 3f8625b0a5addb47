// The main dialog with every answer about the open course and the nodes
// fixed (nothing protected, every item assessable and deletable), for tests
// that drive it without a course; and the Edit menu's Undo item as the menu
// itself shows it.
#pragma once

#include "framework/ui/QLXMenu.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

class DlgLUMTRAKFixed : public DlgLUMTRAK {
private:
    bool TaskHeadingAssessed(LUMNavPtr) override { return false; }
    bool TaskItemAssessable(LUMNavPtr) override { return true; }
    bool AsgnItemAssessable(LUMNavPtr) override { return true; }
    bool TaskListProtected() override { return false; }
    bool StudentListProtected() override { return false; }
    bool AsgnListProtected(LUMNavPtr) override { return false; }
    bool AsgnItemDeletable(LUMNavPtr) override { return true; }
    bool CourseReadOnly() override { return false; }
};

// The Undo item's text and state in the menu, "(no item)" without a menu bar.
struct DlgUndoItemShown {
    QLXString tText;
    bool bEnabled;
};

inline DlgUndoItemShown DlgUndoItem()
{
    const QLXMenuItem* p = DlgMenuSlot(DlgCommand::Undo);
    if (p == nullptr || p->Menu() == nullptr)
        return {TEXT("(no item)"), false};
    TCHAR t[256] = {};
    const HMENU h = p->Menu()->Handle();
    ::GetMenuString(h, p->Id(), t, static_cast<int>(QLXCount(t)), MF_BYCOMMAND);
    return {t, (::GetMenuState(h, p->Id(), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0};
}
