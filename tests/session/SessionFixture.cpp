/*
 * Runs the real program on a data folder of sample files and works its tree, tabs, buttons and
 * boxes from outside. SetUp prepares the folder and the settings; Start then launches the program
 * and makes pTree and pCommands, which the navigation and menu steps need. Most steps end in
 * Settle, which waits for the program to rest and passes the windows still open to AnswerAll,
 * where OnBox turns a box nobody expected into a failure. Exit closes the program and drops the
 * tree and commands, and TearDown does the same for a test that stopped early.
 */
#include <commctrl.h>
#include <tchar.h>

#include "tests/session/SessionTest.h"

#include <cstdio>
#include <cstdlib>

using namespace session;

namespace {

// The folder of the test's executable, without a backslash at its end, so callers append one with
// what follows.
QLXString Here()
{
    TCHAR a[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, a, MAX_PATH);
    QLXString t = a;
    return t.substr(0, t.find_last_of(TEXT('\\')));
}

// Runs a program of the build's bin folder to its end; its exit code.
DWORD RunTool(const TCHAR* pName, const QLXString& tArguments)
{
    const QLXString tExe = Here() + TEXT("\\..\\bin\\") + pName;
    // The quotes keep a path with spaces one argument. CreateProcess may write into its command
    // line, so it gets tLine's own buffer and not a constant.
    QLXString tLine = TEXT("\"") + tExe + TEXT("\" ") + tArguments;
    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Right after the program of the row before ended, Wine may refuse a new
    // process once (error 1359), as the program's own start knows.
    for (int iTry = 0; !::CreateProcess(tExe.c_str(), tLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                        &pi);
         ++iTry) {
        const DWORD dwError = ::GetLastError();
        // The third failure (iTry 0, 1, 2) gives up. The error code is returned in place of an
        // exit code; not being 0, it fails the check in SetUp.
        if (iTry == 2)
            return dwError;
        std::printf("session: %S did not start (error %lu); trying again\n", pName, static_cast<unsigned long>(dwError));
        std::fflush(stdout);
        ::Sleep(500);
    }
    ::WaitForSingleObject(pi.hProcess, 120000);
    // If the wait ran out after two minutes, the code read here is STILL_ACTIVE (259), which the
    // caller's test for 0 rejects as well.
    DWORD dw = 0;
    ::GetExitCodeProcess(pi.hProcess, &dw);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return dw;
}

} // namespace

// With no tDataFolder the test gets a temporary folder, owned by pData; a named folder is created
// if need be and pData stays null. With bKeepData the sample is not written, so the program meets
// the files as they are.
void SessionTest::SetUp()
{
    if (tDataFolder.empty())
        pData = std::make_unique<QLXTestTempDir>();
    else
        ::CreateDirectory(tDataFolder.c_str(), nullptr);
    if (!bKeepData) {
        ASSERT_EQ(0u, RunTool(TEXT("lumsample.exe"), TEXT("\"") + DataFolder() + TEXT("\"")))
            << "the sample writer writes the sample";
    }
    pSettings = std::make_unique<SettingsPointed>(DataFolder(), DataFolder() + TEXT("\\TaskList"));
}

void SessionTest::TearDown()
{
    // Exit leaves pProgram in place, so after a normal end Wait(0) gives the exit code and this is
    // skipped. Only a program still running is answered and closed here.
    if (pProgram != nullptr && pProgram->Wait(0) == STILL_ACTIVE) {
        AnswerAll();
        Exit();
    }
    // The order matters: commands and tree were made on *pProgram and go before it, the settings
    // and the data folder after the program that uses them.
    pCommands.reset();
    pTree.reset();
    pProgram.reset();
    pSettings.reset();
    pData.reset();
}

