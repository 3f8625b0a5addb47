/*
 * Gives edit controls a value part: hooks for focus, change and typed characters, plus the
 * transfer between a window's text and a bound variable. A control of the "qlxedit" class has its
 * messages passed to EditProc, which runs Enter, Leave, Changed and CharFilter around the system
 * edit's own procedure. ValueSet puts the bound variable into the window and ValueGet reads it
 * back, while Validate only tests the text. The number fields also remember the last text they
 * accepted, so that a refused entry can be replaced by it.
 */
#include "framework/ui/QLXDlgFieldValue.h"

#include <commctrl.h>

#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"

int QLXDlgBorderX() noexcept
{
    return ::GetSystemMetrics(SM_CXBORDER);
}

int QLXDlgBorderY() noexcept
{
    return ::GetSystemMetrics(SM_CYBORDER);
}

QLXDlgFieldValue::~QLXDlgFieldValue() = default;
void QLXDlgFieldValue::Enter() {}
bool QLXDlgFieldValue::Leave() { return true; }
void QLXDlgFieldValue::Changed() {}
LRESULT QLXDlgFieldValue::EditChange() { return 0; }
LRESULT QLXDlgFieldValue::EditUpdate() { return 0; }

// A null control is ignored, but one without a window makes Handle() throw.
void QLXDlgFieldValue::SelectAll(QLXDlgItem* pControl)
{
    if (pControl != nullptr)
        ::SendMessage(pControl->Handle(), EM_SETSEL, 0, -1);
}

// The advance test comes first, so a field that takes digits only can still advance on a character
// such as '.', which the digit test would refuse.
bool QLXDlgFieldValue::CharFilter(HWND, WPARAM wChar)
{
    // Without a control to advance to, the advance character is like any other.
    if (iAdvance != 0 && static_cast<int>(wChar) == iAdvance && pAdvanceNext != nullptr) {
        pAdvanceNext->SetFocus();
        SelectAll(pAdvanceNext);
        return true;
    }
    // Only printable ASCII is tested, so Backspace (8) and the other control characters still
    // reach the edit.
    if (bDigitsOnly && wChar >= 32 && wChar <= 126 && !(wChar >= '0' && wChar <= '9')) {
        ::MessageBeep(MB_OK);
        return true;
    }
    if (!bEnterAllowed && wChar == 13) {
        ::MessageBeep(MB_OK);
        return true;
    }
    return false;
}

QLXDlgEditBase::QLXDlgEditBase()
{
    pClassName = TEXT("qlxedit");
    pTitle = TEXT("");
    // The value part: the edit's rules and hooks are this object's.
    pHookTarget = this;
}

void QLXDlgEditBase::SizeChars(int iChars, int iRows)
{
    tItem.cx = static_cast<short>(iChars * ColumnUnit() + 2 * QLXDlgBorderX());
    // One row with a border of 1 gives 1 * 10 + 2 * 1 = 12.
    tItem.cy = static_cast<short>(iRows * 10 + 2 * QLXDlgBorderY());
}

// The focus notifications call the same hooks as EditProc, so Enter and Leave can run twice for
// one focus change and must bear repetition. Leave's answer is dropped here; only EditProc acts on
// it.
LRESULT QLXDlgEditBase::Command(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (uMsg != WM_COMMAND)
        return 0;
    switch (HIWORD(wParam)) {
    case EN_SETFOCUS:
        Enter();
        return 1;
    case EN_KILLFOCUS:
        Leave();
        return 1;
    case EN_CHANGE:
        return EditChange();
    case EN_UPDATE:
        return EditUpdate();
    default:
        return 0;
    }
}

bool QLXDlgEditBase::DisplayOnlySet(bool bOn)
{
    bool b = bDisplayOnly;
    bDisplayOnly = bOn;
    // The template style is kept in step, so a control whose window is made later starts out
    // read-only as well.
    if (bOn)
        tItem.style |= ES_READONLY;
    else
        tItem.style &= ~static_cast<DWORD>(ES_READONLY);
    // A control already made takes a change too: its keys, and its look.
    // (The dialog's pass over its controls as it starts changes nothing.)
    HWND h = b != bOn ? LiveHandle() : nullptr;
    if (h != nullptr) {
        ::SendMessage(h, EM_SETREADONLY, bOn ? TRUE : FALSE, 0);
        ::InvalidateRect(h, nullptr, TRUE);
    }
    return b;
}

