/*
 * Reads and writes separated text files one record at a time, with optional heading names, quoted
 * fields and fields that span lines. For reading, OpenCondShare() refuses empty or binary files
 * and reads the heading; RecordRead() then loads a line into the shared buffer and FieldRead()
 * walks through it by index. For writing, names are added first, the heading goes out with the
 * first record, and everything lands in a temporary file that Close() moves over the target.
 * Discard(), or destruction by a new exception, drops that file and leaves the target as it was. A
 * non-null pText marks the file as open.
 */
#include "framework/files/QLXCSVFile.h"

#include <cerrno>
#include <cstdarg>
#include <exception>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXApp.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileText.h"

namespace {

const TCHAR kLineTooLong[] = TEXT("Line Too Long");

// Doubles inner quotes and wraps the result, so a"b becomes "a""b"; null gives an empty pair of
// quotes.
QLXString Quoted(const TCHAR* p)
{
    QLXString t = TEXT("\"");
    for (; p != nullptr && *p != 0; ++p) {
        if (*p == TEXT('"'))
            t += TEXT('"');
        t += *p;
    }
    t += TEXT('"');
    return t;
}

// A comma calls for quotes whatever the separator is, so a;b needs them with the separator ';' and
// a,b needs them with both.
bool NeedsQuotes(const TCHAR* p, TCHAR cSeparator = TEXT(',')) noexcept
{
    return p != nullptr && (_tcspbrk(p, TEXT("\n\r\",")) != nullptr || _tcschr(p, cSeparator) != nullptr);
}

// A field of a file whose separator is not a comma is quoted on that separator too.
void FieldWrite(QLXWinFileText* pFile, const TCHAR* pValue, const TCHAR* pTerminator, TCHAR cSeparator)
{
    if (NeedsQuotes(pValue, cSeparator))
        pFile->PutString(Quoted(pValue).c_str());
    else
        pFile->PutString(pValue);
    pFile->PutString(pTerminator);
}

unsigned CharCode(TCHAR c) noexcept
{
#ifdef UNICODE
    return static_cast<unsigned>(c);
#else
    // A signed char would be sign-extended: 0xE9 would become 0xFFFFFFE9 instead of 233 and miss
    // the range tests.
    return static_cast<unsigned char>(c);
#endif
}

// Whether a character can stand in a text file: not a control character
// (but TAB, LF, CR and the end-of-file mark 0x1A), not U+FFFD (bytes that
// decoded to nothing) and not a non-character.  Printable characters of any
// script pass.  8-bit characters are taken through the ANSI code page.
bool IsTextChar(unsigned u) noexcept
{
#ifndef UNICODE
    if (u >= 0x80) {
        const char c = static_cast<char>(u);
        WCHAR w = 0;
        // A lead byte means nothing without its second byte, which is not at hand here, so it
        // passes.
        if (::IsDBCSLeadByte(static_cast<BYTE>(u)))
            return true;
        // Converts first, so the tests below see the Unicode value. In code page 1252 the byte
        // 0x80 is the euro sign, U+20AC, and passes, while the raw value would fall among the
        // control characters.
        if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &w, 1) != 1)
            return false;
        u = w;
    }
#endif
    if (u < 0x20)
        return u == 9 || u == 10 || u == 13 || u == 26;
    // DEL and the second block of control characters.
    if (u >= 0x7F && u <= 0x9F)
        return false;
    return u != 0xFFFD && u != 0xFFFE && u != 0xFFFF;
}

} // namespace

// ---------------------------------------------------------------- fields

QLXCSVField::~QLXCSVField() = default;

// Returns the former value, so a caller can put it back; null stores an empty text.
QLXString QLXCSVField::ValueSet(const TCHAR* pText)
{
    QLXString tOld = tValue;
    tValue = pText != nullptr ? pText : TEXT("");
    return tOld;
}

// Compares the whole value without regard to case, so "YES" is true, while an empty value or one
// with a blank around it throws.
bool QLXCSVField::ValueBool() const
{
    static const TCHAR* const no[] = {TEXT("0"), TEXT("no"), TEXT("false")};
    static const TCHAR* const yes[] = {TEXT("1"), TEXT("yes"), TEXT("true")};
    for (const TCHAR* p : no)
        if (::lstrcmpi(tValue.c_str(), p) == 0)
            return false;
    for (const TCHAR* p : yes)
        if (::lstrcmpi(tValue.c_str(), p) == 0)
            return true;
    throw new QLXFatalError(TEXT("QLXCSVField::ValueBool()"), TEXT("Bad Boolean Value Format: %s, %s"), tValue.c_str(),
                            tName.c_str());
}

