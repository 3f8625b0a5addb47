/*
 * Registers a HotSync conduit and its notifier and queues a handheld program for a user's next
 * HotSync, or removes the conduit and the notifier again. condinstMain() parses the command line
 * into file-level flags and runs Install::Exec(), which first loads the Zuvi libraries that the
 * later steps call. The steps note in gState what they have changed, and when one throws,
 * InstallState::Rollback() uses those notes to undo the registration. The flags and gState are
 * shared by the whole program, so the code handles one run at a time.
 */
#include "zuvi/installer/CondInst.h"

#include <objbase.h>

#include <cstring>
#include <exception>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include <cstdio>

#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXLog.h"
#include "framework/files/QLXWinFile.h"
#include "zuvi/installer/DlgSelectUser.h"

namespace {

constexpr const char* kCreator = "LUM*";
constexpr const char* kConduitFile = "LUMCond.dll";
constexpr const char* kNotifierFile = "LUMNotif.dll";
constexpr const char* kPrcFile = "LUMTRAK.prc";
constexpr const char* kDirectory = "LUMTRAK";
constexpr const char* kTitle = "LUMTRAK Files";
constexpr DWORD kPriority = 2;

// The command line's state.
bool gInstall = false;
// Turns on the traces from Verbose() and the result messages in UninstallConduitNotifier().
bool gVerbose = false;
bool gMsi = false;

// Reset at the start of a run, set by the install and uninstall steps as they succeed, and read by
// Rollback().
InstallState gState;
std::string gDirectory;  // the tests' folder, empty for the program's own

// Does nothing without -debug or before the application object exists. Being noexcept, it can be
// called from the destructor of Traced.
void Verbose(const char* pFormat, const char* pLocation, const char* pValue = nullptr) noexcept
{
    if (gVerbose && pQLXApp != nullptr)
        pQLXApp->Debug(pFormat, pLocation, pValue);
}

// A trace box before and after one step: "%s ..." and "... %s".
class Traced {
public:
    // Notes how many exceptions are in flight at the start. The destructor compares that number
    // instead of testing for zero, so a step begun while another exception unwinds is still judged
    // by its own outcome. The location is kept as a pointer and must outlive the object.
    Traced(const char* pLocationIn, const char* pOpen = "%s ...")
        : pLocation(pLocationIn), iUncaught(std::uncaught_exceptions())
    {
        Verbose(pOpen, pLocation);
    }
    // No closing trace for a step that failed.
    ~Traced()
    {
        if (std::uncaught_exceptions() == iUncaught)
            Verbose("... %s", pLocation);
    }
    // A copy would write the closing trace a second time.
    Traced(const Traced&) = delete;
    Traced& operator=(const Traced&) = delete;

private:
    const char* pLocation;
    int iUncaught;
};

// A drive or network path: only such a HotSync folder is searched, so that a
// bare answer never makes a name of the current folder.
bool IsFullFolder(const std::string& s)
{
    // Two leading separators mark a network path such as \\server\share\.
    if (s.size() >= 2 && (s[0] == '\\' || s[0] == '/') && (s[1] == '\\' || s[1] == '/'))
        return true;
    // "C:\HotSync\" passes. "C:HotSync\" fails, because without a separator after the colon it
    // depends on the current folder of that drive.
    return s.size() >= 3 && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
}

// The library in HotSync Manager's folder when it is there, else in ours.
std::string LibraryPath(const std::string& sHotSync, const char* pName)
{
    // sHotSync already ends in a separator, since FindDLLs() cuts it just behind one; our own
    // folder needs the backslash added.
    if (!sHotSync.empty() && QLXWinFile::Exists((sHotSync + pName).c_str()))
        return sHotSync + pName;
    return Install::GetCurrentDirectory() + "\\" + pName;
}

// Parses the switches without regard to letter case. Of -Install and -Uninstall the last one given
// wins, and with neither the run uninstalls. Automatic, Custom and Repair are accepted without
// effect; another word is reported, and parsing goes on.
void ProcessArgs(const char* pCommandLine)
{
    gInstall = false;
    gVerbose = false;
    gMsi = false;
    int n = 0;
    char** ppArgs = QLXCommandLineToArgv(pCommandLine, &n);
    try {
        for (int i = 0; i < n; i++) {
            const char* p = ppArgs[i];
            if (_stricmp(p, "-Install") == 0)
                gInstall = true;
            else if (_stricmp(p, "-Uninstall") == 0)
                gInstall = false;
            else if (_stricmp(p, "-debug") == 0)
                gVerbose = true;
            else if (_stricmp(p, "-msi") == 0)
                gMsi = true;
            else if (_stricmp(p, "Automatic") != 0 && _stricmp(p, "Custom") != 0 && _stricmp(p, "Repair") != 0)
                pQLXApp->Debug("Illegal Argument: %s", p);
        }
    } catch (...) {
        // The argument array has to be freed on this path too, before the error goes on.
        QLXCommandLineFree(ppArgs);
        throw;
    }
    QLXCommandLineFree(ppArgs);
}

void InstallZuviApp()
{
    // A fresh state keeps Rollback() from undoing something that an earlier run in the same
    // process did.
    gState = InstallState();
    std::unique_ptr<Install> pInstall(new Install());
    pInstall->Exec(gInstall);
}

// Called from the handlers of condinstMain(), where a second exception could not be handled;
// without a log the message is dropped.
void Log(const char* pLocation, const char* pMessage) noexcept
{
    if (pQLXLog != nullptr)
        pQLXLog->Error("%s: %s", pLocation, pMessage);
}

} // namespace

