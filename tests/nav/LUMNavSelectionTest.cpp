// The typed node handle over every selection type and beyond: conversions,
// comparisons and their texts, from one table of rows.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "nav/LUMNavCourse.h"
#include "nav/LUMNavSelection.h"
#include "nav/LUMNavYear.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// The types whose conversion to LUMNavItem* throws, and those that cannot be compared.
const std::set<int> kNoItem = {3,  5,  6,  10, 12, 14, 15, 20, 23, 26, 27, 29, 31, 33, 34, 36, 38, 39,
                               44, 45, 47, 49, 50, 52, 53, 55, 57, 58, 60, 61, 63, 65, 67, 68, 70, 71};
// The sets overlap without matching: 3, 15, 67 and 70 are in both, while 0, 1, 2, 21 and 24
// convert to an item but cannot be compared. Values above 89 are in neither set and are handled by
// the test itself.
const std::set<int> kNoCompare = {0, 1, 2, 3, 15, 21, 24, 67, 70};

} // namespace

// Runs through the values 0 to 89, which have names, and six more past the end, which must fail in
// both operations and have no name.
TEST(LUMNavPtrTest, EveryTypeConvertsAndComparesAsItsRowSays)
{
    int iNode = 0;
    // A stand-alone address is enough here, as the checks concern the type number and not the
    // node. It points to an int, so nothing may be called through it.
    LUMNavItem* pItem = reinterpret_cast<LUMNavItem*>(&iNode);
    for (int v = 0; v <= 95; v++) {
        SCOPED_TRACE(v);
        const auto e = static_cast<SelectionType>(v);
        // Both handles get the same type and node, because handles of different types compare as
        // false before the type itself is judged.
        const LUMNavPtr a = LUMNavPtr::FromParts(e, &iNode, pItem);
        const LUMNavPtr b = LUMNavPtr::FromParts(e, &iNode, pItem);
        // The second argument is what comes back when nothing is thrown, so success and failure
        // can be compared as texts.
        const QLXString tToItem = QLXTestThrown([&] { (void)static_cast<LUMNavItem*>(a); }, TEXT("ok"));
        // An empty selection converts without an error, though comparing two of them throws.
        if (v == 0)
            EXPECT_EQ(TEXT("ok"), tToItem);
        else if (v > 89 || kNoItem.count(v))
            EXPECT_EQ(QLXString(TEXT("LUMNavPtr::operator LUMNavItem *()|Illegal Type: ")) + std::to_wstring(v),
                      tToItem);
        else
            EXPECT_EQ(TEXT("ok"), tToItem);
        const QLXString tCompare = QLXTestThrown([&] { (void)(a == b); }, TEXT("ok"));
        if (v > 89 || kNoCompare.count(v))
            EXPECT_EQ(QLXString(TEXT("LUMNavPtr::operator==|Illegal Types: ")) + std::to_wstring(v), tCompare);
        else
            EXPECT_EQ(TEXT("ok"), tCompare);
        if (v >= 1 && v <= 89) {
            // "selLUMNav" is nine characters long, hence the length of the substring.
            const QLXString tName = LUMNavSelectionName(v);
            EXPECT_EQ(TEXT("selLUMNav"), tName.substr(0, 9));
        } else if (v > 89) {
            EXPECT_EQ(nullptr, LUMNavSelectionName(v));
        }
    }
    EXPECT_STREQ(TEXT("selNone"), LUMNavSelectionName(0));
    EXPECT_STREQ(TEXT("selLUMNavReportArtic"), LUMNavSelectionName(89));
    // The sets above name types by number, so these two values pin the numbering: a type inserted
    // before either of them would shift it and fail here.
    EXPECT_EQ(89, static_cast<int>(selLUMNavReportArtic));
    EXPECT_EQ(66, static_cast<int>(selLUMNavYear));
}

