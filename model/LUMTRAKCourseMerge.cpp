// Bringing another course's frameworks, assignments, gap analysis, grid,
// segments, training plans and articulation items into this course, with
// their per-task values.
#include "model/LUMTRAKCourse.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "model/LUMTRAKTaskMap.h"

namespace {

// Keeps one progress window open across the steps of a merge, also when one fails.
struct ProgressNest {
    ProgressNest() { QLXFileProgressNest(true); }
    ~ProgressNest() { QLXFileProgressNest(false); }
    // A copy would run the destructor a second time and undo the nesting too early.
    ProgressNest(const ProgressNest&) = delete;
    ProgressNest& operator=(const ProgressNest&) = delete;
};

// Values combine by the larger value, so a merge never lowers a level or a
// weight and merging a course into its twin changes nothing.
template <class Ref>
void CombineValue(Ref& rDest, const Ref& rSource) noexcept
{
    // With 2 in the destination and 3 in the source the result is 3; the other way round ValueSet
    // is not called at all, so an unchanged reference is left untouched.
    uint32_t v = std::max(rDest.Value(), rSource.Value());
    if (v != rDest.Value())
        rDest.ValueSet(v);
}

// As above; the flag bits of both words are kept.
void CombineValue(LUMTRAKAsgnRef& rDest, const LUMTRAKAsgnRef& rSource) noexcept
{
    // The mask covers bits 24 to 30. If the destination holds 0x01000000 with value 2 and the
    // source 0x02000000 with value 3, the new word is 0x03000003. The modified bit is left out of
    // the old word, so that it alone does not make the two differ, and is set only when something
    // really changed.
    const uint32_t uFlags = 0x7F000000;
    uint32_t uOld = rDest.ValueRaw() & ~LUMTRAKAsgnRef::ModifiedBit;
    uint32_t uNew = ((rDest.ValueRaw() | rSource.ValueRaw()) & uFlags) | std::max(rDest.Value(), rSource.Value());
    if (uNew != uOld)
        rDest.ValueSetRaw(uNew | LUMTRAKAsgnRef::ModifiedBit);
}

// The owner's value for a task, or null when it has none.
template <class Ref, class Word>
Ref* ValueOrNull(const LUMTRAKElemRefs<Ref, Word>& r, uint32_t uTaskId) noexcept
{
    // The const is dropped so that one lookup serves both sides of a merge. Callers write through
    // the result for destination owners only; source values are passed on as const.
    return const_cast<Ref*>(r.mapRef.Find(uTaskId));
}

// Overload for owners that keep their values in mapAssess instead of mapRef. Overload resolution
// picks the right one, so the merge templates below work for both kinds.
LUMTRAKAssess* ValueOrNull(const LUMTRAKTaskLevels& r, uint32_t uTaskId) noexcept
{
    return const_cast<LUMTRAKAssess*>(r.mapAssess.Find(uTaskId));
}

// For merges in which a missing value means a broken course. MergeAsgnReferences uses ValueOrNull
// instead, since it logs the gap and carries on.
template <class Owner>
auto ValueOrThrow(const Owner& r, uint32_t uTaskId, const QLXString& tLocation, const TCHAR* pMessage)
{
    auto* p = ValueOrNull(r, uTaskId);
    if (!p)
        throw new QLXFatalError(tLocation.c_str(), TEXT("%s"), pMessage);
    return p;
}

// Two absent levels count as the same, so tasks that both stand outside a category can still be
// paired.
bool SameTask(const LUMTRAKTask* a, const LUMTRAKTask* b)
{
    return (!a && !b) || (a && b && a->IsSame(*b));
}

// A task with the five outline levels in force at it, itself included.
struct TaskPath {
    const LUMTRAKTask* pTask;
    const LUMTRAKTask* pCategoryNC;
    const LUMTRAKTask* pCategory;
    const LUMTRAKTask* pHeadingNC;
    const LUMTRAKTask* pHeading;
};

// Returns one entry per task in list order. The entries point into the course, so they must be
// dropped before its tasks are removed.
std::vector<TaskPath> TaskPaths(LUMTRAKCourse& rCourse)
{
    std::vector<TaskPath> v;
    LUMTRAKParentCursor c(&rCourse);
    for (LUMTRAKTask* p : rCourse.vTasks) {
        // The cursor has to take in the task before its levels are read, otherwise a category
        // would still show the one before it.
        c.Link(p, false);
        v.push_back({p, c.pLastEmptyCategory, c.pLastCategory, c.pLastEmptyHeading, c.pLastHeading});
    }
    return v;
}

bool IsItem(const LUMTRAKTask& r)
{
    return !r.IsCategory() && !r.IsHeading();
}

// Same level and the same path down to it: a category (with or without
// children) by itself, a heading under a matching category, an item under a
// matching category and heading.
bool SamePath(const TaskPath& a, const TaskPath& b)
{
    // The two levels without children are not compared; of the users of TaskPath, MergeGapElems is
    // the one that needs them.
    const LUMTRAKTask& t = *a.pTask;
    if (!t.IsSame(*b.pTask))
        return false;
    if (t.IsCategory())
        return true;
    if (!SameTask(a.pCategory, b.pCategory))
        return false;
    return t.IsHeading() || SameTask(a.pHeading, b.pHeading);
}

// (destination task, source task)
using TaskPairs = std::vector<std::pair<const LUMTRAKTask*, const LUMTRAKTask*>>;

// Compares the source tasks with the whole destination list, so a source task yields a pair for
// each destination task at an equal path, and none if there is no such task. The paths are built
// once up front because the comparison itself already costs the product of both list lengths.
TaskPairs PathPairs(LUMTRAKCourse& rDest, LUMTRAKCourse& rSource, bool bItemsOnly)
{
    std::vector<TaskPath> vDest = TaskPaths(rDest);
    std::vector<TaskPath> vSource = TaskPaths(rSource);
    TaskPairs v;
    for (size_t i = 0; i < vSource.size(); i++) {
        const TaskPath& s = vSource[i];
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(vSource.size()), TEXT("%s"),
                            QLXStringFromW(s.pTask->Description()).c_str());
        // Gap and grid merges ask for items only; the other callers also carry over the values
        // held for categories and headings.
        if (bItemsOnly && !IsItem(*s.pTask))
            continue;
        for (const TaskPath& d : vDest)
            if (SamePath(s, d))
                v.emplace_back(d.pTask, s.pTask);
    }
    return v;
}

