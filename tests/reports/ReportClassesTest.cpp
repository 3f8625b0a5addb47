// Every report class through the engine's text image: its template, title,
// preview flags, parameters with their values and its sub-reports, each
// over a layout holding exactly what the class must set; then the template
// names, the certificate's choices, the segment slots and the font test.
#include <cstring>
#include <functional>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCDORecordSet.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "reports/ReportClasses.h"
#include "tests/reports/ReportTestSupport.h"

namespace {

using reporttest::ImageLines;
using reporttest::Engine;

enum class Legend { Counter, N, Dash };

// One expected parameter, used on both sides of the comparison: LayoutWrite declares it in the
// layout and ExpectedImage prints it with its value. The order within a case is therefore the
// layout's order, not an order the class has to follow.
struct Param {
    std::string sName;
    std::string sValue;
    // Chooses the declared type and the way the value is printed. A Boolean appears bare, as in
    // "SkipText Boolean = False", while a String is put in double quotes.
    bool bBoolean = false;
};

// Where a sub-report sits and which record set it must receive. {"GroupHeader", 1, 3, 1} becomes
// the layout line "SubReport GroupHeader 1 3 0 S1 Link Link", and the image must then show the
// field Sub1 beneath it.
struct Sub {
    const char* pArea;
    int iGroup;
    int iSection;
    int iSet; // the sub-report set 1, 2 or 3
};

// What a class gets: the course, its sets, a counter, chosen segments, courses.
struct Inputs {
    LUMTRAKCourse* pCourse = nullptr;
    LUMTRAKCourse* pOther = nullptr;
    // Indexed by set number, so entry 0 stays null. The fixture owns these sets and frees them in
    // TearDown. The same three pointers go to case after case within one test, so they have to
    // outlive each report.
    QLXCDORecordSet* aSub[4] = {};
    StudentCount count;
    LUMSegments vSegments;
    const wchar_t* pModifications = L"Two tasks added";
};

// Makes a set with one field and no rows, which the caller owns. The field name is what identifies
// the set in the image: a set made with "Sub2" shows up as "Fields: Sub2 Number", so a class that
// swaps two sets is caught.
QLXCDORecordSet* Table(const TCHAR* pField)
{
    auto* p = new QLXCDORecordSet;
    p->Reset();
    p->FieldAdd(pField, 0L);
    return p;
}

// One row of the table. LayoutWrite, Run and ExpectedImage all work from the same row, so a
// changed value alters both the input and the expectation.
struct ClassCase {
    const char* pClass;
    const char* pTemplate; // a base name gets the numbering's suffix
    const TCHAR* pTitle;
    // This flag and the next are the state a newly made report must have. Run reads them back from
    // the object, and for a preview they also appear in the image's window line.
    bool bExportButton;
    bool bGroupTree;
    // Builds the report from the inputs, the main set and the output path. The path is null for a
    // preview, and the two preview rows ignore it because their constructors take none.
    std::function<LUMReport*(Inputs&, QLXCDORecordSet*, const TCHAR*)> fMake;
    std::vector<Sub> vSubs;
    std::vector<Param> vParams;
    // True for the rows whose result is a window instead of an exported file. It changes how Run
    // waits, which file it reads and how the expected image ends.
    bool bPreview = false;
};

class ReportClassesTest : public reporttest::ReportTest {
protected:
    void SetUp() override
    {
        reporttest::ReportTest::SetUp();
        // The setter hands back the enumerator it replaces, which TearDown puts back. With this
        // one installed the certificate's Font is "Vivaldi" whatever fonts the machine has.
        pOldFonts = lumtrakFontEnumeratorSet(&WithVivaldi);
        in.pCourse = nullptr;
        pCourse = reporttest::TinyCourse(dir / TEXT("tiny.lum"), {L"T Alpha", L"T Graded"});
        // Must be set before the tasks are added to in.count below. With these two tasks counted,
        // the default legend expected from the counting reports is kDashOrPercent.
        pCourse->vTasks[1]->d.bGraded = 1;
        in.pCourse = pCourse.get();
        pOther = reporttest::TinyCourse(dir / TEXT("other.lum"), {});
        // The name and the id together give the "Auto Body - AB-2" that the mastery grid must show
        // as Course1.
        pOther->hdr.Course.tName.Set(L"Auto Body");
        pOther->hdr.Course.tId.Set(L"AB-2");
        in.pOther = pOther.get();
        // Adds segments 1, 3 and 5, named Term 1 to Term 3. The odd numbers keep a segment's
        // number apart from its slot index: slot 1 must read "3 - Term 2". Only the second gets
        // false for the flag, and its slot is still expected to be filled.
        for (uint32_t i = 0; i < 3; i++)
            in.vSegments.push_back(
                reporttest::SegmentAdd(*pCourse, 2 * i + 1, (L"Term " + std::to_wstring(i + 1)).c_str(), i != 1, {}));
        in.count.Add(*pCourse->vTasks[0]);
        in.count.Add(*pCourse->vTasks[1]);
        const QLXTestError e = QLXTestCatch([&] {
            in.aSub[1] = Table(TEXT("Sub1"));
            in.aSub[2] = Table(TEXT("Sub2"));
            in.aSub[3] = Table(TEXT("Sub3"));
        });
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown. Sets that
        // were not built are still null there, and deleting null does nothing.
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        // Templates are now looked up in the test's own folder, where LayoutWrite puts a layout
        // under the name each class asks for.
        lumtrakReportFolderSet(dir.Path().c_str());
    }
    void TearDown() override
    {
        lumtrakReportFolderSet(nullptr);
        lumtrakFontEnumeratorSet(pOldFonts);
        // Taken by reference so that the array entry itself is cleared after the delete and no
        // dangling pointer stays in the inputs.
        for (QLXCDORecordSet*& p : in.aSub) {
            delete p;
            p = nullptr;
        }
        reporttest::CourseFree(pCourse);
        reporttest::CourseFree(pOther);
        reporttest::ReportTest::TearDown();
    }