bool SessionTest::Start()
{
    // The menu ids stay those of the first run.
    std::unique_ptr<Commands> pKnown = std::move(pCommands);
    pTree.reset();
    pProgram = std::make_unique<Program>(Here() + TEXT("\\..\\bin\\LUMTRAKW.exe"), TEXT("LUMTRAK-DW: "),
                                         tStartArguments.c_str());
    hMain = pProgram->Main();
    if (hMain == nullptr) {
        ADD_FAILURE() << "the main window does not show";
        return false;
    }
    // The splash shows once the main window has, from a thread of its own
    // (a second or more later on a busy machine), and goes by itself 14 s
    // after: wait to see it, then for it to go, so no row counts it as a box,
    // nor what it covers of the main window as unpainted.
    if (bWaitSplash) {
        // Two ways out before the 40 s limit: the splash was seen and has gone, or 10 s passed
        // without it. Seen at 2 s and gone at 16 s, it ends the loop at about 16 s. The unsigned
        // difference stays right when the tick count wraps.
        bool bSeen = false;
        for (const DWORD dwStart = ::GetTickCount(); ::GetTickCount() - dwStart < 40000; ::Sleep(50)) {
            const bool bShows = pProgram->Window(TEXT("LUMTRAK Splash"), 0) != nullptr;
            bSeen = bSeen || bShows;
            if (!bShows && (bSeen || ::GetTickCount() - dwStart > 10000))
                break;
        }
    }
    Rest("the start");
    HWND hTreeView = nullptr;
    for (HWND c : Children(hMain, TEXT("tree"), false))
        hTreeView = c;
    if (hTreeView == nullptr) {
        QLXString t;
        for (HWND c : Children(hMain, nullptr, false))
            t += ClassOf(c) + TEXT(" ");
        ADD_FAILURE() << "the main window has no tree: " << WindowText(hMain) << ": " << t;
        return false;
    }
    pTree = std::make_unique<Tree>(*pProgram, hTreeView);
    pCommands = std::make_unique<Commands>(*pProgram, hMain, pKnown.get());
    // Boxes of the start are answered only here, once pTree and pCommands exist; Rest above leaves
    // them open.
    AnswerAll();
    return true;
}

void SessionTest::Exit()
{
    if (pProgram == nullptr)
        return;
    if (pCommands != nullptr && pCommands->MenuId(TEXT("Exit LUMTRAK Application")) != 0)
        pCommands->Menu(TEXT("Exit LUMTRAK Application"));
    else
        ::PostMessage(hMain, WM_CLOSE, 0, 0);
    // Closing can bring up boxes of its own, so they are answered between waits of 200 ms, for up
    // to 20 s. A program that still runs then leaves STILL_ACTIVE in dw and fails the check for 0.
    const DWORD dwStart = ::GetTickCount();
    DWORD dw = STILL_ACTIVE;
    while ((dw = pProgram->Wait(200)) == STILL_ACTIVE && ::GetTickCount() - dwStart < 20000)
        AnswerAll();
    EXPECT_EQ(0u, dw) << "the program ends cleanly";
    pCommands.reset();
    pTree.reset();
    hMain = nullptr;
}

// The labels Go follows, starting below the tree's root: year, instructor, course, then vBelow.
// With {"Students"} below, the path has four labels.
std::vector<QLXString> SessionTest::Course(const TCHAR* pInstructor, const TCHAR* pCourse,
                                           const std::vector<QLXString>& vBelow)
{
    std::vector<QLXString> v = {sample::kYear, pInstructor, pCourse};
    v.insert(v.end(), vBelow.begin(), vBelow.end());
    return v;
}

// Follows the labels down from the root, which the path does not name, and selects the last node.
// A missing label records a failure and returns null, so callers test the result before using it.
HTREEITEM SessionTest::Go(const std::vector<QLXString>& vPath)
{
    HTREEITEM h = pTree->Root();
    if (h == nullptr) {
        ADD_FAILURE() << "the tree is empty";
        return nullptr;
    }
    QLXString tWay;
    for (const QLXString& t : vPath) {
        // Extended before the search, so the failure message ends with the label that was not
        // found.
        tWay += TEXT(" > ") + t;
        // A node fills its children when it is first selected.
        HTREEITEM c = pTree->Child(h, t, 0);
        if (c == nullptr) {
            pTree->Select(h);
            Settle();
            c = pTree->Child(h, t);
        }
        if (c == nullptr) {
            ADD_FAILURE() << "no node" << tWay;
            return nullptr;
        }
        h = c;
    }
    // Rest, not Settle: a box that this selection brings up stays open for the caller to expect.
    pTree->Select(h);
    Rest(("the selection of" + QLXTestNarrow(tWay)).c_str());
    return h;
}

