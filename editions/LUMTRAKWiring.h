// What the two main programs are made of beyond the shell: the editing panes,
// the report pages, the undo records' makers, the imports and exports, the
// plug-in hosts' hooks and the web commands, all installed in one place at
// start-up (the program entry, never static initialisation) and checked
// complete before the main window is made.  What differs between the two
// editions is data here too.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"

// Installs every part, in order.
void LUMTRAKWire();
// What is still missing, one line each ("page DlgYearEdit", "undo maker
// LUMUndoCourse", ...): empty once every part is installed.
std::vector<QLXString> LUMTRAKWiringMissing();
// Throws QLXFatalError "Not installed at start-up: %s" naming every missing
// slot; nothing when complete.
void LUMTRAKWiringCheck();
