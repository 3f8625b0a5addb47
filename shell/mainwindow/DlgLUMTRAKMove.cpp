// Moving task nodes one step up or down and combining the topics of one
// description.  Only the task family moves.  Every move is one step among
// the node's siblings or, at the edge of its parent, across into the nearest
// parent that takes children, landing on that parent's edge: so the reverse
// step always brings a node back where it was, which is how the move's undo
// record undoes it.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXLogTest.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgLUMTRAKMove.h"

namespace {

// Null unless DlgCombineFaultSet has put a function here; Combine then calls it after each heading
// it takes out.
DlgCombineFaultFn pCombineFault = nullptr;

// The node's index among the owner's children; size() when it is none.
size_t IndexIn(LUMNavItem* pOwner, LUMNavItem* pNode)
{
    const std::vector<LUMNavItem*>& v = pOwner->Children();
    size_t i = 0;
    while (i < v.size() && v[i] != pNode)
        ++i;
    return i;
}

void Renumber(LUMNavCourse* pCourse)
{
    pCourse->SortTasks();
    pCourse->AssignTaskNumbers();
}

} // namespace

DlgCombineFaultFn DlgCombineFaultSet(DlgCombineFaultFn pFault) noexcept
{
    DlgCombineFaultFn pOld = pCombineFault;
    pCombineFault = pFault;
    return pOld;
}

// rHeading carries a second result: MoveStep passes a dummy when a heading moves, and reads it
// instead of the returned category when an item moves.
LUMNavTaskCategory* DlgLUMTRAK::PrevAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                                   LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading)
{
    return LUMNavTaskPrevAcceptCategory(pTree, pCategory, rHeading, bMustExist, bNeedHeading);
}

LUMNavTaskCategory* DlgLUMTRAK::NextAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                                   LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading)
{
    return LUMNavTaskNextAcceptCategory(pTree, pCategory, rHeading, bMustExist, bNeedHeading);
}

LUMNavTaskHeading* DlgLUMTRAK::PrevAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist)
{
    return LUMNavTaskPrevAcceptHeading(pTree, pHeading, bMustExist);
}

LUMNavTaskHeading* DlgLUMTRAK::NextAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist)
{
    return LUMNavTaskNextAcceptHeading(pTree, pHeading, bMustExist);
}

void DlgLUMTRAK::MoveUp()
{
    MoveStep(true);
}

void DlgLUMTRAK::MoveDown()
{
    MoveStep(false);
}

