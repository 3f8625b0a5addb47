/*
 * Keeps vItems, an owner's list of children, in step with the order of the tree items. Place
 * expects the new child already at the end of vItems and settles both orders. PlaceAfter and
 * PlaceLast touch just the tree, so an insertion in the middle needs SortItems afterwards.
 * Deletion drains vItems through each child's own Delete.
 */
#include "nav/LUMNavFamily.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "framework/core/QLXError.h"
#include "nav/LUMNavTreeView.h"

LUMNavFamilyOwner::LUMNavFamilyOwner(LUMNavTreeView* pTreeView, LUMNavItem* pParent, ::SelectionType eRecord,
                                     ::SelectionType eOnlyType)
    : LUMNavItem(pTreeView, pParent), eRecordType(eRecord), eOnly(eOnlyType)
{
}

void LUMNavFamilyOwner::SortItems()
{
    const TCHAR* pLocation = TEXT("LUMNavFamilyOwner::SortItems()");
    const std::unordered_set<LUMNavItem*> sItems(vItems.begin(), vItems.end());
    std::vector<LUMNavItem*> vNew;
    vNew.reserve(vItems.size());
    LUMNavTreeView* pTree = TreeView();
    for (QLXDlgTreeViewItem* p = pTree->FirstChild(this); p != nullptr; p = pTree->Next(p)) {
        auto* pChild = static_cast<LUMNavItem*>(p);
        if (eOnly != selNone && pChild->SelectionType() != eOnly)
            continue;
        if (sItems.count(pChild) == 0)
            throw new QLXFatalError(pLocation, TEXT("i>=vItems.size()"));
        vNew.push_back(pChild);
    }
    // The loop catches a tree child that vItems lacks; the count catches the reverse. The swap
    // comes after both checks, so a throw leaves vItems as it was.
    if (vNew.size() != vItems.size())
        throw new QLXFatalError(pLocation, TEXT("Not All Items Found: %u, %u"), static_cast<unsigned>(vItems.size()),
                                static_cast<unsigned>(vNew.size()));
    vItems.swap(vNew);
}

bool LUMNavFamilyOwner::IsFirst(const LUMNavPtr& ptr) const
{
    return !vItems.empty() && vItems.front()->NavPtr() == ptr;
}

bool LUMNavFamilyOwner::IsLast(const LUMNavPtr& ptr) const
{
    if (vItems.empty())
        return false;
    // With record, record, placeholder, i steps from 2 to 1 and the second record counts as last.
    size_t i = vItems.size() - 1;
    while (i > 0 && vItems[i]->SelectionType() != eRecordType)
        i--;
    return vItems[i]->NavPtr() == ptr;
}

void LUMNavFamilyOwner::Place(LUMNavItem* pChild, bool bBeforeTail)
{
    if (!bBeforeTail) {
        PlaceLast(pChild);
        return;
    }
    // vItems follows the tree, the new child last: it goes after the last
    // record node before it, past the owner's placeholder and tail nodes,
    // and moves there in vItems too, which so follows the tree again.
    size_t iAt = 0;
    // The search starts below the new child. For A, B, placeholder, C the record B sets iAt to 2,
    // so C goes after B and the rotation gives A, B, C, placeholder.
    for (size_t i = vItems.size() - 1; i-- > 0;) {
        if (vItems[i] != pChild && vItems[i]->SelectionType() == eRecordType) {
            iAt = i + 1;
            break;
        }
    }
    if (iAt > 0)
        TreeView()->AddAfter(pChild, vItems[iAt - 1]);
    else
        TreeView()->AddFirst(pChild);
    if (!vItems.empty() && vItems.back() == pChild)
        std::rotate(vItems.begin() + static_cast<std::ptrdiff_t>(iAt), vItems.end() - 1, vItems.end());
}

void LUMNavFamilyOwner::PlaceAfter(LUMNavItem* pChild, LUMNavItem* pAfter)
{
    if (pAfter != nullptr)
        TreeView()->AddAfter(pChild, pAfter);
    else
        TreeView()->AddFirst(pChild);
}

void LUMNavFamilyOwner::PlaceLast(LUMNavItem* pChild)
{
    TreeView()->AddLast(pChild);
}

void LUMNavFamilyOwner::DeleteChildren()
{
    while (!vItems.empty()) {
        LUMNavItem* pChild = vItems.front();
        pChild->Delete();
        // Delete must take the child out of vItems itself; one still in front would keep the loop
        // running forever. Retire waits until pChild is no longer needed here.
        if (!vItems.empty() && vItems.front() == pChild)
            throw new QLXFatalError(TEXT("LUMNavFamilyOwner::DeleteChildren()"), TEXT("Child not removed: %s"),
                                    pChild->Label());
        TreeView()->Retire(pChild);
    }
}
