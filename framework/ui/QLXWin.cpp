/*
 * Implements a top-level window object with its menus, icons, scroll bars, status bar and toolbar.
 * Messages enter at QLXWinProc, which finds the object for the handle and calls WindowProc through
 * QLXWinBarrier; WindowProc picks the handler, and what a handler declines goes to DefWindowProc
 * by way of PassOn. A menu or icon name may be given before Create and is then applied during
 * WM_CREATE. Layout computes the scroll-bar rectangles that WM_SIZE and the show methods use. hWnd
 * is null before creation and after destruction, and many methods test it.
 */
#include "framework/ui/QLXWin.h"

#include <commctrl.h>

#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXWinBarrier.h"

namespace {

// Windows being created on this thread: messages that arrive before
// CreateWindowEx returns (WM_NCCREATE, WM_GETMINMAXINFO, WM_CREATE) find
// their object here.
struct CreationNode {
    CreationNode* pPrevious;
    QLXWin* pWindow;
};
thread_local CreationNode* tCreating = nullptr;

// Resource ids travel as small integers in pointer form and are returned unchanged. Real text is
// duplicated, so the caller may release its own; NameFree makes the same distinction.
TCHAR* NameCopy(const TCHAR* p)
{
    if (p == nullptr || IS_INTRESOURCE(p))
        return const_cast<TCHAR*>(p);
    return QLXStrDup(p);
}

void NameFree(TCHAR* p)
{
    if (p != nullptr && !IS_INTRESOURCE(p))
        delete[] p;
}

// Gives error messages something printable: a resource id must not reach %s, which would read the
// integer as an address.
const TCHAR* NameText(const TCHAR* p)
{
    return p == nullptr ? TEXT("") : IS_INTRESOURCE(p) ? TEXT("#") : p;
}

// A horizontal dialog unit is a quarter of the base width: with base width 8, 50 units give 50 * 8
// / 4 = 100 pixels. Multiplying first keeps the fraction until the division.
int PixelsX(int iDU)
{
    return iDU * LOWORD(QLXDlgBaseUnits()) / 4;
}

int PixelsY(int iDU)
{
    return iDU * HIWORD(QLXDlgBaseUnits()) / 8;
}

// Skips a template string or ordinal; returns what follows it.
const WORD* SkipSzOrOrd(const WORD* p)
{
    // 0xFFFF marks an ordinal, which fills the next word. Otherwise the text runs to its zero
    // word; an empty text is that single word, so the result is p + 1.
    if (*p == 0xFFFF)
        return p + 2;
    while (*p != 0)
        ++p;
    return p + 1;
}

// Rounds up to a multiple of 4: 0x1002 becomes 0x1004, while 0x1004 stays.
const BYTE* Align4(const BYTE* p)
{
    return reinterpret_cast<const BYTE*>((reinterpret_cast<UINT_PTR>(p) + 3) & ~static_cast<UINT_PTR>(3));
}

} // namespace

bool QLXWinMesgDispatch(const QLXMesg& rMsg)
{
    return pQLXApp != nullptr && pQLXApp->MesgDispatch(rMsg);
}

bool QLXWin::ToolkitPreTranslate(MSG* pMsg) noexcept
{
    // Called from the application's loop, outside any window procedure.
    return QLXWinBarrier(TEXT("QLXWin::PreTranslate()"), FALSE,
                         [&]() -> LRESULT { return PreTranslate(pMsg) ? TRUE : FALSE; }) != FALSE;
}

QLXWin::QLXWin(const TCHAR* pText, int x, int y, int cx, int cy)
    : pTitle(pText != nullptr ? pText : TEXT("")), iX(x), iY(y), iWidth(cx), iHeight(cy)
{
    hBackground = ::GetSysColorBrush(ColorBackground());
}

// Names QLXWin's own Destroy, as the derived part of the object is already gone. Exceptions are
// caught and logged because one leaving a destructor would end the program.
QLXWin::~QLXWin()
{
    try {
        QLXWin::Destroy();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXWin::~QLXWin()"), TEXT("Uncaught exception")));
    }
    NameFree(pIconName);
    NameFree(pIconSmallName);
}

