/*
 * Wraps a C FILE stream so that failures are thrown as pointers to QLXFatalError, and converts
 * integers between byte orders. Open turns Win32 access and disposition values into a C mode
 * string and may attach a private buffer, which belongs to the object until the stream is closed.
 * Reading is layered: ReadLine uses PeekByte, which uses GetByte, so they share one bEof
 * convention. The destructor logs a failed close instead of throwing. The byte-order functions at
 * the end are independent of the stream.
 */
#include "framework/files/QLXSTDIO.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"

QLXSTDIO::QLXSTDIO() noexcept = default;

QLXSTDIO::~QLXSTDIO()
{
    if (pFile == nullptr)
        return;
    if (std::fclose(pFile) != 0)
        QLXErrorLogQuiet(TEXT("QLXSTDIO::~QLXSTDIO()"), TEXT("Unable to close file: %s"), tName.c_str());
    pFile = nullptr;
    // The buffer goes after fclose, which may still flush data out of it.
    std::free(pBuffer);
}

void QLXSTDIO::Open(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD, bool bText)
{
    if (IsOpen())
        Close();
    tName = pName != nullptr ? pName : TEXT("");
    const TCHAR* pMode = nullptr;
    // Only three combinations are accepted. CREATE_ALWAYS empties the file, while GENERIC_WRITE
    // with OPEN_EXISTING becomes "r+", which needs an existing file and keeps its contents.
    // GENERIC_READ | GENERIC_WRITE is refused.
    if (dwAccess == GENERIC_READ && dwDisposition == OPEN_EXISTING)
        pMode = bText ? TEXT("rt") : TEXT("rb");
    else if (dwAccess == GENERIC_WRITE && dwDisposition == CREATE_ALWAYS)
        pMode = bText ? TEXT("wt") : TEXT("wb");
    else if (dwAccess == GENERIC_WRITE && dwDisposition == OPEN_EXISTING)
        pMode = bText ? TEXT("r+t") : TEXT("r+b");
    else
        throw new QLXFatalError(TEXT("QLXSTDIO::Open()"), TEXT("Illegal Mode Combination: %d, %d"),
                                static_cast<int>(dwAccess), static_cast<int>(dwDisposition));
    // The name keeps the build's width: an 8-bit copy would lose characters outside the code page.
    pFile = _tfopen(tName.c_str(), pMode);
    if (pFile == nullptr)
        throw new QLXFatalError(TEXT("QLXSTDIO::Open()"), TEXT("Unable to opoen file: %s, %s"), tName.c_str(), pMode);
    // setvbuf must come before any other operation on the new stream. If it fails, the stream is
    // closed first, then the buffer freed, leaving the object closed.
    if (dwBufferSize != 0) {
        pBuffer = static_cast<char*>(std::malloc(dwBufferSize));
        if (pBuffer == nullptr || std::setvbuf(pFile, pBuffer, _IOFBF, dwBufferSize) != 0) {
            std::fclose(pFile);
            pFile = nullptr;
            std::free(pBuffer);
            pBuffer = nullptr;
            throw new QLXFatalError(TEXT("QLXSTDIO::Open()"), TEXT("Unable to allocate buffer: %d, %s"),
                                    static_cast<int>(dwBufferSize), tName.c_str());
        }
    }
}

void QLXSTDIO::Close()
{
    if (pFile == nullptr)
        throw new QLXFatalError(TEXT("QLXSTDIO::Close()"), TEXT("File is not open: %s"), tName.c_str());
    // Taken now because the stream cannot be queried after fclose.
    int iIndicator = ErrorIndicator();
    if (std::fclose(pFile) != 0)
        throw new QLXFatalError(TEXT("QLXSTDIO::Close()"), TEXT("Unable to close file: %d, %s"), iIndicator,
                                tName.c_str());
    pFile = nullptr;
    std::free(pBuffer);
    pBuffer = nullptr;
}

