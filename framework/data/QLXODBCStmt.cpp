// One executed ODBC statement and its bound result columns.
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXODBC.h"
#include "framework/data/QLXODBCText.h"
#include "framework/files/QLXWinFile.h"

// Runs SQL text or a catalog query on a statement handle, describes and binds the result columns,
// then reads one row at a time into their buffers. Execute or ExecuteTables comes first, as both
// finish with BindColumns; each Fetch then clears the buffers and lets the driver fill them. The
// handle and the columns belong to the statement and go with it, while the connection is only
// referred to.
QLXODBCStmt::QLXODBCStmt(QLXODBC* pODBCIn, SQLHSTMT hStmtIn, const TCHAR* pSQL)
    : pODBC(pODBCIn), hStmt(hStmtIn), tSQL(pSQL != nullptr ? pSQL : TEXT(""))
{
}

QLXODBCStmt::~QLXODBCStmt()
{
    // The handle goes before the columns, since the driver holds the addresses of their buffers
    // until the statement is freed. Failure is only logged, as a destructor must not throw.
    if (hStmt != nullptr && !qlxodbc::Succeeded(::SQLFreeHandle(SQL_HANDLE_STMT, hStmt)))
        QLXErrorLogQuiet(TEXT("QLXODBCStmt::~QLXODBCStmt()"), TEXT("Unable to free statment handle: %s"),
                         QLXODBC::Diagnostics(SQL_HANDLE_STMT, hStmt));
    hStmt = nullptr;
    ColumnsDelete();
}

void QLXODBCStmt::ColumnsDelete() noexcept
{
    for (QLXODBCCol* p : vCols)
        delete p;
    vCols.clear();
}

void QLXODBCStmt::Execute()
{
    std::wstring wSQL = QLXStringToW(tSQL.c_str());
    // SQL_NO_DATA: a searched UPDATE or DELETE that matched no row ran as well.
    const SQLRETURN r = ::SQLExecDirectW(hStmt, qlxodbc::Wide(wSQL), SQL_NTS);
    // SQL_SUCCESS_WITH_INFO, a success that carries a warning, also ends in the exception.
    if (r != SQL_SUCCESS && r != SQL_NO_DATA)
        throw new QLXFatalError(TEXT("QLXODBCStmt::Execute()"), TEXT("Unable to execute statement: %s"),
                                QLXODBC::Diagnostics(SQL_HANDLE_STMT, hStmt));
    // Statements without a result set report 0 columns, which leaves the column list empty.
    BindColumns();
}

// Takes the place of Execute for the catalog list; the stored SQL text plays no part.
void QLXODBCStmt::ExecuteTables()
{
    // Catalog "%" with empty schema, table and type: the list of catalogs.
    std::wstring wCatalog = L"%";
    std::wstring wEmpty;
    if (::SQLTablesW(hStmt, qlxodbc::Wide(wCatalog), SQL_NTS, qlxodbc::Wide(wEmpty), SQL_NTS, qlxodbc::Wide(wEmpty),
                     SQL_NTS, qlxodbc::Wide(wEmpty), SQL_NTS) != SQL_SUCCESS)
        throw new QLXFatalError(TEXT("QLXODBCStmt::ExecuteTables()"), TEXT("Unable to execute statement: %s"),
                                QLXODBC::Diagnostics(SQL_HANDLE_STMT, hStmt));
    BindColumns();
}

void QLXODBCStmt::BindColumns()
{
    static const TCHAR kLocation[] = TEXT("QLXODBCStmt::BindColumns()");
    // Running the statement again may give a different result shape, so the old columns go first.
    ColumnsDelete();
    const int n = ResultColumns();
    for (int i = 1; i <= n; ++i) {
        // Holds 255 characters and the terminator; a longer name makes the driver report
        // truncation, which throws below.
        SQLWCHAR name[256] = {};
        SQLSMALLINT iName = 0;
        SQLSMALLINT iType = 0;
        SQLULEN iColumnSize = 0;
        SQLSMALLINT iDecimalDigits = 0;
        SQLSMALLINT iNullable = 0;
        if (::SQLDescribeColW(hStmt, static_cast<SQLUSMALLINT>(i), name, static_cast<SQLSMALLINT>(QLXCount(name)),
                              &iName, &iType, &iColumnSize, &iDecimalDigits, &iNullable) != SQL_SUCCESS)
            throw new QLXFatalError(kLocation, TEXT("Unable to read Column Info: %s"),
                                    QLXODBC::Diagnostics(SQL_HANDLE_STMT, hStmt));
        // Doubles the size for SQL_WVARCHAR only: 50 becomes 100, so Bind allocates 202 bytes.
        // Sizes above 65536 stay as they are, which keeps the doubling from overflowing; Bind caps
        // them anyway.
        if (iType == SQL_WVARCHAR)
            iColumnSize = iColumnSize > QLXODBCCol::TextCharsMax ? iColumnSize : iColumnSize * 2;
        SQLLEN iDisplaySize = 0;
        const SQLRETURN r = ::SQLColAttributesW(hStmt, static_cast<SQLUSMALLINT>(i), SQL_COLUMN_DISPLAY_SIZE, nullptr,
                                                0, nullptr, &iDisplaySize);
        if (r != SQL_SUCCESS)
            throw new QLXFatalError(kLocation, TEXT("Unable to Determine SQL_DESC_DISPLAY_SIZE: %d"),
                                    static_cast<int>(r));
        const QLXString tName = qlxodbc::FromBuffer(name, QLXCount(name));
        // Stored before Bind runs, so that a column whose Bind throws is already in the list and
        // gets deleted with the statement.
        vCols.push_back(new QLXODBCCol(this, tName.c_str(), iType, iColumnSize, iDecimalDigits, iNullable,
                                       iDisplaySize));
        vCols.back()->Bind(i);
    }
}

