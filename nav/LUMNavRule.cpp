/*
 * Keeps the rule nodes of the navigation tree in step with the rule records of the course. The
 * list makes one node per record and, unless the rules are write-protected, a placeholder that it
 * holds in pNew outside vItems and must therefore remove itself. Adding a rule touches three
 * places, vItems, the course and the tree; deleting one detaches the node and then removes the
 * record. Selections are passed to the main window, which also checks the pane before a rule is
 * left.
 */
#include "nav/LUMNavRule.h"

#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKRuleElem.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavElemSupport.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

// The current course is dereferenced unchecked, so one must be open when this is called.
bool LUMNavRuleListProtected()
{
    return LUMNavCourse::CurrentCourse(true)->IsRuleWriteProtected();
}

std::wstring LUMNavRuleLabel(const LUMTRAKRuleElem& rRule)
{
    // The tree asks for labels at every repaint: an unknown type must not
    // raise an error each time.
    std::wstring t;
    // Only types up to TypeAny are given to TypeText. An inactive rule of unknown type 9 with the
    // expression 5.* becomes "?(9):5.* - Inactive".
    if (rRule.d.uType <= LUMTRAKRuleElem::TypeAny) {
        t = rRule.TypeText();
    } else {
        t = QLXStringFormatW(32, L"?(%d)", static_cast<int>(rRule.d.uType));
    }
    t += L":";
    t += rRule.d.tExpr.Get();
    if (rRule.d.bIsInactive)
        t += L" - Inactive";
    return t;
}

// ---- list

LUMNavRuleItemList::LUMNavRuleItemList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse)
    : LUMNavFamilyOwner(pTreeView, pCourse, selLUMNavRuleItem, selLUMNavRuleItem), pLUMNavCourse(pCourse)
{
}

LUMNavRuleItemList::~LUMNavRuleItemList()
{
    // The placeholder is not in vItems, so it is handled here by itself. pNew is null at this
    // point after Prune, or when the list was filled write-protected.
    LUMNavTailDestroy(pNew);
}

void LUMNavRuleItemList::Add(LUMNavRuleItem* pRule)
{
    vItems.push_back(pRule);
    pLUMNavCourse->Course()->Add(pRule->RuleElem());
    // Relies on the placeholder being the last tree item, as InitFields leaves it.
    TreeView()->AddBeforeLast(pRule);
}

void LUMNavRuleItemList::AddAfter(LUMNavRuleItem* pRule, LUMNavItem* pAfter)
{
    // The node and its record are first appended at the end, whatever pAfter is; only PlaceAfter
    // gives the rule its position in the tree, so SortItems has to come last.
    vItems.push_back(pRule);
    pLUMNavCourse->Course()->Add(pRule->RuleElem());
    PlaceAfter(pRule, pAfter);
    SortItems();
}

void LUMNavRuleItemList::Prune()
{
    PruneChildren();
    if (pNew != nullptr) {
        LUMNavRuleItemNew* p = pNew;
        // Cleared before the tree calls, so that New and ItemNew no longer hand out the node while
        // it is being removed, and the destructor does not reach it a second time.
        pNew = nullptr;
        TreeView()->Delete(p);
        TreeView()->Retire(p);
    }
}

void LUMNavRuleItemList::Select(bool bSelected)
{
    // No Enable call here, unlike the rule and the placeholder: the selection table gives the
    // list's kind no page.
    LUMNavMain().ItemSelect(bSelected, this);
}

void LUMNavRuleItemList::InitFields()
{
    LUMTRAKCourse& rCourse = *pLUMNavCourse->Course();
    for (LUMTRAKRuleElem* pRule : rCourse.vRuleElems) {
        auto* pNode = new LUMNavRuleItem(TreeView(), this, pRule);
        AddLast(pNode);
        TreeView()->ItemBold(pNode, false);
    }
    if (!rCourse.IsRuleWriteProtected()) {
        pNew = new LUMNavRuleItemNew(TreeView(), this);
        // Goes to the tree directly, not through the list's AddLast as the rules do, and after
        // them, so that it stays last.
        TreeView()->AddLast(pNew);
    }
}

void LUMNavRuleItemList::ItemNew()
{
    LUMNavMain().ItemSelect(pNew);
}

LUMNavPtr LUMNavRuleItemList::NavPtr()
{
    return LUMNavPtr(this);
}

// ---- rule

LUMNavRuleItem::LUMNavRuleItem(LUMNavTreeView* pTreeView, LUMNavRuleItemList* pList, LUMTRAKRuleElem* pRule)
    : LUMNavItem(pTreeView, pList), pRuleItemList(pList), pRuleElem(pRule)
{
}

const TCHAR* LUMNavRuleItem::Label()
{
    // Kept in a member because the caller gets a bare pointer; the text is valid until the next
    // Label call or the end of the node.
    sLabel = LUMNavRuleLabel(*pRuleElem);
    return sLabel.c_str();
}

void LUMNavRuleItem::Delete()
{
    // The node goes first, while its record still exists, since Label reads the record. The
    // members are used again afterwards, so the base Delete must leave this object alive.
    LUMNavItem::Delete();
    pRuleItemList->Course()->Course()->Delete(pRuleElem);
}

void LUMNavRuleItem::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

// Checked in every mode but the match page's: the edit pane shows a rule
// whatever tab was chosen last, and an empty expression must never be stored.
bool LUMNavRuleItem::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeave(pNewItem, [this] {
        // In pmRuleMatch the result is false at once and PaneCheck is not called; in other modes
        // PaneCheck decides.
        return LUMNavMain().SelectSuspended() != pmRuleMatch && LUMNavMain().PaneCheck(this);
    });
}

void LUMNavRuleItem::ItemNew()
{
    pRuleItemList->ItemNew();
}

LUMNavPtr LUMNavRuleItem::NavPtr()
{
    return LUMNavPtr(this);
}

// ---- placeholder

LUMNavRuleItemNew::LUMNavRuleItemNew(LUMNavTreeView* pTreeView, LUMNavRuleItemList* pList)
    : LUMNavItem(pTreeView, pList), pRuleItemList(pList)
{
}

void LUMNavRuleItemNew::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

LUMNavPtr LUMNavRuleItemNew::NavPtr()
{
    return LUMNavPtr(this);
}
