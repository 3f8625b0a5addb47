// Moving task nodes one step and combining topics in the main window, over
// a course written through the model: what the tree and the course's task
// order become, what is pushed for undo, and that undoing a move (its record
// takes the reverse step) puts the node back and leaves the stack as it was.
#include <cstdio>
#include <memory>
#include <vector>

#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavTask.h"
#include "framework/core/QLXLogTest.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgLUMTRAKMove.h"
#include "tests/shell/DlgLUMTRAKTestFixture.h"

using namespace lumnavtest;
using qlxui::ModalAnswer;

namespace dlgmovetest {

// The move's record as its undo does it: the node at the location after
// the move steps back towards the location before.
class RecordedMove : public LUMUndo {
public:
    // tAfter is read from the node while the record is built, so the record has to be made after
    // the node has reached its new place. The old place can no longer be asked for then and is
    // passed in.
    RecordedMove(LUMNavPtr p, LUMNavLoc tBefore)
        : LUMUndo(TEXT("Move")), eType(p.eSelectionType), tBefore(tBefore), tAfter(p.NavLoc())
    {
        ++iMade;
    }
    void Execute() override
    {
        // The node is looked up again by its location, so this only works while the task list is
        // as the move left it. It is selected first because MoveUp and MoveDown act on the
        // selection.
        const LUMNavPtr p = tAfter.ItemPtr(pCourseNode);
        pDlgLUMTRAK->ItemSelect(p.Item());
        // A smaller location lies earlier in the tree: the node had moved up, so it must now go
        // down.
        if (tAfter < tBefore)
            pDlgLUMTRAK->MoveDown();
        else
            pDlgLUMTRAK->MoveUp();
    }
    SelectionType eType;
    LUMNavLoc tBefore;
    LUMNavLoc tAfter;
    // Counts each record built, including one that the reverse step makes during an undo. Tests
    // therefore compare it with a value read just before the move.
    inline static int iMade = 0;
    // Not an owning pointer. The test reads the record before it calls Undo and does not touch it
    // afterwards.
    inline static RecordedMove* pLast = nullptr;
    // Execute resolves its location against this node, so a test must set it before the first
    // Undo.
    inline static LUMNavCourse* pCourseNode = nullptr;
};

LUMUndo* MakeMove(LUMNavPtr p, LUMNavLoc tBefore)
{
    auto* pRecord = new RecordedMove(p, tBefore);
    RecordedMove::pLast = pRecord;
    return pRecord;
}

// Stands in for the snapshot of the whole course. Execute restores nothing, so with it tests can
// check that a snapshot was made and pushed, but not what undoing it brings back.
class RecordedSnapshot : public LUMUndo {
public:
    using LUMUndo::LUMUndo;
    void Execute() override {}
    inline static int iMade = 0;
};

LUMUndo* MakeSnapshot(const TCHAR* pText)
{
    ++RecordedSnapshot::iMade;
    return new RecordedSnapshot(pText);
}

// Topics, headings (performance elements) and items; "!" takes no children.
const std::vector<TaskRow>& MoveRows()
{
    // The nodes marked "!" are placed so that moves have to pass them: A2 between two open
    // headings, Blocked between two open topics, and D1 as the only heading of Delta. Blocked
    // still owns B1, so the mark bars newcomers without emptying the node.
    static const std::vector<TaskRow> v = {
        {'C', L"Alpha"},       {'H', L"A1"}, {'I', L"a1x"},    {'H', L"A2", "!"}, {'H', L"A3"},      {'I', L"a3x"},
        {'C', L"Blocked", "!"}, {'H', L"B1"}, {'C', L"Gamma"},  {'H', L"G1"},      {'I', L"g1x"},     {'H', L"G2"},
        {'I', L"g2x"},         {'C', L"Delta"}, {'H', L"D1", "!"}, {'C', L"Epsilon"}, {'H', L"E1"},    {'I', L"e1x"},
    };
    return v;
}

class MoveTest : public dlgtest::MainWindowCourseTest {
protected:
    // The makers are replaced for the whole process, so the old ones are kept for TearDown. The
    // counters are static and would otherwise carry over from the test before.
    void SetUp() override
    {
        MainWindowCourseTest::SetUp();
        pOldMove = LUMUndoMoveFactory::Set(&MakeMove);
        pOldSnapshot = LUMUndoCourseFactory::Set(&MakeSnapshot);
        RecordedMove::iMade = 0;
        RecordedSnapshot::iMade = 0;
    }
    void TearDown() override
    {
        LUMUndoMoveFactory::Set(pOldMove);
        LUMUndoCourseFactory::Set(pOldSnapshot);
        MainWindowCourseTest::TearDown();
    }

