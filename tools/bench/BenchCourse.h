// The benchmark courses: a seeded generator of courses as instructors keep
// them, built through the model, in two sizes (typical and large), and a
// digest over what a save and load must keep.
//
// The same seed and sizes always give the same course, so every benchmark
// that starts from one measures the same content.  The course is built in
// memory only; save it where the benchmark wants the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "framework/core/QLXStr.h"
#include "model/LUMTRAKCourse.h"

namespace lumbench {

struct BenchSizes {
    std::size_t nTasks, nStudents, nAsgn, nElems;
};

// 250 tasks, 35 students, 300 standards elements.
extern const BenchSizes kBenchTypical;
// 3,000 tasks, 200 students, 2,000 standards elements.
extern const BenchSizes kBenchLarge;
constexpr unsigned kBenchSeed = 20;

// Words, codes and GUIDs from one seeded sequence.
class BenchGenerator {
public:
    explicit BenchGenerator(unsigned uSeed) : rng(uSeed) {}

    std::uint32_t Below(std::uint32_t n) { return n ? static_cast<std::uint32_t>(rng() % n) : 0; }
    bool Chance(std::uint32_t uPercent) { return Below(100) < uPercent; }
    std::wstring Words(std::uint32_t uMin, std::uint32_t uMax);
    std::wstring Code(const wchar_t* pPrefix, std::uint32_t u);
    std::wstring Guid();

private:
    std::mt19937 rng;
};

// A course that shows no progress and prunes its records when it goes.
struct BenchCourse : LUMTRAKCourse {
    explicit BenchCourse(const QLXString& t) : LUMTRAKCourse(t.c_str()) { ShowProgressSet(false); }
    ~BenchCourse() override { Prune(); }
};

// Fills an empty course: tasks under categories and headings with
// descriptions of realistic lengths, students with an assessment of most
// tasks and a grade of most assignments, assignments and standards elements
// cross-walked to a few tasks each.
void BenchCourseBuild(LUMTRAKCourse& c, const BenchSizes& s, unsigned uSeed = kBenchSeed);

// A new course at tPath (not saved) holding the generated content.
std::unique_ptr<BenchCourse> BenchCourseMake(const QLXString& tPath, const BenchSizes& s,
                                             unsigned uSeed = kBenchSeed);

// FNV-1a over what a load must give back: texts, record ids and values,
// each value taken through its record's lookup by task, not its writer.
std::uint64_t BenchCourseDigest(const LUMTRAKCourse& c);
// Two training plans added to a built course, as the archive's courses have them.
void BenchCourseTrainingPlans(LUMTRAKCourse& c);

// The performance counter in seconds.
double BenchSeconds();

// The report data object cdo32.dll beside the program: registered
// (bRegister) or removed for the run.
bool BenchDataObject(bool bRegister);

} // namespace lumbench
