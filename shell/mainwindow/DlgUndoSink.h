// What panes, lists and undo records ask of the main window's undo stack:
// push a record, arm the pending one of a visit, hold the selection while
// a record runs.  The main dialog is one; code below it sees only this.
#pragma once

#include "nav/LUMNavSelection.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgUndoStack.h"

class LUMUndo;

class DlgUndoSink {
public:
    // Hands a record to the undo stack, which owns it from then on, and
    // relabels the Undo item; null empties the stack.
    virtual void UndoPush(LUMUndo* pRecord) = 0;
    // false locks the selection, true releases one lock: while any is held
    // no selection may change.
    virtual void UndoEnable(bool bEnable) = 0;
    // The history, its discard depth and the pending slots.
    virtual DlgUndoStack& UndoStack() noexcept = 0;
    // From a record being undone whose node the selection did not reach:
    // true when the pane being left refused (it has told the user why); the
    // record then stays on the stack and nothing is undone.
    virtual bool UndoKeepIfRefused() noexcept = 0;
    // Around an assessment record's write-back: the level-assessment pane on
    // screen keeps its row and, afterwards, arms a fresh record.
    virtual void UndoAssessRefresh(SelectionType eType, bool bBefore) = 0;

protected:
    ~DlgUndoSink() = default;
};

// The main window's undo stack; null while there is no main window.
DlgUndoSink* DlgMainUndoSink() noexcept;

// The record factories the main window uses: the delete record of the
// selected node (the node's typed handle), and the fresh assessment record
// of a level-assessment node after its undo.
using DlgUndoDeleteFactory = LUMUndoDeleteFactory;
using DlgUndoAssessFactory = LUMUndoAssessFactory;
