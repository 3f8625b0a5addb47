/*
 * Lays out the report option pages and turns what the user chose into a builder call. The
 * constructor names the tab and the help page, Init stacks the controls downwards by moving iRow,
 * AfterShow titles the list columns, Refill loads lists and choosers from the open course, and
 * Execute collects the choices and calls Run. Controls are bound to page members, which OpenCourse
 * brings up to date, so Execute calls it before reading them. The argument record points into
 * these members too, so they must stay unchanged until the builder returns. A refused choice shows
 * an error and answers false before a builder runs.
 */
#include "reports/DlgReportPages.h"

#include <memory>
#include <set>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavCourse.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "shell/mainwindow/DlgCourseSelect.h"

namespace {

const TCHAR kNoSegments[] = TEXT("No Segments Selected");
const TCHAR kNoFrameworks[] = TEXT("No Frameworks Selected");

} // namespace

// ---- the shared list pages

void DlgReportSegmentPage::SegmentGroup(int& iRow)
{
    // The radio buttons write through the two addresses, so the flags must be members and not
    // locals. The list's height is settled here from iRow, so rows meant to stand above it have to
    // be added first.
    pSegments = SelectGroup<DlgReportSegmentSelectList>(iRow, TEXT("Segment Selection"), TEXT("All Segments"),
                                                         TEXT("Selected Segments"),
                                                         &bAllSegments, &bSelectedSegments);
}

void DlgReportSegmentPage::AfterShow()
{
    if (pSegments != nullptr)
        pSegments->Columns(TEXT("Num"), TEXT("Name"));
}

void DlgReportSegmentPage::Refill(LUMTRAKCourse& rCourse)
{
    if (pSegments != nullptr)
        pSegments->Build(rCourse);
}

// Decides what the builder gets for segments, with three outcomes. A course without segments sends
// null and carries on; "Selected Segments" with no row selected shows an error and answers false;
// otherwise the record points to vChosen. With "All Segments", vChosen may still be empty when the
// course has segments but the list shows none.
bool DlgReportSegmentPage::SegmentsChosen(const LUMTRAKCourse& rCourse, DlgReportArgs& rArgs)
{
    // The list's Selected appends, so without this a second report would carry the first one's
    // segments as well.
    vChosen.clear();
    rArgs.pSegments = nullptr;
    // Tested before the list is read, so that a course without segments is not refused for having
    // nothing selected.
    if (rCourse.vSegs.empty())
        return true;
    pSegments->Selected(bAllSegments, vChosen);
    if (bSelectedSegments && vChosen.empty()) {
        Error(kNoSegments);
        return false;
    }
    rArgs.pSegments = &vChosen;
    return true;
}

// iRows is the height of the list in rows; 0 lets it take what the page leaves.
void DlgReportStudentPage::StudentGroup(int& iRow, int iRows)
{
    pStudents = SelectGroup<DlgReportStudentSelectList>(iRow, TEXT("Student Selection"), TEXT("All Students"),
                                                         TEXT("Selected Students"),
                                                         &bAllStudents, &bSelectedStudents, iRows);
}

void DlgReportStudentPage::AfterShow()
{
    if (pStudents != nullptr)
        pStudents->Columns(TEXT("Id                "), TEXT("Name                "));
}

void DlgReportStudentPage::Refill(LUMTRAKCourse& rCourse)
{
    if (pStudents != nullptr)
        pStudents->Build(rCourse);
}

// ---- task list

DlgReportTaskList::DlgReportTaskList(DlgPaneMain pMain)
    : DlgReportSegmentPage(pMain, TEXT("DlgReportTaskList"), TEXT("Task List Report"), TEXT("Help\\Reports\\TaskList"))
{
}

void DlgReportTaskList::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                             int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    RowAdd(iRow, new QLXDlgCheckBox(&bSegmented, TEXT("Segmented")));
    SegmentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportTaskList::Refill(LUMTRAKCourse& rCourse)
{
    DlgReportSegmentPage::Refill(rCourse);
}

const TCHAR* DlgReportTaskList::Title()
{
    return TEXT("LUMTRAK Task List");
}