    // Runs fBody in the main window with the course of vRows open.
    void WithCourse(const std::vector<TaskRow>& vRows, const std::function<void(DlgLUMTRAK&, LUMNavCourse*)>& fBody)
    {
        // The course file is written anew on each call, so a test that calls this twice starts its
        // second half from the original rows, whatever the first half did to the course.
        TaskCourseWrite(*pData / TEXT("2007\\jones\\40404.lum"), vRows);
        MainWindowCourseTest::WithCourse(TEXT("Mary Jones"), TEXT("Test - T1"), fBody);
    }

    LUMUndoMoveFactory::Maker pOldMove = nullptr;
    LUMUndoCourseFactory::Maker pOldSnapshot = nullptr;
};

// The task list as the tree shows it, by description: "Alpha(A1*(a1x) A2!)";
// "*" bold heading, "!" takes no children; placeholders left out.
QLXString TaskTree(LUMNavTreeView* pTree, LUMNavTaskCategoryList* pList)
{
    QLXString t;
    // A std::function rather than auto, because the lambda calls itself for the level below.
    std::function<void(LUMNavItem*)> fWalk = [&](LUMNavItem* pOwner) {
        bool bFirst = true;
        for (QLXDlgTreeViewItem* p = pTree->FirstChild(pOwner); p != nullptr; p = pTree->Next(p)) {
            auto* pNode = static_cast<LUMNavItem*>(p);
            const SelectionType e = pNode->SelectionType();
            // The three task types have no common access to their task here, so each is cast by
            // its selection type. Any other node yields null and is skipped together with whatever
            // hangs below it.
            const LUMTRAKTask* pTask = e == selLUMNavTaskCategory ? static_cast<LUMNavTaskCategory*>(pNode->NavPtr())->Task()
                                       : e == selLUMNavTaskHeading ? static_cast<LUMNavTaskHeading*>(pNode->NavPtr())->Task()
                                       : e == selLUMNavTaskItem    ? static_cast<LUMNavTaskItem*>(pNode->NavPtr())->Task()
                                                                   : nullptr;
            if (pTask == nullptr)
                continue;
            if (!bFirst)
                t += TEXT(" ");
            bFirst = false;
            t += pTask->Description().c_str();
            // Bold is read from the tree control itself and not from the model, so the text shows
            // what the user sees. The "!" below comes from the task.
            if (e == selLUMNavTaskHeading &&
                (TreeView_GetItemState(pTree->Handle(), p->Handle(), TVIS_BOLD) & TVIS_BOLD) != 0)
                t += TEXT("*");
            if (pTask->NoChildren())
                t += TEXT("!");
            if (e != selLUMNavTaskItem && pTree->FirstChild(p) != nullptr) {
                // The bracket is written before it is known whether any child is a task. If the
                // walk added nothing, as with a lone placeholder, the text is cut back to iMark
                // and "A3*(" becomes "A3*" again.
                const size_t iMark = t.size();
                t += TEXT("(");
                fWalk(pNode);
                if (t.size() == iMark + 1)
                    t.resize(iMark);
                else
                    t += TEXT(")");
            }
        }
    };
    fWalk(pList);
    return t;
}

// The course's task vector as descriptions, one blank apart.
QLXString TaskOrder(LUMNavCourse* pCourse)
{
    // The vector is flat: topics, headings and items stand one after the other, and only their
    // order ties an item to its heading. That is why the tests compare it with the flattened tree
    // after each move.
    QLXString t;
    for (const LUMTRAKTask* p : pCourse->Course()->vTasks) {
        if (!t.empty())
            t += TEXT(" ");
        t += p->Description().c_str();
    }
    return t;
}

// The tree's text without marks and brackets: the order the course must keep.
QLXString Flat(QLXString t)
{
    // Brackets turn into blanks, marks vanish and a run of blanks shrinks to one, so
    // "Alpha(A1*(a1x) A2*!)" becomes "Alpha A1 a1x A2". Descriptions used in these tests must not
    // contain brackets or marks themselves.
    QLXString r;
    for (TCHAR c : t) {
        if (c == TEXT('(') || c == TEXT(')'))
            c = TEXT(' ');
        if (c == TEXT('*') || c == TEXT('!'))
            continue;
        if (c == TEXT(' ') && (r.empty() || r.back() == TEXT(' ')))
            continue;
        r += c;
    }
    while (!r.empty() && r.back() == TEXT(' '))
        r.pop_back();
    return r;
}

// Searches depth first through the navigation items, not the tree control, and returns the first
// match or null. The combine tests tell "Safety", "SAFETY" and "safety" apart by this function, so
// the comparison has to stay case sensitive.
LUMNavItem* TaskNode(LUMNavCourse* pCourse, const TCHAR* pDescription)
{
    std::function<LUMNavItem*(LUMNavItem*)> fFind = [&](LUMNavItem* pOwner) -> LUMNavItem* {
        for (LUMNavItem* p : pOwner->Children()) {
            const SelectionType e = p->SelectionType();
            const LUMTRAKTask* pTask = e == selLUMNavTaskCategory ? static_cast<LUMNavTaskCategory*>(p->NavPtr())->Task()
                                       : e == selLUMNavTaskHeading ? static_cast<LUMNavTaskHeading*>(p->NavPtr())->Task()
                                       : e == selLUMNavTaskItem    ? static_cast<LUMNavTaskItem*>(p->NavPtr())->Task()
                                                                   : nullptr;
            if (pTask != nullptr && pTask->Description() == pDescription)
                return p;
            if (LUMNavItem* pFound = fFind(p))
                return pFound;
        }
        return nullptr;
    };
    return fFind(pCourse->TaskCategoryList());
}

// The labels of the measurement criteria in tree order, and what they must
// read once the tasks are numbered: "1. a1x", "2. a3x" ...
std::vector<QLXString> ItemLabels(LUMNavTreeView* pTree, LUMNavItem* pOwner)
{
    // A node's own label goes in before those below it, which gives the order from top to bottom
    // in which the items are numbered.
    std::vector<QLXString> v;
    for (QLXDlgTreeViewItem* p = pTree->FirstChild(pOwner); p != nullptr; p = pTree->Next(p)) {
        auto* pNode = static_cast<LUMNavItem*>(p);
        if (pNode->SelectionType() == selLUMNavTaskItem)
            v.push_back(pNode->Label());
        const std::vector<QLXString> vBelow = ItemLabels(pTree, pNode);
        v.insert(v.end(), vBelow.begin(), vBelow.end());
    }
    return v;
}

std::vector<QLXString> Numbered(LUMNavCourse* pCourse)
{
    // Builds the expected labels from the course alone, so that the comparison with the tree's
    // labels does not use the tree twice. Headings are not counted and the number runs on across
    // them: the next number is one more than the labels collected so far.
    std::vector<QLXString> v;
    for (const LUMTRAKTask* p : pCourse->Course()->vTasks)
        if (!p->IsHeading())
            v.push_back(QLXStringFormat(64, TEXT("%d. %s"), static_cast<int>(v.size() + 1), p->Description().c_str()));
    return v;
}

struct MoveCase {
    const TCHAR* pNode;
    bool bUp;
    // The task list afterwards; null: unchanged, nothing pushed.
    const TCHAR* pAfter;
};

} // namespace dlgmovetest