// (source record, destination record)
template <class E>
using ElemPairs = std::vector<std::pair<const E*, const E*>>;

// Category, heading and item of every element, from the element flags alone.
// Elements before the first category (the tree shows them under a forced
// category and heading) have none, and their path says so.
template <class E>
struct ElemPath {
    const E* pCategory;
    const E* pHeading;
    const E* pItem;
};

// Entry i belongs to v[i], and OutlinePairs relies on that to get back from a path to its record,
// so every branch must add exactly one entry. Category A, heading H and item x give (A, none,
// none), (A, H, none) and (A, H, x).
template <class E>
std::vector<ElemPath<E>> ElemPaths(const std::vector<E*>& v)
{
    std::vector<ElemPath<E>> vPaths;
    const E* pCategory = nullptr;
    const E* pHeading = nullptr;
    for (const E* p : v) {
        if (p->IsCategory()) {
            pCategory = p;
            // A new category ends the heading above it; otherwise its first items would seem to
            // belong to the previous category's heading.
            pHeading = nullptr;
            vPaths.push_back({p, nullptr, nullptr});
        } else if (p->IsHeading()) {
            pHeading = p;
            vPaths.push_back({pCategory, p, nullptr});
        } else {
            vPaths.push_back({pCategory, pHeading, p});
        }
    }
    return vPaths;
}

template <class E>
bool SameElem(const E* a, const E* b)
{
    return (!a && !b) || (a && b && a->IsSameText(b));
}

// Categories and headings are paired as well as items, because their missing lower levels compare
// as equal. Elements that repeat the same path pair with every counterpart. The cost is the
// product of both list lengths, so callers with many tasks should build the result once and reuse
// it.
template <class E>
ElemPairs<E> OutlinePairs(const std::vector<E*>& vSource, const std::vector<E*>& vDest)
{
    auto vS = ElemPaths(vSource);
    auto vD = ElemPaths(vDest);
    ElemPairs<E> v;
    for (size_t i = 0; i < vS.size(); i++)
        for (size_t j = 0; j < vD.size(); j++)
            if (SameElem(vS[i].pCategory, vD[j].pCategory) && SameElem(vS[i].pHeading, vD[j].pHeading) &&
                SameElem(vS[i].pItem, vD[j].pItem))
                v.emplace_back(vSource[i], vDest[j]);
    return v;
}

// For records without an outline. The comparison gets the destination record first, while the
// resulting pair holds the source first.
template <class E, class Same>
ElemPairs<E> EqualPairs(const std::vector<E*>& vSource, const std::vector<E*>& vDest, Same same)
{
    ElemPairs<E> v;
    for (const E* s : vSource)
        for (const E* d : vDest)
            if (same(*d, *s))
                v.emplace_back(s, d);
    return v;
}

// For one pair of tasks, raises the value of each destination element to that of its source
// partner. The destination elements are const here, yet their values are written, through the
// lookup that drops the const. A value missing on either side is fatal, and pairs handled before
// that stay merged.
template <class E>
void MergePair(const ElemPairs<E>& vElems, const LUMTRAKTask& rDest, const LUMTRAKTask& rSource,
               const QLXString& tLocation)
{
    for (const auto& [pSource, pDest] : vElems)
        CombineValue(*ValueOrThrow(*pDest, rDest.Id(), tLocation, TEXT("pTargetRef==NULL")),
                     *ValueOrThrow(*pSource, rSource.Id(), tLocation, TEXT("pSourceRef==NULL")));
}

template <class E>
void MergePairs(const ElemPairs<E>& vElems, const TaskPairs& vTasks, const QLXString& tLocation)
{
    // Mind the order: task pairs hold the destination first, element pairs the source first.
    // Swapping them would look up task ids in the wrong course.
    for (const auto& [pDest, pSource] : vTasks)
        MergePair(vElems, *pDest, *pSource, tLocation);
}

// Walks a source outline and merges every item with the category and
// heading in force at it; the progress shows each element.
template <class E, class IdText, class Item>
void MergeOutlineWalk(const std::vector<E*>& v, IdText fIdText, Item fItem)
{
    // Categories and headings are only remembered here and reach fItem together with an item. One
    // that has no item below it is therefore not merged.
    const E* pCategory = nullptr;
    const E* pHeading = nullptr;
    const size_t n = v.size();
    for (size_t i = 0; i < n; i++) {
        const E* p = v[i];
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(n), TEXT("%s %s"), QLXStringFromW(fIdText(*p)).c_str(),
                            QLXStringFromW(p->d.tDescription.Get()).c_str());
        if (p->IsCategory()) {
            pCategory = p;
            pHeading = nullptr;
        } else if (p->IsHeading()) {
            pHeading = p;
        } else {
            fItem(pCategory, pHeading, p);
        }
    }
    QLXFileProgressClose();
}