bool DlgReportTaskList::Execute(const TCHAR* pPath)
{
    // Comes first because it stores the fields: bSegmented and the radio flags used below could
    // otherwise hold the state from before the user's last clicks.
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    if (!SegmentsChosen(rCourse, a))
        return false;
    // Segment headings need segments: with the box checked but a course without any, the flag sent
    // is false.
    a.vFlags = {a.pSegments != nullptr && bSegmented};
    return Run(DlgReportBuilder::TaskList, a);
}

// ---- student progress

DlgReportProgress::DlgReportProgress(DlgPaneMain pMain)
    : DlgReportSegmentPage(pMain, TEXT("DlgReportProgress"), TEXT("Student Progress Report"),
                           TEXT("Help\\Reports\\Progress"))
{
}

void DlgReportProgress::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                             int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    RowAdd(iRow, new QLXDlgCheckBox(&bSegmentSummaries, TEXT("Segment Summaries")));
    RowAdd(iRow, new QLXDlgCheckBox(&bShowNames, TEXT("Show Student Names")));
    SegmentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportProgress::Refill(LUMTRAKCourse& rCourse)
{
    DlgReportSegmentPage::Refill(rCourse);
}

// The summaries box outranks the names box, so the two name variants apply only while it is clear.
const TCHAR* DlgReportProgress::Title()
{
    if (bSegmentSummaries)
        return TEXT("LUMTRAK Segmented Progress Report");
    return bShowNames ? TEXT("LUMTRAK Student Progress Report")
                      : TEXT("LUMTRAK Student Progress Report (No Student Names)");
}

bool DlgReportProgress::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    if (!SegmentsChosen(rCourse, a))
        return false;
    // Segment summaries need a course with segments. Without any, pSegments is null and the report
    // falls back to the plain one, with or without names.
    if (a.pSegments != nullptr && bSegmentSummaries) {
        a.vFlags = {bShowNames};
        return Run(DlgReportBuilder::SegmentedProgress, a);
    }
    return Run(bShowNames ? DlgReportBuilder::Progress : DlgReportBuilder::ProgressWithoutNames, a);
}

// ---- learner tracking and certificates

DlgReportTRAK::DlgReportTRAK(DlgPaneMain pMain)
    : DlgReportStudentPage(pMain, TEXT("DlgReportTRAK"), TEXT("TRAK - Learner Unit Mastery Tracking Report"),
                           TEXT("Help\\Reports\\TRAK"))
{
}

void DlgReportTRAK::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    StudentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportTRAK::Refill(LUMTRAKCourse& rCourse)
{
    DlgReportStudentPage::Refill(rCourse);
}

const TCHAR* DlgReportTRAK::Title()
{
    return TEXT("LUMTRAK Learner Unit Mastery Tracking Report");
}

bool DlgReportTRAK::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    // Ids(false) reads only the selected rows. The set is a member because the record keeps its
    // address through Run.
    setStudents = pStudents->Ids(false);
    // Null stands for all students here. An empty selection therefore has to go as an empty set,
    // since null would turn it into the whole course.
    a.pStudents = bAllStudents ? nullptr : &setStudents;
    return Run(DlgReportBuilder::TRAK, a);
}

DlgReportCertificate::DlgReportCertificate(DlgPaneMain pMain)
    : DlgReportStudentPage(pMain, TEXT("DlgReportCertificate"), TEXT("Certificate Report"),
                           TEXT("Help\\Reports\\Certificate"))
{
}

void DlgReportCertificate::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                                int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    StudentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportCertificate::Refill(LUMTRAKCourse& rCourse)
{
    DlgReportStudentPage::Refill(rCourse);
}

const TCHAR* DlgReportCertificate::Title()
{
    return TEXT("LUMTRAK Certificate Report");
}

bool DlgReportCertificate::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    setStudents = pStudents->Ids(false);
    // The same convention as in the tracking report: null for all, the selected rows' ids
    // otherwise.
    a.pStudents = bAllStudents ? nullptr : &setStudents;
    return Run(DlgReportBuilder::Certificate, a);
}

// ---- curriculum summary

DlgReportSummary::DlgReportSummary(DlgPaneMain pMain)
    : DlgReportSegmentPage(pMain, TEXT("DlgReportSummary"), TEXT("Curriculum Summary Report"),
                           TEXT("Help\\Reports\\Summary"))
{
}

void DlgReportSummary::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                            int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    SegmentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportSummary::Refill(LUMTRAKCourse& rCourse)
{
    DlgReportSegmentPage::Refill(rCourse);
}

