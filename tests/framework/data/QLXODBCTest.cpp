// The ODBC classes against the real driver manager (Wine's odbc32 over the
// host's unixODBC) and the SQLite driver of the project's odbcinst.ini, on
// database files the tests make through the classes themselves.
#include <functional>

#include <gtest/gtest.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXODBC.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// The host's path of a file: the SQLite driver runs on the host side.
QLXString ODBCHostPath(const QLXString& tPath)
{
    using ToUnix = char* (*)(const wchar_t*);
    // Wine's kernel32 exports this function and Windows' own does not, so it is looked up at run
    // time; without it the path is used as it is.
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    ToUnix pToUnix =
        reinterpret_cast<ToUnix>(reinterpret_cast<void*>(::GetProcAddress(hKernel, "wine_get_unix_file_name")));
    if (pToUnix == nullptr)
        return tPath;
    char* p = pToUnix(QLXStringToW(tPath.c_str()).c_str());
    // The failure is recorded without leaving the function, and the path returned lies in a folder
    // that does not exist, so the database cannot be created in a wrong place. Without a backslash
    // rfind gives npos, and npos + 1 is 0, which keeps the whole name.
    if (p == nullptr) {
        ADD_FAILURE() << "no host path for " << QLXTestNarrow(tPath);
        return TEXT("/nonexistent-folder/") + tPath.substr(tPath.rfind(TEXT('\\')) + 1);
    }
    // The result is a copy, made before the buffer that Wine allocated on the process heap is
    // freed.
    QLXString t = QLXStringFromW(QLXStringFromANSI(p));
    ::HeapFree(::GetProcessHeap(), 0, p);
    return t;
}

// compare looks at no more than the prefix's length, and a text shorter than the prefix counts as
// different, so short messages need no check first.
bool StartsWith(const QLXString& t, const QLXString& tPrefix) { return t.compare(0, tPrefix.size(), tPrefix) == 0; }

} // namespace

// Each test works in a directory of its own, so the same file name in two tests means two
// databases. The connections are locals of the tests and therefore close before the member dir is
// destroyed.
class ODBC : public ::testing::Test {
protected:
    // Names the driver directly, so no entry in odbc.ini is needed.
    QLXString ConnectionString(const TCHAR* pName = TEXT("t.sqlite"))
    {
        return TEXT("DRIVER=SQLite3;Database=") + ODBCHostPath(dir / pName) + TEXT(";");
    }
    // Connect() without arguments only prepares the object; the connection itself is made by
    // ConnectDriver, and it counts as connected only from then on.
    void Open(QLXODBC& db, const TCHAR* pName = TEXT("t.sqlite"))
    {
        db.Connect();
        db.ConnectDriver(ConnectionString(pName).c_str());
    }
    // Execute hands its statement to the caller; deleting it at once suits SQL whose result nobody
    // reads.
    static void Sql(QLXODBC& db, const QLXString& tSQL) { delete db.Execute(tSQL.c_str()); }
    // Every row of a query as "v1|v2|...", by ValueString.
    static std::vector<QLXString> Rows(QLXODBC& db, const TCHAR* pSQL)
    {
        std::vector<QLXString> v;
        std::unique_ptr<QLXODBCStmt> p(db.Execute(pSQL));
        while (p->Fetch()) {
            QLXString t;
            for (size_t i = 0; i < p->Columns(); ++i)
                t += (i ? TEXT("|") : TEXT("")) + p->Col(static_cast<int>(i))->ValueString();
            v.push_back(t);
        }
        return v;
    }

    QLXTestTempDir dir;
};

