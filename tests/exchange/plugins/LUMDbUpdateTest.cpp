// The database updates over a scripted plug-in, and the assignment rules and
// grade calculations without one, on the open course of the main window
// ("Plug - P1" of Mary Jones): two student sets, two students, three
// assignments weighted to a graded task, a rule.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "exchange/plugins/LUMDbHost.h"
#include "exchange/plugins/LUMPlugInHosts.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgPanesInstall.h"
#include "shell/mainwindow/DlgCommands.h"
#include "tests/exchange/plugins/LUMPlugInTestSupport.h"
#include "undo/LUMUndoInstall.h"
#include "tests/model/CrossWalkTestCourse.h"
#include "tests/panes/PaneUndoOracle.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

using plugintest::PlugIns;

namespace {

// A stored grade is a uint32_t, so the two states without a number use codes far above a
// percentage. GradeOf gives kEx for an excused assignment and kNG for one without a grade. In
// decimal kEx is 1073741825, the number that one record below reports as if it were a grade.
constexpr uint32_t kEx = 0x40000001;
constexpr uint32_t kNG = 0x40000002;

// Runs as the callback of TaskCourseWrite. FindTask is used without a null check, so the names
// here must match the items listed in SetUp. The expected numbers in the tests follow from the
// weights, years and titles set here.
void CourseMore(CrossWalkTestCourse& c)
{
    for (const wchar_t* p : {L"Goggles", L"Bench"})
        c.FindTask(p)->d.bGraded = 1;
    c.Student(L"A1", L"Ann Lee");
    c.Student(L"B2", L"Bo Chan");
    // The sets come back in the section text handed to the plug-in as id, year and school year:
    // the first reads "WELD-1/1/2008;". A change here changes that expectation too.
    for (auto [pId, uYear, iAcad] : {std::tuple{L"WELD-1", 1u, 2008}, std::tuple{L"WELD-2", 2u, 2009}}) {
        LUMTRAKStudSet::Data d{};
        d.tCourseId.Set(pId);
        d.eYear = uYear;
        d.iAcadYear = iAcad;
        c.Add(new LUMTRAKStudSet(c, d));
    }
    const LUMTRAKTask* pGoggles = c.FindTask(L"Goggles");
    // One counter serves as the order and as the weight on Goggles. It goes up by 2, so Q1 gets 1,
    // Q2 gets 3 and L3 gets 5.
    uint32_t uWeight = 1;
    for (const wchar_t* pId : {L"Q1", L"Q2", L"L3"}) {
        auto* p = c.Elem<LUMTRAKAsgnElem>(std::wstring(L"Work ") + pId);
        p->d.tId.Set(pId);
        p->d.uOrder = uWeight;
        p->d.tSummarizeTitle.Set(std::wstring(L"Title ") + pId);
        p->d.bSummarize = 1;
        p->AsgnRef(pGoggles->Id())->ValueSet(uWeight);
        uWeight += 2;
    }
    // No assignment id above begins with "N", so the rule matches nothing in the course as
    // written. The tests make it apply by renaming L3 to "N3" or by reporting a new "N1"; a match
    // brings weight 7 on Bench and the title.
    auto* pRule = c.Elem<LUMTRAKRuleElem>(L"N");
    pRule->d.uType = LUMTRAKRuleElem::TypeBeginsWith;
    pRule->d.bSummarize = 1;
    pRule->d.tSummarizeTitle.Set(L"New work");
    pRule->RuleRef(c.FindTask(L"Bench")->Id())->ValueSet(7);
}

// Zeroing the whole record first leaves the fields not set here at 0 instead of undefined. That
// works while the record is plain data, without members that own memory. The entry date is a fixed
// 11 that the student test looks for.
LUMDbStudentRecord StudentRecord(const wchar_t* pId, const wchar_t* pName, uint32_t dtLast)
{
    LUMDbStudentRecord r;
    std::memset(&r, 0, sizeof(r));
    r.tId.Set(pId);
    r.tName.Set(pName);
    r.dtEntry = 11;
    r.dtLastImported = dtLast;
    return r;
}

// The description repeats the id exactly as passed. Records "q2" and "Q2" for one assignment
// therefore carry "School q2" and "School Q2", and the stored text tells which of them it came
// from.
LUMDbCurrRecord CurrRecord(const wchar_t* pId, uint32_t uOrder, uint32_t dtDue)
{
    LUMDbCurrRecord r;
    std::memset(&r, 0, sizeof(r));
    r.tId.Set(pId);
    r.tDescription.Set(std::wstring(L"School ") + pId);
    r.tCategory.Set(L"Labs");
    r.uOrder = uOrder;
    r.dtDueDate = dtDue;
    return r;
}

// With both flags at their default of 0 the record is a plain number. The flags do not depend on
// d, so one record can carry a number, "no grade" and "excused" together.
LUMDbGrade Grade(const wchar_t* pStudent, const wchar_t* pAsgn, double d, uint8_t bNoGrade = 0, uint8_t bEx = 0)
{
    LUMDbGrade g;
    g.tStudentId = pStudent;
    g.tAsgnId = pAsgn;
    g.dGrade = d;
    g.bNoGrade = bNoGrade;
    g.bExcused = bEx;
    return g;
}

} // namespace

