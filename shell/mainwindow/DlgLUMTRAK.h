// The main window and composition root: the navigation tree on the left, one
// page object for every node kind and mode sharing the pane area on the
// right, the course pre-lock, the current selection and the pane mode.  One
// instance, reached through pDlgLUMTRAK.
#pragma once

#include <vector>

#include "framework/ui/QLXDlgWin.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMUndoFactory.h"
#include "nav/LUMNavSelection.h"
#include "shell/mainwindow/DlgLUMTRAKLayout.h"
#include "shell/mainwindow/DlgPages.h"
#include "shell/mainwindow/DlgUndoStack.h"

class DlgFind;
class LUMNavCourseList;
class LUMNavCourse;
class LUMNavItem;
class LUMNavYear;
class LUMTRAKAsgnElem;
class LUMTRAKAssess;
class LUMTRAKSeg;
class LUMTRAKStudent;
class LUMTRAKTask;
class LUMTRAKTrain;
class LUMNavTreeView;
class LUMTRAKCourse;
class LUMUndo;
class QLXDlgListView;
class QLXDlgListViewField;
class LUMTRAKTask;
class QLXDlgText;
class QLXMenuItem;
class QLXToolTipTrack;
class QLXHTMLViewPopup;
class QLXToolBar;
class TBDelete;
class TBFind;
class TBNew;
class TBPrint;
class QLXDlgButtonWWW;
class TBSave;
class TBUndo;

// The record factories the main window uses: the delete record of the
// selected node (the node's typed handle), and the
// fresh assessment record of a level-assessment node after its undo.
using DlgUndoDeleteFactory = LUMUndoDeleteFactory;
using DlgUndoAssessFactory = LUMUndoAssessFactory;

class DlgLUMTRAK : public QLXDlgWin, public LUMNavMainWindow, private DlgPageFacts {
public:
    DlgLUMTRAK();
    ~DlgLUMTRAK() override;

    // Lifecycle.
    void Init() override;
    void InitFields() override;
    void Stop() override;
    void Term() override;
    void InitFieldsAfterShow();
    // In the teacher edition's command-line mode: selects the one course of
    // the root list, or ends the program when it does not open.
    void CommandLineCourseOpen();
    void ModalEnd();
    void ShowDone() override { InitFieldsAfterShow(); }
    void LoopDone() override { ModalEnd(); }
    LRESULT MesgDestroy(const QLXMesg& rMsg) override;
    LRESULT WindowProc(const QLXMesg& rMsg) override;

    // Selection and pane activation.
    void ItemSelect(LUMNavItem* pNode) override;
    void ItemSelect(bool bSelected, LUMNavItem* pNode) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    void PaneActivate(DlgPane* pPane, LUMNavPtr p);
    bool IsCurrentPane(const DlgPane* pPane) const noexcept { return pPane == pCurrentPane; }
    LUMNavPtr CurrentSelection() override { return navCurrent; }
    int SelectSuspended() override { return iPaneMode; }
    void SelectSuspendedSet(int iMode) noexcept { iPaneMode = iMode; }
    void EnableCurrent(bool bEnable);
    void ItemReselect();
    bool SelectAllowed(QLXDlgTreeViewItem* pNewItem) override;
    void SelectRoot();
    // The last SelectRoot failed because the selected node's pane would not
    // let go (a field it refuses, which it has shown the user).
    bool RootRefused() const noexcept;
    void ItemSelectNone();
    void ItemNew();
    void NavEnsureVisible(LUMNavItem* pNode);
    void SelectedYear();
    void RefreshRoot() override;
    void Find();
    void FindEnable(bool bEnable) override;
    void FindRefresh() override;
    void ValueGet() override { QLXDlgWin::ValueGet(); }
    bool PaneShown(LUMNavPane ePane) override;
    // The check of the pane that shows the node being left.
    bool PaneCheck(LUMNavItem* pNode) override;
    LUMNavTaskCategory* CurrentCategory() override;
    LUMNavTaskHeading* CurrentHeading() override;
    LUMNavCurrCategory* CurrentCategoryCurr() override;
    LUMNavCurrHeading* CurrentHeadingCurr() override;
    LUMNavAsgnCategory* CurrentCategoryAsgn() override;
    LUMNavAsgnHeading* CurrentHeadingAsgn() override;
    LUMNavArticCategory* CurrentCategoryArtic() override;
    LUMNavArticHeading* CurrentHeadingArtic() override;
    bool TaskListProtected() override;
    bool StudentListProtected() override;
    // The open course's student list is write-protected or the database
    // plug-in keeps the students: the student panes show them display-only.
    bool StudentListLocked();
    bool TaskItemAssessable(LUMNavPtr p) override;
    bool AsgnItemAssessable(LUMNavPtr p) override;
    // false locks the selection, true releases one lock: while any is held
    // no selection may change.
    void UndoEnable(bool bEnable) override;
    // Hands a record to the undo stack, which owns it from then on, and
    // relabels the Undo item; null empties the stack.
    void UndoPush(LUMUndo* pRecord) override;
    size_t UndoCount() const noexcept { return tUndo.UndoCount(); }
    // From a record being undone whose node the selection did not reach:
    // true when the pane being left refused (it has told the user why); the
    // record then stays on the stack and nothing is undone.
    bool UndoKeepIfRefused() noexcept
    {
        if (!bSelectRefused)
            return false;
        tUndo.Keep();
        return true;
    }
    int FontEnlargement() override;
    void TitleSet(const TCHAR* pTitle) override { QLXWin::TitleSet(pTitle); }
    HWND Window() override { return WindowHandle(); }
    void ItemDestroying(LUMNavItem* pItem) override;

