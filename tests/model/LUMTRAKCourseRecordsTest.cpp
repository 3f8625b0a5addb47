// Student sets, segments, training plans, task map items and the course header.
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include "model/LUMTRAKAuthId.h"
#include "model/LUMTRAKHeader.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKTask.h"
#include "model/LUMTRAKTaskMapItem.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseRecordsTestFile {

namespace {

// The lambda passes the stream and record header that TestReadRecord supplies on to R::Read,
// together with the course. The caller owns the record that comes back.
template <class R>
std::unique_ptr<R> ReadAs(const std::vector<uint8_t>& v, const LUMTRAKRecordCourse& c)
{
    return std::unique_ptr<R>(TestReadRecord(
        v, [&](LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h) { return R::Read(s, h, c); }));
}

template <class R>
std::vector<uint8_t> WrittenPlain(R& r)
{
    LUMTRAKRecordMemStream s;
    r.Write(s);
    return s.Bytes();
}

template <class R>
std::vector<uint8_t> WrittenFor(R& r, const LUMTRAKRecordCourse& c)
{
    LUMTRAKRecordMemStream s;
    r.Write(s, c);
    return s.Bytes();
}

// uSize only changes the size stored in the record header; the buffer stays 660 bytes long. That
// lets a test claim 661 bytes and see the size check fail. The 64 letters at 12 fill the field up
// to 140 (12 + 64 * 2), so no terminating zero is stored.
std::vector<uint8_t> StudSetBytes(uint32_t uSize = 660)
{
    return TestBytes(660).Header(uSize, 20).U32(8, 12).Wide(12, std::wstring(64, L'c')).U32(140, 2).U32(144, 2009)
        .Fill(148, 512, 0x33).v;
}

// The stored size follows the task bytes, while the task count at 158 is whatever the caller asks
// for. Three bytes with a count of 2, for example, make a record of the right size that
// contradicts itself.
std::vector<uint8_t> SegBytes(const std::vector<uint8_t>& vTasks, uint32_t uItemLength)
{
    return TestBytes(674).Header(static_cast<uint32_t>(674 + vTasks.size()), 19).U32(8, 3).Wide(12, L"Welding")
        .U32(140, 1).U32(144, 6).U8(148, 1).U32(153, 88).U32(158, uItemLength).Append(vTasks).v;
}

// Copies two bytes per character, which relies on the two-byte wchar_t of Windows, and leaves the
// last two bytes zero as the terminator. An empty text is therefore 2 bytes and "ab" is 6.
std::vector<uint8_t> Utf16z(const std::wstring& t)
{
    std::vector<uint8_t> v((t.size() + 1) * 2, 0);
    std::memcpy(v.data(), t.data(), t.size() * 2);
    return v;
}

// The record's size is summed from the real parts, but the lengths at 145, 149 and 153 come from
// the caller unchecked, so BadLengthsAreRefused can store lengths that disagree with the bytes.
std::vector<uint8_t> TrainBytes(const std::vector<uint8_t>& vPre, const std::vector<uint8_t>& vTasks,
                                const std::vector<uint8_t>& vSuf, uint32_t uPre, uint32_t uItems, uint32_t uSuf)
{
    TestBytes b(669);
    b.Header(static_cast<uint32_t>(669 + vPre.size() + vTasks.size() + vSuf.size()), 9).Wide(8, L"Plan A");
    b.U32(140, 66).U32(145, uPre).U32(149, uItems).U32(153, uSuf);
    return b.Append(vPre).Append(vTasks).Append(vSuf).v;
}

} // namespace