// SetUp writes the course file anew for each test. A test then calls WithPlugIn or WithoutPlugIn,
// which load the plug-in hosts first and open the course afterwards, and passes its checks as a
// lambda that gets the open course.
class DbUpdateTest : public dlgtest::MainWindowCourseTest {
protected:
    // The base goes first because the course file is written below its pData folder.
    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        DlgPanesInstall();
        lumnavtest::TaskCourseWrite(*pData / TEXT("2007\\jones\\60606.lum"),
                        {{'C', L"Safety"}, {'H', L"Shop"}, {'I', L"Goggles"}, {'I', L"Bench"}}, &CourseMore, L"Plug",
                        L"P1");
    }
    // Reverse order of the setup: the plug-ins go first, while the configuration they were loaded
    // with is still there.
    void TearDown() override
    {
        pPlugIns.reset();
        dlgtest::MainWindowCourseTest::TearDown();
    }

    // The test plug-in loaded and active; fScript fills its script before the course opens.
    void WithPlugIn(const std::function<void(LUMDbTestScript&)>& fScript,
                    const std::function<void(DlgLUMTRAK&, LUMNavCourse*, LUMTRAKCourse&, LUMDbTestScript&)>& fBody)
    {
        // In each pair the first name is the test library to copy and the second is the name of
        // the copy.
        pPlugIns = std::make_unique<PlugIns>(plugintest::Copies{{TEXT("lumdbtest.dll"), TEXT("lumdbtest.dll")}});
        pPlugIns->Load(*pLUMTRAKConfiguration);
        ::lstrcpy(pLUMTRAKConfiguration->tDatabase, TEXT("Test Database"));
        // This refers to the script of the loaded library, so it may be used only while pPlugIns
        // keeps that library. The fresh script assigned next drops what an earlier round of the
        // same test recorded.
        LUMDbTestScript& r = PlugIns::Db();
        r = LUMDbTestScript();
        // 0x1C sets bits 2, 3 and 4 and leaves bits 0 and 1 clear.
        r.uFlags = 0x1C;
        if (fScript)
            fScript(r);
        WithCourse(TEXT("Mary Jones"), TEXT("Plug - P1"),
                   [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) { fBody(dlg, pNode, *pNode->Course(), r); });
    }
    void WithoutPlugIn(const std::function<void(DlgLUMTRAK&, LUMNavCourse*, LUMTRAKCourse&)>& fBody)
    {
        // The hosts go through their normal load on a folder without libraries, so the tests see
        // the state of a program that found no plug-in.
        pPlugIns = std::make_unique<PlugIns>(plugintest::Copies{});
        pPlugIns->Load(*pLUMTRAKConfiguration);
        LUMPlugInHostsSetUp();
        WithCourse(TEXT("Mary Jones"), TEXT("Plug - P1"),
                   [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) { fBody(dlg, pNode, *pNode->Course()); });
    }

    // Held by the fixture and not by WithPlugIn, so the libraries stay until TearDown, or until
    // another call in the same test replaces them.
    std::unique_ptr<PlugIns> pPlugIns;
};

