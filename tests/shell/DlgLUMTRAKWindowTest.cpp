// The main window over the test data folder: opening, locking, reopening
// read-only and refusing courses; its layout and window messages; what it
// keeps when it closes.
#include <memory>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/services/TrainingAgreementInfo.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace dlglumtrak_window_test {

// The buffer starts zeroed, so a failed call gives an empty string. Titles are cut at 511
// characters.
QLXString Title(HWND hWnd)
{
    TCHAR t[512] = {};
    ::GetWindowText(hWnd, t, static_cast<int>(QLXCount(t)));
    return t;
}

// The node helpers search by label from the root on every call, so no node pointer is kept between
// steps.
class MainWindowTest : public dlgshelltest::MainWindowFixture {
protected:
    LUMNavItem* AutoBody(DlgLUMTRAK& r) { return Child(Jones(r), TEXT("Auto Body - AB2")); }
    QLXString WeldingLock() const { return LUMTRAKFile::LockPathOf(WeldingFile().c_str()); }
    // Goes down one level at a time, year and then instructor, which leaves Jones selected and no
    // course open.
    void ToJones(DlgLUMTRAK& r)
    {
        r.ItemSelect(Year(r));
        r.ItemSelect(Jones(r));
    }
};

} // namespace dlglumtrak_window_test

using namespace dlglumtrak_window_test;

// Follows one course from closed to open and back. Its lock file must exist while the course is
// selected and be gone once the root is selected again.
TEST_F(MainWindowTest, OpensLocksAndClosesACourseThroughTheTree)
{
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    QLXString tOpen, tClosed;
    // bLockedAfterRoot starts at the failing value, as do the flags that start false, so the test
    // cannot pass if the callback is never run.
    bool bLockedWhileOpen = false, bLockedAfterRoot = true, bNoPaneAtFirst = false, bAllHidden = true;
    bool bKeptWhileSuspended = false;
    // Called from within dlg.Run() once the dialog is up. Whatever needs the live window has to be
    // read here, and the WM_CLOSE at the end lets Run return.
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        bNoPaneAtFirst = dlg.CurrentPane() == nullptr;
        for (DlgPane* p : dlg.Panes())
            for (QLXDlgItem* pItem : p->Items())
                bAllHidden = bAllHidden && !::IsWindowVisible(pItem->Handle());
        ToJones(dlg);
        dlg.ItemSelect(Welding(dlg));
        tOpen = Title(hWnd);
        bLockedWhileOpen = QLXWinFile::Exists(WeldingLock().c_str());
        EXPECT_EQ(dlg.CurrentPane(), dlg.Page(pgDlgCourseEdit));
        EXPECT_EQ(dlg.CurrentSelection().eSelectionType, selLUMNavCourse);
        // LockedCourse() is not the open course's lock: it is null here although the lock file
        // exists.
        EXPECT_EQ(dlg.LockedCourse(), nullptr);

        // While undo is suspended a click keeps the selection.
        dlg.UndoEnable(false);
        // Undo must be enabled again before SelectRoot below, as a click is ignored until then and
        // the course would stay open.
        dlg.ItemSelect(Jones(dlg));
        bKeptWhileSuspended = dlg.NavTree()->Selected() == Welding(dlg);
        dlg.UndoEnable(true);

        QLXTestSaveWindowPicture(hWnd, TEXT("shell_main_window.bmp"));
        dlg.SelectRoot();
        tClosed = Title(hWnd);
        bLockedAfterRoot = QLXWinFile::Exists(WeldingLock().c_str());
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    EXPECT_TRUE(bNoPaneAtFirst);
    EXPECT_TRUE(bAllHidden) << "every page is disabled after InitFields";
    EXPECT_EQ(tOpen, TEXT("LUMTRAK-DW: 2007-2008: Welding I, AM - W1"));
    EXPECT_TRUE(bLockedWhileOpen);
    EXPECT_TRUE(bKeptWhileSuspended);
    EXPECT_EQ(tClosed, TEXT("LUMTRAK-DW: Data Warehouse"));
    EXPECT_FALSE(bLockedAfterRoot);
    EXPECT_TRUE(SemaphoresFree());
}

