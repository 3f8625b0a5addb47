// The report option pages in the real main dialog over the panes' fixture
// course (Mary Jones's "Fixture Course, FX - 40404"): every report leaf's
// page, the options each page hands its builder (through a recording
// builder table), the refusals, the lists, the file button's save dialog
// and shell, the print pane's way back and the help button.  The task list
// also runs for real, to the preview and to a PDF beside the tests.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavReport.h"
#include "reports/DlgPrint.h"
#include "reports/DlgReportPages.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "reports/ReportsInstall.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"
#include "tests/web/QLXBrowserTestSupport.h"
#include "web/QLXDlgButtonWWW.h"

namespace {

// Count closes the enumeration, so the recorder table and the saved builders grow with it. This
// relies on the builder values running from 0 without gaps.
constexpr int kBuilders = static_cast<int>(DlgReportBuilder::Count);

// What the recording builders saw: the builder and its arguments in words.
struct Call {
    // Taken from the template argument of the recorder that ran, not from the arguments.
    DlgReportBuilder e;
    std::string sArgs;
};
// A global, because builders are plain function pointers and have no object to write to. SetUp
// empties it, and some tests empty it again before the call they count.
std::vector<Call> gCalls;
bool gCancel = false;  // the recording builders report a cancel

std::string Words(const QLXString& t)
{
    return QLXTestNarrow(t);
}

// Puts the arguments into one line in a fixed order, so a case can state them as text, such as
// "screen segs=1;2; flags=0". Pointers that are null add no word.
std::string Describe(const DlgReportArgs& a)
{
    std::string s = a.pPath != nullptr ? "file" : "screen";
    // A null pointer means the page passed no segments at all; an empty list would still show as "
    // segs=".
    if (a.pSegments != nullptr) {
        s += " segs=";
        for (const LUMTRAKSeg* p : *a.pSegments)
            s += std::to_string(p->d.uNumber) + ";";
    }
    // Keeps null and empty apart: null adds nothing, while an empty set gives "students={}". A
    // std::set iterates in sorted order, so the text does not depend on the order of selection.
    auto set = [&](const char* pName, const std::set<QLXString>* p) {
        if (p == nullptr)
            return;
        s += std::string(" ") + pName + "={";
        for (const QLXString& t : *p)
            s += Words(t) + ";";
        s += "}";
    };
    set("students", a.pStudents);
    set("fws", a.pFrameworks);
    // One digit per flag in the order of the vector, so {false, true} reads "flags=01".
    if (!a.vFlags.empty()) {
        s += " flags=";
        for (bool b : a.vFlags)
            s += b ? "1" : "0";
    }
    if (a.pPlan != nullptr)
        s += " plan=" + Words(a.pPlan->d.tName.Get());
    if (a.pInstitution != nullptr)
        s += " inst=" + Words(a.pInstitution);
    // Empty course slots are skipped. The number after the slash is the count of tasks at the
    // moment of the call, which shows whether the course was loaded for the report: "course=W1/4"
    // is a course with four tasks in memory.
    for (LUMTRAKCourse* p : a.apCourses)
        s += p != nullptr ? " course=" + Words(p->hdr.Course.tId.Get()) + "/" + std::to_string(p->vTasks.size()) : "";
    return s;
}

// Each N makes a separate function, which is how a plain function pointer can tell which builder
// it stands for. The arguments are put into words during the call, so no pointer from them is
// kept.
template <int N>
void Record(const DlgReportArgs& a)
{
    gCalls.push_back({static_cast<DlgReportBuilder>(N), Describe(a)});
    // The cancel flag is optional for the caller, so it is tested before it is written.
    if (a.pCancelled != nullptr)
        *a.pCancelled = gCancel;
}

// Expands the sequence 0, 1, 2 and so on into a table where entry i is Record<i>, matching the
// numeric value of the builder it replaces.
template <int... N>
constexpr std::array<DlgReportBuilderFn, sizeof...(N)> Recorders(std::integer_sequence<int, N...>)
{
    return {&Record<N>...};
}

// Sets or clears a check box or radio button found by its caption. BM_SETCHECK neither notifies
// the page nor clears the other buttons of a radio group, so callers clear the old choice
// themselves. If the caption is missing, the assertion leaves this function alone and the caller
// carries on.
void Check(DlgPane* pPage, const TCHAR* pCaption, bool bOn)
{
    HWND h = nullptr;
    // The search does not stop at a match, so with equal captions the last item wins.
    for (QLXDlgItem* p : pPage->Items()) {
        if (auto* pBox = dynamic_cast<QLXDlgCheckBox*>(p); pBox != nullptr && _tcscmp(pBox->Caption(), pCaption) == 0)
            h = pBox->Handle();
        if (auto* pButton = dynamic_cast<QLXDlgButton*>(p); pButton != nullptr && _tcscmp(pButton->Caption(), pCaption) == 0)
            h = pButton->Handle();
    }
    ASSERT_NE(nullptr, h) << Words(pCaption);
    ::SendMessage(h, BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The check state of every check box and radio button of the page.
std::vector<std::pair<HWND, LRESULT>> Checks(DlgPane* pPage)
{
    // Handle and state are kept together so that the options test can send each state straight
    // back to its control.
    std::vector<std::pair<HWND, LRESULT>> v;
    for (QLXDlgItem* p : pPage->Items())
        if (dynamic_cast<QLXDlgCheckBox*>(p) != nullptr || dynamic_cast<QLXDlgRadioButton*>(p) != nullptr)
            v.emplace_back(p->Handle(), ::SendMessage(p->Handle(), BM_GETCHECK, 0, 0));
    return v;
}

// The page's lists in layout order.
std::vector<DlgReportSelectList*> Lists(DlgPane* pPage)
{
    // Callers index the result: on the academic competencies page entry 0 holds the students and
    // entry 1 the frameworks.
    std::vector<DlgReportSelectList*> v;
    for (QLXDlgItem* p : pPage->Items())
        if (auto* pList = dynamic_cast<DlgReportSelectList*>(p))
            v.push_back(pList);
    return v;
}

// Selects through the list view itself, which notifies its parent window; that gives the page the
// chance to react as it does to a user's selection.
void RowSelect(DlgReportSelectList* pList, int iRow)
{
    ListView_SetItemState(pList->Handle(), iRow, LVIS_SELECTED, LVIS_SELECTED);
}

// CB_SELECTSTRING searches from the top for an entry that begins with the text. If there is none,
// the old selection stays and nothing is reported here, so the case fails later on its builder or
// arguments.
void ComboChoose(QLXDlgComboBox* pBox, const TCHAR* pText)
{
    ::SendMessage(pBox->Handle(), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(pText));
}

// Reads the caption from the tab control window, not from the page object, so a test can compare
// what is shown with what the page says.
std::string TabText(QLXDlgTabControl* pTab)
{
    TCHAR t[128] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = t;
    // One less than the zeroed buffer, so the text stays terminated even when it fills the whole
    // allowance.
    item.cchTextMax = 127;
    TabCtrl_GetItem(pTab->Handle(), TabCtrl_GetCurSel(pTab->Handle()), &item);
    return Words(t);
}

// Saves the window as a bitmap and converts that to a PNG of the same name. A picture that can't
// be saved is a non-fatal failure.
void Picture(HWND h, const TCHAR* pName)
{
    const QLXString tBmp = QLXString(pName) + TEXT(".bmp");
    EXPECT_TRUE(QLXTestSaveWindowPicture(h, tBmp));
    QLXTestPngFromBitmap(tBmp, QLXString(pName) + TEXT(".png"));
}

// Returns null after a non-fatal failure when the page is missing or is not a report page.
DlgReport* ReportPage(DlgLUMTRAK& dlg, DlgPageId e)
{
    auto* p = dynamic_cast<DlgReport*>(dlg.Page(e));
    EXPECT_NE(nullptr, p) << "the report page is installed";
    return p;
}

// Builds the selection a report leaf would give, from the page's distance to the task list page.
// It also serves pages that have no leaf, which the tests enable directly.
LUMNavPtr ReportSelection(DlgPageId e)
{
    return LUMNavPtr::FromParts(
        static_cast<SelectionType>(static_cast<int>(selLUMNavReportTaskList) + (e - pgDlgReportTaskList)), nullptr,
        nullptr);
}

// What a save dialog or the shell was asked.
struct Seen {
    QLXString tProposed;
    QLXString tFilter;
    QLXString tTitle;
    std::vector<QLXString> vOpened;
} gSeen;
QLXString gSaveAs;  // the save dialog's answer; empty: Cancel

// Stands in for the save dialog: it notes what was proposed, then answers with gSaveAs, or with
// FALSE, the dialog's Cancel, when that is empty.
BOOL SaveAnswer(OPENFILENAME* p)
{
    // The same buffer carries the proposal in and the answer out, so it is copied before the
    // answer overwrites it.
    gSeen.tProposed = p->lpstrFile;
    // The filter is a pair of strings with a NUL between them, so a plain assignment would stop
    // after the first. The length is first + 1 + second: "PDF Files (*.pdf)" and "*.pdf" give 17 +
    // 1 + 5 = 23 characters.
    gSeen.tFilter.assign(p->lpstrFilter, _tcslen(p->lpstrFilter) + 1 + _tcslen(p->lpstrFilter + _tcslen(p->lpstrFilter) + 1));
    // A null title is allowed and means the dialog's default, so it is kept as an empty text.
    gSeen.tTitle = p->lpstrTitle != nullptr ? p->lpstrTitle : TEXT("");
    if (gSaveAs.empty())
        return FALSE;
    _tcscpy(p->lpstrFile, gSaveAs.c_str());
    return TRUE;
}

// Notes the file in place of the shell, so no viewer starts during the tests.
void Opened(HWND, const TCHAR*, const TCHAR* pFile)
{
    gSeen.vOpened.emplace_back(pFile);
}

// Opens up the protected suite hooks of ReportTest for ReportPagesTest, which derives from the
// main window fixture instead.
class ReportEngine : public reporttest::ReportTest {
public:
    using ReportTest::SetUpTestSuite;
    using ReportTest::TearDownTestSuite;
};

class ReportPagesTest : public dlgtest::MainWindowCourseTest {
protected:
    static void SetUpTestSuite() { ReportEngine::SetUpTestSuite(); }
    static void TearDownTestSuite() { ReportEngine::TearDownTestSuite(); }

    void SetUp() override
    {
        dlgtest::MainWindowCourseTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ReportsInstall();
        // The course file is written anew for each test.
        panefixture::PaneCourseWrite(*pData / panefixture::kRelative);
        // These four are globals that outlive a test, so what an earlier test left in them is
        // cleared before the dialogs are redirected.
        gCalls.clear();
        gCancel = false;
        gSeen = Seen();
        gSaveAs.clear();
        // The second slot is the save dialog; the other two stay null. The previous seam is kept
        // so that TearDown can put it back.
        tOldDialogs = QLXWinFileDialogSeamSet({nullptr, &SaveAnswer, nullptr});
        pOldOpen = dsp::ShellFileOpenHandlerSet(&Opened);
    }

    void TearDown() override
    {
        // Does nothing if the test did not record. Otherwise the saved builders return to their
        // slots before ReportsRemove runs.
        Record(false);
        dsp::ShellFileOpenHandlerSet(pOldOpen);
        QLXWinFileDialogSeamSet(tOldDialogs);
        ReportsRemove();
        ::CoUninitialize();
        dlgtest::MainWindowCourseTest::TearDown();
    }

    // Every builder records (true) or the installed ones come back.
    void Record(bool bOn)
    {
        // Built once and shared by the tests; it holds just function pointers, so nothing in it
        // changes from test to test.
        static const auto kRecorders = Recorders(std::make_integer_sequence<int, kBuilders>());
        for (int i = 0; i < kBuilders; ++i) {
            const auto e = static_cast<DlgReportBuilder>(i);
            // bRecording changes after the loop, so every slot sees the same state. The guard
            // keeps a second Record(true) from saving the recorders themselves as the old
            // builders.
            if (bOn && !bRecording)
                aOld[i] = DlgReportBuilderSet(e, kRecorders[static_cast<size_t>(i)]);
            else if (!bOn && bRecording)
                DlgReportBuilderSet(e, aOld[i]);
        }
        bRecording = bOn;
    }

    // Opens the fixture course in the main dialog and runs the body on it. An error thrown in the
    // body is caught here and becomes a test failure with its text.
    void Run(const std::function<void(DlgLUMTRAK&, LUMNavCourse*)>& fBody)
    {
        WithCourse(TEXT("Mary Jones"), panefixture::kLabel, [&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
            const QLXTestError e = QLXTestCatch([&] { fBody(dlg, pNode); });
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        });
    }

    QLXWinFileDialogSeam tOldDialogs;
    dsp::ShellFileOpenHandler pOldOpen = nullptr;
    // Filled by Record(true), and meaningful just while bRecording is set.
    DlgReportBuilderFn aOld[kBuilders] = {};
    bool bRecording = false;
};

// ---- the leaves and their pages

TEST_F(ReportPagesTest, EveryReportLeafShowsItsPageAndThePagesWithoutANodeOpenDirectly)
{
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        // The toolbar's Print: the open course's reports, expanded.
        dlg.ReportListSelect();
        LUMNavItem* pReports = pNode->ReportList();
        ASSERT_NE(nullptr, pReports);
        ASSERT_FALSE(pReports->Children().empty());
        std::vector<std::string> vTabs;
        // Walks a copy of the children, so the loop does not depend on the tree staying unchanged
        // while leaves are selected.
        for (LUMNavItem* pLeaf : std::vector<LUMNavItem*>(pReports->Children())) {
            dlg.ItemSelect(pLeaf);
            const LUMNavPtr p = dlg.CurrentSelection();
            // The reverse of ReportSelection: the distance of the selection from the task list's
            // gives the page id.
            const int iPage = pgDlgReportTaskList + (static_cast<int>(p.eSelectionType) - selLUMNavReportTaskList);
            auto* pPage = dynamic_cast<DlgReport*>(dlg.Page(static_cast<DlgPageId>(iPage)));
            ASSERT_NE(nullptr, pPage) << Words(pLeaf->Label());
            EXPECT_TRUE(dlg.IsCurrentPane(pPage)) << Words(pLeaf->Label());
            vTabs.push_back(TabText(pPage->TabControl()));
            // Compares the caption in the window with the page's own text, which ties the visible
            // tab to the page that was reached.
            EXPECT_EQ(Words(pPage->TabText()), vTabs.back());
            if (iPage == pgDlgReportTaskList)
                Picture(dlg.Handle(), TEXT("report_page_tasklist"));
            if (iPage == pgDlgReportCrossWalk)
                Picture(dlg.Handle(), TEXT("report_page_crosswalk"));
            if (iPage == pgDlgReportAcadComp)
                Picture(dlg.Handle(), TEXT("report_page_acadcomp"));
        }
        EXPECT_NE(vTabs.end(), std::find(vTabs.begin(), vTabs.end(), "Task List Report"));
        EXPECT_NE(vTabs.end(), std::find(vTabs.begin(), vTabs.end(), "Academic Competencies Report"));
        // A lower bound, so further report leaves do not break the test.
        EXPECT_GE(vTabs.size(), 11u);
        const std::vector<std::pair<DlgPageId, const char*>> vDirect = {
            {pgDlgReportCrossWalkGap, "Gap Analysis Cross Walk Report"},
            {pgDlgReportCrossWalkQuality, "Cross Walk Quality Report"},
            {pgDlgReportArtic, "Articulated Transcript Report"}};
        // Each page is switched off again before the next one is switched on.
        for (const auto& [e, pTab] : vDirect) {
            DlgReport* pPage = ReportPage(dlg, e);
            pPage->Enable(true, ReportSelection(e));
            EXPECT_TRUE(dlg.IsCurrentPane(pPage)) << pTab;
            EXPECT_EQ(pTab, TabText(pPage->TabControl()));
            pPage->Enable(false, ReportSelection(e));
        }
        // The training agreement has no node: its page is enabled directly.
        DlgReport* pAgreement = ReportPage(dlg, pgDlgReportTrainAgreement);
        pAgreement->Enable(true, ReportSelection(pgDlgReportTrainAgreement));
        EXPECT_TRUE(dlg.IsCurrentPane(pAgreement));
        EXPECT_EQ("Training Agreement Report", TabText(pAgreement->TabControl()));
        pAgreement->Enable(false, ReportSelection(pgDlgReportTrainAgreement));
        // The print pane is looked up by its own type, as it is not one of the pages ReportPage is
        // used for.
        EXPECT_NE(nullptr, dynamic_cast<DlgPrint*>(dlg.Page(pgDlgPrint)));
    });
}

// ---- what each page hands its builder

TEST_F(ReportPagesTest, EachPageCallsItsBuilderWithItsOptionsOrRefusesInTheirOrder)
{
    using B = DlgReportBuilder;
    // One page, one set of choices and the expected outcome: either the builders called, in order,
    // or the message of a refusal.
    struct Case {
        const char* pName;
        DlgPageId ePage;
        std::function<void(DlgReport*)> fSet;
        std::vector<B> vBuilders;  // empty: refused
        std::string sArgs;         // the first call's arguments, or the message
    };
    // The returned function holds its own copy of the list, because it runs long after this call
    // has ended, when the loop reaches its case.
    auto checks = [](std::vector<std::pair<const TCHAR*, bool>> v) {
        return [v](DlgReport* p) {
            for (const auto& [pCaption, bOn] : v)
                Check(p, pCaption, bOn);
        };
    };
    auto none = [](DlgReport*) {};
    // The expected arguments assume the second segment that the body below adds, hence "segs=1;2;"
    // where a page takes every segment. Several cases use the same page, so the loop puts the
    // page's choices back after each.
    const std::vector<Case> vCases = {
        {"task list, every segment", pgDlgReportTaskList, none, {B::TaskList}, "screen segs=1;2; flags=0"},
        {"task list, segmented, the selected row", pgDlgReportTaskList,
         [&](DlgReport* p) {
             Check(p, TEXT("Segmented"), true);
             // Row 0 is segment 1. Selecting it is enough to narrow the report from "segs=1;2;" to
             // "segs=1;", with no button pressed for it here.
             RowSelect(Lists(p)[0], 0);
         },
         {B::TaskList}, "screen segs=1; flags=1"},
        {"task list, selected segments, no row", pgDlgReportTaskList,
         checks({{TEXT("All Segments"), false}, {TEXT("Selected Segments"), true}}), {}, "No Segments Selected"},
        {"progress with segment summaries", pgDlgReportProgress, checks({{TEXT("Segment Summaries"), true}}),
         {B::SegmentedProgress}, "screen segs=1;2; flags=1"},
        {"progress without names", pgDlgReportProgress, checks({{TEXT("Show Student Names"), false}}),
         {B::ProgressWithoutNames}, "screen segs=1;2;"},
        {"learner tracking, all students", pgDlgReportTRAK, none, {B::TRAK}, "screen"},
        {"certificate, the selected student", pgDlgReportCertificate,
         [&](DlgReport* p) { RowSelect(Lists(p)[0], 1); }, {B::Certificate}, "screen students={B2;}"},
        {"summary", pgDlgReportSummary, none, {B::Summary}, "screen segs=1;2;"},
        {"cross walk", pgDlgReportCrossWalk, none, {B::CrossWalk}, "screen fws={} flags=1111"},
        {"cross walk condensed, all frameworks with a row selected", pgDlgReportCrossWalk,
         [&](DlgReport* p) {
             // Against the plain case, the flags go from 1111 to 1010, and the row left selected
             // still reaches the builder as SCI although "All Frameworks" is checked.
             Check(p, TEXT("Condensed"), true);
             RowSelect(Lists(p)[0], 0);
             // Selecting chose "Selected Frameworks"; the user goes back to "All".
             Check(p, TEXT("Selected Frameworks"), false);
             Check(p, TEXT("All Frameworks"), true);
         },
         {B::CrossWalk}, "screen fws={SCI;} flags=1010"},
        {"cross walk by task, the blank segment", pgDlgReportCrossWalk, checks({{TEXT("Sort by Task"), true}}),
         {B::CrossWalkTaskList}, "screen fws={} flags=1"},
        {"cross walk by task over (all)", pgDlgReportCrossWalk,
         [&](DlgReport* p) {
             Check(p, TEXT("Sort by Task"), true);
             // Same page and same sorting as the case before; the segment choice alone decides the
             // builder. The blank entry gives CrossWalkTaskList without segments, "(all)" gives
             // CrossWalkTaskListSegmented with both.
             ComboChoose(static_cast<DlgReportCrossWalk*>(p)->SegmentBox(), TEXT("(all)"));
         },
         {B::CrossWalkTaskListSegmented}, "screen segs=1;2; fws={} flags=1"},
        {"cross walk, selected frameworks, no row", pgDlgReportCrossWalk,
         checks({{TEXT("All Frameworks"), false}, {TEXT("Selected Frameworks"), true}}), {}, "No Frameworks Selected"},
        {"assignment cross walk by task", pgDlgReportCrossWalkAsgn,
         checks({{TEXT("Sort by Task"), true}, {TEXT("Only Un-Cross-Walked"), true}}), {B::CrossWalkAsgnTaskList},
         "screen flags=1"},
        {"gap cross walk, selected frameworks, no row", pgDlgReportCrossWalkGap,
         checks({{TEXT("All Frameworks"), false}, {TEXT("Selected Frameworks"), true}}), {}, "No Frameworks Selected"},
        {"cross-walk quality", pgDlgReportCrossWalkQuality, none, {B::CrossWalkQuality}, "screen"},
        {"gap analysis without the academic cross walk", pgDlgReportGapAnalysis,
         checks({{TEXT("Omit Academic Cross Walk"), true}}), {B::GapAnalysis}, "screen flags=1"},
        {"mastery grid with the open course alone", pgDlgReportMastery, none, {B::MasteryLevelGrid}, "screen"},
        {"mastery grid with Welding I as course 2, loaded for it", pgDlgReportMastery,
         [&](DlgReport* p) { ComboChoose(static_cast<DlgReportMastery*>(p)->Chooser(1), TEXT("Welding I, AM - W1")); },
         {B::MasteryLevelGrid}, "screen course=W1/4"},
        {"segmentation", pgDlgReportSegmentation, none, {B::Segmentation}, "screen segs=1;2; flags=0"},
        {"training plan, no plan chosen", pgDlgReportTrainPlan, none, {}, "No Training Plan Selected"},
        {"training plan, selected students and no row", pgDlgReportTrainPlan,
         [&](DlgReport* p) { ComboChoose(static_cast<DlgReportTrainPlan*>(p)->PlanBox(), TEXT("Shop plan")); },
         {B::TrainingPlan}, "screen students={} plan=Shop plan"},
        {"academic competencies with nothing chosen", pgDlgReportAcadComp, none, {}, "No Student(s) Selected"},
        {"academic competencies, all students, no framework", pgDlgReportAcadComp,
         checks({{TEXT("All Students"), true}, {TEXT("Selected Students"), false}}), {}, "No Frameworks Selected"},
        {"academic competencies summary over everything", pgDlgReportAcadComp,
         checks({{TEXT("Summary"), true},
                 {TEXT("All Students"), true},
                 {TEXT("Selected Students"), false},
                 {TEXT("All Frameworks"), true},
                 {TEXT("Selected Frameworks"), false}}),
         {B::AcademicCompetenciesSummary}, "screen students={A1;B2;} fws={SCI;}"},
        {"academic competencies, one student, one framework", pgDlgReportAcadComp,
         [&](DlgReport* p) {
             // List 0 gives student A1 and list 1 framework SCI. No button is set, as selecting a
             // row already chooses the "Selected" side.
             RowSelect(Lists(p)[0], 0);
             RowSelect(Lists(p)[1], 0);
         },
         {B::AcademicCompetencies}, "screen students={A1;} fws={SCI;} flags=01"},
        {"articulated transcript, no institution", pgDlgReportArtic, none, {}, "No Institution Selected"},
        {"articulated transcript of County College", pgDlgReportArtic,
         [&](DlgReport* p) {
             // The institution must be chosen first of all; the case above shows that the page
             // refuses to run without one.
             ComboChoose(static_cast<DlgReportArtic*>(p)->InstitutionBox(), TEXT("County College"));
             Check(p, TEXT("Assignments"), true);
         },
         {B::ArticulatedTranscriptArtic}, "screen students={} flags=11 inst=County College"},
    };
    // Stays on for the whole test, so no case reaches the report engine. TearDown switches it off.
    Record(true);
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        // A second included segment, so the cross walk's chooser offers "(all)".
        LUMTRAKCourse* pCourse = pNode->Course();
        // Segment 2 gets weeks 10 to 18, after the weeks 1 to 9 of "First term", so the pages list
        // it second.
        reporttest::SegmentAdd(*pCourse, 2, L"Second term", true, {});
        pCourse->vSegs.back()->d.uFirstWeek = 10;
        pCourse->vSegs.back()->d.uLastWeek = 18;
        for (const Case& c : vCases) {
            SCOPED_TRACE(c.pName);
            DlgReport* pPage = ReportPage(dlg, c.ePage);
            ASSERT_NE(nullptr, pPage);
            pPage->Enable(true, ReportSelection(c.ePage));
            // Taken after the page is enabled and before the case changes it, so this is the state
            // to go back to.
            const std::vector<std::pair<HWND, LRESULT>> vInitial = Checks(pPage);
            c.fSet(pPage);
            // Cleared just before the run, so the calls compared below come from this Execute
            // alone.
            gCalls.clear();
            QLXTestBoxes boxes;
            bool bDone = pPage->Execute(nullptr);
            std::vector<B> vSeen;
            for (const Call& r : gCalls)
                vSeen.push_back(r.e);
            // Compares the whole list, so an extra builder, a missing one or a different order
            // fails; a refused case expects none.
            EXPECT_EQ(c.vBuilders, vSeen);
            // Execute's result has to agree: true when a builder ran, false when the page refused.
            EXPECT_EQ(!c.vBuilders.empty(), bDone);
            if (c.vBuilders.empty()) {
                // Fatal, because the next line reads the first box.
                ASSERT_EQ(1u, boxes.Count());
                EXPECT_EQ(c.sArgs, Words(boxes.Shown()[0].tText));
            } else {
                EXPECT_EQ(0u, boxes.Count());
                ASSERT_FALSE(gCalls.empty());
                // The expected text needs to match just the beginning: rfind at position 0 gives 0
                // for a prefix. A case can therefore stop at "screen" and leave the rest open; the
                // full text is printed on failure.
                EXPECT_EQ(0u, gCalls[0].sArgs.rfind(c.sArgs, 0)) << gCalls[0].sArgs;
            }
            // The next case starts from the page's first choices.
            for (const auto& [h, r] : vInitial)
                ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(r), 0);
            // Done after the buttons are restored, so the next case on this page enables it with
            // its first choices.
            pPage->Enable(false, ReportSelection(c.ePage));
        }
        // The mastery grid's course was loaded for its report only.
        LUMNavItem* pTeacher = pNode->Parent();
        ASSERT_NE(nullptr, pTeacher);
        // Counts the courses checked, since a teacher with no other course would let the loop pass
        // without testing anything.
        int iOthers = 0;
        for (LUMNavItem* p : pTeacher->Children())
            if (p->IsCourse() && p != pNode) {
                ++iOthers;
                EXPECT_TRUE(static_cast<LUMNavCourse*>(p->NavPtr())->Course()->vTasks.empty())
                    << Words(p->Label()) << " keeps no records after the report";
            }
        EXPECT_GT(iOthers, 0);
    });
}