TEST(LUMTRAKStudSet, RoundTripAndTexts)
{
    TestCourse c;
    auto p = ReadAs<LUMTRAKStudSet>(StudSetBytes(), c);
    EXPECT_EQ(StudSetBytes(), WrittenPlain(*p));
    EXPECT_EQ(std::wstring(64, L'c') + L" 2 2009", p->SortKey());
    EXPECT_EQ(std::wstring(L"ss|") + std::wstring(64, L'c') + L"|2009|", p->KeyString(L'|'));
    ExpectFatal([&] { ReadAs<LUMTRAKStudSet>(StudSetBytes(661), c); }, TEXT("LUMTRAKRecord::Read()"),
                TEXT("Data Size Mismatch: 661, 660"));
    ExpectFatal([&] { ReadAs<LUMTRAKStudSet>(TestBytes(660).Header(660, 19).v, c); }, TEXT("LUMTRAKStudSet::Read()"),
                TEXT("Invalid StudentSet Format: 19"));

    // Index and enumeration value are the same here, 0 to 4. The mixed letter cases show that
    // StringToYear ignores case.
    const wchar_t* pYears[] = {L"any", L"FIRST", L"Second", L"tHIRD", L"FOURTH"};
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(i, LUMTRAKStudSet::StringToYear(pYears[i]));
        EXPECT_EQ(i, LUMTRAKStudSet::StringToYear(LUMTRAKStudSet::YearToString(i).c_str()));
    }
    ExpectFatal([] { LUMTRAKStudSet::StringToYear(L"Fifth"); }, TEXT("LUMTRAKStudSet::StringToYear()"),
                TEXT("Unexpected Year String: 'Fifth'"));
    ExpectFatal([] { LUMTRAKStudSet::YearToString(5); }, TEXT("LUMTRAKStudSet::YearToString()"),
                TEXT("Illegal Year Enumeration: 5"));
}

TEST(LUMTRAKSeg, RoundTripAndChecks)
{
    TestCourse c(3);
    // One byte for each of the three tasks: 0x81 keeps its high bit through ValueRaw, the zero
    // byte counts as not assessed, and 5 as assessed.
    std::vector<uint8_t> v = SegBytes({0x81, 0x00, 0x05}, 3);
    auto p = ReadAs<LUMTRAKSeg>(v, c);
    EXPECT_EQ(v, WrittenFor(*p, c));
    EXPECT_EQ(0x81u, p->Assess(0)->ValueRaw());
    EXPECT_TRUE(p->IsTaskAssessed(*c.vTasks[2]));
    EXPECT_FALSE(p->IsTaskAssessed(*c.vTasks[1]));
    EXPECT_FALSE(p->IsEmpty(c));
    EXPECT_EQ(L" 3 - Welding", p->Title());
    EXPECT_EQ(88u, p->RecordId());

    const wchar_t* pRead = L"LUMTRAKSeg::Read()";
    // Four tasks against three task bytes fail on the byte count. The record after it has the
    // right number of bytes but a stored count of 2, and fails on the second check.
    TestCourse c4(4);
    ExpectFatal([&] { ReadAs<LUMTRAKSeg>(v, c4); }, pRead, L"pCourse->vTasks.size()!=uVarData");
    ExpectFatal([&] { ReadAs<LUMTRAKSeg>(SegBytes({1, 2, 3}, 2), c); }, pRead,
                L"Not enough tasks for segment: Welding, 2, 3");
    // Without task bytes the stored count must still be the course's.
    ExpectFatal([&] { ReadAs<LUMTRAKSeg>(SegBytes({}, 2), c); }, pRead, L"Not enough tasks for segment: Welding, 2, 3");

    // Written from the course: one byte per task, whatever the stored count said.
    LUMTRAKTask* pNew = c.TaskAdd(3, L"New");
    // The segment has no value for the new task until Add gives it one. A second Add for the same
    // task is refused, naming its id, 3.
    p->Add(*pNew);
    std::vector<uint8_t> w = WrittenFor(*p, c);
    EXPECT_EQ(674u + 4u, w.size());
    EXPECT_EQ(4u, TestU32(w, 158));
    ExpectFatal([&] { p->Add(*pNew); }, TEXT("LUMTRAKSeg::Add()"), TEXT("Assessment already exists: 3"));

    std::unique_ptr<LUMTRAKSeg> pCopy(p->Clone(c, c));
    EXPECT_EQ(w, WrittenFor(*pCopy, c));
    std::unique_ptr<LUMTRAKSeg> pBare(p->CloneBare(c));
    EXPECT_TRUE(pBare->mapAssess.Empty());

    // The other segment is built without task values and with its name in capitals, and still
    // counts as equal: IsEqual ignores letter case and assessments, while a different number is
    // enough to tell two segments apart.
    LUMTRAKSeg::Data d = p->d;
    d.tName.Set(L"WELDING");
    LUMTRAKSeg other(c, d, nullptr, 0);
    EXPECT_TRUE(p->IsEqual(other));
    other.d.uNumber = 4;
    EXPECT_FALSE(p->IsEqual(other));
    EXPECT_FALSE(p->IsEqualSafe(nullptr));
}