namespace {

// Gives the raw value, which can be kEx or kNG. The student and the assignment must exist: the
// pointers are not checked, so a wrong id crashes instead of failing an expectation.
uint32_t GradeOf(LUMTRAKCourse& c, const wchar_t* pStudent, const wchar_t* pAsgn)
{
    return c.FindStudent(pStudent)->AssessGrade(c.FindAsgnElem(pAsgn)->Id())->Value();
}

// The search does not stop at a match, so of two tasks with the same description the last one
// counts. Without a match pT stays null and the last line fails, so the description must exist.
uint32_t AssessOf(LUMTRAKCourse& c, const wchar_t* pStudent, const wchar_t* pTask)
{
    const LUMTRAKTask* pT = nullptr;
    for (const LUMTRAKTask* p : c.vTasks)
        if (p->Description() == pTask)
            pT = p;
    return c.FindStudent(pStudent)->Assess(pT->Id())->Value();
}

} // namespace

TEST_F(DbUpdateTest, NoUpdateRunsOnOpenOutsideTheCurrentYear)
{
    // Every year of the data-warehouse edition is a past one.
    WithPlugIn([](LUMDbTestScript& r) { r.uOnOpen = 7; },
               [](DlgLUMTRAK&, LUMNavCourse* pNode, LUMTRAKCourse&, LUMDbTestScript& r) {
                   // An update that asks the plug-in for records leaves an entry in vSections, so
                   // an empty list means that it was not asked. This check covers the opening of
                   // the course, the one below the direct call.
                   EXPECT_TRUE(r.vSections.empty());
                   lumtrak7UpdateOnOpen(*pLUMTRAKConfiguration, pNode, false);
                   EXPECT_TRUE(r.vSections.empty());
               });
}

