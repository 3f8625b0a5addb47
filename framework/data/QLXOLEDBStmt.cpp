// One OLE DB rowset with its columns bound into one row buffer, and the
// columns' typed and text access to the current row.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXOLEDB.h"
#include "framework/files/QLXWinFile.h"

namespace {

// "%f" of the largest double needs 316 characters.
constexpr size_t kOLEDBDoubleChars = 400;
// The status word before each column's value.
constexpr DBLENGTH kOLEDBStatusBytes = sizeof(DBSTATUS);

// The bytes a provider writes for a value of a fixed-length type, 0 for
// the variable-length ones.
DBLENGTH OLEDBFixedSize(DBTYPE iType) noexcept
{
    // These sizes are the floor in ValueSpace. For fixed-length types a provider ignores cbMaxLen
    // and writes the whole value, so an entry that is too small would let GetData run over the
    // status word of the next column. DBTYPE_I4 gives 4, while DBTYPE_WSTR reaches the default and
    // gives 0, which leaves its space to the reported column size.
    switch (iType) {
    case DBTYPE_I1:
    case DBTYPE_UI1:
        return 1;
    case DBTYPE_I2:
    case DBTYPE_UI2:
    case DBTYPE_BOOL:
        return 2;
    case DBTYPE_I4:
    case DBTYPE_UI4:
    case DBTYPE_R4:
    case DBTYPE_ERROR:
        return 4;
    case DBTYPE_I8:
    case DBTYPE_UI8:
    case DBTYPE_R8:
    case DBTYPE_CY:
    case DBTYPE_DATE:
    case DBTYPE_FILETIME:
    // A chapter handle is as wide as a pointer; 8 bytes are enough in 32-bit and 64-bit builds
    // alike.
    case DBTYPE_HCHAPTER:
        return 8;
    case DBTYPE_DBDATE:
        return sizeof(DBDATE);
    case DBTYPE_DBTIME:
        return sizeof(DBTIME);
    case DBTYPE_DBTIMESTAMP:
        return sizeof(DBTIMESTAMP);
    case DBTYPE_GUID:
        return sizeof(GUID);
    case DBTYPE_DECIMAL:
        return sizeof(DECIMAL);
    case DBTYPE_NUMERIC:
        return sizeof(DB_NUMERIC);
    case DBTYPE_VARIANT:
        return sizeof(VARIANT);
    case DBTYPE_BSTR:
    case DBTYPE_IDISPATCH:
    case DBTYPE_IUNKNOWN:
        return sizeof(void*);
    default:
        return 0;
    }
}

// Frees what the provider allocated for GetColumnInfo and releases the
// interfaces the binding borrowed, however BindColumns ends.
struct OLEDBColumnInfoHolder {
    // The members start as null, and CoTaskMemFree ignores null, so the destructor is correct
    // after a throw at whichever step of the binding.
    DBCOLUMNINFO* pInfo = nullptr;
    OLECHAR* pStrings = nullptr;
    IColumnsInfo* pColumnsInfo = nullptr;
    ~OLEDBColumnInfoHolder()
    {
        ::CoTaskMemFree(pInfo);
        ::CoTaskMemFree(pStrings);
        if (pColumnsInfo != nullptr)
            pColumnsInfo->Release();
    }
};

} // namespace

// ---- statement

QLXOLEDBStmt::QLXOLEDBStmt(QLXOLEDB* pOLEDBIn, ICommandText* pCommandText, const TCHAR* pSQL) noexcept
    : pOLEDB(pOLEDBIn), pICommandText(pCommandText), tSQL(pSQL != nullptr ? pSQL : TEXT(""))
{
}

// The reference passed in is taken over without an AddRef, and the destructor gives it back; the
// caller must not release it as well. pICommandText stays null, which is how Execute recognizes a
// statement that cannot be executed.
QLXOLEDBStmt::QLXOLEDBStmt(QLXOLEDB* pOLEDBIn, IRowset* pRowset, const TCHAR* pSQL) noexcept
    : pOLEDB(pOLEDBIn), pIRowset(pRowset), tSQL(pSQL != nullptr ? pSQL : TEXT(""))
{
}

