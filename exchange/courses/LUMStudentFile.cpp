/*
 * Reads student records from a CSV file and hands them on as entries with a padded id, a composed
 * name and converted dates. ConversionFileCSV opens the files and runs the record loop;
 * StudentFile2 checks the format, reads a record with RecordImport, which also collects the course
 * keys, and turns it into an entry with RecordExport. The record read last is shared through
 * pRecord, so an import has to succeed before an export. Progress shows either in the usual
 * progress display or in the error log's, by one switch common to all readers.
 */
#include "exchange/courses/LUMStudentFile.h"

#include <cwctype>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXLogErr.h"
#include "framework/ui/QLXProgress.h"

namespace {

const TCHAR kKeySeparator[] = TEXT(" - ");
const TCHAR kRecordExport[] = TEXT("StudentFile2::RecordExport()");

// One switch for the whole process, not one per file: whoever turns it on changes the progress
// display of every reader until it is turned off.
bool bProgressToLogErr = false;

QLXString TrimRight(QLXString t)
{
    while (!t.empty() && t.back() == TEXT(' '))
        t.pop_back();
    return t;
}

// Digits everywhere but the slashes at 2 and 5.
bool IsDateForm(const QLXString& t) noexcept
{
    for (size_t i = 0; i < t.size(); i++)
        if ((i == 2 || i == 5) ? t[i] != TEXT('/') : !QLXCharIsDigit(static_cast<std::make_unsigned_t<TCHAR>>(t[i])))
            return false;
    return true;
}

// Expects digits only and a range inside the text; ConvertDate makes sure of both before calling.
int Number(const QLXString& t, size_t iFrom, size_t iCount)
{
    int n = 0;
    for (size_t i = iFrom; i < iFrom + iCount; i++)
        n = n * 10 + (t[i] - TEXT('0'));
    return n;
}

} // namespace

// Undoes the key that RecordImport builds: "1234 - Algebra" splits into "1234" and "Algebra". The
// first separator decides, so a name may contain further ones. A key without a separator is split
// by fixed columns, and its name is empty when the key has 17 characters or fewer.
void StudentFileCourseKeySplit(const QLXString& tKey, QLXString& tNumber, QLXString& tName)
{
    const size_t i = tKey.find(kKeySeparator);
    if (i != QLXString::npos) {
        tNumber = tKey.substr(0, i);
        tName = tKey.substr(i + 3);
        return;
    }
    tNumber = tKey.substr(0, StudentFile2::NumberChars);
    tName = tKey.size() > 17 ? tKey.substr(17) : QLXString();
}

// Passes the reader's progress on to the converter that owns it, which decides what to show.
void ConversionFileInput::Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText)
{
    pOwner->Progress(uPosition, uSize, pText);
}

ConversionFileCSV::ConversionFileCSV(const TCHAR* pInput, const TCHAR* pOutput)
    : tInput(pInput != nullptr ? pInput : TEXT("")), tOutput(pOutput != nullptr ? pOutput : TEXT("")), tIn(this)
{
    // An input that cannot be opened does not throw: the user is told and bFailed makes the later
    // steps do nothing. The output is then not touched. A failure to open the output lies outside
    // this block and does reach the caller.
    try {
        tIn.Open(tInput.c_str(), true);
    } catch (QLXError* e) {
        QLXErrorLogQuiet(e);
        bFailed = true;
        // an empty or binary file is named for what it is
        pQLXApp->Error(tIn.Refusal() != nullptr ? tIn.Refusal() : TEXT("Unable to open CSV file: %s"), tInput.c_str());
        return;
    }
    if (!tOutput.empty()) {
        pOut = std::make_unique<QLXCSVFile>(true, TEXT(','));
        pOut->Open(tOutput.c_str(), false);
    }
}

ConversionFileCSV::~ConversionFileCSV() = default;

void ConversionFileCSV::Progress(ULONGLONG, ULONGLONG, const TCHAR*) {}

void ConversionFileCSV::Run()
{
    // After a failed open neither Begin nor End is called.
    if (bFailed)
        return;
    Begin();
    while (Next())
        Record();
    End();
}

StudentFile2::StudentFile2(const TCHAR* pInput, const TCHAR* pOutput, StudentFileCallback fCallbackIn,
                           const TCHAR* pFilter)
    : ConversionFileCSV(pInput, pOutput), tFilter(pFilter != nullptr ? pFilter : TEXT("")), fCallback(fCallbackIn)
{
    // The filter may be a whole course key; only its first word takes part in the comparison. For
    // "1234 - Algebra" the scan stops at the blank and iFilterLength is 4. A filter starting with
    // white space is compared over its full length.
    if (tFilter.size() > FilterChars)
        tFilter.resize(FilterChars);
    if (tFilter.empty()) {
        iFilterLength = FilterChars;
    } else {
        size_t n = 0;
        while (n < tFilter.size() && !std::iswspace(static_cast<wint_t>(tFilter[n])))
            n++;
        iFilterLength = n == 0 ? tFilter.size() : n;
    }
}

