// The spreadsheet automation classes and the worksheet statement over the
// automation stand-in (platform/xlauto), on a workbook LibreOffice made from
// tests/framework/data/xlauto/sheets.fods: "First" (a heading row with a
// duplicate and an untrimmed heading, then rows 2 to 8 in columns A to D),
// "Heading" (row 1 only) and "Empty".
#include <gtest/gtest.h>

#include <oleauto.h>

#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXExcel.h"
#include "framework/data/QLXExcelData.h"
#include "framework/files/QLXWinFile.h"
#include "tests/framework/data/QLXColumnLetterTable.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Relative names resolve against the directory the tests run in, so the xlauto and xlauto-fixtures
// folders must be found from there.
QLXString Here(const TCHAR* pRelative)
{
    return QLXWinFile::GetFullPathNameEx(pRelative);
}

// Converts into a second VARIANT, so the caller's value keeps its type. A value that has no text
// form gives "(no text)", which a failed comparison then shows.
QLXString Text(const VARIANT& v)
{
    VARIANT t;
    ::VariantInit(&t);
    if (FAILED(::VariantChangeType(&t, const_cast<VARIANT*>(&v), 0, VT_BSTR)))
        return TEXT("(no text)");
    // The length comes from the BSTR's own count, so a NUL inside the text does not cut it short.
    const QLXString s = QLXStringFromW(std::wstring(t.bstrVal, ::SysStringLen(t.bstrVal)));
    ::VariantClear(&t);
    return s;
}

// The VARIANT owns the new BSTR, so the caller has to end it with VariantClear.
VARIANT TextValue(const TCHAR* p)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(QLXStringToW(p).c_str());
    return v;
}

class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SUCCEEDED also lets S_FALSE through (COM already initialized on this thread); that
        // result needs the CoUninitialize in TearDown just as S_OK does.
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        tServer = Here(TEXT("xlauto\\QLXXLAUTO.DLL"));
        // The pointer handed over points into tServer. As a member, tServer outlives TearDown,
        // where the previous setting is put back.
        pPrevious = QLXExcelServerSet(tServer.c_str());
        tBook = Here(TEXT("xlauto-fixtures\\sheets.xls"));
        ::SetEnvironmentVariableA("QLX_XLAUTO_LOG", QLXTestNarrow(tLog.Path() + TEXT("\\calls.log")).c_str());
    }
    void TearDown() override
    {
        ::SetEnvironmentVariableA("QLX_XLAUTO_LOG", nullptr);
        QLXExcelServerSet(pPrevious);
        ::CoUninitialize();
    }
    // Until the server has logged a call there may be no file; that reads as an empty log, so a
    // search in it simply finds nothing.
    std::string Log() const
    {
        const QLXString t = tLog.Path() + TEXT("\\calls.log");
        return QLXTestFileExists(t) ? QLXTestReadFile(t) : std::string();
    }

    QLXTestTempDir tLog;
    QLXString tServer;
    QLXString tBook;
    const TCHAR* pPrevious = nullptr;
};

