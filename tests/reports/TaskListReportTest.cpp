// The course task list end to end below the user interface: the builder's
// rows as the engine receives them (the text image of a ".rpt" export),
// its parameters and template, and the builder frame's cancel, failure and
// preview paths.
#include <cstring>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/data/abi/QLXCRPEAbi.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "reports/DlgPrint.h"
#include "reports/ReportBase.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/reports/ReportPlaces.h"
#include "tests/reports/ReportTestSupport.h"

namespace {

using reporttest::ImageLines;
using reporttest::ImageRows;
using reporttest::Engine;
using reporttest::TestFolder;

// The tests address these by position: 2 "Wear goggles", 3 "Clear the bench", 7 "Strike an arc", 8
// "Light the torch". "Notes" and "Arc basics" are the category and the heading without children.
// Inserting an entry shifts all of that.
const std::vector<std::wstring> kTasks = {L"C Safety",          L"H Shop safety",   L"T Wear goggles",
                                          L"T Clear the bench", L"c Notes",         L"C Welding",
                                          L"h Arc basics",      L"T Strike an arc", L"T Light the torch"};

// The spacer row expected in front of every category and segment title. The columns are Type,
// NoChildren, TaskItemNumber, Description and BackColor, where -1 stands for true.
const char* const kBlank = "\"C\", 0, \"\", \"\", 0";

class TaskListReportTest : public reporttest::ReportTest {
protected:
    void TearDown() override
    {
        // The course goes first, because the base class then counts what is still alive in the
        // engine and closes COM.
        reporttest::CourseFree(pCourse);
        reporttest::ReportTest::TearDown();
    }

    // The image of the report exported to ".rpt".
    std::string Export(bool bHeadings, const std::vector<LUMTRAKSeg*>* pSegments, bool* pCancelled = nullptr)
    {
        const QLXString tOut = dir / TEXT("tasks.rpt");
        ::DeleteFile(tOut.c_str());
        // Starts as true, so a builder that never writes the flag fails the check below.
        bool bCancelled = true;
        const QLXTestError e = QLXTestCatch(
            [&] { DlgPrint::ExecuteTaskList(pCourse.get(), tOut.c_str(), bHeadings, &bCancelled, pSegments); });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        // A caller that passes pCancelled judges the flag itself; for all others a cancelled
        // export is a failure.
        if (pCancelled != nullptr)
            *pCancelled = bCancelled;
        else
            EXPECT_FALSE(bCancelled);
        return QLXTestReadFile(tOut);
    }

    // A course already held must have been released with CourseFree, which prunes it; the
    // assignment here would only destroy it. Tests that loop therefore free it at the end of every
    // round.
    void Course(const std::vector<std::wstring>& v, uint8_t eNumbering = 0)
    {
        pCourse = reporttest::TinyCourse(dir / TEXT("tiny.lum"), v, eNumbering);
    }

