// What the cross-walk cell editors take from the keyboard and the clipboard,
// and how they read a weight, without windows.
#include <gtest/gtest.h>

#include "lists/CurrRefList.h"
#include "tests/support/QLXTestSupport.h"

namespace crosswalkrules {

using refedit::WeightRead;

// One row: the typed text, the limit of the field and the expected reading. uWeight counts
// hundredths and is compared only for Stored rows, so the 0 in refused rows checks nothing.
struct WeightCase {
    const TCHAR* pText;
    uint32_t uMax;
    WeightRead eRead;
    uint32_t uWeight;
};

// Decimals past the second are cut, not rounded: 0.125 gives 12 and 1.999 gives 199. Blank text is
// a stored 0, and a point may lead or trail but not stand alone.
TEST(RefWeight, ReadsHundredthsWithinItsKindsRange)
{
    // The boundary rows pin both limits in hundredths: 167772.15 is 16777215 (2^24 - 1) and
    // 21474836.47 is 2147483647 (2^31 - 1). One hundredth more must be refused, not wrapped.
    const uint32_t a = refedit::kAsgnWeightMax;
    const uint32_t r = refedit::kRuleWeightMax;
    // The row of twenty nines exceeds even 64 bits, so a reader that merely accumulates digits in
    // a wide integer would overflow before comparing with the limit.
    const WeightCase k[] = {
        {TEXT("1.5"), a, WeightRead::Stored, 150},          {TEXT("0.125"), a, WeightRead::Stored, 12},
        {TEXT("2"), a, WeightRead::Stored, 200},            {TEXT(""), a, WeightRead::Stored, 0},
        {TEXT("  "), a, WeightRead::Stored, 0},             {TEXT(" 1.999 "), a, WeightRead::Stored, 199},
        {TEXT(".5"), a, WeightRead::Stored, 50},            {TEXT("3."), a, WeightRead::Stored, 300},
        {TEXT("167772.15"), a, WeightRead::Stored, a},      {TEXT("167772.16"), a, WeightRead::TooLarge, 0},
        {TEXT("999999"), a, WeightRead::TooLarge, 0},       {TEXT("999999"), r, WeightRead::Stored, 99999900},
        {TEXT("21474836.47"), r, WeightRead::Stored, r},    {TEXT("21474836.48"), r, WeightRead::TooLarge, 0},
        {TEXT("99999999999999999999"), r, WeightRead::TooLarge, 0},
        {TEXT("-1"), a, WeightRead::NotNumber, 0},          {TEXT("1.2.3"), a, WeightRead::NotNumber, 0},
        {TEXT("abc"), a, WeightRead::NotNumber, 0},         {TEXT("."), a, WeightRead::NotNumber, 0},
        {TEXT("1 2"), a, WeightRead::NotNumber, 0},
    };
    for (const WeightCase& c : k) {
        uint32_t u = 0;
        EXPECT_EQ(refedit::WeightFromText(c.pText, c.uMax, u), c.eRead) << QLXTestNarrow(c.pText);
        if (c.eRead == WeightRead::Stored) {
            EXPECT_EQ(u, c.uWeight) << QLXTestNarrow(c.pText);
        }
    }
    EXPECT_EQ(refedit::WeightText(150), QLXString(TEXT("1.50")));
    EXPECT_EQ(refedit::WeightText(0), QLXString(TEXT("0.00")));
}

// iCode is a character for WM_CHAR but a virtual key code for WM_KEYDOWN and WM_KEYUP.
struct KeyCase {
    UINT uMsg;
    WPARAM iCode;
    bool bWeight;
    bool bGap; // with 2 the highest assessment digit
};

// The minus keys pass the gap filter as key presses, yet the '-' character passes neither filter.
// WM_PASTE passes both, whatever the clipboard holds.
TEST(RefWeight, KeyFiltersOfTheWeightAndGapEditors)
{
    const KeyCase k[] = {
        {WM_CHAR, '5', true, false},        {WM_KEYDOWN, '5', true, false},   {WM_CHAR, '2', true, true},
        {WM_KEYDOWN, '0', true, true},      {WM_KEYUP, '3', true, false},     {WM_CHAR, '.', true, false},
        {WM_CHAR, '-', false, false},       {WM_KEYDOWN, VK_OEM_MINUS, false, true},
        {WM_KEYDOWN, VK_SUBTRACT, false, true},
        {WM_KEYDOWN, 'A', false, false},    {WM_KEYUP, 'Z', false, false},    {WM_CHAR, 'a', false, false},
        {WM_CHAR, 'Q', false, false},       {WM_CHAR, VK_BACK, true, true},   {WM_KEYDOWN, VK_LEFT, true, true},
        {WM_KEYDOWN, VK_DELETE, true, true}, {WM_PASTE, 0, true, true},        {WM_CHAR, '/', false, false},
    };
    for (const KeyCase& c : k) {
        EXPECT_EQ(refedit::WeightKeyPasses(c.uMsg, c.iCode), c.bWeight) << c.uMsg << " " << c.iCode;
        // The limit is handed over as a character, so '2' passes here while '3' and '5' do not.
        EXPECT_EQ(refedit::GapKeyPasses(c.uMsg, c.iCode, TEXT('2')), c.bGap) << c.uMsg << " " << c.iCode;
    }
}

// Pasting is stricter than reading: empty text is refused here, though WeightFromText stores it as
// 0.
TEST(RefWeight, PastesOnlyNumbers)
{
    const struct {
        const TCHAR* pText;
        bool bWeight;
    } k[] = {
        {TEXT("1.25"), true}, {TEXT("2"), true},      {TEXT("word"), false}, {TEXT(""), false},
        {TEXT("1.2.3"), false}, {TEXT("-1"), false}, {TEXT("12"), true},    {TEXT("."), false},
    };
    for (const auto& c : k)
        EXPECT_EQ(refedit::WeightPasteAllowed(c.pText), c.bWeight) << QLXTestNarrow(c.pText);
}

} // namespace crosswalkrules
