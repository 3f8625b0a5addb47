#include "undo/LUMUndoEdit.h"

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavYear.h"

namespace {

const TCHAR kExecute[] = TEXT("LUMUndoEdit::Execute()");

LUMTRAKTask* TaskOf(LUMTRAKTask* pTask)
{
    if (pTask == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoEdit::LUMUndoEdit()"), TEXT("pTask==NULL"));
    return pTask;
}

// The pane on screen writes back what it holds before the record writes
// (the record it pushes meanwhile is discarded, as every push while an undo
// runs); afterwards Reselect shows the node's pane afresh with the restored
// values, also when the node stayed selected.
void PaneCommit()
{
    LUMNavMainWindow& rMain = LUMNavMain();
    const LUMNavPtr p = rMain.CurrentSelection();
    if (!p.IsNone())
        rMain.Enable(false, p);
}

void Reselect(LUMNavItem* pNode)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ItemSelect(pNode);
    pNode->ItemUpdate();
    if (rMain.CurrentSelection().IsNone())
        rMain.Enable(true, pNode->NavPtr());
}

} // namespace

void LUMUndoEdit::Located(LUMNavPtr p)
{
    locItem = p.NavLoc();
    eSavedType = p.eSelectionType;
}

LUMUndoEdit::LUMUndoEdit(LUMNavCourse* pNode) : LUMUndo(TEXT("Edit Course"))
{
    Located(pNode->NavPtr());
    LUMTRAKCourse* pCourse = pNode->Course();
    if (pCourse == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoEdit::LUMUndoEdit()"), TEXT("pCourse==NULL"));
    dHeader = pCourse->hdr;
    dHeading = pCourse->heading;
}

LUMUndoEdit::LUMUndoEdit(LUMNavTaskCategory* pNode) : LUMUndo(TEXT("Edit Topic"))
{
    Located(pNode->NavPtr());
    dTask = TaskOf(pNode->Task())->d;
}

LUMUndoEdit::LUMUndoEdit(LUMNavTaskHeading* pNode) : LUMUndo(TEXT("Edit Performance Element"))
{
    Located(pNode->NavPtr());
    dTask = TaskOf(pNode->Task())->d;
}

LUMUndoEdit::LUMUndoEdit(LUMNavTaskItem* pNode) : LUMUndo(TEXT("Edit Measurement Criteria"))
{
    Located(pNode->NavPtr());
    dTask = TaskOf(pNode->Task())->d;
}

LUMUndoEdit::LUMUndoEdit(LUMNavYear* pNode) : LUMUndo(TEXT("Edit Academic Year"))
{
    eSavedType = selLUMNavYear;
    tYearFolder = pNode->FileNameYear();
}

LUMUndoEdit::LUMUndoEdit(LUMNavInstructor* pNode) : LUMUndo(TEXT("Edit Instructor"))
{
    eSavedType = selLUMNavInstructor;
    tInstructorFolder = pNode->Folder();
    tInstructorName = pNode->Name();
}

LUMUndoEdit::~LUMUndoEdit() = default;

void LUMUndoEdit::Execute()
{
    PaneCommit();
    switch (eSavedType) {
    case selLUMNavYear:
        ExecuteYear();
        return;
    case selLUMNavInstructor:
        ExecuteInstructor();
        return;
    default:
        break;
    }
    LUMNavCourse* pCourse = LUMNavCourse::pLastSelected;
    if (pCourse == nullptr)
        throw new QLXFatalError(kExecute, TEXT("pLUMNavCourse==NULL"));
    const LUMNavPtr p = locItem.ItemPtr(pCourse);
    switch (eSavedType) {
    case selLUMNavCourse:
        ExecuteCourse(static_cast<LUMNavCourse*>(p));
        return;
    case selLUMNavTaskCategory:
    case selLUMNavTaskHeading:
    case selLUMNavTaskItem:
        ExecuteTask(p);
        return;
    default:
        throw new QLXFatalError(kExecute, TEXT("Unexpected Type: %d"), static_cast<int>(eSavedType));
    }
}

void LUMUndoEdit::ExecuteCourse(LUMNavCourse* pNode)
{
    LUMTRAKCourse* pCourse = pNode->Course();
    if (pCourse == nullptr)
        throw new QLXFatalError(kExecute, TEXT("pCourse==NULL"));
    LUMTRAKHeader::Data& h = pCourse->hdr;
    // The file is named after the number: put the old name back first, and
    // only when nothing holds it, so a record that cannot apply changes nothing.
    const std::wstring tOld = dHeader.Course.tId.Get();
    if (_wcsicmp(h.Course.tId.Get().c_str(), tOld.c_str()) != 0) {
        const QLXString tTarget =
            QLXWinFile::PathSplice(pNode->CourseList()->Path().c_str(), tOld.c_str()) + TEXT(".lum");
        if (QLXWinFile::Exists(tTarget.c_str()))
            throw new QLXFatalError(kExecute, TEXT("Duplicate File Name: %s"), tTarget.c_str());
        pCourse->Rename(tTarget.c_str());
    }
    const bool bRenumber = h.Course.eTaskNumbering != dHeader.Course.eTaskNumbering;
    h.Pathway = dHeader.Pathway;
    h.Course.tName = dHeader.Course.tName;
    h.Course.tSection = dHeader.Course.tSection;
    h.Course.tInstructor = dHeader.Course.tInstructor;
    h.Course.tHostSchool = dHeader.Course.tHostSchool;
    h.Course.tFacility = dHeader.Course.tFacility;
    h.Course.eMiscFlags = dHeader.Course.eMiscFlags;
    h.Course.uRecordId = dHeader.Course.uRecordId;
    h.Course.eTaskNumbering = dHeader.Course.eTaskNumbering;
    h.Course.bInactivePlacement = dHeader.Course.bInactivePlacement;
    h.Course.tId = dHeader.Course.tId;
    pCourse->heading.uHeadingValue = dHeading.uHeadingValue;
    pCourse->heading.uAcadLevelCount = dHeading.uAcadLevelCount;
    if (bRenumber)
        pNode->AssignTaskNumbers();
    Reselect(pNode);
}

void LUMUndoEdit::ExecuteTask(LUMNavPtr p)
{
    LUMNavItem* pNode = nullptr;
    LUMTRAKTask* pTask = nullptr;
    switch (eSavedType) {
    case selLUMNavTaskCategory: {
        LUMNavTaskCategory* pCategory = p;
        pNode = pCategory;
        pTask = pCategory->Task();
        break;
    }
    case selLUMNavTaskHeading: {
        LUMNavTaskHeading* pHeading = p;
        pNode = pHeading;
        pTask = pHeading->Task();
        break;
    }
    default: {
        LUMNavTaskItem* pItem = p;
        pNode = pItem;
        pTask = pItem->Task();
        break;
    }
    }
    if (pTask == nullptr)
        throw new QLXFatalError(kExecute, TEXT("pTask==NULL"));
    if (pTask->d.uRecordId != dTask.uRecordId)
        throw new QLXFatalError(kExecute, TEXT("Mismatched Id's: %u, %u"), pTask->d.uRecordId, dTask.uRecordId);
    LUMTRAKTask::Data& d = pTask->d;
    d.tDescription = dTask.tDescription;
    d.wCurrRef = dTask.wCurrRef;
    d.bIsModified = dTask.bIsModified;
    d.iProficiencyThreshold = dTask.iProficiencyThreshold;
    d.iMasteryLevel = dTask.iMasteryLevel;
    if (eSavedType != selLUMNavTaskItem)
        d.bIsCategory = dTask.bIsCategory;
    if (eSavedType != selLUMNavTaskCategory) {
        d.bAssessHeading = dTask.bAssessHeading;
        d.bGraded = dTask.bGraded;
    }
    Reselect(pNode);
}

void LUMUndoEdit::ExecuteYear()
{
    LUMNavYear* pYear = LUMNavYear::CurrentYear(true);
    const QLXString tPath = pYear->Path();
    const QLXString tTarget =
        QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(tPath.c_str()).c_str(), tYearFolder.c_str());
    QLXWinFile::Move(tTarget.c_str(), tPath.c_str());
    pYear->PathSet(tTarget.c_str());
    pYear->InstructorPathsUpdate();
    Reselect(pYear);
}

void LUMUndoEdit::ExecuteInstructor()
{
    LUMNavInstructor* pInstructor = LUMNavInstructor::CurrentInstructor(true);
    bool bChanged = false;
    if (_tcsicmp(tInstructorFolder.c_str(), pInstructor->Folder().c_str()) != 0) {
        const QLXString tPath = pInstructor->Path();
        const QLXString tTarget = QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(tPath.c_str()).c_str(),
                                                         tInstructorFolder.c_str());
        QLXWinFile::Move(tTarget.c_str(), tPath.c_str());
        pInstructor->PathToFilesSet(tTarget.c_str());
        pInstructor->CoursePathsUpdate();
        bChanged = true;
    }
    if (_tcsicmp(tInstructorName.c_str(), pInstructor->Name()) != 0) {
        pInstructor->NameSet(tInstructorName.c_str());
        bChanged = true;
    }
    if (bChanged)
        pInstructor->InstructorList()->Save();
    Reselect(pInstructor);
}