// Takes down the child windows, the window, the menu link and the class in that order, since a
// class cannot be unregistered while a window of it exists. Handles are nulled on the way, so a
// second call finds nothing to do.
int QLXWin::Destroy()
{
    for (HWND* p : {&hToolBar, &hStatus, &hVert, &hHorz}) {
        if (*p != nullptr)
            ::DestroyWindow(*p);
        *p = nullptr;
    }
    if (hWnd != nullptr) {
        HWND h = hWnd;
        hWnd = nullptr;
        // Unbound before it is destroyed, so WM_DESTROY no longer finds the object and goes to
        // DefWindowProc. MesgDestroy does not run and no quit message is posted, unlike in Close,
        // where the object is still bound.
        QLXWinUnbindWindow(h);
        ::DestroyWindow(h);
    }
    MenuForget();
    // aClass is 0 when another window had registered the class first, which leaves the class to
    // the object that registered it.
    if (aClass != 0) {
        ::UnregisterClass(pTitle, QLXWinInstance());
        aClass = 0;
    }
    return 0;
}

// A menu bar is destroyed along with its window, so the menu object has to drop its handles too.
// Destroy and Close call this after DestroyWindow.
void QLXWin::MenuForget() noexcept
{
    if (pMenu != nullptr)
        pMenu->HandlesForget();
    pMenu = nullptr;
    hMenuBar = nullptr;
}

