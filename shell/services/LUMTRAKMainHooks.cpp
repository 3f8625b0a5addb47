#include "shell/services/LUMTRAKMainHooks.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/data/QLXCDORecordSet.h"
#include "shell/services/LUMTRAKDemoCourses.h"
#include "web/CheckForUpdates.h"

QLXString tLUMTRAKReportName;
bool bLUMTRAKShowIds = false;
bool bLUMTRAKDLLsRegistered = false;
QLXCDBurn* pLUMTRAKCDBurn = nullptr;

namespace {

LUMTRAKMainHooks Defaults()
{
    LUMTRAKMainHooks h;
    h.fCheckForUpdatesRun = [](bool) { lumtrakCheckForUpdatesRun(); };
    h.fUpdateServerSet = [](const TCHAR* pHost) { lumtrakUpdateServerSet(pHost); };
    h.fReportEngineProbe = [] { delete new QLXCDORecordSet; };
    h.fRegisterServerDll = [](const TCHAR* pLibrary, bool bRegister) { lumtrakRegisterServerDll(pLibrary, bRegister); };
    h.f7Init = [](LUMTRAKConfiguration&) {};
    h.f7Term = [] {};
    h.f9Init = [] {};
    h.f9Term = [] {};
    h.fxInit = [](LUMTRAKConfiguration&, bool) {};
    h.fxTerm = [] {};
    h.fyInit = [](LUMTRAKConfiguration&, bool) {};
    h.fyTerm = [] {};
    h.fExecuteCrossWalk = [](LUMTRAKCourse&, const TCHAR*, int, int, int) {};
    h.fExecuteCrossWalkSummary = [](const std::vector<QLXString>&, const TCHAR*) {};
    h.fCommonControlsCurrent = [] { return QLXApp::DLLVersion(TEXT("comctl32.dll"), 5, 0); };
    h.fInstallDemoCourses = [] { lumtrakInstallDemoCourses(); };
    return h;
}

} // namespace

LUMTRAKMainHooks& lumtrakMainHooks()
{
    // made on first use, by whichever comes first: the program's start-up
    // installing the parts, or a test
    static LUMTRAKMainHooks gHooks = Defaults();
    return gHooks;
}

std::vector<const TCHAR*> lumtrakMainHooksUnfilled()
{
    // An entry still holds its default while it holds that lambda's type.
    const LUMTRAKMainHooks tDefaults = Defaults();
    const LUMTRAKMainHooks& h = lumtrakMainHooks();
    std::vector<const TCHAR*> v;
#define LUMTRAK_HOOK_FILLED(f)                                 \
    if (h.f.target_type() == tDefaults.f.target_type())       \
        v.push_back(TEXT(#f));
    LUMTRAK_HOOK_FILLED(f7Init)
    LUMTRAK_HOOK_FILLED(f7Term)
    LUMTRAK_HOOK_FILLED(f9Init)
    LUMTRAK_HOOK_FILLED(f9Term)
    LUMTRAK_HOOK_FILLED(fxInit)
    LUMTRAK_HOOK_FILLED(fxTerm)
    LUMTRAK_HOOK_FILLED(fyInit)
    LUMTRAK_HOOK_FILLED(fyTerm)
    LUMTRAK_HOOK_FILLED(fExecuteCrossWalk)
    LUMTRAK_HOOK_FILLED(fExecuteCrossWalkSummary)
#undef LUMTRAK_HOOK_FILLED
    return v;
}

void lumtrakMainHooksReset()
{
    lumtrakMainHooks() = Defaults();
}

void lumtrakWipeString(TCHAR* pText) noexcept
{
    if (pText == nullptr)
        return;
    // volatile: the clearing is not optimised away as a dead store
    for (volatile TCHAR* p = pText; *p != 0; ++p)
        *p = 0;
}

void lumtrakRegisterServerDll(const TCHAR* pLibrary, bool bRegister) noexcept
{
    // The system folder, then the program's folder: never the search path,
    // so a copy in the current folder is never run.
    HMODULE h = QLXDLLLoadLibrary(pLibrary);
    if (reinterpret_cast<UINT_PTR>(h) < 32)
        return;
    using ServerFn = HRESULT(WINAPI*)();
    auto pEntry = reinterpret_cast<ServerFn>(
        reinterpret_cast<void*>(::GetProcAddress(h, bRegister ? "DllRegisterServer" : "DllUnregisterServer")));
    if (pEntry != nullptr)
        pEntry();
    ::FreeLibrary(h);
}