bool StudentFile2::Validate()
{
    if (bFailed)
        return false;
    // Marks the format check for Progress, which then shows the scan text and refreshes seldom.
    // The destructor clears the mark even if CheckFormat throws.
    struct Scan {
        bool& r;
        explicit Scan(bool& rFlag) : r(rFlag) { r = true; }
        ~Scan() { r = false; }
    } scan(bScanning);
    // The names are a variable argument list, so the end mark must be a typed null pointer.
    return tIn.CheckFormat(TEXT("StudentNameLast"), TEXT("StudentNameFirst"), TEXT("StudentNameMiddle"),
                           TEXT("StudentId"), TEXT("EntryDate"), TEXT("ExitDate"), TEXT("CourseNumber"),
                           TEXT("CourseName"), static_cast<const TCHAR*>(nullptr));
}

// Needs a record in pRecord. Trailing blanks go, leading ones stay.
QLXString StudentFile2::Value(const TCHAR* pName)
{
    return TrimRight(pRecord->Field(pName).Value());
}

// Decides whether the number can serve as a Windows file name: neither a folder reference, nor a
// text with control or reserved characters, nor a device name.
bool StudentFile2::IsLegalCourseNumber(const QLXString& t)
{
    if (t.empty() || t.size() > NumberChars || t == TEXT(".") || t == TEXT(".."))
        return false;
    // The control-character test comes first and also stops a zero character, which _tcschr would
    // find as the end of its list.
    for (TCHAR c : t)
        if (c < TEXT(' ') || _tcschr(TEXT("\\/:*?\"<>|"), c) != nullptr)
            return false;
    static const TCHAR* const aDevices[] = {TEXT("CON"), TEXT("PRN"), TEXT("AUX"), TEXT("NUL"), TEXT("CLOCK$")};
    // a device name stays one with an extension after it
    const QLXString tStem = t.substr(0, t.find(TEXT('.')));
    for (const TCHAR* p : aDevices)
        if (::lstrcmpi(tStem.c_str(), p) == 0)
            return false;
    // COM1 to COM9 and LPT1 to LPT9 are refused in either case and with any extension, as in
    // "com1.x". "COM0" and "COM10" pass.
    if (tStem.size() == 4 && QLXCharIsDigit(static_cast<std::make_unsigned_t<TCHAR>>(tStem[3])) &&
        tStem[3] != TEXT('0') &&
        (_tcsnicmp(tStem.c_str(), TEXT("COM"), 3) == 0 || _tcsnicmp(tStem.c_str(), TEXT("LPT"), 3) == 0))
        return false;
    return true;
}

// Reads on until a whole record is found and keeps it in pRecord for RecordExport. Bad records are
// reported and skipped; false means the end, a failed open or a reader that is stuck. An illegal
// course number throws and so ends the run.
bool StudentFile2::RecordImport()
{
    for (;;) {
        if (bFailed)
            return false;
        bool bError = false;
        const DWORD uBefore = tIn.FilePosition();
        pRecord.reset(tIn.RecordRead(bError));
        // A line the reader had to cut lost fields: no record of it is taken.
        const bool bCut = tIn.RecordLinePart() != QLXCSVFile::LinePart::Whole;
        if (pRecord && !bCut)
            break;
        // No record and no error is the regular end of the file.
        if (!pRecord && !bError)
            return false;
        pRecord.reset();
        // A record broken over lines (a line break inside quotes, or a line
        // cut) fails on each of its lines: one box tells of it.
        const int iLine = tIn.RecordLine();
        if (iBadLine == 0 || iLine > iBadLine + 1)
            pQLXApp->Debug(TEXT("Error reading file: %s, Line: %d, %s"), tInput.c_str(), iLine,
                           bCut ? TEXT("Line Too Long") : tIn.ErrorText() != nullptr ? tIn.ErrorText() : TEXT(""));
        iBadLine = iLine;
        // a reader that cannot move on would report the same record forever
        if (tIn.FilePosition() == uBefore)
            return false;
    }
    const QLXString tNumber = Value(TEXT("CourseNumber"));
    const QLXString tName = Value(TEXT("CourseName"));
    // The number names the course file that Generate writes into the course folder.
    if (!IsLegalCourseNumber(tNumber))
        throw new QLXFatalError(TEXT("StudentFile2::RecordImport()"), TEXT("Illegal Course Number: %s"),
                                tNumber.c_str());
    // The set keeps each pair of number and name once, however many students share it. The same
    // number under two names gives two keys.
    sKeys.insert(tNumber + kKeySeparator + tName);
    return true;
}

