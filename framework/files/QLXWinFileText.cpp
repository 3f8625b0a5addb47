/*
 * Reads and writes text as characters over a file that is accessed in blocks through one buffer
 * shared by both directions. Opening resets the state to ANSI; UnicodeTypeSet or
 * ByteOrderMarkFind, called before the first buffered read, then picks the encoding and records
 * where the text begins. Reading goes from GetChar through ReadChar and a decoder to Read, which
 * refills the buffer; writing goes from PutChar to Write, which empties it when full. bReading
 * tells which way the buffer is in use, and a change of direction passes through FlushBuffer,
 * which brings the file pointer and the counters into agreement.
 */
#include "framework/files/QLXWinFileText.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXSTDIO.h"
#include "framework/files/QLXTextLine.h"
#include "framework/files/QLXWinFile.h"

namespace {

constexpr DWORD kTextBuffer = 8192;

// A character of the build as a 16-bit value: 8-bit characters are the
// characters of the same number.
std::uint16_t ToWide(TCHAR c) noexcept
{
#ifdef UNICODE
    return static_cast<std::uint16_t>(c);
#else
    // Through unsigned char first: where plain char is signed, 0xE9 would otherwise widen to
    // 0xFFE9 instead of 0x00E9.
    return static_cast<unsigned char>(c);
#endif
}

// One byte for a character: U+0000..U+00FF as themselves (so the one-byte
// reader gives them back), others through the ANSI code page.
BYTE ToByte(std::uint16_t u) noexcept
{
    if (u <= 0xFF)
        return static_cast<BYTE>(u);
    WCHAR w = static_cast<WCHAR>(u);
    char out[4] = {};
    BOOL bDefaulted = FALSE;
    int n = ::WideCharToMultiByte(CP_ACP, 0, &w, 1, out, sizeof(out), "?", &bDefaulted);
    // Only a one-byte result counts: a character that takes two bytes in the code page, or a
    // failed call (n is 0), gives '?'.
    return n == 1 ? static_cast<BYTE>(out[0]) : static_cast<BYTE>('?');
}

TCHAR FromWide(std::uint16_t u) noexcept
{
#ifdef UNICODE
    return static_cast<TCHAR>(u);
#else
    return static_cast<char>(ToByte(u));
#endif
}

constexpr std::uint16_t kReplacement = 0xFFFD;

#ifdef UNICODE
bool AnsiIsUTF8() noexcept
{
    // The code page is asked for once, on the first call, since this test runs for every ANSI
    // character read.
    static const bool bUTF8 = ::GetACP() == CP_UTF8;
    return bUTF8;
}

// The characters of the ANSI code page's single bytes; 0 for a lead byte
// (its character takes the next byte too).
const std::uint16_t* AnsiTable() noexcept
{
    // Built once, on the first call. Byte 0 also holds 0, the same value as a lead byte, so
    // ReadCharANSI has to deal with bytes below 0x80 before it looks here.
    static const std::array<std::uint16_t, 256> aTable = [] {
        std::array<std::uint16_t, 256> a{};
        for (unsigned i = 0; i < 256; i++) {
            const char c = static_cast<char>(i);
            WCHAR w = 0;
            if (i < 0x80)
                a[i] = static_cast<std::uint16_t>(i);
            else if (::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(i)))
                a[i] = 0;
            else
                a[i] = ::MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1) == 1 ? static_cast<std::uint16_t>(w)
                                                                            : kReplacement;
        }
        return a;
    }();
    return aTable.data();
}

