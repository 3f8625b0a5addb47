// The report engine's wrappers, the report thread and the record sets, run
// against the engine stand-in and its data object beside the tests.
#include <memory>
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/data/QLXCDORecordSet.h"
#include "framework/data/QLXCRPE.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "platform/crpe/QLXCrpeLayout.h"
#include "tests/support/QLXTestSupport.h"

namespace {

QLXString TestFolder()
{
    TCHAR a[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, a, MAX_PATH);
    QLXString t = a;
    return t.substr(0, t.find_last_of(TEXT('\\')));
}

// The stand-in's test entry: "cancel", "fail", "jobs", "objects".
int Engine(const char* pCommand, int iValue = 0)
{
    static HMODULE h = ::LoadLibrary((TestFolder() + TEXT("\\CRPE32.dll")).c_str());
    using Fn = int(WINAPI*)(const char*, int);
    auto f = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXCrpeTest")));
    return f != nullptr ? f(pCommand, iValue) : -100;
}

// Registers (or removes) the data object as the program's start-up does.
void DataObjectRegister(bool bRegister)
{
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

// The main table: a category row, a task row and an empty row.
QLXCDORecordSet* MainTable()
{
    auto* p = new QLXCDORecordSet;
    p->Reset();
    p->FieldAdd(TEXT("Type"), TEXT(""));
    p->FieldAdd(TEXT("Name"), TEXT(""));
    p->FieldAdd(TEXT("Done"), false);
    p->FieldAdd(TEXT("Due"), QLXDate());
    p->FieldAdd(TEXT("At"), QLXTime());
    p->FieldAdd(TEXT("Link"), 0L);
    QLXCDORow r;
    r.Add(TEXT("C"));
    r.Add(TEXT("Welding"));
    r.Add(false);
    r.Add(QLXDate());
    r.Add(QLXTime());
    r.Add(0L);
    p->Add(r);
    r.Clear();
    r.Add(TEXT("T"));
    r.Add(TEXT("Tack weld"));
    r.Add(true);
    r.Add(QLXDate(2026, 11, 13));
    r.Add(QLXTime(8, 30, 0));
    r.Add(1L);
    p->Add(r);
    r.Clear();
    p->Add(r);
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
        r.Add(1L);
        r.Add(s);
        p->Add(r);
    }
    return p;
}

std::string ExpectedImage(const std::string& sTemplate, const std::string& sOutput)
{
    return "Report: " + sTemplate + "\r\n"
           "Page: 612 x 792\r\n"
           "Parameter 1: Title String = \"Progress \"\"Sheet\"\"\"\r\n"
           "Parameter 2: SkipText Boolean = True\r\n"
           "Group 1: Type\r\n"
           "Table 0: 6 fields, 3 rows\r\n"
           "  Fields: Type Text, Name Text, Done Boolean, Due Number, At Number, Link Number\r\n"
           "  Row 1: \"C\", \"Welding\", 0, 0, 0, 0\r\n"
           "  Row 2: \"T\", \"Tack weld\", -1, 739963, 3060000, 1\r\n"
           "  Row 3:\r\n"
           "SubReport Details 0 2 0: Tasks, Link Link\r\n"
           "  Table 0: 2 fields, 2 rows\r\n"
           "    Fields: Link Number, Step Text\r\n"
           "    Row 1: 1, \"Clean the joint\"\r\n"
           "    Row 2: 1, \"Tack both ends\"\r\n"
           "Export: u2fcr.dll to u2ddisk.dll " + sOutput + "\r\n";
}

// The test report: both parameters and the detail sub-report.
class TestReport : public QLXCRPEReportThread {
public:
    TestReport(const QLXString& tTemplate, const QLXString& tOutput, QLXCDORecordSet* pMain, QLXCDORecordSet* pSubSet)
        : QLXCRPEReportThread(tTemplate.c_str(), TEXT("Report Preview"), pMain, true, tOutput.c_str()), pSub(pSubSet)
    {
    }
    void ParamInit(QLXCRPEJob* pJob) override
    {
        pJob->ParameterSet(TEXT("Title"), TEXT("Progress \"Sheet\""));
        pJob->ParameterSet(TEXT("SkipText"), true);
        std::unique_ptr<QLXCREPSubReport> p(pJob->SectionSubReport(QLXCRPEJob::SectionDetail(), 0, 2, 0));
        p->AttachData(pSub);
    }

private:
    QLXCDORecordSet* pSub;
};

struct Outcome {
    bool bCancelled = false;
    bool bFailed = false;
};

class ReportEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (pQLXApp == nullptr) {
            static TCHAR empty[1] = {0};
            pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
        }
        DataObjectRegister(true);
    }
    static void TearDownTestSuite() { DataObjectRegister(false); }
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        const QLXTestError e = QLXTestCatch([&] { pSub = SubTable(); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    }
    void TearDown() override
    {
        delete pSub;
        EXPECT_EQ(0, Engine("jobs")) << "no job left open";
        EXPECT_EQ(0, Engine("objects")) << "no data object left alive";
        ::CoUninitialize();
    }

    // An export run as a builder drives it.
    Outcome RunExport(const QLXString& tOutput, const QLXString& tTemplate = Template())
    {
        Outcome o;
        QLXCDORecordSet* pMain = nullptr;
        const QLXTestError e = QLXTestCatch([&] { pMain = MainTable(); });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        auto* p = new TestReport(tTemplate, tOutput, pMain, pSub);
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
    struct Case {
        const TCHAR* pName;
        const char* pFormat;
    };
    for (const Case& c : {Case{TEXT("r.pdf"), "Crxf_pdf.dll"}, Case{TEXT("r.PDF"), "Crxf_pdf.dll"},
                          Case{TEXT("r.rtf"), "Crxf_rtf.dll"}, Case{TEXT("r.doc"), "u2fwordw.dll"},
                          Case{TEXT("r.Rpt"), "u2fcr.dll"}}) {
        SCOPED_TRACE(QLXTestNarrow(c.pName));
        const QLXString tOut = dir / c.pName;
        EXPECT_FALSE(RunExport(tOut).bFailed);
        const std::string s = QLXTestReadFile(tOut);
        EXPECT_NE(std::string::npos, s.find(std::string("\r\nExport: ") + c.pFormat + " to u2ddisk.dll " +
                                            QLXTestNarrow(tOut) + "\r\n"));
    }
}

TEST_F(ReportEngineTest, AnExtensionIsTheFileNamesOwnAndAnUnknownOneFailsTheRun)
{
    struct Case {
        const TCHAR* pPath;
        const TCHAR* pExtension;
    };
    for (const Case& c : {Case{TEXT("C:\\out\\r.PDF"), TEXT("PDF")}, Case{TEXT("r.txt"), TEXT("txt")},
                          Case{TEXT("C:\\out\\report"), TEXT("")}, Case{TEXT("C:\\a.b\\report"), TEXT("")},
                          Case{TEXT("C:\\a.b\\r.rtf"), TEXT("rtf")}})
        EXPECT_EQ(QLXString(c.pExtension), QLXCRPEReportThread::Extension(c.pPath)) << QLXTestNarrow(c.pPath);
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
    EXPECT_EQ(0, j.ParameterGet(TEXT("Title"), field));
    EXPECT_EQ(255u, strlen(field.vCurrentValue)) << "cut to 255 bytes";
    EXPECT_EQ(1, j.ParameterGet(TEXT("SkipText"), field));
    EXPECT_EQ(qlxcrpe::kValueBoolean, field.uValueType);
    EXPECT_EQ(-1, j.ParameterGet(TEXT("Nope"), field));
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
    lstrcpy(vText, TEXT("later"));
    const std::vector<VARIANT>& v = r.Values();
    ASSERT_EQ(5u, v.size());
    EXPECT_EQ(VT_BOOL, v[0].vt);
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
        EXPECT_EQ(0, Engine("jobs"));
    }
}

