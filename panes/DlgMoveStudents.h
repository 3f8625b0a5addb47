// Moving students of the open course (the source) into another course of
// the same course list (the target) whose task list and assignment list
// match, with their records, assessments and grades: the dialog that picks
// them and the free functions that do the work.  The File menu's command
// locks the target and makes the undo record; MoveStudents is its entry.
#pragma once

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgListView.h"

class LUMTRAKCourse;
class LUMTRAKStudent;

// Loads the target, checks both lists and runs the move dialog; the target is
// closed and pruned on every way out.  *pMoved becomes true once a student
// has moved (and the target has been saved with it).
void MoveStudents(LUMTRAKCourse* pTarget, bool* pMoved);
// Moves one student: it joins the target, then leaves the source through its
// own node.  False, with a box, when its id is already in the target or its
// node could not be selected; the student then stays in the source only.
bool MoveOneStudent(LUMTRAKCourse* pSource, LUMTRAKStudent* pStudent, LUMTRAKCourse* pTarget);
// The two tests MoveStudents applies before the dialog opens.
bool MoveTaskListsMatch(const LUMTRAKCourse& rSource, const LUMTRAKCourse& rTarget);
bool MoveAsgnListsMatch(const LUMTRAKCourse& rSource, const LUMTRAKCourse& rTarget);

// Called by MoveOneStudent after the student joined the target and before it
// leaves the source (tests make one student fail there); null: none.
using MoveStudentFault = void (*)(const LUMTRAKStudent& rStudent);
MoveStudentFault MoveStudentFaultSet(MoveStudentFault pHook) noexcept;

// The check-box list of the source's students, "name - id" per row.
class DlgMoveStudentList : public QLXDlgListView {
public:
    explicit DlgMoveStudentList(LUMTRAKCourse* pSource);
    // A list in list mode has no header to find.
    void Init() override { QLXDlgItem::Init(); }
    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    bool StudentChecked(int iRow) { return ItemChecked(iRow); }
    // The text of the row for a student index.
    std::wstring RowText(size_t iStudent) const;

private:
    LUMTRAKCourse* pSource;
};

class DlgMoveStudentsMatchingTasks : public QLXDlg {
public:
    DlgMoveStudentsMatchingTasks(LUMTRAKCourse* pSource, LUMTRAKCourse* pTarget, bool* pMoved);
    void Init() override;
    void InitFields() override;
    // The "Move" button: every ticked student, from the last row up.
    void Move();
    void ListFill();
    DlgMoveStudentList* List() const noexcept { return pList; }

private:
    LUMTRAKCourse* pSource;
    LUMTRAKCourse* pTarget;
    bool* pMoved;
    DlgMoveStudentList* pList = nullptr;
};
