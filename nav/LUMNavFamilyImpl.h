// The bodies of the element-family templates (nav/LUMNavFamily.h).  A
// family's own source file includes this after its node classes are
// complete and instantiates the templates for its traits once:
//     template class LUMNavFamilyList<LUMNavTaskFamily>;   (and the others)
#pragma once

#include <unordered_set>

#include "framework/core/QLXError.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavFamily.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKForcedTask.h"

// A forced category's or heading's record lives outside the course: before
// it shows, an element takes the tasks added since the tree was built, and
// a task gets its (empty) value in every element, whose lookups by task
// would otherwise not find it.
template <class R>
void LUMNavForcedRefsFollow(LUMTRAKCourse& rCourse, R& rRecord)
{
    // The choice is made at compile time: a record type with its own RefsFollow uses that, a task
    // goes to LUMTRAKForcedTaskFollow, and for other types nothing is compiled. Select can
    // therefore call this for a family whose records hold no task values.
    if constexpr (requires { rRecord.RefsFollow(rCourse); })
        rRecord.RefsFollow(rCourse);
    else if constexpr (std::is_same_v<R, LUMTRAKTask>)
        LUMTRAKForcedTaskFollow(rCourse, rRecord);
}

// ---- what the owner levels share

template <class F>
void LUMNavFamilyOwner::Recreate(F&& fAdded)
{
    // The loop walks a copy because vItems is emptied here and filled again by AddLast while the
    // loop runs. The children keep their former order.
    const std::vector<LUMNavItem*> vCopy = vItems;
    vItems.clear();
    for (LUMNavItem* pChild : vCopy) {
        // Only the tree item goes, and only if there is one. The node itself must survive, since
        // it is added again right below.
        if (LUMNavTreeItemLive(*pChild))
            TreeView()->Delete(pChild);
        AddLast(pChild);
        // Called once the child is back in the tree, so the callback can set its bold state or
        // rebuild its own children under the new tree item.
        fAdded(pChild);
    }
}

// ---- what headings and items do with their cross-walk

template <class M, class R>
void LUMNavFamilyCrossWalk(LUMNavCrossWalkOp eOp, R* pRecord, LUMNavItem& rNode, const LUMNavCrossWalkMenu* pItems)
{
    // A void menu class means that the family has no cross-walk of its own at this level, and the
    // node's base class answers. The calls are qualified with LUMNavItem because rNode's own
    // overrides lead here: a plain virtual call would come straight back and never end.
    if constexpr (std::is_void_v<M>) {
        switch (eOp) {
        case LUMNavCrossWalkOp::Copy: rNode.LUMNavItem::CrossWalkCopy(); break;
        case LUMNavCrossWalkOp::Cut: rNode.LUMNavItem::CrossWalkCut(); break;
        case LUMNavCrossWalkOp::Delete: rNode.LUMNavItem::CrossWalkDelete(); break;
        case LUMNavCrossWalkOp::Paste: rNode.LUMNavItem::CrossWalkPaste(); break;
        // Only MenuUpdate reads pItems, so a call with this operation must pass it. The other four
        // leave it at its default.
        case LUMNavCrossWalkOp::MenuUpdate: rNode.LUMNavItem::CrossWalkMenuUpdate(*pItems); break;
        }
    } else {
        // A menu class works on the record and never sees the node. It has to offer all five
        // functions, because all the cases are compiled whichever one runs.
        switch (eOp) {
        case LUMNavCrossWalkOp::Copy: M::Copy(pRecord); break;
        case LUMNavCrossWalkOp::Cut: M::Cut(pRecord); break;
        case LUMNavCrossWalkOp::Delete: M::Delete(pRecord); break;
        case LUMNavCrossWalkOp::Paste: M::Paste(pRecord); break;
        case LUMNavCrossWalkOp::MenuUpdate: M::MenuUpdate(pRecord, *pItems); break;
        }
    }
}

// ---- list

template <class Tr>
LUMNavFamilyList<Tr>::LUMNavFamilyList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse)
    : LUMNavFamilyOwner(pTreeView, pCourse, Tr::selCategory, Tr::selCategory), pLUMNavCourse(pCourse)
{
}

// The record joins the course without the forced test that AddAfter makes, so a forced category
// must not be added this way.
template <class Tr>
void LUMNavFamilyList<Tr>::Add(typename Tr::Category* pCategory)
{
    vItems.push_back(pCategory);
    Course()->Course()->Add(pCategory->Rec());
    Place(pCategory, Tr::kBeforeTail);
}

