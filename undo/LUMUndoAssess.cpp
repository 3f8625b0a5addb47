/*
 * Saves the values an assessment, grading or level pane can change and puts them back on undo. The
 * selection type picks a form from a table; the constructor runs that form's save function, and
 * Execute later looks up the same form and runs its restore function. Both work on parallel
 * vectors, where vId[i] names the record whose value stands at index i of the value or level
 * vectors. A restore finds its records in the current course, compares counts and ids by position,
 * and only then writes, so the save and restore of a form must walk the same lists in the same
 * order.
 */
#include "undo/LUMUndoAssess.h"

#include <cstring>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "shell/mainwindow/DlgPageRefresh.h"
#include "shell/mainwindow/DlgPaneHost.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgPane.h"

namespace lumundoassess {

constexpr const TCHAR* kExecute = TEXT("LUMUndoAssess::Execute()");
constexpr const TCHAR* kMake = TEXT("LUMUndoAssess::LUMUndoAssess()");

// Runs in the constructor's initializer list, so a type without a form throws before the
// constructor body would call its null pSave.
const TCHAR* Described(SelectionType e)
{
    const TCHAR* p = LUMUndoAssess::DescriptionOf(e);
    if (p == nullptr)
        throw new QLXFatalError(kMake, TEXT("Unknown Type: %d"), static_cast<int>(e));
    return p;
}

// Has to come before the id loops, which use one index for both the saved vectors and the course's
// lists; equal sizes keep that index in range.
void CountCheck(size_t iSaved, size_t iNow)
{
    if (iSaved != iNow)
        throw new QLXFatalError(kExecute, TEXT("Mismatched Counts: %u, %u"), static_cast<unsigned>(iSaved),
                                static_cast<unsigned>(iNow));
}

// A null p is skipped, which is how an assignment element without a reference to a task passes
// through RestoreAsgn. An equal raw word is left alone, so the setter runs just for values that
// differ.
template <class V>
void Restore(V* p, uint32_t uRaw) noexcept
{
    if (p != nullptr && p->ValueRaw() != uRaw)
        p->ValueSetRaw(uRaw);
}

// The pane on screen lets go of its list's editor before the values come
// back and redraws its rows afterwards.
struct PaneAround {
    // With bOn false, no pane host or no current pane, pPane stays null and both refresh calls are
    // left out.
    explicit PaneAround(bool bOn)
        : pPane(bOn && DlgMainPaneHost() != nullptr ? DlgMainPaneHost()->CurrentPane() : nullptr)
    {
        if (pPane != nullptr)
            pPane->UndoRefresh(true);
    }
    // Called after the last value is written, so the redraw shows the restored values. Clearing
    // pPane makes a second call do nothing.
    void Done()
    {
        if (pPane != nullptr)
            pPane->UndoRefresh(false);
        pPane = nullptr;
    }
    DlgPane* pPane;
};

// The function Install hands to the factory. The new record takes the values as they stand at the
// time of the call.
LUMUndo* MakeFresh(LUMNavPtr p)
{
    return new LUMUndoAssess(p);
}

} // namespace lumundoassess

// The form of each kind the selection table names in its assessment column:
// the record's description, what it saves when the pane is enabled and how
// it puts that back.
struct LUMUndoAssessForms {
    using Form = LUMUndoAssess::Form;
    using A = LUMUndoAssess;
    // Stands for a type that has no form: DescriptionOf returns its null text, and the null
    // pRestore makes Execute throw.
    static constexpr Form asNone{nullptr, nullptr, nullptr};
    static constexpr Form asStudent{TEXT("Assess Student"), &A::SaveStudent, &A::RestoreStudent};
    // Segments and training plans share SaveStudent, which branches on the selection type, but
    // need their own restore because they have no grades and live in other lists.
    static constexpr Form asSeg{TEXT("Assess Segment"), &A::SaveStudent, &A::RestoreSegOrTrain};
    static constexpr Form asTrain{TEXT("Assess Training Plan"), &A::SaveStudent, &A::RestoreSegOrTrain};
    static constexpr Form asTaskHeading{TEXT("Assess Performance Element"), &A::SaveTaskForm, &A::RestoreTaskForm};
    static constexpr Form asTaskItem{TEXT("Assess Measurement Criteria"), &A::SaveTaskForm, &A::RestoreTaskForm};
    // The item and heading forms are alike but for the node class that SaveAsgn converts to; the
    // saved data and the restore are the same.
    static constexpr Form asAsgnItem{TEXT("Assess Assignment Element"), &A::SaveAsgn, &A::RestoreAsgn};
    static constexpr Form asAsgnHeading{TEXT("Assess Assignment Element"), &A::SaveAsgn, &A::RestoreAsgn};
    static constexpr Form asTaskThreshold{TEXT("Assess Task Mastery Level for Inclusion on TRAK"), &A::SaveThreshold,
                                          &A::RestoreThreshold};
    static constexpr Form asTaskMastery{TEXT("Assess Task Mastery Level Taught To"), &A::SaveMastery,
                                        &A::RestoreMastery};
    static constexpr Form asAsgnLevels{TEXT("Assess Assignment"), &A::SaveAsgnLevels, &A::RestoreAsgnLevels};
    static constexpr Form asGapLevels{TEXT("Assess Gap"), &A::SaveGapLevels, &A::RestoreGapLevels};
    static constexpr Form asGridLevels{TEXT("Assess Grid Mastery Level"), &A::SaveGridLevels, &A::RestoreGridLevels};

