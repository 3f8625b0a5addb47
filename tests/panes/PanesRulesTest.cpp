// The rules the panes apply to typed text, without windows: course-number
// patterns and file-name safety, year texts, and the key-word filter.
#include <gtest/gtest.h>

#include "lists/KeyWordFilter.h"
#include "model/LUMTRAKConfiguration.h"
#include "panes/DlgYear.h"
#include "panes/LegalNumber.h"
#include "tests/support/QLXTestSupport.h"

namespace panesrules {

struct NumberCase {
    const wchar_t* pText;
    const wchar_t* pPattern;
    bool bLegal;
};

TEST(LegalNumber, WalksTextAndPatternTogether)
{
    // Text and pattern have to be used up together: 99x fails 9+ on the leftover x, and an empty
    // text fails X+ because + needs at least one character. A ? takes the backslash in ..\x, but a
    // slash, colon or backslash written in the pattern does not match even itself, and neither
    // does é.
    const NumberCase k[] = {
        {L"AB-12", L"X+", true},    {L"2009", L"9999", true},   {L"a1", L"A9", true},
        {L"", L"X+", false},        {L"12 3", L"9+", false},    {L"1x", L"99", false},
        {L"123-45", L"999-99", true}, {L"12345", L"999-99", false}, {L"ab", L"a b", false},
        {L"a/b", L"a/b", false},    {L"a:b", L"a:b", false},    {L"a\\b", L"a\\b", false},
        {L"..\\x", L"????", true},  {L"7", L"?", true},         {L"78", L"?", false},
        {L"99x", L"9+", false},     {L"abc", L"A+", true},      {L"-", L"X+", true},
        {L"\u00e9", L"X", false},   {L"\u00e9", L"\u00e9", false},
    };
    for (const NumberCase& c : k)
        EXPECT_EQ(LegalNumber(c.pText, c.pPattern), c.bLegal)
            << QLXTestNarrow(c.pText) << " / " << QLXTestNarrow(c.pPattern);
}

// A number also names its course file: under a pattern that lets anything
// through, the number still may not leave its folder or name a device.
TEST(LegalNumber, CourseNumberIsOneFileNameUnderAnyPattern)
{
    LUMTRAKConfiguration config;
    // LegalCourseNumber takes its pattern from this global, so a local configuration is put in its
    // place. The old pointer has to go back at the end, or later tests would use a configuration
    // that no longer exists.
    LUMTRAKConfiguration* pSaved = pLUMTRAKConfiguration;
    pLUMTRAKConfiguration = &config;
    const struct {
        const wchar_t* pPattern;
        const wchar_t* pText;
        bool bLegal;
    } k[] = {
        {L"", L"AB-12", true},      {L"", L"", false},         {L"", L"AB 12", false},
        {L"", L"-", true},          {L"????", L"..\\x", false}, {L"???", L"a/b", false},
        {L"?", L".", false},        {L"??", L"..", false},     {L"???", L"CON", false},
        {L"????", L"com1", false},  {L"?????", L"nul.x", false}, {L"????", L"COMX", true},
        {L"???", L"ab.", false},    {L"???", L"ab ", false},   {L"???", L"a*b", false},
        {L"???", L"a?b", false},    {L"???", L"a|b", false},   {L"9+", L"2009", true},
    };
    for (const auto& c : k) {
        _tcscpy(pLUMTRAKConfiguration->tFormatCourse, c.pPattern);
        EXPECT_EQ(LegalCourseNumber(c.pText), c.bLegal) << QLXTestNarrow(c.pText) << " / " << QLXTestNarrow(c.pPattern);
    }
    pLUMTRAKConfiguration = pSaved;
}

TEST(YearText, FourDigitsFrom2002To2099)
{
    // Both ends of the range are tried from each side. The blank in front of 2007 refuses it
    // although the number itself is in range.
    const struct {
        const TCHAR* p;
        bool bLegal;
    } k[] = {{TEXT("2001"), false}, {TEXT("2002"), true}, {TEXT("2099"), true}, {TEXT("2100"), false},
             {TEXT("200"), false},  {TEXT("20a7"), false}, {TEXT(""), false},    {TEXT(" 2007"), false}};
    for (const auto& c : k)
        EXPECT_EQ(DlgYearLegal(c.p), c.bLegal) << QLXTestNarrow(c.p);
}

TEST(KeyWordFilter, WordsAndMatches)
{
    // One key word at the start of one description word is enough, so weld finds Welding. A hyphen
    // does not start a new word, so Spot-welding fails. The trailing dot stays in the key, which
    // is why "safety." misses "safety first".
    const struct {
        const wchar_t* pKeys;
        size_t iCount;
        const wchar_t* pDescription;
        bool bPass;
    } k[] = {
        {L"", 0, L"", true},
        {L"  ,;!", 0, L"", true},
        {L"\u00e9\u00e8", 0, L"anything", true},
        {L"weld", 1, L"", false},
        {L"weld", 1, L"-- ..", false},
        {L"Weld, arc", 2, L"Arc-welding safety", true},
        {L"Weld, arc", 2, L"Welding basics", true},
        {L"Weld, arc", 2, L"Spot-welding", false},
        {L"-'Tig", 1, L"TIG torch", true},
        {L"safety.", 1, L"safety first", false},
        {L"end.", 1, L"the end.", true},
        {L"caf", 1, L"Caf\u00e9 rules", true},
        {L"Caf\u00e9", 1, L"cafeteria", true},
        {L"arc ARC Arc", 1, L"arcs", true},
        {L"weld", 1, L"we", false},
    };
    for (const auto& c : k) {
        KeyWordFilter f(c.pKeys);
        f.Parse();
        EXPECT_EQ(f.Count(), c.iCount) << QLXTestNarrow(c.pKeys);
        EXPECT_EQ(f.Match(c.pDescription), c.bPass) << QLXTestNarrow(c.pKeys) << " / " << QLXTestNarrow(c.pDescription);
    }
    std::set<std::wstring> words;
    // Punctuation in front is dropped and the dot behind is kept. The é is lost, which leaves caf
    // and explains why Café finds cafeteria above.
    KeyWordFilter::Split(words, L"-'Tig end. Caf\u00e9");
    EXPECT_EQ(words, (std::set<std::wstring>{L"tig", L"end.", L"caf"}));
}

} // namespace panesrules
