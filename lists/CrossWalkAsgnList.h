// The cross-walk lists of the task panes: every element of one kind of the
// open course (item data: the element's index in the course's list of that
// kind) against the one task the owning pane shows, with the element's
// reference to the task in column 2, edited in place with the kind's cell
// editor.  Their editors push the general pending record that the pane armed.
//
// Column 1 shows an element's description cut to 250 characters; its tip
// the whole description.  Categories and headings are bold; the other
// elements without children are bold italic, except in the curriculum list,
// where they are bold too.
#pragma once

#include <functional>
#include <vector>

#include "lists/LUMListView.h"
#include "model/LUMTRAKGapElem.h"

class LUMTRAKTask;

// The program-wide bold italic font of rows without children, made on
// first need from a list's device context and kept for the program's life.
HFONT lumtrakFindBoldItalicFont(HDC hDC);

class CrossWalkList : public LUMListView {
public:
    using TaskFn = std::function<LUMTRAKTask*()>;
    CrossWalkList(int iWidth, int iHeight, const TCHAR* pClass, TaskFn fTaskIn);

    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    void FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn) override;

    // Descriptions show at most this many characters in column 1.
    static constexpr size_t kShownDescription = 250;

protected:
    bool Editable(int iRow, LPARAM iData) override;
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool TipFor(LPARAM iData, QLXString& rText) override;
    bool HasTips() const override { return true; }
    int ValueColumn() const override { return 2; }

    // The kind's elements in the open course.
    virtual size_t ElemCount(const LUMTRAKCourse& rCourse) = 0;
    virtual const TCHAR* SizeMessage() const = 0;
    virtual QLXString IdText(const LUMTRAKCourse& rCourse, size_t i) = 0;
    virtual QLXString Description(const LUMTRAKCourse& rCourse, size_t i) = 0;
    virtual QLXString CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask) = 0;
    virtual bool RowEditable(const LUMTRAKCourse& rCourse, size_t i) = 0;
    virtual bool WriteProtected(const LUMTRAKCourse& rCourse) = 0;
    // 0 plain, 1 bold, 2 bold italic.
    virtual int RowFont(const LUMTRAKCourse& rCourse, size_t i) = 0;
    virtual QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                        const LUMTRAKTask& rTask) = 0;

    // "pTask==NULL" when the pane shows no task.
    LUMTRAKTask* TaskNow(const TCHAR* pOperation) const;
    QLXString Location(const TCHAR* pOperation) const;
    bool Index(const LUMTRAKCourse& rCourse, LPARAM iData, size_t& i);

    TaskFn fTask;
};

class CrossWalkCurrList : public CrossWalkList {
public:
    CrossWalkCurrList(int iWidth, int iHeight, bool bForHeadingIn, TaskFn fTaskIn);
    bool ForHeading() const noexcept { return bForHeading; }

protected:
    size_t ElemCount(const LUMTRAKCourse& rCourse) override;
    const TCHAR* SizeMessage() const override { return TEXT("iItem>=pCourse->vCurrElems.size()"); }
    QLXString IdText(const LUMTRAKCourse& rCourse, size_t i) override;
    QLXString Description(const LUMTRAKCourse& rCourse, size_t i) override;
    QLXString CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, size_t i) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    int RowFont(const LUMTRAKCourse& rCourse, size_t i) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                const LUMTRAKTask& rTask) override;

private:
    bool bForHeading;
};

class CrossWalkAsgnList : public CrossWalkList {
public:
    CrossWalkAsgnList(int iWidth, int iHeight);
    // The task of the pane's next visit, before it fills the rows.
    void TaskSet(LUMTRAKTask* pTaskIn) noexcept { pTask = pTaskIn; }

protected:
    size_t ElemCount(const LUMTRAKCourse& rCourse) override;
    const TCHAR* SizeMessage() const override { return TEXT("iItem>=pCourse->vAsgnElems.size()"); }
    QLXString IdText(const LUMTRAKCourse& rCourse, size_t i) override;
    QLXString Description(const LUMTRAKCourse& rCourse, size_t i) override;
    QLXString CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask) override;
    bool RowEditable(const LUMTRAKCourse& rCourse, size_t i) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    int RowFont(const LUMTRAKCourse& rCourse, size_t i) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                const LUMTRAKTask& rTask) override;

private:
    LUMTRAKTask* pTask = nullptr;
};

// What the gap and grid lists share: their elements' flags and id text.
template <class Elem>
class CrossWalkGapGridList : public CrossWalkList {
public:
    using CrossWalkList::CrossWalkList;

protected:
    virtual const std::vector<Elem*>& Elems(const LUMTRAKCourse& rCourse) const = 0;
    size_t ElemCount(const LUMTRAKCourse& rCourse) override { return Elems(rCourse).size(); }
    QLXString IdText(const LUMTRAKCourse& rCourse, size_t i) override { return Elems(rCourse)[i]->IdString(); }
    QLXString Description(const LUMTRAKCourse& rCourse, size_t i) override
    {
        return Elems(rCourse)[i]->d.tDescription.Get();
    }
    bool RowEditable(const LUMTRAKCourse& rCourse, size_t i) override
    {
        const Elem* e = Elems(rCourse)[i];
        return !e->IsHeading() && !e->NoChildren();
    }
    int RowFont(const LUMTRAKCourse& rCourse, size_t i) override
    {
        const Elem* e = Elems(rCourse)[i];
        if (e->IsCategory() || e->IsHeading())
            return 1;
        return e->NoChildren() ? 2 : 0;
    }
    // Categories, headings and elements without children show no value.
    bool Empty(const LUMTRAKCourse& rCourse, size_t i) const
    {
        const Elem* e = Elems(rCourse)[i];
        return e->IsCategory() || e->IsHeading() || e->NoChildren();
    }
};

class CrossWalkGapList : public CrossWalkGapGridList<LUMTRAKGapElem> {
public:
    CrossWalkGapList(int iWidth, int iHeight, TaskFn fTaskIn);

protected:
    const std::vector<LUMTRAKGapElem*>& Elems(const LUMTRAKCourse& rCourse) const override;
    const TCHAR* SizeMessage() const override { return TEXT("iItem>=pCourse->vGapElems.size()"); }
    QLXString CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                const LUMTRAKTask& rTask) override;
};

class CrossWalkGridList : public CrossWalkGapGridList<LUMTRAKGridElem> {
public:
    CrossWalkGridList(int iWidth, int iHeight, TaskFn fTaskIn);

protected:
    const std::vector<LUMTRAKGridElem*>& Elems(const LUMTRAKCourse& rCourse) const override;
    const TCHAR* SizeMessage() const override { return TEXT("iItem>=pCourse->vGridElems.size()"); }
    QLXString CellText(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTask& rTask) override;
    bool WriteProtected(const LUMTRAKCourse& rCourse) override;
    QLXDlgListViewField* Editor(const RECT& rCell, const LUMTRAKCourse& rCourse, size_t i,
                                const LUMTRAKTask& rTask) override;
};