    // A font enumeration that finds "Vivaldi Italic".
    static int WithVivaldi(const LOGFONT&, FONTENUMPROC pProc, LPARAM lParam)
    {
        // The callback gets a pointer to the leading LOGFONT member, from which it can reach the
        // full name that follows in the same structure. That is why a whole ENUMLOGFONTEX is
        // filled in and not just a LOGFONT.
        ENUMLOGFONTEX f = {};
        ::lstrcpy(f.elfLogFont.lfFaceName, TEXT("Vivaldi"));
        ::lstrcpy(reinterpret_cast<TCHAR*>(f.elfFullName), TEXT("Vivaldi Italic"));
        TEXTMETRIC tm = {};
        return pProc(&f.elfLogFont, &tm, TRUETYPE_FONTTYPE, lParam);
    }

    // The layout of a case: its parameters and sub-reports, nothing else.
    void LayoutWrite(const ClassCase& c, const std::string& sFile)
    {
        // The text begins with the format's heading line, then has one line for each parameter and
        // each sub-report. A Course parameter becomes "Parameter Course String". A row with
        // neither yields the heading alone.
        std::string s = "QLXLayout 1\r\n";
        for (const Param& p : c.vParams)
            s += "Parameter " + p.sName + (p.bBoolean ? " Boolean\r\n" : " String\r\n");
        for (const Sub& b : c.vSubs)
            s += std::string("SubReport ") + b.pArea + " " + std::to_string(b.iGroup) + " " +
                 std::to_string(b.iSection) + " 0 S" + std::to_string(b.iSet) + " Link Link\r\n";
        QLXTestWriteFile(dir / QLXStringFromANSI(sFile.c_str()), s);
    }

    // The image the stand-in writes for the case, as written by hand from its table.
    std::string ExpectedImage(const ClassCase& c, const std::string& sTemplate, const QLXString& tOut) const
    {
        // Built from the table without asking the report anything, so the comparison is
        // independent of the class under test. The page size is the same fixed text for every
        // case.
        std::string r = "Report: " + sTemplate + "\r\nPage: 612 x 792\r\n";
        // The image numbers parameters from 1 while the vector counts from 0. SkipText, at index 7
        // of the certificate row, is therefore printed as "Parameter 8".
        for (size_t i = 0; i < c.vParams.size(); i++) {
            const Param& p = c.vParams[i];
            r += "Parameter " + std::to_string(i + 1) + ": " + p.sName + (p.bBoolean ? " Boolean = " : " String = ") +
                 (p.bBoolean ? p.sValue : "\"" + p.sValue + "\"") + "\r\n";
        }
        // The main set's field is called "Table" for ReportCurrCrossRef and "Main" for the others.
        // Run makes the same choice when it builds the set, so the two conditions must change
        // together.
        r += std::string(std::strcmp(c.pClass, "ReportCurrCrossRef") == 0
                             ? "Table 0: 1 fields, 0 rows\r\n  Fields: Table"
                             : "Table 0: 1 fields, 0 rows\r\n  Fields: Main") +
             " Number\r\n";
        // Each sub-report contributes its place, its links and its own table. {"Details", 0, 0, 1}
        // gives "SubReport Details 0 0 0: S1, Link Link", followed by a table whose only field is
        // Sub1.
        for (const Sub& b : c.vSubs)
            r += std::string("SubReport ") + b.pArea + " " + std::to_string(b.iGroup) + " " +
                 std::to_string(b.iSection) + " 0: S" + std::to_string(b.iSet) +
                 ", Link Link\r\n  Table 0: 1 fields, 0 rows\r\n"
                 "    Fields: Sub" +
                 std::to_string(b.iSet) + " Number\r\n";
        // The last line tells where the report went. A preview names its window with both flags,
        // an export names the output file. The path passed in must be the one Run exports to, or
        // every exported case differs in this line.
        if (c.bPreview)
            r += "Window: " + QLXTestNarrow(c.pTitle) + "; group tree " + (c.bGroupTree ? "1" : "0") +
                 ", export button " + (c.bExportButton ? "1" : "0") + ", search button 0\r\n";
        else
            r += "Export: u2fcr.dll to u2ddisk.dll " + QLXTestNarrow(tOut) + "\r\n";
        return r;
    }