TEST(LUMTRAKTrain, TextsAndLevels)
{
    struct Case {
        std::wstring tPre, tSuf;
        uint32_t uPreLength;
    } cases[] = {{L"", L"", 2}, {L"0123456789", L"end", 22}};
    for (const Case& k : cases) {
        TestCourse c(3);
        std::vector<uint8_t> v =
            TrainBytes(Utf16z(k.tPre), {0x85, 0, 1}, Utf16z(k.tSuf), k.uPreLength, 3, (k.tSuf.size() + 1) * 2);
        auto p = ReadAs<LUMTRAKTrain>(v, c);
        EXPECT_EQ(k.tPre, p->tPreamble);
        EXPECT_EQ(k.tSuf, p->tSuffix);
        EXPECT_EQ(0x85u, p->Assess(0)->ValueRaw());
        std::vector<uint8_t> w = WrittenFor(*p, c);
        EXPECT_EQ(v, w);
        EXPECT_EQ(k.uPreLength, TestU32(w, 145));

        std::unique_ptr<LUMTRAKTrain> pCopy(p->Clone(c, c));
        EXPECT_EQ(w, WrittenFor(*pCopy, c));
        std::unique_ptr<LUMTRAKTrain> pBare(p->CloneBare(c));
        EXPECT_TRUE(pBare->tPreamble.empty() && pBare->mapAssess.Empty());
    }
    // A new plan with empty texts: 2 + tasks + 2 bytes.
    TestCourse c(2);
    LUMTRAKTrain::Data d;
    std::memset(&d, 0, sizeof(d));
    LUMTRAKTrain plan(c, d, nullptr, 0);
    plan.AssessInit(c);
    // The size below holds only while this gives an empty text: preamble and suffix are then two
    // bytes each, beside one byte for each of the two tasks, 669 + 4 + 2 = 675.
    plan.tPreamble = lumtrakTextDefault(L"PlanPrefix", L"");
    EXPECT_EQ(669u + 4u + 2u, WrittenFor(plan, c).size());

    LUMTRAKTrain::Data e = plan.d;
    e.tName.Set(L"x");
    plan.d.tName.Set(L"X");
    EXPECT_TRUE(plan.IsEqual(LUMTRAKTrain(c, e, nullptr, 0)));
}

// Read compares the three stored lengths with the bytes that are there, and the count with the
// course; only then does the constructor look for the terminators. The location in each case tells
// which of the two refused it.
TEST(LUMTRAKTrain, BadLengthsAreRefused)
{
    const wchar_t* pRead = L"LUMTRAKTrain::Read()";
    const wchar_t* pMake = L"LUMTRAKTrain::LUMTRAKTrain()";
    TestCourse c(2);
    // The real sizes are 6, 4 and 2 bytes, 12 in all. Lengths of 6, 2 and 6 claim 14. The lengths
    // 0xFFFFFFFF, 2 and 7 add up to 8 in 32 bits, which would seem to fit into 12, so that case
    // needs a sum that does not wrap.
    std::vector<uint8_t> pre = Utf16z(L"ab"), suf = Utf16z(L"z"), tasks = {1, 2};
    // A text must end in a zero character within its stored length: three bytes cut the second
    // character in half, four hold two letters and no zero, and a length of 0 has no room for one.
    struct Case {
        std::vector<uint8_t> v;
        const wchar_t* pLocation;
        std::wstring tMessage;
    } cases[] = {
        {TrainBytes(pre, tasks, suf, 6, 2, 6), pRead, L"Training agreement lengths do not match: 6, 2, 6, 12"},
        {TrainBytes(pre, tasks, suf, 0xFFFFFFFF, 2, 7), pRead,
         L"Training agreement lengths do not match: 4294967295, 2, 7, 12"},
        {TrainBytes(pre, {1}, suf, 6, 1, 4), pRead, L"Not enough tasks for training agreement: Plan A, 1, 2"},
        {TrainBytes({'a', 0, 'b'}, tasks, suf, 3, 2, 4), pMake, L"Training agreement text without terminator: 3, 4"},
        {TrainBytes({'a', 0, 'b', 0}, tasks, {'z', 0}, 4, 2, 2), pMake,
         L"Training agreement text without terminator: 4, 2"},
        {TrainBytes({}, tasks, {0, 0}, 0, 2, 2), pMake, L"Training agreement text without terminator: 0, 2"},
    };
    for (const Case& k : cases)
        ExpectFatal([&] { ReadAs<LUMTRAKTrain>(k.v, c); }, k.pLocation, k.tMessage);
}

