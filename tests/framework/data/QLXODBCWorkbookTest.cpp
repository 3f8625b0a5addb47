// The ODBC classes over the workbook driver of the project's odbcinst.ini
// ("Microsoft Excel Driver (*.xls)", platform/odbc) and the LibreOffice-made
// workbook of the tests (xls/workbook.xls beside the test executables):
// catalogs, columns and their types, rows, and the diagnostics of a
// workbook or a sheet that is not there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/data/QLXODBC.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// The workbook's Windows path without ".xls", as the connection names it.
QLXString WorkbookBase(const TCHAR* pName)
{
    // The path is resolved against the current directory, so the tests must run where the xls
    // folder lies. The zeroed buffer reads as an empty string if the call writes nothing.
    TCHAR a[MAX_PATH] = {};
    ::GetFullPathName((QLXString(TEXT("xls\\")) + pName).c_str(), MAX_PATH, a, nullptr);
    return a;
}

// The braces around the DBQ value keep the path in one piece even if it holds a semicolon. The
// base carries no extension, and the missing-file test below shows the driver naming it with
// ".xls".
QLXString Connection(const QLXString& tBase)
{
    return TEXT("DRIVER={Microsoft Excel Driver (*.xls)};ReadOnly=False;FIRSTROWHASNAMES=TRUE;DRIVERID=790;DBQ={") +
           tBase + TEXT("};");
}

// The message of the error an action throws, empty when it throws none.
QLXString Thrown(const std::function<void()>& fAction)
{
    try {
        fAction();
    } catch (QLXError* pError) {
        // The error is thrown as a pointer and the catcher owns it, so the text goes into a string
        // of its own before the delete.
        QLXString t = pError->Message();
        delete pError;
        return t;
    }
    return QLXString();
}

TEST(ODBCWorkbook, CatalogsColumnsTypesAndRows)
{
    const QLXString tBase = WorkbookBase(TEXT("workbook"));
    QLXODBC db;
    db.Connect();
    db.ConnectDriver(Connection(tBase).c_str());
    {
        // The catalog list has exactly one row, the workbook itself, so the second Fetch must
        // answer false.
        std::unique_ptr<QLXODBCStmt> p(db.Tables());
        ASSERT_TRUE(p->Fetch());
        EXPECT_EQ(p->Col(TEXT("TABLE_CAT"))->ValueString(), tBase);
        EXPECT_FALSE(p->Fetch());
    }
    std::unique_ptr<QLXODBCStmt> p(db.Execute(TEXT("SELECT * FROM [Tasks$];")));
    struct Column {
        const TCHAR* pName;
        int iType;
    } columns[] = {{TEXT("Type"), SQL_WVARCHAR}, {TEXT("Text"), SQL_WVARCHAR}, {TEXT("RefId"), SQL_DOUBLE},
                   {TEXT("Hours"), SQL_DOUBLE}};
    ASSERT_EQ(p->Columns(), std::size(columns));
    for (size_t i = 0; i < std::size(columns); i++) {
        EXPECT_EQ(QLXString(p->Col(static_cast<int>(i))->Name()), columns[i].pName);
        EXPECT_EQ(p->Col(static_cast<int>(i))->Type(), columns[i].iType) << QLXTestNarrow(columns[i].pName);
    }
    // This compares pointers: a lookup by name must give the same column object as index 2, not an
    // equal copy.
    EXPECT_EQ(p->Col(TEXT("refid")), p->Col(2)) << "columns are found in any case";
    std::vector<QLXString> vRows;
    while (p->Fetch()) {
        QLXString t;
        for (size_t i = 0; i < p->Columns(); i++) {
            QLXODBCCol* c = p->Col(static_cast<int>(i));
            // NULL is told by the length indicator and not by the text, so an empty text would not
            // show as "-".
            QLXString v = c->Length() == SQL_NULL_DATA ? QLXString(TEXT("-")) : c->ValueString();
            if (v.size() > 20)
                v = QLXStringFormat(32, TEXT("<%u chars>"), static_cast<unsigned>(v.size()));
            t += (i != 0 ? TEXT("|") : TEXT("")) + v;
        }
        vRows.push_back(t);
    }
    // The row of four NULLs counts as a row and does not end the fetch; the row after it must
    // still arrive.
    const std::vector<QLXString> vExpect = {
        TEXT("TP|Framing|101.000000|2.500000"), TEXT("PE|Walls|102.000000|-"),
        TEXT("MC|<5000 chars>|103.000000|4.000000"), TEXT("-|-|-|-"),
        TEXT("MC|Studs \x00e9|104.000000|5.000000")};
    EXPECT_EQ(vRows, vExpect);
    // Both statements are released by hand because their pointers would otherwise free them only
    // after Disconnect.
    p.reset();
    std::unique_ptr<QLXODBCStmt> pOther(db.Execute(TEXT("select * from [other SHEET$]")));
    ASSERT_TRUE(pOther->Fetch());
    EXPECT_EQ(pOther->Col(TEXT("Count"))->Type(), SQL_WVARCHAR) << "numbers and texts: a text column";
    EXPECT_EQ(pOther->Col(TEXT("Count"))->ValueString(), TEXT("-7"));
    pOther.reset();
    db.Disconnect();
}

TEST(ODBCWorkbook, WhatIsNotThereGivesDiagnostics)
{
    {
        QLXODBC db;
        db.Connect();
        // If nothing were thrown, t would be empty and both searches would fail. 08001 is the
        // SQLSTATE for a connection that cannot be made.
        const QLXString t = Thrown([&] { db.ConnectDriver(Connection(WorkbookBase(TEXT("missing"))).c_str()); });
        EXPECT_NE(t.find(TEXT("08001")), QLXString::npos) << QLXTestNarrow(t);
        EXPECT_NE(t.find(TEXT("missing.xls")), QLXString::npos) << QLXTestNarrow(t);
    }
    QLXODBC db;
    db.Connect();
    db.ConnectDriver(Connection(WorkbookBase(TEXT("workbook"))).c_str());
    // In the second statement "]]" stands for one bracket inside the name, so the whole text asks
    // for a single sheet called "Tasks$]; DROP x$" and gives the same 42S02 as any absent table.
    // DELETE is refused with 42000 although the connection string says ReadOnly=False.
    const TCHAR* aStatements[] = {TEXT("SELECT * FROM [Nothing$];"), TEXT("SELECT * FROM [Tasks$]]; DROP x$];"),
                                  TEXT("DELETE FROM [Tasks$]")};
    const TCHAR* aStates[] = {TEXT("42S02"), TEXT("42S02"), TEXT("42000")};
    for (size_t i = 0; i < std::size(aStatements); i++) {
        // The delete frees the statement should Execute succeed against expectation. All three run
        // on one connection, so an error must leave it usable.
        const QLXString t = Thrown([&] { delete db.Execute(aStatements[i]); });
        EXPECT_NE(t.find(aStates[i]), QLXString::npos) << QLXTestNarrow(t);
    }
    db.Disconnect();
}

} // namespace
