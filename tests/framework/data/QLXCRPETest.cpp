// The report engine's wrappers, the report thread and the record sets, run
// against the engine stand-in and its data object beside the tests.
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/data/QLXCRPE.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "platform/crpe/QLXCrpeFonts.h"
#include "platform/crpe/QLXCrpeLayout.h"
#include "platform/crpe/QLXCrpePages.h"
#include "tests/support/QLXTestSupport.h"

namespace {

QLXString TestFolder()
{
    TCHAR a[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, a, MAX_PATH);
    QLXString t = a;
    // Cut before the last backslash, so a name appended later has to bring its own.
    return t.substr(0, t.find_last_of(TEXT('\\')));
}

// The stand-in's test entry: "cancel", "fail", "jobs", "objects".
int Engine(const char* pCommand, int iValue = 0)
{
    // Loaded once and never freed here, so the engine stays in the process and its counts can be
    // read between and after the runs. An entry point that is not found gives -100, which makes a
    // test that expects a count of 0 fail instead of passing by accident.
    static HMODULE h = ::LoadLibrary((TestFolder() + TEXT("\\CRPE32.dll")).c_str());
    using Fn = int(WINAPI*)(const char*, int);
    auto f = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXCrpeTest")));
    return f != nullptr ? f(pCommand, iValue) : -100;
}

// Registers (or removes) the data object as the program's start-up does.
void DataObjectRegister(bool bRegister)
{
    // The function returns void because the ASSERT macros leave it with a plain return. The
    // library is loaded only for this one call; the registration outlasts the handle.
    HMODULE h = ::LoadLibrary((TestFolder() + TEXT("\\cdo32.dll")).c_str());
    ASSERT_NE(nullptr, h);
    using Fn = HRESULT(WINAPI*)();
    auto f = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(h, bRegister ? "DllRegisterServer" : "DllUnregisterServer")));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(S_OK, f());
    ::FreeLibrary(h);
}

const QLXString& Template()
{
    static const QLXString t = QLXTestFixture(TEXT("framework/data/report.rpt"));
    return t;
}

// The fields of the fixture's main table, no rows yet.
QLXCDORecordSet* FixtureFields()
{
    // The type of the sample value picks the kind of field: a string gives Text, a bool Boolean,
    // and a date, a time or a long gives Number, as ExpectedImage lists them. Rows carry no field
    // names, so whatever fills this table must add its values in this order.
    auto* p = new QLXCDORecordSet;
    p->Reset();
    p->FieldAdd(TEXT("Type"), TEXT(""));
    p->FieldAdd(TEXT("Name"), TEXT(""));
    p->FieldAdd(TEXT("Done"), false);
    p->FieldAdd(TEXT("Due"), QLXDate());
    p->FieldAdd(TEXT("At"), QLXTime());
    p->FieldAdd(TEXT("Link"), 0L);
    p->FieldAdd(TEXT("BackColor"), 0L);
    return p;
}

// The main table: a category row, a task row (shaded) and an empty row;
// nMore task rows after them fill further pages.
QLXCDORecordSet* MainTable(int nMore = 0)
{
    // One row object serves the whole table: Clear empties it before the next row, and rows
    // already added keep their values. The tests hand the finished set to a report that owns it.
    auto* p = FixtureFields();
    QLXCDORow r;
    r.Add(TEXT("C"));
    r.Add(TEXT("Welding"));
    r.Add(false);
    r.Add(QLXDate());
    r.Add(QLXTime());
    r.Add(0L);
    r.Add(0L);
    p->Add(r);
    r.Clear();
    r.Add(TEXT("T"));
    r.Add(TEXT("Tack weld"));
    r.Add(true);
    // Month and day count from 0, so this is 14 December 2026, day 739963 in the expected image.
    // The time after it is 8.5 * 360000 = 3060000.
    r.Add(QLXDate(2026, 11, 13));
    r.Add(QLXTime(8, 30, 0));
    r.Add(1L);
    r.Add(1L);
    p->Add(r);
    r.Clear();
    // A row with no values at all, shorter than the field list; the image shows it as "Row 3:"
    // with nothing behind it.
    p->Add(r);
    for (int i = 0; i < nMore; ++i) {
        r.Clear();
        r.Add(TEXT("X"));
        r.Add(QLXStringFormat(64, TEXT("Further task %d"), i + 1).c_str());
        r.Add(false);
        r.Add(QLXDate(2026, 11, 13));
        r.Add(QLXTime(9, 0, 0));
        r.Add(0L);
        // BackColor alternates between 0 and 1, so every second further row is shaded like the
        // task row above.
        r.Add(static_cast<long>(i % 2));
        p->Add(r);
    }
    return p;
}

QLXCDORecordSet* SubTable()
{
    auto* p = new QLXCDORecordSet;
    p->Reset();
    p->FieldAdd(TEXT("Link"), 0L);
    p->FieldAdd(TEXT("Step"), TEXT(""));
    QLXCDORow r;
    for (const TCHAR* s : {TEXT("Clean the joint"), TEXT("Tack both ends")}) {
        r.Clear();
        // Both steps carry link 1, which in the fixture's first three rows only the task row has,
        // so they belong to "Tack weld" and not to the category row with link 0.
        r.Add(1L);
        r.Add(s);
        p->Add(r);
    }
    return p;
}

std::string ExpectedImage(const std::string& sTemplate, const std::string& sOutput)
{
    // The values follow MainTable and TestReport: quotes inside a string are doubled, true prints
    // as -1, a date as its day number and a time in hundredths, and the empty date and time of the
    // first row are 0. The address 0 2 0 is the one ParamInit asks for. The output path is part of
    // the image, so the caller passes the path it really used.
    return "Report: " + sTemplate + "\r\n"
           "Page: 612 x 792\r\n"
           "Parameter 1: Title String = \"Progress \"\"Sheet\"\"\"\r\n"
           "Parameter 2: SkipText Boolean = True\r\n"
           "Group 1: Type\r\n"
           "Table 0: 7 fields, 3 rows\r\n"
           "  Fields: Type Text, Name Text, Done Boolean, Due Number, At Number, Link Number, BackColor Number\r\n"
           "  Row 1: \"C\", \"Welding\", 0, 0, 0, 0, 0\r\n"
           "  Row 2: \"T\", \"Tack weld\", -1, 739963, 3060000, 1, 1\r\n"
           "  Row 3:\r\n"
           "SubReport Details 0 2 0: Tasks, Link Link\r\n"
           "  Table 0: 2 fields, 2 rows\r\n"
           "    Fields: Link Number, Step Text\r\n"
           "    Row 1: 1, \"Clean the joint\"\r\n"
           "    Row 2: 1, \"Tack both ends\"\r\n"
           "Export: u2fcr.dll to u2ddisk.dll " + sOutput + "\r\n";
}

// Names as a class has them, and texts with signs WinAnsi has.
const wchar_t* const kNames[] = {L"Nguyễn Thị Ánh", L"Trần Văn Đức",     L"José Peña",    L"Łukasz Wiśniewski",
                                 L"Oğuz Çelik",     L"Ольга Петрова",    L"王芳",         L"Weld 1½ in – 90°, €5 ’"};

// The fixture's rows with the names for the tasks.
QLXCDORecordSet* NamesTable()
{
    auto* p = FixtureFields();
    QLXCDORow r;
    for (const wchar_t* pName : kNames) {
        r.Clear();
        // The same heading in every row, so the whole table forms one group, under a name that
        // WinAnsi cannot hold either.
        r.Add(TEXT("Łódź"));
        r.Add(pName);
        r.Add(false);
        r.Add(QLXDate(2026, 11, 13));
        r.Add(QLXTime(8, 30, 0));
        r.Add(0L);
        r.Add(0L);
        p->Add(r);
    }
    return p;
}

// The test report: both parameters and the detail sub-report.
class TestReport : public QLXCRPEReportThread {
public:
    // The main rows are handed over with the ownership flag true, and the report frees them. The
    // sub-report's rows are only borrowed and must outlive the run. An empty output path asks for
    // a preview, a file path for an export.
    TestReport(const QLXString& tTemplate, const QLXString& tOutput, QLXCDORecordSet* pMain, QLXCDORecordSet* pSubSet,
               const TCHAR* pTitleText = TEXT("Progress \"Sheet\""))
        : QLXCRPEReportThread(tTemplate.c_str(), TEXT("Report Preview"), pMain, true, tOutput.c_str()), pSub(pSubSet),
          pTitle(pTitleText)
    {
    }
    // Called on the report's own thread while the job is being set up. The sub-report object is
    // released as soon as the rows are attached; the rows themselves stay with the fixture.
    void ParamInit(QLXCRPEJob* pJob) override
    {
        pJob->ParameterSet(TEXT("Title"), pTitle);
        pJob->ParameterSet(TEXT("SkipText"), true);
        std::unique_ptr<QLXCREPSubReport> p(pJob->SectionSubReport(QLXCRPEJob::SectionDetail(), 0, 2, 0));
        p->AttachData(pSub);
    }

private:
    QLXCDORecordSet* pSub;
    const TCHAR* pTitle;
};

