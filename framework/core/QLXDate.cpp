/*
 * Converts between calendar dates and one day number, so that comparing, subtracting and shifting
 * dates become integer arithmetic. Dates given as numbers, as text or by the clock pass through
 * Set, which checks them with IsValid before Number computes the value; Split is the inverse and
 * gives year, month and day back. Months and days stay 0-based inside, and the value 0 doubles as
 * the empty date. FromValue and the day operators work on the bare number without that check.
 */
#include "framework/core/QLXDate.h"

#include <utility>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"

namespace {

// The cycles differ by one leap day at each level: 25 * 1461 - 1 = 36524, since a century year is
// normally not a leap year, and 4 * 36524 + 1 = 146097, since every 400th year is one.
constexpr DWORD DaysPer400Years = 146097;
constexpr DWORD DaysPer100Years = 36524;
constexpr DWORD DaysPer4Years = 1461;

const int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const TCHAR* const DayNames[7] = {TEXT("SUN"), TEXT("MON"), TEXT("TUE"), TEXT("WED"),
                                  TEXT("THU"), TEXT("FRI"), TEXT("SAT")};

const TCHAR* const MonthNames[12] = {TEXT("January"), TEXT("February"), TEXT("March"),
                                     TEXT("April"),   TEXT("May"),      TEXT("June"),
                                     TEXT("July"),    TEXT("August"),   TEXT("September"),
                                     TEXT("October"), TEXT("November"), TEXT("December")};

bool IsDateDigit(TCHAR c) { return c >= TEXT('0') && c <= TEXT('9'); }

// Only ASCII digits count: the wide classification also takes other scripts' digits.
int DigitsValue(const TCHAR* p, size_t n)
{
    int v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v * 10 + (p[i] - TEXT('0'));
    return v;
}

size_t DigitRun(const TCHAR* p)
{
    size_t n = 0;
    while (IsDateDigit(p[n]))
        ++n;
    return n;
}

// "dd/dd/" followed by nYear digits and the end of the text.
bool FixedShape(const TCHAR* p, size_t nYear)
{
    size_t len = 0;
    while (p[len])
        ++len;
    // The length is settled first, so the loop here and the callers' fixed offsets 0, 3 and 6 stay
    // inside the text.
    if (len != 6 + nYear)
        return false;
    for (size_t i = 0; i < len; ++i) {
        bool slash = (i == 2 || i == 5);
        if (slash ? p[i] != TEXT('/') : !IsDateDigit(p[i]))
            return false;
    }
    return true;
}

bool IsAllZeroDate(const TCHAR* p, const TCHAR* pZero)
{
    // Only digits and slashes: an exact comparison is a case-blind one.
    return lstrcmp(p, pZero) == 0;
}

} // namespace

QLXDate::QLXDate(int iYear, int iMonth, int iDay)
{
    // (0, -1, -1) passes Set, so it builds an empty date instead of throwing.
    if (!Set(iYear, iMonth, iDay))
        throw new QLXFatalError(TEXT("QLXDate"), TEXT("Illegal Date: %d,%d,%d"), iYear, iMonth, iDay);
}

QLXDate::QLXDate(const TCHAR* pText, bool bNotInFuture)
{
    const TCHAR* p = pText ? pText : TEXT("");

    if (FixedShape(p, 2)) {
        // Zeros must be caught before the year is widened: around 2024 "00/00/00" would become
        // year 2000 with month -1, which Set refuses.
        if (IsAllZeroDate(p, TEXT("00/00/00")))
            return;
        int year = ExpandYear(DigitsValue(p + 6, 2), Today(), bNotInFuture);
        if (Set(year, DigitsValue(p, 2) - 1, DigitsValue(p + 3, 2) - 1))
            return;
    }
    if (FixedShape(p, 4)) {
        if (IsAllZeroDate(p, TEXT("00/00/0000")))
            return;
        if (Set(DigitsValue(p + 6, 4), DigitsValue(p, 2) - 1, DigitsValue(p + 3, 2) - 1))
            return;
    }
    if (IsAllZeroDate(p, TEXT("00/00/0000")))
        return;
    // Takes one-digit months and days, but only with a four-digit year: "3/7/2024" gives runs of
    // 1, 1 and 4 and ends in Set(2024, 2, 6), while "3/7/24" reaches the throw. A run stops at the
    // terminator at the latest, so the character after it can be read.
    size_t nMonth = DigitRun(p);
    if (nMonth >= 1 && nMonth <= 2 && p[nMonth] == TEXT('/')) {
        const TCHAR* pDay = p + nMonth + 1;
        size_t nDay = DigitRun(pDay);
        if (nDay >= 1 && nDay <= 2 && pDay[nDay] == TEXT('/')) {
            const TCHAR* pYear = pDay + nDay + 1;
            if (DigitRun(pYear) == 4 && pYear[4] == 0) {
                int month = DigitsValue(p, nMonth);
                int day = DigitsValue(pDay, nDay);
                int year = DigitsValue(pYear, 4);
                if (month == 0 && day == 0 && year == 0)
                    return;
                if (Set(year, month - 1, day - 1))
                    return;
            }
        }
    }
    throw new QLXFatalError(TEXT("QLXDate"), TEXT("Illegal Date String: %s"), p);
}