    // Indexed by the selection type's number: entry 0 is asNone and the table's rows follow from
    // 1, so type 3 takes the assessment column of the third row. The row order must therefore
    // match the enum's values.
    static constexpr const Form* kForms[] = {
        &asNone,
#define LUM_UNDO_ASSESS_FORM(v, c, conv, item, eq, page, add, del, fam, menu, assess, loc) &assess,
        LUMNAV_SELECTION_TABLE(LUM_UNDO_ASSESS_FORM)
#undef LUM_UNDO_ASSESS_FORM
    };
};

// Zero, negative numbers and numbers above kLUMNavSelectionTypes give asNone, so the returned
// reference is valid for every input and callers test the members for null instead.
const LUMUndoAssess::Form& LUMUndoAssess::FormOf(SelectionType eType) noexcept
{
    const int i = static_cast<int>(eType);
    return i > 0 && i <= kLUMNavSelectionTypes ? *LUMUndoAssessForms::kForms[i] : LUMUndoAssessForms::asNone;
}

const TCHAR* LUMUndoAssess::DescriptionOf(SelectionType eType) noexcept
{
    return FormOf(eType).pDescription;
}

void LUMUndoAssess::Install()
{
    DlgUndoAssessFactory::Set(&lumundoassess::MakeFresh);
}

void LUMUndoAssess::Uninstall()
{
    DlgUndoAssessFactory::Set(nullptr);
}

// The base class is initialized first, so the type is already known to have a form when its pSave
// is called through the member pointer. If the save throws, no record comes into being.
LUMUndoAssess::LUMUndoAssess(LUMNavPtr p) : LUMUndo(lumundoassess::Described(p.eSelectionType)), eSelectionType(p.eSelectionType)
{
    LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
    (this->*FormOf(eSelectionType).pSave)(rCourse, p);
}

// Fills one run of task values and, for a student, a second run of grades. With 3 tasks and 2
// assignment elements a student's record has 5 entries, tasks at 0 to 2 and grades at 3 and 4; a
// segment's has 3.
void LUMUndoAssess::SaveStudent(LUMTRAKCourse& rCourse, LUMNavPtr p)
{
    // A student, a segment or a training plan: one value per task; a
    // student's grades follow.
    LUMTRAKStudent* pStudent = nullptr;
    LUMTRAKSeg* pSeg = nullptr;
    LUMTRAKTrain* pTrain = nullptr;
    if (eSelectionType == selLUMNavStudent) {
        LUMNavStudent* pNode = p;
        pStudent = pNode != nullptr ? pNode->Student() : nullptr;
        if (pStudent == nullptr)
            throw new QLXFatalError(lumundoassess::kMake, TEXT("pStudent==NULL"));
        // The id is kept instead of the pointer; the restore searches the course's list for it
        // again.
        uRecordId = pStudent->RecordId();
    } else if (eSelectionType == selLUMNavSeg) {
        LUMNavSeg* pNode = p;
        pSeg = pNode != nullptr ? pNode->Seg() : nullptr;
        if (pSeg == nullptr)
            throw new QLXFatalError(lumundoassess::kMake, TEXT("pSeg==NULL"));
        uRecordId = pSeg->RecordId();
    } else {
        // The remaining kind must be a training plan, since just three forms use this function.
        LUMNavTrain* pNode = p;
        pTrain = pNode != nullptr ? pNode->Train() : nullptr;
        if (pTrain == nullptr)
            throw new QLXFatalError(lumundoassess::kMake, TEXT("pTrain==NULL"));
        uRecordId = pTrain->RecordId();
    }
    // At this point exactly one of the three pointers is set, and the entries follow the order of
    // vTasks, which the restore compares position by position.
    for (LUMTRAKTask* pTask : rCourse.vTasks) {
        LUMTRAKAssess* pAssess = pStudent != nullptr ? pStudent->Assess(pTask->Id())
                                 : pSeg != nullptr   ? pSeg->Assess(pTask->Id())
                                                     : pTrain->Assess(pTask->Id());
        vId.push_back(pTask->Id());
        vValue.push_back(pAssess->ValueRaw());
    }
    // The grades must come after all the task values: RestoreStudent looks for them at the number
    // of tasks plus the element's index.
    if (pStudent != nullptr)
        for (LUMTRAKAsgnElem* pElem : rCourse.vAsgnElems) {
            vId.push_back(pElem->Id());
            vValue.push_back(pStudent->Grade(pElem->Id())->ValueRaw());
        }
}

