// The conduit's actions in this process over the stand-in's handheld and a
// course folder of the test's own: both sides, the archive, the per-user
// copies and both logs after each.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/LUMTRAKCurrElem.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/zuvi/conduit/LUMConduitTestCourse.h"
#include "tests/zuvi/conduit/LUMConduitTestFolder.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"
#include "zuvi/conduit/LUMPDB.h"
#include "zuvi/conduit/LUMSyncZuvi.h"

namespace {

// Runs the conduit's actions 0 (fast), 2 (overwrite desktop) and 3 (overwrite handheld) in process
// and compares files, databases and logs with what is expected. A test saves courses to the
// folder, puts others on the handheld with ToHandheld, changes their records with Edit, then calls
// Run and checks both sides. The fixture's root, folder and message boxes last for one whole test,
// so a second Run meets what the first left. This function is the fixed clock behind the archive
// names: 2009-01-19 19:53:45 becomes "20090119195345".
void Stamp(SYSTEMTIME& rNow)
{
    rNow = SYSTEMTIME{};
    rNow.wYear = 2009;
    rNow.wMonth = 1;
    rNow.wDay = 19;
    rNow.wHour = 19;
    rNow.wMinute = 53;
    rNow.wSecond = 45;
}

// The bytes follow the order of the tasks, so the second task is at kAssessAt + 1. Bit 0x80 marks
// a change and the rest is the value: 0x85 is a changed 5, and 0x05 is the same value with the
// mark cleared.
constexpr size_t kAssessAt = 210;   // a student record's first assessment byte
constexpr size_t kRefAt = 2548;     // a curriculum record's first reference byte

class SyncModes : public ::testing::Test {
protected:
    // The setter hands back the clock it replaces, which TearDown puts back so that later tests do
    // not run on the fixed time.
    void SetUp() override { pClock = LUMSyncClockSet(&Stamp); }
    void TearDown() override { LUMSyncClockSet(pClock); }

    // Runs one synchronisation with the action; the conduit's log lines of it.
    std::vector<std::string> Run(DWORD dwAction)
    {
        // The log grows from run to run within a test, so the lines already there are counted
        // first and cut off the front afterwards.
        const size_t iBefore = LogLines(root.ConduitLog()).size();
        {
            // The inner scope destroys the conduit object before its log is read.
            std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, dwAction));
            pSync->Execute();
        }
        std::vector<std::string> v = LogLines(root.ConduitLog());
        v.erase(v.begin(), v.begin() + static_cast<long>(iBefore));
        // Without the trailing empty line, back() is the run's closing "OK" or "Failure" line.
        if (!v.empty() && v.back().empty())
            v.pop_back();
        return v;
    }
    // Puts a course onto the handheld as the conduit writes it.
    void ToHandheld(LUMTRAKCourse& rCourse)
    {
        // Only WriteHandheld is called, not Execute, so no synchronisation takes place. A second
        // call for the same course does not replace the first database but makes another, such as
        // "07110a.pdb".
        std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 6));
        pSync->WriteHandheld(rCourse);
    }
    // One byte of the first record of a category of a handheld database.
    int Byte(const char* pName, short sCategory, size_t iAt) const
    {
        qlxhh::Database db = Handheld(pName);
        const qlxhh::Record* p = RecordOf(db, sCategory);
        // A missing record or an offset past its end gives -1, which no byte can equal, so the
        // caller's comparison fails instead of reading out of range. The cast keeps 0x85 from
        // turning negative.
        return p != nullptr && iAt < p->bytes.size() ? static_cast<unsigned char>(p->bytes[iAt]) : -1;
    }
    qlxhh::Database Handheld(const char* pName) const
    {
        qlxhh::Database db;
        // ASSERT cannot be used in a function that returns a value, so a failed read is recorded
        // and the test goes on.
        EXPECT_TRUE(qlxhh::Read(root.Database(pName), db)) << pName;
        return db;
    }
    // Changes a database as the handheld application would.
    template <class F>
    void Edit(const char* pName, F&& f)
    {
        // The whole database is read, changed as records and written back, so f may insert records
        // or change their length.
        qlxhh::Database db = Handheld(pName);
        f(db);
        root.Put(pName, db);
    }
    std::string Archive(const std::string& tName) const { return folder.File("Archive\\" + tName); }

    HandheldRoot root;
    CourseFolder folder;
    QLXTestBoxes boxes;
    LUMSyncClock pClock = nullptr;
};

