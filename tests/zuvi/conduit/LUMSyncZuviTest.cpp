// The handheld course databases: written and read through LUMSyncZuvi over
// the Sync Manager stand-in, compared with bytes laid out by hand.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/LUMTRAKConfiguration.h"
#include "platform/hotsync/QLXHandheld.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"
#include "tests/support/QLXTestSupport.h"
#include "tests/zuvi/conduit/LUMConduitTestCourse.h"
#include "tests/zuvi/conduit/LUMConduitTestRoot.h"
#include "zuvi/conduit/LUMPDB.h"
#include "zuvi/conduit/LUMSyncZuvi.h"

namespace {

// The range constructor keeps embedded zeros, which fill much of a record, so whole records can be
// compared, length included.
std::string Bytes(const TestBytes& b)
{
    return std::string(b.v.begin(), b.v.end());
}

qlxhh::Header OurHeader()
{
    // 0x140 and 1 are the attributes and the version that the conduit's own databases carry, as
    // the first test checks. Creator and type decide whether a listing finds the database.
    return {PDB::CreatorCode(), PDB::TypeCode(), 0x140, 1, 0, 0};
}

// A record of the given category and size: a course record has Course.tId "X1".
qlxhh::Record Rec(short sCategory, size_t iSize)
{
    TestBytes b(iSize);
    // The id starts at offset 120, so a record too short to hold it is left without one; the
    // 439-byte course of the damage cases still gets it.
    if (sCategory == 1 && iSize >= 125)
        b.Ansi(120, "X1");
    return {sCategory, 0, 0, Bytes(b)};
}

TEST(HandheldFormat, ACourseGoesOntoTheHandheldByteForByteAndComesBack)
{
    // Most texts go over as single bytes of the machine's code page, and another page could give
    // other bytes for the accented letters and the euro sign.
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the expected texts are those of code page 1252";
    HandheldRoot root;
    std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
    LUMSyncCoursePtr pCourse = FixtureCourse();
    pSync->WriteHandheld(*pCourse);
    EXPECT_EQ(L"07110.pdb", pCourse->HandheldDbName());
    EXPECT_EQ(0u, pCourse->HandheldDbId());

    qlxhh::Database db;
    ASSERT_TRUE(qlxhh::Read(root.Database("07110.pdb"), db));
    EXPECT_EQ(PDB::CreatorCode(), db.header.dwCreator);
    EXPECT_EQ(PDB::TypeCode(), db.header.dwType);
    EXPECT_EQ(0x140u, db.header.dwAttributes);
    EXPECT_EQ(1, db.header.wVersion);
    EXPECT_EQ(0, db.header.wCard);

    // The header's first number is not the record's length: it is 1881 in these 440 bytes and
    // 12520 in an 827-byte task, though 1036 in a 1036-byte heading. The text at 264 ends in a
    // question mark because the desktop's text there does not fit the code page; what was lost
    // cannot be recovered on the way back.
    const std::string sCourse = Bytes(TestBytes(440)
                                          .Header(1881, 10)
                                          .U32(8, 3)
                                          .Ansi(12, "Manufacturing")
                                          .Ansi(72, "Welding \xe9\x80\xdf")
                                          .Ansi(120, "07110")
                                          .Ansi(152, "A")
                                          .Ansi(168, "Pat Smith")
                                          .Ansi(216, "North")
                                          .Ansi(264, "Shop ?")
                                          .U32(312, 0x01020304)
                                          .U32(316, 40)
                                          .Ansi(321, "Legend")
                                          .U8(438, 1)
                                          .U8(439, 5));
    const std::string sHeading = Bytes(TestBytes(1036).Header(1036, 8).U32(8, 2).Wide(16, L"win"));
    const std::string sTask1 = Bytes(TestBytes(827).Header(12520, 11).U8(8, 1).Ansi(9, "Safety").U32(263, 1).U32(283, 11));
    // The description runs from 9 to the number at 263, which is 254 bytes. This one fills them
    // all, so no terminating zero stands between the two fields and a reader has to stop at the
    // field's length.
    const std::string sTask2 =
        Bytes(TestBytes(827).Header(12520, 11).Ansi(9, std::string(254, 'd')).U32(263, 2).U32(283, 12));
    // The literal is split after \xe9 because the e that follows is also a hex digit and would be
    // taken into the escape. The name is 4 + 2 + 42 = 48 characters and fills offsets 8 to 55
    // without a terminating zero. One value byte for each task follows the fixed 210 bytes, here
    // 210 + 2 = 212.
    const std::string sStudent = Bytes(TestBytes(212)
                                           .Header(437, 12)
                                           .Ansi(8, "Ren\xe9" "e " + std::string(42, 'n'))
                                           .Ansi(56, "S-1")
                                           .U32(66, 70000)
                                           .U32(74, 1)
                                           .U32(78, 2)
                                           .U32(82, 21)
                                           .Ansi(86, "quiet")
                                           .U32(118, 120)
                                           .Ansi(145, "UIC1")
                                           .Ansi(177, "ID-1")
                                           .U8(209, 1)
                                           .U8(210, 0x03)
                                           .U8(211, 0x02));
    // Built like the student: 2548 fixed bytes, then one byte per task in task order, 2548 + 2 =
    // 2550.
    const std::string sElem = Bytes(TestBytes(2550)
                                        .Header(4948, 13)
                                        .U32(8, 1)
                                        .U32(12, 31)
                                        .U8(17, 1)
                                        .U8(18, 1)
                                        .U8(19, 1)
                                        .Ansi(20, "CE1")
                                        .Ansi(52, "Math")
                                        .Ansi(84, "M")
                                        .Ansi(116, "Strand \x80")
                                        .Ansi(244, "Std")
                                        .Ansi(276, "L1")
                                        .Ansi(308, "B")
                                        .Ansi(340, "Measure")
                                        .Ansi(2388, "SRC")
                                        .U8(2420, 1)
                                        .U8(2421, 1)
                                        .U8(2422, 1)
                                        .U8(2548, 0x01)
                                        .U8(2549, 0x02));
    // The order is part of the format. Records of students and elements are as long as the task
    // count makes them, and the damage cases show that the reader refuses a task behind either of
    // them, and a student behind an element.
    const std::vector<std::pair<short, std::string>> vWant = {
        {1, sCourse}, {8, sHeading}, {2, sTask1}, {2, sTask2}, {3, sStudent}, {6, sElem}};
    ASSERT_EQ(vWant.size(), db.vRecords.size());
    for (size_t i = 0; i < vWant.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vWant[i].first, db.vRecords[i].sCategory);
        EXPECT_EQ(0, db.vRecords[i].bAttributes);
        EXPECT_EQ(vWant[i].second, db.vRecords[i].bytes);
    }

