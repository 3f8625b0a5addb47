// The task family's item predecessor of a location.
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavLocSupport.h"
#include "nav/LUMNavTask.h"

LUMNavTaskItem* LUMNavLoc::AntecedentTaskItem(LUMNavCourse*, LUMNavTaskHeading* pHeading) const
{
    return LUMNavLocItemBefore<LUMNavTaskItem>(iItem, TEXT("iItem<0"), pHeading, TEXT("LUMNavLoc::AntecedentTaskItem()"));
}
