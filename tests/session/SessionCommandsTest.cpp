// The data-warehouse commands and the course files' states met from the real
// windows: a damaged course file in an instructor's folder, a course open
// read-only, the instructor course sets of the cross-program chooser, the
// Generate menu's course list and end-of-year archive, and the Font menu's
// Smaller at the smallest font.
#include "tests/session/SessionTest.h"

#include <shellapi.h>

#include <algorithm>
#include <fstream>

using namespace session;
using namespace sample;

namespace {

bool Contains(const QLXString& t, const QLXString& tPart)
{
    return t.find(tPart) != QLXString::npos;
}

} // namespace

// One box per damaged file and session; the instructor's other courses
// open as before.
TEST_F(SessionTest, ADamagedCourseFileIsReportedOnceAndTheOthersOpen)
{
    const QLXString tDamaged = CoursePath(TEXT("jones"), TEXT("10198.lum"));
    {
        std::ofstream f(QLXTestNarrow(tDamaged), std::ios::binary);
        f << std::string(4096, '\x5a');
    }
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    pTree->Select(pTree->Child(pTree->Child(pTree->Root(), kYear), kJones));
    // The box is owned by the main window, so that it stays in front of it.
    HWND hBox = nullptr;
    for (int i = 0; i < 100 && hBox == nullptr; ++i) {
        for (HWND h : pProgram->Others())
            if (Contains(pProgram->Read(h).tText, TEXT("This course file is damaged")))
                hBox = h;
        if (hBox == nullptr)
            ::Sleep(100);
    }
    ASSERT_NE(nullptr, hBox) << "no box for the damaged file";
    EXPECT_EQ(hMain, ::GetWindow(hBox, GW_OWNER)) << "the box's owner";
    const Box b = Expect(TEXT("This course file is damaged and cannot be opened: ") + tDamaged);
    EXPECT_TRUE(Contains(b.tText, TEXT("() - "))) << "the technical text follows: " << b.tText;
    Settle();
    // The list built again: no box.
    ASSERT_NE(nullptr, Go({kYear, kSmith}));
    ASSERT_NE(nullptr, Go({kYear, kJones}));
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
    Settle();
    EXPECT_EQ(kWelding, pTree->Label(pTree->Selected()));
    Exit();
}

// Started with -ReadOnly every course opens read-only: its fields take no
// typing, so nothing typed is lost on leaving without a word.
TEST_F(SessionTest, AReadOnlyCourseTakesNoEdits)
{
    tStartArguments = TEXT("-ReadOnly");
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
    Settle();
    EXPECT_TRUE(Contains(WindowText(hMain), TEXT("(Read Only)"))) << WindowText(hMain);
    EXPECT_FALSE(pCommands->ToolBarEnabled(TEXT("Save")));
    // The course's page, then a student's.
    const struct {
        std::vector<QLXString> vBelow;
        const TCHAR* pTab;
        const TCHAR* pTyped;
    } rows[] = {
        {{}, nullptr, TEXT("Renamed while read-only")},
        {{TEXT("Students"), TEXT("Ann Lee")}, TEXT("Edit Student"), TEXT("Ann Renamed")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.pTyped);
        ASSERT_NE(nullptr, Go(Course(kJones, kWelding, r.vBelow)));
        if (r.pTab != nullptr)
            ChooseTab(r.pTab);
        HWND hName = Field(TEXT("Name: "));
        ASSERT_NE(nullptr, hName);
        const QLXString tBefore = WindowText(hName);
        Type(hMain, hName, r.pTyped);
        Settle();
        EXPECT_EQ(tBefore, WindowText(hName)) << "the field took the typing";
        Picture(r.pTab != nullptr ? TEXT("read_only_student") : TEXT("read_only_course"));
    }
    Exit();
}

