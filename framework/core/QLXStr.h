// Small text operations shared by the whole program, and the conversions
// between UTF-16 and 8-bit text in the system's ANSI code page.
//
// The QLXStr family works on text of the build's character type.  The
// conversions keep their explicit widths: every call into an 8-bit interface
// goes through them.
#pragma once

#include <set>
#include <string_view>

#include "framework/core/QLXString.h"

using QLXStringView = std::basic_string_view<TCHAR>;

// Conversions.  Arrays returned are allocated with the C library's allocator
// and always terminated; free them with QLXFree.  A length of -1 takes the
// text up to its terminator.
wchar_t* QLXStringANSIToUnicode(const char* pText, int iLength);
// Characters without an ANSI form become the code page's default character
// ('?'): no look-alike substitution.
char* QLXStringUnicodeToANSI(const wchar_t* pText, int iLength);
void QLXFree(void* p) noexcept;

std::wstring QLXStringFromANSI(const char* pText);
std::wstring QLXStringFromANSI(const std::string& sText);
std::string QLXStringToANSI(const wchar_t* pText);
std::string QLXStringToANSI(const std::wstring& wText);

// Between the build's character type and UTF-16 (a copy when they are the same).
std::wstring QLXStringToW(QLXStringView tText);
// The same for a terminated text; null is the empty text.
std::wstring QLXStringToW(const TCHAR* pText);
QLXString QLXStringFromW(const std::wstring& wText);

// Case, in place, by the system's case mapping (either width in either build).
void QLXStringToLower(TCHAR* pText) noexcept;
void QLXStringLower(QLXStringA& tText) noexcept;
void QLXStringLower(QLXStringW& tText) noexcept;
// A lowered copy.
template <class Text>
Text QLXStringLowered(Text tText)
{
    QLXStringLower(tText);
    return tText;
}

// The characters that part the words of a command or script line: space,
// tab, carriage return, line feed, vertical tab and form feed.  (The blanks
// of a typed value are QLXStr::IsSpace's.)
constexpr bool QLXCharIsBlank(unsigned c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
// The digits 0 to 9 and only these: what the number conversions read.
constexpr bool QLXCharIsDigit(unsigned c) noexcept
{
    return c >= '0' && c <= '9';
}
void QLXStringUpper(QLXString& tText) noexcept;

// Remove leading or trailing space characters (32 only), in place.
void QLXStrTrimLeadingSpaces(TCHAR* pText) noexcept;
void QLXStrTrimTrailingSpaces(TCHAR* pText) noexcept;

// 8-bit length within a bound.
size_t QLXStrLenA(const char* pText, size_t iMax) noexcept;
// The one bounded copy: at most iRoom - 1 characters, always terminated (nothing
// when iRoom is 0); a null source copies the empty text.
void QLXStrCopy(char* pTarget, size_t iRoom, const char* pSource) noexcept;
void QLXStrCopy(wchar_t* pTarget, size_t iRoom, const wchar_t* pSource) noexcept;
// The one heap copy of a text: new[], freed with delete[]; null copies the empty text.
TCHAR* QLXStrDup(const TCHAR* pText);

// Blanks are tab, space and no-break space (160), and only these; digits are
// 0 to 9, which is what a conversion after the test reads.  Every other
// character test classifies the character as UTF-16 (an 8-bit character is
// read through the ANSI code page first), so both builds give one answer.
class QLXStr {
public:
    virtual ~QLXStr();

    static bool IsSpace(TCHAR c) noexcept;

    static void Trim(QLXString& tText);
    static QLXString TrimLeft(QLXStringView tText);
    static QLXString TrimRight(QLXStringView tText);

    static bool IsDigits(QLXStringView tText) noexcept;
    static void SkipSpace(QLXStringView tText, size_t& iPos) noexcept;
    static QLXString NextToken(QLXStringView tText, size_t& iPos);
    static QLXString Replace(const QLXString& tText, QLXStringView tSearch, QLXStringView tReplacement);

    // Tokens and joins.
    static QLXStrings Tokens(QLXStringView tText);
    static QLXString Join(const QLXStrings& vTokens);
    static QLXString Join(const QLXStrings& vTokens, size_t iCount);
    static QLXString JoinFrom(const QLXStrings& vTokens, size_t iFirst);
    static QLXString JoinSet(const std::set<QLXString>& sTexts);

    // Required prefix or suffix, compared without regard to case.
    static QLXString PrefixRemove(const QLXString& tText, QLXStringView tPrefix);
    static bool PrefixRemoveIf(QLXString& tText, QLXStringView tPrefix);
    static QLXString SuffixRemove(const QLXString& tText, QLXStringView tSuffix);
    static bool SuffixRemoveIf(QLXString& tText, QLXStringView tSuffix);

    static int HexDigit(TCHAR c);
    static QLXString Hex(unsigned long long uValue, size_t iMinWidth);

    // Shapes of a text.
    static bool IsDecimal(QLXStringView tText) noexcept;         // 12.5
    static bool IsPercent(QLXStringView tText) noexcept;         // 12%
    static bool IsDigitsLetter(QLXStringView tText) noexcept;    // 12a
    static bool IsLetterDigits(QLXStringView tText) noexcept;    // a12
    static bool IsFraction(QLXStringView tText) noexcept;        // 1/2
    static bool IsLetter(QLXStringView tText) noexcept;          // a
    static bool IsPrefixDigitsSuffix(QLXStringView tText, QLXStringView tPrefix, QLXStringView tSuffix) noexcept;
    static bool HasSpace(QLXStringView tText) noexcept;
    // True when something other than terminators follows the first terminator within cch characters.
    static bool HasTextAfterTerminator(const TCHAR* pBuffer, size_t cch) noexcept;
};
