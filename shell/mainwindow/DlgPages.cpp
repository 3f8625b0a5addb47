#include "shell/mainwindow/DlgPages.h"

#include <array>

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
    StudentList(int iWidth, int iHeight) : QLXDlgListView(iWidth, iHeight) {}
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM, int) override { return ppText; }
};

template <DlgPageId E>
DlgPane* MakePlaceholder(DlgLUMTRAK* pMain)
{
    return new DlgPagePlaceholder(pMain, E);
}

} // namespace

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
DlgPageFactory gPageFactories[pgCount] = {};
} // namespace

DlgPageFactory DlgPageFactorySet(DlgPageId e, DlgPageFactory pMake) noexcept
{
    DlgPageFactory pOld = gPageFactories[e];
    gPageFactories[e] = pMake;
    return pOld;
}

DlgPane* DlgPageMake(DlgPageId e, DlgLUMTRAK* pMain)
{
    DlgPageFactory pMake = gPageFactories[e] != nullptr ? gPageFactories[e] : kDlgPages[e].pMake;
    return pMake(pMain);
}

DlgPagePlaceholder::DlgPagePlaceholder(DlgLUMTRAK* pMain, DlgPageId e) : DlgPane(pMain), eId(e)
{
    TitleSet(kDlgPages[e].pName);
}

DlgPagePlaceholder::~DlgPagePlaceholder() = default;

void DlgPagePlaceholder::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                              int iRows)
{
    vCalls.push_back({DlgPageCall::Init, false, 0});
    if (eId != pgDlgCourseEdit && eId != pgDlgTaskItemAssess)
        return;
    // The framing tab control and the student list, at the sizes of the real
    // pages, so the main window's layout references exist.
    const int xPane = CharsToDU(iTreeWidth) + iGapX;
    const int cxTab = CharsToDU(iFieldChars + 1) + iColumn + 4 - CharsToDU(iTreeWidth);
    const int cyTab = RowsToDU(iRows) + iGapY + RowsToDU(1);
    pTabControl = new QLXDlgTabControl(cxTab, cyTab, nullptr, 0, true);
    AddBordered(xPane, iRow, pTabControl);
    if (eId == pgDlgTaskItemAssess) {
        pList = new StudentList(iFieldChars + 13, iRows - 3);
        AddBordered(xPane + 4, iRow + RowsToDU(3), pList);
    }
    iRow += cyTab;
}

void DlgPagePlaceholder::Enable(bool bEnable, LUMNavPtr p)
{
    vCalls.push_back({DlgPageCall::Enable, bEnable, static_cast<int>(p.eSelectionType)});
    bEnabled = bEnable;
    Activate(bEnable ? p : LUMNavPtr());
}

void DlgPagePlaceholder::Resize()
{
    vCalls.push_back({DlgPageCall::Resize, false, 0});
    if (pList != nullptr)
        WindowPosResizeList(pList);
    DlgPane::Resize();
}

void DlgPagePlaceholder::InitFieldsAfterShow()
{
    vCalls.push_back({DlgPageCall::AfterShow, false, 0});
}

void DlgPagePlaceholder::Refresh()
{
    vCalls.push_back({DlgPageCall::Refresh, false, 0});
}

void DlgPagePlaceholder::UndoRefresh(bool bBefore)
{
    vCalls.push_back({DlgPageCall::UndoRefresh, bBefore, 0});
}

void DlgPagePlaceholder::ListEditClose()
{
    vCalls.push_back({DlgPageCall::EditClose, false, 0});
}

DlgTrainingAgreementHolder::DlgTrainingAgreementHolder() : pInfo(new TrainingAgreementInfo())
{
    try {
        pInfo->Read();
    } catch (...) {
        delete pInfo;
        throw;
    }
}

DlgTrainingAgreementHolder::~DlgTrainingAgreementHolder()
{
    InfoWrite();
    delete pInfo;
}

void DlgTrainingAgreementHolder::InfoWrite() noexcept
{
    try {
        pInfo->Write();
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(TEXT("DlgReportTrainAgreement::InfoWrite()"), TEXT("Uncaught exception"));
        auto* pFatal = dynamic_cast<QLXFatalError*>(pError);
        if (bFailureShown || pFatal == nullptr) {
            QLXErrorLogQuiet(pError);
            return;
        }
        bFailureShown = true;
        pFatal->Display();
        delete pFatal;
    }
}

