/*
 * Passes a pane's requests to come on screen, leave it or fit its controls to the layout interface
 * it was built with, and gives empty defaults for hooks a pane may override. Without a layout
 * these calls do nothing or answer false. A separate counter records how many open scopes ask for
 * panes to keep their place.
 */
#include "shell/mainwindow/DlgPane.h"

#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

DlgPaneMain::DlgPaneMain(DlgLUMTRAK* pMain) noexcept
    : pDialog(pMain), pLayout(pMain), pUndoSink(pMain), pSelection(pMain), pPaneHost(pMain), pCommands(pMain),
      pFrame(pMain)
{
}

namespace {
// Scopes open on the user-interface thread.
int iPaneKept = 0;
} // namespace

DlgPaneKept::DlgPaneKept() noexcept
{
    // A count, not a flag, so scopes may nest: with two open, closing the inner one leaves 1 and
    // Active still answers true.
    ++iPaneKept;
}

DlgPaneKept::~DlgPaneKept()
{
    --iPaneKept;
}

bool DlgPaneKept::Active() noexcept
{
    return iPaneKept > 0;
}

DlgPane::DlgPane(DlgPaneMain tMainIn) : QLXDlgGroup(tMainIn.pDialog), tMain(tMainIn) {}

DlgPane::~DlgPane() = default;

void DlgPane::Init()
{
    throw new QLXFatalError(TEXT("DlgPane::Init()"), TEXT("Should Never Execute"));
}

void DlgPane::InitFieldsAfterShow() {}

bool DlgPane::Invalid(LUMNavItem*)
{
    return false;
}

void DlgPane::UndoRefresh(bool) {}

void DlgPane::ListEditClose() {}

void DlgPane::Activate(LUMNavPtr p)
{
    if (tMain.pLayout != nullptr)
        tMain.pLayout->PaneActivate(this, p);
}

void DlgPane::Deactivate()
{
    // Only the pane on screen may clear it; a call from another pane must not put away the one now
    // shown.
    if (tMain.pLayout != nullptr && tMain.pLayout->IsCurrentPane(this))
        tMain.pLayout->PaneActivate(nullptr, LUMNavPtr());
}

bool DlgPane::WindowPosResize(QLXDlgItem* pControl, bool bStretch)
{
    if (tMain.pLayout == nullptr || pControl == nullptr)
        return false;
    return tMain.pLayout->WindowPosResize(pControl, bStretch);
}

void DlgPane::WindowPosResizeList(QLXDlgListView* pList)
{
    if (tMain.pLayout != nullptr && pTabControl != nullptr && pList != nullptr)
        tMain.pLayout->WindowPosResizeList(this, pList);
}

void DlgPane::WindowPosResizeTab(QLXDlgTabControl* pTab)
{
    if (tMain.pLayout != nullptr && pTab != nullptr)
        tMain.pLayout->WindowPosResizeTab(this);
}

bool DlgPane::WindowPosResizeGroup(QLXDlgItem* pControl)
{
    if (tMain.pLayout == nullptr || pControl == nullptr)
        return false;
    return tMain.pLayout->WindowPosResizeGroup(pControl);
}

void DlgPane::Resize()
{
    if (tMain.pLayout == nullptr)
        return;
    for (QLXDlgItem* p : vItems) {
        // The tab control is left for last and goes through the layout's own call for tabs.
        if (p != pTabControl)
            tMain.pLayout->WindowPosResize(p, false);
    }
    if (pTabControl != nullptr)
        tMain.pLayout->WindowPosResizeTab(this);
}
