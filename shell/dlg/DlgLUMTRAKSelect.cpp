// Selection, pane activation and the course pre-lock of the main dialog.
#include "shell/dlg/DlgLUMTRAK.h"

#include "framework/core/QLXLogTest.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "shell/dlg/DlgFind.h"
#include "model/LUMTRAKPlugInHost.h"

namespace {

// The navigation node behind a tree item.
LUMNavItem* NodeOf(QLXDlgTreeViewItem* pItem)
{
    // Gives null for a null item, for an item without a node and for a node of another class, so
    // callers need one null test.
    return pItem != nullptr ? dynamic_cast<LUMNavItem*>(pItem->NavItem()) : nullptr;
}

} // namespace

// Moves the tree's selection to the node. The overload below with bSelected moves nothing: it
// records what has been selected.
void DlgLUMTRAK::ItemSelect(LUMNavItem* pNode)
{
    if (pNode == nullptr) {
        ItemSelectNone();
        return;
    }
    QLXLogTestTrace(TEXT("%s: %s"), TEXT("DlgLUMTRAK::ItemSelect()"), pNode->Label());
    // Cleared first, so that a refusal left from an earlier selection cannot hide a real error
    // from this one. CourseUnlockItem() sets it.
    bSelectRefused = false;
    try {
        pNavTree->Select(pNode);
    } catch (QLXError* pError) {
        // A selection the old node refused is no failure: the user has been
        // told why, and the selection stays where it was.
        if (!bSelectRefused)
            throw;
        QLXErrorEnd(pError);
    }
}

// Records the selected node for ItemNew(). A call with bSelected false changes nothing, so the
// last node stays recorded until another is selected or ItemDestroying() drops it.
void DlgLUMTRAK::ItemSelect(bool bSelected, LUMNavItem* pNode)
{
    // The toolbar and the menus follow the node with the command surface.
    if (bSelected) {
        if (pNode == nullptr)
            throw new QLXFatalError(TEXT("DlgLUMTRAK::ItemSelect()"), TEXT("pItem==NULL"));
        pSelectedItem = pNode;
    }
}

void DlgLUMTRAK::Enable(bool bEnable, LUMNavPtr p)
{
    // The selection and the pane mode together choose the page. A negative page number means that
    // no page belongs to the selection, and then the delete state is left alone too.
    const DlgPageChoice c = DlgPageFor(p, iPaneMode, *this);
    if (c.iPage < 0)
        return;
    vPages[static_cast<size_t>(c.iPage)]->Enable(bEnable, p);
    // AsSet keeps the delete state as it was; On and the remaining choice overwrite it.
    if (c.eDelete != DlgPageChoice::AsSet)
        bDeleteEnabled = c.eDelete == DlgPageChoice::On;
}

void DlgLUMTRAK::PaneActivate(DlgPane* pPane, LUMNavPtr p)
{
    // The old pane is disabled before the new one is enabled, and navCurrent still names the old
    // selection while both calls run. Activating the same pane again changes just the selection.
    if (pPane != pCurrentPane) {
        if (pCurrentPane != nullptr)
            pCurrentPane->Enable(false);
        if (pPane != nullptr)
            pPane->Enable(true);
        pCurrentPane = pPane;
    }
    navCurrent = p;
}

// Switches the current page off and on again around a job. The selection is saved on the way off,
// so the same page comes back even if navCurrent has changed meanwhile. Calls do not nest: there
// is one saved selection, and switching on empties it.
void DlgLUMTRAK::EnableCurrent(bool bEnable)
{
    if (!bEnable) {
        navSaved = navCurrent;
        Enable(false, navSaved);
    } else {
        Enable(true, navSaved);
        navSaved = LUMNavPtr();
    }
}

void DlgLUMTRAK::ItemReselect()
{
    ItemSelect(true, navCurrent.Item());
}

// Decides whether the tree may move to a new item, and pre-locks the course if the item is one. On
// success for a course the lock is left in pLockedCourse; a false result leaves the selection
// where it was.
bool DlgLUMTRAK::SelectAllowed(QLXDlgTreeViewItem* pNewItem)
{
    LUMNavItem* pNode = NodeOf(pNewItem);
    if (iUndoSuspend > 0)
        return false;
    if (pNode == nullptr || !pNode->IsCourse())
        return true;
    // A pre-lock still held here belongs to a selection that never reached
    // its course: it must not lock anyone out.
    if (pLockedCourse != nullptr)
        CourseUnlock(pLockedCourse);
    LUMTRAKCourse* pCourse = static_cast<LUMNavCourse*>(pNode)->Course();
    // Full access is tried first, then read-only. A failed CourseLock() leaves pLockedCourse null,
    // which CourseLockRO() requires.
    if (CourseLock(pCourse, 1) || CourseLockRO(pCourse))
        return true;
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("Course In Use: %s"), pNode->Label());
    return false;
}

