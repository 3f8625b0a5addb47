// Node locations: every node of a course that holds every element kind
// comes back from its location, every other one fails with the text of its
// kind; the edge cases of the lookups, the order and the predecessors.
#include <cstring>
#include <functional>
#include <set>

#include "framework/core/QLXStr.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMNavYear.h"
#include "tests/nav/LUMNavFixedFixture.h"

using namespace lumnavtest;

namespace lum_nav_loc_test {

// True for the kinds whose location sets an index of its own and so leads back to the same node.
// The default branch takes every value from selLUMNavReportTaskList to selLUMNavReportArtic, so it
// depends on the order of the enumeration: a kind inserted between those two counts as located
// without being named here.
bool Located(SelectionType e)
{
    switch (e) {
    case selLUMNavTaskCategory: case selLUMNavTaskHeading: case selLUMNavTaskItem:
    case selLUMNavStudent: case selLUMNavStudSet: case selLUMNavSeg: case selLUMNavTrain:
    case selLUMNavCurrCategory: case selLUMNavCurrHeading: case selLUMNavCurrItem:
    case selLUMNavAsgnCategory: case selLUMNavAsgnHeading: case selLUMNavAsgnItem: case selLUMNavRuleItem:
    case selLUMNavGapCategory: case selLUMNavGapHeading: case selLUMNavGapItem:
    case selLUMNavGridCategory: case selLUMNavGridHeading: case selLUMNavGridItem:
    case selLUMNavArticCategory: case selLUMNavArticHeading: case selLUMNavArticItem:
    case selLUMNavReport:
        return true;
    default:
        return e >= selLUMNavReportTaskList && e <= selLUMNavReportArtic;
    }
}

// Kinds whose location is empty. An empty location resolves to the course, so apart from the
// course itself these nodes do not come back as themselves.
bool CourseLevel(SelectionType e)
{
    return e == selLUMNavCourse || e == selLUMNavTaskCategoryList || e == selLUMNavTaskCategoryLevelAssess ||
           e == selLUMNavTaskMasteryLevelAssess || e == selLUMNavGapLevelAssess || e == selLUMNavGridLevelAssess;
}

// Compares 26 adjacent 32-bit indexes, 104 bytes from iCategory on, with those of a default
// location. This holds only while iCategory comes first and the indexes lie together without gaps;
// an index added to LUMNavLoc has to be reflected in the count, or it goes unchecked.
bool AllUnused(const LUMNavLoc& r)
{
    const LUMNavLoc tNone;
    return std::memcmp(&r.iCategory, &tNone.iCategory, 26 * sizeof(int32_t)) == 0;
}

QLXString Thrown(const std::function<void()>& f)
{
    return QLXTestThrown(f);
}

// A location with one member set: Loc(&LUMNavLoc::iYear, 0).
LUMNavLoc Loc(std::initializer_list<std::pair<int32_t LUMNavLoc::*, int32_t>> l)
{
    // Starts from the default location, so members not listed stay unused. Several pairs may be
    // given: iCategory 0 with iHeading 1 describes the second heading of the first category.
    LUMNavLoc r;
    for (const auto& p : l)
        r.*p.first = p.second;
    return r;
}

class NavLocTest : public FixedTest {
protected:
    // Every node under the course's tree item, in tree order, the course first.
    std::vector<LUMNavItem*> Nodes()
    {
        std::vector<LUMNavItem*> v = {pCourse};
        // Held in a std::function captured by reference so that the lambda can call itself.
        std::function<void(QLXDlgTreeViewItem*)> fWalk = [&](QLXDlgTreeViewItem* pParent) {
            for (QLXDlgTreeViewItem* p = pWindow->Tree()->FirstChild(pParent); p != nullptr;
                 p = pWindow->Tree()->Next(p)) {
                // Added before its children are walked, which puts parents ahead of them. An item
                // that is no LUMNavItem becomes a null entry, which the caller asserts against.
                v.push_back(dynamic_cast<LUMNavItem*>(p->NavItem()));
                fWalk(p);
            }
        };
        fWalk(pCourse);
        return v;
    }
};

} // namespace lum_nav_loc_test

using namespace lum_nav_loc_test;

