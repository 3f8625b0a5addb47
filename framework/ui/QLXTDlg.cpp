/*
 * Runs a Windows property sheet over QLXDlg pages and turns its messages into calls on them. Run
 * leads to Init, which builds the page templates, gives them one common size and blocks in
 * PropertySheet until the sheet closes. Meanwhile TDialogProc finds the page bound to each window
 * and hands its messages to PageProc, which sets the page up, passes notifications to the bound
 * object and cleans up at the end. The first page shown also binds the frame to the sheet, so that
 * the sheet's own notifications reach Notify. The run state lasts for one Init call and is then
 * cleared.
 */
#include "framework/ui/QLXTDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdarg>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXDlgModule.h"

namespace {

constexpr UINT_PTR kFrameSubclass = 0x51584C54; // the seam and watchdog on the sheet frame
const TCHAR* const kPageProc = TEXT("TDialogProc()");

// Null both for a window with nothing bound and for one bound to something other than a page, such
// as the sheet frame.
QLXDlg* PageOf(HWND hWnd) noexcept
{
    return dynamic_cast<QLXDlg*>(QLXWinBoundGet(hWnd));
}

} // namespace

// The title is kept as a pointer and read again on each run, so the caller's text must outlive the
// sheet.
QLXTDlg::QLXTDlg(const TCHAR* pText, QLXWin* pOwner) : pTitle(pText != nullptr ? pText : TEXT("")), pParent(pOwner)
{
    QLXDlgItem::InitModule();
}

// Deletes the attached pages only. A page that came through PageAdd is not in vPages and stays the
// caller's.
QLXTDlg::~QLXTDlg()
{
    for (QLXDlg* pPage : vPages)
        delete pPage;
    vPages.clear();
}

// PageProc stores the returned value as the message result only when *pHandled is set; otherwise
// Windows applies its default.
LRESULT QLXTDlg::Notify(HWND, UINT, WPARAM, LPARAM lParam, bool* pHandled)
{
    *pHandled = false;
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader == nullptr)
        return 0;
    switch (pHeader->code) {
    case PSN_QUERYCANCEL:
        *pHandled = true;
        // The answer is reversed from what one might expect: TRUE keeps the sheet open, FALSE lets
        // the cancel go on.
        return QueryCancel() ? TRUE : FALSE;
    case PSN_RESET:
        *pHandled = true;
        // This flag makes Run return false; CancelledSet tells the attached pages as well.
        bCancelPressed = true;
        CancelledSet(true);
        return 0;
    // There is no validation here, because Windows sends PSN_KILLACTIVE to the active page first
    // and that is where Validate runs.
    case PSN_APPLY:
        // Answered explicitly: an answer left over from a refused page change
        // would otherwise keep the sheet open.
        Apply();
        *pHandled = true;
        return PSNRET_NOERROR;
    case PSN_SETACTIVE:
        // The first page shown: the sheet has its size by now.
        if (CentreOnOwner && !bCentred) {
            // Done once a run, since Init clears the flag; a later page change must not pull back
            // a sheet the user has moved.
            bCentred = true;
            QLXDlgCentreOver(pHeader->hwndFrom, ::GetWindow(pHeader->hwndFrom, GW_OWNER));
        }
        return 0;
    case PSN_KILLACTIVE:
        *pHandled = true;
        // The order matters: losing the focus lets a control finish its edit, ValueGet then reads
        // the finished values, and Validate judges those. TRUE keeps the user on the page.
        if (!FocusTakeAway())
            return TRUE;
        ValueGet();
        return Validate(true) ? FALSE : TRUE;
    default:
        return 0;
    }
}

// A dialog procedure's return value only says whether a message was handled; the result itself
// travels in this window slot.
void QLXTDlg::SetReturnValue(HWND hWnd, LRESULT iValue)
{
    ::SetWindowLongPtr(hWnd, DWLP_MSGRESULT, iValue);
}

bool QLXTDlg::Cancelled() { return bCancelled; }

void QLXTDlg::CancelledSet(bool bOn)
{
    bCancelled = bOn;
    for (QLXDlg* pPage : vPages)
        pPage->CancelledSet(bOn);
}

