/*
 * Keeps decimal numbers as a whole value over a scale and does exact arithmetic on them. Text is
 * parsed once into value and scale; from then on addition and comparison first bring both operands
 * to the larger scale, and multiplication multiplies the scales. Intermediate results are held in
 * 64 bits and narrowed to 32 only after a range check, so an overflow throws instead of wrapping.
 * Rescaling works in place, one factor of ten at a time, and printing takes its number of decimals
 * from the scale through FractionLength.
 */
#include "framework/core/QLXSCLI.h"

#include <cerrno>
#include <cstdlib>

#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"

namespace {

constexpr LONGLONG Int32Max = 2147483647LL;
constexpr LONGLONG Int32Min = -2147483647LL - 1;
constexpr ULONGLONG UInt32Max = 0xFFFFFFFFull;
// Largest magnitude that can still be multiplied by 10 within 32 bits.
constexpr LONGLONG TimesTenMax = 214748364;
// Nine digits give a scale of 1000000000, which fits the 32-bit scale; a tenth would pass
// UInt32Max.
constexpr int FractionDigitsMax = 9;

const TCHAR* const ParseLocation = TEXT("QLXSCLI::QLXSCLI(LPCTSTR)");

bool IsNumberDigit(TCHAR c) { return c >= TEXT('0') && c <= TEXT('9'); }

bool IsCSpace(TCHAR c)
{
    // What the C library's number reading skips.
    return c == TEXT(' ') || (c >= TEXT('\t') && c <= TEXT('\r'));
}

// Brings v at scale s up to the scale uTarget by factors of ten; false when
// the scales are not powers of ten of each other.  s is at most 32 bits, so
// the 64-bit value cannot overflow on the way.
bool RaiseTo(LONGLONG& v, ULONGLONG s, ULONGLONG uTarget)
{
    // From scale 1 to 100, v = 5 becomes 50, then 500. On false v may already have been
    // multiplied, so a caller must not use it; Common throws in that case.
    while (s < uTarget) {
        // A scale of 0 would stay 0 when multiplied, and the loop would not end.
        if (s == 0 || s * 10 > uTarget)
            return false;
        s *= 10;
        v *= 10;
    }
    return s == uTarget;
}

// The two values brought to the larger of the two scales.
void Common(const QLXSCLI& a, const QLXSCLI& b, LONGLONG& va, LONGLONG& vb, const TCHAR* pLocation1,
            const TCHAR* pLocation2, const TCHAR* pMessage)
{
    va = a.Value();
    vb = b.Value();
    // Equal scales pass through unchecked, even when they are not powers of ten.
    if (a.Scale() < b.Scale()) {
        if (!RaiseTo(va, a.Scale(), b.Scale()))
            throw new QLXFatalError(pLocation1, pMessage, a.Scale(), b.Scale());
    } else if (b.Scale() < a.Scale()) {
        if (!RaiseTo(vb, b.Scale(), a.Scale()))
            throw new QLXFatalError(pLocation2, pMessage, a.Scale(), b.Scale());
    }
}

const TCHAR* const CompareMessage = TEXT("Incompatible Scaling Factors: %lu, %lu");

} // namespace

QLXSCLI::QLXSCLI(const TCHAR* pText)
{
    const TCHAR* pIn = pText ? pText : TEXT("");
    size_t len = static_cast<size_t>(lstrlen(pIn));
    // Refused before the copy, because QLXStrCopy cuts silently and a shortened number would parse
    // as a different one.
    if (len > ParseMax)
        throw new QLXFatalError(ParseLocation, TEXT("Value too large: %s"), pIn);

    TCHAR copy[ParseMax + 1];
    QLXStrCopy(copy, QLXCount(copy), pIn);
    QLXStrTrimLeadingSpaces(copy);
    QLXStrTrimTrailingSpaces(copy);

    TCHAR* pEnd = nullptr;
    // _tcstol sets errno on overflow but does not clear it, so an older ERANGE would be taken for
    // this number's.
    errno = 0;
    long w = _tcstol(copy, &pEnd, 10);
    if (errno == ERANGE)
        throw new QLXFatalError(ParseLocation, TEXT("Overflow: %s"), pIn);
    // With a point as the last character ("12.") the text still counts as whole, and the scale
    // keeps its default of 1. For ".5" nothing is converted, so w is 0 and pEnd stands on the
    // point.
    if (*pEnd != TEXT('.') || pEnd[1] == 0) {
        lValue = w;
        return;
    }

    // The fraction is digits only: no sign, no blank, nothing after it.
    const TCHAR* pFraction = pEnd + 1;
    size_t digits = 0;
    while (IsNumberDigit(pFraction[digits]))
        ++digits;
    if (pFraction[digits] != 0)
        throw new QLXFatalError(ParseLocation, TEXT("Bad Format"));
    if (digits > FractionDigitsMax)
        throw new QLXFatalError(ParseLocation, TEXT("Too many decimals: %s"), pIn);
    LONGLONG f = 0;
    ULONGLONG scale = 1;
    for (size_t i = 0; i < digits; ++i) {
        f = f * 10 + (pFraction[i] - TEXT('0'));
        scale *= 10;
    }

    // The sign is taken from the text, since w is 0 for "-0.5" and has lost it. There whole is 0,
    // f is 5 and scale is 10, which gives the value -5.
    const TCHAR* pSign = copy;
    while (IsCSpace(*pSign))
        ++pSign;
    bool negative = *pSign == TEXT('-');
    LONGLONG whole = w < 0 ? -static_cast<LONGLONG>(w) : w;
    LONGLONG magnitude = whole * static_cast<LONGLONG>(scale) + f;
    // The negative side reaches one further: "-214748364.8" has the magnitude 2147483648 and is
    // accepted, the same number without the sign is refused.
    if (magnitude > (negative ? -Int32Min : Int32Max))
        throw new QLXFatalError(ParseLocation, TEXT("Overflow: %s"), pIn);
    lValue = static_cast<LONG>(negative ? -magnitude : magnitude);
    uScale = static_cast<ULONG>(scale);
}

