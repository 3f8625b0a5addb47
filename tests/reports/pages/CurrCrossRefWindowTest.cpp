// The curriculum cross-reference run in the real main dialog: the panes'
// fixture course is open with an unsaved change, which the counts include;
// the course stays loaded as it is, and the other courses of the list are
// left unloaded.  The report comes to its preview (kept as a picture); an
// ungraded value above 4 stops the run with its message and no report.
#include <string>

#include "framework/core/QLXApp.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "reports/CurrCrossRef.h"
#include "reports/ReportsInstall.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

namespace currcrossref_window_test {

class ReportEngine : public reporttest::ReportTest {
public:
    using ReportTest::SetUpTestSuite;
    using ReportTest::TearDownTestSuite;
};

class CurrCrossRefWindowTest : public dlgtest::MainWindowCourseTest {
protected:
    static void SetUpTestSuite() { ReportEngine::SetUpTestSuite(); }
    static void TearDownTestSuite() { ReportEngine::TearDownTestSuite(); }

    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ReportsInstall();
        const QLXString tCourse = *pData / panefixture::kRelative;
        panefixture::PaneCourseWrite(tCourse);
        // Every task gets a source id; the task-list library holds a copy.
        {
            LUMTRAKCourse c(tCourse.c_str());
            c.ShowProgressSet(false);
            const QLXTestError e = QLXTestCatch([&] {
                c.Load(true, true);
                for (size_t i = 0; i < c.vTasks.size(); i++)
                    c.vTasks[i]->d.tSourceId.Set((L"F" + std::to_wstring(i)).c_str());
                c.Save();
            });
            c.Prune();
            ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        }
        tLibrary = *pData / TEXT("tasklists");
        ASSERT_TRUE(::CreateDirectory(tLibrary.c_str(), nullptr));
        ASSERT_TRUE(::CopyFile(tCourse.c_str(), (tLibrary + TEXT("\\welding.lum")).c_str(), FALSE));
        _tcscpy(pLUMTRAKConfiguration->tPathToTaskList, tLibrary.c_str());
    }

    void TearDown() override
    {
        ReportsRemove();
        ::CoUninitialize();
        dlgtest::MainWindowCourseTest::TearDown();
    }

    QLXString tLibrary;
};

TEST_F(CurrCrossRefWindowTest, TheOpenCourseIsCountedAsItStandsAndTheOthersAreLeftUnloaded)
{
    WithCourse(TEXT("Mary Jones"), panefixture::kLabel, [&](DlgLUMTRAK&, LUMNavCourse* pNode) {
        LUMTRAKCourse* pCourse = pNode->Course();
        ASSERT_NE(nullptr, pCourse);
        const LUMTRAKTask* pGoggles = nullptr;
        for (const LUMTRAKTask* p : pCourse->vTasks)
            if (p->Description() == L"Wear goggles")
                pGoggles = p;
        ASSERT_NE(nullptr, pGoggles);
        // Ann Lee's 3 becomes a 4, unsaved.
        LUMTRAKAssess* pAnn = pCourse->vStudents[0]->Assess(pGoggles->Id());
        pAnn->ValueSet(4);
        const size_t nTasks = pCourse->vTasks.size();
        const QLXString tImage = reporttest::TestFolder() + TEXT("\\crossref_preview.rpt");
        ::DeleteFile(tImage.c_str());
        reporttest::Engine(("image " + QLXTestNarrow(tImage)).c_str());
        QLXTestBoxes boxes;
        const QLXTestError e = QLXTestCatch([] { CurrCrossRef::Run(true, nullptr); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        HWND h = ::FindWindowA("QLXCrpePreview", "Curriculum Cross Reference");
        ASSERT_NE(nullptr, h) << "the preview is up";
        EXPECT_TRUE(QLXTestSaveWindowPicture(h, TEXT("crossref_preview.bmp")));
        QLXTestPngFromBitmap(TEXT("crossref_preview.bmp"), TEXT("crossref_preview.png"));
        ::PostMessage(h, WM_CLOSE, 0, 0);
        for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
            QLXApp::ExecMessageAvail(50);
        EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
        EXPECT_EQ(0u, boxes.Count());
        // The course row of "Wear goggles": 4 from the change, Bo Chan's 0.
        std::string sRow;
        for (const std::string& s : reporttest::ImageLines(QLXTestReadFile(tImage)))
            if (s.find("\"40404\"") != std::string::npos && s.find("\"Wear goggles\"") != std::string::npos)
                sRow = s;
        EXPECT_NE(std::string::npos, sRow.find("1, 0, 0, 0, 1")) << sRow;
        EXPECT_EQ(nTasks, pCourse->vTasks.size()) << "the open course stays loaded";
        EXPECT_EQ(4u, pAnn->Value()) << "and keeps its change";
        for (LUMNavItem* p : pNode->CourseList()->Children()) {
            if (p->IsCourse() && p != pNode) {
                EXPECT_TRUE(static_cast<LUMNavCourse*>(p->NavPtr())->Course()->vTasks.empty())
                    << QLXTestNarrow(p->Label());
            }
        }
        // An ungraded 5 stops the run before any report.
        pAnn->ValueSet(5);
        const QLXTestError e5 = QLXTestCatch([] { CurrCrossRef::Run(true, nullptr); });
        EXPECT_TRUE(e5.bThrown);
        EXPECT_EQ("CurrCrossRef::Course()|Illegal Assessment Value: Wear goggles, 5", QLXTestNarrow(e5.Text()));
        EXPECT_EQ(nullptr, ::FindWindowA("QLXCrpePreview", "Curriculum Cross Reference"));
        EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
        pAnn->ValueSet(3);
    });
    EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
}

} // namespace currcrossref_window_test