TEST_F(NavLocTest, EveryNodeComesBackFromItsLocation)
{
    ASSERT_NE(nullptr, OpenAll());
    std::set<SelectionType> sLocated;
    int iUninterpreted = 0;
    // Each node falls into one of three groups: it comes back from its location, it stands for the
    // course, or asking for its location throws. A new kind that Located and CourseLevel do not
    // know is expected to throw.
    for (LUMNavItem* p : Nodes()) {
        ASSERT_NE(nullptr, p);
        const LUMNavPtr t = p->NavPtr();
        SCOPED_TRACE(QLXStringToANSI(p->Label()) + " " + QLXStringToANSI(LUMNavSelectionName(t.eSelectionType)));
        if (Located(t.eSelectionType)) {
            const LUMNavLoc r = t.NavLoc();
            EXPECT_FALSE(AllUnused(r));
            // The full round trip: node to handle, handle to location, location to handle and back
            // to the same node.
            EXPECT_EQ(p, r.ItemPtr(pCourse).Item());
            // Remembered so that the check after the loop can prove these kinds really occurred;
            // without it, a fixture lacking a family would pass unnoticed.
            sLocated.insert(t.eSelectionType);
        } else if (CourseLevel(t.eSelectionType)) {
            const LUMNavLoc r = t.NavLoc();
            EXPECT_TRUE(AllUnused(r));
            // The expected node is the course, not p.
            EXPECT_EQ(static_cast<LUMNavItem*>(pCourse), r.ItemPtr(pCourse).Item());
        } else {
            // The message ends in the numeric value of the kind, so the expected text is built for
            // each node.
            EXPECT_EQ(QLXStringFormat(64, TEXT("LUMNavPtr::NavLoc()|Uninterpreted Type: %d"),
                                      static_cast<int>(t.eSelectionType)),
                      Thrown([&] { t.NavLoc(); }));
            iUninterpreted++;
        }
    }
    // Every family of the fixture is met, articulation included.
    for (SelectionType e : {selLUMNavTaskCategory, selLUMNavTaskHeading, selLUMNavTaskItem, selLUMNavStudent,
                            selLUMNavSeg, selLUMNavTrain, selLUMNavGapCategory, selLUMNavGapHeading,
                            selLUMNavGapItem, selLUMNavGridCategory, selLUMNavGridHeading, selLUMNavGridItem,
                            selLUMNavArticCategory, selLUMNavArticHeading, selLUMNavArticItem})
        EXPECT_EQ(1u, sLocated.count(e)) << LUMNavSelectionName(e);
    // Shows that the throwing branch was reached at least once.
    EXPECT_GT(iUninterpreted, 0);
    // An empty handle is the course's location too.
    EXPECT_TRUE(AllUnused(LUMNavPtr().NavLoc()));
}

