/*
 * Pins down the formatting functions for wide, narrow and TCHAR text: what the format letters
 * mean, and where output is cut. The buffer forms take the room including the terminator, while
 * the string forms take a limit on the characters alone.
 */
#include <gtest/gtest.h>

#include "framework/core/QLXFormat.h"

TEST(QLXFormat, MicrosoftMeaningInBothWidths)
{
    wchar_t w[128];
    // %s takes text of the function's own width and %S text of the other, so their arguments swap
    // in the narrow call.
    QLXFormatW(w, 128, L"[%s|%S|%I64d|%c|%08x|%d]", L"wide", "narrow", 1234567890123LL, L'Z', 0xBEEFu, -7);
    EXPECT_STREQ(L"[wide|narrow|1234567890123|Z|0000beef|-7]", w);

    char a[128];
    QLXFormatA(a, 128, "[%s|%S|%I64d|%c]", "narrow", L"wide", -5LL, 'q');
    EXPECT_STREQ("[narrow|wide|-5|q]", a);
}

TEST(QLXFormat, TCharFormUsesTheBuildsWidth)
{
    TCHAR t[64];
    QLXFormat(t, QLXCount(t), TEXT("%s=%d"), TEXT("x"), 3);
    EXPECT_EQ(QLXString(TEXT("x=3")), t);
}

TEST(QLXFormat, CutsAndTerminates)
{
    struct Case {
        size_t cch;
        const wchar_t* expected;
    } cases[] = {{1, L""}, {2, L"0"}, {5, L"0123"}, {10, L"012345678"}, {11, L"0123456789"}, {64, L"0123456789"}};
    for (const auto& c : cases) {
        wchar_t buf[64];
        // The filler would show up in the comparison if the terminator were missing.
        wmemset(buf, L'#', 64);
        size_t n = QLXFormatW(buf, c.cch, L"%s", L"0123456789");
        EXPECT_STREQ(c.expected, buf) << "room " << c.cch;
        EXPECT_EQ(wcslen(c.expected), n);
    }
    char nbuf[4];
    QLXFormatA(nbuf, 4, "%s", "abcdef");
    EXPECT_STREQ("abc", nbuf);
}

TEST(QLXFormat, StringFormsGrowUpToTheirLimit)
{
    std::wstring big(10000, L'x');
    EXPECT_EQ(4095u, QLXStringFormatW(4095, L"%s", big.c_str()).size());
    EXPECT_EQ(700u, QLXStringFormatW(4095, L"%s", big.substr(0, 700).c_str()).size());
    EXPECT_EQ("12", QLXStringFormatA(2, "%d", 12345));
    // A null format yields an empty string.
    EXPECT_EQ(L"", QLXStringFormatW(10, nullptr));
}
