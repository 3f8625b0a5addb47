// One result column of an ODBC statement, bound to a buffer of its own.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXODBC.h"
#include "framework/data/QLXODBCText.h"

namespace {

// "%f" of the largest double needs 316 characters.
constexpr size_t kODBCDoubleChars = 400;

// Calendar part that the date and timestamp structures have in common, with month and day counted
// from 1 as ODBC delivers them.
struct ODBCDate {
    SQLSMALLINT iYear;
    SQLUSMALLINT iMonth;
    SQLUSMALLINT iDay;
};

// Any target other than SQL_C_TYPE_DATE is read as a timestamp, so callers check iTarget first; a
// smaller buffer, such as the four bytes of an integer column, would be read past its end.
ODBCDate ODBCDateOf(int iTarget, const void* pValue) noexcept
{
    ODBCDate d{};
    if (iTarget == SQL_C_TYPE_DATE) {
        SQL_DATE_STRUCT s;
        std::memcpy(&s, pValue, sizeof s);
        d = {s.year, s.month, s.day};
    } else {
        SQL_TIMESTAMP_STRUCT s;
        std::memcpy(&s, pValue, sizeof s);
        d = {s.year, s.month, s.day};
    }
    return d;
}

} // namespace

// Keeps only the column's description. Until Bind sets a target and a buffer, iTarget is -1:
// ValueString then yields "?(-1)", and ValueInt, ValueDouble and ValueDate throw.
QLXODBCCol::QLXODBCCol(QLXODBCStmt* pStmtIn, const TCHAR* pName, int iTypeIn, SQLULEN iColumnSizeIn,
                       int iDecimalDigitsIn, int iNullableIn, SQLLEN iDisplaySizeIn)
    : pStmt(pStmtIn), tName(pName != nullptr ? pName : TEXT("")), iType(iTypeIn), iColumnSize(iColumnSizeIn),
      iDecimalDigits(iDecimalDigitsIn), iNullable(iNullableIn), iDisplaySize(iDisplaySizeIn)
{
}

QLXODBCCol::~QLXODBCCol()
{
    std::free(pValue);
    pValue = nullptr;
}

