// What every assessment, grading, reference and cross-walk list shares: at
// most one open cell editor on the selected row (pField, row iFieldItem),
// opened by Select and committed through the editor's Destroy step before it
// is deleted; the remembered row that survives switching records of one
// course; the column guard against dragging column dividers; the tracking
// tool tip with a row's full description; the bold font of heading rows;
// and mass entry, which always reaches the list as a posted message, after
// the editor that asked for it has returned from its own message.
#pragma once

#include <functional>

#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgListViewField.h"
#include "framework/ui/QLXRedrawHold.h"

class LUMNavCourse;
class LUMTRAKCourse;

// Set at start: while set, the lists refuse every column drag.  Code clears
// it only around its own width and justification changes (LUMColumnGuardOff).
extern bool bLUMListColumnGuard;

class LUMColumnGuardOff {
public:
    LUMColumnGuardOff() noexcept : bWas(bLUMListColumnGuard) { bLUMListColumnGuard = false; }
    ~LUMColumnGuardOff() { bLUMListColumnGuard = bWas; }
    LUMColumnGuardOff(const LUMColumnGuardOff&) = delete;
    LUMColumnGuardOff& operator=(const LUMColumnGuardOff&) = delete;

private:
    bool bWas;
};

// The program-wide bold font of heading rows, made from a list's device
// context on first need and kept for the program's life.
HFONT lumtrakFindBoldFont(HDC hDC);

class LUMListView : public QLXDlgListView {
public:
    // pClass names the list in its messages ("AssessTaskList").
    LUMListView(int iWidth, int iHeight, const TCHAR* pClass);
    ~LUMListView() override;

    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool Focus(bool bGained) override;
    // Commits and closes the open editor.
    void ValueGet() override;
    // Deletes every row.
    bool ValueSet(bool bFlag) override;
    void FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn) override;
    bool LabelEditAllowed(NMLVDISPINFO* pInfo) override;
    void ClickColumn(NMLISTVIEW* pNotify, int iColumn) override;
    void ItemChanged(NMLISTVIEW* pNotify) override;
    bool ItemClipColumn(int iColumn, RECT* pCell) override;
    void ItemEditDone() override;
    void Scroll(bool bAfter, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Selected(LPARAM iData, int iRow) override;
    void ToolTipText(NMTTDISPINFO* pRequest, int x, int y) override;
    LRESULT HeaderNotification(NMHEADER* pNotify, bool* pHandled) override;

    // Opens, moves and closes the editor for a selection change of a row.
    virtual void Select(NMLISTVIEW* pNotify, bool bSelected);
    // Scrolls back to the remembered rows and selects the remembered row,
    // when it was taken in the course open now and is still a row.
    void SelectLast();
    // Clears the selection of every row and commits the open editor.
    void EditClose();
    // Commits the open editor (a failing commit is shown once and leaves
    // the value as it was), deletes it and repaints its row.
    void EditorClose();

    QLXDlgListViewField* Field() const noexcept { return pField; }
    int FieldItem() const noexcept { return iFieldItem; }
    int LastItem() const noexcept { return iLastItem; }
    const TCHAR* ClassName() const noexcept { return pListClass; }

    // What an editor calls for ALT+digit: the list receives it after the
    // editor's message has returned.  With bValueDialog the list asks for the
    // number in the Grade Mass Entry dialog and hands it to MassEntryValue;
    // otherwise it hands a system key-down of the digit to MassEntry.
    static void MassEntryPost(HWND hList, TCHAR cDigit, bool bValueDialog);
    static UINT MassEntryMessage();

    // The text of the tip on show (tests read it).
    static const QLXString& TipText();

protected:
    // The editor of a row (none: the row stays without one).  rCell is the
    // value cell of the row, scrolled into view.
    virtual QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell);
    // Whether the row's record can have an editor at all.
    virtual bool Editable(int iRow, LPARAM iData);
    // The column whose cell the editor covers.
    virtual int ValueColumn() const { return 1; }
    // Rows drawn in the bold font in every column.
    virtual bool BoldRow(LPARAM iData);
    // The whole text of a row's tip; none: the list shows no tips.
    virtual bool TipFor(LPARAM iData, QLXString& rText);
    virtual bool HasTips() const { return false; }
    // Whether Selected remembers the row for SelectLast.
    virtual bool RemembersRow() const { return false; }
    // A list that refuses column drags whatever the guard says.
    virtual bool AlwaysRefusesDrag() const { return false; }

    // Mass entry over every row: remembers the selected row, clears the
    // selection (which commits the open editor), lets fSet change each row
    // (true: it changed, the row is repainted), reselects the row and pushes
    // the visit's pending undo record when anything changed.
    void MassApply(const std::function<bool(int iRow, LPARAM iData)>& fSet);
    // The value cell of a row (left at the widths of the columns before it).
    RECT ValueCell(int iRow);
    // The Grade Mass Entry dialog with the digit; false when cancelled.
    static bool GradeMassEntryAsk(TCHAR cDigit, uint32_t* pValue);

    const TCHAR* pListClass;
    QLXDlgListViewField* pField = nullptr;
    int iFieldItem = -1;
    int iLastItem = -1;
    LUMNavCourse* pLastCourse = nullptr;
    int iLastTop = 0;
    int iLastBottom = 0;

    // The list's window is there (not while its dialog is being made).
    bool Live();

private:
    void EditorDrop() noexcept;
};
