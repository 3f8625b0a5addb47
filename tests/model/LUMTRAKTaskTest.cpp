/*
 * Checks how a task is read from its record, written back, numbered, matched and judged
 * assessable, and how the values that students and segs hold for it are saved and restored.
 * ReadTask and Written carry raw bytes through LUMTRAKTask and back, so a layout is tested by
 * comparing whole records. The later tests mostly build small courses with TestCourse instead, and
 * set the pParent links by hand where a hierarchy matters. Checks that expect a fatal error name
 * the function and the message exactly.
 */
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace {

// The id is handed in from outside and does not come from the record, which has a number of its
// own that RecordId() returns. The caller owns the task.
std::unique_ptr<LUMTRAKTask> ReadTask(const std::vector<uint8_t>& v, uint32_t uId = 9)
{
    return std::unique_ptr<LUMTRAKTask>(TestReadRecord(
        v, [&](LUMTRAKRecordStream& s, const LUMTRAKRecordHeader& h) { return LUMTRAKTask::Read(uId, s, h); }));
}

std::vector<uint8_t> Written(LUMTRAKTask& t)
{
    LUMTRAKRecordMemStream s;
    t.Write(s);
    return s.Bytes();
}

// The older task layouts, from their tables: a description that fills its
// 254 bytes without a zero, the number, the record id, a source id for type 2.
std::vector<uint8_t> OldTask(uint32_t uType)
{
    TestBytes b(uType == 2 ? 327 : 827);
    // The runs of 0xAA, 0xBB and 0xCC mark bytes that must not be carried over. The whole
    // rewritten record is compared later, so a stray one would show.
    b.Header(uType == 2 ? 327 : 827, uType).U8(8, 1).Fill(9, 254, 'd').U32(263, 42).Fill(267, 16, 0xAA).U32(283, 7001);
    if (uType == 2)
        b.Ansi(287, "SRC-7").Fill(319, 8, 0xBB);
    else
        b.Ansi(287, "not carried").Fill(300, 500, 0xCC);
    return b.v;
}

} // namespace

TEST(LUMTRAKTask, CurrentRecordRoundTripsByteForByte)
{
    // Every text full, so no field may lean on a terminator.
    TestBytes b(12520);
    // The fields follow one another without a gap from offset 8 to the end, for example 9 + 4096 =
    // 4105, and each holds something other than zero. A field dropped or shifted on the way
    // therefore changes the written bytes.
    b.Header(12520, 11).U8(8, 1).Fill(9, 4096, 0x41).U32(4105, 17).U8(4109, 1).U8(4110, 1).Fill(4111, 20, 0x42);
    b.Fill(4131, 10, 0x43).U32(4141, 555).Fill(4145, 96, 0x44).U16(4241, 3).Fill(4243, 32, 0x45).Fill(4275, 512, 0x46);
    b.Fill(4787, 7293, 0x01).Fill(12080, 80, 0x47).U8(12160, 1).Fill(12161, 80, 0x48).Fill(12241, 80, 0x49);
    b.U8(12321, 1).U8(12322, 1).Fill(12323, 64, 0x4A).U16(12387, 70).U16(12389, 4).U8(12391, 1).U8(12392, 1);
    b.Fill(12393, 64, 0x4B).U16(12457, 5).U16(12459, 6).U8(12461, 1).U8(12462, 1).Fill(12463, 57, 0x02);
    auto p = ReadTask(b.v);
    EXPECT_EQ(b.v, Written(*p));
    EXPECT_EQ(11u, p->ReadType());
    EXPECT_EQ(9u, p->Id());
    EXPECT_EQ(555u, p->RecordId());
    // The 4096 bytes hold 2048 characters of two bytes each, so the full field comes back with
    // nothing cut off for a terminator.
    EXPECT_EQ(2048u, p->Description().size());
    EXPECT_EQ(32u, p->d.tSourceId.Get().size());
    EXPECT_EQ(70, p->d.iProficiencyThreshold);
    EXPECT_TRUE(p->IsCategory() && p->IsHeading() && p->IsGraded() && p->IsInactive());
}

