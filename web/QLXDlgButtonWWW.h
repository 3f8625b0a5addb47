// A push button that opens a web page in a browser window of its own: the
// help buttons of the pages.  Every click opens one more window; the button
// keeps no hold on the windows it opened.
#pragma once

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlgButton.h"

class QLXDlgButtonWWW : public QLXDlgButton {
public:
    QLXDlgButtonWWW(const TCHAR* pWindowTitle, const TCHAR* pCaption, const TCHAR* pURL,
                    const TCHAR* pToolTip = nullptr, DWORD iId = 0);

    // Opens the page in a new browser window.
    void Click() override;

    const QLXString& WindowTitle() const noexcept { return tWindowTitle; }
    const QLXString& PageCaption() const noexcept { return tCaption; }
    const QLXString& URL() const noexcept { return tURL; }

private:
    QLXString tWindowTitle;
    QLXString tCaption;
    QLXString tURL;
};
