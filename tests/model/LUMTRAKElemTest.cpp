/*
 * Checks the three element kinds that hold one value per task: curriculum, assignment and rule
 * elements. Records are laid out byte by byte, read with ReadBack against a test course and
 * written again with Written, so layout, widening of older types and refusal of bad sizes show
 * directly. The tail of a record follows the course's task list, so its length must fit the number
 * of tasks. The other tests cover the in-memory side: per-task values saved to and restored from a
 * buffer, matching, weights and cloning.
 */
#include <gtest/gtest.h>

#include "framework/core/QLXErrorLog.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKHierarchy.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKStudent.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"

namespace {

// A curriculum record of the current type with the given task bytes.
std::vector<uint8_t> CurrRecord(const std::vector<uint8_t>& vVar, uint32_t uRecordId = 7)
{
    TestBytes b(4948);
    // The size in the header covers the tail as well: with three task bytes it is 4951. The type
    // follows it at offset 4.
    b.Header(static_cast<uint32_t>(4948 + vVar.size()), 13).U32(12, uRecordId).U8(16, 1).Wide(20, L"ID1");
    b.Wide(148, L"ELA").Wide(212, L"A").Wide(468, L"3").Wide(660, L"Reading").U8(4822, 1);
    return b.Append(vVar).v;
}

} // namespace

TEST(LUMTRAKCurrElem, WritesWhatItReadsModifiedBitsIncluded)
{
    TestCourse c(3);
    // 0x85 is the modified bit 0x80 plus the value 5. Value strips the bit, but reading and
    // writing must carry it through unchanged.
    auto p = ReadBack<LUMTRAKCurrElem>(CurrRecord({0x85, 0, 3}), c);
    EXPECT_EQ(7u, p->Id());
    EXPECT_EQ(5u, p->CurrRef(0)->Value());
    EXPECT_TRUE(p->CurrRef(0)->IsModified());
    EXPECT_EQ(CurrRecord({0x85, 0, 3}), Written(*p, c));
    EXPECT_FALSE(p->IsCurrRefEmpty(c));
}

TEST(LUMTRAKCurrElem, CourseWithoutTasksHasEmptyVariablePart)
{
    TestCourse c(0);
    auto p = ReadBack<LUMTRAKCurrElem>(CurrRecord({}), c);
    EXPECT_TRUE(p->IsCurrRefEmpty(c));
    EXPECT_EQ(4948u, Written(*p, c).size());
}

// An older record with single-byte text and a shorter fixed part is accepted and comes out in the
// current form. The character 0xE9 must become U+00E9, which shows that the text is converted and
// not just widened from ASCII.
TEST(LUMTRAKCurrElem, OldRecordWidens)
{
    TestCourse c(1);
    TestBytes b(2548);
    b.Header(2549, 6).U32(12, 9).U8(17, 1).Ansi(20, "OLD").Ansi(84, "Bio").Ansi(340, "Cells \xe9").U8(2420, 1);
    b.Append({2});
    auto p = ReadBack<LUMTRAKCurrElem>(b.v, c);
    // Reading leaves the old type in the header; it is the writing below that produces type 13.
    EXPECT_EQ(6u, p->d.h.uType);
    EXPECT_EQ(L"OLD", p->d.tId.Get());
    EXPECT_EQ(L"Bio", p->d.tSubjectAbbrev.Get());
    EXPECT_EQ(std::wstring(L"Cells \u00e9"), p->d.tDescription.Get());
    EXPECT_EQ(1, p->d.bNoChildren);
    EXPECT_EQ(0, p->d.bIsCrossRefableValid);
    EXPECT_EQ(2u, p->CurrRef(0)->Value());
    std::vector<uint8_t> v = Written(*p, c);
    // 4948 fixed bytes plus one task byte.
    EXPECT_EQ(4949u, v.size());
    EXPECT_EQ(13u, TestU32(v, 4));
    EXPECT_EQ(L"Cells \u00e9", TestWide(v, 660, 2048));
}

