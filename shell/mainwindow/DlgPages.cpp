/*
 * Makes the main window's pages and decides which of them a tree selection shows. A page comes
 * from the factory a module installed for its id, or else from the table's own entry, which makes
 * a placeholder that logs the calls it gets. The lookup happens when the page is made, so a
 * factory has to be installed before that. For a selection, the node's type picks a row of the
 * kind table; the row either names the page outright or names a function that weighs the pane mode
 * and the facts of the open course. The answer also says what becomes of Delete. Separately, a
 * holder class keeps the training-agreement details between reading and writing them.
 */
#include "shell/mainwindow/DlgPages.h"

#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlgListView.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/services/TrainingAgreementInfo.h"

namespace {

// The student list of this floor's assessment page: empty rows, so the main
// window's layout has the list it sizes; the assessment lists above replace
// the page.
class StudentList : public QLXDlgListView {
public:
    // Both sizes go straight to the list view; Init below passes them as counts of characters and
    // rows, not in dialog units.
    StudentList(int iWidth, int iHeight) : QLXDlgListView(iWidth, iHeight) {}
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM, int) override { return ppText; }
};

// A factory is given only the main dialog, so the page id has to be a template argument: each id
// gets a function of its own, whose plain address fits the table.
template <DlgPageId E>
DlgPane* MakePlaceholder(DlgLUMTRAK* pMain)
{
    return new DlgPagePlaceholder(pMain, E);
}

} // namespace

