/*
 * Checks the file and folder dialogs in two ways: with fakes put in place of the system's calls,
 * and with the real windows driven from a helper thread. A fake notes what it was asked and
 * answers from variables the test sets before the call. With a real dialog the test's thread is
 * held inside the call, so a driver made beforehand finds the window by thread and class, cancels
 * it, and is joined at the end of its scope. Guards put back the seam and the current folder,
 * which outlast a single test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXWin.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// What the fake dialog saw, and what it answers.
struct Seen {
    DWORD lStructSize = 0;
    // Names and patterns in turn, as they stand in the filter.
    std::vector<QLXString> vFilter;
    DWORD dwFlags = 0;
    QLXString tDefExt;
    DWORD nMaxFile = 0;
    QLXString tInitial;
    bool bTitle = false;
};
Seen tSeen;
// FALSE plays the user's Cancel; TRUE hands back tAnswerName.
BOOL bAnswer = FALSE;
QLXString tAnswerName;
QLXString tWanderTo; // the folder the "user" browses to

BOOL Fake(OPENFILENAME* p)
{
    // Starts from a fresh record, so nothing from the case before can satisfy a check.
    tSeen = Seen();
    tSeen.lStructSize = p->lStructSize;
    // The filter is a run of null-ended strings closed by an empty one, so each step skips a
    // string and its null. "Pictures\0*.gif\0\0" gives two entries.
    for (const TCHAR* f = p->lpstrFilter; f && *f; f += _tcslen(f) + 1)
        tSeen.vFilter.push_back(f);
    tSeen.dwFlags = p->Flags;
    tSeen.tDefExt = p->lpstrDefExt ? p->lpstrDefExt : TEXT("");
    tSeen.nMaxFile = p->nMaxFile;
    // Read before the answer is written, since the same buffer carries the initial name in and the
    // chosen name out.
    tSeen.tInitial = p->lpstrFile;
    tSeen.bTitle = p->lpstrTitle != nullptr;
    // A real dialog can change the process's folder while the user browses, even when it is then
    // cancelled, so this happens before the answer is looked at.
    if (!tWanderTo.empty())
        SetCurrentDirectory(tWanderTo.c_str());
    if (bAnswer)
        _tcscpy(p->lpstrFile, tAnswerName.c_str());
    return bAnswer;
}

struct SeamGuard {
    QLXWinFileDialogSeam tOld;
    // Setting a seam returns the one in force, which the destructor puts back.
    explicit SeamGuard(const QLXWinFileDialogSeam& t) : tOld(QLXWinFileDialogSeamSet(t)) {}
    ~SeamGuard() { QLXWinFileDialogSeamSet(tOld); }
};

struct FolderGuard {
    QLXString tOld = QLXWinFile::CurrentDirectoryGet();
    ~FolderGuard() { SetCurrentDirectory(tOld.c_str()); }
};

using Call = std::function<QLXString(const TCHAR* pInitial)>;

struct DialogCase {
    const char* pName;
    Call fCall;
    std::vector<QLXString> vFilter;
    DWORD dwFlags;
    const TCHAR* pDefExt;
    DWORD nMaxFile;
    // Whether a chosen name that does not exist on disk comes back as an empty string.
    bool bVanishedGivesEmpty;
    bool bTitle;
};

// The literal's own closing null follows the written one, which makes the double null that ends a
// filter.
const TCHAR kCustom[] = TEXT("Pictures\0*.gif\0");

// One row for each call, with the null owner cast to HWND or QLXWin* to pick the overload. The
// rows with flags 0x1800 are the ones that drop a vanished file; "CSV open" and the saves return
// its name. The opens pass a buffer of 260 characters and the saves one of 261, and "TXT save" is
// the one called without a title.
std::vector<DialogCase> Cases()
{
    const std::vector<QLXString> vCSVOpen{TEXT("CSV files {*.csv}"), TEXT("*.csv"), TEXT("All files {*.*}"), TEXT("*.*")};
    const std::vector<QLXString> vCSVSave{TEXT("Comma-Separated-Value Files (*.csv)"), TEXT("*.csv"),
                                          TEXT("All Files (*.*)"), TEXT("*.*")};
    return {
        {"All", [](const TCHAR* p) { return QLXWinFile::GetOpenFileNameAll(HWND(nullptr), p, TEXT("t")); },
         {TEXT("All files {*.*}"), TEXT("*.*")}, 0x1800, TEXT(""), 260, true, true},
        {"CSV open", [](const TCHAR* p) { return QLXWinFile::GetOpenFileNameCSV(static_cast<QLXWin*>(nullptr), p, TEXT("t")); },
         vCSVOpen, 0x1000, TEXT("csv"), 260, false, true},
        {"TXT open", [](const TCHAR* p) { return QLXWinFile::GetOpenFileNameTXT(HWND(nullptr), p, TEXT("t")); },
         {TEXT("Text files {*.txt}"), TEXT("*.txt"), TEXT("All files {*.*}"), TEXT("*.*")}, 0x1800, TEXT("txt"), 260, true, true},
        {"XML open", [](const TCHAR* p) { return QLXWinFile::GetOpenFileNameXML(HWND(nullptr), p, TEXT("t")); },
         {TEXT("Text files {*.xml}"), TEXT("*.xml"), TEXT("All files {*.*}"), TEXT("*.*")}, 0x1800, TEXT("txt"), 260, true, true},
        {"XXX open", [](const TCHAR* p) { return QLXWinFile::GetOpenFileNameXXX(HWND(nullptr), p, TEXT("t"), kCustom, TEXT("gif")); },
         {TEXT("Pictures"), TEXT("*.gif")}, 0x1800, TEXT("gif"), 260, true, true},
        {"CSV save", [](const TCHAR* p) { return QLXWinFile::GetSaveFileNameCSV(HWND(nullptr), p, TEXT("t")); },
         vCSVSave, 0x806, TEXT("csv"), 261, false, true},
        {"TXT save", [](const TCHAR* p) { return QLXWinFile::GetSaveFileNameTXT(static_cast<QLXWin*>(nullptr), p); },
         {TEXT("Text Files (*.txt)"), TEXT("*.txt"), TEXT("All Files (*.*)"), TEXT("*.*")}, 0x806, TEXT("txt"), 261, false, false},
        {"XXX save", [](const TCHAR* p) { return QLXWinFile::GetSaveFileNameXXX(static_cast<QLXWin*>(nullptr), TEXT("t"), p, kCustom, TEXT("gif")); },
         {TEXT("Pictures"), TEXT("*.gif")}, 0x806, TEXT("gif"), 261, false, true},
    };
}

} // namespace

TEST(QLXWinFileDialog, FiltersFlagsAndAnswers)
{
    SeamGuard seam({&Fake, &Fake, nullptr});
    FolderGuard folder;
    QLXTestTempDir dir, elsewhere;
    // Only there.txt is written; gone.txt stays a mere name, for the answer that does not exist.
    const QLXString tThere = dir / TEXT("there.txt"), tGone = dir / TEXT("gone.txt");
    QLXTestWriteFile(tThere, "x");
    SetCurrentDirectory(dir.Path().c_str());
    tWanderTo = elsewhere.Path();
    // Longer than either buffer, so it has to be cut to 259 characters for an open and 260 for a
    // save, leaving room for the closing null.
    const QLXString tLong(300, TEXT('n'));
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.pName);
        bAnswer = FALSE;
        EXPECT_EQ(QLXString(), c.fCall(tLong.c_str()));
        EXPECT_EQ(sizeof(OPENFILENAME), tSeen.lStructSize);
        EXPECT_EQ(c.vFilter, tSeen.vFilter);
        EXPECT_EQ(c.dwFlags, tSeen.dwFlags);
        EXPECT_EQ(QLXString(c.pDefExt), tSeen.tDefExt);
        EXPECT_EQ(c.nMaxFile, tSeen.nMaxFile);
        EXPECT_EQ(c.nMaxFile - 1, tSeen.tInitial.size()); // the initial name is cut
        EXPECT_EQ(c.bTitle, tSeen.bTitle);
        EXPECT_EQ(dir.Path(), QLXWinFile::CurrentDirectoryGet()); // the wandering is undone

        // Second round: the user accepts. An existing file comes back as chosen, although the fake
        // has moved to another folder in the meantime.
        bAnswer = TRUE;
        tAnswerName = tThere;
        EXPECT_EQ(tThere, c.fCall(TEXT("x")));
        tAnswerName = tGone;
        EXPECT_EQ(c.bVanishedGivesEmpty ? QLXString() : tGone, c.fCall(TEXT("x")));
        EXPECT_EQ(dir.Path(), QLXWinFile::CurrentDirectoryGet());
    }
    // The variable is shared by the whole file, so a later use of the fake must not wander to this
    // test's folder.
    tWanderTo.clear();
}

namespace {
// The folder "chosen" in the picker; empty stands for Cancel.
QLXString tBrowsePick;
// Like the shell's call, returns a newly allocated item list, or null for Cancel. The caller has
// to turn it back into a path.
PIDLIST_ABSOLUTE FakeBrowse(BROWSEINFO* p)
{
    EXPECT_EQ(static_cast<UINT>(BIF_NEWDIALOGSTYLE), p->ulFlags);
    EXPECT_EQ(nullptr, p->pidlRoot);
    return tBrowsePick.empty() ? nullptr : ILCreateFromPath(tBrowsePick.c_str());
}
} // namespace

TEST(QLXWinFileDialog, FolderPickerSeparator)
{
    struct Case { const TCHAR* pPath; bool bAdd; const TCHAR* pResult; };
    // A separator is added when it is asked for, the path is not empty and does not already end in
    // one: "C:\\" stays as it is.
    const Case cases[] = {
        {TEXT("C:\\Data"), true, TEXT("C:\\Data\\")},
        {TEXT("C:\\"), true, TEXT("C:\\")},
        {TEXT("C:\\Data"), false, TEXT("C:\\Data")},
        {TEXT(""), true, TEXT("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLXString(c.pResult), QLXWinFileFolderWithSeparator(c.pPath, c.bAdd)) << c.pPath;

    SeamGuard seam({nullptr, nullptr, &FakeBrowse});
    // The same rule seen through the whole call, from item list to path. The cancelled pick gives
    // an empty string, not a lone separator.
    tBrowsePick = TEXT("C:\\windows");
    EXPECT_EQ(QLXString(TEXT("C:\\windows\\")), QLXWinFile::BrowseForDirectory(nullptr, true, TEXT("t"), nullptr));
    tBrowsePick = TEXT("C:\\");
    EXPECT_EQ(QLXString(TEXT("C:\\")), QLXWinFile::BrowseForDirectory(nullptr, true, TEXT("t"), nullptr));
    tBrowsePick.clear();
    EXPECT_EQ(QLXString(), QLXWinFile::BrowseForDirectory(nullptr, true, TEXT("t"), nullptr));
}

namespace {
// Drives the real dialogs of this thread from a helper thread: optionally types a
// folder and presses Open (the dialog walks there), then cancels.  It keeps
// cancelling any dialog it finds until the call returns, so nothing waits on a window.
class Driver {
public:
    Driver(DWORD dwThread, QLXString tFolder) : dwThread(dwThread), tFolder(std::move(tFolder)), t([this] { Run(); }) {}
    // The flag ends the loop after its current round, and the join keeps the thread from outliving
    // the members it uses.
    ~Driver() { bDone = true; t.join(); }
    bool Found() const { return bFound; }
    // The process's folder while the dialog was open, after the walk.
    QLXString tSeenFolder;

private:
    // Returning FALSE stops the enumeration at the first match. #32770 is the window class of the
    // system's dialogs.
    static BOOL CALLBACK Enum(HWND h, LPARAM l)
    {
        TCHAR a[16];
        if (IsWindowVisible(h) && GetClassName(h, a, 16) && _tcscmp(a, TEXT("#32770")) == 0) {
            *reinterpret_cast<HWND*>(l) = h;
            return FALSE;
        }
        return TRUE;
    }
    void Run()
    {
        // Without a folder to walk to, the typing step counts as done and the first dialog found
        // is cancelled.
        bool bTyped = tFolder.empty();
        // At most 400 rounds of 50 ms, so about 20 seconds of waiting for a dialog that never
        // comes.
        for (int i = 0; i < 400 && !bDone; ++i) {
            HWND h = nullptr;
            EnumThreadWindows(dwThread, &Enum, reinterpret_cast<LPARAM>(&h));
            if (h) {
                bFound = true;
                if (!bTyped) {
                    // The window can be visible before its controls are ready to take text.
                    Sleep(300);
                    SetDlgItemText(h, 0x47c, tFolder.c_str()); // the name box
                    SetDlgItemText(h, 0x480, tFolder.c_str());
                    // Accepting a folder's name makes the dialog go into that folder instead of
                    // closing.
                    PostMessage(h, WM_COMMAND, IDOK, 0);
                    bTyped = true;
                    Sleep(500);
                    TCHAR a[MAX_PATH] = {};
                    // The current folder belongs to the process, so this thread sees where the
                    // dialog has taken it.
                    GetCurrentDirectory(MAX_PATH, a);
                    // Written before the first Cancel is posted, so the test can read it once the
                    // dialog call has returned.
                    tSeenFolder = a;
                    // The next round looks the window up again and, with the typing done, cancels
                    // it.
                    continue;
                }
                PostMessage(h, WM_COMMAND, IDCANCEL, 0);
            }
            Sleep(50);
        }
    }
    DWORD dwThread;
    QLXString tFolder;
    std::atomic<bool> bDone{false}, bFound{false};
    // Declared last, so the members that Run reads are initialised before the thread starts.
    std::thread t;
};
} // namespace

TEST(QLXWinFileDialog, RealDialogsCancelAndKeepTheFolder)
{
    FolderGuard folder;
    QLXTestTempDir dir, elsewhere;
    SetCurrentDirectory(dir.Path().c_str());
    struct Case { const char* pName; std::function<QLXString()> f; };
    const Case cases[] = {
        {"open", [] { return QLXWinFile::GetOpenFileNameTXT(HWND(nullptr), TEXT(""), TEXT("Open")); }},
        {"save", [] { return QLXWinFile::GetSaveFileNameCSV(HWND(nullptr), TEXT("a.csv"), TEXT("Save")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Made before the call, which blocks this thread until the driver has cancelled the
        // dialog.
        Driver driver(GetCurrentThreadId(), elsewhere.Path());
        EXPECT_EQ(QLXString(), c.f());
        EXPECT_TRUE(driver.Found());
        EXPECT_EQ(dir.Path(), QLXWinFile::CurrentDirectoryGet());
        // Without this check the one above would prove nothing: the folder must have changed for
        // its return to count.
        EXPECT_EQ(elsewhere.Path(), driver.tSeenFolder); // the dialog did walk away
    }
    {
        // An empty folder name, since the picker is just cancelled, with no walk.
        Driver driver(GetCurrentThreadId(), QLXString());
        EXPECT_EQ(QLXString(), QLXWinFile::BrowseForDirectory(nullptr, true, TEXT("Pick"), dir.Path().c_str()));
        EXPECT_TRUE(driver.Found());
    }
}

namespace {
QLXString tSelected;
int iSelections = 0;
LRESULT CALLBACK RecordSelection(HWND h, UINT u, WPARAM w, LPARAM l)
{
    if (u == BFFM_SETSELECTION) {
        ++iSelections;
        // A non-zero wParam says that lParam is a path; zero says it is an item list, which must
        // not be read as text.
        tSelected = w ? reinterpret_cast<const TCHAR*>(l) : TEXT("(item list)");
        return 0;
    }
    return DefWindowProc(h, u, w, l);
}
} // namespace

TEST(QLXWinFileDialog, FolderPickerCallbackSelectsTheInitialFolder)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &RecordSelection;
    wc.hInstance = GetModuleHandle(nullptr);
    // Kept in a variable of its own because wc holds just a pointer to the characters, used again
    // when the class is unregistered.
    const QLXString tClass = QLXTestUniqueName(TEXT("QLXBrowse"));
    wc.lpszClassName = tClass.c_str();
    ASSERT_NE(0, RegisterClass(&wc));
    // A message-only window plays the picker: it is never shown but receives what the callback
    // sends.
    HWND h = CreateWindow(tClass.c_str(), TEXT(""), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, h);
    struct Case { UINT uMsg; const TCHAR* pInitial; int iAnswer; int iSelections; const TCHAR* pSelected; };
    // Just the initialised message with a non-empty folder makes a selection. A null or empty
    // folder leaves the picker where it is.
    const Case cases[] = {
        {BFFM_INITIALIZED, TEXT("C:\\Data"), 0, 1, TEXT("C:\\Data")},
        {BFFM_INITIALIZED, TEXT(""), 0, 0, TEXT("")},
        {BFFM_INITIALIZED, nullptr, 0, 0, TEXT("")},
        {BFFM_VALIDATEFAILED, TEXT("C:\\Data"), 1, 0, TEXT("")}, // keeps the dialog open
        {BFFM_SELCHANGED, TEXT("C:\\Data"), 0, 0, TEXT("")},
    };
    for (const Case& c : cases) {
        iSelections = 0;
        tSelected.clear();
        // No messages are pumped before the checks, so the selection has to be sent to the window,
        // not posted.
        EXPECT_EQ(c.iAnswer, QLXWinFileBrowseCallback(h, c.uMsg, 0, reinterpret_cast<LPARAM>(c.pInitial))) << c.uMsg;
        EXPECT_EQ(c.iSelections, iSelections) << c.uMsg;
        EXPECT_EQ(QLXString(c.pSelected), tSelected) << c.uMsg;
    }
    DestroyWindow(h);
    UnregisterClass(tClass.c_str(), wc.hInstance);
}

namespace {
// The first visible dialog of the thread owned by hOwner: its place, then Cancel,
// until the call returns.
class PlaceDriver {
public:
    PlaceDriver(DWORD dwThread, HWND hOwner) : dwThread(dwThread), hOwner(hOwner), t([this] { Run(); }) {}
    ~PlaceDriver()
    {
        bDone = true;
        t.join();
    }
    bool Found() const { return bFound; }
    RECT rSeen{};

private:
    // Takes the wanted owner into the enumeration and the window found back out, through its one
    // LPARAM.
    struct Find {
        HWND hOwner;
        HWND hFound;
    };
    static BOOL CALLBACK Enum(HWND h, LPARAM l)
    {
        auto* p = reinterpret_cast<Find*>(l);
        TCHAR a[16];
        // The owner is compared as well, so another dialog of the same thread is not measured by
        // mistake.
        if (IsWindowVisible(h) && GetClassName(h, a, 16) && _tcscmp(a, TEXT("#32770")) == 0 &&
            GetWindow(h, GW_OWNER) == p->hOwner) {
            p->hFound = h;
            return FALSE;
        }
        return TRUE;
    }
    void Run()
    {
        for (int i = 0; i < 400 && !bDone; ++i) {
            Find f{hOwner, nullptr};
            EnumThreadWindows(dwThread, &Enum, reinterpret_cast<LPARAM>(&f));
            if (f.hFound) {
                // The place is taken once, after a pause for the dialog to settle, and before the
                // first Cancel.
                if (!bFound) {
                    Sleep(300);
                    GetWindowRect(f.hFound, &rSeen);
                    // Set after rSeen is filled, so a true answer from Found means that the
                    // rectangle is there to read.
                    bFound = true;
                }
                PostMessage(f.hFound, WM_COMMAND, IDCANCEL, 0);
            }
            Sleep(50);
        }
    }
    DWORD dwThread;
    HWND hOwner;
    std::atomic<bool> bDone{false}, bFound{false};
    // Last member, so the flags and handles are ready when Run starts.
    std::thread t;
};
} // namespace

// The file dialogs and the folder picker open centred over the window that
// owns them, not at the desktop's corner.
TEST(QLXWinFileDialog, RealDialogsOpenCentredOverTheirOwner)
{
    FolderGuard folder;
    QLXTestTempDir dir;
    SetCurrentDirectory(dir.Path().c_str());
    // Placed away from the screen's corner: from (160, 90) with 720 by 560 pixels, the middle is
    // (520, 370), so a dialog's middle may lie between 496 and 544 across.
    HWND hOwner = CreateWindowEx(0, TEXT("STATIC"), TEXT("Owner"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 160, 90, 720, 560,
                                 nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(nullptr, hOwner);
    RECT rOwner{};
    GetWindowRect(hOwner, &rOwner);
    struct Case {
        const char* pName;
        std::function<QLXString()> f;
    };
    const Case cases[] = {
        {"open", [&] { return QLXWinFile::GetOpenFileNameTXT(hOwner, TEXT(""), TEXT("Open")); }},
        {"save", [&] { return QLXWinFile::GetSaveFileNameCSV(hOwner, TEXT("a.csv"), TEXT("Save")); }},
        {"folder", [&] { return QLXWinFile::BrowseForDirectory(hOwner, true, TEXT("Pick"), dir.Path().c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        PlaceDriver driver(GetCurrentThreadId(), hOwner);
        EXPECT_EQ(QLXString(), c.f());
        // Ends the test if no dialog was seen, since rSeen would still be all zeros.
        ASSERT_TRUE(driver.Found());
        // Over the owner's middle (a dialog may still grow a little once it is up).
        const RECT& r = driver.rSeen;
        EXPECT_NEAR((r.left + r.right) / 2, (rOwner.left + rOwner.right) / 2, 24);
        EXPECT_NEAR((r.top + r.bottom) / 2, (rOwner.top + rOwner.bottom) / 2, 24);
        // This also needs a dialog smaller than its owner: centred over 720 pixels, a wider one
        // would start to the left of it.
        EXPECT_GT(r.left, rOwner.left) << "not at the desktop's corner";
        EXPECT_GT(r.top, rOwner.top);
    }
    DestroyWindow(hOwner);
}

// Centring keeps the window inside the work area, and does nothing without
// a shown owner.
TEST(QLXWinFileDialog, CentringStaysOnTheScreenAndNeedsAnOwner)
{
    RECT rWork{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &rWork, 0));
    // The owner sits in the corner of the work area and is smaller than the window to be centred.
    // Plain centring would put the left edge at 50 - 200 = -150 and the top at 40 - 150 = -110
    // from that corner, so both have to be pulled back to it.
    HWND hOwner = CreateWindowEx(0, TEXT("STATIC"), TEXT("Owner"), WS_POPUP | WS_VISIBLE, rWork.left, rWork.top, 100,
                                 80, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    HWND hWide = CreateWindowEx(0, TEXT("STATIC"), TEXT("Wide"), WS_POPUP, 500, 300, 400, 300, hOwner, nullptr,
                                GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(hOwner != nullptr && hWide != nullptr);
    QLXWinCentreNext::Centre(hWide, hOwner);
    RECT r{};
    GetWindowRect(hWide, &r);
    EXPECT_EQ(rWork.left, r.left) << "not left of the screen";
    EXPECT_EQ(rWork.top, r.top);
    EXPECT_EQ(400, r.right - r.left) << "the size kept";
    {
        // Hidden owner: nothing is hooked, nothing moves.
        ShowWindow(hOwner, SW_HIDE);
        // Back to a place that is not centred. SWP_NOSIZE makes the two zeros count for nothing.
        SetWindowPos(hWide, nullptr, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Lives across the ShowWindow call, so a move it caused would show in the rectangle read
        // next.
        QLXWinCentreNext centre(hWide);
        ShowWindow(hWide, SW_SHOW);
        GetWindowRect(hWide, &r);
        EXPECT_EQ(500, r.left);
        EXPECT_EQ(300, r.top);
    }
    // The owned window goes first, because destroying an owner destroys the windows it owns.
    DestroyWindow(hWide);
    DestroyWindow(hOwner);
}
