/*
 * Restores a scrambled text by XORing each unit with its position's key, ending at the first zero
 * produced, iCount or MaxChars.
 */
#include "framework/core/QLXUnscramble.h"

wchar_t* QLXUnscramble::Decode(const uint16_t* pScrambled, size_t iCount) const
{
    wchar_t* p = new wchar_t[MaxChars + 1];
    size_t n = 0;
    for (; pScrambled != nullptr && n < iCount && n < MaxChars; ++n) {
        const wchar_t c = static_cast<wchar_t>(pScrambled[n] ^ qlxscramble::Key(n));
        if (c == 0)
            break;
        p[n] = c;
    }
    p[n] = 0;
    return p;
}