// The first run goes through the virtual Init, where a derived sheet attaches its pages. Later
// runs call the base version directly, or the derived one would attach them a second time.
bool QLXTDlg::Run(bool bOnlyDisplay)
{
    bDisplayOnly = bOnlyDisplay;
    for (QLXDlg* pPage : vPages)
        pPage->DisplayOnlySet(bOnlyDisplay);
    bCancelPressed = false;
    if (!bInitialisedOnce)
        Init();
    else
        QLXTDlg::Init();
    return !bCancelPressed;
}

// Fills in the description Windows creates the page from. It points to the page's template in
// memory, so TemplateBuild must have run before. The page itself travels in lParam, where
// TDialogProc picks it up at WM_INITDIALOG.
void QLXTDlg::PageDescribe(QLXDlg* pPage, PROPSHEETPAGE* pDescription) const
{
    *pDescription = PROPSHEETPAGE{};
    pDescription->dwSize = sizeof(PROPSHEETPAGE);
    pDescription->dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
    pDescription->hInstance = QLXWinInstance();
    pDescription->pResource = reinterpret_cast<LPCDLGTEMPLATE>(pPage->TemplateData());
    pDescription->pszTitle = pPage->Title();
    pDescription->pfnDlgProc = &QLXTDlg::TDialogProc;
    pDescription->lParam = reinterpret_cast<LPARAM>(pPage);
}

void QLXTDlg::Init()
{
    static const TCHAR* const kLocation = TEXT("QLXTDlg::Init()");
    QLXWinRethrow(kLocation, [&] {
        // Pages are initialised once in the sheet's life, whereas the templates below are built
        // anew on each run.
        if (!bInitialisedOnce) {
            for (QLXDlg* pPage : vPages) {
                pPage->Init();
                pPage->DisplayOnlySet(bDisplayOnly);
            }
            bInitialisedOnce = true;
        }
        // One size has to fit all: pages of 200 by 100 and 150 by 140 give 200 by 140, to which
        // four column units and three row units are added.
        int cx = 0, cy = 0;
        for (QLXDlg* pPage : vPages) {
            pPage->TemplateBuild(true);
            cx = std::max<int>(cx, pPage->Header().cx);
            cy = std::max<int>(cy, pPage->Header().cy);
        }
        cx += 4 * QLXDlgItem::ColumnUnit();
        cy += 3 * QLXDlgItem::RowUnit();
        for (QLXDlg* pPage : vPages)
            pPage->SizeSet(cx, cy);

        hOwner = pParent != nullptr ? pParent->Handle() : QLXDlgTop();
        std::vector<PROPSHEETPAGE> vDescriptions(vPages.size());
        for (size_t i = 0; i < vPages.size(); ++i)
            PageDescribe(vPages[i], &vDescriptions[i]);
        tHeader = PROPSHEETHEADER{};
        tHeader.dwSize = sizeof(PROPSHEETHEADER);
        // PSH_PROPSHEETPAGE says that ppsp is an array of descriptions and not of page handles.
        // The Apply button is left out unless ApplyButton is set.
        tHeader.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | (ApplyButton ? 0 : PSH_NOAPPLYNOW);
        tHeader.hwndParent = hOwner;
        tHeader.hInstance = QLXWinInstance();
        tHeader.pszCaption = pTitle;
        tHeader.nPages = static_cast<UINT>(vPages.size());
        tHeader.nStartPage = 0;
        tHeader.ppsp = vDescriptions.data();
        tHeader.pfnCallback = &QLXDlgPropSheetCallback;

        // Clears what an earlier run left behind, so that each run starts as not cancelled and is
        // centred again if wanted.
        CancelledSet(false);
        bCentred = false;
        QLXWinModalRun tRun;
        // Runs on every way out, exceptions included. pRun and ppsp point to locals of this call,
        // and the window handles are dead once the sheet has closed, so none of them may stay set.
        struct RunScope {
            QLXTDlg* pSheet;
            ~RunScope()
            {
                pSheet->pRun = nullptr;
                pSheet->hSheet = nullptr;
                pSheet->tHeader.ppsp = nullptr;
                for (QLXDlg* pPage : pSheet->vPages)
                    pPage->hWnd = nullptr;
            }
        } tScope{this};
        pRun = &tRun;
        hSheet = nullptr;
        ::SetLastError(0);
        INT_PTR iResult = ::PropertySheet(&tHeader);
        // Read at once, before another call can change it. Rethrow comes ahead of the result test
        // so that a failure kept from inside a page is reported, not the general creation error.
        const QLXOSCode e = QLXLastError();
        tRun.Rethrow();
        if (iResult < 0)
            throw new QLXFatalError(e, kLocation, TEXT("Unable to create property sheet: %d"), e.Int());
    });
}

