// Merging another course's elements and values into a course, and inserting
// elements before others.
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include <memory>
#include <set>
#include <tuple>
#include <type_traits>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "tests/support/QLXTestSupport.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKCourseMergeTestFile {

namespace {

// A course for one test. Records added to it belong to it, and Prune in the destructor frees them,
// so the tests never delete what they have passed to Add.
struct Course : LUMTRAKCourse {
    Course() : LUMTRAKCourse(TEXT("merge.lum")) { ShowProgressSet(false); }
    ~Course() override { Prune(); }
};

// Outline lines: "C:" category, "CN:" category without children, "H:"
// heading, "HN:" heading without children, anything else an item.
struct Line {
    std::wstring tText;
    // A category is also a heading: Parse sets bHeading for each of the four prefixes, and Format
    // looks at bHeading first.
    bool bCategory = false;
    bool bHeading = false;
    bool bNoChildren = false;
};

// Splits off the prefix if the text starts with one; searching backwards from position 0 can match
// only there. "HN:Note" becomes the text "Note" with bHeading and bNoChildren set and bCategory
// clear.
Line Parse(const std::wstring& t)
{
    for (const auto& [pPrefix, bCategory, bNoChildren] :
         {std::tuple{L"CN:", true, true}, {L"C:", true, false}, {L"HN:", false, true}, {L"H:", false, false}}) {
        std::wstring tPrefix(pPrefix);
        if (t.rfind(tPrefix, 0) == 0)
            return {t.substr(tPrefix.size()), bCategory, true, bNoChildren};
    }
    return {t};
}

// Reverses Parse, so an outline read back from a course can be compared with the notation the
// tests are written in. The flags of an item are not shown.
std::wstring Format(const Line& r)
{
    if (!r.bHeading)
        return r.tText;
    return std::wstring(r.bCategory ? L"C" : L"H") + (r.bNoChildren ? L"N:" : L":") + r.tText;
}

// Appends tasks in the order given. The order carries the hierarchy: an item belongs to the
// heading before it, and a heading to the category before it. Each task takes the next id from the
// course, unlike the elements of NewElem, which may arrive with id 0.
void Tasks(LUMTRAKCourse& c, std::initializer_list<const wchar_t*> vLines)
{
    for (const wchar_t* p : vLines) {
        Line r = Parse(p);
        auto d = std::make_unique<LUMTRAKTask::Data>();
        // Fields not set below have to be zero, since make_unique alone would not promise that for
        // a type with its own constructor.
        std::memset(d.get(), 0, sizeof(*d));
        d->tDescription.Set(r.tText);
        d->bHeading = r.bHeading;
        d->bIsCategory = r.bCategory;
        d->bNoChildren = r.bNoChildren;
        c.Add(new LUMTRAKTask(c.NextRecordId(), *d));
    }
}

// A standards, assignment or rule element from one outline line.
template <class E, class D = std::remove_reference_t<decltype(std::declval<E&>().d)>>
E* NewElem(LUMTRAKCourse& c, const std::wstring& tLine, uint32_t uRecordId = 0)
{
    // The element types have different Data structs, so each requires test below compiles an
    // assignment only where the field exists. That lets one template serve curriculum, grid, gap,
    // articulation, assignment and rule elements.
    Line r = Parse(tLine);
    auto d = std::make_unique<D>();
    std::memset(d.get(), 0, sizeof(D));
    if constexpr (requires { d->tDescription; })
        d->tDescription.Set(r.tText);
    if constexpr (requires { d->bIsHeading; }) {
        d->bIsHeading = r.bHeading;
        d->bIsCategory = r.bCategory;
    }
    if constexpr (requires { d->bNoChildren; })
        d->bNoChildren = r.bNoChildren;
    if constexpr (requires { d->tExpr; })
        d->tExpr.Set(r.tText);
    // Merging pairs assignments by tId, so the text serves as both id and description here. A test
    // that needs them to differ changes tId afterwards.
    if constexpr (std::is_same_v<E, LUMTRAKAsgnElem>)
        d->tId.Set(r.tText);
    // With 0 the course gives the element an id when it joins; another value is kept as the
    // element's own id.
    d->uRecordId = uRecordId;
    auto* p = new E(c, *d, nullptr, 0);
    // Prepares the element's values for the course. Tests that set values therefore add the tasks
    // first and the elements after them. The caller owns the result until it is added or inserted.
    p->RefInit(c);
    return p;
}

template <class E>
void Elems(LUMTRAKCourse& c, std::initializer_list<const wchar_t*> vLines)
{
    for (const wchar_t* p : vLines)
        c.Add(NewElem<E>(c, p));
}

// Writes a list as one line in the notation of Parse, with a space between elements, such as
// "C:Math H:Add Sum". An empty list gives an empty string. Comparing this line checks order, level
// and text at once.
template <class E>
std::wstring Outline(const std::vector<E*>& v)
{
    std::wstring t;
    for (const E* p : v) {
        if (!t.empty())
            t += L' ';
        t += Format({p->d.tDescription.Get(), p->d.bIsCategory != 0, p->d.bIsHeading != 0, p->d.bNoChildren != 0});
    }
    return t;
}

// Returns the list itself and not a copy, because the insertion test fills and resets it directly.
// A type other than the curriculum and grid elements gets the gap list.
template <class E>
std::vector<E*>& ListOf(LUMTRAKCourse& c)
{
    if constexpr (std::is_same_v<E, LUMTRAKCurrElem>)
        return c.vCurrElems;
    else if constexpr (std::is_same_v<E, LUMTRAKGridElem>)
        return c.vGridElems;
    else
        return c.vGapElems;
}

// Every record id of the course is different from every other.
void ExpectIdsUnique(const LUMTRAKCourse& c)
{
    std::set<uint32_t> s;
    for (const LUMTRAKRecord* p : c.vRecords) {
        // An id of 0 stands for a record that was not given one yet, so it may not appear on a
        // record that has joined the course.
        EXPECT_NE(0u, p->RecordId());
        EXPECT_TRUE(s.insert(p->RecordId()).second) << "duplicate id " << p->RecordId();
    }
}

// A course of every kind with values, the same each time it is built.
void Fill(LUMTRAKCourse& c)
{
    // Nine tasks, with headings or categories at the indexes 0, 1, 4, 6 and 7 and items at 2, 3, 5
    // and 8. They come first because the student, the elements, the segments and the training plan
    // are all initialised against the course's tasks.
    Tasks(c, {L"C:Weld", L"H:Arc", L"Strike", L"Bead", L"H:Gas", L"Cut", L"C:Safety", L"H:Gear", L"Mask"});
    // The lambda is called on the spot to supply a zeroed Data with only the id set, as an
    // argument of the constructor.
    c.Add(new LUMTRAKStudent(c, [] {
        LUMTRAKStudent::Data d;
        std::memset(&d, 0, sizeof(d));
        d.tId.Set(L"S1");
        return d;
    }(), nullptr, 0));
    c.vStudents.back()->AssessInit(c);
    Elems<LUMTRAKCurrElem>(c, {L"C:Math", L"H:Add", L"Sum", L"Carry", L"C:Art", L"H:Draw", L"Line"});
    Elems<LUMTRAKGridElem>(c, {L"C:Level", L"H:One", L"Basic"});
    Elems<LUMTRAKGapElem>(c, {L"CN:Core", L"C:Math", L"H:Add", L"Sum", L"HN:Note", L"H:Sub", L"Take"});
    Elems<LUMTRAKArtic>(c, {L"C:College", L"H:Course", L"Unit"});
    // Grades are keyed by the record id an assignment is given before it joins.
    c.Add(NewElem<LUMTRAKAsgnElem>(c, L"Quiz", 900));
    c.Add(NewElem<LUMTRAKAsgnElem>(c, L"Test", 901));
    Elems<LUMTRAKRuleElem>(c, {L"Quiz"});
    for (const wchar_t* p : {L"Fall", L"Spring"}) {
        LUMTRAKSeg::Data d;
        std::memset(&d, 0, sizeof(d));
        d.tName.Set(p);
        auto* s = new LUMTRAKSeg(c, d, nullptr, 0);
        s->AssessInit(c);
        c.Add(s);
    }
    LUMTRAKTrain::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(L"Plan");
    auto* t = new LUMTRAKTrain(c, d, nullptr, 0);
    t->AssessInit(c);
    t->tPreamble = L"Before";
    c.Add(t);
    // Values are reached by task id, not by index, so k is the key and i only picks the element
    // and the number. The curriculum and gap lists both have seven elements, which is what makes i
    // % 7 a valid index.
    for (size_t i = 0; i < c.vTasks.size(); i++) {
        uint32_t k = c.vTasks[i]->Id();
        uint32_t v = static_cast<uint32_t>(i);
        // Gives 1, 2 or 3 and never 0, so each task has one curriculum value that a merge must
        // carry. Task 8, for example, puts 1 + 8 % 3 = 3 on element 1.
        c.vCurrElems[i % 7]->CurrRef(k)->ValueSetRaw(1 + v % 3);
        // Gap and grid values pair items only.
        if (!c.vTasks[i]->IsHeading()) {
            c.vGridElems[2]->GridRef(k)->ValueSetRaw(v % 4);
            // Bit 0x80 is the mark of a changed value, set here from the start: task 5 stores
            // 0x85, which reads as 5 through Value.
            c.vGapElems[i % 7]->GapRef(k)->ValueSetRaw(0x80 | v);
        }
        c.vArtics[2]->Assess(k)->ValueSetRaw(v % 2);
        // Bit 0x40000000 marks a weight made by a rule. Tasks 0, 3 and 6 get it, so task 3 stores
        // 75 as 0x4000004B, while task 2 stores a plain 50. The merge into an empty course relies
        // on this mixture.
        c.vAsgnElems[0]->AsgnRef(k)->ValueSetRaw(v * 25 | (v % 3 == 0 ? 0x40000000u : 0u));
        c.vRuleElems[0]->RuleRef(k)->ValueSetRaw(v * 10);
        c.vSegs[i % 2]->Assess(k)->ValueSetRaw(1);
        c.vTrains[0]->Assess(k)->ValueSetRaw(v % 2);
    }
}

// Every raw value of the course, in list and task order.
std::vector<uint32_t> Values(const LUMTRAKCourse& c, bool bRaw = true)
{
    std::vector<uint32_t> v;
    // Raw words include the flag bits; Value leaves them out. The second form lets a merged word,
    // which carries the changed mark, be compared with its source.
    auto word = [bRaw](const auto* p) { return bRaw ? p->ValueRaw() : p->Value(); };
    auto each = [&](const auto& vList) {
        // Reads element by element and task by task, so the same index in two results means the
        // same pair only if both courses have equal lists. The result of Find is used directly, so
        // each element needs a value for each task of the course.
        for (const auto* p : vList)
            for (const LUMTRAKTask* t : c.vTasks)
                v.push_back(word(p->Find(t->Id())));
    };
    each(c.vCurrElems);
    each(c.vGridElems);
    each(c.vGapElems);
    each(c.vArtics);
    each(c.vAsgnElems);
    each(c.vRuleElems);
    for (const LUMTRAKSeg* p : c.vSegs)
        for (const LUMTRAKTask* t : c.vTasks)
            v.push_back(word(p->Assess(t->Id())));
    for (const LUMTRAKTrain* p : c.vTrains)
        for (const LUMTRAKTask* t : c.vTasks)
            v.push_back(word(p->Assess(t->Id())));
    return v;
}

// Runs the merges in the order whose progress titles the twin test expects. Assignments have to be
// merged before their references, because MergeAsgnCrossWalk does not create an assignment it
// can't find but reports it in the error list. The false for the gap merge takes the source's gap
// elements, not its tasks.
void MergeAll(LUMTRAKCourse& rDest, LUMTRAKCourse& rSource)
{
    rDest.MergeCurrCrossWalk(rSource, true);
    rDest.MergeAsgnElems(rSource);
    rDest.MergeAsgnCrossWalk(rSource);
    rDest.MergeGapCrossWalk(rSource, false);
    rDest.MergeGridCrossWalk(rSource);
    rDest.MergeSegs(rSource);
    rDest.MergeTrains(rSource);
    rDest.MergeArtics(rSource);
}

// The error list and the progress titles of one merge.
struct Captured {
    Captured()
    {
        // The hooks are lambdas without captures and can reach the object only through this static
        // pointer, so only one Captured may exist at a time.
        p = this;
        QLXFileLogErrHook h;
        h.pTitle = [](const TCHAR* t) { p->vTitles.push_back(QLXStringToW(t)); };
        h.pLine = [](const TCHAR* t) { p->vLines.push_back(QLXStringToW(t)); };
        h.pWriteEnable = [](bool b) { p->bWrite = b; };
        h.pDone = [] { p->iDone++; };
        oldErr = QLXFileLogErrHookSet(&h);
        QLXFileProgressHook g;
        g.pShow = [](const TCHAR* t, bool) { p->vProgress.push_back(QLXStringToW(t)); };
        // Counts one up for each nesting and one down for each end, and returns the new depth. A
        // merge that closes what it opened leaves 0.
        g.pNest = [](bool b) { return p->iNest += b ? 1 : -1; };
        oldProgress = QLXFileProgressHookSet(&g);
    }
    ~Captured()
    {
        // The old hooks go back before p is cleared; in the other order a hook that still fired
        // would go through a null pointer.
        QLXFileLogErrHookSet(&oldErr);
        QLXFileProgressHookSet(&oldProgress);
        p = nullptr;
    }
    static inline Captured* p = nullptr;
    QLXFileLogErrHook oldErr;
    QLXFileProgressHook oldProgress;
    std::vector<std::wstring> vTitles, vLines, vProgress;
    bool bWrite = false;
    int iDone = 0;
    int iNest = 0;
};

} // namespace

