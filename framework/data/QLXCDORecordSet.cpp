/*
 * Fills a table inside a COM data object and hands that object out as an IUnknown. A new record
 * set gets its own data object through the class factory; fields are then declared by VARIANT type
 * and rows passed over one at a time. A row owns its values, and the record set only lends them,
 * bit for bit, to a reused safe array during one AddRows call. The row also holds on to the
 * previous row's values, so that a repeated text moves over instead of being allocated again.
 */
#include "framework/data/QLXCDORecordSet.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"

namespace {

// A BSTR copy of a program text.
BSTR NewBSTR(const TCHAR* pText)
{
#ifdef UNICODE
    // Null counts as an empty text, so a null result means only that the allocation failed.
    BSTR b = ::SysAllocString(pText != nullptr ? pText : L"");
#else
    const std::wstring w = QLXStringFromANSI(pText != nullptr ? pText : "");
    BSTR b = ::SysAllocString(w.c_str());
#endif
    return b;
}

// "{7C5A4C13-...}" for the messages that name the interface.
QLXString InterfaceText()
{
    // A GUID's text with its braces is 38 characters, 39 with the terminator.
    wchar_t a[40] = {};
    ::StringFromGUID2(qlxcrpe::kRecordSetInterface, a, 40);
#ifdef UNICODE
    return a;
#else
    return QLXStringToANSI(a);
#endif
}

} // namespace

CDOInt::CDOInt()
{
    static const TCHAR* const kLocation = TEXT("CDOInt::CDOInt()");
    IClassFactory* pFactory = nullptr;
    // Nothing here initialises COM; the program must have done so before the first record set is
    // made.
    HRESULT hr = ::CoGetClassObject(qlxcrpe::kDataObjectClass, CLSCTX_ALL, nullptr, IID_IClassFactory,
                                    reinterpret_cast<void**>(&pFactory));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to create class factory: 0x%08x"),
                                static_cast<unsigned>(hr));
    IUnknown* pObject = nullptr;
    hr = pFactory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&pObject));
    // Released before hr is tested, so a failed creation does not leak the factory.
    pFactory->Release();
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to create object: 0x%08x"),
                                static_cast<unsigned>(hr));
    hr = pObject->QueryInterface(qlxcrpe::kRecordSetInterface, reinterpret_cast<void**>(&pRecordSet));
    // The record set interface carries its own reference, so this first one is dropped whether the
    // query succeeded or not.
    pObject->Release();
    if (FAILED(hr)) {
        pRecordSet = nullptr;
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get CDO Interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    }
}

CDOInt::~CDOInt()
{
    if (pRecordSet != nullptr)
        pRecordSet->Release();
    pRecordSet = nullptr;
}

QLXCDORecordSet::QLXCDORecordSet() : pCDO(new CDOInt) {}

QLXCDORecordSet::~QLXCDORecordSet()
{
    if (pLend != nullptr)
        ::SafeArrayDestroy(pLend);
    delete pCDO;
    pCDO = nullptr;
}

void QLXCDORecordSet::Reset()
{
    const HRESULT hr = pCDO->Interface()->Reset();
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), TEXT("QLXCDORecordSet::Reset()"),
                                TEXT("Unable to reset record set: 0x%08x"), static_cast<unsigned>(hr));
}

void QLXCDORecordSet::FieldAdd(const TCHAR* pName, bool) { FieldAddByType(pName, VT_BOOL); }
void QLXCDORecordSet::FieldAdd(const TCHAR* pName, long) { FieldAddByType(pName, VT_I4); }
void QLXCDORecordSet::FieldAdd(const TCHAR* pName, const TCHAR*) { FieldAddByType(pName, VT_BSTR); }
// Dates and times are declared as VT_I4 because QLXCDORow adds their Value() as a long; the two
// sides have to change together.
void QLXCDORecordSet::FieldAdd(const TCHAR* pName, const QLXDate&) { FieldAddByType(pName, VT_I4); }
void QLXCDORecordSet::FieldAdd(const TCHAR* pName, const QLXTime&) { FieldAddByType(pName, VT_I4); }

