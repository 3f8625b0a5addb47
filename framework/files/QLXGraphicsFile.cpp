/*
 * Decodes GIF streams into pixels that are indexes into a colour table. The byte sources read from
 * a file or a memory block; the parser pulls bytes through ReadByte, walks the header, extensions
 * and images, and feeds image data to an LZW decoder. For an image it calls EmitBegin, then
 * EmitPixel for each pixel in stream order, then EmitEnd; the sinks take the same calls and build
 * a bitmap or a text file. The end of the data is kept in bEnd, which Byte and Word only ever
 * raise, so a group of reads can be tested once afterwards.
 */
#include "framework/files/QLXGraphicsFile.h"

#include <cstring>
#include <new>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"

// ---- byte sources -------------------------------------------------------

QLXGraphicsFile::QLXGraphicsFile(const wchar_t* pName) : wName(pName ? pName : L"") {}

QLXGraphicsFile::~QLXGraphicsFile() = default;

QLXString QLXGraphicsFile::NameText() const { return QLXStringFromW(wName); }

// Low byte first: 0x2C then 0x01 gives 0x012C, or 300. bEnd must be false on entry, because the
// reads only set it and a flag left over would make a good word come back as -1.
int QLXGraphicsFile::ReadWord(bool& bEnd)
{
    const int iLow = ReadByte(bEnd);
    if (bEnd)
        return -1;
    const int iHigh = ReadByte(bEnd);
    if (bEnd)
        return -1;
    return (iLow & 0xFF) | ((iHigh & 0xFF) << 8);
}

QLXGraphicsFileIO::QLXGraphicsFileIO(const wchar_t* pFileName) : QLXGraphicsFile(pFileName)
{
    // Other readers may share the file, but nobody can open it for writing while it is being read.
    hFile = CreateFileW(Name(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXGraphicsFileIO::QLXGraphicsFileIO()"), TEXT("Unable to open file: %s"),
                                NameText().c_str());
    }
}

QLXGraphicsFileIO::~QLXGraphicsFileIO()
{
    // A failed close is only logged, since throwing from a destructor could end the program.
    if (hFile != INVALID_HANDLE_VALUE && !CloseHandle(hFile))
        QLXErrorLogQuiet(TEXT("QLXGraphicsFileIO::~QLXGraphicsFileIO()"), TEXT("Unable to close file: %s"),
                         NameText().c_str());
}

int QLXGraphicsFileIO::ReadByte(bool& bEnd)
{
    unsigned char b = 0;
    DWORD dwRead = 0;
    if (!ReadFile(hFile, &b, 1, &dwRead, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXGraphicsFileIO::ReadByte()"), TEXT("Unable to read from file: %s"),
                                NameText().c_str());
    }
    // A read that succeeds with no bytes is the end of the file; a read that fails has already
    // thrown above.
    if (dwRead == 0) {
        bEnd = true;
        return -1;
    }
    return b;
}

// Keeps only the pointer, so the caller's block must outlive this object.
QLXGraphicsFileMemory::QLXGraphicsFileMemory(const wchar_t* pName, const void* pData, size_t iLen)
    : QLXGraphicsFile(pName), pFirst(static_cast<const uint8_t*>(pData)), iLength(iLen)
{
}

int QLXGraphicsFileMemory::ReadByte(bool& bEnd)
{
    // The value at the end is 0 here but -1 in the file source, so callers must go by bEnd and not
    // by the value.
    if (iPosition >= iLength) {
        bEnd = true;
        return 0;
    }
    return pFirst[iPosition++];
}

// ---- parser ---------------------------------------------------------------

namespace {
const TCHAR* const kParse = TEXT("QLXGraphicsFileGIF::Parse()");
const TCHAR* const kImage = TEXT("QLXGraphicsFileGIF::ParseImage()");
} // namespace

QLXGraphicsFileGIF::QLXGraphicsFileGIF(const wchar_t* pName) : QLXGraphicsFile(pName) {}

QLXGraphicsFileGIF::~QLXGraphicsFileGIF() = default;

int QLXGraphicsFileGIF::Byte()
{
    // A fresh flag for each read keeps an end seen earlier from being taken for one now; bEnd is
    // raised but not lowered.
    bool bNow = false;
    const int i = ReadByte(bNow);
    if (bNow) {
        bEnd = true;
        return -1;
    }
    return i & 0xFF;
}

