// Fills a task list view with the tasks that belong to an included segment,
// each preceded by the categories and headings above it that are not listed
// yet.  Offer every task of the course in task order (Add); a row's item
// data is the task's index in the course's task vector.  One object serves
// one refill of one list.
#pragma once

#include <cstddef>

class LUMTRAKCourse;
class LUMTRAKTask;
class QLXDlgListView;

class SegmentTaskFilter {
public:
    SegmentTaskFilter(const LUMTRAKCourse& rCourse, QLXDlgListView* pList);
    virtual ~SegmentTaskFilter();
    SegmentTaskFilter(const SegmentTaskFilter&) = delete;
    SegmentTaskFilter& operator=(const SegmentTaskFilter&) = delete;

    void Add(size_t iIndex, const LUMTRAKTask& rTask);

protected:
    // One list row for the task at iIndex.
    virtual void AppendRow(size_t iIndex);
    // Whether the task is listed (with what is pending above it): by default
    // when an included segment holds it, or the course has no segments.
    virtual bool Passes(const LUMTRAKTask& rTask) const;

private:
    struct Slot {
        const LUMTRAKTask* pTask = nullptr;
        size_t iIndex = 0;
        void Set(const LUMTRAKTask& r, size_t i) noexcept { pTask = &r; iIndex = i; }
        void Empty() noexcept { pTask = nullptr; }
    };
    void Flush();
    void FlushSlot(Slot& r);

    const LUMTRAKCourse& rCourse;
    QLXDlgListView* pList;
    Slot sLeafCategory, sCategory, sLeafHeading, sHeading, sTask;
};
