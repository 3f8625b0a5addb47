// The cross-walk reports below the user interface, over the cross-walk
// course (CrossWalkFixture.h): the rows of every record set as the engine
// receives them (the text image of a ".rpt" export), the parent links and
// report marks left behind, and each report once to a PDF beside the tests
// (read back by CrossWalkPdfCheck.sh) and once to the preview.
#include <functional>
#include <set>
#include <sstream>
#include <utility>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "framework/core/QLXStr.h"
#include "reports/DlgPrint.h"
#include "tests/reports/CrossWalkFixture.h"
#include "tests/reports/ReportPlaces.h"
#include "tests/reports/ReportTestSupport.h"

namespace crosswalkreporttest {

using reporttest::ImageLines;
using reporttest::ImageRows;
using reporttest::SubRows;
using reporttest::TestFolder;
using Rows = std::vector<std::string>;

// Gives each test its own freshly written and loaded course, so a test may change tasks, segments
// or weights in memory without touching another. Most tests hand a report builder to Export and
// compare the rows read from the image.
class CrossWalkReportTest : public reporttest::ReportTest {
protected:
    // The base set-up comes first because the course path is built in its folder. A load error
    // arrives as text, and any text fails the set-up before the test body runs.
    void SetUp() override
    {
        reporttest::ReportTest::SetUp();
        tPath = dir / TEXT("40404.lum");
        crosswalktest::CrossWalkCourseWrite(tPath);
        pCourse = std::make_unique<LUMTRAKCourse>(tPath.c_str());
        pCourse->ShowProgressSet(false);
        const QLXString t = QLXTestThrown([&] { pCourse->Load(true, false); }, TEXT(""));
        ASSERT_EQ(t, TEXT(""));
    }
    void TearDown() override
    {
        // The pointer is still null when writing the course failed in the set-up, and the
        // tear-down runs even then.
        if (pCourse) {
            pCourse->CloseFileHeldOpen();
            reporttest::CourseFree(pCourse);
        }
        reporttest::ReportTest::TearDown();
    }

    // The image of the report the builder exports to ".rpt".
    std::string Export(const std::function<void(const TCHAR*, bool*)>& fBuild)
    {
        // Every export of a test uses this one path. Deleting the old file first keeps a builder
        // that writes nothing from passing on the previous report's image.
        const QLXString tOut = dir / TEXT("report.rpt");
        ::DeleteFile(tOut.c_str());
        // Starts as true so that the builder has to clear it; a builder that leaves the flag alone
        // fails the check below.
        bool bCancelled = true;
        const QLXTestError e = QLXTestCatch([&] { fBuild(tOut.c_str(), &bCancelled); });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_FALSE(bCancelled);
        const std::string s = QLXTestReadFile(tOut);
        // These checks do not stop the test, so the caller still gets the image and its own row
        // comparisons add to the report of what went wrong.
        EXPECT_EQ(std::string::npos, s.find("(not set)")) << "every parameter of the layout is set";
        EXPECT_EQ(std::string::npos, s.find("Not opened")) << "every sub-report of the layout is filled";
        return s;
    }

    // No task keeps a parent link or a report mark.
    void ExpectTasksClean()
    {
        // Checks every task instead of stopping at the first, and names each offender by its
        // description.
        for (const LUMTRAKTask* p : pCourse->vTasks) {
            EXPECT_EQ(nullptr, p->pParent) << QLXTestNarrow(p->Description());
            EXPECT_EQ(0, p->bMark) << QLXTestNarrow(p->Description());
        }
    }