// Each call accepts only its own result codes; every failure names the
// method and ends with the driver manager's or the driver's diagnostics.
TEST_F(ODBC, ResultCodesOfEveryCall)
{
    struct Case {
        const char* pWhat;
        bool bOpen;  // connected to a new database first
        // A std::function and not a plain function pointer, because some cases capture the strings
        // declared before the table.
        std::function<void(QLXODBC&)> fCall;
        const TCHAR* pThrown;  // the start of "location|message"; null: nothing thrown
        const TCHAR* pDiagnostics;  // a text the diagnostics hold
    };
    // Captured by reference in the cases below, so it has to be declared before them and live as
    // long.
    const QLXString tGood = ConnectionString(TEXT("good.sqlite"));
    // The folder does not exist on the host, so the driver is found and loaded but cannot create
    // its file.
    const QLXString tUnwritable = TEXT("DRIVER=SQLite3;Database=/nonexistent-folder/x.sqlite;");
    // The expected texts stop where the wording belongs to the driver or driver manager. In "1:
    // HY000(1) " the parts are the number of the diagnostic record, its SQLSTATE and the native
    // error code.
    const Case cases[] = {
        {"Connect() twice after ConnectDriver", true, [](QLXODBC& db) { db.Connect(); },
         TEXT("QLXODBC::Connect()|bConnected"), nullptr},
        {"Disconnect after Connect() alone", false,
         [](QLXODBC& db) {
             db.Connect();
             // Connect() alone does not count as connected, so there is nothing to disconnect.
             db.Disconnect();
         },
         TEXT("QLXODBC::Disconnect()|!bConnected"), nullptr},
        {"Disconnect twice", true,
         [](QLXODBC& db) {
             db.Disconnect();
             db.Disconnect();
         },
         TEXT("QLXODBC::Disconnect()|!bConnected"), nullptr},
        {"connected again after Disconnect", true,
         [&](QLXODBC& db) {
             // An object can be used again after Disconnect, starting over with Connect(); while
             // it is connected, Connect() is refused, as the first case shows.
             db.Disconnect();
             db.Connect();
             // The driver manager hands back the completed connection string.
             const QLXString tOut = db.ConnectDriver(tGood.c_str());
             // Thrown so that the loop below sees it: this case expects no error, and the message
             // then shows the string that came back.
             if (!db.IsConnected() || tOut.find(TEXT("Database=")) == QLXString::npos)
                 throw new QLXFatalError(TEXT("test"), TEXT("not connected: %s"), tOut.c_str());
         },
         nullptr, nullptr},
        {"a driver no odbcinst.ini holds", false,
         [](QLXODBC& db) {
             db.Connect();
             db.ConnectDriver(TEXT("DRIVER={No Such Driver};"));
         },
         TEXT("QLXODBC::ConnectDriver()|Unable to connect via driver: 1: 01000(0) "), TEXT("No Such Driver")},
        {"a database the driver cannot create", false,
         [&](QLXODBC& db) {
             db.Connect();
             db.ConnectDriver(tUnwritable.c_str());
         },
         TEXT("QLXODBC::ConnectDriver()|Unable to connect via driver: 1: HY000("), TEXT("[SQLite]")},
        {"a data source by name", false,
         [](QLXODBC& db) {
             db.Connect();
             // Needs a data source of this name in the project's odbc.ini; user and password stay
             // empty.
             db.Connect(TEXT("LUMTrakSQLite"), TEXT(""), TEXT(""));
             db.Disconnect();
         },
         nullptr, nullptr},
        {"a data source no odbc.ini holds", false,
         [](QLXODBC& db) {
             db.Connect();
             db.Connect(TEXT("NoSuchSource"), TEXT("user"), TEXT("password"));
         },
         TEXT("QLXODBC::Connect(pServer,pUser,pPassword)|Unable to connect: 1: IM002(0) "), nullptr},
        {"browsing, which the SQLite driver lacks", false,
         [&](QLXODBC& db) {
             db.Connect();
             // IM001 is ODBC's state for a function the driver does not support.
             db.Browse(tGood.c_str());
         },
         TEXT("QLXODBC::Browse()|Unable to browse connections: 1: IM001("), nullptr},
        {"drivers before Connect()", false,
         [](QLXODBC& db) {
             QLXString a, b;
             // The driver list needs Connect() first, though no database; DriversOfTheProjectsFile
             // runs it that way.
             db.DriversFirst(a, b);
         },
         TEXT("QLXODBC::DriversFirst()|Unable to find first Driver: "), nullptr},
        {"a statement before the connection", false,
         [](QLXODBC& db) {
             db.Connect();
             // After Connect() alone there is no open connection to allocate a statement on. The
             // delete matters only if no error is raised.
             delete db.Execute(TEXT("SELECT 1"));
         },
         TEXT("QLXODBC::Execute()|Unable to allocate statement handle: 1: "), nullptr},
        {"catalogs before the connection", false,
         [](QLXODBC& db) {
             db.Connect();
             delete db.Tables();
         },
         TEXT("QLXODBC::Tables()|Unable to allocate statement handle: 1: "), nullptr},
        {"a statement the driver refuses", true, [](QLXODBC& db) { Sql(db, TEXT("SELEC 1")); },
         TEXT("QLXODBCStmt::Execute()|Unable to execute statement: 1: HY000(1) "), TEXT("syntax error")},
        {"an update that matches no row", true,
         [](QLXODBC& db) {
             Sql(db, TEXT("CREATE TABLE t (a integer)"));
             // ODBC 3 answers SQL_NO_DATA to an update that touches no row; Execute has to accept
             // that as success.
             Sql(db, TEXT("UPDATE t SET a = 1 WHERE a = 2"));
         },
         nullptr, nullptr},
        {"a column type without a buffer", true, 
         [](QLXODBC& db) {
             Sql(db, TEXT("CREATE TABLE t (a tinyint)"));
             // The columns are bound within Execute, so the unknown type is raised here although
             // the table is empty and nothing is fetched. -6 is SQL_TINYINT.
             Sql(db, TEXT("SELECT a FROM t"));
         },
         TEXT("QLXODBCCol::Bind()|Unknown Type: -6"), nullptr},
        {"fetching from a statement without rows", true,
         [](QLXODBC& db) {
             Sql(db, TEXT("CREATE TABLE t (a integer)"));
             std::unique_ptr<QLXODBCStmt> p(db.Execute(TEXT("INSERT INTO t VALUES (1)")));
             // The insert itself succeeds; it is the Fetch on a statement without a result set
             // that raises.
             p->Fetch();
         },
         TEXT("QLXODBCStmt::Fetch()|Unable to fetch result row: "), nullptr},
        {"a truncated text completes the fetch with a warning", true,
         [](QLXODBC& db) {
             Sql(db, TEXT("CREATE TABLE t (a varchar(5))"));
             // SQLite does not enforce the declared length and stores all eight characters, while
             // the column's buffer is made for five.
             Sql(db, TEXT("INSERT INTO t VALUES ('abcdefgh')"));
             std::unique_ptr<QLXODBCStmt> p(db.Execute(TEXT("SELECT a FROM t")));
             // The driver reports the cut text as success with a warning (state 01004); Fetch
             // treats that as an error, so shortened data never passes unnoticed.
             p->Fetch();
         },
         TEXT("QLXODBCStmt::Fetch()|Unable to fetch result row: 1: 01004("), TEXT("truncated")},
    };
    // Counts the opened cases only. Each of them gets a new file, so several can create a table t.
    int iCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pWhat);
        QLXTestError e;
        {
            // Lives for one case only. After a failed call it is destroyed in whatever state the
            // case left it, connected or not, before the result is checked.
            QLXODBC db;
            if (c.bOpen)
                Open(db, QLXStringFormat(32, TEXT("case%d.sqlite"), ++iCase).c_str());
            e = QLXTestCatch([&] { c.fCall(db); });
        }
        if (c.pThrown == nullptr) {
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
            continue;
        }
        const QLXString t = e.Text();
        EXPECT_TRUE(StartsWith(t, c.pThrown)) << QLXTestNarrow(t);
        // A message that carries diagnostics ends with its last record's line end.
        if (t.find(TEXT(": 1: ")) != QLXString::npos) {
            EXPECT_EQ(TEXT("\r\n"), t.substr(t.size() - 2)) << QLXTestNarrow(t);
        }
        if (c.pDiagnostics != nullptr) {
            EXPECT_NE(QLXString::npos, t.find(c.pDiagnostics)) << QLXTestNarrow(t);
        }
    }
}

