/*
 * Drives a spreadsheet program through COM automation: it starts the server, opens a workbook, and
 * reads, writes and formats cells by row and column number or letter name. Requests pass from the
 * public classes to QLXExcelPrivate or a worksheet, then through small typed helpers to one Call
 * function that invokes the server and turns a refusal into a thrown QLXFatalError. Opening must
 * come first, because it fills the map of sheets that the column lists and named sheets are looked
 * up in. Column lists such as "A,C-E" become numbers and then the slots of a plain statement.
 */
#include "framework/data/QLXExcel.h"

#include <oleauto.h>

#include <algorithm>
#include <cstdarg>
#include <cwctype>

#include "framework/core/QLXDLL.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile.h"

namespace qlxexcel {

// The spreadsheet program's dispatch ids (its type library's).
enum : DISPID {
    // These ids go straight into Invoke, so the helpers below need no name lookup for each call;
    // QLXExcel::Invoke is the route for members known only by name. A wrong id would address
    // another member, while the error text would still show the name passed beside it.
    kValue = 0x6,
    kBold = 0x60,
    kColorIndex = 0x61,
    kColor = 0x63,
    kSize = 0x68,
    kName = 0x6E,
    kDelete = 0x75,
    kCount = 0x76,
    kInterior = 0x81,
    kFont = 0x92,
    kItem = 0xAA,
    kCells = 0xEE,
    kColumn = 0xF0,
    kColumns = 0xF1,
    kEntireRow = 0xF7,
    kRow = 0x101,
    kRows = 0x102,
    kClose = 0x115,
    kProtect = 0x11A,
    kUnprotect = 0x11D,
    kProtectContents = 0x124,
    kQuit = 0x12E,
    kActiveSheet = 0x133,
    kActiveWorkbook = 0x134,
    kSpecialCells = 0x19A,
    kWorksheets = 0x1EE,
    kNext = 0x1F6,
    kPrevious = 0x1F7,
    kVisible = 0x22E,
    kWorkbooks = 0x23C,
    kOpen = 0x2AA,
};
// The cell type given to SpecialCells in Measure, which asks for the last used cell of a sheet.
constexpr long kLastCell = 11;

// Shared by the whole process: QLXExcelServerSet writes it and CreateObject reads it. Null selects
// normal creation through the registry; otherwise it names the library whose class factory is used
// directly.
const TCHAR* pServer = nullptr;

// A VARIANT that clears itself.
struct Var {
    VARIANT v;
    Var() noexcept { ::VariantInit(&v); }
    ~Var() { ::VariantClear(&v); }
    // A copy would hold the same string or object pointer, and both destructors would then free
    // it, so copying is ruled out.
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

// The arguments of one call, in their written order; cleared afterwards.
class Args {
public:
    Args() = default;
    ~Args()
    {
        for (VARIANT& v : vArgs)
            ::VariantClear(&v);
    }
    // The vector's elements are plain VARIANTs that this class clears itself, so a copied list
    // would release the same strings twice.
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    Args& Long(long i)
    {
        VARIANT v;
        ::VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        vArgs.push_back(v);
        return *this;
    }
    Args& Bool(bool b)
    {
        VARIANT v;
        ::VariantInit(&v);
        v.vt = VT_BOOL;
        // Automation's true has all bits set (-1), not 1, so the C++ value is mapped and not cast.
        v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        vArgs.push_back(v);
        return *this;
    }
    Args& Text(const QLXString& t);
    Args& Missing()
    {
        VARIANT v;
        ::VariantInit(&v);
        // An error variant with this code is automation's way of leaving out an optional argument
        // while keeping its place, so that the arguments after it still land in the right
        // positions.
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        vArgs.push_back(v);
        return *this;
    }
    Args& Value(const VARIANT& r);
    // Gives the list itself, not a copy. Call makes its reversed array from it, and the ownership
    // of strings and objects stays here.
    std::vector<VARIANT>& Items() noexcept { return vArgs; }

private:
    std::vector<VARIANT> vArgs;
};

// The HRESULT becomes the error's code, which catch sites such as the QLXExcelPrivate constructor
// read back with Code(). The error is thrown as a pointer, so whoever catches it must delete it.
// The text goes in as a %s argument, so percent signs in a server's description do no harm.
[[noreturn]] void ComFail(HRESULT hr, const TCHAR* pLocation, const QLXString& tText)
{
    throw new QLXFatalError(QLXCode(hr), pLocation, TEXT("Com Error: 0x%08x, %s"), static_cast<unsigned>(hr),
                            tText.c_str());
}

Args& Args::Text(const QLXString& t)
{
    const std::wstring w = QLXStringToW(t);
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    // The length is passed explicitly, so the string may be empty or hold zero characters. From
    // here the BSTR belongs to the list, and the Args destructor frees it.
    v.bstrVal = ::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    if (v.bstrVal == nullptr)
        ComFail(E_OUTOFMEMORY, TEXT("QLXExcel:Args()"), TEXT("Out of memory"));
    vArgs.push_back(v);
    return *this;
}

Args& Args::Value(const VARIANT& r)
{
    VARIANT v;
    ::VariantInit(&v);
    // A deep copy: the caller keeps its own value, and the destructor can clear this one without
    // touching it.
    const HRESULT hr = ::VariantCopy(&v, const_cast<VARIANT*>(&r));
    if (FAILED(hr))
        ComFail(hr, TEXT("QLXExcel:Args()"), TEXT("Unable to copy a value"));
    vArgs.push_back(v);
    return *this;
}

// Calls a member: its arguments are handed last first, a put's value as the
// named property-put argument.  A refusal throws the server's description.
void Call(IDispatch* p, DISPID id, WORD wKind, const TCHAR* pMember, Args& a, VARIANT* pResult)
{
    static const TCHAR* const kLocation = TEXT("QLXExcel:Call()");
    if (p == nullptr)
        ComFail(E_POINTER, kLocation, QLXString(pMember) + TEXT(": no object"));
    std::vector<VARIANT>& v = a.Items();
    // Automation expects the arguments in reverse. For Cells.Item(2, 3) = x the list is 2, 3, x
    // and the array is x, 3, 2. The reversed elements are shallow copies that share their strings
    // with the Args object, so they must not be cleared here.
    std::vector<VARIANT> vReversed(v.rbegin(), v.rend());
    DISPID idPut = DISPID_PROPERTYPUT;
    DISPPARAMS dp{};
    dp.cArgs = static_cast<UINT>(vReversed.size());
    dp.rgvarg = vReversed.empty() ? nullptr : vReversed.data();
    if (wKind == DISPATCH_PROPERTYPUT) {
        // The one named argument applies to the first array element. After the reversal that is
        // the value to assign, which is why callers add the value last.
        dp.cNamedArgs = 1;
        dp.rgdispidNamedArgs = &idPut;
    }
    EXCEPINFO ei{};
    UINT iArgError = 0;
    // Invoke overwrites the result without freeing what it held, so an old value is released
    // first. The VARIANT passed in must therefore already be initialised.
    if (pResult != nullptr)
        ::VariantClear(pResult);
    HRESULT hr = p->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, wKind, &dp, pResult, &ei, &iArgError);
    if (SUCCEEDED(hr))
        return;
    QLXString tText = pMember;
    if (hr == DISP_E_EXCEPTION) {
        // A server may postpone filling in its error details; until this callback has run, the
        // description and code can still be empty.
        if (ei.pfnDeferredFillIn != nullptr)
            ei.pfnDeferredFillIn(&ei);
        // The server's own code says more than the general DISP_E_EXCEPTION, which is kept only
        // when the server gives none.
        if (ei.scode != 0)
            hr = ei.scode;
        // The text must be copied before the three strings are freed below; the receiver of an
        // EXCEPINFO owns them.
        if (ei.bstrDescription != nullptr)
            tText = QLXStringFromW(std::wstring(ei.bstrDescription, ::SysStringLen(ei.bstrDescription)));
    }
    ::SysFreeString(ei.bstrSource);
    ::SysFreeString(ei.bstrDescription);
    ::SysFreeString(ei.bstrHelpFile);
    ComFail(hr, kLocation, tText);
}

void Call(IDispatch* p, DISPID id, WORD wKind, const TCHAR* pMember, VARIANT* pResult = nullptr)
{
    Args a;
    Call(p, id, wKind, pMember, a, pResult);
}

// A property or method that gives an object (null when the server gives Nothing).
QLXDispatchPtr Object(IDispatch* p, DISPID id, const TCHAR* pMember, Args& a)
{
    Var r;
    // Both kinds are offered because a server may expose such a member as a property or as a
    // method.
    Call(p, id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, pMember, a, &r.v);
    if (r.v.vt == VT_DISPATCH && r.v.pdispVal != nullptr) {
        // The Var releases its own reference on return, so the pointer handed back needs one of
        // its own.
        r.v.pdispVal->AddRef();
        return QLXDispatchPtr(r.v.pdispVal);
    }
    // Empty, null and a null object pointer all mean "nothing there" and give a null pointer,
    // which SheetNames relies on to find the ends of the sheet chain. Any other type is refused as
    // a mismatch.
    if (r.v.vt == VT_EMPTY || r.v.vt == VT_NULL || (r.v.vt == VT_DISPATCH && r.v.pdispVal == nullptr))
        return QLXDispatchPtr();
    ComFail(DISP_E_TYPEMISMATCH, TEXT("QLXExcel:Object()"), QLXString(pMember) + TEXT(": not an object"));
}

QLXDispatchPtr Object(IDispatch* p, DISPID id, const TCHAR* pMember)
{
    Args a;
    return Object(p, id, pMember, a);
}

// An object that must be there: E_POINTER when the server gives Nothing.
QLXDispatchPtr Required(IDispatch* p, DISPID id, const TCHAR* pMember)
{
    QLXDispatchPtr r = Object(p, id, pMember);
    if (!r)
        ComFail(E_POINTER, TEXT("QLXExcel:Required()"), QLXString(pMember) + TEXT(": no object"));
    return r;
}

// The value converted to vt, or the platform's refusal with tWhat.
void Converted(VARIANT& rOut, const VARIANT& rValue, VARTYPE vt, const TCHAR* pLocation, const QLXString& tWhat)
{
    ::VariantInit(&rOut);
    // The output is initialised without being cleared, so it must not own anything beforehand; the
    // callers pass a fresh Var. An empty value converts to 0, false or an empty string, while text
    // that is no number is refused for the numeric types.
    const HRESULT hr = ::VariantChangeType(&rOut, const_cast<VARIANT*>(&rValue), 0, vt);
    if (FAILED(hr))
        ComFail(hr, pLocation, tWhat);
}

long GetLong(IDispatch* p, DISPID id, const TCHAR* pMember)
{
    Var r;
    Call(p, id, DISPATCH_PROPERTYGET, pMember, &r.v);
    return QLXVariantLong(r.v, TEXT("QLXExcel:GetLong()"), pMember);
}

bool GetBool(IDispatch* p, DISPID id, const TCHAR* pMember)
{
    Var r;
    Call(p, id, DISPATCH_PROPERTYGET, pMember, &r.v);
    return QLXVariantBool(r.v, TEXT("QLXExcel:GetBool()"), pMember);
}

QLXString GetText(IDispatch* p, DISPID id, const TCHAR* pMember)
{
    Var r;
    Call(p, id, DISPATCH_PROPERTYGET, pMember, &r.v);
    return QLXVariantText(r.v, TEXT("QLXExcel:GetText()"), pMember);
}

// The value to assign must be the last entry in the list, after any indexes. A refusal is thrown
// by Call, so there is no result to check.
void Put(IDispatch* p, DISPID id, const TCHAR* pMember, Args& a)
{
    Call(p, id, DISPATCH_PROPERTYPUT, pMember, a, nullptr);
}

// The item of a collection or range by position.
QLXDispatchPtr ItemOf(IDispatch* p, long i, const TCHAR* pMember)
{
    Args a;
    a.Long(i);
    QLXDispatchPtr r = Object(p, kItem, pMember, a);
    if (!r)
        ComFail(E_POINTER, TEXT("QLXExcel:ItemOf()"), QLXString(pMember) + TEXT(": no object"));
    return r;
}

QLXDispatchPtr CellOf(IDispatch* pCells, long iRow, long iColumn)
{
    Args a;
    a.Long(iRow).Long(iColumn);
    QLXDispatchPtr r = Object(pCells, kItem, TEXT("Cells.Item"), a);
    if (!r)
        ComFail(E_POINTER, TEXT("QLXExcel:CellOf()"), TEXT("Cells.Item: no object"));
    return r;
}

// The target must be an initialised VARIANT. It is cleared only after the read has succeeded, so a
// refusal leaves its old value in place.
void CopyValue(VARIANT& rTarget, IDispatch* pCell)
{
    Var r;
    Call(pCell, kValue, DISPATCH_PROPERTYGET, TEXT("Range.Value"), &r.v);
    ::VariantClear(&rTarget);
    // The contents are moved by a plain structure copy. Resetting the source afterwards keeps its
    // destructor from freeing the string or object that the target now owns.
    rTarget = r.v;
    ::VariantInit(&r.v);
}

// The worksheet of a name in the active workbook, afresh.
QLXDispatchPtr SheetByName(IDispatch* pApplication, const QLXString& tSheet)
{
    // The workbook is looked up at each call, so the answer follows whichever workbook is active
    // now, not the one that was active when the sheet map was filled.
    QLXDispatchPtr pBook = Required(pApplication, kActiveWorkbook, TEXT("Application.ActiveWorkbook"));
    QLXDispatchPtr pSheets = Required(pBook.Get(), kWorksheets, TEXT("Workbook.Worksheets"));
    Args a;
    a.Text(tSheet);
    QLXDispatchPtr pSheet = Object(pSheets.Get(), kItem, TEXT("Worksheets.Item"), a);
    if (!pSheet)
        ComFail(E_POINTER, TEXT("QLXExcel:SheetByName()"), TEXT("Worksheets.Item: no object"));
    return pSheet;
}

// Works on a single cell as well as an entire row, since both are ranges. The settings are
// separate calls to the server, so a refusal part way leaves the earlier ones applied.
void ApplyFormat(IDispatch* pRange, const QLXString& tFont, bool bBold, long iSize, long iColour, bool bByIndex)
{
    QLXDispatchPtr pFont = Required(pRange, kFont, TEXT("Range.Font"));
    {
        Args a;
        a.Text(tFont);
        Put(pFont.Get(), kName, TEXT("Font.Name"), a);
    }
    {
        Args a;
        a.Bool(bBold);
        Put(pFont.Get(), kBold, TEXT("Font.Bold"), a);
    }
    {
        Args a;
        a.Long(iSize);
        Put(pFont.Get(), kSize, TEXT("Font.Size"), a);
    }
    QLXDispatchPtr pInterior = Required(pRange, kInterior, TEXT("Range.Interior"));
    Args a;
    a.Long(iColour);
    // The flag decides how the number is read: as a position in the workbook's palette, or as a
    // colour made of red + 256 * green + 65536 * blue, so that yellow is 255 + 65280 = 65535.
    Put(pInterior.Get(), bByIndex ? kColorIndex : kColor, bByIndex ? TEXT("Interior.ColorIndex") : TEXT("Interior.Color"),
        a);
}


} // namespace qlxexcel

