// The dictionary coder of the compressed stream, between the run-length layer
// (QLXWinFile3) and the key layer: LZ78 with 12-bit codes and a dictionary of
// at most 4095 phrases, written as a bit stream, most significant bit first.
//
// Tokens: bit 0 + byte (a literal), or bit 1 + code, followed while the
// dictionary is not full by bit 0 + the byte that extends the phrase into a
// new one.  The writer never emits literals; the reader takes them, because
// once the dictionary is full the writer's trailing "0 + byte" reads as one.
//
// The decoder keeps its dictionary in flat arrays indexed by code: a
// phrase's code is its position, its parent always has a smaller code, so the
// decoder's walk up the tree ends and a phrase (with its length kept beside
// it) never needs more than the 4096-byte buffer, whatever the input.  A
// token's bytes are decoded when the first of them is asked for, never
// sooner, so a damaged stream fails where reading byte by byte would; a
// block read decodes whole tokens straight into the caller's bytes.  The
// encoder finds a phrase's child for a byte in a small hash table; both
// directions move the stored bytes through the layers below in blocks.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/core/QLXString.h"
#include "framework/files/QLXWinFileXor.h"

// Throws a new QLXFatalError; kept out of line so the byte paths stay small.
[[noreturn]] void QLXWinFileThrow(const TCHAR* pLocation, const TCHAR* pFormat, ...);

// The dictionary's storage, shared by every instantiation of the coder.
struct QLXWinFile4Tables {
    static constexpr std::uint32_t Limit = 4095;   // (1 << 12) - 1 phrases, codes 0..4094
    static constexpr std::uint32_t StackSize = Limit + 1;

    QLXWinFile4Tables() noexcept = default;
    ~QLXWinFile4Tables();
    QLXWinFile4Tables(const QLXWinFile4Tables&) = delete;
    QLXWinFile4Tables& operator=(const QLXWinFile4Tables&) = delete;

    // Allocates what is missing.
    void Allocate();

    // Encoder: the child of each phrase but the root for each byte, hashed
    // on (phrase, byte): a slot holds (phrase << 8 | byte) << 12 | child, 0
    // when empty (code 0 is the root and never anyone's child).  A quarter
    // full at most, and 64 KB where a row per phrase would take 2 MB the
    // processor's caches cannot keep.
    static constexpr std::uint32_t SlotBits = 14;
    static constexpr std::uint32_t Slots = 1u << SlotBits;
    std::uint32_t* pSlot = nullptr;
    // The root's children by byte, 0 when none.
    std::uint16_t* pRoot = nullptr;
    // Decoder: last byte, parent and length of each phrase (its top bit set
    // when the phrase holds the escape byte of the run-length layer).
    std::uint8_t* pByte = nullptr;
    std::uint16_t* pParent = nullptr;
    std::uint16_t* pLength = nullptr;
    // The decoder's last token, in order.
    std::uint8_t* pStack = nullptr;
    // Stored bytes on their way: read ahead of the bit buffer, or written
    // out in one block.
    static constexpr std::uint32_t IoBytes = 4096;
    std::uint8_t* pIo = nullptr;
};

template <class Sink>
class QLXWinFile4 : public QLXWinFileXorKey<Sink> {
    using Below = QLXWinFileXorKey<Sink>;

public:
    QLXWinFile4() noexcept = default;
    virtual ~QLXWinFile4() = default;

    void Reset()
    {
        Below::Reset();
        tables.Allocate();
        uNextCode = 0;
        std::memset(tables.pSlot, 0, QLXWinFile4Tables::Slots * sizeof(*tables.pSlot));
        std::memset(tables.pRoot, 0, 256 * sizeof(*tables.pRoot));
        NewPhrase(0, 0);   // the root, the empty phrase
        tables.pLength[0] = 0;
        uEncodeCurrent = 0;
        uCodeWidth = 12;
        uBitCount = 0;
        uBitBuffer = 0;
        uIoPos = uIoEnd = 0;
        uTokenPos = uTokenEnd = 0;
    }

