/*
 * Builds and feeds display-only controls: labels sized from their text, progress bars and the
 * tool-tip window. Constructors fill in the template item; a progress bar's range and position
 * reach its window only in ValueSet. The tool tip finds its window by class and title, binds
 * itself to it, and then answers each request for text by looking up the control concerned.
 * Nothing here reads a value back from a window.
 */
#include "framework/ui/QLXDlgText.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgItem.h"
#include "framework/ui/QLXDlgModule.h"

// The widest of the text's lines: a label of several rows breaks at '\n'.
int QLXDlgText::MeasureDU(const TCHAR* pText)
{
    HDC hDC = ::CreateCompatibleDC(nullptr);
    SIZE tSize{};
    BOOL bOk = FALSE;
    if (hDC != nullptr) {
        HGDIOBJ hOld = ::SelectObject(hDC, QLXDlgFont());
        bOk = TRUE;
        // Measures line by line: "Name\nAddress" is measured as 4 and then 7 characters, and the
        // wider extent is kept. A text ending in '\n' has an empty last line of width 0. A failed
        // measurement ends the loop.
        for (const TCHAR* pLine = pText; bOk;) {
            const TCHAR* pEnd = _tcschr(pLine, TEXT('\n'));
            const int iChars = pEnd != nullptr ? static_cast<int>(pEnd - pLine) : static_cast<int>(_tcslen(pLine));
            SIZE tLine{};
            bOk = ::GetTextExtentPoint32(hDC, pLine, iChars, &tLine);
            tSize.cx = std::max(tSize.cx, tLine.cx);
            if (pEnd == nullptr)
                break;
            pLine = pEnd + 1;
        }
        ::SelectObject(hDC, hOld);
    }
    // Read before DeleteDC, which could replace the error code.
    DWORD iError = ::GetLastError();
    if (hDC != nullptr)
        ::DeleteDC(hDC);
    if (!bOk)
        throw new QLXFatalError(QLXCode(iError), TEXT("QLXDlgText::QLXDlgText()"),
                                TEXT("Unable to get text size: %s, %d"), pText,
                                static_cast<int>(iError));
    return QLXDlg::PixelsToDUX(tSize.cx);
}

QLXDlgText::QLXDlgText(const TCHAR* pLabel, int iRowCount, int iChars, int iAlignment, const TCHAR* pTip,
                       DWORD iHelp)
    : pText(pLabel != nullptr ? pLabel : TEXT("")), iAlign(iAlignment)
{
    pName = TEXT("QLXDlgText");
    pClassName = TEXT("static");
    pTitle = pText;
    pToolTip = pTip;
    iHelpId = iHelp;
    iLength = static_cast<int>(_tcslen(pText));
    tItem.style = 0x50020000u | (iAlign == 1 ? SS_CENTER : iAlign == 2 ? SS_RIGHT : 0u);
    // A given width counts 4 units a character: 10 characters make 40, and with a border of 1 on
    // both sides cx is 42. Any negative width measures the text instead.
    int iWidth = iChars >= 0 ? iChars * 4 : MeasureDU(pText);
    int cx = iWidth + 2 * ::GetSystemMetrics(SM_CXBORDER);
    tItem.cx = static_cast<short>(cx);
    tItem.cy = static_cast<short>(iRowCount * 10 + 2 * ::GetSystemMetrics(SM_CYBORDER));
    tItem.y = static_cast<short>(::GetSystemMetrics(SM_CYBORDER));
    // An offset from an anchor point: left-aligned text starts there, right-aligned text ends
    // there at -cx, and centred text straddles it. A cx of 42 gives -21 and 43 gives -22.
    tItem.x = static_cast<short>(iAlign == 1 ? -(cx + 1) / 2 : iAlign == 2 ? -cx : 0);
}

int QLXDlgText::LineCount(const TCHAR* pLabel) noexcept
{
    // Null and empty text still take one row, "a\nb" takes two, and a '\n' at the end adds a row,
    // in step with the lines MeasureDU sees.
    int n = 1;
    for (const TCHAR* p = pLabel; p != nullptr && *p != 0; ++p)
        if (*p == TEXT('\n'))
            ++n;
    return n;
}

HBRUSH QLXDlgText::Color(HDC hDC)
{
    return ColorAsAdorn(hDC);
}

bool QLXDlgText::IsANSIControl()
{
    return false;
}

// The tenths use whole-number division: a maximum of 95 gives 9 and 27. Direction comes from rows
// against characters, not from the size on screen: 5 by 5 is vertical, 1 row by 20 characters
// horizontal.
QLXDlgProgressBar::QLXDlgProgressBar(int iPosition, int iMaximum, int iChars, int iRowCount, const TCHAR* pTip,
                                     DWORD iHelp)
    : iMax(iMaximum), iPos(iPosition), iTenth(iMaximum / 10), iThreeTenths(3 * (iMaximum / 10)), iRows(iRowCount),
      iWidth(iChars), bVertical(iRowCount >= iChars)
{
    pName = TEXT("QLXDlgProgressBar");
    pClassName = TEXT("qlxprogressbar");
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = bVertical ? 0x50020005u : 0x50020001u;
    tItem.cx = static_cast<short>(iWidth * 4 + 2 * ::GetSystemMetrics(SM_CXBORDER));
    tItem.cy = static_cast<short>(iRows * 10 + 2 * ::GetSystemMetrics(SM_CYBORDER));
}

