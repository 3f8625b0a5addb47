// The undo record of one edit made in an Edit pane: the node's location and
// kind and the record (or, for an academic year or an instructor, the folder
// and name) as it was before the edit.  Execute checks that the saved state
// still fits before it writes anything, writes back at least every field the
// kind's pane compares and the modified flag it sets, renames the course
// file or moves the folder back, then selects and relabels the node.
#pragma once

#include "model/LUMTRAKHeader.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavLoc.h"
#include "undo/LUMUndo.h"

class LUMNavCourse;
class LUMNavInstructor;
class LUMNavTaskCategory;
class LUMNavTaskHeading;
class LUMNavTaskItem;
class LUMNavYear;

class LUMUndoEdit : public LUMUndo {
public:
    explicit LUMUndoEdit(LUMNavCourse* pNode);
    explicit LUMUndoEdit(LUMNavTaskCategory* pNode);
    explicit LUMUndoEdit(LUMNavTaskHeading* pNode);
    explicit LUMUndoEdit(LUMNavTaskItem* pNode);
    explicit LUMUndoEdit(LUMNavYear* pNode);
    explicit LUMUndoEdit(LUMNavInstructor* pNode);
    ~LUMUndoEdit() override;

    void Execute() override;
    SelectionType SavedType() const noexcept { return eSavedType; }

private:
    void Located(LUMNavPtr p);
    void ExecuteCourse(LUMNavCourse* pNode);
    void ExecuteTask(LUMNavPtr p);
    void ExecuteYear();
    void ExecuteInstructor();

    LUMNavLoc locItem;
    SelectionType eSavedType = selNone;
    LUMTRAKHeader::Data dHeader{};
    LUMTRAKHeader::Heading dHeading{};
    LUMTRAKTask::Data dTask{};
    QLXString tInstructorFolder;
    QLXString tInstructorName;
    QLXString tYearFolder;
};
