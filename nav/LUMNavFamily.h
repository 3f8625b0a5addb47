// The element-family pattern of the navigation tree: a list node whose
// children are categories, whose children are headings, whose children are
// items, each level ending in an optional placeholder node ("New ... ...").
// The task list is one family; the curriculum, assignment, gap, grid and
// articulation lists are others.  A family is a traits class Tr and seven
// node classes that derive from the templates below and add what is their
// own (labels of their kind, pane checks, typed accessors, permissions).
//
// Tr provides:
//   Record                       the element record class
//   List, CategoryNew, Category, HeadingNew, Heading, ItemNew, Item
//                                the family's seven node classes
//   HeadingMenu, ItemMenu        the family's LUMNavContextMenu<T> instance
//                                for that level, or void for none
//   selList, selCategoryNew, selCategory, selHeadingNew, selHeading,
//   selItemNew, selItem          the selection types of the seven classes
//   kBeforeTail                  a new child goes before its owner's trailing
//                                nodes (placeholder, level nodes), not last
//   static std::vector<Record*>& Records(LUMTRAKCourse&)
//   static bool IsCategory(const Record&)   a category record
//   static bool IsHeading(const Record&)    a heading record (not a category)
//   static bool NoChildren(const Record&)   the record takes no children
//   static bool ItemBold(const Record&)     an item node is shown bold
//   static bool Placeholders(LUMTRAKCourse&)  the build gives categories and
//                                headings their placeholders
//   static Record* Forced(LUMTRAKCourse&, bool bCategory)  a new record image
//                                for a forced category or heading (never
//                                added to the course)
//   static std::wstring Label(const Record&)  the label of a record node
//
// Forced nodes: a heading met before any category gets a "Forced Category",
// an item met before any heading of its category a "Forced Heading".  The
// node owns its record, which never joins the course: the sort walks pass
// over it and deleting the node deletes only its children's records.
//
// Every node hands its LUMNavItem part to the tree view and to vItems: a
// heading or item with a cross-walk menu has the menu as its first base.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavItem.h"

class LUMNavCourse;
class LUMTRAKCourse;

// The first base of a heading or item whose family has no cross-walk menu.
class LUMNavNoContextMenu {};

enum class LUMNavCrossWalkOp { Copy, Cut, Delete, Paste, MenuUpdate };

// The cross-walk operation of a heading or item: its level's menu M, or
// LUMNavItem's default when the level has none (M void).
template <class M, class R>
void LUMNavFamilyCrossWalk(LUMNavCrossWalkOp eOp, R* pRecord, LUMNavItem& rNode,
                           const LUMNavCrossWalkMenu* pItems = nullptr);

template <class M>
using LUMNavMenuBase = std::conditional_t<std::is_void_v<M>, LUMNavNoContextMenu, M>;

// What the four owner levels (list, category, heading) share: their record
// children in vItems, kept in tree order.
class LUMNavFamilyOwner : public LUMNavItem {
public:
    using LUMNavItem::LUMNavItem;

    // vItems again in the order of the tree items; with eOnly set only
    // children of that type count (a list skips its tail nodes).  Linear.
    void SortItems();
    // Whether ptr is the first child, or the last child of the record type
    // eRecord (trailing nodes of other types are stepped over).
    bool IsFirst(const LUMNavPtr& ptr) const;
    bool IsLast(const LUMNavPtr& ptr) const;

protected:
    LUMNavFamilyOwner(LUMNavTreeView* pTreeView, LUMNavItem* pParent, ::SelectionType eRecordType, ::SelectionType eOnly);

    // The tree item of a child just appended to vItems: after the last
    // record node before it (first when none), or with bBeforeTail false last;
    // vItems then is in tree order again (as after SortItems).
    void Place(LUMNavItem* pChild, bool bBeforeTail);
    // Inserts a child after pAfter, or first when null.
    void PlaceAfter(LUMNavItem* pChild, LUMNavItem* pAfter);
    void PlaceLast(LUMNavItem* pChild);
    // Deletes the children's tree items and adds them again in vItems order;
    // fAdded runs for each child once its item is back.
    template <class F>
    void Recreate(F&& fAdded);
    // The children's Delete, first child first, until none is left; each
    // is destroyed once the command returns.
    void DeleteChildren();

    ::SelectionType eRecordType;
    ::SelectionType eOnly;
};

