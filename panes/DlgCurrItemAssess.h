// The cross-walk panes of a curriculum heading and a curriculum item: the
// element against every task of the course, ticked where the task aligns
// with the standard.  A task gets a row when the key words accept its number
// and description and, with "Only List Cross-Walked Tasks" checked, when it
// aligns.  Each visit arms one curriculum reference record, pushed by the
// visit's first committed change.
#pragma once

#include "panes/DlgCrossWalkPane.h"

class CurrRefTaskList;
class LUMNavCurrHeading;
class LUMNavCurrItem;
class LUMTRAKCourse;
class LUMTRAKCurrElem;

// Node is LUMNavCurrHeading or LUMNavCurrItem.
template <class Node>
class DlgCurrAssess : public DlgCrossWalkPane {
public:
    DlgCurrAssess(DlgPaneMain pMain, const TCHAR* pClassName);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    // Whether the task at iTask gets a row for the element.
    bool Match(const LUMTRAKCourse& rCourse, size_t iTask, const LUMTRAKCurrElem& rElem) const;
    Node* ShownNode() const noexcept { return pNode; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;
    LUMListView* MakeList(int iWidth, int iHeight) override;
    void NodeSet(LUMNavPtr p) override;
    const TCHAR* NodeLabel() const override;
    void Columns() override;
    void Fill() override;
    void Arm(LUMNavPtr p) override;
    void Widths() override;

    LUMTRAKCurrElem* Elem() const;

    Node* pNode = nullptr;
};

class DlgCurrHeadingAssess : public DlgCurrAssess<LUMNavCurrHeading> {
public:
    explicit DlgCurrHeadingAssess(DlgPaneMain pMain);
};

class DlgCurrItemAssess : public DlgCurrAssess<LUMNavCurrItem> {
public:
    explicit DlgCurrItemAssess(DlgPaneMain pMain);
};
