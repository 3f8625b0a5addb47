// Selection, pane activation and the course pre-lock of the main dialog.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include "framework/core/QLXLogTest.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "shell/mainwindow/DlgFind.h"
#include "nav/LUMTRAKPlugInHost.h"

namespace {

// The navigation node behind a tree item.
LUMNavItem* NodeOf(QLXDlgTreeViewItem* pItem)
{
    return pItem != nullptr ? dynamic_cast<LUMNavItem*>(pItem->NavItem()) : nullptr;
}

} // namespace

void DlgLUMTRAK::ItemSelect(LUMNavItem* pNode)
{
    if (pNode == nullptr) {
        ItemSelectNone();
        return;
    }
    QLXLogTestTrace(TEXT("%s: %s"), TEXT("DlgLUMTRAK::ItemSelect()"), pNode->Label());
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

void DlgLUMTRAK::Enable(bool bEnable, LUMNavPtr p)
{
    const DlgPageChoice c = DlgPageFor(p, iPaneMode, *this);
    if (c.iPage < 0)
        return;
    // What the status bar said of the last node (a command's result, a
    // pane's hint) goes: the pane shown now says its own.
    if (bEnable && hStatus != nullptr && LOWORD(::SendMessage(hStatus, SB_GETTEXTLENGTH, 0, 0)) != 0)
        StatusTextSet(TEXT(""));
    vPages[static_cast<size_t>(c.iPage)]->Enable(bEnable, p);
    // A page names Delete for its own node only: the pane of a node no
    // longer selected (put away after the next one was chosen) leaves it.
    if (c.eDelete != DlgPageChoice::AsSet && (pSelectedItem == nullptr || p.Item() == pSelectedItem))
        DeleteButtonSet(c.eDelete == DlgPageChoice::On);
}

void DlgLUMTRAK::PaneActivate(DlgPane* pPane, LUMNavPtr p)
{
    if (pPane != pCurrentPane) {
        if (pCurrentPane != nullptr)
            pCurrentPane->Enable(false);
        if (pPane != nullptr)
            pPane->Enable(true);
        pCurrentPane = pPane;
    }
    navCurrent = p;
}

void DlgLUMTRAK::EnableCurrent(bool bEnable)
{
    if (!bEnable) {
        navSaved = navCurrent;
        Enable(false, navSaved);
        return;
    }
    const LUMNavPtr tSaved = navSaved;
    navSaved = LUMNavPtr();
    // The work between may have moved the tree's selection (a list rebuilt
    // under a selection inside it): the pane shown is then the one of the
    // node the tree shows, never the one put away, so that what is typed
    // reaches the node selected.
    LUMNavItem* pShown = nullptr;
    if (pNavTree != nullptr && pNavTree->CachedHandle() != nullptr)
        pShown = NodeOf(pNavTree->Selected());
    if (pShown == nullptr || pShown == tSaved.Item()) {
        Enable(true, tSaved);
        return;
    }
    if (pCurrentPane != nullptr && navCurrent.Item() == pShown)
        return;  // its selection showed its pane already
    const LUMNavPtr p = pShown->NavPtr();
    if (DlgPageKind(p.eSelectionType))
        Enable(true, p);
    // A node without a page (a list) shows none: no pane is left on screen,
    // and no selection is current, as when the list is clicked.
    if (navCurrent.Item() != pShown)
        PaneActivate(nullptr, LUMNavPtr());
}

void DlgLUMTRAK::ItemReselect()
{
    // The item the tree shows selected: an import names each node it adds
    // as the selection while the tree stays on the course, and the menus,
    // the toolbar and the pane's node follow the tree again.
    LUMNavItem* pNode = nullptr;
    if (pNavTree != nullptr && pNavTree->CachedHandle() != nullptr)
        pNode = NodeOf(pNavTree->Selected());
    if (pNode == nullptr)
        pNode = navCurrent.Item();
    if (pNode != nullptr)
        navCurrent = pNode->NavPtr();
    ItemSelect(true, pNode);
}

bool DlgLUMTRAK::SelectAllowed(QLXDlgTreeViewItem* pNewItem)
{
    LUMNavItem* pNode = NodeOf(pNewItem);
    if (iSelectionLock > 0)
        return false;
    if (pNode == nullptr || !pNode->IsCourse())
        return true;
    // A pre-lock still held here belongs to a selection that never reached
    // its course: it must not lock anyone out.
    if (pLockedCourse != nullptr)
        CourseUnlock(pLockedCourse);
    LUMTRAKCourse* pCourse = static_cast<LUMNavCourse*>(pNode)->Course();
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

bool DlgLUMTRAK::RootRefused() const noexcept
{
    return pNavTree != nullptr && pNavTree->SelectRefused();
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

void DlgLUMTRAK::Find()
{
    if (pFind != nullptr)
        return;
    pFind = new DlgFind();
    try {
        pFind->Run();
    } catch (...) {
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
        pFind->FindEnable(bEnable);
}

void DlgLUMTRAK::FindRefresh()
{
    if (pFind != nullptr)
        pFind->Refresh();
}

void DlgLUMTRAK::UndoEnable(bool bEnable)
{
    if (bEnable)
        --iSelectionLock;
    else
        ++iSelectionLock;
}

bool DlgLUMTRAK::PaneShown(LUMNavPane ePane)
{
    switch (ePane) {
    case LUMNavPane::TaskHeadingAssess: return IsCurrentPane(Page(pgDlgTaskHeadingAssess));
    case LUMNavPane::TaskHeadingCrossWalkCurr: return IsCurrentPane(Page(pgDlgTaskHeadingCrossWalkCurr));
    case LUMNavPane::TaskHeadingCrossWalkAsgn: return IsCurrentPane(Page(pgDlgTaskHeadingCrossWalkAsgn));
    case LUMNavPane::AsgnHeadingAssessGrade: return IsCurrentPane(Page(pgDlgAsgnHeadingAssessGrade));
    case LUMNavPane::AsgnItemAssessGrade: return IsCurrentPane(Page(pgDlgAsgnItemAssessGrade));
    }
    return false;
}

void DlgLUMTRAK::RefreshRoot()
{
    LUMNavItem* pRoot = pNavTree != nullptr ? pNavTree->Root() : nullptr;
    if (pRoot == nullptr)
        return;
    while (pRoot->ChildCount() > 0)
        pRoot->Item(0)->ItemDelete();
    // The teacher edition's one course list follows the course folder setting.
    if (!LUMNavWarehouse())
        if (auto* pList = dynamic_cast<LUMNavCourseList*>(pRoot))
            pList->PathSet(lumtrakPathToFiles());
    pRoot->InitFields();
}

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

bool DlgLUMTRAK::StudentListLocked()
{
    return LUMNavCourse::CurrentCourse(true)->IsStudentListWriteProtected() || lumtrak7FlagBit2();
}

bool DlgLUMTRAK::StudentListProtected()
{
    return StudentListLocked();
}

// In numbering mode 1 ("01.02.03") a task heading may be assessed as a whole,
// and an assignment heading graded as a whole; its items then are not.
bool DlgLUMTRAK::TaskHeadingAssessed(LUMNavPtr p)
{
    if (!LUMNavCourse::CurrentCourse(true)->IsTaskNumberingPadded())
        return false;
    auto* pHeading = static_cast<LUMNavTaskHeading*>(p);
    if (pHeading == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::Enable()"), TEXT("pLUMNavTaskHeading==NULL"));
    return pHeading->Task() != nullptr && pHeading->Task()->d.bAssessHeading != 0;
}

bool DlgLUMTRAK::TaskItemAssessable(LUMNavPtr p)
{
    if (!LUMNavCourse::CurrentCourse(true)->IsTaskNumberingPadded())
        return true;
    if (static_cast<LUMNavTaskItem*>(p) == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::TaskItemAssessable()"), TEXT("pLUMNavTaskItem==NULL"));
    LUMNavItem* pParent = p.Item()->Parent();
    LUMNavTaskHeading* pHeading = pParent != nullptr ? pParent->TaskHeading() : nullptr;
    if (pHeading == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::TaskItemAssessable()"), TEXT("pLUMNavTaskHeading==NULL"));
    return pHeading->Task() == nullptr || pHeading->Task()->d.bAssessHeading == 0;
}

bool DlgLUMTRAK::AsgnItemAssessable(LUMNavPtr p)
{
    if (!LUMNavCourse::CurrentCourse(true)->IsTaskNumberingPadded())
        return true;
    if (static_cast<LUMNavAsgnItem*>(p) == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::AsgnItemAssessable()"), TEXT("pLUMNavAsgnItem==NULL"));
    LUMNavItem* pParent = p.Item()->Parent();
    LUMNavAsgnHeading* pHeading = pParent != nullptr ? pParent->AsgnHeading() : nullptr;
    if (pHeading == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::AsgnItemAssessable()"), TEXT("pLUMNavAsgnHeading==NULL"));
    return pHeading->AsgnElem() == nullptr || pHeading->AsgnElem()->d.bAssessHeading == 0;
}

bool DlgLUMTRAK::AsgnListProtected(LUMNavPtr p)
{
    if (static_cast<LUMNavAsgnHeading*>(p) == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::Enable()"), TEXT("pLUMNavAsgnHeading==NULL"));
    return LUMNavCourse::CurrentCourse(true)->IsAsgnListWriteProtected();
}

bool DlgLUMTRAK::AsgnItemDeletable(LUMNavPtr p)
{
    auto* pItem = static_cast<LUMNavAsgnItem*>(p);
    if (pItem == nullptr || pItem->AsgnElem() == nullptr)
        return false;
    // When the database plug-in grades, it marks the elements that may go
    // (those it no longer keeps), as the tree's Delete rule reads them.
    return !lumtrak7FlagBit3() || pItem->AsgnElem()->d.bInactive != 0;
}

bool DlgLUMTRAK::CourseReadOnly()
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    return pCourse != nullptr && pCourse->IsReadOnly();
}

// Course pre-lock.

bool DlgLUMTRAK::CourseLock(LUMTRAKCourse* pCourse, int iRetries)
{
    if (pLockedCourse != nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseLock()"), TEXT("pLockedCourse!=NULL"));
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

void DlgLUMTRAK::CourseUnlock(LUMTRAKCourse* pCourse)
{
    if (pLockedCourse == nullptr)
        return;
    if (pLockedCourse != pCourse)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CourseUnlock()"), TEXT("Mismatched Courses: %s, %s"),
                                pLockedCourse->PathName().c_str(),
                                pCourse != nullptr ? pCourse->PathName().c_str() : TEXT(""));
    LUMTRAKCourse* p = pLockedCourse;
    pLockedCourse = nullptr;
    p->UnlockAccess();
}

bool DlgLUMTRAK::CourseUnlockItem(QLXDlgTreeViewItem* pItem)
{
    LUMNavItem* pNode = NodeOf(pItem);
    bSelectRefused = true;
    if (pNode != nullptr && pNode->IsCourse())
        CourseUnlock(static_cast<LUMNavCourse*>(pNode)->Course());
    return false;
}