TEST_F(MainWindowTest, LaysOutOnResizeNeverBelowItsFirstSizeAndNotOnAMove)
{
    pLUMTRAKConfiguration->uForceWidth = 799;  // the smallest tier, so wider windows are allowed
    DlgLUMTRAK dlg;
    pDlgLUMTRAK = &dlg;
    auto* pCourseEdit = dynamic_cast<DlgPagePlaceholder*>(dlg.Page(pgDlgCourseEdit));
    ASSERT_NE(pCourseEdit, nullptr);
    // Counts the Resize calls recorded so far. The number only grows, so an equal count before and
    // after a step means the step laid nothing out.
    auto resizes = [&] {
        size_t n = 0;
        for (const DlgPageCall& c : pCourseEdit->Calls())
            n += c.eKind == DlgPageCall::Resize ? 1 : 0;
        return n;
    };
    // Gives the whole window rectangle in screen coordinates; callers take the width or an edge
    // from it.
    auto width = [](HWND h) {
        RECT r{};
        ::GetWindowRect(h, &r);
        return r;
    };
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        // With this answer the common controls send the dialog their Unicode notifications.
        EXPECT_EQ(::SendMessage(hWnd, WM_NOTIFYFORMAT, 0, NF_QUERY), NFR_UNICODE);
        const RECT rFirst = width(hWnd);
        MINMAXINFO mmi{};
        ::SendMessage(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        // The minimum tracking size is the outer size of the window as first shown, in both
        // directions.
        EXPECT_EQ(mmi.ptMinTrackSize.x, RectWidth(rFirst));
        EXPECT_EQ(mmi.ptMinTrackSize.y, RectHeight(rFirst));
        // As first shown, before any move, the tree already takes half the client area.
        RECT rClient{};
        ::GetClientRect(hWnd, &rClient);
        EXPECT_EQ(RectWidth(width(dlg.NavTree()->Handle())), RectWidth(rClient) / 2);
        EXPECT_GT(resizes(), 0u) << "the panes are laid out to the window as first shown";

        // A client area 801 pixels wide: the tree takes 400.
        const int iFrame = RectWidth(rFirst) - RectWidth(rClient);
        ::SetWindowPos(hWnd, nullptr, 0, 0, 801 + iFrame, RectHeight(rFirst) + 40, SWP_NOMOVE | SWP_NOZORDER);
        // SetWindowPos takes the outer size, hence the frame added to 801. The odd width shows the
        // rounding: 801 / 2 is 400 in integer division.
        const RECT rTree = width(dlg.NavTree()->Handle());
        EXPECT_EQ(RectWidth(rTree), 400);
        const RECT rTab = width(pCourseEdit->TabControl()->Handle());
        EXPECT_GT(rTab.left, rTree.right) << "the pane area lies right of the tree";
        const size_t nAfterResize = resizes();
        EXPECT_GT(nAfterResize, 0u);

        // Moving alone lays nothing out.
        ::SetWindowPos(hWnd, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_EQ(resizes(), nAfterResize);
        const RECT rTabMoved = width(pCourseEdit->TabControl()->Handle());
        EXPECT_EQ(RectWidth(rTabMoved), RectWidth(rTab));

        // A position record below the first shown size leaves the layout as it was.
        WINDOWPOS tSmaller{hWnd, nullptr, 30, 20, RectWidth(rFirst) - 20, RectHeight(rFirst) + 40, 0};
        // Passed in directly, because the window itself refuses such a size. Only the width is too
        // small, by 20, while the height is 40 above the first; one short side is enough to skip
        // the layout.
        dlg.WindowPosChanged(&tSmaller, true);
        EXPECT_EQ(resizes(), nAfterResize);
        EXPECT_EQ(RectWidth(width(dlg.NavTree()->Handle())), 400);
        // And the window itself cannot be made smaller than that.
        ::SetWindowPos(hWnd, nullptr, 0, 0, RectWidth(rFirst) - 20, RectHeight(rFirst), SWP_NOMOVE | SWP_NOZORDER);
        // The request for 20 pixels less is raised back to the minimum reported through
        // WM_GETMINMAXINFO.
        EXPECT_EQ(RectWidth(width(hWnd)), RectWidth(rFirst));
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    // The forced width of 799 selects the tier whose tree is 30 characters wide.
    EXPECT_EQ(dlg.Tier().iTreeChars, 30);
}

// The window opens at 40, 30, is moved to 70, 60 and closed. Run has already ended the dialog
// through Term, so the explicit second call must leave the stored 70, 60 alone, and a second
// dialog must then open there.
TEST_F(MainWindowTest, TermRunsOnceAndTheSavedPositionIsUsedNextTime)
{
    pLUMTRAKConfiguration->iPositionX = 40;
    pLUMTRAKConfiguration->iPositionY = 30;
    POINT ptFirst{}, ptSecond{};
    auto corner = [](HWND h) {
        RECT r{};
        ::GetWindowRect(h, &r);
        return POINT{r.left, r.top};
    };
    {
        DlgLUMTRAK dlg;
        ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
            ptFirst = corner(hWnd);
            ::SetWindowPos(hWnd, nullptr, 70, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        });
        dlg.Run();
        // Once only: a second Term would store the closed window's place.
        dlg.Term();
    }
    EXPECT_EQ(ptFirst.x, 40);
    EXPECT_EQ(ptFirst.y, 30);
    // Zero differs from both the first and the moved position, so a value that was not stored
    // cannot pass for a stored one.
    int x = 0, y = 0;
    EXPECT_TRUE(pSandbox->User().ValueGet(TEXT("LUMTRAKPositionX"), x));
    EXPECT_TRUE(pSandbox->User().ValueGet(TEXT("LUMTRAKPositionY"), y));
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 60);

    // Handed over by hand, as nothing in this test loads the settings again between the two
    // dialogs.
    pLUMTRAKConfiguration->iPositionX = x;
    pLUMTRAKConfiguration->iPositionY = y;
    // The flags are shared by all main dialogs of the process, so they are cleared for the second
    // one as SetUp did for the first.
    DlgLUMTRAK::OnceFlagsReset();
    DlgLUMTRAK again;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ptSecond = corner(hWnd);
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    again.Run();
    EXPECT_EQ(ptSecond.x, 70);
    EXPECT_EQ(ptSecond.y, 60);
}