// ---- the lists

TEST_F(ReportPagesTest, ListsShowActiveStudentsSegmentsInWeekOrderAndOneRowPerFramework)
{
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        LUMTRAKCourse* pCourse = pNode->Course();
        // Same weeks as "First term" with a lower number, and an earlier one.
        reporttest::SegmentAdd(*pCourse, 0, L"Twin", true, {});
        // The same weeks as "First term" make the two tie, so their numbers, 0 and 1, must decide
        // the order.
        pCourse->vSegs.back()->d.uFirstWeek = 1;
        pCourse->vSegs.back()->d.uLastWeek = 9;
        reporttest::SegmentAdd(*pCourse, 7, L"Early", true, {});
        // The false marks it as left out of reports, and it is missing from the lists expected
        // below.
        reporttest::SegmentAdd(*pCourse, 8, L"Not for reports", false, {});
        // Asks the list for the two column texts of each row, as it would for display, and joins
        // them with a blank: "7" and "Early" become "7 Early".
        auto rows = [](DlgReportSelectList* pList) {
            std::vector<std::string> v;
            TCHAR* aText[2];
            TCHAR t0[4096], t1[4096];
            aText[0] = t0;
            aText[1] = t1;
            for (int i = 0; i < pList->ItemCount(); ++i) {
                pList->DisplayFields(aText, pList->Item(i), i);
                v.push_back(Words(t0) + " " + Words(t1));
            }
            return v;
        };
        DlgReport* pTasks = ReportPage(dlg, pgDlgReportTaskList);
        pTasks->Enable(true, ReportSelection(pgDlgReportTaskList));
        // Weeks come before numbers: Early leads although 7 is the highest number shown, then Twin
        // (0) precedes First term (1) on equal weeks. Segment 8 is absent.
        EXPECT_EQ((std::vector<std::string>{"7 Early", "0 Twin", "1 First term"}), rows(Lists(pTasks)[0]));
        pTasks->Enable(false, ReportSelection(pgDlgReportTaskList));
        DlgReport* pAcad = ReportPage(dlg, pgDlgReportAcadComp);
        pAcad->Enable(true, ReportSelection(pgDlgReportAcadComp));
        EXPECT_EQ((std::vector<std::string>{"A1 Ann Lee", "B2 Bo Chan"}), rows(Lists(pAcad)[0]))
            << "Cy Diaz is inactive";
        EXPECT_EQ((std::vector<std::string>{"SCI Science"}), rows(Lists(pAcad)[1]));
        // Selecting a row chooses the list's "Selected" button.
        Check(pAcad, TEXT("All Frameworks"), true);
        // The buttons are put on "All" by hand, so the check below can pass only if selecting the
        // row switches them.
        Check(pAcad, TEXT("Selected Frameworks"), false);
        RowSelect(Lists(pAcad)[1], 0);
        for (QLXDlgItem* p : pAcad->Items()) {
            auto* pRadio = dynamic_cast<QLXDlgRadioButton*>(p);
            if (pRadio != nullptr && _tcscmp(pRadio->Caption(), TEXT("Selected Frameworks")) == 0) {
                EXPECT_EQ(BST_CHECKED, ::SendMessage(pRadio->Handle(), BM_GETCHECK, 0, 0));
            }
        }
        // "Summary" switches its two detail boxes off.
        auto* pAcadPage = static_cast<DlgReportAcadComp*>(pAcad);
        // Shows the box enabled beforehand, so that finding it disabled below is the effect of
        // "Summary".
        EXPECT_TRUE(::IsWindowEnabled(pAcadPage->AllItemsBox()->Handle()));
        Check(pAcad, TEXT("Summary"), true);
        // Called by hand, because BM_SETCHECK sends no click notification that would make the page
        // do it.
        pAcadPage->SummaryChanged();
        EXPECT_FALSE(::IsWindowEnabled(pAcadPage->AllItemsBox()->Handle()));
        EXPECT_FALSE(::IsWindowEnabled(pAcadPage->AssignmentsBox()->Handle()));
        Check(pAcad, TEXT("Summary"), false);
        // Runs again after the box is cleared, so the page is left with its detail boxes following
        // the unchecked state.
        pAcadPage->SummaryChanged();
        pAcad->Enable(false, ReportSelection(pgDlgReportAcadComp));
        // The cross walk's chooser: the blank entry, the segments, "(all)".
        auto* pCross = static_cast<DlgReportCrossWalk*>(ReportPage(dlg, pgDlgReportCrossWalk));
        pCross->Enable(true, ReportSelection(pgDlgReportCrossWalk));
        std::vector<std::string> vEntries;
        for (int i = 0; i < pCross->SegmentBox()->StringCount(); ++i)
            vEntries.push_back(Words(pCross->SegmentBox()->String(i)));
        // The segments keep the order of the task list page, between a blank first entry and
        // "(all)" at the end.
        EXPECT_EQ((std::vector<std::string>{"", "7 - Early", "0 - Twin", "1 - First term", "(all)"}), vEntries);
        EXPECT_FALSE(::IsWindowEnabled(pCross->SegmentBox()->Handle())) << "only sorted by task";
        pCross->Enable(false, ReportSelection(pgDlgReportCrossWalk));
        // The articulated transcript's institutions, each once.
        auto* pArtic = static_cast<DlgReportArtic*>(ReportPage(dlg, pgDlgReportArtic));
        pArtic->Enable(true, ReportSelection(pgDlgReportArtic));
        // Fatal, because the next line reads entry 0.
        ASSERT_EQ(1, pArtic->InstitutionBox()->StringCount());
        EXPECT_EQ("County College", Words(pArtic->InstitutionBox()->String(0)));
        pArtic->Enable(false, ReportSelection(pgDlgReportArtic));
    });
}