// Finds out whether the selected node has room among its siblings (swap), must change its parent
// (cross) or cannot move, in which case nothing changes and no record is made. Example: the first
// heading of the second category moves up and becomes the last of the first category, if that one
// accepts it; a step down then finds it last and takes it back to the first place of the second.
void DlgLUMTRAK::MoveStep(bool bUp)
{
    const TCHAR* pLocation = bUp ? TEXT("DlgLUMTRAK::MoveUp()") : TEXT("DlgLUMTRAK::MoveDown()");
    // p is a copy, since ItemSelect below changes the selection while p must go on naming the
    // moved node.
    const LUMNavPtr p = CurrentSelection();
    LUMNavItem* pNode = p.Item();
    LUMNavTreeView* pTree = pNavTree;

    // One place among the siblings: the tree item moves and the owner's
    // children follow the tree.
    auto swap = [&](LUMNavFamilyOwner* pOwner, LUMNavCourse* pCourse) {
        // The old place has to be read before the tree changes, because the undo record is made
        // from it afterwards.
        const LUMNavLoc tBefore = p.NavLoc();
        Enable(false, p);
        if (bUp)
            pTree->MoveUp(pNode);
        else
            pTree->MoveDown(pNode);
        pOwner->SortItems();
        Renumber(pCourse);
        Enable(true, p);
        ItemSelect(pNode);
        // UndoPush with null empties the stack, which is how ItemDelete uses it, so a missing
        // record must not be pushed.
        if (LUMUndo* pRecord = LUMUndoMoveFactory::Make(p, tBefore))
            UndoPush(pRecord);
    };
    // Across into another parent; fLand detaches nothing, it only inserts.
    auto cross = [&](LUMNavItem* pParent, LUMNavCourse* pCourse, auto&& fLand) {
        const LUMNavLoc tBefore = p.NavLoc();
        ItemSelect(pParent);
        // The qualified call runs the base class's Delete and not an override of the node's kind.
        // The node has to outlive it, since fLand inserts the same object again.
        pNode->LUMNavItem::Delete();
        fLand();
        Renumber(pCourse);
        ItemSelect(pNode);
        // Taken anew after the landing, so that the record pairs the node's new place with its old
        // location.
        const LUMNavPtr tMoved = pNode->NavPtr();
        if (LUMUndo* pRecord = LUMUndoMoveFactory::Make(tMoved, tBefore))
            UndoPush(pRecord);
    };

    switch (p.eSelectionType) {
    case selLUMNavTaskCategory: {
        LUMNavTaskCategory* pCategory = p;
        LUMNavTaskCategoryList* pList = pCategory->TaskCategoryList();
        const size_t i = IndexIn(pList, pNode);
        const size_t n = pList->ChildCount();
        if (i >= n)
            throw new QLXFatalError(pLocation, TEXT("iItem>=pLUMNavTaskCategoryList->vItems.size()"));
        // Moving down also needs a category as the next sibling, as the list may hold other kinds:
        // with three categories and one other node after them, the category at index 2 has a next
        // sibling and still stays. A category at the edge has no other parent to cross into.
        const bool bCan = bUp ? i >= 1
                              : i + 1 < n && pList->Item(static_cast<unsigned>(i + 1))->SelectionType() ==
                                                 selLUMNavTaskCategory;
        if (bCan)
            swap(pList, pCategory->Course());
        return;
    }
    case selLUMNavTaskHeading: {
        LUMNavTaskHeading* pHeading = p;
        LUMNavTaskCategory* pCategory = pHeading->TaskCategory();
        const size_t i = IndexIn(pCategory, pNode);
        const size_t n = pCategory->ChildCount();
        if (i >= n)
            throw new QLXFatalError(pLocation, TEXT("iItem>=pLUMNavTaskCategory->vItems.size()"));
        // The conditional operator binds last, so the index test belongs to the downward case
        // only.
        if (bUp ? !pCategory->IsFirst(p) : !pCategory->IsLast(p) && i + 1 < n) {
            swap(pCategory, pCategory->Course());
            return;
        }
        LUMNavTaskHeading* pUnused = nullptr;
        LUMNavTaskCategory* pTo = bUp ? PrevAcceptCategory(pTree, pCategory, pUnused, true, false)
                                      : NextAcceptCategory(pTree, pCategory, pUnused, true, false);
        if (pTo == nullptr)
            return;
        cross(pCategory, pCategory->Course(), [&] {
            // The new parent is set before the insert. Moving up lands at the end of the target
            // and moving down at its start, which keeps the step reversible.
            pHeading->TaskCategorySet(pTo);
            if (bUp)
                pTo->AddBold(pHeading);
            else
                pTo->AddFirstBold(pHeading);
        });
        return;
    }
    case selLUMNavTaskItem: {
        LUMNavTaskItem* pItem = p;
        LUMNavTaskHeading* pHeading = pItem->TaskHeading();
        LUMNavTaskCategory* pCategory = pHeading->TaskCategory();
        const size_t i = IndexIn(pHeading, pNode);
        const size_t n = pHeading->ChildCount();
        if (i >= n)
            throw new QLXFatalError(pLocation, TEXT("iItem>=pLUMNavTaskHeading->vItems.size()"));
        if (bUp ? !pHeading->IsFirst(p) : !pHeading->IsLast(p) && i + 1 < n) {
            swap(pHeading, pCategory->Course());
            return;
        }
        LUMNavTaskHeading* pTo = nullptr;
        const LUMNavPtr tHeading = pHeading->NavPtr();
        // A neighbouring heading in the same category is tried first; the search goes on to other
        // categories only when that gives none.
        if (bUp ? !pCategory->IsFirst(tHeading) : !pCategory->IsLast(tHeading))
            pTo = bUp ? PrevAcceptHeading(pTree, pHeading, true) : NextAcceptHeading(pTree, pHeading, true);
        if (pTo == nullptr) {
            LUMNavTaskCategoryList* pList = pCategory->TaskCategoryList();
            const LUMNavPtr tCategory = pCategory->NavPtr();
            if (bUp ? !pList->IsFirst(tCategory) : !pList->IsLast(tCategory)) {
                // The returned category is not needed, as the heading to land under comes back
                // through pTo. If pTo is still null afterwards there is no place to go, and
                // nothing has been changed yet.
                if (bUp)
                    PrevAcceptCategory(pTree, pCategory, pTo, true, true);
                else
                    NextAcceptCategory(pTree, pCategory, pTo, true, true);
            }
        }
        if (pTo == nullptr)
            return;
        cross(pHeading, pCategory->Course(), [&] {
            pItem->TaskHeadingSet(pTo);
            if (bUp)
                pTo->AddLastMoved(pItem);
            else
                pTo->AddFirstMoved(pItem);
        });
        return;
    }
    default:
        throw new QLXFatalError(pLocation, TEXT("Illegal Pointer Type: %d"), static_cast<int>(p.eSelectionType));
    }
}

