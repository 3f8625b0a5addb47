// The base of every undo record: the text that names the step in the Undo
// menu item, and the one operation that puts the saved state back.  It sits
// with the tree, below the main window and its undo stack, since the tree's
// commands push records too; the records themselves are in undo/.
//
// A record is made with new at the moment its saved state is right and
// handed to the main window's undo stack (LUMNavMainWindow::UndoPush) or armed in
// one of its pending slots; from then on the stack or the slot owns it and
// destroys it through the deleting destructor.  A record never holds a
// pointer to a tree node, a model record or a pane: the tree may be rebuilt
// and records replaced before the undo, so a record names what it restores
// by node locations (LUMNavLoc) and record ids, resolved against the open
// course when Execute runs.  It owns everything it saved and frees it in its
// destructor, which never throws.  Records are made and executed on the
// user-interface thread.
#pragma once

#include "framework/core/QLXString.h"
#include "nav/LUMNavSelection.h"

class LUMUndo {
public:
    // Copies the description.  Nothing else happens here: no selection
    // changes and no message is pumped, so a record can be made in the
    // middle of a command (the delete command makes one after the pane has
    // been put away).
    explicit LUMUndo(const TCHAR* pDescription) : tDescription(pDescription != nullptr ? pDescription : TEXT("")) {}
    virtual ~LUMUndo() = default;
    LUMUndo(const LUMUndo&) = delete;
    LUMUndo& operator=(const LUMUndo&) = delete;

    // Puts the saved state back into the open course and the tree; a failure
    // throws a QLXFatalError with the class's own location text.
    virtual void Execute() = 0;
    QLXString Description() const { return tDescription; }

protected:
    // The node a record made now concerns: the main window's current
    // selection, or the open course's node when nothing is selected (none
    // when no course is open either).  It selects nothing.
    static LUMNavPtr Concerned();

    QLXString tDescription;
};