TEST_F(DbUpdateTest, StudentsReportedUnreportedAndNew)
{
    struct Case {
        const char* pName;
        // Names the build that throws: 1 is the students', 2 the grades' and 3 the curriculum's,
        // while 0 lets them run through.
        int iThrowIn;
    } cases[] = {{"Build throws", 1}, {"delivered", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        WithPlugIn(
            [&](LUMDbTestScript& r) {
                r.iThrowIn = k.iThrowIn;
                // "a1" is the existing A1 in another case, with a very early date of 1. C3 is new.
                // X sits at index 2, the index given to iNullIndex, and must not become a student.
                // B2 is not reported.
                r.vStudents = {StudentRecord(L"a1", L"Ann Lee-Ray", 1), StudentRecord(L"C3", L"Cy Moss", 4242),
                               StudentRecord(L"X", L"", 0)};
                r.iNullIndex = 2;
            },
            [&](DlgLUMTRAK&, LUMNavCourse* pNode, LUMTRAKCourse& c, LUMDbTestScript& r) {
                // Both values are read ahead of the update because it can move them. The header's
                // next record id is the one that C3 must carry afterwards.
                const uint32_t dtAnn = c.FindStudent(L"A1")->d.dtLastImported;
                const uint32_t uNext = c.hdr.Course.uNextRecordId;
                QLXTestBoxes boxes;
                plugintest::ErrorListAnswer answer;
                lumtrak7UpdateStudents(*pLUMTRAKConfiguration, pNode, true);
                answer.Stop();
                // An ASSERT inside a lambda returns from that lambda alone, so after a failure the
                // loop still goes on to the next case.
                ASSERT_EQ(r.vSections.size(), 1u);
                EXPECT_EQ(r.vSections[0], L"WELD-1/1/2008;WELD-2/2/2009;");
                if (k.iThrowIn != 0) {
                    EXPECT_EQ(c.vStudents.size(), 2u);
                    // B2 is not among the reported students and turns inactive when the update
                    // succeeds. Finding both students active shows that the failure came before
                    // the first change.
                    for (const LUMTRAKStudent* p : c.vStudents)
                        EXPECT_EQ(p->d.bInactive, 0) << "no student changes";
                    // Guards the two indexes below. The plug-in's own text is shown first, the
                    // program's message second.
                    ASSERT_GE(boxes.Count(), 2u);
                    EXPECT_EQ(boxes.Shown()[0].tText.find(TEXT("School server refused: students")) != QLXString::npos,
                              true) << "the plug-in's error is shown";
                    EXPECT_EQ(boxes.Shown()[1].tText, QLXString(TEXT("Unable to update students")));
                    EXPECT_EQ(r.vResets, std::vector<int>{0});
                    return;
                }
                const LUMTRAKStudent* pAnn = c.FindStudent(L"A1");
                EXPECT_EQ(pAnn->d.tName.Get(), L"Ann Lee-Ray");
                EXPECT_EQ(pAnn->d.dtEntry, 11u);
                EXPECT_EQ(pAnn->d.dtLastImported, dtAnn) << "an earlier date does not move it back";
                EXPECT_EQ(pAnn->d.bInactive, 0);
                EXPECT_EQ(c.FindStudent(L"B2")->d.bInactive, 1) << "not reported";
                const LUMTRAKStudent* pCy = c.FindStudent(L"C3");
                ASSERT_NE(pCy, nullptr);
                EXPECT_EQ(pCy->d.dtLastImported, 4242u);
                EXPECT_EQ(pCy->d.uRecordId, uNext);
                // A new student needs an entry for each task and each assignment at once, because
                // code such as GradeOf reads through these pointers without a check.
                for (const LUMTRAKTask* p : c.vTasks)
                    EXPECT_NE(pCy->Assess(p->Id()), nullptr);
                for (const LUMTRAKAsgnElem* p : c.vAsgnElems)
                    EXPECT_NE(pCy->AssessGrade(p->Id()), nullptr);
                // Ann, Bo and Cy. Bo stays in the course though inactive, and the null entry added
                // nobody.
                EXPECT_EQ(c.vStudents.size(), 3u);
                // The delivered records are given back to the plug-in exactly once.
                EXPECT_EQ(r.nFree, 1);
            });
    }
}

TEST_F(DbUpdateTest, GradesAreStoredAsReportedAndBadValuesAreNot)
{
    QLXTestTempDir dir;
    QLXWinFile trace;
    // The open file is lent to one record through pTrace. It has to stay open until the update has
    // run, and is closed before it is read back.
    trace.Open((dir / TEXT("trace.txt")).c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    WithPlugIn(
        [&](LUMDbTestScript& r) {
            // In order: a number with both flags set; ids in another case with a fraction, where
            // 87.9 is cut to 87 and not rounded; NaN; a negative number; the number equal to kEx;
            // an unknown student; a plain "no grade". The indexes 5 and 6 below count from 0, so a
            // record put in before them shifts both.
            r.vGrades = {Grade(L"A1", L"Q1", 50, 1, 1),
                         Grade(L"a1", L"q2", 87.9),
                         Grade(L"B2", L"Q1", std::numeric_limits<double>::quiet_NaN()),
                         Grade(L"B2", L"Q2", -5),
                         Grade(L"A1", L"L3", 1073741825.0),
                         Grade(L"Z9", L"Q1", 70),
                         Grade(L"B2", L"Q2", 0, 1)};
            r.vGrades[5].pTrace = &trace;
            r.vGrades[6].tMessage = L"Bo has a make-up test";
            // This grade comes through the callback instead of the list, and the host's answer to
            // it lands in vCallbackResults.
            r.vCallbackGrades = {Grade(L"B2", L"L3", 55)};
        },
        [&](DlgLUMTRAK&, LUMNavCourse* pNode, LUMTRAKCourse& c, LUMDbTestScript& r) {
            // A grade from before the update. The NaN reported for it is refused, yet the 64 does
            // not survive either: the check below finds "no grade".
            c.FindStudent(L"B2")->AssessGrade(c.FindAsgnElem(L"Q1")->Id())->ValueSet(64);
            plugintest::ErrorListAnswer answer;
            lumtrak7UpdateGrades(*pLUMTRAKConfiguration, pNode);
            const std::vector<std::wstring> vLines = answer.Stop();
            EXPECT_EQ(GradeOf(c, L"A1", L"Q1"), kEx) << "excused wins over no grade";
            EXPECT_EQ(GradeOf(c, L"A1", L"Q2"), 87u);
            EXPECT_EQ(GradeOf(c, L"B2", L"Q1"), kNG) << "NaN is not stored";
            EXPECT_EQ(GradeOf(c, L"B2", L"Q2"), kNG);
            EXPECT_EQ(GradeOf(c, L"A1", L"L3"), kNG) << "1073741825 is not the excused code";
            EXPECT_EQ(GradeOf(c, L"B2", L"L3"), 55u) << "reported through the callback";
            EXPECT_EQ(r.vCallbackResults, std::vector<bool>{true});
            // Each refused value gives one line, in the order of the records. The unknown student
            // Z9 gives none here. The last line is the message of record 6, which is listed
            // although nothing is wrong with its grade.
            std::vector<std::wstring> vWant = {L"Grade not stored, Student: 'B2', Assignment: 'Q1'",
                                               L"Grade not stored, Student: 'B2', Assignment: 'Q2'",
                                               L"Grade not stored, Student: 'A1', Assignment: 'L3'",
                                               L"Bo has a make-up test"};
            EXPECT_EQ(vLines, vWant);
            // Goggles: Q1 (weight 1) excused, Q2 (weight 3) 87, L3 (weight 5) no grade.
            EXPECT_EQ(AssessOf(c, L"A1", L"Goggles"), 87u);
            // Bo has a number for L3 alone, so the mean is 55 * 5 / 5 = 55. The test does not call
            // the calculation itself, so the update must have run it.
            EXPECT_EQ(AssessOf(c, L"B2", L"Goggles"), 55u);
        });
    trace.Close();
    const std::string bytes = QLXTestReadFile(dir / TEXT("trace.txt"));
    // The trace holds two bytes per character, the low one first: 0x51 0x00 becomes "Q". The casts
    // to unsigned char keep bytes from 0x80 up from turning negative, and the loop condition drops
    // an odd last byte.
    std::wstring tTrace;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        tTrace += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    // ",element(Q1),student(Z9)": the element found, the student not.
    EXPECT_NE(tTrace.find(L"(Q1),"), std::wstring::npos) << QLXTestNarrow(tTrace.c_str());
    EXPECT_NE(tTrace.find(L"(Z9)"), std::wstring::npos) << QLXTestNarrow(tTrace.c_str());
}

TEST_F(DbUpdateTest, AFailedBuildLosesNoGradeAndNoSummaryTitle)
{
    for (int iThrowIn : {2, 3}) {
        SCOPED_TRACE(iThrowIn);
        WithPlugIn(
            [&](LUMDbTestScript& r) {
                r.iThrowIn = iThrowIn;
                // 12 and 13 differ from the 91 set below, so a grade stored in spite of the
                // failure would show.
                r.vGrades = {Grade(L"A1", L"Q1", 12)};
                r.vCallbackGrades = {Grade(L"A1", L"Q2", 13)};
                r.vCurr = {CurrRecord(L"Q1", 1, 1)};
            },
            [&](DlgLUMTRAK&, LUMNavCourse* pNode, LUMTRAKCourse& c, LUMDbTestScript&) {
                c.FindStudent(L"A1")->AssessGrade(c.FindAsgnElem(L"Q1")->Id())->ValueSet(91);
                // The assessments as the calculation leaves them, so only the update differs.
                lumtrak7UpdateGradesCalculations(pNode);
                // The snapshot covers the whole saved course, so it also catches changes that the
                // single checks below do not look at.
                const std::string sBefore = paneundo::CourseSaved(c);
                QLXTestBoxes boxes;
                plugintest::ErrorListAnswer answer;
                if (iThrowIn == 2)
                    lumtrak7UpdateGrades(*pLUMTRAKConfiguration, pNode);
                else
                    lumtrak7UpdateCurriculum(*pLUMTRAKConfiguration, pNode);
                answer.Stop();
                // The last box is the program's message, since the plug-in's own error is shown
                // before it.
                EXPECT_EQ(boxes.Shown().back().tText,
                          QLXString(iThrowIn == 2 ? TEXT("Unable to update grades") : TEXT("Unable to update curriculum-1")));
                EXPECT_EQ(GradeOf(c, L"A1", L"Q1"), 91u);
                // A curriculum update that succeeds empties this title, as the next test shows.
                // Finding it intact means that nothing was reset ahead of the build that failed.
                EXPECT_EQ(c.FindAsgnElem(L"Q2")->d.tSummarizeTitle.Get(), L"Title Q2");
                // The comparison sits inside EXPECT_TRUE, so a failure does not print both saved
                // courses.
                EXPECT_TRUE(paneundo::CourseSaved(c) == sBefore) << "the course saves as before";
            });
    }
}

TEST_F(DbUpdateTest, TheCurriculumTakesTheReportedAssignmentsInTheirOrder)
{
    WithPlugIn(
        [](LUMDbTestScript& r) {
            // "q2" and "Q2" are one assignment reported twice with different orders and dates, N1
            // is new, and Q1 and L3 are not reported.
            r.vCurr = {CurrRecord(L"q2", 5, 100), CurrRecord(L"N1", 6, 300), CurrRecord(L"Q2", 9, 200)};
        },
        [](DlgLUMTRAK&, LUMNavCourse* pNode, LUMTRAKCourse& c, LUMDbTestScript&) {
            plugintest::ErrorListAnswer answer;
            lumtrak7UpdateCurriculum(*pLUMTRAKConfiguration, pNode);
            answer.Stop();
            // A "~" after the id marks an inactive assignment. Q1 and L3 come first with order 0,
            // then Q2 with 5 and N1 with 6.
            std::vector<std::wstring> vOrder;
            for (const LUMTRAKAsgnElem* p : c.vAsgnElems)
                vOrder.push_back(p->d.tId.Get() + (p->d.bInactive ? L"~" : L""));
            // Reported in their order, the rest after them; the tree then
            // orders by the reported order, where the unreported have 0.
            EXPECT_EQ(vOrder, (std::vector<std::wstring>{L"Q1~", L"L3~", L"Q2", L"N1"}));
            const LUMTRAKAsgnElem* pQ2 = c.FindAsgnElem(L"Q2");
            // Both records found Q2 in spite of the case. The second one, with order 9 and date
            // 200, raised the count but replaced neither value. The description is the second
            // one's, "School Q2" and not "School q2".
            EXPECT_EQ(pQ2->d.uRefCount, 2u);
            EXPECT_EQ(pQ2->d.uOrder, 5u) << "date and order from the first record";
            EXPECT_EQ(pQ2->d.dtDueDate, 100u);
            EXPECT_EQ(pQ2->d.uRefCountExp, 2u);
            EXPECT_EQ(pQ2->d.tDescription.Get(), L"School Q2");
            // The course was written with "Title Q2". The "N" rule does not match this id, so
            // nothing fills the title again.
            EXPECT_EQ(pQ2->d.tSummarizeTitle.Get(), L"") << "reset by the update";
            const LUMTRAKAsgnElem* pNew = c.FindAsgnElem(L"N1");
            ASSERT_NE(pNew, nullptr);
            EXPECT_EQ(pNew->d.uRefCount, 1u);
            EXPECT_EQ(pNew->d.tCategory.Get(), L"Labs");
            for (const LUMTRAKStudent* p : c.vStudents)
                EXPECT_NE(p->AssessGrade(pNew->Id()), nullptr);
            // The rules ran at the end: the "N" rule weights Bench and gives its title.
            const LUMTRAKTask* pBench = nullptr;
            for (const LUMTRAKTask* p : c.vTasks)
                if (p->Description() == L"Bench")
                    pBench = p;
            EXPECT_EQ(pNew->AsgnRef(pBench->Id())->Value(), 7u);
            EXPECT_EQ(pNew->d.tSummarizeTitle.Get(), L"New work");
        });
}

TEST_F(DbUpdateTest, GradeCalculationsWithoutAPlugIn)
{
    // The result is the weighted mean of the assignments that have a number, cut to a whole and
    // held at 100. In the first row (80 * 1 + 90 * 3) / (1 + 3) = 87.5 gives 87; the "no grade" of
    // L3 keeps its weight 5 out of the division.
    struct Case {
        const char* pName;
        uint32_t aGrades[3];    // Q1, Q2, L3 of Ann
        uint32_t aWeights[3];   // Goggles
        // Matters when the weights add up to 0: there is no mean to take, so the old 42 has to
        // stay instead of turning into 0 or dividing by zero.
        uint32_t uBefore;
        // In the last row 255 * 0xFFFFFF is 4278189825, above the signed 32-bit limit and just
        // under the unsigned one of 4294967295. The mean is 255, which is then held at 100.
        uint32_t uAfter;
    } cases[] = {
        {"80 and 90 weighted 1 and 3", {80, 90, kNG}, {1, 3, 5}, 0, 87},
        {"Ex and NG ignored", {kEx, 60, kNG}, {1, 3, 5}, 0, 60},
        {"all weights 0", {80, 90, 70}, {0, 0, 0}, 42, 42},
        {"above 100", {150, 0, 0}, {1, 0, 0}, 0, 100},
        {"a 255 grade and a big weight", {255, 0, 0}, {0xFFFFFF, 0, 0}, 0, 100},
    };
    WithoutPlugIn([&](DlgLUMTRAK&, LUMNavCourse* pNode, LUMTRAKCourse& c) {
        const LUMTRAKTask* pGoggles = nullptr;
        for (const LUMTRAKTask* p : c.vTasks)
            if (p->Description() == L"Goggles")
                pGoggles = p;
        // The rows share one open course. They do not disturb each other because each row writes
        // its three grades, its three weights and the old result before the calculation runs.
        for (const Case& k : cases) {
            SCOPED_TRACE(k.pName);
            LUMTRAKStudent* pAnn = c.FindStudent(L"A1");
            // Counts along with the ids, so their order here must be that of the columns in the
            // table.
            int i = 0;
            for (const wchar_t* pId : {L"Q1", L"Q2", L"L3"}) {
                LUMTRAKAsgnElem* pAsgn = c.FindAsgnElem(pId);
                pAnn->AssessGrade(pAsgn->Id())->ValueSet(k.aGrades[i]);
                pAsgn->AsgnRef(pGoggles->Id())->ValueSet(k.aWeights[i]);
                ++i;
            }
            pAnn->Assess(pGoggles->Id())->ValueSet(k.uBefore);
            lumtrak7UpdateGradesCalculations(pNode);
            EXPECT_EQ(pAnn->Assess(pGoggles->Id())->Value(), k.uAfter);
        }
    });
}

TEST_F(DbUpdateTest, ApplyRulesWithoutAPlugIn)
{
    WithoutPlugIn([&](DlgLUMTRAK&, LUMNavCourse*, LUMTRAKCourse& c) {
        const LUMTRAKTask* pBench = nullptr;
        for (const LUMTRAKTask* p : c.vTasks)
            if (p->Description() == L"Bench")
                pBench = p;
        LUMTRAKAsgnElem* pQ1 = c.FindAsgnElem(L"Q1");
        LUMTRAKAsgnElem* pQ2 = c.FindAsgnElem(L"Q2");
        LUMTRAKAsgnElem* pL3 = c.FindAsgnElem(L"L3");
        // Set by rules before: Q1's falls back, Q2's (converted) stays.
        for (LUMTRAKAsgnElem* p : {pQ1, pQ2}) {
            // A weight with the flag on is what an earlier run of the rules leaves behind. Neither
            // Q1 nor Q2 begins with "N", so this run has no reason to set the 9 again.
            p->AsgnRef(pBench->Id())->ValueSet(9);
            p->AsgnRef(pBench->Id())->FlagSet(true);
        }
        pQ2->AsgnRef(pBench->Id())->ConvertedSet(true);
        // The "N" rule comes to match "N3": the element's own title stays, a missing one is taken.
        pL3->d.tId.Set(L"N3");
        pL3->d.bSummarize = 0;
        pL3->d.tSummarizeTitle.Set(L"");
        // The rules work on the node selected last, which is the course just opened, so the lambda
        // leaves its node parameter unused.
        lumtrak7ApplyRules(LUMNavCourse::pLastSelected);
        // Weights with the flag are cleared first and matching rules set theirs afterwards.
        // Nothing matches Q1, so it ends at 0 with the flag off.
        EXPECT_EQ(pQ1->AsgnRef(pBench->Id())->Value(), 0u);
        EXPECT_FALSE(pQ1->AsgnRef(pBench->Id())->Flag());
        EXPECT_EQ(pQ2->AsgnRef(pBench->Id())->Value(), 9u) << "bit 29 keeps it";
        EXPECT_TRUE(pQ2->AsgnRef(pBench->Id())->Flag());
        EXPECT_EQ(pL3->AsgnRef(pBench->Id())->Value(), 7u);
        // The flag has to be on after a match: it is what lets the last run below clear the 7
        // again.
        EXPECT_TRUE(pL3->AsgnRef(pBench->Id())->Flag());
        EXPECT_EQ(pL3->d.tSummarizeTitle.Get(), L"New work");
        pL3->d.tSummarizeTitle.Set(L"Mine");
        lumtrak7ApplyRules(LUMNavCourse::pLastSelected);
        EXPECT_EQ(pL3->d.tSummarizeTitle.Get(), L"Mine") << "an element with a title keeps it";
        // Without rules the clear pass still resets what rules had set.
        while (!c.vRuleElems.empty()) {
            LUMTRAKRuleElem* p = c.vRuleElems.back();
            c.Delete(p);
            delete p;
        }
        lumtrak7ApplyRules(LUMNavCourse::pLastSelected);
        EXPECT_EQ(pL3->AsgnRef(pBench->Id())->Value(), 0u);
        EXPECT_EQ(pQ2->AsgnRef(pBench->Id())->Value(), 9u);
    });
}

TEST_F(DbUpdateTest, EachApplyCommandIsOneUndoStepThatGivesBackTheFile)
{
    // Install and uninstall enclose the whole run. A failed ASSERT inside the lambda returns from
    // the lambda alone, so the uninstall at the end is still reached.
    LUMUndoInstall();
    WithoutPlugIn([&](DlgLUMTRAK& dlg, LUMNavCourse*, LUMTRAKCourse& c) {
        // Gives both commands something to change: the 80 counts towards Goggles, and the id "N3"
        // makes the "N" rule match and set its weight on Bench.
        c.FindStudent(L"A1")->AssessGrade(c.FindAsgnElem(L"Q1")->Id())->ValueSet(80);
        c.FindAsgnElem(L"L3")->d.tId.Set(L"N3");
        struct Step {
            DlgCommand e;
            const TCHAR* pUndo;
        } steps[] = {{DlgCommand::ApplyRules, TEXT("Assignment Rules")},
                     {DlgCommand::ApplyGrades, TEXT("Assignment Grades")}};
        for (const Step& k : steps) {
            SCOPED_TRACE(QLXTestNarrow(k.pUndo));
            // Starts the round without an earlier undo step, which the count of 1 below depends
            // on. The same call at the end keeps this round's step out of the next one.
            dlg.UndoPush(nullptr);
            paneundo::UndoOracle oracle(c);
            // The first callback runs the command and the second takes it back. The oracle was
            // built on the course as it stood before the command.
            oracle.Check([&] { DlgCommandRun(k.e, nullptr); },
                         [&] {
                             // Has to be an ASSERT, because the next line reads the top of the
                             // stack and needs a step there.
                             ASSERT_EQ(dlg.UndoCount(), 1u);
                             EXPECT_EQ(QLXString(dlg.UndoStack().UndoTop()->Description()), k.pUndo);
                             dlg.Undo();
                         });
            dlg.UndoPush(nullptr);
        }
    });
    LUMUndoUninstall();
}
