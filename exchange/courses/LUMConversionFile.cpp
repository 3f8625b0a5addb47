#include "exchange/courses/LUMConversionFile.h"

#include <vector>

#include "framework/core/QLXError.h"

namespace {

// Bytes of a record as the characters of the same numbers.
QLXString Chars(const char* p, size_t n)
{
    QLXString t;
    t.reserve(n);
    for (size_t i = 0; i < n; i++)
        t += static_cast<TCHAR>(static_cast<unsigned char>(p[i]));
    return t;
}

} // namespace

ConversionFile::ConversionFile(const TCHAR* pInput, const TCHAR* pOutput)
{
    tIn.Open(pInput, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (pOutput != nullptr && *pOutput != 0) {
        pOut = std::make_unique<QLXWinFile>();
        pOut->Open(pOutput, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    }
}

ConversionFile::~ConversionFile() = default;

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
    if (n == 0 || (n == 1 && pBuffer[0] == 0x1A))
        return false;
    const int iWidth = static_cast<int>(dwWidth);
    if (n < dwWidth)
        throw new QLXFatalError(pLocation, TEXT("Illegal Record Size: '%*s'"), iWidth, Chars(pBuffer, n).c_str());
    if (dwWidth < 2 || pBuffer[dwWidth - 2] != '\r' || pBuffer[dwWidth - 1] != '\n')
        throw new QLXFatalError(pLocation, TEXT("Illegal Record Format: '%*s'"), iWidth, Chars(pBuffer, n).c_str());
    pBuffer[dwWidth - 2] = 0;
    return true;
}

void ConversionFile::Write(const TCHAR* pText, const TCHAR* pSeparator)
{
    if (pOut == nullptr)
        throw new QLXFatalError(TEXT("ConversionFile::Write()"), TEXT("No Output File"));
    QLXString t = TEXT("\"");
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

void ConversionFile::Copy(TCHAR* pTarget, const char* pSource, size_t nCount, bool bTrim) noexcept
{
    for (size_t i = 0; i < nCount; i++)
        pTarget[i] = static_cast<TCHAR>(static_cast<unsigned char>(pSource[i]));
    pTarget[nCount] = 0;
    if (bTrim)
        for (size_t i = nCount; i > 0 && pTarget[i - 1] == TEXT(' '); i--)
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
        const DWORD n = f.Read(vBlock.data(), BlockBytes);
        if (n == 0)
            return dwRecords;
        if (n < BlockBytes)
            throw new QLXFatalError(TEXT("ConversionFileBlocks::Check()"), TEXT("Pre-Mature End-Of-File: %d, %s"),
                                    static_cast<int>(n), tPath.c_str());
        dwRecords++;
    }
}
