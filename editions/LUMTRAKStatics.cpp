// Objects the main programs create during static initialisation, before the
// program entry: the single-instance mutex, the log, the settings and the
// named semaphores.  This file is compiled into LUMTRAKW.exe and LUMTRAK.exe
// only: a library loaded into a running main program must never find "its
// own" single-instance mutex taken.  The program's parts are installed by
// the entry (LUMTRAKWiring.cpp), never from here.
#include <new>
#include <optional>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXStartup.h"
#include "model/CrossWalkImage.h"
#include "model/LUMTRAKConfiguration.h"
#include "shell/services/LUMTRAKGlobals.h"

namespace {

// Each step's failure is kept for the program entry, which logs and shows it
// and ends the program (an error leaving a static constructor would end it
// in std::terminate with nothing said).
struct NamedObjects {
    NamedObjects()
    {
        static const TCHAR* const kLocation = TEXT("LUMTRAKStatics");
        // A second instance finds the mutex taken, broadcasts its message and exits with code 1.
        const bool bSingle = QLXStartupStep(kLocation, [&] { tSingleInstance.emplace(kLUMTRAKMutexName, true); });
        // lives until the process ends: error handlers log through it to the
        // last moment, a failure of the mutex included
        pQLXLog = new (std::nothrow) QLXLog(TEXT("LUMTrak"));
        if (!bSingle)
            return;
        QLXStartupStep(kLocation, [] {
            // the settings, read by every part of the program; never freed either
            pLUMTRAKConfiguration = new LUMTRAKConfiguration;
            LUMTRAKAtomicFileSemaphore();
            LUMTRAKToolTipSemaphore();
            CrossWalkImageRequestSemaphore();
        });
    }
    std::optional<QLXAppMutex> tSingleInstance;
} gNamedObjects;

} // namespace