const TCHAR* DlgReportSummary::Title()
{
    return TEXT("LUMTRAK Curriculum Summary");
}

bool DlgReportSummary::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    if (!SegmentsChosen(rCourse, a))
        return false;
    return Run(DlgReportBuilder::Summary, a);
}

// ---- curriculum cross-walk

DlgReportCrossWalk::DlgReportCrossWalk(DlgPaneMain pMain)
    : DlgReport(pMain, TEXT("DlgReportCrossWalk"), TEXT("Cross Walk Report"), TEXT("Help\\Reports\\CrossWalk"))
{
}

void DlgReportCrossWalk::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                              int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    // The chooser and the condensed box are created before the sort box because its constructor
    // takes both pointers: it switches them as the sorting changes.
    pSegment = new DlgReportSegmentComboBox(true, nullptr);
    pCondensed = new QLXDlgCheckBox(&bCondensed, TEXT("Condensed"));
    pSort = new DlgReportSortByTask(&bSortByTask, pSegment, pCondensed);
    // Add places the box without moving iRow, so the chooser below lands on the same row, 16
    // characters in, and its RowAdd moves on to the next row.
    Add(xLeft, iRow, pSort);
    RowAdd(iRow, pSegment, nullptr, CharsToDU(16));
    RowAdd(iRow, pCondensed);
    pFrameworks = SelectGroup<DlgReportFrameworkSelectList>(iRow, TEXT("Framework Selection"),
                                                            TEXT("All Frameworks"), TEXT("Selected Frameworks"),
                                                            &bAllFrameworks, &bSelectedFrameworks);
    InitButtons(iRow);
}

void DlgReportCrossWalk::AfterShow()
{
    pFrameworks->Columns(TEXT("Abbreviation"), TEXT("Name"));
    // The sort box keeps its value between visits, so the enabling of the chooser and of
    // "Condensed" is taken from that value and not assumed.
    pSort->Apply();
    pSegment->Init();
    pSegment->StringsLoad();
}

void DlgReportCrossWalk::Refill(LUMTRAKCourse& rCourse)
{
    pFrameworks->Build(rCourse);
    pSegment->Init();
    pSegment->StringsLoad();
}

const TCHAR* DlgReportCrossWalk::Title()
{
    return bSortByTask ? TEXT("LUMTRAK Cross Walk by Task") : TEXT("LUMTRAK Cross Walk");
}

// Picks one of three builders. By task without a segment gives the task list, by task with a
// segment the segmented one, and by element the cross-walk itself, where the segment choice plays
// no part.
bool DlgReportCrossWalk::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    // The selected rows, whatever the radio buttons say: with "All
    // Frameworks" the builder takes every framework and the rows with it.
    setFrameworks = pFrameworks->Abbreviations(false);
    a.pFrameworks = &setFrameworks;
    pSegment->Selected(vChosen);
    // Only the "Selected Frameworks" choice makes an empty set an error; with "All Frameworks" and
    // no row selected the report goes on.
    if (bSelectedFrameworks && setFrameworks.empty()) {
        Error(kNoFrameworks);
        return false;
    }
    if (bSortByTask && vChosen.empty()) {
        a.vFlags = {bAllFrameworks};
        return Run(DlgReportBuilder::CrossWalkTaskList, a);
    }
    if (bSortByTask) {
        a.vFlags = {bAllFrameworks};
        a.pSegments = &vChosen;
        return Run(DlgReportBuilder::CrossWalkTaskListSegmented, a);
    }
    // After the all-frameworks flag come the cross-walk's own three. Condensed leaves only the
    // middle one on: with all frameworks chosen the flags are {true, false, true, false}, against
    // four times true for the full report.
    if (bCondensed)
        a.vFlags = {bAllFrameworks, false, true, false};
    else
        a.vFlags = {bAllFrameworks, true, true, true};
    return Run(DlgReportBuilder::CrossWalk, a);
}

// ---- assignment cross-walk

DlgReportCrossWalkAsgn::DlgReportCrossWalkAsgn(DlgPaneMain pMain)
    : DlgReport(pMain, TEXT("DlgReportCrossWalkAsgn"), TEXT("Assignment to Task List Cross Walk Report"),
                TEXT("Help\\Reports\\CrossWalkAsgn"))
{
}