TEST_F(NavLocTest, TaskLevelsAndWhatNoLongerFits)
{
    // One category with two headings: Shop holds a1, Fire holds b1 to b3. Counted from 0, b3 is
    // category 0, heading 1, item 2; its label counts from 1 and reads 1.2.3.
    ASSERT_NE(nullptr, Open({{'C', L"Safety"}, {'H', L"Shop"}, {'I', L"a1"}, {'H', L"Fire"}, {'I', L"b1"},
                             {'I', L"b2"}, {'I', L"b3"}}));
    LUMNavItem* pB3 = NodeNamed(pCourse->TaskCategoryList(), TEXT("1.2.3. b3"));
    // If the label is not found, the same node is taken by its position.
    if (pB3 == nullptr)
        pB3 = pCourse->TaskCategoryList()->Item(0)->Item(1)->Item(2);
    const LUMNavLoc r = pB3->NavPtr().NavLoc();
    EXPECT_EQ(0, r.iCategory);
    EXPECT_EQ(1, r.iHeading);
    EXPECT_EQ(2, r.iItem);
    // Setting an index to -1 changes nothing, so -1 is the value that means unused.
    EXPECT_TRUE(AllUnused(Loc({{&LUMNavLoc::iCategory, -1}})));
    // With the three task indexes cleared nothing else may remain: a task item fills in no index
    // of another family.
    LUMNavLoc tOthers = r;
    tOthers.iCategory = tOthers.iHeading = tOthers.iItem = -1;
    EXPECT_TRUE(AllUnused(tOthers));

    // pThrown decides how a row is checked: with a text the lookup must throw exactly that,
    // otherwise it must return pNode.
    struct Case {
        LUMNavLoc tLoc;
        LUMNavCourse* pCourse;
        const TCHAR* pThrown; // null: resolves to pNode
        LUMNavItem* pNode;
    };
    LUMNavItem* pFire = pCourse->TaskCategoryList()->Item(0)->Item(1);
    // A null course is refused even for the empty location, which needs no lookup. For the
    // placeholders, Fire has items at 0 to 2 and its placeholder at 3, so index 3 is in range but
    // fails the conversion to a task item. The category has headings at 0 and 1, so heading 2 is
    // its placeholder, and that one is returned as it is.
    const Case kCases[] = {
        {r, nullptr, TEXT("LUMNavLoc::ItemPtr()|pLUMNavCourse==NULL"), nullptr},
        {LUMNavLoc(), nullptr, TEXT("LUMNavLoc::ItemPtr()|pLUMNavCourse==NULL"), nullptr},
        {LUMNavLoc(), pCourse, nullptr, pCourse},
        // Past the children (3 items and the placeholder).
        {Loc({{&LUMNavLoc::iCategory, 0}, {&LUMNavLoc::iHeading, 1}, {&LUMNavLoc::iItem, 4}}), pCourse,
         TEXT("LUMNavItem::Item()|Illegal Item Index: 4, 4"), nullptr},
        // The placeholder at a tested step, and at an untested one.
        {Loc({{&LUMNavLoc::iCategory, 0}, {&LUMNavLoc::iHeading, 1}, {&LUMNavLoc::iItem, 3}}), pCourse,
         TEXT("LUMNavPtr::LUMNavTaskItem*()|eSelectionType!=selLUMNavTaskItem"), nullptr},
        {Loc({{&LUMNavLoc::iCategory, 0}, {&LUMNavLoc::iHeading, 2}}), pCourse, nullptr,
         pCourse->TaskCategoryList()->Item(0)->Item(2)},
        {Loc({{&LUMNavLoc::iCategory, 0}, {&LUMNavLoc::iHeading, 1}}), pCourse, nullptr, pFire},
        // No year open (the teacher edition has none), a report by its index.
        {Loc({{&LUMNavLoc::iYear, 3}}), pCourse, TEXT("LUMNavYear::CurrentYear()|pLastSelected==NULL"), nullptr},
        {Loc({{&LUMNavLoc::iReport, 1}}), pCourse, nullptr, pCourse->ListItem(LUMNavCourseSlot::ReportList)->Item(1)},
        // A family whose list the course lacks.
        {Loc({{&LUMNavLoc::iGapCategory, 0}}), pCourse, TEXT("LUMNavLoc::ItemPtr()|pLUMNavGapCategoryList==NULL"),
         nullptr},
    };
    for (size_t i = 0; i < std::size(kCases); i++) {
        const Case& c = kCases[i];
        // Puts the row number into the failure output.
        SCOPED_TRACE(i);
        if (c.pThrown != nullptr)
            EXPECT_EQ(c.pThrown, Thrown([&] { c.tLoc.ItemPtr(c.pCourse); }));
        else
            EXPECT_EQ(c.pNode, c.tLoc.ItemPtr(c.pCourse).Item());
    }
    // A report node gives its index in the report list.
    LUMNavItem* pReport = pCourse->ListItem(LUMNavCourseSlot::ReportList)->Item(2);
    EXPECT_EQ(2, pReport->NavPtr().NavLoc().iReport);
    // A heading its category no longer holds.
    LUMNavItem* pCategory = pCourse->TaskCategoryList()->Item(0);
    // Has to come after the table, whose rows still expect Fire at index 1. Delete only detaches
    // the heading: it still reaches its category, but the search there no longer finds it.
    pCategory->Delete(pFire);
    EXPECT_EQ(TEXT("LUMNavPtr::FindHeading()|Unable to find heading within category"),
              Thrown([&] { pFire->NavPtr().NavLoc(); }));
    // Another kind handed to a search.
    int32_t a = -1, b = -1, c = -1;
    // FindItem converts its handle to a task item, and a category handle fails at that conversion.
    EXPECT_EQ(TEXT("LUMNavPtr::LUMNavTaskItem*()|eSelectionType!=selLUMNavTaskItem"),
              Thrown([&] { pCategory->NavPtr().FindItem(a, b, c); }));
    // The detached heading is no longer held by its category, so it is handed to the tree, and
    // only after its last use here.
    pWindow->Tree()->Retire(pFire);
}

