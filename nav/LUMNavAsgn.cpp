/*
 * Supplies the assignment side of the navigation tree: it tells the shared family templates where
 * the records are and how they read, and adds seeding, lookup, placement and permission rules to
 * the nodes. InitFields seeds an empty course before the base class builds the subtree, and
 * TailBuild hangs a placeholder for new items under the last heading. Two conditions steer most of
 * this, plug-in grading and write protection of the list; both are asked for at each call, not
 * stored in the nodes. The cross-walk functions at the top forward to the buffer and to the
 * course.
 */
#include "nav/LUMNavAsgn.h"

#include <cstring>
#include <memory>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "nav/LUMNavContextMenuImpl.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavElemSupport.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavLocSupport.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

// ---- the cross-walk kind of assignments

const TCHAR* const LUMNavCrossWalkKind<LUMTRAKAsgnElem>::pDeleteName =
    TEXT("Assignment to Task(s) Cross Walk for Assignment");
// ItemsSet reads these by index in the order copy, cut, delete, paste and gives index 3 its own
// enable flag, so a reordered text would label the wrong command.
const TCHAR* const LUMNavCrossWalkKind<LUMTRAKAsgnElem>::aTexts[4] = {
    TEXT("Copy Assignment-to-Task(s) Cross Walk to Buffer"),
    TEXT("Cut Assignment-to-Task(s) Cross Walk from Assignment to Buffer"),
    TEXT("Delete Assignment-to-Task(s) Cross Walk from Assignment"),
    TEXT("Paste Assignment-to-Task(s) Cross Walk from Buffer"),
};

void LUMNavCrossWalkKind<LUMTRAKAsgnElem>::Parents(LUMTRAKCourse& rCourse)
{
    // An assignment's cross-walk points at tasks, so the parent links needed are those of the
    // tasks, not of the assignments.
    rCourse.AssignParentsTask();
}

bool LUMNavCrossWalkKind<LUMTRAKAsgnElem>::HasLinks(LUMTRAKCourse& rCourse, LUMTRAKAsgnElem& rElem)
{
    return !rElem.IsAsgnRefEmpty(rCourse);
}