QLXOLEDBStmt::~QLXOLEDBStmt()
{
    // The columns hold pointers into the row buffer, so they go before it. The accessor handle is
    // released while its interface and the rowset are still held.
    ColumnsDelete();
    delete[] pRowBuffer;
    pRowBuffer = nullptr;
    ReleaseAccessor();
    if (pIRowset != nullptr)
        pIRowset->Release();
    pIRowset = nullptr;
    if (pICommandText != nullptr)
        pICommandText->Release();
    pICommandText = nullptr;
}

void QLXOLEDBStmt::ReleaseAccessor() noexcept
{
    // The handle has to be released through the interface that created it, so it goes first. Both
    // members end as zero, which makes a further call harmless: BindColumns calls this before each
    // binding and the destructor calls it once more.
    if (pIAccessor != nullptr) {
        if (hAccessor != 0) {
            const HRESULT hr = pIAccessor->ReleaseAccessor(hAccessor, nullptr);
            if (FAILED(hr))
                QLXErrorLogQuiet(TEXT("QLXOLEDBStmt::ReleaseAccessor()"),
                                 TEXT("Unable to release accessor handle: 0x%08x"), static_cast<unsigned>(hr));
        }
        pIAccessor->Release();
    }
    hAccessor = 0;
    pIAccessor = nullptr;
}

void QLXOLEDBStmt::ColumnsDelete() noexcept
{
    // The vector owns the columns. Pointers that callers got from Col are dangling after this, so
    // they must be fetched again after each Execute or BindColumns.
    for (QLXOLEDBCol* p : vColumns)
        delete p;
    vColumns.clear();
}

void QLXOLEDBStmt::Execute()
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBStmt::Execute()");
    if (pICommandText == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pICommandText==NULL"));
    if (pIRowset != nullptr)
        pIRowset->Release();
    // Cleared before the command runs, so that a failed execution leaves null here, not a released
    // pointer, and the destructor does not release it twice.
    pIRowset = nullptr;
    DBPARAMS tParams{};
    IUnknown* pRowset = nullptr;
    iRowsAffected = 0;
    const HRESULT hr = pICommandText->Execute(nullptr, IID_IRowset, &tParams, &iRowsAffected, &pRowset);
    // A success code without a rowset is treated as a failure too, because BindColumns below
    // cannot work without one.
    if (FAILED(hr) || pRowset == nullptr)
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to execute statement: 0x%08x"),
                                static_cast<unsigned>(hr));
    pIRowset = static_cast<IRowset*>(pRowset);
    BindColumns();
}

void QLXOLEDBStmt::ExecuteTables()
{
    BindColumns();
}

