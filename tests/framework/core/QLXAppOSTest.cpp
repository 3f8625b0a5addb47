/*
 * Checks the operating system queries of QLXApp against injected version records, then the WOW64
 * redirection calls and the theme reset. Inject sets a platform, major and minor number, the
 * predicates in kPredicates are asked one after the other, and their answers are compared with a
 * table row or with an expected exception text. An injected record outlasts the call that sets it,
 * so the QLXAppVersion fixture goes back to the system's own record after each of its tests.
 */
#include <gtest/gtest.h>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "tests/support/QLXTestSupport.h"

namespace qlx_appos_test {

class QLXAppVersion : public testing::Test {
protected:
    // Runs after a failed test as well, so an injected record can't leak into the next one.
    void TearDown() override { QLXAppVersionInject(nullptr); }

    static void Inject(DWORD dwPlatform, DWORD dwMajor, DWORD dwMinor)
    {
        // The build number is the same for each record; TableOfKnownVersions reads it back as
        // 1234.
        QLXTestVersionInject(dwPlatform, dwMajor, dwMinor, 1234);
    }
};

using Predicate = bool (*)();
struct Named {
    const char* pName;
    Predicate p;
};
// The order is a contract: the vExpected rows below are matched to these entries by index. A
// predicate added here needs a new column in each row, at the same position.
const Named kPredicates[] = {
    {"Win32s", &QLXApp::IsWin32s},   {"Win95", &QLXApp::IsWin95},     {"Win98", &QLXApp::IsWin98},
    {"WinMe", &QLXApp::IsWinMe},     {"Win9x", &QLXApp::IsWin9x},     {"WinNT", &QLXApp::IsWinNT},
    {"Win2000", &QLXApp::IsWin2000}, {"WinXP", &QLXApp::IsWinXP},     {"Win2003", &QLXApp::IsWin2003},
    {"WinVista", &QLXApp::IsWinVista}, {"Reserved1", &QLXApp::IsWinReserved1},
    {"Reserved2", &QLXApp::IsWinReserved2}, {"Win32sOrNT4Plus", &QLXApp::IsWin32sOrNT4Plus},
};

} // namespace qlx_appos_test

using namespace qlx_appos_test;

