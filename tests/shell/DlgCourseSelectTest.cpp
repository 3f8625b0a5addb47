// The course choosers and the small dialogs of the menu commands, run in the
// main window over the test data folder (two instructors of 2007-2008: Mary
// Jones with Welding and Auto Body, Tom Smith with Carpentry).
#include <memory>
#include <vector>

#include "framework/core/QLXDate.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgShellSmall.h"
#include "shell/mainwindow/LUMExHost.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMUndoFactory.h"
#include "nav/LUMUndo.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"
#include "tests/shell/plugin/LUMExTestPlugIn.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace dlgcoursetest {

// The base fixture hands its body both the main dialog and the course node; the tests here work
// from the dialog alone, so this class narrows that call and adds a reader for the entries of a
// chooser.
class CourseSelectTest : public dlgtest::MainWindowCourseTest {
protected:
    // Hides the base method of the same name and forwards to it. The wrapping lambda holds fBody
    // by reference, so the body has to run before this call returns. The tests lean on the same
    // rule: their bodies fill locals by reference, and those are checked after the call.
    void WithCourse(const TCHAR* pInstructor, const TCHAR* pCourse, const std::function<void(DlgLUMTRAK&)>& fBody,
                    const std::function<void(QLXDlg*, HWND)>& fDialog = {})
    {
        MainWindowCourseTest::WithCourse(
            pInstructor, pCourse, [&](DlgLUMTRAK& dlg, LUMNavCourse*) { fBody(dlg); }, fDialog);
    }

    // Keeps the order of the chooser, so comparing with an expected list checks sorting as well as
    // content. A chooser without entries gives an empty vector, which is not equal to the single
    // empty entry expected further down.
    static std::vector<QLXString> Entries(const QLXDlgComboBox* p)
    {
        std::vector<QLXString> v;
        for (int i = 0; i < p->StringCount(); i++)
            v.push_back(p->String(i));
        return v;
    }
};

// Gives screen coordinates, so the rectangles of a dialog and of the main window can be compared
// without conversion.
RECT WindowRect(HWND h)
{
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

} // namespace dlgcoursetest

using namespace dlgcoursetest;