    // Kept beside the loaded course because the summary report takes file paths, not a course.
    QLXString tPath;
    std::unique_ptr<LUMTRAKCourse> pCourse;
};

// Every layout declares what its report class sets: the course group (and
// the subtitle of the assignment cross-walks) and its sub-reports; the two
// numberings' variants declare the same.
TEST_F(CrossWalkReportTest, EveryLayoutDeclaresItsClassesParametersAndSubReports)
{
    const Rows vCourse = {"Parameter Course String",     "Parameter Facility String", "Parameter Instructor String",
                          "Parameter Number String",     "Parameter HostSchool String", "Parameter Pathway String",
                          "Parameter Section String"};
    // Takes the first list by value, so the shared course parameters stay unchanged from one
    // layout to the next.
    auto plus = [](Rows v, const Rows& w) {
        v.insert(v.end(), w.begin(), w.end());
        return v;
    };
    const std::string sTasks = "SubReport Details 0 0 0 Tasks Link Link";
    const std::string sElements = "SubReport Details 0 0 0 Elements Link Link";
    const std::string sSummary = "SubReport ReportFooter 0 0 0 Summary Link Link";
    // The lines stand in the order the layout file has them, since the lists are compared whole.
    const std::vector<std::pair<std::string, Rows>> vLayouts = {
        {"lumxwalk", plus(vCourse, {sTasks, sSummary})},
        {"lumxwal2", plus(vCourse, {sElements})},
        {"lumxasg0", plus(vCourse, {"Parameter ReportModifications String", sTasks, sSummary})},
        {"lumxasg2", plus(vCourse, {"Parameter ReportModifications String", sElements})},
        {"lumxgap", plus(vCourse, {sTasks, sSummary})},
        {"lumxgap2", plus(vCourse, {sElements})},
        {"lumxwal7.rpt", {"Group Program"}},
        {"lumxwq.rpt", {"Group Instructor"}},
    };
    for (const auto& [sName, vWant] : vLayouts) {
        // A name that already ends in ".rpt" is one file. Any other name stands for two:
        // "lumxwalk" is read as "lumxwalk.rpt" and as "lumxwalk001.rpt", both against the same
        // list.
        const bool bFixed = sName.find(".rpt") != std::string::npos;
        for (const std::string& sFile : bFixed ? Rows{sName} : Rows{sName + ".rpt", sName + "001.rpt"}) {
            SCOPED_TRACE(sFile);
            const std::string s = QLXTestReadFile(TestFolder() + TEXT("\\") + QLXStringFromANSI(sFile.c_str()));
            Rows vHeader;
            std::istringstream in(s);
            for (std::string t; std::getline(in, t);) {
                // Lines are split at the line feed, so a carriage return from a Windows line end
                // would otherwise stay on the text and break the comparison.
                if (!t.empty() && t.back() == '\r')
                    t.pop_back();
                // Only lines that begin with these words count; the same words further along a
                // line are ignored.
                if (t.rfind("Parameter ", 0) == 0 || t.rfind("SubReport ", 0) == 0 || t.rfind("Group ", 0) == 0)
                    vHeader.push_back(t);
            }
            // An extra, missing or reordered declaration fails as well as a wrong one.
            EXPECT_EQ(vWant, vHeader);
            EXPECT_EQ(0u, s.rfind("QLXLayout 1", 0));
        }
    }
}

// Element rows, aligned-task rows and the summary by subject, by the options.
TEST_F(CrossWalkReportTest, TheCrossWalkByStandardFollowsItsOptions)
{
    // The subject set matters when bAll is false. The three row lists are the main rows and those
    // of the two sub-reports.
    struct Case {
        const char* pName;
        bool bAll;
        std::set<QLXString> setSubjects;
        bool bUnaligned, bDetail, bTasks;
        Rows vElems, vTasks, vSummary;
    };
    // Mathematics has four elements, two of them aligned (MTH.1 and MTH.1.1) with two tasks each,
    // hence 4, 2, 4. The first "1 / 2" is MTH.1 out of the category and the heading, the second is
    // MTH.1.1 out of the two standards. Science has no aligned heading, so it shows "0 / 2" and
    // then "1 / 1".
    const Rows vSummary = {"\"Mathematics\", 4, 2, 4, 4, \"1 / 2\", \"1 / 2\", 2, 1",
                           "\"Science\", 3, 1, 1, 2, \"0 / 2\", \"1 / 1\", 1, 1"};
    // An element's first value is its link number, repeated by its task rows; its last value
    // counts those tasks and drops to 0 when tasks are switched off. The last value of a task row
    // is the shade, which starts at 1 under each element and alternates. With MTH alone chosen,
    // numbering starts at the Mathematics category: it takes 0 and is left out as unaligned, so
    // the rows begin at 1. The summary keeps its figures whether or not unaligned elements are
    // shown.
    const std::vector<Case> vCases = {
        {"every element with its tasks",
         true,
         {},
         true,
         true,
         true,
         {"0, \"Science\", \"C\", \"SCI\", \"Science\", 0", "1, \"Science\", \"H\", \"SCI.2\", \"Heat and light\", 0",
          "2, \"Science\", \"ST\", \"SCI.2.1\", \"Explain how a flame heats metal\", 1",
          "3, \"Mathematics\", \"C\", \"MTH\", \"Mathematics\", 0", "4, \"Mathematics\", \"H\", \"MTH.1\", \"Measure\", 2",
          "5, \"Mathematics\", \"ST\", \"MTH.1.1\", \"Read a ruler\", 2",
          "6, \"Mathematics\", \"ST\", \"MTH.1.2\", \"Convert units\", 0"},
         {"2, \"T\", \"   5\", \"Light the torch\", 1", "4, \"T\", \"   1\", \"Wear goggles\", 1",
          "4, \"T\", \"   2\", \"Clear the bench\", 0", "5, \"T\", \"   1\", \"Wear goggles\", 1",
          "5, \"T\", \"   4\", \"Strike an arc\", 0"},
         vSummary},
        // Condensed: the unaligned elements are left out but keep their link numbers.
        {"aligned elements without tasks",
         true,
         {},
         false,
         true,
         false,
         {"2, \"Science\", \"ST\", \"SCI.2.1\", \"Explain how a flame heats metal\", 0",
          "4, \"Mathematics\", \"H\", \"MTH.1\", \"Measure\", 0", "5, \"Mathematics\", \"ST\", \"MTH.1.1\", \"Read a ruler\", 0"},
         {},
         vSummary},
        {"the summary alone", true, {}, false, false, false, {}, {}, vSummary},
        {"one framework chosen",
         false,
         {TEXT("MTH")},
         false,
         true,
         true,
         {"1, \"Mathematics\", \"H\", \"MTH.1\", \"Measure\", 2", "2, \"Mathematics\", \"ST\", \"MTH.1.1\", \"Read a ruler\", 2"},
         {"1, \"T\", \"   1\", \"Wear goggles\", 1", "1, \"T\", \"   2\", \"Clear the bench\", 0",
          "2, \"T\", \"   1\", \"Wear goggles\", 1", "2, \"T\", \"   4\", \"Strike an arc\", 0"},
         {vSummary[0]}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        // The set is passed even when it is empty; in those cases bAll is true and every subject
        // is reported.
        const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
            DlgPrint::ExecuteCrossWalk(pCourse.get(), pOut, pCancelled, c.bAll, &c.setSubjects, c.bUnaligned,
                                       c.bDetail, c.bTasks);
        });
        // Rows are compared in order. The elements follow the course, science first, while the
        // summary is sorted by subject, Mathematics first.
        EXPECT_EQ(c.vElems, ImageRows(s));
        EXPECT_EQ(c.vTasks, SubRows(s, "Tasks"));
        EXPECT_EQ(c.vSummary, SubRows(s, "Summary"));
    }
}