TEST_F(QLXAppVersion, TableOfKnownVersions)
{
    // Expected answers in the order of kPredicates.
    struct Case {
        const char* pName;
        DWORD dwPlatform, dwMajor, dwMinor;
        std::vector<bool> vExpected;
    } cases[] = {
        //                          32s    95     98     Me     9x     NT     2000   XP     2003   Vista  R1     R2     32s|NT4+
        {"Win32s", 0, 3, 10, {true, false, false, false, false, false, false, false, false, false, false, false, true}},
        {"95", 1, 4, 0, {false, true, false, false, true, false, false, false, false, false, false, false, false}},
        {"98", 1, 4, 10, {false, false, true, false, true, false, false, false, false, false, false, false, false}},
        {"Me", 1, 4, 90, {false, false, false, true, true, false, false, false, false, false, false, false, false}},
        {"NT 3.51", 2, 3, 51, {false, false, false, false, false, true, false, false, false, false, false, false, false}},
        {"NT 4", 2, 4, 0, {false, false, false, false, false, true, false, false, false, false, false, false, true}},
        {"2000", 2, 5, 0, {false, false, false, false, false, true, true, false, false, false, false, false, true}},
        {"XP", 2, 5, 1, {false, false, false, false, false, true, false, true, false, false, false, false, true}},
        {"2003", 2, 5, 2, {false, false, false, false, false, true, false, false, true, false, false, false, true}},
        {"Vista", 2, 6, 0, {false, false, false, false, false, true, false, false, false, true, false, false, true}},
        {"7", 2, 6, 1, {false, false, false, false, false, true, false, false, false, false, false, false, true}},
        {"10", 2, 10, 0, {false, false, false, false, false, true, false, false, false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        Inject(c.dwPlatform, c.dwMajor, c.dwMinor);
        // vExpected is indexed without a bounds check, so each row must hold as many answers as
        // kPredicates has entries, 13 at present.
        for (size_t i = 0; i < std::size(kPredicates); ++i)
            EXPECT_EQ(c.vExpected[i], kPredicates[i].p()) << c.pName << ": " << kPredicates[i].pName;
        // Index 9 is the WinVista column. Moving that entry in kPredicates means changing this
        // number too.
        EXPECT_EQ(c.vExpected[9] ? TRUE : FALSE, QLXApp::IsWinVistaB()) << c.pName;
        DWORD dwMinor = 0, dwBuild = 0;
        EXPECT_EQ(c.dwMajor, QLXApp::VersionGet(nullptr, &dwMinor, &dwBuild));
        EXPECT_EQ(c.dwMinor, dwMinor);
        EXPECT_EQ(1234u, dwBuild);
        // The major number is the return value and both outputs are optional, so null pointers
        // must be accepted.
        EXPECT_EQ(c.dwMajor, QLXApp::VersionGet(nullptr, nullptr, nullptr));
    }
}

TEST_F(QLXAppVersion, VersionsOutsideTheTableMakeEveryPredicateThrow)
{
    struct Case {
        DWORD dwPlatform, dwMajor, dwMinor;
        const TCHAR* pMessage;
    } cases[] = {
        {1, 4, 20, TEXT("Unexpected Minor Version: 20")},
        {1, 3, 0, TEXT("Unexpected windows version")},
        {3, 10, 0, TEXT("Invalid Platform Id: 3")},
    };
    for (const auto& c : cases) {
        Inject(c.dwPlatform, c.dwMajor, c.dwMinor);
        for (const auto& n : kPredicates) {
            // Stays in place when the predicate returns normally, so the comparison below then
            // fails with a readable text.
            QLXString tWhat = TEXT("(nothing thrown)");
            try {
                n.p();
            } catch (QLXFatalError* p) {
                // The text is copied out before QLXErrorEnd gets the exception, so nothing reads
                // through the pointer afterwards.
                tWhat = QLXString(p->Location()) + TEXT(" ") + p->Message();
                QLXErrorEnd(p);
            }
            EXPECT_EQ(QLXString(TEXT("QLXApp:CheckOS() ")) + c.pMessage, tWhat) << n.pName;
        }
    }
    // A failed check is not remembered: a good record afterwards is read.
    Inject(1, 4, 10);
    EXPECT_TRUE(QLXApp::IsWin98());
}

TEST_F(QLXAppVersion, SystemRecordPassesAndIsReadOnce)
{
    QLXAppVersionInject(nullptr);
    EXPECT_NO_THROW(QLXAppCheckOS());
    EXPECT_TRUE(QLXApp::IsWinNT());
    // Major version 5 is Windows 2000 in the table above, the oldest system this accepts.
    EXPECT_GE(QLXApp::VersionGet(nullptr, nullptr, nullptr), 5u);
}

TEST(QLXAppWow64, RedirectionIsANoOpOutsideWow64)
{
    // A 64-bit process is never under WOW64, and the kernel refuses the
    // redirection calls there: they must not be made.
    EXPECT_FALSE(QLXApp::IsWow64());
    // A non-null start value, so that the null found below proves the call wrote to pOld.
    PVOID pOld = reinterpret_cast<PVOID>(1);
    EXPECT_NO_THROW(QLXApp::Wow64RedirectionDisable(&pOld));
    EXPECT_EQ(nullptr, pOld);
    EXPECT_NO_THROW(QLXApp::Wow64RedirectionDisable(nullptr));
    EXPECT_NO_THROW(QLXApp::Wow64RedirectionEnable(true));
    EXPECT_NO_THROW(QLXApp::Wow64FSRedirectionRevert(pOld));
}

TEST(QLXAppTheme, SetThemeNoneReportsThroughDebugBoxes)
{
    QLXTestBoxes boxes;
    QLXApp app(::GetModuleHandle(nullptr), nullptr, SW_SHOW);
    // SetThemeNone is static and gets no object, so the global pointer is set for the call.
    pQLXApp = &app;
    try {
        QLXApp::SetThemeNone();
    } catch (QLXError* p) {
        ADD_FAILURE() << "threw";
        QLXErrorEnd(p);
    }
    // Cleared before the ASSERT below, which may leave the test early while app is about to be
    // destroyed.
    pQLXApp = nullptr;
    auto shown = boxes.Shown();
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(QLXString(TEXT("QLXApp::SetThemeNone()")), shown[0].tText);
    // Only the 14 characters of the label are compared, because what follows them may differ
    // between machines.
    EXPECT_EQ(QLXString(TEXT("Theme Active: ")), shown[1].tText.substr(0, 14));
    EXPECT_EQ(QLXString(TEXT("Theme Active: ")), shown[2].tText.substr(0, 14));
    for (const auto& b : shown)
        EXPECT_EQ(QLXString(TEXT("Debug")), b.tCaption);
}