bool QLXDlgEditBase::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

bool QLXDlgEditBase::Validate(bool)
{
    return true;
}

LRESULT QLXDlgEditBase::EditProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg)
{
    // The value part and the control part are sibling bases, so it takes a dynamic cast to cross
    // from one to the other. A control without a value part behaves as a plain edit.
    auto* pValue = dynamic_cast<QLXDlgFieldValue*>(pControl);
    if (pValue == nullptr)
        return rMsg.Base();
    switch (rMsg.uMsg) {
    case WM_SETFOCUS:
        if (pControl->DisplayOnly()) {
            // A read-only field takes the focus and shows its caret, as a
            // read-only edit control does: what is typed next reaches it and
            // changes nothing, instead of going to the control that had the
            // focus (the tree's type-ahead would choose another node).
            if ((::GetWindowLongPtr(rMsg.hWnd, GWL_STYLE) & ES_READONLY) == 0)
                ::SendMessage(rMsg.hWnd, EM_SETREADONLY, TRUE, 0);
            break;
        }
        pValue->Enter();
        break;
    case WM_KILLFOCUS:
        // Leave runs before the system edit handles the loss of focus, while the window still
        // holds the text to be judged.
        if (!pValue->Leave()) {
            ::MessageBeep(MB_OK);
            QLXDlgFocusRetake(rMsg.hWnd);
        }
        break;
    case WM_SETTEXT: {
        // The system edit stores the new text first, so Changed already sees it.
        LRESULT r = rMsg.Base();
        pValue->Changed();
        return r;
    }
    case WM_CHAR:
        // Read-only: Tab still moves on, nothing else is taken or advanced.
        if (pControl->DisplayOnly())
            return QLXDlgItemProcessTab(static_cast<TCHAR>(rMsg.wParam), pControl) ? 1 : 0;
        // The filter goes before the Tab handling, so a field whose advance character is Tab (9)
        // moves to its own chosen control and not to the next one in the dialog.
        if (pValue->CharFilter(rMsg.hWnd, rMsg.wParam))
            return 0;
        if (QLXDlgItemProcessTab(static_cast<TCHAR>(rMsg.wParam), pControl))
            return 1;
        break;
    default:
        break;
    }
    return rMsg.Base();
}

// With iChars 0 the box is as wide as the buffer: a length of 33 gives 33 columns. The title
// points into the caller's buffer without a copy, so the buffer must outlive the control.
QLXDlgString::QLXDlgString(TCHAR* pBuffer, int iBufferLength, int iChars, int iRows, const TCHAR* pTip,
                           DWORD iHelp)
    : pValue(pBuffer), iLength(iBufferLength), iWidth(iChars == 0 ? iBufferLength : iChars)
{
    pName = TEXT("QLXDlgString");
    pToolTip = pTip;
    iHelpId = iHelp;
    pTitle = pBuffer != nullptr ? pBuffer : TEXT("");
    tItem.style = iRows > 1 ? 0x50830044u : 0x50830080u;
    SizeChars(iWidth, iRows < 1 ? 1 : iRows);
}

BYTE* QLXDlgString::TemplateWrite(BYTE* pBuffer)
{
    // The password bit is in the style only while the template is written, so bPassword can change
    // between two uses of the dialog without leaving a trace in tItem.
    DWORD iKept = tItem.style;
    if (bPassword)
        tItem.style |= ES_PASSWORD;
    BYTE* p = QLXDlgItem::TemplateWrite(pBuffer);
    tItem.style = iKept;
    return p;
}

bool QLXDlgString::IsANSIControl()
{
    if (pQLXApp != nullptr)
        pQLXApp->WindowsDebugString(TEXT("%s"), TEXT("QLXDlgString::IsANSIControl()"));
    return QLXDlgEditBase::IsANSIControl();
}