void DlgReportCrossWalkAsgn::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                                  int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    RowAdd(iRow, new QLXDlgCheckBox(&bSortByTask, TEXT("Sort by Task")));
    RowAdd(iRow, new QLXDlgCheckBox(&bOnlyUnCrossWalked, TEXT("Only Un-Cross-Walked")));
    InitButtons(iRow);
}

// This page has no lists to fill; the definition is needed because Refill is pure virtual in the
// base.
void DlgReportCrossWalkAsgn::Refill(LUMTRAKCourse&) {}

const TCHAR* DlgReportCrossWalkAsgn::Title()
{
    return bSortByTask ? TEXT("LUMTRAK Assignment to Task List Cross Walk by Task")
                       : TEXT("LUMTRAK Assignment to Task List Cross Walk by Assignment");
}

bool DlgReportCrossWalkAsgn::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    // The filter travels as the first flag, while the sorting picks the builder and is not sent as
    // a flag.
    a.vFlags = {bOnlyUnCrossWalked};
    return Run(bSortByTask ? DlgReportBuilder::CrossWalkAsgnTaskList : DlgReportBuilder::CrossWalkAsgn, a);
}

// ---- gap-analysis cross-walk

DlgReportCrossWalkGap::DlgReportCrossWalkGap(DlgPaneMain pMain)
    : DlgReport(pMain, TEXT("DlgReportCrossWalkGap"), TEXT("Gap Analysis Cross Walk Report"),
                TEXT("Help\\Reports\\CrossWalkGap"))
{
}

void DlgReportCrossWalkGap::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                                 int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    pFrameworks = SelectGroup<DlgReportFrameworkSelectList>(iRow, TEXT("Framework Selection"),
                                                            TEXT("All Frameworks"), TEXT("Selected Frameworks"),
                                                            &bAllFrameworks, &bSelectedFrameworks);
    InitButtons(iRow);
}

void DlgReportCrossWalkGap::AfterShow()
{
    pFrameworks->Columns(TEXT("Abbreviation"), TEXT("Name"));
}

void DlgReportCrossWalkGap::Refill(LUMTRAKCourse& rCourse)
{
    pFrameworks->Build(rCourse);
}

const TCHAR* DlgReportCrossWalkGap::Title()
{
    return TEXT("LUMTRAK Gap Analysis");
}

bool DlgReportCrossWalkGap::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    // As in the curriculum cross-walk, the selected rows go along even with "All Frameworks"; the
    // flag set below tells the builder which choice holds.
    setFrameworks = pFrameworks->Abbreviations(false);
    if (bSelectedFrameworks && setFrameworks.empty()) {
        Error(kNoFrameworks);
        return false;
    }
    a.pFrameworks = &setFrameworks;
    a.vFlags = {bAllFrameworks};
    return Run(DlgReportBuilder::CrossWalkGap, a);
}

// ---- cross-walk quality

DlgReportCrossWalkQuality::DlgReportCrossWalkQuality(DlgPaneMain pMain)
    : DlgReport(pMain, TEXT("DlgReportCrossWalkQuality"), TEXT("Cross Walk Quality Report"),
                TEXT("Help\\Reports\\CrossWalkQuality"))
{
}

void DlgReportCrossWalkQuality::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY,
                                     int iFieldChars, int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    InitButtons(iRow);
}

void DlgReportCrossWalkQuality::Refill(LUMTRAKCourse&) {}

const TCHAR* DlgReportCrossWalkQuality::Title()
{
    return TEXT("LUMTRAK Cross Walk Quality");
}

bool DlgReportCrossWalkQuality::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    return Run(DlgReportBuilder::CrossWalkQuality, Args(rCourse, pPath));
}

// ---- gap analysis

DlgReportGapAnalysis::DlgReportGapAnalysis(DlgPaneMain pMain)
    : DlgReport(pMain, TEXT("DlgReportGapAnalysis"), TEXT("GapAnalysis Level Gap Report"),
                TEXT("Help\\Reports\\GapAnalysis"))
{
}

void DlgReportGapAnalysis::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                                int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    RowAdd(iRow, new QLXDlgCheckBox(&bOmitAcademic, TEXT("Omit Academic Cross Walk")));
    InitButtons(iRow);
}

void DlgReportGapAnalysis::Refill(LUMTRAKCourse&) {}

const TCHAR* DlgReportGapAnalysis::Title()
{
    return TEXT("LUMTRAK Gap Analysis");
}

