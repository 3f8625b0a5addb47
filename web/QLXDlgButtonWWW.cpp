#include "web/QLXDlgButtonWWW.h"

#include "framework/core/QLXApp.h"

namespace {

QLXDlgButtonWWWPopupFn pPopup = nullptr;

} // namespace

QLXDlgButtonWWWPopupFn QLXDlgButtonWWWPopupSeamSet(QLXDlgButtonWWWPopupFn pMake) noexcept
{
    QLXDlgButtonWWWPopupFn p = pPopup;
    pPopup = pMake;
    return p;
}

QLXDlgButtonWWW::QLXDlgButtonWWW(const TCHAR* pWindowTitle, const TCHAR* pCaption, const TCHAR* pURL,
                                 const TCHAR* pToolTip, DWORD iId)
    : QLXDlgButton(pCaption, pToolTip, iId), tWindowTitle(pWindowTitle != nullptr ? pWindowTitle : TEXT("")),
      tCaption(pCaption != nullptr ? pCaption : TEXT("")), tURL(pURL != nullptr ? pURL : TEXT(""))
{
    // The button shows the caption it owns, not the caller's text.
    pTitle = tCaption.c_str();
}

void QLXDlgButtonWWW::Click()
{
    if (pPopup == nullptr) {
        QLXAppInfoBox(TEXT("%s is not available yet"), tWindowTitle.empty() ? TEXT("Help") : tWindowTitle.c_str());
        return;
    }
    pPopup(tWindowTitle.c_str(), tCaption.c_str(), tURL.c_str());
}
