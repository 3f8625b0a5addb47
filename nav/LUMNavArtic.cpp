#include "nav/LUMNavArtic.h"

#include <cstring>
#include <memory>

#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavContextMenuImpl.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavLocSupport.h"

// ---- the cross-walk kind of articulation elements

const TCHAR* const LUMNavCrossWalkKind<LUMTRAKArtic>::pDeleteName =
    TEXT("Articulation Standard to Task(s) Cross Walk");
// In the order copy, cut, delete, paste. Code that indexes the array relies on it, so a new order
// must be matched there.
const TCHAR* const LUMNavCrossWalkKind<LUMTRAKArtic>::aTexts[4] = {
    TEXT("Copy Articulation-Standard-to-Task(s) Cross Walk to Buffer"),
    TEXT("Cut Articulation-Standard-to-Task(s) Cross Walk from Articulation Standard to Buffer"),
    TEXT("Delete Articulation-Standard-to-Task(s) Cross Walk from Articulation Standard"),
    TEXT("Paste Articulation-Standard-to-Task(s) Cross Walk from Buffer"),
};

void LUMNavCrossWalkKind<LUMTRAKArtic>::Parents(LUMTRAKCourse& rCourse)
{
    rCourse.AssignParentsTask();
}

bool LUMNavCrossWalkKind<LUMTRAKArtic>::HasLinks(LUMTRAKCourse& rCourse, LUMTRAKArtic& rElem)
{
    // Turns the record's own emptiness test round: true means there is something to copy, cut or
    // delete.
    return !rElem.IsAssessEmpty(rCourse);
}

void LUMNavCrossWalkKind<LUMTRAKArtic>::Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem)
{
    rImage.Copy(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKArtic>::Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem)
{
    rImage.Cut(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKArtic>::Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem)
{
    rImage.Delete(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKArtic>::Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKArtic* pElem)
{
    rImage.Paste(pCourse, pElem);
}

// Matches the extern template line in the header, which stops other sources from generating this
// code themselves; without this line they would fail to link.
template class LUMNavContextMenu<LUMTRAKArtic>;

// ---- traits

const TCHAR* const LUMNavArticFamily::pItemNewLocation = TEXT("LUMNavArticItem::ItemNew()");
const TCHAR* const LUMNavArticFamily::pItemNewMissing = TEXT("i>=pArticHeading->vItems.size()");

std::vector<LUMTRAKArtic*>& LUMNavArticFamily::Records(LUMTRAKCourse& rCourse)
{
    // The course's own vector by reference, so a change made through it changes the course.
    return rCourse.vArtics;
}

// Makes a heading or category record that has only its flags and a fixed description; the rest of
// the data is zero, so its id text is empty.
LUMTRAKArtic* LUMNavArticFamily::Forced(LUMTRAKCourse& rCourse, bool bCategory)
{
    auto pData = std::make_unique<LUMTRAKArtic::Data>();
    std::memset(pData.get(), 0, sizeof(LUMTRAKArtic::Data));
    // Set for a category too. The family's IsHeading leaves out records that are also categories,
    // so a forced category is not taken for a heading.
    pData->bIsHeading = 1;
    pData->bIsCategory = bCategory ? 1 : 0;
    pData->tDescription.Set(bCategory ? L"Forced Category" : L"Forced Heading", 2048);
    return new LUMTRAKArtic(rCourse, rCourse.NextRecordIdArtic(), *pData);
}

// An item with id "A1" and description "Safety" reads "A1  Safety"; a category or heading shows
// "Safety" alone.
std::wstring LUMNavArticFamily::Label(const LUMTRAKArtic& r)
{
    if (r.IsHeading() || r.IsCategory())
        return r.d.tDescription.Get();
    return r.d.tId.Get() + L"  " + r.d.tDescription.Get();
}

bool LUMNavArticFamily::CategoryDeletable()
{
    // Asks the course currently open, since the method is static and is given no category.
    return !LUMNavCourse::CurrentCourse(true)->IsReadOnly();
}

LUMNavArticCategoryList* LUMNavArticCategoryNew::ArticCategoryList() const
{
    // The two texts name the place and the condition to report when the owner is missing; they are
    // not evaluated.
    return Owner(TEXT("LUMNavArticCategoryNew::ArticCategoryList()"), TEXT("pArticCategoryList==NULL"));
}

LUMNavArticCategory* LUMNavArticHeadingNew::ArticCategory()
{
    return Owner(TEXT("LUMNavArticHeadingNew::ArticCategory()"), TEXT("pArticCategory==NULL"));
}

template class LUMNavFamilyList<LUMNavArticFamily>;
template class LUMNavFamilyCategory<LUMNavArticFamily>;
template class LUMNavFamilyHeading<LUMNavArticFamily>;
template class LUMNavFamilyItem<LUMNavArticFamily>;
// The three "new" nodes differ in their owner: the list for a category, a category for a heading,
// a heading for an item.
template class LUMNavFamilyNew<LUMNavArticFamily, LUMNavArticCategoryList, LUMNavArticCategoryNew>;
template class LUMNavFamilyNew<LUMNavArticFamily, LUMNavArticCategory, LUMNavArticHeadingNew>;
template class LUMNavFamilyNew<LUMNavArticFamily, LUMNavArticHeading, LUMNavArticItemNew>;

// The course argument is ignored; the heading and this location's iArticItem are enough to find
// the item.
LUMNavArticItem* LUMNavLoc::AntecedentArticItem(LUMNavCourse*, LUMNavArticHeading* pHeading) const
{
    return LUMNavLocItemBefore<LUMNavArticItem>(iArticItem, TEXT("iArticItem<0"), pHeading,
                                                TEXT("LUMNavLoc::AntecedentArticItem()"));
}
