/*
 * Tests QLXDate, which stores a date as a count of days since 1 January of year 1, with 0 also
 * standing for the empty date. The expected values come from DaysFromCivil and CivilFromDays, a
 * separate calculation based on 1970, with Epoch converting between the two counts. D and Of
 * translate between the months and days from 1 used in the tables and those from 0 used by the
 * class. On this rest the tables for text, two-digit years, month steps, Easter, anniversaries and
 * ranges.
 */
#include <gtest/gtest.h>

#include "tests/support/QLXTestSupport.h"
#include "framework/core/QLXDate.h"
#include "framework/core/QLXFormat.h"

namespace {

// Counts months and days from 1, unlike QLXDate. Convert with D and Of and don't pass these values
// straight to the class.
struct Civil {
    int y, m, d;  // month 1-12, day 1-31
};

// Days since 1 January 1970 in the proleptic Gregorian calendar, counted by
// eras of 400 years from 1 March (a well-known formula, unrelated to the
// cycle walk the class does).
long long DaysFromCivil(int y, int m, int d)
{
    // January and February count as the end of the year before, which puts a leap day last and
    // keeps it out of the month formula.
    y -= m <= 2;
    // Division rounds towards zero in C++, so negative years are shifted by 399 to round down.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // Day within the year that starts in March. For 1 January 1970 the month index is 10, so this
    // is 1532 / 5 = 306. With era 4 and year 369 of the era, doe is 135080, and 584388 + 135080 -
    // 719468 gives 0 as it should.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Civil CivilFromDays(long long z)
{
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term is 1 only on the final day of
    // an era, where the result would otherwise be 400 instead of 399.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index counted from March, 0 to 11. Day 306 gives 1532 / 153 = 10, which the lines
    // below turn into January of the following year.
    long long mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// The distance from 1970 back to day 0 of the class, -719162. Subtracting it turns a 1970 count
// into a QLXDate number, adding it does the reverse.
const long long Epoch = DaysFromCivil(1, 1, 1);

DWORD Expected(int y, int m, int d)
{
    // Meant for dates from year 1 on; an earlier one would be negative and wrap around in the
    // DWORD.
    return static_cast<DWORD>(DaysFromCivil(y, m, d) - Epoch);
}

Civil Of(const QLXDate& dt)
{
    int y, m, d;
    dt.Split(&y, &m, &d);
    // Split gives month and day from 0 but the year unchanged, so the empty date comes out as
    // 0-1-1.
    return {y, m + 1, d + 1};
}

::testing::AssertionResult IsCivil(const QLXDate& dt, int y, int m, int d)
{
    Civil c = Of(dt);
    if (c.y == y && c.m == m && c.d == d)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << c.y << "-" << c.m << "-" << c.d << " (day " << dt.Value()
                                         << "), expected " << y << "-" << m << "-" << d;
}

QLXDate D(int y, int m, int d)
{
    // The constructor throws for an impossible date, so a mistyped table entry fails at once.
    return QLXDate(y, m - 1, d - 1);
}

} // namespace

TEST(QLXDate, AnchorsOfTheDayNumber)
{
    struct Case {
        int y, m, d;
        DWORD uDay;
    } cases[] = {
        {1, 1, 2, 1},           {1, 12, 31, 364},        {4, 2, 29, 1154},         {100, 3, 1, 36218},
        {400, 12, 31, 146096},  {401, 1, 1, 146097},     {1600, 2, 29, 584081},    {1900, 3, 1, 693654},
        {2000, 1, 1, 730119},   {2000, 2, 29, 730178},   {2026, 12, 14, 739963},   {9999, 12, 31, 3652058},
        {QLXDate::YearMax, 12, 31, 2147483454u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        QLXDate dt = D(c.y, c.m, c.d);
        // Checks the table against the independent formula first, so a mistake in a row isn't
        // blamed on the class.
        EXPECT_EQ(Expected(c.y, c.m, c.d), c.uDay);
        EXPECT_EQ(c.uDay, dt.Value());
        EXPECT_TRUE(IsCivil(QLXDate::FromValue(c.uDay), c.y, c.m, c.d));
    }
    // Any stored number splits, even beyond the years a date can be built for.
    for (DWORD raw : {2147483648u, 0xFFFFFFFFu}) {
        Civil c = CivilFromDays(static_cast<long long>(raw) + Epoch);
        EXPECT_TRUE(IsCivil(QLXDate::FromValue(raw), c.y, c.m, c.d));
    }
    // 1 January of year 1 is number 0, the empty date.
    EXPECT_TRUE(D(1, 1, 1).IsEmpty());
    EXPECT_TRUE(IsCivil(QLXDate(), 0, 1, 1));  // (0, 0, 0) 0-based
}

TEST(QLXDate, AgreesWithTheGregorianCalendarFromYear1To9999)
{
    const long long last = DaysFromCivil(9999, 12, 31) - Epoch;
    // Takes one day number both ways: split into a date and built again from its parts. A failed
    // ASSERT leaves only this lambda, and the loops go on.
    auto check = [](long long n) {
        Civil c = CivilFromDays(n + Epoch);
        QLXDate dt = QLXDate::FromValue(static_cast<DWORD>(n));
        ASSERT_TRUE(IsCivil(dt, c.y, c.m, c.d));
        ASSERT_EQ(static_cast<DWORD>(n), QLXDate(c.y, c.m - 1, c.d - 1).Value());
        // 1 January 1970 was a Thursday.
        long long weekday = ((n + Epoch) % 7 + 7 + 4) % 7;
        // Sunday is 0, hence the 4 for Thursday. For n = 1 the 1970 count is -719161 with
        // remainder -2, and (-2 + 7 + 4) % 7 = 2, a Tuesday.
        ASSERT_EQ(weekday, dt.DayOfWeek()) << c.y << "-" << c.m << "-" << c.d;
        ASSERT_EQ(c.m, dt.Month());
        ASSERT_EQ(c.d, dt.Day());
        ASSERT_EQ(c.y, dt.Year());
    };
    // A stride prime to 7, to the month lengths and to the cycles.
    for (long long n = 1; n <= last; n += 997)
        check(n);
    // Around every 100- and 400-year boundary, and the ends of every year.
    for (int y = 1; y <= 9999; ++y) {
        long long jan1 = DaysFromCivil(y, 1, 1) - Epoch;
        // Year 1 starts at 0 and has no day before it.
        if (jan1 > 0)
            check(jan1 - 1);
        // Number 0 is the empty date, which splits to 0, 0, 0 and not to 1 January, so year 1 is
        // checked from its second day.
        check(jan1 == 0 ? 1 : jan1);
        check(DaysFromCivil(y, 3, 1) - Epoch - 1);  // 28 or 29 February
        if (y % 100 == 0)
            for (int k = -3; k <= 3; ++k)
                check(jan1 + k);
    }
    // The stride ends at 3652012 and the year loop at the start of March 9999, so neither reaches
    // this day.
    check(last);
}

TEST(QLXDate, ValidationAndItsErrors)
{
    struct Case {
        int y, m, d;
        const TCHAR* pError;  // nullptr: valid
    } cases[] = {
        {2000, 1, 28, nullptr},
        {1900, 1, 28, TEXT("QLXDate|Illegal Date: 1900,1,28")},
        {2024, 12, 0, TEXT("QLXDate|Illegal Date: 2024,12,0")},
        {2024, 0, 31, TEXT("QLXDate|Illegal Date: 2024,0,31")},
        {2023, 3, 29, nullptr},  // 30 April
        {2023, 3, 30, TEXT("QLXDate|Illegal Date: 2023,3,30")},
        {2024, -1, 0, TEXT("QLXDate|Illegal Date: 2024,-1,0")},
        {2024, 0, -1, TEXT("QLXDate|Illegal Date: 2024,0,-1")},
        {0, 0, 0, TEXT("QLXDate|Illegal Date: 0,0,0")},
        {QLXDate::YearMax, 11, 30, nullptr},
        {QLXDate::YearMax + 1, 0, 0, TEXT("QLXDate|Illegal Date: 5879611,0,0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.m << "," << c.d);
        EXPECT_EQ(c.pError == nullptr, QLXDate::IsValid(c.y, c.m, c.d));
        // No exception reads as an empty text here, which is what the valid rows expect.
        EXPECT_EQ(QLXString(c.pError ? c.pError : TEXT("")), QLXTestThrown([&] { QLXDate(c.y, c.m, c.d); }, TEXT("")));
    }

    QLXDate dt = D(2024, 5, 6);
    // Unlike the constructor, Set reports a bad date by returning false, and it must leave the old
    // value alone.
    EXPECT_FALSE(dt.Set(2023, 1, 28));
    EXPECT_TRUE(IsCivil(dt, 2024, 5, 6));
    // Year 0 with -1 for both month and day is the accepted way to write the empty date. The last
    // check shows that a mixture such as 0,-1,0 isn't.
    EXPECT_TRUE(dt.Set(0, -1, -1));
    EXPECT_TRUE(dt.IsEmpty());
    EXPECT_EQ(QLXString(TEXT("QLXDate|Illegal Date: 0,-1,0")), QLXTestThrown([] { QLXDate(0, -1, 0); }, TEXT("")));
}

TEST(QLXDate, CalendarTables)
{
    struct Case {
        int y;
        bool leap;
    } years[] = {{1, false}, {4, true}, {100, false}, {400, true}, {1900, false}, {2000, true}, {2023, false},
                 {2024, true}};
    for (const auto& c : years) {
        EXPECT_EQ(c.leap, QLXDate::IsLeapYear(c.y)) << c.y;
        EXPECT_EQ(c.leap ? 366 : 365, QLXDate::DaysInYear(c.y)) << c.y;
        // Month 1 is February, since months count from 0.
        EXPECT_EQ(c.leap ? 29 : 28, QLXDate::MonthLength(1, c.y)) << c.y;
    }
    int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(lengths[m], QLXDate::MonthLength(m, 2023));
        EXPECT_EQ(lengths[m], D(2023, m + 1, 15).DaysInMonth());
    }
    EXPECT_EQ(29, D(2024, 2, 1).DaysInMonth());

    // Weekdays run from 0 for Sunday to 6 for Saturday, so this is a Monday.
    EXPECT_EQ(1, D(2026, 12, 14).DayOfWeek());
    EXPECT_EQ(2, QLXDate::FromValue(1).DayOfWeek());

    const TCHAR* days[] = {TEXT("SUN"), TEXT("MON"), TEXT("TUE"), TEXT("WED"), TEXT("THU"), TEXT("FRI"), TEXT("SAT")};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(QLXString(days[i]), DayOfWeekText3(i));
    EXPECT_EQ(QLXString(TEXT("January")), MonthText(0));
    EXPECT_EQ(QLXString(TEXT("September")), MonthText(8));
    EXPECT_EQ(QLXString(TEXT("December")), MonthText(11));
    EXPECT_EQ(QLXString(TEXT("qlxdate:DayOfWeekText3()|Illegal Day: 7")), QLXTestThrown([] { DayOfWeekText3(7); }, TEXT("")));
    EXPECT_EQ(QLXString(TEXT("qlxdate:DayOfWeekText3()|Illegal Day: -1")), QLXTestThrown([] { DayOfWeekText3(-1); }, TEXT("")));
    EXPECT_EQ(QLXString(TEXT("qlxdate:MonthText()|Illegal Month: 12")), QLXTestThrown([] { MonthText(12); }, TEXT("")));
}

TEST(QLXDate, TextForm)
{
    struct Case {
        QLXDate dt;
        const TCHAR* pText;
    } cases[] = {
        {D(2009, 3, 5), TEXT("03/05/09")},   {QLXDate(), TEXT("00/00/00")},     {D(1, 1, 1), TEXT("00/00/00")},
        {D(400, 12, 31), TEXT("12/31/00")},  {D(2026, 12, 14), TEXT("12/14/26")}, {D(1, 1, 2), TEXT("01/02/01")},
        {D(9999, 12, 31), TEXT("12/31/99")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QLXString(c.pText), c.dt.Text());
        // The variant that writes to the caller's buffer must give the same text; TextChars is the
        // size it needs.
        TCHAR own[QLXDate::TextChars];
        EXPECT_EQ(QLXString(c.pText), c.dt.Text(own));
    }
}

TEST(QLXDate, ReadsItsThreeTextForms)
{
    struct Case {
        const TCHAR* pText;
        int y, m, d;  // y 0: the empty date; y -1: refused
    } cases[] = {
        {TEXT("02/29/2000"), 2000, 2, 29}, {TEXT("2/29/2000"), 2000, 2, 29}, {TEXT("12/31/1999"), 1999, 12, 31},
        {TEXT("1/5/2024"), 2024, 1, 5},    {TEXT("01/2/0400"), 400, 1, 2},  {TEXT("00/00/00"), 0, 0, 0},
        {TEXT("00/00/0000"), 0, 0, 0},     {TEXT("0/0/0000"), 0, 0, 0},     {TEXT("00/0/0000"), 0, 0, 0},
        {TEXT("2/29/2001"), -1, 0, 0},     {TEXT("2/3/09"), -1, 0, 0},      {TEXT("02/30/2000"), -1, 0, 0},
        {TEXT("13/01/2000"), -1, 0, 0},    {TEXT("00/01/2000"), -1, 0, 0},  {TEXT(" 2/3/2009"), -1, 0, 0},
        {TEXT("2/3/2009 "), -1, 0, 0},     {TEXT("2-3-2009"), -1, 0, 0},    {TEXT("02/03/209"), -1, 0, 0},
        {TEXT("002/3/2009"), -1, 0, 0},    {TEXT("2/3/20090"), -1, 0, 0},   {TEXT("2/+3/2009"), -1, 0, 0},
        {TEXT("02/29/01"), -1, 0, 0},      {TEXT(""), -1, 0, 0},            {TEXT("0/0/000"), -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        QLXDate got;
        QLXString error = QLXTestThrown([&] { got = QLXDate(c.pText, false); }, TEXT(""));
        if (c.y < 0) {
            EXPECT_EQ(QLXString(TEXT("QLXDate|Illegal Date String: ")) + c.pText, error);
        } else {
            // Checked first because got starts out empty: without this, a refused text would pass
            // for the empty date.
            EXPECT_EQ(QLXString(), error);
            if (c.y == 0)
                EXPECT_TRUE(got.IsEmpty());
            else
                EXPECT_TRUE(IsCivil(got, c.y, c.m, c.d));
        }
    }
}

TEST(QLXDate, TwoDigitYearsAreCompletedAroundToday)
{
    int thisYear = QLXDate::Today().Year();
    QLXDate dt(TEXT("03/05/09"), false);
    EXPECT_EQ(9, dt.Year() % 100);
    EXPECT_TRUE(IsCivil(dt, dt.Year(), 3, 5));
    // The 100 possible years run from 49 before this year to 50 after it, so each pair of digits
    // fits exactly one.
    EXPECT_LE(thisYear - 49, dt.Year());
    EXPECT_GE(thisYear + 50, dt.Year());

    // Next year's two digits: ahead without the flag, a century back with it.
    TCHAR text[16];
    QLXFormat(text, QLXCount(text), TEXT("12/31/%02d"), (thisYear + 1) % 100);
    // In 2026 the text ends in 27: this gives 2027, and with the flag 1927, which is 2026 - 99.
    EXPECT_EQ(thisYear + 1, QLXDate(text, false).Year());
    EXPECT_EQ(thisYear - 99, QLXDate(text, true).Year());
    // Only the year counts: later this year is still not the future.
    QLXFormat(text, QLXCount(text), TEXT("12/31/%02d"), thisYear % 100);
    EXPECT_EQ(thisYear, QLXDate(text, true).Year());
}

TEST(QLXDate, ExpandYear)
{
    struct Case {
        int t;
        QLXDate ref;
        bool notInFuture;
        int year;
    } cases[] = {
        {76, D(2026, 6, 1), false, 2076}, {76, D(2026, 6, 1), true, 1976}, {77, D(2026, 6, 1), false, 1977},
        {77, D(2026, 6, 1), true, 1977},  {26, D(2026, 1, 1), true, 2026}, {27, D(2026, 12, 31), true, 1927},
        {0, D(2026, 6, 1), false, 2000},  {99, D(2026, 6, 1), false, 1999}, {51, D(2000, 1, 1), false, 1951},
        {50, D(2000, 1, 1), false, 2050}, {50, D(2000, 1, 1), true, 1950}, {0, D(1999, 1, 1), false, 2000},
        {0, D(1999, 1, 1), true, 1900},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.year, QLXDate::ExpandYear(c.t, c.ref, c.notInFuture)) << c.t << " " << c.ref.Year();
}

TEST(QLXDate, ComparisonAndDayArithmetic)
{
    QLXDate a = D(2023, 2, 28), b = D(2023, 3, 1);
    EXPECT_TRUE(a < b && a <= b && b > a && a != b && a <= a && !(a < a) && !(a > a));
    EXPECT_EQ(1, b - a);
    EXPECT_EQ(-1, a - b);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(a, b - 1);
    QLXDate c = a;
    c += 366;
    // 365 days lead to 28 February 2024 and one more to the leap day.
    EXPECT_TRUE(IsCivil(c, 2024, 2, 29));
    c -= 366;
    EXPECT_EQ(a, c);
    EXPECT_TRUE(QLXDate() < a);
    // The empty date is number 0 and sorts before a, so the difference is the day number itself.
    EXPECT_EQ(static_cast<int>(a.Value()), a - QLXDate());
    // Across the 400-year boundary.
    EXPECT_TRUE(IsCivil(D(400, 12, 31) + 1, 401, 1, 1));
    EXPECT_EQ(146097, D(2001, 1, 1) - D(1601, 1, 1));
}

TEST(QLXDate, NextMonth)
{
    struct Case {
        QLXDate from;
        int y, m, d;
    } cases[] = {
        {D(2023, 1, 31), 2023, 2, 28}, {D(2023, 12, 31), 2024, 1, 31}, {D(2024, 1, 31), 2024, 2, 29},
        {D(2023, 3, 31), 2023, 4, 30}, {D(2023, 3, 15), 2023, 4, 15},  {D(2024, 2, 29), 2024, 3, 29},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(IsCivil(c.from.NextMonth(), c.y, c.m, c.d));
}

TEST(QLXDate, Easter)
{
    EXPECT_TRUE(IsCivil(QLXDate::Easter(2024), 2024, 3, 31));
    EXPECT_TRUE(IsCivil(QLXDate::Easter(2025), 2025, 4, 20));
    EXPECT_TRUE(IsCivil(QLXDate::Easter(2038), 2038, 4, 25));  // the latest date possible
    EXPECT_TRUE(IsCivil(QLXDate::Easter(2285), 2285, 3, 22));  // the earliest
    // Against the anonymous Gregorian computation (Meeus, Jones, Butcher).
    for (int y = 1583; y <= 4099; ++y) {
        int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
        int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
        int m = (a + 11 * h + 22 * l) / 451;
        // For 2024, h is 4, l is 5 and m is 0, so the sum is 123: 123 / 31 = 3 and 123 % 31 + 1 =
        // 31, which is 31 March.
        int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
        QLXDate easter = QLXDate::Easter(y);
        ASSERT_TRUE(IsCivil(easter, y, month, day));
        ASSERT_EQ(0, easter.DayOfWeek()) << y;
    }
}

TEST(QLXDate, YearsPassed)
{
    struct Case {
        QLXDate reference, date;
        int years, days;
    } cases[] = {
        {D(2000, 2, 29), D(2001, 2, 28), 1, 0},   {D(2000, 2, 29), D(2006, 1, 15), 5, 321},
        {D(2000, 2, 29), D(2000, 2, 29), 0, 0},   {D(2000, 2, 29), D(2004, 2, 28), 3, 365},
        {D(2000, 2, 29), D(2004, 2, 29), 4, 0},   {D(2000, 1, 1), D(2000, 12, 31), 0, 365},
        {D(1990, 6, 15), D(2026, 6, 14), 35, 364}, {D(1990, 6, 15), D(2026, 6, 15), 36, 0},
    };
    for (const auto& c : cases) {
        // No valid result is negative, so -1 shows up if the call leaves days unwritten.
        int days = -1;
        EXPECT_EQ(c.years, c.date.YearsPassed(&days, c.reference)) << c.date.Text();
        EXPECT_EQ(c.days, days) << c.date.Text();
    }
    // The output for the days is optional, but a reference later than the date is an error.
    EXPECT_EQ(5, D(2006, 1, 15).YearsPassed(nullptr, D(2000, 2, 29)));
    EXPECT_EQ(QLXString(TEXT("QLXDate::YearsPassed()|dReference>*this")),
              QLXTestThrown([] { D(2000, 1, 1).YearsPassed(nullptr, D(2000, 1, 2)); }, TEXT("")));
}

TEST(QLXDate, InferMonth)
{
    struct Case {
        QLXDate on;
        int k;
        int y, m, d;  // y 0: throws pError
        const TCHAR* pError;
    } cases[] = {
        {D(2023, 1, 30), 2, 2023, 2, 3, nullptr},
        {D(2023, 2, 2), 27, 2023, 1, 28, nullptr},
        {D(2023, 1, 30), 14, 0, 0, 0, TEXT("QLXDate::InferMonth()|Unable to infer month: 14")},
        {D(2023, 1, 30), 22, 2023, 1, 23, nullptr},
        {D(2023, 1, 30), 30, 2023, 1, 31, nullptr},
        {D(2023, 1, 30), 5, 2023, 2, 6, nullptr},
        {D(2023, 1, 30), 6, 0, 0, 0, TEXT("QLXDate::InferMonth()|Unable to infer month: 6")},
        {D(2023, 2, 2), 0, 2023, 2, 1, nullptr},
        {D(2023, 2, 2), 8, 2023, 2, 9, nullptr},
        {D(2023, 2, 2), 25, 2023, 1, 26, nullptr},
        {D(2023, 2, 2), 20, 0, 0, 0, TEXT("QLXDate::InferMonth()|Unable to infer month: 20")},
        {D(2023, 2, 2), -1, 0, 0, 0, TEXT("QLXDate::InferMonth()|Unable to infer month: -1")},
        {D(2023, 12, 29), 1, 2024, 1, 2, nullptr},
        {D(2024, 1, 3), 30, 2023, 12, 31, nullptr},
        {D(2023, 3, 15), 3, 2023, 3, 4, nullptr},
        {D(2023, 3, 15), 30, 2023, 3, 31, nullptr},
        {D(2023, 3, 15), 31, 0, 0, 0, TEXT("QLXDate|Illegal Date: 2023,2,31")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on.Text() << " " << c.k);
        QLXDate got;
        QLXString error = QLXTestThrown([&] { got = c.on.InferMonth(c.k); }, TEXT(""));
        if (c.y == 0) {
            EXPECT_EQ(QLXString(c.pError), error);
        } else {
            EXPECT_EQ(QLXString(), error);
            EXPECT_TRUE(IsCivil(got, c.y, c.m, c.d));
        }
    }
}

TEST(QLXDate, RangesOverlap)
{
    QLXDate d1 = D(2024, 1, 1), d2 = D(2024, 1, 10), d3 = D(2024, 1, 20), d4 = D(2024, 1, 31);
    struct Case {
        QLXDate s1, e1, s2, e2;
        bool overlap;
    } cases[] = {
        {d1, d2, d3, d4, false}, {d1, d3, d2, d4, true}, {d1, d4, d2, d3, true}, {d2, d3, d1, d4, true},
        {d1, d2, d2, d3, true},  {d2, d1, d4, d3, false}, {d3, d1, d4, d2, true}, {d3, d4, d1, d2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.overlap, QLXDate::RangesOverlap(c.s1, c.e1, c.s2, c.e2))
            << c.s1.Text() << "-" << c.e1.Text() << " / " << c.s2.Text() << "-" << c.e2.Text();
    }
}

TEST(QLXDate, YearWidenWindowAndPastFlag)
{
    const QLXDate dReference(2026, 5, 14); // June 15, 2026
    struct Case {
        int iTwoDigit;
        bool bPast;
        int iYear;
    };
    // The same window as for ExpandYear, 1977 to 2076 here. 99 would be 2099, 73 years ahead, and
    // becomes 1999; with the flag 27 falls back to 1927, while 26 is the reference year itself and
    // stays.
    const Case cases[] = {
        {77, false, 1977}, {76, false, 2076}, {26, false, 2026}, {27, false, 2027},
        {0, false, 2000},  {99, false, 1999}, {27, true, 1927},  {26, true, 2026},
        {76, true, 1976},  {77, true, 1977},  {7, true, 2007},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLXDate::YearWiden(c.iTwoDigit, dReference, c.bPast), c.iYear) << c.iTwoDigit << " " << c.bPast;
}
