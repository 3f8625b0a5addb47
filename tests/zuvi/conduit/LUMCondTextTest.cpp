// The conduit's text conversions and its debug box.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/QLXTestSupport.h"
#include "zuvi/conduit/LUMCondText.h"

namespace {

// Checks the limits of the conduit's text helpers: the length its own strings may have, the
// fixed-width fields exchanged with the handheld in both directions, and the debug message box.
// The expected bytes depend on the system code page, so some cases run only under 1252.
TEST(CondText, TheConduitsOwnTextsEndAt1023Characters)
{
    EXPECT_EQ(std::string(1023, 'a'), QLXCONDString(std::wstring(1023, L'a').c_str()));
    // The buffer has 1024 places including the terminator, so 1023 characters fit and 1024 are
    // refused, not cut.
    EXPECT_EQ("QLXCONDString()|_tcslen(pTemp)>=NUMELEM(aBuffer)",
              QLXTestThrown([] { QLXCONDString(std::wstring(1024, L'a').c_str()); }));
    EXPECT_EQ("", QLXCONDString(nullptr));
}

TEST(CondText, HandheldFieldsAreCutToTheirWidthAndComeBackWhole)
{
    struct Case {
        std::wstring tText;
        size_t iWidth;
        // A text as wide as its field, such as the 48 letters, leaves no room for a terminating
        // zero.
        std::string sField;  // the bytes written; what comes back is tText cut to the field
    };
    const bool bWestern = ::GetACP() == 1252;
    std::vector<Case> vCases = {
        {L"Welding", 10, std::string("Welding\0\0\0", 10)},
        {std::wstring(48, L'n'), 48, std::string(48, 'n')},
        {std::wstring(300, L'd'), 254, std::string(254, 'd')},
        {std::wstring(), 4, std::string(4, '\0')},
    };
    if (bWestern)
        vCases.push_back({L"\u00e9\u20ac\u00df", 4, std::string("\xe9\x80\xdf\0", 4)});
    for (const Case& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.iWidth);
        // Filled with a value other than zero, so that padding the copy fails to write shows up:
        // "Welding" in 10 bytes must end in three zeros.
        std::string sField(c.iWidth, '\x55');
        lumcondCopyToHandheldText(sField.data(), c.tText.c_str(), c.iWidth);
        EXPECT_EQ(c.sField, sField);
        std::wstring tBack(c.iWidth, L'\x55');
        lumcondCopyFromHandheldText(tBack.data(), sField.data(), c.iWidth);
        const std::wstring tWant = c.tText.substr(0, c.iWidth);
        EXPECT_EQ(tWant + std::wstring(c.iWidth - tWant.size(), L'\0'), tBack);
    }
    if (bWestern) {
        // a character outside the code page comes back as its default character
        char aField[4];
        lumcondCopyToHandheldText(aField, L"\u0416", 4);
        wchar_t aBack[4];
        lumcondCopyFromHandheldText(aBack, aField, 4);
        EXPECT_EQ(L'?', aBack[0]);
    }
}

TEST(CondText, TheDebugMessageGoesThroughTheSeam)
{
    QLXTestBoxes boxes;
    lumcondDebugMessage("%s: %s", "LUMSync::SynchronizeSlow()", "Synchronization with multiple desktops");
    lumcondDebugMessage("%s", std::string(5000, 'x').c_str());
    ASSERT_EQ(2u, boxes.Count());
    const auto v = boxes.Shown();
    EXPECT_EQ("LUMSync::SynchronizeSlow(): Synchronization with multiple desktops", v[0].tText);
    EXPECT_EQ("LUMTRAK Conduit Debug", v[0].tCaption);
    EXPECT_EQ(nullptr, v[0].hOwner);
    // The low four bits hold the button type; icon flags are left out of the comparison.
    EXPECT_EQ(static_cast<UINT>(MB_OK), v[0].uType & 0xF);
    // The 5000 characters are cut to fit below 4096, not refused.
    EXPECT_GT(v[1].tText.size(), 4000u);
    EXPECT_LT(v[1].tText.size(), 4096u);
}

} // namespace
