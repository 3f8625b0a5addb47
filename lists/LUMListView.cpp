/*
 * Runs the one cell editor that follows the list's selection. ItemChanged reduces state
 * notifications to Select, which closes the editor of another row and has EditorMake build one
 * over ValueCell. EditorClose is the way out that keeps the typed value; EditorDrop alone discards
 * it. Scroll, Selected and ItemClipColumn keep the editor's window in place, focused and painted,
 * while Selected also stores the row that SelectLast restores. The bold font and the tip text are
 * shared by every list.
 */
#include "lists/LUMListView.h"

#include <windowsx.h>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "shell/mainwindow/DlgShellSmall.h"

bool bLUMListColumnGuard = true;

namespace {

HFONT hLUMBoldFont = nullptr;
// Outlives ToolTipText, because the tip request receives only a pointer to this text; the next tip
// overwrites it.
QLXString tLUMTipText;

} // namespace

HFONT lumtrakFindBoldFont(HDC hDC)
{
    // The first device context to get here settles the font for all lists; later contexts are not
    // looked at.
    if (hLUMBoldFont != nullptr)
        return hLUMBoldFont;
    const TCHAR* pLocation = TEXT("lumtrak:FindBoldFont()");
    LOGFONT tFont{};
    TEXTMETRIC tMetrics{};
    if (!::GetTextMetrics(hDC, &tMetrics)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to get text metrics: %d"), e.Int());
    }
    HGDIOBJ hCurrent = ::GetCurrentObject(hDC, OBJ_FONT);
    // Without a readable current font, the character set and face name are taken from the device
    // context itself.
    if (hCurrent == nullptr || ::GetObject(hCurrent, sizeof(tFont), &tFont) == 0) {
        tFont = LOGFONT{};
        tFont.lfCharSet = tMetrics.tmCharSet;
        TCHAR aFace[LF_FACESIZE] = {};
        if (::GetTextFace(hDC, LF_FACESIZE, aFace) == 0)
            lstrcpyn(aFace, TEXT("MS Sans Serif"), LF_FACESIZE);
        lstrcpyn(tFont.lfFaceName, aFace, LF_FACESIZE);
    }
    // A positive lfHeight asks for a cell height, which is what tmHeight holds; a zero width lets
    // GDI choose one to suit it.
    tFont.lfHeight = tMetrics.tmHeight;
    tFont.lfWidth = 0;
    tFont.lfWeight = FW_BOLD;
    HFONT h = ::CreateFontIndirect(&tFont);
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to create bold font: %d"), e.Int());
    }
    // Stored only after success, so a call after a failure tries again.
    hLUMBoldFont = h;
    return h;
}

LUMListView::LUMListView(int iWidth, int iHeight, const TCHAR* pClass)
    : QLXDlgListView(iWidth, iHeight), pListClass(pClass)
{
    CheckBoxesSet(false);
    // The panes' lists run to thousands of rows: the wrapper keeps them.
    OwnerDataSet(true);
}

LUMListView::~LUMListView()
{
    if (pField != nullptr) {
        // Never committed here: a destructor writes nothing.
        QLXErrorLogQuiet(pListClass, TEXT("%s"), TEXT("editor still open"));
        EditorDrop();
    }
}

void LUMListView::EditorDrop() noexcept
{
    // The members are cleared before the delete, so a message reaching the list meanwhile finds no
    // open editor.
    QLXDlgListViewField* p = pField;
    pField = nullptr;
    iFieldItem = -1;
    delete p;
}

UINT LUMListView::MassEntryMessage()
{
    // Windows gives the same number for the same string throughout the session, and zero when
    // registration fails.
    static const UINT uMessage = ::RegisterWindowMessage(TEXT("Quillfeather Software LUMTRAK.MassEntry"));
    return uMessage;
}