// The template of the outline numberings, with their numbers.
TEST_F(CrossWalkReportTest, OutlineNumberingTakesTheOtherTemplateAndItsNumbers)
{
    // Changing the numbering alone does not renumber the tasks; AssignTaskNumbers has to follow
    // before the report reads them.
    pCourse->hdr.Course.eTaskNumbering = 1;
    pCourse->AssignTaskNumbers();
    // With bAll false and no subject set nothing is chosen. The report is still written, so the
    // template it took can be read from the first line of the image.
    const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalk(pCourse.get(), pOut, pCancelled, false, nullptr, false, true, true);
    });
    EXPECT_EQ("Report: " + QLXTestNarrow(TestFolder() + TEXT("\\lumxwalk001.rpt")), ImageLines(s)[0]);
    EXPECT_TRUE(ImageRows(s).empty()) << "no framework chosen";
    pCourse->hdr.Course.eTaskNumbering = 2;
    pCourse->AssignTaskNumbers();
    const std::string t = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkTaskList(pCourse.get(), pOut, pCancelled, true, nullptr);
    });
    EXPECT_EQ("Report: " + QLXTestNarrow(TestFolder() + TEXT("\\lumxwal2001.rpt")), ImageLines(t)[0]);
    const Rows v = ImageRows(t);
    // Ten tasks and one blank row before the second category. The size is asserted because the
    // next line indexes the last row.
    ASSERT_EQ(11u, v.size());
    // "2.2.1" is the second category, Welding, its second heading, Gas welding, and the first task
    // there.
    EXPECT_EQ("10, \"T\", 0, \"2.2.1\", \"Light the torch\", 0, 1", v[10]);
}

// By task: a blank row before every category but the first, one shade over
// task and element rows; by segment: a heading per segment and the tasks of
// that segment.
TEST_F(CrossWalkReportTest, TheCrossWalkByTaskAndBySegment)
{
    // The shade is the last value here and the last but one in the task rows below. It alternates
    // across both lists: "Wear goggles" 1, its elements 0 and 1, "Clear the bench" 0, its element
    // 1, "Fire drill" 0. Unassessed categories and headings stay at 0 and do not take part, while
    // "Gas welding" does.
    const Rows vElems = {"2, \"Mathematics\", \"H\", \"MTH.1\", \"Measure\", 0",
                         "2, \"Mathematics\", \"ST\", \"MTH.1.1\", \"Read a ruler\", 1",
                         "3, \"Mathematics\", \"H\", \"MTH.1\", \"Measure\", 1",
                         "8, \"Mathematics\", \"ST\", \"MTH.1.1\", \"Read a ruler\", 0",
                         "10, \"Science\", \"ST\", \"SCI.2.1\", \"Explain how a flame heats metal\", 1"};
    // Blanks around the text show that this report trims descriptions: row 3 is still expected as
    // "Clear the bench".
    pCourse->vTasks[3]->d.tDescription.Set(L"  Clear the bench ");
    const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkTaskList(pCourse.get(), pOut, pCancelled, true, nullptr);
    });
    // The last value counts the element rows that carry the same link number: two for "Wear
    // goggles", one each for "Clear the bench", "Strike an arc" and "Light the torch". The blank
    // row takes number 5, so later rows are one above their task index.
    EXPECT_EQ((Rows{"0, \"C\", 0, \"\", \"Safety\", 0, 0", "1, \"H\", 0, \"\", \"Shop safety\", 0, 0",
                    "2, \"T\", 0, \"   1\", \"Wear goggles\", 1, 2", "3, \"T\", 0, \"   2\", \"Clear the bench\", 0, 1",
                    "4, \"T\", 0, \"   3\", \"Fire drill\", 0, 0", "5, \"C\", 0, \"\", \"\", 0, 0",
                    "6, \"C\", 0, \"\", \"Welding\", 0, 0", "7, \"H\", 0, \"\", \"Arc welding\", 0, 0",
                    "8, \"T\", 0, \"   4\", \"Strike an arc\", 1, 1", "9, \"H\", 0, \"\", \"Gas welding\", 1, 0",
                    "10, \"T\", 0, \"   5\", \"Light the torch\", 0, 1"}),
              ImageRows(s));
    EXPECT_EQ(vElems, SubRows(s, "Elements"));
    // The segments marked for reports: "First term" and "Second term"; the
    // description is not trimmed here.
    const std::set<QLXString> setScience = {TEXT("SCI")};
    // No segments are passed, so the marked ones are used. The science filter removes element rows
    // but no task rows.
    const std::string t = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkTaskListSegmented(pCourse.get(), pOut, pCancelled, false, &setScience, nullptr);
    });
    // A segment heading is a category row with -1 in the third column, followed by a blank row.
    // Link numbers run on through both segments, and the shade starts again at 1 in the second.
    // "Light the torch" alone has a count of 1, for its science standard.
    EXPECT_EQ((Rows{"0, \"C\", -1, \"\", \"Segment 1 - First term\", 0, 0", "1, \"C\", 0, \"\", \"\", 0, 0",
                    "2, \"C\", 0, \"\", \"Safety\", 0, 0", "3, \"H\", 0, \"\", \"Shop safety\", 0, 0",
                    "4, \"T\", 0, \"   1\", \"Wear goggles\", 1, 0", "5, \"C\", 0, \"\", \"\", 0, 0",
                    "6, \"C\", -1, \"\", \"Segment 2 - Second term\", 0, 0", "7, \"C\", 0, \"\", \"\", 0, 0",
                    "8, \"C\", 0, \"\", \"Welding\", 0, 0", "9, \"H\", 0, \"\", \"Arc welding\", 0, 0",
                    "10, \"T\", 0, \"   4\", \"Strike an arc\", 1, 0", "11, \"H\", 0, \"\", \"Gas welding\", 0, 0",
                    "12, \"T\", 0, \"   5\", \"Light the torch\", 1, 1"}),
              ImageRows(t));
    EXPECT_EQ((Rows{"12, \"Science\", \"ST\", \"SCI.2.1\", \"Explain how a flame heats metal\", 0"}),
              SubRows(t, "Elements"));
    // Chosen on the page: that segment only; none marked and none chosen: no rows.
    std::vector<LUMTRAKSeg*> vChosen = {pCourse->vSegs[1]};
    // A given list replaces the marks: "First term" is marked too but does not appear.
    const std::string u = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkTaskListSegmented(pCourse.get(), pOut, pCancelled, true, nullptr, &vChosen);
    });
    // The segment heading, a blank row, the category, two headings and two tasks make seven rows.
    ASSERT_EQ(7u, ImageRows(u).size());
    EXPECT_EQ("0, \"C\", -1, \"\", \"Segment 2 - Second term\", 0, 0", ImageRows(u)[0]);
    // Clears every mark so that the null list in the next call finds no segment to fall back on.
    for (LUMTRAKSeg* p : pCourse->vSegs)
        p->d.bIncluded = 0;
    // Every framework is requested here, so the empty result comes from the missing segments and
    // not from the subject filter.
    const std::string w = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkTaskListSegmented(pCourse.get(), pOut, pCancelled, true, nullptr, nullptr);
    });
    EXPECT_TRUE(ImageRows(w).empty());
    EXPECT_TRUE(SubRows(w, "Elements").empty());
}

