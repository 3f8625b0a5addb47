#include <gtest/gtest.h>

#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "model/LUMTRAKTaskMap.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"

// This file's helpers and tests, apart from those of the other files
// compiled with it in one unity batch.
namespace LUMTRAKTaskMapTestFile {

namespace {

// An outline written as "C:" category, "H:" heading, anything else an item.
struct Outline : TestCourse {
    explicit Outline(std::initializer_list<const wchar_t*> vLines)
    {
        uint32_t u = 0;
        for (const wchar_t* p : vLines) {
            std::wstring t(p);
            bool bCategory = t.rfind(L"C:", 0) == 0;
            bool bHeading = t.rfind(L"H:", 0) == 0;
            TaskAdd(u++, (bCategory || bHeading) ? t.substr(2) : t, bHeading, bCategory);
        }
    }
    LUMTRAKTask* operator[](size_t i) const { return vTasks[i]; }
};

// Each mapped task's vChildren as master indexes, "-" for none.
std::string Mapping(const Outline& rMapped, const Outline& rMaster)
{
    std::string t;
    for (LUMTRAKTask* p : rMapped.vTasks) {
        if (!t.empty())
            t += ' ';
        if (p->vChildren.empty())
            t += '-';
        for (size_t i = 0; i < p->vChildren.size(); ++i) {
            if (i > 0)
                t += ',';
            for (size_t j = 0; j < rMaster.vTasks.size(); ++j)
                if (rMaster.vTasks[j] == p->vChildren[i])
                    t += std::to_string(j);
        }
    }
    return t;
}

TEST(LUMTRAKTaskMap, IdenticalListsMapOneToOneInTheWalk)
{
    Outline a({L"C:Math", L"H:Add", L"Sum", L"Carry", L"H:Sub", L"Sum", L"C:Art", L"H:Draw", L"Line"});
    Outline b({L"C:Math", L"H:Add", L"Sum", L"Carry", L"H:Sub", L"Sum", L"C:Art", L"H:Draw", L"Line"});
    LUMTRAKTaskMap::MapTasksWalk(a, b, {});
    EXPECT_EQ("0 1 2 3 4 5 6 7 8", Mapping(a, b));
    LUMTRAKTaskMap::MapTasksByDescription(a, b);
    LUMTRAKTaskMap::MapTasksBySynonym(a, b, {{L"Sum", L"Line"}});
    EXPECT_EQ("0 1 2 3 4 5 6 7 8", Mapping(a, b));
}

TEST(LUMTRAKTaskMap, RenamedCategoryIsFoundByDescription)
{
    Outline a({L"C:Math", L"H:Add", L"Sum"});
    Outline b({L"C:Numbers", L"H:Add", L"Sum", L"C:Other", L"Sum"});
    LUMTRAKTaskMap::MapTasksWalk(a, b, {});
    EXPECT_EQ("- - -", Mapping(a, b));
    LUMTRAKTaskMap::MapTasksByDescription(a, b);
    // At any level: the master's two "Sum" items are both candidates.
    EXPECT_EQ("- 1 2,4", Mapping(a, b));

    // Through the alias map the category matches in the walk instead.
    LUMTRAKTaskMap::MapTasksWalk(a, b, {{L"Math", L"numbers"}});
    EXPECT_EQ("0 1 2", Mapping(a, b));
}

TEST(LUMTRAKTaskMap, AmbiguousCategoryNarrowsToTheOneHoldingItsHeadings)
{
    Outline a({L"C:Math", L"H:Sub", L"Take"});
    Outline b({L"C:Math", L"H:Add", L"Sum", L"C:Math", L"H:Sub", L"Take"});
    LUMTRAKTaskMap::MapTasksWalk(a, b, {});
    EXPECT_EQ("3 4 5", Mapping(a, b));
}

TEST(LUMTRAKTaskMap, CaseMattersOnlyAfterTheWalk)
{
    Outline a({L"C:MATH", L"H:add", L"sum", L"C:Art", L"H:Line"});
    Outline b({L"C:Math", L"H:Add", L"Sum", L"C:Craft", L"H:line", L"H:Line"});
    LUMTRAKTaskMap::MapTasks(a, b);
    // "Line" under an unmatched category: only the exact-case description counts.
    EXPECT_EQ("0 1 2 - 5", Mapping(a, b));
    LUMTRAKTaskMap::MapTasksBySynonym(a, b, {{L"Art", L"craft"}, {L"Line", L"line"}});
    EXPECT_EQ("0 1 2 - 5", Mapping(a, b));
}

TEST(LUMTRAKTaskMap, EmptyMasterLeavesEarlierMappingAlone)
{
    Outline a({L"C:Math", L"Sum"});
    Outline b({L"C:Math", L"Sum"});
    Outline none({});
    LUMTRAKTaskMap::MapTasksWalk(a, b, {});
    LUMTRAKTaskMap::MapTasksWalk(a, none, {});
    EXPECT_EQ(b[0], a[0]->vChildren.at(0));
}

} // namespace

namespace {
std::vector<std::wstring> gTitles;
std::vector<std::wstring> gSteps;
}

// The window shows what each step works on: categories in the walk, then
// every task still unresolved by number and description.
TEST(LUMTRAKTaskMap, ProgressNamesEachStepAndUnresolvedTask)
{
    gTitles.clear();
    gSteps.clear();
    QLXFileProgressHook tHook;
    tHook.pShow = [](const TCHAR* p, bool) { gTitles.push_back(QLXStringToW(p)); };
    tHook.pStep = [](int, int, const TCHAR* p) { gSteps.push_back(QLXStringToW(p)); };
    tHook.pClose = [] { gTitles.push_back(L"(done)"); };
    QLXFileProgressHook tPrevious = QLXFileProgressHookSet(&tHook);
    Outline a({L"C:Math", L"H:Add", L"Sum", L"C:Art"});
    Outline b({L"C:Math", L"H:Add", L"Sum"});
    LUMTRAKTaskMap::MapTasks(a, b);
    QLXFileProgressHookSet(&tPrevious);
    EXPECT_EQ((std::vector<std::wstring>{L"Map Tasks - Walk Master ...", L"Map Tasks 2 ...", L"(done)",
                                         L"Map Tasks 2 ...", L"(done)"}),
              gTitles);
    ASSERT_EQ(4u, gSteps.size()) << "two categories walked, Art unresolved in steps 2 and 3";
    EXPECT_EQ(L"Math", gSteps[0]);
    EXPECT_EQ(L"Art", gSteps[1]);
    EXPECT_NE(std::wstring::npos, gSteps[2].find(L"Art"));
    EXPECT_EQ(gSteps[2], gSteps[3]);
}

} // namespace LUMTRAKTaskMapTestFile
