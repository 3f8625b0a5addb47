#include "shell/mainwindow/DlgPane.h"

#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

DlgPane::DlgPane(DlgLUMTRAK* pMain) : QLXDlgGroup(pMain), pMainDlg(pMain) {}

DlgPane::~DlgPane() = default;

DlgUndoSink* DlgPane::UndoSink() const noexcept
{
    return pMainDlg;
}

DlgSelection* DlgPane::Selection() const noexcept
{
    return pMainDlg;
}

DlgPaneHost* DlgPane::PaneHost() const noexcept
{
    return pMainDlg;
}

DlgCommandState* DlgPane::Commands() const noexcept
{
    return pMainDlg;
}

DlgWindowFrame* DlgPane::MainFrame() const noexcept
{
    return pMainDlg;
}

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
    if (pMainDlg != nullptr)
        pMainDlg->PaneActivate(this, p);
}

void DlgPane::Deactivate()
{
    if (pMainDlg != nullptr && pMainDlg->IsCurrentPane(this))
        pMainDlg->PaneActivate(nullptr, LUMNavPtr());
}

bool DlgPane::WindowPosResize(QLXDlgItem* pControl, bool bStretch)
{
    if (pMainDlg == nullptr || pControl == nullptr)
        return false;
    return pMainDlg->WindowPosResize(pControl, bStretch);
}

void DlgPane::WindowPosResizeList(QLXDlgListView* pList)
{
    if (pMainDlg != nullptr && pTabControl != nullptr && pList != nullptr)
        pMainDlg->WindowPosResizeList(this, pList);
}

void DlgPane::WindowPosResizeTab(QLXDlgTabControl* pTab)
{
    if (pMainDlg != nullptr && pTab != nullptr)
        pMainDlg->WindowPosResizeTab(this);
}

bool DlgPane::WindowPosResizeGroup(QLXDlgItem* pControl)
{
    if (pMainDlg == nullptr || pControl == nullptr)
        return false;
    return pMainDlg->WindowPosResizeGroup(pControl);
}

void DlgPane::Resize()
{
    if (pMainDlg == nullptr)
        return;
    for (QLXDlgItem* p : vItems) {
        if (p != pTabControl)
            pMainDlg->WindowPosResize(p, false);
    }
    if (pTabControl != nullptr)
        pMainDlg->WindowPosResizeTab(this);
}
