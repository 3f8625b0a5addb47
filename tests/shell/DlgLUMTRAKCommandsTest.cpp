// The main window's command surface over the test data folder: the toolbar
// and its clicks, which commands each node and each protection allows, the
// surface switched off around writes, and the File and Help commands.
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "framework/core/QLXLogTest.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXSendTo.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavReport.h"
#include "nav/LUMNavTreeView.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgToolBar.h"
#include "nav/LUMUndoFactory.h"
#include "nav/LUMUndo.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/shell/DlgLUMTRAKTestWindow.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace DlgLUMTRAKCommandsTestFile {

namespace dlglumtrak_commands_test {

// Toolbar ids, in the order on screen.
enum : int { idSave, idPrint, idNew, idDelete, idUndo, idFind };

// Depth-first search that tests a node before its children and returns the first match in tree
// order. A null start or no match gives nullptr, so callers check the result before they use it.
LUMNavItem* Find(LUMNavItem* pNode, const std::function<bool(LUMNavItem*)>& fWanted)
{
    if (pNode == nullptr)
        return nullptr;
    if (fWanted(pNode))
        return pNode;
    for (LUMNavItem* p : pNode->Children())
        if (LUMNavItem* pFound = Find(p, fWanted))
            return pFound;
    return nullptr;
}

// Each search resumes one character after the last hit, so overlapping matches count: "aa" in
// "aaa" gives 2. An empty tWhat matches at each position and at the end, so it gives the length
// plus one.
size_t Count(const std::wstring& t, const std::wstring& tWhat)
{
    size_t n = 0;
    for (size_t i = t.find(tWhat); i != std::wstring::npos; i = t.find(tWhat, i + 1))
        ++n;
    return n;
}

// Shared ground for the tests: Run shows a real main window and calls the test body from inside
// its modal loop, and the helpers drive that window by messages and read the state back from the
// Windows controls.
class CommandWindowTest : public dlgshelltest::MainWindowFixture {
protected:
    void SetUp() override
    {
        dlgshelltest::MainWindowFixture::SetUp();
        // The settings dialog wants a task-list folder.
        pSandbox->MakeFolder(pSandbox->Program() + TEXT("\\Data\\TaskList"));
        // The node test expects the gap and grid crosswalk imports to be on at a course node, so
        // both options are set here, before Run builds the menu bar.
        pLUMTRAKConfiguration->bEnableGap = 1;
        pLUMTRAKConfiguration->bEnableGrid = 1;
    }
    void TearDown() override
    {
        // The save fault and the read-only switch outlive the window. A body that stops at a
        // failed ASSERT skips its own reset, so both are cleared here before the next test can
        // meet them.
        LUMTRAKSaveFaultSet(nullptr);
        LUMTRAKFile::OpenReadOnlySet(false);
        dlgshelltest::MainWindowFixture::TearDown();
    }

    // Runs the main window with the menu bar; fBody runs once it shows, then
    // the window is closed unless bLeaveOpen (the body ended the loop).
    void Run(const std::function<void(DlgLUMTRAK&, HWND)>& fBody, std::function<void(QLXDlg*, HWND)> fOther = {},
             bool bLeaveOpen = false)
    {
        DlgLUMTRAK::OnceFlagsReset();
        // Messages left by an earlier run must not reach this one. The exit test calls Run three
        // times, and its first body looks at a WM_QUIT without taking it off the queue.
        qlxui::DrainQueue();
        QLXMenu* pMenu = DlgMenuBarBuild(DlgMenuBarOptions{});
        {
            // The inner block ends the dialog's life before DlgMenuBarDelete deletes the menu that
            // MenuSet handed to it.
            DlgLUMTRAK dlg;
            // Both globals point at a local object, so they are set before the loop starts and
            // cleared again before the block ends and the dialog is destroyed.
            pDlgLUMTRAK = &dlg;
            pLUMTRAKMainWindow = &dlg;
            dlg.MenuSet(pMenu);
            ModalAnswer answer([&](QLXDlg* pDialog, HWND hWnd) {
                // Any dialog other than the main window goes to fOther and returns early. Without
                // that return, the body would run a second time when a command opens a dialog of
                // its own.
                if (pDialog != &dlg) {
                    if (fOther)
                        fOther(pDialog, hWnd);
                    return;
                }
                fBody(dlg, hWnd);
                // A failed ASSERT in the body leaves only the body's own function, so control
                // still gets here and the window is closed. With bLeaveOpen the body itself must
                // have ended the loop, or Run does not return.
                if (!bLeaveOpen)
                    ::SendMessage(hWnd, WM_CLOSE, 0, 0);
            });
            dlg.Run();
            pDlgLUMTRAK = nullptr;
            pLUMTRAKMainWindow = nullptr;
        }
        DlgMenuBarDelete(pMenu);
    }

