/*
 * Puts the report pages, the Generate menu commands and the headless cross-walk calls in place,
 * and takes them out again. Two constant tables pair each page id with a factory and each command
 * with its handler; installing and removing walk the same tables, so an entry added to one is both
 * set and cleared. The two hooks are outside the tables and must be kept in step by hand in both
 * functions.
 */
#include "reports/ReportsInstall.h"

#include <utility>

#include "reports/DlgInstructorProgramSelect.h"
#include "reports/DlgPrint.h"
#include "reports/DlgReportPages.h"
#include "reports/DlgReportTrainAgreement.h"
#include "reports/EndOfYearReports.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgPages.h"
#include "shell/services/LUMTRAKMainHooks.h"

namespace {

// One instantiation per page class gives them all the same function signature, so pages of
// different types fit one table. Each call builds a new page; its class must convert to DlgPane
// and take the main dialog.
template <class Page>
DlgPane* Make(DlgLUMTRAK* pMain)
{
    return new Page(pMain);
}

struct Installed {
    DlgPageId eId;
    DlgPageFactory pMake;
};

const Installed kInstalled[] = {
    {pgDlgReportTaskList, &Make<DlgReportTaskList>},
    {pgDlgReportProgress, &Make<DlgReportProgress>},
    {pgDlgReportTRAK, &Make<DlgReportTRAK>},
    {pgDlgReportCertificate, &Make<DlgReportCertificate>},
    {pgDlgReportSummary, &Make<DlgReportSummary>},
    {pgDlgReportCrossWalk, &Make<DlgReportCrossWalk>},
    {pgDlgReportCrossWalkAsgn, &Make<DlgReportCrossWalkAsgn>},
    {pgDlgReportCrossWalkGap, &Make<DlgReportCrossWalkGap>},
    {pgDlgReportCrossWalkQuality, &Make<DlgReportCrossWalkQuality>},
    {pgDlgReportGapAnalysis, &Make<DlgReportGapAnalysis>},
    {pgDlgReportMastery, &Make<DlgReportMastery>},
    {pgDlgReportSegmentation, &Make<DlgReportSegmentation>},
    {pgDlgReportTrainPlan, &Make<DlgReportTrainPlan>},
    {pgDlgReportTrainAgreement, &Make<DlgReportTrainAgreement>},
    {pgDlgReportAcadComp, &Make<DlgReportAcadComp>},
    {pgDlgReportArtic, &Make<DlgReportArtic>},
    {pgDlgPrint, &Make<DlgPrint>},
};

// The Generate menu's commands of this module.
const std::pair<DlgCommand, DlgCommandFn> kGenerate[] = {
    {DlgCommand::GenerateEndOfYearReports, &menuGenerateEndOfYearReports},
    {DlgCommand::GenerateCourseList, &menuGenerateCourseList},
    {DlgCommand::GenerateCurrCrossWalkCrossProgram, &menuGenerateCurrCrossWalkCrossProgram},
    {DlgCommand::GenerateCrossWalkQualityCrossProgram, &menuGenerateCrossWalkQualityCrossProgram},
    {DlgCommand::GenerateRecentActivityCrossProgram, &menuGenerateRecentActivityCrossProgram},
};

} // namespace

void ReportsInstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, r.pMake);
    for (const auto& [eCommand, pHandler] : kGenerate)
        DlgCommandSeamSet(eCommand, pHandler);
    // The headless cross-walks: every framework; the three flags are the
    // report's unaligned elements, detail and tasks.
    LUMTRAKMainHooks& h = lumtrakMainHooks();
    // The hook takes plain ints, so any nonzero value switches a flag on: 0, 1, 2 arrive as false,
    // true, true.
    h.fExecuteCrossWalk = [](LUMTRAKCourse& rCourse, const TCHAR* pOutput, int iA, int iB, int iC) {
        DlgPrint::ExecuteCrossWalk(&rCourse, pOutput, nullptr, true, nullptr, iA != 0, iB != 0, iC != 0);
    };
    h.fExecuteCrossWalkSummary = [](const std::vector<QLXString>& vCourses, const TCHAR* pOutput) {
        DlgPrint::ExecuteCrossWalkSummary(vCourses, pOutput, nullptr, true, nullptr);
    };
}

void ReportsRemove()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    for (const auto& [eCommand, pHandler] : kGenerate)
        DlgCommandSeamSet(eCommand, nullptr);
    LUMTRAKMainHooks& h = lumtrakMainHooks();
    // Empty functions rather than null, so a call through the hook after removal still finds a
    // target and does nothing.
    h.fExecuteCrossWalk = [](LUMTRAKCourse&, const TCHAR*, int, int, int) {};
    h.fExecuteCrossWalkSummary = [](const std::vector<QLXString>&, const TCHAR*) {};
}
