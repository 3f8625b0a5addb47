/*
 * Saves and restores the reference words between a course's tasks and its elements of six kinds.
 * Every constructor goes through SaveElement or SaveTask, which fill w with ids and raw words in
 * parallel; every Execute gives ExecuteAny its kind's course list, and the saved node type decides
 * whether one element is restored across the tasks or one task across the elements. The records
 * keep ids and no pointers, so the objects are looked up afresh on each Execute. What sets the
 * kinds apart is their list, the node types they accept and their error texts.
 */
#include "undo/LUMUndoRef.h"

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTask.h"

namespace {

// One kind: its course list, its location text and its not-found message.
struct RefKind {
    // Location reported when a restore fails.
    const TCHAR* pExecute;
    // Location reported when a record is built from a node without an element or task.
    const TCHAR* pBuild;
    // Used as a format string with the saved element id as its one argument, so it must hold
    // exactly one %u. A missing task has its own text in ExecuteTask.
    const TCHAR* pNotFound;
};

const RefKind kCurr = {TEXT("LUMUndoCurrRef::Execute()"), TEXT("LUMUndoCurrRef::LUMUndoCurrRef()"),
                       TEXT("CurrElem not found: %u")};
const RefKind kAsgn = {TEXT("LUMUndoAsgnRef::Execute()"), TEXT("LUMUndoAsgnRef::LUMUndoAsgnRef()"),
                       TEXT("AsgnElem not found: %u")};
const RefKind kRule = {TEXT("LUMUndoRuleRef::Execute()"), TEXT("LUMUndoRuleRef::LUMUndoRuleRef()"),
                       TEXT("RuleElem not found: %u")};
const RefKind kGap = {TEXT("LUMUndoGapRef::Execute()"), TEXT("LUMUndoGapRef::LUMUndoGapRef()"),
                      TEXT("GapElem not found: %u")};
const RefKind kGrid = {TEXT("LUMUndoGridRef::Execute()"), TEXT("LUMUndoGridRef::LUMUndoGridRef()"),
                       TEXT("GridElem not found: %u")};
const RefKind kArtic = {TEXT("LUMUndoArticRef::Execute()"), TEXT("LUMUndoArticRef::LUMUndoArticRef()"),
                        TEXT("Artic not found: %u")};

// Hands the pointer through so that a constructor can dereference it in the same expression; a
// null throws before anything is saved.
template <class Elem>
Elem* ElemOf(Elem* p, const RefKind& k)
{
    if (p == nullptr)
        throw new QLXFatalError(k.pBuild, TEXT("pElem==NULL"));
    return p;
}

// The same guard for the task forms; k makes the error name the kind whose record was being built.
LUMTRAKTask* TaskOf(LUMTRAKTask* p, const RefKind& k)
{
    if (p == nullptr)
        throw new QLXFatalError(k.pBuild, TEXT("pTask==NULL"));
    return p;
}

// The element form: the element's word for every task, in task order.
template <class Elem>
void SaveElement(LUMUndoRefWords& w, LUMNavPtr p, const Elem& rElem)
{
    // The words are read from the course at this moment, so a record has to be built before the
    // edit it is meant to undo.
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    w.eSavedType = p.eSelectionType;
    w.uSavedId = rElem.Id();
    w.vSavedIds.reserve(pCourse->vTasks.size());
    w.vSavedValues.reserve(pCourse->vTasks.size());
    for (const LUMTRAKTask* pTask : pCourse->vTasks) {
        w.vSavedIds.push_back(pTask->Id());
        // Pushed in step with the id, so vSavedValues[i] always belongs to vSavedIds[i]. It relies
        // on Find giving a reference for each task of the course.
        w.vSavedValues.push_back(rElem.Find(pTask->Id())->ValueRaw());
    }
}

// The task form: every element's word for the task, in the kind's order.
template <class Elem>
void SaveTask(LUMUndoRefWords& w, LUMNavPtr p, const LUMTRAKTask& rTask, const std::vector<Elem*>& vElems)
{
    w.eSavedType = p.eSelectionType;
    // Here uSavedId is the task's id and vSavedIds holds element ids, the reverse of SaveElement.
    // eSavedType is what later tells the two layouts apart.
    w.uSavedId = rTask.Id();
    w.vSavedIds.reserve(vElems.size());
    w.vSavedValues.reserve(vElems.size());
    for (const Elem* pElem : vElems) {
        w.vSavedIds.push_back(pElem->Id());
        w.vSavedValues.push_back(pElem->Find(rTask.Id())->ValueRaw());
    }
}

// Must run before the loops that index the saved vectors by the course's count. With 12 saved
// words and 13 tasks now, the loop would read past the end; instead this throws "Size Changed: 13,
// 12".
void SizeCheck(const LUMUndoRefWords& w, size_t iCount, const RefKind& k)
{
    if (iCount != w.vSavedIds.size())
        throw new QLXFatalError(k.pExecute, TEXT("Size Changed: %u, %u"), static_cast<unsigned>(iCount),
                                static_cast<unsigned>(w.vSavedIds.size()));
}

// An equal count does not prove an equal list. Saved ids 4, 7, 9 against 4, 9, 7 pass SizeCheck
// but throw here at the second position with 7 and 9.
void IdCheck(uint32_t uSaved, uint32_t uFound, const RefKind& k)
{
    if (uSaved != uFound)
        throw new QLXFatalError(k.pExecute, TEXT("Mismatched Id's: %d, %d"), static_cast<int>(uSaved),
                                static_cast<int>(uFound));
}

// Writes the whole raw word, flag bits included, and leaves an equal one alone, so the setter runs
// just for references that differ.
template <class Ref>
void Restore(Ref* pRef, uint32_t uWord)
{
    if (pRef->ValueRaw() != uWord)
        pRef->ValueSetRaw(uWord);
}

// Every check runs before the first word is written, so a record that no
// longer fits the course changes nothing.
template <class Elem>
void ExecuteElement(const LUMUndoRefWords& w, const LUMTRAKCourse& rCourse, const std::vector<Elem*>& vElems,
                    const RefKind& k)
{
    // The saved id is looked up again in the kind's list; the position the element had when it was
    // saved plays no part.
    Elem* pElem = nullptr;
    for (Elem* p : vElems)
        if (p->Id() == w.uSavedId) {
            pElem = p;
            break;
        }
    if (pElem == nullptr)
        throw new QLXFatalError(k.pExecute, k.pNotFound, w.uSavedId);
    SizeCheck(w, rCourse.vTasks.size(), k);
    for (size_t i = 0; i < rCourse.vTasks.size(); i++) {
        IdCheck(w.vSavedIds[i], rCourse.vTasks[i]->Id(), k);
        // The result is dropped on purpose: a Find that throws does so here, while no word has
        // been written yet.
        pElem->Find(w.vSavedIds[i]);
    }
    for (size_t i = 0; i < rCourse.vTasks.size(); i++)
        Restore(pElem->Find(w.vSavedIds[i]), w.vSavedValues[i]);
}

// Mirror of ExecuteElement: one task is looked up by id, then each element of the kind gets back
// its word for that task. It keeps the same two passes, checks first and writes second.
template <class Elem>
void ExecuteTask(const LUMUndoRefWords& w, const LUMTRAKCourse& rCourse, const std::vector<Elem*>& vElems,
                 const RefKind& k)
{
    const LUMTRAKTask* pTask = nullptr;
    for (const LUMTRAKTask* p : rCourse.vTasks)
        if (p->Id() == w.uSavedId) {
            pTask = p;
            break;
        }
    if (pTask == nullptr)
        throw new QLXFatalError(k.pExecute, TEXT("Task not found: %u"), w.uSavedId);
    SizeCheck(w, vElems.size(), k);
    // SizeCheck has made both lists equally long, so j is valid for w and for vElems alike.
    for (size_t j = 0; j < vElems.size(); j++) {
        IdCheck(w.vSavedIds[j], vElems[j]->Id(), k);
        vElems[j]->Find(pTask->Id());
    }
    for (size_t j = 0; j < vElems.size(); j++)
        Restore(vElems[j]->Find(pTask->Id()), w.vSavedValues[j]);
}

// A task item and a task heading are saved in the same layout, so one restore serves both.
bool IsTaskForm(SelectionType e) noexcept { return e == selLUMNavTaskItem || e == selLUMNavTaskHeading; }

// Chooses the layout from the saved type. The task form counts only for kinds that pass
// bTaskForms; bElementType is the caller's own test of the saved type. A rule record marked
// selLUMNavTaskItem would match neither and throw "Unknown Type", as would one still at selNone.
// Pick must return a reference, as the lambdas' "const auto&" does, or the list would be copied.
template <class Pick>
void ExecuteAny(const LUMUndoRefWords& w, Pick fList, bool bElementType, bool bTaskForms, const RefKind& k)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const auto& vElems = fList(*pCourse);
    if (bTaskForms && IsTaskForm(w.eSavedType))
        ExecuteTask(w, *pCourse, vElems, k);
    else if (bElementType)
        ExecuteElement(w, *pCourse, vElems, k);
    else
        throw new QLXFatalError(k.pExecute, TEXT("Unknown Type: %d"), static_cast<int>(w.eSavedType));
}

} // namespace

