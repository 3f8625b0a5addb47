#include "model/LUMTRAKTaskMap.h"

#include <set>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "model/LUMTRAKOutline.h"

namespace {

// The children of a mapped task against those of one master task, by IsSame;
// the mapped children visited are appended to pVisited.
void MapChildren(LUMTRAKTask* pMapped, LUMTRAKTask* pMaster, std::vector<LUMTRAKTask*>* pVisited)
{
    for (LUMTRAKTask* h = pMapped->pChild; h != nullptr; h = h->pNext) {
        for (LUMTRAKTask* k = pMaster->pChild; k != nullptr; k = k->pNext)
            if (h->IsSame(*k))
                h->ChildAdd(k);
        if (pVisited != nullptr)
            pVisited->push_back(h);
    }
}

bool Unresolved(const LUMTRAKTask* t)
{
    return t->vChildren.size() != 1;
}

} // namespace

void LUMTRAKTaskMap::Link(LUMTRAKRecordCourse& rCourse)
{
    LUMTRAKTaskMapPosition tCursor(&rCourse);
    for (LUMTRAKTask* t : rCourse.vTasks)
        tCursor.Link(t, true);
}

void LUMTRAKTaskMap::MapTasksWalk(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster, const Alias& mAlias)
{
    if (rMapped.vTasks.empty() || rMaster.vTasks.empty())
        return;
    Link(rMapped);
    Link(rMaster);
    for (LUMTRAKTask* t : rMapped.vTasks)
        t->vChildren.clear();

    LUMTRAKTask* pFirst = rMapped.vTasks.front();
    LUMTRAKTask* pMasterFirst = rMaster.vTasks.front();
    for (LUMTRAKTask* p = pFirst; p != nullptr; p = p->pNext)
        for (LUMTRAKTask* q = pMasterFirst; q != nullptr; q = q->pNext)
            if (p->IsSame(*q) || p->Matches(*q, mAlias))
                p->ChildAdd(q);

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
        std::set<LUMTRAKTask*> sParents;
        for (LUMTRAKTask* h = p->pChild; h != nullptr; h = h->pNext) {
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
    for (LUMTRAKTask* t : rMapped.vTasks) {
        if (!Unresolved(t))
            continue;
        std::wstring tDescription = t->Description();
        for (LUMTRAKTask* u : rMaster.vTasks)
            if (u->Description() == tDescription)
                t->ChildAdd(u);
    }
}

void LUMTRAKTaskMap::MapTasksBySynonym(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster, const Alias& mAlias)
{
    for (LUMTRAKTask* t : rMapped.vTasks) {
        if (!Unresolved(t))
            continue;
        auto it = mAlias.find(t->Description());
        if (it == mAlias.end())
            continue;
        for (LUMTRAKTask* u : rMaster.vTasks)
            if (u->Description() == it->second)
                t->ChildAdd(u);
    }
}

void LUMTRAKTaskMap::MapTasks(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster)
{
    try {
        Alias mNone;
        MapTasksWalk(rMapped, rMaster, mNone);
        MapTasksByDescription(rMapped, rMaster);
        MapTasksBySynonym(rMapped, rMaster, mNone);
    } catch (QLXFatalError* e) {
        if (pQLXApp != nullptr)
            pQLXApp->Error(L"Error Mapping Tasks: %s:%s", e->Location(), e->Message());
        throw;
    } catch (...) {
        if (pQLXApp != nullptr)
            pQLXApp->Error(L"Error Mapping Tasks");
        throw;
    }
}
