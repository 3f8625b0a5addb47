// A task record that never joins its course: the tree's forced category or
// heading, shown above tasks that have none of their own.
#pragma once

class LUMTRAKCourse;
class LUMTRAKTask;

// Every record that keeps a value per task and is read by task (the
// standards, assignment, rule, gap, grid and articulation elements, the
// segments and training plans) gets a value of 0 for the forced task where
// it has none, so that the task's panes and checks read it as cross-walked
// to nothing.  A save writes values of the course's tasks only: the file
// stays as it was.
void LUMTRAKForcedTaskFollow(LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask);