bool DlgReportGapAnalysis::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    a.vFlags = {bOmitAcademic};
    return Run(DlgReportBuilder::GapAnalysis, a);
}

// ---- mastery-level grid

DlgReportMastery::DlgReportMastery(DlgPaneMain pMain)
    : DlgReport(pMain, TEXT("DlgReportMastery"), TEXT("Mastery Level Grid Report"), TEXT("Help\\Reports\\Mastery"))
{
}

void DlgReportMastery::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                            int iRows)
{
    // kChoosers has to be five. Five labels are given, and Execute stores choosers 1 to 4 in the
    // record's four course slots, so a higher count would leave a label null and write past
    // apCourses.
    static const TCHAR* const kLabels[kChoosers] = {TEXT("Course 1: "), TEXT("Course 2: "), TEXT("Course 3: "),
                                                    TEXT("Course 4: "), TEXT("Post HS: ")};
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    for (int i = 0; i < kChoosers; ++i) {
        apChoosers[i] = new DlgCourseSelectList2(&apNodes[i]);
        RowAdd(iRow, apChoosers[i], kLabels[i]);
    }
    InitButtons(iRow);
}

void DlgReportMastery::AfterShow()
{
    // Course 1 is the open course: Refill sets it and Execute takes it from OpenCourse, so it is
    // shown but not chosen here.
    apChoosers[0]->DisplayOnlySet(true);
}

void DlgReportMastery::Refill(LUMTRAKCourse&)
{
    apNodes[0] = LUMNavCourse::pLastSelected;
    apChoosers[0]->Fill(true);
    apChoosers[0]->StringsLoad();
    // The other choosers start at none on each visit, so a node picked while another course was
    // open is not carried over.
    for (int i = 1; i < kChoosers; ++i) {
        apNodes[i] = nullptr;
        apChoosers[i]->Fill(false);
        apChoosers[i]->StringsLoad();
    }
}

const TCHAR* DlgReportMastery::Title()
{
    return TEXT("LUMTRAK Mastery Level Grid");
}

bool DlgReportMastery::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    // The courses loaded for this report give their records back afterwards,
    // however the report ends.
    struct Loaded {
        std::vector<LUMTRAKCourse*> v;
        ~Loaded()
        {
            // Runs on a normal return and also while an exception unwinds, so a failing Load or
            // builder still gets its courses pruned.
            for (LUMTRAKCourse* p : v)
                p->Prune();
        }
    } loaded;
    for (int i = 1; i < kChoosers; ++i) {
        // A chooser left at none, or a node without a course, leaves its slot null and the other
        // slots where they are.
        LUMTRAKCourse* p = apNodes[i] != nullptr ? apNodes[i]->Course() : nullptr;
        if (p == nullptr)
            continue;
        // Noted before loading: if Load throws half way, the destructor still prunes this course.
        loaded.v.push_back(p);
        p->Load(true, true);
        // Chooser 0 is the open course and has no slot, so the index drops by one: Course 2 goes
        // to slot 0, and Post HS, which is chooser 4, to slot 3.
        a.apCourses[i - 1] = p;
    }
    return Run(DlgReportBuilder::MasteryLevelGrid, a);
}

// ---- segmentation

DlgReportSegmentation::DlgReportSegmentation(DlgPaneMain pMain)
    : DlgReportSegmentPage(pMain, TEXT("DlgReportSegmentation"), TEXT("Curriculum Segmentation Report"),
                           TEXT("Help\\Reports\\Segmentation"))
{
}

void DlgReportSegmentation::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                                 int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    SegmentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportSegmentation::Refill(LUMTRAKCourse& rCourse)
{
    DlgReportSegmentPage::Refill(rCourse);
}

const TCHAR* DlgReportSegmentation::Title()
{
    return TEXT("LUMTRAK Segmentation Summary");
}

bool DlgReportSegmentation::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    if (!SegmentsChosen(rCourse, a))
        return false;
    a.vFlags = {false};
    return Run(DlgReportBuilder::Segmentation, a);
}

// ---- training plan

DlgReportTrainPlan::DlgReportTrainPlan(DlgPaneMain pMain)
    : DlgReportStudentPage(pMain, TEXT("DlgReportTrainPlan"), TEXT("Training Plan Report"),
                           TEXT("Help\\Reports\\TrainingPlan"))
{
    // This page starts on "Selected Students". Each radio button has its own flag, so both are set
    // together to keep exactly one of them true.
    bAllStudents = false;
    bSelectedStudents = true;
}

