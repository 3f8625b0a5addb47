// Task-bar icons of the application object.  They live here, not in the core,
// because the icons and the window that receives their notices are toolkit
// objects.
#include <windows.h>
#include <shellapi.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXWin.h"

namespace {

UINT gNextCallbackMessage = 1024;

void FillNotify(NOTIFYICONDATA& rData, HWND hWnd, UINT uId)
{
    ZeroMemory(&rData, sizeof(rData));
    rData.cbSize = sizeof(rData);
    rData.hWnd = hWnd;
    rData.uID = uId;
}

} // namespace

void QLXApp::TaskBarAdd(UINT uId, const TCHAR* pTip, const TCHAR* pIconName, UINT uCallbackMessage, QLXWin* pWindow)
{
    static const TCHAR* const kLocation = TEXT("QLXApp::TaskBarAdd()");
    if (pTaskBarWin != nullptr && pWindow != nullptr && pWindow != pTaskBarWin)
        throw new QLXFatalError(kLocation, TEXT("Mismatched task bar windows"));
    if (pTaskBarWin == nullptr)
        pTaskBarWin = pWindow;
    if (pTaskBarWin == nullptr) {
        pTaskBarWin = new QLXWin();
        pTaskBarWin->Create();
    }
    if (uCallbackMessage == 0)
        uCallbackMessage = gNextCallbackMessage++;

    auto* pLoaded = new QLXDlgIcon(pIconName);
    auto* pIcon = new QLXAppTaskBarIcon();
    pIcon->uId = uId;
    pIcon->pIcon = pLoaded;
    pIcon->uCallbackMessage = uCallbackMessage;
    auto it = mTaskBarIcons.find(uId);
    if (it != mTaskBarIcons.end()) {
        delete it->second->pIcon;
        delete it->second;
    }
    mTaskBarIcons[uId] = pIcon;

    NOTIFYICONDATA data;
    FillNotify(data, pTaskBarWin->Handle(), uId);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = uCallbackMessage;
    data.hIcon = pIcon->pIcon->Handle();
    // the tip shows at most 63 characters
    lstrcpyn(data.szTip, pTip != nullptr ? pTip : TEXT(""), 64);
    if (!::Shell_NotifyIcon(NIM_ADD, &data))
        throw new QLXFatalError(kLocation, TEXT("Unable to add task bar icon: %d"), static_cast<int>(uId));
}

void QLXApp::TaskBarDelete(UINT uId)
{
    NOTIFYICONDATA data;
    FillNotify(data, pTaskBarWin != nullptr ? pTaskBarWin->Handle() : nullptr, uId);
    if (!::Shell_NotifyIcon(NIM_DELETE, &data))
        throw new QLXFatalError(TEXT("QLXApp::TaskBarDelete()"), TEXT("Unable to delete task bar icon: %d"),
                                static_cast<int>(uId));
    auto it = mTaskBarIcons.find(uId);
    if (it != mTaskBarIcons.end()) {
        delete it->second->pIcon;
        delete it->second;
        mTaskBarIcons.erase(it);
    }
}
