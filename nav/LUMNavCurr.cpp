/*
 * Supplies what the shared navigation templates need to handle curriculum records. The cross-walk
 * kind gives the context menu its texts and its buffer operations, and the family traits give the
 * tree nodes their records, labels and forced parents. The explicit instantiations then produce
 * the template code for this record type. The remaining methods are those the node classes define
 * for themselves: leaving a row, the move buttons, and finding the placeholder for a new record.
 */
#include "nav/LUMNavCurr.h"

#include <cstring>
#include <memory>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavContextMenuImpl.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavElemSupport.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavLocSupport.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

// ---- the cross-walk kind of academic standards

const TCHAR* const LUMNavCrossWalkKind<LUMTRAKCurrElem>::pDeleteName =
    TEXT("Academic Standard to Task(s) Cross Walk for Academic Standard");
// The order is copy, cut, delete, paste. Entries are told apart by position alone, so a new text
// cannot simply be put in between.
const TCHAR* const LUMNavCrossWalkKind<LUMTRAKCurrElem>::aTexts[4] = {
    TEXT("Copy Academic-Standard-to-Task(s) Cross Walk to Buffer"),
    TEXT("Cut Academic-Standard-to-Task(s) Cross Walk from Academic Standard to Buffer"),
    TEXT("Delete Academic-Standard-to-Task(s) Cross Walk from Academic Standard"),
    TEXT("Paste Academic-Standard-to-Task(s) Cross Walk from Buffer"),
};

// The cross walk leads from a standard to tasks, so it is the tasks' parents that are assigned.
void LUMNavCrossWalkKind<LUMTRAKCurrElem>::Parents(LUMTRAKCourse& rCourse)
{
    rCourse.AssignParentsTask();
}

// The model answers whether the references are empty, hence the negation.
bool LUMNavCrossWalkKind<LUMTRAKCurrElem>::HasLinks(LUMTRAKCourse& rCourse, LUMTRAKCurrElem& rElem)
{
    return !rElem.IsCurrRefEmpty(rCourse);
}

// This and the next three pass the call on to the image they are given. The buffer's content lives
// there, and this class keeps no state.
void LUMNavCrossWalkKind<LUMTRAKCurrElem>::Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse,
                                                 LUMTRAKCurrElem* pElem)
{
    rImage.Copy(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKCurrElem>::Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKCurrElem* pElem)
{
    rImage.Cut(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKCurrElem>::Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse,
                                                   LUMTRAKCurrElem* pElem)
{
    rImage.Delete(pCourse, pElem);
}

void LUMNavCrossWalkKind<LUMTRAKCurrElem>::Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse,
                                                  LUMTRAKCurrElem* pElem)
{
    rImage.Paste(pCourse, pElem);
}

// Instantiated here, where the template's implementation header is included, so that other sources
// can link against it.
template class LUMNavContextMenu<LUMTRAKCurrElem>;

// ---- traits

std::vector<LUMTRAKCurrElem*>& LUMNavCurrFamily::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vCurrElems;
}

// Makes a stand-alone parent record under the next free record id. The heading flag is set in both
// cases: a category gets heading 1 and category 1, a heading gets 1 and 0. The caller receives a
// raw pointer, and this body does not add the record to vCurrElems.
LUMTRAKCurrElem* LUMNavCurrFamily::Forced(LUMTRAKCourse& rCourse, bool bCategory)
{
    auto pData = std::make_unique<LUMTRAKCurrElem::Data>();
    // Clears the fields not set below. This holds while Data is a plain structure; a member with a
    // constructor of its own would be overwritten.
    std::memset(pData.get(), 0, sizeof(LUMTRAKCurrElem::Data));
    pData->bIsHeading = 1;
    pData->bIsCategory = bCategory ? 1 : 0;
    pData->tDescription.Set(bCategory ? L"Forced Category" : L"Forced Heading", 2048);
    return new LUMTRAKCurrElem(rCourse, rCourse.NextRecordIdCurrElem(), *pData);
}

// Categories and headings show their description alone. An item with printed id "A1" and
// description "Reads maps" shows "A1 Reads maps"; with an empty id the blank still stands in
// front.
std::wstring LUMNavCurrFamily::Label(const LUMTRAKCurrElem& r)
{
    if (r.IsCategory() || r.IsHeading())
        return r.d.tDescription.Get();
    return r.PrintedId(false) + L" " + r.d.tDescription.Get();
}

