// The Edit and New panes of an assignment rule: how it matches an
// assignment's id and category, and the title it summarises under, with the
// checks made when the rule is left or added.
#pragma once

#include <memory>

#include "model/LUMTRAKRuleElem.h"
#include "panes/DlgAdd.h"
#include "panes/DlgPaneFrame.h"

class DlgReportSegmentComboBox;
class KeyWordFilter;
class LUMTRAKSeg;
class LUMNavRuleItem;
class LUMNavRuleItemNew;
class RuleRefTaskList;

// The rule's fields as the controls bind them.
struct DlgRuleFields {
    uint32_t uType = 0;
    TCHAR tExpr[257] = {};
    uint32_t uCatType = 0;
    TCHAR tCatExpr[49] = {};
    bool bSummarize = false;
    TCHAR tSummarizeTitle[49] = {};

    void From(const LUMTRAKRuleElem::Data& d) noexcept;
    void To(LUMTRAKRuleElem::Data& d) const noexcept;
    // The first message that applies to these values, or null.
    const TCHAR* Problem() const;
};

class DlgRuleItemEdit : public DlgPaneFrame {
public:
    explicit DlgRuleItemEdit(DlgPaneMain pMain);
    ~DlgRuleItemEdit() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    bool Invalid(LUMNavItem* pNode) override;
    // The weight list's row filter: key words over number and description,
    // assessable, and a nonzero weight while only cross-walked tasks are listed.
    bool Match(const LUMTRAKCourse& rCourse, size_t iTask, const LUMTRAKRuleElem& rRule) const;
    RuleRefTaskList* List() const noexcept { return pList; }
    DlgReportSegmentComboBox* SegmentBox() const noexcept { return pSegmentBox; }
    // The one segment chosen in the box, or null for none.
    LUMTRAKSeg* Segment() const noexcept { return pSegment; }

    static bool Changed(const LUMTRAKRuleElem::Data& a, const LUMTRAKRuleElem::Data& b) noexcept;
    DlgRuleFields& Fields() noexcept { return fields; }
    LUMNavRuleItem* Node() const noexcept { return pNode; }
    const std::vector<QLXDlgItem*>& Controls() const noexcept { return vControls; }
    // Whether the rule fields were display-only at the last Enable(true).
    bool ReadOnly() const noexcept { return bReadOnly; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    // The task column takes what the weight column leaves.
    void Widths();

    LUMNavRuleItem* pNode = nullptr;
    int iRemembered = -1;
    LUMTRAKRuleElem::Data sData{};
    DlgRuleFields fields;
    std::vector<QLXDlgItem*> vControls;
    bool bReadOnly = false;
    TCHAR tKeyWords[257] = {};
    bool bOnlyList = false;
    std::unique_ptr<KeyWordFilter> pFilter;
    QLXDlgItem* pKeyWords = nullptr;
    QLXDlgItem* pFilterButton = nullptr;
    QLXDlgItem* pOnlyList = nullptr;
    RuleRefTaskList* pList = nullptr;
    DlgReportSegmentComboBox* pSegmentBox = nullptr;
    LUMTRAKSeg* pSegment = nullptr;
};

class DlgRuleItemNew : public DlgPaneFrame, public DlgAddSource<LUMTRAKRuleElem::Data> {
public:
    explicit DlgRuleItemNew(DlgPaneMain pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // True, silently, when the values cannot make a rule.
    bool Validate() override;
    void Clear() override;

    DlgRuleFields& Fields() noexcept { return fields; }
    LUMNavRuleItemNew* Placeholder() const noexcept { return pPlaceholder; }
    const LUMTRAKRuleElem::Data& Data();
    // What the add button builds the rule from: the fields as stored.
    LUMTRAKRuleElem::Data& AddRecord() override;
    LUMNavItem* AddPlaceholder() const override;
    QLXDlgItem* ExpressionField() const noexcept { return vControls.size() > 1 ? vControls[1] : nullptr; }
    QLXDlgItem* AddButton() const noexcept { return pAddButton; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    std::vector<QLXDlgItem*> vControls;
    QLXDlgItem* pAddButton = nullptr;
    LUMNavRuleItemNew* pPlaceholder = nullptr;
    LUMTRAKRuleElem::Data sData{};
    DlgRuleFields fields;
};

// Where the rule panes' rows put their parts, in characters from the field
// column: the two choosers are as wide as their longest choice, and the
// expression fields start past them and end where the page's fields end.
struct DlgRuleColumns {
    int iChooserChars;
    int iExpressionAt;
    int iExpressionChars;
};
DlgRuleColumns DlgRuleColumnsFor(int iFieldChars);

// The rule list of the open course may not be changed now: the course is
// read-only or its rules are write-protected.
bool DlgRulesReadOnly();

// A rule pane's list is a window of its dialog (not while the dialog is
// being made or gone) and, with bColumns, has its columns.
bool DlgRuleListLive(QLXDlgListView* pList, bool bColumns);
// A rule pane's list once its columns are there: above the pane's other
// windows, with tips, and its rows filtered by the key words.
void DlgRuleListShown(QLXDlgListView* pList, KeyWordFilter& rFilter);
// The column iWide takes what the others leave, once the list has columns.
void DlgRuleListWidths(QLXDlgListView* pList, int iWide);
// A rule pane's parts after a resize: the fields (the second, fourth and
// sixth stretched), the segment chooser where the pane has one, the key
// words, the filter button's group, the only-listed check, list and tabs.
void DlgRuleListResize(DlgPane& rPane, const std::vector<QLXDlgItem*>& vControls, QLXDlgItem* pSegmentBox,
                       QLXDlgItem* pKeyWords, QLXDlgItem* pFilterButton, QLXDlgItem* pOnlyList,
                       QLXDlgListView* pList);
