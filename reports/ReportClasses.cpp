/*
 * Binds the printed reports to their template files. A constructor fixes template and title and
 * passes the main record set and the output on to LUMReport; ParamInit later attaches the
 * sub-report sets and fills in the named parameters on the job. Template names without ".rpt"
 * follow the course's task numbering, those with it are fixed. Reports that take the same
 * parameters share a base class or a Params method. Parameter names and the area, group and
 * section numbers have to agree with the template files.
 */
#include "reports/ReportClasses.h"

#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/data/QLXCRPE.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"

namespace {

// These codes are fetched once and serve as the area argument of SubReport.
const short kDetail = QLXCRPEJob::SectionDetail();
const short kGroupHeader = QLXCRPEJob::SectionGroupHeader();
const short kGroupFooter = QLXCRPEJob::SectionGroupFooter();
const short kReportFooter = QLXCRPEJob::SectionReportFooter();

} // namespace

// ---- the certificate ----

QLXString ReportCertificate::TemplateName(uint32_t uPathway)
{
    // Pathway 3 gives "lumcert3.rpt"; 0, 7 or anything higher gives "lumcert0.rpt". The ending
    // keeps the task numbering from adding its "001".
    return QLXStringFormat(32, TEXT("lumcert%u.rpt"), uPathway >= 1 && uPathway <= 6 ? uPathway : 0U);
}

// Built from a header alone, so the caller needs no course object; the pathway in it picks the
// template.
ReportCertificate::ReportCertificate(const LUMTRAKHeader::Data& rHeader, QLXCDORecordSet* pMain, const TCHAR* pOut)
    : LUMReport(TemplateName(rHeader.Pathway.ePathway).c_str(), TEXT("Certificate Report"), rHeader, pMain, pOut)
{
}

void ReportCertificate::ParamInit(QLXCRPEJob* pJob)
{
    const auto& c = Header().Course;
    Text(pJob, TEXT("HostSchool"), Field(c.tHostSchool));
    Text(pJob, TEXT("Course"), Field(c.tName));
    Text(pJob, TEXT("Facility"), Field(c.tFacility));
    Text(pJob, TEXT("Id"), Field(c.tId));
    Text(pJob, TEXT("Section"), Field(c.tSection));
    const std::wstring tInstructor = Field(c.tInstructor);
    // The title is joined by a comma only when there is a name: X gives "X, Instructor", an empty
    // field gives "Instructor" alone.
    Text(pJob, TEXT("Instructor"), tInstructor.empty() ? L"Instructor" : tInstructor + L", Instructor");
    Text(pJob, TEXT("Pathway"), Pathway());
    pJob->ParameterSet(TEXT("SkipText"), false);
    // The pathway goes out as stored, without the limit to 1 to 6 that TemplateName applies.
    Text(pJob, TEXT("Logo"), QLXStringFormatW(16, L"%d", static_cast<int>(Header().Pathway.ePathway)));
    // The installed fonts are searched anew for each certificate job; the parameter is empty when
    // the font is not found.
    Text(pJob, TEXT("Font"), lumtrakHasVivaldi1() ? L"Vivaldi" : L"");
    // A missing configuration and an empty director both end in the general title below, so the
    // parameter is never blank.
    const TCHAR* pDirector = pLUMTRAKConfiguration != nullptr ? pLUMTRAKConfiguration->tDirector : TEXT("");
    Text(pJob, TEXT("Director"),
         *pDirector != 0 ? std::wstring(pDirector) : L"Director of Career and Technical Education");
}

// ---- reports without parameters ----

ReportCourseList::ReportCourseList(QLXCDORecordSet* pMain, const TCHAR* pOutput)
    : LUMReport(TEXT("lumcors.rpt"), TEXT("Course List"), nullptr, pMain, pOutput)
{
}

// The base gets no main set; the table is attached in ParamInit instead. Both sets pass into the
// report's ownership here.
ReportCurrCrossRef::ReportCurrCrossRef(QLXCDORecordSet* pTableSet, QLXCDORecordSet* pSubSet)
    : LUMReport(TEXT("lumcxrf.rpt"), TEXT("Curriculum Cross Reference"), nullptr, nullptr, nullptr), pTable(pTableSet),
      pSub(pSubSet)
{
    GroupTreeSet(true);
}

