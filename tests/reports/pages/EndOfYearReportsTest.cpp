// The Generate menu's end-of-year archive and course list in the real main
// dialog over the test year, three instructors (one without a name) and four
// courses (one with two training plans of one unsafe name, a name that needs
// escaping and empty header fields).  One run with the real builders writes
// the archive beside the tests (EndOfYearPdfCheck.sh reads its PDFs back);
// the others run recording builders.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/data/abi/QLXCRPEAbi.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavYear.h"
#include "panes/DlgCourse.h"
#include "panes/DlgPanesInstall.h"
#include "reports/DlgReportBuilders.h"
#include "reports/EndOfYearReports.h"
#include "reports/ReportsInstall.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXProgress.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/services/LUMTRAKNotifierLink.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"
#include "tests/support/LUMTestNotifier.h"
#include "tests/support/QLXTestFolderPicker.h"

namespace end_of_year_test {

using lumnavtest::TestWindow;
using qlxtestpicker::gPicks;
using qlxtestpicker::gTitles;

// Republishes the suite set-up and tear-down of ReportTest. EndOfYearTest derives from another
// fixture, so it can only borrow the report engine by calling these two from outside.
class ReportEngine : public reporttest::ReportTest {
public:
    using ReportTest::SetUpTestSuite;
    using ReportTest::TearDownTestSuite;
};

using Notifier = LUMTestNotifier;

// Files the command asked the shell to open. SetUp puts Opened in place of the shell's handler, so
// a test records the path and no viewer starts.
std::vector<QLXString> gOpened;
void Opened(HWND, const TCHAR*, const TCHAR* pFile)
{
    gOpened.push_back(pFile);
}

// The recording builders: each writes a small file at its path and records
// "<file name>"; the one named in gFail throws, and the cancel count'th
// task list sets the cancellation byte.
std::vector<QLXString> gBuilt;
// The course name each builder was given, by file name.
std::vector<std::pair<QLXString, std::wstring>> gNames;
// Compared with the bare file name, for example 10101sm.pdf, not with the full path.
QLXString gFail;
// Zero means no cancellation: RecordTaskList raises its counter before comparing, so the first
// task list is already number 1.
int iCancelAt = 0;
int iTaskLists = 0;
void Record(const DlgReportArgs& r)
{
    const QLXString tName = QLXWinFile::RemovePath(r.pPath);
    gBuilt.push_back(tName);
    gNames.emplace_back(tName, r.pCourse != nullptr ? r.pCourse->hdr.Course.tName.Get() : std::wstring());
    // The report is recorded before the throw, so a failed builder still counts in gBuilt and
    // gNames but leaves no file. The error is thrown as a pointer, so only a handler for the
    // pointer type catches it.
    if (tName == gFail)
        throw new QLXFatalError(TEXT("Test::Build()"), TEXT("Report Generation Failed"));
    QLXTestWriteFile(r.pPath, "%PDF-1.4 stand-in");
}
void RecordTaskList(const DlgReportArgs& r)
{
    Record(r);
    // The counter is raised first, so it counts every task list even when there is no cancellation
    // byte. Record has already written this report's file, which gives a cancelled run a finished
    // file of the current course to delete as well.
    if (++iTaskLists == iCancelAt && r.pCancelled != nullptr)
        *r.pCancelled = true;
}

// Builders that show progress as the real ones do: a window of their own
// titled, stepped and done.  Each records whether a progress window showed
// while it ran; the build hook counts the progress windows made.
std::vector<bool> vProgressShown;
// Atomic because a progress window has a thread of its own, so the build hook may count from a
// thread other than the one that reads the total.
std::atomic<int> iProgressBuilt{0};
void RecordWithProgress(const DlgReportArgs& r)
{
    QLXProgressTitle(TEXT("Generate %s ..."), QLXWinFile::RemovePath(r.pPath).c_str());
    QLXProgress(1, 2, TEXT("%s"), TEXT("a row"));
    // Sampled between the progress step and QLXProgressDone, the span in which the window has to
    // be on screen. It is noted before Record runs, so a builder that threw would still have its
    // entry.
    vProgressShown.push_back(QLXProgressWindow() != nullptr && ::IsWindowVisible(QLXProgressWindow()));
    QLXProgressDone();
    Record(r);
}
// The hook is handed windows of any kind. The cast picks out progress windows, so other windows
// built during the run do not raise the count.
void CountProgress(QLXDlg* p)
{
    if (dynamic_cast<DlgProgress*>(p) != nullptr)
        iProgressBuilt++;
}

// The first ten give one report for each course, and TrainingPlan gives one for each plan of a
// course. The counts the tests expect rest on this: a course without plans has 10 reports, and the
// one with two plans has 12.
const DlgReportBuilder kArchived[] = {
    DlgReportBuilder::TaskList,     DlgReportBuilder::Progress, DlgReportBuilder::ProgressWithoutNames,
    DlgReportBuilder::TRAK,         DlgReportBuilder::Certificate, DlgReportBuilder::Summary,
    DlgReportBuilder::CrossWalk,    DlgReportBuilder::GapAnalysis, DlgReportBuilder::MasteryLevelGrid,
    DlgReportBuilder::Segmentation, DlgReportBuilder::TrainingPlan};

// Gives the bytes of the text as little-endian UTF-16 without a byte order mark, so expected text
// can be compared with raw file contents. The character < (0x3C) becomes the bytes 3C 00.
std::string Utf16(const std::wstring& t)
{
    std::string s;
    for (wchar_t c : t) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>((c >> 8) & 0xFF);
    }
    return s;
}

