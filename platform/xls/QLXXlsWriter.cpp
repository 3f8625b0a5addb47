/*
 * Turns a workbook read by QLXXlsBook into editable sheets and writes such sheets as the bytes of
 * an ".xlsx" package. From copies values and looks cell by cell into maps keyed by row and column,
 * which the edit methods change in place. Xlsx turns each sheet into XML, and while doing so
 * collects the distinct looks in one Styles object shared by the sheets. The styles part is
 * therefore built after the sheets, when the numbering of looks is complete. Zip then packs the
 * finished parts in memory, so nothing touches the file system.
 */
#include "platform/xls/QLXXlsWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// XML text: the five markup characters escaped, control characters other
// than tab and line feed dropped (XML 1.0 cannot carry them).
std::string XmlText(const std::u16string& rText)
{
    std::string s;
    // Works on UTF-8 bytes: bytes of multi-byte characters are 0x80 or more, so they never match a
    // markup character and pass through unchanged.
    for (char c : QLXXlsUtf8(rText)) {
        switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        // An XML parser turns a bare carriage return into a line feed when it reads the text, so
        // it is written as a character reference to survive.
        case '\r': s += "&#13;"; break;
        default:
            // Without the cast, a signed char would make the bytes from 0x80 up negative, and
            // non-ASCII letters would be dropped as control characters.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                s += c;
        }
    }
    return s;
}

// Seventeen significant digits are enough for a double to read back as the same value, at the
// price of long forms: 0.1 becomes 0.10000000000000001.
std::string Number(double d)
{
    char a[40];
    std::snprintf(a, sizeof(a), "%.17g", d);
    return a;
}

// Gives eight digits, not six: the format expects alpha first, so an opaque FF precedes the
// colour. 0xFFCC00 becomes "FFFFCC00".
std::string Hex6(uint32_t iRgb)
{
    char a[16];
    std::snprintf(a, sizeof(a), "FF%06X", static_cast<unsigned>(iRgb & 0xFFFFFF));
    return a;
}

// Zip fields are little-endian; writing byte by byte keeps the result independent of the host's
// byte order. 0x0102 is written as 02 01.
void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A zip archive of deflated entries, as Office Open XML packages are.
class Zip {
public:
    // Compresses one part in a single call, appends it to the file bytes and records it in the
    // directory. Nothing is appended until compression has succeeded, so a throw leaves the
    // archive as it was.
    void Add(const std::string& rName, const std::string& rData)
    {
        z_stream z{};
        // Negative window bits ask zlib for a raw deflate stream without its own header and
        // checksum, which is what a zip entry holds.
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw QLXXlsError("the compressor could not start");
        // deflateBound needs the initialised stream, hence its place after deflateInit2. A buffer
        // of this size lets one deflate call with Z_FINISH reach the end.
        std::string sPacked(deflateBound(&z, static_cast<uLong>(rData.size())) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rData.data()));
        z.avail_in = static_cast<uInt>(rData.size());
        z.next_out = reinterpret_cast<Bytef*>(sPacked.data());
        z.avail_out = static_cast<uInt>(sPacked.size());
        const int r = deflate(&z, Z_FINISH);
        const size_t n = z.total_out;
        // Released before the result is tested, so that the throw below does not leak zlib's
        // state.
        deflateEnd(&z);
        if (r != Z_STREAM_END)
            throw QLXXlsError("the compressor failed");
        sPacked.resize(n);
        // The checksum covers the uncompressed bytes, as zip readers check it after unpacking.
        const uint32_t iCrc = static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(rData.data()), static_cast<uInt>(rData.size())));

        // Taken before the entry is appended: the directory must point at the start of the local
        // header.
        const uint32_t iOffset = static_cast<uint32_t>(sFile.size());
        // These fields, from the version needed to the extra field's length, appear in the same
        // order in the local header and in the directory entry, so they are built once and used in
        // both.
        std::string h;
        Put16(h, 20);      // version needed
        Put16(h, 0);       // flags
        Put16(h, 8);       // deflated
        Put16(h, 0);       // time
        // The day is in the low five bits and the month above them, with years counted from 1980:
        // (1 << 5) | 1 = 0x21. A fixed date keeps the time of writing out of the output.
        Put16(h, 0x21);    // date: 1 January 1980
        Put32(h, iCrc);
        Put32(h, static_cast<uint32_t>(sPacked.size()));
        Put32(h, static_cast<uint32_t>(rData.size()));
        Put16(h, static_cast<uint32_t>(rName.size()));
        Put16(h, 0);       // extra field
        sFile += "PK\x03\x04";
        sFile += h + rName + sPacked;

        sDirectory += "PK\x01\x02";
        Put16(sDirectory, 20); // made by
        sDirectory += h;
        Put16(sDirectory, 0);  // comment
        Put16(sDirectory, 0);  // disk
        Put16(sDirectory, 0);  // internal attributes
        Put32(sDirectory, 0);  // external attributes
        Put32(sDirectory, iOffset);
        sDirectory += rName;
        iEntries++;
    }

    std::string Finish()
    {
        // Joins the entries, the directory and the end record. It works on a copy, so the members
        // stay unchanged.
        std::string s = sFile;
        // The directory starts where the entries end, so the size so far is its offset in the
        // file.
        const uint32_t iDirectory = static_cast<uint32_t>(s.size());
        s += sDirectory;
        s += "PK\x05\x06";
        // Two disk numbers, both 0 for an archive in one piece; for the same reason the entry
        // count follows twice, for this disk and in total.
        Put16(s, 0);
        Put16(s, 0);
        Put16(s, iEntries);
        Put16(s, iEntries);
        Put32(s, static_cast<uint32_t>(sDirectory.size()));
        Put32(s, iDirectory);
        Put16(s, 0);
        return s;
    }

