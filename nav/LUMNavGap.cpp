/*
 * Supplies what the gap-analysis and mastery-grid trees need beyond the shared family templates,
 * and instantiates those templates for both. The list build reads a family's Records in order and
 * calls Forced for a category or heading that the records lack. The grid differs in its tail: a
 * level node is built after the categories, dropped on pruning and destroyed with the list.
 * Placeholder owner lookups throw when there is no owner, and the two location functions find the
 * item before a stored index.
 */
#include "nav/LUMNavGap.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavLocSupport.h"
#include "nav/LUMNavTreeView.h"

template <class Rec>
Rec* LUMNavGapGrid<Rec>::Forced(LUMTRAKCourse& rCourse, bool bCategory)
{
    auto pData = std::make_unique<typename Rec::Data>();
    // Clears the whole block first, so fields not set below are zero in the forced record.
    std::memset(pData.get(), 0, sizeof(typename Rec::Data));
    // The heading flag is set for a category too; LUMNavGapGrid::IsHeading excludes categories, so
    // the two kinds stay apart.
    pData->bIsHeading = 1;
    pData->bIsCategory = bCategory ? 1 : 0;
    pData->tDescription.Set(bCategory ? L"Forced Category" : L"Forced Heading", 2048);
    // Gap and grid elements draw their ids from separate counters of the course, so a forced
    // element uses up an id of its own kind.
    const uint32_t uId = std::is_same_v<Rec, LUMTRAKGapElem> ? rCourse.NextRecordIdGapElem()
                                                             : rCourse.NextRecordIdGridElem();
    return new Rec(rCourse, uId, *pData);
}

// The body of Forced is visible only in this source file, so both record types must be
// instantiated here for other users to link.
template struct LUMNavGapGrid<LUMTRAKGapElem>;
template struct LUMNavGapGrid<LUMTRAKGridElem>;

// ---- gap analysis

const TCHAR* const LUMNavGapFamily::pItemNewLocation = TEXT("LUMNavGapItem::ItemNew()");
const TCHAR* const LUMNavGapFamily::pItemNewMissing = TEXT("i>=pGapHeading->vItems.size()");

std::vector<LUMTRAKGapElem*>& LUMNavGapFamily::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vGapElems;
}

bool LUMNavGapFamily::CategoryDeletable()
{
    // Asked again at each call, so the answer follows the course that is open at that moment.
    return !LUMNavCourse::CurrentCourse(true)->IsReadOnly();
}

LUMNavGapCategoryList* LUMNavGapCategoryNew::GapCategoryList() const
{
    return Owner(TEXT("LUMNavGapCategoryNew::GapCategoryList()"), TEXT("pGapCategoryList==NULL"));
}

LUMNavGapCategory* LUMNavGapHeadingNew::GapCategory()
{
    return Owner(TEXT("LUMNavGapHeadingNew::GapCategory()"), TEXT("pGapCategory==NULL"));
}

LUMNavPtr LUMNavGapLevelAssess::NavPtr()
{
    return LUMNavPtr(this);
}

// These must match the extern declarations in the header one for one; a class declared there but
// left out here would fail to link.
template class LUMNavFamilyList<LUMNavGapFamily>;
template class LUMNavFamilyCategory<LUMNavGapFamily>;
template class LUMNavFamilyHeading<LUMNavGapFamily>;
template class LUMNavFamilyItem<LUMNavGapFamily>;
template class LUMNavFamilyNew<LUMNavGapFamily, LUMNavGapCategoryList, LUMNavGapCategoryNew>;
template class LUMNavFamilyNew<LUMNavGapFamily, LUMNavGapCategory, LUMNavGapHeadingNew>;
template class LUMNavFamilyNew<LUMNavGapFamily, LUMNavGapHeading, LUMNavGapItemNew>;

// ---- mastery grid

const TCHAR* const LUMNavGridFamily::pItemNewLocation = TEXT("LUMNavGridItem::ItemNew()");
const TCHAR* const LUMNavGridFamily::pItemNewMissing = TEXT("i>=pGridHeading->vItems.size()");

std::vector<LUMTRAKGridElem*>& LUMNavGridFamily::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vGridElems;
}

bool LUMNavGridFamily::CategoryDeletable()
{
    return !LUMNavCourse::CurrentCourse(true)->IsGridListWriteProtected();
}

LUMNavGridCategoryList::~LUMNavGridCategoryList()
{
    // Only the level node is destroyed here; the base class's destructor sees to pNew.
    LUMNavTailDestroy(pGridLevelAssess);
}

void LUMNavGridCategoryList::TailBuild()
{
    pGridLevelAssess = new LUMNavGridLevelAssess(TreeView(), this);
    // Goes straight to the tree view and not into vItems, so loops over the list's children do not
    // meet it. InitFields calls this after closing the last category, which puts the node at the
    // end.
    TreeView()->AddLast(pGridLevelAssess);
}

void LUMNavGridCategoryList::TailPrune()
{
    // The base version drops pNew, so leaving out this call would leave that placeholder behind.
    LUMNavFixedList::TailPrune();
    TailDrop(pGridLevelAssess);
}

LUMNavGridCategoryList* LUMNavGridCategoryNew::GridCategoryList() const
{
    return Owner(TEXT("LUMNavGridCategoryNew::GridCategoryList()"), TEXT("pGridCategoryList==NULL"));
}

LUMNavGridCategory* LUMNavGridHeadingNew::GridCategory()
{
    return Owner(TEXT("LUMNavGridHeadingNew::GridCategory()"), TEXT("pGridCategory==NULL"));
}

LUMNavPtr LUMNavGridLevelAssess::NavPtr()
{
    return LUMNavPtr(this);
}

template class LUMNavFamilyList<LUMNavGridFamily>;
template class LUMNavFamilyCategory<LUMNavGridFamily>;
template class LUMNavFamilyHeading<LUMNavGridFamily>;
template class LUMNavFamilyItem<LUMNavGridFamily>;
template class LUMNavFamilyNew<LUMNavGridFamily, LUMNavGridCategoryList, LUMNavGridCategoryNew>;
template class LUMNavFamilyNew<LUMNavGridFamily, LUMNavGridCategory, LUMNavGridHeadingNew>;
template class LUMNavFamilyNew<LUMNavGridFamily, LUMNavGridHeading, LUMNavGridItemNew>;

// ---- item predecessors of locations

LUMNavGapItem* LUMNavLoc::AntecedentGapItem(LUMNavCourse*, LUMNavGapHeading* pHeading) const
{
    // The heading and the stored index are enough, so the course argument is not read. The texts
    // are for the helper's error reports.
    return LUMNavLocItemBefore<LUMNavGapItem>(iGapItem, TEXT("iGapItem<0"), pHeading,
                                              TEXT("LUMNavLoc::AntecedentGapItem()"));
}

LUMNavGridItem* LUMNavLoc::AntecedentGridItem(LUMNavCourse*, LUMNavGridHeading* pHeading) const
{
    return LUMNavLocItemBefore<LUMNavGridItem>(iGridItem, TEXT("iGridItem<0"), pHeading,
                                               TEXT("LUMNavLoc::AntecedentGridItem()"));
}
