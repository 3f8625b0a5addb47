/*
 * Shows and edits the values where students meet tasks or assignment elements, from two sides: one
 * student with a row per record, or one record with a row per student. Both list templates take
 * the item data as an index into a vector of the open course and leave what differs between tasks
 * and elements to Kind. Painting, cell editing and mass entry look up the same value object
 * through Kind::ValueOf. The student or the fixed record must be set before rows are painted or
 * edited, otherwise a fatal error is thrown. Mass entry checks write permission first, then
 * changes the rows through MassApply.
 */
#include "lists/AssessLists.h"

#include <type_traits>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "lists/AssessList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgCommandState.h"

namespace {

// The size in characters passed to QLXFormat for a cell, so each buffer in ppText must hold at
// least this many.
constexpr size_t kCell = 4096;

// The list methods below use the result without a null check, so they need an open course.
LUMTRAKCourse* OpenCourse()
{
    return LUMNavCourse::CurrentCourse(true);
}

// Turns item data into a record. With three records, 0 to 2 give a pointer, while -1 and 3 give
// null, which callers treat as a row without content.
template <class T>
T* At(const std::vector<T*>& v, LPARAM iData) noexcept
{
    return iData >= 0 && static_cast<size_t>(iData) < v.size() ? v[static_cast<size_t>(iData)] : nullptr;
}

void Text(TCHAR* p, const std::wstring& t)
{
    // The text goes in as an argument, not as the format, so a percent sign in a description stays
    // an ordinary character.
    QLXFormat(p, kCell, TEXT("%s"), t.c_str());
}

void AssessText(TCHAR* p, const LUMTRAKTask& rTask, const LUMTRAKAssess& rAssess)
{
    // A graded task with 85 shows "85%", an ungraded one with 3 shows "3".
    QLXFormat(p, kCell, rTask.IsGraded() ? TEXT("%u%%") : TEXT("%u"), static_cast<unsigned>(rAssess.Value()));
}

// Called before anything can return early, so that a row without a record or value shows blank
// cells instead of old buffer content.
void Empty(TCHAR** ppText, int n)
{
    for (int i = 0; i < n; ++i)
        ppText[i][0] = 0;
}

// The ALT key's digit, checked as the key filter hands it over.
uint32_t AltDigit(const QLXMesg& rMsg, const TCHAR* pLocation)
{
    if (rMsg.wParam < TEXT('0'))
        throw new QLXFatalError(pLocation, TEXT("pQLXWinProcData->wParam<TEXT('0')"));
    // The upper limit is checked only while there is a main command state to ask.
    if (DlgMainCommandState() != nullptr && static_cast<WPARAM>(DlgMainCommandState()->MaxAssessChar()) < rMsg.wParam)
        throw new QLXFatalError(pLocation, TEXT("pDlgLUMTRAK->MaxAssessChar()<pQLXWinProcData->wParam"));
    // The key code of a digit equals its character, so ALT+3 gives 3.
    return static_cast<uint32_t>(rMsg.wParam - TEXT('0'));
}

// Sets a value for mass entry and reports whether the stored value really changed. Comparing the
// raw value before and after also covers a ValueSet that leaves it as it was. A missing value
// object counts as unchanged.
template <class V>
bool Put(V* p, uint32_t uValue) noexcept
{
    if (p == nullptr)
        return false;
    const uint32_t uBefore = p->ValueRaw();
    p->ValueSet(uValue);
    return p->ValueRaw() != uBefore;
}

// Goes through the main window's factory instead of naming an editor class, so the installed maker
// chooses between digit and percentage. Without a main window there is no editor.
QLXDlgListViewField* AssessEditor(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask,
                                  const RECT& rCell, LUMTRAKAssess* pAssess)
{
    if (DlgMainCommandState() == nullptr)
        return nullptr;
    return DlgMainCommandState()->AssessListCreate(pList, pCourse, pTask, rCell, pAssess);
}

// What tells the tasks and the assignment elements apart in the lists: where
// the course keeps them, a row's label, the value a student has for one, its
// text and editor, and how mass entry sets it.
template <class Record>
struct Kind;

template <>
struct Kind<LUMTRAKTask> {
    using Value = LUMTRAKAssess;
    static constexpr const TCHAR* kRowsName = TEXT("AssessTaskList");
    static constexpr const TCHAR* kStudentsName = TEXT("AssessStudentList");
    // ALT+digit sets the ungraded tasks; the Grade Mass Entry number the graded ones.
    static constexpr bool kAltDigit = true;
    // Tells StudentRowList::MassEntryValue whether the list must hold exactly one row per record
    // of the course.
    static constexpr bool kRowsCounted = true;
    static const std::vector<LUMTRAKTask*>& Rows(const LUMTRAKCourse& r) noexcept { return r.vTasks; }
    static std::wstring Label(const LUMTRAKCourse& rCourse, const LUMTRAKTask& r)
    {
        return r.NumberAndDescription(rCourse.TaskNumbering());
    }
    static Value* ValueOf(const LUMTRAKStudent& rStudent, const LUMTRAKTask& r) { return rStudent.Assess(r.Id()); }
    static void ValueText(TCHAR* p, const LUMTRAKTask& r, const Value& rValue) { AssessText(p, r, rValue); }
    static QLXDlgListViewField* Editor(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask,
                                       const RECT& rCell, Value* pValue)
    {
        return AssessEditor(pList, pCourse, pTask, rCell, pValue);
    }
    static bool Editable(LUMTRAKCourse*) noexcept { return true; }
    // Asked by the mass entry methods only; a single cell asks Editable.
    static bool Writable(LUMTRAKCourse& r) { return !r.IsAssessWriteProtected(); }
    // TakesDigit and TakesNumber are opposites for tasks. In a list that mixes both sorts, ALT+3
    // therefore leaves a graded task alone instead of making it 3%.
    static bool TakesDigit(const LUMTRAKTask& r) noexcept { return !r.IsGraded(); }
    static bool TakesNumber(const LUMTRAKTask& r) noexcept { return r.IsGraded(); }
    // Mass entry does not pass through the cell editor's Clamp, so the range is enforced here: -5
    // becomes 0 and 150 becomes 100.
    static uint32_t Number(int i) noexcept { return static_cast<uint32_t>(i < 0 ? 0 : (i > 100 ? 100 : i)); }
};

template <>
struct Kind<LUMTRAKAsgnElem> {
    using Value = LUMTRAKGrade;
    static constexpr const TCHAR* kRowsName = TEXT("GradeAsgnList");
    static constexpr const TCHAR* kStudentsName = TEXT("GradeStudentList");
    // ALT+digit opens the Grade Mass Entry dialog from the grade editor instead.
    static constexpr bool kAltDigit = false;
    static constexpr bool kRowsCounted = false;
    static const std::vector<LUMTRAKAsgnElem*>& Rows(const LUMTRAKCourse& r) noexcept { return r.vAsgnElems; }
    static std::wstring Label(const LUMTRAKCourse&, const LUMTRAKAsgnElem& r) { return r.IdStringAndDescription(); }
    static Value* ValueOf(const LUMTRAKStudent& rStudent, const LUMTRAKAsgnElem& r) { return rStudent.Grade(r.Id()); }
    static void ValueText(TCHAR* p, const LUMTRAKAsgnElem&, const Value& rValue) { Text(p, rValue.ToString()); }
    static QLXDlgListViewField* Editor(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKAsgnElem*,
                                       const RECT& rCell, Value* pValue)
    {
        return new AssessListGrade(pList, rCell, pValue, pCourse);
    }
    static bool Editable(LUMTRAKCourse* pCourse) { return AssessGradesEditable(pCourse); }
    // The same rule as for a single cell, so mass entry cannot change grades that the cells
    // refuse.
    static bool Writable(LUMTRAKCourse& r) { return AssessGradesEditable(&r); }
    static bool TakesDigit(const LUMTRAKAsgnElem&) noexcept { return false; }
    static bool TakesNumber(const LUMTRAKAsgnElem&) noexcept { return true; }
    // Only negative numbers are corrected; grades have no upper limit here.
    static uint32_t Number(int i) noexcept { return static_cast<uint32_t>(i < 0 ? 0 : i); }
};

// "List::Method()", the location of a list's failure.
QLXString Where(const TCHAR* pList, const TCHAR* pMethod)
{
    return QLXStringFormat(256, TEXT("%s::%s"), pList, pMethod);
}

} // namespace