// The bytes of a character in the ANSI code page (room for 4): ASCII as
// itself; a character the code page lacks keeps its own byte up to U+00FF
// (as one-byte files always had it), else its best fit or '?'.
DWORD AnsiBytes(std::uint16_t u, BYTE* pOut) noexcept
{
    if (u < 0x80) {
        pOut[0] = static_cast<BYTE>(u);
        return 1;
    }
    const WCHAR w = static_cast<WCHAR>(u);
    char a[4] = {};
    BOOL bDefaulted = FALSE;
    // WideCharToMultiByte refuses WC_NO_BEST_FIT_CHARS for UTF-8 and for code page 54936, and the
    // used-default pointer for UTF-8, so for these two the call is made without either.
    const bool bStrict = !AnsiIsUTF8() && ::GetACP() != 54936;
    int n = ::WideCharToMultiByte(CP_ACP, bStrict ? WC_NO_BEST_FIT_CHARS : 0, &w, 1, a, sizeof(a), nullptr,
                                  bStrict ? &bDefaulted : nullptr);
    // A lone '?' also counts as a missing character; a real '?' is ASCII and has already returned
    // above. For example U+00E9 in code page 1251, which lacks it, goes on to the next test and is
    // written as the byte E9.
    if (n > 0 && !bDefaulted && !(n == 1 && a[0] == '?')) {
        std::memcpy(pOut, a, static_cast<size_t>(n));
        return static_cast<DWORD>(n);
    }
    if (u <= 0xFF) {
        pOut[0] = static_cast<BYTE>(u);
        return 1;
    }
    // Only characters above U+00FF get here, so ToByte converts again, this time with best fit
    // allowed.
    pOut[0] = ToByte(u);
    return 1;
}
#endif

} // namespace

// The state lives in the members, so a character may be cut between two calls: E2 82 at the end of
// one piece and AC at the start of the next still pass. nMore counts the continuation bytes due,
// and bLow and bHigh bound the next one. Once bBroken is set nothing clears it and further bytes
// are ignored.
void QLXUTF8Scan::Feed(const BYTE* p, size_t n) noexcept
{
    for (size_t i = 0; i < n && !bBroken; i++) {
        const BYTE b = p[i];
        if (nMore > 0) {
            if (b < bLow || b > bHigh) {
                bBroken = true;
                break;
            }
            // Only the first continuation byte can have a narrowed range; the ones after it take
            // the full 80..BF again.
            bLow = 0x80;
            bHigh = 0xBF;
            --nMore;
            continue;
        }
        if (b < 0x80)
            continue;
        bBeyondASCII = true;
        // C0 and C1 could only start overlong forms of ASCII, 80..BF cannot start a character, and
        // F5 and above would pass U+10FFFF; all of them end in the broken branch.
        if (b >= 0xC2 && b <= 0xDF) {
            nMore = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            nMore = 2;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would encode a surrogate, as ED A0 80 would be U+D800.
            if (b == 0xE0)
                bLow = 0xA0;
            if (b == 0xED)
                bHigh = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            nMore = 3;
            // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
            // U+10FFFF.
            if (b == 0xF0)
                bLow = 0x90;
            if (b == 0xF4)
                bHigh = 0x8F;
        } else {
            bBroken = true;
        }
    }
}

QLXWinFileText::QLXWinFileText(bool bCheck) : bCheckForUnicode(bCheck)
{
    pFile = new QLXWinFile;
    pBuffer = static_cast<BYTE*>(std::malloc(kTextBuffer));
    // The destructor does not run for a constructor that throws, so pFile has to be released here.
    if (pBuffer == nullptr) {
        delete pFile;
        throw new QLXFatalError(TEXT("QLXWinFileText::QLXWinFileText()"), TEXT("pBuffer==NULL"));
    }
    uBufferSize = kTextBuffer;
}

QLXWinFileText::~QLXWinFileText()
{
    // Closing flushes pending writes and can fail. An exception leaving the destructor would end
    // the program, so it is logged instead, and the file object and buffer are released either
    // way.
    try {
        if (IsOpen())
            Close();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXWinFileText::~QLXWinFileText()"), TEXT("Uncaught exception")));
    }
    delete pFile;
    std::free(pBuffer);
}

bool QLXWinFileText::IsOpen() const noexcept
{
    return pFile != nullptr && pFile->IsOpen();
}

bool QLXWinFileText::OpenCondShare(const TCHAR* pName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition,
                                   DWORD dwAttributes)
{
    if (bCheckForUnicode)
        throw new QLXFatalError(TEXT("QLXWinFileText::OpenCondShare()"), TEXT("bCheckForUnicode"));
    // The old file is closed, with its pending writes, before the new one is tried, so a failed
    // open does not bring it back.
    if (IsOpen())
        Close();
    if (!pFile->OpenShareTry(pName, dwAccess, dwShare, dwDisposition, dwAttributes))
        return false;
    uEncoding = QLXTextANSI;
    bUTF8Read = false;
    uLowSurrogate = 0;
    uBufferData = 0;
    uBufferPosition = 0;
    uBufferFilePosition = 0;
    bReading = false;
    bHeld = false;
    // The counters were just cleared, so this is 0 until a mark is found and moves the origin
    // behind it.
    dwTextOrigin = FilePosition();
    return true;
}