TEST(LUMNavPtrTest, TypedConversionTexts)
{
    const LUMNavPtr tNone;
    struct Row {
        std::function<void()> f;
        const TCHAR* pText;
    };
    // The texts are compared exactly, and they differ in form: some have a star before the
    // brackets, as in "LUMNavYear*()", others do not, as in "LUMNavRuleItem()". They name the type
    // asked for, not the one held, so the empty handle and the student handle give the same kind
    // of text.
    const Row rows[] = {
        {[&] { (void)static_cast<LUMNavTaskCategory*>(tNone); },
         TEXT("LUMNavPtr::LUMNavTaskCategory*()|eSelectionType!=selLUMNavTaskCategory")},
        {[&] { (void)static_cast<LUMNavYear*>(tNone); }, TEXT("LUMNavPtr::LUMNavYear*()|eSelectionType!=selLUMNavYear")},
        {[&] { (void)static_cast<LUMNavRuleItem*>(tNone); },
         TEXT("LUMNavPtr::LUMNavRuleItem()|eSelectionType!=selLUMNavRuleItem")},
        {[&] { (void)static_cast<LUMNavRuleItemList*>(tNone); },
         TEXT("LUMNavPtr::LUMNavRuleItemList()|eSelectionType!=selLUMNavRuleItemList")},
        {[&] { (void)static_cast<LUMNavRuleItemNew*>(tNone); },
         TEXT("LUMNavPtr::LUMNavRuleItemNew()|eSelectionType!=selLUMNavRuleItemNew")},
        {[&] { (void)static_cast<LUMNavReportGapAnalysis*>(tNone); },
         TEXT("LUMNavPtr::LUMNavReportGapAnalysis()|eSelectionType!=selLUMNavReportGapAnalysis")},
        {[&] { (void)static_cast<LUMNavTaskItem*>(LUMNavPtr::FromParts(selLUMNavStudent, nullptr, nullptr)); },
         TEXT("LUMNavPtr::LUMNavTaskItem*()|eSelectionType!=selLUMNavTaskItem")},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.pText, QLXTestThrown(r.f));
    // a null node of the right type comes back null
    EXPECT_EQ(nullptr, static_cast<LUMNavCourse*>(LUMNavPtr(static_cast<LUMNavCourse*>(nullptr))));
    EXPECT_EQ(nullptr, static_cast<LUMNavItem*>(LUMNavPtr(static_cast<LUMNavCourse*>(nullptr))));
    // The type comes from the static type of the pointer, so a null course pointer still makes a
    // course handle and not an empty one.
    EXPECT_EQ(selLUMNavCourse, LUMNavPtr(static_cast<LUMNavCourse*>(nullptr)).eSelectionType);
}

TEST(LUMNavPtrTest, SameNodeIsEqualOthersNot)
{
    int a = 0;
    int b = 0;
    const LUMNavPtr t1 = LUMNavPtr::FromParts(selLUMNavTaskCategory, &a, nullptr);
    const LUMNavPtr t2 = LUMNavPtr::FromParts(selLUMNavTaskCategory, &a, nullptr);
    const LUMNavPtr t3 = LUMNavPtr::FromParts(selLUMNavTaskCategory, &b, nullptr);
    // Has the address of t1 under another type, so that the type alone makes the difference.
    const LUMNavPtr tCourse = LUMNavPtr::FromParts(selLUMNavCourse, &a, nullptr);
    EXPECT_TRUE(t1 == t2);
    EXPECT_FALSE(t1 != t2);
    EXPECT_FALSE(t1 == t3);
    EXPECT_TRUE(t1 != t3);
    // different types: false, whatever the types
    EXPECT_FALSE(tCourse == t1);
    // Type 1 cannot be compared, yet the comparison with a category above gave false without an
    // error: the types are matched first, and the error comes when both are the same illegal one.
    EXPECT_EQ(TEXT("LUMNavPtr::operator==|Illegal Types: 1"), QLXTestThrown([&] { (void)(tCourse == tCourse); }));
    EXPECT_EQ(TEXT("LUMNavPtr::operator==|Illegal Types: 0"), QLXTestThrown([] { (void)(LUMNavPtr() == LUMNavPtr()); }));
}
