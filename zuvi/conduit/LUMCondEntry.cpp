/*
 * Answers HotSync Manager's calls: it reports the conduit's name and version, lets the user choose
 * the next action and runs a synchronisation. The functions behind the exports first call
 * lumcondInitConduit, which makes the shared application object from the module handle that
 * lumcondAttach stored, so the attach has to come first. Both configuration entries go through
 * RunDialog and write back only a confirmed choice. lumcondOpenConduit registers with the Sync
 * Manager, runs a LUMSyncZuvi and undoes its set-up in reverse, whether or not the run failed.
 */
#include "zuvi/conduit/LUMCondEntry.h"

#include <commctrl.h>

#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/ui/QLXProgress.h"
#include "zuvi/conduit/DlgAction.h"
#include "zuvi/conduit/LUMSyncZuvi.h"

namespace {

const char* const kName = "LUMTRAK Conduit";

HINSTANCE gModule = nullptr;
volatile LONG gAttached = 0;
// Set by lumcondOpenConduit once registration has succeeded, and read through lumcondSyncHandle.
DWORD gSyncHandle = 0;

// Results HotSync Manager knows.
enum : long {
    kUnknownInfo = 4208,
    kBadSize = 4211,
    kNoArgument = 4212,
    kBadRequest = 4213,
    kNoSize = 4216,
    kBadType = 4217,
    kBadArgumentSize = 4218,
    kBadVersion = 4219,
};

// The name into a caller's buffer of iLength characters, always ended inside it.
void CopyName(char* pOut, size_t iLength)
{
    // With a length of 0, iLength - 1 would wrap to the largest size_t, and there is no byte for
    // the terminator.
    if (pOut == nullptr || iLength == 0)
        return;
    // The name has 15 characters: a buffer of 16 takes it whole, one of 8 gets the 7 characters
    // "LUMTRAK" and a zero at index 7.
    const size_t n = std::min(std::strlen(kName), iLength - 1);
    std::memcpy(pOut, kName, n);
    pOut[n] = 0;
}

// Runs the dialog on the block; true with the choice made on Ok.  A failure
// is shown and counts as a cancel.
bool RunDialog(const CfgConduitInfoType& rInfo, DWORD& rAction, DWORD& rPreference)
{
    // Handlers are tried in order, so the QLXFatalError one, which alone shows the location and
    // message, stands ahead of the general ones.
    try {
        std::unique_ptr<DlgAction> pDialog(new DlgAction(rInfo));
        // Any result but 1 leaves rAction and rPreference as the caller set them.
        if (pDialog->Run() != 1)
            return false;
        rAction = pDialog->ChosenAction();
        rPreference = pDialog->ChosenPreference();
        return true;
    } catch (QLXFatalError* pError) {
        pQLXApp->Error("%s: %s", pError->Location(), pError->Message());
        QLXErrorLogQuiet(pError);
    } catch (QLXError* pError) {
        pQLXApp->Error("Uncaught Exception");
        QLXErrorLogQuiet(pError);
    } catch (...) {
        pQLXApp->Error("Uncaught Exception");
    }
    return false;
}

} // namespace

void lumcondAttach(HINSTANCE hModule) noexcept
{
    gModule = hModule;
    ::InterlockedIncrement(&gAttached);
}

void lumcondDetach() noexcept
{
    // The object is null when the library is unloaded before anything called lumcondInitConduit.
    if (::InterlockedDecrement(&gAttached) == 0 && pQLXApp != nullptr) {
        delete pQLXApp;
        pQLXApp = nullptr;
    }
}

void lumcondInitConduit()
{
    // An application object that already exists is kept, so repeated calls cost only this test.
    if (pQLXApp != nullptr)
        return;
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&init);
    // Static, so the pointer handed to QLXApp stays valid after this function returns.
    static char empty[1] = {0};
    pQLXApp = new QLXApp(gModule, empty, 0);
    pQLXApp->TitleSet(kName);
}

DWORD lumcondSyncHandle() noexcept
{
    return gSyncHandle;
}

long lumcondGetConduitInfo(long iInfo, void* pRequest, void* pOut, DWORD* pSize)
{
    lumcondInitConduit();
    switch (iInfo) {
    case 0: {
        if (pRequest == nullptr)
            return kNoArgument;
        ConduitRequestInfoType request;
        // Copied rather than cast, so the caller's pointer needs no particular alignment.
        std::memcpy(&request, pRequest, sizeof(request));
        if (request.dwVersion != 1 || request.dwSize != sizeof(ConduitRequestInfoType))
            return kBadRequest;
        // A null pSize counts as length 0: nothing is written and the result is still 0.
        CopyName(static_cast<char*>(pOut), pSize != nullptr ? *pSize : 0);
        return 0;
    }
    case 1:
    case 2: {
        // The caller must announce exactly 4 bytes, the size of the DWORD copied below; a larger
        // buffer is refused too.
        if (pSize == nullptr || *pSize != 4 || pOut == nullptr)
            return kBadSize;
        const DWORD dwValue = iInfo == 1 ? 0x10000000u : 0u;
        std::memcpy(pOut, &dwValue, 4);
        return 0;
    }
    default:
        return kUnknownInfo;
    }
}

