// Comma-separated-value files read and written through a QLXWinFileText: one
// record per line, fields optionally in double quotes (a doubled quote stands
// for a quote) and optionally a heading row naming the fields.
#pragma once

#include <cstdarg>
#include <map>

#include "framework/core/QLXString.h"

class QLXWinFile;
class QLXWinFileText;

class QLXCSVField {
public:
    QLXCSVField() = default;
    QLXCSVField(const QLXString& tName, const QLXString& tValue) : tName(tName), tValue(tValue) {}
    virtual ~QLXCSVField();

    QLXString Name() const { return tName; }
    QLXString Value() const { return tValue; }
    // Returns the old value.
    QLXString ValueSet(const TCHAR* pText);
    bool IsEmpty() const noexcept { return tValue.empty(); }
    // "0", "no", "false" / "1", "yes", "true", in any case.
    bool ValueBool() const;
    // A signed decimal number; leading white space allowed, clamped to 32 bits.
    int ValueInt() const;

private:
    QLXString tName;
    QLXString tValue;
};

class QLXCSVHeading {
public:
    virtual ~QLXCSVHeading();
    // A name already present is appended but keeps the index of its first place.
    void Add(const TCHAR* pName);
    int Count() const noexcept { return static_cast<int>(vNames.size()); }
    int IndexOf(const TCHAR* pName) const;
    // The index of a heading name, matched exactly (case included), or -1.
    int FieldIndex(const TCHAR* pName) const { return IndexOf(pName); }
    QLXString FieldName(int iIndex) const;

private:
    QLXStrings vNames;
    std::map<QLXString, int> mIndex;
};

class QLXCSVRecord {
public:
    virtual ~QLXCSVRecord();
    void Add(const QLXCSVField& rField);
    // Appends a copy of a new field and returns the new field, which the caller owns.
    QLXCSVField* FieldAdd(const TCHAR* pName, const TCHAR* pValue);
    int Count() const noexcept { return static_cast<int>(vFields.size()); }
    int IndexOf(const TCHAR* pName) const;
    // The index of a field name, matched exactly (case included), or -1.
    int FieldIndex(const TCHAR* pName) const { return IndexOf(pName); }
    QLXCSVField& Field(int iIndex);
    QLXCSVField& Field(const TCHAR* pName);
    QLXCSVField& operator[](int iIndex);
    QLXCSVField& operator[](const TCHAR* pName);
    QLXString FieldName(int iIndex) const;
    bool IsEmpty() const noexcept;

private:
    std::vector<QLXCSVField> vFields;
    std::map<QLXString, int> mIndex;
};

class QLXCSVFile {
public:
    static constexpr size_t LineMax = 4096;

    QLXCSVFile(bool bHasHeading, TCHAR cSeparator = TEXT(','));
    // Closes an open file; never throws.
    virtual ~QLXCSVFile();
    QLXCSVFile(const QLXCSVFile&) = delete;
    QLXCSVFile& operator=(const QLXCSVFile&) = delete;

    // Called as reading and validation go on; empty here.
    virtual void Progress(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText);

    // Writing goes to a temporary file beside the named one, which Close (or
    // the destructor) moves over it (the save dialog has asked).  Discarded,
    // or destroyed while an exception unwinds, it leaves the named file as it was.
    bool OpenCondShare(const TCHAR* pName, bool bRead, DWORD dwShare, bool bFindEncoding);
    // A file to read that begins with a byte-order mark is read in its
    // encoding (bFindEncoding asks for the strict check of the mark); one
    // without is read as UTF-8 when it is well-formed UTF-8 with a character
    // beyond ASCII, else through the ANSI code page.  An empty file, or one that holds
    // binary data, is refused: Refusal gives the reason, a format for the name.
    void Open(const TCHAR* pName, bool bRead, bool bFindEncoding = false);
    const TCHAR* Refusal() const noexcept { return pRefusal; }
    void Close();
    // Ends a cancelled or failed export: the temporary file goes; never throws.
    void Discard() noexcept;

