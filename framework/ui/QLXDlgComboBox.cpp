/*
 * Wraps a system combo box around the strings in vStrings and binds it to an index or a text
 * buffer. A null pIndex is what selects the text binding. ValueSet carries strings and value to
 * the window; ValueGet and Leave bring the value back, in index mode both through Shown, which
 * tells a real entry from none and from unknown text. ComboBoxProc filters messages ahead of the
 * control's own handling to enforce display-only, while Command answers its notifications. List
 * positions in the window must stay equal to vStrings indices, as Shown uses one for the other.
 */
#include "framework/ui/QLXDlgComboBox.h"

#include <new>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"

namespace {

// The CBS_ types fill the low two bits (1, 2, 3), which is why the code below reads a window's
// type with "& 3". CBS_SORT is left out on purpose of the index: a sorted list would no longer
// match the order of vStrings.
DWORD StyleOf(int iType) noexcept
{
    DWORD iStyle = 0x50A30800u; // child, visible, vscroll, border, group, tab stop, keeps its scroll bar
    switch (iType) {
    case 0:
        return iStyle | CBS_SIMPLE;
    case 1:
        return iStyle | CBS_DROPDOWN;
    case 2:
        return iStyle | CBS_DROPDOWNLIST;
    default:
        return iStyle;
    }
}

} // namespace

QLXDlgComboBox::QLXDlgComboBox(int iType, int* pBound, int iChars, int iRows, const TCHAR* pTip, DWORD iHelp)
    : pIndex(pBound), iWidth(iChars)
{
    pName = TEXT("QLXDlgComboBox");
    pClassName = TEXT("qlxcombobox");
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    // ComboBoxProc passes every message straight on while the hook target is null.
    pHookTarget = this;
    tItem.style = StyleOf(iType);
    // With a 17 wide scroll bar, a border of 1 and 10 characters this gives 17 + 40 + 2 = 59.
    tItem.cx = static_cast<short>(::GetSystemMetrics(SM_CXVSCROLL) + iChars * 4 + 2 * ::GetSystemMetrics(SM_CXBORDER));
    // The height covers the dropped list too: 5 rows with a border of 1 give 52.
    tItem.cy = static_cast<short>(iRows * 10 + 2 * ::GetSystemMetrics(SM_CYBORDER));
}

// Delegates with a null index, so that every later test of pIndex falls through to the text
// buffer.
QLXDlgComboBox::QLXDlgComboBox(int iType, TCHAR* pBuffer, int iLength, int iChars, int iRows, const TCHAR* pTip,
                               DWORD iHelp)
    : QLXDlgComboBox(iType, nullptr, iChars, iRows, pTip, iHelp)
{
    pText = pBuffer;
    iTextLength = iLength;
}

// Does nothing here; Command calls it, and a derived class overrides it to react. One choice from
// the list can send both CBN_SELENDOK and CBN_SELCHANGE, so an override must bear being run twice.
void QLXDlgComboBox::ChangeSelection() {}

LRESULT QLXDlgComboBox::ComboBoxProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg)
{
    if (pControl->HookTarget() == nullptr)
        return rMsg.Base();
    // A display-only list without an edit takes the focus a click gives it,
    // as a read-only field does, so that keys typed next go nowhere else; it
    // neither drops its list nor moves its selection.  One with an edit
    // hands the focus back: its edit would take the keys.
    const bool bDisplayOnly = pControl->DisplayOnly();
    const bool bKeeps =
        bDisplayOnly && (::GetWindowLongPtr(rMsg.hWnd, GWL_STYLE) & 3) == static_cast<LONG_PTR>(CBS_DROPDOWNLIST);
    switch (rMsg.uMsg) {
    case WM_SETFOCUS:
        if (!bDisplayOnly || bKeeps)
            break;
        QLXDlgFocusBack(rMsg);
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!bKeeps)
            break;
        // The control would take the focus itself on a click, but it does not get this message, so
        // the focus is set by hand.
        if (::GetFocus() != rMsg.hWnd)
            ::SetFocus(rMsg.hWnd);
        return 0;
    case WM_KEYDOWN:
        // The keys that move a list's selection or drop it; others (Tab, F1) go on.
        if (bKeeps) {
            switch (rMsg.wParam) {
            case VK_UP:
            case VK_DOWN:
            case VK_LEFT:
            case VK_RIGHT:
            case VK_PRIOR:
            case VK_NEXT:
            case VK_HOME:
            case VK_END:
            case VK_F4:
                return 0;
            default:
                break;
            }
        }
        break;
    // Alt with Up or Down drops the list and arrives as a system key, so the WM_KEYDOWN case does
    // not see it.
    case WM_SYSKEYDOWN:
        if (bKeeps && (rMsg.wParam == VK_UP || rMsg.wParam == VK_DOWN))
            return 0;
        break;
    case WM_MOUSEWHEEL:
        if (bKeeps)
            return 0;
        break;
    case WM_CHAR:
        // Tab is tried before the display-only test, so it still leaves a display-only list. Other
        // characters are then swallowed, since a typed letter would select an entry.
        if (QLXDlgItemProcessTab(static_cast<TCHAR>(rMsg.wParam), pControl))
            return 1;
        if (bKeeps)
            return 0;
        break;
    default:
        break;
    }
    return rMsg.Base();
}