// One block per course file, named after the file, subjects in ordinal order.
TEST_F(CrossWalkReportTest, TheSummaryOverCourseFilesHasABlockPerProgram)
{
    // Two folders are needed because both courses carry the same file name. Blocks are named after
    // the file, so both read "Welding", and the test shows that equal names are not merged.
    const QLXString tA = dir / TEXT("a");
    const QLXString tB = dir / TEXT("b");
    const QLXString tFileA = tA + TEXT("\\Welding.lum");
    const QLXString tFileB = tB + TEXT("\\Welding.lum");
    ::CreateDirectory(tA.c_str(), nullptr);
    ::CreateDirectory(tB.c_str(), nullptr);
    crosswalktest::CrossWalkCourseWrite(tFileA);
    crosswalktest::CrossWalkCourseWrite(tFileB);
    const std::vector<QLXString> v = {tFileA, tFileB};
    const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
        // The builder gets paths and reads the courses itself; the course loaded by the set-up
        // plays no part.
        DlgPrint::ExecuteCrossWalkSummary(v, pOut, pCancelled, true, nullptr);
    });
    EXPECT_EQ("Report: " + QLXTestNarrow(TestFolder() + TEXT("\\lumxwal7.rpt")), ImageLines(s)[0]);
    // The figures are those of the single course's summary, with the program's name in front.
    const std::string sMath = "\"Welding\", \"Mathematics\", 4, 2, 4, 4, \"1 / 2\", \"1 / 2\", 2, 1";
    const std::string sScience = "\"Welding\", \"Science\", 3, 1, 1, 2, \"0 / 2\", \"1 / 1\", 1, 1";
    // Blocks follow the order of the file list, and within each block Mathematics stands before
    // Science although the course holds science first.
    EXPECT_EQ((Rows{sMath, sScience, sMath, sScience}), ImageRows(s));
    EXPECT_NE(std::string::npos, s.find("Fields: Program Text, Subject Text, Items Number"));
}

// Coverage of tasks, assignment elements and articulation; parents and marks are left as they were.
TEST_F(CrossWalkReportTest, TheQualityLineCountsWhatIsCrossWalked)
{
    // Each count is followed by its coverage. The counts take in categories and headings, so ten
    // tasks stand beside a coverage of four out of five, which is 80%. Five of six is 83.3 and
    // prints as 83%. "Torch sheet" is among the five although a rule set its weight.
    const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkQuality(pCourse.get(), pOut, pCancelled);
    });
    // Five assessable tasks, four weighted ("Fire drill" is not); six
    // assessable assignments, five weighted ("Extra credit" is not); two
    // articulation items that are no category, one holding a value.
    EXPECT_EQ((Rows{"\"\", \"Fixture Course, FX - 40404\", 10, \" 80% (4/5)\", 9, \" 83% (5/6)\", 3, \" 50% (1/2)\""}),
              ImageRows(s));
    ExpectTasksClean();
    std::vector<LUMTRAKArtic*> vArtics;
    // Swapping leaves the course with no articulation items without destroying any. They are
    // swapped back right after the export, so the course is whole again when it is freed.
    vArtics.swap(pCourse->vArtics);
    const std::string t = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkQuality(pCourse.get(), pOut, pCancelled);
    });
    vArtics.swap(pCourse->vArtics);
    // With nothing to count there is no percentage to work out, and the column shows dashes.
    EXPECT_EQ((Rows{"\"\", \"Fixture Course, FX - 40404\", 10, \" 80% (4/5)\", 9, \" 83% (5/6)\", 0, \"---\""}),
              ImageRows(t));
}

