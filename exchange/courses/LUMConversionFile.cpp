/*
 * Reads records of one fixed width, turns their bytes into characters and writes quoted texts. The
 * constructor settles the input's code page and leaves the file at its first record; Run then
 * drives the derived class, whose methods use ReadFixedRecord, Copy and Write.
 * ConversionFileBlocks stands apart and only counts whole blocks of a file.
 */
#include "exchange/courses/LUMConversionFile.h"

#include <vector>

#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFileText.h"

namespace {

// Bytes of a record as the characters they are in the code page.
QLXString Chars(const char* p, size_t n, UINT uCodePage)
{
    // One element more than the bytes, for the terminator that Copy writes.
    std::vector<TCHAR> v(n + 1);
    ConversionFile::Copy(v.data(), p, n, false, uCodePage);
    return QLXString(v.data());
}

} // namespace

ConversionFile::ConversionFile(const TCHAR* pInput, const TCHAR* pOutput)
{
    // The input is opened before the output is created, so a missing input does not cost the user
    // an existing output file.
    tIn.Open(pInput, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    // The records begin after a UTF-8 mark; without one the bytes tell.
    BYTE aMark[3] = {};
    const DWORD nMark = tIn.Read(aMark, sizeof(aMark));
    if (nMark == 3 && aMark[0] == 0xEF && aMark[1] == 0xBB && aMark[2] == 0xBF) {
        uCodePage = CP_UTF8;
    } else {
        // The bytes just read belong to the first record, so the scan starts again at 0. It reads
        // to the end of the file unless a sequence breaks the UTF-8 form earlier, and afterwards
        // the file is wound back for the records.
        tIn.Seek(static_cast<DWORD>(0));
        QLXUTF8Scan scan;
        std::vector<BYTE> vChunk(8192);
        for (DWORD n = 0; !scan.Broken() && (n = tIn.Read(vChunk.data(), static_cast<DWORD>(vChunk.size()))) > 0;)
            scan.Feed(vChunk.data(), n);
        uCodePage = scan.IsUTF8() ? CP_UTF8 : CP_ACP;
        tIn.Seek(static_cast<DWORD>(0));
    }
    if (pOutput != nullptr && *pOutput != 0) {
        pOut = std::make_unique<QLXWinFile>();
        pOut->Open(pOutput, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    }
}

ConversionFile::~ConversionFile() = default;

// An exception from any step leaves at once, without End.
void ConversionFile::Run()
{
    Begin();
    while (Next())
        Record();
    End();
}

bool ConversionFile::ReadFixedRecord(char* pBuffer, DWORD dwWidth)
{
    const TCHAR* pLocation = TEXT("ConversionFile::ReadFixedRecord()");
    const DWORD n = tIn.Read(pBuffer, dwWidth);
    // A lone 0x1A counts as the end; together with other bytes it is part of a record and subject
    // to the checks below.
    if (n == 0 || (n == 1 && pBuffer[0] == 0x1A))
        return false;
    const int iWidth = static_cast<int>(dwWidth);
    if (n < dwWidth)
        throw new QLXFatalError(pLocation, TEXT("Illegal Record Size: '%*s'"), iWidth, Chars(pBuffer, n, uCodePage).c_str());
    // At a width of 12 the text takes bytes 0 to 9, CR is at 10 and LF at 11. The width test comes
    // first because the indexes would wrap below 2.
    if (dwWidth < 2 || pBuffer[dwWidth - 2] != '\r' || pBuffer[dwWidth - 1] != '\n')
        throw new QLXFatalError(pLocation, TEXT("Illegal Record Format: '%*s'"), iWidth, Chars(pBuffer, n, uCodePage).c_str());
    pBuffer[dwWidth - 2] = 0;
    return true;
}

void ConversionFile::Write(const TCHAR* pText, const TCHAR* pSeparator)
{
    if (pOut == nullptr)
        throw new QLXFatalError(TEXT("ConversionFile::Write()"), TEXT("No Output File"));
    QLXString t = TEXT("\"");
    // A null text is written as an empty pair of quotes. The text a"b goes out as "a\"b".
    for (const TCHAR* p = pText; p != nullptr && *p != 0; ++p) {
        if (*p == TEXT('"'))
            t += TEXT('\\');
        t += *p;
    }
    t += TEXT('"');
    if (pSeparator != nullptr)
        t += pSeparator;
    pOut->Write(t.c_str());
}

void ConversionFile::Copy(TCHAR* pTarget, const char* pSource, size_t nCount, bool bTrim, UINT uCodePage) noexcept
{
    // Every character takes at least one byte: the characters fit where the bytes do.
    int n = nCount == 0 ? 0
                        : ::MultiByteToWideChar(uCodePage, 0, pSource, static_cast<int>(nCount), pTarget,
                                                static_cast<int>(nCount));
    // If the conversion yields nothing, each byte becomes the character of the same value; the
    // unsigned cast keeps bytes above 0x7F from turning negative.
    if (n <= 0) {
        n = static_cast<int>(nCount);
        for (size_t i = 0; i < nCount; i++)
            pTarget[i] = static_cast<TCHAR>(static_cast<unsigned char>(pSource[i]));
    }
    // The terminator follows the characters, not the bytes: the UTF-8 bytes C3 A9 20 give two
    // characters, and trimming the blank leaves one.
    pTarget[n] = 0;
    if (bTrim)
        for (size_t i = static_cast<size_t>(n); i > 0 && pTarget[i - 1] == TEXT(' '); i--)
            pTarget[i - 1] = 0;
}

ConversionFileBlocks::ConversionFileBlocks(const TCHAR* pPath, LPARAM lValueIn)
    : tPath(pPath != nullptr ? pPath : TEXT("")), lValue(lValueIn)
{
}

DWORD ConversionFileBlocks::Check()
{
    QLXWinFile f;
    f.Open(tPath.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    std::vector<char> vBlock(BlockBytes);
    DWORD dwRecords = 0;
    for (;;) {
        // A file of 1850 bytes yields two blocks and then 50 bytes, which is reported as an error;
        // an empty file yields 0 records.
        const DWORD n = f.Read(vBlock.data(), BlockBytes);
        if (n == 0)
            return dwRecords;
        if (n < BlockBytes)
            throw new QLXFatalError(TEXT("ConversionFileBlocks::Check()"), TEXT("Pre-Mature End-Of-File: %d, %s"),
                                    static_cast<int>(n), tPath.c_str());
        dwRecords++;
    }
}