// Each SQL type the driver reports is bound by its own rule and read back as
// text; a NULL cell reads as the cleared buffer.
TEST_F(ODBC, ColumnsBoundAndReadByType)
{
    QLXODBC db;
    Open(db);
    // SELECT * returns the columns in this order, and the table of cases below has to keep to it.
    Sql(db, TEXT("CREATE TABLE t (tx text, v varchar(5), i integer, s smallint, d double, n numeric(10,2), ")
            TEXT("b bit, g bigint, dt date, ts timestamp)"));
    Sql(db, TEXT("INSERT INTO t VALUES ('a\u00e9\u20ac', 'abc', 42, -7, 2.5, 12.34, 1, 1234567890123, ")
            TEXT("'2024-02-29', '2024-03-01 10:11:12')"));
    // Only tx is named, so the other nine columns receive their default, which is NULL as well:
    // the second row is NULL throughout.
    Sql(db, TEXT("INSERT INTO t (tx) VALUES (NULL)"));
    std::unique_ptr<QLXODBCStmt> p(db.Execute(TEXT("SELECT * FROM t")));
    struct Case {
        const TCHAR* pName;
        int iType;
        // Types without a name of their own appear as their number, such as "-1" for the long
        // text.
        const TCHAR* pTypeName;
        // The C type the value is fetched as, which can be wider than the SQL type: bit and
        // smallint both go into a 32-bit integer.
        int iTarget;
        // Bytes of the buffer. Texts take two bytes per character and two for the closing NUL:
        // varchar(5) needs 2*5 + 2 = 12. A bigint is fetched as text, and 20 characters hold even
        // its lowest value with the sign.
        SQLLEN iValueSize;
        const TCHAR* pValue;
        const TCHAR* pNull;
    };
    // What the SQLite driver reports: text 65536 characters, numeric as double.
    const Case cases[] = {
        {TEXT("tx"), SQL_LONGVARCHAR, TEXT("-1"), SQL_C_WCHAR, 2 * 65536 + 2, TEXT("a\u00e9\u20ac"), TEXT("")},
        {TEXT("v"), SQL_VARCHAR, TEXT("SQL_VARCHAR"), SQL_C_WCHAR, 12, TEXT("abc"), TEXT("")},
        {TEXT("i"), SQL_INTEGER, TEXT("SQL_INTEGER"), SQL_C_SLONG, 4, TEXT("42"), TEXT("0")},
        {TEXT("s"), SQL_SMALLINT, TEXT("SQL_SMALLINT"), SQL_C_SLONG, 4, TEXT("-7"), TEXT("0")},
        {TEXT("d"), SQL_DOUBLE, TEXT("SQL_DOUBLE"), SQL_C_DOUBLE, 8, TEXT("2.500000"), TEXT("0.000000")},
        {TEXT("n"), SQL_DOUBLE, TEXT("SQL_DOUBLE"), SQL_C_DOUBLE, 8, TEXT("12.340000"), TEXT("0.000000")},
        {TEXT("b"), SQL_BIT, TEXT("-7"), SQL_C_SLONG, 4, TEXT("1"), TEXT("0")},
        {TEXT("g"), SQL_BIGINT, TEXT("-5"), SQL_C_WCHAR, 2 * 20 + 2, TEXT("1234567890123"), TEXT("")},
        {TEXT("dt"), SQL_TYPE_DATE, TEXT("SQL_TYPE_DATE"), SQL_C_TYPE_DATE, 6, TEXT("2/29/2024"), TEXT("0/0/0000")},
        {TEXT("ts"), SQL_TYPE_TIMESTAMP, TEXT("SQL_TYPE_TIMESTAMP"), SQL_C_TYPE_TIMESTAMP, 16, TEXT("2024-03-01"),
         TEXT("0000-00-00")},
    };
    // Has to stop the test, because the loops below use the table's indexes on the statement's
    // columns.
    ASSERT_EQ(QLXCount(cases), p->Columns());
    ASSERT_TRUE(p->Fetch());
    for (size_t i = 0; i < QLXCount(cases); ++i) {
        const Case& c = cases[i];
        QLXODBCCol* pCol = p->Col(static_cast<int>(i));
        SCOPED_TRACE(QLXTestNarrow(c.pName));
        EXPECT_STREQ(c.pName, pCol->Name());
        EXPECT_EQ(c.iType, pCol->Type());
        EXPECT_STREQ(c.pTypeName, pCol->TypeName());
        EXPECT_EQ(c.iTarget, pCol->Target());
        EXPECT_EQ(c.iValueSize, pCol->ValueSize());
        EXPECT_EQ(c.pValue, pCol->ValueString());
    }
    // Typed reads of the first row.
    EXPECT_EQ(42, p->Col(TEXT("i"))->ValueInt());
    EXPECT_EQ(-7, p->Col(TEXT("s"))->ValueInt());
    EXPECT_EQ(1, p->Col(TEXT("b"))->ValueInt());
    EXPECT_DOUBLE_EQ(2.5, p->Col(TEXT("d"))->ValueDouble());
    // A fraction is refused, not cut off: 2.5 does not become 2.
    EXPECT_EQ(TEXT("QLXODBCCol::ValueInt()|f!=0."), QLXTestThrown([&] { p->Col(TEXT("d"))->ValueInt(); }));
    // QLXDate counts months and days from 0, so February 29 is (1, 28) and March 1 below is (2,
    // 0).
    EXPECT_EQ(QLXDate(2024, 1, 28), p->Col(TEXT("dt"))->ValueDate());
    EXPECT_EQ(QLXDate(2024, 2, 0), p->Col(TEXT("ts"))->ValueDate());
    // The number in the message is the C type, here -16 for SQL_C_SLONG. ValueDouble does not
    // widen an integer column.
    EXPECT_EQ(TEXT("QLXODBCCol::ValueDouble()|Unsupported Type: -16"),
              QLXTestThrown([&] { p->Col(TEXT("i"))->ValueDouble(); }));
    EXPECT_EQ(TEXT("QLXODBCCol::ValueInt()|Unsuppored Type: 91"),
              QLXTestThrown([&] { p->Col(TEXT("dt"))->ValueInt(); }));
    EXPECT_EQ(TEXT("QLXODBCCol::ValueDate()|Unexpected Type: -8, SQL_VARCHAR"),
              QLXTestThrown([&] { p->Col(TEXT("v"))->ValueDate(); }));
    // The bytes in memory order, lowest first: -7 is 0xfffffff9 and 42 is 0x0000002a. The smallint
    // shows four bytes because it was fetched as a 32-bit integer.
    EXPECT_EQ(TEXT("f9.ff.ff.ff"), p->Col(TEXT("s"))->ValueHex());
    EXPECT_EQ(TEXT("2a.00.00.00"), p->Col(TEXT("i"))->ValueHex());

    ASSERT_TRUE(p->Fetch());
    for (size_t i = 0; i < QLXCount(cases); ++i) {
        SCOPED_TRACE(QLXTestNarrow(cases[i].pName));
        EXPECT_EQ(cases[i].pNull, p->Col(static_cast<int>(i))->ValueString());
    }
    // The cleared buffer has year, month and day 0, which QLXDate takes as no date.
    EXPECT_TRUE(p->Col(TEXT("dt"))->ValueDate().IsEmpty());
    // An empty text reads as 0, so the value alone does not tell a NULL from a real 0 or an empty
    // text.
    EXPECT_EQ(0, p->Col(TEXT("tx"))->ValueInt());
    EXPECT_FALSE(p->Fetch());
}

