// Excel 97 workbooks: the compound file's streams, then the BIFF8 records of
// the workbook globals (sheets, shared strings, fonts, formats, palette) and
// of each worksheet (cells).  Every length read from the file is checked
// against the bytes that are there.
#include "platform/xls/QLXXlsBook.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Reads a little-endian 16-bit value, low byte first: the bytes 00 06 give 0x0600. The casts to
// unsigned char keep bytes of 0x80 and above from being sign-extended into the high half. A value
// that would cross the end of s throws, so callers can pass offsets taken from the file.
uint16_t U16(const std::string& s, size_t i)
{
    if (i + 2 > s.size())
        throw QLXXlsError("workbook: record ends early");
    return static_cast<uint16_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8);
}

// Built from two U16 reads, which also do the bounds checking: either half past the end throws.
uint32_t U32(const std::string& s, size_t i)
{
    return static_cast<uint32_t>(U16(s, i)) | static_cast<uint32_t>(U16(s, i + 2)) << 16;
}

// The eight bytes are first put together as an integer value and then copied bit for bit, so the
// result does not depend on the byte order or alignment of the host.
double F64(const std::string& s, size_t i)
{
    if (i + 8 > s.size())
        throw QLXXlsError("workbook: record ends early");
    uint64_t u = static_cast<uint64_t>(U32(s, i)) | static_cast<uint64_t>(U32(s, i + 4)) << 32;
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// --- compound file ---------------------------------------------------------

constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
// Highest number that can name a real sector. Larger values are markers such as "free" or "end of
// chain"; loops over sector numbers skip them or stop there.
constexpr uint32_t kMaxSector = 0xFFFFFFFAu;

// Gives access to the named streams of a compound file held in memory. The constructor loads the
// sector tables, the directory and the mini stream; Stream then only follows chains. It keeps a
// reference to the file's bytes, so the string passed in must outlive the object.
class Compound {
public:
    // The order of the steps matters: the list of table sectors gives vFat, vFat is needed to
    // follow the directory's chain, and the directory's first entry leads to the mini stream.
    // Broken input throws, so a constructed object has its tables loaded.
    explicit Compound(const std::string& rFile) : f(rFile)
    {
        static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        // The 512-byte minimum covers the header reads below: the last of the 109 entries ends at
        // 0x4C + 4 * 109 = 512.
        if (f.size() < 512 || std::memcmp(f.data(), kSignature, 8) != 0)
            throw QLXXlsError("not an Excel 97 workbook (no compound file signature)");
        const uint16_t iShift = U16(f, 0x1E);
        const uint16_t iMiniShift = U16(f, 0x20);
        // The shifts are exponents, checked before they are used: 9 gives sectors of 512 bytes, 6
        // gives mini sectors of 64. The limits keep the shift defined and the sector large enough
        // to hold table entries, and a mini sector must be smaller than a sector.
        if (iShift < 7 || iShift > 16 || iMiniShift >= iShift)
            throw QLXXlsError("compound file: bad sector size");
        iSector = size_t{1} << iShift;
        iMini = size_t{1} << iMiniShift;
        iCutoff = U32(f, 0x38);
        // The sector table's sectors: 109 in the header, the rest in a chain of DIFAT sectors.
        std::vector<uint32_t> vFatSectors;
        for (size_t i = 0; i < 109; i++) {
            const uint32_t u = U32(f, 0x4C + 4 * i);
            if (u <= kMaxSector)
                vFatSectors.push_back(u);
        }
        uint32_t uDifat = U32(f, 0x44);
        // Sector numbers already visited. A chain that came back to one of them would otherwise
        // add entries forever.
        std::set<uint32_t> seen;
        while (uDifat <= kMaxSector) {
            if (!seen.insert(uDifat).second)
                throw QLXXlsError("compound file: the sector table's chain loops");
            const std::string s = SectorBytes(uDifat);
            // The last four bytes of such a sector hold the number of the next one, so a 512-byte
            // sector lists 512 / 4 - 1 = 127 table sectors.
            const size_t n = iSector / 4 - 1;
            for (size_t i = 0; i < n; i++) {
                const uint32_t u = U32(s, 4 * i);
                if (u <= kMaxSector)
                    vFatSectors.push_back(u);
            }
            uDifat = U32(s, 4 * n);
        }
        // The sectors are joined in list order, because the position of an entry in vFat is the
        // number of the sector it describes. The loop bound accepts a sector that is cut short at
        // the end of the file.
        for (uint32_t u : vFatSectors) {
            const std::string s = SectorBytes(u);
            for (size_t i = 0; i + 4 <= s.size(); i += 4)
                vFat.push_back(U32(s, i));
        }
        // The directory is an array of 128-byte entries with the root entry first, so the root's
        // fields can be read below at their plain offsets 0x74 (start sector) and 0x78 (size).
        vDirectory = Chain(U32(f, 0x30), vFat, nullptr, iSector);
        if (vDirectory.size() < 128)
            throw QLXXlsError("compound file: no directory");
        // The root entry holds the mini stream; its sector table is a chain of its own.
        vMiniFat.clear();
        const std::string sMiniFat = Chain(U32(f, 0x3C), vFat, nullptr, iSector);
        for (size_t i = 0; i + 4 <= sMiniFat.size(); i += 4)
            vMiniFat.push_back(U32(sMiniFat, i));
        sMiniStream = Chain(U32(vDirectory, 0x74), vFat, nullptr, iSector);
        // A chain yields whole sectors; this cuts off the padding after the root entry's size. The
        // minimum keeps resize from growing the string when the chain is shorter than that size.
        sMiniStream.resize(std::min<size_t>(sMiniStream.size(), U32(vDirectory, 0x78)));
    }

    // Searches the directory entries in storage order, not as a tree, and returns the first stream
    // whose name matches. The result is empty both when no such stream exists and when it has no
    // bytes, so callers cannot tell the two apart.
    std::string Stream(const std::u16string& rName) const
    {
        for (size_t at = 0; at + 128 <= vDirectory.size(); at += 128) {
            const uint16_t iNameBytes = U16(vDirectory, at + 0x40);
            const uint8_t iType = static_cast<uint8_t>(vDirectory[at + 0x42]);
            // Type 2 marks a stream; storages, the root and unused entries are passed over. The
            // name field has 64 bytes and its length counts the closing zero, so 2 is the least a
            // name can have.
            if (iType != 2 || iNameBytes < 2 || iNameBytes > 64)
                continue;
            std::u16string tName;
            // Stops before the closing zero: "Workbook" is stored with a length of 18 bytes, and
            // the loop reads the 8 characters at offsets 0 to 14.
            for (size_t i = 0; i + 2 < iNameBytes; i += 2)
                tName += static_cast<char16_t>(U16(vDirectory, at + i));
            if (!SameName(tName, rName))
                continue;
            const uint32_t uStart = U32(vDirectory, at + 0x74);
            const uint32_t uSize = U32(vDirectory, at + 0x78);
            // Streams below the cutoff live in mini sectors inside the mini stream, larger ones in
            // sectors of the file. The start number means something different in each case, so
            // table, data and sector size have to be switched together.
            std::string s = uSize < iCutoff ? Chain(uStart, vMiniFat, &sMiniStream, iMini) : Chain(uStart, vFat, nullptr, iSector);
            if (s.size() < uSize)
                throw QLXXlsError("compound file: a stream is shorter than its directory entry says");
            // Drops the unused tail of the last sector. The check above makes sure this only
            // shortens the string and never pads it with zeros.
            s.resize(uSize);
            return s;
        }
        return std::string();
    }

private:
    // Compares without regard to case, but folds only A to Z; other letters must match exactly.
    static bool SameName(const std::u16string& a, const std::u16string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i++) {
            auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
            if (lower(a[i]) != lower(b[i]))
                return false;
        }
        return true;
    }

    // Returns one sector's bytes. The result can be shorter than iSector for a sector at the end
    // of the file, so callers have to go by its size or use the checked readers.
    std::string SectorBytes(uint32_t u) const
    {
        // The header takes up the first sector's space, so sector 0 begins one sector in: with
        // 512-byte sectors, sector 2 starts at 3 * 512 = 1536.
        const size_t at = (static_cast<size_t>(u) + 1) * iSector;
        if (at + iSector > f.size()) {
            // the last sector may be cut short in files that end early
            if (at >= f.size())
                throw QLXXlsError("compound file: sector past the end of the file");
            return f.substr(at);
        }
        return f.substr(at, iSector);
    }

    // The chain from uStart in a sector table: big sectors of the file, or
    // mini sectors of the mini stream.
    std::string Chain(uint32_t uStart, const std::vector<uint32_t>& vTable, const std::string* pMini, size_t iSize) const
    {
        std::string s;
        size_t iSteps = 0;
        // Any marker value ends the chain, not just the regular end mark. An empty stream whose
        // start is a marker therefore gives an empty string.
        for (uint32_t u = uStart; u != kEndOfChain && u <= kMaxSector;) {
            // A chain without a loop visits each table entry at most once, so more steps than
            // entries proves a loop. The first test guards the lookup vTable[u] at the end of the
            // body.
            if (u >= vTable.size() || ++iSteps > vTable.size())
                throw QLXXlsError("compound file: broken sector chain");
            if (pMini != nullptr) {
                const size_t at = static_cast<size_t>(u) * iSize;
                if (at + iSize > pMini->size())
                    throw QLXXlsError("compound file: mini sector past the mini stream");
                s.append(*pMini, at, iSize);
            } else {
                s += SectorBytes(u);
            }
            u = vTable[u];
        }
        return s;
    }

    // Not owned; SectorBytes reads from it on each call.
    const std::string& f;
    size_t iSector = 512;
    size_t iMini = 64;
    // Size in bytes from which a stream is kept in big sectors; replaced by the header's value.
    uint32_t iCutoff = 4096;
    // Indexed by sector number; each entry holds the next sector of the same chain or a marker.
    std::vector<uint32_t> vFat;
    // The same kind of table as vFat, but for mini sectors.
    std::vector<uint32_t> vMiniFat;
    std::string vDirectory;
    std::string sMiniStream;
};