LRESULT QLXWin::PassOn(const QLXMesg& rMsg)
{
    return ::DefWindowProc(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
}

// An override sets *pHandled to true to have its result returned from WindowProc; left false, the
// message goes to DefWindowProc.
LRESULT QLXWin::Notify(const QLXMesg& rMsg, WPARAM, HWND, UINT_PTR, UINT, bool* pHandled)
{
    *pHandled = false;
    return PassOn(rMsg);
}

LRESULT QLXWin::Paint(const QLXMesg& rMsg) { return PassOn(rMsg); }
LRESULT QLXWin::HScroll(const QLXMesg& rMsg, int, int, HWND) { return PassOn(rMsg); }
LRESULT QLXWin::VScroll(const QLXMesg& rMsg, int, int, HWND) { return PassOn(rMsg); }
LRESULT QLXWin::Accelerator(const QLXMesg&, UINT) { return 0; }

LRESULT QLXWin::MenuLoopEnter(const QLXMesg& rMsg, WPARAM)
{
    return pMenu != nullptr ? pMenu->MenuLoopEnter() : PassOn(rMsg);
}

LRESULT QLXWin::MenuLoopExit(const QLXMesg& rMsg, WPARAM)
{
    return pMenu != nullptr ? pMenu->MenuLoopExit(this) : PassOn(rMsg);
}

// The six key handlers offer the key to the application first. A result of 0 means it was taken; 1
// makes WindowProc pass the message on, which keeps system keys such as Alt+F4 working.
LRESULT QLXWin::Char(const QLXMesg& rMsg) { return QLXWinMesgDispatch(rMsg) ? 0 : 1; }
LRESULT QLXWin::KeyDown(const QLXMesg& rMsg) { return QLXWinMesgDispatch(rMsg) ? 0 : 1; }
LRESULT QLXWin::KeyUp(const QLXMesg& rMsg) { return QLXWinMesgDispatch(rMsg) ? 0 : 1; }
LRESULT QLXWin::SysChar(const QLXMesg& rMsg) { return QLXWinMesgDispatch(rMsg) ? 0 : 1; }
LRESULT QLXWin::SysKeyDown(const QLXMesg& rMsg) { return QLXWinMesgDispatch(rMsg) ? 0 : 1; }
LRESULT QLXWin::SysKeyUp(const QLXMesg& rMsg) { return QLXWinMesgDispatch(rMsg) ? 0 : 1; }
int QLXWin::ColorBackground() { return COLOR_WINDOW; }
int QLXWin::ColorField() { return COLOR_WINDOW; }
int QLXWin::ColorText() { return COLOR_WINDOWTEXT; }
LRESULT QLXWin::Activate(const QLXMesg&) { return 0; }

LRESULT QLXWin::Close(const QLXMesg& rMsg)
{
    ::DestroyWindow(rMsg.hWnd);
    if (rMsg.hWnd == hWnd)
        hWnd = nullptr;
    MenuForget();
    return 0;
}

LRESULT QLXWin::CtlColor(const QLXMesg&) { return 0; }

LRESULT QLXWin::Command(const QLXMesg& rMsg)
{
    // A non-zero lParam is the handle of the control that sent the command. Menu and accelerator
    // commands carry zero there, and the high word of wParam, 0 or 1, tells those two apart.
    if (rMsg.lParam != 0) {
        QLXWinBound* pControl = QLXWinBoundGet(reinterpret_cast<HWND>(rMsg.lParam));
        return pControl != nullptr ? pControl->Command(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam)
                                   : PassOn(rMsg);
    }
    if (HIWORD(rMsg.wParam) == 0) {
        UINT uId = LOWORD(rMsg.wParam);
        if (pMenu == nullptr && pMenu2 == nullptr)
            return PassOn(rMsg);
        // pMenu2 comes first and takes the command if it knows the id; otherwise pMenu gets it. A
        // non-zero result from the menu sends the message on to DefWindowProc.
        if (pMenu2 != nullptr && pMenu2->Find(uId) != nullptr)
            return pMenu2->Command(0, uId, rMsg.lParam) != 0 ? PassOn(rMsg) : 0;
        if (pMenu != nullptr)
            return pMenu->Command(0, uId, rMsg.lParam) != 0 ? PassOn(rMsg) : 0;
        return PassOn(rMsg);
    }
    if (HIWORD(rMsg.wParam) == 1)
        return Accelerator(rMsg, LOWORD(rMsg.wParam));
    return PassOn(rMsg);
}

LRESULT QLXWin::MesgDestroy(const QLXMesg& rMsg)
{
    ::PostQuitMessage(0);
    return PassOn(rMsg);
}

LRESULT QLXWin::DrawItem(const QLXMesg&) { return 0; }
LRESULT QLXWin::KillFocus(const QLXMesg&) { return 0; }
LRESULT QLXWin::SetFocus(const QLXMesg&) { return 0; }

LRESULT QLXWin::MesgNotify(const QLXMesg& rMsg, bool* pHandled)
{
    *pHandled = false;
    const auto* pHeader = reinterpret_cast<const NMHDR*>(rMsg.lParam);
    if (pHeader == nullptr)
        return 0;
    return Notify(rMsg, rMsg.wParam, pHeader->hwndFrom, pHeader->idFrom, pHeader->code, pHandled);
}

LRESULT QLXWin::SysClose(const QLXMesg&) { return 0; }

LRESULT QLXWin::SysCommand(const QLXMesg& rMsg)
{
    // The system uses the low four bits of the command for itself, so they are masked off: 0xF063
    // becomes 0xF060, SC_CLOSE. When SysClose answers 0, DefWindowProc turns the command into
    // WM_CLOSE.
    return (rMsg.wParam & 0xFFF0) == SC_CLOSE ? SysClose(rMsg) : 0;
}

bool QLXWin::PreTranslate(MSG*) { return false; }

void QLXWin::Init() {}

void QLXWin::Stop()
{
    ::PostQuitMessage(0);
}

void QLXWin::SetReturnValue(HWND hTarget, LRESULT iValue)
{
    if (hTarget != hWnd)
        throw new QLXFatalError(TEXT("QLXWin::SetReturnValue()"), TEXT("Mismatch windows"));
    iReturnValue = iValue;
}

LRESULT CALLBACK QLXWin::QLXWinProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    QLXWin* pWindow = QLXWinWindowGet(hWnd);
    // The first messages of a new window arrive before the object knows its handle. The innermost
    // creation node supplies the object, and the handle is bound here. Testing that the object's
    // hWnd is still null keeps the node from claiming a second window.
    if (pWindow == nullptr && tCreating != nullptr && tCreating->pWindow->hWnd == nullptr) {
        pWindow = tCreating->pWindow;
        pWindow->hWnd = hWnd;
        QLXWinBindWindow(hWnd, pWindow);
    }
    if (pWindow == nullptr)
        return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
    QLXMesg tMsg{hWnd, uMsg, wParam, lParam};
    LRESULT r = QLXWinBarrier(TEXT("QLXWin::WindowProc()"), 0, [&] { return pWindow->WindowProc(tMsg); });
    // WM_NCDESTROY is the last message a window receives. The binding is removed after the handler
    // has run, and it must go because the system may give the same handle value to a later window.
    if (uMsg == WM_NCDESTROY) {
        QLXWinUnbindWindow(hWnd);
        if (pWindow->hWnd == hWnd)
            pWindow->hWnd = nullptr;
    }
    return r;
}

