/*
 * Builds a bordered box that holds a row of small controls and passes the dialog's calls on to
 * them. The parts sit in vParts with places relative to the box's corner, and the box's own place
 * is added when the template is written, when live windows are moved and when the bounding
 * rectangle is taken. When a number or list gets the focus it attaches the shared up-down to
 * itself with its own range, and it detaches it on leaving. ValueGet and ValueSet carry values
 * between the bound variables and the windows, while edits are reported to the box through
 * PartEditChange and PartEditUpdate.
 */
#include "framework/ui/QLXDlgField.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"

namespace {

// Counts the characters "%d" prints, the minus sign included: 12 gives 2 and -10 gives 3.
int DecimalLength(int iValue) noexcept
{
    TCHAR text[16];
    return static_cast<int>(QLXFormat(text, QLXCount(text), TEXT("%d"), iValue));
}

} // namespace

// --- the box ---------------------------------------------------------------

QLXDlgField::QLXDlgField(const TCHAR* pTip, DWORD iHelp) : iNextX(QLXDlgBorderX()), iWidth(2 * QLXDlgBorderX())
{
    pName = TEXT("QLXDlgField");
    pClassName = TEXT("edit");
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = 0x58810000u;
    // An empty box is as wide as its two side borders; AddPart writes cx again as the parts come
    // in.
    tItem.cx = static_cast<short>(iWidth);
    tItem.cy = static_cast<short>(10 + 2 * QLXDlgBorderY());
}

// The box owns its parts. The up-down is in vParts too, so pUpDown needs no delete of its own; a
// second one would free it twice.
QLXDlgField::~QLXDlgField()
{
    for (QLXDlgItem* p : vParts)
        delete p;
}

// Puts the control at the running position iNextX and widens the box by its width. The control
// must come from new, as the destructor deletes it. Parts go in before the template is sized and
// written, because the box's cx is final only after the last of them.
QLXDlgItem* QLXDlgField::AddPart(int iPartWidth, int iOffset, QLXDlgItem* pControl)
{
    const bool bOwnWidth = iPartWidth < 0;
    const int iDU = bOwnWidth ? pControl->Item().cx : iPartWidth * ColumnUnit();
    const int x = pControl->Item().x;
    int iShift = 0;
    // Centred and right-aligned texts arrive with a negative x. With no offset the shift cancels
    // it: a centred text 8 units wide has x -4 and is shifted by 4, so it starts at iNextX. With
    // an offset the negative x stays, and the text is centred on, or ends at, iNextX + iOffset.
    if (iOffset == 0 && x < 0)
        iShift = -x;
    else if (bOwnWidth && x > 0)
        iShift = x;
    pControl->MoveRelDU(QLXDlgBorderY(), iOffset + iNextX + iShift);
    // Only the width counts here. An offset or shift moves this part alone and leaves the next one
    // where it would have been.
    iWidth += iDU;
    iNextX += iDU;
    vParts.push_back(pControl);
    tItem.cx = static_cast<short>(iWidth);
    return pControl;
}

// Places the up-down one unit beyond the box's present right edge, so call it after the last
// AddPart: a part added later would widen the box underneath it. Its own width is not added to
// iWidth, which leaves it outside the border.
QLXDlgUpDown* QLXDlgField::AddUpDown(int iChars, const TCHAR* pTip, DWORD iHelp)
{
    pUpDown = new QLXDlgUpDown(iChars, pTip, iHelp);
    vParts.push_back(pUpDown);
    pUpDown->MoveRelDU(QLXDlgBorderY(), iWidth + 1);
    return pUpDown;
}

HBRUSH QLXDlgField::Color(HDC hDC)
{
    return ColorAsEdit(hDC);
}

