// The course node's curriculum, assignment and rule rows.
#include <algorithm>
#include <unordered_set>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTreeView.h"

// Ties the course node's curriculum, assignment and rule rows to the record vectors in pCourse.
// The create functions build a list node under the course and are handed, with a matching prune
// callback, to RefreshList. The sort methods run the other way: they take the order of the rows in
// the tree and write it back to the course's vectors. Import and Add make one node for a record,
// choosing its parent by the record's kind and often by what is selected in the main window, so
// the selection must be right before they are called.
LUMNavPtr LUMNavCourse::CurrCategoryListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavCurrCategoryList(rCourse.TreeView(), &rCourse));
}

LUMNavPtr LUMNavCourse::AsgnCategoryListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavAsgnCategoryList(rCourse.TreeView(), &rCourse));
}

LUMNavPtr LUMNavCourse::RuleItemListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavRuleItemList(rCourse.TreeView(), &rCourse));
}

void LUMNavCourse::RefreshCurriculumFrameworks()
{
    // Slot, cast and create function belong together: the static_cast in the callback is
    // unchecked, so a slot holding another list type would be pruned through the wrong class.
    RefreshList(LUMNavCourseSlot::CurrCategoryList, false,
                [](LUMNavItem* p) { static_cast<LUMNavCurrCategoryList*>(p)->Prune(); }, &CurrCategoryListCreate);
}

void LUMNavCourse::RefreshAsgn()
{
    RefreshList(LUMNavCourseSlot::AsgnCategoryList, true,
                [](LUMNavItem* p) { static_cast<LUMNavAsgnCategoryList*>(p)->Prune(); }, &AsgnCategoryListCreate);
}

void LUMNavCourse::RefreshRule()
{
    RefreshList(LUMNavCourseSlot::RuleItemList, true,
                [](LUMNavItem* p) { static_cast<LUMNavRuleItemList*>(p)->Prune(); }, &RuleItemListCreate);
}

void LUMNavCourse::SortCurrElems()
{
    // Without a list node there is no tree order to take, and the records keep the order they
    // have.
    if (LUMNavCurrCategoryList* pList = CurrCategoryList())
        LUMNavFamilySort<LUMNavCurrFamily>(pList, pCourse->vCurrElems, TEXT("LUMNavCourse::SortCurrElems()"),
                                           TEXT("Not all tasks found: %u, %u"), TEXT("Not all tasks found: %u"));
}

void LUMNavCourse::SortAsgnElems()
{
    LUMNavAsgnCategoryList* pList = AsgnCategoryList();
    if (pList == nullptr)
        return;
    // The work is done on a copy and swapped in at the end, so an error thrown on the way leaves
    // the course's own order as it was.
    std::vector<LUMTRAKAsgnElem*> v = pCourse->vAsgnElems;
    LUMNavFamilySort<LUMNavAsgnFamily>(pList, v, TEXT("LUMNavCourse::SortAsgnElems()"),
                                       TEXT("Not all tasks found: %u, %u"), TEXT("Not all tasks found: %u"));
    // In tree order a heading's items stand together, after the heading (or
    // the category, under a forced heading): each run of items is one
    // heading's, stored by due date, then order, else as shown.
    auto fItem = [](const LUMTRAKAsgnElem* p) { return !p->IsCategory() && !p->IsHeading(); };
    // Walks from run to run. Categories and headings are stepped over and keep their places, so an
    // item cannot leave its heading.
    for (auto it = v.begin(); it != v.end();) {
        if (!fItem(*it)) {
            ++it;
            continue;
        }
        // The item at it belongs to the run, so end lies at least one further and the loop moves
        // on.
        auto end = std::find_if_not(it, v.end(), fItem);
        // Items given as due 20 order 1, due 10 order 2, due 10 order 1 come out as 10/1, 10/2,
        // 20/1. The sort is stable, so items equal in both keep their tree order.
        std::stable_sort(it, end, [](const LUMTRAKAsgnElem* a, const LUMTRAKAsgnElem* b) {
            if (a->d.dtDueDate != b->d.dtDueDate)
                return a->d.dtDueDate < b->d.dtDueDate;
            return a->d.uOrder < b->d.uOrder;
        });
        it = end;
    }
    pCourse->vAsgnElems.swap(v);
}