// A segment's weeks typed out of order and another segment chosen: one box,
// and the selection stays where the weeks are to be put right.
TEST_F(SessionTest, WeeksOutOfOrderKeepTheSelectionAfterOneBox)
{
    ASSERT_TRUE(Start());
    const HTREEITEM hFirst = Go(Course(kJones, kWelding, {TEXT("Segments"), TEXT(" 1 - First term")}));
    ASSERT_NE(nullptr, hFirst);
    HWND hLast = Field(TEXT("Last Week: "));
    ASSERT_NE(nullptr, hLast);
    Type(hMain, hLast, TEXT("0"));
    const HTREEITEM hSecond = pTree->Child(pTree->Parent(hFirst), TEXT(" 2 - Second term"));
    ASSERT_NE(nullptr, hSecond);
    pTree->Select(hSecond);
    Expect(TEXT("Last Week 0 Precedes First Week"));
    // A second box would fail here as unexpected.
    Settle();
    ::Sleep(300);
    Settle();
    EXPECT_EQ(TEXT(" 1 - First term"), pTree->Label(pTree->Selected()));
    EXPECT_EQ(TEXT("9"), WindowText(hLast)) << "the stored week comes back";
    Exit();
}

// The cross-program chooser saves a set under a name of sixteen characters.
TEST_F(SessionTest, ACourseSetIsSavedUnderItsWholeName)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    ASSERT_TRUE(MenuKeys(hMain, {'F', 'G'}, TEXT("Generate Cross Walk Quality Report Across Programs")));
    HWND h = pProgram->Window(TEXT("Generate Cross Walk Quality Across Programs"), 8000);
    ASSERT_NE(nullptr, h) << "no chooser: greyed?";
    tKeptOpen = TEXT("Generate Cross Walk Quality Across Programs ...");
    pProgram->Idle();
    PictureOf(h, TEXT("course_set_chooser"));
    Click(ChildByText(h, TEXT("Save Instructor Program Set ..."), TEXT("Button")));
    HWND hName = pProgram->Window(TEXT("Instructor Course Set Name"), 8000);
    ASSERT_NE(nullptr, hName);
    pProgram->Idle();
    std::vector<HWND> vEdits = Children(hName, TEXT("Edit"));
    ASSERT_FALSE(vEdits.empty());
    Type(hMain, vEdits.front(), TEXT("Welding and Wood"));
    EXPECT_EQ(TEXT("Welding and Wood"), WindowText(vEdits.front()));
    Click(ChildByText(hName, TEXT("Save"), TEXT("Button")));
    Settle();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              ::GetFileAttributes((DataFolder() + TEXT("\\InstructorCourseSets\\Welding and Wood")).c_str()))
        << "the set is saved under its whole name";
    Click(ChildByText(h, TEXT("Cancel"), TEXT("Button")));
    Settle();
    Exit();
}

// Generate > Course List from the year: the report of the year's courses
// shows, and closes.
TEST_F(SessionTest, TheYearsCourseListIsGenerated)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    ASSERT_TRUE(MenuKeys(hMain, {'F', 'G'}, TEXT("Generate Course List Report")));
    // The report's window, under the report's title: the progress and
    // status windows of its making come and go before it.
    HWND hReport = nullptr;
    for (int i = 0; i < 300 && hReport == nullptr; ++i) {
        for (HWND h : pProgram->Others())
            if (WindowText(h) == TEXT("Course List") && !pProgram->IsProgress(h) && !pProgram->IsPassing(h, 300))
                hReport = h;
        if (hReport == nullptr)
            ::Sleep(100);
    }
    ASSERT_NE(nullptr, hReport) << "no report shows: greyed?";
    tKeptOpen = WindowText(hReport);
    EXPECT_FALSE(pProgram->Read(hReport).tCaption.find(TEXT("QLXFatalError")) != QLXString::npos)
        << pProgram->Read(hReport).Describe();
    pProgram->Idle();
    PictureOf(hReport, TEXT("course_list_report"));
    ::PostMessage(hReport, WM_CLOSE, 0, 0);
    tKeptOpen.clear();
    Settle();
    Exit();
}

