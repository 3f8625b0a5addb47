/*
 * Makes the snapshot through the factory and hands the second course to an installed function, so
 * callers need not know the record's type.
 */
#include "shell/mainwindow/LUMUndoPairSeam.h"

#include "nav/LUMUndoFactory.h"
#include "nav/LUMUndo.h"


namespace {
LUMUndoPairCourseSetFn pCourseSet = nullptr;
} // namespace

LUMUndoPairCourseSetFn LUMUndoPairCourseSetSeam(LUMUndoPairCourseSetFn pFn) noexcept
{
    const LUMUndoPairCourseSetFn pOld = pCourseSet;
    pCourseSet = pFn;
    return pOld;
}

LUMUndo* LUMUndoPairMake(const TCHAR* pDescription)
{
    return LUMUndoCoursePairFactory::Make(pDescription);
}

void LUMUndoPairCourseSet(LUMUndo* pRecord, LUMTRAKCourse* pTarget)
{
    // With no function installed, the target is left out silently.
    if (pRecord != nullptr && pCourseSet != nullptr)
        pCourseSet(pRecord, pTarget);
}
