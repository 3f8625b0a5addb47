// The spreadsheet program's automation server, driven late-bound through
// IDispatch: one running "Excel.Application" (QLXExcel), its open workbook's
// worksheets by name (QLXExcelSheet), cell values, fonts and fills, row
// deletion and protection, and the column letters and column lists that the
// worksheet readers share (QLXExcelPrivate::IntToName, NameToInt).
//
// Every failing automation call throws a QLXFatalError with
// "Com Error: 0x%08x, %s" (the result and the server's description).
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <map>
#include <vector>

#include "framework/core/QLXString.h"

class QLXExcel;
class QLXExcelPrivate;

// An IDispatch reference that releases itself.
class QLXDispatchPtr {
public:
    QLXDispatchPtr() noexcept = default;
    // Takes over a reference already counted for it.
    explicit QLXDispatchPtr(IDispatch* p) noexcept : pDispatch(p) {}
    QLXDispatchPtr(const QLXDispatchPtr& r) noexcept;
    QLXDispatchPtr& operator=(const QLXDispatchPtr& r) noexcept;
    ~QLXDispatchPtr();

    IDispatch* Get() const noexcept { return pDispatch; }
    explicit operator bool() const noexcept { return pDispatch != nullptr; }
    void Reset() noexcept;

private:
    IDispatch* pDispatch = nullptr;
};

// The reading operations of a worksheet.
class QLXExcelSheetView {
public:
    virtual ~QLXExcelSheetView();
    virtual void GetValue(VARIANT& rValue, long iRow, const QLXString& tColumn) = 0;
    virtual void GetValue(VARIANT& rValue, long iRow, long iColumn) = 0;
    virtual QLXString Name() = 0;
    // The sheet's range: 1, the last used column, the sheet's column count;
    // 1, the last used row, the sheet's row count.  Measured at the first
    // call of any of the six and kept.
    virtual long FirstColumn() = 0;
    virtual long LastUsedColumn() = 0;
    virtual long LastColumn() = 0;
    virtual long FirstRow() = 0;
    virtual long LastUsedRow() = 0;
    virtual long LastRow() = 0;
};

// A worksheet with its writing operations, passing every call on to an inner
// sheet (a worksheet passes itself and overrides them all).
class QLXExcelSheet : public QLXExcelSheetView {
public:
    QLXExcelSheet(QLXExcelSheet* pInnerSheet, QLXExcel* pOwnerExcel) noexcept
        : pInner(pInnerSheet), pOwner(pOwnerExcel) {}

    void GetValue(VARIANT& rValue, long iRow, const QLXString& tColumn) override;
    void GetValue(VARIANT& rValue, long iRow, long iColumn) override;
    QLXString Name() override;
    long FirstColumn() override;
    long LastUsedColumn() override;
    long LastColumn() override;
    long FirstRow() override;
    long LastUsedRow() override;
    long LastRow() override;
    virtual void SetValue(long iRow, long iColumn, const VARIANT& rValue);
    // The cell's font name, bold flag, size and fill: a palette index
    // (Interior.ColorIndex) with bByIndex, else an automation colour.
    virtual void GetCellFormat(long iRow, long iColumn, QLXString& rFont, bool& rBold, long& rSize, long& rColour,
                               bool bByIndex);
    virtual void SetCellFormat(long iRow, long iColumn, const QLXString& tFont, bool bBold, long iSize, long iColour,
                               bool bByIndex);
    virtual void SetRowFormat(long iRow, const QLXString& tFont, bool bBold, long iSize, long iColour, bool bByIndex);
    // Deletes the rows from the last up to the first.
    virtual void DeleteRows(long iFirst, long iLast);
    virtual bool IsProtected();
    virtual void Protect();
    virtual bool Unprotect(const QLXString& tPassword);

protected:
    QLXExcelSheet* pInner;
    QLXExcel* pOwner;
};

// One worksheet of the open workbook; its QLXExcel keeps it by name.
class QLXExcelWorksheet : public QLXExcelSheet {
public:
    QLXExcelWorksheet(QLXExcel* pOwnerExcel, const QLXDispatchPtr& pWorkbookObject, const QLXString& tSheetName);
    QLXExcelWorksheet(const QLXExcelWorksheet& r);
    QLXExcelWorksheet& operator=(const QLXExcelWorksheet& r);

