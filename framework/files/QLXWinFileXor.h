// The two lowest layers of the compressed stream: a repeating key text and a
// chain through the previous stored byte.  They scramble the coder's bytes so
// that the stored form is not a fixed function of them; they are no secret
// and protect nothing.
//
// Each layer is a class template over the sink (QLXWinFileSerial or
// QLXWinMemSerial), which is a virtual base of the whole stack.  A layer calls
// the one below it by its qualified name, so inside the stack every call is
// direct; only the top layer's operations are reached virtually.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>

// The key texts are part of the stored formats: a stream written with one
// text reads back only with the same one.  Every program that reads or writes
// course files uses the first, the update check's request and reply the second.
inline constexpr wchar_t QLXWinFileKeyCourse[] = L"Kvr";
inline constexpr wchar_t QLXWinFileKeyUpdate[] = L"Jdx";

// Directly above the sink: each stored byte is combined with the one stored
// before it, so a stream can only be read from its first byte.
template <class Sink>
class QLXWinFileXorChain : public virtual Sink {
public:
    QLXWinFileXorChain() noexcept = default;
    virtual ~QLXWinFileXorChain() = default;

    void WriteByte(std::uint8_t x)
    {
        std::uint8_t s = static_cast<std::uint8_t>(x ^ uPrevious);
        uPrevious = s;
        Sink::WriteByte(s);
    }

    std::uint8_t ReadByte(bool& bEof)
    {
        std::uint8_t s = Sink::ReadByte(bEof);
        std::uint8_t x = static_cast<std::uint8_t>(s ^ uPrevious);
        uPrevious = s;
        return x;
    }

    // Up to n bytes in one go, as n calls of ReadByte before the end.
    std::uint32_t ReadRaw(std::uint8_t* p, std::uint32_t n)
    {
        static_assert(std::endian::native == std::endian::little);
        n = Sink::ReadRaw(p, n);
        std::uint8_t uPrev = uPrevious;
        std::uint32_t i = 0;
        // Eight bytes at a time, each combined with the stored byte before it.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, sizeof(w));
            const std::uint64_t x = w ^ ((w << 8) | uPrev);
            std::memcpy(p + i, &x, sizeof(x));
            uPrev = static_cast<std::uint8_t>(w >> 56);
        }
        for (; i < n; ++i) {
            const std::uint8_t s = p[i];
            p[i] = static_cast<std::uint8_t>(s ^ uPrev);
            uPrev = s;
        }
        uPrevious = uPrev;
        return n;
    }

    // n bytes as n calls of WriteByte; p is scrambled in place.
    void WriteRaw(std::uint8_t* p, std::uint32_t n)
    {
        std::uint8_t uPrev = uPrevious;
        for (std::uint32_t i = 0; i < n; ++i)
            uPrev = p[i] = static_cast<std::uint8_t>(p[i] ^ uPrev);
        uPrevious = uPrev;
        Sink::WriteRaw(p, n);
    }

    void Flush() { Sink::Flush(); }

    void Reset()
    {
        Sink::Reset();
        uPrevious = 0;
    }

private:
    std::uint8_t uPrevious = 0;
};

// Above the chain: each byte is combined with the low byte of the next
// character of the owner's key text, repeating from the first stored byte.
template <class Sink>
class QLXWinFileXorKey : public QLXWinFileXorChain<Sink> {
    using Below = QLXWinFileXorChain<Sink>;

public:
    QLXWinFileXorKey() noexcept = default;
    virtual ~QLXWinFileXorKey() = default;

    // The text is not copied: the owner keeps it alive (the constants above
    // live for the whole program).  Set after every open of the sink.
    void KeySet(const wchar_t* pText) noexcept
    {
        pKey = pText;
        uKeyLength = pText != nullptr ? static_cast<std::uint32_t>(std::wcslen(pText)) : 0;
        uKeyPeriod = uKeyLength <= KeyWordsMax ? 8 * uKeyLength : 0;
        for (std::uint32_t i = 0; uKeyPeriod != 0 && i < uKeyPeriod + 8; ++i)
            aKeyBytes[i] = static_cast<std::uint8_t>(pKey[i % uKeyLength] & 0xFF);
    }

    void WriteByte(std::uint8_t x)
    {
        Below::WriteByte(static_cast<std::uint8_t>(x ^ NextKey()));
    }

    // The key advances also at the end of the data, like the writer's would.
    std::uint8_t ReadByte(bool& bEof)
    {
        std::uint8_t y = Below::ReadByte(bEof);
        return static_cast<std::uint8_t>(y ^ NextKey());
    }

    // Up to n bytes in one go, as n calls of ReadByte before the end.
    std::uint32_t ReadRaw(std::uint8_t* p, std::uint32_t n)
    {
        n = Below::ReadRaw(p, n);
        KeyApply(p, n);
        return n;
    }

    // n bytes as n calls of WriteByte; p is scrambled in place.
    void WriteRaw(std::uint8_t* p, std::uint32_t n)
    {
        KeyApply(p, n);
        Below::WriteRaw(p, n);
    }

    void Flush() { Below::Flush(); }

    void Reset()
    {
        Below::Reset();
        uKeyIndex = 0;
    }

private:
    void KeyApply(std::uint8_t* p, std::uint32_t n) noexcept
    {
        if (uKeyLength == 0)
            return;
        std::uint32_t k = uKeyIndex;
        std::uint32_t i = 0;
        // Eight bytes at a time from the key repeated over eight of its
        // lengths, which a step of eight bytes never leaves.
        if (uKeyPeriod != 0 && n >= 8) {
            for (; i + 8 <= n; i += 8) {
                std::uint64_t w, x;
                std::memcpy(&w, p + i, sizeof(w));
                std::memcpy(&x, aKeyBytes + k, sizeof(x));
                w ^= x;
                std::memcpy(p + i, &w, sizeof(w));
                k += 8;
                if (k >= uKeyPeriod)
                    k -= uKeyPeriod;
            }
            k %= uKeyLength;
        }
        for (; i < n; ++i) {
            p[i] = static_cast<std::uint8_t>(p[i] ^ (pKey[k] & 0xFF));
            if (++k >= uKeyLength)
                k = 0;
        }
        uKeyIndex = k;
    }

    std::uint8_t NextKey() noexcept
    {
        // An empty (or unset) text leaves the bytes as they are.
        if (uKeyLength == 0)
            return 0;
        std::uint8_t k = static_cast<std::uint8_t>(pKey[uKeyIndex] & 0xFF);
        if (++uKeyIndex >= uKeyLength)
            uKeyIndex = 0;
        return k;
    }

    const wchar_t* pKey = nullptr;
    std::uint32_t uKeyLength = 0;
    std::uint32_t uKeyIndex = 0;
    // The key's low bytes repeated over uKeyPeriod (eight lengths) and eight
    // more; a period of 0: the key is too long for them.
    static constexpr std::uint32_t KeyWordsMax = 16;
    std::uint32_t uKeyPeriod = 0;
    std::uint8_t aKeyBytes[8 * KeyWordsMax + 8] = {};
};
