// The report pages, the help and the painting of the panes through the real
// windows: every report page of a course drawn whole, its report previewed
// on the screen and written to a PDF file (SessionPagesPdfCheck.sh reads
// the files back), Help > Help and a page's Report Help, and the node kinds
// the instructor's day does not reach drawn whole as soon as they show.
#include "tests/session/SessionTest.h"

#include <commctrl.h>

using namespace session;
using namespace sample;

namespace {

// A name for files: the label's letters and digits, '_' for the rest.
QLXString FileName(const QLXString& tLabel)
{
    QLXString t = tLabel;
    for (TCHAR& c : t)
        if (!_istalnum(c))
            c = TEXT('_');
    return t;
}

QLXString TestsFolder()
{
    TCHAR a[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, a, MAX_PATH);
    const QLXString t = a;
    return t.substr(0, t.find_last_of(TEXT('\\')));
}

// The print engine's preview window of the program, waiting up to iMs.
HWND Preview(const Program& rProgram, DWORD iMs)
{
    const DWORD dwStart = ::GetTickCount();
    do {
        for (HWND h : rProgram.Others())
            if (ClassIs(h, TEXT("QLXCrpePreview")))
                return h;
        ::Sleep(100);
    } while (::GetTickCount() - dwStart < iMs);
    return nullptr;
}

bool IsViewerMissing(const Box& rBox)
{
    return rBox.tText.rfind(TEXT("Unable to view file: "), 0) == 0;
}

} // namespace

class SessionPagesTest : public SessionTest {
protected:
    // A written file that no program here can show is told in one box of
    // its own; rows that open files expect it (Wine has no viewer).
    QLXString OnBox(const Box& rBox) override
    {
        if (bViewerBoxes && IsViewerMissing(rBox)) {
            vViewerBoxes.push_back(rBox);
            return TEXT("OK");
        }
        return SessionTest::OnBox(rBox);
    }

    // The main window is drawn whole: what it shows is what it shows after
    // a redraw of everything.
    void ExpectPainted(const QLXString& tWhat)
    {
        pProgram->Idle();
        const int iPixels = UnpaintedPixels(hMain);
        EXPECT_GE(iPixels, 0) << tWhat << ": the screen could not be read";
        EXPECT_LE(iPixels, kUnpaintedPixels) << tWhat << ": " << iPixels << " pixels were not painted"
                                             << OthersShown();
        if (iPixels > kUnpaintedPixels)
            Picture((TEXT("unpainted_") + FileName(tWhat)).c_str());
    }

    // A written file is offered to its viewer, and the program watches the
    // viewer for some seconds (answering messages meanwhile, so it looks
    // idle) before its box says that nothing could show the file: that box
    // is waited for, so it never shows over the main window while that is
    // checked painted.  Where a viewer runs, no box comes.
    void AwaitViewerBox(size_t iBefore)
    {
        for (int i = 0; i < 100 && vViewerBoxes.size() <= iBefore; ++i) {
            ::Sleep(100);
            AnswerAll();
        }
        Settle();
    }

    // What else of the program shows, for a failed painted check.
    std::string OthersShown() const
    {
        std::string s;
        for (HWND h : pProgram->Others()) {
            const RECT r = RectOf(h);
            s += "; over it: \"" + QLXTestNarrow(WindowText(h)) + "\" (" + std::to_string(r.left) + "," +
                 std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
                 std::to_string(r.bottom - r.top) + ")";
        }
        return s;
    }

    bool bViewerBoxes = false;
    std::vector<Box> vViewerBoxes;
};

