// The undo record of moving a topic, a performance element or a measurement
// criteria one step up or down: the node's location after the move and
// before it.  Executing it selects the node and moves it one step the other
// way, then checks that it stands where it stood before.
#pragma once

#include "nav/LUMNavLoc.h"
#include "nav/LUMUndo.h"

class LUMNavTaskCategory;
class LUMNavTaskHeading;
class LUMNavTaskItem;

class LUMUndoMove : public LUMUndo {
public:
    // The node after it has been moved, its location before the move, and the description.
    LUMUndoMove(LUMNavTaskCategory* pNode, LUMNavLoc locOld, const TCHAR* pDescription);
    LUMUndoMove(LUMNavTaskHeading* pNode, LUMNavLoc locOld, const TCHAR* pDescription);
    LUMUndoMove(LUMNavTaskItem* pNode, LUMNavLoc locOld, const TCHAR* pDescription);
    ~LUMUndoMove() override = default;

    void Execute() override;

    // The record the move commands push: the description follows the node's
    // kind and the direction of the move (null for a node that does not move).
    static LUMUndo* Make(LUMNavPtr pMoved, LUMNavLoc locOld);

private:
    LUMUndoMove(LUMNavPtr pNode, LUMNavLoc locOld, const TCHAR* pDescription);

    LUMNavLoc locAfter;
    LUMNavLoc locBefore;
};
