#include "web/QLXHTMLViewPopup.h"

#include <algorithm>
#include <vector>

#include "framework/core/QLXErrorLog.h"

namespace {

std::vector<QLXHTMLViewPopup*>& Popups()
{
    static std::vector<QLXHTMLViewPopup*> v;
    return v;
}

} // namespace

QLXHTMLViewPopup::QLXHTMLViewPopup(const TCHAR* pWindowTitle, const TCHAR* pURL)
{
    // Hiding the bars is cosmetic: a browser without such a bar to hide
    // (Wine's answers "not implemented") still shows the page.
    QLXRunLogged(TEXT("QLXHTMLViewPopup::QLXHTMLViewPopup()"), [&] { AddressBarSet(false); });
    QLXRunLogged(TEXT("QLXHTMLViewPopup::QLXHTMLViewPopup()"), [&] { MenuBarSet(false); });
    if (pWindowTitle != nullptr && *pWindowTitle != 0)
        TitleSet(pWindowTitle);
    Navigate(pURL);
    VisibleSet(true);
    WindowTopMost();
}

QLXHTMLViewPopup::~QLXHTMLViewPopup()
{
    auto& v = Popups();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

QLXHTMLViewPopup* QLXHTMLViewPopup::Open(const TCHAR* pWindowTitle, const TCHAR* pURL)
{
    // the windows the user closed since the last one opened
    std::vector<QLXHTMLViewPopup*> vClosed;
    for (QLXHTMLViewPopup* p : Popups())
        if (p->Quit())
            vClosed.push_back(p);
    for (QLXHTMLViewPopup* p : vClosed)
        delete p;
    auto* p = new QLXHTMLViewPopup(pWindowTitle, pURL);
    Popups().push_back(p);
    return p;
}

void QLXHTMLViewPopup::CloseAll() noexcept
{
    while (!Popups().empty())
        QLXRunLogged(TEXT("QLXHTMLViewPopup::CloseAll()"), [] { delete Popups().back(); });
}
