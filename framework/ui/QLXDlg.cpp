/*
 * Turns a list of items into an in-memory dialog template, opens it modally or modelessly and
 * passes its messages on to the items. Create leads through Init and TemplateBuild to the window;
 * DialogProcX binds the object to it at WM_INITDIALOG, and DialogProc then finds a control's
 * object by its handle. Values must be read with ValueGet before Term unbinds the items. A
 * per-thread stack of open dialogs supplies default owners and decides which close ends the
 * message loop.
 */
#include "framework/ui/QLXDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXMenu.h"

namespace {

// Each thread has its own open dialogs: a dialog's owner is the innermost
// dialog of the thread that runs it, never a window of another thread.  The
// list is held by a plain pointer and freed when its last dialog closes: the
// runtime may release a thread's thread_local storage before it runs their
// destructors, so a thread_local with a destructor would free its buffer a
// second time, from freed memory, as the thread ends.
thread_local std::vector<HWND>* tOpenDialogs = nullptr;

// Keeps a non-null pointer meaning that a dialog is open, which is all QLXDlgStackHeld tests.
void OpenDialogsDropWhenEmpty() noexcept
{
    if (tOpenDialogs != nullptr && tOpenDialogs->empty()) {
        delete tOpenDialogs;
        tOpenDialogs = nullptr;
    }
}

QLXDlg* DialogOf(HWND hWnd) noexcept
{
    return dynamic_cast<QLXDlg*>(QLXWinBoundGet(hWnd));
}

// Template texts are UTF-16 in both builds.
BYTE* WriteWide(BYTE* pOut, const TCHAR* p)
{
    const std::wstring w = QLXStringToW(p);
    // Counts the terminator: "OK" takes three characters, 6 bytes. The caller must have sized the
    // buffer for that.
    const size_t cb = (w.size() + 1) * sizeof(wchar_t);
    std::memcpy(pOut, w.c_str(), cb);
    return pOut + cb;
}

} // namespace

void QLXDlgStackPush(HWND hWnd)
{
    if (tOpenDialogs == nullptr)
        tOpenDialogs = new std::vector<HWND>;
    tOpenDialogs->push_back(hWnd);
}

bool QLXDlgStackHeld() noexcept
{
    return tOpenDialogs != nullptr;
}

// Dialogs may close in any order, so the whole list is searched, not just its end. An empty list
// throws, while a handle missing from a filled one is reported to the application object, if there
// is one.
void UnstackThisWindow(HWND hWnd)
{
    if (tOpenDialogs == nullptr || tOpenDialogs->empty())
        throw new QLXFatalError(TEXT("qlxdlg:UnstackThisWindow()"), TEXT("Empty stack!"));
    auto it = std::find(tOpenDialogs->begin(), tOpenDialogs->end(), hWnd);
    if (it != tOpenDialogs->end()) {
        tOpenDialogs->erase(it);
        OpenDialogsDropWhenEmpty();
        return;
    }
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("qlxdlg:UnstackThisWindow(): Unable to find window handle: 0x%08I64x"),
                       static_cast<unsigned __int64>(reinterpret_cast<UINT_PTR>(hWnd)));
}

bool QLXDlgStackIsBase(HWND hWnd) noexcept
{
    return tOpenDialogs != nullptr && !tOpenDialogs->empty() && tOpenDialogs->front() == hWnd;
}

HWND QLXDlgTop() noexcept
{
    return tOpenDialogs == nullptr || tOpenDialogs->empty() ? nullptr : tOpenDialogs->back();
}

QLXDlg::QLXDlg(const TCHAR* pText, QLXWin* pOwner, int x, int y)
    : iX(x), iY(y), pParent(pOwner), pTitle(pText != nullptr ? pText : TEXT(""))
{
    QLXDlgItem::InitModule();
    Margin(1, 1, 1, 1);
}

QLXDlg::~QLXDlg()
{
    // An exception leaving a destructor would end the program, so it is logged here.
    try {
        Destroy();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXDlg::~QLXDlg()"), TEXT("Uncaught exception")));
    }
    for (QLXMenuItem* pItem : vSysMenu)
        delete pItem;
    vSysMenu.clear();
}

void QLXDlg::Destroy()
{
    if (hWnd != nullptr) {
        // DestroyWindow sends messages back into this object before it returns, so hWnd is cleared
        // first and the items are deleted after it, as messages may still reach them.
        HWND h = hWnd;
        hWnd = nullptr;
        if (::IsWindow(h))
            ::DestroyWindow(h);
    }
    for (QLXDlgItem* pItem : vItems)
        delete pItem;
    vItems.clear();
    pToolTipItem = nullptr;
    if (hIcon != nullptr)
        ::DestroyIcon(hIcon);
    if (hIconSmall != nullptr)
        ::DestroyIcon(hIconSmall);
    hIcon = hIconSmall = nullptr;
    std::free(pTemplate);
    pTemplate = nullptr;
    iTemplateSize = 0;
}

