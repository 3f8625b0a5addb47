/*
 * Reads a worksheet as a table, one row at a time. The data source looks up the sheet and hands
 * out a statement, which turns the column list into one column object per listed column. Each
 * successful Fetch copies the next row's cells into those objects, and the typed getters convert a
 * value only when asked. ReadColumnAssignments uses up a row as headings, so it belongs before the
 * data fetches. Statements keep a plain pointer to a sheet owned by the data source's QLXExcel, so
 * they must not be used after that source is gone.
 */
#include "framework/data/QLXExcelData.h"

#include <oleauto.h>

#include <cstdarg>

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"

QLXExcelField::~QLXExcelField() = default;
QLXExcelStatement::~QLXExcelStatement() = default;
QLXExcelDataSource::~QLXExcelDataSource() = default;

// VariantInit leaves the value VT_EMPTY, not VT_NULL, so IsNull is false until a fetch stores a
// VT_NULL.
QLXExcelColumn::QLXExcelColumn(QLXExcelDataStmt* pStatement, long iColumnNumber)
    : pStmt(pStatement), tLetters(QLXExcelPrivate::IntToName(iColumnNumber)), iColumn(iColumnNumber)
{
    ::VariantInit(&vValue);
}

QLXExcelColumn::~QLXExcelColumn() { ::VariantClear(&vValue); }

void QLXExcelColumn::SetValue(const VARIANT& rValue)
{
    // VariantCopy releases the old value and duplicates a string, so the caller may clear its own
    // VARIANT afterwards.
    const HRESULT hr = ::VariantCopy(&vValue, const_cast<VARIANT*>(&rValue));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), TEXT("QLXExcelColumn::SetValue()"), TEXT("Com Error: 0x%08x, %s"),
                                static_cast<unsigned>(hr), TEXT("Unable to copy a value"));
}

double QLXExcelColumn::AsDouble()
{
    return QLXVariantDouble(vValue, TEXT("QLXExcelColumn::AsDouble()"), tLetters);
}

long QLXExcelColumn::AsLong()
{
    return QLXVariantLong(vValue, TEXT("QLXExcelColumn::AsLong()"), tLetters);
}

const TCHAR* QLXExcelColumn::AsString()
{
    // AsTrimmedString comes through here too, so it also invalidates a pointer returned earlier.
    tBuffer = QLXVariantText(vValue, TEXT("QLXExcelColumn::AsString()"), tLetters);
    return tBuffer.c_str();
}

const TCHAR* QLXExcelColumn::AsTrimmedString()
{
    tTrimmed = AsString();
    QLXStr::Trim(tTrimmed);
    return tTrimmed.c_str();
}

// The sheet must not be null. The last row is read through the parameter because iLastUsedRow is
// declared, and so initialised, before pSheet.
QLXExcelDataStmt::QLXExcelDataStmt(QLXExcelData* pDataSource, const QLXString& tSheetName,
                                   const QLXString& tColumnList, QLXExcelSheet* pSheetObject)
    : pData(pDataSource), iLastUsedRow(pSheetObject->LastUsedRow()), pSheet(pSheetObject), tSheet(tSheetName)
{
    QLXStrings vNames;
    if (!pData->Excel()->Private()->ColumnListNames(vNames, tColumnList, tSheet))
        throw new QLXFatalError(TEXT("QLXExcelDataStmt::QLXExcelDataStmt()"), TEXT("Bad Column Specification: '%s'"),
                                tColumnList.c_str());
    // No destructor runs for an object whose constructor throws, so the columns made so far are
    // deleted here.
    try {
        for (const QLXString& t : vNames)
            vColumns.push_back(new QLXExcelColumn(this, QLXExcelPrivate::NameToInt(t)));
    } catch (...) {
        for (QLXExcelColumn* p : vColumns)
            delete p;
        throw;
    }
    // The map only borrows the pointers; vColumns owns them. emplace keeps the first entry should
    // letters repeat.
    for (QLXExcelColumn* p : vColumns)
        mLetters.emplace(p->Name(), p);
}

QLXExcelDataStmt::~QLXExcelDataStmt()
{
    for (QLXExcelColumn* p : vColumns)
        delete p;
}

bool QLXExcelDataStmt::IsRowEmpty(size_t iFirst, size_t iLast)
{
    // Tests the row fetched last, both bounds included; an index past the last column throws from
    // Column.
    for (size_t i = iFirst; i <= iLast; i++)
        if (*Column(i)->AsTrimmedString() != 0)
            return false;
    return true;
}

QLXExcelColumn* QLXExcelDataStmt::Column(const QLXString& tName)
{
    // Once headings exist, letters no longer match here: "C" then finds only a column headed "C".
    if (!mHeadings.empty()) {
        auto it = mHeadings.find(tName);
        return it != mHeadings.end() ? vColumns[it->second] : nullptr;
    }
    auto it = mLetters.find(tName);
    return it != mLetters.end() ? it->second : nullptr;
}

