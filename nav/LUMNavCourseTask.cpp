// The course node's task, student, student-set, segment and training-plan rows.
#include "nav/LUMNavCourse.h"

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavFamilyImpl.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavPeopleImpl.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavTreeView.h"

// Handles the course node's rows for tasks, students, student sets, segments and training plans.
// The create functions build the list nodes, and the task, segment and training refreshes pass
// theirs to RefreshList with a matching prune callback. Tasks are sorted from the tree, the other
// records by a key of their own. Import places a task by the current selection and may call itself
// to make missing parents first. Changes to numbers or write protection go to the model before the
// rows are told.
LUMNavPtr LUMNavCourse::TaskCategoryListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavTaskCategoryList(rCourse.TreeView(), &rCourse));
}

LUMNavPtr LUMNavCourse::StudentListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavStudentList(rCourse.TreeView(), &rCourse));
}

LUMNavPtr LUMNavCourse::StudSetListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavStudSetList(rCourse.TreeView(), &rCourse));
}

LUMNavPtr LUMNavCourse::SegListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavSegList(rCourse.TreeView(), &rCourse));
}

LUMNavPtr LUMNavCourse::TrainListCreate(LUMNavCourse& rCourse)
{
    return LUMNavPtr(new LUMNavTrainList(rCourse.TreeView(), &rCourse));
}

void LUMNavCourse::ContextImagesClear()
{
    LUMNavContextMenuImagesDelete();
}

void LUMNavCourse::RefreshTask()
{
    // The callback casts without a check, so slot, list type and create function have to be
    // changed together.
    RefreshList(
        LUMNavCourseSlot::TaskCategoryList, true,
        [](LUMNavItem* p) { static_cast<LUMNavTaskCategoryList*>(p)->Prune(); }, &TaskCategoryListCreate);
}

void LUMNavCourse::RefreshSeg()
{
    RefreshList(
        LUMNavCourseSlot::SegList, false, [](LUMNavItem* p) { static_cast<LUMNavSegList*>(p)->Prune(); },
        &SegListCreate);
}

void LUMNavCourse::RefreshTrain()
{
    RefreshList(
        LUMNavCourseSlot::TrainList, false, [](LUMNavItem* p) { static_cast<LUMNavTrainList*>(p)->Prune(); },
        &TrainListCreate);
}

// The order of the rows in the task tree decides here, so the list node is passed along with the
// vector.
void LUMNavCourse::SortTasks()
{
    LUMNavFamilySort<LUMNavTaskFamily>(TaskCategoryList(), pCourse->vTasks, TEXT("LUMNavCourse::SortTasks()"),
                                       TEXT("Not all tasks found: %u, %u"), TEXT("Not all tasks found: %u"));
}

// Renumbers the tasks in the model, then updates the rows on all three levels: categories,
// headings and items.
void LUMNavCourse::AssignTaskNumbers()
{
    // Must come before the row updates, which would otherwise run against the old numbers. Without
    // a list node the model is still renumbered.
    pCourse->AssignTaskNumbers();
    LUMNavItem* pList = ListItem(LUMNavCourseSlot::TaskCategoryList);
    if (pList == nullptr)
        return;
    for (LUMNavItem* pCategory : pList->Children()) {
        pCategory->ItemUpdate();
        for (LUMNavItem* pHeading : pCategory->Children()) {
            pHeading->ItemUpdate();
            for (LUMNavItem* pItem : pHeading->Children())
                pItem->ItemUpdate();
        }
    }
}

// The key is the student's name from the record, and the tree is not consulted. The last text
// names the size check between the new and the old vector.
void LUMNavCourse::SortStudents()
{
    LUMNavSortByKey(
        pCourse->vStudents, [](const LUMTRAKStudent& r) { return r.d.tName.Get(); }, TEXT("LUMNavCourse::SortStudents()"),
        TEXT("vNewStudents.size()!=pCourse->vStudents.size()"));
}

// Student sets supply their own sort key, where students and training plans use the name and
// segments the title.
void LUMNavCourse::SortStudSets()
{
    LUMNavSortByKey(
        pCourse->vStudSets, [](const LUMTRAKStudSet& r) { return r.SortKey(); }, TEXT("LUMNavCourse::SortStudSets()"),
        TEXT("vNewStudSets.size()!=pCourse->vStudSets.size()"));
}

