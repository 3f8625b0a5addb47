/*
 * Pairs the tasks of an original course with those of a master course and then settles the
 * original tasks' GUIDs. lumtrakyMapTasks runs cycles: it turns the course's saved map records
 * into a text lookup, clears the tasks' pairs, runs three matching passes and counts the outcome.
 * While master tasks stay unpaired it shows the dialog and saves the dialog's pairs as records,
 * which the next cycle loads again. The pairs live in each original task's vChildren, which the
 * counting and the GUID step read.
 */
#include "exchange/courses/LUMTaskMapping.h"

#include <algorithm>
#include <cstring>

#include "exchange/courses/DlgMapTask.h"
#include "framework/core/QLXFormat.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "model/LUMTRAKTaskMap.h"
#include "model/LUMTRAKTaskMapItem.h"

namespace {

void SideSet(LUMTRAKTaskMapItem::Task& rSide, const TaskMapItem& rItem)
{
    rSide.bIsCategory = rItem.bIsCategory;
    rSide.bHeading = rItem.bHeading;
    rSide.bNoChildren = rItem.bNoChildren;
    rSide.tDescription.Set(rItem.tText);
}

std::unique_ptr<TaskMapItem> SideGet(const LUMTRAKTaskMapItem::Task& rSide)
{
    return std::make_unique<TaskMapItem>(rSide.bIsCategory, rSide.bHeading, rSide.bNoChildren,
                                         rSide.tDescription.Get());
}

// The pairs are kept on the original side, so finding a master task's partner means searching the
// vChildren of every original task.
bool IsMappedByAny(const LUMTRAKCourse& rOriginal, const LUMTRAKTask* pMaster)
{
    return std::any_of(rOriginal.vTasks.begin(), rOriginal.vTasks.end(), [pMaster](const LUMTRAKTask* t) {
        return std::find(t->vChildren.begin(), t->vChildren.end(), pMaster) != t->vChildren.end();
    });
}

// The GUID step at the end of a run.
void GUIDsSet(LUMTRAKCourse& rOriginal)
{
    for (LUMTRAKTask* t : rOriginal.vTasks) {
        if (t->vChildren.size() == 1) {
            std::memcpy(t->d.wGUID.by, t->vChildren.front()->d.wGUID.by, sizeof(t->d.wGUID.by));
            t->d.wGUIDLocal.Clear();
        } else {
            // A task with no partner or with several cannot take one GUID, so it loses any it had
            // and gets a local one. Two original tasks whose single partner is the same master
            // task end with the same GUID.
            t->d.wGUID.Clear();
            LUMTRAKTask::GUIDLocalCreate(t->d);
        }
    }
}

} // namespace

TaskMapItem::TaskMapItem(const LUMTRAKTask& rTask)
    : bIsCategory(rTask.d.bIsCategory), bHeading(rTask.d.bHeading), bNoChildren(rTask.d.bNoChildren),
      tText(rTask.Description())
{
}

TaskMapItem::TaskMapItem(uint8_t bIsCategoryIn, uint8_t bHeadingIn, uint8_t bNoChildrenIn, std::wstring tTextIn)
    : bIsCategory(bIsCategoryIn), bHeading(bHeadingIn), bNoChildren(bNoChildrenIn), tText(std::move(tTextIn))
{
}

void TaskMapItem::TaskMapLoad(Pairs& rPairs, const LUMTRAKCourse& rCourse)
{
    rPairs.clear();
    for (const LUMTRAKTaskMapItem* p : rCourse.vTaskMapItems)
        rPairs.emplace_back(SideGet(p->d.Source), SideGet(p->d.Master));
}