BYTE QLXSTDIO::GetByte(bool& bEof)
{
    bEof = false;
    int c = std::fgetc(pFile);
    if (c == EOF && std::feof(pFile)) {
        bEof = true;
        return 0;
    }
    return static_cast<BYTE>(c);
}

BYTE QLXSTDIO::PeekByte(bool& bEof)
{
    BYTE b = GetByte(bEof);
    if (!bEof && std::ungetc(b, pFile) == EOF)
        throw new QLXFatalError(TEXT("QLXSTDIO::PeekByte()"), TEXT("Unable to peek: %s"), tName.c_str());
    return b;
}

// With cch 4, "abcdef" is returned as "abc", then "def". A last line without a line end comes back
// with bEof true, so use the text before testing bEof.
void QLXSTDIO::ReadLine(TCHAR* pLine, size_t cch, bool& bEof)
{
    bEof = false;
    if (cch == 0)
        return;
    size_t i = 0;
    while (i + 1 < cch) {
        BYTE b = GetByte(bEof);
        if (bEof)
            break;
        if (b == 13 || b == 10) {
            for (;;) {
                // A separate flag keeps the end of the file after a line end from being reported
                // with this line; the next call reports it. "a\r\n\r\nb" gives "a", then "b".
                bool bPeekEof = false;
                BYTE next = PeekByte(bPeekEof);
                if (bPeekEof || (next != 13 && next != 10))
                    break;
                GetByte(bPeekEof);
            }
            break;
        }
        pLine[i++] = static_cast<TCHAR>(b);
    }
    pLine[i] = 0;
}

void QLXSTDIO::Write(const void* pData, size_t cb)
{
    // One item of cb bytes, so a partial write also counts as failure.
    if (std::fwrite(pData, cb, 1, pFile) != 1)
        throw new QLXFatalError(TEXT("QLXSTDIO::Write()"), TEXT("Unable to write data: %d, %s"), ErrorIndicator(),
                                tName.c_str());
}

void QLXSTDIO::Printf(const TCHAR* pFormat, ...)
{
    TCHAR text[1024];
    va_list args;
    va_start(args, pFormat);
    size_t n = QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    Write(text, n * sizeof(TCHAR));
}

namespace {

template <class T>
T Reversed(T u) noexcept
{
    T r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        r = static_cast<T>((r << 8) | (u & 0xFF));
        u = static_cast<T>(u >> 8);
    }
    return r;
}

// The first byte in memory of a known value: 0x12 on a big-endian machine.
template <class T>
BYTE FirstByte(T uTest) noexcept
{
    BYTE b = 0;
    std::memcpy(&b, &uTest, 1);
    return b;
}

// On a little-endian machine the test value 0x1234 starts with 0x34, so big-endian requests are
// reversed, 0x1234 becoming 0x3412, and little-endian ones are left alone. A mixed order such as
// 34 12 78 56 matches neither case and throws.
template <class T>
void Swab(T& u, bool bBigEndian, T uTest, BYTE bLow, const TCHAR* pLocation)
{
    BYTE b = FirstByte(uTest);
    if (b == 0x12) {
        if (!bBigEndian)
            u = Reversed(u);
    } else if (b == bLow) {
        if (bBigEndian)
            u = Reversed(u);
    } else {
        throw new QLXFatalError(pLocation, TEXT("Bad Test"));
    }
}

} // namespace

void SwabBE(std::uint16_t& u)
{
    Swab<std::uint16_t>(u, true, 0x1234, 0x34, TEXT("SwabBE(uint16)"));
}

void SwabBE(std::uint32_t& u)
{
    Swab<std::uint32_t>(u, true, 0x12345678, 0x78, TEXT("SwabBE(uint32)"));
}

void SwabLE(std::uint16_t& u)
{
    Swab<std::uint16_t>(u, false, 0x1234, 0x34, TEXT("SwabLE(uint16)"));
}

void SwabLE(std::uint32_t& u)
{
    Swab<std::uint32_t>(u, false, 0x12345678, 0x78, TEXT("SwabLE(uint32)"));
}
