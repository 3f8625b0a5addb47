/*
 * Checks the shared record helpers one by one: reading headers, fixed and variable parts, writing,
 * text fields, keys and comparisons. Most read tests build a byte image whose header may disagree
 * with its real length, let TestReadRecord consume the header, and apply the helper to what
 * follows. ExpectFatal then compares location and message in full, so a changed wording in the
 * helpers fails here. The write and compare tests run the helpers directly and check exact bytes
 * or exact report lines.
 */
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include "framework/files/QLXWinFile.h"
#include "tests/support/QLXTestSupport.h"

namespace {

const wchar_t* const kRead = L"LUMTRAKRecord::Read()";
const wchar_t* const kReadVar = L"LUMTRAKRecord::ReadVarSize()";

// The stated size and the real length are independent, so a header can claim more or less than is
// there. The real length must be at least 8, or TestBytes throws when the header is put in.
std::vector<uint8_t> Record(uint32_t uStatedSize, uint32_t uType, size_t iActualBytes)
{
    return TestBytes(iActualBytes).Header(uStatedSize, uType).v;
}

} // namespace

TEST(LUMTRAKRecord, ReadDataNeedsAWholeHeader)
{
    // All three lengths fall short of the 8 header bytes, including the empty stream.
    for (size_t n : {0, 1, 7}) {
        LUMTRAKRecordMemStream s(std::vector<uint8_t>(n, 0));
        LUMTRAKRecordHeader h;
        ExpectFatal([&] { LUMTRAKRecord::ReadData(s, h); }, TEXT("LUMTRAKRecord::ReadData()"),
                    QLXStringFormatW(64, L"Unable to read data: %d", ERROR_HANDLE_EOF), ERROR_HANDLE_EOF);
    }
    // Exactly 8 bytes is the smallest record: the header is accepted with nothing behind it, and
    // its type is the return value.
    LUMTRAKRecordMemStream s(Record(8, 0, 8));
    LUMTRAKRecordHeader h;
    EXPECT_EQ(0u, LUMTRAKRecord::ReadData(s, h));
    EXPECT_EQ(8u, h.uSize);
}

TEST(LUMTRAKRecord, FixedSizeIsExact)
{
    // A stated 661 is refused although all 661 bytes are present, because the size must equal 660
    // and not merely cover it. 0xFFFFFFFF appears as -1 since the message prints the stated size
    // as a signed number.
    struct Case {
        uint32_t uStated;
        size_t iBytes;
        const wchar_t* pMessage;
    } cases[] = {
        {661, 661, L"Data Size Mismatch: 661, 660"},
        {659, 660, L"Data Size Mismatch: 659, 660"},
        {0xFFFFFFFF, 660, L"Data Size Mismatch: -1, 660"},
        {660, 600, nullptr}, // short file: a read error, not a size error
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> v = Record(c.uStated, 20, c.iBytes);
        std::vector<uint8_t> image(660);
        // A case without a message has the right size but too few bytes, so the system's
        // end-of-file code is expected instead.
        std::wstring tMessage =
            c.pMessage ? c.pMessage : QLXStringFormatW(64, L"Unable to read data: %d", ERROR_HANDLE_EOF);
        ExpectFatal(
            [&] {
                TestReadRecord(v, [&](LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h) {
                    LUMTRAKRecord::Read(s, h, image.data(), 660);
                    return 0;
                });
            },
            kRead, tMessage);
    }
}

TEST(LUMTRAKRecord, VariablePartFollowsTheFixedPart)
{
    // 437 + 0 and 437 + 30 bytes of a student record.
    for (uint32_t uRest : {0u, 30u}) {
        TestBytes b(437 + uRest);
        b.Header(437 + uRest, 12).Fill(437, uRest, 0x5A);
        std::vector<uint8_t> image(437), vVar;
        // Starts at a value neither case produces, so that a 0 for the empty variable part proves
        // the check was really called.
        uint32_t uChecked = 0xFFFF;
        TestReadRecord(b.v, [&](LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h) {
            LUMTRAKRecord::ReadVarSize(s, h, image.data(), 437, vVar,
                                       [&](const void*, uint32_t u) { uChecked = u; });
            return 0;
        });
        EXPECT_EQ(uRest, uChecked);
        EXPECT_EQ(std::vector<uint8_t>(uRest, 0x5A), vVar);
        // The header has already left the stream when ReadVarSize runs, yet the image must begin
        // with it: 437 or 467 at offset 0.
        EXPECT_EQ(437 + uRest, TestU32(image, 0));
    }
}

