// The reference task lists of the standards panes: the open course's tasks,
// one row per task (item data: the task's index in the course's task list),
// against the one element the owning pane shows, with the element's
// reference to each task in column 1, edited in place with the kind's cell
// editor (lists/CurrRefList.h).
//
// The lists hold no element between calls: each operation asks the pane for
// the element it shows now (the function given to the constructor; the
// articulation list is given its element by ArticSet).  Heading rows are
// bold, the tip of a row is the task's whole description, column clicks do
// nothing and the pane keeps the selected row between visits.  The gap and
// articulation lists, like the others, open no editor on a course opened
// read-only.
#pragma once

#include <functional>

#include "lists/LUMListView.h"

class LUMTRAKArtic;
class LUMTRAKAsgnElem;
class LUMTRAKCurrElem;
class LUMTRAKGapElem;
class LUMTRAKGridElem;
class LUMTRAKRuleElem;
class LUMTRAKTask;

// What the six lists share; a kind gives its value cell, its editable rows,
// its write protection and its editor.
class RefTaskList : public LUMListView {
public:
    RefTaskList(int iWidth, int iHeight, const TCHAR* pClass);

    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    void ClickColumn(NMLISTVIEW* pNotify, int iColumn) override;

    // The task of a row, or null past the end of the course's task list.
    static LUMTRAKTask* TaskAt(const LUMTRAKCourse& rCourse, LPARAM iData);

protected:
    bool Editable(int iRow, LPARAM iData) override;
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool BoldRow(LPARAM iData) override;
    bool TipFor(LPARAM iData, QLXString& rText) override;
    bool HasTips() const override { return true; }

    // Fails with the kind's message when the pane shows no element now.
    virtual void ElemCheck(const TCHAR* pLocation) = 0;
    virtual QLXString CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) = 0;
    virtual bool RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) = 0;
    virtual bool WriteProtected(const LUMTRAKCourse& rCourse) = 0;
    virtual QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKTask& rTask) = 0;

    QLXString Location(const TCHAR* pOperation) const;
};

// A kind's element as the owning pane shows it now.
template <class Elem>
class RefTaskListOf : public RefTaskList {
public:
    using ElemFn = std::function<Elem*()>;
    RefTaskListOf(int iWidth, int iHeight, const TCHAR* pClass, ElemFn fElemIn, const TCHAR* pMissingIn)
        : RefTaskList(iWidth, iHeight, pClass), fElem(std::move(fElemIn)), pMissing(pMissingIn)
    {
    }

protected:
    Elem* ElemNow() const { return fElem ? fElem() : nullptr; }
    void ElemCheck(const TCHAR* pLocation) override
    {
        if (ElemNow() == nullptr)
            throw new QLXFatalError(Location(pLocation).c_str(), TEXT("%s"), pMissing);
    }

    ElemFn fElem;
    const TCHAR* pMissing;
};

class CurrRefTaskList : public RefTaskListOf<LUMTRAKCurrElem> {
public:
    CurrRefTaskList(int iWidth, int iHeight, bool bForHeadingIn, ElemFn fElemIn);
    bool ForHeading() const noexcept { return bForHeading; }

protected:
    QLXString CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKTask& rTask) override;

private:
    bool bForHeading;
};

class AsgnRefTaskList : public RefTaskListOf<LUMTRAKAsgnElem> {
public:
    AsgnRefTaskList(int iWidth, int iHeight, ElemFn fElemIn);

protected:
    QLXString CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKTask& rTask) override;
};

class RuleRefTaskList : public RefTaskListOf<LUMTRAKRuleElem> {
public:
    RuleRefTaskList(int iWidth, int iHeight, ElemFn fElemIn);

protected:
    QLXString CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKTask& rTask) override;
};

class GapRefTaskList : public RefTaskListOf<LUMTRAKGapElem> {
public:
    GapRefTaskList(int iWidth, int iHeight, ElemFn fElemIn);

protected:
    QLXString CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKTask& rTask) override;
};

class GridRefTaskList : public RefTaskListOf<LUMTRAKGridElem> {
public:
    GridRefTaskList(int iWidth, int iHeight, ElemFn fElemIn);

protected:
    QLXString CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKTask& rTask) override;
};

class ArticRefTaskList : public RefTaskListOf<LUMTRAKArtic> {
public:
    ArticRefTaskList(int iWidth, int iHeight);
    // The element of the pane's next visit, before it fills the rows.
    void ArticSet(LUMTRAKArtic* pArticIn) noexcept { pArtic = pArticIn; }

protected:
    QLXString CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKTask& rTask) override;

private:
    LUMTRAKArtic* pArtic = nullptr;
};
