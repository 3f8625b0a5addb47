/*
 * Drives one system tool tip as a tracking tip, which means the code itself decides when it shows
 * and where. A mouse move shows the tip, asks for a leave notice and places it; a leave clears the
 * target and hides it. The Move overloads record which control lies under the mouse, and Notify
 * uses that record when the tip asks for its text. At most one of the three hover pointers is set
 * at a time. Font changes wait until CustomDraw, where a device context is at hand to measure the
 * current font.
 */
#include "framework/ui/QLXToolTipTrack.h"

#include <windowsx.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXWinBarrier.h"

QLXToolTipTrack::QLXToolTipTrack(HWND hOwner, int iDelta)
    : iFontDelta(iDelta), iFontDeltaPending(iDelta), hOwnerWindow(hOwner)
{
    const TCHAR* pLocation = TEXT("QLXToolTipTrack::QLXToolTipTrack()");
    pTrackMouseEvent = QLXTrackMouseEventBind(pLocation, TEXT("pTrackMouseEvent==NULL"));
    hTip = ::CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            QLXWinInstance(), nullptr);
    if (hTip == nullptr)
        throw new QLXFatalError(QLXLastError(), pLocation, TEXT("Unable to create tool tip"));
    ::SendMessage(hTip, CCM_SETUNICODEFORMAT, sizeof(TCHAR) == sizeof(wchar_t) ? TRUE : FALSE, 0);
}

// Hides the tip while its window still exists, then destroys the window before deleting the font
// made for it. A failed destroy is logged, since a destructor must not throw.
QLXToolTipTrack::~QLXToolTipTrack()
{
    if (bActive)
        Activate(false);
    if (hTip != nullptr && !::DestroyWindow(hTip))
        QLXErrorLogQuiet(TEXT("QLXToolTipTrack::~QLXToolTipTrack()"), TEXT("Unable to delete tool tip"));
    hTip = nullptr;
    if (hFont != nullptr)
        ::DeleteObject(hFont);
}

// tToolInfo is overwritten by each call, so it describes the control added last. Activate passes
// that structure to the tip, while the text is chosen from the hover pointers.
void QLXToolTipTrack::Add(HWND hControl)
{
    tToolInfo = TOOLINFO{};
    tToolInfo.cbSize = sizeof(TOOLINFO);
    // A tracking tool placed at the track point itself: the tip stays beside the mouse.
    tToolInfo.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tToolInfo.hwnd = hOwnerWindow;
    tToolInfo.uId = reinterpret_cast<UINT_PTR>(hControl);
    tToolInfo.hinst = QLXWinInstance();
    // Makes the tip ask for its text through TTN_GETDISPINFO, which Notify answers.
    tToolInfo.lpszText = LPSTR_TEXTCALLBACK;
    tToolInfo.lParam = 0;
    if (!::SendMessage(hTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tToolInfo)))
        throw new QLXFatalError(TEXT("QLXToolTipTrack::Add()"), TEXT("Unable to add to tool tip"));
}

bool QLXToolTipTrack::MouseEvent(QLXDlgListView* pControl, HWND hWnd, UINT uMsg, WPARAM, LPARAM lParam)
{
    switch (uMsg) {
    case WM_MOUSEMOVE:
        if (!bActive) {
            Activate(true);
            // A leave request ends once WM_MOUSELEAVE has been delivered, so it is renewed
            // whenever the tip goes from hidden to shown.
            Track(hWnd);
        }
        Move(pControl, lParam);
        return true;
    case WM_MOUSELEAVE:
        if (bActive) {
            Reset();
            Activate(false);
        }
        return true;
    default:
        return false;
    }
}

// Keeps the client position for the text lookup in Notify and sends the tip a screen position.
// Client point (100, 40) in a control whose client area starts at screen (300, 200) puts the tip
// at (405, 245). Without a control, lParam is used unconverted.
void QLXToolTipTrack::Position(HWND hControl, LPARAM lParam)
{
    x = GET_X_LPARAM(lParam);
    y = GET_Y_LPARAM(lParam);
    // The track position is in screen co-ordinates.
    POINT pt{x, y};
    if (hControl != nullptr)
        ::ClientToScreen(hControl, &pt);
    ::SendMessage(hTip, TTM_TRACKPOSITION, 0,
                  MAKELPARAM(static_cast<WORD>((pt.x + 5) & 0xFFFF), static_cast<WORD>((pt.y + 5) & 0xFFFF)));
}

void QLXToolTipTrack::Move(QLXDlgListView* pControl, LPARAM lParam)
{
    pHoverList = pControl;
    pHoverTree = nullptr;
    pHoverControl = nullptr;
    Position(pControl != nullptr ? pControl->Handle() : nullptr, lParam);
}

void QLXToolTipTrack::Move(QLXDlgTreeView* pControl, LPARAM lParam)
{
    pHoverList = nullptr;
    pHoverTree = pControl;
    pHoverControl = nullptr;
    Position(pControl != nullptr ? pControl->Handle() : nullptr, lParam);
}

void QLXToolTipTrack::Move(QLXDlgItem* pControl, LPARAM lParam)
{
    pHoverList = nullptr;
    pHoverTree = nullptr;
    pHoverControl = pControl;
    Position(pControl != nullptr ? pControl->Handle() : nullptr, lParam);
}

