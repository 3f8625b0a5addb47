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

// A student's rows of one kind (Row: the course's tasks or its assignment
// elements), each with the student's value of it.  Headings are bold, a
// row's tip is its description, and the selected row is remembered.
template <class Row>
class StudentRowList : public LUMListView {
public:
    StudentRowList(int iWidth, int iHeight);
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
    // pMethod ("DisplayFields()") completes the location of the failure.
    LUMTRAKStudent* Student(const TCHAR* pMethod) const;
    LUMTRAKStudent* pStudent = nullptr;
};

// The course's students, each with its value of one fixed record (Fixed: a
// task or an assignment element) in the third column.  bHeading: the list
// of a heading's pane.
template <class Fixed>
class FixedStudentList : public LUMListView {
public:
    FixedStudentList(int iWidth, int iHeight, bool bHeading);
    bool ForHeading() const noexcept { return bForHeading != 0; }
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    int MassEntry(const QLXMesg& rMsg) override;
    int MassEntryValue(int iValue) override;

protected:
    QLXDlgListViewField* EditorMake(int iRow, LPARAM iData, const RECT& rCell) override;
    bool Editable(int iRow, LPARAM iData) override;
    int ValueColumn() const override { return 2; }
    void FixedSet(Fixed* p) noexcept { pFixed = p; }

private:
    Fixed* FixedRecord(const TCHAR* pMethod) const;
    Fixed* pFixed = nullptr;
    unsigned char bForHeading;
};

extern template class StudentRowList<LUMTRAKTask>;
extern template class StudentRowList<LUMTRAKAsgnElem>;
extern template class FixedStudentList<LUMTRAKTask>;
extern template class FixedStudentList<LUMTRAKAsgnElem>;

// A student's tasks.
class AssessTaskList : public StudentRowList<LUMTRAKTask> {
public:
    using StudentRowList::StudentRowList;
};

// A task's students.
class AssessStudentList : public FixedStudentList<LUMTRAKTask> {
public:
    using FixedStudentList::FixedStudentList;
    void TaskSet(LUMTRAKTask* p) noexcept { FixedSet(p); }

protected:
    bool AlwaysRefusesDrag() const override { return true; }
};

// A student's assignment elements.
class GradeAsgnList : public StudentRowList<LUMTRAKAsgnElem> {
public:
    using StudentRowList::StudentRowList;
};

// An assignment element's students.
class GradeStudentList : public FixedStudentList<LUMTRAKAsgnElem> {
public:
    using FixedStudentList::FixedStudentList;
    void AsgnSet(LUMTRAKAsgnElem* p) noexcept { FixedSet(p); }
};