    void WriteByte(std::uint8_t b)
    {
        // A phrase of one byte is found without hashing: every token starts
        // with one.
        if (uEncodeCurrent == 0) {
            const std::uint32_t c = tables.pRoot[b];
            if (c != 0) {
                uEncodeCurrent = c;
                return;
            }
            WriteBits((1u << (uCodeWidth + 9)) | b, uCodeWidth + 10);
            if (uNextCode < QLXWinFile4Tables::Limit) {
                tables.pRoot[b] = static_cast<std::uint16_t>(uNextCode);
                NewPhrase(0, b);
            }
            return;
        }
        const std::uint32_t uKey = (uEncodeCurrent << 8) | b;
        std::uint32_t i = (uKey * 2654435761u) >> (32 - QLXWinFile4Tables::SlotBits);
        for (std::uint32_t e; (e = tables.pSlot[i]) != 0; i = (i + 1) & (QLXWinFile4Tables::Slots - 1)) {
            if ((e >> 12) == uKey) {
                uEncodeCurrent = e & 0xFFF;
                return;
            }
        }
        // 1, code, 0, byte in one go.
        WriteBits((1u << (uCodeWidth + 9)) | (uEncodeCurrent << 9) | b, uCodeWidth + 10);
        if (uNextCode < QLXWinFile4Tables::Limit) {
            tables.pSlot[i] = (uKey << 12) | uNextCode;
            NewPhrase(uEncodeCurrent, b);
        }
        uEncodeCurrent = 0;
    }

    std::uint8_t ReadByte(bool& bEof)
    {
        if (uTokenPos == uTokenEnd && !Decode(bEof))
            return 0;
        bEof = false;
        return tables.pStack[uTokenPos++];
    }

    // The decoded bytes not yet taken, decoding the next token when there
    // are none; nullptr with n = 0 at the end of the data.
    const std::uint8_t* Decoded(std::uint32_t& n)
    {
        bool bEof = false;
        if (uTokenPos == uTokenEnd && !Decode(bEof)) {
            n = 0;
            return nullptr;
        }
        n = uTokenEnd - uTokenPos;
        return tables.pStack + uTokenPos;
    }
    // Takes k of the bytes Decoded offered.
    void DecodedTake(std::uint32_t k) noexcept { uTokenPos += k; }

    // The byte the run-length layer above escapes runs with.
    static constexpr std::uint8_t Escape = 0xFF;

    // Decodes whole tokens straight into p, up to n bytes, while no decoded
    // byte waits to be taken.  It stops at the end of the data, near the end
    // of the stored bytes, and at a token that holds the escape byte or does
    // not fit, which it leaves for Decoded.  Returns the bytes written.
    std::uint32_t DecodeInto(std::uint8_t* p, std::uint32_t n)
    {
        if (uTokenPos != uTokenEnd || uCodeWidth != 12)
            return 0;
        // Kept in registers: the bytes written through p might be anything.
        const std::uint8_t* const pByte = tables.pByte;
        const std::uint16_t* const pParent = tables.pParent;
        const std::uint16_t* const pLength = tables.pLength;
        std::uint64_t uBuffer = uBitBuffer;
        std::uint32_t uCount = uBitCount;
        std::uint32_t i = 0;
        while (i < n) {
            if (uCount < TokenBitsMax) {
                uBitCount = uCount;
                BitsFill();
                uBuffer = uBitBuffer;
                uCount = uBitCount;
                if (uCount < TokenBitsMax)
                    break;
            }
            Token t;
            TokenRead<false>(t, uBuffer, uCount);
            const std::uint32_t uInfo = pLength[t.uCode];
            std::uint32_t k = uInfo & LengthMask;
            const std::uint32_t uEnd = k + (t.bExtend ? 1 : 0);
            if ((uInfo & HoldsEscape) != 0 || (t.bExtend && t.b == Escape) || uEnd > n - i) {
                uBitCount = uCount;
                TokenSet(t);
                return i;
            }
            std::uint8_t* q = p + i;
            if (t.bExtend)
                q[k] = t.b;
            for (std::uint32_t c = t.uCode; k > 0; c = pParent[c])
                q[--k] = pByte[c];
            if (t.bNew)
                NewDecoded(t.uCode, t.b);
            i += uEnd;
        }
        uBitCount = uCount;
        return i;
    }

    // The stored bytes the coder has taken (a byte partly decoded counts)
    // or, writing, those it has made: the sink's own position runs up to
    // a block ahead of reading and behind writing.  A load's progress is
    // measured by it, and closes its window when it reaches the size.
    std::uint32_t Position()
    {
        const std::uint32_t u = Sink::Position();
        if (!this->IsOpen())
            return u;
        if (!this->IsReadOnly())
            return u + uIoEnd;
        return u - (uIoEnd - uIoPos) - uBitCount / 8;
    }

