// Text read and written one character at a time through an 8192-byte buffer
// over a QLXWinFile, in one of the encodings below; the encoding of a file can
// be found from its byte-order mark.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "framework/core/QLXString.h"

class QLXWinFile;

enum QLXWinFileTextEncoding : std::uint32_t {
    QLXTextANSI = 0,       // one byte per character, no code page applied on reading
    QLXTextUTF8 = 1,       // refused by UnicodeTypeSet; read after ByteOrderMarkFind
    QLXTextUTF16LE = 2,
    QLXTextUTF16BE = 3,
    QLXTextUTF32BE = 4,
    QLXTextUTF32LE = 5,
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
    // Reads the byte-order mark at the current position; call right after opening.
    void UnicodeTypeSet();
    // The same for a text that may have no mark: a whole mark (UTF-8 among
    // them) is read and its encoding taken; any other beginning is left
    // unread, one byte per character.  Call right after opening.
    void ByteOrderMarkFind();
    std::uint32_t Encoding() const noexcept { return uEncoding; }
    void Close();
    bool IsOpen() const noexcept;

    // Characters.  With 8-bit characters in memory, characters of the 16-bit
    // encodings up to U+00FF are the bytes of the same number.  Writing a
    // character above U+00FF one byte wide goes through the ANSI code page
    // (best fit, else '?').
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
    bool PeekRawByte(BYTE& b);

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
    // UTF-8 is read only when ByteOrderMarkFind found its mark
    bool bUTF8Read = false;
};
