// The synchronisation frame: the conduit's log, Execute's dispatch and its
// failure lines, the progress texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <regex>
#include <string>

#include "tests/support/QLXTestSupport.h"
#include "tests/zuvi/conduit/LUMConduitTestCourse.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"
#include "zuvi/conduit/LUMSyncZuvi.h"

namespace {

const char* const kStamp = "<date> <time>\r\n";

// The log with each date-time line as kStamp.
std::string Stamped(const std::string& s)
{
    // Only the shape is tested, seventeen characters of digits and separators, not whether they
    // make a real date. The line end is cut off before the match, so a blank line has nothing left
    // to test and passes through as it is, and text after the last line end is kept too.
    static const std::regex stamp("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d");
    std::string sOut;
    for (size_t i = 0; i < s.size();) {
        size_t iEnd = s.find("\r\n", i);
        iEnd = iEnd == std::string::npos ? s.size() : iEnd + 2;
        const std::string sLine = s.substr(i, iEnd - i);
        const bool bStamp = sLine.size() > 2 && std::regex_match(sLine.substr(0, sLine.size() - 2), stamp);
        sOut += bStamp ? std::string(kStamp) : sLine;
        i = iEnd;
    }
    return sOut;
}

TEST(LUMSync, ExecuteLogsHowTheActionEnded)
{
    HandheldRoot root;
    QLXTestBoxes boxes;
    const std::string sSlow = "Failure LUMTRAK Error: LUMSync::SynchronizeSlow(), "
                              "Synchronization with multiple desktops not currently supported";
    {
        // The logs are read only after this block, because the expected text already holds the
        // closing stamp and the blank line that come with the conduit's destruction. HotSync's own
        // log gets the same failure line without any stamp.
        std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 1));
        EXPECT_TRUE(QLXTestFileExists(root.Folder() + "XHotSync.log"));
        pSync->Execute();
    }
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("LUMSync::SynchronizeSlow(): Synchronization with multiple desktops not currently supported",
              boxes.Shown()[0].tText);
    EXPECT_EQ("LUMTRAK Conduit Debug", boxes.Shown()[0].tCaption);
    const std::string sFirst = std::string(kStamp) + sSlow + "\r\n" + kStamp + "\r\n";
    EXPECT_EQ(sFirst, Stamped(root.ConduitLog()));
    EXPECT_EQ(sSlow + "\r\n", root.HotSyncLog());

    // a second run appends its own block; an action of 4 or more does nothing
    for (DWORD dwAction : {4u, 0xFFFFu}) {
        std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, dwAction));
        pSync->Execute();
    }
    const std::string sOK = std::string(kStamp) + "OK LUMTRAK\r\n" + kStamp + "\r\n";
    EXPECT_EQ(sFirst + sOK + sOK, Stamped(root.ConduitLog()));
    EXPECT_EQ(sSlow + "\r\nOK LUMTRAK\r\nOK LUMTRAK\r\n", root.HotSyncLog());
    // Still the one box of the first run: the two runs that end with OK show none.
    EXPECT_EQ(1u, boxes.Count());
}

TEST(LUMSync, LogAndStatusCutLongTextsInsideTheirBuffers)
{
    HandheldRoot root;
    {
        std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
        EXPECT_EQ(root.Folder(), pSync->PathName());
        // 2000 characters are cut to 1023, and the line end is put on after the cut, so the next
        // entry still starts on a line of its own.
        pSync->Log("%s", std::string(2000, 'x').c_str());
        pSync->Log("  -- %s: %d", "line", 7);
        pSync->Status("Reading %s", "07110.pdb");
        pSync->Status("%s", std::string(2000, 's').c_str());
        ASSERT_EQ(2u, ConduitProgress().size());
        EXPECT_EQ("Reading 07110.pdb", ConduitProgress()[0]);
        EXPECT_EQ(std::string(1023, 's'), ConduitProgress()[1]);
    }
    EXPECT_EQ(std::string(kStamp) + std::string(1023, 'x') + "\r\n  -- line: 7\r\n" + kStamp + "\r\n",
              Stamped(root.ConduitLog()));
    EXPECT_EQ(std::string(1023, 'x') + "\r\n  -- line: 7\r\n", root.HotSyncLog());

    // HotSync Manager may give no callback
    std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4, nullptr));
    // The two texts recorded above must be gone by now, so the check below relies on the list
    // having been emptied since.
    pSync->Status("Reading %s", "07110.pdb");
    EXPECT_TRUE(ConduitProgress().empty());
}

TEST(LUMSync, AnUnwritableLogFolderFailsTheConstruction)
{
    HandheldRoot root;
    CSyncProperties properties{};
    const std::string tFolder = root.Folder() + "missing\\";
    // No terminating zero is copied; the zeroed properties supply it. The folder named here is not
    // created, so the log file cannot be opened and the constructor throws.
    std::memcpy(properties.m_PathName, tFolder.data(), tFolder.size());
    const QLXString tError = QLXTestThrown([&] { LUMSyncZuvi sync(0x51, properties, nullptr); });
    EXPECT_NE(QLXString::npos, tError.find(TEXT("XHotSync.log"))) << tError;
}

} // namespace