// Texts read as numbers: the whole text, blanks only in front.
TEST_F(ODBC, TextReadAsNumbers)
{
    // pInt and pDouble hold either the printed value or the full error text; the loop compares
    // whichever one the call produced.
    struct Case {
        const TCHAR* pText;
        const TCHAR* pInt;     // the value, or what is thrown
        const TCHAR* pDouble;  // the value as "%g", or what is thrown
        const TCHAR* pTrimmed;
    };
    // The two readers differ on blanks. Text of blanks alone is an error as an integer but 0 as a
    // double, and a no-break space in front is skipped for a double only. A blank at the end is
    // refused by both, while ValueTrimmed removes blanks at either end.
    const Case cases[] = {
        {TEXT(""), TEXT("0"), TEXT("0"), TEXT("")},
        {TEXT("   "), TEXT("QLXODBCCol::ValueInt()|Bad Format Integer: v='   '"), TEXT("0"), TEXT("")},
        {TEXT("  12"), TEXT("12"), TEXT("12"), TEXT("12")},
        {TEXT("\u00a07.5"), TEXT("QLXODBCCol::ValueInt()|Bad Format Integer: v='\u00a07.5'"), TEXT("7.5"),
         TEXT("7.5")},
        {TEXT("-3"), TEXT("-3"), TEXT("-3"), TEXT("-3")},
        {TEXT("12 "), TEXT("QLXODBCCol::ValueInt()|Bad Format Integer: v='12 '"),
         TEXT("QLXODBCCol::ValueDouble()|Bad Text to Double: '12 '"), TEXT("12")},
        {TEXT("12a"), TEXT("QLXODBCCol::ValueInt()|Bad Format Integer: v='12a'"),
         TEXT("QLXODBCCol::ValueDouble()|Bad Text to Double: '12a'"), TEXT("12a")},
        {TEXT("2.5"), TEXT("QLXODBCCol::ValueInt()|Bad Format Integer: v='2.5'"), TEXT("2.5"), TEXT("2.5")},
    };
    QLXODBC db;
    Open(db);
    Sql(db, TEXT("CREATE TABLE t (k integer, v varchar(10))"));
    // k stores the index of the case, and the ORDER BY k below brings the rows back in the order
    // of the table.
    for (size_t i = 0; i < QLXCount(cases); ++i)
        Sql(db, QLXStringFormat(200, TEXT("INSERT INTO t VALUES (%d, '%s')"), static_cast<int>(i), cases[i].pText));
    std::unique_ptr<QLXODBCStmt> p(db.Execute(TEXT("SELECT v FROM t ORDER BY k")));
    for (const Case& c : cases) {
        SCOPED_TRACE(QLXTestNarrow(QLXString(TEXT("'")) + c.pText + TEXT("'")));
        ASSERT_TRUE(p->Fetch());
        QLXODBCCol* pCol = p->Col(0);
        int iValue = 0;
        double fValue = 0;
        // The second argument is what comes back when nothing is thrown. An empty text here means
        // that iValue was set, so the comparison below prints the value.
        const QLXString tInt = QLXTestThrown([&] { iValue = pCol->ValueInt(); }, TEXT(""));
        const QLXString tDouble = QLXTestThrown([&] { fValue = pCol->ValueDouble(); }, TEXT(""));
        EXPECT_EQ(c.pInt, tInt.empty() ? QLXStringFormat(32, TEXT("%d"), iValue) : tInt);
        EXPECT_EQ(c.pDouble, tDouble.empty() ? QLXStringFormat(32, TEXT("%g"), fValue) : tDouble);
        EXPECT_EQ(c.pTrimmed, pCol->ValueTrimmed());
    }
    EXPECT_FALSE(p->Fetch());
}

