/*
 * Checks the buffered file stream on real files in a temporary directory, first by itself and then
 * at the bottom of the compressed stack. Written bytes gather in a buffer and reach the file as
 * whole blocks or at a flush; reads draw on a buffer until it has to be filled again. The last
 * test takes the memory stack as its reference: both must yield the same stored bytes, and the
 * file must read back to the input.
 */
#include <gtest/gtest.h>

#include "framework/files/QLXWinFileSerial.h"
#include "tests/framework/files/QLXStreamTest.h"
#include "tests/support/QLXTestSupport.h"

namespace {

using FileStack = QLXWinFile3<QLXWinFileSerial>;

// Flush is not called here, while QLXTestStore does call it, so equal results also show that Close
// alone completes the stream.
QLXBytes StoreFile(const QLXString& tPath, const QLXBytes& in)
{
    FileStack s;
    s.Open(tPath.c_str(), false, CREATE_ALWAYS);
    s.KeySet(QLXWinFileKeyCourse);
    for (char c : in)
        s.WriteByte(static_cast<std::uint8_t>(c));
    s.Close();
    return QLXTestReadFile(tPath);
}

QLXTestLoaded LoadFile(const QLXString& tPath)
{
    QLXTestLoaded r;
    FileStack s;
    s.Open(tPath.c_str(), true, OPEN_EXISTING);
    s.KeySet(QLXWinFileKeyCourse);
    // Only the reading is guarded: an error in it leaves the bytes delivered so far in r.data, and
    // Close below still runs.
    r.tError = QLXTestThrown([&] {
        bool bEof = false;
        for (;;) {
            std::uint8_t b = s.ReadByte(bEof);
            if (bEof)
                break;
            r.data.push_back(static_cast<char>(b));
        }
    });
    s.Close();
    if (r.tError == TEXT("(nothing thrown)"))
        r.tError.clear();
    return r;
}

} // namespace

TEST(QLXWinFileSerial, WritesWholeBlocksAndTheRestAtFlush)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("blocks.bin");
    QLXWinFileSerial s;
    s.Open(tPath.c_str(), false, CREATE_ALWAYS, FILE_SHARE_READ);
    const std::uint32_t n = QLXWinFileSerial::BufferBytes;
    QLXBytes data = QLXTestData(QLXTestPattern::Random, n + 1, 3);
    for (std::size_t i = 0; i < n; ++i)
        s.WriteByte(static_cast<std::uint8_t>(data[i]));
    // Size counts what has reached the file, Position also what waits in the buffer. Exactly n
    // bytes make one whole block, so both are n; the next byte moves Position to n + 1 and leaves
    // Size at n until the flush.
    EXPECT_EQ(n, s.Size());
    EXPECT_EQ(n, s.Position());
    s.WriteByte(static_cast<std::uint8_t>(data[n]));
    EXPECT_EQ(n, s.Size());
    EXPECT_EQ(n + 1, s.Position());
    s.Flush();
    EXPECT_EQ(n + 1, s.Size());
    s.Flush();
    s.Close();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(data, QLXTestReadFile(tPath));
}

TEST(QLXWinFileSerial, ReadsThroughTheBufferAndReportsTheEnd)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("in.bin");
    QLXBytes data = QLXTestData(QLXTestPattern::Random, 5000, 4);
    QLXTestWriteFile(tPath, data);

    QLXWinFileSerial s;
    s.Open(tPath.c_str(), true, OPEN_EXISTING);
    EXPECT_TRUE(s.IsReadOnly());
    EXPECT_EQ(tPath, s.Name());
    char a[10];
    // Block and byte reads share one position: after these 10 bytes ReadByte goes on with the
    // eleventh, so back ends up holding all 5000.
    EXPECT_EQ(10u, s.Read(a, 10));
    EXPECT_EQ(10u, s.Position());
    s.Flush();  // nothing to do when reading
    QLXBytes back(a, 10);
    bool bEof = false;
    for (;;) {
        std::uint8_t b = s.ReadByte(bEof);
        if (bEof)
            break;
        back.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(data, back);
    EXPECT_EQ(0, s.ReadByte(bEof));
    EXPECT_TRUE(bEof);

    // again from the start
    s.Reopen();
    EXPECT_EQ(static_cast<std::uint8_t>(data[0]), s.ReadByte(bEof));
    EXPECT_FALSE(bEof);
    s.Close();

    QLXTestWriteFile(tPath, "");
    s.Open(tPath.c_str(), true, OPEN_EXISTING);
    EXPECT_EQ(0, s.ReadByte(bEof));
    EXPECT_TRUE(bEof);
}