struct Outcome {
    bool bCancelled = false;
    bool bFailed = false;
};

class ReportEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made only when the test program has no application object yet, and not deleted here. The
        // empty command line is static so that it stays valid as long as that object.
        if (pQLXApp == nullptr) {
            static TCHAR empty[1] = {0};
            pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
        }
        DataObjectRegister(true);
    }
    static void TearDownTestSuite() { DataObjectRegister(false); }
    void SetUp() override
    {
        // SUCCEEDED also lets S_FALSE pass, which COM returns when the thread was initialised
        // before. Each successful call needs its own CoUninitialize, done in TearDown.
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // The framework throws pointers, which the test library could only report as an unknown
        // exception. QLXTestCatch turns the error into a value, so the assertion can print its
        // text.
        const QLXTestError e = QLXTestCatch([&] { pSub = SubTable(); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    }
    void TearDown() override
    {
        // Deleted before the counts are taken, as these rows would otherwise still count as a live
        // data object. COM is closed last, after everything that uses it.
        delete pSub;
        EXPECT_EQ(0, Engine("jobs")) << "no job left open";
        EXPECT_EQ(0, Engine("objects")) << "no data object left alive";
        ::CoUninitialize();
    }

    // An export run as a builder drives it.
    Outcome RunExport(const QLXString& tOutput, const QLXString& tTemplate = Template(), int nMore = 0)
    {
        Outcome o;
        QLXCDORecordSet* pMain = nullptr;
        const QLXTestError e = QLXTestCatch([&] { pMain = MainTable(nMore); });
        // EXPECT and not ASSERT, because a function that returns a value cannot be left by the
        // ASSERT macros.
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        auto* p = new TestReport(tTemplate, tOutput, pMain, pSub);
        // Start sets the report thread going, WasCancelled waits until the job has started or was
        // cancelled, and WaitForFileCreation waits for the end and fills in the failure flag.
        // After that call p is neither used nor deleted here; TearDown checks that the run left no
        // job and no data object behind.
        p->Start();
        o.bCancelled = p->WasCancelled();
        EXPECT_TRUE(p->WaitForFileCreation(nullptr, &o.bFailed));
        return o;
    }

    QLXCDORecordSet* pSub = nullptr;
    QLXTestTempDir dir;
};

TEST_F(ReportEngineTest, AnExportWritesTheParametersRowsAndSubReportOfTheJob)
{
    const QLXString tOut = dir / TEXT("report.rpt");
    const Outcome o = RunExport(tOut);
    EXPECT_FALSE(o.bCancelled);
    EXPECT_FALSE(o.bFailed);
    EXPECT_EQ(ExpectedImage(QLXTestNarrow(Template()), QLXTestNarrow(tOut)), QLXTestReadFile(tOut));
}

TEST_F(ReportEngineTest, TheExtensionChoosesTheFormat)
{
    // PDF and RTF of the drawn pages (a ".doc" is the RTF), a report file the text image.
    struct Case {
        const TCHAR* pName;
        const char* pStart;
    };
    // Upper and mixed case must choose the same format, as in "r.PDF" and "r.Rpt". A find result
    // of 0 means that the file begins with the mark, not merely that it holds it.
    for (const Case& c : {Case{TEXT("r.pdf"), "%PDF-1.4\n"}, Case{TEXT("r.PDF"), "%PDF-1.4\n"},
                          Case{TEXT("r.rtf"), "{\\rtf1\\ansi\\ansicpg1252"},
                          Case{TEXT("r.doc"), "{\\rtf1\\ansi\\ansicpg1252"}, Case{TEXT("r.Rpt"), "Report: "}}) {
        SCOPED_TRACE(QLXTestNarrow(c.pName));
        const QLXString tOut = dir / c.pName;
        EXPECT_FALSE(RunExport(tOut).bFailed);
        EXPECT_EQ(0u, QLXTestReadFile(tOut).find(c.pStart));
    }
    EXPECT_EQ(0, Engine("library")) << "the function library ends with the last engine";
}

// The fixture's report as PDF, RTF and DOC beside the tests, where the
// output check reads them back with poppler, qpdf and LibreOffice.
TEST_F(ReportEngineTest, TheTestReportIsWrittenForTheOutputCheck)
{
    for (const TCHAR* pName : {TEXT("report_engine.pdf"), TEXT("report_engine.rtf"), TEXT("report_engine.doc")}) {
        // These files are left beside the test program, so an old one has to go first; otherwise a
        // failed run could pass on the file of the run before.
        const QLXString tOut = TestFolder() + TEXT("\\") + pName;
        ::DeleteFile(tOut.c_str());
        const Outcome o = RunExport(tOut);
        EXPECT_FALSE(o.bFailed || o.bCancelled) << QLXTestNarrow(pName);
        EXPECT_TRUE(QLXTestFileExists(tOut)) << QLXTestNarrow(pName);
    }
    EXPECT_TRUE(QLXTestReadFile(TestFolder() + TEXT("\\report_engine.rtf")) ==
                QLXTestReadFile(TestFolder() + TEXT("\\report_engine.doc")))
        << "a document is the RTF";
}

// A report of names in many scripts, as PDF and RTF beside the tests, where
// the output check reads every name back (report_names.txt); its title
// parameter is one the ANSI code page cannot carry.
TEST_F(ReportEngineTest, TheNamesReportIsWrittenForTheOutputCheck)
{
    for (const TCHAR* pName : {TEXT("report_names.pdf"), TEXT("report_names.rtf")}) {
        const QLXString tOut = TestFolder() + TEXT("\\") + pName;
        ::DeleteFile(tOut.c_str());
        QLXCDORecordSet* pMain = nullptr;
        const QLXTestError e = QLXTestCatch([&] { pMain = NamesTable(); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        auto* p = new TestReport(Template(), tOut, pMain, pSub, L"Ольга Петрова – Trần Văn Đức");
        p->Start();
        // Starts as true, so a wait that never fills in the flag counts as a failure.
        bool bFailed = true;
        EXPECT_TRUE(p->WaitForFileCreation(nullptr, &bFailed));
        EXPECT_FALSE(bFailed) << QLXTestNarrow(pName);
        EXPECT_TRUE(QLXTestFileExists(tOut)) << QLXTestNarrow(pName);
    }
    const std::string sPdf = QLXTestReadFile(TestFolder() + TEXT("\\report_names.pdf"));
    // Beyond WinAnsi the text goes through embedded TrueType subsets.
    EXPECT_NE(std::string::npos, sPdf.find("/Subtype /CIDFontType2"));
    EXPECT_NE(std::string::npos, sPdf.find("/FontFile2"));
    // The map from glyph numbers back to characters. Without it a reader could draw the names but
    // not give them back as text, which the output check needs.
    EXPECT_NE(std::string::npos, sPdf.find("/ToUnicode"));
    // The number in an RTF escape is the decimal code, 0x1EC5 = 7877, and the question mark after
    // it is what a reader without Unicode shows instead.
    const std::string sRtf = QLXTestReadFile(TestFolder() + TEXT("\\report_names.rtf"));
    // "Nguyễn": ễ (U+1EC5) as a Unicode escape; "Peña": ñ in the code page.
    EXPECT_NE(std::string::npos, sRtf.find("Nguy\\u7877?n")) << sRtf.substr(0, 2000);
    EXPECT_NE(std::string::npos, sRtf.find("Pe\\'f1a"));
    // Ольга: О is U+041E.
    EXPECT_NE(std::string::npos, sRtf.find("\\u1054?\\u1083?\\u1100?\\u1075?\\u1072?"));
}

// The engine takes 8-bit paths: a folder and a file named beyond the ANSI
// code page are reached through their short forms, and the file keeps its
// own name.
TEST_F(ReportEngineTest, AReportIsWrittenUnderAPathBeyondTheCodePage)
{
    const QLXString tFolder = dir / TEXT("Łukasz Wiśniewski");
    ASSERT_TRUE(::CreateDirectory(tFolder.c_str(), nullptr));
    // The first name needs a short form for folder and file, the second for the folder alone.
    for (const TCHAR* pName : {TEXT("Ольга.pdf"), TEXT("Progress.rtf")}) {
        const QLXString tOut = tFolder + TEXT("\\") + pName;
        QLXCDORecordSet* pMain = nullptr;
        const QLXTestError e = QLXTestCatch([&] { pMain = NamesTable(); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        auto* p = new TestReport(Template(), tOut, pMain, pSub, L"Names");
        p->Start();
        bool bFailed = true;
        EXPECT_TRUE(p->WaitForFileCreation(nullptr, &bFailed));
        EXPECT_FALSE(bFailed) << QLXTestNarrow(pName);
        const std::string s = QLXTestReadFile(tOut);
        // rfind from position 0 can only match at the start, so this is a test for either
        // beginning and not a search of the whole file.
        EXPECT_TRUE(s.rfind("%PDF", 0) == 0 || s.rfind("{\\rtf", 0) == 0) << QLXTestNarrow(pName);
    }
}

// Dates and times through the function library, one row a line: an empty
// date is day 0, a time past the day's end has no text.
TEST_F(ReportEngineTest, DatesAndTimesPrintThroughTheFunctionLibrary)
{
    auto* pSet = new QLXCDORecordSet;
    const QLXTestError e = QLXTestCatch([&] {
        pSet->Reset();
        pSet->FieldAdd(TEXT("Day"), QLXDate());
        pSet->FieldAdd(TEXT("At"), 0L);
        QLXCDORow r;
        r.Add(QLXDate(2026, 11, 13));
        // The times are given straight in hundredths: 3060000 is 08:30:00, 8639900 is 23:59:59 and
        // 8640000 is a full day, which prints as "?". Day 0 would be 1 January of year 1 but
        // prints as 00/00/00, being the empty date, so day 1 prints as 01/02/01.
        r.Add(3060000L);
        pSet->Add(r);
        r.Clear();
        r.Add(QLXDate());
        r.Add(8639900L);
        pSet->Add(r);
        r.Clear();
        r.Add(QLXDate::FromValue(1));
        r.Add(8640000L);
        pSet->Add(r);
    });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    const QLXString tOut = dir / TEXT("dates.rtf");
    auto* p = new QLXCRPEReportThread(QLXTestFixture(TEXT("framework/data/dates.rpt")).c_str(), TEXT("Dates"), pSet,
                                      true, tOut.c_str());
    p->Start();
    bool bFailed = true;
    EXPECT_TRUE(p->WaitForFileCreation(nullptr, &bFailed));
    EXPECT_FALSE(bFailed);
    // Each line's texts: the runs ("{\\f0\\fs20 text}") of each paragraph.
    std::string sLines;
    const std::string s = QLXTestReadFile(tOut);
    for (size_t i = s.find("\\pard"); i != std::string::npos; i = s.find("\\pard", i + 1)) {
        const size_t e = s.find("\\par\n", i);
        std::string sLine;
        // npos is the largest size_t, so the test j < e also ends the loop when no further run is
        // found.
        for (size_t j = s.find("{\\f", i); j < e; j = s.find("{\\f", j + 1)) {
            // The control words end at the first blank, and the text runs from there to the
            // closing brace: "{\f0\fs20 08:30:00}" gives "08:30:00". Several runs of one paragraph
            // are joined by a blank.
            const size_t t = s.find(' ', j) + 1;
            sLine += (sLine.empty() ? "" : " ") + s.substr(t, s.find('}', t) - t);
        }
        sLines += sLine + "\n";
    }
    EXPECT_EQ("12/14/26 08:30:00\n00/00/00 23:59:59\n01/02/01 ?\n", sLines);
    EXPECT_EQ(0, Engine("library"));
}

TEST_F(ReportEngineTest, AnExtensionIsTheFileNamesOwnAndAnUnknownOneFailsTheRun)
{
    struct Case {
        const TCHAR* pPath;
        const TCHAR* pExtension;
    };
    // Only a dot behind the last backslash counts: "C:\a.b\report" has a dot in its folder and
    // still no extension. The letters come back in the case they were written in.
    for (const Case& c : {Case{TEXT("C:\\out\\r.PDF"), TEXT("PDF")}, Case{TEXT("r.txt"), TEXT("txt")},
                          Case{TEXT("C:\\out\\report"), TEXT("")}, Case{TEXT("C:\\a.b\\report"), TEXT("")},
                          Case{TEXT("C:\\a.b\\r.rtf"), TEXT("rtf")}})
        EXPECT_EQ(QLXString(c.pExtension), QLXCRPEReportThread::Extension(c.pPath)) << QLXTestNarrow(c.pPath);
    // Here the second member holds the expected message, not an extension. The folder "a.b" is
    // created first, so the run fails for the extension and not because its folder does not exist.
    for (const Case& c : {Case{TEXT("r.txt"), TEXT("Unexpected Extension: txt")},
                          Case{TEXT("a.b\\report"), TEXT("Unexpected Extension: ")}}) {
        SCOPED_TRACE(QLXTestNarrow(c.pPath));
        ::CreateDirectory((dir / TEXT("a.b")).c_str(), nullptr);
        QLXTestBoxes boxes;
        const Outcome o = RunExport(dir / c.pPath);
        EXPECT_TRUE(o.bFailed);
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(c.pExtension));
        EXPECT_FALSE(QLXTestFileExists(dir / c.pPath));
    }
}

TEST_F(ReportEngineTest, SectionCodesFoldGroupAndSectionNumbers)
{
    struct Case {
        int iArea, iGroup, iSection, iCode;
    };
    // The code is area * 1000 + section * 25 + group, with the group taken modulo 25: details with
    // section 2 give 4000 + 50, and group 27 counts as 2, so 3000 + 75 + 2 = 3077. Section 41
    // folds to 1, as 40 * 25 would already reach the next area, and gives 8000 + 25.
    for (const Case& c : {Case{QLXCRPEJob::SectionDetail(), 0, 2, 4050}, Case{QLXCRPEJob::SectionGroupHeader(), 1, 3, 3076},
                          Case{QLXCRPEJob::SectionGroupFooter(), 1, 1, 5026}, Case{QLXCRPEJob::SectionGroupHeader(), 27, 3, 3077},
                          Case{QLXCRPEJob::SectionReportFooter(), 0, 41, 8025}})
        EXPECT_EQ(c.iCode, QLXCRPEJob::SectionCode(c.iArea, c.iGroup, c.iSection));
}

TEST_F(ReportEngineTest, ParametersMatchByExactNameAndType)
{
    QLXCRPE engine;
    engine.Open();
    std::unique_ptr<QLXCRPEJob> pJob(engine.OpenJob(Template().c_str()));
    ASSERT_NE(nullptr, pJob);
    const QLXString kAt = TEXT("QLXCRPEJob::ParameterSet()|");
    struct Case {
        std::function<void()> f;
        QLXString tThrown;
    };
    QLXCRPEJob& j = *pJob;
    // Names must match in case too, so "title" is not found. The text and the boolean overload
    // word an unknown name differently, and each refuses a parameter of the other type. A text of
    // 300 characters is no error; it is taken and shortened, as the length check below shows.
    const Case cases[] = {
        {[&] { j.ParameterSet(TEXT("Missing"), TEXT("x")); }, kAt + TEXT("Parameter not found: Missing")},
        {[&] { j.ParameterSet(TEXT("title"), TEXT("x")); }, kAt + TEXT("Parameter not found: title")},
        {[&] { j.ParameterSet(TEXT("Missing"), true); }, kAt + TEXT("Unable to find parameter: Missing")},
        {[&] { j.ParameterSet(TEXT("SkipText"), TEXT("x")); }, kAt + TEXT("Parameter is not a string: SkipText")},
        {[&] { j.ParameterSet(TEXT("Title"), false); }, kAt + TEXT("Parameter is not a boolean: Title")},
        {[&] { j.ParameterSet(TEXT("Title"), QLXString(300, TEXT('x')).c_str()); }, TEXT("(nothing thrown)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tThrown, QLXTestThrown(c.f));
    qlxcrpe::ParameterField field;
    // Returns the position of the parameter in the template, counted from 0, or -1 for an unknown
    // name.
    EXPECT_EQ(0, j.ParameterGet(TEXT("Title"), field));
    EXPECT_EQ(255u, strlen(field.vCurrentValue)) << "cut to 255 bytes";
    EXPECT_EQ(1, j.ParameterGet(TEXT("SkipText"), field));
    EXPECT_EQ(qlxcrpe::kValueBoolean, field.uValueType);
    EXPECT_EQ(-1, j.ParameterGet(TEXT("Nope"), field));
    // The job is stopped and released before the engine that opened it is closed; TearDown then
    // expects no open job.
    pJob->Stop();
    pJob.reset();
    engine.Close();
}

TEST_F(ReportEngineTest, RowValuesTakeTheEnginesVariantKinds)
{
    TCHAR vText[8] = TEXT("first");
    QLXCDORow r;
    r.Add(true);
    r.Add(false);
    r.Add(QLXDate(2026, 11, 13));
    r.Add(QLXTime(0, 0, 1));
    r.Add(vText);
    // The buffer changes after Add, so a row that kept only the pointer would read "later" here.
    lstrcpy(vText, TEXT("later"));
    const std::vector<VARIANT>& v = r.Values();
    ASSERT_EQ(5u, v.size());
    EXPECT_EQ(VT_BOOL, v[0].vt);
    // A true VARIANT_BOOL is -1, all bits set, and not 1.
    EXPECT_EQ(-1, v[0].boolVal);
    EXPECT_EQ(0, v[1].boolVal);
    EXPECT_EQ(VT_I4, v[2].vt);
    EXPECT_EQ(739963, v[2].lVal);
    EXPECT_EQ(VT_I4, v[3].vt);
    EXPECT_EQ(100, v[3].lVal) << "hundredths";
    EXPECT_EQ(VT_BSTR, v[4].vt);
    EXPECT_STREQ(L"first", v[4].bstrVal) << "copied when added";
    r.Clear();
    EXPECT_TRUE(r.Values().empty());
    // A field of a kind the engine does not print, or a name given twice, is refused.
    QLXCDORecordSet set;
    set.FieldAdd(TEXT("Name"), TEXT(""));
    const QLXString kAt = TEXT("QLXCDORecordSet::FieldAddByType()|");
    // The number behind the name is the variant type of the refused field, 3 for VT_I4 and 5 for
    // VT_R8. The first is refused for its name, the second for its kind.
    EXPECT_EQ(kAt + TEXT("Unable to add field: 'Name', 3"), QLXTestThrown([&] { set.FieldAdd(TEXT("Name"), 0L); }));
    EXPECT_EQ(kAt + TEXT("Unable to add field: 'Mark', 5"), QLXTestThrown([&] { set.FieldAddByType(TEXT("Mark"), VT_R8); }));
}

TEST_F(ReportEngineTest, AMissingTemplateIsNamedAndTheRunFails)
{
    QLXTestBoxes boxes;
    const QLXString tMissing = dir / TEXT("missing.rpt");
    const Outcome o = RunExport(dir / TEXT("out.pdf"), tMissing);
    EXPECT_TRUE(o.bFailed);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(TEXT("Unable to create job: ") + tMissing));
}

TEST_F(ReportEngineTest, ACancelClosesEverythingWithoutAnError)
{
    QLXTestBoxes boxes;
    // Tells the engine to cancel. No test takes this back, so the setting has to be used up by
    // this one run, or the exports after it would be cancelled too.
    Engine("cancel", 1);
    const QLXString tOut = dir / TEXT("out.pdf");
    const Outcome o = RunExport(tOut);
    EXPECT_TRUE(o.bCancelled);
    EXPECT_FALSE(o.bFailed);
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_FALSE(QLXTestFileExists(tOut));
}

TEST_F(ReportEngineTest, AFailureMidRunReleasesEverythingAndReachesTheCaller)
{
    struct Case {
        int iOrdinal;
        size_t iBoxes;
        const TCHAR* pMessage;
    };
    // Each row makes one engine call fail with code 599. Some failures show the engine's own error
    // first and the failed run after it, which makes two boxes; the others show the run's message
    // alone. The message of the run is looked for in the last box either way, so the order of the
    // two matters.
    for (const Case& c : {Case{qlxcrpe::OrdExport, 1, TEXT("Unable to export report: 599")},
                          Case{qlxcrpe::OrdStartJob, 2, TEXT("Unable to start print job: 599")},
                          Case{qlxcrpe::OrdTablePrivateSet, 2, TEXT("Unable to set private table info")},
                          Case{qlxcrpe::OrdParameterSet, 1, TEXT("Unable to set parameter: Title, 599")},
                          Case{qlxcrpe::OrdOpenSubReport, 2, TEXT("Unable to open job: 599")}}) {
        SCOPED_TRACE(c.iOrdinal);
        QLXTestBoxes boxes;
        Engine("fail", c.iOrdinal);
        const QLXString tOut = dir / TEXT("out.rtf");
        const Outcome o = RunExport(tOut);
        EXPECT_TRUE(o.bFailed);
        EXPECT_FALSE(QLXTestFileExists(tOut));
        ASSERT_EQ(c.iBoxes, boxes.Count());
        if (c.iBoxes == 2) {
            EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(TEXT("CRPE Error: 599, Injected failure")));
        }
        EXPECT_NE(QLXString::npos, boxes.Shown().back().tText.find(c.pMessage));
        // Checked in the loop and not only in TearDown, so that a job left open is put down to the
        // call that failed in this row.
        EXPECT_EQ(0, Engine("jobs"));
    }
}

TEST_F(ReportEngineTest, AReportThatNeverRanFreesTheRowsItOwns)
{
    struct Rows : QLXCDORecordSet {
        explicit Rows(bool* p) : pGone(p) {}
        ~Rows() override { *pGone = true; }
        bool* pGone;
    };
    bool bOwnedGone = false, bLentGone = false;
    std::unique_ptr<Rows> pLent;
    const QLXTestError e = QLXTestCatch([&] {
        // Deleted without Start, so the destructor alone has to deal with the rows. The flag true
        // gives them to the report, false leaves them with pLent, which is declared outside the
        // lambda to be still alive when the flags are checked.
        delete new QLXCRPEReportThread(TEXT("none.rpt"), TEXT("Rows"), new Rows(&bOwnedGone), true, TEXT(""));
        pLent = std::make_unique<Rows>(&bLentGone);
        delete new QLXCRPEReportThread(TEXT("none.rpt"), TEXT("Rows"), pLent.get(), false, TEXT(""));
    });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_TRUE(bOwnedGone);
    EXPECT_FALSE(bLentGone) << "rows lent to the report stay the caller's";
}

TEST_F(ReportEngineTest, TwoReportsRunAtOnce)
{
    const QLXString tA = dir / TEXT("a.rpt");
    const QLXString tB = dir / TEXT("b.rpt");
    // Both jobs read the same sub-report rows, which neither of them owns. The main tables have to
    // be separate, since each report frees its own.
    auto* pA = new TestReport(Template(), tA, MainTable(), pSub);
    auto* pB = new TestReport(Template(), tB, MainTable(), pSub);
    pA->Start();
    pB->Start();
    bool bFailedA = true;
    bool bFailedB = true;
    EXPECT_FALSE(pA->WasCancelled());
    EXPECT_FALSE(pB->WasCancelled());
    EXPECT_TRUE(pA->WaitForFileCreation(nullptr, &bFailedA));
    EXPECT_TRUE(pB->WaitForFileCreation(nullptr, &bFailedB));
    EXPECT_FALSE(bFailedA || bFailedB);
    EXPECT_EQ(ExpectedImage(QLXTestNarrow(Template()), QLXTestNarrow(tA)), QLXTestReadFile(tA));
    EXPECT_EQ(ExpectedImage(QLXTestNarrow(Template()), QLXTestNarrow(tB)), QLXTestReadFile(tB));
}

// A report thread that sends to a window of the waiting thread before its
// job starts is answered while the builder waits for the start, instead of
// both threads standing still until the send gives up.
TEST_F(ReportEngineTest, TheWaitForTheStartAnswersWhatTheReportThreadSends)
{
    struct Sending : TestReport {
        Sending(const QLXString& tOutput, QLXCDORecordSet* pSubSet, HWND h, bool* p)
            : TestReport(Template(), tOutput, MainTable(), pSubSet), hTarget(h), pAnswered(p)
        {
        }
        void ParamInit(QLXCRPEJob* pJob) override
        {
            // A send to another thread's window returns only when that thread handles messages; a
            // result of 0 means that it did not within 3000 ms. WM_NULL does nothing by itself, so
            // only the answer counts.
            DWORD_PTR r = 0;
            *pAnswered = ::SendMessageTimeoutW(hTarget, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &r) != 0;
            TestReport::ParamInit(pJob);
        }
        HWND hTarget;
        bool* pAnswered;
    };
    HWND h = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, h);
    bool bAnswered = false;
    bool bFailed = true;
    auto* p = new Sending(dir / TEXT("sent.rpt"), pSub, h, &bAnswered);
    p->Start();
    // This thread owns the target window, so while it waits in here for the job to start it must
    // still answer sent messages.
    EXPECT_FALSE(p->WasCancelled());
    EXPECT_TRUE(p->WaitForFileCreation(nullptr, &bFailed));
    EXPECT_FALSE(bFailed);
    EXPECT_TRUE(bAnswered) << "the waiting thread answered the report thread's message";
    ::DestroyWindow(h);
}

namespace preview {

// A button click or a control's text, through the report thread's window.
void Command(HWND h, int iId, int iCode = BN_CLICKED)
{
    DWORD_PTR r = 0;
    // Sends what a real control sends: id and notification code in one parameter, the control's
    // handle in the other. The send returns after the report thread has handled it, so a test can
    // read the new state at once; 0 means no answer within 10 seconds.
    EXPECT_NE(0, ::SendMessageTimeout(h, WM_COMMAND, MAKEWPARAM(iId, iCode),
                                      reinterpret_cast<LPARAM>(::GetDlgItem(h, iId)), SMTO_ABORTIFHUNG, 10000, &r));
}

std::string Text(HWND h, int iId)
{
    // The control belongs to the report thread, so reading its text sends that thread a message
    // and works only while it answers. The buffer holds up to 127 characters.
    char a[128] = {};
    ::GetWindowTextA(::GetDlgItem(h, iId), a, sizeof(a));
    return a;
}

} // namespace preview

TEST_F(ReportEngineTest, APreviewRunsOnItsOwnThreadUntilTheUserClosesIt)
{
    // The pages of the fixture with 60 rows more: two of them.
    const QLXString tExported = dir / TEXT("exported.pdf");
    const QLXString tWritten = dir / TEXT("written.pdf");
    // Exports the same job with the same 60 further rows first, as the file to compare the
    // preview's own export with.
    ASSERT_FALSE(RunExport(tWritten, Template(), 60).bFailed);
    QLXTestBoxes boxes;
    auto* p = new TestReport(Template(), TEXT(""), MainTable(60), pSub);
    p->ExportButtonSet(true);
    p->GroupTreeSet(true);
    p->Start();
    EXPECT_FALSE(p->WasCancelled());
    HWND h = ::FindWindowA("QLXCrpePreview", "Report Preview");
    ASSERT_NE(nullptr, h) << "the window is up once the job has started";
    // False because a preview writes no file. The report now stays among the kept previews until
    // its window is closed.
    EXPECT_FALSE(p->WaitForFileCreation(nullptr));
    EXPECT_EQ(1u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_NE(::GetCurrentThreadId(), ::GetWindowThreadProcessId(h, nullptr));
    EXPECT_EQ(nullptr, ::GetParent(h));
    // This thread is free while the preview is open, and the report thread answers the window.
    DWORD_PTR r = 0;
    EXPECT_NE(0, ::SendMessageTimeout(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &r)) << "the report thread answers";
    // Control 104 shows the page, 101 goes back, 102 goes forward, 103 exports and 105 lists the
    // groups.
    EXPECT_EQ("Page 1 of 2", preview::Text(h, 104));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 101))) << "no page before the first";
    EXPECT_EQ("Export to PDF", preview::Text(h, 103));
    // The group tree: the headings of C, T, the empty row's and X.
    EXPECT_EQ(4, static_cast<int>(::SendDlgItemMessage(h, 105, LB_GETCOUNT, 0, 0)));
    EXPECT_TRUE(QLXTestSaveWindowPicture(h, TEXT("report_preview.bmp")));
    QLXTestPngFromBitmap(TEXT("report_preview.bmp"), TEXT("report_preview.png"));
    preview::Command(h, 102);
    EXPECT_EQ("Page 2 of 2", preview::Text(h, 104));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 102))) << "no page after the last";
    preview::Command(h, 101);
    EXPECT_EQ("Page 1 of 2", preview::Text(h, 104));
    // Export to PDF writes what the export of the same job writes.
    EXPECT_EQ(1, Engine(("export " + QLXTestNarrow(tExported)).c_str()));
    // The engine has been given the target path before this click. Command waits until the click
    // is handled, so the file can be read right afterwards.
    preview::Command(h, 103);
    Engine("export");
    EXPECT_TRUE(QLXTestReadFile(tWritten) == QLXTestReadFile(tExported)) << "the same PDF";
    EXPECT_EQ(0u, QLXTestReadFile(tExported).find("%PDF-1.4"));
    ::PostMessage(h, WM_CLOSE, 0, 0);
    // The close is only posted, and the window ends on its own thread. Up to 200 rounds keep this
    // thread's messages moving meanwhile, and the loop stops early once no preview is kept.
    for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
        QLXApp::ExecMessageAvail(50);
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept()) << "deleted once its thread is done";
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(ReportEngineTest, ShutDownEndsAnOpenPreview)
{
    auto* p = new TestReport(Template(), TEXT(""), MainTable(), pSub);
    p->Start();
    EXPECT_FALSE(p->WasCancelled());
    EXPECT_FALSE(p->WaitForFileCreation(nullptr));
    // Nobody closes the window here: PreviewsEnd has to end it and may not return before the
    // thread is done, as the count and the window are checked right after.
    QLXCRPEReportThread::PreviewsEnd();
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_EQ(nullptr, ::FindWindowA("QLXCrpePreview", "Report Preview"));
}

