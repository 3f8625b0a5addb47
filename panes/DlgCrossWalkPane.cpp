/*
 * Runs a pane that sets one curriculum node or task against a filtered list, leaving the node,
 * columns, rows and undo record to virtual calls. CrossWalkInit builds the controls, and
 * InitFieldsAfterShow adds the columns once the list has a window. From then on, showing through
 * Enable refills the list, and hiding stores the fields and the list position for the next visit.
 */
#include "panes/DlgCrossWalkPane.h"

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgWindowFrame.h"

DlgCrossWalkPane::DlgCrossWalkPane(DlgPaneMain pMain, const TCHAR* pClassName)
    : DlgPaneFrame(pMain, pClassName), pClass(pClassName)
{
}

QLXString DlgCrossWalkPane::Location(const TCHAR* pOperation) const
{
    return QLXStringFormat(256, TEXT("%s::%s()"), pClass, pOperation);
}

void DlgCrossWalkPane::CrossWalkInit(int& iRowAt, int iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                                     int iRows, const Layout& r)
{
    FrameInit(iRowAt, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int W = iFieldChars;
    // Every control starts at the pane's own left edge: these panes have no label column.
    const int x = CharsToDU(iTreeWidth) + iGapX + 4;
    pLabel = Row(iRowAt, x, 1, nullptr, new QLXDlgStringDO(tLabel, 2064, W + 13, 1, r.pLabelTip));
    pSubject = MakeSubject();
    if (pSubject != nullptr)
        Add(x, iRowAt, pSubject);
    // Add leaves iRowAt where it is, so the subject box, the key words and the Filter button share
    // one row; the Row call for the button then moves on.
    pKeyWords = new KeyWordsString(tKeyWords, 256, W + r.iKeyWidth);
    Add(x + CharsToDU(r.iKeyOffset), iRowAt, pKeyWords);
    pFilter = new FilterButton(this);
    Row(iRowAt, x + CharsToDU(W + 4), 1, nullptr, pFilter);
    if (r.pOnlyList != nullptr) {
        pOnlyList = new OnlyListCheckBox(this, &bOnlyList, r.pOnlyList);
        Row(iRowAt, x, 1, nullptr, pOnlyList);
    }
    // With iRows 20 and iListRows 6 the list is 14 rows high.
    pList = MakeList(W + 13, iRows - r.iListRows);
    pKeyWords->ListSet(pList);
    Row(iRowAt, x, iRows - r.iListRows, nullptr, pList);
}

void DlgCrossWalkPane::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    if (pLabel != nullptr)
        pLabel->DisplayOnlySet(true);
    if (ListLive()) {
        Columns();
        Widths();
        if (pLUMTRAKToolTipTrack != nullptr)
            pLUMTRAKToolTipTrack->Add(pList->LiveHandle());
    }
}

void DlgCrossWalkPane::Enable(bool bEnable, LUMNavPtr p)
{
    // Comes before the branch, so the node is checked on hiding as well as on showing.
    NodeSet(p);
    if (!bEnable) {
        FieldsStore();
        iRow = pList->ItemFindSelected();
        if (bKeepRange) {
            pList->ItemRange(&iTopRow, &iBottomRow);
            bRangeSaved = true;
        }
        Hide();
        return;
    }
    QLXStrCopy(tLabel, 2064, NodeLabel());
    Show(p);
    {
        // The block ends the redraw hold before the record is armed and the old position restored.
        QLXRedrawHold tRedraw(pList->LiveHandle());
        pList->ItemClear(false);
        Fill();
    }
    Arm(p);
    // The remembered row is an index, not an item. If row 12 was selected and the new filter
    // leaves 5 rows, nothing is selected; a smaller index may now name another item.
    if (iRow >= 0 && iRow < pList->ItemCount()) {
        if (bKeepRange && bRangeSaved)
            pList->ItemRangeDisplay(iTopRow, iBottomRow);
        pList->ItemSelect(iRow);
    }
    Shown(p);
}

bool DlgCrossWalkPane::ListLive() const
{
    QLXDlg* pDialog = pList != nullptr ? pList->Dialog() : nullptr;
    return pDialog != nullptr && pDialog->Handle() != nullptr &&
           ::GetDlgItem(pDialog->Handle(), static_cast<int>(pList->Id())) != nullptr;
}

void DlgCrossWalkPane::Resize()
{
    // Before the pane's windows exist there is nothing to place.
    if (!ListLive())
        return;
    WindowPosResize(pLabel, true);
    if (pSubject != nullptr)
        WindowPosResize(pSubject, false);
    WindowPosResize(pKeyWords, true);
    WindowPosResizeGroup(pFilter);
    if (pOnlyList != nullptr)
        WindowPosResize(pOnlyList, false);
    WindowPosResizeList(pList);
    WindowPosResizeTab(TabControl());
    // Comes last because the columns are fitted to the list's new size.
    Widths();
}
