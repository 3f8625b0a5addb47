#include "framework/ui/QLXDlgButton.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXLogTest.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgModule.h"

QLXDlgButton::QLXDlgButton(const TCHAR* pCaption, const TCHAR* pTip, DWORD iHelp)
{
    pName = TEXT("QLXDlgButton");
    pClassName = TEXT("qlxbutton");
    pHookTarget = this;
    pTitle = pCaption != nullptr ? pCaption : TEXT("");
    pToolTip = pTip;
    iHelpId = iHelp;
    pHookTarget = this;
    tItem.style = 0x50034000u;
    tItem.cx = static_cast<short>((_tcslen(pTitle) + 3) * 4);
    tItem.cy = static_cast<short>(10 + 2 * ::GetSystemMetrics(SM_CYBORDER));
}

HBRUSH QLXDlgButton::Color(HDC hDC)
{
    return ColorAsAdorn(hDC);
}

LRESULT QLXDlgButton::Command(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    // Only the picture forms are owner-drawn, and no button of the program is one.
    if (uMsg == WM_DRAWITEM)
        return 1;
    if (uMsg != WM_COMMAND)
        return 0;
    switch (HIWORD(wParam)) {
    case BN_CLICKED:
        QLXLogTestTrace(TEXT("QLXDlgButton::Click(%s)"), pTitle);
        Click();
        return 1;
    case BN_DOUBLECLICKED:
        QLXLogTestTrace(TEXT("QLXDlgButton::ClickDouble(%s)"), pTitle);
        ClickDouble();
        return 1;
    default:
        return 0;
    }
}

BYTE* QLXDlgButton::TemplateWrite(BYTE* pBuffer)
{
    DWORD iKept = tItem.style;
    if (bDefault)
        tItem.style |= BS_DEFPUSHBUTTON;
    BYTE* p = QLXDlgItem::TemplateWrite(pBuffer);
    tItem.style = iKept;
    return p;
}

bool QLXDlgButton::Enable(bool bEnable)
{
    if (bDisabled == bEnable) {
        bDisabled = !bEnable;
        ::InvalidateRect(Handle(), nullptr, FALSE);
    }
    return QLXDlgItem::Enable(bEnable);
}

bool QLXDlgButton::IsANSIControl()
{
    return QLXApp::IsWin9x();
}

bool QLXDlgButton::ValueSet(bool bFlag)
{
    if (QLXApp::IsWin9x() && pDlg != nullptr && pDlg->Handle() != nullptr)
        ::SetDlgItemText(pDlg->Handle(), static_cast<int>(Id()), pTitle);
    return bFlag;
}

LRESULT QLXDlgButton::ButtonProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg)
{
    switch (rMsg.uMsg) {
    case WM_SETFOCUS:
        if (!pControl->DisplayOnly())
            break;
        QLXDlgFocusBack(rMsg);
        return 1;
    case BM_SETSTATE:
        if (auto* pButton = dynamic_cast<QLXDlgButton*>(pControl->HookTarget())) {
            bool bNew = rMsg.wParam != 0;
            if (pButton->bPressed != bNew) {
                pButton->bPressed = bNew;
                pButton->Pressed(bNew);
            }
        }
        break;
    case WM_CHAR:
        if (QLXDlgItemProcessTab(static_cast<TCHAR>(rMsg.wParam), pControl))
            return 1;
        break;
    default:
        break;
    }
    return rMsg.Base();
}

void QLXDlgButton::Click() {}
void QLXDlgButton::ClickDouble() {}

bool QLXDlgButton::Pressed(bool bState)
{
    return bState;
}

void QLXDlgButton::SetTitle(const TCHAR* pText)
{
    if (!::SetWindowText(Handle(), pText != nullptr ? pText : TEXT(""))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgButton::SetTitle()"), TEXT("Unable to set title"));
    }
}

void QLXDlgButton::CheckSet(int iState)
{
    ::SendMessage(Handle(), BM_SETCHECK, static_cast<WPARAM>(iState), 0);
}

void QLXDlgButton::StateSet(bool bState)
{
    ::SendMessage(Handle(), BM_SETSTATE, bState ? TRUE : FALSE, 0);
}

QLXDlgButtonEnd::QLXDlgButtonEnd(const TCHAR* pCaption, int iValue, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgButton(pCaption, pTip, iHelp), iResult(iValue)
{
    pName = TEXT("QLXDlgButtonEnd");
}

void QLXDlgButtonEnd::Click()
{
    if (pDlg == nullptr)
        return;
    HWND hDialog = pDlg->Handle();
    pDlg->ValueGet();
    // A failed validation keeps the dialog open with the values stored.
    if (iResult != 0 && !pDlg->Validate(true))
        return;
    if (pDlg->IsModal())
        pDlg->Term();
    pDlg->EndDialog(hDialog, iResult);
}

QLXDlgButtonClose::QLXDlgButtonClose(const TCHAR* pCaption, int iValue, const TCHAR* pTip, DWORD iHelp)
    : QLXDlgButtonEnd(pCaption, iValue, pTip, iHelp)
{
    pName = TEXT("QLXDlgButtonClose");
    bDefault = true;
}

QLXDlgIcon::QLXDlgIcon(const TCHAR* pIconName)
{
    pName = QLXStrDup(pIconName);
    hIcon = ::LoadIcon(QLXWinInstance(), pName);
    if (hIcon == nullptr) {
        const QLXOSCode e = QLXLastError();
        QLXFatalError* pError =
            new QLXFatalError(e, TEXT("QLXDlgIcon::QLXDlgIcon()"), TEXT("Unable to load icon: %s"), pName);
        delete[] pName;
        pName = nullptr;
        throw pError;
    }
}

QLXDlgIcon::~QLXDlgIcon()
{
    delete[] pName;
}
