// Bringing the tree and the pages up to date after the open course changed
// under them (imports, conversions, undo), and selecting the node of a record.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavReport.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMNavYear.h"
#include "shell/mainwindow/DlgPane.h"

namespace {

// The open course's node, or the error the caller names.
LUMNavCourse& OpenCourseNode(const TCHAR* pLocation, const TCHAR* pMissing = TEXT("pLUMNavCourse==NULL"))
{
    // The error is allocated and thrown as a pointer, so a handler has to catch a pointer type; a
    // catch by reference would miss it.
    if (LUMNavCourse::pLastSelected == nullptr)
        throw new QLXFatalError(pLocation, pMissing);
    return *LUMNavCourse::pLastSelected;
}

// The first node of the subtree, depth first, that stands for the element.
LUMNavItem* AsgnNodeOf(LUMNavItem* pNode, const LUMTRAKAsgnElem* pElem)
{
    // The start node itself is not tested, just what lies below it. A child is compared before its
    // own children are searched, so a heading is found ahead of its items.
    for (unsigned i = 0; i < pNode->ChildCount(); ++i) {
        LUMNavItem* p = pNode->Item(i);
        const LUMTRAKAsgnElem* pOwn = nullptr;
        switch (p->SelectionType()) {
        case selLUMNavAsgnCategory: pOwn = static_cast<LUMNavAsgnCategory*>(p)->AsgnElem(); break;
        case selLUMNavAsgnHeading: pOwn = static_cast<LUMNavAsgnHeading*>(p)->AsgnElem(); break;
        case selLUMNavAsgnItem: pOwn = static_cast<LUMNavAsgnItem*>(p)->AsgnElem(); break;
        // This continues the for loop, not the switch: a node of another kind is passed over
        // together with its whole subtree.
        default: continue;
        }
        if (pOwn == pElem)
            return p;
        if (LUMNavItem* pFound = AsgnNodeOf(p, pElem))
            return pFound;
    }
    return nullptr;
}

constexpr const TCHAR* kSelectAndRefresh = TEXT("DlgLUMTRAK::SelectAndRefresh()");
constexpr const TCHAR* kNoCourseNode = TEXT("LUMNavCourse::pLastSelected==NULL");

} // namespace

// A page that is missing, or that does not implement LUMNavRefreshPane, makes the cast null and
// the call does nothing.
void DlgLUMTRAK::PageRefresh(DlgPageId ePage)
{
    if (auto* p = dynamic_cast<LUMNavRefreshPane*>(Page(ePage)))
        p->Refresh();
}

void DlgLUMTRAK::PageEditClose(DlgPageId ePage)
{
    if (DlgPane* p = Page(ePage))
        p->ListEditClose();
}

void DlgLUMTRAK::SelectCurrentCourse()
{
    // An edit page keeps what is typed into it.
    if (iPaneMode == pmEdit)
        return;
    switch (navCurrent.eSelectionType) {
    case selNone:
        // Nothing is shown: the open course's page is built again.
        ItemSelectNone();
        if (LUMNavCourse::pLastSelected != nullptr)
            ItemSelect(LUMNavCourse::pLastSelected);
        break;
    // The lists are closed on all five pages, whichever of them is on screen, and a page that does
    // not exist is skipped by PageEditClose().
    case selLUMNavTaskItem:
        // The lists commit what is typed into them before the course changes.
        for (DlgPageId e : {pgDlgTaskItemAssess, pgDlgTaskItemCrossWalkCurr, pgDlgTaskItemCrossWalkAsgn,
                            pgDlgTaskItemCrossWalkGap, pgDlgTaskItemCrossWalkGrid})
            PageEditClose(e);
        break;
    case selLUMNavStudent:
        PageEditClose(pgDlgStudentAssess);
        PageEditClose(pgDlgStudentGrade);
        break;
    case selLUMNavSeg: PageRefresh(pgDlgSegItems); break;
    case selLUMNavTrain: PageRefresh(pgDlgTrainItems); break;
    // Other node kinds leave here, so the message call after the switch is not made for them.
    default: return;
    }
    QLXApp::ExecMessageAvailEx(100, false);
}

