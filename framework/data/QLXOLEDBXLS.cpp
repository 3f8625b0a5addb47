// The OLE DB workbook reader: sheets, the column table and queries by
// column letters.
#include "framework/data/QLXOLEDBXLS.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"

namespace {

// Six letters (ZZZZZZ = 321272406) fit a 32-bit number; seven may not.
constexpr size_t kXLSLettersMax = 6;

// Only the ASCII letters count, so an accented letter is refused. NameToInt relies on this when it
// subtracts 'A' or 'a' to get a digit from 1 to 26.
bool XLSLetter(TCHAR c) noexcept
{
    return (c >= TEXT('A') && c <= TEXT('Z')) || (c >= TEXT('a') && c <= TEXT('z'));
}

// A name inside brackets: each "]" doubled, so no name ends the bracket early.
QLXString XLSBracketed(const QLXString& tName)
{
    // Example: A]B becomes [A]]B], which SQL reads back as the one name A]B.
    QLXString t = TEXT("[");
    for (TCHAR c : tName) {
        t += c;
        if (c == TEXT(']'))
            t += c;
    }
    t += TEXT("]");
    return t;
}

// The items of a column list, split at blanks and commas; false
// when an item is empty where text follows or a comma ends the text.
bool XLSSpecItems(QLXStringView tSpec, QLXStrings& vItems)
{
    size_t i = 0;
    const size_t n = tSpec.size();
    for (;;) {
        while (i < n && QLXStr::IsSpace(tSpec[i]))
            ++i;
        // Reaching the end here is success, so an empty or blank list gives true with no items;
        // Columns() then returns null because its map stays empty.
        if (i >= n)
            return true;
        const size_t iStart = i;
        while (i < n && !QLXStr::IsSpace(tSpec[i]) && tSpec[i] != TEXT(','))
            ++i;
        // No character was taken, so the scan stands on a comma: ",A" and "A,,B" end here. A comma
        // has to follow its item directly, so "A ,B" is refused too, while "A, B" and "A B" both
        // give two items.
        if (i == iStart)
            return false;
        vItems.emplace_back(tSpec.substr(iStart, i - iStart));
        if (i < n && tSpec[i] == TEXT(',')) {
            ++i;
            while (i < n && QLXStr::IsSpace(tSpec[i]))
                ++i;
            // The comma promised another item, so "A," is refused although "A " is accepted.
            if (i >= n)
                return false;
        }
    }
}

} // namespace

// ---- reader

QLXOLEDBXLS::QLXOLEDBXLS(const TCHAR* pPath) : tPath(pPath != nullptr ? pPath : TEXT("")), pODBC(new QLXOLEDBODBC())
{
}

QLXOLEDBXLS::~QLXOLEDBXLS()
{
    // Close() goes through the connection, so it must run before the delete below. An exception
    // leaving a destructor would end the program, hence the logged call.
    QLXRunLogged(TEXT("QLXOLEDBXLS::~QLXOLEDBXLS()"), [&] { Close(); });
    delete pODBC;
    pODBC = nullptr;
}

QLXString QLXOLEDBXLS::ProviderString(const TCHAR* pPath)
{
    // The path is brace-quoted ("}" doubled), so no path adds keys of its own.
    QLXString tBase = QLXWinFile::RemoveExtension(pPath);
    // Example: a path a}b goes into the DBQ value as {a}}b}.
    QLXString tQuoted;
    for (TCHAR c : tBase) {
        tQuoted += c;
        if (c == TEXT('}'))
            tQuoted += c;
    }
    return QLXString(TEXT("DRIVER={Microsoft Excel Driver (*.xls)};")) + TEXT("ReadOnly=True;") +
           TEXT("FirstRowHasNames=0;") + TEXT("DriverId=790;") + TEXT("DBQ={") + tQuoted + TEXT("};");
}

// The order matters: the column table is read through the connection's schema, so the driver must
// be connected first. A failure that throws on the way leaves the sheet lookups without a complete
// table.
void QLXOLEDBXLS::Open()
{
    pODBC->Connect();
    pODBC->ConnectDriver(ProviderString(tPath.c_str()).c_str());
    Test();
    InitColInfoTable();
}

void QLXOLEDBXLS::Close()
{
    // InitColInfoTable() appends to what is there, so the table has to be emptied before the
    // workbook is opened again, or each column would be listed twice.
    mapColInfoTable.clear();
    pODBC->Disconnect();
}