long lumcondGetConduitName(char* pName, WORD wLength)
{
    lumcondInitConduit();
    CopyName(pName, wLength);
    return 0;
}

DWORD lumcondGetConduitVersion()
{
    lumcondInitConduit();
    return 0x100;
}

long lumcondSubscriptionSupported()
{
    lumcondInitConduit();
    return 1;
}

long lumcondCfgConduit(long iType, void* pArgs, DWORD* pSize)
{
    lumcondInitConduit();
    if (pArgs == nullptr)
        return kNoArgument;
    if (pSize == nullptr)
        return kNoSize;
    if (iType != 0)
        return kBadType;
    // The size is tested twice: the caller's *pSize before any field of the block is read, then
    // the block's own dwSize once its version is known to be 1.
    if (*pSize != sizeof(CfgConduitInfoType))
        return kBadArgumentSize;
    auto& rInfo = *static_cast<CfgConduitInfoType*>(pArgs);
    if (rInfo.dwVersion != 1)
        return kBadVersion;
    if (rInfo.dwSize != sizeof(CfgConduitInfoType))
        return kBadArgumentSize;
    DWORD dwAction = 0, dwPreference = 0;
    // Only Ok changes the block. Cancel, or a dialog that failed, leaves syncNew and syncPref
    // alone and still returns 0.
    if (RunDialog(rInfo, dwAction, dwPreference)) {
        rInfo.syncNew = dwAction;
        rInfo.syncPref = dwPreference;
    }
    return 0;
}

long lumcondConfigureConduit(CSyncPreference& rPreference)
{
    lumcondInitConduit();
    CfgConduitInfoType info;
    std::memset(&info, 0, sizeof(info));
    info.dwVersion = 1;
    info.dwSize = sizeof(info);
    // This call brings no CfgConduitInfoType, so one is filled in for the dialog, which preselects
    // from syncTemporary. The preference 2 is the value ChosenPreference gives for a choice that
    // is not the default.
    info.syncPermanent = info.syncTemporary = info.syncNew = rPreference.m_SyncType;
    info.syncPref = 2;
    DWORD dwAction = 0, dwPreference = 0;
    if (RunDialog(info, dwAction, dwPreference)) {
        rPreference.m_SyncType = dwAction;
        rPreference.m_SyncPref = dwPreference;
    }
    return 0;
}

long lumcondOpenConduit(QLXConduitProgress pProgress, CSyncProperties& rProperties)
{
    lumcondInitConduit();
    DWORD dwHandle = 0;
    // On failure nothing has been set up yet, so the code goes straight back.
    const long iRegistered = QLXSyncRegisterConduit(&dwHandle);
    if (iRegistered != 0)
        return iRegistered;
    gSyncHandle = dwHandle;
    // The course model's waits for a lock held elsewhere show their retries
    // ("Retry Access to File: %s", who holds it) in the framework's progress
    // window, on this thread's behalf: HotSync Manager's own display only
    // takes the progress texts.  The host's own hooks come back afterwards.
    const QLXFileProgressHook previousProgress = QLXFileProgressHookGet();
    const QLXFileLogErrHook previousLogErr = QLXFileLogErrHookGet();
    // Has to follow both Get calls: afterwards the hooks in place are no longer the host's.
    QLXThrWindowsInstall(nullptr);
    long iResult = 0;
    try {
        // The pointer lives inside the try block, so the synchronisation object is destroyed, and
        // its log closed, while the progress hooks and the registration are still in place.
        std::unique_ptr<LUMSyncZuvi> pSync(new LUMSyncZuvi(dwHandle, rProperties, pProgress));
        pSync->Execute();
        // HotSync Manager shows a failed synchronisation in its log
        if (pSync->Failed())
            iResult = -1;
    } catch (...) {
        // The synchronisation object could not be made (its log, say): no
        // action ran.  The HotSync log and the error log say why.
        QLXError* pError = QLXErrorCurrent(TEXT("lumcond:OpenConduit()"), TEXT("Uncaught Exception"));
        char aLine[1024];
        QLXFormatA(aLine, sizeof(aLine), "Failure LUMTRAK Error: %s, %s", pError->Location(), pError->Message());
        LogAddFormattedEntry(-1, 0, aLine);
        QLXErrorLogQuiet(pError);
        iResult = -1;
    }
    QLXFileProgressHookSet(&previousProgress);
    QLXFileLogErrHookSet(&previousLogErr);
    // Reached after a caught failure too, since the handler above lets nothing out. A failed
    // unregistration is returned in place of iResult.
    const long iUnregistered = QLXSyncUnregisterConduit(dwHandle);
    if (iUnregistered != 0)
        return iUnregistered;
    gSyncHandle = 0;
    return iResult;
}
