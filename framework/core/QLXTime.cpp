/*
 * Converts between hundredths of a second and clock parts or text, and measures the distance
 * between two stamps. Reading a QLXTime goes through SplitShown, which rounds to the nearest
 * second and holds at 23:59:59, so showing a time cannot fail. Stamp distances come from
 * QLXDateTime::Difference in 64 bits; the passed-time methods and QLXDateTimeSpan read them
 * through Unsigned, and their whole counts are then limited by Clamp32.
 */
#include "framework/core/QLXTime.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"

namespace {

// 8639900, the last whole second of a day.
constexpr DWORD LastShown = 23 * QLXTime::PerHour + 59 * QLXTime::PerMinute + 59 * QLXTime::PerSecond;

bool IsTimeDigit(TCHAR c) { return c >= TEXT('0') && c <= TEXT('9'); }

// Two digits to a number, "07" to 7. The caller has checked that both are digits.
int Pair(const TCHAR* p) { return (p[0] - TEXT('0')) * 10 + (p[1] - TEXT('0')); }

// A stamp difference read unsigned.  An end before its start reads as the
// low 32 bits, as the 32-bit difference always did.
ULONGLONG Unsigned(LONGLONG iDifference) noexcept
{
    if (iDifference >= 0)
        return static_cast<ULONGLONG>(iDifference);
    // For example -1 becomes 4294967295.
    return static_cast<DWORD>(iDifference);
}

// Seconds rounded to two significant digits with ties to even, as a value
// that "%.2g" then prints without a tie of its own: the C libraries disagree
// on ties (5.25 must show as 5.2, msvcrt makes it 5.3).  The long double
// products are exact, so the rounding sees the double's true value.
double RoundTwoDigits(double d) noexcept
{
    if (d <= 0)
        return 0;
    // The scale leaves two digits before the point: 5.25 becomes 52.5, rounds to the even 52 and
    // returns 5.2; 0.07 becomes 70 and returns 0.07.
    long double scale = d >= 10 ? 1.0L : d >= 1 ? 10.0L : d >= 0.1 ? 100.0L : 1000.0L;
    return static_cast<double>(rintl(static_cast<long double>(d) * scale) / scale);
}

DWORD Clamp32(ULONGLONG u) noexcept
{
    return u > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(u);
}

} // namespace

void TimeToHMS(int* pHour, int* pMinute, int* pSecond, DWORD uValue)
{
    // Adding half a second rounds to the nearest one; 64 bits keep the sum from wrapping. 8639949
    // still gives 23:59:59, while 8639950 reaches hour 24 and throws before any output is written.
    ULONGLONG v = static_cast<ULONGLONG>(uValue) + 50;
    ULONGLONG hour = v / QLXTime::PerHour;
    if (hour > 23)
        throw new QLXFatalError(TEXT("TimeToHMS()"), TEXT("Illegal Time, Hour = %ld"), static_cast<long>(hour));
    *pSecond = static_cast<int>((v / QLXTime::PerSecond) % 60);
    *pMinute = static_cast<int>((v / QLXTime::PerMinute) % 60);
    *pHour = static_cast<int>(hour);
}

QLXTime::QLXTime(int iHour, int iMinute, int iSecond)
{
    if (!Set(iHour, iMinute, iSecond))
        throw new QLXFatalError(TEXT("QLXTime"), TEXT("Illegal Time"));
}

QLXTime::QLXTime(int iHour, int iMinute, int iSecond, bool bAfternoon)
{
    if (iHour == 12 && !bAfternoon)
        iHour = 0;
    else if (iHour != 12 && bAfternoon)
        iHour += 12;
    // Set checks the converted hour, so 13 with bAfternoon becomes 25 and is refused.
    if (!Set(iHour, iMinute, iSecond))
        throw new QLXFatalError(TEXT("QLXTime"), TEXT("Illegal Time"));
}

QLXTime::QLXTime(const TCHAR* pText)
{
    const TCHAR* p = pText ? pText : TEXT("");
    // The length comes first: it keeps the loop inside the text, and a wrong shape stops the
    // condition below before Pair reads anything. Null is treated as empty and fails here.
    bool shape = lstrlen(p) == 8;
    for (int i = 0; shape && i < 8; ++i)
        shape = (i == 2 || i == 5) ? p[i] == TEXT(':') : IsTimeDigit(p[i]);
    // The shape alone is not enough: "24:00:00" passes it and is refused by Set.
    if (!shape || !Set(Pair(p), Pair(p + 3), Pair(p + 6)))
        throw new QLXFatalError(TEXT("QLXTime"), TEXT("Illegal Time String"));
}

