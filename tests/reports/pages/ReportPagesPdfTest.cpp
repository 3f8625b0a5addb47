// The progress, achievement, certificate, summary, segment and training
// reports generated from their pages in the real main dialog over the
// panes' fixture course, each to a PDF beside the tests that
// ReportPagesPdfCheck.sh reads back; the training-agreement page, which has
// no node, is enabled directly.
#include <functional>
#include <string>
#include <vector>

#include "framework/data/QLXCRPEReportThread.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "reports/DlgReportPages.h"
#include "reports/DlgReportTrainAgreement.h"
#include "reports/ReportsInstall.h"
#include "shell/services/TrainingAgreementInfo.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

namespace report_pages_pdf_test {

// Derived only so that its using-declarations make the two suite functions public.
// ReportPagesPdfTest has a different base fixture and calls them by name through this class.
class ReportEngine : public reporttest::ReportTest {
public:
    using ReportTest::SetUpTestSuite;
    using ReportTest::TearDownTestSuite;
};

// Maps a report page to its navigation selection by offset. The task list page gives offset 0 and
// so selLUMNavReportTaskList itself, and the page two ids later gives the selection two values
// later. This holds only while both enums list the report pages in the same order, so a page
// inserted in one needs its partner at the same place in the other.
LUMNavPtr Selection(DlgPageId e)
{
    return LUMNavPtr::FromParts(
        static_cast<SelectionType>(static_cast<int>(selLUMNavReportTaskList) + (e - pgDlgReportTaskList)), nullptr,
        nullptr);
}

class ReportPagesPdfTest : public dlgtest::MainWindowCourseTest {
protected:
    // Engine set-up and tear-down run once for the whole suite, while the COM and report set-up
    // below is repeated for each test.
    static void SetUpTestSuite() { ReportEngine::SetUpTestSuite(); }
    static void TearDownTestSuite() { ReportEngine::TearDownTestSuite(); }

    void SetUp() override
    {
        // The base set-up goes first and the fixture course is written last, beneath the folder in
        // pData, so that it is there before Run opens it.
        dlgtest::MainWindowCourseTest::SetUp();
        // SUCCEEDED also accepts S_FALSE, the result when this thread already has COM initialised.
        // That call still counts and needs its own CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ReportsInstall();
        panefixture::PaneCourseWrite(*pData / panefixture::kRelative);
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the reports are removed while COM is still
        // initialised, and the base fixture goes last.
        ReportsRemove();
        ::CoUninitialize();
        dlgtest::MainWindowCourseTest::TearDown();
    }

    // Opens the fixture course in the main dialog and hands the dialog to the body. An ASSERT that
    // fails in the body returns from that lambda alone, so the job count below is still checked.
    void Run(const std::function<void(DlgLUMTRAK&)>& fBody)
    {
        WithCourse(TEXT("Mary Jones"), panefixture::kLabel, [&](DlgLUMTRAK& dlg, LUMNavCourse*) {
            // An exception from the body is caught here and becomes a failed expectation carrying
            // its text, instead of passing up through WithCourse.
            const QLXTestError e = QLXTestCatch([&] { fBody(dlg); });
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        });
        EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
    }

