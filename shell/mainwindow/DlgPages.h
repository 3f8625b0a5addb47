// The page objects of the main window, in the order the main dialog creates
// them: one factory per page.  A page whose own module has not been written
// yet is a placeholder of the main dialog's that holds no fields and records
// what the main dialog asks of it.
#pragma once

#include <string>
#include <vector>

#include "nav/LUMNavPeople.h"
#include "shell/mainwindow/DlgPane.h"

class TrainingAgreementInfo;

// X(name) for every page, in creation order.
#define DLG_PAGES(X) \
    X(DlgYearEdit) X(DlgYearNew) X(DlgInstructorEdit) \
    X(DlgInstructorNew) X(DlgCourseEdit) X(DlgCourseNew) \
    X(DlgTaskCategoryList) X(DlgTaskCategoryEdit) X(DlgTaskCategoryNew) \
    X(DlgTaskLevelAssess) X(DlgTaskMasteryAssess) X(DlgTaskHeadingAssess) \
    X(DlgTaskHeadingEdit) X(DlgTaskHeadingCrossWalkCurr) X(DlgTaskHeadingCrossWalkAsgn) \
    X(DlgTaskHeadingNew) X(DlgTaskItemAssess) X(DlgTaskItemCrossWalkCurr) \
    X(DlgTaskItemCrossWalkAsgn) X(DlgTaskItemCrossWalkGap) X(DlgTaskItemCrossWalkGrid) \
    X(DlgTaskItemEdit) X(DlgTaskItemNew) X(DlgStudentAssess) \
    X(DlgStudentEdit) X(DlgStudentGrade) X(DlgStudentNew) \
    X(DlgStudSetEdit) X(DlgStudSetNew) X(DlgCurrCategoryEdit) \
    X(DlgCurrCategoryNew) X(DlgCurrHeadingAssess) X(DlgCurrHeadingEdit) \
    X(DlgCurrHeadingNew) X(DlgCurrItemAssess) X(DlgCurrItemEdit) \
    X(DlgCurrItemNew) X(DlgAsgnCategoryEdit) X(DlgAsgnCategoryNew) \
    X(DlgAsgnHeadingAssessGrade) X(DlgAsgnHeadingEdit) X(DlgAsgnHeadingNew) \
    X(DlgAsgnItemAssess) X(DlgAsgnItemAssessGrade) X(DlgAsgnItemEdit) \
    X(DlgAsgnItemNew) X(DlgAsgnLevelAssess) X(DlgRuleItemEdit) \
    X(DlgRuleItemMatch) X(DlgRuleItemNew) X(DlgGapCategoryEdit) \
    X(DlgGapCategoryNew) X(DlgGapHeadingEdit) X(DlgGapHeadingNew) \
    X(DlgGapItemAssess) X(DlgGapItemEdit) X(DlgGapItemNew) \
    X(DlgGapLevelAssess) X(DlgGridCategoryEdit) X(DlgGridCategoryNew) \
    X(DlgGridHeadingEdit) X(DlgGridHeadingNew) X(DlgGridItemAssess) \
    X(DlgGridItemEdit) X(DlgGridItemNew) X(DlgGridLevelAssess) \
    X(DlgArticCategoryEdit) X(DlgArticCategoryNew) X(DlgArticHeadingAssess) \
    X(DlgArticHeadingEdit) X(DlgArticHeadingNew) X(DlgArticItemAssess) \
    X(DlgArticItemEdit) X(DlgArticItemNew) X(DlgSegItems) \
    X(DlgSegNew) X(DlgTrainPreamble) X(DlgTrainItems) \
    X(DlgTrainSuffix) X(DlgTrainNew) X(DlgReportTaskList) \
    X(DlgReportProgress) X(DlgReportTRAK) X(DlgReportCertificate) \
    X(DlgReportSummary) X(DlgReportCrossWalk) X(DlgReportCrossWalkAsgn) \
    X(DlgReportCrossWalkGap) X(DlgReportCrossWalkQuality) X(DlgReportGapAnalysis) \
    X(DlgReportMastery) X(DlgReportSegmentation) X(DlgReportTrainPlan) \
    X(DlgReportTrainAgreement) X(DlgReportAcadComp) X(DlgReportArtic) \
    X(DlgPrint) \

enum DlgPageId : int {
#define DLG_PAGE_ID(name) pg##name,
    DLG_PAGES(DLG_PAGE_ID)
#undef DLG_PAGE_ID
    pgCount
};
static_assert(pgCount == 97, "the main dialog holds 97 page objects");

using DlgPageFactory = DlgPane* (*)(DlgLUMTRAK* pMain);