TEST(ReportLayout, TheStatementsAndTheirErrors)
{
    QLXCrpeLayout l;
    std::string sError;
    // Both kinds of line end are accepted, and quotes keep a name with blanks in one piece. Page,
    // parameters, groups and sub-reports come before the first Band; the items and conditions
    // after a Band belong to that band.
    ASSERT_TRUE(QLXCrpeLayoutParse("QLXLayout 1\r\n; note\r\nPage 842 595\r\nParameter \"Course Name\" String\n"
                                   "Parameter SkipText Boolean\nGroup Type\nSubReport GroupFooter 1 1 0 Tasks Link Link\n"
                                   "Band PageHeader 30\nText 0 0 770 \"{Course Name}, page {Page}\" Times Size 14 Bold Right\n"
                                   "Rule 0 28 770 2\nBand GroupHeader 1 20\nBox 0 0 770 18 Shade 10\n"
                                   "Band Details 0\nShadeIf BackColor 1 15\nBoldIf Type C\nSuppressIf SkipText\n"
                                   "Field 10 2 90 Due Formula QLXDateToString Courier Italic Center Wrap "
                                   "BoldIf Done 1 SuppressIf Hidden\nBand SubDetails Tasks 12\nField 0 0 100 Step\n",
                                   l, sError))
        << sError;
    EXPECT_EQ(842, l.iPageWidth);
    EXPECT_EQ(595, l.iPageHeight);
    ASSERT_EQ(2u, l.vParameters.size());
    EXPECT_EQ("Course Name", l.vParameters[0].sName);
    EXPECT_TRUE(l.vParameters[1].bBoolean);
    ASSERT_EQ(1u, l.vSubReports.size());
    // Group footer, group 1, section 1: 5000 + 25 + 1, the same folding as in
    // QLXCRPEJob::SectionCode.
    EXPECT_EQ(5026, l.vSubReports[0].SectionCode());
    EXPECT_EQ("Link", l.vSubReports[0].sLink);
    ASSERT_EQ(4u, l.vBands.size());
    const QLXCrpeItem& title = l.vBands[0].vItems[0];
    EXPECT_EQ("{Course Name}, page {Page}", title.sText);
    EXPECT_TRUE(title.iFamily == kQLXCrpeTimes && title.iSize == 14 && title.bBold && title.iAlign == QLXCrpeItem::Right);
    EXPECT_EQ(2, l.vBands[0].vItems[1].h) << "the rule's thickness";
    EXPECT_EQ(10, l.vBands[1].vItems[0].iShade);
    EXPECT_EQ(1, l.vBands[1].iGroup);
    // Conditions work on a whole band and on a single field alike. ShadeIf takes a field, a value
    // and a shade, while SuppressIf may name a field alone.
    const QLXCrpeBand& d = l.vBands[2];
    EXPECT_TRUE(d.shadeIf.sField == "BackColor" && d.shadeIf.sValue == "1" && d.iShade == 15);
    EXPECT_TRUE(d.boldIf.sField == "Type" && d.boldIf.sValue == "C" && d.suppressIf.sField == "SkipText");
    const QLXCrpeItem& due = d.vItems[0];
    EXPECT_TRUE(due.kind == QLXCrpeItem::Kind::Field && due.sText == "Due" && due.iFormula == QLXCrpeItem::Date);
    EXPECT_TRUE(due.iFamily == kQLXCrpeCourier && due.bItalic && due.bWrap && due.iAlign == QLXCrpeItem::Center);
    EXPECT_TRUE(due.boldIf.sField == "Done" && due.suppressIf.sField == "Hidden");
    EXPECT_EQ("Tasks", l.vBands[3].sSubReport);
    EXPECT_TRUE(l.UsesFormulas());
    struct Case {
        const char* pText;
        const char* pError;
    };
    // Only the beginning of each message is compared, and its line number counts from 1. Group is
    // unknown once a band has begun, because declarations must come first. A text at 500 with
    // width 41 ends at 541, one more than the 540 that a page of 612 leaves between margins of 36.
    for (const Case& c : {Case{"Page 612 792\n", "line 1: not a layout"}, Case{"", "line 1: empty layout"},
                          Case{"QLXLayout 1\nParameter A Number\n", "line 2: Parameter name String|Boolean"},
                          Case{"QLXLayout 1\nParameter A String\nParameter A Boolean\n", "line 3: parameter named twice"},
                          Case{"QLXLayout 1\nSubReport Header 0 0 0 S Link L\n", "line 2: SubReport area"},
                          Case{"QLXLayout 1\nTitle \"open\n", "line 2: unclosed quote"},
                          Case{"QLXLayout 1\nColumns 3\n", "line 2: unknown statement: Columns"},
                          Case{"QLXLayout 1\nBand Body 10\n", "line 2: Band ReportHeader|"},
                          Case{"QLXLayout 1\nBand Details\n", "line 2: Band Details height"},
                          Case{"QLXLayout 1\nBand GroupHeader 1 10\n", "line 2: no group 1"},
                          Case{"QLXLayout 1\nBand SubDetails Steps 10\n", "line 2: no sub-report Steps"},
                          Case{"QLXLayout 1\nBand Details 10\nGroup Type\n", "line 3: unknown statement: Group"},
                          Case{"QLXLayout 1\nBand Details 10\nText 0 0 0 a\n", "line 3: Text x y width text"},
                          Case{"QLXLayout 1\nBand Details 10\nText 500 0 41 a\n", "line 3: Text: beyond the right"},
                          Case{"QLXLayout 1\nBand Details 10\nText -1 0 40 a\n", "line 3: Text: a place is never"},
                          Case{"QLXLayout 1\nBand Details 10\nText 0 0 40 a Formula QLXDateToString\n",
                               "line 3: Text: unknown option Formula"},
                          Case{"QLXLayout 1\nBand Details 10\nField 0 0 40 a Formula Sum\n",
                               "line 3: Field: unknown option Formula"},
                          Case{"QLXLayout 1\nBand Details 10\nField 0 0 40 a Size 2\n", "line 3: Field: unknown option Size"},
                          Case{"QLXLayout 1\nBand Details 10\nBox 0 0 40 10 Shade 0\n", "line 3: Box x y width height"},
                          Case{"QLXLayout 1\nBand Details 10\nRule 0 0 40 30\n", "line 3: Rule x y width"},
                          Case{"QLXLayout 1\nBand Details 10\nShadeIf BackColor 1\n", "line 3: ShadeIf field value"}}) {
        EXPECT_FALSE(QLXCrpeLayoutParse(c.pText, l, sError)) << c.pText;
        EXPECT_EQ(0u, sError.find(c.pError)) << sError;
    }
}