RECT* QLXDlgField::Rect(RECT* pRect)
{
    QLXDlgItem::Rect(pRect);
    // The parts' places are relative to the box until the template is written.
    for (QLXDlgItem* pPart : vParts) {
        // The part's rectangle is relative to the box, so it is moved by the box's place before
        // the union. In a box at x 10, an up-down spanning 61 to 69 becomes 71 to 79 and pushes
        // the right edge out to 79.
        RECT r;
        pPart->Rect(&r);
        ::OffsetRect(&r, tItem.x, tItem.y);
        pRect->left = std::min(pRect->left, r.left);
        pRect->top = std::min(pRect->top, r.top);
        pRect->right = std::max(pRect->right, r.right);
        pRect->bottom = std::max(pRect->bottom, r.bottom);
    }
    return pRect;
}

// One for the box itself plus what its parts report. The sum has to match the number of items
// TemplateWrite puts out, since a dialog template states its item count in its header.
int QLXDlgField::TemplateCount()
{
    int n = 1;
    for (QLXDlgItem* p : vParts)
        n += p->TemplateCount();
    return n;
}

// Writes the box first and then its parts in the order they were added, and returns the place
// where the next item goes. Windows wants each item on a DWORD boundary, hence the rounded steps;
// pBuffer itself has to start on one.
BYTE* QLXDlgField::TemplateWrite(BYTE* pBuffer)
{
    BYTE* p = pBuffer;
    QLXDlgItem::TemplateWrite(p);
    p += QLXDlgRoundUp4(static_cast<size_t>(QLXDlgItem::TemplateSize()));
    for (QLXDlgItem* pPart : vParts) {
        // The template needs dialog coordinates, so the part is shifted by the box's place for the
        // write and then shifted back. Left shifted, it would have the box's place added twice by
        // Rect and PlaceParts.
        pPart->MoveRelDU(tItem.y, tItem.x);
        pPart->TemplateWrite(p);
        pPart->MoveRelDU(-tItem.y, -tItem.x);
        p += QLXDlgRoundUp4(static_cast<size_t>(pPart->TemplateSize()));
    }
    return p;
}

// Adds up the same rounded sizes by which TemplateWrite advances. Change the two together, or the
// items will not fit the space reserved for them.
int QLXDlgField::TemplateSize()
{
    size_t n = QLXDlgRoundUp4(static_cast<size_t>(QLXDlgItem::TemplateSize()));
    for (QLXDlgItem* p : vParts)
        n += QLXDlgRoundUp4(static_cast<size_t>(p->TemplateSize()));
    return static_cast<int>(n);
}

void QLXDlgField::DialogSet(QLXDlg* pDialog)
{
    QLXDlgItem::DialogSet(pDialog);
    for (QLXDlgItem* p : vParts)
        p->DialogSet(pDialog);
}

// The result is that of the box alone; what the parts return is dropped.
bool QLXDlgField::DisplayOnlySet(bool bOn)
{
    bool b = QLXDlgItem::DisplayOnlySet(bOn);
    for (QLXDlgItem* p : vParts)
        p->DisplayOnlySet(bOn);
    return b;
}

// Returns the box's earlier flag. Enabling leaves the up-down as it is, since Attach does that,
// but disabling reaches it as well, so its arrows cannot go on stepping a disabled field.
bool QLXDlgField::Enable(bool bEnable)
{
    bool b = bEnabled;
    bEnabled = bEnable;
    if (pLabel != nullptr)
        pLabel->Enable(bEnable);
    // The up-down is enabled only while a numeric sub-field has the focus.
    for (QLXDlgItem* p : vParts)
        if (!bEnable || p != pUpDown)
            p->Enable(bEnable);
    return b;
}

void QLXDlgField::Init()
{
    QLXDlgItem::Init();
    for (QLXDlgItem* p : vParts)
        p->Init();
}

// One ANSI part is enough to make the whole composite count as ANSI.
bool QLXDlgField::IsANSIControl()
{
    for (QLXDlgItem* p : vParts)
        if (p->IsANSIControl())
            return true;
    return false;
}