TEST(LUMTRAKCurrElem, ReadingRefusesBadRecords)
{
    TestCourse c(2);
    // Gives back a callable with its own copy of the bytes, so the read happens inside ExpectFatal
    // and later changes to the vector do not reach it.
    auto read = [&](std::vector<uint8_t> v) { return [&c, v] { ReadBack<LUMTRAKCurrElem>(v, c); }; };
    // One byte for two tasks; the message ends with the number found and the number needed.
    ExpectFatal(read(CurrRecord({1})), TEXT("LUMTRAKCurrElem::Read()"),
                TEXT("Not enough references for curriculum element: ID1, , A.3.. 1, 2"));
    std::vector<uint8_t> vWrongType = CurrRecord({1, 2});
    // Low byte of the type, changed from 13 to 14. The length still fits, so only the type can be
    // refused.
    vWrongType[4] = 14;
    ExpectFatal(read(vWrongType), TEXT("LUMTRAKCurrElem::Read()"), TEXT("Illegal Curriculum Element Format: 14"));
    std::vector<uint8_t> vShort = CurrRecord({});
    // The size field is set to 0x0FA0 = 4000 to agree with the shortened data. The record is then
    // consistent in itself but smaller than the fixed part of 4948 bytes.
    vShort.resize(4000);
    vShort[0] = 0xA0;
    vShort[1] = 0x0F;
    ExpectFatal(read(vShort), TEXT("LUMTRAKRecord::ReadVarSize()"), TEXT("Data Size Mismatch: 4000, 4948"));
}

TEST(LUMTRAKCurrElem, PerTaskValuesFollowTheCourse)
{
    TestCourse c(2);
    LUMTRAKCurrElem::Data d{};
    LUMTRAKCurrElem e(c, 40, d);
    // ValueSet marks the value as modified, so 3 is saved as 0x83; ValueSetRaw would store the
    // number as given.
    e.CurrRef(1)->ValueSet(3);
    uint8_t* pBuffer = nullptr;
    size_t n = 0;
    e.CurrRefSave(c, pBuffer, n);
    // The buffer comes from new[] and belongs to the caller.
    std::unique_ptr<uint8_t[]> pOwned(pBuffer);
    ASSERT_EQ(2u, n);
    EXPECT_EQ(0x83, pBuffer[1]);

    // Adding a task to the course does not touch the element. Add has to follow, and it creates
    // the entry with the value 0.
    LUMTRAKTask* pNew = c.TaskAdd(9, L"new");
    e.Add(*pNew);
    EXPECT_EQ(0u, e.CurrRef(9)->ValueRaw());
    ExpectFatal([&] { e.Add(*pNew); }, TEXT("LUMTRAKCurrElem::Add()"), TEXT("CurrRef already exists: 9"));
    // The course now has three tasks and the buffer two bytes, so the restore is refused rather
    // than done in part.
    ExpectFatal([&] { e.CurrRefRestore(c, pBuffer, n); }, TEXT("LUMTRAKCurrElem::CurrRefRestore()"),
                TEXT("iBufferSize!=pCourse->vTasks.size()"));
    e.Delete(*pNew);
    ExpectFatal([&] { e.Delete(*pNew); }, TEXT("LUMTRAKCurrElem::Delete()"), TEXT("p==mapCurrRef.end()"));
    ExpectFatal([&] { e.CurrRef(9); }, TEXT("LUMTRAKCurrElem::CurrRef()"),
                TEXT("Unable to find curriculum element reference for task: 9"));
    // Task 9 is still in the course but no longer in the element, which is the mismatch the
    // integrity check finds.
    ExpectFatal([&] { e.CheckIntegrity(c); }, TEXT("LUMTRAKCurrElem::CurrRef()"),
                TEXT("Unable to find curriculum element reference for task: 9"));
    // With the course back at two tasks the old buffer fits again, and the restore brings back the
    // modified bit too.
    c.vTasks.pop_back();
    e.CurrRefInit(c);
    e.CurrRefRestore(c, pBuffer, n);
    EXPECT_EQ(0x83u, e.CurrRef(1)->ValueRaw());
    ExpectFatal([&] { LUMTRAKCurrElem(c, d, pBuffer, 1); }, TEXT("LUMTRAKCurrElem::LUMTRAKCurrElem()"),
                TEXT("uVarDataLength!=pCourse->vTasks.size()"));
}

