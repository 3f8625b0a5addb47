/*
 * Pins down how a value and its change mark share one stored word, how such words turn into text,
 * and how the two stores that hold them by key behave. The edit tables run through one template,
 * so value types with and without a key meet the same expectations. The store tests fill with
 * Append, call Order to sort and drop twins, and only then look up, insert or erase. The run store
 * is checked by doing the same steps on the keyed store and comparing the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <type_traits>

#include "model/LUMTRAKAssess.h"

namespace {

// One edit on a stored word: what is stored afterwards, what it reads as.
struct EditCase {
    uint32_t uStored;
    uint32_t uSet;
    uint32_t uExpectRaw;
    uint32_t uExpectValue;
    bool bModified;
};

// A keyed value is made from its key and word, a curriculum value (which
// holds no key) from its word alone.
template <class V>
V MakeValue(uint32_t uKey, uint32_t uRaw)
{
    // The choice is made at compile time, so the two-argument call is never compiled for a type
    // that has no such constructor.
    if constexpr (std::is_constructible_v<V, uint32_t, uint32_t>)
        return V(uKey, uRaw);
    else
        return V(uRaw);
}

// Each case starts from a fresh value, so no edit sees the change mark of the one before it. The
// trace names the type and both words, since one table serves several types.
template <class V>
void RunEdits(const char* pName, const std::vector<EditCase>& vCases)
{
    for (const EditCase& c : vCases) {
        V v = MakeValue<V>(7, c.uStored);
        v.ValueSet(c.uSet);
        SCOPED_TRACE(testing::Message() << pName << " stored 0x" << std::hex << c.uStored << " set 0x" << c.uSet);
        EXPECT_EQ(c.uExpectRaw, v.ValueRaw());
        EXPECT_EQ(c.uExpectValue, v.Value());
        EXPECT_EQ(c.bModified, v.IsModified());
        // An edit must leave the key alone; a type without a key has nothing to check here.
        if constexpr (std::is_constructible_v<V, uint32_t, uint32_t>) {
            EXPECT_EQ(7u, v.Key());
        }
    }
}

} // namespace

TEST(LUMTRAKValues, OneByteEdits)
{
    // The low seven bits are the value and 0x80 is the change mark. ValueSet compares the low bits
    // alone and stores the new value with the mark only when they differ: 0x00 set to 4 becomes
    // 0x84, while 0x85 set to 5 stays 0x85. A mark once set is not dropped by an edit.
    std::vector<EditCase> cases = {
        {0x00, 0x00, 0x00, 0, false}, // same value, nothing changes
        {0x05, 0x05, 0x05, 5, false},
        {0x85, 0x05, 0x85, 5, true},  // equal value, modified bit already set: left as is
        {0x03, 0x00, 0x80, 0, true},  // relation removed, change marked
        {0x00, 0x04, 0x84, 4, true},
        {0xFF, 0xFF, 0xFF, 127, true}, // a stored 0xFF reads 127, modified
    };
    RunEdits<LUMTRAKAssess>("assess", cases);
    RunEdits<LUMTRAKCurrRef>("curr", cases);
    RunEdits<LUMTRAKGapRef>("gap", cases);
    RunEdits<LUMTRAKGridRef>("grid", cases);
    // The stored forms must stay one byte wide, with no padding.
    static_assert(sizeof(LUMTRAKAssess::ASSESSREF) == 1 && sizeof(LUMTRAKCurrRef::CURRREF) == 1);
}

TEST(LUMTRAKValues, WordEdits)
{
    // Here the value takes 31 bits, so 0x40000000 is part of it: setting 0x40000001 over 0 stores
    // 0xC0000001 and reads back as 0x40000001.
    std::vector<EditCase> grade = {
        {0x00000055, 0x00000055, 0x00000055, 0x55, false},
        {0x00000000, 0x40000001, 0xC0000001, 0x40000001, true},
        {0x80000055, 0x00000055, 0x80000055, 0x55, true},
        {0x00000010, 0x00000000, 0x80000000, 0, true},
    };
    RunEdits<LUMTRAKGrade>("grade", grade);
    RunEdits<LUMTRAKRuleRef>("rule", grade);

    // Assignment cross-walks keep their flag bits and compare the 24-bit value.
    RunEdits<LUMTRAKAsgnRef>("asgn", {
                                         {0x40000000, 1250, 0xC00004E2, 1250, true},
                                         {0x600004E2, 0xFF0004E2, 0x600004E2, 1250, false},
                                         {0x1F000064, 0, 0x9F000000, 0, true},
                                         {0x00000064, 0x01000064, 0x00000064, 100, false},
                                     });
    static_assert(sizeof(LUMTRAKGrade::GRADE) == 4 && LUMTRAKAsgnRef::ASGNREFSCALE == 100);
}

TEST(LUMTRAKValues, MasksAndModifiedBits)
{
    // Rows and expectations are matched by position, so a type added to one list needs its line at
    // the same place in the other. For LUMTRAKAsgnRef the two masks leave 0x7F000000 free, which
    // is where its flags live.
    struct Row {
        uint32_t uMask;
        uint32_t uModified;
    } rows[] = {
        {LUMTRAKAssess::ValueMask, LUMTRAKAssess::ModifiedBit},   {LUMTRAKCurrRef::ValueMask, LUMTRAKCurrRef::ModifiedBit},
        {LUMTRAKGapRef::ValueMask, LUMTRAKGapRef::ModifiedBit},   {LUMTRAKGridRef::ValueMask, LUMTRAKGridRef::ModifiedBit},
        {LUMTRAKGrade::ValueMask, LUMTRAKGrade::ModifiedBit},     {LUMTRAKRuleRef::ValueMask, LUMTRAKRuleRef::ModifiedBit},
        {LUMTRAKAsgnRef::ValueMask, LUMTRAKAsgnRef::ModifiedBit},
    };
    Row expect[] = {{0x7F, 0x80},       {0x7F, 0x80},       {0x7F, 0x80},       {0x7F, 0x80},
                    {0x7FFFFFFF, 0x80000000}, {0x7FFFFFFF, 0x80000000}, {0x00FFFFFF, 0x80000000}};
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(expect[i].uMask, rows[i].uMask) << i;
        EXPECT_EQ(expect[i].uModified, rows[i].uModified) << i;
    }
}

TEST(LUMTRAKValues, ModifiedClearAndRawStores)
{
    LUMTRAKAssess a(1, 0x83);
    // ModifiedClear tells whether there was a mark to clear, so the second call returns false. The
    // value under it is kept.
    EXPECT_TRUE(a.ModifiedClear());
    EXPECT_EQ(0x03u, a.ValueRaw());
    EXPECT_FALSE(a.ModifiedClear());
    a.ValueSetRaw(0x81); // a raw store never adds or drops the bit by itself
    EXPECT_TRUE(a.IsModified());
    a.ValueSetRaw(0x01);
    EXPECT_FALSE(a.IsModified());

    // Only the top bit goes; the flag 0x40000000 stays with the value.
    LUMTRAKAsgnRef r(2, 0xC0000064);
    EXPECT_TRUE(r.ModifiedClear());
    EXPECT_EQ(0x40000064u, r.ValueRaw());
}

TEST(LUMTRAKValues, GradeTexts)
{
    // 0x40000001 and 0x40000002 read as words and a plain number as a percentage, 0x55 being 85%.
    // The change mark does not show in the text: 0x80000000 reads 0%.
    struct Case {
        uint32_t uRaw;
        const wchar_t* pText;
        bool bModified;
    } cases[] = {
        {0x40000001, L"Ex", false}, {0xC0000001, L"Ex", true}, {0x40000002, L"NG", false},
        {0x00000055, L"85%", false}, {0x80000000, L"0%", true},
    };
    for (const Case& c : cases) {
        LUMTRAKGrade g(3, c.uRaw);
        EXPECT_EQ(std::wstring(c.pText), g.ToString());
        EXPECT_EQ(c.bModified, g.IsModified());
    }
    // The constant carries no change mark, so it compares with Value() and not with ValueRaw() of
    // an edited grade.
    EXPECT_EQ(0x40000001u, LUMTRAKGrade::ValueEx());
    LUMTRAKGrade g(3, 90);
    g.SetNG();
    // SetNG counts as an edit: 0x40000002 over 90 also takes the mark 0x80000000.
    EXPECT_EQ(0xC0000002u, g.ValueRaw());
    EXPECT_EQ(L"NG", g.ToString());
}

TEST(LUMTRAKValues, AssignmentFlags)
{
    // FlagSet owns 0x40000000 and ConvertedSet 0x20000000, so 0x32 becomes 0x60000032 with both
    // on, and clearing the first leaves the second in place.
    LUMTRAKAsgnRef r(4, 0x00000032);
    r.FlagSet(true);
    r.ConvertedSet(true);
    EXPECT_EQ(0x60000032u, r.ValueRaw());
    EXPECT_FALSE(r.IsModified()) << "flags never mark a change";
    EXPECT_TRUE(r.Flag() && r.Converted());
    r.FlagSet(false);
    EXPECT_EQ(0x20000032u, r.ValueRaw());
    // 50 hundredths are partial even with a flag still set. A full 100 is not, and neither is a
    // zero that carries a flag.
    EXPECT_TRUE(r.IsPartial());
    EXPECT_FALSE(LUMTRAKAsgnRef(4, 100).IsPartial());
    EXPECT_FALSE(LUMTRAKAsgnRef(4, 0x40000000).IsPartial());
}

TEST(LUMTRAKValues, ScaledTexts)
{
    // Values are hundredths: 0x4E2 is 1250 and reads 12.50. ValueText adds the r for 0xC00004E2,
    // which has the change mark and the flag 0x40000000 set; the converted bit in 0x20000005 adds
    // nothing.
    struct Case {
        uint32_t uRaw;
        const wchar_t* pAsgn;
        const wchar_t* pAsgnText;
    } cases[] = {
        {100, L"1.00", L"1.00"},
        {0xC00004E2, L"12.50", L"12.50r"},
        {0x20000005, L"0.05", L"0.05"},
        {0, L"0.00", L"0.00"},
    };
    for (const Case& c : cases) {
        LUMTRAKAsgnRef r(1, c.uRaw);
        EXPECT_EQ(std::wstring(c.pAsgn), r.ValueToString());
        EXPECT_EQ(std::wstring(c.pAsgnText), r.ValueText());
    }
    // 0x61A8 is 25000 hundredths; the change mark above it is left out of the number.
    EXPECT_EQ(L"250.00", LUMTRAKRuleRef(1, 0x800061A8).ValueToString());
}

// Owners fill their store in course order (task ids need not ascend after
// inserts) and look values up by key afterwards.
TEST(LUMTRAKValues, StoreKeepsKeyOrderAndFirstOfTwins)
{
    // Append takes keys in any order and lets twins in. Order then leaves 1, 3, 7, 9, returns
    // false and names the key that came twice; key 3 keeps value 2 and loses value 4.
    LUMTRAKValueMap<LUMTRAKAssess> m;
    const uint32_t aKeys[] = {7, 3, 9, 3, 1};
    for (size_t i = 0; i < 5; i++)
        m.Append(aKeys[i], static_cast<uint32_t>(i + 1));
    uint32_t uTwice = 0;
    EXPECT_FALSE(m.Order(uTwice));
    EXPECT_EQ(3u, uTwice);
    ASSERT_EQ(4u, m.Size());
    EXPECT_EQ(2u, m.Find(3)->Value()) << "the value met first stays";
    // Zero works as a start because the smallest key here is 1. The strict comparison also rules
    // out twins.
    uint32_t uLast = 0;
    for (const LUMTRAKAssess& a : m) {
        EXPECT_LT(uLast, a.TaskId());
        uLast = a.TaskId();
    }

    // Insert stores the raw word as given, change mark included, and refuses a key already held
    // without touching its value.
    EXPECT_TRUE(m.Insert(5, 0x85));
    EXPECT_FALSE(m.Insert(5, 1));
    EXPECT_EQ(0x85u, m.Find(5)->ValueRaw());
    EXPECT_TRUE(m.Erase(7));
    EXPECT_FALSE(m.Erase(7));
    EXPECT_EQ(nullptr, m.Find(7));
    // With no twins left Order returns true, so it may be called again on a store already in
    // order.
    EXPECT_TRUE(m.Order(uTwice));
    EXPECT_EQ(4u, m.Size());
}

// The curriculum values' store keeps runs of consecutive keys beside one
// byte per value: every operation must leave it answering as the keyed
// store does, across runs that grow, split, merge and vanish.
TEST(LUMTRAKValues, RunStoreAnswersAsTheKeyedStore)
{
    struct Step {
        char cOp;   // 'i' insert, 'e' erase
        uint32_t uKey;
    };
    const std::vector<std::vector<uint32_t>> vFills = {
        {},
        {5, 6, 7, 8, 9},                 // one run
        {9, 8, 7, 20, 21, 5, 6, 7},      // out of order, a twin, two runs
        {0xFFFFFFFEu, 0xFFFFFFFFu, 0},   // the ends of the key range
    };
    // Over the fill 5 to 9, the first steps grow the run to 4 to 10, then erasing 7 and 8 splits
    // it into 4 to 6 and 9 to 10; putting 7 back lengthens the first part and 8 joins the two
    // again. Later 14 to 16 is built from its middle, split and closed, and erasing 20 and 21
    // makes a whole run vanish in the third fill.
    const std::vector<Step> vSteps = {
        {'i', 10}, {'i', 4}, {'e', 7}, {'e', 8}, {'i', 7}, {'i', 8}, {'e', 4}, {'e', 5},
        {'i', 15}, {'i', 14}, {'i', 16}, {'e', 15}, {'i', 15}, {'e', 20}, {'e', 21}, {'e', 0xFFFFFFFFu},
        {'i', 0xFFFFFFFFu}, {'e', 0}, {'i', 1}, {'i', 0}, {'e', 99},
    };
    for (size_t f = 0; f < vFills.size(); f++) {
        SCOPED_TRACE(testing::Message() << "fill " << f);
        LUMTRAKRunMap<LUMTRAKCurrRef> r;
        LUMTRAKValueMap<LUMTRAKAssess> k;
        // The value is the position plus one, so it shows which of two twins was kept.
        for (size_t i = 0; i < vFills[f].size(); i++) {
            r.Append(vFills[f][i], static_cast<uint32_t>(i + 1));
            k.Append(vFills[f][i], static_cast<uint32_t>(i + 1));
        }
        uint32_t uTwiceR = 0, uTwiceK = 0;
        EXPECT_EQ(k.Order(uTwiceK), r.Order(uTwiceR));
        EXPECT_EQ(uTwiceK, uTwiceR);
        // Walks both stores side by side, since the run store's values hold no key of their own.
        // Comparing addresses proves that Find and the iterator reach the same stored byte, which
        // a wrong run offset would break. A failed ASSERT leaves only this lambda, not the test.
        auto same = [&](const char* pWhen) {
            SCOPED_TRACE(pWhen);
            ASSERT_EQ(k.Size(), r.Size());
            auto it = r.begin();
            for (const LUMTRAKAssess& a : k) {
                EXPECT_EQ(a.ValueRaw(), it->ValueRaw()) << "key " << a.Key();
                ASSERT_NE(nullptr, r.Find(a.Key())) << "key " << a.Key();
                EXPECT_EQ(&*it, r.Find(a.Key()));
                ++it;
            }
            // Keys next to the runs, where a run one too long or too short would show.
            for (uint32_t u : {0u, 1u, 3u, 4u, 11u, 13u, 17u, 19u, 22u, 0xFFFFFFFDu})
                EXPECT_EQ(k.Contains(u), r.Contains(u)) << "key " << u;
        };
        same("filled");
        // Rises with each step from 100 to 120, so a value stored under the wrong key is noticed,
        // and stays below the change mark.
        uint32_t uRaw = 100;
        for (const Step& s : vSteps) {
            const std::string tWhen = std::string(1, s.cOp) + " " + std::to_string(s.uKey);
            if (s.cOp == 'i')
                EXPECT_EQ(k.Insert(s.uKey, uRaw), r.Insert(s.uKey, uRaw)) << tWhen;
            else
                EXPECT_EQ(k.Erase(s.uKey), r.Erase(s.uKey)) << tWhen;
            ++uRaw;
            same(tWhen.c_str());
        }
    }
}

// Tasks joining together go into each store in one pass: the stores end as
// one insert after the other leaves them, runs joined where the new keys
// close a gap; a key already held refuses the whole set and changes nothing.
TEST(LUMTRAKValues, InsertEachAnswersAsOneInsertAfterTheOther)
{
    const std::vector<std::vector<uint32_t>> vFills = {{}, {5, 6, 7, 8, 9, 12, 13, 20}, {0xFFFFFFFFu, 0}};
    // Against the second fill, 10 and 11 close the gap between 9 and 12 and leave one run from 5
    // to 13. The set 4, 7 must be refused there because 7 is held, and 4 must not have gone in.
    const std::vector<std::vector<uint32_t>> vJoining = {
        {}, {10, 11}, {1, 2, 3, 4, 10, 11, 14, 19, 21, 30}, {0xFFFFFFFEu}, {4, 7}, {1, 0xFFFFFFFFu},
    };
    for (size_t f = 0; f < vFills.size(); f++) {
        for (const std::vector<uint32_t>& vKeys : vJoining) {
            SCOPED_TRACE(testing::Message() << "fill " << f << ", " << vKeys.size() << " keys from "
                                            << (vKeys.empty() ? 0 : vKeys[0]));
            LUMTRAKRunMap<LUMTRAKCurrRef> r;
            LUMTRAKValueMap<LUMTRAKAssess> k, kOne;
            for (size_t i = 0; i < vFills[f].size(); i++) {
                const uint32_t u = vFills[f][i], uRaw = static_cast<uint32_t>(i + 1);
                r.Append(u, uRaw);
                k.Append(u, uRaw);
                kOne.Append(u, uRaw);
            }
            uint32_t uTwice = 0;
            ASSERT_TRUE(r.Order(uTwice) && k.Order(uTwice) && kOne.Order(uTwice));
            uint32_t uPresent = 0;
            // The first key in list order that is already held is the one InsertEach must report.
            auto held = std::find_if(vKeys.begin(), vKeys.end(), [&](uint32_t u) { return kOne.Contains(u); });
            // kOne is the yardstick for both outcomes: it takes the keys one by one, or stays as
            // filled when the set has to be refused, so the comparisons below need no second form.
            if (held == vKeys.end()) {
                for (uint32_t u : vKeys)
                    ASSERT_TRUE(kOne.Insert(u, 0x7));
            }
            EXPECT_EQ(held == vKeys.end(), r.InsertEach(vKeys, 0x7, uPresent));
            EXPECT_EQ(held == vKeys.end(), k.InsertEach(vKeys, 0x7, uPresent));
            if (held != vKeys.end()) {
                EXPECT_EQ(*held, uPresent);
            }
            ASSERT_EQ(kOne.Size(), k.Size());
            ASSERT_EQ(kOne.Size(), r.Size());
            auto itK = k.begin();
            auto itR = r.begin();
            for (const LUMTRAKAssess& a : kOne) {
                EXPECT_EQ(a.Key(), itK->Key());
                EXPECT_EQ(a.ValueRaw(), itK->ValueRaw()) << "key " << a.Key();
                // The run store keeps one byte per value, so only the low byte can be compared.
                EXPECT_EQ(a.ValueRaw() & 0xFF, itR->ValueRaw()) << "key " << a.Key();
                ASSERT_NE(nullptr, r.Find(a.Key())) << "key " << a.Key();
                EXPECT_EQ(&*itR, r.Find(a.Key()));
                ++itK;
                ++itR;
            }
            for (uint32_t u : {3u, 15u, 16u, 22u, 29u, 31u, 0xFFFFFFFDu})
                EXPECT_EQ(kOne.Contains(u), r.Contains(u)) << "key " << u;
        }
    }
}

// Saving walks the course's task ids against the store: rising ids in one
// walk, fallen ones by search, both meeting exactly the keys held.
TEST(LUMTRAKValues, RunStoreWalksTaskIds)
{
    // The least that EachOf asks of a list of ids: a size and access by index.
    struct Ids {
        std::vector<uint32_t> v;
        size_t Size() const { return v.size(); }
        uint32_t operator[](size_t i) const { return v[i]; }
    };
    LUMTRAKRunMap<LUMTRAKCurrRef> r;
    // Makes the runs 2 to 4, 8 to 9 and 12. Each value is ten times its key, at most 120, so it
    // fits the byte.
    for (uint32_t u : {2u, 3u, 4u, 8u, 9u, 12u})
        r.Append(u, u * 10);
    uint32_t uTwice = 0;
    ASSERT_TRUE(r.Order(uTwice));
    // The rising list has ids before, between and after the runs; the other jumps back and forth,
    // so a walk that only moves forward would pass some by.
    for (const Ids& ids : {Ids{{1, 2, 4, 5, 8, 9, 10, 12, 13}}, Ids{{12, 1, 9, 2, 4, 8, 5}}}) {
        const bool bRising = std::is_sorted(ids.v.begin(), ids.v.end());
        std::map<size_t, uint32_t> seen;
        // The callback gets the position in the id list, not the id: in the rising list id 2
        // stands at position 1 and brings 20.
        r.EachOf(ids, bRising, [&](size_t i, const LUMTRAKCurrRef& v) { seen[i] = v.ValueRaw(); });
        std::map<size_t, uint32_t> expect;
        for (size_t i = 0; i < ids.v.size(); i++)
            if (r.Contains(ids.v[i]))
                expect[i] = static_cast<uint8_t>(ids.v[i] * 10);
        EXPECT_EQ(expect, seen) << (bRising ? "rising" : "fallen");
    }
}