// Font > Smaller is greyed while the font is at its smallest (FontSize 0, as
// at the first start) and offered once Bigger made it larger.  Wine keeps
// menus per process, so the item's state is read from the open menu on the
// screen: an offered item draws its caption in the menu text colour, a
// greyed one only in shades of grey.
TEST_F(SessionTest, FontSmallerIsGreyedAtTheSmallestFont)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &hKey));
    ::RegDeleteValue(hKey, TEXT("FontSize"));
    ::RegCloseKey(hKey);
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go(Course(kJones, kWelding)));
    Settle();
    const struct {
        const char* pCase;
        const TCHAR* pBefore;  // the command chosen first (its status-bar help), or none
        bool bSmallerGreyed;
    } cases[] = {
        {"at the start, with FontSize 0", nullptr, true},
        {"after Bigger", TEXT("Select Bigger Font"), false},
        {"after Smaller, back at 0", TEXT("Select Smaller Font"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        if (c.pBefore != nullptr) {
            pCommands->Menu(c.pBefore);
            Settle();
        }
        // Edit's menu, then one to the right: Font, its first item (Bigger)
        // selected, Smaller below it as it is drawn when not selected.
        HWND hMenu = MenuOpen(*pProgram, hMain, {'E', VK_RIGHT});
        ASSERT_NE(nullptr, hMenu) << "the Font menu does not open";
        ::Sleep(300);
        // The lower item, inside the menu's frame (whose shades are those
        // colours too).
        RECT r = RectOf(hMenu);
        r.top = (r.top + r.bottom) / 2 + 2;
        ::InflateRect(&r, -4, -4);
        // The caption's pixels: in the menu text colour, or in another one
        // than the menu's own (a greyed caption's shades).
        std::map<COLORREF, int> mColours = ScreenColours(r);
        const int iText = mColours[::GetSysColor(COLOR_MENUTEXT)];
        int iGrey = 0;
        for (const auto& [c, n] : mColours)
            if (c != ::GetSysColor(COLOR_MENUTEXT) && c != ::GetSysColor(COLOR_MENU))
                iGrey += n;
        PictureOf(::GetDesktopWindow(), c.bSmallerGreyed ? TEXT("font_smaller_greyed") : TEXT("font_smaller_offered"));
        Keys({VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
        Settle();
        if (c.bSmallerGreyed) {
            EXPECT_GT(iGrey, 0) << "Smaller is not drawn greyed";
            EXPECT_EQ(0, iText) << "Smaller is drawn as offered";
        } else {
            EXPECT_GT(iText, 0) << "Smaller is not drawn as offered";
            EXPECT_EQ(0, iGrey) << "Smaller is drawn greyed";
        }
    }
    Exit();
}

namespace {

// The archive's folder: a new one the row makes under /tmp (Z:\tmp),
// whatever the checkout's path: the folder browser shows the Unix file
// system as "/" below the desktop, but no hidden folder in it, and a
// checkout may lie below one.  /tmp is shared by every prefix, whose process
// ids repeat, so the name is one no folder there has yet.  It is beyond
// ASCII, as a teacher's may be (within the ANSI code page: the print
// engine's calls take 8-bit paths).  Removed after a row that passed, kept
// after one that failed.
struct ArchiveFolder {
    ArchiveFolder()
    {
        for (int i = 0; i < 100 && tPath.empty(); ++i) {
            LARGE_INTEGER n{};
            ::QueryPerformanceCounter(&n);
            const QLXString t = TEXT("Z:\\tmp\\Jahresarchiv José Peña ") +
                                std::to_wstring(static_cast<unsigned long long>(n.QuadPart) % 1000000007ull);
            if (::CreateDirectory(t.c_str(), nullptr))
                tPath = t;
        }
        vLabels = FolderBrowserLabels(tPath);
    }
    ~ArchiveFolder()
    {
        if (tPath.empty())
            return;
        if (testing::Test::HasFailure())
            std::cout << "the archive is kept in " << QLXTestNarrow(tPath) << std::endl;
        else
            Delete();
    }
    void Delete() const
    {
        // SHFileOperation takes a list ended by two nulls.
        const QLXString t = tPath + TEXT('\0');
        SHFILEOPSTRUCT op{};
        op.wFunc = FO_DELETE;
        op.pFrom = t.c_str();
        op.fFlags = FOF_NO_UI;
        ::SHFileOperation(&op);
    }

    QLXString tPath;
    std::vector<QLXString> vLabels;
};

} // namespace

class SessionArchiveTest : public SessionTest {
protected:
    // Wine has no program that shows the archive's index page: its one box
    // says so.  Every other box fails the row.
    QLXString OnBox(const Box& rBox) override
    {
        if (Contains(rBox.tText, TEXT("Unable to view file: ")) && Contains(rBox.tText, TEXT("lumtrak.htm"))) {
            tViewBox = rBox.tText;
            return TEXT("OK");
        }
        return SessionTest::OnBox(rBox);
    }
    QLXString tViewBox;
};

// Generate > End-Of-Year Reports from the year: the folder is chosen in the
// shell's folder browser by its tree, opened folder by folder as a person
// does, and the archive is written there: its index, its autorun file and
// each course's reports.
TEST_F(SessionArchiveTest, TheEndOfYearReportsGoIntoTheFolderChosenInTheBrowser)
{
    ArchiveFolder target;
    ASSERT_FALSE(target.vLabels.empty()) << "no folder of its own under Z:\\tmp";
    ASSERT_TRUE(Start());
    ASSERT_NE(nullptr, Go({kYear}));
    Settle();
    ASSERT_TRUE(MenuKeys(hMain, {'F', 'G'}, TEXT("Generate End-Of-Year Report Image")));
    const FolderBrowser browser = FolderBrowserOf(*pProgram, TEXT("Select Target Directory for Report Image"));
    const HWND hBrowse = browser.hWnd, hFolders = browser.hFolders;
    ASSERT_NE(nullptr, hFolders) << "no folder browser: greyed?";
    pProgram->Idle();
    // The main window (its tree too) is drawn under the browser, which opens over it.
    PictureOf(::GetDesktopWindow(), TEXT("archive_browser_over_main"));
    EXPECT_LE(UnpaintedPixels(hMain), kUnpaintedPixels) << "the main window is drawn under the folder browser";
    EXPECT_TRUE(CentredOverMain(hBrowse)) << "the browser opens over the main window";
    Tree folders(*pProgram, hFolders);
    // Each folder on the way opened as a person opens it, by its button.
    HTREEITEM hTarget = folders.Root();
    ASSERT_NE(nullptr, hTarget);
    QLXString tWay = folders.Label(hTarget);
    for (const QLXString& t : target.vLabels) {
        folders.Expand(hTarget);
        hTarget = folders.Child(hTarget, t);
        tWay += TEXT(" > ") + t;
        ASSERT_NE(nullptr, hTarget) << "not in the browser's tree: " << tWay;
    }
    folders.Select(hTarget);
    pProgram->Idle();
    PictureOf(hBrowse, TEXT("archive_folder_browser"));
    Click(ChildByText(hBrowse, TEXT("OK"), TEXT("Button")));
    // The archive is made course by course, behind progress windows.
    const QLXString tIndex = target.tPath + TEXT("\\lumtrak.htm");
    const QLXString tAutoRun = target.tPath + TEXT("\\AutoRun.inf");
    for (int i = 0; i < 600 && !QLXTestFileExists(tAutoRun); ++i)
        ::Sleep(100);
    Settle();
    ::Sleep(3500);  // the viewer is watched for 3 s before its failure shows
    Settle();
    ASSERT_TRUE(QLXTestFileExists(tAutoRun)) << "the archive is not finished";
    const std::string sIndex = QLXTestReadFile(tIndex);
    const std::wstring tHtml(reinterpret_cast<const wchar_t*>(sIndex.data()), sIndex.size() / sizeof(wchar_t));
    EXPECT_NE(std::wstring::npos, tHtml.find(L"LUMTRAK Report Archive: 2026-2027")) << "the index names the year";
    for (const wchar_t* p : {L"Welding I", L"Auto Body Repair", L"Carpentry", L"Electrical Wiring"})
        EXPECT_NE(std::wstring::npos, tHtml.find(p)) << "the index lists " << p;
    // Each instructor's reports in a folder of the instructor's, as PDF.
    for (const TCHAR* pFolder : {TEXT("jones"), TEXT("smith")}) {
        WIN32_FIND_DATA fd{};
        HANDLE h = ::FindFirstFile((target.tPath + TEXT("\\") + pFolder + TEXT("\\*.pdf")).c_str(), &fd);
        EXPECT_NE(INVALID_HANDLE_VALUE, h) << "no report in the folder " << pFolder;
        if (h != INVALID_HANDLE_VALUE)
            ::FindClose(h);
    }
    // Where nothing shows the index, the box says why on a line of its own.
    const size_t iReason = tViewBox.find_first_not_of(TEXT("\r\n \t"), tViewBox.find(TEXT("lumtrak.htm")) + 11);
    EXPECT_TRUE(tViewBox.empty() || iReason != QLXString::npos) << "the box says no reason: " << tViewBox;
    Picture(TEXT("archive_done"));
    Exit();
}
