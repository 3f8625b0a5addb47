// An editable workbook and its writer: the sheets, cells, fonts and fills of
// a workbook held in memory, filled from a workbook read by QLXXlsBook and
// written as an Office Open XML workbook (".xlsx", its parts compressed with
// zlib), which LibreOffice and current spreadsheet programs open with the
// same cells, fonts and fills.
//
// Portable C++ without system calls, like the reader.  Rows and columns count
// from 0 here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/xls/QLXXlsBook.h"

// The look of a cell: its font and its solid fill.
struct QLXXlsFormat {
    std::u16string tFont = u"Arial";
    bool bBold = false;
    double dSize = 10.0;         // points
    bool bFilled = false;
    uint32_t iFillRgb = 0xFFFFFF; // 0xRRGGBB, when filled
    auto operator<=>(const QLXXlsFormat&) const = default;
};

struct QLXXlsValue {
    QLXXlsKind eKind = QLXXlsKind::Empty;
    double dNumber = 0.0;
    bool bBoolean = false;
    uint8_t iError = 0;
    std::u16string tText;
};

struct QLXXlsEditCell {
    QLXXlsValue oValue;
    QLXXlsFormat oFormat;
};

class QLXXlsEditSheet {
public:
    std::u16string tName;
    // Cells that hold a value or a format, by row, then column.
    std::map<uint32_t, std::map<uint32_t, QLXXlsEditCell>> mCells;
    // The formats given to whole rows: the look of their cells without one.
    std::map<uint32_t, QLXXlsFormat> mRowFormats;

    // The cell at (row, column), made with the row's look when it is new.
    QLXXlsEditCell& Cell(uint32_t iRow, uint32_t iColumn);
    // The cell's look: its own, else its row's, else the workbook default.
    QLXXlsFormat FormatAt(uint32_t iRow, uint32_t iColumn) const;
    QLXXlsValue ValueAt(uint32_t iRow, uint32_t iColumn) const;
    // Gives a whole row one look: its cells and the cells made later.
    void SetRowFormat(uint32_t iRow, const QLXXlsFormat& rFormat);
    // Removes a row; the rows below move up by one.
    void DeleteRow(uint32_t iRow);
    // One past the last row and column that hold a cell (0 when none).
    uint32_t UsedRows() const noexcept;
    uint32_t UsedColumns() const noexcept;
};

class QLXXlsWorkbook {
public:
    std::vector<QLXXlsEditSheet> vSheets;
    // The 56 colours of the workbook's palette (colour indexes 1 to 56), 0xRRGGBB.
    std::vector<uint32_t> vPalette;

    QLXXlsWorkbook();
    // The worksheets of a workbook read from a file, with their values and looks.
    static QLXXlsWorkbook From(const QLXXlsBook& rBook);
    // The workbook as the bytes of an ".xlsx" file.  Throws QLXXlsError.
    std::string Xlsx() const;
};

// The column letters of a 0-based column: 0 "A", 25 "Z", 26 "AA".
std::string QLXXlsColumnLetters(uint32_t iColumn);