void QLXTDlg::InitFields()
{
    for (QLXDlg* pPage : vPages)
        pPage->InitFields();
}

void QLXTDlg::Term()
{
    for (QLXDlg* pPage : vPages)
        pPage->Term();
}

// Stops at the first page that refuses, so later pages are not asked. A page not yet shown has no
// controls to check and counts as valid.
bool QLXTDlg::Validate(bool bShow)
{
    for (QLXDlg* pPage : vPages)
        if (pPage->IsShownPage() && !pPage->Validate(bShow))
            return false;
    return true;
}

// Pages never shown are passed over and keep the values they had, as they have no controls to read
// from.
void QLXTDlg::ValueGet()
{
    for (QLXDlg* pPage : vPages)
        if (pPage->IsShownPage())
            pPage->ValueGet();
}

void QLXTDlg::ValueSet(bool bFlag)
{
    for (QLXDlg* pPage : vPages)
        if (pPage->IsShownPage())
            pPage->ValueSet(bFlag);
}

void QLXTDlg::Apply()
{
    ValueGet();
}

void QLXTDlg::EmptyHook() {}

bool QLXTDlg::QueryCancel()
{
    return false;
}

// The order of attaching is the order of the tabs. Attach before the first run: Init calls each
// page's own Init only that once.
QLXDlg* QLXTDlg::PageAttach(QLXDlg* pPage)
{
    vPages.push_back(pPage);
    pPage->bModal = false;
    pPage->pQLXTDlg = this;
    return pPage;
}

// For a sheet already on screen, whose size no longer changes, so the new page has to fit the
// attached ones. The page does not enter vPages, and the sheet-wide Validate, ValueGet and
// ValueSet therefore do not reach it.
void QLXTDlg::PageAdd(QLXDlg* pPage)
{
    static const TCHAR* const kLocation = TEXT("QLXTDlg::PageAdd()");
    pPage->bModal = false;
    pPage->pQLXTDlg = this;
    pPage->Init();
    pPage->DisplayOnlySet(bDisplayOnly);
    pPage->TemplateBuild(true);
    int cx = 0, cy = 0;
    for (QLXDlg* p : vPages) {
        cx = std::max<int>(cx, p->Header().cx);
        cy = std::max<int>(cy, p->Header().cy);
    }
    const int iPageX = pPage->Header().cx, iPageY = pPage->Header().cy;
    // With attached pages of 200 by 140, a page of 210 by 100 is refused, because one side too
    // large is enough.
    if (cx < iPageX || cy < iPageY)
        throw new QLXFatalError(kLocation, TEXT("Parent Dialog too small: %d,%d < %d,%d"), cx, cy, iPageX, iPageY);
    pPage->SizeSet(cx, cy);
    PROPSHEETPAGE tDescription;
    PageDescribe(pPage, &tDescription);
    HPROPSHEETPAGE hNew = ::CreatePropertySheetPage(&tDescription);
    if (hNew == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to create property sheet page: %d"), e.Int());
    }
    // Once added, the page handle belongs to the sheet. If adding fails it is still ours and has
    // to be destroyed here.
    if (!::SendMessage(hSheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(hNew))) {
        ::DestroyPropertySheetPage(hNew);
        throw new QLXFatalError(kLocation, TEXT("Unable to add property sheet page"));
    }
    // Set only after success; PageRemove takes a handle here as the sign that the page came
    // through PageAdd.
    pPage->hPage = hNew;
}

// Windows then turns OK into Close and disables Cancel, which suits changes that can no longer be
// undone.
void QLXTDlg::CancelToClose()
{
    ::PostMessage(hSheet, PSM_CANCELTOCLOSE, 0, 0);
}

// Changes the caption of the open frame only. The next run starts again with the title given to
// the constructor.
void QLXTDlg::TitleSet(const TCHAR* pFormat, ...)
{
    TCHAR text[1024];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    ::SetWindowText(hSheet, text);
}

// Dropping the focus sends WM_KILLFOCUS, in which a control can finish its edit or take the focus
// back. Only the same control having it again counts as a refusal; with no focus to begin with
// there is nothing to refuse.
bool QLXTDlg::FocusTakeAway()
{
    HWND hBefore = ::GetFocus();
    if (hBefore == nullptr)
        return true;
    ::SetFocus(nullptr);
    return ::GetFocus() != hBefore;
}

