// The course node's task, student, student-set, segment and training-plan rows.
#include "nav/LUMNavCourse.h"

#include "model/LUMTRAKCourse.h"

LUMNavPtr LUMNavCourse::TaskCategoryListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::StudentListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::StudSetListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::SegListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::TrainListCreate(LUMNavCourse&) { return LUMNavPtr(); }
void LUMNavCourse::ContextImagesClear() {}
void LUMNavCourse::RefreshTask() {}
void LUMNavCourse::RefreshSeg() {}
void LUMNavCourse::RefreshTrain() {}
void LUMNavCourse::SortTasks() {}
void LUMNavCourse::AssignTaskNumbers() {}
void LUMNavCourse::SortStudents() {}
void LUMNavCourse::SortStudSets() {}
void LUMNavCourse::SortSegs() {}
void LUMNavCourse::SortTrains() {}
void LUMNavCourse::Import(LUMTRAKTask*) {}
void LUMNavCourse::Add(LUMTRAKStudent*) {}

bool LUMNavCourse::WriteProtectTaskList(bool bProtect)
{
    return pCourse->TaskListWriteProtectSet(bProtect);
}
