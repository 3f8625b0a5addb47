// The undo record of deleting a node with everything below it: where the
// node stood, its kind, a copy of each deleted record's fixed data and id,
// and the values that the record and the other records of the course keep
// for it (raw, modified bits included), for a category or heading also those
// of every node below it, in depth-first order.  Students, student sets,
// segments and training plans also keep their place in the course's order of
// their kind, which older records' position-by-position buffers rely on.
// Execute checks that the image still fits the course before it inserts
// anything, then re-creates the records and nodes with their old ids and
// values.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMUndo.h"

class LUMNavArticCategory;
class LUMNavArticHeading;
class LUMNavArticItem;
class LUMNavAsgnItem;
class LUMNavCourse;
class LUMNavCurrCategory;
class LUMNavCurrHeading;
class LUMNavCurrItem;
class LUMNavGapCategory;
class LUMNavGapHeading;
class LUMNavGapItem;
class LUMNavGridCategory;
class LUMNavGridHeading;
class LUMNavGridItem;
class LUMNavRuleItem;
class LUMNavSeg;
class LUMNavStudSet;
class LUMNavStudent;
class LUMNavTaskCategory;
class LUMNavTaskHeading;
class LUMNavTaskItem;
class LUMNavTrain;
class LUMTRAKCourse;

class LUMUndoDelete : public LUMUndo {
public:
    explicit LUMUndoDelete(LUMNavTaskCategory* pNode);
    explicit LUMUndoDelete(LUMNavTaskHeading* pNode);
    explicit LUMUndoDelete(LUMNavTaskItem* pNode);
    explicit LUMUndoDelete(LUMNavStudent* pNode);
    explicit LUMUndoDelete(LUMNavStudSet* pNode);
    explicit LUMUndoDelete(LUMNavSeg* pNode);
    explicit LUMUndoDelete(LUMNavTrain* pNode);
    explicit LUMUndoDelete(LUMNavCurrCategory* pNode);
    explicit LUMUndoDelete(LUMNavCurrHeading* pNode);
    explicit LUMUndoDelete(LUMNavCurrItem* pNode);
    explicit LUMUndoDelete(LUMNavAsgnItem* pNode);
    explicit LUMUndoDelete(LUMNavRuleItem* pNode);
    explicit LUMUndoDelete(LUMNavGapCategory* pNode);
    explicit LUMUndoDelete(LUMNavGapHeading* pNode);
    explicit LUMUndoDelete(LUMNavGapItem* pNode);
    explicit LUMUndoDelete(LUMNavGridCategory* pNode);
    explicit LUMUndoDelete(LUMNavGridHeading* pNode);
    explicit LUMUndoDelete(LUMNavGridItem* pNode);
    explicit LUMUndoDelete(LUMNavArticCategory* pNode);
    explicit LUMUndoDelete(LUMNavArticHeading* pNode);
    explicit LUMUndoDelete(LUMNavArticItem* pNode);
    ~LUMUndoDelete() override = default;

    void Execute() override;
    SelectionType SavedType() const noexcept { return eSavedType; }

    // The record the delete command pushes for the selected node; null for
    // a kind this record does not restore.
    static LUMUndo* Make(LUMNavPtr p);

    // One element, student set, segment or training plan: its id, its
    // record image byte for byte and its own values.
    struct RecordImage {
        uint32_t uId = 0;
        std::vector<uint8_t> vData;
        std::vector<uint8_t> vValues;
    };

private:
    // One task with the nine value buffers kept for it: its assessments by
    // student, then the segments', training plans', articulation, curriculum,
    // assignment, rule, gap and grid elements' values for it.
    struct TaskImage {
        uint32_t uId = 0;
        LUMTRAKTask::Data d{};
        std::array<std::vector<uint8_t>, 9> aValues;
        // A forced topic's or heading's record: not in the course, no values
        // kept; it comes back forced again.
        bool bForced = false;
    };

    LUMUndoDelete(LUMNavPtr p, const TCHAR* pDescription);
    static TaskImage TaskSave(LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask);
    // The image of a topic's or heading's node: a forced one keeps only its record.
    template <class Node>
    static TaskImage NodeSave(LUMTRAKCourse& rCourse, Node& rNode);
    static void TaskRestore(LUMTRAKCourse& rCourse, LUMTRAKTask& rTask, const TaskImage& r);
    void Check(LUMTRAKCourse& rCourse) const;
    void ExecuteTask(LUMNavCourse* pCourseNode);
    void ExecuteStudent(LUMNavCourse* pCourseNode);
    // An element family's category, heading or item with the nodes below it.
    template <class Fam>
    void ElemSaveTree(LUMNavItem* pNode);
    template <class Fam>
    void ExecuteElem(LUMNavCourse* pCourseNode);
    void ExecuteRule(LUMNavCourse* pCourseNode);
    // A student set, segment or training plan.
    template <class Kind>
    void PeopleSave(LUMNavItem* pNode);
    template <class Kind>
    void ExecutePeople(LUMNavCourse* pCourseNode);

    LUMNavLoc locItem;
    SelectionType eSavedType = selNone;
    TaskImage tTask;
    std::vector<TaskImage> vChildTasks;
    // A student: its record, its assessments and grades, and its place in
    // the course's student order, which older records' buffers rely on.
    LUMTRAKStudent::Data dStudent{};
    std::vector<uint8_t> vStudentValues;
    // An element with its children, or a student set, segment or plan.
    RecordImage tRecord;
    std::vector<RecordImage> vChildRecords;
    // A student's, student set's, segment's or plan's index in the course's
    // records of its kind.
    size_t iListIndex = 0;
};