    // Every field the format carries comes back, and zero for the rest.
    HandheldFileList list;
    pSync->BuildHandheldFileList(list);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("0:07110.pdb", list[0]->CardName());
    LUMSyncCoursePtr pBack(list[0]->Read(true));
    EXPECT_EQ(QLXString(lumtrakPathToFiles(TEXT("07110.lum"))), pBack->PathName());
    EXPECT_EQ(L"07110.pdb", pBack->HandheldDbName());
    EXPECT_FALSE(pBack->ShowProgress());
    // The expected header is the desktop's, with the fields that the format drops set back to zero
    // and the facility text as the code page left it. memcmp also compares padding and the bytes
    // behind a text's end, so Set and Clear have to leave the same bytes there as the reader does.
    LUMTRAKHeader::Data hWant = pCourse->hdr;
    hWant.Course.tFacility.Set(L"Shop ?");
    hWant.Course.tReserved.Clear();
    hWant.Course.eMiscFlags2 = 0;
    hWant.Course.bInactivePlacement = 0;
    EXPECT_EQ(0, std::memcmp(&hWant, &pBack->hdr, sizeof(hWant)));
    EXPECT_EQ(0, std::memcmp(&pCourse->heading, &pBack->heading, sizeof(pBack->heading)));
    ASSERT_EQ(2u, pBack->vTasks.size());
    for (size_t i = 0; i < 2; i++) {
        LUMTRAKTask::Data dWant;
        // Zeroed first and then filled field by field, so every field not named below is expected
        // to come back as zero.
        std::memset(&dWant, 0, sizeof(dWant));
        const LUMTRAKTask::Data& d = pCourse->vTasks[i]->d;
        dWant.h = d.h;
        dWant.bHeading = d.bHeading;
        dWant.tDescription.Set(d.tDescription.Get().substr(0, 254));
        dWant.uNumber = d.uNumber;
        dWant.uRecordId = d.uRecordId;
        EXPECT_EQ(0, std::memcmp(&dWant, &pBack->vTasks[i]->d, sizeof(dWant))) << i;
    }
    ASSERT_EQ(1u, pBack->vStudents.size());
    LUMTRAKStudent::Data sWant = pCourse->vStudents[0]->d;
    sWant.tCommentPublic.Clear();
    sWant.dtLastImported = 0;
    const LUMTRAKStudent& rStudent = *pBack->vStudents[0];
    EXPECT_EQ(0, std::memcmp(&sWant, &rStudent.d, sizeof(sWant)));
    EXPECT_EQ(FullName(), rStudent.d.tName.Get());
    EXPECT_EQ(3u, rStudent.Assess(pBack->vTasks[0]->Id())->ValueRaw());
    EXPECT_EQ(2u, rStudent.Assess(pBack->vTasks[1]->Id())->ValueRaw());
    ASSERT_EQ(1u, pBack->vCurrElems.size());
    EXPECT_EQ(0, std::memcmp(&pCourse->vCurrElems[0]->d, &pBack->vCurrElems[0]->d, sizeof(LUMTRAKCurrElem::Data)));
    EXPECT_EQ(0x01u, pBack->vCurrElems[0]->CurrRef(pBack->vTasks[0]->Id())->ValueRaw());

