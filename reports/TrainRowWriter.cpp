/*
 * Turns a course's tasks, offered one by one, into report rows for those the plan holds. Each
 * offered task goes into a slot for its level; when it is in the plan, the waiting slots are
 * written from the outermost inward and emptied, so a heading above several planned tasks goes out
 * once, ahead of the first. The row object is scratch space, cleared and refilled for each row.
 * The course, plan, student and agreement are kept by reference or pointer and must outlive the
 * writer.
 */
#include "reports/TrainRowWriter.h"

#include "framework/core/QLXDate.h"
#include "framework/data/QLXCDORecordSet.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrintRows.h"
#include "shell/services/TrainingAgreementInfo.h"

namespace {

QLXString PlanDateText(uint32_t uDay)
{
    const QLXDate d = QLXDate::FromValue(uDay);
    return d.IsEmpty() ? QLXString() : QLXString(d.Text());
}

} // namespace

TrainRowWriter::TrainRowWriter(QLXCDORow& rRowOut, QLXCDORecordSet& rSetOut, const LUMTRAKCourse& rCourseIn,
                               const LUMTRAKStudent* pStudentIn, const LUMTRAKTrain& rPlanIn,
                               const TrainingAgreementInfo* pInfoIn)
    : rRow(rRowOut), rSet(rSetOut), rCourse(rCourseIn), pStudent(pStudentIn), rPlan(rPlanIn), pInfo(pInfoIn)
{
}

void TrainRowWriter::Offer(const LUMTRAKTask& rTask)
{
    Hold(rTask);
    if (IsInPlan(rTask))
        Flush();
}

bool TrainRowWriter::IsInPlan(const LUMTRAKTask& rTask) const
{
    // A task without an entry and one with value 0 both count as outside the plan.
    const LUMTRAKAssess* p = rPlan.Assess(rTask.Id());
    return p != nullptr && p->Value() != 0;
}

// Only addresses are kept, and Flush reads the tasks through them later, so offered tasks must
// stay in place between calls.
void TrainRowWriter::Hold(const LUMTRAKTask& rTask)
{
    if (rTask.IsCategory() && rTask.NoChildren()) {
        pLeafCategory = &rTask;
        pCategory = pLeafHeading = pHeading = pTask = nullptr;
    } else if (rTask.IsCategory()) {
        pCategory = &rTask;
        pLeafHeading = pHeading = pTask = nullptr;
    } else if (rTask.IsHeading() && rTask.NoChildren()) {
        pLeafHeading = &rTask;
        pHeading = pTask = nullptr;
    } else if (rTask.IsHeading()) {
        pHeading = &rTask;
        pTask = nullptr;
    } else {
        pTask = &rTask;
    }
}

void TrainRowWriter::Flush()
{
    if (pLeafCategory != nullptr)
        EmitRow(*pLeafCategory);
    pLeafCategory = nullptr;
    if (pCategory != nullptr)
        EmitRow(*pCategory);
    pCategory = nullptr;
    // A heading without children counts only when the plan holds it itself.
    if (pLeafHeading != nullptr && IsInPlan(*pLeafHeading))
        EmitRow(*pLeafHeading);
    pLeafHeading = nullptr;
    if (pHeading != nullptr)
        EmitRow(*pHeading);
    pHeading = nullptr;
    if (pTask != nullptr)
        EmitRow(*pTask);
    pTask = nullptr;
}

void TrainRowWriter::PersonAdd()
{
    // An agreement takes precedence over a student. bDetails is false only with a student and no
    // agreement, so the branches that read pStudent never meet null.
    const bool bDetails = pInfo != nullptr || pStudent == nullptr;
    if (bDetails && pInfo != nullptr) {
        rRow.Add(pInfo->tStudentName);
        rRow.Add(pInfo->tStudentId);
    } else if (bDetails) {
        rRow.Add(TEXT(""));
        rRow.Add(TEXT(""));
    } else {
        rRow.Add(pStudent->d.tName.Get().c_str());
        rRow.Add(pStudent->d.tId.Get().c_str());
    }
    if (pInfo == nullptr && pStudent != nullptr) {
        rRow.Add(PlanDateText(pStudent->d.dtEntry).c_str());
        rRow.Add(PlanDateText(pStudent->d.dtExit).c_str());
    } else if (pInfo != nullptr) {
        rRow.Add(PlanDateText(pInfo->dtBegin.Value()).c_str());
        rRow.Add(PlanDateText(pInfo->dtEnd.Value()).c_str());
    } else {
        rRow.Add(TEXT(""));
        rRow.Add(TEXT(""));
    }
    if (bDetails)
        rRow.Add(pInfo != nullptr ? pInfo->tAttendance : TEXT(""));
    else
        rRow.Add(lumtrakAttendanceText(pStudent->d.eAttend));
}

void TrainRowWriter::EmitRow(const LUMTRAKTask& rTask)
{
    if (rTask.IsCategory()) {
        // A blank row of type C separates a category from earlier rows, so none goes before the
        // first. Its 5 + 1 + 1 + 3 + 1 + 1 + 5 values must fill the same 17 columns as a task row.
        if (bWritten) {
            rRow.Clear();
            PersonAdd();
            rRow.Add(TEXT("C"));
            rRow.Add(false);
            for (int i = 0; i < 3; i++)
                rRow.Add(TEXT(""));
            rRow.Add(0L);
            rRow.Add(false);
            for (int i = 0; i < 5; i++)
                rRow.Add(TEXT(""));
            rSet.Add(rRow);
        }
        iStripe = -1;
    }
    rRow.Clear();
    PersonAdd();
    lumtrakTaskCells(rCourse, rTask, rRow);
    rRow.Add(TEXT(""));
    // The category itself has -1 and gets 0; the rows after it have 0, 1, 2 and get 0, 1, 0, so
    // the alternation starts afresh under each category.
    rRow.Add(iStripe >= 0 && (iStripe & 1) != 0 ? 1L : 0L);
    rRow.Add(rTask.IsAssessable(rCourse));
    rRow.Add(pInfo != nullptr ? pInfo->tHomeSchool : TEXT(""));
    rRow.Add(pInfo != nullptr ? pInfo->tOrganization : TEXT(""));
    rRow.Add(pInfo != nullptr ? pInfo->tAgreementId : TEXT(""));
    rRow.Add(TEXT(""));
    rRow.Add(TEXT(""));
    rSet.Add(rRow);
    bWritten = true;
    iStripe++;
}
