/*
 * Supplies the task list's behaviour in the navigation tree: the cross-walk menu actions, the
 * record rules the shared family templates ask for, and the tests for selecting, adding, deleting
 * and moving nodes. The templates are instantiated here with LUMNavTaskFamily, and the node
 * classes add task rules on top, mostly by running the base step and then renumbering. Adding a
 * node means selecting its placeholder, so a missing placeholder also means that nothing new can
 * be started. Move tests look first inside the node's own parent and then walk the tree for
 * another parent whose TaskFlag is clear. Write protection is asked again at each test, since it
 * can change after the tree is built.
 */
#include "nav/LUMNavTask.h"

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlgItem.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavContextMenuImpl.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavLevelAssess.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

// ---- the cross-walk kind of tasks

const TCHAR* const LUMNavCrossWalkKind<LUMTRAKTask>::pDeleteName = TEXT("Task to Standards Cross Walk for Task");
// The texts stand in the same order as the Copy, Cut, Delete and Paste functions below.
const TCHAR* const LUMNavCrossWalkKind<LUMTRAKTask>::aTexts[4] = {
    TEXT("Copy Task-to-Standards Cross Walk to Buffer"),
    TEXT("Cut Task-to-Standards Cross Walk from Task to Buffer"),
    TEXT("Delete Task-to-Standards Cross Walk from Task"),
    TEXT("Paste Task-to-Standards Cross Walk from Buffer"),
};

void LUMNavCrossWalkKind<LUMTRAKTask>::Parents(LUMTRAKCourse& rCourse)
{
    rCourse.AssignParentsAll();
}

bool LUMNavCrossWalkKind<LUMTRAKTask>::HasLinks(LUMTRAKCourse& rCourse, LUMTRAKTask& rTask)
{
    return !rTask.IsRefEmptyAll(rCourse);
}

void LUMNavCrossWalkKind<LUMTRAKTask>::Copy(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask)
{
    // Copy passes the full mask, while Cut, Delete and Paste pass MaskAllButSegments. Copying can
    // therefore cover segments that the other three leave out.
    rImage.Copy(pCourse, pTask, CrossWalkImage::MaskAll);
}

void LUMNavCrossWalkKind<LUMTRAKTask>::Cut(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask)
{
    rImage.Cut(pCourse, pTask, CrossWalkImage::MaskAllButSegments);
}

void LUMNavCrossWalkKind<LUMTRAKTask>::Delete(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask)
{
    rImage.Delete(pCourse, pTask, CrossWalkImage::MaskAllButSegments);
}

void LUMNavCrossWalkKind<LUMTRAKTask>::Paste(CrossWalkImage& rImage, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask)
{
    rImage.Paste(pCourse, pTask, CrossWalkImage::MaskAllButSegments);
}

template class LUMNavContextMenu<LUMTRAKTask>;

// ---- traits

std::vector<LUMTRAKTask*>& LUMNavTaskFamily::Records(LUMTRAKCourse& rCourse)
{
    return rCourse.vTasks;
}

bool LUMNavTaskFamily::Placeholders(LUMTRAKCourse& rCourse)
{
    return !rCourse.IsTaskListWriteProtected();
}

// The record takes a fresh id from the course but is not added to Records(), so the caller owns
// the returned pointer until it stores it.
LUMTRAKTask* LUMNavTaskFamily::NewRecord(LUMTRAKCourse& rCourse, bool bCategory, bool bHeading,
                                         const wchar_t* pDescription)
{
    auto pData = std::make_unique<LUMTRAKTask::Data>();
    // Fields not set below start as zero bytes. This needs Data to stay a plain struct, because a
    // member with its own constructor or a virtual table would be wiped.
    std::memset(pData.get(), 0, sizeof(LUMTRAKTask::Data));
    pData->bHeading = bHeading ? 1 : 0;
    pData->bIsCategory = bCategory ? 1 : 0;
    pData->tDescription.Set(pDescription, 2048);
    // pData is freed on return, so the new record must not keep a reference to it.
    return new LUMTRAKTask(rCourse.NextRecordId(), *pData);
}

