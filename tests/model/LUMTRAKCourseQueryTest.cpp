// The course's element lookups and emptiness tests, deleting each element kind
// twice, the identity cross-walk, comparison lines in the error list, the
// articulation dump and the wait cursor of a load.
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "tests/support/QLXTestSupport.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseQueryTestFile {

namespace {

// Progress windows start off, so a test that wants one must call ShowProgressSet(true) itself. The
// helpers put elements made with new into the course and free none of them; a test deletes an
// element itself only once it is in no list of the course.
struct Course : LUMTRAKCourse {
    explicit Course(const QLXString& t) : LUMTRAKCourse(t.c_str()) { ShowProgressSet(false); }
    ~Course() override { Prune(); }
};

// The flags overlap: a category is a heading too. The helpers therefore set the heading flag for e
// != Item and the category flag on top of it for Category.
enum Level { Item, Heading, Category };

LUMTRAKTask* AddTask(LUMTRAKCourse& c, const std::wstring& t, Level e = Item, bool bNoChildren = false)
{
    auto p = std::make_unique<LUMTRAKTask::Data>();
    // The record is cleared as raw bytes, so a field not set below is 0 or an empty text.
    std::memset(p.get(), 0, sizeof(*p));
    p->tDescription.Set(t);
    p->bHeading = e != Item;
    p->bIsCategory = e == Category;
    p->bNoChildren = bNoChildren;
    // NextRecordId() moves the course's counter on with each call, so two tasks of one course do
    // not share an id, and lookups by Id() find the right one.
    auto* k = new LUMTRAKTask(c.NextRecordId(), *p);
    c.Add(k);
    return k;
}

LUMTRAKStudent* AddStudent(LUMTRAKCourse& c, const std::wstring& tName)
{
    LUMTRAKStudent::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(tName);
    // The name doubles as the student's id, which keeps the callers to one text.
    d.tId.Set(tName);
    auto* p = new LUMTRAKStudent(c, d, nullptr, 0);
    p->AssessInit(c);
    c.Add(p);
    return p;
}

// An element of kind T with a zero value for every task; tText goes into the
// description, the id and the expression where the kind has them.
template <class T, class D = typename T::Data>
T* NewElem(LUMTRAKCourse& c, const std::wstring& tText, Level e = Item, bool bNoChildren = false)
{
    // D is a template parameter of its own because the kinds do not agree on the name of their
    // record: LUMTRAKAsgnElem calls it DATA, so its callers must pass that type explicitly.
    auto p = std::make_unique<D>();
    std::memset(p.get(), 0, sizeof(D));
    // The requires tests are settled at compile time for each T. A field the kind lacks drops its
    // assignment instead of breaking the build, so a misspelt field name here would be skipped
    // silently.
    if constexpr (requires { p->tDescription; })
        p->tDescription.Set(tText);
    if constexpr (requires { p->tId; })
        p->tId.Set(tText);
    if constexpr (requires { p->tExpr; })
        p->tExpr.Set(tText);
    // One test covers two fields: a kind that has bIsHeading must have bIsCategory as well, or the
    // template does not compile for it.
    if constexpr (requires { p->bIsHeading; }) {
        p->bIsHeading = e != Item;
        p->bIsCategory = e == Category;
    }
    if constexpr (requires { p->bNoChildren; })
        p->bNoChildren = bNoChildren;
    auto* k = new T(c, *p, nullptr, 0);
    // RefInit gives the element its references to the course's tasks, so add the tasks first. An
    // element built without this call has no reference to look up, which the identity cross-walk
    // test uses to force a failure.
    k->RefInit(c);
    return k;
}

// Same parameters as NewElem, with the element then listed in the course. Use NewElem alone when
// the element must stay out of the course's lists.
template <class T, class D = typename T::Data>
T* AddElem(LUMTRAKCourse& c, const std::wstring& tText, Level e = Item, bool bNoChildren = false)
{
    T* p = NewElem<T, D>(c, tText, e, bNoChildren);
    c.Add(p);
    return p;
}

// As the panes make one: the grade key from the course's counter.
LUMTRAKAsgnElem* AddAsgn(LUMTRAKCourse& c, const std::wstring& tText)
{
    auto p = std::make_unique<LUMTRAKAsgnElem::DATA>();
    std::memset(p.get(), 0, sizeof(*p));
    p->tId.Set(tText);
    p->tDescription.Set(tText);
    // The key comes from the counter, so two assignments get different ones; the grade lookups by
    // Id() in the first test depend on that.
    auto* k = new LUMTRAKAsgnElem(c, c.NextRecordId(), *p);
    c.Add(k);
    return k;
}

// Captures the progress window's calls while alive.
struct ProgressLog {
    // The hook's lambdas capture nothing and so can reach only static storage. Two logs alive at
    // once would share this vector, and creating the second would empty it.
    static inline std::vector<std::wstring> v;
    QLXFileProgressHook previous;
    ProgressLog()
    {
        v.clear();
        QLXFileProgressHook h;
        // Entries have three forms that the tests compare literally: "title " and the caption,
        // "step/total " and the text, and "close".
        h.pShow = [](const TCHAR* t, bool) { v.push_back(std::wstring(L"title ") + QLXStringToW(t)); };
        h.pStep = [](int i, int n, const TCHAR* t) {
            v.push_back(std::to_wstring(i) + L"/" + std::to_wstring(n) + L" " + QLXStringToW(t));
        };
        h.pClose = [] { v.push_back(L"close"); };
        // Setting a hook returns the one it replaces. The destructor puts that one back, so logs
        // must end in the reverse order of their creation, as scoping gives.
        previous = QLXFileProgressHookSet(&h);
    }
    ~ProgressLog() { QLXFileProgressHookSet(&previous); }
};

// Captures the error list's lines while alive.
struct ErrorList {
    // Static for the same reason as in ProgressLog. The constructor empties it once, so a test
    // that makes two comparisons under one list clears it in between.
    static inline std::vector<std::wstring> v;
    QLXFileLogErrHook previous;
    ErrorList()
    {
        v.clear();
        QLXFileLogErrHook h;
        h.pLine = [](const TCHAR* t) { v.push_back(QLXStringToW(t)); };
        previous = QLXFileLogErrHookSet(&h);
    }
    ~ErrorList() { QLXFileLogErrHookSet(&previous); }
};

} // namespace

