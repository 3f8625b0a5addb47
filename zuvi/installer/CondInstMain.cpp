// The main routine of the conduit installer.
#include "framework/core/QLXApp.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXStartup.h"
#include "zuvi/installer/CondInst.h"

namespace {

struct InstallerStatics {
    InstallerStatics() { pQLXLog = new QLXLog(TEXT("LUMTrak")); }
} gInstallerStatics;

} // namespace

// The installer is one routine: nothing to install into it.
void QLXProgramWire() {}

int QLXApp::Main()
{
    return condinstMain(CommandLine());
}
