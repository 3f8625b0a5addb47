// The workbook ODBC driver: a read-only driver for the host's unixODBC that
// serves Excel 97 workbooks (platform/xls) under the name "Microsoft Excel
// Driver (*.xls)", for programs that reach it through Wine's odbc32.
//
// What it understands: a connection string with DBQ (the workbook's path,
// with or without ".xls"; a Windows drive letter is resolved through the Wine
// prefix's drive links) and FIRSTROWHASNAMES; the catalog list of
// SQLTables and its table list (each worksheet as "name$", a system table);
// "SELECT * FROM [name$]" with the column names from the first row.  A column
// whose cells are all numbers is a double column, every other one wide text.
// Everything else is refused with a diagnostic.
//
// Built with the host compiler against unixODBC's headers (SQLWCHAR is
// 16 bits there).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/xls/QLXXlsBook.h"

namespace {

// Goes before each diagnostic text. The texts given to Fail and Warn start with a space, so they
// read "[QLX][Workbook Driver] Connection not open".
constexpr char16_t kPrefix[] = u"[QLX][Workbook Driver]";

struct Diag {
    std::string tState;
    std::u16string tText;
};

// Base of the environment, connection and statement handles. An SQLHANDLE comes back as a void
// pointer and is cast straight to Handle*, so Handle has to stay the first base of each of them;
// iKind then says which one it is.
struct Handle {
    SQLSMALLINT iKind;
    // Records stay here for SQLGetDiagRecW and SQLGetDiagFieldW until the next call that passes
    // the handle through Cast.
    std::vector<Diag> vDiags;
    explicit Handle(SQLSMALLINT i) : iKind(i) {}
    // SQLFreeHandle deletes through Handle*, so the destructor must be virtual for the workbook or
    // the rows to be freed too.
    virtual ~Handle() = default;
    // Returns the code as well as recording the text, so an entry point can end with "return
    // p->Fail(...)".
    SQLRETURN Fail(const char* pState, const std::u16string& rText)
    {
        vDiags.push_back({pState, kPrefix + rText});
        return SQL_ERROR;
    }
    // The same for calls that did their work but have something to report, such as a cut text.
    SQLRETURN Warn(const char* pState, const std::u16string& rText)
    {
        vDiags.push_back({pState, kPrefix + rText});
        return SQL_SUCCESS_WITH_INFO;
    }
};

struct Env : Handle {
    Env() : Handle(SQL_HANDLE_ENV) {}
    // Kept only so that SQLGetEnvAttr can hand it back; the driver behaves the same for each
    // version.
    SQLINTEGER iVersion = SQL_OV_ODBC3;
};

// bConnected and pBook go together: SQLDriverConnectW sets both once the workbook is open, and
// SQLDisconnect clears both.
struct Dbc : Handle {
    Dbc() : Handle(SQL_HANDLE_DBC) {}
    bool bConnected = false;
    std::u16string tCatalog;  // the workbook as DBQ named it, without ".xls"
    // Taken from the connection string and read by SheetResult, where it decides whether row 0 is
    // a heading or data.
    bool bFirstRowNames = true;
    std::unique_ptr<QLXXlsBook> pBook;
};

struct Column {
    std::u16string tName;
    SQLSMALLINT iType;  // SQL_DOUBLE or SQL_WVARCHAR
    // Characters for a text column, decimal digits for a double column.
    SQLULEN iSize;
};

// One cell copied out of the workbook. A number keeps both its double and its display text, so
// Deliver can serve either without converting; a text fills t only.
struct Value {
    bool bNull = true;
    bool bNumber = false;
    double d = 0.0;
    std::u16string t;
};

// What SQLBindCol was given for one column. The buffers belong to the application and are written
// at each SQLFetch, so they must live until then. Both pointers null means the column is not
// bound.
struct Binding {
    SQLSMALLINT iTarget = 0;
    SQLPOINTER p = nullptr;
    SQLLEN iBytes = 0;
    SQLLEN* pIndicator = nullptr;
};

// A result set is held whole in memory: running a statement fills vCols and vRows, and fetching
// only moves iNext. Each row has exactly as many values as there are columns, which SQLFetch and
// SQLGetData rely on when they index both.
struct Stmt : Handle {
    explicit Stmt(Dbc* p) : Handle(SQL_HANDLE_STMT), pDbc(p) {}
    // Not owned. The connection has to outlive its statements, which reach the workbook and its
    // settings through this pointer.
    Dbc* pDbc;
    bool bOpen = false;
    std::vector<Column> vCols;
    std::vector<std::vector<Value>> vRows;
    // 0 before the first fetch; afterwards the current row is vRows[iNext - 1].
    size_t iNext = 0;      // the row the next fetch returns
    std::u16string tPrepared;
    // Entry 0 is column 1. Bindings and the prepared text outlive Close, so an application can
    // bind once and execute repeatedly.
    std::vector<Binding> vBinds;
    void Close()
    {
        bOpen = false;
        vCols.clear();
        vRows.clear();
        iNext = 0;
    }
};

// Entry points turn their handle into its type here. A null handle or one of another kind gives
// nullptr, which they answer with SQL_INVALID_HANDLE. It also drops the records of the previous
// call, so the functions that read diagnostics must not use it.
template <class T>
T* Cast(SQLHANDLE h, SQLSMALLINT iKind)
{
    auto* p = static_cast<Handle*>(h);
    if (p == nullptr || p->iKind != iKind)
        return nullptr;
    p->vDiags.clear();
    return static_cast<T*>(p);
}

// n counts characters, or is SQL_NTS for a terminated text. A null pointer, a length of 0 and
// other negative lengths all give an empty text, so a caller that must tell null from empty has to
// test the pointer itself.
std::u16string FromW(const SQLWCHAR* p, SQLINTEGER n)
{
    std::u16string t;
    if (p == nullptr)
        return t;
    if (n == SQL_NTS) {
        while (*p != 0)
            t += static_cast<char16_t>(*p++);
    } else if (n > 0) {
        t.assign(reinterpret_cast<const char16_t*>(p), static_cast<size_t>(n));
    }
    return t;
}

std::u16string Ascii(const char* p)
{
    return QLXXlsUtf16(p);
}

// Only A to Z are folded, which is enough for keywords and attribute names; other letters compare
// exactly.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool Same(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::u16string Trim(const std::u16string& t)
{
    size_t a = 0;
    size_t b = t.size();
    while (a < b && (t[a] == u' ' || t[a] == u'\t' || t[a] == u'\r' || t[a] == u'\n'))
        ++a;
    while (b > a && (t[b - 1] == u' ' || t[b - 1] == u'\t' || t[b - 1] == u'\r' || t[b - 1] == u'\n'))
        --b;
    return t.substr(a, b - a);
}

// Copies a text into a wide buffer of iBytes bytes with its terminator; true
// when it fitted whole.
bool CopyW(const std::u16string& t, SQLPOINTER p, SQLLEN iBytes)
{
    if (p == nullptr)
        return true;  // the caller asked for the length only
    // There is no room even for the terminator, so nothing is written and only an empty text
    // counts as having fitted.
    if (iBytes < static_cast<SQLLEN>(sizeof(SQLWCHAR)))
        return t.empty();
    // One character is set aside for the terminator: 10 bytes hold 5 characters, so "Sheet1"
    // arrives as "Shee" and the result is false. An odd byte left over is not used.
    const size_t iRoom = static_cast<size_t>(iBytes) / sizeof(SQLWCHAR) - 1;
    const size_t n = std::min(iRoom, t.size());
    auto* w = static_cast<SQLWCHAR*>(p);
    for (size_t i = 0; i < n; i++)
        w[i] = t[i];
    w[n] = 0;
    return n == t.size();
}

// The same contract as CopyW for 8-bit text, where bytes and characters of the buffer are the same
// count.
bool CopyA(const std::string& s, SQLPOINTER p, SQLLEN iBytes)
{
    if (p == nullptr)
        return true;
    if (iBytes < 1)
        return s.empty();
    const size_t n = std::min(static_cast<size_t>(iBytes) - 1, s.size());
    std::memcpy(p, s.data(), n);
    static_cast<char*>(p)[n] = 0;
    return n == s.size();
}

// A string answer (character counts in SQLSMALLINT, as the W functions count
// them in bytes or characters: bBytes says which).
SQLRETURN Answer(Handle* pHandle, const std::u16string& t, SQLPOINTER p, SQLINTEGER iBytes, SQLSMALLINT* pLength,
                 bool bBytes)
{
    // The length is that of the whole text even if the buffer cuts it, so the caller can come back
    // with a larger one. "EXCEL" gives 10 when counting bytes and 5 when counting characters.
    if (pLength != nullptr)
        *pLength = static_cast<SQLSMALLINT>(bBytes ? t.size() * sizeof(SQLWCHAR) : t.size());
    // CopyW wants bytes, so a size given in characters is doubled first.
    if (p != nullptr && !CopyW(t, p, bBytes ? iBytes : iBytes * static_cast<SQLINTEGER>(sizeof(SQLWCHAR))))
        return pHandle->Warn("01004", u" String data, right truncated");
    return SQL_SUCCESS;
}

// --- connection string and path -------------------------------------------------

// key=value;... with {braced} values whose "}}" stands for "}".
std::vector<std::pair<std::u16string, std::u16string>> Attributes(const std::u16string& t)
{
    std::vector<std::pair<std::u16string, std::u16string>> v;
    size_t i = 0;
    while (i < t.size()) {
        const size_t iEq = t.find(u'=', i);
        const size_t iSemi = t.find(u';', i);
        // A piece with no "=" before its semicolon is skipped. Without this test, "abc;DBQ=x"
        // would yield the key "abc;DBQ".
        if (iEq == std::u16string::npos || (iSemi != std::u16string::npos && iSemi < iEq)) {
            i = iSemi == std::u16string::npos ? t.size() : iSemi + 1;
            continue;
        }
        std::u16string tKey = Trim(t.substr(i, iEq - i));
        size_t j = iEq + 1;
        while (j < t.size() && t[j] == u' ')
            ++j;
        std::u16string tValue;
        // A braced value may contain semicolons and keeps its spaces: "{a;b}}c}" gives "a;b}c".
        // Without a closing brace the value runs to the end of the text.
        if (j < t.size() && t[j] == u'{') {
            ++j;
            while (j < t.size()) {
                if (t[j] == u'}') {
                    // A doubled brace has to be looked for before the single one is taken as the
                    // end of the value.
                    if (j + 1 < t.size() && t[j + 1] == u'}') {
                        tValue += u'}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                tValue += t[j++];
            }
            // Anything between the closing brace and the next semicolon is dropped.
            const size_t iEnd = t.find(u';', j);
            i = iEnd == std::u16string::npos ? t.size() : iEnd + 1;
        } else {
            const size_t iEnd = t.find(u';', j);
            // Unbraced values end at the semicolon and lose the blanks around them; a "}" inside
            // has no special meaning.
            tValue = Trim(t.substr(j, iEnd == std::u16string::npos ? std::u16string::npos : iEnd - j));
            i = iEnd == std::u16string::npos ? t.size() : iEnd + 1;
        }
        v.emplace_back(tKey, tValue);
    }
    return v;
}

bool EndsXls(const std::u16string& t)
{
    return t.size() >= 4 && Same(t.substr(t.size() - 4), u".xls");
}

// The host path of a Windows path: "X:\..." through the prefix's drive link
// "dosdevices/x:"; host paths stay as they are.
std::string HostPath(const std::u16string& tWindows)
{
    std::string s = QLXXlsUtf8(tWindows);
    // With the prefix /home/u/.wine, "C:\data\Book.xls" becomes
    // "/home/u/.wine/dosdevices/c:/data/Book.xls". Paths that do not start with a letter and a
    // colon go back unchanged, backslashes included.
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        std::string tPrefix;
        // An empty WINEPREFIX counts as unset, and the default prefix under HOME is used instead.
        if (const char* p = std::getenv("WINEPREFIX"); p != nullptr && *p != 0)
            tPrefix = p;
        else if (const char* h = std::getenv("HOME"); h != nullptr)
            tPrefix = std::string(h) + "/.wine";
        std::string tRest = s.substr(2);
        for (char& c : tRest)
            if (c == '\\')
                c = '/';
        // The drive links have lower-case names, and the host's file system tells the cases apart.
        const char cDrive = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
        return tPrefix + "/dosdevices/" + cDrive + ":" + tRest;
    }
    return s;
}

// --- result sets -------------------------------------------------------------------

void TextColumns(Stmt* p, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* n : names)
        p->vCols.push_back({n, SQL_WVARCHAR, 255});
}

Value Text(const std::u16string& t)
{
    Value v;
    v.bNull = false;
    v.t = t;
    return v;
}

// LIKE with % and _, ignoring case; an empty pattern matches everything.
bool Like(const std::u16string& tPattern, const std::u16string& t, size_t i = 0, size_t j = 0)
{
    while (i < tPattern.size()) {
        // "%" may stand for any number of characters, none included, so the rest of the pattern is
        // tried at each remaining position of the text, its end included.
        if (tPattern[i] == u'%') {
            for (size_t k = j; k <= t.size(); k++)
                if (Like(tPattern, t, i + 1, k))
                    return true;
            return false;
        }
        if (j >= t.size() || (tPattern[i] != u'_' && Lower(tPattern[i]) != Lower(t[j])))
            return false;
        ++i;
        ++j;
    }
    // The pattern is used up, so the text has to be as well: "Sheet_$" matches "Sheet1$" but not
    // "Sheet12$".
    return j == t.size();
}

// Copies a sheet into the statement in two passes. The first reads each column to the end to
// settle its name and type, the second builds the rows. Both start at iFirst, so a heading neither
// influences a column's type nor appears as data.
void SheetResult(Stmt* p, const QLXXlsSheet& rSheet)
{
    const bool bNames = p->pDbc->bFirstRowNames;
    // A result set needs at least one column, so a sheet without columns is served with one. At
    // may therefore be asked for column 0 of such a sheet.
    const uint32_t iColumns = std::max<uint32_t>(rSheet.Columns(), 1);
    const uint32_t iFirst = bNames ? 1 : 0;
    for (uint32_t c = 0; c < iColumns; c++) {
        // A blank heading, or a sheet read without names, gives F and the column's number counted
        // from 1: the third column becomes F3. Equal headings are kept as they are.
        std::u16string tName = bNames ? Trim(rSheet.At(0, c).Display()) : std::u16string();
        if (tName.empty())
            tName = u"F" + Ascii(std::to_string(c + 1).c_str());
        // Empty cells set neither flag. Numbers with gaps stay a double column, a single text
        // among the numbers makes it wide text, and a column with no values at all is wide text
        // too.
        bool bNumbers = false;
        bool bOthers = false;
        size_t iLongest = 0;
        for (uint32_t r = iFirst; r < rSheet.Rows(); r++) {
            const QLXXlsCell& cell = rSheet.At(r, c);
            if (cell.eKind == QLXXlsKind::Number)
                bNumbers = true;
            else if (cell.eKind != QLXXlsKind::Empty)
                bOthers = true;
            iLongest = std::max(iLongest, cell.Display().size());
        }
        // 15 is the number of decimal digits a double holds reliably. A text column reports at
        // least 255 characters and more when its longest cell needs it, so a buffer sized from the
        // column holds each value.
        if (bNumbers && !bOthers)
            p->vCols.push_back({tName, SQL_DOUBLE, 15});
        else
            p->vCols.push_back({tName, SQL_WVARCHAR, std::max<SQLULEN>(255, iLongest)});
    }
    for (uint32_t r = iFirst; r < rSheet.Rows(); r++) {
        std::vector<Value> row;
        for (uint32_t c = 0; c < iColumns; c++) {
            const QLXXlsCell& cell = rSheet.At(r, c);
            Value v;
            // Each cell keeps its own kind whatever the column's type is: a number in a text
            // column still carries its double. Cells that are neither number, text nor boolean
            // stay null.
            if (cell.eKind == QLXXlsKind::Number) {
                v.bNull = false;
                v.bNumber = true;
                v.d = cell.dNumber;
                v.t = cell.Display();
            } else if (cell.eKind == QLXXlsKind::Text || cell.eKind == QLXXlsKind::Boolean) {
                v = Text(cell.Display());
            }
            row.push_back(std::move(v));
        }
        p->vRows.push_back(std::move(row));
    }
}

// "SELECT * FROM <table> [;]": the table name, bracketed ("]]" for "]"),
// quoted or bare; false when the statement has another form.
bool ParseSelect(const std::u16string& tSQL, std::u16string& rTable)
{
    size_t i = 0;
    auto space = [&] {
        while (i < tSQL.size() && (tSQL[i] == u' ' || tSQL[i] == u'\t' || tSQL[i] == u'\r' || tSQL[i] == u'\n'))
            ++i;
    };
    auto word = [&](const char16_t* w) {
        space();
        const std::u16string t(w);
        // No blank is required after a word, so "SELECT*FROM[Sheet1$]" is accepted like the spaced
        // form.
        if (i + t.size() > tSQL.size() || !Same(tSQL.substr(i, t.size()), t))
            return false;
        i += t.size();
        return true;
    };
    if (!word(u"SELECT") || !word(u"*") || !word(u"FROM"))
        return false;
    space();
    rTable.clear();
    if (i < tSQL.size() && (tSQL[i] == u'[' || tSQL[i] == u'`' || tSQL[i] == u'"')) {
        // A bracket closes with the other bracket, a backquote or double quote with itself.
        const char16_t cClose = tSQL[i] == u'[' ? u']' : tSQL[i];
        ++i;
        for (;;) {
            if (i >= tSQL.size())
                return false;
            if (tSQL[i] == cClose) {
                // A doubled closing character stands for one inside the name: "[a]]b$]" gives
                // "a]b$".
                if (i + 1 < tSQL.size() && tSQL[i + 1] == cClose) {
                    rTable += cClose;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            rTable += tSQL[i++];
        }
    } else {
        // A bare name ends at the first blank or semicolon, so a sheet name with spaces has to be
        // quoted.
        while (i < tSQL.size() && tSQL[i] != u' ' && tSQL[i] != u';' && tSQL[i] != u'\t' && tSQL[i] != u'\r' &&
               tSQL[i] != u'\n')
            rTable += tSQL[i++];
    }
    space();
    if (i < tSQL.size() && tSQL[i] == u';')
        ++i;
    space();
    // All of the text must have been read. A WHERE clause, a column list or a second statement
    // therefore fails here instead of being ignored.
    return !rTable.empty() && i == tSQL.size();
}

// --- fetch -------------------------------------------------------------------------

SQLRETURN Deliver(Stmt* p, const Column& rCol, const Value& v, SQLSMALLINT iTarget, SQLPOINTER pBuffer, SQLLEN iBytes,
                  SQLLEN* pIndicator)
{
    // Null comes before any conversion. It can be told only through the indicator, so without one
    // the call fails, and the buffer is left as it was.
    if (v.bNull) {
        if (pIndicator == nullptr)
            return p->Fail("22002", u" Indicator variable required but not supplied");
        *pIndicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    // The default follows the column's type, not the cell's, so all rows of a column arrive in the
    // same form.
    if (iTarget == SQL_C_DEFAULT)
        iTarget = rCol.iType == SQL_DOUBLE ? SQL_C_DOUBLE : SQL_C_WCHAR;
    double d = v.d;
    // A text cell asked for as a number is parsed here, ahead of the switch, so the numeric cases
    // below can all use d. Number cells already have it.
    if (iTarget != SQL_C_WCHAR && iTarget != SQL_C_CHAR && !v.bNumber) {
        const std::string s = QLXXlsUtf8(Trim(v.t));
        char* pEnd = nullptr;
        d = std::strtod(s.c_str(), &pEnd);
        // The whole text must be a number: "12.5" passes, while "12 kg" and an empty text fail.
        if (s.empty() || pEnd == nullptr || *pEnd != 0)
            return p->Fail("22018", u" Invalid character value for the cast");
    }
    switch (iTarget) {
    case SQL_C_WCHAR: {
        // Set before copying, so a cut text still reports the bytes it needs in full, without the
        // terminator.
        if (pIndicator != nullptr)
            *pIndicator = static_cast<SQLLEN>(v.t.size() * sizeof(SQLWCHAR));
        if (!CopyW(v.t, pBuffer, iBytes))
            return p->Warn("01004", u" String data, right truncated");
        return SQL_SUCCESS;
    }
    case SQL_C_CHAR: {
        // 8-bit text is delivered as UTF-8, so the length is in bytes and can exceed the number of
        // characters.
        const std::string s = QLXXlsUtf8(v.t);
        if (pIndicator != nullptr)
            *pIndicator = static_cast<SQLLEN>(s.size());
        if (!CopyA(s, pBuffer, iBytes))
            return p->Warn("01004", u" String data, right truncated");
        return SQL_SUCCESS;
    }
    case SQL_C_DOUBLE:
        if (pBuffer != nullptr)
            std::memcpy(pBuffer, &d, sizeof d);
        if (pIndicator != nullptr)
            *pIndicator = sizeof d;
        return SQL_SUCCESS;
    case SQL_C_FLOAT: {
        const float f = static_cast<float>(d);
        if (pBuffer != nullptr)
            std::memcpy(pBuffer, &f, sizeof f);
        if (pIndicator != nullptr)
            *pIndicator = sizeof f;
        return SQL_SUCCESS;
    }
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_SHORT:
    case SQL_C_SSHORT: {
        // Written as a negated test so that NaN, for which each comparison is false, is refused as
        // well. The check must precede the cast, since converting a double outside the integer's
        // range is undefined.
        if (!(d >= INT_MIN && d <= INT_MAX))
            return p->Fail("22003", u" Numeric value out of range");
        const bool bShort = iTarget == SQL_C_SHORT || iTarget == SQL_C_SSHORT;
        // 40000 passes the first test and is refused here when a short was asked for.
        if (bShort && !(d >= SHRT_MIN && d <= SHRT_MAX))
            return p->Fail("22003", u" Numeric value out of range");
        if (bShort) {
            const SQLSMALLINT i = static_cast<SQLSMALLINT>(d);
            if (pBuffer != nullptr)
                std::memcpy(pBuffer, &i, sizeof i);
            if (pIndicator != nullptr)
                *pIndicator = sizeof i;
        } else {
            const SQLINTEGER i = static_cast<SQLINTEGER>(d);
            if (pBuffer != nullptr)
                std::memcpy(pBuffer, &i, sizeof i);
            if (pIndicator != nullptr)
                *pIndicator = sizeof i;
        }
        // The buffer already holds the value cut towards zero; 3.7 delivers 3 and adds a warning,
        // 3.0 gives plain success.
        return d == std::trunc(d) ? SQL_SUCCESS : p->Warn("01S07", u" Fractional truncation");
    }
    default:
        return p->Fail("HY003", u" Program type out of range");
    }
}

// Serves both SQLColAttributeW and SQLColAttributesW, which is why the SQL_DESC_ and SQL_COLUMN_
// names of a field stand side by side. Text answers go to pChar, numbers to pNumber.
SQLRETURN ColumnAttribute(Stmt* p, SQLUSMALLINT iCol, SQLUSMALLINT iField, SQLPOINTER pChar, SQLSMALLINT iCharBytes,
                          SQLSMALLINT* pCharLength, SQLLEN* pNumber)
{
    // The count belongs to the result set, not to a column, so it is answered before iCol is
    // checked.
    if (iField == SQL_DESC_COUNT || iField == SQL_COLUMN_COUNT) {
        if (pNumber != nullptr)
            *pNumber = static_cast<SQLLEN>(p->vCols.size());
        return SQL_SUCCESS;
    }
    // Columns count from 1. With no result set vCols is empty and each column number is refused.
    if (iCol < 1 || iCol > p->vCols.size())
        return p->Fail("07009", u" Invalid descriptor index");
    const Column& c = p->vCols[iCol - 1];
    const bool bNumber = c.iType == SQL_DOUBLE;
    auto number = [&](SQLLEN n) {
        if (pNumber != nullptr)
            *pNumber = n;
        return SQL_SUCCESS;
    };
    // iCharBytes and the returned length are in bytes here, unlike in SQLDescribeColW, where they
    // are characters.
    auto text = [&](const std::u16string& t) { return Answer(p, t, pChar, iCharBytes, pCharLength, true); };
    switch (iField) {
    case SQL_DESC_NAME:
    case SQL_COLUMN_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
        return text(c.tName);
    case SQL_DESC_TYPE:
    case SQL_DESC_CONCISE_TYPE:
        return number(c.iType);
    case SQL_DESC_TYPE_NAME:
        return text(bNumber ? u"NUMBER" : u"VARCHAR");
    case SQL_DESC_DISPLAY_SIZE:
        // 24 characters hold a double in text form with sign, 15 digits and exponent.
        return number(bNumber ? 24 : static_cast<SQLLEN>(c.iSize));
    case SQL_DESC_LENGTH:
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_COLUMN_PRECISION:
        return number(bNumber ? 15 : static_cast<SQLLEN>(c.iSize));
    case SQL_DESC_OCTET_LENGTH:
        // Bytes instead of characters: a text column of 255 reports 510.
        return number(bNumber ? 8 : static_cast<SQLLEN>(c.iSize * sizeof(SQLWCHAR)));
    case SQL_DESC_SCALE:
    case SQL_COLUMN_SCALE:
        return number(0);
    case SQL_DESC_NULLABLE:
    case SQL_COLUMN_NULLABLE:
        return number(SQL_NULLABLE);
    case SQL_DESC_UNSIGNED:
        // ODBC wants SQL_TRUE for columns that are not numeric.
        return number(bNumber ? SQL_FALSE : SQL_TRUE);
    case SQL_DESC_UPDATABLE:
        return number(SQL_ATTR_READONLY);
    case SQL_DESC_SEARCHABLE:
        return number(SQL_PRED_SEARCHABLE);
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_AUTO_UNIQUE_VALUE:
    case SQL_DESC_FIXED_PREC_SCALE:
        return number(SQL_FALSE);
    case SQL_DESC_NUM_PREC_RADIX:
        return number(bNumber ? 2 : 0);
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME:
        return text(u"");
    default:
        return p->Fail("HY091", u" Invalid descriptor field identifier");
    }
}

// Runs the statement on the statement handle.  (The driver's own entry
// points are never called from inside it: their names would reach the
// driver manager's functions of the same name.)
SQLRETURN Execute(Stmt* p, const std::u16string& tSQL)
{
    // The old result goes first, so a statement that is then refused leaves no rows of the
    // previous one to fetch.
    p->Close();
    std::u16string tTable;
    if (!ParseSelect(tSQL, tTable))
        return p->Fail("42000", u" Only SELECT * FROM [sheet$] is served: " + tSQL);
    const QLXXlsSheet* pSheet = nullptr;
    // The "$" marks a worksheet and is not part of its name: "[Sheet1$]" looks for Sheet1. A name
    // without it is never looked up and ends as an unknown table.
    if (!tTable.empty() && tTable.back() == u'$')
        pSheet = p->pDbc->pBook->Find(tTable.substr(0, tTable.size() - 1));
    if (pSheet == nullptr)
        return p->Fail("42S02", u" The workbook has no sheet '" + tTable + u"'");
    SheetResult(p, *pSheet);
    // Set last, once columns and rows are complete; SQLFetch and SQLGetData refuse to work without
    // it.
    p->bOpen = true;
    return SQL_SUCCESS;
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT iType, SQLHANDLE hInput, SQLHANDLE* pOutput)
{
    if (pOutput == nullptr)
        return SQL_ERROR;
    *pOutput = SQL_NULL_HANDLE;
    // Each kind is created from its parent, and Cast checks that the parent is of the right kind.
    // Descriptors are not offered and end in the default case.
    switch (iType) {
    case SQL_HANDLE_ENV:
        *pOutput = new Env();
        return SQL_SUCCESS;
    case SQL_HANDLE_DBC:
        if (Cast<Env>(hInput, SQL_HANDLE_ENV) == nullptr)
            return SQL_INVALID_HANDLE;
        *pOutput = new Dbc();
        return SQL_SUCCESS;
    case SQL_HANDLE_STMT: {
        Dbc* p = Cast<Dbc>(hInput, SQL_HANDLE_DBC);
        if (p == nullptr)
            return SQL_INVALID_HANDLE;
        // A statement needs the open workbook of its connection, so none is given out before
        // SQLDriverConnectW has succeeded.
        if (!p->bConnected)
            return p->Fail("08003", u" Connection not open");
        *pOutput = new Stmt(p);
        return SQL_SUCCESS;
    }
    default:
        return SQL_ERROR;
    }
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT iType, SQLHANDLE h)
{
    // Cast is not needed here: the kind alone decides, and the records go with the handle.
    auto* p = static_cast<Handle*>(h);
    if (p == nullptr || p->iKind != iType)
        return SQL_INVALID_HANDLE;
    delete p;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT iOption)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // SQL_CLOSE drops the rows but keeps the bindings, SQL_UNBIND does the reverse, and SQL_DROP
    // frees the handle, which must not be used afterwards. Closing with nothing open is fine here,
    // unlike in SQLCloseCursor.
    switch (iOption) {
    case SQL_CLOSE:
        p->Close();
        break;
    case SQL_UNBIND:
        p->vBinds.clear();
        break;
    case SQL_DROP:
        delete p;
        break;
    default:
        break;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT h)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    if (!p->bOpen)
        return p->Fail("24000", u" Invalid cursor state");
    p->Close();
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV h, SQLINTEGER iAttribute, SQLPOINTER pValue, SQLINTEGER)
{
    Env* p = Cast<Env>(h, SQL_HANDLE_ENV);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // ODBC passes integer attributes in the pointer itself, so pValue is converted and not read
    // through. Other attributes are accepted without effect.
    if (iAttribute == SQL_ATTR_ODBC_VERSION)
        p->iVersion = static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(pValue));
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV h, SQLINTEGER iAttribute, SQLPOINTER pValue, SQLINTEGER, SQLINTEGER* pLength)
{
    Env* p = Cast<Env>(h, SQL_HANDLE_ENV);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // Attributes not named below are answered with 0 and success.
    SQLINTEGER i = 0;
    if (iAttribute == SQL_ATTR_ODBC_VERSION)
        i = p->iVersion;
    else if (iAttribute == SQL_ATTR_OUTPUT_NTS)
        i = SQL_TRUE;
    if (pValue != nullptr)
        std::memcpy(pValue, &i, sizeof i);
    if (pLength != nullptr)
        *pLength = sizeof i;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC h, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    // Attributes are accepted without being kept, so SQLGetConnectAttrW goes on giving its own
    // fixed answers.
    return Cast<Dbc>(h, SQL_HANDLE_DBC) != nullptr ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC h, SQLINTEGER iAttribute, SQLPOINTER pValue, SQLINTEGER,
                                     SQLINTEGER* pLength)
{
    Dbc* p = Cast<Dbc>(h, SQL_HANDLE_DBC);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    SQLUINTEGER u = 0;
    switch (iAttribute) {
    case SQL_ATTR_ACCESS_MODE:
        u = SQL_MODE_READ_ONLY;
        break;
    case SQL_ATTR_AUTOCOMMIT:
        u = SQL_AUTOCOMMIT_ON;
        break;
    case SQL_ATTR_CONNECTION_DEAD:
        // SQL_CD_TRUE means a dead connection, so the flag is turned round.
        u = p->bConnected ? SQL_CD_FALSE : SQL_CD_TRUE;
        break;
    default:
        return p->Fail("HY092", u" Invalid attribute/option identifier");
    }
    if (pValue != nullptr)
        std::memcpy(pValue, &u, sizeof u);
    if (pLength != nullptr)
        *pLength = sizeof u;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT h, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    // As with connections, attributes are accepted and not stored.
    return Cast<Stmt>(h, SQL_HANDLE_STMT) != nullptr ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT h, SQLINTEGER iAttribute, SQLPOINTER pValue, SQLINTEGER,
                                  SQLINTEGER* pLength)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    SQLULEN u = 0;
    switch (iAttribute) {
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE:
        // Each fetch delivers a single row.
        u = 1;
        break;
    case SQL_ATTR_CONCURRENCY:
        u = SQL_CONCUR_READ_ONLY;
        break;
    case SQL_ATTR_CURSOR_TYPE:
        u = SQL_CURSOR_FORWARD_ONLY;
        break;
    case SQL_ATTR_ROW_NUMBER:
        // iNext has already moved past the fetched row, so it equals that row's number counted
        // from 1; before the first fetch it is 0.
        u = p->iNext;
        break;
    default:
        // no descriptors of its own: the driver manager keeps them
        return p->Fail("HY092", u" Invalid attribute/option identifier");
    }
    if (pValue != nullptr)
        std::memcpy(pValue, &u, sizeof u);
    if (pLength != nullptr)
        *pLength = sizeof u;
    return SQL_SUCCESS;
}

// Opens the workbook named by DBQ. The connection's fields are set only after the file has been
// opened, so a failed attempt leaves the handle unconnected and free for another try.
SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC h, SQLHWND, SQLWCHAR* pIn, SQLSMALLINT iIn, SQLWCHAR* pOut,
                                    SQLSMALLINT iOutMax, SQLSMALLINT* pOutLength, SQLUSMALLINT)
{
    Dbc* p = Cast<Dbc>(h, SQL_HANDLE_DBC);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    if (p->bConnected)
        return p->Fail("08002", u" Connection name in use");
    const std::u16string tIn = FromW(pIn, iIn);
    std::u16string tPath;
    bool bNames = true;
    // Other keys, such as DRIVER, are ignored, and a repeated key takes its last value. Names are
    // on unless the value is 0, FALSE or NO.
    for (const auto& [k, v] : Attributes(tIn)) {
        if (Same(k, u"DBQ"))
            tPath = v;
        else if (Same(k, u"FIRSTROWHASNAMES") || Same(k, u"HDR"))
            bNames = !(Same(v, u"0") || Same(v, u"FALSE") || Same(v, u"NO"));
    }
    if (tPath.empty())
        return p->Fail("IM007", u" No workbook named in the connection string (DBQ)");
    const std::u16string tFile = EndsXls(tPath) ? tPath : tPath + u".xls";
    // An exception must not cross the C interface into the driver manager, so it becomes a
    // diagnostic with its text.
    try {
        p->pBook = std::make_unique<QLXXlsBook>(QLXXlsBook::Open(HostPath(tFile)));
    } catch (const std::exception& e) {
        return p->Fail("08001", u" Cannot open the workbook '" + tFile + u"': " + QLXXlsUtf16(e.what()));
    }
    // The extension is taken off so that "Book" and "Book.xls" report the same catalog name.
    p->tCatalog = EndsXls(tPath) ? tPath.substr(0, tPath.size() - 4) : tPath;
    p->bFirstRowNames = bNames;
    p->bConnected = true;
    // Hands the connection string back unchanged. If the buffer cuts it the result is
    // SQL_SUCCESS_WITH_INFO, and the connection stands all the same.
    return Answer(p, tIn, pOut, iOutMax, pOutLength, false);
}

