// Adding new elements: the clicks of the 26 add buttons of the New panes.
// A New pane offers the add sequence the record image its controls fill and
// the placeholder it was last enabled for (DlgAddSource); the sequence
// builds the model record, its node, the node's own placeholder where the
// kind has one, re-sorts and renumbers the kind, and pushes the add record
// (a course, a year or an instructor empties the undo stack instead).
// Nothing is added while the open course is read-only.
#pragma once

#include "framework/core/QLXString.h"

class DlgPane;
class LUMNavItem;
class QLXDlgItem;

// What a New pane of record image Data offers its add button.
template <class Data>
class DlgAddSource {
public:
    virtual ~DlgAddSource() = default;
    // The new record's image as the pane's controls hold it, once the main
    // dialog has stored every field.
    virtual Data& AddRecord() = 0;
    // The placeholder the pane was last enabled for (null before that).
    virtual LUMNavItem* AddPlaceholder() const = 0;
};

// Installs the add buttons' clicks (DlgPanesInstall calls it) or removes them.
void DlgAddInstall(bool bInstall);

// An add button shows enabled unless the open course is read-only.
void DlgAddButtonEnable(QLXDlgItem* pButton);
