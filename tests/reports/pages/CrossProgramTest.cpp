// The cross-program chooser and its reports over the navigation tests' data
// folder (year 2007: "Mary Jones" and "Tom Smith"), with the cross-walk
// course (CrossWalkFixture.h) under both instructors, three numbered backups
// of Tom Smith's copy and the same course as the one curriculum framework of
// the task-list folder: instructor course sets saved and read back, the
// chooser's check marks and refusals, and each report from the Generate
// menu's command to its preview and a PDF beside the tests
// (CrossProgramPdfCheck.sh reads them back), no course file changed.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <commctrl.h>
#include <objbase.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXCRPEReportThread.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "reports/DlgInstructorProgramSelect.h"
#include "reports/InstructorCourseSet.h"
#include "reports/ReportsInstall.h"
#include "shell/mainwindow/DlgCommands.h"
#include "tests/framework/ui/QLXUiTest.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/reports/CrossWalkFixture.h"
#include "tests/reports/ReportTestSupport.h"

namespace crossprogramtest {

using lumnavtest::DataFolder;
using lumnavtest::TestWindow;
using qlxui::ModalAnswer;

// CrossProgramTest derives from UiTest and not from ReportTest, so it can't inherit these two
// suite steps. The using-declarations make them public here for it to call.
class ReportEngine : public reporttest::ReportTest {
public:
    using ReportTest::SetUpTestSuite;
    using ReportTest::TearDownTestSuite;
};

// The box texts in the order shown, so that one comparison checks number, order and wording
// together. An empty vector means that no box came up.
std::vector<QLXString> Texts(const QLXTestBoxes& boxes)
{
    std::vector<QLXString> v;
    for (const auto& b : boxes.Shown())
        v.push_back(b.tText);
    return v;
}

// Every file below a folder with its bytes.
void Snapshot(const QLXString& tFolder, std::map<QLXString, std::string>& m)
{
    WIN32_FIND_DATA fd{};
    HANDLE h = ::FindFirstFile((tFolder + TEXT("\\*")).c_str(), &fd);
    // A folder that can't be searched adds nothing to the map and reports no failure.
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const QLXString tName = fd.cFileName;
        // Without this skip the recursion would enter the same folder again through "." and climb
        // out of the tree through "..".
        if (tName == TEXT(".") || tName == TEXT(".."))
            continue;
        // The key is the full path, so equally named files in different folders stay apart and two
        // separate roots can be gathered into one map, as the last test does.
        const QLXString tPath = tFolder + TEXT("\\") + tName;
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            Snapshot(tPath, m);
        else
            m[tPath] = QLXTestReadFile(tPath);
    } while (::FindNextFile(h, &fd));
    ::FindClose(h);
}

// What a dialog's timer runs once, inside the dialog's own loop.
std::function<void()> gLater;
// The timer is killed first because a Windows timer repeats until then.
void CALLBACK Later(HWND hWnd, UINT, UINT_PTR iTimer, DWORD)
{
    ::KillTimer(hWnd, iTimer);
    // The function is taken out of gLater before it runs, so it may close the dialog or set a new
    // gLater. The null assignment is needed because a moved-from std::function is left in an
    // unspecified state.
    std::function<void()> f = std::move(gLater);
    gLater = nullptr;
    if (f)
        f();
}