using namespace dlgmovetest;

TEST_F(MoveTest, MovesOneStepAcrossIntoTheNearestOpenParentAndTheReverseStepPutsItBack)
{
    const TCHAR* pStart =
        TEXT("Alpha(A1*(a1x) A2*! A3*(a3x)) Blocked!(B1*) Gamma(G1*(g1x) G2*(g2x)) Delta(D1*!) Epsilon(E1*(e1x))");
    // A node that leaves its parent downwards becomes the first child of the next open parent, and
    // one that leaves upwards becomes the last child of the one before. So a1x going down lands
    // before a3x, and e1x going up lands after g2x. That makes each step exactly reversible by the
    // opposite one.
    const std::vector<MoveCase> vCases = {
        // The first topic up and the last down change nothing.
        {TEXT("Alpha"), true, nullptr},
        {TEXT("Epsilon"), false, nullptr},
        // Among siblings.
        {TEXT("Alpha"), false,
         TEXT("Blocked!(B1*) Alpha(A1*(a1x) A2*! A3*(a3x)) Gamma(G1*(g1x) G2*(g2x)) Delta(D1*!) Epsilon(E1*(e1x))")},
        {TEXT("G2"), true,
         TEXT("Alpha(A1*(a1x) A2*! A3*(a3x)) Blocked!(B1*) Gamma(G2*(g2x) G1*(g1x)) Delta(D1*!) Epsilon(E1*(e1x))")},
        // A first performance element up passes the topic without children
        // and becomes the last of the topic before, with its items.
        {TEXT("G1"), true,
         TEXT("Alpha(A1*(a1x) A2*! A3*(a3x) G1*(g1x)) Blocked!(B1*) Gamma(G2*(g2x)) Delta(D1*!) Epsilon(E1*(e1x))")},
        // An item past the end of its heading skips a heading without children...
        {TEXT("a1x"), false,
         TEXT("Alpha(A1* A2*! A3*(a1x a3x)) Blocked!(B1*) Gamma(G1*(g1x) G2*(g2x)) Delta(D1*!) Epsilon(E1*(e1x))")},
        {TEXT("a3x"), true,
         TEXT("Alpha(A1*(a1x a3x) A2*! A3*) Blocked!(B1*) Gamma(G1*(g1x) G2*(g2x)) Delta(D1*!) Epsilon(E1*(e1x))")},
        // ... and past the end of its topic a topic with no open heading.
        {TEXT("g2x"), false,
         TEXT("Alpha(A1*(a1x) A2*! A3*(a3x)) Blocked!(B1*) Gamma(G1*(g1x) G2*) Delta(D1*!) Epsilon(E1*(g2x e1x))")},
        {TEXT("e1x"), true,
         TEXT("Alpha(A1*(a1x) A2*! A3*(a3x)) Blocked!(B1*) Gamma(G1*(g1x) G2*(g2x e1x)) Delta(D1*!) Epsilon(E1*)")},
    };
    WithCourse(MoveRows(), [&](DlgLUMTRAK& dlg, LUMNavCourse* pCourse) {
        RecordedMove::pCourseNode = pCourse;
        LUMNavTaskCategoryList* pList = pCourse->TaskCategoryList();
        // Each case expects this starting text, and the undo at the end of a case restores it for
        // the next one.
        ASSERT_EQ(TaskTree(dlg.NavTree(), pList), pStart);
        for (const MoveCase& c : vCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pNode) + (c.bUp ? " up" : " down"));
            LUMNavItem* pNode = TaskNode(pCourse, c.pNode);
            ASSERT_NE(pNode, nullptr);
            dlg.ItemSelect(pNode);
            ASSERT_EQ(dlg.CurrentSelection().Item(), pNode);
            // Counts are taken anew for each case, so the checks below measure this one step only.
            const size_t nUndo = dlg.UndoCount();
            const int nMade = RecordedMove::iMade;
            const QLXString tLabel = pNode->Label();
            if (c.bUp)
                dlg.MoveUp();
            else
                dlg.MoveDown();
            const QLXString tAfter = TaskTree(dlg.NavTree(), pList);
            EXPECT_EQ(tAfter, c.pAfter != nullptr ? c.pAfter : pStart);
            // Runs for the unchanged cases as well: a refused move must not disturb the course
            // either.
            EXPECT_EQ(TaskOrder(pCourse), Flat(tAfter)) << "the course keeps the tree's order";
            if (c.pAfter == nullptr) {
                EXPECT_EQ(dlg.UndoCount(), nUndo);
                continue;
            }
            EXPECT_EQ(dlg.SelectedItem(), pNode) << "the moved node stays selected";
            // Moving G2 up puts g2x before g1x, so their numbers 4 and 3 change places. Labels
            // left as they were would fail here.
            EXPECT_EQ(ItemLabels(dlg.NavTree(), pList), Numbered(pCourse)) << "renumbered";
            // Asserted before pLast is read; without a new record it would still point to the one
            // from an earlier case.
            ASSERT_EQ(RecordedMove::iMade, nMade + 1);
            ASSERT_EQ(dlg.UndoCount(), nUndo + 1);
            RecordedMove* pRecord = RecordedMove::pLast;
            // The record's Execute chooses its direction by this same comparison, so a wrong
            // location here would send the undo the wrong way.
            EXPECT_EQ(pRecord->tAfter < pRecord->tBefore, c.bUp);
            // Undo runs the record, which calls MoveUp or MoveDown on the dialog again. The count
            // returning to nUndo shows that this inner move does not leave an entry of its own,
            // which would make undo go back and forth for ever.
            dlg.Undo();
            EXPECT_EQ(dlg.UndoCount(), nUndo) << "the reverse step's own record is discarded";
            EXPECT_EQ(TaskTree(dlg.NavTree(), pList), pStart) << "the reverse step";
            EXPECT_EQ(TaskOrder(pCourse), Flat(pStart));
            // Undoing also has to bring back the label, which may carry a number.
            EXPECT_EQ(QLXString(pNode->Label()), tLabel);
        }
    });
}