void LUMNavCrossWalkKind<LUMTRAKAsgnElem>::Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse,
                                                 LUMTRAKAsgnElem* pElem)
{
    rImage.Copy(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKAsgnElem>::Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKAsgnElem* pElem)
{
    rImage.Cut(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKAsgnElem>::Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse,
                                                   LUMTRAKAsgnElem* pElem)
{
    rImage.Delete(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKAsgnElem>::Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse,
                                                  LUMTRAKAsgnElem* pElem)
{
    rImage.Paste(pCourse, pElem);
}

// The header declares this instantiation extern, as it does the family templates further down, so
// the code is generated here. A new extern line there needs its partner here, or its users fail to
// link.
template class LUMNavContextMenu<LUMTRAKAsgnElem>;

// ---- traits

namespace {

std::unique_ptr<LUMTRAKAsgnElem::DATA> ZeroImage(bool bCategory, const wchar_t* pDescription)
{
    auto pData = std::make_unique<LUMTRAKAsgnElem::DATA>();
    std::memset(pData.get(), 0, sizeof(LUMTRAKAsgnElem::DATA));
    // Set for a category too, so a category carries both flags; that is why
    // LUMNavAsgnFamily::IsHeading also rules out categories.
    pData->bIsHeading = 1;
    pData->bIsCategory = bCategory ? 1 : 0;
    pData->tDescription.Set(pDescription, 2048);
    return pData;
}

// One of the two elements an empty course starts with, added to the course
// (which grades it for every student).
void Seed(LUMTRAKCourse& rCourse, bool bCategory, const wchar_t* pId, const wchar_t* pDescription)
{
    auto pData = ZeroImage(bCategory, pDescription);
    pData->tId.Set(pId, 32);
    pData->bManual = 1;
    // Keeps 0 from being given out as a record id: a counter of 0 becomes 1, this element gets id
    // 1 and the counter moves on to 2. A counter of 7 gives id 7 and moves to 8.
    if (rCourse.hdr.Course.uNextRecordId == 0)
        rCourse.hdr.Course.uNextRecordId = 1;
    pData->uRecordId = rCourse.hdr.Course.uNextRecordId++;
    auto pElem = std::make_unique<LUMTRAKAsgnElem>(rCourse, *pData, nullptr, 0);
    pElem->AsgnRefInit(rCourse);
    rCourse.Add(pElem.get());
    // Given up only after Add has returned, so that an exception before this point still frees the
    // element.
    pElem.release();
}

} // namespace

std::vector<LUMTRAKAsgnElem*>& LUMNavAsgnFamily::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vAsgnElems;
}

LUMTRAKAsgnElem* LUMNavAsgnFamily::Forced(LUMTRAKCourse& rCourse, bool bCategory)
{
    auto pData = ZeroImage(bCategory, bCategory ? L"Forced Category" : L"Forced Heading");
    // The image is freed on return, so the element must not go on referring to it. Unlike Seed,
    // this makes no call to Add; the caller receives the raw pointer.
    return new LUMTRAKAsgnElem(rCourse, rCourse.NextRecordIdAsgnElem(), *pData);
}

// A category or heading shows its description alone. An item with id A1 and description Quiz reads
// "A1 , Quiz", and "A1 , Quiz - Inactive" once bInactive is set.
std::wstring LUMNavAsgnFamily::Label(const LUMTRAKAsgnElem& r)
{
    std::wstring t;
    if (r.IsCategory() || r.IsHeading())
        t = r.d.tDescription.Get();
    else
        t = r.IdString() + L" " + L", " + r.d.tDescription.Get();
    if (r.d.bInactive)
        t += L" - Inactive";
    return t;
}

bool LUMNavAsgnPlugInGrading()
{
    return lumtrak7FlagBit3();
}

bool LUMNavAsgnListProtected()
{
    return LUMNavCourse::CurrentCourse(true)->IsAsgnListWriteProtected();
}

template class LUMNavFamilyList<LUMNavAsgnFamily>;
template class LUMNavFamilyCategory<LUMNavAsgnFamily>;
template class LUMNavFamilyHeading<LUMNavAsgnFamily>;
template class LUMNavFamilyItem<LUMNavAsgnFamily>;
template class LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnCategoryList, LUMNavAsgnCategoryNew>;
template class LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnCategory, LUMNavAsgnHeadingNew>;
template class LUMNavFamilyNew<LUMNavAsgnFamily, LUMNavAsgnHeading, LUMNavAsgnItemNew>;

// ---- list

LUMNavAsgnCategoryList::LUMNavAsgnCategoryList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse)
    : LUMNavFamilyList(pTreeView, pCourse)
{
}

LUMNavAsgnCategoryList::~LUMNavAsgnCategoryList()
{
    LUMNavTailDestroy(pNew);
    LUMNavTailDestroy(pAsgnLevelAssess);
}

void LUMNavAsgnCategoryList::InitFields()
{
    LUMTRAKCourse& rCourse = *Course()->Course();
    // Seeding must come before the base call, or the subtree would be built without the two
    // elements. The test for an empty list keeps a course that already has elements from being
    // seeded again.
    if (!LUMNavAsgnPlugInGrading() && rCourse.vAsgnElems.empty()) {
        Seed(rCourse, true, L".", L"Assignments");
        Seed(rCourse, false, L"..", L"Manually Entered Assignments");
    }
    LUMNavFamilyList::InitFields();
}

void LUMNavAsgnCategoryList::TailBuild()
{
    if (LUMNavAsgnPlugInGrading())
        return;
    // The last heading met in the build, forced or not.
    for (auto c = vItems.rbegin(); c != vItems.rend(); ++c) {
        // Both loops run backwards, so a last category without headings is passed over: with H1
        // and H2 under category A and nothing under category B, H2 gets the placeholder.
        const std::vector<LUMNavItem*>& vHeadings = (*c)->Children();
        for (auto h = vHeadings.rbegin(); h != vHeadings.rend(); ++h) {
            if ((*h)->SelectionType() != selLUMNavAsgnHeading)
                continue;
            auto* pHeading = static_cast<LUMNavAsgnHeading*>(*h);
            // The qualified name calls the base node's AddLast directly, whatever the heading's
            // own classes define. The return that follows limits a build to one placeholder.
            pHeading->LUMNavItem::AddLast(new LUMNavAsgnItemNew(TreeView(), pHeading));
            return;
        }
    }
}

void LUMNavAsgnCategoryList::TailPrune()
{
    TailDrop(pNew);
    TailDrop(pAsgnLevelAssess);
}

void LUMNavAsgnCategoryList::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
}

void LUMNavAsgnCategoryList::ItemNew()
{
    LUMNavMain().ItemSelect(pNew);
}

// Compares record addresses, not ids, going from a category to its headings and their items. The
// type is tested before each static_cast because children can also be placeholders, which are of
// another class.
LUMNavItem* LUMNavAsgnCategoryList::Find(const LUMTRAKAsgnElem* pElem) const
{
    for (LUMNavItem* c : vItems) {
        if (c->SelectionType() != selLUMNavAsgnCategory)
            continue;
        if (static_cast<LUMNavAsgnCategory*>(c)->AsgnElem() == pElem)
            return c;
        for (LUMNavItem* h : c->Children()) {
            if (h->SelectionType() != selLUMNavAsgnHeading)
                continue;
            if (static_cast<LUMNavAsgnHeading*>(h)->AsgnElem() == pElem)
                return h;
            for (LUMNavItem* i : h->Children())
                if (i->SelectionType() == selLUMNavAsgnItem && static_cast<LUMNavAsgnItem*>(i)->AsgnElem() == pElem)
                    return i;
        }
    }
    return nullptr;
}

