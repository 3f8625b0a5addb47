// The File menu's commands on the open course as a whole: importing the
// students of a student data file, moving students into another course,
// one exit date for every student, the curriculum cross-walk update of one
// subject, and the database plug-in's rules and grades.
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgCourseSelect.h"
#include "shell/mainwindow/DlgImportSteps.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgShellSmall.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"
#include "shell/mainwindow/LUMUndoPairSeam.h"

using namespace dlgimport;

namespace {

// The main window's Close item greyed for the scope, then as it was.
class CloseItemOff {
public:
    CloseItemOff()
    {
        if (pLUMTRAKMainWindow != nullptr && pLUMTRAKMainWindow->Handle() != nullptr) {
            bWas = pLUMTRAKMainWindow->EnableCloseMenu(false);
            bSet = true;
        }
    }
    ~CloseItemOff()
    {
        if (!bSet)
            return;
        QLXRunLogged(TEXT("CloseItemOff::~CloseItemOff()"), [&] { pLUMTRAKMainWindow->EnableCloseMenu(bWas); });
    }
    CloseItemOff(const CloseItemOff&) = delete;
    CloseItemOff& operator=(const CloseItemOff&) = delete;

private:
    bool bWas = true;
    bool bSet = false;
};

} // namespace

void menuImportStudents(QLXMenuItem*)
{
    const TCHAR* pLocation = TEXT("menuImportStudents()");
    UndoStep step(TEXT("Import Students"));
    LUMTRAKCourse* pOpen = OpenNode(pLocation)->Course();
    if (pOpen->IsStudentListWriteProtected() || lumtrak7FlagBit2()) {
        pQLXApp->Error(TEXT("Student List is Write-Protected"));
        return;
    }
    const DlgImportSeams& r = DlgImportSeamsGet();
    if (r.pLoadStudents == nullptr)
        throw new QLXFatalError(pLocation, TEXT("No student file reader"));
    bool bImported = false;
    {
        CloseItemOff closeOff;
        step.Changing();
        const std::wstring tId = pOpen->hdr.Course.tId.Get();
        bImported = r.pLoadStudents(&lumtrakImportStudentRecords, tId.c_str());
    }
    OpenNode(pLocation)->SortStudents();
    if (bImported)
        step.Imported();
    step.Finish();
}

void menuMoveStudent(QLXMenuItem*)
{
    const TCHAR* pLocation = TEXT("lumtrak:menuMoveStudent()");
    PaneCommit();
    UndoStep step(LUMUndoPairMake(TEXT("Move Student to Course")));
    LUMTRAKCourse* pOpen = OpenNode(pLocation)->Course();
    LUMNavCourseList* pList = pDlgLUMTRAK != nullptr ? pDlgLUMTRAK->CurrentCourseList(false) : nullptr;
    if (pList == nullptr || pList->UnselectedCourseCount() == 0) {
        pQLXApp->Error(TEXT("No Other Courses to Move Student To"));
        return;
    }
    if (pOpen->vStudents.empty()) {
        pQLXApp->Error(TEXT("No Students to Move"));
        return;
    }
    auto pDialog = std::make_unique<DlgCourseSelectMoveStudent>();
    if (pDialog->Run() != 1)
        return;
    LUMTRAKCourse* pTarget = pDialog->Course();
    if (pTarget == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pCourse==NULL"));
    {
        SourceLock lock(pTarget);
        if (!lock.Held()) {
            // Tried for a while with the retry's progress; the box says who has it.
            pQLXApp->Error(TEXT("Course In Use: %s\n%s"), pDialog->CourseName(), lock.HolderText().c_str());
            return;
        }
        LUMUndoPairCourseSet(step.Record(), pTarget);
        const DlgImportSeams& r = DlgImportSeamsGet();
        if (r.pMoveStudents == nullptr) {
            DlgCommandNotAvailable(TEXT("Moving students between courses"));
        } else {
            bool bMoved = false;
            step.Changing();
            r.pMoveStudents(pTarget, &bMoved);
            if (bMoved)
                step.Imported();
        }
    }
    pDialog.reset();
    step.Finish();
}

void menuSetExitDates(QLXMenuItem*)
{
    DlgExitDatesSet dialog;
    if (dialog.Run() != 1)
        return;
    LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(true);
    // An open student pane would write its old date back when it is left.
    PaneOff pane;
    for (LUMTRAKStudent* p : pOpen->vStudents)
        p->d.dtExit = dialog.Date().Value();
    pane.On();
}

void menuUpdateCurrCrossWalk(QLXMenuItem*)
{
    DlgCurrSubjectSelect dialog;
    if (dialog.Run() != 1 || dialog.Subject()[0] == 0)
        return;
    LUMTRAKCourse* pOpen = LUMNavCourse::CurrentCourse(true);
    PaneOff pane;
    pOpen->UpdateCurriculumCrossWalk(dialog.Subject());
    pane.On();
}

namespace {

// Both Apply commands rewrite the whole course: one snapshot before, one
// Undo takes it back.
void ApplyToCourse(const TCHAR* pUndo, const TCHAR* pDone, void (*fApply)(LUMNavCourse* pNode))
{
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr || pNode->Course() == nullptr || fApply == nullptr)
        return;
    UndoStep step(pUndo);
    PaneOff pane;
    step.Changing();
    fApply(pNode);
    step.Imported();
    step.Finish();
    pane.On();
    // The status bar says what was done: nothing else shows it.
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->StatusTextSet(pDone);
}

} // namespace

void menuApplyRules(QLXMenuItem*)
{
    ApplyToCourse(TEXT("Assignment Rules"), TEXT("Assignment Rules Applied to the Task List"), &lumtrak7ApplyRules);
}

void menuApplyGrades(QLXMenuItem*)
{
    ApplyToCourse(TEXT("Assignment Grades"), TEXT("Assignment Grades Applied to the Task List"),
                  DlgImportSeamsGet().pUpdateGrades);
}