// For each tab control the selected caption comes first, then the others after "|"; controls are
// parted by ";". Tabs A and B with B selected read "B|A". With nothing selected the text starts
// with "|".
QLXString SessionTest::ShownPanes() const
{
    QLXString t;
    for (HWND hTab : Children(hMain, TEXT("tabctrl"))) {
        int iSelected = -1;
        const std::vector<QLXString> v = TabCaptions(*pProgram, hTab, &iSelected);
        if (iSelected >= 0 && iSelected < static_cast<int>(v.size()))
            t += v[static_cast<size_t>(iSelected)];
        for (size_t i = 0; i < v.size(); ++i)
            if (static_cast<int>(i) != iSelected)
                t += TEXT("|") + v[i];
        t += TEXT(";");
    }
    return t.empty() ? QLXString(TEXT("(none)")) : t.substr(0, t.size() - 1);
}

HWND SessionTest::PaneTab() const
{
    const std::vector<HWND> v = Children(hMain, TEXT("tabctrl"));
    return v.empty() ? nullptr : v.front();
}

void SessionTest::ChooseTab(const QLXString& tCaption)
{
    HWND hTab = PaneTab();
    if (hTab == nullptr || !ClickTab(*pProgram, hTab, tCaption))
        ADD_FAILURE() << "no tab \"" << tCaption << "\" in " << ShownPanes();
    Settle();
}

// The pane's controls are the main window's own children, not the tab's, so they are picked by
// their top left corner, with 40 pixels allowed to the left. For a tab from 300 to 900, a control
// at 265 counts and one at 255 does not.
std::vector<HWND> SessionTest::PaneControls() const
{
    std::vector<HWND> v;
    HWND hTab = PaneTab();
    if (hTab == nullptr)
        return v;
    const RECT rTab = RectOf(hTab);
    for (HWND c : Children(hMain)) {
        const RECT r = RectOf(c);
        if (c != hTab && ::GetParent(c) == hMain && r.left >= rTab.left - 40 && r.top >= rTab.top &&
            r.left < rTab.right && r.top < rTab.bottom)
            v.push_back(c);
    }
    return v;
}

// Settle would answer a box the press brings up, so a test that wants to meet the box clicks the
// button itself and calls Expect.
void SessionTest::Press(const QLXString& tCaption)
{
    HWND h = ChildByText(hMain, tCaption, TEXT("button"));
    if (h == nullptr) {
        ADD_FAILURE() << "no button \"" << tCaption << "\" in " << ShownPanes();
        return;
    }
    Click(h);
    Settle();
}

HWND SessionTest::Field(const QLXString& tLabel, const TCHAR* pClass) const
{
    return ControlByLabel(hMain, tLabel, pClass);
}

// Looks for tWhat as a part of the caption or the text and leaves boxes that do not match alone.
// The windows are looked through at least once, even with iMs 0. On a timeout it records a failure
// and returns an empty Box.
Box SessionTest::Expect(const QLXString& tWhat, const QLXString& tButton, DWORD iMs)
{
    const DWORD dwStart = ::GetTickCount();
    do {
        for (HWND h : pProgram->Others()) {
            // Read before the click, so the caller can still check the words after the window has
            // gone.
            Box b = pProgram->Read(h);
            if (b.tCaption.find(tWhat) == QLXString::npos && b.tText.find(tWhat) == QLXString::npos)
                continue;
            HWND hButton = ChildByText(h, tButton, TEXT("Button"));
            if (hButton != nullptr)
                Click(hButton);
            else
                ADD_FAILURE() << "the box " << b.Describe() << " has no button " << tButton;
            pProgram->Idle();
            return b;
        }
        ::Sleep(100);
    } while (::GetTickCount() - dwStart < iMs);
    ADD_FAILURE() << "no box says \"" << tWhat << "\"";
    return {};
}