// Gives the live state and not a copy, so later steps change what the caller sees.
InstallState& condinstState() noexcept
{
    return gState;
}

void condinstDirectorySet(const char* pFolder)
{
    // A null or empty folder goes back to the program's own.
    gDirectory = pFolder != nullptr ? pFolder : "";
}

// The callers add the backslash themselves before a file name.
std::string Install::GetCurrentDirectory()
{
    if (!gDirectory.empty())
        return gDirectory;
    return QLXApp::Directory();
}

void InstallState::Rollback(bool bInstall, Install& rInstall) noexcept
{
    // Each undo step is quiet; what it raises is dropped after logging, since the
    // run's own error is the one to show.
    auto undo = [&](void (Install::*pStep)(bool)) {
        try {
            (rInstall.*pStep)(true);
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent("InstallState::Rollback()", "Uncaught exception"));
        }
    };
    // A copy is taken because the undo steps write to gState themselves, and the decisions below
    // must rest on the state at the time of the failure. For example, if a first install fails in
    // InstallPrc(), bCreatorInstalled leads to an uninstall alone; had there been an earlier
    // registration, an install follows it.
    const InstallState s = gState;
    if (bInstall) {
        // Whatever this install registered goes, also when it had removed an
        // earlier registration first: a half-set creator must not stay behind.
        // An earlier installation is then registered again, from this folder
        // (the conduit manager cannot tell what it held).
        if (s.bCreatorInstalled || s.bNotifierRegistered || s.bCreatorWasInstalled)
            undo(&Install::UninstallConduitNotifier);
        if (s.bCreatorWasInstalled)
            undo(&Install::InstallConduitNotifier);
    } else if (s.bConduitRemoved || s.bNotifierUnregistered) {
        // An uninstall can fail after it has removed something, for instance when HotSync Manager
        // cannot be restarted at its end; the registration is then put back.
        undo(&Install::InstallConduitNotifier);
    }
}

void Install::Exec(bool bInstall)
{
    const char* kLocation = "Install::Exec()";
    // -msi changes nothing but this trace of the user's name, which also needs -debug to appear.
    if (gMsi) {
        const std::string sUser = QLXApp::GetUserName();
        Verbose("%s: '%s'", kLocation, sUser.c_str());
    }
    // Stands outside the try block: nothing has been registered yet, so a failure here needs no
    // rollback.
    FindDLLs();
    try {
        if (bInstall) {
            // The user is chosen before the registration, so that cancelling the dialog leaves the
            // system as it was.
            ChooseUser();
            InstallConduitNotifier(false);
            InstallPrc();
            std::printf("CONDINST: conduit %s and notifier %s registered from %s; %s queued for %s's next HotSync\n",
                        kConduitFile, kNotifierFile, GetCurrentDirectory().c_str(), kPrcFile, UserName(iUser));
        } else {
            UninstallConduitNotifier(false);
            std::printf("CONDINST: conduit %s and notifier %s removed\n", kConduitFile, kNotifierFile);
        }
        std::fflush(stdout);
    } catch (...) {
        // Rollback() is noexcept and logs its own failures, so the error rethrown below is still
        // the one that stopped the run.
        InstallState::Rollback(bInstall, *this);
        throw;
    }
}

