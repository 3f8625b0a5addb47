/*
 * Pairs a plain number edit with a system up-down control and makes the two behave as one dialog
 * item. The template calls count, write and measure both controls, and changes of state, place and
 * visibility are passed to both. The arrows keep their place as an offset from the edit, so the
 * two are added up only when the template is written or a live window is moved. Once both windows
 * exist, SetWindowPtr makes the edit the arrows' buddy, and ValueSet repeats that attachment
 * before the edit is filled.
 */
#include "framework/ui/QLXDlgULongSpin.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"

namespace {

// The arrows: a system up-down control that steps its buddy's number.
class QLXDlgSpinArrows : public QLXDlgItem {
public:
    QLXDlgSpinArrows()
    {
        pName = TEXT("QLXDlgSpinArrows");
        pClassName = UPDOWN_CLASS;
        pTitle = TEXT("");
        // UDS_SETBUDDYINT lets the control write its position into the edit, and UDS_NOTHOUSANDS
        // keeps 1000 from appearing with a separator.
        tItem.style = WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
        tItem.cx = 8;
    }
    bool IsANSIControl() override { return false; }
};

// UDM_SETRANGE32 and UDM_SETPOS32 take signed 32-bit numbers, so a larger ULONG would arrive
// negative. A value of 3000000000 is therefore given to the arrows as 2147483647.
constexpr ULONG kSpinTop = 0x7FFFFFFFUL;

} // namespace

QLXDlgULongSpin::QLXDlgULongSpin(ULONG* pBound, int iDigits, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgULong(pBound, iDigits, pTip, iHelp), pArrows(new QLXDlgSpinArrows())
{
    pName = TEXT("QLXDlgULongSpin");
    // The arrows sit just right of the edit, as high as it is.
    pArrows->SizeSetDU(tItem.cy, 8);
    pArrows->MoveRelDU(0, tItem.cx);
}

QLXDlgULongSpin::~QLXDlgULongSpin()
{
    delete pArrows;
}

int QLXDlgULongSpin::TemplateCount()
{
    return QLXDlgULong::TemplateCount() + pArrows->TemplateCount();
}

BYTE* QLXDlgULongSpin::TemplateWrite(BYTE* pBuffer)
{
    BYTE* p = pBuffer;
    QLXDlgULong::TemplateWrite(p);
    // Item templates start on DWORD boundaries: an edit entry of 46 bytes puts the arrows at
    // offset 48. TemplateSize rounds the same way and must stay in step.
    p += QLXDlgRoundUp4(static_cast<size_t>(QLXDlgULong::TemplateSize()));
    // The arrows' place is kept relative to the edit.
    pArrows->MoveRelDU(tItem.y, tItem.x);
    pArrows->TemplateWrite(p);
    // Back to an offset, or a second write would add the edit's position twice.
    pArrows->MoveRelDU(-tItem.y, -tItem.x);
    return p + QLXDlgRoundUp4(static_cast<size_t>(pArrows->TemplateSize()));
}

int QLXDlgULongSpin::TemplateSize()
{
    return static_cast<int>(QLXDlgRoundUp4(static_cast<size_t>(QLXDlgULong::TemplateSize())) +
                            QLXDlgRoundUp4(static_cast<size_t>(pArrows->TemplateSize())));
}

void QLXDlgULongSpin::DialogSet(QLXDlg* pDialog)
{
    QLXDlgULong::DialogSet(pDialog);
    pArrows->DialogSet(pDialog);
}

bool QLXDlgULongSpin::DisplayOnlySet(bool bOn)
{
    const bool b = QLXDlgULong::DisplayOnlySet(bOn);
    if (HWND h = pArrows->LiveHandle())
        ::EnableWindow(h, bOn || !bEnabled ? FALSE : TRUE);
    else if (bOn)
        pArrows->StyleSet(WS_DISABLED, 0);
    else
        pArrows->StyleSet(0, WS_DISABLED);
    return b;
}

bool QLXDlgULongSpin::Enable(bool bEnable)
{
    const bool b = QLXDlgULong::Enable(bEnable);
    // Without a live window nothing is done to the arrows here; ArrowsAttach applies both flags
    // once the handles exist.
    if (HWND h = pArrows->LiveHandle())
        ::EnableWindow(h, bEnable && !bDisplayOnly ? TRUE : FALSE);
    return b;
}

void QLXDlgULongSpin::Init()
{
    QLXDlgULong::Init();
    pArrows->Init();
}

void QLXDlgULongSpin::ArrowsPlace()
{
    if (pDlg == nullptr || pDlg->Handle() == nullptr)
        return;
    pArrows->PositionSet(QLXDlgDUToPixelsX(tItem.x + pArrows->Item().x), QLXDlgDUToPixelsY(tItem.y + pArrows->Item().y));
}

void QLXDlgULongSpin::MoveAbs(int iRow, int iColumn)
{
    QLXDlgULong::MoveAbs(iRow, iColumn);
    ArrowsPlace();
}

void QLXDlgULongSpin::MoveRelDU(int iDY, int iDX)
{
    QLXDlgULong::MoveRelDU(iDY, iDX);
    ArrowsPlace();
}

void QLXDlgULongSpin::MoveWindowRel(int iDX, int iDY)
{
    if (pArrows->LiveHandle() != nullptr)
        pArrows->MoveWindowRel(iDX, iDY);
    QLXDlgULong::MoveWindowRel(iDX, iDY);
}

void QLXDlgULongSpin::Show(bool bShow)
{
    QLXDlgULong::Show(bShow);
    pArrows->Show(bShow);
}

void QLXDlgULongSpin::AddToolTip(QLXDlgItem* pTip)
{
    QLXDlgULong::AddToolTip(pTip);
}

void QLXDlgULongSpin::ArrowsAttach()
{
    HWND hArrows = pArrows->LiveHandle();
    HWND hEdit = LiveHandle();
    if (hArrows == nullptr || hEdit == nullptr)
        return;
    ::SendMessage(hArrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hEdit), 0);
    ::SendMessage(hArrows, UDM_SETBASE, 10, 0);
    ::SendMessage(hArrows, UDM_SETRANGE32, 0, static_cast<LPARAM>(std::min(uMax, kSpinTop)));
    const ULONG uShown = pValue != nullptr ? std::min(*pValue, kSpinTop) : 0;
    ::SendMessage(hArrows, UDM_SETPOS32, 0, static_cast<LPARAM>(uShown));
    ::EnableWindow(hArrows, bEnabled && !bDisplayOnly ? TRUE : FALSE);
}

void QLXDlgULongSpin::SetWindowPtr()
{
    QLXDlgULong::SetWindowPtr();
    pArrows->SetWindowPtr();
    // Needs both handles, so it follows both SetWindowPtr calls; ArrowsAttach returns without
    // effect if either is missing.
    ArrowsAttach();
}

void QLXDlgULongSpin::ClearWindowPtr()
{
    pArrows->ClearWindowPtr();
    QLXDlgULong::ClearWindowPtr();
}

bool QLXDlgULongSpin::ValueSet(bool bFlag)
{
    // The arrows' position first: attaching writes the position's text into the edit.
    ArrowsAttach();
    return QLXDlgULong::ValueSet(bFlag);
}