TEST_F(SessionPagesTest, EveryReportPageShowsWholePreviewsAndWritesItsPdf)
{
    ASSERT_TRUE(Start());
    const QLXString tFolder = TestsFolder() + TEXT("\\session\\pages");
    ::CreateDirectory((TestsFolder() + TEXT("\\session")).c_str(), nullptr);
    ::CreateDirectory(tFolder.c_str(), nullptr);
    // Only this run's files are read back.
    WIN32_FIND_DATA fd{};
    HANDLE hFind = ::FindFirstFile((tFolder + TEXT("\\*.pdf")).c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do
            ::DeleteFile((tFolder + TEXT("\\") + fd.cFileName).c_str());
        while (::FindNextFile(hFind, &fd));
        ::FindClose(hFind);
    }
    bViewerBoxes = true;
    // The course's report leaves, as its tree lists them.
    const HTREEITEM hReports = Go(Course(kJones, kWelding, {TEXT("Reports")}));
    ASSERT_NE(nullptr, hReports);
    std::vector<QLXString> vReports;
    for (HTREEITEM h : pTree->ChildrenOf(hReports))
        vReports.push_back(pTree->Label(h));
    EXPECT_EQ(11u, vReports.size());
    for (const QLXString& tReport : vReports) {
        const TCHAR* pReport = tReport.c_str();
        SCOPED_TRACE(testing::Message() << "report page " << pReport);
        ASSERT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Reports"), pReport})));
        Settle();
        ExpectPainted(tReport);
        const QLXString tName = FileName(pReport);
        Picture((TEXT("page_") + tName).c_str());

        // The training plan report is of one plan: the first.
        if (tReport == TEXT("Training Plan")) {
            for (HWND h : PaneControls())
                if (ClassIs(h, TEXT("combobox"))) {
                    DWORD_PTR r = 0;
                    for (int i = 0; i < 10; ++i) {
                        ::SendMessageTimeout(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0, SMTO_NORMAL, 5000, &r);
                        if (static_cast<LRESULT>(r) > 0 && static_cast<LRESULT>(r) != CB_ERR) {
                            ::SendMessageTimeout(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0, SMTO_NORMAL, 5000, &r);
                            ::PostMessage(::GetParent(h), WM_COMMAND,
                                          MAKEWPARAM(::GetDlgCtrlID(h), CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
                            break;
                        }
                    }
                    break;
                }
        }
        // A page that lists students or frameworks reports on all of them: the
        // radio button clicked with the mouse, as a user does (a posted
        // notification leaves the button unchecked, and the page reads it).
        for (const TCHAR* pAll : {TEXT("All Students"), TEXT("All Frameworks")})
            if (HWND hAll = ChildByText(hMain, pAll, TEXT("button"))) {
                MouseClick(hAll);
                Settle();
                DWORD_PTR r = 0;
                ::SendMessageTimeout(hAll, BM_GETCHECK, 0, 0, SMTO_NORMAL, 5000, &r);
                EXPECT_EQ(static_cast<DWORD_PTR>(BST_CHECKED), r) << QLXTestNarrow(pAll) << " is chosen";
            }
        // On the screen: the engine's preview window, closed again.
        HWND hScreen = ChildByText(hMain, TEXT("Generate Report to Screen"), TEXT("button"));
        ASSERT_NE(nullptr, hScreen);
        Click(hScreen);
        HWND hPreview = Preview(*pProgram, 60000);
        ASSERT_NE(nullptr, hPreview) << "no preview shows";
        pProgram->Idle();
        PictureOf(hPreview, (TEXT("preview_") + tName).c_str());
        ::PostMessage(hPreview, WM_CLOSE, 0, 0);
        for (int i = 0; i < 100 && ::IsWindow(hPreview) && ::IsWindowVisible(hPreview); ++i)
            ::Sleep(100);
        EXPECT_FALSE(::IsWindow(hPreview) && ::IsWindowVisible(hPreview)) << "the preview closes";
        Settle();

        // To a file: the name typed into the save dialog, the PDF written.
        const QLXString tPdf = tFolder + TEXT("\\") + tName + TEXT(".pdf");
        ::DeleteFile(tPdf.c_str());
        const size_t iBoxes = vViewerBoxes.size();
        HWND hFile = ChildByText(hMain, TEXT(" Generate Report to File "), TEXT("button"));
        ASSERT_NE(nullptr, hFile);
        Click(hFile);
        ASSERT_TRUE(SaveAs(TEXT("Save Report File As"), tPdf));
        for (int i = 0; i < 600 && QLXTestReadFile(tPdf).rfind("%PDF", 0) != 0; ++i)
            ::Sleep(100);
        EXPECT_EQ(0u, QLXTestReadFile(tPdf).rfind("%PDF", 0)) << "the report is written";
        AwaitViewerBox(iBoxes);
        ExpectPainted(QLXString(pReport) + TEXT(" after its file"));
    }
    // Each written file was offered to its viewer, and every failure said so.
    for (const Box& b : vViewerBoxes)
        EXPECT_NE(QLXString::npos, b.tText.find(TEXT("\r\n\r\n"))) << "a reason follows: " << b.Describe();
    Exit();
}

TEST_F(SessionPagesTest, HelpAndReportHelpShowTheirPageOrSaySoInOneBox)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
    Settle();
    bViewerBoxes = true;

    // Help > Help: the guide opens, or one box says why it cannot.
    pCommands->Menu(TEXT("View Help Document"));
    ASSERT_TRUE(pCommands->Taken());
    AwaitViewerBox(0);
    EXPECT_LE(vViewerBoxes.size(), 1u);
    for (const Box& b : vViewerBoxes)
        EXPECT_NE(QLXString::npos, b.tText.find(TEXT("lumtrak.pdf"))) << b.Describe();
    const size_t iHelpBoxes = vViewerBoxes.size();

    // Report Help: the help page in a browser window of its own, whose bars
    // Wine's browser cannot hide; never a fatal box.
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding, {TEXT("Reports"), TEXT("Task List")})));
    Settle();
    HWND hHelp = ChildByText(hMain, TEXT("       Report Help       "), TEXT("button"));
    ASSERT_NE(nullptr, hHelp);
    Click(hHelp);
    // Wine's browser is a process of its own, started through COM: while the
    // program waits for it, it answers messages, so it looks idle before the
    // window shows (a first start in a new prefix takes long).  The window is
    // waited for, closed, and waited for until it has gone: a browser window
    // showing late, or going while the main window is checked, lay over it.
    HWND hBrowser = nullptr;
    for (int i = 0; i < 1800 && hBrowser == nullptr; ++i) {
        hBrowser = ::FindWindow(nullptr, TEXT("LUMTRAK Help"));
        if (hBrowser != nullptr && !::IsWindowVisible(hBrowser))
            hBrowser = nullptr;
        if (hBrowser == nullptr)
            ::Sleep(100);
    }
    EXPECT_NE(nullptr, hBrowser) << "no help window shows";
    pProgram->Idle();
    PictureOf(::GetDesktopWindow(), TEXT("report_help"));
    // The browser's window is closed again, and its server goes with it.
    if (hBrowser != nullptr) {
        ::PostMessage(hBrowser, WM_CLOSE, 0, 0);
        for (int i = 0; i < 300 && ::IsWindow(hBrowser) && ::IsWindowVisible(hBrowser); ++i)
            ::Sleep(100);
        EXPECT_FALSE(::IsWindow(hBrowser) && ::IsWindowVisible(hBrowser)) << "the help window closes";
    }
    Settle();
    EXPECT_EQ(iHelpBoxes, vViewerBoxes.size()) << "the help page is no file to view";
    ExpectPainted(TEXT("the report page after its help"));
    Exit();
}