void LUMListView::MassEntryPost(HWND hList, TCHAR cDigit, bool bValueDialog)
{
    if (hList != nullptr)
        ::PostMessage(hList, MassEntryMessage(), static_cast<WPARAM>(cDigit), bValueDialog ? 1 : 0);
}

const QLXString& LUMListView::TipText()
{
    return tLUMTipText;
}

bool LUMListView::GradeMassEntryAsk(TCHAR cDigit, uint32_t* pValue)
{
    DlgGradeMassEntry dlg(cDigit);
    if (dlg.Run() == 0)
        return false;
    *pValue = dlg.Value();
    return true;
}

LRESULT LUMListView::Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The zero test matters: after a failed registration every WM_NULL, which is also zero, would
    // pass as mass entry.
    if (uMsg == MassEntryMessage() && uMsg != 0) {
        const TCHAR cDigit = static_cast<TCHAR>(wParam);
        if (lParam != 0) {
            uint32_t uValue = 0;
            if (GradeMassEntryAsk(cDigit, &uValue))
                MassEntryValue(static_cast<int>(uValue));
        } else {
            MassEntry(QLXMesg{hWnd, WM_SYSKEYDOWN, wParam, 0});
        }
        return 1;
    }
    // Mouse moves and leaves end here for lists with tips; the base class does not see them while
    // the tracker exists.
    if (HasTips() && (uMsg == WM_MOUSEMOVE || uMsg == WM_MOUSELEAVE) && pLUMTRAKToolTipTrack != nullptr) {
        pLUMTRAKToolTipTrack->MouseEvent(this, hWnd, uMsg, wParam, lParam);
        return 0;
    }
    return QLXDlgListView::Command(hWnd, uMsg, wParam, lParam);
}

bool LUMListView::Focus(bool bGained)
{
    // The dialog's first focus comes while its window is still being made.
    if (!Live() || !::IsWindowVisible(pDlg->Handle()))
        return true;
    // With an editor open or a row selected, gaining focus must not move the user to row 0.
    if (bGained && pField == nullptr && ItemCount() > 0 && ItemFindSelected() < 0)
        ItemSelect(0);
    return true;
}

void LUMListView::EditorClose()
{
    if (pField == nullptr)
        return;
    // Read before EditorDrop, which resets iFieldItem to -1, so that the right row is repainted.
    const int iRow = iFieldItem;
    // The commit step: a failure has been shown once and left the value as it was.
    pField->Destroy();
    EditorDrop();
    if (iRow >= 0 && iRow < ItemCount())
        ItemUpdate(iRow);
}

void LUMListView::ValueGet()
{
    EditorClose();
}

bool LUMListView::Live()
{
    return pDlg != nullptr && pDlg->Handle() != nullptr && ::GetDlgItem(pDlg->Handle(), static_cast<int>(Id())) != nullptr;
}

bool LUMListView::ValueSet(bool)
{
    // Drops the editor without its commit step. A caller that wants the typed value kept must call
    // ValueGet first.
    EditorDrop();
    if (Live())
        ItemClear(true);
    return true;
}

void LUMListView::EditClose()
{
    if (pField == nullptr)
        return;
    // Clearing the selection can already close the editor through Select; EditorClose then finds
    // no field and returns.
    ItemSelectNone();
    EditorClose();
}

void LUMListView::FontSelect(HDC hDC, LPARAM iData, int, int)
{
    if (BoldRow(iData)) {
        ::SelectObject(hDC, lumtrakFindBoldFont(hDC));
        return;
    }
    // The item context keeps the font of the row drawn before.
    HWND h = LiveHandle();
    HFONT hFont = h != nullptr ? reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT, 0, 0)) : nullptr;
    // WM_GETFONT answers null for a control using the system font; the context is then left as it
    // is.
    if (hFont != nullptr)
        ::SelectObject(hDC, hFont);
}

bool LUMListView::LabelEditAllowed(NMLVDISPINFO*)
{
    return false;
}

void LUMListView::ClickColumn(NMLISTVIEW*, int) {}
void LUMListView::ItemEditDone() {}