// Two courses built by the same Fill match in each path and value, so merging one into the other
// has nothing to do. Raw words are compared, which also shows that equal values do not get the
// changed mark.
TEST(LUMTRAKCourseMerge, TwinCourseAddsNothingAndChangesNoValue)
{
    Course a, b;
    Fill(a);
    Fill(b);
    const std::vector<uint32_t> vBefore = Values(a);
    const size_t nRecords = a.vRecords.size();
    // Installed after both courses are filled, so the titles collected come from the merge alone.
    Captured cap;
    MergeAll(a, b);
    EXPECT_EQ(nRecords, a.vRecords.size());
    EXPECT_EQ(vBefore, Values(a));
    EXPECT_TRUE(cap.vLines.empty()) << cap.vLines.size();
    EXPECT_EQ(0, cap.iNest);
    EXPECT_EQ((std::vector<std::wstring>{
                  L"Merge Curriculum Frameworks ...", L"Merge Curriculum References - Destination ...",
                  L"Merge Curriculum References - Merge ...", L"Map Tasks - Walk Master ...", L"Map Tasks 2 ...",
                  L"Map Tasks 2 ...", L"Merge Assignment References ...",
                  L"Merge Rule References ...", L"Merge Gap Analysis ...", L"Merge Gap Analysis References ...",
                  L"Merge Mastery Level Grid ...", L"Merge Mastery Level Grid References ...",
                  L"Merge Segments ...", L"Merge Segment References ...", L"Merge Training Plans ...",
                  L"Merge Training Plan References ...", L"Merge Articulation Items ...",
                  L"Merge Articulation Item References ..."}),
              cap.vProgress);
    ExpectIdsUnique(a);
}