// The other way round from SaveStudent: one task is fixed and there is one value per student, so
// vId holds student record ids while uRecordId holds the task's id.
void LUMUndoAssess::SaveTaskForm(LUMTRAKCourse& rCourse, LUMNavPtr p)
{
    LUMTRAKTask* pTask = nullptr;
    if (eSelectionType == selLUMNavTaskHeading) {
        LUMNavTaskHeading* pNode = p;
        pTask = pNode != nullptr ? pNode->Task() : nullptr;
    } else {
        LUMNavTaskItem* pNode = p;
        pTask = pNode != nullptr ? pNode->Task() : nullptr;
    }
    if (pTask == nullptr)
        throw new QLXFatalError(lumundoassess::kMake, TEXT("pTask==NULL"));
    uRecordId = pTask->Id();
    for (LUMTRAKStudent* pStudent : rCourse.vStudents) {
        vId.push_back(pStudent->RecordId());
        vValue.push_back(pStudent->Assess(pTask->Id())->ValueRaw());
    }
}

// Saves two runs for one assignment element: its value for each task, then each student's grade on
// it. With 3 tasks and 4 students there are 7 entries, and the first grade is at index 3.
void LUMUndoAssess::SaveAsgn(LUMTRAKCourse& rCourse, LUMNavPtr p)
{
    LUMTRAKAsgnElem* pElem = nullptr;
    if (eSelectionType == selLUMNavAsgnItem) {
        LUMNavAsgnItem* pNode = p;
        pElem = pNode != nullptr ? pNode->AsgnElem() : nullptr;
    } else {
        LUMNavAsgnHeading* pNode = p;
        pElem = pNode != nullptr ? pNode->AsgnElem() : nullptr;
    }
    if (pElem == nullptr)
        throw new QLXFatalError(lumundoassess::kMake, TEXT("pAsgn==NULL"));
    uRecordId = pElem->Id();
    for (LUMTRAKTask* pTask : rCourse.vTasks) {
        LUMTRAKAsgnRef* pRef = pElem->AsgnRef(pTask->Id());
        vId.push_back(pTask->Id());
        // The 0 for a missing reference keeps vId and vValue the same length. On undo a reference
        // that is still missing is skipped; one that exists by then is set to raw 0.
        vValue.push_back(pRef != nullptr ? pRef->ValueRaw() : 0);
    }
    for (LUMTRAKStudent* pStudent : rCourse.vStudents) {
        vId.push_back(pStudent->RecordId());
        vValue.push_back(pStudent->Grade(pElem->Id())->ValueRaw());
    }
}

// Shared by the assignment, gap and grid forms, whose records all offer Id() and d.iMasteryLevel.
// It fills vLevel, not vValue, because these are plain levels and not raw assessment words.
template <class V>
void LUMUndoAssess::SaveLevelsOf(const V& vRecords)
{
    for (const auto* pElem : vRecords) {
        vId.push_back(pElem->Id());
        vLevel.push_back(pElem->d.iMasteryLevel);
    }
}

