/*
 * Drives a report-style list view whose rows carry one LPARAM each and whose texts are asked for
 * through DisplayFields at drawing or measuring time. Rows live either in the system control
 * (stored list) or in vData (virtual list), and RowData hides the difference from the rest.
 * Messages to the window pass through ListProc and then Command, while notifications end in
 * Notify, which hands them to hooks that a derived list overrides. OwnerDataSet has to be decided
 * before the window is created, and columns and rows are added once the window exists. Failures
 * are thrown as pointers to QLXFatalError, so a handler has to catch a pointer.
 */
#include "framework/ui/QLXDlgListView.h"

#include <windowsx.h>

#include <algorithm>
#include <new>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLogTest.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"

namespace {

// Room for one cell's text, in characters and with the terminator. DrawRow and ColWidthSetLongest
// both hand DisplayFields buffers of this size, so whatever fills them has to stay within it.
constexpr int kCellChars = 4096;

// An owner-drawn list paints its rows itself, the check boxes included: the
// list's own state images, at the row's left edge where the list hit-tests
// them.  The width taken, 0 for a list without check boxes.
int DrawCheckBox(HDC hDC, HWND hList, int iRow, const RECT& rRow)
{
    // The extended style of the live window decides, so CheckBoxSet takes effect at the next paint
    // without any flag kept here.
    if ((ListView_GetExtendedListViewStyle(hList) & LVS_EX_CHECKBOXES) == 0)
        return 0;
    // The state image index sits in bits 12 to 15 of the item state and counts from 1: 0x1000 >>
    // 12 = 1 is the empty box, 0x2000 >> 12 = 2 the ticked one, and 0 means no image.
    const UINT uImage = (ListView_GetItemState(hList, iRow, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12;
    HIMAGELIST hImages = ListView_GetImageList(hList, LVSIL_STATE);
    int cx = 0;
    int cy = 0;
    // Without a usable image list the box takes the size of a small icon, so the text still starts
    // at a sensible distance.
    if (hImages == nullptr || !ImageList_GetIconSize(hImages, &cx, &cy)) {
        cx = ::GetSystemMetrics(SM_CXSMICON);
        cy = cx;
    }
    // The strip covers the full row height, not just the image, and is painted in the window
    // colour even when the row is selected.
    RECT rBox{rRow.left, rRow.top, rRow.left + cx, rRow.bottom};
    ::FillRect(hDC, &rBox, ::GetSysColorBrush(COLOR_WINDOW));
    // Centres the image in the row: a 20 pixel row with a 16 pixel image starts it 2 pixels down.
    const int y = rRow.top + (rRow.bottom - rRow.top - cy) / 2;
    if (hImages != nullptr && uImage > 0) {
        // Image lists count from 0 and state images from 1, hence the minus one.
        ImageList_Draw(hImages, static_cast<int>(uImage - 1), hDC, rRow.left, y, ILD_NORMAL);
    } else if (uImage > 0) {
        // The drawn substitute is inset by one pixel on each side so that boxes of neighbouring
        // rows do not touch.
        RECT rMark{rRow.left + 1, y + 1, rRow.left + cx - 1, y + cy - 1};
        ::DrawFrameControl(hDC, &rMark, DFC_BUTTON, DFCS_BUTTONCHECK | (uImage > 1 ? DFCS_CHECKED : 0));
    }
    // The width is returned even when the row has no state image, which keeps the first column's
    // text aligned over all rows.
    return cx;
}

} // namespace

// With bDU the size is taken as dialog units, otherwise as characters and rows: 30 by 8 becomes 30
// * 4 = 120 by 8 * 10 = 80 units. The tip is kept as a pointer, so its text has to outlive the
// control.
QLXDlgListView::QLXDlgListView(int iWidth, int iHeight, const TCHAR* pTip, DWORD iHelp, bool bDU)
{
    pName = TEXT("QLXDlgListView");
    pClassName = TEXT("qlxlistview");
    // ListProc forwards messages to the hook target; without this line Command would not be
    // reached from there.
    pHookTarget = this;
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = 0x50810505u;
    tItem.dwExtendedStyle = 0;
    tItem.cx = static_cast<short>(bDU ? iWidth : iWidth * ColumnUnit());
    tItem.cy = static_cast<short>(bDU ? iHeight : iHeight * 10);
}

QLXDlgListView::~QLXDlgListView()
{
    DisplayFree();
}

// Frees the cell buffers DrawRow keeps between paints. Pointer and count are reset together, so a
// second call does nothing and the next DrawRow allocates afresh.
void QLXDlgListView::DisplayFree() noexcept
{
    if (ppDisplay != nullptr) {
        for (int i = 0; i < iDisplay; ++i)
            delete[] ppDisplay[i];
        delete[] ppDisplay;
    }
    ppDisplay = nullptr;
    iDisplay = 0;
}

bool QLXDlgListView::IsANSIControl()
{
    return false;
}

// Gives the live window or throws, so callers need no null check. pMissing is the text of the
// error and pLocation names the calling method in it.
HWND QLXDlgListView::Window(const TCHAR* pLocation, const TCHAR* pMissing)
{
    HWND hDialog = pDlg != nullptr ? pDlg->Handle() : nullptr;
    // Looking a control up asks Wine's window server, which a fill would do
    // once per row; the handle found last stands while it is still this
    // dialog's control of this id (asked of the process's own window data).
    if (hFound != nullptr && hDialog != nullptr && ::IsWindow(hFound) && ::GetParent(hFound) == hDialog &&
        ::GetDlgCtrlID(hFound) == static_cast<int>(Id()))
        return hFound;
    HWND h = hDialog != nullptr ? ::GetDlgItem(hDialog, static_cast<int>(Id())) : nullptr;
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, pMissing, e.Int());
    }
    // Remembered only after a successful lookup; a window that has since been destroyed or
    // replaced fails the checks above and is looked up again.
    hFound = h;
    return h;
}