SQLRETURN SQL_API SQLConnectW(SQLHDBC h, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT)
{
    Dbc* p = Cast<Dbc>(h, SQL_HANDLE_DBC);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // This call carries no place for a workbook path, so it always points the caller to
    // SQLDriverConnectW.
    return p->Fail("IM007", u" Connect with a connection string naming the workbook (DBQ)");
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC h)
{
    Dbc* p = Cast<Dbc>(h, SQL_HANDLE_DBC);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    if (!p->bConnected)
        return p->Fail("08003", u" Connection not open");
    // Rows already read are copies and do not refer to the workbook freed here.
    p->pBook.reset();
    p->bConnected = false;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC h, SQLUSMALLINT iInfo, SQLPOINTER pValue, SQLSMALLINT iBytes,
                              SQLSMALLINT* pLength)
{
    Dbc* p = Cast<Dbc>(h, SQL_HANDLE_DBC);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // The helpers write a text, a 16-bit or a 32-bit answer. The caller's buffer has the size ODBC
    // lays down for each item, so a new case must choose the matching one.
    auto text = [&](const char16_t* t) { return Answer(p, t, pValue, iBytes, pLength, true); };
    auto u16 = [&](SQLUSMALLINT u) {
        if (pValue != nullptr)
            std::memcpy(pValue, &u, sizeof u);
        if (pLength != nullptr)
            *pLength = sizeof u;
        return SQL_SUCCESS;
    };
    auto u32 = [&](SQLUINTEGER u) {
        if (pValue != nullptr)
            std::memcpy(pValue, &u, sizeof u);
        if (pLength != nullptr)
            *pLength = sizeof u;
        return SQL_SUCCESS;
    };
    switch (iInfo) {
    case SQL_DRIVER_ODBC_VER:
        return text(u"03.00");
    case SQL_DRIVER_NAME:
        return text(u"libqlxxlsodbc.so");
    case SQL_DRIVER_VER:
        return text(u"01.00.0000");
    case SQL_DBMS_NAME:
        return text(u"EXCEL");
    case SQL_DBMS_VER:
        return text(u"8.0");
    case SQL_DATA_SOURCE_READ_ONLY:
        return text(u"Y");
    case SQL_DATABASE_NAME:
        return text(p->tCatalog.c_str());
    case SQL_IDENTIFIER_QUOTE_CHAR:
        // One of the quotes ParseSelect understands, so a program that quotes names with this
        // answer gets them accepted.
        return text(u"`");
    case SQL_CATALOG_NAME_SEPARATOR:
        return text(u".");
    case SQL_SEARCH_PATTERN_ESCAPE:
    case SQL_USER_NAME:
    case SQL_SERVER_NAME:
    case SQL_DATA_SOURCE_NAME:
        return text(u"");
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR:
        // Rows are held in memory and there are no transactions, so nothing closes a cursor except
        // the application.
        return u16(SQL_CB_PRESERVE);
    case SQL_TXN_CAPABLE:
        return u16(SQL_TC_NONE);
    case SQL_MAX_CONCURRENT_ACTIVITIES:
    case SQL_MAX_DRIVER_CONNECTIONS:
        // 0 stands for no fixed limit.
        return u16(0);
    case SQL_GETDATA_EXTENSIONS:
        // Possible because the whole current row is in memory: SQLGetData picks any column in any
        // order, bound or not.
        return u32(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER);
    case SQL_SCROLL_OPTIONS:
        return u32(SQL_SO_FORWARD_ONLY);
    default:
        return p->Fail("HY096", u" Information type out of range");
    }
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT h, SQLWCHAR* pSQL, SQLINTEGER iSQL)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    return Execute(p, FromW(pSQL, iSQL));
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT h, SQLWCHAR* pSQL, SQLINTEGER iSQL)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // The text is only stored. A statement that cannot be served is refused at SQLExecute, and the
    // columns are not known before then.
    p->tPrepared = FromW(pSQL, iSQL);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT h)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    return Execute(p, p->tPrepared);
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT h, SQLSMALLINT* pCount)
{
    if (Cast<Stmt>(h, SQL_HANDLE_STMT) == nullptr)
        return SQL_INVALID_HANDLE;
    // Parameters are not supported, so the count is 0 whatever the text contains.
    if (pCount != nullptr)
        *pCount = 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT h, SQLWCHAR* pCatalog, SQLSMALLINT iCatalog, SQLWCHAR* pSchema,
                             SQLSMALLINT iSchema, SQLWCHAR* pTable, SQLSMALLINT iTable, SQLWCHAR* pType,
                             SQLSMALLINT iType)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    p->Close();
    const std::u16string tCatalog = FromW(pCatalog, iCatalog);
    const std::u16string tSchema = FromW(pSchema, iSchema);
    const std::u16string tTable = FromW(pTable, iTable);
    const std::u16string tTypes = FromW(pType, iType);
    TextColumns(p, {u"TABLE_CAT", u"TABLE_SCHEM", u"TABLE_NAME", u"TABLE_TYPE", u"REMARKS"});
    const Value null;
    // ODBC asks for the list of catalogs with "%" as catalog and empty, but not null, schema and
    // table names. FromW turns null into an empty text, hence the extra pointer tests.
    if (tCatalog == u"%" && pSchema != nullptr && tSchema.empty() && pTable != nullptr && tTable.empty()) {
        // the catalog list: the one workbook
        p->vRows.push_back({Text(p->pDbc->tCatalog), null, null, null, null});
    } else {
        // the types are a list such as "'TABLE','SYSTEM TABLE'"
        const bool bSystemTables = tTypes.empty() || tTypes == u"%" || Like(u"%SYSTEM TABLE%", tTypes);
        // Sheets are offered as system tables only: a type list of just "'TABLE'" yields an empty
        // result, not an error. The "$" is added so that the name can be used in a SELECT as it
        // is.
        for (const QLXXlsSheet& s : p->pDbc->pBook->Sheets()) {
            const std::u16string tName = s.Name() + u"$";
            if (bSystemTables && Like(tTable, tName))
                p->vRows.push_back({Text(p->pDbc->tCatalog), null, Text(tName), Text(u"SYSTEM TABLE"), null});
        }
    }
    p->bOpen = true;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT* pCount)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // 0 when there is no result set, which is how a caller sees that nothing can be fetched.
    if (pCount != nullptr)
        *pCount = static_cast<SQLSMALLINT>(p->vCols.size());
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT h, SQLLEN* pCount)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // a SELECT does not know its row count, as Excel's driver reports it
    if (pCount != nullptr)
        *pCount = -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT h, SQLUSMALLINT iCol, SQLWCHAR* pName, SQLSMALLINT iNameMax,
                                  SQLSMALLINT* pNameLength, SQLSMALLINT* pType, SQLULEN* pSize, SQLSMALLINT* pDigits,
                                  SQLSMALLINT* pNullable)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    if (iCol < 1 || iCol > p->vCols.size())
        return p->Fail("07009", u" Invalid descriptor index");
    const Column& c = p->vCols[iCol - 1];
    // These are filled before the name, so they are complete even when a short name buffer turns
    // the result into a warning.
    if (pType != nullptr)
        *pType = c.iType;
    if (pSize != nullptr)
        *pSize = c.iSize;
    if (pDigits != nullptr)
        *pDigits = 0;
    if (pNullable != nullptr)
        *pNullable = SQL_NULLABLE;
    // Name buffer and length count characters in this call.
    return Answer(p, c.tName, pName, iNameMax, pNameLength, false);
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT h, SQLUSMALLINT iCol, SQLUSMALLINT iField, SQLPOINTER pChar,
                                   SQLSMALLINT iCharBytes, SQLSMALLINT* pCharLength, SQLLEN* pNumber)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    return ColumnAttribute(p, iCol, iField, pChar, iCharBytes, pCharLength, pNumber);
}