// With bJoin false the node is placed but the course's records stay as they are.
template <class Tr>
void LUMNavFamilyList<Tr>::AddAfter(typename Tr::Category* pCategory, LUMNavItem* pAfter, bool bJoin)
{
    vItems.push_back(pCategory);
    // A forced topic's record never joins the course.
    if (!pCategory->IsForced() && bJoin)
        Course()->Course()->Add(pCategory->Rec());
    // The category was appended to vItems wherever pAfter stands, so the tree position is set
    // first and SortItems runs last.
    PlaceAfter(pCategory, pAfter);
    SortItems();
}

// Tail nodes are held in fields of their own, so pruning the children does not cover them.
// TailPrune is the hook through which a list drops them.
template <class Tr>
void LUMNavFamilyList<Tr>::Prune()
{
    PruneChildren();
    TailPrune();
}

// Takes the field by reference so that it can be cleared. A null field is ignored, so dropping
// twice does no harm.
template <class Tr>
template <class N>
void LUMNavFamilyList<Tr>::TailDrop(N*& pField)
{
    if (pField == nullptr)
        return;
    N* p = pField;
    // Cleared before the tree item goes: code that runs during the delete and looks at the field
    // then finds null and not a node on its way out.
    pField = nullptr;
    TreeView()->Delete(p);
    // Comes last, because the node has to stay valid while its tree item is being deleted.
    TreeView()->Retire(p);
}

// Turns the course's flat record list into three levels in one pass, keeping the open category and
// heading as it goes. Missing levels are filled with forced nodes. For example, the records item
// A, category B, item C become a forced category with a forced heading holding A, then B with a
// forced heading holding C.
template <class Tr>
void LUMNavFamilyList<Tr>::InitFields()
{
    LUMTRAKCourse& rCourse = *Course()->Course();
    const bool bPlaceholders = Tr::Placeholders(rCourse);
    typename Tr::Category* pCategory = nullptr;
    typename Tr::Heading* pHeading = nullptr;
    // Ends the open heading. The placeholder is made only now so that it stands after the last
    // item. With no heading open this changes nothing, so the other steps can call it freely.
    auto fHeadingClose = [&]() {
        if (pHeading != nullptr && bPlaceholders && !Tr::NoChildren(*pHeading->Rec()))
            pHeading->LUMNavItem::AddLast(new typename Tr::ItemNew(TreeView(), pHeading));
        pHeading = nullptr;
    };
    auto fCategoryClose = [&]() {
        // The heading must close first. If it stayed open, items after the next category would
        // still be hung under the old heading.
        fHeadingClose();
        if (pCategory != nullptr && bPlaceholders && !Tr::NoChildren(*pCategory->Rec()))
            pCategory->LUMNavItem::AddLast(new typename Tr::HeadingNew(TreeView(), pCategory));
        pCategory = nullptr;
    };
    auto fCategoryOpen = [&](Record* pRecord, bool bForced) {
        fCategoryClose();
        // The cast holds because a family's list object is always created as its Tr::List, the
        // class derived from this template.
        pCategory = new typename Tr::Category(TreeView(), static_cast<typename Tr::List*>(this), pRecord);
        if (bForced)
            pCategory->ForcedSet();
        // Bold before the add: the tree item is made bold, no second message.
        TreeView()->ItemBold(pCategory, !bForced);
        LUMNavItem::AddLast(pCategory);
    };
    auto fHeadingOpen = [&](Record* pRecord, bool bForced) {
        // Closes only the heading: the category stays open and receives the new one. A category
        // must be open by now, since pCategory is used unchecked.
        fHeadingClose();
        pHeading = new typename Tr::Heading(TreeView(), pCategory, pRecord);
        if (bForced)
            pHeading->ForcedSet();
        TreeView()->ItemBold(pHeading, !bForced);
        pCategory->LUMNavItem::AddLast(pHeading);
    };
    for (Record* pRecord : Tr::Records(rCourse)) {
        // The category test comes first, so a record that passed both tests would count as a
        // category.
        if (Tr::IsCategory(*pRecord)) {
            // A new topic starts without a heading: an item right after it
            // gets a forced heading of its own, never the previous topic's.
            fCategoryOpen(pRecord, false);
        } else if (Tr::IsHeading(*pRecord)) {
            // A heading before the first category gets a forced category. Its record is handed to
            // the node only and is not added to the course here.
            if (pCategory == nullptr)
                fCategoryOpen(Tr::Forced(rCourse, true), true);
            fHeadingOpen(pRecord, false);
        } else {
            if (pCategory == nullptr)
                fCategoryOpen(Tr::Forced(rCourse, true), true);
            if (pHeading == nullptr)
                fHeadingOpen(Tr::Forced(rCourse, false), true);
            auto* pItem = new typename Tr::Item(TreeView(), pHeading, pRecord);
            TreeView()->ItemBold(pItem, Tr::ItemBold(*pRecord));
            pHeading->LUMNavItem::AddLast(pItem);
        }
    }
    // No further record follows to close the last category, so it is closed here, before the tail
    // nodes are built behind it. With no records at all only TailBuild has an effect.
    fCategoryClose();
    TailBuild();
}

