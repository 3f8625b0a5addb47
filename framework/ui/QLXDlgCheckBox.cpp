#include "framework/ui/QLXDlgCheckBox.h"

#include <algorithm>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"
#include "framework/ui/QLXDlgText.h"

namespace {

short CaptionWidth(const TCHAR* pCaption) noexcept
{
    return static_cast<short>((_tcslen(pCaption) + 3) * 4);
}

short OneRow() noexcept
{
    return static_cast<short>(10 + 2 * ::GetSystemMetrics(SM_CYBORDER));
}

// The bound state of a button whose dialog has a window; null when it has none.
HWND ButtonWindow(QLXDlgItem* pItem)
{
    QLXDlg* pDialog = pItem->Dialog();
    if (pDialog == nullptr || pDialog->Handle() == nullptr)
        return nullptr;
    return pItem->LiveHandle();
}

} // namespace

QLXDlgCheckBox::QLXDlgCheckBox(bool* pBound, const TCHAR* pCaption, const TCHAR* pTip, DWORD iHelp)
    : pValue(pBound)
{
    pName = TEXT("QLXDlgCheckBox");
    pClassName = TEXT("qlxcheckbox");
    pTitle = pCaption != nullptr ? pCaption : TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    pHookTarget = this;
    tItem.style = 0x50030003u;
    tItem.cx = CaptionWidth(pTitle);
    tItem.cy = OneRow();
}

HBRUSH QLXDlgCheckBox::Color(HDC hDC)
{
    return ColorAsAdorn(hDC);
}