TEST(LUMTRAKTask, OlderRecordsWiden)
{
    for (uint32_t uType : {2u, 5u}) {
        SCOPED_TRACE(uType);
        auto p = ReadTask(OldTask(uType));
        EXPECT_EQ(uType, p->ReadType());
        EXPECT_EQ(std::wstring(254, L'd'), p->Description()) << "a full old field yields its 254 characters";
        EXPECT_EQ(42u, p->Number());
        EXPECT_EQ(7001u, p->RecordId());
        EXPECT_TRUE(p->IsHeading());
        // Type 5 has text at 287 too, but there it is not a source id and must not be taken for
        // one.
        EXPECT_EQ(uType == 2 ? L"SRC-7" : L"", p->d.tSourceId.Get());

        std::vector<uint8_t> v = Written(*p);
        ASSERT_EQ(12520u, v.size());
        EXPECT_EQ(12520u, TestU32(v, 0));
        EXPECT_EQ(11u, TestU32(v, 4));
        EXPECT_EQ(7001u, TestU32(v, 4141));
        // The source id moves from offset 287 in type 2 to 12323 in the current layout, and from
        // 8-bit to wide characters.
        EXPECT_EQ(uType == 2 ? L"SRC-7" : L"", TestWide(v, 12323, 32));
        // Nothing that the old layout lacks is carried: only the widened fields are set.
        TestBytes expect(12520);
        expect.Header(12520, 11).U8(8, 1).Wide(9, std::wstring(254, L'd')).U32(4105, 42).U32(4141, 7001);
        if (uType == 2)
            expect.Wide(12323, L"SRC-7");
        EXPECT_EQ(expect.v, v);
    }
}

TEST(LUMTRAKTask, OtherTypesAndSizesAreRefused)
{
    // The type is judged before the size: 12 bytes would be wrong for a task as well, but the
    // message names the type.
    ExpectFatal([] { ReadTask(TestBytes(12).Header(12, 12).v); }, TEXT("LUMTRAKTask::Read()"),
                TEXT("Illegal Format for Task: 12"));
    // The message gives the size found first, then the size that the type calls for.
    ExpectFatal([] { ReadTask(TestBytes(328).Header(328, 2).v); }, TEXT("LUMTRAKRecord::Read()"),
                TEXT("Data Size Mismatch: 328, 327"));
}

TEST(LUMTRAKTask, NumberTexts)
{
    TestCourse c;
    LUMTRAKTask* pHeading = c.TaskAdd(0, L"Safety", true);
    LUMTRAKTask* pItem = c.TaskAdd(1, L"Wear goggles");
    // Number and number text are separate fields: mode 0 shows the number, modes 1 and 2 show the
    // text.
    pItem->NumberSet(7);
    pItem->NumberTextSet(L"01.02");
    pHeading->NumberTextSet(L"01");

    struct Case {
        LUMTRAKTask* p;
        uint8_t eMode;
        const wchar_t* pNumber;
        const wchar_t* pNumberAndDescription;
        const wchar_t* pSplitNumber;
    } cases[] = {
        {pItem, 0, L"7", L"7. Wear goggles", L"   7"},
        {pHeading, 0, L"", L"Safety", L"   0"},
        {pItem, 1, L"01.02", L"01.02 Wear goggles", L"01.02"},
        {pHeading, 2, L"01", L"01 Safety", L"01"},
    };
    // Mode 0 puts a point after the number and gives a heading none. The split form pads the
    // number to four places, so 7 gets three blanks in front, and there the heading yields a
    // padded 0 instead of an empty text.
    for (const Case& k : cases) {
        EXPECT_EQ(std::wstring(k.pNumber), k.p->NumberString(k.eMode));
        EXPECT_EQ(std::wstring(k.pNumberAndDescription), k.p->NumberAndDescription(k.eMode));
        std::wstring tDescription, tNumber;
        k.p->NumberAndDescriptionSplit(k.eMode, tDescription, tNumber);
        EXPECT_EQ(std::wstring(k.pSplitNumber), tNumber);
        EXPECT_EQ(k.p->Description(), tDescription);
    }
    // With bNoChildren set the heading loses its number in NumberAndDescription, while
    // NumberTextAndDescription still shows it.
    pHeading->d.bNoChildren = 1;
    EXPECT_EQ(L"Safety", pHeading->NumberAndDescription(1));
    EXPECT_EQ(L"01 Safety", pHeading->NumberTextAndDescription(1));

    // 0x85 is the value 5 with the modified bit, which stays out of the text. The graded case
    // passes decimal 85, which is 0x55 and has that bit clear.
    EXPECT_EQ(L"5", pItem->AssessToString(LUMTRAKAssess(1, 0x85)));
    pItem->d.bGraded = 1;
    EXPECT_EQ(L"85%", pItem->AssessToString(LUMTRAKAssess(1, 85)));
}