void TaskMapItem::TaskMapSave(const Pairs& rPairs, LUMTRAKCourse& rCourse)
{
    // The pairs own copies of their texts, so they stay valid when the records they were loaded
    // from are deleted here.
    rCourse.DeleteTaskMapItems();
    auto pData = std::make_unique<LUMTRAKTaskMapItem::Data>();
    for (const Pair& r : rPairs) {
        // One buffer serves all pairs. Zeroing it keeps the text of a longer previous description
        // out of the next record.
        std::memset(pData.get(), 0, sizeof(LUMTRAKTaskMapItem::Data));
        SideSet(pData->Source, *r.first);
        SideSet(pData->Master, *r.second);
        auto pRecord = std::make_unique<LUMTRAKTaskMapItem>(rCourse, *pData);
        rCourse.Add(pRecord.get());
        // Ownership is given up only after Add has returned, so a record whose Add throws is still
        // freed.
        pRecord.release();
    }
}

// An original task counts as mapped with exactly one partner, a master task with at least one.
// Three original tasks with 1, 0 and 2 different partners give 1 of 3 originals mapped, but 3
// master tasks mapped.
TaskMapCounts TaskMapCount(const LUMTRAKCourse& rOriginal, const LUMTRAKCourse& rMaster)
{
    TaskMapCounts c;
    c.iOriginal = static_cast<int>(rOriginal.vTasks.size());
    c.iMaster = static_cast<int>(rMaster.vTasks.size());
    for (const LUMTRAKTask* t : rOriginal.vTasks)
        if (t->vChildren.size() == 1)
            c.iOriginalMapped++;
    for (const LUMTRAKTask* m : rMaster.vTasks) {
        if (IsMappedByAny(rOriginal, m))
            c.iMasterMapped++;
        else if (!m->IsCurrRefEmpty(rMaster))
            c.iMasterCrossWalkedUnmapped++;
    }
    return c;
}

QLXString TaskMapSummary(const TaskMapCounts& r)
{
    return QLXStringFormat(DlgMapTask::SummaryChars, TEXT("Original Mapped: %d/%d, Master Mapped: %d/%d, Master Cross-Walked Unmapped: %d"),
                           r.iOriginalMapped, r.iOriginal, r.iMasterMapped, r.iMaster, r.iMasterCrossWalkedUnmapped);
}

void lumtrakyMapTasks(LUMTRAKCourse& rOriginal, LUMTRAKCourse& rMaster)
{
    // The master is an unsaved copy: its numbers only change how it is shown.
    rMaster.hdr.Course.eTaskNumbering = 1;
    rMaster.AssignTaskNumbers();
    for (bool bDone = false; !bDone;) {
        TaskMapItem::Pairs vPairs;
        TaskMapItem::TaskMapLoad(vPairs, rOriginal);
        // Original text to master text; a text met again keeps its first entry.
        LUMTRAKTaskMap::Alias mSaved;
        for (const TaskMapItem::Pair& r : vPairs)
            mSaved.emplace(r.first->tText, r.second->tText);
        rOriginal.TaskMapClear();
        LUMTRAKTaskMap::MapTasksWalk(rOriginal, rMaster, mSaved);
        LUMTRAKTaskMap::MapTasksByDescription(rOriginal, rMaster);
        LUMTRAKTaskMap::MapTasksBySynonym(rOriginal, rMaster, mSaved);
        const TaskMapCounts c = TaskMapCount(rOriginal, rMaster);
        // With every master task paired there is nothing to ask, and the saved records stay as
        // they are. An empty master also ends here, as 0 equals 0.
        if (c.iMasterMapped == c.iMaster)
            break;
        auto pDialog = std::make_unique<DlgMapTask>(&rOriginal, &rMaster, TaskMapSummary(c).c_str());
        pDialog->LoadMaps(rOriginal);
        // A result of 0 asks for another cycle. The pairs are saved after either result, so that
        // cycle starts from them.
        bDone = pDialog->Run() != 0;
        pDialog->SaveMaps(rOriginal);
    }
    GUIDsSet(rOriginal);
}

void lumtrakyClearTaskMaps(LUMTRAKCourse& rOriginal, LUMTRAKCourse& rMaster) noexcept
{
    rOriginal.TaskMapClear();
    rMaster.TaskMapClear();
}

void lumtrakyInit() {}

void lumtrakyTerm() {}
