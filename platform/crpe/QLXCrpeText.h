// The texts of the print-engine stand-in's pages are UTF-8.  What fits the
// standard fonts' WinAnsiEncoding (code page 1252) prints with them; any
// other character prints through a TrueType face (QLXCrpeTrueType.h).
#pragma once

#include <string>
#include <string_view>

// The code point at s[i], i moved past it; a byte that starts no valid
// sequence reads as U+FFFD and moves one byte.
char32_t QLXCrpeNext(std::string_view s, size_t& i) noexcept;
// Appends the code point's UTF-8.
void QLXCrpeAppend(std::string& r, char32_t c);
// The code point's WinAnsi byte, -1 when WinAnsiEncoding has none.
int QLXCrpeWinAnsiByte(char32_t c) noexcept;
// The character of a WinAnsi byte.
char32_t QLXCrpeWinAnsiChar(unsigned char b) noexcept;
// True when every character of the text has a WinAnsi byte.
bool QLXCrpeIsWinAnsi(std::string_view s) noexcept;
// The WinAnsi bytes of a text that is all WinAnsi (others as '?').
std::string QLXCrpeToWinAnsi(std::string_view s);
// The UTF-8 of WinAnsi bytes.
std::string QLXCrpeFromWinAnsi(std::string_view s);
// The number of characters of the text.
size_t QLXCrpeLength(std::string_view s) noexcept;
// True when the bytes are valid UTF-8 and hold a byte above 0x7F.
bool QLXCrpeIsUtf8(std::string_view s) noexcept;
