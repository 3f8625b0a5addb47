// The OLE DB classes over the workbook provider of the tests (registered in
// this process for the provider for ODBC drivers) and the workbooks that
// LibreOffice made from oledb/*.csv: connection and its properties, schema
// rowsets, typed values, bookmarks, long texts, failures on demand and the
// provider's own objects all released.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXOLEDB.h"
#include "framework/data/QLXOLEDBXLS.h"
#include "platform/oledb/QLXOLEDBProvider.h"
#include "tests/framework/data/QLXOLEDBTestSupport.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Each row as "value|value|...", NULL as "-".
std::vector<QLXString> OLEDBRows(QLXOLEDBStmt* p)
{
    // Reading starts after the row fetched last, so a caller that has already fetched two rows
    // gets only the rest. The statement stands at its end afterwards.
    std::vector<QLXString> v;
    while (p->Fetch()) {
        QLXString t;
        for (int i = 0; i < p->ResultColumns(); ++i) {
            QLXOLEDBCol* c = p->Col(static_cast<size_t>(i));
            // IsNull is asked before the value because a NULL number reads as "0" and a NULL text
            // as "", which would look like real values.
            QLXString s = c->IsNull() ? QLXString(TEXT("-")) : c->ValueString();
            if (s.size() > 20)
                s = QLXStringFormat(32, TEXT("<%u chars>"), static_cast<unsigned>(s.size()));
            t += (i != 0 ? TEXT("|") : TEXT("")) + s;
        }
        v.push_back(t);
    }
    return v;
}

class OLEDBTest : public QLXOLEDBProviderTest {
protected:
    // A connection to a workbook of the fixtures.
    static std::unique_ptr<QLXOLEDBODBC> Open(const TCHAR* pRelative)
    {
        // Connect has to come before ConnectDriver, which needs the data source object that
        // Connect makes. The checks are EXPECT because gtest's ASSERT macros return without a
        // value and cannot be used in a function that returns one.
        auto p = std::make_unique<QLXOLEDBODBC>();
        EXPECT_TRUE(p->Connect());
        EXPECT_EQ(p->ConnectDriver(QLXOLEDBXLS::ProviderString(QLXOLEDBTestWorkbook(pRelative).c_str()).c_str()), TEXT(""));
        return p;
    }
};

