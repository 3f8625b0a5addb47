/*
 * Checks the conversions from numbers to Roman numerals, to letter numbering and to decimal text.
 * Roman output is compared with a small independent converter over the whole accepted range, 1 to
 * 4999. Letter numbering is tested in both directions and both cases, by fixed examples and by a
 * round trip over a spread of values. Numbers outside a range must throw with an exact message.
 */
#include <gtest/gtest.h>

#include "tests/support/QLXTestSupport.h"
#include "framework/core/QLXRoman.h"

namespace {

// The usual subtractive writing, with thousands repeated past 3999.
QLXString Reference(DWORD n)
{
    // The steps run from large to small and include the subtractive pairs, so taking the largest
    // that fits is enough: 1994 gives M, then CM for 900, XC for 90 and IV for 4.
    static const struct {
        DWORD value;
        const TCHAR* pText;
    } steps[] = {{1000, TEXT("M")}, {900, TEXT("CM")}, {500, TEXT("D")}, {400, TEXT("CD")}, {100, TEXT("C")},
                 {90, TEXT("XC")},  {50, TEXT("L")},   {40, TEXT("XL")}, {10, TEXT("X")},   {9, TEXT("IX")},
                 {5, TEXT("V")},    {4, TEXT("IV")},   {1, TEXT("I")}};
    QLXString t;
    for (const auto& s : steps)
        for (; n >= s.value; n -= s.value)
            t += s.pText;
    return t;
}

} // namespace

TEST(QLXRomanNumerals, Writing)
{
    struct Case {
        DWORD n;
        const TCHAR* pText;
    } cases[] = {
        {1, TEXT("I")},      {4, TEXT("IV")},        {9, TEXT("IX")},       {14, TEXT("XIV")},
        {40, TEXT("XL")},    {49, TEXT("XLIX")},     {90, TEXT("XC")},      {400, TEXT("CD")},
        {444, TEXT("CDXLIV")}, {999, TEXT("CMXCIX")}, {1994, TEXT("MCMXCIV")}, {3888, TEXT("MMMDCCCLXXXVIII")},
        {4000, TEXT("MMMM")}, {4999, TEXT("MMMMCMXCIX")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QLXString(c.pText), QLXRomanNumerals(c.n)) << c.n;
    for (DWORD n = 1; n <= 4999; ++n)
        ASSERT_EQ(Reference(n), QLXRomanNumerals(n)) << n;

    EXPECT_EQ(QLXString(TEXT("QLXRomanNumerals()|uValue<=0")), QLXTestThrown([] { QLXRomanNumerals(0); }, TEXT("")));
    EXPECT_EQ(QLXString(TEXT("QLXRomanNumerals()|uValue>4999")), QLXTestThrown([] { QLXRomanNumerals(5000); }, TEXT("")));
    // Read as signed, this value would be -1 and give the "<=0" message; the expected text shows
    // that it is treated as a large unsigned number.
    EXPECT_EQ(QLXString(TEXT("QLXRomanNumerals()|uValue>4999")), QLXTestThrown([] { QLXRomanNumerals(0xFFFFFFFFu); }, TEXT("")));
}

TEST(QLXNumeralsLetters, WritingAndReadingBack)
{
    // Counting starts at A = 0 and each length continues where the shorter one ends: one letter
    // covers 0 to 25, two cover the next 676 values up to 701, three the next 17576 up to 18277.
    // Six letters end at 321272405.
    struct Case {
        DWORD n;
        const TCHAR* pText;
    } cases[] = {
        {0, TEXT("A")},      {25, TEXT("Z")},     {26, TEXT("AA")},    {27, TEXT("AB")},
        {51, TEXT("AZ")},    {52, TEXT("BA")},    {701, TEXT("ZZ")},   {702, TEXT("AAA")},
        {18277, TEXT("ZZZ")}, {18278, TEXT("AAAA")}, {321272405, TEXT("ZZZZZZ")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QLXString(c.pText), QLXNumeralsLetters(c.n)) << c.n;
        EXPECT_EQ(c.n, QLXNumeralsLettersValue(c.pText)) << c.n;
    }
    EXPECT_EQ(QLXString(TEXT("ab")), QLXNumeralsLettersLower(27));
    EXPECT_EQ(QLXString(TEXT("zzzzzz")), QLXNumeralsLettersLower(321272405));
    EXPECT_EQ(27u, QLXNumeralsLettersValue(TEXT("ab")));
    EXPECT_EQ(0u, QLXNumeralsLettersValue(TEXT("A")));
    EXPECT_EQ(321272405u, QLXNumeralsLettersValue(TEXT("zZzZzZ")));

    // Every letter count, at its ends and in between.
    for (DWORD n = 0; n < 321272406; n = n * 3 + 1) {
        // The loop visits 0, 1, 4, 13, 40 and so on. The step cannot wrap, since three times the
        // limit still fits in a DWORD.
        ASSERT_EQ(n, QLXNumeralsLettersValue(QLXNumeralsLetters(n).c_str())) << n;
        ASSERT_EQ(n, QLXNumeralsLettersValue(QLXNumeralsLettersLower(n).c_str())) << n;
    }

    EXPECT_EQ(QLXString(TEXT("QLXNumeralsLetters()|Number too big: 321272406, 321272406")),
              QLXTestThrown([] { QLXNumeralsLetters(321272406); }, TEXT("")));
    // The lower-case function reports QLXNumeralsLetters as the place of the error, so callers
    // cannot tell the two apart by location.
    EXPECT_EQ(QLXString(TEXT("QLXNumeralsLetters()|Number too big: 4294967295, 321272406")),
              QLXTestThrown([] { QLXNumeralsLettersLower(0xFFFFFFFFu); }, TEXT("")));
}

TEST(QLXNumeralsDecimal, Writing)
{
    EXPECT_EQ(QLXString(TEXT("0")), QLXNumeralsDecimal(0));
    EXPECT_EQ(QLXString(TEXT("17")), QLXNumeralsDecimal(17));
    EXPECT_EQ(QLXString(TEXT("4294967295")), QLXNumeralsDecimal(0xFFFFFFFFu));
}
