// The OLE DB workbook reader: column letters, column lists, and
// the reader over the workbook provider of the tests with the workbooks
// LibreOffice made from oledb/*.csv (scores: four columns, wide: 28).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXOLEDBXLS.h"
#include "framework/files/QLXWinFile.h"
#include "platform/oledb/QLXOLEDBProvider.h"
#include "tests/framework/data/QLXOLEDBTestSupport.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// A map as "letters=field letters=field ...".
QLXString XLSMapText(const QLXOLEDBXLSColumnMap& m)
{
    // The blank goes in front of every entry but the first, so an empty map gives an empty text,
    // which is what the malformed column lists below are compared with.
    QLXString t;
    for (const auto& r : m)
        t += (t.empty() ? TEXT("") : TEXT(" ")) + r.first + TEXT("=") + r.second;
    return t;
}

TEST(OLEDBXLSLetters, NamesAndNumbers)
{
    // Letters count as digits of a base-26 number without a zero: IV is 9*26 + 22 = 256 and AAA is
    // 676 + 26 + 1 = 703. Small letters count like capitals, and the empty name gives 0.
    const struct {
        const TCHAR* pLetters;
        int iValue;
    } kCases[] = {{TEXT("A"), 1},     {TEXT("Z"), 26},    {TEXT("AA"), 27},      {TEXT("AZ"), 52},
                  {TEXT("BA"), 53},   {TEXT("IV"), 256},  {TEXT("ZZ"), 702},     {TEXT("AAA"), 703},
                  {TEXT("iv"), 256},  {TEXT("aZ"), 52},   {TEXT("ZZZZZZ"), 321272406}, {TEXT(""), 0}};
    for (const auto& r : kCases) {
        EXPECT_EQ(QLXOLEDBXLSStmt::NameToInt(r.pLetters), r.iValue) << QLXTestNarrow(r.pLetters);
        QLXString tUpper = r.pLetters;
        QLXStringUpper(tUpper);
        if (r.iValue > 0) {
            EXPECT_EQ(QLXOLEDBXLSStmt::IntToName(r.iValue), tUpper);
        }
    }
    // Up to ZZZ there are 26 + 676 + 17576 = 18278 names, so the round trip also reaches into the
    // four-letter ones. ASSERT stops at the first number that fails instead of repeating the
    // failure.
    for (int i = 1; i <= 20000; ++i)
        ASSERT_EQ(QLXOLEDBXLSStmt::NameToInt(QLXOLEDBXLSStmt::IntToName(i).c_str()), i);
    EXPECT_EQ(QLXOLEDBXLSStmt::IntToName(321272406), TEXT("ZZZZZZ"));
    // Digits, other signs, a seventh letter and letters outside A to Z are refused alike, with the
    // whole name in the message.
    for (const TCHAR* p : {TEXT("A1"), TEXT("A-B"), TEXT("ABCDEFG"), TEXT("\x00c4")})
        EXPECT_EQ(QLXOLEDBTestThrown([&] { QLXOLEDBXLSStmt::NameToInt(p); }), QLXString(TEXT("Unexpected Illegal Name: ")) + p);
    EXPECT_EQ(QLXOLEDBTestThrown([] { QLXOLEDBXLSStmt::IntToName(0); }), TEXT("iValue==0"));
    EXPECT_EQ(QLXOLEDBTestThrown([] { QLXOLEDBXLSStmt::IntToName(321272407); }), TEXT("Unexpected Illegal Name: AAAAAAA"));
    EXPECT_TRUE(QLXOLEDBXLSStmt::IsName(TEXT("")));
    EXPECT_FALSE(QLXOLEDBXLSStmt::IsName(TEXT("A_")));
    EXPECT_TRUE(QLXOLEDBXLSStmt::IsIdentifier(TEXT("a_1")));
    EXPECT_FALSE(QLXOLEDBXLSStmt::IsIdentifier(TEXT("1a")));
    EXPECT_FALSE(QLXOLEDBXLSStmt::IsIdentifier(TEXT("")));
}

