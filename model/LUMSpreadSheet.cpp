/*
 * Writes the course's task list into the sheet "Overall" of an existing workbook, one row per task
 * below a heading row. LUMSpreadSheet wraps the workbook and offers cell, row and style steps; the
 * export numbers the tasks in outline form, fills the rows from the course's tasks, elements and
 * segments, and clears what an earlier, larger export left to the right and below. On failure the
 * export calls Discard before the error goes on, so the destructor finds nothing left to close.
 */
#include "model/LUMSpreadSheet.h"

#include <oleauto.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXRoman.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXExcel.h"
#include "framework/files/QLXFileProgress.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"

namespace lumspreadsheet {

// The look of a row by its kind code. The font size is left out on purpose: RowStyleSet keeps the
// size the sheet already has.
struct RowStyle {
    const TCHAR* pKind;
    const TCHAR* pFont;
    bool bBold;
    long iShading; // palette index
};

const RowStyle kStyles[] = {
    {TEXT("CH"), TEXT("Arial"), true, 0},
    {TEXT("TP"), TEXT("Arial"), true, 48},
    {TEXT("KS"), TEXT("Arial"), false, 15},
    {TEXT("PE"), TEXT("Times New Roman"), false, 0},
    {TEXT("MC"), TEXT("Times New Roman"), false, 0},
};

const TCHAR* const kRatingScale = TEXT("RATING SCALE:\n")
    TEXT("4 = Exceeds criteria and/or able to teache task\n")
    TEXT("3 = Accomplishes task to criteria\n")
    TEXT("2 = Accomplishes task with help\n")
    TEXT("1 = Exposed to the task\n")
    TEXT("N = Not exposed to task");

// The order must match the headings of columns 11 to 14, because the export uses the index as the
// column offset.
const TCHAR* const kSubjects[] = {TEXT("ELA"), TEXT("MTH"), TEXT("SCI"), TEXT("OTH")};

// The kind code of a task row by its outline position.
const TCHAR* KindOf(const LUMTRAKTask& r) noexcept
{
    if (r.IsCategory())
        return r.NoChildren() ? TEXT("CH") : TEXT("TP");
    if (r.IsHeading())
        return r.NoChildren() ? TEXT("KS") : TEXT("PE");
    return TEXT("MC");
}

// Builds a list such as "A1, A2"; the separator is written only when something already stands in
// the text.
void Append(QLXString& rText, const std::wstring& tItem)
{
    if (!rText.empty())
        rText += TEXT(", ");
    rText += QLXStringFromW(tItem);
}

// Puts the course's own task numbers back when the export ends, however it ends.
class NumberingRestore {
public:
    explicit NumberingRestore(LUMTRAKCourse& rCourse) noexcept : r(rCourse) {}
    ~NumberingRestore()
    {
        // Runs in a destructor, possibly while another exception is unwinding, so the renumbering
        // goes through the logging wrapper.
        QLXRunLogged(TEXT("LUMTRAKCourse::ExportTaskListSpreadSheet()"), [this] { r.AssignTaskNumbers(); });
        QLXFileProgressClose();
    }
    NumberingRestore(const NumberingRestore&) = delete;
    NumberingRestore& operator=(const NumberingRestore&) = delete;

private:
    LUMTRAKCourse& r;
};

} // namespace lumspreadsheet

using namespace lumspreadsheet;

LUMSpreadSheet::LUMSpreadSheet(const TCHAR* pWorkbook, const TCHAR* pWorksheet)
{
    pExcel = new QLXExcel;
    try {
        pExcel->Open(pWorkbook, nullptr);
        QLXStrings vNames;
        pExcel->SheetNames(vNames);
        pSheet = pExcel->Sheet(pWorksheet);
        if (pSheet == nullptr)
            throw new QLXFatalError(TEXT("LUMSpreadSheet::LUMSpreadSheet()"), TEXT("Illegal Worksheet: '%s'"),
                                    pWorksheet);
    } catch (...) {
        // The destructor does not run after a failed constructor, so Excel has to be released
        // here.
        Discard();
        throw;
    }
}

LUMSpreadSheet::~LUMSpreadSheet()
{
    // A null pExcel is the mark Discard leaves; without this test the calls below would go through
    // a null pointer.
    if (pExcel == nullptr)
        return;
    QLXRunLogged(TEXT("LUMSpreadSheet::~LUMSpreadSheet()"), [this] {
        pExcel->Visible(true);
        QLXAppDebug(TEXT("Save Spread-Sheet"));
        pExcel->Visible(false);
        pExcel->Close();
    });
    delete pExcel;
}