ReportCurrCrossRef::~ReportCurrCrossRef()
{
    // The caller must not delete these sets after handing them over. Either may be null, as delete
    // then does nothing.
    delete pTable;
    delete pSub;
}

void ReportCurrCrossRef::ParamInit(QLXCRPEJob* pJob)
{
    // Takes the place of the main set the base was not given: table 0 of the template reads from
    // pTable.
    pJob->AttachData(0, pTable);
    SubReport(pJob, kDetail, 0, 2, pSub);
}

// The course argument is not used. The header stays zeroed, and the template name is complete, so
// nothing depends on the task numbering.
ReportCrossWalkSummary::ReportCrossWalkSummary(const LUMTRAKCourse*, QLXCDORecordSet* pMain, const TCHAR* pOut)
    : LUMReport(TEXT("lumxwal7.rpt"), TEXT("Curriculum Cross-Walk Summary"), nullptr, pMain, pOut)
{
}

// As with the cross-walk summary, the course is accepted but not read.
ReportCrossWalkQuality::ReportCrossWalkQuality(const LUMTRAKCourse*, QLXCDORecordSet* pMain, const TCHAR* pOut)
    : LUMReport(TEXT("lumxwq.rpt"), TEXT("Cross-Walk Quality"), nullptr, pMain, pOut)
{
}

// Here too the course is ignored, and the data comes from the main set alone.
ReportRecentActivity::ReportRecentActivity(const LUMTRAKCourse*, QLXCDORecordSet* pMain, const TCHAR* pOut)
    : LUMReport(TEXT("lumra.rpt"), TEXT("Recent Activity"), nullptr, pMain, pOut)
{
}

// ---- progress and summary ----

ReportProgressBase::ReportProgressBase(const TCHAR* pBase, const TCHAR* pTitle, const LUMTRAKCourse* pCourse,
                                       QLXCDORecordSet* pMain, const TCHAR* pOut, const StudentCount* pCounter)
    : LUMReport(pBase, pTitle, pCourse, pMain, pOut), pCount(pCounter)
{
    // Set in the base, so the progress reports and the summary report built on it share the
    // setting.
    ExportButtonSet(true);
}

void ReportProgressBase::ParamInit(QLXCRPEJob* pJob)
{
    // The counter is kept as a pointer from construction and read only now, so it must live until
    // the job has its parameters. Null is allowed and gives the legend of a default counter.
    ProgressGroup(pJob, pCount);
}

// The base name has no ending, so the course decides the variant: "lumprog.rpt", or
// "lumprog001.rpt" under numbering 1 or 2.
ReportProgress::ReportProgress(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                               const StudentCount* pCount)
    : ReportProgressBase(TEXT("lumprog"), TEXT("Progress Report"), pCourse, pMain, pOut, pCount)
{
}

// Differs from ReportProgress in the template only; title and parameters are the same. The final 0
// belongs to the base name, so numbering 1 gives "lumprgg0001.rpt".
ReportProgressGrade::ReportProgressGrade(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                                         const StudentCount* pCount)
    : ReportProgressBase(TEXT("lumprgg0"), TEXT("Progress Report"), pCourse, pMain, pOut, pCount)
{
}

// The 1 at the end is part of the base name and not the numbering mark: numbering 2 gives
// "lumprog1001.rpt".
ReportProgressWithoutNames::ReportProgressWithoutNames(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                       const TCHAR* pOut, const StudentCount* pCount)
    : ReportProgressBase(TEXT("lumprog1"), TEXT("Progress Report Without Names"), pCourse, pMain, pOut, pCount)
{
}

// Has the title of ReportProgressWithoutNames; only the template tells the two apart.
ReportProgressGradeWithoutNames::ReportProgressGradeWithoutNames(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                                 const TCHAR* pOut, const StudentCount* pCount)
    : ReportProgressBase(TEXT("lumprgg1"), TEXT("Progress Report Without Names"), pCourse, pMain, pOut, pCount)
{
}

// The summary takes the same six parameters as the progress reports, so it needs no ParamInit of
// its own.
ReportSummary::ReportSummary(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                             const StudentCount* pCount)
    : ReportProgressBase(TEXT("lumsumm"), TEXT("Summary Report"), pCourse, pMain, pOut, pCount)
{
}