// Reports the change to the main window first and then switches the pane for this node. The same
// pair runs on deselecting, with bSelected false.
template <class Tr>
void LUMNavFamilyList<Tr>::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

// LUMNavPtr is built from the concrete node type, which is why this is cast down from the template
// first. The other NavPtr bodies here do the same.
template <class Tr>
LUMNavPtr LUMNavFamilyList<Tr>::NavPtr()
{
    return LUMNavPtr(static_cast<typename Tr::List*>(this));
}

// ---- category

template <class Tr>
LUMNavFamilyCategory<Tr>::LUMNavFamilyCategory(LUMNavTreeView* pTreeView, typename Tr::List* pListNode,
                                               Record* pRecordOf)
    : LUMNavFamilyParent<Tr, typename Tr::Heading, typename Tr::HeadingNew>(pTreeView, pListNode, Tr::selHeading,
                                                                            selNone),
      pList(pListNode), pRecord(pRecordOf)
{
}

template <class Tr>
LUMNavFamilyCategory<Tr>::~LUMNavFamilyCategory() = default;

// Rebuilds the tree items below this category without making new nodes. Headings go on to rebuild
// their own items; a placeholder is merely added again.
template <class Tr>
void LUMNavFamilyCategory<Tr>::InitFields()
{
    this->Recreate([this](LUMNavItem* pChild) {
        // The children may include a placeholder, so the type is tested before the cast to a
        // heading.
        if (pChild->SelectionType() != Tr::selHeading)
            return;
        auto* pHeading = static_cast<typename Tr::Heading*>(pChild);
        // The tree item is a new one, so its bold state has to be set again.
        this->TreeView()->ItemBold(pHeading, !pHeading->IsForced());
        pHeading->InitFields();
    });
}

template <class Tr>
const TCHAR* LUMNavFamilyCategory<Tr>::Label()
{
    // The text is kept in the member because the caller receives a bare pointer. That pointer
    // holds until the next Label call on this node or the node's end.
    sLabel = Tr::Label(*pRecord);
    return sLabel.c_str();
}

// Works from the bottom up: the children reach the course through this node, so they go first. The
// node must outlive LUMNavItem::Delete, as Course() and pRecord are still read after it. A forced
// record is skipped because it was never in the course.
template <class Tr>
void LUMNavFamilyCategory<Tr>::Delete()
{
    this->DeleteChildren();
    LUMNavItem::Delete();
    if (!IsForced())
        Course()->Course()->Delete(pRecord);
}

