/*
 * Gives the report tests their surroundings and their readers. The suite set-up creates the
 * application object and registers the data object's library beside the executable; each test then
 * runs inside its own COM initialisation, and its tear-down asks the engine for leftovers. Courses
 * are built in memory in a fixed order, header, tasks, numbers, then segments that refer to tasks
 * by position. The remaining functions pick rows out of the engine's text image and write PDFs
 * together with the patterns they are to match.
 */
#include "tests/reports/ReportTestSupport.h"

#include <cstring>

#include "framework/core/QLXApp.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"

namespace reporttest {

namespace {

// Calls the library's own registration export. An ASSERT that fails here leaves only this
// function; its caller goes on.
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

} // namespace

// The running executable's folder, without a trailing backslash, so the libraries and templates
// are found whatever the working directory is.
QLXString TestFolder()
{
    TCHAR a[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, a, MAX_PATH);
    QLXString t = a;
    return t.substr(0, t.find_last_of(TEXT('\\')));
}

// The library is loaded on the first call and never released, so a setting made by one command is
// still there for the next. -100 means the test entry was not found.
int Engine(const char* pCommand, int iValue)
{
    static HMODULE h = ::LoadLibrary((TestFolder() + TEXT("\\CRPE32.dll")).c_str());
    using Fn = int(WINAPI*)(const char*, int);
    auto f = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(h, "QLXCrpeTest")));
    return f != nullptr ? f(pCommand, iValue) : -100;
}

void ReportTest::SetUpTestSuite()
{
    // The first suite creates the application object; later suites in the same process find it and
    // keep it. The command line is a static buffer, so it outlives this call.
    if (pQLXApp == nullptr) {
        static TCHAR empty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
    }
    DataObjectRegister(true);
}

void ReportTest::TearDownTestSuite()
{
    DataObjectRegister(false);
}

void ReportTest::SetUp()
{
    // S_FALSE, COM already initialised on this thread, passes as well; it too needs the matching
    // CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
}

void ReportTest::TearDown()
{
    // Both counts are taken while COM is still up, and as EXPECTs, so that CoUninitialize runs
    // even when one fails. A derived fixture has to free its course before it calls this.
    EXPECT_EQ(0, Engine("jobs")) << "no job left open";
    EXPECT_EQ(0, Engine("objects")) << "no data object left alive";
    ::CoUninitialize();
}

std::unique_ptr<LUMTRAKCourse> TinyCourse(const QLXString& tPath, const std::vector<std::wstring>& vTasks,
                                          uint8_t eNumbering)
{
    auto p = std::make_unique<LUMTRAKCourse>(tPath.c_str());
    LUMTRAKCourse& c = *p;
    c.hdr.Course.tName.Set(L"Welding I");
    c.hdr.Course.tId.Set(L"W-101");
    c.hdr.Course.tSection.Set(L"B");
    c.hdr.Course.tInstructor.Set(L"Mary Jones");
    c.hdr.Course.tHostSchool.Set(L"Central High");
    c.hdr.Course.tFacility.Set(L"Shop 4");
    // The numbering is kept in the header and on the course; both are set before TasksAdd, which
    // ends by numbering the tasks.
    c.hdr.Course.eTaskNumbering = eNumbering;
    c.eTaskNumbering = eNumbering;
    c.hdr.Pathway.ePathway = 3;
    // A throw becomes a test failure, and the course is still returned with the tasks added up to
    // then.
    const QLXTestError e = QLXTestCatch([&] { TasksAdd(c, vTasks); });
    EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    return p;
}

// The first letter sets three flags: "C" is category and heading, "c" also has no children, "H" is
// a heading only, "T" is none of them. The text starts at the third character, so a string shorter
// than two makes substr throw.
void TasksAdd(LUMTRAKCourse& c, const std::vector<std::wstring>& vTasks)
{
    auto d = std::make_unique<LUMTRAKTask::Data>();
    for (const std::wstring& t : vTasks) {
        // The one buffer is reused, so it is cleared to keep a longer earlier text from showing
        // through.
        std::memset(d.get(), 0, sizeof(*d));
        const wchar_t k = t[0];
        d->bIsCategory = k == L'C' || k == L'c';
        d->bHeading = k != L'T';
        d->bNoChildren = k == L'c' || k == L'h';
        d->tDescription.Set(t.substr(2));
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
    }
    c.AssignTaskNumbers();
}