ReportTRAK::ReportTRAK(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                       const StudentCount& rCount)
    : LUMReport(TEXT("lumtrak"), TEXT("Student Achievement Report"), pCourse, pMain, pOut), count(rCount)
{
}

void ReportTRAK::ParamInit(QLXCRPEJob* pJob)
{
    // Nearly the parameters of CourseGroup, but tId goes out as "Id" instead of "Number", so that
    // method cannot be called in its place.
    const auto& c = Header().Course;
    Text(pJob, TEXT("HostSchool"), Field(c.tHostSchool));
    Text(pJob, TEXT("Course"), Field(c.tName));
    Text(pJob, TEXT("Facility"), Field(c.tFacility));
    Text(pJob, TEXT("Id"), Field(c.tId));
    Text(pJob, TEXT("Section"), Field(c.tSection));
    Text(pJob, TEXT("Instructor"), Field(c.tInstructor));
    Text(pJob, TEXT("Pathway"), Pathway());
    // The counter came in by reference, so the null case of LegendCounter does not arise here.
    Text(pJob, TEXT("Legend"), LegendCounter(&count));
}

// ---- the task list ----

ReportTaskList::ReportTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut)
    : LUMReport(TEXT("lumtask"), TEXT("Course Task List"), pCourse, pMain, pOut)
{
    ExportButtonSet(true);
}

void ReportTaskList::ParamInit(QLXCRPEJob* pJob)
{
    CourseGroup(pJob);
    // CourseGroup does not set a legend, so the empty one is sent separately.
    Text(pJob, TEXT("Legend"), L"");
}

// ---- the cross-walks ----

ReportCrossWalkBase::ReportCrossWalkBase(const TCHAR* pBase, const TCHAR* pTitle, const LUMTRAKCourse* pCourse,
                                         QLXCDORecordSet* pMain, QLXCDORecordSet* pSubSet1, QLXCDORecordSet* pSubSet2,
                                         bool bFooterSub, const TCHAR* pOut, const wchar_t* pModificationsText)
    : LUMReport(pBase, pTitle, pCourse, pMain, pOut), pSub1(pSubSet1), pSub2(pSubSet2), bFooter(bFooterSub),
      pModifications(pModificationsText)
{
}

// Shared by the cross-walks that derive from this class; the constructor arguments decide which of
// the optional parts are sent.
void ReportCrossWalkBase::ParamInit(QLXCRPEJob* pJob)
{
    SubReport(pJob, kDetail, 0, 0, pSub1);
    // With the flag false, the report footer's sub-report is not opened at all. The classes that
    // pass false also pass null as the second set, which is therefore never attached.
    if (bFooter)
        SubReport(pJob, kReportFooter, 0, 0, pSub2);
    CourseGroup(pJob);
    // Null leaves the parameter unset, while an empty text sets it to empty. The derived classes
    // use this difference to say whether their template takes the parameter.
    if (pModifications != nullptr)
        Text(pJob, TEXT("ReportModifications"), pModifications);
}

// Full form of the cross-walk: a footer sub-report, and null for the modifications so that the
// parameter is not sent.
ReportCrossWalk::ReportCrossWalk(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                                 QLXCDORecordSet* pSub2, const TCHAR* pOut)
    : ReportCrossWalkBase(TEXT("lumxwalk"), TEXT("Curriculum Cross-Walk"), pCourse, pMain, pSub1, pSub2, true, pOut,
                          nullptr)
{
}

// The form by task has one sub-report only, hence the null second set together with false for the
// footer.
ReportCrossWalkTaskList::ReportCrossWalkTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                 QLXCDORecordSet* pSub1, const TCHAR* pOut)
    : ReportCrossWalkBase(TEXT("lumxwal2"), TEXT("Curriculum Cross-Walk by Task"), pCourse, pMain, pSub1, nullptr,
                          false, pOut, nullptr)
{
}

// Null from the caller is turned into empty text, because the base would otherwise skip
// "ReportModifications". The assignment reports thus send it in any case.
ReportCrossWalkAsgn::ReportCrossWalkAsgn(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                                         QLXCDORecordSet* pSub2, const TCHAR* pOut, const wchar_t* pModifications)
    : ReportCrossWalkBase(TEXT("lumxasg0"), TEXT("Assignment to Task Cross-Walk"), pCourse, pMain, pSub1, pSub2, true,
                          pOut, pModifications != nullptr ? pModifications : L"")
{
}