// Looks the window up with GetDlgItem because Handle() throws when there is no window; here the
// buffer is simply left as it was.
void QLXDlgString::ValueGet()
{
    if (pValue == nullptr || iLength <= 0 || pDlg == nullptr || pDlg->Handle() == nullptr)
        return;
    // A property-sheet page never shown has no window to read.
    HWND h = ::GetDlgItem(pDlg->Handle(), static_cast<int>(Id()));
    if (h == nullptr)
        return;
    ::GetWindowText(h, pValue, iLength);
    pValue[iLength - 1] = 0;
}

bool QLXDlgString::ValueSet(bool bPost)
{
    if (pValue == nullptr)
        return bPost;
    HWND h = Handle();
    // The limit leaves room for the terminator: a buffer of 33 takes 32 characters. It is never
    // below 1, since an edit reads a limit of 0 as its largest size.
    WPARAM iLimit = static_cast<WPARAM>(iLength > 1 ? iLength - 1 : 1);
    if (bPost) {
        ::PostMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pValue));
        ::PostMessage(h, EM_LIMITTEXT, iLimit, 0);
    } else {
        ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pValue));
        ::SendMessage(h, EM_LIMITTEXT, iLimit, 0);
    }
    return bPost;
}

// The box is one column wider than the digits it takes, so 5 digits get 6 columns.
QLXDlgULong::QLXDlgULong(ULONG* pBound, int iDigits, const TCHAR* pTip, DWORD iHelp)
    : pValue(pBound), iWidth(iDigits)
{
    pName = TEXT("QLXDlgULong");
    pToolTip = pTip;
    iHelpId = iHelp;
    // Digits only: a letter is refused as it is typed.
    tItem.style = 0x50830000u | ES_NUMBER;
    SizeChars(iWidth + 1, 1);
}

void QLXDlgULong::Enter()
{
    SelectAll(this);
}

// The sum is kept in 64 bits and tested after each digit, so it cannot wrap before the test. With
// a limit of 65535, "65536" reaches 6553, then 65536, and fails. Signs and spaces fail too, and
// *pResult is written only on success.
bool QLXDlgULong::Parse(const TCHAR* pText, ULONG uLimit, ULONG* pResult, int iBase) noexcept
{
    unsigned long long u = 0;
    for (const TCHAR* p = pText; *p != 0; ++p) {
        unsigned d;
        if (*p >= TEXT('0') && *p <= TEXT('9'))
            d = static_cast<unsigned>(*p - TEXT('0'));
        else if (iBase == 16 && *p >= TEXT('a') && *p <= TEXT('f'))
            d = static_cast<unsigned>(*p - TEXT('a')) + 10;
        else if (iBase == 16 && *p >= TEXT('A') && *p <= TEXT('F'))
            d = static_cast<unsigned>(*p - TEXT('A')) + 10;
        else
            return false;
        u = u * static_cast<unsigned>(iBase) + d;
        if (u > uLimit)
            return false;
    }
    *pResult = static_cast<ULONG>(u);
    return true;
}

QLXString QLXDlgWindowText(QLXDlgItem& rItem)
{
    TCHAR text[33] = {0};
    QLXDlg* pDialog = rItem.Dialog();
    if (pDialog != nullptr && pDialog->Handle() != nullptr) {
        HWND h = ::GetDlgItem(pDialog->Handle(), static_cast<int>(rItem.Id()));
        if (h != nullptr)
            ::GetWindowText(h, text, static_cast<int>(QLXCount(text)));
    }
    return text;
}

QLXString QLXDlgULong::WindowText()
{
    return QLXDlgWindowText(*this);
}

// The name is also the switch: with a null name Checked() is false and the two bounds are not
// applied.
void QLXDlgULong::RangeSet(ULONG uLow, ULONG uHigh, const TCHAR* pName) noexcept
{
    uRangeLow = uLow;
    uRangeHigh = uHigh;
    pRangeName = pName;
}

// The type's maximum applies before the field's range, so 70000 fails in a 16-bit field whatever
// its range. Empty text counts as 0 and is therefore refused when the lower bound is above 0.
bool QLXDlgULong::Takes(const TCHAR* pText) const noexcept
{
    ULONG u = 0;
    if (!Parse(pText, uMax, &u, iRadix))
        return false;
    return !Checked() || (u >= uRangeLow && u <= uRangeHigh);
}