void DlgReportTrainPlan::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                              int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    pTrainComboBox = new QLXDlgComboBox(2, tPlan, 65, 30, 10, TEXT("Training Plan Name"));
    RowAdd(iRow, pTrainComboBox, TEXT("Plan: "));
    StudentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportTrainPlan::Refill(LUMTRAKCourse& rCourse)
{
    // Enabling the page before Init would meet a null chooser. The error is thrown as a pointer,
    // so a handler must catch it as one.
    if (pTrainComboBox == nullptr)
        throw new QLXFatalError(TEXT("DlgReportTrainPlan::Enable()"), TEXT("pTrainComboBox==NULL"));
    // Emptied first, or each visit would add the plans again after the old ones.
    pTrainComboBox->StringsClear();
    for (const LUMTRAKTrain* p : rCourse.vTrains)
        if (p != nullptr)
            pTrainComboBox->StringAdd(p->d.tName.Get().c_str());
    pTrainComboBox->StringsLoad();
    DlgReportStudentPage::Refill(rCourse);
}

const TCHAR* DlgReportTrainPlan::Title()
{
    return TEXT("LUMTRAK Training Plan");
}

bool DlgReportTrainPlan::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    // Unlike the tracking report, "All Students" sends the ids of the listed rows as a set, so
    // pStudents is not null for this builder.
    setStudents = pStudents->Ids(bAllStudents);
    a.pStudents = &setStudents;
    // The plan is found by its name. tPlan keeps its text between visits, so it may name a plan of
    // another course; a name this course does not know gives null and the error below.
    a.pPlan = rCourse.FindTrain(tPlan);
    if (a.pPlan == nullptr) {
        Error(TEXT("No Training Plan Selected"));
        return false;
    }
    return Run(DlgReportBuilder::TrainingPlan, a);
}

// ---- academic competencies

DlgReportAcadCompSummary::DlgReportAcadCompSummary(bool* pValue, DlgReportAcadComp* pOwner)
    : QLXDlgCheckBox(pValue, TEXT("Summary")), pPage(pOwner)
{
}

// The page does the enabling, since the boxes concerned are its members; the summary box only
// passes the click on.
void DlgReportAcadCompSummary::Clicked()
{
    if (pPage != nullptr)
        pPage->SummaryChanged();
}

DlgReportAcadComp::DlgReportAcadComp(DlgPaneMain pMain)
    : DlgReportStudentPage(pMain, TEXT("DlgReportAcadComp"), TEXT("Academic Competencies Report"),
                           TEXT("Help\\Reports\\AcadComp"))
{
    bAllStudents = false;
    bSelectedStudents = true;
}

void DlgReportAcadComp::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                             int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    pSummaryBox = new DlgReportAcadCompSummary(&bSummary, this);
    pAllItems = new QLXDlgCheckBox(&bAllItems, TEXT("All Framework Items"));
    pAssignments = new QLXDlgCheckBox(&bAssignments, TEXT("Assignments"));
    // Three boxes share a row, at 0, 12 and 34 characters from the left edge. Add leaves iRow
    // alone for the first two, and the closing RowAdd moves it down.
    Add(xLeft, iRow, pSummaryBox);
    Add(xLeft + CharsToDU(12), iRow, pAllItems);
    RowAdd(iRow, pAssignments, nullptr, CharsToDU(34));
    // Held to three rows because a second list follows, which takes the height that is left.
    StudentGroup(iRow, 3);
    pFrameworks = SelectGroup<DlgReportFrameworkSelectList>(iRow, TEXT("Framework Selection"),
                                                            TEXT("All Frameworks"), TEXT("Selected Frameworks"),
                                                            &bAllFrameworks, &bSelectedFrameworks);
    InitButtons(iRow);
}

void DlgReportAcadComp::AfterShow()
{
    // The override replaces the base step, so without this call the student list would get no
    // column titles.
    DlgReportStudentPage::AfterShow();
    pFrameworks->Columns(TEXT("Abbreviation"), TEXT("Name"));
    SummaryChanged();
}