namespace {

DlgPageChoice Page(DlgPageId e, DlgPageChoice::Delete d = DlgPageChoice::AsSet)
{
    return {e, d};
}

DlgPageChoice OnUnless(DlgPageId e, bool bProtected)
{
    return {e, bProtected ? DlgPageChoice::Off : DlgPageChoice::On};
}

// Delete that the page allows, while the open course can be written.
DlgPageChoice OnWritable(DlgPageId e, DlgPageFacts& rFacts)
{
    return {e, rFacts.CourseReadOnly() ? DlgPageChoice::Off : DlgPageChoice::On};
}

// The page of every node kind that shows one page whatever the mode and the
// course, with Delete as the page sets it; -1 for a kind with no page (a
// list's own node: nothing happens), kVaries for the kinds DlgPageFor
// chooses for, kIllegal for a kind whose nodes have no page.
constexpr int kVaries = -2;
constexpr int kIllegal = -3;
constexpr int kSelections = static_cast<int>(selLUMNavReportArtic) + 1;
using DlgKindPages = std::array<int, kSelections>;

// An element family's list, category and placeholders.
template <class Fam>
constexpr void FamilyPages(DlgKindPages& a, int iList, DlgPageId eCategory, DlgPageId eCategoryNew,
                           DlgPageId eHeadingNew, DlgPageId eItemNew)
{
    a[Fam::selList] = iList;
    a[Fam::selCategory] = eCategory;
    a[Fam::selCategoryNew] = eCategoryNew;
    a[Fam::selHeadingNew] = eHeadingNew;
    a[Fam::selItemNew] = eItemNew;
    a[Fam::selHeading] = kVaries;
    a[Fam::selItem] = kVaries;
}

// A people list (no page), its node and its placeholder.
template <class Kind>
constexpr void PeoplePages(DlgKindPages& a, int iNode, DlgPageId eNew)
{
    a[Kind::selList] = -1;
    a[Kind::selNode] = iNode;
    a[Kind::selNew] = eNew;
}

constexpr DlgKindPages kKindPages = [] {
    DlgKindPages a{};
    a.fill(kIllegal);
    a[selNone] = -1;
    a[selLUMNavCourseList] = -1;
    a[selLUMNavCourse] = pgDlgCourseEdit;
    a[selLUMNavCourseNew] = pgDlgCourseNew;
    a[selLUMNavYear] = pgDlgYearEdit;
    a[selLUMNavYearNew] = pgDlgYearNew;
    a[selLUMNavInstructor] = pgDlgInstructorEdit;
    a[selLUMNavInstructorNew] = pgDlgInstructorNew;

    FamilyPages<LUMNavTaskFamily>(a, pgDlgTaskCategoryList, pgDlgTaskCategoryEdit, pgDlgTaskCategoryNew,
                                  pgDlgTaskHeadingNew, pgDlgTaskItemNew);
    a[selLUMNavTaskCategoryLevelAssess] = pgDlgTaskLevelAssess;
    a[selLUMNavTaskMasteryLevelAssess] = pgDlgTaskMasteryAssess;
    FamilyPages<LUMNavCurrFamily>(a, -1, pgDlgCurrCategoryEdit, pgDlgCurrCategoryNew, pgDlgCurrHeadingNew,
                                  pgDlgCurrItemNew);
    FamilyPages<LUMNavAsgnFamily>(a, -1, pgDlgAsgnCategoryEdit, pgDlgAsgnCategoryNew, pgDlgAsgnHeadingNew,
                                  pgDlgAsgnItemNew);
    a[selLUMNavAsgnLevelAssess] = pgDlgAsgnLevelAssess;
    FamilyPages<LUMNavGapFamily>(a, -1, pgDlgGapCategoryEdit, pgDlgGapCategoryNew, pgDlgGapHeadingNew,
                                 pgDlgGapItemNew);
    a[LUMNavGapFamily::selHeading] = pgDlgGapHeadingEdit;
    a[selLUMNavGapLevelAssess] = pgDlgGapLevelAssess;
    FamilyPages<LUMNavGridFamily>(a, -1, pgDlgGridCategoryEdit, pgDlgGridCategoryNew, pgDlgGridHeadingNew,
                                  pgDlgGridItemNew);
    a[LUMNavGridFamily::selHeading] = pgDlgGridHeadingEdit;
    a[selLUMNavGridLevelAssess] = pgDlgGridLevelAssess;
    FamilyPages<LUMNavArticFamily>(a, -1, pgDlgArticCategoryEdit, pgDlgArticCategoryNew, pgDlgArticHeadingNew,
                                   pgDlgArticItemNew);
    a[selLUMNavRuleItem] = kVaries;
    a[selLUMNavRuleItemNew] = pgDlgRuleItemNew;

    PeoplePages<LUMNavStudentKind>(a, kVaries, pgDlgStudentNew);
    PeoplePages<LUMNavStudSetKind>(a, pgDlgStudSetEdit, pgDlgStudSetNew);
    PeoplePages<LUMNavSegKind>(a, pgDlgSegItems, pgDlgSegNew);
    PeoplePages<LUMNavTrainKind>(a, kVaries, pgDlgTrainNew);

    // The report nodes, in the order of their pages.
    for (int i = selLUMNavReportTaskList; i <= selLUMNavReportArtic; i++)
        a[i] = pgDlgReportTaskList + (i - selLUMNavReportTaskList);
    return a;
}();

// The kinds whose page depends on the pane mode (1 edit, 2 and 7 the
// curriculum and assignment cross walks, 3 gap, 4 grid, 5 and 6 the training
// plan's preamble and suffix, 8 grades, 9 rule matching; else assess) or on
// the course.
DlgPageChoice VaryingPage(LUMNavPtr p, int iMode, DlgPageFacts& rFacts)
{
    using D = DlgPageChoice;
    switch (p.eSelectionType) {
    case selLUMNavTaskHeading:
        if (iMode == 1)
            return OnUnless(pgDlgTaskHeadingEdit, rFacts.TaskListProtected());
        if (iMode == 2)
            return Page(pgDlgTaskHeadingCrossWalkCurr, D::Off);
        if (iMode == 7)
            return Page(pgDlgTaskHeadingCrossWalkAsgn, D::Off);
        if (rFacts.TaskHeadingAssessed(p))
            return Page(pgDlgTaskHeadingAssess, D::Off);
        return OnUnless(pgDlgTaskHeadingEdit, rFacts.TaskListProtected());
    case selLUMNavTaskItem:
        switch (iMode) {
        case 1: return OnUnless(pgDlgTaskItemEdit, rFacts.TaskListProtected());
        case 2: return Page(pgDlgTaskItemCrossWalkCurr, D::Off);
        case 7: return Page(pgDlgTaskItemCrossWalkAsgn, D::Off);
        case 3: return Page(pgDlgTaskItemCrossWalkGap, D::Off);
        case 4: return Page(pgDlgTaskItemCrossWalkGrid, D::Off);
        default:
            if (rFacts.TaskItemAssessable(p))
                return Page(pgDlgTaskItemAssess, D::Off);
            return OnUnless(pgDlgTaskItemEdit, rFacts.TaskListProtected());
        }
    case selLUMNavStudent:
        if (iMode == 1)
            return OnUnless(pgDlgStudentEdit, rFacts.StudentListProtected());
        return Page(iMode == 8 ? pgDlgStudentGrade : pgDlgStudentAssess, D::Off);
    case selLUMNavTrain:
        if (iMode == 5)
            return OnWritable(pgDlgTrainPreamble, rFacts);
        if (iMode == 6)
            return OnWritable(pgDlgTrainSuffix, rFacts);
        return Page(pgDlgTrainItems, D::Off);
    case selLUMNavCurrHeading: return Page(iMode == 1 ? pgDlgCurrHeadingEdit : pgDlgCurrHeadingAssess, D::Off);
    case selLUMNavCurrItem: return Page(iMode == 1 ? pgDlgCurrItemEdit : pgDlgCurrItemAssess, D::Off);
    case selLUMNavAsgnHeading: return OnUnless(pgDlgAsgnHeadingEdit, rFacts.AsgnListProtected(p));
    case selLUMNavAsgnItem:
        if (iMode == 1) {
            if (!rFacts.AsgnItemDeletable(p))
                return Page(pgDlgAsgnItemEdit, D::Off);
            return OnWritable(pgDlgAsgnItemEdit, rFacts);
        }
        if (iMode == 8)
            return Page(rFacts.AsgnItemAssessable(p) ? pgDlgAsgnItemAssessGrade : pgDlgAsgnItemEdit, D::Off);
        return Page(pgDlgAsgnItemAssess, D::Off);
    case selLUMNavRuleItem:
        if (iMode == 9)
            return Page(pgDlgRuleItemMatch, D::Off);
        return OnWritable(pgDlgRuleItemEdit, rFacts);
    case selLUMNavGapItem: return Page(iMode == 1 ? pgDlgGapItemEdit : pgDlgGapItemAssess, D::Off);
    case selLUMNavGridItem: return Page(iMode == 1 ? pgDlgGridItemEdit : pgDlgGridItemAssess, D::Off);
    case selLUMNavArticHeading: return Page(iMode == 1 ? pgDlgArticHeadingEdit : pgDlgArticHeadingAssess, D::Off);
    case selLUMNavArticItem: return Page(iMode == 1 ? pgDlgArticItemEdit : pgDlgArticItemAssess, D::Off);
    default:
        throw new QLXFatalError(TEXT("DlgLUMTRAK::Enable()"), TEXT("Illegal Pointer Type: %d"),
                                static_cast<int>(p.eSelectionType));
    }
}

} // namespace

DlgPageChoice DlgPageFor(LUMNavPtr p, int iMode, DlgPageFacts& rFacts)
{
    const int iType = static_cast<int>(p.eSelectionType);
    const int iPage = iType >= 0 && iType < kSelections ? kKindPages[iType] : kIllegal;
    if (iPage == kIllegal)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::Enable()"), TEXT("Illegal Pointer Type: %d"), iType);
    if (iPage == kVaries)
        return VaryingPage(p, iMode, rFacts);
    return {iPage, DlgPageChoice::AsSet};
}
