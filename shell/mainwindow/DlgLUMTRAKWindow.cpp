// The main window's layout, window messages, tool-tip semaphore, font size
// commands and help pages.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include <commctrl.h>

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
    QLXString tAddress = pDlgLUMTRAKHelpBase;
    tAddress += pPage != nullptr ? pPage : TEXT("");
    tAddress += TEXT(".htm");
    return tAddress;
}

} // namespace

const TCHAR* pDlgLUMTRAKHelpBase = TEXT("http://") TEXT(LUMTRAK_PRODUCT_HOST) TEXT("/help/");

LRESULT DlgLUMTRAK::WindowProc(const QLXMesg& rMsg)
{
    switch (rMsg.uMsg) {
    case WM_NOTIFYFORMAT:
        return NFR_UNICODE;
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(rMsg.lParam);
        if (pLUMTRAKToolTipTrack != nullptr && pHeader != nullptr) {
            if (pHeader->hwndFrom == pLUMTRAKToolTipTrack->Handle())
                return pLUMTRAKToolTipTrack->Notify(const_cast<NMHDR*>(pHeader));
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
        LRESULT r = QLXDlgWin::WindowProc(rMsg);
        RECT rWindow{};
        ::GetWindowRect(rMsg.hWnd, &rWindow);
        WINDOWPOS tPos{};
        tPos.hwnd = rMsg.hWnd;
        tPos.x = rWindow.left;
        tPos.y = rWindow.top;
        tPos.cx = RectWidth(rWindow);
        tPos.cy = RectHeight(rWindow);
        WindowPosChanged(&tPos, true);
        return r;
    }
    case WM_GETMINMAXINFO:
        if (tLayout.Captured()) {
            auto* pInfo = reinterpret_cast<MINMAXINFO*>(rMsg.lParam);
            const SIZE s = tLayout.MinimumSize();
            pInfo->ptMinTrackSize.x = s.cx;
            pInfo->ptMinTrackSize.y = s.cy;
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGED:
        WindowPosChanged(reinterpret_cast<const WINDOWPOS*>(rMsg.lParam), false);
        break;
    default:
        break;
    }
    return QLXDlgWin::WindowProc(rMsg);
}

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

RECT DlgLUMTRAK::ItemRect(QLXDlgItem* pControl) const
{
    RECT r{};
    HWND h = pControl->LiveHandle();
    if (h != nullptr)
        ::GetWindowRect(h, &r);
    return r;
}

void DlgLUMTRAK::ItemRectSet(QLXDlgItem* pControl, const RECT& rScreen) const
{
    HWND h = pControl->LiveHandle();
    if (h == nullptr)
        return;
    POINT pt{rScreen.left, rScreen.top};
    ::ScreenToClient(QLXWin::hWnd, &pt);
    ::SetWindowPos(h, nullptr, pt.x, pt.y, RectWidth(rScreen), RectHeight(rScreen), SWP_NOZORDER | SWP_NOACTIVATE);
}

void DlgLUMTRAK::FollowersMove(QLXDlgItem* pControl, POINT ptOffset) const
{
    // A control's label travels with it.
    QLXDlgItem* pLabel = pControl->Label();
    if (pLabel != nullptr && pLabel->LiveHandle() != nullptr && (ptOffset.x != 0 || ptOffset.y != 0))
        pLabel->MoveWindowRel(ptOffset.x, ptOffset.y);
}

void DlgLUMTRAK::WindowPosCapture()
{
    RECT rWindow{}, rTree{}, rPane{}, rList{};
    ::GetWindowRect(QLXWin::hWnd, &rWindow);
    if (pNavTree != nullptr)
        rTree = ItemRect(pNavTree);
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

void DlgLUMTRAK::WindowPosChanged(const WINDOWPOS* pPos, bool bForce)
{
    if (!bLUMTRAKMainWindowShown || !tLayout.Captured() || QLXWin::hWnd == nullptr)
        return;
    if (!tLayout.WantsRelayout(pPos, bForce))
        return;
    RECT rWindow{};
    ::GetWindowRect(QLXWin::hWnd, &rWindow);
    const SIZE sTree = tLayout.Begin(rWindow, ClientRect());
    if (pNavTree != nullptr && pNavTree->LiveHandle() != nullptr)
        ::SetWindowPos(pNavTree->LiveHandle(), nullptr, 0, 0, sTree.cx, sTree.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (DlgPane* p : vPanes)
        p->Resize();
    ::GetWindowRect(QLXWin::hWnd, &rWindow);
    tLayout.End(rWindow, pPos);
}

void DlgLUMTRAK::WindowPosResizeTab(DlgPane* pPane)
{
    if (pPane == nullptr || pPane->TabControl() == nullptr)
        return;
    ItemRectSet(pPane->TabControl(), tLayout.Tab());
}

bool DlgLUMTRAK::WindowPosResize(QLXDlgItem* pControl, bool bStretch)
{
    if (pControl == nullptr || pControl->LiveHandle() == nullptr)
        return false;
    const POINT ptMove = tLayout.MoveOffset();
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
    ItemRectSet(pControl, tLayout.AnchorRight(ItemRect(pControl)));
    FollowersMove(pControl, tLayout.MoveOffset());
    return true;
}

void DlgLUMTRAK::WindowPosResizeList(DlgPane* pPane, QLXDlgListView* pList)
{
    if (pPane == nullptr || pPane->TabControl() == nullptr || pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    ItemRectSet(pList, tLayout.List(ItemRect(pList), ItemRect(pPane->TabControl())));
}

void DlgLUMTRAK::ToolTipSemaphore(bool bGrab, int iRetries)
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
        if (iRetries <= 0)
            throw new QLXFatalError(QLXCode(WAIT_TIMEOUT), TEXT("DlgLUMTRAK::ToolTipLock()"),
                                    TEXT("Unable to wait: %d"), static_cast<int>(WAIT_TIMEOUT));
        ::Sleep(1000);
        --iRetries;
    }
}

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
    rSize = rSize >= 2 ? rSize - 2 : 0;
    FontApply();
}

QLXDlgButtonWWW* DlgLUMTRAK::HelpButton(const TCHAR* pCaption, const TCHAR* pPage)
{
    return new QLXDlgButtonWWW(TEXT("LUMTRAK Help"), pCaption, HelpAddress(pPage).c_str(), nullptr, 0);
}

QLXHTMLViewPopup* DlgLUMTRAK::HelpShow(const TCHAR*, const TCHAR* pPage)
{
    return QLXHTMLViewPopup::Open(TEXT("LUMTRAK Help"), HelpAddress(pPage).c_str());
}
