/*
 * Checks the clock time, the stamp of date and time, and the span between two stamps, all of which
 * count in hundredths of a second. Most tests walk a table: each row builds a value, reads it back
 * through the accessors or text forms and compares it with the numbers written beside it. DateOf,
 * Stamp and SpanOf build the inputs, so the tables can count months and days from 1 and give a
 * span in hundredths. No test shares state with another, and only the test of passed time reads
 * the clock.
 */
#include <gtest/gtest.h>

#include "tests/support/QLXTestSupport.h"
#include "framework/core/QLXTime.h"

namespace {

// Units in hundredths of a second: 60 * 100 = 6000 to a minute, 24 * 360000 = 8640000 to a day.
// They are unsigned 32-bit values, so rows with negative or very large products bring in an LL
// factor first.
constexpr DWORD H = 360000, M = 6000, S = 100, Day = 8640000;

QLXDate DateOf(int y, int m, int d)
{
    // The constructor counts month and day from 0, so 1 March 2023 is passed as (2023, 2, 0).
    return QLXDate(y, m - 1, d - 1);
}

QLXDateTime Stamp(int y, int mo, int d, int h, int mi, int s)
{
    return QLXDateTime(DateOf(y, mo, d), QLXTime(h, mi, s));
}

QLXDateTimeSpan SpanOf(ULONGLONG uHundredths)
{
    QLXDateTime start(DateOf(2020, 1, 1), QLXTime());
    // Whole days go into the date and the rest into the time: Day + 738450 ends on 2 January 2020
    // with a time value of 738450. FromValue keeps the hundredths, which a time made from hour,
    // minute and second cannot carry.
    QLXDate endDate = start.Date() + static_cast<int>(uHundredths / Day);
    return QLXDateTimeSpan(start, QLXDateTime(endDate, QLXTime::FromValue(static_cast<DWORD>(uHundredths % Day))));
}

} // namespace

TEST(QLXTime, Construction)
{
    const TCHAR* illegal = TEXT("QLXTime|Illegal Time");
    struct Case {
        int h, m, s;
        DWORD value;  // when legal
        bool legal;
    } cases[] = {
        {23, 59, 59, 8639900, true}, {0, 0, 0, 0, true},    {12, 30, 5, 12 * H + 30 * M + 5 * S, true},
        {24, 0, 0, 0, false},        {0, 60, 0, 0, false}, {0, 0, 60, 0, false},
        {-1, 0, 0, 0, false},        {0, -1, 0, 0, false}, {0, 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s);
        EXPECT_EQ(c.legal, QLXTime::IsValid(c.h, c.m, c.s));
        QLXTime t;
        // The constructor must refuse just what IsValid refuses. A legal row expects the empty
        // text, an illegal one the location and message of the error.
        EXPECT_EQ(QLXString(c.legal ? TEXT("") : illegal), QLXTestThrown([&] { t = QLXTime(c.h, c.m, c.s); }, TEXT("")));
        if (c.legal) {
            EXPECT_EQ(c.value, t.Value());
        }
    }
    QLXTime t(1, 2, 3);
    // A refused Set returns false and leaves the old time in place: 01:02:03 is still 360000 +
    // 12000 + 300 = 372300.
    EXPECT_FALSE(t.Set(24, 0, 0));
    EXPECT_EQ(1 * H + 2 * M + 3 * S, t.Value());
}

