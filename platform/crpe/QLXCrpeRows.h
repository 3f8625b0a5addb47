// How the print-engine stand-in reads a table's fields and rows out of the
// data object: an interface of ours that the data object answers besides
// its record-set interface.  Both libraries live in one process and keep to
// one compiler, so the interface is a plain abstract class behind IUnknown.
#pragma once

#include <windows.h>
#include <oaidl.h>

// {5B0F6B2E-3C1A-4E7D-9F41-2D6C8A0E7B11}
constexpr IID kQLXCrpeRowsInterface = {0x5b0f6b2e, 0x3c1a, 0x4e7d, {0x9f, 0x41, 0x2d, 0x6c, 0x8a, 0x0e, 0x7b, 0x11}};

struct IQLXCrpeRows : public IUnknown {
    virtual long FieldCount() = 0;
    // Valid while the object lives and no field is added.
    virtual const wchar_t* FieldName(long iField) = 0;
    virtual VARTYPE FieldType(long iField) = 0;
    virtual long RowCount() = 0;
    virtual long ValueCount(long iRow) = 0;
    virtual const VARIANT* Value(long iRow, long iValue) = 0;
};
