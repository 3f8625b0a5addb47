// The ODBC environment and connection.  Only the wide-character forms of the
// ODBC functions are called; texts cross to the build's character type here.
#include "framework/data/QLXODBC.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXDataTrace.h"
#include "framework/data/QLXODBCText.h"
#include "framework/files/QLXWinFile.h"

namespace {

// These sizes count characters, not bytes, as the wide ODBC functions called with them expect.
constexpr SQLSMALLINT kODBCConnectionOutChars = 1024;
constexpr SQLSMALLINT kODBCDriverChars = 1024;
constexpr SQLSMALLINT kODBCDiagMessageChars = 2048;

// One text serves all connections. Being static, it outlives the Diagnostics call that returns a
// pointer into it, but the next call overwrites it.
QLXString& ODBCDiagnosticsText()
{
    static QLXString tText;
    return tText;
}

} // namespace

// An exception must not leave a destructor, so failures are logged instead of thrown. After a
// complete Disconnect both handles are null and the freeing below is skipped; otherwise the
// connection handle goes first, since ODBC does not free an environment that still has one.
QLXODBC::~QLXODBC()
{
    if (bConnected) {
        try {
            Disconnect();
        } catch (QLXError* pError) {
            QLXErrorLogQuiet(pError);
        } catch (...) {
            QLXErrorLogQuiet(TEXT("QLXODBC::~QLXODBC()"), TEXT("Unable to disconnect"));
        }
    }
    // Handles of an object that was allocated but never connected (or whose
    // Disconnect failed half-way) are released too.
    if (hDBC != nullptr && ::SQLFreeHandle(SQL_HANDLE_DBC, hDBC) != SQL_SUCCESS)
        QLXErrorLogQuiet(TEXT("QLXODBC::~QLXODBC()"), TEXT("Unable to free hDBC"));
    hDBC = nullptr;
    if (hEnv != nullptr && ::SQLFreeHandle(SQL_HANDLE_ENV, hEnv) != SQL_SUCCESS)
        QLXErrorLogQuiet(TEXT("QLXODBC::~QLXODBC()"), TEXT("Unable to free hEnv"));
    hEnv = nullptr;
    QLXDataTraceClose(pFile, TEXT("QLXODBC::~QLXODBC()"));
}

// Only prepares the object: it allocates the environment and connection handles and contacts no
// server, so bConnected stays unset. It must come before the other Connect, ConnectDriver, Browse
// and the driver listing, which use these handles.
bool QLXODBC::Connect()
{
    static const TCHAR kLocation[] = TEXT("QLXODBC::Connect()");
    if (bConnected)
        throw new QLXFatalError(kLocation, TEXT("bConnected"));
    // Handles of an earlier Connect() that never connected are not kept twice.
    if (hDBC != nullptr)
        ::SQLFreeHandle(SQL_HANDLE_DBC, hDBC);
    // Nulled at once, so that a throw further down cannot leave a freed handle for the destructor
    // to free again.
    hDBC = nullptr;
    if (hEnv != nullptr)
        ::SQLFreeHandle(SQL_HANDLE_ENV, hEnv);
    hEnv = nullptr;
    if (::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &hEnv) != SQL_SUCCESS) {
        // A failed allocation may still hand back a handle that holds the reason.
        QLXString tDiag = hEnv != nullptr ? Diagnostics(SQL_HANDLE_ENV, hEnv) : TEXT("");
        throw new QLXFatalError(kLocation, TEXT("Unable to allocate environment handle: %s"), tDiag.c_str());
    }
    // ODBC wants the version set before a connection handle is allocated from the environment. The
    // attribute is an integer carried in the pointer argument itself, hence the cast.
    if (::SQLSetEnvAttr(hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0) != SQL_SUCCESS)
        throw new QLXFatalError(kLocation, TEXT("Unable to set version: %s"), Diagnostics(SQL_HANDLE_ENV, hEnv));
    // On failure the reason is read from the environment, the parent handle of the allocation. The
    // environment stays allocated for the next Connect() or the destructor to free.
    if (::SQLAllocHandle(SQL_HANDLE_DBC, hEnv, &hDBC) != SQL_SUCCESS)
        throw new QLXFatalError(kLocation, TEXT("Unable to allocate connection handle: %s"),
                                Diagnostics(SQL_HANDLE_ENV, hEnv));
    return true;
}