void QLXOLEDBXLS::Test()
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBXLS::Test()");
    QLXAppDebug(TEXT("%s"), kLocation);
    std::unique_ptr<QLXWinFile> pFile(new QLXWinFile());
    // The name is relative, so the file lands in the process's current directory; CREATE_ALWAYS
    // empties one left by an earlier run.
    pFile->Open(TEXT("qlxoledbxlstest.txt"), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    pFile->WriteUnicodeBOM();
    pFile->Close();
}

// Groups the rows of the COLUMNS schema by sheet, keeping the order in which they arrive.
// ColumnNames(), AddAllColumnNames() and FindColName() answer from this table and send no query of
// their own.
void QLXOLEDBXLS::InitColInfoTable()
{
    std::unique_ptr<QLXOLEDBStmt> pStmt(pODBC->Schema(TEXT("COLUMNS")));
    QLXOLEDBCol* pTable = pStmt->Col(TEXT("TABLE_NAME"));
    QLXOLEDBCol* pColumn = pStmt->Col(TEXT("COLUMN_NAME"));
    QLXOLEDBCol* pPosition = pStmt->Col(TEXT("ORDINAL_POSITION"));
    if (pTable == nullptr || pColumn == nullptr || pPosition == nullptr)
        throw new QLXFatalError(TEXT("QLXOLEDBXLS::InitColInfoTable()"), TEXT("Column Schema Incomplete"));
    while (pStmt->Fetch()) {
        // One quote is taken off each end, so 'Sales 1$' is stored as Sales 1$. Callers must pass
        // sheet names in this unquoted form, with the $ if the schema has one.
        QLXString tSheet = pTable->ValueString();
        if (!tSheet.empty() && tSheet.front() == TEXT('\''))
            tSheet.erase(0, 1);
        if (!tSheet.empty() && tSheet.back() == TEXT('\''))
            tSheet.pop_back();
        QLXOLEDBXLSColInfo tInfo;
        tInfo.tSheet = tSheet;
        tInfo.tName = pColumn->ValueString();
        tInfo.iPosition = pPosition->ValueInt();
        // try_emplace makes an empty list for a sheet's first row and leaves an existing list
        // alone for the later ones.
        auto p = mapColInfoTable.try_emplace(tSheet).first;
        if (p == mapColInfoTable.end())
            throw new QLXFatalError(TEXT("QLXOLEDBXLS::InitColInfoTable()"), TEXT("p==mapColInfoTable.end()"));
        p->second.push_back(tInfo);
    }
}

// Names are added to what the caller's set already holds; a sheet reported more than once appears
// once.
void QLXOLEDBXLS::Worksheets(std::set<QLXString>& sNames)
{
    std::unique_ptr<QLXOLEDBStmt> pStmt(pODBC->Schema(TEXT("Tables")));
    QLXOLEDBCol* pTable = pStmt->Col(TEXT("TABLE_NAME"));
    if (pTable == nullptr)
        throw new QLXFatalError(TEXT("QLXOLEDBXLS::Worksheets()"), TEXT("Table Schema Incomplete"));
    while (pStmt->Fetch()) {
        const QLXString tName = pTable->ValueString();
        if (tName.empty() || tName[0] != TEXT('\''))
            throw new QLXFatalError(TEXT("QLXOLEDBXLS::Worksheets()"), TEXT("sName[0]!=TEXT('\\'')"));
        // Takes the text between the first two quotes. For 'Sales$' the closing quote is at 7, so
        // six characters from position 1 give Sales$. Without a closing quote the rest of the name
        // is taken.
        const size_t iEnd = tName.find(TEXT('\''), 1);
        sNames.insert(tName.substr(1, iEnd == QLXString::npos ? QLXString::npos : iEnd - 1));
    }
}

bool QLXOLEDBXLS::ColumnNames(QLXStrings& vNames, const TCHAR* pSheet)
{
    // Cleared before the lookup, so a false result leaves the list empty and not with old names.
    vNames.clear();
    auto p = mapColInfoTable.find(pSheet != nullptr ? pSheet : TEXT(""));
    if (p == mapColInfoTable.end())
        return false;
    for (const QLXOLEDBXLSColInfo& r : p->second)
        vNames.push_back(QLXOLEDBXLSStmt::IntToName(r.iPosition));
    return true;
}