// One course row of the index as the archive writes it: every report linked
// except those in vLeftOut, then the plans.
std::wstring Row(const std::wstring& tInstructor, const std::wstring& tFolder, const std::wstring& tBase,
                 const std::wstring& tCells, const std::vector<std::wstring>& vLeftOut = {},
                 const std::vector<std::pair<std::wstring, std::wstring>>& vPlans = {})
{
    // The first text is the suffix in the file name, the second the link's caption. The order is
    // that of the report columns in Index, so the two have to change together. With folder jones
    // and base 20202, "tl" links to jones\20202tl.pdf.
    static const std::pair<const wchar_t*, const wchar_t*> kCodes[] = {
        {L"tl", L"Task List"}, {L"pg", L"Progress"},        {L"pg1", L"Progress-No Names"},
        {L"tq", L"TRAK"},      {L"ct", L"Certificate"},     {L"sm", L"Summary"},
        {L"cw", L"Cross-Walk"}, {L"ga", L"Gap Analysis"}, {L"ml", L"Mastery Level Grid"},
        {L"sg", L"Segmentation"}};
    // tCells is ready-made HTML for the name, instructor and section columns, so the caller has to
    // pass exactly three cells and escape them itself. Fewer would shift every report column to
    // the left.
    std::wstring t = L"<tr><td>" + tInstructor + L"</td><td>" + tBase + L"</td>" + tCells;
    for (const auto& c : kCodes) {
        bool bOut = false;
        for (const std::wstring& s : vLeftOut)
            bOut = bOut || s == c.first;
        // A report left out still gets an empty cell, which keeps the later reports under their
        // own headings.
        t += bOut ? std::wstring(L"<td></td>")
                  : L"<td><a href=\"" + tFolder + L"\\" + tBase + c.first + L".pdf\">" + c.second + L"</a></td>";
    }
    t += L"<td>";
    // The first of the pair is the plan's name as made safe for a file, the second the text shown.
    // "__x 2" for course 40404 links to blank\40404__x 2ta.pdf. Without plans the cell stays
    // empty.
    for (const auto& p : vPlans)
        t += L"<a href=\"" + tFolder + L"\\" + tBase + p.first + L"ta.pdf\">" + p.second + L"</a><br>";
    return t + L"</td></tr>\r\n";
}

// Builds the whole page. The heading has 16 columns: two for instructor and course, three from
// tCells, ten reports and the plans. No line break follows the heading row, which matters because
// one test compares the page byte for byte.
std::wstring Index(const std::vector<std::wstring>& vRows)
{
    std::wstring t = L"<h1>LUMTRAK Report Archive: 2007-2008</h1><table border>\r\n<tr><td>Instructor</td>"
                     L"<td>Course</td><td>Name</td><td>Instructor</td><td>Section</td><td>Task List</td>"
                     L"<td>Progress</td><td>Progress-No Names</td><td>TRAK</td><td>Certificate</td>"
                     L"<td>Summary</td><td>Cross-Walk</td><td>Gap</td><td>Grid</td><td>Segmentation</td>"
                     L"<td>Training Plans</td></tr>";
    for (const std::wstring& r : vRows)
        t += r;
    return t + L"</table>\r\n";
}

// Runs the command inside the real main dialog with the outside world replaced: folder picker,
// shell open, notifier and, where a test wants it, the builders. These replacements are global, so
// SetUp keeps the old ones and TearDown puts them back.
class EndOfYearTest : public dlgtest::MainWindowCourseTest {
protected:
    static void SetUpTestSuite() { ReportEngine::SetUpTestSuite(); }
    static void TearDownTestSuite() { ReportEngine::TearDownTestSuite(); }

    void SetUp() override
    {
        // The base fixture comes first because YearWrite adds to the test year below pData.
        dlgtest::MainWindowCourseTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ReportsInstall();
        // An error thrown while writing the year is caught and reported with its text, so the test
        // stops at its set-up rather than failing later for a reason hard to trace.
        const QLXTestError e = QLXTestCatch([this] { YearWrite(); });
        ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        QLXWinFileDialogSeam seam;
        seam.pBrowseForFolder = &qlxtestpicker::Pick;
        tOldSeam = QLXWinFileDialogSeamSet(seam);
        // These records are globals that outlive a test, so each test has to start by emptying
        // them. vProgressShown and iProgressBuilt are not among them; the test that uses those
        // resets them itself.
        gPicks.clear();
        gTitles.clear();
        gOpened.clear();
        gBuilt.clear();
        gNames.clear();
        gFail.clear();
        iCancelAt = 0;
        iTaskLists = 0;
        pOldOpen = dsp::ShellFileOpenHandlerSet(&Opened);
        pLUMTRAKNotification = &notifier;
        // The temporary folder is a member of the fixture, so each test gets an empty target of
        // its own. Only the test with the real archive writes elsewhere.
        tTarget = disc.Path();
    }

