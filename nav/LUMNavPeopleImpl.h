// The bodies of the people-list templates (nav/LUMNavPeople.h), included by
// the one source file that instantiates them.
#pragma once

#include <cwctype>
#include <map>
#include <unordered_set>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavPeople.h"
#include "nav/LUMNavTreeView.h"

// A fresh list has no placeholder: pNew stays null until InitFields runs, so NewAllowed answers
// false before that.
template <class K>
LUMNavPeopleList<K>::LUMNavPeopleList(LUMNavTreeView* pTree, LUMNavCourse* pCourse)
    : LUMNavItem(pTree, pCourse), pTreeView(pTree), pLUMNavCourse(pCourse)
{
}

template <class K>
LUMNavPeopleList<K>::~LUMNavPeopleList()
{
    // After Prune pNew is already null here, so a placeholder it destroyed is not handed on a
    // second time.
    LUMNavTailDestroy(pNew);
}

template <class K>
void LUMNavPeopleList<K>::Add(typename K::Node* pNode)
{
    // Before the first later child whose label is not less than the new
    // one's, but never before an equal first child.
    const std::wstring tLabel = pNode->Label();
    // With children Alpha, Beta, Delta, a new "Gamma" walks past all three and goes after Delta; a
    // new "beta" stops at Beta, which is not less, and goes after Alpha, so it lands before its
    // equal.
    auto fLess = [](const TCHAR* a, const std::wstring& b) { return _wcsicmp(a, b.c_str()) < 0; };
    auto* pFirst = static_cast<LUMNavItem*>(pTreeView->FirstChild(this));
    // The placeholder is tested before any label is compared, so its text never takes part in the
    // order and it stays last.
    if (pFirst == nullptr || pFirst == pNew || _wcsicmp(tLabel.c_str(), pFirst->Label()) < 0) {
        pTreeView->AddFirst(pNode);
    } else {
        LUMNavItem* pAt = pFirst;
        for (;;) {
            auto* pNext = static_cast<LUMNavItem*>(pTreeView->Next(pAt));
            if (pNext == nullptr || pNext == pNew || !fLess(pNext->Label(), tLabel))
                break;
            pAt = pNext;
        }
        pTreeView->AddAfter(pNode, pAt);
    }
    // The node must be in both the tree and vItems before SortItems runs, which throws when the
    // two disagree.
    vItems.push_back(pNode);
    pLUMNavCourse->Course()->Add(pNode->Rec());
    SortItems();
}

template <class K>
void LUMNavPeopleList<K>::AddAt(typename K::Node* pNode, int32_t iPlace)
{
    LUMNavItem* pAfter = nullptr;
    int32_t i = 0;
    // iPlace counts from zero: with children A, B, C and iPlace 2 the walk stops with pAfter at B,
    // so the node becomes the third child. iPlace 0 leaves pAfter null and the node goes first.
    // Stopping at pNew keeps the placeholder behind it.
    for (QLXDlgTreeViewItem* p = pTreeView->FirstChild(this); p != nullptr && i < iPlace; p = pTreeView->Next(p)) {
        auto* pChild = static_cast<LUMNavItem*>(p);
        if (pChild == pNew)
            break;
        pAfter = pChild;
        ++i;
    }
    if (pAfter == nullptr)
        pTreeView->AddFirst(pNode);
    else
        pTreeView->AddAfter(pNode, pAfter);
    vItems.push_back(pNode);
    pLUMNavCourse->Course()->Add(pNode->Rec());
    SortItems();
}