    // Goes down from the year to the course, asking for each child only after its parent has been
    // selected. The result is whatever course was last selected, which may be null, so most
    // callers test it first.
    LUMNavCourse* OpenWelding(DlgLUMTRAK& r)
    {
        r.ItemSelect(Year(r));
        r.ItemSelect(Jones(r));
        r.ItemSelect(Welding(r));
        return LUMNavCourse::pLastSelected;
    }
    // Loads the file into a course object of its own, so the result is what was saved and not what
    // the open window holds in memory. The text is copied out before Prune.
    std::wstring LegendOnDisk() const
    {
        LUMTRAKCourse c(WeldingFile().c_str());
        c.ShowProgressSet(false);
        c.Load(true, true);
        std::wstring t = c.hdr.Course.tLegend.Get();
        c.Prune();
        return t;
    }
    // Asks the toolbar control itself, not the button object. iId must be on the bar: for an
    // unknown id TB_GETSTATE answers -1, which has the enabled bit set and would read as on.
    static bool ButtonOn(DlgLUMTRAK& r, int iId)
    {
        return (::SendMessage(r.ToolBarHandle(), TB_GETSTATE, static_cast<WPARAM>(iId), 0) & TBSTATE_ENABLED) != 0;
    }
    // Sends the command straight to the main window, as the toolbar does for a click. SendMessage
    // returns only when the command is done, so the next line can check its effect. A disabled
    // button does not stop it.
    static void Click(DlgLUMTRAK& r, int iId)
    {
        ::SendMessage(r.WindowHandle(), WM_COMMAND, MAKEWPARAM(iId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(r.ToolBarHandle()));
    }
    // Low word the menu id, high word 0 and no control handle: that is how Windows reports a menu
    // choice. The command must have a slot in the menu bar, since the slot is used unchecked.
    static void Choose(DlgLUMTRAK& r, DlgCommand e)
    {
        ::SendMessage(r.WindowHandle(), WM_COMMAND, MAKEWPARAM(DlgMenuSlot(e)->Id(), 0), 0);
    }
    static bool On(DlgCommand e)
    {
        QLXMenuItem* p = DlgMenuSlot(e);
        EXPECT_NE(nullptr, p) << static_cast<int>(e);
        // A popup is on when its entries are.
        if (p != nullptr && p->SubMenu() != nullptr && p->SubMenu()->Count() > 0)
            p = p->SubMenu()->MenuItem(0);
        // An item that belongs to no menu reads as off. So does an id its menu does not hold,
        // because GetMenuState then returns -1, which includes the grayed bit.
        if (p == nullptr || p->Menu() == nullptr)
            return false;
        return (::GetMenuState(p->Menu()->Handle(), p->Id(), MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
};

// A record that notes, when it is undone, how many trace lines of the button
// had been written.
std::wstring gButton;
size_t gLinesSeen = 0;
class TraceRecord : public LUMUndo {
public:
    TraceRecord() : LUMUndo(TEXT("Trace")) {}
    // The log is read while the undo command is still running. A count of 1 means that the line
    // was already written; 0 would mean that the command acted first.
    void Execute() override { gLinesSeen = Count(IniRead(QLXLogTestObject().FileName()), gButton); }
};

} // namespace dlglumtrak_commands_test

using namespace dlglumtrak_commands_test;

TEST_F(CommandWindowTest, TheToolbarsButtonsTheirClicksAndTheirTraceLines)
{
    // The log is switched on only once this folder is current, and it is read before the old
    // folder comes back, so even a relative log name means the same file throughout.
    QLXTestTempDir trace;
    TCHAR aSaved[MAX_PATH] = {};
    ::GetCurrentDirectory(MAX_PATH, aSaved);
    ::SetCurrentDirectory(trace.Path().c_str());
    QLXLogTestEnable(true);
    Run([&](DlgLUMTRAK& dlg, HWND hWnd) {
        // Save, Print, -, New, Delete, -, Undo, -, -, Find; ids 0 to 5.
        HWND hBar = dlg.ToolBarHandle();
        // An ASSERT, because the loop below walks the bar and the ten slots side by side and
        // relies on both having the same length.
        ASSERT_EQ(10, ::SendMessage(hBar, TB_BUTTONCOUNT, 0, 0));
        struct Slot {
            int iCommand;  // -1: separator
            UINT uImage;
            const TCHAR* pCaption;
        } slots[] = {{idSave, 8, TEXT("Save")}, {idPrint, 14, TEXT("Print")}, {-1, 0, nullptr},
                     {idNew, 6, TEXT("New")},   {idDelete, 5, TEXT("Delete")}, {-1, 0, nullptr},
                     {idUndo, 3, TEXT("Undo")}, {-1, 0, nullptr},             {-1, 0, nullptr},
                     {idFind, 12, TEXT("Find")}};
        TBBUTTON first{};
        ::SendMessage(hBar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&first));
        // The images may start anywhere in the bar's list, so the start is worked out from Save,
        // whose own image is 8. If Save reports 20, the base is 12 and Print, image 14, must
        // report 26.
        const int iBase = first.iBitmap - 8;
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            TBBUTTON b{};
            ::SendMessage(hBar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
            if (slots[i].iCommand < 0) {
                EXPECT_TRUE(b.fsStyle & TBSTYLE_SEP);
                continue;
            }
            EXPECT_EQ(slots[i].iCommand, b.idCommand);
            EXPECT_EQ(iBase + static_cast<int>(slots[i].uImage), b.iBitmap);
            // Each real button carries a pointer to its QLXToolBarButton in the data field; the
            // caption is read through it, hence the null check first.
            auto* pButton = reinterpret_cast<QLXToolBarButton*>(b.dwData);
            ASSERT_NE(nullptr, pButton);
            EXPECT_EQ(QLXString(slots[i].pCaption), pButton->Caption());
        }

        // Print with no course open changes nothing.
        LUMNavItem* pBefore = dlg.SelectedItem();
        Click(dlg, idPrint);
        EXPECT_EQ(pBefore, dlg.SelectedItem());

        LUMNavCourse* pCourse = OpenWelding(dlg);
        EXPECT_NE(nullptr, pCourse);
        // Beside the test program: the current folder is the trace's here.
        QLXTestSaveWindowPicture(hWnd, QLXString(aSaved) + TEXT("\\shell_commands.bmp"));
        Click(dlg, idSave);
        Click(dlg, idPrint);
        EXPECT_EQ(static_cast<LUMNavItem*>(pCourse->ReportList()), dlg.SelectedItem());
        {
            // No to the course question: the course stays.
            dlg.ItemSelect(Welding(dlg));
            // The boxes object answers No for as long as it lives, so the block keeps it to this
            // one click.
            QLXTestBoxes boxes(IDNO);
            Click(dlg, idDelete);
            EXPECT_EQ(1u, boxes.Count());
            EXPECT_EQ(pCourse, LUMNavCourse::pLastSelected);
        }
        // The text to look for must be in place before the click, because the record's Execute
        // reads it during the undo.
        gButton = L"TBUndo::Command()";
        dlg.UndoPush(new TraceRecord());
        Click(dlg, idUndo);
        EXPECT_EQ(1u, gLinesSeen) << "the line comes before the command acts";
        EXPECT_EQ(0u, dlg.UndoCount());
    });
    QLXLogTestEnable(false);
    const std::wstring t = IniRead(QLXLogTestObject().FileName());
    ::SetCurrentDirectory(aSaved);
    // Print was clicked twice, once with no course open and once with one, and both clicks leave a
    // line. Delete has its line as well, although the question was answered No.
    EXPECT_EQ(2u, Count(t, L"TBPrint::Command()"));
    EXPECT_EQ(1u, Count(t, L"TBSave::Command()"));
    EXPECT_EQ(1u, Count(t, L"TBDelete::Command()"));
    EXPECT_EQ(1u, Count(t, L"TBUndo::Command()"));
}

TEST_F(CommandWindowTest, WhatEachNodeAndEachProtectionAllows)
{
    using E = DlgCommand;
    // The course-level commands and what keeps each of them off.
    enum Needs { Course, Writable, Seg, Train, Curr, Grid, Tasks, TasksFile, Students, TasksCourse, Full };
    // Pairs each command with the one need that can switch it off; a row of the table below lists
    // the needs its protection takes away. Course appears in no such list, so ExportArticulation
    // stays on even in a read-only course.
    const std::pair<E, Needs> courseLevel[] = {
        {E::ExportArticulation, Course},
        {E::ImportSegCourse, Seg},
        {E::ImportSegList, Seg},
        {E::ImportTrainingPlansCourse, Train},
        {E::ImportTrainingPlansList, Train},
        {E::ImportCurrCrossWalkCourse, Curr},
        {E::ImportCurrCrossWalkList, Curr},
        {E::ImportAsgn, Curr},
        {E::ImportAsgnCrossWalkCourse, Curr},
        {E::ImportCurrsList, Curr},
        {E::ImportCurrsWeb, Curr},
        {E::ImportWorkKeys, Curr},
        {E::ImportTasksWebAsFramework, Curr},
        {E::ImportGapCrossWalkCourse, Writable},
        {E::ImportGapCrossWalkWeb, Writable},
        {E::ImportGridCrossWalkCourse, Grid},
        {E::ImportGridCrossWalkList, Grid},
        {E::ImportTasksList, Tasks},
        {E::ImportTasksWeb, Tasks},
        {E::ImportTasksWebUpdate, Tasks},
        {E::ImportTasksFromFramework, Tasks},
        {E::ImportTasksFile, TasksFile},
        {E::UpdateCurrCrossWalk, Writable},
        {E::Recover, Full},
        {E::ApplyRules, Writable},
        {E::ApplyGrades, Writable},
        {E::ImportStudents, Students},
        {E::ImportTasksCourse, TasksCourse},
        {E::DeleteCurrCrossWalkMappings, Writable},
        {E::ConvertToRules, Writable},
        {E::ConvertFromRules, Writable},
    };
    // The order is by depth and the code below compares with >=, so a new value must go in at its
    // own level. TaskItem and Student count as lying under an open course.
    enum Node { Root, YearNode, Instructor, CourseNode, TaskItem, Student };
    struct Row {
        const char* pName;
        Node eNode;
        // Copied into the two flag words of the open course's header. The grid and segment
        // protections live in the second word, the others in the first.
        uint32_t uFlags1, uFlags2;
        bool bReadOnly;
        std::vector<Needs> vOff;  // what the protection switches off (course node rows)
    } rows[] = {
        {"root", Root, 0, 0, false, {}},
        {"year", YearNode, 0, 0, false, {}},
        {"instructor", Instructor, 0, 0, false, {}},
        {"course", CourseNode, 0, 0, false, {}},
        {"task list protected", CourseNode, LUMTRAKHeader::ProtectTaskList, 0, false, {Tasks, TasksFile, TasksCourse, Full}},
        {"student list protected", CourseNode, LUMTRAKHeader::ProtectStudentList, 0, false, {Students, Full}},
        {"curriculum protected", CourseNode, LUMTRAKHeader::ProtectCurrList, 0, false, {Curr, Full}},
        {"training plans protected", CourseNode, LUMTRAKHeader::ProtectTrain, 0, false, {Train, Full}},
        {"grid protected", CourseNode, 0, LUMTRAKHeader::ProtectGridList, false, {Grid, Full}},
        {"segments protected", CourseNode, 0, LUMTRAKHeader::ProtectSeg, false, {Seg, Full}},
        {"read-only", CourseNode, 0, 0, true,
         {Writable, Seg, Train, Curr, Grid, Tasks, TasksFile, Students, TasksCourse, Full}},
        {"task item", TaskItem, 0, 0, false, {}},
        {"student", Student, 0, 0, false, {}},
    };
    Run([&](DlgLUMTRAK& dlg, HWND) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.pName);
            // Set before the selections below open the course. Going to the root first leaves the
            // course of the row before, so this row opens it anew in its own mode.
            LUMTRAKFile::OpenReadOnlySet(r.bReadOnly);
            dlg.SelectRoot();
            LUMNavItem* pNode = dlg.NavTree()->Root();
            if (r.eNode != Root)
                pNode = Year(dlg);
            if (r.eNode >= Instructor) {
                // Parents are selected on the way down and the target itself by the call after
                // these blocks. For the course row that gives year, instructor, then course.
                dlg.ItemSelect(pNode);
                pNode = Jones(dlg);
            }
            if (r.eNode >= CourseNode) {
                dlg.ItemSelect(pNode);
                pNode = Welding(dlg);
            }
            dlg.ItemSelect(pNode);
            ASSERT_EQ(pNode, dlg.SelectedItem());
            LUMNavCourse* pOpen = LUMNavCourse::pLastSelected;
            if (r.eNode >= CourseNode) {
                ASSERT_NE(nullptr, pOpen);
                EXPECT_EQ(r.bReadOnly, pOpen->Course()->IsReadOnly());
                LUMTRAKCourse& c = *pOpen->Course();
                // The flags are written into the course already in memory, so no protected file is
                // needed on disk. They come after the opening, so the commands have to be worked
                // out again by the selection further down.
                c.hdr.Course.eMiscFlags = r.uFlags1;
                c.hdr.Course.eMiscFlags2 = r.uFlags2;
            }
            if (r.eNode == TaskItem)
                pNode = Find(pNode, [](LUMNavItem* p) { return p->SelectionType() == selLUMNavTaskItem; });
            if (r.eNode == Student)
                pNode = Find(pNode, [](LUMNavItem* p) { return p->SelectionType() == selLUMNavStudent; });
            ASSERT_NE(nullptr, pNode);
            // On the course rows this node is already selected, but its flags have changed since.
            // The checks below rest on this second selection.
            dlg.ItemSelect(true, pNode);

            // The buttons follow the node; Save also the file.
            EXPECT_EQ(pNode->DeleteAllowed(), ButtonOn(dlg, idDelete));
            EXPECT_EQ(pNode->FindAllowed(), ButtonOn(dlg, idFind));
            EXPECT_EQ(pNode->NewAllowed(), ButtonOn(dlg, idNew));
            EXPECT_EQ(pNode->PrintAllowed(), ButtonOn(dlg, idPrint));
            EXPECT_EQ(pNode->SaveAllowed() && pOpen != nullptr && !r.bReadOnly, ButtonOn(dlg, idSave));
            EXPECT_FALSE(ButtonOn(dlg, idUndo)) << "nothing to undo";

            // The node's own commands.
            EXPECT_EQ(r.eNode == Root, On(E::Configuration));
            EXPECT_EQ(pNode->IsCourseList(), On(E::ExportFloppy));
            EXPECT_EQ(pNode->IsCourseList(), On(E::ImportFloppy));
            EXPECT_EQ(pNode->IsYear(), On(E::GenerateEndOfYearReports));
            EXPECT_EQ(pNode->IsInstructorList(), On(E::GenerateRecentActivityCrossProgram));
            // Moving a student is kept out of the table because it depends on
            // CourseCommandsAllowed and not on the course node alone. Of the protections, only the
            // student list's and read-only stop it.
            const bool bStudentsLocked = r.bReadOnly || (r.uFlags1 & LUMTRAKHeader::ProtectStudentList) != 0;
            EXPECT_EQ(pNode->CourseCommandsAllowed() && !bStudentsLocked, On(E::MoveStudent));

            // The course's commands: only on the course node itself.
            for (const auto& [e, needs] : courseLevel) {
                // Starts from the node and is turned off by any matching need. In the row
                // "curriculum protected", vOff holds Curr and Full, so ImportAsgn and Recover must
                // be off while ImportTasksList stays on.
                bool bExpected = r.eNode == CourseNode;
                for (Needs off : r.vOff)
                    bExpected = bExpected && needs != off;
                EXPECT_EQ(bExpected, On(e)) << static_cast<int>(e);
            }
            // The protections are taken out of the record before the next row leaves this course,
            // so they do not travel with it.
            if (pOpen != nullptr) {
                pOpen->Course()->hdr.Course.eMiscFlags = 0;
                pOpen->Course()->hdr.Course.eMiscFlags2 = 0;
            }
        }
        LUMTRAKFile::OpenReadOnlySet(false);
        dlg.SelectRoot();
    });
}

