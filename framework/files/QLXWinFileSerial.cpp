/*
 * Keeps one memory buffer between the caller and a QLXWinFile, described by three numbers that
 * both directions share. While reading, uBufferOffset is the next byte to hand out and uBufferData
 * the bytes still unread; while writing, both count the bytes waiting to go out. uFilePosition is
 * where the start of the buffer lies in the file. Read pulls blocks in through FillBuffer, Write
 * pushes them out through FlushBuffer, and an Open must come first because it allocates the buffer
 * both need.
 */
#include "framework/files/QLXWinFileSerial.h"

#include <cstdlib>
#include <cstring>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"

QLXWinFileSerial::QLXWinFileSerial() : pFile(new QLXWinFile) {}

QLXWinFileSerial::~QLXWinFileSerial()
{
    delete pFile;
    std::free(pBuffer);
}

void QLXWinFileSerial::Reset()
{
    bReadOnly = 0;
    sName.clear();
}

void QLXWinFileSerial::Open(const TCHAR* pName, bool bRead, DWORD dwAccessMask, DWORD dwCreationDisposition,
                            DWORD dwShareMode)
{
    Reset();
    sName = pName != nullptr ? pName : TEXT("");
    bReadOnly = bRead ? 1 : 0;
    dwAccess = dwAccessMask;
    dwCreation = dwCreationDisposition;
    dwShare = dwShareMode;
    pFile->OpenShare(sName.c_str(), bRead ? GENERIC_READ : GENERIC_WRITE, dwShare, dwCreation, FILE_ATTRIBUTE_NORMAL);
    std::free(pBuffer);
    pBuffer = nullptr;
    // Zeroed before the allocation, so a failed malloc leaves a size of 0 and no counts from an
    // earlier file.
    uBufferSize = uBufferData = uBufferOffset = uFilePosition = 0;
    pBuffer = static_cast<std::uint8_t*>(std::malloc(BufferBytes));
    if (pBuffer == nullptr)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::Open()"), TEXT("pBuffer==NULL"));
    uBufferSize = BufferBytes;
}

void QLXWinFileSerial::Open(const TCHAR* pName, bool bRead, DWORD dwCreationDisposition, DWORD dwShareMode)
{
    Open(pName, bRead, bRead ? GENERIC_READ : GENERIC_WRITE, dwCreationDisposition, dwShareMode);
}

void QLXWinFileSerial::Open(const TCHAR* pName, bool bRead, DWORD dwCreationDisposition)
{
    Open(pName, bRead, dwCreationDisposition, bRead ? FILE_SHARE_READ : 0);
}

void QLXWinFileSerial::Reopen()
{
    // Open resets the name and direction first: keep copies.
    QLXString tName = sName;
    Open(tName.c_str(), bReadOnly != 0, dwAccess, dwCreation, dwShare);
}

void QLXWinFileSerial::Close()
{
    // Has to run while the file is open and the counts still stand, or the waiting bytes would be
    // lost.
    Flush();
    if (pFile->IsOpen())
        pFile->Close();
    uBufferData = uBufferOffset = uFilePosition = 0;
    std::free(pBuffer);
    pBuffer = nullptr;
    uBufferSize = 0;
}

bool QLXWinFileSerial::IsOpen() const noexcept
{
    return pFile->IsOpen();
}

// Reached with one buffered byte or none. Read hands out that byte and refills behind it, so the
// last byte of the file still comes back with bEof false; the next call reports the end.
std::uint8_t QLXWinFileSerial::ReadByteRefill(bool& bEof)
{
    std::uint8_t b = 0;
    bEof = Read(&b, 1) == 0;
    return bEof ? 0 : b;
}

void QLXWinFileSerial::FillBuffer()
{
    if (pBuffer == nullptr)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::FillBuffer()"), TEXT("pBuffer==NULL"));
    if (uBufferSize == 0)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::FillBuffer()"), TEXT("uBufferSize==0"));
    if (uBufferData != 0)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::FillBuffer()"), TEXT("uBufferData!=0"));
    // Taken before the read moves the file on, so that Position can add uBufferOffset to it.
    uFilePosition = pFile->FilePosition();
    uBufferData = pFile->Read(pBuffer, uBufferSize);
    uBufferOffset = 0;
}

std::uint32_t QLXWinFileSerial::Read(void* pDestination, std::uint32_t n)
{
    auto* p = static_cast<std::uint8_t*>(pDestination);
    std::uint32_t uDone = 0;
    for (;;) {
        if (uBufferData > 0) {
            std::uint32_t k = n < uBufferData ? n : uBufferData;
            std::memcpy(p, pBuffer + uBufferOffset, k);
            uBufferOffset += k;
            uBufferData -= k;
            p += k;
            n -= k;
            uDone += k;
        }
        // Refills as soon as the buffer is empty, even when the request is already met. Reading
        // 70000 bytes from a full buffer of 65536 copies 65536, refills, then copies 4464. A
        // refill that brings nothing is the end of the file.
        if (uBufferData == 0) {
            FillBuffer();
            if (uBufferData == 0)
                break;
        }
        if (n == 0)
            break;
    }
    return uDone;
}

void QLXWinFileSerial::FlushBuffer()
{
    if (pBuffer == nullptr)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::FlushBuffer()"), TEXT("pBuffer==NULL"));
    if (uBufferSize == 0)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::FlushBuffer()"), TEXT("uBufferSize==0"));
    if (uBufferData == 0)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::FlushBuffer()"), TEXT("uBufferData==0"));
    // Data with an offset of 0 is a block just read and not yet consumed, not something to write.
    if (uBufferOffset == 0)
        throw new QLXFatalError(TEXT("QLXWinFileSerial::FlushBuffer()"), TEXT("uBufferOffset==0"));
    pFile->Write(pBuffer, uBufferData);
    uFilePosition = pFile->FilePosition();
    uBufferData = uBufferOffset = 0;
}

void QLXWinFileSerial::Write(const void* pSource, std::uint32_t n, bool bFinalFlush)
{
    const auto* p = static_cast<const std::uint8_t*>(pSource);
    while (n > 0) {
        // With 65530 bytes waiting, a write of 10 copies 6, flushes the full buffer and keeps the
        // other 4.
        std::uint32_t uRoom = uBufferSize - uBufferData;
        std::uint32_t k = n < uRoom ? n : uRoom;
        if (k > 0)
            std::memcpy(pBuffer + uBufferOffset, p, k);
        uBufferOffset += k;
        uBufferData += k;
        p += k;
        n -= k;
        // a closed stream has a size of 0: always "full", which throws
        if (uBufferData == uBufferSize)
            FlushBuffer();
    }
    if (bFinalFlush && uBufferData > 0)
        FlushBuffer();
}

void QLXWinFileSerial::Flush()
{
    if (IsOpen() && bReadOnly == 0)
        Write(nullptr, 0, true);
}

std::uint32_t QLXWinFileSerial::Position()
{
    if (pBuffer != nullptr)
        return uFilePosition + uBufferOffset;
    return pFile->FilePosition();
}

std::uint64_t QLXWinFileSerial::Size()
{
    return pFile->Size();
}

void QLXWinFileSerial::Lock()
{
    pFile->Lock();
}

void QLXWinFileSerial::Unlock()
{
    pFile->Unlock();
}