// One level of an outline path: the first element from iStart that equals
// pElem or is a boundary of the level; a copy is inserted before a boundary
// or a different element, or appended at the end.  Returns the index.
template <class E, class Boundary, class New>
size_t MergeLevel(std::vector<E*>& v, size_t iStart, const E* pElem, Boundary fBoundary, New fNew,
                  const TCHAR* pLocation, const TCHAR* pCheck)
{
    size_t k = iStart;
    // Equality is tested before the boundary, so an equal element that is itself a boundary counts
    // as found. With A, x, B and the item y searched from index 1, the walk stops at category B; y
    // is inserted there and ends up at index 2, giving A, x, y, B.
    while (k < v.size() && !v[k]->IsSameText(pElem) && !fBoundary(*v[k]))
        k++;
    if (k == v.size()) {
        // A null position makes the insertion append, so the new element is the last one. This
        // works only because fNew inserts into the same vector that v refers to.
        fNew(pElem, nullptr);
        k = v.size() - 1;
    } else if (!v[k]->IsSameText(pElem)) {
        fNew(pElem, v[k]);
    }
    // Confirms that the insertion put an equal element at index k, since the next level continues
    // from that place.
    if (k >= v.size() || !v[k]->IsSameText(pElem))
        throw new QLXFatalError(pLocation, TEXT("%s"), pCheck);
    return k;
}

// Category, heading and item, each merged only when present.
template <class E, class New>
E* MergeOutline3(std::vector<E*>& v, const E* pCategory, const E* pHeading, const E* pItem, New fNew,
                 const TCHAR* pLocation, const TCHAR* const aChecks[3])
{
    // Every level is searched from just behind the one above it, which keeps a heading inside its
    // category. In A, H, x, B the path A, H, y finds A at 0 and H at 1, starts at 2, stops at B
    // and inserts y at index 3. A missing level leaves the start where it was. The result is the
    // deepest level given, or null if there was none.
    size_t iNext = 0;
    E* pLast = nullptr;
    auto level = [&](const E* p, auto fBoundary, const TCHAR* pCheck) {
        if (!p)
            return;
        size_t k = MergeLevel(v, iNext, p, fBoundary, fNew, pLocation, pCheck);
        iNext = k + 1;
        pLast = v[k];
    };
    // A category has no boundary: it may be found anywhere, and a new one goes to the end.
    level(pCategory, [](const E&) { return false; }, aChecks[0]);
    level(pHeading, [](const E& r) { return r.IsCategory(); }, aChecks[1]);
    // Stopping at headings too puts an item that has a category but no heading in front of that
    // category's first heading.
    level(pItem, [](const E& r) { return r.IsCategory() || r.IsHeading(); }, aChecks[2]);
    return pLast;
}

// The source's record id may already be taken in the destination. Zero stands for no id yet, and
// InsertBefore replaces it with a fresh one.
template <class Data, class E>
Data DataWithoutId(const E& r)
{
    Data d = r.d;
    d.uRecordId = 0;
    return d;
}

// Every assignment and rule element holds a value for every task.
void CheckAsgnIntegrity(const LUMTRAKCourse& c)
{
    for (const LUMTRAKTask* t : c.vTasks) {
        for (const LUMTRAKAsgnElem* p : c.vAsgnElems)
            p->AsgnRef(t->Id());
        for (const LUMTRAKRuleElem* p : c.vRuleElems)
            p->RuleRef(t->Id());
    }
}

// The element temporary gap elements are built for: one without tasks.
const LUMTRAKRecordCourse& NoTasks()
{
    // A static object outlives the temporary elements built on it, and they can all share it
    // because it is const.
    static const LUMTRAKRecordCourse c;
    return c;
}

} // namespace

// Insertion.

namespace {

template <class T>
void InsertBefore(LUMTRAKCourse& c, T* p, T* pBefore, std::vector<T*>& v)
{
    auto& uNext = c.hdr.Course.uNextRecordId;
    // Zero means that a record has no id, so the counter must not hand it out and starts at 1.
    if (uNext == 0)
        uNext = 1;
    if (p->d.uRecordId == 0)
        p->d.uRecordId = uNext++;
    // This comes before both insertions: if the id is refused with an exception, neither vector
    // has changed and the caller still owns p.
    c.RecordIdUnique(p->d.uRecordId);
    // A record that brings its own id pushes the counter past it: id 40 with the counter at 12
    // sets it to 41. The largest id is left out because adding one would wrap to 0.
    if (uNext <= p->d.uRecordId && p->d.uRecordId != UINT32_MAX)
        uNext = p->d.uRecordId + 1;
    // A null or unknown pBefore is not found, and the insertion then happens at the end.
    v.insert(std::find(v.begin(), v.end(), pBefore), p);
    // Unlink expects a record in both vectors, so the two insertions belong together. The position
    // within the outline matters only in the typed one.
    c.vRecords.push_back(p);
}

} // namespace

// The course keeps the pointer from here on. Callers hold p in a unique_ptr and release it only
// after this returns, so a failed insertion does not leak the element.
void LUMTRAKCourse::InsertCurrElem(LUMTRAKCurrElem* p, LUMTRAKCurrElem* pBefore)
{
    InsertBefore(*this, p, pBefore, vCurrElems);
}

void LUMTRAKCourse::InsertGapElem(LUMTRAKGapElem* p, LUMTRAKGapElem* pBefore)
{
    InsertBefore(*this, p, pBefore, vGapElems);
}

void LUMTRAKCourse::InsertGridElem(LUMTRAKGridElem* p, LUMTRAKGridElem* pBefore)
{
    InsertBefore(*this, p, pBefore, vGridElems);
}

// Curriculum frameworks.

void LUMTRAKCourse::MergeCurrCrossWalk(LUMTRAKCourse& rSource, bool bReferences)
{
    ProgressNest nest;
    // Both courses are checked before anything is changed, so an inconsistent one is noticed while
    // the destination is still as it was.
    rSource.CheckIntegrityCurrElems();
    CheckIntegrityCurrElems();
    // Elements go before references: a source element without a counterpart in the destination
    // forms no pair, and its values would be dropped silently.
    MergeCurrElems(rSource);
    CheckIntegrityCurrElems();
    if (bReferences) {
        MergeCurrReferences(rSource);
        CheckIntegrityCurrElems();
    }
}