// No course means not editable, so callers may pass null.
bool AssessGradesEditable(LUMTRAKCourse* pCourse)
{
    return pCourse != nullptr && !pCourse->IsReadOnly() && !lumtrak7FlagBit3();
}

// ---- a student's rows

template <class Row>
StudentRowList<Row>::StudentRowList(int iWidth, int iHeight) : LUMListView(iWidth, iHeight, Kind<Row>::kRowsName)
{
}

// Gives the student or throws, with pMethod naming the calling method in the error's location.
template <class Row>
LUMTRAKStudent* StudentRowList<Row>::Student(const TCHAR* pMethod) const
{
    if (pStudent == nullptr)
        throw new QLXFatalError(Where(Kind<Row>::kRowsName, pMethod).c_str(), TEXT("pStudent==NULL"));
    return pStudent;
}

template <class Row>
TCHAR** StudentRowList<Row>::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    Empty(ppText, 2);
    LUMTRAKCourse* pCourse = OpenCourse();
    Row* pRow = At(Kind<Row>::Rows(*pCourse), iData);
    // Returns before the student is asked for, so a row without a record does not raise the fatal
    // error.
    if (pRow == nullptr)
        return ppText;
    LUMTRAKStudent* p = Student(TEXT("DisplayFields()"));
    Text(ppText[0], Kind<Row>::Label(*pCourse, *pRow));
    // A row that is not assessable keeps its label and a blank value cell. For the others the
    // value is dereferenced, so the student must hold one for each assessable record.
    if (pRow->IsAssessable(*pCourse))
        Kind<Row>::ValueText(ppText[1], *pRow, *Kind<Row>::ValueOf(*p, *pRow));
    return ppText;
}

