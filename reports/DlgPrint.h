// The print pane and the report builders.
//
// The builders (the static operations): each reads the open course, fills
// the record sets of one report on the user-interface thread, creates its
// report object and runs it (Run: start, wait for the job, report a
// cancellation, wait for an export file).  A builder throws when it or its
// report fails; an error the report thread has shown already is thrown
// marked as shown.
//
// The pane: opened for a report node's selection, which it remembers; its
// "Generate  Report" runs that node's report to the screen and "Return to
// Course" gives the node's own page back.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlgButton.h"
#include "shell/mainwindow/DlgPane.h"

class CrossWalkSummary;
class CrossWalkTaskRows;
class LUMReport;
class LUMTRAKCourse;
class LUMTRAKCurrElem;
class LUMTRAKStudent;
class LUMTRAKTask;
struct DlgPrintAcadRows;
class LUMTRAKSeg;
class LUMTRAKTrain;
class TrainingAgreementInfo;
class LUMTRAKTask;
class QLXCDORecordSet;
class QLXCDORow;
class QLXDlgTabControlItem;

class DlgPrint : public DlgPane {
public:
    explicit DlgPrint(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    // Enable(true, p) remembers p, the selection the pane is opened for.
    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void InitFieldsAfterShow() override;
    LUMNavPtr Opened() const noexcept { return navOpened; }

    // "Course Task List": every task the filter passes, by segment when
    // segments are chosen (with a heading row each when asked).
    static void ExecuteTaskList(const LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool bSegmentHeadings,
                                bool* pCancelled, const std::vector<LUMTRAKSeg*>* pSegments);

    // ---- progress, achievement, certificates, summary, segments, training plans.
    // Each assigns the task parents for its run.  Progress: one block per
    // active student of the assessment cells under vertical task numbers, 40
    // columns a page (20 when a printed task is graded).
    static void ExecuteProgress(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                const std::vector<LUMTRAKSeg*>* pSegments);
    static void ExecuteProgressWithoutNames(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                            const std::vector<LUMTRAKSeg*>* pSegments);
    // The progress columns: task indices, -1 for a gap between runs of
    // assessable tasks; by segment in the vector's order when one is given.
    static void ColumnTasks(LUMTRAKCourse& rCourse, std::vector<int32_t>& vColumns,
                            const std::vector<LUMTRAKSeg*>* pSegments);
    static void ColumnTasks1(const LUMTRAKCourse& rCourse, std::vector<int32_t>& vColumns, const LUMTRAKSeg* pSeg);
    static bool ColumnTasksGraded(LUMTRAKCourse& rCourse, const std::vector<LUMTRAKSeg*>* pSegments);
    // "Student Achievement Report" and the certificate of the chosen students (none: every one).
    static void ExecuteTRAK(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                            const std::set<QLXString>* pStudents);
    static void ExecuteCertificate(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                   const std::set<QLXString>* pStudents);
    // Forms the paths of the pathway's picture and "Pathway.jpg" beside the
    // program; copies nothing ("Error copying watermark file" when they cannot be formed).
    static void CopyWaterMark(const LUMTRAKCourse& rCourse);
    // "Last, First, Rest" as "First Last Rest".
    static std::wstring NameReadingOrder(const std::wstring& tName);
    // At most 255 characters, in one buffer the next call overwrites.
    static const wchar_t* AttendanceText(uint32_t eAttend);
    static void ExecuteSummary(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                               const std::vector<LUMTRAKSeg*>* pSegments);
    // Segments none: every segment of the course.
    static void ExecuteSegmentation(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                    const std::vector<LUMTRAKSeg*>* pSegments);
    static void ExecuteSegmentedProgress(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                         const std::vector<LUMTRAKSeg*>* pSegments);
    // An empty student set: one blank plan.
    static void ExecuteTrainingPlan(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                    const std::set<QLXString>* pStudents, LUMTRAKTrain* pPlan);
    // Once, with the details' texts; a student set that is not empty is refused.
    static void ExecuteTrainingAgreement(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                         const std::set<QLXString>* pStudents, LUMTRAKTrain* pPlan,
                                         const TrainingAgreementInfo* pInfo);

    // The rows of the task list: "Type", "NoChildren", "TaskItemNumber",
    // "Description", "BackColor".  The caller owns the set.
    static QLXCDORecordSet* TaskListRows(const LUMTRAKCourse& rCourse, bool bSegmentHeadings,
                                         const std::vector<LUMTRAKSeg*>* pSegments);

    // The steps after the rows: group tree when asked, start, then RunEnd;
    // while a DlgPrintOverlap is alive an export set up is handed to it
    // instead, which calls RunEnd later.  Takes the report.
    static void Run(LUMReport* pReport, const TCHAR* pLocation, bool* pCancelled, bool bGroupTree = false);
    // A started report's end: wait until the job has started ("Report
    // Generation Cancelled" on a cancel, the flag stored through pCancelled),
    // wait for an export file; throws the report's error when it failed.
    // Takes the report.
    static void RunEnd(LUMReport* pReport, const TCHAR* pLocation, bool* pCancelled);
    // The record sets alone (the benchmark): while set, Run deletes the
    // report, and the rows it was given, instead of starting it.  Returns
    // the previous setting.
    static bool RecordSetsOnlySet(bool bOnly) noexcept;

    // ---- the gap analysis, the mastery-level grid, the academic
    // competencies and the articulated transcript (reports/DlgPrintGap.cpp)

    // "Gap Analysis": every task numbered level by level, its academic
    // standards (none with bWithoutAcademic), delivery levels and points and
    // segments.  The course's numbering and parents are back afterwards.
    static void ExecuteGapAnalysis(LUMTRAKCourse* pCourse, bool bWithoutAcademic, const TCHAR* pOutput,
                                   bool* pCancelled);
    // "Mastery Level Grid": each grid element with its tasks, its level and
    // the levels the comparison courses (each may be null) give it.
    static void ExecuteMasteryLevelGrid(const LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                        const LUMTRAKCourse* pCourse1, const LUMTRAKCourse* pCourse2,
                                        const LUMTRAKCourse* pCourse3, const LUMTRAKCourse* pCourse4);
    // Whether the element cross-walks the task, or, for an assessable
    // heading that is no category, one of its tasks (parents linked).
    static bool IsTaskAligned(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask, const LUMTRAKCurrElem& rElem);
    // The chosen students (null: every student) by the chosen subject
    // abbreviations: elements, aligned tasks, assignments, tallies.
    static void ExecuteAcademicCompetencies(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                            const std::set<QLXString>* pStudents,
                                            const std::set<QLXString>& rSubjects, bool bAllItems, bool bAssignments);
    // The full form's record sets alone, freed again (the benchmark); answers
    // how many framework elements were walked.
    static size_t AcademicCompetenciesRowCount(LUMTRAKCourse& rCourse, const std::set<QLXString>* pStudents,
                                               const std::set<QLXString>& rSubjects, bool bAllItems,
                                               bool bAssignments);
    static void ExecuteAcademicCompetencies1(DlgPrintAcadRows& rRows, const LUMTRAKStudent& rStudent,
                                             const QLXString& tSubject);
    static void ExecuteAcademicCompetenciesSummary(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                                   const std::set<QLXString>* pStudents,
                                                   const std::set<QLXString>& rSubjects);
    static void ExecuteAcademicCompetenciesSummary1(DlgPrintAcadRows& rRows, const LUMTRAKStudent& rStudent,
                                                    const QLXString& tSubject);
    // The institution's articulation elements for each chosen student (a
    // blank transcript when none matches), with pass marks and averages.
    static void ExecuteArticulatedTranscriptArtic(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                                  const std::set<QLXString>* pStudents, const TCHAR* pInstitution,
                                                  bool bAssignments);
    static void ExecuteArticulatedTranscriptArtic1(DlgPrintAcadRows& rRows, const LUMTRAKStudent* pStudent,
                                                   const QLXString& tInstitution);
    // ---- the cross-walks.  A subject set holds framework abbreviations; with
    // bAllSubjects it is not asked (and may be null).

    // "Curriculum Cross-Walk": every element with its aligned tasks, and the
    // summary by subject.
    static void ExecuteCrossWalk(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled, bool bAllSubjects,
                                 const std::set<QLXString>* pSubjects, bool bIncludeUnaligned, bool bDetail,
                                 bool bTasks);
    // The cross-walk's rows of one course: element rows to pElems and task
    // rows to pTasks (either null: none written), links numbered on from
    // rLink; every element the subjects pass goes to the tallies.
    static void CrossWalkRows(const LUMTRAKCourse& rCourse, bool bAllSubjects, const std::set<QLXString>* pSubjects,
                              bool bIncludeUnaligned, bool bDetail, bool bTasks, QLXCDORecordSet* pElems,
                              QLXCDORecordSet* pTasks, CrossWalkSummary& rTallies, long& rLink);
    // The empty record sets of the cross-walk: elements, aligned tasks, and
    // the summary (with "Program" first when bProgram).
    static QLXCDORecordSet* CrossWalkElemSet();
    static QLXCDORecordSet* CrossWalkTaskSet();
    static QLXCDORecordSet* CrossWalkSummarySet(bool bProgram);
    // "Curriculum Cross-Walk by Task", of the whole course or by segment
    // (none given: the segments marked for reports).
    static void ExecuteCrossWalkTaskList(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                         bool bAllSubjects, const std::set<QLXString>* pSubjects);
    static void ExecuteCrossWalkTaskListSegmented(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                                  bool bAllSubjects, const std::set<QLXString>* pSubjects,
                                                  const std::vector<LUMTRAKSeg*>* pSegments);
    // Its two steps: every task offered to the segment's filter, and the rows of one released task.
    static void ExecuteCrossWalkTaskListSegmented0(CrossWalkTaskRows& rRows, const LUMTRAKSeg& rSeg);
    static void ExecuteCrossWalkTaskListSegmented2(CrossWalkTaskRows& rRows, const LUMTRAKTask& rTask);
    // The summary by subject over course files, one block per program.
    static void ExecuteCrossWalkSummary(const std::vector<QLXString>& vCourses, const TCHAR* pOutput,
                                        bool* pCancelled, bool bAllSubjects, const std::set<QLXString>* pSubjects);
    // One line: how much of the course's tasks, assignments and articulation is cross-walked.
    static void ExecuteCrossWalkQuality(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled);
    // Its empty record set, and the row of one course (task parents linked
    // for the count and cleared again) under an instructor's name.
    static QLXCDORecordSet* CrossWalkQualitySet();
    static void CrossWalkQualityRow(LUMTRAKCourse& rCourse, const TCHAR* pInstructor, QLXCDORow& rRow);
    // "Assignment to Task Cross-Walk" and its by-task form.
    static void ExecuteCrossWalkAsgn(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                     bool bOnlyUnlinked);
    static void ExecuteCrossWalkAsgnTaskList(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                             bool bOnlyUnlinked);
    // "Gap Analysis Cross-Walk" and its by-task form.
    static void ExecuteCrossWalkGap(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                    bool bAllSubjects, const std::set<QLXString>* pSubjects);
    static void ExecuteCrossWalkGapTaskList(LUMTRAKCourse* pCourse, const TCHAR* pOutput, bool* pCancelled,
                                            bool bAllSubjects, const std::set<QLXString>* pSubjects);

private:
    LUMNavPtr navOpened;
    QLXDlgTabControlItem* pTab = nullptr;
};

// "Generate  Report": the report of the selection the pane was opened for, to the screen.
class DlgPrintExec : public QLXDlgButton {
public:
    explicit DlgPrintExec(DlgPrint* pPane);
    void Click() override;

private:
    DlgPrint* pPrint;
};

// "Return to Course": the page of the selection the pane was opened for.
class DlgPrintReturn : public QLXDlgButton {
public:
    explicit DlgPrintReturn(DlgPrint* pPane);
    void Click() override;

private:
    DlgPrint* pPrint;
};
