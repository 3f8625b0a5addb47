// Nodes that stand for no record and lead to a list in which a mastery level
// is set for every element at once: after the task list's topics, the levels
// for inclusion on the TRAK report and the levels taught to.  Other families
// (the mastery grid) derive their level node from LUMNavLevelAssess too.
#pragma once

#include "nav/LUMNavItem.h"

class LUMNavTaskCategoryList;

class LUMNavLevelAssess : public LUMNavItem {
public:
    LUMNavLevelAssess(LUMNavTreeView* pTreeView, LUMNavItem* pList);

    // Shows the level pane of the node's type.
    void Select(bool bSelected) override;
};

class LUMNavTaskCategoryLevelAssess : public LUMNavLevelAssess {
public:
    LUMNavTaskCategoryLevelAssess(LUMNavTreeView* pTreeView, LUMNavTaskCategoryList* pList);
    LUMNavTaskCategoryList* TaskCategoryList() const noexcept { return pTaskCategoryList; }

    const TCHAR* Label() override { return TEXT("Task Mastery Levels for Inclusion on TRAK"); }
    LUMNavPtr NavPtr() override;

private:
    LUMNavTaskCategoryList* pTaskCategoryList;
};

class LUMNavTaskMasteryLevelAssess : public LUMNavLevelAssess {
public:
    LUMNavTaskMasteryLevelAssess(LUMNavTreeView* pTreeView, LUMNavTaskCategoryList* pList);
    LUMNavTaskCategoryList* TaskCategoryList() const noexcept { return pTaskCategoryList; }

    const TCHAR* Label() override { return TEXT("Task Mastery Levels Taught To"); }
    // Each selection links the open course's tasks to their parents first.
    void Select(bool bSelected) override;
    LUMNavPtr NavPtr() override;

private:
    LUMNavTaskCategoryList* pTaskCategoryList;
};
