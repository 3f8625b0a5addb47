/*
 * Keeps an application object's notification icons in a state object hung on it and made at first
 * use. Adding settles the shared window, swaps the map entry and then registers with the shell;
 * deleting goes to the shell first and to the map after. The window handle and the id together
 * name an icon to the shell, so both paths fill them in through the same helper.
 */
#include "framework/ui/QLXAppTaskBar.h"

#include <windows.h>
#include <shellapi.h>

#include <map>

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXWin.h"

namespace {

// A message number given by the caller does not advance this counter.
UINT gNextCallbackMessage = 1024;

void FillNotify(NOTIFYICONDATA& rData, HWND hWnd, UINT uId)
{
    ZeroMemory(&rData, sizeof(rData));
    rData.cbSize = sizeof(rData);
    rData.hWnd = hWnd;
    rData.uID = uId;
}

// The map owns each entry and the QLXDlgIcon inside it.
struct TaskBarState : QLXAppExtension {
    ~TaskBarState() override
    {
        for (auto& [uId, pIcon] : mIcons) {
            delete pIcon->pIcon;
            delete pIcon;
        }
    }
    QLXWin* pWin = nullptr;
    std::map<UINT, QLXAppTaskBarIcon*> mIcons;
};

TaskBarState& State(QLXApp& rApp)
{
    std::unique_ptr<QLXAppExtension>& p = rApp.TaskBarState();
    if (!p)
        p = std::make_unique<TaskBarState>();
    // The cast is unchecked: the slot must hold nothing but a TaskBarState.
    return static_cast<TaskBarState&>(*p);
}

} // namespace

QLXAppTaskBarIcon::~QLXAppTaskBarIcon() = default;

void QLXAppTaskBarAdd(QLXApp& rApp, UINT uId, const TCHAR* pTip, const TCHAR* pIconName, UINT uCallbackMessage,
                      QLXWin* pWindow)
{
    static const TCHAR* const kLocation = TEXT("QLXApp::TaskBarAdd()");
    TaskBarState& rState = State(rApp);
    QLXWin*& pTaskBarWin = rState.pWin;
    std::map<UINT, QLXAppTaskBarIcon*>& mTaskBarIcons = rState.mIcons;
    if (pTaskBarWin != nullptr && pWindow != nullptr && pWindow != pTaskBarWin)
        throw new QLXFatalError(kLocation, TEXT("Mismatched task bar windows"));
    // The first window stays for good; later calls may pass null or that same window.
    if (pTaskBarWin == nullptr)
        pTaskBarWin = pWindow;
    if (pTaskBarWin == nullptr) {
        pTaskBarWin = new QLXWin();
        pTaskBarWin->Create();
    }
    if (uCallbackMessage == 0)
        uCallbackMessage = gNextCallbackMessage++;

    // Loaded before the old entry is deleted, so if this throws the map is unchanged.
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
    QLXStrCopy(data.szTip, 64, pTip);
    if (!::Shell_NotifyIcon(NIM_ADD, &data)) {
        // Read at once, before building the exception can change the thread's last error.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, kLocation, TEXT("Unable to add task bar icon: %d"), static_cast<int>(uId));
    }
}

void QLXAppTaskBarDelete(QLXApp& rApp, UINT uId)
{
    TaskBarState& rState = State(rApp);
    QLXWin* pTaskBarWin = rState.pWin;
    std::map<UINT, QLXAppTaskBarIcon*>& mTaskBarIcons = rState.mIcons;
    NOTIFYICONDATA data;
    FillNotify(data, pTaskBarWin != nullptr ? pTaskBarWin->Handle() : nullptr, uId);
    // On failure this throws before the map is touched, so the entry stays.
    if (!::Shell_NotifyIcon(NIM_DELETE, &data)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXApp::TaskBarDelete()"), TEXT("Unable to delete task bar icon: %d"),
                                static_cast<int>(uId));
    }
    auto it = mTaskBarIcons.find(uId);
    if (it != mTaskBarIcons.end()) {
        delete it->second->pIcon;
        delete it->second;
        mTaskBarIcons.erase(it);
    }
}