// The page writer alone: a wrapped field grows its band, a cut one fits its
// width, a suppressed row is left out, bands that do not fit start a page,
// the page numbers are filled in last and each group's heading knows its page.
TEST(ReportPages, WrapsCutsSuppressesBreaksAndNumbers)
{
    QLXCrpeLayout l;
    std::string sError;
    ASSERT_TRUE(QLXCrpeLayoutParse("QLXLayout 1\nPage 200 200\nMargins 10 10 10 10\nGroup G\n"
                                   "Band PageFooter 12\nText 0 0 180 \"{Page}/{Pages}\" Right\n"
                                   "Band GroupHeader 1 12\nField 0 0 180 G Bold\n"
                                   "Band Details 12\nSuppressIf Hide\nField 0 0 60 Name Wrap\nField 100 0 40 Name\n",
                                   l, sError))
        << sError;
    auto value = [](const char* p) {
        QLXCrpeValue v;
        v.kind = QLXCrpeValue::Kind::Text;
        v.sText = p;
        return v;
    };
    QLXCrpeValue hide;
    hide.kind = QLXCrpeValue::Kind::Boolean;
    hide.iNumber = 1;
    QLXCrpeTable t;
    t.vFields = {"G", "Name", "Hide"};
    // Two values for three fields: without a value for Hide the row is printed, while the boolean
    // 1 in the next row suppresses it.
    t.vRows.push_back({value("A"), value("one two three four five six")});
    t.vRows.push_back({value("A"), value("hidden"), hide});
    for (int i = 0; i < 20; ++i)
        t.vRows.push_back({value("B"), value(("row " + std::to_string(i)).c_str())});
    QLXCrpeInput in;
    in.pLayout = &l;
    in.pMain = &t;
    const QLXCrpeDocument d = QLXCrpePagesWrite(in);
    // Page 1: heading A, the wrapped row (3 lines), heading B and 9 rows; page 2: the other 11.
    ASSERT_EQ(2u, d.vPages.size());
    std::vector<std::string> v;
    for (const QLXCrpeOp& op : d.vPages[0].vOps)
        v.push_back(op.sText);
    // Heading A and its row give 1 + 3 + 1 texts, heading B and nine rows 1 + 18, and the footer
    // comes last. In height, (200 - 20 - 12) / 12 = 14 lines fit above the footer, which 1 + 3 + 1
    // + 9 just fills.
    ASSERT_EQ(25u, v.size()) << "a text each for the headings and the footer, two for each row";
    EXPECT_EQ((std::vector<std::string>{"A", "one two", "three four", "five six", "one two", "B", "row 0"}),
              std::vector<std::string>(v.begin(), v.begin() + 7));
    EXPECT_LE(QLXCrpeTextWidth(0, v[4], 10), 40.0) << "cut to its width";
    EXPECT_EQ(std::find(v.begin(), v.end(), "hidden"), v.end());
    EXPECT_EQ("row 8", v[23]);
    EXPECT_EQ("1/2", v[24]);
    const QLXCrpeOp& number = d.vPages[1].vOps.back();
    EXPECT_EQ("2/2", number.sText);
    EXPECT_NEAR(190.0, number.x + QLXCrpeTextWidth(number.iFont, number.sText, number.dSize), 0.01) << "right-aligned";
    // Counted from the top of the page, the footer band starts at 200 - 10 - 12 = 178, and a
    // text's y is its baseline below the top of its band.
    EXPECT_NEAR(178.0 + QLXCrpeBaseline(10), number.y, 0.01) << "the footer above the bottom margin";
    EXPECT_EQ("row 9", d.vPages[1].vOps.front().sText);
    EXPECT_NEAR(10 + QLXCrpeBaseline(10), d.vPages[1].vOps.front().y, 0.01) << "page 2 starts at the top margin";
    ASSERT_EQ(2u, d.vHeadings.size());
    EXPECT_TRUE(d.vHeadings[0].sText == "A" && d.vHeadings[0].iPage == 0);
    EXPECT_TRUE(d.vHeadings[1].sText == "B" && d.vHeadings[1].iPage == 0);
}

} // namespace

