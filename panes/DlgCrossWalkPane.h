// What the cross-walk panes share, from the element's side (a curriculum
// heading or item against every task) and from the task's side (a task
// against every element of one kind): the node's label on top, the key
// words with their Filter button, the only-linked box, the list, the row
// remembered between visits, and the visit's pending undo record armed
// after the rows are filled.  Filter and the only-linked box re-enable the
// pane, which stores the filters, refills the list and arms a fresh record.
#pragma once

#include "lists/KeyWordFilter.h"
#include "lists/LUMListView.h"
#include "panes/DlgPaneFrame.h"

class FilterButton;
class KeyWordsString;
class OnlyListCheckBox;
class QLXDlgComboBox;

class DlgCrossWalkPane : public DlgPaneFrame {
public:
    DlgCrossWalkPane(DlgPaneMain pMain, const TCHAR* pClassName);

    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;

    LUMListView* List() const noexcept { return pList; }
    KeyWordsString* KeyWordsField() const noexcept { return pKeyWords; }
    OnlyListCheckBox* OnlyListBox() const noexcept { return pOnlyList; }
    FilterButton* Filter() const noexcept { return pFilter; }
    QLXDlgItem* LabelField() const noexcept { return pLabel; }
    int RememberedRow() const noexcept { return iRow; }
    const TCHAR* KeyWords() const noexcept { return tKeyWords; }
    bool OnlyLinked() const noexcept { return bOnlyList; }
    // The first and last rows in view when the pane was last hidden (panes
    // that keep their range only; -1 before).
    int TopRow() const noexcept { return iTopRow; }
    int BottomRow() const noexcept { return iBottomRow; }

protected:
    struct Layout {
        const TCHAR* pLabelTip;
        const TCHAR* pOnlyList; // null: no only-linked box
        int iKeyOffset;         // characters right of the margin (the subject box before it)
        int iKeyWidth;          // added to the field width
        int iListRows;          // taken from the pane's rows
    };
    // Lays the rows out and makes the list (MakeList) and, with a subject box, MakeSubject.
    void CrossWalkInit(int& iRow, int iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows,
                       const Layout& rLayout);
    virtual LUMListView* MakeList(int iWidth, int iHeight) = 0;
    virtual QLXDlgComboBox* MakeSubject() { return nullptr; }
    // Checks the node (throwing the pane's own message) and remembers it; null clears.
    virtual void NodeSet(LUMNavPtr p) = 0;
    virtual const TCHAR* NodeLabel() const = 0;
    // The columns, once, after the window is shown.
    virtual void Columns() = 0;
    // The filters read again (after the field store), the rows appended.
    virtual void Fill() = 0;
    // The visit's pending undo record, built for the node and armed.
    virtual void Arm(LUMNavPtr p) = 0;
    // After the rows: tabs rebuilt or widths set again.
    virtual void Shown(LUMNavPtr) {}
    // Widths of the columns again after a resize.
    virtual void Widths() = 0;

    QLXString Location(const TCHAR* pOperation) const;
    // The list's window is there (not while the main dialog is made or ends).
    bool ListLive() const;

    TCHAR tLabel[2064] = {};
    TCHAR tKeyWords[256] = {};
    bool bOnlyList = false;
    int iRow = -1;
    // Set by panes that also scroll the list back to the rows in view when
    // the pane was last left.
    bool bKeepRange = false;
    bool bRangeSaved = false;
    int iTopRow = -1;
    int iBottomRow = -1;
    KeyWordFilter filter{tKeyWords};
    QLXDlgItem* pLabel = nullptr;
    QLXDlgComboBox* pSubject = nullptr;
    KeyWordsString* pKeyWords = nullptr;
    FilterButton* pFilter = nullptr;
    OnlyListCheckBox* pOnlyList = nullptr;
    LUMListView* pList = nullptr;
    const TCHAR* pClass;
};
