// The assignment category and heading panes (their description, shown
// read-only once added, and the New panes that add them) and the two grade
// panes, in which every active student of the course is graded on one
// assignment heading or item.
#pragma once

#include "model/LUMTRAKAsgnElem.h"
#include "nav/LUMNavPeople.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneFrame.h"

class GradeStudentList;
class QLXDlgListView;
class LUMNavAsgnCategory;
class LUMNavAsgnHeading;
class LUMNavAsgnItem;
class LUMTRAKAsgnElem;

// A pane's list stretched to the width of its row and down to the bottom of
// the pane's tab control.
void DlgAsgnListFill(DlgPane* pPane, QLXDlgListView* pList);

// The Edit pane of an assignment category (Node LUMNavAsgnCategory) or
// heading (LUMNavAsgnHeading): the description, display-only.
template <class Node>
class DlgAsgnLevelEdit : public DlgPaneFrame {
public:
    DlgAsgnLevelEdit(DlgPaneMain pMain, const TCHAR* pClassName);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;

    static bool Changed(const LUMTRAKAsgnElem::Data& a, const LUMTRAKAsgnElem::Data& b) noexcept;
    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    Node* Shown() const noexcept { return pNode; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    Node* pNode = nullptr;
    LUMTRAKAsgnElem::Data sData{};
    TCHAR tDescription[2049] = {};
    QLXDlgItem* pDescription = nullptr;
};

class DlgAsgnCategoryEdit : public DlgAsgnLevelEdit<LUMNavAsgnCategory> {
public:
    explicit DlgAsgnCategoryEdit(DlgPaneMain pMain);
};

class DlgAsgnHeadingEdit : public DlgAsgnLevelEdit<LUMNavAsgnHeading> {
public:
    explicit DlgAsgnHeadingEdit(DlgPaneMain pMain);
};

// The New pane of an assignment category (bCategory) or heading.
class DlgAsgnLevelNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKAsgnElem::Data> {
public:
    DlgAsgnLevelNew(DlgPaneMain pMain, bool bCategory);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // True, silently, while the description is empty.
    bool Validate() override;
    void Clear() override;
    LUMTRAKAsgnElem::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override { return pPlaceholder; }

    QLXDlgItem* DescriptionField() const noexcept { return pDescription; }
    QLXDlgItem* AddButton() const noexcept { return pAdd; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    bool bForCategory;
    LUMNavItem* pPlaceholder = nullptr;
    LUMTRAKAsgnElem::Data sData{};
    TCHAR tDescription[2049] = {};
    QLXDlgItem* pDescription = nullptr;
    QLXDlgItem* pAdd = nullptr;
};

class DlgAsgnCategoryNew : public DlgAsgnLevelNew {
public:
    explicit DlgAsgnCategoryNew(DlgPaneMain pMain) : DlgAsgnLevelNew(pMain, true) {}
};

class DlgAsgnHeadingNew : public DlgAsgnLevelNew {
public:
    explicit DlgAsgnHeadingNew(DlgPaneMain pMain) : DlgAsgnLevelNew(pMain, false) {}
};

// A grade pane: the element's label over the list of active students with
// their grade of it.  Each visit arms one undo record of every grade of the
// element; the list's first committed grade pushes it.
class DlgAsgnGradePane : public DlgPaneFrame, public LUMNavRefreshPane {
public:
    DlgAsgnGradePane(DlgPaneMain pMain, bool bHeading);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    void UndoRefresh(bool bBefore) override;
    // Ends a cell edit and redraws every row (after an undo of its grades).
    void Refresh() override;

    GradeStudentList* List() const noexcept;
    LUMNavItem* Node() const noexcept { return pNode; }
    const TCHAR* LabelText() const noexcept { return tLabel; }
    QLXDlgItem* LabelField() const noexcept { return pLabelField; }
    // The columns fitted and the grade column right-justified, as the
    // posted fit does it.
    void ColumnsFit();

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMTRAKAsgnElem* ElemOf(LUMNavPtr p, LUMNavItem*& rNode) const;

    bool bHeading;
    LUMNavItem* pNode = nullptr;
    TCHAR tLabel[2064] = {};
    LUMTRAKAsgnElem::Data sData{};
    QLXDlgItem* pLabelField = nullptr;
    GradeStudentList* pList = nullptr;
};

class DlgAsgnHeadingAssessGrade : public DlgAsgnGradePane {
public:
    explicit DlgAsgnHeadingAssessGrade(DlgPaneMain pMain) : DlgAsgnGradePane(pMain, true) {}
};

class DlgAsgnItemAssessGrade : public DlgAsgnGradePane {
public:
    explicit DlgAsgnItemAssessGrade(DlgPaneMain pMain) : DlgAsgnGradePane(pMain, false) {}
};