// Each test gets its own data folder, course files and framework. The members are filled in SetUp,
// and the static helpers drive an open chooser through the window messages its controls would
// send.
class CrossProgramTest : public qlxui::UiTest {
protected:
    static void SetUpTestSuite() { ReportEngine::SetUpTestSuite(); }
    static void TearDownTestSuite() { ReportEngine::TearDownTestSuite(); }

    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        // Every successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize, which
        // TearDown makes.
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        pData = std::make_unique<DataFolder>();
        tSmith = *pData / TEXT("2007\\smith\\40404.lum");
        tJones = *pData / TEXT("2007\\jones\\40405.lum");
        crosswalktest::CrossWalkCourseWrite(tSmith);
        // The copy differs only in its file name: the course inside still calls itself 40404. That
        // is why Mary Jones's 40405.lum appears as "Fixture Course, FX - 40404" in the tree and in
        // the report rows.
        ASSERT_TRUE(::CopyFile(tSmith.c_str(), tJones.c_str(), FALSE));
        // Three numbered backups: the writer's own first save (fewer records), then two copies.
        const QLXString tBase = *pData / TEXT("2007\\smith\\40404");
        // The move fails the test if CrossWalkCourseWrite left no .00000 behind. The recent
        // activity check tells this backup by its lower counts, for example 3 in the third count
        // where the full course has 7.
        ASSERT_TRUE(::MoveFile((tBase + TEXT(".00000")).c_str(), (tBase + TEXT(".00001")).c_str()));
        for (const TCHAR* p : {TEXT(".00002"), TEXT(".00003")})
            ASSERT_TRUE(::CopyFile(tSmith.c_str(), (tBase + p).c_str(), FALSE));
        QLXWinFile::CreateDirectory((taskLists / TEXT("Curriculum Frameworks")).c_str());
        // The list of frameworks shows this file by its name without the extension, "Science".
        ASSERT_TRUE(::CopyFile(tSmith.c_str(), (taskLists / TEXT("Curriculum Frameworks\\Science.lum")).c_str(), FALSE));
        QLXStrCopy(pLUMTRAKConfiguration->tPathToTaskList, QLXCount(pLUMTRAKConfiguration->tPathToTaskList),
                   taskLists.Path().c_str());
    }
    void TearDown() override
    {
        // The data folder goes first, while COM is still initialized and before the base class
        // takes down its part.
        pData.reset();
        // Asked after each test, so a report job that was left open is charged to the test that
        // opened it.
        EXPECT_EQ(0, reporttest::Engine("jobs")) << "no job left open";
        ::CoUninitialize();
        qlxui::UiTest::TearDown();
    }

    // The year selected in a test window for the body.
    void WithYear(const std::function<void(TestWindow&)>& fBody)
    {
        TestWindow window;
        LUMNavItem* pYear = TestWindow::ChildNamed(window.Root(), TEXT("2007-2008"));
        // A failed ASSERT leaves only this function: the body is then skipped, but the calling
        // test goes on after WithYear.
        ASSERT_NE(pYear, nullptr);
        window.Pick(pYear);
        fBody(window);
    }

    // The click is sent and not posted, so Click returns only when the button's handler is done,
    // including any dialog that the handler opened and waited for. The cast passes over other
    // items with the same title. Nothing touches the item after the message, since the click may
    // have ended the dialog.
    static void Click(QLXDlg& rDlg, HWND hWnd, const TCHAR* pCaption)
    {
        for (QLXDlgItem* p : rDlg.Items())
            if (dynamic_cast<QLXDlgButton*>(p) != nullptr && QLXString(p->Title()) == pCaption) {
                ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED), reinterpret_cast<LPARAM>(p->Handle()));
                return;
            }
        ADD_FAILURE() << "no button " << QLXTestNarrow(pCaption);
    }

    // The course item of that file name under the instructor of that label.
    static DlgCourseFileItem* Course(DlgInstructorProgramSelect& rDlg, const TCHAR* pInstructor, const TCHAR* pFile)
    {
        // The match goes by file name and not by course label, because both copies of the fixture
        // course carry the same label.
        for (DlgInstructorItem* p : rDlg.Instructors())
            if (QLXString(p->Label()) == pInstructor)
                for (DlgCourseFileItem* q : p->vChildren)
                    if (QLXWinFile::RemovePath(q->sPath.c_str()) == pFile)
                        return q;
        // The failure is recorded without stopping the test, and the caller receives null.
        ADD_FAILURE() << "no course " << QLXTestNarrow(pFile);
        return nullptr;
    }

    // Chooses the set name of that index in the box as the user does.
    static void ChooseSet(DlgInstructorProgramSelect& rDlg, HWND hWnd, const TCHAR* pName)
    {
        // CB_SETCURSEL moves the selection without notifying the parent window, so the
        // CBN_SELCHANGE that a user's choice would cause is sent by hand afterwards. An empty name
        // finds the box's empty entry.
        QLXDlgComboBox* p = rDlg.SetNames();
        const int i = p->Find(pName);
        // Find gives a negative index for an unknown name, and passing -1 on to CB_SETCURSEL would
        // clear the selection instead of failing.
        ASSERT_GE(i, 0) << QLXTestNarrow(pName);
        ::SendMessage(p->Handle(), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(p->Id(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(p->Handle()));
    }

    // One number per course in tree order, instructors left out. With Mary Jones's three courses
    // before Tom Smith's two, {0, 0, 1, 0, 1} means that the third course of the one and the
    // second of the other are ticked.
    static std::vector<int> Ticks(DlgInstructorProgramSelect& rDlg)
    {
        std::vector<int> v;
        for (DlgInstructorItem* p : rDlg.Instructors())
            for (DlgCourseFileItem* q : p->vChildren)
                v.push_back(rDlg.Tree()->CheckStateGet(q));
        return v;
    }

    // Held by pointer so that SetUp can create it after the base class is ready and TearDown can
    // drop it before COM goes. The two temporary folders below are plain members and outlast
    // TearDown.
    std::unique_ptr<DataFolder> pData;
    QLXTestTempDir dir;
    QLXTestTempDir taskLists;
    QLXString tSmith;
    QLXString tJones;
};

// A set file: one 8-bit line per entry in set order, a field with a comma
// quoted; read back whole; what would be lost or cut is refused with the old
// file kept.
TEST_F(CrossProgramTest, ASetIsSavedWholeAndReadBack)
{
    const QLXString tFolder = InstructorCourseSet::Folder();
    // The entry put in beforehand shows that ListNames empties the vector even when there is no
    // folder to read, and does not just append.
    std::vector<QLXString> vNames{TEXT("stale")};
    InstructorCourseSet::ListNames(vNames);
    EXPECT_TRUE(vNames.empty()) << "no folder yet";
    InstructorCourseSet set;
    set.Add(TEXT("Tom Smith"), TEXT("C:\\data\\2007\\smith\\30303.lum"));
    set.Add(TEXT("Mary Jones"), TEXT("C:\\data\\Welding, \"AM\"\\10101.lum"));
    // Equal to the entry before it but for letter case, in both name and path. The spelling added
    // first is the one that stays, as the saved file shows.
    set.Add(TEXT("mary jones"), TEXT("c:\\DATA\\welding, \"am\"\\10101.LUM"));
    set.Add(TEXT(""), TEXT("C:\\x.lum"));
    ASSERT_EQ(set.Count(), 3u) << "the same entry in other letter case is one entry";
    EXPECT_STREQ(set.Item(0).First(), TEXT(""));
    // The entries were added as Tom, Mary and the empty name, but the set keeps them sorted, so
    // the empty name comes first and its line starts with the comma. Only the path holding a comma
    // is quoted, with its inner quotes doubled.
    const std::string sFile = ",C:\\x.lum\r\nMary Jones,\"C:\\data\\Welding, \"\"AM\"\"\\10101.lum\"\r\n"
                              "Tom Smith,C:\\data\\2007\\smith\\30303.lum\r\n";
    {
        QLXTestBoxes boxes;
        set.Save(TEXT("Spring"));
        EXPECT_EQ(Texts(boxes), std::vector<QLXString>{});
    }
    EXPECT_EQ(QLXTestReadFile(tFolder + TEXT("\\Spring")), sFile);
    InstructorCourseSet::ListNames(vNames);
    EXPECT_EQ(vNames, std::vector<QLXString>{TEXT("Spring")}) << "no temporary file left beside it";

    InstructorCourseSet back;
    // One entry is enough to make Load ask before it replaces the set. An empty set is loaded
    // without a question, as the next test relies on.
    back.Add(TEXT("Ann"), TEXT("a.lum"));
    {
        QLXTestBoxes boxes(IDNO);
        back.Load(TEXT("Spring"));
        EXPECT_EQ(Texts(boxes), std::vector<QLXString>{TEXT("Clear Instructor Course Set And Load From File: Spring")});
        EXPECT_EQ(back.Count(), 1u) << "No keeps the set";
    }
    {
        QLXTestBoxes boxes(IDYES);
        // The lower-case name still opens the file saved as "Spring", because Windows file names
        // ignore case.
        back.Load(TEXT("spring"));
        EXPECT_EQ(boxes.Count(), 1u);
    }
    // Three and not four: the loaded entries replace "Ann" and are not added to it.
    ASSERT_EQ(back.Count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(back.Item(i).First(), set.Item(i).First());
        EXPECT_STREQ(back.Item(i).Second(), set.Item(i).Second());
    }

    // Each refusal leaves the saved file as it was.
    InstructorCourseSet wide;
    // U+0142 lies above 0xFF, so this name does not fit the 8-bit file.
    wide.Add(TEXT("Zo\x0142") TEXT("ia"), TEXT("C:\\z.lum"));
    // iAnswer is given to every box of the case. tBox is the start of the last box expected, since
    // a Yes to the overwrite question can be followed by an error box.
    struct Case {
        const char* pWhat;
        InstructorCourseSet* pSet;
        const TCHAR* pName;
        int iAnswer;
        bool bHoldOpen;
        QLXString tBox;
    } cases[] = {
        {"No to the overwrite", &back, TEXT("Spring"), IDNO, false,
         TEXT("Overwrite Existing Instructor Course Set File: Spring")},
        {"a character beyond 8 bits", &wide, TEXT("Spring"), IDYES, false,
         TEXT("Error Saving Instructor Course Set: Spring, InstructorCourseSet::Save(), Not an 8-bit text: Zo\x0142ia")},
        {"the old file cannot be replaced", &back, TEXT("Spring"), IDYES, true, TEXT("Error Saving Instructor Course Set: Spring")},
        {"a name outside the folder", &back, TEXT("..\\Spring"), IDYES, false, TEXT("Not a Legal File Name: '..\\Spring'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        QLXWinFile hold;
        // Sharing for reading only denies others writing and deleting, so Save can't put a new
        // file in the place of this one while the handle is open.
        if (c.bHoldOpen)
            hold.OpenShare((tFolder + TEXT("\\Spring")).c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL);
        QLXTestBoxes boxes(c.iAnswer);
        c.pSet->Save(c.pName);
        // Closed before the checks, so that they see the folder as Save left it. In the other
        // cases the file was never opened.
        hold.Close();
        const std::vector<QLXString> v = Texts(boxes);
        ASSERT_FALSE(v.empty());
        // Only the last box is compared, and only as far as the expected text goes, so an error
        // box may add details after the set's name.
        EXPECT_EQ(v.back().substr(0, c.tBox.size()), c.tBox);
        EXPECT_EQ(QLXTestReadFile(tFolder + TEXT("\\Spring")), sFile);
        InstructorCourseSet::ListNames(vNames);
        EXPECT_EQ(vNames, std::vector<QLXString>{TEXT("Spring")});
    }
    QLXTestBoxes boxes;
    // The set holds three entries here, yet neither call asks to clear it: the name and the
    // presence of the file are checked before the question, and a refusal keeps the set.
    back.Load(TEXT("..\\Spring"));
    back.Load(TEXT("Autumn"));
    EXPECT_EQ(Texts(boxes), (std::vector<QLXString>{TEXT("Not a Legal File Name: '..\\Spring'"),
                                                    TEXT("Instructor Course Set File Not Found: Autumn")}));
    EXPECT_EQ(back.Count(), 3u);
}

// Names beyond ASCII that the ANSI code page has come back from a set file
// as they were; a set file written elsewhere in UTF-8 reads as UTF-8.
TEST_F(CrossProgramTest, ASetOfNamesBeyondASCIIReadsBack)
{
    InstructorCourseSet set;
    std::vector<std::wstring> vNames;
    // Which of the names fit depends on the ANSI code page of the machine, so the list is filtered
    // while the test runs. The assertion after the loop stops the test if none was left to check.
    for (const std::wstring& t : QLXTestNamesBeyondASCII())
        if (QLXTestFitsANSI(t)) {
            set.Add(t.c_str(), (L"C:\\data\\Métallurgie – Sécurité\\" + t + L".lum").c_str());
            vNames.push_back(t);
        }
    ASSERT_FALSE(vNames.empty());
    {
        QLXTestBoxes boxes;
        set.Save(TEXT("Names"));
        EXPECT_EQ(Texts(boxes), std::vector<QLXString>{});
    }
    // Loads into a new, empty set, so no clear question is expected and any box is a failure. Name
    // and path are joined with "|" so that each entry is compared as one string.
    const auto fLoaded = [](const TCHAR* pName) {
        InstructorCourseSet back;
        QLXTestBoxes boxes;
        back.Load(pName);
        EXPECT_EQ(Texts(boxes), std::vector<QLXString>{});
        std::vector<std::wstring> v;
        for (size_t i = 0; i < back.Count(); ++i)
            v.push_back(std::wstring(back.Item(i).First()) + L"|" + back.Item(i).Second());
        return v;
    };
    // Taken from the set and not from the order of adding, because the set sorts its entries.
    std::vector<std::wstring> vExpect;
    for (size_t i = 0; i < set.Count(); ++i)
        vExpect.push_back(std::wstring(set.Item(i).First()) + L"|" + set.Item(i).Second());
    EXPECT_EQ(fLoaded(TEXT("Names")), vExpect);
    // Written directly and not through Save, which refuses text that does not fit 8 bits. The load
    // must therefore recognize the encoding from the bytes of the file.
    QLXTestWriteFile(InstructorCourseSet::Folder() + TEXT("\\Wide"),
                     QLXTestEncode(L"Łukasz Wiśniewski,C:\\data\\王芳.lum\r\n", QLXTestEncoding::UTF8));
    EXPECT_EQ(fLoaded(TEXT("Wide")), std::vector<std::wstring>{L"Łukasz Wiśniewski|C:\\data\\王芳.lum"});
}

// The chooser: the year's instructors and their course files; ticks saved
// as a set and shown again from the box; the empty entry unticks; the name
// shown again in other case does nothing; the two refusals.
TEST_F(CrossProgramTest, TheChooserTicksSavesAndReloadsSets)
{
    WithYear([&](TestWindow&) {
        DlgInstructorProgramSelect dlg(TEXT("Generate Cross Walk Quality Across Programs ..."), false);
        std::vector<QLXString> vTree;
        std::vector<std::vector<int>> vTicks;
        std::vector<QLXString> vBoxes;
        QLXString tTitle;
        // The same answer function is called for both dialogs. Clicking the save button inside the
        // chooser's turn opens the set-name dialog, which calls it again, so the pointer
        // comparison decides which one is being answered.
        ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
            if (pDialog != &dlg) {
                // The set-name dialog.
                auto* pName = static_cast<DlgInstructorCourseSetName*>(pDialog);
                // The spaces around the name are there to be trimmed: the chooser must end up with
                // "Spring".
                pName->NameSet(TEXT(" Spring "));
                pName->ValueSet(false);
                for (QLXDlgItem* p : pDialog->Items())
                    if (QLXString(p->Title()) == TEXT("Save"))
                        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED),
                                      reinterpret_cast<LPARAM>(p->Handle()));
                return;
            }
            tTitle = qlxui::WindowText(hWnd);
            for (DlgInstructorItem* p : dlg.Instructors()) {
                vTree.push_back(p->Label());
                EXPECT_EQ(dlg.Tree()->CheckStateGet(p), -1) << "an instructor has no box";
                for (DlgCourseFileItem* q : p->vChildren)
                    vTree.push_back(QLXString(TEXT("  ")) + q->Label());
            }
            vTicks.push_back(Ticks(dlg));
            dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Mary Jones"), TEXT("40405.lum")), 1);
            dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Tom Smith"), TEXT("40404.lum")), 1);
            // The set-name dialog has been answered and closed when this returns, so the name and
            // the box can be checked at once.
            Click(dlg, hWnd, TEXT("Save Instructor Program Set ..."));
            EXPECT_EQ(dlg.SetName(), TEXT("Spring"));
            EXPECT_EQ(dlg.SetNames()->StringCount(), 2) << "the saved name and the empty entry";
            EXPECT_EQ(qlxui::WindowText(dlg.SetNames()->Handle()), TEXT("Spring"));
            ChooseSet(dlg, hWnd, TEXT(""));
            vTicks.push_back(Ticks(dlg));
            // This tick gives the load something to replace. Once the question is answered with
            // Yes, only the two saved courses are ticked and this one is clear again.
            dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Tom Smith"), TEXT("30303.lum")), 1);
            {
                QLXTestBoxes boxes(IDYES);
                ChooseSet(dlg, hWnd, TEXT("Spring"));
                vBoxes = Texts(boxes);
            }
            vTicks.push_back(Ticks(dlg));
            dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Tom Smith"), TEXT("30303.lum")), 1);
            // "SPRING" is the name already shown, in other letter case, so nothing is loaded. The
            // extra tick of 30303 survives, where a real load would have removed it.
            dlg.LoadSet(TEXT("SPRING"));
            vTicks.push_back(Ticks(dlg));
            Click(dlg, hWnd, TEXT("Execute"));
        });
        EXPECT_EQ(dlg.Run(), 1);
        EXPECT_EQ(tTitle, TEXT("Generate Cross Walk Quality Across Programs ..."));
        EXPECT_EQ(vTree, (std::vector<QLXString>{TEXT("Mary Jones"), TEXT("  Welding I, AM - W1"),
                                                 TEXT("  Auto Body - AB2"), TEXT("  Fixture Course, FX - 40404"),
                                                 TEXT("Tom Smith"), TEXT("  Carpentry - C3"),
                                                 TEXT("  Fixture Course, FX - 40404")}));
        // The four readings are: on opening, after the empty entry, after loading "Spring", and
        // after asking for the same name again. Only the last has Tom Smith's 30303, the fourth
        // number, ticked beside the saved pair.
        EXPECT_EQ(vTicks, (std::vector<std::vector<int>>{
                              {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 0, 1, 1, 1}}));
        EXPECT_EQ(vBoxes, std::vector<QLXString>{TEXT("Clear Instructor Course Set And Load From File: Spring")});
        // The file keeps the two courses ticked when it was saved. The ticks made later change the
        // chooser's own set but not the file.
        EXPECT_EQ(QLXTestReadFile(InstructorCourseSet::Folder() + TEXT("\\Spring")),
                  QLXTestNarrow(TEXT("Mary Jones,") + tJones + TEXT("\r\nTom Smith,") + tSmith + TEXT("\r\n")));
        QLXTestBoxes boxes;
        // Validate returns false when there is nothing to object to. The count of three is the
        // saved pair plus 30303.
        EXPECT_FALSE(dlg.Validate());
        EXPECT_EQ(dlg.Set().Count(), 3u) << "Execute stores the ticks";
        EXPECT_EQ(boxes.Count(), 0u);
    });
}

