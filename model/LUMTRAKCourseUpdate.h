// The parts of updating a course from another that work on the course's
// record lists alone; the course object's update operations call them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/LUMGUID.h"
#include "model/LUMTRAKRecord.h"
#include "model/LUMTRAKTask.h"

class LUMTRAKCourseUpdate {
public:
    // Copies student assessments from rSource into rCurrent once every
    // current task's vChildren holds the source tasks mapped to it.  Problems
    // that do not stop the work are appended to vErrors.  A source value of 0
    // never erases a current assessment.  Returns the number of copies.
    static size_t CopyAssessments(LUMTRAKRecordCourse& rCurrent, const LUMTRAKRecordCourse& rSource,
                                  std::vector<std::wstring>& vErrors);

    // Marks every current task that the new list holds (same path) as found,
    // links the pairs through vChildren, makes the others inactive and tells
    // the counts in an information box.  Parents must be linked in both.
    // Returns the number of old tasks found.
    static size_t TaskListMarkFound(LUMTRAKRecordCourse& rCurrent, LUMTRAKRecordCourse& rNew);

    // Deletes, from the last task to the first and in up to three passes,
    // inactive tasks without links, without values of any kind but segments,
    // without students' assessments and without children.  fDelete removes
    // one task from the course.  Returns the number deleted.
    static size_t TaskListDeleteUnused(LUMTRAKRecordCourse& rCurrent, const std::function<void(LUMTRAKTask*)>& fDelete);

    // Every segment not yet named "old_..." becomes "old_" + its name.
    static void SegmentsRenameOld(LUMTRAKRecordCourse& rCourse);

    // The index of the first new task checked against the task count: one
    // beyond shows "Corrupt Task List in File" and gives 0.
    static size_t FirstNewTask(size_t iFirstNew, size_t iTasks);

    using Progress = std::function<void(size_t, size_t, LUMTRAKTask*)>;
    // Gives every task the id the task-id service issues for its path.  A
    // task without an answer keeps its id; the first task the service never
    // answers ends the update (one message).  Throws "LUMGUID is not
    // Available" without a connection.  Returns the number of tasks asked.
    static size_t GUIDInternet(LUMTRAKRecordCourse& rCourse, const wchar_t* pAddress, const Progress& fProgress,
                               const LUMGUIDSettings* pSettings = nullptr);

    // Whether the system reports a connection; tests replace it.
    static bool (*pInternetAvailable)();
};