// Each case deletes its element once, which must succeed and shrink both vRecords and the kind's
// own list by one. It then deletes the same pointer again, which must throw and leave the record
// count as it is.
TEST(LUMTRAKCourseQuery, DeletingAnElementTwiceThrowsTheFirstMessage)
{
    Course c(TEXT("x.lum"));
    AddTask(c, L"T0");
    AddTask(c, L"T1");
    LUMTRAKStudent* s1 = AddStudent(c, L"Ann");
    LUMTRAKStudent* s2 = AddStudent(c, L"Bo");
    LUMTRAKAsgnElem* pKeep = AddAsgn(c, L"Keep");
    LUMTRAKAsgnElem* pQuiz = AddAsgn(c, L"Quiz");
    // Only this student gets a grade for the kept assignment, so the end of the test can tell a
    // kept 7 from an untouched 0.
    s1->Grade(pKeep->Id())->ValueSet(7);
    LUMTRAKRuleElem* pRule = AddElem<LUMTRAKRuleElem>(c, L"Q*");
    pRule->d.uType = 1;
    pRule->d.uCatType = 1;
    pRule->d.tCatExpr.Set(L"Lab");
    // Delete() takes an element out of the lists without freeing it, so the test owns these. The
    // second deletion still reads the element's text for its message, so the object must outlive
    // both calls. The cases have removed these from the course before the owners free them.
    std::unique_ptr<LUMTRAKCurrElem> pCurr(AddElem<LUMTRAKCurrElem>(c, L"Curr"));
    std::unique_ptr<LUMTRAKGapElem> pGap(AddElem<LUMTRAKGapElem>(c, L"Gap"));
    std::unique_ptr<LUMTRAKGridElem> pGrid(AddElem<LUMTRAKGridElem>(c, L"Grid"));
    std::unique_ptr<LUMTRAKArtic> pArtic(AddElem<LUMTRAKArtic>(c, L"Artic"));
    // These two are filled by fTakeOwnership after the first deletion. Until then the plain
    // pointers pQuiz and pRule refer to elements that the course still lists.
    std::unique_ptr<LUMTRAKAsgnElem> pQuizOwned;
    std::unique_ptr<LUMTRAKRuleElem> pRuleOwned;

    struct Case {
        std::function<void()> fDelete;
        std::function<void()> fTakeOwnership;
        std::wstring tSecondTime;
        std::function<size_t()> fCount;
    };
    const Case cases[] = {
        {[&] { c.Delete(pCurr.get()); }, [] {}, L"Unable to find curriculum element in vRecords: Curr",
         [&] { return c.vCurrElems.size(); }},
        {[&] { c.Delete(pQuiz); }, [&] { pQuizOwned.reset(pQuiz); },
         L"Unable to find assignment element in vRecords: Quiz", [&] { return c.vAsgnElems.size(); }},
        {[&] { c.Delete(pRule); }, [&] { pRuleOwned.reset(pRule); }, L"Unable to find rule element in vRecords: 1.Q*, 1.Lab",
         [&] { return c.vRuleElems.size(); }},
        {[&] { c.Delete(pGap.get()); }, [] {}, L"Unable to find gap element in vRecords: Gap",
         [&] { return c.vGapElems.size(); }},
        {[&] { c.Delete(pGrid.get()); }, [] {}, L"Unable to find grid element in vRecords: Grid",
         [&] { return c.vGridElems.size(); }},
        {[&] { c.Delete(pArtic.get()); }, [] {}, L"Unable to find articulation in vRecords: Artic",
         [&] { return c.vArtics.size(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.tSecondTime.begin(), k.tSecondTime.end()));
        // Read afresh for each case, because the cases before it have already shrunk vRecords.
        const size_t nRecords = c.vRecords.size(), nList = k.fCount();
        // A deletion must not hand its id back to the counter, or a later element could get the
        // key of a deleted one.
        const uint32_t uNext = c.hdr.Course.uNextRecordId;
        EXPECT_EQ(QLXString(TEXT("(nothing thrown)")), QLXTestThrown(k.fDelete));
        // Taken over between the two deletions: the element has left the lists, and the next call
        // still needs it alive.
        k.fTakeOwnership();
        EXPECT_EQ(nRecords - 1, c.vRecords.size());
        EXPECT_EQ(nList - 1, k.fCount());
        EXPECT_EQ(uNext, c.hdr.Course.uNextRecordId);
        EXPECT_EQ(L"LUMTRAKCourse::Delete()|" + k.tSecondTime, QLXStringToW(QLXTestThrown(k.fDelete)));
        EXPECT_EQ(nRecords - 1, c.vRecords.size());
    }
    // The deleted assignment's grades are gone; the other's stay.
    for (auto* s : {s1, s2})
        EXPECT_NE(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { s->Grade(pQuizOwned->Id()); }));
    // Deleting Quiz removed its grades alone: the 7 set above is still there, and the student
    // without a grade reads 0.
    EXPECT_EQ(7u, s1->Grade(pKeep->Id())->Value());
    EXPECT_EQ(0u, s2->Grade(pKeep->Id())->Value());

    // In vRecords but not in its own list: the second message, and it stays out of vRecords.
    auto* pStray = NewElem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(c, L"Stray");
    // Pushed in directly, past Add(), so vRecords knows the element and vAsgnElems does not.
    c.vRecords.push_back(pStray);
    EXPECT_EQ(QLXString(TEXT("LUMTRAKCourse::Delete()|Unable to find assignment element in vAsgnElems: Stray")),
              QLXTestThrown([&] { c.Delete(pStray); }));
    // The erase from vRecords comes before the search of the second list, so the throw leaves the
    // element in neither, and the test has to free it.
    EXPECT_EQ(c.vRecords.end(), std::find(c.vRecords.begin(), c.vRecords.end(), pStray));
    delete pStray;
}