void LUMTRAKCourse::MergeCurrElems(const LUMTRAKCourse& rSource)
{
    QLXFileProgressTitle(TEXT("Merge Curriculum Frameworks ..."));
    MergeOutlineWalk(
        rSource.vCurrElems, [](const LUMTRAKCurrElem& r) { return r.PrintedId(false); },
        [this](const LUMTRAKCurrElem* c, const LUMTRAKCurrElem* h, const LUMTRAKCurrElem* i) {
            MergeFrameworkItem(c, h, i);
        });
}

LUMTRAKCurrElem* LUMTRAKCourse::MergeFrameworkItem(const LUMTRAKCurrElem* pCategory, const LUMTRAKCurrElem* pHeading,
                                                   const LUMTRAKCurrElem* pItem)
{
    static const TCHAR* const aChecks[3] = {TEXT("!vCurrElems[iCategory]->IsEqual(pCategory)"),
                                            TEXT("!vCurrElems[iHeading]->IsEqual(pHeading)"),
                                            TEXT("!vCurrElems[iItem]->IsEqual(pItem)")};
    auto fNew = [this](const LUMTRAKCurrElem* p, LUMTRAKCurrElem* pBefore) {
        std::unique_ptr<LUMTRAKCurrElem> pNew(
            new LUMTRAKCurrElem(*this, NextRecordIdCurrElem(), DataWithoutId<LUMTRAKCurrElem::Data>(*p)));
        // Release follows the insertion, so an exception in between still frees the new element.
        InsertCurrElem(pNew.get(), pBefore);
        pNew.release();
    };
    return MergeOutline3(vCurrElems, pCategory, pHeading, pItem, fNew, TEXT("LUMTRAKCourse::MergeFrameworkItem()"),
                         aChecks);
}

void LUMTRAKCourse::MergeCurrReferences(LUMTRAKCourse& rSource)
{
    // The tree has to be built before the second pass below, which reads the vChildren of the
    // destination tasks.
    BuildTaskTree(TEXT("Merge Curriculum References - Destination ..."), true);
    QLXFileProgressTitle(TEXT("Merge Curriculum References - Merge ..."));
    const QLXString tLocation(TEXT("LUMTRAKCourse::MergeCurrReferenceTask2()"));
    // Computed once and used in both passes, as it depends on the elements alone and not on the
    // tasks.
    ElemPairs<LUMTRAKCurrElem> vElems = OutlinePairs(rSource.vCurrElems, vCurrElems);
    MergePairs(vElems, PathPairs(*this, rSource, false), tLocation);
    const size_t n = vTasks.size();
    for (size_t i = 0; i < n; i++) {
        const LUMTRAKTask* p = vTasks[i];
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(n), TEXT("Mapped: %s"), QLXStringFromW(p->Description()).c_str());
        // Here the children of a destination task serve as source tasks: their ids are looked up
        // in the source's elements, and one that is missing there is fatal. A pair already merged
        // by the first pass changes nothing, because the larger value is kept.
        for (const LUMTRAKTask* s : p->vChildren)
            MergePair(vElems, *p, *s, tLocation);
    }
    QLXFileProgressClose();
}

// Merges the values of a single pair of tasks and writes their order numbers to the trace if there
// is one. The element pairs are worked out anew on every call, which makes this costly in a loop
// over many tasks; MergeCurrReferences avoids that by keeping them.
void LUMTRAKCourse::MergeCurrReferenceTask(const LUMTRAKTask& rDest, const LUMTRAKCourse& rSource,
                                           const LUMTRAKTask& rSourceTask, QLXWinFile* pTrace)
{
    if (pTrace)
        pTrace->Printf(TEXT("%d,%d\r\n"), static_cast<int>(rDest.uOrder), static_cast<int>(rSourceTask.uOrder));
    MergePair(OutlinePairs(rSource.vCurrElems, vCurrElems), rDest, rSourceTask,
              QLXString(TEXT("LUMTRAKCourse::MergeCurrReferenceTask()")));
}

// Finds the destination counterparts of one source item, whose category and heading the caller
// supplies, and merges into each of them rather than stopping at the first. The trace lists every
// destination task visited, counted from 0, whether it matches or not.
void LUMTRAKCourse::MergeCurrReferencesWalk(const LUMTRAKCourse& rSource, const LUMTRAKTask* pCategory,
                                            const LUMTRAKTask* pHeading, const LUMTRAKTask& rItem, QLXWinFile* pTrace)
{
    std::vector<TaskPath> vDest = TaskPaths(*this);
    const int n = static_cast<int>(vDest.size());
    for (int i = 0; i < n; i++) {
        const TaskPath& d = vDest[static_cast<size_t>(i)];
        if (pTrace) {
            std::wstring tDescription, tNumber;
            d.pTask->NumberAndDescriptionSplit(TaskNumbering(), tDescription, tNumber);
            pTrace->Printf(TEXT(". %d/%d %s %s\r\n"), i, n, QLXStringFromW(tNumber).c_str(), QLXStringFromW(tDescription).c_str());
        }
        if (IsItem(*d.pTask) && d.pTask->IsSame(rItem) && SameTask(d.pCategory, pCategory) &&
            SameTask(d.pHeading, pHeading))
            MergeCurrReferenceTask(*d.pTask, rSource, rItem, pTrace);
    }
}

// Assignments and rules.

void LUMTRAKCourse::MergeAsgnElems(LUMTRAKCourse& rSource)
{
    for (const LUMTRAKAsgnElem* p : rSource.vAsgnElems) {
        // An assignment the destination already has stays as it is; the source's other fields are
        // not copied over it.
        if (FindAsgnElem(p))
            continue;
        LUMTRAKAsgnElem::DATA d = p->d;
        if (hdr.Course.uNextRecordId == 0)
            hdr.Course.uNextRecordId = 1;
        // The id is settled here instead of being left at 0, because uId below needs the same
        // number before the element is added.
        d.uRecordId = hdr.Course.uNextRecordId;
        std::unique_ptr<LUMTRAKAsgnElem> pNew(new LUMTRAKAsgnElem(*this, NextRecordIdAsgnElem(), d));
        // Grades are keyed by the element's id, which for every loaded
        // element is its record id: the same keeps a new one from taking a
        // loaded element's grades.
        pNew->uId = d.uRecordId;
        Add(pNew.get()); // a refused element is not joined
        pNew.release();
    }
}

