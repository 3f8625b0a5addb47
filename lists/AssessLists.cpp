#include "lists/AssessLists.h"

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

constexpr size_t kCell = 4096;

LUMTRAKCourse* OpenCourse()
{
    return LUMNavCourse::CurrentCourse(true);
}

template <class T>
T* At(const std::vector<T*>& v, LPARAM iData) noexcept
{
    return iData >= 0 && static_cast<size_t>(iData) < v.size() ? v[static_cast<size_t>(iData)] : nullptr;
}

void Text(TCHAR* p, const std::wstring& t)
{
    QLXFormat(p, kCell, TEXT("%s"), t.c_str());
}

void AssessText(TCHAR* p, const LUMTRAKTask& rTask, const LUMTRAKAssess& rAssess)
{
    QLXFormat(p, kCell, rTask.IsGraded() ? TEXT("%u%%") : TEXT("%u"), static_cast<unsigned>(rAssess.Value()));
}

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
    if (DlgMainCommandState() != nullptr && static_cast<WPARAM>(DlgMainCommandState()->MaxAssessChar()) < rMsg.wParam)
        throw new QLXFatalError(pLocation, TEXT("pDlgLUMTRAK->MaxAssessChar()<pQLXWinProcData->wParam"));
    return static_cast<uint32_t>(rMsg.wParam - TEXT('0'));
}

template <class V>
bool Put(V* p, uint32_t uValue) noexcept
{
    if (p == nullptr)
        return false;
    const uint32_t uBefore = p->ValueRaw();
    p->ValueSet(uValue);
    return p->ValueRaw() != uBefore;
}

QLXDlgListViewField* AssessEditor(QLXDlgListView* pList, LUMTRAKCourse* pCourse, LUMTRAKTask* pTask,
                                  const RECT& rCell, LUMTRAKAssess* pAssess)
{
    if (DlgMainCommandState() == nullptr)
        return nullptr;
    return DlgMainCommandState()->AssessListCreate(pList, pCourse, pTask, rCell, pAssess);
}

} // namespace

bool AssessGradesEditable(LUMTRAKCourse* pCourse)
{
    return pCourse != nullptr && !pCourse->IsReadOnly() && !lumtrak7FlagBit3();
}

// ---- a student's tasks

AssessTaskList::AssessTaskList(int iWidth, int iHeight) : LUMListView(iWidth, iHeight, TEXT("AssessTaskList")) {}

LUMTRAKStudent* AssessTaskList::Student(const TCHAR* pLocation) const
{
    if (pStudent == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pStudent==NULL"));
    return pStudent;
}

TCHAR** AssessTaskList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    Empty(ppText, 2);
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKTask* pTask = At(pCourse->vTasks, iData);
    if (pTask == nullptr)
        return ppText;
    LUMTRAKStudent* p = Student(TEXT("AssessTaskList::DisplayFields()"));
    Text(ppText[0], pTask->NumberAndDescription(pCourse->TaskNumbering()));
    if (pTask->IsAssessable(*pCourse))
        AssessText(ppText[1], *pTask, *p->Assess(pTask->Id()));
    return ppText;
}

bool AssessTaskList::Editable(int, LPARAM iData)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKTask* pTask = At(pCourse->vTasks, iData);
    return pTask != nullptr && pTask->IsAssessable(*pCourse);
}

QLXDlgListViewField* AssessTaskList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKTask* pTask = At(pCourse->vTasks, iData);
    LUMTRAKStudent* p = Student(TEXT("AssessTaskList::Select()"));
    return AssessEditor(this, pCourse, pTask, rCell, p->Assess(pTask->Id()));
}

bool AssessTaskList::BoldRow(LPARAM iData)
{
    LUMTRAKTask* pTask = At(OpenCourse()->vTasks, iData);
    return pTask != nullptr && pTask->IsHeading();
}

bool AssessTaskList::TipFor(LPARAM iData, QLXString& rText)
{
    LUMTRAKTask* pTask = At(OpenCourse()->vTasks, iData);
    if (pTask == nullptr)
        return false;
    rText = pTask->d.tDescription.Get();
    return true;
}

int AssessTaskList::MassEntry(const QLXMesg& rMsg)
{
    const TCHAR* pLocation = TEXT("AssessTaskList::MassEntry()");
    LUMTRAKCourse* pCourse = OpenCourse();
    if (pCourse->vTasks.size() != static_cast<size_t>(ItemCount()))
        throw new QLXFatalError(pLocation, TEXT("pCourse->vTasks.size()!=ItemCount()"));
    if (rMsg.uMsg != WM_SYSKEYDOWN || pCourse->IsAssessWriteProtected())
        return 0;
    const uint32_t uValue = AltDigit(rMsg, pLocation);
    LUMTRAKStudent* p = Student(pLocation);
    MassApply([&](int, LPARAM iData) {
        LUMTRAKTask* pTask = At(pCourse->vTasks, iData);
        if (pTask == nullptr || !pTask->IsAssessable(*pCourse) || pTask->IsGraded())
            return false;
        return Put(p->Assess(pTask->Id()), uValue);
    });
    return 0;
}

