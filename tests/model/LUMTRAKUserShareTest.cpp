// Built in both character modes: the lock file must read the same in the
// main programs and in the 8-bit conduit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXDate.h"
#include "model/LUMTRAKUserShare.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Written from the layout, not by either build: both must read and write it.
std::string Fixture()
{
    return QLXTestReadFile(QLXTestFixture(TEXT("model/fixtures/usershare.lck")));
}

// The stored form is the whole Data structure, so leftover characters behind a short name would
// also count as a difference.
std::string BytesOf(const LUMTRAKUserShare& r)
{
    return std::string(static_cast<const char*>(r.Bytes()), sizeof(LUMTRAKUserShare::Data));
}

} // namespace

TEST(LUMTRAKUserShare, FixtureReadsAndWritesTheSameInThisBuild)
{
    std::string tFixture = Fixture();
    // The size adds up as 8 bytes for size and version, two names of 512 characters at two bytes
    // each, and 8 bytes for date and time: 8 + 2048 + 8 = 2064.
    ASSERT_EQ(2064u, tFixture.size());
    // FromBytes returns a new object that the caller owns, or null when the bytes do not form a
    // valid record.
    std::unique_ptr<LUMTRAKUserShare> p(LUMTRAKUserShare::FromBytes(tFixture.data(), tFixture.size()));
    ASSERT_TRUE(p);
    EXPECT_EQ(QLXString(TEXT("Pat Smith")), p->UserName());
    EXPECT_EQ(QLXString(TEXT("SHOP-PC")), p->ComputerName());
    EXPECT_EQ(739963u, p->d.dtDate);
    EXPECT_EQ(4530000u, p->d.dtTime);

    LUMTRAKUserShare mine(TEXT("Pat Smith"), TEXT("SHOP-PC"), 739963, 4530000);
    // Built from the same four values, the object must match the file byte for byte, including the
    // unused rest of both names.
    EXPECT_EQ(tFixture, BytesOf(mine));
    EXPECT_EQ(tFixture, BytesOf(LUMTRAKUserShare(*p)));
}

TEST(LUMTRAKUserShare, LockFileRoundTrip)
{
    QLXTestTempDir dir;
    LUMTRAKUserShare mine(TEXT("Lee"), TEXT("LAB-3"), 1, 2);
    QLXString tPath = dir / TEXT("course.lck");
    QLXTestWriteFile(tPath, BytesOf(mine));
    std::string t = QLXTestReadFile(tPath);
    std::unique_ptr<LUMTRAKUserShare> p(LUMTRAKUserShare::FromBytes(t.data(), t.size()));
    ASSERT_TRUE(p);
    EXPECT_EQ(QLXString(TEXT("Lee")), p->UserName());
    EXPECT_EQ(QLXString(TEXT("LAB-3")), p->ComputerName());
    EXPECT_EQ(1u, p->d.dtDate);
    EXPECT_EQ(2u, p->d.dtTime);
}

TEST(LUMTRAKUserShare, NoHolderInOtherFiles)
{
    std::string tFixture = Fixture();
    std::string tWrongVersion = tFixture;
    // The version starts at offset 4 with its low byte first, so this turns 1 into 2.
    tWrongVersion[4] = 2;
    std::string tWrongSize = tFixture;
    // 2064 is 0x0810, so a low byte of 0x11 makes the stored size 2065 while the length passed in
    // stays 2064.
    tWrongSize[0] = 0x11;
    struct Case {
        std::string t;
        const char* pWhat;
    } cases[] = {
        {std::string(), "empty"},
        {tFixture.substr(0, 4), "4 bytes holding 2064"},
        {tFixture.substr(0, 2063), "one byte short"},
        {tWrongVersion, "version 2"},
        {tWrongSize, "another size"},
    };
    for (const Case& c : cases) {
        // The length passed in counts as well as the stored size: the case with 4 bytes holds the
        // right size but nothing behind it.
        std::unique_ptr<LUMTRAKUserShare> p(LUMTRAKUserShare::FromBytes(c.t.data(), c.t.size()));
        EXPECT_FALSE(p) << c.pWhat;
    }
}

TEST(LUMTRAKUserShare, NamesAreBoundedAndNeverEmpty)
{
    LUMTRAKUserShare none(QLXString(), QLXString(), 0, 0);
    EXPECT_EQ(QLXString(TEXT("Unknown User")), none.UserName());
    EXPECT_EQ(QLXString(TEXT("Unknown Computer")), none.ComputerName());

    // 600 characters are cut to 512, while exactly 512 are kept whole.
    LUMTRAKUserShare longName(QLXString(600, TEXT('u')), QLXString(512, TEXT('c')), 0, 0);
    EXPECT_EQ(QLXString(512, TEXT('u')), longName.UserName());
    EXPECT_EQ(QLXString(512, TEXT('c')), longName.ComputerName());
    // Full fields carry no terminator; the reader stops at the field's end.
    std::string t = BytesOf(longName);
    std::unique_ptr<LUMTRAKUserShare> p(LUMTRAKUserShare::FromBytes(t.data(), t.size()));
    ASSERT_TRUE(p);
    EXPECT_EQ(QLXString(512, TEXT('u')), p->UserName());
}

TEST(LUMTRAKUserShare, CurrentUserNow)
{
    // The day is taken before and after the object is made, so the test also holds when midnight
    // passes in between.
    QLXDate dBefore = QLXDate::Today();
    LUMTRAKUserShare mine;
    QLXString tUser = QLXApp::GetUserNameDisplay();
    QLXString tComputer = QLXApp::GetComputerName();
    // The names taken from the system follow the same rules as names handed in: a fixed text for
    // an empty one and a cut at 512 characters.
    EXPECT_EQ(tUser.empty() ? QLXString(TEXT("Unknown User")) : tUser.substr(0, 512), mine.UserName());
    EXPECT_EQ(tComputer.empty() ? QLXString(TEXT("Unknown Computer")) : tComputer.substr(0, 512),
              mine.ComputerName());
    EXPECT_LE(dBefore.Value(), mine.d.dtDate);
    EXPECT_GE(QLXDate::Today().Value(), mine.d.dtDate);
    EXPECT_EQ(2064u, mine.d.uSize);
    EXPECT_EQ(1u, mine.d.uVersion);
}
