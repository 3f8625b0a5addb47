// The stream every course file is read and written through: the compressed
// stream over a buffered file, keyed with the course key.  A course file on
// disk is nothing but its records, run-length coded, dictionary coded,
// scrambled with the key and chained.
#pragma once

#include <cstdint>

#include "framework/files/QLXWinFile3.h"
#include "framework/files/QLXWinFileSerial.h"

class LUMTRAKFileStream final : public QLXWinFile3<QLXWinFileSerial> {
public:
    LUMTRAKFileStream();
    // Does not flush: a writing stream is closed (Close) before it is deleted.
    ~LUMTRAKFileStream() override;

    // Opens with a course file's access and sharing and sets the course key
    // (QLXWinFileKeyCourse, part of the format).  An owner that opens through
    // QLXWinFileSerial::Open sets it itself with KeySet.
    // dwShare: the sharing the reader grants others (FILE_SHARE_READ: no one
    // writes, moves or replaces the file while it is open).
    void OpenRead(const TCHAR* pPath, DWORD dwShare = FILE_SHARE_READ);
    void OpenWrite(const TCHAR* pPath);

    // Fewer bytes than asked: the end of the data.
    std::uint32_t ReadBytes(void* pDestination, std::uint32_t n)
    {
        return ReadBlock(static_cast<std::uint8_t*>(pDestination), n);
    }

    // The same into a block that holds zeros already.
    std::uint32_t ReadBytesOverZeros(void* pDestination, std::uint32_t n)
    {
        return ReadBlock(static_cast<std::uint8_t*>(pDestination), n, true);
    }

    void WriteBytes(const void* pSource, std::uint32_t n)
    {
        WriteBlock(static_cast<const std::uint8_t*>(pSource), n);
    }
};