using namespace qlxexcel;

// ---------------------------------------------------------------------------
// Values

double QLXVariantDouble(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat)
{
    Var v;
    Converted(v.v, rValue, VT_R8, pLocation, tWhat);
    return v.v.dblVal;
}

long QLXVariantLong(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat)
{
    Var v;
    Converted(v.v, rValue, VT_I4, pLocation, tWhat);
    return v.v.lVal;
}

bool QLXVariantBool(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat)
{
    Var v;
    Converted(v.v, rValue, VT_BOOL, pLocation, tWhat);
    // Compared with false and not with true, so any non-zero value counts as true.
    return v.v.boolVal != VARIANT_FALSE;
}

QLXString QLXVariantText(const VARIANT& rValue, const TCHAR* pLocation, const QLXString& tWhat)
{
    Var v;
    Converted(v.v, rValue, VT_BSTR, pLocation, tWhat);
    // A null BSTR is a valid empty string, and SysStringLen gives 0 for it. Taking the length from
    // the BSTR also keeps zero characters inside the text.
    return QLXStringFromW(std::wstring(v.v.bstrVal != nullptr ? v.v.bstrVal : L"", ::SysStringLen(v.v.bstrVal)));
}

// ---------------------------------------------------------------------------
// QLXDispatchPtr