// Called by a click on the summary box and once from AfterShow, so the enabling matches the kept
// value from the start.
void DlgReportAcadComp::SummaryChanged()
{
    // Brings bSummary up to date with the box; the enabling below would otherwise follow the state
    // from before the click.
    FieldsStore();
    if (pAllItems->LiveHandle() != nullptr)
        pAllItems->Enable(!bSummary);
    if (pAssignments->LiveHandle() != nullptr)
        pAssignments->Enable(!bSummary);
}

void DlgReportAcadComp::Refill(LUMTRAKCourse& rCourse)
{
    DlgReportStudentPage::Refill(rCourse);
    pFrameworks->Build(rCourse);
}

const TCHAR* DlgReportAcadComp::Title()
{
    return bSummary ? TEXT("LUMTRAK Academic Competencies Summary") : TEXT("LUMTRAK Academic Competencies");
}

bool DlgReportAcadComp::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    setStudents = pStudents->Ids(bAllStudents);
    setFrameworks = pFrameworks->Abbreviations(bAllFrameworks);
    // An empty set is refused only under "Selected Students". Under "All Students" it means that
    // the list has no rows, and the report goes on. The frameworks below follow the same rule.
    if (setStudents.empty() && !bAllStudents) {
        Error(TEXT("No Student(s) Selected"));
        return false;
    }
    if (setFrameworks.empty() && !bAllFrameworks) {
        Error(kNoFrameworks);
        return false;
    }
    a.pStudents = &setStudents;
    a.pFrameworks = &setFrameworks;
    if (bSummary)
        return Run(DlgReportBuilder::AcademicCompetenciesSummary, a);
    // The order counts: the builder reads the all-items choice at index 0 and the assignments at
    // index 1.
    a.vFlags = {bAllItems, bAssignments};
    return Run(DlgReportBuilder::AcademicCompetencies, a);
}

// ---- articulated transcript

DlgReportArtic::DlgReportArtic(DlgPaneMain pMain)
    : DlgReportStudentPage(pMain, TEXT("DlgReportArtic"), TEXT("Articulated Transcript Report"),
                           TEXT("Help\\Reports\\Artic"))
{
    bAllStudents = false;
    bSelectedStudents = true;
}

void DlgReportArtic::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars,
                          int iRows)
{
    InitTop(iRow, iColumn, iTreeWidth, iGapX, iGapY, iFieldChars, iRows);
    RowAdd(iRow, new QLXDlgCheckBox(&bAssignments, TEXT("Assignments")));
    pInstitution = new DlgReportInstitutionComboBox(tInstitution, 65);
    RowAdd(iRow, pInstitution, TEXT("Institution: "));
    StudentGroup(iRow);
    InitButtons(iRow);
}

void DlgReportArtic::BuildInstitutionList()
{
    if (pInstitution == nullptr)
        throw new QLXFatalError(TEXT("DlgReportArtic::BuildInstitutionList()"), TEXT("pInstitution==NULL"));
    // The set drops duplicates and sorts: articulations naming institutions B, A, B give the two
    // entries A and B.
    std::set<QLXString> setNames;
    // Without a current course no names are gathered, and the chooser ends up empty.
    if (const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false))
        for (const LUMTRAKArtic* p : pCourse->vArtics)
            if (p != nullptr)
                setNames.insert(p->d.tInstitution.Get());
    pInstitution->StringsClear();
    for (const QLXString& t : setNames)
        pInstitution->StringAdd(t.c_str());
    pInstitution->StringsLoad();
}

void DlgReportArtic::Refill(LUMTRAKCourse& rCourse)
{
    BuildInstitutionList();
    DlgReportStudentPage::Refill(rCourse);
}

const TCHAR* DlgReportArtic::Title()
{
    return TEXT("LUMTRAK Articulated Transcript");
}

bool DlgReportArtic::Execute(const TCHAR* pPath)
{
    LUMTRAKCourse& rCourse = OpenCourse();
    DlgReportArgs a = Args(rCourse, pPath);
    setStudents = pStudents->Ids(bAllStudents);
    // The institution is passed on as text, so an empty first character is how a missing choice
    // shows; the builder is then not run.
    if (tInstitution[0] == 0) {
        Error(TEXT("No Institution Selected"));
        return false;
    }
    a.pStudents = &setStudents;
    a.pInstitution = tInstitution;
    a.vFlags = {true, bAssignments};
    return Run(DlgReportBuilder::ArticulatedTranscriptArtic, a);
}