// Gathers the headings of the categories that share the selected one's description, case ignored,
// under the selected one and deletes the others. It works in three passes: take the headings out,
// insert them, delete the emptied categories. Example: with the categories Safety (h1), Tools (h2)
// and SAFETY (h3) and the third selected, that one ends with h1 and h3, and the first is gone.
void DlgLUMTRAK::Combine()
{
    const LUMNavPtr p = CurrentSelection();
    if (p.eSelectionType != selLUMNavTaskCategory)
        return;
    LUMNavTaskCategory* pInto = p;
    LUMNavTaskCategoryList* pList = pInto->TaskCategoryList();
    LUMNavCourse* pCourse = pInto->Course();
    const std::wstring tDescription = pInto->Task()->Description();

    // An edit still in the pane belongs before the snapshot, or one undo
    // would silently take it back too.
    Enable(false, p);
    QLXString tText = TEXT("Combine Topics: ");
    tText += tDescription.c_str();
    LUMUndo* pSnapshot = LUMUndoCourseFactory::Make(tText.c_str());

    // From the first change on, a failure still leaves the snapshot on the
    // stack, so that one undo returns the task list as it was.
    try {
        std::vector<LUMNavTaskHeading*> vMoved;
        std::vector<LUMNavTaskCategory*> vEmptied;
        const std::vector<LUMNavItem*> vCategories = pList->Children();
        for (LUMNavItem* pAt : vCategories) {
            if (pAt->SelectionType() != selLUMNavTaskCategory)
                continue;
            auto* pCategory = static_cast<LUMNavTaskCategory*>(pAt);
            if (_wcsicmp(pCategory->Task()->Description().c_str(), tDescription.c_str()) != 0)
                continue;
            if (pCategory != pInto)
                Enable(false, pCategory->NavPtr());
            // A copy of the list, because the Delete below takes nodes out of the children being
            // walked.
            const std::vector<LUMNavItem*> vChildren = pCategory->Children();
            for (LUMNavItem* pChild : vChildren) {
                if (pChild->SelectionType() != selLUMNavTaskHeading)
                    continue;
                // The headings of pInto are taken out too, so all of them go back in list order
                // and not with pInto's own ones first.
                pChild->LUMNavItem::Delete();
                vMoved.push_back(static_cast<LUMNavTaskHeading*>(pChild));
                // The count runs on across the categories, and an exception thrown from here takes
                // the catch path below.
                if (pCombineFault != nullptr)
                    pCombineFault(static_cast<int>(vMoved.size()));
            }
            if (pCategory != pInto)
                vEmptied.push_back(pCategory);
        }
        for (LUMNavTaskHeading* pHeading : vMoved) {
            pHeading->TaskCategorySet(pInto);
            pInto->AddBold(pHeading);
        }
        // pInto is never in this list. Deleting the task and removing the tree item both go
        // through the node, so Retire has to come last.
        for (LUMNavTaskCategory* pCategory : vEmptied) {
            pCourse->Course()->Delete(pCategory->Task());
            pCategory->ItemDelete();
            pNavTree->Retire(pCategory);
        }
        Renumber(pCourse);
    } catch (...) {
        if (pSnapshot != nullptr)
            UndoPush(pSnapshot);
        // The rethrow also keeps the push after the try block from adding the same snapshot twice.
        throw;
    }
    Enable(true, p);
    ItemSelect(pInto);
    if (pSnapshot != nullptr)
        UndoPush(pSnapshot);
}

namespace {

// The button's trace line, then the main window it acts on.
DlgLUMTRAK& ButtonMain(const TCHAR* pLocation)
{
    QLXLogTestTrace(TEXT("%s"), pLocation);
    // A click without a main window becomes a fatal error that names the button's method.
    if (pDlgLUMTRAK == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgLUMTRAK==NULL"));
    return *pDlgLUMTRAK;
}

} // namespace

void DlgMoveUp::Click()
{
    ButtonMain(TEXT("DlgMoveUp::Click()")).MoveUp();
}

void DlgMoveDown::Click()
{
    ButtonMain(TEXT("DlgMoveDown::Click()")).MoveDown();
}

void DlgCategoryCombine::Click()
{
    ButtonMain(TEXT("DlgCategoryCombine::Click()")).Combine();
}