TEST_F(SessionPagesTest, TheCurriculumNodesAndTheFirstPanesAreDrawnWhole)
{
    ASSERT_TRUE(Start());
    const std::vector<std::vector<QLXString>> vNodes = {
        Course(kJones, kWelding),
        Course(kJones, kWelding, {TEXT("Curriculum Frameworks"), TEXT("State Standards")}),
        Course(kJones, kWelding, {TEXT("Curriculum Frameworks"), TEXT("State Standards"), TEXT("Technical Skills")}),
        {kYear},
        Course(kJones, kWelding, {TEXT("Students"), TEXT("Ann Lee")}),
        Course(kJones, kWelding, {TEXT("Segments"), TEXT("New Segment ...")}),
        Course(kJones, kWelding, {TEXT("Training Plans"), TEXT("New Training Plan ...")}),
    };
    for (const std::vector<QLXString>& v : vNodes) {
        QLXString tWay;
        for (const QLXString& t : v)
            tWay += TEXT(" > ") + t;
        SCOPED_TRACE(testing::Message() << "node" << tWay);
        ASSERT_NE(nullptr, Go(v));
        Settle();
        ExpectPainted(tWay);
    }
    // A curriculum element below its heading.
    HTREEITEM hHeading = Go(Course(kJones, kWelding, {TEXT("Curriculum Frameworks"), TEXT("State Standards"),
                                                      TEXT("Technical Skills")}));
    ASSERT_NE(nullptr, hHeading);
    const std::vector<HTREEITEM> vElements = pTree->ChildrenOf(hHeading);
    ASSERT_FALSE(vElements.empty()) << "the heading holds the sample's elements";
    pTree->Select(vElements.front());
    Settle();
    ExpectPainted(TEXT("a curriculum element"));
    Picture(TEXT("curriculum_element"));
    Exit();
}