// Unlike ColumnNames(), this keeps what vNames already holds and skips positions below 1, for
// which IntToName() would throw.
void QLXOLEDBXLS::AddAllColumnNames(QLXStrings& vNames, const TCHAR* pSheet)
{
    const TCHAR* pName = pSheet != nullptr ? pSheet : TEXT("");
    auto p = mapColInfoTable.find(pName);
    if (p == mapColInfoTable.end())
        throw new QLXFatalError(TEXT("QLXOLEDBXLS::AddAllColumnNames()"), TEXT("Unable to find worksheet: '%s'"),
                                pName);
    for (const QLXOLEDBXLSColInfo& r : p->second)
        if (r.iPosition > 0)
            vNames.push_back(QLXOLEDBXLSStmt::IntToName(r.iPosition));
}

// Matches by position, not by name: "C" and "c" both become 3 and find the column whose position
// is 3. The letters are converted first, so illegal ones throw before the sheet is looked up.
QLXString QLXOLEDBXLS::FindColName(const TCHAR* pLetters, const TCHAR* pSheet)
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBXLS::FindColName()");
    const int iPosition = QLXOLEDBXLSStmt::NameToInt(pLetters);
    const TCHAR* pName = pSheet != nullptr ? pSheet : TEXT("");
    auto p = mapColInfoTable.find(pName);
    if (p == mapColInfoTable.end())
        throw new QLXFatalError(kLocation, TEXT("Unable to Find ColInfoTable for worksheet: '%s'"), pName);
    for (const QLXOLEDBXLSColInfo& r : p->second)
        if (r.iPosition == iPosition)
            return r.tName;
    throw new QLXFatalError(kLocation, TEXT("Column Name Not Found: %d, '%s'"), iPosition,
                            pLetters != nullptr ? pLetters : TEXT(""));
}

QLXOLEDBXLSStmt* QLXOLEDBXLS::Columns(const TCHAR* pSheet, const TCHAR* pSpec)
{
    QLXOLEDBXLSColumnMap mapColumns;
    // Null is for a list that is malformed or empty. A sheet or column that the table lacks makes
    // the parse throw instead, so callers have to expect both outcomes.
    if (!QLXOLEDBXLSStmt::ParseColumnSpec(this, mapColumns, pSpec, pSheet) || mapColumns.empty())
        return nullptr;
    QLXString tQuery = TEXT("SELECT ");
    bool bFirst = true;
    // The map sorts by letters as text, so the fields are selected in that order and not as
    // listed: "B, AA, A" selects A, AA, B. An index passed to Col(size_t) follows this order.
    for (const auto& r : mapColumns) {
        if (!bFirst)
            tQuery += TEXT(", ");
        bFirst = false;
        tQuery += XLSBracketed(r.second);
    }
    tQuery += TEXT(" FROM ");
    tQuery += XLSBracketed(pSheet != nullptr ? pSheet : TEXT(""));
    tQuery += TEXT(";");
    if (pODBC->IsDebug())
        QLXAppDebug(TEXT("%s: %s"), TEXT("QLXOLEDBXLS::Columns()"), tQuery.c_str());
    QLXOLEDBStmt* pStmt = pODBC->Execute(tQuery.c_str());
    // The new object takes over pStmt and deletes it in its destructor; the column map is copied.
    return new QLXOLEDBXLSStmt(this, mapColumns, pStmt);
}

void QLXOLEDBXLS::DumpColInfoTable(QLXWinFile* pFile, const TCHAR* pSheet, const QLXOLEDBXLSColInfos& vInfos)
{
    pFile->Printf(TEXT("%s\r\n"), pSheet);
    for (size_t i = 0; i < vInfos.size(); ++i)
        pFile->Printf(TEXT("%s[%d] %d, '%s'\r\n"), pSheet, static_cast<int>(i), vInfos[i].iPosition,
                      vInfos[i].tName.c_str());
}

// Parses without a sheet, so the names come out as F numbers: "C-D" prints C->F3 and D->F4. "*"
// needs a sheet and prints Error.
void QLXOLEDBXLS::DumpColumnSpec(QLXWinFile* pFile, const TCHAR* pSpec)
{
    pFile->Printf(TEXT("String: '%s'\r\n"), pSpec);
    QLXOLEDBXLSColumnMap mapColumns;
    if (QLXOLEDBXLSStmt::ParseColumnSpec(this, mapColumns, pSpec, nullptr)) {
        for (const auto& r : mapColumns)
            pFile->Printf(TEXT("  %s->%s\r\n"), r.first.c_str(), r.second.c_str());
    } else {
        pFile->Printf(TEXT("  Error\r\n"));
    }
    pFile->Printf(TEXT("\r\n"));
}

