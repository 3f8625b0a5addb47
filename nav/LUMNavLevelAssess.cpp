/*
 * A selection change on one of these nodes reaches the main window in two steps: the node itself
 * goes to ItemSelect, then Enable gets the handle that the derived class returns from NavPtr.
 */
#include "nav/LUMNavLevelAssess.h"

#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTask.h"

LUMNavLevelAssess::LUMNavLevelAssess(LUMNavTreeView* pTreeView, LUMNavItem* pList) : LUMNavItem(pTreeView, pList) {}

void LUMNavLevelAssess::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
    LUMNavMain().Enable(bSelected, NavPtr());
}

LUMNavTaskCategoryLevelAssess::LUMNavTaskCategoryLevelAssess(LUMNavTreeView* pTreeView,
                                                             LUMNavTaskCategoryList* pList)
    : LUMNavLevelAssess(pTreeView, pList), pTaskCategoryList(pList)
{
}

LUMNavPtr LUMNavTaskCategoryLevelAssess::NavPtr()
{
    return LUMNavPtr(this);
}

LUMNavTaskMasteryLevelAssess::LUMNavTaskMasteryLevelAssess(LUMNavTreeView* pTreeView, LUMNavTaskCategoryList* pList)
    : LUMNavLevelAssess(pTreeView, pList), pTaskCategoryList(pList)
{
}

void LUMNavTaskMasteryLevelAssess::Select(bool bSelected)
{
    if (bSelected) {
        if (LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false))
            pCourse->AssignParentsTask();
    }
    // Runs last, so the parents are already assigned when the main window learns of the selection;
    // a deselection, or having no current course, goes straight to this call.
    LUMNavLevelAssess::Select(bSelected);
}

LUMNavPtr LUMNavTaskMasteryLevelAssess::NavPtr()
{
    return LUMNavPtr(this);
}