bool QLXWinFileText::OpenTry(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes)
{
    // Share mode 0: while the file is open here, other attempts to open it are refused.
    return OpenCondShare(pName, dwAccess, 0, dwDisposition, dwAttributes);
}

void QLXWinFileText::Open(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes)
{
    if (!OpenTry(pName, dwAccess, dwDisposition, dwAttributes)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFileText::Open()"), TEXT("Unable to open file: %s, %d"), pName, e.Int());
    }
}

// Examines the bytes through pFile directly, past the buffer, so it relies on nothing having been
// buffered yet. An empty file stays ANSI.
void QLXWinFileText::UnicodeTypeSet()
{
    const TCHAR* pLocation = TEXT("QLXWinFileText::UnicodeTypeSet()");
    const DWORD dwStart = pFile->FilePosition();
    bool bEof = false;
    BYTE b[4] = {};
    b[0] = pFile->PeekByte(bEof);
    uEncoding = QLXTextANSI;
    bUTF8Read = false;
    // UTF-8 without a mark may begin with EF; anything else that begins like a mark is refused.
    auto utf8 = [&] {
        // The bytes tested so far have been consumed, so the scan starts over at dwStart.
        // RestIsUTF8 leaves the file there, and those bytes are then read as text.
        pFile->Seek(dwStart);
        if (!RestIsUTF8())
            return false;
        uEncoding = QLXTextUTF8;
        bUTF8Read = true;
        return true;
    };
    auto fail2 = [&] {
        throw new QLXFatalError(pLocation, TEXT("Illegal Text File Format: 0x%02x 0x%02x %d"), b[0], b[1],
                                bEof ? 1 : 0);
    };
    auto fail3 = [&] {
        throw new QLXFatalError(pLocation, TEXT("Illegal Text File Format: 0x%02x 0x%02x 0x%02x %d"), b[0], b[1], b[2],
                                bEof ? 1 : 0);
    };
    auto fail4 = [&] {
        throw new QLXFatalError(pLocation, TEXT("Illegal Text File Format: 0x%02x 0x%02x 0x%02x 0x%02x %d"), b[0], b[1],
                                b[2], b[3], bEof ? 1 : 0);
    };
    if (!bEof) {
        switch (b[0]) {
        case 0xEF:
            // PeekByte left b[0] unread; this read only steps over it.
            pFile->ReadByte(bEof);
            b[1] = pFile->ReadByte(bEof);
            if (bEof || b[1] != 0xBB) {
                if (utf8())
                    break;
                fail2();
            }
            b[2] = pFile->ReadByte(bEof);
            if (bEof || b[2] != 0xBF) {
                if (utf8())
                    break;
                fail3();
            }
            uEncoding = QLXTextUTF8;
            bUTF8Read = true;
            break;
        case 0xFE:
            pFile->ReadByte(bEof);
            b[1] = pFile->ReadByte(bEof);
            if (bEof || b[1] != 0xFF)
                fail2();
            uEncoding = QLXTextUTF16BE;
            break;
        case 0xFF:
            pFile->ReadByte(bEof);
            b[1] = pFile->ReadByte(bEof);
            if (bEof || b[1] != 0xFE)
                fail2();
            // FF FE begins two marks, so the third byte is only peeked at: in UTF-16LE it already
            // belongs to the text. FF FE 41 00 gives UTF-16LE with the text starting at offset 2.
            // A zero here commits to UTF-32LE, and the fourth byte must then be zero too.
            b[2] = pFile->PeekByte(bEof);
            if (bEof || b[2] != 0) {
                bEof = false;
                uEncoding = QLXTextUTF16LE;
                break;
            }
            pFile->ReadByte(bEof);
            b[3] = pFile->ReadByte(bEof);
            if (bEof || b[3] != 0)
                fail4();
            uEncoding = QLXTextUTF32LE;
            break;
        case 0x00:
            // A text starting with a zero byte is accepted only with the whole mark 00 00 FE FF.
            pFile->ReadByte(bEof);
            b[1] = pFile->ReadByte(bEof);
            if (bEof || b[1] != 0)
                fail2();
            b[2] = pFile->ReadByte(bEof);
            if (bEof || b[2] != 0xFE)
                fail3();
            b[3] = pFile->ReadByte(bEof);
            if (bEof || b[3] != 0xFF)
                fail4();
            uEncoding = QLXTextUTF32BE;
            break;
        default:
            // The result can be ignored: if the scan fails, uEncoding still holds the ANSI set
            // above and the file is back at dwStart.
            utf8();
            break;
        }
    }
    // The text begins after the mark: going back to the beginning must not read it as a character.
    uBufferFilePosition = pFile->FilePosition();
    dwTextOrigin = uBufferFilePosition;
}

