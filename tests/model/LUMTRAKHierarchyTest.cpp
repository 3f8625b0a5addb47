/*
 * Spells task lists as short strings of letters and checks what the course works out from their
 * order: parent, next and child links, numbers, source ids and handheld fields. Outline turns the
 * letters into tasks, and its helper methods turn the resulting pointers back into positions that
 * can be compared with a plain list. The links and numbers depend on the entries that came before,
 * so tasks are handled in list order. Several of the linking methods treat entries without
 * children differently, which is why similar shapes have different expected results.
 * AssignTaskNumbers has to run before ZuviPrepare where the handheld number is expected to follow
 * the numbering.
 */
#include <gtest/gtest.h>

#include "model/LUMTRAKHierarchy.h"
#include "model/LUMTRAKOutline.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"

namespace {

// A course whose task list is spelled by letters: C category, c category
// without children, H heading, h heading without children, I item.
class Outline : public LUMTRAKCourseContent {
public:
    explicit Outline(const std::wstring& tShape, uint8_t eMode = 0)
    {
        eTaskNumbering = eMode;
        for (wchar_t k : tShape) {
            auto pData = std::make_unique<LUMTRAKTask::Data>();
            // Clears the whole record first, so that fields the letters do not set start from
            // zero.
            std::memset(pData.get(), 0, sizeof(LUMTRAKTask::Data));
            pData->bIsCategory = k == L'C' || k == L'c';
            pData->bHeading = k != L'I';
            pData->bNoChildren = k == L'c' || k == L'h';
            pData->tDescription.Set(std::wstring(1, k) + std::to_wstring(vOwned.size()));
            vOwned.push_back(std::make_unique<LUMTRAKTask>(static_cast<uint32_t>(vOwned.size()), *pData));
            vTasks.push_back(vOwned.back().get());
        }
    }
    // Index of a task, -1 for none.
    int At(const LUMTRAKTask* p) const
    {
        for (size_t i = 0; i < vTasks.size(); i++)
            if (vTasks[i] == p)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<int> Parents() const
    {
        std::vector<int> v;
        for (const LUMTRAKTask* p : vTasks)
            v.push_back(At(p->pParent));
        return v;
    }
    std::vector<int> Nexts() const
    {
        std::vector<int> v;
        for (const LUMTRAKTask* p : vTasks)
            v.push_back(At(p->pNext));
        return v;
    }
    std::vector<int> Children() const
    {
        std::vector<int> v;
        for (const LUMTRAKTask* p : vTasks)
            v.push_back(At(p->pChild));
        return v;
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> v;
        for (const LUMTRAKTask* p : vTasks)
            v.push_back(p->tNumberText);
        return v;
    }
    // Owns the tasks; vTasks of the base holds plain pointers to the same objects in the same
    // order.
    std::vector<std::unique_ptr<LUMTRAKTask>> vOwned;
};

} // namespace

TEST(LUMTRAKTaskMapPosition, LinksTheExampleList)
{
    Outline c(L"CHIIHI");
    LUMTRAKTaskMapPosition pos(&c);
    for (LUMTRAKTask* p : c.vTasks)
        pos.Link(p, true);
    // Positions are C0 H1 I2 I3 H4 I5. Heading 1 has heading 4 as its next and item 2 as its first
    // child; item 3 is reached only through item 2.
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 1, 0, 4}), c.Parents());
    EXPECT_EQ((std::vector<int>{-1, 4, 3, -1, -1, -1}), c.Nexts());
    EXPECT_EQ((std::vector<int>{1, 2, -1, -1, 5, -1}), c.Children());
    EXPECT_EQ(c.vTasks[0], pos.First());

    // Parents only: earlier links stay as they were.
    Outline d(L"IHCHI");
    LUMTRAKTaskMapPosition parents(&d);
    for (LUMTRAKTask* p : d.vTasks) {
        // Points each task at itself beforehand, so that a Link with false that touched pNext
        // would show up as a changed position.
        p->pNext = p;
        parents.Link(p, false);
    }
    EXPECT_EQ((std::vector<int>{-1, -1, -1, 2, 3}), d.Parents());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), d.Nexts());
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1, -1}), d.Children());
}

