// The task mapping between two task lists: before a curriculum cross-walk is
// copied from another course (the master) into the open course (the
// original), every original task learns the master task that means the same
// thing.  The model's matching passes pair what they can; the dialog "Map
// Tasks Between Task Lists" lets the user add pairs by hand, which the
// original course keeps as task map item records for every later run.  At
// the end each original task with exactly one partner takes over its GUID.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/QLXString.h"

class LUMTRAKCourse;
class LUMTRAKTask;

// One side of a pair: what it remembers of a task.
class TaskMapItem {
public:
    explicit TaskMapItem(const LUMTRAKTask& rTask);
    TaskMapItem(uint8_t bIsCategoryIn, uint8_t bHeadingIn, uint8_t bNoChildrenIn, std::wstring tTextIn);

    // Pairs of (original item, master item), each owning both items, in the
    // order they were added; two pairs of equal contents may coexist.
    using Pair = std::pair<std::unique_ptr<TaskMapItem>, std::unique_ptr<TaskMapItem>>;
    using Pairs = std::vector<Pair>;

    // Empties the map, then one pair per task map item record of the course,
    // in record order.
    static void TaskMapLoad(Pairs& rPairs, const LUMTRAKCourse& rCourse);
    // Replaces every task map item record of the course by one per pair.
    static void TaskMapSave(const Pairs& rPairs, LUMTRAKCourse& rCourse);

    uint8_t bIsCategory = 0;
    uint8_t bHeading = 0;
    uint8_t bNoChildren = 0;
    std::wstring tText;
};

// Pairs the tasks of rOriginal with those of rMaster through the matching
// passes and, while master tasks stay unpaired, the mapping dialog; then
// sets the original tasks' GUIDs.  The master's numbering becomes the padded
// outline (it is an unsaved copy).  Errors propagate as QLXFatalError.
void lumtrakyMapTasks(LUMTRAKCourse& rOriginal, LUMTRAKCourse& rMaster);
// Forgets the pairs of every task of both courses.
void lumtrakyClearTaskMaps(LUMTRAKCourse& rOriginal, LUMTRAKCourse& rMaster) noexcept;
// The module's start-up and shut-down hooks; they do nothing.
void lumtrakyInit();
void lumtrakyTerm();

// The counts one matching cycle ends with, and the dialog's summary of them.
struct TaskMapCounts {
    int iOriginalMapped = 0;
    int iOriginal = 0;
    int iMasterMapped = 0;
    int iMaster = 0;
    int iMasterCrossWalkedUnmapped = 0;
};
TaskMapCounts TaskMapCount(const LUMTRAKCourse& rOriginal, const LUMTRAKCourse& rMaster);
QLXString TaskMapSummary(const TaskMapCounts& rCounts);