// A set's name takes its sixteen characters, in the field and in the name kept.
TEST_F(CrossProgramTest, ASetNameTakesSixteenCharacters)
{
    DlgInstructorCourseSetName dlg;
    LRESULT iLimit = 0;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        // The limit can only be asked of the edit control while the dialog is open, so it is read
        // here and checked after Run.
        for (QLXDlgItem* p : dlg.Items())
            if (dynamic_cast<QLXDlgString*>(p) != nullptr)
                iLimit = ::SendMessage(p->Handle(), EM_GETLIMITTEXT, 0, 0);
        for (QLXDlgItem* p : dlg.Items())
            if (QLXString(p->Title()) == TEXT("Cancel"))
                ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED), reinterpret_cast<LPARAM>(p->Handle()));
    });
    dlg.Run();
    EXPECT_EQ(iLimit, 16);
    // Twenty characters, set from code and so not held back by the edit field. The name must cut
    // them itself to the first sixteen, "Welding and Wood".
    dlg.NameSet(TEXT("Welding and Woodwork"));
    EXPECT_EQ(QLXString(dlg.Name()), TEXT("Welding and Wood"));
    EXPECT_FALSE(dlg.Validate());
}

// Each incomplete choice is executed twice in the same dialog: once to be refused with its box,
// and once completed so that Run ends. The complete choice skips the refusal and is used for the
// picture.
TEST_F(CrossProgramTest, TheChooserRefusesAnEmptyChoiceAndStaysOpenToBeCorrected)
{
    WithYear([&](TestWindow&) {
        // bFrameworks decides whether the chooser has a framework list at all. Without one, only a
        // missing course can be refused. An empty vBoxes means that no refusal is expected.
        struct Case {
            bool bFrameworks;
            bool bTickCourse;
            bool bTickFramework;
            std::vector<QLXString> vBoxes;
        } cases[] = {
            {true, true, false, {TEXT("No Frameworks Selected")}},
            {true, false, true, {TEXT("No Courses Selected")}},
            {false, false, false, {TEXT("No Courses Selected")}},
            {true, true, true, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.bFrameworks << c.bTickCourse << c.bTickFramework);
            DlgInstructorProgramSelect dlg(TEXT("Generate Curriculum Cross Walk Across Programs ..."), c.bFrameworks);
            std::vector<QLXString> vFrameworks;
            std::vector<QLXString> vShown;
            bool bStayedOpen = false;
            ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
                if (dlg.Frameworks() != nullptr) {
                    // DisplayFields works on an array of column buffers, so a single buffer and a
                    // pointer to it are enough for the one column read here, the framework's name.
                    TCHAR a[1][4096] = {};
                    TCHAR* pp[1] = {a[0]};
                    for (int i = 0; i < dlg.Frameworks()->ItemCount(); ++i)
                        vFrameworks.push_back(dlg.Frameworks()->DisplayFields(pp, dlg.Frameworks()->Item(i), i)[0]);
                    if (c.bTickFramework)
                        ListView_SetCheckState(dlg.Frameworks()->Handle(), 0, TRUE);
                }
                if (c.bTickCourse)
                    dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Tom Smith"), TEXT("30303.lum")), 1);
                if (!(c.bFrameworks && c.bTickCourse && c.bTickFramework)) {
                    // The box says what is missing and the chooser stays open to be corrected.
                    {
                        // The inner block ends this box catcher before the second Execute, so
                        // vShown holds only what the refused attempt showed.
                        QLXTestBoxes shown;
                        Click(dlg, hWnd, TEXT("Execute"));
                        vShown = Texts(shown);
                    }
                    bStayedOpen = ::IsWindow(hWnd) && ::IsWindowVisible(hWnd) && dlg.Handle() == hWnd;
                    // Both parts are ticked whichever was missing. Ticking one that is already
                    // ticked changes nothing, so all the incomplete cases share this path.
                    if (c.bFrameworks && dlg.Frameworks() != nullptr)
                        ListView_SetCheckState(dlg.Frameworks()->Handle(), 0, TRUE);
                    dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Tom Smith"), TEXT("30303.lum")), 1);
                    Click(dlg, hWnd, TEXT("Execute"));
                    return;
                }
                // Nothing is refused in the complete case, so the flag is set by hand for the
                // check after Run that all cases share.
                bStayedOpen = true;
                // The answer comes before the dialog shows: its picture once its loop runs.
                gLater = [&dlg, hWnd] {
                    // Centred on the small test window it starts left of the screen.
                    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                    // The picture must be taken before Execute, which closes the window.
                    EXPECT_TRUE(QLXTestSaveWindowPicture(hWnd, TEXT("crossprogram_chooser.bmp")));
                    QLXTestPngFromBitmap(TEXT("crossprogram_chooser.bmp"), TEXT("crossprogram_chooser.png"));
                    Click(dlg, hWnd, TEXT("Execute"));
                };
                ::SetTimer(hWnd, 77, 300, &Later);
            });
            EXPECT_EQ(dlg.Run(), 1) << "ended by the corrected choice";
            EXPECT_EQ(vFrameworks, c.bFrameworks ? std::vector<QLXString>{TEXT("Science")} : std::vector<QLXString>{});
            EXPECT_EQ(vShown, c.vBoxes);
            EXPECT_TRUE(bStayedOpen);
            // The dialog has ended with a complete choice, so validating it once more must raise
            // no box, even in the cases that were refused at first.
            QLXTestBoxes boxes;
            EXPECT_FALSE(dlg.Validate());
            EXPECT_EQ(Texts(boxes), std::vector<QLXString>{});
            EXPECT_EQ(dlg.ChosenFrameworks().size(), c.bFrameworks ? 1u : 0u);
        }
    });
}