int QLXGraphicsFileGIF::Word()
{
    bool bNow = false;
    const int i = ReadWord(bNow);
    if (bNow)
        bEnd = true;
    return i;
}

void QLXGraphicsFileGIF::ReadColors(RGBQUAD* pColors, int iCount)
{
    for (int i = 0; i < iCount && !bEnd; ++i) {
        // The file stores red, green, blue, and the three initialisers run in that order. At the
        // end of the data the -1 values are stored as 255, so callers must test bEnd before using
        // the table.
        const int r = Byte(), g = Byte(), b = Byte();
        pColors[i].rgbRed = static_cast<BYTE>(r);
        pColors[i].rgbGreen = static_cast<BYTE>(g);
        pColors[i].rgbBlue = static_cast<BYTE>(b);
        pColors[i].rgbReserved = 0;
    }
}

void QLXGraphicsFileGIF::Parse()
{
    bEnd = false;
    // Zeroed so that a stream shorter than six bytes fails the comparisons below instead of
    // matching leftovers of an earlier parse.
    std::memset(aSignature, 0, sizeof(aSignature));
    for (int i = 0; i < 6; ++i) {
        const int b = Byte();
        if (bEnd)
            break;
        aSignature[i] = static_cast<char>(b);
    }
    if (std::memcmp(aSignature, "GIF", 3) != 0)
        throw new QLXFatalError(kParse, TEXT("File is not a GIF file: %s"), NameText().c_str());
    if (std::memcmp(aSignature + 3, "87a", 3) == 0)
        bVersion87a = true;
    else if (std::memcmp(aSignature + 3, "89a", 3) == 0)
        bVersion87a = false;
    else
        throw new QLXFatalError(TEXT("GrapicsFileGIF::Parse()"), TEXT("File is not a valid version: %s"),
                                NameText().c_str());

    // These five reads may run past the end; the values are not used until the one test after them
    // has passed.
    iScreenWidth = Word();
    iScreenHeight = Word();
    const int iPacked = Byte();
    const int iBack = Byte();
    const int iAspect = Byte();
    if (bEnd)
        throw new QLXFatalError(kParse, TEXT("Premature End-Of-File 1: %s"), NameText().c_str());
    // The top bit announces a global table and the low three bits give its size: 0x91 means a
    // table of 1 << (1 + 1) = 4 colors. The sort bit is ignored for version 87a.
    bGlobalTable = (iPacked & 0x80) != 0;
    iColorResolution = 1 << ((iPacked >> 4) & 0x07);
    bGlobalSort = !bVersion87a && (iPacked & 0x08) != 0;
    iGlobalColors = 1 << ((iPacked & 0x07) + 1);
    // Without a global table the index has nothing to refer to, so -1 marks that there is no
    // background color.
    iBackground = bGlobalTable ? iBack : -1;
    // The format stores the ratio in 64ths less 15, so 49 becomes 64, a square pixel; 0 means that
    // no ratio is given.
    iPixelAspect = iAspect ? iAspect + 15 : 0;
    pGlobalTable.reset();
    if (bGlobalTable) {
        pGlobalTable.reset(new RGBQUAD[iGlobalColors]());
        ReadColors(pGlobalTable.get(), iGlobalColors);
        if (bEnd)
            throw new QLXFatalError(kParse, TEXT("Premature End-Of-File 2: %s"), NameText().c_str());
    }

    // A stream may end directly after the header and color table, but once a block has been read
    // the ';' trailer is required.
    bool bAfterBlock = false;
    for (;;) {
        const int iIntroducer = Byte();
        if (bEnd) {
            if (bAfterBlock)
                throw new QLXFatalError(kParse, TEXT("Premature End-Of-File 3: %s"), NameText().c_str());
            return;
        }
        // Whatever follows the trailer is left unread.
        if (iIntroducer == ';')
            return;
        if (iIntroducer == '!')
            ParseExtension();
        else if (iIntroducer == ',')
            ParseImage();
        else
            throw new QLXFatalError(kParse, TEXT("Illegal Introducer: %s"), NameText().c_str());
        bAfterBlock = true;
    }
}