// The text put back is tTaken as it stands, which is empty until ValueSet or an accepted Leave has
// filled it.
void QLXDlgULong::Refuse(const QLXString& tText)
{
    // The last number taken goes back first: the box takes the focus, and the
    // field left for it must find nothing more to refuse.
    bRefusing = true;
    if (HWND h = LiveHandle())
        ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tTaken.c_str()));
    RangeError(tText);
    bRefusing = false;
}

void QLXDlgULong::RangeError(const QLXString& tText)
{
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("%s Must Be from %lu to %lu: '%s'"), pRangeName, uRangeLow, uRangeHigh, tText.c_str());
}

// The answer is true even for a refused text: the field corrects itself through Refuse and does
// not hold the focus.
bool QLXDlgULong::Leave()
{
    if (!Checked() || bRefusing || LiveHandle() == nullptr)
        return true;
    const QLXString tText = WindowText();
    if (Takes(tText.c_str()))
        tTaken = tText;
    else
        Refuse(tText);
    return true;
}

void QLXDlgULong::ValueGet()
{
    ULONG u = 0;
    const QLXString tText = WindowText();
    bParseError = !Parse(tText.c_str(), uMax, &u, iRadix) || !Takes(tText.c_str());
    // A checked field stores the last number it took instead.
    if (bParseError && Checked() && !bRefusing) {
        Refuse(tText);
        // The restored text is parsed again to fill u. With a range of 1 to 10, 5 taken last and
        // 50 typed, the message appears and 5 is stored. If the restored text fails as well,
        // bParseError stays set and the bound variable is untouched.
        bParseError = !Parse(tTaken.c_str(), uMax, &u, iRadix) || !Takes(tTaken.c_str());
    }
    if (!bParseError && pValue != nullptr)
        *pValue = u;
}

// Changes neither the window nor the bound variable; bShow decides only whether a message appears.
bool QLXDlgULong::Validate(bool bShow)
{
    QLXString text = WindowText();
    if (Takes(text.c_str()))
        return true;
    if (bShow && Checked())
        RangeError(text);
    else if (bShow && pQLXApp != nullptr)
        pQLXApp->Error(TEXT("Illegal Value '%s'"), text.c_str());
    return false;
}

bool QLXDlgULong::ValueSet(bool bFlag)
{
    TCHAR text[40];
    ULONG u = pValue != nullptr ? *pValue : 0;
    // With a width of 4, the value 27 shows as "0027" in radix 10 and as "001b" in radix 16.
    if (bZeroPad)
        QLXFormat(text, QLXCount(text), iRadix == 16 ? TEXT("%0*lx") : TEXT("%0*lu"), iWidth, u);
    else
        QLXFormat(text, QLXCount(text), iRadix == 16 ? TEXT("%lx") : TEXT("%lu"), u);
    // The loaded value counts as taken, so a refusal before any accepted typing returns to it.
    tTaken = text;
    HWND h = Handle();
    ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    ::SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(iWidth > 0 ? iWidth : 1), 0);
    return bFlag;
}

// The base receives the address of uCopy before uCopy has its value; that works because the base
// constructor only stores the pointer.
QLXDlgUShort::QLXDlgUShort(USHORT* pBound, int iDigits, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgULong(&uCopy, iDigits, pTip, iHelp), uCopy(pBound != nullptr ? *pBound : 0), pShort(pBound)
{
    pName = TEXT("QLXDlgUShort");
    uMax = 0xFFFF;
}

void QLXDlgUShort::ValueGet()
{
    // The base parses into uCopy, and the 16-bit variable is written only after a successful
    // parse. The maximum of 0xFFFF means the mask drops no digits.
    QLXDlgULong::ValueGet();
    if (!bParseError && pShort != nullptr)
        *pShort = static_cast<USHORT>(uCopy & 0xFFFF);
}

bool QLXDlgUShort::ValueSet(bool bFlag)
{
    // The caller may have changed its variable since the last transfer, so the copy is refreshed
    // before it is shown.
    if (pShort != nullptr)
        uCopy = *pShort;
    return QLXDlgULong::ValueSet(bFlag);
}
