// Writes the task rows of one student's training plan, or of one training
// agreement, into a report's record set: only the tasks the plan includes,
// each with the categories and headings above it that are not written yet.
// Offer every task of the course in task order; Written() tells afterwards
// whether any row went out.  The task parents must be assigned.
//
// The 17 values of a row: "Name", "Id", "DateEntry", "DateExit",
// "Attendance", "Type", "NoChildren", "TaskItemNumber", "Description",
// "Assess", "BackColor", "Assessable", "HomeSchool", "Organization",
// "AgreementId", "Preamble", "Suffix".
#pragma once

#include <cstdint>
#include <string>

class LUMTRAKCourse;
class LUMTRAKStudent;
class LUMTRAKTask;
class LUMTRAKTrain;
class QLXCDORecordSet;
class QLXCDORow;
class TrainingAgreementInfo;

class TrainRowWriter {
public:
    // pStudent none: the agreement's (or a blank plan's) texts; pInfo none: a training plan.
    TrainRowWriter(QLXCDORow& rRow, QLXCDORecordSet& rSet, const LUMTRAKCourse& rCourse,
                   const LUMTRAKStudent* pStudent, const LUMTRAKTrain& rPlan, const TrainingAgreementInfo* pInfo);
    virtual ~TrainRowWriter() = default;
    TrainRowWriter(const TrainRowWriter&) = delete;
    TrainRowWriter& operator=(const TrainRowWriter&) = delete;

    void Offer(const LUMTRAKTask& rTask);
    bool Written() const noexcept { return bWritten; }

private:
    void Hold(const LUMTRAKTask& rTask);
    void Flush();
    void EmitRow(const LUMTRAKTask& rTask);
    bool IsInPlan(const LUMTRAKTask& rTask) const;
    // Name, id, entry and exit dates and attendance of every row.
    void PersonAdd();

    QLXCDORow& rRow;
    QLXCDORecordSet& rSet;
    const LUMTRAKCourse& rCourse;
    const LUMTRAKStudent* pStudent;
    const LUMTRAKTrain& rPlan;
    const TrainingAgreementInfo* pInfo;
    const LUMTRAKTask* pLeafCategory = nullptr;
    const LUMTRAKTask* pCategory = nullptr;
    const LUMTRAKTask* pLeafHeading = nullptr;
    const LUMTRAKTask* pHeading = nullptr;
    const LUMTRAKTask* pTask = nullptr;
    bool bWritten = false;
    int32_t iStripe = 0;
};