// The position is the key: entry n serves the page whose id is n, from pgDlgYearEdit at 0 to
// pgDlgPrint at 96. The order must therefore match DLG_PAGES exactly. An entry left out would
// shift the names and factories of all later pages by one and leave the last entry null, and the
// compiler would accept it. The two order arrays below hold ids as values, so rearranging them
// does not disturb this lookup.
const DlgPageEntry kDlgPages[pgCount] = {
    {TEXT("DlgYearEdit"), &MakePlaceholder<pgDlgYearEdit>},
    {TEXT("DlgYearNew"), &MakePlaceholder<pgDlgYearNew>},
    {TEXT("DlgInstructorEdit"), &MakePlaceholder<pgDlgInstructorEdit>},
    {TEXT("DlgInstructorNew"), &MakePlaceholder<pgDlgInstructorNew>},
    {TEXT("DlgCourseEdit"), &MakePlaceholder<pgDlgCourseEdit>},
    {TEXT("DlgCourseNew"), &MakePlaceholder<pgDlgCourseNew>},
    {TEXT("DlgTaskCategoryList"), &MakePlaceholder<pgDlgTaskCategoryList>},
    {TEXT("DlgTaskCategoryEdit"), &MakePlaceholder<pgDlgTaskCategoryEdit>},
    {TEXT("DlgTaskCategoryNew"), &MakePlaceholder<pgDlgTaskCategoryNew>},
    {TEXT("DlgTaskLevelAssess"), &MakePlaceholder<pgDlgTaskLevelAssess>},
    {TEXT("DlgTaskMasteryAssess"), &MakePlaceholder<pgDlgTaskMasteryAssess>},
    {TEXT("DlgTaskHeadingAssess"), &MakePlaceholder<pgDlgTaskHeadingAssess>},
    {TEXT("DlgTaskHeadingEdit"), &MakePlaceholder<pgDlgTaskHeadingEdit>},
    {TEXT("DlgTaskHeadingCrossWalkCurr"), &MakePlaceholder<pgDlgTaskHeadingCrossWalkCurr>},
    {TEXT("DlgTaskHeadingCrossWalkAsgn"), &MakePlaceholder<pgDlgTaskHeadingCrossWalkAsgn>},
    {TEXT("DlgTaskHeadingNew"), &MakePlaceholder<pgDlgTaskHeadingNew>},
    {TEXT("DlgTaskItemAssess"), &MakePlaceholder<pgDlgTaskItemAssess>},
    {TEXT("DlgTaskItemCrossWalkCurr"), &MakePlaceholder<pgDlgTaskItemCrossWalkCurr>},
    {TEXT("DlgTaskItemCrossWalkAsgn"), &MakePlaceholder<pgDlgTaskItemCrossWalkAsgn>},
    {TEXT("DlgTaskItemCrossWalkGap"), &MakePlaceholder<pgDlgTaskItemCrossWalkGap>},
    {TEXT("DlgTaskItemCrossWalkGrid"), &MakePlaceholder<pgDlgTaskItemCrossWalkGrid>},
    {TEXT("DlgTaskItemEdit"), &MakePlaceholder<pgDlgTaskItemEdit>},
    {TEXT("DlgTaskItemNew"), &MakePlaceholder<pgDlgTaskItemNew>},
    {TEXT("DlgStudentAssess"), &MakePlaceholder<pgDlgStudentAssess>},
    {TEXT("DlgStudentEdit"), &MakePlaceholder<pgDlgStudentEdit>},
    {TEXT("DlgStudentGrade"), &MakePlaceholder<pgDlgStudentGrade>},
    {TEXT("DlgStudentNew"), &MakePlaceholder<pgDlgStudentNew>},
    {TEXT("DlgStudSetEdit"), &MakePlaceholder<pgDlgStudSetEdit>},
    {TEXT("DlgStudSetNew"), &MakePlaceholder<pgDlgStudSetNew>},
    {TEXT("DlgCurrCategoryEdit"), &MakePlaceholder<pgDlgCurrCategoryEdit>},
    {TEXT("DlgCurrCategoryNew"), &MakePlaceholder<pgDlgCurrCategoryNew>},
    {TEXT("DlgCurrHeadingAssess"), &MakePlaceholder<pgDlgCurrHeadingAssess>},
    {TEXT("DlgCurrHeadingEdit"), &MakePlaceholder<pgDlgCurrHeadingEdit>},
    {TEXT("DlgCurrHeadingNew"), &MakePlaceholder<pgDlgCurrHeadingNew>},
    {TEXT("DlgCurrItemAssess"), &MakePlaceholder<pgDlgCurrItemAssess>},
    {TEXT("DlgCurrItemEdit"), &MakePlaceholder<pgDlgCurrItemEdit>},
    {TEXT("DlgCurrItemNew"), &MakePlaceholder<pgDlgCurrItemNew>},
    {TEXT("DlgAsgnCategoryEdit"), &MakePlaceholder<pgDlgAsgnCategoryEdit>},
    {TEXT("DlgAsgnCategoryNew"), &MakePlaceholder<pgDlgAsgnCategoryNew>},
    {TEXT("DlgAsgnHeadingAssessGrade"), &MakePlaceholder<pgDlgAsgnHeadingAssessGrade>},
    {TEXT("DlgAsgnHeadingEdit"), &MakePlaceholder<pgDlgAsgnHeadingEdit>},
    {TEXT("DlgAsgnHeadingNew"), &MakePlaceholder<pgDlgAsgnHeadingNew>},
    {TEXT("DlgAsgnItemAssess"), &MakePlaceholder<pgDlgAsgnItemAssess>},
    {TEXT("DlgAsgnItemAssessGrade"), &MakePlaceholder<pgDlgAsgnItemAssessGrade>},
    {TEXT("DlgAsgnItemEdit"), &MakePlaceholder<pgDlgAsgnItemEdit>},
    {TEXT("DlgAsgnItemNew"), &MakePlaceholder<pgDlgAsgnItemNew>},
    {TEXT("DlgAsgnLevelAssess"), &MakePlaceholder<pgDlgAsgnLevelAssess>},
    {TEXT("DlgRuleItemEdit"), &MakePlaceholder<pgDlgRuleItemEdit>},
    {TEXT("DlgRuleItemMatch"), &MakePlaceholder<pgDlgRuleItemMatch>},
    {TEXT("DlgRuleItemNew"), &MakePlaceholder<pgDlgRuleItemNew>},
    {TEXT("DlgGapCategoryEdit"), &MakePlaceholder<pgDlgGapCategoryEdit>},
    {TEXT("DlgGapCategoryNew"), &MakePlaceholder<pgDlgGapCategoryNew>},
    {TEXT("DlgGapHeadingEdit"), &MakePlaceholder<pgDlgGapHeadingEdit>},
    {TEXT("DlgGapHeadingNew"), &MakePlaceholder<pgDlgGapHeadingNew>},
    {TEXT("DlgGapItemAssess"), &MakePlaceholder<pgDlgGapItemAssess>},
    {TEXT("DlgGapItemEdit"), &MakePlaceholder<pgDlgGapItemEdit>},
    {TEXT("DlgGapItemNew"), &MakePlaceholder<pgDlgGapItemNew>},
    {TEXT("DlgGapLevelAssess"), &MakePlaceholder<pgDlgGapLevelAssess>},
    {TEXT("DlgGridCategoryEdit"), &MakePlaceholder<pgDlgGridCategoryEdit>},
    {TEXT("DlgGridCategoryNew"), &MakePlaceholder<pgDlgGridCategoryNew>},
    {TEXT("DlgGridHeadingEdit"), &MakePlaceholder<pgDlgGridHeadingEdit>},
    {TEXT("DlgGridHeadingNew"), &MakePlaceholder<pgDlgGridHeadingNew>},
    {TEXT("DlgGridItemAssess"), &MakePlaceholder<pgDlgGridItemAssess>},
    {TEXT("DlgGridItemEdit"), &MakePlaceholder<pgDlgGridItemEdit>},
    {TEXT("DlgGridItemNew"), &MakePlaceholder<pgDlgGridItemNew>},
    {TEXT("DlgGridLevelAssess"), &MakePlaceholder<pgDlgGridLevelAssess>},
    {TEXT("DlgArticCategoryEdit"), &MakePlaceholder<pgDlgArticCategoryEdit>},
    {TEXT("DlgArticCategoryNew"), &MakePlaceholder<pgDlgArticCategoryNew>},
    {TEXT("DlgArticHeadingAssess"), &MakePlaceholder<pgDlgArticHeadingAssess>},
    {TEXT("DlgArticHeadingEdit"), &MakePlaceholder<pgDlgArticHeadingEdit>},
    {TEXT("DlgArticHeadingNew"), &MakePlaceholder<pgDlgArticHeadingNew>},
    {TEXT("DlgArticItemAssess"), &MakePlaceholder<pgDlgArticItemAssess>},
    {TEXT("DlgArticItemEdit"), &MakePlaceholder<pgDlgArticItemEdit>},
    {TEXT("DlgArticItemNew"), &MakePlaceholder<pgDlgArticItemNew>},
    {TEXT("DlgSegItems"), &MakePlaceholder<pgDlgSegItems>},
    {TEXT("DlgSegNew"), &MakePlaceholder<pgDlgSegNew>},
    {TEXT("DlgTrainPreamble"), &MakePlaceholder<pgDlgTrainPreamble>},
    {TEXT("DlgTrainItems"), &MakePlaceholder<pgDlgTrainItems>},
    {TEXT("DlgTrainSuffix"), &MakePlaceholder<pgDlgTrainSuffix>},
    {TEXT("DlgTrainNew"), &MakePlaceholder<pgDlgTrainNew>},
    {TEXT("DlgReportTaskList"), &MakePlaceholder<pgDlgReportTaskList>},
    {TEXT("DlgReportProgress"), &MakePlaceholder<pgDlgReportProgress>},
    {TEXT("DlgReportTRAK"), &MakePlaceholder<pgDlgReportTRAK>},
    {TEXT("DlgReportCertificate"), &MakePlaceholder<pgDlgReportCertificate>},
    {TEXT("DlgReportSummary"), &MakePlaceholder<pgDlgReportSummary>},
    {TEXT("DlgReportCrossWalk"), &MakePlaceholder<pgDlgReportCrossWalk>},
    {TEXT("DlgReportCrossWalkAsgn"), &MakePlaceholder<pgDlgReportCrossWalkAsgn>},
    {TEXT("DlgReportCrossWalkGap"), &MakePlaceholder<pgDlgReportCrossWalkGap>},
    {TEXT("DlgReportCrossWalkQuality"), &MakePlaceholder<pgDlgReportCrossWalkQuality>},
    {TEXT("DlgReportGapAnalysis"), &MakePlaceholder<pgDlgReportGapAnalysis>},
    {TEXT("DlgReportMastery"), &MakePlaceholder<pgDlgReportMastery>},
    {TEXT("DlgReportSegmentation"), &MakePlaceholder<pgDlgReportSegmentation>},
    {TEXT("DlgReportTrainPlan"), &MakePlaceholder<pgDlgReportTrainPlan>},
    {TEXT("DlgReportTrainAgreement"), &MakePlaceholder<pgDlgReportTrainAgreement>},
    {TEXT("DlgReportAcadComp"), &MakePlaceholder<pgDlgReportAcadComp>},
    {TEXT("DlgReportArtic"), &MakePlaceholder<pgDlgReportArtic>},
    {TEXT("DlgPrint"), &MakePlaceholder<pgDlgPrint>},
};

