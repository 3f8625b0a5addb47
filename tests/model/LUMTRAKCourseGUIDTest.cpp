#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKCourseUpdate.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/web/QLXWebStandIn.h"
#include "tests/web/QLXWebTestApp.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseGUIDTestFile {

namespace lumtrak_courseguid_test {

struct Course : LUMTRAKRecordCourse {
    // Owns the tasks, while vTasks of the base holds plain pointers to the same objects in the
    // same order.
    std::vector<std::unique_ptr<LUMTRAKTask>> vOwned;
    Course()
    {
        Add(L"Math", 2, L"old-math");
        Add(L"Sum", 1, L"");
        Add(L"Carry", 0, L"old-carry");
    }
    // iLevel: 2 category, 1 heading, 0 item.
    void Add(const wchar_t* pText, int iLevel, const wchar_t* pId)
    {
        auto pData = std::make_unique<LUMTRAKTask::Data>();
        std::memset(pData.get(), 0, sizeof(LUMTRAKTask::Data));
        pData->tDescription.Set(pText);
        pData->bHeading = iLevel > 0;
        pData->bIsCategory = iLevel == 2;
        pData->wGUIDInternet.Set(pId);
        // The size is read before the push, so the three tasks get the ids 0, 1 and 2.
        vOwned.push_back(std::make_unique<LUMTRAKTask>(static_cast<uint32_t>(vOwned.size()), *pData));
        vTasks.push_back(vOwned.back().get());
    }
    std::vector<std::wstring> Ids() const
    {
        std::vector<std::wstring> v;
        for (const LUMTRAKTask* t : vTasks)
            v.push_back(t->d.wGUIDInternet.Get());
        return v;
    }
};

bool Connected()
{
    return true;
}
bool NotConnected()
{
    return false;
}

class CourseGUIDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLXWebTestApp();
        LUMTRAKCourseUpdate::pInternetAvailable = &Connected;
    }
    // Needed because FailuresKeepTheIds leaves NotConnected installed, and the pointer outlives
    // the fixture.
    void TearDown() override { LUMTRAKCourseUpdate::pInternetAvailable = pSaved; }
    static LUMGUIDSettings StandIn(unsigned short iPort)
    {
        LUMGUIDSettings t;
        t.iPort = iPort;
        t.iBackoffMs = 1;
        t.iBackoffMaxMs = 4;
        return t;
    }
    // Initialised when the fixture is constructed, which is before SetUp installs Connected, so it
    // holds the pointer found at the start.
    bool (*pSaved)() = LUMTRAKCourseUpdate::pInternetAvailable;
};

TEST_F(CourseGUIDTest, EveryTaskGetsTheIdForItsPath)
{
    QLXWebStandIn tServer(QLXWebStandIn::Mode::Good, 8, 20);
    Course c;
    LUMGUIDSettings t = StandIn(tServer.Port());
    std::vector<std::wstring> vSeen;
    EXPECT_EQ(3u, LUMTRAKCourseUpdate::GUIDInternet(c, L"127.0.0.1", [&](size_t i, size_t n, LUMTRAKTask* p) {
        vSeen.push_back(std::to_wstring(i) + L"/" + std::to_wstring(n) + L" " + p->Description());
    }, &t));
    EXPECT_EQ((std::vector<std::wstring>{L"0/3 Math", L"1/3 Sum", L"2/3 Carry"}), vSeen);
    std::wstring tId = QLXWebStandIn::Id();
    EXPECT_EQ((std::vector<std::wstring>{tId, tId, tId}), c.Ids());
    // The last task's path: its category, its heading, then itself.
    EXPECT_EQ(std::string("M\0a\0t\0h\0\0\0S\0u\0m\0\0\0C\0a\0r\0r\0y\0\0\0\0\0", 32), tServer.LastBody());
    // The body just compared is 32 bytes: three names in two-byte characters, each with a two-byte
    // zero, and one more two-byte zero at the end (10 + 8 + 12 + 2). Although that path names the
    // parents, the item's parent pointer is null after the call.
    EXPECT_EQ(nullptr, c.vTasks[2]->pParent);
}

TEST_F(CourseGUIDTest, FailuresKeepTheIds)
{
    Course c;
    // Taken once, since the three blocks below share the course and none of them may change an id.
    const std::vector<std::wstring> vOld = c.Ids();
    {
        // Server down: one message, the update ends at the first task.
        QLXTestBoxes tBoxes;
        LUMGUIDSettings t = StandIn(QLXWebStandIn::ClosedPort());
        EXPECT_EQ(1u, LUMTRAKCourseUpdate::GUIDInternet(c, L"127.0.0.1", {}, &t));
        EXPECT_EQ(vOld, c.Ids());
        // Must be an ASSERT, because the next line indexes the first box.
        ASSERT_EQ(1u, tBoxes.Count());
        EXPECT_EQ(TEXT("Retries Exhaused, No Response"), tBoxes.Shown()[0].tText);
    }
    {
        // Answers without an id: every task asked, none changed.
        QLXWebStandIn tServer(QLXWebStandIn::Mode::PrefixOnly, 8, 20);
        LUMGUIDSettings t = StandIn(tServer.Port());
        EXPECT_EQ(3u, LUMTRAKCourseUpdate::GUIDInternet(c, L"127.0.0.1", {}, &t));
        EXPECT_EQ(vOld, c.Ids());
        EXPECT_EQ(3, tServer.Requests());
    }
    {
        // No connection at all.
        LUMTRAKCourseUpdate::pInternetAvailable = &NotConnected;
        // The error is thrown as a pointer and is handed to QLXErrorEnd once its texts are
        // checked. ADD_FAILURE reports a call that returns normally.
        try {
            LUMTRAKCourseUpdate::GUIDInternet(c, L"127.0.0.1", {});
            ADD_FAILURE() << "no error";
        } catch (QLXError* e) {
            EXPECT_STREQ(TEXT("LUMGUID is not Available"), e->Message());
            EXPECT_STREQ(TEXT("LUMTRAKCourse::UpdateGUIDInternet()"), e->Location());
            QLXErrorEnd(e);
        }
        EXPECT_EQ(vOld, c.Ids());
    }
}

} // namespace lumtrak_courseguid_test

using namespace lumtrak_courseguid_test;

} // namespace LUMTRAKCourseGUIDTestFile
