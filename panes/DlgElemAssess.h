// The cross-walk panes of the imported element trees: a gap-analysis item,
// a mastery-grid item, an articulation heading and an articulation item,
// each against every task of the course.  A task gets a row when the key
// words accept its number and description; on the grid and articulation
// panes, with the only-list box checked, only when the element is linked to
// it.  The articulation panes give no row to a task that cannot be assessed
// (headings and categories always get one) and scroll back to the rows that
// were in view when the pane was last left.  Each visit arms one reference
// record of the element's kind, pushed by the visit's first committed change.
#pragma once

#include "panes/DlgCrossWalkPane.h"

class LUMNavArticHeading;
class LUMNavArticItem;
class LUMNavGapItem;
class LUMNavGridItem;
class LUMTRAKArtic;
class LUMTRAKCourse;
class LUMTRAKGapElem;
class LUMTRAKGridElem;

// Kind is one of the four kinds below.
template <class Kind>
class DlgElemAssess : public DlgCrossWalkPane {
public:
    using Node = typename Kind::Node;
    using Elem = typename Kind::Elem;

    DlgElemAssess(DlgPaneMain pMain, const TCHAR* pClassName);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    // Whether the task at iTask gets a row for the element (the key words as
    // last parsed).
    bool Match(const LUMTRAKCourse& rCourse, size_t iTask, const Elem& rElem) const;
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

    Elem* ElemShown() const;

    Node* pNode = nullptr;
};

// The four kinds: the node a pane shows and the element it links.
struct DlgGapItemKind {
    using Node = LUMNavGapItem;
    using Elem = LUMTRAKGapElem;
};
struct DlgGridItemKind {
    using Node = LUMNavGridItem;
    using Elem = LUMTRAKGridElem;
};
struct DlgArticHeadingKind {
    using Node = LUMNavArticHeading;
    using Elem = LUMTRAKArtic;
};
struct DlgArticItemKind {
    using Node = LUMNavArticItem;
    using Elem = LUMTRAKArtic;
};

class DlgGapItemAssess : public DlgElemAssess<DlgGapItemKind> {
public:
    explicit DlgGapItemAssess(DlgPaneMain pMain);
};

class DlgGridItemAssess : public DlgElemAssess<DlgGridItemKind> {
public:
    explicit DlgGridItemAssess(DlgPaneMain pMain);
};

class DlgArticHeadingAssess : public DlgElemAssess<DlgArticHeadingKind> {
public:
    explicit DlgArticHeadingAssess(DlgPaneMain pMain);
};

class DlgArticItemAssess : public DlgElemAssess<DlgArticItemKind> {
public:
    explicit DlgArticItemAssess(DlgPaneMain pMain);
};