// Curriculum ----------------------------------------------------------------

LUMUndoCurrRef::LUMUndoCurrRef(LUMNavCurrItem* pNode) : LUMUndo(TEXT("Cross-Walk Curriculum Element"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->CurrElem(), kCurr));
}

LUMUndoCurrRef::LUMUndoCurrRef(LUMNavCurrHeading* pNode) : LUMUndo(TEXT("Cross-Walk Curriculum Element"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->CurrElem(), kCurr));
}

// Task form: one word for each curriculum element, in the order of vCurrElems.
LUMUndoCurrRef::LUMUndoCurrRef(LUMNavTaskItem* pNode) : LUMUndo(TEXT("Cross-Walk Measurement Criteria"))
{
    SaveTask(w, pNode->NavPtr(), *TaskOf(pNode->Task(), kCurr), LUMNavCourse::CurrentCourse(true)->vCurrElems);
}

LUMUndoCurrRef::LUMUndoCurrRef(LUMNavTaskHeading* pNode) : LUMUndo(TEXT("Cross-Walk Performance Element"))
{
    SaveTask(w, pNode->NavPtr(), *TaskOf(pNode->Task(), kCurr), LUMNavCourse::CurrentCourse(true)->vCurrElems);
}

void LUMUndoCurrRef::Execute()
{
    // Both node types were saved through SaveElement, so both lead to the element restore.
    const bool bElement = w.eSavedType == selLUMNavCurrItem || w.eSavedType == selLUMNavCurrHeading;
    ExecuteAny(w, [](const LUMTRAKCourse& c) -> const auto& { return c.vCurrElems; }, bElement, true, kCurr);
}

