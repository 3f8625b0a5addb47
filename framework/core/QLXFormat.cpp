/*
 * Formats text through the C runtime, either into a caller's buffer or into a string that grows up
 * to a limit, and cuts what does not fit. The "..." functions only open a va_list and pass it to
 * the VW and VA forms, which select the wide or narrow runtime call for the shared templates.
 */
#include "framework/core/QLXFormat.h"

#include <cstdio>
#include <cwchar>

namespace {

// msvcrt returns -1 (and leaves the buffer unterminated) when the output does
// not fit; we cut at the room and terminate.
template <class C, class F>
size_t FormatInto(C* pBuffer, size_t cch, const C* pFormat, va_list args, F vsn) noexcept
{
    if (pBuffer == nullptr || cch == 0)
        return 0;
    if (pFormat == nullptr) {
        pBuffer[0] = 0;
        return 0;
    }
    va_list copy;
    // A va_list is used up by one formatting call; the copy leaves the caller's intact.
    va_copy(copy, args);
    // One place is held back for the terminator: "12/31/24" in a buffer of 9 fills the 8 places
    // offered, returns 8, and the zero goes to index 8.
    int r = vsn(pBuffer, cch - 1, pFormat, copy);
    va_end(copy);
    size_t n = (r < 0 || static_cast<size_t>(r) >= cch) ? cch - 1 : static_cast<size_t>(r);
    pBuffer[n] = 0;
    return n;
}

template <class C, class F>
std::basic_string<C> FormatString(size_t iMaxChars, const C* pFormat, va_list args, F vsn)
{
    // Try a small buffer first; grow only up to the limit.
    size_t room = iMaxChars + 1 < 512 ? iMaxChars + 1 : 512;
    for (;;) {
        std::basic_string<C> s(room, C(0));
        va_list copy;
        // Each round needs its own copy, since the arguments are read again from the start.
        va_copy(copy, args);
        int r = vsn(s.data(), room - 1, pFormat, copy);
        va_end(copy);
        if (r >= 0 && static_cast<size_t>(r) < room) {
            s.resize(static_cast<size_t>(r));
            return s;
        }
        // No more room is allowed, so the text is cut at iMaxChars.
        if (room >= iMaxChars + 1) {
            s.resize(iMaxChars);
            return s;
        }
        // For a limit of 4095 the room goes 512, 2048, 4096.
        room = room * 4 < iMaxChars + 1 ? room * 4 : iMaxChars + 1;
    }
}

int WideVsn(wchar_t* b, size_t n, const wchar_t* f, va_list a) { return _vsnwprintf(b, n, f, a); }
int NarrowVsn(char* b, size_t n, const char* f, va_list a) { return _vsnprintf(b, n, f, a); }

} // namespace

size_t QLXFormatVW(wchar_t* pBuffer, size_t cch, const wchar_t* pFormat, va_list args) noexcept
{
    return FormatInto(pBuffer, cch, pFormat, args, WideVsn);
}

size_t QLXFormatVA(char* pBuffer, size_t cch, const char* pFormat, va_list args) noexcept
{
    return FormatInto(pBuffer, cch, pFormat, args, NarrowVsn);
}

size_t QLXFormatW(wchar_t* pBuffer, size_t cch, const wchar_t* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    size_t n = QLXFormatVW(pBuffer, cch, pFormat, args);
    va_end(args);
    return n;
}

size_t QLXFormatA(char* pBuffer, size_t cch, const char* pFormat, ...) noexcept
{
    va_list args;
    va_start(args, pFormat);
    size_t n = QLXFormatVA(pBuffer, cch, pFormat, args);
    va_end(args);
    return n;
}

std::wstring QLXStringFormatVW(size_t iMaxChars, const wchar_t* pFormat, va_list args)
{
    if (pFormat == nullptr)
        return std::wstring();
    // Unlike the buffer forms this may throw when memory runs out; QLXError::Set catches that.
    return FormatString(iMaxChars, pFormat, args, WideVsn);
}

std::string QLXStringFormatVA(size_t iMaxChars, const char* pFormat, va_list args)
{
    if (pFormat == nullptr)
        return std::string();
    return FormatString(iMaxChars, pFormat, args, NarrowVsn);
}

std::wstring QLXStringFormatW(size_t iMaxChars, const wchar_t* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    std::wstring s = QLXStringFormatVW(iMaxChars, pFormat, args);
    va_end(args);
    return s;
}

std::string QLXStringFormatA(size_t iMaxChars, const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    std::string s = QLXStringFormatVA(iMaxChars, pFormat, args);
    va_end(args);
    return s;
}