    void Flush()
    {
        if (this->IsOpen() && !this->IsReadOnly()) {
            if (uEncodeCurrent != 0) {
                WriteBits((1u << uCodeWidth) | uEncodeCurrent, uCodeWidth + 1);
                uEncodeCurrent = 0;
            }
            if (uBitCount > 0) {
                if (uBitCount > 7)
                    QLXWinFileThrow(TEXT("QLXWinFile4::Flush()"), TEXT("Too many bits to flush: %u"), uBitCount);
                WriteBits(0, 8 - uBitCount);
            }
            StoredFlush();
        }
        Below::Flush();
    }

    void WriteBits(std::uint32_t v, std::uint32_t n)
    {
        if (n + uBitCount > 32)
            QLXWinFileThrow(TEXT("QLXWinFile4::WriteBits()"), TEXT("Bit Overflow: %d, %d"), n, uBitCount);
        uBitBuffer = (uBitBuffer << n) | v;
        uBitCount += n;
        std::uint8_t* p = tables.pIo + uIoEnd;
        while (uBitCount > 7) {
            uBitCount -= 8;
            *p++ = static_cast<std::uint8_t>(uBitBuffer >> uBitCount);
        }
        uIoEnd = static_cast<std::uint32_t>(p - tables.pIo);
        if (uIoEnd > QLXWinFile4Tables::IoBytes - 8)
            StoredFlush();
    }

    std::uint32_t ReadBits(std::uint32_t n, bool& bEof)
    {
        if (n > 32)
            QLXWinFileThrow(TEXT("QLXWinFile4::ReadBits()"), TEXT("Attempt to read too many bits: %d"), n);
        if (uBitCount < n)
            BitsFill();
        if (uBitCount < n) {
            // The zero bits that complete the last byte are no token.
            if (uBitCount < 8) {
                bEof = true;
                return 0;
            }
            QLXWinFileThrow(TEXT("QLXWinFile4::ReadBits()"), TEXT("Bit Alignment Error: %u"), uBitCount);
        }
        bEof = false;
        return TakeBits(n);
    }

private:
    void NewPhrase(std::uint32_t uParent, std::uint8_t b) noexcept
    {
        std::uint32_t c = uNextCode++;
        tables.pByte[c] = b;
        tables.pParent[c] = static_cast<std::uint16_t>(uParent);
    }

    // The longest token (1 + code + 0 + byte) with the code width of 12.
    static constexpr std::uint32_t TokenBitsMax = 22;

    // A decoded phrase's length, and whether it holds the escape byte.
    static constexpr std::uint16_t LengthMask = 0x0FFF;
    static constexpr std::uint16_t HoldsEscape = 0x8000;

    // The bytes written so far handed down in one block.
    void StoredFlush()
    {
        if (uIoEnd == 0)
            return;
        const std::uint32_t n = uIoEnd;
        uIoEnd = 0;
        Below::WriteRaw(tables.pIo, n);
    }

    // Tops the bit buffer up to more than 56 bits while stored bytes last.
    void BitsFill()
    {
        // Eight stored bytes at hand: as many as fit go in at once.
        if (uBitCount <= 56 && uIoEnd - uIoPos >= 8) {
            std::uint64_t w;
            std::memcpy(&w, tables.pIo + uIoPos, sizeof(w));
            w = __builtin_bswap64(w);
            const std::uint32_t k = (64 - uBitCount) >> 3;
            uBitBuffer = ((uBitBuffer << (8 * k - 1)) << 1) | (w >> (64 - 8 * k));
            uBitCount += 8 * k;
            uIoPos += k;
            return;
        }
        while (uBitCount <= 56) {
            if (uIoPos == uIoEnd) {
                uIoPos = 0;
                uIoEnd = Below::ReadRaw(tables.pIo, QLXWinFile4Tables::IoBytes);
                if (uIoEnd == 0)
                    return;
            }
            uBitBuffer = (uBitBuffer << 8) | tables.pIo[uIoPos++];
            uBitCount += 8;
        }
    }

    std::uint32_t TakeBits(std::uint32_t n) noexcept
    {
        uBitCount -= n;
        return static_cast<std::uint32_t>((uBitBuffer >> uBitCount) & ((std::uint64_t(1) << n) - 1));
    }

    // A token: the phrase of uCode followed, when bExtend, by the byte b.  A
    // literal is the root's (empty) phrase extended.  bNew: its bytes become
    // the dictionary's next phrase.
    struct Token {
        std::uint32_t uCode = 0;
        std::uint8_t b = 0;
        bool bExtend = false;
        bool bNew = false;
    };

