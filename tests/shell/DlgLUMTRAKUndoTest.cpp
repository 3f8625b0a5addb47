// The main dialog's undo stack with recording records: what the Undo item
// says, what runs and what is destroyed; pushes while an undo runs and while
// discarding; the pending slots; the refresh of a level-assessment pane.
// Deleting the selected node over every selection type.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "nav/LUMNavItem.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/shell/DlgLUMTRAKFixedDlg.h"
#include "tests/support/QLXTestSupport.h"
#include "nav/LUMUndo.h"

namespace dlgundotest {

// What the records did, in order: "run A", "gone A".
using Log = std::vector<QLXString>;

// A record that reports its own execution and destruction. It keeps the log by reference, so the
// log has to outlive every stack or slot that still holds the record.
class Rec : public LUMUndo {
public:
    Rec(const TCHAR* pText, Log& rLog, std::function<void()> fRun = {})
        : LUMUndo(pText), rLog(rLog), fRun(std::move(fRun))
    {
    }
    // Reading tDescription is still valid here, since the base class part is destroyed only after
    // this body.
    ~Rec() override { rLog.push_back(TEXT("gone ") + tDescription); }
    void Execute() override
    {
        // Logged before fRun, so the "run" line comes ahead of whatever the action logs and is
        // there even if the action throws.
        rLog.push_back(TEXT("run ") + tDescription);
        if (fRun)
            fRun();
    }

private:
    Log& rLog;
    std::function<void()> fRun;
};

// The main dialog with every course and node answer fixed: nothing is open.
using Dlg = DlgLUMTRAKFixed;

// The dialog argument is ignored: DlgUndoItem() takes none and reports the Undo item as it stands
// now.
DlgUndoItemShown UndoItem(const DlgLUMTRAK&)
{
    return DlgUndoItem();
}

// The log and the menu belong to the fixture while each dialog is local to a test body. The dialog
// therefore goes first, and records destroyed with it can still write to the log before TearDown
// deletes the menu.
class UndoStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pMenu = DlgMenuBarBuild(DlgMenuBarOptions{});
    }
    void TearDown() override
    {
        DlgMenuBarDelete(pMenu);
        pSandbox.reset();
    }
    // Returns a bare pointer because ownership passes to the stack or slot it is handed to; the
    // "gone" lines show when that owner deletes it.
    Rec* Make(const TCHAR* p, std::function<void()> f = {}) { return new Rec(p, log, std::move(f)); }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    QLXMenu* pMenu = nullptr;
    Log log;
};


// The ampersand tells which action wrote the label last. A push gives "&Undo " and the new
// description, an undo gives "Undo " and the description of the record now on top, and an empty
// stack gives plain "Undo", disabled.
TEST_F(UndoStackTest, PushesRelabelWithAmpersandUndoesWithoutAndTheEmptyStackDisables)
{
    Dlg dlg;
    dlg.UndoPush(Make(TEXT("Assess Student")));
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("&Undo Assess Student"));
    EXPECT_TRUE(UndoItem(dlg).bEnabled);
    dlg.UndoPush(Make(TEXT("Edit Topic")));
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("&Undo Edit Topic"));

    dlg.Undo();
    // The record runs first and is destroyed after; Assess Student below it is not touched.
    EXPECT_EQ(log, (Log{TEXT("run Edit Topic"), TEXT("gone Edit Topic")}));
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("Undo Assess Student"));
    EXPECT_TRUE(UndoItem(dlg).bEnabled);

    dlg.Undo();
    EXPECT_EQ(dlg.UndoCount(), 0u);
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("Undo"));
    EXPECT_FALSE(UndoItem(dlg).bEnabled);

    // Nothing to undo: nothing happens.
    log.clear();
    dlg.Undo();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("Undo"));
}