LRESULT QLXWin::WindowProc(const QLXMesg& rMsg)
{
    bool bHandled = false;
    LRESULT r = 0;
    switch (rMsg.uMsg) {
    case WM_CREATE:
        hWnd = rMsg.hWnd;
        // Icon names and a menu given before creation had no window to act on, so they are applied
        // here.
        if (pIconName != nullptr && hIcon == nullptr)
            IconApply(false);
        if (pIconSmallName != nullptr && hIconSmall == nullptr)
            IconApply(true);
        if (pMenu != nullptr)
            MenuSet(pMenu);
        return PassOn(rMsg);
    case WM_DESTROY:
        return MesgDestroy(rMsg);
    case WM_SIZE: {
        Layout(false, false);
        HDWP hDefer = ::BeginDeferWindowPos(4);
        // DeferWindowPos may return a different handle, so the latest one is carried along. After
        // a null the batch is lost, and the remaining calls are skipped.
        for (HWND h : {hStatus, hToolBar})
            if (h != nullptr && hDefer != nullptr)
                hDefer = ::DeferWindowPos(hDefer, h, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        if (hVert != nullptr && hDefer != nullptr)
            hDefer = ::DeferWindowPos(hDefer, hVert, nullptr, rVert.left, rVert.top, rVert.right, rVert.bottom,
                                      SWP_NOZORDER);
        if (hHorz != nullptr && hDefer != nullptr)
            hDefer = ::DeferWindowPos(hDefer, hHorz, nullptr, rHorz.left, rHorz.top, rHorz.right, rHorz.bottom,
                                      SWP_NOZORDER);
        if (hDefer != nullptr)
            ::EndDeferWindowPos(hDefer);
        // The status bar and the toolbar place themselves along the window's edges when they
        // receive WM_SIZE.
        for (HWND h : {hStatus, hToolBar})
            if (h != nullptr)
                ::SendMessage(h, WM_SIZE, rMsg.wParam, rMsg.lParam);
        return 0;
    }
    case WM_ACTIVATE:
        return Activate(rMsg);
    case WM_SETFOCUS:
        return SetFocus(rMsg);
    case WM_KILLFOCUS:
        return KillFocus(rMsg);
    case WM_PAINT:
        return Paint(rMsg);
    case WM_CLOSE:
        return Close(rMsg);
    case WM_DRAWITEM:
        r = DrawItem(rMsg);
        return r != 0 ? r : PassOn(rMsg);
    case WM_NOTIFY:
        r = MesgNotify(rMsg, &bHandled);
        return bHandled ? r : PassOn(rMsg);
    case WM_NOTIFYFORMAT:
#ifdef UNICODE
        return NFR_UNICODE;
#else
        return NFR_ANSI;
#endif
    case WM_KEYDOWN:
        r = KeyDown(rMsg);
        return r == 0 ? 0 : PassOn(rMsg);
    case WM_KEYUP:
        r = KeyUp(rMsg);
        return r == 0 ? 0 : PassOn(rMsg);
    case WM_CHAR:
        r = Char(rMsg);
        return r == 0 ? 0 : PassOn(rMsg);
    case WM_SYSKEYDOWN:
        r = SysKeyDown(rMsg);
        return r == 0 ? 0 : PassOn(rMsg);
    case WM_SYSKEYUP:
        r = SysKeyUp(rMsg);
        return r == 0 ? 0 : PassOn(rMsg);
    case WM_SYSCHAR:
        r = SysChar(rMsg);
        return r == 0 ? 0 : PassOn(rMsg);
    case WM_COMMAND:
        return Command(rMsg);
    case WM_SYSCOMMAND:
        r = SysCommand(rMsg);
        return r != 0 ? r : PassOn(rMsg);
    case WM_HSCROLL:
        if (hHorz != nullptr && reinterpret_cast<HWND>(rMsg.lParam) == hHorz)
            return HScroll(rMsg, LOWORD(rMsg.wParam), HIWORD(rMsg.wParam), hHorz);
        return PassOn(rMsg);
    case WM_VSCROLL:
        if (hVert != nullptr && reinterpret_cast<HWND>(rMsg.lParam) == hVert)
            return VScroll(rMsg, LOWORD(rMsg.wParam), HIWORD(rMsg.wParam), hVert);
        return PassOn(rMsg);
    case WM_INITMENU:
        return pMenu != nullptr ? pMenu->InitMenu() : PassOn(rMsg);
    case WM_INITMENUPOPUP:
        return pMenu != nullptr ? pMenu->InitMenuPopup(this, reinterpret_cast<HMENU>(rMsg.wParam)) : PassOn(rMsg);
    case WM_MENUSELECT:
        // For an item that opens a submenu MF_POPUP is set, and the low word is then the item's
        // position instead of its id.
        return pMenu != nullptr ? pMenu->MenuSelect(this, LOWORD(rMsg.wParam), (HIWORD(rMsg.wParam) & MF_POPUP) != 0)
                                : PassOn(rMsg);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        r = CtlColor(rMsg);
        return r != 0 ? r : PassOn(rMsg);
    case WM_ENTERMENULOOP:
        return MenuLoopEnter(rMsg, rMsg.wParam);
    case WM_EXITMENULOOP:
        return MenuLoopExit(rMsg, rMsg.wParam);
    default:
        return QLXWinMesgDispatch(rMsg) ? 0 : PassOn(rMsg);
    }
}

// Makes one attempt: bCreated is set before any step that can fail, and a later call returns 0 at
// once. The result is 0 without a window too, so success shows in hWnd and not in the return
// value.
int QLXWin::Create()
{
    if (bCreated)
        return 0;
    bCreated = true;
    HINSTANCE hInstance = QLXWinInstance();
    tClass = WNDCLASS{};
    tClass.style = CS_HREDRAW | CS_VREDRAW;
    tClass.lpfnWndProc = &QLXWin::QLXWinProc;
    tClass.cbWndExtra = sizeof(LONG_PTR);
    tClass.hInstance = hInstance;
    tClass.hIcon = hIcon;
    tClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    tClass.hbrBackground = hBackground;
    tClass.lpszClassName = pTitle;
    // A second window of the same title finds the class registered already.
    aClass = ::RegisterClass(&tClass);

    // The node must be in place before CreateWindowEx, which sends messages to QLXWinProc before
    // it returns. Keeping the previous node lets one window be created from within the creation of
    // another.
    CreationNode tNode{tCreating, this};
    tCreating = &tNode;
    HWND h = ::CreateWindowEx(0, pTitle, pTitle, WS_OVERLAPPEDWINDOW, iX, iY, iWidth, iHeight, nullptr, nullptr,
                              hInstance, &tNode);
    tCreating = tNode.pPrevious;
    if (h != nullptr) {
        hWnd = h;
        QLXWinBindWindow(h, this);
    }
    if (hWnd == nullptr)
        return 0;
    if (HasStatusBar)
        hStatus = ::CreateStatusWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, TEXT(""), hWnd, QLXWinNextID());
    if (HasToolBar) {
        uToolBarId = QLXWinNextID();
        hToolBar = ::CreateToolbarEx(hWnd, WS_CHILD | WS_VISIBLE | WS_BORDER, uToolBarId, 0, nullptr, 0, nullptr, 0,
                                     0, 0, 0, 0, sizeof(TBBUTTON));
    }
    ::UpdateWindow(hWnd);
    return 0;
}

