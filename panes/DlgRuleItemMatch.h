// The rule match pane: the rule shown read-only over the course's assignment
// elements, each with whether the rule picks it, filtered by key words and,
// on request, to the items the rule matches.  Nothing is edited here.
#pragma once

#include <memory>

#include "panes/DlgRuleItem.h"

class KeyWordFilter;
class LUMTRAKAsgnElem;
class RuleMatchAsgnList;

class DlgRuleItemMatch : public DlgPaneFrame {
public:
    explicit DlgRuleItemMatch(DlgPaneMain pMain);
    ~DlgRuleItemMatch() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void InitFieldsAfterShow() override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    // The row filter: key words over the id text and description, active,
    // and matched by the rule while only matching assignments are listed.
    bool Match(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKRuleElem& rRule) const;

    RuleMatchAsgnList* List() const noexcept { return pList; }
    LUMNavRuleItem* Node() const noexcept { return pNode; }
    const std::vector<QLXDlgItem*>& Controls() const noexcept { return vControls; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    // The description column takes what the other columns leave.
    void Widths();

    LUMNavRuleItem* pNode = nullptr;
    int iRemembered = -1;
    LUMTRAKRuleElem::Data sData{};
    DlgRuleFields fields;
    std::vector<QLXDlgItem*> vControls;
    TCHAR tKeyWords[257] = {};
    bool bOnlyList = false;
    std::unique_ptr<KeyWordFilter> pFilter;
    QLXDlgItem* pKeyWords = nullptr;
    QLXDlgItem* pFilterButton = nullptr;
    QLXDlgItem* pOnlyList = nullptr;
    RuleMatchAsgnList* pList = nullptr;
};
