// An Excel workbook read through the Excel ODBC driver behind the OLE DB
// provider for ODBC drivers: its sheets, each sheet's columns (name and
// position), and queries whose columns are named as spreadsheet users name
// them, by letters (A, B, ..., Z, AA, ...), ranges of letters ("C-E") and
// "*" for all of a sheet's columns.
//
// Column letters are a bijective base-26 number (A = 1, Z = 26, AA = 27) of
// at most six letters, in either case.  Used on one thread; COM must be
// initialised on it.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "framework/core/QLXString.h"
#include "framework/data/QLXOLEDB.h"

class QLXOLEDBXLSStmt;
class QLXWinFile;

struct QLXOLEDBXLSColInfo {
    QLXString tSheet;
    QLXString tName;
    int iPosition = 0;  // ORDINAL_POSITION, 1-based
};

using QLXOLEDBXLSColInfos = std::vector<QLXOLEDBXLSColInfo>;
// Column letters to the field name a query uses for them.
using QLXOLEDBXLSColumnMap = std::map<QLXString, QLXString>;

class QLXOLEDBXLS {
public:
    explicit QLXOLEDBXLS(const TCHAR* pPath);
    // Closes; failures are logged, never thrown.
    virtual ~QLXOLEDBXLS();
    QLXOLEDBXLS(const QLXOLEDBXLS&) = delete;
    QLXOLEDBXLS& operator=(const QLXOLEDBXLS&) = delete;

    // Connects to the workbook and reads every sheet's columns.
    void Open();
    void Close();
    // Adds the name of every sheet.
    void Worksheets(std::set<QLXString>& sNames);
    // The letters of every column of a sheet in table order; false for a sheet not in the table.
    bool ColumnNames(QLXStrings& vNames, const TCHAR* pSheet);
    // Appends the letters of every column of a sheet (throws for a sheet not in the table).
    void AddAllColumnNames(QLXStrings& vNames, const TCHAR* pSheet);
    // The sheet's column name at the position the letters give.
    QLXString FindColName(const TCHAR* pLetters, const TCHAR* pSheet);
    // A query over the chosen columns of a sheet, owned by the caller; null
    // when the list is not well formed or chooses no column.
    QLXOLEDBXLSStmt* Columns(const TCHAR* pSheet, const TCHAR* pSpec);
    // Sets the connection's debug flag (each query is then shown); returns the previous one.
    bool Debug(bool bDebug) noexcept { return pODBC->Debug(bDebug); }
    void InitColInfoTable();
    void Test();

    void DumpColInfoTable(QLXWinFile* pFile, const TCHAR* pSheet, const QLXOLEDBXLSColInfos& vInfos);
    void DumpColumnSpec(QLXWinFile* pFile, const TCHAR* pSpec);
    void DumpSchema(QLXWinFile* pFile, const TCHAR* pSchema, ULONG iRestrictions, const VARIANT* pRestrictions);

    const QLXString& Path() const noexcept { return tPath; }
    QLXOLEDBODBC* Connection() const noexcept { return pODBC; }
    const std::map<QLXString, QLXOLEDBXLSColInfos>& ColInfoTable() const noexcept { return mapColInfoTable; }
    // The provider string that names a workbook (its path without extension).
    static QLXString ProviderString(const TCHAR* pPath);

private:
    QLXString tPath;
    QLXOLEDBODBC* pODBC;
    std::map<QLXString, QLXOLEDBXLSColInfos> mapColInfoTable;
};

class QLXOLEDBXLSStmt {
public:
    QLXOLEDBXLSStmt(QLXOLEDBXLS* pXLS, const QLXOLEDBXLSColumnMap& mapColumns, QLXOLEDBStmt* pStmt) noexcept;
    virtual ~QLXOLEDBXLSStmt();
    QLXOLEDBXLSStmt(const QLXOLEDBXLSStmt&) = delete;
    QLXOLEDBXLSStmt& operator=(const QLXOLEDBXLSStmt&) = delete;

    QLXOLEDBCol* Col(size_t iIndex) { return pStmt->Col(iIndex); }
    // The column for letters of the list; null for other letters.
    QLXOLEDBCol* Col(const TCHAR* pLetters) noexcept;
    bool Fetch() { return pStmt->Fetch(); }
    int ColumnCount() const noexcept { return pStmt->ResultColumns(); }
    bool HasBookmark() const noexcept { return pStmt->HasBookmark(); }
    void Debug() { pStmt->Debug(); }
    void DebugColumns() { pStmt->DebugColumns(); }
    QLXOLEDBStmt* Statement() const noexcept { return pStmt; }
    const QLXOLEDBXLSColumnMap& ColumnMap() const noexcept { return mapColumns; }

    static int NameToInt(const TCHAR* pLetters);
    static QLXString IntToName(int iValue);
    // Parses a column list into letters and field names (from the
    // sheet's columns, or "F%d" without a sheet); false, the map unchanged,
    // when it is not well formed.
    static bool ParseColumnSpec(QLXOLEDBXLS* pXLS, QLXOLEDBXLSColumnMap& mapColumns, const TCHAR* pSpec,
                                const TCHAR* pSheet);
    // Appends the letters of every column from the first to the last, both included.
    static void ExpandRange(QLXStrings& vNames, const TCHAR* pFirst, const TCHAR* pLast);
    static bool IsName(const TCHAR* pText) noexcept;
    static bool IsIdentifier(const TCHAR* pText) noexcept;

private:
    QLXOLEDBXLS* pXLS;
    QLXOLEDBXLSColumnMap mapColumns;
    QLXOLEDBStmt* pStmt;
};