// --- BIFF8 records -----------------------------------------------------------

enum : uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFont = 0x0031,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kPalette = 0x0092,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kBof = 0x0809,
};

// One record with the data of the CONTINUE records that follow it, and where
// each of those began: a text that runs over such a border starts again with
// its option byte.
struct Record {
    uint16_t iType = 0;
    std::string s;
    // Offsets into s at which a CONTINUE record's data begins, in rising order. A record of 8224
    // bytes followed by one CONTINUE has the single border 8224.
    std::vector<size_t> vBorders;
};

// Walks the records of a stream from a given offset. Each has a four-byte head, type and length,
// followed by its data. The stream is held by reference and must outlive the reader.
class Records {
public:
    Records(const std::string& rStream, size_t iAt) : r(rStream), i(iAt) {}

    // Fills rRecord with the next record and returns false when fewer than four bytes are left.
    // The CONTINUE records are taken in here for whatever type they follow. The caller's Record is
    // reused, so all of its fields are set anew on each call.
    bool Next(Record& rRecord)
    {
        if (i + 4 > r.size())
            return false;
        // The type has to be read before Body, which moves i on to the next record.
        rRecord.iType = U16(r, i);
        rRecord.s = Body();
        rRecord.vBorders.clear();
        while (i + 4 <= r.size() && U16(r, i) == kContinue) {
            // The size before appending is the offset at which the new piece will start.
            rRecord.vBorders.push_back(rRecord.s.size());
            rRecord.s += Body();
        }
        return true;
    }

private:
    // Returns the data of the record at i and steps past it. The caller must have made sure that
    // the four-byte head is there; the length in it is checked here.
    std::string Body()
    {
        const size_t n = U16(r, i + 2);
        if (i + 4 + n > r.size())
            throw QLXXlsError("workbook: a record runs past the end of its stream");
        std::string s = r.substr(i + 4, n);
        i += 4 + n;
        return s;
    }

