// Objects the main programs create during static initialisation, before the
// program entry.  This file is compiled into LUMTRAKW.exe and LUMTRAK.exe
// only: a library loaded into a running main program must never find "its
// own" single-instance mutex taken.
#include <new>
#include <optional>

#include "exchange/plugins/LUMPlugInHosts.h"
#include "exchange/courses/LUMExchangeCourses.h"
#include "exchange/tasks/LUMImportTasks.h"
#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXStartup.h"
#include "model/CrossWalkImage.h"
#include "model/LUMTRAKConfiguration.h"
#include "panes/DlgPanesInstall.h"
#include "reports/ReportsInstall.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "web/imports/LUMWebImports.h"

#ifndef LUMTRAK_WAREHOUSE
#error "LUMTRAK_WAREHOUSE names the edition: 1 for LUMTRAKW, 0 for LUMTRAK"
#endif
extern "C" const bool lumtrakDataWarehouse = LUMTRAK_WAREHOUSE != 0;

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
            // the editing panes take the main dialog's page slots they fill
            DlgPanesInstall();
            // the report option pages and the print pane
            ReportsInstall();
            // the File menu's task-list file imports and their start-up hooks
            LUMImportTasksInstall();
            // the database and extension plug-in hosts, File > Import's extension items, Apply Grades
            LUMPlugInHostsSetUp();
            // the task mapping, the articulation export and the student files
            LUMExchangeCoursesInstall();
            // File > Import's commands from the product web server
            LUMWebImportsInstall();
        });
    }
    std::optional<QLXAppMutex> tSingleInstance;
} gNamedObjects;

} // namespace