void SessionTest::AnswerAll()
{
    if (pProgram == nullptr)
        return;
    // An answer can bring up the next box, so the windows are listed afresh each round; ten rounds
    // bound a box that keeps coming back.
    for (int iRound = 0; iRound < 10; ++iRound) {
        const std::vector<HWND> v = pProgram->Others();
        bool bAny = false;
        for (HWND h : v) {
            // The splash goes by itself, in its own time; so does a window
            // without buttons (a progress window whose bar is not made yet)
            // or one titled as the file layer's progress windows are.  A box
            // with buttons is answered at once.
            const QLXString tTitle = WindowText(h);
            if (ClassIs(h, TEXT("tooltips")) || tTitle == TEXT("LUMTRAK Splash"))
                continue;
            // A window the test works with over several steps, such as the find window, has to
            // outlast each Settle.
            if (!tKeptOpen.empty() && tTitle == tKeptOpen)
                continue;
            // "Reading ..." may pass, "Reading..." may not, as the blank belongs to the ending.
            // The size test keeps size() - 4 from wrapping on a short title.
            const bool bMayPass = Children(h, TEXT("button"), false).empty() ||
                                  (tTitle.size() > 4 && tTitle.compare(tTitle.size() - 4, 4, TEXT(" ...")) == 0);
            if (pProgram->IsProgress(h) || (bMayPass && pProgram->IsPassing(h)))
                continue;
            const Box b = pProgram->Read(h);
            // A window gone while it was read asks nothing.
            if (!::IsWindow(h) || b.tClass.empty())
                continue;
            if (b.tCaption == TEXT("LUMTRAK Splash"))
                continue;
            bAny = true;
            const QLXString tAnswer = OnBox(b);
            HWND hButton = tAnswer.empty() ? nullptr : ChildByText(h, tAnswer, TEXT("Button"));
            // Used when OnBox names no button or one the box lacks. The refusing buttons come
            // first: a box with Yes, No and Cancel gets No.
            for (const TCHAR* p : {TEXT("No"), TEXT("Cancel"), TEXT("OK"), TEXT("Close")})
                if (hButton == nullptr)
                    hButton = ChildByText(h, p, TEXT("Button"));
            if (hButton != nullptr)
                Click(hButton);
            else
                ::PostMessage(h, WM_CLOSE, 0, 0);
        }
        if (!bAny)
            return;
        pProgram->Idle(3000);
    }
}

// The empty answer lets AnswerAll fall back on its own order of buttons, so the program can go on
// after the failure is recorded.
QLXString SessionTest::OnBox(const Box& rBox)
{
    ADD_FAILURE() << "unexpected box " << rBox.Describe();
    return QLXString();
}

void SessionTest::Settle()
{
    // A progress window runs a loop of its own: the program is idle only
    // when it has gone.
    bool bRested = Rest("the last step");
    // Up to 300 rounds with 100 ms between them, about 30 s beside the time spent in Rest. A
    // failed Rest ends the loop, but the open boxes are answered all the same.
    for (int i = 0; bRested && i < 300; ++i) {
        bool bProgress = false;
        for (HWND h : pProgram->Others())
            bProgress = bProgress || pProgram->IsProgress(h);
        if (!bProgress)
            break;
        ::Sleep(100);
        bRested = Rest("the last step");
    }
    AnswerAll();
}

// False without a recorded failure when there is no program or it has ended; only a running
// program that stays busy is reported, with the windows it shows.
bool SessionTest::Rest(const char* pAfter, DWORD iMs)
{
    if (pProgram == nullptr || pProgram->Wait(0) != STILL_ACTIVE)
        return false;
    const double dStart = NowMs();
    if (pProgram->Idle(iMs))
        return true;
    QLXString tShown;
    for (HWND h : pProgram->Others())
        tShown += TEXT(" \"") + WindowText(h) + TEXT("\"");
    ADD_FAILURE() << "the program did not come to rest within " << static_cast<int>((NowMs() - dStart) / 1000)
                  << " s after " << pAfter << " (its other windows:" << (tShown.empty() ? TEXT(" none") : tShown)
                  << ")";
    return false;
}

void SessionTest::SettingsStayOurs()
{
    TCHAR a[1024] = {};
    // In bytes, one character short of the array, so the text ends in a zero even if the stored
    // value has none. If the key does not open, the text stays empty and the comparison fails.
    DWORD n = sizeof(a) - sizeof(TCHAR);
    HKEY hKey = nullptr;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        ::RegQueryValueEx(hKey, TEXT("PathToFiles"), nullptr, nullptr, reinterpret_cast<BYTE*>(a), &n);
        ::RegCloseKey(hKey);
    }
    EXPECT_EQ(DataFolder(), QLXString(a)) << "the settings point at another data folder";
}

