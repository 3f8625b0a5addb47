// The program entry of every program of the suite.  Compiled into each
// program (never into a library) so that a library never carries an entry.
#include <windows.h>
#include <commctrl.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStartup.h"

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR pCommandLine, int iShowCommand)
{
    // Libraries load from the system folder and the program folder only.
    QLXDLLSearchPathHarden();
    ::InitCommonControls();
    try {
        QLXAppCheckOS();
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(TEXT("WinMain()"), TEXT("Uncaught exception"));
        QLXErrorDisplay(pError);
        QLXErrorEnd(pError);
        return 1;
    }
    // A static object of the program that failed before the entry, then the
    // program's parts, each installed here and checked complete.
    if (QLXStartupFailed())
        return 1;
    QLXStartupStep(TEXT("WinMain()"), [] { QLXProgramWire(); });
    if (QLXStartupFailed())
        return 1;
    pQLXApp = new QLXApp(hInstance, pCommandLine, iShowCommand);
    int iResult = pQLXApp->Main();
    delete pQLXApp;
    pQLXApp = nullptr;
    return iResult;
}