bool QLXSCLI::ScaleTo(ULONG uTarget)
{
    // Works on copies, so that a false answer or a throw leaves the object as it was. (1250, 100)
    // goes to scale 10 as 125; (1234, 100) cannot, because its last digit is not 0.
    LONGLONG v = lValue;
    ULONGLONG c = uScale;
    while (uTarget < c && v % 10 == 0 && c % 10 == 0) {
        v /= 10;
        c /= 10;
    }
    while (c != 0 && c < uTarget) {
        if (v < -TimesTenMax || v > TimesTenMax)
            throw new QLXFatalError(TEXT("QLXSCLI::ScaleTo()"), TEXT("Overflow: %ld, %lu, %lu"), static_cast<LONG>(v),
                                    static_cast<ULONG>(c), uTarget);
        v *= 10;
        c *= 10;
    }
    if (c != uTarget)
        return false;
    lValue = static_cast<LONG>(v);
    uScale = static_cast<ULONG>(c);
    return true;
}

QLXSCLI& QLXSCLI::ScaleToTruncated(ULONG uTarget)
{
    const TCHAR* pLocation = TEXT("QLXSCLI::ScaleToTruncated()");
    // Repeated division would bring any scale down to 0 and match this target, leaving a number
    // that cannot be divided out.
    if (uTarget == 0)
        throw new QLXFatalError(pLocation, TEXT("Incompatible scaling factors: %lu, %lu"), uScale, uTarget);
    while (uTarget < uScale) {
        lValue /= 10;
        uScale /= 10;
    }
    while (uScale < uTarget) {
        // A scale that is not a power of ten can fall to 0 or run past 32 bits.
        if (uScale == 0 || static_cast<ULONGLONG>(uScale) * 10 > UInt32Max)
            throw new QLXFatalError(pLocation, TEXT("Incompatible scaling factors: %lu, %lu"), uScale, uTarget);
        if (lValue < -TimesTenMax || lValue > TimesTenMax)
            throw new QLXFatalError(pLocation, TEXT("Overflow: %ld, %lu, %lu"), lValue, uScale, uTarget);
        lValue *= 10;
        uScale *= 10;
    }
    if (uScale > uTarget)
        throw new QLXFatalError(pLocation, TEXT("Incompatible scaling factors: %lu, %lu"), uScale, uTarget);
    return *this;
}

QLXSCLI& QLXSCLI::ScaleToRounded(ULONG uTarget)
{
    // Half a unit of the target is added once for all dropped digits, then the division cuts.
    // (149, 100) to scale 1 is 199 / 100 = 1; rounding digit by digit would go over 15 to 2.
    if (uTarget != 0 && uTarget < uScale) {
        // In 64 bits: the half added to a value near the limit must not wrap
        // before the first division by ten brings it back.
        LONGLONG half = uScale / uTarget / 2;
        LONGLONG v = lValue > 0 ? lValue + half : lValue - half;
        ULONG s = uScale;
        while (uTarget < s) {
            v /= 10;
            s /= 10;
        }
        lValue = static_cast<LONG>(v);
        uScale = s;
    }
    // After a reduction to a matching scale nothing is left to do here; raising the scale and
    // refusing an unusable target happen in this call.
    return ScaleToTruncated(uTarget);
}