void QLXWinFileText::ByteOrderMarkFind()
{
    static const struct {
        BYTE aMark[4];
        DWORD dwLength;
        std::uint32_t uEncoding;
    } aMarks[] = {
        // the longer of two marks that begin alike first
        {{0xFF, 0xFE, 0x00, 0x00}, 4, QLXTextUTF32LE},
        {{0x00, 0x00, 0xFE, 0xFF}, 4, QLXTextUTF32BE},
        {{0xEF, 0xBB, 0xBF, 0x00}, 3, QLXTextUTF8},
        {{0xFF, 0xFE, 0x00, 0x00}, 2, QLXTextUTF16LE},
        {{0xFE, 0xFF, 0x00, 0x00}, 2, QLXTextUTF16BE},
    };
    const DWORD dwStart = pFile->FilePosition();
    BYTE b[4] = {};
    // A short file gives a smaller n, and the length test below keeps the zero-filled rest of b
    // from counting: a file of just FF FE matches UTF-16LE, although b then looks like the
    // four-byte mark.
    const DWORD n = pFile->Read(b, sizeof(b));
    uEncoding = QLXTextANSI;
    DWORD dwMark = 0;
    for (const auto& m : aMarks)
        if (n >= m.dwLength && std::memcmp(b, m.aMark, m.dwLength) == 0) {
            uEncoding = m.uEncoding;
            dwMark = m.dwLength;
            break;
        }
    // Up to four bytes were read, whatever the mark took. With EF BB BF 41 the file goes back from
    // offset 4 to 3, so that 41 is the first character; without a mark it goes back to dwStart.
    pFile->Seek(static_cast<DWORD>(dwStart + dwMark));
    if (uEncoding == QLXTextANSI && RestIsUTF8())
        uEncoding = QLXTextUTF8;
    bUTF8Read = uEncoding == QLXTextUTF8;
    uBufferFilePosition = dwStart + dwMark;
    dwTextOrigin = uBufferFilePosition;
}

// Reads into a chunk of its own, so pBuffer and its counters stay untouched, and stops at the
// first broken sequence. A pure ASCII text is read to its end and still gives false; it stays
// ANSI, where bytes below 0x80 decode to the same characters.
bool QLXWinFileText::RestIsUTF8()
{
    const DWORD dwStart = pFile->FilePosition();
    QLXUTF8Scan scan;
    std::vector<BYTE> vChunk(kTextBuffer);
    for (;;) {
        const DWORD n = pFile->Read(vChunk.data(), static_cast<DWORD>(vChunk.size()));
        if (n == 0)
            break;
        scan.Feed(vChunk.data(), n);
        if (scan.Broken())
            break;
    }
    pFile->Seek(dwStart);
    return scan.IsUTF8();
}

