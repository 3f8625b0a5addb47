// What panes, records and imports ask of the main window as the host of the
// panes: show or store the current pane and switch its mode.  The main
// dialog is one.
#pragma once

#include "nav/LUMNavSelection.h"
#include "shell/mainwindow/DlgPages.h"

class DlgPane;

class DlgPaneHost {
public:
    // Binds and shows (true) or commits and hides (false) the pane of p.
    virtual void Enable(bool bEnable, LUMNavPtr p) = 0;
    // The same for the current selection.
    virtual void EnableCurrent(bool bEnable) = 0;
    // Stores every control's value into the panes' record buffers.
    virtual void ValueGet() = 0;
    // The pane mode: the page tab chosen last (1 edit, 8 grade, 9 match ...).
    virtual void SelectSuspendedSet(int iMode) noexcept = 0;
    virtual DlgPane* CurrentPane() const noexcept = 0;
    virtual DlgPane* Page(DlgPageId e) const noexcept = 0;

protected:
    ~DlgPaneHost() = default;
};

// The main window as the host of the panes; null while there is none.
DlgPaneHost* DlgMainPaneHost() noexcept;