// While a record executes, the stack counts as running and discarding. A push is then destroyed at
// once, a null push does not empty the history, a flush destroys the armed record instead of
// pushing it, and a nested Undo does nothing.
TEST_F(UndoStackTest, WhatAnExecuteSetsOffLeavesNoTraceAndTheHistoryStays)
{
    Dlg dlg;
    bool bRunning = false, bDiscarding = false;
    dlg.UndoPush(Make(TEXT("Add Student")));
    dlg.UndoStack().UndoPendingGapSet(Make(TEXT("Gap Ref")));
    dlg.UndoPush(Make(TEXT("Move Topic Up"), [&] {
        bRunning = dlg.UndoStack().UndoRunning();
        bDiscarding = dlg.UndoStack().UndoDiscarding() > 0;
        dlg.UndoPush(Make(TEXT("Move Topic Down")));  // the move made by undoing a move
        dlg.UndoPush(nullptr);                         // a course reselected
        dlg.UndoStack().UndoPendingGapFlush();                     // a cell committed
        dlg.Undo();                                    // no second run of this record
    }));
    dlg.Undo();
    EXPECT_TRUE(bRunning);
    EXPECT_TRUE(bDiscarding);
    // Move Topic Up is destroyed last, only after its Execute has returned, so the lambda's
    // captures stay valid while it runs. There is no "gone Add Student", which shows that the null
    // push was ignored.
    EXPECT_EQ(log, (Log{TEXT("run Move Topic Up"), TEXT("gone Move Topic Down"), TEXT("gone Gap Ref"),
                        TEXT("gone Move Topic Up")}));
    EXPECT_EQ(dlg.UndoCount(), 1u);
    EXPECT_EQ(dlg.UndoStack().UndoPending(DlgUndoSlot::Gap), nullptr);
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("Undo Add Student"));
    EXPECT_FALSE(dlg.UndoStack().UndoRunning());
    EXPECT_EQ(dlg.UndoStack().UndoDiscarding(), 0);
}

// An exception from Execute passes through Undo to the caller. The record is not popped, and the
// running and discarding states are set back on the way out; otherwise the later push of Edit
// Course would be discarded.
TEST_F(UndoStackTest, AFailingRecordStaysOnTopAndLaterChangesAreRecorded)
{
    Dlg dlg;
    // The error is thrown as a pointer. QLXTestThrown gives its two texts back joined by a bar.
    dlg.UndoPush(Make(TEXT("Delete Student"), [] {
        throw new QLXFatalError(TEXT("LUMUndoDelete::Execute()"), TEXT("Student Not Found"));
    }));
    EXPECT_EQ(QLXTestThrown([&] { dlg.Undo(); }), TEXT("LUMUndoDelete::Execute()|Student Not Found"));
    EXPECT_EQ(dlg.UndoCount(), 1u);
    EXPECT_FALSE(dlg.UndoStack().UndoRunning());
    EXPECT_EQ(dlg.UndoStack().UndoDiscarding(), 0);
    // The ampersand from the push is still there, so the failed undo did not relabel the item.
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("&Undo Delete Student"));

    dlg.UndoPush(Make(TEXT("Edit Course")));
    EXPECT_EQ(dlg.UndoCount(), 2u);
    // Edit Course lies above the failed record and is undone normally, which brings Delete Student
    // back to the top.
    dlg.Undo();
    EXPECT_EQ(log.back(), TEXT("gone Edit Course"));
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("Undo Delete Student"));
}

// Suspending is counted, not switched. Two suspends and one resume leave a depth of 1, so C is
// destroyed just like B, and only the second resume lets D be recorded. A null push works
// differently from one made during an undo: here it empties the stack although discarding is on.
TEST_F(UndoStackTest, DiscardingNestsAndANullPushStillEmptiesTheStack)
{
    Dlg dlg;
    dlg.UndoPush(Make(TEXT("A")));
    dlg.UndoStack().UndoSuspend(true);
    dlg.UndoStack().UndoSuspend(true);
    dlg.UndoPush(Make(TEXT("B")));
    dlg.UndoStack().UndoSuspend(false);
    dlg.UndoPush(Make(TEXT("C")));
    // Both were destroyed by the push itself, and A, recorded before the suspend, is still on top.
    EXPECT_EQ(log, (Log{TEXT("gone B"), TEXT("gone C")}));
    EXPECT_EQ(dlg.UndoCount(), 1u);
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("&Undo A"));

    dlg.UndoPush(nullptr);
    EXPECT_EQ(log.back(), TEXT("gone A"));
    EXPECT_EQ(dlg.UndoCount(), 0u);
    EXPECT_FALSE(UndoItem(dlg).bEnabled);

    dlg.UndoStack().UndoSuspend(false);
    dlg.UndoPush(Make(TEXT("D")));
    EXPECT_EQ(dlg.UndoCount(), 1u);
    EXPECT_EQ(UndoItem(dlg).tText, TEXT("&Undo D"));
}