void QLXWin::Show()
{
    if (!bCreated)
        Create();
    if (hWnd != nullptr)
        ::ShowWindow(hWnd, SW_SHOW);
}

void QLXWin::TitleSet(const TCHAR* pText)
{
    if (hWnd != nullptr)
        ::SetWindowText(hWnd, pText);
}

// Before creation this just records the menu, and WM_CREATE calls it again to set the bar. A null
// menu removes the bar. SetMenu does not destroy the bar it replaces, so that one stays with its
// owner.
void QLXWin::MenuSet(QLXMenu* pNewMenu)
{
    pMenu = pNewMenu;
    hMenuBar = pNewMenu != nullptr ? pNewMenu->Handle() : nullptr;
    if (hWnd != nullptr)
        ::SetMenu(hWnd, hMenuBar);
}

void QLXWin::MenuEnable(bool bEnable)
{
    if (pMenu == nullptr)
        throw new QLXFatalError(TEXT("QLXWin::MenuEnable()"), TEXT("No Menu Set"));
    pMenu->EnableAll(bEnable);
}

bool QLXWin::EnableCloseMenu(bool bEnable)
{
    HMENU hSystem = hWnd != nullptr ? ::GetSystemMenu(hWnd, FALSE) : nullptr;
    if (hSystem == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::EnableCloseMenu()"), TEXT("Unable to get system menu: 0x%08x"),
                                e.Int());
    }
    // EnableMenuItem answers the item's earlier state, or -1 if there is no such item. An earlier
    // MF_GRAYED makes the method return false, MF_ENABLED (0) true, so a caller can restore the
    // state later.
    UINT uPrevious = ::EnableMenuItem(hSystem, SC_CLOSE, MF_BYCOMMAND | (bEnable ? MF_ENABLED : MF_GRAYED));
    if (uPrevious == static_cast<UINT>(-1)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::EnableCloseMenu()"), TEXT("Unable to enable item: 0x%08x"), e.Int());
    }
    ::DrawMenuBar(hWnd);
    return (uPrevious & (MF_GRAYED | MF_DISABLED)) == 0;
}