    const std::string& r;
    // Offset of the head of the next record to read.
    size_t i;
};

// Reads the texts of a record: a character count, an option byte (high bytes,
// rich-text runs, phonetic block), the characters (which may continue after a
// border with a new option byte) and the blocks that follow them.
class TextReader {
public:
    explicit TextReader(const Record& rRecord, size_t iAt = 0) : rec(rRecord), i(iAt) {}

    // Reads one text and leaves i behind its trailing blocks, so that repeated calls read texts
    // stored back to back. bLongCount selects a 16-bit character count instead of an 8-bit one.
    std::u16string Read(bool bLongCount)
    {
        const size_t iStart = i;
        // The head is read strictly in file order: count, options, then the two optional block
        // sizes, which exist only if their option bits are set.
        const size_t n = bLongCount ? U16(rec.s, Advance(2)) : Byte();
        const uint8_t iOptions = Byte();
        bool bWide = (iOptions & 0x01) != 0;
        const size_t iRuns = (iOptions & 0x08) != 0 ? U16(rec.s, Advance(2)) : 0;
        const size_t iPhonetic = (iOptions & 0x04) != 0 ? U32(rec.s, Advance(4)) : 0;
        std::u16string t;
        t.reserve(n);
        while (t.size() < n) {
            if (i >= rec.s.size())
                throw QLXXlsError("workbook: a text runs past its record");
            // The width can change in the middle of a text, since each piece after a border brings
            // its own option byte. Without this step that byte would be taken for a character and
            // the rest of the text would shift.
            if (AtBorder() && i != iStart)
                bWide = (Byte() & 0x01) != 0;
            if (bWide)
                t += static_cast<char16_t>(U16(rec.s, Advance(2)));
            else
                t += static_cast<char16_t>(static_cast<unsigned char>(rec.s[Advance(1)]));
        }
        // Formatting runs take four bytes each. Both blocks are passed over unread, but they must
        // be skipped or the next text would start inside them.
        Skip(4 * iRuns + iPhonetic);
        return t;
    }
    size_t Position() const noexcept { return i; }

private:
    bool AtBorder() const
    {
        for (size_t b : rec.vBorders)
            if (b == i)
                return true;
        return false;
    }
    uint8_t Byte()
    {
        if (i >= rec.s.size())
            throw QLXXlsError("workbook: a text runs past its record");
        return static_cast<uint8_t>(rec.s[i++]);
    }
    // Claims n bytes and returns where they begin, so that the call can serve as the offset
    // argument of U16 or U32. It throws when the bytes run past the record.
    size_t Advance(size_t n)
    {
        const size_t at = i;
        i += n;
        if (i > rec.s.size())
            throw QLXXlsError("workbook: a text runs past its record");
        return at;
    }
    // Stops at the record's end instead of throwing: the text itself is already complete when the
    // blocks after it are cut short.
    void Skip(size_t n)
    {
        i = std::min(rec.s.size(), i + n);
    }

