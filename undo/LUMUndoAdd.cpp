/*
 * Remembers where an added node stands in the course tree and takes that node out again on undo.
 * The constructor stores a location; Execute resolves it against the course node last selected,
 * checks the kind, selects the node and runs the delete command on the selection. The order
 * matters, because the command is given no node of its own.
 */
#include "undo/LUMUndoAdd.h"

#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTask.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgUndoSink.h"

namespace {

const TCHAR kAddExecute[] = TEXT("LUMUndoAdd::Execute()");

// Kinds whose siblings are sorted and numbered again after a delete.
bool AddTaskType(SelectionType e) noexcept
{
    return e == selLUMNavTaskCategory || e == selLUMNavTaskHeading || e == selLUMNavTaskItem;
}

} // namespace

LUMUndoAdd::LUMUndoAdd(LUMNavItem* pNode, const TCHAR* pDescription) : LUMUndo(pDescription)
{
    if (pNode == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoAdd::LUMUndoAdd()"), TEXT("pItem==NULL"));
    // A location is kept, not the pointer: restoring a course snapshot prunes the nodes and builds
    // them again.
    locItem = pNode->NavPtr().NavLoc();
}

LUMUndoAdd::~LUMUndoAdd() = default;

void LUMUndoAdd::Execute()
{
    LUMNavCourse* pCourseNode = LUMNavCourse::pLastSelected;
    if (pCourseNode == nullptr)
        throw new QLXFatalError(kAddExecute, TEXT("pLUMNavCourse==NULL"));
    if (DlgMainSelection() == nullptr)
        throw new QLXFatalError(kAddExecute, TEXT("pDlgLUMTRAK==NULL"));
    const LUMNavPtr p = locItem.ItemPtr(pCourseNode);
    const SelectionType e = p.eSelectionType;
    if (LUMNavAddRecordName(e) == nullptr)
        throw new QLXFatalError(kAddExecute, TEXT("Illegal Item Type: %d"), static_cast<int>(e));
    LUMNavItem* pNode = p.Item();
    if (pNode == nullptr)
        throw new QLXFatalError(kAddExecute, TEXT("pItem==NULL"));
    DlgMainSelection()->ItemSelect(pNode);
    // The delete command deletes the selected node: when the pane being
    // left refused the change, another node is still selected, and the undo
    // waits until the pane lets go.
    if (DlgMainSelection()->SelectedItem() != pNode) {
        // True ends this attempt with nothing deleted; false makes the failed selection an error.
        if (DlgMainUndoSink()->UndoKeepIfRefused())
            return;
        throw new QLXFatalError(kAddExecute, TEXT("Unable to select the added item"));
    }
    DlgMainCommandState()->ItemDelete();
    // Uses the copied kind, since pNode may be gone after the delete.
    if (AddTaskType(e)) {
        pCourseNode->SortTasks();
        pCourseNode->AssignTaskNumbers();
    }
}