TEST(LUMTRAKRecord, VariableSizeErrors)
{
    std::vector<uint8_t> image(4948), vVar;
    auto read = [&](const std::vector<uint8_t>& v, uint32_t uFixed, const LUMTRAKVarCheck& check) {
        TestReadRecord(v, [&](LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h) {
            LUMTRAKRecord::ReadVarSize(s, h, image.data(), uFixed, vVar, check);
            return 0;
        });
    };
    // The stated size may exceed the fixed part but not fall below it: 4000 is less than 4948.
    ExpectFatal([&] { read(Record(4000, 13, 4000), 4948, nullptr); }, kReadVar, L"Data Size Mismatch: 4000, 4948");
    // Here the size is valid, but the stream ends after 100 bytes, within the fixed part, which
    // has its own message.
    ExpectFatal([&] { read(Record(4948, 13, 100), 4948, nullptr); }, kReadVar,
                QLXStringFormatW(64, L"Unable to read fixed data: %d", ERROR_HANDLE_EOF));
    // A size near 4 GB against a short stream is refused before any allocation.
    ExpectFatal([&] { read(Record(0xFFFFFFF0, 12, 437 + 5), 437, nullptr); }, kReadVar,
                QLXStringFormatW(64, L"Unable to read variable data: 429, %u, %d", 0xFFFFFFF0 - 437, ERROR_HANDLE_EOF));
    // The 429 in the message is the fixed part without its header, 437 - 8. The 5 bytes that were
    // present must not be left in the block.
    EXPECT_TRUE(vVar.empty());
    // The kind's own check runs before the variable part is read.
    bool bChecked = false;
    ExpectFatal(
        [&] {
            // The stream ends right after the fixed part, so trying the variable part first would
            // give a read error in place of the check's own refusal.
            read(Record(0xFFFFFFF0, 12, 437), 437, [&](const void*, uint32_t) {
                bChecked = true;
                throw new QLXFatalError(TEXT("Kind::Read()"), TEXT("refused"));
            });
        },
        TEXT("Kind::Read()"), TEXT("refused"));
    EXPECT_TRUE(bChecked);
}

// A stream that cannot tell what is left (as a compressed one): the block
// grows only with what really arrives.
TEST(LUMTRAKRecord, VariablePartOfAnUnboundedStreamEndsWithTheData)
{
    class Unbounded : public LUMTRAKRecordMemStream {
    public:
        using LUMTRAKRecordMemStream::LUMTRAKRecordMemStream;
        // With this answer a comparison of the stated size with what is left can't refuse the
        // record, so the error has to come from reading on until the data ends.
        uint64_t Remaining() const override { return UINT64_MAX; }
    };
    Unbounded s(TestBytes(437 + 100).Header(0x7FFFFFFF, 12).v);
    LUMTRAKRecordHeader h;
    LUMTRAKRecord::ReadData(s, h);
    std::vector<uint8_t> image(437), vVar;
    ExpectFatal([&] { LUMTRAKRecord::ReadVarSize(s, h, image.data(), 437, vVar, nullptr); }, kReadVar,
                QLXStringFormatW(64, L"Unable to read variable data: 429, %u, %d", 0x7FFFFFFF - 437, ERROR_HANDLE_EOF));
    // The 100 bytes that did arrive are dropped with the failure.
    EXPECT_TRUE(vVar.empty());
}

