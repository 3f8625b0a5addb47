// What the panes, lists and records ask of the main window's commands: what
// the open course allows (read-only, protected lists, the gap and grid
// features), the menu bar and toolbar switched off around a long job, and
// the commands a record or pane runs (delete, move).  The main dialog is one.
#pragma once

#include <windows.h>

#include "nav/LUMNavSelection.h"

class LUMTRAKAssess;
class LUMTRAKCourse;
class LUMTRAKTask;
class QLXDlgListView;
class QLXDlgListViewField;

class DlgCommandState {
public:
    // False switches the tree, the toolbar, the close item and the menu bar
    // off and saves their states; true restores them.  Calls nest.
    virtual void EnableUI(bool bEnable) = 0;
    virtual bool TaskListProtected() = 0;
    virtual bool TaskItemAssessable(LUMNavPtr p) = 0;
    // The open course's student list is write-protected or the database
    // plug-in keeps the students: the student panes show them display-only.
    virtual bool StudentListLocked() = 0;
    virtual TCHAR MaxAssessChar() = 0;
    // The in-place editor of an assessment cell (the caller owns it) and the
    // status hint for it; none while the course's assessments are protected.
    virtual QLXDlgListViewField* AssessListCreate(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask,
                                                  const RECT& rCell, LUMTRAKAssess* pAssess) = 0;
    // Deletes the selected node (the Delete command), recording it for undo
    // where it can be restored.
    virtual void ItemDelete() = 0;
    // The selected task node one step up or down.
    virtual void MoveUp() = 0;
    virtual void MoveDown() = 0;

    static bool CurrentCourseReadOnly();
    static bool GapEnabled();
    static bool GridEnabled();

protected:
    ~DlgCommandState() = default;
};

// The main window's commands; null while there is no main window.
DlgCommandState* DlgMainCommandState() noexcept;

// Where assessment cell editors come from; the lists module installs the
// maker (bGraded: a graded task's editor).  Without one no editor is made.
using DlgAssessEditorFn = QLXDlgListViewField* (*)(bool bGraded, QLXDlgListView* pList, LUMTRAKCourse* pCourse,
                                                   LUMTRAKTask* pTask, const RECT& rCell, LUMTRAKAssess* pAssess);
DlgAssessEditorFn DlgAssessEditorSeamSet(DlgAssessEditorFn pMaker) noexcept;

// The database plug-in's way to the main dialog's AsgnErrorType
// ("pDlgLUMTRAK==NULL" without a main dialog).
bool lumtrakAsgnErrorType(bool bValue);