int QLXCSVField::ValueInt() const
{
    const TCHAR* pBegin = tValue.c_str();
    TCHAR* pEnd = nullptr;
    errno = 0;
    long l = _tcstol(pBegin, &pEnd, 10);
    // The first test catches text without digits, the empty value included, and the second catches
    // trailing characters: "12a" stops at the 'a' and is refused.
    if (pEnd == pBegin || *pEnd != 0)
        throw new QLXFatalError(TEXT("QLXCSVField::ValueInt()"), TEXT("Illegal Format Integer: '%s'"), pBegin);
    return static_cast<int>(l);
}

// ---------------------------------------------------------------- heading

QLXCSVHeading::~QLXCSVHeading() = default;

void QLXCSVHeading::Add(const TCHAR* pName)
{
    QLXString t = pName != nullptr ? pName : TEXT("");
    // The position is the size before push_back(), so the first name gets 0; swapping the two
    // lines would shift each index by one.
    mIndex.emplace(t, static_cast<int>(vNames.size()));
    vNames.push_back(t);
}

// Gives -1 for an unknown name; null is looked up as the empty name.
int QLXCSVHeading::IndexOf(const TCHAR* pName) const
{
    auto it = mIndex.find(pName != nullptr ? pName : TEXT(""));
    return it == mIndex.end() ? -1 : it->second;
}

QLXString QLXCSVHeading::FieldName(int iIndex) const
{
    if (iIndex < 0 || iIndex >= Count())
        throw new QLXFatalError(TEXT("QLXCSVHeading::FieldName()"), TEXT("Illegal Index: %d"), iIndex);
    return vNames[static_cast<size_t>(iIndex)];
}

// ---------------------------------------------------------------- records

QLXCSVRecord::~QLXCSVRecord() = default;

// Stores a copy of the field. As in the heading, the index is taken before the field is appended.
void QLXCSVRecord::Add(const QLXCSVField& rField)
{
    mIndex.emplace(rField.Name(), static_cast<int>(vFields.size()));
    vFields.push_back(rField);
}

// The record keeps its own copy, so the returned object belongs to the caller, and changing it
// does not change the record.
QLXCSVField* QLXCSVRecord::FieldAdd(const TCHAR* pName, const TCHAR* pValue)
{
    auto* pField = new QLXCSVField(pName != nullptr ? pName : TEXT(""), pValue != nullptr ? pValue : TEXT(""));
    try {
        Add(*pField);
    } catch (...) {
        delete pField;
        throw;
    }
    return pField;
}

int QLXCSVRecord::IndexOf(const TCHAR* pName) const
{
    auto it = mIndex.find(pName != nullptr ? pName : TEXT(""));
    return it == mIndex.end() ? -1 : it->second;
}

// The reference points into the record's own storage; fetch it again after Add(), which grows that
// storage.
QLXCSVField& QLXCSVRecord::Field(int iIndex)
{
    if (iIndex < 0 || iIndex >= Count())
        throw new QLXFatalError(TEXT("QLXCSVRecord::Field()"), TEXT("Illegal Field Index: %d"), iIndex);
    return vFields[static_cast<size_t>(iIndex)];
}

QLXCSVField& QLXCSVRecord::Field(const TCHAR* pName)
{
    int i = IndexOf(pName);
    if (i < 0)
        throw new QLXFatalError(TEXT("QLXCSVRecord::Field()"), TEXT("Illegal Name: %s"), pName);
    return vFields[static_cast<size_t>(i)];
}

// Works as Field() does; the error names the operator instead.
QLXCSVField& QLXCSVRecord::operator[](int iIndex)
{
    if (iIndex < 0 || iIndex >= Count())
        throw new QLXFatalError(TEXT("QLXCSVRecord::operator[]()"), TEXT("Illegal Index: %d"), iIndex);
    return vFields[static_cast<size_t>(iIndex)];
}

QLXCSVField& QLXCSVRecord::operator[](const TCHAR* pName)
{
    int i = IndexOf(pName);
    if (i < 0)
        throw new QLXFatalError(TEXT("QLXCSVRecord::operator[]()"), TEXT("Illegal Name: %s"), pName);
    return vFields[static_cast<size_t>(i)];
}

QLXString QLXCSVRecord::FieldName(int iIndex) const
{
    if (iIndex < 0 || iIndex >= Count())
        throw new QLXFatalError(TEXT("QLXCSVRecord::FieldName()"), TEXT("Illegal Index: %d"), iIndex);
    return vFields[static_cast<size_t>(iIndex)].Name();
}