QLXExcelColumn* QLXExcelDataStmt::Column(size_t iIndex)
{
    if (iIndex >= vColumns.size())
        throw new QLXFatalError(TEXT("QLXExcelDataStmt::Column()"), TEXT("Illegal Column Index: %u"),
                                static_cast<unsigned>(iIndex));
    return vColumns[iIndex];
}

bool QLXExcelDataStmt::Fetch()
{
    // iRow is the next row to read. With a last used row of 3, three calls succeed and leave iRow
    // at 4; the fourth returns false and the columns still hold row 3.
    if (iRow > iLastUsedRow)
        return false;
    VARIANT v;
    ::VariantInit(&v);
    try {
        for (QLXExcelColumn* p : vColumns) {
            pSheet->GetValue(v, iRow, p->Number());
            p->SetValue(v);
            ::VariantClear(&v);
        }
    } catch (...) {
        ::VariantClear(&v);
        throw;
    }
    // Advanced only after every cell was read, so a fetch that threw is repeated on the same row.
    iRow++;
    return true;
}

QLXString QLXExcelDataStmt::IndexToName(size_t iIndex)
{
    if (iIndex >= vColumns.size())
        throw new QLXFatalError(TEXT("QLXExcelDataStmt::IndexToName()"), TEXT("Illegal Column Index: %u"),
                                static_cast<unsigned>(iIndex));
    return vColumns[iIndex]->Name();
}

size_t QLXExcelDataStmt::NameToIndex(const QLXString& tLetters)
{
    // Compares letters without regard to case, even after headings are read, and throws instead of
    // returning a marker.
    for (size_t i = 0; i < vColumns.size(); i++)
        if (_tcsicmp(vColumns[i]->Name().c_str(), tLetters.c_str()) == 0)
            return i;
    throw new QLXFatalError(TEXT("QLXExcelDataStmt::NameToIndex()"), TEXT("Name Not Found: '%s'"), tLetters.c_str());
}

void QLXExcelDataStmt::ReadColumnAssignments()
{
    if (!Fetch())
        throw new QLXFatalError(TEXT("QLXExcelDataStmt::ReadColumnAssignments()"), TEXT("!bData"));
    // Headings are stored untrimmed, and of two equal headings the first column wins.
    for (size_t i = 0; i < vColumns.size(); i++)
        mHeadings.emplace(vColumns[i]->AsString(), i);
}

bool QLXExcelDataStmt::HasTexts(const TCHAR* pText, ...)
{
    va_list args;
    va_start(args, pText);
    bool bSame = true;
    // Stops at the null pointer or after the last column, whichever comes first: with columns A to
    // C and two texts, C is not compared.
    for (size_t i = 0; pText != nullptr && i < vColumns.size(); i++) {
        if (_tcscmp(vColumns[i]->AsTrimmedString(), pText) != 0) {
            bSame = false;
            break;
        }
        pText = va_arg(args, const TCHAR*);
    }
    va_end(args);
    return bSame;
}

QLXExcelData::QLXExcelData() : pExcel(new QLXExcel) {}

QLXExcelData::~QLXExcelData() { delete pExcel; }

QLXExcelSheet* QLXExcelData::SheetOrThrow(const QLXString& tSheet, const TCHAR* pLocation)
{
    QLXExcelSheet* p = pExcel->Sheet(tSheet);
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("Illegal Worksheet: '%s'"), tSheet.c_str());
    return p;
}

QLXExcelDataStmt* QLXExcelData::CreateStatement(const QLXString& tSheet, const QLXString& tColumnList)
{
    QLXExcelSheet* p = SheetOrThrow(tSheet, TEXT("QLXExcelData::CreateStatement()"));
    // The caller owns the statement and must delete it.
    return new QLXExcelDataStmt(this, tSheet, tColumnList, p);
}

void QLXExcelData::ColumnRange(const QLXString& tSheet, long& rFirst, long& rLast)
{
    QLXExcelSheet* p = SheetOrThrow(tSheet, TEXT("QLXExcelData::ColumnRange()"));
    rFirst = p->FirstColumn();
    rLast = p->LastUsedColumn();
}

void QLXExcelData::ColumnNames(const QLXString& tSheet, QLXStrings& rNames)
{
    long iFirst = 0;
    long iLast = 0;
    ColumnRange(tSheet, iFirst, iLast);
    // Cleared only after ColumnRange succeeded, so an unknown sheet leaves the caller's list as it
    // was.
    rNames.clear();
    for (long i = iFirst; i <= iLast; i++)
        rNames.push_back(IntToName(i));
}