template <class K>
void LUMNavPeopleList<K>::SortItems()
{
    const TCHAR* pLocation = TEXT("LUMNavPeopleList::SortItems()");
    // The set only answers whether a child belongs to vItems; the new order comes from the walk
    // over the tree.
    const std::unordered_set<LUMNavItem*> sItems(vItems.begin(), vItems.end());
    std::vector<LUMNavItem*> vNew;
    vNew.reserve(vItems.size());
    for (QLXDlgTreeViewItem* p = pTreeView->FirstChild(this); p != nullptr; p = pTreeView->Next(p)) {
        auto* pChild = static_cast<LUMNavItem*>(p);
        // A child outside vItems is passed over, as the placeholder is, unless it has the record
        // nodes' selection type: then the tree holds a node that the list does not know.
        if (sItems.count(pChild) != 0)
            vNew.push_back(pChild);
        else if (pChild->SelectionType() == K::selNode)
            throw new QLXFatalError(pLocation, TEXT("i>=vItems.size()"));
    }
    // The opposite mismatch: an entry of vItems without a tree item, or one entered twice, makes
    // vNew shorter. The throw comes before the swap, so vItems keeps its former order.
    if (vNew.size() != vItems.size())
        throw new QLXFatalError(pLocation, TEXT("Not All Items Found: %u, %u"), static_cast<unsigned>(vItems.size()),
                                static_cast<unsigned>(vNew.size()));
    vItems.swap(vNew);
}

template <class K>
void LUMNavPeopleList<K>::Prune()
{
    PruneChildren();
    if (pNew != nullptr) {
        typename K::New* p = pNew;
        // Cleared before the tree deletes the item, so NewAllowed and ItemNew no longer offer a
        // placeholder that is on its way out.
        pNew = nullptr;
        pTreeView->Delete(p);
        pTreeView->Retire(p);
    }
}

template <class K>
typename K::Node* LUMNavPeopleList<K>::Find(const Record* pRecord) const
{
    // Matches by record address, so two records with the same label stay distinct. The selection
    // type is tested first because it is what justifies the cast to Node.
    for (LUMNavItem* p : vItems)
        if (p->SelectionType() == K::selNode && static_cast<typename K::Node*>(p)->Rec() == pRecord)
            return static_cast<typename K::Node*>(p);
    return nullptr;
}

template <class K>
void LUMNavPeopleList<K>::SelectAndRefresh(Record* pRecord, LUMNavRefreshPane* pPane)
{
    typename K::Node* pNode = Find(pRecord);
    if (pNode == nullptr)
        throw new QLXFatalError(TEXT("LUMNavPeopleList::SelectAndRefresh()"), K::pNoNode);
    LUMNavMainWindow& rMain = LUMNavMain();
    const int iMode = rMain.SelectSuspended();
    // Redrawing in place needs all three conditions. In pmEdit, or without a pane, the node is
    // selected again even if it is the current selection already.
    if (rMain.CurrentSelection().Item() == pNode && (iMode == pmAssess || iMode == pmDefault) && pPane != nullptr)
        pPane->Refresh();
    else
        rMain.ItemSelect(pNode);
}

template <class K>
unsigned LUMNavPeopleList<K>::ItemCount()
{
    // Three students and the placeholder give 4, and 3 when the list is protected; a kind that
    // does not count its children answers 1 even for an empty list.
    if constexpr (K::kCountsChildren)
        return static_cast<unsigned>(vItems.size()) + (pNew != nullptr ? 1 : 0);
    else
        return 1;
}

template <class K>
void LUMNavPeopleList<K>::Select(bool bSelected)
{
    // Only reports the selection; unlike the record node and the placeholder, a list does not ask
    // for a pane through Enable.
    LUMNavMain().ItemSelect(bSelected, this);
}

template <class K>
void LUMNavPeopleList<K>::InitFields()
{
    // Sorting comes first because the nodes are appended in the order of the course's vector.
    K::Sort(*pLUMNavCourse);
    for (Record* pRecord : K::Records(*pLUMNavCourse->Course()))
        AddLast(new typename K::Node(pTreeView, static_cast<typename K::List*>(this), pRecord));
    if constexpr (K::kRelabel)
        for (LUMNavItem* p : vItems)
            p->ItemUpdate();
    // The placeholder goes in after the records and directly through the tree view, which makes it
    // the last child where Add and AddAt stop. For a protected course pNew stays null and ItemNew
    // does nothing.
    if (!K::Protected(*pLUMNavCourse->Course())) {
        pNew = new typename K::New(pTreeView, static_cast<typename K::List*>(this));
        pTreeView->AddLast(pNew);
    }
}