void QLXWin::IconSet(const TCHAR* pName)
{
    // Copied before the old name is freed, so pName may be the stored name itself.
    TCHAR* pCopy = NameCopy(pName);
    NameFree(pIconName);
    pIconName = pCopy;
    if (hWnd != nullptr)
        IconApply(false);
}

void QLXWin::IconSmallSet(const TCHAR* pName)
{
    TCHAR* pCopy = NameCopy(pName);
    NameFree(pIconSmallName);
    pIconSmallName = pCopy;
    if (hWnd != nullptr)
        IconApply(true);
}

// Loads the named icon and puts it on the window class, so windows that share the class share the
// icon. The icon field changes last, once the checks have passed.
void QLXWin::IconApply(bool bSmall)
{
    const TCHAR* pName = bSmall ? pIconSmallName : pIconName;
    HICON h = ::LoadIcon(QLXWinInstance(), pName);
    if (h == nullptr) {
        if (bSmall) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXWin::IconSmallSet()"), TEXT("Unable to load icon: %s"), NameText(pName));
        }
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::IconSet()"), TEXT("Unable to load icon: %s, %d"), NameText(pName),
                                e.Int());
    }
    int iIndex = bSmall ? GCLP_HICONSM : GCLP_HICON;
    ::SetClassLongPtr(hWnd, iIndex, reinterpret_cast<LONG_PTR>(h));
    // SetClassLongPtr answers the former value, and 0 can mean either a failure or no former icon.
    // Reading the value back settles it.
    if (reinterpret_cast<HICON>(::GetClassLongPtr(hWnd, iIndex)) != h)
        throw new QLXFatalError(bSmall ? TEXT("QLXWin::IconSmallSet()") : TEXT("QLXWin::IconSet()"),
                                TEXT("Unable to set icon: %s"), NameText(pName));
    (bSmall ? hIconSmall : hIcon) = h;
}

void QLXWin::StatusTextSet(const TCHAR* pText)
{
    if (hStatus != nullptr)
        ::SendMessage(hStatus, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(pText));
}

void QLXWin::WindowRect(RECT* pRect)
{
    if (!::GetWindowRect(hWnd, pRect)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::WindowRect()"), TEXT("Unable to get window rectangle"));
    }
}

LRESULT QLXWin::MenuPopup(QLXMenu* pPopup, int x, int y)
{
    // One negative coordinate replaces both with the top left corner of the client area in screen
    // co-ordinates: (-1, 40) loses the 40 as well.
    if (x < 0 || y < 0) {
        POINT pt{0, 0};
        if (!::ClientToScreen(hWnd, &pt)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXWin::MenuPopup()"), TEXT("Unable to translate coordinates"));
        }
        x = pt.x;
        y = pt.y;
    }
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, so the
    // command is run directly below. A result of 0 means nothing was chosen.
    BOOL r = ::TrackPopupMenu(pPopup->Handle(), TPM_RETURNCMD, x, y, 0, hWnd, nullptr);
    if (r == -1) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::MenuPopup()"), TEXT("Unable to track menu"));
    }
    if (r == 0)
        return 0;
    return pPopup->Command(0, static_cast<UINT>(r), 0);
}