// Starts from an empty course, then fills it in stages, since the later checks use the tasks and
// elements added by the earlier ones.
TEST(LUMTRAKCourseQuery, LookupsAndEmptiness)
{
    Course c(TEXT("x.lum"));
    // An empty course: every emptiness test holds and nothing is found.
    EXPECT_TRUE(c.IsAsgnRefEmpty());
    EXPECT_TRUE(c.IsCurrRefEmpty());
    EXPECT_TRUE(c.IsGridRefEmpty());
    EXPECT_TRUE(c.IsArticEmpty());
    EXPECT_TRUE(c.IsGapRefEmpty(true));
    EXPECT_TRUE(c.IsGapRefEmpty(false));
    EXPECT_TRUE(c.IsAsgnCrossWalkEmpty(true));
    EXPECT_TRUE(c.IsAsgnCrossWalkEmpty(false));
    EXPECT_FALSE(c.HasGapElems());
    EXPECT_FALSE(c.HasGridElems());
    EXPECT_TRUE(c.IsHeadingEmpty());
    EXPECT_EQ(nullptr, c.FindAsgnElem(L"Quiz"));
    // The cast selects the overload that takes an element; a bare nullptr would not say which one
    // is meant. A null element finds nothing rather than failing.
    EXPECT_EQ(nullptr, c.FindAsgnElem(static_cast<const LUMTRAKAsgnElem*>(nullptr)));
    EXPECT_EQ(nullptr, c.FindRuleElem(0, L"", 0, L""));
    EXPECT_EQ(0u, c.GridLevelMax(nullptr));

    LUMTRAKTask* t = AddTask(c, L"T0");
    AddTask(c, L"T1");
    LUMTRAKAsgnElem* pQuiz = AddAsgn(c, L"Quiz");
    LUMTRAKAsgnElem* pQuiz2 = AddAsgn(c, L"QUIZ");
    LUMTRAKAsgnElem* pLab = AddAsgn(c, L"Lab");
    EXPECT_EQ(pQuiz, c.FindAsgnElem(L"quiz")) << "the first match in list order";
    EXPECT_EQ(pLab, c.FindAsgnElem(L"LAB"));
    // Case is ignored but the whole text must agree: "La" does not find "Lab".
    EXPECT_EQ(nullptr, c.FindAsgnElem(L"La"));
    // Looking up by element compares text, not the pointer: "QUIZ" yields the earlier "Quiz",
    // although QUIZ itself is in the list.
    EXPECT_EQ(pQuiz, c.FindAsgnElem(pQuiz2));
    {
        Course other(TEXT("y.lum"));
        LUMTRAKAsgnElem* pElsewhere = AddAsgn(other, L"lab");
        // For the same reason an element of another course finds its namesake here.
        EXPECT_EQ(pLab, c.FindAsgnElem(pElsewhere));
    }

    auto rule = [&](uint32_t uType, const wchar_t* pExpr, uint32_t uCatType, const wchar_t* pCat) {
        auto* p = AddElem<LUMTRAKRuleElem>(c, pExpr);
        p->d.uType = uType;
        p->d.uCatType = uCatType;
        p->d.tCatExpr.Set(pCat);
        return p;
    };
    // The other three rules each differ from this one in a single part: the type, the category
    // type or the category text. A lookup that ignored one part would return the wrong rule.
    LUMTRAKRuleElem* r0 = rule(1, L"Quiz", 1, L"Lab");
    LUMTRAKRuleElem* r1 = rule(2, L"Quiz", 1, L"Lab");
    LUMTRAKRuleElem* r2 = rule(1, L"Quiz", 0, L"Lab");
    LUMTRAKRuleElem* r3 = rule(1, L"Quiz", 1, L"");
    struct Find {
        uint32_t uType;
        const wchar_t* pExpr;
        uint32_t uCatType;
        const wchar_t* pCat;
        LUMTRAKRuleElem* pExpected;
    };
    // The four parts must all agree, the texts without regard to case. An empty category text is
    // no wildcard: it finds r3, not r0, which comes first in the list.
    const Find finds[] = {
        {1, L"QUIZ", 1, L"lab", r0}, {2, L"quiz", 1, L"LAB", r1}, {1, L"Quiz", 0, L"Lab", r2},
        {1, L"Quiz", 1, L"", r3},    {1, L"Qui", 1, L"Lab", nullptr}, {3, L"Quiz", 1, L"Lab", nullptr},
        {1, L"Quiz", 2, L"Lab", nullptr}, {1, L"Quiz", 1, L"Labs", nullptr},
    };
    for (const auto& f : finds)
        EXPECT_EQ(f.pExpected, c.FindRuleElem(f.uType, f.pExpr, f.uCatType, f.pCat))
            << f.uType << " " << f.uCatType;

    auto grid = [&](const wchar_t* pText, uint32_t uLevel, Level e = Item) {
        auto* p = AddElem<LUMTRAKGridElem>(c, pText, e);
        // Two sorts of level meet here: e is the place in the outline, uLevel the mastery level
        // whose maximum GridLevelMax returns.
        p->d.iMasteryLevel = uLevel;
        return p;
    };
    // Against this element, "Weld" with 2 and "WELD" with 5 count; the 9 belongs to a heading and
    // the 7 to another text, so the maximum is 5.
    LUMTRAKGridElem* g = grid(L"Weld", 2);
    grid(L"WELD", 5);
    grid(L"Weld", 9, Heading);
    grid(L"Grind", 7);
    EXPECT_EQ(5u, c.GridLevelMax(g)) << "equal text and level only";
    {
        Course other(TEXT("y.lum"));
        auto* p = AddElem<LUMTRAKGridElem>(other, L"Saw");
        // No element of this course has the text "Saw", so the result is 0, as it is for a null
        // element.
        EXPECT_EQ(0u, c.GridLevelMax(p));
    }
    AddElem<LUMTRAKGapElem>(c, L"Gap");
    AddElem<LUMTRAKCurrElem>(c, L"Curr");
    AddElem<LUMTRAKArtic>(c, L"Artic");
    EXPECT_TRUE(c.HasGapElems());
    EXPECT_TRUE(c.HasGridElems());

    // One value at a time: only the test of its own kind turns false.
    struct Kind {
        const char* pName;
        std::function<void(uint32_t)> fSet;
        std::function<bool()> fEmpty;
    };
    // The elements are reached by list position: vGridElems[3] is "Grind", the fourth grid element
    // added above. Changing the order of the additions changes which element a case sets.
    const Kind kinds[] = {
        {"asgn", [&](uint32_t v) { pLab->AsgnRef(t->Id())->ValueSet(v); }, [&] { return c.IsAsgnRefEmpty(); }},
        {"curr", [&](uint32_t v) { c.vCurrElems[0]->CurrRef(t->Id())->ValueSet(v); }, [&] { return c.IsCurrRefEmpty(); }},
        {"grid", [&](uint32_t v) { c.vGridElems[3]->GridRef(t->Id())->ValueSet(v); }, [&] { return c.IsGridRefEmpty(); }},
        {"artic", [&](uint32_t v) { c.vArtics[0]->Assess(t->Id())->ValueSet(v); }, [&] { return c.IsArticEmpty(); }},
        {"gap", [&](uint32_t v) { c.vGapElems[0]->GapRef(t->Id())->ValueSet(v); }, [&] { return c.IsGapRefEmpty(false); }},
        {"asgn cross-walk", [&](uint32_t v) { pQuiz2->AsgnRef(t->Id())->ValueSet(v); },
         [&] { return c.IsAsgnCrossWalkEmpty(false); }},
    };
    // Each turn first finds every kind empty, which also shows that the turn before left nothing
    // behind, then sets a value and clears it again.
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.pName);
        for (const auto& o : kinds)
            EXPECT_TRUE(o.fEmpty()) << o.pName;
        k.fSet(3);
        EXPECT_FALSE(k.fEmpty());
        // A value of 0 with only the modified bit left still counts as empty.
        k.fSet(0);
        EXPECT_TRUE(k.fEmpty());
    }
    // From the task list: whether there are tasks, whatever the elements hold.
    EXPECT_FALSE(c.IsGapRefEmpty(true));
    EXPECT_FALSE(c.IsAsgnCrossWalkEmpty(true));

    // A single nonzero byte in the reserved area makes the heading count as filled, so the test
    // looks beyond the named fields.
    c.heading.byReserved[507] = 1;
    EXPECT_FALSE(c.IsHeadingEmpty());
}

