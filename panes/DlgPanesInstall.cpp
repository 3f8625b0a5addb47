#include "panes/DlgPanesInstall.h"

#include "panes/DlgAdd.h"
#include "panes/DlgCourse.h"
#include "panes/DlgTaskCategory.h"
#include "panes/DlgTaskHeadingItem.h"
#include "panes/DlgYear.h"
#include "shell/dlg/DlgPages.h"
// The assessment lists' cell editors.
#include "lists/AssessList.h"
// The cross-walk panes.
#include "panes/DlgCurrCategoryEdit.h"
#include "panes/DlgCurrItemAssess.h"
#include "panes/DlgTaskItemCrossWalkCurr.h"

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
    // The cross-walk panes.
    {pgDlgCurrCategoryEdit, &Make<DlgCurrCategoryEdit>},
    {pgDlgCurrHeadingEdit, &Make<DlgCurrHeadingEdit>},
    {pgDlgCurrItemEdit, &Make<DlgCurrItemEdit>},
    {pgDlgCurrHeadingAssess, &Make<DlgCurrHeadingAssess>},
    {pgDlgCurrItemAssess, &Make<DlgCurrItemAssess>},
    {pgDlgTaskItemCrossWalkCurr, &Make<DlgTaskItemCrossWalkCurr>},
    {pgDlgTaskHeadingCrossWalkCurr, &Make<DlgTaskHeadingCrossWalkCurr>},
    {pgDlgTaskItemCrossWalkAsgn, &Make<DlgTaskItemCrossWalkAsgn>},
    {pgDlgTaskHeadingCrossWalkAsgn, &Make<DlgTaskHeadingCrossWalkAsgn>},
    {pgDlgTaskItemCrossWalkGap, &Make<DlgTaskItemCrossWalkGap>},
    {pgDlgTaskItemCrossWalkGrid, &Make<DlgTaskItemCrossWalkGrid>},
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
    // The assessment lists' cell editors.
    AssessListInstall();
    // The add buttons' clicks.
    DlgAddInstall(true);
}

void DlgPanesUninstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    // The assessment lists' cell editors.
    AssessListUninstall();
    DlgAddInstall(false);
}