    // Refreshing the tree and the pages after the open course changed, and
    // selecting a record's node (shell/mainwindow/DlgLUMTRAKRefresh.cpp).  Each needs
    // the open course's node ("pLUMNavCourse==NULL" and the like).
    void SelectCurrentCourse();
    void SelectAndRefresh(LUMTRAKAsgnElem* pElem);
    void SelectAndRefresh(LUMTRAKStudent* pStudent);
    void SelectAndRefresh(LUMTRAKSeg* pSeg);
    void SelectAndRefresh(LUMTRAKTrain* pTrain);
    // A task's assessments have no page to refresh: nothing.
    void SelectAndRefresh(LUMTRAKTask*) noexcept {}
    void StudentSelect(LUMTRAKStudent* pStudent);
    void AsgnElemSelect(LUMTRAKAsgnElem* pElem);
    // The category, heading or item node of the element, or null.
    LUMNavItem* FindAsgnElem(LUMTRAKAsgnElem* pElem);
    void RefreshArtic();
    void RefreshAsgn();
    void RefreshCurriculumFrameworks();
    void RefreshGap();
    void RefreshGrid();
    void RefreshRules();
    void RefreshSeg();
    void RefreshTask();
    void RefreshTrain();
    void ReportListSelect();
    void PaneRefresh(LUMNavPane ePane) override;
    LUMNavYear* CurrentYear(bool bRequired);
    // "No Current Course List" when required and there is none.
    LUMNavCourseList* CurrentCourseList(bool bRequired);
    // Protect or release the open course's task list or assignment list
    // through the course edit pane ("pDlgCourseEdit==NULL" without one).
    void WriteProtectTaskList(bool bProtect);
    void WriteProtectAssignmentList(bool bProtect);
    // Sets the assignment item edit pane's error type; returns the previous
    // one ("pDlgAsgnItemEdit==NULL" without that pane).
    bool AsgnErrorType(bool bValue);
    // Undo and deleting the selected node.
    // Executes the newest record and drops it; nothing on an empty stack.
    void Undo();
    // The history, its discard depth and the pending slots.
    DlgUndoStack& UndoStack() noexcept { return tUndo; }
    const DlgUndoStack& UndoStack() const noexcept { return tUndo; }
    // Around an assessment record's write-back: the level-assessment pane on
    // screen keeps its row and, afterwards, arms a fresh record.
    void UndoAssessRefresh(SelectionType eType, bool bBefore);
    // Deletes the selected node (the Delete command), recording it for undo
    // where it can be restored.
    void ItemDelete();
    // What the Undo item was last given (UndoItemSet, below).
    const QLXString& UndoItemText() const noexcept { return tUndoItemText; }
    bool UndoItemEnabled() const noexcept { return bUndoItemEnabled; }

    // Course pre-lock.
    bool CourseLock(LUMTRAKCourse* pCourse, int iRetries) override;
    bool CourseLockRO(LUMTRAKCourse* pCourse) override;
    void CourseUnlock(LUMTRAKCourse* pCourse) override;
    bool CourseUnlockItem(QLXDlgTreeViewItem* pItem) override;
    LUMTRAKCourse* LockedCourse() const noexcept { return pLockedCourse; }

