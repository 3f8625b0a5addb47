// A spreadsheet automation server for machines without one: an in-process
// "Excel.Application" whose objects (application, workbooks, workbook,
// worksheets, worksheet, ranges, font, interior) answer IDispatch with the
// member names and dispatch ids of the spreadsheet program's type library
// that the framework's automation classes call.  It has no window: Visible
// is a flag.  Workbooks open from Excel 97 files (platform/xls reads them)
// and are written as Office Open XML workbooks (".xlsx").
//
// DllRegisterServer enters the class with its program id
// "Excel.Application"; QLXXlAutoSaveActive saves the active workbook of the
// newest application, as a user would in the program's window.  QLX_XLAUTO_LOG names a file that gets one line per opened,
// saved or closed workbook and per deleted row.
#include <windows.h>

#include <oleauto.h>

#include "platform/QLXStandInFactory.h"
#include "platform/QLXStandInLog.h"
#include "platform/xls/QLXXlsWriter.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// {2ACCE2A4-8ED6-46EB-882E-2C63B0B6A374}
const CLSID kClass = {0x2acce2a4, 0x8ed6, 0x46eb, {0x88, 0x2e, 0x2c, 0x63, 0xb0, 0xb6, 0xa3, 0x74}};
// Must stay the text form of kClass. The registry entries use this text, while DllGetClassObject
// compares the binary form, so a change to one alone would register a class that the library then
// refuses to hand out.
const wchar_t kClassText[] = L"{2ACCE2A4-8ED6-46EB-882E-2C63B0B6A374}";
const wchar_t kProgId[] = L"Excel.Application";

// Live objects of this library. The Object constructor and destructor keep the count, and
// DllCanUnloadNow allows unloading only at zero, because the code behind a live object's methods
// must stay loaded.
LONG gObjects = 0;
// Set in DllMain, before an exported function can run. DllRegisterServer needs it to find the path
// of this library instead of that of the calling program.
HMODULE gModule = nullptr;

// The size of a sheet of an Excel 97 workbook.
constexpr long kRows = 65536;
// Also the unit of the write limit in SetValue and Restyle: kColumns * 64 is 256 * 64 = 16384
// cells, or 64 full rows.
constexpr long kColumns = 256;
// What a call on a server that has quit gets.
const HRESULT kGone = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
// The spreadsheet program's own failure of a call, with its text in the exception.
const HRESULT kRefused = static_cast<HRESULT>(0x800A03ECL);
constexpr long kColorIndexNone = -4142;
constexpr long kColorIndexAutomatic = -4105;
constexpr long kLastCell = 11;

// An open workbook, shared by the objects that refer to it. Closing removes it from the
// application but does not destroy it: a caller may still hold a sheet or range, which then finds
// bClosed set and refuses the call. The two vectors run parallel to oBook.vSheets and get their
// size when the file is opened, so a change that adds or removes sheets must resize them too.
struct Book {
    std::wstring tPath;
    QLXXlsWorkbook oBook;
    std::vector<bool> vProtected;
    std::vector<std::wstring> vPasswords;
    // Counts from 0, unlike the indexes callers pass. Open refuses a workbook without sheets, so
    // the starting value names an existing sheet.
    size_t iActiveSheet = 0;
    bool bClosed = false;
};

// What the objects of one application have in common. Each of them holds a shared pointer to it,
// so a range that outlives the application object still finds its state. The order of vBooks is
// the order of opening and gives the numbers for Workbooks.Item. Nothing here is locked, so calls
// must come one at a time.
struct AppState {
    std::vector<std::shared_ptr<Book>> vBooks;
    std::shared_ptr<Book> pActive;
    bool bVisible = false;
    bool bQuit = false;
};

// Weak, so that remembering the newest application does not keep its workbooks in memory after the
// caller has released its last object. QLXXlAutoSaveActive has to lock it and be ready for null.
std::weak_ptr<AppState> gNewest;

void Record(const std::string& sLine) { QLXStandInRecord("QLX_XLAUTO_LOG", sLine); }

std::string Utf8(const std::wstring& w)
{
    // A wchar_t is one UTF-16 unit on Windows, so copying unit by unit keeps surrogate pairs
    // whole. The same holds for U16 and Wide below.
    return QLXXlsUtf8(std::u16string(w.begin(), w.end()));
}

std::u16string U16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }
std::wstring Wide(const std::u16string& u) { return std::wstring(u.begin(), u.end()); }

// A refused call: the result and the text the caller reads in the exception.
struct Fail {
    // Decides how Invoke reports the failure. With kRefused the caller gets DISP_E_EXCEPTION and
    // the text; any other result is returned as it is and the text is dropped.
    HRESULT hr;
    std::wstring tText;
};

[[noreturn]] void Refuse(const std::wstring& tText, HRESULT hr = kRefused) { throw Fail{hr, tText}; }