// ---- the file button, the builders not written yet

TEST_F(ReportPagesTest, TheFileButtonProposesTheReportFolderAndOpensOnlyAWrittenReport)
{
    // The builders just record, so "written" in this test means that a builder ran without
    // reporting a cancel; no PDF is made.
    Record(true);
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        DlgReport* pPage = ReportPage(dlg, pgDlgReportTaskList);
        pPage->Enable(true, ReportSelection(pgDlgReportTaskList));
        // Finds the button with a function called on the spot. Its return type is spelled out
        // because one path returns a button and the other nullptr.
        auto* pFile = [&]() -> QLXDlgButton* {
            for (QLXDlgItem* p : pPage->Items())
                if (auto* b = dynamic_cast<DlgReportExecFile*>(p))
                    return b;
            return nullptr;
        }();
        ASSERT_NE(nullptr, pFile);
        QLXTestBoxes boxes;
        // Cancel: nothing runs, nothing opens.
        pFile->Click();
        // The proposal is the reports folder, the report's title and the course number 40404. It
        // is noted even though gSaveAs is still empty, which makes this first click a Cancel.
        EXPECT_EQ(Words(QLXString(lumtrakPathToReports()) + TEXT("\\LUMTRAK Task List - 40404.pdf")),
                  Words(gSeen.tProposed));
        EXPECT_EQ("PDF Files (*.pdf)|*.pdf", [&] {
            QLXString t = gSeen.tFilter;
            // The NUL between the two filter strings becomes a bar, so the text can be compared
            // and printed as a whole.
            std::replace(t.begin(), t.end(), TEXT('\0'), TEXT('|'));
            return Words(t);
        }());
        EXPECT_EQ("Save Report File As", Words(gSeen.tTitle));
        EXPECT_TRUE(gCalls.empty());
        EXPECT_TRUE(gSeen.vOpened.empty());
        // A written report opens; a refused or cancelled one does not.
        gSaveAs = *pData / TEXT("chosen.pdf");
        pFile->Click();
        ASSERT_EQ(1u, gCalls.size());
        // "file" shows that a path was passed. Just segment 1 appears, as this test adds no second
        // one.
        EXPECT_EQ("file segs=1; flags=0", gCalls[0].sArgs);
        EXPECT_EQ(std::vector<QLXString>{gSaveAs}, gSeen.vOpened);
        // The builder runs and then reports a cancel, so the calls go from one to two while the
        // opened files stay at one.
        gCancel = true;
        pFile->Click();
        EXPECT_EQ(2u, gCalls.size());
        EXPECT_EQ(1u, gSeen.vOpened.size()) << "a cancelled report is not opened";
        gCancel = false;
        // With "Selected Segments" and no row the page refuses before its builder, so this click
        // leaves both counts as they were.
        Check(pPage, TEXT("All Segments"), false);
        Check(pPage, TEXT("Selected Segments"), true);
        pFile->Click();
        EXPECT_EQ(2u, gCalls.size());
        EXPECT_EQ(1u, gSeen.vOpened.size()) << "a refused report is not opened";
        Check(pPage, TEXT("All Segments"), true);
        Check(pPage, TEXT("Selected Segments"), false);
        pPage->Enable(false, ReportSelection(pgDlgReportTaskList));
        // A builder still to come says so, and nothing opens.
        const DlgReportBuilderFn pOld = DlgReportBuilderSet(DlgReportBuilder::Progress, nullptr);
        // The builder slot is empty from here on. What pOld holds is the recorder, as recording is
        // still on; the installed builder stays in aOld for TearDown.
        DlgReport* pProgress = ReportPage(dlg, pgDlgReportProgress);
        pProgress->Enable(true, ReportSelection(pgDlgReportProgress));
        // The refused click above already showed a box, so the count starts again from zero.
        boxes.Clear();
        EXPECT_FALSE(pProgress->Execute(gSaveAs.c_str()));
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("LUMTRAK Student Progress Report is not available yet", Words(boxes.Shown()[0].tText));
        DlgReportBuilderSet(DlgReportBuilder::Progress, pOld);
        pProgress->Enable(false, ReportSelection(pgDlgReportProgress));
    });
}

