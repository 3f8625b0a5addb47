/*
 * Keeps a byte stream in one heap block: writing extends the block through Grow and raises uSize,
 * reading copies out up to uSize, and both move the same dwPosition. Open and Close merely switch
 * the state; the block outlives them, so its bytes leave through Buffer and BufferDetach or come
 * in through BufferSet. Misuse and lack of memory end in Fail.
 */
#include "framework/files/QLXWinMemSerial.h"

#include <cstring>

#include "framework/core/QLXError.h"

QLXWinMemSerial::QLXWinMemSerial() noexcept = default;

QLXWinMemSerial::~QLXWinMemSerial()
{
    bIsOpen = 0;
    std::free(pBuffer);
}

void QLXWinMemSerial::Fail(const TCHAR* pLocation, const TCHAR* pMessage)
{
    throw new QLXFatalError(pLocation, TEXT("%s"), pMessage);
}

// Adds one step of uGrowBy to uBufferAlloc and calls realloc just when that passes uCapacity. From
// empty, the steps 4096, 8192, 12288, 16384 give capacities 4096, 8192, 16384, 16384, so the
// fourth copies nothing.
void QLXWinMemSerial::Grow()
{
    if (dwPosition > uBufferAlloc)
        Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("dwPosition>uBufferAlloc"));
    if (uBufferAlloc > UINT32_MAX - uGrowBy)
        Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("pBuffer==NULL"));
    std::uint32_t uNew = uBufferAlloc + uGrowBy;
    if (uNew > uCapacity) {
        std::uint32_t uCap = uCapacity > UINT32_MAX / 2 ? UINT32_MAX : uCapacity * 2;
        if (uCap < uNew)
            uCap = uNew;
        // A failed realloc leaves the old block valid; pBuffer is overwritten after the check, so
        // the destructor can still free it.
        auto* p = static_cast<std::uint8_t*>(std::realloc(pBuffer, uCap));
        if (p == nullptr)
            Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("pBuffer==NULL"));
        pBuffer = p;
        uCapacity = uCap;
    }
    uBufferAlloc = uNew;
}

void QLXWinMemSerial::Open(const TCHAR* pName, bool bRead)
{
    if (bIsOpen != 0)
        Fail(TEXT("QLXWinMemSerial::Open()"), TEXT("bIsOpen"));
    // Virtual, so on a layered stream this also returns the chain byte and the key index to their
    // start.
    Reset();
    sName = pName != nullptr ? pName : TEXT("");
    bReadOnly = bRead ? 1 : 0;
    bIsOpen = 1;
}

void QLXWinMemSerial::Close()
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::Close()"), TEXT("!bIsOpen"));
    bIsOpen = 0;
}

std::uint32_t QLXWinMemSerial::Read(void* pDestination, std::uint32_t n)
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::Read()"), TEXT("!bIsOpen"));
    if (bReadOnly == 0)
        Fail(TEXT("QLXWinMemSerial::Read()"), TEXT("!bReadOnly"));
    auto* p = static_cast<std::uint8_t*>(pDestination);
    std::uint32_t uDone = 0;
    while (uDone < n) {
        bool bEof = false;
        std::uint8_t b = ReadByte(bEof);
        if (bEof)
            break;
        p[uDone++] = b;
    }
    return uDone;
}

std::uint32_t QLXWinMemSerial::ReadRaw(std::uint8_t* p, std::uint32_t n)
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::ReadByte()"), TEXT("!bIsOpen"));
    if (bReadOnly == 0)
        Fail(TEXT("QLXWinMemSerial::ReadByte()"), TEXT("!bReadOnly"));
    // Without this check the subtraction below could wrap. With uSize 10, dwPosition 7 and n 8, k
    // is 3.
    if (dwPosition > uSize)
        Fail(TEXT("QLXWinMemSerial::ReadByte()"), TEXT("Read beyond End-Of-File"));
    const std::uint32_t k = n < uSize - dwPosition ? n : uSize - dwPosition;
    if (k > 0)
        std::memcpy(p, pBuffer + dwPosition, k);
    dwPosition += k;
    return k;
}

void QLXWinMemSerial::WriteRaw(const std::uint8_t* p, std::uint32_t n)
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("!bIsOpen"));
    if (bReadOnly != 0)
        Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("bReadOnly"));
    if (n == 0)
        return;
    // Keeps dwPosition + n from wrapping, which would end the loop below too early and let memcpy
    // run past the block.
    if (n > UINT32_MAX - dwPosition)
        Fail(TEXT("QLXWinMemSerial::WriteByte()"), TEXT("pBuffer==NULL"));
    while (dwPosition + n > uBufferAlloc)
        Grow();
    std::memcpy(pBuffer + dwPosition, p, n);
    dwPosition += n;
    if (dwPosition > uSize)
        uSize = dwPosition;
}

void QLXWinMemSerial::Write(const void* pSource, std::uint32_t n)
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::Write()"), TEXT("!bIsOpen"));
    if (bReadOnly != 0)
        Fail(TEXT("QLXWinMemSerial::Write()"), TEXT("bReadOnly"));
    const auto* p = static_cast<const std::uint8_t*>(pSource);
    for (std::uint32_t i = 0; i < n; ++i)
        WriteByte(p[i]);
}

std::uint32_t QLXWinMemSerial::Position() const
{
    if (bIsOpen == 0)
        Fail(TEXT("QLXWinMemSerial::Position()"), TEXT("!bIsOpen"));
    return dwPosition;
}

void QLXWinMemSerial::Rewind() noexcept
{
    dwPosition = 0;
    bIsOpen = 1;
}

std::uint8_t* QLXWinMemSerial::Buffer(std::uint32_t& uSizeOut) const noexcept
{
    uSizeOut = uSize;
    return pBuffer;
}

// Gives up the block without freeing it: fetch it with Buffer first and release it later with
// std::free.
void QLXWinMemSerial::BufferDetach() noexcept
{
    pBuffer = nullptr;
    uSize = uBufferAlloc = uCapacity = dwPosition = 0;
}

void QLXWinMemSerial::BufferSet(std::uint8_t* pBlock, std::uint32_t uBlockSize) noexcept
{
    // Frees the old block first, so pBlock must not be the one already held; this also sets the
    // position to 0.
    BufferFree();
    pBuffer = pBlock;
    uSize = uBufferAlloc = uCapacity = pBlock != nullptr ? uBlockSize : 0;
}

void QLXWinMemSerial::BufferFree() noexcept
{
    std::free(pBuffer);
    pBuffer = nullptr;
    uSize = uBufferAlloc = uCapacity = dwPosition = 0;
}