LRESULT QLXDlgCheckBox::Command(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (uMsg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 0;
    QLXLogTestTrace(TEXT("QLXDlgCheckBox::Click(%s)"), pTitle);
    if (!bDisplayOnly)
        Clicked();
    return 1;
}

void QLXDlgCheckBox::Highlight(bool bOn)
{
    HWND h = ButtonWindow(this);
    if (h != nullptr)
        ::SendMessage(h, BM_SETSTATE, bOn ? TRUE : FALSE, 0);
}

bool QLXDlgCheckBox::DisplayOnlySet(bool bOn)
{
    bool b = bDisplayOnly;
    bDisplayOnly = bOn;
    Highlight(bOn);
    return b;
}

bool QLXDlgCheckBox::Enable(bool bEnable)
{
    bool b = QLXDlgItem::Enable(bEnable);
    // A disabled check box shows highlighted.
    Highlight(!bEnable);
    return b;
}

bool QLXDlgCheckBox::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

bool QLXDlgCheckBox::Validate(bool)
{
    return true;
}

void QLXDlgCheckBox::ValueGet()
{
    HWND h = ButtonWindow(this);
    if (h != nullptr && pValue != nullptr)
        *pValue = ::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool QLXDlgCheckBox::ValueSet(bool bFlag)
{
    HWND h = Handle();
    ::SendMessage(h, BM_SETCHECK, pValue != nullptr && *pValue ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessage(h, BM_SETSTATE, bDisplayOnly ? TRUE : FALSE, 0);
    return bFlag;
}

void QLXDlgCheckBox::Clicked() {}

LRESULT QLXDlgCheckBox::CheckBoxProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg)
{
    auto* pTarget = dynamic_cast<QLXDlgItem*>(pControl->HookTarget());
    if (pTarget == nullptr || !pTarget->DisplayOnly())
        return rMsg.Base();
    // A display-only box takes the focus a click gives it, as a read-only
    // field does, so that keys typed next go nowhere else; it never toggles.
    switch (rMsg.uMsg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (::GetFocus() != rMsg.hWnd)
            ::SetFocus(rMsg.hWnd);
        return 1;
    case WM_LBUTTONUP:
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (rMsg.wParam == VK_SPACE)
            return 1;
        return rMsg.Base();
    case WM_CHAR:
        if (rMsg.wParam == TEXT(' '))
            return 1;
        return rMsg.Base();
    default:
        return rMsg.Base();
    }
}

QLXDlgCheckBoxLeft::QLXDlgCheckBoxLeft(bool* pBound, const TCHAR* pCaption, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgCheckBox(pBound, pCaption, pTip, iHelp)
{
    pName = TEXT("QLXDlgCheckBoxLeft");
    bTextOnLeft = true;
    tItem.style |= BS_LEFTTEXT | BS_RIGHT;
    tItem.x = static_cast<short>(4 + ::GetSystemMetrics(SM_CXBORDER) - tItem.cx);
}

QLXDlgRadioButton::QLXDlgRadioButton(bool* pBound, const TCHAR* pCaption, bool bFirst, const TCHAR* pTip,
                                     DWORD iHelp)
    : QLXDlgButton(pCaption, pTip, iHelp), pValue(pBound)
{
    pName = TEXT("QLXDlgRadioButton");
    tItem.style = bFirst ? 0x50030009u : 0x50000009u;
}

HBRUSH QLXDlgRadioButton::Color(HDC hDC)
{
    return ColorAsAdorn(hDC);
}

bool QLXDlgRadioButton::Validate(bool)
{
    return true;
}

void QLXDlgRadioButton::ValueGet()
{
    HWND h = ButtonWindow(this);
    if (h != nullptr && pValue != nullptr)
        *pValue = ::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool QLXDlgRadioButton::ValueSet(bool bFlag)
{
    ::SendMessage(Handle(), BM_SETCHECK, pValue != nullptr && *pValue ? BST_CHECKED : BST_UNCHECKED, 0);
    return bFlag;
}

QLXDlgGroupBox::QLXDlgGroupBox(const TCHAR* pBoxTitle, const TCHAR* pTip, DWORD iHelp)
{
    pName = TEXT("QLXDlgGroupBox");
    pClassName = TEXT("button");
    pToolTip = pTip;
    iHelpId = iHelp;
    tItem.style = 0x50020007u;
    if (pBoxTitle != nullptr) {
        pOwnTitle = QLXStrDup(pBoxTitle);
        pTitle = pOwnTitle;
        tItem.cx = static_cast<short>((_tcslen(pOwnTitle) + 2) * 4);
        tItem.cy = OneRow();
    }
}

QLXDlgGroupBox::~QLXDlgGroupBox()
{
    for (QLXDlgItem* p : vControls)
        delete p;
    delete[] pOwnTitle;
}

int QLXDlgGroupBox::InsideX() const noexcept
{
    return tItem.x + ColumnUnit();
}

int QLXDlgGroupBox::InsideY() const noexcept
{
    return tItem.y + RowUnit();
}

QLXDlgItem* QLXDlgGroupBox::Add(int iRow, int iColumn, QLXDlgItem* pControl)
{
    DialogSet(pDlg);
    pControl->DialogSet(pDlg);
    pControl->MoveRel(iRow, iColumn);
    vControls.push_back(pControl);
    Grow();
    return pControl;
}

QLXDlgItem* QLXDlgGroupBox::AddLabeled(int iRow, int iColumn, const TCHAR* pText, QLXDlgItem* pControl)
{
    auto* pLabelText = new QLXDlgText(pText, QLXDlgText::LineCount(pText), -1, 2);
    Add(iRow, iColumn, pLabelText);
    Add(iRow, iColumn, pControl);
    pControl->LabelSet(pLabelText);
    return pControl;
}

bool QLXDlgGroupBox::FrameShow(bool bShow) noexcept
{
    bool b = bFrameVisible;
    bFrameVisible = bShow;
    return b;
}

void QLXDlgGroupBox::Grow()
{
    if (vControls.empty())
        return;
    int iLeft = 0x7FFF, iTop = 0x7FFF, iRight = -0x8000, iBottom = -0x8000;
    for (QLXDlgItem* p : vControls) {
        const DLGITEMTEMPLATE& t = p->Item();
        iLeft = std::min(iLeft, static_cast<int>(t.x));
        iTop = std::min(iTop, static_cast<int>(t.y));
        iRight = std::max(iRight, t.x + t.cx);
        iBottom = std::max(iBottom, t.y + t.cy);
    }
    tItem.cx = static_cast<short>(std::max(static_cast<int>(tItem.cx), iRight - iLeft + 4 * 4 + 2));
    tItem.cy = static_cast<short>(std::max(static_cast<int>(tItem.cy), iBottom - iTop + RowUnit() + 2));
}

HBRUSH QLXDlgGroupBox::Color(HDC hDC)
{
    return ColorAsAdorn(hDC);
}

int QLXDlgGroupBox::TemplateCount()
{
    int n = Titled() ? 1 : 0;
    for (QLXDlgItem* p : vControls)
        n += p->TemplateCount();
    return n;
}

BYTE* QLXDlgGroupBox::TemplateWrite(BYTE* pBuffer)
{
    BYTE* p = pBuffer;
    if (Titled()) {
        DWORD iKept = tItem.style;
        if (!bFrameVisible)
            tItem.style &= ~static_cast<DWORD>(WS_VISIBLE);
        QLXDlgItem::TemplateWrite(p);
        tItem.style = iKept;
        p += QLXDlgRoundUp4(static_cast<size_t>(QLXDlgItem::TemplateSize()));
    }
    const int iDX = InsideX(), iDY = InsideY();
    for (QLXDlgItem* pControl : vControls) {
        pControl->MoveRelDU(iDY, iDX);
        pControl->TemplateWrite(p);
        pControl->MoveRelDU(-iDY, -iDX);
        p += QLXDlgRoundUp4(static_cast<size_t>(pControl->TemplateSize()));
    }
    return p;
}

RECT* QLXDlgGroupBox::Rect(RECT* pRect)
{
    QLXDlgItem::Rect(pRect);
    for (QLXDlgItem* pControl : vControls) {
        RECT r;
        pControl->Rect(&r);
        ::OffsetRect(&r, InsideX(), InsideY());
        pRect->left = std::min(pRect->left, r.left);
        pRect->top = std::min(pRect->top, r.top);
        pRect->right = std::max(pRect->right, r.right);
        pRect->bottom = std::max(pRect->bottom, r.bottom);
    }
    return pRect;
}

int QLXDlgGroupBox::TemplateSize()
{
    size_t n = Titled() ? QLXDlgRoundUp4(static_cast<size_t>(QLXDlgItem::TemplateSize())) : 0;
    for (QLXDlgItem* p : vControls)
        n += QLXDlgRoundUp4(static_cast<size_t>(p->TemplateSize()));
    return static_cast<int>(n);
}

void QLXDlgGroupBox::DialogSet(QLXDlg* pDialog)
{
    QLXDlgItem::DialogSet(pDialog);
    for (QLXDlgItem* p : vControls)
        p->DialogSet(pDialog);
}

bool QLXDlgGroupBox::DisplayOnlySet(bool bOn)
{
    bool b = QLXDlgItem::DisplayOnlySet(bOn);
    for (QLXDlgItem* p : vControls)
        p->DisplayOnlySet(bOn);
    return b;
}

bool QLXDlgGroupBox::Enable(bool bEnable)
{
    bool b = bEnabled;
    bEnabled = bEnable;
    for (QLXDlgItem* p : vControls)
        p->Enable(bEnable);
    return b;
}

void QLXDlgGroupBox::Init()
{
    QLXDlgItem::Init();
    for (QLXDlgItem* p : vControls)
        p->Init();
}

bool QLXDlgGroupBox::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

void QLXDlgGroupBox::PlaceControls()
{
    if (pDlg == nullptr || pDlg->Handle() == nullptr)
        return;
    for (QLXDlgItem* p : vControls)
        if (p->LiveHandle() != nullptr)
            p->PositionSet(QLXDlgDUToPixelsX(InsideX() + p->Item().x), QLXDlgDUToPixelsY(InsideY() + p->Item().y));
}

void QLXDlgGroupBox::MoveAbs(int iRow, int iColumn)
{
    if (Titled()) {
        QLXDlgItem::MoveAbs(iRow, iColumn);
    } else {
        // No window of its own: only the place its controls count from.
        int iType = pDlg != nullptr ? pDlg->AddressType() : 0;
        tItem.x = static_cast<short>(iType == 1 ? iColumn : iColumn * ColumnUnit());
        tItem.y = static_cast<short>(iType == 1 ? iRow : iRow * RowUnit());
    }
    PlaceControls();
}

void QLXDlgGroupBox::MoveRelDU(int iDY, int iDX)
{
    if (Titled()) {
        QLXDlgItem::MoveRelDU(iDY, iDX);
    } else {
        tItem.x = static_cast<short>(tItem.x + iDX);
        tItem.y = static_cast<short>(tItem.y + iDY);
    }
    PlaceControls();
}

void QLXDlgGroupBox::MoveWindowRel(int iDX, int iDY)
{
    for (QLXDlgItem* p : vControls)
        p->MoveWindowRel(iDX, iDY);
    if (Titled())
        QLXDlgItem::MoveWindowRel(iDX, iDY);
}

void QLXDlgGroupBox::Show(bool bShow)
{
    if (Titled() && bFrameVisible)
        QLXDlgItem::Show(bShow);
    for (QLXDlgItem* p : vControls)
        p->Show(bShow);
}

bool QLXDlgGroupBox::Validate(bool bShow)
{
    for (QLXDlgItem* p : vControls)
        if (!p->Validate(bShow))
            return false;
    return true;
}

void QLXDlgGroupBox::ValueGet()
{
    for (QLXDlgItem* p : vControls)
        p->ValueGet();
}

bool QLXDlgGroupBox::ValueSet(bool bFlag)
{
    for (QLXDlgItem* p : vControls)
        p->ValueSet(bFlag);
    return bFlag;
}

void QLXDlgGroupBox::AddToolTip(QLXDlgItem* pTip)
{
    if (Titled())
        QLXDlgItem::AddToolTip(pTip);
    for (QLXDlgItem* p : vControls)
        p->AddToolTip(pTip);
}

void QLXDlgGroupBox::SetWindowPtr()
{
    if (Titled())
        QLXDlgItem::SetWindowPtr();
    for (QLXDlgItem* p : vControls)
        p->SetWindowPtr();
}

void QLXDlgGroupBox::ClearWindowPtr()
{
    if (Titled())
        QLXDlgItem::ClearWindowPtr();
    for (QLXDlgItem* p : vControls)
        p->ClearWindowPtr();
}