    // Written back, the listed database makes way and the modified bit is cleared.
    pBack->vStudents[0]->Assess(pBack->vTasks[0]->Id())->ValueSetRaw(0x83);
    pSync->WriteHandheldDatabase(*pBack, list);
    ASSERT_TRUE(qlxhh::Read(root.Database("07110.pdb"), db));
    ASSERT_EQ(6u, db.vRecords.size());
    EXPECT_EQ(sStudent, db.vRecords[4].bytes);
    EXPECT_EQ(1u, Count(root.ConduitLog(), "  -- Delete Handheld Database: 07110.pdb\r\n"));
}

TEST(HandheldFormat, ACourseWithoutTasksAndTheOlderRecordsReadBack)
{
    HandheldRoot root;
    std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
    LUMSyncCoursePtr pCourse = FixtureCourse(false);
    pSync->WriteHandheld(*pCourse);
    qlxhh::Database db;
    ASSERT_TRUE(qlxhh::Read(root.Database("07110.pdb"), db));
    ASSERT_EQ(4u, db.vRecords.size());
    // Without tasks there are no value bytes, so both records end with their fixed part. The
    // student is at index 2 because no task stands between it and the heading.
    EXPECT_EQ(210u, db.vRecords[2].bytes.size());
    EXPECT_EQ(2548u, db.vRecords[3].bytes.size());
    LUMSyncCoursePtr pBack(pSync->ReadHandheldCourse(*pCourse, true));
    EXPECT_EQ(0u, pBack->vTasks.size());
    EXPECT_EQ(1u, pBack->vStudents.size());
    EXPECT_EQ(1u, pBack->vCurrElems.size());

    // A heading of category 7 and a 327-byte task with its source id.
    qlxhh::Database old;
    old.header = OurHeader();
    old.vRecords.push_back(Rec(1, 440));
    old.vRecords.push_back({7, 0, 0, Bytes(TestBytes(1036).Header(1036, 8).U32(8, 5))});
    // The older task ends at 327 bytes and has its source id between 287 and 319. The 0xEE bytes
    // at 267 to 282 and 319 to 326 are filler: the version and the assessable flag checked below
    // must still be zero, so the filler may not reach them.
    old.vRecords.push_back({2, 0, 0,
                            Bytes(TestBytes(327).Header(327, 2).Ansi(9, "Cut").U32(263, 4).Fill(267, 16, 0xEE)
                                      .U32(283, 9).Ansi(287, "SRC-9").Fill(319, 8, 0xEE))});
    // 211 bytes match a task count of one, 210 + 1. The byte at 210 keeps its modified bit through
    // the read; it is the write that clears it.
    old.vRecords.push_back({3, 0, 0, Bytes(TestBytes(211).Ansi(8, "Lee").U32(82, 5).U8(210, 0x83))});
    root.Put("old.pdb", old);
    pBack.reset(pSync->ReadHandheldDatabase("old.pdb", 0, true));
    EXPECT_EQ(5u, pBack->heading.uHeadingValue);
    ASSERT_EQ(1u, pBack->vTasks.size());
    const LUMTRAKTask& rTask = *pBack->vTasks[0];
    EXPECT_EQ(L"SRC-9", rTask.d.tSourceId.Get());
    EXPECT_EQ(L"Cut", rTask.Description());
    EXPECT_EQ(9u, rTask.d.uRecordId);
    EXPECT_EQ(0, rTask.d.Zuvi.uVersion);
    EXPECT_EQ(0, rTask.d.Zuvi.bAssessable);
    ASSERT_EQ(1u, pBack->vStudents.size());
    // 0x83 is 3 with its modified bit
    const LUMTRAKAssess* pAssess = pBack->vStudents[0]->Assess(rTask.Id());
    ASSERT_NE(nullptr, pAssess);
    EXPECT_EQ(3u, pAssess->Value());
    EXPECT_TRUE(pAssess->IsModified());
}

