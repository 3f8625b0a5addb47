/*
 * Makes the undo record for two courses through the undo factory, and passes the target course on
 * through pCourseSet. A null record or a null pCourseSet makes that second step do nothing.
 */
#include "shell/dlg/LUMUndoPairSeam.h"

#include "nav/LUMUndoFactory.h"
#include "undo/LUMUndo.h"

class LUMUndoCoursePair;

namespace {
using PairCourseSetFn = void (*)(LUMUndo* pRecord, LUMTRAKCourse* pTarget);
PairCourseSetFn pCourseSet = nullptr;
} // namespace

LUMUndo* LUMUndoPairMake(const TCHAR* pDescription)
{
    return LUMUndoFactory<LUMUndoCoursePair, const TCHAR*>::Make(pDescription);
}

void LUMUndoPairCourseSet(LUMUndo* pRecord, LUMTRAKCourse* pTarget)
{
    if (pRecord != nullptr && pCourseSet != nullptr)
        pCourseSet(pRecord, pTarget);
}