struct DlgPageEntry {
    const TCHAR* pName;
    DlgPageFactory pMake;
};

// In creation order; a page's module replaces its placeholder's factory here.
extern const DlgPageEntry kDlgPages[pgCount];

// Page modules built above this library install their factories at start-up
// (before the main dialog is made); null puts the table's own back.  Answers
// the factory installed before.
DlgPageFactory DlgPageFactorySet(DlgPageId e, DlgPageFactory pMake) noexcept;
// The factory a module installed (null: the table's placeholder stands).
DlgPageFactory DlgPageFactoryInstalled(DlgPageId e) noexcept;
// The installed factory's page, else the table's.
DlgPane* DlgPageMake(DlgPageId e, DlgLUMTRAK* pMain);
// The orders in which the main dialog places the pages (Init) and runs their
// after-show steps: page ids.
extern const DlgPageId kDlgPageInitOrder[pgCount];
extern const DlgPageId kDlgPageAfterShowOrder[pgCount];

// What a placeholder was asked, in order.
struct DlgPageCall {
    enum Kind { Init, Enable, Resize, AfterShow, Refresh, UndoRefresh, EditClose } eKind;
    bool bEnable;  // Enable's flag, UndoRefresh's "before"
    int iSelectionType;
};

// A placeholder also stands in for the pages whose list the main dialog
// rebuilds after the course changed under it (LUMNavRefreshPane).
class DlgPagePlaceholder : public DlgPane, public LUMNavRefreshPane {
public:
    DlgPagePlaceholder(DlgPaneMain pMain, DlgPageId eId);
    ~DlgPagePlaceholder() override;

    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void Resize() override;
    void InitFieldsAfterShow() override;
    void Refresh() override;
    void UndoRefresh(bool bBefore) override;
    void ListEditClose() override;

    DlgPageId Id() const noexcept { return eId; }
    const std::vector<DlgPageCall>& Calls() const noexcept { return vCalls; }
    void CallsClear() noexcept { vCalls.clear(); }
    // Whether the page is enabled for a selection now.
    bool IsEnabled() const noexcept { return bEnabled; }
    QLXDlgListView* List() const noexcept { return pList; }

private:
    DlgPageId eId;
    std::vector<DlgPageCall> vCalls;
    bool bEnabled = false;
    QLXDlgListView* pList = nullptr;
};

// The training-agreement details that the page of its slot holds for the
// whole run: read when the page is made, written when it goes (a failure is
// shown once and never thrown); the main dialog resets them when it ends.
class DlgTrainingAgreementHolder {
public:
    DlgTrainingAgreementHolder();
    virtual ~DlgTrainingAgreementHolder();
    DlgTrainingAgreementHolder(const DlgTrainingAgreementHolder&) = delete;
    DlgTrainingAgreementHolder& operator=(const DlgTrainingAgreementHolder&) = delete;
    TrainingAgreementInfo& Info() noexcept { return *pInfo; }
    // Writes the details; the first failure is shown, none is thrown.
    void InfoWrite() noexcept;

private:
    TrainingAgreementInfo* pInfo;
    bool bFailureShown = false;
};

// Which page serves a selection, and what Enable then does with Delete.
struct DlgPageChoice {
    enum Delete { AsSet, On, Off };
    int iPage;  // a DlgPageId, or -1: no page (nothing happens)
    Delete eDelete;
};

// What the choice asks of the open course and the node, asked only where the
// choice depends on it.
class DlgPageFacts {
public:
    virtual ~DlgPageFacts() = default;
    // The course numbers its tasks "01.02.03" and the heading is assessed as a whole.
    virtual bool TaskHeadingAssessed(LUMNavPtr p) = 0;
    virtual bool TaskItemAssessable(LUMNavPtr p) = 0;
    virtual bool AsgnItemAssessable(LUMNavPtr p) = 0;
    virtual bool TaskListProtected() = 0;
    virtual bool StudentListProtected() = 0;
    virtual bool AsgnListProtected(LUMNavPtr p) = 0;
    // Whether the assignment item may be deleted (the database plug-in's say).
    virtual bool AsgnItemDeletable(LUMNavPtr p) = 0;
    virtual bool CourseReadOnly() = 0;
};

// Throws "Illegal Pointer Type: %d" for a type whose nodes have no page.
DlgPageChoice DlgPageFor(LUMNavPtr p, int iMode, DlgPageFacts& rFacts);
// Whether nodes of the type ever show a page (DlgPageFor does not throw for it).
bool DlgPageKind(SelectionType eType) noexcept;
