// The main window's layout, window messages, tool-tip semaphore, font size
// commands and help pages.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavTreeView.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "web/QLXDlgButtonWWW.h"
#include "web/QLXHTMLViewPopup.h"

namespace {

// The help site's page: the base, the page name and ".htm".
QLXString HelpAddress(const TCHAR* pPage)
{
    // A null page name adds nothing, so the address becomes the base followed directly by ".htm".
    QLXString tAddress = pDlgLUMTRAKHelpBase;
    tAddress += pPage != nullptr ? pPage : TEXT("");
    tAddress += TEXT(".htm");
    return tAddress;
}

} // namespace

const TCHAR* pDlgLUMTRAKHelpBase = TEXT("http://") TEXT(LUMTRAK_PRODUCT_HOST) TEXT("/help/");

// Cases that return have answered the message themselves; those that break have done their extra
// work and still hand the message to the base class at the end.
LRESULT DlgLUMTRAK::WindowProc(const QLXMesg& rMsg)
{
    switch (rMsg.uMsg) {
    case WM_NOTIFYFORMAT:
        // Answering NFR_UNICODE makes the common controls that ask send their notifications in the
        // wide-character form.
        return NFR_UNICODE;
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(rMsg.lParam);
        if (pLUMTRAKToolTipTrack != nullptr && pHeader != nullptr) {
            if (pHeader->hwndFrom == pLUMTRAKToolTipTrack->Handle())
                return pLUMTRAKToolTipTrack->Notify(const_cast<NMHDR*>(pHeader));
            // The tree's own tool-tip window is a separate window from the tracking one, so its
            // notifications are recognised by handle and passed to the same handler.
            if (pNavTree != nullptr && pNavTree->CachedHandle() != nullptr &&
                pHeader->hwndFrom == TreeView_GetToolTips(pNavTree->CachedHandle())) {
                if (pQLXApp != nullptr)
                    pQLXApp->WindowsDebugString(TEXT("%s: %u"), TEXT("DlgLUMTRAK::WindowProc()"), pHeader->code);
                return pLUMTRAKToolTipTrack->Notify(const_cast<NMHDR*>(pHeader));
            }
        }
        break;
    }
    case WM_SIZE: {
        // The base class deals with the new size first, and the forced relayout then works from
        // the window as it stands afterwards.
        LRESULT r = QLXDlgWin::WindowProc(rMsg);
        WindowPosRelayout();
        return r;
    }
    case WM_CTLCOLORSTATIC: {
        // The base class runs first because it may set colours in the device context; PageBrush
        // then overrides them only when it has a brush to offer, and otherwise the base answer r
        // stands.
        const LRESULT r = QLXDlgWin::WindowProc(rMsg);
        HBRUSH h = PageBrush(reinterpret_cast<HWND>(rMsg.lParam), reinterpret_cast<HDC>(rMsg.wParam));
        return h != nullptr ? reinterpret_cast<LRESULT>(h) : r;
    }
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        // The cached brush holds a colour sampled from the old theme. Dropping it makes the next
        // PageBrush call sample the tab page again.
        PageBrushDelete();
        break;
    case WM_GETMINMAXINFO:
        // Until WindowPosCapture has run there is no layout to derive a minimum from, so the
        // message goes to the base class.
        if (tLayout.Captured()) {
            auto* pInfo = reinterpret_cast<MINMAXINFO*>(rMsg.lParam);
            const SIZE s = tLayout.MinimumSize();
            pInfo->ptMinTrackSize.x = s.cx;
            pInfo->ptMinTrackSize.y = s.cy;
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGED:
        // The message still goes on to the base class after this, because default handling of it
        // is what generates WM_SIZE and WM_MOVE.
        WindowPosChanged(reinterpret_cast<const WINDOWPOS*>(rMsg.lParam), false);
        break;
    default:
        break;
    }
    return QLXDlgWin::WindowProc(rMsg);
}

