// Texts kept in the program file in scrambled form and restored only when
// shown: the About box's lines and the built-in host-school name.  Each
// character is XORed with a key that moves with its position, so the plain
// text never appears among the program's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/QLXString.h"

namespace qlxscramble {
constexpr uint16_t Key(size_t i) noexcept
{
    return static_cast<uint16_t>(0xA55A ^ ((i * 0x9Du + 0x3Bu) & 0xFFu) ^ ((i * 0x35u) << 8));
}
} // namespace qlxscramble

// A text scrambled at compile time: QLXScrambled s(L"..."), then decode s.vData.
template <size_t N>
struct QLXScrambled {
    uint16_t vData[N] = {};
    static constexpr size_t Size = N;
    consteval explicit QLXScrambled(const wchar_t (&t)[N])
    {
        for (size_t i = 0; i < N; ++i)
            vData[i] = static_cast<uint16_t>(static_cast<uint16_t>(t[i]) ^ qlxscramble::Key(i));
    }
};

class QLXUnscramble {
public:
    static constexpr size_t MaxChars = 256;

    QLXUnscramble() noexcept = default;
    virtual ~QLXUnscramble() = default;

    // A newly allocated text (new[], at most MaxChars characters and the
    // terminator) restored from iCount scrambled units; the caller wipes and frees it.
    wchar_t* Decode(const uint16_t* pScrambled, size_t iCount) const;
    template <size_t N>
    wchar_t* Decode(const QLXScrambled<N>& s) const
    {
        return Decode(s.vData, N);
    }
};
