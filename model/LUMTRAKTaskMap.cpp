/*
 * Fills vChildren of each mapped task with the master tasks it seems to correspond to, going from
 * strict evidence to loose. MapTasksWalk links both courses into outlines, matches top-level
 * tasks, then goes down two levels under the matched parents and uses the children to narrow
 * ambiguous parents. The two later steps ignore the outline and look only at tasks that do not
 * have exactly one match, so they depend on the walk having run first. Master tasks change only in
 * their outline links.
 */
#include "model/LUMTRAKTaskMap.h"

#include <set>

#include "framework/core/QLXStr.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/files/QLXFileProgress.h"
#include "model/LUMTRAKOutline.h"

namespace {

// The children of a mapped task against those of one master task, by IsSame;
// the mapped children visited are appended to pVisited.
void MapChildren(LUMTRAKTask* pMapped, LUMTRAKTask* pMaster, std::vector<LUMTRAKTask*>* pVisited)
{
    // Needs the outline links, so both courses must have been through Link.
    for (LUMTRAKTask* h = pMapped->pChild; h != nullptr; h = h->pNext) {
        // Does not stop at the first match: an ambiguous task has to keep all its candidates for
        // the narrowing later.
        for (LUMTRAKTask* k = pMaster->pChild; k != nullptr; k = k->pNext)
            if (h->IsSame(*k))
                h->ChildAdd(k);
        if (pVisited != nullptr)
            pVisited->push_back(h);
    }
}

bool Unresolved(const LUMTRAKTask* t)
{
    // True both for no match and for several.
    return t->vChildren.size() != 1;
}

int Count(const LUMTRAKRecordCourse& rCourse)
{
    return static_cast<int>(rCourse.vTasks.size());
}

void StepUnresolved(const LUMTRAKRecordCourse& rMapped, size_t i)
{
    const LUMTRAKTask* t = rMapped.vTasks[i];
    // The task text goes in through %s, so a percent sign in a description is not taken as a
    // format.
    QLXFileProgressStep(static_cast<int>(i), Count(rMapped), TEXT("%s"),
                        QLXStringFromW(t->NumberAndDescription(rMapped.TaskNumbering())).c_str());
}

} // namespace

void LUMTRAKTaskMap::Link(LUMTRAKRecordCourse& rCourse)
{
    // One cursor serves the whole loop because it carries the position from task to task; the list
    // order therefore decides which parent a task gets.
    LUMTRAKTaskMapPosition tCursor(&rCourse);
    for (LUMTRAKTask* t : rCourse.vTasks)
        tCursor.Link(t, true);
}