// Called from the first page's WM_INITDIALOG. The binding marks the frame as done, so later pages
// skip this. The first page goes along as the subclass data and is handed to the seam for each
// frame message, so it must live as long as the frame.
void QLXTDlg::FrameBind(HWND hFrame, QLXDlg* pPage)
{
    QLXWinBind(hFrame, this);
    hSheet = hFrame;
    ::SetWindowSubclass(hFrame, &QLXTDlg::FrameProc, kFrameSubclass, reinterpret_cast<DWORD_PTR>(pPage));
    if (pRun != nullptr)
        pRun->WindowSet(hFrame, true);
    QLXDlgSeamStart(hFrame);
}

LRESULT CALLBACK QLXTDlg::FrameProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR pData)
{
    return QLXWinBarrier(TEXT("QLXTDlg::FrameProc()"), 0, [&]() -> LRESULT {
        // The last message a window gets. The subclass and the binding are removed here so that
        // neither outlives the frame, and the message still goes on to the original procedure.
        if (uMsg == WM_NCDESTROY) {
            ::RemoveWindowSubclass(hWnd, &QLXTDlg::FrameProc, kFrameSubclass);
            QLXWinUnbind(hWnd);
            return ::DefSubclassProc(hWnd, uMsg, wParam, lParam);
        }
        if (QLXDlgSeamSheetMessage(reinterpret_cast<QLXDlg*>(pData), hWnd, uMsg, wParam))
            return 0;
        return ::DefSubclassProc(hWnd, uMsg, wParam, lParam);
    });
}

INT_PTR CALLBACK QLXTDlg::TDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return QLXWinBarrier(kPageProc, FALSE, [&]() -> LRESULT {
        QLXDlg* pPage = nullptr;
        if (uMsg == WM_INITDIALOG) {
            const auto* pDescription = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
            // Here lParam is the description PageDescribe filled, and its own lParam is the page.
            // Binding it now lets later messages find it through PageOf; those that come before
            // WM_INITDIALOG find no page and get FALSE.
            pPage = pDescription != nullptr ? reinterpret_cast<QLXDlg*>(pDescription->lParam) : nullptr;
            if (pPage != nullptr)
                QLXWinBind(hWnd, pPage);
        } else {
            pPage = PageOf(hWnd);
        }
        if (pPage == nullptr || pPage->PropertySheet() == nullptr)
            return FALSE;
        return pPage->PropertySheet()->PageProc(pPage, hWnd, uMsg, wParam, lParam);
    });
}

