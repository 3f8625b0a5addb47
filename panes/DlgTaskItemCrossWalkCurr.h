// The cross-walk panes of a task heading and a task item: every element of
// one kind against the task, with the element's reference to the task in
// the last column.  The curriculum panes filter by subject as well; every
// pane but the gap pane has an only-linked box.  Each visit arms the task
// form of the kind's reference record in the general pending slot, so one
// visit undoes as one step that restores the task's references of that
// kind.  The tab row is rebuilt at every visit from the task's assessability
// and the course's gap and grid elements.
#pragma once

#include "panes/DlgCrossWalkPane.h"
#include "panes/DlgPaneControls.h"

class LUMNavTaskHeading;
class LUMNavTaskItem;
class LUMTRAKTask;
class LUMUndo;

class DlgTaskCrossWalk : public DlgCrossWalkPane {
public:
    DlgTaskCrossWalk(DlgPaneMain pMain, const TCHAR* pClassName, bool bHeadingIn);
    LUMTRAKTask* Task() const noexcept { return pTask; }

protected:
    struct TabRow {
        const TCHAR* pCaption;
        int iValue;
        int eWhen; // 0 always, 1 when assessable, 2 when gap enabled, 3 when grid enabled
    };
    std::vector<TabControlItem::Spec> Tabs() const override;
    void NodeSet(LUMNavPtr p) override;
    const TCHAR* NodeLabel() const override;
    void Arm(LUMNavPtr p) override;
    void Shown(LUMNavPtr p) override;
    void Widths() override;
    virtual LUMUndo* Record() = 0;
    virtual std::vector<TabRow> TabRows() const = 0;
    virtual int OwnValue() const = 0;
    // Column headings with the blanks that give their first widths.
    void ColumnsOf(const TCHAR* pId, int iId, const TCHAR* pText, int iText, const TCHAR* pValue);
    void TabsBuild(bool bAssessable);

    bool bHeading;
    LUMNavTaskItem* pItem = nullptr;
    LUMNavTaskHeading* pHeadingNode = nullptr;
    LUMTRAKTask* pTask = nullptr;
};

// The subject box of a curriculum cross-walk pane: a new subject refills the list.
class DlgTaskItemCrossWalkCurrSubject : public SubjectComboBox {
public:
    DlgTaskItemCrossWalkCurrSubject(TCHAR* pText, int iLength, DlgPane* pPaneIn, const TCHAR* pLocationIn);
    void ChangeSelection() override;

private:
    DlgPane* pOwner;
    const TCHAR* pLocation;
};

class DlgTaskItemCrossWalkCurr : public DlgTaskCrossWalk {
public:
    explicit DlgTaskItemCrossWalkCurr(DlgPaneMain pMain, bool bHeadingIn = false);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    // The subject box again from the open course's subjects; the remembered
    // subject falls back to "All" when the course has none of it.
    void RebuildSubjects();
    bool RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask& rTask) const;
    const TCHAR* Subject() const noexcept { return tSubject; }
    QLXDlgComboBox* SubjectBox() const noexcept { return pSubject; }

protected:
    LUMListView* MakeList(int iWidth, int iHeight) override;
    QLXDlgComboBox* MakeSubject() override;
    void Columns() override;
    void Fill() override;
    LUMUndo* Record() override;
    std::vector<TabRow> TabRows() const override;
    int OwnValue() const override { return 2; }

    TCHAR tSubject[64] = {};
};

class DlgTaskHeadingCrossWalkCurr : public DlgTaskItemCrossWalkCurr {
public:
    explicit DlgTaskHeadingCrossWalkCurr(DlgPaneMain pMain);
};

class DlgTaskItemCrossWalkAsgn : public DlgTaskCrossWalk {
public:
    explicit DlgTaskItemCrossWalkAsgn(DlgPaneMain pMain, bool bHeadingIn = false);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    bool RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask& rTask) const;

protected:
    LUMListView* MakeList(int iWidth, int iHeight) override;
    void Columns() override;
    void Fill() override;
    LUMUndo* Record() override;
    std::vector<TabRow> TabRows() const override;
    int OwnValue() const override { return 7; }
};

class DlgTaskHeadingCrossWalkAsgn : public DlgTaskItemCrossWalkAsgn {
public:
    explicit DlgTaskHeadingCrossWalkAsgn(DlgPaneMain pMain);
};

class DlgTaskItemCrossWalkGap : public DlgTaskCrossWalk {
public:
    explicit DlgTaskItemCrossWalkGap(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    bool RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask& rTask) const;

protected:
    LUMListView* MakeList(int iWidth, int iHeight) override;
    void Columns() override;
    void Fill() override;
    LUMUndo* Record() override;
    std::vector<TabRow> TabRows() const override;
    int OwnValue() const override { return 3; }
};

class DlgTaskItemCrossWalkGrid : public DlgTaskCrossWalk {
public:
    explicit DlgTaskItemCrossWalkGrid(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    bool RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask& rTask) const;

protected:
    LUMListView* MakeList(int iWidth, int iHeight) override;
    void Columns() override;
    void Fill() override;
    LUMUndo* Record() override;
    std::vector<TabRow> TabRows() const override;
    int OwnValue() const override { return 4; }
};