// Each assignment element with its weighted tasks and matching rules, then
// each rule; a weight a rule set (bit 30) is no task row but still a link.
TEST_F(CrossWalkReportTest, TheAssignmentCrossWalkWithItsRules)
{
    // The flag selects the form that lists only what is not cross-walked, and the subtitle is the
    // text that form prints.
    struct Case {
        bool bOnlyUnlinked;
        Rows vElems, vTasks, vSummary;
        const char* pSubtitle;
    };
    // An assignment's count takes in its task rows and its rule rows, so "Goggles quiz" has 2: one
    // task and one matching rule. The rule "QZ.1" fits QZ.1.1 and QZ.1.2, and the heading gets no
    // rule row. Weights print as hundredths too, 40 as "0.40". Rules continue the numbering after
    // the last assignment, and the weight of 25 shows under rule 9. In the summary Homework has
    // two of four, because "Torch sheet" has no task row. The unlinked form numbers its remaining
    // rows afresh from 0.
    const std::vector<Case> vCases = {
        {false,
         {"0, \"Quiz\", \"C\", \"QZ\", \"Quizzes\", 0", "1, \"Quiz\", \"H\", \"QZ.1\", \"Safety quizzes\", 0",
          "2, \"Quiz\", \"T\", \"QZ.1.1\", \"Goggles quiz\", 2", "3, \"Quiz\", \"T\", \"QZ.1.2\", \"Bench quiz\", 2",
          "4, \"Homework\", \"C\", \"HW\", \"Homework\", 0", "5, \"Homework\", \"ST\", \"HW.1\", \"Weld log A\", 1",
          "6, \"Homework\", \"ST\", \"HW.2\", \"Weld log B\", 1", "7, \"Homework\", \"ST\", \"HW.3\", \"Torch sheet\", 0",
          "8, \"Homework\", \"ST\", \"HW.4\", \"Extra credit\", 0", "9, \"Rule\", \"T\", \"Id Begins With\", \"QZ.1\", 1",
          "10, \"Rule\", \"T\", \"Id Begins With\", \"ZZ\", 0"},
         {"2, \"T\", \"   1\", \"Wear goggles\", 100, \"1.00\", 1",
          "2, \"T\", \"Rule\", \"Rule Match: Id Begins With:QZ.1\", 0, \"----\", 0",
          "3, \"T\", \"   2\", \"Clear the bench\", 50, \"0.50\", 1",
          "3, \"T\", \"Rule\", \"Rule Match: Id Begins With:QZ.1\", 0, \"----\", 0",
          "5, \"T\", \"   4\", \"Strike an arc\", 40, \"0.40\", 1", "6, \"T\", \"   4\", \"Strike an arc\", 60, \"0.60\", 1",
          "9, \"T\", \"   4\", \"Strike an arc\", 25, \"0.25\", 1"},
         {"\"Homework\", 5, 2, 2, 4, \"0 / 1\", \"2 / 4\", 4, 2", "\"Quiz\", 4, 2, 4, 2, \"0 / 2\", \"2 / 2\", 2, 2",
          "\"Rule\", 2, 1, 1, 2, \"0 / 0\", \"1 / 2\", 2, 1"},
         ""},
        // Categories and headings always; "Torch sheet" is cross-walked (by its rule).
        {true,
         {"0, \"Quiz\", \"C\", \"QZ\", \"Quizzes\", 0", "1, \"Quiz\", \"H\", \"QZ.1\", \"Safety quizzes\", 0",
          "2, \"Homework\", \"C\", \"HW\", \"Homework\", 0", "3, \"Homework\", \"ST\", \"HW.4\", \"Extra credit\", 0",
          "4, \"Rule\", \"T\", \"Id Begins With\", \"ZZ\", 0"},
         {},
         {},
         "Only Assignments Not Cross-Walked To Any Tasks"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.bOnlyUnlinked);
        const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
            DlgPrint::ExecuteCrossWalkAsgn(pCourse.get(), pOut, pCancelled, c.bOnlyUnlinked);
        });
        EXPECT_EQ(c.vElems, ImageRows(s));
        EXPECT_EQ(c.vTasks, SubRows(s, "Tasks"));
        EXPECT_EQ(c.vSummary, SubRows(s, "Summary"));
        // The closing quote is part of the search, so the empty subtitle matches only when the
        // parameter is set to an empty text.
        EXPECT_NE(std::string::npos, s.find("ReportModifications String = \"" + std::string(c.pSubtitle) + "\""));
    }
}

