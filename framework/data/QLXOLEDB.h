// Tabular data as an OLE DB consumer: a provider's data-source object and
// its session factory (QLXOLEDB, and QLXOLEDBODBC over the OLE DB provider
// for ODBC drivers), one rowset with its bound columns (QLXOLEDBStmt) and
// one column of the rowset with typed and text access to the current row
// (QLXOLEDBCol); the initialization properties handed to a provider and a
// provider's extended error information as text.
//
// Every failure throws a new QLXFatalError; where a COM call failed, the
// message ends with its result code.  COM must be initialised on the
// calling thread.  A statement belongs to its caller, who deletes it before
// the connection.  Used on one thread only.
#pragma once

#include <vector>

#include "framework/core/QLXString.h"

#include <ole2.h>
#include <oledb.h>
#include <oledberr.h>

class QLXOLEDBCol;
class QLXOLEDBStmt;
class QLXWinFile;

// One initialization property in DBPROPSET_DBINIT: required, no column,
// the value empty until a derived kind sets it.
class QLXOLEDBProp {
public:
    explicit QLXOLEDBProp(DBPROPID iPropID) noexcept;
    const DBPROP& Prop() const noexcept { return tProp; }

protected:
    DBPROP tProp;
};

class QLXOLEDBPropI2 : public QLXOLEDBProp {
public:
    QLXOLEDBPropI2(DBPROPID iPropID, short iValue) noexcept;
};

// A text property: its BSTR lives as long as the object (which is why a
// list holds the objects, not copies of their records).
class QLXOLEDBPropBSTR : public QLXOLEDBProp {
public:
    QLXOLEDBPropBSTR(DBPROPID iPropID, const TCHAR* pValue);
    ~QLXOLEDBPropBSTR();
    QLXOLEDBPropBSTR(const QLXOLEDBPropBSTR&) = delete;
    QLXOLEDBPropBSTR& operator=(const QLXOLEDBPropBSTR&) = delete;
};

using QLXOLEDBProps = std::vector<const QLXOLEDBProp*>;

// A provider's extended error information for one of its interfaces.
class QLXOLEDBErrorInfo {
public:
    QLXOLEDBErrorInfo(IUnknown* pObject, REFIID riid) noexcept;
    ~QLXOLEDBErrorInfo();
    QLXOLEDBErrorInfo(const QLXOLEDBErrorInfo&) = delete;
    QLXOLEDBErrorInfo& operator=(const QLXOLEDBErrorInfo&) = delete;

    const TCHAR* Description() const noexcept { return tDescription.c_str(); }
    // Shows "location: description" in an error box.
    void Show(const TCHAR* pLocation) const noexcept;

private:
    IErrorInfo* pErrorInfo = nullptr;
    QLXString tDescription;
};

class QLXOLEDB {
public:
    explicit QLXOLEDB(REFCLSID clsidProvider) noexcept;
    // Releases the session factory, uninitializes and releases the data
    // source and closes the trace file; failures are logged, never thrown.
    virtual ~QLXOLEDB();
    QLXOLEDB(const QLXOLEDB&) = delete;
    QLXOLEDB& operator=(const QLXOLEDB&) = delete;

    // Creates the provider's data-source object (in-process).
    void Init();
    // Sets the properties, initializes the data source and opens the session factory.
    void InitWithProps(const QLXOLEDBProps& vProps);
    // An executed command with its columns bound, owned by the caller.
    QLXOLEDBStmt* Execute(const TCHAR* pSQL);
    // A schema rowset by name ("CATALOGS", "COLUMNS", "STATISTICS", "TABLES",
    // "VIEWS", in any case) or by identifier, owned by the caller.
    QLXOLEDBStmt* Schema(const TCHAR* pName, ULONG iRestrictions = 0, const VARIANT* pRestrictions = nullptr);
    QLXOLEDBStmt* Schema(REFGUID guidSchema, ULONG iRestrictions = 0, const VARIANT* pRestrictions = nullptr);
    QLXOLEDBStmt* Catalogs();

    // The trace file that statement Debug output goes to: created anew, UTF-16.
    void File(const TCHAR* pPath);
    QLXWinFile* File() const noexcept { return pFile; }
    bool Debug(bool bDebug) noexcept;
    bool IsDebug() const noexcept { return bDebug != 0; }

protected:
    unsigned char bConnected = 0;

private:
    unsigned char bDebug = 0;
    QLXWinFile* pFile = nullptr;
    CLSID clsidProvider;
    IDBInitialize* pIDBInitialize = nullptr;
    IDBCreateSession* pIDBCreateSession = nullptr;
};

// The OLE DB provider for ODBC drivers.
class QLXOLEDBODBC : public QLXOLEDB {
public:
    QLXOLEDBODBC() noexcept;
    ~QLXOLEDBODBC() override;