// Does nothing until the dialog has a window, because TemplateWrite gives the parts their first
// places. After that, box and part offsets are added in dialog units and the sum is converted,
// which rounds once instead of twice.
void QLXDlgField::PlaceParts()
{
    if (pDlg == nullptr || pDlg->Handle() == nullptr)
        return;
    for (QLXDlgItem* p : vParts)
        p->PositionSet(QLXDlgDUToPixelsX(tItem.x + p->Item().x), QLXDlgDUToPixelsY(tItem.y + p->Item().y));
}

void QLXDlgField::MoveAbs(int iRow, int iColumn)
{
    QLXDlgItem::MoveAbs(iRow, iColumn);
    PlaceParts();
}

void QLXDlgField::MoveRel(int iRows, int iColumns)
{
    QLXDlgItem::MoveRel(iRows, iColumns);
}

void QLXDlgField::MoveRelDU(int iDY, int iDX)
{
    QLXDlgItem::MoveRelDU(iDY, iDX);
    PlaceParts();
}

void QLXDlgField::MoveWindowRel(int iDX, int iDY)
{
    for (QLXDlgItem* p : vParts)
        p->MoveWindowRel(iDX, iDY);
    QLXDlgItem::MoveWindowRel(iDX, iDY);
}

void QLXDlgField::Show(bool bShow)
{
    QLXDlgItem::Show(bShow);
    for (QLXDlgItem* p : vParts)
        p->Show(bShow);
}

// Nothing is left to check here: a number sub-field tests its text in ValueGet and refuses to be
// left while the text is wrong.
bool QLXDlgField::Validate(bool)
{
    return true;
}

void QLXDlgField::ValueGet()
{
    for (QLXDlgItem* p : vParts)
        p->ValueGet();
}

// Loads the parts in the order they were added and hands the flag back unchanged, whatever they
// return.
bool QLXDlgField::ValueSet(bool bFlag)
{
    for (QLXDlgItem* p : vParts)
        p->ValueSet(bFlag);
    return bFlag;
}

void QLXDlgField::AddToolTip(QLXDlgItem* pTip)
{
    QLXDlgItem::AddToolTip(pTip);
    for (QLXDlgItem* p : vParts)
        p->AddToolTip(pTip);
}

void QLXDlgField::SetWindowPtr()
{
    QLXDlgItem::SetWindowPtr();
    for (QLXDlgItem* p : vParts)
        p->SetWindowPtr();
}

void QLXDlgField::ClearWindowPtr()
{
    QLXDlgItem::ClearWindowPtr();
    for (QLXDlgItem* p : vParts)
        p->ClearWindowPtr();
}

// Does nothing by default. A derived composite overrides it to react when a sub-field's text has
// changed, and its result becomes the result of the sub-field's Command.
LRESULT QLXDlgField::PartEditChange()
{
    return 0;
}

LRESULT QLXDlgField::PartEditUpdate()
{
    return 0;
}

// --- sub-controls -------------------------------------------------------------

QLXDlgFieldPart::QLXDlgFieldPart(QLXDlgField* pOwner) : pField(pOwner) {}

HBRUSH QLXDlgFieldPart::Color(HDC hDC)
{
    return ColorAsEdit(hDC);
}

// Takes one pixel off the window's height. bFitted lets this happen once; otherwise each ValueSet
// would shave off another pixel. The flag stays clear while there is no window, so an early call
// is simply tried again later.
void QLXDlgFieldPart::Fit()
{
    if (bFitted)
        return;
    HWND h = LiveHandle();
    if (h == nullptr)
        return;
    bFitted = true;
    RECT r{};
    ::GetWindowRect(h, &r);
    ::SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - 1, SWP_NOMOVE | SWP_NOZORDER);
}