    void TearDown() override
    {
        // The notifier is a member and dies with the fixture, so the global pointer must not
        // outlive it.
        pLUMTRAKNotification = nullptr;
        dsp::ShellFileOpenHandlerSet(pOldOpen);
        QLXWinFileDialogSeamSet(tOldSeam);
        // Empty when a test kept the real builders, so nothing is put back then.
        for (auto& r : vSaved)
            DlgReportBuilderSet(r.first, r.second);
        ReportsRemove();
        ::CoUninitialize();
        dlgtest::MainWindowCourseTest::TearDown();
    }

    // Rewrites the instructor list as a whole, so Mary Jones and Tom Smith have to be named again
    // next to the new entry. Their courses come from the base fixture.
    void YearWrite()
    {
        // a third instructor without a name, with the course that needs escaping
        lumnavtest::IniWrite(*pData / TEXT("2007\\instruct.ini"),
                             L"[Instructors]\r\nFolder1=jones\r\nFolder2=smith\r\nFolder3=blank\r\n"
                             L"[jones]\r\nName=Mary Jones\r\n[smith]\r\nName=Tom Smith\r\n[blank]\r\nName=\r\n");
        // The folder has to exist before the course file can be written into it.
        QLXWinFile::CreateDirectory((*pData / TEXT("2007\\blank")).c_str());
        const QLXString tPlans = *pData / TEXT("2007\\blank\\40404.lum");
        // The empty fields of this header show up in the index as cells holding a non-breaking
        // space, and the name needs its &, < and > escaped.
        lumnavtest::CourseWrite(tPlans, {L"", L"40404.lum", L"A & B <x>", L"", L"", true, false});
        {
            LUMTRAKCourse c(tPlans.c_str());
            c.ShowProgressSet(false);
            c.Load(true, true);
            for (int i = 0; i < 2; i++) {
                LUMTRAKTrain::Data d;
                // Clears the whole record, so that fields not set below are saved as zeros and not
                // as stack contents.
                std::memset(&d, 0, sizeof(d));
                // Used as it stands in a path, this name would climb out of the instructor's
                // folder. Both plans carry it, so the archive must make it safe and also keep the
                // two files apart: "__x" and "__x 2".
                d.tName.Set(L"..\\x");
                d.uRecordId = 9000 + static_cast<uint32_t>(i);
                // Handed to the course by Add and not deleted here.
                auto* p = new LUMTRAKTrain(c, d, nullptr, 0);
                p->AssessInit(c);
                c.Add(p);
            }
            c.Save();
            c.Prune();
        }
        // a year without instructors
        QLXWinFile::CreateDirectory((*pData / TEXT("2009")).c_str());
        // The tree shows this year as 2009-2010. The course list test uses it for its run without
        // rows.
        lumnavtest::IniWrite(*pData / TEXT("2009\\instruct.ini"), L"[Instructors]\r\n");
    }

    void RecordingBuilders()
    {
        // Each setter call returns the builder it replaced, which is kept for TearDown. Task lists
        // get their own recorder because there is one for each course, which makes them a count of
        // the courses reached.
        for (DlgReportBuilder e : kArchived)
            vSaved.emplace_back(e, DlgReportBuilderSet(e, e == DlgReportBuilder::TaskList ? &RecordTaskList : &Record));
    }

    // Selects the year (and with pCourse a course of Mary Jones), runs fBody.
    void WithYear(const TCHAR* pYear, const TCHAR* pCourse, const std::function<void(DlgLUMTRAK&)>& fBody)
    {
        qlxui::DrainQueue();
        // Built before the dialog and deleted after the inner scope has ended, so the menu
        // outlives the window that uses it.
        QLXMenu* pMenu = DlgMenuBarBuild(DlgMenuBarOptions{});
        {
            DlgLUMTRAK dlg;
            // Both globals point at an object on the stack. They are set to null again after Run,
            // before the dialog is destroyed.
            pDlgLUMTRAK = &dlg;
            pLUMTRAKMainWindow = &dlg;
            dlg.MenuSet(pMenu);
            // Run does not return until the dialog closes, so the test's work has to happen in
            // this callback. Any dialog other than the main one is closed at once; otherwise it
            // would wait for an answer nobody gives.
            qlxui::ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
                if (pDialog != &dlg) {
                    ::SendMessage(hWnd, WM_CLOSE, 0, 0);
                    return;
                }
                LUMNavItem* pNode = TestWindow::ChildNamed(dlg.NavTree()->Root(), pYear);
                dlg.ItemSelect(pNode);
                // Walks down one level at a time, year, then instructor, then course, selecting
                // each node before looking for the next by its label.
                if (pCourse != nullptr && pNode != nullptr) {
                    pNode = TestWindow::ChildNamed(pNode, TEXT("Mary Jones"));
                    dlg.ItemSelect(pNode);
                    pNode = pNode != nullptr ? TestWindow::ChildNamed(pNode, pCourse) : nullptr;
                    dlg.ItemSelect(pNode);
                }
                // A label that is not found is reported as a failure and fBody is skipped, but the
                // dialog is still closed below, so the test cannot hang.
                if (pNode == nullptr)
                    ADD_FAILURE() << "no node";
                else
                    fBody(dlg);
                dlg.SelectRoot();
                ::SendMessage(hWnd, WM_CLOSE, 0, 0);
            });
            dlg.Run();
            pLUMTRAKMainWindow = nullptr;
            pDlgLUMTRAK = nullptr;
        }
        DlgMenuBarDelete(pMenu);
    }

    // Goes the way of a click in the menu: the item must exist and be enabled, then its command is
    // sent. SendMessage returns only when the command has been handled, so callers can check
    // results straight away. A failed assertion leaves this function only; the caller goes on.
    static void Choose(DlgLUMTRAK& dlg, DlgCommand e)
    {
        QLXMenuItem* p = DlgMenuSlot(e);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(p->Enabled());
        ::SendMessage(dlg.WindowHandle(), WM_COMMAND, MAKEWPARAM(p->Id(), 0), 0);
    }

    // Every file below the folder, relative to it.
    static std::vector<QLXString> Files(const QLXString& tFolder, const QLXString& tPrefix = TEXT(""))
    {
        std::vector<QLXString> v;
        WIN32_FIND_DATA fd;
        HANDLE h = ::FindFirstFile((tFolder + TEXT("\\*")).c_str(), &fd);
        // A folder that does not exist gives an empty list, so callers need not check for it
        // first.
        if (h == INVALID_HANDLE_VALUE)
            return v;
        do {
            const QLXString t = fd.cFileName;
            // Without this the recursion would enter the folder itself and its parent and never
            // end.
            if (t == TEXT(".") || t == TEXT(".."))
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A folder is marked by its trailing backslash and stands before its contents.
                // Read backwards, the list therefore gives the contents first, the order needed
                // for deleting.
                v.push_back(tPrefix + t + TEXT("\\"));
                for (const QLXString& s : Files(tFolder + TEXT("\\") + t, tPrefix + t + TEXT("\\")))
                    v.push_back(s);
            } else {
                v.push_back(tPrefix + t);
            }
        } while (::FindNextFile(h, &fd));
        ::FindClose(h);
        return v;
    }

    Notifier notifier;
    QLXTestTempDir disc;
    QLXString tTarget;
    QLXWinFileDialogSeam tOldSeam;
    dsp::ShellFileOpenHandler pOldOpen = nullptr;
    // The builders a test has replaced, with the functions they had before.
    std::vector<std::pair<DlgReportBuilder, DlgReportBuilderFn>> vSaved;
};