// Both texts go to Window, which passes the error code as an argument; only the second has a place
// to show it.
#define QLX_FIND TEXT("Unable to find control")
#define QLX_FIND_D TEXT("Unable to find control: %d")

// Has to run for each new window before the list is used: it ties hHeader to that window, and
// Command ignores header notifications until it is set. For a virtual list it also drops all rows,
// so they have to be appended afterwards.
void QLXDlgListView::Init()
{
    QLXDlgItem::Init();
    HWND h = Window(TEXT("QLXDlgListView::Init()"), QLX_FIND);
    // A new window has no rows: neither has a virtual list's wrapper.
    if (bOwnerData) {
        // Rows and sent count go to zero together, so ListProc sees no difference between them and
        // sends no count left over from an earlier window.
        vData.clear();
        iCountSent = 0;
        iItems = 0;
        iVirtualSelected = -1;
    }
    hHeader = ListView_GetHeader(h);
    if (hHeader == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::Init()"), TEXT("Unable to find header: %d"), e.Int());
    }
}

// The list's additions to the system class procedure. A pending row count is sent before the
// message itself is looked at, except while the window is being destroyed, when there is no use in
// telling it.
LRESULT QLXDlgListView::ListProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg)
{
    // A control of another type gets the plain system behaviour.
    auto* pList = dynamic_cast<QLXDlgListView*>(pControl);
    if (pList == nullptr)
        return rMsg.Base();
    // Whoever asks the control anything (its own paint included) finds the
    // rows added since it was last told.
    if (pList->bOwnerData && pList->iCountSent != pList->vData.size() && rMsg.uMsg != WM_DESTROY &&
        rMsg.uMsg != WM_NCDESTROY)
        pList->CountSync(rMsg.hWnd);
    switch (rMsg.uMsg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
        // Handled here so the system list view sees it exactly once.
        pList->Scroll(false, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
        // The Scroll hook is called on both sides of the system's handling, with false before the
        // rows move and true after, so an override can put away something at the old position and
        // place it again at the new one.
        LRESULT r = rMsg.Base();
        pList->Scroll(true, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
        return r;
    }
    // An owner is asked to draw by this message, so one that reaches the list's own window
    // concerns a child of it, not the list's rows, and must not get to DrawRow.
    case WM_DRAWITEM:
        break;
    default:
        if (QLXWinBound* pTarget = pList->HookTarget()) {
            // A nonzero result means consumed and keeps the message from the system list; zero
            // lets it go on. That is why Command returns 0 for the focus messages: the system list
            // still has to see them to draw its focus.
            LRESULT r = pTarget->Command(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
            if (r != 0)
                return r;
        }
        break;
    }
    return rMsg.Base();
}

LRESULT QLXDlgListView::Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_SETFOCUS:
        Focus(true);
        return 0;
    case WM_KILLFOCUS:
        Focus(false);
        return 0;
    case WM_DRAWITEM:
        return DrawRow(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_MEASUREITEM: {
        auto* pMeasure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (pMeasure != nullptr)
            pMeasure->itemHeight = 10;
        return 1;
    }
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        // The header is a child of the list, so its notifications arrive at the list's window
        // instead of the dialog. Those of other senders are left to the system list.
        if (pHeader == nullptr || hHeader == nullptr || pHeader->hwndFrom != hHeader)
            return 0;
        bool bHandled = false;
        LRESULT r = Notify(hWnd, uMsg, wParam, lParam, &bHandled);
        // An unhandled result is turned into 0, so ListProc passes the notification on and the
        // system list can go on resizing its columns.
        return bHandled ? r : 0;
    }
    case WM_CHAR:
        return QLXDlgItemProcessTab(static_cast<TCHAR>(wParam), this) ? 1 : 0;
    default:
        return 0;
    }
}