template <class Tr>
class LUMNavFamilyList : public LUMNavFamilyOwner {
public:
    using Record = typename Tr::Record;

    LUMNavFamilyList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse);

    // Appends the category and its record to the course; the tree item goes
    // before the list's tail nodes.  No re-sort.
    void Add(typename Tr::Category* pCategory);
    // The same after pAfter (first when null), then SortItems.  bJoin false:
    // the caller adds the record to the course itself, with its children's
    // (LUMTRAKCourse::Add of them all).
    void AddAfter(typename Tr::Category* pCategory, LUMNavItem* pAfter, bool bJoin = true);
    // Detaches every category, then the tail nodes (PruneTail).
    void Prune();
    LUMNavCourse* Course() const noexcept { return pLUMNavCourse; }

    // Builds the subtree from the course's records (file order).
    void InitFields() override;
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;

protected:
    // After the categories: the list's own placeholder and other nodes.
    virtual void TailBuild() {}
    // Deletes their tree items, destroys them and forgets them.
    virtual void TailPrune() {}
    // Detaches a tail node the list holds in pField and hands it to the
    // tree view for destruction.
    template <class N>
    void TailDrop(N*& pField);

    LUMNavCourse* pLUMNavCourse;
};

// A category or heading: its record children (Child) and its placeholder
// (ChildNew).  A child's record joins the course with the child.
template <class Tr, class Child, class ChildNew>
class LUMNavFamilyParent : public LUMNavFamilyOwner {
public:
    using LUMNavFamilyOwner::LUMNavFamilyOwner;

    // Before the placeholder (kBeforeTail) or last.
    void Add(Child* pChild) { Adopt(pChild, Tr::kBeforeTail ? 0 : 2, nullptr); }
    // The placeholder, last; no record.
    void Add(ChildNew* pPlaceholder)
    {
        vItems.push_back(pPlaceholder);
        PlaceLast(pPlaceholder);
    }
    // After pAfter, first when it is null; bJoin as the list's.
    void AddAfter(Child* pChild, LUMNavItem* pAfter, bool bJoin = true) { Adopt(pChild, 1, pAfter, bJoin); }
    // Last, after the placeholder too.
    void AddLastEx(Child* pChild) { Adopt(pChild, 2, nullptr); }
    // The same for a child whose record the caller adds to the course
    // itself, with its siblings' (LUMTRAKCourse::Add of them all).
    void AddLastJoining(Child* pChild) { Adopt(pChild, 2, nullptr, false); }

private:
    // ePlace 0: before the tail, 1: after pAfter (then SortItems), 2: last.
    // vItems follows the tree at each end: a child placed last or before
    // the tail takes its place there without a walk of the tree.
    void Adopt(Child* pChild, int ePlace, LUMNavItem* pAfter, bool bJoin = true)
    {
        vItems.push_back(pChild);
        // A forced node's record never joins the course.
        bool bForced = false;
        if constexpr (requires { pChild->IsForced(); })
            bForced = pChild->IsForced();
        if (!bForced && bJoin)
            pChild->Course()->Course()->Add(pChild->Rec());
        if (ePlace == 0) {
            Place(pChild, true);
        } else if (ePlace == 1) {
            PlaceAfter(pChild, pAfter);
            SortItems();
        } else {
            PlaceLast(pChild);
        }
    }
};

template <class Tr>
class LUMNavFamilyCategory
    : public LUMNavFamilyParent<Tr, typename Tr::Heading, typename Tr::HeadingNew> {
public:
    using Record = typename Tr::Record;

    LUMNavFamilyCategory(LUMNavTreeView* pTreeView, typename Tr::List* pList, Record* pRecord);
    ~LUMNavFamilyCategory() override;

    typename Tr::List* List() const noexcept { return pList; }
    LUMNavCourse* Course() const noexcept { return pList->Course(); }
    Record* Rec() const noexcept { return pRecord; }
    bool IsForced() const noexcept { return pForced != nullptr; }
    // The node holds its record itself (a forced category).
    void ForcedSet() noexcept { pForced.reset(pRecord); }

    const TCHAR* Label() override;
    using LUMNavItem::Delete;
    // The headings' Delete, then this node's detach and its record's removal.
    void Delete() override;
    void Select(bool bSelected) override;
    // The headings' tree items again, with their items, bold as built.
    void InitFields() override;
    bool TaskFlag() override { return Tr::NoChildren(*pRecord); }
    bool HasRecord() override { return false; }
    LUMNavPtr NavPtr() override;

protected:
    typename Tr::List* pList;
    Record* pRecord;
    std::wstring sLabel;
    std::unique_ptr<Record> pForced;
};