void QLXOLEDBStmt::BindColumns()
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBStmt::BindColumns()");
    // Everything from an earlier binding goes first. If a later step throws, the statement holds
    // just what the new binding had reached, and the destructor can clean that up.
    ColumnsDelete();
    // A second binding replaces the first one's accessor and buffer.
    delete[] pRowBuffer;
    pRowBuffer = nullptr;
    iRowSize = 0;
    ReleaseAccessor();
    if (pIRowset == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pIRowset==NULL"));

    OLEDBColumnInfoHolder tInfo;
    HRESULT hr = pIRowset->QueryInterface(IID_IColumnsInfo, reinterpret_cast<void**>(&tInfo.pColumnsInfo));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve IColumnsInfo interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    DBORDINAL iCount = 0;
    hr = tInfo.pColumnsInfo->GetColumnInfo(&iCount, &tInfo.pInfo, &tInfo.pStrings);
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve column info: 0x%08x"),
                                static_cast<unsigned>(hr));

    // At least one element is allocated, so a rowset without columns still gets a valid pointer.
    // The nothrow form turns lack of memory into the QLXFatalError that callers expect.
    std::unique_ptr<DBBINDING[]> pBinding(new (std::nothrow) DBBINDING[iCount > 0 ? iCount : 1]);
    if (!pBinding)
        throw new QLXFatalError(kLocation, TEXT("pBinding==NULL"));
    DBBYTEOFFSET iRowOffset = 0;
    // Columns are laid out one after another without padding: Bind puts the column at iRowOffset
    // and returns its size, which becomes the start of the next one. The index in vColumns is the
    // same as in pInfo and pBinding, and the error message below relies on that.
    for (DBORDINAL i = 0; i < iCount; ++i) {
        vColumns.push_back(new QLXOLEDBCol(this, tInfo.pInfo[i]));
        iRowOffset += vColumns.back()->Bind(pBinding[i], iRowOffset);
    }
    iRowSize = iRowOffset;
    // The minimum of one byte keeps the pointer non-null for a rowset without columns, since Fetch
    // takes a null buffer to mean that nothing is bound.
    pRowBuffer = new (std::nothrow) BYTE[iRowSize > 0 ? iRowSize : 1]();
    if (pRowBuffer == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pRowBuffer==NULL"));
    // This needs a second loop, because the buffer can be allocated only after Bind has been
    // called for all the columns and the row size is known.
    for (QLXOLEDBCol* p : vColumns)
        p->SetBuffer(pRowBuffer);

    hr = pIRowset->QueryInterface(IID_IAccessor, reinterpret_cast<void**>(&pIAccessor));
    if (FAILED(hr)) {
        pIAccessor = nullptr;
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve IAccessor interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    }
    std::unique_ptr<DBBINDSTATUS[]> pBindingStatus(new (std::nothrow) DBBINDSTATUS[iCount > 0 ? iCount : 1]());
    if (!pBindingStatus)
        throw new QLXFatalError(kLocation, TEXT("pBindingStatus==NULL"));
    hr = pIAccessor->CreateAccessor(DBACCESSOR_ROWDATA, iCount, pBinding.get(), 0, &hAccessor, pBindingStatus.get());
    // No handle exists after a failure; zero keeps ReleaseAccessor from releasing one.
    if (FAILED(hr))
        hAccessor = 0;
    // The statuses are tested before hr because they name the column at fault, which the result
    // code does not. The array starts zeroed, and zero is DBBINDSTATUS_OK, so a failure that fills
    // in no status falls through to the general message below.
    for (DBORDINAL i = 0; i < iCount; ++i)
        if (pBindingStatus[i] != DBBINDSTATUS_OK)
            throw new QLXFatalError(kLocation, TEXT("Bad Bind Status for Column: %s, %d"), vColumns[i]->Name(),
                                    static_cast<int>(pBindingStatus[i]));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to create accessor handle: 0x%08x"),
                                static_cast<unsigned>(hr));
    IMalloc* pMalloc = nullptr;
    hr = ::CoGetMalloc(1, &pMalloc);
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve IMalloc interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    // CoGetMalloc returns the same task allocator that CoTaskMemFree uses. After freeing, the
    // pointers must become null, or the holder's destructor would free both blocks a second time.
    pMalloc->Free(tInfo.pInfo);
    pMalloc->Free(tInfo.pStrings);
    tInfo.pInfo = nullptr;
    tInfo.pStrings = nullptr;
    pMalloc->Release();
}

bool QLXOLEDBStmt::Fetch()
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBStmt::Fetch()");
    Zero();
    if (pIRowset == nullptr || pRowBuffer == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pIRowset==NULL"));
    HROW hRow = 0;
    // A non-null pointer makes the provider write the handle into hRow instead of allocating an
    // array that would have to be freed here.
    HROW* pRows = &hRow;
    DBCOUNTITEM iObtained = 0;
    HRESULT hr = pIRowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &iObtained, &pRows);
    // The end is reported only when no row came with it. A row delivered together with
    // DB_S_ENDOFROWSET is still processed, and the next call returns false.
    if (hr == DB_S_ENDOFROWSET && iObtained == 0)
        return false;
    if (hr != S_OK && hr != DB_S_ENDOFROWSET)
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve rows: 0x%08x"),
                                static_cast<unsigned>(hr));
    // Clears what the previous row left, so that a column the provider does not write this time
    // reads as zero or as empty text.
    std::memset(pRowBuffer, 0, iRowSize);
    // The result is kept and judged only after ReleaseRows, so the row handle is given back even
    // when the data could not be read.
    const HRESULT hrData = pIRowset->GetData(hRow, hAccessor, pRowBuffer);
    DBROWSTATUS iRowStatus = DBROWSTATUS_S_OK;
    hr = pIRowset->ReleaseRows(1, &hRow, nullptr, nullptr, &iRowStatus);
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to release rows: 0x%08x"),
                                static_cast<unsigned>(hr));
    if (iRowStatus != DBROWSTATUS_S_OK)
        throw new QLXFatalError(kLocation, TEXT("Error releasing row: 0x%08x"), static_cast<unsigned>(iRowStatus));
    // A value the provider could not give is in its column's status; a
    // call that gave none at all is an error.
    if (FAILED(hrData) && hrData != DB_E_ERRORSOCCURRED)
        throw new QLXFatalError(QLXCode(hrData), kLocation, TEXT("Unable to get data: 0x%08x"),
                                static_cast<unsigned>(hrData));
    return true;
}

