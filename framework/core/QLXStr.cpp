/*
 * Converts text between UTF-16 and the ANSI code page, and trims, splits, joins and tests text.
 * The two array conversions do the real work; the overloads that return strings copy their result
 * and free the array, also when the copy throws. Trimming and tokenising rest on IsSpace, with the
 * reading position held by the caller in iPos. The shape tests measure runs of digits with Digits
 * and compare the lengths with the size of the text, so that nothing unexpected can stand before,
 * between or after the parts.
 */
#include "framework/core/QLXStr.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "framework/core/QLXError.h"

namespace {

// Best-fit look-alikes (a full-width solidus turning into '\') would let a
// converted text mean something else than it says; the code page's default
// character is the honest answer.  UTF-8 as the ANSI code page takes no flags.
DWORD ToANSIFlags() noexcept
{
    // For these two code pages WideCharToMultiByte rejects the flag with an error, so every
    // conversion would fail.
    UINT cp = ::GetACP();
    return cp == CP_UTF8 || cp == 54936 ? 0 : WC_NO_BEST_FIT_CHARS;
}

// The character tests classify UTF-16: an 8-bit character is first read
// through the ANSI code page, so both builds answer alike for the same
// character (\xE9 is the letter \u00e9 on a Western code page, as it is wide).
// A byte that is no character of its own there (a lead byte) is none of them.
inline wchar_t WideChar(TCHAR c) noexcept
{
#ifdef UNICODE
    return c;
#else
    // Without the cast a signed char such as \xE9 would be negative and pass the test for ASCII
    // below.
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80)
        return static_cast<wchar_t>(b);
    wchar_t w = 0;
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &w, 1) != 1)
        return 0;
    return w;
#endif
}

inline bool IsAlpha(TCHAR c) noexcept
{
    return std::iswalpha(static_cast<wint_t>(WideChar(c))) != 0;
}

// Length of the run of digits starting at iPos.
size_t Digits(QLXStringView t, size_t iPos) noexcept
{
    // A position at the end gives 0 without reading the text; the shape tests rely on this for
    // input like "12.".
    size_t n = 0;
    while (iPos + n < t.size() && QLXCharIsDigit(static_cast<std::make_unsigned_t<TCHAR>>(t[iPos + n])))
        ++n;
    return n;
}

bool EqualNoCase(QLXStringView a, QLXStringView b)
{
    // The lowering works in place and keeps the length, so texts of different sizes cannot become
    // equal. The copies below leave the caller's texts untouched.
    if (a.size() != b.size())
        return false;
    QLXString la(a), lb(b);
    QLXStringLower(la);
    QLXStringLower(lb);
    return la == lb;
}

} // namespace

wchar_t* QLXStringANSIToUnicode(const char* pText, int iLength)
{
    static const TCHAR* const kLocation = TEXT("qlxapp:QLXStringANSIToUnicode()");
    // The system call treats a length of 0 as an error, so the empty text is made here. The caller
    // still gets an array to free.
    if (pText == nullptr || iLength == 0) {
        auto* p = static_cast<wchar_t*>(std::calloc(1, sizeof(wchar_t)));
        if (p == nullptr)
            throw new QLXFatalError(kLocation, TEXT("Unable to convert string"));
        return p;
    }
    // The first call only measures. For "abc" n is 4 with a length of -1, terminator counted, but
    // 3 with a length of 3; there the extra zeroed element ends the text.
    int n = ::MultiByteToWideChar(CP_ACP, 0, pText, iLength, nullptr, 0);
    // One more than the converted size so that a counted text comes back terminated too.
    auto* p = n > 0 ? static_cast<wchar_t*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(wchar_t))) : nullptr;
    if (p == nullptr || ::MultiByteToWideChar(CP_ACP, 0, pText, iLength, p, n) == 0) {
        // Read before the free, which may change the last error. A null p with n above 0 means
        // that the allocation failed, and only then is the code set by hand.
        const QLXOSCode e = p != nullptr || n <= 0 ? QLXLastError() : QLXCode(ERROR_NOT_ENOUGH_MEMORY);
        std::free(p);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to convert string"));
    }
    return p;
}