bool QLXDlgFieldInt::DisplayOnlySet(bool bOn)
{
    const bool b = QLXDlgFieldPart::DisplayOnlySet(bOn);
    // The message goes out only when the flag really changes and a window exists.
    if (HWND h = b != bOn ? LiveHandle() : nullptr)
        ::SendMessage(h, EM_SETREADONLY, bOn ? TRUE : FALSE, 0);
    return b;
}

// iDigits is the longer of the two limits as printed, so 1 to 12 gives 2 and -10 to 5 gives 3. It
// sets the control's width and the zero padding, and MaximumSet does not work it out again.
QLXDlgFieldInt::QLXDlgFieldInt(QLXDlgField* pOwner, int* pBound, int iMinimum, int iMaximum, bool bRight,
                               const TCHAR* pTip, DWORD iHelp)
    : QLXDlgFieldPart(pOwner), pValue(pBound), iMin(iMinimum), iMax(iMaximum),
      iDigits(std::max(DecimalLength(iMinimum), DecimalLength(iMaximum)))
{
    pName = TEXT("QLXDlgFieldInt");
    pClassName = TEXT("qlxedit");
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    // Older Windows versions honour ES_RIGHT only in a multiline edit, so the two styles go
    // together.
    tItem.style = 0x50030000u | (bRight ? static_cast<DWORD>(ES_RIGHT | ES_MULTILINE) : 0u);
    tItem.cx = static_cast<short>(iDigits * ColumnUnit());
    tItem.cy = 10;
    // A minus sign is typed only where the range has negative numbers.
    bDigitsOnly = iMin >= 0;
}

// Needs a non-null text. An empty text or a lone minus sign fails, and *pResult is written only on
// success. With a range of -5 to 12, "-3" is read as the digits 3 and negated to -3, while "-7"
// exceeds the bound of 5 and fails.
bool QLXDlgFieldInt::Parse(const TCHAR* pText, int iLow, int iHigh, int* pResult) noexcept
{
    bool bNegative = pText[0] == TEXT('-') && iLow < 0;
    const TCHAR* pDigits = bNegative ? pText + 1 : pText;
    if (*pDigits == 0)
        return false;
    // The largest magnitude allowed for this sign. It is worked out in long long because negating
    // the lowest int would overflow, and a negative iHigh counts as 0 so that it does not turn
    // into a huge unsigned bound.
    long long iBound = bNegative ? -static_cast<long long>(iLow) : static_cast<long long>(std::max(iHigh, 0));
    ULONG u = 0;
    if (!QLXDlgULong::Parse(pDigits, static_cast<ULONG>(std::min<long long>(iBound, 0xFFFFFFFFLL)), &u))
        return false;
    long long v = bNegative ? -static_cast<long long>(u) : static_cast<long long>(u);
    // The bound above limits only the magnitude. In a range of 1 to 12 the text "0" gets past it
    // and is stopped here.
    if (v < iLow || v > iHigh)
        return false;
    *pResult = static_cast<int>(v);
    return true;
}

void QLXDlgFieldInt::Enter()
{
    QLXDlgUpDown* pArrows = pField != nullptr ? pField->UpDown() : nullptr;
    if (pArrows == nullptr)
        return;
    // Reads the text first so that the arrows start from the number on screen. If the text does
    // not parse, they start from the last good value.
    ValueGet();
    pArrows->Attach(this, pValue != nullptr ? *pValue : 0, iMin, iMax);
    // Binds the limits by address, so a later MaximumSet reaches the arrows at the next
    // RangeRefresh without another Enter.
    pArrows->RangeBind(&iMin, &iMax);
    SelectAll(this);
}

// Returns false when the text is no number within the range. The value is stored before Changed
// runs, so an override sees the new one.
bool QLXDlgFieldInt::Leave()
{
    if (QLXDlgUpDown* pArrows = pField != nullptr ? pField->UpDown() : nullptr) {
        pArrows->Attach(nullptr, 0, 0, 0);
        // The list's Enter attaches the up-down without binding limits. If these pointers stayed,
        // the next RangeRefresh would put this number's range on the list.
        pArrows->RangeBind(nullptr, nullptr);
    }
    ValueGet();
    if (bParseError)
        return false;
    // Shows the stored number again in full width: 7 in a two-digit field becomes "07".
    if (bZeroPad)
        ValueSet(false);
    Changed();
    return true;
}

