// In-memory tables handed to the print engine: a record set (named, typed
// fields and rows, kept inside an instance of the engine's data object) and
// the row that fills it.
//
// Calling order for one table: construct; Reset; FieldAdd per field in
// column order; per row Clear, one Add per field, QLXCDORecordSet::Add; then
// hand IUnknownPtr to the engine.  The record set does not check that rows
// match the fields.
#pragma once

#include <oaidl.h>

#include <vector>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXString.h"
#include "framework/core/QLXTime.h"
#include "framework/data/abi/QLXCRPEAbi.h"

// The connection to one data-object instance.
class CDOInt {
public:
    CDOInt();
    virtual ~CDOInt();
    CDOInt(const CDOInt&) = delete;
    CDOInt& operator=(const CDOInt&) = delete;

    qlxcrpe::IRecordSet* Interface() const noexcept { return pRecordSet; }

private:
    qlxcrpe::IRecordSet* pRecordSet = nullptr;
};

class QLXCDORow;

class QLXCDORecordSet {
public:
    QLXCDORecordSet();
    virtual ~QLXCDORecordSet();
    QLXCDORecordSet(const QLXCDORecordSet&) = delete;
    QLXCDORecordSet& operator=(const QLXCDORecordSet&) = delete;

    void Reset();
    // The kind follows the second argument's type; its value is ignored.
    void FieldAdd(const TCHAR* pName, bool);
    void FieldAdd(const TCHAR* pName, long);
    void FieldAdd(const TCHAR* pName, const TCHAR*);
    void FieldAdd(const TCHAR* pName, const QLXDate&);
    void FieldAdd(const TCHAR* pName, const QLXTime&);
    void FieldAddByType(const TCHAR* pName, VARTYPE iType);
    void Add(const QLXCDORow& rRow);
    // The data object's IUnknown with a reference of its own for the caller.
    IUnknown* IUnknownPtr();

private:
    CDOInt* pCDO = nullptr;
    // The array that lends each row's values, kept for the next row of its size.
    SAFEARRAY* pLend = nullptr;
    size_t nLend = 0;
};

// One row's values in column order; cleared and refilled for every row.
class QLXCDORow {
public:
    QLXCDORow() = default;
    virtual ~QLXCDORow();
    QLXCDORow(const QLXCDORow&) = delete;
    QLXCDORow& operator=(const QLXCDORow&) = delete;

    void Add(bool bValue);
    void Add(long iValue);
    void Add(const TCHAR* pValue);
    void Add(const QLXDate& dValue);
    void Add(const QLXTime& tValue);
    void Clear() noexcept;

    const std::vector<VARIANT>& Values() const noexcept { return vValues; }

private:
    void AddInt(long iValue);
    // The row before's string of the next column when it holds pValue's
    // text, now this row's; null when it does not.
    BSTR BeforeTaken(const TCHAR* pValue) noexcept;
    std::vector<VARIANT> vValues;
    // The values of the row before, kept by Clear: a text equal to the one
    // in its column there takes that string instead of a new one (a long
    // report repeats a student's or a task's texts on many rows).
    std::vector<VARIANT> vBefore;
};
