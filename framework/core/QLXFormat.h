// The one formatting helper of the program.
//
// Formats have the Microsoft printf meaning: %s is text of the function's own
// character width, %S the other width, %I64d a 64-bit integer, %c a character
// of the function's width.  mingw-w64 maps swprintf's %s to narrow text in C++
// mode, so everything goes through msvcrt's _vsnwprintf/_vsnprintf here.
//
// Every form is bounded and always terminates its output; a result longer
// than the room is cut.
#pragma once

#include <cstdarg>
#include "framework/core/QLXString.h"

// Into a caller's buffer of cch characters (cch >= 1). Returns the length written.
size_t QLXFormatVW(wchar_t* pBuffer, size_t cch, const wchar_t* pFormat, va_list args) noexcept;
size_t QLXFormatVA(char* pBuffer, size_t cch, const char* pFormat, va_list args) noexcept;
size_t QLXFormatW(wchar_t* pBuffer, size_t cch, const wchar_t* pFormat, ...) noexcept;
size_t QLXFormatA(char* pBuffer, size_t cch, const char* pFormat, ...) noexcept;

// Into a string of at most iMaxChars characters.
std::wstring QLXStringFormatVW(size_t iMaxChars, const wchar_t* pFormat, va_list args);
std::string QLXStringFormatVA(size_t iMaxChars, const char* pFormat, va_list args);
std::wstring QLXStringFormatW(size_t iMaxChars, const wchar_t* pFormat, ...);
std::string QLXStringFormatA(size_t iMaxChars, const char* pFormat, ...);

#ifdef UNICODE
#define QLXFormatV QLXFormatVW
#define QLXFormat QLXFormatW
#define QLXStringFormatV QLXStringFormatVW
#define QLXStringFormat QLXStringFormatW
#else
#define QLXFormatV QLXFormatVA
#define QLXFormat QLXFormatA
#define QLXStringFormatV QLXStringFormatVA
#define QLXStringFormat QLXStringFormatA
#endif