// With bValid 0 only the heading that is also a category is excluded. With bValid 1 that same
// combination is accepted even though bRefable is 0, while for a plain item bRefable decides.
TEST(LUMTRAKCurrElem, CrossRefableAndPrintedIds)
{
    struct Case {
        uint8_t bHeading, bCategory, bValid, bRefable;
        bool bExpected;
    } aCases[] = {
        {1, 1, 0, 0, false}, {1, 1, 1, 0, true}, {1, 0, 0, 0, true},
        {0, 0, 0, 0, true},  {0, 0, 1, 0, false}, {0, 0, 1, 1, true},
    };
    TestCourse c;
    for (const Case& r : aCases) {
        LUMTRAKCurrElem::Data d{};
        d.bIsHeading = r.bHeading;
        d.bIsCategory = r.bCategory;
        d.bIsCrossRefableValid = r.bValid;
        d.bIsCrossRefable = r.bRefable;
        EXPECT_EQ(r.bExpected, LUMTRAKCurrElem(c, 1, d).IsCrossRefable())
            << int(r.bHeading) << int(r.bCategory) << int(r.bValid) << int(r.bRefable);
    }

    // The abbreviation is left out only when the exclude flag is set and the id is being printed;
    // the same element gives "ELA.A.3" otherwise. Empty parts bring no stray dot.
    struct Printed {
        const wchar_t *pAbbrev, *pStrand, *pStandard;
        uint8_t bExclude;
        bool bPrinting;
        const wchar_t* pExpected;
    } aPrinted[] = {
        {L"ELA", L"A", L"3", 1, true, L"A.3"},   {L"ELA", L"A", L"3", 1, false, L"ELA.A.3"},
        {L"", L"", L"", 0, false, L""},          {L"", L"", L"3", 0, false, L"3"},
        {L"Bio", L"", L"", 0, true, L"Bio"},
    };
    for (const Printed& r : aPrinted) {
        LUMTRAKCurrElem::Data d{};
        d.tSubjectAbbrev.Set(r.pAbbrev);
        d.tStrand.Set(r.pStrand);
        d.tStandard.Set(r.pStandard);
        d.bExcludeAbbrevFromPrintedId = r.bExclude;
        EXPECT_EQ(std::wstring(r.pExpected), LUMTRAKCurrElem(c, 1, d).PrintedId(r.bPrinting)) << r.pExpected;
    }
}

// Several abbreviations share one code, four of them MTH here. One without an entry, such as
// "Art", is returned as it is, and an empty one stays empty.
TEST(LUMTRAKCurrElem, CategoryTable)
{
    struct Case {
        const wchar_t *pAbbrev, *pCode;
    } aCases[] = {{L"ELA", L"ELA"},    {L"precalc", L"MTH"}, {L"K-8 Math", L"MTH"}, {L"6-8 math", L"MTH"},
                  {L"STAPRO", L"MTH"}, {L"Chem", L"SCI"},    {L"easci", L"SCI"},    {L"VPAA", L"OTH"},
                  {L"Art", L"Art"},    {L"", L""}};
    TestCourse c;
    for (const Case& r : aCases) {
        LUMTRAKCurrElem::Data d{};
        d.tSubjectAbbrev.Set(r.pAbbrev);
        EXPECT_EQ(std::wstring(r.pCode), LUMTRAKCurrElem(c, 1, d).CurrCategory()) << r.pAbbrev;
    }
}

// The element's id keeps the task's whole source id, while the standard takes only the part before
// the first blank: "WLD.001 first" gives "WLD.001". The subject "technical" is turned into the
// abbreviation "Tech".
TEST(LUMTRAKCurrElem, FromTask)
{
    TestCourse c(2);
    LUMTRAKTask* pTask = c.TaskAdd(5, L"Welding basics", true);
    pTask->d.tSourceId.Set(L"WLD.001 first");
    pTask->d.tSubject.Set(L"technical");
    pTask->d.bNoChildren = 1;
    LUMTRAKCurrElem e(c, 77, *pTask, false);
    EXPECT_EQ(77u, e.Id());
    EXPECT_EQ(L"Tech", e.d.tSubjectAbbrev.Get());
    EXPECT_EQ(L"WLD.001", e.d.tStandard.Get());
    EXPECT_EQ(L"WLD.001 first", e.d.tId.Get());
    EXPECT_EQ(1, e.d.bIsCrossRefableValid);
    EXPECT_TRUE(e.IsSameAsTask(*pTask));
    EXPECT_TRUE(e.IsCurrRefEmpty(c));
    // One entry per task of the course, the source task included, all still 0.
    EXPECT_EQ(3u, e.mapRef.Size());
}

