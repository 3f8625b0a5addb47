// The counters the report builders fill while they walk a course, and the
// summary rows, percentages and legends the reports print from them.  All
// are used on the user-interface thread while a builder fills its tables.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class LUMTRAKArtic;
class LUMTRAKAsgnElem;
class LUMTRAKAsgnRef;
class LUMTRAKAssess;
class LUMTRAKCourse;
class LUMTRAKCurrElem;
class LUMTRAKRuleElem;
class LUMTRAKStudent;
class LUMTRAKTask;
class QLXCDORecordSet;

// Which kinds of assessment a report printed: proficiency digits, graded
// percentages.  Chooses the report's legend.
class StudentCount {
public:
    StudentCount() noexcept = default;
    StudentCount(const StudentCount&) noexcept = default;
    StudentCount& operator=(const StudentCount&) noexcept = default;
    virtual ~StudentCount() = default;

    // One written assessment of the task.
    void Add(const LUMTRAKTask& rTask) noexcept;
    // The course legend when it is not empty, else the default for the counts.
    std::wstring Legend(const std::wstring& tCourseLegend) const;

    uint32_t Proficiency() const noexcept { return uProficiency; }
    uint32_t Graded() const noexcept { return uGraded; }

private:
    uint32_t uProficiency = 0;
    uint32_t uGraded = 0;
};

// The default legends of the reports.
namespace lumlegend {
inline constexpr const wchar_t* kDash =
    L"1-Aware of Task, 2-Completes with Help, 3-Completes without Help, 4-Can Demonstrate to Others, Dash-Not Covered";
inline constexpr const wchar_t* kDashOrPercent =
    L"1-Aware of Task, 2-Completes with Help, 3-Completes without Help, 4-Can Demonstrate to Others, Dash-Not "
    L"Covered, or Percentage Grades";
inline constexpr const wchar_t* kPercent = L"Proficiencies are expressed as percentages.";
inline constexpr const wchar_t* kN =
    L"1-Aware of Task, 2-Completes with Help, 3-Completes without Help, 4-Can Demonstrate to Others, N-Not Covered";
} // namespace lumlegend

// One group's tallies of a cross-walk summary.  Invariants, checked when the
// row is written: iItems = iTotalHeadings + iTotalStandards, iItemsAligned =
// iTotalHeadingsAligned + iTotalStandardsAligned, iItemsAlignableTotal = iItems.
class CrossWalkSummaryData {
public:
    explicit CrossWalkSummaryData(const std::wstring& tGroup) : tSubject(tGroup) {}
    virtual ~CrossWalkSummaryData() = default;

    // An element of the group that may be cross-walked (bCrossRefable) or not.
    void AddAlignable(bool bCrossRefable) noexcept;
    // An element with its count of cross-walked tasks.
    void Add(int32_t iCount, bool bHeading) noexcept;

    int32_t Items() const noexcept { return iItems; }
    int32_t ItemsAligned() const noexcept { return iItemsAligned; }
    int32_t TotalAlignments() const noexcept { return iTotalAlignments; }
    const std::wstring& Subject() const noexcept { return tSubject; }
    int32_t TotalAlignableItems() const;
    std::wstring HeadingsText() const;
    std::wstring StandardsText() const;

    std::wstring tSubject;
    int32_t iItems = 0;
    int32_t iItemsAlignable = 0;
    int32_t iItemsAlignableTotal = 0;
    int32_t iItemsAligned = 0;
    int32_t iTotalAlignments = 0;
    int32_t iTotalHeadings = 0;
    int32_t iTotalHeadingsAligned = 0;
    int32_t iTotalStandards = 0;
    int32_t iTotalStandardsAligned = 0;
};

// Per-group tallies of a cross-walk (framework subject, assignment category
// or "Rule"), written as one summary row per group in ordinal name order.
class CrossWalkSummary {
public:
    CrossWalkSummary() = default;
    virtual ~CrossWalkSummary();
    CrossWalkSummary(const CrossWalkSummary&) = delete;
    CrossWalkSummary& operator=(const CrossWalkSummary&) = delete;

    void AddAlignable(const std::wstring& tGroup, const LUMTRAKCurrElem& rElem);
    void AddAligned(const std::wstring& tGroup, int32_t iCount, const LUMTRAKCurrElem& rElem);
    void AddAlignableAsgn(const std::wstring& tGroup, const LUMTRAKAsgnElem& rElem, const LUMTRAKCourse& rCourse);
    void AddAlignedAsgn(const std::wstring& tGroup, int32_t iCount, const LUMTRAKAsgnElem& rElem);
    void AddAlignableRule(const std::wstring& tGroup, const LUMTRAKRuleElem& rRule);
    void AddAlignedRule(const std::wstring& tGroup, int32_t iCount, const LUMTRAKRuleElem& rRule);
    // One row per group: the leading text when given, "Subject", "Items",
    // "ItemsAligned", "TotalAlignments", "TotalItemsAlignable", "Headings",
    // "Standards", "TotalStandards", "TotalStandardsAligned".
    void Generate(QLXCDORecordSet& rSet, const wchar_t* pLeading) const;

