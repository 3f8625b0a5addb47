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
#include <cstring>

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
        return ReadEscape();
    }

    // Up to n decoded bytes in one go, the layers below called directly:
    // the same bytes as n calls of ReadByte.  Fewer than asked: the end of
    // the data.  bZeroed: p holds zeros already, so runs of zeros leave it
    // untouched (fresh pages that stay zero take no memory).
    std::uint32_t ReadBlock(std::uint8_t* p, std::uint32_t n, bool bZeroed = false)
    {
        std::uint32_t i = 0;
        while (i < n) {
            if (uPending > 0) {
                const std::uint32_t k = uPending < n - i ? uPending : n - i;
                if (uLastByte == 0) {
                    if (!bZeroed)
                        ZeroWhereNot(p + i, k);
                } else {
                    std::memset(p + i, uLastByte, k);
                }
                uPending -= k;
                i += k;
                continue;
            }
            // Whole tokens without an escape straight from the coder; then
            // its bytes up to the next escape, copied as they are.
            i += Below::DecodeInto(p + i, n - i);
            if (i == n)
                break;
            std::uint32_t m = 0;
            const std::uint8_t* q = Below::Decoded(m);
            if (m == 0)
                break;
            if (m > n - i)
                m = n - i;
            std::uint32_t k = 0;
            if (m < 32) {
                for (; k < m && q[k] != 0xFF; ++k)
                    p[i + k] = q[k];
            } else {
                const void* pEscape = std::memchr(q, 0xFF, m);
                k = pEscape != nullptr ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(pEscape) - q) : m;
                std::memcpy(p + i, q, k);
            }
            if (k > 0) {
                uLastByte = q[k - 1];
                i += k;
                Below::DecodedTake(k);
            }
            if (k < m) {
                Below::DecodedTake(1);
                uLastByte = 0xFF;
                // A run's first byte too stays untouched when it is a zero.
                const std::uint8_t c = ReadEscape();
                if (c != 0 || !bZeroed)
                    p[i] = c;
                ++i;
            }
        }
        return i;
    }

    // n bytes written as n calls of WriteByte would: a byte that neither
    // repeats nor is the escape goes to the coder at once, a run is counted
    // in one go.  The last run stays pending, as the next bytes may go on
    // with it.
    void WriteBlock(const std::uint8_t* p, std::uint32_t n)
    {
        std::uint32_t i = 0;
        if (uRunCount != 0) {
            while (i < n && p[i] == uRunByte && uRunCount < RunMax) {
                ++uRunCount;
                ++i;
            }
            if (i == n)
                return;
            PassRun();
            uRunCount = 0;
        }
        while (i < n) {
            const std::uint8_t x = p[i];
            if (i + 1 < n && p[i + 1] != x && x != 0xFF) {
                Below::WriteByte(x);
                ++i;
                continue;
            }
            std::uint32_t j = i + 1;
            while (j < n && p[j] == x && j - i < RunMax)
                ++j;
            uRunByte = x;
            uRunCount = j - i;
            i = j;
            if (i == n)
                return;
            PassRun();
            uRunCount = 0;
        }
    }

private:
    // Zeros stored only where the bytes are not zero already: a record image
    // is mostly runs of zeros, and a page of fresh memory that is only read
    // takes no memory of its own.
    static void ZeroWhereNot(std::uint8_t* p, std::uint32_t n) noexcept
    {
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof(w));
            if (w != 0)
                std::memset(p, 0, sizeof(w));
        }
        for (; n > 0; ++p, --n)
            if (*p != 0)
                *p = 0;
    }

    // After a 0xFF: the byte it stands for, with further copies left due.
    std::uint8_t ReadEscape()
    {
        bool bEof = false;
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

    void PassRun()
    {
        // The common case first: one byte that needs no escape.
        if (uRunCount == 1 && uRunByte != 0xFF) {
            Below::WriteByte(uRunByte);
        } else if (uRunByte == 0xFF && uRunCount == 1) {
            Below::WriteByte(0xFF);
            Below::WriteByte(0xFF);
        } else if (uRunByte == 0xFF || uRunCount >= 3) {
            Below::WriteByte(0xFF);
            Below::WriteByte(static_cast<std::uint8_t>(uRunCount));
            Below::WriteByte(uRunByte);
        } else {
            Below::WriteByte(uRunByte);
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
