// The Edit and New panes of an assignment rule: how it matches an
// assignment's id and category, and the title it summarises under, with the
// checks made when the rule is left or added.
#pragma once

#include "model/LUMTRAKRuleElem.h"
#include "panes/DlgPaneFrame.h"

class LUMNavRuleItem;
class LUMNavRuleItemNew;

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
    explicit DlgRuleItemEdit(DlgLUMTRAK* pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    bool Invalid(LUMNavItem* pNode) override;

    static bool Changed(const LUMTRAKRuleElem::Data& a, const LUMTRAKRuleElem::Data& b) noexcept;
    DlgRuleFields& Fields() noexcept { return fields; }
    LUMNavRuleItem* Node() const noexcept { return pNode; }
    const std::vector<QLXDlgItem*>& Controls() const noexcept { return vControls; }
    // Whether the rule fields were display-only at the last Enable(true).
    bool ReadOnly() const noexcept { return bReadOnly; }

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavRuleItem* pNode = nullptr;
    LUMTRAKRuleElem::Data sData{};
    DlgRuleFields fields;
    std::vector<QLXDlgItem*> vControls;
    bool bReadOnly = false;
};

class DlgRuleItemNew : public DlgPaneFrame {
public:
    explicit DlgRuleItemNew(DlgLUMTRAK* pMain);

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    // True, silently, when the values cannot make a rule.
    bool Validate() override;
    void Clear() override;

    DlgRuleFields& Fields() noexcept { return fields; }
    LUMNavRuleItemNew* Placeholder() const noexcept { return pPlaceholder; }
    const LUMTRAKRuleElem::Data& Data();

protected:
    std::vector<TabControlItem::Spec> Tabs() const override;

private:
    LUMNavRuleItemNew* pPlaceholder = nullptr;
    LUMTRAKRuleElem::Data sData{};
    DlgRuleFields fields;
};

// The rule list of the open course may not be changed now: the course is
// read-only or its rules are write-protected.
bool DlgRulesReadOnly();
