// The edit undo records of the student-set, segment and training-plan
// panes, made through one factory so the panes do not depend on which
// record kinds the edit record serves yet: until a maker is installed the
// panes write their edits without a record.
#pragma once

#include "nav/LUMNavSelection.h"
#include "nav/LUMUndoFactory.h"

class LUMUndoEdit;
using DlgEditUndoFactory = LUMUndoFactory<LUMUndoEdit, LUMNavPtr>;

class DlgPane;
class LUMUndo;
// Pushes the node's edit record made before the write-back (null: nothing).
void DlgEditRecordPush(DlgPane* pPane, LUMUndo* pRecord);