bool QLXODBC::Connect(const TCHAR* pServer, const TCHAR* pUser, const TCHAR* pPassword)
{
    // The wide copies are named locals so that they live until SQLConnectW returns.
    std::wstring wServer = QLXStringToW(pServer);
    std::wstring wUser = QLXStringToW(pUser);
    std::wstring wPassword = QLXStringToW(pPassword);
    const SQLRETURN r =
        ::SQLConnectW(hDBC, qlxodbc::Wide(wServer), SQL_NTS, qlxodbc::Wide(wUser), SQL_NTS, qlxodbc::Wide(wPassword), SQL_NTS);
    if (!qlxodbc::Succeeded(r))
        throw new QLXFatalError(TEXT("QLXODBC::Connect(pServer,pUser,pPassword)"), TEXT("Unable to connect: %s"),
                                Diagnostics(SQL_HANDLE_DBC, hDBC));
    // Set only after success, because it is what makes the destructor call Disconnect. After a
    // failed attempt the handles remain and the call can be repeated.
    bConnected = 1;
    return true;
}

QLXString QLXODBC::ConnectDriver(const TCHAR* pConnection)
{
    std::wstring wConnection = QLXStringToW(pConnection);
    SQLWCHAR out[kODBCConnectionOutChars] = {};
    SQLSMALLINT iOut = 0;
    // Without a window and with SQL_DRIVER_NOPROMPT no dialog can ask for missing details, so the
    // connection string must hold all that the driver needs.
    const SQLRETURN r = ::SQLDriverConnectW(hDBC, nullptr, qlxodbc::Wide(wConnection), SQL_NTS, out, kODBCConnectionOutChars,
                                            &iOut, SQL_DRIVER_NOPROMPT);
    if (!qlxodbc::Succeeded(r) && r != SQL_NEED_DATA)
        throw new QLXFatalError(TEXT("QLXODBC::ConnectDriver()"), TEXT("Unable to connect via driver: %s"),
                                Diagnostics(SQL_HANDLE_DBC, hDBC));
    bConnected = 1;
    // iOut gives the full length even when the text was cut to fit, so the buffer's own size is
    // passed as the bound.
    return qlxodbc::FromBuffer(out, QLXCount(out));
}

QLXString QLXODBC::Browse(const TCHAR* pConnection)
{
    std::wstring wConnection = QLXStringToW(pConnection);
    SQLWCHAR out[kODBCConnectionOutChars] = {};
    SQLSMALLINT iOut = 0;
    const SQLRETURN r = ::SQLBrowseConnectW(hDBC, qlxodbc::Wide(wConnection), SQL_NTS, out, kODBCConnectionOutChars, &iOut);
    // SQL_NEED_DATA is a normal answer here: the returned text lists the attributes still wanted,
    // and the caller passes them in a further Browse on the same handle.
    if (!qlxodbc::Succeeded(r) && r != SQL_NEED_DATA)
        throw new QLXFatalError(TEXT("QLXODBC::Browse()"), TEXT("Unable to browse connections: %s"),
                                Diagnostics(SQL_HANDLE_DBC, hDBC));
    return qlxodbc::FromBuffer(out, QLXCount(out));
}

bool QLXODBC::DriversFirst(QLXString& tDescription, QLXString& tAttributes)
{
    return Drivers(SQL_FETCH_FIRST, TEXT("QLXODBC::DriversFirst()"), TEXT("Unable to find first Driver: %s"),
                   tDescription, tAttributes);
}

bool QLXODBC::DriversNext(QLXString& tDescription, QLXString& tAttributes)
{
    return Drivers(SQL_FETCH_NEXT, TEXT("QLXODBC::DriversNext()"), TEXT("Unable to find next Driver: %s"),
                   tDescription, tAttributes);
}

// Shared by DriversFirst, which restarts the list, and DriversNext, which continues it. The
// position belongs to the environment handle, so no connection is needed. pMessage is a format
// that takes the diagnostics as its one text.
bool QLXODBC::Drivers(SQLUSMALLINT iDirection, const TCHAR* pLocation, const TCHAR* pMessage,
                      QLXString& tDescription, QLXString& tAttributes)
{
    SQLWCHAR description[kODBCDriverChars] = {};
    SQLWCHAR attributes[kODBCDriverChars] = {};
    SQLSMALLINT iDescription = 0;
    SQLSMALLINT iAttributes = 0;
    const SQLRETURN r = ::SQLDriversW(hEnv, iDirection, description, kODBCDriverChars, &iDescription, attributes,
                                      kODBCDriverChars, &iAttributes);
    // The end of the list is no error; both output texts keep their former contents.
    if (r == SQL_NO_DATA)
        return false;
    // SQL_SUCCESS_WITH_INFO throws as well, so a description or attribute list cut to the buffer
    // is reported, not returned.
    if (r != SQL_SUCCESS)
        throw new QLXFatalError(pLocation, pMessage, Diagnostics(SQL_HANDLE_ENV, hEnv));
    tDescription = qlxodbc::FromBuffer(description, QLXCount(description));
    // "key=value\0key=value\0\0": joined by "; ", the list kept within the buffer.
    tAttributes.clear();
    // For "A=1\0B=2\0\0" the first entry has n = 3 and moves i to 4, the second moves it to 8,
    // where the closing null ends the loop with "A=1; B=2".
    size_t i = 0;
    while (i < QLXCount(attributes) && attributes[i] != 0) {
        size_t n = 0;
        while (i + n < QLXCount(attributes) && attributes[i + n] != 0)
            ++n;
        if (!tAttributes.empty())
            tAttributes += TEXT("; ");
        tAttributes += qlxodbc::FromBuffer(attributes + i, n);
        i += n + 1;
    }
    return true;
}

