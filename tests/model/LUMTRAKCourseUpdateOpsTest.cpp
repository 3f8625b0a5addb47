// The course object's updates from another course: assessments from a saved
// course, a task list replaced with its cross-walks kept, curriculum
// cross-walks merged, task ids from the service, and the service's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXApp.h"
#include "framework/files/QLXFileProgress.h"
#include "model/LUMGUID.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourseUpdate.h"
#include "model/LUMTRAKCurrElem.h"
#include "tests/model/CrossWalkTestCourse.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/support/QLXTestSupport.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseUpdateOpsTestFile {

namespace lumtrak_course_update_ops_test {

// What the progress and error-list front ends were given.
struct Seen {
    // Each vector holds the texts in the order the hooks were called, so the tests compare content
    // and order together.
    std::vector<std::wstring> vTitles;
    std::vector<std::wstring> vSteps;
    std::vector<std::wstring> vErrTitles;
    std::vector<std::wstring> vErrLines;
    // Counts only the calls that pass true; a call with false adds 0 and leaves no trace.
    int iWriteEnabled = 0;
    int iErrDone = 0;
};
// The hook lambdas capture nothing, so what they record has to live in a namespace-level object.
// SetUp resets it, and a test may reset it again to look at one step alone.
Seen gSeen;

// Fixture that puts recording hooks in place of the progress and error-list front ends for the
// length of one test. The setters hand back the hooks that were active, and TearDown puts exactly
// those back, so nothing of one test reaches the next. Message boxes are collected by tBoxes.
class UpdateOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object is created by whichever test comes first and kept afterwards, so
        // a second SetUp in the same process must not replace it. The empty command line is static
        // because the object outlives this function.
        if (pQLXApp == nullptr) {
            static TCHAR empty[1] = {0};
            pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
        }
        // Cleared before the hooks are installed, so counts and lists start from nothing.
        gSeen = Seen();
        QLXFileProgressHook p;
        p.pShow = [](const TCHAR* t, bool) { gSeen.vTitles.push_back(QLXStringToW(t)); };
        // The two numbers of a step are dropped. Only its text is kept, which is why a count such
        // as "1/6" can be checked only where it is part of the text.
        p.pStep = [](int, int, const TCHAR* t) { gSeen.vSteps.push_back(QLXStringToW(t)); };
        // The setter returns the hook it replaces; TearDown needs that value.
        tSavedProgress = QLXFileProgressHookSet(&p);
        QLXFileLogErrHook e;
        e.pTitle = [](const TCHAR* t) { gSeen.vErrTitles.push_back(QLXStringToW(t)); };
        e.pLine = [](const TCHAR* t) { gSeen.vErrLines.push_back(QLXStringToW(t)); };
        e.pWriteEnable = [](bool b) { gSeen.iWriteEnabled += b ? 1 : 0; };
        e.pDone = [] { ++gSeen.iErrDone; };
        tSavedLogErr = QLXFileLogErrHookSet(&e);
    }
    void TearDown() override
    {
        QLXFileProgressHookSet(&tSavedProgress);
        QLXFileLogErrHookSet(&tSavedLogErr);
    }
    // The texts of the boxes shown since the last Clear, oldest first, as wide strings whatever
    // TCHAR is.
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> v;
        for (const auto& r : tBoxes.Shown())
            v.push_back(QLXStringToW(r.tText));
        return v;
    }
    // Task descriptions in list order, so one comparison covers deletions, additions and
    // positions.
    static std::vector<std::wstring> Descriptions(const LUMTRAKCourse& c)
    {
        std::vector<std::wstring> v;
        for (const LUMTRAKTask* t : c.vTasks)
            v.push_back(t->Description());
        return v;
    }
    // The tasks of a new list appended after the separator, as the import does.
    static size_t Append(LUMTRAKCourse& rCourse, const LUMTRAKCourse& rNew)
    {
        // Taken before the loop: this is the index of the first appended task, and
        // UpdateTaskListCrossWalks needs it to tell the old part of the list from the new.
        const size_t iFirst = rCourse.vTasks.size();
        for (const LUMTRAKTask* q : rNew.vTasks) {
            // A copy of the data, so rNew stays as it was. The old record id is cleared and the
            // next id of rCourse is used, because both courses number their records independently
            // and ids could otherwise collide.
            LUMTRAKTask::Data d = q->d;
            d.uRecordId = 0;
            rCourse.Add(new LUMTRAKTask(rCourse.NextRecordId(), d));
        }
        return iFirst;
    }

    QLXTestBoxes tBoxes;
    QLXFileProgressHook tSavedProgress;
    QLXFileLogErrHook tSavedLogErr;
};

