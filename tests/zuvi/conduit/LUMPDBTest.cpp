// One open database of the Sync Manager stand-in, through the conduit's wrapper.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/hotsync/QLXHandheld.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"
#include "tests/support/QLXTestSupport.h"
#include "zuvi/conduit/LUMPDB.h"

namespace {

TEST(PDB, CreatesAddsAndReadsBackWhatItWrote)
{
    HandheldRoot root;
    EXPECT_EQ(0x4C554D2Au, PDB::CreatorCode());
    EXPECT_EQ(0x64617461u, PDB::TypeCode());
    {
        PDB db;
        ASSERT_TRUE(db.CreateCond(0, "07110.pdb", PDB::TypeCode(), 0x140, 1));
        EXPECT_TRUE(db.IsOpen());
        db.Add(1, "course", 6, 0);
        db.Add(8, std::string(300, 'h').data(), 300, 0);
        // refused while it exists, in any letter case
        PDB other;
        // An existing database makes CreateCond return false instead of throwing, and the second
        // object stays closed.
        EXPECT_FALSE(other.CreateCond(0, "07110.PDB", PDB::TypeCode(), 0x140, 1));
        EXPECT_FALSE(other.IsOpen());
        db.Close();
        EXPECT_FALSE(db.IsOpen());
    }
    qlxhh::Database written;
    ASSERT_TRUE(qlxhh::Read(root.Database("07110.pdb"), written));
    EXPECT_EQ(PDB::CreatorCode(), written.header.dwCreator);
    EXPECT_EQ(PDB::TypeCode(), written.header.dwType);
    EXPECT_EQ(0x140u, written.header.dwAttributes);
    EXPECT_EQ(1, written.header.wVersion);
    ASSERT_EQ(2u, written.vRecords.size());
    EXPECT_EQ("course", written.vRecords[0].bytes);
    EXPECT_EQ(8, written.vRecords[1].sCategory);

    PDB db;
    db.Open(0, "07110.pdb", 0xE0);
    EXPECT_EQ(300u, db.MaxRecordSize());
    char buffer[300];
    short sCategory = 0;
    // Starts at 0xFF so that the 0 expected below shows that Read filled it in.
    unsigned char bAttributes = 0xFF;
    DWORD dwSize = sizeof(buffer), dwId = 0;
    EXPECT_EQ(0, db.Read(0, sCategory, buffer, dwSize, bAttributes, dwId));
    EXPECT_EQ(1, sCategory);
    EXPECT_EQ(6u, dwSize);
    EXPECT_EQ(0, bAttributes);
    EXPECT_EQ("course", std::string(buffer, 6));
    // dwSize carries the buffer's capacity in and the record's size out. After the first read it
    // is 6, so it must be set again before the 300-byte record is read.
    dwSize = sizeof(buffer);
    EXPECT_EQ(0, db.Read(1, sCategory, buffer, dwSize, bAttributes, dwId));
    EXPECT_EQ(300u, dwSize);
    dwSize = sizeof(buffer);
    // An index one past the two records gives -1 and does not throw, while a buffer that is too
    // small does.
    EXPECT_EQ(-1, db.Read(2, sCategory, buffer, dwSize, bAttributes, dwId));
    dwSize = 100;
    EXPECT_EQ(TEXT("PDB::Read()|Insufficient Buffer for Record: 1, 07110.pdb, 100, 300"),
              QLXTestThrown([&] { db.Read(1, sCategory, buffer, dwSize, bAttributes, dwId); }));
}

TEST(PDB, FailuresNameTheDatabaseAndLeaveNoneOpen)
{
    HandheldRoot root;
    PDB db;
    EXPECT_EQ(TEXT("PDB::Open()|Unable to open file: none.pdb, 0x00004013"),
              QLXTestThrown([&] { db.Open(0, "none.pdb", 0xE0); }));
    EXPECT_FALSE(db.IsOpen());
    // 27 letters plus "a.pdb" make 32 bytes, one too many; with ".pdb" they make 31, the longest
    // name accepted.
    const std::string s31(27, 'x');
    EXPECT_EQ(TEXT("PDB::CreateCond()|File Name Overflow: ") + s31 + "a.pdb",
              QLXTestThrown([&] { db.CreateCond(0, (s31 + "a.pdb").c_str(), PDB::TypeCode(), 0x140, 1); }));
    EXPECT_TRUE(db.CreateCond(0, (s31 + ".pdb").c_str(), PDB::TypeCode(), 0x140, 1)) << "31 bytes fit";
    db.Close();

    // a database cut inside its second record
    qlxhh::Database cut;
    cut.header = {PDB::CreatorCode(), PDB::TypeCode(), 0x140, 1, 0, 0};
    cut.vRecords = {{1, 0, 1, "first"}, {2, 0, 2, "second"}};
    ASSERT_TRUE(qlxhh::Write(root.Database("cut.pdb"), cut));
    const std::string sBytes = QLXTestReadFile(root.Database("cut.pdb"));
    QLXTestWriteFile(root.Database("cut.pdb"), sBytes.substr(0, sBytes.size() - 3));
    {
        PDB reader;
        // Opening the cut database succeeds; the damage shows when record 1 is read.
        reader.Open(0, "cut.pdb", 0xE0);
        char buffer[64];
        short sCategory = 0;
        unsigned char bAttributes = 0;
        DWORD dwSize = sizeof(buffer), dwId = 0;
        EXPECT_EQ(TEXT("PDB::Read()|Unable to read record: cut.pdb, 0x00004014"),
                  QLXTestThrown([&] { reader.Read(1, sCategory, buffer, dwSize, bAttributes, dwId); }));
        // the destructor closes it
    }
    // One close comes from db.Close() and one from reader's destructor; the failed open and the
    // refused name add none.
    EXPECT_EQ(2u, Count(root.Calls(), "SYNC20 SyncCloseDBEx"));
}

} // namespace
