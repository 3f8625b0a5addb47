// Decides, for every task of one course (the mapped course), which tasks of
// another course (the master) it corresponds to.  The result is each mapped
// task's vChildren: empty is unmapped, more than one entry is ambiguous.
#pragma once

#include <map>
#include <string>

#include "model/LUMTRAKRecord.h"
#include "model/LUMTRAKTask.h"

class LUMTRAKTaskMap {
public:
    using Alias = std::map<std::wstring, std::wstring>;

    // The three steps with an empty alias map; errors are shown ("Error
    // Mapping Tasks...") and thrown again.
    static void MapTasks(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster);
    // Step 1: the outline walk, matching categories (with the alias map),
    // then headings and items under matched parents, then narrowing.
    static void MapTasksWalk(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster, const Alias& mAlias);
    // Step 2: unresolved tasks by description, with case, at any level.
    static void MapTasksByDescription(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster);
    // Step 3: unresolved tasks through the alias map.
    static void MapTasksBySynonym(LUMTRAKRecordCourse& rMapped, LUMTRAKRecordCourse& rMaster, const Alias& mAlias);

    // Links a task list, in file order, as categories, headings and items.
    static void Link(LUMTRAKRecordCourse& rCourse);
};