void QLXOLEDBXLS::DumpSchema(QLXWinFile* pFile, const TCHAR* pSchema, ULONG iRestrictions,
                             const VARIANT* pRestrictions)
{
    pFile->Printf(TEXT("Schema: %s\r\n"), pSchema);
    try {
        std::unique_ptr<QLXOLEDBStmt> pStmt(pODBC->Schema(pSchema, iRestrictions, pRestrictions));
        while (pStmt->Fetch()) {
            for (int i = 0; i < pStmt->ResultColumns(); ++i) {
                QLXOLEDBCol* p = pStmt->Col(static_cast<size_t>(i));
                // The width 2 * i with an empty string indents each column two blanks more than
                // the one before: none for column 0, four for column 2.
                pFile->Printf(TEXT("%*s%s, %s\r\n"), 2 * i, TEXT(""), p->Name(), p->ValueString().c_str());
            }
        }
    } catch (QLXFatalError* pError) {
        // The error stops here, so a schema that can't be read is noted in the dump and the caller
        // can go on to the next. Rows written before the failure stay in the file.
        pError->Display();
        QLXErrorEnd(pError);
        pFile->Printf(TEXT("  Unsupported\r\n"));
    }
    pFile->Printf(TEXT("\r\n"));
}

// ---- query

QLXOLEDBXLSStmt::QLXOLEDBXLSStmt(QLXOLEDBXLS* pXLSIn, const QLXOLEDBXLSColumnMap& mapIn,
                                 QLXOLEDBStmt* pStmtIn) noexcept
    : pXLS(pXLSIn), mapColumns(mapIn), pStmt(pStmtIn)
{
}

// Only the statement is owned; the reader in pXLS belongs to someone else and is left alone.
QLXOLEDBXLSStmt::~QLXOLEDBXLSStmt()
{
    delete pStmt;
    pStmt = nullptr;
}

// Goes from letters to field name, then asks the statement for that field. The letters must match
// the list's own case: single items keep the case they were typed in, while ranges and "*" give
// capitals.
QLXOLEDBCol* QLXOLEDBXLSStmt::Col(const TCHAR* pLetters) noexcept
{
    auto p = mapColumns.find(pLetters != nullptr ? pLetters : TEXT(""));
    if (p == mapColumns.end())
        return nullptr;
    return pStmt->Col(p->second.c_str());
}

// Reads the letters as base-26 digits from the left: "AB" is 1, then 1 * 26 + 2 = 28. Null or
// empty text gives 0, which is no column.
int QLXOLEDBXLSStmt::NameToInt(const TCHAR* pLetters)
{
    const TCHAR* pText = pLetters != nullptr ? pLetters : TEXT("");
    int iValue = 0;
    size_t n = 0;
    for (const TCHAR* p = pText; *p != 0; ++p, ++n) {
        const TCHAR c = *p;
        // Tested before the digit is added, so a seventh letter throws before iValue can overflow.
        if (!XLSLetter(c) || n >= kXLSLettersMax)
            throw new QLXFatalError(TEXT("QLXOLEDBXLSStmt::NameToInt()"), TEXT("Unexpected Illegal Name: %s"), pText);
        // Small letters have higher codes than capitals, and other characters were refused above,
        // so one comparison tells the cases apart.
        const int iDigit = c >= TEXT('a') ? c - TEXT('a') + 1 : c - TEXT('A') + 1;
        iValue = iValue * 26 + iDigit;
    }
    return iValue;
}

