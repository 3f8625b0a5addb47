// The main dialog's command surface: the toolbar and its six commands, which
// commands the selected node and the open course allow, and switching the
// whole surface off around long operations.
#include <commctrl.h>

#include <iterator>

#include "framework/core/QLXLogTest.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavReport.h"
#include "nav/LUMNavTreeView.h"
#include "shell/services/LUMTRAKAtomicFile.h"
#include "shell/services/LUMTRAKGlobals.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgImportSteps.h"
#include "shell/mainwindow/DlgToolBar.h"

namespace {

// Standard small toolbar images of the common-controls library.
constexpr UINT kImageUndo = 3;
constexpr UINT kImageDelete = 5;
constexpr UINT kImageNew = 6;
constexpr UINT kImageSave = 8;
constexpr UINT kImageFind = 12;
constexpr UINT kImagePrint = 14;

DlgLUMTRAK& Main(const TCHAR* pLocation)
{
    if (pDlgLUMTRAK == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pDlgLUMTRAK==NULL"));
    return *pDlgLUMTRAK;
}

void On(QLXMenuItem* pItem, bool bEnable)
{
    if (pItem != nullptr)
        pItem->Enable(bEnable);
}

void On(DlgCommand e, bool bEnable)
{
    On(DlgMenuSlot(e), bEnable);
}

template <class Button>
void On(Button* pButton, bool bEnable)
{
    if (pButton != nullptr)
        pButton->Enable(bEnable);
}

DlgAssessEditorFn pAssessEditor = nullptr;

// The dialog whose surface the course-file bracket switches.
DlgLUMTRAK* pSurfaceOwner = nullptr;

void AtomicFileUI(bool bEnable)
{
    if (pSurfaceOwner != nullptr)
        pSurfaceOwner->EnableUI(bEnable);
}

} // namespace

TBDelete::TBDelete() : QLXToolBarButton(new QLXToolBarBitmapStd(kImageDelete), TEXT("Delete")) {}
TBFind::TBFind() : QLXToolBarButton(new QLXToolBarBitmapStd(kImageFind), TEXT("Find")) {}
TBNew::TBNew() : QLXToolBarButton(new QLXToolBarBitmapStd(kImageNew), TEXT("New")) {}
TBPrint::TBPrint() : QLXToolBarButton(new QLXToolBarBitmapStd(kImagePrint), TEXT("Print")) {}
TBSave::TBSave() : QLXToolBarButton(new QLXToolBarBitmapStd(kImageSave), TEXT("Save")) {}
TBUndo::TBUndo() : QLXToolBarButton(new QLXToolBarBitmapStd(kImageUndo), TEXT("Undo")) {}

int TBDelete::Command(const QLXMesg&)
{
    QLXLogTestTrace(TEXT("%s"), TEXT("TBDelete::Command()"));
    Main(TEXT("TBDelete::Command()")).ItemDelete();
    return 0;
}

int TBFind::Command(const QLXMesg&)
{
    QLXLogTestTrace(TEXT("%s"), TEXT("TBFind::Command()"));
    Main(TEXT("TBFind::Command()")).Find();
    return 0;
}

int TBNew::Command(const QLXMesg&)
{
    QLXLogTestTrace(TEXT("%s"), TEXT("TBNew::Command()"));
    Main(TEXT("TBNew::Command()")).ItemNew();
    return 0;
}

int TBPrint::Command(const QLXMesg&)
{
    QLXLogTestTrace(TEXT("%s"), TEXT("TBPrint::Command()"));
    Main(TEXT("TBPrint::Command()")).ReportListSelect();
    return 0;
}

int TBSave::Command(const QLXMesg&)
{
    QLXLogTestTrace(TEXT("%s"), TEXT("TBSave::Command()"));
    DlgLUMTRAK& rMain = Main(TEXT("TBSave::Command()"));
    // What is being typed is saved too: the open pane commits first (a
    // value it refuses keeps the pane, its message shown, and nothing is
    // saved).  It stays on screen meanwhile.
    DlgPaneKept kept;
    if (rMain.PaneCheck(rMain.CurrentSelection().Item()))
        return 0;
    PaneOff pane;
    LUMNavCourse::SaveSelected();
    pane.On();
    return 0;
}

int TBUndo::Command(const QLXMesg&)
{
    QLXLogTestTrace(TEXT("%s"), TEXT("TBUndo::Command()"));
    Main(TEXT("TBUndo::Command()")).Undo();
    return 0;
}

void DlgLUMTRAK::ToolBarCreate()
{
    if (hToolBar == nullptr || pToolBar != nullptr)
        return;
    pToolBar = new QLXToolBar(hToolBar);
    pTBDelete = new TBDelete();
    // The teacher edition has no search across instructors.
    if (LUMNavWarehouse())
        pTBFind = new TBFind();
    pTBNew = new TBNew();
    pTBPrint = new TBPrint();
    pTBSave = new TBSave();
    pTBUndo = new TBUndo();
    // The order on screen; each button takes the next id from 0.
    pToolBar->Add(pTBSave);
    pToolBar->Add(pTBPrint);
    pToolBar->AddSep();
    pToolBar->Add(pTBNew);
    pToolBar->Add(pTBDelete);
    pToolBar->AddSep();
    pToolBar->Add(pTBUndo);
    if (pTBFind != nullptr) {
        pToolBar->AddSep();
        pToolBar->AddSep();
        pToolBar->Add(pTBFind);
    }
    pSurfaceOwner = this;
    lumtrakAtomicFileUISet(&AtomicFileUI);
}

void DlgLUMTRAK::ToolBarDelete() noexcept
{
    if (pSurfaceOwner == this) {
        lumtrakAtomicFileUISet(nullptr);
        pSurfaceOwner = nullptr;
    }
    delete pToolBar;
    pToolBar = nullptr;
    delete pTBDelete;
    delete pTBFind;
    delete pTBNew;
    delete pTBPrint;
    delete pTBSave;
    delete pTBUndo;
    pTBDelete = nullptr;
    pTBFind = nullptr;
    pTBNew = nullptr;
    pTBPrint = nullptr;
    pTBSave = nullptr;
    pTBUndo = nullptr;
}

LRESULT DlgLUMTRAK::Command(const QLXMesg& rMsg)
{
    if (pToolBar != nullptr && hToolBar != nullptr && reinterpret_cast<HWND>(rMsg.lParam) == hToolBar)
        return pToolBar->Command(rMsg);
    return QLXDlgWin::Command(rMsg);
}

void DlgLUMTRAK::ItemSelect(bool bSelected, LUMNavItem* pNode)
{
    if (!bSelected)
        return;
    if (pNode == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::ItemSelect()"), TEXT("pItem==NULL"));
    if (iMenusHeld > 0) {
        pSelectedItem = pNode;
        return;
    }

    DeleteButtonSet(pNode->DeleteAllowed());
    On(pTBFind, pNode->FindAllowed());
    On(pTBNew, pNode->NewAllowed());
    On(pTBPrint, pNode->PrintAllowed());
    On(pTBSave, !CurrentCourseReadOnly() && pNode->SaveAllowed());
    On(pTBUndo, tUndo.UndoCount() != 0);

    // The settings on the tree's root: the year list, or the teacher
    // edition's one course list (whose folder they name).
    On(DlgCommand::Configuration, pNode->SelectionType() == selLUMNavYearList ||
                                      (!LUMNavWarehouse() && pNode->IsCourseList() && pNode->Parent() == nullptr));
    const bool bCourseList = pNode->IsCourseList();
    for (DlgCommand e : {DlgCommand::ExportFloppy, DlgCommand::BurnToCD, DlgCommand::GenerateCourseFiles,
                         DlgCommand::ImportFloppy})
        On(e, bCourseList);
    const bool bYear = pNode->IsYear();
    On(DlgCommand::GenerateEndOfYearReports, bYear);
    On(DlgCommand::GenerateCourseList, bYear);
    const bool bInstructors = pNode->IsInstructorList();
    for (DlgCommand e : {DlgCommand::GenerateCurrCrossWalkCrossProgram, DlgCommand::GenerateCrossWalkQualityCrossProgram,
                         DlgCommand::GenerateRecentActivityCrossProgram})
        On(e, bInstructors);
    const bool bStudentsLocked = LUMNavCourse::pLastSelected != nullptr && StudentListProtected();
    const bool bCourseCommands = pNode->CourseCommandsAllowed();
    On(DlgCommand::MoveStudent, !bStudentsLocked && bCourseCommands);
    On(DlgCommand::SetExitDates, !bStudentsLocked && bCourseCommands);
    On(DlgCommand::SendTo, bCourseCommands);

    pSelectedItem = pNode;
    // Course-level commands only while the course node itself is selected.
    const LUMNavPtr p = pNode->NavPtr();
    MenuEnable(p.eSelectionType == selLUMNavCourse ? static_cast<LUMNavCourse*>(p) : nullptr, p);
}

void DlgLUMTRAK::MenusHold(bool bHold)
{
    if (bHold) {
        ++iMenusHeld;
        return;
    }
    if (iMenusHeld > 0 && --iMenusHeld == 0 && pSelectedItem != nullptr)
        ItemSelect(true, pSelectedItem);
}

void DlgLUMTRAK::DeleteButtonSet(bool bOn)
{
    bDeleteEnabled = bOn;
    // While the surface is off the button stays off: the outermost restore
    // gives it the state last set for the selection.
    if (vEnableState.empty())
        On(pTBDelete, bOn);
}

void DlgLUMTRAK::MenuEnableCourse(LUMNavCourse* pCourse, QLXMenuItem* pItem)
{
    On(pItem, pCourse != nullptr);
}

#define DLG_MENU_ENABLE(name, test)                                                   \
    void DlgLUMTRAK::name(LUMNavCourse* pCourse, QLXMenuItem* pItem)                  \
    {                                                                                 \
        On(pItem, pCourse != nullptr && pCourse->Course() != nullptr &&            \
                          !pCourse->Course()->test());                                \
    }
DLG_MENU_ENABLE(MenuEnableCurr, IsCurrListWriteProtected)
DLG_MENU_ENABLE(MenuEnableGrid, IsGridListWriteProtected)
DLG_MENU_ENABLE(MenuEnableSeg, IsSegWriteProtected)
DLG_MENU_ENABLE(MenuEnableTask, IsTaskListWriteProtected)
DLG_MENU_ENABLE(MenuEnableTrain, IsTrainWriteProtected)
#undef DLG_MENU_ENABLE

void DlgLUMTRAK::MenuEnable(LUMNavCourse* pCourse, LUMNavPtr p)
{
    using E = DlgCommand;
    auto slot = [](E e) { return DlgMenuSlot(e); };
    const bool bCourse = pCourse != nullptr;
    LUMTRAKCourse* pOpen = bCourse ? pCourse->Course() : nullptr;
    // Commands that change the course are not offered on a course whose
    // changes could not be saved.
    const bool bWritable = bCourse && !CurrentCourseReadOnly();

    On(E::ExportArticulation, bCourse);
    MenuEnableSeg(pCourse, slot(E::ImportSegCourse));
    MenuEnableSeg(pCourse, slot(E::ImportSegList));
    MenuEnableTrain(pCourse, slot(E::ImportTrainingPlansCourse));
    MenuEnableTrain(pCourse, slot(E::ImportTrainingPlansList));
    for (E e : {E::ImportCurrCrossWalkCourse, E::ImportCurrCrossWalkList, E::ImportAsgn, E::ImportAsgnCrossWalkCourse})
        MenuEnableCurr(pCourse, slot(e));
    On(E::ImportGapCrossWalkCourse, bWritable);
    On(E::ImportGapCrossWalkWeb, bWritable);
    MenuEnableGrid(pCourse, slot(E::ImportGridCrossWalkCourse));
    MenuEnableGrid(pCourse, slot(E::ImportGridCrossWalkList));
    const bool bTasksOpen = bCourse && pOpen != nullptr && !pOpen->IsTaskListWriteProtected();
    for (E e : {E::ImportTasksList, E::ImportTasksWeb, E::ImportTasksFromFramework})
        On(e, bTasksOpen);
    On(E::ImportTasksWebUpdate, bTasksOpen && !pOpen->vTasks.empty());
    MenuEnableTask(pCourse, slot(E::ImportTasksFile));
    const DlgMenuPlugInHooks& rPlugIns = DlgMenuPlugInHooksGet();
    if (rPlugIns.pEnableTaskList != nullptr)
        rPlugIns.pEnableTaskList(pCourse);
    for (E e : {E::ImportCurrsList, E::ImportCurrsWeb, E::ImportWorkKeys, E::ImportTasksWebAsFramework})
        MenuEnableCurr(pCourse, slot(e));
    if (rPlugIns.pEnableTaskListAsFramework != nullptr)
        rPlugIns.pEnableTaskListAsFramework(pCourse);
    On(E::UpdateCurrCrossWalk, bWritable);
    // The teacher edition's command-line course has no prior versions to offer.
    On(E::Recover, bCourse && pOpen != nullptr && pOpen->IsFullyWritable(false) && lumtrakSelectedFile == nullptr);
    On(E::ApplyRules, bWritable);
    On(E::ApplyGrades, bWritable);
    if (slot(E::ImportStudents) != nullptr && slot(E::ImportTasksCourse) != nullptr) {
        On(E::ImportStudents, bCourse && !StudentListProtected());
        On(E::ImportTasksCourse, bCourse && !TaskListProtected());
    }
    for (E e : {E::DeleteCurrCrossWalkMappings, E::ConvertToRules, E::ConvertFromRules})
        On(e, bWritable);
    lumtrakCrossWalkMenuUpdate(p);
}

void DlgLUMTRAK::EnableUI(bool bEnable)
{
    HWND hMain = WindowHandle();
    // The tree's state is saved with the others: an inner bracket must not
    // give the user the tree back while an outer one still holds.
    HWND hTree = pNavTree != nullptr ? pNavTree->CachedHandle() : nullptr;
    QLXToolBarButton* const aButtons[] = {pTBSave, pTBPrint, pTBDelete, pTBNew, pTBUndo, pTBFind};
    HMENU hBar = hMain != nullptr ? ::GetMenu(hMain) : nullptr;
    if (!bEnable) {
        // Every state is saved, present or not, so the frame always pops
        // the same way.
        vEnableState.push_back(hTree != nullptr && !::EnableWindow(hTree, FALSE) ? 1 : 0);
        for (QLXToolBarButton* p : aButtons)
            vEnableState.push_back(p != nullptr && p->Enable(false) ? 1 : 0);
        vEnableState.push_back(hMain != nullptr && EnableCloseMenu(false) ? 1 : 0);
        const int iTop = hBar != nullptr ? ::GetMenuItemCount(hBar) : 0;
        for (int i = 0; i < iTop; ++i) {
            const UINT uState = ::GetMenuState(hBar, static_cast<UINT>(i), MF_BYPOSITION);
            vEnableState.push_back((uState & (MF_GRAYED | MF_DISABLED)) == 0 ? 1 : 0);
            ::EnableMenuItem(hBar, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
        }
        vEnableState.push_back(static_cast<unsigned char>(iTop > 0 ? iTop : 0));
        if (hBar != nullptr)
            ::DrawMenuBar(hMain);
        QLXApp::WaitCursor();
        return;
    }
    QLXApp::WaitCursorRestore();
    // One frame holds the tree, six buttons, the close item, the menus and their count.
    const bool bOutermost = !vEnableState.empty() && vEnableState.size() == 9u + vEnableState.back();
    auto pop = [this](const TCHAR* pWhat) {
        if (vEnableState.empty())
            throw new QLXFatalError(TEXT("DlgLUMTRAK::EnableUI()"), TEXT("vEnableState.empty(): %s"), pWhat);
        const unsigned char b = vEnableState.back();
        vEnableState.pop_back();
        return b;
    };
    const int iTop = pop(TEXT("menu"));
    for (int i = iTop - 1; i >= 0; --i) {
        const bool bOn = pop(TEXT("menu")) != 0;
        if (hBar != nullptr)
            ::EnableMenuItem(hBar, static_cast<UINT>(i), MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    if (hBar != nullptr)
        ::DrawMenuBar(hMain);
    const bool bClose = pop(TEXT("close")) != 0;
    if (hMain != nullptr)
        EnableCloseMenu(bClose);
    for (size_t i = std::size(aButtons); i-- > 0;) {
        bool bOn = pop(TEXT("button")) != 0;
        // Save comes back only where saving is possible.
        if (aButtons[i] == pTBSave && CurrentCourseReadOnly())
            bOn = false;
        // A record pushed while the surface was off counts once it is back.
        if (aButtons[i] == pTBUndo && bOutermost)
            bOn = tUndo.UndoCount() != 0;
        // So does a selection made meanwhile: Delete follows the node now
        // selected, never the one selected when the surface went off.
        if (aButtons[i] == pTBDelete && bOutermost)
            bOn = bDeleteEnabled;
        On(aButtons[i], bOn);
    }
    const bool bTree = pop(TEXT("tree")) != 0;
    if (hTree != nullptr)
        ::EnableWindow(hTree, bTree ? TRUE : FALSE);
}

bool DlgCommandState::CurrentCourseReadOnly()
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    return pCourse == nullptr || pCourse->IsReadOnly();
}

bool DlgCommandState::GapEnabled()
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    return (pCourse != nullptr && pCourse->HasGapElems()) ||
           (pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->bEnableGap != 0);
}

bool DlgCommandState::GridEnabled()
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    return (pCourse != nullptr && pCourse->HasGridElems()) ||
           (pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->bEnableGrid != 0);
}

TCHAR DlgLUMTRAK::MaxAssessChar()
{
    return static_cast<TCHAR>(LUMNavCourse::CurrentCourse(true)->MaxAssessChar());
}

const TCHAR* DlgLUMTRAK::MassEntryText(const TCHAR* pSuffix)
{
    return LUMNavCourse::CurrentCourse(true)->MassEntryText(pSuffix);
}

bool DlgLUMTRAK::OtherCoursesExist()
{
    // The data-warehouse edition finds other courses in other years and
    // instructors; the commands look themselves.
    return true;
}

DlgAssessEditorFn DlgAssessEditorSeamSet(DlgAssessEditorFn pMaker) noexcept
{
    DlgAssessEditorFn p = pAssessEditor;
    pAssessEditor = pMaker;
    return p;
}

QLXDlgListViewField* DlgLUMTRAK::AssessListCreate(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask,
                                                  const RECT& rCell, LUMTRAKAssess* pAssess)
{
    if (pCourse == nullptr || pTask == nullptr)
        throw new QLXFatalError(TEXT("DlgLUMTRAK::AssessListCreate()"), TEXT("pCourse==NULL || pTask==NULL"));
    if (pCourse->IsAssessWriteProtected())
        return nullptr;
    const bool bGraded = pTask->IsGraded();
    QLXDlgListViewField* pEditor =
        pAssessEditor != nullptr ? pAssessEditor(bGraded, pList, pCourse, pTask, rCell, pAssess) : nullptr;
    if (bGraded)
        StatusTextSet(TEXT("ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, ALT-7, ALT-8, ALT-9 To Set All Graded"));
    else
        StatusTextSet(pCourse->MassEntryText(TEXT(" To Set All Competencies")));
    return pEditor;
}

void DlgLUMTRAK::UndoItemSet(const TCHAR* pText, bool bEnable)
{
    tUndoItemText = pText != nullptr ? pText : TEXT("");
    bUndoItemEnabled = bEnable;
    if (QLXMenuItem* pItem = DlgMenuSlot(DlgCommand::Undo)) {
        pItem->TextSet(pText);
        pItem->Enable(bEnable);
    }
    // While the surface is off the button stays off: the outermost restore
    // gives it the stack's state.
    if (vEnableState.empty())
        On(pTBUndo, bEnable);
}
