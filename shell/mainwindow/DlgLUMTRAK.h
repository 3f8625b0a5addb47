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
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgLUMTRAKLayout.h"
#include "shell/mainwindow/DlgPageRefresh.h"
#include "shell/mainwindow/DlgPaneHost.h"
#include "shell/mainwindow/DlgPages.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgUndoStack.h"
#include "shell/mainwindow/DlgWindowFrame.h"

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

// The main dialog is made of the faces the other floors see: the undo sink,
// the selection, the pane host and its layout, the page refreshes, the
// command state and the window frame.
class DlgLUMTRAK : public QLXDlgWin,
                   public LUMNavMainWindow,
                   public DlgUndoSink,
                   public DlgSelection,
                   public DlgPaneHost,
                   public DlgPaneLayout,
                   public DlgPageRefresh,
                   public DlgCommandState,
                   public DlgWindowFrame,
                   private DlgPageFacts {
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
    // While rows go in one after another (an import): a node reporting its
    // selection only becomes the selected item; the menus and the toolbar
    // follow it once, when the outermost hold ends.
    void MenusHold(bool bHold);
    void Enable(bool bEnable, LUMNavPtr p) override;
    void PaneActivate(DlgPane* pPane, LUMNavPtr p) override;
    bool IsCurrentPane(const DlgPane* pPane) const noexcept override { return pPane == pCurrentPane; }
    LUMNavPtr CurrentSelection() override { return navCurrent; }
    int SelectSuspended() override { return iPaneMode; }
    void SelectSuspendedSet(int iMode) noexcept override { iPaneMode = iMode; }
    void EnableCurrent(bool bEnable) override;
    void ItemReselect() override;
    bool SelectAllowed(QLXDlgTreeViewItem* pNewItem) override;
    void SelectRoot();
    // The last SelectRoot failed because the selected node's pane would not
    // let go (a field it refuses, which it has shown the user).
    bool RootRefused() const noexcept;
    void ItemSelectNone();
    void ItemNew();
    void NavEnsureVisible(LUMNavItem* pNode) override;
    void SelectedYear() override;
    void RefreshRoot() override;
    void Find();
    void FindEnable(bool bEnable) override;
    void FindRefresh() override;
    // Only the pane on screen can hold typed values: the hidden panes'
    // controls are not read back (their buffers stay as their panes left
    // them).  Without a pane, or for a pane that stores through the whole
    // dialog, every control.
    void ValueGet() override;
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
    bool StudentListLocked() override;
    bool TaskItemAssessable(LUMNavPtr p) override;
    bool AsgnItemAssessable(LUMNavPtr p) override;
    void UndoEnable(bool bEnable) override;
    void UndoPush(LUMUndo* pRecord) override;
    size_t UndoCount() const noexcept { return tUndo.UndoCount(); }
    bool UndoKeepIfRefused() noexcept override
    {
        if (!bSelectRefused)
            return false;
        tUndo.Keep();
        return true;
    }
    int FontEnlargement() override;
    void TitleSet(const TCHAR* pTitle) override { QLXWin::TitleSet(pTitle); }
    HWND Window() override { return WindowHandle(); }
    QLXWin& OwnerWindow() noexcept override { return *this; }
    void StatusTextSet(const TCHAR* pText) override { QLXWin::StatusTextSet(pText); }
    void ItemDestroying(LUMNavItem* pItem) override;

    // Refreshing the tree and the pages after the open course changed, and
    // selecting a record's node (shell/mainwindow/DlgLUMTRAKRefresh.cpp).
    void SelectCurrentCourse() override;
    void SelectAndRefresh(LUMTRAKAsgnElem* pElem) override;
    void SelectAndRefresh(LUMTRAKStudent* pStudent) override;
    void SelectAndRefresh(LUMTRAKSeg* pSeg) override;
    void SelectAndRefresh(LUMTRAKTrain* pTrain) override;
    void SelectAndRefresh(LUMTRAKTask*) noexcept override {}
    void StudentSelect(LUMTRAKStudent* pStudent) override;
    void AsgnElemSelect(LUMTRAKAsgnElem* pElem) override;
    LUMNavItem* FindAsgnElem(LUMTRAKAsgnElem* pElem) override;
    void RefreshArtic() override;
    void RefreshAsgn() override;
    void RefreshCurriculumFrameworks() override;
    void RefreshGap() override;
    void RefreshGrid() override;
    void RefreshRules() override;
    void RefreshSeg() override;
    void RefreshTask() override;
    void RefreshTrain() override;
    void ReportListSelect() override;
    void PaneRefresh(LUMNavPane ePane) override;
    LUMNavYear* CurrentYear(bool bRequired) override;
    LUMNavCourseList* CurrentCourseList(bool bRequired) override;
    void WriteProtectTaskList(bool bProtect) override;
    void WriteProtectAssignmentList(bool bProtect) override;
    bool AsgnErrorType(bool bValue) override;
    // Undo and deleting the selected node.
    // Executes the newest record and drops it; nothing on an empty stack.
    void Undo();
    DlgUndoStack& UndoStack() noexcept override { return tUndo; }
    const DlgUndoStack& UndoStack() const noexcept { return tUndo; }
    void UndoAssessRefresh(SelectionType eType, bool bBefore) override;
    void ItemDelete() override;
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
    // A relayout to the window's size now, whether or not it changed.
    void WindowPosRelayout();
    void WindowPosResizeTab(DlgPane* pPane) override;
    bool WindowPosResize(QLXDlgItem* pControl, bool bStretch) override;
    bool WindowPosResizeGroup(QLXDlgItem* pControl) override;
    void WindowPosResizeList(DlgPane* pPane, QLXDlgListView* pList) override;
    void ToolTipLock(bool bGrab, int iRetries) override { ToolTipSemaphore(bGrab, iRetries); }
    void FontBigger();
    void FontSmaller();
    // Opens the help site's page pPage (".htm" added) in a new browser
    // window titled "LUMTRAK Help" and returns it; the window stays until
    // the user closes it.  The caption is the help button's.
    QLXHTMLViewPopup* HelpShow(const TCHAR* pCaption, const TCHAR* pPage);

    // What tests and the command surface read.
    LUMNavTreeView* NavTree() const noexcept override { return pNavTree; }
    DlgPane* Page(DlgPageId e) const noexcept override { return vPages[static_cast<size_t>(e)]; }
    const std::vector<DlgPane*>& Panes() const noexcept { return vPanes; }
    DlgPane* CurrentPane() const noexcept override { return pCurrentPane; }
    LUMNavItem* SelectedItem() const noexcept override { return pSelectedItem; }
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
    void EnableUI(bool bEnable) override;
    TCHAR MaxAssessChar() override;
    const TCHAR* MassEntryText(const TCHAR* pSuffix);
    bool OtherCoursesExist();
    void CurrSubjectSet(bool bSubject) noexcept { bCurrSubject = bSubject ? 1 : 0; }
    bool CurrSubject() const noexcept { return bCurrSubject != 0; }
    QLXDlgListViewField* AssessListCreate(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask,
                                          const RECT& rCell, LUMTRAKAssess* pAssess) override;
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
    void MoveUp() override;
    void MoveDown() override;
    LUMNavTaskCategory* PrevAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                           LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading);
    LUMNavTaskCategory* NextAcceptCategory(LUMNavTreeView* pTree, LUMNavTaskCategory* pCategory,
                                           LUMNavTaskHeading*& rHeading, bool bMustExist, bool bNeedHeading);
    LUMNavTaskHeading* PrevAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist);
    LUMNavTaskHeading* NextAcceptHeading(LUMNavTreeView* pTree, LUMNavTaskHeading* pHeading, bool bMustExist);
    void Combine();
    LUMNavGapCategory* CurrentCategoryGap() override;
    LUMNavGapHeading* CurrentHeadingGap() override;
    LUMNavGridCategory* CurrentCategoryGrid() override;
    LUMNavGridHeading* CurrentHeadingGrid() override;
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
    bool bPaneStoring = false;
    LUMNavPtr navCurrent;
    LUMNavPtr navSaved;
    // The locks UndoEnable(false) holds on the selection.
    int iSelectionLock = 0;
    int iMenusHeld = 0;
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

    // The command surface: the permission rules of each family's menu items.
    static void MenuEnableCourse(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableCurr(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableGrid(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableSeg(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableTask(LUMNavCourse* pCourse, QLXMenuItem* pItem);
    static void MenuEnableTrain(LUMNavCourse* pCourse, QLXMenuItem* pItem);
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

// Set once the main window has been shown: from then on size changes are laid out.
extern bool bLUMTRAKMainWindowShown;

// The help site's base address, ending in '/'.
extern const TCHAR* pDlgLUMTRAKHelpBase;

