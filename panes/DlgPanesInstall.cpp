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
// Assignment and rule panes, rule conversion
#include "panes/DlgAsgnItem.h"
#include "panes/DlgAsgnItemAssess.h"
#include "panes/DlgRuleItem.h"
#include "panes/DlgRuleItemMatch.h"
#include "panes/RuleConvert.h"
// Moving students between courses
#include "panes/DlgMoveStudents.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgPages.h"
// The undo records' makers
#include "undo/LUMUndoInstall.h"
// The student move's two-course snapshot
#include "panes/DlgImportUndoInstall.h"
// The extra features of an imported task list
#include "panes/DlgFeaturesInstall.h"
// The assessing panes, their cell editors and their undo record.
#include "lists/AssessList.h"
#include "panes/DlgAssessPanes.h"
#include "panes/DlgStudentPanes.h"
#include "undo/LUMUndoAssess.h"
// The cross-walk panes.
#include "panes/DlgCurrCategoryEdit.h"
#include "panes/DlgCurrItemAssess.h"
#include "panes/DlgTaskItemCrossWalkCurr.h"
// The New panes of the element trees.
#include "panes/DlgElemNew.h"
// The element Edit panes.
#include "panes/DlgArticEdit.h"
#include "panes/DlgGapGridEdit.h"
// The element cross-walk panes and the articulation match.
#include "panes/DlgArticMatch.h"
#include "panes/DlgElemAssess.h"
// Assignment categories, headings and the grade panes.
#include "panes/DlgAsgnPanes.h"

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
    // The element cross-walk panes.
    {pgDlgGapItemAssess, &Make<DlgGapItemAssess>},
    {pgDlgGridItemAssess, &Make<DlgGridItemAssess>},
    {pgDlgArticHeadingAssess, &Make<DlgArticHeadingAssess>},
    {pgDlgArticItemAssess, &Make<DlgArticItemAssess>},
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
    // Assignment and rule panes
    {pgDlgAsgnItemAssess, &Make<DlgAsgnItemAssess>},
    {pgDlgAsgnItemEdit, &Make<DlgAsgnItemEdit>},
    {pgDlgAsgnItemNew, &Make<DlgAsgnItemNew>},
    {pgDlgRuleItemEdit, &Make<DlgRuleItemEdit>},
    {pgDlgRuleItemNew, &Make<DlgRuleItemNew>},
    // The element Edit panes.
    {pgDlgGapCategoryEdit, &Make<DlgGapCategoryEdit>},
    {pgDlgGapHeadingEdit, &Make<DlgGapHeadingEdit>},
    {pgDlgGapItemEdit, &Make<DlgGapItemEdit>},
    {pgDlgGridCategoryEdit, &Make<DlgGridCategoryEdit>},
    {pgDlgGridHeadingEdit, &Make<DlgGridHeadingEdit>},
    {pgDlgGridItemEdit, &Make<DlgGridItemEdit>},
    {pgDlgArticCategoryEdit, &Make<DlgArticCategoryEdit>},
    {pgDlgArticHeadingEdit, &Make<DlgArticHeadingEdit>},
    {pgDlgArticItemEdit, &Make<DlgArticItemEdit>},
};

// Assignment categories, headings and the grade panes.
const Installed kAsgnInstalled[] = {
    {pgDlgAsgnCategoryEdit, &Make<DlgAsgnCategoryEdit>},
    {pgDlgAsgnCategoryNew, &Make<DlgAsgnCategoryNew>},
    {pgDlgAsgnHeadingEdit, &Make<DlgAsgnHeadingEdit>},
    {pgDlgAsgnHeadingNew, &Make<DlgAsgnHeadingNew>},
    {pgDlgAsgnHeadingAssessGrade, &Make<DlgAsgnHeadingAssessGrade>},
    {pgDlgAsgnItemAssessGrade, &Make<DlgAsgnItemAssessGrade>},
    {pgDlgRuleItemMatch, &Make<DlgRuleItemMatch>},
};

// The assessing panes.
const Installed kAssessInstalled[] = {
    {pgDlgStudentAssess, &Make<DlgStudentAssess>},
    {pgDlgStudentGrade, &Make<DlgStudentGrade>},
    {pgDlgTaskHeadingAssess, &Make<DlgTaskHeadingAssess>},
    {pgDlgTaskItemAssess, &Make<DlgTaskItemAssess>},
    {pgDlgStudentEdit, &Make<DlgStudentEdit>},
    {pgDlgStudentNew, &Make<DlgStudentNew>},
};

} // namespace

void DlgPanesInstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, r.pMake);
    // The add buttons' clicks.
    DlgAddInstall(true);
    // The New panes of the element trees.
    DlgElemNewInstall(true);
    // The undo records that the main window's commands make.
    LUMUndoInstall();
    // The student move's two-course snapshot.
    DlgImportUndoInstall();
    // The extra features of an imported task list.
    DlgFeaturesInstall(true);
    // The assessing panes, their cell editors and their undo record.
    for (const Installed& r : kAssessInstalled)
        DlgPageFactorySet(r.eId, r.pMake);
    AssessListInstall();
    LUMUndoAssess::Install();
    // The topic panes' assess and grade switches.
    DlgSwitchesInstall(true);
    // Assignment and rule panes, rule conversion
    RuleConvertInstall(true);
    // The articulation match.
    DlgArticMatchInstall(true);
    // Assignment categories, headings and the grade panes.
    for (const Installed& r : kAsgnInstalled)
        DlgPageFactorySet(r.eId, r.pMake);
    // The student move's dialog.
    {
        DlgImportSeams tSeams = DlgImportSeamsGet();
        tSeams.pMoveStudents = &MoveStudents;
        DlgImportSeamsSet(tSeams);
    }
}

void DlgPanesUninstall()
{
    for (const Installed& r : kInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    DlgAddInstall(false);
    // The New panes of the element trees.
    DlgElemNewInstall(false);
    // The undo records that the main window's commands make.
    LUMUndoUninstall();
    // The student move's two-course snapshot.
    DlgImportUndoUninstall();
    // The extra features of an imported task list.
    DlgFeaturesInstall(false);
    // The assessing panes, their cell editors and their undo record.
    for (const Installed& r : kAssessInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    AssessListUninstall();
    LUMUndoAssess::Uninstall();
    // The topic panes' assess and grade switches.
    DlgSwitchesInstall(false);
    // Assignment and rule panes, rule conversion
    RuleConvertInstall(false);
    // The articulation match.
    DlgArticMatchInstall(false);
    // Assignment categories, headings and the grade panes.
    for (const Installed& r : kAsgnInstalled)
        DlgPageFactorySet(r.eId, nullptr);
    {
        DlgImportSeams tSeams = DlgImportSeamsGet();
        tSeams.pMoveStudents = nullptr;
        DlgImportSeamsSet(tSeams);
    }
}