// A handheld course id that is not a plain file name names no desktop file.
TEST(HandheldFormat, OnlyAPlainCourseIdGivesADesktopPath)
{
    HandheldRoot root;
    std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
    struct Case {
        const char* pId;
        bool bPath;
    };
    // A course with a refused id is still read, but its path stays empty. More than separators and
    // drive letters is refused: con and LPT1.x are device names to Windows whatever extension
    // follows, a trailing dot is dropped by Windows so that "x." would name x, and a..b is refused
    // although it leads to no other folder.
    const Case aCases[] = {{"07110", true},  {"Auto 1", true}, {"..\\..\\x", false}, {"a/b", false},
                           {"C:x", false},   {"..", false},    {"a..b", false},      {"con", false},
                           {"LPT1.x", false}, {"a*b", false},  {"x.", false},        {"", false}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pId);
        qlxhh::Database db;
        db.header = OurHeader();
        db.vRecords.push_back({1, 0, 0, Bytes(TestBytes(440).Ansi(120, c.pId))});
        root.Put("id.pdb", db);
        LUMSyncCoursePtr p(pSync->ReadHandheldDatabase("id.pdb", 0, false));
        if (c.bPath)
            EXPECT_EQ(QLXString(lumtrakPathToFiles((std::string(c.pId) + ".lum").c_str())), p->PathName());
        else
            EXPECT_EQ(QLXString(), p->PathName());
    }
}

TEST(HandheldFormat, TheDatabaseNameComesFromTheCourseId)
{
    // 27 characters and .pdb make 31, the longest name a handheld database may have. With the
    // letter a added it would be 32, hence the overflow in the last case.
    const std::string s27(27, 'k');
    struct Case {
        std::string tId;
        std::vector<const char*> vPresent;  // databases on the handheld
        bool bListed;                       // and in the caller's list
        bool bRefuseAll;                    // every creation refused
        std::string tResult;                // the name used, or the error
        std::string tLogged;
    };
    // A taken name is freed only when the caller's list has the database, compared without regard
    // to case. Otherwise the database stays and a letter is added: 07110.pdb, then 07110a.pdb, up
    // to 07110z.pdb.
    const std::vector<Case> vCases = {
        {"07110", {}, false, false, "07110.pdb", ""},
        {"07110", {"07110.PDB"}, true, false, "07110.pdb", "  -- Delete Handheld Database: 07110.PDB\r\n"},
        {"07110", {"07110.PDB"}, false, false, "07110a.pdb", ""},
        {"07110", {}, false, true,
         "LUMSyncZuvi::WriteHandheldDatabase()|Unable to create unique file name: 07110z.pdb", ""},
        {s27, {}, false, false, s27 + ".pdb", ""},
        {s27, {"present"}, false, false, "PDB::CreateCond()|File Name Overflow: " + s27 + "a.pdb", ""},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.tResult);
        HandheldRoot root;
        for (const char* p : c.vPresent) {
            qlxhh::Database db;
            db.header = OurHeader();
            root.Put(std::string(p) == "present" ? (c.tId + ".pdb").c_str() : p, db);
        }
        if (c.bRefuseAll) {
            std::vector<std::string> v = {"[QLXSyncCreateDb]"};
            // 27 refusals cover the plain name and the letters a to z, 1 + 26, so the last name
            // tried is the one with z.
            for (int i = 1; i <= 27; i++)
                v.push_back(std::to_string(i) + "=result 0x4012");
            root.Script(v);
        }
        std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
        HandheldFileList list;
        if (c.bListed)
            pSync->BuildHandheldFileList(list);
        LUMSyncCoursePtr pCourse = FixtureCourse(false);
        pCourse->hdr.Course.tId.Set(QLXStringFromANSI(c.tId));
        const QLXString tError = QLXTestThrown([&] { pSync->WriteHandheldDatabase(*pCourse, list); }, TEXT(""));
        if (tError.empty()) {
            EXPECT_EQ(c.tResult, QLXStringToANSI(pCourse->HandheldDbName()));
            EXPECT_TRUE(root.HasDatabase(c.tResult.c_str()));
        } else {
            EXPECT_EQ(c.tResult, tError);
        }
        EXPECT_EQ(c.bListed ? 1u : 0u, Count(root.Calls(), "QLXSyncDeleteDb"));
        if (!c.tLogged.empty()) {
            EXPECT_EQ(1u, Count(root.ConduitLog(), c.tLogged));
            EXPECT_EQ(1u, Count(root.HotSyncLog(), c.tLogged));
        }
    }
}