LUMTRAKTask* LUMNavTaskFamily::Forced(LUMTRAKCourse& rCourse, bool bCategory)
{
    // The heading flag is set for a forced category too. The family's IsHeading therefore rules
    // out categories explicitly, or such a record would count as both.
    return NewRecord(rCourse, bCategory, true, bCategory ? L"Forced Category" : L"Forced Heading");
}

std::wstring LUMNavTaskFamily::Label(const LUMTRAKTask& r)
{
    std::wstring t = r.NumberAndDescription(LUMNavCourse::CurrentCourse(true)->TaskNumbering());
    if (r.IsInactive())
        t += L" - Inactive";
    return t;
}

bool LUMNavTaskListProtected()
{
    return LUMNavMain().TaskListProtected();
}

// These instantiations pair with the extern template lines in the header. Dropping one here leaves
// other units that use it without a definition at link time.
template class LUMNavFamilyList<LUMNavTaskFamily>;
template class LUMNavFamilyCategory<LUMNavTaskFamily>;
template class LUMNavFamilyHeading<LUMNavTaskFamily>;
template class LUMNavFamilyItem<LUMNavTaskFamily>;
template class LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskCategoryList, LUMNavTaskCategoryNew>;
template class LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskCategory, LUMNavTaskHeadingNew>;
template class LUMNavFamilyNew<LUMNavTaskFamily, LUMNavTaskHeading, LUMNavTaskItemNew>;

namespace {

// The first child of a type in vItems order, or null.
LUMNavItem* FirstOfType(LUMNavItem* pOwner, SelectionType eType)
{
    for (unsigned i = 0; i < pOwner->ChildCount(); i++)
        if (pOwner->Item(i)->SelectionType() == eType)
            return pOwner->Item(i);
    return nullptr;
}

// A null button is skipped, so a caller can pass null for a button its dialog does not have.
void ButtonEnable(QLXDlgItem* p, bool bEnable)
{
    if (p != nullptr)
        p->Enable(bEnable);
}

} // namespace

// ---- where a heading or item crossing over lands

namespace {

LUMNavItem* Sibling(LUMNavTreeView* pTree, LUMNavItem* p, bool bNext)
{
    return static_cast<LUMNavItem*>(bNext ? pTree->Next(p) : pTree->Prev(p));
}

// Walks from pHeading in one direction and returns the first heading whose TaskFlag is clear. With
// H1, H2 (flagged) and H3, going down from H1 skips H2 and returns H3. The search stays among
// siblings and never enters another topic.
LUMNavTaskHeading* AcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist, bool bNext)
{
    LUMNavItem* p = Sibling(pTree, pHeading, bNext);
    // bMustExist only covers the case of no neighbour at all. If neighbours exist but none
    // qualifies, the result is null even when it is true. The error is thrown as a pointer, so it
    // must be caught as one.
    if (p == nullptr && bMustExist)
        throw new QLXFatalError(bNext ? TEXT("DlgLUMTRAK::NextAcceptHeading()") : TEXT("DlgLUMTRAK::PrevAcceptHeading()"),
                                bNext ? TEXT("pNext==NULL") : TEXT("pPrev==NULL"));
    for (; p != nullptr; p = Sibling(pTree, p, bNext)) {
        // A node of another type, such as the placeholder, ends the run of headings, so nothing
        // behind it is considered.
        if (p->SelectionType() != selLUMNavTaskHeading)
            return nullptr;
        if (!p->TaskFlag())
            return static_cast<LUMNavTaskHeading*>(p);
    }
    return nullptr;
}

