#include "reports/DlgReportBuilders.h"

#include "reports/DlgPrint.h"
#include "shell/mainwindow/DlgCommands.h"

namespace {

void TaskList(const DlgReportArgs& r)
{
    DlgPrint::ExecuteTaskList(r.pCourse, r.pPath, !r.vFlags.empty() && r.vFlags[0], r.pCancelled, r.pSegments);
}

void Progress(const DlgReportArgs& r)
{
    DlgPrint::ExecuteProgress(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void ProgressWithoutNames(const DlgReportArgs& r)
{
    DlgPrint::ExecuteProgressWithoutNames(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void SegmentedProgress(const DlgReportArgs& r)
{
    DlgPrint::ExecuteSegmentedProgress(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void TRAK(const DlgReportArgs& r)
{
    DlgPrint::ExecuteTRAK(r.pCourse, r.pPath, r.pCancelled, r.pStudents);
}

void Certificate(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCertificate(r.pCourse, r.pPath, r.pCancelled, r.pStudents);
}

void Summary(const DlgReportArgs& r)
{
    DlgPrint::ExecuteSummary(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void Segmentation(const DlgReportArgs& r)
{
    DlgPrint::ExecuteSegmentation(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void TrainingPlan(const DlgReportArgs& r)
{
    DlgPrint::ExecuteTrainingPlan(r.pCourse, r.pPath, r.pCancelled, r.pStudents, r.pPlan);
}

// The table, one entry a builder; a builder not written yet stays empty.
struct Table {
    DlgReportBuilderFn a[static_cast<int>(DlgReportBuilder::Count)] = {};
    constexpr void Set(DlgReportBuilder e, DlgReportBuilderFn p) noexcept { a[static_cast<int>(e)] = p; }
    constexpr Table() noexcept
    {
        Set(DlgReportBuilder::TaskList, &TaskList);
        Set(DlgReportBuilder::Progress, &Progress);
        Set(DlgReportBuilder::ProgressWithoutNames, &ProgressWithoutNames);
        Set(DlgReportBuilder::SegmentedProgress, &SegmentedProgress);
        Set(DlgReportBuilder::TRAK, &TRAK);
        Set(DlgReportBuilder::Certificate, &Certificate);
        Set(DlgReportBuilder::Summary, &Summary);
        Set(DlgReportBuilder::Segmentation, &Segmentation);
        Set(DlgReportBuilder::TrainingPlan, &TrainingPlan);
    }
};

constinit Table gTable;
DlgReportBuilderFn* const gBuilders = gTable.a;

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