    std::unique_ptr<LUMTRAKCourse> pCourse;
};

// Each case builds a new course and compares the complete list of rows, so a missing, extra or
// misplaced row fails as much as a wrong text.
TEST_F(TaskListReportTest, RowsFollowTheFilterTheNumberingAndTheStripe)
{
    struct Case {
        const char* pName;
        uint8_t eNumbering;
        int iSegments; // 0 none; 1 "First term" and "Evening" chosen; 2 chosen, course without segments
        bool bHeadings;
        std::vector<std::string> vRows;
    };
    // Sequential numbers are padded to four places before the dot, as in "   1." and "  12.". In
    // outline numbering a category's number is part of its description and a heading's stands in
    // the number column. "Notes" takes no number, so "Welding" is 02, and tasks under the
    // childless "Arc basics" count below 00, as in 02.00.01. The stripe is 1 for the first task
    // after a heading and alternates from there.
    const std::vector<Case> vCases = {
        {"sequential, whole course",
         0,
         0,
         false,
         {kBlank, "\"C\", 0, \"\", \"Safety\", 0", "\"H\", 0, \"\", \"Shop safety\", 0",
          "\"T\", 0, \"   1.\", \"Wear goggles\", 1", "\"T\", 0, \"  12.\", \"Clear the bench\", 0", kBlank,
          "\"C\", -1, \"\", \"Notes\", 0", kBlank, "\"C\", 0, \"\", \"Welding\", 0",
          "\"H\", -1, \"\", \"Arc basics\", 0", "\"T\", 0, \"   3.\", \"Strike an arc\", 1",
          "\"T\", 0, \"   4.\", \"Light the torch\", 0"}},
        {"a course without segments lists everything for a selection",
         0,
         2,
         true,
         {kBlank, "\"C\", 0, \"\", \"Safety\", 0", "\"H\", 0, \"\", \"Shop safety\", 0",
          "\"T\", 0, \"   1.\", \"Wear goggles\", 1", "\"T\", 0, \"  12.\", \"Clear the bench\", 0", kBlank,
          "\"C\", -1, \"\", \"Notes\", 0", kBlank, "\"C\", 0, \"\", \"Welding\", 0",
          "\"H\", -1, \"\", \"Arc basics\", 0", "\"T\", 0, \"   3.\", \"Strike an arc\", 1",
          "\"T\", 0, \"   4.\", \"Light the torch\", 0"}},
        {"outline, whole course",
         1,
         0,
         false,
         {kBlank, "\"C\", 0, \"\", \"01 Safety\", 0", "\"H\", 0, \"01.01\", \"Shop safety\", 0",
          "\"T\", 0, \"01.01.01\", \"Wear goggles\", 1", "\"T\", 0, \"01.01.02\", \"Clear the bench\", 0", kBlank,
          "\"C\", -1, \"\", \"Notes\", 0", kBlank, "\"C\", 0, \"\", \"02 Welding\", 0",
          "\"H\", -1, \"\", \"Arc basics\", 0", "\"T\", 0, \"02.00.01\", \"Strike an arc\", 1",
          "\"T\", 0, \"02.00.02\", \"Light the torch\", 0"}},
        // A pending leaf category is written with the next task that passes.
        {"segments with headings",
         0,
         1,
         true,
         {kBlank,
          "\"C\", -1, \"\", \"Segment 1 - First term\", 0",
          kBlank,
          "\"C\", 0, \"\", \"Safety\", 0",
          "\"H\", 0, \"\", \"Shop safety\", 0",
          "\"T\", 0, \"   1.\", \"Wear goggles\", 1",
          kBlank,
          "\"C\", -1, \"\", \"Notes\", 0",
          kBlank,
          "\"C\", 0, \"\", \"Welding\", 0",
          "\"H\", -1, \"\", \"Arc basics\", 0",
          "\"T\", 0, \"   3.\", \"Strike an arc\", 1",
          kBlank,
          "\"C\", -1, \"\", \"Segment 12 - Evening\", 0",
          kBlank,
          "\"C\", -1, \"\", \"Notes\", 0",
          kBlank,
          "\"C\", 0, \"\", \"Welding\", 0",
          "\"H\", -1, \"\", \"Arc basics\", 0",
          "\"T\", 0, \"   4.\", \"Light the torch\", 1"}},
        {"segments without headings",
         0,
         1,
         false,
         {kBlank, "\"C\", 0, \"\", \"Safety\", 0", "\"H\", 0, \"\", \"Shop safety\", 0",
          "\"T\", 0, \"   1.\", \"Wear goggles\", 1", kBlank, "\"C\", -1, \"\", \"Notes\", 0", kBlank,
          "\"C\", 0, \"\", \"Welding\", 0", "\"H\", -1, \"\", \"Arc basics\", 0",
          "\"T\", 0, \"   3.\", \"Strike an arc\", 1", kBlank, "\"C\", -1, \"\", \"Notes\", 0", kBlank,
          "\"C\", 0, \"\", \"Welding\", 0", "\"H\", -1, \"\", \"Arc basics\", 0",
          "\"T\", 0, \"   4.\", \"Light the torch\", 1"}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        Course(kTasks, c.eNumbering);
        // Has to follow Course, which numbers the tasks. The sequential rows then show "  12." for
        // the second task, while the next still shows 3; the outline rows keep 01.01.02.
        pCourse->vTasks[3]->NumberSet(12);
        // With iSegments 2 this stays empty but is still passed, so the builder meets a selection
        // with nothing in it.
        std::vector<LUMTRAKSeg*> vChosen;
        if (c.iSegments == 1) {
            // "First term" holds tasks 2 and 7, so its rows leave out "Clear the bench" and "Light
            // the torch" but keep the categories and headings above the tasks listed.
            vChosen.push_back(reporttest::SegmentAdd(*pCourse, 1, L"First term", true, {2, 7}));
            // Chosen on the page, so listed although not marked for reports.
            vChosen.push_back(reporttest::SegmentAdd(*pCourse, 12, L"Evening", false, {8}));
        }
        // Null means that no selection was made, which is not the same argument as an empty
        // selection.
        const std::string sImage = Export(c.bHeadings, c.iSegments != 0 ? &vChosen : nullptr);
        EXPECT_EQ(c.vRows, ImageRows(sImage));
        reporttest::CourseFree(pCourse);
    }
}

TEST_F(TaskListReportTest, TheStripeRestartsForEverySegment)
{
    Course({L"T Alpha", L"T Beta", L"T Gamma"});
    // No heading precedes these tasks, so every segment begins with stripe 0. Were the stripe
    // carried over from "Alpha", "Beta" would have 1 and "Gamma" 0.
    std::vector<LUMTRAKSeg*> v = {reporttest::SegmentAdd(*pCourse, 1, L"One", true, {0}),
                                  reporttest::SegmentAdd(*pCourse, 2, L"Two", true, {1, 2})};
    EXPECT_EQ((std::vector<std::string>{"\"T\", 0, \"   1.\", \"Alpha\", 0", "\"T\", 0, \"   2.\", \"Beta\", 0",
                                        "\"T\", 0, \"   3.\", \"Gamma\", 1"}),
              ImageRows(Export(false, &v)));
}

TEST_F(TaskListReportTest, UnmarkedSegmentsWithoutASelectionStillGiveAReport)
{
    Course(kTasks);
    // The course has a segment, but it is not marked for reports and nothing is selected. That
    // lists no task at all, unlike a course without segments, which lists every one.
    reporttest::SegmentAdd(*pCourse, 1, L"First term", false, {2, 7});
    const std::string sImage = Export(false, nullptr);
    EXPECT_TRUE(ImageRows(sImage).empty());
    // The table still reaches the engine with its five fields, so the report has its columns even
    // without rows.
    EXPECT_NE(std::string::npos,
              sImage.find("Table 0: 5 fields, 0 rows\r\n"
                          "  Fields: Type Text, NoChildren Boolean, TaskItemNumber Text, Description Text, "
                          "BackColor Number\r\n"));
}

TEST_F(TaskListReportTest, TheCourseGroupAndTheTemplateOfTheNumbering)
{
    // Numberings 1 and 2 take the template lumtask001.rpt, 0 and 3 take lumtask.rpt.
    for (uint8_t e : {0, 1, 2, 3}) {
        SCOPED_TRACE(e);
        Course({L"T Alpha"}, e);
        // Set so that the empty Legend expected below shows the task list passing none, even when
        // the course has its own.
        pCourse->hdr.Course.tLegend.Set(L"Our own legend");
        const std::vector<std::string> v = ImageLines(Export(false, nullptr));
        const QLXString tTemplate =
            reporttest::TestFolder() + (e == 1 || e == 2 ? TEXT("\\lumtask001.rpt") : TEXT("\\lumtask.rpt"));
        // An ASSERT, because the range up to v.begin() + 10 below must exist. The first line names
        // the template and the eight parameters are the third to tenth lines.
        ASSERT_GE(v.size(), 10u);
        EXPECT_EQ("Report: " + QLXTestNarrow(tTemplate), v[0]);
        const std::vector<std::string> vParameters(v.begin() + 2, v.begin() + 10);
        EXPECT_EQ((std::vector<std::string>{
                      "Parameter 1: Course String = \"Welding I\"", "Parameter 2: Facility String = \"Shop 4\"",
                      "Parameter 3: Instructor String = \"Mary Jones\"", "Parameter 4: Number String = \"W-101\"",
                      "Parameter 5: HostSchool String = \"Central High\"",
                      "Parameter 6: Pathway String = \"" + QLXTestNarrow(LUMTRAKHeader::PathwayToString(3)) + "\"",
                      "Parameter 7: Section String = \"B\"", "Parameter 8: Legend String = \"\""}),
                  vParameters);
        reporttest::CourseFree(pCourse);
    }
}

// A course without a section and with a padded instructor name: the header
// lines leave out the empty part's separator and the padding, every task
// prints with its number, the PDF is titled as the report; the patterns go
// beside the PDF for the figures check.
TEST_F(TaskListReportTest, TheHeaderLeavesOutEmptyPartsAndEveryTaskPrints)
{
    std::vector<std::wstring> v = kTasks;
    // The phrase is repeated until it covers 2047 characters and then cut to exactly that, giving
    // one description far longer than a printed line.
    std::wstring tLong;
    while (tLong.size() < 2047)
        tLong += L"Measure twice and cut once ";
    v.push_back(L"T " + tLong.substr(0, 2047));
    Course(v);
    pCourse->hdr.Course.tSection.Set(L"");
    pCourse->hdr.Course.tInstructor.Set(L"Mary Jones      ");
    // A leading "!" means that no line may match: with the section empty, the course name must not
    // be followed by a comma. The instructor's trailing blanks must not appear as a separate part
    // either.
    std::vector<std::string> vPatterns = {"^ *Welding I - W-101$", "!Welding I,",
                                          "^ *Mary Jones +Central High +Shop 4$"};
    // Categories and headings print without a sequential number, so only tasks get a pattern. It
    // covers the first 20 characters and is open at the end, so a description that wraps still
    // matches: the long task gives "^ *5\. +Measure +twice +and +cu".
    for (const LUMTRAKTask* p : pCourse->vTasks)
        if (!p->IsCategory() && !p->IsHeading())
            vPatterns.push_back("^ *" + std::to_string(p->Number()) + "\\. +" +
                         reporttest::PdfWords(QLXTestNarrow(p->d.tDescription.Get()).substr(0, 20)));
    reporttest::PdfWithPatterns(TEXT("figures_tasklist"), [&](const TCHAR* p, bool* b) {
        DlgPrint::ExecuteTaskList(pCourse.get(), p, false, b, nullptr);
    }, vPatterns);
    EXPECT_NE(std::string::npos, QLXTestReadFile(reporttest::TestFolder() + TEXT("\\figures_tasklist.pdf"))
                                     .find("/Title (Course Task List)"))
        << "not the template's name";
}

TEST_F(TaskListReportTest, ACancelIsShownOnceAndReachesTheCaller)
{
    // Created before the report runs, so that the box shown during the export is recorded instead
    // of waiting for a click.
    QLXTestBoxes boxes;
    Course(kTasks);
    // Has to be set before the export, whose job it is meant to cancel.
    reporttest::Engine("cancel", 1);
    // Starts as false here, so that true can only come from the builder.
    bool bCancelled = false;
    Export(false, nullptr, &bCancelled);
    EXPECT_TRUE(bCancelled);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(TEXT("Report Generation Cancelled"), boxes.Shown()[0].tText);
}

TEST_F(TaskListReportTest, AFailureOnTheReportThreadReachesTheCallerShownOnce)
{
    QLXTestBoxes boxes;
    Course(kTasks);
    // Makes the engine fail in the call that sets a parameter; the first one, Course, is then
    // named in the message.
    reporttest::Engine("fail", qlxcrpe::OrdParameterSet);
    bool bCancelled = true;
    QLXFatalError* pError = nullptr;
    // Caught by hand because the checks below need the error object itself, to ask whether it was
    // displayed and to display it again.
    try {
        DlgPrint::ExecuteTaskList(pCourse.get(), (dir / TEXT("tasks.pdf")).c_str(), false, &bCancelled, nullptr);
    } catch (QLXFatalError* p) {
        pError = p;
    }
    ASSERT_NE(nullptr, pError) << "the builder raises the report's error";
    // A failure is not a cancel: the flag started as true and has to be cleared although the
    // builder threw.
    EXPECT_FALSE(bCancelled);
    EXPECT_NE(QLXString::npos, QLXString(pError->Message()).find(TEXT("Unable to set parameter: Course, 599")));
    EXPECT_TRUE(pError->Displayed());
    // The error is already marked as displayed, so this second call must not add a box to the
    // count that follows.
    pError->Display();
    ASSERT_EQ(1u, boxes.Count()) << "shown by the report thread, not again by the caller";
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(TEXT("Unable to set parameter: Course, 599")));
    QLXErrorEnd(pError);
    // A failed export must not leave a PDF behind.
    EXPECT_FALSE(QLXTestFileExists(dir / TEXT("tasks.pdf")));
}

// A preview that cannot start (its template is missing) fails the builder
// like an export: the thread's error, shown once.
TEST_F(TaskListReportTest, APreviewThatCannotStartReachesTheCaller)
{
    QLXTestBoxes boxes;
    Course(kTasks);
    const QLXString tEmpty = dir / TEXT("empty");
    ::CreateDirectory(tEmpty.c_str(), nullptr);
    // The folder setting is global to the process. It is reset straight after the call, before any
    // check, so that a failing test does not pass the empty folder on to the next one.
    lumtrakReportFolderSet(tEmpty.c_str());
    bool bCancelled = true;
    const QLXTestError e =
        QLXTestCatch([&] { DlgPrint::ExecuteTaskList(pCourse.get(), nullptr, false, &bCancelled, nullptr); });
    lumtrakReportFolderSet(nullptr);
    EXPECT_FALSE(bCancelled);
    // The error names the thread's function, then the template's full path in the empty folder,
    // which shows that the override was used.
    EXPECT_EQ(TEXT("QLXCRPEReportThread::Run()|Unable to create job: ") + tEmpty + TEXT("\\lumtask.rpt"), e.Text());
    EXPECT_EQ(1u, boxes.Count());
    // The failed preview's thread may still be ending when the builder returns, so up to 200
    // rounds of 50 ms are allowed for it to disappear from the count.
    for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
        QLXApp::ExecMessageAvail(50);
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
}

// The fixture course, as the instructor sees it: to a file (until the engine
// draws pages, its text image) and to the preview on its own thread.
class TaskListFixtureTest : public reporttest::ReportTest {
protected:
    void SetUp() override
    {
        reporttest::ReportTest::SetUp();
        // The course is written to a file and read back, so these tests run on a loaded course and
        // not on one assembled in memory.
        panefixture::PaneCourseWrite(dir / TEXT("40404.lum"));
        pCourse = std::make_unique<LUMTRAKCourse>((dir / TEXT("40404.lum")).c_str());
        pCourse->ShowProgressSet(false);
        // An empty text means that Load threw nothing.
        const QLXString t = QLXTestThrown([&] { pCourse->Load(true, false); }, TEXT(""));
        ASSERT_EQ(t, TEXT(""));
    }
    void TearDown() override
    {
        if (pCourse) {
            // Closed before the course is freed; the temporary folder that holds the file is a
            // member of the fixture and is destroyed only after TearDown.
            pCourse->CloseFileHeldOpen();
            reporttest::CourseFree(pCourse);
        }
        reporttest::ReportTest::TearDown();
    }
    std::unique_ptr<LUMTRAKCourse> pCourse;
    // Holds the course's segments while a case runs without them; empty at all other times.
    std::vector<LUMTRAKSeg*> vSegments;
};

TEST_F(TaskListFixtureTest, TheFixtureCourseInBothNumberings)
{
    struct Case {
        uint8_t eNumbering;
        bool bSegments;
        std::vector<std::string> vRows;
    };
    // Its segment "First term", marked for reports, holds "Wear goggles" only.
    // Without segments every task is listed: "Fire drill" is inactive but a
    // task of the list, "Light the torch" is not assessable but listed.
    const std::vector<std::string> vFirstTerm = {kBlank, "\"C\", 0, \"\", \"Safety\", 0",
                                                 "\"H\", 0, \"\", \"Shop safety\", 0",
                                                 "\"T\", 0, \"   1.\", \"Wear goggles\", 1"};
    // All cases share the one loaded course, so each sets the numbering again and puts back what
    // it took away. Every heading starts its tasks at stripe 1 again: "Fire drill" and "Strike an
    // arc" both have 1.
    for (const Case& c :
         {Case{0, true, vFirstTerm},
          Case{1,
               true,
               {kBlank, "\"C\", 0, \"\", \"01 Safety\", 0", "\"H\", 0, \"01.01\", \"Shop safety\", 0",
                "\"T\", 0, \"01.01.01\", \"Wear goggles\", 1"}},
          Case{0,
               false,
               {kBlank, "\"C\", 0, \"\", \"Safety\", 0", "\"H\", 0, \"\", \"Shop safety\", 0",
                "\"T\", 0, \"   1.\", \"Wear goggles\", 1", "\"T\", 0, \"   2.\", \"Clear the bench\", 0",
                "\"T\", 0, \"   3.\", \"Fire drill\", 1", kBlank, "\"C\", 0, \"\", \"Welding\", 0",
                "\"H\", 0, \"\", \"Arc welding\", 0", "\"T\", 0, \"   4.\", \"Strike an arc\", 1",
                "\"H\", 0, \"\", \"Gas welding\", 0", "\"T\", 0, \"   5.\", \"Light the torch\", 1"}},
          Case{1,
               false,
               {kBlank, "\"C\", 0, \"\", \"01 Safety\", 0", "\"H\", 0, \"01.01\", \"Shop safety\", 0",
                "\"T\", 0, \"01.01.01\", \"Wear goggles\", 1", "\"T\", 0, \"01.01.02\", \"Clear the bench\", 0",
                "\"T\", 0, \"01.01.03\", \"Fire drill\", 1", kBlank, "\"C\", 0, \"\", \"02 Welding\", 0",
                "\"H\", 0, \"02.01\", \"Arc welding\", 0", "\"T\", 0, \"02.01.01\", \"Strike an arc\", 1",
                "\"H\", 0, \"02.02\", \"Gas welding\", 0", "\"T\", 0, \"02.02.01\", \"Light the torch\", 1"}}}) {
        SCOPED_TRACE(std::to_string(c.eNumbering) + (c.bSegments ? " with its segment" : " without segments"));
        // Swapping with the empty vector leaves the course without segments, which makes the
        // report list every task.
        if (!c.bSegments)
            vSegments.swap(pCourse->vSegs);
        // The new numbering takes effect on the tasks only through AssignTaskNumbers, which
        // therefore follows it.
        pCourse->hdr.Course.eTaskNumbering = c.eNumbering;
        pCourse->AssignTaskNumbers();
        const QLXString tOut = dir / TEXT("tasklist.rpt");
        bool bCancelled = true;
        const QLXTestError e =
            QLXTestCatch([&] { DlgPrint::ExecuteTaskList(pCourse.get(), tOut.c_str(), false, &bCancelled, nullptr); });
        // Swapped back before the first ASSERT, which could leave the test; the course then owns
        // its segments again when TearDown frees it.
        if (!c.bSegments)
            vSegments.swap(pCourse->vSegs);
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_FALSE(bCancelled);
        const std::string sImage = QLXTestReadFile(tOut);
        EXPECT_EQ(c.vRows, ImageRows(sImage));
        EXPECT_NE(std::string::npos, sImage.find("Parameter 1: Course String = \"Fixture Course\""));
    }
}

// The fixture course's task list as the instructor prints it, kept beside
// the tests for the read-back check (tasklist.pdf, its page 1 as a picture).
TEST_F(TaskListFixtureTest, TheFixtureCourseGoesToAPdf)
{
    // Written beside the executable and not into the temporary folder, since it has to outlive the
    // test. An earlier file is removed first, so the check sees only this run's output.
    const QLXString tOut = TestFolder() + TEXT("\\tasklist.pdf");
    ::DeleteFile(tOut.c_str());
    bool bCancelled = true;
    const QLXTestError e =
        QLXTestCatch([&] { DlgPrint::ExecuteTaskList(pCourse.get(), tOut.c_str(), false, &bCancelled, nullptr); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_FALSE(bCancelled);
    EXPECT_EQ(0u, QLXTestReadFile(tOut).rfind("%PDF-1.4", 0));
}

TEST_F(TaskListFixtureTest, APreviewReturnsOnceStartedAndLivesOnItsThread)
{
    QLXTestBoxes boxes;
    bool bCancelled = true;
    // The preview draws its pages; the engine writes its job's image beside them.
    const QLXString tImage = dir / TEXT("preview.rpt");
    // Switched on just before the builder runs and off right after it, so that later jobs write no
    // image.
    Engine(("image " + QLXTestNarrow(tImage)).c_str());
    const QLXTestError e =
        QLXTestCatch([&] { DlgPrint::ExecuteTaskList(pCourse.get(), nullptr, false, &bCancelled, nullptr); });
    Engine("image");
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_FALSE(bCancelled);
    HWND h = ::FindWindowA("QLXCrpePreview", "Course Task List");
    // The window must exist as soon as the builder has returned; there is no waiting loop before
    // this check.
    ASSERT_NE(nullptr, h) << "the builder returns with the preview up";
    EXPECT_EQ(1u, QLXCRPEReportThread::PreviewsKept());
    // The window belongs to another thread, which is why it is closed below by a posted message
    // and a wait instead of a direct call.
    EXPECT_NE(::GetCurrentThreadId(), ::GetWindowThreadProcessId(h, nullptr));
    const std::string sImage = QLXTestReadFile(tImage);
    EXPECT_NE(std::string::npos, sImage.find("\"T\", 0, \"   1.\", \"Wear goggles\", 1"));
    EXPECT_NE(std::string::npos,
              sImage.find("Window: Course Task List; group tree 0, export button 1, search button 0"));
    EXPECT_TRUE(QLXTestSaveWindowPicture(h, TEXT("tasklist_preview.bmp")));
    QLXTestPngFromBitmap(TEXT("tasklist_preview.bmp"), TEXT("tasklist_preview.png"));
    ::PostMessage(h, WM_CLOSE, 0, 0);
    // Runs this thread's messages for up to ten seconds until the preview is gone, so that no
    // window or open job is left for TearDown's counts.
    for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
        QLXApp::ExecMessageAvail(50);
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_EQ(0u, boxes.Count());
}


// Task texts with signs and scripts, and an instructor whose name the ANSI
// code page cannot carry (a parameter of the report): the PDF prints every
// one as typed.
TEST_F(TaskListReportTest, TextsInEveryScriptPrintAsTyped)
{
    // Mixes signs of the Western code page with Vietnamese and Cyrillic letters outside it, so a
    // text squeezed through that code page on the way would show up as changed.
    const std::vector<std::wstring> v = {L"C Métallurgie – Sécurité", L"H Shop’s safety", L"T Cut 1½ in at 90°",
                                         L"T Budget €5",              L"T Lắp ráp mối hàn", L"T Сварка швов"};
    Course(v);
    pCourse->hdr.Course.tInstructor.Set(L"Łukasz Wiśniewski");
    const QLXString tOut = dir / TEXT("names_tasklist.pdf");
    bool bCancelled = true;
    const QLXTestError e =
        QLXTestCatch([&] { DlgPrint::ExecuteTaskList(pCourse.get(), tOut.c_str(), false, &bCancelled, nullptr); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    std::string sAll;
    // Both sides are UTF-8, so the bytes can be searched directly. Only the PDF's first page is
    // read, which these few tasks have to fit on.
    for (const reporttest::PlacedText& t : reporttest::PdfPageTexts(QLXTestReadFile(tOut)))
        sAll += t.sText + "\n";
    for (const char* p : {"Métallurgie – Sécurité", "Cut 1½ in at 90°", "Budget €5", "Lắp ráp mối hàn", "Сварка швов",
                          "Łukasz Wiśniewski"})
        EXPECT_NE(std::string::npos, sAll.find(p)) << p << "\n" << sAll;
    // A conversion to the ANSI code page can replace the barred L with a plain one; the name must
    // not arrive in that form.
    EXPECT_EQ(std::string::npos, sAll.find("Lukasz")) << "no look-alike letters";
}

} // namespace