// An item gets bit 2 (value 4) for a task when its text, the heading above and the category above
// agree, ignoring case. A heading or category without children ends the current one and opens
// none, so items after it stand outside.
TEST(LUMTRAKCourseQuery, IdentityCrossWalkMatchesTheOutline)
{
    Course c(TEXT("x.lum"));
    // Tasks: 0 Safety / 1 Welds / 2 Tack a joint, 3 Grind, 4 Bead, 5 Notes
    // (heading without children) / 6 Sweep (no heading above), 7 Other
    // (category without children) / 8 Bevel.
    AddTask(c, L"Safety", Category);
    AddTask(c, L"Welds", Heading);
    AddTask(c, L"Tack a joint");
    AddTask(c, L"Grind");
    AddTask(c, L"Bead");
    AddTask(c, L"Notes", Heading, true);
    AddTask(c, L"Sweep");
    AddTask(c, L"Other", Category, true);
    AddTask(c, L"Bevel");

    // Elements before the first considered: a perfect outline that must stay untouched.
    AddElem<LUMTRAKCurrElem>(c, L"Safety", Category);
    AddElem<LUMTRAKCurrElem>(c, L"Welds", Heading);
    AddElem<LUMTRAKCurrElem>(c, L"Tack a joint");
    // This is 3, a position in vCurrElems and not a record id. The numbers in the remarks below
    // are such positions.
    const size_t iFirst = c.vCurrElems.size();
    AddElem<LUMTRAKCurrElem>(c, L"TACK A JOINT");           // 3: no category or heading above
    AddElem<LUMTRAKCurrElem>(c, L"SAFETY", Category);       // 4
    AddElem<LUMTRAKCurrElem>(c, L"welds", Heading);         // 5
    AddElem<LUMTRAKCurrElem>(c, L"tack a joint");           // 6: matches task 2
    AddElem<LUMTRAKCurrElem>(c, L"Grind");                  // 7: matches task 3, which holds 1
    AddElem<LUMTRAKCurrElem>(c, L"Bead");                   // 8: matches task 4, which holds 4
    AddElem<LUMTRAKCurrElem>(c, L"Sweep");                  // 9: task 6 has no heading
    AddElem<LUMTRAKCurrElem>(c, L"Notes", Heading, true);   // 10: ends the heading
    AddElem<LUMTRAKCurrElem>(c, L"Grind");                  // 11: no heading above
    AddElem<LUMTRAKCurrElem>(c, L"Sweep");                  // 12: neither has a heading: no match
    AddElem<LUMTRAKCurrElem>(c, L"Cutting", Heading);       // 13
    AddElem<LUMTRAKCurrElem>(c, L"Tack a joint");           // 14: another heading
    AddElem<LUMTRAKCurrElem>(c, L"Safety", Category, true); // 15: ends the category
    AddElem<LUMTRAKCurrElem>(c, L"Welds", Heading);         // 16
    AddElem<LUMTRAKCurrElem>(c, L"Tack a joint");           // 17: no category above
    AddElem<LUMTRAKCurrElem>(c, L"Bevel");                  // 18: neither has a category or heading
    // The raw setter leaves the modified bit (0x80) off, so in the result that bit shows which
    // values the call changed.
    c.vCurrElems[7]->CurrRef(c.vTasks[3]->Id())->ValueSetRaw(1);
    c.vCurrElems[8]->CurrRef(c.vTasks[4]->Id())->ValueSetRaw(4);

    // Flattens the references row by row: the value of element e for task t is at e * 9 + t.
    // Comparing the whole vector also catches a reference set where none belongs.
    auto values = [&] {
        std::vector<uint32_t> v;
        for (auto* e : c.vCurrElems)
            for (auto* t : c.vTasks)
                v.push_back(e->CurrRef(t->Id())->ValueRaw());
        return v;
    };
    const std::vector<uint32_t> vBefore = values();
    {
        // Nothing from the end on: every value stays, the window still opens and closes.
        ProgressLog log;
        c.CreateIdentityCrossWalk(c.vCurrElems.size());
        EXPECT_EQ(vBefore, values());
        // One title, nine steps and one close. The steps count tasks, not elements, so they appear
        // even though no element is considered.
        ASSERT_EQ(11u, log.v.size());
        EXPECT_EQ(L"title Merge Tasks as Framework References ...", log.v[0]);
        EXPECT_EQ(L"0/9 Safety", log.v[1]);
        EXPECT_EQ(L"8/9 Bevel", log.v[9]);
        EXPECT_EQ(L"close", log.v[10]);
    }

    c.CreateIdentityCrossWalk(iFirst);
    std::vector<uint32_t> vExpected = vBefore;
    const size_t n = c.vTasks.size();
    // With nine tasks to a row, the two changes are at 6 * 9 + 2 = 56 and 7 * 9 + 3 = 66. There 0
    // becomes 0x04 + 0x80 = 0x84, and 1 becomes 0x01 + 0x04 + 0x80 = 0x85.
    vExpected[6 * n + 2] = 0x84; // bit 2 added, marked modified
    vExpected[7 * n + 3] = 0x85; // added to the value already there
    // 8, 4 keeps its 4 without the modified bit: the value did not change.
    EXPECT_EQ(vExpected, values());

    // A missing reference fails and still closes the window.
    Course k(TEXT("y.lum"));
    AddTask(k, L"Safety", Category);
    AddTask(k, L"Welds", Heading);
    AddTask(k, L"Tack a joint");
    AddElem<LUMTRAKCurrElem>(k, L"Safety", Category);
    AddElem<LUMTRAKCurrElem>(k, L"Welds", Heading);
    LUMTRAKCurrElem::Data data = k.vCurrElems[1]->d;
    // The copy starts from the heading "Welds", so its record id and heading flag are cleared to
    // make it an item of its own.
    data.uRecordId = 0;
    data.bIsHeading = 0;
    data.tDescription.Set(L"Tack a joint");
    // Built without RefInit, the item has no reference for the task. It still matches "Tack a
    // joint" under Safety and Welds, so the cross-walk asks for a reference that is not there.
    k.Add(new LUMTRAKCurrElem(k, data, nullptr, 0));
    ProgressLog log;
    ExpectFatal([&] { k.CreateIdentityCrossWalk(0); }, TEXT("LUMTRAKCourse::CreateIdentityCrossWalk2()"), TEXT("pRef==NULL"));
    EXPECT_EQ(L"close", log.v.back());
}

