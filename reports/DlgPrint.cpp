/*
 * Builds the rows of the task list and carries reports from their start to their end. TaskListRows
 * offers the tasks to a TaskListFilter, whose base calls AppendRow back for those to print, and
 * the TaskListWriter behind it turns them into rows of one record set. ExecuteTaskList gives that
 * set to a report and passes the report to Run, which starts it and either leaves it with the
 * current DlgPrintOverlap or goes straight on to RunEnd. The record-sets-only switch is shared by
 * all runs and stops a report before it starts.
 */
#include "reports/DlgPrint.h"

#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCDORecordSet.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrintOverlap.h"
#include "reports/DlgPrintRows.h"
#include "reports/ReportClasses.h"
#include "reports/SegmentTaskFilter.h"
#include "shell/mainwindow/DlgWindowFrame.h"

namespace {

// The task list's rows, one run (the course or one segment) at a time.
class TaskListWriter {
public:
    TaskListWriter(const LUMTRAKCourse& rCourse, QLXCDORecordSet& rSet)
        : rCourse(rCourse), rSet(rSet)
    {
    }

    void StripeReset() noexcept { iStripe = 0; }

    // A category gives two rows, a blank "C" row and then its own with BackColor 0. Other tasks
    // alternate from there: a category followed by three tasks gets 0, then 0, 1, 0. BackColor is
    // added last to match the field order set up in TaskListRows.
    void Write(const LUMTRAKTask& rTask)
    {
        const bool bCategory = rTask.IsCategory();
        if (bCategory) {
            row.Clear();
            row.Add(TEXT("C"));
            row.Add(false);
            row.Add(TEXT(""));
            row.Add(TEXT(""));
            row.Add(0L);
            rSet.Add(row);
        }
        row.Clear();
        lumtrakTaskCells(rCourse, rTask, row);
        if (bCategory) {
            row.Add(0L);
            iStripe = 0;
        } else {
            row.Add(iStripe);
            iStripe = 1 - iStripe;
        }
        rSet.Add(row);
    }

    // The heading row of a segment, written as a category.
    void SegmentHeading(const LUMTRAKSeg& rSeg)
    {
        auto d = std::make_unique<LUMTRAKTask::Data>();
        std::memset(d.get(), 0, sizeof(*d));
        d->bHeading = 1;
        d->bIsCategory = 1;
        d->bNoChildren = 1;
        QLXString tTitle = rSeg.Title();
        QLXStr::Trim(tTitle);
        d->tDescription.Set(L"Segment " + tTitle);
        const LUMTRAKTask heading(0, *d);
        // Goes straight to the writer, past the filter, so the heading is printed even when no
        // task of the segment passes.
        Write(heading);
    }

    const LUMTRAKCourse& Course() const noexcept { return rCourse; }

private:
    const LUMTRAKCourse& rCourse;
    QLXCDORecordSet& rSet;
    QLXCDORow row;
    long iStripe = 0;
};

// Holds back categories and headings until a task below them is written;
// with a segment, a task passes by that segment's value.
class TaskListFilter : public SegmentTaskFilter {
public:
    TaskListFilter(TaskListWriter& rWriter, const LUMTRAKSeg* pSeg)
        : SegmentTaskFilter(rWriter.Course(), nullptr), rWriter(rWriter), pSeg(pSeg)
    {
    }

    void Offer()
    {
        const auto& v = rWriter.Course().vTasks;
        for (size_t i = 0; i < v.size(); i++)
            Add(i, *v[i]);
    }

protected:
    // iIndex is the position in vTasks that Offer passed to Add.
    void AppendRow(size_t iIndex) override { rWriter.Write(*rWriter.Course().vTasks[iIndex]); }
    bool Passes(const LUMTRAKTask& rTask) const override
    {
        return pSeg != nullptr ? pSeg->IsTaskAssessed(rTask) : SegmentTaskFilter::Passes(rTask);
    }

private:
    TaskListWriter& rWriter;
    const LUMTRAKSeg* pSeg;
};

} // namespace