TEST(LUMTRAKTask, KindsAndKeyText)
{
    struct Case {
        bool bCategory, bHeading, bNoChildren;
        const wchar_t* pLetter;
        const wchar_t* pCode;
    } cases[] = {
        {true, true, true, L"C", L"TH"}, {true, true, false, L"C", L"TP"}, {false, true, true, L"H", L"KS"},
        {false, true, false, L"H", L"PE"}, {false, false, false, L"T", L"MC"},
    };
    TestCourse c;
    LUMTRAKTask* p = c.TaskAdd(0, L"Weld");
    // The category flag wins over the heading flag, since the first two cases set both.
    // bNoChildren then picks the code within the kind: TH or TP for a category, KS or PE for a
    // heading.
    for (const Case& k : cases) {
        p->d.bIsCategory = k.bCategory;
        p->d.bHeading = k.bHeading;
        p->d.bNoChildren = k.bNoChildren;
        EXPECT_EQ(std::wstring(k.pLetter), p->KindLetter());
        EXPECT_EQ(std::wstring(k.pCode), p->KindCode());
    }
    // The loop ends on the plain item, so the key text below carries the code MC.
    p->d.wCurrRef.Set(L"R1");
    p->d.iMasteryLevel = 3;
    p->d.bGraded = 1;
    // An empty field keeps its place between two separators, as after R1, and a separator also
    // ends the text.
    EXPECT_EQ(L"tk|MC|Weld|R1||0|3|0|0|0|1|", p->KeyString(L'|'));
}

TEST(LUMTRAKTask, Assessability)
{
    TestCourse c(0, {}, 1);
    LUMTRAKTask* pCategory = c.TaskAdd(0, L"Cat", true, true);
    LUMTRAKTask* pHeading = c.TaskAdd(1, L"Head", true);
    LUMTRAKTask* pItem = c.TaskAdd(2, L"Item");
    pHeading->pParent = pCategory;
    pItem->pParent = pHeading;

    EXPECT_FALSE(pCategory->IsAssessable(c));
    EXPECT_FALSE(pHeading->IsAssessable(c));
    EXPECT_TRUE(pItem->IsAssessable(c));
    // The flag moves assessment from the item to its heading, so a value is expected at one of the
    // two levels and not at both.
    pHeading->d.bAssessHeading = 1;
    EXPECT_TRUE(pHeading->IsAssessable(c));
    EXPECT_FALSE(pItem->IsAssessable(c));

    // The heading's flag stays set but no longer counts, so the item becomes assessable again.
    c.eNumbering = 2; // outside padded outline numbering a heading never is
    EXPECT_FALSE(pHeading->IsAssessable(c));
    EXPECT_TRUE(pItem->IsAssessable(c));

    c.eNumbering = 1;
    // Under numbering 1 an item needs a heading as its direct parent. The category also has its
    // heading flag set, so it has to be recognised as a category to get this message.
    pItem->pParent = pCategory;
    ExpectFatal([&] { pItem->IsAssessable(c); }, TEXT("LUMTRAKTask::IsAssessable()"), TEXT("pParent->IsCategory()"));
    pItem->pParent = c.TaskAdd(3, L"Other");
    ExpectFatal([&] { pItem->IsAssessable(c); }, TEXT("LUMTRAKTask::IsAssessable()"), TEXT("!pParent->IsHeading()"));
    // With no parent to name, the message identifies the task itself: first the number text, then
    // number and description together.
    pItem->pParent = nullptr;
    pItem->NumberTextSet(L"01.01");
    ExpectFatal([&] { pItem->IsAssessable(c); }, TEXT("LUMTRAKTask::IsAssessable()"), TEXT("pParent==NULL, 01.01, 01.01 Item"));
}