namespace dlgmovetest {

// Three topics of one description in three spellings, with another between.
const std::vector<TaskRow>& CombineRows()
{
    // S3 and S4 have no items, so headings with and without children are both gathered, and
    // Welding has to come through untouched.
    static const std::vector<TaskRow> v = {
        {'C', L"Safety"}, {'H', L"S1"},  {'I', L"s1x"}, {'C', L"Welding"}, {'H', L"W1"}, {'I', L"w1x"},
        {'C', L"SAFETY"}, {'H', L"S2"},  {'I', L"s2x"}, {'H', L"S3"},      {'C', L"safety"}, {'H', L"S4"},
    };
    return v;
}

// Hook for Combine that throws once it is handed the number 2. The exception interrupts the work
// after it has begun, which is the state the test needs.
void FailAtSecond(int iMoved)
{
    if (iMoved == 2)
        throw new QLXFatalError(TEXT("test"), TEXT("Injected"));
}

} // namespace dlgmovetest

TEST_F(MoveTest, CombineGathersTheHeadingsOfEveryTopicOfTheSameDescriptionUnderOneSnapshot)
{
    WithCourse(CombineRows(), [&](DlgLUMTRAK& dlg, LUMNavCourse* pCourse) {
        LUMNavTaskCategoryList* pList = pCourse->TaskCategoryList();
        const QLXString tStart = TaskTree(dlg.NavTree(), pList);
        ASSERT_EQ(tStart, TEXT("Safety(S1*(s1x)) Welding(W1*(w1x)) SAFETY(S2*(s2x) S3*) safety(S4*)"));

        // Nothing but a topic is combined.
        dlg.ItemSelect(TaskNode(pCourse, TEXT("S2")));
        // S2 is a heading within a topic that could be combined, yet the call must neither change
        // the list nor make a snapshot.
        dlg.Combine();
        EXPECT_EQ(TaskTree(dlg.NavTree(), pList), tStart);
        EXPECT_EQ(RecordedSnapshot::iMade, 0);

        // A failure half way still leaves the snapshot on the stack.
        dlg.ItemSelect(TaskNode(pCourse, TEXT("SAFETY")));
        const size_t nBefore = dlg.UndoCount();
        // The hook is set by a free function and stays until it is replaced, so it is cleared
        // right after the call; the second half of the test combines without it.
        DlgCombineFaultSet(&FailAtSecond);
        EXPECT_EQ(QLXTestThrown([&] { dlg.Combine(); }), TEXT("test|Injected"));
        DlgCombineFaultSet(nullptr);
        EXPECT_EQ(RecordedSnapshot::iMade, 1);
        // The entry is there although Combine did not finish, so the snapshot must be pushed no
        // later than the failure. Pushing it only on success would leave a half combined list with
        // no way back.
        EXPECT_EQ(dlg.UndoCount(), nBefore + 1) << "one undo returns the task list";
    });
    // Opens a freshly written course, because the failure above stopped Combine part of the way.
    WithCourse(CombineRows(), [&](DlgLUMTRAK& dlg, LUMNavCourse* pCourse) {
        LUMNavTaskCategoryList* pList = pCourse->TaskCategoryList();
        dlg.ItemSelect(TaskNode(pCourse, TEXT("SAFETY")));
        const size_t nBefore = dlg.UndoCount();
        // The first half has already made one snapshot, so the check below is relative.
        const int nMade = RecordedSnapshot::iMade;
        dlg.Combine();
        const QLXString tAfter = TaskTree(dlg.NavTree(), pList);
        // The selected topic keeps its spelling and its place behind Welding, and the other two
        // are gone. The headings stand in their former tree order: S1 from the topic before, then
        // its own S2 and S3, then S4 from the topic after.
        EXPECT_EQ(tAfter, TEXT("Welding(W1*(w1x)) SAFETY(S1*(s1x) S2*(s2x) S3* S4*)"));
        EXPECT_EQ(TaskOrder(pCourse), Flat(tAfter));
        EXPECT_EQ(ItemLabels(dlg.NavTree(), pList), Numbered(pCourse));
        EXPECT_EQ(RecordedSnapshot::iMade, nMade + 1);
        ASSERT_EQ(dlg.UndoCount(), nBefore + 1);
        EXPECT_EQ(dlg.SelectedItem(), TaskNode(pCourse, TEXT("SAFETY")));
    });
}

