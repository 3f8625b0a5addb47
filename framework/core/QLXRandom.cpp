#include "framework/core/QLXRandom.h"

#include <climits>

namespace {

constexpr long IM1 = 2147483563;
constexpr long IM2 = 2147483399;
constexpr long IMM1 = IM1 - 1;
constexpr long IA1 = 40014;
constexpr long IA2 = 40692;
constexpr long IQ1 = 53668;
constexpr long IQ2 = 52774;
constexpr long IR1 = 12211;
constexpr long IR2 = 3791;
constexpr int NTAB = 32;
constexpr float NDIV = 67108864.0f;
constexpr float AM = 1.0f / static_cast<float>(IM1);
constexpr float RNMX = 1.0f - 1.2e-7f;

long lSeed = 0;
long lSecond = 123456789;
long lLast = 0;
long aTable[NTAB] = {};

// Schrage's method: a * s mod m without 32-bit overflow.
long Step(long s, long a, long q, long r, long m)
{
    long k = s / q;
    s = a * (s - k * q) - k * r;
    return s < 0 ? s + m : s;
}

} // namespace

void sran2(long lNewSeed)
{
    lSeed = lNewSeed;
}

float ran2()
{
    if (lSeed <= 0) {
        // -LONG_MIN is not a positive long either.
        lSeed = (lSeed == 0 || lSeed == LONG_MIN) ? 1 : -lSeed;
        lSecond = lSeed;
        for (int j = NTAB + 7; j >= 0; --j) {
            lSeed = Step(lSeed, IA1, IQ1, IR1, IM1);
            if (j < NTAB)
                aTable[j] = lSeed;
        }
        lLast = aTable[0];
    }
    lSeed = Step(lSeed, IA1, IQ1, IR1, IM1);
    lSecond = Step(lSecond, IA2, IQ2, IR2, IM2);
    // The largest output, 2147483562, rounds down to 2147483520 in single
    // precision, so the index stays below NTAB.
    int j = static_cast<int>(static_cast<float>(lLast) / NDIV);
    lLast = aTable[j] - lSecond;
    aTable[j] = lSeed;
    if (lLast < 1)
        lLast += IMM1;
    float temp = AM * static_cast<float>(lLast);
    return temp > RNMX ? RNMX : temp;
}