QLXTime QLXTime::FromValue(DWORD uValue) noexcept
{
    QLXTime t;
    t.uValue = uValue;
    return t;
}

QLXTime QLXTime::Now()
{
    time_t now = time(nullptr);
    const tm* pLocal = localtime(&now);
    if (pLocal == nullptr)
        throw new QLXFatalError(TEXT("QLXTime::Now()"), TEXT("Illegal Time"));
    // The parts are used at once, since localtime returns a buffer that later calls overwrite.
    return QLXTime(pLocal->tm_hour, pLocal->tm_min, pLocal->tm_sec);
}

bool QLXTime::IsValid(int h, int m, int s) noexcept
{
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

bool QLXTime::Set(int h, int m, int s) noexcept
{
    // A refused time leaves the old value in place.
    if (!IsValid(h, m, s))
        return false;
    uValue = static_cast<DWORD>(h) * PerHour + static_cast<DWORD>(m) * PerMinute + static_cast<DWORD>(s) * PerSecond;
    return true;
}

void QLXTime::SplitShown(int* pHour, int* pMinute, int* pSecond) const noexcept
{
    DWORD v = uValue;
    // From 8639950 on, rounding would give 24:00:00 or more, so the last second of the day is used
    // instead.
    if (static_cast<ULONGLONG>(v) + 50 >= PerDay)
        v = LastShown;
    // Cannot throw: v now rounds to 23:59:59 at most.
    ULONGLONG r = static_cast<ULONGLONG>(v) + 50;
    *pSecond = static_cast<int>((r / PerSecond) % 60);
    *pMinute = static_cast<int>((r / PerMinute) % 60);
    *pHour = static_cast<int>(r / PerHour);
}

int QLXTime::Hour() const noexcept
{
    int h, m, s;
    SplitShown(&h, &m, &s);
    return h;
}

int QLXTime::Minute() const noexcept
{
    int h, m, s;
    SplitShown(&h, &m, &s);
    return m;
}

int QLXTime::Second() const noexcept
{
    int h, m, s;
    SplitShown(&h, &m, &s);
    return s;
}

void QLXTime::Split12(int* pHour, int* pMinute, int* pSecond, bool* pAfternoon) const noexcept
{
    int h, m, s;
    SplitShown(&h, &m, &s);
    // Taken before the hour is changed: 0 becomes 12 AM, 12 stays 12 PM and 15 becomes 3 PM.
    bool pm = h >= 12;
    if (h == 0)
        h = 12;
    else if (h > 12)
        h -= 12;
    *pHour = h;
    *pMinute = m;
    *pSecond = s;
    *pAfternoon = pm;
}

TCHAR* QLXTime::Text(TCHAR* pBuffer) const noexcept
{
    int h, m, s;
    SplitShown(&h, &m, &s);
    // SplitShown keeps each part to two digits, so the text is 8 characters and fits TextChars
    // with its terminator.
    QLXFormat(pBuffer, TextChars, TEXT("%02d:%02d:%02d"), h, m, s);
    return pBuffer;
}

const TCHAR* QLXTime::Text() const noexcept
{
    static TCHAR buffer[TextChars];
    return Text(buffer);
}

TCHAR* QLXTime::Text12(bool bSeconds, TCHAR* pBuffer) const noexcept
{
    int h, m, s;
    bool pm;
    Split12(&h, &m, &s, &pm);
    const TCHAR* pHalf = pm ? TEXT("PM") : TEXT("AM");
    if (bSeconds)
        QLXFormat(pBuffer, Text12Chars, TEXT("%2d:%02d:%02d %s"), h, m, s, pHalf);
    else
        QLXFormat(pBuffer, Text12Chars, TEXT("%2d:%02d %s"), h, m, pHalf);
    return pBuffer;
}

const TCHAR* QLXTime::Text12(bool bSeconds) const noexcept
{
    static TCHAR buffer[Text12Chars];
    return Text12(bSeconds, buffer);
}

QLXDateTime QLXDateTime::Now() noexcept
{
    // Date and time come from one reading of the clock; two readings could fall on either side of
    // midnight. Milliseconds are dropped.
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    QLXDate d;
    // Month and day are passed counting from 0, so 1 March goes in as 2 and 0.
    d.Set(st.wYear, st.wMonth - 1, st.wDay - 1);
    QLXTime t;
    t.Set(st.wHour, st.wMinute, st.wSecond);
    return QLXDateTime(d, t);
}

LONGLONG QLXDateTime::Difference(const QLXDateTime& o) const noexcept
{
    // Widened before subtracting, so that a smaller left side gives a negative number. From
    // 23:59:50 to 00:00:10 the next day is 8640000 + 1000 - 8639000 = 2000, or 20 seconds.
    LONGLONG days = static_cast<LONGLONG>(dDate.Value()) - static_cast<LONGLONG>(o.dDate.Value());
    LONGLONG hundredths = static_cast<LONGLONG>(tTime.Value()) - static_cast<LONGLONG>(o.tTime.Value());
    return days * QLXTime::PerDay + hundredths;
}

int QLXDateTime::operator-(const QLXDateTime& o) const noexcept
{
    LONGLONG d = Difference(o);
    // Held at the limit instead of wrapping, so the sign stays right for stamps far apart.
    if (d > 2147483647LL)
        return 2147483647;
    if (d < -2147483647LL - 1)
        return -2147483647 - 1;
    return static_cast<int>(d);
}

DWORD QLXDateTime::DaysPassed() const noexcept
{
    // A stamp ahead of the clock does not read as 0: one second ahead gives -100, read as
    // 4294967196, which is 497 days.
    return Clamp32(Unsigned(Now().Difference(*this)) / QLXTime::PerDay);
}

DWORD QLXDateTime::HoursPassed() const noexcept
{
    return Clamp32(Unsigned(Now().Difference(*this)) / QLXTime::PerHour);
}

DWORD QLXDateTime::MinutesPassed() const noexcept
{
    return Clamp32(Unsigned(Now().Difference(*this)) / QLXTime::PerMinute);
}

DWORD QLXDateTime::SecondsPassed() const noexcept
{
    return Clamp32(Unsigned(Now().Difference(*this)) / QLXTime::PerSecond);
}

bool QLXDateTime::RangesOverlap(QLXDateTime s1, QLXDateTime e1, QLXDateTime s2, QLXDateTime e2) noexcept
{
    // Ranges may be given in either direction; each is put in order first.
    if (e1 < s1)
        std::swap(s1, e1);
    if (e2 < s2)
        std::swap(s2, e2);
    auto within = [](const QLXDateTime& d, const QLXDateTime& s, const QLXDateTime& e) {
        return s <= d && d <= e;
    };
    // Both ends belong to a range, so 9:00-10:00 and 10:00-11:00 overlap. Testing both ways round
    // also finds a range that lies wholly inside the other.
    return within(s2, s1, e1) || within(e2, s1, e1) || within(s1, s2, e2) || within(e1, s2, e2);
}

QLXDateTimeSpan::QLXDateTimeSpan(const QLXDateTime& dtStartIn, const QLXDateTime& dtEndIn) noexcept
    : dtStart(dtStartIn), dtEnd(dtEndIn), iDifference(dtEndIn.Difference(dtStartIn))
{
}

QLXDateTimeSpan::~QLXDateTimeSpan() = default;

DWORD QLXDateTimeSpan::Days() const noexcept
{
    return Clamp32(Unsigned(iDifference) / QLXTime::PerDay);
}

DWORD QLXDateTimeSpan::Hours() const noexcept
{
    return Clamp32(Unsigned(iDifference) / QLXTime::PerHour);
}

DWORD QLXDateTimeSpan::Minutes() const noexcept
{
    return Clamp32(Unsigned(iDifference) / QLXTime::PerMinute);
}

double QLXDateTimeSpan::Seconds() const noexcept
{
    // Keeps the fraction and is not limited to 32 bits: 12345 gives 123.45.
    return static_cast<double>(Unsigned(iDifference)) / 100.0;
}

TCHAR* QLXDateTimeSpan::Text(TCHAR* pBuffer) const noexcept
{
    ULONGLONG u = Unsigned(iDifference);
    // Each part but the days is the remainder of the next larger unit, so 9378525 shows as
    // 1:02:03:5.2. The days stay 64 bits wide as %I64u requires, and the casts match %02d.
    QLXFormat(pBuffer, TextChars, TEXT("%I64u:%02d:%02d:%02.2g"), u / QLXTime::PerDay,
              static_cast<int>((u / QLXTime::PerHour) % 24), static_cast<int>((u / QLXTime::PerMinute) % 60),
              RoundTwoDigits(static_cast<double>(u % QLXTime::PerMinute) / 100.0));
    return pBuffer;
}

const TCHAR* QLXDateTimeSpan::Text() const noexcept
{
    static TCHAR buffer[TextChars];
    return Text(buffer);
}