QLXDate QLXDate::FromValue(DWORD uValue) noexcept
{
    QLXDate d;
    d.uDay = uValue;
    return d;
}

QLXDate QLXDate::Today()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    // SYSTEMTIME counts months and days from 1, the constructor from 0.
    return QLXDate(st.wYear, st.wMonth - 1, st.wDay - 1);
}

QLXDate QLXDate::Easter(int y)
{
    // Oudin's algorithm for the Gregorian calendar.
    int c = y / 100;
    // n is the year's place in the 19-year lunar cycle, i the full moon counted from 21 March, and
    // l the distance to the Sunday. For 2024: n = 10, i = 4, j = 1, l = 3, which gives 31 March;
    // from l = 4 on the month becomes 4 and 31 days come off.
    int n = y - 19 * (y / 19);
    int k = (c - 17) / 25;
    int i = c - c / 4 - (c - k) / 3 + 19 * n + 15;
    i = i - 30 * (i / 30);
    i = i - (i / 28) * (1 - (i / 28) * (29 / (i + 1)) * ((21 - n) / 11));
    int j = y + y / 4 + i + 2 - c + c / 4;
    j = j - 7 * (j / 7);
    int l = i - j;
    int month = 3 + (l + 40) / 44;
    int day = l + 28 - 31 * (month / 4);
    return QLXDate(y, month - 1, day - 1);
}

