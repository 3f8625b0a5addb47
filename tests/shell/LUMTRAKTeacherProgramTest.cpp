// LUMTRAK.exe itself, as a new user starts it over an empty course folder
// (its demonstration courses come from the build's bin\Data), and started on
// a course file kept elsewhere: that file alone, and the question where it
// goes when the program ends.  Pictures: teacher_main.png,
// teacher_selected_file.png and teacher_file_location.png beside the tests.
#include <commctrl.h>

#include <set>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKFile.h"
#include "shell/services/LUMTRAKDemoCourses.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/shell/LUMTRAKProgramDriver.h"

namespace teacherprogramtest {

using namespace lumtrakprogramtest;

QLXString BinFolder()
{
    return QLXApp::Directory() + TEXT("\\..\\bin");
}

bool DemoCoursesPresent()
{
    for (const TCHAR* p : kLUMTRAKDemoCourses)
        if (!QLXWinFile::Exists((BinFolder() + TEXT("\\Data\\") + p).c_str()))
            return false;
    return true;
}

// The sample writer fills bin\Data when it lacks a course.
bool DemoCoursesReady()
{
    if (DemoCoursesPresent())
        return true;
    QLXTestTempDir sample;
    const QLXString tExe = BinFolder() + TEXT("\\lumsample.exe");
    QLXString tLine = TEXT("\"") + tExe + TEXT("\" \"") + sample.Path() + TEXT("\"");
    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcess(tExe.c_str(), tLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    ::WaitForSingleObject(pi.hProcess, 120000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return DemoCoursesPresent();
}

// A child window of hParent whose text is pText (null: the first with text)
// and, unless pClass is null, whose class is pClass.
HWND ChildWithText(HWND hParent, const TCHAR* pText, const TCHAR* pClass)
{
    struct Find {
        const TCHAR* pText;
        const TCHAR* pClass;
        HWND hFound;
    } f{pText, pClass, nullptr};
    ::EnumChildWindows(
        hParent,
        [](HWND h, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<Find*>(l);
            TCHAR t[512] = {};
            TCHAR c[64] = {};
            ::GetWindowText(h, t, 512);
            ::GetClassName(h, c, 64);
            if ((p->pClass == nullptr || lstrcmpi(c, p->pClass) == 0) &&
                (p->pText != nullptr ? _tcscmp(t, p->pText) == 0 : t[0] != 0)) {
                p->hFound = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.hFound;
}

// The message box's text; OK ends it.
QLXString BoxTextAndOk(HWND hBox)
{
    const QLXString t = WindowTitle(ChildWithText(hBox, nullptr, TEXT("Static")));
    ::PostMessage(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return t;
}

// The splash goes after a few seconds; pictures wait for it.
void SplashGone(const Program& p)
{
    for (int i = 0; i < 100 && p.Window(TEXT("LUMTRAK Splash"), 0) != nullptr; ++i)
        ::Sleep(100);
}

std::vector<QLXString> ChildLabels(const RemoteTree& tree, HWND hTree, HTREEITEM hParent)
{
    std::vector<QLXString> v;
    for (HTREEITEM h = TreeView_GetChild(hTree, hParent); h != nullptr; h = TreeView_GetNextSibling(hTree, h))
        v.push_back(tree.Label(h));
    return v;
}

class TeacherProgramTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        QLXWinFile::CreateDirectory(Courses().c_str());
        QLXWinFile::CreateDirectory(Elsewhere().c_str());
        pSettings = std::make_unique<SettingsPointed>(Courses());
    }
    void TearDown() override
    {
        pSettings.reset();
        qlxui::UiTest::TearDown();
    }
    QLXString Courses() const { return dir / TEXT("courses"); }
    QLXString Elsewhere() const { return dir / TEXT("elsewhere"); }

    QLXTestTempDir dir;
    std::unique_ptr<SettingsPointed> pSettings;
};

} // namespace teacherprogramtest

using namespace teacherprogramtest;

// The session tests start a sample writer each, at once, over one bin\Data:
// every run ends well and leaves each demonstration course whole, once.
TEST(SampleWriter, RunsAtOnceBesideOneDataFolderAndEachEndsWell)
{
    QLXTestTempDir bin;
    const QLXString tExe = bin / TEXT("lumsample.exe");
    ASSERT_TRUE(::CopyFile((BinFolder() + TEXT("\\lumsample.exe")).c_str(), tExe.c_str(), FALSE));
    constexpr int kRuns = 4;
    std::vector<PROCESS_INFORMATION> vRuns;
    for (int i = 0; i < kRuns; ++i) {
        const QLXString tFolder = bin / (TEXT("sample") + std::to_wstring(i));
        QLXString tLine = TEXT("\"") + tExe + TEXT("\" \"") + tFolder + TEXT("\"");
        STARTUPINFO si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(::CreateProcess(tExe.c_str(), tLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ::CloseHandle(pi.hThread);
        vRuns.push_back(pi);
    }
    for (const PROCESS_INFORMATION& pi : vRuns) {
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi.hProcess, 120000));
        DWORD dw = 1;
        ::GetExitCodeProcess(pi.hProcess, &dw);
        EXPECT_EQ(0u, dw) << "a sample writer's exit code";
        ::CloseHandle(pi.hProcess);
    }
    std::set<QLXString> sLeft;
    WIN32_FIND_DATA fd{};
    HANDLE h = ::FindFirstFile((bin / TEXT("Data\\*")).c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    do {
        if (_tcscmp(fd.cFileName, TEXT(".")) != 0 && _tcscmp(fd.cFileName, TEXT("..")) != 0)
            sLeft.insert(fd.cFileName);
    } while (::FindNextFile(h, &fd));
    ::FindClose(h);
    EXPECT_EQ(std::set<QLXString>(std::begin(kLUMTRAKDemoCourses), std::end(kLUMTRAKDemoCourses)), sLeft);
    for (const TCHAR* p : kLUMTRAKDemoCourses) {
        LUMTRAKCourse c((bin / (QLXString(TEXT("Data\\")) + p)).c_str());
        c.ShowProgressSet(false);
        EXPECT_NO_THROW(c.Load(false, true)) << p;
        EXPECT_NE(0u, c.hdr.Course.uRecordId) << p;
    }
}

TEST_F(TeacherProgramTest, ANewUserGetsTheDemoCoursesAndACourseFileOpensAloneAndIsOfferedAPlace)
{
    ASSERT_TRUE(DemoCoursesReady()) << "bin\\Data";
    {
        Program p(TEXT(""), TEXT("LUMTRAK.exe"));
        HWND hBox = p.Window(TEXT("LUMTrak Information"));
        ASSERT_NE(nullptr, hBox);
        EXPECT_EQ(TEXT("4 Demo Course(s) Installed"), BoxTextAndOk(hBox));
        HWND hMain = p.Window(TEXT("LUMTRAK: "));
        ASSERT_NE(nullptr, hMain);
        EXPECT_EQ(TEXT("LUMTRAK: Learner Unit Mastery Tracking Record"), WindowTitle(hMain));
        HWND hBar = ::FindWindowEx(hMain, nullptr, TOOLBARCLASSNAME, nullptr);
        EXPECT_EQ(7, ::SendMessage(hBar, TB_BUTTONCOUNT, 0, 0)) << "no Find button";
        HWND hTree = TreeOf(hMain);
        RemoteTree tree(p.Process(), hTree);
        HTREEITEM hRoot = tree.Root();
        ASSERT_NE(nullptr, hRoot);
        EXPECT_EQ(TEXT("Course List"), tree.Label(hRoot));
        EXPECT_NE(nullptr, tree.Child(hRoot, TEXT("New Course ...")));
        EXPECT_EQ((std::vector<QLXString>{TEXT("Automotive Technology - 26789"), TEXT("Culinary Arts - 07110"),
                                          TEXT("Health Science - 62312"), TEXT("Introduction to Technology - 12"),
                                          TEXT("New Course ...")}),
                  ChildLabels(tree, hTree, hRoot));
        for (const TCHAR* pName : kLUMTRAKDemoCourses)
            EXPECT_TRUE(QLXTestFileExists(Courses() + TEXT("\\") + pName)) << QLXTestNarrow(pName);
        SplashGone(p);
        tree.Select(hRoot);
        lumnavtest::PictureKeep(hMain, TEXT("teacher_main"));
        ChooseExit(hMain);
        EXPECT_EQ(0u, p.Wait(20000));
    }
    // every installed course has a key of its own, by which the handheld pairs courses
    {
        std::set<uint32_t> setKeys;
        for (const TCHAR* pName : kLUMTRAKDemoCourses) {
            LUMTRAKCourse c((Courses() + TEXT("\\") + pName).c_str());
            c.ShowProgressSet(false);
            c.Load(false, true);
            setKeys.insert(c.hdr.Course.uRecordId);
        }
        EXPECT_EQ(4u, setKeys.size());
        EXPECT_EQ(0u, setKeys.count(0));
    }

    const QLXString tFile = Elsewhere() + TEXT("\\20202.lum");
    lumnavtest::CourseWrite(tFile, lumnavtest::Courses()[1]);
    Program p((TEXT("\"") + tFile + TEXT("\"")).c_str(), TEXT("LUMTRAK.exe"));
    HWND hMain = p.Window(TEXT("LUMTRAK: Auto Body"));
    ASSERT_NE(nullptr, hMain) << "the course is open; the demonstration courses were there already";
    EXPECT_EQ(TEXT("LUMTRAK: Auto Body - AB2"), WindowTitle(hMain));
    HWND hTree = TreeOf(hMain);
    RemoteTree tree(p.Process(), hTree);
    HTREEITEM hRoot = tree.Root();
    ASSERT_NE(nullptr, hRoot);
    EXPECT_EQ(TEXT("Selected File"), tree.Label(hRoot));
    EXPECT_EQ(std::vector<QLXString>{TEXT("Auto Body - AB2")}, ChildLabels(tree, hTree, hRoot));
    HWND hBar = ::FindWindowEx(hMain, nullptr, TOOLBARCLASSNAME, nullptr);
    // Save, Print and New take the command ids 0, 1 and 2.
    EXPECT_EQ(0, ::SendMessage(hBar, TB_ISBUTTONENABLED, 2, 0)) << "New is not allowed";
    EXPECT_TRUE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tFile.c_str()).c_str())) << "opened and locked";
    SplashGone(p);
    lumnavtest::PictureKeep(hMain, TEXT("teacher_selected_file"));

    ChooseExit(hMain);
    HWND hAsk = p.Window(TEXT("LUMTRAK File Location"));
    ASSERT_NE(nullptr, hAsk);
    lumnavtest::PictureKeep(hAsk, TEXT("teacher_file_location"));
    HWND hStore = ChildWithText(hAsk, TEXT("    Store File with Classes   "), nullptr);
    ASSERT_NE(nullptr, hStore);
    ::PostMessage(hAsk, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hStore), BN_CLICKED), reinterpret_cast<LPARAM>(hStore));
    HWND hMoved = p.Window(TEXT("LUMTrak Information"));
    ASSERT_NE(nullptr, hMoved);
    const QLXString tMoved = Courses() + TEXT("\\20202.lum");
    EXPECT_EQ(TEXT("File Has Been Successfully Moved: '") + tMoved + TEXT("' <- '") + tFile + TEXT("'"),
              BoxTextAndOk(hMoved));
    EXPECT_EQ(0u, p.Wait(20000)) << "the program ends";
    EXPECT_TRUE(QLXTestFileExists(tMoved));
    EXPECT_FALSE(QLXTestFileExists(tFile));
}

