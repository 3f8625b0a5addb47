// Time of day, date-time stamps and the span between two stamps.
//
// QLXTime is one 32-bit count of hundredths of a second since midnight;
// QLXDateTime is a QLXDate followed by a QLXTime (8 bytes, as the lock file
// stores it).  Both stay plain values without virtual functions.
#pragma once

#include "framework/core/QLXDate.h"

class QLXTime {
public:
    static constexpr DWORD PerSecond = 100;
    static constexpr DWORD PerMinute = 6000;
    static constexpr DWORD PerHour = 360000;
    static constexpr DWORD PerDay = 8640000;
    // Room a caller's buffer needs: "hh:mm:ss", and " h:mm:ss PM", with the terminator.
    static constexpr size_t TextChars = 9;
    static constexpr size_t Text12Chars = 12;

    QLXTime() noexcept = default;
    // Throws QLXFatalError ("QLXTime", "Illegal Time").
    QLXTime(int iHour, int iMinute, int iSecond);
    // 12-hour input: 12 in the morning is 0, afternoon hours other than 12 get 12 added.
    QLXTime(int iHour, int iMinute, int iSecond, bool bAfternoon);
    // Exactly "hh:mm:ss"; throws ("QLXTime", "Illegal Time String").
    explicit QLXTime(const TCHAR* pText);
    QLXTime(const QLXTime&) noexcept = default;
    QLXTime& operator=(const QLXTime&) noexcept = default;

    // A time from a stored count of hundredths, taken as it is.
    static QLXTime FromValue(DWORD uValue) noexcept;
    static QLXTime Now();

    bool Set(int iHour, int iMinute, int iSecond) noexcept;
    static bool IsValid(int iHour, int iMinute, int iSecond) noexcept;

    // The parts rounded to the nearest second.  A value that rounds to 24:00:00
    // or later (it can come from a file) reads as 23:59:59.
    int Hour() const noexcept;
    int Minute() const noexcept;
    int Second() const noexcept;
    // Hour 1-12 and whether it is afternoon.
    void Split12(int* pHour, int* pMinute, int* pSecond, bool* pAfternoon) const noexcept;

    // "%02d:%02d:%02d"; Text12 "%2d:%02d %s" or with seconds "%2d:%02d:%02d %s".
    // The forms without a buffer share one buffer across the process (the
    // user-interface thread, or copy at once); other threads pass their own.
    const TCHAR* Text() const noexcept;
    TCHAR* Text(TCHAR* pBuffer) const noexcept;
    const TCHAR* Text12(bool bSeconds) const noexcept;
    TCHAR* Text12(bool bSeconds, TCHAR* pBuffer) const noexcept;

    DWORD Value() const noexcept { return uValue; }
    bool IsEmpty() const noexcept { return uValue == 0; }

    bool operator==(const QLXTime& t) const noexcept { return uValue == t.uValue; }
    bool operator!=(const QLXTime& t) const noexcept { return uValue != t.uValue; }
    bool operator<(const QLXTime& t) const noexcept { return uValue < t.uValue; }
    bool operator<=(const QLXTime& t) const noexcept { return uValue <= t.uValue; }
    bool operator>(const QLXTime& t) const noexcept { return uValue > t.uValue; }
    bool operator>=(const QLXTime& t) const noexcept { return uValue >= t.uValue; }
    // Signed hundredths from t to this time.
    int operator-(const QLXTime& t) const noexcept { return static_cast<int>(uValue - t.uValue); }
    // No wrap at midnight and no range check.
    QLXTime& operator+=(int iHundredths) noexcept { uValue += static_cast<DWORD>(iHundredths); return *this; }
    QLXTime& operator-=(int iHundredths) noexcept { uValue -= static_cast<DWORD>(iHundredths); return *this; }

private:
    void SplitShown(int* pHour, int* pMinute, int* pSecond) const noexcept;

    DWORD uValue = 0;
};

static_assert(sizeof(QLXTime) == 4, "course records hold a time in 4 bytes");

// Hours, minutes and seconds of a count of hundredths, rounded to the nearest
// second.  Throws ("TimeToHMS()", "Illegal Time, Hour = %ld") past 23:59:59.
void TimeToHMS(int* pHour, int* pMinute, int* pSecond, DWORD uValue);

class QLXDateTime {
public:
    QLXDateTime() noexcept = default;
    QLXDateTime(const QLXDate& d, const QLXTime& t) noexcept : dDate(d), tTime(t) {}
    QLXDateTime(const QLXDateTime&) noexcept = default;
    QLXDateTime& operator=(const QLXDateTime&) noexcept = default;

    static QLXDateTime Now() noexcept;

    QLXDate Date() const noexcept { return dDate; }
    QLXTime Time() const noexcept { return tTime; }

    bool operator<(const QLXDateTime& o) const noexcept
    {
        return dDate < o.dDate || (dDate == o.dDate && tTime < o.tTime);
    }
    bool operator<=(const QLXDateTime& o) const noexcept
    {
        return dDate < o.dDate || (dDate == o.dDate && tTime <= o.tTime);
    }
    bool operator==(const QLXDateTime& o) const noexcept { return dDate == o.dDate && tTime == o.tTime; }
    bool operator!=(const QLXDateTime& o) const noexcept { return !(*this == o); }

    // Signed hundredths from o to this stamp.  Difference is exact for any two
    // stamps; operator- keeps a 32-bit result and holds at the 32-bit limits
    // when the stamps are more than 248 days apart.
    LONGLONG Difference(const QLXDateTime& o) const noexcept;
    int operator-(const QLXDateTime& o) const noexcept;

    // Whole days (hours, ...) from this stamp to now.
    DWORD DaysPassed() const noexcept;
    DWORD HoursPassed() const noexcept;
    DWORD MinutesPassed() const noexcept;
    DWORD SecondsPassed() const noexcept;

    static bool RangesOverlap(QLXDateTime s1, QLXDateTime e1, QLXDateTime s2, QLXDateTime e2) noexcept;

private:
    QLXDate dDate;
    QLXTime tTime;
};

static_assert(sizeof(QLXDateTime) == 8, "the lock file holds a stamp in 8 bytes");

class QLXDateTimeSpan {
public:
    static constexpr size_t TextChars = 64;

    QLXDateTimeSpan() noexcept = default;
    QLXDateTimeSpan(const QLXDateTime& dtStart, const QLXDateTime& dtEnd) noexcept;
    virtual ~QLXDateTimeSpan();

    QLXDateTime Start() const noexcept { return dtStart; }
    QLXDateTime End() const noexcept { return dtEnd; }
    // End minus start in hundredths of a second.
    LONGLONG Difference() const noexcept { return iDifference; }

    // Totals, not remainders.
    DWORD Days() const noexcept;
    DWORD Hours() const noexcept;
    DWORD Minutes() const noexcept;
    double Seconds() const noexcept;

    // "%d:%02d:%02d:%02.2g": days, hours, minutes, seconds of the minute.
    // The form without a buffer shares one buffer across the process.
    const TCHAR* Text() const noexcept;
    TCHAR* Text(TCHAR* pBuffer) const noexcept;

private:
    QLXDateTime dtStart;
    QLXDateTime dtEnd;
    LONGLONG iDifference = 0;
};
