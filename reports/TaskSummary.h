// The tallies of one series of assessment values for a summary line: counts
// per band, count, mean and standard deviation, with and without the zeros,
// and the legend text of each band.
#pragma once

#include <cstdint>

class LUMTRAKTask;
class StudentCount;

class TaskSummary {
public:
    static constexpr uint32_t Bands = 6;
    static constexpr int MinValue = 0;
    static constexpr int MaxValue = 5;

    explicit TaskSummary(const LUMTRAKTask* pTask = nullptr) noexcept;
    virtual ~TaskSummary() = default;

    // One value of the task: a percentage for a graded task, else a digit 0 to 5.
    void Assess(uint32_t uValue, const LUMTRAKTask& rTask);
    uint32_t AssessTotal(uint32_t uBand) const;

    uint32_t Count() const noexcept { return uCount; }
    uint32_t CountNonZero() const noexcept { return uCountNonZero; }
    uint32_t Total() const noexcept { return uTotal; }
    bool IsGraded() const noexcept { return bGraded != 0; }
    // Rounded means and population deviations; callers ask only with a nonzero count.
    int Mean() const noexcept;
    int MeanNonZero() const noexcept;
    double Deviation() const noexcept;
    double DeviationNonZero() const noexcept;

    // The legend text of a band for a report that counted the given task kinds.
    static const wchar_t* Legend(uint32_t uBand, const StudentCount& rCount);

private:
    uint32_t aBands[Bands] = {};
    uint32_t uTotal = 0;
    uint8_t bGraded = 0;
    double dSum = 0;
    double dSumSquares = 0;
    uint32_t uCount = 0;
    double dSumNonZero = 0;
    double dSumSquaresNonZero = 0;
    uint32_t uCountNonZero = 0;
};