// A pitched field places one character a cell from its left, blanks left
// out, none past its width; a sub-report joins its rows by the printed value
// of a text link.
TEST(ReportPages, PitchPlacesCharactersInCellsAndTextLinksJoinTheirOwnRows)
{
    QLXCrpeLayout l;
    std::string sError;
    ASSERT_TRUE(QLXCrpeLayoutParse("QLXLayout 1\nPage 200 200\nMargins 10 10 10 10\n"
                                   "SubReport Details 0 0 0 Notes Link Id\n"
                                   "Band Details 12\nField 20 0 30 Cells Courier Pitch 10\n"
                                   "Band SubDetails Notes 12\nField 0 0 100 Note\n",
                                   l, sError))
        << sError;
    auto value = [](const char* p) {
        QLXCrpeValue v;
        v.kind = QLXCrpeValue::Kind::Text;
        v.sText = p;
        return v;
    };
    QLXCrpeTable t;
    t.vFields = {"Id", "Cells"};
    t.vRows.push_back({value("A1"), value("3 -4")});
    t.vRows.push_back({value("B2"), value("12")});
    QLXCrpeTable notes;
    notes.vFields = {"Id", "Note"};
    // Listed in the opposite order to the parent rows, so a join by position instead of by value
    // would show.
    notes.vRows.push_back({value("B2"), value("for B2")});
    notes.vRows.push_back({value("A1"), value("for A1")});
    QLXCrpeInput in;
    in.pLayout = &l;
    in.pMain = &t;
    in.subReports["Notes"] = &notes;
    const QLXCrpeDocument d = QLXCrpePagesWrite(in);
    ASSERT_EQ(1u, d.vPages.size());
    std::vector<std::pair<std::string, double>> v;
    // A pitched text is one operation for several cells; it is taken apart here into one operation
    // a character, so that each x can be compared.
    for (const QLXCrpeOp& op : QLXCrpeUnpitched(d.vPages[0]))
        v.emplace_back(op.sText, op.x);
    // The field starts at 10 + 20 = 30 with cells of 10: in "3 -4" the 3 stands at 30, the blank
    // at 40 is left out, the minus stands at 50, and the 4 would start at 60, where the width of
    // 30 ends.
    const std::vector<std::pair<std::string, double>> vExpected = {
        {"3", 30}, {"-", 50}, {"for A1", 10}, {"1", 30}, {"2", 40}, {"for B2", 10}};
    EXPECT_EQ(vExpected, v) << "the fourth character of A1 has no cell inside the width";
}

