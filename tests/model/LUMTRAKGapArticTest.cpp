/*
 * Builds binary records byte by byte, reads them into gap, grid and articulation elements, and
 * compares what those write back. A record is a fixed part followed by one reference byte per task
 * of the course, so the course has to have the right number of tasks before a record is read.
 * Current layouts must come back unchanged, while older narrow-text layouts are written in the
 * current, wider one. Other tests cover id texts, saving and restoring references, and the parent
 * links that the course assigns to articulations.
 */
#include <gtest/gtest.h>

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKHierarchy.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"

namespace {

// The size in the header includes the reference bytes: two references give 5017 + 2 = 5019. The
// type is a parameter because gap (18) and grid (14) records share this layout.
std::vector<uint8_t> GapGridRecord(uint32_t uType, const std::vector<uint8_t>& vVar)
{
    TestBytes b(5017);
    b.Header(static_cast<uint32_t>(5017 + vVar.size()), uType).U32(12, 3).Wide(20, L"G1").Wide(84, L"Math");
    b.Wide(212, L"A").Wide(468, L"2").Wide(660, L"Fractions").Wide(4821, L"1.2").U32(4885, 4);
    return b.Append(vVar).v;
}

} // namespace

TEST(LUMTRAKGapElem, RecordsOfBothKinds)
{
    TestCourse c(2);
    for (uint32_t uType : {18u, 14u}) {
        std::vector<uint8_t> v = GapGridRecord(uType, {0x83, 1});
        if (uType == 18) {
            auto p = ReadBack<LUMTRAKGapElem>(v, c);
            EXPECT_EQ(3u, p->Id());
            // The stored byte is 0x83, but Value() leaves out the top bit and gives 3. The
            // comparison of the written record below shows that the bit itself is kept.
            EXPECT_EQ(3u, p->GapRef(0)->Value());
            EXPECT_EQ(v, Written(*p, c));
            EXPECT_EQ(L"ge|", p->KeyString(L'|'));
        } else {
            auto p = ReadBack<LUMTRAKGridElem>(v, c);
            EXPECT_EQ(v, Written(*p, c));
            EXPECT_EQ(L"ge|Fractions||", p->KeyString(L'|'));
        }
    }
    // One reference for two tasks is refused. The gap element finds this in its constructor, the
    // grid element in Read(), hence the different names in the messages.
    ExpectFatal([&] { ReadBack<LUMTRAKGapElem>(GapGridRecord(18, {1}), c); }, TEXT("LUMTRAKGapElem::LUMTRAKGapElem()"),
                TEXT("pCourse->vTasks.size()!=uVarDataLength"));
    ExpectFatal([&] { ReadBack<LUMTRAKGridElem>(GapGridRecord(14, {}), c); }, TEXT("LUMTRAKGridElem::Read()"),
                TEXT("Not enough references for grid element: G1, Math, A.2.. 0, 2"));
    // The two references fit the two tasks here, so only the type can be the reason for the
    // refusal.
    ExpectFatal([&] { ReadBack<LUMTRAKGapElem>(GapGridRecord(14, {1, 2}), c); }, TEXT("LUMTRAKGapElem::Read()"),
                TEXT("Illegal GapElem Format: 14"));
}

TEST(LUMTRAKGapElem, OldRecordsWiden)
{
    TestCourse c(1);
    for (uint32_t uType : {17u, 7u}) {
        // The older fixed part has 2585 bytes, so the header says 2586 with the single reference.
        // Written back, it becomes 5017 + 1 = 5018 bytes under the current type, and the reference
        // moves to offset 5017.
        TestBytes b(2585);
        b.Header(2586, uType).U32(12, 8).U8(16, 1).Ansi(20, "OLD").Ansi(340, "Old gap").U8(2420, 1);
        b.Ansi(2421, "7.1").U32(2453, 3).Append({5});
        std::unique_ptr<LUMTRAKGapElem> pGap;
        std::unique_ptr<LUMTRAKGridElem> pGrid;
        std::vector<uint8_t> v;
        if (uType == 17) {
            pGap = ReadBack<LUMTRAKGapElem>(b.v, c);
            EXPECT_EQ(L"7.1", pGap->d.tDisplayNumber.Get());
            EXPECT_EQ(3u, pGap->d.iMasteryLevel);
            EXPECT_TRUE(pGap->IsHeadingNoChildren());
            v = Written(*pGap, c);
        } else {
            pGrid = ReadBack<LUMTRAKGridElem>(b.v, c);
            EXPECT_EQ(L"Old gap", pGrid->d.tDescription.Get());
            v = Written(*pGrid, c);
        }
        EXPECT_EQ(5018u, v.size());
        EXPECT_EQ(uType == 17 ? 18u : 14u, TestU32(v, 4));
        EXPECT_EQ(5, v[5017]);
    }
}

TEST(LUMTRAKGapElem, IdStrings)
{
    struct Case {
        const wchar_t *pSubject, *pAbbrev, *pStrand, *pStandard, *pGap, *pGrid;
    } aCases[] = {
        {L"", L"", L"A", L"", L".A", L".A"},
        {L"Math", L"", L"A", L"3", L"Math.A.3", L".A.3"},
        {L"Math", L"M", L"", L"3", L"M.3", L"M.3"},
        {L"Math", L"M", L"", L"", L"M", L"M"},
    };
    TestCourse c;
    for (const Case& r : aCases) {
        LUMTRAKGapGridData d{};
        d.tSubject.Set(r.pSubject);
        d.tSubjectAbbrev.Set(r.pAbbrev);
        d.tStrand.Set(r.pStrand);
        d.tStandard.Set(r.pStandard);
        EXPECT_EQ(std::wstring(r.pGap), LUMTRAKGapElem(c, 1, d).IdString()) << r.pGap;
        EXPECT_EQ(std::wstring(r.pGrid), LUMTRAKGridElem(c, 1, d).IdString()) << r.pGrid;
    }
    LUMTRAKGapGridData d{};
    d.tSubject.Set(L"Earth Science");
    d.tStrand.Set(L"B");
    EXPECT_EQ(L"Earth", LUMTRAKGapElem(c, 1, d).IdStringFirstWord());
}

