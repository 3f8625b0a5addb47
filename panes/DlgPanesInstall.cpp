#include "panes/DlgPanesInstall.h"

#include "panes/DlgAdd.h"
#include "panes/DlgCourse.h"
#include "panes/DlgLevelAssess.h"
#include "panes/DlgSegTrain.h"
#include "panes/DlgStudSet.h"
#include "panes/DlgSwitches.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgTaskHeadingItem.h"
#include "panes/DlgYear.h"
#include "shell/dlg/DlgPages.h"
// The assessment lists' cell editors.
#include "lists/AssessList.h"
// The undo records' makers
#include "undo/LUMUndoInstall.h"

namespace {

template <class Pane>
DlgPane* Make(DlgLUMTRAK* pMain)
{
    return new Pane(pMain);
}

struct Installed {
    DlgPageId eId;
    DlgPageFactory pMake;
};

const Installed kInstalled[] = {
    {pgDlgYearEdit, &Make<DlgYearEdit>},
    {pgDlgYearNew, &Make<DlgYearNew>},
    {pgDlgInstructorEdit, &Make<DlgInstructorEdit>},
    {pgDlgInstructorNew, &Make<DlgInstructorNew>},
    {pgDlgCourseEdit, &Make<DlgCourseEdit>},
    {pgDlgCourseNew, &Make<DlgCourseNew>},
    {pgDlgTaskCategoryList, &Make<DlgTaskCategoryList>},
    {pgDlgTaskCategoryEdit, &Make<DlgTaskCategoryEdit>},
    {pgDlgTaskCategoryNew, &Make<DlgTaskCategoryNew>},
    // The level panes.
    {pgDlgTaskLevelAssess, &Make<DlgTaskLevelAssess>},
    {pgDlgTaskMasteryAssess, &Make<DlgTaskMasteryAssess>},
    {pgDlgAsgnLevelAssess, &Make<DlgAsgnLevelAssess>},
    {pgDlgGapLevelAssess, &Make<DlgGapLevelAssess>},
    {pgDlgGridLevelAssess, &Make<DlgGridLevelAssess>},
    // Student sets, segments and training plans.
    {pgDlgStudSetEdit, &Make<DlgStudSetEdit>},
    {pgDlgStudSetNew, &Make<DlgStudSetNew>},
    {pgDlgSegItems, &Make<DlgSegItems>},
    {pgDlgSegNew, &Make<DlgSegNew>},
    {pgDlgTrainItems, &Make<DlgTrainItems>},
    {pgDlgTrainPreamble, &Make<DlgTrainPreamble>},
    {pgDlgTrainSuffix, &Make<DlgTrainSuffix>},
    {pgDlgTrainNew, &Make<DlgTrainNew>},
    // Performance elements and measurement criteria.
    {pgDlgTaskHeadingEdit, &Make<DlgTaskHeadingEdit>},
    {pgDlgTaskHeadingNew, &Make<DlgTaskHeadingNew>},
    {pgDlgTaskItemEdit, &Make<DlgTaskItemEdit>},
    {pgDlgTaskItemNew, &Make<DlgTaskItemNew>},
};

} // namespace

void DlgPanesInstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, r.pMake);
    // The topic panes' assess and grade switches.
    DlgSwitchesInstall();
    // The assessment lists' cell editors.
    AssessListInstall();
    // The undo records that the main window's commands make.
    LUMUndoInstall();
    // The add buttons' clicks.
    DlgAddInstall(true);
}

void DlgPanesUninstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    // The assessment lists' cell editors.
    AssessListUninstall();
    // The undo records that the main window's commands make.
    LUMUndoUninstall();
    DlgAddInstall(false);
}
