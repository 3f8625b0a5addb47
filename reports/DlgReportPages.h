// The report option pages, one per report node: each page's options, its
// checks and the builder it calls (DlgReportBuilders.h).
#pragma once

#include "reports/DlgReport.h"
#include "reports/DlgReportBuilders.h"

// Forward declarations are enough because this header only holds and returns pointers to these two
// classes; code that calls into them needs their own headers.
class DlgCourseSelectList2;
class LUMNavCourse;

// Declares the members a page has to supply; Class names only the constructor. It opens with
// public and leaves the access at protected, so whatever a page declares right after the macro is
// protected until the page says otherwise, which is why several pages reopen public below it. The
// last declaration brings its own semicolon, so a use takes none. Keep // comments out of the
// body: the backslash at the end of such a line would draw the next line into the comment.
#define DLG_REPORT_PAGE_COMMON(Class)                                                                         \
public:                                                                                                      \
    explicit Class(DlgPaneMain pMain);                                                                       \
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override; \
    bool Execute(const TCHAR* pPath) override;                                                               \
    const TCHAR* Title() override;                                                                           \
                                                                                                             \
protected:                                                                                                   \
    void Refill(LUMTRAKCourse& rCourse) override;

// A page whose one list chooses segments; the course's segments, none when
// it has none, or false after "No Segments Selected".
class DlgReportSegmentPage : public DlgReport {
public:
    using DlgReport::DlgReport;
    // Null until the page's list has been made, so callers must not count on it before the page is
    // set up.
    DlgReportSegmentSelectList* SegmentList() const noexcept { return pSegments; }

protected:
    void SegmentGroup(int& iRow);
    void AfterShow() override;
    void Refill(LUMTRAKCourse& rCourse) override;
    bool SegmentsChosen(const LUMTRAKCourse& rCourse, DlgReportArgs& rArgs);

    // The two flags start as opposites, so a new page stands at all segments rather than at a
    // choice from the list.
    bool bAllSegments = true;
    bool bSelectedSegments = false;
    DlgReportSegmentSelectList* pSegments = nullptr;
    // Plain pointers: clearing or destroying the vector frees no segment, and an entry is good
    // only as long as the segment it points to exists.
    std::vector<LUMTRAKSeg*> vChosen;
};

// A page whose one list chooses students.
class DlgReportStudentPage : public DlgReport {
public:
    using DlgReport::DlgReport;
    DlgReportStudentSelectList* StudentList() const noexcept { return pStudents; }

protected:
    void StudentGroup(int& iRow, int iRows = 0);
    void AfterShow() override;
    void Refill(LUMTRAKCourse& rCourse) override;

    bool bAllStudents = true;
    bool bSelectedStudents = false;
    DlgReportStudentSelectList* pStudents = nullptr;
    DlgReportIds setStudents;
};

// The Refill declared by the macro overrides the one in DlgReportSegmentPage, so the shared
// version runs only if this page's own calls it. AfterShow is not declared again and is inherited
// as it stands. The same holds for the other pages built on a list page, except where they declare
// AfterShow too.
class DlgReportTaskList : public DlgReportSegmentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportTaskList)
    bool bSegmented = false;
};

class DlgReportProgress : public DlgReportSegmentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportProgress)
    bool bSegmentSummaries = false;
    bool bShowNames = true;
};

class DlgReportTRAK : public DlgReportStudentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportTRAK)
};

class DlgReportCertificate : public DlgReportStudentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportCertificate)
};

class DlgReportSummary : public DlgReportSegmentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportSummary)
};

// Derives from DlgReport directly because its segment comes from a drop-down and not from the
// segment list; it therefore keeps a vChosen of its own beside its framework choice.
class DlgReportCrossWalk : public DlgReport {
    DLG_REPORT_PAGE_COMMON(DlgReportCrossWalk)
    void AfterShow() override;

public:
    DlgReportFrameworkSelectList* FrameworkList() const noexcept { return pFrameworks; }
    DlgReportSegmentComboBox* SegmentBox() const noexcept { return pSegment; }
    // Returning pSort converts a DlgReportSortByTask pointer to its base class, which needs the
    // full class definition here; a forward declaration would not compile.
    QLXDlgCheckBox* SortBox() const noexcept { return pSort; }
    QLXDlgCheckBox* CondensedBox() const noexcept { return pCondensed; }

private:
    bool bSortByTask = false;
    bool bAllFrameworks = true;
    bool bSelectedFrameworks = false;
    bool bCondensed = false;
    // Selected() of this box can give no segment, one or, where "(all)" is allowed, several, so
    // its result needs a vector and not a single pointer.
    DlgReportSegmentComboBox* pSegment = nullptr;
    QLXDlgCheckBox* pCondensed = nullptr;
    DlgReportSortByTask* pSort = nullptr;
    DlgReportFrameworkSelectList* pFrameworks = nullptr;
    std::vector<LUMTRAKSeg*> vChosen;
    DlgReportIds setFrameworks;
};