TEST_F(OLEDBTest, ConnectsWithTheProviderStringAndOpensSchemasByName)
{
    auto db = Open(TEXT("oledb\\scores.xls"));
    // The test provider records the properties set on it. Only the provider string may be there,
    // and the search result 0 below means that the string begins with the driver part.
    // FirstRowHasNames=0 is why the columns in these tests are called F1, F2 and so on.
    const auto vProps = QLXOLEDBTestProvider::Properties();
    ASSERT_EQ(vProps.size(), 1u);
    EXPECT_EQ(vProps[0].first, static_cast<DBPROPID>(DBPROP_INIT_PROVIDERSTRING));
    EXPECT_EQ(vProps[0].second.find(L"DRIVER={Microsoft Excel Driver (*.xls)};ReadOnly=True;FirstRowHasNames=0;"), 0u);
    {
        std::unique_ptr<QLXOLEDBStmt> p(db->Catalogs());
        ASSERT_TRUE(p->Fetch());
        EXPECT_EQ(p->Col(TEXT("CATALOG_NAME"))->ValueString(), QLXOLEDBTestWorkbook(TEXT("oledb\\scores")));
        EXPECT_TRUE(p->Col(TEXT("DESCRIPTION"))->IsNull());
        EXPECT_FALSE(p->Fetch());
    }
    // The schema name and the column name are both found in any case. The sheet comes back in
    // single quotes, 'scores$', unlike the bracketed form used in statements.
    for (const TCHAR* pName : {TEXT("TABLES"), TEXT("tables"), TEXT("Tables")}) {
        std::unique_ptr<QLXOLEDBStmt> p(db->Schema(pName));
        ASSERT_NE(p->Col(TEXT("TABLE_NAME")), nullptr);
        ASSERT_TRUE(p->Fetch());
        EXPECT_EQ(QLXString(p->Col(TEXT("table_name"))->ValueString()), TEXT("'scores$'"));
        EXPECT_FALSE(p->Fetch());
        EXPECT_FALSE(p->HasBookmark());
        EXPECT_EQ(p->SQL(), TEXT(""));
    }
    // A name the class does not know is thrown with the name in its text. The next case differs:
    // "statistics" is a known schema, so the request goes on to the provider and fails there with
    // E_INVALIDARG.
    EXPECT_EQ(QLXOLEDBTestThrown([&] { delete db->Schema(TEXT("Indexes")); }), TEXT("Uninterpreted Schema Name: 'Indexes'"));
    // A schema the provider does not serve: its own error text is shown, the code thrown.
    QLXTestBoxes boxes;
    EXPECT_EQ(QLXOLEDBTestThrown([&] { delete db->Schema(TEXT("statistics")); }),
              TEXT("Unable to get schema rowset: 0x80070057"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("QLXOLEDB::Schema(): The schema rowset is not supported"));
}

TEST_F(OLEDBTest, ReadsRowsWithNullsNumbersAndTexts)
{
    auto db = Open(TEXT("oledb\\scores.xls"));
    std::unique_ptr<QLXOLEDBStmt> p(db->Execute(TEXT("SELECT * FROM [scores$];")));
    EXPECT_EQ(p->SQL(), TEXT("SELECT * FROM [scores$];"));
    // No row has been fetched yet, so the count is still 0, and the provider gives no count of
    // affected rows for a SELECT.
    EXPECT_EQ(p->ResultRows(), 0);
    EXPECT_EQ(p->RowsAffected(), DB_COUNTUNAVAILABLE);
    ASSERT_EQ(p->ResultColumns(), 4);
    const DBTYPE aTypes[] = {DBTYPE_WSTR, DBTYPE_R8, DBTYPE_R8, DBTYPE_WSTR};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(QLXString(p->Col(i)->Name()), QLXStringFormat(8, TEXT("F%d"), static_cast<int>(i + 1)));
        EXPECT_EQ(p->Col(i)->Type(), aTypes[i]);
        // Col counts from 0 but ordinals count from 1 here, as there is no bookmark column: Col(2)
        // is F3 with ordinal 3.
        EXPECT_EQ(p->Col(i)->Ordinal(), i + 1);
    }
    EXPECT_EQ(p->Col(TEXT("f3")), p->Col(2));
    EXPECT_EQ(p->Col(TEXT("F9")), nullptr);
    // Index 4 is one past the last of four columns. An unknown name gives nullptr, but a bad index
    // throws, with the failed condition as the text.
    EXPECT_EQ(QLXOLEDBTestThrown([&] { p->Col(4); }), TEXT("iIndex>=vColumns.size()"));
    // Row by row: a NULL number has status 3 and reads as the digit 0.
    ASSERT_TRUE(p->Fetch());
    // A whole number is written without decimals and a fraction with six, so 3 gives "3" and 0.25
    // gives "0.250000".
    EXPECT_EQ(p->Col(1)->ValueString(), TEXT("3"));
    EXPECT_EQ(p->Col(2)->ValueString(), TEXT("0.250000"));
    EXPECT_EQ(p->Col(1)->ValueDouble(), 0.0);
    // Type 5 is DBTYPE_R8: ValueInt refuses a floating-point column and does not round it.
    EXPECT_EQ(QLXOLEDBTestThrown([&] { p->Col(1)->ValueInt(); }), TEXT("Unsuppored Type: 5"));
    ASSERT_TRUE(p->Fetch());
    EXPECT_EQ(p->Col(1)->Status(), static_cast<DBSTATUS>(DBSTATUS_S_ISNULL));
    EXPECT_TRUE(p->Col(1)->IsNull());
    EXPECT_EQ(p->Col(1)->ValueString(), TEXT("0"));
    // A NULL text reads as an empty string, so only IsNull can tell it from a text that is really
    // empty.
    EXPECT_TRUE(p->Col(3)->IsNull());
    EXPECT_EQ(p->Col(3)->ValueString(), TEXT(""));
    // The cast is needed because a plain 0 is also a null pointer constant, which makes the call
    // ambiguous between the index and the name form of Col.
    EXPECT_FALSE(p->Col(static_cast<size_t>(0))->IsNull());
    // Two of the three rows were fetched above, so only the last one is left for the helper.
    EXPECT_EQ(OLEDBRows(p.get()), std::vector<QLXString>{TEXT("Cy|12|2|late")});
    EXPECT_FALSE(p->Fetch()) << "the end stays the end";
    // The old statement is released first on its own. In reset(db->Execute(...)) the new one would
    // be executed while the old one was still alive.
    p.reset();
    // The result follows the order of the select list, F4 before F1, and names are accepted with
    // or without brackets, for the sheet as well.
    p.reset(db->Execute(TEXT("select [F4], F1 from scores$")));
    EXPECT_EQ(OLEDBRows(p.get()), (std::vector<QLXString>{TEXT("x|Ann"), TEXT("-|Bob"), TEXT("late|Cy")}));
}