TEST(LUMTRAKCourseMerge, CurriculumValuesAlsoFollowTheDestinationsTaskMapping)
{
    // The two task lists differ only in the item, "Strike" against "Hit". The first pass leaves
    // them unrelated; the second links them by hand.
    for (bool bMapped : {false, true}) {
        Course a, b;
        Tasks(a, {L"C:Weld", L"H:Arc", L"Strike"});
        Tasks(b, {L"C:Weld", L"H:Arc", L"Hit"});
        for (LUMTRAKCourse* c : {static_cast<LUMTRAKCourse*>(&a), static_cast<LUMTRAKCourse*>(&b)})
            Elems<LUMTRAKCurrElem>(*c, {L"C:Math", L"H:Add", L"Sum"});
        b.vCurrElems[2]->CurrRef(b.vTasks[2]->Id())->ValueSetRaw(2);
        b.vCurrElems[1]->CurrRef(b.vTasks[1]->Id())->ValueSetRaw(3);
        // A destination task lists the source tasks mapped to it in vChildren, and this stands in
        // for a mapping made earlier. Without it the source's 2 has nowhere to go and the
        // destination word stays 0; with it the word becomes 0x82, the 2 with the changed mark.
        if (bMapped)
            a.vTasks[2]->vChildren = {b.vTasks[2]};
        a.MergeCurrCrossWalk(b, true);
        // The heading's path matches in both cases; the renamed item only through the mapping.
        EXPECT_EQ(0x83u, a.vCurrElems[1]->CurrRef(a.vTasks[1]->Id())->ValueRaw());
        EXPECT_EQ(bMapped ? 0x82u : 0u, a.vCurrElems[2]->CurrRef(a.vTasks[2]->Id())->ValueRaw());
    }
}

