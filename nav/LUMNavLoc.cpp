/*
 * Turns a location's child indexes back into tree nodes below a course, finds the node before it,
 * and puts two locations in order. One table drives the general way: the first row whose leading
 * member is used names the list to walk or the open record to return. The family lookups are
 * templates that work from a family's member pointers and words instead, and macros make the
 * public methods from them. Nothing is cached, so each call walks the tree as it stands. A failed
 * condition is thrown as a QLXFatalError pointer that carries the method's name and the condition.
 */
#include "nav/LUMNavLoc.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavLocSupport.h"
#include "nav/LUMNavYear.h"

namespace {

const TCHAR kItemPtr[] = TEXT("LUMNavLoc::ItemPtr()");

using Member = int32_t LUMNavLoc::*;
using Test = void (*)(const LUMNavPtr&);
// Names the test by class alone, so a row can hold As<LUMNavStudent> as a plain function pointer.
// The test returns nothing; it only throws when the node is of another class.
template <class C>
constexpr Test As = LUMNavLocAs<C>;

// One way a location resolves below a course: the first of its members that
// is used picks the row.  The levels index the course's list, then the child
// found, then its child; a level with a test must be that class.  Rows
// without a list resolve to the open year or instructor.
struct LocRow {
    // Entries a row leaves out are null, which ends the walk in ItemPtr: the student row has one
    // level, the task row three.
    Member aLevel[3];
    Test aTest[3];
    LUMNavCourseSlot eList;
    const TCHAR* pListMissing;
    // When set, the row needs no course, and of its index only the sign counts: iYear 0 and iYear
    // 5 both give the open year.
    LUMNavPtr (*pCurrent)() = nullptr;
};

LUMNavPtr CurrentYear()
{
    return LUMNavYear::CurrentYear(true)->NavPtr();
}

LUMNavPtr CurrentInstructor()
{
    return LUMNavInstructor::CurrentInstructor(true)->NavPtr();
}

// Fills eList in rows that have no list. It does not reach ListItem, because ItemPtr returns
// through pCurrent before it reads eList.
constexpr LUMNavCourseSlot kNoList = LUMNavCourseSlot::Count;

// The order of the rows is the order in which the members are tested.  The
// articulation row follows the grid row: articulation locations resolve as
// gap and grid ones do, so their undo finds the node it recorded.
const LocRow kLocRows[] = {
    {{&LUMNavLoc::iCategory, &LUMNavLoc::iHeading, &LUMNavLoc::iItem},
     {nullptr, nullptr, As<LUMNavTaskItem>},
     LUMNavCourseSlot::TaskCategoryList,
     TEXT("pLUMNavTaskCategoryList==NULL")},
    {{&LUMNavLoc::iStudent}, {As<LUMNavStudent>}, LUMNavCourseSlot::StudentList, TEXT("pLUMNavStudentList==NULL")},
    {{&LUMNavLoc::iStudSet}, {As<LUMNavStudSet>}, LUMNavCourseSlot::StudSetList, TEXT("pLUMNavStudSetList==NULL")},
    {{&LUMNavLoc::iSeg}, {As<LUMNavSeg>}, LUMNavCourseSlot::SegList, TEXT("pLUMNavSegList==NULL")},
    {{&LUMNavLoc::iTrain}, {As<LUMNavTrain>}, LUMNavCourseSlot::TrainList, TEXT("pLUMNavTrainList==NULL")},
    {{&LUMNavLoc::iCurrCategory, &LUMNavLoc::iCurrHeading, &LUMNavLoc::iCurrItem},
     {nullptr, nullptr, As<LUMNavCurrItem>},
     LUMNavCourseSlot::CurrCategoryList,
     TEXT("pLUMNavCurrCategoryList==NULL")},
    {{&LUMNavLoc::iAsgnCategory, &LUMNavLoc::iAsgnHeading, &LUMNavLoc::iAsgnItem},
     {nullptr, nullptr, As<LUMNavAsgnItem>},
     LUMNavCourseSlot::AsgnCategoryList,
     TEXT("pLUMNavAsgnCategoryList==NULL")},
    {{&LUMNavLoc::iRuleItem}, {nullptr}, LUMNavCourseSlot::RuleItemList, TEXT("pLUMNavRuleItemList==NULL")},
    {{&LUMNavLoc::iGapCategory, &LUMNavLoc::iGapHeading, &LUMNavLoc::iGapItem},
     {nullptr, nullptr, As<LUMNavGapItem>},
     LUMNavCourseSlot::GapCategoryList,
     TEXT("pLUMNavGapCategoryList==NULL")},
    {{&LUMNavLoc::iGridCategory, &LUMNavLoc::iGridHeading, &LUMNavLoc::iGridItem},
     {nullptr, nullptr, As<LUMNavGridItem>},
     LUMNavCourseSlot::GridCategoryList,
     TEXT("pLUMNavGridCategoryList==NULL")},
    {{&LUMNavLoc::iArticCategory, &LUMNavLoc::iArticHeading, &LUMNavLoc::iArticItem},
     {nullptr, nullptr, As<LUMNavArticItem>},
     LUMNavCourseSlot::ArticCategoryList,
     TEXT("pLUMNavArticCategoryList==NULL")},
    {{&LUMNavLoc::iYear}, {nullptr}, kNoList, nullptr, CurrentYear},
    {{&LUMNavLoc::iInstructor}, {nullptr}, kNoList, nullptr, CurrentInstructor},
    {{&LUMNavLoc::iReport}, {nullptr}, LUMNavCourseSlot::ReportList, TEXT("pLUMNavReportList==NULL")},
};

// Hands the pointer back so that the test can stand inside a call chain. ItemPtr calls it only
// where a course is needed, so a year or instructor location resolves even with a null course.
LUMNavCourse* Required(LUMNavCourse* pLUMNavCourse, const TCHAR* pLocation)
{
    if (pLUMNavCourse == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pLUMNavCourse==NULL"));
    return pLUMNavCourse;
}

// The names a family's lookups put in their texts: the member word ("" for
// tasks, "Gap" ...) and the class word ("Task", "Gap" ...).
struct Family {
    Member pCategory;
    Member pHeading;
    Member pItem;
    LUMNavCourseSlot eList;
    const TCHAR* pMember;
    const TCHAR* pClass;
};

const Family kTask = {&LUMNavLoc::iCategory, &LUMNavLoc::iHeading, &LUMNavLoc::iItem,
                      LUMNavCourseSlot::TaskCategoryList, TEXT(""), TEXT("Task")};
const Family kCurr = {&LUMNavLoc::iCurrCategory, &LUMNavLoc::iCurrHeading, &LUMNavLoc::iCurrItem,
                      LUMNavCourseSlot::CurrCategoryList, TEXT("Curr"), TEXT("Curr")};
const Family kAsgn = {&LUMNavLoc::iAsgnCategory, &LUMNavLoc::iAsgnHeading, &LUMNavLoc::iAsgnItem,
                      LUMNavCourseSlot::AsgnCategoryList, TEXT("Asgn"), TEXT("Asgn")};
const Family kGap = {&LUMNavLoc::iGapCategory, &LUMNavLoc::iGapHeading, &LUMNavLoc::iGapItem,
                     LUMNavCourseSlot::GapCategoryList, TEXT("Gap"), TEXT("Gap")};
const Family kGrid = {&LUMNavLoc::iGridCategory, &LUMNavLoc::iGridHeading, &LUMNavLoc::iGridItem,
                      LUMNavCourseSlot::GridCategoryList, TEXT("Grid"), TEXT("Grid")};
const Family kArtic = {&LUMNavLoc::iArticCategory, &LUMNavLoc::iArticHeading, &LUMNavLoc::iArticItem,
                       LUMNavCourseSlot::ArticCategoryList, TEXT("Artic"), TEXT("Artic")};

// The failed condition of a family lookup, such as "iGapHeading>=0" or
// "pLUMNavGapCategoryList==NULL".
[[noreturn]] void Fail(const TCHAR* pLocation, const TCHAR* pFormat, const TCHAR* pWord)
{
    // pFormat needs exactly one %s, since pWord is always passed; a fixed text therefore goes in
    // as the word, with "%s" as the format. The error is thrown by pointer, so handlers must catch
    // a pointer.
    throw new QLXFatalError(pLocation, pFormat, pWord);
}

// The course must not be null: unlike ItemPtr, the family lookups use it without a test. An absent
// list ends in the error, so the result is never null.
LUMNavItem* List(const Family& f, LUMNavCourse* pLUMNavCourse, const TCHAR* pLocation)
{
    LUMNavItem* p = pLUMNavCourse->ListItem(f.eList);
    if (p == nullptr)
        Fail(pLocation, TEXT("pLUMNav%sCategoryList==NULL"), f.pClass);
    return p;
}

// The index must already be known to be 0 or more, as the cast would turn -1 into 4294967295.
// Callers test the member first; an index for which Item gives null ends in the error.
LUMNavItem* Child(LUMNavItem* pParent, int32_t i, const TCHAR* pLocation, const TCHAR* pFormat,
                  const TCHAR* pWord)
{
    LUMNavItem* p = pParent->Item(static_cast<unsigned>(i));
    if (p == nullptr)
        Fail(pLocation, pFormat, pWord);
    return p;
}

// Relies on the implicit conversion from the node's handle to C*, which throws by itself for a
// node of another class; the test below covers a null result. pItem itself must not be null.
template <class C>
C* Typed(LUMNavItem* pItem, const TCHAR* pLocation, const TCHAR* pFormat, const TCHAR* pWord)
{
    C* p = pItem->NavPtr();
    if (p == nullptr)
        Fail(pLocation, pFormat, pWord);
    return p;
}

// Deeper members are not looked at, so an item's location works too: iGapCategory 1, iGapHeading
// 2, iGapItem 5 gives child 1 of the list. An unused category returns before the course is
// touched.
template <class C>
C* CategoryOf(const LUMNavLoc& r, const Family& f, LUMNavCourse* pLUMNavCourse, const TCHAR* pLocation)
{
    if (r.*f.pCategory < 0)
        return nullptr;
    LUMNavItem* pList = List(f, pLUMNavCourse, pLocation);
    LUMNavItem* p = Child(pList, r.*f.pCategory, pLocation, TEXT("%s"), TEXT("pLUMNavItem==NULL"));
    return Typed<C>(p, pLocation, TEXT("pLUMNav%sCategory==NULL"), f.pClass);
}

// Goes down two levels: iCategory 1 and iHeading 2 take child 1 of the list, then child 2 of that
// category. An unused heading gives null, but a heading index without a category index contradicts
// itself and throws.
template <class C>
C* HeadingOf(const LUMNavLoc& r, const Family& f, LUMNavCourse* pLUMNavCourse, const TCHAR* pLocation)
{
    if (r.*f.pHeading < 0)
        return nullptr;
    LUMNavItem* pList = List(f, pLUMNavCourse, pLocation);
    if (r.*f.pCategory < 0)
        Fail(pLocation, TEXT("i%sCategory<0"), f.pMember);
    LUMNavItem* pCategory = Child(pList, r.*f.pCategory, pLocation, TEXT("pLUMNav%sCategory==NULL"), f.pClass);
    LUMNavItem* p = Child(pCategory, r.*f.pHeading, pLocation, TEXT("%s"), TEXT("pLUMNavItem==NULL"));
    return Typed<C>(p, pLocation, TEXT("pLUMNav%sHeading==NULL"), f.pClass);
}

// Accepts only the location of a category itself, so a heading or item index in use throws.
// iCategory 3 gives child 2 of the list; iCategory 0 gives null, which is no error.
template <class C>
C* CategoryBefore(const LUMNavLoc& r, const Family& f, LUMNavCourse* pLUMNavCourse, const TCHAR* pLocation)
{
    if (r.*f.pCategory < 0)
        Fail(pLocation, TEXT("i%sCategory<0"), f.pMember);
    if (r.*f.pHeading >= 0)
        Fail(pLocation, TEXT("i%sHeading>=0"), f.pMember);
    if (r.*f.pItem >= 0)
        Fail(pLocation, TEXT("i%sItem>=0"), f.pMember);
    // Has to come before the subtraction: 0 - 1 would be cast to a huge unsigned index.
    if (r.*f.pCategory == 0)
        return nullptr;
    LUMNavItem* pList = List(f, pLUMNavCourse, pLocation);
    return Typed<C>(pList->Item(static_cast<unsigned>(r.*f.pCategory - 1)), pLocation,
                    TEXT("pLUMNav%sCategory==NULL"), f.pClass);
}

// Accepts only the location of a heading itself. The search stays within one category: iCategory 1
// with iHeading 4 gives child 3 of category 1, and iHeading 0 gives null even when category 0 has
// headings.
template <class C>
C* HeadingBefore(const LUMNavLoc& r, const Family& f, LUMNavCourse* pLUMNavCourse, const TCHAR* pLocation)
{
    if (r.*f.pHeading < 0)
        Fail(pLocation, TEXT("i%sHeading<0"), f.pMember);
    if (r.*f.pItem >= 0)
        Fail(pLocation, TEXT("i%sItem>=0"), f.pMember);
    if (r.*f.pCategory < 0)
        Fail(pLocation, TEXT("i%sCategory<0"), f.pMember);
    if (r.*f.pHeading == 0)
        return nullptr;
    LUMNavItem* pList = List(f, pLUMNavCourse, pLocation);
    LUMNavItem* pCategory = pList->Item(static_cast<unsigned>(r.*f.pCategory));
    return Typed<C>(pCategory->Item(static_cast<unsigned>(r.*f.pHeading - 1)), pLocation,
                    TEXT("pLUMNav%sHeading==NULL"), f.pClass);
}

} // namespace


LUMNavLoc::LUMNavLoc(int32_t iCategory_, int32_t iHeading_, int32_t iItem_, int32_t iStudent_, int32_t iStudSet_,
                     int32_t iYear_, int32_t iInstructor_, int32_t iCurrCategory_, int32_t iCurrHeading_,
                     int32_t iCurrItem_, int32_t iAsgnCategory_, int32_t iAsgnHeading_, int32_t iAsgnItem_,
                     int32_t iRuleItem_, int32_t iGapCategory_, int32_t iGapHeading_, int32_t iGapItem_,
                     int32_t iGridCategory_, int32_t iGridHeading_, int32_t iGridItem_, int32_t iArticCategory_,
                     int32_t iArticHeading_, int32_t iArticItem_, int32_t iReport_, int32_t iSeg_,
                     int32_t iTrain_) noexcept
    : iCategory(iCategory_), iHeading(iHeading_), iItem(iItem_), iStudent(iStudent_), iStudSet(iStudSet_),
      iSeg(iSeg_), iTrain(iTrain_), iYear(iYear_), iInstructor(iInstructor_), iCurrCategory(iCurrCategory_),
      iCurrHeading(iCurrHeading_), iCurrItem(iCurrItem_), iAsgnCategory(iAsgnCategory_),
      iAsgnHeading(iAsgnHeading_), iAsgnItem(iAsgnItem_), iRuleItem(iRuleItem_), iGapCategory(iGapCategory_),
      iGapHeading(iGapHeading_), iGapItem(iGapItem_), iGridCategory(iGridCategory_),
      iGridHeading(iGridHeading_), iGridItem(iGridItem_), iArticCategory(iArticCategory_),
      iArticHeading(iArticHeading_), iArticItem(iArticItem_), iReport(iReport_)
{
}

LUMNavLoc::~LUMNavLoc() = default;

// For example, iCategory 2, iHeading 0 and iItem -1 pick the task row, take child 2 of its list,
// then child 0 of that, and return the heading's handle. Only the leading member selects a row, so
// iHeading without iCategory is passed over.
LUMNavPtr LUMNavLoc::ItemPtr(LUMNavCourse* pLUMNavCourse) const
{
    for (const LocRow& r : kLocRows) {
        if (this->*r.aLevel[0] < 0)
            continue;
        if (r.pCurrent != nullptr)
            return r.pCurrent();
        LUMNavItem* pNode = Required(pLUMNavCourse, kItemPtr)->ListItem(r.eList);
        if (pNode == nullptr)
            throw new QLXFatalError(kItemPtr, TEXT("%s"), r.pListMissing);
        LUMNavPtr t;
        // Stops at the first unused level, so an item index behind an unused heading has no effect
        // and the category's handle is returned. The first pass always runs, because the row was
        // chosen by its first level being used.
        for (int i = 0; i < 3 && r.aLevel[i] != nullptr && this->*r.aLevel[i] >= 0; ++i) {
            pNode = pNode->Item(static_cast<unsigned>(this->*r.aLevel[i]));
            t = pNode->NavPtr();
            if (r.aTest[i] != nullptr)
                r.aTest[i](t);
        }
        return t;
    }
    // No leading member is used, so the course itself is meant, and a null course throws here too.
    return Required(pLUMNavCourse, kItemPtr)->NavPtr();
}

// One name yields three things: TaskHeading becomes the method, the class LUMNavTaskHeading it
// returns and the text "LUMNavLoc::TaskHeading()" in its errors.
#define LUMNAV_LOOKUP(name, kind, family)                                                          \
    LUMNav##name* LUMNavLoc::name(LUMNavCourse* pLUMNavCourse) const                                \
    {                                                                                               \
        return kind<LUMNav##name>(*this, family, pLUMNavCourse, TEXT("LUMNavLoc::") TEXT(#name) TEXT("()")); \
    }
// Kind and family must be matched to the name by hand: a mismatch compiles and shows only at run
// time, when the wrong indexes are read or the typed conversion meets another class.
LUMNAV_LOOKUP(TaskCategory, CategoryOf, kTask)
LUMNAV_LOOKUP(TaskHeading, HeadingOf, kTask)
LUMNAV_LOOKUP(CurrCategory, CategoryOf, kCurr)
LUMNAV_LOOKUP(CurrHeading, HeadingOf, kCurr)
LUMNAV_LOOKUP(AsgnHeading, HeadingOf, kAsgn)
LUMNAV_LOOKUP(GapCategory, CategoryOf, kGap)
LUMNAV_LOOKUP(GapHeading, HeadingOf, kGap)
LUMNAV_LOOKUP(GridCategory, CategoryOf, kGrid)
LUMNAV_LOOKUP(GridHeading, HeadingOf, kGrid)
LUMNAV_LOOKUP(ArticCategory, CategoryOf, kArtic)
LUMNAV_LOOKUP(ArticHeading, HeadingOf, kArtic)
#undef LUMNAV_LOOKUP

#define LUMNAV_BEFORE(name, kind, family)                                                               \
    LUMNav##name* LUMNavLoc::Antecedent##name(LUMNavCourse* pLUMNavCourse) const                         \
    {                                                                                                    \
        return kind<LUMNav##name>(*this, family, pLUMNavCourse, TEXT("LUMNavLoc::Antecedent") TEXT(#name) TEXT("()")); \
    }
LUMNAV_BEFORE(TaskCategory, CategoryBefore, kTask)
LUMNAV_BEFORE(TaskHeading, HeadingBefore, kTask)
LUMNAV_BEFORE(CurrCategory, CategoryBefore, kCurr)
LUMNAV_BEFORE(CurrHeading, HeadingBefore, kCurr)
LUMNAV_BEFORE(GapCategory, CategoryBefore, kGap)
LUMNAV_BEFORE(GapHeading, HeadingBefore, kGap)
LUMNAV_BEFORE(GridCategory, CategoryBefore, kGrid)
LUMNAV_BEFORE(GridHeading, HeadingBefore, kGrid)
LUMNAV_BEFORE(ArticCategory, CategoryBefore, kArtic)
LUMNAV_BEFORE(ArticHeading, HeadingBefore, kArtic)
#undef LUMNAV_BEFORE

LUMNavRuleItem* LUMNavLoc::AntecedentRuleItem(LUMNavCourse* pLUMNavCourse) const
{
    // Rule items hang directly below their list, without category or heading, so the Family
    // templates do not apply. iRuleItem 4 gives child 3 and iRuleItem 0 gives null.
    static const TCHAR kLocation[] = TEXT("LUMNavLoc::AntecedentRuleItem()");
    if (iRuleItem < 0)
        throw new QLXFatalError(kLocation, TEXT("iRuleItem<0"));
    if (iRuleItem == 0)
        return nullptr;
    LUMNavItem* pList = pLUMNavCourse->ListItem(LUMNavCourseSlot::RuleItemList);
    if (pList == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavRuleItemList==NULL"));
    return Typed<LUMNavRuleItem>(pList->Item(static_cast<unsigned>(iRuleItem - 1)), kLocation,
                                 TEXT("pLUMNav%sItem==NULL"), TEXT("Rule"));
}

bool LUMNavLoc::operator<(LUMNavLoc other) const
{
    static const TCHAR kLocation[] = TEXT("LUMNavLoc::operator <()");
    // The members that order locations; iStudSet and the element families
    // take no part, so locations differing only there are equal here.
    static constexpr int32_t LUMNavLoc::* kOrder[] = {
        &LUMNavLoc::iCategory, &LUMNavLoc::iHeading, &LUMNavLoc::iItem,        &LUMNavLoc::iStudent,
        &LUMNavLoc::iSeg,      &LUMNavLoc::iTrain,   &LUMNavLoc::iYear,        &LUMNavLoc::iInstructor,
        &LUMNavLoc::iReport,
    };
    // Both locations must use the same members or the comparison throws: a category (1, -1) and
    // its own heading (1, 0) have no order, rather than the parent coming first.
    for (auto p : kOrder)
        if ((this->*p >= 0) != (other.*p >= 0))
            throw new QLXFatalError(kLocation, TEXT("Incompatible locations"));
    // The first member that differs decides: category 1, heading 4 comes before category 2,
    // heading 0.
    for (auto p : kOrder) {
        if (this->*p == other.*p)
            continue;
        // Testing this location is enough, as the pass above made sure that the other one uses the
        // same members.
        if ((p == &LUMNavLoc::iHeading || p == &LUMNavLoc::iItem) && iCategory < 0)
            throw new QLXFatalError(kLocation, TEXT("iCategory<0"));
        if (p == &LUMNavLoc::iItem && iHeading < 0)
            throw new QLXFatalError(kLocation, TEXT("iHeading<0"));
        return this->*p < other.*p;
    }
    return false;
}

void LUMNavLoc::Debug(const TCHAR* pTitle) const
{
    // The two literals join into one format, so the placeholders must keep matching the arguments
    // across the break: the title, then eight numbers.
    QLXAppDebug(TEXT("%s\niHeading = %d\niItem = %d\niStudent = %d\niStudSet = %d\niSeg = %d\niTrain = %d\niYear = ")
                    TEXT("%d\niInstructor = %d\n"),
                pTitle, iHeading, iItem, iStudent, iStudSet, iSeg, iTrain, iYear, iInstructor);
}