TEST(HandheldFormat, ADamagedDatabaseGivesAnErrorNamingIt)
{
    const QLXString tAt = TEXT("LUMSyncZuvi::ReadHandheldDatabase()|");
    // These sizes are right for a course without tasks. One task before the student makes 211 the
    // right length, which gives the message 210, 210, 1: length found, fixed part, task count.
    const qlxhh::Record course = Rec(1, 440), task = Rec(2, 827), student = Rec(3, 210), elem = Rec(6, 2548),
                        heading = Rec(8, 1036);
    struct Case {
        std::vector<qlxhh::Record> vRecords;
        QLXString tError;
    };
    const std::vector<Case> vCases = {
        {{course, course}, tAt + TEXT("File Format Error-1: bad.pdb")},
        {{Rec(1, 439)}, tAt + TEXT("File Format Error-2: bad.pdb, 439, 440")},
        {{task}, tAt + TEXT("File Format Error-3: bad.pdb")},
        {{course, student, task}, tAt + TEXT("File Format Error-5a: bad.pdb")},
        {{course, elem, task}, tAt + TEXT("File Format Error-5b: bad.pdb")},
        {{course, Rec(2, 500)}, tAt + TEXT("File Format Error-4: bad.pdb, 500")},
        {{student}, tAt + TEXT("File Format Error-6: bad.pdb")},
        {{course, elem, student}, tAt + TEXT("File Format Error-7.5: bad.pdb")},
        {{course, task, student}, tAt + TEXT("File Format Error-7: bad.pdb, 210, 210, 1")},
        {{elem}, tAt + TEXT("File Format Error-13: bad.pdb")},
        {{course, Rec(6, 2547)}, tAt + TEXT("File Format Error-14: bad.pdb, 2547, 2548, 0")},
        {{heading}, tAt + TEXT("File Format Error-16: bad.pdb")},
        {{course, Rec(7, 100)}, tAt + TEXT("File Format Error-17: bad.pdb, 100, 1036")},
        {{course, Rec(0, 8)}, tAt + TEXT("File Format Error-9: bad.pdb")},
        {{course, Rec(4, 8)}, tAt + TEXT("File Format Error-9: bad.pdb")},
        {{course, Rec(5, 8)}, tAt + TEXT("File Format Error-9: bad.pdb")},
        {{course, Rec(9, 8)}, tAt + TEXT("File Format Error-9: bad.pdb")},
        {{}, tAt + TEXT("No Records: bad.pdb")},
        {{course, {3, 0, 0, Bytes(TestBytes(210).U32(82, 5))}, {3, 0, 0, Bytes(TestBytes(210).U32(82, 5))}},
         TEXT("LUMTRAKCourse::RecordIdUnique()|Duplicate Record: 5, bad.pdb")},
        {{course, heading}, TEXT("PDB::Read()|Unable to read record: bad.pdb, 0x00004014")},
        {{course}, TEXT("PDB::Read()|Insufficient Buffer for Record: 0, bad.pdb, 100, 440")},
    };
    HandheldRoot root;
    std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
    for (size_t i = 0; i < vCases.size(); i++) {
        const Case& c = vCases[i];
        SCOPED_TRACE(c.tError);
        qlxhh::Database db;
        db.header = OurHeader();
        db.vRecords = c.vRecords;
        // The size limit goes into the header before the file is written, 100 against a 440-byte
        // course record. The cut below has to come afterwards, on the finished file: 10 bytes off
        // the end reach just the last record, the 1036-byte heading, so the failure comes when
        // that record is read.
        if (c.tError.find(TEXT("Insufficient")) != QLXString::npos)
            db.header.dwMaxRecordSize = 100;
        root.Put("bad.pdb", db);
        if (c.tError.find(TEXT("Unable to read")) != QLXString::npos) {
            const std::string s = QLXTestReadFile(root.Database("bad.pdb"));
            QLXTestWriteFile(root.Database("bad.pdb"), s.substr(0, s.size() - 10));
        }
        const std::string sBefore = QLXTestReadFile(root.Database("bad.pdb"));
        EXPECT_EQ(c.tError, QLXTestThrown([&] { LUMSyncCoursePtr p(pSync->ReadHandheldDatabase("bad.pdb", 0, true)); }));
        EXPECT_EQ(sBefore, QLXTestReadFile(root.Database("bad.pdb")));
        // nothing is left open: the database can be deleted
        EXPECT_EQ(0, QLXSyncDeleteDb("bad.pdb", 0));
    }
}