// Each task with the assignments weighted on it, the summarized ones under
// their title; an assessed heading with a weight hides its criteria.
TEST_F(CrossWalkReportTest, TheAssignmentCrossWalkByTask)
{
    // The same weights seen from the tasks' side; false asks for all tasks, not just those without
    // an assignment.
    const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkAsgnTaskList(pCourse.get(), pOut, pCancelled, false);
    });
    // The shade starts over at the second category: "Fire drill" and "Strike an arc" both have 1.
    // The last value counts element rows, and the two weld logs count as one because they are
    // summarized.
    EXPECT_EQ((Rows{"0, \"C\", 0, \"\", \"Safety\", 0, 0", "1, \"H\", 0, \"\", \"Shop safety\", 0, 0",
                    "2, \"T\", 0, \"   1\", \"Wear goggles\", 1, 1", "3, \"T\", 0, \"   2\", \"Clear the bench\", 1, 1",
                    "4, \"T\", 0, \"   3\", \"Fire drill\", 1, 0", "5, \"C\", 0, \"\", \"\", 0, 0",
                    "6, \"C\", 0, \"\", \"Welding\", 0, 0", "7, \"H\", 0, \"\", \"Arc welding\", 0, 0",
                    "8, \"T\", 0, \"   4\", \"Strike an arc\", 1, 1", "9, \"H\", 0, \"\", \"Gas welding\", 1, 0",
                    "10, \"T\", 0, \"   5\", \"Light the torch\", 0, 1"}),
              ImageRows(s));
    // "Weld logs" replaces HW.1 and HW.2 with their number and the sum of their weights, 40 + 60 =
    // 100, and has no category. "Torch sheet" does appear here with its 25, although the
    // cross-walk by assignment gives it no task row.
    EXPECT_EQ((Rows{"2, \"Quiz\", \"T\", \"QZ.1.1\", \"Goggles quiz\", 100, 0",
                    "3, \"Quiz\", \"T\", \"QZ.1.2\", \"Bench quiz\", 50, 0",
                    "8, \"\", \"T\", \"Summary\", \"Weld logs ( x 2 )\", 100, 0",
                    "10, \"Homework\", \"ST\", \"HW.3\", \"Torch sheet\", 25, 1"}),
              SubRows(s, "Elements"));
    EXPECT_NE(std::string::npos, s.find("ReportModifications String = \"\""));
    ExpectTasksClean();
    // "Gas welding", assessed as a whole, weighted: "Light the torch" goes.
    LUMTRAKTask* pGas = pCourse->vTasks[8];
    // Element 3 is "Bench quiz". The weight goes onto the loaded course only, and it also affects
    // the second export below.
    pCourse->vAsgnElems[3]->AsgnRef(pGas->Id())->ValueSet(10);
    const Rows v = ImageRows(Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkAsgnTaskList(pCourse.get(), pOut, pCancelled, false);
    }));
    // One row fewer than before, which makes "Gas welding" the last at index 9, now with a count
    // of 1.
    ASSERT_EQ(10u, v.size());
    EXPECT_EQ("9, \"H\", 0, \"\", \"Gas welding\", 1, 1", v[9]);
    // Only the tasks no assignment weighs, with the categories and headings above them.
    const std::string t = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkAsgnTaskList(pCourse.get(), pOut, pCancelled, true);
    });
    // "Fire drill" is the one task without a weight. Nothing is left under Welding: "Strike an
    // arc" has its logs and "Gas welding" has just been given a weight, so the category, its
    // headings and the blank row before it go too.
    EXPECT_EQ((Rows{"0, \"C\", 0, \"\", \"Safety\", 0, 0", "1, \"H\", 0, \"\", \"Shop safety\", 0, 0",
                    "2, \"T\", 0, \"   3\", \"Fire drill\", 1, 0"}),
              ImageRows(t));
    EXPECT_NE(std::string::npos,
              t.find("ReportModifications String = \"Only Tasks Not Cross-Walked To Any Assignments\""));
    ExpectTasksClean();
}

// A failure inside the builder leaves no parent link and no report mark behind.
TEST_F(CrossWalkReportTest, AFailureInTheAssignmentBuilderLeavesNoLinksOrMarks)
{
    // "Bench quiz" has lost its value for "Fire drill", a task of both forms: the lookup fails.
    pCourse->vAsgnElems[3]->mapRef.Erase(pCourse->vTasks[4]->Id());
    // The second pass runs on the tasks the first failure left behind, so links or marks that were
    // not cleared would show in either round.
    for (bool bOnly : {false, true}) {
        SCOPED_TRACE(bOnly);
        const QLXTestError e = QLXTestCatch([&] {
            DlgPrint::ExecuteCrossWalkAsgnTaskList(pCourse.get(), (dir / TEXT("x.rpt")).c_str(), nullptr, bOnly);
        });
        // The throw itself is checked; otherwise a builder that simply succeeded would pass the
        // clean-up check without testing it.
        EXPECT_TRUE(e.bThrown);
        ExpectTasksClean();
    }
    // Puts the entry back with 0, which is no weight, so the course has all its entries again
    // before it is freed.
    pCourse->vAsgnElems[3]->mapRef.Insert(pCourse->vTasks[4]->Id(), 0);
}