// Paints one row: colours, cell buffers, check box, then the cells from left to right, the focus
// frame and last the Selected hook. Returning 1 says the message was processed.
LRESULT QLXDlgListView::DrawRow(DRAWITEMSTRUCT* pDraw)
{
    if (pDraw == nullptr || pDraw->CtlType != ODT_LISTVIEW)
        throw new QLXFatalError(TEXT("QLXDlgListView::Command()"), TEXT("Illegal Control Type"));
    // Other actions need no painting and are reported as done.
    if ((pDraw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0)
        return 1;
    HDC hDC = pDraw->hDC;
    int iRow = static_cast<int>(pDraw->itemID);
    bool bSelected = (pDraw->itemState & ODS_SELECTED) != 0;
    if (bSelected) {
        ::SetTextColor(hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        ::SetBkColor(hDC, ::GetSysColor(COLOR_HIGHLIGHT));
    } else {
        ::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW));
    }
    RECT rCell = pDraw->rcItem;
    // Columns were added since the buffers were made: with buffers for 3 columns and now 5, the 3
    // are freed and 5 are allocated below. When the number is unchanged the same buffers serve row
    // after row.
    if (iDisplay > 0 && iDisplay < iColumns)
        DisplayFree();
    if (iDisplay < iColumns) {
        // The trailing parentheses set all pointers to null, so DisplayFree can run over the array
        // even when a later allocation fails.
        ppDisplay = new (std::nothrow) TCHAR*[static_cast<size_t>(iColumns)]();
        if (ppDisplay == nullptr)
            throw new QLXFatalError(TEXT("QLXDlgListView::Command()"), TEXT("Unable to allocate memory-1"));
        // Set before the buffers are allocated, so that those made before a failure are within the
        // range DisplayFree walks.
        iDisplay = iColumns;
        for (int i = 0; i < iColumns; ++i) {
            ppDisplay[i] = new (std::nothrow) TCHAR[kCellChars];
            if (ppDisplay[i] == nullptr)
                throw new QLXFatalError(TEXT("QLXDlgListView::Command()"), TEXT("Unable to allocate memory-2"));
            ppDisplay[i][0] = 0;
        }
    }
    const LPARAM iData = RowData(pDraw->hwndItem, iRow, TEXT("QLXDlgListView::Command()"));
    // DisplayFields may fill the buffers or return an array of its own, which is not freed here;
    // null means the buffers. They are not emptied between rows, so a column it leaves unwritten
    // would show the text of the row drawn before.
    TCHAR** ppText = iColumns > 0 ? DisplayFields(ppDisplay, iData, iRow) : ppDisplay;
    if (ppText == nullptr)
        ppText = ppDisplay;
    const int iBox = DrawCheckBox(hDC, pDraw->hwndItem, iRow, pDraw->rcItem);
    // The cells' fonts are the derived list's; the context gets its own back.
    struct FontRestore {
        // Takes the font found before the first FontSelect and puts it back on leaving the method,
        // also when a hook throws. The context belongs to the list, which must not get it back
        // with a derived list's font in it.
        HDC hDC;
        HGDIOBJ hFont;
        ~FontRestore()
        {
            if (hFont != nullptr)
                ::SelectObject(hDC, hFont);
        }
    } tFontRestore{hDC, ::GetCurrentObject(hDC, OBJ_FONT)};
    for (int j = 0; j < iColumns; ++j) {
        // The cells follow the control's current column widths, so a column dragged by the user is
        // drawn at its new width without any bookkeeping here.
        rCell.right = rCell.left + ListView_GetColumnWidth(pDraw->hwndItem, j);
        // The check box takes its room from the first column: in a 100 pixel column a 16 pixel box
        // leaves 16 to 100 for the text. The minimum keeps a column narrower than the box from
        // getting a negative width.
        if (j == 0)
            rCell.left += std::min(iBox, static_cast<int>(rCell.right - rCell.left));
        // ItemClipColumn is asked for selected rows only. It may leave the cell out or change its
        // rectangle, but the next column starts at the right edge it leaves behind, so changing
        // that edge moves the following cells.
        bool bDraw = !bSelected || ItemClipColumn(j, &rCell);
        if (bDraw) {
            FontSelect(hDC, iData, iRow, j);
            // ColAppend adds one entry to vRightJustify for each column it counts, which keeps
            // this index in range.
            DisplayListViewItem(hDC, ppText[j], &rCell, vRightJustify[static_cast<size_t>(j)]);
        }
        rCell.left = rCell.right;
    }
    if (bSelected) {
        ::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW));
    }
    // Drawn after the cells because it inverts pixels already there; cells painted later would
    // cover it.
    if ((pDraw->itemState & ODS_FOCUS) != 0)
        ::DrawFocusRect(hDC, &pDraw->rcItem);
    if (bSelected) {
        // The trace holds the texts as drawn, joined by commas. It is passed as an argument to
        // "%s", so a percent sign in a cell is not read as a format.
        QLXString tLine = TEXT("QLXDlgListView::Command()-Select(");
        for (int j = 0; j < iColumns; ++j) {
            if (j > 0)
                tLine += TEXT(",");
            tLine += ppText[j];
        }
        tLine += TEXT(")");
        QLXLogTestTrace(TEXT("%s"), tLine.c_str());
        // Called at each paint of a selected row, not once per selection. An override has to bear
        // repeated calls, and one that invalidates the row brings about the next call itself.
        Selected(iData, iRow);
    }
    return 1;
}

// Sorts the list's and its header's notifications to the hooks. The result matters for some codes:
// nonzero refuses a state change or a label edit, and -1 means no row was found.
LRESULT QLXDlgListView::Notify(HWND, UINT, WPARAM, LPARAM lParam, bool* pHandled)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr)
        return 0;
    switch (pHeader->code) {
    case NM_CLICK:
        Click(pHeader);
        return 0;
    case NM_DBLCLK:
        DoubleClick();
        return 0;
    case LVN_ITEMCHANGING:
        // Set while VirtualDelete renumbers the selection: the same row stays selected, so the
        // hooks must not hear of a change.
        if (bQuiet)
            return 0;
        return ItemChanging(reinterpret_cast<NMLISTVIEW*>(lParam)) ? 1 : 0;
    case LVN_ITEMCHANGED:
        if (bQuiet)
            return 0;
        // A virtual list goes through VirtualChanged first, which keeps iVirtualSelected and turns
        // a notice for all rows into one for the row concerned.
        if (bOwnerData)
            VirtualChanged(reinterpret_cast<NMLISTVIEW*>(lParam));
        else
            ItemChanged(reinterpret_cast<NMLISTVIEW*>(lParam));
        return 0;
    case LVN_COLUMNCLICK: {
        auto* p = reinterpret_cast<NMLISTVIEW*>(lParam);
        ClickColumn(p, p->iSubItem);
        return 0;
    }
    case LVN_KEYDOWN: {
        auto* p = reinterpret_cast<NMLVKEYDOWN*>(lParam);
        // Enter has a hook of its own and does not reach KeyDown.
        if (p->wVKey == VK_RETURN)
            KeyEnter();
        else
            KeyDown(p);
        return 0;
    }
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW:
        // The rows' texts are drawn, not stored: a typed letter finds no
        // row, in a virtual list as in a stored one (which compares empty texts).
        if (pHandled != nullptr)
            *pHandled = true;
        return -1;
    case LVN_BEGINLABELEDITA:
    case LVN_BEGINLABELEDITW:
        // The control starts the edit on 0 and cancels it on nonzero, the reverse of the hook's
        // answer. By default the hook says false, so no label can be edited.
        return LabelEditAllowed(reinterpret_cast<NMLVDISPINFO*>(lParam)) ? 0 : 1;
    case LVN_ENDLABELEDITA:
    case LVN_ENDLABELEDITW:
        return 0;
    case HDN_ITEMCHANGINGA:
    case HDN_ITEMCHANGINGW:
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
    case HDN_ITEMDBLCLICKA:
    case HDN_ITEMDBLCLICKW:
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
    case HDN_ENDTRACKA:
    case HDN_ENDTRACKW:
    case HDN_TRACKA:
    case HDN_TRACKW:
        return HeaderNotification(reinterpret_cast<NMHEADER*>(lParam), pHandled);
    default:
        return 0;
    }
}