void QLXCDORecordSet::FieldAddByType(const TCHAR* pName, VARTYPE iType)
{
    static const TCHAR* const kLocation = TEXT("QLXCDORecordSet::FieldAddByType()");
    BSTR bName = NewBSTR(pName);
    if (bName == nullptr)
        throw new QLXFatalError(kLocation, TEXT("Unable to add field: '%s', %d"), pName, static_cast<int>(iType));
    VARIANT vType;
    ::VariantInit(&vType);
    // The field's type travels as a number inside a VT_I4 variant: for a text field lVal is
    // VT_BSTR, which is 8.
    vType.vt = VT_I4;
    vType.lVal = iType;
    short iAdded = 0;
    const HRESULT hr = pCDO->Interface()->AddField(bName, vType, &iAdded);
    ::SysFreeString(bName);
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Com Error: 0x%08x, %s"), static_cast<unsigned>(hr),
                                InterfaceText().c_str());
    // A successful HRESULT is not enough, as the call reports separately through iAdded whether
    // the field was taken.
    if (iAdded == 0)
        throw new QLXFatalError(kLocation, TEXT("Unable to add field: '%s', %d"), pName, static_cast<int>(iType));
}

void QLXCDORecordSet::Add(const QLXCDORow& rRow)
{
    static const TCHAR* const kLocation = TEXT("QLXCDORecordSet::Add()");
    const std::vector<VARIANT>& v = rRow.Values();
    // Rows of one table have the same number of values, so 1000 rows of 5 columns share one array;
    // a new one is made only when the count changes.
    if (pLend == nullptr || nLend != v.size()) {
        SAFEARRAY* pNew = ::SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(v.size()));
        if (pNew == nullptr) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kLocation, TEXT("Unable to create safe array: 0x%08x"), e.Int());
        }
        if (pLend != nullptr)
            ::SafeArrayDestroy(pLend);
        // Replaced only once the new array exists: when creation fails, pLend and nLend still
        // describe the old one.
        pLend = pNew;
        nLend = v.size();
    }
    // Empty between rows, so the set's end destroys nothing of a row.
    SAFEARRAY* pArray = pLend;
    // The array lends the row's values for the one call: the data object
    // copies what it keeps of an argument, so nothing is copied here, and
    // the values are taken back before the array is destroyed.
    const auto lend = [&](bool bLend) {
        VARIANT* pData = nullptr;
        const HRESULT hr = ::SafeArrayAccessData(pArray, reinterpret_cast<void**>(&pData));
        if (FAILED(hr))
            return hr;
        // After the copy both the row and the array hold the same BSTR pointers, yet the row stays
        // their owner. Zeroed elements read as VT_EMPTY, which owns nothing.
        if (bLend)
            std::memcpy(pData, v.data(), v.size() * sizeof(VARIANT));
        else
            std::memset(pData, 0, v.size() * sizeof(VARIANT));
        return ::SafeArrayUnaccessData(pArray);
    };
    HRESULT hr = lend(true);
    if (FAILED(hr)) {
        pLend = nullptr;
        ::SafeArrayDestroy(pArray);
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to put element into safe array: 0x%08x"),
                                static_cast<unsigned>(hr));
    }
    VARIANT vRows;
    ::VariantInit(&vRows);
    vRows.vt = VT_ARRAY | VT_VARIANT;
    // The variant only borrows the array, so it must not go through VariantClear, which would
    // destroy the array that pLend keeps for the next row.
    vRows.parray = pArray;
    hr = pCDO->Interface()->AddRows(vRows);
    // Done before the result of AddRows is tested, so a refused row does not leave its strings in
    // the array either.
    const HRESULT hrBack = lend(false);
    if (FAILED(hrBack)) {
        // The array still holds the row's values: it is left, not destroyed.
        pLend = nullptr;
        throw new QLXFatalError(QLXCode(hrBack), kLocation, TEXT("Unable to destroy safe array: 0x%08x"),
                                static_cast<unsigned>(hrBack));
    }
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to add row: 0x%08x"), static_cast<unsigned>(hr));
}