// Description of the task that UpdateTaskList leaves at the end of the old list; the new tasks go
// behind it.
const wchar_t kSeparator[] = L"***** New Task List Follows *****";

TEST_F(UpdateOpsTest, AssessmentsComeFromTheSavedSourceCourse)
{
    QLXTestTempDir tDir;
    const QLXString tPath = tDir / TEXT("older.lum");
    {
        // The course being saved lives only in this block, so it is gone before the same path is
        // opened again as the source.
        CrossWalkTestCourse s(tPath.c_str());
        s.Task(L"Math", LevelCategory);
        // "Carry" appears twice under the same parent, which makes its path ambiguous for the
        // mapping.
        for (const wchar_t* p : {L"Sum", L"Carry", L"Carry"})
            s.Task(p);
        LUMTRAKStudent* a = s.Student(L"s1", L"ANN LEE");
        LUMTRAKStudent* b = s.Student(L"S2", L"Rob");
        for (size_t i = 1; i < 4; ++i) {
            // Ann's values are 3, 4 and 5 for i = 1, 2 and 3, so a value copied from the wrong
            // task would show. Rob gets 5 everywhere, so a copy in spite of the other name would
            // show too.
            a->Assess(s.vTasks[i]->Id())->ValueSetRaw(static_cast<uint32_t>(2 + i));
            b->Assess(s.vTasks[i]->Id())->ValueSetRaw(5);
        }
        s.CloseFileHeldOpen();
        s.Save();
    }
    CrossWalkTestCourse c;
    c.Task(L"Math", LevelCategory);
    for (const wchar_t* p : {L"Sum", L"Carry", L"New one"})
        c.Task(p);
    LUMTRAKStudent* a = c.Student(L"S1", L"Ann Lee");
    LUMTRAKStudent* b = c.Student(L"S2", L"Bob");
    c.Student(L"S3", L"Cy");
    // "New one" has no counterpart in the source, so this 2 must survive the update.
    a->Assess(c.vTasks[3]->Id())->ValueSetRaw(2);

    // Gets no tasks or students here; what the update finds in it comes from the file.
    CrossWalkTestCourse tSource(tPath.c_str());
    c.UpdateAssessments(&tSource);

    struct Row {
        const LUMTRAKStudent* s;
        std::vector<uint32_t> vValues;
    };
    // Names differing in case only: copied.  "Carry" maps twice: left alone.
    // Another name: nothing copied.
    for (const Row& r : {Row{a, {0, 3, 0, 2}}, Row{b, {0, 0, 0, 0}}}) {
        // In task order, Ann ends with Math 0, Sum 3 from the source, Carry 0 and New one 2.
        std::vector<uint32_t> v;
        for (const LUMTRAKTask* t : c.vTasks)
            v.push_back(r.s->Assess(t->Id())->Value());
        EXPECT_EQ(r.vValues, v);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Update Assessments ..."}), gSeen.vErrTitles);
    EXPECT_EQ(1, gSeen.iWriteEnabled);
    EXPECT_EQ(1, gSeen.iErrDone);
    // Task problems come before student problems, each group in the order of the current course.
    // Bob's line gives the id, the current name and then the source's name.
    ASSERT_EQ(4u, gSeen.vErrLines.size());
    EXPECT_EQ(0u, gSeen.vErrLines[0].find(L"Destination Task Mapped Too Many Times: '")) << gSeen.vErrLines[0];
    EXPECT_NE(std::wstring::npos, gSeen.vErrLines[0].find(L"Carry'"));
    EXPECT_EQ(0u, gSeen.vErrLines[1].find(L"Unmapped Destination Task: '")) << gSeen.vErrLines[1];
    EXPECT_EQ(L"Student Names Do Not Match: S2, Bob, Rob", gSeen.vErrLines[2]);
    EXPECT_EQ(L"Student Not Found: S3, Cy", gSeen.vErrLines[3]);
    // The source's load steps first, then one step per current task.
    EXPECT_EQ((std::vector<std::wstring>{L"Math", L"0. Sum", L"0. Carry", L"0. New one", L"0. Carry", L"0. New one",
                                         L"Math", L"0. Sum", L"0. Carry", L"0. New one"}),
              gSeen.vSteps);
    // Only Ann's uniquely mapped tasks count: Sum, and also Math, where 0 meets 0. The number is
    // therefore 2 although a single value changed.
    EXPECT_EQ((std::vector<std::wstring>{L"Successful Assessment Updates: 2"}), Boxes());
    // The source is pruned and nothing points into it any more.
    EXPECT_TRUE(tSource.vTasks.empty());
    EXPECT_TRUE(tSource.vRecords.empty());
    for (const LUMTRAKTask* t : c.vTasks)
        EXPECT_TRUE(t->vChildren.empty());
}

TEST_F(UpdateOpsTest, TaskListUpdatePreparesTheOldList)
{
    CrossWalkTestCourse c;
    c.Task(L"Math", LevelCategory);
    c.Task(L"Add", LevelHeading);
    for (const wchar_t* p : {L"Sum", L"Gone", L"Worked"})
        c.Task(p);
    c.Levels<LUMTRAKSeg>(L"Fall");
    c.Levels<LUMTRAKSeg>(L"old_Spring");
    // A nonzero assessment is what protects "Worked"; without it the task would be deleted just
    // like "Gone".
    c.Student(L"S1", L"Ann")->Assess(c.FindTask(L"Worked")->Id())->ValueSetRaw(4);
    CrossWalkTestCourse n(TEXT("new.lum"));
    // Differs from "Math" in case only and still counts as the same task.
    n.Task(L"MATH", LevelCategory);
    n.Task(L"Add", LevelHeading);
    n.Task(L"Sum");
    n.Task(L"Carry");

    c.UpdateTaskList(&n, true);
    // "Gone" is deleted; a student's work keeps "Worked".
    EXPECT_EQ((std::vector<std::wstring>{L"Math", L"Add", L"Sum", L"Worked", kSeparator}), Descriptions(c));
    // The separator is heading and category at once and takes no children, so it cannot become the
    // parent of the tasks that follow it.
    const LUMTRAKTask* pSeparator = c.vTasks.back();
    EXPECT_TRUE(pSeparator->IsCategory() && pSeparator->IsHeading() && pSeparator->NoChildren());
    EXPECT_FALSE(pSeparator->IsInactive());
    // Not in the new list, so marked inactive, but not deleted.
    EXPECT_TRUE(c.FindTask(L"Worked")->IsInactive());
    EXPECT_FALSE(c.FindTask(L"Sum")->IsInactive());
    // The link of a found task points straight at the task object of the other course, so n has to
    // stay alive while these links are used.
    EXPECT_EQ(n.vTasks[2], c.FindTask(L"Sum")->vChildren.at(0));
    // Five tasks remain, as one was deleted and the separator added. The 3 are two segments and
    // one student, so the sum is 8 records.
    EXPECT_EQ(c.vTasks.size() + 3, c.vRecords.size()) << "the deleted task left the records too";
    // The prefix is added where it is absent; the second segment already has it and is not
    // prefixed twice.
    EXPECT_EQ(L"old_Fall", c.vSegs[0]->d.tName.Get());
    EXPECT_EQ(L"old_Spring", c.vSegs[1]->d.tName.Get());
    EXPECT_EQ((std::vector<std::wstring>{L"Verify Tasks in Original Task List ...",
                                         L"Remove Inactive Tasks with No Cross Walked Items ...",
                                         L"Transfer Cross Walks ..."}),
              gSeen.vTitles);
    // Found are Math, Add and Sum: 3 of the 5 old tasks and 3 of the 4 new ones, "Carry" being
    // new. Of the two inactive tasks only "Gone" was deleted.
    EXPECT_EQ(
        (std::vector<std::wstring>{L"3 of 5 Old Tasks Found in New List\n3 of 4 New Tasks Found in Old List",
                                   L"1 Inactive Tasks With No Cross Walk (other than Segmentation) were Deleted"}),
        Boxes());
}

TEST_F(UpdateOpsTest, CrossWalksMoveToTheNewTaskOfTheSamePath)
{
    CrossWalkTestCourse c;
    c.Task(L"Math", LevelCategory);
    c.Task(L"Add", LevelHeading);
    for (const wchar_t* p : {L"Sum", L"Diff", L"Carry"})
        c.Task(p);
    auto* pStd = c.Elem<LUMTRAKCurrElem>(L"Std");
    auto* pFall = c.Levels<LUMTRAKSeg>(L"Fall");
    LUMTRAKStudent* s = c.Student(L"S1", L"Ann");
    const uint32_t uSum = c.FindTask(L"Sum")->Id();
    const uint32_t uDiff = c.FindTask(L"Diff")->Id();
    // "Sum" has a curriculum value, a segment value and student work, "Diff" a curriculum value
    // and student work, and "Carry" nothing, so each outcome of the move has its own task.
    pStd->Find(uSum)->ValueSetRaw(2);
    pStd->Find(uDiff)->ValueSetRaw(1);
    pFall->Assess(uSum)->ValueSetRaw(1);
    s->Assess(uSum)->ValueSetRaw(3);
    s->Assess(uDiff)->ValueSetRaw(2);
    CrossWalkTestCourse n(TEXT("new.lum"));
    n.Task(L"Math", LevelCategory);
    n.Task(L"Add", LevelHeading);
    for (const wchar_t* p : {L"Sum", L"Diff", L"Carry"})
        n.Task(p);

    // All five old tasks are in the new list, so none is deleted. With the separator the list has
    // 6 entries, and Append returns 6.
    c.UpdateTaskList(&n, true);
    const size_t iFirst = Append(c, n);
    const LUMTRAKTask* pNewSum = c.FindTask(L"Sum", iFirst);
    const LUMTRAKTask* pNewDiff = c.FindTask(L"Diff", iFirst);
    // The new "Diff" already has student work of its own before the move, which creates the
    // conflict with the old value 2.
    s->Assess(pNewDiff->Id())->ValueSetRaw(4);
    // Drops what the first step reported, so the checks below see only the cross-walk step.
    tBoxes.Clear();
    gSeen = Seen();
    c.UpdateTaskListCrossWalks(iFirst, true);

    EXPECT_EQ(2u, pStd->Find(pNewSum->Id())->Value());
    // A moved value is marked as modified, though it was set raw without the mark on the old task.
    EXPECT_TRUE(pStd->Find(pNewSum->Id())->IsModified());
    EXPECT_EQ(0u, pFall->Assess(pNewSum->Id())->Value()) << "segments stay behind";
    EXPECT_EQ(3u, s->Assess(pNewSum->Id())->Value()) << "the student's work moves along";
    EXPECT_EQ(1u, pStd->Find(pNewDiff->Id())->Value());
    EXPECT_EQ(4u, s->Assess(pNewDiff->Id())->Value()) << "a nonzero value is never overwritten";
    // The old "Sum" goes; the old "Diff" keeps the assessment the new one
    // could not take; tasks without cross-walks were never moved.
    EXPECT_EQ((std::vector<std::wstring>{L"Math", L"Add", L"Diff", L"Carry", kSeparator, L"Math", L"Add", L"Sum",
                                         L"Diff", L"Carry"}),
              Descriptions(c));
    // The move is decided value by value: the student's 2 could not go and stays on the old task,
    // while the curriculum value has left it.
    EXPECT_EQ(2u, s->Assess(uDiff)->Value());
    EXPECT_EQ(0u, pStd->Find(uDiff)->Value());
    // "Diff" counts as moved although part of it stayed behind; "Sum" is the other.
    EXPECT_EQ((std::vector<std::wstring>{L"2 Active Original Tasks Had Their Cross Walks Moved"}), Boxes());
    EXPECT_EQ(
        (std::vector<std::wstring>{L"Remapping Tasks ...", L"Delete Original Tasks After Moving Cross Walks ..."}),
        gSeen.vTitles);
    // The 6 equals iFirst, the five old tasks and the separator.
    EXPECT_NE(gSeen.vSteps.end(), std::find(gSeen.vSteps.begin(), gSeen.vSteps.end(), L"1/6"));
}

// An index at or past the end of the list is reported as corrupt and treated as if there were no
// old tasks, so nothing is moved or deleted. Both the first invalid index, 4, and one further out,
// 9, are tried.
TEST_F(UpdateOpsTest, FirstNewTaskBeyondTheListMovesNothing)
{
    CrossWalkTestCourse c;
    // The same two paths appear twice, so a valid index of 2 would give the value on the first
    // "Sum" somewhere to go.
    c.Task(L"Math", LevelCategory);
    c.Task(L"Sum");
    c.Task(L"Math", LevelCategory);
    c.Task(L"Sum");
    auto* pStd = c.Elem<LUMTRAKCurrElem>(L"Std");
    pStd->Find(c.vTasks[1]->Id())->ValueSetRaw(2);
    for (size_t a : {c.vTasks.size(), c.vTasks.size() + 5}) {
        tBoxes.Clear();
        c.UpdateTaskListCrossWalks(a, true);
        EXPECT_EQ((std::vector<std::wstring>{L"Corrupt Task List in File",
                                             L"0 Active Original Tasks Had Their Cross Walks Moved"}),
                  Boxes());
        EXPECT_EQ(4u, c.vTasks.size());
        EXPECT_EQ(2u, pStd->Find(c.vTasks[1]->Id())->ValueRaw());
        EXPECT_EQ(0u, pStd->Find(c.vTasks[3]->Id())->ValueRaw());
    }
}

TEST_F(UpdateOpsTest, CurriculumCrossWalksMergeWithinOneStandard)
{
    CrossWalkTestCourse c;
    for (const wchar_t* p : {L"T0", L"T1", L"T2"})
        c.Task(p);
    struct Row {
        const wchar_t* pSubject;
        const wchar_t* pStrand;
        const wchar_t* pStandard;
        const wchar_t* pDescription;
        std::vector<uint8_t> vBefore;
        std::vector<uint8_t> vAfter;
    };
    // Elements merge when subject, strand and standard agree, ignoring case. Where one of them has
    // a nonzero value, the others with 0 receive 0x81, that is 1 plus the modified bit 0x80, not
    // the other's number. Row 0 thus gets 0x81 for T1 although row 1 holds 2 there. Values that
    // were nonzero before stay unchanged.
    const Row kRows[] = {
        {L"Math", L"A", L"1", L"Add", {1, 0, 0}, {1, 0x81, 0x81}},
        {L"MATH", L"a", L"1", L"add ", {0, 2, 0}, {0x81, 2, 0x81}},  // same description: no report
        {L"Math", L"A", L"1", L"Sum", {0, 0, 3}, {0x81, 0x81, 3}},
        {L"Math", L"A", L"2", L"Other", {0, 5, 0}, {0, 5, 0}},       // another standard
        {L"Science", L"A", L"1", L"Add", {0, 0, 7}, {0, 0, 7}},      // another subject
    };
    std::vector<LUMTRAKCurrElem*> vElems;
    for (const Row& r : kRows) {
        auto* e = c.Elem<LUMTRAKCurrElem>(r.pDescription);
        e->d.tSubject.Set(r.pSubject);
        e->d.tStrand.Set(r.pStrand);
        e->d.tStandard.Set(r.pStandard);
        for (size_t i = 0; i < c.vTasks.size(); ++i)
            e->Find(c.vTasks[i]->Id())->ValueSetRaw(r.vBefore[i]);
        vElems.push_back(e);
    }
    // Spelled unlike any row, to show that the subject is compared without regard to case.
    c.UpdateCurriculumCrossWalk(L"math");
    for (size_t k = 0; k < vElems.size(); ++k) {
        std::vector<uint8_t> v;
        for (const LUMTRAKTask* t : c.vTasks)
            v.push_back(static_cast<uint8_t>(vElems[k]->Find(t->Id())->ValueRaw()));
        EXPECT_EQ(kRows[k].vAfter, v) << k;
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Update Curriculum CrossWalk ..."}), gSeen.vErrTitles);
    // One entry per merged standard, starting with the subject as the caller spelled it, then the
    // descriptions that differ. "add " is taken as equal to "Add" and does not appear.
    EXPECT_EQ((std::vector<std::wstring>{L"math,A.1,\r\nAdd\r\nSum"}), gSeen.vErrLines);
    EXPECT_EQ(1, gSeen.iWriteEnabled);
    EXPECT_EQ(1, gSeen.iErrDone);
}

// Stands in for the availability check through the static function pointer, so the test does not
// depend on a network.
bool NotConnected()
{
    return false;
}

TEST_F(UpdateOpsTest, TaskIdsWithoutTheServiceAndScrambling)
{
    CrossWalkTestCourse c;
    // An id set beforehand shows that a refused update does not erase what is there.
    c.Task(L"Math", LevelCategory)->d.wGUIDInternet.Set(L"old-math");
    c.Task(L"Sum");
    // The pointer is shared by the whole process, so the earlier function is kept and put back
    // before the checks.
    auto pSaved = LUMTRAKCourseUpdate::pInternetAvailable;
    LUMTRAKCourseUpdate::pInternetAvailable = &NotConnected;
    int iCalls = 0;
    ExpectFatal([&] { c.UpdateGUIDInternet(L"127.0.0.1", [&](size_t, size_t, LUMTRAKTask*) { ++iCalls; }); },
                TEXT("LUMTRAKCourse::UpdateGUIDInternet()"), TEXT("LUMGUID is not Available"));
    LUMTRAKCourseUpdate::pInternetAvailable = pSaved;
    // The availability check comes before the work: no callback ran, no id changed and, as pParent
    // shows, the tasks were not linked either.
    EXPECT_EQ(0, iCalls);
    EXPECT_EQ(L"old-math", c.vTasks[0]->d.wGUIDInternet.Get());
    EXPECT_EQ(L"", c.vTasks[1]->d.wGUIDInternet.Get());
    EXPECT_EQ(nullptr, c.vTasks[1]->pParent);

    ExpectFatal([&] { c.ScrambleStudents(); }, TEXT("LUMTRAKCourse::ScrambleStudents()"), TEXT("Not Implemented"));
}

TEST(LUMTRAKConfigurationGUID, ServiceSettingsReachTheClient)
{
    // The client's settings are one shared object that Read overwrites. The copy taken here is
    // written back on the last line; the test uses EXPECT throughout, so a failed check does not
    // skip that.
    const LUMGUIDSettings tKept = LUMGUIDSettings::Current();
    const LUMGUIDSettings tDefault;
    // A configuration that was never read must already agree with the client's built-in defaults.
    LUMTRAKConfiguration tBuilt;
    EXPECT_EQ(tDefault.tHost, QLXStringToW(tBuilt.tGUIDHost));
    EXPECT_EQ(tDefault.iPort, tBuilt.uGUIDPort);
    EXPECT_EQ(static_cast<uint32_t>(tDefault.iTries), tBuilt.uGUIDTries);

    LUMTRAKSettingsSandbox world;
    QLXTestBoxes tBoxes;
    world.MakeFolder(world.Program() + TEXT("\\Data\\TaskList"));
    LUMTRAKConfiguration settings;
    // No users file has been written yet, so Read has to hand the defaults on to the client.
    settings.Read();
    EXPECT_EQ(tDefault.tHost, LUMGUIDSettings::Current().tHost);
    EXPECT_EQ(tDefault.iPort, LUMGUIDSettings::Current().iPort);
    EXPECT_EQ(tDefault.iTries, LUMGUIDSettings::Current().iTries);

    world.WriteText(world.Program() + TEXT("\\LUMTRAKUsers.ini"),
                    "[Default]\r\nGUIDHost=127.0.0.1\r\nGUIDPort=8080\r\nGUIDTries=3\r\n");
    // The same object is read a second time, so values from the file must replace those of the
    // first Read, both in the configuration and in the client.
    settings.Read();
    EXPECT_STREQ(TEXT("127.0.0.1"), settings.tGUIDHost);
    EXPECT_EQ(L"127.0.0.1", LUMGUIDSettings::Current().tHost);
    EXPECT_EQ(8080, LUMGUIDSettings::Current().iPort);
    EXPECT_EQ(3, LUMGUIDSettings::Current().iTries);
    EXPECT_EQ(0u, tBoxes.Count());
    LUMGUIDSettings::Current() = tKept;
}

} // namespace lumtrak_course_update_ops_test

using namespace lumtrak_course_update_ops_test;

} // namespace LUMTRAKCourseUpdateOpsTestFile
