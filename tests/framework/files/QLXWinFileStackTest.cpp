/*
 * Pins down the stored format of the compressed stream layer by layer, over memory instead of a
 * file. On writing, bytes pass through the run-length layer, the phrase coder, the key and the
 * chain; reading undoes these in reverse. Each layer is reached by building a stack that starts at
 * it, so a shorter stack can show what the layer above wrote or feed it input that its own writer
 * would not produce. The later tests cover whole round trips, damaged data, positions, and block
 * calls, which must agree with the byte calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <vector>

#include "tests/framework/files/QLXStreamTest.h"

namespace {

using Stack = QLXWinFile3<QLXWinMemSerial>;     // the whole compressed stream
using Coder = QLXWinFile4<QLXWinMemSerial>;     // from the coder down
using Keyed = QLXWinFileXorKey<QLXWinMemSerial>; // the two scrambling layers
using Chain = QLXWinFileXorChain<QLXWinMemSerial>;

// Each two digits make one byte, wherever the spaces are; a single digit left at the end is
// dropped. Unlike a string made from a plain literal, the result can hold 00 bytes.
QLXBytes Hex(const char* p)
{
    QLXBytes out;
    std::string digits;
    for (; *p != 0; ++p) {
        if (*p == ' ')
            continue;
        digits.push_back(*p);
        if (digits.size() == 2) {
            out.push_back(static_cast<char>(std::stoi(digits, nullptr, 16)));
            digits.clear();
        }
    }
    return out;
}

QLXBytes Times(std::size_t n, char c) { return QLXBytes(n, c); }

QLXString Err(const TCHAR* pLocation, const TCHAR* pMessage) { return QLXString(pLocation) + TEXT("|") + pMessage; }

const std::string tA = "01000001";  // 0x41
const std::string tB = "01000010";  // 0x42

// The coder's own bits of a dictionary filled by 4094 phrases "A".
std::string FullDictionary()
{
    // Each token is 1 + 12 + 1 + 8 = 22 bits: flag, code 0 for the empty phrase, extension bit 0,
    // and the byte. Each decodes to one "A" and takes the next entry, so codes 1 to 4094 are in
    // use afterwards and 4095 stays empty.
    std::string bits;
    for (int i = 0; i < 4094; ++i)
        bits += "1 000000000000 0 " + tA + " ";
    return bits;
}

} // namespace

TEST(QLXWinFileXor, KeyRepeatsAndChainsThroughThePreviousByte)
{
    struct Case {
        const char* pName;
        const wchar_t* pKey;
        QLXBytes in, stored;
    };
    // Traced for the first case: the key turns six zeros into 61 62 63 61 62 63. Chaining gives
    // 61, 62^61 = 03, 63^03 = 60, 61^60 = 01, 62^01 = 63 and 63^63 = 00. In the third case only 41
    // of the key character 0141 takes part.
    const Case aCases[] = {
        // 61 62 63 61 62 63 after the key, each then combined with the byte before
        {"key repeats every 3", L"abc", Times(6, 0), Hex("61 03 60 01 63 00")},
        {"empty key: chain only", L"", Hex("10 10 10 00"), Hex("10 00 10 10")},
        {"low byte of a wide key", L"\x0141", Hex("00 00 41"), Hex("41 00 00")},
        {"equal bytes stored apart", L"abc", Hex("05 05"), Hex("64 03")},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(c.stored, QLXTestStore<Keyed>(c.in, c.pKey)) << c.pName;
        QLXTestLoaded r = QLXTestLoad<Keyed>(c.stored, c.pKey);
        EXPECT_EQ(c.in, r.data) << c.pName;
        EXPECT_EQ(QLXString(), r.tError) << c.pName;
    }
    // The chain alone must store what the keyed stack stores with an empty key.
    EXPECT_EQ(Hex("10 00 10 10"), QLXTestStore<Chain>(Hex("10 10 10 00"), nullptr));
}

TEST(QLXWinFileXor, BlocksStoreAndReadWhatTheBytesDo)
{
    // Blocks are keyed and chained eight bytes at a time where they can: keys
    // of lengths around that, in blocks of 1 to 13 bytes, against the byte
    // rule (keyed, then combined with the stored byte before).
    const QLXBytes in = QLXTestData(QLXTestPattern::Random, 3000, 3);
    for (const wchar_t* pKey : {L"K", L"Kv", L"Kvr", L"abcdefg", L"abcdefgh", L"abcdefghijklmnop",
                                L"abcdefghijklmnopq"}) {
        const std::size_t uKey = std::wcslen(pKey);
        QLXBytes expected;
        char prev = 0;
        // prev takes the stored byte, not the input byte, and i counts from the start of the
        // stream, so neither key nor chain may start afresh at a block's edge.
        for (std::size_t i = 0; i < in.size(); ++i)
            expected.push_back(prev = static_cast<char>(in[i] ^ static_cast<char>(pKey[i % uKey]) ^ prev));
        EXPECT_EQ(expected, QLXTestStore<Keyed>(in, pKey)) << "bytes, key length " << uKey;

        Keyed w;
        w.Open(TEXT("mem"), false);
        w.KeySet(pKey);
        QLXBytes piece;
        // Pieces grow from 1 to 13 bytes and start over, which moves their edges against the key's
        // repeat. substr shortens the last one: 32 rounds of 91 bytes make 2912, sizes 1 to 12 add
        // 78, and 10 bytes remain for the piece of 13. Hence i advances by the piece's real size.
        for (std::size_t i = 0, k = 1; i < in.size(); i += piece.size(), k = k % 13 + 1) {
            piece = in.substr(i, k);
            // WriteRaw gets a pointer it may write through; piece is a copy, so in stays whole for
            // the comparisons that follow.
            w.WriteRaw(reinterpret_cast<std::uint8_t*>(piece.data()), static_cast<std::uint32_t>(piece.size()));
        }
        w.Flush();
        w.Close();
        std::uint32_t uStored = 0;
        const std::uint8_t* pStored = w.Buffer(uStored);
        EXPECT_TRUE(expected == QLXBytes(reinterpret_cast<const char*>(pStored), uStored)) << "key length " << uKey;

        Keyed r;
        QLXTestOpenStored(r, expected, pKey);
        QLXBytes back;
        std::uint8_t block[13];
        // uGot starts at 1 only to let the first pass run; a read of 0 bytes ends the loop. k
        // stays within 1 to 13, the size of block.
        for (std::uint32_t k = 1, uGot = 1; uGot > 0; k = k % 13 + 1) {
            uGot = r.ReadRaw(block, k);
            back.append(reinterpret_cast<const char*>(block), uGot);
        }
        EXPECT_TRUE(in == back) << "key length " << uKey;
    }
}

TEST(QLXWinFile4, CodesPhrasesIntoTokenBits)
{
    struct Case {
        const char* pName;
        QLXBytes in;
        std::string bits;
    };
    // "AAAA" is traced as follows: code 0 plus A gives "A" and makes entry 1; code 1 plus A gives
    // "AA" and makes entry 2; the last "A" is code 1 alone, as the input ends there. That is 22 +
    // 22 + 13 = 57 bits, and 7 zero bits complete the 8 bytes checked below.
    const Case aCases[] = {
        {"nothing", "", ""},
        {"four A", "AAAA",
         "1 000000000000 0 " + tA + "  1 000000000001 0 " + tA + "  1 000000000001  0000000"},
        {"first of each byte is code 0", "AB",
         "1 000000000000 0 " + tA + "  1 000000000000 0 " + tB + " 0000"},
    };
    // With an empty key only the chain changes the coder's bytes, and QLXTestUnchain takes that
    // away, leaving the bare token bits to compare.
    for (const Case& c : aCases) {
        QLXBytes stored = QLXTestStore<Coder>(c.in, L"");
        EXPECT_EQ(QLXTestBits(c.bits), QLXTestUnchain(stored)) << c.pName;
        QLXTestLoaded r = QLXTestLoad<Coder>(stored, L"");
        EXPECT_EQ(c.in, r.data) << c.pName;
        EXPECT_EQ(QLXString(), r.tError) << c.pName;
    }
    EXPECT_EQ(8u, QLXTestStore<Coder>("AAAA", L"").size());
}

TEST(QLXWinFile4, ReadsTokensAndRefusesBrokenOnes)
{
    const TCHAR* pRead = TEXT("QLXWinFile4::ReadByte()");
    const TCHAR* pBits = TEXT("QLXWinFile4::ReadBits()");
    struct Case {
        const char* pName;
        std::string bits;
        QLXBytes out;
        QLXString tError;
    };
    // Fewer than eight bits left over count as filling and end the stream cleanly; more of them
    // inside a token are an error. For nine spare bits: the first token has 22 bits, the flag 1
    // and nine more, 32 in all, so no filling is added, and nine bits remain where a code needs
    // 12. Code 2 fails in the third case because only entry 1 exists by then. Bytes decoded before
    // an error still have to be delivered.
    const Case aCases[] = {
        {"literal", "0 " + tB, "B", {}},
        {"1 to 7 fill bits end cleanly", "1 000000000000 0 " + tA + " 1 000000000001 00", "AA", {}},
        {"code beyond the table", "1 000000000000 0 " + tA + " 1 000000000010", "A",
         Err(pRead, TEXT("Unexpected table entry empty: 2, mem"))},
        {"extension bit 1", "1 000000000000 1 " + tA, "", Err(pRead, TEXT("Format Error"))},
        {"eight spare bits in a token", "1 000000000000 0 " + tA + " 0 " + tB + " 1 00000000", "AB",
         Err(pBits, TEXT("Bit Alignment Error: 8"))},
        {"nine spare bits in a token", "1 000000000000 0 " + tA + " 1 000000000", "A",
         Err(pBits, TEXT("Bit Alignment Error: 9"))},
        // once full, a code has no extension and a trailing "0 byte" is a literal
        {"full: code then literal", FullDictionary() + "1 000000000001 0 " + tB, Times(4094, 'A') + "AB", {}},
        {"full: code 0 then literal", FullDictionary() + "1 000000000000 0 " + tB, Times(4094, 'A') + "B", {}},
        {"full: code 0 then bit 1", FullDictionary() + "1 000000000000 1 " + tB, Times(4094, 'A'),
         Err(pRead, TEXT("Format Problem"))},
        {"full: code 4095", FullDictionary() + "1 111111111111", Times(4094, 'A'),
         Err(pRead, TEXT("Unexpected table entry empty: 4095, mem"))},
    };
    for (const Case& c : aCases) {
        // the scrambling layers turn the coder's bytes into the stored form
        QLXBytes stored = QLXTestStore<Keyed>(QLXTestBits(c.bits), L"abc");
        QLXTestLoaded r = QLXTestLoad<Coder>(stored, L"abc");
        EXPECT_EQ(c.out, r.data) << c.pName;
        EXPECT_EQ(c.tError, r.tError) << c.pName;
    }
}

TEST(QLXWinFile3, WritesRunsInTheStoredForm)
{
    struct Case {
        const char* pName;
        QLXBytes in, runs;
    };
    // A run is stored as FF, count, byte. Since FF FF stands for a single FF, the count stops at
    // FD: 300 A become 253 (FD) and 47 (2F). Two equal bytes stay as they are, being shorter than
    // the three bytes of a run, but two FF do become a run, because two escapes would take four
    // bytes.
    const Case aCases[] = {
        {"nothing", "", ""},
        {"300 A", Times(300, 'A'), Hex("FF FD 41 FF 2F 41")},
        {"two then one", "AAB", "AAB"},
        {"three", "AAA", Hex("FF 03 41")},
        {"one FF", "\xFF", Hex("FF FF")},
        {"two FF", "\xFF\xFF", Hex("FF 02 FF")},
        {"253 A", Times(253, 'A'), Hex("FF FD 41")},
        {"254 A", Times(254, 'A'), Hex("FF FD 41 41")},
        {"256 A", Times(256, 'A'), Hex("FF FD 41 FF 03 41")},
        {"254 FF", Times(254, '\xFF'), Hex("FF FD FF FF FF")},
        {"runs meet", "AABBBC\xFF", Hex("41 41 FF 03 42 43 FF FF")},
    };
    for (const Case& c : aCases) {
        QLXBytes stored = QLXTestStore<Stack>(c.in, L"abc");
        // reading with the stack below the run-length layer shows its output
        QLXTestLoaded below = QLXTestLoad<Coder>(stored, L"abc");
        EXPECT_EQ(c.runs, below.data) << c.pName;
        QLXTestLoaded r = QLXTestLoad<Stack>(stored, L"abc");
        EXPECT_EQ(c.in, r.data) << c.pName;
        EXPECT_EQ(QLXString(), r.tError) << c.pName;
    }
}

TEST(QLXWinFile3, ReadsRunsAndRefusesBrokenOnes)
{
    const TCHAR* pRead = TEXT("QLXWinFile3::ReadByte()");
    struct Case {
        const char* pName;
        QLXBytes runs, out;
        QLXString tError;
    };
    // These runs are written through the coder directly, so they include counts the run-length
    // writer does not make, such as 1 and 254. The literal "\xFF" "A" is in two parts because a
    // hex escape would otherwise take the A as a further digit.
    const Case aCases[] = {
        {"count 1", Hex("FF 01 41 42"), "AB", {}},
        {"count 254", Hex("FF FE 41"), Times(254, 'A'), {}},
        {"escaped FF", Hex("FF FF 41"), "\xFF" "A", {}},
        {"ends after FF", Hex("41 FF"), "A", Err(pRead, TEXT("Bad File Format-1: mem"))},
        {"ends after a count", Hex("41 FF 05"), "A", Err(pRead, TEXT("Bad File Format-2: mem"))},
        {"count 0", Hex("FF 00 41"), "", Err(pRead, TEXT("Bad File Format-1: mem"))},
    };
    for (const Case& c : aCases) {
        QLXBytes stored = QLXTestStore<Coder>(c.runs, L"abc");
        QLXTestLoaded r = QLXTestLoad<Stack>(stored, L"abc");
        EXPECT_EQ(c.out, r.data) << c.pName;
        EXPECT_EQ(c.tError, r.tError) << c.pName;
    }
}

TEST(QLXWinFile3, StoresTheFixedBytesOfBothKeys)
{
    struct Case {
        const char* pName;
        QLXBytes in;
        const wchar_t* pKey;
        QLXBytes stored;
    };
    // Literal stored bytes catch a format change made to writer and reader alike, which a round
    // trip would not notice. The lengths can be checked by hand: "AAAA" becomes the run FF 04 41,
    // three new bytes of 22 bits each, so 66 bits fill 9 bytes. One FF becomes FF FF, 22 + 13 = 35
    // bits, so 5 bytes.
    const Case aCases[] = {
        {"300 A", Times(300, 'A'), QLXWinFileKeyCourse, Hex("cbbe327900aae18795dc857724")},
        {"four A", "AAAA", QLXWinFileKeyCourse, Hex("cbbe32790f357e182a")},
        {"one FF", "\xFF", QLXWinFileKeyCourse, Hex("cbbe32792f")},
        {"two FF", "\xFF\xFF", QLXWinFileKeyCourse, Hex("cbbe32790f551ee8")},
        {"update key", "AAAA", QLXWinFileKeyUpdate, Hex("caad2b6105357f0b33")},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(c.stored, QLXTestStore<Stack>(c.in, c.pKey)) << c.pName;
        EXPECT_EQ(c.in, QLXTestLoad<Stack>(c.stored, c.pKey).data) << c.pName;
    }
}

TEST(QLXWinFile3, FlushingTwiceStoresTheSameBytes)
{
    for (const QLXBytes& in : {QLXBytes(), QLXBytes("AAAB"), Times(10, '\xFF')}) {
        Stack s;
        s.Open(TEXT("mem"), false);
        s.KeySet(QLXWinFileKeyCourse);
        s.Write(in.data(), static_cast<std::uint32_t>(in.size()));
        s.Flush();
        // The first Flush has already ended the pending run and filled up the last byte; a second
        // one must add nothing, also when no byte was written at all.
        s.Flush();
        s.Close();
        std::uint32_t n = 0;
        const std::uint8_t* p = s.Buffer(n);
        EXPECT_EQ(QLXTestStore<Stack>(in, QLXWinFileKeyCourse), QLXBytes(reinterpret_cast<const char*>(p), n));
    }
}

TEST(QLXWinFile3, ReopeningStartsAClearStream)
{
    // the same object written twice stores the same bytes: no layer's state survives an open
    Stack s;
    QLXBytes aStored[2];
    for (QLXBytes& stored : aStored) {
        // Drops the bytes of the round before, so that each round's buffer holds its own stream
        // only. Key position, chain, dictionary and pending run must all start again with Open and
        // KeySet, or the second result would differ.
        s.BufferFree();
        s.Open(TEXT("mem"), false);
        s.KeySet(QLXWinFileKeyCourse);
        s.Write("ABABABAB\xFF", 9);
        s.Flush();
        s.Close();
        std::uint32_t n = 0;
        const std::uint8_t* p = s.Buffer(n);
        stored.assign(reinterpret_cast<const char*>(p), n);
    }
    EXPECT_EQ(aStored[0], aStored[1]);
    EXPECT_EQ(QLXBytes("ABABABAB\xFF"), QLXTestLoad<Stack>(aStored[0], QLXWinFileKeyCourse).data);
}

TEST(QLXWinFile3, RoundTripsEveryKindOfData)
{
    // 253 and 254 lie on both sides of the longest run: for AllFF they are one full run, and one
    // full run plus an escaped FF. A megabyte of random bytes goes on long after the dictionary is
    // full.
    const std::size_t aSizes[] = {0, 1, 2, 3, 253, 254, 4095, 4097, 65536, 1 << 20};
    const QLXTestPattern aPatterns[] = {QLXTestPattern::Random, QLXTestPattern::AllFF, QLXTestPattern::LongRuns,
                                        QLXTestPattern::Records};
    unsigned uSeed = 7;
    for (QLXTestPattern k : aPatterns) {
        for (std::size_t n : aSizes) {
            QLXBytes in = QLXTestData(k, n, ++uSeed);
            QLXBytes stored = QLXTestStore<Stack>(in, QLXWinFileKeyCourse);
            QLXTestLoaded r = QLXTestLoad<Stack>(stored, QLXWinFileKeyCourse);
            EXPECT_EQ(QLXString(), r.tError) << int(k) << " " << n;
            EXPECT_TRUE(in == r.data) << int(k) << " " << n;
        }
    }
}

TEST(QLXWinFile3, CorruptStreamsEndWithAnErrorOrCleanly)
{
    // Every way a reader may stop; anything else (another error, a crash,
    // a runaway) is a fault.
    const QLXString aAllowed[] = {
        TEXT("QLXWinFile3::ReadByte()|Bad File Format-1: mem"),
        TEXT("QLXWinFile3::ReadByte()|Bad File Format-2: mem"),
        TEXT("QLXWinFile4::ReadByte()|Unexpected table entry empty: "),
        TEXT("QLXWinFile4::ReadByte()|Format Error"),
        TEXT("QLXWinFile4::ReadByte()|Format Problem"),
        TEXT("QLXWinFile4::ReadBits()|Bit Alignment Error: "),
    };
    QLXBytes in = QLXTestData(QLXTestPattern::Records, 30000, 99);
    in += QLXTestData(QLXTestPattern::Random, 2000, 98);
    const QLXBytes stored = QLXTestStore<Stack>(in, QLXWinFileKeyCourse);
    // a damaged byte can lengthen a run by 253 and a phrase by its 4094
    // bytes; far more than that would be a runaway
    const std::size_t uLimit = in.size() * 4;

    // The fixed seed gives the same 3000 damages on every run, 750 of each kind, so a reported
    // case number can be repeated and the counts at the end are stable.
    std::mt19937 rng(4242);
    int iErrors = 0, iClean = 0;
    for (int i = 0; i < 3000; ++i) {
        QLXBytes bad = stored;
        switch (i % 4) {
        case 0:  // one bit
            bad[rng() % bad.size()] ^= static_cast<char>(1 << (rng() % 8));
            break;
        case 1:  // a few bytes
            // One to four bytes are replaced. A new byte can equal the old one, so a case may
            // leave the stream undamaged and end cleanly.
            for (int j = 1 + rng() % 4; j > 0; --j)
                bad[rng() % bad.size()] = static_cast<char>(rng());
            break;
        case 2:  // cut short
            // The new length is below the old one, so at least one byte goes, and possibly all.
            bad.resize(rng() % bad.size());
            break;
        case 3:  // a stretch of noise
            // The stretch is 1 to 64 bytes long and is clipped at the end of the data.
            for (std::size_t j = rng() % bad.size(), e = std::min(bad.size(), j + 1 + rng() % 64); j < e; ++j)
                bad[j] = static_cast<char>(rng());
            break;
        }
        QLXTestLoaded r = QLXTestLoad<Stack>(bad, QLXWinFileKeyCourse, uLimit);
        // QLXTestLoad stops by itself at uLimit, here 4 * 32000 = 128000 bytes, so a runaway shows
        // as a result of just that size instead of a test that hangs.
        ASSERT_LT(r.data.size(), uLimit) << "runaway in case " << i;
        if (r.tError.empty()) {
            ++iClean;
            continue;
        }
        ++iErrors;
        bool bKnown = false;
        // Only the beginning is compared, because some messages go on with a code or a number of
        // bits that depends on the damage.
        for (const QLXString& t : aAllowed)
            bKnown = bKnown || r.tError.compare(0, t.size(), t) == 0;
        ASSERT_TRUE(bKnown) << "case " << i;
    }
    // most damage is noticed; some (a changed literal) cannot be
    EXPECT_GT(iErrors, 1000);
    EXPECT_GT(iClean, 0);
}

namespace {

// Reads stored bytes back in blocks of the given sizes (taken in turn) into
// a buffer full of other bytes, as ReadBlock is used on records.
// bZeroed: into blocks of zeros, which zero runs leave as they are.
QLXTestLoaded LoadInBlocks(const QLXBytes& stored, const std::vector<std::uint32_t>& sizes, bool bZeroed = false)
{
    QLXTestLoaded r;
    Stack s;
    QLXTestOpenStored(s, stored, QLXWinFileKeyCourse);
    r.tError = QLXTestThrown([&] {
        std::vector<std::uint8_t> block;
        for (std::size_t i = 0;; ++i) {
            // sizes must not be empty and needs a size above 0: a block of 0 bytes can never come
            // back short, which is what ends the loop.
            const std::uint32_t n = sizes[i % sizes.size()];
            // Filled anew each time: without bZeroed a byte that ReadBlock counts but does not
            // write shows up as A5, and with it the block has to be zero beforehand.
            block.assign(n, bZeroed ? 0x00 : 0xA5);
            const std::uint32_t uGot = s.ReadBlock(block.data(), n, bZeroed);
            r.data.append(reinterpret_cast<const char*>(block.data()), uGot);
            if (uGot < n)
                break;
        }
    });
    if (r.tError == TEXT("(nothing thrown)"))
        r.tError.clear();
    return r;
}

} // namespace

TEST(QLXWinFile3, PositionCountsTheStoredBytesTakenNotThoseReadAhead)
{
    // A load's progress is the position over the file's size: it may reach
    // the size only with the last bytes, whatever the coder has read ahead.
    for (std::size_t n : {std::size_t(3000), std::size_t(70000)}) {
        const QLXBytes in = QLXTestData(QLXTestPattern::Records, n, 9);
        const QLXBytes stored = QLXTestStore<Stack>(in, QLXWinFileKeyCourse);
        Stack r;
        QLXTestOpenStored(r, stored, QLXWinFileKeyCourse);
        // 437 does not divide either length, so the last read is a short one: 3000 bytes take six
        // full blocks, 2622 bytes, and one of 378.
        std::vector<std::uint8_t> block(437);
        std::size_t uDone = 0;
        std::uint32_t uLast = r.Position();
        EXPECT_EQ(0u, uLast);
        while (uDone < in.size()) {
            uDone += r.ReadBlock(block.data(), static_cast<std::uint32_t>(block.size()));
            const std::uint32_t u = r.Position();
            EXPECT_LE(uLast, u) << n << " " << uDone;
            if (uDone < in.size()) {
                EXPECT_LT(u, stored.size()) << n << " " << uDone;
            }
            uLast = u;
        }
        EXPECT_EQ(stored.size(), r.Position()) << n;

        // writing: the bytes made so far, also those not yet handed down
        Stack w;
        w.Open(TEXT("mem"), false);
        w.KeySet(QLXWinFileKeyCourse);
        uLast = 0;
        for (std::size_t i = 0; i < in.size(); i += 437) {
            const auto k = static_cast<std::uint32_t>(std::min<std::size_t>(437, in.size() - i));
            w.WriteBlock(reinterpret_cast<const std::uint8_t*>(in.data()) + i, k);
            EXPECT_LE(uLast, w.Position()) << n << " " << i;
            uLast = w.Position();
        }
        // Nothing has been flushed yet, so a Position that left out the bytes still held back
        // could fall short here. Only after Flush must it equal the stored size.
        EXPECT_GT(uLast, stored.size() / 2) << n;
        w.Flush();
        EXPECT_EQ(stored.size(), w.Position()) << n;
    }
}

TEST(QLXWinFile3, BlockReadsAndWritesMatchTheByteForms)
{
    const QLXTestPattern aPatterns[] = {QLXTestPattern::Random, QLXTestPattern::AllFF, QLXTestPattern::LongRuns,
                                        QLXTestPattern::Records};
    unsigned uSeed = 70;
    for (QLXTestPattern k : aPatterns) {
        for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(254), std::size_t(70000)}) {
            const QLXBytes in = QLXTestData(k, n, ++uSeed);
            const QLXBytes stored = QLXTestStore<Stack>(in, QLXWinFileKeyCourse);
            Stack w;
            w.Open(TEXT("mem"), false);
            w.KeySet(QLXWinFileKeyCourse);
            w.WriteBlock(reinterpret_cast<const std::uint8_t*>(in.data()), static_cast<std::uint32_t>(in.size()));
            w.Flush();
            w.Close();
            std::uint32_t uStored = 0;
            const std::uint8_t* pStored = w.Buffer(uStored);
            EXPECT_TRUE(stored == QLXBytes(reinterpret_cast<const char*>(pStored), uStored)) << int(k) << " " << n;
            // written in pieces: a run cut by a piece's edge goes on in the next
            for (std::uint32_t uPiece : {1u, 2u, 253u, 254u, 437u}) {
                Stack wp;
                wp.Open(TEXT("mem"), false);
                wp.KeySet(QLXWinFileKeyCourse);
                // The last piece is shorter where the size does not divide: 70000 bytes in pieces
                // of 437 are 160 full ones and 80 bytes more.
                for (std::size_t i = 0; i < in.size(); i += uPiece)
                    wp.WriteBlock(reinterpret_cast<const std::uint8_t*>(in.data()) + i,
                                  static_cast<std::uint32_t>(std::min<std::size_t>(uPiece, in.size() - i)));
                wp.Flush();
                wp.Close();
                std::uint32_t uPieces = 0;
                const std::uint8_t* pPieces = wp.Buffer(uPieces);
                EXPECT_TRUE(stored == QLXBytes(reinterpret_cast<const char*>(pPieces), uPieces))
                    << int(k) << " " << n << " pieces of " << uPiece;
            }
            // runs and phrases cut at every kind of block edge; blocks of
            // every size from 1 to 300 in turn end inside tokens at every
            // offset, as tokens are decoded straight into the block
            std::vector<std::uint32_t> vEvery(300);
            for (std::uint32_t i = 0; i < vEvery.size(); ++i)
                vEvery[i] = i + 1;
            // A block of 1 << 20 is larger than any input here, so one short read delivers
            // everything and the end at once.
            for (const auto& sizes : {std::vector<std::uint32_t>{1}, {7, 253, 1}, {4096}, {1u << 20}, vEvery}) {
                for (bool bZeroed : {false, true}) {
                    QLXTestLoaded r = LoadInBlocks(stored, sizes, bZeroed);
                    EXPECT_EQ(QLXString(), r.tError) << int(k) << " " << n;
                    EXPECT_TRUE(in == r.data) << int(k) << " " << n << " " << sizes.size() << " " << bZeroed;
                }
            }
        }
    }
    // A damaged stream stops a block read with the error the byte reads meet.
    const QLXBytes in = QLXTestData(QLXTestPattern::Records, 20000, 5);
    const QLXBytes stored = QLXTestStore<Stack>(in, QLXWinFileKeyCourse);
    std::mt19937 rng(55);
    for (int i = 0; i < 300; ++i) {
        QLXBytes bad = stored;
        if (i % 2 == 0)
            bad[rng() % bad.size()] ^= static_cast<char>(1 << (rng() % 8));
        else
            bad.resize(rng() % bad.size());
        const QLXTestLoaded a = QLXTestLoad<Stack>(bad, QLXWinFileKeyCourse, in.size() * 4);
        // The byte reader stopped at its limit, not at an end or error of the stream. LoadInBlocks
        // has no such limit, so the two could not be compared.
        if (a.data.size() >= in.size() * 4)
            continue;
        const QLXTestLoaded b = LoadInBlocks(bad, {509, 3});
        EXPECT_EQ(a.tError, b.tError) << "case " << i;
        // a block cut short by an error keeps nothing of itself
        if (a.tError.empty())
            EXPECT_TRUE(a.data == b.data) << "case " << i;
        else
            EXPECT_TRUE(b.data.size() <= a.data.size() && a.data.compare(0, b.data.size(), b.data) == 0) << i;
    }
}