const wchar_t kEmpty[] = L"<td>&nbsp;</td>";

// The real builders over the year, with Welding I open and its instructor
// changed in memory: the index and the AutoRun file as the disc needs them,
// the open course's records read as they are (the file untouched, the
// course still loaded), the open instructor's nodes kept, the others gone.
TEST_F(EndOfYearTest, TheArchiveOfAYearLinksEveryReportOfEveryCourse)
{
    // Outside the temporary folder, because the PDFs have to remain after the test. Files of an
    // earlier run are therefore deleted first, while the folders, marked by a trailing backslash,
    // are left in place.
    const QLXString tArchive = reporttest::TestFolder() + TEXT("\\eoy_archive");
    for (const QLXString& t : Files(tArchive))
        if (t.back() != TEXT('\\'))
            ::DeleteFile((tArchive + TEXT("\\") + t).c_str());
    QLXWinFile::CreateDirectory(tArchive.c_str());
    gPicks = {tArchive};
    const QLXString tWelding = *pData / TEXT("2007\\jones\\10101.lum");
    const std::string sWelding = QLXTestReadFile(tWelding);
    QLXTestBoxes boxes;
    WithYear(TEXT("2007-2008"), TEXT("Welding I, AM - W1"), [&](DlgLUMTRAK& dlg) {
        LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(true);
        // Changed in memory and not saved, so this text can reach the index only from the open
        // course. The file on disk still has the old value, which the byte comparison below
        // confirms.
        pOpen->hdr.Course.tInstructor.Set(L"Changed <b>");
        const size_t nTasks = pOpen->vTasks.size();
        LUMNavInstructor* pJones = LUMNavInstructor::CurrentInstructor(true);
        // Keeps the node pointers themselves. The later comparison therefore fails if nodes were
        // rebuilt, even with the same labels.
        const std::vector<LUMNavItem*> vNodes = pJones->Children();
        // Forgets whatever was recorded while the course was being opened, so the counts below
        // belong to this command alone. The object stays the same, so the global pointer to it
        // remains valid.
        notifier = Notifier();
        // run with the course open (the menu offers it on the year)
        const QLXTestError e = QLXTestCatch([] { DlgCommandRun(DlgCommand::GenerateEndOfYearReports, nullptr); });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(pOpen, LUMNavCourse::CurrentCourse(false));
        EXPECT_EQ(nTasks, pOpen->vTasks.size()) << "the open course keeps its records";
        EXPECT_EQ(L"Changed <b>", pOpen->hdr.Course.tInstructor.Get());
        EXPECT_EQ(vNodes, pJones->Children()) << "the open instructor's nodes stay";
        for (LUMNavItem* p : pJones->InstructorList()->Children()) {
            // The walk has to visit the other instructors' courses too; this checks that it leaves
            // none of their nodes in the tree.
            if (p != pJones && dynamic_cast<LUMNavInstructor*>(p) != nullptr) {
                EXPECT_EQ(0u, p->ChildCount()) << QLXTestNarrow(p->Label());
            }
        }
        EXPECT_TRUE(dlg.SelectAllowed(nullptr)) << "undo recording resumed";
        EXPECT_EQ(sWelding, QLXTestReadFile(tWelding)) << "the open course's file is untouched";
        EXPECT_EQ(notifier.vAsked, std::vector<QLXString>{TEXT("Wait for HotSync to Finish Before Generating")});
        EXPECT_EQ(1, notifier.iEnds);
    });
    // No box is expected. Each one shown becomes a failure carrying its own text, which tells more
    // than a wrong count.
    for (const auto& b : boxes.Shown())
        ADD_FAILURE() << QLXTestNarrow(b.tText);
    EXPECT_EQ(gTitles, std::vector<QLXString>{TEXT("Select Target Directory for Report Image")});
    const std::wstring tNone = L"<td>&nbsp;</td><td>&nbsp;</td>";
    // Rows follow the tree, not the file numbers: 20202 (Auto Body) stands before 10101 (Welding
    // I). The instructor without a name is listed under the folder name, blank.
    const std::string sIndex =
        Utf16(Index({Row(L"Mary Jones", L"jones", L"20202", L"<td>Auto Body</td>" + tNone),
                     Row(L"Mary Jones", L"jones", L"10101",
                         L"<td>Welding I</td><td>Changed &lt;b&gt;</td><td>AM</td>"),
                     Row(L"Tom Smith", L"smith", L"30303", L"<td>Carpentry</td>" + tNone),
                     Row(L"blank", L"blank", L"40404", std::wstring(L"<td>A &amp; B &lt;x&gt;</td>") + kEmpty + kEmpty,
                         {}, {{L"__x", L"..\\x"}, {L"__x 2", L"..\\x"}})}));
    EXPECT_EQ(sIndex, QLXTestReadFile(tArchive + TEXT("\\lumtrak.htm")));
    EXPECT_EQ(Utf16(L"[AutoRun]\r\nshellexecute=lumtrak.htm\r\n"), QLXTestReadFile(tArchive + TEXT("\\AutoRun.inf")));
    EXPECT_EQ(gOpened, std::vector<QLXString>{tArchive + TEXT("\\lumtrak.htm")});
    EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
}