QLXOLEDBCol* QLXOLEDBStmt::Col(size_t iIndex)
{
    if (iIndex >= vColumns.size())
        throw new QLXFatalError(TEXT("QLXOLEDBStmt::Col(size_t)"), TEXT("iIndex>=vColumns.size()"));
    return vColumns[iIndex];
}

// A linear search over the columns in rowset order. A column without a name holds an empty text,
// so an empty pName finds the first of those.
QLXOLEDBCol* QLXOLEDBStmt::Col(const TCHAR* pName) noexcept
{
    if (pName == nullptr)
        return nullptr;
    for (QLXOLEDBCol* p : vColumns)
        if (::lstrcmpi(p->Name(), pName) == 0)
            return p;
    return nullptr;
}

bool QLXOLEDBStmt::HasBookmark() const noexcept
{
    // OLE DB gives the bookmark column ordinal 0 and counts the others from 1. When there is one,
    // it takes index 0 in Col, and the first data column is at index 1.
    return !vColumns.empty() && vColumns.front()->Ordinal() == 0;
}

void QLXOLEDBStmt::Zero() noexcept
{
    for (QLXOLEDBCol* p : vColumns)
        p->Zero();
}

// Builds the line from the row now in the buffer, so it belongs after a Fetch that returned true.
// An I4 column named id with the value 7 appears as "id(DBTYPE_I4)=7;".
void QLXOLEDBStmt::Debug()
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBStmt::Debug()");
    QLXString tLine;
    for (QLXOLEDBCol* p : vColumns) {
        tLine += p->Name();
        tLine += TEXT("(");
        tLine += QLXOLEDBCol::TypeName(p->Type());
        tLine += TEXT(")=");
        tLine += p->ValueString();
        tLine += TEXT(";");
    }
    // The file belongs to the connection, which must therefore still exist; without a file the
    // same line goes to QLXAppDebug.
    QLXWinFile* pFile = pOLEDB != nullptr ? pOLEDB->File() : nullptr;
    if (pFile != nullptr)
        pFile->Printf(TEXT("%s: %s\r\n"), kLocation, tLine.c_str());
    else
        QLXAppDebug(TEXT("%s: %p,%p, %s"), kLocation, static_cast<void*>(pOLEDB), static_cast<void*>(pFile),
                    tLine.c_str());
}

void QLXOLEDBStmt::DebugColumns()
{
    for (QLXOLEDBCol* p : vColumns)
        p->Debug();
}

// ---- column

QLXOLEDBCol::QLXOLEDBCol(QLXOLEDBStmt* pStmtIn, const DBCOLUMNINFO& rInfo)
    : pStmt(pStmtIn), tName(rInfo.pwszName != nullptr ? QLXStringFromW(rInfo.pwszName) : QLXString()), tInfo(rInfo)
{
    // The name lives in the provider's string buffer, freed after binding.
    tInfo.pwszName = nullptr;
    // Copying the record took no reference on the type information, so the pointer is not kept
    // either.
    tInfo.pTypeInfo = nullptr;
}

QLXOLEDBCol::~QLXOLEDBCol() = default;

DBLENGTH QLXOLEDBCol::ValueSpace() const noexcept
{
    // Bounded before anything is added or doubled: a long column reports
    // its length as anything up to the largest DBLENGTH.
    const DBLENGTH iChars = tInfo.ulColumnSize < ValueCharsMax - 1 ? tInfo.ulColumnSize : ValueCharsMax - 1;
    // Text gets room for its terminator. A reported length of 10 gives 11 bytes for STR and 22 for
    // WSTR; the largest DBLENGTH is cut to 65535 characters, giving 65536 and 131072 bytes. Other
    // types take the larger of the reported size, capped at 65536, and the fixed size.
    switch (tInfo.wType) {
    case DBTYPE_STR:
        return iChars + 1;
    case DBTYPE_WSTR:
        return 2 * (iChars + 1);
    default: {
        const DBLENGTH iFixed = OLEDBFixedSize(tInfo.wType);
        const DBLENGTH iBytes = tInfo.ulColumnSize < ValueCharsMax ? tInfo.ulColumnSize : ValueCharsMax;
        return iBytes > iFixed ? iBytes : iFixed;
    }
    }
}

