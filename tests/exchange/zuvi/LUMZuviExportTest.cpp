// The Zuvi database export of a course and its file writer: the header and
// record list in big-endian order, the records back to back, the name cut
// to its field, a file replaced, and a record count the header cannot hold
// refused before anything is written.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "exchange/zuvi/LUMZuviExport.h"
#include "exchange/zuvi/PDBFile.h"
#include "framework/core/QLXError.h"
#include "tests/model/CrossWalkTestCourse.h"
#include "tests/support/QLXTestSupport.h"

// The export's library carries the command, which reaches the navigation
// tree; this program is the data-warehouse edition.
extern "C" const bool lumtrakDataWarehouse = true;

namespace {

// Reads four bytes with the highest first: 01 00 00 00 gives 0x01000000. The casts through uint8_t
// keep a byte such as 0xFF from being sign-extended where char is signed. The caller must make
// sure that i + 3 is inside the string.
uint32_t BE32(const std::string& s, size_t i)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[i + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[i + 2])) << 8 | static_cast<uint8_t>(s[i + 3]);
}

uint16_t BE16(const std::string& s, size_t i)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]));
}

// Takes the memory as it stands, zero bytes included, so that a record in the file can be compared
// with the structure it came from.
std::string Bytes(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

class ZuviExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pDir = std::make_unique<QLXTestTempDir>();
        // The export writes next to this path with ".pdb" appended, so its output is
        // course.lum.pdb.
        tCourse = pDir->Path() + TEXT("\\course.lum");
        pCourse = std::make_unique<CrossWalkTestCourse>(tCourse.c_str());
        pCourse->hdr.Course.tId.Set(L"WELD-1");
        pCourse->hdr.Course.tName.Set(L"Welding");
    }

    // Exports the course and checks the header fields every export shares.
    std::string Export(const char* pName, size_t n)
    {
        lumtrakZuviExport(pCourse.get());
        const std::string s = QLXTestReadFile(tCourse + TEXT(".pdb"));
        EXPECT_GE(s.size(), 78 + 8 * n);
        // EXPECT_GE does not stop the function, and the reads below need the 78 header bytes and 8
        // bytes per record. A short file is returned as it is, and the caller's own size check
        // fails as well.
        if (s.size() < 78 + 8 * n)
            return s;
        // The name field is 32 bytes, filled up with zeros. pName must not be longer than that, or
        // the subtraction would wrap.
        EXPECT_EQ(std::string(s.data(), 32), std::string(pName) + std::string(32 - std::strlen(pName), '\0'));
        EXPECT_EQ(BE16(s, 32), 0x140);
        EXPECT_EQ(BE16(s, 34), 0);
        for (size_t i : {36, 40, 44})
            EXPECT_EQ(BE32(s, i), 0xFFFFFFFFu) << i;
        for (size_t i : {48, 52, 56, 68, 72})
            EXPECT_EQ(BE32(s, i), 0u) << i;
        EXPECT_EQ(s.substr(60, 8), "dataLUM*");
        EXPECT_EQ(BE16(s, 76), n);
        return s;
    }

    // Declared first and so destroyed last, after the course that was given a path in this folder.
    std::unique_ptr<QLXTestTempDir> pDir;
    QLXString tCourse;
    std::unique_ptr<CrossWalkTestCourse> pCourse;
};

TEST_F(ZuviExportTest, ACourseWithoutTasksOrStudentsIsItsHeaderRecord)
{
    const std::string s = Export("WELD-1.pdb", 1);
    // 78 header bytes, one list entry of 8 and the 1881 bytes of the course header make 1967. The
    // record therefore starts at 86, right behind the list.
    ASSERT_EQ(s.size(), 1967u);
    EXPECT_EQ(BE32(s, 78), 86u);
    EXPECT_EQ(BE32(s, 82), 0x01000000u) << "kind 1 in the attribute byte, no unique id";
    EXPECT_EQ(s.substr(86), Bytes(&pCourse->hdr, 1881));
}