// An edit page is placed before the assess page of the same node kind.
const DlgPageId kDlgPageInitOrder[pgCount] = {
    pgDlgYearEdit, pgDlgYearNew, pgDlgInstructorEdit, pgDlgInstructorNew, pgDlgCourseEdit, pgDlgCourseNew,
    pgDlgTaskCategoryList, pgDlgTaskCategoryEdit, pgDlgTaskCategoryNew, pgDlgTaskLevelAssess,
    pgDlgTaskMasteryAssess, pgDlgTaskHeadingAssess, pgDlgTaskHeadingEdit, pgDlgTaskHeadingCrossWalkCurr,
    pgDlgTaskHeadingCrossWalkAsgn, pgDlgTaskHeadingNew, pgDlgTaskItemEdit, pgDlgTaskItemAssess,
    pgDlgTaskItemCrossWalkCurr, pgDlgTaskItemCrossWalkAsgn, pgDlgTaskItemCrossWalkGap, pgDlgTaskItemCrossWalkGrid,
    pgDlgTaskItemNew, pgDlgStudentAssess, pgDlgStudentEdit, pgDlgStudentGrade, pgDlgStudentNew, pgDlgStudSetEdit,
    pgDlgStudSetNew, pgDlgSegItems, pgDlgSegNew, pgDlgTrainItems, pgDlgTrainPreamble, pgDlgTrainSuffix,
    pgDlgTrainNew, pgDlgCurrCategoryEdit, pgDlgCurrCategoryNew, pgDlgCurrHeadingAssess, pgDlgCurrHeadingEdit,
    pgDlgCurrHeadingNew, pgDlgCurrItemEdit, pgDlgCurrItemAssess, pgDlgCurrItemNew, pgDlgAsgnCategoryEdit,
    pgDlgAsgnCategoryNew, pgDlgAsgnHeadingAssessGrade, pgDlgAsgnHeadingEdit, pgDlgAsgnHeadingNew, pgDlgAsgnItemEdit,
    pgDlgAsgnItemAssess, pgDlgAsgnItemAssessGrade, pgDlgAsgnItemNew, pgDlgAsgnLevelAssess, pgDlgRuleItemEdit,
    pgDlgRuleItemMatch, pgDlgRuleItemNew, pgDlgGapCategoryEdit, pgDlgGapCategoryNew, pgDlgGapHeadingEdit,
    pgDlgGapHeadingNew, pgDlgGapItemEdit, pgDlgGapItemAssess, pgDlgGapItemNew, pgDlgGapLevelAssess,
    pgDlgGridCategoryEdit, pgDlgGridCategoryNew, pgDlgGridHeadingEdit, pgDlgGridHeadingNew, pgDlgGridItemEdit,
    pgDlgGridItemAssess, pgDlgGridItemNew, pgDlgGridLevelAssess, pgDlgArticCategoryEdit, pgDlgArticCategoryNew,
    pgDlgArticHeadingAssess, pgDlgArticHeadingEdit, pgDlgArticHeadingNew, pgDlgArticItemEdit, pgDlgArticItemAssess,
    pgDlgArticItemNew, pgDlgReportTaskList, pgDlgReportProgress, pgDlgReportTRAK, pgDlgReportCertificate,
    pgDlgReportSummary, pgDlgReportCrossWalk, pgDlgReportCrossWalkAsgn, pgDlgReportCrossWalkGap,
    pgDlgReportCrossWalkQuality, pgDlgReportGapAnalysis, pgDlgReportMastery, pgDlgReportSegmentation,
    pgDlgReportTrainPlan, pgDlgReportTrainAgreement, pgDlgReportAcadComp, pgDlgReportArtic, pgDlgPrint,
};