TCHAR QLXWinFileText::ReadCharANSI(bool& bEof)
{
#ifdef UNICODE
    if (AnsiIsUTF8())
        return ReadCharUTF8(bEof);
#endif
    const BYTE b = ReadByte(bEof);
    if (bEof)
        return 0;
#ifdef UNICODE
    if (b < 0x80)
        return static_cast<TCHAR>(b);
    const std::uint16_t u = AnsiTable()[b];
    if (u != 0)
        return static_cast<TCHAR>(u);
    // A lead byte: the character is it and the trail byte after it.
    BYTE bTrail = 0;
    // A byte below 0x40 is not taken as a trail byte and stays unread, so a line end after a stray
    // lead byte still ends the line. In code page 932 the pair 82 A0 becomes the one character
    // U+3042.
    if (!PeekRawByte(bTrail) || bTrail < 0x40)
        return static_cast<TCHAR>(kReplacement);
    bool bEnd = false;
    ReadByte(bEnd);
    const char two[2] = {static_cast<char>(b), static_cast<char>(bTrail)};
    WCHAR w = 0;
    return ::MultiByteToWideChar(CP_ACP, 0, two, 2, &w, 1) == 1 ? static_cast<TCHAR>(w)
                                                                : static_cast<TCHAR>(kReplacement);
#else
    return static_cast<TCHAR>(b);
#endif
}

// Shows the next byte without consuming it, refilling the buffer if it is empty. It does not
// switch the buffer to reading, so a Read must come first; both decoders call ReadByte before it.
bool QLXWinFileText::PeekRawByte(BYTE& b)
{
    if (uBufferData == 0)
        FillBuffer();
    if (uBufferData == 0)
        return false;
    b = pBuffer[uBufferPosition];
    return true;
}

TCHAR QLXWinFileText::ReadCharUTF8(bool& bEof)
{
    // The second half of a pair was decoded by the previous call; it is returned before any
    // further byte is read.
    if (uLowSurrogate != 0) {
        const std::uint16_t u = uLowSurrogate;
        uLowSurrogate = 0;
        return FromWide(u);
    }
    const BYTE b0 = ReadByte(bEof);
    if (bEof)
        return 0;
    if (b0 < 0x80)
        return FromWide(b0);
    // A broken sequence gives U+FFFD and leaves the byte that broke it for the next character.
    int nMore = 0;
    std::uint32_t u = 0;
    BYTE bLow = 0x80, bHigh = 0xBF;
    // These ranges match those in QLXUTF8Scan::Feed. Keep the two alike, or a text accepted there
    // would give U+FFFD here.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        nMore = 1;
        u = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        nMore = 2;
        u = b0 & 0x0Fu;
        if (b0 == 0xE0)
            bLow = 0xA0;
        if (b0 == 0xED)
            bHigh = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        nMore = 3;
        u = b0 & 0x07u;
        if (b0 == 0xF0)
            bLow = 0x90;
        if (b0 == 0xF4)
            bHigh = 0x8F;
    } else {
        return FromWide(kReplacement);
    }
    for (int k = 0; k < nMore; k++) {
        BYTE b = 0;
        // The end of the file inside a sequence also ends here, with bEof still false; the next
        // call reports the end.
        if (!PeekRawByte(b) || b < bLow || b > bHigh)
            return FromWide(kReplacement);
        bool bEnd = false;
        ReadByte(bEnd);
        u = (u << 6) | (b & 0x3Fu);
        bLow = 0x80;
        bHigh = 0xBF;
    }
    if (u <= 0xFFFF)
        return FromWide(static_cast<std::uint16_t>(u));
    // Above U+FFFF the character becomes two UTF-16 units, the second kept for the next call. F0
    // 9F 98 80 gives u = 0x1F600, less 0x10000 is 0xF600, so D83D is returned now and DE00 is
    // kept.
    u -= 0x10000;
    uLowSurrogate = static_cast<std::uint16_t>(0xDC00 + (u & 0x3FF));
    return FromWide(static_cast<std::uint16_t>(0xD800 + (u >> 10)));
}

void QLXWinFileText::Close()
{
    // Pending writes have to reach the file before it is closed. If the flush throws, the file
    // stays open and the counters keep their values.
    FlushBuffer();
    pFile->Close();
    uBufferData = 0;
    uBufferPosition = 0;
    uBufferFilePosition = 0;
    bReading = false;
    bHeld = false;
    cHeld = 0;
    uLowSurrogate = 0;
}

