// The main routine of both main programs.
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "shell/LUMTRAKGlobals.h"

int QLXApp::Main()
{
    TitleSet(TEXT("LUMTrak"));
    try {
        // Start-up checks; the main window follows once it exists.
        LUMTRAKAtomicFileSemaphore();
        LUMTRAKToolTipSemaphore();
        return 0;
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(TEXT("QLXApp::Main()"), TEXT("Uncaught Exception"));
        QLXErrorDisplay(pError);
        QLXErrorLogQuiet(pError);
        return 1;
    }
}
