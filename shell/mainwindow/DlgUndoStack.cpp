/*
 * Owns undo records from Push until they are run, cleared or discarded, and keeps armed ones apart
 * until a flush sends them through the main dialog. RunTop raises the discard depth around
 * Execute, so Push destroys whatever the running record would add.
 */
#include "shell/mainwindow/DlgUndoStack.h"

#include "shell/mainwindow/DlgLUMTRAK.h"
#include "nav/LUMUndo.h"

DlgUndoStack::~DlgUndoStack()
{
    Clear();
    UndoPendingDelete();
}

bool DlgUndoStack::Push(LUMUndo* pRecord)
{
    if (iDiscard > 0) {
        delete pRecord;
        return false;
    }
    try {
        vHistory.push_back(pRecord);
    } catch (...) {
        delete pRecord;
        throw;
    }
    return true;
}

void DlgUndoStack::Clear() noexcept
{
    std::vector<LUMUndo*> vOld;
    // The history is already empty while its records are being destroyed.
    vOld.swap(vHistory);
    for (LUMUndo* p : vOld)
        delete p;
}

bool DlgUndoStack::RunTop()
{
    if (vHistory.empty() || bRunning)
        return false;
    LUMUndo* pRecord = vHistory.back();
    bRunning = true;
    bKeep = false;
    ++iDiscard;
    try {
        pRecord->Execute();
    } catch (...) {
        --iDiscard;
        bRunning = false;
        throw;
    }
    --iDiscard;
    bRunning = false;
    if (bKeep) {
        bKeep = false;
        return false;
    }
    // While it ran nothing was pushed and nothing emptied: the record is on top.
    vHistory.pop_back();
    delete pRecord;
    return true;
}

void DlgUndoStack::UndoPendingSet(DlgUndoSlot eSlot, LUMUndo* pRecord)
{
    LUMUndo*& rSlot = aPending[static_cast<size_t>(eSlot)];
    LUMUndo* pOld = rSlot;
    // The slot must not already hold pRecord, since the old record is destroyed after the
    // exchange.
    rSlot = pRecord;
    delete pOld;
}

void DlgUndoStack::UndoPendingFlush(DlgUndoSlot eSlot)
{
    LUMUndo*& rSlot = aPending[static_cast<size_t>(eSlot)];
    LUMUndo* p = rSlot;
    rSlot = nullptr;
    // UndoPush takes null as an order to empty the stack, so an empty slot must push nothing.
    if (p != nullptr)
        rMain.UndoPush(p);
}

void DlgUndoStack::UndoPendingDelete() noexcept
{
    for (LUMUndo*& r : aPending) {
        delete r;
        r = nullptr;
    }
}