TEST(ExcelColumnsTest, LettersAndNumbersBothWays)
{
    // The letters are digits from 1 to 26 with no zero, which is why Z (26) is followed by AA:
    // 1*26 + 1 = 27. In the same way ZZ is 26*26 + 26 = 702 and AAA is 676 + 26 + 1 = 703.
    for (const auto& c : qlxcolumnletters::kCases) {
        EXPECT_EQ(c.pLetters, QLXExcelPrivate::IntToName(c.iNumber)) << c.iNumber;
        EXPECT_EQ(c.iNumber, QLXExcelPrivate::NameToInt(c.pLetters)) << c.iNumber;
    }
    // Lower case counts like upper case: i is 9 and v is 22, so 9*26 + 22 = 256.
    EXPECT_EQ(256, QLXExcelPrivate::NameToInt(TEXT("iv")));
    // The two directions do not mirror each other at zero: an empty name gives 0, but 0 has no
    // name and raises.
    EXPECT_EQ(0, QLXExcelPrivate::NameToInt(TEXT("")));
    EXPECT_EQ(TEXT("QLXExcelPrivate::IntToName()|iValue==0"),
              QLXTestThrown([] { QLXExcelPrivate::IntToName(0); }));
    EXPECT_EQ(TEXT("QLXExcelPrivate::NameToInt()|Unexpected Illegal Name: A1"),
              QLXTestThrown([] { QLXExcelPrivate::NameToInt(TEXT("A1")); }));
    // Seven letters would pass the range of a column number: not a name.
    EXPECT_EQ(TEXT("QLXExcelPrivate::NameToInt()|Unexpected Illegal Name: AAAAAAA"),
              QLXTestThrown([] { QLXExcelPrivate::NameToInt(TEXT("AAAAAAA")); }));
    EXPECT_TRUE(QLXExcelPrivate::IsColumnName(TEXT("")));
    // Six letters end at 321272406, which fits a 32-bit long; seven could reach 8353082582, which
    // does not.
    EXPECT_TRUE(QLXExcelPrivate::IsColumnName(TEXT("ZZZZZZ")));
    EXPECT_FALSE(QLXExcelPrivate::IsColumnName(TEXT("AAAAAAA")));
    EXPECT_FALSE(QLXExcelPrivate::IsColumnName(TEXT("A1")));
}

TEST_F(ExcelTest, AStartThatFailsNamesTheResult)
{
    QLXExcelServerSet(TEXT("Z:\\nowhere\\QLXXLAUTO.DLL"));
    // The constructor itself starts the server, so creating the object is enough to raise the
    // error.
    const QLXTestError e = QLXTestCatch([] { QLXExcel o; });
    EXPECT_EQ(TEXT("QLXExcelPrivate::QLXExcelPrivate()"), e.tLocation);
    // rfind with position 0 is a starts-with test. Only the 0x8007 part, which marks a wrapped
    // Win32 error, is fixed here; the error code after it is left open.
    EXPECT_EQ(0, e.tMessage.rfind(TEXT("Unable to create Excel Instance: 0x8007"), 0)) << e.tMessage;
}

// The program's own path: the class through its program id, entered in the
// prefix's registry by the stand-in's own registration.
TEST_F(ExcelTest, TheProgramIdFindsTheRegisteredServer)
{
    // The test loads the DLL itself to reach its two registration exports, and keeps it loaded
    // until the second of them has run.
    HMODULE h = ::LoadLibrary(tServer.c_str());
    ASSERT_NE(nullptr, h);
    using RegisterFn = HRESULT(WINAPI*)();
    auto pRegister = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(::GetProcAddress(h, "DllRegisterServer")));
    ASSERT_NE(nullptr, pRegister);
    ASSERT_EQ(S_OK, pRegister());
    // With no server path set, the constructor goes by the program id, so the registration above
    // has to come first.
    QLXExcelServerSet(nullptr);
    // A trial start: should the registration not work, the test stops here with the error's text
    // instead of an exception from the block below.
    ASSERT_EQ(TEXT("(nothing thrown)"), QLXTestThrown([] { QLXExcel o; }));
    {
        // The block ends this object before the server is unregistered and the library is let go.
        QLXExcel o;
        o.Open(tBook.c_str(), nullptr);
        VARIANT v;
        ::VariantInit(&v);
        o.GetValue(v, TEXT("First"), 2, TEXT("D"));
        // A number cell arrives as a double, a type that holds nothing to free, so v needs no
        // VariantClear.
        EXPECT_EQ(VT_R8, v.vt);
        EXPECT_EQ(2.0, v.dblVal);
        o.Close();
    }
    auto pUnregister =
        reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(::GetProcAddress(h, "DllUnregisterServer")));
    ASSERT_NE(nullptr, pUnregister);
    EXPECT_EQ(S_OK, pUnregister());
    ::FreeLibrary(h);
    // 0x800401f3 is COM's "invalid class string": with the registration gone, the program id no
    // longer leads to a class.
    EXPECT_EQ(TEXT("QLXExcelPrivate::QLXExcelPrivate()|Unable to create Excel Instance: 0x800401f3"),
              QLXTestThrown([] { QLXExcel o; }));
}