TEST_F(NavLocTest, OrderComparesTaskAndPeopleLevelsOnly)
{
    const LUMNavLoc tItem1 = Loc({{&LUMNavLoc::iCategory, 0}, {&LUMNavLoc::iHeading, 1}, {&LUMNavLoc::iItem, 1}});
    const LUMNavLoc tItem2 = Loc({{&LUMNavLoc::iCategory, 0}, {&LUMNavLoc::iHeading, 1}, {&LUMNavLoc::iItem, 2}});
    // The same path as the items but one level shorter, to compare locations of different depth.
    const LUMNavLoc tHeading = Loc({{&LUMNavLoc::iCategory, 0}, {&LUMNavLoc::iHeading, 1}});
    const LUMNavLoc tSet1 = Loc({{&LUMNavLoc::iStudSet, 1}});
    const LUMNavLoc tSet2 = Loc({{&LUMNavLoc::iStudSet, 2}});
    // A heading index without a category, which no real node would give.
    const LUMNavLoc tBadHeading = Loc({{&LUMNavLoc::iHeading, 1}});
    const LUMNavLoc tBadHeading2 = Loc({{&LUMNavLoc::iHeading, 2}});
    struct Case {
        LUMNavLoc a, b;
        const TCHAR* pResult; // "1", "0" or the thrown text
    };
    // The first row agrees on category 0 and heading 1, so item 1 < 2 decides. Equal locations
    // give false, as a strict order must. A heading against an item throws because only one of
    // them has an item index. Student sets are not compared: neither comes before the other, so 1
    // and 2 count as equivalent in this order.
    const Case kCases[] = {
        {tItem1, tItem2, TEXT("1")},
        {tItem2, tItem1, TEXT("0")},
        {tItem1, tItem1, TEXT("0")},
        {tHeading, tItem1, TEXT("LUMNavLoc::operator <()|Incompatible locations")},
        {tSet1, tSet2, TEXT("0")},
        {tSet2, tSet1, TEXT("0")},
        {tBadHeading, tBadHeading2, TEXT("LUMNavLoc::operator <()|iCategory<0")},
        {Loc({{&LUMNavLoc::iStudent, 3}}), Loc({{&LUMNavLoc::iStudent, 4}}), TEXT("1")},
    };
    for (size_t i = 0; i < std::size(kCases); i++) {
        const Case& c = kCases[i];
        QLXString t;
        // The comparison runs inside the catcher, so a result and a thrown text can be checked
        // against the same column. If it throws, t stays empty and the error's text is used.
        const QLXTestError e = QLXTestCatch([&] { t = c.a < c.b ? TEXT("1") : TEXT("0"); });
        EXPECT_EQ(c.pResult, e.bThrown ? e.Text() : t) << i;
    }
}

