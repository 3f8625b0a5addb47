#include "panes/DlgPanesInstall.h"

#include "panes/DlgAdd.h"
#include "panes/DlgCourse.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgTaskHeadingItem.h"
#include "panes/DlgYear.h"
#include "shell/dlg/DlgPages.h"
// The undo records' makers
#include "undo/LUMUndoInstall.h"
// The student move's two-course snapshot
#include "panes/DlgImportUndoInstall.h"
// The extra features of an imported task list
#include "panes/DlgFeaturesInstall.h"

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
    // The add buttons' clicks.
    DlgAddInstall(true);
    // The undo records that the main window's commands make.
    LUMUndoInstall();
    // The student move's two-course snapshot.
    DlgImportUndoInstall();
    // The extra features of an imported task list.
    DlgFeaturesInstall(true);
}

void DlgPanesUninstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    DlgAddInstall(false);
    // The undo records that the main window's commands make.
    LUMUndoUninstall();
    // The student move's two-course snapshot.
    DlgImportUndoUninstall();
    // The extra features of an imported task list.
    DlgFeaturesInstall(false);
}
