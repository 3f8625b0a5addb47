// GIF images (87a and 89a, not interlaced) decoded into 8-bit DIB sections.
// A byte source, the parser and a pixel sink are joined by virtual calls.
#pragma once

#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/QLXString.h"

// Bytes of a row of iBits bits, rounded up to 32 bits.
inline int QLXGraphicsFileRowBytes(int iBits) noexcept { return (iBits + 31) / 32 * 4; }

class QLXGraphicsFile {
public:
    explicit QLXGraphicsFile(const wchar_t* pName);
    virtual ~QLXGraphicsFile();
    QLXGraphicsFile(const QLXGraphicsFile&) = delete;
    QLXGraphicsFile& operator=(const QLXGraphicsFile&) = delete;

    // The next byte; sets bEnd when there is none.
    virtual int ReadByte(bool& bEnd) = 0;
    // Little-endian 16-bit value; -1 when the data end.
    int ReadWord(bool& bEnd);

    const wchar_t* Name() const noexcept { return wName.c_str(); }

protected:
    // The name in the build's text width, for messages.
    QLXString NameText() const;

private:
    std::wstring wName;
};

class QLXGraphicsFileGIF : public QLXGraphicsFile {
public:
    static constexpr int TableSize = 4096;

    explicit QLXGraphicsFileGIF(const wchar_t* pName);
    ~QLXGraphicsFileGIF() override;

    virtual void EmitBegin(int iWidth, int iHeight, int iColors, const RGBQUAD* pColors) = 0;
    virtual void EmitPixel(int iIndex) = 0;
    virtual void EmitEnd() = 0;

    // Reads the whole stream and emits every image.
    void Parse();

    bool Version87a() const noexcept { return bVersion87a; }
    int ScreenWidth() const noexcept { return iScreenWidth; }
    int ScreenHeight() const noexcept { return iScreenHeight; }
    int GlobalColors() const noexcept { return iGlobalColors; }
    bool GlobalSorted() const noexcept { return bGlobalSort; }
    int ColorResolution() const noexcept { return iColorResolution; }
    int Background() const noexcept { return iBackground; }
    int PixelAspect() const noexcept { return iPixelAspect; }

    // The LZW decoder, open for streams made by hand.
    void DecompressInit(int iMinCodeSize);
    void DecompressByte(int iByte, bool& bEndSeen);

private:
    struct Entry {
        int32_t iPrefix;
        uint8_t bSuffix;
    };

    int Byte();
    int Word();
    void ReadColors(RGBQUAD* pTable, int iCount);
    void SkipSubBlocks();
    void ParseExtension();
    void ParseExtensionText();
    void ParseExtensionGraphics();
    void ParseExtensionComment();
    void ParseExtensionApplication();
    void ParseImage();
    void DecompressReset() noexcept;
    void AddEntry(int iPrefix, int iSuffix) noexcept;
    int FirstByte(int iCode) const noexcept;
    void EmitCode(int iCode);

    bool bEnd = false;
    char aSignature[7] = {};
    bool bVersion87a = false;
    int iScreenWidth = 0;
    int iScreenHeight = 0;
    int iGlobalColors = 0;
    bool bGlobalSort = false;
    int iColorResolution = 0;
    bool bGlobalTable = false;
    int iBackground = -1;
    int iPixelAspect = 0;
    std::unique_ptr<RGBQUAD[]> pGlobalTable;
    std::unique_ptr<Entry[]> pTable;
    int iMinCodeSize = 0;
    int iClearCode = 0;
    int iEndCode = 0;
    int iFirstFree = 0;
    int iNextFree = 0;
    bool bFirstAfterClear = true;
    int iPrevious = -1;
    int iBitCount = 0;
    uint32_t uBits = 0;
    int iCodeWidth = 0;
};

// Bytes of a file.
class QLXGraphicsFileIO : public QLXGraphicsFile {
public:
    explicit QLXGraphicsFileIO(const wchar_t* pFileName);
    ~QLXGraphicsFileIO() override;
    int ReadByte(bool& bEnd) override;

private:
    HANDLE hFile = INVALID_HANDLE_VALUE;
};

// Bytes of a memory block the caller keeps.
class QLXGraphicsFileMemory : public QLXGraphicsFile {
public:
    QLXGraphicsFileMemory(const wchar_t* pName, const void* pData, size_t iLength);
    int ReadByte(bool& bEnd) override;

private:
    const uint8_t* pFirst;
    size_t iLength;
    size_t iPosition = 0;
};

// Pixel sink: remembers the image size and where the next pixel goes.
class QLXGraphicsFileEmit {
public:
    explicit QLXGraphicsFileEmit(const wchar_t* pName);
    virtual ~QLXGraphicsFileEmit();
    QLXGraphicsFileEmit(const QLXGraphicsFileEmit&) = delete;
    QLXGraphicsFileEmit& operator=(const QLXGraphicsFileEmit&) = delete;

    virtual void EmitBegin(int iWidth, int iHeight, int iColors, const RGBQUAD* pColors);
    virtual void EmitPixel(int iIndex);
    virtual void EmitEnd();

protected:
    QLXString NameText() const;

    std::wstring wName;
    int iWidth = 0;
    int iHeight = 0;
    int iColors = 0;
    int iColumn = 0;
    int iRow = 0;
};

// Builds a top-down 8-bit DIB section; the caller takes over the bitmap.
class QLXGraphicsFileBM : public QLXGraphicsFileEmit {
public:
    QLXGraphicsFileBM(const wchar_t* pName, HDC hDC);
    ~QLXGraphicsFileBM() override;

    void EmitBegin(int iWidth, int iHeight, int iColors, const RGBQUAD* pColors) override;
    void EmitPixel(int iIndex) override;
    void EmitEnd() override;

    HBITMAP Handle() const noexcept { return hBitMap; }

private:
    HDC hDC;
    uint8_t* pPixel = nullptr;
    uint8_t* pPixels = nullptr;
    HBITMAP hBitMap = nullptr;
    std::unique_ptr<uint8_t[]> pInfo; // header and 256 colours
};

// A text picture of the pixels in a new UTF-16LE file.
class QLXGraphicsFileASCII : public QLXGraphicsFileEmit {
public:
    explicit QLXGraphicsFileASCII(const wchar_t* pFileName);
    ~QLXGraphicsFileASCII() override;

    void EmitBegin(int iWidth, int iHeight, int iColors, const RGBQUAD* pColors) override;
    void EmitPixel(int iIndex) override;
    void EmitEnd() override;

private:
    void WriteString(const wchar_t* pText);

    HANDLE hFile = INVALID_HANDLE_VALUE;
};

// The parser reading from one source into one sink.
class QLXGraphicsFileGIFReader : public QLXGraphicsFileGIF {
public:
    QLXGraphicsFileGIFReader(const wchar_t* pName, QLXGraphicsFile& source, QLXGraphicsFileEmit& sink)
        : QLXGraphicsFileGIF(pName), source(source), sink(sink) {}

    int ReadByte(bool& bEnd) override { return source.ReadByte(bEnd); }
    void EmitBegin(int w, int h, int n, const RGBQUAD* p) override { sink.EmitBegin(w, h, n, p); }
    void EmitPixel(int i) override { sink.EmitPixel(i); }
    void EmitEnd() override { sink.EmitEnd(); }

private:
    QLXGraphicsFile& source;
    QLXGraphicsFileEmit& sink;
};