INT_PTR QLXTDlg::PageProc(QLXDlg* pPage, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    QLXMesg tMsg{hWnd, uMsg, wParam, lParam};
    switch (uMsg) {
    case WM_INITDIALOG: {
        // The handle and the shown flag come first, because the sheet-wide calls go by that flag.
        // All items are initialised before any gets its window pointer, and InitFields follows
        // ValueSet so that it can still change what was filled in.
        pPage->hWnd = hWnd;
        pPage->bShownPage = true;
        QLXDlgFontFitChildren(hWnd);
        HWND hFrame = ::GetParent(hWnd);
        if (QLXWinBoundGet(hFrame) == nullptr)
            FrameBind(hFrame, pPage);
        for (QLXDlgItem* pItem : pPage->vItems)
            pItem->Init();
        for (QLXDlgItem* pItem : pPage->vItems)
            pItem->SetWindowPtr();
        pPage->RectsUpdate();
        pPage->ValueSet(false);
        pPage->InitFields();
        // Looks like setting a value to itself, but the earlier calls came before the page had a
        // window; this one reaches the controls that now exist.
        pPage->DisplayOnlySet(pPage->DisplayOnly());
        QLXDlgStackPush(hWnd);
        return TRUE;
    }
    case WM_DESTROY:
        // Term runs first, while the page is still bound and its child windows still exist.
        // Unstacking undoes the push made at WM_INITDIALOG.
        pPage->Term();
        QLXWinUnbind(hWnd);
        UnstackThisWindow(hWnd);
        return FALSE;
    case WM_COMMAND:
        return pPage->MesgCommand(tMsg);
    case WM_DRAWITEM:
        return pPage->MesgDrawItem(hWnd, wParam, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_COMPAREITEM:
        return pPage->MesgCompareItem(hWnd, wParam, lParam);
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader == nullptr)
            return FALSE;
        // The sheet's own notifications come from the frame, bound to the sheet.
        QLXWinBound* pObject = nullptr;
        // Climbs from the sender to the first window with something bound, for instance from a
        // header control to the list that holds it. The climb ends at the page and does not go on
        // to its parents.
        for (HWND h = pHeader->hwndFrom; h != nullptr && pObject == nullptr; h = h == hWnd ? nullptr : ::GetParent(h))
            pObject = QLXWinBoundGet(h);
        if (pObject == nullptr)
            return FALSE;
        bool bHandled = false;
        LRESULT r = pObject->Notify(hWnd, uMsg, wParam, lParam, &bHandled);
        if (bHandled)
            pObject->SetReturnValue(hWnd, r);
        return bHandled ? TRUE : FALSE;
    }
    case WM_NOTIFYFORMAT:
        if (pQLXApp != nullptr)
            pQLXApp->WindowsDebugString(TEXT("%s: WM_NOTIFYFORMAT"), TEXT("qlxdlg:TDialogProc()"));
        return pPage->MesgNotifyFormat(hWnd);
    // The brush is the return value itself: for these messages Windows does not look at the stored
    // message result.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(
            pPage->MesgColorControl(hWnd, uMsg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_CTLCOLORDLG:
        if (!pPage->DisplayOnly())
            return FALSE;
        return reinterpret_cast<INT_PTR>(pPage->MesgColorDialog(hWnd, reinterpret_cast<HDC>(wParam)));
    case WM_ERASEBKGND: {
        // The page in the colour its labels are drawn on: the visual style's
        // white tab texture would leave each label a grey box.
        RECT r{};
        HBRUSH hBrush = pPage->BackgroundBrush() != nullptr ? pPage->BackgroundBrush() : QLXDlgItem::FaceBrush();
        if (wParam == 0 || hBrush == nullptr || !::GetClientRect(hWnd, &r))
            return FALSE;
        ::FillRect(reinterpret_cast<HDC>(wParam), &r, hBrush);
        // Both parts are needed: the stored TRUE says the background is erased, the returned TRUE
        // says the message was handled.
        SetReturnValue(hWnd, TRUE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Takes the page out of the running sheet; the page object is not deleted and, if attached, stays
// in vPages. A page that came through PageAdd is removed by its handle, which is then cleared
// because the sheet disposes of it.
void QLXDlg::PageRemove()
{
    if (pQLXTDlg == nullptr)
        throw new QLXFatalError(TEXT("QLXDlg::PageRemove()"), TEXT("pQLXTDlg==NULL"));
    HWND hFrame = pQLXTDlg->SheetWindow();
    if (hPage != nullptr) {
        ::SendMessage(hFrame, PSM_REMOVEPAGE, 0, reinterpret_cast<LPARAM>(hPage));
        hPage = nullptr;
        return;
    }
    // An attached page has no handle of its own: it is found by its window,
    // else by its place among the attached pages.
    LRESULT iIndex = -1;
    // Only a page shown so far has a window to ask by; a negative answer leads to the search by
    // place.
    if (hWnd != nullptr)
        iIndex = ::SendMessage(hFrame, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(hWnd), 0);
    if (iIndex < 0) {
        const auto& v = pQLXTDlg->Pages();
        auto it = std::find(v.begin(), v.end(), this);
        if (it == v.end())
            throw new QLXFatalError(TEXT("QLXDlg::PageRemove()"), TEXT("Page not in its sheet"));
        iIndex = it - v.begin();
    }
    ::SendMessage(hFrame, PSM_REMOVEPAGE, static_cast<WPARAM>(iIndex), 0);
}

// Lets code in one page store the values of all pages shown, for example before it works with a
// neighbour's values. Calling it on a page without a sheet is an error and throws.
void QLXDlg::ValueGetTDlg()
{
    if (pQLXTDlg == nullptr)
        throw new QLXFatalError(TEXT("QLXDlg::ValueGetTDlg()"), TEXT("pQLXTDlg==NULL"));
    pQLXTDlg->ValueGet();
}

void QLXDlg::ValueSetTDlg(bool bFlag)
{
    if (pQLXTDlg == nullptr)
        throw new QLXFatalError(TEXT("QLXDlg::ValueSetTDlg()"), TEXT("pQLXTDlg==NULL"));
    pQLXTDlg->ValueSet(bFlag);
}