TEST(LUMTRAKCourseMerge, IntoEmptyCourseCopiesWithFreshIdsAndValues)
{
    Course a, b;
    Tasks(a, {L"C:Weld", L"H:Arc", L"Strike", L"Bead", L"H:Gas", L"Cut", L"C:Safety", L"H:Gear", L"Mask"});
    // Raised after the tasks have taken their ids, so records created by the merge can be told
    // from them by an id of at least 500.
    a.hdr.Course.uNextRecordId = 500;
    Fill(b);
    const size_t nTasks = a.vRecords.size();
    Captured cap;
    MergeAll(a, b);
    // Everything but the student and the tasks is new.
    EXPECT_EQ(b.vRecords.size() - 1, a.vRecords.size());
    for (size_t i = nTasks; i < a.vRecords.size(); i++)
        EXPECT_LE(500u, a.vRecords[i]->RecordId());
    ExpectIdsUnique(a);
    EXPECT_EQ(Outline(b.vCurrElems), Outline(a.vCurrElems));
    EXPECT_EQ(Outline(b.vGapElems), Outline(a.vGapElems));
    EXPECT_EQ(L"Before", a.vTrains.at(0)->tPreamble);
    // Same task lists: every value arrives except the assignment weights the
    // source's rules put there.
    std::vector<uint32_t> vExpected = Values(b, false);
    // The raw words are needed to find the rule-made weights, because Value no longer shows bit
    // 0x40000000. Task 3's weight of 75 on "Quiz" is therefore expected as 0, while task 2's 50 is
    // expected to arrive.
    const std::vector<uint32_t> vRaw = Values(b, true);
    for (size_t i = 0; i < vExpected.size(); i++)
        if (vRaw[i] & 0x40000000)
            vExpected[i] = 0;
    EXPECT_EQ(vExpected, Values(a, false));
}

TEST(LUMTRAKCourseMerge, FrameworkAndGridOutlines)
{
    // Each case gives the two lists before the merge and the destination's outline after it. The
    // same cases serve curriculum and grid elements, which must place new elements by the same
    // rules.
    struct Case {
        std::initializer_list<const wchar_t*> vDest, vSource;
        const wchar_t* pExpected;
    } aCases[] = {
        // The heading under another category: a new copy under the matching one.
        {{L"C:Math", L"H:Add", L"Sum", L"C:Art"}, {L"C:Art", L"H:Add", L"Line"},
         L"C:Math H:Add Sum C:Art H:Add Line"},
        // ... or under a new category.
        {{L"C:Math", L"H:Add", L"Sum"}, {L"C:Bio", L"H:Add", L"Cell"}, L"C:Math H:Add Sum C:Bio H:Add Cell"},
        // Two equal headings: the first receives the items.
        {{L"C:Math", L"H:Add", L"Sum", L"H:Add", L"Carry"}, {L"C:Math", L"H:Add", L"Borrow"},
         L"C:Math H:Add Sum Borrow H:Add Carry"},
        // A new heading at the end of its category's headings, a new item at the end of its heading's items.
        {{L"C:Math", L"H:Add", L"Sum", L"C:Art"}, {L"C:Math", L"H:Sub", L"Take"},
         L"C:Math H:Add Sum H:Sub Take C:Art"},
        {{L"C:Math", L"H:Add", L"Sum", L"H:Sub"}, {L"C:Math", L"H:Add", L"Carry", L"Sum"},
         L"C:Math H:Add Sum Carry H:Sub"},
        // Equal ignoring case: reused.
        {{L"C:Math", L"H:Add", L"Sum"}, {L"C:MATH", L"H:add", L"sum"}, L"C:Math H:Add Sum"},
        // Headings and categories without items are not carried.
        {{L"C:Math"}, {L"C:Math", L"H:Add", L"C:Art"}, L"C:Math"},
    };
    // The element type appears in no argument, so the compiler can't deduce it and the calls below
    // name it through operator().
    auto run = [&]<class E>(const Case& r) {
        Course a, b;
        Elems<E>(a, r.vDest);
        Elems<E>(b, r.vSource);
        // New copies count from 100, well away from the ids the destination's few elements took
        // when they were added.
        a.hdr.Course.uNextRecordId = 100;
        if constexpr (std::is_same_v<E, LUMTRAKCurrElem>)
            a.MergeCurrCrossWalk(b, false);
        else
            a.MergeGridCrossWalk(b);
        EXPECT_EQ(std::wstring(r.pExpected), Outline(ListOf<E>(a))) << Outline(ListOf<E>(b));
        ExpectIdsUnique(a);
    };
    for (const Case& r : aCases) {
        run.operator()<LUMTRAKCurrElem>(r);
        run.operator()<LUMTRAKGridElem>(r);
    }
}