// Sizes the string for the text and its terminator, then cuts it to the count really read: "Red"
// takes 4 places and ends with 3. The reported length may exceed the real one, so it is not used
// for the final size.
QLXString QLXDlgComboBox::WindowText(const TCHAR* pLocation)
{
    HWND h = LiveHandle();
    if (h == nullptr)
        return QLXString();
    int iLength = ::GetWindowTextLength(h);
    if (iLength < 0)
        throw new QLXFatalError(pLocation, TEXT("Illegal Length: %d"), iLength);
    QLXString text;
    try {
        text.resize(static_cast<size_t>(iLength) + 1);
    } catch (const std::bad_alloc&) {
        throw new QLXFatalError(pLocation, TEXT("Unable to allocate memory: %d"), iLength + 1);
    }
    int iRead = ::GetWindowText(h, text.data(), iLength + 1);
    text.resize(iRead > 0 ? static_cast<size_t>(iRead) : 0);
    return text;
}

// Among equal strings the lowest index wins.
int QLXDlgComboBox::Find(const TCHAR* pWanted) const noexcept
{
    for (size_t i = 0; i < vStrings.size(); ++i)
        if (vStrings[i] == pWanted)
            return static_cast<int>(i);
    return -1;
}

// A drop-down list has no edit, so its selection is the answer and *pShown stays untouched.
// Otherwise the selected entry is tried before Find, which keeps the right index among duplicates.
// With "Red" and "Blue", typing "Blue" gives 1, "blue" gives kUnknown and an empty edit gives
// kNone.
int QLXDlgComboBox::Shown(HWND h, const TCHAR* pLocation, QLXString* pShown)
{
    LRESULT iSelected = ::SendMessage(h, CB_GETCURSEL, 0, 0);
    if ((::GetWindowLongPtr(h, GWL_STYLE) & 3) == CBS_DROPDOWNLIST)
        return iSelected != CB_ERR ? static_cast<int>(iSelected) : kNone;
    // The system list follows typed text without regard to case, so its
    // selection counts only while the text is exactly the selected entry.
    *pShown = WindowText(pLocation);
    if (iSelected >= 0 && iSelected < StringCount() && vStrings[static_cast<size_t>(iSelected)] == *pShown)
        return static_cast<int>(iSelected);
    if (pShown->empty())
        return kNone;
    int iFound = Find(pShown->c_str());
    return iFound >= 0 ? iFound : kUnknown;
}

// Returns false just for unknown text in index mode, and stores nothing there; ValueGet does that.
// In text mode the buffer is filled at once.
bool QLXDlgComboBox::Leave()
{
    HWND h = LiveHandle();
    if (h == nullptr)
        return true;
    if (pIndex != nullptr) {
        QLXString text;
        return Shown(h, TEXT("QLXDlgComboBox::Leave()"), &text) != kUnknown;
    }
    if (pText != nullptr && iTextLength > 0) {
        ::GetWindowText(h, pText, iTextLength);
        // The length counts the terminator: a buffer of 10 holds 9 characters and a zero at index
        // 9. The test for a length above 0 keeps this index from going negative.
        pText[iTextLength - 1] = 0;
    }
    return true;
}

// A disabled window gets null before any colour is changed. Otherwise the background colour behind
// the letters and the returned brush are chosen by the same flag, so that they agree.
HBRUSH QLXDlgComboBox::Paint(HDC hDC, bool bFace)
{
    HWND h = LiveHandle();
    if (h != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & WS_DISABLED) != 0)
        return nullptr;
    const TCHAR* kLocation = TEXT("QLXDlgComboBox::Color()");
    if (::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT)) == CLR_INVALID)
        throw new QLXFatalError(kLocation, bFace ? TEXT("Unable to set display only text color")
                                                 : TEXT("Unable to set text color"));
    if (::SetBkColor(hDC, ::GetSysColor(bFace ? COLOR_BTNFACE : COLOR_WINDOW)) == CLR_INVALID)
        throw new QLXFatalError(kLocation, bFace ? TEXT("Unable to set display only background color")
                                                 : TEXT("Unable to set background color"));
    return bFace ? FaceBrush() : WindowBrush();
}