namespace dlglumtrak_window_test {

// The page of the training-agreement slot as the reports make it: a page
// holding the agreement's details.
class TrainAgreementPage : public DlgPagePlaceholder, public DlgTrainingAgreementHolder {
public:
    explicit TrainAgreementPage(DlgLUMTRAK* pMain) : DlgPagePlaceholder(pMain, pgDlgReportTrainAgreement) {}
    // Has the signature DlgPageFactorySet expects, so the page can take over the slot for one
    // test.
    static DlgPane* Make(DlgLUMTRAK* pMain) { return new TrainAgreementPage(pMain); }
};

} // namespace dlglumtrak_window_test

// Tells the copy in the page from the stored one by changing them in turn. Construction loads
// "Stored"; a later write of "Later" goes unseen until Term loads it; "Memory", set in the page
// after Term, reaches the store only when the dialog is destroyed.
TEST_F(MainWindowTest, TheTrainingAgreementIsReadAtConstructionAndWrittenAtDestructionAfterTermResetIt)
{
    // Must come before the dialog is constructed, because the page already exists when the
    // constructor returns. The old factory is put back at the end for the tests that follow.
    const DlgPageFactory pOldFactory = DlgPageFactorySet(pgDlgReportTrainAgreement, &dlglumtrak_window_test::TrainAgreementPage::Make);
    // Reads before it writes, so only the occupational area changes and the other stored fields
    // keep their values.
    auto store = [](const TCHAR* pArea) {
        TrainingAgreementInfo t;
        t.Read();
        _tcscpy(t.tOccupationalArea, pArea);
        t.Write();
    };
    auto stored = [] {
        TrainingAgreementInfo t;
        t.Read();
        return QLXString(t.tOccupationalArea);
    };
    store(TEXT("Stored"));
    {
        // The inner block ends the dialog's life before the last check, which looks at what the
        // destructor wrote.
        DlgLUMTRAK dlg;
        auto* pPage = dynamic_cast<DlgTrainingAgreementHolder*>(dlg.Page(pgDlgReportTrainAgreement));
        ASSERT_NE(pPage, nullptr);
        EXPECT_STREQ(pPage->Info().tOccupationalArea, TEXT("Stored"));
        store(TEXT("Later"));
        EXPECT_STREQ(pPage->Info().tOccupationalArea, TEXT("Stored")) << "read once";
        _tcscpy(pPage->Info().tAgreementId, TEXT("A-1"));
        dlg.Term();
        // Term replaced the page's copy with the stored one. The agreement id "A-1" was never
        // written, so it is gone as well.
        EXPECT_STREQ(pPage->Info().tOccupationalArea, TEXT("Later"));
        EXPECT_STREQ(pPage->Info().tAgreementId, TEXT(""));
        _tcscpy(pPage->Info().tOccupationalArea, TEXT("Memory"));
        EXPECT_EQ(stored(), TEXT("Later"));
    }
    EXPECT_EQ(stored(), TEXT("Memory"));
    DlgPageFactorySet(pgDlgReportTrainAgreement, pOldFactory);
}