TEST(LUMTRAKCourseMerge, GapOutlinesOfFiveLevels)
{
    // The five levels are category without children, category, heading without children, heading
    // and item. A "CN:" or "HN:" line limits the search for a match, so an equal name beyond it is
    // not reused but added again within the limit.
    struct Case {
        std::initializer_list<const wchar_t*> vDest, vSource;
        bool bFromTasks;
        const wchar_t* pExpected;
    } aCases[] = {
        {{L"CN:Core", L"C:Math", L"H:Add", L"Sum"}, {L"CN:Core", L"C:Art", L"H:Draw", L"Line"}, false,
         L"CN:Core C:Math H:Add Sum C:Art H:Draw Line"},
        // A category is looked for only up to the next category without children.
        {{L"CN:Core", L"C:Math", L"CN:Extra"}, {L"CN:Extra", L"C:Math"}, false, L"CN:Core C:Math CN:Extra C:Math"},
        {{L"CN:Core", L"C:Math", L"CN:Extra"}, {L"CN:Core", L"C:Art"}, false, L"CN:Core C:Math C:Art CN:Extra"},
        // A heading only up to the next heading without children.
        {{L"C:Math", L"HN:Note", L"H:Add", L"HN:More", L"H:Sub"}, {L"C:Math", L"HN:Note", L"H:Sub", L"Take"}, false,
         L"C:Math HN:Note H:Add H:Sub Take HN:More H:Sub"},
        // From a task list every record is merged with its path.
        {{}, {L"CN:Core", L"C:Math", L"H:Add", L"Sum", L"HN:Note"}, true, L"CN:Core C:Math H:Add Sum HN:Note"},
        {{L"C:Math", L"H:Add", L"Sum"}, {L"C:Math", L"H:Add", L"Sum", L"Carry"}, true, L"C:Math H:Add Sum Carry"},
    };
    for (const Case& r : aCases) {
        Course a, b;
        Elems<LUMTRAKGapElem>(a, r.vDest);
        // The same outline notation fills either the source's tasks or its gap elements. In the
        // task case the source has no gap elements at all, so whatever is added came from the
        // tasks.
        if (r.bFromTasks)
            Tasks(b, r.vSource);
        else
            Elems<LUMTRAKGapElem>(b, r.vSource);
        a.MergeGapCrossWalk(b, r.bFromTasks);
        EXPECT_EQ(std::wstring(r.pExpected), Outline(a.vGapElems));
        ExpectIdsUnique(a);
    }
}

TEST(LUMTRAKCourseMerge, ValuesCombineByTheLargerValueKeepingFlags)
{
    // The larger value wins, and the changed mark is added only if the destination's word changes.
    // The mark is 0x80 for curriculum, gap, grid, segment and articulation values and 0x80000000
    // for assignments and rules. So 3 merged with 5 gives 0x85, while 5 merged with 0x85 stays 5,
    // because the values are compared without the mark.
    struct Case {
        const char* pKind;
        uint32_t uDest, uSource, uExpected;
    } aCases[] = {
        {"curr", 3, 5, 0x85},
        {"curr", 5, 3, 5},
        {"curr", 0x83, 5, 0x85},
        {"curr", 5, 0x85, 5},
        {"gap", 0, 2, 0x82},
        {"grid", 4, 1, 4},
        {"seg", 1, 2, 0x82},
        {"artic", 0, 1, 0x81},
        {"asgn", 100, 50, 100},
        {"asgn", 50, 100, 0x80000064},
        // Flag bits of both words are kept; a changed word is marked.
        {"asgn", 0x20000032, 0x01000032, 0xA1000032},
        {"asgn", 0x40000000, 100, 0xC0000064},
        // Values the source's rules made are not carried.
        {"asgn", 10, 0x40000064, 10},
        {"rule", 150, 250, 0x800000FA},
        {"rule", 250, 150, 250},
    };
    for (const Case& r : aCases) {
        SCOPED_TRACE(r.pKind + std::to_string(r.uDest));
        Course a, b;
        for (LUMTRAKCourse* c : {static_cast<LUMTRAKCourse*>(&a), static_cast<LUMTRAKCourse*>(&b)}) {
            // The same three-level outline is used for tasks and elements, so the item is at index
            // 2 in each of these lists and its path matches in both courses.
            Tasks(*c, {L"C:Weld", L"H:Arc", L"Strike"});
            Elems<LUMTRAKCurrElem>(*c, {L"C:Math", L"H:Add", L"Sum"});
            Elems<LUMTRAKGapElem>(*c, {L"C:Math", L"H:Add", L"Sum"});
            Elems<LUMTRAKGridElem>(*c, {L"C:Math", L"H:Add", L"Sum"});
            Elems<LUMTRAKArtic>(*c, {L"Unit"});
            Elems<LUMTRAKRuleElem>(*c, {L"Quiz"});
            LUMTRAKSeg::Data d;
            std::memset(&d, 0, sizeof(d));
            d.tName.Set(L"Fall");
            auto* s = new LUMTRAKSeg(*c, d, nullptr, 0);
            s->AssessInit(*c);
            c->Add(s);
        }
        // The same assignment id with another description still receives the values.
        a.Add(NewElem<LUMTRAKAsgnElem>(a, L"Quiz one"));
        b.Add(NewElem<LUMTRAKAsgnElem>(b, L"Quiz two"));
        // The ids differ only in case and still pair the two assignments, whose descriptions don't
        // match.
        a.vAsgnElems[0]->d.tId.Set(L"Q1");
        b.vAsgnElems[0]->d.tId.Set(L"q1");
        std::string k = r.pKind;
        // Writes one word of the chosen kind, the one for the item "Strike". Kinds not named
        // before the last branch are rules.
        auto set = [&](LUMTRAKCourse& c, uint32_t v) {
            uint32_t t = c.vTasks[2]->Id();
            if (k == "curr")
                c.vCurrElems[2]->CurrRef(t)->ValueSetRaw(v);
            else if (k == "gap")
                c.vGapElems[2]->GapRef(t)->ValueSetRaw(v);
            else if (k == "grid")
                c.vGridElems[2]->GridRef(t)->ValueSetRaw(v);
            else if (k == "seg")
                c.vSegs[0]->Assess(t)->ValueSetRaw(v);
            else if (k == "artic")
                c.vArtics[0]->Assess(t)->ValueSetRaw(v);
            else if (k == "asgn")
                c.vAsgnElems[0]->AsgnRef(t)->ValueSetRaw(v);
            else
                c.vRuleElems[0]->RuleRef(t)->ValueSetRaw(v);
        };
        set(a, r.uDest);
        set(b, r.uSource);
        Captured cap;
        MergeAll(a, b);
        // Taken before the expected word is written into the same course. The two results are then
        // equal only if the merge produced exactly that word and left the other words of the
        // course alone.
        std::vector<uint32_t> v = Values(a);
        set(a, r.uExpected);
        EXPECT_EQ(Values(a), v);
        EXPECT_TRUE(cap.vLines.empty());
    }
}