// Two choosers run one after the other over the open Welding course. The first takes the other
// course of Mary Jones and ends with its button; the second switches to Tom Smith and is closed by
// the system command. ModalAnswer holds the code that drives the window while Run() is under way.
TEST_F(CourseSelectTest, ChoosesAnotherCourseOfEitherInstructor)
{
    QLXString tSameName, tOtherPath;
    LUMTRAKCourse* pSame = nullptr;
    LUMTRAKCourse* pAutoBody = nullptr;
    bool bOtherOwned = false;
    std::vector<QLXString> vInstructors, vJones, vSmith;
    RECT rMain{}, rDialog{};
    INT_PTR iResult = -1;
    WithCourse(TEXT("Mary Jones"), TEXT("Welding I, AM - W1"), [&](DlgLUMTRAK& dlg) {
        LUMNavItem* pJones = dlg.SelectedItem()->Parent();
        // The course object behind the Auto Body tree node is noted before a dialog runs, because
        // the chooser's result is later compared with it by address, not by content.
        pAutoBody = static_cast<LUMNavCourse*>(TestWindow::ChildNamed(pJones, TEXT("Auto Body - AB2"))->NavPtr())->Course();
        rMain = WindowRect(dlg.WindowHandle());
        {
            DlgCourseSelectImport select(TEXT("Import Students"));
            ModalAnswer inner([&](QLXDlg*, HWND hWnd) {
                rDialog = WindowRect(hWnd);
                vInstructors = Entries(select.UserChooser());
                vJones = Entries(select.CourseChooser());
                QLXTestSaveWindowPicture(hWnd, TEXT("shell_course_select.bmp"));
                ::SendMessage(select.CourseChooser()->Handle(), CB_SETCURSEL, 0, 0);
                // The dialog is ended through the button whose result is 1, so the choice is taken
                // over the way it is for a user and Run() returns 1.
                for (QLXDlgItem* p : select.Items())
                    if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(p); b != nullptr && b->Result() == 1)
                        b->Click();
            });
            iResult = select.Run();
            pSame = select.Course();
            tSameName = select.CourseName();
            EXPECT_EQ(select.Course(), pSame) << "the same object each time";
        }
        {
            DlgCourseSelectImport select(TEXT("Import"));
            ModalAnswer inner([&](QLXDlg*, HWND hWnd) {
                select.UserChooser()->TextSet(TEXT("Tom Smith"));
                select.UserChooser()->ValueSet(false);
                // Windows sends no selection notice for a choice made by code, so the handler is
                // called by hand. The course list read next must already hold Tom Smith's courses.
                select.UserChooser()->ChangeSelection();
                vSmith = Entries(select.CourseChooser());
                // The choice is read from the controls while the window still exists. The run then
                // ends with 0, yet Course() asked afterwards has to give the course chosen here.
                select.ValueGet();
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
            EXPECT_EQ(select.Run(), 0);
            LUMTRAKCourse* p = select.Course();
            ASSERT_NE(p, nullptr);
            // The path is copied while the chooser is alive; p is not used past this block, so the
            // check at the end does not depend on how long the course object lives.
            tOtherPath = p->PathName();
            bOtherOwned = p != pAutoBody;
        }
    });
    EXPECT_EQ(iResult, 1);
    EXPECT_EQ(vInstructors, (std::vector<QLXString>{TEXT("Mary Jones"), TEXT("Tom Smith")}));
    EXPECT_EQ(vJones, (std::vector<QLXString>{TEXT("Auto Body - AB2")})) << "the open course is left out";
    EXPECT_EQ(pSame, pAutoBody) << "a course of the same instructor is the tree node's own";
    EXPECT_EQ(tSameName, TEXT("Auto Body - AB2"));
    EXPECT_EQ(vSmith, (std::vector<QLXString>{TEXT("Carpentry - C3")}));
    EXPECT_TRUE(bOtherOwned);
    EXPECT_EQ(tOtherPath, *pData / TEXT("2007\\smith\\30303.lum"));
    // Centred over the main window.
    EXPECT_EQ(rDialog.left, rMain.left + ((rMain.right - rMain.left) - (rDialog.right - rDialog.left)) / 2);
    // With a main window from 100 to 700 and a dialog 200 high, the top is 100 + (600 - 200) / 2 =
    // 300. An odd difference loses its half pixel in the integer division, so the dialog has to
    // round the same way.
    EXPECT_EQ(rDialog.top, rMain.top + ((rMain.bottom - rMain.top) - (rDialog.bottom - rDialog.top)) / 2);
}

// Carpentry is Tom Smith's one course in the test data and it is the open one, so leaving it out
// leaves nothing to offer. The chooser then holds one empty entry, and pressing the command button
// must show a message and keep the dialog up.
TEST_F(CourseSelectTest, AListWithOnlyTheOpenCourseOffersAnEmptyEntryThatNoDialogAccepts)
{
    std::vector<QLXString> vEntries, vList2Without, vList2With;
    INT_PTR iImport = -1, iMove = -1;
    bool bStayed = false, bCourseNone = false;
    QLXString tInvalid;
    // Stands before the course is opened, so it is in place for the boxes of both dialogs and can
    // still be asked for them after the course is left.
    QLXTestBoxes boxes;
    WithCourse(TEXT("Tom Smith"), TEXT("Carpentry - C3"), [&](DlgLUMTRAK&) {
        auto clickCommand = [](QLXDlg* pDialog) {
            for (QLXDlgItem* p : pDialog->Items())
                if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(p); b != nullptr && b->Result() == 1)
                    b->Click();
        };
        {
            DlgCourseSelectImport select(TEXT("Import"));
            ModalAnswer inner([&](QLXDlg*, HWND hWnd) {
                vEntries = Entries(select.CourseChooser());
                clickCommand(&select);
                // The click has returned by now, so a window that is still visible means the empty
                // entry was refused. The dialog is then closed by the system command, which is why
                // Run() gives 0.
                bStayed = ::IsWindowVisible(hWnd) != FALSE;
                // An index the chooser does not hold.
                ::SendMessage(select.CourseChooser()->Handle(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                // CB_SETCURSEL with -1 clears the selection. Reading the value must then fail
                // instead of passing a wrong index on, and the message ends in the index and the
                // number of entries: -1 and 1, the 1 being the empty entry.
                tInvalid = QLXTestThrown([&] { select.CourseChooser()->ValueGet(); });
                ::SendMessage(select.CourseChooser()->Handle(), CB_SETCURSEL, 0, 0);
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
            iImport = select.Run();
            bCourseNone = select.Course() == nullptr;
        }
        {
            DlgCourseSelectMoveStudent move;
            ModalAnswer inner([&](QLXDlg*, HWND hWnd) {
                clickCommand(&move);
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
            iMove = move.Run();
        }
        LUMNavCourse* pBound = nullptr;
        // The list is given the address of pBound, not its value. It is null for the first Fill;
        // the course assigned between the two calls is found by the second one through the same
        // address.
        DlgCourseSelectList2 list2(&pBound);
        list2.Fill(false);
        vList2Without = Entries(&list2);
        pBound = LUMNavCourse::pLastSelected;
        list2.Fill(true);
        vList2With = Entries(&list2);
        // Entry 0 is the empty one, so the bound Carpentry course stands at index 1.
        EXPECT_EQ(list2.Index(), 1) << "the bound course is chosen";
    });
    EXPECT_EQ(vEntries, (std::vector<QLXString>{TEXT("")}));
    EXPECT_TRUE(bStayed);
    EXPECT_EQ(iImport, 0);
    EXPECT_EQ(iMove, 0);
    EXPECT_TRUE(bCourseNone);
    EXPECT_EQ(tInvalid, TEXT("DlgCourseSelectList::ValueGet()|Invalid element selection: -1, 1"));
    const std::vector<QLXTestBoxes::Box> v = boxes.Shown();
    // One box for each of the two refused clicks; the failed ValueGet() adds none. The count is
    // asserted because the next lines index the vector.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].tText, TEXT("No Other Courses to Import From"));
    EXPECT_EQ(v[1].tText, TEXT("No Other Courses to Move Student To"));
    EXPECT_EQ(vList2Without, (std::vector<QLXString>{TEXT("")}));
    EXPECT_EQ(vList2With, (std::vector<QLXString>{TEXT(""), TEXT("Carpentry - C3")}));
}

TEST_F(CourseSelectTest, SmallDialogsStartWhereAndWithWhatTheCommandsExpect)
{
    // Curriculum subjects of the open course: each once, sorted.
    TaskCourseWrite(*pData / TEXT("2007\\smith\\50505.lum"), TaskRowsDefault(), [](CrossWalkTestCourse& c) {
        // Math is written twice and the order is mixed, so the expected Art, English, Math shows
        // both that doubles are dropped and that the list is sorted. The file has to be written
        // before WithCourse opens it.
        const wchar_t* aSubjects[] = {L"Math", L"English", L"Math", L"Art"};
        for (const wchar_t* p : aSubjects)
            c.Elem<LUMTRAKCurrElem>(p)->d.tSubject.Set(p);
    });
    INT_PTR iCompare = -1, iSubject = -1;
    std::vector<QLXString> vSubjects;
    QLXDate dtStart;
    RECT rMain{}, rDialog{};
    WithCourse(TEXT("Tom Smith"), TEXT("Test - T1"), [&](DlgLUMTRAK& dlg) {
        rMain = WindowRect(dlg.WindowHandle());
        DlgTaskListCompare compare;
        {
            ModalAnswer inner([&](QLXDlg*, HWND hWnd) { ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
            iCompare = compare.Run();
        }
        DlgExitDatesSet dates;
        {
            ModalAnswer inner([&](QLXDlg*, HWND hWnd) {
                rDialog = WindowRect(hWnd);
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
            // Read before Run(), so it is the date the dialog starts with and not one taken from
            // its controls.
            dtStart = dates.Date();
            dates.Run();
        }
        DlgCurrSubjectSelect subject;
        {
            ModalAnswer inner([&](QLXDlg*, HWND hWnd) {
                vSubjects = Entries(subject.Chooser());
                ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
            iSubject = subject.Run();
        }
        // This dialog is built but not run. Its import flags have to start out false even though
        // the course holds the curriculum elements written above.
        DlgFeatures features(LUMNavCourse::CurrentCourse(true));
        EXPECT_FALSE(features.bImportCurr || features.bImportGap || features.bImportGrid || features.bImportSegs ||
                     features.bImportTrains || features.bImportArtics || features.bImportAsgns);
    });
    EXPECT_EQ(iCompare, 0) << "closing the window is the non-recursive mode";
    EXPECT_EQ(iSubject, 0);
    EXPECT_EQ(dtStart.Value(), QLXDate::Today().Value());
    EXPECT_EQ(rDialog.left, rMain.left + ((rMain.right - rMain.left) - (rDialog.right - rDialog.left)) / 2);
    EXPECT_EQ(rDialog.top, rMain.top + ((rMain.bottom - rMain.top) - (rDialog.bottom - rDialog.top)) / 2);
    EXPECT_EQ(vSubjects, (std::vector<QLXString>{TEXT("Art"), TEXT("English"), TEXT("Math")}));
}

// The digit that opened the dialog is handed to its constructor. Typing must go on behind it, and
// the two cases end the dialog by the button with result 1 and by the one with result 0.
TEST_F(CourseSelectTest, MassEntryStartsWithTheTypedDigitAndTheCaretAfterIt)
{
    const struct {
        bool bEnter;
        INT_PTR iResult;
        uint32_t uValue;
    } aCases[] = {{true, 1, 85}, {false, 0, 8}};
    for (const auto& c : aCases) {
        DlgGradeMassEntry dlg(TEXT('8'));
        QLXString tFirst, tTyped;
        // A position of 9 lies beyond the one-character text, so if EM_GETSEL wrote nothing, the
        // start values could not pass for the expected caret at 1.
        DWORD dwFirstStart = 9, dwFirstEnd = 9, dwAgainStart = 9, dwAgainEnd = 9;
        ModalAnswer answer([&](QLXDlg*, HWND) {
            HWND hField = dlg.Field()->Handle();
            TCHAR a[16] = {};
            ::GetWindowText(hField, a, 16);
            tFirst = a;
            ::SendMessage(hField, EM_GETSEL, reinterpret_cast<WPARAM>(&dwFirstStart), reinterpret_cast<LPARAM>(&dwFirstEnd));
            ::SendMessage(hField, WM_CHAR, TEXT('5'), 0);
            ::GetWindowText(hField, a, 16);
            // The typed 5 shows where the caret really was: 85 with the caret after the digit, 58
            // with it in front, and 5 alone if the digit had been selected.
            tTyped = a;
            // Away and back: the text is not selected again.
            for (QLXDlgItem* p : dlg.Items())
                if (dynamic_cast<QLXDlgButton*>(p) != nullptr) {
                    ::SetFocus(p->Handle());
                    // The first button found is enough to take the focus away from the field; the
                    // caret is looked at again once the field has it back.
                    break;
                }
            ::SetFocus(hField);
            ::SendMessage(hField, EM_GETSEL, reinterpret_cast<WPARAM>(&dwAgainStart), reinterpret_cast<LPARAM>(&dwAgainEnd));
            for (QLXDlgItem* p : dlg.Items())
                if (auto* b = dynamic_cast<QLXDlgButtonEnd*>(p); b != nullptr && b->Result() == (c.bEnter ? 1 : 0)) {
                    b->Click();
                    // The click ends the dialog, so the loop is left without touching a further
                    // item.
                    break;
                }
        });
        const INT_PTR iResult = dlg.Run();
        EXPECT_EQ(tFirst, TEXT("8"));
        EXPECT_EQ(dwFirstStart, 1u);
        EXPECT_EQ(dwFirstEnd, 1u) << "nothing selected, the caret after the digit";
        EXPECT_EQ(tTyped, TEXT("85"));
        // Equal ends mean that nothing is selected, wherever the caret stands.
        EXPECT_EQ(dwAgainStart, dwAgainEnd);
        EXPECT_EQ(iResult, c.iResult);
        if (c.bEnter) {
            EXPECT_EQ(dlg.Value(), c.uValue);
        }
    }
}

TEST_F(CourseSelectTest, SmallerIsGreyAtTheSmallestFontAndEachChangeIsWritten)
{
    DlgLUMTRAK dlg;
    // The global points at a local dialog for the length of this test, so it has to be cleared
    // again before dlg goes out of scope.
    pDlgLUMTRAK = &dlg;
    pLUMTRAKConfiguration->uFontSize = 0;
    QLXMenu* pBar = DlgMenuBarBuild(DlgMenuBarOptions{});
    QLXMenuItem* pSmaller = DlgMenuSlot(DlgCommand::FontSmaller);
    ASSERT_NE(pSmaller, nullptr);
    // The item is greyed by hand to match font size 0, so the first check shows that the bigger
    // font enables it again.
    pSmaller->Enable(false);
    int iStored = -1;
    // One step changes the size by 2: from 0 up to 2, then back down to 0. The stored value is
    // read after both steps, so the setting has to be written at once and not at the end of the
    // program.
    DlgCommandRun(DlgCommand::FontBigger, DlgMenuSlot(DlgCommand::FontBigger));
    EXPECT_TRUE(pSmaller->Enabled());
    EXPECT_TRUE(pSandbox->User().ValueGet(TEXT("FontSize"), iStored));
    EXPECT_EQ(iStored, 2);
    DlgCommandRun(DlgCommand::FontSmaller, pSmaller);
    EXPECT_FALSE(pSmaller->Enabled());
    EXPECT_TRUE(pSandbox->User().ValueGet(TEXT("FontSize"), iStored));
    EXPECT_EQ(iStored, 0);
    // The command is run although its item is grey, so the lower limit has to be kept by the
    // command itself and not just by the menu.
    DlgCommandRun(DlgCommand::FontSmaller, pSmaller);
    EXPECT_EQ(pLUMTRAKConfiguration->uFontSize, 0u) << "never below 0";
    DlgMenuBarDelete(pBar);
    pDlgLUMTRAK = nullptr;
}

namespace dlgcoursetest {

using PlugInRun = void (*)(LUMExHost*, LUMNavCourse*, QLXMenu*, QLXMenuCallback, LUMExTestAnswers*);

// Stands in for an undo step so that the test can follow steps it never gets a pointer to. The
// record is static because the objects are made through a factory and may be gone when it is read;
// a test has to reset it first.
class HostSnapshot : public LUMUndo {
public:
    explicit HostSnapshot(const TCHAR* p) : LUMUndo(p) { vMade.push_back(p); }
    ~HostSnapshot() override { ++iDeleted; }
    void Execute() override {}
    inline static std::vector<QLXString> vMade;
    inline static int iDeleted = 0;
};

// Has the form the undo factory takes. The step comes from new and the caller owns it.
LUMUndo* MakeHostSnapshot(const TCHAR* p)
{
    return new HostSnapshot(p);
}

// Does nothing: the plug-in needs a callback to give to its menu item.
void PlugInCallback(QLXMenuItem*) {}

} // namespace dlgcoursetest

// The plug-in is a library of its own that gets the host as a pointer, so a call lands in the
// right method only if both sides agree on the order of the virtual methods. The answers it writes
// down are compared with what the host side knows.
TEST_F(CourseSelectTest, APlugInBuiltApartReachesEveryHostServiceInSlotOrder)
{
    TCHAR aPath[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, aPath, MAX_PATH);
    QLXString tLibrary = aPath;
    // The library is looked for beside the test program: C:\\t\\a.exe is cut after its last
    // backslash, at length 5, and the library name is put behind it.
    tLibrary = tLibrary.substr(0, tLibrary.find_last_of(TEXT('\\')) + 1) + TEXT("lumextestplugin.dll");
    HMODULE hPlugIn = ::LoadLibrary(tLibrary.c_str());
    ASSERT_NE(hPlugIn, nullptr) << QLXTestNarrow(tLibrary);
    // GetProcAddress returns a generic function pointer. Nothing checks the cast, so PlugInRun has
    // to match the exported function parameter for parameter.
    auto pRun = reinterpret_cast<PlugInRun>(reinterpret_cast<void*>(::GetProcAddress(hPlugIn, "LUMExTestRun")));
    ASSERT_NE(pRun, nullptr);
    // The factory setting is shared by the whole program; the old one is kept and put back after
    // the run so that later tests do not get these snapshots.
    auto pOld = LUMUndoCourseFactory::Set(&MakeHostSnapshot);
    HostSnapshot::vMade.clear();
    HostSnapshot::iDeleted = 0;

    LUMExHost host;
    host.MainWindowSet(nullptr);
    LUMExTestAnswers a{};
    size_t nUndoBefore = 0, nUndoAfter = 0;
    QLXMenu popup(true, true);
    WithCourse(TEXT("Mary Jones"), TEXT("Welding I, AM - W1"), [&](DlgLUMTRAK& dlg) {
        // Just the task list is protected, so the two protection answers must differ; a plug-in
        // call that reached the wrong one of the two would show.
        LUMNavCourse::CurrentCourse(true)->TaskListWriteProtectSet(true);
        nUndoBefore = dlg.UndoCount();
        pRun(&host, LUMNavCourse::pLastSelected, &popup, &PlugInCallback, &a);
        nUndoAfter = dlg.UndoCount();
        dlg.UndoPush(nullptr);
    });
    LUMUndoCourseFactory::Set(pOld);
    ::FreeLibrary(hPlugIn);

    EXPECT_EQ(a.pConfiguration, pLUMTRAKConfiguration);
    EXPECT_TRUE(a.bTaskListProtected);
    EXPECT_FALSE(a.bCurrListProtected);
    ASSERT_NE(a.pItem, nullptr);
    EXPECT_EQ(popup.Count(), 1u);
    EXPECT_EQ(a.pMainWindow, nullptr) << "the host is set up before the main dialog exists";
    // Two snapshots are made but one is pushed, so the undo count grows by 1 and not by 2.
    EXPECT_EQ(nUndoAfter, nUndoBefore + 1);
    EXPECT_EQ(HostSnapshot::vMade,
              (std::vector<QLXString>{TEXT("Pushed by the plug-in"), TEXT("Dropped by the plug-in")}));
    // At least one, since the pushed snapshot may also have been deleted by the time this is
    // checked.
    EXPECT_GE(HostSnapshot::iDeleted, 1) << "the snapshot never pushed is deleted by the host";
}

namespace dlgcoursetest {

struct AsgnImportCase {
    const char* pName;
    bool bOpenTasks;    // the open course has a task list
    bool bSourceRefs;   // the source links a task with its assignment
    // The answers given to the message boxes, in the order the boxes come up.
    std::vector<int> vAnswers;
    const TCHAR* pBox;  // the message shown
    bool bCrossWalk;    // the open course has the assignment cross-walk afterwards
};

} // namespace dlgcoursetest

// The cases follow the decisions of the import. A source without references ends in the first
// message; references but no open task list end in the second; with both, the question comes up
// and IDYES alone brings the cross-walk over. The assignments themselves arrive in all four.
TEST_F(CourseSelectTest, AssignmentsOfAnotherCourseArriveWithTheirCrossWalkOnlyWhenAsked)
{
    const std::vector<AsgnImportCase> vCases = {
        {"no cross-walk", true, false, {IDOK}, TEXT("The Source Course Assignment Cross Walk is Empty"), false},
        {"no task list", false, true, {IDOK},
         TEXT("Import the Assignment Cross-Walk From the Same Course After Creating or Importing a Task List"), false},
        {"declined", true, true, {IDNO}, TEXT("The Source Course Contains an Assignment Cross-Walk, Would You Like to Import It?"),
         false},
        {"accepted", true, true, {IDYES}, TEXT("The Source Course Contains an Assignment Cross-Walk, Would You Like to Import It?"),
         true},
    };
    const QLXString tSource = *pData / TEXT("source.lum");
    for (const AsgnImportCase& c : vCases) {
        SCOPED_TRACE(c.pName);
        TaskCourseWrite(tSource, TaskRowsDefault(), [&](CrossWalkTestCourse& s) {
            LUMTRAKAsgnElem* p = s.Elem<LUMTRAKAsgnElem>(L"Quiz");
            if (c.bSourceRefs)
                p->mapRef.Find(s.FindTask(L"Wear goggles")->Id())->ValueSet(1);
        }, L"Source", L"S1");
        // Written anew for each case, so a Quiz merged in the pass before is gone and finding one
        // proves this import.
        TaskCourseWrite(*pData / TEXT("2007\\smith\\50505.lum"),
                        c.bOpenTasks ? TaskRowsDefault() : std::vector<TaskRow>{});
        QLXTestBoxes boxes;
        boxes.Script(c.vAnswers);
        bool bQuiz = false;
        bool bCrossWalk = false;
        WithCourse(TEXT("Tom Smith"), TEXT("Test - T1"), [&](DlgLUMTRAK& dlg) {
            LUMNavItem* pSelected = dlg.SelectedItem();
            LUMTRAKCourse source(tSource.c_str());
            lumtrakImportAssignmentsCourse(&source);
            LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(true);
            for (const LUMTRAKAsgnElem* p : pOpen->vAsgnElems)
                bQuiz = bQuiz || p->d.tDescription.Get() == L"Quiz";
            bCrossWalk = !pOpen->IsAsgnRefEmpty();
            EXPECT_EQ(dlg.SelectedItem(), pSelected) << "the selection is kept";
        });
        EXPECT_TRUE(bQuiz) << "the assignments are merged in every case";
        EXPECT_EQ(bCrossWalk, c.bCrossWalk);
        const std::vector<QLXTestBoxes::Box> v = boxes.Shown();
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].tText, c.pBox);
    }
}

TEST_F(CourseSelectTest, AnImportedStudentIsAddedOnceAndAKnownIdOnlyMarksTheImport)
{
    TaskCourseWrite(*pData / TEXT("2007\\smith\\50505.lum"), TaskRowsDefault(), [](CrossWalkTestCourse& c) {
        PeopleAdd(c);
        c.Elem<LUMTRAKAsgnElem>(L"Quiz");
        c.Elem<LUMTRAKAsgnElem>(L"Test");
    });
    QLXTestBoxes boxes;
    WithCourse(TEXT("Tom Smith"), TEXT("Test - T1"), [&](DlgLUMTRAK&) {
        LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
        LUMTRAKCourse* pCourse = pNode->Course();
        const size_t nStudents = pCourse->vStudents.size();
        const size_t nNodes = pNode->StudentList()->ChildCount();
        // The new student must take this number and move the counter on by one: if it is 12, Dave
        // gets 12 and the header then holds 13.
        const uint32_t uNextId = pCourse->hdr.Course.uNextRecordId;

        LUMTRAKStudentImportRecord r{};
        wcscpy(r.tId, L"D4");
        wcscpy(r.tName, L"Dave");
        r.dtEntry = QLXDate::FromValue(QLXDate::Today().Value() - 30);
        r.dtExit = QLXDate::FromValue(QLXDate::Today().Value() + 300);
        EXPECT_TRUE(lumtrakImportStudentRecords(r));
        ASSERT_EQ(pCourse->vStudents.size(), nStudents + 1);
        const LUMTRAKStudent* pDave = pCourse->FindStudent(L"D4");
        ASSERT_NE(pDave, nullptr);
        EXPECT_EQ(pDave->d.tName.Get(), L"Dave");
        EXPECT_EQ(pDave->d.uRecordId, uNextId);
        EXPECT_EQ(pCourse->hdr.Course.uNextRecordId, uNextId + 1);
        EXPECT_EQ(pDave->d.dtEntry, r.dtEntry.Value());
        EXPECT_EQ(pDave->d.dtExit, r.dtExit.Value());
        EXPECT_EQ(pDave->d.dtLastImported, QLXDate::Today().Value());
        EXPECT_EQ(pDave->mapAssess.Size(), pCourse->vTasks.size()) << "one assessment per task";
        EXPECT_EQ(pDave->mapGrade.Size(), 2u) << "one grade per assignment";
        EXPECT_EQ(pNode->StudentList()->ChildCount(), nNodes + 1);

        // Bob is there already: only his last-import date moves to today.
        LUMTRAKStudent* pBob = pCourse->FindStudent(L"B1");
        ASSERT_NE(pBob, nullptr);
        // Set back by 10 days, so that the change to today can be seen.
        pBob->d.dtLastImported = QLXDate::Today().Value() - 10;
        LUMTRAKStudent::Data tBefore = pBob->d;
        LUMTRAKStudentImportRecord b{};
        wcscpy(b.tId, L"B1");
        // Another name than the stored one, so overwriting the student would be noticed. The
        // message at the end shows this imported name.
        wcscpy(b.tName, L"Robert");
        EXPECT_FALSE(lumtrakImportStudentRecords(b));
        EXPECT_EQ(pCourse->vStudents.size(), nStudents + 1);
        EXPECT_EQ(pBob->d.dtLastImported, QLXDate::Today().Value());
        // The one permitted change is carried into the earlier copy; after that the two records
        // have to agree byte for byte.
        tBefore.dtLastImported = pBob->d.dtLastImported;
        EXPECT_EQ(std::memcmp(&tBefore, &pBob->d, sizeof(tBefore)), 0) << "nothing else changes";
    });
    const std::vector<QLXTestBoxes::Box> v = boxes.Shown();
    // Dave's import shows no box; the one counted here belongs to the known id.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].tText, TEXT("B1, Robert : Student with Id Already Exists in Course, Imported Student Ignored"));
}