TEST(QLXTime, TwelveHourInput)
{
    // Hour 12 is the odd one: 12 AM is hour 0 and 12 PM stays 12, while PM adds 12 to the other
    // hours, so 1 PM is 13. Hour 13 is refused with PM, although the 24-hour clock has it.
    struct Case {
        int h, m, s;
        bool pm;
        DWORD value;
        bool legal;
    } cases[] = {
        {12, 0, 0, false, 0, true},          {12, 30, 0, true, 12 * H + 30 * M, true},
        {1, 0, 0, true, 13 * H, true},       {11, 59, 59, false, 11 * H + 59 * M + 59 * S, true},
        {12, 0, 0, true, 12 * H, true},      {11, 59, 59, true, 23 * H + 59 * M + 59 * S, true},
        {13, 0, 0, true, 0, false},          {12, 60, 0, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << (c.pm ? " PM" : " AM"));
        QLXTime t;
        QLXString error = QLXTestThrown([&] { t = QLXTime(c.h, c.m, c.s, c.pm); }, TEXT(""));
        EXPECT_EQ(QLXString(c.legal ? TEXT("") : TEXT("QLXTime|Illegal Time")), error);
        if (c.legal) {
            EXPECT_EQ(c.value, t.Value());
        }
    }
}

TEST(QLXTime, ReadsOnlyItsEightCharacterText)
{
    // Two digits for each part and colons between them are required. A wrong length, a leading
    // blank, a letter or another separator gives the same message as a well-formed time out of
    // range, such as 24:00:00.
    struct Case {
        const TCHAR* pText;
        DWORD value;
        bool legal;
    } cases[] = {
        {TEXT("07:05:00"), 7 * H + 5 * M, true}, {TEXT("00:00:00"), 0, true}, {TEXT("23:59:59"), 8639900, true},
        {TEXT("7:05:00"), 0, false},             {TEXT("24:00:00"), 0, false}, {TEXT("23:60:00"), 0, false},
        {TEXT("23:59:60"), 0, false},            {TEXT("07-05-00"), 0, false}, {TEXT(" 7:05:00"), 0, false},
        {TEXT("07:05:0a"), 0, false},            {TEXT("07:05:000"), 0, false}, {TEXT(""), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        QLXTime t;
        QLXString error = QLXTestThrown([&] { t = QLXTime(c.pText); }, TEXT(""));
        EXPECT_EQ(QLXString(c.legal ? TEXT("") : TEXT("QLXTime|Illegal Time String")), error);
        if (c.legal) {
            EXPECT_EQ(c.value, t.Value());
        }
    }
}

TEST(QLXTime, TimeToHMSRoundsToTheSecond)
{
    // Half a second rounds up, and the carry runs through: 149 gives 1 second, 150 gives 2, 5950
    // becomes 00:01:00 and H - 50 becomes 01:00:00. 8639949 is the last value that stays inside
    // the day.
    struct Case {
        DWORD value;
        int h, m, s;
    } cases[] = {
        {8639949, 23, 59, 59}, {149, 0, 0, 1}, {150, 0, 0, 2},          {49, 0, 0, 0},
        {0, 0, 0, 0},          {5950, 0, 1, 0}, {H - 50, 1, 0, 0}, {12 * H + 34 * M + 56 * S, 12, 34, 56},
    };
    for (const auto& c : cases) {
        // Started at -1, which no row expects, so a part that is not written shows up.
        int h = -1, m = -1, s = -1;
        TimeToHMS(&h, &m, &s, c.value);
        EXPECT_EQ(c.h, h) << c.value;
        EXPECT_EQ(c.m, m) << c.value;
        EXPECT_EQ(c.s, s) << c.value;
    }
    int h, m, s;
    EXPECT_EQ(QLXString(TEXT("TimeToHMS()|Illegal Time, Hour = 24")), QLXTestThrown([&] { TimeToHMS(&h, &m, &s, 8639950); }, TEXT("")));
    // The largest DWORD holds 11930 whole hours. Adding 50 to it in 32 bits would wrap to 49 and
    // pass as midnight, so the rounding must not overflow.
    EXPECT_EQ(QLXString(TEXT("TimeToHMS()|Illegal Time, Hour = 11930")),
              QLXTestThrown([&] { TimeToHMS(&h, &m, &s, 0xFFFFFFFFu); }, TEXT("")));
}

TEST(QLXTime, TextForms)
{
    // The 12-hour forms pad a one-digit hour with a blank, not a zero, and write hour 0 as 12 AM.
    // The form without seconds drops them instead of rounding: 12:59:59 stays 12:59 PM.
    struct Case {
        DWORD value;
        const TCHAR* pText;
        const TCHAR* p12;
        const TCHAR* p12Seconds;
    } cases[] = {
        {0, TEXT("00:00:00"), TEXT("12:00 AM"), TEXT("12:00:00 AM")},
        {12 * H, TEXT("12:00:00"), TEXT("12:00 PM"), TEXT("12:00:00 PM")},
        {18 * H + 30 * M + 15 * S, TEXT("18:30:15"), TEXT(" 6:30 PM"), TEXT(" 6:30:15 PM")},
        {9 * H + 5 * M, TEXT("09:05:00"), TEXT(" 9:05 AM"), TEXT(" 9:05:00 AM")},
        {12 * H + 59 * M + 59 * S, TEXT("12:59:59"), TEXT("12:59 PM"), TEXT("12:59:59 PM")},
        {11 * H + 59 * M + 59 * S, TEXT("11:59:59"), TEXT("11:59 AM"), TEXT("11:59:59 AM")},
        {8639900, TEXT("23:59:59"), TEXT("11:59 PM"), TEXT("11:59:59 PM")},
        {M - 50, TEXT("00:01:00"), TEXT("12:01 AM"), TEXT("12:01:00 AM")},  // rounded
        // A value that reaches 24 hours (from a file, or carried past midnight)
        // shows as the last second of the day instead of failing.
        {8639950, TEXT("23:59:59"), TEXT("11:59 PM"), TEXT("11:59:59 PM")},
        {Day, TEXT("23:59:59"), TEXT("11:59 PM"), TEXT("11:59:59 PM")},
        {0xFFFFFFFFu, TEXT("23:59:59"), TEXT("11:59 PM"), TEXT("11:59:59 PM")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QLXTime t = QLXTime::FromValue(c.value);
        EXPECT_EQ(QLXString(c.pText), t.Text());
        EXPECT_EQ(QLXString(c.p12), t.Text12(false));
        EXPECT_EQ(QLXString(c.p12Seconds), t.Text12(true));
        TCHAR own[QLXTime::Text12Chars];
        EXPECT_EQ(QLXString(c.pText), t.Text(own));
        EXPECT_EQ(QLXString(c.p12Seconds), t.Text12(true, own));
    }
}

TEST(QLXTime, PartsAndTwelveHourSplit)
{
    // The 12-hour split must lead back to the hour: 13 is 1 PM, 0 is 12 AM. A value of three days
    // reads as the last second of a day, as in the text forms.
    struct Case {
        DWORD value;
        int h, m, s;
        int h12;
        bool pm;
    } cases[] = {
        {0, 0, 0, 0, 12, false},
        {1 * H + 2 * M + 3 * S, 1, 2, 3, 1, false},
        {12 * H, 12, 0, 0, 12, true},
        {13 * H + 1 * S, 13, 0, 1, 1, true},
        {23 * H + 59 * M + 59 * S, 23, 59, 59, 11, true},
        {3 * Day, 23, 59, 59, 11, true},
    };
    for (const auto& c : cases) {
        QLXTime t = QLXTime::FromValue(c.value);
        EXPECT_EQ(c.h, t.Hour()) << c.value;
        EXPECT_EQ(c.m, t.Minute()) << c.value;
        EXPECT_EQ(c.s, t.Second()) << c.value;
        int h, m, s;
        bool pm;
        t.Split12(&h, &m, &s, &pm);
        EXPECT_EQ(c.h12, h) << c.value;
        EXPECT_EQ(c.m, m) << c.value;
        EXPECT_EQ(c.s, s) << c.value;
        EXPECT_EQ(c.pm, pm) << c.value;
    }
}

TEST(QLXTime, ComparisonAndArithmetic)
{
    QLXTime a(10, 0, 0), b(10, 0, 1);
    EXPECT_TRUE(a < b && a <= b && b > a && a != b && !(a > b));
    EXPECT_EQ(100, b - a);
    EXPECT_EQ(-100, a - b);
    QLXTime c(23, 0, 0);
    // The sum of 9000000 is not wrapped to 1 hour, so taking 25 hours off again gives exactly 0,
    // and a value of 0 counts as empty.
    c += static_cast<int>(2 * H);  // past midnight, kept as it is
    EXPECT_EQ(25 * H, c.Value());
    c -= static_cast<int>(25 * H);
    EXPECT_TRUE(c.IsEmpty());
}

TEST(QLXDateTime, DifferenceOfStamps)
{
    struct Case {
        QLXDateTime a, b;
        LONGLONG difference;
    } cases[] = {
        {Stamp(2023, 3, 1, 0, 0, 10), Stamp(2023, 2, 28, 23, 59, 50), 2000},
        {Stamp(2023, 2, 28, 23, 59, 50), Stamp(2023, 3, 1, 0, 0, 10), -2000},
        {Stamp(2024, 3, 1, 0, 0, 10), Stamp(2024, 2, 28, 23, 59, 50), Day + 2000},
        {Stamp(2024, 3, 1, 12, 0, 0), Stamp(2024, 3, 1, 12, 0, 0), 0},
        {Stamp(2024, 3, 1, 12, 0, 0), QLXDateTime(DateOf(2024, 3, 1), QLXTime()), 12 * H},
        // 248 days still fit 32 bits; 249 and more do not.
        {Stamp(2024, 9, 5, 0, 0, 0), Stamp(2024, 1, 1, 0, 0, 0), 248LL * Day},
        {Stamp(2024, 9, 6, 0, 0, 0), Stamp(2024, 1, 1, 0, 0, 0), 249LL * Day},
        {Stamp(2001, 1, 1, 0, 0, 0), Stamp(2000, 1, 1, 0, 0, 0), 366LL * Day},
        {Stamp(2000, 1, 1, 0, 0, 1), Stamp(2001, 1, 1, 0, 0, 0), -(366LL * Day) + 100},
        {Stamp(9999, 12, 31, 23, 59, 59), QLXDateTime(), 3652058LL * Day + 8639900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difference);
        EXPECT_EQ(c.difference, c.a.Difference(c.b));
        // Difference keeps all 64 bits, while the minus operator is held within 32: 248 days are
        // 2142720000 and pass unchanged, 249 days are 2151360000 and come out as 2147483647.
        LONGLONG clamped = c.difference > 2147483647LL ? 2147483647LL
                           : c.difference < -2147483648LL ? -2147483648LL
                                                           : c.difference;
        EXPECT_EQ(clamped, c.a - c.b);
    }
}

TEST(QLXDateTime, OrderAndOverlap)
{
    QLXDateTime t1 = Stamp(2024, 1, 1, 8, 0, 0), t2 = Stamp(2024, 1, 1, 9, 0, 0), t3 = Stamp(2024, 1, 2, 7, 0, 0),
                t4 = Stamp(2024, 1, 2, 8, 0, 0);
    EXPECT_TRUE(t1 < t2 && t2 < t3 && t1 <= t1 && !(t1 < t1) && !(t3 < t2) && !(t3 <= t2));
    EXPECT_TRUE(t2 == Stamp(2024, 1, 1, 9, 0, 0));
    // Ranges include both ends, so two that only touch at t2 overlap. Their ends may come in
    // either order: t4 to t2 is read as t2 to t4, which meets t1 to t3.
    struct Case {
        QLXDateTime s1, e1, s2, e2;
        bool overlap;
    } cases[] = {
        {t1, t2, t3, t4, false}, {t1, t3, t2, t4, true}, {t1, t4, t2, t3, true},
        {t1, t2, t2, t3, true},  {t2, t1, t4, t3, false}, {t4, t2, t1, t3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.overlap, QLXDateTime::RangesOverlap(c.s1, c.e1, c.s2, c.e2));
}

TEST(QLXDateTime, TimePassedSinceLongAgo)
{
    QLXDateTime now = QLXDateTime::Now();
    EXPECT_LE(now.SecondsPassed(), 5u);
    EXPECT_EQ(0u, now.DaysPassed());

    // Far beyond what a 32-bit difference holds.
    QLXDateTime longAgo(now.Date() - 400, now.Time());
    // 400 days are 3456000000 hundredths. The upper bounds leave room for the clock moving on
    // between Now and these reads.
    EXPECT_GE(longAgo.DaysPassed(), 400u);
    EXPECT_LE(longAgo.DaysPassed(), 401u);
    EXPECT_GE(longAgo.HoursPassed(), 400u * 24);
    EXPECT_GE(longAgo.MinutesPassed(), 400u * 24 * 60);
    EXPECT_GE(longAgo.SecondsPassed(), 400u * 24 * 3600);
    EXPECT_LE(longAgo.SecondsPassed(), 401u * 24 * 3600);
}

TEST(QLXDateTimeSpan, TotalsAndText)
{
    // Days, hours and minutes are totals cut to whole units: the first row is 1 day, or 26 hours,
    // or 26 * 60 + 3 = 1563 minutes.
    struct Case {
        ULONGLONG difference;
        const TCHAR* pText;
        DWORD days, hours, minutes;
    } cases[] = {
        {Day + 2 * H + 3 * M + 450, TEXT("1:02:03:4.5"), 1, 26, 1563},
        {1234, TEXT("0:00:00:12"), 0, 0, 0},
        {525, TEXT("0:00:00:5.2"), 0, 0, 0},  // two significant digits, ties to even
        {115, TEXT("0:00:00:1.1"), 0, 0, 0},
        {135, TEXT("0:00:00:1.4"), 0, 0, 0},
        {1250, TEXT("0:00:00:12"), 0, 0, 0},
        {1350, TEXT("0:00:00:14"), 0, 0, 0},
        {5, TEXT("0:00:00:0.05"), 0, 0, 0},
        {700, TEXT("0:00:00:07"), 0, 0, 0},
        {0, TEXT("0:00:00:00"), 0, 0, 0},
        {5999, TEXT("0:00:00:60"), 0, 0, 0},
        {23 * H + 59 * M, TEXT("0:23:59:00"), 0, 23, 1439},
        {400ULL * Day + 5 * H, TEXT("400:05:00:00"), 400, 9605, 576300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        QLXDateTimeSpan span = SpanOf(c.difference);
        EXPECT_EQ(static_cast<LONGLONG>(c.difference), span.Difference());
        // The seconds are rounded as a double, so 1.15, which in binary lies just below, gives
        // 1.1, and 1.35, just above, gives 1.4. Whole seconds take two digits, 700 as "07", and
        // 59.99 becomes "60" without a carry into the minutes.
        EXPECT_EQ(QLXString(c.pText), span.Text());
        TCHAR own[QLXDateTimeSpan::TextChars];
        EXPECT_EQ(QLXString(c.pText), span.Text(own));
        EXPECT_EQ(c.days, span.Days());
        EXPECT_EQ(c.hours, span.Hours());
        EXPECT_EQ(c.minutes, span.Minutes());
        EXPECT_DOUBLE_EQ(static_cast<double>(c.difference) / 100.0, span.Seconds());
    }

    QLXDateTimeSpan none;
    EXPECT_EQ(0, none.Difference());
    EXPECT_EQ(QLXString(TEXT("0:00:00:00")), none.Text());

    // An end before its start reads unsigned, as a 32-bit difference always has.
    QLXDateTimeSpan backwards(Stamp(2023, 3, 1, 0, 0, 10), Stamp(2023, 2, 28, 23, 59, 50));
    EXPECT_EQ(-2000, backwards.Difference());
    // Read as a DWORD, -2000 is 4294965296, which makes 497 whole days.
    EXPECT_EQ((4294967296u - 2000u) / Day, backwards.Days());
}