void DlgLUMTRAK::SelectRoot()
{
    if (pNavTree != nullptr && pNavTree->Root() != nullptr)
        pNavTree->Select(pNavTree->Root());
}

void DlgLUMTRAK::ItemSelectNone()
{
    if (pNavTree != nullptr)
        pNavTree->SelectNone();
}

void DlgLUMTRAK::ItemNew()
{
    if (pSelectedItem == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::ItemNew()"), TEXT("Should Never Execute"));
    pSelectedItem->ItemNew();
}

void DlgLUMTRAK::NavEnsureVisible(LUMNavItem* pNode)
{
    if (pNavTree != nullptr && pNode != nullptr)
        pNavTree->EnsureVisible(pNode);
}

void DlgLUMTRAK::SelectedYear()
{
    if (pCurrentPane != nullptr)
        pCurrentPane->SetFocus();
}

// Runs the find window. pFind is set for as long as Run() lasts, so a second call in that time
// does nothing, and FindEnable() and FindRefresh() can reach the window.
void DlgLUMTRAK::Find()
{
    if (pFind != nullptr)
        return;
    pFind = new DlgFind();
    try {
        pFind->Run();
    } catch (...) {
        // The pointer must be cleared on failure as well; otherwise later calls would return at
        // the first test and the other two methods would use a deleted window.
        delete pFind;
        pFind = nullptr;
        throw;
    }
    delete pFind;
    pFind = nullptr;
}

void DlgLUMTRAK::FindEnable(bool bEnable)
{
    if (pFind != nullptr)
        pFind->Enable(bEnable);
}

void DlgLUMTRAK::FindRefresh()
{
    if (pFind != nullptr)
        pFind->Refresh();
}

// A counter, so that calls nest: after false, false, true it stands at 1 and SelectAllowed() still
// refuses. It is separate from iUndoDiscard, which makes UndoPush() drop records.
void DlgLUMTRAK::UndoEnable(bool bEnable)
{
    if (bEnable)
        --iUndoSuspend;
    else
        ++iUndoSuspend;
}

bool DlgLUMTRAK::PaneShown(LUMNavPane ePane)
{
    switch (ePane) {
    case LUMNavPane::TaskHeadingAssess: return IsCurrentPane(Page(pgDlgTaskHeadingAssess));
    case LUMNavPane::TaskHeadingCrossWalkCurr: return IsCurrentPane(Page(pgDlgTaskHeadingCrossWalkCurr));
    case LUMNavPane::TaskHeadingCrossWalkAsgn: return IsCurrentPane(Page(pgDlgTaskHeadingCrossWalkAsgn));
    }
    return false;
}

void DlgLUMTRAK::RefreshRoot()
{
    LUMNavItem* pRoot = pNavTree != nullptr ? pNavTree->Root() : nullptr;
    if (pRoot == nullptr)
        return;
    // Each ItemDelete() must take the child out of the root, since the loop ends when the count
    // reaches 0. Taking item 0 each time avoids an index that shifts as children go.
    while (pRoot->ChildCount() > 0)
        pRoot->Item(0)->ItemDelete();
    pRoot->InitFields();
}

// Must run before a node is freed: it drops the dialog's three references to it, so that a later
// ItemNew(), ItemReselect() or EnableCurrent() does not use a dead node.
void DlgLUMTRAK::ItemDestroying(LUMNavItem* pItem)
{
    if (pItem == nullptr)
        return;
    if (pSelectedItem == pItem)
        pSelectedItem = nullptr;
    if (navCurrent.Item() == pItem)
        navCurrent = LUMNavPtr();
    if (navSaved.Item() == pItem)
        navSaved = LUMNavPtr();
}

int DlgLUMTRAK::FontEnlargement()
{
    return pLUMTRAKConfiguration != nullptr ? static_cast<int>(pLUMTRAKConfiguration->uFontSize) : 0;
}

bool DlgLUMTRAK::TaskListProtected()
{
    return LUMNavCourse::CurrentCourse(true)->IsTaskListWriteProtected();
}

bool DlgLUMTRAK::StudentListProtected()
{
    // Either source is enough: the course's own write protection or the plug-in's flag.
    return LUMNavCourse::CurrentCourse(true)->IsStudentListWriteProtected() || lumtrak7FlagBit2();
}

// The flags of the task and assignment records themselves are read by their
// node classes; until those exist a heading counts as not assessed (or
// graded) as a whole, and an element as carrying no plug-in flag.
bool DlgLUMTRAK::TaskHeadingAssessed(LUMNavPtr p)
{
    if (!LUMNavCourse::CurrentCourse(true)->IsTaskNumberingPadded())
        return false;
    if (static_cast<LUMNavTaskHeading*>(p) == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::Enable()"), TEXT("pLUMNavTaskHeading==NULL"));
    return false;
}

bool DlgLUMTRAK::TaskItemAssessable(LUMNavPtr p)
{
    if (!LUMNavCourse::CurrentCourse(true)->IsTaskNumberingPadded())
        return true;
    if (static_cast<LUMNavTaskItem*>(p) == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::TaskItemAssessable()"), TEXT("pLUMNavTaskItem==NULL"));
    // The element must hang below a task heading; a node without a parent, or with another kind of
    // parent, raises an error instead of an answer.
    LUMNavItem* pParent = p.Item()->Parent();
    if (pParent == nullptr || pParent->TaskHeading() == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::TaskItemAssessable()"), TEXT("pLUMNavTaskHeading==NULL"));
    return true;
}

bool DlgLUMTRAK::AsgnItemAssessable(LUMNavPtr p)
{
    if (!LUMNavCourse::CurrentCourse(true)->IsTaskNumberingPadded())
        return true;
    if (static_cast<LUMNavAsgnItem*>(p) == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::AsgnItemAssessable()"), TEXT("pLUMNavAsgnItem==NULL"));
    LUMNavItem* pParent = p.Item()->Parent();
    if (pParent == nullptr || pParent->AsgnHeading() == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::AsgnItemAssessable()"), TEXT("pLUMNavAsgnHeading==NULL"));
    return true;
}

bool DlgLUMTRAK::AsgnListProtected(LUMNavPtr p)
{
    // The heading is checked before the course is asked, so a selection of another type ends in an
    // error.
    if (static_cast<LUMNavAsgnHeading*>(p) == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::Enable()"), TEXT("pLUMNavAsgnHeading==NULL"));
    return LUMNavCourse::CurrentCourse(true)->IsAsgnListWriteProtected();
}

bool DlgLUMTRAK::AsgnItemDeletable(LUMNavPtr p)
{
    if (p.Item() == nullptr)
        return false;
    // With the plug-in's flag only an element that carries its flag byte may go.
    return !lumtrak7FlagBit3();
}

bool DlgLUMTRAK::CourseReadOnly()
{
    // Asked with false, the lookup may give null; without a course the answer is not read-only.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    return pCourse != nullptr && pCourse->IsReadOnly();
}

// Course pre-lock.

bool DlgLUMTRAK::CourseLock(LUMTRAKCourse* pCourse, int iRetries)
{
    // The dialog holds at most one pre-lock. Taking a second would lose track of the first, so it
    // is an error; SelectAllowed() releases any leftover before it comes here.
    if (pLockedCourse != nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseLock()"), TEXT("pLockedCourse!=NULL"));
    // pLockedCourse is set after the lock has succeeded, so a failed try leaves nothing to
    // release.
    if (!pCourse->LockAccessRetry(iRetries))
        return false;
    pLockedCourse = pCourse;
    return true;
}

bool DlgLUMTRAK::CourseLockRO(LUMTRAKCourse* pCourse)
{
    if (pLockedCourse != nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseLockRO()"), TEXT("pLockedCourse!=NULL"));
    if (!pCourse->LockAccessReadOnlyRetry(true))
        return false;
    pLockedCourse = pCourse;
    return true;
}

// Releases the pre-lock. With none held it does nothing, so it may be called twice; naming a
// course other than the one held is an error.
void DlgLUMTRAK::CourseUnlock(LUMTRAKCourse* pCourse)
{
    if (pLockedCourse == nullptr)
        return;
    if (pLockedCourse != pCourse)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseUnlock()"), TEXT("Mismatched Courses: %s, %s"),
                                pLockedCourse->PathName().c_str(),
                                pCourse != nullptr ? pCourse->PathName().c_str() : TEXT(""));
    // The field is cleared before the unlock, so if that throws the dialog does not go on claiming
    // the course.
    LUMTRAKCourse* p = pLockedCourse;
    pLockedCourse = nullptr;
    p->UnlockAccess();
}

// Gives back the pre-lock of a course whose selection was refused. The flag tells ItemSelect()
// that the error it then catches is a refusal. The result is false whatever the item.
bool DlgLUMTRAK::CourseUnlockItem(QLXDlgTreeViewItem* pItem)
{
    LUMNavItem* pNode = NodeOf(pItem);
    bSelectRefused = true;
    if (pNode != nullptr && pNode->IsCourse())
        CourseUnlock(static_cast<LUMNavCourse*>(pNode)->Course());
    return false;
}
