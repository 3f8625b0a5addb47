#include "reports/DlgReportBuilders.h"

#include "reports/DlgPrint.h"
#include "shell/mainwindow/DlgCommands.h"

namespace {

void TaskList(const DlgReportArgs& r)
{
    DlgPrint::ExecuteTaskList(r.pCourse, r.pPath, !r.vFlags.empty() && r.vFlags[0], r.pCancelled, r.pSegments);
}

DlgReportBuilderFn gBuilders[static_cast<int>(DlgReportBuilder::Count)] = {&TaskList};

} // namespace

DlgReportBuilderFn DlgReportBuilderSet(DlgReportBuilder e, DlgReportBuilderFn pBuild) noexcept
{
    DlgReportBuilderFn& r = gBuilders[static_cast<int>(e)];
    DlgReportBuilderFn pOld = r;
    r = pBuild;
    return pOld;
}

bool DlgReportBuild(DlgReportBuilder e, const DlgReportArgs& rArgs, const TCHAR* pTitle)
{
    DlgReportBuilderFn p = gBuilders[static_cast<int>(e)];
    if (p == nullptr) {
        DlgCommandNotAvailable(pTitle);
        return false;
    }
    p(rArgs);
    return true;
}