bool QLXODBCStmt::Fetch()
{
    // Must come before SQLFetch, which skips the buffers of NULL cells. It also means that after
    // the last row the columns read as empty or zero.
    Zero();
    const SQLRETURN r = ::SQLFetch(hStmt);
    if (r == SQL_NO_DATA)
        return false;
    if (r != SQL_SUCCESS)
        throw new QLXFatalError(TEXT("QLXODBCStmt::Fetch()"), TEXT("Unable to fetch result row: %s"),
                                QLXODBC::Diagnostics(SQL_HANDLE_STMT, hStmt));
    return true;
}

// Asks the driver, whereas Columns counts the columns already bound.
int QLXODBCStmt::ResultColumns()
{
    SQLSMALLINT n = 0;
    if (::SQLNumResultCols(hStmt, &n) != SQL_SUCCESS)
        throw new QLXFatalError(TEXT("QLXODBCStmt::ResultColumns()"), TEXT("Unable to determine result columns: %s"),
                                QLXODBC::Diagnostics(SQL_HANDLE_STMT, hStmt));
    return n;
}

// Meant for the rows an INSERT, UPDATE or DELETE touched. For a SELECT many drivers report -1, so
// loop on Fetch instead of this count.
SQLLEN QLXODBCStmt::ResultRows()
{
    SQLLEN n = 0;
    if (::SQLRowCount(hStmt, &n) != SQL_SUCCESS)
        throw new QLXFatalError(TEXT("QLXODBCStmt::ResultRows()"), TEXT("Unable to determine result rows: %s"),
                                QLXODBC::Diagnostics(SQL_HANDLE_STMT, hStmt));
    return n;
}

QLXODBCCol* QLXODBCStmt::Col(int iIndex)
{
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295 and is refused
    // like an index past the end.
    const unsigned iAt = static_cast<unsigned>(iIndex);
    if (iAt >= vCols.size())
        throw new QLXFatalError(TEXT("QLXODBCStmt::Col()"), TEXT("Illegal Column Index: %u/%u"), iAt,
                                static_cast<unsigned>(vCols.size()));
    return vCols[iAt];
}

QLXODBCCol* QLXODBCStmt::Col(const TCHAR* pName) noexcept
{
    if (pName == nullptr)
        return nullptr;
    // With two columns of the same name the left one is found; the other can be reached by index
    // only.
    for (QLXODBCCol* p : vCols)
        if (::lstrcmpi(p->Name(), pName) == 0)
            return p;
    return nullptr;
}

void QLXODBCStmt::Zero()
{
    for (QLXODBCCol* p : vCols)
        p->Zero();
}

void QLXODBCStmt::Debug()
{
    static const TCHAR kLocation[] = TEXT("QLXODBCStmt::Debug()");
    QLXString tLine;
    // Builds text such as "ID=7;CITY=Rome;". Values are not escaped, so a semicolon inside one
    // looks like a separator.
    for (QLXODBCCol* p : vCols) {
        tLine += p->Name();
        tLine += TEXT("=");
        tLine += p->ValueString();
        tLine += TEXT(";");
    }
    // The trace file is the connection's, so statements on one connection write to the same file;
    // without one the line goes to QLXAppDebug.
    QLXWinFile* pFile = pODBC != nullptr ? pODBC->File() : nullptr;
    if (pFile != nullptr)
        pFile->Printf(TEXT("%s: %s\r\n"), kLocation, tLine.c_str());
    else
        QLXAppDebug(TEXT("%s: %p,%p, %s"), kLocation, static_cast<void*>(pODBC), static_cast<void*>(pFile),
                    tLine.c_str());
}