bool QLXDate::IsLeapYear(int y) noexcept
{
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int QLXDate::DaysInYear(int y) noexcept
{
    return IsLeapYear(y) ? 366 : 365;
}

int QLXDate::MonthLength(int m, int y) noexcept
{
    if (m < 0 || m > 11)
        return 0;
    return (m == 1 && IsLeapYear(y)) ? 29 : MonthDays[m];
}

bool QLXDate::IsValid(int y, int m, int d) noexcept
{
    return y >= 1 && y <= YearMax && m >= 0 && m <= 11 && d >= 0 && d < MonthLength(m, y);
}

DWORD QLXDate::Number(int y, int m, int d) noexcept
{
    // Whole cycles before the year are added first, then the months before m. 1 March 2024: 2023 =
    // 5 * 400 + 5 * 4 + 3, so 730485 + 7305 + 1095 = 738885, plus 31 + 29 gives 738945.
    DWORD n = static_cast<DWORD>(y - 1);
    DWORD r = n % 400;
    DWORD v = (n / 400) * DaysPer400Years + (r / 100) * DaysPer100Years + ((r % 100) / 4) * DaysPer4Years +
              ((r % 100) % 4) * 365;
    for (int i = 0; i < m; ++i)
        v += static_cast<DWORD>(MonthLength(i, y));
    return v + static_cast<DWORD>(d);
}

bool QLXDate::Set(int y, int m, int d) noexcept
{
    if (y == 0 && m == -1 && d == -1) {
        uDay = 0;
        return true;
    }
    // Number checks nothing itself: year 0 would wrap around in its unsigned y - 1, so invalid
    // input must stop here.
    if (!IsValid(y, m, d))
        return false;
    uDay = Number(y, m, d);
    return true;
}

void QLXDate::Split(int* pYear, int* pMonth, int* pDay) const noexcept
{
    int y = 0, m = 0, d = 0;
    // The empty date leaves all three at 0, so Year answers 0 while Month and Day answer 1.
    if (uDay != 0) {
        DWORD v = uDay;
        y = static_cast<int>(v / DaysPer400Years) * 400 + 1;
        DWORD r = v % DaysPer400Years;
        y += static_cast<int>(r / DaysPer100Years) * 100;
        r %= DaysPer100Years;
        y += static_cast<int>(r / DaysPer4Years) * 4;
        r %= DaysPer4Years;
        // r is below 1461 here, so at most three years come off; their lengths are asked one by
        // one because the leap year is the longer one.
        while (r >= static_cast<DWORD>(DaysInYear(y))) {
            r -= static_cast<DWORD>(DaysInYear(y));
            ++y;
        }
        while (m <= 10 && r >= static_cast<DWORD>(MonthLength(m, y))) {
            r -= static_cast<DWORD>(MonthLength(m, y));
            ++m;
        }
        d = static_cast<int>(r);
        // The last day of a 400-year cycle has been carried into the next cycle.
        if ((y - 1) % 400 == 0 && m == 0 && d == 0 && Number(y, 0, 0) != v) {
            // Example: 146096 / 36524 is 4, so day 146096 arrives as 1 January 401, whose number
            // is 146097. The mismatch shows the carry, and the date is put back to 31 December
            // 400.
            y -= 1;
            m = 11;
            d = 30;
        }
    }
    if (pYear)
        *pYear = y;
    if (pMonth)
        *pMonth = m;
    if (pDay)
        *pDay = d;
}

int QLXDate::Year() const noexcept
{
    int y;
    Split(&y, nullptr, nullptr);
    return y;
}

int QLXDate::Month() const noexcept
{
    int m;
    Split(nullptr, &m, nullptr);
    return m + 1;
}

int QLXDate::Day() const noexcept
{
    int d;
    Split(nullptr, nullptr, &d);
    return d + 1;
}

int QLXDate::DayOfWeek() const noexcept
{
    // Day 0 is a Monday, hence the 1: 738945 (1 March 2024) gives 738946 % 7 = 5, a Friday.
    return static_cast<int>((uDay + 1) % 7);
}

int QLXDate::DaysInMonth() const noexcept
{
    int y, m;
    Split(&y, &m, nullptr);
    return MonthLength(m, y);
}

TCHAR* QLXDate::Text(TCHAR* pBuffer) const noexcept
{
    // The century is lost in the text. A date in 1950 prints year 50, which the text constructor
    // reads as 2050 when today's year is 2024.
    int y, m, d;
    Split(&y, &m, &d);
    if (uDay == 0)
        QLXFormat(pBuffer, TextChars, TEXT("00/00/00"));
    else
        QLXFormat(pBuffer, TextChars, TEXT("%02d/%02d/%02d"), m + 1, d + 1, y % 100);
    return pBuffer;
}

const TCHAR* QLXDate::Text() const noexcept
{
    static TCHAR buffer[TextChars];
    return Text(buffer);
}

QLXDate QLXDate::NextMonth() const
{
    int y, m, d;
    Split(&y, &m, &d);
    if (++m > 11) {
        m = 0;
        ++y;
    }
    // 31 January 2024 becomes 29 February, and a further step gives 29 March: the lowered day is
    // not remembered. An empty date has year 0, so the constructor throws.
    int last = MonthLength(m, y) - 1;
    return QLXDate(y, m, d > last ? last : d);
}

int QLXDate::ExpandYear(int iTwoDigitYear, const QLXDate& dReference, bool bNotInFuture) noexcept
{
    int ref = dReference.Year();
    int low = ref - 49;
    // C++ keeps the sign of a negative remainder, so 100 is added and the remainder taken again.
    // With reference year 2024 low is 1975: 75 gives offset 0 and 1975, 74 gives offset 99 and
    // 2074, or 1974 with bNotInFuture. Only years are compared, so a later day in the reference
    // year itself stays.
    int offset = ((iTwoDigitYear - low) % 100 + 100) % 100;
    int year = low + offset;
    if (bNotInFuture && year > 0) {
        while (year > ref)
            year -= 100;
    }
    return year;
}

bool QLXDate::RangesOverlap(QLXDate s1, QLXDate e1, QLXDate s2, QLXDate e2) noexcept
{
    // The ends may come in either order. Both ends count as part of a range, so ranges sharing a
    // single day overlap.
    if (e1 < s1)
        std::swap(s1, e1);
    if (e2 < s2)
        std::swap(s2, e2);
    auto within = [](QLXDate d, QLXDate s, QLXDate e) { return s <= d && d <= e; };
    return within(s2, s1, e1) || within(e2, s1, e1) || within(s1, s2, e2) || within(e1, s2, e2);
}

QLXDate QLXDate::InferMonth(int k) const
{
    int y, m, d;
    Split(&y, &m, &d);
    // Looking a week each way tells whether a month boundary is near. If not, k is taken in this
    // month, and the constructor throws if the month has no such day.
    int y1, m1, d1;
    (*this - 7).Split(&y1, &m1, &d1);
    int y2, m2, d2;
    (*this + 7).Split(&y2, &m2, &d2);
    bool earlierSame = (y1 == y && m1 == m);
    bool laterSame = (y2 == y && m2 == m);

    if (earlierSame && laterSame)
        return QLXDate(y, m, k);
    if (earlierSame) {
        // Near the month's end: from 28 January 2024 d1 is 20 and d2 is 3, so k = 25 is 26 January
        // and k = 1 is 2 February, while k = 10 fits nowhere and throws.
        if (d1 <= k && k <= d)
            return QLXDate(y, m, k);
        if (d < k && k < MonthLength(m, y))
            return QLXDate(y, m, k);
        if (0 <= k && k <= d2)
            return QLXDate(y2, m2, k);
    } else if (laterSame) {
        // Near the month's start: from 3 March 2024 d1 is 24, so k = 27 goes back to 28 February.
        if (d <= k && k <= d2)
            return QLXDate(y, m, k);
        if (0 <= k && k < d)
            return QLXDate(y, m, k);
        if (d1 <= k && k < MonthLength(m1, y1))
            return QLXDate(y1, m1, k);
    }
    throw new QLXFatalError(TEXT("QLXDate::InferMonth()"), TEXT("Unable to infer month: %d"), k);
}

int QLXDate::YearsPassed(int* pDays, const QLXDate& dReference) const
{
    if (dReference > *this)
        throw new QLXFatalError(TEXT("QLXDate::YearsPassed()"), TEXT("dReference>*this"));
    int ry, rm, rd;
    dReference.Split(&ry, &rm, &rd);
    int y = Year();

    auto anniversary = [rm, rd](int year) {
        int day = rd;
        // Someone counting from 29 February has the anniversary on 28 February in common years;
        // without this the constructor would throw.
        if (rm == 1 && rd == 28 && !IsLeapYear(year))
            day = 27;
        return QLXDate(year, rm, day);
    };

    int years;
    QLXDate dTemp = anniversary(y);
    if (dTemp <= *this) {
        years = y - ry;
    } else {
        // This year's anniversary is still ahead, so the count runs from last year's: 15 June 2020
        // to 10 March 2023 gives 2 years and 268 days. It cannot fall before the reference year,
        // because the reference is not later than this date.
        dTemp = anniversary(y - 1);
        years = y - 1 - ry;
        if (*this < dTemp)
            throw new QLXFatalError(TEXT("QLXDate::YearsPassed()"), TEXT("*this<dTemp"));
    }
    if (pDays)
        *pDays = *this - dTemp;
    return years;
}

const TCHAR* DayOfWeekText3(int iDayOfWeek)
{
    if (iDayOfWeek < 0 || iDayOfWeek > 6)
        throw new QLXFatalError(TEXT("qlxdate:DayOfWeekText3()"), TEXT("Illegal Day: %d"), iDayOfWeek);
    return DayNames[iDayOfWeek];
}

const TCHAR* MonthText(int iMonth)
{
    // The index is 0-based, so a result of Month() needs 1 taken off first.
    if (iMonth < 0 || iMonth > 11)
        throw new QLXFatalError(TEXT("qlxdate:MonthText()"), TEXT("Illegal Month: %d"), iMonth);
    return MonthNames[iMonth];
}
