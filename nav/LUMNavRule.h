// The grading rules of a course in the navigation tree: the flat list
// "Rules" with one node per rule, in the course's rule order, and the
// placeholder "New Rule Item ..." after them while the rule list is not
// write-protected.  The placeholder is the list's own field, never one of its
// children; the tree's order is the course's rule order
// (LUMNavCourse::SortRuleElems).
#pragma once

#include <string>

#include "nav/LUMNavFamily.h"

class LUMTRAKRuleElem;
class LUMNavRuleItemNew;

// The rule list of the open course is write-protected now (the course
// read-only, or its rule bit set).
bool LUMNavRuleListProtected();

// "Id Begins With:5.* - Inactive"; a type the program does not know
// (a file from elsewhere) shows as "?(9)" instead of failing.
std::wstring LUMNavRuleLabel(const LUMTRAKRuleElem& rRule);

class LUMNavRuleItemList : public LUMNavFamilyOwner {
public:
    LUMNavRuleItemList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse);
    ~LUMNavRuleItemList() override;

    // Appends the rule and its record to the course; the tree item goes
    // directly before the list's last tree item (the placeholder).  No re-sort.
    void Add(LUMNavRuleItem* pRule);
    // The same after pAfter (first when null), then SortItems.
    void AddAfter(LUMNavRuleItem* pRule, LUMNavItem* pAfter);
    // Detaches every rule, then drops the placeholder.
    void Prune();
    LUMNavCourse* Course() const noexcept { return pLUMNavCourse; }
    LUMNavRuleItemNew* New() const noexcept { return pNew; }

    // Always expandable, also while empty and protected.
    unsigned ItemCount() override { return 1; }
    const TCHAR* Label() override { return TEXT("Rules"); }
    void Select(bool bSelected) override;
    // The rules of the course, then the placeholder unless protected.
    void InitFields() override;
    bool NewAllowed() override { return true; }
    // Selects the placeholder; without one the tree's selection is cleared.
    void ItemNew() override;
    LUMNavPtr NavPtr() override;

private:
    LUMNavCourse* pLUMNavCourse;
    LUMNavRuleItemNew* pNew = nullptr;
};

class LUMNavRuleItem : public LUMNavItem {
public:
    LUMNavRuleItem(LUMNavTreeView* pTreeView, LUMNavRuleItemList* pList, LUMTRAKRuleElem* pRule);

    LUMTRAKRuleElem* RuleElem() const noexcept { return pRuleElem; }
    LUMNavRuleItemList* RuleItemList() const noexcept { return pRuleItemList; }

    const TCHAR* Label() override;
    // Detaches the node and removes the rule from the course.
    void Delete() override;
    void Select(bool bSelected) override;
    // The check of the pane that shows the rule.
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override { return !LUMNavRuleListProtected(); }
    bool NewAllowed() override { return !LUMNavRuleListProtected(); }
    bool HasRecord() override { return true; }
    LUMNavRuleItem* RuleItem() override { return this; }
    // The list keeps its placeholder outside its children: the list's New.
    void ItemNew() override;
    LUMNavPtr NavPtr() override;

private:
    LUMNavRuleItemList* pRuleItemList;
    LUMTRAKRuleElem* pRuleElem;
    std::wstring sLabel;
};

class LUMNavRuleItemNew : public LUMNavItem {
public:
    LUMNavRuleItemNew(LUMNavTreeView* pTreeView, LUMNavRuleItemList* pList);

    LUMNavRuleItemList* RuleItemList() const noexcept { return pRuleItemList; }

    const TCHAR* Label() override { return TEXT("New Rule Item ..."); }
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;

private:
    LUMNavRuleItemList* pRuleItemList;
};