private:
    // Local headers, each followed by its name and packed data, in the order of the Add calls.
    std::string sFile;
    // Grows in step with sFile and is placed after it by Finish.
    std::string sDirectory;
    uint32_t iEntries = 0;
};

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The distinct looks of a workbook, numbered as the cell formats of its styles part.
class Styles {
public:
    // Takes index 0 for the default look, the one a cell without a style attribute has. CellXml
    // relies on this when it leaves the attribute out.
    Styles() { Index(QLXXlsFormat{}); }

    // Returns the number of a look, adding it when it is new. Equal looks share a number, and
    // numbers already given never change, so sheets can be written while the table still grows.
    uint32_t Index(const QLXXlsFormat& r)
    {
        auto it = mIndex.find(r);
        if (it != mIndex.end())
            return it->second;
        const uint32_t i = static_cast<uint32_t>(vFormats.size());
        vFormats.push_back(r);
        mIndex.emplace(r, i);
        return i;
    }

    // One font, one fill and one cell format are written per look, so a look's index is also its
    // font's. Looks added after this call would be missing from the result. The order of the
    // sections is set by the schema.
    std::string Xml() const
    {
        std::string s = kXmlHead;
        s += std::string("<styleSheet xmlns=\"") + kMain + "\">";
        s += "<fonts count=\"" + std::to_string(vFormats.size()) + "\">";
        for (const QLXXlsFormat& f : vFormats) {
            s += "<font>";
            if (f.bBold)
                s += "<b/>";
            s += "<sz val=\"" + Number(f.dSize) + "\"/><name val=\"" + XmlText(f.tFont) + "\"/></font>";
        }
        s += "</fonts>";
        // Fills 0 and 1 are the ones every workbook has; a cell format's fill is 2 + its index.
        s += "<fills count=\"" + std::to_string(vFormats.size() + 2) + "\">";
        s += "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
        // An unfilled look still gets a placeholder, which keeps the rule of 2 + index. With look
        // 0 plain and look 1 filled, the fills are none, gray125, none, solid, and look 1 uses
        // fill 3.
        for (const QLXXlsFormat& f : vFormats) {
            if (f.bFilled)
                s += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + Hex6(f.iFillRgb) +
                     "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
            else
                s += "<fill><patternFill patternType=\"none\"/></fill>";
        }
        s += "</fills>";
        s += "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>";
        s += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
        s += "<cellXfs count=\"" + std::to_string(vFormats.size()) + "\">";
        for (size_t i = 0; i < vFormats.size(); i++) {
            const std::string sFill = vFormats[i].bFilled ? std::to_string(i + 2) : std::string("0");
            s += "<xf numFmtId=\"0\" fontId=\"" + std::to_string(i) + "\" fillId=\"" + sFill +
                 "\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/>";
        }
        s += "</cellXfs>";
        s += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
        s += "</styleSheet>";
        return s;
    }

private:
    // In order of index; mIndex holds the same looks for the search and must be extended together
    // with it.
    std::vector<QLXXlsFormat> vFormats;
    std::map<QLXXlsFormat, uint32_t> mIndex;
};

