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
// sooner, so a damaged stream fails where reading byte by byte would.  The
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
    // Decoder: last byte, parent and length of each phrase.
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

    // The phrase of uCode, then b when bExtend, as the token's bytes.
    void TokenSet(std::uint32_t uCode, bool bExtend, std::uint8_t b) noexcept
    {
        std::uint32_t n = tables.pLength[uCode];
        std::uint8_t* p = tables.pStack;
        if (bExtend)
            p[n] = b;
        uTokenPos = 0;
        uTokenEnd = n + (bExtend ? 1 : 0);
        for (std::uint32_t c = uCode; n > 0; c = tables.pParent[c])
            p[--n] = tables.pByte[c];
    }

    void TokenLiteral(std::uint8_t b) noexcept
    {
        tables.pStack[0] = b;
        uTokenPos = 0;
        uTokenEnd = 1;
    }

    // The next token's bytes; false (bEof set) at the end of the data.
    bool Decode(bool& bEof)
    {
        BitsFill();
        // A whole token is in the buffer: taken without a check per field.
        // Near the end of the data the careful path below decides.
        if (uBitCount < TokenBitsMax || uCodeWidth != 12)
            return DecodeCareful(bEof);
        if (TakeBits(1) == 0) {
            TokenLiteral(static_cast<std::uint8_t>(TakeBits(8)));
            return true;
        }
        const std::uint32_t uCode = TakeBits(12);
        if (uCode >= uNextCode)
            QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Unexpected table entry empty: %u, %s"), uCode,
                            this->Name().c_str());
        if (uNextCode < QLXWinFile4Tables::Limit) {
            if (TakeBits(1) != 0)
                QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Error"));
            const auto b = static_cast<std::uint8_t>(TakeBits(8));
            TokenSet(uCode, true, b);
            NewDecoded(uCode, b);
            return true;
        }
        if (uCode != 0) {
            TokenSet(uCode, false, 0);
            return true;
        }
        return LiteralAfterRoot(bEof);
    }

    bool DecodeCareful(bool& bEof)
    {
        std::uint32_t uBit = ReadBits(1, bEof);
        if (bEof)
            return false;
        if (uBit == 0) {
            const auto b = static_cast<std::uint8_t>(ReadBits(8, bEof));
            if (bEof)
                return false;
            TokenLiteral(b);
            return true;
        }
        std::uint32_t uCode = ReadBits(uCodeWidth, bEof);
        if (bEof)
            return false;
        if (uCode >= uNextCode)
            QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Unexpected table entry empty: %u, %s"), uCode,
                            this->Name().c_str());
        if (uNextCode < QLXWinFile4Tables::Limit) {
            std::uint32_t uExtension = ReadBits(1, bEof);
            if (!bEof) {
                if (uExtension != 0)
                    QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Error"));
                auto b = static_cast<std::uint8_t>(ReadBits(8, bEof));
                if (!bEof) {
                    TokenSet(uCode, true, b);
                    NewDecoded(uCode, b);
                    return true;
                }
            }
        }
        if (uCode != 0) {
            TokenSet(uCode, false, 0);
            return true;
        }
        return LiteralAfterRoot(bEof);
    }

    // Code 0 without extension: only a literal may follow.
    bool LiteralAfterRoot(bool& bEof)
    {
        std::uint32_t uBit = ReadBits(1, bEof);
        if (bEof)
            return false;
        if (uBit != 0)
            QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Problem"));
        const auto b = static_cast<std::uint8_t>(ReadBits(8, bEof));
        if (bEof)
            return false;
        TokenLiteral(b);
        return true;
    }

    void NewDecoded(std::uint32_t uParent, std::uint8_t b) noexcept
    {
        std::uint32_t c = uNextCode++;
        tables.pByte[c] = b;
        tables.pParent[c] = static_cast<std::uint16_t>(uParent);
        tables.pLength[c] = static_cast<std::uint16_t>(tables.pLength[uParent] + 1);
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