TEST_F(ReportPagesTest, OnWindows98NoPageOffersTheFileButton)
{
    // Platform Windows with version 4.10 is Windows 98. It is set before Run opens the dialog, so
    // the pages are asked for under that version.
    QLXTestVersionInject(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        EXPECT_FALSE(DlgReport::FileButtonAllowed());
        int iPages = 0;
        // Covers the page ids from the task list to the articulated transcript; an id whose page
        // is missing or is no report page is skipped.
        for (int e = pgDlgReportTaskList; e <= pgDlgReportArtic; ++e) {
            auto* pPage = dynamic_cast<DlgReport*>(dlg.Page(static_cast<DlgPageId>(e)));
            if (pPage == nullptr)
                continue;
            ++iPages;
            for (QLXDlgItem* p : pPage->Items()) {
                EXPECT_EQ(nullptr, dynamic_cast<DlgReportExecFile*>(p)) << Words(pPage->TabText());
            }
        }
        // Fixes how many pages were looked at, since the loop would also pass if it had found
        // none.
        EXPECT_EQ(16, iPages);
    });
    QLXAppVersionInject(nullptr);
}

// ---- the task list for real

TEST_F(ReportPagesTest, TheTaskListReachesThePreviewAndAPdfFromItsPage)
{
    // Recording is off here, so the clicks run the installed builder and the report engine.
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        DlgReport* pPage = ReportPage(dlg, pgDlgReportTaskList);
        pPage->Enable(true, ReportSelection(pgDlgReportTaskList));
        QLXTestBoxes boxes;
        // Goes through the page's own button instead of calling Execute, so the button's path is
        // tested too.
        for (QLXDlgItem* p : pPage->Items())
            if (auto* b = dynamic_cast<DlgReportExecScreen*>(p))
                b->Click();
        HWND h = ::FindWindowA("QLXCrpePreview", "Course Task List");
        ASSERT_NE(nullptr, h) << "the preview is up";
        Picture(h, TEXT("report_page_tasklist_preview"));
        ::PostMessage(h, WM_CLOSE, 0, 0);
        // The close message was just posted, so messages are pumped until the preview is gone, for
        // 200 rounds at the most.
        for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
            QLXApp::ExecMessageAvail(50);
        gSaveAs = reporttest::TestFolder() + TEXT("\\tasklist_page.pdf");
        ::DeleteFile(gSaveAs.c_str());
        for (QLXDlgItem* p : pPage->Items())
            if (auto* b = dynamic_cast<DlgReportExecFile*>(p))
                b->Click();
        EXPECT_EQ(0u, QLXTestReadFile(gSaveAs).rfind("%PDF-1.4", 0));
        EXPECT_EQ(std::vector<QLXString>{gSaveAs}, gSeen.vOpened);
        EXPECT_EQ(0u, boxes.Count());
        pPage->Enable(false, ReportSelection(pgDlgReportTaskList));
    });
    // Asked after the course has been closed again, so it covers both the preview and the PDF.
    EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
}