    // The next record (the caller owns it), or null at the end or after an
    // error (see ErrorText).  A last line without a line end is a record too.
    // A line longer than the buffer is cut: its rest is read as the next
    // line (see RecordLinePart).
    QLXCSVRecord* RecordRead(bool& bError);
    // Where the line of the last record read (or failed) came from: a whole
    // line, the first LineMax - 1 characters of a longer one, or its rest.
    enum class LinePart { Whole, First, Rest };
    LinePart RecordLinePart() const noexcept { return eLinePart; }
    // The file line (from 1, the heading row included) where that record began.
    int RecordLine() const noexcept { return iRecordLine; }
    const TCHAR* ErrorText() const noexcept { return pErrorText; }
    QLXCSVHeading* Heading() noexcept { return pHeading; }
    QLXWinFileText* Text() noexcept { return pText; }
    DWORD FilePosition();
    ULONGLONG FileSize() const noexcept { return uFileSize; }
    bool MultiLineSet(bool bMultiLine);
    // Checks for illegal characters and for the required names (a null-ended list).
    bool Validate(const TCHAR* pRequired, ...);
    // The same check for the named columns (a null-ended list): every
    // character must be printable, in any script, or TAB, a line end or
    // 0x1A (no other control character, nothing that decoded to U+FFFD, no
    // broken surrogate pair), and every name must head a column; each
    // failure is shown and answers false.  The reading position is kept.
    bool CheckFormat(const TCHAR* pRequired, ...);

    void FieldAdd(const TCHAR* pName);
    void EmitHeading(QLXWinFileText* pFile, const TCHAR* pTerminator);
    // Every field quoted.
    void RecordWrite(QLXCSVRecord& rRecord);
    // Quotes only where needed; without a heading row pads to iMinimumFields.
    void RecordWrite(QLXCSVRecord& rRecord, int iMinimumFields);
    void ProgressShow(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pText);

private:
    enum class FieldResult { Ok, Error };
    const TCHAR* TextRefusal();
    // bSplit leaves the rest of a line that does not fit for the next read;
    // otherwise it is passed over.  False (and bTooLong) for such a line.
    bool LineRead(TCHAR* pLine, size_t cch, bool& bEof, bool& bTooLong, bool bSplit);
    FieldResult FieldRead(TCHAR* pLine, size_t& i, QLXString& tValue);
    void HeadingRead();
    bool ValidateVA(const TCHAR* pRequired, va_list args);
    void WriteQuoted(const QLXString& tValue);

    bool bHasHeading = false;
    ULONGLONG uFileSize = 0;
    // While writing: the file asked for, and the temporary file written.
    QLXString tTarget;
    QLXString tTemp;
    int iUncaughtAtOpen = 0;
    QLXWinFileText* pText = nullptr;
    QLXCSVHeading* pHeading = nullptr;
    bool bReading = false;
    bool bWriting = false;
    bool bHeadingWritten = false;
    TCHAR cSeparator = TEXT(',');
    const TCHAR* pErrorText = nullptr;
    const TCHAR* pRefusal = nullptr;
    bool bMultiLine = false;
    bool bFirstRecord = true;
    // Lines read so far, the record's first line, and the cut line's rest.
    int iLine = 0;
    int iRecordLine = 0;
    bool bRestFollows = false;
    LinePart eLinePart = LinePart::Whole;
    TCHAR line[LineMax] = {};
};

// One field, quoted when it holds a line feed, a carriage return, a double
// quote or a comma, then the terminator unquoted.
void QLXCSVFieldWrite(QLXWinFileText* pFile, const TCHAR* pValue, const TCHAR* pTerminator);
void QLXCSVFieldWrite(QLXWinFile* pFile, const TCHAR* pValue, const TCHAR* pTerminator);
// The formatted text unquoted, then the terminator.
void QLXCSVFieldPrintf(QLXWinFileText* pFile, const TCHAR* pTerminator, const TCHAR* pFormat, ...);
