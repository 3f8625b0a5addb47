// The teacher edition's main routine: its start-up checks, then the end.
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXLogTest.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/dlg/DlgConfiguration.h"
#include "shell/LUMTRAKGlobals.h"
#include "shell/LUMTRAKMainHooks.h"

namespace {

void LogAndShow(QLXError* pError) noexcept
{
    if (pQLXLog != nullptr)
        pQLXLog->Error(TEXT("%s: %s"), pError->Location(), pError->Message());
    if (dynamic_cast<QLXFatalError*>(pError) != nullptr)
        QLXErrorDisplay(pError);
    else if (pQLXApp != nullptr)
        pQLXApp->Debug(TEXT("%s: %s"), pError->Location(), pError->Message());
    QLXErrorEnd(pError);
}

} // namespace

int lumtrakMainTeacher(QLXApp& rApp)
{
    rApp.TitleSet(TEXT("LUMTrak"));
    int iArgs = 0;
    TCHAR** ppArgs = nullptr;
    try {
        // this thread is the user-interface thread; the worker windows get
        // their owner once the main window exists
        QLXThrWindowsInstall(nullptr);
        ppArgs = QLXCommandLineToArgv(::GetCommandLine(), &iArgs);
        lumtrakRegEditArgs(*pLUMTRAKConfiguration, iArgs, ppArgs);
        pLUMTRAKConfiguration->Init(true);
        pLUMTRAKConfiguration->Read();
        QLXLogTestEnable(pLUMTRAKConfiguration->bDebugLogTest != 0);
        lumtrakFirstRun(*pLUMTRAKConfiguration);
        if (!QLXApp::DLLVersion(TEXT("comctl32.dll"), 5, 0)) {
            rApp.Error(TEXT("Please install a newer version of COMCTL32.DLL"));
            QLXCommandLineFree(ppArgs);
            ::ExitProcess(0);
        }
        // The main window follows once it exists; until then the program
        // ends after its start-up checks.
        QLXApp::ExecMessageAvail(100);
        QLXCommandLineFree(ppArgs);
        return 0;
    } catch (...) {
        QLXCommandLineFree(ppArgs);
        LogAndShow(QLXErrorCurrent(TEXT("QLXApp::Main()"), TEXT("Uncaught Exception")));
        return 1;
    }
}