TEST(QLXWinFileSerial, RefusesBufferOperationsOutOfTurn)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("state.bin");
    QLXTestWriteFile(tPath, "abc");
    struct Case {
        const char* pName;
        int iOpen;  // 0 closed, 1 reading, 2 writing
        void (*pCall)(QLXWinFileSerial&);
        const TCHAR* pError;
    };
    // A closed stream has no buffer, so ReadByte and WriteByte fail in the call that would refill
    // or empty it. Order counts: the reading case needs two bytes of "abc" left after its
    // ReadByte, and the writing cases after it open with CREATE_ALWAYS, which empties the file.
    const Case aCases[] = {
        {"read closed", 0, [](QLXWinFileSerial& s) { bool b; s.ReadByte(b); },
         TEXT("QLXWinFileSerial::FillBuffer()|pBuffer==NULL")},
        {"write closed", 0, [](QLXWinFileSerial& s) { s.WriteByte(1); },
         TEXT("QLXWinFileSerial::FlushBuffer()|pBuffer==NULL")},
        {"refill with bytes left", 1, [](QLXWinFileSerial& s) { bool b; s.ReadByte(b); s.FillBuffer(); },
         TEXT("QLXWinFileSerial::FillBuffer()|uBufferData!=0")},
        {"flush of nothing", 2, [](QLXWinFileSerial& s) { s.FlushBuffer(); },
         TEXT("QLXWinFileSerial::FlushBuffer()|uBufferData==0")},
        {"flush twice", 2, [](QLXWinFileSerial& s) { s.Flush(); s.Flush(); }, TEXT("(nothing thrown)")},
    };
    for (const Case& c : aCases) {
        QLXWinFileSerial s;
        if (c.iOpen != 0)
            s.Open(tPath.c_str(), c.iOpen == 1, c.iOpen == 1 ? OPEN_EXISTING : CREATE_ALWAYS);
        EXPECT_EQ(QLXString(c.pError), QLXTestThrown([&] { c.pCall(s); })) << c.pName;
    }

    // a failed open passes the file's own error on
    QLXWinFileSerial s;
    QLXString t = QLXTestThrown([&] { s.Open((dir / TEXT("missing.bin")).c_str(), true, OPEN_EXISTING); });
    EXPECT_EQ(0u, t.find(TEXT("QLXWinFile::OpenShare()"))) << t;
    // 2 is the Windows error code for a file that is not found.
    EXPECT_NE(QLXString::npos, t.find(TEXT(", 2, "))) << t;
    EXPECT_FALSE(s.IsOpen());
}

TEST(QLXWinFileSerial, CompressedRoundTripsOverAFile)
{
    QLXTestTempDir dir;
    const QLXString tPath = dir / TEXT("stack.bin");
    const std::size_t aSizes[] = {0, 1, 4095, 4096, 4097, 300000, 1 << 20, 3 * QLXWinFileSerial::BufferBytes + 1};
    const QLXTestPattern aPatterns[] = {QLXTestPattern::Random, QLXTestPattern::AllFF, QLXTestPattern::LongRuns,
                                        QLXTestPattern::Records};
    unsigned uSeed = 70;
    for (QLXTestPattern k : aPatterns) {
        for (std::size_t n : aSizes) {
            QLXBytes in = QLXTestData(k, n, ++uSeed);
            // the same bytes as over memory: the sink changes nothing
            EXPECT_EQ(QLXTestStore<QLXWinFile3<QLXWinMemSerial>>(in, QLXWinFileKeyCourse), StoreFile(tPath, in))
                << int(k) << " " << n;
            QLXTestLoaded r = LoadFile(tPath);
            EXPECT_EQ(QLXString(), r.tError) << int(k) << " " << n;
            // Compared as a truth value, so a failure does not print both strings, a megabyte or
            // more at the larger sizes.
            EXPECT_TRUE(in == r.data) << int(k) << " " << n;
        }
    }
}