TEST_F(NavLocTest, PredecessorsAndFamilyLookups)
{
    ASSERT_NE(nullptr, OpenAll());
    LUMNavItem* pTasks = pCourse->TaskCategoryList();
    // Category 0 has nothing before it and gives null; category 1 gives the one at index 0. The
    // location must stop at the category: one that also carries a heading is refused, as checked
    // below.
    const LUMNavLoc tFirst = Loc({{&LUMNavLoc::iCategory, 0}});
    const LUMNavLoc tSecond = Loc({{&LUMNavLoc::iCategory, 1}});
    EXPECT_EQ(nullptr, tFirst.AntecedentTaskCategory(pCourse));
    EXPECT_EQ(pTasks->Item(0), static_cast<LUMNavItem*>(tSecond.AntecedentTaskCategory(pCourse)));
    EXPECT_EQ(TEXT("LUMNavLoc::AntecedentTaskCategory()|iHeading>=0"),
              Thrown([&] { Loc({{&LUMNavLoc::iCategory, 1}, {&LUMNavLoc::iHeading, 0}}).AntecedentTaskCategory(pCourse); }));
    // The gap family's texts carry its word.
    EXPECT_EQ(TEXT("LUMNavLoc::AntecedentGapHeading()|iGapCategory<0"),
              Thrown([&] { Loc({{&LUMNavLoc::iGapHeading, 1}}).AntecedentGapHeading(pCourse); }));
    // Articulation: the heading and the item before, through the family's lookups.
    LUMNavItem* pOne = NodeNamed(Artic(), TEXT("AC.1  Outcome one"));
    const LUMNavLoc r = pOne->NavPtr().NavLoc();
    // The second category, its first heading and that heading's second item. The item before it is
    // therefore index 0 under the same heading, which is the "  Empty id" node expected below.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), (std::vector<int32_t>{r.iArticCategory, r.iArticHeading, r.iArticItem}));
    LUMNavArticHeading* pHeading = r.ArticHeading(pCourse);
    ASSERT_NE(nullptr, pHeading);
    // The heading rebuilt from indexes must be the very node that is the item's parent.
    EXPECT_EQ(pOne->Parent(), static_cast<LUMNavItem*>(pHeading));
    EXPECT_EQ(NodeNamed(Artic(), TEXT("  Empty id")), static_cast<LUMNavItem*>(r.AntecedentArticItem(pCourse, pHeading)));
    EXPECT_EQ(Artic()->Item(1), static_cast<LUMNavItem*>(r.ArticCategory(pCourse)));
    // A location that stops at the category has no heading; the lookup answers null instead of
    // throwing.
    EXPECT_EQ(nullptr, Loc({{&LUMNavLoc::iArticCategory, 1}}).ArticHeading(pCourse));
    // A gap item: its category and heading, its predecessor null at index 0.
    LUMNavItem* pMain = NodeNamed(Gap(), TEXT("RD.1.2 Main idea"));
    // This item is the first under its heading, so it has no predecessor even though the heading
    // itself is found.
    const LUMNavLoc g = pMain->NavPtr().NavLoc();
    EXPECT_EQ(nullptr, g.AntecedentGapItem(pCourse, g.GapHeading(pCourse)));
    EXPECT_EQ(Gap()->Item(1), static_cast<LUMNavItem*>(g.GapCategory(pCourse)));
}

// The data-warehouse tree: a year and an instructor give only their own
// index; their locations resolve to the open year and instructor.
class NavLocWarehouseTest : public WarehouseTest {};

TEST_F(NavLocWarehouseTest, YearAndInstructorGiveOnlyTheirIndex)
{
    LUMNavItem* pYear = TestWindow::ChildNamed(pWindow->Root(), TEXT("2007-2008"));
    ASSERT_NE(nullptr, pYear);
    // Must run before the first pick, while no year is open. The null course is not what fails
    // here; the missing current year is.
    EXPECT_EQ(TEXT("LUMNavYear::CurrentYear()|pLastSelected==NULL"),
              Thrown([&] { Loc({{&LUMNavLoc::iYear, 1}}).ItemPtr(nullptr); }));
    // The picks open the year and then the instructor, and the lookups at the end resolve to these
    // two.
    pWindow->Pick(pYear);
    LUMNavItem* pSmith = TestWindow::ChildNamed(pYear, TEXT("Tom Smith"));
    pWindow->Pick(pSmith);
    const LUMNavLoc tYear = pYear->NavPtr().NavLoc();
    const LUMNavLoc tSmith = pSmith->NavPtr().NavLoc();
    EXPECT_TRUE(AllUnused(Loc({{&LUMNavLoc::iYear, -1}})));
    EXPECT_EQ(1, tYear.iYear);
    EXPECT_EQ(1, tSmith.iInstructor);
    // The instructor's location does not say which year it belongs to, so it has meaning only
    // together with the open year.
    EXPECT_EQ(-1, tSmith.iYear);
    LUMNavLoc tRest = tSmith;
    tRest.iInstructor = -1;
    EXPECT_TRUE(AllUnused(tRest));
    // Whatever the index, the open year and instructor.
    EXPECT_EQ(pYear, Loc({{&LUMNavLoc::iYear, 7}}).ItemPtr(nullptr).Item());
    // No course is needed for a year or an instructor, whereas an empty location with a null
    // course throws.
    EXPECT_EQ(pSmith, tSmith.ItemPtr(nullptr).Item());
}