// Each report from its Generate command: the chooser ticks both copies of
// the cross-walk course (and the framework), "Execute", the rows the preview
// receives, its PDF, and no course file changed or left locked.
TEST_F(CrossProgramTest, EachReportGoesFromItsCommandToThePreviewAndAPdf)
{
    ReportsInstall();
    // Tom Smith's copy is open elsewhere: its lock file exists throughout.
    LUMTRAKCourse other(tSmith.c_str());
    // Taken before the first snapshot, so mBefore contains the lock file as well. Its entry is
    // removed again before the comparison at the end.
    ASSERT_TRUE(other.LockAccessRetry(0));
    std::map<QLXString, std::string> mBefore;
    Snapshot(pData->Path(), mBefore);
    Snapshot(taskLists.Path(), mBefore);
    WithYear([&](TestWindow&) {
        // Empty vRows or vSubRows are not compared here; the recent activity rows have their own
        // check further down.
        struct Case {
            DlgCommand eCommand;
            const char* pPreview;
            const TCHAR* pName;
            std::vector<std::string> vRows;
            std::vector<std::string> vSubRows;
        };
        const std::string sJones = QLXTestNarrow(tJones), sSmith = QLXTestNarrow(tSmith);
        // The first number of a sub row is that of the main row it belongs to: 2, 4 and 5 have
        // tasks. Each course gives ten sub rows. The number after the title is the stripe, which
        // alternates per element across courses: element 2 has one task per course, so it runs 1
        // then 0, while element 4 has two and runs 1, 0, 1, 0. In the quality rows the percentages
        // drop the fraction, so 5/6 gives 83%.
        const Case cases[] = {
            {DlgCommand::GenerateCurrCrossWalkCrossProgram,
             "Curriculum Cross-Walk Cross Program",
             TEXT("crossprogram_crosswalk"),
             {"0, \"Science\", \"C\", \"SCI\", \"Science\", 1", "1, \"Science\", \"H\", \"SCI.2\", \"Heat and light\", 1",
              "2, \"Science\", \"ST\", \"SCI.2.1\", \"Explain how a flame heats metal\", 1",
              "3, \"Mathematics\", \"C\", \"MTH\", \"Mathematics\", 1", "4, \"Mathematics\", \"H\", \"MTH.1\", \"Measure\", 1",
              "5, \"Mathematics\", \"ST\", \"MTH.1.1\", \"Read a ruler\", 1",
              "6, \"Mathematics\", \"ST\", \"MTH.1.2\", \"Convert units\", 1"},
             // Each task row with its assignment rows; a stripe per element running on into the second course.
             {"2, \"T\", \"5\", \"Light the torch\", 1, \"40404\", \"Fixture Course\"",
              "2, \"XI\", \"HW.3.Homework\", \"Torch sheet\", 1, \"\", \"0.25\"",
              "4, \"T\", \"1\", \"Wear goggles\", 1, \"40404\", \"Fixture Course\"",
              "4, \"XI\", \"QZ.1.1.Quiz\", \"Goggles quiz\", 1, \"\", \"1.00\"",
              "4, \"T\", \"2\", \"Clear the bench\", 0, \"40404\", \"Fixture Course\"",
              "4, \"XI\", \"QZ.1.2.Quiz\", \"Bench quiz\", 0, \"\", \"0.50\"",
              "5, \"T\", \"1\", \"Wear goggles\", 1, \"40404\", \"Fixture Course\"",
              "5, \"XI\", \"QZ.1.1.Quiz\", \"Goggles quiz\", 1, \"\", \"1.00\"",
              "5, \"T\", \"4\", \"Strike an arc\", 0, \"40404\", \"Fixture Course\"",
              "5, \"XI\", \"\", \"Weld logs ( x 2 )\", 0, \"\", \"1.00\"",
              "2, \"T\", \"5\", \"Light the torch\", 0, \"40404\", \"Fixture Course\"",
              "2, \"XI\", \"HW.3.Homework\", \"Torch sheet\", 0, \"\", \"0.25\"",
              "4, \"T\", \"1\", \"Wear goggles\", 1, \"40404\", \"Fixture Course\"",
              "4, \"XI\", \"QZ.1.1.Quiz\", \"Goggles quiz\", 1, \"\", \"1.00\"",
              "4, \"T\", \"2\", \"Clear the bench\", 0, \"40404\", \"Fixture Course\"",
              "4, \"XI\", \"QZ.1.2.Quiz\", \"Bench quiz\", 0, \"\", \"0.50\"",
              "5, \"T\", \"1\", \"Wear goggles\", 1, \"40404\", \"Fixture Course\"",
              "5, \"XI\", \"QZ.1.1.Quiz\", \"Goggles quiz\", 1, \"\", \"1.00\"",
              "5, \"T\", \"4\", \"Strike an arc\", 0, \"40404\", \"Fixture Course\"",
              "5, \"XI\", \"\", \"Weld logs ( x 2 )\", 0, \"\", \"1.00\""}},
            {DlgCommand::GenerateCrossWalkQualityCrossProgram,
             "Cross-Walk Quality",
             TEXT("crossprogram_quality"),
             {"\"Mary Jones\", \"Fixture Course, FX - 40404\", 10, \" 80% (4/5)\", 9, \" 83% (5/6)\", 3, \" 50% (1/2)\"",
              "\"Tom Smith\", \"Fixture Course, FX - 40404\", 10, \" 80% (4/5)\", 9, \" 83% (5/6)\", 3, \" 50% (1/2)\""},
             {}},
            {DlgCommand::GenerateRecentActivityCrossProgram, "Recent Activity", TEXT("crossprogram_activity"), {}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pPreview);
            // All cases use the same image path, so the file is deleted first. Otherwise a command
            // that wrote none could pass on the rows of the case before.
            const QLXString tImage = dir / TEXT("preview.rpt");
            ::DeleteFile(tImage.c_str());
            reporttest::Engine(("image " + QLXTestNarrow(tImage)).c_str());
            ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
                auto& dlg = *static_cast<DlgInstructorProgramSelect*>(pDialog);
                // The pointer is null when the chooser was opened without a framework list, so one
                // answer function serves all three commands.
                if (dlg.Frameworks() != nullptr)
                    ListView_SetCheckState(dlg.Frameworks()->Handle(), 0, TRUE);
                dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Mary Jones"), TEXT("40405.lum")), 1);
                dlg.Tree()->CheckStateSet(Course(dlg, TEXT("Tom Smith"), TEXT("40404.lum")), 1);
                Click(dlg, hWnd, TEXT("Execute"));
            });
            QLXTestBoxes boxes;
            // A thrown error is caught as a value, so the engine's image setting is reset on the
            // next line before an assertion can leave the body.
            const QLXTestError e = QLXTestCatch([&] { DlgCommandRun(c.eCommand, nullptr); });
            reporttest::Engine("image");
            ASSERT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
            EXPECT_EQ(Texts(boxes), std::vector<QLXString>{});
            HWND h = ::FindWindowA("QLXCrpePreview", c.pPreview);
            ASSERT_NE(nullptr, h) << "the command returns with the preview up";
            const std::string sImage = QLXTestReadFile(tImage);
            if (!c.vRows.empty()) {
                EXPECT_EQ(c.vRows, reporttest::ImageRows(sImage));
            }
            if (!c.vSubRows.empty()) {
                EXPECT_EQ(c.vSubRows, reporttest::SubRows(sImage, "Items"));
            }
            if (c.eCommand == DlgCommand::GenerateRecentActivityCrossProgram) {
                // The course file and its three backups while its lock file exists, each with its own counts.
                const std::string sOld = "10, 3, 3, 1, 1, 3, 4, 1, 1, 2, 1, 1, 1, 1, 1";
                const std::string sNew = "10, 3, 7, 16, 1, 3, 9, 2, 1, 5, 3, 1, 5, 1, 1";
                // Each pair is the start and the end of an expected row; what lies between is not
                // compared. Dropping the last three characters of the path, "lum", and adding
                // "00001" gives the backup's path. Mary Jones's copy has no backups, so there is
                // one row for her and four for Tom Smith.
                const std::vector<std::pair<std::string, std::string>> vWant = {
                    {"\"Mary Jones\", \"Fixture Course, FX - 40404\", \"" + sJones + "\", \"lum\"", sNew},
                    {"\"Tom Smith\", \"Fixture Course, FX - 40404\", \"" + sSmith.substr(0, sSmith.size() - 3) +
                         "00001\", \"00001\"",
                     sOld},
                    {"\"Tom Smith\", \"Fixture Course, FX - 40404\", \"" + sSmith.substr(0, sSmith.size() - 3) +
                         "00002\", \"00002\"",
                     sNew},
                    {"\"Tom Smith\", \"Fixture Course, FX - 40404\", \"" + sSmith.substr(0, sSmith.size() - 3) +
                         "00003\", \"00003\"",
                     sNew},
                    {"\"Tom Smith\", \"Fixture Course, FX - 40404\", \"" + sSmith + "\", \"lum\"", sNew},
                };
                // The backups come in the folder's own order.
                const std::vector<std::string> v = reporttest::ImageRows(sImage);
                // Stops here on a wrong number of rows, so v[0] below exists. With equal counts
                // and every expected start found, no unexpected row can hide among them.
                ASSERT_EQ(v.size(), vWant.size());
                // Only Mary Jones's row has a fixed place, the first. The others are searched for
                // by their start.
                EXPECT_EQ(v[0].substr(0, vWant[0].first.size()), vWant[0].first);
                for (const auto& [sStart, sEnd] : vWant) {
                    SCOPED_TRACE(sStart);
                    const auto it = std::find_if(v.begin(), v.end(), [&](const std::string& t) {
                        return t.compare(0, sStart.size(), sStart) == 0;
                    });
                    ASSERT_NE(it, v.end());
                    EXPECT_EQ(it->substr(it->size() - sEnd.size()), sEnd);
                }
            }
            // Its Export (the quality and inventory previews have no button; the command is the same).
            const QLXString tPdf = reporttest::TestFolder() + TEXT("\\") + c.pName + TEXT(".pdf");
            ::DeleteFile(tPdf.c_str());
            // The engine is given the target path before the button's command is sent, and the
            // setting is cleared again right after it.
            reporttest::Engine(("export " + QLXTestNarrow(tPdf)).c_str());
            // GetDlgItem gives null where the preview has no such button. The command is sent all
            // the same, with a null control handle.
            HWND hExport = ::GetDlgItem(h, 103);
            EXPECT_EQ(hExport != nullptr, c.eCommand == DlgCommand::GenerateCurrCrossWalkCrossProgram);
            ::SendMessage(h, WM_COMMAND, MAKEWPARAM(103, BN_CLICKED), reinterpret_cast<LPARAM>(hExport));
            reporttest::Engine("export");
            // rfind from position 0 can match only at the very start, so this tests for the PDF
            // header without searching the whole file.
            EXPECT_EQ(0u, QLXTestReadFile(tPdf).rfind("%PDF-1.4", 0));
            ::PostMessage(h, WM_CLOSE, 0, 0);
            // The close was only posted, so messages must be handled here for the preview to go.
            // The loop stops as soon as none is kept and gives up after 200 rounds, which the
            // check below then reports.
            for (int i = 0; i < 200 && QLXCRPEReportThread::PreviewsKept() != 0; ++i)
                QLXApp::ExecMessageAvail(50);
            EXPECT_EQ(0u, QLXCRPEReportThread::PreviewsKept());
        }
    });
    // Released before the second snapshot, so a lock file found there was left by a report or by
    // this unlock.
    other.UnlockAccess();
    std::map<QLXString, std::string> mAfter;
    Snapshot(pData->Path(), mAfter);
    Snapshot(taskLists.Path(), mAfter);
    // The lock file was present only in the first snapshot, so it is taken out there to make the
    // two maps comparable.
    mBefore.erase(LUMTRAKFile::LockPathOf(tSmith.c_str()));
    EXPECT_EQ(mBefore.size(), mAfter.size()) << "no lock file or other file left";
    // Compared as a plain truth value, so a failure does not print the bytes of every file. The
    // size check before it tells a missing or extra file from a changed one.
    EXPECT_TRUE(mBefore == mAfter) << "no course file changed";
    ReportsRemove();
}

} // namespace crossprogramtest