// ---- the gap analysis and the mastery grid for real

TEST_F(ReportPagesTest, TheGapAnalysisAndTheGridReachThePreviewAndAPdfFromTheirPages)
{
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        // The window title finds the preview, and the file name starts with a backslash because it
        // is appended directly to the test folder.
        const struct {
            int iPage;
            const char* pTitle;
            const TCHAR* pFile;
        } kPages[] = {{pgDlgReportGapAnalysis, "Gap Analysis", TEXT("\\gap_page.pdf")},
                      {pgDlgReportMastery, "Mastery Level Grid", TEXT("\\grid_page.pdf")}};
        for (const auto& k : kPages) {
            SCOPED_TRACE(k.pTitle);
            const auto e = static_cast<DlgPageId>(k.iPage);
            DlgReport* pPage = ReportPage(dlg, e);
            pPage->Enable(true, ReportSelection(e));
            // Made anew for each page, so a message box is counted against the report that showed
            // it.
            QLXTestBoxes boxes;
            for (QLXDlgItem* p : pPage->Items())
                if (auto* b = dynamic_cast<DlgReportExecScreen*>(p))
                    b->Click();
            HWND h = ::FindWindowA("QLXCrpePreview", k.pTitle);
            ASSERT_NE(nullptr, h) << "the preview is up";
            if (k.iPage == pgDlgReportGapAnalysis)
                Picture(h, TEXT("report_page_gap_preview"));
            ::PostMessage(h, WM_CLOSE, 0, 0);
            for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
                QLXApp::ExecMessageAvail(50);
            gSaveAs = reporttest::TestFolder() + k.pFile;
            ::DeleteFile(gSaveAs.c_str());
            // Emptied for each page; without this the second pass would find the gap analysis PDF
            // in the list beside its own.
            gSeen.vOpened.clear();
            for (QLXDlgItem* p : pPage->Items())
                if (auto* b = dynamic_cast<DlgReportExecFile*>(p))
                    b->Click();
            EXPECT_EQ(0u, QLXTestReadFile(gSaveAs).rfind("%PDF-1.4", 0));
            EXPECT_EQ(std::vector<QLXString>{gSaveAs}, gSeen.vOpened);
            EXPECT_EQ(0u, boxes.Count());
            pPage->Enable(false, ReportSelection(e));
        }
    });
    EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
}