// Joins both variations: no footer sub-report, as in the form by task, but the modifications are
// sent even when empty.
ReportCrossWalkAsgnTaskList::ReportCrossWalkAsgnTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                         QLXCDORecordSet* pSub1, const TCHAR* pOut,
                                                         const wchar_t* pModifications)
    : ReportCrossWalkBase(TEXT("lumxasg2"), TEXT("Assignment to Task List Cross-Walk by Task"), pCourse, pMain, pSub1,
                          nullptr, false, pOut, pModifications != nullptr ? pModifications : L"")
{
}

// Set up like ReportCrossWalk, with a footer sub-report and no modifications; only template and
// title differ.
ReportCrossWalkGap::ReportCrossWalkGap(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSub1,
                                       QLXCDORecordSet* pSub2, const TCHAR* pOut)
    : ReportCrossWalkBase(TEXT("lumxgap"), TEXT("Gap Analysis Cross-Walk"), pCourse, pMain, pSub1, pSub2, true, pOut,
                          nullptr)
{
}

// Set up like ReportCrossWalkTaskList, with one sub-report and no modifications.
ReportCrossWalkGapTaskList::ReportCrossWalkGapTaskList(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                       QLXCDORecordSet* pSub1, const TCHAR* pOut)
    : ReportCrossWalkBase(TEXT("lumxgap2"), TEXT("Gap Analysis Cross-Walk by Task"), pCourse, pMain, pSub1, nullptr,
                          false, pOut, nullptr)
{
}

// Derives from LUMReport directly and does not use its course argument, so the header stays
// zeroed. The template name is fixed for the same result under any numbering.
ReportCrossWalkCrossProgram::ReportCrossWalkCrossProgram(const LUMTRAKCourse*, QLXCDORecordSet* pMain,
                                                         QLXCDORecordSet* pSubSet1, QLXCDORecordSet* pSubSet2,
                                                         const TCHAR* pOut)
    : LUMReport(TEXT("lumxwal5.rpt"), TEXT("Curriculum Cross-Walk Cross Program"), nullptr, pMain, pOut),
      pSub1(pSubSet1), pSub2(pSubSet2)
{
    ExportButtonSet(true);
}

void ReportCrossWalkCrossProgram::ParamInit(QLXCRPEJob* pJob)
{
    // Both sub-reports are opened without a test, unlike in ReportCrossWalkBase, so the template
    // must have one in the detail area and one in the report footer.
    SubReport(pJob, kDetail, 0, 0, pSub1);
    SubReport(pJob, kReportFooter, 0, 0, pSub2);
    Text(pJob, TEXT("HostSchool"), Field(Header().Course.tHostSchool));
}

// ---- gap analysis and the mastery grid ----

ReportGapAnalysis::ReportGapAnalysis(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, QLXCDORecordSet* pSubSet1,
                                     const TCHAR* pOut)
    : LUMReport(TEXT("lumgap"), TEXT("Gap Analysis"), pCourse, pMain, pOut), pSub1(pSubSet1)
{
}

void ReportGapAnalysis::ParamInit(QLXCRPEJob* pJob)
{
    SubReport(pJob, kDetail, 0, 0, pSub1);
    CourseGroup(pJob);
    // The course's own legend if it has one, otherwise lumlegend::kN.
    Text(pJob, TEXT("Legend"), LegendN());
}

// Shares its title with ReportGapAnalysis, but the template is the same for all numberings and
// segment names take the place of the sub-report. The segment list is kept as a pointer and must
// last until ParamInit has run.
ReportGapAnalysisNew::ReportGapAnalysisNew(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                           const LUMSegments* pSegmentList, const TCHAR* pOut)
    : LUMReport(TEXT("lumgap2.rpt"), TEXT("Gap Analysis"), pCourse, pMain, pOut), pSegments(pSegmentList)
{
    ExportButtonSet(true);
}