// Finds the nearest topic in one direction whose TaskFlag is clear and, in rHeading, the unflagged
// heading closest to the border being crossed: the first one going down, the last one going up.
// rHeading is also filled when bNeedHeading is false, provided the topic has such a heading, so a
// null there is normal in that case.
LUMNavTaskCategory* AcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory, LUMNavTaskHeading*& rHeading,
                                   bool bMustExist, bool bNeedHeading, bool bNext)
{
    const TCHAR* pLocation = bNext ? TEXT("DlgLUMTRAK::NextAcceptCategory()") : TEXT("DlgLUMTRAK::PrevAcceptCategory()");
    // Cleared before any exit, so a caller never sees a heading left from an earlier search beside
    // a null result.
    rHeading = nullptr;
    LUMNavItem* p = Sibling(pTree, pCategory, bNext);
    if (p == nullptr && bMustExist)
        throw new QLXFatalError(pLocation, bNext ? TEXT("pNext==NULL") : TEXT("pPrev==NULL"));
    LUMNavTaskCategory* pFound = nullptr;
    for (; p != nullptr && p->SelectionType() == selLUMNavTaskCategory; p = Sibling(pTree, p, bNext)) {
        auto* pAt = static_cast<LUMNavTaskCategory*>(p);
        // Without bNeedHeading an empty topic qualifies, which suits a moving heading. A moving
        // item needs a heading to land in, so topics without an unflagged one are passed over.
        if (!pAt->TaskFlag() && (!bNeedHeading || pAt->HasUnflaggedHeading())) {
            pFound = pAt;
            break;
        }
    }
    if (pFound == nullptr)
        return nullptr;
    if (pFound->HasUnflaggedHeading()) {
        if (bNext) {
            // Only child 0 is looked at, so this relies on headings standing before other children
            // in vItems. Otherwise rHeading stays null, and the check at the end throws if a
            // heading is needed.
            LUMNavItem* pFirst = pFound->ChildCount() != 0 ? pFound->Item(0) : nullptr;
            if (pFirst != nullptr && pFirst->SelectionType() == selLUMNavTaskHeading) {
                rHeading = static_cast<LUMNavTaskHeading*>(pFirst);
                // If the first heading is flagged, the walk goes on to the next clear one.
                // HasUnflaggedHeading has already shown that one exists, hence bMustExist is true.
                if (rHeading->TaskFlag())
                    rHeading = AcceptHeading(pTree, rHeading, true, true);
            }
        } else {
            // LastHeading throws when there is no heading; the HasUnflaggedHeading test above
            // rules that out. It ignores TaskFlag, so the flag is tested next.
            rHeading = pFound->LastHeading();
            if (rHeading->TaskFlag())
                rHeading = AcceptHeading(pTree, rHeading, true, false);
        }
    }
    if (bNeedHeading && rHeading == nullptr)
        throw new QLXFatalError(pLocation, bNext ? TEXT("pNextHeading==NULL") : TEXT("pPrevHeading==NULL"));
    return pFound;
}

} // namespace

LUMNavTaskCategory* LUMNavTaskPrevAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                                 LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading)
{
    return AcceptCategory(pTree, pCategory, rHeading, bMustExist, bNeedHeading, false);
}

LUMNavTaskCategory* LUMNavTaskNextAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                                 LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading)
{
    return AcceptCategory(pTree, pCategory, rHeading, bMustExist, bNeedHeading, true);
}

LUMNavTaskHeading* LUMNavTaskPrevAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist)
{
    return AcceptHeading(pTree, pHeading, bMustExist, false);
}

LUMNavTaskHeading* LUMNavTaskNextAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist)
{
    return AcceptHeading(pTree, pHeading, bMustExist, true);
}

// ---- list

LUMNavTaskCategoryList::LUMNavTaskCategoryList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse)
    : LUMNavFamilyList(pTreeView, pCourse)
{
}

// The list holds these three nodes through its own pointers. pNew is null when the list was built
// write-protected, so LUMNavTailDestroy has to accept null.
LUMNavTaskCategoryList::~LUMNavTaskCategoryList()
{
    LUMNavTailDestroy(pNew);
    LUMNavTailDestroy(pTaskCategoryLevelAssess);
    LUMNavTailDestroy(pTaskMasteryLevelAssess);
}

