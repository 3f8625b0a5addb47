// The report builders as the option pages call them: one entry per builder,
// each taking one record of the page's arguments.  A builder that is not
// written yet has no entry, and its page then says the report is not
// available yet.  Tests install recording entries.
#pragma once

#include <set>
#include <vector>

#include "framework/core/QLXString.h"

class LUMTRAKCourse;
class LUMTRAKSeg;
class LUMTRAKTrain;

enum class DlgReportBuilder : int {
    TaskList,
    Progress,
    ProgressWithoutNames,
    SegmentedProgress,
    TRAK,
    Certificate,
    Summary,
    CrossWalk,
    CrossWalkTaskList,
    CrossWalkTaskListSegmented,
    CrossWalkAsgn,
    CrossWalkAsgnTaskList,
    CrossWalkGap,
    CrossWalkQuality,
    GapAnalysis,
    MasteryLevelGrid,
    Segmentation,
    TrainingPlan,
    AcademicCompetencies,
    AcademicCompetenciesSummary,
    ArticulatedTranscriptArtic,
    Count
};

// What a page hands its builder; what a builder does not take stays empty.
struct DlgReportArgs {
    LUMTRAKCourse* pCourse = nullptr;
    const TCHAR* pPath = nullptr;  // none: the preview window
    bool* pCancelled = nullptr;
    const std::vector<LUMTRAKSeg*>* pSegments = nullptr;  // none: no segments at all
    const std::set<QLXString>* pStudents = nullptr;       // student tIds; none: every student
    const std::set<QLXString>* pFrameworks = nullptr;     // framework abbreviations
    // The builder's flags in the order it takes them (the task list: the
    // segment headings; the cross-walk: all frameworks, then its three).
    std::vector<bool> vFlags;
    LUMTRAKTrain* pPlan = nullptr;
    const TCHAR* pInstitution = nullptr;
    // The mastery grid's courses 2 to 4 and the post-high-school course, loaded or none.
    LUMTRAKCourse* apCourses[4] = {};
};

using DlgReportBuilderFn = void (*)(const DlgReportArgs& rArgs);

// Installs a builder (null: none); answers the one installed before.
DlgReportBuilderFn DlgReportBuilderSet(DlgReportBuilder e, DlgReportBuilderFn pBuild) noexcept;
// Runs the builder; without one shows "<pTitle> is not available yet" and
// answers false.  A builder's failure is thrown.
bool DlgReportBuild(DlgReportBuilder e, const DlgReportArgs& rArgs, const TCHAR* pTitle);