void LUMTRAKCourse::MergeAsgnCrossWalk(LUMTRAKCourse& rSource)
{
    ProgressNest nest;
    CheckAsgnIntegrity(rSource);
    CheckAsgnIntegrity(*this);
    // The mapping must precede MergeAsgnReferences, which reads the vChildren of the source tasks
    // as their destination counterparts. Without it, tasks that carry values would be logged as
    // not found and their values left out.
    LUMTRAKTaskMap::MapTasksWalk(rSource, *this, {});
    LUMTRAKTaskMap::MapTasksByDescription(rSource, *this);
    LUMTRAKTaskMap::MapTasksBySynonym(rSource, *this, {});
    CheckAsgnIntegrity(*this);
    MergeAsgnReferences(rSource);
    CheckAsgnIntegrity(*this);
}

void LUMTRAKCourse::MergeAsgnReferences(LUMTRAKCourse& rSource)
{
    // Ends the error log on every way out, including an exception in the middle of the merge.
    struct Done {
        ~Done() { QLXFileLogErrDone(); }
    } done;
    // These keep the log short: a missing assignment or task is reported once. setTask serves both
    // halves of the method, so a task reported for an assignment is not repeated for a rule.
    std::set<std::wstring> setAsgn;
    std::set<std::wstring> setTask;
    const uint8_t eSourceMode = rSource.TaskNumbering();
    const uint8_t eMode = TaskNumbering();
    auto taskMissing = [&](const LUMTRAKTask& t, const TCHAR* pFormat) {
        std::wstring tText = t.NumberAndDescription(eSourceMode);
        if (setTask.insert(tText).second)
            QLXFileLogErr(pFormat, QLXStringFromW(tText).c_str());
    };

    QLXFileLogErrTitle(TEXT("Merge Assignment References ..."));
    QLXFileLogErrWriteEnable(true);
    QLXFileProgressTitle(TEXT("Merge Assignment References ..."));
    const size_t nAsgn = rSource.vAsgnElems.size();
    for (size_t i = 0; i < nAsgn; i++) {
        const LUMTRAKAsgnElem* a = rSource.vAsgnElems[i];
        const std::wstring tId = a->d.tId.Get();
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(nAsgn), TEXT("%s %s"), QLXStringFromW(tId).c_str(),
                            QLXStringFromW(a->d.tDescription.Get()).c_str());
        // The match is by id text alone. A source assignment without a counterpart is logged and
        // skipped, whereas the second half adds missing rules itself.
        LUMTRAKAsgnElem* b = FindAsgnElem(tId.c_str());
        if (!b) {
            if (setAsgn.insert(tId).second)
                QLXFileLogErr(TEXT("Source Assignment Not Found in Destination: %s %s"), QLXStringFromW(tId).c_str(),
                              QLXStringFromW(a->d.tDescription.Get()).c_str());
            continue;
        }
        for (const LUMTRAKTask* t : rSource.vTasks) {
            // Entries with value 0 are passed over together with their flag bits, and before the
            // mapping test, so an unmapped task is reported only if it has something to lose.
            const LUMTRAKAsgnRef* r = ValueOrNull(*a, t->Id());
            // Values the rules put there come from the destination's own rules.
            if (!r || r->Value() == 0 || r->Flag())
                continue;
            if (t->vChildren.empty()) {
                taskMissing(*t, TEXT("Source Task Not Found in Destination: %s"));
                continue;
            }
            // One source task can be mapped to several destination tasks, and all of them receive
            // the value. A destination without a reference is logged and the others are still
            // served.
            for (const LUMTRAKTask* m : t->vChildren) {
                if (LUMTRAKAsgnRef* pDest = ValueOrNull(*b, m->Id()))
                    CombineValue(*pDest, *r);
                else
                    QLXFileLogErr(TEXT("Destination Assignment Reference Not Found: %s"),
                                  QLXStringFromW(m->NumberAndDescription(eMode)).c_str());
            }
        }
    }
    QLXFileProgressClose();

    QLXFileLogErrTitle(TEXT("Merge Rule References ..."));
    QLXFileProgressTitle(TEXT("Merge Rule References ..."));
    const size_t nRule = rSource.vRuleElems.size();
    for (size_t i = 0; i < nRule; i++) {
        const LUMTRAKRuleElem* r = rSource.vRuleElems[i];
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(nRule), TEXT("%s"), QLXStringFromW(r->Description()).c_str());
        // A rule is identified by its two types and two expressions together. One that is found
        // keeps its own inactive and summary settings.
        LUMTRAKRuleElem* pDest = FindRuleElem(r->d.uType, r->d.tExpr.Get().c_str(), r->d.uCatType, r->d.tCatExpr.Get().c_str());
        if (!pDest) {
            LUMTRAKRuleElem::Data d;
            // Zeroing gives every field not copied below a defined value, including the record id,
            // which must not be taken over from the source.
            std::memset(&d, 0, sizeof(d));
            d.bIsInactive = r->d.bIsInactive;
            d.uType = r->d.uType;
            d.tExpr = r->d.tExpr;
            d.uCatType = r->d.uCatType;
            d.tCatExpr = r->d.tCatExpr;
            d.bSummarize = r->d.bSummarize;
            d.tSummarizeTitle = r->d.tSummarizeTitle;
            std::unique_ptr<LUMTRAKRuleElem> pNew(new LUMTRAKRuleElem(*this, NextRecordIdRuleElem(), d));
            Add(pNew.get());
            // The course holds the rule once Add has returned, so ownership is let go here and the
            // values can be merged into it like into an existing one.
            pDest = pNew.release();
        }
        for (const LUMTRAKTask* t : rSource.vTasks) {
            const LUMTRAKRuleRef* v = ValueOrNull(*r, t->Id());
            if (!v || v->Value() == 0)
                continue;
            if (t->vChildren.empty()) {
                taskMissing(*t, TEXT("Source Task not Found in Destination: %s"));
                continue;
            }
            for (const LUMTRAKTask* m : t->vChildren) {
                if (LUMTRAKRuleRef* pRef = ValueOrNull(*pDest, m->Id()))
                    CombineValue(*pRef, *v);
                else
                    QLXFileLogErr(TEXT("Destination Rule Reference Not Found: %s"),
                                  QLXStringFromW(m->NumberAndDescription(eMode)).c_str());
            }
        }
    }
    QLXFileProgressClose();
}