TEST_F(CommandWindowTest, TheSurfaceIsOffInsideNestedBracketsAndComesBackAsItWas)
{
    Run([&](DlgLUMTRAK& dlg, HWND hWnd) {
        LUMNavCourse* pCourse = OpenWelding(dlg);
        EXPECT_NE(nullptr, pCourse);
        HMENU hBar = ::GetMenu(hWnd);
        const int nTop = ::GetMenuItemCount(hBar);
        ASSERT_EQ(4, nTop);
        // Twelve values in a fixed order: the six buttons, the tree window, the system menu's
        // Close, then the four menus of the bar. The buttons come first, so a button id is also
        // its index.
        auto states = [&] {
            std::vector<bool> v;
            for (int id = idSave; id <= idFind; ++id)
                v.push_back(ButtonOn(dlg, id));
            v.push_back(::IsWindowEnabled(dlg.NavTree()->Handle()) != 0);
            v.push_back((::GetMenuState(::GetSystemMenu(hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) == 0);
            for (int i = 0; i < nTop; ++i)
                v.push_back((::GetMenuState(hBar, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) == 0);
            return v;
        };
        // Kept as a whole and compared later, because not everything need be on at the start:
        // Undo, for one, depends on there being something to undo.
        const std::vector<bool> vBefore = states();
        EXPECT_TRUE(vBefore[idSave]);
        const std::vector<bool> vOff(vBefore.size(), false);
        // Calls come in pairs, and only the last EnableUI(true) brings the surface back. A path
        // that left out one of them would leave the window dead or the depth above 0.
        dlg.EnableUI(false);
        EXPECT_EQ(vOff, states());
        dlg.EnableUI(false);
        EXPECT_EQ(vOff, states());
        dlg.EnableUI(true);
        EXPECT_EQ(vOff, states()) << "the inner bracket restores the outer one's off states";
        dlg.EnableUI(true);
        EXPECT_EQ(vBefore, states());
        EXPECT_EQ(0u, dlg.EnableDepth());

        // A selection made while the surface is off: Delete comes back as the
        // node now selected has it, not as the course had it.
        ASSERT_TRUE(ButtonOn(dlg, idDelete));
        dlg.EnableUI(false);
        dlg.SelectRoot();
        EXPECT_FALSE(ButtonOn(dlg, idDelete));
        dlg.EnableUI(true);
        EXPECT_FALSE(ButtonOn(dlg, idDelete)) << "the root cannot be deleted";
        EXPECT_EQ(0u, dlg.EnableDepth());
        pCourse = OpenWelding(dlg);
        ASSERT_NE(nullptr, pCourse);

        // A save goes through the same bracket.
        ::SendMessage(dlg.ToolBarHandle(), TB_SETSTATE, idFind, MAKELPARAM(TBSTATE_ENABLED, 0));
        LUMNavCourse::SaveSelected();
        EXPECT_TRUE(ButtonOn(dlg, idSave));
        EXPECT_EQ(0u, dlg.EnableDepth());

        // The hints of the open course's level count.
        struct Level {
            // The keys run from 0 to n, with "or" before the last, so 7 levels name eight keys and
            // the top character is '7'. A count of 0 is treated as 4.
            uint32_t n;
            TCHAR cMax;
            const TCHAR* pHint;
        } levels[] = {
            {0, TEXT('4'), TEXT("ALT-0, ALT-1, ALT-2, ALT-3, or ALT-4 To Set All Competencies")},
            {1, TEXT('1'), TEXT("ALT-0, or ALT-1 To Set All Competencies")},
            {4, TEXT('4'), TEXT("ALT-0, ALT-1, ALT-2, ALT-3, or ALT-4 To Set All Competencies")},
            {7, TEXT('7'), TEXT("ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, or ALT-7 To Set All Competencies")},
            {9, TEXT('9'),
             TEXT("ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, ALT-7, ALT-8, or ALT-9 To Set All Competencies")},
        };
        // The course stays open after the loop, so its real level count is put back before
        // anything else uses it.
        const uint32_t uKept = pCourse->Course()->heading.uAcadLevelCount;
        for (const Level& l : levels) {
            pCourse->Course()->heading.uAcadLevelCount = l.n;
            EXPECT_EQ(l.cMax, dlg.MaxAssessChar()) << l.n;
            EXPECT_EQ(QLXString(l.pHint), QLXString(dlg.MassEntryText(TEXT(" To Set All Competencies")))) << l.n;
        }
        pCourse->Course()->heading.uAcadLevelCount = uKept;

        // Read-only: Save stays off after the bracket even when it was on.
        dlg.SelectRoot();
        // The switch matters only while the course is being opened. It is cleared right after, and
        // the check below shows that the course stays read-only all the same.
        LUMTRAKFile::OpenReadOnlySet(true);
        OpenWelding(dlg);
        LUMTRAKFile::OpenReadOnlySet(false);
        ASSERT_TRUE(LUMNavCourse::CurrentCourse(true)->IsReadOnly());
        EXPECT_FALSE(ButtonOn(dlg, idSave));
        // Turned on by hand so that the bracket finds Save on. Merely restoring the earlier state
        // would bring it back on; the read-only course has to win.
        dlg.SaveButton()->Enable(true);
        dlg.EnableUI(false);
        dlg.EnableUI(true);
        EXPECT_FALSE(ButtonOn(dlg, idSave));
        dlg.SelectRoot();
    });
}

namespace dlglumtrak_commands_test {
std::vector<int> gMade;  // the graded flag of each editor asked for
// Takes the place of the real editor maker and creates nothing. AssessListCreate therefore returns
// null in the allowed rows too, and gMade is what tells whether an editor was asked for.
QLXDlgListViewField* MakeEditor(bool bGraded, QLXDlgListView*, LUMTRAKCourse*, LUMTRAKTask*, const RECT&,
                                LUMTRAKAssess*)
{
    gMade.push_back(bGraded ? 1 : 0);
    return nullptr;
}
} // namespace dlglumtrak_commands_test

TEST_F(CommandWindowTest, AnAssessmentCellEditorIsMadeOnlyWhereAssessingIsAllowed)
{
    // The seam is global, so the old function is kept and set again after Run.
    const DlgAssessEditorFn pOld = DlgAssessEditorSeamSet(&MakeEditor);
    Run([&](DlgLUMTRAK& dlg, HWND) {
        LUMTRAKCourse& c = *OpenWelding(dlg)->Course();
        LUMTRAKTask* pTask = c.vTasks.back();
        struct Row {
            bool bProtected, bGraded;
            // An empty list means that no editor was asked for; {0} and {1} mean exactly one,
            // ungraded or graded. The graded hint names ALT-0 to ALT-9 whatever the course's level
            // count.
            std::vector<int> vMade;
            const TCHAR* pHint;
        } rows[] = {
            {false, false, {0}, TEXT("ALT-0, ALT-1, ALT-2, ALT-3, or ALT-4 To Set All Competencies")},
            {false, true, {1}, TEXT("ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, ALT-7, ALT-8, ALT-9 To Set All Graded")},
            {true, false, {}, TEXT("")},
            {true, true, {}, TEXT("")},
        };
        const uint32_t uFlags = c.hdr.Course.eMiscFlags;
        const uint8_t bGraded = pTask->d.bGraded;
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.bProtected << r.bGraded);
            gMade.clear();
            // Cleared for each row, or the protected rows, which expect an empty status, would
            // still show the hint of the graded row before them.
            dlg.StatusTextSet(TEXT(""));
            c.hdr.Course.eMiscFlags = r.bProtected ? static_cast<uint8_t>(LUMTRAKHeader::ProtectAssess) : uint8_t{0};
            pTask->d.bGraded = r.bGraded ? 1 : 0;
            EXPECT_EQ(nullptr, dlg.AssessListCreate(nullptr, &c, pTask, RECT{}, nullptr));
            EXPECT_EQ(r.vMade, gMade);
            TCHAR a[256] = {};
            ::SendMessage(dlg.StatusHandle(), SB_GETTEXT, 0, reinterpret_cast<LPARAM>(a));
            EXPECT_EQ(QLXString(r.pHint), QLXString(a));
        }
        c.hdr.Course.eMiscFlags = uFlags;
        pTask->d.bGraded = bGraded;
    });
    DlgAssessEditorSeamSet(pOld);
}

namespace dlglumtrak_commands_test {
// A whole-course snapshot that only records what the pane had been told when it was made.
class Snapshot : public LUMUndo {
public:
    explicit Snapshot(const TCHAR* p) : LUMUndo(p) {}
    void Execute() override {}
};
// The factory takes a plain function, which cannot capture, so the pane is passed through this
// global. MakeSnapshot uses it unchecked: it must be set before a command makes a snapshot.
DlgPagePlaceholder* gPane = nullptr;
std::vector<DlgPageCall> gCallsAtSnapshot;
LUMUndo* MakeSnapshot(const TCHAR* pDescription)
{
    // A copy of the calls so far, taken at the moment of the snapshot; calls that the command
    // makes later do not show up in it.
    gCallsAtSnapshot = gPane->Calls();
    return new Snapshot(pDescription);
}
} // namespace dlglumtrak_commands_test

TEST_F(CommandWindowTest, DeletingTheMappingsCommitsThePaneBeforeTheSnapshot)
{
    auto pOld = LUMUndoCourseFactory::Set(&MakeSnapshot);
    Run([&](DlgLUMTRAK& dlg, HWND) {
        OpenWelding(dlg);
        gPane = dynamic_cast<DlgPagePlaceholder*>(dlg.Page(pgDlgCourseEdit));
        ASSERT_NE(nullptr, gPane);
        const size_t nBefore = gPane->Calls().size();
        const size_t nUndo = dlg.UndoCount();
        EXPECT_TRUE(On(DlgCommand::DeleteCurrCrossWalkMappings));
        Choose(dlg, DlgCommand::DeleteCurrCrossWalkMappings);
        // With 3 calls before the command, the snapshot must see 5: number 3 switches the pane
        // off, which stores its edits, and number 4 shows it again. A snapshot made earlier would
        // lack those edits.
        ASSERT_EQ(nBefore + 2, gCallsAtSnapshot.size()) << "the pane was stored and shown again first";
        EXPECT_FALSE(gCallsAtSnapshot[nBefore].bEnable);
        EXPECT_TRUE(gCallsAtSnapshot[nBefore + 1].bEnable);
        EXPECT_EQ(nUndo + 1, dlg.UndoCount());
        EXPECT_TRUE(LUMNavCourse::CurrentCourse(true)->vTaskMapItems.empty());
        dlg.UndoPush(nullptr);
        dlg.SelectRoot();
    });
    LUMUndoCourseFactory::Set(pOld);
}

// Three runs: an exit that succeeds, one whose save fails, and one that the open course's node
// refuses. Each looks for WM_QUIT in the queue to tell whether the program was going to end.
TEST_F(CommandWindowTest, ExitSavesAndUnlocksTheCourseFirstAndStaysOpenWhenThatFails)
{
    const QLXString tLock = LUMTRAKFile::LockPathOf(WeldingFile().c_str());
    bool bQuitPosted = false, bLockGone = false;
    Run([&](DlgLUMTRAK& dlg, HWND) {
        LUMNavCourse* pCourse = OpenWelding(dlg);
        pCourse->Course()->hdr.Course.tLegend.Set(L"before exit");
        Choose(dlg, DlgCommand::Exit);
        MSG m;
        // The message is only looked at and left in the queue, because the window's own loop still
        // needs it to end: this run does not send WM_CLOSE.
        bQuitPosted = ::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
        bLockGone = !QLXWinFile::Exists(tLock.c_str());
    }, {}, true);
    EXPECT_TRUE(bQuitPosted);
    EXPECT_TRUE(bLockGone);
    EXPECT_EQ(L"before exit", LegendOnDisk());

    Run([&](DlgLUMTRAK& dlg, HWND) {
        LUMNavCourse* pCourse = OpenWelding(dlg);
        pCourse->Course()->hdr.Course.tLegend.Set(L"kept open");
        // Fails only at the write step. The error is thrown as a pointer, and its text must turn
        // up in the box that the user sees.
        LUMTRAKSaveFaultSet([](LUMTRAKSaveStep e) {
            if (e == LUMTRAKSaveStep::Write)
                throw new QLXFatalError(TEXT("test"), TEXT("disk full"));
        });
        {
            QLXTestBoxes boxes;
            Choose(dlg, DlgCommand::Exit);
            ASSERT_EQ(1u, boxes.Count());
            EXPECT_NE(QLXString::npos, boxes.Shown()[0].tText.find(TEXT("disk full")));
        }
        MSG m;
        EXPECT_FALSE(::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the program stays";
        EXPECT_EQ(pCourse, LUMNavCourse::pLastSelected);
        EXPECT_TRUE(QLXWinFile::Exists(tLock.c_str()));
        // Lifted before the body ends, so the save made when Run closes the window succeeds. That
        // is why "kept open" is found on disk below.
        LUMTRAKSaveFaultSet(nullptr);
    });
    EXPECT_EQ(L"kept open", LegendOnDisk());

    // The open course's node does not let go: the tree's refusal is no
    // box of its own (a pane that refuses has shown its reason), only a line
    // of the log, and the program stays; so does its window when closed.
    Run([&](DlgLUMTRAK& dlg, HWND hWnd) {
        LUMNavCourse* pCourse = OpenWelding(dlg);
        dlg.UndoEnable(false);
        for (const char* pHow : {"File > Exit", "closing the window"}) {
            SCOPED_TRACE(pHow);
            // Made anew for each way of leaving, so a line logged by File > Exit cannot satisfy
            // the check for closing the window.
            qlxui::LogCapture log;
            QLXTestBoxes boxes;
            if (pHow[0] == 'F')
                Choose(dlg, DlgCommand::Exit);
            else
                ::SendMessage(hWnd, WM_CLOSE, 0, 0);
            EXPECT_EQ(0u, boxes.Count());
            const std::vector<QLXString> v = log.Lines();
            EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const QLXString& t) {
                return t.find(TEXT("Unable to select")) != QLXString::npos;
            }));
            EXPECT_TRUE(dlg.RootRefused());
            MSG m;
            EXPECT_FALSE(::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the program stays";
            EXPECT_TRUE(::IsWindowVisible(hWnd));
            EXPECT_EQ(pCourse, LUMNavCourse::pLastSelected);
        }
        // Undo being off is what makes the node refuse to let go. It has to be on again before Run
        // sends its WM_CLOSE, or that close would be refused as well and the loop would go on.
        dlg.UndoEnable(true);
    });
}