TEST(LUMTRAKCourseMerge, AssignmentAndRuleErrorsGoToTheErrorList)
{
    Course a, b;
    Tasks(a, {L"C:Weld", L"H:Arc", L"Strike"});
    // "Gas" and "Cut" have no counterpart in the destination, so their values can't be placed and
    // each gives a line in the error list.
    Tasks(b, {L"C:Weld", L"H:Arc", L"Strike", L"H:Gas", L"Cut"});
    a.Add(NewElem<LUMTRAKAsgnElem>(a, L"Quiz"));
    // Two assignments with the same id lead to a single line in the error list.
    for (const wchar_t* p : {L"Quiz", L"Lab", L"Lab"})
        b.Add(NewElem<LUMTRAKAsgnElem>(b, p));
    b.Add(NewElem<LUMTRAKRuleElem>(b, L"Quiz"));
    // The number shows up in the message, which names the task as "2. Cut".
    b.vTasks[4]->NumberSet(2);
    for (LUMTRAKTask* t : b.vTasks) {
        for (LUMTRAKAsgnElem* e : b.vAsgnElems)
            e->AsgnRef(t->Id())->ValueSetRaw(100);
        b.vRuleElems[0]->RuleRef(t->Id())->ValueSetRaw(50);
    }
    Captured cap;
    // MergeAsgnElems is left out on purpose of the case: "Lab" stays unknown to the destination
    // and has to be reported.
    a.MergeAsgnCrossWalk(b);
    EXPECT_EQ((std::vector<std::wstring>{L"Merge Assignment References ...", L"Merge Rule References ..."}),
              cap.vTitles);
    EXPECT_EQ((std::vector<std::wstring>{L"Source Task Not Found in Destination: Gas",
                                         L"Source Task Not Found in Destination: 2. Cut",
                                         L"Source Assignment Not Found in Destination: Lab Lab"}),
              cap.vLines);
    EXPECT_TRUE(cap.bWrite);
    EXPECT_EQ(1, cap.iDone);
    EXPECT_EQ(0, cap.iNest);
    // The missing rule is created and takes the values of the mapped tasks.
    ASSERT_EQ(1u, a.vRuleElems.size());
    EXPECT_EQ(L"Quiz", a.vRuleElems[0]->d.tExpr.Get());
    // 0x32 is the rule value 50 and 0x64 the assignment value 100, both with the changed mark,
    // since the destination started from 0.
    for (LUMTRAKTask* t : a.vTasks) {
        EXPECT_EQ(0x80000032u, a.vRuleElems[0]->RuleRef(t->Id())->ValueRaw());
        EXPECT_EQ(0x80000064u, a.vAsgnElems[0]->AsgnRef(t->Id())->ValueRaw());
    }
    ExpectIdsUnique(a);
}