TEST(LUMTRAKCourseQuery, CompareHeaderWithoutReportFillsTheErrorList)
{
    Course a(TEXT("a.lum")), b(TEXT("b.lum"));
    a.hdr.Course.tLegend.Set(L"one");
    b.hdr.Course.tLegend.Set(L"two");
    b.hdr.Course.eMiscFlags = 3;
    ErrorList list;
    EXPECT_FALSE(a.CompareHeader(L"A", L"B", b, nullptr));
    const std::vector<std::wstring> expected = {
        L"Error,\"A\",\"B\",\"Course\",\"Course.tLegend\",\"'one'!='two'\"",
        L"Error,\"A\",\"B\",\"Course\",\"Course.eMiscFlags\",\"'0'!='3'\"",
    };
    EXPECT_EQ(expected, list.v);
    list.v.clear();
    // A course compared with itself returns true and writes nothing.
    EXPECT_TRUE(a.CompareHeader(L"A", L"B", a, nullptr));
    EXPECT_TRUE(list.v.empty());
}

TEST(LUMTRAKCourseQuery, DumpArticParentsWritesOneLinePerElement)
{
    QLXTestTempDir d;
    // The dump writes artic.txt into the current directory, so the test moves the process into its
    // temporary folder and remembers where it was.
    const QLXString tKeep = QLXWinFile::CurrentDirectoryGet();
    QLXWinFile::CurrentDirectorySet(d.Path().c_str());
    Course c(TEXT("x.lum"));
    LUMTRAKArtic* pTop = AddElem<LUMTRAKArtic>(c, L"C1", Category);
    pTop->d.bIsUpper = 1;
    pTop->d.tDescription.Set(L"Welding");
    LUMTRAKArtic* pHeading = AddElem<LUMTRAKArtic>(c, L"P1", Heading);
    LUMTRAKArtic* pItem = AddElem<LUMTRAKArtic>(c, L"M1");
    Course other(TEXT("y.lum"));
    LUMTRAKArtic* pStranger = AddElem<LUMTRAKArtic>(other, L"S");
    // The parents are set by hand. The dump looks a parent up in the course's own list to print
    // its index, so the element of the other course comes out as a bad pointer.
    pHeading->pParent = pTop;
    pItem->pParent = pStranger;
    // QLXTestThrown catches what the dump may throw, so the next line restores the directory in
    // either case. Windows does not remove a folder that is a process's current directory, so this
    // must happen before d ends.
    EXPECT_EQ(QLXString(TEXT("(nothing thrown)")), QLXTestThrown([&] { c.DumpArticParents(); }));
    QLXWinFile::CurrentDirectorySet(tKeep.c_str());

    const std::string t = QLXTestReadFile(d / TEXT("artic.txt"));
    // Must stop the test here: for a shorter file, size() - 2 below would wrap round to a huge
    // length.
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(std::string("\xFF\xFE"), t.substr(0, 2));
    // The file is UTF-16 little endian after its two-byte mark, and wchar_t has two bytes on
    // Windows, so the remaining bytes halved give the characters. They are copied rather than
    // cast, which avoids relying on the alignment of the byte string.
    std::wstring w((t.size() - 2) / 2, L'\0');
    std::memcpy(w.data(), t.data() + 2, w.size() * 2);
    EXPECT_EQ(L"0 (CH) C1: Welding -> NULL\r\n"
              L"1 (PE) P1: P1 -> 0 C1: Welding\r\n"
              L"2 (MC) M1: M1 -> ? Bad Ptr ?\r\n",
              w);
}