QLXDispatchPtr::QLXDispatchPtr(const QLXDispatchPtr& r) noexcept : pDispatch(r.pDispatch)
{
    // Each copy holds its own reference, which its destructor gives back through Reset.
    if (pDispatch != nullptr)
        pDispatch->AddRef();
}

QLXDispatchPtr& QLXDispatchPtr::operator=(const QLXDispatchPtr& r) noexcept
{
    if (r.pDispatch != nullptr)
        r.pDispatch->AddRef();
    Reset();
    pDispatch = r.pDispatch;
    return *this;
}

QLXDispatchPtr::~QLXDispatchPtr() { Reset(); }

void QLXDispatchPtr::Reset() noexcept
{
    if (pDispatch != nullptr)
        pDispatch->Release();
    // Set to null so that a second Reset, or the destructor after an explicit Reset, does not
    // release the object again.
    pDispatch = nullptr;
}

// ---------------------------------------------------------------------------
// The sheet layers

QLXExcelSheetView::~QLXExcelSheetView() = default;

// The forwarders pass each call to the inner layer, so a derived layer overrides only what it
// wants to change. The chain must end in a class that implements the methods itself, as
// QLXExcelWorksheet does; it names itself as its inner layer, and a forwarder left in place there
// would call itself without end.
void QLXExcelSheet::GetValue(VARIANT& rValue, long iRow, const QLXString& tColumn) { pInner->GetValue(rValue, iRow, tColumn); }
void QLXExcelSheet::GetValue(VARIANT& rValue, long iRow, long iColumn) { pInner->GetValue(rValue, iRow, iColumn); }
QLXString QLXExcelSheet::Name() { return pInner->Name(); }
long QLXExcelSheet::FirstColumn() { return pInner->FirstColumn(); }
long QLXExcelSheet::LastUsedColumn() { return pInner->LastUsedColumn(); }
long QLXExcelSheet::LastColumn() { return pInner->LastColumn(); }
long QLXExcelSheet::FirstRow() { return pInner->FirstRow(); }
long QLXExcelSheet::LastUsedRow() { return pInner->LastUsedRow(); }
long QLXExcelSheet::LastRow() { return pInner->LastRow(); }
void QLXExcelSheet::SetValue(long iRow, long iColumn, const VARIANT& rValue) { pInner->SetValue(iRow, iColumn, rValue); }
void QLXExcelSheet::GetCellFormat(long iRow, long iColumn, QLXString& rFont, bool& rBold, long& rSize, long& rColour,
                                  bool bByIndex)
{
    pInner->GetCellFormat(iRow, iColumn, rFont, rBold, rSize, rColour, bByIndex);
}
void QLXExcelSheet::SetCellFormat(long iRow, long iColumn, const QLXString& tFont, bool bBold, long iSize, long iColour,
                                  bool bByIndex)
{
    pInner->SetCellFormat(iRow, iColumn, tFont, bBold, iSize, iColour, bByIndex);
}
void QLXExcelSheet::SetRowFormat(long iRow, const QLXString& tFont, bool bBold, long iSize, long iColour, bool bByIndex)
{
    pInner->SetRowFormat(iRow, tFont, bBold, iSize, iColour, bByIndex);
}
void QLXExcelSheet::DeleteRows(long iFirst, long iLast) { pInner->DeleteRows(iFirst, iLast); }
bool QLXExcelSheet::IsProtected() { return pInner->IsProtected(); }
void QLXExcelSheet::Protect() { pInner->Protect(); }
bool QLXExcelSheet::Unprotect(const QLXString& tPassword) { return pInner->Unprotect(tPassword); }

QLXExcelWorksheet::QLXExcelWorksheet(QLXExcel* pOwnerExcel, const QLXDispatchPtr& pWorkbookObject,
                                     const QLXString& tSheetName)
    : QLXExcelSheet(this, pOwnerExcel), pWorkbook(pWorkbookObject), tName(tSheetName)
{
    QLXDispatchPtr pSheets = Required(pWorkbook.Get(), kWorksheets, TEXT("Workbook.Worksheets"));
    Args a;
    a.Text(tName);
    // When the server gives nothing for the name, both object pointers stay null and construction
    // still succeeds. Methods that need the sheet or its cells then throw E_POINTER, while Measure
    // returns quietly. A server that refuses the name throws from here.
    pWorksheet = Object(pSheets.Get(), kItem, TEXT("Worksheets.Item"), a);
    if (pWorksheet)
        pCells = Object(pWorksheet.Get(), kCells, TEXT("Worksheet.Cells"));
}