HBRUSH QLXDlgComboBox::Color(HDC hDC)
{
    return Paint(hDC, bDisplayOnly);
}

LRESULT QLXDlgComboBox::Command(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_COMMAND)
        return 0;
    switch (HIWORD(wParam)) {
    case CBN_SELCHANGE:
    case CBN_EDITUPDATE:
    case CBN_SELENDOK:
        ChangeSelection();
        return 1;
    case CBN_SETFOCUS:
        Enter();
        return 1;
    // Refused text brings a beep and the focus back to the box, whose handle is in lParam.
    case CBN_KILLFOCUS: {
        if (Leave())
            return 1;
        ::MessageBeep(MB_OK);
        QLXDlgFocusRetake(reinterpret_cast<HWND>(lParam));
        return 0;
    }
    default:
        return 0;
    }
}

// Returns the former state, so a caller can put it back. Just the flag changes; nothing is
// repainted here.
bool QLXDlgComboBox::DisplayOnlySet(bool bOn)
{
    bool b = bDisplayOnly;
    bDisplayOnly = bOn;
    return b;
}

bool QLXDlgComboBox::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

// Accepts everything; typed text is checked in Leave and ValueGet instead.
bool QLXDlgComboBox::Validate(bool)
{
    return true;
}

// No selection or an empty edit stores -1 in the bound index.
void QLXDlgComboBox::ValueGet()
{
    HWND h = LiveHandle();
    if (h == nullptr)
        return;
    if (pIndex != nullptr) {
        QLXString text;
        int iShown = Shown(h, TEXT("QLXDlgComboBox::ValueGet()"), &text);
        // Text that names no entry is reported and the bound index kept: -1
        // would go into the record as a value of its own.
        if (iShown != kUnknown)
            *pIndex = iShown;
        else if (pQLXApp != nullptr)
            pQLXApp->Error(TEXT("Illegal Value: %s"), text.c_str());
        return;
    }
    if (pText != nullptr && iTextLength > 0) {
        ::GetWindowText(h, pText, iTextLength);
        pText[iTextLength - 1] = 0;
    }
}

// Rebuilds the window's list from vStrings. The selection has to come last, because resetting the
// content drops it. An index of -1 clears the selection; in the text search, -1 means to start at
// the first entry.
bool QLXDlgComboBox::ValueSet(bool bFlag)
{
    HWND h = Handle();
    ::SendMessage(h, CB_RESETCONTENT, 0, 0);
    for (const QLXString& s : vStrings)
        ::SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (pIndex != nullptr)
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(*pIndex), 0);
    else if (pText != nullptr)
        ::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(pText));
    return bFlag;
}

void QLXDlgComboBox::StringAdd(const TCHAR* pString)
{
    // A null still adds an empty entry, so the indices of later strings do not shift.
    vStrings.emplace_back(pString != nullptr ? pString : TEXT(""));
}

// Empties window and vStrings together to keep their indices in step; the bound value is left
// alone.
void QLXDlgComboBox::StringsClear()
{
    HWND h = LiveHandle();
    if (h != nullptr)
        ::SendMessage(h, CB_RESETCONTENT, 0, 0);
    vStrings.clear();
}

void QLXDlgComboBox::StringsLoad()
{
    if (LiveHandle() != nullptr)
        ValueSet(true);
}

void QLXDlgComboBox::UpdateString(int iIndex, const TCHAR* pString)
{
    const TCHAR* kLocation = TEXT("QLXDlgComboBox::UpdateString()");
    HWND h = Handle();
    // Inserting first pushes the old entry down by one: for index 2 the new text lands at 2 and
    // the old one, now at 3, is deleted. The next ValueSet shows the owned string again.
    LRESULT r = ::SendMessage(h, CB_INSERTSTRING, static_cast<WPARAM>(iIndex),
                              reinterpret_cast<LPARAM>(pString != nullptr ? pString : TEXT("")));
    if (r == CB_ERR || r == CB_ERRSPACE)
        throw new QLXFatalError(kLocation, TEXT("Unable to insert string"));
    r = ::SendMessage(h, CB_DELETESTRING, static_cast<WPARAM>(iIndex + 1), 0);
    if (r == CB_ERR)
        throw new QLXFatalError(kLocation, TEXT("Unable to delete string"));
}

// Passing false keeps the edit colours even when display-only.
HBRUSH QLXDlgComboBoxColor::Color(HDC hDC)
{
    return Paint(hDC, false);
}

// The argument is ignored, so handing back the returned former state does not undo it.
bool QLXDlgComboBoxColor::DisplayOnlySet(bool)
{
    bool b = bDisplayOnly;
    bDisplayOnly = true;
    return b;
}