// In a row with an I4 column followed by a WSTR column of 10 characters, the first has its status
// at 0 and its value at 4 and returns 8. The second has its status at 8 and its value at 12 and
// returns 4 + 22 = 26. The row is 34 bytes long, and a third column would start at 34, which is
// not a multiple of 4.
DBLENGTH QLXOLEDBCol::Bind(DBBINDING& rBinding, DBBYTEOFFSET iRowOffset) noexcept
{
    const DBLENGTH iSpace = ValueSpace();
    rBinding = DBBINDING{};
    rBinding.iOrdinal = tInfo.iOrdinal;
    rBinding.obValue = iRowOffset + kOLEDBStatusBytes;
    rBinding.obLength = 0;
    rBinding.obStatus = iRowOffset;
    rBinding.pTypeInfo = nullptr;
    rBinding.pObject = nullptr;
    rBinding.pBindExt = nullptr;
    // The length is not bound, so text ends at its terminator, and a truncated value can be
    // recognized only by its status.
    rBinding.dwPart = DBPART_VALUE | DBPART_STATUS;
    rBinding.dwMemOwner = DBMEMOWNER_CLIENTOWNED;
    rBinding.eParamIO = DBPARAMIO_NOTPARAM;
    rBinding.cbMaxLen = iSpace;
    rBinding.dwFlags = 0;
    rBinding.wType = tInfo.wType;
    rBinding.bPrecision = tInfo.bPrecision;
    rBinding.bScale = tInfo.bScale;
    // Remembered because the buffer does not exist yet; SetBuffer turns the offset into pointers.
    iStatusOffset = iRowOffset;
    return kOLEDBStatusBytes + iSpace;
}

void QLXOLEDBCol::SetBuffer(BYTE* pRowBuffer) noexcept
{
    pStatus = reinterpret_cast<DBSTATUS*>(pRowBuffer + iStatusOffset);
    pValue = pRowBuffer + iStatusOffset + kOLEDBStatusBytes;
}

DBSTATUS QLXOLEDBCol::Status() const noexcept
{
    // Before a buffer is set, the column reports itself as null.
    if (pStatus == nullptr)
        return DBSTATUS_S_ISNULL;
    DBSTATUS i = 0;
    // Copied for the same reason as the values: the status word may lie at an unaligned address.
    std::memcpy(&i, pStatus, sizeof i);
    return i;
}

template <class T>
T QLXOLEDBCol::Value() const noexcept
{
    // Values are not aligned in the row buffer: copied, never dereferenced.
    T v{};
    // Reads sizeof(T) bytes whatever the column's type is, so the caller must choose T by wType.
    // ValueSpace guarantees the room when T matches the type. Without a buffer the result is a
    // zero value.
    if (pValue != nullptr)
        std::memcpy(&v, pValue, sizeof v);
    return v;
}