QLXExcelWorksheet::QLXExcelWorksheet(const QLXExcelWorksheet& r)
    : QLXExcelSheet(this, r.pOwner), pWorkbook(r.pWorkbook), pWorksheet(r.pWorksheet), pCells(r.pCells),
      tName(r.tName), bMeasured(r.bMeasured), iFirstColumn(r.iFirstColumn), iLastUsedColumn(r.iLastUsedColumn),
      iLastColumn(r.iLastColumn), iFirstRow(r.iFirstRow), iLastUsedRow(r.iLastUsedRow), iLastRow(r.iLastRow)
{
}

QLXExcelWorksheet& QLXExcelWorksheet::operator=(const QLXExcelWorksheet& r)
{
    if (this != &r) {
        // The target stays its own inner layer; taking the source's pointer would send later calls
        // to the other sheet.
        pInner = this;
        pOwner = r.pOwner;
        pWorkbook = r.pWorkbook;
        pWorksheet = r.pWorksheet;
        pCells = r.pCells;
        tName = r.tName;
        bMeasured = r.bMeasured;
        iFirstColumn = r.iFirstColumn;
        iLastUsedColumn = r.iLastUsedColumn;
        iLastColumn = r.iLastColumn;
        iFirstRow = r.iFirstRow;
        iLastUsedRow = r.iLastUsedRow;
        iLastRow = r.iLastRow;
    }
    return *this;
}

// Rows and columns count from 1, as in the server's Cells.Item.
QLXDispatchPtr QLXExcelWorksheet::Cell(long iRow, long iColumn)
{
    if (!pCells)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::Cell()"), TEXT("Worksheet.Cells: no object"));
    return CellOf(pCells.Get(), iRow, iColumn);
}

void QLXExcelWorksheet::GetValue(VARIANT& rValue, long iRow, const QLXString& tColumn)
{
    GetValue(rValue, iRow, QLXExcelPrivate::NameToInt(tColumn));
}

void QLXExcelWorksheet::GetValue(VARIANT& rValue, long iRow, long iColumn)
{
    // The temporary cell pointer lives until the end of the full expression, so the raw pointer
    // stays valid during the copy.
    CopyValue(rValue, Cell(iRow, iColumn).Get());
}

// Reads the sheet's limits from the server once, on first need, and keeps them. The six getters
// below all depend on it, so rows deleted or cells written later do not change their answers for
// this object.
void QLXExcelWorksheet::Measure()
{
    if (bMeasured || !pWorksheet)
        return;
    IDispatch* p = pWorksheet.Get();
    QLXDispatchPtr pColumns = Required(p, kColumns, TEXT("Worksheet.Columns"));
    iFirstColumn = GetLong(pColumns.Get(), kColumn, TEXT("Columns.Column"));
    // The last column is found as the item at position Count, whose own Column property gives the
    // number.
    iLastColumn = GetLong(ItemOf(pColumns.Get(), GetLong(pColumns.Get(), kCount, TEXT("Columns.Count")),
                                 TEXT("Columns.Item")).Get(),
                          kColumn, TEXT("Range.Column"));
    QLXDispatchPtr pRows = Required(p, kRows, TEXT("Worksheet.Rows"));
    iFirstRow = GetLong(pRows.Get(), kRow, TEXT("Rows.Row"));
    iLastRow = GetLong(ItemOf(pRows.Get(), GetLong(pRows.Get(), kCount, TEXT("Rows.Count")), TEXT("Rows.Item")).Get(),
                       kRow, TEXT("Range.Row"));
    if (!pCells)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::Measure()"), TEXT("Worksheet.Cells: no object"));
    Args a;
    // The second argument is optional and is left out explicitly.
    a.Long(kLastCell).Missing();
    QLXDispatchPtr pLast = Object(pCells.Get(), kSpecialCells, TEXT("Cells.SpecialCells"), a);
    if (!pLast)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::Measure()"), TEXT("Cells.SpecialCells: no object"));
    iLastUsedColumn = GetLong(pLast.Get(), kColumn, TEXT("Range.Column"));
    iLastUsedRow = GetLong(pLast.Get(), kRow, TEXT("Range.Row"));
    // Set only after all six numbers are in, so that a refusal on the way makes the next getter
    // measure again and not serve a half-filled set.
    bMeasured = true;
}

long QLXExcelWorksheet::FirstColumn() { Measure(); return iFirstColumn; }
long QLXExcelWorksheet::LastUsedColumn() { Measure(); return iLastUsedColumn; }
long QLXExcelWorksheet::LastColumn() { Measure(); return iLastColumn; }
long QLXExcelWorksheet::FirstRow() { Measure(); return iFirstRow; }
long QLXExcelWorksheet::LastUsedRow() { Measure(); return iLastUsedRow; }
long QLXExcelWorksheet::LastRow() { Measure(); return iLastRow; }

void QLXExcelWorksheet::SetValue(long iRow, long iColumn, const VARIANT& rValue)
{
    if (!pCells)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::SetValue()"), TEXT("Worksheet.Cells: no object"));
    Args a;
    // The order matters: row, column, then the value, since a property put takes the last entry as
    // the value to assign.
    a.Long(iRow).Long(iColumn).Value(rValue);
    Put(pCells.Get(), kItem, TEXT("Cells.Item"), a);
}

void QLXExcelWorksheet::GetCellFormat(long iRow, long iColumn, QLXString& rFont, bool& rBold, long& rSize,
                                      long& rColour, bool bByIndex)
{
    // One cell object serves both the font and the interior. The outputs are filled one after
    // another, so a refusal can leave the first ones already changed.
    QLXDispatchPtr pCell = Cell(iRow, iColumn);
    QLXDispatchPtr pFont = Required(pCell.Get(), kFont, TEXT("Range.Font"));
    rFont = GetText(pFont.Get(), kName, TEXT("Font.Name"));
    rBold = GetBool(pFont.Get(), kBold, TEXT("Font.Bold"));
    rSize = GetLong(pFont.Get(), kSize, TEXT("Font.Size"));
    QLXDispatchPtr pInterior = Required(pCell.Get(), kInterior, TEXT("Range.Interior"));
    rColour = bByIndex ? GetLong(pInterior.Get(), kColorIndex, TEXT("Interior.ColorIndex"))
                       : GetLong(pInterior.Get(), kColor, TEXT("Interior.Color"));
}

void QLXExcelWorksheet::SetCellFormat(long iRow, long iColumn, const QLXString& tFont, bool bBold, long iSize,
                                      long iColour, bool bByIndex)
{
    ApplyFormat(Cell(iRow, iColumn).Get(), tFont, bBold, iSize, iColour, bByIndex);
}

void QLXExcelWorksheet::SetRowFormat(long iRow, const QLXString& tFont, bool bBold, long iSize, long iColour,
                                     bool bByIndex)
{
    // The row is reached through its first cell, whose EntireRow is the range to be formatted.
    QLXDispatchPtr pRow = Required(Cell(iRow, 1).Get(), kEntireRow, TEXT("Range.EntireRow"));
    ApplyFormat(pRow.Get(), tFont, bBold, iSize, iColour, bByIndex);
}

