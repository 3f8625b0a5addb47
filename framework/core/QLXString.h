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

// Number of elements of a fixed array.
template <class T, size_t N>
constexpr size_t QLXCount(const T (&)[N]) noexcept { return N; }