TEST(LUMTRAKParentCursor, KeepsEmptyLevelsOnTheirOwnChains)
{
    Outline c(L"CHIchHIhI");
    LUMTRAKParentCursor cur(&c);
    for (LUMTRAKTask* p : c.vTasks)
        cur.Link(p, true);
    // After a category without children no heading has a parent; an item
    // after a heading without children has none either.
    EXPECT_EQ((std::vector<int>{-1, 0, 1, -1, -1, -1, 5, -1, -1}), c.Parents());
    // Heading 4 and heading 7, both without children, are linked although heading 5 lies between
    // them. Category 3, without children, is not linked from category 0.
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1, 7, -1, -1, -1, -1}), c.Nexts());
    EXPECT_EQ((std::vector<int>{1, 2, -1, -1, -1, 6, -1, -1, -1}), c.Children());
}

TEST(LUMTRAKOutlineText, Functions)
{
    EXPECT_EQ(0, TextCompareNoCase(L"Abc", L"aBC"));
    EXPECT_LT(TextCompareNoCase(L"ab", L"abc"), 0);
    EXPECT_GT(TextCompareNoCase(L"b", L"A"), 0);
    EXPECT_EQ(0, TextCompareNoCaseN(L"ENGxx", L"engYY", 3));

    // Filled with x so that leftovers would be seen. A text that reaches the width is cut and gets
    // no terminator, so the results are compared with an explicit length of 4; a shorter one is
    // padded with zeros.
    wchar_t a[4] = {L'x', L'x', L'x', L'x'};
    TextCopy(a, L"ABCDEF", 4);
    EXPECT_EQ(std::wstring(L"ABCD"), std::wstring(a, 4));
    TextCopy(a, L"A", 4);
    EXPECT_EQ(std::wstring(L"A\0\0\0", 4), std::wstring(a, 4));
    EXPECT_EQ(3u, TextLength(L"abc"));

    wchar_t t[32];
    const wchar_t* p = L"AB CD";
    NextToken(t, p, 32, L' ');
    EXPECT_EQ(std::wstring(L"AB"), t);
    EXPECT_EQ(std::wstring(L"CD"), p);
    const wchar_t* q = L"ABCDEFG";
    // The size includes the terminator, so 4 leaves room for three characters. The pointer then
    // stands on the fourth, "D", and nothing is lost, whereas after a separator it stands behind
    // that separator.
    NextToken(t, q, 4, L' ');
    EXPECT_EQ(std::wstring(L"ABC"), t);
    EXPECT_EQ(std::wstring(L"DEFG"), q);
    const wchar_t* r = L"XY";
    NextToken(t, r, 32, L' ');
    EXPECT_EQ(std::wstring(L"XY"), t);
    // After the last token the pointer rests on the terminator, which a caller can use to end its
    // loop.
    EXPECT_EQ(0, *r);

    struct Case {
        const wchar_t *pSubject, *pAbbrev;
    } aCases[] = {{L"pathway", L"Path"}, {L"FOUNDATION", L"Foun"}, {L"Technical", L"Tech"},
                  {L"essential", L"Ess"}, {L"Science", L"Science"}, {L"", L""}};
    for (const Case& c : aCases)
        EXPECT_EQ(std::wstring(c.pAbbrev), SubjectAbbrev(c.pSubject)) << c.pSubject;
}

TEST(LUMTRAKCourseContent, ParentsOfTasksAndCurriculum)
{
    Outline c(L"HICHIhI");
    c.AssignParentsTask();
    // A leading heading has no parent; its items have it; an item after a
    // heading without children keeps the last ordinary heading.
    EXPECT_EQ((std::vector<int>{-1, 0, -1, 2, 3, 2, 3}), c.Parents());
    c.AssignParentsTaskNull();
    EXPECT_EQ((std::vector<int>(7, -1)), c.Parents());

    // The same shape as curriculum elements: the item after the heading
    // without children has no parent.
    TestCourse none;
    std::vector<std::unique_ptr<LUMTRAKCurrElem>> v;
    for (wchar_t k : std::wstring(L"CHIhI")) {
        LUMTRAKCurrElem::Data d{};
        d.bIsCategory = k == L'C';
        d.bIsHeading = k != L'I';
        d.bNoChildren = k == L'h';
        // The elements are built with another course but linked by c, which gets only plain
        // pointers; v keeps them alive until the checks are done.
        v.push_back(std::make_unique<LUMTRAKCurrElem>(none, 0, d));
        c.vCurrElems.push_back(v.back().get());
    }
    c.AssignParentsAll();
    EXPECT_EQ(nullptr, v[0]->pParent);
    EXPECT_EQ(v[0].get(), v[1]->pParent);
    EXPECT_EQ(v[1].get(), v[2]->pParent);
    EXPECT_EQ(v[0].get(), v[3]->pParent);
    EXPECT_EQ(nullptr, v[4]->pParent);
    c.AssignParentsAllNull();
    EXPECT_EQ(nullptr, v[2]->pParent);
}

