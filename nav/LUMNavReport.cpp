/*
 * Builds the report branch of a course in the navigation tree. LUMNavCourse::ReportListCreate
 * hands out the list node, whose InitFields creates the leaves and passes each to AddLast, which
 * enters it both in the tree and in vItems. A selection goes from the node to the main window; a
 * leaf also passes on its own typed handle, so the window can tell the report kinds apart.
 */
#include "nav/LUMNavReport.h"

#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

LUMNavReportList::LUMNavReportList(LUMNavTreeView* pTreeView, LUMNavCourse* pCourse)
    : LUMNavItem(pTreeView, pCourse), pLUMNavCourse(pCourse)
{
}

// A constant, not the size of vItems: it is 1 before InitFields has made a leaf as well as after.
unsigned LUMNavReportList::ItemCount() { return 1; }
const TCHAR* LUMNavReportList::Label() { return TEXT("Reports"); }

void LUMNavReportList::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
}

void LUMNavReportList::InitFields()
{
    // The order of these calls is the order of the leaves in the tree, and it differs from the
    // order of the selection types: Gap Analysis (83) stands before Assignment Cross Walk (80).
    AddLast(new LUMNavReportTaskList(pNavTreeView, this));
    AddLast(new LUMNavReportProgress(pNavTreeView, this));
    AddLast(new LUMNavReportTRAK(pNavTreeView, this));
    AddLast(new LUMNavReportCertificate(pNavTreeView, this));
    AddLast(new LUMNavReportSummary(pNavTreeView, this));
    AddLast(new LUMNavReportCrossWalk(pNavTreeView, this));
    AddLast(new LUMNavReportGapAnalysis(pNavTreeView, this));
    AddLast(new LUMNavReportCrossWalkAsgn(pNavTreeView, this));
    AddLast(new LUMNavReportSegmentation(pNavTreeView, this));
    // The course is asked only while the leaves are being made. With grid elements there are 12
    // leaves and Training Plan is the eleventh; without them there are 11 and it is the tenth, so
    // a leaf's position does not identify its kind.
    if (pLUMNavCourse->Course()->HasGridElems())
        AddLast(new LUMNavReportMastery(pNavTreeView, this));
    AddLast(new LUMNavReportTrainPlan(pNavTreeView, this));
    AddLast(new LUMNavReportAcadComp(pNavTreeView, this));
}

bool LUMNavReportList::NewAllowed() { return false; }
LUMNavPtr LUMNavReportList::NavPtr() { return LUMNavPtr(this); }

void LUMNavReportList::AddLast(LUMNavReport* pLeaf)
{
    // Both containers append, which keeps the leaf's place in vItems in step with its place among
    // the list's tree items.
    pNavTreeView->AddLast(pLeaf);
    vItems.push_back(pLeaf);
}

LUMNavReport::LUMNavReport(LUMNavTreeView* pTreeView, LUMNavReportList* pList)
    : LUMNavItem(pTreeView, pList), pReportList(pList)
{
}

// Fallback text of the base class; each leaf class below overrides it.
const TCHAR* LUMNavReport::Label() { return TEXT("Report?"); }

void LUMNavReport::Select(bool bSelected)
{
    LUMNavMain().ItemSelect(bSelected, this);
}

LUMNavPtr LUMNavReport::NavPtr() { return LUMNavPtr(this); }

// Every leaf needs its own NavPtr although the bodies look alike: the LUMNavPtr constructor takes
// the selection type from the static class of this. With the inherited one a Task List leaf would
// report selLUMNavReport (72), whose page is kIllegal, instead of 74. Select calls Enable for
// selecting and deselecting alike, with bSelected telling which.
#define LUMNAV_REPORT_LEAF(c, label)                                                        \
    c::c(LUMNavTreeView* pTreeView, LUMNavReportList* pList) : LUMNavReport(pTreeView, pList) {} \
    c::~c() = default;                                                                       \
    const TCHAR* c::Label() { return TEXT(label); }                                          \
    void c::Select(bool bSelected)                                                           \
    {                                                                                        \
        LUMNavMainWindow& rMain = LUMNavMain();                                              \
        rMain.ItemSelect(bSelected, this);                                                   \
        rMain.Enable(bSelected, NavPtr());                                                   \
    }                                                                                        \
    LUMNavPtr c::NavPtr() { return LUMNavPtr(this); }
// These lines only define the members, so their order has no effect on the tree. A new leaf kind
// also needs its class in the header, a row in the selection table and an AddLast call in
// InitFields.
LUMNAV_REPORT_LEAF(LUMNavReportTaskList, "Task List")
LUMNAV_REPORT_LEAF(LUMNavReportProgress, "Student Progress")
LUMNAV_REPORT_LEAF(LUMNavReportTRAK, "TRAK - Learner Unit Mastery Tracking Report")
LUMNAV_REPORT_LEAF(LUMNavReportCertificate, "Student Certificate")
LUMNAV_REPORT_LEAF(LUMNavReportSummary, "Curriculum Summary")
LUMNAV_REPORT_LEAF(LUMNavReportCrossWalk, "Curriculum Cross Walk")
LUMNAV_REPORT_LEAF(LUMNavReportCrossWalkAsgn, "Assignment Cross Walk")
LUMNAV_REPORT_LEAF(LUMNavReportGapAnalysis, "Gap Analysis")
LUMNAV_REPORT_LEAF(LUMNavReportMastery, "Mastery Level Grid")
LUMNAV_REPORT_LEAF(LUMNavReportSegmentation, "Segmentation")
LUMNAV_REPORT_LEAF(LUMNavReportTrainPlan, "Training Plan")
LUMNAV_REPORT_LEAF(LUMNavReportAcadComp, "Academic Competencies")
#undef LUMNAV_REPORT_LEAF

LUMNavPtr LUMNavCourse::ReportListCreate(LUMNavCourse& rCourse)
{
    // The handle holds plain pointers and does not own the new list, so dropping it frees nothing.
    return LUMNavPtr(new LUMNavReportList(rCourse.TreeView(), &rCourse));
}