// Collects the records behind the rule rows in tree order, checks them against the course's vector
// and then replaces that vector.
void LUMNavCourse::SortRuleElems()
{
    LUMNavRuleItemList* pList = RuleItemList();
    if (pList == nullptr)
        return;
    const TCHAR* pLocation = TEXT("LUMNavCourse::SortRuleElems()");
    std::vector<LUMTRAKRuleElem*> v;
    // The selection type is tested before the cast, so children of another type are passed over
    // and do not count below.
    for (LUMNavItem* p : pList->Children())
        if (p->SelectionType() == selLUMNavRuleItem)
            v.push_back(static_cast<LUMNavRuleItem*>(p)->RuleElem());
    std::vector<LUMTRAKRuleElem*>& rCourse = pCourse->vRuleElems;
    // Three rows against four records throws with 3 and 4: swapping then would drop a record from
    // the course.
    if (v.size() != rCourse.size())
        throw new QLXFatalError(pLocation, TEXT("Not all rule elems found: %u, %u"), static_cast<unsigned>(v.size()),
                                static_cast<unsigned>(rCourse.size()));
    // A row whose record the course does not hold is an error too, reported with the row's index.
    const std::unordered_set<const LUMTRAKRuleElem*> s(rCourse.begin(), rCourse.end());
    for (size_t i = 0; i < v.size(); i++)
        if (s.count(v[i]) == 0)
            throw new QLXFatalError(pLocation, TEXT("Not all rule elems found: %u"), static_cast<unsigned>(i));
    rCourse.swap(v);
}

// A null record is ignored. A missing parent throws before a node is made, so the tree is
// unchanged then.
void LUMNavCourse::Import(LUMTRAKCurrElem* pElem)
{
    if (pElem == nullptr)
        return;
    const TCHAR* pLocation = TEXT("LUMNavCourse::Import()");
    LUMNavMainWindow& rMain = LUMNavMain();
    LUMNavItem* pNode = nullptr;
    // Category is asked before heading because a forced category is built with both flags set.
    if (pElem->IsCategory()) {
        LUMNavCurrCategoryList* pList = CurrCategoryList();
        if (pList == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pCurrCategoryList==NULL"));
        auto* p = new LUMNavCurrCategory(pNavTreeView, pList, pElem);
        pList->Add(p);
        pNode = p;
    } else if (pElem->IsHeading()) {
        LUMNavCurrCategory* pCategory = rMain.CurrentCategoryCurr();
        if (pCategory == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pCurrCategory==NULL"));
        auto* p = new LUMNavCurrHeading(pNavTreeView, pCategory, pElem);
        pCategory->Add(p);
        pNode = p;
    } else {
        LUMNavCurrHeading* pHeading = rMain.CurrentHeadingCurr();
        if (pHeading == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pCurrHeading==NULL"));
        auto* p = new LUMNavCurrItem(pNavTreeView, pHeading, pElem);
        pHeading->Add(p);
        pNode = p;
    }
    // The node has joined its parent by now; it is made bold and selected last.
    pNavTreeView->ItemBold(pNode, pElem->IsHeading());
    rMain.ItemSelect(true, pNode);
}

// Returns the new node without selecting it, unlike Import. The record must not be null, since its
// kind is read at once.
LUMNavItem* LUMNavCourse::Add(LUMTRAKAsgnElem* pElem, LUMNavAsgnHeading* pHeading)
{
    const TCHAR* pLocation = TEXT("LUMNavCourse::Add()");
    if (pElem->IsCategory()) {
        LUMNavAsgnCategoryList* pList = AsgnCategoryList();
        if (pList == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pAsgnCategoryList==NULL"));
        auto* p = new LUMNavAsgnCategory(pNavTreeView, pList, pElem);
        pList->Add(p);
        pNavTreeView->ItemBold(p, true);
        return p;
    }
    if (pElem->IsHeading()) {
        // The parent category comes from the main window; pHeading plays no part for a heading
        // record.
        LUMNavAsgnCategory* pCategory = LUMNavMain().CurrentCategoryAsgn();
        if (pCategory == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pAsgnCategory==NULL"));
        auto* p = new LUMNavAsgnHeading(pNavTreeView, pCategory, pElem);
        pCategory->Add(p);
        pNavTreeView->ItemBold(p, true);
        return p;
    }
    // A heading given by the caller wins, and the selected one is the fallback. With neither, the
    // item has no parent and the call throws.
    if (pHeading == nullptr)
        pHeading = LUMNavMain().CurrentHeadingAsgn();
    if (pHeading == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pAsgnHeading==NULL"));
    auto* p = new LUMNavAsgnItem(pNavTreeView, pHeading, pElem);
    pHeading->Add(p);
    pNavTreeView->ItemBold(p, LUMNavAsgnFamily::ItemBold(*pElem));
    return p;
}

// When the list or the record's row is missing, the selection stays where it is.
void LUMNavCourse::ItemSelect(const LUMTRAKAsgnElem* pElem)
{
    LUMNavAsgnCategoryList* pList = AsgnCategoryList();
    if (pList == nullptr)
        return;
    if (LUMNavItem* p = pList->Find(pElem))
        LUMNavMain().ItemSelect(p);
}
