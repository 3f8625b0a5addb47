// One face of the main window stood in for by a test's own: the undo of a
// level-assessment visit runs against a fake undo sink, with no main dialog.
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgMainFace.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "tests/nav/LUMNavElemFixture.h"
#include "tests/support/QLXTestSupport.h"
#include "undo/LUMUndoAssess.h"

using namespace lumnavtest;

namespace {

// Records what the level record tells the undo sink around its write-back.
class FakeUndoSink : public DlgUndoSink {
public:
    void UndoPush(LUMUndo* pRecord) override
    {
        // ADD_FAILURE only notes the failure and the call goes on, so the record handed over is
        // freed here instead of being leaked.
        ADD_FAILURE() << "a level undo pushes nothing";
        delete pRecord;
    }
    void UndoEnable(bool) override { ADD_FAILURE() << "a level undo locks no selection"; }
    DlgUndoStack& UndoStack() noexcept override
    {
        ADD_FAILURE() << "a level undo needs no stack";
        // A reference must be returned and the fake has no stack to give, so the only way out
        // after the noted failure is to end the process.
        std::abort();
    }
    bool UndoKeepIfRefused() noexcept override { return false; }
    // The pairs are kept in call order, so a test can compare the whole sequence and not only that
    // the calls came.
    void UndoAssessRefresh(SelectionType eType, bool bBefore) override { vCalls.emplace_back(eType, bBefore); }

    std::vector<std::pair<SelectionType, bool>> vCalls;
};

} // namespace

// Each round builds a record, changes the levels behind its back and then executes it, first
// against records out of place and then against the right ones.
TEST_F(ElemTest, ALevelVisitUndoesThroughTheUndoSinkAloneAndChecksEveryIdFirst)
{
    ASSERT_NE(nullptr, OpenElems());
    LUMTRAKCourse& c = *pCourse->Course();
    ASSERT_GE(c.vTasks.size(), 2u);
    // Two of each kind are needed because fSwap exchanges the records at 0 and 1.
    ASSERT_GE(c.vAsgnElems.size(), 2u);
    FakeUndoSink sink;
    {
        DlgMainFaceStandIn<DlgUndoSink> standIn(sink);
        ASSERT_EQ(&sink, DlgMainUndoSink());

        // One kind of level to assess. The functions capture the course by reference and go by
        // position, so after fSwap they reach whichever record then stands at that index.
        struct Case {
            SelectionType eType;
            const TCHAR* pDescription;
            size_t n;
            std::function<uint32_t(size_t)> fGet;
            std::function<void(size_t, uint32_t)> fSet;
            std::function<void()> fSwap; // two records change places
            const TCHAR* pMismatch;
        };
        const Case vCases[] = {
            {selLUMNavTaskCategoryLevelAssess, TEXT("Assess Task Mastery Level for Inclusion on TRAK"),
             c.vTasks.size(), [&](size_t i) { return uint32_t(c.vTasks[i]->d.iProficiencyThreshold); },
             [&](size_t i, uint32_t u) { c.vTasks[i]->d.iProficiencyThreshold = static_cast<uint16_t>(u); },
             [&] { std::swap(c.vTasks[0], c.vTasks[1]); }, TEXT("LUMUndoAssess::Execute()|pTask->Id()!=vId[i]")},
            {selLUMNavTaskMasteryLevelAssess, TEXT("Assess Task Mastery Level Taught To"), c.vTasks.size(),
             [&](size_t i) { return uint32_t(c.vTasks[i]->d.iMasteryLevel); },
             [&](size_t i, uint32_t u) { c.vTasks[i]->d.iMasteryLevel = static_cast<uint16_t>(u); },
             [&] { std::swap(c.vTasks[0], c.vTasks[1]); }, TEXT("LUMUndoAssess::Execute()|pTask->Id()!=vId[i]")},
            {selLUMNavAsgnLevelAssess, TEXT("Assess Assignment"), c.vAsgnElems.size(),
             [&](size_t i) { return c.vAsgnElems[i]->d.iMasteryLevel; },
             [&](size_t i, uint32_t u) { c.vAsgnElems[i]->d.iMasteryLevel = u; },
             [&] { std::swap(c.vAsgnElems[0], c.vAsgnElems[1]); },
             TEXT("LUMUndoAssess::Execute()|pAsgnElem->Id()!=vId[i]")},
        };
        for (const Case& k : vCases) {
            SCOPED_TRACE(QLXTestNarrow(k.pDescription));
            std::vector<uint32_t> vBefore;
            for (size_t i = 0; i < k.n; ++i)
                vBefore.push_back(k.fGet(i));
            // The record must be built before the levels change: it takes the old values at this
            // point and Execute() writes them back. The selection type alone, with both other
            // parts null, tells it which levels to take.
            LUMUndoAssess record(LUMNavPtr::FromParts(k.eType, nullptr, nullptr));
            EXPECT_EQ(QLXString(k.pDescription), record.Description());
            EXPECT_EQ(k.n, record.Count());
            // Raising each level by one makes every value differ from the remembered one, so a
            // level that Execute() left out would show below.
            for (size_t i = 0; i < k.n; ++i)
                k.fSet(i, vBefore[i] + 1);

            // Records that changed places: reported, nothing written, the sink not told.
            sink.vCalls.clear();
            k.fSwap();
            EXPECT_EQ(QLXString(k.pMismatch), QLXTestThrown([&] { record.Execute(); }));
            // Swapped back before reading, so that index 0 is again the record whose level was
            // raised; it must still hold the old value plus one.
            k.fSwap();
            EXPECT_TRUE(sink.vCalls.empty());
            EXPECT_EQ(vBefore[0] + 1, k.fGet(0));

            record.Execute();
            for (size_t i = 0; i < k.n; ++i)
                EXPECT_EQ(vBefore[i], k.fGet(i)) << i;
            // The sink hears twice for one undo, first with true for before the write-back and
            // then with false for after it.
            const std::vector<std::pair<SelectionType, bool>> vTold = {{k.eType, true}, {k.eType, false}};
            EXPECT_EQ(vTold, sink.vCalls);
        }
    }
    EXPECT_EQ(nullptr, DlgMainUndoSink()) << "the stand-in goes with its scope";
}