namespace dlglumtrak_window_test {

// A second program holding a course: "write" keeps its lock file as a
// writer does, "exclusive" keeps the lock file open to nobody else, so that
// neither lock can be had.  Holds until the parent's event, at most a minute.
QLXTEST_CHILD(HoldCourse)
{
    // Supplies an application object if the child process has none. The command-line buffer is
    // static, so it outlives this block.
    if (pQLXApp == nullptr) {
        static TCHAR empty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
    }
    // The arguments are the mode, the course path and the event name, the last added by Holder.
    // Each is widened character by character, which is right for ASCII text.
    const QLXString tPath(vArgs.at(1).begin(), vArgs.at(1).end());
    const QLXString tEvent(vArgs.at(2).begin(), vArgs.at(2).end());
    QLXTestEvent held(tEvent + TEXT(".held"));
    QLXTestEvent release(tEvent + TEXT(".release"));
    if (vArgs.at(0) == "write") {
        LUMTRAKCourse file(tPath.c_str());
        // No retries: if the lock is not to be had the child ends with 2 and never sets the held
        // event, so the parent's Held() turns false after its 20 seconds.
        if (!file.LockAccessRetry(0))
            return 2;
        held.Set();
        release.Wait(60000);
        file.UnlockAccess();
        return 0;
    }
    // A share mode of 0 makes any other attempt to open the lock file fail until the handle is
    // closed. OPEN_ALWAYS creates the file if it is not there yet.
    HANDLE h = ::CreateFile(LUMTRAKFile::LockPathOf(tPath.c_str()).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 3;
    held.Set();
    // The handle has to be closed before the delete, since a file opened without delete sharing
    // cannot be deleted meanwhile.
    release.Wait(60000);
    ::CloseHandle(h);
    ::DeleteFile(LUMTRAKFile::LockPathOf(tPath.c_str()).c_str());
    return 0;
}

// Holds the tool-tip semaphore until the parent's event.
QLXTEST_CHILD(HoldToolTip)
{
    const QLXString tEvent(vArgs.at(0).begin(), vArgs.at(0).end());
    QLXTestEvent held(tEvent + TEXT(".held"));
    QLXTestEvent release(tEvent + TEXT(".release"));
    // Grabbed before the held event is set, so the parent never goes on while the semaphore is
    // still free.
    LUMTRAKToolTipSemaphore().Grab();
    held.Set();
    release.Wait(60000);
    LUMTRAKToolTipSemaphore().Release();
    return 0;
}

using dlgshelltest::Holder;

} // namespace dlglumtrak_window_test

// The other process holds an ordinary writer's lock, which still allows reading. The course
// therefore opens, with " (Read Only)" added to the title, and is not refused.
TEST_F(MainWindowTest, ACourseWhoseLockIsHeldElsewhereOpensReadOnly)
{
    // Declared before the dialog and so destroyed after it: the lock stays held elsewhere for the
    // dialog's whole life.
    Holder other("HoldCourse", {"write", QLXTestNarrow(WeldingFile())});
    ASSERT_TRUE(other.Held());
    DlgLUMTRAK dlg;
    QLXString tTitle;
    bool bReadOnly = false;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ToJones(dlg);
        dlg.ItemSelect(Welding(dlg));
        tTitle = Title(hWnd);
        // Asked while the course is still selected; the root is selected a few lines on.
        bReadOnly = LUMNavCourse::CurrentCourse(true)->IsReadOnly();
        EXPECT_EQ(dlg.LockedCourse(), nullptr);
        dlg.SelectRoot();
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    EXPECT_EQ(tTitle, TEXT("LUMTRAK-DW: 2007-2008: Welding I, AM - W1 (Read Only)"));
    EXPECT_TRUE(bReadOnly);
}

// With the lock file shut to everyone, neither a write nor a read lock can be had. The selection
// stays on the instructor, the title is that of no course, no pre-lock is left behind, and one box
// names the course.
TEST_F(MainWindowTest, ACourseThatCanBeLockedNeitherWayIsRefusedAndLocksNobodyOut)
{
    QLXTestBoxes boxes;
    DlgLUMTRAK dlg;
    bool bHeld = false, bStayed = false, bNoPreLock = false;
    QLXString tTitle;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ToJones(dlg);
        LUMNavItem* pWelding = Welding(dlg);
        {
            // Taken once the course list has read the course's header.
            Holder other("HoldCourse", {"exclusive", QLXTestNarrow(WeldingFile())});
            // Only noted here and checked after Run. The holder lives just for this block, so the
            // other process has let go of the file before the state is examined.
            bHeld = other.Held();
            dlg.ItemSelect(pWelding);
        }
        bStayed = dlg.NavTree()->Selected() == Jones(dlg);
        bNoPreLock = dlg.LockedCourse() == nullptr;
        tTitle = Title(hWnd);
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    EXPECT_TRUE(bHeld);
    EXPECT_TRUE(bStayed);
    EXPECT_TRUE(bNoPreLock);
    EXPECT_EQ(tTitle, TEXT("LUMTRAK-DW: Data Warehouse"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("Course In Use: Welding I, AM - W1"));
}

// A course that breaks off while loading must give its lock back, or it would appear to be in use
// from then on. Opening Auto Body next shows that the failure has not blocked the window either.
TEST_F(MainWindowTest, ACourseThatFailsToOpenLeavesNoLockAndTheNextOpens)
{
    // The records after the header are cut off.
    const std::string sBytes = QLXTestReadFile(WeldingFile());
    // Keeps the first half of the bytes, which still holds the header, so the course is listed in
    // the tree and fails only when it is opened.
    QLXTestWriteFile(WeldingFile(), sBytes.substr(0, sBytes.size() / 2));
    QLXTestBoxes boxes;
    DlgLUMTRAK dlg;
    bool bLockAfterFailure = true, bNoPreLock = false;
    QLXString tTitle;
    ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        ToJones(dlg);
        dlg.ItemSelect(Welding(dlg));
        // Looked at before the next course is selected, so it shows what the failure itself left
        // behind.
        bLockAfterFailure = QLXWinFile::Exists(WeldingLock().c_str());
        bNoPreLock = dlg.LockedCourse() == nullptr;
        dlg.ItemSelect(AutoBody(dlg));
        tTitle = Title(hWnd);
        dlg.SelectRoot();
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    EXPECT_FALSE(bLockAfterFailure);
    EXPECT_TRUE(bNoPreLock);
    EXPECT_EQ(tTitle, TEXT("LUMTRAK-DW: 2007-2008: Auto Body - AB2"));
    EXPECT_GE(boxes.Count(), 1u) << "the failure is shown";
}

// Needs no window or fixture, as ToolTipSemaphore is static. The child keeps the semaphore
// throughout, so both attempts end in a thrown WAIT_TIMEOUT and differ only in how long they take.
TEST(DlgLUMTRAKToolTipLock, ATryNeverWaitsForTheSemaphoreAndEachRetryWaitsASecond)
{
    Holder other("HoldToolTip", {});
    ASSERT_TRUE(other.Held());
    for (int iRetries : {0, 1}) {
        const DWORD t0 = ::GetTickCount();
        const QLXTestError e = QLXTestCatch([&] { DlgLUMTRAK::ToolTipSemaphore(true, iRetries); });
        // Unsigned subtraction gives the right interval even if the tick count wraps between the
        // two readings.
        const DWORD dt = ::GetTickCount() - t0;
        EXPECT_TRUE(e.bThrown) << iRetries;
        EXPECT_EQ(e.iCode, static_cast<DWORD>(WAIT_TIMEOUT));
        // No retry must return in under half a second. One retry waits about 1000 ms; the lower
        // bound of 900 allows for the coarse tick count, the upper one of 5000 for a busy machine.
        if (iRetries == 0)
            EXPECT_LT(dt, 500u);
        else
            EXPECT_TRUE(dt >= 900 && dt < 5000) << dt;
    }
}
