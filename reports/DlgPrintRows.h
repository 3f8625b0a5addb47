// What the progress, achievement, segment and training-plan builders share
// when they write a row: the task's kind, number and description as the
// task list prints them, the attendance text and the task parents that hold
// while a builder runs.
#pragma once

#include <cstdint>
#include <string>

class LUMTRAKCourse;
class LUMTRAKStudent;
class LUMTRAKTask;
class QLXCDORow;

// "Type" ("C", "H" or "T"), "NoChildren", "TaskItemNumber" and "Description"
// by the course's task numbering.
void lumtrakTaskCells(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask, QLXCDORow& rRow);

// Those four cells' values, for a builder that writes one task on many rows.
struct LUMTaskCellTexts {
    const wchar_t* pType = L"";
    bool bNoChildren = false;
    std::wstring tNumber;
    std::wstring tDescription;
};
LUMTaskCellTexts lumtrakTaskCellTexts(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask);
void lumtrakTaskCellsAdd(const LUMTaskCellTexts& rTexts, QLXCDORow& rRow);

// The student's assessment of the task without the modified bit; 0 when it has none.
uint32_t lumtrakAssessValue(const LUMTRAKStudent& rStudent, const LUMTRAKTask& rTask);

// The student's attendance text, at most 255 characters, in one buffer that
// the next call overwrites.
const wchar_t* lumtrakAttendanceText(uint32_t eAttend);

// The task parents assigned for the builder's run and cleared after it.
class LUMTaskParents {
public:
    explicit LUMTaskParents(LUMTRAKCourse& rCourse);
    ~LUMTaskParents();
    LUMTaskParents(const LUMTaskParents&) = delete;
    LUMTaskParents& operator=(const LUMTaskParents&) = delete;

private:
    LUMTRAKCourse& rCourse;
};

// Closes the progress window when the rows are written or their writing fails.
class LUMProgressClose {
public:
    LUMProgressClose() = default;
    ~LUMProgressClose();
    LUMProgressClose(const LUMProgressClose&) = delete;
    LUMProgressClose& operator=(const LUMProgressClose&) = delete;
};