// Also true for a record without fields.
bool QLXCSVRecord::IsEmpty() const noexcept
{
    for (const QLXCSVField& f : vFields)
        if (!f.IsEmpty())
            return false;
    return true;
}

// ---------------------------------------------------------------- file

QLXCSVFile::QLXCSVFile(bool bHeading, TCHAR cSep) : bHasHeading(bHeading), cSeparator(cSep) {}

// Compares the exceptions in flight with the count at opening, not with zero. A file opened and
// finished inside the cleanup of another exception, count 1 both times, is kept; one opened at 0
// and destroyed at 1 is discarded.
QLXCSVFile::~QLXCSVFile()
{
    // Destroyed by an exception on its way out: the writing did not end well.
    if (bWriting && std::uncaught_exceptions() > iUncaughtAtOpen)
        Discard();
    // Close() can throw, and an exception leaving a destructor would end the program, so it is
    // logged.
    try {
        if (pText != nullptr)
            Close();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXCSVFile::~QLXCSVFile()"), TEXT("Uncaught exception")));
    }
    delete pText;
    delete pHeading;
}

// RecordRead() and ValidateVA() report their position here, and this body ignores it;
// ProgressShow() is the one that passes it to the hook.
void QLXCSVFile::Progress(ULONGLONG, ULONGLONG, const TCHAR*) {}

// False can mean that the file did not open, that its content was refused, or that its heading was
// bad. In the last two cases the file stays open, so Close() must come before another opening.
bool QLXCSVFile::OpenCondShare(const TCHAR* pName, bool bRead, DWORD dwShare, bool bFindEncoding)
{
    if (pText != nullptr)
        throw new QLXFatalError(TEXT("QLXCSVFile::OpenCondShare()"), TEXT("File Already Open: %s"), pName);
    tTarget.clear();
    tTemp.clear();
    if (!bRead) {
        // Beside the file asked for, so the final move stays on its volume.
        QLXString tFolder = QLXWinFile::RemoveLastFileName(pName);
        try {
            // A bare file name has no folder part, so the current directory is used.
            tTemp = QLXWinFile::TempFileNameInPath(tFolder.empty() ? TEXT(".") : tFolder.c_str(), TEXT("csv"), 0);
        } catch (QLXError* pError) {
            // A code of 0 would tell the caller that nothing went wrong, so another is put in its
            // place. It is read before QLXErrorEnd() is given the error object, and set as last
            // error after that.
            const DWORD dwError = pError->Code() != 0 ? pError->Code() : ERROR_PATH_NOT_FOUND;
            QLXErrorEnd(pError);
            ::SetLastError(dwError);
            return false;
        }
        tTarget = pName;
        // The destructor measures against this count.
        iUncaughtAtOpen = std::uncaught_exceptions();
    }
    pText = new QLXWinFileText(false);
    bool bOpened = bRead ? pText->OpenCondShare(pName, GENERIC_READ, dwShare, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)
                         : pText->OpenCondShare(tTemp.c_str(), GENERIC_WRITE, dwShare, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL);
    if (!bOpened) {
        // Saved here and set again before the return, because the cleanup in between can change
        // it.
        DWORD dwError = ::GetLastError();
        delete pText;
        pText = nullptr;
        if (!tTemp.empty())
            ::DeleteFile(tTemp.c_str());
        tTemp.clear();
        tTarget.clear();
        ::SetLastError(dwError);
        return false;
    }
    pRefusal = nullptr;
    // The encoding has to be settled before TextRefusal() below reads the first characters.
    if (bFindEncoding)
        pText->UnicodeTypeSet();
    else if (bRead)
        pText->ByteOrderMarkFind();
    // One object can read several files in turn, so line counts, the cut-line state and the
    // heading start afresh.
    pErrorText = nullptr;
    iLine = 0;
    iRecordLine = 0;
    bRestFollows = false;
    eLinePart = LinePart::Whole;
    bHeadingWritten = false;
    delete pHeading;
    pHeading = nullptr;
    bool bResult = true;
    if (!bRead) {
        // Starts empty and is filled by FieldAdd() until the heading is written.
        pHeading = new QLXCSVHeading;
        bWriting = true;
        bReading = false;
    } else {
        bReading = true;
        bWriting = false;
        pRefusal = TextRefusal();
        if (pRefusal != nullptr) {
            ::SetLastError(ERROR_SUCCESS);
            uFileSize = pText->FileSize();
            return false;
        }
        if (bHasHeading) {
            // A faulty heading shows itself in two ways: HeadingRead() throws, or it returns with
            // pHeading still null. Both make the result false.
            try {
                HeadingRead();
            } catch (QLXFatalError* pError) {
                // The box names the file; the log keeps what was wrong with it.
                QLXErrorLogQuiet(pError);
                QLXAppErrorBox(TEXT("Bad format CSV file: %s"), pName);
                delete pHeading;
                pHeading = nullptr;
            }
            bResult = pHeading != nullptr;
        }
    }
    uFileSize = pText->FileSize();
    return bResult;
}