class DlgReportCrossWalkAsgn : public DlgReport {
    DLG_REPORT_PAGE_COMMON(DlgReportCrossWalkAsgn)
    bool bSortByTask = false;
    bool bOnlyUnCrossWalked = false;
};

class DlgReportCrossWalkGap : public DlgReport {
    DLG_REPORT_PAGE_COMMON(DlgReportCrossWalkGap)
    void AfterShow() override;

public:
    DlgReportFrameworkSelectList* FrameworkList() const noexcept { return pFrameworks; }

private:
    bool bAllFrameworks = true;
    bool bSelectedFrameworks = false;
    DlgReportFrameworkSelectList* pFrameworks = nullptr;
    DlgReportIds setFrameworks;
};

class DlgReportCrossWalkQuality : public DlgReport {
    DLG_REPORT_PAGE_COMMON(DlgReportCrossWalkQuality)
};

class DlgReportGapAnalysis : public DlgReport {
    DLG_REPORT_PAGE_COMMON(DlgReportGapAnalysis)
    bool bOmitAcademic = false;
};

class DlgReportMastery : public DlgReport {
    DLG_REPORT_PAGE_COMMON(DlgReportMastery)
    void AfterShow() override;

public:
    // Sizes both arrays below, so an index that is valid for one is valid for the other, and a
    // change here alters both.
    static constexpr int kChoosers = 5;
    // There is no range check: i must lie between 0 and kChoosers - 1, that is 0 to 4. The result
    // is null for a chooser not yet made.
    DlgCourseSelectList2* Chooser(int i) const noexcept { return apChoosers[i]; }

private:
    LUMNavCourse* apNodes[kChoosers] = {};
    DlgCourseSelectList2* apChoosers[kChoosers] = {};
};

class DlgReportSegmentation : public DlgReportSegmentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportSegmentation)
};

class DlgReportTrainPlan : public DlgReportStudentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportTrainPlan)

public:
    QLXDlgComboBox* PlanBox() const noexcept { return pTrainComboBox; }

private:
    // Room for 64 characters and the closing zero.
    TCHAR tPlan[65] = {};
    QLXDlgComboBox* pTrainComboBox = nullptr;
};

class DlgReportAcadComp : public DlgReportStudentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportAcadComp)
    void AfterShow() override;

public:
    // "All Framework Items" and "Assignments" only without "Summary".
    void SummaryChanged();
    DlgReportFrameworkSelectList* FrameworkList() const noexcept { return pFrameworks; }
    QLXDlgCheckBox* AllItemsBox() const noexcept { return pAllItems; }
    QLXDlgCheckBox* AssignmentsBox() const noexcept { return pAssignments; }
    QLXDlgCheckBox* SummaryBox() const noexcept { return pSummaryBox; }

private:
    // The starting values fit the rule given for SummaryChanged: the summary is off, so the
    // assignments option may start on.
    bool bSummary = false;
    bool bAllItems = false;
    bool bAssignments = true;
    // The reverse of DlgReportCrossWalk and DlgReportCrossWalkGap: this page starts at chosen
    // frameworks, not at all of them.
    bool bAllFrameworks = false;
    bool bSelectedFrameworks = true;
    QLXDlgCheckBox* pSummaryBox = nullptr;
    QLXDlgCheckBox* pAllItems = nullptr;
    QLXDlgCheckBox* pAssignments = nullptr;
    DlgReportFrameworkSelectList* pFrameworks = nullptr;
    DlgReportIds setFrameworks;
};

class DlgReportArtic : public DlgReportStudentPage {
    DLG_REPORT_PAGE_COMMON(DlgReportArtic)

public:
    // The institutions of the course's articulation elements, each once, in order.
    void BuildInstitutionList();
    DlgReportInstitutionComboBox* InstitutionBox() const noexcept { return pInstitution; }

private:
    bool bAssignments = false;
    TCHAR tInstitution[65] = {};
    DlgReportInstitutionComboBox* pInstitution = nullptr;
};

#undef DLG_REPORT_PAGE_COMMON