TEST_F(ReportEngineTest, TwoReportsRunAtOnce)
{
    const QLXString tA = dir / TEXT("a.rpt");
    const QLXString tB = dir / TEXT("b.rpt");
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

TEST_F(ReportEngineTest, APreviewRunsOnItsOwnThreadUntilTheUserClosesIt)
{
    QLXTestBoxes boxes;
    auto* p = new TestReport(Template(), TEXT(""), MainTable(), pSub);
    p->ExportButtonSet(true);
    p->Start();
    EXPECT_FALSE(p->WasCancelled());
    HWND h = ::FindWindowA("QLXCrpePreview", "Report Preview");
    ASSERT_NE(nullptr, h) << "the window is up once the job has started";
    EXPECT_FALSE(p->WaitForFileCreation(nullptr));
    EXPECT_EQ(1u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_NE(::GetCurrentThreadId(), ::GetWindowThreadProcessId(h, nullptr));
    EXPECT_EQ(nullptr, ::GetParent(h));
    // This thread is free while the preview is open, and the report thread answers the window.
    DWORD_PTR r = 0;
    EXPECT_NE(0, ::SendMessageTimeout(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &r)) << "the report thread answers";
    char vText[4096] = {};
    ::GetWindowTextA(::GetWindow(h, GW_CHILD), vText, sizeof(vText));
    EXPECT_NE(nullptr, strstr(vText, "Parameter 2: SkipText Boolean = True"));
    EXPECT_NE(nullptr, strstr(vText, "Window: Report Preview; group tree 0, export button 1, search button 0"));
    EXPECT_TRUE(QLXTestSaveWindowPicture(h, TEXT("report_preview.bmp")));
    QLXTestPngFromBitmap(TEXT("report_preview.bmp"), TEXT("report_preview.png"));
    ::PostMessage(h, WM_CLOSE, 0, 0);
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
    QLXCRPEReportThread::PreviewsEnd();
    EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
    EXPECT_EQ(nullptr, ::FindWindowA("QLXCrpePreview", "Report Preview"));
}

TEST(ReportLayout, TheHeaderStatementsAndTheirErrors)
{
    QLXCrpeLayout l;
    std::string sError;
    ASSERT_TRUE(QLXCrpeLayoutParse("QLXLayout 1\r\n; note\r\nPage 842 595\r\nParameter \"Course Name\" String\n"
                                   "Parameter SkipText Boolean\nGroup Type\nSubReport GroupFooter 1 1 0 Tasks Link Link\n"
                                   "Band Details\nText \"a b\"\n",
                                   l, sError))
        << sError;
    EXPECT_EQ(842, l.iPageWidth);
    EXPECT_EQ(595, l.iPageHeight);
    ASSERT_EQ(2u, l.vParameters.size());
    EXPECT_EQ("Course Name", l.vParameters[0].sName);
    EXPECT_TRUE(l.vParameters[1].bBoolean);
    ASSERT_EQ(1u, l.vSubReports.size());
    EXPECT_EQ(5026, l.vSubReports[0].SectionCode());
    EXPECT_EQ("Link", l.vSubReports[0].sLink);
    ASSERT_EQ(2u, l.vBody.size()) << "the drawing part is kept for the page writer";
    EXPECT_EQ((std::vector<std::string>{"Text", "a b"}), l.vBody[1].vWords);
    struct Case {
        const char* pText;
        const char* pError;
    };
    for (const Case& c : {Case{"Page 612 792\n", "line 1: not a layout"}, Case{"", "line 1: empty layout"},
                          Case{"QLXLayout 1\nParameter A Number\n", "line 2: Parameter name String|Boolean"},
                          Case{"QLXLayout 1\nParameter A String\nParameter A Boolean\n", "line 3: parameter named twice"},
                          Case{"QLXLayout 1\nSubReport Header 0 0 0 S Link L\n", "line 2: SubReport area"},
                          Case{"QLXLayout 1\nTitle \"open\n", "line 2: unclosed quote"},
                          Case{"QLXLayout 1\nColumns 3\n", "line 2: unknown statement: Columns"}}) {
        EXPECT_FALSE(QLXCrpeLayoutParse(c.pText, l, sError)) << c.pText;
        EXPECT_EQ(0u, sError.find(c.pError)) << sError;
    }
}

} // namespace
