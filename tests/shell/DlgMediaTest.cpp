// Courses to and from removable media: the export dialog and copy with its
// media questions, the import with its overwrite question, locks and the
// notifier's edit flag on every path.  Temporary folders stand for the medium.
#include <algorithm>
#include <memory>

#include <commctrl.h>

#include "framework/files/QLXWinFileDialog.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXProgress.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "shell/services/LUMTRAKNotifierLink.h"
#include "shell/mainwindow/DlgCentre.h"
#include "shell/mainwindow/DlgMedia.h"
#include "tests/support/LUMTestNotifier.h"
#include "tests/support/QLXTestFolderPicker.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/shell/QLXCDBurnStandIn.h"

using namespace lumnavtest;

namespace dlgmediatest {

using Notifier = LUMTestNotifier;

using qlxtestpicker::gPicks;

bool bFreeReadable = true;
ULONGLONG uFree = ~0ULL;
std::vector<QLXString> gRoots;
// Stands in for the drive query. On false the caller's number is left as it was, which is the case
// that leads to the question about unreadable drive space; otherwise the test's uFree is reported,
// by default the largest value there is.
bool FreeSpace(const TCHAR* pRoot, ULONGLONG* pFree)
{
    gRoots.push_back(pRoot);
    if (!bFreeReadable)
        return false;
    *pFree = uFree;
    return true;
}

// Finds a button by its exact caption. The cast passes over other items that carry the same title.
// Without a match the failure is noted and null returned, so callers must check.
QLXDlgItem* Captioned(QLXDlg* pDialog, const TCHAR* pCaption)
{
    for (QLXDlgItem* p : pDialog->Items())
        if (dynamic_cast<QLXDlgButton*>(p) != nullptr && QLXString(p->Title()) == pCaption)
            return p;
    ADD_FAILURE() << "no button " << QLXTestNarrow(pCaption);
    return nullptr;
}

// Sends the dialog the message a real click on the button would produce. SendMessage returns only
// when the dialog has handled it, so the effects of the click are there on return.
void Click(QLXDlg* pDialog, const TCHAR* pCaption)
{
    QLXDlgItem* p = Captioned(pDialog, pCaption);
    if (p != nullptr)
        ::SendMessage(pDialog->Handle(), WM_COMMAND, MAKEWPARAM(p->Id(), BN_CLICKED),
                      reinterpret_cast<LPARAM>(p->Handle()));
}

// Holds a course's lock file from a second process until the object goes.
QLXTEST_CHILD(MediaHoldLock)
{
    const QLXString tPath(vArgs.at(0).begin(), vArgs.at(0).end());
    const QLXString tEvent(vArgs.at(1).begin(), vArgs.at(1).end());
    // Both sides build the two event names from the same base: the child sets ".held" once it has
    // the file, the parent sets ".release" when it is done.
    QLXTestEvent held(tEvent + TEXT(".held"));
    QLXTestEvent release(tEvent + TEXT(".release"));
    // Share mode 0 keeps every other open of the file out while this handle lives. OPEN_ALWAYS
    // makes the file if the course has no lock file yet.
    HANDLE h = ::CreateFile(LUMTRAKFile::LockPathOf(tPath.c_str()).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Leaving before held is set means the parent's wait runs out and its Held() answers false.
    if (h == INVALID_HANDLE_VALUE)
        return 2;
    held.Set();
    // The limit lets the child end by itself if the parent goes away without releasing it.
    release.Wait(60000);
    ::CloseHandle(h);
    return 0;
}

// Runs the child above for the length of a scope. The constructor returns when the lock is held or
// the wait has run out, so a test must check Held() before relying on it.
class LockHolder {
public:
    explicit LockHolder(const QLXString& tCourse)
        : tEvent(QLXTestUniqueName(TEXT("MediaHold"))), held(tEvent + TEXT(".held")),
          release(tEvent + TEXT(".release")),
          child("MediaHoldLock", {QLXTestNarrow(tCourse), QLXTestNarrow(tEvent)})
    {
        bHeld = held.Wait(30000);
    }
    ~LockHolder()
    {
        // Release comes before the wait, or the wait would last its full time. Waiting for the
        // child to end makes sure that its handle on the lock file is closed before the test goes
        // on.
        release.Set();
        child.Wait(30000);
    }
    bool Held() const { return bHeld; }

private:
    // Members are built in this order: the name first, since both events are made from it, and the
    // events before the child that uses them.
    QLXString tEvent;
    QLXTestEvent held;
    QLXTestEvent release;
    QLXTestChild child;
    bool bHeld = false;
};

// Sets a window on the test data with Mary Jones's course list picked, while folder picker, free
// space, lock tries and notifier are the test's own. TearDown puts back each earlier setting.
class MediaTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pData = std::make_unique<DataFolder>();
        pLUMTRAKNotification = &notifier;
        QLXWinFileDialogSeam tSeam;
        tSeam.pBrowseForFolder = &qlxtestpicker::Pick;
        tPreviousSeam = QLXWinFileDialogSeamSet(tSeam);
        // The picks, titles and free-space values are globals, so a value left by the test before
        // would otherwise carry over.
        gPicks.clear();
        qlxtestpicker::gTitles.clear();
        gRoots.clear();
        bFreeReadable = true;
        uFree = ~0ULL;
        pPreviousFree = DlgMediaFreeSpaceSet(&FreeSpace);
        iPreviousTries = DlgMediaLockTriesSet(0);
        pWindow = std::make_unique<TestWindow>();
        pWindow->Pick(TestWindow::ChildNamed(pWindow->Root(), TEXT("2007-2008")));
        // Jones() looks under the year node in this window's tree, so it can be called only once
        // pWindow is set. The picked list is the one imports go to and the burn takes its files
        // from.
        pWindow->Pick(Jones());
    }
    void TearDown() override
    {
        // Cleared here as well, so that a test that ends early leaves no save fault behind for the
        // next one.
        LUMTRAKSaveFaultSet(nullptr);
        pWindow.reset();
        DlgMediaLockTriesSet(iPreviousTries);
        DlgMediaFreeSpaceSet(pPreviousFree);
        QLXWinFileDialogSeamSet(tPreviousSeam);
        pLUMTRAKNotification = nullptr;
        pData.reset();
        qlxui::UiTest::TearDown();
    }
    LUMNavCourseList* Jones()
    {
        LUMNavItem* pYear = TestWindow::ChildNamed(pWindow->Root(), TEXT("2007-2008"));
        return static_cast<LUMNavCourseList*>(TestWindow::ChildNamed(pYear, TEXT("Mary Jones")));
    }
    // Looks a course up by its full tree label, such as "Welding I, AM - W1". An unknown label
    // notes a failure and gives null, which the tests do not check before using the result.
    LUMNavCourse* Course(const TCHAR* pLabel)
    {
        LUMNavItem* p = TestWindow::ChildNamed(Jones(), pLabel);
        EXPECT_NE(p, nullptr) << QLXTestNarrow(pLabel);
        return p != nullptr ? static_cast<LUMNavCourse*>(p->NavPtr()) : nullptr;
    }
    QLXString Welding() const { return *pData / TEXT("2007\\jones\\10101.lum"); }
    QLXString AutoBody() const { return *pData / TEXT("2007\\jones\\20202.lum"); }
    // The texts of the boxes in the order they were shown, so that a comparison covers number,
    // order and wording at once.
    static std::vector<QLXString> Texts(const QLXTestBoxes& boxes)
    {
        std::vector<QLXString> v;
        for (const auto& b : boxes.Shown())
            v.push_back(b.tText);
        return v;
    }

