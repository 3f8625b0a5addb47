// The two batch runs over the task-list library, the folder tree of
// published task lists (course files, ".lum") under the installation's
// task-list folder; no menu offers either.
//
// CurrCrossRef: every task of every task list (the task-list table), and,
// for every course of the current course list, how many active students
// hold each assessment value 0 to 4 in each ungraded, assessable task whose
// source id stands in a task list (the course table).  The task lists are
// scanned before the courses.  The course open in the main window is
// counted as it is in memory, unsaved changes included; the others are
// loaded from their files and pruned again.
//
// TaskListReports: the "Course Task List" of every task list as a PDF
// beside it.
//
// A folder or file whose path is excluded is skipped (exact comparison); a
// folder's entries are taken in name order, its ".lum" files read and its
// subfolders scanned; a single chosen file is read whatever its extension.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/QLXString.h"

class LUMNavCourse;
class LUMTRAKCourse;
class LUMTRAKSeg;
class QLXCDORecordSet;
class QLXCDORow;

class CurrCrossRef {
public:
    // Declares the two tables.
    CurrCrossRef();
    // Deletes the rows and the tables it still holds.
    virtual ~CurrCrossRef();
    CurrCrossRef(const CurrCrossRef&) = delete;
    CurrCrossRef& operator=(const CurrCrossRef&) = delete;

    void Exclude(const QLXString& tPath);
    void Scan(const QLXString& tPath);
    // One task list: its tasks numbered by the installation's task numbering.
    void Curriculum1(const QLXString& tPath);
    // One course of the list; the flag is neither read nor written.
    void Course(LUMNavCourse* pNode, bool* pCancelled);
    // The rows of a course in memory, its tasks' parents linked meanwhile.
    void CourseRows(LUMTRAKCourse& rCourse);

    // The tables, still held (task-list table, course table).
    QLXCDORecordSet* TaskListTable() const noexcept { return pTaskLists.get(); }
    QLXCDORecordSet* CourseTable() const noexcept { return pCourses.get(); }
    // Hands both tables over to the report, which owns them from then on.
    void TablesRelease() noexcept;

    // A whole run to the preview: every task list but "16 Clusters Combined"
    // (or the chosen one), then every course of the current course list.
    static void Run(bool bAllTaskLists, const TCHAR* pTaskList);

private:
    std::set<QLXString> setExcluded;
    int32_t iRootLength = 0;
    std::set<std::wstring> setSourceIds;
    std::unique_ptr<QLXCDORow> pTaskListRow;
    std::unique_ptr<QLXCDORow> pCourseRow;
    std::unique_ptr<QLXCDORecordSet> pTaskLists;
    std::unique_ptr<QLXCDORecordSet> pCourses;
};

class TaskListReports {
public:
    TaskListReports() = default;
    virtual ~TaskListReports();
    TaskListReports(const TaskListReports&) = delete;
    TaskListReports& operator=(const TaskListReports&) = delete;

    void Exclude(const QLXString& tPath);
    // Stops once a report was cancelled.
    void Scan(const QLXString& tPath, bool bSegmentHeadings, const std::vector<LUMTRAKSeg*>* pSegments);
    // The task list's report to its path with ".pdf" for its last extension.
    void Curriculum1(const QLXString& tPath, bool bSegmentHeadings, const std::vector<LUMTRAKSeg*>* pSegments);
    bool Cancelled() const noexcept { return bCancelled; }

    // Every task list of the installation's folder but "16 Clusters Combined".
    static void Run();

private:
    bool bCancelled = false;
    std::set<QLXString> setExcluded;
    int32_t iRootLength = 0;
    bool bProgressShown = false;
};