    // Creates the data-source object; false (nothing shown, nothing thrown)
    // when the provider cannot be created.
    bool Connect();
    // Initializes with a data source name, a user and a password, without prompting.
    bool Connect(const TCHAR* pDataSource, const TCHAR* pUser, const TCHAR* pPassword);
    // Initializes with a provider string; returns the empty text.
    QLXString ConnectDriver(const TCHAR* pProviderString);
    void Disconnect() noexcept {}
};

class QLXOLEDBStmt {
public:
    // A command, executed by Execute.
    QLXOLEDBStmt(QLXOLEDB* pOLEDB, ICommandText* pCommandText, const TCHAR* pSQL) noexcept;
    // A schema rowset, bound by ExecuteTables.
    QLXOLEDBStmt(QLXOLEDB* pOLEDB, IRowset* pRowset, const TCHAR* pSQL) noexcept;
    // Deletes the columns and releases the accessor and the interfaces; a
    // failure is logged, never thrown.
    virtual ~QLXOLEDBStmt();
    QLXOLEDBStmt(const QLXOLEDBStmt&) = delete;
    QLXOLEDBStmt& operator=(const QLXOLEDBStmt&) = delete;

    void Execute();
    void ExecuteTables();
    // Describes and binds every column, replacing those held.
    void BindColumns();
    // The next row into the row buffer; false after the last row.
    bool Fetch();
    int ResultColumns() const noexcept { return static_cast<int>(vColumns.size()); }
    int ResultRows() const noexcept { return 0; }
    // The rows the command reported as affected (-1 when the provider does not know).
    DBROWCOUNT RowsAffected() const noexcept { return iRowsAffected; }
    QLXOLEDBCol* Col(size_t iIndex);
    // The first column of that name in any case; null when there is none.
    QLXOLEDBCol* Col(const TCHAR* pName) noexcept;
    bool HasBookmark() const noexcept;
    void Zero() noexcept;
    // The current row as "name(type)=value;..." into the trace file, or shown.
    void Debug();
    void DebugColumns();

    QLXOLEDB* OLEDB() const noexcept { return pOLEDB; }
    const QLXString& SQL() const noexcept { return tSQL; }
    DBLENGTH RowSize() const noexcept { return iRowSize; }

private:
    void ColumnsDelete() noexcept;
    // Releases the accessor handle (a failure is logged) and IAccessor.
    void ReleaseAccessor() noexcept;

    QLXOLEDB* pOLEDB;
    HACCESSOR hAccessor = 0;
    IAccessor* pIAccessor = nullptr;
    BYTE* pRowBuffer = nullptr;
    ICommandText* pICommandText = nullptr;
    DBROWCOUNT iRowsAffected = 0;
    DBLENGTH iRowSize = 0;
    IRowset* pIRowset = nullptr;
    QLXString tSQL;
    std::vector<QLXOLEDBCol*> vColumns;
};

class QLXOLEDBCol {
public:
    // A text column's value space holds at most this many characters, its
    // terminator included, whatever length the provider reports.
    static constexpr DBLENGTH ValueCharsMax = 65536;

    QLXOLEDBCol(QLXOLEDBStmt* pStmt, const DBCOLUMNINFO& rInfo);
    virtual ~QLXOLEDBCol();
    QLXOLEDBCol(const QLXOLEDBCol&) = delete;
    QLXOLEDBCol& operator=(const QLXOLEDBCol&) = delete;

    // Fills the binding record for the value space at iRowOffset + 4 and the
    // status word at iRowOffset; returns the bytes the column takes in a row.
    DBLENGTH Bind(DBBINDING& rBinding, DBBYTEOFFSET iRowOffset) noexcept;
    void SetBuffer(BYTE* pRowBuffer) noexcept;
    // The bytes of the column's value: bounded as ValueCharsMax says, never
    // less than what a fixed-length type writes.
    DBLENGTH ValueSpace() const noexcept;

    const TCHAR* Name() const noexcept { return tName.c_str(); }
    DBORDINAL Ordinal() const noexcept { return tInfo.iOrdinal; }
    DBTYPE Type() const noexcept { return tInfo.wType; }
    DBLENGTH ColumnSize() const noexcept { return tInfo.ulColumnSize; }
    DBCOLUMNFLAGS Flags() const noexcept { return tInfo.dwFlags; }
    DBSTATUS Status() const noexcept;
    bool IsNull() const noexcept { return Status() == DBSTATUS_S_ISNULL; }

    QLXString ValueString() const;
    int ValueInt() const;
    double ValueDouble() const noexcept { return 0.0; }
    void Zero() noexcept {}
    void Debug() const;

    // The OLE DB name of a type code; others as "DBTYPE:0x%04x" in one
    // program-wide buffer that the next such call overwrites.
    static const TCHAR* TypeName(DBTYPE iType) noexcept;

private:
    template <class T>
    T Value() const noexcept;

    QLXOLEDBStmt* pStmt;
    QLXString tName;
    DBSTATUS* pStatus = nullptr;
    BYTE* pValue = nullptr;
    DBCOLUMNINFO tInfo;
    DBBYTEOFFSET iStatusOffset = 0;
};