template <class Tr>
void LUMNavFamilyCategory<Tr>::Select(bool bSelected)
{
    // Done only on selecting, and before the pane is enabled, so that the pane opens on an
    // up-to-date record.
    if (bSelected && IsForced())
        LUMNavForcedRefsFollow(*Course()->Course(), *pRecord);
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

template <class Tr>
LUMNavPtr LUMNavFamilyCategory<Tr>::NavPtr()
{
    return LUMNavPtr(static_cast<typename Tr::Category*>(this));
}

// ---- heading

template <class Tr>
LUMNavFamilyHeading<Tr>::LUMNavFamilyHeading(LUMNavTreeView* pTreeView, typename Tr::Category* pCategoryNode,
                                             Record* pRecordOf)
    : LUMNavFamilyParent<Tr, typename Tr::Item, typename Tr::ItemNew>(pTreeView, pCategoryNode, Tr::selItem, selNone),
      pCategory(pCategoryNode),
      pRecord(pRecordOf)
{
}

template <class Tr>
LUMNavFamilyHeading<Tr>::~LUMNavFamilyHeading() = default;

// The typed pointer and the base class's parent must change together. Otherwise Course() would
// still go through the old category while the tree uses the new one.
template <class Tr>
void LUMNavFamilyHeading<Tr>::CategorySet(typename Tr::Category* pCategoryNode)
{
    pCategory = pCategoryNode;
    this->ParentSet(pCategoryNode);
}

// The heading keeps no course pointer, so a move to another category needs no further update.
// pCategory must not be null.
template <class Tr>
LUMNavCourse* LUMNavFamilyHeading<Tr>::Course() const
{
    return pCategory->Course();
}

// Items are the lowest level, so nothing is rebuilt below them. Their bold state comes from the
// record, not from a forced flag as with headings.
template <class Tr>
void LUMNavFamilyHeading<Tr>::InitFields()
{
    this->Recreate([this](LUMNavItem* pChild) {
        if (pChild->SelectionType() == Tr::selItem)
            this->TreeView()->ItemBold(pChild, Tr::ItemBold(*static_cast<typename Tr::Item*>(pChild)->Rec()));
    });
}

template <class Tr>
const TCHAR* LUMNavFamilyHeading<Tr>::Label()
{
    sLabel = Tr::Label(*pRecord);
    return sLabel.c_str();
}

template <class Tr>
QLXMenu* LUMNavFamilyHeading<Tr>::ContextMenu()
{
    // This must be decided at compile time: with void as the menu class, Menu::ContextMenu() would
    // not compile even in a branch that never runs.
    if constexpr (kMenu)
        return Menu::ContextMenu();
    else
        return LUMNavItem::ContextMenu();
}

// Same order as for a category: the items go first, because they find the course through this
// heading.
template <class Tr>
void LUMNavFamilyHeading<Tr>::Delete()
{
    this->DeleteChildren();
    LUMNavItem::Delete();
    if (!IsForced())
        Course()->Course()->Delete(pRecord);
}

template <class Tr>
void LUMNavFamilyHeading<Tr>::Select(bool bSelected)
{
    if (bSelected && IsForced())
        LUMNavForcedRefsFollow(*Course()->Course(), *pRecord);
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

// This and the other cross-walk overrides only name the operation; LUMNavFamilyCrossWalk chooses
// between the menu class and the base class.
template <class Tr>
void LUMNavFamilyHeading<Tr>::CrossWalkCopy()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Copy, pRecord, *this);
}

template <class Tr>
void LUMNavFamilyHeading<Tr>::CrossWalkCut()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Cut, pRecord, *this);
}

template <class Tr>
void LUMNavFamilyHeading<Tr>::CrossWalkDelete()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Delete, pRecord, *this);
}

template <class Tr>
void LUMNavFamilyHeading<Tr>::CrossWalkMenuUpdate(const LUMNavCrossWalkMenu& rItems)
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::MenuUpdate, pRecord, *this, &rItems);
}

template <class Tr>
void LUMNavFamilyHeading<Tr>::CrossWalkPaste()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Paste, pRecord, *this);
}

template <class Tr>
LUMNavPtr LUMNavFamilyHeading<Tr>::NavPtr()
{
    return LUMNavPtr(static_cast<typename Tr::Heading*>(this));
}

// ---- item

template <class Tr>
LUMNavFamilyItem<Tr>::LUMNavFamilyItem(LUMNavTreeView* pTreeView, typename Tr::Heading* pHeadingNode,
                                       Record* pRecordOf)
    : LUMNavItem(pTreeView, pHeadingNode), pHeading(pHeadingNode), pRecord(pRecordOf)
{
}

// Keeps the typed heading and the base class's parent in step, as CategorySet does one level up.
template <class Tr>
void LUMNavFamilyItem<Tr>::HeadingSet(typename Tr::Heading* pHeadingNode)
{
    pHeading = pHeadingNode;
    this->ParentSet(pHeadingNode);
}

// Climbs from item to heading to category, so it is valid only while both links are set.
template <class Tr>
LUMNavCourse* LUMNavFamilyItem<Tr>::Course() const
{
    return pHeading->Course();
}

template <class Tr>
const TCHAR* LUMNavFamilyItem<Tr>::Label()
{
    sLabel = Tr::Label(*pRecord);
    return sLabel.c_str();
}

template <class Tr>
QLXMenu* LUMNavFamilyItem<Tr>::ContextMenu()
{
    if constexpr (kMenu)
        return Menu::ContextMenu();
    else
        return LUMNavItem::ContextMenu();
}

// No forced test is needed, since the build makes forced records for categories and headings only.
// The heading link must still be intact for Course() after the base class's delete.
template <class Tr>
void LUMNavFamilyItem<Tr>::Delete()
{
    LUMNavItem::Delete();
    Course()->Course()->Delete(pRecord);
}