    const std::map<std::wstring, CrossWalkSummaryData*>& Groups() const noexcept { return mapGroups; }

private:
    CrossWalkSummaryData& Group(const std::wstring& tGroup);
    std::map<std::wstring, CrossWalkSummaryData*> mapGroups;
};

// How many items of one kind a course has, how many are cross-walked, how
// many assessable, and how many both.
class CrossWalkQualityCount {
public:
    CrossWalkQualityCount() noexcept = default;
    virtual ~CrossWalkQualityCount() = default;

    void Clear() noexcept { uItems = uAligned = uAssessable = uBoth = 0; }
    void Tally(bool bAligned, bool bAssessable) noexcept;
    // "%3u%% (%u/%u)" of the aligned share of the assessable items, halves
    // going up; "---" without an assessable item.
    std::wstring PercentText() const;

    uint32_t uItems = 0;
    uint32_t uAligned = 0;
    uint32_t uAssessable = 0;
    uint32_t uBoth = 0;
};

class CrossWalkQualityTasks : public CrossWalkQualityCount {
public:
    void Add(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask);
};

class CrossWalkQualityAsgn : public CrossWalkQualityCount {
public:
    void Add(const LUMTRAKCourse& rCourse, const LUMTRAKAsgnElem& rElem);
};

class CrossWalkQualityArtic : public CrossWalkQualityCount {
public:
    void Add(const LUMTRAKCourse& rCourse, const LUMTRAKArtic& rArtic);
};

// One student's grades over the graded assessable tasks offered so far.
class SegProgSumm {
public:
    SegProgSumm() noexcept { Clear(); }
    virtual ~SegProgSumm() = default;

    void Clear() noexcept;
    void Add(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask, const LUMTRAKStudent& rStudent);
    // "%3u%%" of the mean grade above zero (halves up), or "---".
    std::wstring Summ() const;
    // "%d/%d": grades above zero over graded assessable tasks.
    std::wstring Progress() const;

    uint32_t uOffered = 0;
    uint32_t uGraded = 0;
    uint32_t uSum = 0;
    uint32_t uAboveZero = 0;
    uint32_t uSumAboveZero = 0;
};

// The assignment elements summarized under one title.  Weights are
// reference values in hundredths; grades percent.
class AsgnElemSummItem {
public:
    explicit AsgnElemSummItem(const std::wstring& tTitle) : tTitle(tTitle) {}
    virtual ~AsgnElemSummItem() = default;

    void Add(const LUMTRAKAsgnElem& rElem, const LUMTRAKAsgnRef* pRef, const LUMTRAKStudent* pStudent);
    // Title, " ( x ", the element count, " )".
    const std::wstring& Title();
    const std::wstring& WeightText();
    const std::wstring& WeightGradedText();
    // The weighted grade "%u%%", empty without a graded weight, "??%" on overflow.
    const std::wstring& GradeText();
    uint32_t WeightValue() const noexcept;

    std::wstring tTitle;
    uint32_t uElements = 0;
    uint32_t uGraded = 0;
    uint64_t uWeightGraded = 0;
    uint64_t uWeightAll = 0;
    uint64_t uWeightedGrade = 0;

private:
    std::wstring tTitleText;
    std::wstring tWeightGradedText;
    std::wstring tWeightText;
    std::wstring tGradeText;
};

// The summarized assignment elements of one task, by title in ordinal order.
class AsgnElemSumm {
public:
    AsgnElemSumm() = default;
    virtual ~AsgnElemSumm();
    AsgnElemSumm(const AsgnElemSumm&) = delete;
    AsgnElemSumm& operator=(const AsgnElemSumm&) = delete;

    void Init();
    void Term();
    void Summarize(const LUMTRAKAsgnElem& rElem, const LUMTRAKAsgnRef* pRef, const LUMTRAKStudent* pStudent);
    size_t ItemCount() const noexcept { return mapAESItems.size(); }
    AsgnElemSummItem& Item(size_t uIndex);

    bool bInit = false;
    std::map<std::wstring, AsgnElemSummItem*> mapAESItems;
};

// Rounded averages of graded assessments: an open group and the closed ones.
class ArticGradeAverage {
public:
    ArticGradeAverage() noexcept = default;
    virtual ~ArticGradeAverage() = default;

    void Add(const LUMTRAKTask& rTask, const LUMTRAKAssess& rAssess) noexcept;
    void Add(const LUMTRAKTask& rTask, uint32_t uValue) noexcept;
    void CloseGroup() noexcept;
    bool IsEmpty() const noexcept { return uGroups == 0 && uItems == 0; }
    uint32_t Average() const noexcept;
    uint32_t GroupAverage() const noexcept;
    std::wstring Text() const;
    // One process-wide buffer, overwritten by the next call.
    const wchar_t* GroupText() const;

    uint32_t uGroups = 0;
    uint32_t uGroupSum = 0;
    uint32_t uItems = 0;
    uint32_t uItemSum = 0;
};