void StudentFile2::RecordExport()
{
    QLXString tName;
    // A StudentName column is taken as it stands; otherwise the name is put together from its
    // parts. "Doe", "Jane" and "Q" give "Doe, Jane Q.", while a longer middle name gets no period.
    if (tIn.Heading() != nullptr && tIn.Heading()->FieldIndex(TEXT("StudentName")) >= 0) {
        tName = Value(TEXT("StudentName"));
    } else {
        tName = Value(TEXT("StudentNameLast")) + TEXT(", ") + Value(TEXT("StudentNameFirst"));
        const QLXString tMiddle = Value(TEXT("StudentNameMiddle"));
        if (!tMiddle.empty()) {
            tName += TEXT(" ") + tMiddle;
            if (tMiddle.size() == 1)
                tName += TEXT(".");
        }
    }
    QLXString tId = Value(TEXT("StudentId"));
    if (tName.size() > NameChars)
        throw new QLXFatalError(kRecordExport, TEXT("Name Overflow: %s, %s"), tName.c_str(), tId.c_str());
    // This check has to precede the padding: with a longer id the count of zeros, an unsigned
    // difference, would wrap to a huge number.
    if (tId.size() > IdChars)
        throw new QLXFatalError(kRecordExport, TEXT("Id Overflow: %s, %s"), tId.c_str(), tName.c_str());
    // Zeros on the left bring each id to the full IdChars, so that ids written with and without
    // leading zeros come out the same.
    tId.insert(0, IdChars - tId.size(), TEXT('0'));
    tEntry = StudentFileEntry{};
    const std::wstring wId = QLXStringToW(tId);
    const std::wstring wName = QLXStringToW(tName);
    QLXStrCopy(tEntry.tId, QLXCount(tEntry.tId), wId.c_str());
    QLXStrCopy(tEntry.tName, QLXCount(tEntry.tName), wName.c_str());
    // The dates are converted before the filter is asked, so a bad date throws even in a record of
    // another course. Progress too is reported for records the filter leaves out.
    tEntry.dtEntry = ConvertDate(Value(TEXT("EntryDate")));
    tEntry.dtExit = ConvertDate(Value(TEXT("ExitDate")));
    if (fCallback != nullptr && InFilter(Value(TEXT("CourseNumber"))))
        fCallback(tEntry);
    Progress(tIn.FilePosition(), tIn.FileSize(), tName.c_str());
}

bool StudentFile2::InFilter(const QLXString& tNumber) const
{
    // Case is ignored, and at most iFilterLength characters are compared.
    return _tcsnicmp(tNumber.c_str(), tFilter.c_str(), iFilterLength) == 0;
}

// Takes MM/DD/YY or MM/DD/YYYY; an empty text gives a default date, and anything else throws.
// Two-digit years fall in 2000 to 2099: "03/15/24" is 15 March 2024. Since a day up to 31 is
// accepted in any month, "02/30/2024" becomes 1 March 2024.
QLXDate StudentFile2::ConvertDate(const QLXString& t)
{
    const TCHAR* pLocation = TEXT("StudentFile2::ConvertDate()");
    if (t.empty())
        return QLXDate();
    // The length is checked before the form, because IsDateForm accepts any length and Number
    // would read past a short text.
    if (t.size() != 8 && t.size() != 10)
        throw new QLXFatalError(pLocation, TEXT("Bad Date String: '%s'"), t.c_str());
    if (!IsDateForm(t))
        throw new QLXFatalError(pLocation, TEXT("Bad Date Format: %s"), t.c_str());
    const int iMonth = Number(t, 0, 2);
    const int iDay = Number(t, 3, 2);
    const int iYear = t.size() == 8 ? 2000 + Number(t, 6, 2) : Number(t, 6, 4);
    if (iMonth < 1 || iMonth > 12)
        throw new QLXFatalError(pLocation, TEXT("Illegal Month: %d, %s"), iMonth, t.c_str());
    if (iDay < 1 || iDay > 31)
        throw new QLXFatalError(pLocation, TEXT("Illegal Day: %d, %s"), iDay, t.c_str());
    // Only the four-digit year 0000 can get here.
    if (iYear < 1)
        throw new QLXFatalError(pLocation, TEXT("Bad Date Format: %s"), t.c_str());
    // The day is not held against the month's length: it counts on from the first.
    return QLXDate::FromValue(QLXDate(iYear, iMonth - 1, 0).Value() + static_cast<DWORD>(iDay - 1));
}

// For a file of 1000 characters the scan refreshes at 0, 256, 512 and 768 and again from 999 on,
// so the display still reaches the end. Outside the scan each call is shown.
void StudentFileProgress::Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText)
{
    // While the format check scans, every character reports: refresh seldom.
    if (bScanning && uPosition % 256 != 0 && uPosition + 1 < uSize)
        return;
    const int iPosition = static_cast<int>(uPosition);
    const int iSize = static_cast<int>(uSize);
    const TCHAR* p = bScanning ? TEXT("Scan File for Legal Characters") : pText != nullptr ? pText : TEXT("");
    // The text goes through "%s" because it may be a student's name, in which a percent sign must
    // not act as a format.
    if (bProgressToLogErr)
        QLXLogErrProgress(iPosition, iSize, TEXT("%s"), p);
    else
        QLXProgress(iPosition, iSize, TEXT("%s"), p);
}

void StudentFileProgress::LogErrSet(bool bOn) noexcept
{
    bProgressToLogErr = bOn;
}

bool StudentFileProgress::LogErr() noexcept
{
    return bProgressToLogErr;
}
