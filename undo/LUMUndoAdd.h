// The undo record of adding one element to the open course: where the new
// node stands in the tree, taken once it has been placed, sorted and
// numbered among its siblings.  Execute selects that node and deletes it
// through the main window's delete command (whose own record is discarded
// while an undo runs); it deletes nothing unless the selection really
// reached the added node.  Adding a course, a year or an instructor makes
// no record: those adds empty the undo stack.
#pragma once

#include "nav/LUMNavLoc.h"
#include "nav/LUMUndo.h"

class LUMNavItem;

// The node classes an add record is made for, with the step's name.
#define LUM_UNDO_ADD_KINDS(X) \
    X(LUMNavTaskCategory, "Add Topic") \
    X(LUMNavTaskHeading, "Add Performance Element") \
    X(LUMNavTaskItem, "Add Measurement Criteria") \
    X(LUMNavStudent, "Add Student") \
    X(LUMNavStudSet, "Add Student Set") \
    X(LUMNavSeg, "Add Segment") \
    X(LUMNavTrain, "Add Training Plan") \
    X(LUMNavCurrCategory, "Add Curriculum Category") \
    X(LUMNavCurrHeading, "Add Curriculum Heading") \
    X(LUMNavCurrItem, "Add Curriculum Item") \
    X(LUMNavAsgnCategory, "Add Assignment Category") \
    X(LUMNavAsgnHeading, "Add Assignment Heading") \
    X(LUMNavAsgnItem, "Add Assignment Item") \
    X(LUMNavRuleItem, "Add Rule Item") \
    X(LUMNavGapCategory, "Add Gap Analysis Category") \
    X(LUMNavGapHeading, "Add Gap Analysis Heading") \
    X(LUMNavGapItem, "Add Gap Analysis Item") \
    X(LUMNavGridCategory, "Add Grid Category") \
    X(LUMNavGridHeading, "Add Grid Heading") \
    X(LUMNavGridItem, "Add Grid Item") \
    X(LUMNavArticCategory, "Add Articulation Category") \
    X(LUMNavArticHeading, "Add Articulation Heading") \
    X(LUMNavArticItem, "Add Articulation Item")

#define LUM_UNDO_ADD_DECLARE(c, text) class c;
LUM_UNDO_ADD_KINDS(LUM_UNDO_ADD_DECLARE)
#undef LUM_UNDO_ADD_DECLARE

class LUMUndoAdd : public LUMUndo {
public:
#define LUM_UNDO_ADD_CONSTRUCTOR(c, text) explicit LUMUndoAdd(c* pNode);
    LUM_UNDO_ADD_KINDS(LUM_UNDO_ADD_CONSTRUCTOR)
#undef LUM_UNDO_ADD_CONSTRUCTOR
    ~LUMUndoAdd() override;

    void Execute() override;
    const LUMNavLoc& Location() const noexcept { return locItem; }

private:
    LUMUndoAdd(LUMNavItem* pNode, const TCHAR* pDescription);

    LUMNavLoc locItem;
};