template <class Tr>
void LUMNavFamilyItem<Tr>::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

template <class Tr>
void LUMNavFamilyItem<Tr>::CrossWalkCopy()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Copy, pRecord, *this);
}

template <class Tr>
void LUMNavFamilyItem<Tr>::CrossWalkCut()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Cut, pRecord, *this);
}

template <class Tr>
void LUMNavFamilyItem<Tr>::CrossWalkDelete()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Delete, pRecord, *this);
}

template <class Tr>
void LUMNavFamilyItem<Tr>::CrossWalkMenuUpdate(const LUMNavCrossWalkMenu& rItems)
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::MenuUpdate, pRecord, *this, &rItems);
}

template <class Tr>
void LUMNavFamilyItem<Tr>::CrossWalkPaste()
{
    LUMNavFamilyCrossWalk<Menu>(LUMNavCrossWalkOp::Paste, pRecord, *this);
}

template <class Tr>
LUMNavPtr LUMNavFamilyItem<Tr>::NavPtr()
{
    return LUMNavPtr(static_cast<typename Tr::Item*>(this));
}

// ---- placeholders

template <class Tr, class O, class Self>
LUMNavFamilyNew<Tr, O, Self>::LUMNavFamilyNew(LUMNavTreeView* pTreeView, O* pOwner)
    : LUMNavItem(pTreeView, pOwner), pOwnerNode(pOwner)
{
}

template <class Tr, class O, class Self>
void LUMNavFamilyNew<Tr, O, Self>::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

// A family has three placeholder classes on this one template, so the concrete class comes in as
// Self and cannot be read from Tr alone.
template <class Tr, class O, class Self>
LUMNavPtr LUMNavFamilyNew<Tr, O, Self>::NavPtr()
{
    return LUMNavPtr(static_cast<Self*>(this));
}

// ---- model order

template <class Tr>
void LUMNavFamilySort(typename Tr::List* pList, std::vector<typename Tr::Record*>& rRecords, const TCHAR* pLocation,
                      const TCHAR* pCountFormat, const TCHAR* pMissingFormat)
{
    using Record = typename Tr::Record;
    // Collects the records in tree order, parents before children. Forced nodes are left out but
    // their children are kept: forced category, forced heading, A, then B, forced heading, C gives
    // A, B, C.
    std::vector<Record*> vNew;
    vNew.reserve(rRecords.size());
    for (unsigned c = 0; c < pList->ChildCount(); c++) {
        LUMNavItem* pC = pList->Item(c);
        // Passes over placeholders and tail nodes, which have no record and must not be cast to a
        // category.
        if (pC->SelectionType() != Tr::selCategory)
            continue;
        auto* pCategory = static_cast<typename Tr::Category*>(pC);
        if (!pCategory->IsForced())
            vNew.push_back(pCategory->Rec());
        for (unsigned h = 0; h < pCategory->ChildCount(); h++) {
            LUMNavItem* pH = pCategory->Item(h);
            if (pH->SelectionType() != Tr::selHeading)
                continue;
            auto* pHeading = static_cast<typename Tr::Heading*>(pH);
            if (!pHeading->IsForced())
                vNew.push_back(pHeading->Rec());
            for (unsigned i = 0; i < pHeading->ChildCount(); i++) {
                LUMNavItem* pI = pHeading->Item(i);
                if (pI->SelectionType() == Tr::selItem)
                    vNew.push_back(static_cast<typename Tr::Item*>(pI)->Rec());
            }
        }
    }
    // A differing count means that the tree and the course are out of step, and the sort stops
    // before it changes anything. The error is thrown as a pointer, so a handler has to catch it
    // as one.
    if (vNew.size() != rRecords.size())
        throw new QLXFatalError(pLocation, pCountFormat, static_cast<unsigned>(vNew.size()),
                                static_cast<unsigned>(rRecords.size()));
    // The set makes each lookup quick, where searching the vector would take time growing with the
    // square of the record count.
    const std::unordered_set<const Record*> sCourse(rRecords.begin(), rRecords.end());
    for (size_t i = 0; i < vNew.size(); i++)
        if (sCourse.count(vNew[i]) == 0)
            throw new QLXFatalError(pLocation, pMissingFormat, static_cast<unsigned>(i));
    // Reached only after both checks, so a throw leaves the course's order as it was.
    rRecords.swap(vNew);
}
