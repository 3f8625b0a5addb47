/*
 * Builds the tab strip and carries out a change of tab. The control first calls SelectChanging,
 * which can refuse the change, and then Select, which swaps the pane; both reach the shown node
 * through the main window's selection. With no node selected there is nothing to ask, and the mode
 * alone is set.
 */
#include "panes/DlgTabControl.h"

#include "nav/LUMNavItem.h"
#include "shell/mainwindow/DlgPaneHost.h"
#include "shell/mainwindow/DlgSelection.h"

// The tabs wrap onto a second row where the pane is too narrow for them, so
// that every tab of the set shows without scroll arrows.
DlgTabControl::DlgTabControl(int iWidth, int iHeight) : QLXDlgTabControl(iWidth, iHeight, nullptr, 0, true)
{
    StyleSet(TCS_MULTILINE, 0);
}

void DlgTabControl::PaddingSet()
{
    // Without a window the call does nothing, so it has to come after the control is created.
    if (HWND h = LiveHandle(); h != nullptr)
        TabCtrl_SetPadding(h, kPaddingX, kPaddingY);
}

TabControlItem::TabControlItem(const TCHAR* pCaption, int iValue) : QLXDlgTabControlItem(pCaption), iValue(iValue) {}

namespace {

DlgSelection& MainOf(const TCHAR* pLocation)
{
    // The caller passes its own name, so the error points to the method that needed the selection.
    if (DlgMainSelection() == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgLUMTRAK==NULL"));
    return *DlgMainSelection();
}

LUMNavItem* NodeOf(LUMNavPtr p, const TCHAR* pLocation)
{
    LUMNavItem* pItem = p.Item();
    if (pItem == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pItem==NULL"));
    return pItem;
}

} // namespace

bool TabControlItem::SelectChanging(QLXDlgTabControlItem*)
{
    static const TCHAR kLocation[] = TEXT("TabControlItem::SelectChanging()");
    DlgSelection& rMain = MainOf(kLocation);
    if (!rMain.SelectAllowed(nullptr))
        return rMain.CourseUnlockItem(nullptr);
    const LUMNavPtr p = rMain.CurrentSelection();
    if (p.IsNone())
        return true;
    LUMNavItem* pItem = NodeOf(p, kLocation);
    return pItem->SelectChanging(pItem);
}

void TabControlItem::Select(bool bSelected)
{
    static const TCHAR kLocation[] = TEXT("TabControlItem::Select()");
    if (!bSelected)
        return;
    const LUMNavPtr p = MainOf(kLocation).CurrentSelection();
    DlgPaneHost& rHost = *DlgMainPaneHost();
    if (p.IsNone()) {
        rHost.SelectSuspendedSet(iValue);
        return;
    }
    LUMNavItem* pItem = NodeOf(p, kLocation);
    if (!pItem->SelectChanging(pItem))
        return;
    // The current pane is disabled while the old mode still holds, so the pane being left is the
    // one that gets closed.
    rHost.EnableCurrent(false);
    rHost.SelectSuspendedSet(iValue);
    rHost.EnableCurrent(true);
}
