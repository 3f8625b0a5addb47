// Text read and written one character at a time through an 8192-byte buffer
// over a QLXWinFile, in one of the encodings below; the encoding of a file can
// be found from its byte-order mark.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "framework/core/QLXString.h"

class QLXWinFile;

enum QLXWinFileTextEncoding : std::uint32_t {
    QLXTextANSI = 0,       // the system's ANSI code page (one byte a character, two for a lead byte)
    QLXTextUTF8 = 1,       // with its mark, or a file without a mark that is UTF-8 (see UnicodeTypeSet)
    QLXTextUTF16LE = 2,
    QLXTextUTF16BE = 3,
    QLXTextUTF32BE = 4,
    QLXTextUTF32LE = 5,
};

// Whether bytes, fed in pieces, are well-formed UTF-8 holding at least one
// character beyond ASCII: a text without a mark that passes is read as UTF-8.
class QLXUTF8Scan {
public:
    void Feed(const BYTE* p, size_t n) noexcept;
    // False as soon as a sequence is broken; a sequence left open at the end breaks too.
    bool IsUTF8() const noexcept { return !bBroken && nMore == 0 && bBeyondASCII; }
    bool Broken() const noexcept { return bBroken; }

private:
    int nMore = 0;
    BYTE bLow = 0x80;
    BYTE bHigh = 0xBF;
    bool bBroken = false;
    bool bBeyondASCII = false;
};

struct QLXWinFileTextContext {
    std::uint32_t uBufferSize;
    std::uint32_t uBufferData;
    std::uint32_t uBufferPosition;
    std::uint32_t uBufferFilePosition;
    std::uint8_t bReading;
    std::uint16_t cHeld;
    std::uint8_t bHeld;
};

class QLXWinFileText {
public:
    // bCheckForUnicode must be false: callers find the encoding with UnicodeTypeSet.
    explicit QLXWinFileText(bool bCheckForUnicode = false);
    // Closes an open file; never throws.
    virtual ~QLXWinFileText();
    QLXWinFileText(const QLXWinFileText&) = delete;
    QLXWinFileText& operator=(const QLXWinFileText&) = delete;

    bool OpenCondShare(const TCHAR* pName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwAttributes);
    bool OpenTry(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes);
    void Open(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes);
    // Reads the byte-order mark at the current position and takes its
    // encoding (UTF-8 included); call right after opening.  A text without a
    // mark is UTF-8 when all of it is well-formed UTF-8 with a character
    // beyond ASCII, else ANSI.  A broken mark throws (unless the text is
    // UTF-8 that merely begins like one).
    void UnicodeTypeSet();
    // The same without the errors: a whole mark is read and its encoding
    // taken; any other beginning is left unread and the text is UTF-8 or
    // ANSI as above.  Call right after opening.
    void ByteOrderMarkFind();
    std::uint32_t Encoding() const noexcept { return uEncoding; }
    void Close();
    bool IsOpen() const noexcept;

    // Characters.  With 8-bit characters in memory, characters of the 16-bit
    // encodings up to U+00FF are the bytes of the same number, and ANSI bytes
    // are the characters themselves.  With 16-bit characters ANSI bytes are
    // read through the code page (a lead byte takes its trail byte along);
    // writing a character beyond ASCII ANSI goes through the code page too
    // (a character it lacks: up to U+00FF its own byte, else best fit or '?').
    TCHAR ReadChar(bool& bEof);
    TCHAR GetChar(bool& bEof);
    TCHAR PeekChar(bool& bEof);
    void ReadLine(TCHAR* pBuffer, size_t cch, bool& bEof);
    void PutChar(TCHAR c);
    void PutString(const TCHAR* pText);
    // Formats into 4096 characters; a longer text is cut.
    void Printf(const TCHAR* pFormat, ...);

    // Raw bytes through the buffer.
    DWORD Read(void* pDestination, DWORD dwCount);
    BYTE ReadByte(bool& bEof);
    void Write(const void* pSource, DWORD dwCount);

    DWORD FilePosition();
    // The file offset of the next character to be read, also while a
    // character of a wider encoding is held.
    DWORD ReadPosition() noexcept;
    ULONGLONG FileSize();
    void Seek(DWORD dwPosition);
    void SeekToBeginning();
    void SeekToEnd();
    void WriteUnicodeBOM();

    void ContextSave(QLXWinFileTextContext*& pContext);
    static void ContextFree(QLXWinFileTextContext*& pContext) noexcept;
    void ContextRestore(const QLXWinFileTextContext* pContext);

    QLXWinFile* File() noexcept { return pFile; }

private:
    void FlushBuffer();
    void FillBuffer();
    TCHAR ReadCharUTF8(bool& bEof);
    TCHAR ReadCharANSI(bool& bEof);
    bool PeekRawByte(BYTE& b);
    // Whether the rest of the file from the current position is UTF-8 with a
    // character beyond ASCII; the position is kept.
    bool RestIsUTF8();

    DWORD dwTextOrigin = 0;
    bool bCheckForUnicode = false;
    std::uint32_t uEncoding = QLXTextANSI;
    QLXWinFile* pFile = nullptr;
    BYTE* pBuffer = nullptr;
    DWORD uBufferSize = 0;
    DWORD uBufferData = 0;
    DWORD uBufferPosition = 0;
    DWORD uBufferFilePosition = 0;
    bool bReading = false;
    TCHAR cHeld = 0;
    bool bHeld = false;
    // the bytes the held character took
    DWORD dwHeldBytes = 0;
    // the second half of a UTF-8 character above U+FFFF
    std::uint16_t uLowSurrogate = 0;
    // UTF-8 is read once its mark or its bytes were found
    bool bUTF8Read = false;
};