template <class Row>
bool StudentRowList<Row>::Editable(int, LPARAM iData)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    Row* pRow = At(Kind<Row>::Rows(*pCourse), iData);
    // EditorMake uses the record unchecked, so it may be called only for a row accepted here.
    return pRow != nullptr && pRow->IsAssessable(*pCourse) && Kind<Row>::Editable(pCourse);
}

template <class Row>
QLXDlgListViewField* StudentRowList<Row>::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    Row* pRow = At(Kind<Row>::Rows(*pCourse), iData);
    LUMTRAKStudent* p = Student(TEXT("Select()"));
    return Kind<Row>::Editor(this, pCourse, pRow, rCell, Kind<Row>::ValueOf(*p, *pRow));
}

template <class Row>
bool StudentRowList<Row>::BoldRow(LPARAM iData)
{
    Row* pRow = At(Kind<Row>::Rows(*OpenCourse()), iData);
    return pRow != nullptr && pRow->IsHeading();
}

template <class Row>
bool StudentRowList<Row>::TipFor(LPARAM iData, QLXString& rText)
{
    Row* pRow = At(Kind<Row>::Rows(*OpenCourse()), iData);
    if (pRow == nullptr)
        return false;
    // The tip holds the description alone, without the number or id that the label puts before it.
    rText = pRow->d.tDescription.Get();
    return true;
}

template <class Row>
int StudentRowList<Row>::MassEntry(const QLXMesg& rMsg)
{
    if constexpr (Kind<Row>::kAltDigit) {
        const QLXString tLocation = Where(Kind<Row>::kRowsName, TEXT("MassEntry()"));
        LUMTRAKCourse* pCourse = OpenCourse();
        // Stands before the message test, so a list out of step with the course fails on any
        // message handed in, not just on a key-down.
        if (Kind<Row>::Rows(*pCourse).size() != static_cast<size_t>(ItemCount()))
            throw new QLXFatalError(tLocation.c_str(), TEXT("pCourse->vTasks.size()!=ItemCount()"));
        // A key-up ends here, so releasing the key does not apply the digit a second time.
        if (rMsg.uMsg != WM_SYSKEYDOWN || !Kind<Row>::Writable(*pCourse))
            return 0;
        const uint32_t uValue = AltDigit(rMsg, tLocation.c_str());
        LUMTRAKStudent* p = Student(TEXT("MassEntry()"));
        // The function returns true only for rows whose value changed. With ALT+3, an ungraded
        // task already at 3 gives false, as do graded tasks and rows that are not assessable.
        MassApply([&](int, LPARAM iData) {
            Row* pRow = At(Kind<Row>::Rows(*pCourse), iData);
            return pRow != nullptr && pRow->IsAssessable(*pCourse) && Kind<Row>::TakesDigit(*pRow) &&
                   Put(Kind<Row>::ValueOf(*p, *pRow), uValue);
        });
    }
    return 0;
}

template <class Row>
int StudentRowList<Row>::MassEntryValue(int iValue)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    // Skipped for assignment elements, whose list may show a different number of rows than the
    // course has elements.
    if (Kind<Row>::kRowsCounted && Kind<Row>::Rows(*pCourse).size() != static_cast<size_t>(ItemCount()))
        throw new QLXFatalError(Where(Kind<Row>::kRowsName, TEXT("MassEntryValue()")).c_str(),
                                TEXT("pCourse->vTasks.size()!=ItemCount()"));
    if (!Kind<Row>::Writable(*pCourse))
        return 0;
    const uint32_t uValue = Kind<Row>::Number(iValue);
    LUMTRAKStudent* p = Student(TEXT("MassEntryValue()"));
    MassApply([&](int, LPARAM iData) {
        Row* pRow = At(Kind<Row>::Rows(*pCourse), iData);
        // Tested per row, because one student's list can hold graded and ungraded tasks side by
        // side.
        return pRow != nullptr && pRow->IsAssessable(*pCourse) && Kind<Row>::TakesNumber(*pRow) &&
               Put(Kind<Row>::ValueOf(*p, *pRow), uValue);
    });
    return 0;
}

