#include "panes/DlgPanesInstall.h"

#include "panes/DlgAdd.h"
#include "panes/DlgCourse.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgTaskHeadingItem.h"
#include "panes/DlgYear.h"
// Assignment and rule panes, rule conversion
#include "panes/DlgAsgnItem.h"
#include "panes/DlgAsgnItemAssess.h"
#include "panes/DlgRuleItem.h"
#include "panes/RuleConvert.h"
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
    // Performance elements and measurement criteria.
    {pgDlgTaskHeadingEdit, &Make<DlgTaskHeadingEdit>},
    {pgDlgTaskHeadingNew, &Make<DlgTaskHeadingNew>},
    {pgDlgTaskItemEdit, &Make<DlgTaskItemEdit>},
    {pgDlgTaskItemNew, &Make<DlgTaskItemNew>},
    // Assignment and rule panes
    {pgDlgAsgnItemAssess, &Make<DlgAsgnItemAssess>},
    {pgDlgAsgnItemEdit, &Make<DlgAsgnItemEdit>},
    {pgDlgAsgnItemNew, &Make<DlgAsgnItemNew>},
    {pgDlgRuleItemEdit, &Make<DlgRuleItemEdit>},
    {pgDlgRuleItemNew, &Make<DlgRuleItemNew>},
};

} // namespace

void DlgPanesInstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, r.pMake);
    // The add buttons' clicks.
    DlgAddInstall(true);
    // The assessment lists' cell editors.
    AssessListInstall();
    // Assignment and rule panes, rule conversion
    RuleConvertInstall(true);
    // The undo records that the main window's commands make.
    LUMUndoInstall();
}

void DlgPanesUninstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    DlgAddInstall(false);
    // The assessment lists' cell editors.
    AssessListUninstall();
    // Assignment and rule panes, rule conversion
    RuleConvertInstall(false);
    // The undo records that the main window's commands make.
    LUMUndoUninstall();
}