void LUMSpreadSheet::Discard() noexcept
{
    // The destructor of the instance closes the workbook without saving and ends the program.
    delete pExcel;
    // Both pointers are dropped, so no cell or row method may be called after this.
    pExcel = nullptr;
    pSheet = nullptr;
}

void LUMSpreadSheet::CellSet(long iRow, long iColumn, const QLXString& tText)
{
    const std::wstring w = QLXStringToW(tText);
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    // The allocation takes the length explicitly, so an empty text becomes an empty string and not
    // null; null here means that memory ran out.
    v.bstrVal = ::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    if (v.bstrVal == nullptr)
        throw new QLXFatalError(QLXCode(E_OUTOFMEMORY), TEXT("LUMSpreadSheet::CellSet()"),
                                TEXT("Com Error: 0x%08x, %s"), static_cast<unsigned>(E_OUTOFMEMORY),
                                TEXT("Out of memory"));
    try {
        pSheet->SetValue(iRow, iColumn, v);
    } catch (...) {
        ::VariantClear(&v);
        // The variant owns the string, so it is cleared on this path as well as on the normal one.
        throw;
    }
    ::VariantClear(&v);
}

void LUMSpreadSheet::RowClear(long iRow, long iFirstColumn)
{
    // VariantInit leaves the variant empty, and writing it blanks the cell. If the first column
    // lies beyond the last used one, the loop does nothing.
    VARIANT v;
    ::VariantInit(&v);
    const long iLast = pSheet->LastUsedColumn();
    for (long i = iFirstColumn; i <= iLast; i++)
        pSheet->SetValue(iRow, i, v);
}

void LUMSpreadSheet::RowStyleSet(long iRow, const TCHAR* pKind)
{
    const RowStyle* pStyle = nullptr;
    for (const RowStyle& r : kStyles)
        if (_tcscmp(r.pKind, pKind) == 0)
            pStyle = &r;
    if (pStyle == nullptr)
        throw new QLXFatalError(TEXT("LUMSpreadSheet::RowStyleSet()"), TEXT("pStyle==NULL"));
    QLXString tFont;
    bool bBold = false;
    long iSize = 0;
    long iColour = 0;
    // Read only for the size, which is handed back unchanged below; font, bold and shading come
    // from the style table.
    pSheet->GetCellFormat(iRow, 1, tFont, bBold, iSize, iColour, true);
    pSheet->SetRowFormat(iRow, pStyle->pFont, pStyle->bBold, iSize, pStyle->iShading, true);
}

void LUMSpreadSheet::RowsTrim(long iFirstRow)
{
    // The test keeps a reversed range from reaching DeleteRows when nothing stands below the new
    // rows.
    const long iLast = pSheet->LastUsedRow();
    if (iLast >= iFirstRow)
        pSheet->DeleteRows(iFirstRow, iLast);
}