TEST(LUMTRAKTaskMapItem, CurrentAndOldRecords)
{
    TestCourse c;
    TestBytes cur(8584);
    cur.Header(8584, 27).U32(8, 5).U8(12, 1).U8(13, 2).U32(14, 3).U8(18, 1).U8(19, 1).U8(20, 1);
    // 4096 bytes of 0x61 fill all 2048 characters of the source description, and 40 letters do the
    // same for the last text, so the round trip covers texts without a terminator.
    cur.Fill(21, 4096, 0x61).U8(4134, 1).Wide(4136, L"Master").Wide(8248, std::wstring(40, L'k'));
    auto p = ReadAs<LUMTRAKTaskMapItem>(cur.v, c);
    EXPECT_EQ(cur.v, WrittenPlain(*p));
    EXPECT_EQ(std::wstring(L"tm|"), p->KeyString(L'|'));

    // Type 26: a source description that fills all 2064 bytes without a zero.
    TestBytes old(4448);
    // The old record stores one byte per character, so its texts sit at other offsets: master at
    // 2088 and the carried text at 4152. The 256 bytes of 0xEE at the end have no place in the new
    // record and are dropped.
    old.Header(4448, 26).U32(8, 6).U8(12, 1).U8(13, 2).U32(14, 3).U8(18, 1).U8(20, 1).Fill(21, 2064, 'S');
    old.U8(2086, 1).Ansi(2088, "Master task").Ansi(4152, "carried").Fill(4192, 256, 0xEE);
    auto q = ReadAs<LUMTRAKTaskMapItem>(old.v, c);
    // Only 2048 of the 2064 stored letters survive, the length of the wide field that takes them.
    EXPECT_EQ(std::wstring(2048, L'S'), q->d.Source.tDescription.Get());
    EXPECT_EQ(L"Master task", q->d.Master.tDescription.Get());
    EXPECT_EQ(L"carried", q->d.tCarried.Get());

    TestBytes expect(8584);
    expect.Header(8584, 27).U32(8, 6).U8(12, 1).U8(13, 2).U32(14, 3).U8(18, 1).U8(20, 1);
    expect.Wide(21, std::wstring(2048, L'S')).U8(4134, 1).Wide(4136, L"Master task").Wide(8248, L"carried");
    EXPECT_EQ(expect.v, WrittenPlain(*q));

    std::unique_ptr<LUMTRAKTaskMapItem> pCopy(q->Clone(c, c));
    EXPECT_EQ(expect.v, WrittenPlain(*pCopy));
    ExpectFatal([&] { ReadAs<LUMTRAKTaskMapItem>(TestBytes(8).Header(8, 25).v, c); }, TEXT("LUMTRAKTaskMapItem::Read()"),
                TEXT("Illegal Format for Task Map Item: 25"));
}

namespace {

// Filled to its last byte: the name takes its 48 characters without a terminator, the legend its
// 117 (621 + 234 = 855), and 0x5C the remaining 987. A field lost on the way shows up as a changed
// byte.
std::vector<uint8_t> HeaderBytes()
{
    TestBytes b(1881);
    b.Header(1881, 10).U32(8, 4).Wide(12, L"Health Science").Wide(132, std::wstring(48, L'n')).Wide(228, L"W-101");
    b.Wide(292, L"2").Wide(324, L"Pat").Wide(420, L"North").Wide(516, L"Shop").U32(612, 1).U32(616, 40).U8(620, 1);
    b.Wide(621, std::wstring(117, L'L')).U8(855, 2).U8(856, 0x41).Wide(857, L"kept").U32(889, 0x180).U8(893, 1);
    b.Fill(894, 987, 0x5C);
    return b.v;
}

// Follows the order of a course file: the header record first, then, if bytes remain, a heading
// record. LUMTRAKRecord::ReadData has to run before each of the two, since it fills the record
// header h that the read method gets.
std::unique_ptr<LUMTRAKHeader> ReadHeaderOf(const std::vector<uint8_t>& v)
{
    auto p = std::make_unique<LUMTRAKHeader>();
    LUMTRAKRecordMemStream s(v);
    LUMTRAKRecordHeader h;
    LUMTRAKRecord::ReadData(s, h);
    p->ReadHeader(s, h);
    if (s.Remaining()) {
        LUMTRAKRecord::ReadData(s, h);
        p->ReadHeading(s, h);
    }
    return p;
}

std::vector<uint8_t> WrittenHeader(LUMTRAKHeader& r, const std::wstring& tUser, const std::wstring& tAuth)
{
    LUMTRAKRecordMemStream s;
    r.WriteHeader(s, tUser, tAuth);
    return s.Bytes();
}

} // namespace