void LUMListView::ItemChanged(NMLISTVIEW* pNotify)
{
    if (pNotify == nullptr || (pNotify->uChanged & LVIF_STATE) == 0)
        return;
    // Only a change of the selected bit counts. Going from focused to focused and selected calls
    // Select(true); losing the focus bit alone calls nothing.
    const bool bWas = (pNotify->uOldState & LVIS_SELECTED) != 0;
    const bool bIs = (pNotify->uNewState & LVIS_SELECTED) != 0;
    if (bWas && !bIs)
        Select(pNotify, false);
    else if (!bWas && bIs)
        Select(pNotify, true);
}

bool LUMListView::Editable(int, LPARAM)
{
    return true;
}

QLXDlgListViewField* LUMListView::EditorMake(int, LPARAM, const RECT&)
{
    return nullptr;
}

bool LUMListView::BoldRow(LPARAM)
{
    return false;
}

bool LUMListView::TipFor(LPARAM, QLXString&)
{
    return false;
}

// Top and bottom come from the row, left and right from the column widths: with widths 40 and 200
// and value column 1, the cell runs from 40 to 240.
RECT LUMListView::ValueCell(int iRow)
{
    RECT r{};
    ItemRect(iRow, &r, LVIR_SELECTBOUNDS);
    int iLeft = 0;
    for (int j = 0; j < ValueColumn(); ++j)
        iLeft += ColWidth(j);
    r.left = iLeft;
    r.right = iLeft + ColWidth(ValueColumn());
    return r;
}

void LUMListView::Select(NMLISTVIEW* pNotify, bool bSelected)
{
    const int iRow = pNotify->iItem;
    if (!bSelected) {
        EditorClose();
        return;
    }
    // The new row's selection may be reported while the old row's editor is still open, so that
    // one is committed first.
    if (pField != nullptr && iFieldItem != iRow)
        EditorClose();
    // A row that already has the editor keeps it, along with what was typed so far.
    if (iRow == iFieldItem || iRow < 0)
        return;
    const LPARAM iData = Item(iRow);
    if (!Editable(iRow, iData))
        return;
    // Scrolling comes before ValueCell, whose rectangle holds only for the current scroll
    // position.
    EnsureVisible(iRow, false);
    const RECT rCell = ValueCell(iRow);
    QLXDlgListViewField* p = EditorMake(iRow, iData, rCell);
    if (p != nullptr) {
        pField = p;
        iFieldItem = iRow;
    }
}

bool LUMListView::ItemClipColumn(int iColumn, RECT*)
{
    // While an editor is open this holds for every row, not just the edited one: columns from the
    // value column on answer false.
    if (pField != nullptr && iColumn >= ValueColumn()) {
        pField->UpdateWindow();
        return false;
    }
    return true;
}

void LUMListView::Scroll(bool bAfter, UINT, WPARAM, LPARAM)
{
    if (pField == nullptr)
        return;
    // Called on both sides of a scroll: the editor is hidden before it, then moved to the row's
    // new place and shown again.
    if (!bAfter) {
        pField->Show(false);
        return;
    }
    const RECT r = ValueCell(iFieldItem);
    pField->Move(r.left, r.top);
    pField->Show(true);
}

void LUMListView::Selected(LPARAM, int iRow)
{
    if (pField != nullptr && pField->Handle() != nullptr && ::GetFocus() != pField->Handle())
        ::SetFocus(pField->Handle());
    if (!RemembersRow())
        return;
    iLastItem = iRow;
    // The course is kept with the row, since a row number means nothing in another course.
    pLastCourse = LUMNavCourse::pLastSelected;
    ItemRange(&iLastTop, &iLastBottom);
}