TEST(LUMTRAKRecord, WritersSetTheHeader)
{
    // The fill also covers the first 8 bytes, so the checks below show that the writers replace
    // the header there and leave byte 8 onwards as it was.
    std::vector<uint8_t> image(20, 0xEE);
    LUMTRAKRecordMemStream s;
    LUMTRAKRecord::WriteFixed(s, image.data(), 20, 27);
    uint8_t var[3] = {1, 2, 3};
    LUMTRAKRecord::WriteFixedVar(s, image.data(), 20, 12, var, 3);
    LUMTRAKRecord::WriteFixedVar(s, image.data(), 20, 19, nullptr, 0);
    const std::vector<uint8_t>& v = s.Bytes();
    // The stated size covers the variable part too: 20, then 20 + 3, then 20 with an empty part
    // given as null.
    ASSERT_EQ(20u + 23u + 20u, v.size());
    EXPECT_EQ(20u, TestU32(v, 0));
    EXPECT_EQ(27u, TestU32(v, 4));
    EXPECT_EQ(0xEE, v[8]);
    EXPECT_EQ(23u, TestU32(v, 20));
    EXPECT_EQ(12u, TestU32(v, 24));
    // The second record starts at 20 and its variable part at 40, so 42 is the last of the three
    // bytes; the third record follows at 43.
    EXPECT_EQ(3, v[42]);
    EXPECT_EQ(20u, TestU32(v, 43));
}

TEST(LUMTRAKRecord, TextFromANSIIsBoundedByBothFields)
{
    struct Case {
        std::string tOld;      // the old field's bytes, exactly its width
        size_t n;              // the new field's width
        std::wstring tExpect;  // what the new field holds, up to n characters
    } cases[] = {
        {"ABCDEF", 4, L"ABCD"},                          // no terminator left in the new field
        {std::string("AB\0CD", 5), 8, L"AB"},            // stops at the old zero
        {"ABCDEF", 8, L"ABCDEF"},                        // full old field, no zero: its width bounds it
        {"", 4, L""},
    };
    for (const Case& c : cases) {
        // Two guard bytes follow the n characters of two bytes each, to catch a write beyond the
        // field.
        std::vector<uint8_t> field(c.n * 2 + 2, 0xCC);
        LUMTRAKRecord::TextFromANSI(field.data(), c.tOld.data(), c.tOld.size(), c.n);
        std::wstring t(c.n, L'\0');
        std::memcpy(t.data(), field.data(), c.n * 2);
        // When the field is full, find returns npos and substr keeps all n characters, so "ABCDEF"
        // in a field of 4 gives "ABCD".
        EXPECT_EQ(c.tExpect, t.substr(0, t.find(L'\0')));
        for (size_t i = c.tExpect.size(); i < c.n; i++)
            EXPECT_EQ(L'\0', t[i]) << "rest of the field is zero";
        EXPECT_EQ(0xCC, field[c.n * 2]) << "nothing beyond the field";
    }
}

TEST(LUMTRAKRecord, WideTextFieldsMayBeFull)
{
#pragma pack(push, 1)
    // Packing puts the text at offset 1, so its characters lie at odd addresses, and puts the byte
    // after it directly behind the last character, where an added terminator would overwrite it.
    struct Odd {
        uint8_t b;
        LUMTRAKWText<4> t;
        uint8_t after;
    } odd;
#pragma pack(pop)
    static_assert(offsetof(Odd, t) == 1);
    std::memset(&odd, 0, sizeof(odd));
    odd.after = 0x7F;
    odd.t.Set(L"ABCDEFG");
    EXPECT_EQ(L"ABCD", odd.t.Get());
    EXPECT_EQ(4u, odd.t.Length());
    EXPECT_EQ(0x7F, odd.after);
    odd.t.Set(L"X");
    EXPECT_EQ(L"X", odd.t.Get());
    // The shorter text must be ended within the field, or the B of the earlier "ABCD" would still
    // follow the X.
    EXPECT_EQ(L'\0', odd.t.At(1));
}

TEST(LUMTRAKRecord, KeyAppenders)
{
    std::wstring t;
    LUMTRAKRecord::KeyAppendBool(t, true, L'|');
    LUMTRAKRecord::KeyAppendBool(t, false, L'|');
    LUMTRAKRecord::KeyAppendNumber(t, -5, L'|');
    LUMTRAKRecord::KeyAppendText(t, L"ab", L'|');
    LUMTRAKRecord::KeyAppendText(t, static_cast<const wchar_t*>(nullptr), L'|');
    LUMTRAKRecord::KeyAppendString(t, L"cd", L'|');
    // Each part is followed by the separator, the last one too. A null text adds only its
    // separator, so the parts after it keep their places.
    EXPECT_EQ(L"1|0|-5|ab||cd|", t);
}

