// The File menu's imports into the open course (from another course of the
// installation, from task-list, framework and cross-walk files) and the
// commands that act on the open course as a whole (student import, student
// move, exit dates, curriculum cross-walk update, rules and grades).
//
// Every command that changes the course is one undo step: it commits the
// pane on screen, takes a whole-course snapshot, and pushes it only when
// something was imported, also when the import fails half way.
#pragma once

#include "framework/core/QLXString.h"

class DlgFeatures;
class LUMNavCourse;
class LUMTRAKCourse;
class QLXMenuItem;
struct LUMTRAKStudentImportRecord;

// From another course of the installation.
void menuImportAsgn(QLXMenuItem* pItem);
void menuImportTasksCourse(QLXMenuItem* pItem);
void menuImportAsgnCrossWalkCourse(QLXMenuItem* pItem);
void menuImportCurrCrossWalkCourse(QLXMenuItem* pItem);
void menuImportGapCrossWalkCourse(QLXMenuItem* pItem);
void menuImportGridCrossWalkCourse(QLXMenuItem* pItem);
void menuImportSegCourse(QLXMenuItem* pItem);
void menuImportTrainingPlansCourse(QLXMenuItem* pItem);

// From files.
void menuImportTasksFile(QLXMenuItem* pItem);
void menuImportTasksList(QLXMenuItem* pItem);
void menuImportTasksFromFramework(QLXMenuItem* pItem);
void menuImportCurrsList(QLXMenuItem* pItem);
void menuImportWorkKeys(QLXMenuItem* pItem);
void menuImportCurrCrossWalkList(QLXMenuItem* pItem);
void menuImportGridCrossWalkList(QLXMenuItem* pItem);
void menuImportSegList(QLXMenuItem* pItem);
void menuImportTrainingPlansList(QLXMenuItem* pItem);
void menuImportTasksWebUpdate(QLXMenuItem* pItem);
// Merges the task list of the course file at tPath into the open course;
// with bUpdate it replaces the open course's task list by a newer version.
// Records no undo step: its callers do.
void lumtrakMenuImportTasksListEx(QLXString tPath, bool bUpdate);
// The curriculum elements of the course file, each with a reference per task.
void menuImportCurrsListEx(QLXString tPath);
// The task list of the course file as a curriculum framework, cross-walked
// to the open course's tasks in the same places.
void menuImportTaskListAsFrameworkEx(QLXString tPath);

// The open course as a whole.
void menuImportStudents(QLXMenuItem* pItem);
void menuMoveStudent(QLXMenuItem* pItem);
void menuSetExitDates(QLXMenuItem* pItem);
void menuUpdateCurrCrossWalk(QLXMenuItem* pItem);
void menuApplyRules(QLXMenuItem* pItem);
void menuApplyGrades(QLXMenuItem* pItem);

// What the commands reach in modules that come later.  An empty entry tells
// the user that the reader "is not available yet" (the student-move dialog,
// the student reader) or answers as though nothing was chosen (the
// extra features of an imported task list).
using DlgStudentRecordFn = bool (*)(const LUMTRAKStudentImportRecord& rRecord);
struct DlgImportSeams {
    // Task lists from spreadsheet and text files: true when tasks were added.
    // Both are always installed by the programs: an empty one is a fault.
    bool (*pTasksFileCSV)(const TCHAR* pPath) = nullptr;
    bool (*pTasksFileXLS)(const TCHAR* pPath) = nullptr;
    // The student data file: calls fRecord per student line; true when
    // students were imported.
    bool (*pLoadStudents)(DlgStudentRecordFn fRecord, const wchar_t* pCourseId) = nullptr;
    // Lets the user move students into the (locked) target; *pMoved when moved.
    void (*pMoveStudents)(LUMTRAKCourse* pTarget, bool* pMoved) = nullptr;
    // Downloads a task list and hands it to lumtrakMenuImportTasksListEx;
    // always installed by the programs: an empty one is a fault.
    void (*pTasksWeb)(bool bUpdate, const TCHAR* pUndoDescription) = nullptr;
    // Runs the extra-features chooser: true when it ended with OK; Execute
    // imports what was chosen.
    bool (*pFeaturesRun)(DlgFeatures& rDialog) = nullptr;
    void (*pFeaturesExecute)(DlgFeatures& rDialog) = nullptr;
    // The task assessments computed from the assignment grades (the plug-in hosts').
    void (*pUpdateGrades)(LUMNavCourse* pCourse) = nullptr;
    // The task mapping between two task lists: each task of the open course
    // learns the tasks of the master it corresponds to (the user may be
    // asked); Clear forgets the maps of both.  Empty: the course model's
    // automatic matching alone.
    void (*pMapTasks)(LUMTRAKCourse& rOpen, LUMTRAKCourse& rMaster) = nullptr;
    void (*pClearTaskMaps)(LUMTRAKCourse& rOpen, LUMTRAKCourse& rMaster) noexcept = nullptr;
};
// Installs the seams; returns the previous ones.
DlgImportSeams DlgImportSeamsSet(const DlgImportSeams& rSeams) noexcept;
const DlgImportSeams& DlgImportSeamsGet() noexcept;