    // One field of a token.  Careful: from the stream's bit buffer with the
    // checks at the end of the data.  Otherwise unchecked from the buffer
    // uBuffer of uCount bits (a copy the block decoder keeps in registers),
    // which holds a whole token.
    template <bool bCareful>
    std::uint32_t Field(std::uint32_t n, std::uint64_t uBuffer, std::uint32_t& uCount, bool& bEnd)
    {
        if constexpr (bCareful)
            return ReadBits(n, bEnd);
        uCount -= n;
        return static_cast<std::uint32_t>((uBuffer >> uCount) & ((std::uint64_t(1) << n) - 1));
    }

    // The next token's fields; false at the end of the data.  Without
    // bCareful the bit buffer (uBuffer, uCount) holds TokenBitsMax bits or
    // more and the code width is 12.
    template <bool bCareful>
    bool TokenRead(Token& t, std::uint64_t uBuffer, std::uint32_t& uCount)
    {
        bool bEnd = false;
        std::uint32_t uBit = Field<bCareful>(1, uBuffer, uCount, bEnd);
        if (bEnd)
            return false;
        if (uBit != 0) {
            const std::uint32_t uCode = Field<bCareful>(bCareful ? uCodeWidth : 12, uBuffer, uCount, bEnd);
            if (bEnd)
                return false;
            if (uCode >= uNextCode)
                QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Unexpected table entry empty: %u, %s"), uCode,
                                this->Name().c_str());
            t.uCode = uCode;
            if (uNextCode < QLXWinFile4Tables::Limit) {
                const std::uint32_t uExtension = Field<bCareful>(1, uBuffer, uCount, bEnd);
                if (!bEnd) {
                    if (uExtension != 0)
                        QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Error"));
                    t.b = static_cast<std::uint8_t>(Field<bCareful>(8, uBuffer, uCount, bEnd));
                    if (!bEnd) {
                        t.bExtend = t.bNew = true;
                        return true;
                    }
                }
            }
            // A phrase alone; after the root's code only a literal may follow.
            if (uCode != 0)
                return true;
            uBit = Field<bCareful>(1, uBuffer, uCount, bEnd);
            if (bEnd)
                return false;
            if (uBit != 0)
                QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Problem"));
        }
        t.uCode = 0;
        t.b = static_cast<std::uint8_t>(Field<bCareful>(8, uBuffer, uCount, bEnd));
        t.bExtend = !bEnd;
        return !bEnd;
    }

    // The token's bytes as the last token, and its new phrase.
    void TokenSet(const Token& t) noexcept
    {
        std::uint32_t n = tables.pLength[t.uCode] & LengthMask;
        std::uint8_t* p = tables.pStack;
        if (t.bExtend)
            p[n] = t.b;
        uTokenPos = 0;
        uTokenEnd = n + (t.bExtend ? 1 : 0);
        for (std::uint32_t c = t.uCode; n > 0; c = tables.pParent[c])
            p[--n] = tables.pByte[c];
        if (t.bNew)
            NewDecoded(t.uCode, t.b);
    }

    // The next token's bytes; false (bEof set) at the end of the data.
    bool Decode(bool& bEof)
    {
        BitsFill();
        Token t;
        // A whole token in the buffer is taken without a check per field;
        // near the end of the data every field is checked.
        const bool bToken = uBitCount >= TokenBitsMax && uCodeWidth == 12 ? TokenRead<false>(t, uBitBuffer, uBitCount)
                                                                           : TokenRead<true>(t, uBitBuffer, uBitCount);
        bEof = !bToken;
        if (bToken)
            TokenSet(t);
        return bToken;
    }

    void NewDecoded(std::uint32_t uParent, std::uint8_t b) noexcept
    {
        std::uint32_t c = uNextCode++;
        tables.pByte[c] = b;
        tables.pParent[c] = static_cast<std::uint16_t>(uParent);
        tables.pLength[c] =
            static_cast<std::uint16_t>((tables.pLength[uParent] + 1) | (b == Escape ? HoldsEscape : 0));
    }

    std::uint32_t uCodeWidth = 12;
    // Shared by both directions: an object codes one way between resets.
    std::uint32_t uNextCode = 0;
    std::uint64_t uBitBuffer = 0;
    std::uint32_t uBitCount = 0;
    // The phrase matched so far; 0 (the root) when none.
    std::uint32_t uEncodeCurrent = 0;
    // Reader: the stored bytes read ahead; writer: those not yet passed down.
    std::uint32_t uIoPos = 0, uIoEnd = 0;
    // Reader: the last token's bytes not yet delivered.
    std::uint32_t uTokenPos = 0, uTokenEnd = 0;
    QLXWinFile4Tables tables;
};