// The level forms cover a whole list of the course, so the node is not used and uRecordId stays 0.
void LUMUndoAssess::SaveThreshold(LUMTRAKCourse& rCourse, LUMNavPtr)
{
    for (LUMTRAKTask* pTask : rCourse.vTasks) {
        vId.push_back(pTask->Id());
        vLevel.push_back(pTask->d.iProficiencyThreshold);
    }
}

// One id per task with four parallel columns, so index i has to stay in step across all five
// vectors.
void LUMUndoAssess::SaveMastery(LUMTRAKCourse& rCourse, LUMNavPtr)
{
    for (LUMTRAKTask* pTask : rCourse.vTasks) {
        vId.push_back(pTask->Id());
        vLevelTaught.push_back(pTask->d.iMasteryLevel);
        vLevelPostSecondary.push_back(pTask->d.iMasteryLevelPostSecondary);
        vLevelOther.push_back(pTask->d.iMasteryLevelOther);
        // The field is copied as bytes, with the size taken from the field itself, so
        // RestoreMastery can copy the same number of bytes back.
        const auto* pBytes = reinterpret_cast<const uint8_t*>(&pTask->d.wCurrRef);
        vCurrRef.emplace_back(pBytes, pBytes + sizeof(pTask->d.wCurrRef));
    }
}

void LUMUndoAssess::SaveAsgnLevels(LUMTRAKCourse& rCourse, LUMNavPtr) { SaveLevelsOf(rCourse.vAsgnElems); }
void LUMUndoAssess::SaveGapLevels(LUMTRAKCourse& rCourse, LUMNavPtr) { SaveLevelsOf(rCourse.vGapElems); }
void LUMUndoAssess::SaveGridLevels(LUMTRAKCourse& rCourse, LUMNavPtr) { SaveLevelsOf(rCourse.vGridElems); }

// Works on the course that is current now, not on a pointer kept from the save. The record's
// vectors are not changed, and a failed check throws before a value is written.
void LUMUndoAssess::Execute()
{
    LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
    const Form& rForm = FormOf(eSelectionType);
    if (rForm.pRestore == nullptr)
        throw new QLXFatalError(lumundoassess::kExecute, TEXT("Unknown Type: %d"), static_cast<int>(eSelectionType));
    (this->*rForm.pRestore)(rCourse);
}

// Goes in four steps: find the student, check every id, write the values between the two pane
// calls, then show the student.
void LUMUndoAssess::RestoreStudent(LUMTRAKCourse& rCourse)
{
    LUMTRAKStudent* pStudent = nullptr;
    for (LUMTRAKStudent* p : rCourse.vStudents)
        if (p->RecordId() == uRecordId)
            pStudent = p;
    if (pStudent == nullptr)
        throw new QLXFatalError(lumundoassess::kExecute, TEXT("Student not found: %u"), uRecordId);
    const size_t n = rCourse.vTasks.size();
    // Compares just the total. A record of 3 tasks and 2 elements has 5 entries, but so does a
    // course with 2 tasks and 3 elements, so the two id loops are still needed.
    lumundoassess::CountCheck(vId.size(), n + rCourse.vAsgnElems.size());
    for (size_t i = 0; i < n; ++i)
        if (rCourse.vTasks[i]->Id() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d"), static_cast<int>(vId[i]),
                                    static_cast<int>(rCourse.vTasks[i]->Id()));
    for (size_t j = 0; j < rCourse.vAsgnElems.size(); ++j) {
        LUMTRAKAsgnElem* pElem = rCourse.vAsgnElems[j];
        if (pElem->Id() != vId[n + j])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d, %s"), static_cast<int>(vId[n + j]),
                                    static_cast<int>(pElem->Id()), pElem->d.tId.Get().c_str());
    }
    // Made after the last check, so a mismatch throws without disturbing the pane on screen.
    lumundoassess::PaneAround tPane(true);
    for (size_t i = 0; i < n; ++i)
        lumundoassess::Restore(pStudent->Assess(vId[i]), vValue[i]);
    // Grades start at n: with 3 tasks, the second element's grade is read from index 4.
    for (size_t j = 0; j < rCourse.vAsgnElems.size(); ++j)
        lumundoassess::Restore(pStudent->Grade(vId[n + j]), vValue[n + j]);
    tPane.Done();
    if (DlgMainPageRefresh() != nullptr)
        DlgMainPageRefresh()->SelectAndRefresh(pStudent);
}