void LUMNavTaskCategoryList::TailBuild()
{
    // The order of the AddLast calls is the order shown in the tree. Under write protection pNew
    // stays null, and NewAllowed and ItemNew rely on that.
    if (!Course()->Course()->IsTaskListWriteProtected()) {
        pNew = new LUMNavTaskCategoryNew(TreeView(), this);
        TreeView()->AddLast(pNew);
    }
    pTaskCategoryLevelAssess = new LUMNavTaskCategoryLevelAssess(TreeView(), this);
    TreeView()->AddLast(pTaskCategoryLevelAssess);
    pTaskMasteryLevelAssess = new LUMNavTaskMasteryLevelAssess(TreeView(), this);
    TreeView()->AddLast(pTaskMasteryLevelAssess);
}

void LUMNavTaskCategoryList::TailPrune()
{
    TailDrop(pNew);
    TailDrop(pTaskCategoryLevelAssess);
    TailDrop(pTaskMasteryLevelAssess);
}

void LUMNavTaskCategoryList::WriteProtectTaskList(bool bProtect)
{
    if (bProtect)
        TailDrop(pNew);
}

// Compares against the course's records rather than the tree nodes, skipping p's own record, so
// "Safety" matches another topic named "SAFETY". p must refer to a topic, as the converted pointer
// is used unchecked.
bool LUMNavTaskCategoryList::HasDuplicateCategory(const LUMNavPtr& p) const
{
    const LUMNavTaskCategory* pCategory = p;
    const LUMTRAKTask* pOwn = pCategory->Task();
    const std::wstring tOwn = pOwn->Description();
    for (const LUMTRAKTask* pTask : Course()->Course()->vTasks) {
        if (pTask == pOwn || !pTask->IsCategory() || pTask->NoChildren())
            continue;
        if (_wcsicmp(pTask->Description().c_str(), tOwn.c_str()) == 0)
            return true;
    }
    return false;
}

bool LUMNavTaskCategoryList::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeave(pNewItem, [] { return false; });
}

bool LUMNavTaskCategoryList::NewAllowed()
{
    // Protection may have been switched on after pNew was built, so the pointer alone does not
    // prove that adding is allowed.
    return pNew != nullptr && !LUMNavTaskListProtected();
}

void LUMNavTaskCategoryList::ItemNew()
{
    // Without a placeholder this does nothing, whereas the heading and item versions throw.
    if (pNew != nullptr)
        LUMNavMain().ItemSelect(pNew);
}

LUMNavTaskCategoryList* LUMNavTaskCategoryNew::TaskCategoryList() const
{
    if (pOwnerNode == nullptr)
        throw new QLXFatalError(TEXT("LUMNavTaskCategoryNew::TaskCategoryList()"), TEXT("pTaskCategoryList==NULL"));
    return pOwnerNode;
}

// ---- category

void LUMNavTaskCategory::Delete()
{
    // The cascade runs first so that the numbers are assigned without the deleted tasks. This node
    // must outlive the base call, because Course() is read from it afterwards.
    LUMNavFamilyCategory::Delete();
    Course()->AssignTaskNumbers();
}

bool LUMNavTaskCategory::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeave(pNewItem, [this] { return LUMNavMain().PaneCheck(this); });
}

bool LUMNavTaskCategory::DeleteAllowed()
{
    return !LUMNavTaskListProtected();
}

bool LUMNavTaskCategory::NewAllowed()
{
    // Adding from a topic goes through the list, so it starts a sibling topic and not a heading
    // below this one.
    return pList->NewAllowed();
}

void LUMNavTaskCategory::ItemNew()
{
    pList->ItemNew();
}

void LUMNavTaskCategory::AddMoved(LUMNavTaskHeading* pHeading, bool bFirst)
{
    // Appended at the end even when bFirst is set. The tree position is chosen next and SortItems
    // runs last, so vItems may be out of order until then.
    vItems.push_back(pHeading);
    if (bFirst)
        PlaceAfter(pHeading, nullptr);
    else
        Place(pHeading, true);
    TreeView()->ItemBold(pHeading, true);
    pHeading->InitFields();
    SortItems();
}

void LUMNavTaskCategory::AddBold(LUMNavTaskHeading* pHeading)
{
    AddMoved(pHeading, false);
}

void LUMNavTaskCategory::AddFirstBold(LUMNavTaskHeading* pHeading)
{
    AddMoved(pHeading, true);
}