// Assignment elements.

namespace {

std::vector<uint8_t> AsgnRecord(uint32_t uRecordId, const std::vector<uint32_t>& vWords)
{
    TestBytes b(5146);
    // Four bytes per task here, not one as in curriculum records, so two words make 5154 bytes.
    b.Header(static_cast<uint32_t>(5146 + 4 * vWords.size()), 22).U32(12, uRecordId).Wide(20, L"HW1");
    b.Wide(84, L"Quiz").Wide(660, L"Homework").U32(4891, 730000).U32(4899, 2).U32(4903, 3);
    for (uint32_t w : vWords) {
        std::vector<uint8_t> v(4);
        std::memcpy(v.data(), &w, 4);
        b.Append(v);
    }
    return b.v;
}

// The entries are created from the tasks and assignment elements the course holds at this moment,
// so the course has to be filled before the call.
std::unique_ptr<LUMTRAKStudent> Student(const LUMTRAKRecordCourse& c)
{
    LUMTRAKStudent::Data d{};
    auto p = std::make_unique<LUMTRAKStudent>(c, d, nullptr, 0);
    p->AssessInit(c);
    p->GradesInit(c);
    return p;
}

} // namespace

TEST(LUMTRAKAsgnElem, ReadKeepsRecordIdAsKeyAndRawWords)
{
    TestCourse c(2);
    // 0xC0000064 is the modified bit 0x80000000, the flag bit 0x40000000 and the value 0x64 = 100.
    std::vector<uint8_t> v = AsgnRecord(31, {0xC0000064, 50});
    auto p = ReadBack<LUMTRAKAsgnElem>(v, c);
    EXPECT_EQ(31u, p->Id());
    EXPECT_EQ(100u, p->AsgnRef(0)->Value());
    EXPECT_TRUE(p->AsgnRef(0)->Flag());
    EXPECT_TRUE(p->AsgnRef(0)->IsModified());
    EXPECT_EQ(v, Written(*p, c));
    // The message counts bytes against tasks: one word is 4 bytes, for 2 tasks.
    ExpectFatal([&] { ReadBack<LUMTRAKAsgnElem>(AsgnRecord(31, {1}), c); }, TEXT("LUMTRAKAsgnElem::Read()"),
                TEXT("Not enough references for assignment element: HW1.Quiz, 4, 2"));
}

TEST(LUMTRAKAsgnElem, OldRecordWidens)
{
    TestCourse c(0);
    TestBytes b(2714);
    // The 240 filled bytes start at 100 and end right before the description at 340, so a wrong
    // offset would bring 0x11 into a neighbouring field.
    b.Header(2714, 21).U32(12, 4).Ansi(20, "HW2").Ansi(52, "Lab").Fill(100, 240, 0x11).Ansi(340, "Lab work");
    b.U8(2457, 1).U8(2458, 0xEE).U32(2459, 12345).U32(2463, 6).U32(2467, 7).U32(2471, 8).U8(2475, 1);
    b.Ansi(2477, "Labs").U8(2525, 1).Fill(2526, 188, 0x22);
    auto p = ReadBack<LUMTRAKAsgnElem>(b.v, c);
    EXPECT_EQ(L"HW2.Lab", p->IdString());
    EXPECT_EQ(0, p->d.bAssessHeading);
    EXPECT_FALSE(p->IsActive());
    EXPECT_EQ(12345u, p->d.dtDueDate);
    EXPECT_EQ(6u, p->d.uOrder);
    EXPECT_FALSE(p->IsRefCountComplete());
    EXPECT_EQ(L"Labs", p->d.tSummarizeTitle.Get());
    // The current field is longer than the old one: the 240 old bytes come first, so index 239 is
    // the last 0x11, and the rest is 0.
    EXPECT_EQ(0x11, p->d.tReserved1[239]);
    EXPECT_EQ(0, p->d.tReserved1[240]);
    EXPECT_EQ(0x22, p->d.tReserved[139]);
    EXPECT_EQ(5146u, Written(*p, c).size());
}

