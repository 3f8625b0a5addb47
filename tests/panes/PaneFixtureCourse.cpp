/*
 * Builds the fixture course in memory through the model classes and saves it to the given path.
 * Tasks come first, because later records find them by description through TaskId; students
 * follow, because grades and assessed levels are written onto the first of them. One grid and one
 * gap element come next, then the later kinds by way of AddLaterKinds. Outline kinds share one
 * path: a table row is copied into a cleared data block, an element is built from it, its
 * cross-walk value is set, and the course receives it through Add. Nothing here deletes an element
 * after handing it over.
 */
#include "tests/panes/PaneFixtureCourse.h"

#include <memory>

#include "framework/core/QLXError.h"

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace panefixture {

namespace {

struct TaskRow {
    const wchar_t* pText;
    int iLevel; // 0 topic, 1 performance element, 2 measurement criteria
    bool bModified;
    bool bInactive;
};

const TaskRow kTasks[] = {
    {L"Safety", 0, false, false},
    {L"Shop safety", 1, true, false},
    {L"Wear goggles", 2, false, false},
    {L"Clear the bench", 2, true, false},
    {L"Fire drill", 2, false, true},
    {L"Welding", 0, true, false},
    {L"Arc welding", 1, false, false},
    {L"Strike an arc", 2, false, false},
    {L"Gas welding", 1, false, false},
    {L"Light the torch", 2, false, false},
};

template <class T>
void Zero(T& r)
{
    // Clears the whole object, so a field that no setter below touches reaches the record as zero
    // instead of stale memory. T has to be a plain data block for this, as its bytes are
    // overwritten without running a constructor.
    std::memset(&r, 0, sizeof(r));
}

// The in-memory id of the task with this description.
uint32_t TaskId(const LUMTRAKCourse& c, const wchar_t* pText)
{
    // A linear scan in which the first match wins, so the descriptions in kTasks have to stay
    // distinct. It finds only tasks already added to the course.
    for (const LUMTRAKTask* p : c.vTasks)
        if (p->d.tDescription.Get() == pText)
            return p->Id();
    // A misspelt description in a table stops the fixture here; returning some id would cross-walk
    // the row to the wrong task.
    throw new QLXFatalError(TEXT("PaneCourseWrite()"), TEXT("No task: %ls"), pText);
}

// One outline row of an element kind: 0 category, 1 heading, 2 item.
struct ElemRow {
    const wchar_t* pId;
    const wchar_t* pText;
    int iLevel;
    const wchar_t* pTask; // the task the row cross-walks, or null
    // Written to the cross-walk only when pTask is set; rows without a task carry 0 here.
    uint32_t uValue;
};

template <class T>
void SetOutline(T& d, const ElemRow& r)
{
    d.tId.Set(r.pId);
    d.tDescription.Set(r.pText);
    // The two flags overlap: level 0 gives category and heading, level 1 gives heading only, level
    // 2 gives neither.
    d.bIsCategory = r.iLevel == 0;
    d.bIsHeading = r.iLevel < 2;
}

template <class Elem, class Data>
Elem* NewElem(LUMTRAKCourse& c, Data& d, const ElemRow& r)
{
    // Each call draws the next record id, so the order of rows and of calls decides which id an
    // element gets.
    auto* p = new Elem(c, c.NextRecordId(), d);
    if (r.pTask != nullptr)
        p->Find(TaskId(c, r.pTask))->ValueSet(r.uValue);
    return p;
}

// The rows of one element kind, each filled further by fFill.
template <class Elem, size_t N, class Fill>
void AddOutline(LUMTRAKCourse& c, const ElemRow (&rows)[N], Fill fFill)
{
    auto d = std::make_unique<typename Elem::Data>();
    for (const ElemRow& r : rows) {
        // One block serves all rows; without clearing, a field the next row leaves unset would
        // keep the previous row's value.
        Zero(*d);
        SetOutline(*d, r);
        // Runs after the shared fields are set and before the element is built, so a fill can add
        // to or override them and the constructor still sees the result.
        fFill(*d, r);
        c.Add(NewElem<Elem>(c, *d, r));
    }
}

void AddAssignments(LUMTRAKCourse& c)
{
    const ElemRow kRows[] = {
        {L"QZ", L"Quizzes", 0, nullptr, 0},
        {L"QZ.1", L"Safety quizzes", 1, nullptr, 0},
        {L"QZ.1.1", L"Goggles quiz", 2, L"Wear goggles", 100},
        {L"QZ.1.2", L"Bench quiz", 2, L"Clear the bench", 50},
    };
    // The loop is written out instead of using AddOutline because the grade below needs the id of
    // the element just built.
    auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
    for (const ElemRow& r : kRows) {
        Zero(*d);
        SetOutline(*d, r);
        d->tCategory.Set(L"Quiz");
        auto* p = NewElem<LUMTRAKAsgnElem>(c, *d, r);
        c.Add(p);
        // Only "Goggles quiz" passes, being level 2 with value 100; "Bench quiz" has 50 and stays
        // ungraded. A second item with value 100 would also give the first student an 88.
        if (r.iLevel == 2 && r.uValue == 100)
            c.vStudents[0]->mapGrade.Find(p->Id())->ValueSet(88);
    }
    auto e = std::make_unique<LUMTRAKRuleElem::Data>();
    Zero(*e);
    e->uType = LUMTRAKRuleElem::TypeBeginsWith;
    e->tExpr.Set(L"QZ.1");
    e->uCatType = 0; // any category
    // Rule elements draw their id from a counter call of their own, not from NextRecordId as the
    // outline elements do.
    auto* pRule = new LUMTRAKRuleElem(c, c.NextRecordIdRuleElem(), *e);
    pRule->RuleRef(TaskId(c, L"Strike an arc"))->ValueSet(25);
    c.Add(pRule);
}

void AddLevels(LUMTRAKCourse& c)
{
    LUMTRAKSeg::Data s;
    Zero(s);
    s.uNumber = 1;
    s.tName.Set(L"First term");
    s.uFirstWeek = 1;
    s.uLastWeek = 9;
    s.bIncluded = 1;
    auto* pSeg = new LUMTRAKSeg(c, s, nullptr, 0);
    // Comes before Assess, whose result is dereferenced at once. The tasks must already be in the
    // course, since TaskId looks them up.
    pSeg->AssessInit(c);
    pSeg->Assess(TaskId(c, L"Wear goggles"))->ValueSet(3);
    c.Add(pSeg);
    LUMTRAKTrain::Data t;
    Zero(t);
    t.tName.Set(L"Shop plan");
    auto* pPlan = new LUMTRAKTrain(c, t, nullptr, 0);
    pPlan->AssessInit(c);
    pPlan->Assess(TaskId(c, L"Strike an arc"))->ValueSet(2);
    // The two texts are members of the plan itself, not of its Data block, so they are set after
    // construction and before the plan is added.
    pPlan->tPreamble = L"Before the plan";
    pPlan->tSuffix = L"After the plan";
    c.Add(pPlan);
    LUMTRAKStudSet::Data ss;
    Zero(ss);
    ss.tCourseId.Set(kNumber);
    ss.eYear = 1;
    ss.iAcadYear = 2007;
    c.Add(new LUMTRAKStudSet(c, ss));
    // Assessed levels of the first student.
    LUMTRAKStudent* pAnn = c.vStudents[0];
    // Her AssessInit ran in PaneCourseWrite after all tasks had been added, so both lookups are
    // for tasks the course held by then.
    pAnn->mapAssess.Find(TaskId(c, L"Wear goggles"))->ValueSet(3);
    pAnn->mapAssess.Find(TaskId(c, L"Strike an arc"))->ValueSet(1);
}

void AddStandards(LUMTRAKCourse& c)
{
    const ElemRow kCurr[] = {
        {L"SCI", L"Science", 0, nullptr, 0},
        {L"SCI.2", L"Heat and light", 1, nullptr, 0},
        {L"SCI.2.1", L"Explain how a flame heats metal", 2, L"Light the torch", 2},
    };
    AddOutline<LUMTRAKCurrElem>(c, kCurr, [](LUMTRAKCurrElem::Data& d, const ElemRow& r) {
        d.tSubject.Set(L"Science");
        d.tSubjectAbbrev.Set(L"SCI");
        // True for "SCI.2.1" alone; the category and heading rows get the subject texts but are
        // not cross-refable.
        d.bIsCrossRefable = r.iLevel == 2;
    });
    const ElemRow kGap[] = {
        {L"GP", L"Gap category", 0, nullptr, 0},
        {L"GP.1", L"Gap heading", 1, nullptr, 0},
        {L"GP.1.1", L"Gap item", 2, L"Wear goggles", 2},
    };
    AddOutline<LUMTRAKGapElem>(c, kGap, [](LUMTRAKGapGridData& d, const ElemRow&) { d.tLevel.Set(L"2"); });
    const ElemRow kGrid[] = {
        {L"GR", L"Grid category", 0, nullptr, 0},
        {L"GR.1", L"Grid heading", 1, nullptr, 0},
        {L"GR.1.1", L"Grid item", 2, L"Strike an arc", 3},
    };
    // The mastery level goes on all three rows, while the 3 in the table is the cross-walk value
    // and reaches only "Grid item".
    AddOutline<LUMTRAKGridElem>(c, kGrid, [](LUMTRAKGapGridData& d, const ElemRow&) { d.iMasteryLevel = 3; });
    const ElemRow kArtic[] = {
        {L"WLD", L"Welding agreement", 0, nullptr, 0},
        {L"WLD 1", L"First year", 1, nullptr, 0},
        {L"WLD 101", L"Welding basics", 2, L"Strike an arc", 1},
    };
    AddOutline<LUMTRAKArtic>(c, kArtic, [](LUMTRAKArtic::Data& d, const ElemRow&) {
        d.tInstitution.Set(L"County College");
        d.tIdPrefix.Set(L"WLD");
    });
}

void AddLaterKinds(LUMTRAKCourse& c)
{
    // The order fixes the record ids: putting a new kind before one of these would shift the ids
    // drawn after it.
    AddAssignments(c);
    AddLevels(c);
    AddStandards(c);
}

} // namespace

void PaneCourseWrite(const QLXString& tPath)
{
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    c.hdr.Course.tName.Set(kName);
    c.hdr.Course.tSection.Set(kSection);
    c.hdr.Course.tId.Set(kNumber);
    c.hdr.Course.tInstructor.Set(L"Mary Jones");
    c.hdr.Course.tLegend.Set(L"A legend");
    c.heading.uAcadLevelCount = 4;
    for (const TaskRow& r : kTasks) {
        auto d = std::make_unique<LUMTRAKTask::Data>();
        Zero(*d);
        d->tDescription.Set(r.pText);
        // A topic counts as a heading too: level 0 sets both flags, level 1 only this one, level 2
        // neither.
        d->bHeading = r.iLevel < 2;
        d->bIsCategory = r.iLevel == 0;
        d->bIsModified = r.bModified;
        d->bInactive = r.bInactive;
        // Gives topics 2, performance elements 3 and measurement criteria 4, so the level can be
        // told from the saved threshold.
        d->iProficiencyThreshold = static_cast<uint16_t>(r.iLevel + 2);
        d->wCurrRef.Set(r.iLevel == 0 ? L"CR-1" : L"");
        // The second element is assessed as a whole: its criterion is no task of its own.
        d->bAssessHeading = std::wcscmp(r.pText, L"Gas welding") == 0;
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
    }
    // Ann Lee has to stay first: AddAssignments and AddLevels reach her as vStudents[0].
    const struct {
        const wchar_t* pName;
        const wchar_t* pId;
        bool bInactive;
    } kStudents[] = {{L"Ann Lee", L"A1", false}, {L"Bo Chan", L"B2", false}, {L"Cy Diaz", L"C3", true}};
    for (const auto& s : kStudents) {
        auto d = std::make_unique<LUMTRAKStudent::Data>();
        Zero(*d);
        d->tName.Set(s.pName);
        d->tId.Set(s.pId);
        d->bInactive = s.bInactive;
        auto* p = new LUMTRAKStudent(c, *d, nullptr, 0);
        p->AssessInit(c);
        c.Add(p);
    }
    auto g = std::make_unique<LUMTRAKGridElem::Data>();
    // The category and heading flags stay zero, so this is a plain item with no category or
    // heading of its own kind above it. The gap element below is made the same way.
    Zero(*g);
    g->tDescription.Set(L"Grid level");
    c.Add(new LUMTRAKGridElem(c, c.NextRecordId(), *g));
    auto a = std::make_unique<LUMTRAKGapElem::Data>();
    Zero(*a);
    a->tDescription.Set(L"Gap outcome");
    a->bIsModified = 1;
    c.Add(new LUMTRAKGapElem(c, c.NextRecordId(), *a));
    // The records of the later kinds come after the first ones, so that those
    // keep their record ids.
    AddLaterKinds(c);
    c.Save();
    c.Prune();
}

} // namespace panefixture