TEST_F(UndoStackTest, EverySlotPushesItsRecordOncePerVisitAndDropsAnUnusedOne)
{
    struct Slot {
        DlgUndoSlot e;
        void (DlgUndoStack::*pSet)(LUMUndo*);
        void (DlgUndoStack::*pFlush)();
    };
    // Each row ties a slot to its own setter and flush, so the same checks run through member
    // pointers. A slot is covered only once it has a row here.
    const Slot kSlots[] = {
        {DlgUndoSlot::General, &DlgUndoStack::UndoPendingSet, &DlgUndoStack::UndoPendingFlush},
        {DlgUndoSlot::Curr, &DlgUndoStack::UndoPendingCurrSet, &DlgUndoStack::UndoPendingCurrFlush},
        {DlgUndoSlot::Asgn, &DlgUndoStack::UndoPendingAsgnSet, &DlgUndoStack::UndoPendingAsgnFlush},
        {DlgUndoSlot::Rule, &DlgUndoStack::UndoPendingRuleSet, &DlgUndoStack::UndoPendingRuleFlush},
        {DlgUndoSlot::Gap, &DlgUndoStack::UndoPendingGapSet, &DlgUndoStack::UndoPendingGapFlush},
        {DlgUndoSlot::Grid, &DlgUndoStack::UndoPendingGridSet, &DlgUndoStack::UndoPendingGridFlush},
        {DlgUndoSlot::Artic, &DlgUndoStack::UndoPendingArticSet, &DlgUndoStack::UndoPendingArticFlush},
    };
    for (const Slot& s : kSlots) {
        SCOPED_TRACE(static_cast<int>(s.e));
        log.clear();
        // A new dialog for each row, so its stack and slots start empty. It is destroyed at the
        // end of the loop body, which adds a "gone" line to the log.
        Dlg dlg;
        // A visit that changed nothing: its record goes when the slot is armed again.
        (dlg.UndoStack().*s.pSet)(Make(TEXT("first visit")));
        (dlg.UndoStack().*s.pSet)(Make(TEXT("Assess Student")));
        EXPECT_EQ(log, (Log{TEXT("gone first visit")}));
        EXPECT_EQ(dlg.UndoCount(), 0u);
        // The comparison is true for one index only, so this also catches a setter that arms a
        // neighbouring slot.
        for (int i = 0; i < static_cast<int>(DlgUndoSlot::Count); ++i)
            EXPECT_EQ(dlg.UndoStack().UndoPending(static_cast<DlgUndoSlot>(i)) != nullptr, i == static_cast<int>(s.e));

        // Ten committed cells in one visit: one step.
        for (int i = 0; i < 10; ++i)
            (dlg.UndoStack().*s.pFlush)();
        // The first flush moves the record to the stack and leaves the slot empty; the other nine
        // find nothing to push.
        EXPECT_EQ(dlg.UndoCount(), 1u);
        EXPECT_EQ(UndoItem(dlg).tText, TEXT("&Undo Assess Student"));
        EXPECT_EQ(dlg.UndoStack().UndoPending(s.e), nullptr);

        // Emptying the stack leaves an armed record armed; the dialog's end destroys it.
        (dlg.UndoStack().*s.pSet)(Make(TEXT("next visit")));
        dlg.UndoPush(nullptr);
        // A null push clears the stack but not the slots, so the record armed above is still
        // waiting.
        EXPECT_NE(dlg.UndoStack().UndoPending(s.e), nullptr);
        log.clear();
    }
    // The log is cleared at the top of each pass, so what is left here comes from the dialog of
    // the last row.
    EXPECT_EQ(log, (Log{TEXT("gone next visit")}));
}