void ReportGapAnalysisNew::ParamInit(QLXCRPEJob* pJob)
{
    CourseGroup(pJob);
    Text(pJob, TEXT("Legend"), LegendN());
    // A null list is allowed and leaves the 14 slots empty.
    SegmentSlots(pJob, pSegments);
}

// The last argument is not used. The four courses are kept as pointers, and any of them may be
// null.
ReportMasteryLevelGrid::ReportMasteryLevelGrid(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                               QLXCDORecordSet* pSubSet1, const TCHAR* pOut,
                                               const LUMTRAKCourse* pCourse1, const LUMTRAKCourse* pCourse2,
                                               const LUMTRAKCourse* pCourse3, const LUMTRAKCourse* pCourse4,
                                               const void*)
    : LUMReport(TEXT("lumgrid"), TEXT("Mastery Level Grid"), pCourse, pMain, pOut),
      pSub1(pSubSet1), aCourses{pCourse1, pCourse2, pCourse3, pCourse4}
{
}

void ReportMasteryLevelGrid::ParamInit(QLXCRPEJob* pJob)
{
    SubReport(pJob, kDetail, 0, 0, pSub1);
    CourseGroup(pJob);
    // These names are read from the courses themselves at this point, not from a copy like the
    // report's own header, so the courses must still exist when the job is set up.
    for (int i = 0; i < 4; i++) {
        const LUMTRAKCourse* p = aCourses[i];
        // Name Welding and id 101 give "Welding - 101"; a missing course gives empty text, so no
        // old value stays in its parameter.
        const std::wstring t =
            p != nullptr ? Field(p->hdr.Course.tName) + L" - " + Field(p->hdr.Course.tId) : std::wstring();
        // The array counts from 0 and the parameters from 1: aCourses[0] fills "Course1",
        // aCourses[3] fills "Course4".
        Text(pJob, QLXStringFormat(16, TEXT("Course%d"), i + 1).c_str(), t);
    }
    Text(pJob, TEXT("Legend"), LegendN());
}

// ---- segments ----

ReportSegmentation::ReportSegmentation(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain, const TCHAR* pOut,
                                       const LUMSegments* pSegmentList)
    : ReportSegmentation(TEXT("lumseg"), TEXT("Segmentation Report"), pCourse, pMain, pOut, pSegmentList)
{
}

// Takes template and title as arguments, so that ReportSegmentedProgress can reuse the class with
// its own.
ReportSegmentation::ReportSegmentation(const TCHAR* pName, const TCHAR* pTitle, const LUMTRAKCourse* pCourse,
                                       QLXCDORecordSet* pMain, const TCHAR* pOut, const LUMSegments* pSegmentList)
    : LUMReport(pName, pTitle, pCourse, pMain, pOut), pSegments(pSegmentList)
{
}

// Kept apart from ParamInit so that the derived report can send the same parameters with another
// legend. The names match those of CourseGroup, with the legend and the segment slots added.
void ReportSegmentation::Params(QLXCRPEJob* pJob, const wchar_t* pLegend) const
{
    const auto& c = Header().Course;
    Text(pJob, TEXT("Course"), Field(c.tName));
    Text(pJob, TEXT("Instructor"), Field(c.tInstructor));
    Text(pJob, TEXT("Facility"), Field(c.tFacility));
    Text(pJob, TEXT("Section"), Field(c.tSection));
    Text(pJob, TEXT("Number"), Field(c.tId));
    Text(pJob, TEXT("HostSchool"), Field(c.tHostSchool));
    Text(pJob, TEXT("Pathway"), Pathway());
    Text(pJob, TEXT("Legend"), pLegend);
    SegmentSlots(pJob, pSegments);
}

void ReportSegmentation::ParamInit(QLXCRPEJob* pJob)
{
    // This report prints no legend, but the parameter is still given a value.
    Params(pJob, L"");
}

// A complete file name, so unlike its base class this report has one template for all numberings.
ReportSegmentedProgress::ReportSegmentedProgress(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                 const TCHAR* pOut, const LUMSegments* pSegmentList)
    : ReportSegmentation(TEXT("lumsegp.rpt"), TEXT("Segmented Progress Report"), pCourse, pMain, pOut, pSegmentList)
{
}

