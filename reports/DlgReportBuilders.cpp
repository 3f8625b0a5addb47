/*
 * Turns the option pages' argument record into calls of the DlgPrint report functions. A page
 * names a builder; DlgReportBuild finds its entry in a table, and the entry, a small adapter,
 * hands the fields its DlgPrint function takes over in that function's order. DlgReportBuilderSet
 * can replace or clear an entry, so a lookup has to allow for null. The record holds pointers to
 * the page's data, not copies, so that data must live until the builder returns.
 */
#include "reports/DlgReportBuilders.h"

#include "reports/DlgPrint.h"
#include "shell/mainwindow/DlgCommands.h"

namespace {

void TaskList(const DlgReportArgs& r)
{
    // A record without flags counts as no segment headings. The size test comes first because
    // indexing an empty vector is undefined.
    DlgPrint::ExecuteTaskList(r.pCourse, r.pPath, !r.vFlags.empty() && r.vFlags[0], r.pCancelled, r.pSegments);
}

void Progress(const DlgReportArgs& r)
{
    DlgPrint::ExecuteProgress(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void ProgressWithoutNames(const DlgReportArgs& r)
{
    DlgPrint::ExecuteProgressWithoutNames(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void SegmentedProgress(const DlgReportArgs& r)
{
    DlgPrint::ExecuteSegmentedProgress(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void TRAK(const DlgReportArgs& r)
{
    DlgPrint::ExecuteTRAK(r.pCourse, r.pPath, r.pCancelled, r.pStudents);
}

void Certificate(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCertificate(r.pCourse, r.pPath, r.pCancelled, r.pStudents);
}

void Summary(const DlgReportArgs& r)
{
    DlgPrint::ExecuteSummary(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void Segmentation(const DlgReportArgs& r)
{
    DlgPrint::ExecuteSegmentation(r.pCourse, r.pPath, r.pCancelled, r.pSegments);
}

void TrainingPlan(const DlgReportArgs& r)
{
    DlgPrint::ExecuteTrainingPlan(r.pCourse, r.pPath, r.pCancelled, r.pStudents, r.pPlan);
}

// The gap analysis, the mastery grid, the academic competencies and the transcript.
void GapAnalysis(const DlgReportArgs& r)
{
    DlgPrint::ExecuteGapAnalysis(r.pCourse, !r.vFlags.empty() && r.vFlags[0], r.pPath, r.pCancelled);
}

void MasteryLevelGrid(const DlgReportArgs& r)
{
    // The slots go by position: courses 2, 3 and 4, then the post-high-school one. A slot the page
    // did not fill is null from the record's initialiser.
    DlgPrint::ExecuteMasteryLevelGrid(r.pCourse, r.pPath, r.pCancelled, r.apCourses[0], r.apCourses[1],
                                      r.apCourses[2], r.apCourses[3]);
}

const std::set<QLXString>& Subjects(const DlgReportArgs& r)
{
    // Static, so that the returned reference stays valid after the return when the page set no
    // frameworks.
    static const std::set<QLXString> kNone;
    return r.pFrameworks != nullptr ? *r.pFrameworks : kNone;
}

void AcademicCompetencies(const DlgReportArgs& r)
{
    DlgPrint::ExecuteAcademicCompetencies(r.pCourse, r.pPath, r.pCancelled, r.pStudents, Subjects(r),
                                          r.vFlags.size() > 0 && r.vFlags[0], r.vFlags.size() > 1 && r.vFlags[1]);
}

void AcademicCompetenciesSummary(const DlgReportArgs& r)
{
    DlgPrint::ExecuteAcademicCompetenciesSummary(r.pCourse, r.pPath, r.pCancelled, r.pStudents, Subjects(r));
}

void ArticulatedTranscriptArtic(const DlgReportArgs& r)
{
    // Reads only the second flag. The transcript page sends {true, bAssignments}, so the
    // assignments choice must keep that place.
    DlgPrint::ExecuteArticulatedTranscriptArtic(r.pCourse, r.pPath, r.pCancelled, r.pStudents, r.pInstitution,
                                                r.vFlags.size() > 1 && r.vFlags[1]);
}

// Reads a flag by position and answers false past the end, so a page may leave out trailing flags.
// With {true} alone, index 0 gives true and indexes 1 to 3 give false.
bool Flag(const DlgReportArgs& r, size_t i)
{
    return i < r.vFlags.size() && r.vFlags[i];
}

// The cross-walks: all frameworks first, then the report's own flags.
void CrossWalk(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalk(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks, Flag(r, 1), Flag(r, 2),
                               Flag(r, 3));
}

void CrossWalkTaskList(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkTaskList(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks);
}

void CrossWalkTaskListSegmented(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkTaskListSegmented(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks,
                                                r.pSegments);
}

void CrossWalkAsgn(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkAsgn(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0));
}

void CrossWalkAsgnTaskList(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkAsgnTaskList(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0));
}

void CrossWalkGap(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkGap(r.pCourse, r.pPath, r.pCancelled, Flag(r, 0), r.pFrameworks);
}

void CrossWalkQuality(const DlgReportArgs& r)
{
    DlgPrint::ExecuteCrossWalkQuality(r.pCourse, r.pPath, r.pCancelled);
}

// The table, one entry a builder; a builder not written yet stays empty.
struct Table {
    // The empty braces make the entries null before the constructor fills them, so an enumerator
    // added without a Set call is reported as not available.
    DlgReportBuilderFn a[static_cast<int>(DlgReportBuilder::Count)] = {};
    constexpr void Set(DlgReportBuilder e, DlgReportBuilderFn p) noexcept { a[static_cast<int>(e)] = p; }
    constexpr Table() noexcept
    {
        Set(DlgReportBuilder::TaskList, &TaskList);
        Set(DlgReportBuilder::Progress, &Progress);
        Set(DlgReportBuilder::ProgressWithoutNames, &ProgressWithoutNames);
        Set(DlgReportBuilder::SegmentedProgress, &SegmentedProgress);
        Set(DlgReportBuilder::TRAK, &TRAK);
        Set(DlgReportBuilder::Certificate, &Certificate);
        Set(DlgReportBuilder::Summary, &Summary);
        Set(DlgReportBuilder::Segmentation, &Segmentation);
        Set(DlgReportBuilder::TrainingPlan, &TrainingPlan);
        Set(DlgReportBuilder::CrossWalk, &CrossWalk);
        Set(DlgReportBuilder::CrossWalkTaskList, &CrossWalkTaskList);
        Set(DlgReportBuilder::CrossWalkTaskListSegmented, &CrossWalkTaskListSegmented);
        Set(DlgReportBuilder::CrossWalkAsgn, &CrossWalkAsgn);
        Set(DlgReportBuilder::CrossWalkAsgnTaskList, &CrossWalkAsgnTaskList);
        Set(DlgReportBuilder::CrossWalkGap, &CrossWalkGap);
        Set(DlgReportBuilder::CrossWalkQuality, &CrossWalkQuality);
        Set(DlgReportBuilder::GapAnalysis, &GapAnalysis);
        Set(DlgReportBuilder::MasteryLevelGrid, &MasteryLevelGrid);
        Set(DlgReportBuilder::AcademicCompetencies, &AcademicCompetencies);
        Set(DlgReportBuilder::AcademicCompetenciesSummary, &AcademicCompetenciesSummary);
        Set(DlgReportBuilder::ArticulatedTranscriptArtic, &ArticulatedTranscriptArtic);
    }
};

// Filled at compile time, so the table is ready before start-up code elsewhere can install or run
// a builder. It is not const because DlgReportBuilderSet writes to it.
constinit Table gTable;
DlgReportBuilderFn* const gBuilders = gTable.a;

} // namespace

// Swaps one entry; a caller that keeps the answer can put the old builder back with a second call.
// The index is not checked, so e must lie below Count.
DlgReportBuilderFn DlgReportBuilderSet(DlgReportBuilder e, DlgReportBuilderFn pBuild) noexcept
{
    DlgReportBuilderFn& r = gBuilders[static_cast<int>(e)];
    DlgReportBuilderFn pOld = r;
    r = pBuild;
    return pOld;
}

// True says only that a builder ran. A report cancelled by the user still answers true here and
// shows itself through pCancelled, which the caller has to test.
bool DlgReportBuild(DlgReportBuilder e, const DlgReportArgs& rArgs, const TCHAR* pTitle)
{
    DlgReportBuilderFn p = gBuilders[static_cast<int>(e)];
    if (p == nullptr) {
        DlgCommandNotAvailable(pTitle);
        return false;
    }
    p(rArgs);
    return true;
}
