// The main dialog with every answer about the open course and the nodes
// fixed (nothing protected, every item assessable and deletable), for tests
// that drive it without a course.
#pragma once

#include "shell/dlg/DlgLUMTRAK.h"

class DlgLUMTRAKFixed : public DlgLUMTRAK {
private:
    bool TaskHeadingAssessed(LUMNavPtr) override { return false; }
    bool TaskItemAssessable(LUMNavPtr) override { return true; }
    bool AsgnItemAssessable(LUMNavPtr) override { return true; }
    bool TaskListProtected() override { return false; }
    bool StudentListProtected() override { return false; }
    bool AsgnListProtected(LUMNavPtr) override { return false; }
    bool AsgnItemDeletable(LUMNavPtr) override { return true; }
    bool CourseReadOnly() override { return false; }
};
