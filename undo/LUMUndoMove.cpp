/*
 * Undoes a one-step move of a topic, performance element or measurement criteria by making the
 * opposite move through the main window's own commands. Make compares the locations before and
 * after the move and builds a record with a matching description; Execute finds the node at its
 * later place, selects it, moves it back and checks where it landed. Both depend on the order
 * LUMNavLoc's operator< gives.
 */
#include "undo/LUMUndoMove.h"

#include "framework/core/QLXError.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTask.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace {

const TCHAR kMoveExecute[] = TEXT("LUMUndoMove::Execute()");

// Compares the three task indexes and nothing else a location may hold.
bool SameTaskPlace(const LUMNavLoc& a, const LUMNavLoc& b) noexcept
{
    return a.iCategory == b.iCategory && a.iHeading == b.iHeading && a.iItem == b.iItem;
}

} // namespace

LUMUndoMove::LUMUndoMove(LUMNavPtr pNode, LUMNavLoc locOld, const TCHAR* pDescription)
    : LUMUndo(pDescription), locAfter(pNode.NavLoc()), locBefore(locOld)
{
}

LUMUndoMove::LUMUndoMove(LUMNavTaskCategory* pNode, LUMNavLoc locOld, const TCHAR* pDescription)
    : LUMUndoMove(LUMNavPtr(pNode), locOld, pDescription)
{
}

LUMUndoMove::LUMUndoMove(LUMNavTaskHeading* pNode, LUMNavLoc locOld, const TCHAR* pDescription)
    : LUMUndoMove(LUMNavPtr(pNode), locOld, pDescription)
{
}

LUMUndoMove::LUMUndoMove(LUMNavTaskItem* pNode, LUMNavLoc locOld, const TCHAR* pDescription)
    : LUMUndoMove(LUMNavPtr(pNode), locOld, pDescription)
{
}

LUMUndo* LUMUndoMove::Make(LUMNavPtr pMoved, LUMNavLoc locOld)
{
    const LUMNavLoc locNow = pMoved.NavLoc();
    // Returns null when the move changed nothing, so the caller must be ready to get no record.
    if (SameTaskPlace(locNow, locOld))
        return nullptr;
    // A smaller location stands higher: a node that went from item 3 to item 2 under one heading
    // gives true, hence "Up".
    const bool bUp = locNow < locOld;
    switch (pMoved.eSelectionType) {
    case selLUMNavTaskCategory:
        return new LUMUndoMove(static_cast<LUMNavTaskCategory*>(pMoved), locOld,
                               bUp ? TEXT("Move Topic Up") : TEXT("Move Topic Down"));
    case selLUMNavTaskHeading:
        return new LUMUndoMove(static_cast<LUMNavTaskHeading*>(pMoved), locOld,
                               bUp ? TEXT("Move Performance Element Up") : TEXT("Move Performance Element Down"));
    case selLUMNavTaskItem:
        return new LUMUndoMove(static_cast<LUMNavTaskItem*>(pMoved), locOld,
                               bUp ? TEXT("Move Measurement Criteria Up") : TEXT("Move Measurement Criteria Down"));
    default:
        throw new QLXFatalError(TEXT("LUMUndoMove::LUMUndoMove()"), TEXT("Unexpected Type: %d"),
                                static_cast<int>(pMoved.eSelectionType));
    }
}

void LUMUndoMove::Execute()
{
    LUMNavCourse* pCourse = LUMNavCourse::pLastSelected;
    if (pCourse == nullptr)
        throw new QLXFatalError(kMoveExecute, TEXT("pLUMNavCourse==NULL"));
    if (DlgMainSelection() == nullptr)
        throw new QLXFatalError(kMoveExecute, TEXT("pDlgLUMTRAK==NULL"));
    // The node is found by position and not by id, so the tree must stand as it stood right after
    // the move; later changes have to be undone first.
    const LUMNavPtr p = locAfter.ItemPtr(pCourse);
    const bool bWasUp = locAfter < locBefore;
    LUMNavItem* pNode = p.Item();
    DlgMainSelection()->ItemSelect(pNode);
    // MoveUp and MoveDown are given no node, so the moved node has to be the current selection
    // before either is called.
    if (DlgMainSelection()->CurrentSelection().Item() != pNode) {
        // The pane being left refused: the undo waits until it lets go.
        if (DlgMainUndoSink()->UndoKeepIfRefused())
            return;
        throw new QLXFatalError(kMoveExecute, TEXT("Unable to select the moved node"));
    }
    if (bWasUp)
        DlgMainCommandState()->MoveDown();
    else
        DlgMainCommandState()->MoveUp();
    // A reverse move that found no place must not pass for an undo.
    const LUMNavLoc locNow = pNode->NavPtr().NavLoc();
    if (!SameTaskPlace(locNow, locBefore))
        throw new QLXFatalError(kMoveExecute, TEXT("Unable to move back: %d, %d, %d"), locBefore.iCategory,
                                locBefore.iHeading, locBefore.iItem);
}
