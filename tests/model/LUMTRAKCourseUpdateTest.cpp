/*
 * Exercises the static steps of LUMTRAKCourseUpdate one at a time on courses built in memory,
 * without files or the progress hooks. The order of calls matters: LUMTRAKTaskMap::MapTasks sets
 * the links that CopyAssessments follows, and TaskListMarkFound sets the inactive marks that
 * TaskListDeleteUnused acts on. The segment and index steps stand alone. Results are read from the
 * courses themselves, from the returned counts and error lists, and from the recorded message
 * boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "model/LUMTRAKCourseUpdate.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTaskMap.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"
#include "tests/support/QLXTestSupport.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseUpdateTestFile {

namespace {

// Adds ownership of students and segments to the test course. The lists the code under test works
// on hold plain pointers, and the vectors here keep those objects alive.
struct Course : TestCourse {
    std::vector<std::unique_ptr<LUMTRAKStudent>> vOwnedStudents;
    std::vector<std::unique_ptr<LUMTRAKSeg>> vOwnedSegs;

    // Tasks have to be added first: AssessInit takes them from the course, and vValues is matched
    // to vTasks by position. A shorter list leaves the remaining tasks at their initial value, but
    // it must not be longer than vTasks.
    LUMTRAKStudent* StudentAdd(const wchar_t* pId, const wchar_t* pName, std::vector<uint32_t> vValues)
    {
        auto pData = std::make_unique<LUMTRAKStudent::Data>();
        std::memset(pData.get(), 0, sizeof(LUMTRAKStudent::Data));
        pData->tId.Set(pId);
        pData->tName.Set(pName);
        vOwnedStudents.push_back(std::make_unique<LUMTRAKStudent>(*this, *pData, nullptr, 0));
        LUMTRAKStudent* s = vOwnedStudents.back().get();
        // Must come before the values are set, since it creates the entry per task that Assess
        // looks up.
        s->AssessInit(*this);
        for (size_t i = 0; i < vValues.size(); ++i)
            s->Assess(vTasks[i]->Id())->ValueSetRaw(vValues[i]);
        vStudents.push_back(s);
        return s;
    }
    // Read through Value, so the modified bit does not disturb the comparison.
    std::vector<uint32_t> Values(const LUMTRAKStudent* s) const
    {
        std::vector<uint32_t> v;
        for (const LUMTRAKTask* t : vTasks)
            v.push_back(s->Assess(t->Id())->Value());
        return v;
    }
};

// Creates the application object once, for the tests that may need it in either order.
void App()
{
    if (pQLXApp == nullptr) {
        static TCHAR empty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
    }
}

TEST(LUMTRAKCourseUpdate, AssessmentsFollowMappedTasksAndMatchingStudents)
{
    Course tCurrent;
    tCurrent.TaskAdd(0, L"Math", true, true);
    tCurrent.TaskAdd(1, L"Sum");
    tCurrent.TaskAdd(2, L"Carry");
    tCurrent.TaskAdd(3, L"New one");
    Course tSource;
    // Ids and order differ from the current course, so tasks can only be matched by their path.
    // "Carry" is there twice, under ids 11 and 13.
    tSource.TaskAdd(10, L"Math", true, true);
    tSource.TaskAdd(11, L"Carry");
    tSource.TaskAdd(12, L"Sum");
    tSource.TaskAdd(13, L"Carry");

    // Same id, name differing only in case: copied.  Source 0 keeps the current 2.
    LUMTRAKStudent* a = tCurrent.StudentAdd(L"S1", L"Ann Lee", {0, 0, 0, 2});
    tSource.StudentAdd(L"s1", L"ANN LEE", {0, 3, 4, 0});
    // Same id, another name: reported, nothing copied.
    LUMTRAKStudent* b = tCurrent.StudentAdd(L"S2", L"Bob", {0, 0, 0, 0});
    tSource.StudentAdd(L"S2", L"Rob", {5, 5, 5, 5});
    // No such student in the source.
    tCurrent.StudentAdd(L"S3", L"Cy", {});
    // A current value the source lacks stays.
    a->Assess(1)->ValueSetRaw(6);
    // Id 12 is the source's "Sum". Its 4 becomes 0, so that a zero in the source meets the 6 in
    // the current course.
    tSource.vStudents[0]->Assess(12)->ValueSetRaw(0);

    // Without this call there would be no links and CopyAssessments could not pair the tasks.
    LUMTRAKTaskMap::MapTasks(tCurrent, tSource);
    std::vector<std::wstring> vErrors;
    size_t n = LUMTRAKCourseUpdate::CopyAssessments(tCurrent, tSource, vErrors);

    // "Carry" maps to two source tasks: reported, not copied.
    EXPECT_EQ((std::vector<uint32_t>{0, 6, 0, 2}), tCurrent.Values(a));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0}), tCurrent.Values(b));
    EXPECT_EQ(1u, n);  // the category; "Sum" kept its 6 over the source's 0
    ASSERT_EQ(4u, vErrors.size());
    EXPECT_EQ(0u, vErrors[0].find(L"Destination Task Mapped Too Many Times: '")) << vErrors[0];
    EXPECT_NE(std::wstring::npos, vErrors[0].find(L"Carry'"));
    EXPECT_EQ(0u, vErrors[1].find(L"Unmapped Destination Task: '")) << vErrors[1];
    EXPECT_EQ(L"Student Names Do Not Match: S2, Bob, Rob", vErrors[2]);
    EXPECT_EQ(L"Student Not Found: S3, Cy", vErrors[3]);
}

// The counterpart to the zero case: a nonzero source value replaces the current one, here 2 by 3,
// even though the current one is nonzero as well, and marks it modified.
TEST(LUMTRAKCourseUpdate, AssessmentOverwrittenByNonZeroSource)
{
    Course tCurrent;
    tCurrent.TaskAdd(0, L"Sum");
    Course tSource;
    tSource.TaskAdd(5, L"Sum");
    LUMTRAKStudent* a = tCurrent.StudentAdd(L"S1", L"Ann", {2});
    tSource.StudentAdd(L"S1", L"Ann", {3});
    LUMTRAKTaskMap::MapTasks(tCurrent, tSource);
    std::vector<std::wstring> vErrors;
    EXPECT_EQ(1u, LUMTRAKCourseUpdate::CopyAssessments(tCurrent, tSource, vErrors));
    EXPECT_EQ(3u, a->Assess(0)->Value());
    EXPECT_TRUE(a->Assess(0)->IsModified());
    EXPECT_TRUE(vErrors.empty());
}

TEST(LUMTRAKCourseUpdate, TaskListUpdateKeepsWhatIsFoundOrInUse)
{
    App();
    // Level 1 sets the third argument of TaskAdd, level 2 the fourth and level 0 neither. Ids
    // continue from the number of tasks already present. Link runs once, after the whole list is
    // there, because parents follow from the order of the tasks.
    auto build = [](Course& c, std::initializer_list<std::pair<const wchar_t*, int>> vTasks) {
        uint32_t u = static_cast<uint32_t>(c.vTasks.size());
        for (auto& [p, iLevel] : vTasks)
            c.TaskAdd(u++, p, iLevel == 1, iLevel == 2);
        LUMTRAKTaskMap::Link(c);
    };
    // The deletion callback takes the pointer out of the list only. It holds the course by
    // reference, and the task must be in the list, as erase does not accept the end iterator.
    auto remove = [](Course& c) {
        return [&c](LUMTRAKTask* t) { c.vTasks.erase(std::find(c.vTasks.begin(), c.vTasks.end(), t)); };
    };
    {
        // Every old task in the new list: nothing inactive, nothing deleted.
        Course tOld, tNew;
        build(tOld, {{L"Math", 2}, {L"Add", 1}, {L"Sum", 0}});
        build(tNew, {{L"MATH", 2}, {L"Add", 1}, {L"Sum", 0}, {L"Carry", 0}});
        QLXTestBoxes tBoxes;
        // Returns the number of old tasks found; the box also gives the count for the new list,
        // where "Carry" makes it 3 of 4.
        EXPECT_EQ(3u, LUMTRAKCourseUpdate::TaskListMarkFound(tOld, tNew));
        EXPECT_EQ(0u, LUMTRAKCourseUpdate::TaskListDeleteUnused(tOld, remove(tOld)));
        EXPECT_EQ(3u, tOld.vTasks.size());
        for (const LUMTRAKTask* t : tOld.vTasks)
            EXPECT_FALSE(t->IsInactive());
        ASSERT_EQ(2u, tBoxes.Count());
        EXPECT_EQ(TEXT("3 of 3 Old Tasks Found in New List\n3 of 4 New Tasks Found in Old List"), tBoxes.Shown()[0].tText);
        EXPECT_EQ(TEXT("0 Inactive Tasks With No Cross Walk (other than Segmentation) were Deleted"),
                  tBoxes.Shown()[1].tText);
    }
    {
        // Gone from the new list: deleted unless a student's work holds it;
        // a heading goes once its items have gone.
        Course tOld, tNew;
        build(tOld, {{L"Math", 2}, {L"Add", 1}, {L"Sum", 0}, {L"Worked", 0}, {L"Old", 1}, {L"Gone", 0}});
        build(tNew, {{L"Math", 2}, {L"Add", 1}, {L"Sum", 0}});
        // The 4 sits at index 3, "Worked", the one thing that keeps this task from being deleted.
        tOld.StudentAdd(L"S1", L"Ann", {0, 0, 0, 4, 0, 0});
        QLXTestBoxes tBoxes;
        EXPECT_EQ(3u, LUMTRAKCourseUpdate::TaskListMarkFound(tOld, tNew));
        EXPECT_TRUE(tOld.vTasks[3]->IsInactive());
        // The links run both ways, from the old task to the new one and back.
        EXPECT_EQ(tNew.vTasks[2], tOld.vTasks[2]->vChildren.at(0));
        EXPECT_EQ(tOld.vTasks[2], tNew.vTasks[2]->vChildren.at(0));
        // "Gone" and then its heading "Old", which has no items left: 2 deletions.
        EXPECT_EQ(2u, LUMTRAKCourseUpdate::TaskListDeleteUnused(tOld, remove(tOld)));
        std::vector<std::wstring> vLeft;
        for (const LUMTRAKTask* t : tOld.vTasks)
            vLeft.push_back(t->Description());
        EXPECT_EQ((std::vector<std::wstring>{L"Math", L"Add", L"Sum", L"Worked"}), vLeft);
    }
}

TEST(LUMTRAKCourseUpdate, SegmentsGetTheOldPrefixOnce)
{
    Course c;
    const wchar_t* vNames[] = {L"Fall", L"old_Fall", L"OLD_spring",
                               L"A123456789B123456789C123456789D123456789E123456789F123456789XYZ"};
    for (const wchar_t* p : vNames) {
        auto pData = std::make_unique<LUMTRAKSeg::Data>();
        std::memset(pData.get(), 0, sizeof(LUMTRAKSeg::Data));
        pData->tName.Set(p);
        c.vOwnedSegs.push_back(std::make_unique<LUMTRAKSeg>(c, *pData, nullptr, 0));
        c.vSegs.push_back(c.vOwnedSegs.back().get());
    }
    LUMTRAKCourseUpdate::SegmentsRenameOld(c);
    EXPECT_EQ(L"old_Fall", c.vSegs[0]->d.tName.Get());
    EXPECT_EQ(L"old_Fall", c.vSegs[1]->d.tName.Get());
    EXPECT_EQ(L"OLD_spring", c.vSegs[2]->d.tName.Get());
    std::wstring tLong = c.vSegs[3]->d.tName.Get();
    // 4 + 63 would be 67 characters; the name is cut at 63, so the prefix stays and the last four
    // characters are lost.
    EXPECT_EQ(63u, tLong.size());
    EXPECT_EQ(0u, tLong.find(L"old_A123"));
}

// The index must be below the number of tasks. With 4 tasks, 3 passes without a box, while 4 and 9
// give 0 and one box each, and 0 leaves no old tasks to work on.
TEST(LUMTRAKCourseUpdate, FirstNewTaskBeyondTheListIsCorrupt)
{
    App();
    QLXTestBoxes tBoxes;
    EXPECT_EQ(3u, LUMTRAKCourseUpdate::FirstNewTask(3, 4));
    EXPECT_EQ(0u, tBoxes.Count());
    for (size_t a : {size_t(4), size_t(9)}) {
        tBoxes.Clear();
        EXPECT_EQ(0u, LUMTRAKCourseUpdate::FirstNewTask(a, 4));
        ASSERT_EQ(1u, tBoxes.Count());
        EXPECT_EQ(TEXT("Corrupt Task List in File"), tBoxes.Shown()[0].tText);
    }
}

} // namespace

} // namespace LUMTRAKCourseUpdateTestFile