// The hooks here and below do nothing unless a derived list overrides them. FontSelect is called
// before each drawn cell, and a font it selects stays for the following cells until another is
// selected.
void QLXDlgListView::FontSelect(HDC, LPARAM, int, int) {}
bool QLXDlgListView::LabelEditAllowed(NMLVDISPINFO*) { return false; }
void QLXDlgListView::Click(NMHDR*) {}
void QLXDlgListView::ClickColumn(NMLISTVIEW*, int) {}
void QLXDlgListView::DoubleClick() {}
bool QLXDlgListView::KeyDown(NMLVKEYDOWN*) { return false; }
int QLXDlgListView::MassEntry(const QLXMesg&) { return 1; }
int QLXDlgListView::MassEntryValue(int) { return 1; }

// Goes through the window's procedure, so ListProc and Command see the message before the system
// list does.
LRESULT QLXDlgListView::NextField(const QLXMesg& rMsg)
{
    return ::SendMessage(Handle(), rMsg.uMsg, rMsg.wParam, rMsg.lParam);
}

void QLXDlgListView::KeyEnter() {}
void QLXDlgListView::Scroll(bool, UINT, WPARAM, LPARAM) {}
void QLXDlgListView::Selected(LPARAM, int) {}

// An empty text makes the tool tip show nothing. An override that writes into szText has to keep
// to its fixed size.
void QLXDlgListView::ToolTipText(NMTTDISPINFO* pRequest, int, int)
{
    if (pRequest != nullptr)
        pRequest->szText[0] = 0;
}

void QLXDlgListView::ItemChanged(NMLISTVIEW*) {}
// False lets the change happen; true makes Notify refuse it.
bool QLXDlgListView::ItemChanging(NMLISTVIEW*) { return false; }
// True draws the cell in the rectangle given.
bool QLXDlgListView::ItemClipColumn(int, RECT*) { return true; }
void QLXDlgListView::ItemEditDone() {}

// Reports the notification as not handled, which sends it on to the system list; an override that
// consumes one has to set the flag and return a nonzero result to Command.
LRESULT QLXDlgListView::HeaderNotification(NMHEADER*, bool* pHandled)
{
    if (pHandled != nullptr)
        *pHandled = false;
    return 0;
}

// Sets the label-editing style in the template, not the tick boxes themselves, which CheckBoxSet
// switches on in the live window. Only a window created afterwards gets the style.
void QLXDlgListView::CheckBoxesSet(bool bOn)
{
    if (bOn)
        tItem.style |= LVS_EDITLABELS;
    else
        tItem.style &= ~static_cast<DWORD>(LVS_EDITLABELS);
    bEditLabels = bOn;
}

// Style and flag change together because every row method chooses its path by bOwnerData. The
// system does not let a list view change this style once it exists, so a later call would leave
// the flag and the window in disagreement.
void QLXDlgListView::OwnerDataSet(bool bOn)
{
    if (bOn)
        tItem.style |= LVS_OWNERDATA;
    else
        tItem.style &= ~static_cast<DWORD>(LVS_OWNERDATA);
    bOwnerData = bOn;
}

// The one place that fetches a row's value: from vData in a virtual list, from the control
// otherwise. A row out of range throws in both cases, and pLocation names the caller in the error.
LPARAM QLXDlgListView::RowData(HWND hList, int iRow, const TCHAR* pLocation)
{
    if (bOwnerData) {
        if (iRow < 0 || static_cast<size_t>(iRow) >= vData.size())
            throw new QLXFatalError(pLocation, TEXT("Unable to get item: %u"), static_cast<unsigned>(iRow));
        return vData[static_cast<size_t>(iRow)];
    }
    LVITEM tRow{};
    tRow.mask = LVIF_PARAM;
    tRow.iItem = iRow;
    if (!ListView_GetItem(hList, &tRow))
        throw new QLXFatalError(pLocation, TEXT("Unable to get item: %u"), static_cast<unsigned>(iRow));
    return tRow.lParam;
}

// Tells the control how many rows vData has. ListProc calls it when the two numbers differ,
// VirtualDelete and ItemClear call it directly.
void QLXDlgListView::CountSync(HWND hList)
{
    // Recorded before the message is sent: the message passes through ListProc too, which would
    // otherwise still see a difference and call this method again without end.
    iCountSent = vData.size();
    // No scroll to the focused row: rows added to a stored list leave the view where it is.
    if (!::SendMessage(hList, LVM_SETITEMCOUNT, static_cast<WPARAM>(iCountSent), LVSICF_NOSCROLL)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::CountSync()"), TEXT("Unable to set item count: %u, %d"),
                                static_cast<unsigned>(iCountSent), e.Int());
    }
}