    // Layout.
    void WindowPosCapture();
    void WindowPosChanged(const WINDOWPOS* pPos, bool bForce);
    void WindowPosResizeTab(DlgPane* pPane);
    bool WindowPosResize(QLXDlgItem* pControl, bool bStretch);
    bool WindowPosResizeGroup(QLXDlgItem* pControl);
    void WindowPosResizeList(DlgPane* pPane, QLXDlgListView* pList);
    // Takes (retrying once a second up to iRetries more times) or releases the
    // tool-tip semaphore; a try never waits for it.
    void ToolTipLock(bool bGrab, int iRetries) override { ToolTipSemaphore(bGrab, iRetries); }
    static void ToolTipSemaphore(bool bGrab, int iRetries);
    void FontBigger();
    void FontSmaller();
    // Opens the help site's page pPage (".htm" added) in a new browser
    // window titled "LUMTRAK Help" and returns it; the window stays until
    // the user closes it.  The caption is the help button's.
    QLXHTMLViewPopup* HelpShow(const TCHAR* pCaption, const TCHAR* pPage);
    // A help button for a page: a click opens the help site's page pPage
    // (".htm" added) in a window titled "LUMTRAK Help".  The caller places it.
    static QLXDlgButtonWWW* HelpButton(const TCHAR* pCaption, const TCHAR* pPage);

    // What tests and the command surface read.
    LUMNavTreeView* NavTree() const noexcept { return pNavTree; }
    DlgPane* Page(DlgPageId e) const noexcept { return vPages[static_cast<size_t>(e)]; }
    const std::vector<DlgPane*>& Panes() const noexcept { return vPanes; }
    DlgPane* CurrentPane() const noexcept { return pCurrentPane; }
    LUMNavItem* SelectedItem() const noexcept { return pSelectedItem; }
    // The Delete command's state as the selected page leaves it.
    bool DeleteEnabled() const noexcept { return bDeleteEnabled; }
    void DeleteEnabledSet(bool bOn) noexcept { bDeleteEnabled = bOn; }
    const DlgLUMTRAKTier& Tier() const noexcept { return tTier; }
    const DlgLUMTRAKLayout& Layout() const noexcept { return tLayout; }
    int SelectionLocks() const noexcept { return iSelectionLock; }
    bool Destroying() const noexcept { return bDestroying != 0; }

    // Once per process each; tests start over with Reset.
    static void OnceFlagsReset() noexcept;