// Makes the popup the window's current menu, so that Command and the menu messages reach it
// through pMenu. Without TPM_RETURNCMD the choice arrives as a WM_COMMAND message, so the former
// menu is not put back here but in MenuPopupStop.
bool QLXWin::MenuPopupStart(QLXMenu* pPopup, int x, int y)
{
    // A popup still in force is ended first; otherwise it would be saved as the window's own menu.
    if (pSavedMenu != nullptr || hSavedMenu != nullptr)
        MenuPopupStop();
    hSavedMenu = hMenuBar;
    pSavedMenu = pMenu;
    pMenu = pPopup;
    hMenuBar = pPopup->Handle();
    if (!::SetMenu(hWnd, hMenuBar)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::MenuPopupStart()"), TEXT("Unable to set window menu"));
    }
    if (!::TrackPopupMenu(hMenuBar, TPM_LEFTBUTTON, x, y, 0, hWnd, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::MenuPopupStart()"), TEXT("Unable to track menu"));
    }
    return true;
}

// Needs a MenuPopupStart before it: with nothing saved it would leave the window without a menu.
// The fields are restored before SetMenu, so they hold the former menu even if that call fails and
// throws.
void QLXWin::MenuPopupStop()
{
    pMenu = pSavedMenu;
    hMenuBar = hSavedMenu;
    pSavedMenu = nullptr;
    hSavedMenu = nullptr;
    if (hWnd != nullptr && !::SetMenu(hWnd, hMenuBar)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWin::MenuPopupStop()"), TEXT("Unable to restore window menu"));
    }
}

// Builds the controls of a dialog template as children of the existing window; it makes no dialog
// and runs no message loop. The template is walked in its stored order: header, menu, class,
// title, optional font, then cdit items.
int QLXWin::CreateModal(const void* pTemplate, HWND hParent)
{
    if (hParent != nullptr)
        ::SetParent(hWnd, hParent);
    const auto* pHeader = static_cast<const DLGTEMPLATE*>(pTemplate);
    const WORD* p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(pTemplate) + sizeof(DLGTEMPLATE));
    p = SkipSzOrOrd(p); // menu
    p = SkipSzOrOrd(p); // class
    p = SkipSzOrOrd(p); // title
    // A template that names its font (the toolkit's, QLXDlgFont) has it given
    // to each control, as the dialog manager gives a dialog's (QLXDlgFontFit).
    HFONT hFont = nullptr;
    // The point size and face name are in the template just when this style bit is set. They must
    // be skipped on the same condition, or the first item would be read from the wrong place.
    if ((pHeader->style & DS_SETFONT) != 0) {
        ++p; // point size
        p = SkipSzOrOrd(p);
        hFont = QLXDlgFont();
    }
    const BYTE* pItem = reinterpret_cast<const BYTE*>(p);
    for (int i = 0; i < pHeader->cdit; ++i) {
        // Items begin on 4-byte boundaries, whereas the data before them may end in between.
        pItem = Align4(pItem);
        const auto* pItemHeader = reinterpret_cast<const DLGITEMTEMPLATE*>(pItem);
        const WORD* pClass = reinterpret_cast<const WORD*>(pItem + sizeof(DLGITEMTEMPLATE));
        const WORD* pText = SkipSzOrOrd(pClass);
        const WORD* pExtra = SkipSzOrOrd(pText);
        WORD cbExtra = *pExtra;
        const BYTE* pData = cbExtra != 0 ? reinterpret_cast<const BYTE*>(pExtra + 1) : nullptr;
        // A class given as an ordinal, such as 0xFFFF 0x0080 for a button, is passed as an atom:
        // the number sits in the low word of the pointer, which CreateWindowExW accepts in place
        // of a name.
        const wchar_t* pClassName = *pClass == 0xFFFF ? reinterpret_cast<const wchar_t*>(
                                                            static_cast<UINT_PTR>(pClass[1]))
                                                      : reinterpret_cast<const wchar_t*>(pClass);
        const wchar_t* pTitleText = *pText == 0xFFFF ? L"" : reinterpret_cast<const wchar_t*>(pText);
        // Template text is always UTF-16, in either character mode.
        HWND hControl = ::CreateWindowExW(pItemHeader->dwExtendedStyle, pClassName, pTitleText, pItemHeader->style,
                                          PixelsX(pItemHeader->x), PixelsY(pItemHeader->y), PixelsX(pItemHeader->cx),
                                          PixelsY(pItemHeader->cy), hWnd,
                                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(pItemHeader->id)),
                                          QLXWinInstance(), const_cast<BYTE*>(pData));
        if (hControl == nullptr) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXWin::CreateModal"), TEXT("Unable to create control: %d,%d"),
                                    e.Int(), i);
        }
        if (hFont != nullptr)
            QLXDlgFontFit(hControl, true);
        pItem = reinterpret_cast<const BYTE*>(pExtra + 1) + cbExtra;
    }
    return 0;
}

int QLXWin::CreateNonModal()
{
    if (pQLXApp != nullptr)
        pQLXApp->Debug(TEXT("QLXWin::CreateNonModal()"));
    return 0;
}

// Computes rectangles and moves nothing. The flags reserve room for a bar that is about to be
// created and has no handle yet; existing bars are counted anyway. In an 800 by 600 client area
// with a status bar of 20, a toolbar of 30 and both scroll bars 17 thick, rVert is {783, 30, 17,
// 533} and rHorz is {0, 563, 783, 17}.
void QLXWin::Layout(bool bReserveHorz, bool bReserveVert)
{
    RECT r{};
    if (hWnd != nullptr)
        ::GetClientRect(hWnd, &r);
    int iTop = 0;
    if (hStatus != nullptr) {
        ::GetClientRect(hStatus, &rStatus);
        r.bottom -= rStatus.bottom - rStatus.top;
    } else {
        rStatus = RECT{};
    }
    if (hToolBar != nullptr) {
        ::GetClientRect(hToolBar, &rToolBar);
        iTop = rToolBar.bottom - rToolBar.top;
        r.bottom -= iTop;
    } else {
        rToolBar = RECT{};
    }
    if (hVert != nullptr || bReserveVert)
        r.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (hHorz != nullptr || bReserveHorz)
        r.bottom -= ::GetSystemMetrics(SM_CYHSCROLL);
    // Scroll-bar rectangles hold position and size.
    rVert = RECT{r.right, iTop, ::GetSystemMetrics(SM_CXVSCROLL), r.bottom};
    rHorz = RECT{0, iTop + r.bottom, r.right, ::GetSystemMetrics(SM_CYHSCROLL)};
    rLayout = r;
}