// Sub-blocks are a length byte from 1 to 255 and that many bytes, repeated until a length of 0. At
// the end of the data Byte gives -1, which also stops the loop.
void QLXGraphicsFileGIF::SkipSubBlocks()
{
    int iSize = Byte();
    while (iSize > 0 && !bEnd) {
        for (int i = 0; i < iSize && !bEnd; ++i)
            Byte();
        iSize = Byte();
    }
}

// Every block stops reading where the data end; Parse then reports the
// premature end when it looks for the next introducer.
void QLXGraphicsFileGIF::ParseExtension()
{
    const int iLabel = Byte();
    if (bEnd)
        return;
    switch (iLabel) {
    case 0x01: ParseExtensionText(); break;
    case 0xF9: ParseExtensionGraphics(); break;
    case 0xFE: ParseExtensionComment(); break;
    case 0xFF: ParseExtensionApplication(); break;
    // An unknown label is refused, not passed over.
    default:
        throw new QLXFatalError(TEXT("QLXGraphicsFileGIF::ParseExtension()"), TEXT("Illegal Extension Type: %s"),
                                NameText().c_str());
    }
}

void QLXGraphicsFileGIF::ParseExtensionText()
{
    const int iSize = Byte();
    if (bEnd)
        return;
    if (iSize != 12)
        throw new QLXFatalError(TEXT("QLXGraphicsFileGIF::ParseExtensionText()"),
                                TEXT("Illegal Text Extension Format: %s"), NameText().c_str());
    // Four words and four bytes make up the 12 bytes checked above. The text itself follows in
    // sub-blocks and is not drawn.
    for (int i = 0; i < 4; ++i)
        Word();
    for (int i = 0; i < 4; ++i)
        Byte();
    SkipSubBlocks();
}

void QLXGraphicsFileGIF::ParseExtensionGraphics()
{
    const int iSize = Byte();
    if (bEnd)
        return;
    if (iSize != 4)
        throw new QLXFatalError(TEXT("QLXGraphicsFileGIF::ParseExtensionGraphics()"),
                                TEXT("Illegal Graphics Extension Format: %s"), NameText().c_str());
    // One byte, a word and a byte make up the 4 checked above. They hold the delay and the
    // transparent index, which are dropped, so neither reaches the sink. SkipSubBlocks then takes
    // the closing zero length.
    Byte();
    Word();
    Byte();
    SkipSubBlocks();
}

void QLXGraphicsFileGIF::ParseExtensionComment() { SkipSubBlocks(); }

void QLXGraphicsFileGIF::ParseExtensionApplication()
{
    const int iSize = Byte();
    if (bEnd)
        return;
    if (iSize != 11)
        throw new QLXFatalError(TEXT("QLXGraphicsFileGIF::ParseExtensionApplication"),
                                TEXT("Illegal Application Extension Format: %s"), NameText().c_str());
    for (int i = 0; i < 11; ++i)
        Byte();
    SkipSubBlocks();
}

void QLXGraphicsFileGIF::ParseImage()
{
    // The left and top offsets are read only to get past them; the sink is told the size of the
    // image but not its place on the screen.
    Word();
    Word();
    const int iWidth = Word();
    const int iHeight = Word();
    const int iPacked = Byte();
    if (bEnd)
        throw new QLXFatalError(kImage, TEXT("Premature End-Of-File 1: %s"), NameText().c_str());
    const bool bLocal = (iPacked & 0x80) != 0;
    const bool bInterlaced = (iPacked & 0x40) != 0;

    // Owns a local table until this method returns. EmitBegin gets a bare pointer to it, so a sink
    // must copy the colors it wants to keep.
    std::unique_ptr<RGBQUAD[]> pLocal;
    const RGBQUAD* pColors = nullptr;
    int iColors = 0;
    if (bLocal) {
        iColors = 1 << ((iPacked & 0x07) + 1);
        pLocal.reset(new RGBQUAD[iColors]());
        ReadColors(pLocal.get(), iColors);
        if (bEnd)
            throw new QLXFatalError(kImage, TEXT("Premature End-Of-File 2: %s"), NameText().c_str());
        // A local table takes precedence over the global one. With neither, EmitBegin gets a null
        // pointer and a count of 0.
        pColors = pLocal.get();
    } else if (bGlobalTable) {
        iColors = iGlobalColors;
        pColors = pGlobalTable.get();
    }
    if (bInterlaced)
        throw new QLXFatalError(kImage, TEXT("Interface not currently supported: %s"), NameText().c_str());

    const int iCodeSize = Byte();
    if (bEnd)
        return;
    // Wider roots would not leave room for a single added code in the 4096-entry table.
    if (iCodeSize > 11)
        throw new QLXFatalError(kImage, TEXT("Illegal Code Size: %s"), NameText().c_str());
    EmitBegin(iWidth, iHeight, iColors, pColors);
    DecompressInit(iCodeSize);
    bool bEndSeen = false;
    int iSize = Byte();
    // Bytes after the end code are still read, though not decoded, so that the next introducer is
    // looked for behind the closing zero length.
    while (iSize > 0 && !bEnd) {
        for (int i = 0; i < iSize && !bEnd; ++i) {
            const int b = Byte();
            if (!bEnd && !bEndSeen)
                DecompressByte(b, bEndSeen);
        }
        iSize = Byte();
    }
    // Also reached when the data stop early: the sink is closed first, and Parse throws
    // afterwards.
    EmitEnd();
    pTable.reset();
}

