// The HotSync programming interface stand-in (HSAPI): whether HotSync
// Manager runs, and its restart with new settings, counted in hotsync.ini
// ([HotSync] Restarts).  A second build (QLXHsApiBare.def) lacks
// HsRefreshConduitInfo, as an older interface does.
#include <windows.h>

#include <string>

#include "platform/hotsync/QLXHandheld.h"
#include "platform/hotsync/QLXZuviDesktop.h"

extern "C" {

DWORD WINAPI HsCheckApiStatus()
{
    return static_cast<DWORD>(qlxhh::Answer("HSAPI", "HsCheckApiStatus", "", [] { return 0L; }));
}

DWORD WINAPI HsRefreshConduitInfo()
{
    return static_cast<DWORD>(qlxhh::Answer("HSAPI", "HsRefreshConduitInfo", "", [] { return 0L; }));
}

DWORD WINAPI HsSetAppStatus(int iStatus, DWORD dwFlags)
{
    return static_cast<DWORD>(qlxhh::Answer("HSAPI", "HsSetAppStatus",
                                            std::to_string(iStatus) + " " + std::to_string(dwFlags), [&]() -> long {
        if (iStatus != 2)
            return -1;
        const long n = std::strtol(qlxhh::Setting("HotSync", "Restarts").c_str(), nullptr, 10);
        qlxhh::SettingSet("HotSync", "Restarts", std::to_string(n + 1).c_str());
        return 0;
    }));
}

} // extern "C"
