// The list of the rule match pane: every assignment element of the open
// course (item data: its index in the course's assignment list) with its id,
// category and description, and "yes" in the Match column for the items the
// pane's rule picks.  Nothing is edited here; categories, headings and
// elements without children are bold; a row's tip is the whole description.
#pragma once

#include "lists/LUMListView.h"

class LUMTRAKCourse;
class LUMTRAKRuleElem;

class RuleMatchAsgnList : public LUMListView {
public:
    RuleMatchAsgnList(int iWidth, int iHeight);

    // The rule the Match column is worked out for, before the pane fills the rows.
    void TaskSet(LUMTRAKRuleElem* pRule) noexcept { pCurrentRule = pRule; }
    LUMTRAKRuleElem* CurrentRule() const noexcept { return pCurrentRule; }

    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    void FontSelect(HDC hDC, LPARAM iData, int iRow, int iColumn) override;
    void Select(NMLISTVIEW* pNotify, bool bSelected) override;
    // The tip of a row: the element's whole description.
    bool TipFor(LPARAM iData, QLXString& rText) override;

    // The texts of the four columns shown, at most this many characters each.
    static constexpr size_t kShownChars = 250;

protected:
    bool Editable(int iRow, LPARAM iData) override;
    bool HasTips() const override { return true; }

private:
    LUMTRAKRuleElem* pCurrentRule = nullptr;
};