// The pages whose after-show steps build tabs that depend on others' come last.
const DlgPageId kDlgPageAfterShowOrder[pgCount] = {
    pgDlgYearEdit, pgDlgYearNew, pgDlgInstructorEdit, pgDlgInstructorNew, pgDlgCourseEdit, pgDlgCourseNew,
    pgDlgTaskCategoryList, pgDlgTaskCategoryEdit, pgDlgTaskCategoryNew, pgDlgTaskLevelAssess,
    pgDlgTaskMasteryAssess, pgDlgTaskHeadingAssess, pgDlgTaskHeadingEdit, pgDlgTaskHeadingCrossWalkCurr,
    pgDlgTaskHeadingCrossWalkAsgn, pgDlgTaskHeadingNew, pgDlgTaskItemEdit, pgDlgTaskItemNew, pgDlgStudentAssess,
    pgDlgStudentEdit, pgDlgStudentGrade, pgDlgStudentNew, pgDlgStudSetEdit, pgDlgStudSetNew, pgDlgSegItems,
    pgDlgSegNew, pgDlgTrainPreamble, pgDlgTrainItems, pgDlgTrainSuffix, pgDlgTrainNew, pgDlgCurrCategoryEdit,
    pgDlgCurrCategoryNew, pgDlgCurrHeadingEdit, pgDlgCurrHeadingNew, pgDlgCurrItemEdit, pgDlgCurrItemNew,
    pgDlgAsgnCategoryEdit, pgDlgAsgnCategoryNew, pgDlgAsgnHeadingEdit, pgDlgAsgnHeadingNew, pgDlgAsgnItemEdit,
    pgDlgAsgnItemNew, pgDlgAsgnLevelAssess, pgDlgRuleItemEdit, pgDlgRuleItemNew, pgDlgGapCategoryEdit,
    pgDlgGapCategoryNew, pgDlgGapHeadingEdit, pgDlgGapHeadingNew, pgDlgGapItemEdit, pgDlgGapItemNew,
    pgDlgGapLevelAssess, pgDlgGridCategoryEdit, pgDlgGridCategoryNew, pgDlgGridHeadingEdit, pgDlgGridHeadingNew,
    pgDlgGridItemEdit, pgDlgGridItemNew, pgDlgGridLevelAssess, pgDlgArticCategoryEdit, pgDlgArticCategoryNew,
    pgDlgArticHeadingEdit, pgDlgArticHeadingNew, pgDlgArticItemEdit, pgDlgArticItemNew, pgDlgReportTaskList,
    pgDlgReportProgress, pgDlgReportTRAK, pgDlgReportCertificate, pgDlgReportSummary, pgDlgReportCrossWalk,
    pgDlgReportCrossWalkAsgn, pgDlgReportCrossWalkGap, pgDlgReportCrossWalkQuality, pgDlgReportGapAnalysis,
    pgDlgReportMastery, pgDlgReportSegmentation, pgDlgReportTrainPlan, pgDlgReportTrainAgreement,
    pgDlgReportAcadComp, pgDlgReportArtic, pgDlgTaskItemAssess, pgDlgTaskItemCrossWalkCurr,
    pgDlgTaskItemCrossWalkAsgn, pgDlgTaskItemCrossWalkGap, pgDlgTaskItemCrossWalkGrid, pgDlgCurrHeadingAssess,
    pgDlgCurrItemAssess, pgDlgAsgnHeadingAssessGrade, pgDlgAsgnItemAssess, pgDlgAsgnItemAssessGrade,
    pgDlgRuleItemMatch, pgDlgGapItemAssess, pgDlgGridItemAssess, pgDlgArticHeadingAssess, pgDlgArticItemAssess,
    pgDlgPrint,
};