void QLXExcelWorksheet::DeleteRows(long iFirst, long iLast)
{
    if (!pWorksheet)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::DeleteRows()"), TEXT("Worksheet: no object"));
    QLXDispatchPtr pRows = Required(pWorksheet.Get(), kRows, TEXT("Worksheet.Rows"));
    // Runs from the bottom up because deleting a row moves those below it up by one. For rows 3 to
    // 5 it deletes 5, 4, 3; going upwards in number, deleting 3 would turn the old row 4 into row
    // 3 and skip it. With iLast below iFirst nothing is deleted.
    for (long i = iLast; i >= iFirst; i--) {
        QLXDispatchPtr pRow = ItemOf(pRows.Get(), i, TEXT("Rows.Item"));
        Args a;
        a.Missing();
        Var r;
        Call(pRow.Get(), kDelete, DISPATCH_METHOD, TEXT("Range.Delete"), a, &r.v);
    }
}

bool QLXExcelWorksheet::IsProtected()
{
    if (!pWorksheet)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::IsProtected()"), TEXT("Worksheet: no object"));
    return GetBool(pWorksheet.Get(), kProtectContents, TEXT("Worksheet.ProtectContents"));
}

void QLXExcelWorksheet::Protect()
{
    if (!pWorksheet)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::Protect()"), TEXT("Worksheet: no object"));
    Args a;
    // All five optional arguments are left out, so the sheet is protected without a password and
    // with the server's defaults.
    a.Missing().Missing().Missing().Missing().Missing();
    Call(pWorksheet.Get(), kProtect, DISPATCH_METHOD, TEXT("Worksheet.Protect"), a, nullptr);
}

bool QLXExcelWorksheet::Unprotect(const QLXString& tPassword)
{
    if (!pWorksheet)
        ComFail(E_POINTER, TEXT("QLXExcelWorksheet::Unprotect()"), TEXT("Worksheet: no object"));
    Args a;
    a.Text(tPassword);
    Call(pWorksheet.Get(), kUnprotect, DISPATCH_METHOD, TEXT("Worksheet.Unprotect"), a, nullptr);
    return false;
}

// ---------------------------------------------------------------------------
// QLXExcel

QLXExcelApp::~QLXExcelApp() = default;

// Creating the private part starts the server, so a failure there throws and no QLXExcel object
// comes into being.
QLXExcel::QLXExcel() : pPrivate(new QLXExcelPrivate(this)) {}

QLXExcel::~QLXExcel()
{
    delete pPrivate;
}

void QLXExcel::GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, const QLXString& tColumn)
{
    pPrivate->GetValue(rValue, tSheet, iRow, tColumn);
}
void QLXExcel::GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, long iColumn)
{
    pPrivate->GetValue(rValue, tSheet, iRow, iColumn);
}
void QLXExcel::Close() { pPrivate->Close(); }
void QLXExcel::Open(const TCHAR* pPath, const TCHAR* pPassword) { pPrivate->Open(pPath, pPassword); }
void QLXExcel::Quit() { pPrivate->Quit(); }
bool QLXExcel::Visible(bool bVisible) { return pPrivate->Visible(bVisible); }
void QLXExcel::SheetNames(QLXStrings& rNames) { pPrivate->SheetNames(rNames); }
QLXExcelSheet* QLXExcel::Sheet(const QLXString& tName) { return pPrivate->Sheet(tName); }
void QLXExcel::SetValue(const QLXString& tSheet, long iRow, long iColumn, const VARIANT& rValue)
{
    pPrivate->SetValue(tSheet, iRow, iColumn, rValue);
}

// On success the caller owns one reference in *ppDispatch. Failures are thrown, so S_OK is the
// only value returned. COM must already be initialised on the calling thread.
HRESULT QLXExcel::CreateObject(const TCHAR* pProgramId, IDispatch** ppDispatch)
{
    static const TCHAR* const kLocation = TEXT("QLXExcel::CreateObject()");
    if (ppDispatch == nullptr)
        throw new QLXFatalError(kLocation, TEXT("ppDispatch==NULL"));
    *ppDispatch = nullptr;
    const std::wstring wProgramId = QLXStringToW(pProgramId);
    CLSID clsid = GUID_NULL;
    HRESULT hr = ::CLSIDFromProgID(wProgramId.c_str(), &clsid);
    IUnknown* pUnknown = nullptr;
    if (pServer != nullptr) {
        // The library's class factory, whatever the registry says (GUID_NULL without an entry).
        HMODULE hServer = QLXDLLLoadLibrary(pServer);
        if (hServer == nullptr) {
            const QLXOSCode e = QLXLastError();
            hr = HRESULT_FROM_WIN32(e.Int());
        } else {
            using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
            auto pGet = reinterpret_cast<GetClassObjectFn>(
                reinterpret_cast<void*>(::GetProcAddress(hServer, "DllGetClassObject")));
            IClassFactory* pFactory = nullptr;
            // A failed program-id lookup is tolerated on this path, since the library is asked
            // directly and not found through the registry.
            hr = pGet ? pGet(FAILED(hr) ? GUID_NULL : clsid, IID_IClassFactory, reinterpret_cast<void**>(&pFactory))
                      : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
            if (SUCCEEDED(hr)) {
                hr = pFactory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&pUnknown));
                // The factory is needed only for this one creation; the new object holds its own
                // references.
                pFactory->Release();
            }
            // The library stays loaded: the objects it made live on in this process.
        }
        if (FAILED(hr))
            throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get IUnknown: 0x%08x"),
                                    static_cast<unsigned>(hr));
    } else {
        // Without a set library the class id is the only way to the server, so here a failed
        // lookup ends the attempt.
        if (FAILED(hr))
            throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get program id: 0x%08x"),
                                    static_cast<unsigned>(hr));
        hr = ::CoCreateInstance(clsid, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                IID_IUnknown, reinterpret_cast<void**>(&pUnknown));
        if (FAILED(hr))
            throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get IUnknown: 0x%08x"),
                                    static_cast<unsigned>(hr));
    }
    hr = pUnknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppDispatch));
    // The dispatch interface carries its own reference, so the first one is given back whether or
    // not the query succeeded.
    pUnknown->Release();
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get IDispatch: 0x%08x"),
                                static_cast<unsigned>(hr));
    return S_OK;
}

