/*
 * Connects the course exchange functions to the import dialogs, the command table and the main
 * routine's hooks, so that those reach them only through the pointers set here.
 */
#include "exchange/courses/LUMExchangeCourses.h"

#include "exchange/courses/DlgStudentFile.h"
#include "exchange/courses/LUMArticulation.h"
#include "exchange/courses/LUMTaskMapping.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImports.h"

void LUMExchangeCoursesInstall()
{
    // Starts from the seams already set and changes three of them, so that entries filled by
    // others survive the write-back.
    DlgImportSeams tSeams = DlgImportSeamsGet();
    tSeams.pMapTasks = &lumtrakyMapTasks;
    tSeams.pClearTaskMaps = &lumtrakyClearTaskMaps;
    tSeams.pLoadStudents = &isdLoadStudent;
    DlgImportSeamsSet(tSeams);
    DlgCommandSeamSet(DlgCommand::ExportArticulation, &menuExportArticulation);
    // the Generate menu's own module may have filled it already
    if (DlgCommandHandler(DlgCommand::GenerateCourseFiles) == nullptr)
        DlgCommandSeamSet(DlgCommand::GenerateCourseFiles, &menuGenerateCourseFiles);
    LUMTRAKMainHooks& rHooks = lumtrakMainHooks();
    rHooks.fyInit = [](LUMTRAKConfiguration&, bool) { lumtrakyInit(); };
    rHooks.fyTerm = [] { lumtrakyTerm(); };
}