namespace pagewriter {

QLXCrpeValue Value(const char* p)
{
    QLXCrpeValue v;
    v.kind = QLXCrpeValue::Kind::Text;
    v.sText = p;
    return v;
}

QLXCrpeDocument Pages(const std::string& sLayout, const QLXCrpeTable& t, QLXCrpeLayout& l,
                      const std::map<std::string, const QLXCrpeTable*>& subs = {},
                      const std::map<std::string, std::string>& parameters = {})
{
    // The input holds plain pointers to the layout and the tables, so all of them must live until
    // the pages are written. The parsed layout is left in l, where a test can look at it, as one
    // does for the title.
    std::string sError;
    EXPECT_TRUE(QLXCrpeLayoutParse(sLayout, l, sError)) << sError;
    QLXCrpeInput in;
    in.pLayout = &l;
    in.pMain = &t;
    in.subReports = subs;
    for (const auto& p : parameters)
        in.parameters[p.first] = Value(p.second.c_str());
    return QLXCrpePagesWrite(in);
}

std::vector<std::string> Texts(const QLXCrpePage& page)
{
    std::vector<std::string> v;
    // Boxes and rules are drawing operations as well and carry no text, so they are passed over.
    for (const QLXCrpeOp& op : page.vOps)
        if (op.kind == QLXCrpeOp::Kind::Text)
            v.push_back(op.sText);
    return v;
}

} // namespace pagewriter