    const Record& rec;
    size_t i;
};

// Decodes a number packed into 32 bits. Bit 1 says that the upper 30 bits are a signed integer,
// otherwise they are the top bits of a double; bit 0 asks for division by 100. For example 0x1EF
// has both bits set and 0x1EF >> 2 = 123, giving 1.23, while 0x3FF00000 gives 1.0.
double RkNumber(uint32_t u)
{
    double d;
    if ((u & 0x02) != 0) {
        d = static_cast<double>(static_cast<int32_t>(u) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(u & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (u & 0x01) != 0 ? d / 100.0 : d;
}

// Excel 97's palette, indices 8 to 63.
const uint32_t kDefaultPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080,
    0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
    0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF,
    0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00,
    0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399,
    0x333333};

// Folds A to Z only, for the sheet name comparison in Find.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

} // namespace

// Gives the cell's value as plain text; the cell's number format is not applied. Error codes
// become the names Excel shows for them, with #N/A for any code not listed.
std::u16string QLXXlsCell::Display() const
{
    switch (eKind) {
    case QLXXlsKind::Empty:
        return std::u16string();
    case QLXXlsKind::Text:
        return tText;
    case QLXXlsKind::Boolean:
        return bBoolean ? u"TRUE" : u"FALSE";
    case QLXXlsKind::Error:
        switch (iError) {
        case 0x00: return u"#NULL!";
        case 0x07: return u"#DIV/0!";
        case 0x0F: return u"#VALUE!";
        case 0x17: return u"#REF!";
        case 0x1D: return u"#NAME?";
        case 0x24: return u"#NUM!";
        default: return u"#N/A";
        }
    case QLXXlsKind::Number: {
        char a[40];
        // Whole numbers below 1e15 are written out in full and fit the buffer with ease. The rest
        // get 15 significant digits, so 0.1 + 0.2 shows as 0.3 and 1e20 as 1e+20. The finite test
        // sends infinities and NaN to the second form.
        if (std::isfinite(dNumber) && dNumber == std::floor(dNumber) && std::fabs(dNumber) < 1e15)
            std::snprintf(a, sizeof a, "%.0f", dNumber);
        else
            std::snprintf(a, sizeof a, "%.15g", dNumber);
        return QLXXlsUtf16(a);
    }
    }
    return std::u16string();
}

// Rows and columns are stored only as far as cells were set, so a position beyond them is not an
// error: it yields a shared empty cell.
const QLXXlsCell& QLXXlsSheet::At(uint32_t iRow, uint32_t iColumn) const noexcept
{
    static const QLXXlsCell kEmpty;
    if (iRow >= vRows.size() || iColumn >= vRows[iRow].size())
        return kEmpty;
    return vRows[iRow][iColumn];
}

// Returns a fresh cell at the position, growing the sheet as needed. The reference holds only
// until a later Set, which may resize the row or the list of rows and move the cells.
QLXXlsCell& QLXXlsSheet::Set(uint32_t iRow, uint32_t iColumn)
{
    // BIFF8 has 65536 rows and 256 columns
    if (iRow > 0xFFFF || iColumn > 0xFF)
        throw QLXXlsError("workbook: a cell lies outside the sheet");
    if (iRow >= vRows.size())
        vRows.resize(iRow + 1);
    std::vector<QLXXlsCell>& row = vRows[iRow];
    if (iColumn >= row.size())
        row.resize(iColumn + 1);
    iColumns = std::max(iColumns, iColumn + 1);
    // Resets the cell, so when a position occurs twice the later record wins and nothing of the
    // earlier value is left.
    row[iColumn] = QLXXlsCell();
    return row[iColumn];
}

QLXXlsBook QLXXlsBook::Open(const std::string& rPath)
{
    std::ifstream in(rPath, std::ios::binary);
    if (!in)
        throw QLXXlsError("cannot open the workbook '" + rPath + "'");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw QLXXlsError("cannot read the workbook '" + rPath + "'");
    return Read(bytes);
}

// The globals must be read first: they supply the stream position of each sheet and the shared
// strings that its cells refer to by index.
QLXXlsBook QLXXlsBook::Read(const std::string& rBytes)
{
    std::string stream = QLXXlsCompoundStream(rBytes, u"Workbook");
    if (stream.empty()) {
        // The older format keeps its workbook in a stream of another name; looking for it only
        // serves to give a more exact message.
        if (!QLXXlsCompoundStream(rBytes, u"Book").empty())
            throw QLXXlsError("the workbook is older than Excel 97 (BIFF5)");
        throw QLXXlsError("the compound file holds no workbook");
    }
    QLXXlsBook book;
    book.ReadGlobals(stream);
    for (QLXXlsSheet& rSheet : book.vSheets)
        book.ReadSheet(stream, rSheet);
    return book;
}

// Collects the tables that cells refer to by index. Fonts, styles and strings must therefore be
// stored in file order with no entry dropped. Types not listed are passed over.
void QLXXlsBook::ReadGlobals(const std::string& rStream)
{
    Records records(rStream, 0);
    Record r;
    if (!records.Next(r) || r.iType != kBof || U16(r.s, 0) != 0x0600)
        throw QLXXlsError("the workbook is not in the Excel 97 format (BIFF8)");
    // Set before the records are read, so that colours a PALETTE record does not replace keep
    // their default.
    vPalette.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
    while (records.Next(r) && r.iType != kEof) {
        switch (r.iType) {
        case kBoundSheet: {
            QLXXlsSheet sheet;
            sheet.iStreamPosition = U32(r.s, 0);
            // The low two bits hold the hidden state, and zero means visible. A record too short
            // to have this byte counts as hidden.
            sheet.bVisible = r.s.size() > 4 && (static_cast<uint8_t>(r.s[4]) & 0x03) == 0;
            const uint8_t iKind = r.s.size() > 5 ? static_cast<uint8_t>(r.s[5]) : 0;
            TextReader text(r, 6);
            sheet.tName = text.Read(false);
            // Only worksheets, kind 0, are kept; chart and macro sheets have no place in vSheets.
            if (iKind == 0)
                vSheets.push_back(std::move(sheet));
            break;
        }
        case kSst: {
            const uint32_t iUnique = U32(r.s, 4);
            TextReader text(r, 8);
            // Ends at the record's data even if the count promises more. No memory is reserved
            // from the count, so a huge value costs nothing; a cell naming a string that was not
            // there fails later in ReadSheet.
            for (uint32_t k = 0; k < iUnique && text.Position() < r.s.size(); k++)
                vStrings.push_back(text.Read(true));
            break;
        }
        case kFont: {
            QLXXlsFont font;
            font.iHeight = U16(r.s, 0);
            const uint16_t iFlags = U16(r.s, 2);
            font.bItalic = (iFlags & 0x02) != 0;
            font.bStrikeOut = (iFlags & 0x08) != 0;
            font.iColor = U16(r.s, 4);
            font.iWeight = U16(r.s, 6);
            font.iUnderline = r.s.size() > 10 ? static_cast<uint8_t>(r.s[10]) : 0;
            TextReader text(r, 14);
            font.tName = text.Read(false);
            vFonts.push_back(std::move(font));
            // index 4 does not exist: the fifth font record is font 5
            if (vFonts.size() == 4)
                vFonts.push_back(vFonts.front());
            break;
        }
        case kXf: {
            QLXXlsStyle style;
            style.iFont = U16(r.s, 0);
            style.iNumberFormat = U16(r.s, 2);
            // The pattern is the top six bits of the 32-bit field at offset 14.
            style.iFillPattern = static_cast<uint8_t>(U32(r.s, 14) >> 26);
            const uint16_t iColors = U16(r.s, 18);
            // Two seven-bit palette indices share this field: 0x20C0 splits into 0x40 = 64 for the
            // fill colour and 0x41 = 65 for the back colour.
            style.iFillColor = iColors & 0x7F;
            style.iFillBackColor = (iColors >> 7) & 0x7F;
            vStyles.push_back(style);
            break;
        }
        case kPalette: {
            const size_t n = U16(r.s, 0);
            for (size_t k = 0; k < n && k < vPalette.size(); k++) {
                // Entries are four bytes after the two-byte count: red, green, blue and one that
                // is not used. They are packed as 0xRRGGBB, like the default palette.
                const size_t at = 2 + 4 * k;
                if (at + 3 > r.s.size())
                    break;
                vPalette[k] = static_cast<uint32_t>(static_cast<unsigned char>(r.s[at])) << 16 |
                              static_cast<uint32_t>(static_cast<unsigned char>(r.s[at + 1])) << 8 |
                              static_cast<unsigned char>(r.s[at + 2]);
            }
            break;
        }
        default:
            break;
        }
    }
}

// Fills rSheet from the records between its BOF and EOF. It relies on vStrings being complete.
// Damaged records throw, while types without cell values are ignored.
void QLXXlsBook::ReadSheet(const std::string& rStream, QLXXlsSheet& rSheet)
{
    if (rSheet.iStreamPosition >= rStream.size())
        throw QLXXlsError("workbook: a sheet lies past the end of the stream");
    Records records(rStream, rSheet.iStreamPosition);
    Record r;
    if (!records.Next(r) || r.iType != kBof)
        throw QLXXlsError("workbook: a sheet does not begin with its BOF record");
    // Row, column and style index open every single-cell record in the same layout, so the value
    // starts at offset 6. Set has reset the cell, so the caller only adds kind and value.
    auto cell = [&](const Record& rec) -> QLXXlsCell& {
        QLXXlsCell& c = rSheet.Set(U16(rec.s, 0), U16(rec.s, 2));
        c.iStyle = U16(rec.s, 4);
        return c;
    };
    // A formula whose result is a text gives it in the STRING record that follows.
    QLXXlsCell* pFormulaText = nullptr;
    while (records.Next(r) && r.iType != kEof) {
        if (r.iType == kBof) {
            // an embedded chart: skip to its end
            while (records.Next(r) && r.iType != kEof) {
            }
            continue;
        }
        // The pointer leads into a row's storage, which the next Set may move. Dropping it at any
        // record other than STRING keeps it from being used after that.
        if (r.iType != kString)
            pFormulaText = nullptr;
        switch (r.iType) {
        case kNumber: {
            QLXXlsCell& c = cell(r);
            c.eKind = QLXXlsKind::Number;
            c.dNumber = F64(r.s, 6);
            break;
        }
        case kRk: {
            QLXXlsCell& c = cell(r);
            c.eKind = QLXXlsKind::Number;
            c.dNumber = RkNumber(U32(r.s, 6));
            break;
        }
        case kMulRk:
        case kMulBlank: {
            const uint16_t iRow = U16(r.s, 0);
            const uint16_t iFirst = U16(r.s, 2);
            const size_t iStep = r.iType == kMulRk ? 6 : 2;
            // Keeps the subtraction below from wrapping around for a record of 4 or 5 bytes, which
            // passes the two reads above.
            if (r.s.size() < 6)
                throw QLXXlsError("workbook: record ends early");
            // The 6 bytes are row and first column in front and last column at the end. Three RK
            // cells make 6 + 3 * 6 = 24 bytes, so n = 18 / 6 = 3; three blanks make 12 bytes and n
            // = 6 / 2 = 3.
            const size_t n = (r.s.size() - 6) / iStep;
            for (size_t k = 0; k < n; k++) {
                QLXXlsCell& c = rSheet.Set(iRow, static_cast<uint32_t>(iFirst + k));
                c.iStyle = U16(r.s, 4 + iStep * k);
                if (r.iType == kMulRk) {
                    c.eKind = QLXXlsKind::Number;
                    c.dNumber = RkNumber(U32(r.s, 6 + iStep * k));
                }
            }
            break;
        }
        case kBlank:
            // No value to store, but the cell must exist to carry its style.
            cell(r);
            break;
        case kLabelSst: {
            QLXXlsCell& c = cell(r);
            const uint32_t k = U32(r.s, 6);
            if (k >= vStrings.size())
                throw QLXXlsError("workbook: a cell names a shared string that does not exist");
            c.eKind = QLXXlsKind::Text;
            c.tText = vStrings[k];
            break;
        }
        case kLabel: {
            QLXXlsCell& c = cell(r);
            TextReader text(r, 6);
            c.eKind = QLXXlsKind::Text;
            c.tText = text.Read(true);
            break;
        }
        case kBoolErr: {
            QLXXlsCell& c = cell(r);
            if (r.s.size() < 8)
                throw QLXXlsError("workbook: record ends early");
            const uint8_t iValue = static_cast<uint8_t>(r.s[6]);
            // The byte at offset 7 tells whether the value is an error code or a truth value.
            if (r.s[7] != 0) {
                c.eKind = QLXXlsKind::Error;
                c.iError = iValue;
            } else {
                c.eKind = QLXXlsKind::Boolean;
                c.bBoolean = iValue != 0;
            }
            break;
        }
        case kFormula: {
            QLXXlsCell& c = cell(r);
            // The result takes the eight bytes from offset 6. As a double, 0xFFFF in its top two
            // bytes would be a NaN, so that pattern is free to mark other results, with their kind
            // in byte 6 and value in byte 8. This read also proves that the record has 14 bytes,
            // which covers the direct accesses below.
            if (U16(r.s, 12) != 0xFFFF) {
                c.eKind = QLXXlsKind::Number;
                c.dNumber = F64(r.s, 6);
                break;
            }
            switch (static_cast<uint8_t>(r.s[6])) {
            case 0:
                c.eKind = QLXXlsKind::Text;
                pFormulaText = &c;
                break;
            case 1:
                c.eKind = QLXXlsKind::Boolean;
                c.bBoolean = r.s[8] != 0;
                break;
            case 2:
                c.eKind = QLXXlsKind::Error;
                c.iError = static_cast<uint8_t>(r.s[8]);
                break;
            default:  // an empty text
                c.eKind = QLXXlsKind::Text;
                break;
            }
            break;
        }
        case kString:
            // A STRING record that does not follow a text formula has no cell to go to and is
            // ignored.
            if (pFormulaText != nullptr) {
                TextReader text(r, 0);
                pFormulaText->tText = text.Read(true);
                pFormulaText = nullptr;
            }
            break;
        default:
            break;
        }
    }
}

// Finds a sheet by name, ignoring the case of A to Z, or returns null. The pointer leads into
// vSheets and is valid only as long as that list is.
const QLXXlsSheet* QLXXlsBook::Find(const std::u16string& rName) const noexcept
{
    for (const QLXXlsSheet& s : vSheets) {
        if (s.tName.size() != rName.size())
            continue;
        size_t i = 0;
        while (i < rName.size() && Lower(s.tName[i]) == Lower(rName[i]))
            ++i;
        if (i == rName.size())
            return &s;
    }
    return nullptr;
}

// A style index without an entry yields the default style, so callers need no check of their own.
// FontOf builds on this and does the same for the font.
const QLXXlsStyle& QLXXlsBook::StyleOf(const QLXXlsCell& rCell) const noexcept
{
    static const QLXXlsStyle kDefault;
    return rCell.iStyle < vStyles.size() ? vStyles[rCell.iStyle] : kDefault;
}

const QLXXlsFont& QLXXlsBook::FontOf(const QLXXlsCell& rCell) const noexcept
{
    static const QLXXlsFont kDefault{u"Arial"};
    const uint16_t iFont = StyleOf(rCell).iFont;
    return iFont < vFonts.size() ? vFonts[iFont] : kDefault;
}

// Turns a colour index into 0xRRGGBB. Indices 0 to 7 are fixed and ignore the workbook's palette,
// whose first entry is index 8. Beyond the palette, 65 is the white window background and
// everything else is black.
uint32_t QLXXlsBook::Rgb(uint16_t iColor) const noexcept
{
    if (iColor < 8)
        return kDefaultPalette[iColor];
    if (iColor - 8u < vPalette.size())
        return vPalette[iColor - 8u];
    return iColor == 65 ? 0xFFFFFF : 0x000000;
}

// Looks only at the built-in palette, for use without a workbook; an index outside 8 to 63 gives
// black.
uint32_t QLXXlsDefaultRgb(uint16_t iColor) noexcept
{
    return iColor >= 8 && iColor < 64 ? kDefaultPalette[iColor - 8] : 0x000000;
}

// Parses the compound file anew on each call and returns a copy of the stream, so nothing refers
// to rFile afterwards.
std::string QLXXlsCompoundStream(const std::string& rFile, const std::u16string& rName)
{
    return Compound(rFile).Stream(rName);
}

std::string QLXXlsUtf8(const std::u16string& rText)
{
    std::string s;
    for (size_t i = 0; i < rText.size(); i++) {
        uint32_t c = rText[i];
        // Joins a surrogate pair and steps over its second half. D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600, which is written as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < rText.size() && rText[i + 1] >= 0xDC00 && rText[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (rText[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // half a pair has no UTF-8 form
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | c >> 12);
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | c >> 18);
            s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// Turns UTF-8 into UTF-16, with U+FFFD in place of a stray continuation byte or a sequence that
// breaks off.
std::u16string QLXXlsUtf16(const std::string& rText)
{
    std::u16string t;
    for (size_t i = 0; i < rText.size();) {
        const unsigned char b = static_cast<unsigned char>(rText[i]);
        uint32_t c = b;
        size_t n = 0;
        if (b >= 0xF0 && b < 0xF8) {
            c = b & 0x07;
            n = 3;
        } else if (b >= 0xE0) {
            c = b & 0x0F;
            n = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            n = 1;
        } else if (b >= 0x80) {
            c = 0xFFFD;
        }
        ++i;
        for (size_t k = 0; k < n; k++, i++) {
            // On a break, i stays at the byte that did not fit, and the outer loop reads it as a
            // new start. E9 41 thus gives U+FFFD followed by "A" and no character is swallowed.
            if (i >= rText.size() || (static_cast<unsigned char>(rText[i]) & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = c << 6 | (static_cast<unsigned char>(rText[i]) & 0x3F);
        }
        if (c >= 0x10000) {
            // Characters above U+FFFF need two units: the upper ten bits of the reduced value go
            // into the first, the lower ten into the second.
            c -= 0x10000;
            t += static_cast<char16_t>(0xD800 + (c >> 10));
            t += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            t += static_cast<char16_t>(c);
        }
    }
    return t;
}