// Same checks as for a student, but with one run of values and no pane calls around the writing;
// the page refresh at the end shows the result.
void LUMUndoAssess::RestoreSegOrTrain(LUMTRAKCourse& rCourse)
{
    LUMTRAKSeg* pSeg = nullptr;
    LUMTRAKTrain* pTrain = nullptr;
    if (eSelectionType == selLUMNavSeg) {
        for (LUMTRAKSeg* p : rCourse.vSegs)
            if (p->RecordId() == uRecordId)
                pSeg = p;
        if (pSeg == nullptr)
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Segment Not Found: %u"), uRecordId);
    } else {
        for (LUMTRAKTrain* p : rCourse.vTrains)
            if (p->RecordId() == uRecordId)
                pTrain = p;
        if (pTrain == nullptr)
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Training Plan Not Found: %u"), uRecordId);
    }
    lumundoassess::CountCheck(vId.size(), rCourse.vTasks.size());
    for (size_t i = 0; i < vId.size(); ++i)
        if (rCourse.vTasks[i]->Id() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d"), static_cast<int>(vId[i]),
                                    static_cast<int>(rCourse.vTasks[i]->Id()));
    // Either pSeg or pTrain is set here, as the search above throws when its record is not found.
    for (size_t i = 0; i < vId.size(); ++i)
        lumundoassess::Restore(pSeg != nullptr ? pSeg->Assess(vId[i]) : pTrain->Assess(vId[i]), vValue[i]);
    if (DlgMainPageRefresh() == nullptr)
        return;
    if (pSeg != nullptr)
        DlgMainPageRefresh()->SelectAndRefresh(pSeg);
    else
        DlgMainPageRefresh()->SelectAndRefresh(pTrain);
}

// Finds the task by Id(), the id SaveTaskForm stored, and matches the students by position. It
// redraws the current pane and does not change the selection.
void LUMUndoAssess::RestoreTaskForm(LUMTRAKCourse& rCourse)
{
    LUMTRAKTask* pTask = nullptr;
    for (LUMTRAKTask* p : rCourse.vTasks)
        if (p->Id() == uRecordId)
            pTask = p;
    if (pTask == nullptr)
        throw new QLXFatalError(lumundoassess::kExecute, TEXT("Task not found: %u"), uRecordId);
    lumundoassess::CountCheck(vId.size(), rCourse.vStudents.size());
    // The whole list is compared first, so a student who was inserted, removed or moved is found
    // before any value changes.
    for (size_t i = 0; i < vId.size(); ++i) {
        LUMTRAKStudent* p = rCourse.vStudents[i];
        if (p->RecordId() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Id's: %d, %d, %s"), static_cast<int>(vId[i]),
                                    static_cast<int>(p->RecordId()), p->d.tName.Get().c_str());
    }
    lumundoassess::PaneAround tPane(true);
    for (size_t i = 0; i < vId.size(); ++i)
        lumundoassess::Restore(rCourse.vStudents[i]->Assess(pTask->Id()), vValue[i]);
    tPane.Done();
}

// Undoes SaveAsgn with the same split: entries below n belong to tasks, those from n on to
// students. Both runs are checked before either is written.
void LUMUndoAssess::RestoreAsgn(LUMTRAKCourse& rCourse)
{
    LUMTRAKAsgnElem* pElem = nullptr;
    for (LUMTRAKAsgnElem* p : rCourse.vAsgnElems)
        if (p->Id() == uRecordId)
            pElem = p;
    if (pElem == nullptr)
        throw new QLXFatalError(lumundoassess::kExecute, TEXT("AsgnElem not Found: %u"), uRecordId);
    const size_t n = rCourse.vTasks.size();
    lumundoassess::CountCheck(vId.size(), n + rCourse.vStudents.size());
    for (size_t i = 0; i < n; ++i) {
        LUMTRAKTask* p = rCourse.vTasks[i];
        if (p->Id() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched Task Id's: %d, %d, %s"), static_cast<int>(vId[i]),
                                    static_cast<int>(p->Id()), p->d.tDescription.Get().c_str());
    }
    for (size_t j = 0; j < rCourse.vStudents.size(); ++j) {
        LUMTRAKStudent* p = rCourse.vStudents[j];
        if (p->RecordId() != vId[n + j])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("Mismatched AsgnElem Id's: %d, %d, %s"),
                                    static_cast<int>(vId[n + j]), static_cast<int>(p->RecordId()),
                                    p->d.tName.Get().c_str());
    }
    lumundoassess::PaneAround tPane(true);
    // AsgnRef may give null for a task the element does not refer to; Restore skips it.
    for (size_t i = 0; i < n; ++i)
        lumundoassess::Restore(pElem->AsgnRef(vId[i]), vValue[i]);
    // The element is the same for every grade and the student changes: with 3 tasks, the student
    // at index 1 gets the value at index 4.
    for (size_t j = 0; j < rCourse.vStudents.size(); ++j)
        lumundoassess::Restore(rCourse.vStudents[j]->Grade(pElem->Id()), vValue[n + j]);
    tPane.Done();
    if (DlgMainPageRefresh() != nullptr)
        DlgMainPageRefresh()->SelectAndRefresh(pElem);
}