TEST(LUMTRAKHeader, CurrentHeaderAndHeadingRoundTrip)
{
    TestBytes heading(1036);
    heading.Header(1036, 8).U32(8, 77).U32(12, 6).Wide(16, L"pat").Wide(272, L"id-9").Fill(528, 508, 0x3C);
    std::vector<uint8_t> v = HeaderBytes();
    v.insert(v.end(), heading.v.begin(), heading.v.end());
    auto p = ReadHeaderOf(v);
    // The bytes only match because the save names the same user and id that the heading already
    // holds; WriteHeader puts its arguments into the record.
    EXPECT_EQ(v, WrittenHeader(*p, L"pat", L"id-9"));
    EXPECT_EQ(1u, p->RecordId());
    EXPECT_EQ(6u, p->AcadLevelCount());
    EXPECT_EQ(std::wstring(L"cs|") + std::wstring(48, L'n') + L"|W-101|2|Pat|North|Shop|1|77|6|pat|id-9|",
              p->KeyString(L'|'));

    // Every save records who saved; longer names are cut to the field.
    std::vector<uint8_t> w = WrittenHeader(*p, std::wstring(130, L'u'), L"");
    EXPECT_EQ(std::wstring(128, L'u'), TestWide(w, 1881 + 16, 128));
    EXPECT_EQ(L"", TestWide(w, 1881 + 272, 128));
}

TEST(LUMTRAKHeader, VersionOneWidens)
{
    TestBytes b(440);
    b.Header(440, 1).U32(8, 3).Ansi(12, "Engineering").Ansi(72, "Welding").Ansi(120, "W1").Ansi(152, "A");
    b.Ansi(168, "Pat").Ansi(216, "North").Ansi(264, "Shop").U32(312, 2).U32(316, 90).U8(320, 1);
    b.Fill(321, 117, 'L').U8(438, 1).U8(439, 0x05);
    auto p = ReadHeaderOf(b.v);
    EXPECT_EQ(L"Welding", p->hdr.Course.tName.Get());
    EXPECT_EQ(std::wstring(117, L'L'), p->hdr.Course.tLegend.Get());
    EXPECT_TRUE(p->IsTaskNumberingPadded());

    TestBytes expect(1881);
    expect.Header(1881, 10).U32(8, 3).Wide(12, L"Engineering").Wide(132, L"Welding").Wide(228, L"W1").Wide(292, L"A");
    expect.Wide(324, L"Pat").Wide(420, L"North").Wide(516, L"Shop").U32(612, 2).U32(616, 90).U8(620, 1);
    expect.Wide(621, std::wstring(117, L'L')).U8(855, 1).U8(856, 0x05);
    // No user and no plug-in id, and no heading before: none is written.
    EXPECT_EQ(expect.v, WrittenHeader(*p, L"", lumtrak7AuthId()));
    EXPECT_TRUE(p->IsHeadingEmpty());
    // A named user gives the course a heading at its first save.
    std::vector<uint8_t> w = WrittenHeader(*p, L"pat", L"");
    ASSERT_EQ(1881u + 1036u, w.size());
    EXPECT_EQ(8u, TestU32(w, 1881 + 4));
    EXPECT_EQ(L"pat", TestWide(w, 1881 + 16, 128));

    ExpectFatal([] { ReadHeaderOf(TestBytes(441).Header(441, 1).v); }, TEXT("LUMTRAKRecord::Read()"),
                TEXT("Data Size Mismatch: 441, 440"));
}