TEST(LUMTRAKCourseContent, CheckHierarchyCounts)
{
    struct Case {
        const wchar_t* pShape;
        // "HI" counts as one bad entry, so the item is not counted again for the category missing
        // above its heading. "CI" is bad because an item needs a heading, not just a category.
        // "IcIhI" gives 3, which shows that the check goes through the whole list before it
        // throws.
        int iBad;
    } aCases[] = {{L"", 0},      {L"CHIIHI", 0}, {L"HI", 1},    {L"cI", 1},  {L"cH", 1},   {L"ccCH", 0},
                  {L"CI", 1},    {L"ChI", 1},    {L"ChHIhC", 0}, {L"IcIhI", 3}, {L"CHIIIC", 0}};
    for (const Case& r : aCases) {
        Outline c(r.pShape);
        if (r.iBad == 0) {
            EXPECT_NO_THROW(c.CheckHierarchy()) << r.pShape;
            continue;
        }
        ExpectFatal([&] { c.CheckHierarchy(); }, TEXT("LUMTRAKCourse::CheckHierarchy()"),
                    QLXStringFormatW(64, L"Bad Task Hierarchy: %d", r.iBad));
    }
}

TEST(LUMTRAKCourseContent, NumberingModes)
{
    struct Case {
        uint8_t eMode;
        std::vector<std::wstring> vTexts;
        std::vector<uint32_t> vNumbers;
    } aCases[] = {
        {1, {L"01", L"01.01", L"01.01.01", L"01.01.02", L"", L"01.02", L"01.02.01", L"02", L"", L"02.01"},
         {1, 1, 1, 2, 0, 2, 1, 2, 0, 1}},
        {2, {L"1", L"1.1", L"1.1.1", L"1.1.2", L"", L"1.2", L"1.2.1", L"2", L"", L"2.1"},
         {1, 1, 1, 2, 0, 2, 1, 2, 0, 1}},
        {0, {L"", L"", L"", L"", L"", L"", L"", L"", L"", L""}, {0, 0, 1, 2, 0, 0, 3, 0, 0, 0}},
    };
    for (const Case& r : aCases) {
        Outline c(L"CHIIhHICcH", r.eMode);
        c.AssignTaskNumbers();
        EXPECT_EQ(r.vTexts, c.Texts()) << int(r.eMode);
        std::vector<uint32_t> v;
        for (const LUMTRAKTask* p : c.vTasks)
            v.push_back(p->Number());
        EXPECT_EQ(r.vNumbers, v) << int(r.eMode);
    }

    // Without-children entries keep what they had.
    Outline k(L"Ch", 2);
    k.vTasks[1]->tNumberText = L"old";
    k.vTasks[1]->NumberSet(9);
    k.AssignTaskNumbers();
    EXPECT_EQ(L"old", k.vTasks[1]->tNumberText);
    EXPECT_EQ(9u, k.vTasks[1]->Number());

    // Two digits are a minimum width, not a limit: 99 is followed by 100, and the item after 101
    // categories gets 101.01.01.
    Outline many(std::wstring(101, L'C') + L"HI", 1);
    many.AssignTaskNumbers();
    EXPECT_EQ(L"99", many.vTasks[98]->tNumberText);
    EXPECT_EQ(L"100", many.vTasks[99]->tNumberText);
    EXPECT_EQ(L"101.01.01", many.vTasks[102]->tNumberText);
}

TEST(LUMTRAKCourseContent, LegalOutline)
{
    Outline c(L"CHIIhHIcCI");
    c.AssignTaskNumbersOutline();
    // The parts are category, heading without children, heading and item. Until such a heading
    // appears its part stays empty, which gives the two dots in "I..1". At position 4 it takes the
    // letter A and heading numbers start again, so heading 5 is "I.A.1". An item directly below a
    // category shows heading number 0, as in "II..0.a".
    EXPECT_EQ((std::vector<std::wstring>{L"I", L"I..1", L"I..1.a", L"I..1.b", L"I.A", L"I.A.1", L"I.A.1.a", L"",
                                         L"II", L"II..0.a"}),
              c.Texts());
    EXPECT_EQ(0u, c.vTasks[7]->Number());
    // The category without children at 7 uses up no number, so the next one is II and not III.
    EXPECT_EQ(2u, c.vTasks[8]->Number());
}

