// Which tasks the assess and grade switches reach, and which rows the
// segment filter lists, over one small task tree: categories and headings
// with and without children.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "lists/AssessMembers.h"
#include "panes/DlgSwitches.h"
#include "reports/SegmentTaskFilter.h"

namespace paneswitchtest {

// 0 category, 1 heading, 2 task; bLeaf: marked no-children.
struct Row {
    const wchar_t* pText;
    int iLevel;
    bool bLeaf;
};

// The expected sets below name tasks by their position here, so a row added in the middle shifts
// them all. C1 covers 0 to 4, C2 is 5 alone and C3 covers 6 to 8.
const Row kTree[] = {
    {L"C1", 0, false}, // 0
    {L"H1", 1, false}, // 1
    {L"T1", 2, false}, // 2
    {L"T2", 2, false}, // 3
    {L"H2", 1, true},  // 4 a performance element without criteria
    {L"C2", 0, true},  // 5 a topic without children
    {L"C3", 0, false}, // 6
    {L"H3", 1, false}, // 7
    {L"T3", 2, false}, // 8
};

std::unique_ptr<LUMTRAKCourse> Course()
{
    auto c = std::make_unique<LUMTRAKCourse>(TEXT("switches.lum"));
    c->ShowProgressSet(false);
    for (const Row& r : kTree) {
        auto d = std::make_unique<LUMTRAKTask::Data>();
        // The data is cleared first, so both switch flags start at 0 and a flag found later was
        // set by the code under test.
        std::memset(d.get(), 0, sizeof(*d));
        d->tDescription.Set(r.pText);
        // A category is a heading as well: level 0 sets both flags, level 1 only the heading and
        // level 2 neither.
        d->bHeading = r.iLevel < 2;
        d->bIsCategory = r.iLevel == 0;
        d->bNoChildren = r.bLeaf;
        // The course takes the new task over, so it is not deleted here.
        c->Add(new LUMTRAKTask(c->NextRecordId(), *d));
    }
    return c;
}

std::set<size_t> Flagged(const LUMTRAKCourse& c, DlgSwitchFlag e)
{
    std::set<size_t> s;
    for (size_t i = 0; i < c.vTasks.size(); ++i)
        if ((e == DlgSwitchFlag::Graded ? c.vTasks[i]->d.bGraded : c.vTasks[i]->d.bAssessHeading) != 0)
            s.insert(i);
    return s;
}

TEST(PanesSwitchTest, EachSwitchReachesThePerformanceElementsAndCriteriaItNames)
{
    // The assess switch reaches elements that have children, so H2 at 4 stays out. The grade
    // switch adds the criteria: topic 0 gives 1, 2 and 3. Topics themselves are not changed, and
    // the childless topic 5 gives nothing.
    const struct {
        int iTopic; // -1: the whole course
        DlgSwitchFlag eFlag;
        std::set<size_t> sChanged;
    } kCases[] = {
        {0, DlgSwitchFlag::AssessHeading, {1}},
        {0, DlgSwitchFlag::Graded, {1, 2, 3}},
        {5, DlgSwitchFlag::AssessHeading, {}},
        {5, DlgSwitchFlag::Graded, {}},
        {6, DlgSwitchFlag::Graded, {7, 8}},
        {-1, DlgSwitchFlag::AssessHeading, {1, 7}},
        {-1, DlgSwitchFlag::Graded, {1, 2, 3, 7, 8}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.iTopic);
        auto c = Course();
        const LUMTRAKTask* pTopic = k.iTopic >= 0 ? c->vTasks[static_cast<size_t>(k.iTopic)] : nullptr;
        // The parent links have to be in place before the switch is applied, as they tell which
        // topic a task lies under. They are taken away again at the end of the case.
        c->AssignParentsTask();
        DlgSwitchApply(*c, pTopic, k.eFlag, true, false);
        EXPECT_EQ(Flagged(*c, k.eFlag), k.sChanged);
        // The other flag is left alone, and false clears exactly the same tasks.
        EXPECT_TRUE(Flagged(*c, k.eFlag == DlgSwitchFlag::Graded ? DlgSwitchFlag::AssessHeading
                                                                 : DlgSwitchFlag::Graded)
                        .empty());
        // Every task is flagged before the clearing run, so those found without the flag
        // afterwards are exactly the ones it reached.
        for (LUMTRAKTask* t : c->vTasks)
            (k.eFlag == DlgSwitchFlag::Graded ? t->d.bGraded : t->d.bAssessHeading) = 1;
        DlgSwitchApply(*c, pTopic, k.eFlag, false, false);
        std::set<size_t> sCleared;
        for (size_t i = 0; i < c->vTasks.size(); ++i)
            if (Flagged(*c, k.eFlag).count(i) == 0)
                sCleared.insert(i);
        EXPECT_EQ(sCleared, k.sChanged);
        c->AssignParentsTaskNull();
    }
}

// Keeps the indexes in the order the filter lists them, so the test can check both the choice of
// rows and their order without a report.
class RecordingFilter : public SegmentTaskFilter {
public:
    using SegmentTaskFilter::SegmentTaskFilter;
    std::vector<size_t> vRows;

protected:
    void AppendRow(size_t iIndex) override { vRows.push_back(iIndex); }
};

TEST(PanesSegmentFilterTest, ListsTheTasksOfIncludedSegmentsUnderTheirTopicsAndElements)
{
    // A topic and an element are listed once a member below them is met. The leaf topic C2 needs a
    // member after it: member 8 gives 5, 6, 7, 8, while member 2 gives only 0, 1, 2. Member 4
    // leaves out H1, as H2 has taken its place.
    const struct {
        const char* pName;
        int iSegments;           // 0: the course has none
        bool bIncluded;
        std::vector<size_t> vMembers;
        std::vector<size_t> vRows;
    } kCases[] = {
        {"no segments: every task", 0, false, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a segment not included", 1, false, {8}, {}},
        {"a member under a topic with children", 1, true, {2}, {0, 1, 2}},
        {"a leaf topic before the member's topic stays", 1, true, {8}, {5, 6, 7, 8}},
        {"a leaf element after the member", 1, true, {3, 4}, {0, 1, 3, 4}},
        {"a leaf element alone", 1, true, {4}, {0, 4}},
        {"a topic member lists itself only", 1, true, {6}, {5, 6}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.pName);
        auto c = Course();
        if (k.iSegments > 0) {
            LUMTRAKSeg::Data d{};
            d.tName.Set(L"Fall");
            d.bIncluded = k.bIncluded;
            d.uRecordId = 1000;
            auto* pSeg = new LUMTRAKSeg(*c, d, nullptr, 0);
            // Prepares an entry for each task, so it has to come before the values are set. The
            // segment joins the course only when it is filled, and the filter is made after that.
            pSeg->AssessInit(*c);
            for (size_t i : k.vMembers)
                pSeg->Assess(c->vTasks[i]->Id())->ValueSet(1);
            c->Add(pSeg);
        }
        RecordingFilter f(*c, nullptr);
        // The tasks go in by course order, because the filter has to see a topic and an element
        // before the members under them.
        for (size_t i = 0; i < c->vTasks.size(); ++i)
            f.Add(i, *c->vTasks[i]);
        EXPECT_EQ(f.vRows, k.vRows);
    }
}

} // namespace paneswitchtest

namespace paneswitchtest {

TEST(PanesMembershipTest, AShiftClickReachesTheTasksBelowACategoryOrHeadingWithChildren)
{
    const struct {
        size_t iClicked;
        std::set<size_t> sReached;
    } kCases[] = {
        {0, {0, 1, 2, 3, 4}}, // a topic: up to the next topic
        {1, {1, 2, 3}},       // an element: up to the next element
        {4, {}},              // an element without criteria
        {5, {}},              // a topic without children ends the one above, reaches nothing
        {6, {6, 7, 8}},
        {2, {}},              // a criterion
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.iClicked);
        auto c = Course();
        LUMTRAKTrain::Data d{};
        d.tName.Set(L"Plan");
        d.uRecordId = 1000;
        auto* pPlan = new LUMTRAKTrain(*c, d, nullptr, 0);
        pPlan->AssessInit(*c);
        c->Add(pPlan);
        // The clicked task gets its new value first, as the click itself would do. PropagateTo
        // then carries that value to the tasks it reaches.
        pPlan->Assess(c->vTasks[k.iClicked]->Id())->ValueSet(1);
        const std::vector<size_t> v = AssessMembers::PropagateTo(*c, *pPlan, *c->vTasks[k.iClicked]);
        // Compared as a set, so the order in which the tasks are returned does not matter.
        EXPECT_EQ(std::set<size_t>(v.begin(), v.end()), k.sReached);
        std::set<size_t> sIn;
        for (size_t i = 0; i < c->vTasks.size(); ++i)
            if (pPlan->Assess(c->vTasks[i]->Id())->Value() != 0)
                sIn.insert(i);
        std::set<size_t> sExpected = k.sReached;
        // The clicked task is added because it was set by hand above. It is a member even where
        // nothing is reached, as with 2, 4 and 5.
        sExpected.insert(k.iClicked);
        EXPECT_EQ(sIn, sExpected) << "nothing else changes";
    }
}

} // namespace paneswitchtest