// Calls Params and not the base ParamInit, which would send an empty legend.
void ReportSegmentedProgress::ParamInit(QLXCRPEJob* pJob)
{
    Params(pJob, L"Average Grade for Non-Zero Assessable Tasks in Segment, Non-Zero Assessable Tasks / Assessable "
                 L"Tasks in Segment");
    // A second row of slots holds the number alone: a first segment numbered 5 gives Seg00x the
    // text "5", next to the number and name in Seg00. The bound of 14 has to stay equal to the one
    // in SegmentSlots.
    for (size_t i = 0; i < 14; i++) {
        std::wstring t;
        if (pSegments != nullptr && i < pSegments->size())
            t = QLXStringFormatW(16, L"%u", (*pSegments)[i]->d.uNumber);
        Text(pJob, QLXStringFormat(16, TEXT("Seg%02dx"), static_cast<int>(i)).c_str(), t);
    }
}

// ---- training plans and agreements ----

ReportTrainingPlan::ReportTrainingPlan(const LUMTRAKCourse* pCourse, const void*, QLXCDORecordSet* pMain,
                                       QLXCDORecordSet* pSubSet1, QLXCDORecordSet* pSubSet2, const TCHAR* pOut)
    : ReportTrainingPlan(TEXT("lumtrain"), TEXT("Training Plan"), pCourse, pMain, pSubSet1, pSubSet2, nullptr, pOut)
{
}

// Common constructor for plan and agreement. The plan passes null as the third set, which its own
// ParamInit does not touch.
ReportTrainingPlan::ReportTrainingPlan(const TCHAR* pBase, const TCHAR* pTitle, const LUMTRAKCourse* pCourse,
                                       QLXCDORecordSet* pMain, QLXCDORecordSet* pSubSet1, QLXCDORecordSet* pSubSet2,
                                       QLXCDORecordSet* pSubSet3, const TCHAR* pOut)
    : LUMReport(pBase, pTitle, pCourse, pMain, pOut), pSub1(pSubSet1), pSub2(pSubSet2), pSub3(pSubSet3)
{
}

// The parameters that plan and agreement have in common; the sub-reports are left to each
// ParamInit, because their places differ.
void ReportTrainingPlan::Params(QLXCRPEJob* pJob) const
{
    const auto& c = Header().Course;
    Text(pJob, TEXT("Course"), Field(c.tName));
    Text(pJob, TEXT("Facility"), Field(c.tFacility));
    Text(pJob, TEXT("Instructor"), Field(c.tInstructor));
    Text(pJob, TEXT("Id"), Field(c.tId));
    Text(pJob, TEXT("HostSchool"), Field(c.tHostSchool));
    Text(pJob, TEXT("Pathway"), Pathway());
    Text(pJob, TEXT("Section"), Field(c.tSection));
    // The course's own legend if it has one, otherwise lumlegend::kDash.
    Text(pJob, TEXT("Legend"), LegendDash());
}

void ReportTrainingPlan::ParamInit(QLXCRPEJob* pJob)
{
    // Group 1 of the plan's template has the first set in header section 3 and the second in
    // footer section 0.
    SubReport(pJob, kGroupHeader, 1, 3, pSub1);
    SubReport(pJob, kGroupFooter, 1, 0, pSub2);
    Params(pJob);
}

// The untyped argument is not used. The third set goes to the base class, which stores it for the
// ParamInit below.
ReportTrainingAgreement::ReportTrainingAgreement(const LUMTRAKCourse* pCourse, const void*, QLXCDORecordSet* pMain,
                                                 QLXCDORecordSet* pSubSet1, QLXCDORecordSet* pSubSet2,
                                                 QLXCDORecordSet* pSubSet3, const TCHAR* pOut)
    : ReportTrainingPlan(TEXT("lumtragr"), TEXT("Training Agreement"), pCourse, pMain, pSubSet1, pSubSet2, pSubSet3,
                         pOut)
{
}

void ReportTrainingAgreement::ParamInit(QLXCRPEJob* pJob)
{
    // Does not build on the plan's ParamInit, as the sections are others: the first set moves from
    // header section 3 to 5, the second from footer section 0 to 1, and the third takes header
    // section 0.
    SubReport(pJob, kGroupHeader, 1, 0, pSub3);
    SubReport(pJob, kGroupHeader, 1, 5, pSub1);
    SubReport(pJob, kGroupFooter, 1, 1, pSub2);
    Params(pJob);
}