void LUMTRAKCourse::ExportTaskListSpreadSheet(const TCHAR* pWorkbook)
{
    // Declared outside the try block so that the handler can still reach it to discard the
    // workbook.
    LUMSpreadSheet oSheet(pWorkbook, TEXT("Overall"));
    try {
        QLXFileProgressTitle(TEXT("Export Task List as Spread-Sheet ..."));
        // Must exist before the outline numbers are assigned, so that the course's own numbers
        // come back even if that step throws. It is destroyed on leaving the try block, before the
        // handler runs.
        NumberingRestore oRestore(*this);
        AssignTaskNumbersOutline();

        long iColumn = 5;
        oSheet.CellSet(1, 1, QLXString());
        oSheet.CellSet(1, 2, QLXString());
        oSheet.CellSet(1, 3, QLXString());
        oSheet.CellSet(1, 4, QLXString());
        // Thirteen headings fill columns 5 to 17, so the first segment lands in column 18. The row
        // loop below uses the same positions as plain numbers, and a heading added here has to be
        // followed there.
        for (const TCHAR* p : {kRatingScale, TEXT("4"), TEXT("3"), TEXT("2"), TEXT("1"), TEXT("N"), TEXT("ELA"),
                               TEXT("MTH"), TEXT("SCI"), TEXT("OTH"), TEXT("Modules"), TEXT("Source-Id"), TEXT("x1")})
            oSheet.CellSet(1, iColumn++, p);
        for (const LUMTRAKSeg* pSeg : vSegs)
            oSheet.CellSet(1, iColumn++, QLXStringFromW(pSeg->d.tName.Get()));
        // With three segments the headings end at column 20 and clearing starts at 21, which
        // removes segment columns of an earlier export.
        oSheet.RowClear(1, iColumn);

        const int iCount = static_cast<int>(vTasks.size());
        long iRow = 2;
        for (int i = 0; i < iCount; i++, iRow++) {
            const LUMTRAKTask& r = *vTasks[static_cast<size_t>(i)];
            QLXFileProgressStep(i, iCount, TEXT("%s: %s"), QLXStringFromW(r.tNumberText).c_str(),
                                QLXStringFromW(r.Description()).c_str());

            // At most one of the four cells is filled, which shows the depth of the row; a
            // category without children fills none. The letter functions count from 0 and so get
            // the number less one.
            QLXString aOutline[4];
            if (r.IsCategory()) {
                if (!r.NoChildren())
                    aOutline[0] = QLXRomanNumerals(r.Number());
            } else if (r.IsHeading()) {
                if (r.NoChildren())
                    aOutline[1] = QLXNumeralsLetters(r.Number() - 1);
                else
                    aOutline[2] = QLXNumeralsDecimal(r.Number());
            } else {
                aOutline[3] = QLXNumeralsLettersLower(r.Number() - 1);
            }
            for (long c = 0; c < 4; c++)
                oSheet.CellSet(iRow, c + 1, aOutline[c]);

            QLXString tDescription = QLXStringFromW(r.Description());
            QLXStr::Trim(tDescription);
            oSheet.CellSet(iRow, 5, tDescription);

            const int iLevel = r.d.iMasteryLevel;
            for (int iMark = 0; iMark < 5; iMark++) {
                // columns 6 to 10 hold levels 4 down to 0
                const bool bKnown = iLevel >= 0 && iLevel <= 4;
                // Level 3 gives 4 - 3 = 1, an X in column 7 under the heading "3"; level 0 marks
                // column 10 under "N". A level outside 0 to 4 puts a question mark in all five
                // cells.
                const TCHAR* pMark = !bKnown ? TEXT("?") : (4 - iLevel == iMark ? TEXT("X") : TEXT(""));
                oSheet.CellSet(iRow, 6 + iMark, pMark);
            }

            for (long s = 0; s < 4; s++) {
                QLXString tIds;
                for (const LUMTRAKCurrElem* pElem : vCurrElems) {
                    // Categories are compared without regard to case, and an element that matches
                    // none of the four names is listed in no column.
                    if (_tcsicmp(QLXStringFromW(pElem->CurrCategory()).c_str(), kSubjects[s]) != 0)
                        continue;
                    const LUMTRAKCurrRef* pRef = pElem->CurrRef(r.Id());
                    if (pRef != nullptr && pRef->Value() != 0)
                        Append(tIds, pElem->PrintedId(true));
                }
                oSheet.CellSet(iRow, 11 + s, tIds);
            }

            // The task's own text comes first and the ids of the assignments with a nonzero value
            // for the task are appended to it.
            QLXString tModules = QLXStringFromW(r.d.wCurrRef.Get());
            for (const LUMTRAKAsgnElem* pElem : vAsgnElems) {
                const LUMTRAKAsgnRef* pRef = pElem->AsgnRef(r.Id());
                if (pRef != nullptr && pRef->Value() != 0)
                    Append(tModules, pElem->d.tId.Get());
            }
            oSheet.CellSet(iRow, 15, tModules);
            oSheet.CellSet(iRow, 16, QLXStringFromW(r.d.tSourceId.Get()));
            oSheet.CellSet(iRow, 17, QLXString());

            iColumn = 18;
            for (const LUMTRAKSeg* pSeg : vSegs) {
                // A segment without an entry for the task and one whose value is 0 both give an
                // empty cell.
                const LUMTRAKAssess* pAssess = pSeg->mapAssess.Find(r.Id());
                oSheet.CellSet(iRow, iColumn++,
                               pAssess != nullptr && pAssess->Value() != 0 ? QLXNumeralsDecimal(pSeg->d.uNumber)
                                                                          : QLXString());
            }
            oSheet.RowClear(iRow, iColumn);
            oSheet.RowStyleSet(iRow, KindOf(r));
        }
        // After the loop iRow is the first row not written: ten tasks fill rows 2 to 11 and
        // trimming starts at 12. Without tasks it starts at 2 and only the headings stay.
        oSheet.RowsTrim(iRow);
    } catch (...) {
        oSheet.Discard();
        throw;
    }
}