// Columns by name in any case and by index; a text column holds at most
// 64 K characters, and a longer cell fails the fetch.
TEST_F(ODBC, ColumnsByNameAndIndexAndTheTextBound)
{
    QLXODBC db;
    Open(db);
    {
        // The block frees the catalog statement before the next SQL runs on this connection.
        std::unique_ptr<QLXODBCStmt> p(db.Tables());
        ASSERT_EQ(5u, p->Columns());
        // Both ways of asking lead to the same column object, not to two equal ones.
        EXPECT_EQ(p->Col(0), p->Col(TEXT("table_cat")));
        EXPECT_STREQ(TEXT("TABLE_CAT"), p->Col(TEXT("Table_Cat"))->Name());
        // An unknown or null name gives null, whereas an index out of range raises.
        EXPECT_EQ(nullptr, p->Col(TEXT("TABLE_CATALOG")));
        EXPECT_EQ(nullptr, p->Col(static_cast<const TCHAR*>(nullptr)));
        EXPECT_EQ(TEXT("QLXODBCStmt::Col()|Illegal Column Index: 5/5"), QLXTestThrown([&] { p->Col(5); }));
        // The index is printed as an unsigned 32-bit number, so -1 appears as 4294967295.
        EXPECT_EQ(TEXT("QLXODBCStmt::Col()|Illegal Column Index: 4294967295/5"), QLXTestThrown([&] { p->Col(-1); }));
        EXPECT_EQ(5, p->ResultColumns());
        while (p->Fetch())
            EXPECT_EQ(TEXT(""), p->Col(TEXT("TABLE_CAT"))->ValueString());
    }
    Sql(db, TEXT("CREATE TABLE t (k integer, v text)"));
    const size_t iMax = QLXODBCCol::TextCharsMax;
    {
        // One text exactly at the bound and one a single character past it, so the two fetches
        // below test both sides of the limit.
        std::unique_ptr<QLXODBCStmt> p(db.Execute(
            (TEXT("INSERT INTO t VALUES (1, '") + QLXString(iMax, TEXT('x')) + TEXT("'), (2, '") +
             QLXString(iMax + 1, TEXT('y')) + TEXT("')")).c_str()));
        // Two rows were inserted, but an INSERT has no result set and so no columns.
        EXPECT_EQ(2, p->ResultRows());
        EXPECT_EQ(0, p->ResultColumns());
    }
    std::unique_ptr<QLXODBCStmt> p(db.Execute(TEXT("SELECT v FROM t ORDER BY k")));
    ASSERT_TRUE(p->Fetch());
    EXPECT_EQ(QLXString(iMax, TEXT('x')), p->Col(0)->ValueString());
    // The same truncation error as for the short varchar: the longer cell is reported and not
    // handed over cut.
    const QLXString t = QLXTestThrown([&] { p->Fetch(); });
    EXPECT_TRUE(StartsWith(t, TEXT("QLXODBCStmt::Fetch()|Unable to fetch result row: 1: 01004("))) << QLXTestNarrow(t);
}

