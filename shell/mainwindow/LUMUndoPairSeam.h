// The two-course snapshot of the student move, for the code below the undo
// records: made through the undo factory, given the target course once it is
// locked.
#pragma once

#include "framework/core/QLXString.h"

class LUMTRAKCourse;
class LUMUndo;

// A snapshot of the open course (null, logged, without a maker).
LUMUndo* LUMUndoPairMake(const TCHAR* pDescription);
// How the record keeps the target's file (LUMUndoCoursePair's
// SecondCourseSave); the undo records install it with their makers.
using LUMUndoPairCourseSetFn = void (*)(LUMUndo* pRecord, LUMTRAKCourse* pTarget);
LUMUndoPairCourseSetFn LUMUndoPairCourseSetSeam(LUMUndoPairCourseSetFn pFn) noexcept;
// Adds the target course to a snapshot LUMUndoPairMake made; nothing for null.
void LUMUndoPairCourseSet(LUMUndo* pRecord, LUMTRAKCourse* pTarget);
