// The cross-walk reports as the instructor makes them: the cross-walk
// course (tests/reports/CrossWalkFixture.h) opened in the real main dialog,
// each report generated from its page with its builders installed, to a
// PDF beside the tests (page_crosswalk*.pdf, read back by
// CrossWalkPdfCheck.sh) and the cross-walk once to the preview.
#include <objbase.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavReport.h"
#include "reports/DlgReportPages.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "reports/ReportsInstall.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/reports/CrossWalkFixture.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

namespace crosswalkpagestest {

// Derives from ReportTest just to make its suite hooks public, so that CrossWalkPagesTest, which
// has another base class, can call them.
class ReportEngine : public reporttest::ReportTest {
public:
    using ReportTest::SetUpTestSuite;
    using ReportTest::TearDownTestSuite;
};

class CrossWalkPagesTest : public dlgtest::MainWindowCourseTest {
protected:
    // The report engine is set up once for the suite, while the course and the builders are set up
    // again for each test.
    static void SetUpTestSuite() { ReportEngine::SetUpTestSuite(); }
    static void TearDownTestSuite() { ReportEngine::TearDownTestSuite(); }

    // The steps nest: the base fixture first, then COM, then the report builders, and TearDown
    // undoes them in reverse.
    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        // SUCCEEDED also accepts S_FALSE, which COM returns when this thread is already
        // initialised; that answer needs its CoUninitialize too.
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ReportsInstall();
        // Written to the path of the panes' fixture course, which is why the test opens it under
        // panefixture::kLabel.
        crosswalktest::CrossWalkCourseWrite(*pData / panefixture::kRelative);
    }

    void TearDown() override
    {
        ReportsRemove();
        ::CoUninitialize();
        dlgtest::MainWindowCourseTest::TearDown();
    }
};

// Checks the first box with this caption. BM_SETCHECK changes the state without sending
// BN_CLICKED, so no click handler of the page runs. An unknown caption is a non-fatal failure and
// the case goes on.
void Check(DlgPane* pPage, const TCHAR* pCaption)
{
    for (QLXDlgItem* p : pPage->Items())
        if (auto* pBox = dynamic_cast<QLXDlgCheckBox*>(p); pBox != nullptr && _tcscmp(pBox->Caption(), pCaption) == 0) {
            ::SendMessage(pBox->Handle(), BM_SETCHECK, BST_CHECKED, 0);
            return;
        }
    ADD_FAILURE() << QLXTestNarrow(pCaption);
}

// Turns a page id into the selection type at the same distance from the task list, so both
// enumerations must keep the same order.
LUMNavPtr ReportSelection(DlgPageId e)
{
    return LUMNavPtr::FromParts(
        static_cast<SelectionType>(static_cast<int>(selLUMNavReportTaskList) + (e - pgDlgReportTaskList)), nullptr,
        nullptr);
}

TEST_F(CrossWalkPagesTest, EachCrossWalkComesFromItsPageToAPdfAndThePreview)
{
    struct Case {
        const TCHAR* pName;
        DlgPageId ePage;
        std::function<void(DlgReport*)> fSet;
    };
    const auto none = [](DlgReport*) {};
    const std::vector<Case> vCases = {
        {TEXT("page_crosswalk"), pgDlgReportCrossWalk, none},
        {TEXT("page_crosswalk_task"), pgDlgReportCrossWalk, [](DlgReport* p) { Check(p, TEXT("Sort by Task")); }},
        {TEXT("page_crosswalk_segment"), pgDlgReportCrossWalk,
         [](DlgReport* p) {
             // The choice of segment goes with sorting by task, so the box is checked before
             // "(all)" is chosen.
             Check(p, TEXT("Sort by Task"));
             // The cast holds because this case names pgDlgReportCrossWalk as its page.
             auto* pBox = static_cast<DlgReportCrossWalk*>(p)->SegmentBox();
             ::SendMessage(pBox->Handle(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(TEXT("(all)")));
         }},
        {TEXT("page_crosswalk_asgn"), pgDlgReportCrossWalkAsgn, none},
        {TEXT("page_crosswalk_asgn_task"), pgDlgReportCrossWalkAsgn, [](DlgReport* p) { Check(p, TEXT("Sort by Task")); }},
        {TEXT("page_crosswalk_gap"), pgDlgReportCrossWalkGap, none},
        {TEXT("page_crosswalk_quality"), pgDlgReportCrossWalkQuality, none},
    };
    WithCourse(TEXT("Mary Jones"), panefixture::kLabel, [&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        // Lives through the screen run and every file run; the count at the end therefore covers
        // message boxes from any of them.
        QLXTestBoxes boxes;
        // The cross-walk to the screen, then each report to a file.
        auto* pPage = dynamic_cast<DlgReport*>(dlg.Page(pgDlgReportCrossWalk));
        ASSERT_NE(nullptr, pPage);
        pPage->Enable(true, ReportSelection(pgDlgReportCrossWalk));
        // A null path sends the report to the screen. QLXTestCatch turns a thrown error into a
        // value whose text the next line can print.
        const QLXTestError e = QLXTestCatch([&] { EXPECT_TRUE(pPage->Execute(nullptr)); });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        HWND h = ::FindWindowA("QLXCrpePreview", "Curriculum Cross-Walk");
        ASSERT_NE(nullptr, h) << "the preview is up";
        EXPECT_TRUE(QLXTestSaveWindowPicture(h, TEXT("page_crosswalk_preview.bmp")));
        QLXTestPngFromBitmap(TEXT("page_crosswalk_preview.bmp"), TEXT("page_crosswalk_preview.png"));
        ::PostMessage(h, WM_CLOSE, 0, 0);
        // WM_CLOSE was posted, not sent, so messages must be pumped before the preview can go. The
        // limit of 200 rounds makes a stuck preview fail the next check instead of hanging the
        // test.
        for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
            QLXApp::ExecMessageAvail(50);
        EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
        pPage->Enable(false, ReportSelection(pgDlgReportCrossWalk));
        // The loop restores no boxes between cases, so the plain cross-walk stands before the two
        // cases that sort by task.
        for (const Case& c : vCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pName));
            auto* pPage = dynamic_cast<DlgReport*>(dlg.Page(c.ePage));
            ASSERT_NE(nullptr, pPage);
            pPage->Enable(true, ReportSelection(c.ePage));
            c.fSet(pPage);
            // An earlier run's PDF is deleted first; otherwise it could satisfy the content check
            // below.
            const QLXString tOut = reporttest::TestFolder() + TEXT("\\") + c.pName + TEXT(".pdf");
            ::DeleteFile(tOut.c_str());
            bool bDone = false;
            const QLXTestError e = QLXTestCatch([&] { bDone = pPage->Execute(tOut.c_str()); });
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
            EXPECT_TRUE(bDone);
            // rfind with position 0 compares at the start of the text alone: 0 means the file
            // begins with the PDF header, and a missing header gives npos.
            EXPECT_EQ(0u, QLXTestReadFile(tOut).rfind("%PDF-1.4", 0));
            pPage->Enable(false, ReportSelection(c.ePage));
        }
        EXPECT_EQ(0u, boxes.Count());
    });
    // Asked after WithCourse has returned, so it covers the preview and the PDFs together.
    EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
}

} // namespace crosswalkpagestest
