// Tabular data through the ODBC 3 driver manager: the environment and
// connection (QLXODBC), one executed statement with its result columns
// (QLXODBCStmt) and one result column bound to a buffer of its own
// (QLXODBCCol), with typed and text access to the current row.
//
// Every failure throws a new QLXFatalError whose message ends with the
// driver manager's diagnostics of the handle concerned (Diagnostics).  Text
// columns are always bound as UTF-16, whatever the build's character type.
//
// A statement belongs to its caller, who deletes it before the connection's
// Disconnect.  Used on the user-interface thread only.
#pragma once

#include <vector>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXString.h"

#include <sql.h>
#include <sqlext.h>

class QLXODBCCol;
class QLXODBCStmt;
class QLXWinFile;

class QLXODBC {
public:
    QLXODBC() noexcept = default;
    // Disconnects a connected object and frees handles that Connect()
    // allocated; failures are logged, never thrown.
    virtual ~QLXODBC();
    QLXODBC(const QLXODBC&) = delete;
    QLXODBC& operator=(const QLXODBC&) = delete;

    // Allocates the environment (ODBC 3) and the connection handle; does not connect.
    bool Connect();
    // Connects to a data source by name.
    bool Connect(const TCHAR* pServer, const TCHAR* pUser, const TCHAR* pPassword);
    // Connects with a driver connection string, without prompting; returns the
    // completed connection string.  The text is passed as the caller built it:
    // callers brace-quote every value they take from outside.
    QLXString ConnectDriver(const TCHAR* pConnection);
    // One step of connection browsing; returns the browse result.
    QLXString Browse(const TCHAR* pConnection);
    // The installed drivers: description, and the attributes joined by "; ".
    // False when there is no further driver.
    bool DriversFirst(QLXString& tDescription, QLXString& tAttributes);
    bool DriversNext(QLXString& tDescription, QLXString& tAttributes);
    // An executed statement with its columns bound, owned by the caller.
    QLXODBCStmt* Execute(const TCHAR* pSQL);
    // The catalogs (column "TABLE_CAT"), owned by the caller.
    QLXODBCStmt* Tables();
    void Disconnect();

    // The trace file that statement Debug output goes to: created anew, UTF-16.
    void File(const TCHAR* pPath);
    QLXWinFile* File() const noexcept { return pFile; }
    bool IsConnected() const noexcept { return bConnected != 0; }
    SQLHENV Environment() const noexcept { return hEnv; }
    SQLHDBC Connection() const noexcept { return hDBC; }

    // The diagnostic records of a handle, one line each: "n: SQLSTATE(native) message\r\n".
    // The text lives in one program-wide buffer that the next call overwrites.
    static const TCHAR* Diagnostics(SQLSMALLINT iHandleType, SQLHANDLE hHandle);

private:
    bool Drivers(SQLUSMALLINT iDirection, const TCHAR* pLocation, const TCHAR* pMessage, QLXString& tDescription,
                 QLXString& tAttributes);
    QLXODBCStmt* Statement(const TCHAR* pLocation, const TCHAR* pSQL, bool bTables);

    unsigned char bConnected = 0;
    SQLHENV hEnv = nullptr;
    SQLHDBC hDBC = nullptr;
    QLXWinFile* pFile = nullptr;
};

class QLXODBCStmt {
public:
    QLXODBCStmt(QLXODBC* pODBC, SQLHSTMT hStmt, const TCHAR* pSQL);
    // Frees the statement handle (a failure is logged) and deletes the columns.
    virtual ~QLXODBCStmt();
    QLXODBCStmt(const QLXODBCStmt&) = delete;
    QLXODBCStmt& operator=(const QLXODBCStmt&) = delete;

    void Execute();
    void ExecuteTables();
    // Describes and binds every result column, replacing those held.
    void BindColumns();
    // The next row into the columns' buffers; false after the last row.
    bool Fetch();
    int ResultColumns();
    SQLLEN ResultRows();
    // 0-based; throws "Illegal Column Index: %u/%u" past the last column.
    QLXODBCCol* Col(int iIndex);
    // The first column of that name in any case; null when there is none.
    QLXODBCCol* Col(const TCHAR* pName) noexcept;
    size_t Columns() const noexcept { return vCols.size(); }
    void Zero();
    // The current row as "name=value;..." into the trace file, or shown.
    void Debug();

    SQLHSTMT Handle() const noexcept { return hStmt; }
    QLXODBC* ODBC() const noexcept { return pODBC; }
    const QLXString& SQL() const noexcept { return tSQL; }

private:
    void ColumnsDelete() noexcept;

    QLXODBC* pODBC;
    SQLHSTMT hStmt;
    QLXString tSQL;
    std::vector<QLXODBCCol*> vCols;
};

class QLXODBCCol {
public:
    // Text columns are bound with room for at most this many characters; a
    // longer cell fails the fetch as a truncation.
    static constexpr SQLULEN TextCharsMax = 65536;

    QLXODBCCol(QLXODBCStmt* pStmt, const TCHAR* pName, int iType, SQLULEN iColumnSize, int iDecimalDigits,
               int iNullable, SQLLEN iDisplaySize);
    virtual ~QLXODBCCol();
    QLXODBCCol(const QLXODBCCol&) = delete;
    QLXODBCCol& operator=(const QLXODBCCol&) = delete;

    // Chooses the C type and the buffer and binds it to column iColumn (1-based).
    void Bind(int iColumn);
    // Display width in characters of an SQL type.
    static int DisplaySize(int iType);

    const TCHAR* Name() const noexcept { return tName.c_str(); }
    // The SQL type's name; other codes as "%d" in one program-wide buffer.
    const TCHAR* TypeName() const noexcept;

    // The current row's value.
    QLXString ValueString() const;
    QLXString ValueTrimmed();
    int ValueInt() const;
    double ValueDouble() const;
    QLXDate ValueDate() const;
    QLXString ValueHex() const;

    // Clears the buffer before a fetch.
    void Zero();
    // Every field in one debug message.
    void Debug(const TCHAR* pPrefix) const;

    int Type() const noexcept { return iType; }
    SQLULEN ColumnSize() const noexcept { return iColumnSize; }
    int DecimalDigits() const noexcept { return iDecimalDigits; }
    int Nullable() const noexcept { return iNullable; }
    int Target() const noexcept { return iTarget; }
    SQLLEN ValueSize() const noexcept { return iValueSize; }
    SQLLEN Length() const noexcept { return iSQLLength; }
    SQLLEN DisplaySize() const noexcept { return iDisplaySize; }

private:
    QLXString Text() const;

    QLXODBCStmt* pStmt;
    QLXString tName;
    int iType;
    SQLULEN iColumnSize;
    int iDecimalDigits;
    int iNullable;
    int iTarget = -1;
    void* pValue = nullptr;
    SQLLEN iValueSize = 0;
    SQLLEN iSQLLength = 0;
    QLXString tValueTrimmed;
    SQLLEN iDisplaySize;
};
