// The report classes: one per report, each with its template, the title of
// its preview window and the parameters and sub-reports it fills once the
// job is open.  Only the main record set is owned (by the report thread);
// sub-report sets, counters, segment lists, courses and texts belong to the
// builder, which keeps them until the report has started or ended.
#pragma once

#include <vector>

#include "reports/ReportBase.h"
#include "reports/ReportSummaries.h"

// Forward declarations are enough because these types appear here only as pointers. Code that
// dereferences one needs its full header, while StudentCount and LUMTRAKHeader::Data must come
// complete from the includes above.
class LUMTRAKCourse;
class LUMTRAKSeg;
class QLXCDORecordSet;

using LUMSegments = std::vector<LUMTRAKSeg*>;

// "Certificate Report": lumcert1.rpt to lumcert6.rpt by pathway, else lumcert0.rpt.
class ReportCertificate : public LUMReport {
public:
    // The class has no field for rHeader, so ParamInit() cannot reach it through this class.
    // Whatever it needs from the header has to be handed to the base during construction.
    ReportCertificate(const LUMTRAKHeader::Data& rHeader, QLXCDORecordSet* pMain, const TCHAR* pOut);
    void ParamInit(QLXCRPEJob* pJob) override;
    // Static, so it can be called while the base constructor's arguments are still being worked
    // out, when no object exists yet.
    static QLXString TemplateName(uint32_t uPathway);
};

// Has no ParamInit() of its own, so the version in LUMReport runs for this report.
class ReportCourseList : public LUMReport {
public:
    // pOutput null: the preview window.
    explicit ReportCourseList(QLXCDORecordSet* pMain, const TCHAR* pOutput = nullptr);
};

// Owns its two tables, which outlive the builder's call as long as the
// preview is open; the table set goes to data table 0 of the job.
class ReportCurrCrossRef : public LUMReport {
public:
    // Both sets are owned from here on, so the caller must not delete them. They have the same
    // type, so swapped arguments still compile.
    ReportCurrCrossRef(QLXCDORecordSet* pTable, QLXCDORecordSet* pSub);
    // Overrides a virtual destructor, so deleting the report through an LUMReport pointer also
    // ends up here.
    ~ReportCurrCrossRef() override;
    // A copy would hold the same two raw pointers, and both objects would then delete the same
    // sets. Assignment is ruled out for the same reason.
    ReportCurrCrossRef(const ReportCurrCrossRef&) = delete;
    ReportCurrCrossRef& operator=(const ReportCurrCrossRef&) = delete;
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    QLXCDORecordSet* pTable;
    QLXCDORecordSet* pSub;
};

// The progress reports and the summary: the progress group.
class ReportProgressBase : public LUMReport {
public:
    // The one ParamInit() for the five classes derived below. They add no fields and no overrides,
    // so they differ only in what their constructors pass up.
    void ParamInit(QLXCRPEJob* pJob) override;

protected:
    // Protected, so the base is built only as part of a derived report. The public constructors do
    // not take pBase and pTitle from the caller; each derived class has to supply them.
    ReportProgressBase(const TCHAR* pBase, const TCHAR* pTitle, const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                       const TCHAR* pOut, const StudentCount* pCount);

private:
    // A pointer and not a copy: the counter must still exist when ParamInit() runs, and counts
    // added to it up to then are seen. Being private, it is out of reach for the derived classes.
    const StudentCount* pCount;
};

class ReportProgress : public ReportProgressBase {
public:
    ReportProgress(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut, const StudentCount* pCount);
};

class ReportProgressGrade : public ReportProgressBase {
public:
    ReportProgressGrade(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                        const StudentCount* pCount);
};

class ReportProgressWithoutNames : public ReportProgressBase {
public:
    ReportProgressWithoutNames(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                               const StudentCount* pCount);
};

class ReportProgressGradeWithoutNames : public ReportProgressBase {
public:
    ReportProgressGradeWithoutNames(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                                    const StudentCount* pCount);
};

// Inherits the same ParamInit() as the progress reports, so a parameter added or renamed there
// also affects this report's job and template.
class ReportSummary : public ReportProgressBase {
public:
    ReportSummary(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut, const StudentCount* pCount);
};

// "Student Achievement Report": keeps a copy of the counter.
class ReportTRAK : public LUMReport {
public:
    ReportTRAK(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut, const StudentCount& rCount);
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    // Held by value, where ReportProgressBase holds a pointer. Tasks counted after construction do
    // not show here, and the caller's counter may go away early.
    StudentCount count;
};