// The question where the file goes, closed by its close box (or Alt+F4),
// is Cancel: asked once, the file left where it is, and the program ends;
// whether the program was ended by File > Exit or by its own close box.
TEST_F(TeacherProgramTest, TheFileLocationQuestionClosedByItsCloseBoxIsAskedOnceAndLeavesTheFile)
{
    ASSERT_TRUE(DemoCoursesReady()) << "bin\\Data";
    {
        // The demonstration courses installed once, so no box comes first.
        Program p(TEXT(""), TEXT("LUMTRAK.exe"));
        HWND hBox = p.Window(TEXT("LUMTrak Information"));
        ASSERT_NE(nullptr, hBox);
        BoxTextAndOk(hBox);
        HWND hMain = p.Window(TEXT("LUMTRAK: "));
        ASSERT_NE(nullptr, hMain);
        ChooseExit(hMain);
        ASSERT_EQ(0u, p.Wait(20000));
    }
    struct Case {
        const char* pName;
        bool bMainCloseBox; // the program ended by its own close box, else File > Exit
        UINT uClose;        // how the question is closed: its close box, or WM_CLOSE (Alt+F4)
    };
    const Case cases[] = {
        {"File > Exit, the question's close box", false, WM_SYSCOMMAND},
        {"main close box, the question's close box", true, WM_SYSCOMMAND},
        {"File > Exit, Alt+F4 on the question", false, WM_CLOSE},
    };
    const QLXString tFile = Elsewhere() + TEXT("\\Łukasz Wiśniewski.lum");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        lumnavtest::CourseWrite(tFile, lumnavtest::Courses()[1]);
        Program p((TEXT("\"") + tFile + TEXT("\"")).c_str(), TEXT("LUMTRAK.exe"));
        HWND hMain = p.Window(TEXT("LUMTRAK: Auto Body"));
        ASSERT_NE(nullptr, hMain);
        SplashGone(p);
        if (c.bMainCloseBox)
            ::PostMessage(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            ChooseExit(hMain);
        // Every question and box that comes is answered as the user would,
        // until the program has ended (or 30 s have passed).
        int iAsked = 0;
        std::vector<QLXString> vBoxes;
        const DWORD dwStart = ::GetTickCount();
        while (p.Wait(0) == STILL_ACTIVE && ::GetTickCount() - dwStart < 30000) {
            if (HWND hAsk = p.Window(TEXT("LUMTRAK File Location"), 0)) {
                if (iAsked++ == 0)
                    lumnavtest::PictureKeep(hAsk, TEXT("teacher_file_location_closing"));
                if (c.uClose == WM_SYSCOMMAND)
                    ::PostMessage(hAsk, WM_SYSCOMMAND, SC_CLOSE, 0);
                else
                    ::PostMessage(hAsk, WM_CLOSE, 0, 0);
                // The same window is not counted twice while it goes.
                for (int i = 0; i < 50 && ::IsWindow(hAsk) && ::IsWindowVisible(hAsk); ++i)
                    ::Sleep(100);
                if (iAsked > 5)
                    break;
                continue;
            }
            if (HWND hBox = p.Window(TEXT("LUMTrak"), 0)) {
                vBoxes.push_back(WindowTitle(hBox) + TEXT(": ") + BoxTextAndOk(hBox));
                for (int i = 0; i < 50 && ::IsWindow(hBox) && ::IsWindowVisible(hBox); ++i)
                    ::Sleep(100);
                continue;
            }
            ::Sleep(100);
        }
        EXPECT_EQ(1, iAsked) << "the close box is Cancel, once";
        EXPECT_EQ(0u, p.Wait(20000)) << "the program ends";
        EXPECT_EQ(std::vector<QLXString>{}, vBoxes) << "nothing else asked or said";
        EXPECT_TRUE(QLXTestFileExists(tFile)) << "the file stays where it is";
        EXPECT_FALSE(QLXTestFileExists(Courses() + TEXT("\\Łukasz Wiśniewski.lum")));
        EXPECT_FALSE(QLXWinFile::Exists(LUMTRAKFile::LockPathOf(tFile.c_str()).c_str()));
    }
}