LRESULT QLXDlgFieldInt::EditChange()
{
    return pField != nullptr ? pField->PartEditChange() : 0;
}

LRESULT QLXDlgFieldInt::EditUpdate()
{
    return pField != nullptr ? pField->PartEditUpdate() : 0;
}

LRESULT QLXDlgFieldInt::Command(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    // Focus entry and exit come from the window itself (the edit class rules).
    if (uMsg != WM_COMMAND)
        return 0;
    switch (HIWORD(wParam)) {
    case EN_CHANGE:
        return EditChange();
    case EN_UPDATE:
        return EditUpdate();
    default:
        return 0;
    }
}

bool QLXDlgFieldInt::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

bool QLXDlgFieldInt::Validate(bool)
{
    return true;
}

// Without a window the text stays empty, which counts as a parse error and leaves the bound value
// alone.
void QLXDlgFieldInt::ValueGet()
{
    TCHAR text[65] = {0};
    if (HWND h = LiveHandle())
        ::GetWindowText(h, text, static_cast<int>(QLXCount(text)));
    int v = 0;
    bParseError = !Parse(text, iMin, iMax, &v);
    if (!bParseError && pValue != nullptr)
        *pValue = v;
}

// Needs a window, and shows 0 when no variable is bound. In a single-line edit SetWindowText
// raises EN_UPDATE and EN_CHANGE, so the composite's PartEdit methods can run while values are
// being loaded; a multiline one, as used for right alignment, does not send them.
bool QLXDlgFieldInt::ValueSet(bool bFlag)
{
    TCHAR text[24];
    int v = pValue != nullptr ? *pValue : 0;
    if (bZeroPad)
        QLXFormat(text, QLXCount(text), TEXT("%0*d"), iDigits, v);
    else
        QLXFormat(text, QLXCount(text), TEXT("%d"), v);
    if (!::SetWindowText(Handle(), text)) {
        // The error code is fetched before the exception is built, since calls made in between
        // could overwrite it.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgFieldInt::ValueSet()"), TEXT("Unable to set int value"));
    }
    Fit();
    return bFlag;
}

// Keeps the pointer and does not copy the text, so the text has to outlive the control. Null
// becomes an empty text.
QLXDlgFieldText::QLXDlgFieldText(QLXDlgField* pOwner, const TCHAR* pShown, int iAlignment, const TCHAR* pTip,
                                 DWORD iHelp)
    : QLXDlgFieldPart(pOwner), pText(pShown != nullptr ? pShown : TEXT("")), iAlign(iAlignment)
{
    pName = TEXT("QLXDlgFieldText");
    pClassName = TEXT("static");
    pTitle = pText;
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = 0x50020000u | (iAlign == 1 ? SS_CENTER : iAlign == 2 ? SS_RIGHT : 0u);
    tItem.cx = static_cast<short>(_tcslen(pText) * 4);
    tItem.cy = 10;
    // Here x carries the alignment for AddPart. Three characters give a cx of 12, hence x is -6
    // when centred and -12 when right-aligned; cx has to be set first.
    tItem.x = static_cast<short>(iAlign == 1 ? -tItem.cx / 2 : iAlign == 2 ? -tItem.cx : 0);
}

HBRUSH QLXDlgFieldText::Color(HDC hDC)
{
    // A static text has no ValueSet that would fit it, so this is done when its colours are first
    // asked for.
    Fit();
    return ColorAsEdit(hDC);
}

bool QLXDlgFieldText::IsANSIControl()
{
    return false;
}

