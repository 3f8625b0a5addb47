// The HotSync conduit library, loaded by HotSync Manager: its entry point,
// the objects made when it is loaded and its seven exports.
#include <windows.h>

#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXLog.h"
#include "framework/ui/QLXWin.h"
#include "zuvi/conduit/LUMCondEntry.h"

namespace {

struct ConduitStatics {
    // this library's own event source: its errors are logged under its name
    ConduitStatics() { pQLXLog = new QLXLog(TEXT("LUMTRAK Conduit")); }
} gConduitStatics;

// the window object the framework's progress and error-list windows refer to
QLXWin gConduitWindow(TEXT("LUMTRAK Conduit"));

// Nothing thrown leaves an export into HotSync Manager.
template <class R, class F>
R Guarded(R iFailed, F&& f) noexcept
{
    try {
        return f();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumcond"), TEXT("Uncaught Exception")));
        return iFailed;
    }
}

} // namespace

extern "C" {

long CfgConduit(long iType, void* pArgs, DWORD* pSize)
{
    return Guarded(0L, [&] { return lumcondCfgConduit(iType, pArgs, pSize); });
}

long ConfigureConduit(CSyncPreference& rPreference)
{
    return Guarded(0L, [&] { return lumcondConfigureConduit(rPreference); });
}

long GetConduitInfo(long iInfo, void* pRequest, void* pOut, DWORD* pSize)
{
    return Guarded(-1L, [&] { return lumcondGetConduitInfo(iInfo, pRequest, pOut, pSize); });
}

long GetConduitName(char* pName, WORD wLength)
{
    return Guarded(-1L, [&] { return lumcondGetConduitName(pName, wLength); });
}

DWORD GetConduitVersion()
{
    return Guarded(static_cast<DWORD>(0x100), [&] { return lumcondGetConduitVersion(); });
}

long OpenConduit(QLXConduitProgress pProgress, CSyncProperties& rProperties)
{
    return Guarded(-1L, [&] { return lumcondOpenConduit(pProgress, rProperties); });
}

long SubscriptionSupported()
{
    return Guarded(1L, [&] { return lumcondSubscriptionSupported(); });
}

} // extern "C"

BOOL WINAPI DllMain(HINSTANCE hModule, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        lumcondAttach(hModule);
    else if (dwReason == DLL_PROCESS_DETACH)
        lumcondDetach();
    return TRUE;
}
