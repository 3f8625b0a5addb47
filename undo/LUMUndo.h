// The base of every undo record: what the Undo menu item shows, and the one
// operation that restores what the record saved.  The main window's undo
// stack owns the records pushed on it.  The records themselves (whole-course
// snapshots, adds, deletes, moves, edits) derive from it.
#pragma once

#include "framework/core/QLXString.h"

class LUMUndo {
public:
    explicit LUMUndo(const TCHAR* pDescription) : tDescription(pDescription != nullptr ? pDescription : TEXT("")) {}
    virtual ~LUMUndo() = default;
    LUMUndo(const LUMUndo&) = delete;
    LUMUndo& operator=(const LUMUndo&) = delete;

    virtual void Execute() = 0;
    QLXString Description() const { return tDescription; }

protected:
    QLXString tDescription;
};