QLXDlgFieldListBox::QLXDlgFieldListBox(QLXDlgField* pOwner, int* pBound, int iChars, const TCHAR* pTip,
                                       DWORD iHelp)
    : QLXDlgFieldPart(pOwner), pIndex(pBound), iWidth(iChars)
{
    pName = TEXT("QLXDlgFieldListBox");
    pClassName = TEXT("qlxlistbox");
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    // ListBoxProc finds its list through this pointer; without it the messages would go straight
    // to the base procedure.
    pHookTarget = this;
    tItem.style = 0x50030051u;
    tItem.cx = static_cast<short>(iChars * 4);
    tItem.cy = 10;
}

// Extends the stored entries only. A list box already on screen shows the new one after the next
// ValueSet.
void QLXDlgFieldListBox::StringAdd(const TCHAR* pText)
{
    vStrings.push_back(pText != nullptr ? pText : TEXT(""));
}

HBRUSH QLXDlgFieldListBox::Color(HDC hDC)
{
    HWND h = LiveHandle();
    if (h != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & WS_DISABLED) != 0)
        return nullptr;
    if (::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgFieldListBox::Color()"), TEXT("Unable to set text color"));
    if (::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW)) == CLR_INVALID)
        throw new QLXFatalError(TEXT("QLXDlgFieldListBox::Color()"), TEXT("Unable to set background color"));
    return WindowBrush();
}

// Highlights an entry only while the list has the focus, so at other times the selected entry
// looks like the plain fields beside it.
LRESULT QLXDlgFieldListBox::DrawEntry(const DRAWITEMSTRUCT* pDraw)
{
    if (pDraw->CtlType != ODT_LISTBOX)
        throw new QLXFatalError(TEXT("QLXDlgFieldListBox::Command()"), TEXT("Illegal Control Type"));
    if ((pDraw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0)
        return 1;
    HDC hDC = pDraw->hDC;
    const bool bDisabled = (::GetWindowLongPtr(pDraw->hwndItem, GWL_STYLE) & WS_DISABLED) != 0;
    const bool bSelected = (pDraw->itemState & ODS_SELECTED) != 0;
    const bool bFocused = (pDraw->itemState & ODS_FOCUS) != 0;
    if (bDisabled) {
        ::SetTextColor(hDC, ::GetSysColor(COLOR_GRAYTEXT));
        ::SetBkColor(hDC, ::GetSysColor(COLOR_BTNFACE));
    } else if (bSelected && bFocused) {
        ::SetTextColor(hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        ::SetBkColor(hDC, ::GetSysColor(COLOR_HIGHLIGHT));
    } else {
        ::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW));
    }
    // For an empty list Windows passes an itemID of -1, which is huge as an unsigned number; the
    // size test turns it into an empty text. ETO_OPAQUE fills the whole cell, so nothing of a
    // longer entry drawn before remains.
    const TCHAR* pText = pDraw->itemID < vStrings.size() ? vStrings[pDraw->itemID] : TEXT("");
    ::ExtTextOut(hDC, pDraw->rcItem.left, pDraw->rcItem.top, ETO_CLIPPED | ETO_OPAQUE, &pDraw->rcItem, pText,
                 static_cast<UINT>(_tcslen(pText)), nullptr);
    if (bSelected) {
        ::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW));
    }
    if (bFocused)
        ::DrawFocusRect(hDC, &pDraw->rcItem);
    return 1;
}