LRESULT QLXDlg::Notify(HWND, UINT, WPARAM, LPARAM, bool* pHandled)
{
    if (pHandled != nullptr)
        *pHandled = false;
    return 0;
}

// Windows reads a dialog procedure's return value mostly as handled or not; the real result of a
// message goes into this slot and counts when the procedure returns TRUE.
void QLXDlg::SetReturnValue(HWND hTarget, LRESULT iValue)
{
    ::SetWindowLongPtr(hTarget, DWLP_MSGRESULT, iValue);
}

bool QLXDlg::Cancelled() { return bCancelled; }
void QLXDlg::CancelledSet(bool bOn) { bCancelled = bOn; }
int QLXDlg::ColorBackground() { return QLXApp::WinColors() > 15 ? COLOR_BTNFACE : COLOR_WINDOW; }
int QLXDlg::ColorField() { return COLOR_WINDOW; }
int QLXDlg::ColorText() { return QLXApp::WinColors() > 15 ? COLOR_BTNTEXT : COLOR_WINDOWTEXT; }

bool QLXDlg::EndDialog(HWND hTarget, INT_PTR iResult)
{
    // The modal result comes back through CreateModal; a modeless dialog has no such return, so
    // its result is kept here for Close.
    if (!bModal) {
        iModelessResult = iResult;
        bEnded = true;
    }
    if (!::EndDialog(hTarget, iResult)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlg::EndDialog()"), TEXT("EndDialog() failed: %I64d, %d"),
                                static_cast<__int64>(reinterpret_cast<INT_PTR>(hTarget)), e.Int());
    }
    return true;
}

INT_PTR QLXDlg::Run(bool bOnlyDisplay)
{
    // Taken before the dialog can become the foreground window itself; checked again afterwards
    // because it may be gone by then.
    HWND hForeground = ::GetForegroundWindow();
    DisplayOnlySet(bOnlyDisplay);
    Create();
    Stop();
    if (hForeground != nullptr && ::IsWindow(hForeground))
        ::SetForegroundWindow(hForeground);
    return bModal ? iModalResult : 0;
}

void QLXDlg::EmptyHook() {}

// Builds a fresh template and opens the window. In the modal case this returns after the dialog
// has ended, in the modeless case at once with hWnd set.
void QLXDlg::Init()
{
    QLXWinRethrow(TEXT("QLXDlg::Init()"), [&] {
        hOwner = pParent != nullptr ? pParent->Handle() : QLXDlgTop();
        TemplateBuild(false);
        CancelledSet(false);
        if (bModal) {
            QLXWinModalRun tRun;
            // pRun points at a local, which MesgInitDialog uses while the dialog runs, so both
            // ways out clear it before the local goes away.
            pRun = &tRun;
            try {
                iModalResult = CreateModal(pTemplate, hOwner, this);
            } catch (...) {
                pRun = nullptr;
                hWnd = nullptr;
                throw;
            }
            pRun = nullptr;
            hWnd = nullptr;
            tRun.Rethrow();
        } else {
            iModelessResult = 0;
            bEnded = false;
            hWnd = CreateNonModal(pTemplate, hOwner, this);
            if (hWnd == nullptr) {
                const QLXOSCode e = QLXLastError();
                throw new QLXFatalError(e, TEXT("QLXDlg::Init()"), TEXT("Unable to create dialog: %d"), e.Int());
            }
            ::ShowWindow(hWnd, SW_SHOW);
        }
    });
}

void QLXDlg::InitFields() {}

int QLXDlg::Create()
{
    // The first call runs the Init a derived class may supply, which can add items; later ones go
    // straight to QLXDlg::Init, so such items are not added twice. The flag is set after Init, so
    // a throw leaves the next call a first one again.
    if (!bInitialisedOnce) {
        Init();
        bInitialisedOnce = true;
    } else {
        QLXDlg::Init();
    }
    return 0;
}

// CloseLogic has already done this work for a modal dialog. Clearing hWnd here covers a child
// page, whose window Term leaves alone.
void QLXDlg::Stop()
{
    if (bModal)
        return;
    ValueGet();
    Term();
    hWnd = nullptr;
}