// ---- LZW ------------------------------------------------------------------

void QLXGraphicsFileGIF::DecompressInit(int iMinCode)
{
    if (iMinCode < 0 || iMinCode > 11)
        throw new QLXFatalError(TEXT("QLXGraphicsFileGIF::DecompressInit()"), TEXT("Illegal Code Size: %s"),
                                NameText().c_str());
    if (!pTable) {
        pTable.reset(new (std::nothrow) Entry[TableSize]());
        if (!pTable)
            throw new QLXFatalError(TEXT("QLXGraphicsFileGIF::DecompressInit()"),
                                    TEXT("Unable to allocate decompression table: %s"), NameText().c_str());
    }
    iMinCodeSize = iMinCode;
    // The two special codes follow the roots: a code size of 2 gives roots 0 to 3, clear code 4,
    // end code 5, first free code 6 and a starting width of 3 bits.
    iClearCode = 1 << iMinCode;
    iEndCode = iClearCode + 1;
    iFirstFree = iClearCode + 2;
    iBitCount = 0;
    uBits = 0;
    iPrevious = -1;
    DecompressReset();
}

// Only the entries below iFirstFree are rewritten. Older strings above them may stay, because
// codes are not looked up before iNextFree has passed them again.
void QLXGraphicsFileGIF::DecompressReset() noexcept
{
    for (int i = 0; i < iFirstFree; ++i) {
        pTable[i].iPrefix = -1;
        pTable[i].bSuffix = static_cast<uint8_t>(i & 0xFF);
    }
    iNextFree = iFirstFree;
    iCodeWidth = iMinCodeSize + 1;
    bFirstAfterClear = true;
}

int QLXGraphicsFileGIF::FirstByte(int iCode) const noexcept
{
    // Prefixes always point to lower codes, so the walk ends at a root.
    while (pTable[iCode].iPrefix >= 0)
        iCode = pTable[iCode].iPrefix;
    return pTable[iCode].bSuffix;
}

// Appends one string, stored as an earlier code plus one byte. The caller must have checked that
// iNextFree is below TableSize.
void QLXGraphicsFileGIF::AddEntry(int iPrefix, int iSuffix) noexcept
{
    pTable[iNextFree].iPrefix = iPrefix;
    pTable[iNextFree].bSuffix = static_cast<uint8_t>(iSuffix);
    ++iNextFree;
    // The width grows as soon as the next code would not fit: at 3 bits, adding entry 7 makes
    // iNextFree 8, and the following code is read with 4 bits. It stays at 12 once there.
    if (iNextFree == (1 << iCodeWidth) && iCodeWidth < 12)
        ++iCodeWidth;
}

