// The four flat lists under a course node: students, student sets (grade
// books), segments and training plans.  Each is a list node, one node per
// record and a placeholder ("New Student ..." and the like) as the list's
// last tree item.  A built list shows the course's sorted records; a record
// added later goes in by label (ignoring case).  The kinds differ only in
// what a kind class K provides:
//   Record, List, Node, New      the record class and the three node classes
//   selList, selNode, selNew     their selection types
//   pListLabel, pNewLabel        the fixed labels
//   pNoNode                      SelectAndRefresh's text for a record without node
//   kCountsChildren              the list answers ItemCount with its children
//                                (students), else always 1
//   kRelabel                     the build refreshes the children's labels
//   static std::vector<Record*>& Records(LUMTRAKCourse&)
//   static std::wstring Label(const Record&)
//   static bool Protected(LUMTRAKCourse&)    the list has no placeholder
//   static void Sort(LUMNavCourse&)          the course's records sorted
//   static bool Refuse(Node*)                the pane check refuses leaving
//   static bool DeleteAllowed()
//   static void Refresh(LUMNavRefreshPane*)  the items pane of the kind redraws
#pragma once

#include <string>
#include <vector>

#include "nav/LUMNavItem.h"

class LUMNavCourse;
class LUMTRAKCourse;

// A pane that shows a record's values in a list: asked to refresh it ends
// its cell edit and redraws every row (the items panes of segments and
// training plans, the assessment panes of students and student sets).
class LUMNavRefreshPane {
public:
    virtual ~LUMNavRefreshPane() = default;
    virtual void Refresh() = 0;
};

template <class K>
class LUMNavPeopleList : public LUMNavItem {
public:
    using Record = typename K::Record;

    LUMNavPeopleList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse);
    ~LUMNavPeopleList() override;

    // Inserts the node's tree item by label, then adds it to vItems and its
    // record to the course.
    void Add(typename K::Node* pNode);
    // The same with the tree item put back as the list's iPlace-th child (a
    // deleted node's place, which a rename since may have left out of label
    // order), or last of its kind when fewer are left.
    void AddAt(typename K::Node* pNode, int32_t iPlace);
    // vItems again in the tree's order (the placeholder is skipped).
    void SortItems();
    // Detaches every record node and destroys the placeholder.
    void Prune();
    // The record's node redraws in place when it is shown in pane mode 0 or
    // -1, else it is selected.
    void SelectAndRefresh(Record* pRecord, LUMNavRefreshPane* pPane);
    typename K::Node* Find(const Record* pRecord) const;
    LUMNavCourse* Course() const noexcept { return pLUMNavCourse; }
    typename K::New* New() const noexcept { return pNew; }

    unsigned ItemCount() override;
    const TCHAR* Label() override { return K::pListLabel; }
    void Select(bool bSelected) override;
    void InitFields() override;
    // Only while the placeholder exists: New ends on it.
    bool NewAllowed() override { return pNew != nullptr; }
    void ItemNew() override;
    LUMNavPtr NavPtr() override;

protected:
    LUMNavTreeView* pTreeView;
    LUMNavCourse* pLUMNavCourse;
    typename K::New* pNew = nullptr;
};

template <class K>
class LUMNavPeopleNode : public LUMNavItem {
public:
    using Record = typename K::Record;

    LUMNavPeopleNode(LUMNavTreeView* pTreeView, typename K::List* pList, Record* pRecord);

    Record* Rec() const noexcept { return pRecord; }
    typename K::List* List() const noexcept { return pList; }

    const TCHAR* Label() override;
    using LUMNavItem::Delete;
    // Detaches the node, then deletes its record from the course.
    void Delete() override;
    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override { return K::DeleteAllowed(); }
    bool NewAllowed() override { return pList->NewAllowed(); }
    bool HasRecord() override { return true; }
    void ItemNew() override { pList->ItemNew(); }
    LUMNavPtr NavPtr() override;

protected:
    LUMNavTreeView* pTreeView;
    typename K::List* pList;
    Record* pRecord;
    std::wstring sLabel;
};

template <class K>
class LUMNavPeopleNew : public LUMNavItem {
public:
    LUMNavPeopleNew(LUMNavTreeView* pTreeView, typename K::List* pList);

    typename K::List* List() const noexcept { return pList; }

    const TCHAR* Label() override { return K::pNewLabel; }
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;

protected:
    LUMNavTreeView* pTreeView;
    typename K::List* pList;
};

// The records of a kind in order of a key text, its upper-case letters
// folded, equal keys in their present order.
template <class R, class F>
void LUMNavSortByKey(std::vector<R*>& rRecords, F&& fKey, const TCHAR* pLocation, const TCHAR* pCountMessage);
