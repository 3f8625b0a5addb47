// The conduit installer: registers the conduit (LUMCond.dll) and the notifier
// (LUMNotif.dll) of its own folder with HotSync Manager and queues the
// handheld application (LUMTRAK.prc) for a Zuvi user, or removes both
// registrations.  A run that fails takes back what it registered.  8-bit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zuvi/installer/CondInstLibraries.h"

// What this run changed; each flag is set by the step that made the change
// when it reported success.
struct InstallState {
    bool bCreatorInstalled = false;
    bool bNotifierRegistered = false;
    bool bConduitRemoved = false;
    bool bNotifierUnregistered = false;
    // The creator was registered before this run (an earlier installation):
    // a failed install registers it again instead of leaving none.
    bool bCreatorWasInstalled = false;

    // Undoes this run's registrations after a failed install or uninstall,
    // quietly, every error ignored.
    static void Rollback(bool bInstall, class Install& rInstall) noexcept;
};

// The one state of the running installer.
InstallState& condinstState() noexcept;

class Install {
public:
    Install() = default;
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

    void Exec(bool bInstall);
    void FindDLLs();
    void CheckHotSyncStatus();
    void InstallConduitNotifier(bool bQuiet);
    // The Zuvi user the application is queued for: the only one, or the one
    // chosen; asked before anything is registered, so that a refusal
    // changes nothing.
    void ChooseUser();
    void InstallPrc();
    void UninstallConduitNotifier(bool bQuiet);
    void RefreshConduitInfo();
    void BuildUserList();
    // The folder of the installer's program file, without a trailing separator.
    static std::string GetCurrentDirectory();

    int UserCount() const noexcept { return static_cast<int>(vUserNames.size()); }
    const char* UserName(int i) const { return vUserNames.at(static_cast<size_t>(i)).c_str(); }

private:
    std::unique_ptr<ConduitManager> pConduitManager;
    std::unique_ptr<HotSyncManager> pHotSyncManager;
    std::unique_ptr<InstallAide> pInstallAide;
    std::unique_ptr<UserManager> pUserManager;
    std::vector<std::string> vUserNames;
    std::vector<DWORD> vUserIds;
    int iUser = -1;
};

// The installer's main routine over a command line (the program's own, without
// its name): the exit code, 0 after success, 1 after an error, which it has
// shown and logged.
int condinstMain(const char* pCommandLine) noexcept;

// For tests: the folder Install::GetCurrentDirectory answers (null: the
// program's own again).
void condinstDirectorySet(const char* pFolder);
