/*
 * Checks the string helpers: conversion between UTF-16 and the ANSI code page, case mapping,
 * trimming, shape tests, replacing, tokens, prefixes, hex and bounded copies. Most tests walk a
 * table of inputs and expected results and share no state with each other. Byte escapes such as
 * \xA0 stand for Western characters, so in the 8-bit build the expectations hold only under code
 * page 1252. Calls that must fail go through QLXTestThrown, whose result is compared as location,
 * a bar and the message.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "tests/support/QLXTestSupport.h"

TEST(QLXStringANSI, RoundTripKeepsWesternTextAndMarksWhatTheCodePageLacks)
{
    // The tests run on a Western code page, as the program's users do.
    ASSERT_EQ(1252u, ::GetACP());

    EXPECT_EQ(L"Müller Straße", QLXStringFromANSI(QLXStringToANSI(L"Müller Straße")));
    // The escape \xFC ends at the l, which is no hex digit. A letter from a to f in that place
    // would be read as part of it.
    EXPECT_EQ(std::string("M\xFCller"), QLXStringToANSI(L"Müller"));

    // No look-alikes: a letter outside the code page is the default character,
    // even where a best-fit table would offer a plain letter or a path separator.
    struct Case {
        const wchar_t* pWide;
        const char* pANSI;
    } cases[] = {
        {L"a\x0416z", "a?z"},  // Cyrillic Zhe
        {L"\x0100", "?"},      // A with macron (best fit: 'A')
        {L"..\xFF0F", "..?"},  // full-width solidus (best fit: '/')
        {L"\x4E2D\x6587", "??"},
        {L"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(c.pANSI), QLXStringToANSI(c.pWide)) << c.pANSI;
        // A lost letter does not come back: a, Zhe, z turns into "a?z" and returns as L"a?z", so
        // the expected value is built from the ANSI text and not from pWide.
        std::wstring back = QLXStringFromANSI(QLXStringToANSI(c.pWide));
        EXPECT_EQ(QLXStringFromANSI(c.pANSI), back);
    }
}

TEST(QLXStringANSI, CountedConversionsAreTerminated)
{
    // The count limits what is read from the source, and the terminator is added after it: 3 of
    // "abcdef" gives "abc". The caller owns the result and gives it back with QLXFree.
    char* pA = QLXStringUnicodeToANSI(L"abcdef", 3);
    EXPECT_STREQ("abc", pA);
    QLXFree(pA);

    wchar_t* pW = QLXStringANSIToUnicode("xyz\xE4qq", 4);
    EXPECT_STREQ(L"xyz\xE4", pW);
    QLXFree(pW);

    // A count of -1 reads up to the source's own terminator. Empty input still has to give a real,
    // terminated string, since EXPECT_STREQ does not take null for "".
    pW = QLXStringANSIToUnicode("", -1);
    EXPECT_STREQ(L"", pW);
    QLXFree(pW);
    pA = QLXStringUnicodeToANSI(L"whatever", 0);
    EXPECT_STREQ("", pA);
    QLXFree(pA);
}

TEST(QLXStringANSI, BuildWidthHelpersRoundTrip)
{
    EXPECT_EQ(L"D\xFCsseldorf", QLXStringToW(QLXStringFromW(L"D\xFCsseldorf")));
    EXPECT_EQ(QLXString(TEXT("plain")), QLXStringFromW(L"plain"));
}

// Runs the string versions and the in-place buffer version of lowering against one table. The row
// with \xD7 and \xF7 holds the multiplication and division signs, whose codes 215 and 247 lie
// exactly 32 apart like a letter and its capital, so a mapping by plain arithmetic would swap
// them.
TEST(QLXStringCase, UsesTheSystemMappingBeyondASCII)
{
    struct Case {
        const TCHAR* pMixed;
        const TCHAR* pLower;
        const TCHAR* pUpper;
    } cases[] = {
        {TEXT("ABC"), TEXT("abc"), TEXT("ABC")},
        {TEXT("aBc1-Z"), TEXT("abc1-z"), TEXT("ABC1-Z")},
        {TEXT(""), TEXT(""), TEXT("")},
        // Latin-1 letters (same bytes in the Western code page)
        {TEXT("\xC0\xC9\xD6\xDE"), TEXT("\xE0\xE9\xF6\xFE"), TEXT("\xC0\xC9\xD6\xDE")},
        // neither letters nor cased: the +/-32 rule would turn these into other characters
        {TEXT("\xD7\xF7@[`{"), TEXT("\xD7\xF7@[`{"), TEXT("\xD7\xF7@[`{")},
#ifdef UNICODE
        {L"\x0100\x0101\x0416", L"\x0101\x0101\x0436", L"\x0100\x0100\x0416"},
        {L"\x03A3\x03C9", L"\x03C3\x03C9", L"\x03A3\x03A9"},
#endif
    };
    for (const auto& c : cases) {
        QLXString tLower = c.pMixed, tUpper = c.pMixed;
        QLXStringLower(tLower);
        QLXStringUpper(tUpper);
        EXPECT_EQ(QLXString(c.pLower), tLower);
        EXPECT_EQ(QLXString(c.pUpper), tUpper);

        // QLXStringToLower writes into its argument, so it gets a writable copy and not the
        // literal.
        TCHAR buf[32];
        lstrcpyn(buf, c.pMixed, 32);
        QLXStringToLower(buf);
        EXPECT_EQ(QLXString(c.pLower), buf);
    }
}

TEST(QLXStr, Trimming)
{
    // Blanks are tab, space and no-break space only.
    struct Case {
        // The literals are split after \xA0 where an a follows, because \xA0a would be read as one
        // longer escape.
        const TCHAR* pText;
        const TCHAR* pTrim;
        const TCHAR* pLeft;
        const TCHAR* pRight;
    } cases[] = {
        {TEXT("\t\xA0") TEXT("a  "), TEXT("a"), TEXT("a  "), TEXT("\t\xA0") TEXT("a")},
        {TEXT(""), TEXT(""), TEXT(""), TEXT("")},
        {TEXT(" \t\xA0 "), TEXT(""), TEXT(""), TEXT("")},
        {TEXT(" a b "), TEXT("a b"), TEXT("a b "), TEXT(" a b")},
        {TEXT("\r\nx\n"), TEXT("\r\nx\n"), TEXT("\r\nx\n"), TEXT("\r\nx\n")},
    };
    for (const auto& c : cases) {
        // Trim changes its argument, while TrimLeft and TrimRight return the result and can take
        // the table's text directly.
        QLXString t = c.pText;
        QLXStr::Trim(t);
        EXPECT_EQ(QLXString(c.pTrim), t);
        EXPECT_EQ(QLXString(c.pLeft), QLXStr::TrimLeft(c.pText));
        EXPECT_EQ(QLXString(c.pRight), QLXStr::TrimRight(c.pText));
    }

    // These two helpers remove the space character alone. "\t ab" stays whole because the tab
    // stands in front of the space, and " x\t " loses its last space but keeps the tab.
    struct Spaces {
        const TCHAR* pText;
        const TCHAR* pLeading;
        const TCHAR* pTrailing;
    } spaces[] = {
        {TEXT("  ab  "), TEXT("ab  "), TEXT("  ab")},
        {TEXT("\t ab"), TEXT("\t ab"), TEXT("\t ab")},
        {TEXT("    "), TEXT(""), TEXT("")},
        {TEXT(""), TEXT(""), TEXT("")},
        {TEXT(" x\t "), TEXT("x\t "), TEXT(" x\t")},
    };
    for (const auto& c : spaces) {
        TCHAR a[16], b[16];
        lstrcpyn(a, c.pText, 16);
        lstrcpyn(b, c.pText, 16);
        QLXStrTrimLeadingSpaces(a);
        QLXStrTrimTrailingSpaces(b);
        EXPECT_EQ(QLXString(c.pLeading), a);
        EXPECT_EQ(QLXString(c.pTrailing), b);
    }
}

// The shapes exclude each other here: no row has more than one true column. "0042" is digits but
// no decimal, and a decimal needs digits on both sides of a single point, so ".5", "12." and
// "1.2.3" all fail. Empty text has no shape at all.
TEST(QLXStr, ShapeTests)
{
    struct Case {
        const TCHAR* pText;
        bool bDigits, bDecimal, bPercent, bDigitsLetter, bLetterDigits, bFraction, bLetter, bSpace;
    } cases[] = {
        {TEXT(""), false, false, false, false, false, false, false, false},
        {TEXT("0042"), true, false, false, false, false, false, false, false},
        {TEXT("4 2"), false, false, false, false, false, false, false, true},
        {TEXT("12.5"), false, true, false, false, false, false, false, false},
        {TEXT(".5"), false, false, false, false, false, false, false, false},
        {TEXT("12."), false, false, false, false, false, false, false, false},
        {TEXT("1.2.3"), false, false, false, false, false, false, false, false},
        {TEXT("75%"), false, false, true, false, false, false, false, false},
        {TEXT("%"), false, false, false, false, false, false, false, false},
        {TEXT("12a"), false, false, false, true, false, false, false, false},
        {TEXT("a12"), false, false, false, false, true, false, false, false},
        {TEXT("3/4"), false, false, false, false, false, true, false, false},
        {TEXT("3/"), false, false, false, false, false, false, false, false},
        {TEXT("Q"), false, false, false, false, false, false, true, false},
        {TEXT("x\xA0"), false, false, false, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        QLXStringView t = c.pText;
        EXPECT_EQ(c.bDigits, QLXStr::IsDigits(t)) << c.pText;
        EXPECT_EQ(c.bDecimal, QLXStr::IsDecimal(t));
        EXPECT_EQ(c.bPercent, QLXStr::IsPercent(t));
        EXPECT_EQ(c.bDigitsLetter, QLXStr::IsDigitsLetter(t));
        EXPECT_EQ(c.bLetterDigits, QLXStr::IsLetterDigits(t));
        EXPECT_EQ(c.bFraction, QLXStr::IsFraction(t));
        EXPECT_EQ(c.bLetter, QLXStr::IsLetter(t));
        EXPECT_EQ(c.bSpace, QLXStr::HasSpace(t));
    }
    EXPECT_TRUE(QLXStr::IsDigits(QLXString(TEXT("123"))));
    EXPECT_TRUE(QLXStr::IsPrefixDigitsSuffix(TEXT("T12.lum"), TEXT("T"), TEXT(".lum")));
    // At least one digit must stand between prefix and suffix.
    EXPECT_FALSE(QLXStr::IsPrefixDigitsSuffix(TEXT("T.lum"), TEXT("T"), TEXT(".lum")));
    EXPECT_FALSE(QLXStr::IsPrefixDigitsSuffix(TEXT("X12.lum"), TEXT("T"), TEXT(".lum")));

    TCHAR buf[6] = {TEXT('a'), 0, 0, 0, 0, 0};
    EXPECT_FALSE(QLXStr::HasTextAfterTerminator(buf, 6));
    buf[4] = TEXT('z');
    EXPECT_TRUE(QLXStr::HasTextAfterTerminator(buf, 6));
    // The terminator is at index 1 and the z at index 4. With a size of 6 the z is found; with 4
    // only indexes 0 to 3 count, so it lies outside.
    EXPECT_FALSE(QLXStr::HasTextAfterTerminator(buf, 4));
}

// The same characters, from the same UTF-16 texts, in both builds: the
// 8-bit build sees them through the code page (\xE9, \x80, \xDF, \xA0).
TEST(QLXStr, CharacterTestsAgreeBeyondASCII)
{
    struct Case {
        const wchar_t* pText;
        bool bLetter, bDigitsLetter, bLetterDigits, bDigits, bSpace;
    } cases[] = {
        {L"\u00e9", true, false, false, false, false},
        {L"\u00c4", true, false, false, false, false},
        {L"\u00df", true, false, false, false, false},
        {L"\u20ac", false, false, false, false, false},
        {L"\u00a7", false, false, false, false, false},
        {L"12\u00e9", false, true, false, false, false},
        {L"\u00f812", false, false, true, false, false},
        {L"12\u20ac", false, false, false, false, false},
        {L"1\u00a02", false, false, false, false, true},
        {L"\u00e9\u00e9", false, false, false, false, false},
        // Digits are the ten the number conversions read: a superscript is none.
        {L"\u00b2", false, false, false, false, false},
        {L"1\u00b2", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const QLXString t = QLXStringFromW(c.pText);
        // Names a failing case by its index, as the texts themselves may not print in the test
        // output.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // A character missing from the code page would become '?' and the checks below would then
        // test something else.
        ASSERT_EQ(std::wstring(c.pText), QLXStringToW(t));  // each one a character of the code page
        EXPECT_EQ(c.bLetter, QLXStr::IsLetter(t));
        EXPECT_EQ(c.bDigitsLetter, QLXStr::IsDigitsLetter(t));
        EXPECT_EQ(c.bLetterDigits, QLXStr::IsLetterDigits(t));
        EXPECT_EQ(c.bDigits, QLXStr::IsDigits(t));
        EXPECT_EQ(c.bSpace, QLXStr::HasSpace(t));
    }
    EXPECT_EQ(QLXString(QLXStringFromW(L"\u00e9")), QLXStr::TrimLeft(QLXStringFromW(L"\u00a0\t \u00e9")));
}

TEST(QLXStr, Replace)
{
    struct Case {
        const TCHAR* pText;
        const TCHAR* pSearch;
        const TCHAR* pReplacement;
        const TCHAR* pResult;
    } cases[] = {
        {TEXT("xababy"), TEXT("ab"), TEXT("c"), TEXT("xccy")},
        {TEXT("xabab"), TEXT("ab"), TEXT("c"), TEXT("xcc")},
        {TEXT("xabab"), TEXT(""), TEXT("c"), TEXT("xabab")},
        {TEXT("aaa"), TEXT("aa"), TEXT("b"), TEXT("ba")},      // no overlap, left to right
        {TEXT("AbAB"), TEXT("ab"), TEXT("-"), TEXT("AbAB")},   // case matters
        {TEXT("a.b"), TEXT("."), TEXT(".."), TEXT("a..b")},    // replacement holds the search text
        {TEXT("%s"), TEXT("%s"), TEXT(""), TEXT("")},
    };
    // An empty search text matches nothing and leaves the text alone. For "aaa" and "aa" the match
    // at 0 is taken and the search goes on at 2, where a single a is left, giving "ba". Inserted
    // text is not searched again, so "a.b" becomes "a..b" and the replacing ends.
    for (const auto& c : cases)
        EXPECT_EQ(QLXString(c.pResult), QLXStr::Replace(c.pText, c.pSearch, c.pReplacement)) << c.pText;
}

TEST(QLXStr, Tokens)
{
    QLXString t = TEXT("  one\ttwo\xA0\xA0three  ");
    // The position is both input and output: each call starts where the last one stopped, so it
    // must be 0 before the first.
    size_t iPos = 0;
    EXPECT_EQ(QLXString(TEXT("one")), QLXStr::NextToken(t, iPos));
    // The two leading blanks are skipped, "one" fills 2 to 4 and the tab is at 5, which leaves 6.
    EXPECT_EQ(6u, iPos);  // past the token and the blank after it
    EXPECT_EQ(QLXString(TEXT("two")), QLXStr::NextToken(t, iPos));
    EXPECT_EQ(QLXString(TEXT("three")), QLXStr::NextToken(t, iPos));
    // The text has 18 characters and "three" ends before 16, so both trailing blanks are passed
    // here. A loop that runs while the position is below size() therefore gets no empty token at
    // the end.
    EXPECT_EQ(t.size(), iPos);
    EXPECT_EQ(QLXString(), QLXStr::NextToken(t, iPos));
    EXPECT_EQ(t.size(), iPos);

    QLXStrings v = QLXStr::Tokens(t);
    ASSERT_EQ(3u, v.size());
    EXPECT_TRUE(QLXStr::Tokens(TEXT(" \t ")).empty());
    EXPECT_EQ(QLXString(TEXT("one two three")), QLXStr::Join(v));
    // The number given to Join is how many tokens to take, while JoinFrom takes the index of the
    // first one: 2 gives "one two", 1 gives "two three".
    EXPECT_EQ(QLXString(TEXT("one two")), QLXStr::Join(v, 2));
    EXPECT_EQ(QLXString(TEXT("two three")), QLXStr::JoinFrom(v, 1));
    // With three tokens the last valid index is 2, so 3 throws and does not give an empty string.
    EXPECT_EQ(QLXString(TEXT("QLXStr::JoinFrom()|iFirst>=vTokens.size()")), QLXTestThrown([&] { QLXStr::JoinFrom(v, 3); }));
    EXPECT_EQ(QLXString(TEXT("a, b")), QLXStr::JoinSet({TEXT("b"), TEXT("a")}));
}

TEST(QLXStr, PrefixSuffixAndHex)
{
    // Prefix and suffix are matched without regard to case, and the rest of the text keeps its
    // own.
    EXPECT_EQ(QLXString(TEXT("Course")), QLXStr::PrefixRemove(TEXT("lumCourse"), TEXT("LUM")));
    EXPECT_EQ(QLXString(TEXT("file")), QLXStr::SuffixRemove(TEXT("file.LUM"), TEXT(".lum")));
    // A prefix longer than the text counts as not present and throws, with both texts in the
    // message.
    EXPECT_EQ(QLXString(TEXT("QLXStr::PrefixRemove()|Prefix Not Present: 'ab', prefix 'abc'")),
              QLXTestThrown([] { QLXStr::PrefixRemove(TEXT("ab"), TEXT("abc")); }));
    EXPECT_EQ(QLXString(TEXT("QLXStr::SuffixRemove()|Suffix Not Present: 'ab' suffix 'x'")),
              QLXTestThrown([] { QLXStr::SuffixRemove(TEXT("ab"), TEXT("x")); }));
    QLXString t = TEXT("abc");
    // The form that may fail quietly: it answers false and leaves the text as it was.
    EXPECT_FALSE(QLXStr::PrefixRemoveIf(t, TEXT("b")));
    EXPECT_EQ(QLXString(TEXT("abc")), t);

    EXPECT_EQ(15, QLXStr::HexDigit(TEXT('f')));
    EXPECT_EQ(10, QLXStr::HexDigit(TEXT('A')));
    EXPECT_EQ(QLXString(TEXT("QLXStr::HexDigit()|Illegal Hex Digit: g")), QLXTestThrown([] { QLXStr::HexDigit(TEXT('g')); }));
    // The second argument is the least number of digits. 255 is padded to "00FF", 0xDEADBEEF is
    // not cut to 2, and 0 gives one digit even for a width of 0.
    EXPECT_EQ(QLXString(TEXT("0")), QLXStr::Hex(0, 0));
    EXPECT_EQ(QLXString(TEXT("00FF")), QLXStr::Hex(255, 4));
    EXPECT_EQ(QLXString(TEXT("DEADBEEF")), QLXStr::Hex(0xDEADBEEF, 2));

    // The size counts the terminator, so 4 places take 3 letters and the rest is cut without an
    // error.
    char a[4];
    QLXStrCopy(a, sizeof(a), "abcdef");
    EXPECT_STREQ("abc", a);
    wchar_t w[3];
    QLXStrCopy(w, QLXCount(w), L"xyz");
    EXPECT_STREQ(L"xy", w);
    // A null source is copied as empty text. The cast gives the null a character type.
    QLXStrCopy(w, QLXCount(w), static_cast<const wchar_t*>(nullptr));
    EXPECT_STREQ(L"", w);
    // Null is duplicated as an empty string, never as null. The copy is released with delete[]
    // here, unlike the conversions above that need QLXFree.
    std::unique_ptr<TCHAR[]> pDup(QLXStrDup(nullptr));
    EXPECT_STREQ(TEXT(""), pDup.get());
    pDup.reset(QLXStrDup(TEXT("dup")));
    EXPECT_STREQ(TEXT("dup"), pDup.get());
    EXPECT_EQ(std::wstring(), QLXStringToW(static_cast<const TCHAR*>(nullptr)));
    EXPECT_EQ(std::wstring(L"abc"), QLXStringToW(TEXT("abc")));
    // The second argument bounds the search for the terminator: "abcdef" with 3 gives 3, while
    // "ab" with 10 stops at its end and gives 2.
    EXPECT_EQ(3u, QLXStrLenA("abcdef", 3));
    EXPECT_EQ(2u, QLXStrLenA("ab", 10));
}
