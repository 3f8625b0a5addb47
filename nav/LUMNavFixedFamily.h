// The element families whose tree only shows their elements and deletes
// whole categories: gap analysis, mastery grid and articulation.  Nothing
// moves, New is never offered and the build makes no placeholder (the add
// buttons of the new-element panes add their own); a new node goes after
// its owner's last tree child, placeholder or level node included.
//
// The families are the element-family pattern (nav/LUMNavFamily.h) with the
// overrides below.  Tr provides, besides what that pattern asks:
//   static bool CategoryDeletable()          Delete is offered on a category
//   static constexpr bool kHeadingAlwaysChecked
//                                            leaving a heading runs its edit
//                                            pane's check in every pane mode
//                                            (else only in mode 1, the edit page)
//   static const TCHAR* const pItemNewLocation, pItemNewMissing
//                                            an item's ItemNew without an item
//                                            placeholder: location and text
#pragma once

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlgItem.h"
#include "nav/LUMNavFamily.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavMain.h"

// The Move Up and Move Down controls of a pane: never enabled here.
inline void LUMNavFixedMoveOff(QLXDlgItem* pUp, QLXDlgItem* pDown)
{
    if (pUp != nullptr)
        pUp->Enable(false);
    if (pDown != nullptr)
        pDown->Enable(false);
}

// Leaving a node whose edit pane checks its description: always, or only in
// pane mode 1.
template <class N>
bool LUMNavFixedLeave(N* pNode, QLXDlgTreeViewItem* pTarget, bool bAlways)
{
    return LUMNavLeave(pTarget, [&] {
        LUMNavMainWindow& rMain = LUMNavMain();
        return (bAlways || rMain.SelectSuspended() == pmEdit) && rMain.PaneCheck(pNode);
    });
}

template <class Tr>
class LUMNavFixedList : public LUMNavFamilyList<Tr> {
public:
    using LUMNavFamilyList<Tr>::LUMNavFamilyList;
    ~LUMNavFixedList() override { LUMNavTailDestroy(pNew); }

    // The list has no pane: the main window only hears of the selection.
    void Select(bool bSelected) override { LUMNavMain().ItemSelect(bSelected, this); }
    bool NewAllowed() override { return false; }
    // No category placeholder is ever made, so this clears the selection.
    void ItemNew() override { LUMNavMain().ItemSelect(pNew); }
    typename Tr::CategoryNew* New() const noexcept { return pNew; }

protected:
    void TailPrune() override { this->TailDrop(pNew); }

    typename Tr::CategoryNew* pNew = nullptr;
};

template <class Tr>
class LUMNavFixedCategory : public LUMNavFamilyCategory<Tr> {
public:
    using LUMNavFamilyCategory<Tr>::LUMNavFamilyCategory;

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override { return LUMNavFixedLeave(this, pNewItem, true); }
    bool DeleteAllowed() override { return Tr::CategoryDeletable(); }
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override { LUMNavFixedMoveOff(pUp, pDown); }
    bool NewAllowed() override { return false; }
    bool TaskFlag() override { return false; }
    void ItemNew() override { this->pList->ItemNew(); }
};

template <class Tr>
class LUMNavFixedHeading : public LUMNavFamilyHeading<Tr> {
public:
    using LUMNavFamilyHeading<Tr>::LUMNavFamilyHeading;

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override
    {
        return LUMNavFixedLeave(this, pNewItem, Tr::kHeadingAlwaysChecked);
    }
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override { LUMNavFixedMoveOff(pUp, pDown); }
    bool NewAllowed() override { return false; }
    bool TaskFlag() override { return false; }
    void ItemNew() override { this->pCategory->ItemNew(); }
};

template <class Tr>
class LUMNavFixedItem : public LUMNavFamilyItem<Tr> {
public:
    using LUMNavFamilyItem<Tr>::LUMNavFamilyItem;

    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override { return LUMNavFixedLeave(this, pNewItem, false); }
    void MoveTest(QLXDlgItem* pUp, QLXDlgItem* pDown) override { LUMNavFixedMoveOff(pUp, pDown); }
    bool NewAllowed() override { return false; }
    // Selects the heading's item placeholder.
    void ItemNew() override
    {
        LUMNavItem* pOwner = this->pHeading;
        for (unsigned i = 0; i < pOwner->ChildCount(); i++) {
            if (pOwner->Item(i)->SelectionType() == Tr::selItemNew) {
                LUMNavMain().ItemSelect(pOwner->Item(i));
                return;
            }
        }
        throw new QLXFatalError(Tr::pItemNewLocation, TEXT("%s"), Tr::pItemNewMissing);
    }
};

// A placeholder of these families: the pattern's, with the owner it names.
template <class Tr, class O, class Self>
class LUMNavFixedNew : public LUMNavFamilyNew<Tr, O, Self> {
public:
    using LUMNavFamilyNew<Tr, O, Self>::LUMNavFamilyNew;

protected:
    // The owner, or pMissing ("pGapCategory==NULL" ...) when there is none.
    O* Owner(const TCHAR* pLocation, const TCHAR* pMissing) const
    {
        if (this->pOwnerNode == nullptr)
            throw new QLXFatalError(pLocation, TEXT("%s"), pMissing);
        return this->pOwnerNode;
    }
};