void LUMNavAsgnCategoryList::SelectAndRefresh(const LUMTRAKAsgnElem* pElem)
{
    // Since Find goes by address, pElem must be the element the tree holds now; a copy with the
    // same id is not found and ends in the error below.
    LUMNavItem* pFound = Find(pElem);
    if (pFound == nullptr)
        throw new QLXFatalError(TEXT("LUMNavAsgnCategoryList::SelectAndRefresh()"),
                                TEXT("pLUMNavAsgnCategory==NULL && pLUMNavAsgnHeading==NULL && pLUMNavAsgnItem==NULL"));
    if (pFound->SelectionType() == selLUMNavAsgnCategory)
        return;
    LUMNavMainWindow& rMain = LUMNavMain();
    // Redrawing is enough only if this very node is selected and the suspended mode is pmGrade.
    // Any other node or mode needs the full selection.
    if (rMain.CurrentSelection() == pFound->NavPtr() && rMain.SelectSuspended() == pmGrade)
        rMain.PaneRefresh(pFound->SelectionType() == selLUMNavAsgnHeading ? LUMNavPane::AsgnHeadingAssessGrade
                                                                         : LUMNavPane::AsgnItemAssessGrade);
    else
        rMain.ItemSelect(pFound);
}

LUMNavAsgnCategoryList* LUMNavAsgnCategoryNew::AsgnCategoryList() const
{
    if (pOwnerNode == nullptr)
        throw new QLXFatalError(TEXT("LUMNavAsgnCategoryNew::AsgnCategoryList()"), TEXT("pAsgnCategoryList==NULL"));
    return pOwnerNode;
}

// ---- category

bool LUMNavAsgnCategory::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeaveEditMode(this, pNewItem);
}

void LUMNavAsgnCategory::ItemNew()
{
    // The request climbs to the list, and a heading's request takes the same way through its
    // category. An item's does not: it selects the placeholder in its own heading.
    pList->ItemNew();
}

LUMNavAsgnCategory* LUMNavAsgnHeadingNew::AsgnCategory()
{
    if (pOwnerNode == nullptr)
        throw new QLXFatalError(TEXT("LUMNavAsgnHeadingNew::AsgnCategory()"), TEXT("pAsgnCategory==NULL"));
    return pOwnerNode;
}

// ---- heading

void LUMNavAsgnHeading::Add(LUMNavAsgnItem* pItem)
{
    // The item enters the heading's list, then the course, then the tree. AddBeforeLast keeps a
    // placeholder at the bottom: a, b, placeholder becomes a, b, new, placeholder. With plug-in
    // grading TailBuild makes no placeholder, so the item goes last. Sorting follows so that it
    // takes in the new item.
    vItems.push_back(pItem);
    Course()->Course()->Add(pItem->AsgnElem());
    if (LUMNavAsgnPlugInGrading())
        PlaceLast(pItem);
    else
        TreeView()->AddBeforeLast(pItem);
    SortItems();
}

bool LUMNavAsgnHeading::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeaveEditMode(this, pNewItem);
}

void LUMNavAsgnHeading::ItemNew()
{
    pCategory->ItemNew();
}

// ---- item

bool LUMNavAsgnItem::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeaveEditMode(this, pNewItem);
}

bool LUMNavAsgnItem::DeleteAllowed()
{
    if (LUMNavAsgnListProtected())
        return false;
    // With plug-in grading an active item is refused and an inactive one allowed; without it the
    // inactive flag has no say.
    return !LUMNavAsgnPlugInGrading() || pRecord->d.bInactive != 0;
}

bool LUMNavAsgnItem::NewAllowed()
{
    // TailBuild gives a placeholder to one heading only, so under the others ItemNew would have
    // nothing to select; this test refuses the command there.
    return !LUMNavAsgnListProtected() && !LUMNavAsgnPlugInGrading() &&
           LUMNavChildOfType(pHeading, selLUMNavAsgnItemNew) != nullptr;
}

LUMNavAsgnCategory* LUMNavAsgnItem::AsgnCategory()
{
    return pHeading->AsgnCategory();
}

void LUMNavAsgnItem::ItemNew()
{
    LUMNavPlaceholderSelect(pHeading, selLUMNavAsgnItemNew, TEXT("LUMNavAsgnItem::ItemNew()"),
                            TEXT("i>=pAsgnHeading->vItems.size()"));
}

LUMNavPtr LUMNavAsgnLevelAssess::NavPtr()
{
    return LUMNavPtr(this);
}

// ---- item predecessor of locations

LUMNavAsgnItem* LUMNavLoc::AntecedentAsgnItem(LUMNavCourse*, LUMNavAsgnHeading* pHeading) const
{
    // The course argument plays no part; the index iAsgnItem and the given heading are what the
    // search gets.
    return LUMNavLocItemBefore<LUMNavAsgnItem>(iAsgnItem, TEXT("iAsgnItem<0"), pHeading,
                                               TEXT("LUMNavLoc::AntecedentAsgnItem()"));
}
