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
// decoder's walk up the tree ends and never needs more than the 4096-byte
// stack, whatever the input.  The encoder finds a phrase's child for a byte
// in a small hash table.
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

    // Encoder: the child of each phrase for each byte, hashed on (phrase,
    // byte): a slot holds (phrase << 8 | byte) << 12 | child, 0 when empty
    // (code 0 is the root and never anyone's child).  Half full at most, and
    // 32 KB where a row per phrase would take 2 MB the processor's caches
    // cannot keep.
    static constexpr std::uint32_t SlotBits = 13;
    static constexpr std::uint32_t Slots = 1u << SlotBits;
    std::uint32_t* pSlot = nullptr;
    // Decoder: last byte and parent of each phrase.
    std::uint8_t* pByte = nullptr;
    std::uint16_t* pParent = nullptr;
    // The decoder's output stack.
    std::uint8_t* pStack = nullptr;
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
        NewPhrase(0, 0);   // the root, the empty phrase
        uEncodeCurrent = 0;
        uCodeWidth = 12;
        uBitCount = 0;
        uBitBuffer = 0;
        iDecodeTop = -1;
    }

    void WriteByte(std::uint8_t b)
    {
        const std::uint32_t uKey = (uEncodeCurrent << 8) | b;
        std::uint32_t i = (uKey * 2654435761u) >> (32 - QLXWinFile4Tables::SlotBits);
        for (std::uint32_t e; (e = tables.pSlot[i]) != 0; i = (i + 1) & (QLXWinFile4Tables::Slots - 1)) {
            if ((e >> 12) == uKey) {
                uEncodeCurrent = e & 0xFFF;
                return;
            }
        }
        // 1, code, 0, byte in one go: at most 7 bits wait, so 29 fit.
        WriteBits((1u << (uCodeWidth + 9)) | (uEncodeCurrent << 9) | b, uCodeWidth + 10);
        if (uNextCode < QLXWinFile4Tables::Limit) {
            tables.pSlot[i] = (uKey << 12) | uNextCode;
            NewPhrase(uEncodeCurrent, b);
        }
        uEncodeCurrent = 0;
    }

    std::uint8_t ReadByte(bool& bEof)
    {
        if (iDecodeTop >= 0) {
            bEof = false;
            return tables.pStack[iDecodeTop--];
        }
        return ReadToken(bEof);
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
        }
        Below::Flush();
    }

    void WriteBits(std::uint32_t v, std::uint32_t n)
    {
        if (n + uBitCount > 32)
            QLXWinFileThrow(TEXT("QLXWinFile4::WriteBits()"), TEXT("Bit Overflow: %d, %d"), n, uBitCount);
        uBitBuffer = n < 32 ? (uBitBuffer << n) | v : v;
        uBitCount += n;
        while (uBitCount > 7) {
            uBitCount -= 8;
            Below::WriteByte(static_cast<std::uint8_t>(uBitBuffer >> uBitCount));
        }
    }

    std::uint32_t ReadBits(std::uint32_t n, bool& bEof)
    {
        if (n > 32)
            QLXWinFileThrow(TEXT("QLXWinFile4::ReadBits()"), TEXT("Attempt to read too many bits: %d"), n);
        bool bEnd = false;
        while (uBitCount < n) {
            if (uBitCount + 8 > 32)
                QLXWinFileThrow(TEXT("QLXWinFile4::ReadBits()"), TEXT("Bit Overflow: %u"), uBitCount);
            std::uint8_t b = Below::ReadByte(bEnd);
            if (bEnd)
                break;
            uBitBuffer = (uBitBuffer << 8) | b;
            uBitCount += 8;
        }
        if (uBitCount < n) {
            // The zero bits that complete the last byte are no token.
            if (uBitCount < 8) {
                bEof = true;
                return 0;
            }
            QLXWinFileThrow(TEXT("QLXWinFile4::ReadBits()"), TEXT("Bit Alignment Error: %u"), uBitCount);
        }
        uBitCount -= n;
        bEof = false;
        std::uint32_t uMask = n < 32 ? (1u << n) - 1 : 0xFFFFFFFFu;
        return (uBitBuffer >> uBitCount) & uMask;
    }

