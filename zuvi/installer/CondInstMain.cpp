// The main routine of the conduit installer.
#include "framework/core/QLXApp.h"
#include "framework/core/QLXLog.h"
#include "zuvi/installer/CondInst.h"

namespace {

struct InstallerStatics {
    InstallerStatics() { pQLXLog = new QLXLog(TEXT("LUMTrak")); }
} gInstallerStatics;

} // namespace

int QLXApp::Main()
{
    return condinstMain(CommandLine());
}
