/*
 * Decodes and encodes UTF-8 and maps code points to and from WinAnsi bytes. QLXCrpeNext is the
 * single decoder: the text functions below walk a string by passing it their index, which it moves
 * forward by at least one byte, so their loops end on malformed input too. Its result goes to
 * QLXCrpeWinAnsiByte for the checks and the conversion to WinAnsi; the way back runs through
 * QLXCrpeWinAnsiChar and QLXCrpeAppend. No state is kept between calls.
 */
#include "platform/crpe/QLXCrpeText.h"

namespace {

// The characters of WinAnsi bytes 0x80 to 0x9F (0: no character there).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// The caller must make sure that i < s.size(), since s[i] is read without a check.
char32_t QLXCrpeNext(std::string_view s, size_t& i) noexcept
{
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    size_t n = 0;
    char32_t c = 0;
    // The smallest code point that needs this many bytes; a smaller result is an overlong form,
    // such as E0 80 80 for 0, and is refused below.
    char32_t cMin = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 1;
        c = b & 0x1F;
        cMin = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 2;
        c = b & 0x0F;
        cMin = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 3;
        c = b & 0x07;
        cMin = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte would be s[i + n]. With E2 82 at the end of a text, i = 0, n = 2
    // and the size is 2, so E2 reads as U+FFFD.
    if (i + n >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k <= n; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // E2 82 AC gives 0x02, then 0x82, then 0x20AC.
        c = (c << 6) | (t & 0x3F);
    }
    // Surrogates and values past U+10FFFF are no characters, even when their bytes are well
    // formed.
    if (c < cMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += n + 1;
    return c;
}

void QLXCrpeAppend(std::string& r, char32_t c)
{
    if (c < 0x80) {
        r += static_cast<char>(c);
    } else if (c < 0x800) {
        r += static_cast<char>(0xC0 | (c >> 6));
        r += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        r += static_cast<char>(0xE0 | (c >> 12));
        r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (c >> 18));
        r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int QLXCrpeWinAnsiByte(char32_t c) noexcept
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // Code points 0x80 to 0x9F get here too and find no entry, because those bytes stand for other
    // characters: U+20AC gives byte 0x80, U+0080 gives -1.
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] != 0 && kHigh[k] == c)
            return 0x80 + k;
    return -1;
}

char32_t QLXCrpeWinAnsiChar(unsigned char b) noexcept
{
    if (b >= 0x80 && b < 0xA0)
        return kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : 0xFFFD;
    return b;
}

bool QLXCrpeIsWinAnsi(std::string_view s) noexcept
{
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const char32_t c = QLXCrpeNext(s, i);
        // A malformed byte decodes to U+FFFD, which has no WinAnsi byte, so broken UTF-8 also
        // answers false.
        if (QLXCrpeWinAnsiByte(c) < 0)
            return false;
    }
    return true;
}

std::string QLXCrpeToWinAnsi(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            r += s[i++];
            continue;
        }
        const int b = QLXCrpeWinAnsiByte(QLXCrpeNext(s, i));
        r += static_cast<char>(b >= 0 ? b : '?');
    }
    return r;
}

std::string QLXCrpeFromWinAnsi(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (unsigned char b : s)
        QLXCrpeAppend(r, QLXCrpeWinAnsiChar(b));
    return r;
}

size_t QLXCrpeLength(std::string_view s) noexcept
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n)
        QLXCrpeNext(s, i);
    return n;
}

bool QLXCrpeIsUtf8(std::string_view s) noexcept
{
    bool bHigh = false;
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        bHigh = true;
        const size_t iStart = i;
        const char32_t c = QLXCrpeNext(s, i);
        // A replacement character read from one byte marks an invalid sequence.
        if (c == 0xFFFD && i == iStart + 1)
            return false;
    }
    return bHigh;
}
