// The main dialog's undo stack: one history for the running program, newest
// record last, and the seven pending slots in which list panes arm the one
// record a visit pushes with its first committed change.  The main dialog
// owns it and keeps the Edit menu's Undo item in step with it.
#pragma once

#include <cstddef>
#include <vector>

class DlgLUMTRAK;
class LUMUndo;

// One armed record per slot, in this order.
enum class DlgUndoSlot : int { General, Curr, Asgn, Rule, Gap, Grid, Artic, Count };

class DlgUndoStack {
public:
    explicit DlgUndoStack(DlgLUMTRAK& rOwner) noexcept : rMain(rOwner) {}
    // Destroys the history and every armed record.
    ~DlgUndoStack();
    DlgUndoStack(const DlgUndoStack&) = delete;
    DlgUndoStack& operator=(const DlgUndoStack&) = delete;

    // The history.
    size_t UndoCount() const noexcept { return vHistory.size(); }
    const LUMUndo* UndoTop() const noexcept { return vHistory.empty() ? nullptr : vHistory.back(); }
    // Takes a record; false when it was destroyed at once because records
    // are being discarded.
    bool Push(LUMUndo* pRecord);
    // Destroys the history.
    void Clear() noexcept;
    // Runs the newest record with pushing switched off and then destroys
    // it; false (nothing run) when the history is empty or a record runs.
    bool RunTop();
    // A record is being run (RunTop).
    bool UndoRunning() const noexcept { return bRunning; }
    // From the record being run: it undid nothing and stays on the stack
    // (the node it works on could not be selected because the pane being
    // left refused; the user has been told why).  RunTop then answers false.
    void Keep() noexcept { bKeep = bRunning; }

    // The discard depth: while above zero every record pushed is destroyed
    // at once (an undo running, a student leaving the source course of a
    // move).  true raises it, false lowers it.
    void UndoSuspend(bool bSuspend) noexcept { iDiscard += bSuspend ? 1 : -1; }
    // The same depth under its older name.
    void UndoDiscard(bool bDiscard) noexcept { UndoSuspend(bDiscard); }
    int UndoDiscarding() const noexcept { return iDiscard; }

    // Arms a record in a slot, destroying the one still waiting there; Flush
    // pushes the slot's record through the main dialog, if any, and empties
    // the slot.
    void UndoPendingSet(DlgUndoSlot eSlot, LUMUndo* pRecord);
    void UndoPendingFlush(DlgUndoSlot eSlot);
    LUMUndo* UndoPending(DlgUndoSlot eSlot) const noexcept { return aPending[static_cast<size_t>(eSlot)]; }
    void UndoPendingSet(LUMUndo* p) { UndoPendingSet(DlgUndoSlot::General, p); }
    void UndoPendingFlush() { UndoPendingFlush(DlgUndoSlot::General); }
    void UndoPendingCurrSet(LUMUndo* p) { UndoPendingSet(DlgUndoSlot::Curr, p); }
    void UndoPendingCurrFlush() { UndoPendingFlush(DlgUndoSlot::Curr); }
    void UndoPendingAsgnSet(LUMUndo* p) { UndoPendingSet(DlgUndoSlot::Asgn, p); }
    void UndoPendingAsgnFlush() { UndoPendingFlush(DlgUndoSlot::Asgn); }
    void UndoPendingRuleSet(LUMUndo* p) { UndoPendingSet(DlgUndoSlot::Rule, p); }
    void UndoPendingRuleFlush() { UndoPendingFlush(DlgUndoSlot::Rule); }
    void UndoPendingGapSet(LUMUndo* p) { UndoPendingSet(DlgUndoSlot::Gap, p); }
    void UndoPendingGapFlush() { UndoPendingFlush(DlgUndoSlot::Gap); }
    void UndoPendingGridSet(LUMUndo* p) { UndoPendingSet(DlgUndoSlot::Grid, p); }
    void UndoPendingGridFlush() { UndoPendingFlush(DlgUndoSlot::Grid); }
    void UndoPendingArticSet(LUMUndo* p) { UndoPendingSet(DlgUndoSlot::Artic, p); }
    void UndoPendingArticFlush() { UndoPendingFlush(DlgUndoSlot::Artic); }
    // Destroys every armed record.
    void UndoPendingDelete() noexcept;

private:
    DlgLUMTRAK& rMain;
    std::vector<LUMUndo*> vHistory;
    LUMUndo* aPending[static_cast<size_t>(DlgUndoSlot::Count)] = {};
    int iDiscard = 0;
    bool bRunning = false;
    bool bKeep = false;
};