// Both tests must hold: the first heading of the second topic is first in its topic but not in the
// list. The const_cast is there because NavPtr is not const.
bool LUMNavTaskCategory::IsFirstInList(const LUMNavPtr& p) const
{
    return pList->IsFirst(const_cast<LUMNavTaskCategory*>(this)->NavPtr()) && IsFirst(p);
}

bool LUMNavTaskCategory::IsLastInList(const LUMNavPtr& p) const
{
    return pList->IsLast(const_cast<LUMNavTaskCategory*>(this)->NavPtr()) && IsLast(p);
}

LUMNavTaskHeading* LUMNavTaskCategory::LastHeading() const
{
    // Counts down safely with an unsigned index: three children are visited as 2, 1, 0, and an
    // empty vector goes straight to the throw. Placeholders are passed over by the type test.
    for (size_t i = vItems.size(); i-- > 0;)
        if (vItems[i]->SelectionType() == selLUMNavTaskHeading)
            return static_cast<LUMNavTaskHeading*>(vItems[i]);
    throw new QLXFatalError(TEXT("LUMNAVTaskCategory::LastHeading()"), TEXT("i<0"));
}

bool LUMNavTaskCategory::HasUnflaggedHeading() const
{
    for (LUMNavItem* p : vItems)
        if (p->SelectionType() == selLUMNavTaskHeading && !p->TaskFlag())
            return true;
    return false;
}

void LUMNavTaskCategory::MoveCombineTest(QLXDlgItem* pUp, QLXDlgItem* pDown, QLXDlgItem* pCombine)
{
    if (LUMNavTaskListProtected()) {
        ButtonEnable(pUp, false);
        ButtonEnable(pDown, false);
        ButtonEnable(pCombine, false);
        return;
    }
    const LUMNavPtr tSelf = NavPtr();
    // A topic has no parent to cross into, so its position in the list alone decides both move
    // buttons.
    ButtonEnable(pUp, !pList->IsFirst(tSelf));
    ButtonEnable(pDown, !pList->IsLast(tSelf));
    // Combining needs this topic to take children as well; HasDuplicateCategory checks that only
    // for the other topics.
    ButtonEnable(pCombine, !pRecord->NoChildren() && pList->HasDuplicateCategory(tSelf));
}

LUMNavTaskCategory* LUMNavTaskHeadingNew::TaskCategory()
{
    if (pOwnerNode == nullptr)
        throw new QLXFatalError(TEXT("LUMNavTaskHeadingNew::TaskCategory()"), TEXT("pTaskCategory==NULL"));
    return pOwnerNode;
}

// ---- heading

void LUMNavTaskHeading::Delete()
{
    LUMNavFamilyHeading::Delete();
    Course()->Course()->AssignTaskNumbers();
}

bool LUMNavTaskHeading::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeave(pNewItem, [this] {
        LUMNavCourse::CurrentCourse(true);
        LUMNavMainWindow& rMain = LUMNavMain();
        // While one of these panes is shown the answer is false and PaneCheck is not run.
        if (rMain.PaneShown(LUMNavPane::TaskHeadingAssess) || rMain.PaneShown(LUMNavPane::TaskHeadingCrossWalkCurr) ||
            rMain.PaneShown(LUMNavPane::TaskHeadingCrossWalkAsgn))
            return false;
        return rMain.PaneCheck(this);
    });
}

bool LUMNavTaskHeading::DeleteAllowed()
{
    return !LUMNavTaskListProtected();
}

void LUMNavTaskHeading::MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown)
{
    if (LUMNavTaskListProtected()) {
        ButtonEnable(pUp, false);
        ButtonEnable(pDown, false);
        return;
    }
    const LUMNavPtr tSelf = NavPtr();
    LUMNavTaskHeading* pFound = nullptr;
    // The tree is searched only when the heading is already first in its topic. bNeedHeading is
    // false because a heading lands directly under a topic, and pFound merely receives the unused
    // result.
    ButtonEnable(pUp, !pCategory->IsFirst(tSelf) ||
                          LUMNavTaskPrevAcceptCategory(TreeView(), pCategory, pFound, false, false) != nullptr);
    ButtonEnable(pDown, !pCategory->IsLast(tSelf) ||
                            LUMNavTaskNextAcceptCategory(TreeView(), pCategory, pFound, false, false) != nullptr);
}

