/*
 * Checks that a LUMTRAKFileStream gives back the bytes it was given and that their stored form
 * stays the same. One object serves both directions in turn: OpenWrite, WriteBytes and Close, then
 * OpenRead and ReadBytes. Close has to come before the file is opened again, because a stream that
 * is still writing keeps readers out. FixtureData must match the stored fixture, which is compared
 * both when reading and when writing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/LUMTRAKFileStream.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// What tests/model/fixtures/course-key.lum holds: a header-like record of UTF-16
// text padded with zeros, runs, 0xFF, every byte value and a repeated phrase.
std::string FixtureData()
{
    std::string out;
    const wchar_t aTitle[] = L"Course key fixture";
    // sizeof counts the terminator as well, so 38 bytes are copied where wchar_t has two bytes;
    // the resize then fills up to 128 with zeros.
    std::string title(reinterpret_cast<const char*>(aTitle), sizeof(aTitle));
    title.resize(128, '\0');
    out += title;
    out.append(300, '\0');
    out += "\xFF";
    out += "\xFF\xFF";
    // Starts at 1 because the padding above already supplies the zero byte.
    for (int i = 1; i < 256; ++i)
        out.push_back(static_cast<char>(i));
    for (int i = 0; i < 50; ++i)
        out += "Task list, students and grades. ";
    return out;
}

// Takes a short read as the end, so it relies on ReadBytes filling the buffer while data remains.
// The fixture's 2286 bytes arrive as 1000, 1000 and 286.
std::string ReadAll(LUMTRAKFileStream& s)
{
    std::string out;
    char a[1000];
    for (;;) {
        std::uint32_t n = s.ReadBytes(a, sizeof(a));
        out.append(a, n);
        if (n < sizeof(a))
            return out;
    }
}

} // namespace

TEST(LUMTRAKFileStream, TheCourseKeyIsFrozen)
{
    // Changing the key or any layer makes every existing course unreadable.
    const QLXString tFixture = QLXTestFixture(TEXT("model/fixtures/course-key.lum"));
    const std::string stored = QLXTestReadFile(tFixture);
    ASSERT_FALSE(stored.empty());

    LUMTRAKFileStream s;
    s.OpenRead(tFixture.c_str());
    EXPECT_TRUE(FixtureData() == ReadAll(s));
    s.Close();

    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("written.lum");
    s.OpenWrite(tPath.c_str());
    std::string data = FixtureData();
    s.WriteBytes(data.data(), static_cast<std::uint32_t>(data.size()));
    s.Close();
    // Compares the stored bytes, so a writer whose output still reads back correctly but is laid
    // out differently fails here.
    EXPECT_TRUE(stored == QLXTestReadFile(tPath));
    EXPECT_EQ(std::wstring(L"Kvr"), QLXWinFileKeyCourse);
}

TEST(LUMTRAKFileStream, RecordsComeBackByteForByte)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("course.lum");
    // records of the sizes a course holds, mostly zero-filled
    std::string records;
    for (int i = 0; i < 40; ++i) {
        std::string r(i % 3 == 0 ? 12520 : 437, '\0');
        std::memcpy(r.data(), &i, sizeof(i));
        for (int j = 0; j < 30; ++j)
            r[8 + 2 * j] = static_cast<char>('a' + (i * 7 + j) % 26);
        records += r;
    }

    auto* p = new LUMTRAKFileStream;
    p->OpenWrite(tPath.c_str());
    p->WriteBytes(records.data(), static_cast<std::uint32_t>(records.size()));
    p->Close();
    // Fourteen records of 12520 bytes and 26 of 437 make 186642, so the file has to stay below
    // 18664 bytes.
    EXPECT_LT(QLXTestReadFile(tPath).size(), records.size() / 10);

    // the same object, the other way
    p->OpenRead(tPath.c_str());
    std::string back(records.size(), '\0');
    EXPECT_EQ(records.size(), p->ReadBytes(back.data(), static_cast<std::uint32_t>(back.size())));
    EXPECT_TRUE(records == back);
    // The read above asked for exactly the full length; only one more read shows that nothing
    // follows.
    char c;
    EXPECT_EQ(0u, p->ReadBytes(&c, 1));
    p->Close();
    delete p;
}

TEST(LUMTRAKFileStream, EmptyFileDeliversNothing)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("empty.lum");
    QLXTestWriteFile(tPath, "");
    LUMTRAKFileStream s;
    s.OpenRead(tPath.c_str());
    char a[4];
    EXPECT_EQ(0u, s.ReadBytes(a, sizeof(a)));
}

TEST(LUMTRAKFileStream, ReadingWhileBeingWrittenFailsToOpen)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("busy.lum");
    LUMTRAKFileStream writer;
    writer.OpenWrite(tPath.c_str());
    QLXString t = QLXTestThrown([&] {
        LUMTRAKFileStream reader;
        reader.OpenRead(tPath.c_str());
    });
    EXPECT_EQ(0u, t.find(TEXT("QLXWinFile::OpenShare()|"))) << t;
    EXPECT_NE(QLXString::npos, t.find(TEXT(", 32, "))) << t;  // ERROR_SHARING_VIOLATION
    writer.Close();
}
