// The workbook OLE DB provider of the tests: data source, session, command
// and rowset objects over the workbook reader.
#include "platform/oledb/QLXOLEDBProvider.h"

#include <oledberr.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/QLXStandInFactory.h"
#include "platform/xls/QLXXlsBook.h"

namespace {

// Identifiers that callers and provider must share. The class factory is registered under the
// first; the others are compared with what arrives in SetProperties, SetCommandText and GetRowset,
// and a value that matches none of them is refused there.
constexpr GUID kProviderClsid = {0xc8b522cb, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr GUID kPropSetDBInit = {0xc8b522bc, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr GUID kDialectSQL = {0xc8b521fb, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr GUID kSchemaCatalogs = {0xc8b52211, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr GUID kSchemaColumns = {0xc8b52214, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr GUID kSchemaTables = {0xc8b52229, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
// Text column sizes in characters, without the terminator. TextSize picks between them from the
// long-text setting, and the choice shows up both in the rowset's column info and in
// CHARACTER_MAXIMUM_LENGTH of the columns schema.
constexpr DBLENGTH kTextChars = 255;
constexpr DBLENGTH kLongTextChars = 0x7FFFFFFF;
constexpr wchar_t kSource[] = L"QLX Workbook Provider";

// ---- settings the tests steer

struct ProviderState {
    // Guards the plain fields below. Code that needs a setting locks, copies it and unlocks before
    // doing real work, so no provider call runs its query or builds a rowset while holding the
    // lock.
    std::mutex mutex;
    // One armed failure at a time: the name of the call that must fail, the code it answers and
    // the error text. S_OK in hrFail means nothing is armed, whatever name is stored.
    std::wstring tFailCall;
    HRESULT hrFail = S_OK;
    std::wstring tFailText;
    bool bAbsent = false;
    bool bBookmarks = false;
    bool bLongText = false;
    // Recordings for the tests rather than settings: the properties seen by the latest
    // SetProperties call that got as far as reading them, and the text of the latest Execute.
    // Reset leaves both alone.
    std::vector<std::pair<DBPROPID, std::wstring>> vProperties;
    std::wstring tLastCommand;
    // Atomic and outside the mutex, because object constructors and destructors change it without
    // taking the lock.
    std::atomic<long> iLive{0};
};

// One state for the whole process, built on first use. The COM objects and the static test
// controls both go through here, which is how a setting made by a test reaches objects that COM
// created.
ProviderState& State()
{
    static ProviderState s;
    return s;
}

// Leaves an error record for GetErrorInfo and answers hr.
HRESULT ProviderError(HRESULT hr, const std::wstring& tText)
{
    ICreateErrorInfo* pCreate = nullptr;
    if (SUCCEEDED(::CreateErrorInfo(&pCreate)) && pCreate != nullptr) {
        // SetDescription and SetSource take a non-const pointer but copy the string, so casting
        // away const on a temporary's buffer changes nothing in it.
        pCreate->SetDescription(const_cast<LPOLESTR>(tText.c_str()));
        pCreate->SetSource(const_cast<LPOLESTR>(kSource));
        IErrorInfo* pInfo = nullptr;
        if (SUCCEEDED(pCreate->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&pInfo)))) {
            ::SetErrorInfo(0, pInfo);
            // SetErrorInfo holds its own reference for the thread, so both local references are
            // dropped here and below; the record lives on until it is fetched or replaced.
            pInfo->Release();
        }
        pCreate->Release();
    }
    return hr;
}

// The failure a test asked for on this call, else S_OK.
HRESULT Injected(const wchar_t* pCall)
{
    ProviderState& s = State();
    std::wstring tText;
    HRESULT hr = S_OK;
    {
        // The code and text are copied out under the lock and the error record is built after it
        // is released, so no COM call happens with the mutex held.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.hrFail == S_OK || s.tFailCall != pCall)
            return S_OK;
        hr = s.hrFail;
        tText = s.tFailText;
    }
    return ProviderError(hr, tText);
}

// Equality without regard to case, character by character through towupper, which follows the C
// locale in force. Used for SQL keywords, provider string keys, the driver name, the file
// extension and schema restrictions.
bool SameText(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

// Copies code unit by code unit. This relies on the 16-bit wchar_t of Windows, where a surrogate
// pair passes through unchanged as two units; Utf16 is the same step backwards.
std::wstring Wide(const std::u16string& t)
{
    return std::wstring(t.begin(), t.end());
}

std::u16string Utf16(const std::wstring& t)
{
    return std::u16string(t.begin(), t.end());
}

// ---- tables: what a rowset serves

struct Value {
    bool bNull = true;
    double d = 0.0;
    long long i = 0;
    GUID g{};
    std::wstring t;
};

Value Text(const std::wstring& t)
{
    Value v;
    v.bNull = false;
    v.t = t;
    return v;
}

Value Int(long long i)
{
    Value v;
    v.bNull = false;
    v.i = i;
    return v;
}

// Describes a column as GetColumnInfo reports it. wType also steers how Rowset::Write reads the
// matching Value, so a column and its values must be built for the same type.
struct Column {
    std::wstring tName;  // empty: no name (the bookmark)
    // The number consumers bind by, which need not be the position in the vector: with bookmarks
    // on, the bookmark has ordinal 0 at position 0 and the first field has ordinal 1 at position
    // 1.
    DBORDINAL iOrdinal;
    DBTYPE wType;
    DBLENGTH iSize;
    DBCOLUMNFLAGS dwFlags;
    // 0xFF says that precision does not apply; worksheet number columns are given 15 instead.
    BYTE bPrecision = 0xFF;
};

// Columns plus rows, filled completely before a Rowset takes it over. Each row must hold one value
// per column in the same order, because GetData uses one index for both.
struct Table {
    std::vector<Column> vColumns;
    std::vector<std::vector<Value>> vRows;

    // Appends a nullable column whose ordinal is its position counted from 1, so the first Add
    // gives 1. Types other than DBTYPE_WSTR are flagged as fixed length.
    void Add(const wchar_t* pName, DBTYPE wType, DBLENGTH iSize)
    {
        const DBCOLUMNFLAGS dwFlags = DBCOLUMNFLAGS_MAYBENULL | DBCOLUMNFLAGS_ISNULLABLE |
                                      (wType == DBTYPE_WSTR ? 0 : DBCOLUMNFLAGS_ISFIXEDLENGTH);
        vColumns.push_back({pName, static_cast<DBORDINAL>(vColumns.size() + 1), wType, iSize, dwFlags});
    }
};

// Bytes a value of a fixed-length type takes. SheetColumn asks for DBTYPE_BOOL, which gives 2, and
// for DBTYPE_R8, which falls to the default of 8; text columns get their size from TextSize
// instead.
DBLENGTH FixedSize(DBTYPE wType)
{
    switch (wType) {
    case DBTYPE_BOOL:
    case DBTYPE_I2:
    case DBTYPE_UI2:
        return 2;
    case DBTYPE_I4:
    case DBTYPE_UI4:
        return 4;
    case DBTYPE_GUID:
        return sizeof(GUID);
    default:
        return 8;
    }
}

// ---- the workbook

struct Workbook {
    QLXXlsBook tBook;
    std::wstring tCatalog;  // DBQ as given, without ".xls"
};

// The outward table name: a sheet called Sheet1 is listed as 'Sheet1$', quotes included.
// SelectTable strips the same decoration, so a name from the tables schema can be put in brackets
// and queried.
std::wstring SheetTableName(const QLXXlsSheet& rSheet)
{
    return L"'" + Wide(rSheet.Name()) + L"$'";
}

// The type a worksheet column is served as.
DBTYPE SheetColumnType(const QLXXlsSheet& rSheet, uint32_t iColumn)
{
    bool bNumbers = true;
    bool bBooleans = true;
    bool bAny = false;
    // The whole column is scanned, with empty cells ignored. Cells 1, empty, 2 give DBTYPE_R8;
    // cells 1 and TRUE clear both flags and give text, as does a column with no filled cell at
    // all.
    for (uint32_t r = 0; r < rSheet.Rows(); ++r) {
        const QLXXlsCell& c = rSheet.At(r, iColumn);
        if (c.eKind == QLXXlsKind::Empty)
            continue;
        bAny = true;
        bNumbers = bNumbers && c.eKind == QLXXlsKind::Number;
        bBooleans = bBooleans && c.eKind == QLXXlsKind::Boolean;
    }
    if (!bAny)
        return DBTYPE_WSTR;
    return bNumbers ? DBTYPE_R8 : bBooleans ? DBTYPE_BOOL : DBTYPE_WSTR;
}

DBLENGTH TextSize(bool bLong)
{
    return bLong ? kLongTextChars : kTextChars;
}

// Describes one worksheet column, with iColumn counted from 0. Names are made up from the
// position, so column 0 is F1; the first row is not read as headings. SelectTable renumbers the
// ordinal afterwards, while ColumnsTable uses it as it is.
Column SheetColumn(const QLXXlsSheet& rSheet, uint32_t iColumn, bool bLong)
{
    const DBTYPE wType = SheetColumnType(rSheet, iColumn);
    DBCOLUMNFLAGS dwFlags = DBCOLUMNFLAGS_MAYBENULL | DBCOLUMNFLAGS_ISNULLABLE;
    if (wType != DBTYPE_WSTR)
        dwFlags |= DBCOLUMNFLAGS_ISFIXEDLENGTH;
    else if (bLong)
        dwFlags |= DBCOLUMNFLAGS_ISLONG;
    Column c{L"F" + std::to_wstring(iColumn + 1), iColumn + 1, wType,
             wType == DBTYPE_WSTR ? TextSize(bLong) : FixedSize(wType), dwFlags};
    c.bPrecision = wType == DBTYPE_R8 ? 15 : 0xFF;
    return c;
}

// Converts a cell for a column of type wType, which must come from SheetColumnType for the same
// column: only then is a DBTYPE_R8 cell sure to be a number and a DBTYPE_BOOL cell a boolean. In a
// text column, numbers and booleans are served as their display text.
Value SheetValue(const QLXXlsCell& rCell, DBTYPE wType)
{
    Value v;
    if (rCell.eKind == QLXXlsKind::Empty)
        return v;
    v.bNull = false;
    if (wType == DBTYPE_R8)
        v.d = rCell.dNumber;
    else if (wType == DBTYPE_BOOL)
        v.i = rCell.bBoolean ? 1 : 0;
    else
        v.t = Wide(rCell.Display());
    return v;
}

// ---- COM objects

class Object {
public:
    Object() { ++State().iLive; }
    virtual ~Object() { --State().iLive; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

protected:
    ULONG AddRefImpl() { return static_cast<ULONG>(++iRefs); }
    ULONG ReleaseImpl()
    {
        // The result of the atomic decrement is kept in a local, because after the delete the
        // member can no longer be read.
        const long n = --iRefs;
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

private:
    // Starts at 1, the creator's own reference. Creating code therefore calls QueryInterface for
    // the caller and then Release: on success one reference is left, and on a refused interface
    // the count drops to 0 and the object goes away.
    std::atomic<long> iRefs{1};
};

// Each COM class inherits AddRef and Release from several interfaces. These overrides serve them
// all with the one count in Object, so it does not matter through which interface a reference is
// taken or dropped.
#define QLX_PROVIDER_UNKNOWN                                                                   \
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }                        \
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

// ---- rowset

class Rowset final : public Object, public IRowset, public IAccessor, public IColumnsInfo, public ISupportErrorInfo {
public:
    explicit Rowset(Table tTableIn) : tTable(std::move(tTableIn)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        // IUnknown is answered through the IRowset base in every case, since COM compares IUnknown
        // pointers to tell whether two interfaces belong to one object.
        if (riid == IID_IUnknown || riid == IID_IRowset)
            *ppv = static_cast<IRowset*>(this);
        else if (riid == IID_IAccessor)
            *ppv = static_cast<IAccessor*>(this);
        else if (riid == IID_IColumnsInfo)
            *ppv = static_cast<IColumnsInfo*>(this);
        else if (riid == IID_ISupportErrorInfo)
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    QLX_PROVIDER_UNKNOWN

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    // IColumnsInfo
    HRESULT STDMETHODCALLTYPE GetColumnInfo(DBORDINAL* pcColumns, DBCOLUMNINFO** prgInfo,
                                            OLECHAR** ppStringsBuffer) override
    {
        if (pcColumns == nullptr || prgInfo == nullptr || ppStringsBuffer == nullptr)
            return E_INVALIDARG;
        *pcColumns = 0;
        *prgInfo = nullptr;
        *ppStringsBuffer = nullptr;
        if (HRESULT hr = Injected(L"GetColumnInfo"); hr != S_OK)
            return hr;
        const size_t n = tTable.vColumns.size();
        size_t iChars = 0;
        // Each name takes its length plus a terminator. Columns F1 and F2 need 3 + 3 = 6
        // characters; a nameless bookmark still takes 1, which keeps this sum in step with the
        // copy loop below.
        for (const Column& c : tTable.vColumns)
            iChars += c.tName.size() + 1;
        // At least one element is asked for, so a null result means lack of memory and not an
        // empty table.
        DBCOLUMNINFO* pInfo = static_cast<DBCOLUMNINFO*>(::CoTaskMemAlloc(sizeof(DBCOLUMNINFO) * (n > 0 ? n : 1)));
        OLECHAR* pStrings = static_cast<OLECHAR*>(::CoTaskMemAlloc(sizeof(OLECHAR) * (iChars > 0 ? iChars : 1)));
        if (pInfo == nullptr || pStrings == nullptr) {
            ::CoTaskMemFree(pInfo);
            ::CoTaskMemFree(pStrings);
            return E_OUTOFMEMORY;
        }
        OLECHAR* pNext = pStrings;
        for (size_t i = 0; i < n; ++i) {
            const Column& c = tTable.vColumns[i];
            DBCOLUMNINFO& r = pInfo[i];
            // Clearing the whole record first also sets the fields that are not assigned below,
            // such as the rest of the column's GUID.
            std::memset(&r, 0, sizeof r);
            std::memcpy(pNext, c.tName.c_str(), sizeof(OLECHAR) * (c.tName.size() + 1));
            // A null name, not an empty one, is what marks the nameless bookmark column for the
            // consumer.
            r.pwszName = c.tName.empty() ? nullptr : pNext;
            pNext += c.tName.size() + 1;
            r.pTypeInfo = nullptr;
            r.iOrdinal = c.iOrdinal;
            r.dwFlags = c.dwFlags;
            r.ulColumnSize = c.iSize;
            r.wType = c.wType;
            r.bPrecision = c.bPrecision;
            r.bScale = 0xFF;
            // The column id is made from the ordinal alone, so it is distinct within a rowset but
            // says nothing about the worksheet column behind it.
            r.columnid.eKind = DBKIND_GUID_PROPID;
            r.columnid.uGuid.guid.Data1 = static_cast<unsigned long>(c.iOrdinal);
            r.columnid.uName.ulPropid = static_cast<ULONG>(c.iOrdinal);
        }
        *pcColumns = n;
        *prgInfo = pInfo;
        *ppStringsBuffer = pStrings;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MapColumnIDs(DBORDINAL, const DBID[], DBORDINAL[]) override { return E_NOTIMPL; }

    // IAccessor
    HRESULT STDMETHODCALLTYPE AddRefAccessor(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount) override
    {
        auto p = mapAccessors.find(hAccessor);
        if (p == mapAccessors.end())
            return DB_E_BADACCESSORHANDLE;
        ++p->second.iRefs;
        if (pcRefCount != nullptr)
            *pcRefCount = p->second.iRefs;
        return S_OK;
    }
    // Checks the bindings one by one and stores a copy under a new handle if all are good. GetData
    // does not check again: it relies on each stored ordinal existing and on the bound type being
    // the column's own.
    HRESULT STDMETHODCALLTYPE CreateAccessor(DBACCESSORFLAGS dwAccessorFlags, DBCOUNTITEM cBindings,
                                             const DBBINDING rgBindings[], DBLENGTH, HACCESSOR* phAccessor,
                                             DBBINDSTATUS rgStatus[]) override
    {
        if (phAccessor == nullptr)
            return E_INVALIDARG;
        *phAccessor = DB_NULL_HACCESSOR;
        if (HRESULT hr = Injected(L"CreateAccessor"); hr != S_OK)
            return hr;
        if ((dwAccessorFlags & DBACCESSOR_ROWDATA) == 0)
            return DB_E_BADACCESSORFLAGS;
        if (cBindings > 0 && rgBindings == nullptr)
            return E_INVALIDARG;
        bool bErrors = false;
        // The loop goes on after a bad binding so that rgStatus, when given, tells the caller
        // about all of them; a single bad one is enough to refuse the accessor.
        for (DBCOUNTITEM i = 0; i < cBindings; ++i) {
            const DBBINDING& b = rgBindings[i];
            const Column* c = Find(b.iOrdinal);
            DBBINDSTATUS iStatus = DBBINDSTATUS_OK;
            if (c == nullptr)
                iStatus = DBBINDSTATUS_BADORDINAL;
            else if (b.wType != c->wType)
                iStatus = DBBINDSTATUS_UNSUPPORTEDCONVERSION;
            else if ((b.dwPart & (DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS)) == 0 ||
                     b.dwMemOwner != DBMEMOWNER_CLIENTOWNED)
                iStatus = DBBINDSTATUS_BADBINDINFO;
            if (rgStatus != nullptr)
                rgStatus[i] = iStatus;
            bErrors = bErrors || iStatus != DBBINDSTATUS_OK;
        }
        if (bErrors)
            return ProviderError(DB_E_ERRORSOCCURRED, L"A binding names no column of the rowset or another type");
        // Counted up before use, so the first handle is 1 and DB_NULL_HACCESSOR is not handed out.
        // Numbers are not reused after a release, so a stale handle is reported as bad instead of
        // reaching a newer accessor.
        const HACCESSOR h = ++iLastAccessor;
        mapAccessors[h] = {std::vector<DBBINDING>(rgBindings, rgBindings + cBindings), 1};
        *phAccessor = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBindings(HACCESSOR, DBACCESSORFLAGS*, DBCOUNTITEM*, DBBINDING**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReleaseAccessor(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount) override
    {
        if (HRESULT hr = Injected(L"ReleaseAccessor"); hr != S_OK)
            return hr;
        auto p = mapAccessors.find(hAccessor);
        if (p == mapAccessors.end())
            return DB_E_BADACCESSORHANDLE;
        // The count is copied before the entry may be erased, because the iterator is invalid
        // afterwards. The release that reaches 0 forgets the bindings.
        const DBREFCOUNT n = --p->second.iRefs;
        if (n == 0)
            mapAccessors.erase(p);
        if (pcRefCount != nullptr)
            *pcRefCount = n;
        return S_OK;
    }

    // IRowset
    HRESULT STDMETHODCALLTYPE AddRefRows(DBCOUNTITEM cRows, const HROW rghRows[], DBREFCOUNT rgRefCounts[],
                                         DBROWSTATUS rgRowStatus[]) override
    {
        for (DBCOUNTITEM i = 0; i < cRows; ++i) {
            auto p = mapHeld.find(rghRows[i]);
            if (p != mapHeld.end())
                ++p->second;
            if (rgRefCounts != nullptr)
                rgRefCounts[i] = p != mapHeld.end() ? p->second : 0;
            if (rgRowStatus != nullptr)
                rgRowStatus[i] = p != mapHeld.end() ? DBROWSTATUS_S_OK : DBROWSTATUS_E_INVALID;
        }
        return S_OK;
    }
    // Copies one held row into the caller's buffer at the offsets stored in the accessor. The
    // bound parts are written independently, and a NULL leaves the value bytes untouched, so a
    // consumer must look at the status before the value.
    HRESULT STDMETHODCALLTYPE GetData(HROW hRow, HACCESSOR hAccessor, void* pData) override
    {
        if (HRESULT hr = Injected(L"GetData"); hr != S_OK)
            return hr;
        auto pAccessor = mapAccessors.find(hAccessor);
        if (pAccessor == mapAccessors.end())
            return DB_E_BADACCESSORHANDLE;
        // The handle must be currently held, not merely in range: after its last ReleaseRows a row
        // can no longer be read until it is fetched again.
        if (mapHeld.find(hRow) == mapHeld.end() || hRow == 0 || hRow > tTable.vRows.size())
            return DB_E_BADROWHANDLE;
        if (pData == nullptr)
            return E_INVALIDARG;
        const std::vector<Value>& vRow = tTable.vRows[hRow - 1];
        BYTE* pBytes = static_cast<BYTE*>(pData);
        // The ordinal is turned into a position once and used for both the column and the value,
        // which keeps bookmark rowsets right: ordinal 1 is position 1 there, but position 0
        // without a bookmark.
        for (const DBBINDING& b : pAccessor->second.vBindings) {
            const size_t iColumn = Index(b.iOrdinal);
            const Column& c = tTable.vColumns[iColumn];
            const Value& v = vRow[iColumn];
            DBSTATUS iStatus = DBSTATUS_S_OK;
            DBLENGTH iLength = 0;
            if (v.bNull) {
                iStatus = DBSTATUS_S_ISNULL;
            } else if (b.dwPart & DBPART_VALUE) {
                BYTE* pValue = pBytes + b.obValue;
                iLength = Write(c.wType, v, pValue, b.cbMaxLen, iStatus);
            }
            // memcpy is used for length and status because the caller chooses the offsets, which
            // need not be aligned for these types.
            if (b.dwPart & DBPART_LENGTH)
                std::memcpy(pBytes + b.obLength, &iLength, sizeof iLength);
            if (b.dwPart & DBPART_STATUS)
                std::memcpy(pBytes + b.obStatus, &iStatus, sizeof iStatus);
        }
        return S_OK;
    }
    // Skips lRowsOffset rows, then hands out up to cRows handles and moves on. With 10 rows, 8
    // already fetched and 5 asked for, 2 handles come back with DB_S_ENDOFROWSET. Neither skipping
    // nor fetching backwards is supported.
    HRESULT STDMETHODCALLTYPE GetNextRows(HCHAPTER, DBROWOFFSET lRowsOffset, DBROWCOUNT cRows,
                                          DBCOUNTITEM* pcRowsObtained, HROW** prghRows) override
    {
        if (pcRowsObtained == nullptr || prghRows == nullptr)
            return E_INVALIDARG;
        *pcRowsObtained = 0;
        if (HRESULT hr = Injected(L"GetNextRows"); hr != S_OK)
            return hr;
        if (cRows < 0 || lRowsOffset < 0)
            return DB_E_CANTFETCHBACKWARDS;
        iNext += static_cast<size_t>(lRowsOffset);
        // The skip may have gone past the last row, so the position is compared before
        // subtracting; otherwise the unsigned difference would wrap to a huge count.
        const size_t iLeft = iNext < tTable.vRows.size() ? tTable.vRows.size() - iNext : 0;
        const size_t n = static_cast<size_t>(cRows) < iLeft ? static_cast<size_t>(cRows) : iLeft;
        // A caller may pass its own array; when the pointer is null an array is allocated, which
        // the caller frees. With no rows left nothing is allocated and the pointer stays as it
        // was.
        if (n > 0 && *prghRows == nullptr) {
            *prghRows = static_cast<HROW*>(::CoTaskMemAlloc(sizeof(HROW) * n));
            if (*prghRows == nullptr)
                return E_OUTOFMEMORY;
        }
        for (size_t i = 0; i < n; ++i) {
            // The increment makes the handle the 1-based row number: the first row is handle 1,
            // read from vRows[0], and 0 is left free as an invalid handle.
            const HROW h = ++iNext;
            (*prghRows)[i] = h;
            // Counts rather than sets, because after RestartPosition a row that is still held can
            // be fetched a second time under the same handle and then needs two releases.
            ++mapHeld[h];
        }
        *pcRowsObtained = n;
        return n < static_cast<size_t>(cRows) ? DB_S_ENDOFROWSET : S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseRows(DBCOUNTITEM cRows, const HROW rghRows[], DBROWOPTIONS[],
                                          DBREFCOUNT rgRefCounts[], DBROWSTATUS rgRowStatus[]) override
    {
        if (HRESULT hr = Injected(L"ReleaseRows"); hr != S_OK)
            return hr;
        bool bErrors = false;
        // Each handle is treated on its own: a handle that is not held is marked invalid and makes
        // the result DB_E_ERRORSOCCURRED, but the others in the array are still released.
        for (DBCOUNTITEM i = 0; i < cRows; ++i) {
            auto p = mapHeld.find(rghRows[i]);
            const bool bHeld = p != mapHeld.end();
            DBREFCOUNT n = 0;
            if (bHeld) {
                n = --p->second;
                if (n == 0)
                    mapHeld.erase(p);
            }
            bErrors = bErrors || !bHeld;
            if (rgRefCounts != nullptr)
                rgRefCounts[i] = n;
            if (rgRowStatus != nullptr)
                rgRowStatus[i] = bHeld ? DBROWSTATUS_S_OK : DBROWSTATUS_E_INVALID;
        }
        return bErrors ? DB_E_ERRORSOCCURRED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE RestartPosition(HCHAPTER) override
    {
        // Moves the fetch position alone. Rows held from earlier fetches stay readable, since
        // their handles name rows and do not depend on the position.
        iNext = 0;
        return S_OK;
    }

private:
    struct Accessor {
        std::vector<DBBINDING> vBindings;
        DBREFCOUNT iRefs;
    };

    const Column* Find(DBORDINAL iOrdinal) const
    {
        for (const Column& c : tTable.vColumns)
            if (c.iOrdinal == iOrdinal)
                return &c;
        return nullptr;
    }
    // The distance between the found column and the start of the vector. Valid only for an ordinal
    // that exists, which CreateAccessor has ensured for stored bindings, as Find answers null
    // otherwise.
    size_t Index(DBORDINAL iOrdinal) const { return static_cast<size_t>(Find(iOrdinal) - tTable.vColumns.data()); }

    // A value in its column's type; answers the length of the whole value.
    static DBLENGTH Write(DBTYPE wType, const Value& v, BYTE* pValue, DBLENGTH cbMaxLen, DBSTATUS& iStatus)
    {
        switch (wType) {
        case DBTYPE_WSTR: {
            // Worked example with 2-byte characters: "Hello" is 10 bytes. With cbMaxLen 9 the room
            // is 7, cut to 6 so that no character is split; "Hel" and a terminator are written,
            // the status becomes truncated and 10 is returned, telling the consumer how large a
            // buffer to offer.
            const DBLENGTH iBytes = v.t.size() * sizeof(wchar_t);
            // Room for the terminator first; whatever does not fit is cut.
            const DBLENGTH iRoom = cbMaxLen >= sizeof(wchar_t) ? cbMaxLen - sizeof(wchar_t) : 0;
            const DBLENGTH iCopy = iBytes <= iRoom ? iBytes : iRoom - iRoom % sizeof(wchar_t);
            if (cbMaxLen >= sizeof(wchar_t)) {
                std::memcpy(pValue, v.t.data(), iCopy);
                std::memset(pValue + iCopy, 0, sizeof(wchar_t));
            }
            if (iCopy < iBytes)
                iStatus = DBSTATUS_S_TRUNCATED;
            return iBytes;
        }
        case DBTYPE_R8:
            std::memcpy(pValue, &v.d, sizeof v.d);
            return sizeof v.d;
        case DBTYPE_BOOL: {
            // OLE Automation's true is -1, not 1, so the stored 0 or 1 has to be translated.
            const VARIANT_BOOL b = v.i != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            std::memcpy(pValue, &b, sizeof b);
            return sizeof b;
        }
        case DBTYPE_I2:
        case DBTYPE_UI2: {
            // Signed and unsigned columns share this path because the low 16 bits are the same for
            // both; the 32-bit case below works alike.
            const uint16_t i = static_cast<uint16_t>(v.i);
            std::memcpy(pValue, &i, sizeof i);
            return sizeof i;
        }
        case DBTYPE_I4:
        case DBTYPE_UI4: {
            const uint32_t i = static_cast<uint32_t>(v.i);
            std::memcpy(pValue, &i, sizeof i);
            return sizeof i;
        }
        case DBTYPE_GUID:
            std::memcpy(pValue, &v.g, sizeof v.g);
            return sizeof v.g;
        default:
            iStatus = DBSTATUS_E_CANTCONVERTVALUE;
            return 0;
        }
    }

    Table tTable;
    std::map<HACCESSOR, Accessor> mapAccessors;
    HACCESSOR iLastAccessor = 0;
    std::map<HROW, DBREFCOUNT> mapHeld;
    size_t iNext = 0;  // rows fetched so far; HROW n is row n - 1
};

// ---- tables of the workbook

Table CatalogsTable(const Workbook& rBook)
{
    Table t;
    t.Add(L"CATALOG_NAME", DBTYPE_WSTR, 128);
    t.Add(L"DESCRIPTION", DBTYPE_WSTR, 128);
    t.vRows.push_back({Text(rBook.tCatalog), Value()});
    return t;
}

// One row per sheet, listed as a SYSTEM TABLE. The order of the columns matters beyond the
// display: Restrict matches restriction 0 with the first column, 1 with the second and so on, so
// the catalog, schema, name and type columns must stay in front.
Table TablesTable(const Workbook& rBook)
{
    Table t;
    t.Add(L"TABLE_CATALOG", DBTYPE_WSTR, 128);
    t.Add(L"TABLE_SCHEMA", DBTYPE_WSTR, 128);
    t.Add(L"TABLE_NAME", DBTYPE_WSTR, 128);
    t.Add(L"TABLE_TYPE", DBTYPE_WSTR, 128);
    t.Add(L"TABLE_GUID", DBTYPE_GUID, 16);
    t.Add(L"DESCRIPTION", DBTYPE_WSTR, 128);
    t.Add(L"TABLE_PROPID", DBTYPE_UI4, 4);
    for (const QLXXlsSheet& s : rBook.tBook.Sheets())
        t.vRows.push_back({Text(rBook.tCatalog), Value(), Text(SheetTableName(s)), Text(L"SYSTEM TABLE"), Value(),
                           Value(), Value()});
    return t;
}

// One row per column of each sheet. Descriptions come from SheetColumn, the function SelectTable
// uses too, so the schema and an executed query agree on name, type and size under the same
// long-text setting.
Table ColumnsTable(const Workbook& rBook, bool bLong)
{
    Table t;
    t.Add(L"TABLE_CATALOG", DBTYPE_WSTR, 128);
    t.Add(L"TABLE_SCHEMA", DBTYPE_WSTR, 128);
    t.Add(L"TABLE_NAME", DBTYPE_WSTR, 128);
    t.Add(L"COLUMN_NAME", DBTYPE_WSTR, 128);
    t.Add(L"COLUMN_GUID", DBTYPE_GUID, 16);
    t.Add(L"COLUMN_PROPID", DBTYPE_UI4, 4);
    t.Add(L"ORDINAL_POSITION", DBTYPE_UI4, 4);
    t.Add(L"COLUMN_HASDEFAULT", DBTYPE_BOOL, 2);
    t.Add(L"COLUMN_DEFAULT", DBTYPE_WSTR, 128);
    t.Add(L"COLUMN_FLAGS", DBTYPE_UI4, 4);
    t.Add(L"IS_NULLABLE", DBTYPE_BOOL, 2);
    t.Add(L"DATA_TYPE", DBTYPE_UI2, 2);
    t.Add(L"TYPE_GUID", DBTYPE_GUID, 16);
    t.Add(L"CHARACTER_MAXIMUM_LENGTH", DBTYPE_UI4, 4);
    t.Add(L"NUMERIC_PRECISION", DBTYPE_UI2, 2);
    t.Add(L"NUMERIC_SCALE", DBTYPE_I2, 2);
    t.Add(L"DESCRIPTION", DBTYPE_WSTR, 128);
    for (const QLXXlsSheet& s : rBook.tBook.Sheets()) {
        for (uint32_t i = 0; i < s.Columns(); ++i) {
            const Column c = SheetColumn(s, i, bLong);
            Value tType = Int(c.wType);
            // The type's own identifier: a GUID whose first word is the type code.
            Value tTypeGuid;
            tTypeGuid.bNull = false;
            // For example, DBTYPE_R8 has the code 5, which gives a first word of 0xc8b50005.
            tTypeGuid.g = GUID{0xc8b50000u + c.wType, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
            // The values are matched to the columns by position alone, so a change to the list of
            // Add calls above needs the same change here. Length is given for text and precision
            // for numbers; for other types they are NULL.
            t.vRows.push_back({Text(rBook.tCatalog), Value(), Text(SheetTableName(s)), Text(c.tName), Value(), Value(),
                               Int(c.iOrdinal), Int(0), Value(), Int(c.dwFlags), Int(1), tType, tTypeGuid,
                               c.wType == DBTYPE_WSTR ? Int(static_cast<long long>(c.iSize)) : Value(),
                               c.wType == DBTYPE_R8 ? Int(15) : Value(), Value(), Value()});
        }
    }
    return t;
}

// Rows whose first columns equal the text restrictions (empty ones match all).
void Restrict(Table& t, ULONG cRestrictions, const VARIANT rgRestrictions[])
{
    // Restriction r applies to column r, and those beyond the last column are ignored. A variant
    // that is not a string, or holds a null string pointer, is passed over.
    for (ULONG r = 0; r < cRestrictions && r < t.vColumns.size(); ++r) {
        if (rgRestrictions[r].vt != VT_BSTR || rgRestrictions[r].bstrVal == nullptr)
            continue;
        const std::wstring tWanted = rgRestrictions[r].bstrVal;
        std::vector<std::vector<Value>> vKept;
        // A NULL never matches a text. Restricting TABLE_SCHEMA, which is NULL in every row here,
        // therefore leaves no rows, while leaving that restriction out keeps them all.
        for (auto& vRow : t.vRows)
            if (!vRow[r].bNull && SameText(vRow[r].t, tWanted))
                vKept.push_back(std::move(vRow));
        t.vRows = std::move(vKept);
    }
}

// ---- the command's SQL: SELECT <fields> FROM <table> [;]

class Query {
public:
    explicit Query(const std::wstring& tTextIn) : tText(tTextIn) {}

    // The fields (empty for "*") and the table; false with the reason.
    bool Parse(std::vector<std::wstring>& vFields, std::wstring& tTable, std::wstring& tError)
    {
        if (!Keyword(L"SELECT"))
            return Fail(tError, L"Only SELECT is supported");
        Blanks();
        if (i < tText.size() && tText[i] == L'*') {
            ++i;
        } else {
            // One name per round, and a comma demands another: "F1, FROM" takes FROM as a field
            // name and then fails for want of the keyword. At least one name is stored, so an
            // empty list can stand for "*".
            for (;;) {
                std::wstring t;
                if (!Name(t))
                    return Fail(tError, L"Syntax error in field list");
                vFields.push_back(t);
                Blanks();
                if (i < tText.size() && tText[i] == L',') {
                    ++i;
                    continue;
                }
                break;
            }
        }
        if (!Keyword(L"FROM"))
            return Fail(tError, L"Syntax error: FROM expected");
        if (!Name(tTable))
            return Fail(tError, L"Syntax error in table name");
        Blanks();
        // One semicolon and blanks around it are allowed at the end; anything else left over is an
        // error, so clauses such as WHERE are refused and not silently ignored.
        if (i < tText.size() && tText[i] == L';')
            ++i;
        Blanks();
        if (i != tText.size())
            return Fail(tError, L"Characters found after end of SQL statement");
        return true;
    }

private:
    static bool Fail(std::wstring& tError, const wchar_t* pText)
    {
        tError = pText;
        return false;
    }
    void Blanks()
    {
        while (i < tText.size() && std::iswspace(tText[i]))
            ++i;
    }
    bool Keyword(const wchar_t* pWord)
    {
        Blanks();
        const size_t n = std::wcslen(pWord);
        if (tText.size() - i < n || !SameText(tText.substr(i, n), pWord))
            return false;
        // The word must end here, or "SELECTED" would pass as SELECT. A bracket or star may follow
        // without a blank, so "SELECT*" and "FROM[Sheet1$]" are accepted.
        if (i + n < tText.size() && !std::iswspace(tText[i + n]) && tText[i + n] != L'[' && tText[i + n] != L'*')
            return false;
        i += n;
        return true;
    }
    // Reads a bracketed or a bare name. Inside brackets everything counts, blanks and quotes too,
    // and "]]" stands for one "]": [a]]b] gives a]b. A missing closing bracket or an empty name is
    // a failure.
    bool Name(std::wstring& t)
    {
        Blanks();
        t.clear();
        if (i < tText.size() && tText[i] == L'[') {
            for (++i; i < tText.size(); ++i) {
                if (tText[i] == L']') {
                    if (i + 1 < tText.size() && tText[i + 1] == L']') {
                        t += L']';
                        ++i;
                        continue;
                    }
                    ++i;
                    return !t.empty();
                }
                t += tText[i];
            }
            return false;
        }
        // A bare name stops at the first other character, so a sheet name with a blank or with
        // quotes around it has to be written in brackets.
        while (i < tText.size() && (std::iswalnum(tText[i]) || tText[i] == L'_' || tText[i] == L'$'))
            t += tText[i++];
        return !t.empty();
    }

    const std::wstring& tText;
    size_t i = 0;
};

// Parses the SQL, finds the sheet, resolves the fields and copies the cells into a Table. tResult
// is assigned at the very end, so it is unchanged on failure, and the finished table no longer
// depends on the workbook.
HRESULT SelectTable(const Workbook& rBook, const std::wstring& tSQL, Table& tResult)
{
    std::vector<std::wstring> vFields;
    std::wstring tName;
    std::wstring tError;
    if (!Query(tSQL).Parse(vFields, tName, tError))
        return ProviderError(DB_E_ERRORSINCOMMAND, tError);
    std::wstring tSheet = tName;
    // Quotes go first, then the dollar sign: 'Sheet1$' becomes Sheet1$ and then Sheet1. In the
    // other order the closing quote would hide the dollar sign. Both are optional, so Sheet1 finds
    // the same sheet.
    if (tSheet.size() >= 2 && tSheet.front() == L'\'' && tSheet.back() == L'\'')
        tSheet = tSheet.substr(1, tSheet.size() - 2);
    if (!tSheet.empty() && tSheet.back() == L'$')
        tSheet.pop_back();
    const QLXXlsSheet* pSheet = rBook.tBook.Find(Utf16(tSheet));
    if (pSheet == nullptr)
        return ProviderError(DB_E_NOTABLE, L"The table '" + tName + L"' does not exist");
    ProviderState& s = State();
    bool bLong = false;
    bool bBookmarks = false;
    {
        // Both settings are read once under one lock, so a test that changes them meanwhile cannot
        // give a table whose columns and rows disagree about the bookmark.
        std::lock_guard<std::mutex> lock(s.mutex);
        bLong = s.bLongText;
        bBookmarks = s.bBookmarks;
    }
    std::vector<uint32_t> vColumns;
    if (vFields.empty()) {
        for (uint32_t c = 0; c < pSheet->Columns(); ++c)
            vColumns.push_back(c);
    }
    for (const std::wstring& f : vFields) {
        uint32_t n = 0;
        // A field must be F and one to five digits. "F12" gives 12 and thus worksheet column 11;
        // F0 and numbers beyond the sheet's width are unknown fields. The length limit keeps n at
        // 99999 or less, so it cannot overflow.
        bool bNumber = f.size() >= 2 && f.size() <= 6 && (f[0] == L'F' || f[0] == L'f');
        for (size_t k = 1; bNumber && k < f.size(); ++k) {
            bNumber = f[k] >= L'0' && f[k] <= L'9';
            n = n * 10 + static_cast<uint32_t>(f[k] - L'0');
        }
        if (!bNumber || n == 0 || n > pSheet->Columns())
            return ProviderError(DB_E_ERRORSINCOMMAND, L"Unknown field '" + f + L"'");
        vColumns.push_back(n - 1);
    }
    Table t;
    // The bookmark goes in first with ordinal 0, the number OLE DB sets aside for it, so the
    // ordinals of the real fields are the same with and without it.
    if (bBookmarks)
        t.vColumns.push_back({L"", 0, DBTYPE_I4, 4, DBCOLUMNFLAGS_ISBOOKMARK | DBCOLUMNFLAGS_ISFIXEDLENGTH});
    for (size_t k = 0; k < vColumns.size(); ++k) {
        Column c = SheetColumn(*pSheet, vColumns[k], bLong);
        // Ordinals follow the select list while names keep the worksheet position: SELECT F3, F1
        // gives ordinal 1 named F3 and ordinal 2 named F1. A field listed twice is served twice.
        c.iOrdinal = k + 1;
        t.vColumns.push_back(c);
    }
    for (uint32_t r = 0; r < pSheet->Rows(); ++r) {
        std::vector<Value> vRow;
        if (bBookmarks)
            vRow.push_back(Int(r + 1));
        // The type is taken from the column built above, one place further on when a bookmark
        // stands in front, so that the value is stored in the member that Rowset::Write will read.
        for (size_t k = 0; k < vColumns.size(); ++k)
            vRow.push_back(SheetValue(pSheet->At(r, vColumns[k]), t.vColumns[k + (bBookmarks ? 1 : 0)].wType));
        t.vRows.push_back(std::move(vRow));
    }
    tResult = std::move(t);
    return S_OK;
}

// ---- command

class Command final : public Object, public ICommandText, public ISupportErrorInfo {
public:
    explicit Command(std::shared_ptr<const Workbook> pBookIn) : pBook(std::move(pBookIn)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ICommand || riid == IID_ICommandText)
            *ppv = static_cast<ICommandText*>(this);
        else if (riid == IID_ISupportErrorInfo)
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    QLX_PROVIDER_UNKNOWN

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Execute(IUnknown* pUnkOuter, REFIID riid, DBPARAMS*, DBROWCOUNT* pcRowsAffected,
                                      IUnknown** ppRowset) override
    {
        if (ppRowset != nullptr)
            *ppRowset = nullptr;
        if (pcRowsAffected != nullptr)
            *pcRowsAffected = DB_COUNTUNAVAILABLE;
        {
            ProviderState& s = State();
            std::lock_guard<std::mutex> lock(s.mutex);
            // Recorded before the injected failure is looked up, so LastCommand shows the text
            // even when the test makes this very Execute fail.
            s.tLastCommand = tText;
        }
        if (HRESULT hr = Injected(L"Execute"); hr != S_OK)
            return hr;
        if (pUnkOuter != nullptr)
            return DB_E_NOAGGREGATION;
        if (!bText)
            return ProviderError(DB_E_NOCOMMAND, L"No command text was set");
        Table t;
        if (HRESULT hr = SelectTable(*pBook, tText, t); hr != S_OK)
            return hr;
        // A caller that wants no rowset still gets the statement checked, as SelectTable has
        // already run by now; just the object is left out.
        if (riid == IID_NULL || ppRowset == nullptr)
            return S_OK;
        Rowset* p = new Rowset(std::move(t));
        const HRESULT hr = p->QueryInterface(riid, reinterpret_cast<void**>(ppRowset));
        p->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetDBSession(REFIID, IUnknown** ppSession) override
    {
        if (ppSession == nullptr)
            return E_INVALIDARG;
        *ppSession = nullptr;
        // The command knows its workbook but not the session that created it, so it answers a null
        // session with S_FALSE and no error.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetCommandText(GUID* pguidDialect, LPOLESTR* ppwszCommand) override
    {
        if (ppwszCommand == nullptr)
            return E_INVALIDARG;
        *ppwszCommand = nullptr;
        if (!bText)
            return DB_E_NOCOMMAND;
        if (pguidDialect != nullptr)
            *pguidDialect = kDialectSQL;
        // A byte count that includes the terminator. The copy is allocated with the COM task
        // allocator and belongs to the caller.
        const size_t n = (tText.size() + 1) * sizeof(wchar_t);
        *ppwszCommand = static_cast<LPOLESTR>(::CoTaskMemAlloc(n));
        if (*ppwszCommand == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(*ppwszCommand, tText.c_str(), n);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCommandText(REFGUID rguidDialect, LPCOLESTR pwszCommand) override
    {
        if (HRESULT hr = Injected(L"SetCommandText"); hr != S_OK)
            return hr;
        if (rguidDialect != kDialectSQL)
            return ProviderError(DB_E_DIALECTNOTSUPPORTED, L"Only the SQL dialect is supported");
        // Kept apart from the text so that a null pointer clears the command, and Execute then
        // answers DB_E_NOCOMMAND, while an empty string counts as set and fails later as a syntax
        // error.
        bText = pwszCommand != nullptr;
        tText = pwszCommand != nullptr ? pwszCommand : L"";
        return S_OK;
    }

private:
    std::shared_ptr<const Workbook> pBook;
    bool bText = false;
    std::wstring tText;
};

// ---- session

class Session final : public Object, public IDBCreateCommand, public IDBSchemaRowset, public ISupportErrorInfo {
public:
    explicit Session(std::shared_ptr<const Workbook> pBookIn) : pBook(std::move(pBookIn)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDBCreateCommand)
            *ppv = static_cast<IDBCreateCommand*>(this);
        else if (riid == IID_IDBSchemaRowset)
            *ppv = static_cast<IDBSchemaRowset*>(this);
        else if (riid == IID_ISupportErrorInfo)
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    QLX_PROVIDER_UNKNOWN

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE CreateCommand(IUnknown* pUnkOuter, REFIID riid, IUnknown** ppCommand) override
    {
        if (ppCommand == nullptr)
            return E_INVALIDARG;
        *ppCommand = nullptr;
        if (HRESULT hr = Injected(L"CreateCommand"); hr != S_OK)
            return hr;
        if (pUnkOuter != nullptr)
            return DB_E_NOAGGREGATION;
        Command* p = new Command(pBook);
        const HRESULT hr = p->QueryInterface(riid, reinterpret_cast<void**>(ppCommand));
        p->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE GetRowset(IUnknown* pUnkOuter, REFGUID rguidSchema, ULONG cRestrictions,
                                        const VARIANT rgRestrictions[], REFIID riid, ULONG, DBPROPSET[],
                                        IUnknown** ppRowset) override
    {
        if (ppRowset == nullptr)
            return E_INVALIDARG;
        *ppRowset = nullptr;
        if (HRESULT hr = Injected(L"GetRowset"); hr != S_OK)
            return hr;
        if (pUnkOuter != nullptr)
            return DB_E_NOAGGREGATION;
        if (cRestrictions > 0 && rgRestrictions == nullptr)
            return E_INVALIDARG;
        // Copied out under the lock before the table is built; it matters for the columns schema,
        // where it decides the size and flags of text columns.
        bool bLong = false;
        {
            ProviderState& s = State();
            std::lock_guard<std::mutex> lock(s.mutex);
            bLong = s.bLongText;
        }
        Table t;
        if (rguidSchema == kSchemaCatalogs)
            t = CatalogsTable(*pBook);
        else if (rguidSchema == kSchemaTables)
            t = TablesTable(*pBook);
        else if (rguidSchema == kSchemaColumns)
            t = ColumnsTable(*pBook, bLong);
        else
            return ProviderError(E_INVALIDARG, L"The schema rowset is not supported");
        // The tables are built in full and filtered afterwards, so the builders need to know
        // nothing about restrictions.
        Restrict(t, cRestrictions, rgRestrictions);
        Rowset* p = new Rowset(std::move(t));
        const HRESULT hr = p->QueryInterface(riid, reinterpret_cast<void**>(ppRowset));
        p->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetSchemas(ULONG* pcSchemas, GUID** prgSchemas, ULONG** prgRestrictionSupport) override
    {
        if (pcSchemas == nullptr || prgSchemas == nullptr || prgRestrictionSupport == nullptr)
            return E_INVALIDARG;
        static const GUID kSchemas[] = {kSchemaCatalogs, kSchemaTables, kSchemaColumns};
        // Bit n says that restriction n is supported: 0x1 stands for the first column alone, 0x7
        // for the first three. The entries pair up by position with the GUIDs above.
        static const ULONG kSupport[] = {0x1, 0x7, 0x7};
        *pcSchemas = 0;
        *prgSchemas = static_cast<GUID*>(::CoTaskMemAlloc(sizeof kSchemas));
        *prgRestrictionSupport = static_cast<ULONG*>(::CoTaskMemAlloc(sizeof kSupport));
        // Either allocation may have failed, so both are freed, which is harmless for a null
        // pointer, and cleared so that the caller does not free them again.
        if (*prgSchemas == nullptr || *prgRestrictionSupport == nullptr) {
            ::CoTaskMemFree(*prgSchemas);
            ::CoTaskMemFree(*prgRestrictionSupport);
            *prgSchemas = nullptr;
            *prgRestrictionSupport = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(*prgSchemas, kSchemas, sizeof kSchemas);
        std::memcpy(*prgRestrictionSupport, kSupport, sizeof kSupport);
        *pcSchemas = 3;
        return S_OK;
    }

private:
    std::shared_ptr<const Workbook> pBook;
};

// ---- data source

// The value of one key of a provider string ("a=b;c={d;e}}f}"), in any case.
bool ProviderKey(const std::wstring& tText, const wchar_t* pKey, std::wstring& tValue)
{
    size_t i = 0;
    while (i < tText.size()) {
        const size_t iEq = tText.find(L'=', i);
        if (iEq == std::wstring::npos)
            return false;
        std::wstring tName = tText.substr(i, iEq - i);
        while (!tName.empty() && std::iswspace(tName.front()))
            tName.erase(0, 1);
        while (!tName.empty() && std::iswspace(tName.back()))
            tName.pop_back();
        std::wstring v;
        i = iEq + 1;
        if (i < tText.size() && tText[i] == L'{') {
            for (++i; i < tText.size(); ++i) {
                if (tText[i] == L'}') {
                    if (i + 1 < tText.size() && tText[i + 1] == L'}') {
                        v += L'}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += tText[i];
            }
            // Whatever stands between the closing brace and the next semicolon is dropped, so that
            // the next round starts at a key name.
            while (i < tText.size() && tText[i] != L';')
                ++i;
        } else {
            const size_t iEnd = tText.find(L';', i);
            v = tText.substr(i, iEnd == std::wstring::npos ? std::wstring::npos : iEnd - i);
            i = iEnd == std::wstring::npos ? tText.size() : iEnd;
        }
        if (i < tText.size())
            ++i;
        if (SameText(tName, pKey)) {
            tValue = v;
            return true;
        }
    }
    return false;
}

// Entry point for consumers. SetProperties stores the provider string, Initialize opens the
// workbook it names, and CreateSession hands that workbook on. A set pBook means initialized:
// properties can no longer be changed, and IDBCreateSession can be obtained.
class DataSource final : public Object,
                         public IDBInitialize,
                         public IDBProperties,
                         public IDBCreateSession,
                         public ISupportErrorInfo {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDBInitialize)
            *ppv = static_cast<IDBInitialize*>(this);
        else if (riid == IID_IDBProperties)
            *ppv = static_cast<IDBProperties*>(this);
        else if (riid == IID_IDBCreateSession && pBook)
            *ppv = static_cast<IDBCreateSession*>(this);
        else if (riid == IID_ISupportErrorInfo)
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    QLX_PROVIDER_UNKNOWN

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    // IDBInitialize
    HRESULT STDMETHODCALLTYPE Initialize() override
    {
        if (HRESULT hr = Injected(L"Initialize"); hr != S_OK)
            return hr;
        if (pBook)
            return DB_E_ALREADYINITIALIZED;
        std::wstring tDriver;
        std::wstring tPath;
        if (tProviderString.empty() || !ProviderKey(tProviderString, L"DBQ", tPath) || tPath.empty())
            return ProviderError(E_FAIL, tDataSource.empty() ? L"No workbook was named"
                                                             : L"Data source name not found: " + tDataSource);
        if (!ProviderKey(tProviderString, L"DRIVER", tDriver) || !SameText(tDriver, L"Microsoft Excel Driver (*.xls)"))
            return ProviderError(E_FAIL, L"The driver is not the workbook driver");
        std::wstring tFile = tPath;
        const size_t iSep = tFile.find_last_of(L"\\/");
        const size_t iDot = tFile.find_last_of(L'.');
        std::wstring tCatalog = tPath;
        // A dot counts as an extension only after the last separator. C:\v1.2\book becomes
        // C:\v1.2\book.xls with the catalog C:\v1.2\book; C:\data\book.xls is opened as it is,
        // with the catalog C:\data\book.
        if (iDot == std::wstring::npos || (iSep != std::wstring::npos && iDot < iSep) ||
            !SameText(tFile.substr(iDot), L".xls"))
            tFile += L".xls";
        else
            tCatalog = tPath.substr(0, iDot);
        std::string tBytes;
        if (!ReadFileBytes(tFile, tBytes))
            return ProviderError(E_FAIL, L"Unable to open the workbook: " + tFile);
        auto p = std::make_shared<Workbook>();
        // Exceptions must not leave a COM method, so parser errors become E_FAIL with a message
        // and other exceptions raised by the read become E_OUTOFMEMORY.
        try {
            p->tBook = QLXXlsBook::Read(tBytes);
        } catch (const QLXXlsError&) {
            return ProviderError(E_FAIL, L"Not a workbook: " + tFile);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        p->tCatalog = tCatalog;
        pBook = p;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Uninitialize() override
    {
        if (HRESULT hr = Injected(L"Uninitialize"); hr != S_OK)
            return hr;
        // Drops this object's share only; open sessions and commands hold their own. The stored
        // property texts stay, so Initialize can be called again without setting them anew.
        pBook.reset();
        return S_OK;
    }

    // IDBProperties
    HRESULT STDMETHODCALLTYPE GetProperties(ULONG, const DBPROPIDSET[], ULONG* pcPropertySets,
                                            DBPROPSET** prgPropertySets) override
    {
        if (pcPropertySets != nullptr)
            *pcPropertySets = 0;
        if (prgPropertySets != nullptr)
            *prgPropertySets = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyInfo(ULONG, const DBPROPIDSET[], ULONG* pcPropertyInfoSets,
                                              DBPROPINFOSET** prgPropertyInfoSets, OLECHAR** ppDescBuffer) override
    {
        if (pcPropertyInfoSets != nullptr)
            *pcPropertyInfoSets = 0;
        if (prgPropertyInfoSets != nullptr)
            *prgPropertyInfoSets = nullptr;
        if (ppDescBuffer != nullptr)
            *ppDescBuffer = nullptr;
        return E_NOTIMPL;
    }
    // Reads initialization properties into text, notes a status in each DBPROP and keeps the two
    // that Initialize uses. Refused once a workbook is open, since a change would then have no
    // effect on it.
    HRESULT STDMETHODCALLTYPE SetProperties(ULONG cPropertySets, DBPROPSET rgPropertySets[]) override
    {
        if (HRESULT hr = Injected(L"SetProperties"); hr != S_OK)
            return hr;
        if (cPropertySets > 0 && rgPropertySets == nullptr)
            return E_INVALIDARG;
        if (pBook)
            return DB_E_ERRORSOCCURRED;
        std::vector<std::pair<DBPROPID, std::wstring>> vSeen;
        bool bErrors = false;
        for (ULONG s = 0; s < cPropertySets; ++s) {
            DBPROPSET& rSet = rgPropertySets[s];
            for (ULONG k = 0; k < rSet.cProperties; ++k) {
                DBPROP& p = rSet.rgProperties[k];
                if (rSet.guidPropertySet != kPropSetDBInit) {
                    // A property of another set is marked and skipped without stopping the loop,
                    // so the supported ones that follow are still applied.
                    p.dwStatus = DBPROPSTATUS_NOTSUPPORTED;
                    bErrors = true;
                    continue;
                }
                std::wstring tValue;
                if (p.vValue.vt == VT_BSTR)
                    tValue = p.vValue.bstrVal != nullptr ? p.vValue.bstrVal : L"";
                else if (p.vValue.vt == VT_I2)
                    tValue = std::to_wstring(p.vValue.iVal);
                else if (p.vValue.vt == VT_I4)
                    tValue = std::to_wstring(p.vValue.lVal);
                // Properties of the initialization set are recorded whether or not the provider
                // uses them, so tests can check what was sent. Strings and integers are kept as
                // text, an integer 2 as "2"; other variant types are recorded as empty text.
                vSeen.emplace_back(p.dwPropertyID, tValue);
                if (p.dwPropertyID == DBPROP_INIT_PROVIDERSTRING)
                    tProviderString = tValue;
                else if (p.dwPropertyID == DBPROP_INIT_DATASOURCE)
                    tDataSource = tValue;
                p.dwStatus = DBPROPSTATUS_OK;
            }
        }
        {
            ProviderState& st = State();
            std::lock_guard<std::mutex> lock(st.mutex);
            // Replaces the earlier recording, so Properties shows one call and not a running
            // total.
            st.vProperties = vSeen;
        }
        return bErrors ? DB_E_ERRORSOCCURRED : S_OK;
    }

    // IDBCreateSession
    HRESULT STDMETHODCALLTYPE CreateSession(IUnknown* pUnkOuter, REFIID riid, IUnknown** ppDBSession) override
    {
        if (ppDBSession == nullptr)
            return E_INVALIDARG;
        *ppDBSession = nullptr;
        if (HRESULT hr = Injected(L"CreateSession"); hr != S_OK)
            return hr;
        // Needed although QueryInterface hides the interface before initialization: a pointer
        // obtained earlier remains usable after Uninitialize.
        if (!pBook)
            return E_UNEXPECTED;
        if (pUnkOuter != nullptr)
            return DB_E_NOAGGREGATION;
        Session* p = new Session(pBook);
        const HRESULT hr = p->QueryInterface(riid, reinterpret_cast<void**>(ppDBSession));
        p->Release();
        return hr;
    }

private:
    static bool ReadFileBytes(const std::wstring& tPath, std::string& tBytes)
    {
        HANDLE h = ::CreateFileW(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        LARGE_INTEGER iSize{};
        // The limit of 0x40000000 bytes, 1 GiB, makes sure that the size fits the DWORD that
        // ReadFile takes, so one call can read the whole file.
        bool bOk = ::GetFileSizeEx(h, &iSize) != 0 && iSize.QuadPart < 0x40000000;
        if (bOk) {
            tBytes.resize(static_cast<size_t>(iSize.QuadPart));
            DWORD iRead = 0;
            // An empty file counts as read, and it is left to the workbook reader to judge it. A
            // read that delivers fewer bytes than the size announced is a failure.
            bOk = tBytes.empty() ||
                  (::ReadFile(h, tBytes.data(), static_cast<DWORD>(tBytes.size()), &iRead, nullptr) != 0 &&
                   iRead == tBytes.size());
        }
        ::CloseHandle(h);
        return bOk;
    }

    std::wstring tProviderString;
    std::wstring tDataSource;
    std::shared_ptr<const Workbook> pBook;
};

// ---- class factory

class Factory final : public QLXStandInFactory {
protected:
    HRESULT Create(REFIID riid, void** ppv) override
    {
        {
            ProviderState& s = State();
            std::lock_guard<std::mutex> lock(s.mutex);
            // Lets a test act out a machine without the provider: the factory stays registered but
            // answers the code COM gives for an unknown class.
            if (s.bAbsent)
                return REGDB_E_CLASSNOTREG;
        }
        return CreateOne<DataSource>(riid, ppv);
    }
};

// A static object, so the pointer given to CoRegisterClassObject stays valid for as long as the
// registration can last.
Factory& TheFactory()
{
    static Factory f;
    return f;
}

} // namespace

// Makes the class available to CoCreateInstance within this process without a registry entry. COM
// must already be initialized on the calling thread. The cookie goes back to Revoke; 0 stands for
// a failed registration, which Revoke ignores.
DWORD QLXOLEDBTestProvider::Register() noexcept
{
    DWORD dwCookie = 0;
    if (FAILED(::CoRegisterClassObject(kProviderClsid, &TheFactory(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                       &dwCookie)))
        return 0;
    return dwCookie;
}

void QLXOLEDBTestProvider::Revoke(DWORD dwCookie) noexcept
{
    if (dwCookie != 0)
        ::CoRevokeClassObject(dwCookie);
}

// Puts the settings back to their defaults between tests. Recorded properties, the last command
// and the live count are not settings and stay, and so does the registration.
void QLXOLEDBTestProvider::Reset() noexcept
{
    ProviderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tFailCall.clear();
    s.hrFail = S_OK;
    s.tFailText.clear();
    s.bAbsent = false;
    s.bBookmarks = false;
    s.bLongText = false;
}

// Arms a failure for the provider method with this exact, case-sensitive name, in place of the one
// armed before. Passing S_OK as hr disarms it; null texts are stored as empty ones.
void QLXOLEDBTestProvider::Fail(const wchar_t* pCall, HRESULT hr, const wchar_t* pDescription)
{
    ProviderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tFailCall = pCall != nullptr ? pCall : L"";
    s.hrFail = hr;
    s.tFailText = pDescription != nullptr ? pDescription : L"";
}

void QLXOLEDBTestProvider::Absent(bool bAbsent) noexcept
{
    ProviderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bAbsent = bAbsent;
}

void QLXOLEDBTestProvider::Bookmarks(bool bBookmarks) noexcept
{
    ProviderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bBookmarks = bBookmarks;
}

// Takes effect when a query is executed or a schema rowset is requested; rowsets that already
// exist keep the column sizes they were built with.
void QLXOLEDBTestProvider::LongText(bool bLong) noexcept
{
    ProviderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bLongText = bLong;
}

// Returns a copy made under the lock, so the caller can walk through it while the provider goes on
// recording.
std::vector<std::pair<DBPROPID, std::wstring>> QLXOLEDBTestProvider::Properties()
{
    ProviderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.vProperties;
}

std::wstring QLXOLEDBTestProvider::LastCommand()
{
    ProviderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.tLastCommand;
}

// Counts data sources, sessions, commands and rowsets together. Once a consumer has let go of
// everything it should be back at its earlier value; a higher one means that a reference is still
// held.
long QLXOLEDBTestProvider::Live() noexcept
{
    return State().iLive.load();
}