TEST_F(CommandWindowTest, ConfigurationRebuildsTheTreeOnlyForAnotherFolder)
{
    QLXTestTempDir other;
    // The same folder spelled in capitals. Windows paths ignore letter case, so this must not
    // count as a change.
    QLXString tUpper = pData->Path();
    for (auto& c : tUpper)
        c = static_cast<TCHAR>(::towupper(c));
    struct Case {
        const char* pName;
        QLXString tTyped;
        bool bRebuilt;
    } cases[] = {
        {"unchanged", pData->Path(), false},
        {"letter case only", tUpper, false},
        {"another folder", other.Path(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        ::lstrcpyn(pLUMTRAKConfiguration->tPathToFiles, pData->Path().c_str(), LUMTRAKConfiguration::TextChars);
        // Declared outside Run so they can be compared after it. The tree is gone by then, so the
        // pointers are only compared and never followed.
        LUMNavItem* pYearBefore = nullptr;
        LUMNavItem* pYearAfter = nullptr;
        Run(
            [&](DlgLUMTRAK& dlg, HWND) {
                pYearBefore = Year(dlg);
                EXPECT_TRUE(On(DlgCommand::Configuration));
                Choose(dlg, DlgCommand::Configuration);
                pYearAfter = TestWindow::ChildNamed(dlg.NavTree()->Root(), TEXT("2007-2008"));
            },
            [&](QLXDlg* pPage, HWND hFrame) {
                // The path field is found by its label, whose title ends in a blank. The new text
                // goes straight into the control, and OK is then pressed through the property
                // sheet's frame.
                for (QLXDlgItem* p : pPage->Items())
                    if (p->Label() != nullptr && QLXString(p->Label()->Title()) == TEXT("File Path "))
                        ::SetWindowText(p->Handle(), c.tTyped.c_str());
                ::SendMessage(hFrame, PSM_PRESSBUTTON, PSBTN_OK, 0);
            });
        if (c.bRebuilt)
            EXPECT_EQ(nullptr, pYearAfter) << "the other folder holds no year";
        else
            EXPECT_EQ(pYearBefore, pYearAfter) << "the tree is the one built before";
    }
}

TEST_F(CommandWindowTest, HelpWithoutItsDocumentSaysSo)
{
    TCHAR a[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, a, MAX_PATH);
    const QLXString tHelp = QLXWinFile::RemoveLastFileName(a) + TEXT("\\lumtrak.pdf");
    // The test holds only while no such document lies beside the test program, so that is checked
    // before the command is called.
    ASSERT_FALSE(QLXWinFile::Exists(tHelp.c_str()));
    QLXTestBoxes boxes;
    menuHelp(nullptr);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(TEXT("Unable to view file: ") + tHelp + TEXT("\r\n\r\nThe file is not there. (2)"),
              boxes.Shown()[0].tText);
}

TEST_F(CommandWindowTest, SendToMailsTheCourseWithTheChangeNotYetSaved)
{
    QLXTestTempDir sendTo, work;
    QLXTestWriteFile(sendTo.Path() + TEXT("\\Mail Recipient.MAPIMail"), "");
    // Both setters return the old value, which is put back after Run. The folder holds a single
    // file, so the popup's first entry is the mail recipient.
    const QLXString tOldFolder = QLXSendToFolderSet(sendTo.Path().c_str());
    TCHAR a[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, a, MAX_PATH);
    const QLXString tOldLibrary =
        QLXSendMailLibrarySet((QLXWinFile::RemoveLastFileName(a) + TEXT("\\mapi32\\QLXMAPI32.DLL")).c_str());
    const QLXString tLog = work.Path() + TEXT("\\mapi.log");
    ::SetEnvironmentVariable(TEXT("QLX_MAPI_LOG"), tLog.c_str());
    // Set before Run, because the menu bar is built there.
    pLUMTRAKConfiguration->bEnableSendTo = 1;
    std::wstring tLegendWhenSent;
    Run([&](DlgLUMTRAK& dlg, HWND) {
        QLXMenuItem* pPopup = DlgMenuSlot(DlgCommand::SendTo);
        EXPECT_FALSE(On(DlgCommand::SendTo)) << "no course commands at the root";
        LUMNavCourse* pCourse = OpenWelding(dlg);
        EXPECT_TRUE(On(DlgCommand::SendTo));
        pCourse->Course()->hdr.Course.tLegend.Set(L"not saved yet");
        QLXMenuItem* pMail = pPopup->SubMenu()->MenuItem(0);
        QLXTestBoxes boxes;
        ::SendMessage(dlg.WindowHandle(), WM_COMMAND, MAKEWPARAM(pMail->Id(), 0), 0);
        EXPECT_EQ(0u, boxes.Count());
        // Read while the window is still open. Closing it saves the course too, so a later read
        // could not show that sending did the save.
        tLegendWhenSent = LegendOnDisk();
    });
    ::SetEnvironmentVariable(TEXT("QLX_MAPI_LOG"), nullptr);
    QLXSendToFolderSet(tOldFolder.c_str());
    QLXSendMailLibrarySet(tOldLibrary.c_str());
    EXPECT_EQ(L"not saved yet", tLegendWhenSent);
    // Without a log the text is empty, and the check below fails with a plain message instead of
    // the read failing.
    const std::string sCalls = QLXTestFileExists(tLog) ? QLXTestReadFile(tLog) : std::string();
    EXPECT_NE(std::string::npos, sCalls.find("name=10101.lum readable=yes")) << sCalls;
}


// What the status bar said of a node (a command's result) goes when another
// node's pane shows; and a course renamed and saved is named by the title at
// once, without being selected again.
TEST_F(CommandWindowTest, TheStatusBarAndTheTitleFollowTheNodeAndTheSavedName)
{
    Run([&](DlgLUMTRAK& dlg, HWND hWnd) {
        LUMNavCourse* pCourse = OpenWelding(dlg);
        ASSERT_NE(nullptr, pCourse);
        auto status = [&] {
            TCHAR a[256] = {};
            ::SendMessage(dlg.StatusHandle(), SB_GETTEXT, 0, reinterpret_cast<LPARAM>(a));
            return QLXString(a);
        };
        dlg.StatusTextSet(TEXT("Assignment Grades Applied to the Task List"));
        for (LUMNavItem* pNode : {static_cast<LUMNavItem*>(Jones(dlg)), static_cast<LUMNavItem*>(Year(dlg))}) {
            SCOPED_TRACE(QLXTestNarrow(pNode->Label()));
            dlg.ItemSelect(pNode);
            EXPECT_EQ(QLXString(), status());
            // Leaves a text for the next selection to wipe: the instructor's pass for the year,
            // and the year's pass for the course opened after the loop.
            dlg.StatusTextSet(TEXT("Assignment Rules Applied to the Task List"));
        }
        pCourse = OpenWelding(dlg);
        ASSERT_NE(nullptr, pCourse);
        EXPECT_EQ(QLXString(), status()) << "the course's pane shows: nothing left of the year's";
        // The pane writes the new name into the record; Save names it in the title.
        pCourse->Course()->hdr.Course.tName.Set(L"Soldadura Oğuz Çelik");
        Click(dlg, idSave);
        // The name has letters outside ASCII, which must come through the save and the title
        // unchanged. The part after the comma comes from the course's other fields.
        EXPECT_NE(QLXString::npos, qlxui::WindowText(hWnd).find(TEXT("Soldadura Oğuz Çelik, AM - W1")))
            << QLXTestNarrow(qlxui::WindowText(hWnd));
        dlg.SelectRoot();
    });
}

} // namespace DlgLUMTRAKCommandsTestFile