TEST_F(OLEDBTest, SchemaColumnsGiveTypedValues)
{
    auto db = Open(TEXT("oledb\\scores.xls"));
    // The COLUMNS rowset takes its restrictions by position: catalog, schema, table. An entry left
    // VT_EMPTY by VariantInit restricts nothing, so only the table name in the third place counts.
    VARIANT aRestrict[3];
    for (VARIANT& v : aRestrict)
        ::VariantInit(&v);
    aRestrict[2].vt = VT_BSTR;
    // The VARIANT owns this string, and VariantClear frees it once the rowset is open. The
    // capitals show that the name is matched in any case, as the rows come back with 'scores$'.
    aRestrict[2].bstrVal = ::SysAllocString(L"'SCORES$'");
    std::unique_ptr<QLXOLEDBStmt> p(db->Schema(TEXT("COLUMNS"), 3, aRestrict));
    ::VariantClear(&aRestrict[2]);
    ASSERT_TRUE(p->Fetch());
    // Each case pairs a column with the type the provider declares and the text made from it. The
    // DATA_TYPE value 130 is itself a type number, DBTYPE_WSTR, held in a two-byte unsigned
    // column.
    const struct {
        const TCHAR* pColumn;
        DBTYPE wType;
        const TCHAR* pText;
    } kCases[] = {
        {TEXT("TABLE_NAME"), DBTYPE_WSTR, TEXT("'scores$'")},
        {TEXT("COLUMN_NAME"), DBTYPE_WSTR, TEXT("F1")},
        {TEXT("ORDINAL_POSITION"), DBTYPE_UI4, TEXT("1")},
        {TEXT("DATA_TYPE"), DBTYPE_UI2, TEXT("130")},
        {TEXT("IS_NULLABLE"), DBTYPE_BOOL, TEXT("True")},
        {TEXT("COLUMN_HASDEFAULT"), DBTYPE_BOOL, TEXT("False")},
        {TEXT("TYPE_GUID"), DBTYPE_GUID, TEXT("{C8B50082-5CF3-11CE-ADE5-00AA0044773D}")},
        {TEXT("CHARACTER_MAXIMUM_LENGTH"), DBTYPE_UI4, TEXT("255")},
    };
    for (const auto& r : kCases) {
        QLXOLEDBCol* c = p->Col(r.pColumn);
        ASSERT_NE(c, nullptr) << QLXTestNarrow(r.pColumn);
        EXPECT_EQ(c->Type(), r.wType) << QLXTestNarrow(r.pColumn);
        EXPECT_EQ(c->ValueString(), r.pText) << QLXTestNarrow(r.pColumn);
    }
    EXPECT_EQ(p->Col(TEXT("ORDINAL_POSITION"))->ValueInt(), 1);
    EXPECT_EQ(p->Col(TEXT("DATA_TYPE"))->ValueInt(), 130);
    EXPECT_TRUE(p->Col(TEXT("NUMERIC_SCALE"))->IsNull());
    EXPECT_EQ(p->Col(TEXT("NUMERIC_SCALE"))->ValueString(), TEXT("0"));
    // Counting starts at 1 because the first row was fetched above. The total of 4 is one row for
    // each of F1 to F4.
    int iRows = 1;
    while (p->Fetch())
        ++iRows;
    EXPECT_EQ(iRows, 4) << "the restriction keeps the one sheet's columns";
}

