/*
 * Gathers the counts, averages and percentages shown on the reports and turns them into text or
 * record-set rows. Callers feed elements one at a time through the adding methods, which only
 * update integer sums; rounding, range checks and formatting wait until a text or row is
 * requested. The cross-walk and assignment summaries keep one heap-allocated item per group title
 * in a map that owns it. Order matters in places: a cross-walk element must be counted both as
 * alignable and as aligned before rows are generated, AsgnElemSumm needs Init() first, and an
 * articulation group counts towards the average only once closed.
 */
#include "reports/ReportSummaries.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXSCLI.h"
#include "framework/data/QLXCDORecordSet.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace {

// Largest value a signed 32-bit LONG can hold. Sums are kept wider and compared with this before
// they are narrowed.
constexpr uint64_t kInt32Max = 2147483647;

// n / d rounded to a whole number, halves going up (d > 0).
uint64_t RoundedQuotient(uint64_t n, uint64_t d) noexcept
{
    // Doubling both sides adds the half without fractions: 5 / 2 gives (10 + 2) / 4 = 3, and 7 / 3
    // gives (14 + 3) / 6 = 2.
    return (2 * n + d) / (2 * d);
}

std::wstring TwoDecimals(uint64_t u)
{
    // A larger value would not survive the cast to LONG, so a placeholder is shown instead of a
    // wrong number.
    if (u > kInt32Max)
        return L"???.??";
    TCHAR a[QLXSCLI::TextChars];
    // Copies the text into the string before the local buffer goes out of scope.
    return std::wstring(QLXSCLI(static_cast<LONG>(u), 100).Text(a));
}

} // namespace

void StudentCount::Add(const LUMTRAKTask& rTask) noexcept
{
    if (rTask.IsGraded())
        uGraded++;
    else
        uProficiency++;
}

// A legend set on the course wins over the counts. Otherwise 3 graded and 2 proficiency tasks give
// the mixed legend, graded tasks alone the percent one, and no tasks at all the dash.
std::wstring StudentCount::Legend(const std::wstring& tCourseLegend) const
{
    if (!tCourseLegend.empty())
        return tCourseLegend;
    if (uGraded == 0)
        return lumlegend::kDash;
    return uProficiency > 0 ? lumlegend::kDashOrPercent : lumlegend::kPercent;
}

// Every element is counted in the total, alignable or not, so that TotalAlignableItems() can
// compare it with the number passed to Add().
void CrossWalkSummaryData::AddAlignable(bool bCrossRefable) noexcept
{
    iItemsAlignableTotal++;
    if (bCrossRefable)
        iItemsAlignable++;
}

// iCount is the number of alignments of one element. A heading with 3 and a standard with 0 give 2
// items, 1 aligned, 3 alignments, headings 1 / 1 and standards 0 / 1.
void CrossWalkSummaryData::Add(int32_t iCount, bool bHeading) noexcept
{
    iItems++;
    iTotalAlignments += iCount;
    if (iCount > 0)
        iItemsAligned++;
    if (bHeading) {
        iTotalHeadings++;
        if (iCount > 0)
            iTotalHeadingsAligned++;
    } else {
        iTotalStandards++;
        if (iCount > 0)
            iTotalStandardsAligned++;
    }
}

int32_t CrossWalkSummaryData::TotalAlignableItems() const
{
    // The two counts differ when an element went through only one of AddAlignable() and Add(); the
    // alignable figure would then not belong to the same items. The error is thrown as a pointer
    // and has to be caught as one.
    if (iItemsAlignableTotal != iItems)
        throw new QLXFatalError(TEXT("CrossWalkSummaryData::TotalAlignableItems()"),
                                TEXT("iItemsAlignableTotal!=iItems"));
    return iItemsAlignable;
}

std::wstring CrossWalkSummaryData::HeadingsText() const
{
    return QLXStringFormatW(32, L"%d / %d", iTotalHeadingsAligned, iTotalHeadings);
}

std::wstring CrossWalkSummaryData::StandardsText() const
{
    return QLXStringFormatW(32, L"%d / %d", iTotalStandardsAligned, iTotalStandards);
}

CrossWalkSummary::~CrossWalkSummary()
{
    for (auto& r : mapGroups)
        delete r.second;
}

// Creates the group on first use, so even a group that never has an alignment gets a row. The
// reference stays good as the map grows, because the data lives on the heap until the destructor.
CrossWalkSummaryData& CrossWalkSummary::Group(const std::wstring& tGroup)
{
    auto it = mapGroups.find(tGroup);
    if (it == mapGroups.end())
        it = mapGroups.emplace(tGroup, new CrossWalkSummaryData(tGroup)).first;
    return *it->second;
}