namespace {
// One slot per page id, null until a module installs a factory. The nulls are constant
// initialization, done before any constructor of a global runs, so a module may install its
// factory from such a constructor without the slot being cleared later.
DlgPageFactory gPageFactories[pgCount] = {};
} // namespace

// The id is used directly as an index, so it must be a real page id, below pgCount. Pages that
// already exist are not affected; only a later DlgPageMake sees the change.
DlgPageFactory DlgPageFactorySet(DlgPageId e, DlgPageFactory pMake) noexcept
{
    // The old value is handed back so that a caller can restore it with a second call; it is null
    // when the table's entry was in force.
    DlgPageFactory pOld = gPageFactories[e];
    gPageFactories[e] = pMake;
    return pOld;
}

DlgPageFactory DlgPageFactoryInstalled(DlgPageId e) noexcept
{
    // An id out of range, pgCount included, gets the same null as a page for which nothing is
    // installed, so null does not prove that the id is valid.
    return e >= 0 && e < pgCount ? gPageFactories[e] : nullptr;
}

DlgPane* DlgPageMake(DlgPageId e, DlgLUMTRAK* pMain)
{
    // The installed factory wins over the table's. Each call runs the factory again and makes a
    // new page; nothing is kept here.
    DlgPageFactory pMake = gPageFactories[e] != nullptr ? gPageFactories[e] : kDlgPages[e].pMake;
    return pMake(pMain);
}

DlgPagePlaceholder::DlgPagePlaceholder(DlgPaneMain pMain, DlgPageId e) : DlgPane(pMain), eId(e)
{
    // The title is the page's name from the table, so a wrongly placed table entry would show up
    // as a wrong title too.
    TitleSet(kDlgPages[e].pName);
}

DlgPagePlaceholder::~DlgPagePlaceholder() = default;

// Only two placeholders create controls; the others log the call and leave iRow as it was. iColumn
// is read for the width but not changed.
void DlgPagePlaceholder::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                              int iRows)
{
    // Logged before the early return, so that the pages without controls record the call as well.
    vCalls.push_back({DlgPageCall::Init, false, 0});
    if (eId != pgDlgCourseEdit && eId != pgDlgTaskItemAssess)
        return;
    // The framing tab control and the student list, at the sizes of the real
    // pages, so the main window's layout references exist.
    const int xPane = CharsToDU(iTreeWidth) + iGapX;
    // The tree's width is taken off because the frame starts to the right of the tree. If a
    // character were 4 units wide, then 60 field characters, a column of 130 and a tree of 30
    // characters would give 244 + 130 + 4 - 120 = 258.
    const int cxTab = CharsToDU(iFieldChars + 1) + iColumn + 4 - CharsToDU(iTreeWidth);
    // The frame is one row and the vertical gap taller than the iRows rows it surrounds.
    const int cyTab = RowsToDU(iRows) + iGapY + RowsToDU(1);
    pTabControl = new QLXDlgTabControl(cxTab, cyTab, nullptr, 0, true);
    AddBordered(xPane, iRow, pTabControl);
    // Only the task item assessment page gets a list; pList stays null in every other placeholder,
    // so users of List() must expect null. With iRows at 20 the list starts three rows below the
    // frame's top and is given 17 rows.
    if (eId == pgDlgTaskItemAssess) {
        pList = new StudentList(iFieldChars + 13, iRows - 3);
        AddBordered(xPane + 4, iRow + RowsToDU(3), pList);
    }
    // iRow is the caller's variable: it is moved down by the frame's height, so whatever the
    // caller places from it next starts below the frame.
    iRow += cyTab;
}

