// A reader of Excel 97 (BIFF8) workbooks, the ".xls" files that Excel 97 to
// 2003 and LibreOffice ("MS Excel 97") write: the workbook stream of the
// compound file, its sheets with their cells' values (numbers, texts,
// booleans, errors, formula results, blanks) and the fonts and fills of
// their cell formats.
//
// Portable C++ without system calls: the host's workbook ODBC driver and
// Windows libraries compile the same sources.  Texts are UTF-16.  Every
// failure to read a workbook throws QLXXlsError.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class QLXXlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class QLXXlsKind : uint8_t { Empty, Number, Text, Boolean, Error };

// One cell's value and its format (an index into QLXXlsBook::Styles()).
struct QLXXlsCell {
    QLXXlsKind eKind = QLXXlsKind::Empty;
    double dNumber = 0.0;        // Number
    bool bBoolean = false;       // Boolean
    uint8_t iError = 0;          // Error: the BIFF code (0x07 #DIV/0!, 0x2A #N/A, ...)
    std::u16string tText;        // Text
    uint16_t iStyle = 0;
    // The value as a spreadsheet shows it in a general format: numbers with up
    // to 15 significant digits, "TRUE"/"FALSE", errors as "#N/A" and the like.
    std::u16string Display() const;
};

struct QLXXlsFont {
    std::u16string tName;
    uint16_t iHeight = 200;  // twentieths of a point
    uint16_t iWeight = 400;  // 700 is bold
    bool bItalic = false;
    bool bStrikeOut = false;
    uint8_t iUnderline = 0;  // 0 none, 1 single, 2 double, 0x21/0x22 accounting
    uint16_t iColor = 0x7FFF; // palette index; 0x7FFF the automatic colour
    bool Bold() const noexcept { return iWeight >= 700; }
};

// A cell format (XF record): its font and its fill.
struct QLXXlsStyle {
    uint16_t iFont = 0;          // index into Fonts()
    uint16_t iNumberFormat = 0;  // the number format's code
    uint8_t iFillPattern = 0;    // 0 no fill, 1 solid, 2 and on the hatch patterns
    uint16_t iFillColor = 64;    // palette index of the pattern's foreground
    uint16_t iFillBackColor = 65;
};

class QLXXlsSheet {
public:
    const std::u16string& Name() const noexcept { return tName; }
    bool Visible() const noexcept { return bVisible; }
    // One past the last row and column that hold a cell record (values or
    // formatted blanks).
    uint32_t Rows() const noexcept { return static_cast<uint32_t>(vRows.size()); }
    uint32_t Columns() const noexcept { return iColumns; }
    // The cell at (row, column), 0-based; an empty cell outside the records.
    const QLXXlsCell& At(uint32_t iRow, uint32_t iColumn) const noexcept;

private:
    friend class QLXXlsBook;
    QLXXlsCell& Set(uint32_t iRow, uint32_t iColumn);

    std::u16string tName;
    bool bVisible = true;
    uint32_t iStreamPosition = 0;
    uint32_t iColumns = 0;
    std::vector<std::vector<QLXXlsCell>> vRows;
};

class QLXXlsBook {
public:
    // The workbook in a file's bytes, or in the file at a path of the host.
    static QLXXlsBook Read(const std::string& rBytes);
    static QLXXlsBook Open(const std::string& rPath);

    // The worksheets in workbook order (chart and macro sheets are left out).
    const std::vector<QLXXlsSheet>& Sheets() const noexcept { return vSheets; }
    // The worksheet of that name in any (ASCII) case; null when there is none.
    const QLXXlsSheet* Find(const std::u16string& rName) const noexcept;
    const std::vector<QLXXlsFont>& Fonts() const noexcept { return vFonts; }
    const std::vector<QLXXlsStyle>& Styles() const noexcept { return vStyles; }
    // The font of a cell's format (a default font when the workbook has none).
    const QLXXlsFont& FontOf(const QLXXlsCell& rCell) const noexcept;
    const QLXXlsStyle& StyleOf(const QLXXlsCell& rCell) const noexcept;
    // A palette index as 0xRRGGBB (the workbook's palette, else Excel's
    // default one); the system colours 64 and 0x7FFF are black, 65 white.
    uint32_t Rgb(uint16_t iColor) const noexcept;

private:
    void ReadGlobals(const std::string& rStream);
    void ReadSheet(const std::string& rStream, QLXXlsSheet& rSheet);

    std::vector<QLXXlsSheet> vSheets;
    std::vector<QLXXlsFont> vFonts;
    std::vector<QLXXlsStyle> vStyles;
    std::vector<uint32_t> vPalette;
    std::vector<std::u16string> vStrings;
};

// A colour of Excel 97's default palette (palette indexes 8 to 63) as 0xRRGGBB;
// black outside it.
uint32_t QLXXlsDefaultRgb(uint16_t iColor) noexcept;
// The named stream of a compound file ("Workbook", "Book", ...), whole.
std::string QLXXlsCompoundStream(const std::string& rFile, const std::u16string& rName);
// UTF-16 to UTF-8 and back, for hosts whose paths and messages are UTF-8.
std::string QLXXlsUtf8(const std::u16string& rText);
std::u16string QLXXlsUtf16(const std::string& rText);