SQLRETURN SQL_API SQLColAttributesW(SQLHSTMT h, SQLUSMALLINT iCol, SQLUSMALLINT iField, SQLPOINTER pChar,
                                    SQLSMALLINT iCharBytes, SQLSMALLINT* pCharLength, SQLLEN* pNumber)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    return ColumnAttribute(p, iCol, iField, pChar, iCharBytes, pCharLength, pNumber);
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT h, SQLUSMALLINT iCol, SQLSMALLINT iTarget, SQLPOINTER pValue, SQLLEN iBytes,
                             SQLLEN* pIndicator)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    if (iCol < 1)
        return p->Fail("07009", u" Invalid descriptor index");
    // The upper end is not checked, since columns may be bound before a statement has run. Binding
    // column 3 first makes three entries, and the two before it stay unbound.
    if (p->vBinds.size() < iCol)
        p->vBinds.resize(iCol);
    p->vBinds[iCol - 1] = {iTarget, pValue, iBytes, pIndicator};
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT h)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    if (!p->bOpen)
        return p->Fail("24000", u" Invalid cursor state");
    if (p->iNext >= p->vRows.size())
        return SQL_NO_DATA;
    // The position moves on before the values are delivered, so a row that fails is not returned
    // again by the next fetch.
    const std::vector<Value>& row = p->vRows[p->iNext++];
    SQLRETURN r = SQL_SUCCESS;
    // Bindings past the last column are ignored, so those made for a wider result do no harm.
    for (size_t i = 0; i < p->vBinds.size() && i < row.size(); i++) {
        const Binding& b = p->vBinds[i];
        if (b.p == nullptr && b.pIndicator == nullptr)
            continue;
        const SQLRETURN rCol = Deliver(p, p->vCols[i], row[i], b.iTarget, b.p, b.iBytes, b.pIndicator);
        // An error ends the row at once and leaves later columns unwritten. A warning is
        // remembered while the others are still delivered.
        if (rCol == SQL_ERROR)
            return SQL_ERROR;
        if (rCol != SQL_SUCCESS)
            r = rCol;
    }
    return r;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT iCol, SQLSMALLINT iTarget, SQLPOINTER pValue, SQLLEN iBytes,
                             SQLLEN* pIndicator)
{
    Stmt* p = Cast<Stmt>(h, SQL_HANDLE_STMT);
    if (p == nullptr)
        return SQL_INVALID_HANDLE;
    // A row must have been fetched first: iNext is 0 until then.
    if (!p->bOpen || p->iNext == 0 || p->iNext > p->vRows.size())
        return p->Fail("24000", u" Invalid cursor state");
    if (iCol < 1 || iCol > p->vCols.size())
        return p->Fail("07009", u" Invalid descriptor index");
    return Deliver(p, p->vCols[iCol - 1], p->vRows[p->iNext - 1][iCol - 1], iTarget, pValue, iBytes, pIndicator);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h)
{
    // A statement has one result set at most.
    return Cast<Stmt>(h, SQL_HANDLE_STMT) != nullptr ? SQL_NO_DATA : SQL_INVALID_HANDLE;
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT h)
{
    // Calls finish their work before they return, so nothing is left running to be cancelled.
    return Cast<Stmt>(h, SQL_HANDLE_STMT) != nullptr ? SQL_SUCCESS : SQL_INVALID_HANDLE;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT)
{
    // The driver never writes to the workbook, so commit and rollback have nothing to do.
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT iType, SQLHANDLE h, SQLSMALLINT iRecord, SQLWCHAR* pState,
                                 SQLINTEGER* pNative, SQLWCHAR* pText, SQLSMALLINT iTextMax, SQLSMALLINT* pTextLength)
{
    // The handle is cast directly because Cast would erase the very records being asked for.
    auto* p = static_cast<Handle*>(h);
    if (p == nullptr || p->iKind != iType)
        return SQL_INVALID_HANDLE;
    if (iRecord < 1)
        return SQL_ERROR;
    // Records count from 1; SQL_NO_DATA tells a caller reading them in turn that it has seen the
    // last.
    if (static_cast<size_t>(iRecord) > p->vDiags.size())
        return SQL_NO_DATA;
    const Diag& d = p->vDiags[static_cast<size_t>(iRecord - 1)];
    // A state is five characters, so the buffer is taken to hold six with the terminator.
    if (pState != nullptr)
        CopyW(QLXXlsUtf16(d.tState), pState, 6 * sizeof(SQLWCHAR));
    if (pNative != nullptr)
        *pNative = 0;
    // In characters, and for the whole text even when the copy below is cut. A cut text adds no
    // record of its own here.
    if (pTextLength != nullptr)
        *pTextLength = static_cast<SQLSMALLINT>(d.tText.size());
    if (pText != nullptr && !CopyW(d.tText, pText, iTextMax * static_cast<SQLLEN>(sizeof(SQLWCHAR))))
        return SQL_SUCCESS_WITH_INFO;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT iType, SQLHANDLE h, SQLSMALLINT iRecord, SQLSMALLINT iField,
                                   SQLPOINTER pValue, SQLSMALLINT iBytes, SQLSMALLINT* pLength)
{
    auto* p = static_cast<Handle*>(h);
    if (p == nullptr || p->iKind != iType)
        return SQL_INVALID_HANDLE;
    // The header fields concern the handle as a whole, so they are answered before iRecord is
    // checked and work without records.
    if (iField == SQL_DIAG_NUMBER) {
        const SQLINTEGER n = static_cast<SQLINTEGER>(p->vDiags.size());
        if (pValue != nullptr)
            std::memcpy(pValue, &n, sizeof n);
        return SQL_SUCCESS;
    }
    if (iField == SQL_DIAG_RETURNCODE) {
        const SQLRETURN r = p->vDiags.empty() ? SQL_SUCCESS : SQL_ERROR;
        if (pValue != nullptr)
            std::memcpy(pValue, &r, sizeof r);
        return SQL_SUCCESS;
    }
    if (iRecord < 1)
        return SQL_ERROR;
    if (static_cast<size_t>(iRecord) > p->vDiags.size())
        return SQL_NO_DATA;
    const Diag& d = p->vDiags[static_cast<size_t>(iRecord - 1)];
    switch (iField) {
    case SQL_DIAG_SQLSTATE:
        return Answer(p, QLXXlsUtf16(d.tState), pValue, iBytes, pLength, true);
    case SQL_DIAG_MESSAGE_TEXT:
        return Answer(p, d.tText, pValue, iBytes, pLength, true);
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
        // States beginning with IM, such as IM007, are defined by ODBC itself; the others are
        // credited to the ISO standard.
        return Answer(p, d.tState.rfind("IM", 0) == 0 ? u"ODBC 3.0" : u"ISO 9075", pValue, iBytes, pLength, true);
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
        return Answer(p, u"", pValue, iBytes, pLength, true);
    case SQL_DIAG_NATIVE: {
        const SQLINTEGER n = 0;
        if (pValue != nullptr)
            std::memcpy(pValue, &n, sizeof n);
        return SQL_SUCCESS;
    }
    default:
        return SQL_ERROR;
    }
}

} // extern "C"
