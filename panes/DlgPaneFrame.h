// What every pane of the main window does the same way: its title, the
// framing tab control, its tab set, the rows of labelled fields, the load
// that may fail half-way, and the display-only state of a course opened
// read-only.  The pane classes derive from it.
#pragma once

#include <cstring>
#include <vector>

#include "model/LUMTRAKRecord.h"
#include "panes/DlgTabControl.h"
#include "shell/mainwindow/DlgPane.h"

class LUMTRAKCourse;

class DlgPaneFrame : public DlgPane {
public:
    DlgPaneFrame(DlgPaneMain pMain, const TCHAR* pClassName);

    // The tab set in display order; the own tab is selected.
    void InitFieldsAfterShow() override;
    // Commits and closes the open cell editor of every list of the pane.
    void ListEditClose() override;
    TabControlItem* OwnTab() const noexcept { return static_cast<TabControlItem*>(pTabItem); }
    // Whether the last Enable(true) loaded every control.
    bool Loaded() const noexcept { return bLoaded; }
    // The pane's own controls only: a pane's values live in its own
    // controls, and the main dialog holds the controls of every pane (a
    // whole-dialog load cost a tenth of a second at each selection).
    void FieldsStore() override;
    void FieldsLoad() override;

protected:
    // Title and tab control at the top of the pane; advances iRow past the strip.
    void FrameInit(int& iRow, int iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows);
    // A labelled control at (iRow, iColumn); advances iRow by its rows and the gap.
    QLXDlgItem* Row(int& iRow, int iColumn, int iRows, const TCHAR* pLabel, QLXDlgItem* pControl);
    virtual std::vector<TabControlItem::Spec> Tabs() const = 0;
    // Adds the Tabs() set to the tab control and selects the own tab.
    void TabsAdd();
    // Selects the own tab, activates the pane for p and loads every control.
    // A control that throws leaves Loaded() false: the pane then writes
    // nothing back when it is left.
    void Show(LUMNavPtr p);
    // A New pane's cycle: shown with its own tab for the placeholder, or hidden;
    // nothing is loaded or stored.
    void ShowPlaceholder(bool bEnable, LUMNavPtr p);
    // Hides the pane and clears the current selection (a pane that is not
    // the one on screen has nothing to hide).  Under a DlgPaneKept scope it
    // stays on screen; only the focus leaves its controls.
    void Hide();
    // Every editable control display-only (a course opened read-only) or not.
    void EditableSet(const std::vector<QLXDlgItem*>& vControls, bool bEditable);

    int iGapY = 4;
    bool bLoaded = false;
};

// The rows of a task description field for the pane's height in rows.
inline int DlgDescriptionRows(int iRows) noexcept
{
    return iRows > 14 ? 9 : 7;
}

// Record texts against the panes' character buffers (wide build).
template <size_t N>
void DlgTextIn(TCHAR (&t)[N + 1], const LUMTRAKWText<N>& r) noexcept
{
    std::memcpy(t, r.by, sizeof(r.by));
    t[N] = 0;
}
template <size_t N>
void DlgTextOut(LUMTRAKWText<N>& r, const TCHAR (&t)[N + 1]) noexcept
{
    r.Set(t, N);
}
