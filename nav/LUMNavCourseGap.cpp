// The course node's gap-analysis, mastery-grid and articulation rows.
#include "nav/LUMNavCourse.h"

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

namespace {

template <class L>
LUMNavPtr ListMake(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new L(rCourse.TreeView(), &rCourse));
}

template <class L>
void ListPrune(LUMNavItem* p)
{
    static_cast<L*>(p)->Prune();
}

} // namespace

LUMNavPtr LUMNavCourse::GapCategoryListCreate(LUMNavCourse& rCourse)
{
    return ListMake<LUMNavGapCategoryList>(rCourse);
}

LUMNavPtr LUMNavCourse::GridCategoryListCreate(LUMNavCourse& rCourse)
{
    return ListMake<LUMNavGridCategoryList>(rCourse);
}

// The articulation list is built by RefreshArtic alone, never with the others.
LUMNavPtr LUMNavCourse::ArticCategoryListCreate(LUMNavCourse&)
{
    return LUMNavPtr();
}

void LUMNavCourse::RefreshGap()
{
    if (pCourse->HasGapElems())
        RefreshList(LUMNavCourseSlot::GapCategoryList, false, ListPrune<LUMNavGapCategoryList>,
                    ListMake<LUMNavGapCategoryList>);
}

void LUMNavCourse::RefreshGrid()
{
    if (pCourse->HasGridElems())
        RefreshList(LUMNavCourseSlot::GridCategoryList, false, ListPrune<LUMNavGridCategoryList>,
                    ListMake<LUMNavGridCategoryList>);
}

void LUMNavCourse::RefreshArtic()
{
    RefreshList(LUMNavCourseSlot::ArticCategoryList, true, ListPrune<LUMNavArticCategoryList>,
                ListMake<LUMNavArticCategoryList>);
}

void LUMNavCourse::SortGapElems()
{
    if (LUMNavGapCategoryList* p = GapCategoryList())
        LUMNavFamilySort<LUMNavGapFamily>(p, pCourse->vGapElems, TEXT("LUMNavCourse::SortGapElems()"),
                                          TEXT("Not all tasks found: %u, %u"), TEXT("Not all tasks found: %u"));
}

void LUMNavCourse::SortGridElems()
{
    if (LUMNavGridCategoryList* p = GridCategoryList())
        LUMNavFamilySort<LUMNavGridFamily>(p, pCourse->vGridElems, TEXT("LUMNavCourse::SortGridElems()"),
                                           TEXT("Not all tasks found: %u, %u"), TEXT("Not all tasks found: %u"));
}

void LUMNavCourse::SortArtics()
{
    if (LUMNavArticCategoryList* p = ArticCategoryList())
        LUMNavFamilySort<LUMNavArticFamily>(p, pCourse->vArtics, TEXT("LUMNavCourse::SortArtics()"),
                                            TEXT("Not all articulation items found: %u, %u"),
                                            TEXT("Not all articulation items found: %u"));
}

// An imported element joins the course through its owner's Add: a category
// under the list, a heading under the current articulation category, an
// item under the current articulation heading.
void LUMNavCourse::Import(LUMTRAKArtic* pElem)
{
    static const TCHAR kLocation[] = TEXT("LUMNavCourse::Import()");
    if (pElem == nullptr)
        return;
    LUMNavArticCategoryList* pList = ArticCategoryList();
    if (pList == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavArticCategoryList==NULL"));
    LUMNavMainWindow& rMain = LUMNavMain();
    LUMNavItem* pNode = nullptr;
    bool bBold = true;
    if (pElem->IsCategory()) {
        auto* p = new LUMNavArticCategory(pNavTreeView, pList, pElem);
        pList->Add(p);
        pNode = p;
    } else if (pElem->IsHeading()) {
        LUMNavArticCategory* pCategory = rMain.CurrentCategoryArtic();
        if (pCategory == nullptr)
            throw new QLXFatalError(kLocation, TEXT("pArticCategory==NULL"));
        auto* p = new LUMNavArticHeading(pNavTreeView, pCategory, pElem);
        pCategory->Add(p);
        pNode = p;
    } else {
        LUMNavArticHeading* pHeading = rMain.CurrentHeadingArtic();
        if (pHeading == nullptr)
            throw new QLXFatalError(kLocation, TEXT("pArticHeading==NULL"));
        auto* p = new LUMNavArticItem(pNavTreeView, pHeading, pElem);
        pHeading->Add(p);
        pNode = p;
        bBold = false;
    }
    pNavTreeView->ItemBold(pNode, bBold);
    rMain.ItemSelect(true, pNode);
}