// Recording builders: cancelling during the third course deletes this
// run's files and folders and nothing else, writes no AutoRun file and
// opens nothing; the gate and the undo recording are released.
TEST_F(EndOfYearTest, CancellingDuringTheThirdCourseDeletesExactlyThisRunsFiles)
{
    RecordingBuilders();
    QLXTestWriteFile(tTarget + TEXT("\\keep.txt"), "the user's");
    // The jones folder is there before the run, so it must survive with old.pdf although the run
    // writes into it. The smith folder is made by the run and must go.
    QLXWinFile::CreateDirectory((tTarget + TEXT("\\jones")).c_str());
    QLXTestWriteFile(tTarget + TEXT("\\jones\\old.pdf"), "an earlier archive");
    // Each course has one task list, so the third belongs to the third course, 30303 of Tom Smith.
    iCancelAt = 3;
    gPicks = {tTarget};
    QLXTestBoxes boxes;
    WithYear(TEXT("2007-2008"), nullptr, [&](DlgLUMTRAK& dlg) {
        Choose(dlg, DlgCommand::GenerateEndOfYearReports);
        EXPECT_TRUE(dlg.SelectAllowed(nullptr));
    });
    EXPECT_EQ(QLXWinFile::RemovePath(gBuilt.back().c_str()), TEXT("30303tl.pdf")) << "nothing after the cancel";
    // Ten reports for each of the two courses of Mary Jones, which have no plans, and the one task
    // list that cancelled: 10 + 10 + 1.
    EXPECT_EQ(21u, gBuilt.size());
    std::vector<QLXString> vLeft = Files(tTarget);
    // The order in which the system lists files depends on the file system, so the list is sorted
    // before comparing.
    std::sort(vLeft.begin(), vLeft.end());
    EXPECT_EQ(vLeft, (std::vector<QLXString>{TEXT("jones\\"), TEXT("jones\\old.pdf"), TEXT("keep.txt")}));
    EXPECT_TRUE(gOpened.empty());
    EXPECT_EQ(1, notifier.iBegins);
    EXPECT_EQ(1, notifier.iEnds);
}

