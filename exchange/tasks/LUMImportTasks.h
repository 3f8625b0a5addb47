// Task lists read from comma-separated files into the open course: each row
// names a type code ("C", "TP", "KS", "PE", "MC"), a text and an optional
// reference id, and becomes a task category, heading or task.  Rows that
// arrive without their parent get a placeholder parent, logged in the error
// list, so the course always holds a well-formed three-level task list.
#pragma once

#include "framework/core/QLXString.h"
#include "framework/files/QLXCSVFile.h"
#include "framework/ui/QLXDlg.h"

class LUMNavCourse;
class LUMTRAKCourse;

// One row of a task-list file.
class LUMImportItem {
public:
    LUMImportItem(const QLXString& tTypeIn, const QLXString& tTextIn, const QLXString& tRefIdIn)
        : tType(tTypeIn), tText(tTextIn), tRefId(tRefIdIn)
    {
    }
    QLXString Type() const { return tType; }
    QLXString Text() const { return tText; }
    QLXString RefId() const { return tRefId; }
    // The type is the code, ignoring case but not blanks.
    bool IsType(const TCHAR* pCode) const noexcept;
    bool IsLegal() const noexcept { return IsC() || IsTP() || IsKS() || IsPE() || IsMC(); }
    bool IsC() const noexcept { return IsType(TEXT("C")); }
    bool IsTP() const noexcept { return IsType(TEXT("TP")); }
    bool IsKS() const noexcept { return IsType(TEXT("KS")); }
    bool IsPE() const noexcept { return IsType(TEXT("PE")); }
    bool IsMC() const noexcept { return IsType(TEXT("MC")); }

private:
    QLXString tType;
    QLXString tText;
    QLXString tRefId;
};

// One import run into the course of a tree node.
class LUMImportContext {
public:
    explicit LUMImportContext(LUMNavCourse* pNode);
    // Adds the row (after any placeholder it needs) as a task of the course
    // and its tree; bCounted rows advance the record number.
    void Add(const LUMImportItem& rItem, bool bCounted);
    // The number that "Near Record" messages show: accepted rows plus one.
    int RecordNumber() const noexcept { return iCount + 1; }

private:
    void CheckStructure(const LUMImportItem& rItem);
    void MissingTopic();
    void MissingPerformanceElement();

    LUMNavCourse* pNavCourse;
    LUMTRAKCourse* pCourse;
    int iCount = 0;
    bool bTopic = false;
    bool bPerformanceElement = false;
};

// The reader of a task-list file: a heading row, commas; its progress goes
// to the error list.
// The error list's bar and text while an import reads: shown at most every
// 50 ms and at the end, since each showing waits for the list's own thread.
class LUMImportProgress {
public:
    void Show(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText);

private:
    DWORD dwShown = 0;
    bool bShown = false;
};

class LUMImportCSVFile : public QLXCSVFile {
public:
    LUMImportCSVFile() : QLXCSVFile(true, TEXT(',')) {}
    void Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText) override;

private:
    LUMImportProgress tProgress;
};

// Asks for the worksheet of a workbook to import: "Import" ends it with 1,
// "Cancel" with 0.  The name starts as the workbook's file name without its
// extension.
class DlgWorksheetName : public QLXDlg {
public:
    explicit DlgWorksheetName(const TCHAR* pPath);
    void Init() override;
    void InitFields() override;

    TCHAR tName[128] = {};
};

// Imports the task list of the CSV (or TXT) file into the selected course:
// false when its heading lacks "Type" or "Text" (nothing added); errors
// opening the file are thrown.
bool lumtrak9ImportTasksFileCSV(const TCHAR* pPath);
// Imports the task list of a worksheet (asked for by name) of the workbook:
// false when the user cancels, when the workbook or the worksheet cannot be
// read or when its Type or Text column is missing (nothing added); true once
// the rows are being read, also when a later failure was reported.
bool lumtrak9ImportTasksFileXLS(const TCHAR* pPath);
// The spreadsheet driver's connection string and statement for a workbook
// and a worksheet name, each name quoted so that it stays one value.
QLXString LUMImportXLSConnection(const TCHAR* pPath);
QLXString LUMImportXLSStatement(const TCHAR* pSheet);
// The module's start-up and shut-down hooks; they do nothing.
void lumtrak9Init();
void lumtrak9Term();

// Fills the File menu's task-list file seams and the main routine's hooks.
void LUMImportTasksInstall();