void Install::FindDLLs()
{
    const char* kLocation = "Install::FindDLLs()";
    Traced traced(kLocation);
    const std::string sOwn = GetCurrentDirectory() + "\\";
    // The copy beside the program is loaded first, just to ask where HotSync Manager is; the copy
    // in that folder replaces it below if there is one.
    pConduitManager.reset(new ConduitManager((sOwn + "CondMgr.dll").c_str()));
    char aPath[MAX_PATH] = {};
    int iSize = MAX_PATH;
    if (pConduitManager->CmGetHotSyncExecPath(aPath, &iSize) != 0)
        throw new QLXFatalError(kLocation, "Unable to determine HotSync path");
    // Makes sure the path is terminated even if the call filled the whole buffer.
    aPath[MAX_PATH - 1] = 0;
    std::string sHotSync = aPath;
    // "C:\Zuvi\Hotsync.exe" gives "C:\Zuvi\" with its separator. A bare "Hotsync.exe" gives an
    // empty folder, and the libraries are then taken from our own.
    const size_t iCut = sHotSync.find_last_of("\\/");
    sHotSync = iCut == std::string::npos ? std::string() : sHotSync.substr(0, iCut + 1);
    if (!IsFullFolder(sHotSync))
        sHotSync.clear();
    if (!sHotSync.empty() && QLXWinFile::Exists((sHotSync + "CondMgr.dll").c_str())) {
        // Reset on its own first, so that the old object is gone before the new one is built; a
        // single reset with the new object would have both alive for a moment.
        pConduitManager.reset();
        pConduitManager.reset(new ConduitManager((sHotSync + "CondMgr.dll").c_str()));
    }
    if (pConduitManager->CmGetLibVersion() < 2)
        throw new QLXFatalError(kLocation, "Please upgrade to version 4.0.1, or later, of Zuvi Desktop Software");
    Verbose("%s: condmgr: %s", kLocation, pConduitManager->Path());
    // The remaining libraries are each looked up on their own, so some may come from HotSync
    // Manager's folder and others from ours.
    pHotSyncManager.reset(new HotSyncManager(LibraryPath(sHotSync, "HSAPI.DLL").c_str()));
    Verbose("%s: hsapi: %s", kLocation, pHotSyncManager->Path());
    pInstallAide.reset(new InstallAide(LibraryPath(sHotSync, "InstAide.dll").c_str()));
    Verbose("%s: instaide: %s", kLocation, pInstallAide->Path());
    pUserManager.reset(new UserManager(LibraryPath(sHotSync, "UserData.dll").c_str()));
    Verbose("%s: userdata: %s", kLocation, pUserManager->Path());
}

// Both registration steps call this before they change anything, so a missing or failing HotSync
// Manager stops them early. It throws in quiet mode too.
void Install::CheckHotSyncStatus()
{
    const char* kLocation = "Install::CheckHotSyncStatus()";
    const DWORD dw = pHotSyncManager->HsCheckApiStatus();
    if (dw == static_cast<DWORD>(QLXHS_NOT_FOUND))
        throw new QLXFatalError(kLocation, "Unable to find HotSync Manager");
    if (dw != 0)
        throw new QLXFatalError(kLocation, "Error Checking HotSync Manager API: %ld", static_cast<long>(dw));
}

// Comes last in both registration steps, when the changes are already made. A failure throws even
// in quiet mode, so Exec() rolls back after it.
void Install::RefreshConduitInfo()
{
    const DWORD dw = pHotSyncManager->HsSetAppStatus(2, 0);
    if (dw != 0)
        throw new QLXFatalError("Install::RefreshConduitInfo()", "Unable to restart HotSync Manager: %s, %d", kCreator,
                                static_cast<int>(dw));
}