// The real builders, a report's job failing or cancelled in the engine
// after its builder has gone on to the next report's rows: the failed
// report is left out and listed and the run goes on; the cancelled one ends
// the run with none of its files left, once every report still running has
// ended.
TEST_F(EndOfYearTest, AReportThatFailsOrIsCancelledWhileTheNextOnesRowsAreFilledEndsAsOneRunAlone)
{
    // The command and value are passed to the test engine before the run, and the same command
    // with 0 afterwards switches the behaviour off again.
    struct Case {
        const char* pName;
        const char* pCommand;
        int iValue;
    } cases[] = {{"failed", "fail", qlxcrpe::OrdStartJob}, {"cancelled", "cancel", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Both cases use one target folder, and the first leaves a complete archive there. It is
        // removed back to front because RemoveDirectory works only on an empty folder.
        const std::vector<QLXString> vOld = Files(tTarget);
        for (auto it = vOld.rbegin(); it != vOld.rend(); ++it) {
            const QLXString t = tTarget + TEXT("\\") + *it;
            if (it->back() == TEXT('\\'))
                ::RemoveDirectory(t.c_str());
            else
                ::DeleteFile(t.c_str());
        }
        // SetUp runs once for both cases, so the first case's opened index has to be forgotten
        // here.
        gOpened.clear();
        gPicks = {tTarget};
        QLXTestBoxes boxes;
        reporttest::Engine(c.pCommand, c.iValue);
        WithYear(TEXT("2007-2008"), nullptr, [&](DlgLUMTRAK& dlg) {
            Choose(dlg, DlgCommand::GenerateEndOfYearReports);
            EXPECT_TRUE(dlg.SelectAllowed(nullptr)) << "undo recording resumed";
        });
        reporttest::Engine(c.pCommand, 0);
        EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
        std::vector<QLXString> vTexts;
        for (const auto& b : boxes.Shown())
            vTexts.push_back(b.tText);
        if (std::string(c.pCommand) == "fail") {
            const std::string sIndex = QLXTestReadFile(tTarget + TEXT("\\lumtrak.htm"));
            // The failed report is the first of the run, the task list of 20202. Its cell is empty
            // while the other nine reports stay linked.
            EXPECT_NE(std::string::npos,
                      sIndex.find(Utf16(Row(L"Mary Jones", L"jones", L"20202", L"<td>Auto Body</td><td>&nbsp;</td><td>&nbsp;</td>",
                                            {L"tl"}))));
            EXPECT_NE(std::string::npos, sIndex.find(Utf16(L"jones\\10101tl.pdf"))) << "the next course's is there";
            EXPECT_FALSE(QLXTestFileExists(tTarget + TEXT("\\jones\\20202tl.pdf")));
            EXPECT_TRUE(QLXTestFileExists(tTarget + TEXT("\\jones\\20202pg.pdf")));
            EXPECT_TRUE(QLXTestFileExists(tTarget + TEXT("\\AutoRun.inf")));
            // Looks for the box by its text, without relying on how many boxes were shown or in
            // what order.
            const auto it = std::find_if(vTexts.begin(), vTexts.end(), [](const QLXString& t) {
                return t.find(TEXT("These reports could not be generated")) != QLXString::npos;
            });
            ASSERT_NE(it, vTexts.end());
            EXPECT_NE(QLXString::npos, it->find(TEXT("Mary Jones, 20202, Task List"))) << QLXTestNarrow(*it);
            // The failure comes to light while the Progress report is being filled. It must be
            // charged to the task list and not to the report in hand.
            EXPECT_EQ(QLXString::npos, it->find(TEXT(", Progress"))) << QLXTestNarrow(*it);
            EXPECT_EQ(1u, gOpened.size());
        } else {
            EXPECT_EQ(std::count(vTexts.begin(), vTexts.end(), QLXString(TEXT("Report Generation Cancelled"))), 1);
            EXPECT_TRUE(Files(tTarget).empty()) << "nothing of the run is left";
            EXPECT_TRUE(gOpened.empty());
        }
    }
}

// Every builder shows its progress, yet the run makes one progress window
// and closes it at the end: a window (and its thread) made and ended for
// each of the dozen reports of every course cost more than the reports.
TEST_F(EndOfYearTest, OneProgressWindowShowsEveryReportsProgress)
{
    for (DlgReportBuilder e : kArchived)
        vSaved.emplace_back(e, DlgReportBuilderSet(e, &RecordWithProgress));
    // SetUp does not reset these two.
    vProgressShown.clear();
    iProgressBuilt = 0;
    // The hook acts on every window built in the process, so it is set just before the run and put
    // back right after it.
    const QLXThrWindowBuildHook pOld = QLXThrWindowBuildHookSet(&CountProgress);
    gPicks = {tTarget};
    QLXTestBoxes boxes;
    WithYear(TEXT("2007-2008"), nullptr, [&](DlgLUMTRAK& dlg) {
        Choose(dlg, DlgCommand::GenerateEndOfYearReports);
        // Checked while the main dialog is still up, so it is the end of the command that closed
        // the window and not the end of the program.
        EXPECT_EQ(nullptr, QLXProgressWindow()) << "closed when the run ends";
        EXPECT_EQ(nullptr, QLXStatusWindow()) << "closed when the run ends";
    });
    QLXThrWindowBuildHookSet(pOld);
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_EQ(gBuilt.size(), vProgressShown.size());
    // Four courses with ten reports each make 40; the two training plans of course 40404 come on
    // top.
    EXPECT_GE(vProgressShown.size(), 40u) << "every report of the four courses";
    EXPECT_EQ(std::count(vProgressShown.begin(), vProgressShown.end(), true),
              static_cast<std::ptrdiff_t>(vProgressShown.size()))
        << "each report's progress shows";
    EXPECT_EQ(1, iProgressBuilt.load());
    EXPECT_TRUE(QLXTestFileExists(tTarget + TEXT("\\AutoRun.inf")));
}

// A builder that fails is left out of the index and listed at the end; the
// run goes on with the next reports and courses.
TEST_F(EndOfYearTest, AFailedReportIsLeftOutAndListed)
{
    RecordingBuilders();
    gFail = TEXT("10101sm.pdf");
    // Ends in a backslash, the form a drive's root has when it is picked. The files must still
    // land directly below the target.
    gPicks = {tTarget + TEXT("\\")};
    QLXTestBoxes boxes;
    WithYear(TEXT("2007-2008"), nullptr, [&](DlgLUMTRAK& dlg) {
        Choose(dlg, DlgCommand::GenerateEndOfYearReports);
        EXPECT_TRUE(dlg.SelectAllowed(nullptr));
    });
    const std::string sIndex = QLXTestReadFile(tTarget + TEXT("\\lumtrak.htm"));
    EXPECT_NE(std::string::npos, sIndex.find(Utf16(Row(L"Mary Jones", L"jones", L"10101",
                                                       L"<td>Welding I</td><td>&nbsp;</td><td>AM</td>", {L"sm"}))));
    // This course comes after the failed report, so its link shows that the walk went on to the
    // end. The " 2" keeps the second plan of the same name apart from the first.
    EXPECT_NE(std::string::npos, sIndex.find(Utf16(L"blank\\40404__x 2ta.pdf")));
    EXPECT_TRUE(QLXTestFileExists(tTarget + TEXT("\\AutoRun.inf")));
    // Stops the test when there is no box, because the next line reads the first one.
    ASSERT_EQ(1u, boxes.Count());
    const QLXString tBox = boxes.Shown()[0].tText;
    EXPECT_NE(QLXString::npos, tBox.find(TEXT("Mary Jones, 10101, Summary"))) << QLXTestNarrow(tBox);
    EXPECT_EQ(1u, gOpened.size());
    EXPECT_EQ(1, notifier.iEnds);
}

// A course name still being typed in the open course's pane reaches that
// course's reports and its index row: the pane is committed before the walk.
TEST_F(EndOfYearTest, ANameStillBeingTypedInTheOpenCoursesPaneReachesItsReports)
{
    RecordingBuilders();
    gPicks = {tTarget};
    // With the real panes installed, selecting the course shows its edit pane, whose name field
    // the test then changes. They are taken out again after the run.
    DlgPanesInstall();
    QLXTestBoxes boxes;
    WithYear(TEXT("2007-2008"), TEXT("Welding I, AM - W1"), [&](DlgLUMTRAK& dlg) {
        auto* pPane = dynamic_cast<DlgCourseEdit*>(dlg.CurrentPane());
        ASSERT_NE(nullptr, pPane);
        ::SetWindowText(pPane->NameField()->Handle(), TEXT("Welding II"));
        // Run directly, as the selection is a course and not the year. An error then reaches the
        // catcher and is reported with its text.
        const QLXTestError e = QLXTestCatch([] { DlgCommandRun(DlgCommand::GenerateEndOfYearReports, nullptr); });
        EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
        EXPECT_EQ(L"Welding II", LUMNavCourse::CurrentCourse(true)->hdr.Course.tName.Get());
    });
    DlgPanesUninstall();
    EXPECT_EQ(0u, boxes.Count());
    size_t nWelding = 0;
    for (const auto& n : gNames) {
        // Names such as 10101tl.pdf start with the course's number, so the first five characters
        // tell whose report it is.
        if (n.first.compare(0, 5, TEXT("10101")) != 0)
            continue;
        nWelding++;
        EXPECT_EQ(L"Welding II", n.second) << QLXTestNarrow(n.first);
    }
    EXPECT_EQ(10u, nWelding) << "every report of the course";
    const std::string sIndex = QLXTestReadFile(tTarget + TEXT("\\lumtrak.htm"));
    EXPECT_NE(std::string::npos, sIndex.find(Utf16(L"<td>10101</td><td>Welding II</td>")));
}

// What ends the command before anything is written: a refusing notifier,
// the cancelled browser, Windows 95 and 98.
TEST_F(EndOfYearTest, NothingIsWrittenWhenTheCommandCannotRun)
{
    RecordingBuilders();
    struct Case {
        const char* pWhat;
        bool bRefuse;
        std::vector<QLXString> vPicks;
        // The value 99 stands for no injection. The others become versions 4.0 and 4.10.
        DWORD dwMinor;  // 0: Windows 95, 10: Windows 98, else the system's
        size_t nTitles;
        size_t nBoxes;
    };
    // The title counts fix the order of the checks: the Windows version is tested before the
    // folder is asked for, and the notifier is asked only after a folder was picked.
    const Case kCases[] = {
        {"refusing notifier", true, {tTarget}, 99, 1, 0},
        {"cancelled browser", false, {TEXT("")}, 99, 1, 0},
        {"Windows 95", false, {tTarget}, 0, 0, 1},
        {"Windows 98", false, {tTarget}, 10, 0, 1},
    };
    for (const Case& c : kCases) {
        notifier = Notifier();
        notifier.bRefuse = c.bRefuse;
        gPicks = c.vPicks;
        gTitles.clear();
        if (c.dwMinor != 99)
            QLXTestVersionInject(VER_PLATFORM_WIN32_WINDOWS, 4, c.dwMinor);
        QLXTestBoxes boxes;
        WithYear(TEXT("2007-2008"), nullptr, [&](DlgLUMTRAK& dlg) {
            Choose(dlg, DlgCommand::GenerateEndOfYearReports);
            EXPECT_TRUE(dlg.SelectAllowed(nullptr)) << c.pWhat;
        });
        // Done after each case, also when nothing was injected, so the next one starts from the
        // system's own version.
        QLXAppVersionInject(nullptr);
        EXPECT_EQ(c.nTitles, gTitles.size()) << c.pWhat;
        ASSERT_EQ(c.nBoxes, boxes.Count()) << c.pWhat;
        if (c.nBoxes > 0) {
            EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Generating End-Of-Year Reports is NOT supported on Microsoft "
                                                   "Windows 95 or Microsoft Windows 98"))
                << c.pWhat;
        }
        EXPECT_TRUE(gBuilt.empty()) << c.pWhat;
        EXPECT_TRUE(Files(tTarget).empty()) << c.pWhat;
        // Only the balance is checked, because a command that stops early may not have begun a
        // notification at all.
        EXPECT_EQ(notifier.iBegins, notifier.iEnds) << c.pWhat;
    }
}

