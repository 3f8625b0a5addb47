// What the navigation tree asks of the main window, which decides the
// selection, keeps the course pre-lock, shows the panes and keeps the undo
// stack.  The tree reaches it only through this class, behind the one
// program-wide pointer; the main dialog implements it (tests install their
// own).  While the pointer is null no node may be selected.
#pragma once

#include "framework/core/QLXString.h"
#include "nav/LUMNavPaneMode.h"
#include "nav/LUMNavSelection.h"

class LUMNavItem;
class LUMTRAKCourse;
class LUMUndo;
class QLXDlgTreeViewItem;
class QLXWin;

// Panes whose being shown changes what a node checks before the selection
// leaves it, and the grading panes that can be redrawn in place.
enum class LUMNavPane {
    TaskHeadingAssess,
    TaskHeadingCrossWalkCurr,
    TaskHeadingCrossWalkAsgn,
    AsgnHeadingAssessGrade,
    AsgnItemAssessGrade
};

class LUMNavMainWindow {
public:
    virtual ~LUMNavMainWindow();

    // Selection.  SelectAllowed refuses while undo is suspended, allows every
    // node that is no course and pre-locks a course (write lock, one try,
    // else read-only access), else "Course In Use: %s" and refuses.
    virtual bool SelectAllowed(QLXDlgTreeViewItem* pNewItem) = 0;
    // The pre-lock: "pLockedCourse!=NULL" when one is held already.
    virtual bool CourseLock(LUMTRAKCourse* pCourse, int iTries) = 0;
    virtual bool CourseLockRO(LUMTRAKCourse* pCourse) = 0;
    // Releases the pre-lock of that course ("Mismatched Courses: %s, %s" for
    // another); nothing when none is held.
    virtual void CourseUnlock(LUMTRAKCourse* pCourse) = 0;
    // CourseUnlock of the item's course when it is a course; answers false.
    virtual bool CourseUnlockItem(QLXDlgTreeViewItem* pItem) = 0;
    // false raises, true lowers the undo-suspension counter.
    virtual void UndoEnable(bool bEnable) = 0;
    // Selects the node's tree item (null clears the selection).
    virtual void ItemSelect(LUMNavItem* pItem) = 0;
    // Every node's Select reports here: toolbar and menu states, the pane.
    virtual void ItemSelect(bool bSelected, LUMNavItem* pItem) = 0;
    // Binds and shows (true) or commits and hides (false) the selection's pane.
    virtual void Enable(bool bEnable, LUMNavPtr tSelection) = 0;
    // The pane mode: the page tab chosen last (LUMNavPaneMode: pmEdit, pmGrade ...).
    virtual int SelectSuspended() = 0;
    // Stores every control's value into the panes' record buffers.
    virtual void ValueGet() = 0;
    virtual LUMNavPtr CurrentSelection() = 0;
    virtual bool PaneShown(LUMNavPane ePane) = 0;
    // The check of the pane of the node being left (course number, year,
    // instructor folder, element descriptions ...): true after it showed
    // its message, when the selection must stay.
    virtual bool PaneCheck(LUMNavItem* pItem) = 0;
    // A grading pane ends its list's cell edit and redraws every row (after
    // an undo of grades); nothing while it has no window.
    virtual void PaneRefresh(LUMNavPane) {}
    // The category or heading node of a family at or above the selection.
    virtual LUMNavTaskCategory* CurrentCategory() = 0;
    virtual LUMNavTaskHeading* CurrentHeading() = 0;
    virtual LUMNavCurrCategory* CurrentCategoryCurr() = 0;
    virtual LUMNavCurrHeading* CurrentHeadingCurr() = 0;
    virtual LUMNavAsgnCategory* CurrentCategoryAsgn() = 0;
    virtual LUMNavAsgnHeading* CurrentHeadingAsgn() = 0;
    virtual LUMNavArticCategory* CurrentCategoryArtic() = 0;
    virtual LUMNavArticHeading* CurrentHeadingArtic() = 0;
    virtual bool TaskListProtected() = 0;
    virtual void FindRefresh() = 0;
    // The find window's "Find" button (a course being selected disables it).
    virtual void FindEnable(bool) {}
    virtual void RefreshRoot() = 0;
    // The teacher edition's command-line course has just been closed: the
    // main window offers to store its file with the others and ends.
    virtual void CheckExit(LUMTRAKCourse*) {}
    // Pushes an undo record (owned by the stack); null empties the stack.
    virtual void UndoPush(LUMUndo* pRecord) = 0;
    // The program-wide tool-tip semaphore: grab, retrying once a second up to
    // iRetries more times before the failure passes on; or release.
    virtual void ToolTipLock(bool bGrab, int iRetries) = 0;
    // The font enlargement in pixels (0: the tree's own font).
    virtual int FontEnlargement() = 0;
    virtual void TitleSet(const TCHAR* pTitle) = 0;
    // The window that owns the tree's confirmation boxes.
    virtual HWND Window() = 0;
    // A node is about to be destroyed: forget it wherever it is named.
    virtual void ItemDestroying(LUMNavItem* pItem) = 0;
};

// The main window; null until it exists.
extern LUMNavMainWindow* pLUMNavMainWindow;
// The main window, or "pDlgLUMTRAK==NULL" when there is none.
LUMNavMainWindow& LUMNavMain();
