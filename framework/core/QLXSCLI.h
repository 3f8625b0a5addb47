// An exact decimal number: a signed 32-bit value over a power-of-ten scale,
// so (12345, 100) is 123.45.  Scores and rule values are hundredths.
//
// Kept as a plain 8-byte value (value, then scale) without virtual functions.
// Every failure throws QLXFatalError.
#pragma once

#include "framework/core/QLXString.h"

class QLXSCLI {
public:
    // Room a caller's buffer needs for Text, terminator included.
    static constexpr size_t TextChars = 32;
    // Longest text the parser takes.
    static constexpr size_t ParseMax = 63;

    QLXSCLI() noexcept = default;
    QLXSCLI(LONG lValueIn, ULONG uScaleIn) noexcept : lValue(lValueIn), uScale(uScaleIn) {}
    // Blanks around the number are dropped and text after a whole number is
    // ignored ("pqr" is 0); after a point only digits may follow, at most 9.
    // A number that does not fit 32 bits is refused.
    explicit QLXSCLI(const TCHAR* pText);
    QLXSCLI(const QLXSCLI&) noexcept = default;
    QLXSCLI& operator=(const QLXSCLI&) noexcept = default;

    LONG Value() const noexcept { return lValue; }
    ULONG Scale() const noexcept { return uScale; }

    // Exact rescaling; false (and no change) when digits would be lost.
    bool ScaleTo(ULONG uTarget);
    // Drops decimals toward zero, or adds zeros.
    QLXSCLI& ScaleToTruncated(ULONG uTarget);
    // Rounds half away from zero.
    QLXSCLI& ScaleToRounded(ULONG uTarget);
    // Removes the trailing zeros value and scale share.
    void Normalize() noexcept;

    // The decimal text with as many decimals as the scale has zeros.  The form
    // without a buffer shares one buffer across the process (user-interface
    // thread, or copy at once); other threads pass their own of TextChars.
    const TCHAR* Text() const;
    TCHAR* Text(TCHAR* pBuffer) const;

    QLXSCLI operator+(const QLXSCLI& o) const;
    QLXSCLI operator*(const QLXSCLI& o) const;
    bool operator<(const QLXSCLI& o) const;
    bool operator<=(const QLXSCLI& o) const;
    bool operator==(const QLXSCLI& o) const;

private:
    LONG lValue = 0;
    ULONG uScale = 1;
};

static_assert(sizeof(QLXSCLI) == 8, "value and scale, 4 bytes each");

// k for a scale of 10^k, k from 1 to 16; throws ("qlxscli:FractionLength()",
// "Illegal Scalling Factor: %ld") for any other scale.
int FractionLength(ULONGLONG uScale);