void QLXODBCCol::Bind(int iColumn)
{
    static const TCHAR kLocation[] = TEXT("QLXODBCCol::Bind()");
    // Sets the C type that the Value methods later switch on, so a type added here needs a
    // matching case there and in Zero. DisplaySize lists some types, such as SQL_GUID, that are
    // refused here.
    switch (iType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        // Bounded before it is doubled: the size a driver reports for long
        // texts can be anything up to the largest SQLULEN.
        iTarget = SQL_C_WCHAR;
        // Two bytes per UTF-16 unit plus two for the terminator: a size of 50 gives 102 bytes, and
        // anything from 65536 up gives 131074.
        iValueSize = static_cast<SQLLEN>(2 * (iColumnSize < TextCharsMax ? iColumnSize : TextCharsMax) + 2);
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_BIGINT:
        // Fetched as text because a 64-bit or decimal value need not fit SQLINTEGER or double
        // exactly. The width comes from the type table: SQL_BIGINT gives 2 * 20 + 2 = 42 bytes.
        iTarget = SQL_C_WCHAR;
        iValueSize = 2 * DisplaySize(iType) + 2;
        break;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_BIT:
        iTarget = SQL_C_SLONG;
        iValueSize = sizeof(SQLINTEGER);
        break;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        iTarget = SQL_C_DOUBLE;
        iValueSize = sizeof(double);
        break;
    case SQL_TYPE_DATE:
        iTarget = SQL_C_TYPE_DATE;
        iValueSize = sizeof(SQL_DATE_STRUCT);
        break;
    case SQL_TYPE_TIMESTAMP:
        iTarget = SQL_C_TYPE_TIMESTAMP;
        iValueSize = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
    default:
        throw new QLXFatalError(kLocation, TEXT("Unknown Type: %d"), iType);
    }
    // Releases the buffer of an earlier Bind; on the first call the pointer is null, which free
    // accepts.
    std::free(pValue);
    pValue = std::malloc(static_cast<size_t>(iValueSize));
    if (iTarget == -1)
        throw new QLXFatalError(kLocation, TEXT("iTarget==-1"));
    if (pValue == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pValue==NULL"));
    // A column read before the first fetch thus shows empty text or zero.
    std::memset(pValue, 0, static_cast<size_t>(iValueSize));
    // The driver keeps both addresses and writes through them on each SQLFetch, so the buffer and
    // this object must stay where they are while the binding lasts. That is why statements hold
    // columns by pointer.
    if (::SQLBindCol(pStmt->Handle(), static_cast<SQLUSMALLINT>(iColumn), static_cast<SQLSMALLINT>(iTarget), pValue,
                     iValueSize, &iSQLLength) != SQL_SUCCESS)
        throw new QLXFatalError(kLocation, TEXT("Unable to bind column: %s"),
                                QLXODBC::Diagnostics(SQL_HANDLE_STMT, pStmt->Handle()));
}

// Widths by type, unlike the member overload, which returns what the driver reported. The integer
// widths count the sign: "-2147483648" is 11 characters, "-32768" is 6 and "-9223372036854775808"
// is 20. Bind relies on this table for the text buffers of numeric, decimal and bigint columns.
int QLXODBCCol::DisplaySize(int iType)
{
    switch (iType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return 16;
    case SQL_INTEGER:
        return 11;
    case SQL_SMALLINT:
        return 6;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 24;
    case SQL_REAL:
        return 14;
    case SQL_TYPE_DATE:
        return 10;
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return 16;
    case SQL_GUID:
        return 36;
    case SQL_BIT:
        return 1;
    case SQL_TINYINT:
        return 4;
    case SQL_BIGINT:
        return 20;
    default:
        throw new QLXFatalError(TEXT("QLXODBCCol::DisplaySize()"), TEXT("Unsupported Type: %d"), iType);
    }
}

const TCHAR* QLXODBCCol::TypeName() const noexcept
{
    switch (iType) {
    case SQL_CHAR:
        return TEXT("SQL_CHAR");
    case SQL_NUMERIC:
        return TEXT("SQL_NUMERIC");
    case SQL_DECIMAL:
        return TEXT("SQL_DECIMAL");
    case SQL_INTEGER:
        return TEXT("SQL_INTEGER");
    case SQL_SMALLINT:
        return TEXT("SQL_SMALLINT");
    case SQL_FLOAT:
        return TEXT("SQL_FLOAT");
    case SQL_REAL:
        return TEXT("SQL_REAL");
    case SQL_DOUBLE:
        return TEXT("SQL_DOUBLE");
    case SQL_VARCHAR:
        return TEXT("SQL_VARCHAR");
    case SQL_TYPE_DATE:
        return TEXT("SQL_TYPE_DATE");
    case SQL_TYPE_TIMESTAMP:
        return TEXT("SQL_TYPE_TIMESTAMP");
    case SQL_WVARCHAR:
        return TEXT("SQL_WVARCHAR");
    default: {
        // Types that Bind accepts can still end up here: SQL_BIT comes out as "-7". Copy the text
        // before asking another column for its name.
        static TCHAR other[16];
        QLXFormat(other, QLXCount(other), TEXT("%d"), iType);
        return other;
    }
    }
}

// The text buffer's content, up to its terminator and never past the buffer.
QLXString QLXODBCCol::Text() const
{
    if (pValue == nullptr)
        return QLXString();
    // The size is kept in bytes but the reader wants characters: 102 bytes are 51 units,
    // terminator included.
    return qlxodbc::FromBuffer(pValue, static_cast<size_t>(iValueSize) / sizeof(wchar_t));
}

// Formats by the bound C type, not the SQL type, so decimals and bigints come back exactly as the
// driver wrote them. SQL NULL is not marked: it reads as the cleared buffer, empty text or a
// formatted zero.
QLXString QLXODBCCol::ValueString() const
{
    switch (iTarget) {
    case SQL_C_WCHAR:
        return Text();
    case SQL_C_SLONG: {
        SQLINTEGER i = 0;
        std::memcpy(&i, pValue, sizeof i);
        return QLXStringFormat(16, TEXT("%ld"), static_cast<long>(i));
    }
    case SQL_C_DOUBLE: {
        double f = 0.0;
        std::memcpy(&f, pValue, sizeof f);
        // Six decimals at most survive: 0.1234567 becomes "0.123457".
        return QLXStringFormat(kODBCDoubleChars, TEXT("%f"), f);
    }
    case SQL_C_TYPE_DATE: {
        const ODBCDate d = ODBCDateOf(iTarget, pValue);
        // Date columns and timestamp columns differ in layout: 5 March 2024 is "3/5/2024" here and
        // "2024-03-05" below, where the time of day is dropped.
        return QLXStringFormat(32, TEXT("%d/%d/%04d"), d.iMonth, d.iDay, d.iYear);
    }
    case SQL_C_TYPE_TIMESTAMP: {
        const ODBCDate d = ODBCDateOf(iTarget, pValue);
        return QLXStringFormat(32, TEXT("%04d-%02d-%02d"), d.iYear, d.iMonth, d.iDay);
    }
    default:
        return QLXStringFormat(16, TEXT("?(%d)"), iTarget);
    }
}

QLXString QLXODBCCol::ValueTrimmed()
{
    // The member copy exists for Debug, which prints it; it stays as it is through later fetches
    // until this method runs again.
    tValueTrimmed = ValueString();
    QLXStr::Trim(tValueTrimmed);
    return tValueTrimmed;
}

int QLXODBCCol::ValueInt() const
{
    static const TCHAR kLocation[] = TEXT("QLXODBCCol::ValueInt()");
    switch (iTarget) {
    case SQL_C_WCHAR: {
        const std::wstring w = QLXStringToW(Text().c_str());
        // Empty text counts as 0, which also covers SQL NULL, since Fetch clears the buffer
        // beforehand.
        if (w.empty())
            return 0;
        wchar_t* pEnd = nullptr;
        const long i = std::wcstol(w.c_str(), &pEnd, 10);
        // The whole text must be a number: "42" and " 42" pass, while "42 ", "12.5" and text of
        // blanks only throw. Out-of-range digits do not throw; wcstol returns the nearest limit of
        // long.
        if (pEnd == w.c_str() || *pEnd != 0)
            throw new QLXFatalError(kLocation, TEXT("Bad Format Integer: %s='%s'"), Name(), Text().c_str());
        return static_cast<int>(i);
    }
    case SQL_C_SLONG: {
        SQLINTEGER i = 0;
        std::memcpy(&i, pValue, sizeof i);
        return static_cast<int>(i);
    }
    case SQL_C_DOUBLE: {
        double f = 0.0;
        std::memcpy(&f, pValue, sizeof f);
        double whole = 0.0;
        // Only whole values convert: 3.0 gives 3, 2.5 throws. NaN throws too, because its
        // fractional part compares unequal to 0.
        if (std::modf(f, &whole) != 0.0)
            throw new QLXFatalError(kLocation, TEXT("f!=0."));
        // Clamped as the text conversion clamps: a double past int's range has no int.
        if (whole >= static_cast<double>(INT_MAX))
            return INT_MAX;
        if (whole <= static_cast<double>(INT_MIN))
            return INT_MIN;
        // Both limits are handled above, so the cast is within int's range.
        return static_cast<int>(whole);
    }
    default:
        throw new QLXFatalError(kLocation, TEXT("Unsuppored Type: %d"), iTarget);
    }
}

// Accepts text and double targets only; columns bound as SQL_C_SLONG throw and are read with
// ValueInt.
double QLXODBCCol::ValueDouble() const
{
    static const TCHAR kLocation[] = TEXT("QLXODBCCol::ValueDouble()");
    switch (iTarget) {
    case SQL_C_WCHAR: {
        const QLXString tText = Text();
        size_t iAt = 0;
        // Finds out whether the text is blank. Blank text gives 0.0 here, whereas ValueInt rejects
        // blanks.
        while (iAt < tText.size() && QLXStr::IsSpace(tText[iAt]))
            ++iAt;
        if (iAt == tText.size())
            return 0.0;
        const std::wstring w = QLXStringToW(tText.c_str() + iAt);
        wchar_t* pEnd = nullptr;
        const double f = std::wcstod(w.c_str(), &pEnd);
        // Trailing characters are refused, even a space: "12.5" gives 12.5, "12.5 " throws. wcstod
        // takes its decimal point from the C locale.
        if (pEnd == w.c_str() || *pEnd != 0)
            throw new QLXFatalError(kLocation, TEXT("Bad Text to Double: '%s'"), tText.c_str());
        return f;
    }
    case SQL_C_DOUBLE: {
        double f = 0.0;
        std::memcpy(&f, pValue, sizeof f);
        return f;
    }
    default:
        throw new QLXFatalError(kLocation, TEXT("Unsupported Type: %d"), iTarget);
    }
}

QLXDate QLXODBCCol::ValueDate() const
{
    if (iTarget != SQL_C_TYPE_DATE && iTarget != SQL_C_TYPE_TIMESTAMP)
        throw new QLXFatalError(TEXT("QLXODBCCol::ValueDate()"), TEXT("Unexpected Type: %d, %s"), iTarget,
                                TypeName());
    const ODBCDate d = ODBCDateOf(iTarget, pValue);
    // The constructor is given month and day counted from 0: 5 March 2024 is passed as (2024, 2,
    // 4).
    return QLXDate(d.iYear, static_cast<int>(d.iMonth) - 1, static_cast<int>(d.iDay) - 1);
}

QLXString QLXODBCCol::ValueHex() const
{
    static const TCHAR kDigits[] = TEXT("0123456789abcdef");
    QLXString t;
    const unsigned char* p = static_cast<const unsigned char*>(pValue);
    for (SQLLEN i = 0; p != nullptr && i < iValueSize; ++i) {
        if (i > 0)
            t += TEXT('.');
        t += kDigits[p[i] >> 4];
        t += kDigits[p[i] & 15];
    }
    return t;
}

// Needed before each fetch because the driver leaves the buffer untouched for SQL NULL; without it
// the previous row's value would show through. The length field is left alone, as SQLFetch sets
// it.
void QLXODBCCol::Zero()
{
    try {
        switch (iType) {
        case SQL_WVARCHAR:
        case SQL_WCHAR:
        case SQL_BIT:
        case SQL_BIGINT:
        case SQL_LONGVARCHAR:
        case SQL_CHAR:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TIMESTAMP:
        case SQL_VARCHAR:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
            if (pValue != nullptr)
                std::memset(pValue, 0, static_cast<size_t>(iValueSize));
            break;
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            if (pValue != nullptr) {
                const double f = 0.0;
                std::memcpy(pValue, &f, sizeof f);
            }
            break;
        default:
            throw new QLXFatalError(TEXT("QLXODBCCol::Zero()"), TEXT("Illegal Column Type: %d"), iType);
        }
    } catch (QLXError*) {
        // Adds the column's name, which the exception text lacks, then passes the same exception
        // object on to the caller.
        QLXAppErrorBox(TEXT("Error Zeroing Field: %s"), Name());
        throw;
    }
}

void QLXODBCCol::Debug(const TCHAR* pPrefix) const
{
    // The sizes are widened to 64 bits below because %I64u and %I64d read 64 bits whatever the
    // build. The trimmed value is the one from the last ValueTrimmed call, so it may belong to an
    // earlier row.
    QLXAppDebug(TEXT("%s\nName:       %s\nType:       %d\nColumnSize: %I64u\nDecimalDigits: %d\nNullable:   %d\n")
                    TEXT("Target:     %d\nValueSize:  %I64d\nSQLLength:  %I64d\nValueTrimmed: '%s'\n"),
                pPrefix != nullptr ? pPrefix : TEXT(""), Name(), iType,
                static_cast<unsigned long long>(iColumnSize), iDecimalDigits, iNullable, iTarget,
                static_cast<long long>(iValueSize), static_cast<long long>(iSQLLength), tValueTrimmed.c_str());
}