    // The page's report to <name>.pdf beside the tests.
    static void Pdf(DlgReport* pPage, DlgPageId e, const TCHAR* pName, bool bDirect = false)
    {
        // A null page ends this helper only, and the calling test goes on to its next report.
        ASSERT_NE(nullptr, pPage) << QLXTestNarrow(pName);
        pPage->Enable(true, bDirect ? LUMNavPtr() : Selection(e));
        // An old PDF of the same name is deleted before the run, so that the header check below
        // cannot pass on a leftover file.
        const QLXString tOut = reporttest::TestFolder() + TEXT("\\") + pName + TEXT(".pdf");
        ::DeleteFile(tOut.c_str());
        // Must exist before Execute, since the count read afterwards has to cover the boxes raised
        // during the run.
        QLXTestBoxes boxes;
        EXPECT_TRUE(pPage->Execute(tOut.c_str())) << QLXTestNarrow(pName);
        EXPECT_EQ(0u, boxes.Count()) << QLXTestNarrow(pName);
        // With position 0, rfind can match only at the very start. A file beginning with %PDF-1.4
        // gives 0, and any other content, even none, gives npos.
        EXPECT_EQ(0u, QLXTestReadFile(tOut).rfind("%PDF-1.4", 0)) << QLXTestNarrow(pName);
        pPage->Enable(false, bDirect ? LUMNavPtr() : Selection(e));
    }
};

TEST_F(ReportPagesPdfTest, EachReportGoesFromItsPageToAPdf)
{
    Run([&](DlgLUMTRAK& dlg) {
        const auto page = [&](DlgPageId e) { return dynamic_cast<DlgReport*>(dlg.Page(e)); };
        Pdf(page(pgDlgReportProgress), pgDlgReportProgress, TEXT("progress_page"));
        // "Show Student Names" off, then back on; "Segment Summaries" on.
        const auto check = [&](const TCHAR* pCaption, bool bOn) {
            // Boxes are found by exact caption, and a caption that matches nothing changes
            // nothing. The state is set while the page is not enabled, so each variant relies on
            // it lasting through the Enable call in Pdf.
            for (QLXDlgItem* p : page(pgDlgReportProgress)->Items())
                if (auto* pBox = dynamic_cast<QLXDlgCheckBox*>(p); pBox != nullptr && _tcscmp(pBox->Caption(), pCaption) == 0)
                    ::SendMessage(pBox->Handle(), BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
        };
        check(TEXT("Show Student Names"), false);
        Pdf(page(pgDlgReportProgress), pgDlgReportProgress, TEXT("progress_nonames_page"));
        check(TEXT("Show Student Names"), true);
        check(TEXT("Segment Summaries"), true);
        Pdf(page(pgDlgReportProgress), pgDlgReportProgress, TEXT("segprogress_page"));
        check(TEXT("Segment Summaries"), false);
        // Ann Lee reaches the threshold of "Wear goggles".
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
        ASSERT_NE(nullptr, pCourse);
        // The value is made exactly equal to the task's own threshold, in the open course itself.
        // The three progress PDFs are already written by then, and every later report in this test
        // sees the new value.
        for (const LUMTRAKTask* p : pCourse->vTasks)
            if (p->Description() == L"Wear goggles")
                pCourse->vStudents[0]->mapAssess.Find(p->Id())->ValueSetRaw(p->d.iProficiencyThreshold);
        Pdf(page(pgDlgReportTRAK), pgDlgReportTRAK, TEXT("trak_page"));
        Pdf(page(pgDlgReportCertificate), pgDlgReportCertificate, TEXT("certificate_page"));
        Pdf(page(pgDlgReportSummary), pgDlgReportSummary, TEXT("summary_page"));
        Pdf(page(pgDlgReportSegmentation), pgDlgReportSegmentation, TEXT("segmentation_page"));
        // The plan page chooses no student at first: one blank plan.
        DlgReport* pPlan = page(pgDlgReportTrainPlan);
        ASSERT_NE(nullptr, pPlan);
        // Enabled once for both plans instead of through Pdf, which would enable the page again
        // after the choices below were made.
        pPlan->Enable(true, Selection(pgDlgReportTrainPlan));
        // CB_SELECTSTRING with -1 searches from the top for an item beginning with the text. A
        // combo box without such an item keeps its selection, so the message can go to every one
        // on the page.
        for (QLXDlgItem* p : pPlan->Items())
            if (auto* pBox = dynamic_cast<QLXDlgComboBox*>(p))
                ::SendMessage(pBox->Handle(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(TEXT("Shop plan")));
        const QLXString tPlanOut = reporttest::TestFolder() + TEXT("\\trainplan_blank_page.pdf");
        EXPECT_TRUE(pPlan->Execute(tPlanOut.c_str()));
        // Every student: Ann Lee's plan.
        for (QLXDlgItem* p : pPlan->Items())
            if (auto* pRadio = dynamic_cast<QLXDlgRadioButton*>(p))
                ::SendMessage(pRadio->Handle(), BM_SETCHECK,
                              _tcscmp(pRadio->Caption(), TEXT("All Students")) == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        const QLXString tPlanAll = reporttest::TestFolder() + TEXT("\\trainplan_page.pdf");
        EXPECT_TRUE(pPlan->Execute(tPlanAll.c_str()));
        pPlan->Enable(false, Selection(pgDlgReportTrainPlan));
    });
}

// The academic competencies (every student, every framework) and the
// transcript of County College, from their pages.
TEST_F(ReportPagesPdfTest, TheAcademicCompetenciesAndTheTranscriptGoFromTheirPagesToPdfs)
{
    Run([&](DlgLUMTRAK& dlg) {
        const auto page = [&](DlgPageId e) { return dynamic_cast<DlgReport*>(dlg.Page(e)); };
        DlgReport* pAcad = page(pgDlgReportAcadComp);
        ASSERT_NE(nullptr, pAcad);
        pAcad->Enable(true, Selection(pgDlgReportAcadComp));
        // BM_SETCHECK does not clear the other buttons of a group as a click would, so each radio
        // button is set explicitly. Comparing four characters accepts any caption starting with
        // "All ", such as "All Students", and turns the rest off.
        for (QLXDlgItem* p : pAcad->Items())
            if (auto* pRadio = dynamic_cast<QLXDlgRadioButton*>(p))
                ::SendMessage(pRadio->Handle(), BM_SETCHECK,
                              _tcsncmp(pRadio->Caption(), TEXT("All "), 4) == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        Pdf(pAcad, pgDlgReportAcadComp, TEXT("acadcomp_page"));
        DlgReport* pArtic = page(pgDlgReportArtic);
        ASSERT_NE(nullptr, pArtic);
        pArtic->Enable(true, Selection(pgDlgReportArtic));
        for (QLXDlgItem* p : pArtic->Items())
            if (auto* pBox = dynamic_cast<QLXDlgComboBox*>(p))
                ::SendMessage(pBox->Handle(), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(TEXT("County College")));
        // Enabled again the page would lose the institution: it runs as it stands.
        const QLXString tOut = reporttest::TestFolder() + TEXT("\\transcript_page.pdf");
        ::DeleteFile(tOut.c_str());
        QLXTestBoxes boxes;
        EXPECT_TRUE(pArtic->Execute(tOut.c_str()));
        EXPECT_EQ(0u, boxes.Count());
        EXPECT_EQ(0u, QLXTestReadFile(tOut).rfind("%PDF-1.4", 0));
        pArtic->Enable(false, Selection(pgDlgReportArtic));
    });
}

TEST_F(ReportPagesPdfTest, TheTrainingAgreementPageChoosesPlanAndStudent)
{
    Run([&](DlgLUMTRAK& dlg) {
        auto* pPage = dynamic_cast<DlgReportTrainAgreement*>(dlg.Page(pgDlgReportTrainAgreement));
        ASSERT_NE(nullptr, pPage);
        pPage->Enable(true, LUMNavPtr());
        EXPECT_TRUE(dlg.IsCurrentPane(pPage));
        ASSERT_NE(nullptr, pPage->PlanList());
        // Reads a combo box's items in list order. If CB_GETCOUNT fails it returns -1, the loop
        // does not run, and the empty result fails the comparisons below.
        const auto texts = [](QLXDlgComboBox* p) {
            std::vector<std::string> v;
            const int n = static_cast<int>(::SendMessage(p->Handle(), CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; i++) {
                // CB_GETLBTEXT takes no buffer size and copies the whole item with its terminator,
                // so list texts must stay below 128 characters.
                TCHAR t[128] = {};
                ::SendMessage(p->Handle(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
                v.push_back(QLXTestNarrow(t));
            }
            return v;
        };
        EXPECT_EQ(std::vector<std::string>{"Shop plan"}, texts(pPage->PlanList()));
        EXPECT_EQ((std::vector<std::string>{"Ann Lee - A1", "Bo Chan - B2"}), texts(pPage->StudentList()));
        EXPECT_EQ(0, ::SendMessage(pPage->PlanList()->Handle(), CB_GETCURSEL, 0, 0)) << "the first is chosen";
        EXPECT_EQ(0, ::SendMessage(pPage->StudentList()->Handle(), CB_GETCURSEL, 0, 0));
        // The picture is taken while the page is still enabled and shown in the dialog.
        const QLXString tBmp = TEXT("report_page_trainagreement.bmp");
        EXPECT_TRUE(QLXTestSaveWindowPicture(dlg.Handle(), tBmp));
        QLXTestPngFromBitmap(tBmp, TEXT("report_page_trainagreement.png"));
        pPage->Enable(false, LUMNavPtr());
        // Filled in before Pdf enables the page again, so the text has to outlast that call to
        // reach the report.
        _tcscpy(pPage->Info().tOccupationalArea, TEXT("Welding"));
        Pdf(pPage, pgDlgReportTrainAgreement, TEXT("trainagreement_page"), true);
        // The list item "Ann Lee - A1" at index 0 arrives here as two separate fields, the name
        // and the id.
        EXPECT_STREQ(TEXT("Ann Lee"), pPage->Info().tStudentName) << "the chosen student's texts";
        EXPECT_STREQ(TEXT("A1"), pPage->Info().tStudentId);
    });
}

} // namespace report_pages_pdf_test