void LUMTRAKTaskMap::MapTasksWalk(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster, const Alias& mAlias)
{
    // Also protects the calls of front() below, which need a task in both lists.
    if (rMapped.vTasks.empty() || rMaster.vTasks.empty())
        return;
    Link(rMapped);
    Link(rMaster);
    // Drops the matches of an earlier run, which would otherwise count as candidates again.
    for (LUMTRAKTask* t : rMapped.vTasks)
        t->vChildren.clear();

    QLXFileProgressTitle(TEXT("Map Tasks - Walk Master ..."));
    LUMTRAKTask* pFirst = rMapped.vTasks.front();
    LUMTRAKTask* pMasterFirst = rMaster.vTasks.front();
    for (LUMTRAKTask* p = pFirst; p != nullptr; p = p->pNext) {
        QLXFileProgressStep(static_cast<int>(p->uOrder), Count(rMapped), TEXT("%s"), QLXStringFromW(p->Description()).c_str());
        for (LUMTRAKTask* q = pMasterFirst; q != nullptr; q = q->pNext)
            if (p->IsSame(*q) || p->Matches(*q, mAlias))
                p->ChildAdd(q);
    }

    // The first pass gives the children of p their matches, and the second can then compare one
    // level deeper under those matches. Swapping them would leave the lower level with nothing to
    // compare.
    for (LUMTRAKTask* p = pFirst; p != nullptr; p = p->pNext) {
        std::vector<LUMTRAKTask*> vHeadings;
        for (LUMTRAKTask* q : std::vector<LUMTRAKTask*>(p->vChildren))
            MapChildren(p, q, &vHeadings);
        for (LUMTRAKTask* h : vHeadings)
            for (LUMTRAKTask* k : std::vector<LUMTRAKTask*>(h->vChildren))
                MapChildren(h, k, nullptr);
    }

    // An ambiguous category or heading is settled by its children: when all
    // their matches lie under one master task, that task wins.
    for (LUMTRAKTask* p = pFirst; p != nullptr; p = p->pNext) {
        if (p->vChildren.size() <= 1)
            continue;
        // A set, so many matches under the same master task count once.
        std::set<LUMTRAKTask*> sParents;
        for (LUMTRAKTask* h = p->pChild; h != nullptr; h = h->pNext) {
            // The child is narrowed before its matches are counted for p. If h matches M1 and M2
            // but its own children match only tasks under M2, sInner is {M2} and h becomes M2.
            // With no matches below, sInner is empty and h stays ambiguous.
            if (h->vChildren.size() > 1) {
                std::set<LUMTRAKTask*> sInner;
                for (LUMTRAKTask* i = h->pChild; i != nullptr; i = i->pNext)
                    for (LUMTRAKTask* m : i->vChildren)
                        sInner.insert(m->pParent);
                if (sInner.size() == 1)
                    h->vChildren.assign(1, *sInner.begin());
            }
            for (LUMTRAKTask* m : h->vChildren)
                sParents.insert(m->pParent);
        }
        if (sParents.size() == 1)
            p->vChildren.assign(1, *sParents.begin());
    }
}

void LUMTRAKTaskMap::MapTasksByDescription(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster)
{
    QLXFileProgressTitle(TEXT("Map Tasks 2 ..."));
    for (size_t i = 0; i < rMapped.vTasks.size(); i++) {
        LUMTRAKTask* t = rMapped.vTasks[i];
        if (!Unresolved(t))
            continue;
        StepUnresolved(rMapped, i);
        std::wstring tDescription = t->Description();
        // Looks through the whole master list, so two master tasks with the same description both
        // become candidates.
        for (LUMTRAKTask* u : rMaster.vTasks)
            if (u->Description() == tDescription)
                t->ChildAdd(u);
    }
    QLXFileProgressClose();
}

void LUMTRAKTaskMap::MapTasksBySynonym(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster, const Alias& mAlias)
{
    QLXFileProgressTitle(TEXT("Map Tasks 2 ..."));
    for (size_t i = 0; i < rMapped.vTasks.size(); i++) {
        LUMTRAKTask* t = rMapped.vTasks[i];
        if (!Unresolved(t))
            continue;
        StepUnresolved(rMapped, i);
        // The alias map goes from a mapped description to the master's wording. A task without an
        // entry keeps what it has.
        auto it = mAlias.find(t->Description());
        if (it == mAlias.end())
            continue;
        for (LUMTRAKTask* u : rMaster.vTasks)
            if (u->Description() == it->second)
                t->ChildAdd(u);
    }
    QLXFileProgressClose();
}

void LUMTRAKTaskMap::MapTasks(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster)
{
    try {
        Alias mNone;
        MapTasksWalk(rMapped, rMaster, mNone);
        MapTasksByDescription(rMapped, rMaster);
        MapTasksBySynonym(rMapped, rMaster, mNone);
    } catch (QLXFatalError* e) {
        // Location and message are read before the rethrow, which passes on the same error
        // pointer, so it must not be deleted here.
        if (pQLXApp != nullptr)
            pQLXApp->Error(TEXT("Error Mapping Tasks: %s:%s"), e->Location(), e->Message());
        throw;
    } catch (...) {
        if (pQLXApp != nullptr)
            pQLXApp->Error(TEXT("Error Mapping Tasks"));
        throw;
    }
}