// Calls a member by name with arguments described by a format: i for a 16-bit integer, s for text,
// v for a pointer to a VARIANT. For example "is" takes an int and then a string. Unlike Call it
// returns an HRESULT for a COM failure. It does not clear *pResult first, so the caller must not
// pass one that still owns a value.
HRESULT QLXExcel::Invoke(IDispatch* pDispatch, WORD wKind, VARIANT* pResult, const wchar_t* pMember,
                         const char* pFormat, ...)
{
    if (pDispatch == nullptr || pMember == nullptr)
        return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR pName = const_cast<LPOLESTR>(pMember);
    HRESULT hr = pDispatch->GetIDsOfNames(IID_NULL, &pName, 1, LOCALE_SYSTEM_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    std::vector<VARIANT> v;
    auto clear = [&v]() {
        for (VARIANT& x : v)
            ::VariantClear(&x);
    };
    va_list args;
    va_start(args, pFormat);
    // A null format means no arguments. Each letter consumes one variable argument of its type, so
    // the format and the arguments must agree exactly; the compiler does not check this.
    for (const char* p = pFormat != nullptr ? pFormat : ""; *p != 0; p++) {
        VARIANT x;
        ::VariantInit(&x);
        if (*p == 'i') {
            x.vt = VT_I2;
            // The int is narrowed to 16 bits, so the value must lie between -32768 and 32767.
            x.iVal = static_cast<SHORT>(va_arg(args, int));
        } else if (*p == 's') {
            const TCHAR* pText = va_arg(args, const TCHAR*);
            // A null text pointer is sent as an empty string.
            const std::wstring w = QLXStringToW(pText != nullptr ? pText : TEXT(""));
            x.vt = VT_BSTR;
            x.bstrVal = ::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
            if (x.bstrVal == nullptr)
                hr = E_OUTOFMEMORY;
        } else if (*p == 'v') {
            const VARIANT* pValue = va_arg(args, const VARIANT*);
            hr = pValue != nullptr ? ::VariantCopy(&x, const_cast<VARIANT*>(pValue)) : E_INVALIDARG;
        } else {
            // currency, dates, reals, objects and by-reference arguments are not taken
            hr = E_INVALIDARG;
        }
        // Leaves the loop without returning, so that va_end still runs; the arguments gathered so
        // far are cleared after it.
        if (FAILED(hr))
            break;
        v.push_back(x);
    }
    va_end(args);
    // A property put must have a value to assign, because the named argument below refers to the
    // first array element.
    if (SUCCEEDED(hr) && wKind == DISPATCH_PROPERTYPUT && v.empty())
        hr = E_INVALIDARG;
    if (FAILED(hr)) {
        clear();
        return hr;
    }
    // These are shallow copies, as in Call: only the originals in v are cleared.
    std::vector<VARIANT> vReversed(v.rbegin(), v.rend());
    DISPID idPut = DISPID_PROPERTYPUT;
    DISPPARAMS dp{};
    dp.cArgs = static_cast<UINT>(vReversed.size());
    dp.rgvarg = vReversed.empty() ? nullptr : vReversed.data();
    if (wKind == DISPATCH_PROPERTYPUT) {
        dp.cNamedArgs = 1;
        dp.rgdispidNamedArgs = &idPut;
    }
    EXCEPINFO ei{};
    hr = pDispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, wKind, &dp, pResult, &ei, nullptr);
    if (hr == DISP_E_EXCEPTION && ei.scode != 0)
        hr = ei.scode;
    ::SysFreeString(ei.bstrSource);
    ::SysFreeString(ei.bstrDescription);
    ::SysFreeString(ei.bstrHelpFile);
    clear();
    return hr;
}

// The name list ends with a null pointer. By the rule of GetIDsOfNames the first name is the
// member and any others are its arguments, and pIds needs room for one id per name.
HRESULT QLXExcel::GetIDs(IDispatch* pDispatch, const wchar_t* const* pNames, DISPID* pIds)
{
    if (pDispatch == nullptr || pNames == nullptr || pIds == nullptr)
        return E_POINTER;
    UINT n = 0;
    while (pNames[n] != nullptr)
        n++;
    return pDispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(pNames), n, LOCALE_SYSTEM_DEFAULT, pIds);
}

const TCHAR* QLXExcelServerSet(const TCHAR* pLibrary) noexcept
{
    const TCHAR* pPrevious = pServer;
    // Only the pointer is kept, so the text must stay alive while it is set. The previous pointer
    // is returned so that a caller can put it back, and null returns to the registry.
    pServer = pLibrary;
    return pPrevious;
}

// ---------------------------------------------------------------------------
// QLXExcelPrivate

QLXExcelPrivate::QLXExcelPrivate(QLXExcel* pOwnerExcel) : pOwner(pOwnerExcel)
{
    static const TCHAR* const kLocation = TEXT("QLXExcelPrivate::QLXExcelPrivate()");
    IDispatch* p = nullptr;
    try {
        QLXExcel::CreateObject(TEXT("Excel.Application"), &p);
    } catch (QLXFatalError* pError) {
        // The code is read before the error is deleted, then carried into a new error that names
        // this constructor as the place.
        const DWORD iCode = pError->Code();
        delete pError;
        throw new QLXFatalError(QLXCode(iCode), kLocation, TEXT("Unable to create Excel Instance: 0x%08x"),
                                static_cast<unsigned>(iCode));
    }
    // The pointer takes over the reference that CreateObject handed out, so there is no extra
    // Release here.
    pApplication = QLXDispatchPtr(p);
}

QLXExcelPrivate::~QLXExcelPrivate()
{
    // The server may have gone (an explicit Quit before): a failure is logged, never thrown.
    QLXRunLogged(TEXT("QLXExcelPrivate::~QLXExcelPrivate()"), [this] {
        // False closes just the active workbook. QLXRunLogged keeps a refusal from leaving the
        // destructor.
        CloseActive(false);
        Call(pApplication.Get(), kQuit, DISPATCH_METHOD, TEXT("Application.Quit"));
    });
    // The sheets hold references to the server's objects, so they are released before the
    // application itself.
    mSheets.clear();
    pApplication.Reset();
}

// Opens the workbook, builds one worksheet per name, lifts protection when a password is given,
// and finally measures each sheet. The password is used for the sheets only; it is not among the
// arguments of Workbooks.Open.
void QLXExcelPrivate::Open(const TCHAR* pPath, const TCHAR* pPassword)
{
    // The server resolves paths in its own process, where the current directory may differ, so it
    // is given a full path.
    tWorkbookPath = QLXWinFile::GetFullPathNameEx(pPath);
    QLXDispatchPtr pBooks = Required(pApplication.Get(), kWorkbooks, TEXT("Application.Workbooks"));
    {
        Args a;
        a.Text(tWorkbookPath);
        // With the path this makes thirteen arguments, the twelve optional ones left out.
        for (int i = 0; i < 12; i++)
            a.Missing();
        Var r;
        Call(pBooks.Get(), kOpen, DISPATCH_METHOD, TEXT("Workbooks.Open"), a, &r.v);
    }
    QLXStrings vNames;
    SheetNames(vNames);
    for (const QLXString& t : vNames) {
        QLXDispatchPtr pBook = Required(pApplication.Get(), kActiveWorkbook, TEXT("Application.ActiveWorkbook"));
        QLXExcelWorksheet oSheet(pOwner, pBook, t);
        // The map stores a copy, so pointers from Sheet lead into the map and not to this local.
        mSheets.emplace(t, oSheet);
    }
    if (pPassword != nullptr)
        for (const QLXString& t : vNames) {
            QLXExcelSheet* p = Sheet(t);
            if (p != nullptr && p->IsProtected())
                p->Unprotect(pPassword);
        }
    QLXStrings vColumns;
    // The names themselves are not used. Asking for them makes each sheet measure itself now,
    // after the unprotecting, so that its limits are already stored when column lists are worked
    // out.
    for (const QLXString& t : vNames)
        ColumnNames(t, vColumns);
}