TEST(LUMTRAKCourseQuery, LoadShowsTheWaitCursorAndRestoresIt)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    {
        Course c(tPath);
        AddTask(c, L"T0");
        c.CloseFileHeldOpen();
        c.Save();
    }
    // Static so that the hook's lambda, which captures nothing, can store into it. The cursor is
    // sampled inside a progress step, that is, in the middle of the load.
    static HCURSOR hSeen;
    QLXFileProgressHook h;
    h.pStep = [](int, int, const TCHAR*) { hSeen = ::GetCursor(); };
    const QLXFileProgressHook previous = QLXFileProgressHookSet(&h);
    // System cursors loaded with a null instance are shared, so comparing handles is enough and
    // none of them may be destroyed.
    const HCURSOR hArrow = ::LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR hWait = ::LoadCursor(nullptr, IDC_WAIT);
    // Gives a known cursor to return to; the one shown before the test is put back at its end.
    const HCURSOR hBefore = ::SetCursor(hArrow);

    struct Case {
        const TCHAR* pName;
        bool bFull;
        bool bThrows;
    };
    const Case cases[] = {{TEXT("c.lum"), true, false}, {TEXT("c.lum"), false, false}, {TEXT("missing.lum"), true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bFull);
        // Cleared so that a wait cursor seen in an earlier case cannot pass for one seen in this
        // case.
        hSeen = nullptr;
        Course c(d / k.pName);
        c.ShowProgressSet(true);
        const QLXString tThrown = QLXTestThrown([&] { c.Load(k.bFull, true); });
        EXPECT_EQ(k.bThrows, tThrown != QLXString(TEXT("(nothing thrown)"))) << tThrown.c_str();
        // The wait cursor is checked just for the full load that succeeds; the other two cases are
        // not required to have made a step. The arrow must be back in all three, also after a
        // throw.
        if (k.bFull && !k.bThrows) {
            EXPECT_EQ(hWait, hSeen);
        }
        EXPECT_EQ(hArrow, ::GetCursor());
    }
    ::SetCursor(hBefore);
    QLXFileProgressHookSet(&previous);
}

