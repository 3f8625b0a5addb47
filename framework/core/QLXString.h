// Text types of the framework.
//
// The framework is written with the build's character type: TCHAR is
// wchar_t in the main programs (UNICODE) and char in the conduit and its
// installer.  Course-file layouts use 16-bit characters whatever the mode.
#pragma once

#include <windows.h>
#include <tchar.h>
#include <string>
#include <vector>

using QLXString = std::basic_string<TCHAR>;
using QLXStringW = std::wstring;
using QLXStringA = std::string;
using QLXStrings = std::vector<QLXString>;

// Where a UTF-16 text cut to n units ends: n, or one less when the last
// unit kept is the first half of a surrogate pair (the pair goes whole).
constexpr size_t QLXStrPairCut(const wchar_t* p, size_t n) noexcept
{
    return n > 0 && p[n - 1] >= 0xD800 && p[n - 1] < 0xDC00 ? n - 1 : n;
}

// Number of elements of a fixed array.
template <class T, size_t N>
constexpr size_t QLXCount(const T (&)[N]) noexcept { return N; }
