// The "Items" lists of segments and training plans: every listed task with
// an "Include" column holding a check box on the selected row.  A Shift-click
// on the box of a category or heading sets the same inclusion on every task
// below it (Propagate) while the pane's key words do not narrow the list.
// Row item data is the task's index in the course's task vector.
#pragma once

#include <vector>

#include "lists/LUMListView.h"
#include "nav/LUMNavSelection.h"

class KeyWordFilter;
class LUMTRAKAssess;
class LUMTRAKCourse;
class LUMTRAKTask;
class LUMTRAKTaskLevels;
class AssessMemberItem;

class AssessMembers : public LUMListView {
public:
    // bTrain: the training plan's list, else the segment's.
    AssessMembers(int iWidth, int iHeight, KeyWordFilter* pKeyWords, bool bTrain);
    ~AssessMembers() override;

    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    void FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn) override;

    // The key words do not narrow the list.
    bool PropagateAllowed() const;
    // The clicked row's value on every task below it (categories with
    // children reach to the next category, headings with children to the
    // next heading or category).
    void Propagate(AssessMemberItem& rEditor);
    // The walk of Propagate: sets the clicked task's value on the tasks below
    // it and answers the indices of the tasks it reached.
    static std::vector<size_t> PropagateTo(const LUMTRAKCourse& rCourse, LUMTRAKTaskLevels& rRecord,
                                           const LUMTRAKTask& rClicked);
    // The segment or plan the pane shows (none while hidden); Record throws without one.
    void RecordSet(LUMTRAKTaskLevels* p) noexcept { pRecord = p; }
    LUMTRAKTaskLevels* Record() const;
    // Editing refused: the course read-only or the record's assessments protected.
    bool Refused(const LUMTRAKCourse& rCourse) const;
    bool IsTrain() const noexcept { return bTrain; }

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    bool TipFor(LPARAM iData, QLXString& rText) override;
    bool HasTips() const override { return true; }
    bool RemembersRow() const override { return true; }

private:
    const TCHAR* Location(const TCHAR* pOperation) const;

    KeyWordFilter* pKeyWords;
    const bool bTrain;
    LUMTRAKTaskLevels* pRecord = nullptr;
};

class AssessSeg : public AssessMembers {
public:
    AssessSeg(int iWidth, int iHeight, KeyWordFilter* pKeyWords) : AssessMembers(iWidth, iHeight, pKeyWords, false) {}
};

class AssessTrain : public AssessMembers {
public:
    AssessTrain(int iWidth, int iHeight, KeyWordFilter* pKeyWords) : AssessMembers(iWidth, iHeight, pKeyWords, true) {}
};

// The check box over the "Include" cell of one task.  A click stores 0 or 1
// at once; leaving the row stores the box's state and nothing else.
class AssessMemberItem : public QLXDlgListViewCheckBox {
public:
    AssessMemberItem(AssessMembers* pOwner, const RECT& rCell, LUMTRAKAssess* pAssess);

    // The box was clicked: a changed state is stored and pushes the visit's
    // pending undo record; with Shift held it goes to the tasks below.
    void Clicked();
    void Term() override;

    LUMTRAKAssess* Assess() const noexcept { return pAssess; }
    // The key flags of the last left-button press (tests set them).
    void MouseKeysSet(int iKeys) noexcept { iMouseKeys = iKeys; }

private:
    bool Store();

    LUMTRAKAssess* pAssess;
    bool bChecked;
    AssessMembers* pOwner;
};
