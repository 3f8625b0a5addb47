// A worksheet read as a table through the spreadsheet program: a data source
// over one QLXExcel hands out statements; a statement reads the sheet row by
// row into the columns of a column list ("A, C-E", "*"), finds a column by
// its letters or, once the heading row is read, by its heading, and gives
// each column's value as text, trimmed text, integer or double.
#pragma once

#include <map>
#include <vector>

#include "framework/data/QLXExcel.h"

class QLXExcelData;
class QLXExcelDataStmt;

class QLXExcelField {
public:
    virtual ~QLXExcelField();
    virtual QLXString Name() = 0;
    virtual bool IsNull() = 0;
    virtual double AsDouble() = 0;
    virtual long AsLong() = 0;
    // Valid until the column's next AsString.
    virtual const TCHAR* AsString() = 0;
    virtual const TCHAR* AsTrimmedString() = 0;
};

class QLXExcelColumn : public QLXExcelField {
public:
    QLXExcelColumn(QLXExcelDataStmt* pStatement, long iColumnNumber);
    ~QLXExcelColumn() override;
    QLXExcelColumn(const QLXExcelColumn&) = delete;
    QLXExcelColumn& operator=(const QLXExcelColumn&) = delete;

    QLXString Name() override { return tLetters; }
    bool IsNull() override { return vValue.vt == VT_NULL; }
    double AsDouble() override;
    long AsLong() override;
    const TCHAR* AsString() override;
    const TCHAR* AsTrimmedString() override;

    long Number() const noexcept { return iColumn; }
    void SetValue(const VARIANT& rValue);

private:
    QLXExcelDataStmt* pStmt;
    QLXString tLetters;
    long iColumn;
    QLXString tBuffer;
    VARIANT vValue;
    QLXString tTrimmed;
};

class QLXExcelStatement {
public:
    virtual ~QLXExcelStatement();
    virtual bool IsRowEmpty(size_t iFirst, size_t iLast) = 0;
    virtual QLXExcelColumn* Column(const QLXString& tName) = 0;
    virtual QLXExcelColumn* Column(size_t iIndex) = 0;
    virtual size_t FirstIndex() = 0;
    virtual size_t LastIndex() = 0;
    virtual bool Fetch() = 0;
    virtual QLXString IndexToName(size_t iIndex) = 0;
    virtual size_t NameToIndex(const QLXString& tLetters) = 0;
    virtual void ReadColumnAssignments() = 0;
    virtual long DataRowCount() = 0;
};

class QLXExcelDataStmt : public QLXExcelStatement {
public:
    // "Bad Column Specification: '%s'" for a malformed list.
    QLXExcelDataStmt(QLXExcelData* pDataSource, const QLXString& tSheetName, const QLXString& tColumnList,
                     QLXExcelSheet* pSheetObject);
    ~QLXExcelDataStmt() override;
    QLXExcelDataStmt(const QLXExcelDataStmt&) = delete;
    QLXExcelDataStmt& operator=(const QLXExcelDataStmt&) = delete;

    bool IsRowEmpty(size_t iFirst, size_t iLast) override;
    // By heading once the heading row is read, else by letters; null when none.
    QLXExcelColumn* Column(const QLXString& tName) override;
    QLXExcelColumn* Column(size_t iIndex) override;
    size_t FirstIndex() override { return 0; }
    // The index of the last column (-1 as unsigned without columns).
    size_t LastIndex() override { return vColumns.size() - 1; }
    bool Fetch() override;
    QLXString IndexToName(size_t iIndex) override;
    size_t NameToIndex(const QLXString& tLetters) override;
    void ReadColumnAssignments() override;
    long DataRowCount() override { return iLastUsedRow - 1; }
    size_t ColumnCount() const noexcept { return vColumns.size(); }

    // True when the trimmed texts of the columns from the first on equal the
    // given texts (a null pointer ends them).
    bool HasTexts(const TCHAR* pText, ...);

private:
    QLXExcelData* pData;
    long iLastUsedRow;
    long iRow = 1;
    QLXExcelSheet* pSheet;
    QLXString tSheet;
    std::vector<QLXExcelColumn*> vColumns;
    std::map<QLXString, QLXExcelColumn*> mLetters;
    std::map<QLXString, size_t> mHeadings;
};

class QLXExcelDataSource {
public:
    virtual ~QLXExcelDataSource();
    virtual void Close() = 0;
    virtual QLXExcelDataStmt* CreateStatement(const QLXString& tSheet, const QLXString& tColumnList) = 0;
    virtual void Open(const TCHAR* pPath, const TCHAR* pPassword) = 0;
    virtual bool Visible(bool bVisible) = 0;
    virtual void SheetNames(QLXStrings& rNames) = 0;
};

class QLXExcelData : public QLXExcelDataSource {
public:
    // Starts the spreadsheet program.
    QLXExcelData();
    // Closes the workbook without saving and ends the program.
    ~QLXExcelData() override;
    QLXExcelData(const QLXExcelData&) = delete;
    QLXExcelData& operator=(const QLXExcelData&) = delete;

    void Close() override { pExcel->Close(); }
    // "Illegal Worksheet: '%s'" for a sheet the workbook lacks.
    QLXExcelDataStmt* CreateStatement(const QLXString& tSheet, const QLXString& tColumnList) override;
    void Open(const TCHAR* pPath, const TCHAR* pPassword) override { pExcel->Open(pPath, pPassword); }
    bool Visible(bool bVisible) override { return pExcel->Visible(bVisible); }
    void SheetNames(QLXStrings& rNames) override { pExcel->SheetNames(rNames); }

    void GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, long iColumn)
    {
        pExcel->GetValue(rValue, tSheet, iRow, iColumn);
    }
    void ColumnRange(const QLXString& tSheet, long& rFirst, long& rLast);
    void ColumnNames(const QLXString& tSheet, QLXStrings& rNames);
    static QLXString IntToName(long iValue) { return QLXExcelPrivate::IntToName(iValue); }

    QLXExcel* Excel() const noexcept { return pExcel; }

private:
    QLXExcelSheet* SheetOrThrow(const QLXString& tSheet, const TCHAR* pLocation);

    QLXExcel* pExcel;
};
