/*
 * Runs the cycle the panes share. FrameInit and Row lay out the controls, InitFieldsAfterShow
 * fills the tab strip, Show selects the own tab, activates the pane and loads its fields, and Hide
 * takes it away again. FrameInit comes first, because Row spaces by the gap it keeps and the tabs
 * go into the control it creates. Under a DlgPaneKept scope, hiding only moves the focus out of
 * the pane's controls.
 */
#include "panes/DlgPaneFrame.h"

#include "framework/ui/QLXDlgItem.h"
#include "lists/LUMListView.h"

// DlgTextIn copies a record's text bytes into a TCHAR buffer without converting them, so a build
// with one-byte TCHAR has to stop here.
static_assert(sizeof(TCHAR) == 2, "the panes bind record texts as wide characters");

DlgPaneFrame::DlgPaneFrame(DlgPaneMain pMain, const TCHAR* pClassName) : DlgPane(pMain)
{
    TitleSet(pClassName);
}

void DlgPaneFrame::FrameInit(int& iRow, int iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                             int iRows)
{
    iGapY = iGap;
    const int xPane = CharsToDU(iTreeWidth) + iGapX;
    // The tree width taken off here cancels the one in xPane: the right edge falls at iGapX +
    // iColumn + 4 plus the width of iFieldChars + 1 characters.
    const int cxTab = CharsToDU(iFieldChars + 1) + iColumn + 4 - CharsToDU(iTreeWidth);
    const int cyTab = RowsToDU(iRows) + iGap + RowsToDU(1);
    pTabControl = new DlgTabControl(cxTab, cyTab);
    AddBordered(xPane, iRow, pTabControl);
    iRow += RowsToDU(2);
}

QLXDlgItem* DlgPaneFrame::Row(int& iRow, int iColumn, int iRows, const TCHAR* pLabel, QLXDlgItem* pControl)
{
    if (pLabel != nullptr)
        AddLabeled(iColumn, iRow, pLabel, pControl);
    else
        Add(iColumn, iRow, pControl);
    iRow += RowsToDU(iRows) + iGapY;
    return pControl;
}

void DlgPaneFrame::InitFieldsAfterShow()
{
    if (pTabControl == nullptr)
        return;
    TabsAdd();
}

void DlgPaneFrame::ListEditClose()
{
    for (QLXDlgItem* p : Items())
        if (auto* pList = dynamic_cast<LUMListView*>(p); pList != nullptr && pList->LiveHandle() != nullptr)
            pList->EditClose();
}

void DlgPaneFrame::FieldsStore()
{
    for (QLXDlgItem* p : Items())
        p->ValueGet();
}

void DlgPaneFrame::FieldsLoad()
{
    for (QLXDlgItem* p : Items())
        p->ValueSet(false);
}

void DlgPaneFrame::TabsAdd()
{
    if (auto* pTabs = dynamic_cast<DlgTabControl*>(pTabControl))
        pTabs->PaddingSet();
    for (const TabControlItem::Spec& s : Tabs()) {
        auto* pItem = new TabControlItem(s.pCaption, s.iValue);
        pTabControl->Add(this, pItem, -1);
        // Remembered so that ShowPlaceholder can select the own tab again at each showing.
        if (s.bOwn)
            pTabItem = pItem;
    }
    pTabControl->ExStyleSet(0, WS_EX_CLIENTEDGE);
    if (pTabItem != nullptr)
        pTabControl->Select(pTabItem);
}

void DlgPaneFrame::Hide()
{
    if (!DlgPaneKept::Active()) {
        Deactivate();
        return;
    }
    // A hidden control gives the focus to its parent: so does a kept one,
    // which ends a cell edit or checks a field the same way.
    const HWND hFocus = ::GetFocus();
    if (hFocus == nullptr)
        return;
    for (QLXDlgItem* p : vItems) {
        const HWND h = p->LiveHandle();
        // IsChild also catches a focus deeper inside a control, such as the cell editor of a list.
        if (h != nullptr && (h == hFocus || ::IsChild(h, hFocus))) {
            ::SetFocus(::GetParent(h));
            return;
        }
    }
}

void DlgPaneFrame::ShowPlaceholder(bool bEnable, LUMNavPtr p)
{
    if (!bEnable) {
        Hide();
        return;
    }
    // Noted before Activate, so it tells whether the pane was already on screen when the call
    // began.
    const bool bShown = tMain.pLayout != nullptr && tMain.pLayout->IsCurrentPane(this);
    if (pTabControl != nullptr && pTabItem != nullptr && pTabControl->LiveHandle() != nullptr)
        pTabControl->Select(pTabItem);
    Activate(p);
    // A pane kept on screen takes the focus back as showing it gives it.
    if (bShown && DlgPaneKept::Active())
        SetFocus();
}

void DlgPaneFrame::Show(LUMNavPtr p)
{
    ShowPlaceholder(true, p);
    bLoaded = false;
    FieldsLoad();
    bLoaded = true;
}

void DlgPaneFrame::EditableSet(const std::vector<QLXDlgItem*>& vControls, bool bEditable)
{
    for (QLXDlgItem* p : vControls)
        if (p != nullptr)
            p->DisplayOnlySet(!bEditable);
}