    Notifier notifier;
    std::unique_ptr<DataFolder> pData;
    std::unique_ptr<TestWindow> pWindow;
    QLXTestTempDir medium;

private:
    QLXWinFileDialogSeam tPreviousSeam;
    DlgMediaFreeSpaceFn pPreviousFree = nullptr;
    int iPreviousTries = 0;
};

} // namespace dlgmediatest

using namespace dlgmediatest;
using qlxui::ModalAnswer;

TEST_F(MediaTest, TheExportDialogListsTheCoursesCentredAndCopiesTheTickedOnes)
{
    QLXTestBoxes boxes;
    gPicks = {medium.Path()};
    std::vector<QLXString> vRows;
    QLXString tTitle;
    POINT ptExpected{}, ptShown{};
    // Must exist before the menu call, because the dialog is modal and this function is what works
    // it from inside. A failed ASSERT in here leaves only this function, not the test.
    ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
        auto* pExport = dynamic_cast<DlgExport*>(pDialog);
        ASSERT_NE(pExport, nullptr);
        tTitle = qlxui::WindowText(hWnd);
        HWND hList = pExport->List()->Handle();
        TCHAR aText[256];
        for (int i = 0; i < ListView_GetItemCount(hList); ++i) {
            // The one column is written into aText, which is used again for each row, so the text
            // is copied into vRows before the next turn.
            TCHAR* aFields[1] = {aText};
            pExport->List()->DisplayFields(aFields, pExport->List()->Item(i), i);
            vRows.push_back(aText);
        }
        RECT rMain{}, rDialog{};
        ::GetWindowRect(pWindow->Handle(), &rMain);
        ::GetWindowRect(hWnd, &rDialog);
        // The position is worked out from the sizes of both windows while the dialog is still
        // open, each axis on its own, and compared after it has closed.
        ptExpected = {DlgCentreOffset(rMain.left, rMain.right - rMain.left, rDialog.right - rDialog.left),
                      DlgCentreOffset(rMain.top, rMain.bottom - rMain.top, rDialog.bottom - rDialog.top)};
        ptShown = {rDialog.left, rDialog.top};
        // Rows count from 0 and stand as AB2, W1, so ticking row 1 picks W1. That is 10101.lum,
        // and 20202.lum must stay behind.
        ListView_SetCheckState(hList, 1, TRUE);
        QLXTestSaveWindowPicture(hWnd, TEXT("shell_export.bmp"));
        Click(pDialog, TEXT("Export Courses"));
    });
    menuExportFloppy();
    EXPECT_EQ(tTitle, TEXT("Select Courses to Export"));
    // The course numbers in list order; the placeholder is no row.
    EXPECT_EQ(vRows, (std::vector<QLXString>{TEXT("AB2"), TEXT("W1")}));
    EXPECT_EQ(ptShown.x, ptExpected.x);
    EXPECT_EQ(ptShown.y, ptExpected.y);
    EXPECT_TRUE(QLXTestFileExists(medium / TEXT("10101.lum")));
    EXPECT_FALSE(QLXTestFileExists(medium / TEXT("20202.lum")));
    // Loading the copy shows that it is a whole course file and not merely a file of the right
    // name.
    LUMTRAKCourse copy((medium / TEXT("10101.lum")).c_str());
    copy.Load(true, true);
    EXPECT_EQ(copy.hdr.Course.tId.Get(), L"W1");
    EXPECT_EQ(copy.vStudents.size(), 2u);
    copy.Prune();
    EXPECT_EQ(boxes.Count(), 0u) << QLXTestNarrow(Texts(boxes).empty() ? QLXString() : Texts(boxes)[0]);
    // The notifier is asked twice, and the texts differ in one word, so both are compared exactly.
    // The first comes before the dialog: a refusal there keeps the dialog shut, as a later test
    // shows.
    EXPECT_EQ(notifier.vAsked, (std::vector<QLXString>{TEXT("Wait for HotSync for Finish Before Exporting"),
                                                       TEXT("Wait for HotSync to Finish Before Exporting")}));
    // Each begin of the edit flag needs its end, or the flag would stay set after the export.
    EXPECT_EQ(notifier.iBegins, notifier.iEnds);
    EXPECT_EQ(QLXStatusWindow(), nullptr);
}