// ---- academic competencies and the articulated transcript ----

std::wstring ReportAcademicCompetencies::BandSummary()
{
    // Every band ends in a carriage return, the last one too, so callers can append to the text
    // directly. It is wording only; a change of the limits here does not alter how tasks are
    // counted.
    return L"B0 - Tasks with Proficiency 0 or Grade 0%\r"
           L"B1 - Tasks with Proficiency 1 or Grade 1-69%\r"
           L"B2 - Tasks with Proficiency 2 or Grade 70-79%\r"
           L"B3 - Tasks with Proficiency 3 or Grade 80-89%\r"
           L"B4 - Tasks with Proficiency 4 or Grade 90-100%\r";
}

// The counter and the two sub-report sets are stored as pointers and first used in ParamInit, so
// they must stay alive until then.
ReportAcademicCompetencies::ReportAcademicCompetencies(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                       QLXCDORecordSet* pSubSet1, QLXCDORecordSet* pSubSet2,
                                                       const TCHAR* pOut, const StudentCount* pCounter)
    : LUMReport(TEXT("lumxac1"), TEXT("Academic Competencies"), pCourse, pMain, pOut), pSub1(pSubSet1), pSub2(pSubSet2),
      pCount(pCounter)
{
    GroupTreeSet(true);
}

void ReportAcademicCompetencies::ParamInit(QLXCRPEJob* pJob)
{
    SubReport(pJob, kDetail, 0, 0, pSub1);
    // The footer of group 0 here, whereas the articulated transcript uses group 1; the number
    // follows the template's own grouping.
    SubReport(pJob, kGroupFooter, 0, 0, pSub2);
    CourseGroup(pJob);
    Text(pJob, TEXT("Legend"), LegendCounter(pCount));
    // One more carriage return than the summary report sends, which leaves an empty line after the
    // last band.
    Text(pJob, TEXT("LegendSummary"), BandSummary() + L"\r");
}

// Has no sub-reports and a fixed template, so the course affects only the parameters.
ReportAcademicCompetenciesSummary::ReportAcademicCompetenciesSummary(const LUMTRAKCourse* pCourse,
                                                                     QLXCDORecordSet* pMain, const TCHAR* pOut,
                                                                     const StudentCount* pCounter)
    : LUMReport(TEXT("lumxac4.rpt"), TEXT("Academic Competencies Summary"), pCourse, pMain, pOut), pCount(pCounter)
{
    ExportButtonSet(true);
}

void ReportAcademicCompetenciesSummary::ParamInit(QLXCRPEJob* pJob)
{
    CourseGroup(pJob);
    Text(pJob, TEXT("Legend"), LegendCounter(pCount));
    // Borrowed from the sister report, so that the two describe the bands in the same words.
    Text(pJob, TEXT("LegendSummary"), ReportAcademicCompetencies::BandSummary());
}

// The three sub-report sets are told apart by position only; their order here must agree with the
// sections named in ParamInit.
ReportArticulatedTranscriptArtic::ReportArticulatedTranscriptArtic(const LUMTRAKCourse* pCourse, QLXCDORecordSet* pMain,
                                                                   QLXCDORecordSet* pSubSet1, QLXCDORecordSet* pSubSet2,
                                                                   QLXCDORecordSet* pSubSet3, const TCHAR* pOut,
                                                                   const StudentCount* pCounter)
    : LUMReport(TEXT("lumxart1"), TEXT("Articulated Transcript"), pCourse, pMain, pOut), pSub1(pSubSet1),
      pSub2(pSubSet2), pSub3(pSubSet3), pCount(pCounter)
{
    ExportButtonSet(true);
}

void ReportArticulatedTranscriptArtic::ParamInit(QLXCRPEJob* pJob)
{
    // The first set fills the detail area, the second the footer of group 1 and the third section
    // 3 of its header. Swapping two of them would put the wrong records into a sub-report.
    SubReport(pJob, kDetail, 0, 0, pSub1);
    SubReport(pJob, kGroupFooter, 1, 0, pSub2);
    SubReport(pJob, kGroupHeader, 1, 3, pSub3);
    CourseGroup(pJob);
    Text(pJob, TEXT("Legend"), LegendCounter(pCount));
}
