/*
 * Converts numbers to Roman, alphabetic and decimal numerals, and alphabetic ones back to numbers.
 * The Roman conversion counts each letter from the largest down, then rewrites fours and nines as
 * subtractive pairs. The alphabetic form counts from 0, so 0 is A, 25 is Z and 26 is AA.
 */
#include "framework/core/QLXRoman.h"

#include <type_traits>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"

namespace {

struct Numeral {
    TCHAR cLetter;
    DWORD uValue;
    bool bPowerOfTen;
};

// The order matters: values fall, and powers of ten alternate with fives, so the neighbours of an
// entry supply the letters for its fours and nines.
const Numeral Numerals[] = {
    {TEXT('M'), 1000, true}, {TEXT('D'), 500, false}, {TEXT('C'), 100, true}, {TEXT('L'), 50, false},
    {TEXT('X'), 10, true},   {TEXT('V'), 5, false},   {TEXT('I'), 1, true},
};
constexpr size_t NumeralCount = sizeof(Numerals) / sizeof(Numerals[0]);

// Count of numbers written with at most six letters.
constexpr DWORD LettersLimit = 321272406;

} // namespace

QLXString QLXRomanNumerals(DWORD uValue)
{
    const TCHAR* pLocation = TEXT("QLXRomanNumerals()");
    if (uValue > 4999)
        throw new QLXFatalError(pLocation, TEXT("uValue>4999"));
    if (uValue == 0)
        throw new QLXFatalError(pLocation, TEXT("uValue<=0"));

    DWORD counts[NumeralCount];
    DWORD left = uValue;
    for (size_t i = 0; i < NumeralCount; ++i) {
        // 1994 gives M 1, D 1, C 4, L 1, X 4, V 0, I 4, which the second loop turns into M, CM, XC
        // and IV.
        counts[i] = left / Numerals[i].uValue;
        left %= Numerals[i].uValue;
    }

    QLXString t;
    for (size_t i = 0; i < NumeralCount; ++i) {
        const Numeral& n = Numerals[i];
        // A four without a five before it, as in 4 = IV. M has no larger letter, so 4000 is MMMM.
        if (n.bPowerOfTen && i > 0 && counts[i] == 4) {
            t += n.cLetter;
            t += Numerals[i - 1].cLetter;
            counts[i] = 0;
        }
        if (n.bPowerOfTen) {
            t.append(counts[i], n.cLetter);
            counts[i] = 0;
        } else if (counts[i] == 1 && i + 1 < NumeralCount && counts[i + 1] == 4) {
            // Five and four together make nine: D 1 and C 4 become CM. Both counts are cleared so
            // that the next turn adds nothing.
            t += Numerals[i + 1].cLetter;
            t += Numerals[i - 1].cLetter;
            counts[i] = 0;
            counts[i + 1] = 0;
        } else if (counts[i] == 1) {
            t += n.cLetter;
            counts[i] = 0;
        }
        if (counts[i] != 0)
            throw new QLXFatalError(pLocation, TEXT("Unable to Convert: %d, %s,%d"), static_cast<int>(left), t.c_str(),
                                    static_cast<int>(i));
    }
    return t;
}

QLXString QLXNumeralsLetters(DWORD uValue)
{
    if (uValue >= LettersLimit)
        throw new QLXFatalError(TEXT("QLXNumeralsLetters()"), TEXT("Number too big: %u, %u"), uValue, LettersLimit);
    // Bijective base 26 of n + 1, "A" standing for 1.
    QLXString t;
    // The limit checked above keeps this from overflowing; the largest accepted value, 321272405,
    // is ZZZZZZ.
    DWORD n = uValue + 1;
    while (n > 0) {
        // Letters come out last first, hence the insertion at the front. For 27, n is 28: B, then
        // n is 1: A, giving AB.
        DWORD digit = (n - 1) % 26;
        t.insert(t.begin(), static_cast<TCHAR>(TEXT('A') + digit));
        n = (n - 1) / 26;
    }
    return t;
}

QLXString QLXNumeralsLettersLower(DWORD uValue)
{
    QLXString t = QLXNumeralsLetters(uValue);
    for (TCHAR& c : t)
        c = static_cast<TCHAR>(_totlower(c));
    return t;
}

QLXString QLXNumeralsDecimal(DWORD uValue)
{
    // The largest value has ten digits, so 16 characters leave room for the terminator.
    TCHAR buffer[16];
    QLXFormat(buffer, QLXCount(buffer), TEXT("%u"), uValue);
    return buffer;
}

// The inverse of QLXNumeralsLetters, in either case, for text made up of the letters A to Z. Null
// and empty text give 0, the same as A.
DWORD QLXNumeralsLettersValue(const TCHAR* pLetters)
{
    if (pLetters == nullptr)
        return 0;
    // The numbers with fewer letters come first; then the letters as base-26 digits.
    DWORD below = 0;
    DWORD place = 1;
    DWORD digits = 0;
    for (const TCHAR* p = pLetters; *p; ++p) {
        if (p != pLetters) {
            place *= 26;
            // Adds the count of all shorter texts: 26 for two letters, 702 for three. AB is 26 + 1
            // = 27.
            below += place;
        }
        digits = digits * 26 + static_cast<DWORD>(static_cast<TCHAR>(_totupper(static_cast<std::make_unsigned_t<TCHAR>>(*p))) - TEXT('A'));
    }
    return below + digits;
}