// Closes the active workbook, if there is one, and with bRaise also asks the server to close all
// workbooks. The flag does not silence errors: a refusal while closing the active workbook is
// thrown either way.
void QLXExcelPrivate::CloseActive(bool bRaise)
{
    static const TCHAR* const kLocation = TEXT("QLXExcelPrivate::Close()");
    QLXDispatchPtr pBook = Object(pApplication.Get(), kActiveWorkbook, TEXT("Application.ActiveWorkbook"));
    if (pBook) {
        Args a;
        // The leading false closes without saving, so unsaved changes are dropped.
        a.Bool(false).Text(TEXT("x.xls")).Bool(false);
        Var r;
        Call(pBook.Get(), kClose, DISPATCH_METHOD, TEXT("Workbook.Close"), a, &r.v);
    }
    if (!bRaise)
        return;
    QLXDispatchPtr pBooks = Required(pApplication.Get(), kWorkbooks, TEXT("Application.Workbooks"));
    try {
        Var r;
        Call(pBooks.Get(), kClose, DISPATCH_METHOD, TEXT("Workbooks.Close"), &r.v);
    } catch (QLXFatalError* pError) {
        const DWORD iCode = pError->Code();
        delete pError;
        throw new QLXFatalError(QLXCode(iCode), kLocation, TEXT("Unable to close workbook: 0x%08x"),
                                static_cast<unsigned>(iCode));
    }
}

void QLXExcelPrivate::Close() { CloseActive(true); }

// Only tells the server to quit; the object pointers are kept and released by the destructor,
// which sends its own Quit as well.
void QLXExcelPrivate::Quit()
{
    Call(pApplication.Get(), kQuit, DISPATCH_METHOD, TEXT("Application.Quit"));
}

bool QLXExcelPrivate::Visible(bool bVisible)
{
    // The old state is read before it is changed, so that a caller can restore it.
    const bool bWas = GetBool(pApplication.Get(), kVisible, TEXT("Application.Visible"));
    Args a;
    a.Bool(bVisible);
    Put(pApplication.Get(), kVisible, TEXT("Application.Visible"), a);
    return bWas;
}

// Lists the names in tab order. It steps back from the active sheet to the first one and then
// forward to the end, moving only its own pointer, so the active sheet does not change. Without an
// active sheet the list is empty.
void QLXExcelPrivate::SheetNames(QLXStrings& rNames)
{
    rNames.clear();
    QLXDispatchPtr pSheet = Object(pApplication.Get(), kActiveSheet, TEXT("Application.ActiveSheet"));
    while (pSheet) {
        QLXDispatchPtr pPrevious = Object(pSheet.Get(), kPrevious, TEXT("Worksheet.Previous"));
        if (!pPrevious)
            break;
        pSheet = pPrevious;
    }
    while (pSheet) {
        rNames.push_back(GetText(pSheet.Get(), kName, TEXT("Worksheet.Name")));
        pSheet = Object(pSheet.Get(), kNext, TEXT("Worksheet.Next"));
    }
}

QLXExcelSheet* QLXExcelPrivate::Sheet(const QLXString& tName)
{
    auto it = mSheets.find(tName);
    // The pointer belongs to the map and must not be deleted by the caller; it ends with this
    // object. An unknown name gives null.
    return it != mSheets.end() ? &it->second : nullptr;
}

void QLXExcelPrivate::GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, const QLXString& tColumn)
{
    GetValue(rValue, tSheet, iRow, NameToInt(tColumn));
}

// Goes to the active workbook and not to the sheet map, so it does not depend on the stored
// worksheets.
void QLXExcelPrivate::GetValue(VARIANT& rValue, const QLXString& tSheet, long iRow, long iColumn)
{
    QLXDispatchPtr pSheet = SheetByName(pApplication.Get(), tSheet);
    QLXDispatchPtr pCells = Required(pSheet.Get(), kCells, TEXT("Worksheet.Cells"));
    CopyValue(rValue, CellOf(pCells.Get(), iRow, iColumn).Get());
}

void QLXExcelPrivate::SetValue(const QLXString& tSheet, long iRow, long iColumn, const VARIANT& rValue)
{
    QLXDispatchPtr pSheet = SheetByName(pApplication.Get(), tSheet);
    QLXDispatchPtr pCells = Required(pSheet.Get(), kCells, TEXT("Worksheet.Cells"));
    Args a;
    a.Long(iRow).Long(iColumn).Value(rValue);
    Put(pCells.Get(), kItem, TEXT("Cells.Item"), a);
}

void QLXExcelPrivate::AddAllColumns(QLXStrings& rNames, const QLXString& tSheet)
{
    QLXExcelSheet* p = Sheet(tSheet);
    if (p == nullptr)
        throw new QLXFatalError(TEXT("QLXExcelPrivate::AddAllColumns()"), TEXT("Illegal Worksheet: '%s'"),
                                tSheet.c_str());
    // The names run up to the last used column, not the sheet's last possible one. With a first
    // column of 1 and a last used column of 3 this appends A, B, C.
    const long iLast = p->LastUsedColumn();
    for (long i = p->FirstColumn(); i <= iLast; i++)
        rNames.push_back(IntToName(i));
}

bool QLXExcelPrivate::ColumnNames(const QLXString& tSheet, QLXStrings& rNames)
{
    rNames.clear();
    if (Sheet(tSheet) == nullptr)
        return false;
    AddAllColumns(rNames, tSheet);
    return true;
}

// Splits the list first and expands it afterwards. Blanks separate items as commas do, so "A B"
// equals "A,B"; "A-C" gives A, B, C and "*" gives all columns up to the last used one. A blank
// list succeeds with no names. Names are appended to rNames, and a false return may leave some
// already added.
bool QLXExcelPrivate::ColumnListNames(QLXStrings& rNames, const QLXString& tList, const QLXString& tSheet)
{
    QLXStrings vItems;
    size_t i = 0;
    const size_t n = tList.size();
    while (true) {
        while (i < n && QLXStr::IsSpace(tList[i]))
            i++;
        if (i == n) {
            // the end: fine unless a comma came just before
            if (!vItems.empty() && i > 0) {
                size_t j = n;
                while (j > 0 && QLXStr::IsSpace(tList[j - 1]))
                    j--;
                if (j > 0 && tList[j - 1] == TEXT(','))
                    return false;
            }
            break;
        }
        const size_t iStart = i;
        while (i < n && !QLXStr::IsSpace(tList[i]) && tList[i] != TEXT(','))
            i++;
        // The scan stopped at once on a comma, as at the second one in "A,,B" or at a leading one.
        if (i == iStart)
            return false; // an empty item before a comma
        vItems.push_back(tList.substr(iStart, i - iStart));
        while (i < n && QLXStr::IsSpace(tList[i]))
            i++;
        if (i < n && tList[i] == TEXT(',')) {
            i++;
            size_t j = i;
            while (j < n && QLXStr::IsSpace(tList[j]))
                j++;
            // Looks ahead past blanks, so that "A, " is refused just like "A,".
            if (j == n)
                return false; // a comma with nothing after it
        }
    }
    for (const QLXString& t : vItems) {
        if (t == TEXT("*")) {
            AddAllColumns(rNames, tSheet);
            continue;
        }
        // Blanks have already split the items, so a range must be written without them: "A - C"
        // arrives as three items, and the lone dash fails the check for empty ends.
        const size_t iDash = static_cast<size_t>(std::find(t.begin(), t.end(), TEXT('-')) - t.begin());
        if (iDash < t.size()) {
            const QLXString tFirst = t.substr(0, iDash);
            const QLXString tLast = t.substr(iDash + 1);
            // a range needs both ends (an empty first end would be column 0)
            if (tFirst.empty() || tLast.empty() || !IsColumnName(tFirst) || !IsColumnName(tLast))
                return false;
            const long iLast = NameToInt(tLast);
            // A range written backwards, such as "C-A", adds nothing and is not an error. The
            // names come out in capitals even when the ends were given in small letters.
            for (long c = NameToInt(tFirst); c <= iLast; c++)
                rNames.push_back(IntToName(c));
            continue;
        }
        if (!IsColumnName(t))
            return false;
        rNames.push_back(t);
    }
    return true;
}

