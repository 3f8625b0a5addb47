// Fixed-record conversion files: an input of records of one width, each
// ended by CR LF, converted record by record (Begin, Record after each Next
// that answers true, End) into an optional output file of quoted texts; and
// the check that a file holds only whole 900-byte records.
#pragma once

#include <memory>

#include "framework/core/QLXString.h"
#include "framework/files/QLXWinFile.h"

class ConversionFile {
public:
    // The input is opened for reading; the output, when named, is created
    // (an existing file is replaced).  Either failing throws.  The input's
    // texts are UTF-8 when it begins with the UTF-8 mark (passed over) or is
    // well-formed UTF-8 with a byte beyond ASCII, else ANSI (see CodePage).
    ConversionFile(const TCHAR* pInput, const TCHAR* pOutput);
    virtual ~ConversionFile();
    ConversionFile(const ConversionFile&) = delete;
    ConversionFile& operator=(const ConversionFile&) = delete;

    virtual void End() {}
    virtual void Begin() = 0;
    virtual bool Next() = 0;
    virtual void Record() = 0;
    void Run();

    // Reads exactly dwWidth bytes into pBuffer (room for dwWidth bytes).
    // False at the end: nothing left, or only the end-of-file byte 0x1A.  A
    // record must end in CR LF; the CR becomes the text's terminator.
    bool ReadFixedRecord(char* pBuffer, DWORD dwWidth);
    // The text in double quotes (a backslash before each quote inside),
    // then the separator, on the output.
    void Write(const TCHAR* pText, const TCHAR* pSeparator);
    // nCount bytes of a record as the characters they are in the code page,
    // terminated (pTarget has room for nCount + 1); bTrim removes trailing
    // blanks.  Pass CodePage() for the fields of the input.
    static void Copy(TCHAR* pTarget, const char* pSource, size_t nCount, bool bTrim, UINT uCodePage = CP_ACP) noexcept;
    // CP_UTF8 or CP_ACP: the encoding of the input's texts.
    UINT CodePage() const noexcept { return uCodePage; }

    QLXWinFile& Input() noexcept { return tIn; }
    QLXWinFile* Output() noexcept { return pOut.get(); }

private:
    QLXWinFile tIn;
    std::unique_ptr<QLXWinFile> pOut;
    UINT uCodePage = CP_ACP;
};

// Checks that a file consists of whole records of 900 bytes; it reads no
// field.  The caller's value is kept for the caller.
class ConversionFileBlocks {
public:
    static constexpr DWORD BlockBytes = 900;

    ConversionFileBlocks(const TCHAR* pPath, LPARAM lValue);
    // The number of records; a partial last block throws
    // "Pre-Mature End-Of-File: %d, %s" (its size, the path).
    DWORD Check();
    LPARAM Value() const noexcept { return lValue; }

private:
    QLXString tPath;
    LPARAM lValue;
};