void DlgPagePlaceholder::Enable(bool bEnable, LUMNavPtr p)
{
    // The selection type is logged as the caller passed it, even on disabling, where the selection
    // itself is then dropped.
    vCalls.push_back({DlgPageCall::Enable, bEnable, static_cast<int>(p.eSelectionType)});
    bEnabled = bEnable;
    // Disabling activates an empty selection whatever p was, so the node of the last selection is
    // not passed on to a page that is no longer enabled.
    Activate(bEnable ? p : LUMNavPtr());
}

void DlgPagePlaceholder::Resize()
{
    vCalls.push_back({DlgPageCall::Resize, false, 0});
    // Null on all placeholders but the one for which Init made the list, and there too until Init
    // has run.
    if (pList != nullptr)
        WindowPosResizeList(pList);
    DlgPane::Resize();
}

void DlgPagePlaceholder::InitFieldsAfterShow()
{
    // The call is only logged, and no tabs are built, so a placeholder's place in the after-show
    // order has no effect on other pages.
    vCalls.push_back({DlgPageCall::AfterShow, false, 0});
}

void DlgPagePlaceholder::Refresh()
{
    vCalls.push_back({DlgPageCall::Refresh, false, 0});
}

void DlgPagePlaceholder::UndoRefresh(bool bBefore)
{
    // The log entry has a single flag, which here carries bBefore: true for the call before the
    // undo, false for the one after it.
    vCalls.push_back({DlgPageCall::UndoRefresh, bBefore, 0});
}

void DlgPagePlaceholder::ListEditClose()
{
    vCalls.push_back({DlgPageCall::EditClose, false, 0});
}

// The info object is owned through a plain pointer, so the constructor has to clean up by itself
// if reading fails.
DlgTrainingAgreementHolder::DlgTrainingAgreementHolder() : pInfo(new TrainingAgreementInfo())
{
    try {
        pInfo->Read();
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the info object must
        // be deleted here. For the same reason InfoWrite is not reached, and details that could
        // not be read are not written back.
        delete pInfo;
        // Passes the original exception on, so whoever makes the page learns of the failed read
        // and gets no holder.
        throw;
    }
}

DlgTrainingAgreementHolder::~DlgTrainingAgreementHolder()
{
    // Must come before the delete, since it writes through pInfo. It cannot throw, which a
    // destructor relies on.
    InfoWrite();
    delete pInfo;
}

// Being noexcept, the function would end the program if an exception left it, so the write stands
// entirely inside the try block.
void DlgTrainingAgreementHolder::InfoWrite() noexcept
{
    try {
        pInfo->Write();
    } catch (...) {
        // Turns whatever was thrown into an error object, with the given texts at hand for it;
        // this has to happen inside the handler, while the exception is still the current one.
        QLXError* pError = QLXErrorCurrent(TEXT("DlgReportTrainAgreement::InfoWrite()"), TEXT("Uncaught exception"));
        auto* pFatal = dynamic_cast<QLXFatalError*>(pError);
        // Goes to the log without a message if one was shown before, or if the error is not a
        // fatal one. The second case leaves bFailureShown alone, so a later fatal error can still
        // be displayed.
        if (bFailureShown || pFatal == nullptr) {
            QLXErrorLogQuiet(pError);
            return;
        }
        // Set before the message appears, so that a write failing while it is still on screen is
        // logged instead of opening another. It is not reset, so one holder shows at most one
        // message.
        bFailureShown = true;
        pFatal->Display();
        // The displayed error is finished with here; the one logged above is handed over and not
        // touched again.
        delete pFatal;
    }
}