QLXString QLXOLEDBCol::ValueString() const
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDBCol::ValueString()");
    // Without a buffer the text is empty. The status is not looked at anywhere in this method, so
    // a caller who has to tell a null from a zero or an empty text asks IsNull first.
    if (pValue == nullptr)
        return QLXString();
    switch (tInfo.wType) {
    case DBTYPE_I2:
        return QLXStringFormat(32, TEXT("%d"), static_cast<int>(Value<short>()));
    case DBTYPE_I4:
        return QLXStringFormat(32, TEXT("%d"), static_cast<int>(Value<LONG>()));
    case DBTYPE_UI2:
        return QLXStringFormat(32, TEXT("%u"), static_cast<unsigned>(Value<USHORT>()));
    case DBTYPE_UI4:
        return QLXStringFormat(32, TEXT("%u"), static_cast<unsigned>(Value<ULONG>()));
    case DBTYPE_R4:
    case DBTYPE_R8: {
        // A float is widened so that both types share one path. Whole numbers are printed without
        // decimals: 3.0 gives "3" and 2.5 gives "2.500000".
        const double d = tInfo.wType == DBTYPE_R4 ? static_cast<double>(Value<float>()) : Value<double>();
        return QLXStringFormat(kOLEDBDoubleChars, std::floor(d) == d ? TEXT("%.0f") : TEXT("%f"), d);
    }
    case DBTYPE_DATE:
        // A DATE is a double counting days, with the time of day as the fraction; it is printed as
        // that number, not as a calendar date.
        return QLXStringFormat(kOLEDBDoubleChars, TEXT("%f"), Value<double>());
    case DBTYPE_BOOL:
        return Value<VARIANT_BOOL>() != 0 ? TEXT("True") : TEXT("False");
    case DBTYPE_GUID: {
        const GUID g = Value<GUID>();
        // The text form takes 38 characters and a terminator, so 64 is ample; StringFromGUID2
        // returns 0 when the buffer is too small.
        wchar_t a[64] = {};
        if (::StringFromGUID2(g, a, static_cast<int>(std::size(a))) == 0)
            throw new QLXFatalError(kLocation, TEXT("Unable to convert GUID to string"));
        return QLXStringFromW(a);
    }
    case DBTYPE_STR: {
        const char* p = reinterpret_cast<const char*>(pValue);
        // The size of the value's space is passed as the limit for the length, because the bytes
        // after it belong to the next column.
        const DBLENGTH n = ValueSpace();
        return QLXStringFromW(QLXStringFromANSI(std::string(p, QLXStrLenA(p, n))));
    }
    case DBTYPE_WSTR: {
        // Half the bytes gives the characters, 22 / 2 = 11 for a reported length of 10. They are
        // copied into an aligned string first, and wcslen then stops at the string's own
        // terminator at the latest, even if the value filled its whole space.
        const DBLENGTH cch = ValueSpace() / 2;
        std::wstring w(cch, L'\0');
        std::memcpy(w.data(), pValue, cch * 2);
        w.resize(std::wcslen(w.c_str()));
        return QLXStringFromW(w);
    }
    case DBTYPE_DBDATE: {
        // Month, day, year: 5 March 2024 gives "03/05/2024".
        const DBDATE d = Value<DBDATE>();
        return QLXStringFormat(32, TEXT("%02u/%02u/%04d"), static_cast<unsigned>(d.month),
                               static_cast<unsigned>(d.day), static_cast<int>(d.year));
    }
    default:
        // Types without a case give their code instead of a value, so DBTYPE_I8 appears as
        // "?(20)". This keeps the statement's Debug usable on rowsets with such columns.
        return QLXStringFormat(32, TEXT("?(%d)"), static_cast<int>(tInfo.wType));
    }
}

// Converts the integer types of up to 32 bits and throws for the others, without trying to parse
// text or round a floating value. A UI4 of 4294967295 comes back as -1. As in ValueString, the
// status is not consulted.
int QLXOLEDBCol::ValueInt() const
{
    switch (tInfo.wType) {
    case DBTYPE_I2:
        return Value<short>();
    case DBTYPE_I4:
        return static_cast<int>(Value<LONG>());
    case DBTYPE_I1:
        return Value<signed char>();
    case DBTYPE_UI1:
        return Value<unsigned char>();
    case DBTYPE_UI2:
        return Value<USHORT>();
    case DBTYPE_UI4:
        // Bit for bit.
        return static_cast<int>(Value<ULONG>());
    default:
        throw new QLXFatalError(TEXT("QLXOLEDBCol::ValueInt()"), TEXT("Unsuppored Type: %d"),
                                static_cast<int>(tInfo.wType));
    }
}

void QLXOLEDBCol::Debug() const
{
    // Unlike the statement's Debug, this has no second destination: without an open trace file
    // nothing is written.
    QLXWinFile* pFile = pStmt != nullptr && pStmt->OLEDB() != nullptr ? pStmt->OLEDB()->File() : nullptr;
    if (pFile == nullptr)
        return;
    pFile->Printf(TEXT("%s\r\n"), tName.c_str());
    pFile->Printf(TEXT("  Ordinal:   %d\r\n"), static_cast<int>(tInfo.iOrdinal));
    pFile->Printf(TEXT("  Flags: 0x%08x\r\n"), static_cast<unsigned>(tInfo.dwFlags));
    pFile->Printf(TEXT("  ulColumnSize: %I64u\r\n"), static_cast<unsigned long long>(tInfo.ulColumnSize));
    pFile->Printf(TEXT("  Type:      %s\r\n"), TypeName(tInfo.wType));
    pFile->Printf(TEXT("  Precision: %d\r\n"), static_cast<int>(tInfo.bPrecision));
    pFile->Printf(TEXT("  Scale:     %d\r\n"), static_cast<int>(tInfo.bScale));
    pFile->Printf(TEXT("  columnid:  %d\r\n"), static_cast<int>(tInfo.columnid.uGuid.guid.Data1));
    pFile->Printf(TEXT("\r\n"));
}