TEST_F(ZuviExportTest, TasksAndStudentsFollowTheHeaderBackToBack)
{
    LUMTRAKTask* pA = pCourse->Task(L"Safety", LevelCategory);
    LUMTRAKTask* pB = pCourse->Task(L"Gloves");
    LUMTRAKStudent* pStudent = pCourse->Student(L"B1", L"Bob");
    pStudent->Assess(pA->Id())->ValueSet(3);
    // Sets the top bit along with the value 0x45; the file must hold 0x45 without that bit, as the
    // last check shows.
    pStudent->Assess(pB->Id())->ValueSetRaw(0x80 | 0x45);
    const std::string s = Export("WELD-1.pdb", 4);
    ASSERT_EQ(s.size(), 27470u);
    // Four list entries end at 78 + 4 * 8 = 110. The course header takes 1881 bytes up to 1991,
    // and the two tasks take 12520 each, up to 14511 and 27031.
    const uint32_t aOffsets[] = {110, 1991, 14511, 27031};
    const uint32_t aKinds[] = {1, 2, 2, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(BE32(s, 78 + 8 * i), aOffsets[i]) << i;
        // The kind sits in the top byte of the entry's second word: 1 for the course header, 2 for
        // a task, 3 for a student.
        EXPECT_EQ(BE32(s, 82 + 8 * i), aKinds[i] << 24) << i;
    }
    EXPECT_EQ(s.substr(110, 1881), Bytes(&pCourse->hdr, 1881));
    EXPECT_EQ(s.substr(1991, 12520), Bytes(&pA->d, 12520));
    EXPECT_EQ(s.substr(14511, 12520), Bytes(&pB->d, 12520));
    EXPECT_EQ(s.substr(27031, 437), Bytes(&pStudent->d, 437));
    // The student's record is 437 fixed bytes and then one byte per task, so the values start at
    // 27031 + 437 = 27468 and end the file at 27470.
    EXPECT_EQ(s.substr(27468), std::string("\x03\x45", 2)) << "values in task-id order, modified bits cleared";
}

TEST_F(ZuviExportTest, ALongCourseIdIsCutToTheNameFieldAndAnOldFileIsReplaced)
{
    pCourse->hdr.Course.tId.Set(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
    // Longer than the new export, so a tail left over from the old file would show in the size.
    QLXTestWriteFile(tCourse + TEXT(".pdb"), std::string(40000, 'x'));
    // The id has 28 characters and ".pdb" makes 32; the name is cut to 31 so that the field still
    // ends in a zero.
    const std::string s = Export("ABCDEFGHIJKLMNOPQRSTUVWXYZ01.pd", 1);
    EXPECT_EQ(s.size(), 1967u);
}

TEST_F(ZuviExportTest, TheWriterCopiesFilesAndRefusesMoreRecordsThanTheHeaderCounts)
{
    const QLXString tEmpty = pDir->Path() + TEXT("\\empty.bin");
    const QLXString tSome = pDir->Path() + TEXT("\\some.bin");
    QLXTestWriteFile(tEmpty, "");
    QLXTestWriteFile(tSome, std::string(5000, 'q'));
    const QLXString tOut = pDir->Path() + TEXT("\\out.pdb");
    {
        // The type "ab" is shorter than its four bytes and the creator "LUM*x" is longer, to show
        // the one filled with zeros and the other cut.
        PDBFile file(tOut.c_str(), TEXT("n"), TEXT("ab"), TEXT("LUM*x"), 0);
        file.Add(tEmpty.c_str());
        file.Add(tSome.c_str());
        file.Add("hi", 2);
        file.Emit();
    }
    const std::string s = QLXTestReadFile(tOut);
    // A record made from a file gets one zero byte at its end, so the files of 0 and 5000 bytes
    // take 1 and 5001. The two bytes added from memory get none.
    ASSERT_EQ(s.size(), 78u + 24 + 1 + 5001 + 2);
    EXPECT_EQ(s.substr(60, 8), std::string("ab\0\0LUM*", 8));
    EXPECT_EQ(BE32(s, 78), 102u);
    EXPECT_EQ(BE32(s, 86), 103u) << "an empty file's record is its one zero byte";
    // The list ends at 78 + 3 * 8 = 102, the empty file's record at 103, and the next one at 103 +
    // 5001 = 5104.
    EXPECT_EQ(BE32(s, 94), 5104u);
    EXPECT_EQ(s.substr(102), std::string(1, '\0') + std::string(5000, 'q') + std::string(1, '\0') + "hi");

    // 65535 records still fit the 16-bit count; one more would wrap it.
    for (size_t n : {size_t{65535}, size_t{65536}}) {
        // The output of the round before is deleted first, or the check that nothing was written
        // would find the old file.
        SCOPED_TRACE(n);
        ::DeleteFile(tOut.c_str());
        PDBFile file(tOut.c_str(), nullptr, TEXT("data"), TEXT("LUM*"), 0);
        // Records without data keep the file down to the header and the list, 78 + 8 * 65535 bytes
        // at the limit.
        for (size_t i = 0; i < n; ++i)
            file.Add(new PDBFileRecordFromData(0, nullptr, 0));
        const QLXTestError e = QLXTestCatch([&] { file.Emit(); });
        if (n == 65535) {
            EXPECT_FALSE(e.bThrown) << QLXTestNarrow(e.Text());
            const std::string t = QLXTestReadFile(tOut);
            EXPECT_EQ(t.size(), 78u + 8 * 65535);
            EXPECT_EQ(BE16(t, 76), 0xFFFF);
        } else {
            EXPECT_TRUE(e.bThrown);
            EXPECT_EQ(e.Text(), QLXString(TEXT("PDBFile::Emit()|Too Many Records: 65536")));
            EXPECT_FALSE(QLXTestFileExists(tOut)) << "nothing is written";
        }
    }
}

} // namespace