TEST(LUMTRAKCourseMerge, NewAssignmentsTakeFreshRecordIdsAsTheirKeys)
{
    Course a, b;
    Tasks(a, {L"Strike"});
    a.Add(new LUMTRAKStudent(a, [] {
        LUMTRAKStudent::Data d;
        std::memset(&d, 0, sizeof(d));
        return d;
    }(), nullptr, 0));
    a.vStudents[0]->AssessInit(a);
    // The key 3 is given by hand, as for an element that was loaded, and the id handed out next
    // must not collide with it.
    a.Add(NewElem<LUMTRAKAsgnElem>(a, L"Quiz", 3));
    // The in-memory counter now stands at the loaded element's key.
    while (a.NextRecordId() < 2) {
    }
    Tasks(b, {L"Strike"});
    // "quiz" matches "Quiz" regardless of case and is not copied, so only "Lab" is new and the
    // list ends with two assignments.
    b.Add(NewElem<LUMTRAKAsgnElem>(b, L"quiz", 7));
    b.Add(NewElem<LUMTRAKAsgnElem>(b, L"Lab", 8));
    a.MergeAsgnElems(b);
    ASSERT_EQ(2u, a.vAsgnElems.size());
    const LUMTRAKAsgnElem* p = a.vAsgnElems[1];
    EXPECT_EQ(L"Lab", p->d.tId.Get());
    // Key 3 belongs to "Quiz", so "Lab" gets 4 and the course's next id becomes 5. The 8 it had in
    // the source is not taken over.
    EXPECT_EQ(4u, p->RecordId());
    EXPECT_EQ(p->RecordId(), p->Id());
    EXPECT_EQ(5u, a.hdr.Course.uNextRecordId);
    // Grades are looked up by the assignment's key, so the student must have an entry under the
    // new key as soon as the merge is done.
    EXPECT_NE(nullptr, a.vStudents[0]->Grade(p->Id()));
    ExpectIdsUnique(a);
}

TEST(LUMTRAKCourseMerge, InsertBeforeAnElementOrAtTheEnd)
{
    // An own id of 0 asks the course for one: a counter of 5 gives 5 and moves to 6, and a counter
    // of 0 gives 1, as 0 is no valid id. An own id is kept, and the counter moves only if it has
    // to: 9 lifts it from 5 to 10, while 3 leaves it at 12.
    struct Case {
        uint32_t uNextBefore;
        uint32_t uOwnId;
        int iBefore; // index in the list, -1: an element not in it
        const wchar_t* pOutline;
        uint32_t uId, uNextAfter;
    } aCases[] = {
        {0, 0, 1, L"A N B", 1, 2},
        {5, 0, 0, L"N A B", 5, 6},
        {5, 9, -1, L"A B N", 9, 10},
        {12, 3, 2, L"A B N", 3, 12},
    };
    auto run = [&]<class E>(const Case& r, void (LUMTRAKCourse::*pInsert)(E*, E*)) {
        Course c;
        for (const wchar_t* p : {L"A", L"B"})
            ListOf<E>(c).push_back(NewElem<E>(c, p, 100 + static_cast<uint32_t>(ListOf<E>(c).size())));
        // Listed, but not yet records of the course, so the counter is the case's.
        c.hdr.Course.uNextRecordId = r.uNextBefore;
        // Never joins the course, so it is freed by the test and not by Prune.
        std::unique_ptr<E> pOutside(NewElem<E>(c, L"X"));
        // Index 0 or 1 picks a listed element, 2 gives null and -1 the element outside the list.
        // The last two both put the new element at the end.
        E* pBefore = r.iBefore < 0 ? pOutside.get() : r.iBefore < 2 ? ListOf<E>(c)[r.iBefore] : nullptr;
        E* p = NewElem<E>(c, L"N", r.uOwnId);
        (c.*pInsert)(p, pBefore);
        EXPECT_EQ(std::wstring(r.pOutline), Outline(ListOf<E>(c)));
        EXPECT_EQ(r.uId, p->RecordId());
        EXPECT_EQ(r.uNextAfter, c.hdr.Course.uNextRecordId);
        ASSERT_EQ(1u, c.vRecords.size());
        EXPECT_EQ(p, c.vRecords.back());
        // The two listed by hand are freed here, the inserted one by Prune.
        for (E* q : ListOf<E>(c))
            if (q != p)
                delete q;
        // Takes the deleted pointers out of the list before the course is pruned at the end of the
        // lambda.
        ListOf<E>(c) = {p};
    };
    for (const Case& r : aCases) {
        run.operator()<LUMTRAKCurrElem>(r, &LUMTRAKCourse::InsertCurrElem);
        run.operator()<LUMTRAKGapElem>(r, &LUMTRAKCourse::InsertGapElem);
        run.operator()<LUMTRAKGridElem>(r, &LUMTRAKCourse::InsertGridElem);
    }
    // An id already in the course is refused like Add refuses it.
    Course c;
    c.Add(NewElem<LUMTRAKCurrElem>(c, L"A", 4));
    // The refused element does not become the course's, so the test keeps ownership.
    std::unique_ptr<LUMTRAKCurrElem> p(NewElem<LUMTRAKCurrElem>(c, L"B", 4));
    ExpectFatal([&] { c.InsertCurrElem(p.get(), nullptr); }, TEXT("LUMTRAKCourse::RecordIdUnique()"),
                TEXT("Duplicate Record: 4"));
    EXPECT_EQ(1u, c.vCurrElems.size());
}