TEST_F(OLEDBTest, TypeNames)
{
    // A type without a name, or one with a modifier flag, falls back to four hex digits:
    // DBTYPE_WSTR is 0x0082 and DBTYPE_BYREF 0x4000, which together give 0x4082.
    const struct {
        DBTYPE iType;
        const TCHAR* pName;
    } kCases[] = {{DBTYPE_EMPTY, TEXT("DBTYPE_EMPTY")},     {DBTYPE_I2, TEXT("DBTYPE_I2")},
                  {DBTYPE_BOOL, TEXT("DBTYPE_BOOL")},       {DBTYPE_WSTR, TEXT("DBTYPE_WSTR")},
                  {DBTYPE_GUID, TEXT("DBTYPE_GUID")},       {DBTYPE_VARNUMERIC, TEXT("DBTYPE_VARNUMERIC")},
                  {DBTYPE_DBTIMESTAMP, TEXT("DBTYPE_DBTIMESTAMP")}, {0x1234, TEXT("DBTYPE:0x1234")},
                  {DBTYPE_WSTR | DBTYPE_BYREF, TEXT("DBTYPE:0x4082")}};
    for (const auto& r : kCases)
        EXPECT_EQ(QLXString(QLXOLEDBCol::TypeName(r.iType)), r.pName);
}

TEST_F(OLEDBTest, BookmarkColumnComesFirst)
{
    // The switch is set before the statement is executed, since the bookmark column is part of the
    // result that Execute describes.
    QLXOLEDBTestProvider::Bookmarks(true);
    auto db = Open(TEXT("oledb\\scores.xls"));
    std::unique_ptr<QLXOLEDBStmt> p(db->Execute(TEXT("SELECT [F1] FROM [scores$];")));
    // One column is selected but two arrive. The bookmark takes index 0 with ordinal 0 and an
    // empty name, so index and ordinal agree here, and F1 moves to index 1.
    ASSERT_EQ(p->ResultColumns(), 2);
    EXPECT_TRUE(p->HasBookmark());
    EXPECT_EQ(p->Col(static_cast<size_t>(0))->Ordinal(), 0u);
    EXPECT_EQ(QLXString(p->Col(static_cast<size_t>(0))->Name()), TEXT(""));
    EXPECT_EQ(OLEDBRows(p.get()), (std::vector<QLXString>{TEXT("1|Ann"), TEXT("2|Bob"), TEXT("3|Cy")}));
}

TEST_F(OLEDBTest, LongTextColumnsAreBoundWithinTheirCap)
{
    QLXOLEDBTestProvider::LongText(true);
    auto db = Open(TEXT("xls\\workbook.xls"));
    std::unique_ptr<QLXOLEDBStmt> p(db->Execute(TEXT("SELECT F1, F2 FROM [Tasks$]")));
    // The provider reports 0x7FFFFFFF characters, far too many to reserve for each row. The value
    // buffer is therefore cut to ValueCharsMax characters of two bytes.
    ASSERT_EQ(p->Col(1)->ColumnSize(), DBLENGTH{0x7FFFFFFF});
    EXPECT_EQ(p->Col(1)->ValueSpace(), 2 * QLXOLEDBCol::ValueCharsMax);
    // Both columns are long here, and each takes 4 bytes besides its text, hence the factor 2 in
    // front.
    EXPECT_EQ(p->RowSize(), 2 * (4 + 2 * QLXOLEDBCol::ValueCharsMax));
    bool bLong = false;
    while (p->Fetch())
        bLong = bLong || p->Col(1)->ValueString().size() == 5000;
    EXPECT_TRUE(bLong) << "a 5000-character cell reads whole";
}