TEST(LUMTRAKAsgnElem, GradeLinkAndUndoBuffer)
{
    LUMTRAKCourseContent c;
    TestCourse tasks(2);
    c.vTasks = tasks.vTasks;
    auto pStudent = Student(c);
    c.vStudents.push_back(pStudent.get());

    // A loaded element keeps its record id; a new one takes the header's
    // counter, so the second never meets the first's grades.
    auto pLoaded = ReadBack<LUMTRAKAsgnElem>(AsgnRecord(1, {0, 0}), c);
    // The loaded element has id 1 and keeps it without advancing the counter. The counter at 1
    // would then give the new element the same id.
    uint32_t uNext = 1;
    c.AsgnElemAdd(pLoaded.get(), uNext);
    LUMTRAKAsgnElem::DATA d{};
    auto pNew = std::make_unique<LUMTRAKAsgnElem>(c, 0, d);
    ExpectFatal([&] { c.AsgnElemAdd(pNew.get(), uNext); }, TEXT("LUMTRAKStudent::Add()"), TEXT("Grade already exists: 1"));
    // The refused add leaves no traces: the list, the element's id and the counter are as before,
    // so it can be repeated once the counter is right.
    EXPECT_EQ(1u, c.vAsgnElems.size());
    EXPECT_EQ(0u, pNew->d.uRecordId);
    EXPECT_EQ(1u, uNext);
    uNext = 2;
    c.AsgnElemAdd(pNew.get(), uNext);
    EXPECT_EQ(2u, pNew->Id());
    EXPECT_EQ(3u, uNext);
    EXPECT_EQ(0u, pStudent->AssessGrade(2)->ValueRaw());

    pNew->AsgnRef(1)->ValueSet(250);
    // The student's grade for this element is stored with the student, not in the element, yet the
    // buffer has to cover it.
    pStudent->AssessGrade(2)->ValueSetRaw(0xC0000001);
    uint8_t* pBuffer = nullptr;
    size_t n = 0;
    pNew->AsgnRefSave(c, pBuffer, n);
    std::unique_ptr<uint8_t[]> pOwned(pBuffer);
    // Two tasks and one student at 4 bytes each: 8 + 4 = 12.
    ASSERT_EQ(12u, n);
    // Both places are cleared, so the values found after the restore can only come from the
    // buffer.
    pNew->AsgnRefInit(c);
    pStudent->AssessGrade(2)->ValueSetRaw(0);
    pNew->AsgnRefRestore(c, pBuffer, n);
    EXPECT_EQ(0x800000FAu, pNew->AsgnRef(1)->ValueRaw());
    EXPECT_EQ(0xC0000001u, pStudent->AssessGrade(2)->ValueRaw());
    // 8 bytes would cover the tasks but not the student's grade.
    ExpectFatal([&] { pNew->AsgnRefRestore(c, pBuffer, 8); }, TEXT("LUMTRAKAsgnElem::AsgnRefRestore()"),
                TEXT("iBufferSize!=uExpectedSize"));
    // pNew and pLoaded are declared after c and destroyed before it; clearing leaves no pointers
    // to them in its list.
    c.vAsgnElems.clear();
}

// The buffer size is 4 bytes for each task plus 4 for each student. Three tasks without students
// give 12, two students without tasks give 8.
TEST(LUMTRAKAsgnElem, UndoBufferSizes)
{
    TestCourse c(3);
    LUMTRAKAsgnElem::DATA d{};
    LUMTRAKAsgnElem e(c, 5, d);
    uint8_t* pBuffer = nullptr;
    size_t n = 0;
    e.AsgnRefSave(c, pBuffer, n);
    delete[] pBuffer;
    EXPECT_EQ(12u, n);

    TestCourse cStudents(0, {5});
    auto s1 = Student(cStudents);
    auto s2 = Student(cStudents);
    cStudents.vStudents = {s1.get(), s2.get()};
    LUMTRAKAsgnElem e2(cStudents, 5, d);
    e2.AsgnRefSave(cStudents, pBuffer, n);
    delete[] pBuffer;
    EXPECT_EQ(8u, n);
}