    void GetValue(VARIANT& rValue, long iRow, const QLXString& tColumn) override;
    void GetValue(VARIANT& rValue, long iRow, long iColumn) override;
    QLXString Name() override { return tName; }
    long FirstColumn() override;
    long LastUsedColumn() override;
    long LastColumn() override;
    long FirstRow() override;
    long LastUsedRow() override;
    long LastRow() override;
    void SetValue(long iRow, long iColumn, const VARIANT& rValue) override;
    void GetCellFormat(long iRow, long iColumn, QLXString& rFont, bool& rBold, long& rSize, long& rColour,
                       bool bByIndex) override;
    void SetCellFormat(long iRow, long iColumn, const QLXString& tFont, bool bBold, long iSize, long iColour,
                       bool bByIndex) override;
    void SetRowFormat(long iRow, const QLXString& tFont, bool bBold, long iSize, long iColour, bool bByIndex) override;
    void DeleteRows(long iFirst, long iLast) override;
    bool IsProtected() override;
    void Protect() override;
    bool Unprotect(const QLXString& tPassword) override;

private:
    void Measure();
    QLXDispatchPtr Cell(long iRow, long iColumn);

    QLXDispatchPtr pWorkbook;
    QLXDispatchPtr pWorksheet;
    QLXDispatchPtr pCells;
    QLXString tName;
    bool bMeasured = false;
    long iFirstColumn = 0;
    long iLastUsedColumn = 0;
    long iLastColumn = 0;
    long iFirstRow = 0;
    long iLastUsedRow = 0;
    long iLastRow = 0;
};

// What callers of one running spreadsheet program hold.
class QLXExcelApp {
public:
    virtual ~QLXExcelApp();
    virtual void GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, const QLXString& tColumn) = 0;
    virtual void GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, long iColumn) = 0;
    virtual void Close() = 0;
    virtual void Open(const TCHAR* pPath, const TCHAR* pPassword) = 0;
    virtual void Quit() = 0;
    virtual bool Visible(bool bVisible) = 0;
    virtual void SheetNames(QLXStrings& rNames) = 0;
    virtual QLXExcelSheet* Sheet(const QLXString& tName) = 0;
};

class QLXExcel : public QLXExcelApp {
public:
    // Starts the program, hidden: "Unable to create Excel Instance: 0x%08x".
    QLXExcel();
    // Closes the open workbook without saving and ends the program; never throws.
    ~QLXExcel() override;
    QLXExcel(const QLXExcel&) = delete;
    QLXExcel& operator=(const QLXExcel&) = delete;

    void GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, const QLXString& tColumn) override;
    void GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, long iColumn) override;
    void Close() override;
    void Open(const TCHAR* pPath, const TCHAR* pPassword) override;
    void Quit() override;
    bool Visible(bool bVisible) override;
    void SheetNames(QLXStrings& rNames) override;
    QLXExcelSheet* Sheet(const QLXString& tName) override;
    void SetValue(const QLXString& tSheet, long iRow, long iColumn, const VARIANT& rValue);

    QLXExcelPrivate* Private() const noexcept { return pPrivate; }

    // The automation object of a program id, from every kind of server.
    static HRESULT CreateObject(const TCHAR* pProgramId, IDispatch** ppDispatch);
    // A late-bound call by member name; pFormat's letters give the arguments
    // that follow ("i" 16-bit integer, "s" text, "v" VARIANT).  Returns the
    // call's result; E_INVALIDARG for a letter it cannot take.
    static HRESULT Invoke(IDispatch* pDispatch, WORD wKind, VARIANT* pResult, const wchar_t* pMember,
                          const char* pFormat, ...);
    // The dispatch ids of a null-terminated list of member names, in one call.
    static HRESULT GetIDs(IDispatch* pDispatch, const wchar_t* const* pNames, DISPID* pIds);

private:
    QLXExcelPrivate* pPrivate = nullptr;
};

// Where the automation server comes from: null (the default) asks COM for
// the program id's class; a library path creates it from that in-process
// library's class factory instead (the tests' stand-in).  Returns the
// previous path.
const TCHAR* QLXExcelServerSet(const TCHAR* pLibrary) noexcept;