// Pairs of a one-character string holding the BIFF error code and the text that is written for it.
const char* const kErrors[][2] = {{"\x00", "#NULL!"}, {"\x07", "#DIV/0!"}, {"\x0F", "#VALUE!"}, {"\x17", "#REF!"},
                                  {"\x1D", "#NAME?"}, {"\x24", "#NUM!"},  {"\x2A", "#N/A"}};

// The reference counts rows from 1, so row 0, column 26 gives "AA1". An empty cell is still
// written, as it may carry a look.
std::string CellXml(uint32_t iRow, uint32_t iColumn, const QLXXlsEditCell& rCell, uint32_t iStyle)
{
    std::string s = "<c r=\"" + QLXXlsColumnLetters(iColumn) + std::to_string(iRow + 1) + "\"";
    if (iStyle != 0)
        s += " s=\"" + std::to_string(iStyle) + "\"";
    const QLXXlsValue& v = rCell.oValue;
    switch (v.eKind) {
    case QLXXlsKind::Empty:
        return s + "/>";
    case QLXXlsKind::Number:
        return s + "><v>" + Number(v.dNumber) + "</v></c>";
    case QLXXlsKind::Boolean:
        return s + " t=\"b\"><v>" + (v.bBoolean ? "1" : "0") + "</v></c>";
    case QLXXlsKind::Error: {
        // Stands for codes that the table does not list.
        std::string sText = "#N/A";
        for (const auto& e : kErrors)
            if (static_cast<uint8_t>(e[0][0]) == v.iError)
                sText = e[1];
        return s + " t=\"e\"><v>" + sText + "</v></c>";
    }
    case QLXXlsKind::Text:
        break;
    }
    // The text is put in the cell itself, so the package needs no shared strings part. The
    // preserve attribute keeps leading and trailing spaces.
    return s + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + XmlText(v.tText) + "</t></is></c>";
}

// Writes one sheet and registers the looks it meets in rStyles, so it must run before Styles::Xml.
std::string SheetXml(const QLXXlsEditSheet& rSheet, Styles& rStyles)
{
    std::string s = kXmlHead;
    s += std::string("<worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheetData>";
    // A row may have cells, a format or both. The two key lists are merged, sorted and freed of
    // duplicates, because rows must appear once and in ascending order. Cells in rows 0 and 3 with
    // formats on rows 3 and 5 give 0, 3, 5.
    std::vector<uint32_t> vRows;
    for (const auto& [iRow, m] : rSheet.mCells)
        vRows.push_back(iRow);
    for (const auto& [iRow, f] : rSheet.mRowFormats)
        vRows.push_back(iRow);
    std::sort(vRows.begin(), vRows.end());
    vRows.erase(std::unique(vRows.begin(), vRows.end()), vRows.end());
    for (uint32_t iRow : vRows) {
        s += "<row r=\"" + std::to_string(iRow + 1) + "\"";
        auto itFormat = rSheet.mRowFormats.find(iRow);
        // customFormat tells the program to apply the row's style, which also covers the columns
        // without a cell record.
        if (itFormat != rSheet.mRowFormats.end())
            s += " s=\"" + std::to_string(rStyles.Index(itFormat->second)) + "\" customFormat=\"1\"";
        s += ">";
        auto itCells = rSheet.mCells.find(iRow);
        if (itCells != rSheet.mCells.end())
            for (const auto& [iColumn, c] : itCells->second)
                s += CellXml(iRow, iColumn, c, rStyles.Index(c.oFormat));
        s += "</row>";
    }
    s += "</sheetData></worksheet>";
    return s;
}

} // namespace