    // Runs the case's report and answers its image.
    std::string Run(const ClassCase& c)
    {
        // The cases share their output names, so old files are deleted first. Otherwise a report
        // that wrote nothing could be judged by the image of the case before it. For a preview
        // this path is empty and the delete has nothing to remove.
        const QLXString tOut = c.bPreview ? QLXString() : dir / TEXT("out.rpt");
        ::DeleteFile(tOut.c_str());
        // A preview draws its pages; the engine writes its job's image beside them.
        const QLXString tPreviewImage = dir / TEXT("preview.rpt");
        ::DeleteFile(tPreviewImage.c_str());
        // Only a preview names a file for the image here. For an export the path is left blank,
        // and the image is read from the exported file itself.
        Engine(("image " + (c.bPreview ? QLXTestNarrow(tPreviewImage) : std::string())).c_str());
        QLXCDORecordSet* pMain = nullptr;
        LUMReport* p = nullptr;
        // Construction runs inside the catch so that a thrown error becomes a test failure with
        // its message. pMain is declared outside so that it can still be freed if the report's
        // constructor throws.
        const QLXTestError e = QLXTestCatch([&] {
            pMain = Table(std::strcmp(c.pClass, "ReportCurrCrossRef") == 0 ? TEXT("Table") : TEXT("Main"));
            p = c.fMake(in, pMain, c.bPreview ? nullptr : tOut.c_str());
        });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        // Without a report nobody else has taken the main set, so it is deleted here; it may be
        // null if Table itself threw. Once a report exists, Run leaves the set to it. The empty
        // image returned then fails the caller's comparison as well.
        if (p == nullptr) {
            delete pMain;
            return {};
        }
        EXPECT_EQ(QLXString(c.pTitle), p->Title());
        // The setter returns the previous value, so setting false is a way to read the flag. The
        // value must be put back before Start, because a preview's image shows both flags.
        const bool bExport = p->ExportButtonSet(false);
        p->ExportButtonSet(bExport);
        const bool bTree = p->GroupTreeSet(false);
        p->GroupTreeSet(bTree);
        EXPECT_EQ(c.bExportButton, bExport);
        EXPECT_EQ(c.bGroupTree, bTree);
        // Fetched before Start and held by shared pointer, so the outcome can be examined at the
        // end without going through the report object.
        const std::shared_ptr<LUMReport::Outcome> pOutcome = p->Result();
        p->Start();
        EXPECT_FALSE(p->WasCancelled());
        std::string sImage;
        if (c.bPreview) {
            // A preview creates no file, so the wait is expected to answer false. The window is
            // looked up afterwards by its class and the report's title.
            EXPECT_FALSE(p->WaitForFileCreation(nullptr));
            HWND h = ::FindWindowA("QLXCrpePreview", QLXTestNarrow(c.pTitle).c_str());
            EXPECT_NE(nullptr, h);
            // The image is read while the window is still open; closing it is requested only
            // afterwards.
            sImage = QLXTestReadFile(tPreviewImage);
            ::PostMessage(h, WM_CLOSE, 0, 0);
            // WM_CLOSE was only posted, so messages must be pumped before the window can go. The
            // loop ends once no preview is kept, which keeps this window from being found by the
            // next case, and gives up after 200 rounds instead of hanging.
            for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
                QLXApp::ExecMessageAvail(50);
        } else {
            // Starts as true so that a wait which never writes the flag fails the check below.
            bool bFailed = true;
            EXPECT_TRUE(p->WaitForFileCreation(nullptr, &bFailed));
            EXPECT_FALSE(bFailed);
            sImage = QLXTestReadFile(tOut);
        }
        // Take hands the error over, so it has to be ended here after its text is reported. The
        // failure is not fatal: the image is still returned, and the caller's comparison shows how
        // far the report got.
        if (QLXFatalError* pError = pOutcome->Take()) {
            ADD_FAILURE() << QLXTestNarrow(pError->Message());
            QLXErrorEnd(pError);
        }
        return sImage;
    }

    std::vector<ClassCase> Cases(const std::string& sLegend) const;

