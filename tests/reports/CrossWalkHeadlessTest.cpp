// The headless cross-walk reports ("-Report <name> <course or pattern>"):
// the report step of the main routine run in a child process of this test
// over the cross-walk course, each report written as a PDF beside its course
// (the summary into the working folder) and copied beside the tests as
// headless_*.pdf, which CrossWalkPdfCheck.sh reads back.
#include <objbase.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXStr.h"
#include "framework/core/QLXString.h"
#include "framework/files/QLXWinFile.h"
#include "reports/ReportsInstall.h"
#include "shell/mainwindow/LUMTRAKMainRoutine.h"
#include "tests/reports/CrossWalkFixture.h"
#include "tests/reports/ReportTestSupport.h"

namespace crosswalkheadlesstest {

QLXString Arg(const std::vector<std::string>& v, size_t i)
{
    return QLXStringFromW(QLXStringFromANSI(v.at(i)));
}

class HeadlessEngine : public reporttest::ReportTest {
public:
    using ReportTest::SetUpTestSuite;
    using ReportTest::TearDownTestSuite;
};

// Arguments: the working folder, the course or pattern, the report's name.
// Exits 0 when the report step ran without a message.
QLXTEST_CHILD(CrossWalkHeadless)
{
    ::SetCurrentDirectory(Arg(vArgs, 0).c_str());
    HeadlessEngine::SetUpTestSuite();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ReportsInstall();
    int iExit = 0;
    {
        QLXTestBoxes boxes;
        lumtrakReportHeadless(Arg(vArgs, 1).c_str(), Arg(vArgs, 2).c_str());
        for (const QLXTestBoxes::Box& b : boxes.Shown()) {
            std::printf("box: %s\n", QLXTestNarrow(b.tText).c_str());
            iExit = 3;
        }
    }
    ReportsRemove();
    ::CoUninitialize();
    HeadlessEngine::TearDownTestSuite();
    return iExit;
}

TEST(CrossWalkHeadlessTest, EachNameWritesItsPdfBesideTheCourse)
{
    QLXTestTempDir dir;
    const QLXString tCourse = dir / TEXT("40404.lum");
    crosswalktest::CrossWalkCourseWrite(tCourse);
    crosswalktest::CrossWalkCourseWrite(dir / TEXT("Second.lum"));
    struct Case {
        const char* pName;
        QLXString tInput;
        QLXString tWritten;
        const TCHAR* pKept;
    };
    const std::vector<Case> vCases = {
        {"CurrCrossWalk", tCourse, dir / TEXT("40404-CurrCrossWalk.pdf"), TEXT("headless_crosswalk.pdf")},
        {"CurrCrossWalk-Condensed", tCourse, dir / TEXT("40404-CurrCrossWalk-Condensed.pdf"),
         TEXT("headless_condensed.pdf")},
        {"CurrCrossWalk-Summary", tCourse, dir / TEXT("40404-CurrCrossWalk-Summary.pdf"),
         TEXT("headless_summary_only.pdf")},
        // Once for both courses the pattern names, into the working folder.
        {"CurrCrossWalkSummary", dir / TEXT("*.lum"), dir / TEXT("CurrCrossWalkSummary.pdf"),
         TEXT("headless_summary.pdf")},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        QLXTestChild child("CrossWalkHeadless", {QLXTestNarrow(dir.Path()), QLXTestNarrow(c.tInput), c.pName}, true);
        EXPECT_EQ(0u, child.Wait(120000)) << child.Output();
        const std::string s = QLXTestReadFile(c.tWritten);
        EXPECT_EQ(0u, s.rfind("%PDF-1.4", 0));
        const QLXString tKept = reporttest::TestFolder() + TEXT("\\") + c.pKept;
        EXPECT_TRUE(::CopyFile(c.tWritten.c_str(), tKept.c_str(), FALSE));
    }
    EXPECT_FALSE(QLXWinFile::Exists((dir / TEXT("Second-CurrCrossWalkSummary.pdf")).c_str()));
}

} // namespace crosswalkheadlesstest