// Letters are digits of base 26 without a zero, which is why n drops by one before each division.
// For column 27, n = 28: 27 % 26 = 1 gives "B", then n = 1 gives "A" in front, so "AB".
std::string QLXXlsColumnLetters(uint32_t iColumn)
{
    std::string s;
    // Widened first, so that adding one to the largest 32-bit column does not wrap to 0.
    uint64_t n = static_cast<uint64_t>(iColumn) + 1;
    while (n > 0) {
        n--;
        s.insert(s.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return s;
}

// Creates what is missing, so use ValueAt or FormatAt for a mere look. The reference stays valid
// while other cells are added, since map elements do not move.
QLXXlsEditCell& QLXXlsEditSheet::Cell(uint32_t iRow, uint32_t iColumn)
{
    auto& mRow = mCells[iRow];
    auto it = mRow.find(iColumn);
    if (it != mRow.end())
        return it->second;
    // The row's format is copied into the cell, which from then on has its own look.
    QLXXlsEditCell c;
    auto itFormat = mRowFormats.find(iRow);
    if (itFormat != mRowFormats.end())
        c.oFormat = itFormat->second;
    return mRow.emplace(iColumn, c).first->second;
}

// Leaves the maps unchanged, as find does not insert. A cell's own look wins even when it equals
// the default.
QLXXlsFormat QLXXlsEditSheet::FormatAt(uint32_t iRow, uint32_t iColumn) const
{
    auto itRow = mCells.find(iRow);
    if (itRow != mCells.end()) {
        auto it = itRow->second.find(iColumn);
        if (it != itRow->second.end())
            return it->second.oFormat;
    }
    auto itFormat = mRowFormats.find(iRow);
    return itFormat != mRowFormats.end() ? itFormat->second : QLXXlsFormat{};
}

// A missing cell gives a value of kind Empty, the same as a cell that holds only a format.
QLXXlsValue QLXXlsEditSheet::ValueAt(uint32_t iRow, uint32_t iColumn) const
{
    auto itRow = mCells.find(iRow);
    if (itRow != mCells.end()) {
        auto it = itRow->second.find(iColumn);
        if (it != itRow->second.end())
            return it->second.oValue;
    }
    return QLXXlsValue{};
}

// Existing cells carry their own looks, which FormatAt prefers, so they are overwritten too; cells
// made later take the row's entry through Cell.
void QLXXlsEditSheet::SetRowFormat(uint32_t iRow, const QLXXlsFormat& rFormat)
{
    mRowFormats[iRow] = rFormat;
    auto itRow = mCells.find(iRow);
    if (itRow != mCells.end())
        for (auto& [iColumn, c] : itRow->second)
            c.oFormat = rFormat;
}

// Map keys cannot be changed in place, so both maps are rebuilt with the later keys lowered by
// one. Deleting row 2 from rows 1, 2 and 5 leaves rows 1 and 4. A row number without an entry
// still moves the rows below it.
void QLXXlsEditSheet::DeleteRow(uint32_t iRow)
{
    std::map<uint32_t, std::map<uint32_t, QLXXlsEditCell>> mMoved;
    // The row equal to iRow matches neither branch and is dropped with the old map.
    for (auto& [i, m] : mCells)
        if (i < iRow)
            mMoved.emplace(i, std::move(m));
        else if (i > iRow)
            mMoved.emplace(i - 1, std::move(m));
    mCells = std::move(mMoved);
    std::map<uint32_t, QLXXlsFormat> mFormats;
    for (auto& [i, f] : mRowFormats)
        if (i < iRow)
            mFormats.emplace(i, f);
        else if (i > iRow)
            mFormats.emplace(i - 1, f);
    mRowFormats = std::move(mFormats);
}

// A row with only a format counts as used, while an entry whose cell map is empty does not.
uint32_t QLXXlsEditSheet::UsedRows() const noexcept
{
    uint32_t n = 0;
    for (const auto& [i, m] : mCells)
        if (!m.empty())
            n = std::max(n, i + 1);
    // The map is ordered, so its last key is the highest formatted row.
    if (!mRowFormats.empty())
        n = std::max(n, mRowFormats.rbegin()->first + 1);
    return n;
}

// Row formats have no column and so do not count here: a sheet with formatted rows but no cells
// gives 0.
uint32_t QLXXlsEditSheet::UsedColumns() const noexcept
{
    uint32_t n = 0;
    for (const auto& [i, m] : mCells)
        if (!m.empty())
            n = std::max(n, m.rbegin()->first + 1);
    return n;
}

// Palette index i is kept in slot i - 8. From overwrites the slots by position and needs all 56 to
// exist.
QLXXlsWorkbook::QLXXlsWorkbook()
{
    for (uint16_t i = 8; i < 64; i++)
        vPalette.push_back(QLXXlsDefaultRgb(i));
}

// Visits the full rectangle of rows and columns, including positions without a record, for which
// the reader returns an empty cell.
QLXXlsWorkbook QLXXlsWorkbook::From(const QLXXlsBook& rBook)
{
    QLXXlsWorkbook w;
    for (uint16_t i = 8; i < 64; i++)
        w.vPalette[i - 8] = rBook.Rgb(i);
    for (const QLXXlsSheet& rSheet : rBook.Sheets()) {
        QLXXlsEditSheet s;
        s.tName = rSheet.Name();
        for (uint32_t iRow = 0; iRow < rSheet.Rows(); iRow++)
            for (uint32_t iColumn = 0; iColumn < rSheet.Columns(); iColumn++) {
                const QLXXlsCell& c = rSheet.At(iRow, iColumn);
                const QLXXlsFont& f = rBook.FontOf(c);
                const QLXXlsStyle& st = rBook.StyleOf(c);
                QLXXlsEditCell e;
                e.oValue.eKind = c.eKind;
                e.oValue.dNumber = c.dNumber;
                e.oValue.bBoolean = c.bBoolean;
                e.oValue.iError = c.iError;
                e.oValue.tText = c.tText;
                // A nameless font gets the default look's name, so it can compare equal to that
                // look.
                e.oFormat.tFont = f.tName.empty() ? u"Arial" : f.tName;
                e.oFormat.bBold = f.Bold();
                // Heights are in twentieths of a point: 200 becomes 10.0, the default size.
                e.oFormat.dSize = f.iHeight / 20.0;
                // Hatch patterns count as filled too and become solid in their foreground colour.
                e.oFormat.bFilled = st.iFillPattern != 0;
                // Unfilled cells get the default's white; a differing unused colour would make
                // equal looks compare as different.
                e.oFormat.iFillRgb = e.oFormat.bFilled ? rBook.Rgb(st.iFillColor) : 0xFFFFFF;
                // Drops blanks that look like a new cell, which keeps the maps small. If the font
                // of style 0 is not 10-point Arial, its blanks are kept, because otherwise they
                // would change their look.
                if (c.eKind == QLXXlsKind::Empty && e.oFormat == QLXXlsFormat{} && c.iStyle == 0)
                    continue;
                s.mCells[iRow][iColumn] = e;
            }
        w.vSheets.push_back(std::move(s));
    }
    return w;
}

// Builds the parts as strings and packs them. Part names, content types and relationship targets
// must agree, or a program opening the package cannot find its sheets.
std::string QLXXlsWorkbook::Xlsx() const
{
    if (vSheets.empty())
        throw QLXXlsError("a workbook needs a sheet");
    Styles styles;
    std::vector<std::string> vSheetXml;
    // Run before styles.Xml() below, since this loop assigns the style numbers.
    for (const QLXXlsEditSheet& s : vSheets)
        vSheetXml.push_back(SheetXml(s, styles));

    std::string sTypes = kXmlHead;
    sTypes += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/styles.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (size_t i = 0; i < vSheets.size(); i++)
        sTypes += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
                  ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    sTypes += "</Types>";

    std::string sRels = kXmlHead;
    sRels += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

    std::string sBook = kXmlHead;
    sBook += std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>";
    std::string sBookRels = kXmlHead;
    sBookRels += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Sheet i gets the same number n = i + 1 in its sheetId, relationship and file name, which
    // links its name to its part.
    for (size_t i = 0; i < vSheets.size(); i++) {
        const std::string n = std::to_string(i + 1);
        sBook += "<sheet name=\"" + XmlText(vSheets[i].tName) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        sBookRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n +
                     ".xml\"/>";
    }
    sBook += "</sheets></workbook>";
    // Takes the first number after the sheets: with two sheets, these are rId1 and rId2 and the
    // styles are rId3.
    sBookRels += "<Relationship Id=\"rId" + std::to_string(vSheets.size() + 1) + "\" Type=\"" + kRel +
                 "/styles\" Target=\"styles.xml\"/></Relationships>";

    Zip zip;
    zip.Add("[Content_Types].xml", sTypes);
    zip.Add("_rels/.rels", sRels);
    zip.Add("xl/workbook.xml", sBook);
    zip.Add("xl/_rels/workbook.xml.rels", sBookRels);
    zip.Add("xl/styles.xml", styles.Xml());
    for (size_t i = 0; i < vSheetXml.size(); i++)
        zip.Add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", vSheetXml[i]);
    return zip.Finish();
}