TEST(LUMTRAKCourseContent, SourceIds)
{
    Outline c(L"CHIIHI");
    c.AssignSourceIds(L"P");
    std::vector<std::wstring> v;
    for (const LUMTRAKTask* p : c.vTasks)
        v.push_back(p->d.tSourceId.Get());
    // Categories and headings share one running counter, so the first heading after category 0001
    // is 0002. Items start again at 0001 under each heading.
    EXPECT_EQ((std::vector<std::wstring>{L"P.0001", L"P.0002", L"P.0002.0001", L"P.0002.0002", L"P.0003",
                                         L"P.0003.0001"}),
              v);

    // With 21 characters of prefix the longest id is 21 + 5 + 5 = 31 characters; one more is
    // refused, and the ids from the call before stay in place.
    std::wstring t21(21, L'x');
    c.AssignSourceIds(t21);
    EXPECT_EQ(t21 + L".0002.0002", c.vTasks[3]->d.tSourceId.Get());
    ExpectFatal([&] { c.AssignSourceIds(t21 + L"y"); }, TEXT("LUMTRAKCourse::AssignSourceIds()"),
                L"Prefix is too long: " + t21 + L"y");
    EXPECT_EQ(t21 + L".0002.0002", c.vTasks[3]->d.tSourceId.Get());

    // Counters beyond four digits would overrun the field: refused, nothing changed.
    Outline big(L"C" + std::wstring(9999, L'I'));
    big.AssignSourceIds(L"Q");
    Outline bigger(L"C" + std::wstring(10000, L'I'));
    bigger.vTasks[5]->d.tSourceId.Set(L"keep");
    // The message gives the heading counter and the item counter. The text "keep" sits near the
    // start of the list, so it survives only if the counts are checked before the first id is
    // written.
    ExpectFatal([&] { bigger.AssignSourceIds(L"Q"); }, TEXT("LUMTRAKCourse::AssignSourceIds()"),
                TEXT("Too many tasks for source ids: 1, 10000"));
    EXPECT_EQ(L"keep", bigger.vTasks[5]->d.tSourceId.Get());
    EXPECT_EQ(L"Q.0001.9999", big.vTasks[9999]->d.tSourceId.Get());
}

TEST(LUMTRAKCourseContent, TaskTree)
{
    Outline c(L"CHIhIcCHI");
    c.BuildTaskTree(TEXT("Tree"), true);
    // Unlike the five-level cursor, items after a heading without children
    // keep the last heading.
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 0, 1, -1, -1, 6, 7}), c.Parents());
    // A heading without children begins the item chain again.
    EXPECT_EQ((std::vector<int>{6, -1, -1, -1, -1, -1, -1, -1, -1}), c.Nexts());
    EXPECT_EQ((std::vector<int>{1, 2, -1, -1, -1, -1, 7, 8, -1}), c.Children());
    EXPECT_EQ(8u, c.vTasks[8]->uOrder);
}

TEST(LUMTRAKCourseContent, HandheldFields)
{
    Outline c(L"CHIIIIIII");
    c.AssignTaskNumbers();
    c.ZuviPrepare();
    // Without number texts, as in mode 0, the handheld field gets the plain number and a dot: the
    // seventh item gives "7.". In mode 1 below, the number text is taken over with no dot added.
    EXPECT_EQ(L"7.", c.vTasks[8]->d.Zuvi.tNumber.Get());
    EXPECT_EQ(L"", c.vTasks[1]->d.Zuvi.tNumber.Get());
    EXPECT_EQ(1, c.vTasks[1]->d.Zuvi.uVersion);
    EXPECT_EQ(0, c.vTasks[1]->d.Zuvi.bAssessable);
    EXPECT_EQ(1, c.vTasks[8]->d.Zuvi.bAssessable);
    // No parent link is left behind after the call, so code that needs parents has to assign them
    // again.
    EXPECT_EQ(nullptr, c.vTasks[8]->pParent);

    Outline padded(L"CHI", 1);
    padded.AssignTaskNumbers();
    padded.ZuviPrepare();
    EXPECT_EQ(L"01.01.01", padded.vTasks[2]->d.Zuvi.tNumber.Get());
    EXPECT_EQ(1, padded.vTasks[2]->d.Zuvi.bAssessable);

    Outline big(L"CHI");
    // Sets the number directly, which tests the limit without building a list of 10000 items.
    big.vTasks[2]->NumberSet(10000);
    ExpectFatal([&] { big.ZuviPrepare(); }, TEXT("LUMTRAKCourse::ZuviPrepare()"), TEXT("Task number too large: 10000"));
}