TEST_F(ExcelTest, SheetsByExactNameFromTheFirstTabAndTheirRange)
{
    QLXExcel o;
    o.Open(tBook.c_str(), nullptr);
    // Another sheet active: the names still start at the first tab.
    IDispatch* pApp = o.Private()->Application();
    // The three VARIANTs each own a reference to the object they receive, released by the
    // VariantClear calls below. The test does not release pApp.
    VARIANT vSheet;
    ::VariantInit(&vSheet);
    VARIANT vBook;
    ::VariantInit(&vBook);
    ASSERT_EQ(S_OK, QLXExcel::Invoke(pApp, DISPATCH_PROPERTYGET, &vBook, L"ActiveWorkbook", ""));
    VARIANT vSheets;
    ::VariantInit(&vSheets);
    ASSERT_EQ(S_OK, QLXExcel::Invoke(vBook.pdispVal, DISPATCH_PROPERTYGET, &vSheets, L"Worksheets", ""));
    // The last text before the arguments describes them, one letter each: "s" stands for the sheet
    // name that follows, "" for no arguments.
    ASSERT_EQ(S_OK, QLXExcel::Invoke(vSheets.pdispVal, DISPATCH_PROPERTYGET, &vSheet, L"Item", "s", TEXT("Empty")));
    ASSERT_EQ(S_OK, QLXExcel::Invoke(vSheet.pdispVal, DISPATCH_METHOD, nullptr, L"Activate", ""));
    // The by-name call takes texts, 16-bit integers and VARIANTs only.
    EXPECT_EQ(E_INVALIDARG, QLXExcel::Invoke(vSheet.pdispVal, DISPATCH_METHOD, nullptr, L"Activate", "R", 1.0));
    // Setting a property needs a value, so a put with an empty argument description is refused as
    // well.
    EXPECT_EQ(E_INVALIDARG, QLXExcel::Invoke(pApp, DISPATCH_PROPERTYPUT, nullptr, L"Visible", ""));
    // The list of names ends with a null pointer, and aIds needs one place for each name before
    // it; the ids come back in the same order.
    const wchar_t* const aNames[] = {L"Workbooks", L"Visible", L"Quit", nullptr};
    DISPID aIds[3] = {};
    EXPECT_EQ(S_OK, QLXExcel::GetIDs(pApp, aNames, aIds));
    EXPECT_EQ(0x23C, aIds[0]);
    EXPECT_EQ(0x22E, aIds[1]);
    EXPECT_EQ(0x12E, aIds[2]);
    ::VariantClear(&vSheet);
    ::VariantClear(&vSheets);
    ::VariantClear(&vBook);

    QLXStrings v;
    o.SheetNames(v);
    EXPECT_EQ((QLXStrings{TEXT("First"), TEXT("Heading"), TEXT("Empty")}), v);
    // Sheet names are matched with their case, and a name without a match gives null, not an
    // exception.
    EXPECT_EQ(nullptr, o.Sheet(TEXT("first")));
    QLXExcelSheet* p = o.Sheet(TEXT("First"));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(TEXT("First"), p->Name());
    EXPECT_EQ(1, p->FirstColumn());
    // The used range and the sheet's limits are separate: the data end at column D and row 8,
    // while an .xls sheet has 256 columns and 65536 rows.
    EXPECT_EQ(4, p->LastUsedColumn());
    EXPECT_EQ(256, p->LastColumn());
    EXPECT_EQ(1, p->FirstRow());
    EXPECT_EQ(8, p->LastUsedRow());
    EXPECT_EQ(65536, p->LastRow());
    QLXExcelSheet* pEmpty = o.Sheet(TEXT("Empty"));
    ASSERT_NE(nullptr, pEmpty);
    // An empty sheet still reports one used row and one used column, so these numbers alone do not
    // show that a sheet holds data.
    EXPECT_EQ(1, pEmpty->LastUsedColumn());
    EXPECT_EQ(1, pEmpty->LastUsedRow());

    // The result is the state before the call: hidden at first, then visible because of this very
    // call.
    EXPECT_FALSE(o.Visible(true));
    EXPECT_TRUE(o.Visible(false));
}