// Assignments ---------------------------------------------------------------

LUMUndoAsgnRef::LUMUndoAsgnRef(LUMNavAsgnItem* pNode) : LUMUndo(TEXT("Cross-Walk Asgn Element"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->AsgnElem(), kAsgn));
}

LUMUndoAsgnRef::LUMUndoAsgnRef(LUMNavTaskItem* pNode) : LUMUndo(TEXT("Assignment Cross-Walk"))
{
    SaveTask(w, pNode->NavPtr(), *TaskOf(pNode->Task(), kAsgn), LUMNavCourse::CurrentCourse(true)->vAsgnElems);
}

LUMUndoAsgnRef::LUMUndoAsgnRef(LUMNavTaskHeading* pNode) : LUMUndo(TEXT("Assignment Cross-Walk"))
{
    SaveTask(w, pNode->NavPtr(), *TaskOf(pNode->Task(), kAsgn), LUMNavCourse::CurrentCourse(true)->vAsgnElems);
}

void LUMUndoAsgnRef::Execute()
{
    // Only assignment items have an element form here, so a single type is tested.
    ExecuteAny(w, [](const LUMTRAKCourse& c) -> const auto& { return c.vAsgnElems; }, w.eSavedType == selLUMNavAsgnItem, true, kAsgn);
}