// Registers the creator, fills in its settings, registers the notifier and then restarts HotSync
// Manager. With bQuiet, used by Rollback(), failed settings are passed over so that as much as
// possible is put back.
void Install::InstallConduitNotifier(bool bQuiet)
{
    const char* kLocation = "Install::InstallConduitNotifier()";
    Traced traced(kLocation);
    const std::string sFolder = GetCurrentDirectory();
    Verbose("%s: Current Directory: %s", kLocation, sFolder.c_str());
    CheckHotSyncStatus();
    ConduitManager& cm = *pConduitManager;
    int r = cm.CmInstallCreator(kCreator, 1);
    if (r == QLXCM_CREATOR_IN_USE && !bQuiet) {
        // Set before the removal, so that Rollback() restores the earlier registration even if the
        // removal throws halfway.
        gState.bCreatorWasInstalled = true;
        UninstallConduitNotifier(true);
        r = cm.CmInstallCreator(kCreator, 1);
    }
    // In quiet mode neither error branch is taken, and the settings below are still attempted.
    if (r == 0)
        gState.bCreatorInstalled = true;
    else if (!bQuiet && r == QLXCM_CREATOR_IN_USE)
        throw new QLXFatalError(kLocation, "Creator Id Already In Use: %s", kCreator);
    else if (!bQuiet)
        throw new QLXFatalError(kLocation, "Error Installing Creator: %s, %d", kCreator, r);
    const std::string sConduit = sFolder + "\\" + kConduitFile;
    // The message has to hold one %s and one number, which receive the creator and the result.
    auto check = [&](int iResult, const char* pMessage) {
        if (iResult != 0 && !bQuiet)
            throw new QLXFatalError(kLocation, pMessage, kCreator, iResult);
    };
    // The creator's name is the full path of the conduit library, so that library has to stay in
    // this folder after the install.
    check(cm.CmSetCreatorName(kCreator, sConduit.c_str()), "Unable to set creator name: %s, %d");
    check(cm.CmSetCreatorDirectory(kCreator, kDirectory), "Unable to set creator directory: %s, %d");
    check(cm.CmSetCreatorFile(kCreator, ""), "Unable to set creator file: %s, %d");
    check(cm.CmSetCreatorRemote(kCreator, ""), "Unable to set creator remote: %s, %d");
    check(cm.CmSetCreatorTitle(kCreator, kTitle), "Unable to set cretor title: %s, %d");
    check(cm.CmSetCreatorUser(kCreator, ""), "Unable to set creator user: %s, %d");
    check(cm.CmSetCreatorPriority(kCreator, kPriority), "Unable to set creator priority: %s, %d");
    check(cm.CmSetCreatorInfo(kCreator, ""), "Unable to set creator info: %s, %d");
    const std::string sNotifier = sFolder + "\\" + kNotifierFile;
    r = cm.NmRegister(sNotifier.c_str());
    // A notifier that is already registered is accepted, but the flag stays false because this run
    // did not add it.
    if (r == 0)
        gState.bNotifierRegistered = true;
    else if (r != QLXNM_ALREADY_REGISTERED && !bQuiet)
        throw new QLXFatalError(kLocation, "Unable to install notifier: %s, %d", sNotifier.c_str(), r);
    RefreshConduitInfo();
}

// Removes the conduit and then the notifier. A failed removal is reported, or passed over in quiet
// mode, but does not throw, so the notifier is tried even when the conduit could not be removed.
void Install::UninstallConduitNotifier(bool bQuiet)
{
    const char* kLocation = "Install::UninstallConduitNotifier()";
    Traced traced(kLocation, "%s: ...");
    const std::string sFolder = GetCurrentDirectory();
    CheckHotSyncStatus();
    int r = pConduitManager->CmRemoveConduitByCreatorID(kCreator);
    if (gVerbose)
        pQLXApp->Error("%s: CmRemoveConduit: %d", kLocation, r);
    // Success is 1 for this call, while NmUnregister() below reports it as 0.
    if (r == 1)
        gState.bConduitRemoved = true;
    else if (!bQuiet)
        pQLXApp->Error("Unable to remove conduit: %s, %d", kCreator, r);
    // Built in the same way as in InstallConduitNotifier(), so the removal has to run with the
    // same folder to name the same notifier.
    const std::string sNotifier = sFolder + "\\" + kNotifierFile;
    r = pConduitManager->NmUnregister(sNotifier.c_str());
    if (gVerbose)
        pQLXApp->Error("%s: NmUnregister: %d, '%s'", kLocation, r, sNotifier.c_str());
    if (r == 0)
        gState.bNotifierUnregistered = true;
    else if (!bQuiet)
        pQLXApp->Error("Unable to unregister notifier: %s, %d", sNotifier.c_str(), r);
    RefreshConduitInfo();
}