TEST_F(ExcelTest, DeletingRowsFiveToSevenTakesExactlyThoseFromTheBottomUp)
{
    QLXExcel o;
    o.Open(tBook.c_str(), nullptr);
    QLXExcelSheet* p = o.Sheet(TEXT("First"));
    ASSERT_NE(nullptr, p);
    // Both ends are included. From the top down, deleting row 5 would move row 6 up to 5 and row 7
    // up to 6, so the next delete, of row 6, would take the old row 7 and leave the old row 6
    // standing.
    p->DeleteRows(5, 7);
    EXPECT_NE(std::string::npos, Log().find("delete row 7\ndelete row 6\ndelete row 5\n")) << Log();
    // What was row 8 has moved up by three to row 5, and row 6 is now blank.
    const TCHAR* const aLeft[] = {TEXT("Name"), TEXT("r2"), TEXT("r3"), TEXT("r4"), TEXT("r8"), TEXT("")};
    for (long r = 1; r <= 6; r++) {
        VARIANT v;
        ::VariantInit(&v);
        p->GetValue(v, r, TEXT("A"));
        // Row 6 has to be truly empty (VT_EMPTY); a cell that still holds something, even an empty
        // text, shows up as "stale".
        EXPECT_EQ(aLeft[r - 1], r == 6 ? (v.vt == VT_EMPTY ? TEXT("") : TEXT("stale")) : Text(v)) << r;
        ::VariantClear(&v);
    }
    // The range stays as measured when the workbook opened.
    EXPECT_EQ(8, p->LastUsedRow());
}

TEST_F(ExcelTest, WritesFormatsAndProtectionWithoutSavingOnClose)
{
    // The bytes of the file before any change, compared again once the object is gone.
    const std::string sBefore = QLXTestReadFile(tBook);
    {
        QLXExcel o;
        o.Open(tBook.c_str(), nullptr);
        QLXExcelSheet* p = o.Sheet(TEXT("First"));
        ASSERT_NE(nullptr, p);
        VARIANT t = TextValue(TEXT("written"));
        // Rows and columns count from 1, so this is B3. It is written through the sheet and read
        // through the workbook object, B4 the other way round, so both routes must reach the same
        // cells.
        p->SetValue(3, 2, t);
        o.SetValue(TEXT("First"), 4, 2, t);
        ::VariantClear(&t);
        VARIANT v;
        ::VariantInit(&v);
        o.GetValue(v, TEXT("First"), 3, 2);
        EXPECT_EQ(TEXT("written"), Text(v));
        p->GetValue(v, 4, TEXT("b"));
        EXPECT_EQ(TEXT("written"), Text(v));
        ::VariantClear(&v);

        p->SetRowFormat(2, TEXT("Arial"), true, 14, 48, true);
        // The last argument of the format calls chooses how the colour is expressed: with true it
        // is a palette index, as 48 goes in and comes out again. Index 15 set here is read below
        // with false and gives the colour value 0xC0C0C0.
        p->SetCellFormat(3, 1, TEXT("Times New Roman"), false, 9, 15, true);
        QLXString tFont;
        bool bBold = false;
        long iSize = 0;
        long iColour = 0;
        // Column 3 had no format of its own set, so what is read here comes from the row's format.
        p->GetCellFormat(2, 3, tFont, bBold, iSize, iColour, true);
        EXPECT_EQ(TEXT("Arial"), tFont);
        EXPECT_TRUE(bBold);
        EXPECT_EQ(14, iSize);
        EXPECT_EQ(48, iColour);
        p->GetCellFormat(3, 1, tFont, bBold, iSize, iColour, false);
        EXPECT_EQ(TEXT("Times New Roman"), tFont);
        EXPECT_FALSE(bBold);
        EXPECT_EQ(9, iSize);
        EXPECT_EQ(0xC0C0C0, iColour);

        EXPECT_FALSE(p->IsProtected());
        p->Protect();
        EXPECT_TRUE(p->IsProtected());
        t = TextValue(TEXT("refused"));
        const QLXTestError e = QLXTestCatch([&] { p->SetValue(2, 2, t); });
        ::VariantClear(&t);
        EXPECT_EQ(0x800A03ECu, e.iCode);
        EXPECT_EQ(0, e.tMessage.rfind(TEXT("Com Error: 0x800a03ec, The cell or chart"), 0)) << e.tMessage;
        // False does not mean failure here: the next line shows that the protection is gone.
        EXPECT_FALSE(p->Unprotect(TEXT("")));
        EXPECT_FALSE(p->IsProtected());

        // A sheet the workbook lacks: the server's refusal.
        EXPECT_EQ(DISP_E_BADINDEX, static_cast<HRESULT>(QLXTestCatch([&] {
                                       VARIANT x;
                                       ::VariantInit(&x);
                                       o.GetValue(x, TEXT("Nowhere"), 1, 1);
                                   }).iCode));
        // Close drops the changes made above without saving them or asking.
        o.Close();
        // Closed: the sheet map stays, the workbook is gone.
        EXPECT_NE(nullptr, o.Sheet(TEXT("First")));
        // With no workbook open the call fails with E_POINTER, so a sheet pointer from Sheet() is
        // no proof that its workbook is still open.
        EXPECT_EQ(static_cast<DWORD>(E_POINTER), QLXTestCatch([&] {
                                                     VARIANT x;
                                                     ::VariantInit(&x);
                                                     o.GetValue(x, TEXT("First"), 1, 1);
                                                 }).iCode);
    }
    EXPECT_EQ(sBefore, QLXTestReadFile(tBook));
    EXPECT_EQ(std::string::npos, Log().find("save")) << Log();
}

