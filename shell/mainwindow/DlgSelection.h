// What other floors ask of the main window's selection: the selected node
// and its course list or year, selecting a node (or a student's), and
// keeping a node in view.  The main dialog is one.
#pragma once

#include "nav/LUMNavSelection.h"

class LUMNavCourseList;
class LUMNavItem;
class LUMNavTreeView;
class LUMNavYear;
class LUMTRAKStudent;
class QLXDlgTreeViewItem;

class DlgSelection {
public:
    virtual LUMNavPtr CurrentSelection() = 0;
    virtual LUMNavItem* SelectedItem() const noexcept = 0;
    // Selects the node's tree item (null clears the selection).
    virtual void ItemSelect(LUMNavItem* pNode) = 0;
    // Leaves and selects again the selected node (its pane reloads).
    virtual void ItemReselect() = 0;
    // Whether the selection may move to pNewItem (null: stay on a node
    // whose page changes); a course is pre-locked.
    virtual bool SelectAllowed(QLXDlgTreeViewItem* pNewItem) = 0;
    // Releases the pre-lock of the item's course; answers false.
    virtual bool CourseUnlockItem(QLXDlgTreeViewItem* pItem) = 0;
    virtual void NavEnsureVisible(LUMNavItem* pNode) = 0;
    // The focus goes back to the shown pane (after a node was added).
    virtual void SelectedYear() = 0;
    virtual LUMNavYear* CurrentYear(bool bRequired) = 0;
    // "No Current Course List" when required and there is none.
    virtual LUMNavCourseList* CurrentCourseList(bool bRequired) = 0;
    virtual void StudentSelect(LUMTRAKStudent* pStudent) = 0;
    virtual LUMNavTreeView* NavTree() const noexcept = 0;
    // The category or heading node of the gap or grid family at or above
    // the selection ("No Item Selected" and the like without one).
    virtual LUMNavGapCategory* CurrentCategoryGap() = 0;
    virtual LUMNavGapHeading* CurrentHeadingGap() = 0;
    virtual LUMNavGridCategory* CurrentCategoryGrid() = 0;
    virtual LUMNavGridHeading* CurrentHeadingGrid() = 0;

protected:
    ~DlgSelection() = default;
};

// The main window's selection; null while there is no main window.
DlgSelection* DlgMainSelection() noexcept;

// The course list commands work on: the selected instructor in the
// data-warehouse edition, else the tree's root list; "No Current Course List"
// when required and there is none.
LUMNavCourseList* DlgCurrentCourseList(LUMNavTreeView* pTree, bool bRequired);