// Takes the heights of the tool bar and status bar off the bottom edge and leaves the top at 0, so
// the result describes the free size rather than a position. A client area 600 high with bars of
// 28 and 20 gives a bottom of 552.
RECT DlgLUMTRAK::ClientRect() const
{
    RECT r{};
    ::GetClientRect(QLXWin::hWnd, &r);
    RECT rBand{};
    if (hToolBar != nullptr && ::GetClientRect(hToolBar, &rBand))
        r.bottom -= RectHeight(rBand);
    if (hStatus != nullptr && ::GetClientRect(hStatus, &rBand))
        r.bottom -= RectHeight(rBand);
    return r;
}

// Answers in screen coordinates. A control without a live window gives an all-zero rectangle,
// which callers cannot tell from a measured one unless they check the handle first.
RECT DlgLUMTRAK::ItemRect(QLXDlgItem* pControl) const
{
    RECT r{};
    HWND h = pControl->LiveHandle();
    if (h != nullptr)
        ::GetWindowRect(h, &r);
    return r;
}

// Takes the screen coordinates that ItemRect returns. Only the top left corner needs converting to
// the dialog's client area, since width and height are the same in both systems.
void DlgLUMTRAK::ItemRectSet(QLXDlgItem* pControl, const RECT& rScreen) const
{
    HWND h = pControl->LiveHandle();
    if (h == nullptr)
        return;
    POINT pt{rScreen.left, rScreen.top};
    ::ScreenToClient(QLXWin::hWnd, &pt);
    ::SetWindowPos(h, nullptr, pt.x, pt.y, RectWidth(rScreen), RectHeight(rScreen), SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// What the tab control paints in the middle of its page, drawn into a
// bitmap of its own; CLR_INVALID when it cannot be read.
COLORREF TabPageColour(HWND hTab)
{
    RECT rClient{};
    if (!::GetClientRect(hTab, &rClient) || RectWidth(rClient) <= 0 || RectHeight(rClient) <= 0)
        return CLR_INVALID;
    RECT rPage = rClient;
    // With FALSE the call shrinks the control's rectangle to the display area inside the tabs and
    // borders, which is the part whose colour is wanted.
    TabCtrl_AdjustRect(hTab, FALSE, &rPage);
    if (RectWidth(rPage) <= 0 || RectHeight(rPage) <= 0)
        return CLR_INVALID;
    COLORREF c = CLR_INVALID;
    HDC hWindow = ::GetDC(hTab);
    if (hWindow == nullptr)
        return c;
    HDC hMemory = ::CreateCompatibleDC(hWindow);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindow, RectWidth(rClient), RectHeight(rClient));
    if (hMemory != nullptr && hBitmap != nullptr) {
        // The old bitmap is kept so that it can be selected back before the clean-up below; a
        // bitmap still selected into a device context cannot be deleted.
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        ::SendMessage(hTab, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hMemory), PRF_CLIENT | PRF_ERASEBKGND);
        // One pixel stands for the whole page. A page from 4 to 404 across and 24 to 324 down is
        // read at 204, 174.
        c = ::GetPixel(hMemory, (rPage.left + rPage.right) / 2, (rPage.top + rPage.bottom) / 2);
        ::SelectObject(hMemory, hOld);
    }
    if (hBitmap != nullptr)
        ::DeleteObject(hBitmap);
    if (hMemory != nullptr)
        ::DeleteDC(hMemory);
    ::ReleaseDC(hTab, hWindow);
    return c;
}

// Labels, check boxes, radio buttons and group boxes; not the read-only
// fields, which keep their own display-only colour.
bool PaintsAsPage(HWND hControl)
{
    TCHAR tClass[32] = {};
    if (::GetClassName(hControl, tClass, static_cast<int>(QLXCount(tClass))) == 0)
        return false;
    if (::lstrcmpi(tClass, TEXT("Static")) == 0)
        return true;
    // The toolkit's buttons and check boxes are superclasses of the button.
    if (::lstrcmpi(tClass, TEXT("Button")) != 0 && ::lstrcmpi(tClass, TEXT("qlxbutton")) != 0 &&
        ::lstrcmpi(tClass, TEXT("qlxcheckbox")) != 0)
        return false;
    // The button type is a number in the low bits of the style, not a set of flags, so it has to
    // be masked out and compared as a whole. Push buttons reach the default and keep their normal
    // look.
    switch (::GetWindowLongPtr(hControl, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_GROUPBOX:
        return true;
    default:
        return false;
    }
}

} // namespace

