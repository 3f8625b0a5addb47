// A small in-process OLE DB provider over the workbook reader
// (platform/xls), for the tests of the OLE DB consumer classes: Wine's
// provider for ODBC drivers cannot bind columns or fetch rows.
//
// Registered in the calling process (CoRegisterClassObject) under the class
// identifier of the provider for ODBC drivers, it serves what the Excel
// ODBC driver behind that provider serves: a provider string naming the
// workbook ("DRIVER={Microsoft Excel Driver (*.xls)};...;DBQ=path;", DBQ
// with or without ".xls", braces allowed), the schema rowsets CATALOGS,
// TABLES and COLUMNS (sheets as "'name$'"), and "SELECT <fields> FROM
// [name$]" with the fields "*" or F1, F2, ... (bracketed or not, "]]" for
// "]" inside brackets).  A column whose cells are all numbers is a double
// column, all Booleans a Boolean column, anything else wide text; an empty
// cell is NULL.  Failures carry an error record (GetErrorInfo).
//
// What the tests steer: a failure on demand (an HRESULT for one named call,
// with an error record), a provider that cannot be created, a bookmark
// column, text columns reported as long ones; and what they read back: the
// last initialization properties, the last command and the number of live
// provider objects.  Every setting belongs to the process; COM must be
// initialised on the calling thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <ole2.h>
#include <oledb.h>

class QLXOLEDBTestProvider {
public:
    // Registers the class object; 0 when COM refuses.  Revoke undoes it.
    static DWORD Register() noexcept;
    static void Revoke(DWORD dwCookie) noexcept;
    // Back to the defaults: no failure, present, no bookmarks, short texts.
    static void Reset() noexcept;

    // The named call ("Initialize", "SetProperties", "CreateSession",
    // "CreateCommand", "SetCommandText", "Execute", "GetRowset",
    // "GetColumnInfo", "CreateAccessor", "GetNextRows", "GetData",
    // "ReleaseRows", "ReleaseAccessor", "Uninitialize") answers hr, with an
    // error record holding the description, until Reset.
    static void Fail(const wchar_t* pCall, HRESULT hr, const wchar_t* pDescription);
    // The class factory refuses to create the data source (REGDB_E_CLASSNOTREG).
    static void Absent(bool bAbsent) noexcept;
    // Command rowsets begin with a bookmark column (ordinal 0, the row number).
    static void Bookmarks(bool bBookmarks) noexcept;
    // Text columns are reported as long ones, of 0x7FFFFFFF characters.
    static void LongText(bool bLong) noexcept;

    // The properties of the last SetProperties, in order: identifier and
    // value as text (16-bit integers in decimal).
    static std::vector<std::pair<DBPROPID, std::wstring>> Properties();
    static std::wstring LastCommand();
    // Data sources, sessions, commands and rowsets alive.
    static long Live() noexcept;
};