TEST(LUMTRAKCourseQuery, LoadClosesItsProgressWindowOnceAtTheEnd)
{
    // Closing the window pumps the program's messages: one closed while
    // records remain, and opened again for the next, would run the user's
    // next command in the middle of the load.  A small file is read ahead
    // whole by the stream below the records.
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("c.lum");
    {
        Course c(tPath);
        for (int i = 0; i < 12; i++)
            AddTask(c, L"Task " + std::to_wstring(i), i % 4 == 0 ? Heading : Item);
        AddStudent(c, L"Ann");
        AddStudent(c, L"Bob");
        c.CloseFileHeldOpen();
        c.Save();
    }
    const uint64_t uSize = QLXWinFile::FileSize(tPath.c_str());
    // Keeps the file small enough for the case described above, in which the stream has read to
    // the end while records are still to be handled.
    ASSERT_LT(uSize, 4096u);
    ProgressLog log;
    Course c(tPath);
    c.ShowProgressSet(true);
    c.Load(true, true);
    ASSERT_EQ(12u, c.vTasks.size());
    ASSERT_GE(log.v.size(), 17u);
    EXPECT_EQ(L"title LUMTRAK File Load ...", log.v.front());
    EXPECT_EQ(L"close", log.v.back());
    EXPECT_EQ(1, std::count(log.v.begin(), log.v.end(), std::wstring(L"close")));
    EXPECT_EQ(1, std::count(log.v.begin(), log.v.end(), std::wstring(L"title LUMTRAK File Load ...")));
    // every step before the last short of the end
    const std::wstring tEnd = L"/" + std::to_wstring(uSize) + L" ";
    // Leaves out the title, the last step and the close: with 17 entries, i runs from 1 to 14. In
    // a file of 3000 bytes, "3000/3000 " in one of these would announce the end too early. Writing
    // i + 2 on the left avoids an unsigned wrap.
    for (size_t i = 1; i + 2 < log.v.size(); i++)
        EXPECT_EQ(std::wstring::npos, log.v[i].find(std::to_wstring(uSize) + tEnd)) << i << " " << log.v[i];
}