LRESULT QLXDlgFieldListBox::Command(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_DRAWITEM:
        return DrawEntry(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 10;
        return 1;
    case WM_COMPAREITEM: {
        const auto* pCompare = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
        const TCHAR* a = pCompare->itemID1 < vStrings.size() ? vStrings[pCompare->itemID1] : TEXT("");
        const TCHAR* b = pCompare->itemID2 < vStrings.size() ? vStrings[pCompare->itemID2] : TEXT("");
        return _tcsicmp(a, b);
    }
    case WM_COMMAND: {
        HWND h = LiveHandle();
        switch (HIWORD(wParam)) {
        case LBN_SELCHANGE:
            // Nothing has stored the new selection in *pIndex yet; an override that needs it calls
            // ValueGet first.
            Changed();
            if (pField != nullptr)
                pField->PartEditUpdate();
            return 1;
        case LBN_SETFOCUS:
            iFocusState = h != nullptr ? ::SendMessage(h, LB_GETSEL, 0, 0) : 0;
            return 0;
        case LBN_KILLFOCUS:
            if (h != nullptr && ::SendMessage(h, LB_GETSEL, 0, 0) != iFocusState && pField != nullptr)
                pField->PartEditChange();
            FocusLeft();
            return 1;
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

bool QLXDlgFieldListBox::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

// With nothing selected LB_GETCURSEL gives -1. That is stored as it is, and ValueSet turns it back
// into no selection.
void QLXDlgFieldListBox::ValueGet()
{
    HWND h = LiveHandle();
    if (h != nullptr && pIndex != nullptr)
        *pIndex = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
}

bool QLXDlgFieldListBox::ValueSet(bool bFlag)
{
    HWND h = Handle();
    ::SendMessage(h, LB_RESETCONTENT, 0, 0);
    for (const TCHAR* p : vStrings)
        ::SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
    ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(pIndex != nullptr ? *pIndex : -1), 0);
    return bFlag;
}

void QLXDlgFieldListBox::Changed() {}

void QLXDlgFieldListBox::Enter()
{
    QLXDlgUpDown* pArrows = pField != nullptr ? pField->UpDown() : nullptr;
    if (pArrows == nullptr)
        return;
    int iSelected = static_cast<int>(::SendMessage(Handle(), LB_GETCURSEL, 0, 0));
    // Positions are entry indexes: seven entries give a range of 0 to 6.
    pArrows->Attach(this, iSelected, 0, StringCount() - 1);
}

// A plain list can always be left; an override that returns false makes ListBoxProc beep and take
// the focus back.
bool QLXDlgFieldListBox::Leave()
{
    if (QLXDlgUpDown* pArrows = pField != nullptr ? pField->UpDown() : nullptr)
        pArrows->Attach(nullptr, 0, 0, 0);
    return true;
}

void QLXDlgFieldListBox::FocusLeft() {}

LRESULT QLXDlgFieldListBox::ListBoxProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg)
{
    auto* pList = dynamic_cast<QLXDlgFieldListBox*>(pControl->HookTarget());
    if (pList == nullptr)
        return rMsg.Base();
    switch (rMsg.uMsg) {
    case WM_SETFOCUS:
        if (pControl->DisplayOnly()) {
            QLXDlgFocusBack(rMsg);
            return 0;
        }
        pList->Enter();
        break;
    case WM_KILLFOCUS:
        if (!pList->Leave()) {
            ::MessageBeep(MB_OK);
            QLXDlgFocusRetake(rMsg.hWnd);
            return 0;
        }
        break;
    case WM_SETTEXT: {
        // The up-down's buddy text: an entry's index, anything else changes nothing.
        const TCHAR* pText = reinterpret_cast<const TCHAR*>(rMsg.lParam);
        int iNew = 0;
        if (pText == nullptr || !QLXDlgFieldInt::Parse(pText, 0, pList->StringCount() - 1, &iNew))
            return 0;
        // The index is stored before the up-down gets its position. If the up-down then writes the
        // same text again, the values match and the call ends here instead of going round in
        // circles. LB_SETCURSEL sends no LBN_SELCHANGE, which is why Changed is called directly.
        if (pList->pIndex != nullptr && *pList->pIndex != iNew) {
            *pList->pIndex = iNew;
            ::SendMessage(rMsg.hWnd, LB_SETCURSEL, static_cast<WPARAM>(iNew), 0);
            if (QLXDlgUpDown* pArrows = pList->pField != nullptr ? pList->pField->UpDown() : nullptr)
                pArrows->PositionSet(iNew);
            pList->Changed();
        }
        return 0;
    }
    case WM_GETTEXT: {
        auto* pBuffer = reinterpret_cast<TCHAR*>(rMsg.lParam);
        if (pBuffer == nullptr || rMsg.wParam == 0)
            return 0;
        TCHAR text[16];
        size_t n = QLXFormat(text, QLXCount(text), TEXT("%d"), pList->pIndex != nullptr ? *pList->pIndex : -1);
        // wParam counts the terminator too. With room for 2, index 12 is cut to "1" and the result
        // is 1.
        size_t iCopied = std::min(n, static_cast<size_t>(rMsg.wParam) - 1);
        std::copy(text, text + iCopied, pBuffer);
        pBuffer[iCopied] = 0;
        return static_cast<LRESULT>(iCopied);
    }
    case WM_DRAWITEM: {
        const auto* pDraw = reinterpret_cast<const DRAWITEMSTRUCT*>(rMsg.lParam);
        if (pDraw != nullptr) {
            ::SetTextColor(pDraw->hDC, ::GetSysColor(COLOR_WINDOWTEXT));
            ::SetBkColor(pDraw->hDC, ::GetSysColor(COLOR_WINDOW));
        }
        break;
    }
    default:
        break;
    }
    return rMsg.Base();
}

QLXDlgUpDown::QLXDlgUpDown(int iChars, const TCHAR* pTip, DWORD iHelp)
{
    pName = TEXT("QLXDlgUpDown");
    pClassName = UPDOWN_CLASS;
    pTitle = TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = 0x580200A3u;
    tItem.cx = static_cast<short>(iChars * 4);
    tItem.cy = 10;
}

// The old buddy is released first and the new one set last, so that no field has its text
// rewritten while range and position change. The range precedes the position because the control
// clamps a position to its current range. Detaching only disables the window; the buddy stays
// until the next Attach.
void QLXDlgUpDown::Attach(QLXDlgItem* pBuddy, int iPosition, int iLow, int iHigh)
{
    HWND h = LiveHandle();
    if (h == nullptr)
        return;
    if (pBuddy == nullptr) {
        ::EnableWindow(h, FALSE);
        return;
    }
    ::EnableWindow(h, TRUE);
    ::SendMessage(h, UDM_SETBUDDY, 0, 0);
    ::SendMessage(h, UDM_SETBASE, 10, 0);
    RangeSet(iLow, iHigh);
    PositionSet(iPosition);
    ::SendMessage(h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pBuddy->Handle()), 0);
}

// The message carries 16 bits, so positions have to lie between -32768 and 32767; -1 travels as
// 0xFFFF and is read back as -1.
void QLXDlgUpDown::PositionSet(int iPosition)
{
    if (HWND h = LiveHandle())
        ::SendMessage(h, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(iPosition & 0xFFFF), 0));
}

void QLXDlgUpDown::RangeSet(int iLow, int iHigh)
{
    iRangeMin = iLow;
    iRangeMax = iHigh;
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word. Both limits
    // are remembered above even when there is no window.
    if (HWND h = LiveHandle())
        ::SendMessage(h, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(iHigh), static_cast<WORD>(iLow)));
}

// Keeps the addresses, not the numbers, so the variables must live until the binding is removed.
// Binding applies the range at once; unbinding leaves the last one in force.
void QLXDlgUpDown::RangeBind(const int* pLow, const int* pHigh)
{
    pMin = pLow;
    pMax = pHigh;
    RangeRefresh();
}

// To be called after a bound limit has changed, say a maximum going from 31 to 30; the control
// does not notice by itself.
void QLXDlgUpDown::RangeRefresh()
{
    if (pMin != nullptr && pMax != nullptr)
        RangeSet(*pMin, *pMax);
}

bool QLXDlgUpDown::IsANSIControl()
{
    return false;
}