// Every id is checked before the pane on screen is told of the undo; then
// each level is written back.
template <class V, class Write>
void LUMUndoAssess::RestoreLevelsOf(const V& vRecords, const TCHAR* pCondition, Write fWrite)
{
    // With equal counts, one index can serve the records, vId and the level vectors that fWrite
    // reads.
    lumundoassess::CountCheck(vId.size(), vRecords.size());
    // The condition text goes in as an argument of "%s", so it is never read as a format itself.
    for (size_t i = 0; i < vRecords.size(); ++i)
        if (vRecords[i]->Id() != vId[i])
            throw new QLXFatalError(lumundoassess::kExecute, TEXT("%s"), pCondition);
    // The sink is told the form's type before and after the writing, true first and then false, so
    // the two calls must stay around the loop.
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoAssessRefresh(eSelectionType, true);
    for (size_t i = 0; i < vId.size(); ++i)
        fWrite(*vRecords[i], i);
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoAssessRefresh(eSelectionType, false);
}

// Levels are held as 32-bit numbers in the record and narrowed again to 16 bits here. The lambda
// captures by reference, which holds because RestoreLevelsOf calls it before returning.
void LUMUndoAssess::RestoreThreshold(LUMTRAKCourse& rCourse)
{
    RestoreLevelsOf(rCourse.vTasks, TEXT("pTask->Id()!=vId[i]"), [&](LUMTRAKTask& r, size_t i) {
        r.d.iProficiencyThreshold = static_cast<uint16_t>(vLevel[i]);
    });
}

// Puts back all four columns of a task in one call, so a task is not left with some columns old
// and others new.
void LUMUndoAssess::RestoreMastery(LUMTRAKCourse& rCourse)
{
    RestoreLevelsOf(rCourse.vTasks, TEXT("pTask->Id()!=vId[i]"), [&](LUMTRAKTask& r, size_t i) {
        LUMTRAKTask::Data& d = r.d;
        d.iMasteryLevel = static_cast<uint16_t>(vLevelTaught[i]);
        d.iMasteryLevelPostSecondary = static_cast<uint16_t>(vLevelPostSecondary[i]);
        d.iMasteryLevelOther = static_cast<uint16_t>(vLevelOther[i]);
        // The buffer was filled from this same field, so its length equals the size copied.
        std::memcpy(&d.wCurrRef, vCurrRef[i].data(), sizeof(d.wCurrRef));
    });
}

// This and the two restores below differ in the list they walk and in the condition text, which
// tells from the error which list no longer matches.
void LUMUndoAssess::RestoreAsgnLevels(LUMTRAKCourse& rCourse)
{
    RestoreLevelsOf(rCourse.vAsgnElems, TEXT("pAsgnElem->Id()!=vId[i]"),
                    [&](LUMTRAKAsgnElem& r, size_t i) { r.d.iMasteryLevel = vLevel[i]; });
}

void LUMUndoAssess::RestoreGapLevels(LUMTRAKCourse& rCourse)
{
    RestoreLevelsOf(rCourse.vGapElems, TEXT("pGapElem->Id()!=vId[i]"),
                    [&](LUMTRAKGapElem& r, size_t i) { r.d.iMasteryLevel = vLevel[i]; });
}

// Must walk vGridElems, the list SaveGridLevels read; another list would fail the count or id
// check.
void LUMUndoAssess::RestoreGridLevels(LUMTRAKCourse& rCourse)
{
    RestoreLevelsOf(rCourse.vGridElems, TEXT("pGridElem->Id()!=vId[i]"),
                    [&](LUMTRAKGridElem& r, size_t i) { r.d.iMasteryLevel = vLevel[i]; });
}