// The arguments of a call in their written order (the caller passes them last first).
class Args {
public:
    // Copies the arguments in reverse. For Item(2, 3) = x the caller's array is x, 3, 2, and vArgs
    // becomes 2, 3, x, so index 0 is the first written argument and a property's new value comes
    // last. VariantCopyInd also follows references, so the code after it sees plain values and
    // need not test for VT_BYREF.
    explicit Args(const DISPPARAMS* p)
    {
        const UINT n = p != nullptr ? p->cArgs : 0;
        for (UINT i = 0; i < n; i++) {
            VARIANT v;
            ::VariantInit(&v);
            if (FAILED(::VariantCopyInd(&v, &p->rgvarg[n - 1 - i])))
                throw Fail{DISP_E_TYPEMISMATCH, L"Type mismatch"};
            vArgs.push_back(v);
        }
    }
    ~Args()
    {
        for (VARIANT& v : vArgs)
            ::VariantClear(&v);
    }
    // A copy would hold the same strings and object pointers, and both destructors would clear
    // them.
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    size_t Count() const noexcept { return vArgs.size(); }
    // An optional argument can be absent in two ways: the list is too short, or the caller skipped
    // it and automation put a VT_ERROR with DISP_E_PARAMNOTFOUND in its place.
    bool Missing(size_t i) const noexcept
    {
        return i >= vArgs.size() || (vArgs[i].vt == VT_ERROR && vArgs[i].scode == DISP_E_PARAMNOTFOUND);
    }
    const VARIANT& At(size_t i) const
    {
        if (Missing(i))
            throw Fail{DISP_E_PARAMNOTFOUND, L"Argument not optional"};
        return vArgs[i];
    }
    // Converts into a new variant and leaves the argument as it was; the text "12" asked for as
    // VT_I4 gives 12. At() throws first when the argument is missing. A result that owns memory
    // belongs to the caller: Text clears its string, while the numbers and Booleans below need no
    // clearing.
    VARIANT As(size_t i, VARTYPE vt) const
    {
        VARIANT v;
        ::VariantInit(&v);
        if (FAILED(::VariantChangeType(&v, const_cast<VARIANT*>(&At(i)), 0, vt)))
            throw Fail{DISP_E_TYPEMISMATCH, L"Type mismatch"};
        return v;
    }
    long Long(size_t i) const { return As(i, VT_I4).lVal; }
    double Double(size_t i) const { return As(i, VT_R8).dblVal; }
    bool Bool(size_t i) const { return As(i, VT_BOOL).boolVal != VARIANT_FALSE; }
    std::wstring Text(size_t i) const
    {
        VARIANT v = As(i, VT_BSTR);
        // The length comes from the string itself and not from a search for the terminator, so
        // embedded null characters survive. A null BSTR is a valid empty string and has length 0.
        std::wstring w(v.bstrVal != nullptr ? v.bstrVal : L"", ::SysStringLen(v.bstrVal));
        ::VariantClear(&v);
        return w;
    }

private:
    std::vector<VARIANT> vArgs;
};

// One row of a name table. The tables end with a null name, which is what stops the search in
// GetIDsOfNames. An id listed here also needs a case in the Call of the same class, or the name
// resolves and the call still fails.
struct Member {
    const wchar_t* pName;
    DISPID id;
};

