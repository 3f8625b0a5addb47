// A file read or written through a 64 KB buffer: the sink of the compressed
// stream for course files.  Under Wine every ReadFile or WriteFile costs some
// microseconds, so the file is touched in large blocks; the bytes on disk do
// not depend on the block size.  Opened either for reading or for
// writing, never both.
//
// The byte operations are defined here so that the layers above, which call
// them by their qualified names, get them inlined; the file is touched only
// when the buffer runs empty or full.
#pragma once

#include <cstdint>

#include "framework/core/QLXString.h"

class QLXWinFile;

class QLXWinFileSerial {
public:
    static constexpr std::uint32_t BufferBytes = 64 * 1024;

    QLXWinFileSerial();
    // Does not flush: a writing stream is closed before it is deleted.
    virtual ~QLXWinFileSerial();
    QLXWinFileSerial(const QLXWinFileSerial&) = delete;
    QLXWinFileSerial& operator=(const QLXWinFileSerial&) = delete;

    virtual std::uint8_t ReadByte(bool& bEof);
    virtual void WriteByte(std::uint8_t b);
    // Writes out a partly filled buffer; nothing when reading.
    virtual void Flush();
    virtual void Reset();

    // Every open first resets the stack through the virtual Reset.  The
    // access requested follows bRead (generic read or write); dwAccess is
    // only kept for Reopen.
    void Open(const TCHAR* pName, bool bRead, DWORD dwAccess, DWORD dwCreation, DWORD dwShare);
    void Open(const TCHAR* pName, bool bRead, DWORD dwCreation, DWORD dwShare);
    // Shares reading while reading, nothing while writing.
    void Open(const TCHAR* pName, bool bRead, DWORD dwCreation);
    void Reopen();
    // Flushes (through the virtual Flush), closes the file, frees the buffer.
    void Close();

    std::uint32_t Read(void* pDestination, std::uint32_t n);
    void Write(const void* pSource, std::uint32_t n) { Write(pSource, n, false); }
    void Write(const void* pSource, std::uint32_t n, bool bFinalFlush);
    void FillBuffer();
    void FlushBuffer();
    // The stored bytes themselves, in blocks, for the layers above (which
    // Read and Write are here already).
    std::uint32_t ReadRaw(std::uint8_t* p, std::uint32_t n) { return Read(p, n); }
    void WriteRaw(const std::uint8_t* p, std::uint32_t n) { Write(p, n, false); }

    std::uint32_t Position();
    std::uint64_t Size();
    bool IsOpen() const noexcept;
    bool IsReadOnly() const noexcept { return bReadOnly != 0; }
    void Lock();
    void Unlock();
    QLXString Name() const { return sName; }

private:
    std::uint8_t ReadByteRefill(bool& bEof);

    QLXString sName;
    unsigned char bReadOnly = 0;
    DWORD dwAccess = 0;
    DWORD dwCreation = 0;
    DWORD dwShare = 0;
    QLXWinFile* pFile = nullptr;
    std::uint8_t* pBuffer = nullptr;
    std::uint32_t uBufferSize = 0;
    std::uint32_t uBufferData = 0;
    std::uint32_t uBufferOffset = 0;
    std::uint32_t uFilePosition = 0;
};

inline std::uint8_t QLXWinFileSerial::ReadByte(bool& bEof)
{
    // The last byte of the buffer goes the long way, which refills it.
    if (uBufferData > 1) {
        --uBufferData;
        bEof = false;
        return pBuffer[uBufferOffset++];
    }
    return ReadByteRefill(bEof);
}

inline void QLXWinFileSerial::WriteByte(std::uint8_t b)
{
    // The byte that fills the buffer goes the long way, which writes it out.
    if (uBufferData + 1 < uBufferSize) {
        pBuffer[uBufferOffset++] = b;
        ++uBufferData;
        return;
    }
    Write(&b, 1, false);
}