namespace {

// Without a second argument Delete stays as the page itself sets it; the choosers below that call
// this pass Off explicitly.
DlgPageChoice Page(DlgPageId e, DlgPageChoice::Delete d = DlgPageChoice::AsSet)
{
    return {e, d};
}

// Takes an answer already obtained, since the protection asked about differs by kind: the task,
// student or assignment list.
DlgPageChoice OnUnless(DlgPageId e, bool bProtected)
{
    return {e, bProtected ? DlgPageChoice::Off : DlgPageChoice::On};
}

// Delete that the page allows, while the open course can be written.
DlgPageChoice OnWritable(DlgPageId e, DlgPageFacts& rFacts)
{
    return {e, rFacts.CourseReadOnly() ? DlgPageChoice::Off : DlgPageChoice::On};
}

// The kinds whose page depends on the pane mode (LUMNavPaneMode: the edit
// page, the curriculum, assignment, gap and grid cross walks, the training
// plan's preamble and suffix, the grades, the rule matching; any other mode
// the assess page) or on the course: one choice per kind, named by the page
// column of the selection table.
using D = DlgPageChoice;

// The tests run in order, and the course is asked only for what the mode leaves open. The gap and
// grid modes have no heading page, so they end up at the last two returns like the assess mode.
DlgPageChoice vpTaskHeading(LUMNavPtr p, int iMode, DlgPageFacts& rFacts)
{
    if (iMode == pmEdit)
        return OnUnless(pgDlgTaskHeadingEdit, rFacts.TaskListProtected());
    if (iMode == pmCrossWalkCurr)
        return Page(pgDlgTaskHeadingCrossWalkCurr, D::Off);
    if (iMode == pmCrossWalkAsgn)
        return Page(pgDlgTaskHeadingCrossWalkAsgn, D::Off);
    if (rFacts.TaskHeadingAssessed(p))
        return Page(pgDlgTaskHeadingAssess, D::Off);
    // A heading not assessed as a whole shows its edit page even outside the edit mode, with
    // Delete decided just as there.
    return OnUnless(pgDlgTaskHeadingEdit, rFacts.TaskListProtected());
}

DlgPageChoice vpTaskItem(LUMNavPtr p, int iMode, DlgPageFacts& rFacts)
{
    switch (iMode) {
    case pmEdit: return OnUnless(pgDlgTaskItemEdit, rFacts.TaskListProtected());
    case pmCrossWalkCurr: return Page(pgDlgTaskItemCrossWalkCurr, D::Off);
    case pmCrossWalkAsgn: return Page(pgDlgTaskItemCrossWalkAsgn, D::Off);
    case pmCrossWalkGap: return Page(pgDlgTaskItemCrossWalkGap, D::Off);
    case pmCrossWalkGrid: return Page(pgDlgTaskItemCrossWalkGrid, D::Off);
    default:
        // Reached in any mode without a case of its own. An item that cannot be assessed falls
        // back to the edit page; with the task list protected, for instance, that page then comes
        // with Delete off.
        if (rFacts.TaskItemAssessable(p))
            return Page(pgDlgTaskItemAssess, D::Off);
        return OnUnless(pgDlgTaskItemEdit, rFacts.TaskListProtected());
    }
}

DlgPageChoice vpStudent(LUMNavPtr, int iMode, DlgPageFacts& rFacts)
{
    if (iMode == pmEdit)
        return OnUnless(pgDlgStudentEdit, rFacts.StudentListProtected());
    // Every mode but edit and grade lands on the assess page, so a mode left over from another
    // kind, such as a cross walk, still gives a valid page.
    return Page(iMode == pmGrade ? pgDlgStudentGrade : pgDlgStudentAssess, D::Off);
}

DlgPageChoice vpTrain(LUMNavPtr, int iMode, DlgPageFacts& rFacts)
{
    if (iMode == pmPreamble)
        return OnWritable(pgDlgTrainPreamble, rFacts);
    if (iMode == pmSuffix)
        return OnWritable(pgDlgTrainSuffix, rFacts);
    // Any other mode, the edit mode included, shows the items page, where Delete is off even if
    // the course can be written.
    return Page(pgDlgTrainItems, D::Off);
}

DlgPageChoice vpAsgnHeading(LUMNavPtr p, int, DlgPageFacts& rFacts)
{
    // The mode plays no part: the heading has this one page, and only Delete varies, by whether
    // the list that belongs to the node is protected.
    return OnUnless(pgDlgAsgnHeadingEdit, rFacts.AsgnListProtected(p));
}

DlgPageChoice vpAsgnItem(LUMNavPtr p, int iMode, DlgPageFacts& rFacts)
{
    if (iMode == pmEdit) {
        // Delete needs two permissions: the item must be deletable and the course writable. The
        // first is asked first, and a no settles it without asking about the course.
        if (!rFacts.AsgnItemDeletable(p))
            return Page(pgDlgAsgnItemEdit, D::Off);
        return OnWritable(pgDlgAsgnItemEdit, rFacts);
    }
    // An item that cannot be assessed shows its edit page instead of the grade page. Delete is off
    // there, though the same page in the edit mode may have it on.
    if (iMode == pmGrade)
        return Page(rFacts.AsgnItemAssessable(p) ? pgDlgAsgnItemAssessGrade : pgDlgAsgnItemEdit, D::Off);
    return Page(pgDlgAsgnItemAssess, D::Off);
}

DlgPageChoice vpRuleItem(LUMNavPtr, int iMode, DlgPageFacts& rFacts)
{
    if (iMode == pmRuleMatch)
        return Page(pgDlgRuleItemMatch, D::Off);
    // The edit page is the fallback for every mode other than matching; Delete depends only on
    // whether the course can be written.
    return OnWritable(pgDlgRuleItemEdit, rFacts);
}

// The kinds with an edit page in the edit mode and an assess page in any
// other, Delete off on both.
template <DlgPageId eEdit, DlgPageId eAssess>
DlgPageChoice EditOrAssess(LUMNavPtr, int iMode, DlgPageFacts&)
{
    return Page(iMode == pmEdit ? eEdit : eAssess, D::Off);
}
// The auto type becomes an ordinary function pointer of the chooser signature, so these names can
// stand in the selection table's page column like the functions above. They must be defined before
// kKindPages, which expands that column.
constexpr auto vpCurrHeading = EditOrAssess<pgDlgCurrHeadingEdit, pgDlgCurrHeadingAssess>;
constexpr auto vpCurrItem = EditOrAssess<pgDlgCurrItemEdit, pgDlgCurrItemAssess>;
constexpr auto vpGapItem = EditOrAssess<pgDlgGapItemEdit, pgDlgGapItemAssess>;
constexpr auto vpGridItem = EditOrAssess<pgDlgGridItemEdit, pgDlgGridItemAssess>;
constexpr auto vpArticHeading = EditOrAssess<pgDlgArticHeadingEdit, pgDlgArticHeadingAssess>;
constexpr auto vpArticItem = EditOrAssess<pgDlgArticItemEdit, pgDlgArticItemAssess>;

// The page of every node kind (the page column of the selection table): the
// one page it shows whatever the mode and the course, with Delete as the page
// sets it; the kind's choice (a "vp" name); kNoPage for a kind with no page
// (a list's own node: nothing happens); kIllegal for a kind whose nodes have
// no page.
constexpr int kNoPage = -1;
// Used only inside this code: DlgPageFor turns it into an exception, so callers do not meet it as
// a page number.
constexpr int kIllegal = -3;
// One more than the number of table rows, because type 0 has an entry of its own ahead of them.
constexpr int kSelections = kLUMNavSelectionTypes + 1;

// Holds either a fixed page or a chooser. The constructors are deliberately usable as conversions:
// the page column mixes page ids, the two constants and function names, and each turns into an
// entry by itself.
struct KindPage {
    using Choose = DlgPageChoice (*)(LUMNavPtr p, int iMode, DlgPageFacts& rFacts);
    constexpr KindPage(int iPage) noexcept : iPage(iPage) {}
    constexpr KindPage(Choose fChoose) noexcept : fChoose(fChoose) {}
    // An entry with a chooser keeps this default, so its iPage reads as illegal although the kind
    // has pages. Code must therefore look at fChoose first.
    int iPage = kIllegal;
    Choose fChoose = nullptr;
};

// The leading entry is for type 0; row n of the selection table then lands at index n, so the rows
// must follow the numbering of SelectionType. The compiler rejects a wrong number of rows, as
// KindPage has no default constructor, but not a wrong order.
constexpr KindPage kKindPages[kSelections] = {
    kNoPage,
#define DLG_KIND_PAGE(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) page,
    LUMNAV_SELECTION_TABLE(DLG_KIND_PAGE)
#undef DLG_KIND_PAGE
};

} // namespace