// Reserves the row before creating the bar, so the bar is made at its final place. On removal the
// handle is cleared first, or Layout would still count it. The vertical bar is moved at the end
// because its length has changed.
void QLXWin::ScrollBarHorzShow(bool bShow)
{
    if (bShow && hHorz == nullptr) {
        Layout(true, false);
        hHorz = ::CreateWindowEx(0, TEXT("SCROLLBAR"), TEXT(""), WS_CHILD | WS_VISIBLE | SBS_HORZ | SBS_BOTTOMALIGN,
                                 rHorz.left, rHorz.top, rHorz.right, rHorz.bottom, hWnd, nullptr, QLXWinInstance(),
                                 nullptr);
    } else if (!bShow && hHorz != nullptr) {
        ::DestroyWindow(hHorz);
        hHorz = nullptr;
        Layout(false, false);
    }
    if (hVert != nullptr)
        ::MoveWindow(hVert, rVert.left, rVert.top, rVert.right, rVert.bottom, TRUE);
}

void QLXWin::ScrollBarVertShow(bool bShow)
{
    if (bShow && hVert == nullptr) {
        Layout(false, true);
        hVert = ::CreateWindowEx(0, TEXT("SCROLLBAR"), TEXT(""), WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN,
                                 rVert.left, rVert.top, rVert.right, rVert.bottom, hWnd, nullptr, QLXWinInstance(),
                                 nullptr);
    } else if (!bShow && hVert != nullptr) {
        ::DestroyWindow(hVert);
        hVert = nullptr;
        Layout(false, false);
    }
    if (hHorz != nullptr)
        ::MoveWindow(hHorz, rHorz.left, rHorz.top, rHorz.right, rHorz.bottom, TRUE);
}

// SB_CTL is needed because the bar is a control of its own, not the window's built-in one. Without
// a bar the call does nothing, and the position is not kept for later.
void QLXWin::ScrollPosHorzSet(int iPos)
{
    if (hHorz != nullptr)
        ::SetScrollPos(hHorz, SB_CTL, iPos, TRUE);
}

void QLXWin::ScrollPosVertSet(int iPos)
{
    if (hVert != nullptr)
        ::SetScrollPos(hVert, SB_CTL, iPos, TRUE);
}

void QLXWin::ScrollRangeHorzSet(int iMin, int iMax)
{
    if (hHorz != nullptr)
        ::SetScrollRange(hHorz, SB_CTL, iMin, iMax, TRUE);
}

void QLXWin::ScrollRangeVertSet(int iMin, int iMax)
{
    if (hVert != nullptr)
        ::SetScrollRange(hVert, SB_CTL, iMin, iMax, TRUE);
}

void QLXWin::Maximize()
{
    ::ShowWindow(hWnd, SW_SHOWMAXIMIZED);
}

void QLXWin::Minimize()
{
    ::ShowWindow(hWnd, SW_MINIMIZE);
}

void QLXWin::Hide()
{
    if (bCreated && hWnd != nullptr)
        ::ShowWindow(hWnd, SW_HIDE);
}

void QLXWin::Update()
{
    if (bCreated && hWnd != nullptr)
        ::UpdateWindow(hWnd);
}

void QLXWin::SizeBoxesSet(bool bOn)
{
    if (hWnd == nullptr)
        return;
    LONG_PTR iStyle = ::GetWindowLongPtr(hWnd, GWL_STYLE);
    // Changes the two box bits and leaves the rest of the style alone. The system caches frame
    // data, so the new style takes effect once SetWindowPos has run with SWP_FRAMECHANGED.
    iStyle = bOn ? (iStyle | WS_MINIMIZEBOX | WS_MAXIMIZEBOX) : (iStyle & ~static_cast<LONG_PTR>(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    ::SetWindowLongPtr(hWnd, GWL_STYLE, iStyle);
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}
