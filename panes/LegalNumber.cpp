/*
 * Matches course numbers against a small pattern language and checks that the result can serve as
 * a file name. LegalNumber walks text and pattern in one pass without backing up, and
 * LegalCourseNumber adds the file-name test.
 */
#include "panes/LegalNumber.h"

#include <cwchar>

#include "framework/core/QLXStr.h"
#include "model/LUMTRAKConfiguration.h"

namespace {

bool IsDigit(wchar_t c) noexcept { return QLXCharIsDigit(c); }
bool IsLetter(wchar_t c) noexcept { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsAlnumDash(wchar_t c) noexcept { return IsDigit(c) || IsLetter(c) || c == L'-'; }

// Compares just the part before the first dot, ignoring case: "con.txt" and "COM1" are device
// names, while "COM0" and "COM10" are not.
bool IsDeviceName(const wchar_t* p) noexcept
{
    static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    size_t n = 0;
    while (p[n] != 0 && p[n] != L'.')
        ++n;
    for (const wchar_t* d : kPlain)
        if (n == 3 && _wcsnicmp(p, d, 3) == 0)
            return true;
    return n == 4 && (_wcsnicmp(p, L"COM", 3) == 0 || _wcsnicmp(p, L"LPT", 3) == 0) && p[3] >= L'1' && p[3] <= L'9';
}

bool IsFileNameComponent(const wchar_t* p) noexcept
{
    const size_t n = std::wcslen(p);
    if (n == 0 || p[n - 1] == L'.' || p[n - 1] == L' ')
        return false;
    for (size_t i = 0; i < n; ++i)
        if (p[i] < 32 || std::wcschr(L"\\/:*?\"<>|", p[i]) != nullptr)
            return false;
    return !IsDeviceName(p);
}

} // namespace

bool LegalNumber(const wchar_t* pText, const wchar_t* pPattern)
{
    if (pText == nullptr || pPattern == nullptr)
        return false;
    const wchar_t* t = pText;
    const wchar_t* p = pPattern;
    while (*t != 0 && *p != 0) {
        bool (*pClass)(wchar_t) noexcept = nullptr;
        switch (*p) {
        case L'9': pClass = &IsDigit; break;
        case L'A': case L'a': pClass = &IsLetter; break;
        case L'X': case L'x': pClass = &IsAlnumDash; break;
        case L'?': ++t; ++p; continue;
        case L' ': case L'/': case L':': case L'\\': return false;
        default:
            if (*t != *p || *p < L'!' || *p > L'~')
                return false;
            ++t;
            ++p;
            continue;
        }
        if (!pClass(*t))
            return false;
        ++t;
        ++p;
        // The run is greedy and gives nothing back. "9+-A" accepts "12-B", but "X+9" refuses
        // "AB1", since X+ has used up the final digit.
        if (*p == L'+') {
            ++p;
            while (*t != 0 && pClass(*t))
                ++t;
        }
    }
    // Empty text against "X+" fails here, because the pattern is left over.
    return *t == 0 && *p == 0;
}

bool LegalCourseNumber(const wchar_t* pNumber)
{
    const wchar_t* pPattern = L"X+";
    if (pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->tFormatCourse[0] != 0)
        pPattern = pLUMTRAKConfiguration->tFormatCourse;
    // The pattern alone is not enough: a format with '?' lets through characters that no file name
    // may hold.
    return LegalNumber(pNumber, pPattern) && IsFileNameComponent(pNumber);
}