TEST_F(MediaTest, NothingTickedStillAsksForTheFolderAndCopiesNothing)
{
    QLXTestBoxes boxes;
    gPicks = {medium.Path()};
    // Calls the copy step directly with an empty list, the same as a dialog closed with no row
    // ticked.
    ExportFloppy({});
    EXPECT_EQ(qlxtestpicker::gTitles, (std::vector<QLXString>{TEXT("Select a Destination for the Course Data")}));
    EXPECT_FALSE(QLXTestFileExists(medium / TEXT("10101.lum")));
    EXPECT_EQ(QLXStatusWindow(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(notifier.iBegins, notifier.iEnds);
}

TEST_F(MediaTest, MediaQuestionsAndAReadOnlyTargetDecideWhatIsCopied)
{
    // The questions name the drive root, the first three characters of the path: "C:\Temp\x" gives
    // "C:\".
    const QLXString tRoot = medium.Path().substr(0, 3);
    // One run of the export with its free space, its target and the answers to its boxes in order.
    // With 10 bytes free each OK leads to the same question again, so OK, OK, Cancel makes three
    // boxes and no copy. bCopied holds for both courses, since the run either goes through or
    // stops at the first.
    struct Case {
        const char* pName;
        bool bReadable;
        ULONGLONG uFreeBytes;
        bool bReadOnlyTarget;
        std::vector<int> vAnswers;
        std::vector<QLXString> vTexts;
        bool bCopied;
    } cases[] = {
        {"too small until cancelled", true, 10, false, {IDOK, IDOK, IDCANCEL},
         {TEXT("Please Change Media: ") + tRoot + TEXT(", Click OK When Changed"),
          TEXT("Please Change Media: ") + tRoot + TEXT(", Click OK When Changed"),
          TEXT("Please Change Media: ") + tRoot + TEXT(", Click OK When Changed")},
         false},
        // Asked again for each course, since none found out the space.
        {"free space unreadable, OK", false, 0, false, {IDOK, IDOK},
         {TEXT("Unable to Get Drive Space, Please Change Media: ") + tRoot,
          TEXT("Unable to Get Drive Space, Please Change Media: ") + tRoot},
         true},
        {"free space unreadable, Cancel", false, 0, false, {IDCANCEL},
         {TEXT("Unable to Get Drive Space, Please Change Media: ") + tRoot}, false},
        {"read-only target", true, ~0ULL, true, {},
         {TEXT("Unable to delete file from destination: ") + (medium / TEXT("10101.lum"))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A round before may have left a copy or a read-only file here. The attribute is cleared
        // first because DeleteFile refuses a read-only file.
        const QLXString tTarget = medium / TEXT("10101.lum");
        ::SetFileAttributes(tTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFile(tTarget.c_str());
        // The read-only attribute makes the export's own delete of the old file fail, which is the
        // failure this case is about.
        if (c.bReadOnlyTarget) {
            QLXTestWriteFile(tTarget, "old");
            ::SetFileAttributes(tTarget.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        bFreeReadable = c.bReadable;
        uFree = c.uFreeBytes;
        QLXTestBoxes boxes;
        boxes.Script(c.vAnswers);
        gPicks = {medium.Path()};
        // Welding stands first on purpose: its target is the one made read-only, and the missing
        // second file then shows that the run stopped there.
        ExportFloppy({Course(TEXT("Welding I, AM - W1"))->NavPtr(), Course(TEXT("Auto Body - AB2"))->NavPtr()});
        EXPECT_EQ(Texts(boxes), c.vTexts);
        // Only the media questions have OK and Cancel. The message about a file that could not be
        // deleted starts with "Unable to delete" and so is not held to these checks.
        for (const auto& b : boxes.Shown())
            if (b.tText.rfind(TEXT("Please"), 0) == 0 || b.tText.rfind(TEXT("Unable to Get"), 0) == 0) {
                EXPECT_EQ(b.tCaption, TEXT("LUMTRAK Error"));
                EXPECT_EQ(b.uType & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
                EXPECT_EQ(b.hOwner, pWindow->Handle());
            }
        // In this case the target exists beforehand, so only its unchanged content tells that
        // nothing was copied over it.
        if (c.bReadOnlyTarget)
            EXPECT_EQ(QLXTestReadFile(tTarget), "old");
        else
            EXPECT_EQ(QLXTestFileExists(tTarget), c.bCopied);
        // A stop on the first course never reaches the second.
        EXPECT_EQ(QLXTestFileExists(medium / TEXT("20202.lum")), c.bCopied);
        ::DeleteFile((medium / TEXT("20202.lum")).c_str());
        EXPECT_EQ(QLXStatusWindow(), nullptr);
    }
    ::SetFileAttributes((medium / TEXT("10101.lum")).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(notifier.iBegins, notifier.iEnds);
}

TEST_F(MediaTest, ACourseLockedElsewhereIsSkippedAndTheOthersAreCopied)
{
    LockHolder other(Welding());
    // Without the lock really held the course would be copied and the test would fail for the
    // wrong reason, so it stops here.
    ASSERT_TRUE(other.Held());
    QLXTestBoxes boxes;
    gPicks = {medium.Path()};
    ExportFloppy({Course(TEXT("Welding I, AM - W1"))->NavPtr(), Course(TEXT("Auto Body - AB2"))->NavPtr()});
    // A lock costs only the one course, unlike Cancel on a media question, which ends the whole
    // run. The export names the course by its tree label, where the import names the file's path.
    EXPECT_EQ(Texts(boxes), (std::vector<QLXString>{TEXT("File In Use, Course Ignored: Welding I, AM - W1")}));
    EXPECT_FALSE(QLXTestFileExists(medium / TEXT("10101.lum")));
    EXPECT_TRUE(QLXTestFileExists(medium / TEXT("20202.lum")));
}

TEST_F(MediaTest, ARefusingNotifierKeepsTheExportDialogShut)
{
    notifier.bRefuse = true;
    int iDialogs = 0;
    // No dialog should come. If one does, it is counted and closed, so the test fails instead of
    // hanging in a modal loop.
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ++iDialogs;
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    menuExportFloppy();
    EXPECT_EQ(iDialogs, 0);
    EXPECT_EQ(notifier.vAsked, (std::vector<QLXString>{TEXT("Wait for HotSync for Finish Before Exporting")}));
    // The notifier refused, so no edit was begun and no end is owed.
    EXPECT_EQ(notifier.iEnds, 0);
}

TEST_F(MediaTest, ImportAddsNewCoursesAndOverwritesAnExistingOneAfterYes)
{
    // The old bytes and the number of backups are taken before the import, to compare with the new
    // file and its newest backup afterwards.
    const std::string oldWelding = QLXTestReadFile(Welding());
    const size_t iBackups = LUMTRAKCourse::BackupFiles(Welding().c_str()).size();
    // The medium gets one file of each fate: a new name to be added, a known name to be
    // overwritten, and one that cannot be read and is passed over.
    CourseWrite(medium / TEXT("40404.lum"), {L"", L"40404.lum", L"Masonry", L"", L"M4", false, false});
    // Only the letter case tells this name from the existing course's.
    CourseWrite(medium / TEXT("10101.LUM"), {L"", L"10101.LUM", L"Welding II", L"PM", L"W1", false, false});
    QLXTestWriteFile(medium / TEXT("bad.lum"), "not a course at all");
    QLXTestBoxes boxes(IDYES);
    gPicks = {medium.Path()};
    menuImportFloppy();
    std::vector<QLXString> vTexts = Texts(boxes);
    // The order in which the files are found is not part of the test. Sorted, the question
    // starting with "A" comes before the message starting with "U".
    std::sort(vTexts.begin(), vTexts.end());
    ASSERT_EQ(vTexts.size(), 2u);
    EXPECT_EQ(vTexts[0].rfind(TEXT("A course database"), 0), 0u);
    EXPECT_EQ(vTexts[1], TEXT("Unable to read course file, course ignored: ") + (medium / TEXT("bad.lum")));
    const std::string newWelding = QLXTestReadFile(Welding());
    EXPECT_NE(newWelding, oldWelding);
    const QLXStrings vBackups = LUMTRAKCourse::BackupFiles(Welding().c_str());
    // Exactly one backup more: the overwrite keeps the old file once, and the other imports add
    // nothing to Welding's versions.
    ASSERT_EQ(vBackups.size(), iBackups + 1);
    EXPECT_EQ(QLXTestReadFile(vBackups.back()), oldWelding) << "the old file is the newest backup";
    // The overwritten course keeps its place and only changes its label; the new one goes in after
    // the existing courses and before the "New Course ..." entry.
    EXPECT_EQ(TestWindow::Labels(Jones()),
              (std::vector<QLXString>{TEXT("Auto Body - AB2"), TEXT("Welding II, PM - W1"), TEXT("Masonry - M4"),
                                      TEXT("New Course ...")}));
    // The labels in the window's tree must follow the nodes, since the import changes both.
    EXPECT_EQ(pWindow->TreeLabels(Jones()), TestWindow::Labels(Jones()));
    EXPECT_TRUE(QLXTestFileExists(*pData / TEXT("2007\\jones\\40404.lum")));
    EXPECT_FALSE(QLXTestFileExists(*pData / TEXT("2007\\jones\\bad.lum")));
    // Welding was not open here, so the lock was the import's own and must be gone. A course that
    // is open keeps its lock, as the failed-save test shows.
    EXPECT_FALSE(QLXTestFileExists(LUMTRAKFile::LockPathOf(Welding().c_str())));
    EXPECT_EQ(notifier.vAsked, (std::vector<QLXString>{TEXT("Wait for HotSync to Finish Before Importing")}));
    EXPECT_EQ(notifier.iBegins, notifier.iEnds);
    EXPECT_EQ(QLXStatusWindow(), nullptr);
}

TEST_F(MediaTest, TheOverwriteQuestionNamesTheCourseInItsOwnWords)
{
    QLXTestBoxes boxes(IDNO);
    EXPECT_FALSE(ConfirmCourseOverwrite(*Course(TEXT("Welding I, AM - W1"))->Course()));
    ASSERT_EQ(boxes.Count(), 1u);
    const auto b = boxes.Shown()[0];
    // The course is named with its number first and its name after, "W1, Welding I", not with the
    // tree label "Welding I, AM - W1".
    EXPECT_EQ(b.tText, TEXT("A course database for this course already exists.  Are\r"
                            "you sure that you want to overwrite the following\r"
                            "course and all the assessments that it contains?\r\r"
                            "    W1, Welding I"));
    EXPECT_EQ(b.tCaption, TEXT("LUMTRAK: Confirm Course Overwrite"));
    // MB_DEFBUTTON2 makes No the default, so pressing Enter without reading overwrites nothing.
    EXPECT_EQ(b.uType, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    EXPECT_EQ(b.hOwner, pWindow->Handle());
    boxes.Script({IDYES});
    EXPECT_TRUE(ConfirmCourseOverwrite(*Course(TEXT("Welding I, AM - W1"))->Course()));
}

TEST_F(MediaTest, ImportRefusalsLeaveTheCoursesAndEndTheEditFlag)
{
    struct Case {
        const char* pName;
        bool bPick;          // false: the browser is cancelled
        bool bCorrupt;       // the medium holds a damaged 10101.lum
        bool bEmpty;         // the medium holds nothing
        bool bStray;         // the list's folder holds a file no node shows
        bool bLocked;        // another process holds Welding's lock
        int iAnswer;
        std::vector<QLXString> vTexts;
    };
    // The expected texts also fix the order of the steps. A locked course brings its message
    // without any question, so the lock is tried before asking; a damaged file brings the question
    // and then the error, so it is read only after a Yes.
    const Case cases[] = {
        {"browser cancelled", false, false, false, false, false, IDYES, {}},
        {"empty medium", true, false, true, false, false, IDYES,
         {TEXT("There were no LUMTRAK course files on media")}},
        {"answer No", true, false, false, false, false, IDNO, {TEXT("?")}},
        {"damaged file", true, true, false, false, false, IDYES,
         {TEXT("?"), TEXT("Unable to read course file, course ignored: ") + (medium / TEXT("10101.lum"))}},
        {"locked elsewhere", true, false, false, false, true, IDYES,
         {TEXT("File In Use, Course Ignored: ") + (medium / TEXT("10101.lum"))}},
    };
    const std::string oldWelding = QLXTestReadFile(Welding());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        ::DeleteFile((medium / TEXT("10101.lum")).c_str());
        if (c.bCorrupt)
            QLXTestWriteFile(medium / TEXT("10101.lum"), "damaged");
        else if (!c.bEmpty)
            CourseWrite(medium / TEXT("10101.lum"), {L"", L"10101.lum", L"Other", L"", L"W1", false, false});
        // Declared inside the loop but outside the if, so the lock is held over the import and the
        // checks and let go before the next round.
        std::unique_ptr<LockHolder> pHolder;
        if (c.bLocked) {
            pHolder = std::make_unique<LockHolder>(Welding());
            ASSERT_TRUE(pHolder->Held());
        }
        QLXTestBoxes boxes(c.iAnswer);
        gPicks = {c.bPick ? medium.Path() : QLXString()};
        menuImportFloppy();
        // The long overwrite text has a test of its own, so here it is cut down to a mark that
        // shows only whether and where it came.
        std::vector<QLXString> vTexts = Texts(boxes);
        // The overwrite question is compared on its own; here only its place.
        for (QLXString& t : vTexts)
            if (t.rfind(TEXT("A course database"), 0) == 0)
                t = TEXT("?");
        EXPECT_EQ(vTexts, c.vTexts);
        EXPECT_EQ(QLXTestReadFile(Welding()), oldWelding);
        // Three labels are the two courses and the "New Course ..." entry, so no case added a
        // node.
        EXPECT_EQ(TestWindow::Labels(Jones()).size(), 3u);
        EXPECT_EQ(notifier.iBegins, notifier.iEnds);
        EXPECT_EQ(QLXStatusWindow(), nullptr);
    }
}

TEST_F(MediaTest, AFileNoNodeShowsEndsTheImportWithItsLocksAndFlagsReleased)
{
    // Written after SetUp picked the list, so the file is in the folder while the tree has no node
    // for it. The import then finds the same name on disk but no course to overwrite.
    CourseWrite(*pData / TEXT("2007\\jones\\55555.lum"), {L"", L"55555.lum", L"Stray", L"", L"S5", false, false});
    CourseWrite(medium / TEXT("55555.lum"), {L"", L"55555.lum", L"Stray", L"", L"S5", false, false});
    QLXTestBoxes boxes(IDYES);
    gPicks = {medium.Path()};
    // This error leaves menuImportFloppy() itself instead of being shown in a box, so it is caught
    // here and the clean-up is checked afterwards.
    const QLXTestError e = QLXTestCatch([] { menuImportFloppy(); });
    EXPECT_EQ(e.Text(), TEXT("lumtrak:menuImportFloppy()|Course Not Found: ") +
                            (*pData / TEXT("2007\\jones\\55555.lum")));
    EXPECT_EQ(notifier.iBegins, 1);
    EXPECT_EQ(notifier.iEnds, 1);
    EXPECT_EQ(QLXStatusWindow(), nullptr);
}

TEST_F(MediaTest, AFailedSaveAfterTheLockWasLentLeavesTheLockWithTheOpenCourse)
{
    LUMNavCourse* pWelding = Course(TEXT("Welding I, AM - W1"));
    // Picking the course opens it and gives it the write lock. The import then meets a lock
    // already held by this process and has to work under it.
    pWindow->Pick(pWelding);
    ASSERT_EQ(LUMNavCourse::pLastSelected, pWelding);
    // The count is remembered because the import may raise it for a while and must bring it back
    // to the same number.
    const int iCount = pWelding->Course()->LockCount();
    ASSERT_TRUE(pWelding->Course()->HoldsWriteLock());
    const std::string oldWelding = QLXTestReadFile(Welding());
    CourseWrite(medium / TEXT("10101.lum"), {L"", L"10101.lum", L"Other", L"", L"W1", false, false});
    // Fails the save at its write step only, after the question has been answered and the lock
    // lent.
    LUMTRAKSaveFaultSet([](LUMTRAKSaveStep e) {
        if (e == LUMTRAKSaveStep::Write)
            throw new QLXFatalError(TEXT("test"), TEXT("disk full"));
    });
    QLXTestBoxes boxes(IDYES);
    gPicks = {medium.Path()};
    // Picking the course may already have begun an edit, so only what the import adds is counted:
    // one begin and one end.
    const int iBegins = notifier.iBegins, iEnds = notifier.iEnds;
    menuImportFloppy();
    LUMTRAKSaveFaultSet(nullptr);
    EXPECT_EQ(notifier.iBegins - iBegins, 1);
    EXPECT_EQ(notifier.iEnds - iEnds, 1);
    // The first box is the overwrite question, the second the report. A failed save is reported in
    // the same words as an unreadable file.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[1].tText,
              TEXT("Unable to read course file, course ignored: ") + (medium / TEXT("10101.lum")));
    // The lock must still be the open course's, with the same count and its file on disk; giving
    // it up would let another process into a course that is still being edited.
    EXPECT_TRUE(pWelding->Course()->HoldsWriteLock());
    EXPECT_EQ(pWelding->Course()->LockCount(), iCount);
    EXPECT_TRUE(QLXTestFileExists(LUMTRAKFile::LockPathOf(Welding().c_str())));
    EXPECT_EQ(QLXTestReadFile(Welding()), oldWelding);
}

TEST_F(MediaTest, TheCourseListsFilesGoToTheStagingFolderAndTheBurnStartsOverTheMainWindow)
{
    QLXTestTempDir area;
    // The setting is global, so the earlier value is kept and put back after the burn, before the
    // folder goes.
    const TCHAR* pPreviousArea = QLXCDBurnAreaSet(area.Path().c_str());
    ::SetEnvironmentVariable(TEXT("QLX_CDBURN_AREA"), area.Path().c_str());
    qlxcdburntest::StandIn standIn("yes");
    pLUMTRAKCDBurn = new QLXCDBurn;
    QLXTestBoxes boxes;
    menuBurnToCDROM();
    delete pLUMTRAKCDBurn;
    pLUMTRAKCDBurn = nullptr;
    ::SetEnvironmentVariableA("QLX_CDBURN_AREA", nullptr);
    QLXCDBurnAreaSet(pPreviousArea);
    EXPECT_EQ(Texts(boxes), std::vector<QLXString>{});
    EXPECT_TRUE(QLXTestFileExists(area / TEXT("10101.lum")));
    EXPECT_TRUE(QLXTestFileExists(area / TEXT("20202.lum")));
    EXPECT_FALSE(QLXTestFileExists(area / TEXT("30303.lum"))) << "another instructor's course";
    char aOwner[32];
    // The log holds the owner window as text, so the main window's handle is formatted here the
    // same way. The match shows that the burn was given this window as its owner.
    wsprintfA(aOwner, "%p", static_cast<void*>(pWindow->Handle()));
    EXPECT_EQ(standIn.Log(), std::string("burn owner=") + aOwner + " files=10101.lum,20202.lum\n");
}

// Wine's shell copy answers success even when it copied nothing, so a
// failed or cancelled copy is the copy seam's answer.
int CopyFails(SHFILEOPSTRUCT*)
{
    // Any value but 0 is how the shell copy reports an error.
    return ERROR_ACCESS_DENIED;
}

// A copy the user stops can return 0 and yet set the aborted flag, so a caller that looks only at
// the return value would burn an incomplete set of files.
int CopyCancelled(SHFILEOPSTRUCT* pOperation)
{
    pOperation->fAnyOperationsAborted = TRUE;
    return 0;
}

TEST_F(MediaTest, WithoutABurnerOrAStagingFolderNoBurnBegins)
{
    // One obstacle for each round. A missing burner and a copy that failed or was cancelled are
    // told in a box, while a missing staging folder ends the command without any box from the
    // shell.
    struct Case {
        const char* pName;
        bool bBurner;
        bool bArea;
        bool bUnreadable;  // a course file is held open with no sharing
        std::vector<QLXString> vTexts;
        DlgMediaShellCopyFn pCopy = nullptr;
    } cases[] = {
        {"no burner", false, true, false, {TEXT("Unable to Burn CD-R or CD-RW")}},
        {"no staging folder", true, false, false, {}},
        {"copy failed", true, true, false, {TEXT("Error Copying Course Data, CD-R or CD-RW Not Burned")}, CopyFails},
        {"copy cancelled", true, true, false, {TEXT("Error Copying Course Data, CD-R or CD-RW Not Burned")},
         CopyCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A fresh folder each round, so no file from the round before can be taken for one that
        // was staged now.
        QLXTestTempDir area;
        const TCHAR* pPreviousArea = QLXCDBurnAreaSet(c.bArea ? area.Path().c_str() : TEXT(""));
        HANDLE hHeld = c.bUnreadable ? ::CreateFile(Welding().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                                     : INVALID_HANDLE_VALUE;
        qlxcdburntest::StandIn standIn("yes");
        if (c.bBurner)
            pLUMTRAKCDBurn = new QLXCDBurn;
        QLXTestBoxes boxes;
        // The copy seam is changed only around the menu call and put back at once, so the checks
        // and later rounds do not run with it.
        const DlgMediaShellCopyFn pOldCopy = DlgMediaShellCopySet(c.pCopy);
        menuBurnToCDROM();
        DlgMediaShellCopySet(pOldCopy);
        if (hHeld != INVALID_HANDLE_VALUE)
            ::CloseHandle(hHeld);
        // In the round without a burner the pointer is null, and deleting null does nothing.
        delete pLUMTRAKCDBurn;
        pLUMTRAKCDBurn = nullptr;
        QLXCDBurnAreaSet(pPreviousArea);
        EXPECT_EQ(Texts(boxes), c.vTexts);
        EXPECT_EQ(standIn.Log(), "") << "no burn begins";
        EXPECT_FALSE(QLXTestFileExists(area / TEXT("10101.lum")));
    }
}