QLXString QLXOLEDBXLSStmt::IntToName(int iValue)
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBXLSStmt::IntToName()");
    if (iValue == 0)
        throw new QLXFatalError(kLocation, TEXT("iValue==0"));
    const int iValueOrig = iValue;
    QLXString tName;
    // A value below 1 has no letters: its "name" fails the check below.
    while (iValue > 0) {
        // The digits run from 1 to 26 with no zero, so 1 is subtracted before each division. 28
        // gives 27 % 26 = 1 (B), then 27 / 26 = 1 gives A: "AB". 26 gives 25 (Z) and ends.
        const int d = (iValue - 1) % 26;
        tName.insert(tName.begin(), static_cast<TCHAR>(TEXT('A') + d));
        iValue = (iValue - 1) / 26;
    }
    // Converting back proves the name. A value above 321272406 needs seven letters, so NameToInt()
    // itself throws for it.
    if (iValueOrig < 0 || NameToInt(tName.c_str()) != iValueOrig)
        throw new QLXFatalError(kLocation, TEXT("NameToInt(sName)!=iValueOrig"));
    return tName;
}

// Checks letters only, not length, and lets null and empty text pass. Callers that need at least
// one letter must test for that themselves.
bool QLXOLEDBXLSStmt::IsName(const TCHAR* pText) noexcept
{
    if (pText == nullptr)
        return true;
    for (const TCHAR* p = pText; *p != 0; ++p)
        if (!XLSLetter(*p))
            return false;
    return true;
}

bool QLXOLEDBXLSStmt::IsIdentifier(const TCHAR* pText) noexcept
{
    // The first character has to be a letter, which also rules out empty text; digits and
    // underscores may only follow.
    if (pText == nullptr || !XLSLetter(pText[0]))
        return false;
    for (const TCHAR* p = pText; *p != 0; ++p)
        if (!XLSLetter(*p) && !(*p >= TEXT('0') && *p <= TEXT('9')) && *p != TEXT('_'))
            return false;
    return true;
}

// Goes through numbers so that ranges cross a change of length: "Y-AB" is 25 to 28 and gives Y, Z,
// AA, AB. A range whose last comes before its first adds nothing.
void QLXOLEDBXLSStmt::ExpandRange(QLXStrings& vNames, const TCHAR* pFirst, const TCHAR* pLast)
{
    const int iLast = NameToInt(pLast);
    for (int i = NameToInt(pFirst); i <= iLast; ++i)
        vNames.push_back(IntToName(i));
}

// Works in two passes: the items become a flat list of letters, then each is given its field name.
// Bad syntax returns false; letters over the length limit and columns or sheets not in the table
// throw.
bool QLXOLEDBXLSStmt::ParseColumnSpec(QLXOLEDBXLS* pXLS, QLXOLEDBXLSColumnMap& mapColumns, const TCHAR* pSpec,
                                      const TCHAR* pSheet)
{
    QLXStrings vItems;
    if (!XLSSpecItems(pSpec != nullptr ? pSpec : TEXT(""), vItems))
        return false;
    QLXStrings vLetters;
    for (const QLXString& tItem : vItems) {
        if (tItem == TEXT("*")) {
            if (pSheet == nullptr || pXLS == nullptr)
                return false;
            pXLS->AddAllColumnNames(vLetters, pSheet);
            continue;
        }
        // Splits at the first dash. A second one stays in the last name and fails IsName(), so
        // "A-B-C" is refused.
        const size_t iDash = tItem.find(TEXT('-'));
        if (iDash != QLXString::npos) {
            const QLXString tFirst = tItem.substr(0, iDash);
            const QLXString tLast = tItem.substr(iDash + 1);
            // IsName() passes empty text, so the last name is tested separately; "C-" would
            // otherwise end at 0 and quietly choose nothing.
            if (!IsName(tFirst.c_str()) || !IsName(tLast.c_str()) || tLast.empty())
                return false;
            ExpandRange(vLetters, tFirst.c_str(), tLast.c_str());
            continue;
        }
        if (!IsName(tItem.c_str()))
            return false;
        vLetters.push_back(tItem);
    }
    // Every field name first: a conversion that throws leaves the map as it was.
    std::vector<std::pair<QLXString, QLXString>> vPairs;
    for (const QLXString& tLetters : vLetters) {
        const QLXString tField = pSheet != nullptr && pXLS != nullptr
                                     ? pXLS->FindColName(tLetters.c_str(), pSheet)
                                     : QLXStringFormat(32, TEXT("F%d"), NameToInt(tLetters.c_str()));
        vPairs.emplace_back(tLetters, tField);
    }
    // emplace keeps an entry that is already there, so a column listed twice, as in "A, A-C", is
    // queried once.
    for (auto& r : vPairs)
        mapColumns.emplace(std::move(r.first), std::move(r.second));
    return true;
}