TEST(LUMTRAKAsgnElem, AssessableAndIds)
{
    TestCourse c;
    LUMTRAKAsgnElem::DATA d{};
    d.tId.Set(L"HW3");
    // Even with bAssessHeading set, an element that is both heading and category is not
    // assessable.
    d.bIsHeading = d.bIsCategory = d.bAssessHeading = 1;
    LUMTRAKAsgnElem e(c, 1, d);
    EXPECT_FALSE(e.IsAssessable(c));
    EXPECT_EQ(L"HW3", e.IdString());
    e.d.bIsHeading = e.d.bIsCategory = 0;
    EXPECT_TRUE(e.IsAssessable(c));
}

// Rule elements.

namespace {

// uType selects how the id is compared, uCatType how the category is. The defaults let an
// assignment without a category pass the second test, so most cases can look at the id alone.
std::unique_ptr<LUMTRAKRuleElem> Rule(const LUMTRAKRecordCourse& c, uint32_t uType, const wchar_t* pExpr,
                                      uint32_t uCatType = 0, const wchar_t* pCat = L"")
{
    LUMTRAKRuleElem::Data d{};
    d.uType = uType;
    d.tExpr.Set(pExpr);
    d.uCatType = uCatType;
    d.tCatExpr.Set(pCat);
    return std::make_unique<LUMTRAKRuleElem>(c, 1, d);
}

std::unique_ptr<LUMTRAKAsgnElem> Asgn(const LUMTRAKRecordCourse& c, const wchar_t* pId, const wchar_t* pCat = L"")
{
    LUMTRAKAsgnElem::DATA d{};
    d.tId.Set(pId);
    d.tCategory.Set(pCat);
    return std::make_unique<LUMTRAKAsgnElem>(c, 1, d);
}

} // namespace

// Type 0 compares the whole id, 1 its beginning, 2 a part of it, 3 its end; 4 matches nothing and
// 5 everything. Case is ignored. An empty expression matches each id under types 1 to 3, but under
// type 0 only an empty id.
TEST(LUMTRAKRuleElem, MatchTable)
{
    struct Case {
        uint32_t uType;
        const wchar_t *pExpr, *pId;
        bool bMatch;
    } aCases[] = {
        {0, L"ENG101", L"eng101", true}, {0, L"", L"", true},           {0, L"", L"X", false},
        {1, L"", L"ENG1", true},         {1, L"eng", L"ENG1", true},    {1, L"ENG12", L"ENG1", false},
        {2, L"", L"X", true},            {2, L"nG1", L"XENG1Y", true},  {2, L"ENQ", L"ENG", false},
        {3, L"", L"X", true},            {3, L"g1", L"ENG1", true},     {3, L"XENG1", L"ENG1", false},
        {4, L".*", L"ENG1", false},      {5, L"whatever", L"ENG1", true},
    };
    TestCourse c;
    for (const Case& r : aCases)
        EXPECT_EQ(r.bMatch, Rule(c, r.uType, r.pExpr)->IsMatch(*Asgn(c, r.pId))) << r.uType << " " << r.pExpr;

    ExpectFatal([&] { Rule(c, 6, L"E")->IsMatch(*Asgn(c, L"E")); }, TEXT("LUMTRAKRuleElem::IsMatchId()"),
                TEXT("Unexpected Rule Type: 6, E, 0, "));
    // The id rule has to be one that matches, here type 5, or the category test would not be
    // reached.
    ExpectFatal([&] { Rule(c, 5, L"E", 2, L"Q")->IsMatch(*Asgn(c, L"E")); }, TEXT("LUMTRAKRuleElem::IsMatchCategory()"),
                TEXT("Unexpected Rule Category Type: 5, E, 2, Q"));
    EXPECT_TRUE(Rule(c, 5, L"", 1, L"quiz")->IsMatch(*Asgn(c, L"E", L"Quiz")));
    EXPECT_FALSE(Rule(c, 5, L"", 1, L"quiz")->IsMatch(*Asgn(c, L"E", L"Lab")));
}