// Elements before any category (a course the tree shows under a forced
// category and heading) merge like the others: their path has no category,
// and it pairs only with another path without one.
TEST(LUMTRAKCourseMerge, ElementsWithoutACategoryMergeAsTheTreeShowsThem)
{
    // In the case that expects the value at index 3, the destination's "Sum" has no category and
    // can't pair with the source's "Sum" under "Math". It stays at index 0, and the source's three
    // elements are added behind it. In the reverse case the source's lone "Sum" goes in front of
    // the first category, at index 0.
    struct Case {
        std::initializer_list<const wchar_t*> vDest, vSource;
        bool bGap;
        const wchar_t* pOutline;  // the destination's outline afterwards
        size_t iSourceElem;       // the source element with the value
        size_t iDestElem;         // where the value must arrive
    } aCases[] = {
        {{L"Sum"}, {L"Sum"}, false, L"Sum", 0, 0},
        {{L"H:Add", L"Sum"}, {L"H:Add", L"Sum"}, false, L"H:Add Sum", 1, 1},
        {{L"Sum"}, {L"C:Math", L"H:Add", L"Sum"}, false, L"Sum C:Math H:Add Sum", 2, 3},
        {{L"C:Math", L"H:Add", L"Sum"}, {L"Sum"}, false, L"Sum C:Math H:Add Sum", 0, 0},
        {{L"Sum"}, {L"Sum"}, true, L"Sum", 0, 0},
        {{L"Sum"}, {L"C:Math", L"H:Add", L"Sum"}, true, L"Sum C:Math H:Add Sum", 2, 3},
    };
    for (const Case& r : aCases) {
        SCOPED_TRACE(testing::Message() << r.pOutline << (r.bGap ? " gap" : " curriculum"));
        Course a, b;
        Tasks(a, {L"Strike"});
        Tasks(b, {L"Strike"});
        const uint32_t uDestTask = a.vTasks[0]->Id();
        if (r.bGap) {
            Elems<LUMTRAKGapElem>(a, r.vDest);
            Elems<LUMTRAKGapElem>(b, r.vSource);
            b.vGapElems[r.iSourceElem]->GapRef(b.vTasks[0]->Id())->ValueSetRaw(3);
            a.MergeGapCrossWalk(b, false);
            EXPECT_EQ(r.pOutline, Outline(a.vGapElems));
            // Checks the other elements too: the value 3 must arrive at one element, and those
            // with the same text but another path must still read 0. Value is used because an
            // arriving word carries the changed mark.
            for (size_t i = 0; i < a.vGapElems.size(); i++)
                EXPECT_EQ(i == r.iDestElem ? 3u : 0u, a.vGapElems[i]->GapRef(uDestTask)->Value()) << i;
        } else {
            Elems<LUMTRAKCurrElem>(a, r.vDest);
            Elems<LUMTRAKCurrElem>(b, r.vSource);
            b.vCurrElems[r.iSourceElem]->CurrRef(b.vTasks[0]->Id())->ValueSetRaw(3);
            a.MergeCurrCrossWalk(b, true);
            EXPECT_EQ(r.pOutline, Outline(a.vCurrElems));
            for (size_t i = 0; i < a.vCurrElems.size(); i++)
                EXPECT_EQ(i == r.iDestElem ? 3u : 0u, a.vCurrElems[i]->CurrRef(uDestTask)->Value()) << i;
        }
        ExpectIdsUnique(a);
    }
}

// The traced walk pairs one source item with the destination items of the
// same path and writes every destination task it looks at.
TEST(LUMTRAKCourseMerge, TracedWalkPairsOneSourceItem)
{
    Course a, b;
    // "Strike" occurs under two headings, and only the one under "Arc" has the path of the
    // source's item.
    Tasks(a, {L"C:Weld", L"H:Arc", L"Strike", L"H:Gas", L"Strike"});
    Tasks(b, {L"C:Weld", L"H:Arc", L"Strike"});
    for (LUMTRAKCourse* c : {static_cast<LUMTRAKCourse*>(&a), static_cast<LUMTRAKCourse*>(&b)}) {
        Elems<LUMTRAKCurrElem>(*c, {L"C:Math", L"H:Add", L"Sum"});
        // Sets each task's order to its position in the list, since this test calls the walk
        // directly and not through MergeCurrCrossWalk.
        for (size_t i = 0; i < c->vTasks.size(); i++)
            c->vTasks[i]->uOrder = static_cast<uint32_t>(i);
    }
    b.vCurrElems[2]->CurrRef(b.vTasks[2]->Id())->ValueSetRaw(2);
    QLXTestTempDir dir;
    {
        // The block ends the file object before the trace is read back.
        QLXWinFile f;
        f.Open((dir / TEXT("trace.txt")).c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        a.MergeCurrReferencesWalk(b, b.vTasks[0], b.vTasks[1], *b.vTasks[2], &f);
    }
    EXPECT_EQ(0x82u, a.vCurrElems[2]->CurrRef(a.vTasks[2]->Id())->ValueRaw());
    EXPECT_EQ(0u, a.vCurrElems[2]->CurrRef(a.vTasks[4]->Id())->ValueRaw()) << "same item under another heading";
    std::string s = QLXTestReadFile(dir / TEXT("trace.txt"));
    // The trace is text of the build's character type.
    const std::wstring t = QLXStringToW(QLXString(reinterpret_cast<const TCHAR*>(s.data()), s.size() / sizeof(TCHAR)));
    // Counts the trace lines that begin with ". ". After the first hit the search asks for a line
    // break in front, so the same characters inside a line don't count. Five lines means one for
    // each destination task, including those that don't match.
    size_t nLines = 0;
    for (size_t k = t.find(L". "); k != std::wstring::npos; k = t.find(L"\r\n. ", k + 1))
        nLines++;
    EXPECT_EQ(5u, nLines) << t;
    EXPECT_NE(std::wstring::npos, t.find(L". 0/5 ")) << t;
    EXPECT_NE(std::wstring::npos, t.find(L"Strike\r\n2,2\r\n")) << t;
}

} // namespace LUMTRAKCourseMergeTestFile
