// Asks for the user name and password a proxy server wants.  The password
// field shows no characters, and both buffers are wiped when the dialog goes.
#pragma once

#include "framework/ui/QLXDlg.h"

class QLXDlgProxyAuthenticate : public QLXDlg {
public:
    static constexpr int TextChars = 256;

    explicit QLXDlgProxyAuthenticate(QLXWin* pOwner);
    ~QLXDlgProxyAuthenticate() override;
    void Init() override;

    // Valid after Run returned 1 ("Authenticate").
    const wchar_t* UserName() const noexcept { return tUserName; }
    const wchar_t* Password() const noexcept { return tPassword; }

private:
    wchar_t tUserName[TextChars];
    wchar_t tPassword[TextChars];
};