TEST(LUMTRAKTask, MatchingAndPaths)
{
    TestCourse a, b;
    LUMTRAKTask* pHeadA = a.TaskAdd(0, L"Safety", true);
    LUMTRAKTask* pItemA = a.TaskAdd(1, L"Goggles");
    LUMTRAKTask* pHeadB = b.TaskAdd(0, L"Tools", true);
    LUMTRAKTask* pItemB = b.TaskAdd(1, L"GOGGLES");
    pItemA->pParent = pHeadA;
    pItemB->pParent = pHeadB;

    // IsSame looks at the task alone and ignores case, while IsSamePath also compares the parents.
    // Safety against Tools therefore fails, and Safety against safety passes further down.
    EXPECT_TRUE(pItemA->IsSame(*pItemB));
    EXPECT_FALSE(pItemA->IsSamePath(pItemB)) << "headings differ";
    pHeadB->d.tDescription.Set(L"safety");
    EXPECT_TRUE(pItemA->IsSamePath(pItemB));
    EXPECT_FALSE(pItemA->IsSamePath(nullptr));
    pItemB->pParent = nullptr;
    EXPECT_FALSE(pItemA->IsSamePath(pItemB)) << "a missing parent on the other side";
    EXPECT_FALSE(pItemA->IsSameHeadingAndDescription(*pItemB)) << "exact comparison";

    std::map<std::wstring, std::wstring> mAlias{{L"Goggles", L"Eye protection"}};
    LUMTRAKTask* pEye = b.TaskAdd(2, L"eye PROTECTION");
    // The alias turns Goggles into Eye protection, which is then compared without regard to case.
    EXPECT_TRUE(pItemA->Matches(*pEye, mAlias));
    EXPECT_FALSE(pItemA->Matches(*pEye, {}));
    // A difference in bNoChildren rules out a match even where the texts agree.
    pEye->d.bNoChildren = 1;
    EXPECT_FALSE(pItemA->Matches(*pEye, mAlias));

    pItemA->ChildAdd(pEye);
    // Adding the same child again leaves a single entry.
    pItemA->ChildAdd(pEye);
    EXPECT_EQ(1u, pItemA->vChildren.size());
    EXPECT_TRUE(pHeadA->HasChildren(a));
    // HasChildren goes by the pParent links of the course's tasks, not by vChildren: this item has
    // an entry there and still reports none.
    EXPECT_FALSE(pItemA->HasChildren(a));

    size_t n = 0;
    wchar_t* pPath = pItemA->PathMultiString(n);
    // The path runs from the top heading down, with a zero after each part and one more at the
    // end: 6 + 1 + 7 + 1 + 1 = 16 characters, all counted in n. Both strings are built with a
    // length because they would otherwise stop at the first zero.
    EXPECT_EQ(std::wstring(L"Safety\0Goggles\0\0", 16), std::wstring(pPath, n));
    LUMTRAKTask::PathMultiStringFree(pPath);
}

TEST(LUMTRAKTask, LocalGUID)
{
    auto p = std::make_unique<LUMTRAKTask::Data>();
    std::memset(p.get(), 0, sizeof(LUMTRAKTask::Data));
    LUMTRAKTask::GUIDLocalCreate(*p);
    // 36 characters are the usual text form of a GUID, 32 hexadecimal digits and 4 hyphens,
    // without braces.
    EXPECT_EQ(36u, p->wGUIDLocal.Get().size());
    EXPECT_EQ(1, p->bGUIDLocalUnique);
}

