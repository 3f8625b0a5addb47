// The program's date: one 32-bit day number counted from 1 January of year 1
// in the proleptic Gregorian calendar.  0 is the empty date.
//
// Course records hold the bare day number (4 bytes, little-endian), so the
// class stays a plain 4-byte value: no virtual functions, trivially copyable.
//
// Months and days are 0-based in the constructors and Split, 1-based in the
// Month and Day accessors.
#pragma once

#include "framework/core/QLXString.h"

class QLXDate {
public:
    // Largest year whose every day fits a signed 32-bit day number.
    static constexpr int YearMax = 5879610;
    // Room a caller's buffer needs for Text: "mm/dd/yy" and the terminator.
    static constexpr size_t TextChars = 9;

    QLXDate() noexcept = default;
    // Throws QLXFatalError ("QLXDate", "Illegal Date: %d,%d,%d") for a date that does not exist.
    QLXDate(int iYear, int iMonth, int iDay);
    // "mm/dd/yy", "mm/dd/yyyy" or "m/d/yyyy"; a two-digit year is completed
    // around today's year.  Throws ("QLXDate", "Illegal Date String: %s").
    QLXDate(const TCHAR* pText, bool bNotInFuture);
    QLXDate(const QLXDate&) noexcept = default;
    QLXDate& operator=(const QLXDate&) noexcept = default;

    // A date from a stored day number, taken as it is.
    static QLXDate FromValue(DWORD uValue) noexcept;
    static QLXDate Today();
    static QLXDate Easter(int iYear);

    // (0, -1, -1) sets the empty date; an invalid date leaves this one unchanged.
    bool Set(int iYear, int iMonth, int iDay) noexcept;
    static bool IsValid(int iYear, int iMonth, int iDay) noexcept;
    // (0, 0, 0) for the empty date.
    void Split(int* pYear, int* pMonth, int* pDay) const noexcept;
    int Year() const noexcept;
    int Month() const noexcept;  // 1-12
    int Day() const noexcept;    // 1-31
    int DayOfWeek() const noexcept;  // 0 Sunday .. 6 Saturday
    int DaysInMonth() const noexcept;
    static int MonthLength(int iMonth, int iYear) noexcept;
    static bool IsLeapYear(int iYear) noexcept;
    static int DaysInYear(int iYear) noexcept;

    DWORD Value() const noexcept { return uDay; }
    bool IsEmpty() const noexcept { return uDay == 0; }

    // "%02d/%02d/%02d" (month, day, year mod 100), "00/00/00" when empty.
    // The form without a buffer shares one buffer across the process: for the
    // user-interface thread, or copy at once.  Other threads pass their own
    // buffer of at least TextChars characters.
    const TCHAR* Text() const noexcept;
    TCHAR* Text(TCHAR* pBuffer) const noexcept;

    bool operator==(const QLXDate& d) const noexcept { return uDay == d.uDay; }
    bool operator!=(const QLXDate& d) const noexcept { return uDay != d.uDay; }
    bool operator<(const QLXDate& d) const noexcept { return uDay < d.uDay; }
    bool operator<=(const QLXDate& d) const noexcept { return uDay <= d.uDay; }
    bool operator>(const QLXDate& d) const noexcept { return uDay > d.uDay; }
    bool operator>=(const QLXDate& d) const noexcept { return uDay >= d.uDay; }

    // Signed days from d to this date.
    int operator-(const QLXDate& d) const noexcept { return static_cast<int>(uDay - d.uDay); }
    QLXDate operator+(int iDays) const noexcept { return FromValue(uDay + static_cast<DWORD>(iDays)); }
    QLXDate operator-(int iDays) const noexcept { return FromValue(uDay - static_cast<DWORD>(iDays)); }
    QLXDate& operator+=(int iDays) noexcept { uDay += static_cast<DWORD>(iDays); return *this; }
    QLXDate& operator-=(int iDays) noexcept { uDay -= static_cast<DWORD>(iDays); return *this; }

    // The same day of the following month, lowered to its last day when shorter.
    QLXDate NextMonth() const;
    // The year ending in iTwoDigitYear within 49 years before to 50 after the
    // reference year; with bNotInFuture moved back by centuries until not after it.
    static int ExpandYear(int iTwoDigitYear, const QLXDate& dReference, bool bNotInFuture) noexcept;
    // The date field's name for the same window: with bPast a year after the
    // reference year is moved back a century.
    static int YearWiden(int iTwoDigitYear, const QLXDate& dReference, bool bPast) noexcept
    {
        return ExpandYear(iTwoDigitYear, dReference, bPast);
    }
    static bool RangesOverlap(QLXDate dStart1, QLXDate dEnd1, QLXDate dStart2, QLXDate dEnd2) noexcept;
    // The date with day iDay (0-based) nearest this one: this month, the one
    // before or the one after.  Throws "Unable to infer month: %d".
    QLXDate InferMonth(int iDay) const;
    // Whole years from dReference to this date; the days beyond them go to *pDays.
    int YearsPassed(int* pDays, const QLXDate& dReference) const;

private:
    static DWORD Number(int iYear, int iMonth, int iDay) noexcept;

    DWORD uDay = 0;
};

static_assert(sizeof(QLXDate) == 4, "course records hold a date in 4 bytes");

// "SUN" .. "SAT"; throws ("qlxdate:DayOfWeekText3()", "Illegal Day: %d") outside 0-6.
const TCHAR* DayOfWeekText3(int iDayOfWeek);
// "January" .. "December" for 0-11; throws ("qlxdate:MonthText()", "Illegal Month: %d").
const TCHAR* MonthText(int iMonth);