TCHAR QLXWinFileText::ReadChar(bool& bEof)
{
    bEof = false;
    switch (uEncoding) {
    case QLXTextANSI:
        return ReadCharANSI(bEof);
    case QLXTextUTF8:
        if (!bUTF8Read)
            throw new QLXFatalError(TEXT("QLXWinFileText::ReadChar()"), TEXT("Unsupported Text File Type: UTF-8"));
        return ReadCharUTF8(bEof);
    case QLXTextUTF16LE:
    case QLXTextUTF16BE: {
        std::uint16_t u = 0;
        DWORD n = Read(&u, 2);
        if (n == 0) {
            bEof = true;
            return 0;
        }
        // A single byte left at the end is an error, not an end of file; only a read of zero bytes
        // ends the text quietly.
        if (n != 2) {
            bEof = true;
            throw new QLXFatalError(TEXT("QLXWinFileText::ReadChar()"), TEXT("Incomplete Character: %u"),
                                    static_cast<unsigned>(n));
        }
        uEncoding == QLXTextUTF16LE ? SwabLE(u) : SwabBE(u);
        return FromWide(u);
    }
    case QLXTextUTF32BE:
    case QLXTextUTF32LE: {
        std::uint32_t u = 0;
        DWORD n = Read(&u, 4);
        if (n == 0) {
            bEof = true;
            return 0;
        }
        if (n != 4) {
            bEof = true;
            throw new QLXFatalError(TEXT("QLXWinFileText::ReadChar()"), TEXT("Incomplete Character: %u"),
                                    static_cast<unsigned>(n));
        }
        uEncoding == QLXTextUTF32LE ? SwabLE(u) : SwabBE(u);
        return FromWide(static_cast<std::uint16_t>(u & 0xFFFF));
    }
    default:
        throw new QLXFatalError(TEXT("QLXWinFileText::ReadChar()"), TEXT("Illegal Unicode Format: %d"),
                                static_cast<int>(uEncoding));
    }
}

TCHAR QLXWinFileText::GetChar(bool& bEof)
{
    if (bHeld) {
        bHeld = false;
        return cHeld;
    }
    return ReadChar(bEof);
}

// Reads a character through GetChar and holds it, so that the next GetChar returns the same one.
// Peeking again returns the held character without reading. At the end of the file nothing is
// held.
TCHAR QLXWinFileText::PeekChar(bool& bEof)
{
    if (!bReading) {
        FlushBuffer();
        bReading = true;
    }
    if (bHeld) {
        bEof = false;
        return cHeld;
    }
    // The difference in logical position gives the bytes the character took, also across a refill.
    // A UTF-8 pair counts 4 for its first half and 0 for its second, which comes from
    // uLowSurrogate.
    const DWORD dwBefore = uBufferFilePosition + uBufferPosition;
    TCHAR c = GetChar(bEof);
    if (!bEof) {
        cHeld = c;
        bHeld = true;
        dwHeldBytes = uBufferFilePosition + uBufferPosition - dwBefore;
    }
    return c;
}

void QLXWinFileText::ReadLine(TCHAR* pLine, size_t cch, bool& bEof)
{
    // Both callbacks work on the same held character, so one that is peeked but not taken is the
    // first of the next read.
    QLXTextLineRead(pLine, cch, bEof, [this](bool& bEnd) { return GetChar(bEnd); },
                    [this](bool& bEnd) { return PeekChar(bEnd); });
}

void QLXWinFileText::PutChar(TCHAR c)
{
    std::uint16_t u = ToWide(c);
    switch (uEncoding) {
    case QLXTextANSI: {
#ifdef UNICODE
        BYTE a[4] = {};
        Write(a, AnsiBytes(u, a));
#else
        BYTE b = static_cast<BYTE>(c);
        Write(&b, 1);
#endif
        break;
    }
    case QLXTextUTF8:
        throw new QLXFatalError(TEXT("QLXWinFileText::PutChar()"), TEXT("Unsupported Text File Format: UTF-8"));
    case QLXTextUTF16LE:
    case QLXTextUTF16BE:
        uEncoding == QLXTextUTF16LE ? SwabLE(u) : SwabBE(u);
        Write(&u, 2);
        break;
    case QLXTextUTF32BE:
    case QLXTextUTF32LE: {
        // One 16-bit unit is widened to four bytes, so 'A' in UTF-32LE is written as 41 00 00 00.
        std::uint32_t u32 = u;
        uEncoding == QLXTextUTF32LE ? SwabLE(u32) : SwabBE(u32);
        Write(&u32, 4);
        break;
    }
    default:
        throw new QLXFatalError(TEXT("QLXWinFileText::PutChar()"), TEXT("Unsupported Text File Format: 0x%x"),
                                static_cast<unsigned>(uEncoding));
    }
}