TEST_F(MoveTest, LookupsFindTheFamilyNodeAtOrAboveTheSelectionOrSayWhy)
{
    struct LookupCase {
        const TCHAR* pSelected;
        const TCHAR* pCategory; // the description found, or the message thrown
        const TCHAR* pHeading;
    };
    WithCourse(MoveRows(), [&](DlgLUMTRAK& dlg, LUMNavCourse* pCourse) {
        // From an item both lookups climb to the owner of the wanted kind, and a node of that kind
        // is its own answer. Gamma is a topic with headings below it, yet the heading lookup fails
        // there: it never searches downwards.
        const std::vector<LookupCase> vCases = {
            {TEXT("g1x"), TEXT("Gamma"), TEXT("G1")},
            {TEXT("G2"), TEXT("Gamma"), TEXT("G2")},
            {TEXT("Gamma"), TEXT("Gamma"), TEXT("DlgLUMTRAK::CurrentHeading()|No heading selection implied: Gamma")},
        };
        // Returns the description found, or the thrown text if the lookup failed. An empty t is
        // taken as the sign of a failure, so the tasks looked up must have a description.
        auto text = [](auto fLookup) {
            QLXString t;
            const QLXString tThrown = QLXTestThrown([&] { t = fLookup()->Task()->Description().c_str(); });
            return t.empty() ? tThrown : t;
        };
        for (const LookupCase& c : vCases) {
            SCOPED_TRACE(QLXTestNarrow(c.pSelected));
            dlg.ItemSelect(TaskNode(pCourse, c.pSelected));
            EXPECT_EQ(text([&] { return dlg.CurrentCategory(); }), c.pCategory);
            EXPECT_EQ(text([&] { return dlg.CurrentHeading(); }), c.pHeading);
        }
        // The course node implies no node of any family.
        dlg.ItemSelect(pCourse);
        // Some of the messages end with the label of the selected node and the category ones do
        // not, so the label is read here and not written out.
        const QLXString tCourse = pCourse->Label();
        EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentCategory(); }),
                  TEXT("DlgLUMTRAK::CurrentCategory()|No category selection implied"));
        EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentCategoryAsgn(); }),
                  TEXT("DlgLUMTRAK::CurrentCategoryAsgn()|No assignment category selection implied"));
        EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentHeadingAsgn(); }),
                  TEXT("DlgLUMTRAK::CurrentHeadingAsgn()|No assignment heading selection implied: ") + tCourse);
        EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentHeadingGrid(); }),
                  TEXT("DlgLUMTRAK::CurrentHeadingGrid()|No heading selection implied: ") + tCourse);
        EXPECT_FALSE(dlg.CurrentCourseReadOnly());
    });
    // A main window that has selected nothing yet.
    DlgLUMTRAK dlg;
    // With nothing selected the lookups throw a message of their own. The wording and its capitals
    // differ from one lookup to the next, and the comparison is exact.
    EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentHeading(); }), TEXT("DlgLUMTRAK::CurrentHeading()|No item selected"));
    EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentCategoryGap(); }), TEXT("DlgLUMTRAK::CurrentCategoryGap()|No Item Selected"));
    EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentCategoryAsgn(); }),
              TEXT("DlgLUMTRAK::CurrentCategoryAsgn()|No assignment Item Selected"));
    EXPECT_EQ(QLXTestThrown([&] { dlg.CurrentHeadingAsgn(); }),
              TEXT("DlgLUMTRAK::CurrentHeadingAsgn()|No assignment item selected"));
    // Without a course the answer is read-only, while the open course above gave false.
    EXPECT_TRUE(dlg.CurrentCourseReadOnly()) << "no course open";
}