TEST(LUMTRAKRecord, BaseWriteIsRefused)
{
    // Overrides just enough to be instantiated and leaves Write to the base, which throws.
    class Bare : public LUMTRAKRecord {
    public:
        uint32_t RecordId() const override { return 0; }
        std::wstring KeyString(wchar_t) const override { return {}; }
    } bare;
    LUMTRAKRecordMemStream s;
    ExpectFatal([&] { bare.Write(s); }, TEXT("LUMTRAKRecord::Write()"), TEXT("Illegal Invocation"));
}

TEST(LUMTRAKRecord, ComparisonsReportEachDifference)
{
    class Lines : public LUMTRAKCompareReport {
    public:
        void Write(const std::wstring& t) override { v.push_back(t); }
        std::vector<std::wstring> v;
    } report;
    bool bEqual = false;
    LUMTRAKRecord::CompareBegin(bEqual);
    EXPECT_TRUE(bEqual);
    LUMTRAKRecord::CompareNumber(bEqual, &report, L"A", L"B", L"Course", L"Course.uRecordId", 5, 5);
    LUMTRAKRecord::CompareText(bEqual, &report, L"A", L"B", L"Course", L"Course.tName", L"x", L"x");
    uint8_t b1[4] = {1, 2, 3, 4}, b2[4] = {1, 9, 3, 0xAB};
    LUMTRAKRecord::CompareBytes(bEqual, &report, L"A", L"B", L"Task", L"bytes", b1, b1, 4);
    // Equal values write no line and leave the flag as CompareBegin set it.
    EXPECT_TRUE(bEqual);
    EXPECT_TRUE(report.v.empty());

    LUMTRAKRecord::CompareNumber(bEqual, &report, L"A", L"B", L"Course", L"Course.eTaskNumbering", 3, 4);
    EXPECT_FALSE(bEqual);
    LUMTRAKRecord::CompareTextANSI(bEqual, &report, L"A", L"B", L"Task", L"tName", "ab", "abc");
    // Only the differing positions are listed, here 1 and 3, each with its byte as two lower-case
    // hex digits.
    LUMTRAKRecord::CompareBytes(bEqual, &report, L"A", L"B", L"Task", L"bytes", b1, b2, 4);
    std::vector<std::wstring> expect = {
        L"Error,\"A\",\"B\",\"Course\",\"Course.eTaskNumbering\",\"'3'!='4'\"\r\n",
        L"Error,\"A\",\"B\",\"Task\",\"tName\",\"'ab'!='abc'\"\r\n",
        L"Error,\"A\",\"B\",\"Task\",\"bytes\",\"'[1]:02,[3]:04'!='[1]:09,[3]:ab'\"\r\n",
    };
    EXPECT_EQ(expect, report.v);
}

TEST(LUMTRAKRecord, ComparisonReportFile)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("compare.txt");
    {
        QLXWinFile file;
        file.Open(tPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        LUMTRAKCompareFile report(file);
        bool bEqual = true;
        // All 3000 bytes differ and are listed for both sides, which makes a single line of more
        // than 50000 characters.
        std::vector<uint8_t> b1(3000, 1), b2(3000, 2);
        LUMTRAKRecord::CompareBytes(bEqual, &report, L"A", L"B", L"Task", L"d", b1.data(), b2.data(), b1.size());
        file.Close();
        EXPECT_FALSE(bEqual);
    }
    // The report is text of the build's character type.
    std::string t = QLXTestReadFile(tPath);
    // The file's bytes are copied into characters unchanged, so finding the line at position 0
    // also shows that nothing precedes it.
    QLXString w(t.size() / sizeof(TCHAR), TEXT('\0'));
    std::memcpy(w.data(), t.data(), w.size() * sizeof(TCHAR));
    EXPECT_EQ(0u, w.find(TEXT("Error,\"A\",\"B\",\"Task\",\"d\",\"'[0]:01,[1]:01,")));
    EXPECT_NE(QLXString::npos, w.find(TEXT("[2999]:02'\"\r\n"))) << "a long line is written whole";
}