void QLXWinFileText::PutString(const TCHAR* pText)
{
    // A null pointer writes nothing, and the terminating zero is not written.
    for (const TCHAR* p = pText; p != nullptr && *p != 0; ++p)
        PutChar(*p);
}

void QLXWinFileText::Printf(const TCHAR* pFormat, ...)
{
    TCHAR text[4096];
    va_list args;
    va_start(args, pFormat);
    QLXFormatV(text, QLXCount(text), pFormat, args);
    va_end(args);
    PutString(text);
}

// Returns fewer bytes than asked for only when the file has no more. While reading, uBufferData
// counts the bytes not yet taken and uBufferPosition those already taken. A request for 10 with 3
// left copies 3, refills and copies 7.
DWORD QLXWinFileText::Read(void* pDestination, DWORD dwCount)
{
    if (!bReading) {
        FlushBuffer();
        bReading = true;
    }
    auto* pOut = static_cast<BYTE*>(pDestination);
    DWORD dwDone = 0;
    while (dwDone < dwCount) {
        if (uBufferData == 0) {
            FillBuffer();
            if (uBufferData == 0)
                break;
        }
        DWORD n = dwCount - dwDone < uBufferData ? dwCount - dwDone : uBufferData;
        std::memcpy(pOut + dwDone, pBuffer + uBufferPosition, n);
        uBufferPosition += n;
        uBufferData -= n;
        dwDone += n;
    }
    return dwDone;
}

BYTE QLXWinFileText::ReadByte(bool& bEof)
{
    BYTE b = 0;
    bEof = Read(&b, 1) == 0;
    return b;
}

void QLXWinFileText::Write(const void* pSource, DWORD dwCount)
{
    // Flushing while bReading is still true moves the file pointer back from the end of the block
    // read ahead; clearing the flag first would write the unread bytes out instead.
    if (bReading) {
        FlushBuffer();
        bReading = false;
    }
    const auto* pIn = static_cast<const BYTE*>(pSource);
    DWORD dwDone = 0;
    while (dwDone < dwCount) {
        DWORD dwRoom = uBufferSize - uBufferPosition;
        DWORD n = dwCount - dwDone < dwRoom ? dwCount - dwDone : dwRoom;
        std::memcpy(pBuffer + uBufferPosition, pIn + dwDone, n);
        uBufferPosition += n;
        uBufferData += n;
        dwDone += n;
        // A full buffer is emptied at once, so there is room whenever the loop starts again. With
        // 8190 bytes pending, a write of 5 copies 2, flushes and copies 3.
        if (uBufferPosition == uBufferSize)
            FlushBuffer();
    }
}

