// "Match Outcomes by Text" on an articulation category's Edit pane: every
// heading and item under the selected category is linked to each assessable
// task (not a topic) whose description reads the same, letter case and
// surrounding blanks aside.  Links are only ever added.  The whole course is
// saved first, so one Undo takes the match back; the main window takes no
// input from before that save until the progress list has been dismissed.
#pragma once

class LUMTRAKArtic;
class LUMTRAKCourse;

// Links the headings and items under rCategory; the task and articulation
// parent links must be set.  The number of values changed.
int DlgArticMatchTasks(LUMTRAKCourse& rCourse, const LUMTRAKArtic& rCategory);

// The button's click, installed with the panes (false: taken away again).
void DlgArticMatchInstall(bool bInstall);