QLXCDORecordSet* DlgPrint::TaskListRows(const LUMTRAKCourse& rCourse, bool bSegmentHeadings,
                                        const std::vector<LUMTRAKSeg*>* pSegments)
{
    auto pSet = std::make_unique<QLXCDORecordSet>();
    pSet->Reset();
    pSet->FieldAdd(TEXT("Type"), TEXT(""));
    pSet->FieldAdd(TEXT("NoChildren"), false);
    pSet->FieldAdd(TEXT("TaskItemNumber"), TEXT(""));
    pSet->FieldAdd(TEXT("Description"), TEXT(""));
    pSet->FieldAdd(TEXT("BackColor"), 0L);
    TaskListWriter writer(rCourse, *pSet);
    // A course without segments, or a null pSegments, gives one run over the whole course with the
    // base filter's test. When the course has segments, a vector that is empty but not null gives
    // no rows.
    if (!rCourse.vSegs.empty() && pSegments != nullptr) {
        for (const LUMTRAKSeg* pSeg : *pSegments) {
            writer.StripeReset();
            if (bSegmentHeadings)
                writer.SegmentHeading(*pSeg);
            // A new filter for each segment, so a heading held back in one segment cannot come out
            // under the next.
            TaskListFilter(writer, pSeg).Offer();
        }
    } else {
        TaskListFilter(writer, nullptr).Offer();
    }
    return pSet.release();
}

void DlgPrint::ExecuteTaskList(const LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool bSegmentHeadings,
                               bool* pCancelled, const std::vector<LUMTRAKSeg*>* pSegments)
{
    static const TCHAR* const kLocation = TEXT("DlgPrint::ExecuteTaskList()");
    if (pCourse == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pCourse==NULL"));
    std::unique_ptr<QLXCDORecordSet> pSet(TaskListRows(*pCourse, bSegmentHeadings, pSegments));
    auto* pReport = new ReportTaskList(pCourse, pSet.get(), pOutput);
    // Released after the constructor has returned; if it throws, pSet still frees the rows.
    pSet.release();
    Run(pReport, kLocation, pCancelled);
}

namespace {
bool gRecordSetsOnly = false;
} // namespace

bool DlgPrint::RecordSetsOnlySet(bool bOnly) noexcept
{
    const bool bOld = gRecordSetsOnly;
    gRecordSetsOnly = bOnly;
    return bOld;
}

void DlgPrint::Run(LUMReport* pReport, const TCHAR* pLocation, bool* pCancelled, bool bGroupTree)
{
    // Nothing is started here, and the flag behind pCancelled is left as it was.
    if (gRecordSetsOnly) {
        delete pReport;
        return;
    }
    if (bGroupTree)
        pReport->GroupTreeSet(true);
    try {
        pReport->Start();
    } catch (...) {
        delete pReport;
        throw;
    }
    DlgPrintOverlap* pOverlap = DlgPrintOverlap::Current();
    // WaitForSetUp is asked last, so a report without an output never waits here. After Add the
    // report is ended later, so pCancelled must stay valid until then.
    if (pOverlap != nullptr && !pReport->Output().empty() && pReport->WaitForSetUp()) {
        pOverlap->Add(pReport, pLocation, pCancelled);
        return;
    }
    RunEnd(pReport, pLocation, pCancelled);
}

void DlgPrint::RunEnd(LUMReport* pReport, const TCHAR* pLocation, bool* pCancelled)
{
    // the outcome outlives the report, which an export's wait deletes
    const std::shared_ptr<LUMReport::Outcome> pOutcome = pReport->Result();
    // Read and stored before WaitForFileCreation, which may delete the report. After that call the
    // report is touched again just where a false return says it was kept.
    const bool bCancelled = pReport->WasCancelled();
    if (pCancelled != nullptr)
        *pCancelled = bCancelled;
    if (bCancelled)
        QLXAppErrorBox(TEXT("Report Generation Cancelled"));
    bool bFailed = false;
    HWND hOwner = DlgMainHandle();
    if (!pReport->WaitForFileCreation(hOwner, &bFailed)) {
        // A preview kept by its thread: it failed when it ended before its job started.
        bFailed = !pReport->IsStarted() && pReport->IsFailed();
    }
    if (!bFailed)
        return;
    // The report's own error is thrown when there is one; the general one names pLocation instead.
    QLXFatalError* pError = pOutcome->Take();
    if (pError != nullptr)
        throw pError;
    throw new QLXFatalError(pLocation, TEXT("Report Generation Failed"));
}
