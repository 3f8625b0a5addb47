/*
 * Checks an in-memory byte stream that is opened either for writing or for reading and keeps its
 * block beyond Close. Data written can be fetched through Buffer after closing, or taken away with
 * BufferDetach; for reading, the block is supplied with BufferSet before Open. Calls made in the
 * wrong state must throw.
 */
#include <gtest/gtest.h>

#include "tests/framework/files/QLXStreamTest.h"

TEST(QLXWinMemSerial, GrowsInBlocksAndKeepsTheBytesAfterClose)
{
    QLXWinMemSerial m;
    m.Open(TEXT("out"), false);
    QLXBytes data = QLXTestData(QLXTestPattern::Random, 10000, 1);
    m.Write(data.data(), 10000);
    EXPECT_EQ(10000u, m.Position());
    EXPECT_EQ(10000u, m.Size());
    // The allocation exceeds the data: 12288 is the smallest multiple of 4096 that holds 10000
    // bytes.
    EXPECT_EQ(12288u, m.BufferAlloc());
    m.Close();

    std::uint32_t n = 0;
    // Buffer returns the count of bytes written, not the allocation, and works on a closed object,
    // where Position would throw.
    const std::uint8_t* p = m.Buffer(n);
    ASSERT_EQ(10000u, n);
    EXPECT_EQ(0, std::memcmp(p, data.data(), n));
    EXPECT_EQ(QLXString(TEXT("out")), m.Name());
}

TEST(QLXWinMemSerial, ReadsToTheEndThenReportsEndOfData)
{
    QLXWinMemSerial m;
    // The block comes from malloc, matching the free of a detached block in the next test, and
    // must be filled before reading starts.
    m.BufferSet(static_cast<std::uint8_t*>(std::malloc(3)), 3);
    std::uint32_t n = 0;
    std::memcpy(m.Buffer(n), "xyz", 3);
    m.Open(TEXT("in"), true);
    EXPECT_EQ(3u, m.Size());

    char a[8] = {};
    // Asking for 8 bytes returns the 3 there are without an error; the zeroed array then ends the
    // string.
    EXPECT_EQ(3u, m.Read(a, sizeof(a)));
    EXPECT_STREQ("xyz", a);
    bool bEof = false;
    // A zero byte could also be data, so only bEof tells the end.
    EXPECT_EQ(0, m.ReadByte(bEof));
    EXPECT_TRUE(bEof);
    EXPECT_EQ(3u, m.Position());
}

TEST(QLXWinMemSerial, DetachHandsTheBlockOver)
{
    QLXWinMemSerial m;
    m.Open(TEXT("out"), false);
    m.Write("abc", 3);
    m.Close();
    std::uint32_t n = 0;
    // Fetch the pointer before detaching, because Buffer returns null afterwards and the caller
    // has to free the block.
    std::uint8_t* p = m.Buffer(n);
    m.BufferDetach();
    // Starts at 1 to prove that Buffer sets the count to 0.
    std::uint32_t n2 = 1;
    EXPECT_EQ(nullptr, m.Buffer(n2));
    EXPECT_EQ(0u, n2);
    EXPECT_EQ(0, std::memcmp(p, "abc", 3));
    std::free(p);
}

TEST(QLXWinMemSerial, RefusesUseInTheWrongState)
{
    struct Case {
        const char* pName;
        bool bOpen, bRead;
        void (*pCall)(QLXWinMemSerial&);
        // The text after the bar is the condition that caused the refusal, so "!bIsOpen" means the
        // stream was closed.
        const TCHAR* pError;
    };
    const Case aCases[] = {
        {"open twice", true, false, [](QLXWinMemSerial& m) { m.Open(TEXT("x"), true); },
         TEXT("QLXWinMemSerial::Open()|bIsOpen")},
        {"close closed", false, false, [](QLXWinMemSerial& m) { m.Close(); }, TEXT("QLXWinMemSerial::Close()|!bIsOpen")},
        {"read closed", false, false, [](QLXWinMemSerial& m) { bool b; m.ReadByte(b); },
         TEXT("QLXWinMemSerial::ReadByte()|!bIsOpen")},
        {"read writing", true, false, [](QLXWinMemSerial& m) { bool b; m.ReadByte(b); },
         TEXT("QLXWinMemSerial::ReadByte()|!bReadOnly")},
        {"write closed", false, false, [](QLXWinMemSerial& m) { m.WriteByte(1); },
         TEXT("QLXWinMemSerial::WriteByte()|!bIsOpen")},
        {"write reading", true, true, [](QLXWinMemSerial& m) { m.WriteByte(1); },
         TEXT("QLXWinMemSerial::WriteByte()|bReadOnly")},
        {"Read writing", true, false, [](QLXWinMemSerial& m) { char a[2]; m.Read(a, 2); },
         TEXT("QLXWinMemSerial::Read()|!bReadOnly")},
        {"Write reading", true, true, [](QLXWinMemSerial& m) { m.Write("a", 1); },
         TEXT("QLXWinMemSerial::Write()|bReadOnly")},
        {"position closed", false, false, [](QLXWinMemSerial& m) { m.Position(); },
         TEXT("QLXWinMemSerial::Position()|!bIsOpen")},
    };
    for (const Case& c : aCases) {
        QLXWinMemSerial m;
        if (c.bOpen)
            m.Open(TEXT("m"), c.bRead);
        EXPECT_EQ(QLXString(c.pError), QLXTestThrown([&] { c.pCall(m); })) << c.pName;
    }
}