// A carriage return, a line feed or both end a line, wrapped or not, and the
// band grows to hold the lines; a bracketed part of a text goes when one of
// its names is empty, with its separator.
TEST(ReportPages, LineEndsBreakLinesAndEmptyPartsLoseTheirSeparators)
{
    using namespace pagewriter;
    // nLines counts empty lines too, which take height but draw nothing: "one\ntwo\r\rthree" is
    // one, two, an empty line and three, 4 lines with three texts. A line end at the very end
    // opens no new line, so "one\rtwo\r" is 2. A section of a single blank counts as empty and
    // takes its comma with it.
    struct Case {
        const char* pName;
        const char* pSection;
        std::vector<std::string> vLines;
        int nLines;
        std::string sTitle;
    } kCases[] = {
        {"one\rtwo\r", "A", {"one", "two"}, 2, "Carpentry, A - C3"},
        {"one\r\ntwo", "", {"one", "two"}, 2, "Carpentry - C3"},
        {"one\ntwo\r\rthree", " ", {"one", "two", "three"}, 4, "Carpentry - C3"},
        {"B0 - x\rB1 - y\rB2 - z\r\r", "A", {"B0 - x", "B1 - y", "B2 - z"}, 4, "Carpentry, A - C3"},
    };
    for (const Case& c : kCases) {
        for (const char* pWrap : {"", " Wrap"}) {
            QLXCrpeTable t;
            t.vFields = {"Name"};
            t.vRows.push_back({Value(c.pName)});
            QLXCrpeLayout l;
            const QLXCrpeDocument d =
                Pages(std::string("QLXLayout 1\nPage 200 200\nMargins 10 10 10 10\nParameter Course String\n"
                                  "Parameter Section String\nParameter Number String\n"
                                  "Band Details 12\nField 0 0 180 Name") + pWrap +
                          "\nBand ReportFooter 12\nText 0 0 180 \"{Course}[, {Section}][ - {Number}]\"\n",
                      t, l, {}, {{"Course", "Carpentry"}, {"Section", c.pSection}, {"Number", "C3"}});
            ASSERT_EQ(1u, d.vPages.size());
            std::vector<std::string> v = Texts(d.vPages[0]);
            ASSERT_FALSE(v.empty());
            EXPECT_EQ(c.sTitle, v.back()) << c.pName;
            // The title in the report footer is drawn last; with it taken off, only the lines of
            // the field remain.
            v.pop_back();
            EXPECT_EQ(c.vLines, v) << c.pName << pWrap;
            // With 4 lines of 12 the footer band starts at 10 + 48 = 58.
            EXPECT_NEAR(10 + 12.0 * c.nLines + QLXCrpeBaseline(10), d.vPages[0].vOps.back().y, 0.01)
                << "the footer below the last line: " << c.pName << pWrap;
            // The RTF writes the same lines, and no line end of the text.
            const std::string sRtf = QLXCrpeRtf(d);
            for (const std::string& sLine : c.vLines)
                EXPECT_NE(std::string::npos, sRtf.find(sLine)) << sLine;
            EXPECT_EQ(std::string::npos, sRtf.find("one\rtwo")) << c.pName;
        }
    }
}