// Rules ---------------------------------------------------------------------

LUMUndoRuleRef::LUMUndoRuleRef(LUMNavRuleItem* pNode) : LUMUndo(TEXT("Cross-Walk Rule Element"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->RuleElem(), kRule));
}

void LUMUndoRuleRef::Execute()
{
    // Rule records are built from rule nodes alone; passing false makes a task type an error
    // instead of a task restore.
    ExecuteAny(w, [](const LUMTRAKCourse& c) -> const auto& { return c.vRuleElems; }, w.eSavedType == selLUMNavRuleItem, false, kRule);
}

// Gap analysis --------------------------------------------------------------

LUMUndoGapRef::LUMUndoGapRef(LUMNavGapItem* pNode) : LUMUndo(TEXT("Cross-Walk Gap Element"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->GapElem(), kGap));
}

// Saves the task's word in every gap element, in the order of vGapElems that Execute expects to
// find again.
LUMUndoGapRef::LUMUndoGapRef(LUMNavTaskItem* pNode) : LUMUndo(TEXT("Gap Cross-Walk"))
{
    SaveTask(w, pNode->NavPtr(), *TaskOf(pNode->Task(), kGap), LUMNavCourse::CurrentCourse(true)->vGapElems);
}

void LUMUndoGapRef::Execute()
{
    ExecuteAny(w, [](const LUMTRAKCourse& c) -> const auto& { return c.vGapElems; }, w.eSavedType == selLUMNavGapItem, true, kGap);
}

// Mastery grid --------------------------------------------------------------

LUMUndoGridRef::LUMUndoGridRef(LUMNavGridItem* pNode) : LUMUndo(TEXT("Cross-Walk Grid Element"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->GridElem(), kGrid));
}

// As for gaps, but over vGridElems: a grid element added or removed in between makes Execute throw
// before it writes.
LUMUndoGridRef::LUMUndoGridRef(LUMNavTaskItem* pNode) : LUMUndo(TEXT("Grid Cross-Walk"))
{
    SaveTask(w, pNode->NavPtr(), *TaskOf(pNode->Task(), kGrid), LUMNavCourse::CurrentCourse(true)->vGridElems);
}

void LUMUndoGridRef::Execute()
{
    ExecuteAny(w, [](const LUMTRAKCourse& c) -> const auto& { return c.vGridElems; }, w.eSavedType == selLUMNavGridItem, true, kGrid);
}

// Articulation --------------------------------------------------------------

LUMUndoArticRef::LUMUndoArticRef(LUMNavArticHeading* pNode) : LUMUndo(TEXT("Cross-Walk Articulation Heading"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->ArticElem(), kArtic));
}

LUMUndoArticRef::LUMUndoArticRef(LUMNavArticItem* pNode) : LUMUndo(TEXT("Cross-Walk Articulation Item"))
{
    SaveElement(w, pNode->NavPtr(), *ElemOf(pNode->ArticElem(), kArtic));
}

void LUMUndoArticRef::Execute()
{
    // Headings and items share the element layout, and no task form exists for this kind.
    const bool bElement = w.eSavedType == selLUMNavArticHeading || w.eSavedType == selLUMNavArticItem;
    ExecuteAny(w, [](const LUMTRAKCourse& c) -> const auto& { return c.vArtics; }, bElement, false, kArtic);
}