// A cell value converted by the platform's variant rules; a value that does
// not convert (a text that is no number) throws "Com Error: 0x%08x, %s" with
// tWhat.
double QLXVariantDouble(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat);
long QLXVariantLong(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat);
bool QLXVariantBool(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat);
QLXString QLXVariantText(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat);

// One listed column of a plain statement and its value.
class QLXExcelSlot {
public:
    QLXExcelSlot(const QLXString& tLetters, long iColumnNumber);
    ~QLXExcelSlot();
    QLXExcelSlot(const QLXExcelSlot&) = delete;
    QLXExcelSlot& operator=(const QLXExcelSlot&) = delete;

    const QLXString& Name() const noexcept { return tName; }
    long Column() const noexcept { return iColumn; }
    void SetValue(const VARIANT& rValue);
    double AsDouble() const;
    long AsLong() const;
    QLXString AsString() const;

private:
    QLXString tName;
    long iColumn;
    VARIANT vValue;
};

// The columns of a column list on one sheet, one value slot each; reads no rows.
class QLXExcelPlainStatement {
public:
    QLXExcelPlainStatement(QLXExcelPrivate* pOwnerPrivate, const QLXString& tSheetName, const std::vector<long>& vColumns);
    ~QLXExcelPlainStatement();
    QLXExcelPlainStatement(const QLXExcelPlainStatement&) = delete;
    QLXExcelPlainStatement& operator=(const QLXExcelPlainStatement&) = delete;

    QLXExcelSlot* Slot(size_t i) const { return vSlots.at(i); }
    QLXExcelSlot* Slot(const QLXString& tName) const;
    size_t FirstIndex() const noexcept { return 0; }
    size_t Count() const noexcept { return vSlots.size(); }
    const QLXString& SheetName() const noexcept { return tSheet; }

private:
    QLXExcelPrivate* pPrivate;
    QLXString tSheet;
    std::vector<QLXExcelSlot*> vSlots;
    std::map<QLXString, QLXExcelSlot*> mByName;
};

class QLXExcelPrivate {
public:
    explicit QLXExcelPrivate(QLXExcel* pOwnerExcel);
    virtual ~QLXExcelPrivate();
    QLXExcelPrivate(const QLXExcelPrivate&) = delete;
    QLXExcelPrivate& operator=(const QLXExcelPrivate&) = delete;

    void Open(const TCHAR* pPath, const TCHAR* pPassword);
    void Close();
    void Quit();
    bool Visible(bool bVisible);
    void SheetNames(QLXStrings& rNames);
    QLXExcelSheet* Sheet(const QLXString& tName);
    void GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, const QLXString& tColumn);
    void GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, long iColumn);
    void SetValue(const QLXString& tSheet, long iRow, long iColumn, const VARIANT& rValue);

    // Appends the letters of the sheet's columns from the first to the last
    // used; "Illegal Worksheet: '%s'" for a sheet the workbook lacks.
    void AddAllColumns(QLXStrings& rNames, const QLXString& tSheet);
    // The same into an emptied list; false for a sheet the workbook lacks.
    bool ColumnNames(const QLXString& tSheet, QLXStrings& rNames);
    // The column numbers of a column list ("A, C-E", "*"); false when it is malformed.
    bool ColumnList(std::vector<long>& rColumns, const QLXString& tList, const QLXString& tSheet);
    // The column letters of a column list, as ColumnList reads it.
    bool ColumnListNames(QLXStrings& rNames, const QLXString& tList, const QLXString& tSheet);
    // A plain statement over the listed columns, or null for a malformed list.
    QLXExcelPlainStatement* CreateStatement(const QLXString& tSheet, const QLXString& tList);

    static QLXString IntToName(long iValue);
    static long NameToInt(const QLXString& tName);
    // Letters only (any alphabet), at most six of them; the empty text passes.
    static bool IsColumnName(const QLXString& tText);

    // The running program's application object.
    IDispatch* Application() const noexcept { return pApplication.Get(); }

private:
    void CloseActive(bool bRaise);

    QLXExcel* pOwner;
    QLXDispatchPtr pApplication;
    QLXString tWorkbookPath;
    std::map<QLXString, QLXExcelWorksheet> mSheets;
};
