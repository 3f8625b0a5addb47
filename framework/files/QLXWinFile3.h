// The compressed stream: run-length layer (this class, the top) over the
// dictionary coder over the key and chaining layers over a sink.  One object
// holds the whole stack; the sink is its virtual base, and this layer
// overrides the sink's four virtual byte operations.
//
//   QLXWinFile3<QLXWinFileSerial>   a compressed file (course files)
//   QLXWinFile3<QLXWinMemSerial>    a compressed memory block (update check)
//
// The stored form has no header, length or checksum: the end of the stored
// bytes is the end of the data.  Open the sink (which resets every layer),
// set the key text, move bytes, then close the sink (which flushes).
//
// Run-length form handed to the coder:
//   b (not 0xFF)   b itself
//   0xFF 0xFF      one 0xFF
//   0xFF n b       n copies of b; the writer uses 2 <= n <= 253
#pragma once

#include <cstdint>

#include "framework/files/QLXWinFile4.h"

template <class Sink>
class QLXWinFile3 : public QLXWinFile4<Sink> {
    using Below = QLXWinFile4<Sink>;

public:
    static constexpr std::uint32_t RunMax = 253;

    QLXWinFile3() { QLXWinFile3::Reset(); }
    ~QLXWinFile3() override = default;

    void Reset() override
    {
        Below::Reset();
        uLastByte = 0;
        uPending = 0;
        uRunByte = 0;
        uRunCount = 0;
    }

    void WriteByte(std::uint8_t x) override
    {
        if (uRunCount != 0) {
            if (x == uRunByte && uRunCount < RunMax) {
                ++uRunCount;
                return;
            }
            PassRun();
        }
        uRunByte = x;
        uRunCount = 1;
    }

    // Passes the pending run down once: flushing twice (Flush, then Close)
    // stores the same bytes as flushing once.
    void Flush() override
    {
        if (this->IsOpen() && !this->IsReadOnly() && uRunCount != 0) {
            PassRun();
            uRunCount = 0;
        }
        Below::Flush();
    }

    std::uint8_t ReadByte(bool& bEof) override
    {
        if (uPending > 0) {
            --uPending;
            bEof = false;
            return uLastByte;
        }
        std::uint8_t b = Below::ReadByte(bEof);
        if (bEof)
            return 0;
        uLastByte = b;
        if (b != 0xFF)
            return b;
        std::uint8_t n = Below::ReadByte(bEof);
        // A count of 0 is never written; taken as it stands it would ask
        // for 2^32 - 1 copies.
        if (bEof || n == 0)
            QLXWinFileThrow(TEXT("QLXWinFile3::ReadByte()"), TEXT("Bad File Format-1: %s"), this->Name().c_str());
        if (n == 0xFF)
            return 0xFF;
        std::uint8_t c = Below::ReadByte(bEof);
        if (bEof)
            QLXWinFileThrow(TEXT("QLXWinFile3::ReadByte()"), TEXT("Bad File Format-2: %s"), this->Name().c_str());
        uLastByte = c;
        uPending = n - 1u;
        return c;
    }

private:
    void PassRun()
    {
        if (uRunByte == 0xFF && uRunCount == 1) {
            Below::WriteByte(0xFF);
            Below::WriteByte(0xFF);
        } else if (uRunByte == 0xFF || uRunCount >= 3) {
            Below::WriteByte(0xFF);
            Below::WriteByte(static_cast<std::uint8_t>(uRunCount));
            Below::WriteByte(uRunByte);
        } else {
            Below::WriteByte(uRunByte);
            if (uRunCount == 2)
                Below::WriteByte(uRunByte);
        }
    }

    // Reader: the byte last delivered and further copies of it still due.
    std::uint8_t uLastByte = 0;
    std::uint32_t uPending = 0;
    // Writer: the run not yet passed down (count 0: none).
    std::uint8_t uRunByte = 0;
    std::uint32_t uRunCount = 0;
};