void SessionTest::CourseSaved(const TCHAR* pInstructor, const TCHAR* pFile)
{
    const QLXString tCourse = CoursePath(pInstructor, pFile);
    // For 20102.lum the base is 20102, and the pattern 20102.t* finds 20102.tmp as well as
    // 20102.t0.
    const QLXString tBase = tCourse.substr(0, tCourse.find_last_of(TEXT('.')));
    // A save writes <course>.tmp (or .t0, .t1, ...) and moves it into place.
    auto left = [&] {
        QLXString t;
        WIN32_FIND_DATA fd{};
        HANDLE h = ::FindFirstFile((tBase + TEXT(".t*")).c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                t += QLXString(TEXT(" ")) + fd.cFileName;
            while (::FindNextFile(h, &fd));
            ::FindClose(h);
        }
        return t;
    };
    // Waits up to 30 s for both signs of a finished save, the course file in place and no
    // temporary file; the checks below then judge what is there.
    for (int i = 0; i < 300 && (!left().empty() || !QLXTestFileExists(tCourse)); ++i)
        ::Sleep(100);
    EXPECT_TRUE(QLXTestFileExists(tCourse)) << "the course file is missing: " << tCourse;
    EXPECT_EQ(TEXT(""), left()) << "a save's temporary file is left beside " << tCourse;
}

void SessionTest::Picture(const TCHAR* pName) const
{
    PictureOf(hMain, pName);
}

void SessionTest::PictureOf(HWND h, const TCHAR* pName) const
{
    // The qualifier is needed: inside the class, the member Picture hides the function of the
    // namespace.
    session::Picture(h, Here() + TEXT("\\session"), pName);
}

// Compares the centres, with a tenth of the main window's size as slack: over a window of 1000 by
// 700 they may lie 100 and 70 pixels apart.
bool SessionTest::CentredOverMain(HWND h) const
{
    RECT rMain{}, r{};
    if (hMain == nullptr || !::GetWindowRect(hMain, &rMain) || !::GetWindowRect(h, &r))
        return false;
    const int iSlackX = (rMain.right - rMain.left) / 10, iSlackY = (rMain.bottom - rMain.top) / 10;
    const int dx = std::abs((r.left + r.right) / 2 - (rMain.left + rMain.right) / 2);
    const int dy = std::abs((r.top + r.bottom) / 2 - (rMain.top + rMain.bottom) / 2);
    return dx <= iSlackX && dy <= iSlackY;
}

// CoursePath("smith", "20102.lum") is \2026\smith\20102.lum in the data folder; the year's folder
// is fixed.
QLXString SessionTest::CoursePath(const TCHAR* pInstructor, const TCHAR* pFile) const
{
    return DataFolder() + TEXT("\\2026\\") + pInstructor + TEXT("\\") + pFile;
}

// True means that the name was set and Save was pressed, not that the file is written; a question
// the dialog then asks is left to the caller.
bool SessionTest::SaveAs(const TCHAR* pCaption, const QLXString& tPath)
{
    HWND hSave = pProgram->Window(pCaption);
    if (hSave == nullptr) {
        ADD_FAILURE() << "the save dialog \"" << pCaption << "\" does not show";
        return false;
    }
    // The file name goes into the dialog's name field (edt1, or the combo box
    // cmb13 of the explorer style), then Save (IDOK).
    HWND hName = ::GetDlgItem(hSave, 0x480);
    if (hName == nullptr)
        hName = ::GetDlgItem(hSave, 0x47c);
    if (hName == nullptr) {
        ADD_FAILURE() << "the save dialog has no name field";
        return false;
    }
    // The system carries the text of WM_SETTEXT into the other process, so no memory has to be set
    // up there. Save is posted, since a sent message would hold the test while a box it opens
    // waits for an answer.
    DWORD_PTR r = 0;
    ::SendMessageTimeout(hName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tPath.c_str()), SMTO_NORMAL, 5000, &r);
    ::PostMessage(hSave, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
}
