// A help page in a browser window of its own: shown at once, without
// address bar and menu bar, and left to the user, who closes it.
#pragma once

#include "web/QLXHTMLView.h"

class QLXHTMLViewPopup : public QLXHTMLView {
public:
    // Sets the bars, the title (an empty one leaves the page's own),
    // navigates, shows and raises the window; returns without waiting.
    // A bar the browser cannot hide is logged; any other failing call
    // throws its error.
    QLXHTMLViewPopup(const TCHAR* pWindowTitle, const TCHAR* pURL);
    ~QLXHTMLViewPopup() override;

    // Opens one more window; the popups live until the user closes them
    // (a closed one is freed when the next one opens) or the process ends.
    static QLXHTMLViewPopup* Open(const TCHAR* pWindowTitle, const TCHAR* pURL);
    // Closes and frees every popup still open.
    static void CloseAll() noexcept;

    void BeforeNavigate2(IDispatch*, const TCHAR*, long, const TCHAR*, VARIANT*, const TCHAR*, VARIANT_BOOL*) override
    {
    }
    void DocumentComplete(IDispatch*, const TCHAR*) override {}
    void NavigateComplete2(IDispatch*, const TCHAR*) override {}
    void OnQuit() override { bQuit = true; }
    bool Quit() const noexcept { return bQuit; }

private:
    bool bQuit = false;
};