// Gives static-like controls lying on the current pane's tab page a background that matches the
// page. Null means "not ours" and makes WindowProc keep the base class's answer. The dialog keeps
// ownership of the brush, so a caller must not delete it.
HBRUSH DlgLUMTRAK::PageBrush(HWND hControl, HDC hDC)
{
    if (pCurrentPane == nullptr || pCurrentPane->TabControl() == nullptr || hControl == nullptr || hDC == nullptr)
        return nullptr;
    HWND hTab = pCurrentPane->TabControl()->LiveHandle();
    if (hTab == nullptr || !::IsWindowVisible(hTab) || !PaintsAsPage(hControl))
        return nullptr;
    RECT rPage{};
    ::GetWindowRect(hTab, &rPage);
    ::MapWindowPoints(nullptr, hTab, reinterpret_cast<POINT*>(&rPage), 2);
    // TabCtrl_AdjustRect is applied in the tab control's own coordinates, hence the mapping from
    // screen to tab before it and back to screen after it.
    TabCtrl_AdjustRect(hTab, FALSE, &rPage);
    ::MapWindowPoints(hTab, nullptr, reinterpret_cast<POINT*>(&rPage), 2);
    RECT rControl{};
    ::GetWindowRect(hControl, &rControl);
    // The control's middle decides, so one that overlaps the page edge by a few pixels still
    // counts as on the page, while one mostly outside does not.
    const POINT ptMiddle{(rControl.left + rControl.right) / 2, (rControl.top + rControl.bottom) / 2};
    if (!::PtInRect(&rPage, ptMiddle))
        return nullptr;
    // The brush is made on first need and kept for later controls and panes until PageBrushDelete.
    // When sampling or creation fails nothing is cached, so the next request tries again.
    if (hPageBrush == nullptr) {
        const COLORREF c = TabPageColour(hTab);
        if (c == CLR_INVALID)
            return nullptr;
        cPage = c;
        hPageBrush = ::CreateSolidBrush(c);
        if (hPageBrush == nullptr)
            return nullptr;
    }
    ::SetBkColor(hDC, cPage);
    // The text background was set to cPage just above, so the letters' cells match the brush that
    // fills the rest of the control.
    return hPageBrush;
}

void DlgLUMTRAK::PageBrushDelete() noexcept
{
    if (hPageBrush != nullptr)
        ::DeleteObject(hPageBrush);
    // Clearing the handle makes a second call harmless and tells PageBrush to build a new brush.
    hPageBrush = nullptr;
}

void DlgLUMTRAK::FollowersMove(QLXDlgItem* pControl, POINT ptOffset) const
{
    // A control's label travels with it.
    QLXDlgItem* pLabel = pControl->Label();
    if (pLabel != nullptr && pLabel->LiveHandle() != nullptr && (ptOffset.x != 0 || ptOffset.y != 0))
        pLabel->MoveWindowRel(ptOffset.x, ptOffset.y);
}