char* QLXStringUnicodeToANSI(const wchar_t* pText, int iLength)
{
    static const TCHAR* const kLocation = TEXT("qlxapp:QLXStringUnicodeToANSI()");
    if (pText == nullptr || iLength == 0) {
        auto* p = static_cast<char*>(std::calloc(1, 1));
        if (p == nullptr)
            throw new QLXFatalError(kLocation, TEXT("Unable to allocate temporary buffer"));
        return p;
    }
    // Both calls must use the same flags, or the measured size might not fit the converted text.
    DWORD dwFlags = ToANSIFlags();
    int n = ::WideCharToMultiByte(CP_ACP, dwFlags, pText, iLength, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        throw new QLXFatalError(QLXLastError(), TEXT("qlxapp::QLXStringUnicodeToANSI()"),
                                TEXT("Unable to size string"));
    auto* p = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (p == nullptr)
        throw new QLXFatalError(kLocation, TEXT("Unable to allocate temporary buffer"));
    int r = ::WideCharToMultiByte(CP_ACP, dwFlags, pText, iLength, p, n + 1, nullptr, nullptr);
    if (r <= 0) {
        const QLXOSCode e = QLXLastError();
        std::free(p);
        throw new QLXFatalError(e, kLocation, TEXT("Unable to convert string"));
    }
    // malloc does not clear the memory, and a counted text comes back without a terminator. r is
    // at most n, so the write stays inside the n + 1 bytes.
    p[r] = 0;
    return p;
}

void QLXFree(void* p) noexcept
{
    std::free(p);
}

std::wstring QLXStringFromANSI(const char* pText)
{
    wchar_t* p = QLXStringANSIToUnicode(pText, -1);
    std::wstring w;
    // Building the string can run out of memory; the array is released before the exception goes
    // on.
    try {
        w = p;
    } catch (...) {
        QLXFree(p);
        throw;
    }
    QLXFree(p);
    return w;
}

std::wstring QLXStringFromANSI(const std::string& sText)
{
    // Passes the terminated form, so the conversion ends at the first zero character even if the
    // string holds more after it.
    return QLXStringFromANSI(sText.c_str());
}

std::string QLXStringToANSI(const wchar_t* pText)
{
    char* p = QLXStringUnicodeToANSI(pText, -1);
    std::string s;
    try {
        s = p;
    } catch (...) {
        QLXFree(p);
        throw;
    }
    QLXFree(p);
    return s;
}

std::string QLXStringToANSI(const std::wstring& wText)
{
    return QLXStringToANSI(wText.c_str());
}

std::wstring QLXStringToW(QLXStringView tText)
{
#ifdef UNICODE
    return std::wstring(tText);
#else
    return QLXStringFromANSI(std::string(tText));
#endif
}

std::wstring QLXStringToW(const TCHAR* pText)
{
    // A view must not be built from a null pointer, hence the test first.
    return pText != nullptr ? QLXStringToW(QLXStringView(pText)) : std::wstring();
}

QLXString QLXStringFromW(const std::wstring& wText)
{
#ifdef UNICODE
    return wText;
#else
    return QLXStringToANSI(wText);
#endif
}

// The system's mapping, not +/-32: that rule is right for ASCII and most of
// Latin-1 only (it turns U+0100 into U+0120).
void QLXStringToLower(TCHAR* pText) noexcept
{
    if (pText != nullptr)
        ::CharLowerBuff(pText, static_cast<DWORD>(_tcslen(pText)));
}

void QLXStringLower(QLXStringA& tText) noexcept
{
    if (!tText.empty())
        ::CharLowerBuffA(tText.data(), static_cast<DWORD>(tText.size()));
}

void QLXStringLower(QLXStringW& tText) noexcept
{
    if (!tText.empty())
        ::CharLowerBuffW(tText.data(), static_cast<DWORD>(tText.size()));
}

void QLXStringUpper(QLXString& tText) noexcept
{
    if (!tText.empty())
        ::CharUpperBuff(tText.data(), static_cast<DWORD>(tText.size()));
}

void QLXStrTrimLeadingSpaces(TCHAR* pText) noexcept
{
    if (pText == nullptr)
        return;
    size_t n = 0;
    while (pText[n] == TEXT(' '))
        ++n;
    // Source and target overlap, which memcpy does not allow. The + 1 moves the terminator along:
    // for "  ab" three characters move.
    if (n > 0)
        std::memmove(pText, pText + n, (_tcslen(pText + n) + 1) * sizeof(TCHAR));
}

void QLXStrTrimTrailingSpaces(TCHAR* pText) noexcept
{
    if (pText == nullptr)
        return;
    size_t n = _tcslen(pText);
    // Each space is overwritten with a terminator; a text of spaces only ends up empty.
    while (n > 0 && pText[n - 1] == TEXT(' '))
        pText[--n] = 0;
}

size_t QLXStrLenA(const char* pText, size_t iMax) noexcept
{
    size_t n = 0;
    // The bound is tested before the character is read, so an array without a terminator is fine.
    if (pText != nullptr)
        while (n < iMax && pText[n] != 0)
            ++n;
    return n;
}

namespace {

template <class C>
void CopyBounded(C* pTarget, size_t iRoom, const C* pSource) noexcept
{
    if (pTarget == nullptr || iRoom == 0)
        return;
    size_t n = 0;
    if (pSource != nullptr)
        while (n + 1 < iRoom && pSource[n] != 0)
            ++n;
    // 16-bit text that fills the room has its length settled by QLXStrPairCut. The test holds for
    // a text that was cut and also for one that fits exactly, like "abc" in a room of 4. 8-bit
    // text is cut at the byte.
    if constexpr (sizeof(C) == 2)
        if (n + 1 == iRoom)
            n = QLXStrPairCut(pSource, n);
    // memcpy must not be given a null source, even for 0 bytes.
    if (n > 0)
        std::memcpy(pTarget, pSource, n * sizeof(C));
    pTarget[n] = 0;
}

} // namespace

void QLXStrCopy(char* pTarget, size_t iRoom, const char* pSource) noexcept
{
    CopyBounded(pTarget, iRoom, pSource);
}

void QLXStrCopy(wchar_t* pTarget, size_t iRoom, const wchar_t* pSource) noexcept
{
    CopyBounded(pTarget, iRoom, pSource);
}

TCHAR* QLXStrDup(const TCHAR* pText)
{
    if (pText == nullptr)
        pText = TEXT("");
    size_t n = _tcslen(pText) + 1;
    TCHAR* p = new TCHAR[n];
    std::memcpy(p, pText, n * sizeof(TCHAR));
    return p;
}

QLXStr::~QLXStr() = default;

bool QLXStr::IsSpace(TCHAR c) noexcept
{
    const wchar_t w = WideChar(c);
    return w == 9 || w == 32 || w == 0xA0;
}

void QLXStr::Trim(QLXString& tText)
{
    // The temporary from TrimLeft lives until the end of the statement, so the view that TrimRight
    // takes of it stays valid.
    if (!tText.empty())
        tText = TrimRight(TrimLeft(tText));
}

QLXString QLXStr::TrimLeft(QLXStringView tText)
{
    size_t i = 0;
    while (i < tText.size() && IsSpace(tText[i]))
        ++i;
    return QLXString(tText.substr(i));
}

QLXString QLXStr::TrimRight(QLXStringView tText)
{
    size_t n = tText.size();
    while (n > 0 && IsSpace(tText[n - 1]))
        --n;
    return QLXString(tText.substr(0, n));
}

bool QLXStr::IsDigits(QLXStringView tText) noexcept
{
    // Without the test for empty, 0 == 0 would make the empty text a number.
    return !tText.empty() && Digits(tText, 0) == tText.size();
}

void QLXStr::SkipSpace(QLXStringView tText, size_t& iPos) noexcept
{
    while (iPos < tText.size() && IsSpace(tText[iPos]))
        ++iPos;
}

QLXString QLXStr::NextToken(QLXStringView tText, size_t& iPos)
{
    // iPos must not lie beyond the end, or substr throws. On "  ab  cd" from 0 the token is "ab"
    // and iPos ends at 6, on the "c"; when only blanks are left the token is empty.
    SkipSpace(tText, iPos);
    size_t iBegin = iPos;
    // Only IsSpace ends a token, so a line feed stays part of it.
    while (iPos < tText.size() && !IsSpace(tText[iPos]))
        ++iPos;
    QLXString tToken(tText.substr(iBegin, iPos - iBegin));
    SkipSpace(tText, iPos);
    return tToken;
}

QLXString QLXStr::Replace(const QLXString& tText, QLXStringView tSearch, QLXStringView tReplacement)
{
    // An empty search text is found at every position without moving on, and the loop would not
    // end.
    if (tSearch.empty())
        return tText;
    QLXString tResult;
    size_t iPos = 0;
    for (;;) {
        size_t iFound = tText.find(tSearch, iPos);
        if (iFound == QLXString::npos)
            break;
        tResult.append(tText, iPos, iFound - iPos);
        tResult.append(tReplacement);
        // Searching resumes behind the match in the source, so replacements are not searched
        // again: "a" to "aa" terminates, and "aaa" with "aa" to "b" gives "ba".
        iPos = iFound + tSearch.size();
    }
    tResult.append(tText, iPos, QLXString::npos);
    return tResult;
}

QLXStrings QLXStr::Tokens(QLXStringView tText)
{
    QLXStrings vTokens;
    size_t iPos = 0;
    // Keeps a blank text from yielding one empty token. NextToken skips the blanks behind each
    // token too, so trailing blanks add none, and every pass consumes at least one character.
    SkipSpace(tText, iPos);
    while (iPos < tText.size())
        vTokens.push_back(NextToken(tText, iPos));
    return vTokens;
}

QLXString QLXStr::Join(const QLXStrings& vTokens)
{
    return Join(vTokens, vTokens.size());
}

QLXString QLXStr::Join(const QLXStrings& vTokens, size_t iCount)
{
    QLXString tResult;
    // A count beyond the tokens is capped. Joining what Tokens split turns each run of blanks into
    // one space.
    for (size_t i = 0; i < iCount && i < vTokens.size(); ++i) {
        if (i > 0)
            tResult += TEXT(' ');
        tResult += vTokens[i];
    }
    return tResult;
}

QLXString QLXStr::JoinFrom(const QLXStrings& vTokens, size_t iFirst)
{
    // An index equal to the size is refused as well, so there is at least one token to join.
    if (iFirst >= vTokens.size())
        throw new QLXFatalError(TEXT("QLXStr::JoinFrom()"), TEXT("iFirst>=vTokens.size()"));
    QLXStrings vRest(vTokens.begin() + static_cast<std::ptrdiff_t>(iFirst), vTokens.end());
    return Join(vRest);
}

QLXString QLXStr::JoinSet(const std::set<QLXString>& sTexts)
{
    QLXString tResult;
    // The set gives the texts sorted and without duplicates. An empty text sorts first and leaves
    // no trace, since the separator depends on the result so far.
    for (const auto& t : sTexts) {
        if (!tResult.empty())
            tResult += TEXT(", ");
        tResult += t;
    }
    return tResult;
}

QLXString QLXStr::PrefixRemove(const QLXString& tText, QLXStringView tPrefix)
{
    // Removes from a copy, so that the message can show the full text.
    QLXString t = tText;
    if (!PrefixRemoveIf(t, tPrefix))
        throw new QLXFatalError(TEXT("QLXStr::PrefixRemove()"), TEXT("Prefix Not Present: '%s', prefix '%s'"),
                                tText.c_str(), QLXString(tPrefix).c_str());
    return t;
}

bool QLXStr::PrefixRemoveIf(QLXString& tText, QLXStringView tPrefix)
{
    // An empty prefix matches and removes nothing. The remainder keeps its case: "ABCdef" without
    // "abc" is "def".
    if (tText.size() < tPrefix.size() || !EqualNoCase(QLXStringView(tText).substr(0, tPrefix.size()), tPrefix))
        return false;
    tText.erase(0, tPrefix.size());
    return true;
}

QLXString QLXStr::SuffixRemove(const QLXString& tText, QLXStringView tSuffix)
{
    QLXString t = tText;
    if (!SuffixRemoveIf(t, tSuffix))
        throw new QLXFatalError(TEXT("QLXStr::SuffixRemove()"), TEXT("Suffix Not Present: '%s' suffix '%s'"),
                                tText.c_str(), QLXString(tSuffix).c_str());
    return t;
}

bool QLXStr::SuffixRemoveIf(QLXString& tText, QLXStringView tSuffix)
{
    // The sizes are compared first because the subtraction is unsigned and would wrap for a suffix
    // longer than the text.
    if (tText.size() < tSuffix.size() ||
        !EqualNoCase(QLXStringView(tText).substr(tText.size() - tSuffix.size()), tSuffix))
        return false;
    tText.erase(tText.size() - tSuffix.size());
    return true;
}

int QLXStr::HexDigit(TCHAR c)
{
    if (c >= TEXT('0') && c <= TEXT('9'))
        return c - TEXT('0');
    if (c >= TEXT('a') && c <= TEXT('f'))
        return c - TEXT('a') + 10;
    if (c >= TEXT('A') && c <= TEXT('F'))
        return c - TEXT('A') + 10;
    throw new QLXFatalError(TEXT("QLXStr::HexDigit()"), TEXT("Illegal Hex Digit: %c"), c);
}

QLXString QLXStr::Hex(unsigned long long uValue, size_t iMinWidth)
{
    static const TCHAR kDigits[] = TEXT("0123456789ABCDEF");
    QLXString t;
    // The body runs once even for 0, which gives "0". Digits come lowest first and go in at the
    // front: 47 gives "F", then "2F", and a width of 4 makes it "002F". Longer results are not
    // cut.
    do {
        t.insert(t.begin(), kDigits[uValue & 15]);
        uValue >>= 4;
    } while (uValue != 0);
    if (t.size() < iMinWidth)
        t.insert(0, iMinWidth - t.size(), TEXT('0'));
    return t;
}

bool QLXStr::IsDecimal(QLXStringView t) noexcept
{
    // "12.5" gives a = 2 and b = 1, and 2 + 1 + 1 is the size 4. "1.2.3" fails as 3 is not 5, and
    // ".5" and "12." fail for lack of digits on one side.
    size_t a = Digits(t, 0);
    if (a == 0 || a >= t.size() || t[a] != TEXT('.'))
        return false;
    size_t b = Digits(t, a + 1);
    return b > 0 && a + 1 + b == t.size();
}

bool QLXStr::IsPercent(QLXStringView t) noexcept
{
    size_t a = Digits(t, 0);
    // The size test must come before t[a]: it proves that exactly one character follows the
    // digits, so the index is valid.
    return a > 0 && a + 1 == t.size() && t[a] == TEXT('%');
}

bool QLXStr::IsDigitsLetter(QLXStringView t) noexcept
{
    size_t a = Digits(t, 0);
    return a > 0 && a + 1 == t.size() && IsAlpha(t[a]);
}

bool QLXStr::IsLetterDigits(QLXStringView t) noexcept
{
    // A single letter needs the size test, as its 0 digits would equal the 0 characters that
    // remain.
    return t.size() >= 2 && IsAlpha(t[0]) && Digits(t, 1) == t.size() - 1;
}

bool QLXStr::IsFraction(QLXStringView t) noexcept
{
    // Checks the form alone, so "1/0" passes; a caller that divides must test for zero itself.
    size_t a = Digits(t, 0);
    if (a == 0 || a >= t.size() || t[a] != TEXT('/'))
        return false;
    size_t b = Digits(t, a + 1);
    return b > 0 && a + 1 + b == t.size();
}

bool QLXStr::IsLetter(QLXStringView t) noexcept
{
    return t.size() == 1 && IsAlpha(t[0]);
}

bool QLXStr::IsPrefixDigitsSuffix(QLXStringView t, QLXStringView tPrefix, QLXStringView tSuffix) noexcept
{
    // The strict size test demands at least one character in between and keeps prefix and suffix
    // from overlapping. Unlike PrefixRemove, the comparison respects case.
    if (t.size() <= tPrefix.size() + tSuffix.size() || t.substr(0, tPrefix.size()) != tPrefix ||
        t.substr(t.size() - tSuffix.size()) != tSuffix)
        return false;
    return Digits(t, tPrefix.size()) == t.size() - tPrefix.size() - tSuffix.size();
}

bool QLXStr::HasSpace(QLXStringView t) noexcept
{
    for (TCHAR c : t)
        if (IsSpace(c))
            return true;
    return false;
}

bool QLXStr::HasTextAfterTerminator(const TCHAR* pBuffer, size_t cch) noexcept
{
    if (pBuffer == nullptr)
        return false;
    // Without a terminator inside cch the first loop uses up the buffer and the answer is false.
    // Four characters "ab", 0, "x" give true; "ab" followed by two zeros gives false.
    size_t i = 0;
    while (i < cch && pBuffer[i] != 0)
        ++i;
    for (; i < cch; ++i)
        if (pBuffer[i] != 0)
            return true;
    return false;
}