// The drivers of the project's odbcinst.ini, attributes joined by "; ".
TEST_F(ODBC, DriversOfTheProjectsFile)
{
    QLXODBC db;
    // Enough for listing drivers; no database is opened in this test.
    db.Connect();
    QLXString tDescription, tAttributes;
    std::vector<QLXString> vDrivers;
    QLXString tSQLite;
    // Each call fills both texts and says whether there was a driver, so the body runs only with
    // valid ones.
    for (bool b = db.DriversFirst(tDescription, tAttributes); b; b = db.DriversNext(tDescription, tAttributes)) {
        vDrivers.push_back(tDescription);
        if (tDescription == TEXT("SQLite3"))
            tSQLite = tAttributes;
    }
    // Stops the test if SQLite3 is missing. tSQLite would then be empty, and size() - 13 below
    // would wrap around and make substr throw.
    ASSERT_NE(vDrivers.end(), std::find(vDrivers.begin(), vDrivers.end(), QLXString(TEXT("SQLite3"))));
    EXPECT_TRUE(StartsWith(tSQLite, TEXT("Description=SQLite3 ODBC Driver; Driver="))) << QLXTestNarrow(tSQLite);
    // The expected ending is 13 characters long: "; " and the 11 of "Threading=2".
    EXPECT_EQ(TEXT("; Threading=2"), tSQLite.substr(tSQLite.size() - 13));
    // Once through, the list starts again at the first driver.
    ASSERT_TRUE(db.DriversFirst(tDescription, tAttributes));
    EXPECT_EQ(vDrivers.front(), tDescription);
}

