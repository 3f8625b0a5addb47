/*
 * Runs the option page for a training agreement: the user picks a plan and a student, may edit the
 * agreement details, and Execute hands the result to the print builder. Init makes the two
 * drop-downs, and Refill, which needs them, loads them from the course and preselects an entry in
 * each. Execute works back from the chosen texts to the student and the plan. The student's
 * details travel in the shared record returned by Info(), which the details button edits as well.
 */
#include "reports/DlgReportTrainAgreement.h"

#include <set>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "reports/DlgPrint.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "shell/mainwindow/DlgTrainingAgreementInfo.h"
#include "shell/services/TrainingAgreementInfo.h"

namespace {

// Refill lists students by this text and Execute finds the chosen one by comparing it again, so
// both have to go through this function.
QLXString StudentText(const LUMTRAKStudent& r)
{
    return QLXStringFormat(128, TEXT("%s - %s"), r.d.tName.Get().c_str(), r.d.tId.Get().c_str());
}

// Cuts text that does not fit and always ends it with a zero: for a buffer of 65, a text of 80
// characters keeps its first 64. iChars must be at least 1, since 0 - 1 would wrap to a huge
// length.
void Copy(TCHAR* pOut, size_t iChars, const std::wstring& t) noexcept
{
    const size_t n = std::min(t.size(), iChars - 1);
    t.copy(pOut, n);
    pOut[n] = 0;
}

// " Training Agreement Info ": the details' two-page sheet, written back when it closes with OK.
class DlgReportTrainAgreementInfo : public QLXDlgButton {
public:
    explicit DlgReportTrainAgreementInfo(DlgReportTrainAgreement* pOwner)
        : QLXDlgButton(TEXT(" Training Agreement Info ")), pPage(pOwner)
    {
    }
    void Click() override
    {
        if (DlgTrainingAgreementInfoRun(pPage->Info(), DlgMainOwner()))
            pPage->InfoWrite();
    }

private:
    DlgReportTrainAgreement* pPage;
};

} // namespace

DlgReportTrainAgreement::DlgReportTrainAgreement(DlgPaneMain pMain)
    : DlgReport(pMain, TEXT("DlgReportTrainAgreement"), TEXT("Training Agreement Report"),
                TEXT("Help\\Reports\\TrainingAgreement"))
{
}

void DlgReportTrainAgreement::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                                   int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    pPlans = new QLXDlgComboBox(2, tPlan, 65, 30, 10, TEXT("Training Plan Name"));
    RowAdd(iRow, pPlans, TEXT("Plan: "));
    pStudentList = new QLXDlgComboBox(2, tStudent, 84, 30, 10, TEXT("Student"));
    RowAdd(iRow, pStudentList, TEXT("Student: "));
    RowAdd(iRow, new DlgReportTrainAgreementInfo(this));
    InitButtons(iRow);
}

void DlgReportTrainAgreement::Refill(LUMTRAKCourse& rCourse)
{
    // Init must have run first. The error is thrown as a pointer, so a handler has to catch it as
    // one.
    if (pPlans == nullptr || pStudentList == nullptr)
        throw new QLXFatalError(TEXT("DlgReportTrainAgreement::Enable()"), TEXT("Controls not made"));
    pPlans->StringsClear();
    tPlan[0] = 0;
    for (const LUMTRAKTrain* p : rCourse.vTrains) {
        if (p == nullptr)
            continue;
        const std::wstring t = p->d.tName.Get();
        // The first plan with a name becomes the preselected one; an empty name leaves tPlan
        // empty, so the next plan gets its turn.
        if (tPlan[0] == 0)
            Copy(tPlan, std::size(tPlan), t);
        pPlans->StringAdd(t.c_str());
    }
    pPlans->StringsLoad();
    pStudentList->StringsClear();
    tStudent[0] = 0;
    for (const LUMTRAKStudent* p : rCourse.vStudents) {
        // Inactive students are left out here and passed over again in Execute.
        if (p->d.bInactive)
            continue;
        const QLXString t = StudentText(*p);
        if (tStudent[0] == 0)
            Copy(tStudent, std::size(tStudent), t);
        pStudentList->StringAdd(t.c_str());
    }
    pStudentList->StringsLoad();
}

const TCHAR* DlgReportTrainAgreement::Title()
{
    return TEXT("LUMTRAK Training Agreement");
}

bool DlgReportTrainAgreement::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    // The chosen student's texts go on the agreement; the builder itself
    // takes no student, so the set it is handed stays empty.
    TrainingAgreementInfo& r = Info();
    // Cleared before the search, so that when no student matches, the agreement does not carry the
    // details of the one printed before.
    r.tStudentName[0] = r.tStudentId[0] = r.tAttendance[0] = 0;
    for (const LUMTRAKStudent* p : rCourse.vStudents) {
        if (p->d.bInactive || StudentText(*p) != tStudent)
            continue;
        Copy(r.tStudentName, std::size(r.tStudentName), p->d.tName.Get());
        Copy(r.tStudentId, std::size(r.tStudentId), p->d.tId.Get());
        Copy(r.tAttendance, std::size(r.tAttendance), LUMTRAKStudent::AttendanceToString(p->d.eAttend));
        break;
    }
    // The plan is required, unlike the student: without one the page reports an error and the
    // builder is not called.
    LUMTRAKTrain* pPlan = rCourse.FindTrain(tPlan);
    if (pPlan == nullptr) {
        Error(TEXT("No Training Plan Selected"));
        return false;
    }
    const std::set<QLXString> none;
    // Reset on each run, or an earlier cancel would make this one count as failed; the builder
    // gets the flag's address.
    bCancelled = false;
    DlgPrint::ExecuteTrainingAgreement(&rCourse, pPath, &bCancelled, &none, pPlan, &r);
    return !bCancelled;
}