TEST(LUMTRAKGapElem, FromTaskAndUndo)
{
    TestCourse c(2);
    LUMTRAKTask* pTask = c.TaskAdd(4, L"Safety");
    pTask->d.tSourceId.Set(L"S.01 x");
    LUMTRAKGapElem e(c, *pTask);
    EXPECT_EQ(L"S.01 x", e.d.tDisplayNumber.Get());
    // The standard takes the source id only up to the first blank, while the display number keeps
    // all of it.
    EXPECT_EQ(L"S.01", e.d.tStandard.Get());
    EXPECT_EQ(1, e.d.bIsCrossRefable);
    e.GapRef(4)->ValueSet(2);
    uint8_t* p = nullptr;
    size_t n = 0;
    e.GapRefSave(c, p, n);
    // GapRefSave hands over an array that the caller must free. p stays usable for the restore
    // because pOwned lives to the end of the test.
    std::unique_ptr<uint8_t[]> pOwned(p);
    e.GapRefInit(c);
    EXPECT_TRUE(e.IsGapRefEmpty(c));
    e.GapRefRestore(c, p, n);
    // The value 2 set above comes back with the top bit on: 0x80 + 2 = 0x82.
    EXPECT_EQ(0x82u, e.GapRef(4)->ValueRaw());
    e.Delete(*pTask);
    ExpectFatal([&] { e.GapRef(4); }, TEXT("LUMTRAKGapElem::GapRef()"), TEXT("Unable to find gap element reference for task: 4"));
}

namespace {

std::vector<uint8_t> ArticRecord(const std::vector<uint8_t>& vVar)
{
    TestBytes b(4693);
    // The byte 0x5A at offset 19 has no check of its own; comparing the whole written record
    // covers it.
    b.Header(static_cast<uint32_t>(4693 + vVar.size()), 16).U32(12, 6).U8(19, 0x5A).Wide(21, L"101.2");
    b.Wide(85, L"State College").Wide(213, L"ENG").Wide(277, L"Composition");
    return b.Append(vVar).v;
}

} // namespace

TEST(LUMTRAKArtic, RecordsAndTexts)
{
    TestCourse c(1);
    std::vector<uint8_t> v = ArticRecord({0x81});
    auto p = ReadBack<LUMTRAKArtic>(v, c);
    EXPECT_EQ(v, Written(*p, c));
    EXPECT_EQ(L"ENG.101.2", p->IdString());
    EXPECT_EQ(L"101", p->IdFirstPart());
    EXPECT_EQ(L"at|", p->KeyString(L'|'));
    ExpectFatal([&] { ReadBack<LUMTRAKArtic>(ArticRecord({}), c); }, TEXT("LUMTRAKArtic::Read()"),
                TEXT("Not enough references for articulation: 101.2, State College, 0, 1"));

    TestBytes b(2485);
    b.Header(2486, 15).U32(12, 2).U8(16, 1).U8(18, 1).Ansi(21, "X").Ansi(53, "Inst").Ansi(149, "Old");
    b.Append({3});
    auto pOld = ReadBack<LUMTRAKArtic>(b.v, c);
    EXPECT_EQ(L"Inst", pOld->d.tInstitution.Get());
    EXPECT_EQ(L"", pOld->IdString());
    EXPECT_EQ(4694u, Written(*pOld, c).size());
}

TEST(LUMTRAKArtic, FiveLevelsAndParents)
{
    LUMTRAKCourseContent c;
    std::vector<std::unique_ptr<LUMTRAKArtic>> v;
    // CH CT KS PE MC, then KS and PE directly under a CH.
    const wchar_t* aCodes[] = {L"CH", L"CT", L"KS", L"PE", L"MC", L"CH", L"KS", L"PE", L"MC"};
    for (const wchar_t* pCode : aCodes) {
        LUMTRAKArtic::Data d{};
        // The two letters stand for three flags. CH sets all three, CT lacks bIsUpper, KS lacks
        // bIsCategory, PE has only bIsHeading and MC has none.
        d.bIsCategory = pCode[0] == L'C';
        d.bIsHeading = pCode[0] != L'M';
        d.bIsUpper = pCode[1] == L'H' || pCode[0] == L'K';
        v.push_back(std::make_unique<LUMTRAKArtic>(c, 0, d));
        EXPECT_STREQ(pCode, v.back()->TypeCode());
        c.vArtics.push_back(v.back().get());
    }
    c.AssignParentsArtic();
    std::vector<int> vParents;
    for (auto& p : v) {
        int i = -1;
        for (size_t j = 0; j < v.size(); j++)
            if (v[j].get() == p->pParent)
                i = static_cast<int>(j);
        vParents.push_back(i);
    }
    // KS at 2 and PE at 3 are siblings under CT at 1, so a PE does not go below the KS before it.
    // The second CH ends the earlier CT, which makes 5 the parent of both 6 and 7.
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 1, 3, -1, 5, 5, 7}), vParents);
    EXPECT_TRUE(v[4]->IsDescendantOf(v[0].get()));
    // An element does not count as its own descendant.
    EXPECT_FALSE(v[4]->IsDescendantOf(v[4].get()));
    EXPECT_FALSE(v[8]->IsDescendantOf(v[0].get()));
    // v owns the elements and is destroyed before c, so the course drops its plain pointers first.
    c.vArtics.clear();
}