// Gap analysis.

void LUMTRAKCourse::MergeGapCrossWalk(LUMTRAKCourse& rSource, bool bFromTaskList)
{
    ProgressNest nest;
    // The elements must exist before their references are merged, as unmatched source elements are
    // skipped without a message.
    MergeGapElems(rSource, bFromTaskList);
    MergeGapReferences(rSource);
}

void LUMTRAKCourse::MergeGapElems(LUMTRAKCourse& rSource, bool bFromTaskList)
{
    QLXFileProgressTitle(TEXT("Merge Gap Analysis ..."));
    // The gap outline can come from the source's task list instead of its own gap elements. Either
    // way MergeGapItem gets the path in force at each row, so categories and headings without
    // items are merged as well, unlike in MergeOutlineWalk.
    if (bFromTaskList) {
        const std::vector<TaskPath> v = TaskPaths(rSource);
        for (size_t i = 0; i < v.size(); i++) {
            const TaskPath& r = v[i];
            const LUMTRAKTask& t = *r.pTask;
            QLXFileProgressStep(static_cast<int>(i), static_cast<int>(v.size()), TEXT("%s %s"),
                                QLXStringFromW(t.NumberString(rSource.TaskNumbering())).c_str(), QLXStringFromW(t.Description()).c_str());
            // A missing level gives a null pointer, which MergeGapItem skips. The temporaries live
            // until the end of the loop body, and that is long enough because their data is copied
            // into new elements.
            auto gap = [](const LUMTRAKTask* p) {
                return std::unique_ptr<LUMTRAKGapElem>(p ? new LUMTRAKGapElem(NoTasks(), *p) : nullptr);
            };
            // A category or heading is already part of its own path, so a separate item is made
            // only for a task that is neither.
            auto pCategoryNC = gap(r.pCategoryNC), pCategory = gap(r.pCategory), pHeadingNC = gap(r.pHeadingNC),
                 pHeading = gap(r.pHeading), pItem = gap(IsItem(t) ? &t : nullptr);
            MergeGapItem(pCategoryNC.get(), pCategory.get(), pHeadingNC.get(), pHeading.get(), pItem.get());
        }
    } else {
        const LUMTRAKGapElem* pCategoryNC = nullptr;
        const LUMTRAKGapElem* pCategory = nullptr;
        const LUMTRAKGapElem* pHeadingNC = nullptr;
        const LUMTRAKGapElem* pHeading = nullptr;
        const size_t n = rSource.vGapElems.size();
        for (size_t i = 0; i < n; i++) {
            const LUMTRAKGapElem* p = rSource.vGapElems[i];
            QLXFileProgressStep(static_cast<int>(i), static_cast<int>(n), TEXT("%s %s"), QLXStringFromW(p->IdString()).c_str(),
                                QLXStringFromW(p->d.tDescription.Get()).c_str());
            const LUMTRAKGapElem* pItem = nullptr;
            // The tests for levels without children come first, so that the plain ones see only
            // levels with children. A level clears those below it and keeps those above: an
            // ordinary category leaves pCategoryNC in force.
            if (p->IsCategoryNoChildren()) {
                pCategoryNC = p;
                pCategory = pHeadingNC = pHeading = nullptr;
            } else if (p->IsCategory()) {
                pCategory = p;
                pHeadingNC = pHeading = nullptr;
            } else if (p->IsHeadingNoChildren()) {
                pHeadingNC = p;
                pHeading = nullptr;
            } else if (p->IsHeading()) {
                pHeading = p;
            } else {
                pItem = p;
            }
            MergeGapItem(pCategoryNC, pCategory, pHeadingNC, pHeading, pItem);
        }
    }
    QLXFileProgressClose();
}