TEST(LUMTRAKRuleElem, OnlyActiveItemsAreTested)
{
    TestCourse c;
    // Type 6 ends in a fatal error as soon as the id is compared, as the match table shows. A
    // plain false therefore proves that headings, categories and inactive items are turned away
    // before that.
    auto pRule = Rule(c, 6, L"");
    for (int i = 0; i < 3; i++) {
        auto p = Asgn(c, L"E");
        p->d.bIsHeading = i != 2;
        p->d.bIsCategory = i == 0;
        p->d.bInactive = i == 2;
        EXPECT_FALSE(pRule->IsMatch(*p));
    }
}

namespace {

int giLogged = 0;
void CountingSink(const TCHAR*, const TCHAR*)
{
    giLogged++;
}

} // namespace

TEST(LUMTRAKRuleElem, RegularExpressionRuleMatchesNothingAndSaysSoOnce)
{
    TestCourse c;
    auto pRule = Rule(c, 4, L"E.*");
    auto pAsgn = Asgn(c, L"ENG");
    giLogged = 0;
    QLXErrorLogSink pOld = QLXErrorLogSinkSet(CountingSink);
    bool b1 = pRule->IsMatch(*pAsgn);
    // Nothing matches, so both pointers are tested. With the call before that makes three tests
    // but only one log entry.
    bool b2 = pRule->MatchesAny({pAsgn.get(), pAsgn.get()});
    // The earlier sink goes back before the checks, so a failing check cannot leave the counting
    // one installed.
    QLXErrorLogSinkSet(pOld);
    EXPECT_FALSE(b1);
    EXPECT_FALSE(b2);
    EXPECT_EQ(1, giLogged);
}

// For each task the larger weight stays. Task 0 goes from 50 to 100 and gets the flag and modified
// bits, giving 0xC0000064. Task 1 keeps its own 100 over the rule's 50 and gets only the flag,
// 0x40000064. Task 2 has no rule weight, so its 70 stays without bits.
TEST(LUMTRAKRuleElem, ApplyTakesTheLargerWeight)
{
    TestCourse c(3);
    auto pRule = Rule(c, 5, L"");
    pRule->RuleRef(0)->ValueSetRaw(100);
    pRule->RuleRef(1)->ValueSetRaw(50);
    auto pAsgn = Asgn(c, L"E");
    pAsgn->AsgnRef(0)->ValueSetRaw(50);
    pAsgn->AsgnRef(1)->ValueSetRaw(100);
    pAsgn->AsgnRef(2)->ValueSetRaw(70);
    pRule->Apply(c, *pAsgn);
    EXPECT_EQ(0xC0000064u, pAsgn->AsgnRef(0)->ValueRaw());
    EXPECT_EQ(0x40000064u, pAsgn->AsgnRef(1)->ValueRaw());
    EXPECT_EQ(70u, pAsgn->AsgnRef(2)->ValueRaw());
    EXPECT_TRUE(pRule->MatchesAny({pAsgn.get()}));

    uint8_t* pBuffer = nullptr;
    size_t n = 0;
    pRule->RuleRefSave(c, pBuffer, n);
    std::unique_ptr<uint8_t[]> pOwned(pBuffer);
    EXPECT_EQ(12u, n);
    // 3 is the number of tasks, but the size is expected in bytes, 3 * 4 = 12.
    ExpectFatal([&] { pRule->RuleRefRestore(c, pBuffer, 3); }, TEXT("LUMTRAKRuleElem::RuleRefRestore()"),
                TEXT("iBufferSize!=pCourse->vTasks.size()*sizeof(LUMTRAKRuleRef::RULEREF)"));
    // Emptied first, so the 50 read below must have come from the buffer.
    pRule->RuleRefInit(c);
    EXPECT_TRUE(pRule->IsRuleRefEmpty(c));
    pRule->RuleRefRestore(c, pBuffer, n);
    EXPECT_EQ(50u, pRule->RuleRef(1)->ValueRaw());
}