TEST(HandheldAccess, ListingFindsOnlyTheCoursesDatabases)
{
    HandheldRoot root;
    std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
    HandheldFileList list;
    pSync->BuildHandheldFileList(list);
    EXPECT_TRUE(list.empty());
    // 0x4003 ends a listing and is not an error: with nothing on the handheld the list stays empty
    // and nothing is thrown.
    EXPECT_EQ(1u, Count(root.Calls(), "SyncFindDbByTypeCreator 0x0080 0x0080 0x64617461 0x4c554d2a -> 0x4003"));

    qlxhh::Database ours;
    ours.header = OurHeader();
    ours.vRecords.push_back(Rec(1, 440));
    root.Put("b.pdb", ours);
    root.Put("A.pdb", ours);
    qlxhh::Database other = ours;
    other.header.dwCreator = qlxhh::Code("MEMO");
    root.Put("memo.pdb", other);
    other = ours;
    other.header.dwType = qlxhh::Code("appl");
    root.Put("appl.pdb", other);
    const std::string sMemo = QLXTestReadFile(root.Database("memo.pdb"));
    const std::string sAppl = QLXTestReadFile(root.Database("appl.pdb"));
    pSync->BuildHandheldFileList(list);
    ASSERT_EQ(2u, list.size());
    EXPECT_STREQ("A.pdb", list[0]->Name());
    EXPECT_STREQ("b.pdb", list[1]->Name());
    EXPECT_EQ(0, list[1]->Card());
    // Each listing starts with one call of 0x0080 0x0080, two so far. The following calls pass
    // 0x0000 and go on from the last find: one after A.pdb and one after b.pdb, the second of
    // which finds nothing more.
    EXPECT_EQ(2u, Count(root.Calls(), "SyncFindDbByTypeCreator 0x0080 0x0080 "));
    EXPECT_EQ(2u, Count(root.Calls(), "SyncFindDbByTypeCreator 0x0080 0x0000 "));
    LUMSyncCoursePtr pCourse(list[0]->Read(false));
    pSync->DeletecourseFromHandheld(*pCourse);
    EXPECT_FALSE(root.HasDatabase("A.pdb"));
    // Deleting the same course again must throw instead of passing quietly. The message gives the
    // result in decimal, 16403 being 0x4013.
    EXPECT_EQ(TEXT("LUMSyncZuvi::DeletecourseFromHandheld()|Unable to delete handheld database: 0:A.pdb, 16403"),
              QLXTestThrown([&] { pSync->DeletecourseFromHandheld(*pCourse); }));
    EXPECT_EQ(sMemo, QLXTestReadFile(root.Database("memo.pdb")));
    EXPECT_EQ(sAppl, QLXTestReadFile(root.Database("appl.pdb")));
    EXPECT_EQ(0u, Count(root.Calls(), "\"memo.pdb\""));
    EXPECT_EQ(0u, Count(root.Calls(), "\"appl.pdb\""));

    // Calls are counted from the start of the test. The two listings above made 1 + 3, the next
    // one makes the fifth to find b.pdb, and the sixth, which goes on from there, fails. 16389 is
    // 0x4005.
    root.Script({"[SyncFindDbByTypeCreator]", "6=result 0x4005"});
    list.clear();
    EXPECT_EQ(TEXT("LUMSyncZuvi::BuildHandheldFileList()|Unexpected Error: 16389"),
              QLXTestThrown([&] { pSync->BuildHandheldFileList(list); }));
}