void LUMListView::SelectLast()
{
    if (iLastItem < 0 || pLastCourse == nullptr || pLastCourse != LUMNavCourse::pLastSelected ||
        iLastItem >= ItemCount())
        return;
    const int iRow = iLastItem;
    const int iTop = iLastTop;
    // Rows may have gone since. Remembered rows 20 to 39 with 30 rows now give bottom 29 and leave
    // top at 20.
    const int iBottom = iLastBottom < ItemCount() ? iLastBottom : ItemCount() - 1;
    ItemRangeDisplay(iTop < iBottom ? iTop : iBottom, iBottom);
    ItemSelect(iRow);
}

void LUMListView::ToolTipText(NMTTDISPINFO* pRequest, int x, int y)
{
    if (pRequest == nullptr)
        return;
    pRequest->szText[0] = 0;
    pRequest->lpszText = nullptr;
    if (!HasTips() || DlgMainWindowFrame() == nullptr)
        return;
    // Taking the lock has its own try block: if it fails there is nothing to release, and the
    // request stays without text.
    try {
        DlgMainWindowFrame()->ToolTipLock(true, 0);
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMListView::ToolTipText()"), TEXT("Uncaught exception")));
        return;
    }
    try {
        const int iRow = HitTest(POINT{x, y});
        if (iRow >= 0 && iRow < ItemCount()) {
            const LPARAM iData = Item(iRow);
            QLXString tText;
            if (TipFor(iData, tText)) {
                tLUMTipText = tText;
                pRequest->lpszText = const_cast<TCHAR*>(tLUMTipText.c_str());
                // Setting a maximum width also turns on line wrapping, so a long description
                // breaks at half the screen.
                if (pLUMTRAKToolTipTrack != nullptr && pLUMTRAKToolTipTrack->Handle() != nullptr)
                    ::SendMessage(pLUMTRAKToolTipTrack->Handle(), TTM_SETMAXTIPWIDTH, 0, QLXApp::ScreenWidth() / 2);
            }
        }
    } catch (...) {
        // The lock is released before the exception goes on, as it is on the normal path below.
        DlgMainWindowFrame()->ToolTipLock(false, 0);
        throw;
    }
    DlgMainWindowFrame()->ToolTipLock(false, 0);
}

LRESULT LUMListView::HeaderNotification(NMHEADER* pNotify, bool* pHandled)
{
    bool bHandled = false;
    LRESULT r = 0;
    switch (pNotify != nullptr ? pNotify->hdr.code : 0) {
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
    case HDN_TRACKA:
    case HDN_TRACKW:
    case HDN_ITEMCHANGINGA:
    case HDN_ITEMCHANGINGW:
        // A result of 1 refuses the change. HDN_ITEMCHANGING also comes for widths set by code,
        // which is why such code must lift the guard first.
        if (bLUMListColumnGuard || AlwaysRefusesDrag()) {
            bHandled = true;
            r = 1;
        }
        break;
    case HDN_ENDTRACKA:
    case HDN_ENDTRACKW:
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
    case HDN_ITEMDBLCLICKA:
    case HDN_ITEMDBLCLICKW:
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
        // Marked as handled with result 0, whatever the guard says.
        bHandled = true;
        break;
    default:
        break;
    }
    if (pHandled != nullptr)
        *pHandled = bHandled;
    return r;
}

void LUMListView::MassApply(const std::function<bool(int iRow, LPARAM iData)>& fSet)
{
    const int iSelected = ItemFindSelected();
    // The open editor must commit before the loop; a later commit would put its old text over the
    // value fSet wrote.
    ItemSelectNone();
    // A row whose selection was already gone still has its editor closed.
    EditorClose();
    bool bChanged = false;
    {
        // The rows changed are drawn together once the loop is done.
        QLXRedrawHold tRedraw(LiveHandle());
        const int n = ItemCount();
        for (int i = 0; i < n; ++i)
            if (fSet(i, Item(i)))
                bChanged = true;
    }
    if (iSelected >= 0 && iSelected < ItemCount())
        ItemSelect(iSelected);
    if (bChanged && DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoStack().UndoPendingFlush();
}