// Fills two parallel lists, in which one index means the same user. Having no users is not an
// error here; ChooseUser() decides what to do with an empty list.
void Install::BuildUserList()
{
    const char* kLocation = "Install::BuildUserList()";
    vUserNames.clear();
    vUserIds.clear();
    for (WORD w = 0;; w++) {
        DWORD dwId = 0;
        const int r = pUserManager->UmGetUserID(w, &dwId);
        if (r == QLXUM_NO_USERS && w == 0)
            return;
        // The answer that no user stands at this index is the regular end of the list; another
        // non-zero result is an error.
        if (r != 0) {
            if (r != QLXUM_NO_USER_AT_INDEX)
                throw new QLXFatalError(kLocation, "Error Building User List: %s, %d", kCreator, r);
            return;
        }
        char aName[MAX_PATH] = {};
        WORD wSize = MAX_PATH;
        const int iName = pUserManager->UmGetUserName(dwId, aName, &wSize);
        if (iName < 0)
            throw new QLXFatalError(kLocation, "Unable to read user name: %s, %d, 0x%08x", kCreator, iName,
                                    static_cast<unsigned>(dwId));
        aName[MAX_PATH - 1] = 0;
        vUserNames.emplace_back(aName);
        vUserIds.push_back(dwId);
        // After index 0xFFFF the WORD counter would wrap to 0 and list the users again.
        if (w == 0xFFFF)
            return;
    }
}

void Install::ChooseUser()
{
    const char* kLocation = "Install::InstallPrc()";
    BuildUserList();
    if (UserCount() == 0)
        throw new QLXFatalError(kLocation, "No Zuvi Users Registered");
    // iUser is an index into the user lists. A single user is taken without asking.
    iUser = 0;
    if (UserCount() > 1) {
        DlgSelectUser dialog(*this);
        if (dialog.Run() != 1)
            throw new QLXFatalError(kLocation, "No User Selected for Zuvi OS App");
        iUser = dialog.Chosen();
    }
}

void Install::InstallPrc()
{
    const char* kLocation = "Install::InstallPrc()";
    Traced traced(kLocation);
    // Exec() has already chosen a user by now; this covers a call without that step.
    if (iUser < 0)
        ChooseUser();
    const std::string sPrc = GetCurrentDirectory() + "\\" + kPrcFile;
    const int r = pInstallAide->PltInstallFile(UserName(iUser), sPrc.c_str());
    // A program that is already queued is reported but does not count as a failure, so Exec()
    // keeps the registration.
    if (r == QLXPLT_ALREADY_QUEUED)
        pQLXApp->Error("Program already set for download");
    else if (r != 0)
        throw new QLXFatalError(kLocation, "Unable to Install Program for Download: %s, %d, '%s', '%s'", kCreator, r,
                                UserName(iUser), sPrc.c_str());
}

// Runs one install or uninstall and returns 0 on success and 1 after an error. pQLXApp must exist
// beforehand, as it is used without a test. Caught errors are logged and shown before they are
// ended, since their text is gone afterwards.
int condinstMain(const char* pCommandLine) noexcept
{
    // Declared outside the try block, so that the failure path also knows whether COM was
    // initialised.
    bool bCom = false;
    try {
        pQLXApp->TitleSet("CONDINST");
        ProcessArgs(pCommandLine);
        // CoUninitialize() may be called only for a successful initialisation. S_FALSE, meaning
        // that COM was already initialised on this thread, counts as success and needs its own
        // matching call.
        bCom = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        InstallZuviApp();
        if (bCom)
            ::CoUninitialize();
        return 0;
    } catch (QLXFatalError* pError) {
        Log(pError->Location(), pError->Message());
        pError->Display();
        QLXErrorEnd(pError);
    } catch (QLXError* pError) {
        // the log's, the registry's and the service errors
        Log(pError->Location(), pError->Message());
        pQLXApp->Debug("%s - %s", pError->Location(), pError->Message());
        QLXErrorEnd(pError);
    } catch (...) {
        Log("QLXApp::Main()", "Uncaught Exception");
        pQLXApp->Debug("%s", "Uncaught exception");
    }
    if (bCom)
        ::CoUninitialize();
    return 1;
}