    // Set in SetUp and needed by TearDown. Tests may change the enumerator freely, since TearDown
    // restores this one.
    LUMFontEnumerator pOldFonts = nullptr;
    // The two courses are owned here, while in holds plain pointers to them. Those pointers are
    // valid only until TearDown frees the courses.
    std::unique_ptr<LUMTRAKCourse> pCourse;
    std::unique_ptr<LUMTRAKCourse> pOther;
    Inputs in;
};

std::vector<ClassCase> ReportClassesTest::Cases(const std::string& sCourseLegend) const
{
    // Pathway 3 is the one the fixture's course is expected to have. The certificate row depends
    // on the same number for its template "lumcert3.rpt" and its Logo "3".
    const std::string sPathway = QLXTestNarrow(LUMTRAKHeader::PathwayToString(3));
    // An empty argument means the course has no legend of its own, and each group of reports then
    // has its own default. Any other text replaces all three. The caller must set the same text on
    // the course, since this function only builds expectations.
    const std::string sCounter = sCourseLegend.empty() ? QLXTestNarrow(lumlegend::kDashOrPercent) : sCourseLegend;
    const std::string sN = sCourseLegend.empty() ? QLXTestNarrow(lumlegend::kN) : sCourseLegend;
    const std::string sDash = sCourseLegend.empty() ? QLXTestNarrow(lumlegend::kDash) : sCourseLegend;
    const std::vector<Param> vCourse = {
        {"Course", "Welding I"}, {"Facility", "Shop 4"},         {"Instructor", "Mary Jones"},
        {"Number", "W-101"},     {"HostSchool", "Central High"}, {"Pathway", sPathway},
        {"Section", "B"}};
    const std::vector<Param> vProgress = {
        {"Building", "Central High"}, {"Course", "Welding I"}, {"Id", "W-101"}, {"Section", "B"},
        {"Teacher", "Mary Jones"},    {"Legend", sCounter}};
    std::vector<Param> vSlots;
    // All fourteen slots, Seg00 to Seg13, must be set, not just the used ones. The three segments
    // give "1 - Term 1", "3 - Term 2" and "5 - Term 3", and the other eleven are empty text.
    for (int i = 0; i < 14; i++)
        vSlots.push_back({QLXTestNarrow(QLXStringFormat(8, TEXT("Seg%02d"), i)),
                          i < 3 ? std::to_string(2 * i + 1) + " - Term " + std::to_string(i + 1) : ""});
    // Takes the first list by value and appends to that copy, so shared lists such as vCourse stay
    // unchanged for the rows that follow.
    const auto plus = [](std::vector<Param> a, const std::vector<Param>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Lines end with a bare carriage return, the last one too. The summary report expects exactly
    // this text, while ReportAcademicCompetencies expects one more return after it.
    const std::string sBands = "B0 - Tasks with Proficiency 0 or Grade 0%\r"
                               "B1 - Tasks with Proficiency 1 or Grade 1-69%\r"
                               "B2 - Tasks with Proficiency 2 or Grade 70-79%\r"
                               "B3 - Tasks with Proficiency 3 or Grade 80-89%\r"
                               "B4 - Tasks with Proficiency 4 or Grade 90-100%\r";
    const std::vector<Param> vSegmentation = {
        {"Course", "Welding I"}, {"Instructor", "Mary Jones"},   {"Facility", "Shop 4"}, {"Section", "B"},
        {"Number", "W-101"},     {"HostSchool", "Central High"}, {"Pathway", sPathway}};
    // The companions of the slots hold the segment's number alone: Seg01x is "3" where Seg01 is "3
    // - Term 2". Unused ones are empty here too.
    std::vector<Param> vSegx;
    for (int i = 0; i < 14; i++)
        vSegx.push_back(
            {QLXTestNarrow(QLXStringFormat(8, TEXT("Seg%02dx"), i)), i < 3 ? std::to_string(2 * i + 1) : ""});
    // The training reports ask for the course number under the name "Id" where vCourse has
    // "Number", so they need a list of their own.
    const std::vector<Param> vPlan = {{"Course", "Welding I"},
                                      {"Facility", "Shop 4"},
                                      {"Instructor", "Mary Jones"},
                                      {"Id", "W-101"},
                                      {"HostSchool", "Central High"},
                                      {"Pathway", sPathway},
                                      {"Section", "B"},
                                      {"Legend", sDash}};
    using M = QLXCDORecordSet*;
    using O = const TCHAR*;
    // Tests pick rows by position: the certificate must stay at index 0 and ReportSegmentation at
    // index 23. Add new rows at the end, and raise the count that
    // EveryClassSetsItsParametersAndSubReports checks. Rows whose legend is a literal, such as the
    // empty one of ReportTaskList, expect the same text whether or not the course has a legend.
    return {
        {"ReportCertificate",
         "lumcert3.rpt",
         TEXT("Certificate Report"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportCertificate(i.pCourse->hdr, m, o); },
         {},
         {{"HostSchool", "Central High"},
          {"Course", "Welding I"},
          {"Facility", "Shop 4"},
          {"Id", "W-101"},
          {"Section", "B"},
          {"Instructor", "Mary Jones, Instructor"},
          {"Pathway", sPathway},
          {"SkipText", "False", true},
          {"Logo", "3"},
          {"Font", "Vivaldi"},
          {"Director", "Director of Career and Technical Education"}}},
        {"ReportCourseList",
         "lumcors.rpt",
         TEXT("Course List"),
         false,
         false,
         [](Inputs&, M m, O) { return new ReportCourseList(m); },
         {},
         {},
         true},
        {"ReportCurrCrossRef",
         "lumcxrf.rpt",
         TEXT("Curriculum Cross Reference"),
         false,
         true,
         [](Inputs&, M m, O) { return new ReportCurrCrossRef(m, Table(TEXT("Sub1"))); },
         {{"Details", 0, 2, 1}},
         {},
         true},
        {"ReportProgress",
         "lumprog",
         TEXT("Progress Report"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportProgress(i.pCourse, m, o, &i.count); },
         {},
         vProgress},
        {"ReportProgressGrade",
         "lumprgg0",
         TEXT("Progress Report"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportProgressGrade(i.pCourse, m, o, &i.count); },
         {},
         vProgress},
        {"ReportProgressWithoutNames",
         "lumprog1",
         TEXT("Progress Report Without Names"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportProgressWithoutNames(i.pCourse, m, o, &i.count); },
         {},
         vProgress},
        {"ReportProgressGradeWithoutNames",
         "lumprgg1",
         TEXT("Progress Report Without Names"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportProgressGradeWithoutNames(i.pCourse, m, o, &i.count); },
         {},
         vProgress},
        {"ReportTRAK",
         "lumtrak",
         TEXT("Student Achievement Report"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportTRAK(i.pCourse, m, o, i.count); },
         {},
         {{"HostSchool", "Central High"},
          {"Course", "Welding I"},
          {"Facility", "Shop 4"},
          {"Id", "W-101"},
          {"Section", "B"},
          {"Instructor", "Mary Jones"},
          {"Pathway", sPathway},
          {"Legend", sCounter}}},
        {"ReportSummary",
         "lumsumm",
         TEXT("Summary Report"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportSummary(i.pCourse, m, o, &i.count); },
         {},
         vProgress},
        {"ReportTaskList",
         "lumtask",
         TEXT("Course Task List"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportTaskList(i.pCourse, m, o); },
         {},
         plus(vCourse, {{"Legend", ""}})},
        {"ReportCrossWalk",
         "lumxwalk",
         TEXT("Curriculum Cross-Walk"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportCrossWalk(i.pCourse, m, i.aSub[1], i.aSub[2], o); },
         {{"Details", 0, 0, 1}, {"ReportFooter", 0, 0, 2}},
         vCourse},
        {"ReportCrossWalkSummary",
         "lumxwal7.rpt",
         TEXT("Curriculum Cross-Walk Summary"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportCrossWalkSummary(i.pCourse, m, o); },
         {},
         {}},
        {"ReportCrossWalkCrossProgram",
         "lumxwal5.rpt",
         TEXT("Curriculum Cross-Walk Cross Program"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportCrossWalkCrossProgram(i.pCourse, m, i.aSub[1], i.aSub[2], o); },
         {{"Details", 0, 0, 1}, {"ReportFooter", 0, 0, 2}},
         {{"HostSchool", ""}}},
        {"ReportCrossWalkTaskList",
         "lumxwal2",
         TEXT("Curriculum Cross-Walk by Task"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportCrossWalkTaskList(i.pCourse, m, i.aSub[1], o); },
         {{"Details", 0, 0, 1}},
         vCourse},
        {"ReportCrossWalkAsgn",
         "lumxasg0",
         TEXT("Assignment to Task Cross-Walk"),
         false,
         false,
         [](Inputs& i, M m, O o) {
             // The modifications text is a separate argument and must come out as
             // ReportModifications. The two cross-walks without assignments that take the same
             // sets have no such parameter.
             return new ReportCrossWalkAsgn(i.pCourse, m, i.aSub[1], i.aSub[2], o, i.pModifications);
         },
         {{"Details", 0, 0, 1}, {"ReportFooter", 0, 0, 2}},
         plus(vCourse, {{"ReportModifications", "Two tasks added"}})},
        {"ReportCrossWalkAsgnTaskList",
         "lumxasg2",
         TEXT("Assignment to Task List Cross-Walk by Task"),
         false,
         false,
         [](Inputs& i, M m, O o) {
             return new ReportCrossWalkAsgnTaskList(i.pCourse, m, i.aSub[1], o, i.pModifications);
         },
         {{"Details", 0, 0, 1}},
         plus(vCourse, {{"ReportModifications", "Two tasks added"}})},
        {"ReportCrossWalkGap",
         "lumxgap",
         TEXT("Gap Analysis Cross-Walk"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportCrossWalkGap(i.pCourse, m, i.aSub[1], i.aSub[2], o); },
         {{"Details", 0, 0, 1}, {"ReportFooter", 0, 0, 2}},
         vCourse},
        {"ReportCrossWalkGapTaskList",
         "lumxgap2",
         TEXT("Gap Analysis Cross-Walk by Task"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportCrossWalkGapTaskList(i.pCourse, m, i.aSub[1], o); },
         {{"Details", 0, 0, 1}},
         vCourse},
        {"ReportCrossWalkQuality",
         "lumxwq.rpt",
         TEXT("Cross-Walk Quality"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportCrossWalkQuality(i.pCourse, m, o); },
         {},
         {}},
        {"ReportGapAnalysis",
         "lumgap",
         TEXT("Gap Analysis"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportGapAnalysis(i.pCourse, m, i.aSub[1], o); },
         {{"Details", 0, 0, 1}},
         plus(vCourse, {{"Legend", sN}})},
        {"ReportGapAnalysisNew",
         "lumgap2.rpt",
         TEXT("Gap Analysis"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportGapAnalysisNew(i.pCourse, m, &i.vSegments, o); },
         {},
         plus(plus(vCourse, {{"Legend", sN}}), vSlots)},
        {"ReportMasteryLevelGrid",
         "lumgrid",
         TEXT("Mastery Level Grid"),
         false,
         false,
         [](Inputs& i, M m, O o) {
             // Only one other course is given. Course1 must join its name and id, and Course2 to
             // Course4 must still be set, to empty text.
             return new ReportMasteryLevelGrid(i.pCourse, m, i.aSub[1], o, i.pOther, nullptr, nullptr, nullptr,
                                               nullptr);
         },
         {{"Details", 0, 0, 1}},
         plus(vCourse,
              {{"Course1", "Auto Body - AB-2"}, {"Course2", ""}, {"Course3", ""}, {"Course4", ""}, {"Legend", sN}})},
        {"ReportRecentActivity",
         "lumra.rpt",
         TEXT("Recent Activity"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportRecentActivity(i.pCourse, m, o); },
         {},
         {}},
        {"ReportSegmentation",
         "lumseg",
         TEXT("Segmentation Report"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportSegmentation(i.pCourse, m, o, &i.vSegments); },
         {},
         plus(plus(vSegmentation, {{"Legend", ""}}), vSlots)},
        {"ReportSegmentedProgress",
         "lumsegp.rpt",
         TEXT("Segmented Progress Report"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportSegmentedProgress(i.pCourse, m, o, &i.vSegments); },
         {},
         plus(plus(plus(vSegmentation,
                        {{"Legend", "Average Grade for Non-Zero Assessable Tasks in Segment, Non-Zero Assessable "
                                    "Tasks / Assessable Tasks in Segment"}}),
                   vSlots),
              vSegx)},
        {"ReportTrainingPlan",
         "lumtrain",
         TEXT("Training Plan"),
         false,
         false,
         [](Inputs& i, M m, O o) { return new ReportTrainingPlan(i.pCourse, nullptr, m, i.aSub[1], i.aSub[2], o); },
         {{"GroupHeader", 1, 3, 1}, {"GroupFooter", 1, 0, 2}},
         vPlan},
        {"ReportTrainingAgreement",
         "lumtragr",
         TEXT("Training Agreement"),
         false,
         false,
         [](Inputs& i, M m, O o) {
             // The third set, though passed last, belongs to section 0 of the group header, ahead
             // of the first set in section 5. The distinct field names in the image prove that
             // each set reached its own place.
             return new ReportTrainingAgreement(i.pCourse, nullptr, m, i.aSub[1], i.aSub[2], i.aSub[3], o);
         },
         {{"GroupHeader", 1, 0, 3}, {"GroupHeader", 1, 5, 1}, {"GroupFooter", 1, 1, 2}},
         vPlan},
        {"ReportAcademicCompetencies",
         "lumxac1",
         TEXT("Academic Competencies"),
         false,
         true,
         [](Inputs& i, M m, O o) {
             return new ReportAcademicCompetencies(i.pCourse, m, i.aSub[1], i.aSub[2], o, &i.count);
         },
         {{"Details", 0, 0, 1}, {"GroupFooter", 0, 0, 2}},
         plus(vCourse, {{"Legend", sCounter}, {"LegendSummary", sBands + "\r"}})},
        {"ReportAcademicCompetenciesSummary",
         "lumxac4.rpt",
         TEXT("Academic Competencies Summary"),
         true,
         false,
         [](Inputs& i, M m, O o) { return new ReportAcademicCompetenciesSummary(i.pCourse, m, o, &i.count); },
         {},
         plus(vCourse, {{"Legend", sCounter}, {"LegendSummary", sBands}})},
        {"ReportArticulatedTranscriptArtic",
         "lumxart1",
         TEXT("Articulated Transcript"),
         true,
         false,
         [](Inputs& i, M m, O o) {
             // The sets go to three different areas: the first to the details, the second to the
             // group footer and the third to section 3 of the group header.
             return new ReportArticulatedTranscriptArtic(i.pCourse, m, i.aSub[1], i.aSub[2], i.aSub[3], o, &i.count);
         },
         {{"Details", 0, 0, 1}, {"GroupFooter", 1, 0, 2}, {"GroupHeader", 1, 3, 3}},
         plus(vCourse, {{"Legend", sCounter}})},
    };
}

// The table holds every class once; a course legend replaces every default.
TEST_F(ReportClassesTest, EveryClassSetsItsParametersAndSubReports)
{
    // Two rounds over the whole table: first with no course legend, so that the defaults show,
    // then with one that must replace them.
    for (const char* pLegend : {"", "Our own legend"}) {
        pCourse->hdr.Course.tLegend.Set(QLXStringFromANSI(pLegend).c_str());
        // Rebuilt in each round because the expected legends depend on the course's. It has to
        // match the legend just set above.
        const std::vector<ClassCase> vCases = Cases(pLegend);
        // Stops before running anything if a row was added or lost, since other tests rely on
        // fixed positions in this table.
        ASSERT_EQ(30u, vCases.size());
        for (const ClassCase& c : vCases) {
            SCOPED_TRACE(std::string(c.pClass) + " legend \"" + pLegend + "\"");
            // Completes a base name, so "lumprog" becomes "lumprog.rpt". This holds only while the
            // fixture's course has a task numbering other than 1 or 2; with those the class would
            // ask for "lumprog001.rpt" and find no layout.
            const std::string sFile = c.pTemplate + std::string(std::strstr(c.pTemplate, ".rpt") ? "" : ".rpt");
            LayoutWrite(c, sFile);
            const std::string sImage = Run(c);
            // Not a fatal check, so one wrong class does not hide the results of those after it.
            // The output path is passed for previews too, where ExpectedImage does not use it.
            EXPECT_EQ(ExpectedImage(c, QLXTestNarrow(dir / QLXStringFromANSI(sFile.c_str())), dir / TEXT("out.rpt")),
                      sImage);
        }
    }
}

// Outline numbering selects the "001" variant of a base name; names that
// end in ".rpt" never get it; the path is beside the program.
TEST_F(ReportClassesTest, TemplateNamesFollowTheNumberingAndStayBesideTheProgram)
{
    // Undoes the folder chosen in SetUp, so that the default place is what gets tested.
    lumtrakReportFolderSet(nullptr);
    const QLXString tHere = reporttest::TestFolder() + TEXT("\\");
    LUMTRAKHeader::Data h;
    // Every field but the numbering is zero, so the numbering alone can account for a change in
    // the name.
    std::memset(&h, 0, sizeof(h));
    // 1 and 2 are the outline numberings. 0, 3 and the largest byte value must all fall back to
    // the plain name, so an unexpected value in a course still finds a template.
    for (uint8_t e : {0, 1, 2, 3, 255}) {
        SCOPED_TRACE(e);
        h.Course.eTaskNumbering = e;
        const bool bOutline = e == 1 || e == 2;
        EXPECT_EQ(bOutline ? TEXT("lumtask001.rpt") : TEXT("lumtask.rpt"), lumtrakReportName(h, TEXT("lumtask")));
        EXPECT_EQ(tHere + (bOutline ? TEXT("lumtask001.rpt") : TEXT("lumtask.rpt")),
                  lumtrakReportTemplate(h, TEXT("lumtask")));
        // Checked for every numbering: a name that already ends in ".rpt" stays as it is, even for
        // 1 and 2.
        EXPECT_EQ(tHere + TEXT("lumgap2.rpt"), lumtrakReportTemplate(h, TEXT("lumgap2.rpt")));
    }
    struct Case {
        uint32_t uPathway;
        const TCHAR* pName;
    };
    // Pathways up to 6 have their own template and anything above uses "lumcert0.rpt". 0x80000003
    // guards the comparison: taken as a signed number it is negative and would pass a test for at
    // most 6, and cut down to its low byte it would be 3.
    for (const Case& c :
         {Case{0, TEXT("lumcert0.rpt")}, Case{1, TEXT("lumcert1.rpt")}, Case{3, TEXT("lumcert3.rpt")},
          Case{6, TEXT("lumcert6.rpt")}, Case{7, TEXT("lumcert0.rpt")}, Case{0x80000003u, TEXT("lumcert0.rpt")}})
        EXPECT_EQ(c.pName, ReportCertificate::TemplateName(c.uPathway)) << c.uPathway;
}

// The certificate's instructor and director defaults, and its logo and
// font from the course and the installation.
TEST_F(ReportClassesTest, TheCertificateFillsItsDefaults)
{
    LUMTRAKConfiguration settings;
    ::lstrcpy(settings.tDirector, TEXT("Dr. Ruth Ames"));
    LUMTRAKConfiguration* pOldSettings = pLUMTRAKConfiguration;
    // The global now points to a local object. It must be set back before this function returns,
    // or later tests would read a dead object.
    pLUMTRAKConfiguration = &settings;
    // Without a name the certificate must print just "Instructor", not a leading comma as in ",
    // Instructor".
    pCourse->hdr.Course.tInstructor.Set(L"");
    pCourse->hdr.Pathway.ePathway = 0;
    // Null selects the system's own fonts. What they contain depends on the machine, so the
    // expected Font below is worked out with lumtrakHasVivaldi1 instead of being written down.
    lumtrakFontEnumeratorSet(nullptr);
    const std::vector<ClassCase> vAll = Cases("");
    ClassCase c = vAll[0];
    c.pTemplate = "lumcert0.rpt";
    // Only the five values affected by this setup are replaced. The remaining parameters keep the
    // row's values and are compared as well.
    for (Param& p : c.vParams) {
        if (p.sName == "Instructor")
            p.sValue = "Instructor";
        if (p.sName == "Pathway")
            p.sValue = QLXTestNarrow(LUMTRAKHeader::PathwayToString(0));
        if (p.sName == "Logo")
            p.sValue = "0";
        if (p.sName == "Font")
            p.sValue = lumtrakHasVivaldi1() ? "Vivaldi" : "";
        if (p.sName == "Director")
            p.sValue = "Dr. Ruth Ames";
    }
    LayoutWrite(c, "lumcert0.rpt");
    EXPECT_EQ(ExpectedImage(c, QLXTestNarrow(dir / TEXT("lumcert0.rpt")), dir / TEXT("out.rpt")), Run(c));
    // Reached even when the comparison fails, because EXPECT_EQ does not leave the function. A
    // fatal check above this line would skip the restore.
    pLUMTRAKConfiguration = pOldSettings;
}

// A pathway from elsewhere (7) prints its certificate from "lumcert0.rpt"
// with no pathway named, and the blanks that pad a fixed-width text never
// reach the page.
TEST_F(ReportClassesTest, ACertificateOfAnUnknownPathwayPrintsAndPaddingIsTrimmed)
{
    pCourse->hdr.Course.tInstructor.Set(L"Mary Jones      ");
    // 7 is the first value past the known pathways, so it tests the edge of the range.
    pCourse->hdr.Pathway.ePathway = 7;
    lumtrakFontEnumeratorSet(nullptr);
    ClassCase c = Cases("")[0];
    c.pTemplate = "lumcert0.rpt";
    for (Param& p : c.vParams) {
        if (p.sName == "Instructor")
            p.sValue = "Mary Jones, Instructor";
        if (p.sName == "Pathway")
            p.sValue = "";
        // The logo keeps the course's own number even though the template falls back to 0. Only
        // the template and the pathway's text are replaced for an unknown pathway.
        if (p.sName == "Logo")
            p.sValue = "7";
        if (p.sName == "Font")
            p.sValue = lumtrakHasVivaldi1() ? "Vivaldi" : "";
    }
    LayoutWrite(c, "lumcert0.rpt");
    EXPECT_EQ(ExpectedImage(c, QLXTestNarrow(dir / TEXT("lumcert0.rpt")), dir / TEXT("out.rpt")), Run(c));
    // Every report and the year archive's course list print pathways so.
    for (uint32_t u : {0u, 1u, 6u, 7u, 0x80000003u})
        EXPECT_EQ(LUMTRAKHeader::PathwayToString(u <= 6 ? u : 0), lumtrakReportPathway(u)) << u;
}

// Only the first fourteen chosen segments are named.
TEST_F(ReportClassesTest, TwentySegmentsFillTheFourteenSlots)
{
    // Continues from the three segments of SetUp up to twenty, with numbers 7 to 39, following the
    // same rule of 2 * i + 1.
    for (uint32_t i = 3; i < 20; i++)
        in.vSegments.push_back(
            reporttest::SegmentAdd(*pCourse, 2 * i + 1, (L"Term " + std::to_wstring(i + 1)).c_str(), true, {}));
    ClassCase c = Cases("")[23];
    // Guards the fixed index, so that a reordered table stops the test here instead of comparing
    // some other class.
    ASSERT_STREQ("ReportSegmentation", c.pClass);
    // The name must begin with "Seg". "Section" does not match, so its value stays as it was.
    for (Param& p : c.vParams)
        if (p.sName.rfind("Seg", 0) == 0) {
            // The digits after "Seg" are the slot's index. The last slot, Seg13, gives "27 - Term
            // 14"; segments 29 to 39 must appear nowhere in the image.
            const int i = std::stoi(p.sName.substr(3));
            p.sValue = std::to_string(2 * i + 1) + " - Term " + std::to_string(i + 1);
        }
    LayoutWrite(c, "lumseg.rpt");
    EXPECT_EQ(ExpectedImage(c, QLXTestNarrow(dir / TEXT("lumseg.rpt")), dir / TEXT("out.rpt")), Run(c));
}

// The fonts one enumeration offers, and how far it went.
struct FakeFonts {
    // What one offered font reports about itself. Face and full name are separate so that a case
    // can make them disagree and show which of them is compared.
    struct Font {
        const TCHAR* pFace;
        const TCHAR* pFull;
        DWORD dwType;
    };
    // Static because the enumerator is a plain function pointer and carries no object. A test
    // fills the list before the call and reads the count after it.
    static inline std::vector<Font> vFonts;
    static inline size_t iOffered = 0;
    static int Enumerate(const LOGFONT& rWanted, FONTENUMPROC pProc, LPARAM lParam)
    {
        // Checks the request too: the code must ask for the Vivaldi face in the default character
        // set. The fake offers its whole list regardless.
        EXPECT_STREQ(TEXT("Vivaldi"), rWanted.lfFaceName);
        EXPECT_EQ(DEFAULT_CHARSET, rWanted.lfCharSet);
        iOffered = 0;
        for (const Font& f : vFonts) {
            ENUMLOGFONTEX e = {};
            ::lstrcpy(e.elfLogFont.lfFaceName, f.pFace);
            ::lstrcpy(reinterpret_cast<TCHAR*>(e.elfFullName), f.pFull);
            TEXTMETRIC tm = {};
            // Counted before the callback runs, so the font at which the search stops is included.
            iOffered++;
            // A callback that returns 0 ends the enumeration, as it does with the Windows font
            // functions. Going on would hide a search that fails to stop at its match.
            if (pProc(&e.elfLogFont, &tm, f.dwType, lParam) == 0)
                return 0;
        }
        return 1;
    }
};

TEST_F(ReportClassesTest, TheVivaldiTestComparesTheFullNameAndStopsAtTheFirstMatch)
{
    using F = FakeFonts::Font;
    // iOffered is the number of fonts the search must look at. It tells a search that stops at its
    // match from one that merely gives the right answer after reading the whole list.
    struct Case {
        const char* pName;
        bool bWin9x;
        std::vector<F> vFonts;
        bool bFound;
        size_t iOffered;
    };
    const DWORD tt = TRUETYPE_FONTTYPE;
    // The full name decides, without regard to case: "VIVALDI italic" matches and ends the search
    // after 1 of 2 fonts. On Windows 98 a font that is not TrueType goes by its face name instead.
    // In the last case the first font has the right face but is TrueType, so it is passed over and
    // the second one matches, giving 2.
    const std::vector<Case> vCases = {
        {"none installed", false, {}, false, 0},
        {"the italic, any case, first of two",
         false,
         {{TEXT("Vivaldi"), TEXT("VIVALDI italic"), tt}, {TEXT("Vivaldi"), TEXT("Vivaldi Italic"), tt}},
         true,
         1},
        {"another style only", false, {{TEXT("Vivaldi"), TEXT("Vivaldi Regular"), tt}}, false, 1},
        {"the face name is not the full name", false, {{TEXT("Vivaldi Italic"), TEXT("Vivaldi"), 0}}, false, 1},
        {"Windows 98 names a raster font by its face", true, {{TEXT("Vivaldi Italic"), TEXT("Vivaldi"), 0}}, true, 1},
        {"Windows 98 names a TrueType font by its full name",
         true,
         {{TEXT("Vivaldi Italic"), TEXT("Vivaldi"), tt}, {TEXT("Vivaldi"), TEXT("Vivaldi Italic"), tt}},
         true,
         2},
    };
    lumtrakFontEnumeratorSet(&FakeFonts::Enumerate);
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        // Pretends to be Windows 4.10 for this case only. The null injection at the end of the
        // loop body removes it, so that the next case starts from the real version.
        if (c.bWin9x)
            QLXTestVersionInject(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
        FakeFonts::vFonts = c.vFonts;
        // This call runs the fake enumeration and so sets iOffered; the count can only be checked
        // after it.
        EXPECT_EQ(c.bFound, lumtrakHasVivaldi1());
        EXPECT_EQ(c.iOffered, FakeFonts::iOffered);
        if (c.bWin9x)
            QLXAppVersionInject(nullptr);
    }
    // The system's own enumeration answers too (Wine has no Vivaldi).
    lumtrakFontEnumeratorSet(nullptr);
    EXPECT_FALSE(lumtrakHasVivaldi1());
}

} // namespace
