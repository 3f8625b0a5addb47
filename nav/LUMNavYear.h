// The top of the data-warehouse tree: the year list (the root) with one
// year per four-digit folder of the data folder, then "New Year ...".  A
// year is an instructor list over its folder.  At most one year is open.
#pragma once

#include <string>

#include "nav/LUMNavInstructor.h"

class LUMNavYearList : public LUMNavItem {
public:
    explicit LUMNavYearList(LUMNavTreeView* pTreeView);
    ~LUMNavYearList() override;

    unsigned ItemCount() override;
    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    void InitFields() override;
    bool NewAllowed() override;
    void ItemNew() override;
    LUMNavPtr NavPtr() override;

    // "Unble to find child item: %d" outside the children.
    LUMNavYear* Child(int i);
    void Add(LUMNavYear* pYear);
    void Append(LUMNavYear* pYear);
    LUMNavYearNew* Placeholder() const noexcept { return pYearNew; }

private:
    LUMNavYearNew* pYearNew = nullptr;
};

class LUMNavYear : public LUMNavInstructorList {
public:
    LUMNavYear(LUMNavTreeView* pTreeView, LUMNavYearList* pYearList, const TCHAR* pPath);
    ~LUMNavYear() override;

    const TCHAR* Label() override;
    // An open year always holds at least its "New Instructor ..." node, so a
    // closed one shows its expand button too; expanding it fills it.
    unsigned ItemCount() override;
    bool Expanding(bool bExpand) override;
    void Delete() override;
    using LUMNavItem::Delete;
    void Select(bool bSelected) override;
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;
    bool DeleteAllowed() override;
    bool IsYear() override;
    LUMNavPtr NavPtr() override;
    // False for every year: no plug-in update that needs the current year runs.
    virtual bool IsCurrentYear();

    // "pLastSelected==NULL" when required and none is open.
    static LUMNavYear* CurrentYear(bool bRequired);
    static void Select(LUMNavYear* pYear);
    QLXString FileNameYear() const;
    void PathSet(const TCHAR* pPath);
    void InstructorPathsUpdate();
    void Prune();
    LUMNavYearList* YearList() const noexcept { return pYearList; }

    static LUMNavYear* pLastSelected;

private:
    std::wstring tLabel;
    QLXString tYearPath;
    LUMNavYearList* pYearList;
};

// A node chosen below a year or instructor that its expand button filled
// without opening: the year, then the instructor, open first (each closing
// the one open before it), as choosing them would.
void LUMNavOpenAbove(LUMNavItem* pNode);

class LUMNavYearNew : public LUMNavItem {
public:
    LUMNavYearNew(LUMNavTreeView* pTreeView, LUMNavYearList* pYearList);
    const TCHAR* Label() override;
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;
    LUMNavYearList* YearList() const noexcept { return pYearList; }

private:
    LUMNavYearList* pYearList;
};
