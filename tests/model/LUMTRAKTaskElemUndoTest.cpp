// A task's undo buffers for the values elements hold for it: saved in list
// order, restored with their modified bits, and the entries made again when a
// deleted task comes back.
#include <gtest/gtest.h>

#include "model/LUMTRAKHierarchy.h"
#include "tests/model/LUMTRAKRecordTestSupport.h"

namespace {

class Content : public LUMTRAKCourseContent {};

} // namespace

TEST(LUMTRAKTaskUndo, ElementValuesComeBackWithTheTask)
{
    TestCourse tasks(2);
    Content c;
    c.vTasks = tasks.vTasks;
    LUMTRAKTask& rTask = *c.vTasks[1];
    LUMTRAKCurrElem::Data dCurr{};
    LUMTRAKCurrElem curr(c, 40, dCurr);
    LUMTRAKAsgnElem::DATA dAsgn{};
    LUMTRAKAsgnElem asgn(c, 41, dAsgn);
    c.vCurrElems.push_back(&curr);
    c.vAsgnElems.push_back(&asgn);
    curr.CurrRef(rTask.Id())->ValueSet(3);
    asgn.AsgnRef(rTask.Id())->ValueSet(250);

    uint8_t* pCurr = nullptr;
    uint8_t* pAsgn = nullptr;
    size_t nCurr = 0, nAsgn = 0;
    rTask.CurrRefSave(c, pCurr, nCurr);
    rTask.AsgnRefSave(c, pAsgn, nAsgn);
    std::unique_ptr<uint8_t[]> pOwnedCurr(pCurr), pOwnedAsgn(pAsgn);
    ASSERT_EQ(1u, nCurr);
    ASSERT_EQ(4u, nAsgn);
    EXPECT_EQ(0x83, pCurr[0]);

    // the task is deleted, then the deletion undone
    curr.Delete(rTask);
    asgn.Delete(rTask);
    ExpectFatal([&] { rTask.CurrRefRestore(c, pCurr, nCurr, false); }, TEXT("LUMTRAKTask::CurrRefRestore()"),
                TEXT("pCurrRef==NULL"));
    ExpectFatal([&] { rTask.AsgnRefRestore(c, pAsgn, 3, true); }, TEXT("LUMTRAKTask::AsgnRefRestore()"),
                TEXT("iBufferSize!=pCourse->vAsgnElems.size() * sizeof(LUMTRAKAsgnRef::ASGNREF)"));
    rTask.CurrRefRestore(c, pCurr, nCurr, true);
    rTask.AsgnRefRestore(c, pAsgn, nAsgn, true);
    EXPECT_EQ(0x83u, curr.CurrRef(rTask.Id())->ValueRaw());
    EXPECT_EQ(0x800000FAu, asgn.AsgnRef(rTask.Id())->ValueRaw());

    // no elements of a kind: an empty buffer that restores to nothing
    uint8_t* pGap = nullptr;
    size_t nGap = 7;
    rTask.GapRefSave(c, pGap, nGap);
    std::unique_ptr<uint8_t[]> pOwnedGap(pGap);
    EXPECT_EQ(0u, nGap);
    rTask.GapRefRestore(c, pGap, nGap, true);
}