// Follows the selected row of a virtual list so that a deselection of all rows can be reported
// with a row number. If row 4 is selected and the user picks 7, the notice for row -1 becomes one
// for row 4, and the notice for row 7 follows.
void QLXDlgListView::VirtualChanged(NMLISTVIEW* pNotify)
{
    if (pNotify == nullptr)
        return;
    if (pNotify->iItem >= 0) {
        if ((pNotify->uChanged & LVIF_STATE) != 0 && (pNotify->uNewState & LVIS_SELECTED) != 0)
            iVirtualSelected = pNotify->iItem;
        else if ((pNotify->uChanged & LVIF_STATE) != 0 && pNotify->iItem == iVirtualSelected &&
                 (pNotify->uOldState & LVIS_SELECTED) != 0)
            iVirtualSelected = -1;
        // Handed on as the control sent it; only the notice built below gets its lParam from
        // vData.
        ItemChanged(pNotify);
        return;
    }
    // A virtual list's control deselects every row in one notification
    // (row -1), as Wine's does before it selects another row: the row that
    // was selected is told, as a stored list tells it.
    if ((pNotify->uNewState & LVIS_SELECTED) != 0 || iVirtualSelected < 0)
        return;
    // A copy is changed, so the control's own structure stays as it was.
    NMLISTVIEW tRow = *pNotify;
    tRow.iItem = iVirtualSelected;
    tRow.uChanged = LVIF_STATE;
    tRow.uOldState = LVIS_SELECTED;
    tRow.uNewState = 0;
    // The control holds no row values in a virtual list, so the value comes from vData, or 0 if
    // that row is gone by now.
    tRow.lParam = static_cast<size_t>(iVirtualSelected) < vData.size() ? vData[static_cast<size_t>(iVirtualSelected)] : 0;
    // Forgotten before the hook runs, so a further notice for all rows raised from inside it does
    // not report the same row twice.
    iVirtualSelected = -1;
    ItemChanged(&tRow);
}

// Removes one row and moves the selection and focus of later rows along with it. With row 3
// selected, deleting row 1 clears 3 silently, shrinks the list and selects 2, which is the same
// row under its new number.
void QLXDlgListView::VirtualDelete(HWND hList, int iRow)
{
    if (iRow < 0 || static_cast<size_t>(iRow) >= vData.size())
        throw new QLXFatalError(TEXT("QLXDlgListView::ItemDelete()"), TEXT("Unable to delete item"));
    // The row itself loses selection and focus told, as a stored list's row does.
    ListView_SetItemState(hList, iRow, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Asked after the deleted row has given up its state and while the old numbering still holds.
    // Rows before it keep their numbers and need nothing.
    const int iSelected = ListView_GetNextItem(hList, -1, LVNI_SELECTED);
    const int iFocused = ListView_GetNextItem(hList, -1, LVNI_FOCUSED);
    // Cleared by the destructor, because CountSync can throw and a flag left set would silence the
    // list for good. It does not restore an earlier value, so it must not be nested.
    struct Quiet {
        bool& b;
        explicit Quiet(bool& r) noexcept : b(r) { b = true; }
        ~Quiet() { b = false; }
    } tQuiet(bQuiet);
    if (iSelected > iRow)
        ListView_SetItemState(hList, iSelected, 0, LVIS_SELECTED);
    if (iFocused > iRow)
        ListView_SetItemState(hList, iFocused, 0, LVIS_FOCUSED);
    // By now the control keeps no state at the old numbers. Left there, it would have passed to
    // the row that moves into that number.
    vData.erase(vData.begin() + iRow);
    CountSync(hList);
    if (iSelected > iRow) {
        ListView_SetItemState(hList, iSelected - 1, LVIS_SELECTED, LVIS_SELECTED);
        // Set by hand, since Notify drops the notice that would have done it while bQuiet is set.
        iVirtualSelected = iSelected - 1;
    }
    if (iFocused > iRow)
        ListView_SetItemState(hList, iFocused - 1, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Adds a column at the right end, as wide as its heading plus four blanks: a 50 pixel heading and
// a 4 pixel blank give 66. iColumns and vRightJustify grow together, which DrawRow relies on.
void QLXDlgListView::ColAppend(const TCHAR* pHeading, bool bRight)
{
    HWND h = Window(TEXT("ColAppend()"), QLX_FIND);
    TCHAR blank[] = TEXT(" ");
    int iWidth = ListView_GetStringWidth(h, pHeading) + 4 * ListView_GetStringWidth(h, blank);
    LVCOLUMN tColumn{};
    tColumn.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    tColumn.fmt = bRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
    tColumn.cx = iWidth;
    // The structure is shared with reading calls and wants a writable pointer; inserting only
    // reads the text.
    tColumn.pszText = const_cast<LPTSTR>(pHeading);
    tColumn.iSubItem = iColumns;
    ListView_InsertColumn(h, iColumns, &tColumn);
    ++iColumns;
    vRightJustify.push_back(bRight);
}

// Counts what the control holds by asking for column after column until one is refused.
int QLXDlgListView::ColCount()
{
    HWND h = Window(TEXT("QLXDlgListView::ColCount()"), QLX_FIND_D);
    int n = 0;
    for (;; ++n) {
        LVCOLUMN tColumn{};
        tColumn.mask = LVCF_FMT;
        if (!ListView_GetColumn(h, n, &tColumn))
            return n;
    }
}

void QLXDlgListView::ColJustifyRight(int iColumn)
{
    HWND h = Window(TEXT("QLXDlgListView::ColJustifyRight()"), QLX_FIND_D);
    LVCOLUMN tColumn{};
    tColumn.mask = LVCF_FMT;
    if (!ListView_GetColumn(h, iColumn, &tColumn)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::ColJustifyRight()"), TEXT("Unable to get column: %d, %d"),
                                iColumn, e.Int());
    }
    // Only the alignment bits are replaced; the format was read first so that its other bits
    // survive.
    tColumn.fmt = (tColumn.fmt & ~LVCFMT_JUSTIFYMASK) | LVCFMT_RIGHT;
    if (!ListView_SetColumn(h, iColumn, &tColumn)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::ColJustifyRight()"), TEXT("Unable to set column: %d, %d"),
                                iColumn, e.Int());
    }
}

int QLXDlgListView::ColWidth(int iColumn)
{
    HWND h = Window(TEXT("QLXDlgListView::ColWidth()"), QLX_FIND_D);
    int iWidth = ListView_GetColumnWidth(h, iColumn);
    // Zero is how the control reports failure, so a column whose width really is zero throws as
    // well.
    if (iWidth == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::ColWidth()"), TEXT("Illegal Request: %d"), e.Int());
    }
    return iWidth;
}

// Only the low 16 bits are sent: 70000 would arrive as 4464.
void QLXDlgListView::ColWidthSet(int iColumn, int iPixels)
{
    HWND h = Window(TEXT("QLXDlgListView::ColWidthSet()"), QLX_FIND_D);
    // The width travels as a 16-bit value.
    if (!::SendMessage(h, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(iColumn),
                       MAKELPARAM(static_cast<WORD>(iPixels & 0xFFFF), 0))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::ColWidthSet()"), TEXT("Unable to set width: %d, %d"),
                                e.Int(), iPixels);
    }
}

