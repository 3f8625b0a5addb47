// A growing block of memory read or written one byte at a time: the sink of
// the compressed stream when its bytes travel over the network instead of a
// file (the update check's request and reply).
//
// The byte operations are defined here so that the layers above, which call
// them by their qualified names, get them inlined; the rare failures are
// thrown out of line.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "framework/core/QLXString.h"

class QLXWinMemSerial {
public:
    QLXWinMemSerial() noexcept;
    virtual ~QLXWinMemSerial();
    QLXWinMemSerial(const QLXWinMemSerial&) = delete;
    QLXWinMemSerial& operator=(const QLXWinMemSerial&) = delete;

    virtual std::uint8_t ReadByte(bool& bEof);
    virtual void WriteByte(std::uint8_t b);
    virtual void Flush() {}
    virtual void Reset() {}

    // Resets the stack through the virtual Reset; the position is kept.
    void Open(const TCHAR* pName, bool bRead);
    // The block stays, so the bytes written can be taken afterwards.
    void Close();

    // Through the virtual byte operations: on a layered stream these move
    // decoded bytes.
    std::uint32_t Read(void* pDestination, std::uint32_t n);
    void Write(const void* pSource, std::uint32_t n);

    // The stored bytes themselves, in blocks, for the layers above; Read
    // and Write go through the virtual byte operations.
    std::uint32_t ReadRaw(std::uint8_t* p, std::uint32_t n);
    void WriteRaw(const std::uint8_t* p, std::uint32_t n);

    std::uint32_t Position() const;
    std::uint64_t Size() const noexcept { return bReadOnly ? uSize : dwPosition; }
    void Rewind() noexcept;

    // The block stays owned by the stream until BufferDetach.
    std::uint8_t* Buffer(std::uint32_t& uSizeOut) const noexcept;
    void BufferDetach() noexcept;
    // Adopts a block from std::malloc (freed with std::free by this stream).
    void BufferSet(std::uint8_t* pBlock, std::uint32_t uBlockSize) noexcept;
    void BufferFree() noexcept;
    std::uint32_t BufferAlloc() const noexcept { return uBufferAlloc; }

    bool IsOpen() const noexcept { return bIsOpen != 0; }
    bool IsReadOnly() const noexcept { return bReadOnly != 0; }
    QLXString Name() const { return sName; }

private:
    [[noreturn]] static void Fail(const TCHAR* pLocation, const TCHAR* pMessage);
    void Grow();

    std::uint8_t* pBuffer = nullptr;
    std::uint32_t uSize = 0;
    std::uint32_t uBufferAlloc = 0;
    std::uint32_t uGrowBy = 4096;
    // The block's real size: it doubles, so a large stream is not copied
    // once per 4096 bytes, while uBufferAlloc keeps its 4096-byte steps.
    std::uint32_t uCapacity = 0;
    QLXString sName;
    unsigned char bIsOpen = 0;
    std::uint32_t dwPosition = 0;
    unsigned char bReadOnly = 0;
};

inline std::uint8_t QLXWinMemSerial::ReadByte(bool& bEof)
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::ReadByte()"), TEXT("!bIsOpen"));
    if (bReadOnly == 0)
        Fail(TEXT("QLXWinMemSerial::ReadByte()"), TEXT("!bReadOnly"));
    if (dwPosition >= uSize) {
        if (dwPosition > uSize)
            Fail(TEXT("QLXWinMemSerial::ReadByte()"), TEXT("Read beyond End-Of-File"));
        bEof = true;
        return 0;
    }
    bEof = false;
    return pBuffer[dwPosition++];
}

inline void QLXWinMemSerial::WriteByte(std::uint8_t b)
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("!bIsOpen"));
    if (bReadOnly != 0)
        Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("bReadOnly"));
    if (dwPosition >= uBufferAlloc)
        Grow();
    pBuffer[dwPosition++] = b;
    if (dwPosition > uSize)
        uSize = dwPosition;
}
