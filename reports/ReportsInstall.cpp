#include "reports/ReportsInstall.h"

#include "reports/DlgPrint.h"
#include "reports/DlgReportPages.h"
#include "reports/DlgReportTrainAgreement.h"
#include "shell/mainwindow/DlgPages.h"

namespace {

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

} // namespace

void ReportsInstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, r.pMake);
}

void ReportsRemove()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, nullptr);
}