const TCHAR* QLXOLEDBCol::TypeName(DBTYPE iType) noexcept
{
    static const struct {
        DBTYPE iType;
        const TCHAR* pName;
    } kNames[] = {
        {DBTYPE_EMPTY, TEXT("DBTYPE_EMPTY")},       {DBTYPE_NULL, TEXT("DBTYPE_NULL")},
        {DBTYPE_I2, TEXT("DBTYPE_I2")},             {DBTYPE_I4, TEXT("DBTYPE_I4")},
        {DBTYPE_R4, TEXT("DBTYPE_R4")},             {DBTYPE_R8, TEXT("DBTYPE_R8")},
        {DBTYPE_CY, TEXT("DBTYPE_CY")},             {DBTYPE_DATE, TEXT("DBTYPE_DATE")},
        {DBTYPE_BSTR, TEXT("DBTYPE_BSTR")},         {DBTYPE_IDISPATCH, TEXT("DBTYPE_IDISPATCH")},
        {DBTYPE_ERROR, TEXT("DBTYPE_ERROR")},       {DBTYPE_BOOL, TEXT("DBTYPE_BOOL")},
        {DBTYPE_VARIANT, TEXT("DBTYPE_VARIANT")},   {DBTYPE_IUNKNOWN, TEXT("DBTYPE_IUNKNOWN")},
        {DBTYPE_DECIMAL, TEXT("DBTYPE_DECIMAL")},   {DBTYPE_I1, TEXT("DBTYPE_I1")},
        {DBTYPE_UI1, TEXT("DBTYPE_UI1")},           {DBTYPE_UI2, TEXT("DBTYPE_UI2")},
        {DBTYPE_UI4, TEXT("DBTYPE_UI4")},           {DBTYPE_I8, TEXT("DBTYPE_I8")},
        {DBTYPE_UI8, TEXT("DBTYPE_UI8")},           {DBTYPE_FILETIME, TEXT("DBTYPE_FILETIME")},
        {DBTYPE_GUID, TEXT("DBTYPE_GUID")},         {DBTYPE_BYTES, TEXT("DBTYPE_BYTES")},
        {DBTYPE_STR, TEXT("DBTYPE_STR")},           {DBTYPE_WSTR, TEXT("DBTYPE_WSTR")},
        {DBTYPE_NUMERIC, TEXT("DBTYPE_NUMERIC")},   {DBTYPE_UDT, TEXT("DBTYPE_UDT")},
        {DBTYPE_DBDATE, TEXT("DBTYPE_DBDATE")},     {DBTYPE_DBTIME, TEXT("DBTYPE_DBTIME")},
        {DBTYPE_DBTIMESTAMP, TEXT("DBTYPE_DBTIMESTAMP")}, {DBTYPE_HCHAPTER, TEXT("DBTYPE_HCHAPTER")},
        {DBTYPE_PROPVARIANT, TEXT("DBTYPE_PROPVARIANT")}, {DBTYPE_VARNUMERIC, TEXT("DBTYPE_VARNUMERIC")},
    };
    // The comparison is exact, so a code with a modifier bit does not match its base type:
    // DBTYPE_WSTR combined with DBTYPE_BYREF gives "DBTYPE:0x4082".
    for (const auto& r : kNames)
        if (r.iType == iType)
            return r.pName;
    // Because the buffer is shared, a caller who needs two such names at once has to copy the
    // first, as the statement's Debug does by appending it to its line.
    static TCHAR aOther[32];
    QLXFormat(aOther, std::size(aOther), TEXT("DBTYPE:0x%04x"), static_cast<unsigned>(iType & 0xFFFF));
    return aOther;
}
