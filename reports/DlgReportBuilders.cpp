#include "reports/DlgReportBuilders.h"

#include "reports/DlgPrint.h"
#include "shell/mainwindow/DlgCommands.h"

namespace {

void TaskList(const DlgReportArgs& r)
{
    DlgPrint::ExecuteTaskList(r.pCourse, r.pPath, !r.vFlags.empty() && r.vFlags[0], r.pCancelled, r.pSegments);
}

bool Flag(const DlgReportArgs& r, size_t i)
{
    return i < r.vFlags.size() && r.vFlags[i];
}

// The cross-walks: all frameworks first, then the report's own flags.
void CrossWalk(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalk(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks, Flag(r, 1), Flag(r, 2),
                               Flag(r, 3));
}

void CrossWalkTaskList(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkTaskList(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks);
}

void CrossWalkTaskListSegmented(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkTaskListSegmented(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks,
                                                r.pSegments);
}

void CrossWalkAsgn(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkAsgn(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0));
}

void CrossWalkAsgnTaskList(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkAsgnTaskList(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0));
}

void CrossWalkGap(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkGap(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks);
}

void CrossWalkQuality(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkQuality(r.pCourse, r.pPath, r.pCancelled);
}

// In the order of DlgReportBuilder.
DlgReportBuilderFn gBuilders[static_cast<int>(DlgReportBuilder::Count)] = {
    &TaskList,
    nullptr, // Progress
    nullptr, // ProgressWithoutNames
    nullptr, // SegmentedProgress
    nullptr, // TRAK
    nullptr, // Certificate
    nullptr, // Summary
    &CrossWalk,
    &CrossWalkTaskList,
    &CrossWalkTaskListSegmented,
    &CrossWalkAsgn,
    &CrossWalkAsgnTaskList,
    &CrossWalkGap,
    &CrossWalkQuality,
};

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
