/*
 * Builds a login dialog whose two text fields work on buffers inside the dialog object, so the
 * entered text lives no longer than the dialog.
 */
#include "web/QLXDlgProxyAuthenticate.h"

#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgFieldValue.h"

QLXDlgProxyAuthenticate::QLXDlgProxyAuthenticate(QLXWin* pOwner)
    : QLXDlg(L"Authenticate to Proxy Server", pOwner)
{
    ::SecureZeroMemory(tUserName, sizeof(tUserName));
    ::SecureZeroMemory(tPassword, sizeof(tPassword));
}

// SecureZeroMemory is not optimised away, as a memset of a dying buffer may be.
QLXDlgProxyAuthenticate::~QLXDlgProxyAuthenticate()
{
    ::SecureZeroMemory(tUserName, sizeof(tUserName));
    ::SecureZeroMemory(tPassword, sizeof(tPassword));
}

void QLXDlgProxyAuthenticate::Init()
{
    // A repeated Init must not add the fields and buttons twice.
    if (!Items().empty()) {
        QLXDlg::Init();
        return;
    }
    // Labels end at column 12, the fields follow.
    AddString(0, 12, L"User Name: ", tUserName, 32, TextChars);
    auto* pPassword = static_cast<QLXDlgString*>(AddString(1, 12, L"Password: ", tPassword, 32, TextChars));
    pPassword->bPassword = true;
    Add(2, 12, new QLXDlgButtonClose(L"Authenticate", 1));
    Add(2, 28, new QLXDlgButtonEnd(L"Cancel", 0));
    QLXDlg::Init();
}