void CrossWalkSummary::AddAlignable(const std::wstring& tGroup, const LUMTRAKCurrElem& rElem)
{
    Group(tGroup).AddAlignable(rElem.IsCrossRefable());
}

void CrossWalkSummary::AddAligned(const std::wstring& tGroup, int32_t iCount, const LUMTRAKCurrElem& rElem)
{
    Group(tGroup).Add(iCount, rElem.IsHeading());
}

// Needs the course because whether an assignment element is assessable is asked per course.
void CrossWalkSummary::AddAlignableAsgn(const std::wstring& tGroup, const LUMTRAKAsgnElem& rElem,
                                        const LUMTRAKCourse& rCourse)
{
    Group(tGroup).AddAlignable(rElem.IsAssessable(rCourse));
}

void CrossWalkSummary::AddAlignedAsgn(const std::wstring& tGroup, int32_t iCount, const LUMTRAKAsgnElem& rElem)
{
    Group(tGroup).Add(iCount, rElem.IsHeading());
}

// Rules are always alignable and are counted below as standards, never as headings, so a group of
// rules alone shows its headings as 0 / 0.
void CrossWalkSummary::AddAlignableRule(const std::wstring& tGroup, const LUMTRAKRuleElem&)
{
    Group(tGroup).AddAlignable(true);
}

void CrossWalkSummary::AddAlignedRule(const std::wstring& tGroup, int32_t iCount, const LUMTRAKRuleElem&)
{
    Group(tGroup).Add(iCount, false);
}

void CrossWalkSummary::Generate(QLXCDORecordSet& rSet, const wchar_t* pLeading) const
{
    static const TCHAR* const kLocation = TEXT("CrossWalkSummary::Generate()");
    QLXCDORow row;
    // The checks run group by group, so when one throws, rows of earlier groups have already been
    // added to rSet.
    for (const auto& r : mapGroups) {
        const CrossWalkSummaryData* q = r.second;
        if (q->iItems != q->iTotalHeadings + q->iTotalStandards)
            throw new QLXFatalError(kLocation, TEXT("q->iItems!=q->iTotalHeadings+q->iTotalStandards"));
        if (q->iItemsAligned != q->iTotalHeadingsAligned + q->iTotalStandardsAligned)
            throw new QLXFatalError(kLocation,
                                    TEXT("q->iItemsAligned!=q->iTotalHeadingsAligned+ q->iTotalStandardsAligned"));
        // One row object serves all groups and must be emptied first, or the columns would pile
        // up.
        row.Clear();
        // With a leading value the row has ten columns instead of nine and the others move right
        // by one. The order of the Add() calls fixes the column positions.
        if (pLeading != nullptr)
            row.Add(pLeading);
        row.Add(q->Subject().c_str());
        row.Add(static_cast<long>(q->Items()));
        row.Add(static_cast<long>(q->ItemsAligned()));
        row.Add(static_cast<long>(q->TotalAlignments()));
        row.Add(static_cast<long>(q->TotalAlignableItems()));
        row.Add(q->HeadingsText().c_str());
        row.Add(q->StandardsText().c_str());
        row.Add(static_cast<long>(q->iTotalStandards));
        row.Add(static_cast<long>(q->iTotalStandardsAligned));
        rSet.Add(row);
    }
}

void CrossWalkQualityCount::Tally(bool bAligned, bool bAssessable) noexcept
{
    uItems++;
    if (bAligned)
        uAligned++;
    if (bAssessable)
        uAssessable++;
    if (bAligned && bAssessable)
        uBoth++;
}

std::wstring CrossWalkQualityCount::PercentText() const
{
    if (uAssessable == 0)
        return L"---";
    // Only items both aligned and assessable count in the numerator, so the result cannot pass
    // 100. With 2 of 3 it is (400 + 3) / 6 = 67. The ULL factor makes the product 64 bits wide.
    const auto uPercent = static_cast<unsigned>(RoundedQuotient(100ULL * uBoth, uAssessable));
    return QLXStringFormatW(64, L"%3u%% (%u/%u)", uPercent, uBoth, uAssessable);
}

void CrossWalkQualityTasks::Add(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    Tally(!rTask.IsAsgnRefEmpty(rCourse), rTask.IsAssessable(rCourse));
}