TEST(OLEDBXLSLetters, ColumnListsWithoutASheet)
{
    // Commas and white space both part entries, and white space may follow a comma, but a comma
    // without an entry before and after it fails. In "A ,B" the blank has already ended the A, so
    // the comma stands alone. A range that runs backwards is well formed and adds nothing.
    const struct {
        const TCHAR* pSpec;
        bool bWellFormed;
        const TCHAR* pMap;
    } kCases[] = {
        {TEXT("A, C-E"), true, TEXT("A=F1 C=F3 D=F4 E=F5")},
        {TEXT("B AA"), true, TEXT("AA=F27 B=F2")},
        {TEXT("\tA \x00a0 b"), true, TEXT("A=F1 b=F2")},
        {TEXT("A,A,B-A"), true, TEXT("A=F1")},
        {TEXT("E-C"), true, TEXT("")},
        {TEXT("   "), true, TEXT("")},
        {TEXT(""), true, TEXT("")},
        {TEXT(",A"), false, TEXT("")},
        {TEXT("A,"), false, TEXT("")},
        {TEXT("A, "), false, TEXT("")},
        {TEXT("A,,B"), false, TEXT("")},
        {TEXT("A ,B"), false, TEXT("")},
        {TEXT("A-"), false, TEXT("")},
        {TEXT("A-B-C"), false, TEXT("")},
        {TEXT("A1"), false, TEXT("")},
        {TEXT("*"), false, TEXT("")},
    };
    for (const auto& r : kCases) {
        // Without a sheet to look in, the field is F and the number of the letters, as in AA=F27.
        QLXOLEDBXLSColumnMap m;
        EXPECT_EQ(QLXOLEDBXLSStmt::ParseColumnSpec(nullptr, m, r.pSpec, nullptr), r.bWellFormed)
            << QLXTestNarrow(r.pSpec);
        EXPECT_EQ(XLSMapText(m), r.pMap) << QLXTestNarrow(r.pSpec);
    }
    // The map starts with an entry so that a list failing halfway, after its A, can be seen to add
    // nothing and remove nothing.
    QLXOLEDBXLSColumnMap m = {{TEXT("Z"), TEXT("kept")}};
    EXPECT_FALSE(QLXOLEDBXLSStmt::ParseColumnSpec(nullptr, m, TEXT("A,,B"), nullptr));
    EXPECT_EQ(XLSMapText(m), TEXT("Z=kept")) << "a failed column list leaves the map as it was";
    // The start of this range is empty and so counts as 0; the message is the one IntToName(0)
    // gives. This list and the next throw, where the malformed ones above only return false.
    EXPECT_EQ(QLXOLEDBTestThrown([&] { QLXOLEDBXLSStmt::ParseColumnSpec(nullptr, m, TEXT("-B"), nullptr); }),
              TEXT("iValue==0"));
    EXPECT_EQ(QLXOLEDBTestThrown([&] { QLXOLEDBXLSStmt::ParseColumnSpec(nullptr, m, TEXT("ABCDEFG"), nullptr); }),
              TEXT("Unexpected Illegal Name: ABCDEFG"));
}

using OLEDBXLSTest = QLXOLEDBProviderTest;

