/*
 * Tests QLXSCLI, a decimal number kept as a 32-bit integer and a scale, so that 12.5 is 125 over
 * 10. The tests go from parsing through rescaling and normalizing to text output, then to sums,
 * products and comparisons. Results are checked by value and scale separately, because several
 * pairs can stand for the same number. A result that does not fit, or a scale that cannot be
 * reached by steps of ten, must throw, and the expected messages fix both the reporting function
 * and the numbers it names.
 */
#include <gtest/gtest.h>

#include "tests/support/QLXTestSupport.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXSCLI.h"

namespace {

// QLXTestThrown gives an error as its location, a bar and its message; this is the location part
// for errors raised while parsing.
const QLXString ParseAt = TEXT("QLXSCLI::QLXSCLI(LPCTSTR)|");

::testing::AssertionResult Is(const QLXSCLI& n, LONG lValue, ULONG uScale)
{
    // Both parts must match exactly. The class's own == would not do here, since it takes 20 over
    // 10 and 2 over 1 as equal.
    if (n.Value() == lValue && n.Scale() == uScale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << n.Value() << ", " << n.Scale() << "), expected (" << lValue
                                         << ", " << uScale << ")";
}

} // namespace

TEST(QLXSCLI, Parsing)
{
    // The scale is ten to the number of decimals written, and trailing zeros count: "1.050"
    // becomes 1050 over 1000. Text without a leading number gives 0 over 1 without an error, and
    // with no decimals read, whatever follows the number is ignored.
    struct Case {
        QLXString text;
        // The smallest LONG is written as -2147483647 - 1 below, because the minus sign is applied
        // after the literal and 2147483648 does not fit a 32-bit signed type.
        LONG value;
        ULONG scale;
    } cases[] = {
        {TEXT("12.5"), 125, 10},
        {TEXT(" 1.050 "), 1050, 1000},
        {TEXT("-3.25"), -325, 100},
        {TEXT("7"), 7, 1},
        {TEXT("7."), 7, 1},
        {TEXT("pqr"), 0, 1},
        {TEXT("-0.5"), -5, 10},
        {TEXT(".5"), 5, 10},
        {TEXT("-.5"), 0, 1},  // no digits before the point: no number
        {TEXT("12abc"), 12, 1},
        {TEXT("12 .5"), 12, 1},
        {TEXT("+4.0"), 40, 10},
        {TEXT("\t5"), 5, 1},
        {TEXT(""), 0, 1},
        {QLXString(63, TEXT(' ')), 0, 1},
        {TEXT("2147483647"), 2147483647, 1},
        {TEXT("-2147483648"), -2147483647 - 1, 1},
        {TEXT("-214748364.8"), -2147483647 - 1, 10},
        {TEXT("214748364.7"), 2147483647, 10},
        {TEXT("0.000000001"), 1, 1000000000},
        {TEXT("2.147483647"), 2147483647, 1000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.c_str());
        QLXSCLI n;
        // An empty result means that nothing was thrown. The assignment happens inside the lambda,
        // so n can be checked afterwards.
        EXPECT_EQ(QLXString(), QLXTestThrown([&] { n = QLXSCLI(c.text.c_str()); }, TEXT("")));
        EXPECT_TRUE(Is(n, c.value, c.scale));
    }
}

TEST(QLXSCLI, ParsingRefusesWhatItCannotHoldExactly)
{
    // One character more than the 63 blanks accepted above, so the length is refused before the
    // digits are considered.
    QLXString tooLong(64, TEXT('1'));
    // Once decimals have been read, whatever follows must be blank, so "1.5x" fails where "12abc"
    // gives 12. "3.000000000" fails although it is just 3, since nine decimals need the value
    // 3000000000. Ten decimals would need a scale of 10000000000, past 32 bits.
    struct Case {
        QLXString text;
        QLXString error;
    } cases[] = {
        {tooLong, ParseAt + TEXT("Value too large: ") + tooLong},
        {TEXT("1. 5"), ParseAt + TEXT("Bad Format")},
        {TEXT("1.+5"), ParseAt + TEXT("Bad Format")},
        {TEXT("1.-5"), ParseAt + TEXT("Bad Format")},
        {TEXT("1.5x"), ParseAt + TEXT("Bad Format")},
        {TEXT("1.5.0"), ParseAt + TEXT("Bad Format")},
        {TEXT("2147483648"), ParseAt + TEXT("Overflow: 2147483648")},
        {TEXT("-2147483649"), ParseAt + TEXT("Overflow: -2147483649")},
        {TEXT("99999999999999999999"), ParseAt + TEXT("Overflow: 99999999999999999999")},
        {TEXT("214748364.8"), ParseAt + TEXT("Overflow: 214748364.8")},
        {TEXT("-214748364.9"), ParseAt + TEXT("Overflow: -214748364.9")},
        {TEXT("3.000000000"), ParseAt + TEXT("Overflow: 3.000000000")},
        {TEXT("0.1234567891"), ParseAt + TEXT("Too many decimals: 0.1234567891")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, QLXTestThrown([&] { QLXSCLI n(c.text.c_str()); }, TEXT(""))) << c.text.c_str();
}

TEST(QLXSCLI, ScaleTo)
{
    // False means that the target cannot be reached without losing digits or is not a step of ten
    // away, and the number then stays as it was: 125 over 100 keeps its scale, while 120 over 100
    // becomes 12 over 10. Zero fits the smaller scale tried here, having no digits to lose.
    struct Case {
        LONG value;
        ULONG scale, target;
        bool done;
        LONG toValue;
        ULONG toScale;
    } cases[] = {
        {125, 100, 10, false, 125, 100}, {120, 100, 10, true, 12, 10},   {5, 1, 100, true, 500, 100},
        {125, 100, 1000, true, 1250, 1000}, {7, 1, 1, true, 7, 1},       {0, 1000, 1, true, 0, 1},
        {-1500, 1000, 10, true, -15, 10}, {1, 10, 3, false, 1, 10},      {5, 0, 100, false, 5, 0},
        {214748364, 1, 10, true, 2147483640, 10},
    };
    for (const auto& c : cases) {
        QLXSCLI n(c.value, c.scale);
        EXPECT_EQ(c.done, n.ScaleTo(c.target)) << c.value << "/" << c.scale << " to " << c.target;
        EXPECT_TRUE(Is(n, c.toValue, c.toScale)) << c.value << "/" << c.scale << " to " << c.target;
    }
    // Running out of range is an exception and not a false result: 300000000 raised by ten is
    // 3000000000, above the LONG limit.
    EXPECT_EQ(QLXString(TEXT("QLXSCLI::ScaleTo()|Overflow: 300000000, 1, 10")),
              QLXTestThrown([] { QLXSCLI(300000000, 1).ScaleTo(10); }, TEXT("")));
    EXPECT_EQ(QLXString(TEXT("QLXSCLI::ScaleTo()|Overflow: -214748365, 10, 100")),
              QLXTestThrown([] { QLXSCLI(-214748365, 10).ScaleTo(100); }, TEXT("")));
}

TEST(QLXSCLI, TruncatedAndRoundedRescaling)
{
    // Truncation cuts toward zero and rounding takes halves away from zero, so -12350 over 100
    // becomes -123 or -124. The same rule turns -50 over 100 into -1, while -49 over 100 becomes
    // 0.
    struct Case {
        LONG value;
        ULONG scale, target;
        LONG truncated, rounded;
    } cases[] = {
        {12345, 100, 1, 123, 123},        {12350, 100, 1, 123, 124},      {-12350, 100, 1, -123, -124},
        {125, 100, 10, 12, 13},           {-125, 100, 10, -12, -13},      {5, 1, 100, 500, 500},
        {1999, 1000, 100, 199, 200},      {2, 1, 100, 200, 200},          {0, 100, 1, 0, 0},
        {49, 100, 1, 0, 0},               {-49, 100, 1, 0, 0},            {-50, 100, 1, 0, -1},
        // Near the limit the added half must not wrap the value.
        {2147483647, 100, 1, 21474836, 21474836},
        {-2147483647 - 1, 100, 1, -21474836, -21474836},
        {2147483647, 1000000000, 1, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "/" << c.scale << " to " << c.target);
        // Rescaling changes the object itself, so each variant needs its own copy.
        QLXSCLI t(c.value, c.scale), r(c.value, c.scale);
        EXPECT_TRUE(Is(t.ScaleToTruncated(c.target), c.truncated, c.target));
        EXPECT_TRUE(Is(r.ScaleToRounded(c.target), c.rounded, c.target));
    }

    const QLXString at = TEXT("QLXSCLI::ScaleToTruncated()|");
    EXPECT_EQ(at + TEXT("Overflow: 300000000, 1, 10"), QLXTestThrown([] { QLXSCLI(300000000, 1).ScaleToTruncated(10); }, TEXT("")));
    // Rounding reports ScaleToTruncated as the place of the error when the scale has to be raised.
    EXPECT_EQ(at + TEXT("Overflow: 300000000, 1, 10"), QLXTestThrown([] { QLXSCLI(300000000, 1).ScaleToRounded(10); }, TEXT("")));
    // The steps already taken stay: 125/100 becomes 1, then 10, and 10 is not 3.
    QLXSCLI n(125, 100);
    EXPECT_EQ(at + TEXT("Incompatible scaling factors: 10, 3"), QLXTestThrown([&] { n.ScaleToTruncated(3); }, TEXT("")));
    EXPECT_TRUE(Is(n, 10, 10));
    // Scales that are no power of ten are refused, never looped on.
    EXPECT_EQ(at + TEXT("Incompatible scaling factors: 0, 100"), QLXTestThrown([] { QLXSCLI(5, 0).ScaleToTruncated(100); }, TEXT("")));
    // One step down divides the scale 5 by ten in integers and leaves 0, which is the 0 in the
    // message.
    EXPECT_EQ(at + TEXT("Incompatible scaling factors: 0, 1"), QLXTestThrown([] { QLXSCLI(5, 5).ScaleToTruncated(1); }, TEXT("")));
    // The scale climbs by tens to 1000000000 and stops there, as the next step would not fit in 32
    // bits.
    EXPECT_EQ(at + TEXT("Incompatible scaling factors: 1000000000, 4000000000"),
              QLXTestThrown([] { QLXSCLI(1, 1).ScaleToTruncated(4000000000u); }, TEXT("")));
    EXPECT_EQ(at + TEXT("Incompatible scaling factors: 100, 0"), QLXTestThrown([] { QLXSCLI(5, 100).ScaleToTruncated(0); }, TEXT("")));
}

TEST(QLXSCLI, Normalize)
{
    // Zeros are dropped one at a time while the scale allows it: 1200 over 1000 goes to 120 over
    // 100, then to 12 over 10. A scale of 1 ends it, so -500 over 100 stops at -5, and a scale of
    // 0 is left alone.
    struct Case {
        LONG value;
        ULONG scale;
        LONG toValue;
        ULONG toScale;
    } cases[] = {
        {1200, 1000, 12, 10}, {0, 1000, 0, 1}, {7, 1, 7, 1}, {105, 100, 105, 100}, {-500, 100, -5, 1}, {5, 0, 5, 0},
    };
    for (const auto& c : cases) {
        QLXSCLI n(c.value, c.scale);
        n.Normalize();
        EXPECT_TRUE(Is(n, c.toValue, c.toScale)) << c.value << "/" << c.scale;
    }
}

TEST(QLXSCLI, Text)
{
    // The scale alone decides how many decimals are written, so 100 over 100 is "1.00". For -5
    // over 100 the whole part is 0 and cannot carry the sign, yet the text must still begin with a
    // minus.
    struct Case {
        LONG value;
        ULONG scale;
        const TCHAR* pText;
    } cases[] = {
        {12345, 100, TEXT("123.45")},
        {-5, 100, TEXT("-0.05")},
        {100, 100, TEXT("1.00")},
        {7, 1, TEXT("7")},
        {0, 1000, TEXT("0.000")},
        {-2147483647 - 1, 1, TEXT("-2147483648")},
        {-2147483647 - 1, 10, TEXT("-214748364.8")},
        {2147483647, 1000000000, TEXT("2.147483647")},
        {1, 1000000000, TEXT("0.000000001")},
        {-150, 100, TEXT("-1.50")},
    };
    for (const auto& c : cases) {
        QLXSCLI n(c.value, c.scale);
        EXPECT_EQ(QLXString(c.pText), n.Text());
        // The caller may supply the buffer, which has to hold TextChars characters.
        TCHAR own[QLXSCLI::TextChars];
        EXPECT_EQ(QLXString(c.pText), n.Text(own));
        // What is written reads back as the same number.
        EXPECT_TRUE(Is(QLXSCLI(c.pText), c.value, c.scale)) << c.pText;
    }
    // Text() depends on FractionLength for the number of decimals, so a bad scale is reported from
    // there.
    EXPECT_EQ(QLXString(TEXT("qlxscli:FractionLength()|Illegal Scalling Factor: 3")),
              QLXTestThrown([] { QLXSCLI(5, 3).Text(); }, TEXT("")));
}

TEST(QLXSCLI, FractionLength)
{
    ULONGLONG p = 1;
    for (int k = 1; k <= 16; ++k) {
        p *= 10;
        EXPECT_EQ(k, FractionLength(p));
    }
    // Scale 1 is refused here even though it is a valid scale for whole numbers, so callers have
    // to handle it themselves. The last value is 10 to the 17th, one step past the largest
    // accepted above.
    for (ULONGLONG bad : {0ULL, 1ULL, 20ULL, 99ULL, 100000000000000000ULL}) {
        TCHAR expected[96];
        // The expected text goes through the same narrowing to LONG as the message, so the last
        // value appears as its low 32 bits and not in full.
        QLXFormat(expected, QLXCount(expected), TEXT("qlxscli:FractionLength()|Illegal Scalling Factor: %ld"), static_cast<LONG>(bad));
        EXPECT_EQ(QLXString(expected), QLXTestThrown([&] { FractionLength(bad); }, TEXT("")));
    }
}

TEST(QLXSCLI, Sum)
{
    // The operand with the smaller scale is raised to the larger one first: 1 over 10 becomes 10
    // over 100, and adding 25 over 100 gives 35 over 100. In the last case just the zero is
    // raised, so the smallest LONG survives.
    struct Case {
        QLXSCLI a, b;
        LONG value;
        ULONG scale;
    } cases[] = {
        {{1, 10}, {25, 100}, 35, 100},     {{25, 100}, {1, 10}, 35, 100}, {{-5, 1}, {3, 1}, -2, 1},
        {{2147483646, 1}, {1, 1}, 2147483647, 1}, {{-2147483647 - 1, 10}, {0, 1}, -2147483647 - 1, 10},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Is(c.a + c.b, c.value, c.scale));

    // Raising an operand can overflow before anything is added: 214748365 becomes 2147483650 even
    // though the other side is zero. The suffix in the location tells which side could not be
    // raised, -1 for the left and -2 for the right.
    struct Bad {
        QLXSCLI a, b;
        const TCHAR* pError;
    } bad[] = {
        {{2147483647, 1}, {1, 1}, TEXT("QLXSCLI::operator+()|Overflow: 2147483648")},
        {{-2147483647 - 1, 1}, {-1, 1}, TEXT("QLXSCLI::operator+()|Underflow: -2147483649")},
        {{214748365, 1}, {0, 10}, TEXT("QLXSCLI::operator+()|Overflow: 2147483650")},
        {{1, 3}, {1, 10}, TEXT("QLXSCLI::operator+()-1|Incompatible Scaling Factors: 3, 10")},
        {{1, 10}, {1, 3}, TEXT("QLXSCLI::operator+()-2|Incompatible Scaling Factors: 10, 3")},
        {{1, 0}, {1, 10}, TEXT("QLXSCLI::operator+()-1|Incompatible Scaling Factors: 0, 10")},
    };
    for (const auto& c : bad)
        EXPECT_EQ(QLXString(c.pError), QLXTestThrown([&] { c.a + c.b; }, TEXT("")));
}

TEST(QLXSCLI, Product)
{
    // Values and scales are multiplied separately, 15 over 10 squared being 225 over 100. When the
    // scale product no longer fits, both parts are reduced by tens: 10000000000 over 10000000000
    // comes back as 100000 over 100000. The last case is close to the limit, as 46341 squared
    // would already be too large.
    struct Case {
        QLXSCLI a, b;
        LONG value;
        ULONG scale;
    } cases[] = {
        {{15, 10}, {15, 10}, 225, 100},
        {{2, 1}, {-3, 1}, -6, 1},
        {{100000, 100000}, {100000, 100000}, 100000, 100000},  // scale product past 32 bits
        {{0, 100000}, {7, 100000}, 0, 100000},
        {{46340, 1}, {46340, 1}, 2147395600, 1},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Is(c.a * c.b, c.value, c.scale));

    // 21 over 10000000000 cannot be reduced without losing digits, so it is refused and not
    // rounded. The other two products pass the LONG limits, one above and one below.
    struct Bad {
        QLXSCLI a, b;
        const TCHAR* pError;
    } bad[] = {
        {{3, 100000}, {7, 100000}, TEXT("QLXSCLI::operator *()|Overflow: 21, 10000000000")},
        {{65536, 1}, {65536, 1}, TEXT("QLXSCLI::operator *()|Overflow: 4294967296, 1")},
        {{-65536, 1}, {32769, 1}, TEXT("QLXSCLI::operator *()|Overflow: -2147549184, 1")},
    };
    for (const auto& c : bad)
        EXPECT_EQ(QLXString(c.pError), QLXTestThrown([&] { c.a * c.b; }, TEXT("")));
}

TEST(QLXSCLI, Comparison)
{
    // Numbers are compared by what they stand for and not by their parts: 3 over 1 is raised to
    // 3000 over 1000 and is therefore greater than 2999 over 1000.
    struct Case {
        QLXSCLI a, b;
        bool less, lessEqual, equal;
    } cases[] = {
        {{15, 10}, {2, 1}, true, true, false},
        {{20, 10}, {2, 1}, false, true, true},
        {{2, 1}, {20, 10}, false, true, true},
        {{-5, 100}, {0, 1}, true, true, false},
        {{3, 1}, {2999, 1000}, false, false, false},
        // In 32 bits the raised value would wrap and compare wrongly.
        {{2147483647, 1}, {2147483647, 10}, false, false, false},
        {{-2147483647 - 1, 1}, {1, 1000000000}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.Value() << "/" << c.a.Scale() << " vs " << c.b.Value() << "/"
                                        << c.b.Scale());
        EXPECT_EQ(c.less, c.a < c.b);
        EXPECT_EQ(c.lessEqual, c.a <= c.b);
        EXPECT_EQ(c.equal, c.a == c.b);
    }
    // The suffix again names the side that would have to be raised: 3 on the left gives -1, 3 on
    // the right gives -2. Even a comparison can therefore throw, and callers must allow for it.
    QLXSCLI three(1, 3), ten(1, 10);
    EXPECT_EQ(QLXString(TEXT("QLXSCLI::operator<()-1|Incompatible Scaling Factors: 3, 10")),
              QLXTestThrown([&] { (void)(three < ten); }, TEXT("")));
    EXPECT_EQ(QLXString(TEXT("QLXSCLI::operator<=()-2|Incompatible Scaling Factors: 10, 3")),
              QLXTestThrown([&] { (void)(ten <= three); }, TEXT("")));
    EXPECT_EQ(QLXString(TEXT("QLXSCLI::operator==()-2|Incompatible Scaling Factors: 10, 3")),
              QLXTestThrown([&] { (void)(ten == three); }, TEXT("")));
}