// Covers four situations: 07110 only on the desktop, Flag flagged for deletion with a handheld
// partner, Lone flagged without one, and Other only on the handheld. The log names just the first
// two, since nothing happens on the handheld for the others.
TEST_F(SyncModes, DesktopOverwritesHandheldWritesEachCourseAndArchivesTheFlaggedOnes)
{
    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    LUMSyncCoursePtr pFlagged = CourseNamed(L"Flag", 0x55, true);
    folder.Save(*pFlagged, "Flag.lum");
    LUMSyncCoursePtr pLone = CourseNamed(L"Lone", 0x66, true);
    folder.Save(*pLone, "Lone.lum");
    // The partner shares the flagged course's name and record id 0x55 but is not flagged itself;
    // the flag that counts here is the desktop's.
    LUMSyncCoursePtr pPartner = CourseNamed(L"Flag", 0x55);
    ToHandheld(*pPartner);
    LUMSyncCoursePtr pOther = CourseNamed(L"Other", 0x77);
    ToHandheld(*pOther);
    const std::string sOther = QLXTestReadFile(root.Database("Other.pdb"));

    const std::vector<std::string> vExpected = {
        "  -- LUMTRAK, Overwrite Handheld",
        "  -- Created Handheld Database: 0:07110.pdb, from PC Database: " + folder.File("07110.lum"),
        "  -- Deleted Handheld Database: 0:Flag.pdb, based upon PC data: " + folder.File("Flag.lum") +
            ", Archived As: " + Archive("Flag_20090119195345.lum"),
        "OK LUMTRAK",
    };
    EXPECT_EQ(vExpected, Run(3));
    // The HotSync log receives the same lines as the conduit's own log.
    EXPECT_EQ(vExpected, LogLines(root.HotSyncLog()));

    // the handheld: the course without its modified bits, the flagged one
    // gone, the one without a desktop file as it was
    EXPECT_EQ(0x03, Byte("07110.pdb", 3, kAssessAt));
    EXPECT_FALSE(root.HasDatabase("Flag.pdb"));
    EXPECT_EQ(sOther, QLXTestReadFile(root.Database("Other.pdb")));
    // the desktop: every course saved with its assessments' bits cleared, the
    // flagged ones still flagged; the archive copy and the per-user copy
    EXPECT_EQ(0x03u, Assessed(*folder.Load("07110.lum"), 0, 0));
    EXPECT_EQ(0x03u, Assessed(*folder.Load("Lone.lum"), 0, 0));
    EXPECT_EQ(1, folder.Load("Flag.lum")->hdr.Course.bDeleteFromPDA);
    LUMSyncCoursePtr pArchived(new LUMTRAKCourse(Archive("Flag_20090119195345.lum").c_str()));
    pArchived->ShowProgressSet(false);
    pArchived->Load(true, true);
    EXPECT_EQ(0x55u, pArchived->hdr.Course.uRecordId);
    EXPECT_TRUE(QLXTestFileExists(root.Folder() + "07110.pdb"));
    // Lone was not written to the handheld, so it gets no per-user copy either.
    EXPECT_FALSE(QLXTestFileExists(root.Folder() + "Lone.pdb"));
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(SyncModes, HandheldOverwritesDesktopKeepsTheOldFileAsABackupAndRewritesOnlyModifiedDatabases)
{
    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    ToHandheld(*pCourse);
    // The changed mark on task 2 is what makes this database one to rewrite; Plain is left without
    // such an edit.
    Edit("07110.pdb", [](qlxhh::Database& db) { RecordOf(db, 3)->bytes[kAssessAt + 1] = static_cast<char>(0x85); });
    LUMSyncCoursePtr pPlain = CourseNamed(L"Plain", 0x88);
    ToHandheld(*pPlain);
    const std::string sPlain = QLXTestReadFile(root.Database("Plain.pdb"));

    // For 07110 the old desktop file and the old database both go before the new file is reported.
    // Plain has no delete lines: it had no desktop file, and its database is not rewritten.
    EXPECT_EQ((std::vector<std::string>{
                  "  -- LUMTRAK, Overwrite Desktop",
                  "  -- Delete Desktop Database: " + folder.File("07110.lum"),
                  "  -- Delete Handheld Database: 07110.pdb",
                  "  -- Created Desktop Database: " + folder.File("07110.lum") + ", from Handheld Database: 0:07110.pdb",
                  "  -- Created Desktop Database: " + folder.File("Plain.lum") + ", from Handheld Database: 0:Plain.pdb",
                  "OK LUMTRAK",
              }),
              Run(2));
    LUMSyncCoursePtr pBack = folder.Load("07110.lum");
    EXPECT_EQ(0x05u, Assessed(*pBack, 0, 1));
    // The one backup is the desktop file that the run replaced.
    EXPECT_EQ(1u, LUMTRAKCourse::BackupFiles(folder.File("07110.lum").c_str()).size());
    // The rewritten database holds 0x05, the edited 0x85 without its mark, while the desktop
    // received the same value.
    EXPECT_EQ(0x05, Byte("07110.pdb", 3, kAssessAt + 1));
    EXPECT_EQ(sPlain, QLXTestReadFile(root.Database("Plain.pdb")));
    EXPECT_EQ(0x88u, folder.Load("Plain.lum")->hdr.Course.uRecordId);
    EXPECT_TRUE(QLXTestFileExists(root.Folder() + "07110.pdb"));
    EXPECT_TRUE(QLXTestFileExists(root.Folder() + "Plain.pdb"));
}

TEST_F(SyncModes, HandheldOverwritesDesktopRefusesNamesThatAreNoPlainFileAndASecondCourseForOneFile)
{
    struct Case {
        const char* pSecondDb;
        const char* pSecondId;  // written into the second database's course record
        std::string sFailure;
    };
    // The first id equals that of the course already taken, so both would go to 07110.lum. The
    // second would climb out of the course folder, and the third is a path relative to a drive.
    const std::vector<Case> vCases = {
        {"Second.pdb", "07110", "Duplicate Course File: " + folder.File("07110.lum")},
        {"Second.pdb", "..\\evil", "Illegal Handheld Name: ..\\evil"},
        {"Second.pdb", "C:x", "Illegal Handheld Name: C:x"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.sFailure);
        // The cases share one root, so the databases of the previous case must go first; otherwise
        // ToHandheld would pick other names such as "07110a.pdb". The desktop's 07110.lum stays
        // from case to case.
        for (const std::string& s : qlxhh::List("Ann"))
            ::DeleteFileA(root.Database(s.c_str()).c_str());
        LUMSyncCoursePtr pFirst = FixtureCourse();
        ToHandheld(*pFirst);
        LUMSyncCoursePtr pSecond = CourseNamed(L"Second", 0x99);
        ToHandheld(*pSecond);
        Edit(c.pSecondDb, [&](qlxhh::Database& db) {
            std::string& b = RecordOf(db, 1)->bytes;
            // The 32 bytes at 120 hold the course id. They are cleared first so that a shorter id
            // leaves nothing of the old one behind it. The database's own name stays Second.pdb,
            // which shows that the file name comes from the id.
            std::memset(&b[120], 0, 32);
            std::memcpy(&b[120], c.pSecondId, std::strlen(c.pSecondId));
        });
        const std::vector<std::string> v = Run(2);
        ASSERT_FALSE(v.empty());
        // The failure line takes the place of the closing "OK LUMTRAK" and ends the log.
        EXPECT_EQ("Failure LUMTRAK Error: LUMSync::OverwritePC(), " + c.sFailure, v.back());
        EXPECT_EQ(0u, std::count(v.begin(), v.end(), "OK LUMTRAK"));
        // the first course went to its file; nothing of the second was written
        EXPECT_EQ(0x01020304u, folder.Load("07110.lum")->hdr.Course.uRecordId);
        EXPECT_FALSE(QLXTestFileExists(root.Folder() + "Second.pdb"));
        EXPECT_FALSE(QLXTestFileExists(folder.File("evil.lum")));
        // "..\evil" taken from the course folder would land in its parent, so both places are
        // checked.
        EXPECT_FALSE(QLXTestFileExists(folder.Folder() + "\\..\\evil.lum"));
        EXPECT_EQ(1u, boxes.Count());
        // The boxes outlive one pass of the loop, and the count of 1 holds for the next case only
        // after this.
        boxes.Clear();
    }
}

TEST_F(SyncModes, FastMergeTakesTheHandheldsChangesAndKeepsTheDesktopsInAConflict)
{
    // desktop: task 1 changed to 3 (bit set), task 2 a 2000-character
    // description changed to 6; references 0x01 and 0x82
    LUMSyncCoursePtr pCourse = FixtureCourse();
    // The length tests two cuts in the conflict line: the log shows 300 characters of the
    // desktop's description and the 254 that the handheld's record holds.
    pCourse->vTasks[1]->d.tDescription.Set(std::wstring(2000, L'd'));
    pCourse->vStudents[0]->Assess(pCourse->vTasks[1]->Id())->ValueSetRaw(0x86);
    ToHandheld(*pCourse);
    pCourse->vStudents[0]->Assess(pCourse->vTasks[0]->Id())->ValueSetRaw(0x83);
    folder.Save(*pCourse, "07110.lum");
    // handheld: task 1 changed to 4 and task 2 to 5 (both conflicts), then a
    // second student with task 1 at 5 that the desktop lacks; reference 1 to 3
    Edit("07110.pdb", [](qlxhh::Database& db) {
        qlxhh::Record* pStudent = RecordOf(db, 3);
        pStudent->bytes[kAssessAt] = static_cast<char>(0x84);
        pStudent->bytes[kAssessAt + 1] = static_cast<char>(0x85);
        RecordOf(db, 6)->bytes[kRefAt] = static_cast<char>(0x83);
        // The copy is taken after the edits, so the added student carries 0x84 and 0x85 too. Its
        // own record id makes it a different student.
        qlxhh::Record added = *pStudent;
        const uint32_t uId = 99;
        std::memcpy(&added.bytes[offsetof(LUMTRAKStudent::DataV1, uRecordId)], &uId, 4);
        // The new record goes directly behind the first student, because records must stay grouped
        // by category. The position is worked out before the insertion, which may move the records
        // and leave pStudent dangling.
        db.vRecords.insert(db.vRecords.begin() + (pStudent - db.vRecords.data()) + 1, added);
    });
    // and a second course changed only on the handheld
    LUMSyncCoursePtr pOther = CourseNamed(L"Other", 0x77);
    folder.Save(*pOther, "Other.lum");
    ToHandheld(*pOther);
    Edit("Other.pdb", [](qlxhh::Database& db) { RecordOf(db, 3)->bytes[kAssessAt + 1] = static_cast<char>(0x84); });

    const std::string sPath = folder.File("07110.lum");
    const std::string sCut(300, 'd'), sHandheld(254, 'd');
    // A conflict is logged when both sides carry the mark with different values, desktop first and
    // without the mark: 0x83 against 0x84 gives "PC:3" and "HH:4". The added student causes no
    // line.
    EXPECT_EQ((std::vector<std::string>{
                  "  -- LUMTRAK, Synchronize Fast",
                  "  -- Double Modify: PC:" + sPath + ", HH:0:07110.pdb,  PC:3:Safety, HH:4:Safety",
                  "  -- Double Modify: PC:" + sPath + ", HH:0:07110.pdb,  PC:6:" + sCut + ", HH:5:" + sHandheld,
                  "  -- Fast-Synchronized " + sPath + " with 0:07110.pdb",
                  "  -- Fast-Synchronized " + folder.File("Other.lum") + " with 0:Other.pdb",
                  "OK LUMTRAK",
              }),
              Run(0));

    LUMSyncCoursePtr pBack = folder.Load("07110.lum");
    // A fast run merges values into students the desktop knows; it does not add the handheld's own
    // student.
    ASSERT_EQ(1u, pBack->vStudents.size());
    EXPECT_EQ(0x03u, Assessed(*pBack, 0, 0));
    EXPECT_EQ(0x06u, Assessed(*pBack, 0, 1));
    // the reference taken from the handheld keeps its bit; the other is the desktop's
    EXPECT_EQ(0x83u, pBack->vCurrElems[0]->CurrRef(pBack->vTasks[0]->Id())->ValueRaw());
    EXPECT_EQ(0x82u, pBack->vCurrElems[0]->CurrRef(pBack->vTasks[1]->Id())->ValueRaw());
    // Only the handheld had changed this value, so its 0x84 is taken without a conflict line and
    // saved as 4.
    EXPECT_EQ(0x04u, Assessed(*folder.Load("Other.lum"), 0, 1));

    // the handheld holds the desktop's course again, without modified bits
    qlxhh::Database db = Handheld("07110.pdb");
    ASSERT_NE(nullptr, RecordOf(db, 3));
    // The third argument counts within the category from 0, so 1 asks for a second student.
    EXPECT_EQ(nullptr, RecordOf(db, 3, 1)) << "the handheld's own student is gone";
    EXPECT_EQ(0x03, RecordOf(db, 3)->bytes[kAssessAt]);
    EXPECT_EQ(0x06, RecordOf(db, 3)->bytes[kAssessAt + 1]);
    EXPECT_EQ(0x03, RecordOf(db, 6)->bytes[kRefAt]);
    // The desktop file keeps this reference as 0x82, yet the handheld copy is written without the
    // mark.
    EXPECT_EQ(0x02, RecordOf(db, 6)->bytes[kRefAt + 1]);
    qlxhh::Database other = Handheld("Other.pdb");
    EXPECT_EQ(0x04, RecordOf(other, 3)->bytes[kAssessAt + 1]);
    EXPECT_TRUE(QLXTestFileExists(root.Folder() + "07110.pdb"));
}

TEST_F(SyncModes, FastArchivesWhatTheDesktopLacksOrFlagsAndWritesWhatTheHandheldLacks)
{
    // handheld only: archived, names made safe for a file name
    for (const char* pId : {"Auto 1", "a:b*c"}) {
        // The id's length serves as the record id, 6 for "Auto 1" and 5 for "a:b*c", so the two
        // courses differ.
        LUMSyncCoursePtr p = CourseNamed(L"Tmp", static_cast<uint32_t>(std::strlen(pId)));
        ToHandheld(*p);
        // Each course is written as Tmp.pdb and then renamed, which frees that name for the next
        // pass and gives the database a name unlike its course id.
        std::string sName = std::string(pId) == "Auto 1" ? "Auto.pdb" : "Odd.pdb";
        ::MoveFileA(root.Database("Tmp.pdb").c_str(), root.Database(sName.c_str()).c_str());
        Edit(sName.c_str(), [&](qlxhh::Database& db) {
            std::string& b = RecordOf(db, 1)->bytes;
            std::memset(&b[120], 0, 32);
            std::memcpy(&b[120], pId, std::strlen(pId));
        });
    }
    // flagged with a partner: the partner archived; flagged alone: nothing
    LUMSyncCoursePtr pFlagged = CourseNamed(L"Flag", 0x55, true);
    folder.Save(*pFlagged, "Flag.lum");
    LUMSyncCoursePtr pPartner = CourseNamed(L"Flag", 0x55);
    ToHandheld(*pPartner);
    LUMSyncCoursePtr pLone = CourseNamed(L"Lone", 0x66, true);
    folder.Save(*pLone, "Lone.lum");
    // desktop only: written to the handheld, the file not rewritten
    LUMSyncCoursePtr pNew = FixtureCourse();
    folder.Save(*pNew, "07110.lum");
    const std::string sDesktop = QLXTestReadFile(folder.File("07110.lum"));
    const std::string sFlag = QLXTestReadFile(folder.File("Flag.lum"));

    // The order is part of the check: databases without a desktop file first, then the flagged
    // course's partner, then the course the handheld lacks. Archive names come from the course id,
    // with ':' and '*' replaced, so "a:b*c" becomes "a_b_c". Lone causes no line.
    EXPECT_EQ((std::vector<std::string>{
                  "  -- LUMTRAK, Synchronize Fast",
                  "  -- Delete Handheld Database: 0:Auto.pdb, Archived As: " + Archive("Auto 1_20090119195345.lum"),
                  "  -- Delete Handheld Database: 0:Odd.pdb, Archived As: " + Archive("a_b_c_20090119195345.lum"),
                  "  -- Delete Handheld Database: 0:Flag.pdb, Archived As: " + Archive("Flag_20090119195345.lum"),
                  "  -- Created Handheld Database 0:07110.pdb, from PC Database: " + folder.File("07110.lum"),
                  "OK LUMTRAK",
              }),
              Run(0));
    // The progress text shows the id as it stands, not the form made for file names.
    EXPECT_EQ((std::vector<std::string>{"Synchronizing LUMTRAK Files: Auto 1", "Synchronizing LUMTRAK Files: a:b*c",
                                        "Synchronizing LUMTRAK Files: Flag", "Synchronizing LUMTRAK Files: 07110"}),
              ConduitProgress());
    EXPECT_EQ((std::vector<std::string>{"07110.pdb"}), qlxhh::List("Ann"));
    // The mark is cleared only in the handheld's copy; the desktop file must stay the same byte
    // for byte.
    EXPECT_EQ(0x03, Byte("07110.pdb", 3, kAssessAt));
    EXPECT_EQ(sDesktop, QLXTestReadFile(folder.File("07110.lum")));
    EXPECT_EQ(sFlag, QLXTestReadFile(folder.File("Flag.lum")));
    EXPECT_TRUE(QLXTestFileExists(root.Folder() + "07110.pdb"));
    for (const char* p : {"Auto 1_20090119195345.lum", "a_b_c_20090119195345.lum", "Flag_20090119195345.lum"})
        EXPECT_TRUE(QLXTestFileExists(Archive(p))) << p;
}

TEST_F(SyncModes, FastEndsWithDatabaseMissedForASecondDatabaseOfOneCourseAndAnEmptyRunLogsFourLines)
{
    EXPECT_EQ((std::vector<std::string>{"  -- LUMTRAK, Synchronize Fast", "OK LUMTRAK"}), Run(0));
    // with the two date-time lines and the empty line after them
    EXPECT_EQ(5u, Count(root.ConduitLog(), "\r\n")) << root.ConduitLog();

    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    ToHandheld(*pCourse);
    // The name 07110.pdb is taken, so this becomes a second database of the same course. The
    // course pairs with the first one only, and the other one left over ends the run with a
    // failure.
    ToHandheld(*pCourse);  // "07110a.pdb"
    const std::vector<std::string> v = Run(0);
    EXPECT_EQ("  -- Fast-Synchronized " + folder.File("07110.lum") + " with 0:07110.pdb", v[1]);
    EXPECT_EQ("Failure LUMTRAK Error: LUMSync::SynchronizeFast(), Database Missed: 0:07110a.pdb", v.back());
}

TEST_F(SyncModes, FastLeavesABusyPairedCourseAndTheHandheldOnlyDatabasesAlone)
{
    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    ToHandheld(*pCourse);
    // This change exists only on the handheld, so the skipped run must not lose it.
    Edit("07110.pdb", [](qlxhh::Database& db) { RecordOf(db, 3)->bytes[kAssessAt + 1] = static_cast<char>(0x85); });
    // Without a busy course, a fast run would archive and delete this database, as it has no
    // desktop file. After a skipped file it must stay.
    LUMSyncCoursePtr pOrphan = CourseNamed(L"Orphan", 0x44);
    ToHandheld(*pOrphan);
    const std::string sHandheld = QLXTestReadFile(root.Database("07110.pdb"));
    const std::string sDesktop = QLXTestReadFile(folder.File("07110.lum"));

    // a desktop program holds the lock and writes the file
    LUMTRAKCourse holder(folder.File("07110.lum").c_str());
    ASSERT_TRUE(holder.LockAccessRetry(0));
    // The handle shares reading and writing but not deletion, so Windows refuses to delete or
    // rename the file while it is open.
    HANDLE hWriting = ::CreateFileA(folder.File("07110.lum").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hWriting);
    // This run is slow, since the conduit retries the lock before it gives the course up.
    const std::vector<std::string> v = Run(0);
    ::CloseHandle(hWriting);
    holder.UnlockAccess();
    EXPECT_EQ(1u, std::count(v.begin(), v.end(),
                             "  -- LUMTRAK, Synchronize Fast, Busy File Skipped: " + folder.File("07110.lum")));
    // A skipped course does not make the run a failure; the log line and the one message box tell
    // the user.
    EXPECT_EQ("OK LUMTRAK", v.back());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Busy File Skipped: " + folder.File("07110.lum"), boxes.Shown()[0].tText);
    EXPECT_EQ(sHandheld, QLXTestReadFile(root.Database("07110.pdb")));
    EXPECT_EQ(sDesktop, QLXTestReadFile(folder.File("07110.lum")));
    EXPECT_TRUE(root.HasDatabase("Orphan.pdb"));
}

TEST_F(SyncModes, ADatabaseThatACutShortWriteLeftEmptyIsRemovedAndADamagedOneIsArchivedAndSkipped)
{
    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    const std::string sDesktop = QLXTestReadFile(folder.File("07110.lum"));
    // A header without records is what an interrupted write leaves. It holds nothing to merge or
    // archive, so the run deletes it and writes the desktop's course anew.
    qlxhh::Database empty;
    empty.header = {PDB::CreatorCode(), PDB::TypeCode(), 0x140, 1, 0, 0};
    root.Put("07110.pdb", empty);
    EXPECT_EQ((std::vector<std::string>{
                  "  -- LUMTRAK, Synchronize Fast",
                  "  -- Delete Handheld Database: 07110.pdb",
                  "  -- Created Handheld Database 0:07110.pdb, from PC Database: " + folder.File("07110.lum"),
                  "OK LUMTRAK",
              }),
              Run(0));

    // a task after a student, beside a sound course: the damaged one is
    // archived as it is and left on both sides, the other synchronises
    Edit("07110.pdb", [](qlxhh::Database& db) { db.vRecords.push_back(*RecordOf(db, 2)); });
    const std::string sDamaged = QLXTestReadFile(root.Database("07110.pdb"));
    LUMSyncCoursePtr pOther = CourseNamed(L"Other", 0x77);
    folder.Save(*pOther, "Other.lum");
    ToHandheld(*pOther);
    Edit("Other.pdb", [](qlxhh::Database& db) { RecordOf(db, 3)->bytes[kAssessAt + 1] = static_cast<char>(0x84); });
    // The clock stands still, so the second archive would get the first one's name; the conduit
    // adds an "a" to keep both.
    const char* const kArchives[] = {"07110_20090119195345.pdb", "07110_20090119195345a.pdb"};
    // The damaged database stays on the handheld, so the second pass, with the desktop
    // overwritten, meets the same damage again.
    for (DWORD dwAction : {0u, 2u}) {
        SCOPED_TRACE(dwAction);
        const std::string tArchive = Archive(kArchives[dwAction == 0 ? 0 : 1]);
        const std::vector<std::string> v = Run(dwAction);
        // The line is searched for because the lines about the Other course stand in the same log.
        EXPECT_NE(v.end(), std::find(v.begin(), v.end(),
                                     "  -- Damaged Handheld Database Skipped: 0:07110.pdb, Archived As: " + tArchive +
                                         ", File Format Error-5a: 07110.pdb"));
        EXPECT_EQ("OK LUMTRAK", v.back());
        EXPECT_EQ(sDamaged, QLXTestReadFile(root.Database("07110.pdb")));
        EXPECT_EQ(sDesktop, QLXTestReadFile(folder.File("07110.lum")));
        EXPECT_EQ(0x04u, Assessed(*folder.Load("Other.lum"), 0, 1));
        // the archive holds the records as they were read, up to the damage
        const std::string sArchive = QLXTestReadFile(tArchive);
        // The header checks below reach byte 77, so a shorter archive has to stop the test here.
        ASSERT_GT(sArchive.size(), 80u);
        EXPECT_EQ("07110.pdb", sArchive.substr(0, 9));
        // In a Palm database header the type and the creator are the eight bytes from 60 on.
        EXPECT_EQ("dataLUM*", sArchive.substr(60, 8));
        // Byte 77 is the low half of the big-endian record count, enough for so few records. The
        // count matches the full database because the damaged record is the last one.
        EXPECT_EQ(static_cast<char>(Handheld("07110.pdb").vRecords.size()), sArchive[77]);
    }
    EXPECT_EQ((std::vector<std::string>{"07110.pdb", "Other.pdb"}), qlxhh::List("Ann"));
    EXPECT_EQ(0u, boxes.Count());
}

} // namespace

