// The report builders: each reads the open course, fills the record sets of
// one report on the user-interface thread, creates its report object and
// runs it (Run: start, wait for the job, report a cancellation, wait for an
// export file).  A builder throws when it or its report fails; an error
// the report thread has shown already is thrown marked as shown.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"

class LUMReport;
class LUMTRAKCourse;
class LUMTRAKSeg;
class QLXCDORecordSet;

class DlgPrint {
public:
    // "Course Task List": every task the filter passes, by segment when
    // segments are chosen (with a heading row each when asked).
    static void ExecuteTaskList(const LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool bSegmentHeadings,
                                bool* pCancelled, const std::vector<LUMTRAKSeg*>* pSegments);

    // The rows of the task list: "Type", "NoChildren", "TaskItemNumber",
    // "Description", "BackColor".  The caller owns the set.
    static QLXCDORecordSet* TaskListRows(const LUMTRAKCourse& rCourse, bool bSegmentHeadings,
                                         const std::vector<LUMTRAKSeg*>* pSegments);

    // The steps after the rows: group tree when asked, start, wait until the
    // job has started ("Report Generation Cancelled" on a cancel, the flag
    // stored through pCancelled), wait for an export file.  Takes the report.
    static void Run(LUMReport* pReport, const TCHAR* pLocation, bool* pCancelled, bool bGroupTree = false);
};