TEST_F(OLEDBXLSTest, OpensSheetsAndTheirColumns)
{
    ::DeleteFile(TEXT("qlxoledbxlstest.txt"));
    QLXOLEDBXLS x(QLXOLEDBTestWorkbook(TEXT("oledb\\scores.xls")).c_str());
    x.Open();
    EXPECT_TRUE(QLXTestFileExists(TEXT("qlxoledbxlstest.txt"))) << "the diagnostic step of Open";
    std::set<QLXString> sSheets;
    x.Worksheets(sSheets);
    EXPECT_EQ(sSheets, std::set<QLXString>{TEXT("scores$")});
    ASSERT_EQ(x.ColInfoTable().count(TEXT("scores$")), 1u);
    // v refers into the table x holds, which Close empties, so it must not be used after Close.
    const QLXOLEDBXLSColInfos& v = x.ColInfoTable().at(TEXT("scores$"));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3].tSheet, TEXT("scores$"));
    EXPECT_EQ(v[3].tName, TEXT("F4"));
    EXPECT_EQ(v[3].iPosition, 4);
    // The old entry shows that ColumnNames replaces the list. For an unknown sheet it returns
    // false and leaves the list empty, where AddAllColumnNames and FindColName throw.
    QLXStrings vNames = {TEXT("old")};
    EXPECT_TRUE(x.ColumnNames(vNames, TEXT("scores$")));
    EXPECT_EQ(vNames, (QLXStrings{TEXT("A"), TEXT("B"), TEXT("C"), TEXT("D")}));
    EXPECT_FALSE(x.ColumnNames(vNames, TEXT("nothing$")));
    EXPECT_TRUE(vNames.empty());
    EXPECT_EQ(QLXOLEDBTestThrown([&] { x.AddAllColumnNames(vNames, TEXT("nothing$")); }),
              TEXT("Unable to find worksheet: 'nothing$'"));
    EXPECT_EQ(x.FindColName(TEXT("c"), TEXT("scores$")), TEXT("F3"));
    EXPECT_EQ(QLXOLEDBTestThrown([&] { x.FindColName(TEXT("Z"), TEXT("scores$")); }), TEXT("Column Name Not Found: 26, 'Z'"));
    EXPECT_EQ(QLXOLEDBTestThrown([&] { x.FindColName(TEXT("A"), TEXT("nothing$")); }),
              TEXT("Unable to Find ColInfoTable for worksheet: 'nothing$'"));
    x.Close();
    EXPECT_TRUE(x.ColInfoTable().empty());
}

TEST_F(OLEDBXLSTest, QueriesByLetters)
{
    QLXOLEDBXLS x(QLXOLEDBTestWorkbook(TEXT("oledb\\scores.xls")).c_str());
    x.Open();
    {
        // The caller owns the statement. The block ends it before the next query and before x
        // goes, and TearDown fails if a provider object is still live.
        std::unique_ptr<QLXOLEDBXLSStmt> p(x.Columns(TEXT("scores$"), TEXT("*")));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(QLXOLEDBTestProvider::LastCommand(), L"SELECT [F1], [F2], [F3], [F4] FROM [scores$];");
        EXPECT_EQ(p->ColumnCount(), 4);
        EXPECT_FALSE(p->HasBookmark());
        ASSERT_TRUE(p->Fetch());
        EXPECT_EQ(p->Col(TEXT("D"))->ValueString(), TEXT("x"));
        EXPECT_EQ(p->Col(TEXT("C"))->ValueString(), TEXT("0.250000"));
        // A letter outside the query gives null, not an error, so the result needs a check before
        // use.
        EXPECT_EQ(p->Col(TEXT("E")), nullptr);
        EXPECT_EQ(p->Col(TEXT("d")), nullptr) << "letters as the column list gave them";
        ASSERT_TRUE(p->Fetch());
        EXPECT_TRUE(p->Col(TEXT("B"))->IsNull());
    }
    {
        std::unique_ptr<QLXOLEDBXLSStmt> p(x.Columns(TEXT("scores$"), TEXT("d a-b")));
        ASSERT_NE(p, nullptr);
        // A range gives upper-case letters; the map orders them before "d".
        EXPECT_EQ(QLXOLEDBTestProvider::LastCommand(), L"SELECT [F1], [F2], [F4] FROM [scores$];");
        ASSERT_TRUE(p->Fetch());
        // The cast picks the overload by position; a plain 0 could also be a null pointer to
        // letters.
        EXPECT_EQ(p->Col(static_cast<size_t>(0))->ValueString(), TEXT("Ann"));
        EXPECT_EQ(p->Col(TEXT("d"))->ValueString(), TEXT("x"));
        EXPECT_EQ(p->Col(TEXT("B"))->ValueString(), TEXT("3"));
        // The range was written a-b but is stored as A and B, so the small letter finds nothing.
        EXPECT_EQ(p->Col(TEXT("a")), nullptr);
    }
    // Malformed lists and well-formed ones that name no column both give null instead of a
    // statement.
    for (const TCHAR* pSpec : {TEXT("A,,B"), TEXT("  "), TEXT("C-A"), TEXT("A-")})
        EXPECT_EQ(x.Columns(TEXT("scores$"), pSpec), nullptr) << QLXTestNarrow(pSpec);
    EXPECT_EQ(QLXOLEDBTestThrown([&] { delete x.Columns(TEXT("scores$"), TEXT("E")); }), TEXT("Column Name Not Found: 5, 'E'"));
}