// Records the starting geometry that later resizes are worked out from. The tab frames are widened
// before anything is captured, so the measured pane rectangle already includes the widening.
void DlgLUMTRAK::WindowPosCapture()
{
    RECT rWindow{}, rTree{}, rPane{}, rList{};
    ::GetWindowRect(QLXWin::hWnd, &rWindow);
    if (pNavTree != nullptr)
        rTree = ItemRect(pNavTree);
    // The pane frames reach to the window's right edge, as far from it as
    // they stand from the tree, so that the widest page's fields are inside.
    RECT rClient = ClientRect();
    ::MapWindowPoints(QLXWin::hWnd, nullptr, reinterpret_cast<POINT*>(&rClient), 2);
    for (DlgPane* p : vPanes) {
        QLXDlgTabControl* pTab = p->TabControl();
        if (pTab == nullptr || pTab->LiveHandle() == nullptr)
            continue;
        RECT r = ItemRect(pTab);
        // The gap between tree and tab is repeated at the right edge, but is at least 4 pixels.
        // With the tree ending at 200, the tab starting at 210 and the client area ending at 800,
        // the tab's right edge becomes 790. A tab already reaching further is not narrowed.
        const LONG iRight = rClient.right - std::max(4L, r.left - rTree.right);
        if (iRight > r.right)
            r.right = iRight;
        ItemRectSet(pTab, r);
    }
    // The course edit pane's tab stands in for the tabs of the other panes; WindowPosResizeTab
    // later gives one common rectangle to whichever pane asks.
    if (QLXDlgTabControl* pTab = Page(pgDlgCourseEdit)->TabControl())
        rPane = ItemRect(pTab);
    // The reference list: the first list of the task item assess pane,
    // whichever pane serves it.
    if (DlgPane* pAssess = Page(pgDlgTaskItemAssess)) {
        for (QLXDlgItem* p : pAssess->Items())
            if (auto* pList = dynamic_cast<QLXDlgListView*>(p); pList != nullptr && pList->LiveHandle() != nullptr) {
                rList = ItemRect(pList);
                break;
            }
    }
    tLayout.Capture(rWindow, rTree, ClientRect(), rPane, rList);
}

// Builds the WINDOWPOS that a real position message would have carried, from the window's current
// rectangle, and forces the layout through even though nothing may have moved.
void DlgLUMTRAK::WindowPosRelayout()
{
    if (QLXWin::hWnd == nullptr)
        return;
    RECT rWindow{};
    ::GetWindowRect(QLXWin::hWnd, &rWindow);
    WINDOWPOS tPos{};
    tPos.hwnd = QLXWin::hWnd;
    tPos.x = rWindow.left;
    tPos.y = rWindow.top;
    tPos.cx = RectWidth(rWindow);
    tPos.cy = RectHeight(rWindow);
    WindowPosChanged(&tPos, true);
}

