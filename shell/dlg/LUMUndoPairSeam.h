// The two-course snapshot of the student move, for the code below the undo
// records: made through the undo factory, given the target course once it is
// locked.
#pragma once

#include "framework/core/QLXString.h"

class LUMTRAKCourse;
class LUMUndo;
class LUMUndoCoursePair;

// A snapshot of the open course (null while no maker is installed).
LUMUndo* LUMUndoPairMake(const TCHAR* pDescription);
// How the record keeps the target's file (LUMUndoCoursePair's
// SecondCourseSave); installed with the undo records, none until then.
using LUMUndoPairCourseSetFn = void (*)(LUMUndo* pRecord, LUMTRAKCourse* pTarget);
LUMUndoPairCourseSetFn LUMUndoPairCourseSetSeam(LUMUndoPairCourseSetFn pFn) noexcept;
// Adds the target course to a snapshot LUMUndoPairMake made; nothing for null.
void LUMUndoPairCourseSet(LUMUndo* pRecord, LUMTRAKCourse* pTarget);