// A null p means the caller wants no result, which is allowed. The Put functions overwrite without
// clearing, because Invoke has already initialised the variant.
void PutBool(VARIANT* p, bool b)
{
    if (p != nullptr) {
        p->vt = VT_BOOL;
        p->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

void PutLong(VARIANT* p, long i)
{
    if (p != nullptr) {
        p->vt = VT_I4;
        p->lVal = i;
    }
}

void PutDouble(VARIANT* p, double d)
{
    if (p != nullptr) {
        p->vt = VT_R8;
        p->dblVal = d;
    }
}

void PutText(VARIANT* p, const std::wstring& w)
{
    if (p != nullptr) {
        // The type is set before the allocation is tested. If it fails, Invoke clears a VT_BSTR
        // holding null, which is harmless. On success the string belongs to the caller.
        p->vt = VT_BSTR;
        p->bstrVal = ::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        if (p->bstrVal == nullptr)
            throw Fail{E_OUTOFMEMORY, L"Out of memory"};
    }
}

// Takes over the reference a new object is born with, so callers write PutObject(p, new ...) with
// no Release of their own. When no result is wanted, that reference is dropped here and the object
// goes away. A null object is still returned as VT_DISPATCH, which callers read as "no object".
void PutObject(VARIANT* p, IDispatch* pObject)
{
    if (p != nullptr) {
        p->vt = VT_DISPATCH;
        p->pdispVal = pObject;
    } else if (pObject != nullptr) {
        pObject->Release();
    }
}

// The base of every object: reference counting, names and the call frame.
class Object : public IDispatch {
public:
    explicit Object(std::shared_ptr<AppState> p) : pApp(std::move(p)) { InterlockedIncrement(&gObjects); }
    virtual ~Object() { InterlockedDecrement(&gObjects); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&lRefs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local, because the object and its lRefs no longer exist after
        // the delete.
        const LONG n = InterlockedDecrement(&lRefs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* p) override
    {
        if (p == nullptr)
            return E_POINTER;
        *p = 0;
        // A count of 0 tells callers that there is no type information, so they must work through
        // GetIDsOfNames and Invoke, or with ids they already know.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp != nullptr)
            *pp = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // Looks names up without regard to case in the table of the actual class. An unknown name gets
    // DISPID_UNKNOWN and the loop goes on, so the other ids are filled in even when the result is
    // DISP_E_UNKNOWNNAME.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* pNames, UINT n, LCID, DISPID* pIds) override
    {
        if (pNames == nullptr || pIds == nullptr)
            return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < n; i++) {
            pIds[i] = DISPID_UNKNOWN;
            for (const Member* m = Members(); m->pName != nullptr; m++)
                if (pNames[i] != nullptr && _wcsicmp(pNames[i], m->pName) == 0)
                    pIds[i] = m->id;
            if (pIds[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    // The common frame around the Call of each class. It rejects calls after Quit, prepares the
    // result, puts the arguments in order, and turns what Call does into an HRESULT: true is S_OK,
    // false is DISP_E_MEMBERNOTFOUND, and a thrown Fail is its own result or an exception record.
    // C++ exceptions must end here, since a COM caller cannot catch them.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                                     EXCEPINFO* pException, UINT* pArgError) override
    {
        if (pArgError != nullptr)
            *pArgError = 0;
        // Tested before the arguments are touched, and in the shared state, so one Quit silences
        // the sheets, ranges and fonts of that application as well. AddRef, Release and
        // GetIDsOfNames go on working.
        if (pApp->bQuit)
            return kGone;
        if (pResult != nullptr)
            ::VariantInit(pResult);
        try {
            Args a(pParams);
            return Call(id, wFlags, a, pResult) ? S_OK : DISP_E_MEMBERNOTFOUND;
        } catch (const Fail& f) {
            if (pResult != nullptr)
                ::VariantClear(pResult);
            // Only the spreadsheet program's own refusals carry text. Automation errors such as
            // DISP_E_BADINDEX go back directly, and pException is left untouched.
            if (f.hr != kRefused)
                return f.hr;
            if (pException != nullptr) {
                *pException = EXCEPINFO{};
                // The wCode member stays 0, since an exception record carries its error in either
                // wCode or scode. The caller frees the two strings.
                pException->scode = f.hr;
                pException->bstrSource = ::SysAllocString(L"Microsoft Excel");
                pException->bstrDescription = ::SysAllocString(f.tText.c_str());
            }
            return DISP_E_EXCEPTION;
        } catch (...) {
            // Whatever is not a Fail ends up here, for instance a std::bad_alloc from a container,
            // and is reported as lack of memory.
            if (pResult != nullptr)
                ::VariantClear(pResult);
            return E_OUTOFMEMORY;
        }
    }

protected:
    static bool IsGet(WORD w) noexcept { return (w & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0; }
    static bool IsPut(WORD w) noexcept { return (w & DISPATCH_PROPERTYPUT) != 0; }

    virtual const Member* Members() const noexcept = 0;
    // Runs the member; false when the object has none of that id and kind.
    virtual bool Call(DISPID id, WORD wFlags, const Args& a, VARIANT* pResult) = 0;

    std::shared_ptr<AppState> pApp;

private:
    // Starts at 1 for the reference of whoever created the object; PutObject hands that one to the
    // caller.
    LONG lRefs = 1;
};

// One sheet of an open workbook.
struct SheetRef {
    std::shared_ptr<Book> pBook;
    // A position, counting from 0, and not a pointer, so it is checked afresh at each use. It also
    // indexes vProtected and vPasswords.
    size_t iSheet = 0;

    // The way to reach a sheet's data, and the place where a closed workbook is noticed. Call it
    // again in each member call and do not store the reference, because the workbook may be closed
    // between two calls.
    QLXXlsEditSheet& Sheet() const
    {
        if (pBook->bClosed || iSheet >= pBook->oBook.vSheets.size())
            throw Fail{RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."};
        return pBook->oBook.vSheets[iSheet];
    }
    void Writable() const
    {
        // Comes first for its checks: a closed workbook is reported as disconnected, and the index
        // is known to be valid before vProtected is read with it.
        Sheet();
        if (pBook->vProtected[iSheet])
            Refuse(L"The cell or chart you're trying to change is on a protected sheet.");
    }
};

// A block of cells: an area, whole rows or whole columns.  1-based, both ends included.
enum class Span { Area, Rows, Columns };

// A fixed set of coordinates. A Range keeps its own copy and is not adjusted when rows are
// deleted, so a block for row 5 still means row 5 afterwards, whatever has moved there. The
// defaults cover the whole sheet.
struct Block {
    SheetRef oSheet;
    Span eSpan = Span::Area;
    long iRow1 = 1, iColumn1 = 1, iRow2 = kRows, iColumn2 = kColumns;

    // The largest block has 65536 * 256 = 16777216 cells, which fits a 32-bit long.
    long Cells() const noexcept { return (iRow2 - iRow1 + 1) * (iColumn2 - iColumn1 + 1); }
};

// The bounds check for single cells. Range.Item relies on it: it computes a position with plain
// arithmetic and leaves it to this function to refuse row 0 or column 257.
Block CellBlock(const SheetRef& r, long iRow, long iColumn)
{
    if (iRow < 1 || iRow > kRows || iColumn < 1 || iColumn > kColumns)
        Refuse(L"Application-defined or object-defined error");
    return Block{r, Span::Area, iRow, iColumn, iRow, iColumn};
}

// Turns a caller's value into a cell value. VT_EMPTY, VT_NULL and an empty text share one result,
// the untouched x.
QLXXlsValue ValueOf(const VARIANT& v)
{
    QLXXlsValue x;
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_BOOL:
        x.eKind = QLXXlsKind::Boolean;
        x.bBoolean = v.boolVal != VARIANT_FALSE;
        break;
    case VT_BSTR:
        // an empty text empties the cell, as in the spreadsheet program
        if (::SysStringLen(v.bstrVal) == 0)
            break;
        x.eKind = QLXXlsKind::Text;
        x.tText = std::u16string(v.bstrVal != nullptr ? reinterpret_cast<const char16_t*>(v.bstrVal) : u"",
                                 ::SysStringLen(v.bstrVal));
        break;
    case VT_ERROR:
        x.eKind = QLXXlsKind::Error;
        // The caller's error code is not kept: whichever error is written, the cell stores this
        // one. PutValue then returns 0x800A07D0 + 0x2A = 0x800A07FA for it.
        x.iError = 0x2A;
        break;
    // Integers, currency and dates all become doubles. A date is therefore stored as its day
    // number and reads back as a plain number, not as a VT_DATE.
    default: {
        VARIANT d;
        ::VariantInit(&d);
        if (FAILED(::VariantChangeType(&d, const_cast<VARIANT*>(&v), 0, VT_R8)))
            throw Fail{DISP_E_TYPEMISMATCH, L"Type mismatch"};
        x.eKind = QLXXlsKind::Number;
        x.dNumber = d.dblVal;
    }
    }
    return x;
}

void PutValue(VARIANT* p, const QLXXlsValue& x)
{
    switch (x.eKind) {
    // Nothing to write: Invoke has initialised the result to VT_EMPTY, which is how an empty cell
    // reads.
    case QLXXlsKind::Empty:
        break;
    case QLXXlsKind::Number:
        PutDouble(p, x.dNumber);
        break;
    case QLXXlsKind::Boolean:
        PutBool(p, x.bBoolean);
        break;
    case QLXXlsKind::Text:
        PutText(p, Wide(x.tText));
        break;
    case QLXXlsKind::Error:
        if (p != nullptr) {
            p->vt = VT_ERROR;
            p->scode = static_cast<SCODE>(0x800A07D0L + x.iError);
        }
        break;
    }
}

// Puts one value into each cell of the block. The checks and the conversion come before the loop,
// so a protected sheet, too large a block or an unusable value leaves the cells as they were.
void SetValue(const Block& b, const VARIANT& v)
{
    b.oSheet.Writable();
    // Keeps one call from filling a whole sheet: up to 16384 cells pass, while the Cells range of
    // a worksheet has 16777216.
    if (b.Cells() > kColumns * 64)
        Refuse(L"Not enough memory.");
    const QLXXlsValue x = ValueOf(v);
    QLXXlsEditSheet& s = b.oSheet.Sheet();
    // Blocks count rows and columns from 1, the sheet from 0, hence the - 1 in both.
    for (long r = b.iRow1; r <= b.iRow2; r++)
        for (long c = b.iColumn1; c <= b.iColumn2; c++)
            s.Cell(static_cast<uint32_t>(r - 1), static_cast<uint32_t>(c - 1)).oValue = x;
}

// Changes one part of the look of every cell of a block (of whole rows: the rows' own look too).
void Restyle(const Block& b, const std::function<void(QLXXlsFormat&)>& fChange)
{
    b.oSheet.Writable();
    QLXXlsEditSheet& s = b.oSheet.Sheet();
    // A row has a look of its own besides that of its cells, so both must change; with only the
    // row changed, existing cells would keep their old look. The callback touches just its own
    // fields, so making a row bold leaves the differing fonts and fills of its cells alone.
    if (b.eSpan == Span::Rows) {
        for (long r = b.iRow1; r <= b.iRow2; r++) {
            const uint32_t iRow = static_cast<uint32_t>(r - 1);
            auto it = s.mRowFormats.find(iRow);
            // A row without a stored look starts from the default one, and the changed copy is
            // stored below.
            QLXXlsFormat f = it != s.mRowFormats.end() ? it->second : QLXXlsFormat{};
            fChange(f);
            s.mRowFormats[iRow] = f;
            auto itCells = s.mCells.find(iRow);
            if (itCells != s.mCells.end())
                for (auto& [iColumn, c] : itCells->second)
                    fChange(c.oFormat);
        }
        return;
    }
    // Goes through the cells that exist instead of all positions, so no size limit is needed.
    // Positions in the column that hold no cell are not changed.
    if (b.eSpan == Span::Columns) {
        for (auto& [iRow, m] : s.mCells)
            for (auto& [iColumn, c] : m)
                if (static_cast<long>(iColumn) + 1 >= b.iColumn1 && static_cast<long>(iColumn) + 1 <= b.iColumn2)
                    fChange(c.oFormat);
        return;
    }
    // Reached only by plain areas, where the loop visits each position. To format a whole sheet, a
    // caller has to go through its rows or columns.
    if (b.Cells() > kColumns * 64)
        Refuse(L"Not enough memory.");
    for (long r = b.iRow1; r <= b.iRow2; r++)
        for (long c = b.iColumn1; c <= b.iColumn2; c++)
            fChange(s.Cell(static_cast<uint32_t>(r - 1), static_cast<uint32_t>(c - 1)).oFormat);
}

// What a read of a block's look returns. A block with mixed looks is not reported as mixed; the
// first cell speaks for all.
QLXXlsFormat TopLeftFormat(const Block& b)
{
    return b.oSheet.Sheet().FormatAt(static_cast<uint32_t>(b.iRow1 - 1), static_cast<uint32_t>(b.iColumn1 - 1));
}

// 0xRRGGBB and the automation colour 0xBBGGRR.
long Bgr(uint32_t iRgb) noexcept
{
    // Swaps the outer bytes and keeps the middle one: 0xFF8000 gives 0x00 << 16, 0x8000 and 0xFF,
    // together 0x0080FF. Doing it twice gives the start value again, which is why Rgb can use the
    // same function. Bits above the lower 24 are dropped.
    return static_cast<long>(((iRgb & 0xFF) << 16) | (iRgb & 0xFF00) | ((iRgb >> 16) & 0xFF));
}

uint32_t Rgb(long iBgr) noexcept { return static_cast<uint32_t>(Bgr(static_cast<uint32_t>(iBgr))); }

// Holds a block and no look of its own: writes go through Restyle to the sheet, and reads fetch
// the look anew, so two Font objects on the same cells agree.
class Font : public Object {
public:
    Font(std::shared_ptr<AppState> p, Block b) : Object(std::move(p)), oBlock(std::move(b)) {}

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Name", 0x6E}, {L"Bold", 0x60}, {L"Size", 0x68}, {L"Color", 0x63},
                                   {L"ColorIndex", 0x61}, {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD w, const Args& a, VARIANT* pResult) override
    {
        if (IsPut(w)) {
            switch (id) {
            case 0x6E: {
                // Converted before Restyle runs, so a wrong type fails before a cell is changed.
                // The other properties do the same.
                const std::u16string t = U16(a.Text(0));
                Restyle(oBlock, [&](QLXXlsFormat& f) { f.tFont = t; });
                return true;
            }
            case 0x60: {
                const bool b = a.Bool(0);
                Restyle(oBlock, [&](QLXXlsFormat& f) { f.bBold = b; });
                return true;
            }
            case 0x68: {
                const double d = a.Double(0);
                if (d < 1 || d > 409)
                    Refuse(L"Unable to set the Size property of the Font class");
                Restyle(oBlock, [&](QLXXlsFormat& f) { f.dSize = d; });
                return true;
            }
            case 0x63:
            case 0x61:
                // Font colours are not kept: every text is written in the automatic colour.
                a.Long(0);
                // Nothing is stored, but a protected sheet or a closed workbook must still make
                // the call fail.
                oBlock.oSheet.Writable();
                return true;
            }
            return false;
        }
        const QLXXlsFormat f = TopLeftFormat(oBlock);
        switch (id) {
        case 0x6E: PutText(pResult, Wide(f.tFont)); return true;
        case 0x60: PutBool(pResult, f.bBold); return true;
        case 0x68: PutDouble(pResult, f.dSize); return true;
        case 0x63: PutLong(pResult, 0); return true;
        case 0x61: PutLong(pResult, kColorIndexAutomatic); return true;
        }
        return false;
    }

private:
    Block oBlock;
};

// Color and ColorIndex are two views of the same pair, bFilled and iFillRgb. A palette index is
// turned into its colour when written, and the index itself is not stored.
class Interior : public Object {
public:
    Interior(std::shared_ptr<AppState> p, Block b) : Object(std::move(p)), oBlock(std::move(b)) {}

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Color", 0x63}, {L"ColorIndex", 0x61}, {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD w, const Args& a, VARIANT* pResult) override
    {
        const std::vector<uint32_t>& vPalette = oBlock.oSheet.pBook->oBook.vPalette;
        if (IsPut(w)) {
            if (id == 0x63) {
                const uint32_t iRgb = Rgb(a.Long(0));
                Restyle(oBlock, [&](QLXXlsFormat& f) {
                    f.bFilled = true;
                    f.iFillRgb = iRgb;
                });
                return true;
            }
            if (id == 0x61) {
                const long i = a.Long(0);
                // These three values remove the fill. The colour goes back to white as well, so
                // that an unfilled cell carries no leftover colour.
                if (i == 0 || i == kColorIndexNone || i == kColorIndexAutomatic) {
                    Restyle(oBlock, [](QLXXlsFormat& f) {
                        f.bFilled = false;
                        f.iFillRgb = 0xFFFFFF;
                    });
                    return true;
                }
                if (i < 1 || i > static_cast<long>(vPalette.size()))
                    Refuse(L"Unable to set the ColorIndex property of the Interior class");
                // Callers count palette entries from 1: index 3 takes vPalette[2].
                const uint32_t iRgb = vPalette[static_cast<size_t>(i - 1)];
                Restyle(oBlock, [&](QLXXlsFormat& f) {
                    f.bFilled = true;
                    f.iFillRgb = iRgb;
                });
                return true;
            }
            return false;
        }
        const QLXXlsFormat f = TopLeftFormat(oBlock);
        if (id == 0x63) {
            PutLong(pResult, Bgr(f.bFilled ? f.iFillRgb : 0xFFFFFF));
            return true;
        }
        if (id == 0x61) {
            long i = kColorIndexNone;
            // Searches for the stored colour and stops at the first match, so if the palette holds
            // a colour twice, the lower index is returned. An unfilled cell skips the loop, and a
            // colour outside the palette leaves the result at kColorIndexNone.
            for (size_t k = 0; f.bFilled && i == kColorIndexNone && k < vPalette.size(); k++)
                if (vPalette[k] == f.iFillRgb)
                    i = static_cast<long>(k + 1);
            PutLong(pResult, i);
            return true;
        }
        return false;
    }

private:
    Block oBlock;
};

class Range : public Object {
public:
    Range(std::shared_ptr<AppState> p, Block b) : Object(std::move(p)), oBlock(std::move(b)) {}

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Item", 0xAA},      {L"Value", 0x6},         {L"Column", 0xF0},
                                   {L"Row", 0x101},      {L"Count", 0x76},        {L"SpecialCells", 0x19A},
                                   {L"EntireRow", 0xF7}, {L"Font", 0x92},         {L"Interior", 0x81},
                                   {L"Delete", 0x75},    {L"Columns", 0xF1},      {L"Rows", 0x102},
                                   {L"_Default", 0},     {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD w, const Args& a, VARIANT* pResult) override
    {
        // Called only for its check, so that members answered from the block alone, such as Row
        // and Count, also fail once the workbook is closed.
        oBlock.oSheet.Sheet();
        switch (id) {
        case 0xAA:
            if (IsPut(w)) {
                // Writing through Item passes row, column and the new value, three arguments in
                // written order; the value is therefore At(2).
                if (a.Count() != 3)
                    throw Fail{DISP_E_BADPARAMCOUNT, L"Wrong number of arguments"};
                SetValue(Item(a), a.At(2));
            } else {
                PutObject(pResult, new Range(pApp, Item(a)));
            }
            return true;
        case 0x6:
        case 0:
            // A property's new value is the last argument. With no arguments Count() - 1 wraps to
            // the largest size_t, which At() finds missing and reports as DISP_E_PARAMNOTFOUND.
            if (IsPut(w))
                SetValue(oBlock, a.At(a.Count() - 1));
            else
                PutValue(pResult, oBlock.oSheet.Sheet().ValueAt(static_cast<uint32_t>(oBlock.iRow1 - 1),
                                                                 static_cast<uint32_t>(oBlock.iColumn1 - 1)));
            return true;
        case 0xF0:
            PutLong(pResult, oBlock.iColumn1);
            return true;
        case 0x101:
            PutLong(pResult, oBlock.iRow1);
            return true;
        case 0x76:
            // Counts in the unit of the block: rows 3 to 5 give 3 as whole rows, while an area of
            // 3 rows and 2 columns gives 6.
            PutLong(pResult, oBlock.eSpan == Span::Rows      ? oBlock.iRow2 - oBlock.iRow1 + 1
                             : oBlock.eSpan == Span::Columns ? oBlock.iColumn2 - oBlock.iColumn1 + 1
                                                             : oBlock.Cells());
            return true;
        case 0x19A: {
            if (a.Long(0) != kLastCell)
                Refuse(L"No cells were found.");
            const QLXXlsEditSheet& s = oBlock.oSheet.Sheet();
            // The result depends on the sheet and not on the block it is asked of. An empty sheet
            // has no used rows or columns, and the lower limit of 1 makes the answer its first
            // cell.
            const long iRow = std::max<long>(1, static_cast<long>(s.UsedRows()));
            const long iColumn = std::max<long>(1, static_cast<long>(s.UsedColumns()));
            PutObject(pResult, new Range(pApp, CellBlock(oBlock.oSheet, iRow, iColumn)));
            return true;
        }
        case 0xF7:
            PutObject(pResult, new Range(pApp, Block{oBlock.oSheet, Span::Rows, oBlock.iRow1, 1, oBlock.iRow2, kColumns}));
            return true;
        // Widens the block to the full height of its columns, as Rows and EntireRow widen it to
        // the full width. The span matters as much as the coordinates: it decides how Item, Count,
        // Delete and Restyle treat the block.
        case 0xF1:
            PutObject(pResult, new Range(pApp, Block{oBlock.oSheet, Span::Columns, 1, oBlock.iColumn1, kRows,
                                                     oBlock.iColumn2}));
            return true;
        case 0x102:
            PutObject(pResult,
                      new Range(pApp, Block{oBlock.oSheet, Span::Rows, oBlock.iRow1, 1, oBlock.iRow2, kColumns}));
            return true;
        case 0x92:
            PutObject(pResult, new Font(pApp, oBlock));
            return true;
        case 0x81:
            PutObject(pResult, new Interior(pApp, oBlock));
            return true;
        case 0x75:
            // Throws when it refuses, so the true below is returned only after a deletion.
            Delete();
            PutBool(pResult, true);
            return true;
        }
        return false;
    }

private:
    // Resolves an index relative to the block's top left corner. One index on whole rows or
    // columns picks a row or a column, one index on an area counts cells, and two indexes name a
    // row and a column, also on whole rows: Item(1, 3) on row 5 is row 5, column 3.
    Block Item(const Args& a) const
    {
        const long i = a.Long(0);
        if (oBlock.eSpan == Span::Rows && a.Missing(1)) {
            const long r = oBlock.iRow1 + i - 1;
            // The limit is the end of the sheet, not of the block, so an index may reach past the
            // block: on rows 5 to 6, index 4 gives row 8.
            if (i < 1 || r > kRows)
                Refuse(L"Application-defined or object-defined error");
            return Block{oBlock.oSheet, Span::Rows, r, 1, r, kColumns};
        }
        if (oBlock.eSpan == Span::Columns && a.Missing(1)) {
            const long c = oBlock.iColumn1 + i - 1;
            if (i < 1 || c > kColumns)
                Refuse(L"Application-defined or object-defined error");
            return Block{oBlock.oSheet, Span::Columns, 1, c, kRows, c};
        }
        if (a.Missing(1)) {
            // Counts along a row and then goes to the next. In a block of columns 2 to 4 that
            // starts at row 2, the width is 3, and index 5 gives row 2 + 4 / 3 = 3 and column 2 +
            // 4 % 3 = 3.
            const long iWidth = oBlock.iColumn2 - oBlock.iColumn1 + 1;
            return CellBlock(oBlock.oSheet, oBlock.iRow1 + (i - 1) / iWidth, oBlock.iColumn1 + (i - 1) % iWidth);
        }
        return CellBlock(oBlock.oSheet, oBlock.iRow1 + i - 1, oBlock.iColumn1 + a.Long(1) - 1);
    }

    void Delete()
    {
        if (oBlock.eSpan != Span::Rows)
            Refuse(L"Delete method of Range class failed");
        oBlock.oSheet.Writable();
        QLXXlsEditSheet& s = oBlock.oSheet.Sheet();
        // From the bottom up, because a deletion moves the rows below it. For rows 3 to 5 the
        // order is 5, 4, 3; going down, the old row 4 would become row 3 and be missed.
        for (long r = oBlock.iRow2; r >= oBlock.iRow1; r--) {
            // Rows below the used ones have nothing to remove. The number is asked for again on
            // each pass, since a deletion can lower it.
            if (r <= static_cast<long>(s.UsedRows()))
                s.DeleteRow(static_cast<uint32_t>(r - 1));
            // Blocks of up to 64 rows get one log line per row, larger ones none, so deleting all
            // the rows of a sheet does not flood the log. Unused rows are logged too.
            if (oBlock.iRow2 - oBlock.iRow1 < 64)
                Record("delete row " + std::to_string(r));
        }
    }

    Block oBlock;
};

class Worksheet : public Object {
public:
    Worksheet(std::shared_ptr<AppState> p, SheetRef r) : Object(std::move(p)), oSheet(std::move(r)) {}

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Name", 0x6E},     {L"Next", 0x1F6},        {L"Previous", 0x1F7},
                                   {L"Cells", 0xEE},    {L"Columns", 0xF1},      {L"Rows", 0x102},
                                   {L"ProtectContents", 0x124}, {L"Protect", 0x11A}, {L"Unprotect", 0x11D},
                                   {L"Activate", 0x130}, {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD, const Args& a, VARIANT* pResult) override
    {
        // Comes first, so a closed workbook is refused before the members below index
        // rBook.vProtected and vPasswords.
        QLXXlsEditSheet& s = oSheet.Sheet();
        Book& rBook = *oSheet.pBook;
        switch (id) {
        case 0x6E:
            PutText(pResult, Wide(s.tName));
            return true;
        case 0x1F6:
        case 0x1F7: {
            const bool bNext = id == 0x1F6;
            // Stays null at either end of the workbook. Callers can walk the sheets with Next
            // until they get no object.
            IDispatch* p = nullptr;
            if (bNext && oSheet.iSheet + 1 < rBook.oBook.vSheets.size())
                p = new Worksheet(pApp, SheetRef{oSheet.pBook, oSheet.iSheet + 1});
            else if (!bNext && oSheet.iSheet > 0)
                p = new Worksheet(pApp, SheetRef{oSheet.pBook, oSheet.iSheet - 1});
            PutObject(pResult, p);
            return true;
        }
        case 0xEE:
            PutObject(pResult, new Range(pApp, Block{oSheet, Span::Area, 1, 1, kRows, kColumns}));
            return true;
        case 0xF1:
            PutObject(pResult, new Range(pApp, Block{oSheet, Span::Columns, 1, 1, kRows, kColumns}));
            return true;
        case 0x102:
            PutObject(pResult, new Range(pApp, Block{oSheet, Span::Rows, 1, 1, kRows, kColumns}));
            return true;
        case 0x124:
            PutBool(pResult, rBook.vProtected[oSheet.iSheet]);
            return true;
        case 0x11A:
            rBook.vProtected[oSheet.iSheet] = true;
            rBook.vPasswords[oSheet.iSheet] = a.Missing(0) ? std::wstring() : a.Text(0);
            return true;
        case 0x11D: {
            const std::wstring t = a.Missing(0) ? std::wstring() : a.Text(0);
            // The password matters only while the sheet is protected; unprotecting an open sheet
            // succeeds with any. The comparison is exact, including case.
            if (rBook.vProtected[oSheet.iSheet] && t != rBook.vPasswords[oSheet.iSheet])
                Refuse(L"The password you supplied is not correct. Verify that the CAPS LOCK key is off and be "
                       L"sure to use the correct capitalization.");
            rBook.vProtected[oSheet.iSheet] = false;
            return true;
        }
        case 0x130:
            // Kept in the workbook, so each one remembers its own active sheet.
            // Application.ActiveSheet reads it from the active workbook.
            rBook.iActiveSheet = oSheet.iSheet;
            return true;
        }
        return false;
    }

private:
    SheetRef oSheet;
};

class Worksheets : public Object {
public:
    Worksheets(std::shared_ptr<AppState> p, std::shared_ptr<Book> b) : Object(std::move(p)), pBook(std::move(b)) {}

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Item", 0xAA}, {L"Count", 0x76}, {L"_Default", 0}, {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD, const Args& a, VARIANT* pResult) override
    {
        // This class holds the workbook itself and not a SheetRef, so it has to make the check
        // that SheetRef::Sheet makes for the others.
        if (pBook->bClosed)
            throw Fail{RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."};
        const auto& v = pBook->oBook.vSheets;
        if (id == 0x76) {
            PutLong(pResult, static_cast<long>(v.size()));
            return true;
        }
        if (id != 0xAA && id != 0)
            return false;
        const VARIANT& k = a.At(0);
        // One past the last index stands for "not found" during both searches below.
        size_t i = v.size();
        // The type of the argument chooses the search. A text is a sheet name, compared without
        // regard to case, even if it reads "2"; anything else is converted to a number that counts
        // from 1.
        if (k.vt == VT_BSTR) {
            const std::wstring t = a.Text(0);
            for (size_t j = 0; j < v.size() && i == v.size(); j++)
                if (_wcsicmp(Wide(v[j].tName).c_str(), t.c_str()) == 0)
                    i = j;
        } else {
            const long n = a.Long(0);
            if (n >= 1 && static_cast<size_t>(n) <= v.size())
                i = static_cast<size_t>(n - 1);
        }
        if (i == v.size())
            throw Fail{DISP_E_BADINDEX, L"Subscript out of range"};
        PutObject(pResult, new Worksheet(pApp, SheetRef{pBook, i}));
        return true;
    }

private:
    std::shared_ptr<Book> pBook;
};

void CloseBook(AppState& rApp, const std::shared_ptr<Book>& pBook)
{
    // The objects still held by the caller share this Book, and the flag is how they learn that it
    // is closed.
    pBook->bClosed = true;
    Record("close " + Utf8(pBook->tPath));
    std::erase(rApp.vBooks, pBook);
    if (rApp.pActive == pBook)
        rApp.pActive = rApp.vBooks.empty() ? nullptr : rApp.vBooks.back();
}

HRESULT SaveBook(const Book& rBook, const std::wstring& tPath)
{
    std::string s;
    try {
        // The whole file is built in memory before the target is opened. CREATE_ALWAYS empties an
        // existing file, so a failure at this point must come earlier to leave that file intact.
        s = rBook.oBook.Xlsx();
    } catch (...) {
        return E_FAIL;
    }
    HANDLE h = ::CreateFileW(tPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return HRESULT_FROM_WIN32(::GetLastError());
    DWORD dw = 0;
    const BOOL bWritten = ::WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &dw, nullptr);
    // Read before CloseHandle, which could replace the error of the write.
    const DWORD e = ::GetLastError();
    ::CloseHandle(h);
    // WriteFile can succeed and still write fewer bytes than asked. There is no error code in that
    // case, so it is reported as a full disk.
    if (!bWritten || dw != s.size())
        return HRESULT_FROM_WIN32(bWritten ? ERROR_DISK_FULL : e);
    Record("save " + Utf8(tPath));
    return S_OK;
}

class Workbook : public Object {
public:
    Workbook(std::shared_ptr<AppState> p, std::shared_ptr<Book> b) : Object(std::move(p)), pBook(std::move(b)) {}

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Worksheets", 0x1EE}, {L"Sheets", 0x1E5}, {L"Close", 0x115},
                                   {L"Name", 0x6E},        {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD, const Args& a, VARIANT* pResult) override
    {
        if (pBook->bClosed)
            throw Fail{RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."};
        switch (id) {
        case 0x1EE:
        case 0x1E5:
            PutObject(pResult, new Worksheets(pApp, pBook));
            return true;
        case 0x6E: {
            // Keeps what follows the last separator of either kind: "C:\data\a.xls" gives "a.xls".
            // A path without a separator is returned whole.
            const size_t i = pBook->tPath.find_last_of(L"\\/");
            PutText(pResult, i == std::wstring::npos ? pBook->tPath : pBook->tPath.substr(i + 1));
            return true;
        }
        case 0x115:
            // The optional arguments are whether to save and under which path. Without the first,
            // changes are dropped and nothing is asked, since there is no window to ask in.
            if (!a.Missing(0) && a.Bool(0)) {
                const HRESULT hr = SaveBook(*pBook, a.Missing(1) ? pBook->tPath : a.Text(1));
                // Throws before CloseBook, so a workbook that could not be saved stays open and
                // the caller can try another path.
                if (FAILED(hr))
                    Refuse(L"The file could not be saved.");
            }
            CloseBook(*pApp, pBook);
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<Book> pBook;
};

std::string ReadFileBytes(const std::wstring& tPath)
{
    // Shares reading only, so the open fails while another handle has the file open for writing.
    // The caller gets the same text for each reason the open can fail.
    HANDLE h = ::CreateFileW(tPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        Refuse(L"'" + tPath + L"' could not be found. Check the spelling of the file name, and verify that the "
               L"file location is correct.");
    std::string s;
    char a[65536];
    DWORD n = 0;
    while (::ReadFile(h, a, sizeof(a), &n, nullptr) && n > 0)
        s.append(a, n);
    ::CloseHandle(h);
    return s;
}

class Workbooks : public Object {
public:
    using Object::Object;

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Open", 0x2AA}, {L"Close", 0x115}, {L"Count", 0x76}, {L"Item", 0xAA},
                                   {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD, const Args& a, VARIANT* pResult) override
    {
        switch (id) {
        case 0x2AA: {
            const std::wstring tPath = a.Text(0);
            // The workbook joins the application only after it has been read and checked, so a
            // failed Open leaves the list and the active workbook unchanged. Opening the same path
            // twice gives two independent copies.
            auto pBook = std::make_shared<Book>();
            pBook->tPath = tPath;
            try {
                // Only format errors are caught here. A file that cannot be opened has already
                // thrown its own refusal with its own text, which passes through to Invoke.
                pBook->oBook = QLXXlsWorkbook::From(QLXXlsBook::Read(ReadFileBytes(tPath)));
            } catch (const QLXXlsError&) {
                Refuse(L"Excel cannot open the file '" + tPath +
                       L"' because the file format or file extension is not valid.");
            }
            if (pBook->oBook.vSheets.empty())
                Refuse(L"Excel cannot open the file '" + tPath + L"': it has no worksheet.");
            // One entry per sheet, which SheetRef::Writable and the protection members of
            // Worksheet count on. Protection starts off, whatever the file says.
            pBook->vProtected.assign(pBook->oBook.vSheets.size(), false);
            pBook->vPasswords.assign(pBook->oBook.vSheets.size(), std::wstring());
            pApp->vBooks.push_back(pBook);
            pApp->pActive = pBook;
            Record("open " + Utf8(tPath));
            PutObject(pResult, new Workbook(pApp, pBook));
            return true;
        }
        case 0x115:
            while (!pApp->vBooks.empty())
                CloseBook(*pApp, pApp->vBooks.back());
            return true;
        case 0x76:
            PutLong(pResult, static_cast<long>(pApp->vBooks.size()));
            return true;
        case 0xAA: {
            const long n = a.Long(0);
            if (n < 1 || static_cast<size_t>(n) > pApp->vBooks.size())
                throw Fail{DISP_E_BADINDEX, L"Subscript out of range"};
            PutObject(pResult, new Workbook(pApp, pApp->vBooks[static_cast<size_t>(n - 1)]));
            return true;
        }
        }
        return false;
    }
};

class Application : public Object {
public:
    // Creates the state that the application's other objects will share, and makes this
    // application the one that QLXXlAutoSaveActive works on, replacing an earlier one.
    Application() : Object(std::make_shared<AppState>()) { gNewest = pApp; }

protected:
    const Member* Members() const noexcept override
    {
        static const Member k[] = {{L"Workbooks", 0x23C}, {L"ActiveWorkbook", 0x134}, {L"ActiveSheet", 0x133},
                                   {L"Visible", 0x22E},   {L"Quit", 0x12E},           {nullptr, 0}};
        return k;
    }
    bool Call(DISPID id, WORD w, const Args& a, VARIANT* pResult) override
    {
        switch (id) {
        case 0x23C:
            PutObject(pResult, new Workbooks(pApp));
            return true;
        case 0x134:
            // With no workbook open the call succeeds and returns no object, as does ActiveSheet
            // below, so callers must test the result.
            PutObject(pResult, pApp->pActive ? new Workbook(pApp, pApp->pActive) : nullptr);
            return true;
        case 0x133:
            PutObject(pResult, pApp->pActive ? new Worksheet(pApp, SheetRef{pApp->pActive, pApp->pActive->iActiveSheet})
                                             : nullptr);
            return true;
        case 0x22E:
            if (IsPut(w))
                pApp->bVisible = a.Bool(a.Count() - 1);
            else
                PutBool(pResult, pApp->bVisible);
            return true;
        case 0x12E:
            while (!pApp->vBooks.empty())
                CloseBook(*pApp, pApp->vBooks.back());
            // Set last. From the next call on, Invoke answers kGone for this application's
            // objects.
            pApp->bQuit = true;
            Record("quit");
            return true;
        }
        return false;
    }
};

class Factory : public QLXStandInFactory {
protected:
    HRESULT Create(REFIID riid, void** ppv) override { return CreateOne<Application>(riid, ppv); }
};

// One factory for the life of the library. It is not an Object, so it does not count in gObjects.
Factory gFactory;

// Creates the key with any missing parents and writes one text value. A null pName sets the key's
// default value, which is where COM looks for class ids and library paths. Returns a Win32 code,
// not an HRESULT.
LONG SetKey(HKEY hRoot, const std::wstring& tKey, const wchar_t* pName, const std::wstring& tValue)
{
    HKEY h = nullptr;
    LONG r = ::RegCreateKeyExW(hRoot, tKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    // The registry wants the size in bytes with the terminator: "Apartment" has 9 characters, so
    // (9 + 1) * 2 = 20.
    r = ::RegSetValueExW(h, pName, 0, REG_SZ, reinterpret_cast<const BYTE*>(tValue.c_str()),
                         static_cast<DWORD>((tValue.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(h);
    return r;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        gModule = hInstance;
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // GUID_NULL: a caller that loads this library by path, without the registry.
    if (!IsEqualCLSID(rclsid, kClass) && !IsEqualCLSID(rclsid, GUID_NULL))
        return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(riid, ppv);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return gObjects == 0 ? S_OK : S_FALSE;
}

// The class in the classes of the registry (Wine's COM reads no per-user
// classes, so the entries go to the prefix's shared ones): its program id
// and this library.
extern "C" HRESULT WINAPI DllRegisterServer()
{
    wchar_t a[MAX_PATH + 1] = {};
    // The function returns the size it was given when the path is too long, which the test below
    // treats as a failure, so a cut-off path is never registered. The extra zeroed element keeps
    // the text terminated.
    const DWORD n = ::GetModuleFileNameW(gModule, a, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return HRESULT_FROM_WIN32(::GetLastError());
    const std::wstring tClass = std::wstring(L"CLSID\\") + kClassText;
    // COM follows these entries in order: program id to class id, then class id to library. Each
    // step runs only if the one before succeeded, and the first error is returned; keys already
    // written stay.
    LONG r = SetKey(HKEY_CLASSES_ROOT, std::wstring(kProgId) + L"\\CLSID", nullptr, kClassText);
    if (r == ERROR_SUCCESS)
        r = SetKey(HKEY_CLASSES_ROOT, tClass, nullptr, L"Spreadsheet automation stand-in");
    if (r == ERROR_SUCCESS)
        r = SetKey(HKEY_CLASSES_ROOT, tClass + L"\\ProgID", nullptr, kProgId);
    if (r == ERROR_SUCCESS)
        r = SetKey(HKEY_CLASSES_ROOT, tClass + L"\\InprocServer32", nullptr, a);
    // Asks COM to create and call the objects in a single-threaded apartment. The code depends on
    // it, because AppState and the workbooks are changed without locks.
    if (r == ERROR_SUCCESS)
        r = SetKey(HKEY_CLASSES_ROOT, tClass + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    return HRESULT_FROM_WIN32(r);
}

extern "C" HRESULT WINAPI DllUnregisterServer()
{
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + kClassText).c_str());
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
    // The results of the deletions are ignored, so unregistering a class that is not registered
    // also succeeds.
    return S_OK;
}

// Saves the active workbook of the newest application as an ".xlsx" file, as
// the user does in the program's window.
extern "C" HRESULT WINAPI QLXXlAutoSaveActive(const wchar_t* pPath)
{
    if (pPath == nullptr)
        return E_POINTER;
    // Holds the state for the length of the save, even if the last object were released meanwhile.
    // Null means that no application was created or the newest one is gone.
    const std::shared_ptr<AppState> p = gNewest.lock();
    if (!p || !p->pActive)
        return E_UNEXPECTED;
    // Writes a copy: the workbook stays open, and the path it was opened from is kept.
    return SaveBook(*p->pActive, pPath);
}