TEST(LUMTRAKRuleElem, TextsAndRecords)
{
    TestCourse c(1);
    EXPECT_EQ(L"Id Begins With:ENG", Rule(c, 1, L"ENG")->Description());
    wchar_t a[32];
    ExpectFatal([&] { LUMTRAKRuleElem::TypeString(9, a, 32); }, TEXT("LUMTRAKRuleElem::TypeString()"),
                TEXT("Illegal Type: 9, ?(9)"));

    TestBytes b(534);
    b.Header(538, 24).U32(12, 12).U32(18, 4).Ansi(22, "EN.*").U32(278, 1).Ansi(282, "Quiz").U8(330, 1);
    // The four bytes are 0x8000012C, low byte first: the modified bit and the value 300.
    b.Ansi(331, "Quizzes").Append({0x2C, 0x01, 0, 0x80});
    auto p = ReadBack<LUMTRAKRuleElem>(b.v, c);
    EXPECT_EQ(12u, p->Id());
    EXPECT_EQ(L"EN.*", p->d.tExpr.Get());
    EXPECT_EQ(L"Quizzes", p->d.tSummarizeTitle.Get());
    EXPECT_EQ(300u, p->RuleRef(0)->Value());
    EXPECT_FALSE(p->IsMatch(*Asgn(c, L"ENG")));
    std::vector<uint8_t> v = Written(*p, c);
    // The written form has 790 fixed bytes against 534 in the record read, plus one word, which
    // therefore starts at 790.
    EXPECT_EQ(794u, v.size());
    EXPECT_EQ(0x8000012Cu, TestU32(v, 790));
    EXPECT_EQ(p->d.uType, ReadBack<LUMTRAKRuleElem>(v, c)->d.uType);
    // The word is removed and the size field corrected to match, so the record fails for having 0
    // bytes for 1 task and not for a wrong length.
    b.U32(0, 534);
    b.v.resize(534);
    ExpectFatal([&] { ReadBack<LUMTRAKRuleElem>(b.v, c); }, TEXT("LUMTRAKRuleElem::Read()"),
                TEXT("Not enough references for rule element: 4.EN.*, 1.Quiz, 0, 1"));
}

TEST(LUMTRAKCurrElem, SamePathFollowsTheParentsAndCloneCarriesTheBytes)
{
    TestCourse c(2);
    auto make = [&](const wchar_t* pDescription, uint8_t bHeading) {
        LUMTRAKCurrElem::Data d{};
        d.tDescription.Set(pDescription);
        d.bIsHeading = bHeading;
        return std::make_unique<LUMTRAKCurrElem>(c, 0, d);
    };
    auto h1 = make(L"Reading", 1), i1 = make(L"Main idea", 0);
    auto h2 = make(L"READING", 1), i2 = make(L"main IDEA", 0);
    auto h3 = make(L"Writing", 1);
    i1->pParent = h1.get();
    i2->pParent = h2.get();
    // Both the element's own text and that of its heading are compared, and case does not matter
    // at either level.
    EXPECT_TRUE(i1->IsSamePath(i2.get()));
    EXPECT_TRUE(i1->IsSameText(i2.get()));
    i2->pParent = h3.get();
    EXPECT_FALSE(i1->IsSamePath(i2.get()));
    // An element without a parent is not on the same path as one with a parent, even when their
    // own texts agree.
    i2->pParent = nullptr;
    EXPECT_FALSE(i1->IsSamePath(i2.get()));
    EXPECT_FALSE(i1->IsSamePath(nullptr));

    i1->CurrRef(1)->ValueSetRaw(0x84);
    TestCourse target(2);
    // The clone belongs to the caller. The values are carried as raw bytes in task order, so 0x84
    // arrives with its modified bit.
    std::unique_ptr<LUMTRAKCurrElem> pCopy(i1->Clone(target, c));
    EXPECT_EQ(0x84u, pCopy->CurrRef(1)->ValueRaw());
    TestCourse smaller(1);
    // The saved bytes cover two tasks and the target has one; the constructor refuses this instead
    // of dropping a value.
    ExpectFatal([&] { delete i1->Clone(smaller, c); }, TEXT("LUMTRAKCurrElem::LUMTRAKCurrElem()"),
                TEXT("uVarDataLength!=pCourse->vTasks.size()"));
    // Takes no values along, so the number of tasks in the target does not matter. The map stays
    // empty, and CurrRef would end in a fatal error until the entries are created.
    std::unique_ptr<LUMTRAKCurrElem> pBare(i1->CloneWithoutRefs(smaller));
    EXPECT_TRUE(pBare->mapRef.Empty());
}
