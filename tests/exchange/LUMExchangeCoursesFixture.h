// What the tests of the course exchanges share: the module installed into the
// main window's seams and commands for the scope, and the old ones back after.
#pragma once

#include <gtest/gtest.h>

#include "exchange/courses/LUMExchangeCourses.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgButton.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImports.h"
#include "tests/support/QLXTestSupport.h"

namespace exchangetest {

// Clicks the dialog's button of that caption, as the user would.
inline void Press(QLXDlg& r, const TCHAR* pCaption)
{
    for (QLXDlgItem* pItem : r.Items())
        if (auto* b = dynamic_cast<QLXDlgButton*>(pItem); b != nullptr && lstrcmp(b->Caption(), pCaption) == 0) {
            b->Click();
            return;
        }
    ADD_FAILURE() << "no button " << QLXTestNarrow(pCaption);
}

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