TEST_F(ExcelTest, AfterQuitTheExplicitCallsRaiseAndTheDestructionDoesNot)
{
    // Held by pointer so that the destruction can be run inside QLXTestCatch below.
    auto p = std::make_unique<QLXExcel>();
    p->Open(tBook.c_str(), nullptr);
    p->Quit();
    EXPECT_EQ(static_cast<DWORD>(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)),
              QLXTestCatch([&] { p->Close(); }).iCode);
    EXPECT_TRUE(QLXTestCatch([&] { p->Quit(); }).bThrown);
    // The server is already gone here. Destructors are noexcept by default, so an exception
    // leaving this one would end the whole process.
    EXPECT_FALSE(QLXTestCatch([&] { p.reset(); }).bThrown);
}

TEST_F(ExcelTest, ColumnListsOfASheet)
{
    QLXExcel o;
    o.Open(tBook.c_str(), nullptr);
    QLXExcelPrivate* p = o.Private();
    // vColumns is compared for valid lists only; what a refused list leaves in the vector is not
    // checked.
    struct Case {
        const TCHAR* pList;
        bool bValid;
        std::vector<long> vColumns;
    };
    // Commas or blanks separate entries, and order and duplicates are kept: "B,b , A" gives 2, 2,
    // 1. A range includes both ends, and a backward one is valid but yields nothing. A blank list
    // is valid, yet an empty entry beside a comma is not. "*" stands for the used columns.
    const Case kCases[] = {
        {TEXT(""), true, {}},
        {TEXT(" \t "), true, {}},
        {TEXT("A, C-E"), true, {1, 3, 4, 5}},
        {TEXT("E-C"), true, {}},
        {TEXT("A C"), true, {1, 3}},
        {TEXT("B,b , A"), true, {2, 2, 1}},
        {TEXT("*"), true, {1, 2, 3, 4}},
        {TEXT("A,"), false, {}},
        {TEXT("A, "), false, {}},
        {TEXT(",A"), false, {}},
        {TEXT("A,,B"), false, {}},
        {TEXT("C-"), false, {}},
        {TEXT("-C"), false, {}},
        {TEXT("A1"), false, {}},
        {TEXT("AAAAAAA"), false, {}},
    };
    for (const Case& c : kCases) {
        std::vector<long> v;
        EXPECT_EQ(c.bValid, p->ColumnList(v, c.pList, TEXT("First"))) << c.pList;
        if (c.bValid) {
            EXPECT_EQ(c.vColumns, v) << c.pList;
        }
    }
    std::vector<long> v;
    EXPECT_EQ(TEXT("QLXExcelPrivate::AddAllColumns()|Illegal Worksheet: 'Nowhere'"),
              QLXTestThrown([&] { p->ColumnList(v, TEXT("*"), TEXT("Nowhere")); }));
    QLXStrings vNames;
    // A missing sheet is reported by the result here, whereas "*" in ColumnList raises.
    EXPECT_FALSE(p->ColumnNames(TEXT("Nowhere"), vNames));
    EXPECT_TRUE(p->ColumnNames(TEXT("First"), vNames));
    EXPECT_EQ((QLXStrings{TEXT("A"), TEXT("B"), TEXT("C"), TEXT("D")}), vNames);

    // The caller owns the statement. Its slots follow the list and not the sheet, so slot 0 is D.
    std::unique_ptr<QLXExcelPlainStatement> pStmt(p->CreateStatement(TEXT("First"), TEXT("D, A")));
    ASSERT_NE(nullptr, pStmt);
    EXPECT_EQ(2u, pStmt->Count());
    // Slot names are matched with their case, although column lists accept small letters.
    EXPECT_EQ(nullptr, pStmt->Slot(TEXT("d")));
    ASSERT_NE(nullptr, pStmt->Slot(TEXT("D")));
    VARIANT x = TextValue(TEXT("12"));
    pStmt->Slot(TEXT("D"))->SetValue(x);
    ::VariantClear(&x);
    // x was cleared before this read, so the slot must hold a value of its own. size_t{0} is
    // spelled out because a plain 0 could also be taken for a null name pointer.
    EXPECT_EQ(12, pStmt->Slot(size_t{0})->AsLong());
    EXPECT_EQ(12.0, pStmt->Slot(size_t{0})->AsDouble());
    // A bad list gives null here; QLXExcelData::CreateStatement raises instead.
    EXPECT_EQ(nullptr, p->CreateStatement(TEXT("First"), TEXT("A,")));
}

