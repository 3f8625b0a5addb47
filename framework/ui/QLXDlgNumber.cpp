/*
 * Turns edit text into numbers and back. The hexadecimal and display-only fields just set up their
 * base class, while QLXDlgScaled and QLXDlgDouble do their own conversion: ValueSet writes the
 * bound value into the window, and ValueGet reads it back through a static Parse.
 * QLXDlgScaled::Validate uses the same Parse as its ValueGet, so the two agree on what counts as a
 * number. Both classes hold a pointer to the caller's value, which must live as long as they use
 * it.
 */
#include "framework/ui/QLXDlgNumber.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlg.h"

namespace {

short Border(int iMetric) noexcept
{
    return static_cast<short>(::GetSystemMetrics(iMetric));
}

} // namespace

QLXDlgHex::QLXDlgHex(ULONG* pBound, int iDigits, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgULong(pBound, iDigits, pTip, iHelp)
{
    pName = TEXT("QLXDlgHex");
    iRadix = 16;
}

QLXDlgULongDO::QLXDlgULongDO(ULONG* pBound, int iDigits, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgULong(pBound, iDigits, pTip, iHelp)
{
    pName = TEXT("QLXDlgULongDO");
    QLXDlgULong::DisplayOnlySet(true);
    tItem.style &= ~static_cast<DWORD>(WS_TABSTOP);
}

bool QLXDlgULongDO::DisplayOnlySet(bool)
{
    // The argument is ignored, so asking for false leaves the field display-only as well.
    return QLXDlgULong::DisplayOnlySet(true);
}

QLXDlgScaled::QLXDlgScaled(QLXSCLI* pBound, int iChars, const TCHAR* pTip, DWORD iHelp)
    : pValue(pBound), iWidth(iChars)
{
    pName = TEXT("QLXDlgScaled");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = 0x50830000u;
    SizeChars(iWidth + 1, 1);
}

void QLXDlgScaled::Enter()
{
    SelectAll(this);
}

// Works in whole numbers, so no rounding enters. For "-12.5" at scale 100 the whole part is 12,
// the fraction 5 is padded to 50, and 12 * 100 + 50 gives -1250. *pResult is written only on
// success.
bool QLXDlgScaled::Parse(const TCHAR* pText, ULONG uScale, LONG* pResult) noexcept
{
    int iDecimals = 0;
    for (ULONG u = uScale; u > 1 && u % 10 == 0; u /= 10)
        ++iDecimals;
    const TCHAR* p = pText;
    while (QLXStr::IsSpace(*p))
        ++p;
    const bool bNegative = *p == TEXT('-');
    if (bNegative)
        ++p;
    // A digit must come first: ".5" and "- 5" are refused, while "5." passes.
    if (*p < TEXT('0') || *p > TEXT('9'))
        return false;
    // Held in 64 bits and checked after every digit, so no step can overflow.
    const long long iLimit = bNegative ? -static_cast<long long>(LONG_MIN) : LONG_MAX;
    long long iWhole = 0;
    for (; *p >= TEXT('0') && *p <= TEXT('9'); ++p) {
        iWhole = iWhole * 10 + (*p - TEXT('0'));
        if (iWhole * static_cast<long long>(uScale) > iLimit)
            return false;
    }
    long long iFraction = 0;
    int iDigits = 0;
    if (*p == TEXT('.')) {
        for (++p; *p >= TEXT('0') && *p <= TEXT('9'); ++p) {
            if (++iDigits > iDecimals)
                return false;
            iFraction = iFraction * 10 + (*p - TEXT('0'));
        }
    }
    while (QLXStr::IsSpace(*p))
        ++p;
    if (*p != 0)
        return false;
    for (int i = iDigits; i < iDecimals; ++i)
        iFraction *= 10;
    const long long iScaled = iWhole * static_cast<long long>(uScale) + iFraction;
    // The whole part can pass its own check and the fraction still tip the sum over: at scale 100
    // "21474836.48" is 2147483648 and refused, but with a minus it is exactly LONG_MIN and
    // accepted.
    if (iScaled > iLimit)
        return false;
    *pResult = static_cast<LONG>(bNegative ? -iScaled : iScaled);
    return true;
}

QLXString QLXDlgScaled::WindowText()
{
    return QLXDlgWindowText(*this);
}

void QLXDlgScaled::ValueGet()
{
    if (pValue == nullptr)
        return;
    LONG l = 0;
    // Refused text stores 0 at the unchanged scale and leaves bParseError set; the next good text
    // clears it.
    bParseError = !Parse(WindowText().c_str(), pValue->Scale(), &l);
    *pValue = QLXSCLI(bParseError ? 0 : l, pValue->Scale());
}

bool QLXDlgScaled::ValueSet(bool bFlag)
{
    TCHAR text[QLXSCLI::TextChars];
    const QLXSCLI tShown = pValue != nullptr ? *pValue : QLXSCLI();
    tShown.Text(text);
    HWND h = Handle();
    ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    ::SendMessage(h, EM_LIMITTEXT, QLXSCLI::TextChars - 1, 0);
    return bFlag;
}

bool QLXDlgScaled::Validate(bool bShow)
{
    const QLXString text = WindowText();
    LONG l = 0;
    // With no bound value the scale is 1, which allows whole numbers only.
    if (Parse(text.c_str(), pValue != nullptr ? pValue->Scale() : 1, &l))
        return true;
    if (bShow && pQLXApp != nullptr)
        pQLXApp->Error(TEXT("Illegal Value '%s'"), text.c_str());
    return false;
}

QLXDlgScaledDO::QLXDlgScaledDO(QLXSCLI* pBound, int iChars, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgScaled(pBound, iChars, pTip, iHelp)
{
    pName = TEXT("QLXDlgScaledDO");
    QLXDlgScaled::DisplayOnlySet(true);
    tItem.style &= ~static_cast<DWORD>(WS_TABSTOP);
}

bool QLXDlgScaledDO::DisplayOnlySet(bool)
{
    return QLXDlgScaled::DisplayOnlySet(true);
}

QLXDlgDouble::QLXDlgDouble(double* pBound, int iChars, const TCHAR* pTip, DWORD iHelp)
    : pValue(pBound), iWidth(iChars)
{
    pName = TEXT("QLXDlgDouble");
    pClassName = TEXT("edit");
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = 0x50830080u;
    tItem.cx = static_cast<short>((iWidth + 1) * ColumnUnit() + 2 * Border(SM_CXBORDER));
    tItem.cy = static_cast<short>(10 + 2 * Border(SM_CYBORDER));
}

bool QLXDlgDouble::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

double QLXDlgDouble::Parse(const TCHAR* pText) noexcept
{
    double d = 0;
    // The scan stops at the first character that does not belong to the number, so "3.5 kg" gives
    // 3.5; infinity and NaN become 0.
    if (_stscanf(pText, TEXT("%lf"), &d) != 1 || !std::isfinite(d))
        return 0;
    return d;
}

void QLXDlgDouble::ValueGet()
{
    // Without a dialog window there is no text to read, and the bound value stays as it is.
    if (pValue != nullptr && pDlg != nullptr && pDlg->Handle() != nullptr)
        *pValue = Parse(QLXDlgWindowText(*this).c_str());
}

bool QLXDlgDouble::ValueSet(bool bFlag)
{
    TCHAR text[64];
    QLXFormat(text, QLXCount(text), TEXT("%g"), pValue != nullptr ? *pValue : 0.0);
    ::SendMessage(Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return bFlag;
}