QLXODBCStmt* QLXODBC::Execute(const TCHAR* pSQL)
{
    return Statement(TEXT("QLXODBC::Execute()"), pSQL, false);
}

QLXODBCStmt* QLXODBC::Tables()
{
    return Statement(TEXT("QLXODBC::Tables()"), TEXT(""), true);
}

// Common path of Execute and Tables: the statement returned has already been run, and the caller
// must delete it.
QLXODBCStmt* QLXODBC::Statement(const TCHAR* pLocation, const TCHAR* pSQL, bool bTables)
{
    SQLHSTMT hStmt = nullptr;
    if (!qlxodbc::Succeeded(::SQLAllocHandle(SQL_HANDLE_STMT, hDBC, &hStmt)))
        throw new QLXFatalError(pLocation, TEXT("Unable to allocate statement handle: %s"),
                                Diagnostics(SQL_HANDLE_DBC, hDBC));
    QLXODBCStmt* pStmt = new QLXODBCStmt(this, hStmt, pSQL);
    // When running fails the caller never receives the pointer, so the object is deleted here
    // before the same error goes on.
    try {
        if (bTables)
            pStmt->ExecuteTables();
        else
            pStmt->Execute();
    } catch (...) {
        // The failure's diagnostics are already in its message.
        delete pStmt;
        throw;
    }
    return pStmt;
}

// The order is fixed by ODBC: disconnect, free the connection handle, then the environment it came
// from. SQLDisconnect also drops statement handles still allocated on the connection, so
// statements should be deleted earlier.
void QLXODBC::Disconnect()
{
    static const TCHAR kLocation[] = TEXT("QLXODBC::Disconnect()");
    if (!bConnected)
        throw new QLXFatalError(kLocation, TEXT("!bConnected"));
    if (::SQLDisconnect(hDBC) != SQL_SUCCESS)
        throw new QLXFatalError(kLocation, TEXT("Unable to disconnect: %s"), Diagnostics(SQL_HANDLE_DBC, hDBC));
    if (::SQLFreeHandle(SQL_HANDLE_DBC, hDBC) != SQL_SUCCESS)
        throw new QLXFatalError(kLocation, TEXT("Unable to free hDBC: %s"), Diagnostics(SQL_HANDLE_DBC, hDBC));
    // Each handle is nulled right after it is freed, so if a later step throws, the destructor
    // does not free it twice.
    hDBC = nullptr;
    if (::SQLFreeHandle(SQL_HANDLE_ENV, hEnv) != SQL_SUCCESS)
        throw new QLXFatalError(kLocation, TEXT("Unable to free hEnv: %s"), Diagnostics(SQL_HANDLE_ENV, hEnv));
    hEnv = nullptr;
    bConnected = 0;
}

void QLXODBC::File(const TCHAR* pPath)
{
    QLXDataTraceOpen(pFile, TEXT("QLXODBC::File()"), pPath);
}

// Must be called before any other ODBC function uses the same handle, as that call would replace
// the records. The result is valid until the next Diagnostics call; a handle without records gives
// an empty text.
const TCHAR* QLXODBC::Diagnostics(SQLSMALLINT iHandleType, SQLHANDLE hHandle)
{
    QLXString& tText = ODBCDiagnosticsText();
    tText.clear();
    // ODBC numbers diagnostic records from 1. The loop normally ends when no record is left; the
    // condition also stops it should the 16-bit counter turn negative.
    for (SQLSMALLINT iRecord = 1; iRecord > 0; ++iRecord) {
        // An SQLSTATE is five characters plus the terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER iNative = 0;
        SQLWCHAR message[kODBCDiagMessageChars] = {};
        SQLSMALLINT iMessage = 0;
        const SQLRETURN r = ::SQLGetDiagRecW(iHandleType, hHandle, iRecord, state, &iNative, message,
                                             kODBCDiagMessageChars, &iMessage);
        if (!qlxodbc::Succeeded(r))
            break;
        const QLXString tState = qlxodbc::FromBuffer(state, QLXCount(state));
        const QLXString tMessage = qlxodbc::FromBuffer(message, QLXCount(message));
        // Record 1 with state 08001 and native error 17 becomes "1: 08001(17) " followed by the
        // driver's message and a line end.
        tText += QLXStringFormat(64, TEXT("%d: %s(%d) "), iRecord, tState.c_str(), static_cast<int>(iNative));
        tText += tMessage;
        tText += TEXT("\r\n");
    }
    return tText.c_str();
}