template <class K>
void LUMNavPeopleList<K>::ItemNew()
{
    if (pNew != nullptr)
        LUMNavMain().ItemSelect(pNew);
}

template <class K>
LUMNavPtr LUMNavPeopleList<K>::NavPtr()
{
    // The cast holds only for objects made as the kind's own list class, so the template itself
    // must not be used to create lists; the node and placeholder templates depend on the same
    // rule.
    return LUMNavPtr(static_cast<typename K::List*>(this));
}

template <class K>
LUMNavPeopleNode<K>::LUMNavPeopleNode(LUMNavTreeView* pTree, typename K::List* pListNode, Record* pRecordOf)
    : LUMNavItem(pTree, pListNode), pTreeView(pTree), pList(pListNode), pRecord(pRecordOf)
{
}

template <class K>
const TCHAR* LUMNavPeopleNode<K>::Label()
{
    // Built afresh from the record on each call, so a rename shows at the next one. The returned
    // pointer refers to sLabel and lasts only until Label is called again on this node.
    sLabel = K::Label(*pRecord);
    return sLabel.c_str();
}

template <class K>
void LUMNavPeopleNode<K>::Delete()
{
    // The node is detached while its record still exists, since Label reads the record through
    // pRecord.
    LUMNavItem::Delete();
    pList->Course()->Course()->Delete(pRecord);
}

template <class K>
void LUMNavPeopleNode<K>::Select(bool bSelected)
{
    // The main window hears of the selection change first, then shows the pane, or commits and
    // hides it when bSelected is false.
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

template <class K>
bool LUMNavPeopleNode<K>::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    // K::Refuse takes the concrete node class, hence the cast; true from it means that the
    // selection must stay.
    return LUMNavLeave(pNewItem, [this] { return K::Refuse(static_cast<typename K::Node*>(this)); });
}

template <class K>
LUMNavPtr LUMNavPeopleNode<K>::NavPtr()
{
    return LUMNavPtr(static_cast<typename K::Node*>(this));
}

template <class K>
LUMNavPeopleNew<K>::LUMNavPeopleNew(LUMNavTreeView* pTree, typename K::List* pListNode)
    : LUMNavItem(pTree, pListNode), pTreeView(pTree), pList(pListNode)
{
}

template <class K>
void LUMNavPeopleNew<K>::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

template <class K>
LUMNavPtr LUMNavPeopleNew<K>::NavPtr()
{
    return LUMNavPtr(static_cast<typename K::New*>(this));
}

template <class R, class F>
void LUMNavSortByKey(std::vector<R*>& rRecords, F&& fKey, const TCHAR* pLocation, const TCHAR* pCountMessage)
{
    // A multimap keeps equal keys in insertion order, which makes the sort stable: "Beta",
    // "alpha", "BETA" come out as alpha, then the two betas in their former order.
    std::multimap<std::wstring, R*> mSorted;
    for (R* p : rRecords) {
        std::wstring tKey = fKey(*p);
        for (wchar_t& c : tKey)
            if (std::iswalpha(c) && std::iswupper(c))
                c = static_cast<wchar_t>(c + 32);
        mSorted.emplace(std::move(tKey), p);
    }
    std::vector<R*> vNew;
    vNew.reserve(mSorted.size());
    for (auto& r : mSorted)
        vNew.push_back(r.second);
    // Checked before the swap, so a throw leaves rRecords in its old order.
    if (vNew.size() != rRecords.size())
        throw new QLXFatalError(pLocation, TEXT("%s"), pCountMessage);
    rRecords.swap(vNew);
}