// Opens with share mode 0, so no one else can open the file meanwhile, and turns a false result
// into an exception.
void QLXCSVFile::Open(const TCHAR* pName, bool bRead, bool bFindEncoding)
{
    if (OpenCondShare(pName, bRead, 0, bFindEncoding))
        return;
    // The refusal text is itself a format with one %s, which the file name fills.
    if (pRefusal != nullptr)
        throw new QLXFatalError(TEXT("QLXCSVFile::Open()"), pRefusal, pName);
    // Read before GetCurrentDirectory(), which can change it. The directory goes into the message
    // because a relative name is resolved against it.
    DWORD dwError = ::GetLastError();
    TCHAR folder[MAX_PATH] = {};
    ::GetCurrentDirectory(MAX_PATH, folder);
    throw new QLXFatalError(QLXCode(dwError), TEXT("QLXCSVFile::Open()"),
                            TEXT("Unable to open file: CD='%s' FN='%s', bRead: %d, dwError: %d"),
                            folder, pName, bRead ? 1 : 0, static_cast<int>(dwError));
}

// Until the move at the end, a file already under the target name is untouched.
void QLXCSVFile::Close()
{
    if (pText == nullptr)
        throw new QLXFatalError(TEXT("QLXCSVFile::Close()"), TEXT("File not open"));
    // The members are cleared before anything can throw, so the destructor does not close a second
    // time and the object can open another file.
    QLXWinFileText* p = pText;
    pText = nullptr;
    delete pHeading;
    pHeading = nullptr;
    bReading = false;
    const bool bWrote = bWriting;
    bWriting = false;
    // Copies, since the members are emptied before the names are used.
    const QLXString tFrom = tTemp, tTo = tTarget;
    tTemp.clear();
    tTarget.clear();
    try {
        p->Close();
    } catch (...) {
        delete p;
        // Text that may not have been written out must not replace the target.
        if (bWrote)
            ::DeleteFile(tFrom.c_str());
        throw;
    }
    delete p;
    if (!bWrote)
        return;
    // Replaces an existing target in one step; the write-through flag holds the call back until
    // the move has reached the disk.
    if (!::MoveFileEx(tFrom.c_str(), tTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const QLXOSCode e = QLXLastError();
        ::DeleteFile(tFrom.c_str());
        throw new QLXFatalError(e, TEXT("QLXCSVFile::Close()"), TEXT("Unable to replace file: %s, %d"), tTo.c_str(),
                                e.Int());
    }
}

// Does nothing for a file opened for reading or already closed. The temporary file is closed
// before it is deleted, as Windows would otherwise refuse unless delete sharing was granted.
void QLXCSVFile::Discard() noexcept
{
    if (!bWriting || pText == nullptr)
        return;
    QLXWinFileText* p = pText;
    pText = nullptr;
    delete pHeading;
    pHeading = nullptr;
    bWriting = false;
    try {
        p->Close();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXCSVFile::Discard()"), TEXT("Uncaught exception")));
    }
    delete p;
    ::DeleteFile(tTemp.c_str());
    tTemp.clear();
    tTarget.clear();
}

// Returns null when the content may be read, otherwise a format with one %s for the file name.
const TCHAR* QLXCSVFile::TextRefusal()
{
    // Measured against the read position and not against zero, so bytes already passed at opening
    // do not count as content.
    if (pText->FileSize() <= pText->ReadPosition())
        return TEXT("The file is empty: %s");
    // Text holds no NUL; the files of programs and pictures do, early on.
    bool bBinary = false;
    try {
        // Looks at no more than LineMax characters, so a large file costs no more than a small
        // one.
        for (size_t n = 0; n < LineMax && !bBinary; n++) {
            bool bEof = false;
            const TCHAR c = pText->GetChar(bEof);
            if (bEof)
                break;
            bBinary = c == 0;
        }
    } catch (QLXError* pError) {
        // a broken last character: logged here, and reading the heading reports it
        QLXErrorLogQuiet(pError);
    }
    // The scan has moved the position, and the heading or first record must be read from the
    // start.
    pText->SeekToBeginning();
    return bBinary ? TEXT("The file is not a text file: %s") : nullptr;
}

// Returns the opposite of bTooLong. With bSplit the rest of a long line stays unread for the next
// call; without it the rest is skipped.
bool QLXCSVFile::LineRead(TCHAR* pLine, size_t cch, bool& bEof, bool& bTooLong, bool bSplit)
{
    bTooLong = false;
    pText->ReadLine(pLine, cch, bEof);
    // With cch 5, "abc" gives 3 + 1 < 5 and the line is complete; "abcd" fills the buffer, and its
    // end has to be looked for in the file.
    if (bEof || _tcslen(pLine) + 1 < cch)
        return true;
    // The buffer is full: the line fits only when its end follows right here.
    bool bPeekEof = false;
    // Peeks, so that a character of the line's rest is not lost when the line goes on.
    TCHAR c = pText->PeekChar(bPeekEof);
    if (bPeekEof)
        return true;
    if (c == TEXT('\n')) {
        pText->GetChar(bPeekEof);
        return true;
    }
    if (c == TEXT('\r')) {
        pText->GetChar(bPeekEof);
        // Takes CR LF as one line end; a CR alone ends the line too.
        if (pText->PeekChar(bPeekEof) == TEXT('\n') && !bPeekEof)
            pText->GetChar(bPeekEof);
        return true;
    }
    bTooLong = true;
    // Records: the rest of the line is read as the next line.
    if (bSplit)
        return false;
    // Elsewhere a line must fit whole: pass over the rest of it.
    for (;;) {
        bool bEnd = false;
        c = pText->GetChar(bEnd);
        if (bEnd || c == TEXT('\n'))
            break;
        if (c == TEXT('\r')) {
            if (pText->PeekChar(bEnd) == TEXT('\n') && !bEnd)
                pText->GetChar(bEnd);
            break;
        }
    }
    return false;
}

// Appends one field to tValue, which the caller passes empty, and moves i to the character after
// it. For "a""b",c the value is a"b and i stands on the comma. The caller checks what stands
// there. pLine must be the start of a buffer of LineMax characters, because a quoted field can
// load more text into it.
QLXCSVFile::FieldResult QLXCSVFile::FieldRead(TCHAR* pLine, size_t& i, QLXString& tValue)
{
    bool bQuoted = false;
    // A quote opens a quoted field just at its first character; further on in a plain field it is
    // an error, as in ab"c.
    if (pLine[i] == TEXT('"')) {
        bQuoted = true;
        ++i;
    }
    for (;;) {
        TCHAR c = pLine[i];
        if (c == TEXT('"')) {
            if (!bQuoted) {
                pErrorText = TEXT("Double-Quote Encountered in Non-Quoted String");
                return FieldResult::Error;
            }
            // Two quotes in a row stand for one; a single one closes the field.
            if (pLine[i + 1] == TEXT('"')) {
                tValue += TEXT('"');
                i += 2;
                continue;
            }
            ++i;
            return FieldResult::Ok;
        }
        if (c == 0) {
            if (!bQuoted)
                return FieldResult::Ok;
            if (!bMultiLine) {
                pErrorText = TEXT("No Terminating Double-Quote");
                return FieldResult::Error;
            }
            // The quoted field goes on in the next line; its line break stays in the value.
            if (i + 2 >= LineMax)
                throw new QLXFatalError(TEXT("QLXCSVFile::FieldRead()"), TEXT("Buffer Overflow"));
            // Overwrites the terminator and loads the next line right behind it. With "ab the
            // terminator is at index 3, so the break goes to 3 and the new line starts at 4. The
            // loop then takes the break as an ordinary character.
            pLine[i] = TEXT('\n');
            bool bEof = false;
            bool bTooLong = false;
            LineRead(pLine + i + 1, LineMax - i - 1, bEof, bTooLong, false);
            // Counts the line in the file; iRecordLine stays at the line where the record began.
            ++iLine;
            if (bTooLong)
                throw new QLXFatalError(TEXT("QLXCSVFile::FieldRead()"), TEXT("Buffer Overflow"));
            if (bEof && pLine[i + 1] == 0)
                throw new QLXFatalError(TEXT("QLXCSVFile::FieldRead()"), TEXT("End Of File reached reloading buffer"));
            continue;
        }
        // Inside quotes the separator is plain text.
        if (c == cSeparator && !bQuoted)
            return FieldResult::Ok;
        tValue += c;
        ++i;
    }
}

// Sets pHeading at the very end, so a format error on the way leaves it null, which
// OpenCondShare() takes as failure. A line that is too long throws instead.
void QLXCSVFile::HeadingRead()
{
    bool bEof = false;
    bool bTooLong = false;
    ++iLine;
    LineRead(line, LineMax, bEof, bTooLong, false);
    if (bTooLong)
        throw new QLXFatalError(TEXT("QLXCSVFile::HeadingRead()"), TEXT("%s"), kLineTooLong);
    if (bEof && line[0] == 0)
        return;
    auto pNew = std::make_unique<QLXCSVHeading>();
    size_t i = 0;
    for (;;) {
        QLXString tName;
        if (FieldRead(line, i, tName) == FieldResult::Error)
            return;
        pNew->Add(tName.c_str());
        if (line[i] == 0)
            break;
        // Something other than a separator follows a closing quote, as in "a"b.
        if (line[i] != cSeparator)
            return;
        ++i;
    }
    pHeading = pNew.release();
}

// The caller owns the record. Null with bError false means the end of the file; null with bError
// true means a bad record, with the reason in pErrorText.
QLXCSVRecord* QLXCSVFile::RecordRead(bool& bError)
{
    bError = false;
    pErrorText = nullptr;
    bool bEof = false;
    bool bTooLong = false;
    // Passes over empty lines but counts them, so line numbers match the file.
    do {
        // the rest of a cut line is no new line
        eLinePart = bRestFollows ? LinePart::Rest : LinePart::Whole;
        if (!bRestFollows)
            ++iLine;
        iRecordLine = iLine;
        LineRead(line, LineMax, bEof, bTooLong, true);
        // Remembered for the next call, which then continues the same line without raising iLine.
        bRestFollows = bTooLong;
        if (bTooLong && eLinePart == LinePart::Whole)
            eLinePart = LinePart::First;
    } while (!bEof && line[0] == 0);
    Progress(pText->ReadPosition(), uFileSize, TEXT("Read Record"));
    // The loop ends on an empty line just at the end of the file.
    if (line[0] == 0)
        return nullptr;

    const bool bNamed = bHasHeading && pHeading != nullptr;
    const bool bMakeHeading = !bHasHeading && pHeading == nullptr;
    auto pRecord = std::make_unique<QLXCSVRecord>();
    QLXStrings vValues;
    size_t i = 0;
    for (;;) {
        QLXString tValue;
        if (FieldRead(line, i, tValue) == FieldResult::Error) {
            if (pErrorText == nullptr)
                pErrorText = TEXT("FieldRead() Returned Error");
            break;
        }
        // Tested before the value is stored: with two headings the third field finds a size of 2
        // and is refused.
        if (bNamed && static_cast<int>(vValues.size()) >= pHeading->Count()) {
            pErrorText = TEXT("Too Many Fields, Need More Headers");
            break;
        }
        vValues.push_back(tValue);
        if (line[i] == 0)
            break;
        if (line[i] != cSeparator) {
            pErrorText = TEXT("Unexpected Separator");
            break;
        }
        // Steps over the separator, so a trailing one yields a last empty field: a, gives two
        // values.
        ++i;
    }
    if (pErrorText != nullptr) {
        bError = true;
        return nullptr;
    }

    // A file without headings gets the positions as names from its first record: three values make
    // "0", "1" and "2".
    if (bMakeHeading) {
        pHeading = new QLXCSVHeading;
        for (size_t k = 0; k < vValues.size(); ++k) {
            TCHAR name[16];
            QLXFormat(name, QLXCount(name), TEXT("%u"), static_cast<unsigned>(k));
            pHeading->Add(name);
        }
    }
    for (size_t k = 0; k < vValues.size(); ++k) {
        QLXString tName = bNamed || bMakeHeading ? pHeading->FieldName(static_cast<int>(k)) : QLXString();
        pRecord->Add(QLXCSVField(tName, vValues[k]));
    }
    // A short record is filled up with empty fields, so two values under four headings give four
    // fields.
    if (bNamed)
        for (int k = pRecord->Count(); k < pHeading->Count(); ++k)
            pRecord->Add(QLXCSVField(pHeading->FieldName(k), QLXString()));
    return pRecord.release();
}

// The file must be open; pText is not tested here.
DWORD QLXCSVFile::FilePosition()
{
    return pText->ReadPosition();
}

// Returns the former setting so the caller can restore it. While it is off, a quote left open at
// the end of a line is an error.
bool QLXCSVFile::MultiLineSet(bool bOn)
{
    bool bOld = bMultiLine;
    bMultiLine = bOn;
    return bOld;
}

// The names must end with a null pointer of type const TCHAR*, as this is where the loop in
// ValidateVA() stops. A null first name leaves the character check alone.
bool QLXCSVFile::Validate(const TCHAR* pRequired, ...)
{
    va_list args;
    va_start(args, pRequired);
    const bool bValid = ValidateVA(pRequired, args);
    va_end(args);
    return bValid;
}

// Does the same as Validate().
bool QLXCSVFile::CheckFormat(const TCHAR* pRequired, ...)
{
    va_list args;
    va_start(args, pRequired);
    const bool bValid = ValidateVA(pRequired, args);
    va_end(args);
    return bValid;
}

// Reads the file from its beginning to check the characters, then looks for the required names in
// the heading. The first problem is shown in a box and makes the result false.
bool QLXCSVFile::ValidateVA(const TCHAR* pRequired, va_list args)
{
    const TCHAR* pScan = TEXT("Scan File for Legal Characters");
    // Put back after the scan, so the reading of records goes on where it was.
    DWORD dwRemembered = pText->ReadPosition();
    pText->SeekToBeginning();
    // Local, and hides the member of the same name, so the scan does not disturb the record line
    // count.
    int iLine = 1;
    bool bIllegal = false;
    int iIllegalLine = 0;
    unsigned uIllegal = 0;
    bool bSurrogateOpen = false;
    unsigned uPrevious = 0;
    for (;;) {
        bool bEof = false;
        TCHAR c = pText->GetChar(bEof);
        if (bEof)
            break;
        Progress(pText->ReadPosition(), uFileSize, pScan);
        unsigned u = CharCode(c);
        if (u == 10)
            ++iLine;
        // A surrogate stands only as the first or the second of a pair.
        bool bLegal = c == cSeparator || IsTextChar(u);
        // The first half is legal when no pair is open, the second when one is. D83D opens a pair
        // and DE00 closes it; DE00 alone, or D83D twice, fails.
        if (bLegal && u >= 0xD800 && u <= 0xDFFF) {
            const bool bHigh = u < 0xDC00;
            bLegal = bHigh != bSurrogateOpen;
            bSurrogateOpen = bHigh;
        } else if (bSurrogateOpen) {
            // The fault lies in the first half left alone and not in the character after it, so
            // the earlier code is reported.
            bLegal = false;
            u = uPrevious;
        }
        uPrevious = u;
        if (!bLegal) {
            bIllegal = true;
            iIllegalLine = iLine;
            uIllegal = u;
            break;
        }
    }
    // The text ended between the halves of a pair.
    if (!bIllegal && bSurrogateOpen) {
        bIllegal = true;
        iIllegalLine = iLine;
        uIllegal = uPrevious;
    }
    Progress(pText->ReadPosition(), uFileSize, pScan);
    pText->Seek(dwRemembered);
    if (bIllegal) {
        QLXAppErrorBox(TEXT("Invalid File Format, Illegal Characters in File, Line: %d,0x%02x"), iIllegalLine, uIllegal);
        return false;
    }
    const TCHAR* pMissing = nullptr;
    // The first name is an ordinary parameter, and the others come from the argument list.
    for (const TCHAR* p = pRequired; p != nullptr; p = va_arg(args, const TCHAR*)) {
        if (pHeading == nullptr || pHeading->IndexOf(p) < 0) {
            pMissing = p;
            break;
        }
    }
    if (pMissing != nullptr) {
        QLXAppErrorBox(TEXT("Invalid File Format, Missing Field: %s"), pMissing);
        return false;
    }
    return true;
}

// Names can be added until the heading is written, by the first RecordWrite() or by EmitHeading().
void QLXCSVFile::FieldAdd(const TCHAR* pName)
{
    if (!bWriting || bHeadingWritten || pHeading == nullptr)
        throw new QLXFatalError(TEXT("QLXCSVFile::FieldAdd()"), TEXT("Unable to add field to file"));
    pHeading->Add(pName);
}

void QLXCSVFile::EmitHeading(QLXWinFileText* pFile, const TCHAR* pTerminator)
{
    if (pHeading == nullptr)
        throw new QLXFatalError(TEXT("QLXCSVFile::EmitHeading()"), TEXT("No Heading"));
    for (int i = 0; i < pHeading->Count(); ++i)
        QLXCSVFieldWrite(pFile, pHeading->FieldName(i).c_str(), i + 1 < pHeading->Count() ? TEXT(",") : pTerminator);
    // From here on RecordWrite() writes no heading and FieldAdd() refuses further names.
    bHeadingWritten = true;
}

void QLXCSVFile::WriteQuoted(const QLXString& tValue)
{
    pText->PutString(Quoted(tValue.c_str()).c_str());
}

// Puts quotes around each name and value, needed or not; the other overload adds them where the
// text calls for them.
void QLXCSVFile::RecordWrite(QLXCSVRecord& rRecord)
{
    if (bHasHeading && !bHeadingWritten && pHeading != nullptr) {
        for (int i = 0; i < pHeading->Count(); ++i) {
            if (i > 0)
                pText->PutChar(cSeparator);
            WriteQuoted(pHeading->FieldName(i));
        }
        pText->PutChar(TEXT('\n'));
        bHeadingWritten = true;
    }
    if (bHasHeading && pHeading != nullptr) {
        // Checked before the first value goes out, so a record of the wrong size leaves no partial
        // line.
        if (rRecord.Count() != pHeading->Count())
            throw new QLXFatalError(TEXT("QLXCSVFile::RecordWrite()"), TEXT("Mismatched Record Size: %d, %d"),
                                    pHeading->Count(), rRecord.Count());
        // Values are looked up by heading name, so the order of the fields in the record does not
        // matter.
        for (int i = 0; i < pHeading->Count(); ++i) {
            if (i > 0)
                pText->PutChar(cSeparator);
            WriteQuoted(rRecord.Field(pHeading->FieldName(i).c_str()).Value());
        }
    } else {
        for (int i = 0; i < rRecord.Count(); ++i) {
            if (i > 0)
                pText->PutChar(cSeparator);
            WriteQuoted(rRecord.Field(i).Value());
        }
    }
    pText->PutChar(TEXT('\n'));
}

// Quotes where needed. iMinimumFields counts just for a file without a heading.
void QLXCSVFile::RecordWrite(QLXCSVRecord& rRecord, int iMinimumFields)
{
    // FieldWrite() takes its terminator as a string, so the separator is made into one.
    const TCHAR separator[2] = {cSeparator, 0};
    if (bHasHeading && !bHeadingWritten && pHeading != nullptr) {
        for (int i = 0; i < pHeading->Count(); ++i)
            FieldWrite(pText, pHeading->FieldName(i).c_str(), i + 1 < pHeading->Count() ? separator : TEXT(""), cSeparator);
        pText->PutChar(TEXT('\n'));
        bHeadingWritten = true;
    }
    if (bHasHeading && pHeading != nullptr) {
        if (rRecord.Count() != pHeading->Count())
            throw new QLXFatalError(TEXT("QLXCSVFile::RecordWrite()"), TEXT("Mismatched Record Size: %d, %d"),
                                    pHeading->Count(), rRecord.Count());
        for (int i = 0; i < pHeading->Count(); ++i)
            FieldWrite(pText, rRecord.Field(pHeading->FieldName(i).c_str()).Value().c_str(),
                       i + 1 < pHeading->Count() ? separator : TEXT(""), cSeparator);
    } else {
        // Adds the empty fields to the caller's own record. With a, b, a minimum of 4 and the
        // separator ';' the line is a;b;;
        if (iMinimumFields > 0)
            while (rRecord.Count() < iMinimumFields)
                rRecord.Add(QLXCSVField());
        for (int i = 0; i < rRecord.Count(); ++i)
            FieldWrite(pText, rRecord.Field(i).Value().c_str(), i + 1 < rRecord.Count() ? separator : TEXT(""), cSeparator);
    }
    pText->PutChar(TEXT('\n'));
}

void QLXCSVFile::ProgressShow(ULONGLONG uPosition, ULONGLONG uSize, const TCHAR* pProgressText)
{
    QLXFileProgressHook hook = QLXFileProgressHookGet();
    // Reports in thousandths: 512 of 2048 bytes gives 250. An unknown size of zero gives 0 and
    // avoids a division by zero.
    if (hook.pStep != nullptr)
        hook.pStep(uSize != 0 ? static_cast<int>(uPosition * 1000 / uSize) : 0, 1000, pProgressText);
}

// ---------------------------------------------------------------- free writers

void QLXCSVFieldWrite(QLXWinFileText* pFile, const TCHAR* pValue, const TCHAR* pTerminator)
{
    FieldWrite(pFile, pValue, pTerminator, TEXT(','));
}

// Does the same for a QLXWinFile, with the comma as separator.
void QLXCSVFieldWrite(QLXWinFile* pFile, const TCHAR* pValue, const TCHAR* pTerminator)
{
    if (NeedsQuotes(pValue))
        pFile->Write(Quoted(pValue).c_str());
    else
        pFile->Write(pValue);
    pFile->Write(pTerminator);
}

// The text goes out without quotes, so the format must not yield separators, quotes or line
// breaks. The buffer holds 4096 characters, the terminator included.
void QLXCSVFieldPrintf(QLXWinFileText* pFile, const TCHAR* pTerminator, const TCHAR* pFormat, ...)
{
    TCHAR text[4096];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    pFile->PutString(text);
    pFile->PutString(pTerminator);
}
