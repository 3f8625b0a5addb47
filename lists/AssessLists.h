// The assessment and grading lists of the student, task and assignment
// panes: a student's tasks (AssessTaskList), a task's students
// (AssessStudentList), a student's assignment elements (GradeAsgnList) and an
// assignment element's students (GradeStudentList).  Each shows one value
// per row, edited in place on the selected row; ALT+digit or one number from
// the Grade Mass Entry dialog sets every editable row in one undo step.  The
// owning pane names the fixed record (student, task or element) on every
// enable; the lists read the open course afresh on every call.
#pragma once

#include "lists/LUMListView.h"

class LUMTRAKAsgnElem;
class LUMTRAKStudent;
class LUMTRAKTask;

// Whether grades may be edited: the course is writable and the database
// plug-in does not keep the grades.
bool AssessGradesEditable(LUMTRAKCourse* pCourse);

class AssessTaskList : public LUMListView {
public:
    AssessTaskList(int iWidth, int iHeight);
    void StudentSet(LUMTRAKStudent* p) noexcept { pStudent = p; }
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    int MassEntry(const QLXMesg& rMsg) override;
    int MassEntryValue(int iValue) override;

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    bool BoldRow(LPARAM iData) override;
    bool TipFor(LPARAM iData, QLXString& rText) override;
    bool HasTips() const override { return true; }
    bool RemembersRow() const override { return true; }

private:
    LUMTRAKStudent* Student(const TCHAR* pLocation) const;
    LUMTRAKStudent* pStudent = nullptr;
};

class AssessStudentList : public LUMListView {
public:
    AssessStudentList(int iWidth, int iHeight, bool bHeading);
    void TaskSet(LUMTRAKTask* p) noexcept { pTask = p; }
    bool ForHeading() const noexcept { return bForHeading != 0; }
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    int MassEntry(const QLXMesg& rMsg) override;
    int MassEntryValue(int iValue) override;

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    int ValueColumn() const override { return 2; }
    bool AlwaysRefusesDrag() const override { return true; }

private:
    LUMTRAKTask* Task(const TCHAR* pLocation) const;
    LUMTRAKTask* pTask = nullptr;
    unsigned char bForHeading;
};

class GradeAsgnList : public LUMListView {
public:
    GradeAsgnList(int iWidth, int iHeight);
    void StudentSet(LUMTRAKStudent* p) noexcept { pStudent = p; }
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    int MassEntry(const QLXMesg& rMsg) override;
    int MassEntryValue(int iValue) override;

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    bool BoldRow(LPARAM iData) override;
    bool TipFor(LPARAM iData, QLXString& rText) override;
    bool HasTips() const override { return true; }
    bool RemembersRow() const override { return true; }

private:
    LUMTRAKStudent* Student(const TCHAR* pLocation) const;
    LUMTRAKStudent* pStudent = nullptr;
};

class GradeStudentList : public LUMListView {
public:
    GradeStudentList(int iWidth, int iHeight, bool bHeading);
    void AsgnSet(LUMTRAKAsgnElem* p) noexcept { pAsgn = p; }
    bool ForHeading() const noexcept { return bForHeading != 0; }
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    int MassEntry(const QLXMesg& rMsg) override;
    int MassEntryValue(int iValue) override;

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    int ValueColumn() const override { return 2; }

private:
    LUMTRAKAsgnElem* Asgn(const TCHAR* pLocation) const;
    LUMTRAKAsgnElem* pAsgn = nullptr;
    unsigned char bForHeading;
};
