#include "framework/ui/QLXDlgButtonCall.h"

#include <utility>

QLXDlgButtonCall::QLXDlgButtonCall(const TCHAR* pCaption, Callback fOnClick, const TCHAR* pToolTip, DWORD iHelpId)
    : QLXDlgButton(pCaption, pToolTip, iHelpId), fOnClick(std::move(fOnClick))
{
}

void QLXDlgButtonCall::Click()
{
    if (fOnClick)
        fOnClick(QLXDlgButtonClick{*this, false});
}

void QLXDlgButtonCall::ClickDouble()
{
    if (fOnClick)
        fOnClick(QLXDlgButtonClick{*this, true});
}