template <class Tr>
class LUMNavFamilyHeading : public LUMNavMenuBase<typename Tr::HeadingMenu>,
                            public LUMNavFamilyParent<Tr, typename Tr::Item, typename Tr::ItemNew> {
public:
    using Record = typename Tr::Record;
    using Menu = typename Tr::HeadingMenu;
    static constexpr bool kMenu = !std::is_void_v<Menu>;

    LUMNavFamilyHeading(LUMNavTreeView* pTreeView, typename Tr::Category* pCategory, Record* pRecord);
    ~LUMNavFamilyHeading() override;
    // Moves the heading under another category (no tree change).
    void CategorySet(typename Tr::Category* pCategory);

    typename Tr::Category* Category() const noexcept { return pCategory; }
    LUMNavCourse* Course() const;
    Record* Rec() const noexcept { return pRecord; }
    bool IsForced() const noexcept { return pForced != nullptr; }
    void ForcedSet() noexcept { pForced.reset(pRecord); }

    const TCHAR* Label() override;
    QLXMenu* ContextMenu() override;
    using LUMNavItem::Delete;
    void Delete() override;
    void Select(bool bSelected) override;
    // The items' tree items again, bold as built.
    void InitFields() override;
    void CrossWalkCopy() override;
    void CrossWalkCut() override;
    void CrossWalkDelete() override;
    void CrossWalkMenuUpdate(const LUMNavCrossWalkMenu& rItems) override;
    void CrossWalkPaste() override;
    bool TaskFlag() override { return Tr::NoChildren(*pRecord); }
    bool HasRecord() override { return false; }
    LUMNavPtr NavPtr() override;

protected:
    typename Tr::Category* pCategory;
    Record* pRecord;
    std::wstring sLabel;
    std::unique_ptr<Record> pForced;
};

template <class Tr>
class LUMNavFamilyItem : public LUMNavMenuBase<typename Tr::ItemMenu>, public LUMNavItem {
public:
    using Record = typename Tr::Record;
    using Menu = typename Tr::ItemMenu;
    static constexpr bool kMenu = !std::is_void_v<Menu>;

    LUMNavFamilyItem(LUMNavTreeView* pTreeView, typename Tr::Heading* pHeading, Record* pRecord);

    // Moves the item under another heading (no tree change).
    void HeadingSet(typename Tr::Heading* pHeading);
    typename Tr::Heading* Heading() const noexcept { return pHeading; }
    LUMNavCourse* Course() const;
    Record* Rec() const noexcept { return pRecord; }

    const TCHAR* Label() override;
    QLXMenu* ContextMenu() override;
    using LUMNavItem::Delete;
    // Detaches the node and removes its record from the course.
    void Delete() override;
    void Select(bool bSelected) override;
    void CrossWalkCopy() override;
    void CrossWalkCut() override;
    void CrossWalkDelete() override;
    void CrossWalkMenuUpdate(const LUMNavCrossWalkMenu& rItems) override;
    void CrossWalkPaste() override;
    bool HasRecord() override { return true; }
    LUMNavPtr NavPtr() override;

protected:
    typename Tr::Heading* pHeading;
    Record* pRecord;
    std::wstring sLabel;
};

// A placeholder: the last node of its owner, whose pane makes a new record.
// O is the family's list, category or heading class, Self the class itself.
template <class Tr, class O, class Self>
class LUMNavFamilyNew : public LUMNavItem {
public:
    LUMNavFamilyNew(LUMNavTreeView* pTreeView, O* pOwner);

    O* OwnerNode() const noexcept { return pOwnerNode; }

    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;

protected:
    O* pOwnerNode;
};

// The records of a family's list in tree order: each category, then each of
// its headings followed by that heading's items; forced nodes add nothing.
// Replaces rRecords when they are the course's records in another order,
// else throws pCountFormat (collected, course count) or pMissingFormat (index).
template <class Tr>
void LUMNavFamilySort(typename Tr::List* pList, std::vector<typename Tr::Record*>& rRecords, const TCHAR* pLocation,
                      const TCHAR* pCountFormat, const TCHAR* pMissingFormat);
