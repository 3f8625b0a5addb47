// The main dialog's undo stack: one history for the running program, newest
// record last, with the seven pending slots in which list panes arm the one
// record a visit pushes with its first committed change.
#include "shell/dlg/DlgLUMTRAK.h"

#include "undo/LUMUndo.h"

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
        if (bUndoRunning)
            return;
        std::vector<LUMUndo*> vOld;
        vOld.swap(vUndo);
        for (LUMUndo* p : vOld)
            delete p;
        if (!bDestroying)
            UndoItemSet(TEXT("Undo"), false);
        return;
    }
    if (iUndoDiscard > 0) {
        delete pRecord;
        return;
    }
    try {
        vUndo.push_back(pRecord);
    } catch (...) {
        delete pRecord;
        throw;
    }
    UndoItemRelabel(TEXT("&Undo "));
}

void DlgLUMTRAK::Undo()
{
    // An undo that a record's own Execute sets off (a message pumped while
    // it waits) would run the same record twice; one that arrives while a
    // command has switched the window's surface off (its toolbar and menu
    // disabled) would act under that command's feet.
    if (vUndo.empty() || bUndoRunning || !vEnableState.empty())
        return;
    LUMUndo* pRecord = vUndo.back();
    bUndoRunning = 1;
    ++iUndoDiscard;
    try {
        pRecord->Execute();
    } catch (...) {
        --iUndoDiscard;
        bUndoRunning = 0;
        throw;
    }
    --iUndoDiscard;
    bUndoRunning = 0;
    // While it ran nothing was pushed and nothing emptied: the record is on top.
    vUndo.pop_back();
    delete pRecord;
    if (vUndo.empty())
        UndoItemSet(TEXT("Undo"), false);
    else
        UndoItemRelabel(TEXT("Undo "));
}

void DlgLUMTRAK::UndoItemRelabel(const TCHAR* pPrefix)
{
    const QLXString tText = pPrefix + vUndo.back()->Description();
    UndoItemSet(tText.c_str(), true);
}

void DlgLUMTRAK::UndoSuspend(bool bSuspend)
{
    if (bSuspend)
        ++iUndoDiscard;
    else
        --iUndoDiscard;
}

void DlgLUMTRAK::UndoPendingSet(DlgUndoSlot eSlot, LUMUndo* pRecord)
{
    LUMUndo*& rSlot = aUndoPending[static_cast<size_t>(eSlot)];
    LUMUndo* pOld = rSlot;
    rSlot = pRecord;
    delete pOld;
}

void DlgLUMTRAK::UndoPendingFlush(DlgUndoSlot eSlot)
{
    LUMUndo*& rSlot = aUndoPending[static_cast<size_t>(eSlot)];
    LUMUndo* p = rSlot;
    rSlot = nullptr;
    if (p != nullptr)
        UndoPush(p);
}

void DlgLUMTRAK::UndoPendingDelete() noexcept
{
    for (LUMUndo*& r : aUndoPending) {
        delete r;
        r = nullptr;
    }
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
    UndoPendingSet(nullptr);
    UndoPendingSet(DlgUndoAssessFactory::Make(navCurrent));
}