IUnknown* QLXCDORecordSet::IUnknownPtr()
{
    IUnknown* p = nullptr;
    const HRESULT hr = pCDO->Interface()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&p));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), TEXT("QLXCDORecordSet::IUnknownPtr()"),
                                TEXT("Unable to get IUnknown interface: 0x%08x"), static_cast<unsigned>(hr));
    return p;
}

QLXCDORow::~QLXCDORow()
{
    // Clear frees the older row and moves the current values to vBefore; the loop then frees
    // those, so both rows' strings are released.
    Clear();
    for (VARIANT& v : vBefore)
        ::VariantClear(&v);
}

void QLXCDORow::AddInt(long iValue)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = iValue;
    vValues.push_back(v);
}

void QLXCDORow::Add(bool bValue)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BOOL;
    // True is -1 in a VARIANT, not 1, so the bool cannot simply be assigned.
    v.boolVal = bValue ? VARIANT_TRUE : VARIANT_FALSE;
    vValues.push_back(v);
}

void QLXCDORow::Add(long iValue) { AddInt(iValue); }
void QLXCDORow::Add(const QLXDate& dValue) { AddInt(static_cast<long>(dValue.Value())); }
void QLXCDORow::Add(const QLXTime& tValue) { AddInt(static_cast<long>(tValue.Value())); }

void QLXCDORow::Add(const TCHAR* pValue)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    // The previous row's string is tried first; a new one is allocated only when that column's
    // text has changed.
    v.bstrVal = BeforeTaken(pValue);
    if (v.bstrVal == nullptr)
        v.bstrVal = NewBSTR(pValue);
    if (v.bstrVal == nullptr)
        throw new QLXFatalError(TEXT("QLXCDORow::Add()"), TEXT("Unable to allocate string"));
    // Until push_back succeeds the string has no owner but this local variant, so a failure to
    // grow the vector has to free it.
    try {
        vValues.push_back(v);
    } catch (...) {
        ::SysFreeString(v.bstrVal);
        throw;
    }
}

BSTR QLXCDORow::BeforeTaken(const TCHAR* pValue) noexcept
{
#ifdef UNICODE
    // The number of values added so far is the index of the column being added: after two Adds i
    // is 2, the third column. A first row finds vBefore empty and gets null.
    const size_t i = vValues.size();
    if (i >= vBefore.size() || vBefore[i].vt != VT_BSTR || vBefore[i].bstrVal == nullptr)
        return nullptr;
    const wchar_t* pText = pValue != nullptr ? pValue : L"";
    const size_t n = std::wcslen(pText);
    BSTR b = vBefore[i].bstrVal;
    // Equal lengths are checked first, which keeps the comparison inside both texts.
    if (::SysStringLen(b) != n || std::wmemcmp(b, pText, n) != 0)
        return nullptr;
    // Ownership moves to the new row. Were the slot not emptied, the next Clear would free a
    // string that the row still uses.
    vBefore[i].vt = VT_EMPTY;
    vBefore[i].bstrVal = nullptr;
    return b;
#else
    (void)pValue;
    return nullptr;
#endif
}

void QLXCDORow::Clear() noexcept
{
    // this row's values stay until the next row is filled
    for (VARIANT& v : vBefore)
        ::VariantClear(&v);
    // The swap leaves the already cleared older slots in vValues. Emptying them keeps the
    // capacity, so two vectors take turns and rows of equal size need no new memory.
    vBefore.swap(vValues);
    vValues.clear();
}