void CrossWalkQualityAsgn::Add(const LUMTRAKCourse& rCourse, const LUMTRAKAsgnElem& rElem)
{
    Tally(!rElem.IsAsgnRefEmpty(rCourse), rElem.IsAssessable(rCourse));
}

void CrossWalkQualityArtic::Add(const LUMTRAKCourse& rCourse, const LUMTRAKArtic& rArtic)
{
    // A category counts as an item but not as assessable, so it stays out of the percentage.
    Tally(!rArtic.IsAssessEmpty(rCourse), !rArtic.IsCategory());
}

void SegProgSumm::Clear() noexcept
{
    uOffered = uGraded = uSum = uAboveZero = uSumAboveZero = 0;
}

void SegProgSumm::Add(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask, const LUMTRAKStudent& rStudent)
{
    // Counted before the filter, so uOffered includes tasks that are not assessable or not graded.
    uOffered++;
    if (!rTask.IsAssessable(rCourse) || !rTask.IsGraded())
        return;
    uGraded++;
    const LUMTRAKAssess* p = rStudent.Assess(rTask.Id());
    // A student without an assessment for the task counts as 0: the task still raises uGraded but
    // stays out of the above-zero average.
    const uint32_t v = p != nullptr ? p->Value() : 0;
    uSum += v;
    if (v > 0) {
        uAboveZero++;
        uSumAboveZero += v;
    }
}

std::wstring SegProgSumm::Summ() const
{
    if (uAboveZero == 0)
        return L"---";
    // Averages only values above zero. Values 80, 0 and 91 give 171 over 2, rounded to 86, while
    // Progress() shows 2/3.
    return QLXStringFormatW(32, L"%3u%%", static_cast<unsigned>(RoundedQuotient(uSumAboveZero, uAboveZero)));
}

std::wstring SegProgSumm::Progress() const
{
    return QLXStringFormatW(32, L"%d/%d", static_cast<int>(uAboveZero), static_cast<int>(uGraded));
}

void AsgnElemSummItem::Add(const LUMTRAKAsgnElem& rElem, const LUMTRAKAsgnRef* pRef, const LUMTRAKStudent* pStudent)
{
    uElements++;
    // Without a reference the element weighs 0 but still counts in uElements. The 64-bit type also
    // keeps the product with the grade below from being worked out in 32 bits.
    const uint64_t uWeight = pRef != nullptr ? pRef->Value() : 0;
    if (pStudent != nullptr) {
        const LUMTRAKGrade* pGrade = pStudent->AssessGrade(rElem.Id());
        // These two special values are not numeric grades. Such an element adds to the full weight
        // only, so it does not pull the weighted grade down.
        if (pGrade != nullptr && pGrade->Value() != LUMTRAKGrade::ValueEx() &&
            pGrade->Value() != LUMTRAKGrade::ValueNG()) {
            uGraded++;
            uWeightGraded += uWeight;
            uWeightedGrade += uWeight * pGrade->Value();
        }
    }
    uWeightAll += uWeight;
}

// The text is rebuilt in a member on each call, so the returned reference stays usable but its
// content follows later additions. Three elements under "Labs" give "Labs ( x 3 )".
const std::wstring& AsgnElemSummItem::Title()
{
    tTitleText = tTitle + L" ( x " + QLXStringFormatW(16, L"%u", uElements) + L" )";
    return tTitleText;
}

const std::wstring& AsgnElemSummItem::WeightText()
{
    tWeightText = TwoDecimals(uWeightAll);
    return tWeightText;
}

const std::wstring& AsgnElemSummItem::WeightGradedText()
{
    tWeightGradedText = TwoDecimals(uWeightGraded);
    return tWeightGradedText;
}

const std::wstring& AsgnElemSummItem::GradeText()
{
    // Weights 200 and 100 with grades 90 and 60 give 24000 / 300 = 80%. The division drops any
    // fraction. Testing uWeightGraded as well avoids dividing by zero when all graded elements
    // weigh 0.
    if (uWeightedGrade > kInt32Max)
        tGradeText = L"??%";
    else if (uGraded == 0 || uWeightGraded == 0)
        tGradeText.clear();
    else
        tGradeText = QLXStringFormatW(16, L"%u%%", static_cast<unsigned>(uWeightedGrade / uWeightGraded));
    return tGradeText;
}

uint32_t AsgnElemSummItem::WeightValue() const noexcept
{
    // Caps the sum at 2147483647, where WeightText() shows question marks instead.
    return uWeightAll > kInt32Max ? static_cast<uint32_t>(kInt32Max) : static_cast<uint32_t>(uWeightAll);
}