// Each curriculum element with its aligned tasks of the marked segments,
// their levels and the highest of each.
TEST_F(CrossWalkReportTest, TheGapCrossWalksShowLevelsOfTheMarkedSegments)
{
    // The levels are those the fixture sets, in the order secondary, post-secondary, other. "Light
    // the torch" has 4, 2, 0, "Wear goggles" 3, 0, 0 and "Strike an arc" 2, 3, 1.
    const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkGap(pCourse.get(), pOut, pCancelled, true, nullptr);
    });
    // "Clear the bench" belongs to no segment: "Measure" lists "Wear goggles" only.
    EXPECT_EQ((Rows{"0, \"Science\", \"C\", \"SCI\", \"Science\", 0, 0, 0, 0, 0, 0",
                    "1, \"Science\", \"H\", \"SCI.2\", \"Heat and light\", -1, 0, 0, 0, 0, 0",
                    "2, \"Science\", \"ST\", \"SCI.2.1\", \"Explain how a flame heats metal\", -1, 4, 4, 2, 0, 1",
                    "3, \"Mathematics\", \"C\", \"MTH\", \"Mathematics\", -1, 0, 0, 0, 0, 0",
                    "4, \"Mathematics\", \"H\", \"MTH.1\", \"Measure\", -1, 3, 3, 0, 0, 1",
                    "5, \"Mathematics\", \"ST\", \"MTH.1.1\", \"Read a ruler\", -1, 3, 3, 3, 1, 2",
                    "6, \"Mathematics\", \"ST\", \"MTH.1.2\", \"Convert units\", -1, 0, 0, 0, 0, 0"}),
              ImageRows(s));
    // The three numbers before the shade are the task's own levels, not the maxima of the element
    // row.
    EXPECT_EQ((Rows{"2, \"T\", \"   5\", \"Light the torch\", \"\", 4, 2, 0, 1",
                    "4, \"T\", \"   1\", \"Wear goggles\", \"\", 3, 0, 0, 1",
                    "5, \"T\", \"   1\", \"Wear goggles\", \"\", 3, 0, 0, 1",
                    "5, \"T\", \"   4\", \"Strike an arc\", \"\", 2, 3, 1, 0"}),
              SubRows(s, "Tasks"));
    // Mathematics has three links here, not the four of the plain cross-walk, because "Clear the
    // bench" is dropped. "Measure" still counts as aligned through "Wear goggles".
    EXPECT_EQ((Rows{"\"Mathematics\", 4, 2, 3, 4, \"1 / 2\", \"1 / 2\", 2, 1",
                    "\"Science\", 3, 1, 1, 2, \"0 / 2\", \"1 / 1\", 1, 1"}),
              SubRows(s, "Summary"));
    const std::set<QLXString> setScience = {TEXT("SCI")};
    const std::string t = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkGapTaskList(pCourse.get(), pOut, pCancelled, false, &setScience);
    });
    EXPECT_EQ("Report: " + QLXTestNarrow(TestFolder() + TEXT("\\lumxgap2.rpt")), ImageLines(t)[0]);
    const Rows v = ImageRows(t);
    // The subject filter takes away element rows only, so all ten tasks and the blank row remain.
    ASSERT_EQ(11u, v.size());
    // This list has one more column after the description, filled here for the category and empty
    // for the task in row 10.
    EXPECT_EQ("0, \"C\", 0, \"\", \"Safety\", \"CR-1\", 0, 0", v[0]);
    EXPECT_EQ("10, \"T\", 0, \"   5\", \"Light the torch\", \"\", 1, 1", v[10]);
    // "Light the torch" is the one task aligned to a science standard, so its row is the only one
    // with an element.
    EXPECT_EQ((Rows{"10, \"Science\", \"ST\", \"SCI.2.1\", \"Explain how a flame heats metal\", 0"}),
              SubRows(t, "Elements"));
}

// A course without curriculum standards: empty reports, no error.
TEST_F(CrossWalkReportTest, ACourseWithoutStandardsGivesEmptyCrossWalks)
{
    // One category and one task, with no standards, assignments or articulation items.
    auto pTiny = reporttest::TinyCourse(dir / TEXT("tiny.lum"), {L"C Safety", L"T Wear goggles"});
    const std::string s = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalk(pTiny.get(), pOut, pCancelled, true, nullptr, true, true, true);
    });
    EXPECT_TRUE(ImageRows(s).empty());
    EXPECT_TRUE(SubRows(s, "Summary").empty());
    const std::string t = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkGap(pTiny.get(), pOut, pCancelled, true, nullptr);
    });
    EXPECT_TRUE(ImageRows(t).empty());
    const std::string u = Export([&](const TCHAR* pOut, bool* pCancelled) {
        DlgPrint::ExecuteCrossWalkQuality(pTiny.get(), pOut, pCancelled);
    });
    // The single assessable task has no weight, which gives a true 0% of 1. The other two groups
    // have nothing to count and show dashes instead of a percentage.
    EXPECT_EQ((Rows{"\"\", \"Welding I, B - W-101\", 2, \"  0% (0/1)\", 0, \"---\", 0, \"---\""}), ImageRows(u));
    // The tear-down frees only the fixture's own course, so this one is released here.
    reporttest::CourseFree(pTiny);
}