// The assessment records the main dialog makes after an undo, by type.
std::vector<int> vAssessMade;
// Stands in for the real factory and notes each type asked for. The records log to a static sink,
// because a plain function has no fixture log to reach and the sink outlives every dialog.
LUMUndo* MakeAssess(LUMNavPtr p)
{
    static Log lSink;
    vAssessMade.push_back(static_cast<int>(p.eSelectionType));
    return new Rec(TEXT("Assess Level"), lSink);
}

TEST_F(UndoStackTest, OnlyTheLevelAssessmentPaneOnScreenRefreshesAndArmsAFreshRecord)
{
    struct Row {
        SelectionType eShown, eUndone;
        bool bActs;
    };
    // The last two rows must do nothing: in one the undone type differs from the type on screen,
    // in the other they match but a student is not a level assessment.
    const Row kRows[] = {
        {selLUMNavTaskCategoryLevelAssess, selLUMNavTaskCategoryLevelAssess, true},
        {selLUMNavTaskMasteryLevelAssess, selLUMNavTaskMasteryLevelAssess, true},
        {selLUMNavGapLevelAssess, selLUMNavGapLevelAssess, true},
        {selLUMNavGridLevelAssess, selLUMNavGridLevelAssess, true},
        {selLUMNavAsgnLevelAssess, selLUMNavAsgnLevelAssess, true},
        {selLUMNavTaskCategoryLevelAssess, selLUMNavTaskMasteryLevelAssess, false},
        {selLUMNavStudent, selLUMNavStudent, false},
    };
    auto pOld = DlgUndoAssessFactory::Set(&MakeAssess);
    for (const Row& r : kRows) {
        SCOPED_TRACE(static_cast<int>(r.eShown));
        vAssessMade.clear();
        Dlg dlg;
        dlg.PaneActivate(nullptr, LUMNavPtr::FromParts(r.eShown, nullptr, nullptr));
        // Arms the General slot with a recognisable record, so the description found there later
        // tells whether it was replaced.
        dlg.UndoStack().UndoPendingSet(Make(TEXT("before the undo")));

        // The pair brackets an undo: true before it, false after it. Both calls reach the page,
        // but only one of them makes a new record, as the single entry in vAssessMade shows.
        dlg.UndoAssessRefresh(r.eUndone, true);
        dlg.UndoAssessRefresh(r.eUndone, false);

        std::vector<int> vRefreshes;
        // All page ids are searched, not just the one shown, so a refresh sent to a hidden page
        // would lengthen the list and fail the comparison. A page that is not a placeholder counts
        // as having no calls.
        for (int i = 0; i < pgCount; ++i) {
            auto* pPage = dynamic_cast<DlgPagePlaceholder*>(dlg.Page(static_cast<DlgPageId>(i)));
            for (const DlgPageCall& c : pPage != nullptr ? pPage->Calls() : std::vector<DlgPageCall>{})
                if (c.eKind == DlgPageCall::UndoRefresh)
                    vRefreshes.push_back(c.bEnable ? 1 : 0);
        }
        if (r.bActs) {
            EXPECT_EQ(vRefreshes, (std::vector<int>{1, 0})) << "before, then after, on the one page shown";
            EXPECT_EQ(vAssessMade, std::vector<int>{static_cast<int>(r.eShown)});
            ASSERT_NE(dlg.UndoStack().UndoPending(DlgUndoSlot::General), nullptr);
            EXPECT_EQ(dlg.UndoStack().UndoPending(DlgUndoSlot::General)->Description(), TEXT("Assess Level"));
        } else {
            EXPECT_TRUE(vRefreshes.empty());
            EXPECT_TRUE(vAssessMade.empty());
            ASSERT_NE(dlg.UndoStack().UndoPending(DlgUndoSlot::General), nullptr);
            EXPECT_EQ(dlg.UndoStack().UndoPending(DlgUndoSlot::General)->Description(), TEXT("before the undo"));
        }
    }
    DlgUndoAssessFactory::Set(pOld);
}

} // namespace dlgundotest
