/*
 * Builds student records byte by byte, reads them through LUMTRAKStudent and compares the fields,
 * the rewritten bytes and the fatal messages with fixed expectations. CurrentStudent and
 * OldStudent make the input, ReadStudent turns it into an object and Written gives back the stored
 * form. A TestCourse goes with the reads and writes, because its task and assignment lists decide
 * how long the variable part must be. Reading also stamps the current day into the student, so a
 * test that reads must first fix the day with TestStudentDay.
 */
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include "framework/core/QLXDate.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace {

// The caller owns the student returned. The course must have as many tasks and assignments as the
// variable part of v holds values for, otherwise Read ends in a fatal error.
std::unique_ptr<LUMTRAKStudent> ReadStudent(const std::vector<uint8_t>& v, const LUMTRAKRecordCourse& c)
{
    return std::unique_ptr<LUMTRAKStudent>(TestReadRecord(v, [&](LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h) {
        return LUMTRAKStudent::Read(s, h, c);
    }));
}

std::vector<uint8_t> Written(LUMTRAKStudent& st, const LUMTRAKRecordCourse& c)
{
    LUMTRAKRecordMemStream s;
    st.Write(s, c);
    return s.Bytes();
}

// Two tasks and one assignment: a byte per task, then a grade word.
const std::vector<uint8_t> kVar = {0x83, 0x02, 0x55, 0x00, 0x00, 0x80};

// The fixed part is 437 bytes and vVar follows it, so with kVar the size in the header is 443. The
// private comment of 32 characters fills bytes 144 to 207 completely, which leaves no room for a
// terminator before the number at 208.
std::vector<uint8_t> CurrentStudent(const std::vector<uint8_t>& vVar = kVar)
{
    TestBytes b(437);
    b.Header(static_cast<uint32_t>(437 + vVar.size()), 12).Wide(8, L"Ann Lee").Wide(104, L"A12").U32(124, 739000);
    b.U32(128, 739100).U32(132, 2).U32(136, 9).U32(140, 31).Wide(144, std::wstring(32, L'p')).U32(208, 120);
    b.Wide(212, L"public").U32(304, 738000).Wide(308, L"UIC-1").Wide(372, L"S-77").U8(436, 1);
    return b.Append(vVar).v;
}

// Type 3 from its table: 8-bit texts, no id but a short old id.
std::vector<uint8_t> OldStudent(const std::vector<uint8_t>& vVar = kVar)
{
    // The private comment at 86 and the public one at 122 fill their 32 and 19 bytes with no zero
    // behind them, so the reader has to stop at the field's length.
    TestBytes b(210);
    b.Header(static_cast<uint32_t>(210 + vVar.size()), 3).Ansi(8, "Ann Lee").Ansi(56, "A12").U32(66, 739000);
    b.U32(70, 739100).U32(74, 2).U32(78, 9).U32(82, 31).Fill(86, 32, 'p').U32(118, 120);
    b.Fill(122, 19, 'q').U32(141, 738000).Ansi(145, "UIC-1").U8(209, 1);
    return b.Append(vVar).v;
}

} // namespace

TEST(LUMTRAKStudent, CurrentRecordRoundTripsWithItsModifiedBits)
{
    TestStudentDay day(738000); // the day the records were stored
    TestCourse c(2, {500});
    auto p = ReadStudent(CurrentStudent(), c);
    // Offset 304 holds 738000, the day set above, so the date stamped on reading leaves the record
    // unchanged. With another day the comparison would differ there.
    EXPECT_EQ(CurrentStudent(), Written(*p, c));
    EXPECT_EQ(0x83u, p->Assess(0)->ValueRaw());
    EXPECT_TRUE(p->Assess(0)->IsModified());
    // The grade is the word 55 00 00 80 behind the two task bytes, low byte first. Its top bit is
    // the modified bit, as 0x80 is in a task's byte.
    EXPECT_EQ(0x80000055u, p->Grade(500)->ValueRaw());
    EXPECT_EQ(std::wstring(32, L'p'), p->d.tCommentPrivate.Get());
}