namespace {

TEST_F(SyncModes, HandheldOverwritesDesktopLeavesAFileOfAnotherCourseAsItIs)
{
    // the desktop's 07110.lum is another course of the same Course.tId
    LUMSyncCoursePtr pOther = CourseNamed(L"07110", 0x55);
    // Some of these letters are missing from the Western single-byte code page, so a detour
    // through handheld text could not bring them back.
    pOther->vStudents[0]->d.tName.Set(L"Nguy\u1ec5n Th\u1ecb \u00c1nh");
    folder.Save(*pOther, "07110.lum");
    const std::string sOther = QLXTestReadFile(folder.File("07110.lum"));
    LUMSyncCoursePtr pCourse = FixtureCourse();
    ToHandheld(*pCourse);

    // The name 07110.lum is taken by a different course, so the handheld's goes to 07110a.lum, and
    // no delete line appears.
    EXPECT_EQ((std::vector<std::string>{"  -- LUMTRAK, Overwrite Desktop",
                                        "  -- Created Desktop Database: " + folder.File("07110a.lum") +
                                            ", from Handheld Database: 0:07110.pdb",
                                        "OK LUMTRAK"}),
              Run(2));
    EXPECT_EQ(sOther, QLXTestReadFile(folder.File("07110.lum")));
    EXPECT_EQ(0x01020304u, folder.Load("07110a.lum")->hdr.Course.uRecordId);

    // the next run pairs the database with the file it wrote
    EXPECT_EQ((std::vector<std::string>{"  -- LUMTRAK, Overwrite Desktop",
                                        "  -- Delete Desktop Database: " + folder.File("07110a.lum"),
                                        "  -- Created Desktop Database: " + folder.File("07110a.lum") +
                                            ", from Handheld Database: 0:07110.pdb",
                                        "OK LUMTRAK"}),
              Run(2));
    EXPECT_EQ(sOther, QLXTestReadFile(folder.File("07110.lum")));
    EXPECT_FALSE(QLXTestFileExists(folder.File("07110b.lum")));
}

TEST_F(SyncModes, HandheldOverwritesDesktopAddsTheHandheldsStudentsAndNamesTheTasksItCannotPlace)
{
    LUMSyncCoursePtr pCourse = FixtureCourse();
    folder.Save(*pCourse, "07110.lum");
    ToHandheld(*pCourse);
    // the handheld application: a task after the others, a second student
    Edit("07110.pdb", [](qlxhh::Database& db) {
        // The new task is a copy of the second one with an id of its own at byte 283 and its text
        // in the 254 bytes from 9 on. It goes in behind the last task to keep the categories in
        // order.
        qlxhh::Record task = *RecordOf(db, 2, 1);
        const uint32_t uTaskId = 77;
        std::memcpy(&task.bytes[283], &uTaskId, 4);
        std::memset(&task.bytes[9], 0, 254);
        std::memcpy(&task.bytes[9], "Co\xfbt 5 \x80", 8);
        db.vRecords.insert(db.vRecords.begin() + (RecordOf(db, 2, 1) - db.vRecords.data()) + 1, task);
        // Student and curriculum records hold one byte for each task, so a third task needs a
        // third byte in them. This has to happen before the student is copied below, or the copy
        // would be one byte short.
        for (qlxhh::Record& r : db.vRecords)
            if (r.sCategory == 3 || r.sCategory == 6)
                r.bytes.push_back(static_cast<char>(0x85));
        qlxhh::Record student = *RecordOf(db, 3);
        const uint32_t uStudentId = 99;
        std::memcpy(&student.bytes[82], &uStudentId, 4);
        std::memset(&student.bytes[8], 0, 48);
        // The literal is split because a hex escape takes in every hex digit after it, and "\xf1a"
        // would be read as one character.
        std::memcpy(&student.bytes[8], "Jos\xe9 Pe\xf1" "a", 9);
        student.bytes[kAssessAt] = static_cast<char>(0x84);
        db.vRecords.insert(db.vRecords.begin() + (RecordOf(db, 3) - db.vRecords.data()) + 1, student);
    });
    const std::string sPath = folder.File("07110.lum");
    const std::vector<std::string> v = Run(2);
    // The desktop has no task 77 and the run does not add it; the log names it with the handheld's
    // bytes unchanged.
    EXPECT_NE(v.end(), std::find(v.begin(), v.end(), "  -- Handheld Task Not Taken: " + sPath + ", Co\xfbt 5 \x80"));
    EXPECT_EQ("OK LUMTRAK", v.back());
    LUMSyncCoursePtr p = folder.Load("07110.lum");
    ASSERT_EQ(2u, p->vTasks.size());
    // Unlike a fast run, this action brings the handheld's added student to the desktop.
    ASSERT_EQ(2u, p->vStudents.size());
    EXPECT_EQ(FullName(), p->vStudents[0]->d.tName.Get());
    EXPECT_EQ(L"Jos\u00e9 Pe\u00f1a", p->vStudents[1]->d.tName.Get());
    EXPECT_EQ(99u, p->vStudents[1]->d.uRecordId);
    // The new student's 0x84 arrives as 4 without the mark; the 2 on the second task came along
    // with the copied record.
    EXPECT_EQ(0x04u, Assessed(*p, 1, 0));
    EXPECT_EQ(0x02u, Assessed(*p, 1, 1));
}

} // namespace