TEST_F(OLEDBXLSTest, MapOrderPutsAABeforeB)
{
    QLXOLEDBXLS x(QLXOLEDBTestWorkbook(TEXT("oledb\\wide.xls")).c_str());
    x.Open();
    std::unique_ptr<QLXOLEDBXLSStmt> p(x.Columns(TEXT("wide$"), TEXT("B, AA")));
    ASSERT_NE(p, nullptr);
    // The map sorts its keys as text, so AA comes before B and the query asks for F27 first,
    // whatever the order in the list. Reading by letter is not affected, but reading by position
    // would be.
    EXPECT_EQ(QLXOLEDBTestProvider::LastCommand(), L"SELECT [F27], [F2] FROM [wide$];");
    ASSERT_TRUE(p->Fetch());
    EXPECT_EQ(p->Col(TEXT("AA"))->ValueString(), TEXT("27"));
    EXPECT_EQ(p->Col(TEXT("B"))->ValueString(), TEXT("2"));
    EXPECT_FALSE(p->Fetch());
    QLXStrings vNames;
    x.AddAllColumnNames(vNames, TEXT("wide$"));
    ASSERT_EQ(vNames.size(), 28u);
    EXPECT_EQ(vNames[27], TEXT("AB"));
}

TEST_F(OLEDBXLSTest, DumpsWriteTheirText)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("dump.txt");
    QLXOLEDBXLS x(QLXOLEDBTestWorkbook(TEXT("oledb\\scores.xls")).c_str());
    x.Open();
    QLXTestBoxes boxes;
    {
        QLXWinFile f;
        f.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        f.WriteUnicodeBOM();
        x.DumpColInfoTable(&f, TEXT("scores$"), x.ColInfoTable().at(TEXT("scores$")));
        x.DumpColumnSpec(&f, TEXT("A, C-D"));
        x.DumpColumnSpec(&f, TEXT("A,"));
        x.DumpSchema(&f, TEXT("Catalogs"), 0, nullptr);
        x.DumpSchema(&f, TEXT("Indexes"), 0, nullptr);
        f.Close();
    }
    EXPECT_EQ(boxes.Count(), 1u) << "the failed dump's error is shown once";
    const std::string tBytes = QLXTestReadFile(tPath);
    // Skips the two bytes of the byte-order mark and takes the rest as UTF-16, two bytes to a
    // wchar_t on Windows.
    const std::wstring w(reinterpret_cast<const wchar_t*>(tBytes.data() + 2), (tBytes.size() - 2) / 2);
    // Only fragments are looked for, so the text between them, such as the other columns of the
    // catalogue schema, is left open.
    for (const wchar_t* p : {L"scores$\r\nscores$[0] 1, 'F1'\r\n", L"scores$[3] 4, 'F4'\r\n",
                             L"String: 'A, C-D'\r\n  A->F1\r\n  C->F3\r\n  D->F4\r\n\r\n",
                             L"String: 'A,'\r\n  Error\r\n\r\n", L"Schema: Catalogs\r\nCATALOG_NAME, ",
                             L"  DESCRIPTION, \r\n\r\n", L"Schema: Indexes\r\n  Unsupported\r\n\r\n"})
        EXPECT_NE(w.find(p), std::wstring::npos) << QLXTestNarrow(QLXStringFromW(p));
}

} // namespace
