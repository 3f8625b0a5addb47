#include <gtest/gtest.h>

#include "model/LUMGUID.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/web/QLXWebStandIn.h"
#include "tests/web/QLXWebTestApp.h"

namespace lumguid_test {

// The waits between tries grow from 1 to at most 4 ms here, so a test that goes through all eleven
// tries still ends quickly.
LUMGUIDSettings StandIn(unsigned short iPort)
{
    LUMGUIDSettings t;
    t.tHost = L"127.0.0.1";
    t.iPort = iPort;
    t.iBackoffMs = 1;
    t.iBackoffMaxMs = 4;
    return t;
}

class LUMGUIDTest : public ::testing::Test {
protected:
    void SetUp() override { QLXWebTestApp(); }
};

TEST_F(LUMGUIDTest, RepliesAccordingToTheirForm)
{
    // An answer and an id are two things: the three malformed replies give an empty id, yet
    // bAnswered is true, so one request is sent and no box is shown.
    struct Case {
        QLXWebStandIn::Mode eMode;
        bool bId;
    } vCases[] = {
        {QLXWebStandIn::Mode::Good, true},
        {QLXWebStandIn::Mode::PrefixOnly, false},
        {QLXWebStandIn::Mode::NoPrefix, false},
        {QLXWebStandIn::Mode::Empty, false},
    };
    for (const Case& c : vCases) {
        QLXWebStandIn tServer(c.eMode, 4, 20);
        QLXTestBoxes tBoxes;
        LUMGUID g(StandIn(tServer.Port()));
        bool bAnswered = false;
        std::wstring tId = g.GUIDInternet({L"Task", L"Heading"}, &bAnswered);
        EXPECT_EQ(c.bId ? std::wstring(QLXWebStandIn::Id()) : std::wstring(), tId) << int(c.eMode);
        EXPECT_TRUE(bAnswered) << int(c.eMode);
        EXPECT_EQ(1, tServer.Requests()) << int(c.eMode);
        EXPECT_EQ(0u, tBoxes.Count()) << int(c.eMode);
    }
}

TEST_F(LUMGUIDTest, BodyIsTerminatedTextsEndedByAnEmptyOne)
{
    QLXWebStandIn tServer(QLXWebStandIn::Mode::Good, 2, 20);
    LUMGUID g(StandIn(tServer.Port()));
    g.GUIDInternet({L"Add \u00e9", L"Top"});
    // Each text goes out as UTF-16, low byte first, with its closing zero: 5 + 1 units, then 3 +
    // 1, then one zero for the empty text at the end, 11 units or 22 bytes. The length is passed
    // because the string would otherwise end at its first zero byte.
    std::string tExpected("A\0d\0d\0 \0\xe9\0\0\0T\0o\0p\0\0\0\0\0", 22);
    EXPECT_EQ(tExpected, tServer.LastBody());
    EXPECT_EQ(11u, LUMGUID::Body({L"Add \u00e9", L"Top"}).size());
    // With no texts at all the closing zero is still sent.
    EXPECT_EQ(1u, LUMGUID::Body({}).size());
}

TEST_F(LUMGUIDTest, NoAnswerTriesElevenTimes)
{
    QLXWebStandIn tServer(QLXWebStandIn::Mode::NoAnswer, 20, 30);
    QLXTestBoxes tBoxes;
    LUMGUID g(StandIn(tServer.Port()));
    // Starts as true so that the check below proves GUIDInternet writes false itself.
    bool bAnswered = true;
    EXPECT_EQ(L"", g.GUIDInternet({L"Task"}, &bAnswered));
    EXPECT_FALSE(bAnswered);
    EXPECT_EQ(11, g.Sends());
    EXPECT_EQ(11, tServer.Requests());
    // One box for the whole call, not one for each try.
    ASSERT_EQ(1u, tBoxes.Count());
    EXPECT_EQ(TEXT("Retries Exhaused, No Response"), tBoxes.Shown()[0].tText);
}

TEST_F(LUMGUIDTest, UpdateKeepsOldIdsAndStopsAtTheFirstTaskWithoutAnswer)
{
    auto items = [] {
        return std::vector<LUMGUIDItem>{{{L"T1"}, L"old-1"}, {{L"T2", L"H"}, L""}, {{L"T3"}, L"old-3"}};
    };
    {
        // Server down: nothing changes, one message, the rest not asked.
        LUMGUID g(StandIn(QLXWebStandIn::ClosedPort()));
        QLXTestBoxes tBoxes;
        std::vector<LUMGUIDItem> v = items();
        std::vector<size_t> vProgress;
        // The callback gets the index and the total: 0 * 10 + 3 gives the single entry 3. The
        // result is 1 although no id changed; below, where all three items are answered, it is 3.
        EXPECT_EQ(1u, LUMGUIDUpdate(g, v, [&](size_t i, size_t n) { vProgress.push_back(i * 10 + n); }));
        EXPECT_EQ((std::vector<size_t>{3}), vProgress);
        EXPECT_EQ(11, g.Sends());
        EXPECT_EQ(L"old-1", v[0].tId);
        EXPECT_EQ(L"old-3", v[2].tId);
        ASSERT_EQ(1u, tBoxes.Count());
        EXPECT_EQ(TEXT("Retries Exhaused, No Response"), tBoxes.Shown()[0].tText);
    }
    {
        // Odd answers keep the old id; good ones replace it.
        QLXWebStandIn tServer(QLXWebStandIn::Mode::NoPrefix, 8, 20);
        LUMGUID g(StandIn(tServer.Port()));
        std::vector<LUMGUIDItem> v = items();
        // A malformed answer does not stop the run as silence does, so all three items are asked,
        // and the second keeps its empty id.
        EXPECT_EQ(3u, LUMGUIDUpdate(g, v));
        EXPECT_EQ(L"old-1", v[0].tId);
        EXPECT_EQ(L"", v[1].tId);
        tServer.SetMode(QLXWebStandIn::Mode::Good);
        EXPECT_EQ(3u, LUMGUIDUpdate(g, v));
        for (const LUMGUIDItem& t : v)
            EXPECT_EQ(QLXWebStandIn::Id(), t.tId);
        // Two runs over three items, one request each and no retries.
        EXPECT_EQ(6, tServer.Requests());
    }
}

TEST(LUMGUIDReply, ParsedWithinItsLength)
{
    auto bytes = [](const std::wstring& t) {
        std::string b;
        for (wchar_t c : t) {
            b += char(c & 0xFF);
            b += char(c >> 8);
        }
        return b;
    };
    std::wstring tId = L"0123abcd-4567-89ef-0123-456789abcdef";
    // A reply counts up to its first zero or its given length and must then be 46 characters: 8 of
    // prefix in upper or lower case, 36 of id and 2 more, which need not be a line end. So 44
    // characters without the line end fail, as do 48 with two of them.
    struct Case {
        std::wstring tReply;
        size_t iCut;  // bytes left off the end
        std::wstring tResult;
    } vCases[] = {
        {L"LUMGUID:" + tId + L"\r\n", 0, tId},
        {L"lumguid:" + tId + L"\r\n", 0, tId},
        {L"LuMgUiD:" + tId + L"XY" + std::wstring(1, L'\0') + L"junk", 0, tId},
        {L"LUMGUID:" + tId, 0, L""},
        {L"LUMGUID:" + tId + L"\r\n\r\n", 0, L""},
        {L"GUID:" + tId + L"\r\n\r\n\r\n", 0, L""},
        // The length ends the reply even when the zero after it is missing.
        {L"LUMGUID:" + tId + L"\r\nMORE", 8, tId},
        {L"LUMGUID:" + tId + L"\r\n", 2, L""},
        {L"", 0, L""},
    };
    for (const Case& c : vCases) {
        std::string b = bytes(c.tReply);
        EXPECT_EQ(c.tResult, LUMGUID::ParseReply(reinterpret_cast<const unsigned char*>(b.data()), b.size() - c.iCut))
            << c.tReply.size();
    }
    // A null pointer gives an empty id even when the length claims there are bytes.
    EXPECT_EQ(L"", LUMGUID::ParseReply(nullptr, 10));
}

} // namespace lumguid_test

using namespace lumguid_test;
