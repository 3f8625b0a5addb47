// Student-information files: comma-separated exports of a school's student
// information system, one record per enrolment of a student in a course
// (default name "LUMIS.TXT").  StudentFile2 reads one record by record,
// collects the course keys ("number - name") and hands every student of
// the chosen course to a callback.
#pragma once

#include <memory>
#include <set>

#include "framework/core/QLXDate.h"
#include "framework/core/QLXString.h"
#include "framework/files/QLXCSVFile.h"
#include "framework/ui/QLXProgress.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"

// One converted record: the 9-character id and the name, both terminated,
// and the two dates.
using StudentFileEntry = LUMTRAKStudentImportRecord;
using StudentFileCallback = bool (*)(const StudentFileEntry& rEntry);

// The course number and name of a key; a key without " - " gives its first
// 14 characters as number and the text from position 17 on as name.
void StudentFileCourseKeySplit(const QLXString& tKey, QLXString& tNumber, QLXString& tName);

class ConversionFileCSV;

// The input of a conversion file: reports its reading position to its owner.
class ConversionFileInput : public QLXCSVFile {
public:
    explicit ConversionFileInput(ConversionFileCSV* pOwnerIn) : QLXCSVFile(true, TEXT(',')), pOwner(pOwnerIn) {}
    void Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText) override;

private:
    ConversionFileCSV* pOwner;
};

// A comma-separated input with a heading row, converted record by record
// (Begin, Record after each Next that answers true, End), optionally into
// an output file.
class ConversionFileCSV {
public:
    // An input that does not open is reported ("Unable to open CSV file: %s")
    // and reads nothing.
    ConversionFileCSV(const TCHAR* pInput, const TCHAR* pOutput);
    virtual ~ConversionFileCSV();
    ConversionFileCSV(const ConversionFileCSV&) = delete;
    ConversionFileCSV& operator=(const ConversionFileCSV&) = delete;

    virtual void End() {}
    virtual void Begin() = 0;
    virtual bool Next() = 0;
    virtual void Record() = 0;
    // Called as the input is read; nothing here.
    virtual void Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText);

    void Run();
    bool Failed() const noexcept { return bFailed; }
    QLXString InputPath() const { return tInput; }

protected:
    QLXString tInput;
    QLXString tOutput;
    ConversionFileInput tIn;
    std::unique_ptr<QLXCSVFile> pOut;
    bool bFailed = false;
};

class StudentFile2 : public ConversionFileCSV {
public:
    static constexpr size_t FilterChars = 274;
    static constexpr size_t NumberChars = 14;
    static constexpr size_t NameChars = 44;
    static constexpr size_t IdChars = 9;

    StudentFile2(const TCHAR* pInput, const TCHAR* pOutput, StudentFileCallback fCallbackIn, const TCHAR* pFilter);

    // The heading has the eight required columns and the file only legal
    // characters; each failure is shown.
    bool Validate();
    void End() override {}
    void Begin() override {}
    bool Next() override { return RecordImport(); }
    void Record() override { RecordExport(); }

    // Reads the next record and collects its course key; false at the end.
    bool RecordImport();
    // Converts the current record and hands it to the callback when it
    // belongs to the filter.
    void RecordExport();
    static QLXDate ConvertDate(const QLXString& tText);
    // Whether a course number agrees with the filter over its significant length.
    bool InFilter(const QLXString& tNumber) const;
    // A course number that can be a course file's name.
    static bool IsLegalCourseNumber(const QLXString& tNumber);

    const std::set<QLXString>& Keys() const noexcept { return sKeys; }
    const StudentFileEntry& Entry() const noexcept { return tEntry; }

protected:
    // Set while the format check scans the file.
    bool bScanning = false;

private:
    QLXString Value(const TCHAR* pName);

    QLXString tFilter;
    size_t iFilterLength = FilterChars;
    StudentFileCallback fCallback;
    std::unique_ptr<QLXCSVRecord> pRecord;
    StudentFileEntry tEntry{};
    std::set<QLXString> sKeys;
    // the line of the last record that could not be read
    int iBadLine = 0;
};

// A student file whose reading position drives the progress window, or
// the error-list window while a student import runs (StudentFileProgress::
// LogErrSet).  The progress window the reading opens (the file is read from
// the constructor on) goes when the file object does: the scope is its first
// base.
class StudentFileProgress : private QLXProgressScope, public StudentFile2 {
public:
    using StudentFile2::StudentFile2;
    void Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText) override;
    // Switches the progress of every student file to the error-list window.
    static void LogErrSet(bool bOn) noexcept;
    static bool LogErr() noexcept;
};