// A long report's PDF: each page's stream, however many are made at once,
// holds that page's own rows and numbers, a pitched field draws one
// character a cell, and the cross-reference finds every object.
TEST(ReportPages, EveryPdfPageStreamHoldsItsOwnPage)
{
    using namespace pagewriter;
    QLXCrpeTable t;
    t.vFields = {"Name", "Cells"};
    for (int i = 0; i < 1000; ++i)
        t.vRows.push_back({Value(("row " + std::to_string(i)).c_str()), Value(i == 0 ? "3 -4" : "12")});
    QLXCrpeLayout l;
    const QLXCrpeDocument d = Pages("QLXLayout 1\nPage 200 200\nMargins 10 10 10 10\nBand Details 12\n"
                                    "Field 20 0 30 Cells Courier Pitch 10\nField 80 0 90 Name\n"
                                    "Band PageFooter 12\nText 0 0 180 \"Page {Page} of {Pages}\" Right\n",
                                    t, l);
    // A page has room for (200 - 20 - 12) / 12 = 14 rows, so 1000 rows make 72 pages.
    ASSERT_GT(d.vPages.size(), 40u);
    const std::string sPdf = QLXCrpePdf(d, "Rows");
    std::vector<std::string> vStreams;
    // The mark is 10 characters long, so the data starts at i + 10, and the nearest /Length before
    // it belongs to the same dictionary. The data is cut by that length because packed bytes may
    // contain anything; finding endstream right behind them shows that the length is right.
    for (size_t i = sPdf.find(">>\nstream\n"); i != std::string::npos; i = sPdf.find(">>\nstream\n", i + 1)) {
        const size_t iData = i + 10;
        const size_t iLength = sPdf.rfind("/Length ", i);
        const size_t n = std::stoul(sPdf.substr(iLength + 8));
        ASSERT_EQ("\nendstream", sPdf.substr(iData + n, 10)) << "the length of stream " << vStreams.size();
        // 64 KB have to hold one unpacked page. uncompress returns an error, not Z_OK, when they
        // do not.
        std::string sOut(1u << 16, '\0');
        uLongf nOut = static_cast<uLongf>(sOut.size());
        ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(sOut.data()), &nOut,
                                   reinterpret_cast<const Bytef*>(sPdf.data() + iData), static_cast<uLong>(n)));
        sOut.resize(nOut);
        vStreams.push_back(sOut);
    }
    // One stream a page and no other, so this also shows that no font file was embedded for these
    // plain texts.
    ASSERT_EQ(d.vPages.size(), vStreams.size());
    for (size_t k = 0; k < vStreams.size(); ++k) {
        const std::string sPage = "(Page " + std::to_string(k + 1) + " of " + std::to_string(d.vPages.size()) + ")";
        EXPECT_NE(std::string::npos, vStreams[k].find(sPage)) << k;
        for (const std::string& s : Texts(d.vPages[k])) {
            if (s.rfind("row ", 0) == 0) {
                EXPECT_NE(std::string::npos, vStreams[k].find("(" + s + ") Tj")) << s << " on page " << k + 1;
            }
        }
    }
    // PDF counts y from the bottom: with a baseline 9 below the top of the band, the first row
    // stands at 200 - 10 - 9 = 181 and the second 12 lower at 169. The cells start at 10 + 20 =
    // 30; the blank at 40 and the fourth character at 60 are not drawn.
    EXPECT_EQ(0u, vStreams[0].find("BT /F8 10 Tf 30 181 Td (3) Tj ET\nBT /F8 10 Tf 50 181 Td (-) Tj ET\nBT /F0 10 Tf 90 181 "
                                   "Td (row 0) Tj ET\nBT /F8 10 Tf 30 169 Td (1) Tj ET\nBT /F8 10 Tf 40 169 Td (2) Tj ET\n"))
        << vStreams[0].substr(0, 200);
    // The number behind startxref is the byte offset of the table, which opens with the first
    // object number 0 and the count of entries.
    const size_t iXref = std::stoul(sPdf.substr(sPdf.rfind("startxref\n") + 10));
    ASSERT_EQ(0u, sPdf.compare(iXref, 7, "xref\n0 "));
    const size_t nObjects = std::stoul(sPdf.substr(iXref + 7));
    // An entry is 20 bytes long and begins with the ten-digit offset of its object. Entry 0 only
    // heads the list of free objects, so it is skipped.
    const size_t iFirst = sPdf.find('\n', iXref + 7) + 1 + 20;
    // The 4 includes entry 0 beside the catalog, the pages object and the info; 72 pages give 4 +
    // 144 + 2 = 150.
    ASSERT_EQ(4 + 2 * d.vPages.size() + 2, nObjects) << "the catalog, pages, info, two fonts and two a page";
    for (size_t i = 1; i < nObjects; ++i) {
        const size_t iAt = std::stoul(sPdf.substr(iFirst + (i - 1) * 20, 10));
        EXPECT_EQ(0, sPdf.compare(iAt, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj")) << i;
    }
}

// Long texts stay within their column, a word too long for it included.
TEST(ReportPages, LongTextsWrapWithinTheirColumn)
{
    using namespace pagewriter;
    std::string sLong;
    while (sLong.size() < 2047)
        sLong += "Measure twice and cut once ";
    sLong.resize(2047);
    QLXCrpeTable t;
    t.vFields = {"Name"};
    t.vRows.push_back({Value(sLong.c_str())});
    // 300 letters without a blank: a wrap at blanks alone would run out of the column, so the word
    // itself has to be broken.
    t.vRows.push_back({Value(std::string(300, 'x').c_str())});
    QLXCrpeLayout l;
    const QLXCrpeDocument d =
        Pages("QLXLayout 1\nPage 612 792\nBand Details 12\nField 48 0 492 Name Wrap\nField 0 0 40 Name\n", t, l);
    ASSERT_EQ(1u, d.vPages.size());
    size_t nLines = 0;
    for (const QLXCrpeOp& op : d.vPages[0].vOps) {
        // The layout sets no margins, and 36 applies. The wrapped field runs from 84 to 576 and
        // the cut one from 36 to 76, so the x of a text tells which of them drew it and which
        // right edge holds for it.
        const double dRight = op.x < 36 + 48 ? 36 + 40 : 36 + 48 + 492;
        EXPECT_LE(op.x + QLXCrpeTextWidth(op.iFont, op.sText, op.dSize), dRight + 0.01) << op.sText;
        nLines += op.x >= 36 + 48 ? 1 : 0;
    }
    EXPECT_GT(nLines, 20u) << "the task's lines, then the word's";
}

// A heading row and a group's heading never end a page: they go to the next
// page with the line after them; the group tree names a group by the first
// text its heading draws.
TEST(ReportPages, HeadingsGoToTheNextPageWithTheirFirstLine)
{
    using namespace pagewriter;
    // A page holds 15 lines: a group heading, 13 rows, then the category as the 15th.
    const std::string sLayout = "QLXLayout 1\nTitle \"Course Task List\"\nPage 200 200\nMargins 10 10 10 10\nGroup G\n"
                                "Band GroupHeader 1 12\nField 0 0 180 Name Bold\n"
                                "Band Details 12\nKeepWithNextIf Type C H\nField 20 0 100 Name\n";
    // KeepWithNextIf names C and H, so with these Topic moves to page 2 together with Task. With T
    // it stays as the 15th line of page 1, and Task goes over alone.
    for (const char* pType : {"C", "H", "T"}) {
        QLXCrpeTable t;
        t.vFields = {"G", "Type", "Name"};
        for (int i = 0; i < 13; ++i)
            t.vRows.push_back({Value("A"), Value("T"), Value(("row " + std::to_string(i)).c_str())});
        t.vRows.push_back({Value("A"), Value(pType), Value("Topic")});
        t.vRows.push_back({Value("A"), Value("T"), Value("Task")});
        QLXCrpeLayout l;
        const QLXCrpeDocument d = Pages(sLayout, t, l);
        EXPECT_EQ("Course Task List", l.sTitle);
        ASSERT_EQ(2u, d.vPages.size());
        const std::vector<std::string> v = Texts(d.vPages[1]);
        if (std::string(pType) == "T") {
            EXPECT_EQ(std::vector<std::string>{"Task"}, v) << "a task row stays where it fits";
            continue;
        }
        EXPECT_EQ((std::vector<std::string>{"Topic", "Task"}), v) << pType;
        EXPECT_NEAR(10 + QLXCrpeBaseline(10), d.vPages[1].vOps.front().y, 0.01) << "at the top of page 2";
    }
    // A group's heading that would be the last line of a page goes over with its row.
    QLXCrpeTable g;
    g.vFields = {"G", "Type", "Name"};
    // Heading A and 13 rows make 14 lines, so the heading of B would still fit as the 15th but its
    // row would not.
    for (int i = 0; i < 14; ++i)
        g.vRows.push_back({Value(i < 13 ? "A" : "B"), Value("T"), Value(("row " + std::to_string(i)).c_str())});
    QLXCrpeLayout l;
    const QLXCrpeDocument d = Pages(sLayout, g, l);
    ASSERT_EQ(2u, d.vPages.size());
    EXPECT_EQ((std::vector<std::string>{"row 13", "row 13"}), Texts(d.vPages[1])) << "B's heading and its row";
    ASSERT_EQ(2u, d.vHeadings.size());
    // The heading band draws Name, so the entry reads "row 0" and not the group's value "A".
    EXPECT_TRUE(d.vHeadings[0].sText == "row 0" && d.vHeadings[0].iPage == 0);
    EXPECT_TRUE(d.vHeadings[1].sText == "row 13" && d.vHeadings[1].iPage == 1) << "found on the page it went to";
    // A group without a heading band of its own is found on the page of its first row.
    QLXCrpeTable p;
    p.vFields = {"G", "Type", "Name"};
    // A band of 180 fills the page between its margins, and each row has a group value of its own,
    // so every page gets one row and one group.
    for (const char* n : {"Ann", "Bo", "Cy"})
        p.vRows.push_back({Value(n), Value("T"), Value(n)});
    const QLXCrpeDocument pages =
        Pages("QLXLayout 1\nPage 200 200\nMargins 10 10 10 10\nGroup G\nBand Details 180\nField 0 0 100 Name\n", p, l);
    ASSERT_EQ(3u, pages.vPages.size());
    ASSERT_EQ(3u, pages.vHeadings.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, pages.vHeadings[static_cast<size_t>(i)].iPage) << pages.vHeadings[static_cast<size_t>(i)].sText;
}

// A sub-report may follow the footer of a group whatever its address says,
// and join its rows by a field of another name in the parent row.
TEST(ReportPages, SubReportsFollowTheirGroupAndJoinByTheParentField)
{
    using namespace pagewriter;
    QLXCrpeTable t;
    t.vFields = {"LinkStudent", "StudentId", "Element"};
    // Each string is one row: the link at position 0, the student id at 2 and 3, the element from
    // 5 on.
    for (const char* p : {"0|A1|e1", "0|A1|e2", "1|B2|e3"}) {
        const std::string s = p;
        t.vRows.push_back({Value(s.substr(0, 1).c_str()), Value(s.substr(2, 2).c_str()), Value(s.substr(5).c_str())});
    }
    QLXCrpeTable tallies;
    tallies.vFields = {"LinkStudent", "Subject"};
    // The row for link 1 stands first, so printing in table order without a join would put ELA 1
    // under the first group.
    tallies.vRows = {{Value("1"), Value("ELA 1")}, {Value("0"), Value("ELA 0")}, {Value("0"), Value("SS 0")}};
    QLXCrpeTable averages;
    averages.vFields = {"Id", "Course"};
    averages.vRows = {{Value("B2"), Value("avg B2")}, {Value("A1"), Value("avg A1")}};
    QLXCrpeLayout l;
    const QLXCrpeDocument d =
        Pages("QLXLayout 1\nPage 300 400\nMargins 10 10 10 10\nGroup LinkStudent\n"
              "SubReport GroupFooter 0 0 0 Tallies Link LinkStudent Group 1\n"
              "SubReport GroupHeader 1 3 0 Averages Link Id Parent StudentId\n"
              "Band GroupHeader 1 12\nField 0 0 100 StudentId\nBand Details 12\nField 0 0 100 Element\n"
              "Band SubDetails Tallies 12\nField 0 0 100 Subject\nBand SubDetails Averages 12\nField 0 0 100 Course\n",
              t, l, {{"Tallies", &tallies}, {"Averages", &averages}});
    ASSERT_EQ(1u, d.vPages.size());
    // Group 1 at the end of the Tallies line ties it to the footer of that group, although its
    // address says 0, and no footer band is needed for it. Averages matches its Id with the
    // parent's StudentId and follows the heading: A1, avg A1, the elements e1 and e2, then the two
    // tallies of link 0.
    EXPECT_EQ((std::vector<std::string>{"A1", "avg A1", "e1", "e2", "ELA 0", "SS 0", "B2", "avg B2", "e3", "ELA 1"}),
              Texts(d.vPages[0]));
    std::string sError;
    // Groups count from 1, so Group 0 is refused, with the message that spells out the whole
    // statement.
    EXPECT_FALSE(QLXCrpeLayoutParse("QLXLayout 1\nSubReport GroupFooter 0 0 0 T Link L Group 0\n", l, sError));
    EXPECT_EQ(0u, sError.find("line 2: SubReport area group section number name Link field [Parent field]")) << sError;
}