TEST(LUMTRAKHeader, PathwaysAndLevels)
{
    // Any letter case is accepted, and an empty or null text means pathway 0. Other unknown texts
    // are a fatal error, not 0.
    EXPECT_EQ(4u, LUMTRAKHeader::StringToPathway(L"health SCIENCE"));
    EXPECT_EQ(0u, LUMTRAKHeader::StringToPathway(L""));
    EXPECT_EQ(0u, LUMTRAKHeader::StringToPathway(nullptr));
    for (uint32_t i = 0; i <= 6; i++)
        EXPECT_EQ(i, LUMTRAKHeader::StringToPathway(LUMTRAKHeader::PathwayToString(i).c_str()));
    ExpectFatal([] { LUMTRAKHeader::StringToPathway(L"Law"); }, TEXT("LUMTRAKCourse::StringToPathway()"),
                TEXT("Unexpected String: Law"));
    ExpectFatal([] { LUMTRAKHeader::PathwayToString(7); }, TEXT("LUMTRAKCourse::PathwayToString()"),
                TEXT("Illegal Pathway: 7"));

    LUMTRAKHeader h;
    // 0, 12 and the largest value are no usable level count and read as 4; 9 is taken as it
    // stands.
    for (uint32_t n : {0u, 12u, 0xFFFFFFFFu}) {
        h.heading.uAcadLevelCount = n;
        EXPECT_EQ(4u, h.AcadLevelCount()) << n;
    }
    h.heading.uAcadLevelCount = 9;
    EXPECT_EQ(9u, h.AcadLevelCount());
}

TEST(LUMTRAKHeader, WriteProtection)
{
    class Course : public LUMTRAKHeader {
    public:
        bool bReadOnly = false;
        bool IsReadOnly() const override { return bReadOnly; }
    } c;
    using P = bool (LUMTRAKHeader::*)() const;
    // iField tells which of the two flag fields holds the bit. Protection of the assignment list
    // is 0x100, which does not fit into a byte and so needs eMiscFlags2.
    struct Row {
        P p;
        int iField;
        uint32_t uBit;
    } rows[] = {
        {&LUMTRAKHeader::IsTaskListWriteProtected, 1, 0x01},       {&LUMTRAKHeader::IsStudentListWriteProtected, 1, 0x02},
        {&LUMTRAKHeader::IsAssessWriteProtected, 1, 0x04},         {&LUMTRAKHeader::IsCurrListWriteProtected, 1, 0x08},
        {&LUMTRAKHeader::IsCurrCrossWalkWriteProtected, 1, 0x10},  {&LUMTRAKHeader::IsTrainWriteProtected, 1, 0x20},
        {&LUMTRAKHeader::IsTrainAssessWriteProtected, 1, 0x40},    {&LUMTRAKHeader::IsGridListWriteProtected, 2, 0x01},
        {&LUMTRAKHeader::IsGridCrossWalkWriteProtected, 2, 0x02},  {&LUMTRAKHeader::IsSegWriteProtected, 2, 0x04},
        {&LUMTRAKHeader::IsSegAssessWriteProtected, 2, 0x08},      {&LUMTRAKHeader::IsMasteryAssessWriteProtected, 2, 0x10},
        {&LUMTRAKHeader::IsLevelAssessWriteProtected, 2, 0x20},    {&LUMTRAKHeader::IsStudSetWriteProtected, 2, 0x40},
        {&LUMTRAKHeader::IsRuleWriteProtected, 2, 0x80},           {&LUMTRAKHeader::IsAsgnListWriteProtected, 2, 0x100},
    };
    // Both fields are cleared for every row, so a method passes only when its own bit alone
    // switches it on.
    for (const Row& r : rows) {
        c.hdr.Course.eMiscFlags = 0;
        c.hdr.Course.eMiscFlags2 = 0;
        EXPECT_FALSE((c.*r.p)());
        if (r.iField == 1)
            c.hdr.Course.eMiscFlags = static_cast<uint8_t>(r.uBit);
        else
            c.hdr.Course.eMiscFlags2 = r.uBit;
        EXPECT_TRUE((c.*r.p)()) << r.iField << " " << r.uBit;
    }
    c.hdr.Course.eMiscFlags = 0;
    c.hdr.Course.eMiscFlags2 = 0;
    EXPECT_FALSE(c.IsAsgnCrossWalkWriteProtected());
    c.bReadOnly = true;
    for (const Row& r : rows)
        EXPECT_TRUE((c.*r.p)());
    EXPECT_TRUE(c.IsAsgnCrossWalkWriteProtected());

    // The return value is the flag as it was, not the outcome of IsTaskListWriteProtected: it is
    // false here although the read-only course makes that method say protected.
    EXPECT_FALSE(c.TaskListWriteProtectSet(true));
    EXPECT_TRUE(c.TaskListWriteProtectSet(false));
    EXPECT_EQ(0, c.hdr.Course.eMiscFlags);
    EXPECT_FALSE(c.AsgnListWriteProtectSet(true));
    EXPECT_EQ(0x100u, c.hdr.Course.eMiscFlags2);
}

} // namespace LUMTRAKCourseRecordsTestFile
