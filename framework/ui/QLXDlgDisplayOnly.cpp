#include "framework/ui/QLXDlgDisplayOnly.h"

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlg.h"

QLXDlgDisplayOnly::~QLXDlgDisplayOnly() = default;

HBRUSH QLXDlgDisplayOnly::Color(HDC hDC)
{
    if (::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgDisplayOnly::Color()"), TEXT("Unable to set text color"));
    if (::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgDisplayOnly::Color()"), TEXT("Unable to set background color"));
    return QLXDlgItem::WindowBrush();
}

QLXDlgStringDO::QLXDlgStringDO(TCHAR* pBuffer, int iLength, int iWidth, int iRows, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgString(pBuffer, iLength, iWidth, iRows, pTip, iHelp)
{
    pName = TEXT("QLXDlgStringDO");
    QLXDlgString::DisplayOnlySet(true);
    tItem.style &= ~static_cast<DWORD>(WS_TABSTOP);
}

HBRUSH QLXDlgStringDO::Color(HDC hDC)
{
    return QLXDlgDisplayOnly::Color(hDC);
}

LRESULT QLXDlgStringDO::Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A click gives it the focus as any read-only edit takes it: handed on
    // to the dialog, the focus would land on another control, and the keys
    // typed next with it.
    return QLXDlgString::Command(hWnd, uMsg, wParam, lParam);
}

bool QLXDlgStringDO::DisplayOnlySet(bool)
{
    // A dialog sets every control's state as it starts; that must not make
    // this one editable.
    return QLXDlgString::DisplayOnlySet(true);
}

void QLXDlgStringDO::DialogSet(QLXDlg* pDialog)
{
    QLXDlgString::DialogSet(pDialog);
    QLXDlgString::DisplayOnlySet(true);
}

QLXDlgCheckBoxDO::QLXDlgCheckBoxDO(bool* pBound, const TCHAR* pCaption, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgCheckBox(pBound, pCaption, pTip, iHelp)
{
    pName = TEXT("QLXDlgCheckBoxDO");
    bDisplayOnly = true;
    bPlainColors = true;
    tItem.style &= ~static_cast<DWORD>(WS_TABSTOP);
}

bool QLXDlgCheckBoxDO::DisplayOnlySet(bool)
{
    return QLXDlgCheckBox::DisplayOnlySet(true);
}

void QLXDlgCheckBoxDO::DialogSet(QLXDlg* pDialog)
{
    QLXDlgCheckBox::DialogSet(pDialog);
    bDisplayOnly = true;
}

QLXDlgDateDO::QLXDlgDateDO(QLXDate* pDate, bool bDayOfWeek, bool bYear, bool bUpDown, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgDate(pDate, bDayOfWeek, bYear, bUpDown, pTip, iHelp)
{
}

bool QLXDlgDateDO::DisplayOnlySet(bool)
{
    // Tab skips the sub-fields too, or it would stop at a field that hands
    // the focus straight back.
    for (QLXDlgItem* p : vParts)
        p->StyleSet(0, WS_TABSTOP);
    return QLXDlgDate::DisplayOnlySet(true);
}