LUMTRAKGapElem* LUMTRAKCourse::MergeGapItem(const LUMTRAKGapElem* pCategoryNC, const LUMTRAKGapElem* pCategory,
                                            const LUMTRAKGapElem* pHeadingNC, const LUMTRAKGapElem* pHeading,
                                            const LUMTRAKGapElem* pItem)
{
    const TCHAR* pLocation = TEXT("LUMTRAKCourse::MergeGapItem()");
    // MergeGapItemEnd returns the new element, but MergeLevel finds it again by index, so the
    // result is not needed.
    auto fNew = [this](const LUMTRAKGapElem* p, LUMTRAKGapElem* pBefore) { MergeGapItemEnd(p, pBefore); };
    size_t iNext = 0;
    LUMTRAKGapElem* pLast = nullptr;
    // Works like the level step in MergeOutline3, with the start index moving behind each level
    // found; the five calls below must therefore run from the outermost level to the innermost.
    auto level = [&](const LUMTRAKGapElem* p, auto fBoundary, const TCHAR* pCheck) {
        if (!p)
            return;
        size_t k = MergeLevel(vGapElems, iNext, p, fBoundary, fNew, pLocation, pCheck);
        iNext = k + 1;
        pLast = vGapElems[k];
    };
    const bool bCategoryNC = pCategoryNC != nullptr;
    const bool bHeadingNC = pHeadingNC != nullptr;
    level(pCategoryNC, [](const LUMTRAKGapElem&) { return false; },
          TEXT("!vGapElems[iCategoryNC]->IsEqual(pCategoryNC)"));
    // Another category without children ends the search only if the path has one itself. In N1, A,
    // N2 the path N1, B inserts B before N2; a path with B alone searches the whole list and
    // appends it after N2.
    level(pCategory, [bCategoryNC](const LUMTRAKGapElem& r) { return bCategoryNC && r.IsCategoryNoChildren(); },
          TEXT("!vGapElems[iCategory]->IsEqual(pCategory)"));
    level(pHeadingNC, [](const LUMTRAKGapElem& r) { return r.IsCategory(); },
          TEXT("!vGapElems[iHeadingNC]->IsEqual(pHeadingNC)"));
    // Likewise, a heading without children is a boundary only when the path contains one; a
    // category is a boundary in both cases.
    level(pHeading,
          [bHeadingNC](const LUMTRAKGapElem& r) { return r.IsCategory() || (bHeadingNC && r.IsHeadingNoChildren()); },
          TEXT("!vGapElems[iHeading]->IsEqual(pHeading)"));
    level(pItem, [](const LUMTRAKGapElem& r) { return r.IsCategory() || r.IsHeading(); },
          TEXT("!vGapElems[iItem]->IsEqual(pItem)"));
    return pLast;
}

// Copies the element's data into a new one with an id of this course and places it before pBefore,
// or at the end if that is null. The pointer returned is owned by the course.
LUMTRAKGapElem* LUMTRAKCourse::MergeGapItemEnd(const LUMTRAKGapElem* pElem, LUMTRAKGapElem* pBefore)
{
    std::unique_ptr<LUMTRAKGapElem> pNew(
        new LUMTRAKGapElem(*this, NextRecordIdGapElem(), DataWithoutId<LUMTRAKGapElem::Data>(*pElem)));
    InsertGapElem(pNew.get(), pBefore);
    return pNew.release();
}

void LUMTRAKCourse::MergeGapReferences(LUMTRAKCourse& rSource)
{
    QLXFileProgressTitle(TEXT("Merge Gap Analysis References ..."));
    // Only task items are paired here, but element categories and headings still take part, so
    // they too must hold a value for every paired task.
    MergePairs(OutlinePairs(rSource.vGapElems, vGapElems), PathPairs(*this, rSource, true),
               QLXString(TEXT("LUMTRAKCourse::MergeGapReferenceTask2()")));
    QLXFileProgressClose();
}

// Mastery-level grid.

void LUMTRAKCourse::MergeGridCrossWalk(LUMTRAKCourse& rSource)
{
    ProgressNest nest;
    // As with the gap analysis, the grid elements have to be in place before values can be paired.
    MergeGridElems(rSource);
    MergeGridReferences(rSource);
}

void LUMTRAKCourse::MergeGridElems(const LUMTRAKCourse& rSource)
{
    QLXFileProgressTitle(TEXT("Merge Mastery Level Grid ..."));
    MergeOutlineWalk(
        rSource.vGridElems, [](const LUMTRAKGridElem& r) { return r.IdString(); },
        [this](const LUMTRAKGridElem* c, const LUMTRAKGridElem* h, const LUMTRAKGridElem* i) {
            MergeGridItem(c, h, i);
        });
}

// Finds or inserts the three levels and returns the deepest one. Levels given as null are skipped,
// so an item without a heading is accepted.
LUMTRAKGridElem* LUMTRAKCourse::MergeGridItem(const LUMTRAKGridElem* pCategory, const LUMTRAKGridElem* pHeading,
                                              const LUMTRAKGridElem* pItem)
{
    static const TCHAR* const aChecks[3] = {TEXT("!vGridElems[iCategory]->IsEqual(pCategory)"),
                                            TEXT("!vGridElems[iHeading]->IsEqual(pHeading)"),
                                            TEXT("!vGridElems[iItem]->IsEqual(pItem)")};
    auto fNew = [this](const LUMTRAKGridElem* p, LUMTRAKGridElem* pBefore) {
        std::unique_ptr<LUMTRAKGridElem> pNew(
            new LUMTRAKGridElem(*this, NextRecordIdGridElem(), DataWithoutId<LUMTRAKGridElem::Data>(*p)));
        InsertGridElem(pNew.get(), pBefore);
        pNew.release();
    };
    return MergeOutline3(vGridElems, pCategory, pHeading, pItem, fNew, TEXT("LUMTRAKCourse::MergeGridItem()"),
                         aChecks);
}

void LUMTRAKCourse::MergeGridReferences(LUMTRAKCourse& rSource)
{
    QLXFileProgressTitle(TEXT("Merge Mastery Level Grid References ..."));
    // A paired grid element lacking a value for one of the tasks ends the merge with a fatal error
    // instead of being logged.
    MergePairs(OutlinePairs(rSource.vGridElems, vGridElems), PathPairs(*this, rSource, true),
               QLXString(TEXT("LUMTRAKCourse::MergeGridReferenceTask2()")));
    QLXFileProgressClose();
}

// Segments, training plans and articulation items.