TEST(LUMTRAKTask, UndoBuffersRestoreModifiedBits)
{
    TestCourse c(2);
    LUMTRAKTask* pTask = c.vTasks[1];
    std::vector<std::unique_ptr<LUMTRAKStudent>> vStudents;
    std::vector<std::unique_ptr<LUMTRAKSeg>> vSegs;
    LUMTRAKStudent::Data sd;
    std::memset(&sd, 0, sizeof(sd));
    LUMTRAKSeg::Data gd;
    std::memset(&gd, 0, sizeof(gd));
    for (uint8_t u : {0x83, 0x02}) {
        // The constructor accepts null data of length 0. AssessInit then makes the entries that
        // Assess(1) needs, since asking for a missing one is fatal.
        vStudents.push_back(std::make_unique<LUMTRAKStudent>(c, sd, nullptr, 0));
        vStudents.back()->AssessInit(c);
        vStudents.back()->Assess(1)->ValueSetRaw(u);
        // The course gets plain pointers; the two vectors above own the objects and must keep them
        // alive while the course is used.
        c.vStudents.push_back(vStudents.back().get());
        vSegs.push_back(std::make_unique<LUMTRAKSeg>(c, gd, nullptr, 0));
        vSegs.back()->AssessInit(c);
        vSegs.back()->Assess(1)->ValueSetRaw(u);
        c.vSegs.push_back(vSegs.back().get());
    }
    EXPECT_FALSE(pTask->IsSegRefEmpty(c));
    EXPECT_TRUE(pTask->IsTrainRefEmpty(c));

    uint8_t* pStudents = nullptr;
    uint8_t* pSegs = nullptr;
    size_t nStudents = 0, nSegs = 0;
    // The buffer has one byte per student in the order of c.vStudents, without any id, so that
    // order must stay the same until the restore.
    pTask->AssessSave(c, pStudents, nStudents);
    pTask->SegRefSave(c, pSegs, nSegs);
    std::unique_ptr<uint8_t[]> o1(pStudents), o2(pSegs);
    ASSERT_EQ(2u, nStudents);
    EXPECT_EQ(0x83, pStudents[0]);

    // Deleted and undone: the entries come back with their modified bits.
    for (size_t i = 0; i < 2; i++) {
        c.vStudents[i]->Delete(*pTask);
        c.vSegs[i]->Delete(*pTask);
    }
    // With true, a missing entry is made again before it gets its value. With false it is fatal,
    // as the end of this test shows.
    pTask->AssessRestore(c, pStudents, nStudents, true);
    pTask->SegRefRestore(c, pSegs, nSegs, true);
    EXPECT_EQ(0x83u, c.vStudents[0]->Assess(1)->ValueRaw());
    EXPECT_EQ(0x02u, c.vSegs[1]->Assess(1)->ValueRaw());

    // A buffer saved before another student was added: refused, nothing changed.
    c.vStudents[0]->Assess(1)->ValueSetRaw(0x11);
    // The same student is listed twice just to raise the count to 3 against a buffer of 2 bytes.
    c.vStudents.push_back(vStudents[0].get());
    ExpectFatal([&] { pTask->AssessRestore(c, pStudents, nStudents, false); }, TEXT("LUMTRAKTask::AssessRestore()"),
                TEXT("iBufferSize!=pCourse->vStudents.size()"));
    EXPECT_EQ(0x11u, c.vStudents[0]->Assess(1)->ValueRaw());
    ExpectFatal([&] { pTask->SegRefRestore(c, pSegs, 1, false); }, TEXT("LUMTRAKTask::SegRefRestore()"),
                TEXT("iBufferSize!=pCourse->vSegs.size() * sizeof(LUMTRAKAssess::ASSESSREF)"));
    // The size is right this time, but vSegs[0] has lost its entry for the task and false forbids
    // making a new one.
    c.vSegs[0]->Delete(*pTask);
    ExpectFatal([&] { pTask->SegRefRestore(c, pSegs, nSegs, false); }, TEXT("LUMTRAKTask::SegRefRestore()"),
                TEXT("pSegRef==NULL"));
}

TEST(LUMTRAKTask, ReferencesByKind)
{
    // A course whose elements reference task 1 by gap analysis only.
    class Course : public TestCourse {
    public:
        Course() : TestCourse(2) {}
        bool ElemRefEmpty(uint32_t uKind, uint32_t uTaskId) const override
        {
            vAsked.push_back(uKind);
            // True means that nothing refers to the task, so the gap kind for task 1 is the one
            // combination that reports a reference.
            return !(uKind == LUMTRAKTask::RefGap && uTaskId == 1);
        }
        // It is mutable because ElemRefEmpty is const and still has to note which kinds were asked
        // for.
        mutable std::vector<uint32_t> vAsked;
    } c;
    LUMTRAKSeg::Data gd;
    std::memset(&gd, 0, sizeof(gd));
    LUMTRAKSeg seg(c, gd, nullptr, 0);
    seg.AssessInit(c);
    // Task 0 gets a value, while task 1 keeps an entry without one, which counts as no reference.
    seg.Assess(0)->ValueSet(2);
    c.vSegs.push_back(&seg);
    LUMTRAKTask* p0 = c.vTasks[0];
    LUMTRAKTask* p1 = c.vTasks[1];

    // With no kind selected the answer is empty, and the course is not asked at all.
    EXPECT_TRUE(p1->IsRefEmpty(c, 0));
    EXPECT_TRUE(c.vAsked.empty());
    // The kinds are single bits, tried from the lowest up. The gap kind is 0x8, where the course
    // first reports a reference, so no higher bit is passed to it.
    EXPECT_FALSE(p1->IsRefEmptyAll(c));
    EXPECT_EQ((std::vector<uint32_t>{0x1, 0x2, 0x4, 0x8}), c.vAsked) << "stops at the first kind that references";
    EXPECT_FALSE(p1->IsGapRefEmpty(c));
    EXPECT_TRUE(p1->IsSegRefEmpty(c));
    // ElemRefEmpty answers true for this kind, so the reference must be found through c.vSegs.
    EXPECT_FALSE(p0->IsRefEmpty(c, LUMTRAKTask::RefSeg));
    // The mask selects the other kinds among the low 16 bits, and none of them refers to task 0.
    EXPECT_TRUE(p0->IsRefEmpty(c, 0xFFFF & ~LUMTRAKTask::RefSeg));
}