// The course list: every course of the year in tree order, from the
// headers the nodes hold; a year without instructors gives no rows.
TEST_F(EndOfYearTest, TheCourseListNamesTheYearsCoursesInTreeOrder)
{
    const QLXString tOut = reporttest::TestFolder() + TEXT("\\eoy_courselist.rpt");
    const QLXString tPdf = reporttest::TestFolder() + TEXT("\\eoy_courselist.pdf");
    struct Run {
        const TCHAR* pYear;
        const TCHAR* pOut;
    };
    std::vector<std::string> vImages;
    // The first and third runs write the same file. It is deleted before each run, so the empty
    // year cannot pass or fail on rows left by the first.
    for (const Run& r : {Run{TEXT("2007-2008"), tOut.c_str()}, Run{TEXT("2007-2008"), tPdf.c_str()},
                         Run{TEXT("2009-2010"), tOut.c_str()}}) {
        ::DeleteFile(r.pOut);
        const TCHAR* pOld = GenerateCourseListOutputSet(r.pOut);
        QLXTestBoxes boxes;
        WithYear(r.pYear, nullptr, [&](DlgLUMTRAK& dlg) {
            Choose(dlg, DlgCommand::GenerateCourseList);
            EXPECT_TRUE(dlg.SelectAllowed(nullptr));
            // The nodes below the year are instructors. The command reads their courses and has to
            // leave the tree without course nodes afterwards.
            for (LUMNavItem* p : dlg.CurrentYear(true)->Children())
                EXPECT_EQ(0u, p->ChildCount()) << "no course nodes left behind";
        });
        GenerateCourseListOutputSet(pOld);
        EXPECT_EQ(0u, boxes.Count());
        vImages.push_back(QLXTestReadFile(r.pOut));
    }
    const std::vector<std::string> v = reporttest::ImageRows(vImages[0]);
    ASSERT_EQ(4u, v.size());
    // The name stands here unescaped, as A & B <x>, because this output is not HTML.
    const char* const kNames[] = {"\"Auto Body\", \"AB2\"", "\"Welding I\", \"W1\", \"AM\"", "\"Carpentry\", \"C3\"",
                                  "\"A & B <x>\""};
    const char* const kFiles[] = {"jones\\20202.lum", "jones\\10101.lum", "smith\\30303.lum", "blank\\40404.lum"};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_NE(std::string::npos, v[i].find(kNames[i])) << v[i];
        EXPECT_NE(std::string::npos, v[i].find(kFiles[i])) << v[i];
    }
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // file begins with the PDF mark. The same command wrote rows for .rpt and a PDF for .pdf.
    EXPECT_EQ(0u, vImages[1].rfind("%PDF-1.4", 0));
    EXPECT_TRUE(reporttest::ImageRows(vImages[2]).empty());
    EXPECT_EQ(notifier.iBegins, notifier.iEnds);
    EXPECT_EQ(3, notifier.iBegins);
}