void QLXWinFileText::FillBuffer()
{
    const TCHAR* pLocation = TEXT("QLXWinFileSerial::FillBuffer()");
    if (pBuffer == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pBuffer==NULL"));
    if (uBufferSize == 0)
        throw new QLXFatalError(pLocation, TEXT("uBufferSize==0"));
    // A refill overwrites the buffer from its start, so unread or unwritten bytes must not be left
    // in it.
    if (uBufferData != 0)
        throw new QLXFatalError(pLocation, TEXT("uBufferData!=0"));
    uBufferFilePosition = pFile->FilePosition();
    uBufferData = pFile->Read(pBuffer, uBufferSize);
    uBufferPosition = 0;
}

// Empties the buffer in either direction and drops the held character, even when there is nothing
// to flush. The logical position, uBufferFilePosition plus uBufferPosition, stays the same when
// reading: with 100 bytes taken of a block read at 0, the file goes back to 100.
void QLXWinFileText::FlushBuffer()
{
    const TCHAR* pLocation = TEXT("QLXWinFileText::FlushBuffer()");
    if (pBuffer == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pBuffer==NULL"));
    if (uBufferSize == 0)
        throw new QLXFatalError(pLocation, TEXT("uBufferSize==0"));
    bHeld = false;
    if (uBufferData == 0 && uBufferPosition == 0)
        return;
    if (bReading) {
        // A following write lands where reading stopped.
        pFile->Seek(static_cast<DWORD>(uBufferFilePosition + uBufferPosition));
        uBufferFilePosition += uBufferPosition;
    } else {
        // While writing, uBufferData equals uBufferPosition, so this is everything pending. The
        // counters are cleared only after the write, so they survive if it throws.
        pFile->Write(pBuffer, uBufferData);
        uBufferFilePosition = pFile->FilePosition();
    }
    uBufferData = 0;
    uBufferPosition = 0;
}

DWORD QLXWinFileText::FilePosition()
{
    DWORD dwPosition = uBufferFilePosition + uBufferPosition;
    // A held character has been read from the buffer but not handed out, so its bytes are taken
    // off: a block at 8192 with 11 bytes taken and 1 held gives 8202. Only ANSI is accepted here;
    // ReadPosition does the same for the other encodings.
    if (bHeld) {
        if (uEncoding != QLXTextANSI)
            throw new QLXFatalError(TEXT("QLXWinFileText::FilePosition()"), TEXT("Unsupported Type: %d"),
                                    static_cast<int>(uEncoding));
        dwPosition -= dwHeldBytes;
    }
    return dwPosition;
}

DWORD QLXWinFileText::ReadPosition() noexcept
{
    const DWORD dwPosition = uBufferFilePosition + uBufferPosition;
    return bHeld ? dwPosition - dwHeldBytes : dwPosition;
}

ULONGLONG QLXWinFileText::FileSize()
{
    if (pFile == nullptr)
        throw new QLXFatalError(TEXT("QLXWinFileText::FileSize()"), TEXT("File is not open"));
    return pFile->Size();
}

void QLXWinFileText::Seek(DWORD dwPosition)
{
    // The flush comes first so that pending writes land at their old place. A kept low surrogate
    // belongs to the old place too and is dropped.
    FlushBuffer();
    uLowSurrogate = 0;
    pFile->Seek(dwPosition);
    uBufferFilePosition = dwPosition;
}

void QLXWinFileText::SeekToBeginning()
{
    // The origin lies behind the mark, so after a three-byte UTF-8 mark this goes to offset 3.
    Seek(dwTextOrigin);
}

void QLXWinFileText::SeekToEnd()
{
    FlushBuffer();
    uBufferFilePosition = static_cast<DWORD>(pFile->SeekToEnd());
}

void QLXWinFileText::WriteUnicodeBOM()
{
    // pFile writes past the buffer, so pending bytes must go out first to keep their order, and
    // the position is taken from the file afterwards.
    FlushBuffer();
    pFile->WriteUnicodeBOM();
    uBufferFilePosition = pFile->FilePosition();
}

void QLXWinFileText::ContextSave(QLXWinFileTextContext*& pContext)
{
    // The caller owns the copy and releases it with ContextFree. It holds the counters and the
    // held character, not the bytes in the buffer.
    pContext = new QLXWinFileTextContext{uBufferSize,           uBufferData, uBufferPosition, uBufferFilePosition,
                                         bReading ? std::uint8_t(1) : std::uint8_t(0), ToWide(cHeld),
                                         bHeld ? std::uint8_t(1) : std::uint8_t(0)};
}

void QLXWinFileText::ContextFree(QLXWinFileTextContext*& pContext) noexcept
{
    delete pContext;
    // Cleared so that a second call deletes a null pointer, which does nothing.
    pContext = nullptr;
}

void QLXWinFileText::ContextRestore(const QLXWinFileTextContext* pContext)
{
    if (pContext == nullptr || pContext->uBufferSize != uBufferSize)
        throw new QLXFatalError(TEXT("QLXWinFileText::ContextRestore()"), TEXT("p->uBufferSize!=uBufferSize"));
    throw new QLXFatalError(TEXT("QLXWinFileText::ContextRestore()"), TEXT("true"));
}
