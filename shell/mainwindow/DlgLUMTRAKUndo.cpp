// The main dialog's side of its undo stack: the Undo command, the Undo item
// kept in step with the newest record, and the level-assessment panes
// redrawn around an undo.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include "nav/LUMUndo.h"

namespace {

// The level-assessment nodes whose pane redraws itself around an undo.
bool LevelAssessType(SelectionType e) noexcept
{
    return e == selLUMNavTaskCategoryLevelAssess || e == selLUMNavTaskMasteryLevelAssess ||
           e == selLUMNavAsgnLevelAssess || e == selLUMNavGapLevelAssess || e == selLUMNavGridLevelAssess;
}

} // namespace

void DlgLUMTRAK::UndoPush(LUMUndo* pRecord)
{
    if (pRecord == nullptr) {
        // A course reselected by a record being executed leaves the history alone.
        if (tUndo.UndoRunning())
            return;
        tUndo.Clear();
        if (!bDestroying)
            UndoItemSet(TEXT("Undo"), false);
        return;
    }
    if (tUndo.Push(pRecord))
        UndoItemRelabel(TEXT("&Undo "));
}

void DlgLUMTRAK::Undo()
{
    // An undo that a record's own Execute sets off (a message pumped while
    // it waits) would run the same record twice; one that arrives while a
    // command has switched the window's surface off (its toolbar and menu
    // disabled) would act under that command's feet.
    if (!vEnableState.empty() || !tUndo.RunTop())
        return;
    if (tUndo.UndoCount() == 0)
        UndoItemSet(TEXT("Undo"), false);
    else
        UndoItemRelabel(TEXT("Undo "));
}

void DlgLUMTRAK::UndoItemRelabel(const TCHAR* pPrefix)
{
    const QLXString tText = pPrefix + tUndo.UndoTop()->Description();
    UndoItemSet(tText.c_str(), true);
}

void DlgLUMTRAK::UndoAssessRefresh(SelectionType eType, bool bBefore)
{
    if (navCurrent.eSelectionType != eType || !LevelAssessType(eType))
        return;
    const DlgPageChoice c = DlgPageFor(navCurrent, iPaneMode, *this);
    if (c.iPage >= 0)
        vPages[static_cast<size_t>(c.iPage)]->UndoRefresh(bBefore);
    if (bBefore)
        return;
    // Further edits in this visit make a new step back to the restored
    // values.  The earlier record goes first, so a record that cannot be
    // made leaves the slot empty rather than holding the old visit's values.
    tUndo.UndoPendingSet(nullptr);
    tUndo.UndoPendingSet(DlgUndoAssessFactory::Make(navCurrent));
}