// Takes the items off their controls but keeps them in vItems, so Create can run again. Unbinding
// comes before DestroyWindow, whose messages then no longer reach them.
void QLXDlg::Term()
{
    for (QLXDlgItem* pItem : vItems)
        pItem->Unbind();
    if (!bChild || bShownPage)
        for (QLXDlgItem* pItem : vItems)
            pItem->ClearWindowPtr();
    std::free(pTemplate);
    pTemplate = nullptr;
    iTemplateSize = 0;
    if (!bModal && !bChild && hWnd != nullptr) {
        HWND h = hWnd;
        hWnd = nullptr;
        ::DestroyWindow(h);
    }
    bShownPage = false;
}

void QLXDlg::SysMaximize() {}
void QLXDlg::SysMinimize() {}
void QLXDlg::SysRestore() {}

// Stops at the first item that refuses, so later ones are not asked and show nothing; with no
// items the answer is true.
bool QLXDlg::Validate(bool bShow)
{
    for (QLXDlgItem* pItem : vItems)
        if (!pItem->Validate(bShow))
            return false;
    return true;
}

void QLXDlg::ValueGet()
{
    for (QLXDlgItem* pItem : vItems)
        pItem->ValueGet();
}

void QLXDlg::ValueSet(bool bFlag)
{
    for (QLXDlgItem* pItem : vItems)
        pItem->ValueSet(bFlag);
}

void QLXDlg::ValueSetAll(bool bFlag)
{
    QLXDlg::ValueSet(bFlag);
}

HWND QLXDlg::Handle()
{
    return hWnd;
}

// C++ exceptions must not unwind through Windows' own frames, hence the barrier. Messages that
// arrive before WM_INITDIALOG find no bound dialog and get FALSE.
INT_PTR CALLBACK QLXDlg::DialogProcX(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return QLXWinBarrier(TEXT("DialogProcX()"), FALSE, [&]() -> LRESULT {
        if (uMsg == WM_INITDIALOG)
            QLXWinBind(hWnd, reinterpret_cast<QLXDlg*>(lParam));
        if (uMsg == WM_MEASUREITEM)
            return FALSE;
        QLXDlg* pDialog = DialogOf(hWnd);
        LRESULT r = pDialog != nullptr ? pDialog->DialogProc(hWnd, uMsg, wParam, lParam) : FALSE;
        // The last message a window gets, so the binding must hold until DialogProc has seen it.
        if (uMsg == WM_NCDESTROY)
            QLXWinUnbind(hWnd);
        return r;
    });
}

// Values are read before Term unbinds the items, and the dialog ends last. TRUE keeps the system
// from acting on the close, FALSE lets it go on. With modeless dialogs A and B open in that order,
// closing B posts nothing and closing A posts the quit message.
INT_PTR QLXDlg::CloseLogic(HWND hTarget)
{
    if (bModal) {
        ValueGet();
        Term();
        if (!bCloseCancelled)
            EndDialog(hTarget, 0);
    }
    // Only a dialog that runs its thread's own loop ends that loop; a dialog
    // nested in another one just ends.
    if (!bCloseCancelled && !bModal && QLXDlgStackIsBase(hTarget))
        ::PostQuitMessage(0);
    if (bCloseCancelled) {
        bCloseCancelled = false;
        return TRUE;
    }
    return FALSE;
}