// Every report of the fixture to a PDF beside the tests (CrossWalkPdfCheck.sh
// reads them back), and the cross-walk once to the preview.
TEST_F(CrossWalkReportTest, EveryReportGoesToAPdfAndTheCrossWalkToThePreview)
{
    // The builders below capture this pointer and the path by reference, so the table must not
    // outlive the test body.
    LUMTRAKCourse* c = pCourse.get();
    const std::vector<std::pair<const TCHAR*, std::function<void(const TCHAR*, bool*)>>> vReports = {
        {TEXT("crosswalk"), [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalk(c, o, b, true, nullptr, true, true, true); }},
        {TEXT("crosswalk_task"), [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkTaskList(c, o, b, true, nullptr); }},
        {TEXT("crosswalk_segment"),
         [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkTaskListSegmented(c, o, b, true, nullptr, nullptr); }},
        {TEXT("crosswalk_summary"),
         [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkSummary({tPath}, o, b, true, nullptr); }},
        {TEXT("crosswalk_quality"), [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkQuality(c, o, b); }},
        {TEXT("crosswalk_asgn"), [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkAsgn(c, o, b, false); }},
        {TEXT("crosswalk_asgn_task"), [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkAsgnTaskList(c, o, b, false); }},
        {TEXT("crosswalk_gap"), [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkGap(c, o, b, true, nullptr); }},
        {TEXT("crosswalk_gap_task"),
         [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkGapTaskList(c, o, b, true, nullptr); }},
    };
    for (const auto& [pName, fBuild] : vReports) {
        SCOPED_TRACE(QLXTestNarrow(pName));
        // Written to the tests' folder and not to the temporary one, because the check script
        // reads the files after the test. An old file is deleted first so that it cannot stand in
        // for a failed export.
        const QLXString tOut = TestFolder() + TEXT("\\") + pName + TEXT(".pdf");
        ::DeleteFile(tOut.c_str());
        bool bCancelled = true;
        const QLXTestError e = QLXTestCatch([&] { fBuild(tOut.c_str(), &bCancelled); });
        // Ends the whole test at the first report that throws, so the reports after it are not
        // written.
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_FALSE(bCancelled);
        EXPECT_EQ(0u, QLXTestReadFile(tOut).rfind("%PDF-1.4", 0));
    }
    // Collects message boxes from here on, so the count at the end covers the preview and its
    // closing.
    QLXTestBoxes boxes;
    bool bCancelled = true;
    // A null output path sends the report to the preview window instead of a file.
    const QLXTestError e = QLXTestCatch(
        [&] { DlgPrint::ExecuteCrossWalk(c, nullptr, &bCancelled, true, nullptr, true, true, true); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    // The window is looked up by class and title, so a changed report title fails here as well.
    HWND h = ::FindWindowA("QLXCrpePreview", "Curriculum Cross-Walk");
    ASSERT_NE(nullptr, h) << "the builder returns with the preview up";
    EXPECT_TRUE(QLXTestSaveWindowPicture(h, TEXT("crosswalk_preview.bmp")));
    QLXTestPngFromBitmap(TEXT("crosswalk_preview.bmp"), TEXT("crosswalk_preview.png"));
    ::PostMessage(h, WM_CLOSE, 0, 0);
    // The close message is only posted, so messages have to be pumped before the preview can go.
    // The loop ends after 200 rounds at the latest, and the check below then reports a preview
    // that is still kept.
    for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
        QLXApp::ExecMessageAvail(50);
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_EQ(0u, boxes.Count());
}
// The cross-walks' previews place every text where their PDFs do: the
// standards' subjects beside their ids, the quality report's column heads.
TEST_F(CrossWalkReportTest, PreviewsDrawWhereThePdfDraws)
{
    LUMTRAKCourse* c = pCourse.get();
    // Each title belongs to the preview its builder opens, so title and builder must be changed
    // together.
    const std::vector<std::pair<const char*, std::function<void(const TCHAR*, bool*)>>> vReports = {
        {"Curriculum Cross-Walk",
         [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalk(c, o, b, true, nullptr, true, true, true); }},
        {"Curriculum Cross-Walk by Task",
         [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkTaskList(c, o, b, true, nullptr); }},
        {"Cross-Walk Quality", [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkQuality(c, o, b); }},
        {"Assignment to Task Cross-Walk",
         [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkAsgn(c, o, b, false); }},
    };
    for (const auto& [pTitle, fBuild] : vReports)
        reporttest::PreviewAsPdf(pTitle, fBuild, dir.Path(), nullptr);
}

// The quality report's counts and coverages, counted here from the course:
// the items offered, and of those that count, the ones cross-walked; read
// back by the figures check.
TEST_F(CrossWalkReportTest, QualityFiguresComeFromTheCourse)
{
    const LUMTRAKCourse& c = *pCourse;
    // Repeats the report's own form: 4 of 5 gives " 80% (4/5)", padded to three digits, and 5 of 6
    // rounds to " 83% (5/6)". A count of zero is caught before the division and gives dashes.
    auto coverage = [](unsigned nAligned, unsigned nCounted) {
        return nCounted == 0 ? std::string("---")
                             : QLXTestNarrow(QLXStringFormat(32, TEXT("%3.0f%% (%u/%u)"),
                                                             nAligned * 100.0 / nCounted, nAligned, nCounted));
    };
    // Slot 0 holds tasks, 1 assignment elements and 2 articulation items, the order of the printed
    // line.
    unsigned vCounted[3] = {}, vAligned[3] = {};
    // An item is counted before its weights are looked at, so an unweighted one lowers the
    // coverage. Categories and other items that are not assessable affect neither number.
    for (const LUMTRAKTask* p : c.vTasks)
        if (p->IsAssessable(c)) {
            ++vCounted[0];
            vAligned[0] += p->IsAsgnRefEmpty(c) ? 0 : 1;
        }
    for (const LUMTRAKAsgnElem* p : c.vAsgnElems)
        if (p->IsAssessable(c)) {
            ++vCounted[1];
            vAligned[1] += p->IsAsgnRefEmpty(c) ? 0 : 1;
        }
    // Articulation items are chosen by not being a category, and one counts as covered when it
    // holds an assessment value.
    for (const LUMTRAKArtic* p : c.vArtics)
        if (!p->IsCategory()) {
            ++vCounted[2];
            vAligned[2] += p->IsAssessEmpty(c) ? 0 : 1;
        }
    // The sizes include the items left out of the coverage. For this course the figures after the
    // title are 10 with 4/5, 9 with 5/6 and 3 with 1/2.
    const std::string sLine = QLXTestNarrow(pCourse->TitleString()) + " " + std::to_string(c.vTasks.size()) + " " +
                              coverage(vAligned[0], vCounted[0]) + " " + std::to_string(c.vAsgnElems.size()) + " " +
                              coverage(vAligned[1], vCounted[1]) + " " + std::to_string(c.vArtics.size()) + " " +
                              coverage(vAligned[2], vCounted[2]);
    // The expected words come from the recount above, so the PDF is compared with the course and
    // not with fixed numbers.
    reporttest::PdfWithPatterns(TEXT("figures_quality"),
                                [&](const TCHAR* o, bool* b) { DlgPrint::ExecuteCrossWalkQuality(pCourse.get(), o, b); },
                                {reporttest::PdfWords(sLine)});
}

} // namespace crosswalkreporttest