// Codes are packed from the lowest bit up and may cross bytes. With code size 2, the bytes 0x8C
// 0x0B hold the codes 4, 1, 6 and 5: clear, pixel 1, a new string of two pixels 1, and end. The
// two bits left over from the first byte wait in uBits for the second.
void QLXGraphicsFileGIF::DecompressByte(int iByte, bool& bEndSeen)
{
    // At most 11 bits are left waiting between calls, so with the new byte no more than 19 of the
    // 32 are in use.
    const uint32_t uMask = iBitCount >= 32 ? 0xFFFFFFFFu : ((1u << iBitCount) - 1);
    uBits = (uBits & uMask) | (static_cast<uint32_t>(iByte & 0xFF) << iBitCount);
    iBitCount += 8;
    while (iBitCount >= iCodeWidth && !bEndSeen) {
        const int iCode = static_cast<int>(uBits & ((1u << iCodeWidth) - 1));
        uBits >>= iCodeWidth;
        iBitCount -= iCodeWidth;
        if (iCode == iEndCode) {
            bEndSeen = true;
            continue;
        }
        if (iCode == iClearCode) {
            DecompressReset();
            continue;
        }
        // The first code after a clear has no predecessor, so no string is added. iPrevious may
        // still hold a code from before the clear and must not be used here.
        if (bFirstAfterClear) {
            EmitCode(iCode);
            bFirstAfterClear = false;
        } else if (iCode < iNextFree) {
            EmitCode(iCode);
            // The new string is the previous one plus the first byte of this one. Once the table
            // is full, codes are still decoded but nothing more is added until a clear code.
            if (iNextFree < TableSize)
                AddEntry(iPrevious, FirstByte(iCode));
        } else if (iCode == iNextFree) {
            // The code names the very string this step creates, which can only be the previous
            // string plus its own first byte. It must be added before EmitCode, which refuses
            // codes not yet in the table.
            if (iNextFree < TableSize)
                AddEntry(iPrevious, FirstByte(iPrevious));
            EmitCode(iCode);
        } else {
            throw new QLXFatalError(TEXT("QLXGraphicsFileGIF::DecompressByte()"), TEXT("Unexpected Value: %s"),
                                    NameText().c_str());
        }
        iPrevious = iCode;
    }
}

void QLXGraphicsFileGIF::EmitCode(int iCode)
{
    // Also guards the first code after a clear, which DecompressByte passes on unchecked; at that
    // point only roots are accepted.
    if (iCode < 0 || iCode >= iNextFree || iCode == iClearCode || iCode == iEndCode)
        throw new QLXFatalError(TEXT("QLXGraphicsFileGif::EmitCode()"), TEXT("Illegal Code: %s"), NameText().c_str());
    // The string comes out last byte first: collect it, then emit in order.
    uint8_t aStack[TableSize];
    int iDepth = 0;
    // The walk goes from the last byte back to the root, whose prefix of -1 ends it.
    for (int i = iCode; i >= 0 && iDepth < TableSize; i = pTable[i].iPrefix)
        aStack[iDepth++] = pTable[i].bSuffix;
    while (iDepth > 0)
        EmitPixel(aStack[--iDepth]);
}

// ---- pixel sinks ----------------------------------------------------------

QLXGraphicsFileEmit::QLXGraphicsFileEmit(const wchar_t* pName) : wName(pName ? pName : L"") {}

QLXGraphicsFileEmit::~QLXGraphicsFileEmit() = default;

QLXString QLXGraphicsFileEmit::NameText() const { return QLXStringFromW(wName); }

// Starts the position over for each image; the sinks here call it first, since their EmitPixel
// relies on these counters.
void QLXGraphicsFileEmit::EmitBegin(int iW, int iH, int iN, const RGBQUAD*)
{
    iWidth = iW;
    iHeight = iH;
    iColors = iN;
    iColumn = 0;
    iRow = 0;
}

void QLXGraphicsFileEmit::EmitPixel(int) {}

void QLXGraphicsFileEmit::EmitEnd() {}

QLXGraphicsFileBM::QLXGraphicsFileBM(const wchar_t* pName, HDC hContext)
    : QLXGraphicsFileEmit(pName), hDC(hContext),
      pInfo(new uint8_t[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)]())
{
}

QLXGraphicsFileBM::~QLXGraphicsFileBM() = default;