// A file cut short, or broken after its header, fails its load: the load's
// progress window is closed once all the same, the file is not held, and the
// course says its content was damaged; a file that does not open is no damage.
TEST(LUMTRAKCourseQuery, AFailedLoadClosesItsWindowAndSaysTheFileIsDamaged)
{
    QLXTestTempDir d;
    const QLXString tPath = d / TEXT("José Peña.lum");
    {
        Course c(tPath);
        for (int i = 0; i < 300; i++)
            AddTask(c, L"Tâche numéro " + std::to_wstring(i) + L" — Ольга Петрова", i % 10 == 0 ? Heading : Item);
        AddStudent(c, L"王芳");
        c.CloseFileHeldOpen();
        c.Save();
    }
    const std::string tWhole = QLXTestReadFile(tPath);
    // Half of more than 2000 bytes is over 1000, so the cut to 900 bytes is a different and
    // shorter case than the cut to half.
    ASSERT_GT(tWhole.size(), 2000u);
    struct Case {
        const char* pName;
        std::string tBytes;  // what the file holds; empty: no file
        bool bDamaged;
    };
    std::string tFlipped = tWhole;
    // XOR with a nonzero value changes every byte of the second half while the length stays right,
    // so this load cannot fail for a short file.
    for (size_t i = tFlipped.size() / 2; i < tFlipped.size(); i++)
        tFlipped[i] = static_cast<char>(tFlipped[i] ^ 0x5A);
    const Case cases[] = {
        {"cut to 900 bytes", tWhole.substr(0, 900), true},
        {"cut to half", tWhole.substr(0, tWhole.size() / 2), true},
        {"second half scrambled", tFlipped, true},
        {"no file", std::string(), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        // The cases share one file name, so the file of the case before is removed first;
        // otherwise "no file" would find one.
        const QLXString tCase = d / TEXT("case.lum");
        ::DeleteFile(tCase.c_str());
        if (!k.tBytes.empty())
            QLXTestWriteFile(tCase, k.tBytes);
        ProgressLog log;
        Course c(tCase);
        c.ShowProgressSet(true);
        const QLXString tThrown = QLXTestThrown([&] { c.Load(true, false); });
        EXPECT_NE(QLXString(TEXT("(nothing thrown)")), tThrown);
        EXPECT_EQ(k.bDamaged, c.LoadDamaged()) << QLXTestNarrow(tThrown);
        const auto iShown = std::count(log.v.begin(), log.v.end(), std::wstring(L"title LUMTRAK File Load ..."));
        // Holds whether or not a window was shown, which leaves the missing file free to fail
        // before opening one. The damaged files must have shown exactly one.
        EXPECT_EQ(iShown, std::count(log.v.begin(), log.v.end(), std::wstring(L"close")));
        if (k.bDamaged) {
            EXPECT_EQ(1, iShown);
            // Nothing holds the file: it can be replaced at once.
            EXPECT_TRUE(::DeleteFile(tCase.c_str())) << ::GetLastError();
        }
    }
    // A sound load after a failed one says nothing of damage.
    Course c(tPath);
    c.ShowProgressSet(false);
    c.Load(true, true);
    EXPECT_FALSE(c.LoadDamaged());
}

// A heading is marked when it may have children but no item follows it before the next heading.
// "With items" has one, the closed heading may have none, and categories stay unmarked even when
// empty.
TEST(LUMTRAKCourse, MarkEmptyHeadingsAssessable)
{
    Course c(TEXT("m.lum"));
    LUMTRAKTask* cat = AddTask(c, L"Topic", Category);
    LUMTRAKTask* full = AddTask(c, L"With items", Heading);
    AddTask(c, L"item", Item);
    LUMTRAKTask* empty = AddTask(c, L"Empty", Heading);
    LUMTRAKTask* closed = AddTask(c, L"Empty, no children", Heading, true);
    LUMTRAKTask* emptyCat = AddTask(c, L"Empty topic", Category);
    c.MarkEmptyHeadingsAssessable();
    const struct {
        const LUMTRAKTask* p;
        uint8_t bAssess;
    } k[] = {{cat, 0}, {full, 0}, {empty, 1}, {closed, 0}, {emptyCat, 0}};
    for (const auto& r : k) {
        SCOPED_TRACE(r.p->Description());
        EXPECT_EQ(r.bAssess, r.p->d.bAssessHeading);
    }
    // No task may be left with a parent link after the call.
    for (const LUMTRAKTask* t : c.vTasks)
        EXPECT_EQ(nullptr, t->pParent);
}

TEST(LUMTRAKCourse, TaskFromCurrElem)
{
    const struct {
        Level e;
        bool bModified, bNoChildren;
    } k[] = {{Item, false, false}, {Heading, true, false}, {Category, false, true}, {Item, true, true}};
    Course c(TEXT("t.lum"));
    for (const auto& r : k) {
        SCOPED_TRACE(static_cast<int>(r.e));
        // Made with NewElem, so the element is in no list and the test owns it.
        std::unique_ptr<LUMTRAKCurrElem> e(NewElem<LUMTRAKCurrElem>(c, L"Weld a joint", r.e, r.bNoChildren));
        e->d.bIsModified = r.bModified;
        e->d.tSourceId.Set(L"SRC.1");
        e->d.tSubject.Set(L"not carried");
        // Asking for the number uses it up: if this call returns 5, the new task gets 6.
        const uint32_t uNext = c.NextRecordId() + 1;
        // The new task is not added to the course, so the caller owns it.
        std::unique_ptr<LUMTRAKTask> t(c.TaskFromCurrElem(*e));
        EXPECT_EQ(uNext, t->Id());
        EXPECT_EQ(r.e != Item, t->IsHeading());
        EXPECT_EQ(r.e == Category, t->IsCategory());
        EXPECT_EQ(r.bModified ? 1 : 0, t->d.bIsModified);
        EXPECT_EQ(r.bNoChildren, t->NoChildren());
        EXPECT_EQ(L"Weld a joint", t->Description());
        EXPECT_EQ(L"SRC.1", t->d.tSourceId.Get());
        EXPECT_TRUE(t->d.tSubject.IsEmpty());
        // Id() is new from the counter, while the record id stays 0.
        EXPECT_EQ(0u, t->RecordId());
    }
}

TEST(LUMTRAKCourse, ArticFromTask)
{
    // The expected id is the file name without folder and last extension, a dot, and the task's
    // number; the dot is left out when either side is empty. "weld.2024.lum" with "1.2" gives
    // "weld.2024.1.2". In the last row the text outgrows the field and is cut, so ".12" ends as
    // ".1".
    const struct {
        const wchar_t* pPath;
        const wchar_t* pNumber;
        Level e;
        const wchar_t* pId;
    } k[] = {
        {L"C:\\courses\\weld.2024.lum", L"1.2", Item, L"weld.2024.1.2"},
        {L"weld.lum", L"", Heading, L"weld"},
        {L"", L"3", Category, L"3"},
        {L"", L"", Item, L""},
        {L"C:\\c\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.lum", L"12", Item, L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.1"},
    };
    Course target(TEXT("target.lum"));
    for (const auto& r : k) {
        SCOPED_TRACE(r.pPath);
        // The course needs just the path here, as the id is built from its text; an empty path is
        // allowed too.
        Course c(QLXStringFromW(r.pPath));
        c.hdr.Course.tInstructor.Set(L"Pat Welder");
        c.hdr.Course.tFacility.Set(L"North Campus Technical Center Annex");
        LUMTRAKTask* t = AddTask(c, L"Weld a joint", r.e);
        t->NumberTextSet(r.pNumber);
        t->d.bIsModified = 1;
        std::unique_ptr<LUMTRAKArtic> a(c.ArticFromTask(target, *t));
        EXPECT_EQ(r.pId, a->d.tId.Get());
        EXPECT_EQ(r.pId, a->d.tSourceId.Get());
        EXPECT_EQ(L"Weld a joint", a->d.tDescription.Get());
        EXPECT_EQ(L"Pat Welder", a->d.tInstitution.Get());
        // The prefix is the facility cut to 32 characters. The name has 35, so it ends in "Center
        // An".
        EXPECT_EQ(std::wstring(L"North Campus Technical Center Annex").substr(0, 32), a->d.tIdPrefix.Get());
        EXPECT_EQ(r.e != Item, a->IsHeading());
        EXPECT_EQ(r.e == Category, a->IsCategory());
        EXPECT_EQ(1, a->d.bIsModified);
    }
}

} // namespace LUMTRAKCourseQueryTestFile