namespace {

// Merges the records one by one, then their values for every pair of tasks
// at matching outline paths.
template <class E, class Text, class Item, class Same>
void MergeFlat(LUMTRAKCourse& rDest, LUMTRAKCourse& rSource, const std::vector<E*>& vSource,
               const std::vector<E*>& vDest, const TCHAR* pTitle, const TCHAR* pRefTitle, Text fText, Item fItem,
               Same fSame, const TCHAR* pLocation)
{
    ProgressNest nest;
    QLXFileProgressTitle(TEXT("%s"), pTitle);
    // The records are merged completely before the pairs are formed. vDest refers to the
    // destination's own vector, which fItem extends, so the pairs below include the records just
    // added.
    for (size_t i = 0; i < vSource.size(); i++) {
        QLXFileProgressStep(static_cast<int>(i), static_cast<int>(vSource.size()), TEXT("%s"),
                            QLXStringFromW(fText(*vSource[i])).c_str());
        fItem(vSource[i]);
    }
    QLXFileProgressClose();
    QLXFileProgressTitle(TEXT("%s"), pRefTitle);
    MergePairs(EqualPairs(vSource, vDest, fSame), PathPairs(rDest, rSource, false), QLXString(pLocation));
    QLXFileProgressClose();
}

// Returns the first equal record or the one fNew creates. The check afterwards matters for a new
// record: it shows that the copy compares equal to its source, without which EqualPairs would not
// match the two and the values would be lost.
template <class E, class Same, class New>
E* MergeFlatItem(std::vector<E*>& v, const E* pItem, Same fSame, New fNew, const TCHAR* pLocation,
                 const TCHAR* pCheck)
{
    auto it = std::find_if(v.begin(), v.end(), [&](const E* p) { return fSame(*p, *pItem); });
    E* p = it != v.end() ? *it : fNew(*pItem);
    if (!fSame(*p, *pItem))
        throw new QLXFatalError(pLocation, TEXT("%s"), pCheck);
    return p;
}

// These are used both to find an existing record and to pair the values, so the two steps agree on
// what counts as the same.
const auto SameSeg = [](const LUMTRAKSeg& a, const LUMTRAKSeg& b) { return a.IsEqual(b); };
const auto SameTrain = [](const LUMTRAKTrain& a, const LUMTRAKTrain& b) { return a.IsEqual(b); };
const auto SameArtic = [](const LUMTRAKArtic& a, const LUMTRAKArtic& b) { return a.IsSameText(&b); };

} // namespace

void LUMTRAKCourse::MergeSegs(LUMTRAKCourse& rSource)
{
    MergeFlat(
        *this, rSource, rSource.vSegs, vSegs, TEXT("Merge Segments ..."), TEXT("Merge Segment References ..."),
        [](const LUMTRAKSeg& r) { return r.d.tName.Get(); }, [this](const LUMTRAKSeg* p) { MergeSegItem(p); },
        SameSeg, TEXT("LUMTRAKCourse::MergeSegReferenceTask2()"));
}

void LUMTRAKCourse::MergeTrains(LUMTRAKCourse& rSource)
{
    MergeFlat(
        *this, rSource, rSource.vTrains, vTrains, TEXT("Merge Training Plans ..."),
        TEXT("Merge Training Plan References ..."), [](const LUMTRAKTrain& r) { return r.d.tName.Get(); },
        [this](const LUMTRAKTrain* p) { MergeTrainItem(p); }, SameTrain,
        TEXT("LUMTRAKCourse::MergeTrainReferenceTask2()"));
}

void LUMTRAKCourse::MergeArtics(LUMTRAKCourse& rSource)
{
    MergeFlat(
        *this, rSource, rSource.vArtics, vArtics, TEXT("Merge Articulation Items ..."),
        TEXT("Merge Articulation Item References ..."), [](const LUMTRAKArtic& r) { return r.IdString(); },
        [this](const LUMTRAKArtic* p) { MergeArticItem(p); }, SameArtic,
        TEXT("LUMTRAKCourse::MergeArticReferenceTask2()"));
}

LUMTRAKSeg* LUMTRAKCourse::MergeSegItem(const LUMTRAKSeg* pItem)
{
    auto fNew = [this](const LUMTRAKSeg& r) {
        // The copy gets its levels set up for this course's tasks before it is added; MergePair
        // later looks them up by destination task id and fails if one is absent. The unique_ptr
        // frees the copy if a step before the release throws.
        std::unique_ptr<LUMTRAKSeg> p(r.CloneBare(*this));
        p->d.uRecordId = 0;
        p->AssessInit(*this);
        Add(p.get());
        return p.release();
    };
    return MergeFlatItem(vSegs, pItem, SameSeg, fNew, TEXT("LUMTRAKCourse::MergeSegItem()"),
                         TEXT("!vSegs[iItem]->IsEqual(pItem)"));
}

LUMTRAKTrain* LUMTRAKCourse::MergeTrainItem(const LUMTRAKTrain* pItem)
{
    auto fNew = [this](const LUMTRAKTrain& r) {
        std::unique_ptr<LUMTRAKTrain> p(r.CloneBare(*this));
        p->d.uRecordId = 0;
        // Preamble and suffix are members beside d and are set here by hand, before the plan joins
        // the course.
        p->tPreamble = r.tPreamble;
        p->tSuffix = r.tSuffix;
        p->AssessInit(*this);
        Add(p.get());
        return p.release();
    };
    return MergeFlatItem(vTrains, pItem, SameTrain, fNew, TEXT("LUMTRAKCourse::MergeTrainItem()"),
                         TEXT("!vTrains[iItem]->IsEqual(pItem)"));
}

LUMTRAKArtic* LUMTRAKCourse::MergeArticItem(const LUMTRAKArtic* pItem)
{
    auto fNew = [this](const LUMTRAKArtic& r) {
        // Only the data block is passed on. The source item's pParent is an address within the
        // other course and must not end up in this one.
        std::unique_ptr<LUMTRAKArtic> p(
            new LUMTRAKArtic(*this, NextRecordIdArtic(), DataWithoutId<LUMTRAKArtic::Data>(r)));
        Add(p.get());
        return p.release();
    };
    return MergeFlatItem(vArtics, pItem, SameArtic, fNew, TEXT("LUMTRAKCourse::MergeArticItem()"),
                         TEXT("!vArtics[iItem]->IsEqual(pItem)"));
}
