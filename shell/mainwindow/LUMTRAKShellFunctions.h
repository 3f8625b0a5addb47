// Free functions of the shell that several commands share: the two file-open
// choosers, the per-record callbacks of the student and assignment imports,
// and two checks (a file is a course; a text is a nine-digit id).
#pragma once

#include <windows.h>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXString.h"

class LUMTRAKCourse;

// One data line of a student file, as the student-file importer fills it.
struct LUMTRAKStudentImportRecord {
    wchar_t tId[10];
    wchar_t tName[47];
    QLXDate dtEntry;
    QLXDate dtExit;
};

// "LUM files" first, then all files; the current folder is kept.  An empty
// text when the user cancels.
QLXString lumtrakGetOpenFileNameLUM(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle,
                                    const TCHAR* pInitialFolder);
// CSV, LUM, TXT, XLS, then all files; the path only when the file is there
// once the dialog has closed.
QLXString GetOpenFileNameImport(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle);

// Adds the student to the open course unless one with its id is there
// already (then only that student's last-import date moves to today, and
// the error list says so); true when a student was added.
bool lumtrakImportStudentRecords(const LUMTRAKStudentImportRecord& rRecord);
// Merges another course's assignments into the open one and, when the user
// agrees, its assignment cross-walk.
void lumtrakImportAssignmentsCourse(LUMTRAKCourse* pSource);
// The main dialog's pane mode before bulk work (0 without a main dialog),
// and pane mode 1 (the edit page) for it, so that SelectCurrentCourse
// leaves the pages alone while the work runs.
int lumtrakSelectSuspendSave() noexcept;
void lumtrakSelectSuspend();
// Both for a scope, the saved mode put back at its end.  The shown pane is
// put away and shown again around each change, so that one pane object
// gets both its calls.
class LUMTRAKSelectSuspended {
public:
    LUMTRAKSelectSuspended();
    ~LUMTRAKSelectSuspended();
    LUMTRAKSelectSuspended(const LUMTRAKSelectSuspended&) = delete;
    LUMTRAKSelectSuspended& operator=(const LUMTRAKSelectSuspended&) = delete;

private:
    int iSaved;
};
// True when the file loads as a course; otherwise the user is told why.
bool lumtrakFileIsCourse(const TCHAR* pPath);
// Exactly nine characters, each a decimal digit.
bool lumtrakIsNineDigitId(const TCHAR* pText) noexcept;
