// The "Task Mastery Levels Taught To" list: per task its curriculum
// reference and the highest level taught in three settings (secondary,
// post-secondary, other).  The editor moves between the four editable
// columns by a click on a cell of the selected row and by Tab (Shift+Tab
// backwards); each move commits the cell left.  A move asked from inside
// the editor's own message is made once that message has returned.
#pragma once

#include "lists/AssessLevelLists.h"

class AssessTaskMasteryList : public AssessLevelList {
public:
    enum Column { ColNumber, ColDescription, ColCurrRef, ColLevel, ColPS, ColOther, ColCount };

    AssessTaskMasteryList(int iWidth, int iHeight);
    ~AssessTaskMasteryList() override;

    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    void Click(NMHDR* pNotify) override;
    LRESULT NextField(const QLXMesg& rMsg) override;
    void Select(NMLISTVIEW* pNotify, bool bSelected) override;
    void ValueGet() override;
    bool ItemClipColumn(int iColumn, RECT* pCell) override;

    // A click at pt (client coordinates of the list) chooses the column.
    void ClickAt(POINT pt);
    int ColumnToEdit() const noexcept { return iColumnToEdit; }
    int EditColumn() const noexcept { return pField != nullptr ? iEditColumn : -1; }

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    int ValueColumn() const override { return pField != nullptr && iEditColumn >= 0 ? iEditColumn : iTarget; }

private:
    // Deselects and selects the selected row again: the editor reopens in the column to edit.
    void Reselect();
    static UINT MoveMessage();

    POINT ptLastClick{};
    int iLastClickItem = -1;
    int iColumnToEdit = -1;
    int iEditColumn = -1;
    int iTarget = ColLevel;
};

// The curriculum reference of a task, at most 47 characters; any key and any paste.
class AssessTaskMasteryListItemCR : public QLXDlgListViewString {
public:
    AssessTaskMasteryListItemCR(QLXDlgListView* pList, const RECT& rCell, LUMTRAKTask* pTask);
    void Term() override;

private:
    TCHAR aText[48] = {};
    LUMTRAKTask* pTask;
};