HBRUSH QLXDlgProgressBar::Color(HDC hDC)
{
    return ColorAsAdorn(hDC);
}

bool QLXDlgProgressBar::IsANSIControl()
{
    return false;
}

bool QLXDlgProgressBar::Validate(bool)
{
    // The user cannot enter anything here, so there is nothing to refuse.
    return true;
}

void QLXDlgProgressBar::ValueGet() {}

// MaximumSet and PositionSet change only fields; this call sends them to the window. The range
// goes first because the control clips a position to its current range: with the default 0 to 100,
// a position of 150 out of 200 would end at 100. The flag is returned unchanged.
bool QLXDlgProgressBar::ValueSet(bool bFlag)
{
    HWND hDialog = pDlg != nullptr ? pDlg->Handle() : nullptr;
    HWND h = hDialog != nullptr ? ::GetDlgItem(hDialog, static_cast<int>(Id())) : nullptr;
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgProgressBar::ValueSet()"),
                                TEXT("Unable to get dialog item for ProgressBar"));
    }
    ::SendMessage(h, PBM_SETRANGE32, 0, iMax);
    ::SendMessage(h, PBM_SETPOS, static_cast<WPARAM>(iPos), 0);
    return bFlag;
}

int QLXDlgProgressBar::Identity(int iValue)
{
    return iValue;
}

QLXDlgToolTip::QLXDlgToolTip()
{
    pName = TEXT("QLXDlgToolTip");
    pClassName = TOOLTIPS_CLASS;
    // SetWindowPtr searches for this same text, so the two must be changed together.
    pTitle = TEXT("QLXDlgToolTip::QLXDlgToolTip");
    tItem.dwExtendedStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    tItem.style = WS_POPUP | TTS_ALWAYSTIP;
    tItem.x = tItem.y = tItem.cx = tItem.cy = 0;
}

LRESULT QLXDlgToolTip::Notify(HWND, UINT, WPARAM, LPARAM lParam, bool* pHandled)
{
    auto* pInfo = reinterpret_cast<NMTTDISPINFO*>(lParam);
    if (pInfo == nullptr || pInfo->hdr.code != TTN_GETDISPINFO) {
        if (pHandled != nullptr)
            *pHandled = false;
        return 0;
    }
    if (pHandled != nullptr)
        *pHandled = true;
    HWND hTool = nullptr;
    // With this flag idFrom is the tool's window handle; otherwise it is a control id to look up
    // in the dialog.
    if ((pInfo->uFlags & TTF_IDISHWND) != 0)
        hTool = reinterpret_cast<HWND>(pInfo->hdr.idFrom);
    else if (pDlg != nullptr && pDlg->Handle() != nullptr)
        hTool = ::GetDlgItem(pDlg->Handle(), static_cast<int>(pInfo->hdr.idFrom));
    auto* pControl = dynamic_cast<QLXDlgItem*>(QLXWinBoundGet(hTool));
    if (pControl != nullptr && pControl->ToolTip() != nullptr) {
        // The tip's text is lent, not copied here, so it must stay valid while the tip uses it. A
        // null hinst marks it as a string rather than a resource. Without a text the record is
        // left as it came.
        pInfo->lpszText = const_cast<LPTSTR>(pControl->ToolTip());
        pInfo->hinst = nullptr;
    }
    return 0;
}

void QLXDlgToolTip::AddTool(QLXDlgItem* pControl)
{
    if (pControl != nullptr)
        pControl->AddToolTip(this);
}

void QLXDlgToolTip::SetWindowPtr()
{
    HWND h = QLXDlgFindWindowByClass(TOOLTIPS_CLASS, TEXT("QLXDlgToolTip::QLXDlgToolTip"));
    // Thrown before any member changes, so a failed search leaves the old handles in place.
    if (h == nullptr)
        throw new QLXFatalError(TEXT("QLXDlgToolTip::SetWindowPtr()"), TEXT("Unable to find tool-tip window"));
    hTip = h;
    hWnd = h;
    QLXWinBind(h, this);
}

void QLXDlgToolTip::ClearWindowPtr()
{
    // Two values stand for no window: -1 until one is set, and null after Create has failed.
    if (hTip != nullptr && hTip != reinterpret_cast<HWND>(-1))
        QLXWinUnbind(hTip);
}

HWND QLXDlgToolTip::Create()
{
    // Made without a title and not bound to this object; null comes back on failure, which the
    // caller has to check.
    hTip = ::CreateWindowEx(tItem.dwExtendedStyle, pClassName, nullptr, tItem.style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, QLXWinInstance(), nullptr);
    return hTip;
}

void QLXDlgToolTip::MoveRel(int, int) {}

bool QLXDlgToolTip::IsANSIControl()
{
    return false;
}