TEST(HandheldAccess, AHeaderOnlyReadReadsOneRecord)
{
    HandheldRoot root;
    qlxhh::Database db;
    db.header = OurHeader();
    db.vRecords.push_back(Rec(1, 440));
    // Resizing to 3001 adds 3000 tasks behind the one course record. They would show in the call
    // count below if the header-only read went past the first record.
    db.vRecords.resize(3001, Rec(2, 827));
    root.Put("big.pdb", db);
    std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
    LUMSyncCoursePtr p(pSync->ReadHandheldDatabase("big.pdb", 0, false));
    EXPECT_EQ(L"X1", p->hdr.Course.tId.Get());
    EXPECT_TRUE(p->vTasks.empty());
    EXPECT_EQ(1u, Count(root.Calls(), "QLXSyncReadRecordByIndex"));
    EXPECT_EQ(1u, Count(root.Calls(), "SyncCloseDBEx"));
}

// A failure at any call of a write leaves no database open and none half-written.
TEST(HandheldAccess, AFailedWriteLeavesNoDatabase)
{
    // The fixture course makes six records: course, heading, two tasks, student and element. Turns
    // 1 to 6 fail one write each, and turn 7 fails the close that follows them.
    for (int i = 1; i <= 7; i++) {
        SCOPED_TRACE(i);
        HandheldRoot root;
        const bool bClose = i == 7;
        root.Script({bClose ? "[SyncCloseDBEx]" : "[QLXSyncWriteRecord]",
                     (bClose ? "1" : std::to_string(i)) + "=result 0x4014"});
        std::unique_ptr<LUMSyncZuvi> pSync(ConduitFor(root, 4));
        LUMSyncCoursePtr pCourse = FixtureCourse();
        pCourse->HandheldDbNameSet(L"before.pdb");
        const QLXString tError = QLXTestThrown([&] { pSync->WriteHandheld(*pCourse); });
        // The name in the course changes only after the whole write has succeeded; a failure
        // leaves the earlier one.
        EXPECT_EQ(L"before.pdb", pCourse->HandheldDbName());
        if (!bClose) {
            EXPECT_EQ(TEXT("PDB::Add()|Unable to add record: 07110.pdb, 0x00004014"), tError);
            EXPECT_FALSE(root.HasDatabase("07110.pdb"));
            // The database is closed once, with result 0, and before the delete, since one still
            // open cannot be deleted, as the last turn shows.
            EXPECT_EQ(1u, Count(root.Calls(), "SYNC20 SyncCloseDBEx 1 0x0040 -> 0x0000"));
            continue;
        }
        // the Sync Manager still holds it open: it stays, whole, and the failed delete is logged
        EXPECT_EQ(TEXT("PDB::Close()|Unable to close database: 07110.pdb, 16404"), tError);
        qlxhh::Database db;
        ASSERT_TRUE(qlxhh::Read(root.Database("07110.pdb"), db));
        EXPECT_EQ(6u, db.vRecords.size());
        // The failed delete goes to the log alone: the thrown error stays that of the close, which
        // came first. 16404 is 0x4014 and 16409 is 0x4019.
        EXPECT_EQ(1u, Count(root.ConduitLog(), "  -- Unable to delete handheld database: 0:07110.pdb, 16409\r\n"));
    }
}

} // namespace