void QLXSCLI::Normalize() noexcept
{
    // Zero loses its whole scale: (0, 100) ends as (0, 1). The test for scale 0 keeps that case
    // from looping forever.
    while (uScale != 0 && lValue % 10 == 0 && uScale % 10 == 0) {
        lValue /= 10;
        uScale /= 10;
    }
}

TCHAR* QLXSCLI::Text(TCHAR* pBuffer) const
{
    // FractionLength accepts scales from 10 up, so whole numbers must be handled before it.
    if (uScale == 1) {
        QLXFormat(pBuffer, TextChars, TEXT("%ld"), lValue);
        return pBuffer;
    }
    int k = FractionLength(uScale);
    // The sign is printed apart, because the whole part of (-5, 100) is 0 and would drop it; the
    // remainder 5 padded to two digits gives "-0.05". 64 bits are needed as the smallest LONG has
    // no positive counterpart.
    LONGLONG magnitude = lValue < 0 ? -static_cast<LONGLONG>(lValue) : lValue;
    QLXFormat(pBuffer, TextChars, TEXT("%s%ld.%0*lu"), lValue < 0 ? TEXT("-") : TEXT(""),
              static_cast<LONG>(magnitude / uScale), k, static_cast<ULONG>(magnitude % uScale));
    return pBuffer;
}

const TCHAR* QLXSCLI::Text() const
{
    static TCHAR buffer[TextChars];
    return Text(buffer);
}

QLXSCLI QLXSCLI::operator+(const QLXSCLI& o) const
{
    LONGLONG a, b;
    Common(*this, o, a, b, TEXT("QLXSCLI::operator+()-1"), TEXT("QLXSCLI::operator+()-2"),
           TEXT("Incompatible Scaling Factors: %lu, %lu"));
    LONGLONG sum = a + b;
    if (sum > Int32Max)
        throw new QLXFatalError(TEXT("QLXSCLI::operator+()"), TEXT("Overflow: %I64d"), sum);
    if (sum < Int32Min)
        throw new QLXFatalError(TEXT("QLXSCLI::operator+()"), TEXT("Underflow: %I64d"), sum);
    // Common raised both values to the larger scale: (125, 100) + (5, 10) is 125 + 50 over 100.
    return QLXSCLI(static_cast<LONG>(sum), uScale > o.uScale ? uScale : o.uScale);
}

QLXSCLI QLXSCLI::operator*(const QLXSCLI& o) const
{
    LONGLONG v = static_cast<LONGLONG>(lValue) * o.lValue;
    ULONGLONG s = static_cast<ULONGLONG>(uScale) * o.uScale;
    // Shared zeros are removed only when the product of the scales does not fit, and then down to
    // the left operand's scale if the digits allow. (150000, 100000) * (200000, 100000) starts as
    // 30000000000 over 10000000000 and ends as 300000 over 100000.
    if (s > UInt32Max) {
        while (v % 10 == 0 && s % 10 == 0 && (s > UInt32Max || s > uScale)) {
            v /= 10;
            s /= 10;
        }
    }
    if (s > UInt32Max || v > Int32Max || v < Int32Min)
        throw new QLXFatalError(TEXT("QLXSCLI::operator *()"), TEXT("Overflow: %I64d, %I64d"), v,
                                static_cast<LONGLONG>(s));
    return QLXSCLI(static_cast<LONG>(v), static_cast<ULONG>(s));
}

bool QLXSCLI::operator<(const QLXSCLI& o) const
{
    LONGLONG a, b;
    Common(*this, o, a, b, TEXT("QLXSCLI::operator<()-1"), TEXT("QLXSCLI::operator<()-2"), CompareMessage);
    return a < b;
}

bool QLXSCLI::operator<=(const QLXSCLI& o) const
{
    LONGLONG a, b;
    Common(*this, o, a, b, TEXT("QLXSCLI::operator<=()-1"), TEXT("QLXSCLI::operator<=()-2"), CompareMessage);
    return a <= b;
}

bool QLXSCLI::operator==(const QLXSCLI& o) const
{
    // Equality is that of the amounts, not of the fields: (5, 10) equals (50, 100).
    LONGLONG a, b;
    Common(*this, o, a, b, TEXT("QLXSCLI::operator==()-1"), TEXT("QLXSCLI::operator==()-2"), CompareMessage);
    return a == b;
}

int FractionLength(ULONGLONG uScale)
{
    ULONGLONG p = 1;
    for (int k = 1; k <= 16; ++k) {
        p *= 10;
        if (uScale == p)
            return k;
    }
    throw new QLXFatalError(TEXT("qlxscli:FractionLength()"), TEXT("Illegal Scalling Factor: %ld"),
                            static_cast<LONG>(uScale));
}