void LUMNavCourse::SortSegs()
{
    LUMNavSortByKey(
        pCourse->vSegs, [](const LUMTRAKSeg& r) { return r.Title(); }, TEXT("LUMNavCourse::SortSegs()"),
        TEXT("vNewSegs.size()!=pCourse->vSegs.size()"));
}

void LUMNavCourse::SortTrains()
{
    LUMNavSortByKey(
        pCourse->vTrains, [](const LUMTRAKTrain& r) { return r.d.tName.Get(); }, TEXT("LUMNavCourse::SortTrains()"),
        TEXT("vNewTrains.size()!=pCourse->vTrains.size()"));
}

// Adds a row for the task and selects it. With a selection outside every topic, an element brings
// its parents along: the nested calls make "? Topic", then "? Heading", and the element is placed
// under that. A null task is ignored.
void LUMNavCourse::Import(LUMTRAKTask* pTask)
{
    if (pTask == nullptr)
        return;
    const TCHAR* pLocation = TEXT("LUMNavCourse::Import()");
    LUMNavMainWindow& rMain = LUMNavMain();
    // A "new" placeholder child is added to topics and headings, unless the task takes no children
    // or the task list is protected.
    const bool bPlaceholder = !pTask->NoChildren() && !rMain.TaskListProtected();
    LUMNavItem* pNode = nullptr;
    // Category is tested before heading, as in the other Import, so that a record marked as both
    // becomes a topic.
    if (pTask->IsCategory()) {
        auto* pCategory = new LUMNavTaskCategory(TreeView(), TaskCategoryList(), pTask);
        TreeView()->ItemBold(pCategory, true);
        TaskCategoryList()->Add(pCategory);
        if (bPlaceholder)
            pCategory->Add(new LUMNavTaskHeadingNew(TreeView(), pCategory));
        pNode = pCategory;
    } else if (pTask->IsHeading()) {
        LUMNavItem* pSelected = rMain.CurrentSelection().Item();
        if (pSelected == nullptr)
            throw new QLXFatalError(pLocation, TEXT("No item currently selected"));
        // The nested Import ends by selecting the new topic. That is why the category is fetched
        // from the main window afterwards and not from pSelected, which still points to the old
        // selection.
        if (pSelected->TaskCategory() == nullptr)
            Import(LUMNavTaskFamily::NewRecord(*pCourse, true, true, L"? Topic"));
        LUMNavTaskCategory* pCategory = rMain.CurrentCategory();
        auto* pHeading = new LUMNavTaskHeading(TreeView(), pCategory, pTask);
        TreeView()->ItemBold(pHeading, true);
        pCategory->Add(pHeading);
        if (bPlaceholder)
            pHeading->Add(new LUMNavTaskItemNew(TreeView(), pHeading));
        pNode = pHeading;
    } else {
        LUMNavItem* pSelected = rMain.CurrentSelection().Item();
        if (pSelected == nullptr)
            throw new QLXFatalError(pLocation, TEXT("No item currently selected with task"));
        // Same pattern one level down: the nested heading import makes a topic first if that is
        // missing too, and leaves the heading selected for CurrentHeading().
        if (pSelected->TaskHeading() == nullptr)
            Import(LUMNavTaskFamily::NewRecord(*pCourse, false, true, L"? Heading"));
        LUMNavTaskHeading* pHeading = rMain.CurrentHeading();
        auto* pItem = new LUMNavTaskItem(TreeView(), pHeading, pTask);
        pHeading->Add(pItem);
        pNode = pItem;
    }
    // Topics and performance elements are made bold as they are added.
    rMain.ItemSelect(true, pNode);
}

// Makes the row for a student record. This body neither puts the record into vStudents nor sorts
// or selects the row.
void LUMNavCourse::Add(LUMTRAKStudent* pStudent)
{
    LUMNavStudentList* pList = StudentList();
    pList->Add(new LUMNavStudent(TreeView(), pList, pStudent));
}

// Sets the flag in the model, then on the task list node if there is one. The model's return
// value, kept as bWas, is passed back so that a caller can restore the earlier state.
bool LUMNavCourse::WriteProtectTaskList(bool bProtect)
{
    const bool bWas = pCourse->TaskListWriteProtectSet(bProtect);
    if (LUMNavItem* pList = ListItem(LUMNavCourseSlot::TaskCategoryList))
        static_cast<LUMNavTaskCategoryList*>(pList)->WriteProtectTaskList(bProtect);
    return bWas;
}
