/*
 * Chooses the current selection for an undo record, falling back on the open course.
 */
#include "nav/LUMUndo.h"

#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"

LUMNavPtr LUMUndo::Concerned()
{
    const LUMNavPtr t = LUMNavMain().CurrentSelection();
    if (!t.IsNone() || LUMNavCourse::pLastSelected == nullptr)
        return t;
    return LUMNavCourse::pLastSelected->NavPtr();
}
