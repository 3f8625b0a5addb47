// The print engine's data object for machines without one ("cdo32.dll"):
// an in-process apartment class keeping one table of named, typed fields
// and rows.  The record-set interface answers its add-row, reset and
// add-field slots; the engine stand-in reads the table through
// IQLXCrpeRows.  DllRegisterServer and DllUnregisterServer write and remove
// the class under HKCU\Software\Classes and append a line with this
// library's path to the file named by QLX_REGSVR_LOG.  Wine's class root
// leaves out the user's classes: the machine's are written as well where
// the user may.
#include <windows.h>
#include <oaidl.h>
#include <olectl.h>

#include <new>

#include <string>
#include <vector>

#include "framework/data/abi/QLXCRPEAbi.h"
#include "platform/QLXStandInFactory.h"
#include "platform/QLXStandInLog.h"
#include "platform/crpe/QLXCrpeRows.h"

namespace {

// Holds a report's data between the program that fills it and the engine that prints it: AddField
// and AddRows fill one table through the record-set interface, and the IQLXCrpeRows methods read
// the same table. Fields and rows are kept apart, and a row is not checked against the fields.
// Objects come from gFactory through DllGetClassObject; gObjects and gLocks together decide
// whether the library may be unloaded. Registration is separate and needs only the library's path,
// which comes from the handle DllMain stores in gSelf.
HMODULE gSelf = nullptr;
LONG gObjects = 0;
LONG gLocks = 0;

struct Field {
    std::wstring wName;
    // One of VT_BOOL, VT_I4 and VT_BSTR, the kinds AddField lets through.
    VARTYPE iType;
};

// Both interfaces share one reference count and one table. Nothing here locks the table; it relies
// on the "Apartment" model written at registration, which keeps calls on the thread that created
// the object.
class DataObject : public qlxcrpe::IRecordSet, public IQLXCrpeRows {
public:
    DataObject() { InterlockedIncrement(&gObjects); }
    virtual ~DataObject()
    {
        Clear();
        InterlockedDecrement(&gObjects);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        // IUnknown leads to the record-set pointer whichever interface is asked, as COM needs for
        // comparing objects.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, qlxcrpe::kRecordSetInterface))
            *ppv = static_cast<qlxcrpe::IRecordSet*>(this);
        else if (IsEqualIID(riid, kQLXCrpeRowsInterface))
            *ppv = static_cast<IQLXCrpeRows*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&lRefs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG n = InterlockedDecrement(&lRefs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE Slot7() override { return E_NOTIMPL; }
    // One row: a one-dimensional array of VARIANT values.
    HRESULT STDMETHODCALLTYPE AddRows(VARIANT vRows) override
    {
        // The type must match exactly: an array passed by reference or one of plain numbers or
        // strings is refused.
        if (vRows.vt != (VT_ARRAY | VT_VARIANT) || vRows.parray == nullptr || SafeArrayGetDim(vRows.parray) != 1)
            return E_INVALIDARG;
        LONG iLow = 0;
        LONG iHigh = -1;
        if (FAILED(SafeArrayGetLBound(vRows.parray, 1, &iLow)) || FAILED(SafeArrayGetUBound(vRows.parray, 1, &iHigh)))
            return E_INVALIDARG;
        // The caller keeps the array: its values are copied, in one pass over its data.
        VARIANT* pValues = nullptr;
        // This locks the array, so every way out from here on has to pass SafeArrayUnaccessData.
        HRESULT hr = SafeArrayAccessData(vRows.parray, reinterpret_cast<void**>(&pValues));
        if (FAILED(hr))
            return hr;
        // Bounds of 1 to 3 give three values, and an empty array, whose upper bound is one below
        // the lower, gives an empty row. The new elements are zeroed, which is VT_EMPTY, so
        // VariantCopy and VariantClear can both work on them.
        std::vector<VARIANT> vRow(static_cast<size_t>(iHigh - iLow + 1));
        for (size_t i = 0; i < vRow.size() && SUCCEEDED(hr); ++i)
            hr = VariantCopy(&vRow[i], &pValues[i]);
        // Done even after a failed copy; the error of the copy is the one reported.
        const HRESULT hrUnaccess = SafeArrayUnaccessData(vRows.parray);
        if (SUCCEEDED(hr))
            hr = hrUnaccess;
        // A row is added whole or not at all: the values copied so far are freed.
        if (FAILED(hr)) {
            for (VARIANT& o : vRow)
                VariantClear(&o);
            return hr;
        }
        // Moving hands over the strings and objects inside the values without copying them, so
        // they must not be cleared here.
        vRows_.push_back(std::move(vRow));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        // Frees the values first. Pointers the engine got from FieldName or Value are no longer
        // valid afterwards.
        Clear();
        vFields.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Slot10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Slot11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Slot12() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Slot13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Slot14() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Slot15() override { return E_NOTIMPL; }
    // A field of a kind the engine prints (boolean, whole number, text),
    // named once; anything else answers 0.
    HRESULT STDMETHODCALLTYPE AddField(BSTR bName, VARIANT vType, short* pAdded) override
    {
        if (pAdded == nullptr)
            return E_POINTER;
        *pAdded = 0;
        // The variant carries the field's type as a number: a VT_I4 whose value is itself a
        // variant type code.
        if (vType.vt != VT_I4)
            return E_INVALIDARG;
        const std::wstring w = bName != nullptr ? bName : L"";
        const bool bKind = vType.lVal == VT_BOOL || vType.lVal == VT_I4 || vType.lVal == VT_BSTR;
        // An empty name counts as taken and so is refused. Names are compared with regard to case.
        bool bTaken = w.empty();
        for (const Field& f : vFields)
            bTaken = bTaken || f.wName == w;
        // A refusal is still a successful call: adding "Total" as VT_I4 answers -1 in pAdded the
        // first time and 0 the second, both with S_OK.
        if (!bKind || bTaken)
            return S_OK;
        vFields.push_back({w, static_cast<VARTYPE>(vType.lVal)});
        *pAdded = VARIANT_TRUE;
        return S_OK;
    }

    long FieldCount() override { return static_cast<long>(vFields.size()); }
    // The text belongs to the table, and adding a field or calling Reset may invalidate it. An
    // index out of range gives an empty text, not null.
    const wchar_t* FieldName(long i) override
    {
        return i >= 0 && i < FieldCount() ? vFields[static_cast<size_t>(i)].wName.c_str() : L"";
    }
    VARTYPE FieldType(long i) override
    {
        return i >= 0 && i < FieldCount() ? vFields[static_cast<size_t>(i)].iType : static_cast<VARTYPE>(VT_EMPTY);
    }
    long RowCount() override { return static_cast<long>(vRows_.size()); }
    // The length of that row itself, which can differ from FieldCount; a row out of range has 0
    // values.
    long ValueCount(long iRow) override
    {
        return iRow >= 0 && iRow < RowCount() ? static_cast<long>(vRows_[static_cast<size_t>(iRow)].size()) : 0;
    }
    const VARIANT* Value(long iRow, long iValue) override
    {
        // ValueCount answers 0 for a bad row, so this one test covers both indexes.
        if (iValue < 0 || iValue >= ValueCount(iRow))
            return nullptr;
        return &vRows_[static_cast<size_t>(iRow)][static_cast<size_t>(iValue)];
    }

private:
    void Clear()
    {
        // A VARIANT has no destructor, so the strings and objects in the rows must be released by
        // hand before the vectors go.
        for (std::vector<VARIANT>& r : vRows_)
            for (VARIANT& v : r)
                VariantClear(&v);
        vRows_.clear();
    }

    LONG lRefs = 1;
    std::vector<Field> vFields;
    std::vector<std::vector<VARIANT>> vRows_;
};

class Factory : public QLXStandInFactory {
public:
    // Hands the base class gLocks, the counter DllCanUnloadNow tests beside gObjects.
    Factory() noexcept : QLXStandInFactory(&gLocks) {}

protected:
    HRESULT Create(REFIID riid, void** ppv) override { return CreateOne<DataObject>(riid, ppv); }
};

Factory gFactory;

std::string SelfPath()
{
    char a[MAX_PATH * 2] = {};
    // The buffer is zeroed and its last byte is withheld from the call, so the text ends in a zero
    // even if the path is cut.
    GetModuleFileNameA(gSelf, a, sizeof(a) - 1);
    return a;
}

const char* const kClassKey = "Software\\Classes\\CLSID\\{7C5A4C14-A559-11D0-881A-00AA00BA30B7}";

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        gSelf = hInstance;
        // DllMain has no use for thread notices, so they are switched off.
        DisableThreadLibraryCalls(hInstance);
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, qlxcrpe::kDataObjectClass))
        return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(riid, ppv);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}

namespace {

// Writes the class key, then its InprocServer32 key with the path and the threading model. It
// stops at the first failure and leaves what was already written in place.
bool RegisterUnder(HKEY hRoot, const std::string& sSelf)
{
    HKEY hClass = nullptr;
    if (RegCreateKeyExA(hRoot, kClassKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hClass, nullptr) != ERROR_SUCCESS)
        return false;
    const char kName[] = "Report data object";
    // sizeof takes in the terminating zero, which a REG_SZ value has to include; the path below
    // adds 1 for the same reason.
    LONG r = RegSetValueExA(hClass, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kName), sizeof(kName));
    HKEY hServer = nullptr;
    if (r == ERROR_SUCCESS)
        r = RegCreateKeyExA(hClass, "InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &hServer, nullptr);
    // Closed before the result is tested, so both outcomes release it; hServer is open only if r
    // is still ERROR_SUCCESS.
    RegCloseKey(hClass);
    if (r != ERROR_SUCCESS)
        return false;
    const char kModel[] = "Apartment";
    r = RegSetValueExA(hServer, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(sSelf.c_str()),
                       static_cast<DWORD>(sSelf.size() + 1));
    if (r == ERROR_SUCCESS)
        r = RegSetValueExA(hServer, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(kModel), sizeof(kModel));
    RegCloseKey(hServer);
    return r == ERROR_SUCCESS;
}

} // namespace

// The user's classes; the machine's too where the user may write them,
// since Wine's class root does not take in the user's classes.
extern "C" HRESULT WINAPI DllRegisterServer()
{
    const std::string sSelf = SelfPath();
    QLXStandInRecord("QLX_REGSVR_LOG", "register " + sSelf);
    const bool bUser = RegisterUnder(HKEY_CURRENT_USER, sSelf);
    // The result is dropped because an ordinary user may not write here; only the user's own entry
    // decides the answer.
    RegisterUnder(HKEY_LOCAL_MACHINE, sSelf);
    return bUser ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT WINAPI DllUnregisterServer()
{
    QLXStandInRecord("QLX_REGSVR_LOG", "unregister " + SelfPath());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kClassKey);
    const LONG r = RegDeleteTreeA(HKEY_CURRENT_USER, kClassKey);
    // A key that is already gone counts as success, so unregistering twice does no harm.
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

// Tests: how many data objects are alive.
extern "C" LONG WINAPI QLXCdoObjects()
{
    return gObjects;
}
