// The undo record of deleting a node with everything below it: where the
// node stood, its kind, a copy of each deleted record's fixed data and id,
// and the values that the record and the other records of the course keep
// for it (raw, modified bits included), for a topic or performance element
// also those of every node below it, in depth-first order.  Execute checks
// that the image still fits the course before it inserts anything, then
// re-creates the records and nodes with their old ids and values.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavLoc.h"
#include "undo/LUMUndo.h"

class LUMNavCourse;
class LUMNavStudent;
class LUMNavTaskCategory;
class LUMNavTaskHeading;
class LUMNavTaskItem;
class LUMTRAKCourse;

class LUMUndoDelete : public LUMUndo {
public:
    explicit LUMUndoDelete(LUMNavTaskCategory* pNode);
    explicit LUMUndoDelete(LUMNavTaskHeading* pNode);
    explicit LUMUndoDelete(LUMNavTaskItem* pNode);
    explicit LUMUndoDelete(LUMNavStudent* pNode);
    ~LUMUndoDelete() override = default;

    void Execute() override;
    SelectionType SavedType() const noexcept { return eSavedType; }

    // The record the delete command pushes for the selected node; null for
    // a kind this record does not restore.
    static LUMUndo* Make(LUMNavPtr p);

private:
    // One task with the nine value buffers kept for it: its assessments by
    // student, then the segments', training plans', articulation, curriculum,
    // assignment, rule, gap and grid elements' values for it.
    struct TaskImage {
        uint32_t uId = 0;
        LUMTRAKTask::Data d{};
        std::array<std::vector<uint8_t>, 9> aValues;
    };

    LUMUndoDelete(LUMNavPtr p, const TCHAR* pDescription);
    static TaskImage TaskSave(LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask);
    static void TaskRestore(LUMTRAKCourse& rCourse, LUMTRAKTask& rTask, const TaskImage& r);
    void Check(LUMTRAKCourse& rCourse) const;
    void ExecuteTask(LUMNavCourse* pCourseNode);
    void ExecuteStudent(LUMNavCourse* pCourseNode);

    LUMNavLoc locItem;
    SelectionType eSavedType = selNone;
    TaskImage tTask;
    std::vector<TaskImage> vChildTasks;
    // A student: its record, its assessments and grades, and its place in
    // the course's student order, which older records' buffers rely on.
    LUMTRAKStudent::Data dStudent{};
    std::vector<uint8_t> vStudentValues;
    size_t iStudentIndex = 0;
};