// The indices are positions in the course's vTasks, so the tasks have to be added first. The
// pointer returned is the one handed to the course; callers do not delete it.
LUMTRAKSeg* SegmentAdd(LUMTRAKCourse& rCourse, uint32_t uNumber, const wchar_t* pName, bool bIncluded,
                       const std::vector<size_t>& vTasks)
{
    LUMTRAKSeg::Data d;
    std::memset(&d, 0, sizeof(d));
    d.uNumber = uNumber;
    d.tName.Set(pName);
    d.bIncluded = bIncluded ? 1 : 0;
    auto* p = new LUMTRAKSeg(rCourse, d, nullptr, 0);
    // Has to run before Assess is asked for a task's entry below.
    p->AssessInit(rCourse);
    for (size_t i : vTasks)
        p->Assess(rCourse.vTasks[i]->Id())->ValueSetRaw(1);
    rCourse.Add(p);
    return p;
}

// An empty pointer is left alone, so a test may free its course in a loop and the fixture may call
// this again.
void CourseFree(std::unique_ptr<LUMTRAKCourse>& p)
{
    if (p) {
        p->Prune();
        p.reset();
    }
}

std::vector<std::string> ImageLines(const std::string& sImage)
{
    std::vector<std::string> v;
    size_t i = 0;
    while (i < sImage.size()) {
        size_t j = sImage.find("\r\n", i);
        // A last line without a line end is kept, while a closing line end adds no empty line:
        // "a\r\nb\r\n" gives "a" and "b".
        if (j == std::string::npos)
            j = sImage.size();
        v.push_back(sImage.substr(i, j - i));
        i = j + 2;
    }
    return v;
}

std::vector<std::string> ImageRows(const std::string& sImage)
{
    std::vector<std::string> v;
    for (const std::string& s : ImageLines(sImage)) {
        // The main table's rows come before the first sub-report, so the reading can stop here.
        if (s.rfind("SubReport ", 0) == 0)
            break;
        if (s.rfind("  Row ", 0) == 0) {
            const size_t i = s.find(':');
            v.push_back(i + 1 < s.size() ? s.substr(i + 2) : std::string());
        }
    }
    return v;
}

std::vector<std::string> SubRows(const std::string& sImage, const std::string& sName)
{
    std::vector<std::string> v;
    bool bIn = false;
    for (const std::string& s : ImageLines(sImage)) {
        if (s.rfind("SubReport ", 0) == 0) {
            const size_t i = s.find(": ");
            // The comma after the name is compared too, so "Tasks" does not match a sub-report
            // "Tasks 2". Rows of several sub-reports of one name are gathered together.
            bIn = i != std::string::npos && s.compare(i + 2, sName.size() + 1, sName + ",") == 0;
            continue;
        }
        if (bIn && s.rfind("    Row ", 0) == 0) {
            const size_t i = s.find(':');
            v.push_back(i + 1 < s.size() ? s.substr(i + 2) : std::string());
        }
    }
    return v;
}

// Blanks at either end vanish, and a run of them becomes one pBetween: "Cut  (a) b." gives "Cut
// +\(a\) +b\.".
std::string PdfWords(const std::string& s, const char* pBetween)
{
    std::string r;
    bool bBlank = false;
    for (char c : s) {
        if (c == ' ') {
            bBlank = !r.empty();
            continue;
        }
        if (bBlank)
            r += pBetween;
        bBlank = false;
        if (std::strchr(".*+?()[]{}|^$\\", c) != nullptr)
            r += '\\';
        r += c;
    }
    return r;
}

// The old PDF is deleted first, so the header check cannot pass on an earlier run's file. When the
// builder throws, the patterns are not written.
void PdfWithPatterns(const TCHAR* pName, const std::function<void(const TCHAR*, bool*)>& fBuild,
                     const std::vector<std::string>& vPatterns)
{
    const QLXString tBase = TestFolder() + TEXT("\\") + pName;
    const QLXString tPdf = tBase + TEXT(".pdf");
    ::DeleteFile(tPdf.c_str());
    bool bCancelled = true;
    const QLXTestError e = QLXTestCatch([&] { fBuild(tPdf.c_str(), &bCancelled); });
    ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
    EXPECT_FALSE(bCancelled);
    EXPECT_EQ(0u, QLXTestReadFile(tPdf).rfind("%PDF-1.4", 0)) << QLXTestNarrow(tPdf);
    std::string s;
    for (const std::string& t : vPatterns)
        s += t + "\n";
    QLXTestWriteFile(tBase + TEXT(".expect"), s);
}

} // namespace reporttest