int AssessTaskList::MassEntryValue(int iValue)
{
    const TCHAR* pLocation = TEXT("AssessTaskList::MassEntryValue()");
    LUMTRAKCourse* pCourse = OpenCourse();
    if (pCourse->vTasks.size() != static_cast<size_t>(ItemCount()))
        throw new QLXFatalError(pLocation, TEXT("pCourse->vTasks.size()!=ItemCount()"));
    if (pCourse->IsAssessWriteProtected())
        return 0;
    const uint32_t uValue = static_cast<uint32_t>(iValue < 0 ? 0 : (iValue > 100 ? 100 : iValue));
    LUMTRAKStudent* p = Student(pLocation);
    MassApply([&](int, LPARAM iData) {
        LUMTRAKTask* pTask = At(pCourse->vTasks, iData);
        if (pTask == nullptr || !pTask->IsAssessable(*pCourse) || !pTask->IsGraded())
            return false;
        return Put(p->Assess(pTask->Id()), uValue);
    });
    return 0;
}

// ---- a task's students

AssessStudentList::AssessStudentList(int iWidth, int iHeight, bool bHeading)
    : LUMListView(iWidth, iHeight, TEXT("AssessStudentList")), bForHeading(bHeading ? 1 : 0)
{
}

LUMTRAKTask* AssessStudentList::Task(const TCHAR* pLocation) const
{
    if (pTask == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pTask==NULL"));
    return pTask;
}

TCHAR** AssessStudentList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    Empty(ppText, 3);
    LUMTRAKStudent* p = At(OpenCourse()->vStudents, iData);
    if (p == nullptr)
        return ppText;
    LUMTRAKTask* pFixed = Task(TEXT("AssessStudentList::DisplayFields()"));
    Text(ppText[0], p->d.tId.Get());
    Text(ppText[1], p->d.tName.Get());
    AssessText(ppText[2], *pFixed, *p->Assess(pFixed->Id()));
    return ppText;
}

bool AssessStudentList::Editable(int, LPARAM iData)
{
    return At(OpenCourse()->vStudents, iData) != nullptr;
}

QLXDlgListViewField* AssessStudentList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKTask* pFixed = Task(TEXT("AssessStudentList::Select()"));
    LUMTRAKStudent* p = At(pCourse->vStudents, iData);
    return AssessEditor(this, pCourse, pFixed, rCell, p->Assess(pFixed->Id()));
}

int AssessStudentList::MassEntry(const QLXMesg& rMsg)
{
    const TCHAR* pLocation = TEXT("AssessStudentList::MassEntry()");
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKTask* pFixed = Task(pLocation);
    if (rMsg.uMsg != WM_SYSKEYDOWN || pCourse->IsAssessWriteProtected() || pFixed->IsGraded())
        return 0;
    const uint32_t uValue = AltDigit(rMsg, pLocation);
    MassApply([&](int, LPARAM iData) {
        LUMTRAKStudent* p = At(pCourse->vStudents, iData);
        return p != nullptr && Put(p->Assess(pFixed->Id()), uValue);
    });
    return 0;
}

int AssessStudentList::MassEntryValue(int iValue)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKTask* pFixed = Task(TEXT("AssessStudentList::MassEntryValue()"));
    if (pCourse->IsAssessWriteProtected() || !pFixed->IsGraded())
        return 0;
    const uint32_t uValue = static_cast<uint32_t>(iValue < 0 ? 0 : (iValue > 100 ? 100 : iValue));
    MassApply([&](int, LPARAM iData) {
        LUMTRAKStudent* p = At(pCourse->vStudents, iData);
        return p != nullptr && Put(p->Assess(pFixed->Id()), uValue);
    });
    return 0;
}

// ---- a student's assignment elements

GradeAsgnList::GradeAsgnList(int iWidth, int iHeight) : LUMListView(iWidth, iHeight, TEXT("GradeAsgnList")) {}

