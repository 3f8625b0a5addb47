// One worksheet of a workbook opened in the spreadsheet program, as the
// course's spreadsheet export writes it: text cells, cleared row ends, the
// font and shading of a task row's kind and the removal of the rows left over.
// When it goes the program is shown so that the user saves the workbook
// ("Save Spread-Sheet"), then the workbook is closed without saving.
#pragma once

#include "framework/core/QLXString.h"

class QLXExcel;
class QLXExcelSheet;

class LUMSpreadSheet {
public:
    // Opens the workbook and takes its worksheet of that exact name; a
    // workbook without it fails with "Illegal Worksheet: '%s'".
    LUMSpreadSheet(const TCHAR* pWorkbook, const TCHAR* pWorksheet);
    // Shows the program, asks the user to save, hides it and closes the
    // workbook; never throws (a failure is logged).
    virtual ~LUMSpreadSheet();
    LUMSpreadSheet(const LUMSpreadSheet&) = delete;
    LUMSpreadSheet& operator=(const LUMSpreadSheet&) = delete;

    void CellSet(long iRow, long iColumn, const QLXString& tText);
    // Empties the row from the column to the template's last used column.
    void RowClear(long iRow, long iFirstColumn);
    // The font and shading of a task kind ("CH", "TP", "KS", "PE", "MC") on
    // the whole row; the size stays that of the row's first cell.
    void RowStyleSet(long iRow, const TCHAR* pKind);
    // Deletes the template's rows from its last used row up to the row.
    void RowsTrim(long iFirstRow);
    // Ends the program without showing it or asking anything (after a failure).
    void Discard() noexcept;

private:
    QLXExcel* pExcel = nullptr;
    QLXExcelSheet* pSheet = nullptr;
};