// An open course is required and its absence throws, but a course without the list in question is
// passed over silently. The three overloads below keep the same rule.
void DlgLUMTRAK::SelectAndRefresh(LUMTRAKAsgnElem* pElem)
{
    LUMNavCourse& r = OpenCourseNode(kSelectAndRefresh, kNoCourseNode);
    if (LUMNavAsgnCategoryList* pList = r.AsgnCategoryList())
        pList->SelectAndRefresh(pElem);
}

// The page goes along as a refresh interface, and the pointer is null when the page is missing or
// lacks that interface.
void DlgLUMTRAK::SelectAndRefresh(LUMTRAKStudent* pStudent)
{
    LUMNavCourse& r = OpenCourseNode(kSelectAndRefresh, kNoCourseNode);
    if (LUMNavStudentList* pList = r.StudentList())
        pList->SelectAndRefresh(pStudent, dynamic_cast<LUMNavRefreshPane*>(Page(pgDlgStudentAssess)));
}

void DlgLUMTRAK::SelectAndRefresh(LUMTRAKSeg* pSeg)
{
    LUMNavCourse& r = OpenCourseNode(kSelectAndRefresh, kNoCourseNode);
    if (LUMNavSegList* pList = r.SegList())
        pList->SelectAndRefresh(pSeg, dynamic_cast<LUMNavRefreshPane*>(Page(pgDlgSegItems)));
}

void DlgLUMTRAK::SelectAndRefresh(LUMTRAKTrain* pTrain)
{
    LUMNavCourse& r = OpenCourseNode(kSelectAndRefresh, kNoCourseNode);
    if (LUMNavTrainList* pList = r.TrainList())
        pList->SelectAndRefresh(pTrain, dynamic_cast<LUMNavRefreshPane*>(Page(pgDlgTrainItems)));
}

// Two assignment panes are handled; the task heading values that PaneShown() also knows fall
// through without effect.
void DlgLUMTRAK::PaneRefresh(LUMNavPane ePane)
{
    if (ePane == LUMNavPane::AsgnHeadingAssessGrade)
        PageRefresh(pgDlgAsgnHeadingAssessGrade);
    else if (ePane == LUMNavPane::AsgnItemAssessGrade)
        PageRefresh(pgDlgAsgnItemAssessGrade);
}