// Numbers are appended only once the whole list has been accepted, so a false return leaves
// rColumns as it was. Repeated columns are kept.
bool QLXExcelPrivate::ColumnList(std::vector<long>& rColumns, const QLXString& tList, const QLXString& tSheet)
{
    QLXStrings vNames;
    if (!ColumnListNames(vNames, tList, tSheet))
        return false;
    for (const QLXString& t : vNames)
        rColumns.push_back(NameToInt(t));
    return true;
}

// The caller owns the returned statement, and an illegal list gives null. The sheet name is
// checked only when the list holds "*", where an unknown sheet throws.
QLXExcelPlainStatement* QLXExcelPrivate::CreateStatement(const QLXString& tSheet, const QLXString& tList)
{
    std::vector<long> vColumns;
    if (!ColumnList(vColumns, tList, tSheet))
        return nullptr;
    return new QLXExcelPlainStatement(this, tSheet, vColumns);
}

QLXString QLXExcelPrivate::IntToName(long iValue)
{
    static const TCHAR* const kLocation = TEXT("QLXExcelPrivate::IntToName()");
    if (iValue == 0)
        throw new QLXFatalError(kLocation, TEXT("iValue==0"));
    const long iValueOrig = iValue;
    QLXString t;
    unsigned long n = static_cast<unsigned long>(iValue);
    while (n != 0) {
        // Letters stand for 1 to 26 with no zero digit, hence the step down before each division.
        // For 28: 27 % 26 = 1 gives B and leaves 1; then 0 gives A and leaves 0, so the name is
        // AB. Without the step, 26 would not come out as Z.
        n--;
        t.insert(t.begin(), static_cast<TCHAR>(TEXT('A') + n % 26));
        n /= 26;
    }
    // A negative number became a huge unsigned one above, so it is refused before its name is
    // converted back. Numbers beyond ZZZZZZ (321272406) need a seventh letter, which NameToInt
    // itself refuses.
    if (iValueOrig < 0 || NameToInt(t) != iValueOrig)
        throw new QLXFatalError(kLocation, TEXT("NameToInt(sName)!=iValueOrig"));
    return t;
}

long QLXExcelPrivate::NameToInt(const QLXString& tName)
{
    // Seven letters and more would pass the 32-bit range: no column has such a name.
    if (tName.size() > 6)
        throw new QLXFatalError(TEXT("QLXExcelPrivate::NameToInt()"), TEXT("Unexpected Illegal Name: %s"),
                                tName.c_str());
    long iValue = 0;
    for (TCHAR c : tName) {
        long iCount = 0;
        if (c >= TEXT('A') && c <= TEXT('Z'))
            iCount = c - TEXT('A') + 1;
        else if (c >= TEXT('a') && c <= TEXT('z'))
            iCount = c - TEXT('a') + 1;
        else
            throw new QLXFatalError(TEXT("QLXExcelPrivate::NameToInt()"), TEXT("Unexpected Illegal Name: %s"),
                                    tName.c_str());
        // Base 26 with digits 1 to 26, in either letter case: "AB" is 1 * 26 + 2 = 28. An empty
        // name gives 0, which is no column.
        iValue = iValue * 26 + iCount;
    }
    return iValue;
}

// An empty text passes, so callers must refuse it themselves where it matters, as the range branch
// of ColumnListNames does.
bool QLXExcelPrivate::IsColumnName(const QLXString& tText)
{
    if (tText.size() > 6)
        return false;
    for (TCHAR c : tText)
        if (!_istalpha(static_cast<std::make_unsigned_t<TCHAR>>(c)))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// The plain statement

QLXExcelSlot::QLXExcelSlot(const QLXString& tLetters, long iColumnNumber) : tName(tLetters), iColumn(iColumnNumber)
{
    ::VariantInit(&vValue);
}

QLXExcelSlot::~QLXExcelSlot() { ::VariantClear(&vValue); }

void QLXExcelSlot::SetValue(const VARIANT& rValue)
{
    // VariantCopy releases the old value before copying, which is why the constructor has to
    // initialise it first.
    const HRESULT hr = ::VariantCopy(&vValue, const_cast<VARIANT*>(&rValue));
    if (FAILED(hr))
        ComFail(hr, TEXT("QLXExcelSlot::SetValue()"), TEXT("Unable to copy a value"));
}

// The column's letters are passed as the error text, so a failed conversion tells which column it
// came from. The stored value is not changed by any of these conversions.
double QLXExcelSlot::AsDouble() const { return QLXVariantDouble(vValue, TEXT("QLXExcelSlot::AsDouble()"), tName); }
long QLXExcelSlot::AsLong() const { return QLXVariantLong(vValue, TEXT("QLXExcelSlot::AsLong()"), tName); }
QLXString QLXExcelSlot::AsString() const { return QLXVariantText(vValue, TEXT("QLXExcelSlot::AsString()"), tName); }

QLXExcelPlainStatement::QLXExcelPlainStatement(QLXExcelPrivate* pOwnerPrivate, const QLXString& tSheetName,
                                               const std::vector<long>& vColumns)
    : pPrivate(pOwnerPrivate), tSheet(tSheetName)
{
    for (long i : vColumns) {
        vSlots.push_back(new QLXExcelSlot(QLXExcelPrivate::IntToName(i), i));
        // The map only borrows the slots that the vector owns. For a column listed twice, as in
        // "A,A", the vector gets two slots, but emplace keeps the first entry, so Slot("A") finds
        // the first one.
        mByName.emplace(vSlots.back()->Name(), vSlots.back());
    }
}

QLXExcelPlainStatement::~QLXExcelPlainStatement()
{
    // Slot pointers handed out earlier end here, so they must not be kept longer than the
    // statement.
    for (QLXExcelSlot* p : vSlots)
        delete p;
}

QLXExcelSlot* QLXExcelPlainStatement::Slot(const QLXString& tName) const
{
    auto it = mByName.find(tName);
    return it != mByName.end() ? it->second : nullptr;
}