TEST_F(ExcelTest, AStatementReadsHeadingsAndRows)
{
    QLXExcelData d;
    d.Open(tBook.c_str(), nullptr);
    long iFirst = 0;
    long iLast = 0;
    d.ColumnRange(TEXT("First"), iFirst, iLast);
    EXPECT_EQ(1, iFirst);
    EXPECT_EQ(4, iLast);
    EXPECT_EQ(TEXT("QLXExcelData::ColumnRange()|Illegal Worksheet: 'Nowhere'"),
              QLXTestThrown([&] { d.ColumnRange(TEXT("Nowhere"), iFirst, iLast); }));
    // The delete frees the statement if, against expectation, nothing is raised.
    EXPECT_EQ(TEXT("QLXExcelData::CreateStatement()|Illegal Worksheet: 'first'"),
              QLXTestThrown([&] { delete d.CreateStatement(TEXT("first"), TEXT("*")); }));
    EXPECT_EQ(TEXT("QLXExcelDataStmt::QLXExcelDataStmt()|Bad Column Specification: 'A,,B'"),
              QLXTestThrown([&] { delete d.CreateStatement(TEXT("First"), TEXT("A,,B")); }));

    std::unique_ptr<QLXExcelDataStmt> p(d.CreateStatement(TEXT("First"), TEXT("*")));
    // Used rows 1 to 8 less the heading row.
    EXPECT_EQ(7, p->DataRowCount());
    // Indexes count from 0, so D is 3 and 4 is the first one out of range.
    EXPECT_EQ(TEXT("D"), p->IndexToName(3));
    EXPECT_EQ(TEXT("QLXExcelDataStmt::IndexToName()|Illegal Column Index: 4"), QLXTestThrown([&] { p->IndexToName(4); }));
    EXPECT_EQ(TEXT("QLXExcelDataStmt::Column()|Illegal Column Index: 4"), QLXTestThrown([&] { p->Column(size_t{4}); }));
    EXPECT_EQ(2u, p->NameToIndex(TEXT("c")));
    // NameToIndex raises for an unknown name, while Column answers null.
    EXPECT_EQ(TEXT("QLXExcelDataStmt::NameToIndex()|Name Not Found: 'E'"), QLXTestThrown([&] { p->NameToIndex(TEXT("E")); }));
    ASSERT_NE(nullptr, p->Column(TEXT("B")));
    // Takes row 1 as the headings, so the first Fetch after it delivers row 2.
    p->ReadColumnAssignments();
    // By heading now: the first of two equal headings, an untrimmed one as written.
    EXPECT_EQ(nullptr, p->Column(TEXT("B")));
    ASSERT_NE(nullptr, p->Column(TEXT("Name")));
    // Only the lookup has changed to headings; Name() still gives the column letter.
    EXPECT_EQ(TEXT("A"), p->Column(TEXT("Name"))->Name());
    EXPECT_EQ(nullptr, p->Column(TEXT("Code")));
    ASSERT_NE(nullptr, p->Column(TEXT(" Code ")));
    // Before the first Fetch the columns still hold the heading row's own values.
    EXPECT_STREQ(TEXT("Code"), p->Column(TEXT(" Code "))->AsTrimmedString());
    long iRows = 0;
    long iSum = 0;
    while (p->Fetch()) {
        iRows++;
        iSum += p->Column(TEXT("Count"))->AsLong();
        EXPECT_FALSE(p->IsRowEmpty(p->FirstIndex(), p->LastIndex()));
        EXPECT_FALSE(p->Column(size_t{0})->IsNull());
    }
    // Count and sum together catch a skipped or repeated row: 2+3+4+5+6+7+8 = 35.
    EXPECT_EQ(7, iRows);
    EXPECT_EQ(35, iSum);
    // The failed Fetch left row 8 in the columns. The texts are compared from the first column on,
    // and the list has to end with nullptr.
    EXPECT_TRUE(p->HasTexts(TEXT("r8"), TEXT("c8"), TEXT("x8"), TEXT("8"), nullptr));
    EXPECT_FALSE(p->HasTexts(TEXT("r8"), TEXT("c7"), nullptr));
    EXPECT_TRUE(QLXTestCatch([&] { p->Column(size_t{0})->AsDouble(); }).bThrown);
    EXPECT_FALSE(p->Fetch());

    for (const TCHAR* pSheet : {TEXT("Heading"), TEXT("Empty")}) {
        std::unique_ptr<QLXExcelDataStmt> q(d.CreateStatement(pSheet, TEXT("*")));
        EXPECT_EQ(0, q->DataRowCount()) << pSheet;
        // One used row is enough for the headings, even on the empty sheet. Nothing is left after
        // it, so Fetch answers false and a second reading of headings raises.
        q->ReadColumnAssignments();
        EXPECT_FALSE(q->Fetch()) << pSheet;
        EXPECT_EQ(TEXT("QLXExcelDataStmt::ReadColumnAssignments()|!bData"),
                  QLXTestThrown([&] { q->ReadColumnAssignments(); }));
    }
    std::unique_ptr<QLXExcelDataStmt> pNone(d.CreateStatement(TEXT("First"), TEXT("")));
    EXPECT_EQ(0u, pNone->ColumnCount());
    // A statement without columns still steps through the rows.
    EXPECT_TRUE(pNone->Fetch());
    // p and pNone are destroyed after this Close, so their destruction must not depend on an open
    // workbook.
    d.Close();
}

} // namespace