// In a process of its own, so that the trace file is this test's: each
// button writes its line before it asks the main window, here absent.
QLXTEST_CHILD(MoveButtonsTrace)
{
    QLXTestTempDir tDir;
    ::SetCurrentDirectoryW(tDir.Path().c_str());
    // Switched on after the working directory has been changed to the temporary one and before the
    // first click.
    QLXLogTestEnable(true);
    DlgMoveUp up;
    DlgMoveDown down;
    DlgCategoryCombine combine;
    // No main window exists in this process, so each Click is expected to throw. The thrown text
    // is printed for the parent test to read.
    QLXDlgButton* aButtons[] = {&up, &down, &combine};
    for (QLXDlgButton* p : aButtons)
        std::printf("%s\n", QLXTestNarrow(QLXTestThrown([&] { p->Click(); })).c_str());
    QLXLogTestEnable(false);
    std::string tTrace = QLXTestReadFile(QLXLogTestObject().FileName());
    std::erase(tTrace, '\0'); // the trace is UTF-16; its texts here are ASCII
    // Prints one line per button, "traced" or "missing", so a lost trace line shows up in the
    // parent's failure output.
    for (const char* pLine : {"DlgMoveUp::Click()", "DlgMoveDown::Click()", "DlgCategoryCombine::Click()"})
        std::printf("%s %s\n", pLine, tTrace.find(pLine) != std::string::npos ? "traced" : "missing");
    std::fflush(stdout);
    return 0;
}