AsgnElemSumm::~AsgnElemSumm()
{
    // Term() throws when bInit is false, so it is called only if Init() ran and Term() has not yet
    // been called.
    if (bInit) {
        QLXRunLogged(TEXT("AsgnElemSumm::~AsgnElemSumm()"), [this] { Term(); });
    }
}

void AsgnElemSumm::Init()
{
    static const TCHAR* const kLocation = TEXT("AsgnElemSumm::Init()");
    if (bInit)
        throw new QLXFatalError(kLocation, TEXT("bInit"));
    // Set before the map is checked, so if that check throws, the destructor still calls Term()
    // and frees the items found there.
    bInit = true;
    if (!mapAESItems.empty())
        throw new QLXFatalError(kLocation, TEXT("mapAESItems.size()!=0"));
}

// Deletes the items, so references obtained from Item() end here. Afterwards Init() may be called
// again.
void AsgnElemSumm::Term()
{
    if (!bInit)
        throw new QLXFatalError(TEXT("AsgnElemSumm::Term()"), TEXT("!bInit"));
    for (auto& r : mapAESItems)
        delete r.second;
    mapAESItems.clear();
    bInit = false;
}

// Elements with the same summary title share one item, and an empty title forms a group like any
// other. Call Init() first: the destructor frees the items only while bInit is set.
void AsgnElemSumm::Summarize(const LUMTRAKAsgnElem& rElem, const LUMTRAKAsgnRef* pRef, const LUMTRAKStudent* pStudent)
{
    const std::wstring tKey = rElem.d.tSummarizeTitle.Get();
    auto p = mapAESItems.find(tKey);
    if (p == mapAESItems.end())
        p = mapAESItems.emplace(tKey, new AsgnElemSummItem(tKey)).first;
    if (p == mapAESItems.end())
        throw new QLXFatalError(TEXT("AsgnElemSumm::Summarize()"), TEXT("p==mapAESItems.end()"));
    p->second->Add(rElem, pRef, pStudent);
}

AsgnElemSummItem& AsgnElemSumm::Item(size_t uIndex)
{
    if (uIndex >= ItemCount())
        throw new QLXFatalError(TEXT("AsgnElemSumm::Item()"), TEXT("uIndex>=ItemCount()"));
    auto it = mapAESItems.begin();
    // Walks the map from the start, so the cost grows with the index. The index follows map order,
    // and a title added later may shift it.
    std::advance(it, static_cast<std::ptrdiff_t>(uIndex));
    return *it->second;
}

void ArticGradeAverage::Add(const LUMTRAKTask& rTask, const LUMTRAKAssess& rAssess) noexcept
{
    Add(rTask, rAssess.Value());
}

void ArticGradeAverage::Add(const LUMTRAKTask& rTask, uint32_t uValue) noexcept
{
    if (!rTask.IsGraded())
        return;
    uItems++;
    uItemSum += uValue;
}

// Ends one group and must also be called after the last, or that group is missing from Average().
// A group without graded tasks is skipped and does not count as 0.
void ArticGradeAverage::CloseGroup() noexcept
{
    if (uItems > 0) {
        uGroupSum += GroupAverage();
        uGroups++;
    }
    uItems = 0;
    uItemSum = 0;
}

uint32_t ArticGradeAverage::Average() const noexcept
{
    // Averages the rounded group averages, so groups weigh the same whatever their size: 80 and 91
    // give 86, a second group with only 70 gives 70, and the result is (1 + 156) / 2 = 78.
    return uGroups == 0 ? 0 : (uGroups / 2 + uGroupSum) / uGroups;
}

uint32_t ArticGradeAverage::GroupAverage() const noexcept
{
    return uItems == 0 ? 0 : (uItems / 2 + uItemSum) / uItems;
}

std::wstring ArticGradeAverage::Text() const
{
    return uGroups == 0 ? std::wstring() : QLXStringFormatW(16, L"%d%%", static_cast<int>(Average()));
}

// Read this before CloseGroup(), which resets the sums. The buffer is static and shared by all
// objects, so use or copy the text before the next call on any of them.
const wchar_t* ArticGradeAverage::GroupText() const
{
    static std::wstring tBuffer;
    tBuffer = uItems == 0 ? std::wstring() : QLXStringFormatW(16, L"%d%%", static_cast<int>(GroupAverage()));
    return tBuffer.c_str();
}
