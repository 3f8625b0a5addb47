// The base of every page the main window shows for the selected node: an
// editor, assessor, cross-walk list or report page.  A pane is a control group
// of the main dialog with a back pointer to it; the main dialog builds it
// (Init), hands it the tree, enables and disables it with the selection and
// lays it out (Resize).
#pragma once

#include "framework/ui/QLXDlgGroup.h"
#include "nav/LUMNavSelection.h"

class DlgCommandState;
class DlgLUMTRAK;
class DlgPaneHost;
class DlgPaneLayout;
class DlgSelection;
class DlgUndoSink;
class DlgWindowFrame;
class LUMNavTreeView;
class QLXDlg;
class QLXDlgItem;
class QLXDlgTabControl;
class QLXDlgListView;
class TabControlItem;

// What a pane is built with: the dialog it is a control group of and the
// faces of the main window it works with (each null without a main window).
// The main dialog converts to it with every face its own; a test may put a
// face of its own in one member.
struct DlgPaneMain {
    DlgPaneMain(DlgLUMTRAK* pMain) noexcept;

    QLXDlg* pDialog = nullptr;
    DlgPaneLayout* pLayout = nullptr;
    DlgUndoSink* pUndoSink = nullptr;
    DlgSelection* pSelection = nullptr;
    DlgPaneHost* pPaneHost = nullptr;
    DlgCommandState* pCommands = nullptr;
    DlgWindowFrame* pFrame = nullptr;
};

class DlgPane : public QLXDlgGroup {
public:
    explicit DlgPane(DlgPaneMain tMain);
    ~DlgPane() override;

    // The group's own Init is replaced by the one with the main dialog's
    // layout values: starting at (iRow, iColumn) the pane places its controls
    // and advances both.
    void Init() final;
    virtual void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                      int iRows) = 0;
    // Load (true) or store (false) the pane for the selection.
    virtual void Enable(bool bEnable, LUMNavPtr p) = 0;
    virtual void Resize();
    // Once the window is first shown: tabs, list columns, tool tips.
    virtual void InitFieldsAfterShow();
    // An Edit pane's check of its buffer when the selection leaves pNode:
    // true (after its message) keeps the selection.
    virtual bool Invalid(LUMNavItem* pNode);
    // Around the undo of the values the pane's list shows: before, the list
    // remembers its selected row and lets go of it (ending a cell edit);
    // after, it redraws every row and selects the remembered row again.
    // Panes without such a list do nothing.
    virtual void UndoRefresh(bool bBefore);
    // Commits and closes the open cell editor of each of the pane's lists
    // (the open course changed under them).  Panes without lists do nothing.
    virtual void ListEditClose();
    // The group's show or hide of every control.
    using QLXDlgGroup::Enable;

    // Makes this pane the main dialog's current one with the selection.
    void Activate(LUMNavPtr p);
    // Leaves the screen when it is the pane on it: the main dialog then shows
    // no pane and no selection until the next one is activated.
    void Deactivate();
    bool WindowPosResize(QLXDlgItem* pControl, bool bStretch);
    void WindowPosResizeList(QLXDlgListView* pList);
    void WindowPosResizeTab(QLXDlgTabControl* pTab);
    bool WindowPosResizeGroup(QLXDlgItem* pControl);
    void TreeViewSet(LUMNavTreeView* pTree) noexcept { pTreeView = pTree; }

    // The parts of the main dialog a pane works with (null without one).
    DlgUndoSink* UndoSink() const noexcept { return tMain.pUndoSink; }
    DlgSelection* Selection() const noexcept { return tMain.pSelection; }
    DlgPaneHost* PaneHost() const noexcept { return tMain.pPaneHost; }
    DlgCommandState* Commands() const noexcept { return tMain.pCommands; }
    DlgWindowFrame* MainFrame() const noexcept { return tMain.pFrame; }
    LUMNavTreeView* TreeView() const noexcept { return pTreeView; }
    QLXDlgTabControl* TabControl() const noexcept { return pTabControl; }
    const std::vector<QLXDlgItem*>& Items() const noexcept { return vItems; }

protected:
    const DlgPaneMain tMain;
    LUMNavTreeView* pTreeView = nullptr;
    QLXDlgTabControl* pTabControl = nullptr;
    TabControlItem* pTabItem = nullptr;
};

// For its scope a pane put away and shown again for the same node keeps its
// place on screen: Save stores what is typed into the course and loads the
// pane again, and hiding and showing it would cost more than the write.
// What reaches the course is the same; the focus leaves and comes back as
// with a hide.
class DlgPaneKept {
public:
    DlgPaneKept() noexcept;
    ~DlgPaneKept();
    DlgPaneKept(const DlgPaneKept&) = delete;
    DlgPaneKept& operator=(const DlgPaneKept&) = delete;
    static bool Active() noexcept;
};

// What a pane asks of the main dialog about its place on screen: becoming
// the pane shown, and fitting its controls, lists and tab to the window.
class DlgPaneLayout {
public:
    virtual void PaneActivate(DlgPane* pPane, LUMNavPtr p) = 0;
    virtual bool IsCurrentPane(const DlgPane* pPane) const noexcept = 0;
    virtual void WindowPosResizeTab(DlgPane* pPane) = 0;
    virtual bool WindowPosResize(QLXDlgItem* pControl, bool bStretch) = 0;
    virtual bool WindowPosResizeGroup(QLXDlgItem* pControl) = 0;
    virtual void WindowPosResizeList(DlgPane* pPane, QLXDlgListView* pList) = 0;

protected:
    ~DlgPaneLayout() = default;
};

// What the bulk commands (imports, whole-course undo) ask of the course edit
// pane through the main dialog: protect or release the open course's task
// list or assignment list, in the pane's copy of the header as well.
class DlgCourseProtect {
public:
    virtual void WriteProtectTaskList(bool bProtect) = 0;
    virtual void WriteProtectAssignmentList(bool bProtect) = 0;

protected:
    ~DlgCourseProtect() = default;
};

// The assignment item edit pane's answer for a failed check: the database
// plug-in's exchange of assignments sets it around its work.
class DlgAsgnErrorType {
public:
    // Makes bValue the answer; returns the previous one.
    virtual bool ErrorType(bool bValue) = 0;

protected:
    ~DlgAsgnErrorType() = default;
};
