// The CD burner over the shell's class (absent under Wine) and over the
// recording stand-in built beside the tests.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "exchange/cdburn/QLXCDBurn.h"
#include "tests/shell/QLXCDBurnStandIn.h"


using qlxcdburntest::StandIn;

// The expected answers hold on a system that lacks the shell's burning class: no service, hence no
// burner, and Burn refuses even without an owner window.
TEST(QLXCDBurn, WithoutTheShellClassThereIsNoBurner)
{
    QLXCDBurn burn;
    EXPECT_FALSE(burn.HasService());
    EXPECT_FALSE(burn.HasBurner());
    EXPECT_FALSE(burn.Burn(nullptr));
}

TEST(QLXCDBurn, AMissingServerLibraryMeansNoBurner)
{
    const TCHAR* pPrevious = QLXCDBurnServerSet(TEXT("Z:\\nowhere\\QLXCDBURN.DLL"));
    QLXCDBurn burn;
    // The override has to last only while burn is constructed. It is taken back before the checks,
    // which still expect the missing library's answers.
    QLXCDBurnServerSet(pPrevious);
    EXPECT_FALSE(burn.HasService());
    EXPECT_FALSE(burn.HasBurner());
}

TEST(QLXCDBurn, HasBurnerOnlyWithARecordableDriveReported)
{
    struct Case {
        const char* pDrive;
        bool bBurner;
        bool bFailed;
    };
    for (const Case& c : {Case{"yes", true, false}, Case{"no", false, false}, Case{"fail", false, true}}) {
        SCOPED_TRACE(c.pDrive);
        StandIn s(c.pDrive);
        QLXCDBurn burn;
        ASSERT_TRUE(burn.HasService());
        EXPECT_EQ(c.bBurner, burn.HasBurner());
        // "no" and "fail" both mean no burner; only the sign of LastResult tells them apart, so it
        // is read after HasBurner.
        EXPECT_EQ(c.bFailed, burn.LastResult() < 0);
        EXPECT_EQ(std::string("drive ") + c.pDrive + "\n", s.Log());
    }
}

TEST(QLXCDBurn, TheStagingFolderIsTheShellsOrEmpty)
{
    TCHAR a[MAX_PATH + 1] = {};
    const bool bKnown = ::SHGetSpecialFolderPath(nullptr, a, CSIDL_CDBURN_AREA, FALSE) != FALSE;
    // When the shell knows no such folder, an empty string is expected, not an error.
    EXPECT_EQ(bKnown ? QLXString(a) : QLXString(), QLXCDBurn::BurnArea());
    QLXTestTempDir dir;
    const TCHAR* pPrevious = QLXCDBurnAreaSet(dir.Path().c_str());
    EXPECT_EQ(dir.Path(), QLXCDBurn::BurnArea());
    QLXCDBurnAreaSet(pPrevious);
}

TEST(QLXCDBurn, BurnHandsTheOwnerAndTheStagedFilesToTheShell)
{
    QLXTestTempDir area;
    const TCHAR* pPreviousArea = QLXCDBurnAreaSet(area.Path().c_str());
    ::SetEnvironmentVariable(TEXT("QLX_CDBURN_AREA"), area.Path().c_str());
    // Written before the .bak file, yet listed after it in the expected line.
    QLXTestWriteFile(area / TEXT("10101.lum"), "course");
    QLXTestWriteFile(area / TEXT("10101.bak"), "backup");

    StandIn s("yes");
    QLXCDBurn burn;
    HWND hOwner = ::GetDesktopWindow();
    EXPECT_TRUE(burn.Burn(hOwner));
    ::SetEnvironmentVariableA("QLX_CDBURN_FAIL", "burn");
    EXPECT_FALSE(burn.Burn(hOwner));
    EXPECT_LT(burn.LastResult(), 0L) << "the failing answer is kept";
    ::SetEnvironmentVariableA("QLX_CDBURN_AREA", nullptr);
    QLXCDBurnAreaSet(pPreviousArea);
    char vOwner[32];
    wsprintfA(vOwner, "%p", static_cast<void*>(hOwner));
    const std::string sLine = std::string("burn owner=") + vOwner + " files=10101.bak,10101.lum\n";
    // The refused burn is logged just like the first, and neither adds a "drive" line.
    EXPECT_EQ(sLine + sLine, s.Log());
}
