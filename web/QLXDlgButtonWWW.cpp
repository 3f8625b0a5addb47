/*
 * Stores title, caption and address as strings of its own, null becoming empty, and hands title
 * and address to QLXHTMLViewPopup::Open at each click.
 */
#include "web/QLXDlgButtonWWW.h"

#include "web/QLXHTMLViewPopup.h"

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
    QLXHTMLViewPopup::Open(tWindowTitle.c_str(), tURL.c_str());
}