// Widens a column to its longest text plus iExtra and does not narrow it: a longest text of 150
// with 12 extra sets a 120 pixel column to 162 and leaves a 200 pixel one alone. Texts are
// measured in the list's font, not in one FontSelect might choose.
void QLXDlgListView::ColWidthSetLongest(int iColumn, int iExtra)
{
    const TCHAR* pLocation = TEXT("QLXDlgListView::ColWidthSetLongest()");
    HWND h = Window(pLocation, QLX_FIND_D);
    // At least one buffer, so DisplayFields gets a non-empty array even before the first column is
    // added.
    int n = iColumns > 0 ? iColumns : 1;
    TCHAR** ppArray = new (std::nothrow) TCHAR*[static_cast<size_t>(n)]();
    if (ppArray == nullptr)
        throw new QLXFatalError(pLocation, TEXT("ppArray==NULL"));
    // Every row measured in one context with the list's font, as the list
    // measures a string (LVM_GETSTRINGWIDTH): one message a row made a fit
    // over thousands of rows take most of a second under Wine.
    HDC hDC = ::GetDC(h);
    if (hDC == nullptr) {
        // The error code is read before delete[], which might change it.
        const QLXOSCode e = QLXLastError();
        delete[] ppArray;
        throw new QLXFatalError(e, pLocation, TEXT("Unable to get device context: %d"), e.Int());
    }
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT, 0, 0));
    // A null font means the control uses the system font, which a fresh context already has.
    HGDIOBJ hOld = hFont != nullptr ? ::SelectObject(hDC, hFont) : nullptr;
    // Shared by the normal and the failing path. The old font goes back in before the context is
    // released.
    auto release = [&]() noexcept {
        for (int i = 0; i < n; ++i)
            delete[] ppArray[i];
        delete[] ppArray;
        if (hOld != nullptr)
            ::SelectObject(hDC, hOld);
        ::ReleaseDC(h, hDC);
    };
    int iLongest = 0;
    try {
        for (int i = 0; i < n; ++i) {
            ppArray[i] = new (std::nothrow) TCHAR[kCellChars];
            if (ppArray[i] == nullptr)
                throw new QLXFatalError(pLocation, TEXT("ppArray[i]==NULL"));
            ppArray[i][0] = 0;
        }
        const int iRows = ItemCount();
        for (int iRow = 0; iRow < iRows; ++iRow) {
            // The same call as in DrawRow, but outside any painting and for all rows, visible or
            // not. As there, an unwritten column keeps the text of the row before.
            TCHAR** ppText = DisplayFields(ppArray, RowData(h, iRow, pLocation), iRow);
            if (ppText == nullptr)
                ppText = ppArray;
            // Covers a column number out of range and cells without text; they add nothing to the
            // longest width.
            if (iColumn < 0 || iColumn >= n || ppText[iColumn] == nullptr || ppText[iColumn][0] == 0)
                continue;
            SIZE tSize{};
            if (!::GetTextExtentPoint32(hDC, ppText[iColumn], lstrlen(ppText[iColumn]), &tSize)) {
                const QLXOSCode e = QLXLastError();
                throw new QLXFatalError(e, pLocation, TEXT("Unable to determine string width: %d"), e.Int());
            }
            iLongest = std::max(iLongest, static_cast<int>(tSize.cx));
        }
    } catch (...) {
        release();
        throw;
    }
    // Done before the width is set, since ColWidth and ColWidthSet can throw and nothing would
    // free the buffers then.
    release();
    iLongest += iExtra;
    if (ColWidth(iColumn) < iLongest)
        ColWidthSet(iColumn, iLongest);
}

// Gives a column the room the others leave. In a 500 pixel window with 300 pixels of other
// columns, a 17 pixel scroll bar and 2 pixel edges it gets 500 - 321 = 179.
void QLXDlgListView::ColWidthSetMax(int iColumn)
{
    HWND h = Window(TEXT("QLXDlgListView::ColWidthSetMax()"), QLX_FIND_D);
    int iSum = 0;
    for (int j = 0; j < iColumns; ++j)
        if (j != iColumn)
            iSum += ColWidth(j);
    // The scroll bar's width is set aside even when none is shown, so rows added later do not
    // bring up a horizontal one.
    iSum += ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXEDGE);
    RECT r{};
    if (!::GetWindowRect(h, &r)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::ColWidthSetMax()"), TEXT("Unable to get rc: %d"), e.Int());
    }
    // The other columns may take the whole width: the column then keeps a
    // letter's width.  A negative width is no width to the list (Wine reads
    // it as "fit every row", a measure of thousands of rows), and a width of
    // nothing is one ColWidth refuses.
    const int iLeft = static_cast<int>(r.right - r.left) - iSum;
    ColWidthSet(iColumn, iLeft > 0 ? iLeft : std::max(1, TextWidth(TEXT("M"))));
}