// The texts the index and the file names are made of.
TEST(EndOfYearTexts, EscapedTextsSafeFileNamesAndPaths)
{
    const std::pair<const TCHAR*, const TCHAR*> kHtml[] = {
        {TEXT(""), TEXT("&nbsp;")},
        {TEXT("A & B <x>"), TEXT("A &amp; B &lt;x&gt;")},
        {TEXT("\"o'k\""), TEXT("&quot;o&#39;k&quot;")},
        {TEXT("Plain"), TEXT("Plain")},
    };
    for (const auto& c : kHtml)
        EXPECT_EQ(EndOfYearReports::HtmlText(c.first), c.second) << QLXTestNarrow(c.first);
    // A run of two or more dots becomes one underscore and each forbidden character another:
    // "../../etc" turns into four underscores and "etc", and "x...y" into "x_y". A single dot, as
    // in "v1.2 plan", is kept.
    const std::pair<const TCHAR*, const TCHAR*> kFiles[] = {
        {TEXT("..\\x"), TEXT("__x")},
        {TEXT("../../etc"), TEXT("____etc")},
        {TEXT("a:b*c?d\"e<f>g|h"), TEXT("a_b_c_d_e_f_g_h")},
        {TEXT("v1.2 plan"), TEXT("v1.2 plan")},
        {TEXT("x...y"), TEXT("x_y")},
        {TEXT("tab\there"), TEXT("tab_here")},
    };
    for (const auto& c : kFiles)
        EXPECT_EQ(EndOfYearReports::FileNamePart(c.first), c.second) << QLXTestNarrow(c.first);
    EndOfYearReports archive(TEXT("E:"));
    EXPECT_EQ(archive.ReportPath(TEXT("jones"), TEXT("10101"), TEXT("pg1"), TEXT(".pdf")),
              TEXT("E:\\jones\\10101pg1.pdf"));
    // The link drops the target and keeps folder and file name, so it is relative to the index and
    // still works when the disc has another drive letter.
    EXPECT_EQ(EndOfYearReports::ReportLink(TEXT("jones"), TEXT("E:\\jones\\10101pg1.pdf")),
              TEXT("jones\\10101pg1.pdf"));
}

} // namespace end_of_year_test