bool DlgPageKind(SelectionType eType) noexcept
{
    const int iType = static_cast<int>(eType);
    if (iType < 0 || iType >= kSelections)
        return false;
    // A kind marked kNoPage, type 0 among them, also answers true: DlgPageFor accepts it and
    // returns -1.
    return kKindPages[iType].fChoose != nullptr || kKindPages[iType].iPage != kIllegal;
}

DlgPageChoice DlgPageFor(LUMNavPtr p, int iMode, DlgPageFacts& rFacts)
{
    const int iType = static_cast<int>(p.eSelectionType);
    // The range is checked before indexing, and a type outside the table is treated as an illegal
    // kind, so both cases end in the same exception.
    const KindPage k = iType >= 0 && iType < kSelections ? kKindPages[iType] : KindPage(kIllegal);
    // Comes before the test of iPage, which is kIllegal in every entry that has a chooser; the
    // other way round, all those kinds would throw.
    if (k.fChoose != nullptr)
        return k.fChoose(p, iMode, rFacts);
    if (k.iPage == kIllegal)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::Enable()"), TEXT("Illegal Pointer Type: %d"), iType);
    // iPage can be -1 here, so the caller must check it before using it as a page id. The mode and
    // the facts were not consulted.
    return {k.iPage, DlgPageChoice::AsSet};
}