TEST(LUMTRAKStudent, OldRecordWidens)
{
    TestStudentDay day(738000); // the day the records were stored
    TestCourse c(2, {500});
    auto p = ReadStudent(OldStudent(), c);
    EXPECT_EQ(L"Ann Lee", p->d.tName.Get());
    EXPECT_EQ(L"A12", p->d.tIdOld.Get());
    EXPECT_EQ(L"A12", p->d.tId.Get()) << "the old id stands in for the missing id";
    EXPECT_EQ(std::wstring(19, L'q'), p->d.tCommentPublic.Get());
    EXPECT_EQ(738000u, p->d.dtLastImported);

    // A student read from type 3 is written as type 12. The old id A12 then stands at 104 and
    // again at 372, the place of the id.
    std::vector<uint8_t> v = Written(*p, c);
    TestBytes expect(437);
    expect.Header(437 + 6, 12).Wide(8, L"Ann Lee").Wide(104, L"A12").U32(124, 739000).U32(128, 739100).U32(132, 2);
    expect.U32(136, 9).U32(140, 31).Wide(144, std::wstring(32, L'p')).U32(208, 120).Wide(212, std::wstring(19, L'q'));
    expect.U32(304, 738000).Wide(308, L"UIC-1").Wide(372, L"A12").U8(436, 1).Append(kVar);
    EXPECT_EQ(expect.v, v);
}

TEST(LUMTRAKStudent, VariablePartMustFitTheCourse)
{
    TestStudentDay day(738000); // the day the records were stored
    const wchar_t* pRead = L"LUMTRAKStudent::Read()";
    struct Case {
        size_t iTasks;
        std::vector<uint32_t> vAsgn;
        std::vector<uint8_t> vVar;
        const wchar_t* pMessage;
    } cases[] = {
        {3, {}, {1, 2}, L"Not enough assessments and grades for student: Ann Lee, S-77, 2, 3"},  // one byte short
        {2, {}, {1, 2, 3}, L"Not enough assessments and grades for student: Ann Lee, S-77, 3, 2"},
        {2, {500}, {}, L"Not enough assessments and grades for student: Ann Lee, S-77, 0, 2"},
        {0, {}, {}, nullptr}, // no tasks, no elements: an empty variable part
    };
    // The last number in the message counts tasks, not bytes: the third case needs 2 + 4 = 6
    // bytes, yet its text ends in 2.
    for (const Case& k : cases) {
        TestCourse c(k.iTasks, k.vAsgn);
        if (!k.pMessage) {
            auto p = ReadStudent(CurrentStudent(k.vVar), c);
            EXPECT_EQ(CurrentStudent(k.vVar), Written(*p, c));
            continue;
        }
        ExpectFatal([&] { ReadStudent(CurrentStudent(k.vVar), c); }, pRead, k.pMessage);
    }
    // An oversize variable part is refused by its size alone.
    TestCourse c(2, {500});
    std::vector<uint8_t> v = CurrentStudent();
    TestBytes b(0);
    b.v = v;
    // Only the size in the header changes; the vector keeps its 443 bytes. The length in the
    // message is therefore worked out from the header: 2147483647 - 437 = 2147483210.
    b.U32(0, 0x7FFFFFFF);
    ExpectFatal([&] { ReadStudent(b.v, c); }, pRead,
                QLXStringFormatW(128, L"Not enough assessments and grades for student: Ann Lee, S-77, %d, 2",
                                 0x7FFFFFFF - 437));
    ExpectFatal([&] { ReadStudent(TestBytes(20).Header(20, 4).v, c); }, pRead, L"Invalid Student Format: 4");
    // An old record has no id of its own, so the message names the student by the old id A12.
    ExpectFatal([&] { ReadStudent(OldStudent({1, 2}), TestCourse(3)); }, pRead,
                L"Not enough assessments and grades for student: Ann Lee, A12, 2, 3");

    LUMTRAKStudent::Data d;
    std::memset(&d, 0, sizeof(d));
    uint8_t var[2] = {0, 0};
    // Called directly, the constructor makes its own length check: two tasks and one grade need 6
    // bytes and it is given 2.
    ExpectFatal([&] { LUMTRAKStudent(c, d, var, 2); }, TEXT("LUMTRAKStudent::LUMTRAKStudent()"),
                TEXT("pCourse->vTasks.size()*sizeof(BYTE)+ pCourse->vAsgnElems.size()*sizeof(LUMTRAKGrade::GRADE)!=")
                L"uVarDataLength");
}