void QLXDlgListView::CheckBoxSet(bool bOn)
{
    // A virtual list's control keeps no state images to tick.
    if (bOn && bOwnerData)
        throw new QLXFatalError(TEXT("QLXDlgListView::CheckBoxSet()"), TEXT("A virtual list has no check boxes"));
    HWND hDialog = pDlg != nullptr ? pDlg->Handle() : nullptr;
    HWND h = hDialog != nullptr ? ::GetDlgItem(hDialog, static_cast<int>(Id())) : nullptr;
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::CheckBoxSet()"), TEXT("Unable to get control"));
    }
    // The mask limits the change to this one style; the other extended styles stay. DrawCheckBox
    // reads the same bit when it paints.
    ListView_SetExtendedListViewStyleEx(h, LVS_EX_CHECKBOXES, bOn ? LVS_EX_CHECKBOXES : 0);
}

// With bPartial a row that is partly in view counts as visible and causes no scrolling. The last
// error is cleared first, so a failure that sets none is reported as 0 and not with an older code.
void QLXDlgListView::EnsureVisible(int iRow, bool bPartial)
{
    HWND h = Window(TEXT("QLXDlgListView::EnsureVisible()"), QLX_FIND_D);
    ::SetLastError(0);
    if (!ListView_EnsureVisible(h, iRow, bPartial ? TRUE : FALSE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::EnsureVisible()"), TEXT("Function Failure: %d"), e.Int());
    }
}

// The point is in the list's client coordinates; -1 means no row is there.
int QLXDlgListView::HitTest(POINT pt)
{
    HWND h = Window(TEXT("QLXDlgListView::HitTest()"), QLX_FIND);
    LVHITTESTINFO tHit{};
    tHit.pt = pt;
    return ListView_HitTest(h, &tHit);
}

// Gives the column under the point, but only if the point is on the row asked about; another row
// or none gives -1.
int QLXDlgListView::HitTestSubItem(int iRow, POINT pt)
{
    HWND h = Window(TEXT("QLXDlgListView::HitTestSubItem()"), QLX_FIND);
    LVHITTESTINFO tHit{};
    tHit.pt = pt;
    if (ListView_SubItemHitTest(h, &tHit) < 0 || tHit.iItem != iRow)
        return -1;
    return tHit.iSubItem;
}

LPARAM QLXDlgListView::Item(int iRow)
{
    HWND h = Window(TEXT("QLXDlgListView::Item()"), QLX_FIND);
    return RowData(h, iRow, TEXT("QLXDlgListView::Item()"));
}

// Adds a row at the end. In a virtual list only vData grows and no message is sent: ListProc sends
// the count with the next message, so a fill that sends none in between costs one update however
// many rows it adds.
void QLXDlgListView::ItemAppend(LPARAM iData)
{
    HWND h = Window(TEXT("ItemAppend()"), QLX_FIND);
    if (bOwnerData) {
        vData.push_back(iData);
        iItems = static_cast<int>(vData.size());
        return;
    }
    LVITEM tRow{};
    tRow.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
    tRow.iItem = iItems;
    // The control keeps no text for the row; DrawRow gets it from DisplayFields.
    tRow.pszText = LPSTR_TEXTCALLBACK;
    tRow.lParam = iData;
    ListView_InsertItem(h, &tRow);
    ++iItems;
}

bool QLXDlgListView::ItemChecked(int iRow)
{
    HWND h = Window(TEXT("QLXDlgListView::ItemChecked()"), QLX_FIND);
    UINT uState = ListView_GetItemState(h, iRow, LVIS_STATEIMAGEMASK);
    // State image 1 is the empty box and 2 the ticked one.
    return (uState >> 12) != 1;
}

void QLXDlgListView::ItemClear(bool bOneByOne)
{
    const TCHAR* pLocation = TEXT("QLXDlgListView::ItemClear()");
    HWND h = Window(pLocation, QLX_FIND);
    if (bOwnerData) {
        // As a stored list deleting row by row: the selected row is told
        // it lost its selection first.  All at once tells nobody.
        if (bOneByOne) {
            const int iSelected = ListView_GetNextItem(h, -1, LVNI_SELECTED);
            if (iSelected >= 0)
                ListView_SetItemState(h, iSelected, 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
        vData.clear();
        // Forgotten before the count is sent, so a deselect-all notice that comes out of CountSync
        // finds no row to report.
        iVirtualSelected = -1;
        CountSync(h);
    } else if (bOneByOne) {
        // From the last row to the first, so that a deletion does not shift the rows still to be
        // deleted: of three rows, 2 goes, then 1, then 0.
        for (int i = ListView_GetItemCount(h) - 1; i >= 0; --i)
            if (!ListView_DeleteItem(h, i))
                throw new QLXFatalError(pLocation, TEXT("Unable to delete list item: %d"), i);
    } else if (!ListView_DeleteAllItems(h)) {
        throw new QLXFatalError(pLocation, TEXT("Unable to delete all items"));
    }
    if (!::UpdateWindow(h)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to update window"));
    }
    iItems = 0;
}

int QLXDlgListView::ItemCount()
{
    if (bOwnerData) {
        // The handle is not needed for the count; the call keeps the rule that asking without a
        // window throws, as it does for a stored list.
        Window(TEXT("QLXDlgListView::ItemCount()"), TEXT("Unable to get control handle"));
        return static_cast<int>(vData.size());
    }
    HWND hDialog = pDlg != nullptr ? pDlg->Handle() : nullptr;
    HWND h = hDialog != nullptr ? ::GetDlgItem(hDialog, static_cast<int>(Id())) : nullptr;
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::ItemCount()"), TEXT("Unable to get control handle"));
    }
    return ListView_GetItemCount(h);
}

void QLXDlgListView::ItemDelete(int iRow)
{
    const TCHAR* pLocation = TEXT("QLXDlgListView::ItemDelete()");
    HWND hDialog = pDlg != nullptr ? pDlg->Handle() : nullptr;
    HWND h = hDialog != nullptr ? ::GetDlgItem(hDialog, static_cast<int>(Id())) : nullptr;
    if (h == nullptr)
        throw new QLXFatalError(pLocation, TEXT("Unable to delete item: %d"), iRow);
    if (bOwnerData)
        VirtualDelete(h, iRow);
    else if (!ListView_DeleteItem(h, iRow))
        throw new QLXFatalError(pLocation, TEXT("Unable to delete item"));
    if (!::UpdateWindow(h)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to update window"));
    }
    // Read back from the control so that the next ItemAppend inserts at the true end. For a
    // virtual list VirtualDelete has already sent the new count.
    iItems = ListView_GetItemCount(h);
}

int QLXDlgListView::ItemFindSelected()
{
    HWND h = Window(TEXT("QLXDlgListView::ItemFindSelected()"), QLX_FIND);
    return ListView_GetNextItem(h, -1, LVNI_SELECTED);
}

bool QLXDlgListView::ItemIsSelected(int iRow)
{
    HWND h = Window(TEXT("QLXDlgListView::ItemIsSelected()"), QLX_FIND);
    return (ListView_GetItemState(h, iRow, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// Gives the first and last row in view, and either pointer may be null. With row 10 on top, 20
// rows a page and 25 rows in all, 10 + 20 - 1 = 29 is cut to 24. An empty list gives 0 and -1, so
// a loop from first to last does not run.
void QLXDlgListView::ItemRange(int* pFirst, int* pLast)
{
    HWND h = Window(TEXT("QLXDlgListView::ItemRange()"), QLX_FIND_D);
    int iFirst = ListView_GetTopIndex(h);
    int iLast = iFirst + ListView_GetCountPerPage(h) - 1;
    int iCount = ListView_GetItemCount(h);
    if (iLast > iCount - 1)
        iLast = iCount - 1;
    if (pFirst != nullptr)
        *pFirst = iFirst;
    if (pLast != nullptr)
        *pLast = iLast;
}

void QLXDlgListView::ItemRangeDisplay(int iFirst, int iLast)
{
    HWND h = Window(TEXT("QLXDlgListView::ItemRangeDisplay()"), QLX_FIND_D);
    // The order decides when the range is taller than the page: the last row is brought into view
    // second and wins.
    ListView_EnsureVisible(h, iFirst, FALSE);
    ListView_EnsureVisible(h, iLast, FALSE);
}

void QLXDlgListView::ItemRect(int iRow, RECT* pRect, int iPortion)
{
    HWND h = Window(TEXT("QLXDlgListView::ItemRect()"), QLX_FIND_D);
    // On input the left field carries the code of the portion wanted; the control then overwrites
    // the whole rectangle.
    pRect->left = iPortion;
    if (!::SendMessage(h, LVM_GETITEMRECT, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(pRect))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::ItemRect()"), TEXT("Unable to get item rectangle: %u, %d"),
                                static_cast<unsigned>(iRow), e.Int());
    }
}

// Clears the selection but leaves the focus where it is, since the mask names the selected state
// only. With nothing selected it does nothing.
void QLXDlgListView::ItemSelectNone()
{
    const TCHAR* pLocation = TEXT("QLXDlgListView::ItemSelectNone()");
    HWND h = Window(pLocation, QLX_FIND_D);
    int iSelected = ListView_GetNextItem(h, -1, LVNI_SELECTED);
    if (iSelected < 0)
        return;
    LVITEM tState{};
    tState.stateMask = LVIS_SELECTED;
    tState.state = 0;
    if (!::SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(iSelected), reinterpret_cast<LPARAM>(&tState))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to clear item state: %d, %d"), iSelected, e.Int());
    }
}

void QLXDlgListView::ItemSelect(int iRow)
{
    const TCHAR* pLocation = TEXT("QLXDlgListView::ItemSelect()");
    HWND h = Window(pLocation, QLX_FIND_D);
    // The old row is cleared first, so its deselection is told before the new row's selection.
    // Selecting the row already selected therefore also goes through both steps.
    int iSelected = ListView_GetNextItem(h, -1, LVNI_SELECTED);
    LVITEM tState{};
    if (iSelected >= 0) {
        tState.stateMask = LVIS_SELECTED;
        tState.state = 0;
        if (!::SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(iSelected), reinterpret_cast<LPARAM>(&tState))) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, pLocation, TEXT("Unable to clear item state: %d, %d"), iSelected, e.Int());
        }
    }
    // The focus moves with the selection, so the arrow keys go on from this row.
    tState.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    tState.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!::SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(&tState))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to set item state: %d, %d"), iRow, e.Int());
    }
}

int QLXDlgListView::ItemTop()
{
    HWND h = Window(TEXT("QLXDlgListView::ItemTop()"), QLX_FIND_D);
    return ListView_GetTopIndex(h);
}

// Repaints the row before returning, which fetches its texts anew through DisplayFields. For a
// selected row the Selected hook runs as well.
void QLXDlgListView::ItemUpdate(int iRow)
{
    const TCHAR* pLocation = TEXT("QLXDlgListView::ItemUpdate()");
    HWND h = Window(pLocation, QLX_FIND);
    if (!ListView_RedrawItems(h, iRow, iRow))
        throw new QLXFatalError(pLocation, TEXT("Unable to redraw items"));
    if (!::UpdateWindow(h)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to update window"));
    }
}

int QLXDlgListView::TextWidth(const TCHAR* pText)
{
    HWND h = Window(TEXT("QLXDlgListView::TextWidth()"), QLX_FIND_D);
    // An empty text is answered here because the control's 0 stands for failure below.
    if (pText == nullptr || pText[0] == 0)
        return 0;
    int iWidth = ListView_GetStringWidth(h, pText);
    if (iWidth == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListView::TextWidth()"), TEXT("Unable to determine string width: %d"),
                                e.Int());
    }
    return iWidth;
}