// Looks through the direct children of the student list and throws when none stands for the
// record. A normal return does not prove the student is now selected: ItemSelect() also returns
// quietly when the selection was refused.
void DlgLUMTRAK::StudentSelect(LUMTRAKStudent* pStudent)
{
    constexpr const TCHAR* kLocation = TEXT("DlgLUMTRAK::StudentSelect()");
    LUMNavStudentList* pList = OpenCourseNode(kLocation).StudentList();
    if (pList == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavStudentList==NULL"));
    for (unsigned i = 0; i < pList->ChildCount(); ++i) {
        LUMNavItem* p = pList->Item(i);
        // The kind is tested first because static_cast checks nothing at run time. Records are
        // compared by address, so a second object holding the same student's data does not match.
        if (p->SelectionType() == selLUMNavStudent && static_cast<LUMNavStudent*>(p)->Student() == pStudent) {
            ItemSelect(p);
            return;
        }
    }
    throw new QLXFatalError(kLocation, TEXT("!bFound"));
}

// Returns null for a missing list, a null element or an element without a node, but throws when no
// course is open. The null element has to be stopped here: AsgnNodeOf() compares pointers and
// would return the first node that has no element.
LUMNavItem* DlgLUMTRAK::FindAsgnElem(LUMTRAKAsgnElem* pElem)
{
    LUMNavCourse& r = OpenCourseNode(TEXT("DlgLUMTRAK::FindAsgnElem()"));
    LUMNavAsgnCategoryList* pList = r.AsgnCategoryList();
    return pList != nullptr && pElem != nullptr ? AsgnNodeOf(pList, pElem) : nullptr;
}

// For callers that need the node to exist: every null from FindAsgnElem() becomes an error here.
void DlgLUMTRAK::AsgnElemSelect(LUMTRAKAsgnElem* pElem)
{
    LUMNavItem* p = FindAsgnElem(pElem);
    if (p == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::AsgnElemSelect()"), TEXT("p==NULL"));
    ItemSelect(p);
}

// One rebuild of the open course's tree per list kind.
#define DLG_REFRESH(method, rebuild)                                       \
    void DlgLUMTRAK::method()                                              \
    {                                                                      \
        OpenCourseNode(TEXT("DlgLUMTRAK::") TEXT(#method) TEXT("()")).rebuild(); \
    }
// The first name is the dialog's method and also goes into the error text, the second is the
// course node's method. They differ for RefreshRules, which calls RefreshRule() and reports as
// "DlgLUMTRAK::RefreshRules()".
DLG_REFRESH(RefreshArtic, RefreshArtic)
DLG_REFRESH(RefreshAsgn, RefreshAsgn)
DLG_REFRESH(RefreshCurriculumFrameworks, RefreshCurriculumFrameworks)
DLG_REFRESH(RefreshGap, RefreshGap)
DLG_REFRESH(RefreshGrid, RefreshGrid)
DLG_REFRESH(RefreshRules, RefreshRule)
DLG_REFRESH(RefreshSeg, RefreshSeg)
DLG_REFRESH(RefreshTask, RefreshTask)
DLG_REFRESH(RefreshTrain, RefreshTrain)
#undef DLG_REFRESH

void DlgLUMTRAK::ReportListSelect()
{
    // Without an open course this returns quietly, unlike the rebuilds above, which throw.
    if (LUMNavCourse::pLastSelected == nullptr)
        return;
    LUMNavReportList* pList = LUMNavCourse::pLastSelected->ReportList();
    if (pList == nullptr || pNavTree == nullptr)
        return;
    pNavTree->Expand(pList, true);
    ItemSelect(pList);
}

LUMNavYear* DlgLUMTRAK::CurrentYear(bool bRequired)
{
    return LUMNavYear::CurrentYear(bRequired);
}

LUMNavCourseList* DlgCurrentCourseList(LUMNavTreeView* pTree, bool bRequired)
{
    // The data-warehouse edition's course lists are its instructors; the
    // teacher edition has the one list at the root.
    LUMNavCourseList* p = nullptr;
    // False is passed so that a missing instructor comes back as null and bRequired is judged
    // once, below, for both editions. The tree is not consulted in this branch.
    if (LUMNavWarehouse())
        p = LUMNavInstructor::CurrentInstructor(false);
    else if (pTree != nullptr)
        p = dynamic_cast<LUMNavCourseList*>(pTree->Root());
    // With bRequired false the caller gets null and must test for it.
    if (p == nullptr && bRequired)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::CurrentCourseList()"), TEXT("No Current Course List"));
    return p;
}

LUMNavCourseList* DlgLUMTRAK::CurrentCourseList(bool bRequired)
{
    return DlgCurrentCourseList(pNavTree, bRequired);
}

namespace {

// A missing page and a page without the DlgCourseProtect interface end in the same error, so the
// reference returned is always usable. pLocation names the calling method in that error.
DlgCourseProtect& CourseEditPane(DlgPane* pPage, const TCHAR* pLocation)
{
    auto* p = dynamic_cast<DlgCourseProtect*>(pPage);
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgCourseEdit==NULL"));
    return *p;
}

} // namespace

// Addresses the course edit page directly, whether or not it is the current pane.
void DlgLUMTRAK::WriteProtectTaskList(bool bProtect)
{
    CourseEditPane(Page(pgDlgCourseEdit), TEXT("DlgLUMTRAK::WriteProtectTaskList()")).WriteProtectTaskList(bProtect);
}

void DlgLUMTRAK::WriteProtectAssignmentList(bool bProtect)
{
    CourseEditPane(Page(pgDlgCourseEdit), TEXT("DlgLUMTRAK::WriteProtectAssignmentList()"))
        .WriteProtectAssignmentList(bProtect);
}

// The value returned is the page's own answer, handed on unchanged.
bool DlgLUMTRAK::AsgnErrorType(bool bValue)
{
    auto* p = dynamic_cast<DlgAsgnErrorType*>(Page(pgDlgAsgnItemEdit));
    if (p == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::AsgnErrorType()"), TEXT("pDlgAsgnItemEdit==NULL"));
    return p->ErrorType(bValue);
}

// Entry for code that holds no dialog pointer; it goes through the global pDlgLUMTRAK and throws
// while that is null.
bool lumtrakAsgnErrorType(bool bValue)
{
    if (pDlgLUMTRAK == nullptr)
        throw new QLXFatalError(TEXT("lumtrakAsgnErrorType()"), TEXT("pDlgLUMTRAK==NULL"));
    return pDlgLUMTRAK->AsgnErrorType(bValue);
}
