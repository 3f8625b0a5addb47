// What the tests of the course exchanges share: the module installed into the
// main window's seams and commands for the scope, and the old ones back after.
#pragma once

#include "exchange/courses/LUMExchangeCourses.h"
#include "shell/dlg/DlgCommands.h"
#include "shell/dlg/DlgImports.h"

namespace exchangetest {

class CoursesInstalled {
public:
    CoursesInstalled()
        : tSeams(DlgImportSeamsGet()), pArticulation(DlgCommandHandler(DlgCommand::ExportArticulation)),
          pGenerate(DlgCommandHandler(DlgCommand::GenerateCourseFiles))
    {
        DlgCommandSeamSet(DlgCommand::GenerateCourseFiles, nullptr);
        LUMExchangeCoursesInstall();
    }
    ~CoursesInstalled()
    {
        DlgImportSeamsSet(tSeams);
        DlgCommandSeamSet(DlgCommand::ExportArticulation, pArticulation);
        DlgCommandSeamSet(DlgCommand::GenerateCourseFiles, pGenerate);
    }
    CoursesInstalled(const CoursesInstalled&) = delete;
    CoursesInstalled& operator=(const CoursesInstalled&) = delete;

private:
    DlgImportSeams tSeams;
    DlgCommandFn pArticulation;
    DlgCommandFn pGenerate;
};

} // namespace exchangetest