    // The command surface: toolbar, menu enabling and permission rules.
    using QLXDlgWin::Command;
    LRESULT Command(const QLXMesg& rMsg) override;
    void MenuEnable(LUMNavCourse* pCourse, LUMNavPtr p);
    static void MenuEnableCourse(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableCurr(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableGrid(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableSeg(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableTask(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableTrain(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    // False switches the tree, the toolbar, the close item and the menu bar
    // off and saves their states; true restores them.  Calls nest.
    void EnableUI(bool bEnable);
    static bool CurrentCourseReadOnly();
    static bool GapEnabled();
    static bool GridEnabled();
    TCHAR MaxAssessChar();
    const TCHAR* MassEntryText(const TCHAR* pSuffix);
    bool OtherCoursesExist();
    void CurrSubjectSet(bool bSubject) noexcept { bCurrSubject = bSubject ? 1 : 0; }
    bool CurrSubject() const noexcept { return bCurrSubject != 0; }
    // The in-place editor of an assessment cell (the caller owns it) and the
    // status hint for it; none while the course's assessments are protected.
    QLXDlgListViewField* AssessListCreate(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask,
                                          const RECT& rCell, LUMTRAKAssess* pAssess);
    // The Edit menu's Undo item and the toolbar's Undo button.
    void UndoItemSet(const TCHAR* pText, bool bEnable);
    QLXToolBar* ToolBar() const noexcept { return pToolBar; }
    TBDelete* DeleteButton() const noexcept { return pTBDelete; }
    TBFind* FindButton() const noexcept { return pTBFind; }
    TBNew* NewButton() const noexcept { return pTBNew; }
    TBPrint* PrintButton() const noexcept { return pTBPrint; }
    TBSave* SaveButton() const noexcept { return pTBSave; }
    TBUndo* UndoButton() const noexcept { return pTBUndo; }
    size_t EnableDepth() const noexcept { return vEnableState.size(); }

    // Task-list commands: moving task nodes one step, combining topics of
    // one description, the lookups of the families the tree does not ask
    // for, and the closing step.
    void MoveUp();
    void MoveDown();
    LUMNavTaskCategory* PrevAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                           LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading);
    LUMNavTaskCategory* NextAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                           LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading);
    LUMNavTaskHeading* PrevAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist);
    LUMNavTaskHeading* NextAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist);
    void Combine();
    LUMNavGapCategory* CurrentCategoryGap();
    LUMNavGapHeading* CurrentHeadingGap();
    LUMNavGridCategory* CurrentCategoryGrid();
    LUMNavGridHeading* CurrentHeadingGrid();
    // The course just closed: in the teacher edition, a course file kept
    // outside the course folder is offered a move first (the file-location
    // dialog, unless the setting DontShowMoveDialog says not to); then the
    // window closes in either edition.
    void CheckExit(LUMTRAKCourse* pCourse) override;
    void CheckExitMove(const wchar_t* pDestinationFolder, const wchar_t* pSourceFile);

private:
    bool TaskHeadingAssessed(LUMNavPtr p) override;
    bool AsgnListProtected(LUMNavPtr p) override;
    bool AsgnItemDeletable(LUMNavPtr p) override;
    bool CourseReadOnly() override;
    void PanesDelete() noexcept;
    void FontApply();
    LUMNavItem* CurrentNode() const noexcept { return navCurrent.Item(); }
    RECT ItemRect(QLXDlgItem* pControl) const;
    void ItemRectSet(QLXDlgItem* pControl, const RECT& rScreen) const;
    void FollowersMove(QLXDlgItem* pControl, POINT ptOffset) const;
    RECT ClientRect() const;
    // A label or check box of the shown pane paints as the tab page under
    // it: the brush of the page's own colour, or null for any other control.
    HBRUSH PageBrush(HWND hControl, HDC hDC);
    void PageBrushDelete() noexcept;
    void PageRefresh(DlgPageId ePage);
    void PageEditClose(DlgPageId ePage);
    void MoveStep(bool bUp);

    unsigned char bDestroying = 0;
    DlgFind* pFind = nullptr;
    LUMNavTreeView* pNavTree = nullptr;
    LUMNavItem* pSelectedItem = nullptr;
    QLXDlgText* pStatusText = nullptr;
    DlgPane* pCurrentPane = nullptr;
    LUMNavPtr navCurrent;
    LUMNavPtr navSaved;
    // The locks UndoEnable(false) holds on the selection.
    int iSelectionLock = 0;
    LUMTRAKCourse* pLockedCourse = nullptr;
    unsigned char bCurrSubject = 1;
    int iPaneMode = -1;
    DlgUndoStack tUndo{*this};
    std::vector<DlgPane*> vPages;
    DlgLUMTRAKLayout tLayout;
    // The tab page's colour, read from the tab control once it has painted.
    HBRUSH hPageBrush = nullptr;
    COLORREF cPage = 0;
    DlgLUMTRAKTier tTier{};
    std::vector<DlgPane*> vPanes;
    std::vector<unsigned char> vEnableState;
    bool bDeleteEnabled = false;
    // Set by the refusal path of a selection change.
    bool bSelectRefused = false;

    // The Undo item named after the newest record.
    void UndoItemRelabel(const TCHAR* pPrefix);
    // What the Undo item was told last (tests read it).
    QLXString tUndoItemText = TEXT("Undo");
    bool bUndoItemEnabled = false;

    // The command surface.
    void ToolBarCreate();
    void ToolBarDelete() noexcept;
    void DeleteButtonSet(bool bOn);
    QLXToolBar* pToolBar = nullptr;
    TBDelete* pTBDelete = nullptr;
    TBFind* pTBFind = nullptr;
    TBNew* pTBNew = nullptr;
    TBPrint* pTBPrint = nullptr;
    TBSave* pTBSave = nullptr;
    TBUndo* pTBUndo = nullptr;
};

// The one main dialog and its window part; set by the main routine.
extern DlgLUMTRAK* pDlgLUMTRAK;

// The course list commands work on: the selected instructor in the
// data-warehouse edition, else the tree's root list; "No Current Course List"
// when required and there is none.
LUMNavCourseList* DlgCurrentCourseList(LUMNavTreeView* pTree, bool bRequired);
extern QLXWin* pLUMTRAKMainWindow;
// The tracking tool tip of the main window, from its first show until Stop.
extern QLXToolTipTrack* pLUMTRAKToolTipTrack;
// Set once the main window has been shown: from then on size changes are laid out.
extern bool bLUMTRAKMainWindowShown;

// Where assessment cell editors come from; the lists module installs the
// maker (bGraded: a graded task's editor).  Without one no editor is made.
using DlgAssessEditorFn = QLXDlgListViewField* (*)(bool bGraded, QLXDlgListView* pList, LUMTRAKCourse* pCourse,
                                                   LUMTRAKTask* pTask, const RECT& rCell, LUMTRAKAssess* pAssess);
DlgAssessEditorFn DlgAssessEditorSeamSet(DlgAssessEditorFn pMaker) noexcept;

// The help site's base address, ending in '/'.
extern const TCHAR* pDlgLUMTRAKHelpBase;

// The database plug-in's way to the main dialog's AsgnErrorType
// ("pDlgLUMTRAK==NULL" without a main dialog).
bool lumtrakAsgnErrorType(bool bValue);