class ReportTaskList : public LUMReport {
public:
    ReportTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut);
    void ParamInit(QLXCRPEJob* pJob) override;
};

// The cross-walks with a detail sub-report and, optionally, a report-footer
// one; the course group and, for the assignment cross-walks, the
// modifications text.
class ReportCrossWalkBase : public LUMReport {
public:
    // Runs unchanged for each class derived from this base. What varies between them arrives
    // through the constructor and is kept in the four fields below.
    void ParamInit(QLXCRPEJob* pJob) override;

protected:
    // pMain, pSub1 and pSub2 share one type, so the compiler does not notice a wrong order; check
    // it at each call.
    ReportCrossWalkBase(const TCHAR* pBase, const TCHAR* pTitle, const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                        QLXCDORecordSet* pSub1, QLXCDORecordSet* pSub2, bool bFooter, const TCHAR* pOut,
                        const wchar_t* pModifications);

private:
    QLXCDORecordSet* pSub1;
    QLXCDORecordSet* pSub2;
    bool bFooter;
    // Only the address is kept. The text must not be freed before ParamInit() has used it, nor may
    // a std::wstring it came from be changed, as that can move its buffer.
    const wchar_t* pModifications;
};

class ReportCrossWalk : public ReportCrossWalkBase {
public:
    ReportCrossWalk(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                    QLXCDORecordSet* pSub2, const TCHAR* pOut);
};

// Derives from LUMReport directly and takes no sub-report sets, so changes to ReportCrossWalkBase
// do not reach it.
class ReportCrossWalkSummary : public LUMReport {
public:
    ReportCrossWalkSummary(const LUMTRAKCourse* pIgnored, QLXCDORecordSet* pMain, const TCHAR* pOut);
};

// Keeps its own pair of sub-report sets and its own ParamInit() in place of those in
// ReportCrossWalkBase. A change to the sub-report handling there has to be considered here
// separately.
class ReportCrossWalkCrossProgram : public LUMReport {
public:
    ReportCrossWalkCrossProgram(const LUMTRAKCourse* pIgnored, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                                QLXCDORecordSet* pSub2, const TCHAR* pOut);
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    QLXCDORecordSet* pSub1;
    QLXCDORecordSet* pSub2;
};

class ReportCrossWalkTaskList : public ReportCrossWalkBase {
public:
    ReportCrossWalkTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                            const TCHAR* pOut);
};

class ReportCrossWalkAsgn : public ReportCrossWalkBase {
public:
    // Of the classes on this base, only the two assignment cross-walks let the caller pass
    // pModifications.
    ReportCrossWalkAsgn(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                        QLXCDORecordSet* pSub2, const TCHAR* pOut, const wchar_t* pModifications);
};

class ReportCrossWalkAsgnTaskList : public ReportCrossWalkBase {
public:
    ReportCrossWalkAsgnTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                                const TCHAR* pOut, const wchar_t* pModifications);
};

class ReportCrossWalkGap : public ReportCrossWalkBase {
public:
    ReportCrossWalkGap(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                       QLXCDORecordSet* pSub2, const TCHAR* pOut);
};

class ReportCrossWalkGapTaskList : public ReportCrossWalkBase {
public:
    ReportCrossWalkGapTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                               const TCHAR* pOut);
};

class ReportCrossWalkQuality : public LUMReport {
public:
    ReportCrossWalkQuality(const LUMTRAKCourse* pIgnored, QLXCDORecordSet* pMain, const TCHAR* pOut);
};

class ReportGapAnalysis : public LUMReport {
public:
    ReportGapAnalysis(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1, const TCHAR* pOut);
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    QLXCDORecordSet* pSub1;
};

class ReportGapAnalysisNew : public LUMReport {
public:
    // The segments come before the output path here, while ReportSegmentation takes them after it.
    ReportGapAnalysisNew(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const LUMSegments* pSegments,
                         const TCHAR* pOut);
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    // Points to a vector of pointers, so both the vector and the LUMTRAKSeg objects in it have to
    // outlive their use in ParamInit().
    const LUMSegments* pSegments;
};

