/*
 * Sorts assessment values into six bands and keeps running sums, from which mean and deviation are
 * worked out on request without storing the values. Assess updates one set of sums over all values
 * and one over the nonzero ones. The legend tables are indexed by the same band number that Assess
 * counts under.
 */
#include "reports/TaskSummary.h"

#include <cmath>
#include <iterator>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKTask.h"
#include "reports/ReportSummaries.h"

namespace {

const wchar_t* const tLegendMixed[] = {L"0% or -",     L"1-69% or 1",   L"70-79% or 2",
                                       L"80-89% or 3", L"90-100% or 4", L"5"};
const wchar_t* const tLegendGraded[] = {L"0%", L"1-69%", L"70-79%", L"80-89%", L"90-100%", L"?%"};
const wchar_t* const tLegendDigits[] = {L"-", L"1", L"2", L"3", L"4", L"5"};

static_assert(std::size(tLegendMixed) == TaskSummary::Bands);

// Halves go up: a sum of 7 over 2 values is 3.5, and the floor of 4.0 gives 4. The count must not
// be zero.
int Rounded(double dSum, uint32_t uCount) noexcept
{
    return static_cast<int>(std::floor(dSum / uCount + 0.5));
}

// The mean of the squares less the square of the mean: for the values 1 and 3 that is 10 / 2 - 2 *
// 2 = 1, so the deviation is 1.
double Deviation(double dSum, double dSumSquares, uint32_t uCount) noexcept
{
    const double dMean = dSum / uCount;
    return std::sqrt(dSumSquares / uCount - dMean * dMean);
}

} // namespace

TaskSummary::TaskSummary(const LUMTRAKTask* pTask) noexcept : bGraded(pTask != nullptr && pTask->IsGraded() ? 1 : 0) {}

void TaskSummary::Assess(uint32_t uValue, const LUMTRAKTask& rTask)
{
    uint32_t uBand = 0;
    // The task passed in decides the banding, not bGraded. Limits are tried from the top, so 79
    // fails 90 and 80 and lands in band 2; band 5 is reached only by the digit 5.
    if (rTask.IsGraded()) {
        uBand = uValue >= 90 ? 4 : uValue >= 80 ? 3 : uValue >= 70 ? 2 : uValue >= 1 ? 1 : 0;
    } else {
        // Checked before any tally changes, so a rejected value leaves the sums as they were.
        if (uValue > static_cast<uint32_t>(MaxValue))
            throw new QLXFatalError(TEXT("TaskSummary::Assess()"), TEXT("Illegal Assessment: %d, %d-%d, %d"),
                                    static_cast<int>(uValue), MinValue, MaxValue, static_cast<int>(bGraded));
        uBand = uValue;
    }
    aBands[uBand]++;
    uTotal++;
    const double d = uValue;
    dSum += d;
    dSumSquares += static_cast<double>(static_cast<uint64_t>(uValue) * uValue);
    uCount++;
    if (uValue != 0) {
        dSumNonZero += d;
        dSumSquaresNonZero += static_cast<double>(static_cast<uint64_t>(uValue) * uValue);
        uCountNonZero++;
    }
}

uint32_t TaskSummary::AssessTotal(uint32_t uBand) const
{
    if (uBand >= Bands)
        throw new QLXFatalError(TEXT("TaskSummary::AssessTotal()"), TEXT("Illegal Assessment: %d, %d-%d"),
                                static_cast<int>(uBand), MinValue, MaxValue);
    return aBands[uBand];
}

int TaskSummary::Mean() const noexcept
{
    return Rounded(dSum, uCount);
}

int TaskSummary::MeanNonZero() const noexcept
{
    return Rounded(dSumNonZero, uCountNonZero);
}

double TaskSummary::Deviation() const noexcept
{
    // The :: is needed: the plain name would find this member, which takes no arguments.
    return ::Deviation(dSum, dSumSquares, uCount);
}

double TaskSummary::DeviationNonZero() const noexcept
{
    return ::Deviation(dSumNonZero, dSumSquaresNonZero, uCountNonZero);
}

const wchar_t* TaskSummary::Legend(uint32_t uBand, const StudentCount& rCount)
{
    if (uBand >= std::size(tLegendMixed))
        throw new QLXFatalError(TEXT("TaskSummary::Legend()"), TEXT("uiAssessment>=NUMELEM(tLegendMixed)"));
    if (rCount.Graded() > 0 && rCount.Proficiency() > 0)
        return tLegendMixed[uBand];
    if (rCount.Graded() > 0)
        return tLegendGraded[uBand];
    return tLegendDigits[uBand];
}