// ---- a fixed record's students

template <class Fixed>
FixedStudentList<Fixed>::FixedStudentList(int iWidth, int iHeight, bool bHeading)
    : LUMListView(iWidth, iHeight, Kind<Fixed>::kStudentsName), bForHeading(bHeading ? 1 : 0)
{
}

// Gives the record shared by all rows or throws. The message names the task or the assignment,
// depending on the template argument.
template <class Fixed>
Fixed* FixedStudentList<Fixed>::FixedRecord(const TCHAR* pMethod) const
{
    if (pFixed == nullptr)
        throw new QLXFatalError(Where(Kind<Fixed>::kStudentsName, pMethod).c_str(),
                                std::is_same_v<Fixed, LUMTRAKTask> ? TEXT("pTask==NULL") : TEXT("pAsgn==NULL"));
    return pFixed;
}

template <class Fixed>
TCHAR** FixedStudentList<Fixed>::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    Empty(ppText, 3);
    LUMTRAKStudent* p = At(OpenCourse()->vStudents, iData);
    if (p == nullptr)
        return ppText;
    Fixed* pRecord = FixedRecord(TEXT("DisplayFields()"));
    Text(ppText[0], p->d.tId.Get());
    Text(ppText[1], p->d.tName.Get());
    // The record is the same in each row and only the student changes, so the value is looked up
    // by the student's index and the fixed record's id.
    Kind<Fixed>::ValueText(ppText[2], *pRecord, *Kind<Fixed>::ValueOf(*p, *pRecord));
    return ppText;
}

template <class Fixed>
bool FixedStudentList<Fixed>::Editable(int, LPARAM iData)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    // Also guards EditorMake, which dereferences the student without a check of its own.
    return At(pCourse->vStudents, iData) != nullptr && Kind<Fixed>::Editable(pCourse);
}

template <class Fixed>
QLXDlgListViewField* FixedStudentList<Fixed>::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    Fixed* pRecord = FixedRecord(TEXT("Select()"));
    LUMTRAKStudent* p = At(pCourse->vStudents, iData);
    return Kind<Fixed>::Editor(this, pCourse, pRecord, rCell, Kind<Fixed>::ValueOf(*p, *pRecord));
}

template <class Fixed>
int FixedStudentList<Fixed>::MassEntry(const QLXMesg& rMsg)
{
    if constexpr (Kind<Fixed>::kAltDigit) {
        LUMTRAKCourse* pCourse = OpenCourse();
        Fixed* pRecord = FixedRecord(TEXT("MassEntry()"));
        // TakesDigit is asked once, before the loop, since one record serves the whole list. For a
        // graded task the key changes nothing.
        if (rMsg.uMsg != WM_SYSKEYDOWN || !Kind<Fixed>::Writable(*pCourse) || !Kind<Fixed>::TakesDigit(*pRecord))
            return 0;
        const uint32_t uValue = AltDigit(rMsg, Where(Kind<Fixed>::kStudentsName, TEXT("MassEntry()")).c_str());
        MassApply([&](int, LPARAM iData) {
            LUMTRAKStudent* p = At(pCourse->vStudents, iData);
            return p != nullptr && Put(Kind<Fixed>::ValueOf(*p, *pRecord), uValue);
        });
    }
    return 0;
}

template <class Fixed>
int FixedStudentList<Fixed>::MassEntryValue(int iValue)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    if (!Kind<Fixed>::Writable(*pCourse))
        return 0;
    Fixed* pRecord = FixedRecord(TEXT("MassEntryValue()"));
    // The counterpart of the digit test: for an ungraded task the entered number is ignored for
    // all students.
    if (!Kind<Fixed>::TakesNumber(*pRecord))
        return 0;
    const uint32_t uValue = Kind<Fixed>::Number(iValue);
    MassApply([&](int, LPARAM iData) {
        LUMTRAKStudent* p = At(pCourse->vStudents, iData);
        // A student without a value object for the record is passed over by Put and reported as
        // unchanged.
        return p != nullptr && Put(Kind<Fixed>::ValueOf(*p, *pRecord), uValue);
    });
    return 0;
}

// The template bodies exist only in this source file, so other files can link only against the
// instances listed here. Another record type needs a Kind specialisation and its own lines.
template class StudentRowList<LUMTRAKTask>;
template class StudentRowList<LUMTRAKAsgnElem>;
template class FixedStudentList<LUMTRAKTask>;
template class FixedStudentList<LUMTRAKAsgnElem>;