// The result of CurrentCourse(true) is used without a test, so this is for times when a course is
// open.
bool LUMNavCurrListProtected()
{
    return LUMNavCourse::CurrentCourse(true)->IsCurrListWriteProtected();
}

template class LUMNavFamilyList<LUMNavCurrFamily>;
template class LUMNavFamilyCategory<LUMNavCurrFamily>;
template class LUMNavFamilyHeading<LUMNavCurrFamily>;
template class LUMNavFamilyItem<LUMNavCurrFamily>;
// The placeholder template is instantiated once per level, each with its owner: list for a new
// category, category for a new heading, heading for a new item.
template class LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrCategoryList, LUMNavCurrCategoryNew>;
template class LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrCategory, LUMNavCurrHeadingNew>;
template class LUMNavFamilyNew<LUMNavCurrFamily, LUMNavCurrHeading, LUMNavCurrItemNew>;

// ---- list

LUMNavCurrCategoryList::LUMNavCurrCategoryList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse)
    : LUMNavFamilyList(pTreeView, pCourse)
{
}

// The placeholder is kept in pNew, apart from the ordinary rows, and needs its own step here as
// well as in TailPrune.
LUMNavCurrCategoryList::~LUMNavCurrCategoryList()
{
    LUMNavTailDestroy(pNew);
}

void LUMNavCurrCategoryList::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
}

// No record is made here; selecting the placeholder row is what starts a new category.
void LUMNavCurrCategoryList::ItemNew()
{
    LUMNavMain().ItemSelect(pNew);
}

void LUMNavCurrCategoryList::TailPrune()
{
    TailDrop(pNew);
}

// Throws when there is no owner, so callers get a usable pointer and need no test of their own.
LUMNavCurrCategoryList* LUMNavCurrCategoryNew::CurrCategoryList() const
{
    if (pOwnerNode == nullptr)
        throw new QLXFatalError(TEXT("LUMNavCurrCategoryNew::CurrCategoryList()"), TEXT("pCurrCategoryList==NULL"));
    return pOwnerNode;
}

// ---- category

bool LUMNavCurrCategory::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    // A category is left through the main window's pane check, while headings and items go through
    // LUMNavLeaveEditMode.
    return LUMNavLeave(pNewItem, [this] { return LUMNavMain().PaneCheck(this); });
}

void LUMNavCurrCategory::MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown)
{
    // Headings and items do the same, so none of the three levels offers moving up or down.
    LUMNavMoveButtonsOff(pUp, pDown);
}

// A new category belongs beside this one, so the request goes up to the list, which holds the
// placeholder.
void LUMNavCurrCategory::ItemNew()
{
    pList->ItemNew();
}

LUMNavCurrCategory* LUMNavCurrHeadingNew::CurrCategory()
{
    if (pOwnerNode == nullptr)
        throw new QLXFatalError(TEXT("LUMNavCurrHeadingNew::CurrCategory()"), TEXT("pCurrCategory==NULL"));
    return pOwnerNode;
}

// ---- heading

bool LUMNavCurrHeading::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeaveEditMode(this, pNewItem);
}

void LUMNavCurrHeading::MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown)
{
    LUMNavMoveButtonsOff(pUp, pDown);
}

void LUMNavCurrHeading::ItemNew()
{
    pCategory->ItemNew();
}

// ---- item

bool LUMNavCurrItem::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeaveEditMode(this, pNewItem);
}

void LUMNavCurrItem::MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown)
{
    LUMNavMoveButtonsOff(pUp, pDown);
}

// An item stores its heading and reaches the category through it.
LUMNavCurrCategory* LUMNavCurrItem::CurrCategory()
{
    return pHeading->CurrCategory();
}

void LUMNavCurrItem::ItemNew()
{
    // The heading's placeholder is identified by its selection type; the last text is the error's
    // for when it is not found.
    LUMNavPlaceholderSelect(pHeading, selLUMNavCurrItemNew, TEXT("LUMNavCurrItem::ItemNew()"),
                            TEXT("i>=pCurrHeading->vItems.size()"));
}

// ---- item predecessor of locations

LUMNavCurrItem* LUMNavLoc::AntecedentCurrItem(LUMNavCourse*, LUMNavCurrHeading* pHeading) const
{
    // Heading and item index are enough to find the predecessor, so the course parameter stays
    // unnamed.
    return LUMNavLocItemBefore<LUMNavCurrItem>(iCurrItem, TEXT("iCurrItem<0"), pHeading,
                                               TEXT("LUMNavLoc::AntecedentCurrItem()"));
}