// ---- the print pane and the help button

TEST_F(ReportPagesTest, ThePrintPaneReturnsToThePageItWasOpenedFor)
{
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse* pNode) {
        dlg.ReportListSelect();
        ASSERT_NE(nullptr, pNode->ReportList());
        ASSERT_FALSE(pNode->ReportList()->Children().empty());
        LUMNavItem* pLeaf = pNode->ReportList()->Children().front();
        dlg.ItemSelect(pLeaf);
        // Kept to compare with the selection after the return, because being on the right page
        // does not prove that the selection came back.
        const LUMNavPtr pOpened = dlg.CurrentSelection();
        auto* pPrint = dynamic_cast<DlgPrint*>(dlg.Page(pgDlgPrint));
        ASSERT_NE(nullptr, pPrint);
        // The print pane is handed the leaf's selection, and this is what its return button has to
        // lead back to.
        pPrint->Enable(true, pOpened);
        EXPECT_TRUE(dlg.IsCurrentPane(pPrint));
        for (QLXDlgItem* p : pPrint->Items())
            if (auto* b = dynamic_cast<DlgPrintReturn*>(p))
                b->Click();
        // The first leaf of the report list is the task list, so that is the page expected here.
        EXPECT_TRUE(dlg.IsCurrentPane(ReportPage(dlg, pgDlgReportTaskList)));
        EXPECT_TRUE(dlg.CurrentSelection() == pOpened);
    });
}

