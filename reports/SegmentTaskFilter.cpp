/*
 * Holds back the latest category, heading and task in five slots until a task passes, then appends
 * the filled slots from the outermost level inward and empties them. An entry replaced or cleared
 * before that gets no row. With category 0, heading 1, task 2 failing and tasks 3 and 4 passing,
 * task 3 appends rows 0, 1 and 3, and task 4 only row 4.
 */
#include "reports/SegmentTaskFilter.h"

#include "framework/ui/QLXDlgListView.h"
#include "model/LUMTRAKCourse.h"

SegmentTaskFilter::SegmentTaskFilter(const LUMTRAKCourse& rCourse, QLXDlgListView* pList)
    : rCourse(rCourse), pList(pList)
{
}

SegmentTaskFilter::~SegmentTaskFilter() = default;

void SegmentTaskFilter::Add(size_t iIndex, const LUMTRAKTask& rTask)
{
    if (rTask.IsCategory() && rTask.NoChildren()) {
        sLeafCategory.Set(rTask, iIndex);
        sCategory.Empty();
        sLeafHeading.Empty();
        sHeading.Empty();
        sTask.Empty();
    } else if (rTask.IsCategory()) {
        // A pending leaf category stays: it is listed before this one when
        // a task below this one is.
        sCategory.Set(rTask, iIndex);
        sLeafHeading.Empty();
        sHeading.Empty();
        sTask.Empty();
    } else if (rTask.IsHeading() && rTask.NoChildren()) {
        sLeafHeading.Set(rTask, iIndex);
        sHeading.Empty();
        sTask.Empty();
    } else if (rTask.IsHeading()) {
        // As with categories, a pending leaf heading stays and is listed before this one.
        sHeading.Set(rTask, iIndex);
        sTask.Empty();
    } else {
        sTask.Set(rTask, iIndex);
    }
    if (Passes(rTask))
        Flush();
}

bool SegmentTaskFilter::Passes(const LUMTRAKTask& rTask) const
{
    return rCourse.IsTaskAssessedInSeg(rTask);
}

void SegmentTaskFilter::FlushSlot(Slot& r)
{
    if (r.pTask != nullptr)
        AppendRow(r.iIndex);
    r.Empty();
}

void SegmentTaskFilter::Flush()
{
    FlushSlot(sLeafCategory);
    FlushSlot(sCategory);
    FlushSlot(sLeafHeading);
    FlushSlot(sHeading);
    FlushSlot(sTask);
}

void SegmentTaskFilter::AppendRow(size_t iIndex)
{
    if (pList != nullptr)
        pList->ItemAppend(static_cast<LPARAM>(iIndex));
}
