// The undo record of adding one element to the open course: where the new
// node stands in the tree, taken once it has been placed, sorted and
// numbered among its siblings.  Execute selects that node and deletes it
// through the main window's delete command (whose own record is discarded
// while an undo runs); it deletes nothing unless the selection really
// reached the added node.  Adding a course, a year or an instructor makes
// no record: those adds empty the undo stack.
#pragma once

#include "nav/LUMNavLoc.h"
#include "nav/LUMNavSelection.h"
#include "nav/LUMUndo.h"

class LUMNavItem;

class LUMUndoAdd : public LUMUndo {
public:
    // The record of adding pNode, named after its kind (the add column of the
    // selection table); a kind whose add makes no record does not compile.
    template <class Node, SelectionType E = LUMNavSelectionOf<Node>::value>
    explicit LUMUndoAdd(Node* pNode) : LUMUndoAdd(static_cast<LUMNavItem*>(pNode), LUMNavAddRecordName(E))
    {
        static_assert(LUMNavAddRecordName(E) != nullptr, "adding a node of this kind makes no undo record");
    }
    ~LUMUndoAdd() override;

    void Execute() override;
    const LUMNavLoc& Location() const noexcept { return locItem; }

private:
    LUMUndoAdd(LUMNavItem* pNode, const TCHAR* pDescription);

    LUMNavLoc locItem;
};