private:
    void NewPhrase(std::uint32_t uParent, std::uint8_t b) noexcept
    {
        std::uint32_t c = uNextCode++;
        tables.pByte[c] = b;
        tables.pParent[c] = static_cast<std::uint16_t>(uParent);
    }

    void Push(std::uint8_t b) noexcept { tables.pStack[++iDecodeTop] = b; }

    // The longest token (1 + code + 0 + byte) with the code width of 12.
    static constexpr std::uint32_t TokenBitsMax = 22;

    // Tops the bit buffer up to more than 24 bits while stored bytes last.
    void BitsFill()
    {
        while (uBitCount <= 24) {
            bool bEnd = false;
            std::uint8_t b = Below::ReadByte(bEnd);
            if (bEnd)
                return;
            uBitBuffer = (uBitBuffer << 8) | b;
            uBitCount += 8;
        }
    }

    std::uint32_t TakeBits(std::uint32_t n) noexcept
    {
        uBitCount -= n;
        return (uBitBuffer >> uBitCount) & ((1u << n) - 1);
    }

    std::uint8_t ReadToken(bool& bEof)
    {
        BitsFill();
        // A whole token is in the buffer: taken without a check per field.
        // Near the end of the data the careful path below decides.
        if (uBitCount >= TokenBitsMax && uCodeWidth == 12) {
            if (TakeBits(1) == 0) {
                bEof = false;
                return static_cast<std::uint8_t>(TakeBits(8));
            }
            const std::uint32_t uCode = TakeBits(12);
            if (uCode >= uNextCode)
                QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Unexpected table entry empty: %u, %s"), uCode,
                                this->Name().c_str());
            if (uNextCode < QLXWinFile4Tables::Limit) {
                if (TakeBits(1) != 0)
                    QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Error"));
                auto b = static_cast<std::uint8_t>(TakeBits(8));
                Push(b);
                NewDecoded(uCode, b);
            }
            for (std::uint32_t c = uCode; c != 0; c = tables.pParent[c])
                Push(tables.pByte[c]);
            if (iDecodeTop >= 0) {
                bEof = false;
                return tables.pStack[iDecodeTop--];
            }
            // Code 0 without extension: only a literal may follow.
            std::uint32_t uBit = ReadBits(1, bEof);
            if (bEof)
                return 0;
            if (uBit != 0)
                QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Problem"));
            return static_cast<std::uint8_t>(ReadBits(8, bEof));
        }
        return ReadTokenCareful(bEof);
    }

    std::uint8_t ReadTokenCareful(bool& bEof)
    {
        std::uint32_t uBit = ReadBits(1, bEof);
        if (bEof)
            return 0;
        if (uBit == 0)
            return static_cast<std::uint8_t>(ReadBits(8, bEof));
        std::uint32_t uCode = ReadBits(uCodeWidth, bEof);
        if (bEof)
            return 0;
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
                    Push(b);
                    NewDecoded(uCode, b);
                }
            }
        }
        // Pushed last byte first, so the stack delivers the phrase in order.
        for (std::uint32_t c = uCode; c != 0; c = tables.pParent[c])
            Push(tables.pByte[c]);
        if (iDecodeTop < 0) {
            // Code 0 without extension: only a literal may follow.
            uBit = ReadBits(1, bEof);
            if (bEof)
                return 0;
            if (uBit != 0)
                QLXWinFileThrow(TEXT("QLXWinFile4::ReadByte()"), TEXT("Format Problem"));
            return static_cast<std::uint8_t>(ReadBits(8, bEof));
        }
        bEof = false;
        return tables.pStack[iDecodeTop--];
    }

    void NewDecoded(std::uint32_t uParent, std::uint8_t b) noexcept
    {
        std::uint32_t c = uNextCode++;
        tables.pByte[c] = b;
        tables.pParent[c] = static_cast<std::uint16_t>(uParent);
    }

    std::uint32_t uCodeWidth = 12;
    // Shared by both directions: an object codes one way between resets.
    std::uint32_t uNextCode = 0;
    std::uint32_t uBitBuffer = 0;
    std::uint32_t uBitCount = 0;
    // The phrase matched so far; 0 (the root) when none.
    std::uint32_t uEncodeCurrent = 0;
    std::int32_t iDecodeTop = -1;
    QLXWinFile4Tables tables;
};