void QLXGraphicsFileBM::EmitBegin(int iW, int iH, int iN, const RGBQUAD* pColors)
{
    QLXGraphicsFileEmit::EmitBegin(iW, iH, iN, pColors);
    // The header leaves its color count at 0, which for 8 bits means all 256 entries, so colors of
    // an earlier, larger table must be cleared away.
    std::memset(pInfo.get(), 0, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(pInfo.get());
    pHeader->biSize = sizeof(BITMAPINFOHEADER);
    pHeader->biWidth = iW;
    // A negative height makes the bitmap top-down, so the first decoded row lies at the start of
    // the pixel memory.
    pHeader->biHeight = -iH;
    pHeader->biPlanes = 1;
    pHeader->biBitCount = 8;
    pHeader->biCompression = BI_RGB;
    auto* pTable = reinterpret_cast<RGBQUAD*>(pInfo.get() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < iN && i < 256 && pColors; ++i)
        pTable[i] = pColors[i];
    // Only the last image of a stream is kept.
    if (hBitMap) {
        DeleteObject(hBitMap);
        hBitMap = nullptr;
    }
    void* pBits = nullptr;
    hBitMap = CreateDIBSection(hDC, reinterpret_cast<BITMAPINFO*>(pInfo.get()), DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitMap) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXGraphicsFileBM::EmitBegin()"), TEXT("Unable to create bitmap: %s"),
                                NameText().c_str());
    }
    pPixels = pPixel = static_cast<uint8_t*>(pBits);
}

void QLXGraphicsFileBM::EmitPixel(int iIndex)
{
    // Pixels beyond the last row are dropped, which keeps an image with too much data from writing
    // past the bitmap.
    if (!pPixel || iRow >= iHeight)
        return;
    *pPixel++ = static_cast<uint8_t>(iIndex);
    if (++iColumn >= iWidth) {
        iColumn = 0;
        ++iRow;
        // Bitmap rows are padded to a multiple of 4 bytes: a row 5 pixels wide takes 8, so the
        // pointer must skip 3 bytes and is worked out from the row number.
        pPixel = pPixels + static_cast<size_t>(iRow) * QLXGraphicsFileRowBytes(iWidth * 8);
    }
}

void QLXGraphicsFileBM::EmitEnd() {}

QLXGraphicsFileASCII::QLXGraphicsFileASCII(const wchar_t* pFileName) : QLXGraphicsFileEmit(pFileName)
{
    // CREATE_NEW fails when the file exists, so an earlier dump is not overwritten.
    hFile = CreateFileW(pFileName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXGraphicsFileASCII::QLXGraphicsFileASCII()"),
                                TEXT("Unable to create file: %s"),
                                NameText().c_str());
    }
}

QLXGraphicsFileASCII::~QLXGraphicsFileASCII()
{
    if (hFile != INVALID_HANDLE_VALUE && !CloseHandle(hFile))
        QLXErrorLogQuiet(TEXT("QLXGraphicsFileASCII::~QLXGraphicsFileASCII()"), TEXT("Unable to close file: %s"),
                         NameText().c_str());
}

void QLXGraphicsFileASCII::WriteString(const wchar_t* pText)
{
    // The characters go out as they lie in memory, without the terminating null, so the file is
    // UTF-16 text.
    const DWORD dwBytes = static_cast<DWORD>(wcslen(pText) * sizeof(wchar_t));
    DWORD dwWritten = 0;
    const bool bWritten = WriteFile(hFile, pText, dwBytes, &dwWritten, nullptr) != FALSE;
    // A short write that succeeded has no code of its own.
    const QLXOSCode e = bWritten ? QLXOSCode{} : QLXLastError();
    if (!bWritten || dwWritten != dwBytes)
        throw new QLXFatalError(e, TEXT("QLXGraphicsFileASCII::WriteString()"),
                                TEXT("Unable to write data to file: %s"),
                                NameText().c_str());
}

void QLXGraphicsFileASCII::EmitBegin(int iW, int iH, int iN, const RGBQUAD* pColors)
{
    QLXGraphicsFileEmit::EmitBegin(iW, iH, iN, pColors);
    WriteString(QLXStringFormatW(64, L"iWidth = %d\r\n", iW).c_str());
    WriteString(QLXStringFormatW(64, L"iHeight = %d\r\n", iH).c_str());
}

void QLXGraphicsFileASCII::EmitPixel(int iIndex)
{
    // Index 0 is a blank, 1 a star, and others show their last decimal digit, so 12 and 22 both
    // appear as 2.
    wchar_t a[2] = {iIndex == 0 ? L' ' : iIndex == 1 ? L'*' : static_cast<wchar_t>(L'0' + iIndex % 10), 0};
    WriteString(a);
    if (++iColumn >= iWidth) {
        iColumn = 0;
        ++iRow;
        WriteString(L"\r\n");
    }
}

void QLXGraphicsFileASCII::EmitEnd() { WriteString(L"\r\n\r\n"); }