TEST_F(ReportPagesTest, TheHelpButtonOpensOneWindowPerClickOnThePagesHelpPage)
{
    QLXBrowserScope browser;
    Run([&](DlgLUMTRAK& dlg, LUMNavCourse*) {
        // The page is not enabled in this test; its help button is found among its items all the
        // same.
        DlgReport* pPage = ReportPage(dlg, pgDlgReportCrossWalk);
        QLXDlgButtonWWW* pHelp = nullptr;
        for (QLXDlgItem* p : pPage->Items())
            if (auto* b = dynamic_cast<QLXDlgButtonWWW*>(p))
                pHelp = b;
        ASSERT_NE(nullptr, pHelp);
        // The blanks around the words belong to the caption, and HelpShow is given the same text
        // further down.
        EXPECT_EQ("       Report Help       ", Words(pHelp->PageCaption()));
        pHelp->Click();
        pHelp->Click();
        const std::vector<HWND> v = QLXBrowserScope::Windows();
        ASSERT_EQ(2u, v.size());
        for (HWND h : v)
            EXPECT_EQ(L"LUMTRAK Help", QLXBrowserScope::Title(h));
        // The part of a recorded call after the window's number, so "1" and "2" in front of it
        // give the calls of the first two windows.
        const std::string tPage = " Navigate http://www.lumtrak.com/help/Help\\Reports\\CrossWalk.htm";
        EXPECT_EQ((std::vector<std::string>{"1" + tPage, "2" + tPage}), browser.Calls({"1 Navigate", "2 Navigate"}));
        // The main window opens the same page for the pages that ask it.
        EXPECT_NE(nullptr, dlg.HelpShow(TEXT("       Report Help       "), TEXT("Help\\Reports\\CrossWalk")));
        // HelpShow adds a third window, with the same title and the same address as the button's.
        EXPECT_EQ((std::vector<std::string>{"3 title LUMTRAK Help", "3" + tPage}), browser.Calls({"3 title", "3 Navigate"}));
        // Sends the WM_COMMAND a real click would cause. Unlike Click(), it passes through the
        // page's dialog procedure, which is where a failing call is turned into a message box.
        const auto click = [&] {
            ::SendMessage(::GetParent(pHelp->Handle()), WM_COMMAND, MAKEWPARAM(pHelp->Id(), BN_CLICKED),
                          reinterpret_cast<LPARAM>(pHelp->Handle()));
        };
        // A bar the browser cannot hide (Wine's answer) is no failure: the page opens.
        QLXBrowserScope::Fail("put_MenuBar=0x80004001");
        {
            // Has its own scope, so the boxes counted for the harmless failure are kept apart from
            // those of the next one.
            QLXTestBoxes boxes;
            click();
            EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? Words(boxes.Shown()[0].tText) : "");
        }
        // Three windows from before and one from this click, so the failure to hide the bar did
        // not cost the window.
        EXPECT_EQ(4u, QLXBrowserScope::Windows().size());
        // A failing call is shown once, by the page's dialog procedure.
        QLXBrowserScope::Fail("put_Visible=0x80004005");
        QLXTestBoxes boxes;
        click();
        // Exactly one box: the error must be neither swallowed nor shown again further up. It is
        // fatal because the next line reads that box.
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_NE(std::string::npos, Words(boxes.Shown()[0].tText).find("Unable to set visible state: 0x80004005"))
            << Words(boxes.Shown()[0].tText);
        // The count stays at four, the same as before the failing click.
        EXPECT_EQ(4u, QLXBrowserScope::Windows().size()) << "the failed window is not left behind";
        // Takes the failure away again before the dialog closes.
        QLXBrowserScope::Fail(nullptr);
    });
}

} // namespace