LUMTRAKStudent* GradeAsgnList::Student(const TCHAR* pLocation) const
{
    if (pStudent == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pStudent==NULL"));
    return pStudent;
}

TCHAR** GradeAsgnList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    Empty(ppText, 2);
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKAsgnElem* pElem = At(pCourse->vAsgnElems, iData);
    if (pElem == nullptr)
        return ppText;
    LUMTRAKStudent* p = Student(TEXT("GradeAsgnList::DisplayFields()"));
    Text(ppText[0], pElem->IdStringAndDescription());
    if (pElem->IsAssessable(*pCourse))
        Text(ppText[1], p->Grade(pElem->Id())->ToString());
    return ppText;
}

bool GradeAsgnList::Editable(int, LPARAM iData)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKAsgnElem* pElem = At(pCourse->vAsgnElems, iData);
    return pElem != nullptr && pElem->IsAssessable(*pCourse) && AssessGradesEditable(pCourse);
}

QLXDlgListViewField* GradeAsgnList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKAsgnElem* pElem = At(pCourse->vAsgnElems, iData);
    LUMTRAKStudent* p = Student(TEXT("GradeAsgnList::Select()"));
    return new AssessListGrade(this, rCell, p->Grade(pElem->Id()), pCourse);
}

bool GradeAsgnList::BoldRow(LPARAM iData)
{
    LUMTRAKAsgnElem* pElem = At(OpenCourse()->vAsgnElems, iData);
    return pElem != nullptr && pElem->IsHeading();
}

bool GradeAsgnList::TipFor(LPARAM iData, QLXString& rText)
{
    LUMTRAKAsgnElem* pElem = At(OpenCourse()->vAsgnElems, iData);
    if (pElem == nullptr)
        return false;
    rText = pElem->d.tDescription.Get();
    return true;
}

int GradeAsgnList::MassEntry(const QLXMesg&)
{
    // ALT+digit opens the Grade Mass Entry dialog from the grade editor instead.
    return 0;
}

int GradeAsgnList::MassEntryValue(int iValue)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    if (!AssessGradesEditable(pCourse))
        return 0;
    LUMTRAKStudent* p = Student(TEXT("GradeAsgnList::MassEntryValue()"));
    const uint32_t uValue = static_cast<uint32_t>(iValue < 0 ? 0 : iValue);
    MassApply([&](int, LPARAM iData) {
        LUMTRAKAsgnElem* pElem = At(pCourse->vAsgnElems, iData);
        return pElem != nullptr && pElem->IsAssessable(*pCourse) && Put(p->Grade(pElem->Id()), uValue);
    });
    return 0;
}

// ---- an assignment element's students

GradeStudentList::GradeStudentList(int iWidth, int iHeight, bool bHeading)
    : LUMListView(iWidth, iHeight, TEXT("GradeStudentList")), bForHeading(bHeading ? 1 : 0)
{
}

LUMTRAKAsgnElem* GradeStudentList::Asgn(const TCHAR* pLocation) const
{
    if (pAsgn == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pAsgn==NULL"));
    return pAsgn;
}

TCHAR** GradeStudentList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    Empty(ppText, 3);
    LUMTRAKStudent* p = At(OpenCourse()->vStudents, iData);
    if (p == nullptr)
        return ppText;
    LUMTRAKAsgnElem* pFixed = Asgn(TEXT("GradeStudentList::DisplayFields()"));
    Text(ppText[0], p->d.tId.Get());
    Text(ppText[1], p->d.tName.Get());
    Text(ppText[2], p->AssessGrade(pFixed->Id())->ToString());
    return ppText;
}

bool GradeStudentList::Editable(int, LPARAM iData)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    return At(pCourse->vStudents, iData) != nullptr && AssessGradesEditable(pCourse);
}

QLXDlgListViewField* GradeStudentList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    LUMTRAKAsgnElem* pFixed = Asgn(TEXT("GradeStudentList::Select()"));
    LUMTRAKStudent* p = At(pCourse->vStudents, iData);
    return new AssessListGrade(this, rCell, p->AssessGrade(pFixed->Id()), pCourse);
}

int GradeStudentList::MassEntry(const QLXMesg&)
{
    return 0;
}

int GradeStudentList::MassEntryValue(int iValue)
{
    LUMTRAKCourse* pCourse = OpenCourse();
    if (!AssessGradesEditable(pCourse))
        return 0;
    LUMTRAKAsgnElem* pFixed = Asgn(TEXT("GradeStudentList::MassEntryValue()"));
    const uint32_t uValue = static_cast<uint32_t>(iValue < 0 ? 0 : iValue);
    MassApply([&](int, LPARAM iData) {
        LUMTRAKStudent* p = At(pCourse->vStudents, iData);
        return p != nullptr && Put(p->AssessGrade(pFixed->Id()), uValue);
    });
    return 0;
}