// Two halves: the child process shows that a click is traced even when it then fails for lack of a
// main window, and the part below shows that the buttons really drive the dialog.
TEST_F(MoveTest, ThePaneButtonsTraceTheirClickAndCallTheMainWindow)
{
    {
        QLXTestChild child("MoveButtonsTrace", {}, true);
        ASSERT_EQ(child.Wait(), 0u);
        const std::string t = child.Output();
        // The first three texts are the thrown messages, the last three the child's findings in
        // its trace file. The whole output is added to a failure, since the child's own state is
        // gone by then.
        for (const char* pLine :
             {"DlgMoveUp::Click()|pDlgLUMTRAK==NULL", "DlgMoveDown::Click()|pDlgLUMTRAK==NULL",
              "DlgCategoryCombine::Click()|pDlgLUMTRAK==NULL", "DlgMoveUp::Click() traced",
              "DlgMoveDown::Click() traced", "DlgCategoryCombine::Click() traced"})
            EXPECT_NE(t.find(pLine), std::string::npos) << pLine << "\n" << t;
    }
    // Filled while the course is open and compared after the window has closed.
    QLXString tAfterUp, tAfterDown, tAfterCombine;
    WithCourse(CombineRows(), [&](DlgLUMTRAK& dlg, LUMNavCourse* pCourse) {
        LUMNavTaskCategoryList* pList = pCourse->TaskCategoryList();
        DlgMoveUp up;
        DlgMoveDown down;
        DlgCategoryCombine combine;
        EXPECT_EQ(QLXString(up.Caption()), TEXT("Move Up"));
        EXPECT_EQ(QLXString(down.Caption()), TEXT("Move Down"));
        EXPECT_EQ(QLXString(combine.Caption()), TEXT("Combine"));
        // S3 is selected only once: it stays selected after moving up, so the Down button acts on
        // the same node and restores the order.
        dlg.ItemSelect(TaskNode(pCourse, TEXT("S3")));
        up.Click();
        tAfterUp = TaskTree(dlg.NavTree(), pList);
        down.Click();
        tAfterDown = TaskTree(dlg.NavTree(), pList);
        // This time the last of the three spellings is selected. All headings gather under
        // "safety", where the test above gathered them under "SAFETY", so it is the selection that
        // decides which topic survives.
        dlg.ItemSelect(TaskNode(pCourse, TEXT("safety")));
        combine.Click();
        tAfterCombine = TaskTree(dlg.NavTree(), pList);
    });
    EXPECT_EQ(tAfterUp, TEXT("Safety(S1*(s1x)) Welding(W1*(w1x)) SAFETY(S3* S2*(s2x)) safety(S4*)"));
    EXPECT_EQ(tAfterDown, TEXT("Safety(S1*(s1x)) Welding(W1*(w1x)) SAFETY(S2*(s2x) S3*) safety(S4*)"));
    EXPECT_EQ(tAfterCombine, TEXT("Welding(W1*(w1x)) safety(S1*(s1x) S2*(s2x) S3* S4*)"));
}