TEST_F(OLEDBTest, InjectedFailuresEndWithTheirCode)
{
    // The cases follow the order in which connecting, executing and fetching reach these calls.
    // 0x8000ffff is E_UNEXPECTED, so each message proves both the step that failed and that its
    // code came through unchanged.
    const struct {
        const wchar_t* pCall;
        const TCHAR* pMessage;
    } kCases[] = {
        {L"SetProperties", TEXT("Unable to set properties: 0x8000ffff")},
        {L"Initialize", TEXT("Unable to initialize data source object: 0x8000ffff")},
        {L"CreateSession", TEXT("Unable to retrieve IDBCreateCommand interface: 0x8000ffff")},
        {L"CreateCommand", TEXT("Unable to retrieve ICommandText interface: 0x8000ffff")},
        {L"SetCommandText", TEXT("Unable to set command text: 0x8000ffff")},
        {L"Execute", TEXT("Unable to execute statement: 0x8000ffff")},
        {L"GetColumnInfo", TEXT("Unable to retrieve column info: 0x8000ffff")},
        {L"CreateAccessor", TEXT("Unable to create accessor handle: 0x8000ffff")},
        {L"GetNextRows", TEXT("Unable to retrieve rows: 0x8000ffff")},
        {L"GetData", TEXT("Unable to get data: 0x8000ffff")},
        {L"ReleaseRows", TEXT("Unable to release rows: 0x8000ffff")},
    };
    const QLXString tProvider = QLXOLEDBXLS::ProviderString(QLXOLEDBTestWorkbook(TEXT("oledb\\scores.xls")).c_str());
    for (const auto& r : kCases) {
        // This clears the failure of the previous case; otherwise an earlier call would fail first
        // and hide the one under test.
        QLXOLEDBTestProvider::Reset();
        const QLXString t = QLXOLEDBTestThrown([&] {
            QLXOLEDBODBC db;
            db.Connect();
            // The failure is set after Connect because the first call in the table, SetProperties,
            // is made inside ConnectDriver.
            QLXOLEDBTestProvider::Fail(r.pCall, E_UNEXPECTED, L"injected");
            db.ConnectDriver(tProvider.c_str());
            std::unique_ptr<QLXOLEDBStmt> p(db.Execute(TEXT("SELECT * FROM [scores$]")));
            // A single Fetch has to reach GetNextRows, GetData and ReleaseRows, as the last cases
            // get no other call. When it throws, the statement is destroyed before the connection.
            p->Fetch();
        });
        EXPECT_EQ(t, r.pMessage) << QLXTestNarrow(QLXStringFromW(r.pCall));
    }
    // The provider's own text of a failed schema rowset is shown before the code is thrown.
    QLXOLEDBTestProvider::Reset();
    auto db = Open(TEXT("oledb\\scores.xls"));
    // The failure is set only after the connection is open, so that it strikes the schema request
    // and nothing before it.
    QLXOLEDBTestProvider::Fail(L"GetRowset", E_FAIL, L"Workbook locked by another user");
    QLXTestBoxes boxes;
    EXPECT_EQ(QLXOLEDBTestThrown([&] { delete db->Schema(TEXT("COLUMNS")); }), TEXT("Unable to get schema rowset: 0x80004005"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].tText, TEXT("QLXOLEDB::Schema(): Workbook locked by another user"));
    // Releasing the accessor and uninitializing fail quietly in the destructors.
    QLXOLEDBTestProvider::Reset();
    std::unique_ptr<QLXOLEDBStmt> p(db->Execute(TEXT("SELECT * FROM [scores$]")));
    // The statement must exist before this failure is set, as the accessor is released when it is
    // destroyed.
    QLXOLEDBTestProvider::Fail(L"ReleaseAccessor", E_FAIL, L"injected");
    EXPECT_EQ(QLXOLEDBTestThrown([&] { p.reset(); }), TEXT(""));
    QLXOLEDBTestProvider::Fail(L"Uninitialize", E_FAIL, L"injected");
    // The connection goes last, after its statement. An exception leaving a destructor would end
    // the process, so the errors have to be swallowed there.
    EXPECT_EQ(QLXOLEDBTestThrown([&] { db.reset(); }), TEXT(""));
    // The one box is still that of the schema failure: the two destructors have shown nothing.
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(OLEDBTest, ConnectWithoutTheProviderAnswersFalseSilently)
{
    QLXTestBoxes boxes;
    {
        QLXOLEDBTestProvider::Absent(true);
        QLXOLEDBODBC db;
        EXPECT_FALSE(db.Connect());
        // Without a successful Connect there is no data source object, and ConnectDriver throws
        // that condition before it looks at the string.
        EXPECT_EQ(QLXOLEDBTestThrown([&] { db.ConnectDriver(TEXT("DBQ=x;")); }), TEXT("pIDBInitialize==NULL"));
        QLXOLEDBTestProvider::Absent(false);
        EXPECT_TRUE(db.Connect()) << "a failed Connect leaves the object unconnected";
        // A second Connect on a connected object throws and does not answer false; false is kept
        // for a provider that is not there.
        EXPECT_EQ(QLXOLEDBTestThrown([&] { db.Connect(); }), TEXT("bConnected"));
    }
    EXPECT_EQ(boxes.Count(), 0u);
    // A data source by name, with its user and password, without prompting.
    QLXOLEDBODBC db;
    db.Connect();
    // Connect without arguments makes the data source object, and this form then opens a named
    // source on it. Initializing fails with E_FAIL, but the properties were set before that and
    // can still be checked.
    EXPECT_EQ(QLXOLEDBTestThrown([&] { db.Connect(TEXT("Grades"), TEXT("ann"), TEXT("pw")); }),
              TEXT("Unable to initialize data source object: 0x80004005"));
    // The vectors are compared in order, so the sequence of the properties counts too. The prompt
    // value 4 is DBPROMPT_NOPROMPT.
    const std::vector<std::pair<DBPROPID, std::wstring>> vExpect = {
        {DBPROP_INIT_PROMPT, L"4"}, {DBPROP_AUTH_USERID, L"ann"}, {DBPROP_AUTH_PASSWORD, L"pw"},
        {DBPROP_INIT_DATASOURCE, L"Grades"}};
    EXPECT_EQ(QLXOLEDBTestProvider::Properties(), vExpect);
}

TEST_F(OLEDBTest, DebugWritesRowsAndColumnsToTheTraceFile)
{
    QLXTestTempDir dir;
    const QLXString tTrace = dir / TEXT("trace.txt");
    {
        auto db = Open(TEXT("oledb\\scores.xls"));
        db->File(tTrace.c_str());
        // A trace file is already open, so naming one again throws, even with the same path.
        EXPECT_EQ(QLXOLEDBTestThrown([&] { db->File(tTrace.c_str()); }), TEXT("pFile!=NULL"));
        // The call answers false although debugging is on afterwards, so its result must not be
        // taken for success or failure.
        EXPECT_FALSE(db->Debug(true));
        EXPECT_TRUE(db->IsDebug());
        std::unique_ptr<QLXOLEDBStmt> p(db->Execute(TEXT("SELECT [F1], [F2] FROM [scores$]")));
        // Debug writes the values of the current row, so a row has to be fetched first. The end of
        // this block destroys the statement and then the connection before the file is read.
        ASSERT_TRUE(p->Fetch());
        p->Debug();
        p->DebugColumns();
    }
    const std::string tBytes = QLXTestReadFile(tTrace);
    ASSERT_GE(tBytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16. The size check above keeps the later
    // subtraction of 2 from wrapping around.
    ASSERT_EQ(tBytes.substr(0, 2), std::string("\xFF\xFE", 2));
    // The text starts after the two bytes of the mark, and the length is halved because a wchar_t
    // has two bytes on Windows.
    std::wstring w(reinterpret_cast<const wchar_t*>(tBytes.data() + 2), (tBytes.size() - 2) / 2);
    EXPECT_NE(w.find(L"QLXOLEDBStmt::Debug(): F1(DBTYPE_WSTR)=Ann;F2(DBTYPE_R8)=3;\r\n"), std::wstring::npos);
    EXPECT_NE(w.find(L"F2\r\n  Ordinal:   2\r\n"), std::wstring::npos);
    EXPECT_NE(w.find(L"  Type:      DBTYPE_R8\r\n  Precision: 15\r\n"), std::wstring::npos);
}

} // namespace
