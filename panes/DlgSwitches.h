// The assess and grade switches of the topic panes: one click sets a task
// flag on every performance element (and, for the grade switches, every
// measurement criterion) under the selected topic or in the whole course,
// as one undo step (a whole-course snapshot taken before the change).
#pragma once

class LUMTRAKCourse;
class LUMTRAKTask;

enum class DlgSwitchFlag { AssessHeading, Graded };

// Sets the flag to bValue on the tasks the switch reaches: under pTopic (its
// parent links set), or in the whole course when pTopic is null.  Progress
// steps go through QLXProgress when bProgress.
void DlgSwitchApply(LUMTRAKCourse& rCourse, const LUMTRAKTask* pTopic, DlgSwitchFlag eFlag, bool bValue,
                    bool bProgress);
// Installs the four buttons' clicks (idempotent), or takes them away.
void DlgSwitchesInstall(bool bInstall);
