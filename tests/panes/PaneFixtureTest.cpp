// The shared fixture course as a later test finds it after loading, and the
// undo oracle's view of the file.
#include <gtest/gtest.h>

#include "framework/core/QLXStr.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudSet.h"
#include "model/LUMTRAKStudent.h"
#include "tests/panes/PaneFixtureCourse.h"
#include "tests/panes/PaneUndoOracle.h"
#include "tests/support/QLXTestSupport.h"

namespace panefixturetest {

// Each test writes a fresh course into its own temporary folder and loads it into a second course
// object, so the values it checks have been through the file and are not left over from the
// writer.
class PaneFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        panefixture::PaneCourseWrite(Path());
        pCourse = std::make_unique<LUMTRAKCourse>(Path().c_str());
        pCourse->ShowProgressSet(false);
        // Turns an exception from Load into text to compare. The ASSERT makes this failure fatal,
        // and googletest then skips the test body but still runs TearDown.
        const QLXString t = QLXTestThrown([&] { pCourse->Load(true, false); }, TEXT(""));
        ASSERT_EQ(t, TEXT(""));
    }
    void TearDown() override
    {
        // The course lets go of its file first, then is pruned and destroyed, all while the
        // temporary folder member still exists.
        pCourse->CloseFileHeldOpen();
        pCourse->Prune();
        pCourse.reset();
    }
    QLXString Path() const { return dir / TEXT("40404.lum"); }
    uint32_t Task(const wchar_t* pText) const
    {
        for (const LUMTRAKTask* p : pCourse->vTasks)
            if (p->d.tDescription.Get() == pText)
                return p->Id();
        // Records a failure without stopping the test; the caller goes on with id 0.
        ADD_FAILURE() << "no task " << QLXTestNarrow(QLXStringFromW(pText));
        return 0;
    }

    // Kept apart from the test body so that the body can run it inside QLXTestThrown, which
    // reports an exception as a failed comparison. It returns void because the ASSERT macros leave
    // the function with a plain return.
    void Check();

    QLXTestTempDir dir;
    std::unique_ptr<LUMTRAKCourse> pCourse;
};

TEST_F(PaneFixtureTest, HoldsARecordOfEveryKindWithItsValues)
{
    EXPECT_EQ(QLXTestThrown([&] { Check(); }, TEXT("")), TEXT(""));
}

void PaneFixtureTest::Check()
{
    LUMTRAKCourse& c = *pCourse;
    // The counts are fatal checks because the lines below index these vectors. Four gap elements
    // are "Gap outcome" plus GP, GP.1 and GP.1.1, which puts the item with the cross-walk at index
    // 3; the grid elements add up the same way. A record added to the fixture changes these
    // numbers.
    ASSERT_EQ(c.vTasks.size(), 10u);
    ASSERT_EQ(c.vStudents.size(), 3u);
    ASSERT_EQ(c.vAsgnElems.size(), 4u);
    ASSERT_EQ(c.vRuleElems.size(), 1u);
    ASSERT_EQ(c.vSegs.size(), 1u);
    ASSERT_EQ(c.vTrains.size(), 1u);
    ASSERT_EQ(c.vStudSets.size(), 1u);
    ASSERT_EQ(c.vCurrElems.size(), 3u);
    ASSERT_EQ(c.vGapElems.size(), 4u);
    ASSERT_EQ(c.vGridElems.size(), 4u);
    ASSERT_EQ(c.vArtics.size(), 3u);
    // The first records are the ones the earliest pane tests were written against.
    EXPECT_EQ(c.vGridElems[0]->d.tDescription.Get(), L"Grid level");
    EXPECT_EQ(c.vGapElems[0]->d.tDescription.Get(), L"Gap outcome");

    // Assignments keep the table's order after loading: index 2 is "Goggles quiz" and index 3 is
    // "Bench quiz".
    const LUMTRAKAsgnElem* pQuiz = c.vAsgnElems[2];
    EXPECT_EQ(pQuiz->d.tId.Get(), L"QZ.1.1");
    EXPECT_EQ(pQuiz->AsgnRef(Task(L"Wear goggles"))->Value(), 100u);
    EXPECT_EQ(c.vAsgnElems[3]->AsgnRef(Task(L"Clear the bench"))->Value(), 50u);
    EXPECT_EQ(c.vStudents[0]->mapGrade.Find(pQuiz->Id())->Value(), 88u);
    EXPECT_EQ(c.vRuleElems[0]->RuleRef(Task(L"Strike an arc"))->Value(), 25u);
    // The rule's text "QZ.1" is the start of this element's id "QZ.1.1".
    EXPECT_TRUE(c.vRuleElems[0]->IsMatch(*pQuiz));
    EXPECT_EQ(c.vSegs[0]->Assess(Task(L"Wear goggles"))->Value(), 3u);
    EXPECT_EQ(c.vTrains[0]->Assess(Task(L"Strike an arc"))->Value(), 2u);
    EXPECT_EQ(c.vTrains[0]->tPreamble, L"Before the plan");
    EXPECT_EQ(c.vStudSets[0]->d.iAcadYear, 2007);
    EXPECT_EQ(c.vStudents[0]->mapAssess.Find(Task(L"Wear goggles"))->Value(), 3u);
    EXPECT_EQ(c.vCurrElems[2]->CurrRef(Task(L"Light the torch"))->Value(), 2u);
    EXPECT_EQ(c.vGapElems[3]->Find(Task(L"Wear goggles"))->Value(), 2u);
    EXPECT_EQ(c.vGridElems[3]->Find(Task(L"Strike an arc"))->Value(), 3u);
    EXPECT_EQ(c.vArtics[2]->Assess(Task(L"Strike an arc"))->Value(), 1u);
}

// A record added and deleted again leaves the file as it was but for the
// next-record-id counter: the oracle sees no change only when it ignores it.
TEST_F(PaneFixtureTest, TheOracleCanIgnoreTheNextRecordIdCounter)
{
    // Both oracles are made, and both first saves taken, before the record exists, so the loose
    // one remembers the counter at its old value.
    paneundo::UndoOracle exact(*pCourse), loose(*pCourse, true);
    const std::string sExact = exact.Saved(), sLoose = loose.Saved();
    LUMTRAKStudSet::Data d{};
    d.tCourseId.Set(L"40404");
    auto* p = new LUMTRAKStudSet(*pCourse, d);
    pCourse->Add(p);
    // The pointer is not used after this call. The course holds the same records as before, and
    // the test relies on the counter having moved on: the exact save must differ, while the loose
    // save, written with the old counter, must match.
    pCourse->Delete(p);
    EXPECT_NE(exact.Saved(), sExact);
    EXPECT_EQ(loose.Saved(), sLoose);
}

} // namespace panefixturetest