TEST(LUMTRAKStudent, EntriesAndUndo)
{
    TestStudentDay day(738000); // the day the records were stored
    TestCourse c(2, {500});
    auto p = ReadStudent(CurrentStudent(), c);
    const wchar_t* pSize =
        L"iBufferSize!=pCourse->vTasks.size()*sizeof(BYTE)+ pCourse->vAsgnElems.size()*sizeof(LUMTRAKGrade::GRADE)";

    uint8_t* pBuffer = nullptr;
    size_t n = 0;
    // AssessSave allocates the buffer and sets both pointer and length; the caller must free it
    // with delete[]. The order is that of the record, task bytes first and then the grade words.
    p->AssessSave(c, pBuffer, n);
    std::unique_ptr<uint8_t[]> owned(pBuffer);
    EXPECT_EQ(kVar, std::vector<uint8_t>(pBuffer, pBuffer + n));

    // A task added after the save: the buffer is refused and nothing changes.
    LUMTRAKTask* pNew = c.TaskAdd(2, L"New");
    // The course now has three tasks, so a fitting buffer would have 3 + 4 = 7 bytes, while the
    // saved one has 6.
    p->Add(*pNew);
    // ValueSet also sets the modified bit, so 1 is stored as 0x81. That differs from the saved
    // 0x83, so a partial restore would show.
    p->Assess(0)->ValueSet(1);
    ExpectFatal([&] { p->AssessRestore(c, pBuffer, n); }, TEXT("LUMTRAKStudent::AssessRestore()"), pSize);
    EXPECT_EQ(0x81u, p->Assess(0)->ValueRaw());

    ExpectFatal([&] { p->Add(*pNew); }, TEXT("LUMTRAKStudent::Add()"), TEXT("Assessment already exists: 2"));
    ExpectFatal([&] { p->AddGrade(500); }, TEXT("LUMTRAKStudent::Add()"), TEXT("Grade already exists: 500"));
    p->Delete(*pNew);
    // The student's entry and the course's task must both go before the saved length fits again.
    // vTasks holds plain pointers, so pNew can still be used below.
    c.vTasks.pop_back();
    ExpectFatal([&] { p->Delete(*pNew); }, TEXT("LUMTRAKStudent::Delete()"), TEXT("p==mapAssess.end()"));
    ExpectFatal([&] { p->DeleteGrade(501); }, TEXT("LUMTRAKStudent::Delete()"), TEXT("p==mapGrade.end()"));
    // Asking for a missing entry is fatal and gives no null result, so Assess and Grade cannot be
    // used to find out whether an entry exists.
    ExpectFatal([&] { p->Assess(2); }, TEXT("LUMTRAKStudent::Assess()"), TEXT("Unable to find assessment for task: 2"));
    ExpectFatal([&] { p->Grade(501); }, TEXT("LUMTRAKStudent::Grade()"), TEXT("Unable to find grade for assignment: 501"));

    p->AssessRestore(c, pBuffer, n);
    EXPECT_EQ(0x83u, p->Assess(0)->ValueRaw());
    EXPECT_EQ(0x80000055u, p->AssessGrade(500)->ValueRaw());

    // Comparing the written bytes covers the fixed fields as well as the values with their
    // modified bits.
    std::unique_ptr<LUMTRAKStudent> pCopy(p->Clone(c, c));
    EXPECT_EQ(Written(*p, c), Written(*pCopy, c));
}

TEST(LUMTRAKStudent, Attendance)
{
    const wchar_t* pTexts[] = {L"", L"Excellent", L"Good", L"Fair", L"Poor"};
    for (uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(std::wstring(pTexts[i]), LUMTRAKStudent::AttendanceToString(i));
    // Valid values run from 0, which gives an empty text, to 4; the first one beyond is fatal.
    ExpectFatal([] { LUMTRAKStudent::AttendanceToString(5); }, TEXT("LUMTRAKStudent::AttendanceToString()"),
                TEXT("Unknown attendance type: 5"));
}

TEST(LUMTRAKStudent, KeyTextAndImportDate)
{
    TestStudentDay day(738000);
    TestCourse c(2, {500});
    auto p = ReadStudent(CurrentStudent(), c);
    p->d.dtEntry = 739963; // 14 December 2026
    p->d.dtExit = 0;
    // A zero date prints as 00/00/00, and a separator also ends the text. The old id A12 does not
    // appear in it.
    EXPECT_EQ(L"st|Ann Lee|S-77|12/14/26|00/00/00|" + std::wstring(32, L'p') + L"|public|" +
                  QLXStringToW(QLXDate::FromValue(738000).Text()) + L"|UIC-1|1|",
              p->KeyString(L'|'));

    // Read on a later day, the student carries that day and saves it.
    TestStudentDay later(738001);
    // The record still holds 738000 at offset 304; reading replaces it with the day now set.
    p = ReadStudent(CurrentStudent(), c);
    EXPECT_EQ(738001u, p->d.dtLastImported);
    EXPECT_EQ(738001u, TestU32(Written(*p, c), 304));
}