bool LUMNavTaskHeading::NewAllowed()
{
    return !LUMNavTaskListProtected() && FirstOfType(pCategory, selLUMNavTaskHeadingNew) != nullptr;
}

void LUMNavTaskHeading::ItemNew()
{
    LUMNavItem* p = FirstOfType(pCategory, selLUMNavTaskHeadingNew);
    // Throws when the placeholder is missing, so NewAllowed should be asked first.
    if (p == nullptr)
        throw new QLXFatalError(TEXT("LUMNavTaskHeading::ItemNew()"), TEXT("i>=pTaskCategory->vItems.size()"));
    LUMNavMain().ItemSelect(p);
}

void LUMNavTaskHeading::AddLastMoved(LUMNavTaskItem* pItem)
{
    // Unlike AddMoved for headings, this neither sets bold nor calls InitFields.
    vItems.push_back(pItem);
    Place(pItem, true);
    SortItems();
}

void LUMNavTaskHeading::AddFirstMoved(LUMNavTaskItem* pItem)
{
    vItems.push_back(pItem);
    PlaceAfter(pItem, nullptr);
    SortItems();
}

// ---- item

void LUMNavTaskItem::Delete()
{
    LUMNavFamilyItem::Delete();
    Course()->AssignTaskNumbers();
}

bool LUMNavTaskItem::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    return LUMNavLeave(pNewItem, [this] {
        // PaneCheck runs only when SelectSuspended returns pmEdit; otherwise the answer is false
        // at once.
        return LUMNavMain().SelectSuspended() == pmEdit && LUMNavMain().PaneCheck(this);
    });
}

bool LUMNavTaskItem::DeleteAllowed()
{
    return !LUMNavTaskListProtected();
}

void LUMNavTaskItem::MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown)
{
    if (LUMNavTaskListProtected()) {
        ButtonEnable(pUp, false);
        ButtonEnable(pDown, false);
        return;
    }
    const LUMNavPtr tSelf = NavPtr();
    LUMNavTaskCategory* pCategory = pHeading->TaskCategory();
    // Tries a sibling heading first, then a heading in another topic. For the last item of topic
    // T1's last heading, if T2 has no headings and T3 has an unflagged one, T2 is skipped and the
    // down button is enabled. bMustExist is false throughout, so a dead end disables the button
    // instead of throwing.
    auto fAcross = [&](bool bUp) {
        if (bUp ? LUMNavTaskPrevAcceptHeading(TreeView(), pHeading, false) != nullptr
                : LUMNavTaskNextAcceptHeading(TreeView(), pHeading, false) != nullptr)
            return true;
        LUMNavTaskHeading* pFound = nullptr;
        return (bUp ? LUMNavTaskPrevAcceptCategory(TreeView(), pCategory, pFound, false, true)
                    : LUMNavTaskNextAcceptCategory(TreeView(), pCategory, pFound, false, true)) != nullptr;
    };
    ButtonEnable(pUp, !pHeading->IsFirst(tSelf) || fAcross(true));
    ButtonEnable(pDown, !pHeading->IsLast(tSelf) || fAcross(false));
}

bool LUMNavTaskItem::NewAllowed()
{
    return !LUMNavTaskListProtected() && FirstOfType(pHeading, selLUMNavTaskItemNew) != nullptr;
}

LUMNavTaskCategory* LUMNavTaskItem::TaskCategory()
{
    return pHeading->TaskCategory();
}

void LUMNavTaskItem::ItemNew()
{
    // The placeholder is looked up under the item's own heading, so the new item becomes a sibling
    // of this one.
    LUMNavItem* p = FirstOfType(pHeading, selLUMNavTaskItemNew);
    if (p == nullptr)
        throw new QLXFatalError(TEXT("LUMNavTaskItem::ItemNew()"), TEXT("i>=pTaskHeading->vItems.size()"));
    LUMNavMain().ItemSelect(p);
}