INT_PTR QLXDlg::DialogProc(HWND hTarget, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (QLXDlgSeamMessage(this, hTarget, uMsg, wParam))
        return TRUE;
    QLXMesg tMsg{hTarget, uMsg, wParam, lParam};
    switch (uMsg) {
    case WM_DESTROY:
        UnstackThisWindow(hTarget);
        return FALSE;
    case WM_ACTIVATE:
        return Activate(tMsg);
    case WM_ERASEBKGND:
        return MesgEraseBackground(tMsg);
    case WM_DRAWITEM:
        return MesgDrawItem(hTarget, wParam, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_COMPAREITEM:
        return MesgCompareItem(hTarget, wParam, lParam);
    case WM_NOTIFY: {
        bool bHandled = false;
        LRESULT r = QLXDlg::MesgNotify(tMsg, &bHandled);
        if (bHandled)
            SetReturnValue(hTarget, r);
        return bHandled ? TRUE : FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        // Context help is off in every dialog: no help file is configured.
        return FALSE;
    case WM_NOTIFYFORMAT:
        return MesgNotifyFormat(hTarget);
    case WM_INITDIALOG:
        QLXDlgFontFitChildren(hTarget);
        return MesgInitDialog(hTarget);
    case WM_COMMAND:
        // Esc in a dialog with a close box is the close box.
        if (SystemMenu && LOWORD(wParam) == IDCANCEL && lParam == 0)
            return CloseLogic(hTarget);
        return MesgCommand(tMsg);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits itself: 0xF063 must still count as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            return CloseLogic(hTarget);
        case SC_MINIMIZE:
            SysMinimize();
            return FALSE;
        case SC_MAXIMIZE:
            SysMaximize();
            return FALSE;
        case SC_RESTORE:
            SysRestore();
            return FALSE;
        default:
            // Compared unmasked, since the ids 1024 and 1025 would both mask to 1024.
            for (QLXMenuItem* pItem : vSysMenu)
                if (pItem != nullptr && LOWORD(pItem->Id()) == LOWORD(wParam)) {
                    pItem->Invoke();
                    break;
                }
            return FALSE;
        }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // Null for a scroll bar of the dialog window itself; otherwise the message is sent back to
        // the control, if its id belongs to one of the items.
        HWND hBar = reinterpret_cast<HWND>(lParam);
        if (hBar == nullptr)
            return FALSE;
        int iId = ::GetDlgCtrlID(hBar);
        for (QLXDlgItem* pItem : vItems)
            if (static_cast<int>(pItem->Id()) == iId) {
                ::SendMessage(hBar, uMsg, wParam, lParam);
                return TRUE;
            }
        return FALSE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(
            MesgColorControl(hTarget, uMsg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(QLXDlg::MesgColorDialog(hTarget, reinterpret_cast<HDC>(wParam)));
    default:
        return FALSE;
    }
}

INT_PTR QLXDlg::MesgInitDialog(HWND hTarget)
{
    // Set first, so the steps below can use the window. Each pass covers all items before the next
    // begins: every Init is done before the first SetWindowPtr, and every SetWindowPtr before the
    // first ScreenRectRead.
    hWnd = hTarget;
    if (pRun != nullptr)
        pRun->WindowSet(hTarget);
    for (QLXDlgItem* pItem : vItems)
        pItem->Init();
    for (QLXDlgItem* pItem : vItems)
        pItem->SetWindowPtr();
    for (QLXDlgItem* pItem : vItems)
        pItem->ScreenRectRead();
    if (!vSysMenu.empty()) {
        // FALSE asks for this window's own copy of the system menu, so other windows keep theirs.
        // Choices come back as WM_SYSCOMMAND and are matched by id in DialogProc.
        HMENU hSystem = ::GetSystemMenu(hTarget, FALSE);
        for (QLXMenuItem* pItem : vSysMenu) {
            if (hSystem == nullptr)
                break;
            if (pItem == nullptr)
                ::AppendMenu(hSystem, MF_SEPARATOR, 0, nullptr);
            else
                ::AppendMenu(hSystem, MF_STRING, pItem->Id(), pItem->Name());
        }
    }
    ValueSet(false);
    if (pToolTipItem != nullptr)
        for (QLXDlgItem* pItem : vItems)
            if (pItem != pToolTipItem)
                pItem->AddToolTip(pToolTipItem);
    if (pIconName != nullptr) {
        hIcon = ::LoadIcon(QLXWinInstance(), pIconName);
        ::SetClassLongPtr(hTarget, GCLP_HICON, reinterpret_cast<LONG_PTR>(hIcon));
        // SetClassLongPtr returns the previous icon, which may rightly be null, so success is
        // checked by reading the value back.
        if (reinterpret_cast<HICON>(::GetClassLongPtr(hTarget, GCLP_HICON)) != hIcon || hIcon == nullptr)
            throw new QLXFatalError(TEXT("QLXDlg::MesgInitDialog()"), TEXT("Unable to set class icon"));
    }
    // The small icon is set only outside Windows NT, where this build never runs.
    InitFields();
    // Run set this before the controls existed, so it is applied again now that they do.
    DisplayOnlySet(bDisplayOnly);
    // Pushed after InitFields: a dialog without a parent opened from there is owned by the
    // previous top, not by this one.
    QLXDlgStackPush(hTarget);
    if (bModal)
        QLXDlgSeamStart(hTarget);
    return TRUE;
}

HBRUSH QLXDlg::MesgColorDialog(HWND, HDC hDC)
{
    if (!bDisplayOnly)
        return hBackground;
    if (::SetBkColor(hDC, ::GetSysColor(COLOR_BTNFACE)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlg::MesgColorDialog()"), TEXT("Unable to set background color"));
    HBRUSH h = QLXDlgItem::FaceBrush();
    SetReturnValue(hWnd, reinterpret_cast<LRESULT>(h));
    return h;
}

HBRUSH QLXDlg::MesgColorControl(HWND hTarget, UINT, HDC hDC, HWND hControl)
{
    auto* pItem = dynamic_cast<QLXDlgItem*>(QLXWinBoundGet(hControl));
    if (pItem == nullptr)
        return nullptr;
    HBRUSH h = pItem->Color(hDC);
    if (h != nullptr)
        SetReturnValue(hTarget, reinterpret_cast<LRESULT>(h));
    return h;
}

LRESULT QLXDlg::MesgCommand(const QLXMesg& rMsg)
{
    // Zero means a menu or accelerator, not a control. The object's result becomes DialogProc's
    // return value, so non-zero marks the message as handled.
    if (rMsg.lParam == 0)
        return 0;
    QLXWinBound* pItem = QLXWinBoundGet(reinterpret_cast<HWND>(rMsg.lParam));
    return pItem != nullptr ? pItem->Command(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam) : 0;
}

LRESULT QLXDlg::MesgDrawItem(HWND hTarget, WPARAM wId, DRAWITEMSTRUCT* pDraw)
{
    QLXWinBound* pItem = pDraw != nullptr ? QLXWinBoundGet(pDraw->hwndItem) : nullptr;
    return pItem != nullptr ? pItem->Command(hTarget, WM_DRAWITEM, wId, reinterpret_cast<LPARAM>(pDraw)) : 0;
}

LRESULT QLXDlg::MesgCompareItem(HWND hTarget, WPARAM wParam, LPARAM lParam)
{
    const auto* pCompare = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
    QLXWinBound* pItem = pCompare != nullptr ? QLXWinBoundGet(pCompare->hwndItem) : nullptr;
    if (pItem == nullptr)
        return FALSE;
    LRESULT r = pItem->Command(hTarget, WM_COMPAREITEM, wParam, lParam);
    SetReturnValue(hTarget, r);
    return r;
}

INT_PTR QLXDlg::MesgNotifyFormat(HWND hTarget)
{
#ifdef UNICODE
    SetReturnValue(hTarget, NFR_UNICODE);
#else
    SetReturnValue(hTarget, NFR_ANSI);
#endif
    return TRUE;
}

LRESULT QLXDlg::MesgEraseBackground(const QLXMesg&)
{
    return 0;
}

LRESULT QLXDlg::Activate(const QLXMesg&)
{
    return 0;
}

LRESULT QLXDlg::MesgNotify(const QLXMesg& rMsg, bool* pHandled)
{
    *pHandled = false;
    const auto* pHeader = reinterpret_cast<const NMHDR*>(rMsg.lParam);
    if (pHeader == nullptr)
        return 0;
    HWND hFrom = pHeader->hwndFrom;
    if (pToolTipItem != nullptr && hFrom != nullptr && hFrom == pToolTipItem->CachedHandle()) {
        *pHandled = true;
        return pToolTipItem->Notify(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam, pHandled);
    }
    HWND hDialog = Handle();
    // Climbs from the sender towards the dialog, so a window nested inside an item's control is
    // answered by that item. The first bound object decides, even when it leaves the message
    // unhandled.
    for (HWND h = hFrom; h != nullptr && h != hDialog; h = ::GetParent(h)) {
        if (QLXWinBound* pObject = QLXWinBoundGet(h))
            return pObject->Notify(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam, pHandled);
    }
    return 0;
}

// Measures the items, shifts them inside the margins and writes header and items into one block.
// Each step uses the one before: sizes, then the box, then positions, then the bytes.
void QLXDlg::TemplateBuild(bool bAsChild)
{
    bChild = bAsChild;
    if (hWnd != nullptr) {
        HWND h = hWnd;
        hWnd = nullptr;
        if (::IsWindow(h))
            ::DestroyWindow(h);
    }
    int iCount = 0;
    for (QLXDlgItem* pItem : vItems)
        iCount += pItem->TemplateCount();

    // Every template names its font (DS_SETFONT): the dialog manager then
    // gives it to each control and measures the dialog units with it.
    DWORD iStyle = (bAsChild ? 0x48430004u : 0x90420004u) | DS_SETFONT;
    DWORD iExStyle = WS_EX_APPWINDOW;
    if (Border)
        iStyle |= WS_BORDER;
    if (Caption && !bAsChild)
        iStyle |= WS_CAPTION;
    if (ContextHelp) {
        iStyle |= DS_CONTEXTHELP;
        iExStyle |= WS_EX_CONTEXTHELP;
    }
    if (SystemMenu)
        iStyle |= WS_SYSMENU;

    for (QLXDlgItem* pItem : vItems) {
        short cx = pItem->Item().cx, cy = pItem->Item().cy;
        pItem->SizeAdjust(&cx, &cy);
    }

    RECT rBox{};
    bool bFirst = true;
    for (QLXDlgItem* pItem : vItems) {
        RECT r;
        pItem->Rect(&r);
        if (bFirst) {
            rBox = r;
            bFirst = false;
            continue;
        }
        if (pItem == pToolTipItem)
            continue;
        rBox.left = std::min<LONG>(rBox.left, r.left);
        rBox.top = std::min<LONG>(rBox.top, r.top);
        rBox.right = std::max<LONG>(rBox.right, r.right);
        rBox.bottom = std::max<LONG>(rBox.bottom, r.bottom);
    }
    rBox.left -= iMarginLeft;
    rBox.top -= iMarginTop;
    rBox.right += iMarginRight;
    rBox.bottom += iMarginBottom;

    // Items from 10 to 50 across with margins of 4 give a box from 6 to 54; shifted by -6 they
    // start at 4, and cx becomes 49. A second build shifts by 0, as the box then starts at 0.
    for (QLXDlgItem* pItem : vItems)
        if (pItem != pToolTipItem)
            pItem->MoveRelDU(-rBox.top, -rBox.left);
    iOffsetX = -rBox.left;
    iOffsetY = -rBox.top;

    tHeader = DLGTEMPLATE{};
    tHeader.style = iStyle;
    tHeader.dwExtendedStyle = iExStyle;
    tHeader.cdit = static_cast<WORD>(iCount);
    tHeader.x = static_cast<short>(iX & 0xFFFF);
    tHeader.y = static_cast<short>(iY & 0xFFFF);
    tHeader.cx = static_cast<short>(rBox.right - rBox.left + 1);
    tHeader.cy = static_cast<short>(rBox.bottom - rBox.top + 1);

    const std::wstring tFace = QLXDlgFontFace();
    // The 18 bytes of DLGTEMPLATE, an empty menu and class, the title, the point size and the face
    // name, rounded up because each item must start on a multiple of four. The title "OK" and a
    // face name of five letters give 18 + 4 + 6 + 2 + 12 = 42, so 44.
    size_t iHeader = QLXDlgRoundUp4(sizeof(DLGTEMPLATE) + 2 * sizeof(wchar_t) +
                                    (QLXStringToW(pTitle).size() + 1) * sizeof(wchar_t) + sizeof(WORD) +
                                    (tFace.size() + 1) * sizeof(wchar_t));
    size_t iSize = iHeader;
    for (QLXDlgItem* pItem : vItems)
        iSize += QLXDlgRoundUp4(static_cast<size_t>(pItem->TemplateSize()));
    std::free(pTemplate);
    pTemplate = static_cast<BYTE*>(std::calloc(iSize, 1));
    if (pTemplate == nullptr)
        throw new QLXFatalError(TEXT("QLXDlg::TemplateBuild()"), TEXT("Out of memory: %I64u"),
                                static_cast<unsigned __int64>(iSize));
    iTemplateSize = iSize;

    size_t iOffset = iHeader;
    for (QLXDlgItem* pItem : vItems) {
        pItem->TemplateWrite(pTemplate + iOffset);
        // Must round as the sum above does, or the last items would run past the block.
        iOffset += QLXDlgRoundUp4(static_cast<size_t>(pItem->TemplateSize()));
    }
    std::memcpy(pTemplate, &tHeader, sizeof(DLGTEMPLATE));
    BYTE* p = pTemplate + sizeof(DLGTEMPLATE);
    // An empty text is one zero word, which stands for no menu and the standard dialog class. The
    // order of these fields is fixed by the template format.
    p = WriteWide(p, TEXT("")); // menu
    p = WriteWide(p, TEXT("")); // class
    p = WriteWide(p, pTitle);
    const WORD iPoints = QLXDlgFontPoints();
    std::memcpy(p, &iPoints, sizeof(WORD));
    p += sizeof(WORD);
    std::memcpy(p, tFace.c_str(), (tFace.size() + 1) * sizeof(wchar_t));
}

INT_PTR QLXDlg::CreateModal(const void* pData, HWND hOwnerWindow, QLXDlg* pDialog)
{
    return ::DialogBoxIndirectParam(QLXWinInstance(), static_cast<LPCDLGTEMPLATE>(pData), hOwnerWindow,
                                    &QLXDlg::DialogProcX, reinterpret_cast<LPARAM>(pDialog));
}

HWND QLXDlg::CreateNonModal(const void* pData, HWND hOwnerWindow, QLXDlg* pDialog)
{
    return ::CreateDialogIndirectParam(QLXWinInstance(), static_cast<LPCDLGTEMPLATE>(pData), hOwnerWindow,
                                       &QLXDlg::DialogProcX, reinterpret_cast<LPARAM>(pDialog));
}

// The dialog owns the item from here, so add each one once: Destroy deletes every entry.
QLXDlgItem* QLXDlg::Add(int iRow, int iColumn, QLXDlgItem* pItem)
{
    // An id still in use in this dialog (the counter wrapped) is replaced.
    auto bInUse = [&](UINT uId) {
        if (uId < 1024)
            return true;
        for (QLXDlgItem* p : vItems)
            if (p != pItem && p->Id() == uId)
                return true;
        return false;
    };
    // Ids are 16 bits wide, so 65536 attempts bound the search; after that the last id stays.
    for (int i = 0; i < 65536 && bInUse(pItem->Id()); ++i)
        pItem->IdSet(static_cast<WORD>(QLXWinNextID()));
    pItem->DialogSet(this);
    vItems.push_back(pItem);
    pItem->MoveRel(iRow, iColumn);
    return pItem;
}

// Type 0 counts characters and rows, type 1 dialog units. One character is 4 units, so a left
// margin of 2 becomes 8. The type is applied at the call; changing it later does not convert
// margins already set.
void QLXDlg::Margin(int iLeft, int iTop, int iRight, int iBottom)
{
    if (iAddressType == 0) {
        iMarginLeft = static_cast<WORD>(iLeft * 4);
        iMarginRight = static_cast<WORD>(iRight * 4);
        iMarginTop = static_cast<WORD>(iTop * QLXDlgItem::RowUnit());
        iMarginBottom = static_cast<WORD>(iBottom * QLXDlgItem::RowUnit());
    } else if (iAddressType == 1) {
        iMarginLeft = static_cast<WORD>(iLeft);
        iMarginRight = static_cast<WORD>(iRight);
        iMarginTop = static_cast<WORD>(iTop);
        iMarginBottom = static_cast<WORD>(iBottom);
    } else {
        throw new QLXFatalError(TEXT("QLXDlg::Margin()"), TEXT("Illegal Address Type: %d"), iAddressType);
    }
}

int QLXDlg::AddressTypeSet(int iType) noexcept
{
    int i = iAddressType;
    iAddressType = iType;
    return i;
}

int QLXDlg::PixelsToDUX(int iPixels) noexcept
{
    // A horizontal unit is a quarter of the base width: with a base of 8 pixels, 20 pixels make 10
    // units. Multiplying first loses less to rounding.
    return iPixels * 4 / LOWORD(QLXDlgBaseUnits());
}

int QLXDlg::PixelsToDUY(int iPixels) noexcept
{
    return iPixels * 8 / HIWORD(QLXDlgBaseUnits());
}

int QLXDlg::PixelsToRows(int iPixels) const noexcept
{
    return iPixels * 8 / HIWORD(QLXDlgBaseUnits()) / QLXDlgItem::RowUnit();
}

int QLXDlg::PixelsToChars(int iPixels) const noexcept
{
    return iPixels * 4 / LOWORD(QLXDlgBaseUnits()) / 4;
}

bool QLXDlg::DisplayOnlySet(bool bOn)
{
    bool b = bDisplayOnly;
    bDisplayOnly = bOn;
    // Passed on even when unchanged, which MesgInitDialog relies on.
    for (QLXDlgItem* pItem : vItems)
        pItem->DisplayOnlySet(bOn);
    return b;
}

HBRUSH QLXDlg::BackgroundBrushSet(HBRUSH hBrush) noexcept
{
    // The dialog does not delete a brush, so each must outlive its use here, and the old one goes
    // back to the caller.
    HBRUSH h = hBackground;
    hBackground = hBrush;
    return h;
}

// Reads no item values, unlike Stop. The result is the one EndDialog stored, or 0 if it stored
// none since Init.
int QLXDlg::Close()
{
    if (hWnd != nullptr) {
        HWND h = hWnd;
        hWnd = nullptr;
        ::DestroyWindow(h);
    }
    return static_cast<int>(iModelessResult);
}

void QLXDlg::Show()
{
    if (Handle() == nullptr) {
        Create();
    } else {
        ::ShowWindow(Handle(), SW_SHOW);
    }
    bHidden = false;
}

void QLXDlg::Hide()
{
    if (Handle() != nullptr)
        ::ShowWindow(Handle(), SW_HIDE);
    bHidden = true;
}

void QLXDlg::BringToTop()
{
    if (Handle() != nullptr)
        ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void QLXDlg::PositionGet(int* pX, int* pY)
{
    RECT r{};
    if (Handle() != nullptr)
        ::GetWindowRect(Handle(), &r);
    if (pX != nullptr)
        *pX = r.left;
    if (pY != nullptr)
        *pY = r.top;
}

void QLXDlg::PositionSet(int x, int y)
{
    // Three copies are kept in step: the fields for the next TemplateBuild, a template already
    // built and the live window.
    iX = x;
    iY = y;
    tHeader.x = static_cast<short>(x);
    tHeader.y = static_cast<short>(y);
    if (pTemplate != nullptr)
        std::memcpy(pTemplate, &tHeader, sizeof(DLGTEMPLATE));
    if (Handle() != nullptr)
        ::SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Lasts until the next TemplateBuild, which works the size out from the items again.
void QLXDlg::SizeSet(int cx, int cy)
{
    tHeader.cx = static_cast<short>(cx);
    tHeader.cy = static_cast<short>(cy);
    if (pTemplate != nullptr)
        std::memcpy(pTemplate, &tHeader, sizeof(DLGTEMPLATE));
    if (Handle() != nullptr)
        ::SetWindowPos(Handle(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

DWORD QLXDlg::StyleGet()
{
    return Handle() != nullptr ? static_cast<DWORD>(::GetWindowLongPtr(Handle(), GWL_STYLE)) : tHeader.style;
}

DWORD QLXDlg::ExStyleGet()
{
    return Handle() != nullptr ? static_cast<DWORD>(::GetWindowLongPtr(Handle(), GWL_EXSTYLE))
                               : tHeader.dwExtendedStyle;
}

void QLXDlg::StyleSet(DWORD iStyle)
{
    // The next TemplateBuild composes the style from the dialog's flags again. On a live window
    // SWP_FRAMECHANGED is needed, because Windows keeps frame data cached until told of a change.
    tHeader.style = iStyle;
    if (Handle() != nullptr) {
        ::SetWindowLongPtr(Handle(), GWL_STYLE, static_cast<LONG_PTR>(iStyle));
        ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

void QLXDlg::ExStyleSet(DWORD iStyle)
{
    tHeader.dwExtendedStyle = iStyle;
    if (Handle() != nullptr) {
        ::SetWindowLongPtr(Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(iStyle));
        ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

// A value out of range goes to 0, not to the nearest edge: on a screen 1920 wide, 1919 stays and
// 1920 becomes 0.
void QLXDlg::PositionClamp(int* pX, int* pY) noexcept
{
    if (pX != nullptr && (*pX < 0 || *pX >= ::GetSystemMetrics(SM_CXSCREEN)))
        *pX = 0;
    if (pY != nullptr && (*pY < 0 || *pY >= ::GetSystemMetrics(SM_CYSCREEN)))
        *pY = 0;
}

// The dialog takes ownership, and null adds a separator. The entry appears the next time
// MesgInitDialog sets up a window.
void QLXDlg::SysMenuAdd(QLXMenuItem* pItem)
{
    vSysMenu.push_back(pItem);
}

LRESULT QLXDlg::MenuPopup(QLXMenu* pMenu, int x, int y)
{
    HWND h = Handle();
    if (x < 0 || y < 0) {
        POINT pt{0, 0};
        if (!::ClientToScreen(h, &pt)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXDlg::MenuPopup()"), TEXT("Unable to translate coordinates"));
        }
        x = pt.x;
        y = pt.y;
    }
    // TPM_RETURNCMD gives the chosen id back instead of posting a command; 0 means nothing was
    // chosen.
    BOOL r = ::TrackPopupMenu(pMenu->Handle(), TPM_RETURNCMD, x, y, 0, h, nullptr);
    if (r == -1) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlg::MenuPopup()"), TEXT("Unable to track menu"));
    }
    return r == 0 ? 0 : pMenu->Command(0, static_cast<UINT>(r), 0);
}

void QLXDlg::RectsUpdate() noexcept
{
    for (QLXDlgItem* pItem : vItems)
        pItem->ScreenRectRead();
}

// Must come before the window is set up, where MesgInitDialog reads pIconName; null leaves the
// class icon as it is.
void QLXDlg::IconNamesSet(const TCHAR* pLarge, const TCHAR* pSmall) noexcept
{
    pIconName = pLarge;
    pIconSmallName = pSmall;
}