void DlgLUMTRAK::WindowPosChanged(const WINDOWPOS* pPos, bool bForce)
{
    // Messages arriving while the window is still being built stop here, before there is a
    // captured layout to apply.
    if (!bLUMTRAKMainWindowShown || !tLayout.Captured() || QLXWin::hWnd == nullptr)
        return;
    if (!tLayout.WantsRelayout(pPos, bForce))
        return;
    RECT rWindow{};
    ::GetWindowRect(QLXWin::hWnd, &rWindow);
    // Begin must come before the panes resize, as it takes in the new window and client rectangles
    // and yields the tree's size. The tree keeps its position and changes only in size.
    const SIZE sTree = tLayout.Begin(rWindow, ClientRect());
    if (pNavTree != nullptr && pNavTree->LiveHandle() != nullptr)
        ::SetWindowPos(pNavTree->LiveHandle(), nullptr, 0, 0, sTree.cx, sTree.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (DlgPane* p : vPanes)
        p->Resize();
    ::GetWindowRect(QLXWin::hWnd, &rWindow);
    // End receives the window rectangle read after the controls were placed, not the one used for
    // Begin.
    tLayout.End(rWindow, pPos);
}

void DlgLUMTRAK::WindowPosResizeTab(DlgPane* pPane)
{
    if (pPane == nullptr || pPane->TabControl() == nullptr)
        return;
    ItemRectSet(pPane->TabControl(), tLayout.Tab());
}

// Moves or stretches one control for the current layout pass and takes its label along. False
// means there was no live window to place, so the layout was left untouched.
bool DlgLUMTRAK::WindowPosResize(QLXDlgItem* pControl, bool bStretch)
{
    if (pControl == nullptr || pControl->LiveHandle() == nullptr)
        return false;
    const POINT ptMove = tLayout.MoveOffset();
    // Stretching replaces the whole rectangle with the layout's answer; otherwise the control
    // keeps its size and shifts by the move offset, with no call made for a zero offset.
    if (bStretch) {
        ItemRectSet(pControl, tLayout.Stretch(ItemRect(pControl)));
    } else if (ptMove.x != 0 || ptMove.y != 0) {
        pControl->MoveWindowRel(ptMove.x, ptMove.y);
    }
    FollowersMove(pControl, ptMove);
    return true;
}

bool DlgLUMTRAK::WindowPosResizeGroup(QLXDlgItem* pControl)
{
    if (pControl == nullptr || pControl->LiveHandle() == nullptr)
        return false;
    // The layout works out the group's new rectangle from its present one, while the label still
    // shifts by the plain move offset.
    ItemRectSet(pControl, tLayout.AnchorRight(ItemRect(pControl)));
    FollowersMove(pControl, tLayout.MoveOffset());
    return true;
}

void DlgLUMTRAK::WindowPosResizeList(DlgPane* pPane, QLXDlgListView* pList)
{
    if (pPane == nullptr || pPane->TabControl() == nullptr || pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    // The list is fitted against the tab's rectangle as it is now, so the pane's tab has to be
    // placed first or the list is sized to the old frame.
    ItemRectSet(pList, tLayout.List(ItemRect(pList), ItemRect(pPane->TabControl())));
}

void DlgWindowFrame::ToolTipSemaphore(bool bGrab, int iRetries)
{
    QLXSemaphore& rSem = LUMTRAKToolTipSemaphore();
    if (!bGrab) {
        rSem.Release();
        return;
    }
    // Never waits for the semaphore itself: the thread that holds it may be
    // this one, pumping messages inside a course change.
    for (;;) {
        if (rSem.GrabTimeout(0))
            return;
        // The count is of retries after the first attempt, one second apart. With iRetries at 3
        // there are four attempts over about three seconds before the error is thrown, and with 0
        // a single failed attempt throws at once.
        if (iRetries <= 0)
            throw new QLXFatalError(QLXCode(WAIT_TIMEOUT), TEXT("DlgLUMTRAK::ToolTipLock()"),
                                    TEXT("Unable to wait: %d"), static_cast<int>(WAIT_TIMEOUT));
        ::Sleep(1000);
        --iRetries;
    }
}

// Expects a configuration to exist; FontBigger and FontSmaller check that before calling. The new
// size reaches the tool tips and the tree before it is written out.
void DlgLUMTRAK::FontApply()
{
    if (pLUMTRAKToolTipTrack != nullptr)
        pLUMTRAKToolTipTrack->FontSizeSet(static_cast<int>(pLUMTRAKConfiguration->uFontSize));
    if (pNavTree != nullptr)
        pNavTree->FontChanged();
    pLUMTRAKConfiguration->Write();
}

void DlgLUMTRAK::FontBigger()
{
    if (pLUMTRAKConfiguration == nullptr)
        return;
    pLUMTRAKConfiguration->uFontSize += 2;
    FontApply();
}

void DlgLUMTRAK::FontSmaller()
{
    if (pLUMTRAKConfiguration == nullptr)
        return;
    uint32_t& rSize = pLUMTRAKConfiguration->uFontSize;
    // The size is unsigned, so subtracting 2 from 1 would wrap to a huge number. 11 becomes 9,
    // while 1 and 0 both give 0.
    rSize = rSize >= 2 ? rSize - 2 : 0;
    FontApply();
}

QLXDlgButtonWWW* DlgWindowFrame::HelpButton(const TCHAR* pCaption, const TCHAR* pPage)
{
    return new QLXDlgButtonWWW(TEXT("LUMTRAK Help"), pCaption, HelpAddress(pPage).c_str(), nullptr, 0);
}

// The first argument is ignored, so the popup carries the same title whatever caption the caller
// passes.
QLXHTMLViewPopup* DlgLUMTRAK::HelpShow(const TCHAR*, const TCHAR* pPage)
{
    return QLXHTMLViewPopup::Open(TEXT("LUMTRAK Help"), HelpAddress(pPage).c_str());
}