void QLXToolTipTrack::Reset()
{
    pHoverList = nullptr;
    pHoverTree = nullptr;
    pHoverControl = nullptr;
    ::SendMessage(hTip, TTM_TRACKPOSITION, 0, MAKELPARAM(0, 0));
}

void QLXToolTipTrack::Activate(bool bOn)
{
    if (bOn == bActive)
        return;
    ::SendMessage(hTip, TTM_TRACKACTIVATE, bOn ? TRUE : FALSE, reinterpret_cast<LPARAM>(&tToolInfo));
    bActive = bOn;
}

void QLXToolTipTrack::Track(HWND hWnd)
{
    TRACKMOUSEEVENT tEvent{};
    tEvent.cbSize = sizeof(TRACKMOUSEEVENT);
    tEvent.dwFlags = TME_LEAVE;
    tEvent.hwndTrack = hWnd;
    tEvent.dwHoverTime = 0;
    if (!TrackMouseEvent(&tEvent))
        throw new QLXFatalError(QLXLastError(), TEXT("QLXToolTipTrack::Track()"), TEXT("Unable to track event"));
}

BOOL QLXToolTipTrack::TrackMouseEvent(TRACKMOUSEEVENT* pEvent)
{
    if (pTrackMouseEvent == nullptr)
        throw new QLXFatalError(TEXT("QLXToolTipTrack::TrackMouseEvent()"), TEXT("pTrackMouseEvent==NULL"));
    return pTrackMouseEvent(pEvent);
}

// Stores the size without touching the font, because there is no device context here from which
// the old font could be taken out.
void QLXToolTipTrack::FontSizeSet(int iDelta) noexcept
{
    iFontDeltaPending = iDelta;
    bFontStale = true;
}

LRESULT QLXToolTipTrack::Notify(NMHDR* pHeader)
{
    if (pHeader == nullptr)
        return 0;
    switch (pHeader->code) {
    case TTN_GETDISPINFO: {
        auto* pRequest = reinterpret_cast<NMTTDISPINFO*>(pHeader);
        if (pHoverList != nullptr) {
            pHoverList->ToolTipText(pRequest, x, y);
        } else if (pHoverTree != nullptr) {
            pHoverTree->ToolTipText(pRequest, x, y);
        } else if (pHoverControl != nullptr) {
            // The tip is given the control's own text, not a copy, so that text must stay alive
            // while the tip may read it. The width limit of half the screen lets a long text wrap
            // onto several lines.
            pRequest->lpszText = const_cast<TCHAR*>(pHoverControl->ToolTip());
            pRequest->szText[0] = 0;
            ::SendMessage(pHeader->hwndFrom, TTM_SETMAXTIPWIDTH, 0, QLXApp::ScreenWidth() / 2);
        } else {
            pRequest->lpszText = const_cast<TCHAR*>(TEXT(" "));
        }
        return 0;
    }
    case NM_CUSTOMDRAW:
        return CustomDraw(reinterpret_cast<NMTTCUSTOMDRAW*>(pHeader));
    default:
        return 0;
    }
}

// Puts the earlier font back before deleting the made one, since a font must not be deleted while
// it is selected into a device context.
void QLXToolTipTrack::FontDrop(HDC hDC) noexcept
{
    if (hOldFont != nullptr)
        ::SelectObject(hDC, hOldFont);
    if (hFont != nullptr)
        ::DeleteObject(hFont);
    hOldFont = nullptr;
    hFont = nullptr;
}

LRESULT QLXToolTipTrack::CustomDraw(NMTTCUSTOMDRAW* pDraw)
{
    const TCHAR* pLocation = TEXT("QLXToolTipTrack::CustomDraw()");
    HDC hDC = pDraw->nmcd.hdc;
    if (bFontStale) {
        FontDrop(hDC);
        iFontDelta = iFontDeltaPending;
        bFontStale = false;
    }
    if (pDraw->nmcd.dwDrawStage != CDDS_PREPAINT)
        return 0;
    // The font is made once and reused until FontDrop clears it. A delta of 0 leaves the tip's own
    // font in place.
    if (iFontDelta != 0 && hFont == nullptr) {
        TCHAR cFace[1024] = {};
        ::GetTextFace(hDC, static_cast<int>(QLXCount(cFace)), cFace);
        if (pQLXApp != nullptr)
            pQLXApp->WindowsDebugString(TEXT("%s: %s"), pLocation, cFace);
        TEXTMETRIC tMetrics{};
        if (::GetTextMetrics(hDC, &tMetrics)) {
            if (pQLXApp != nullptr)
                pQLXApp->WindowsDebugString(TEXT("%s: %d"), pLocation, static_cast<int>(tMetrics.tmHeight));
            LOGFONT tFont{};
            // A positive height is a cell height, the same measure as tmHeight: 16 with a delta of
            // 4 asks for 20.
            tFont.lfHeight = tMetrics.tmHeight + iFontDelta;
            tFont.lfUnderline = tMetrics.tmUnderlined;
            tFont.lfPitchAndFamily = tMetrics.tmPitchAndFamily;
            // The face name field holds LF_FACESIZE characters including the final null, so a
            // longer name is cut.
            lstrcpyn(tFont.lfFaceName, cFace, LF_FACESIZE);
            hFont = ::CreateFontIndirect(&tFont);
            if (hFont != nullptr)
                hOldFont = static_cast<HFONT>(::SelectObject(hDC, hFont));
        }
    }
    if (hFont != nullptr)
        ::SelectObject(hDC, hFont);
    return CDRF_NEWFONT;
}