class ReportMasteryLevelGrid : public LUMReport {
public:
    // pCourse is separate from the four numbered courses, which follow the output path. All five
    // have the same type, so their order matters and is not checked by the compiler.
    ReportMasteryLevelGrid(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                           const TCHAR* pOut, const LUMTRAKCourse* pCourse1, const LUMTRAKCourse* pCourse2,
                           const LUMTRAKCourse* pCourse3, const LUMTRAKCourse* pCourse4, const void* pIgnored);
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    QLXCDORecordSet* pSub1;
    // Fixed room for four, valid indexes 0 to 3. A fifth course needs a larger array as well as
    // another constructor argument.
    const LUMTRAKCourse* aCourses[4];
};

class ReportRecentActivity : public LUMReport {
public:
    ReportRecentActivity(const LUMTRAKCourse* pIgnored, QLXCDORecordSet* pMain, const TCHAR* pOut);
};

class ReportSegmentation : public LUMReport {
public:
    ReportSegmentation(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                       const LUMSegments* pSegments);
    void ParamInit(QLXCRPEJob* pJob) override;

protected:
    // For derived reports that bring their own template name and title. The public constructor
    // above has no arguments for either.
    ReportSegmentation(const TCHAR* pName, const TCHAR* pTitle, const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                       const TCHAR* pOut, const LUMSegments* pSegments);
    // Takes the legend as an argument, so a derived ParamInit() can reuse the common parameters
    // with a text of its own.
    void Params(QLXCRPEJob* pJob, const wchar_t* pLegend) const;
    const LUMSegments* pSegments;
};

class ReportSegmentedProgress : public ReportSegmentation {
public:
    ReportSegmentedProgress(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                            const LUMSegments* pSegments);
    void ParamInit(QLXCRPEJob* pJob) override;
};

class ReportTrainingPlan : public LUMReport {
public:
    // The second argument is a const void pointer and accepts any object pointer, so a misplaced
    // argument there is not caught by the compiler.
    ReportTrainingPlan(const LUMTRAKCourse* pCourse, const void* pIgnored, QLXCDORecordSet* pMain,
                       QLXCDORecordSet* pSub1, QLXCDORecordSet* pSub2, const TCHAR* pOut);
    void ParamInit(QLXCRPEJob* pJob) override;

protected:
    // Takes one set more than the public constructor, for the derived report that has a third
    // sub-report.
    ReportTrainingPlan(const TCHAR* pBase, const TCHAR* pTitle, const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                       QLXCDORecordSet* pSub1, QLXCDORecordSet* pSub2, QLXCDORecordSet* pSub3, const TCHAR* pOut);
    void Params(QLXCRPEJob* pJob) const;
    QLXCDORecordSet* pSub1;
    QLXCDORecordSet* pSub2;
    QLXCDORecordSet* pSub3;
};

// Adds no fields: its third set goes through the protected constructor into the base's pSub3. Its
// ParamInit() replaces the plan's, and the common part is available to it as Params().
class ReportTrainingAgreement : public ReportTrainingPlan {
public:
    ReportTrainingAgreement(const LUMTRAKCourse* pCourse, const void* pIgnored, QLXCDORecordSet* pMain,
                            QLXCDORecordSet* pSub1, QLXCDORecordSet* pSub2, QLXCDORecordSet* pSub3, const TCHAR* pOut);
    void ParamInit(QLXCRPEJob* pJob) override;
};

class ReportAcademicCompetencies : public LUMReport {
public:
    ReportAcademicCompetencies(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                               QLXCDORecordSet* pSub2, const TCHAR* pOut, const StudentCount* pCount);
    void ParamInit(QLXCRPEJob* pJob) override;

    // The band summary's five lines, each ended by a carriage return.
    static std::wstring BandSummary();

private:
    QLXCDORecordSet* pSub1;
    QLXCDORecordSet* pSub2;
    const StudentCount* pCount;
};

// Takes the counter but no sub-report sets, unlike ReportAcademicCompetencies.
class ReportAcademicCompetenciesSummary : public LUMReport {
public:
    ReportAcademicCompetenciesSummary(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                                      const StudentCount* pCount);
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    const StudentCount* pCount;
};

class ReportArticulatedTranscriptArtic : public LUMReport {
public:
    // The main set and three sub-report sets follow each other with one type, so a swap compiles
    // and puts the wrong data in a sub-report.
    ReportArticulatedTranscriptArtic(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                                     QLXCDORecordSet* pSub2, QLXCDORecordSet* pSub3, const TCHAR* pOut,
                                     const StudentCount* pCount);
    void ParamInit(QLXCRPEJob* pJob) override;

private:
    QLXCDORecordSet* pSub1;
    QLXCDORecordSet* pSub2;
    QLXCDORecordSet* pSub3;
    const StudentCount* pCount;
};