// Debug output: into the trace file when there is one, else a debug box;
// closing the trace file says so.
TEST_F(ODBC, TraceFileAndDebugText)
{
    // Collects the message boxes instead of showing them. Declared first, it is destroyed last and
    // still catches boxes raised while the other locals go.
    QLXTestBoxes boxes;
    QLXApp app(::GetModuleHandle(nullptr), nullptr, SW_SHOW);
    // Sets the global application pointer and clears it again when the test ends, also when an
    // ASSERT leaves the function early. Otherwise the pointer would refer to a dead local.
    struct AppSet {
        explicit AppSet(QLXApp* p) { pQLXApp = p; }
        ~AppSet() { pQLXApp = nullptr; }
    } appSet(&app);
    const QLXString tTrace = dir / TEXT("trace.txt");
    {
        // The connection lives in this block only, so its destruction closes the trace file before
        // the file is read below.
        QLXODBC db;
        Open(db);
        Sql(db, TEXT("CREATE TABLE t (a integer, b text)"));
        Sql(db, TEXT("INSERT INTO t VALUES (1, 'x\u00e9')"));
        std::unique_ptr<QLXODBCStmt> p(db.Execute(TEXT("SELECT a, b FROM t")));
        ASSERT_TRUE(p->Fetch());
        // No trace file is set yet, so the text goes to a box.
        p->Debug();
        ASSERT_EQ(1u, boxes.Count());
        const QLXString tBox = boxes.Shown()[0].tText;
        EXPECT_TRUE(StartsWith(tBox, TEXT("QLXODBCStmt::Debug(): "))) << QLXTestNarrow(tBox);
        // Only the start and the end of the box text are compared; what stands between them is
        // left open.
        const QLXString tEnd = TEXT(",0000000000000000, a=1;b=x\u00e9;");
        EXPECT_EQ(tEnd, tBox.substr(tBox.size() - tEnd.size())) << QLXTestNarrow(tBox);

        p->Col(TEXT("b"))->ValueTrimmed();
        p->Col(TEXT("b"))->Debug(TEXT("column b"));
        ASSERT_EQ(2u, boxes.Count());
        EXPECT_EQ(TEXT("column b\nName:       b\nType:       -1\nColumnSize: 65536\nDecimalDigits: 0\n")
                      TEXT("Nullable:   1\nTarget:     -8\nValueSize:  131074\nSQLLength:  4\n")
                      TEXT("ValueTrimmed: 'x\u00e9'\n"),
                  boxes.Shown()[1].tText);

        // From here on the debug text goes to this file; a second File call is refused while it is
        // open.
        db.File(tTrace.c_str());
        EXPECT_EQ(TEXT("QLXODBC::File()|pFile!=NULL"), QLXTestThrown([&] { db.File(tTrace.c_str()); }));
        p->Debug();
        p->Debug();
        // Still two: both Debug calls above wrote to the file and showed no box.
        EXPECT_EQ(2u, boxes.Count());
    }
    // The third box was raised when the destruction of db closed the trace file.
    ASSERT_EQ(3u, boxes.Count());
    EXPECT_EQ(TEXT("File Close: ?"), boxes.Shown()[2].tText);
    const std::wstring wLine = L"QLXODBCStmt::Debug(): a=1;b=x\u00e9;\r\n";
    // One byte order mark at the start of the file, then a line for each of the two Debug calls;
    // the second call appends without another mark.
    const std::wstring wExpected = L"\xfeff" + wLine + wLine;
    // Compared as raw bytes, two for each character, so the UTF-16 encoding and the line ends are
    // checked along with the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wExpected.data()), wExpected.size() * 2),
              QLXTestReadFile(tTrace));
}
