// A stream of the C run-time library with the framework's error convention,
// and conversions between big- or little-endian order and the machine's.
#pragma once

#include <cstdint>
#include <cstdio>

#include "framework/core/QLXString.h"

class QLXSTDIO {
public:
    QLXSTDIO() noexcept;
    // Closes an open stream; never throws.
    virtual ~QLXSTDIO();
    QLXSTDIO(const QLXSTDIO&) = delete;
    QLXSTDIO& operator=(const QLXSTDIO&) = delete;

    // The stream buffer of the next open; 0: the library's own buffering.
    void BufferSizeSet(DWORD dwSize) noexcept { dwBufferSize = dwSize; }
    bool IsOpen() const noexcept { return pFile != nullptr; }
    // access and disposition are the Win32 values; share is not used.
    void Open(const TCHAR* pName, DWORD dwAccess, DWORD dwDisposition, DWORD dwShare, bool bText);
    void Close();
    BYTE GetByte(bool& bEof);
    BYTE PeekByte(bool& bEof);
    // One line of single-byte text; the line ends and empty lines after it are consumed.
    void ReadLine(TCHAR* pBuffer, size_t cch, bool& bEof);
    void Write(const void* pBuffer, size_t cb);
    // Formats into 1024 characters (a longer text is cut) and writes them.
    void Printf(const TCHAR* pFormat, ...);

private:
    int ErrorIndicator() const noexcept { return std::ferror(pFile) != 0 ? 32 : 0; }

    FILE* pFile = nullptr;
    QLXString tName;
    char* pBuffer = nullptr;
    DWORD dwBufferSize = 0;
};

// Each converts in both directions between the named order and the machine's.
void SwabBE(std::uint16_t& u);
void SwabBE(std::uint32_t& u);
void SwabLE(std::uint16_t& u);
void SwabLE(std::uint32_t& u);
