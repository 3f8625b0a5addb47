// The task list in the tree: building it from the course, adding, deleting,
// importing and sorting so that the course file keeps the tree's order,
// the neighbour tests behind the move and combine buttons, and the two
// mastery-level nodes.
#include <cstring>

#include "framework/core/QLXStr.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavLevelAssess.h"
#include "nav/LUMNavTask.h"
#include "tests/nav/LUMNavTaskFixture.h"

using namespace lumnavtest;

namespace lum_nav_task_test {

class NavTaskTest : public FamilyTest {
protected:
    LUMNavTaskCategoryList* List() { return pCourse->TaskCategoryList(); }
    std::vector<QLXString> Dump() { return TreeDump(pWindow->Tree(), List()); }
    // Looks the label up below the whole task list and converts the node through its handle. A
    // missing label records a failure and returns null, so a caller that uses the result directly
    // relies on the label being there.
    template <class N>
    N* Node(const TCHAR* pLabel)
    {
        LUMNavItem* p = NodeNamed(List(), pLabel);
        if (p == nullptr) {
            ADD_FAILURE() << "no node " << QLXStringToANSI(pLabel);
            return nullptr;
        }
        // Has to be decided at compile time: returning the plain item would not compile for the
        // derived node types.
        if constexpr (std::is_same_v<N, LUMNavItem>)
            return p;
        else
            return p->NavPtr();
    }
};

// One course to write and the tree expected from it, in the form TreeDump gives: two blanks per
// level and " *" for bold.
struct BuildCase {
    const char* pName;
    std::vector<TaskRow> vRows;
    bool bProtected;
    std::vector<QLXString> vTree;
};

} // namespace lum_nav_task_test

using namespace lum_nav_task_test;

TEST_F(NavTaskTest, BuildingTheTaskList)
{
    const QLXString N = TEXT("New Performance Element ...");
    const QLXString M = TEXT("New Measurement Criteria ...");
    // A performance element without a topic before it goes under "Forced Category", and a criteria
    // without a performance element under its topic goes under "Forced Heading"; neither forced
    // node is bold. Criteria are numbered through the whole list and do not restart, so "Strike an
    // arc" is 4 in the default course. A topic flagged "!" still shows the children it has but
    // gets no placeholder for more. In a write-protected course all three kinds of placeholder are
    // missing, while the two mastery-level nodes stay.
    const std::vector<BuildCase> vCases = {
        {"default",
         TaskRowsDefault(),
         false,
         {TEXT("Safety *"), TEXT("  Shop safety *"), TEXT("    1. Wear goggles"), TEXT("    2. Clear the bench - Inactive *"),
          TEXT("    ") + M, TEXT("  Fire *"), TEXT("    3. Use the extinguisher"), TEXT("    ") + M, TEXT("  ") + N,
          TEXT("Welding *"), TEXT("  Arc welding *"), TEXT("    4. Strike an arc"), TEXT("    ") + M, TEXT("  ") + N,
          TEXT("Reference *"), TEXT("New Topic ..."), TEXT("Task Mastery Levels for Inclusion on TRAK"),
          TEXT("Task Mastery Levels Taught To")}},
        {"begins with a heading",
         {{'H', L"Shop safety"}, {'I', L"Wear goggles"}},
         false,
         {TEXT("Forced Category"), TEXT("  Shop safety *"), TEXT("    1. Wear goggles"), TEXT("    ") + M,
          TEXT("  ") + N, TEXT("New Topic ..."), TEXT("Task Mastery Levels for Inclusion on TRAK"),
          TEXT("Task Mastery Levels Taught To")}},
        {"begins with an item",
         {{'I', L"Wear goggles"}, {'C', L"Welding"}},
         false,
         {TEXT("Forced Category"), TEXT("  Forced Heading"), TEXT("    1. Wear goggles"), TEXT("    ") + M,
          TEXT("  ") + N, TEXT("Welding *"), TEXT("  ") + N, TEXT("New Topic ..."),
          TEXT("Task Mastery Levels for Inclusion on TRAK"), TEXT("Task Mastery Levels Taught To")}},
        {"item right after a topic",
         {{'C', L"Safety"}, {'H', L"Shop safety"}, {'I', L"Wear goggles"}, {'C', L"Welding"}, {'I', L"Strike an arc"}},
         false,
         {TEXT("Safety *"), TEXT("  Shop safety *"), TEXT("    1. Wear goggles"), TEXT("    ") + M, TEXT("  ") + N,
          TEXT("Welding *"), TEXT("  Forced Heading"), TEXT("    2. Strike an arc"), TEXT("    ") + M, TEXT("  ") + N,
          TEXT("New Topic ..."), TEXT("Task Mastery Levels for Inclusion on TRAK"),
          TEXT("Task Mastery Levels Taught To")}},
        {"no-children topic",
         {{'C', L"Reference", "!"}, {'H', L"Charts"}, {'I', L"Read a chart"}},
         false,
         {TEXT("Reference *"), TEXT("  Charts *"), TEXT("    1. Read a chart"), TEXT("    ") + M, TEXT("New Topic ..."),
          TEXT("Task Mastery Levels for Inclusion on TRAK"), TEXT("Task Mastery Levels Taught To")}},
        {"write-protected",
         {{'C', L"Safety"}, {'H', L"Shop safety"}, {'I', L"Wear goggles"}},
         true,
         {TEXT("Safety *"), TEXT("  Shop safety *"), TEXT("    1. Wear goggles"),
          TEXT("Task Mastery Levels for Inclusion on TRAK"), TEXT("Task Mastery Levels Taught To")}},
    };
    for (const BuildCase& r : vCases) {
        SCOPED_TRACE(r.pName);
        // Starts every row with a fresh folder and window, as all of them write the same file
        // name.
        TearDown();
        SetUp();
        // The flag is set before the course is saved, so the tree is built from a course that is
        // already protected.
        ASSERT_NE(nullptr, Open(r.vRows, [&](CrossWalkTestCourse& c) {
            if (r.bProtected)
                c.hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectTaskList;
        }));
        EXPECT_EQ(r.vTree, Dump());
        // No forced record joins the course.
        EXPECT_EQ(r.vRows.size(), pCourse->Course()->vTasks.size());
        EXPECT_EQ(!r.bProtected, List()->New() != nullptr);
        // Not the number of topics: it is 1 in every row, also for the default course with its
        // three topics.
        EXPECT_EQ(1u, List()->ItemCount());
    }
}

TEST_F(NavTaskTest, WriteProtectionOnRemovesOnlyTheTopicPlaceholder)
{
    ASSERT_NE(nullptr, Open(TaskRowsDefault()));
    const std::vector<QLXString> vBefore = Dump();
    // The two calls in this test give back the setting from before: false when protection goes on,
    // true when it goes off again.
    EXPECT_FALSE(pCourse->WriteProtectTaskList(true));
    std::vector<QLXString> vExpected = vBefore;
    vExpected.erase(std::find(vExpected.begin(), vExpected.end(), QLXString(TEXT("New Topic ..."))));
    // The placeholders inside the topics stay, unlike in a course that was protected when its tree
    // was built.
    EXPECT_EQ(vExpected, Dump());
    EXPECT_EQ(nullptr, List()->New());
    EXPECT_TRUE(pCourse->WriteProtectTaskList(false));
    // Taking the protection off does not bring the topic placeholder back into the open tree.
    EXPECT_EQ(vExpected, Dump());
    // This is the window's own flag, apart from the course setting just switched off. On its own
    // it is enough to forbid New and Delete.
    pWindow->bTaskListProtected = true;
    EXPECT_FALSE(List()->NewAllowed());
    EXPECT_FALSE(Node<LUMNavTaskItem>(TEXT("1. Wear goggles"))->DeleteAllowed());
}

namespace lum_nav_task_test {

// What the new-element panes do: a record, its node, the owner's Add, bold
// but for criteria, the node's own placeholder, then the model in tree order
// and renumbered.
template <class Node, class Owner>
Node* PaneAdd(LUMNavCourse* pCourse, Owner* pOwner, char cKind, const wchar_t* pText)
{
    // The two flags tell the kinds apart: true and true for a topic, false and true for a
    // performance element, false and false for a criteria. The imports further down pass the same
    // pairs.
    LUMTRAKTask* pTask = LUMNavTaskFamily::NewRecord(*pCourse->Course(), cKind == 'C', cKind != 'I', pText);
    auto* pNode = new Node(pCourse->TreeView(), pOwner, pTask);
    pOwner->Add(pNode);
    pCourse->TreeView()->ItemBold(pNode, cKind != 'I');
    // The placeholder must fit the level below the new node. A criteria has no children and gets
    // none.
    if constexpr (std::is_same_v<Node, LUMNavTaskCategory>)
        pNode->Add(new LUMNavTaskHeadingNew(pCourse->TreeView(), pNode));
    else if constexpr (std::is_same_v<Node, LUMNavTaskHeading>)
        pNode->Add(new LUMNavTaskItemNew(pCourse->TreeView(), pNode));
    // Sorting comes first: it brings the course's tasks into tree order, and the numbers are then
    // given along that order.
    pCourse->SortTasks();
    pCourse->AssignTaskNumbers();
    return pNode;
}

// The Delete command's part after the undo record: the node's Delete, then
// the node is destroyed once the command returned.
void CommandDelete(LUMNavItem* pNode)
{
    // The node is still used for its tree after Delete, so Delete must not destroy it; Retire does
    // that.
    pNode->Delete();
    pNode->TreeView()->Retire(pNode);
}

} // namespace lum_nav_task_test

TEST_F(NavTaskTest, AddsDeletesAndImportsKeepTheTreeOrderInTheFile)
{
    ASSERT_NE(nullptr, Open(TaskRowsDefault()));
    auto* pFire = Node<LUMNavTaskHeading>(TEXT("Fire"));
    PaneAdd<LUMNavTaskItem>(pCourse, pFire, 'I', L"Fight a fire");
    // Three criteria come before it, so the new one is number 4, and "Strike an arc" in the next
    // topic moves from 4 to 5. Item counts from 0, so 1 is the second criteria of "Fire".
    EXPECT_EQ(NodeNamed(pFire, TEXT("4. Fight a fire")), pFire->Item(1));
    EXPECT_STREQ(TEXT("5. Strike an arc"), Node<LUMNavTaskItem>(TEXT("5. Strike an arc"))->Label());
    auto* pPainting = PaneAdd<LUMNavTaskCategory>(pCourse, List(), 'C', L"Painting");
    // The new topic is the last one by ChildCount, although the placeholder and the two level
    // nodes follow it in the tree: they are not counted here.
    EXPECT_EQ(pPainting, List()->Item(List()->ChildCount() - 1));

    // Imports: a heading into the selected topic; an item with nothing
    // implied makes "? Topic" and "? Heading" first.
    pWindow->Pick(pPainting);
    pCourse->Import(LUMNavTaskFamily::NewRecord(*pCourse->Course(), false, true, L"Spraying"));
    // The list itself implies neither a topic nor a performance element, so the import below has
    // to make both.
    pWindow->Pick(List());
    pCourse->Import(LUMNavTaskFamily::NewRecord(*pCourse->Course(), false, false, L"Loose item"));
    // As in PaneAdd, the caller sorts and numbers after adding; here once for both imports.
    pCourse->SortTasks();
    pCourse->AssignTaskNumbers();

    // Deleting a topic takes its performance elements and criteria along.
    CommandDelete(Node<LUMNavTaskCategory>(TEXT("Welding")));
    // No call to AssignTaskNumbers follows: the deletion itself renumbers, so "Clear the bench"
    // goes from 2 to 1 and is found under its new label on the next line.
    CommandDelete(Node<LUMNavTaskItem>(TEXT("1. Wear goggles")));
    EXPECT_STREQ(TEXT("1. Clear the bench - Inactive"), Node<LUMNavTaskItem>(TEXT("1. Clear the bench - Inactive"))->Label());
    // "Welding" is gone with all below it, so "Loose item" is number 4 after the three criteria
    // left in "Safety". The topics and performance elements made by the import are bold like any
    // other, which forced nodes are not.
    const std::vector<QLXString> vTree = {
        TEXT("Safety *"),
        TEXT("  Shop safety *"),
        TEXT("    1. Clear the bench - Inactive *"),
        TEXT("    New Measurement Criteria ..."),
        TEXT("  Fire *"),
        TEXT("    2. Use the extinguisher"),
        TEXT("    3. Fight a fire"),
        TEXT("    New Measurement Criteria ..."),
        TEXT("  New Performance Element ..."),
        TEXT("Reference *"),
        TEXT("Painting *"),
        TEXT("  Spraying *"),
        TEXT("    New Measurement Criteria ..."),
        TEXT("  New Performance Element ..."),
        TEXT("? Topic *"),
        TEXT("  ? Heading *"),
        TEXT("    4. Loose item"),
        TEXT("    New Measurement Criteria ..."),
        TEXT("  New Performance Element ..."),
        TEXT("New Topic ..."),
        TEXT("Task Mastery Levels for Inclusion on TRAK"),
        TEXT("Task Mastery Levels Taught To"),
    };
    EXPECT_EQ(vTree, Dump());
    // Saving writes the tasks in the order the course holds them, so they are sorted into tree
    // order first.
    pCourse->SortTasks();
    LUMNavCourse::SaveSelected();
    // Leaves the course before its file is loaded by a second course object.
    LUMNavCourse::Select(nullptr);
    // The stored texts carry neither the number nor the "- Inactive" ending; those belong to the
    // labels. "? Topic" and "? Heading" are real records and are saved.
    const std::vector<QLXString> vStored = {
        TEXT("C Safety"),   TEXT("H Shop safety"), TEXT("I Clear the bench"), TEXT("H Fire"),
        TEXT("I Use the extinguisher"), TEXT("I Fight a fire"), TEXT("C Reference"), TEXT("C Painting"),
        TEXT("H Spraying"), TEXT("C ? Topic"),     TEXT("H ? Heading"),       TEXT("I Loose item"),
    };
    EXPECT_EQ(vStored, StoredTasks());
}

TEST_F(NavTaskTest, ForcedNodesNeverReachTheCourse)
{
    // "Shop safety" has no topic before it and "Strike an arc" has no performance element in
    // "Welding", so this one course has a forced node of either kind.
    ASSERT_NE(nullptr, Open({{'H', L"Shop safety"}, {'I', L"Wear goggles"}, {'C', L"Welding"}, {'I', L"Strike an arc"}}));
    auto* pForced = Node<LUMNavTaskCategory>(TEXT("Forced Category"));
    ASSERT_TRUE(pForced->IsForced());
    // Adds, moves and imports sort the course: the forced records are passed over.
    PaneAdd<LUMNavTaskItem>(pCourse, Node<LUMNavTaskHeading>(TEXT("Shop safety")), 'I', L"Wipe the mask");
    pCourse->SortTasks();
    // Deleting a forced node deletes its children's records, none of its own.
    CommandDelete(Node<LUMNavTaskHeading>(TEXT("Forced Heading")));
    // The first deletion took "Strike an arc" along; this one takes "Shop safety" with "Wear
    // goggles" and "Wipe the mask". "Welding" is the one record left to save.
    CommandDelete(pForced);
    pCourse->SortTasks();
    LUMNavCourse::SaveSelected();
    LUMNavCourse::Select(nullptr);
    const std::vector<QLXString> vStored = {TEXT("C Welding")};
    EXPECT_EQ(vStored, StoredTasks());
}

namespace lum_nav_task_test {

const std::vector<TaskRow>& MoveRows()
{
    // Covers the special cases in one course: two topics that differ only in case, a performance
    // element and a topic flagged "!" that nevertheless have children, and topics without any
    // children at the end.
    static const std::vector<TaskRow> v = {
        {'C', L"Safety"},    {'H', L"Shop safety"}, {'I', L"Goggles"}, {'I', L"Gloves"},
        {'H', L"Fire", "!"}, {'I', L"Extinguish"},  {'C', L"Reference", "!"}, {'H', L"Charts"},
        {'I', L"Read"},      {'C', L"Welding"},     {'H', L"Arc"},      {'I', L"Strike"},
        {'C', L"SAFETY"},    {'C', L"Empty"},
    };
    return v;
}

// What is expected of one node: the Move Up and Move Down buttons, Combine (1 on, 0 off), and
// whether New is allowed.
struct MoveCase {
    const TCHAR* pLabel;
    bool bUp;
    bool bDown;
    int iCombine; // -1: not a topic
    bool bNew;
};

} // namespace lum_nav_task_test

TEST_F(NavTaskTest, NeighboursMovesAndCombine)
{
    ASSERT_NE(nullptr, Open(MoveRows()));
    // New depends on the parent and not on the node: "Charts" and "3. Extinguish" sit under
    // flagged parents, so it is off for them, while the flagged "Fire" itself allows it. "Arc" can
    // move up past "Reference", which takes no children, into "Safety", and down into the empty
    // "SAFETY". "5. Strike" cannot move down, since no performance element follows.
    const std::vector<MoveCase> vCases = {
        // Topics move among topics; Combine wants another topic of the same description.
        {TEXT("Safety"), false, true, 1, true},
        {TEXT("Reference"), true, true, 0, true},
        {TEXT("Welding"), true, true, 0, true},
        {TEXT("SAFETY"), true, true, 1, true},
        {TEXT("Empty"), true, false, 0, true},
        // Performance elements cross into the nearest topic that takes children.
        {TEXT("Shop safety"), false, true, -1, true},
        {TEXT("Fire"), true, true, -1, true},
        {TEXT("Charts"), true, true, -1, false},
        {TEXT("Arc"), true, true, -1, true},
        // Criteria cross into the nearest performance element that takes them.
        {TEXT("1. Goggles"), false, true, -1, true},
        {TEXT("2. Gloves"), true, true, -1, true},
        {TEXT("3. Extinguish"), true, true, -1, false},
        {TEXT("4. Read"), true, true, -1, true},
        {TEXT("5. Strike"), true, false, -1, true},
    };
    for (const MoveCase& r : vCases) {
        SCOPED_TRACE(QLXStringToANSI(r.pLabel));
        LUMNavItem* p = NodeNamed(List(), r.pLabel);
        ASSERT_NE(nullptr, p);
        // New buttons start out enabled, so an off state found below was set by the test that was
        // called. They are made anew for every row to keep that so.
        PaneButton tUp, tDown, tCombine;
        // Topics have a test of their own because Combine exists for them alone; the other levels
        // answer to MoveTest.
        if (r.iCombine >= 0) {
            static_cast<LUMNavTaskCategory*>(p->NavPtr())->MoveCombineTest(&tUp, &tDown, &tCombine);
            EXPECT_EQ(r.iCombine == 1, tCombine.bOn);
        } else {
            p->MoveTest(&tUp, &tDown);
        }
        EXPECT_EQ(r.bUp, tUp.bOn);
        EXPECT_EQ(r.bDown, tDown.bOn);
        EXPECT_EQ(r.bNew, p->NewAllowed());
    }
    auto* pSafety = Node<LUMNavTaskCategory>(TEXT("Safety"));
    auto* pWelding = Node<LUMNavTaskCategory>(TEXT("Welding"));
    // First and last are meant across topics. "Fire" ends "Safety" but is not last, as later
    // topics can take it; "Arc" is alone in "Welding" but not first, as "Safety" lies above.
    EXPECT_TRUE(pSafety->IsFirstInList(Node<LUMNavTaskHeading>(TEXT("Shop safety"))->NavPtr()));
    EXPECT_FALSE(pSafety->IsLastInList(Node<LUMNavTaskHeading>(TEXT("Fire"))->NavPtr()));
    EXPECT_FALSE(pWelding->IsFirstInList(Node<LUMNavTaskHeading>(TEXT("Arc"))->NavPtr()));
    EXPECT_EQ(Node<LUMNavTaskHeading>(TEXT("Fire")), pSafety->LastHeading());
    // "Shop safety" is enough to make this true, even though "Fire" is flagged. A topic without
    // performance elements gives false.
    EXPECT_TRUE(pSafety->HasUnflaggedHeading());
    EXPECT_FALSE(Node<LUMNavTaskCategory>(TEXT("Empty"))->HasUnflaggedHeading());
    // LastHeading needs at least one performance element; on an empty topic it throws and does not
    // return null.
    EXPECT_EQ(TEXT("LUMNAVTaskCategory::LastHeading()|i<0"),
              QLXTestThrown([&] { Node<LUMNavTaskCategory>(TEXT("Empty"))->LastHeading(); }));

    // Protected: every button off, New and Delete off everywhere.
    pWindow->bTaskListProtected = true;
    PaneButton tUp, tDown, tCombine;
    pWelding->MoveCombineTest(&tUp, &tDown, &tCombine);
    EXPECT_FALSE(tUp.bOn || tDown.bOn || tCombine.bOn);
    Node<LUMNavTaskHeading>(TEXT("Arc"))->MoveTest(&tUp, &tDown);
    EXPECT_FALSE(tUp.bOn || tDown.bOn);
    // One node of each level, as the window's flag has to hold for all three.
    for (const TCHAR* pLabel : {TEXT("Welding"), TEXT("Arc"), TEXT("5. Strike")}) {
        EXPECT_FALSE(NodeNamed(List(), pLabel)->NewAllowed());
        EXPECT_FALSE(NodeNamed(List(), pLabel)->DeleteAllowed());
    }
}

TEST_F(NavTaskTest, NewEndsOnAPlaceholder)
{
    ASSERT_NE(nullptr, Open(MoveRows()));
    // The node New starts from, the placeholder it ends on and that placeholder's owner.
    const std::vector<std::vector<LUMNavItem*>> vCases = {
        {List(), List()->New(), List()},
        {Node<LUMNavItem>(TEXT("Welding")), List()->New(), List()},
        {Node<LUMNavItem>(TEXT("Arc")), NodeNamed(Node<LUMNavItem>(TEXT("Welding")), TEXT("New Performance Element ...")),
         Node<LUMNavItem>(TEXT("Welding"))},
        {Node<LUMNavItem>(TEXT("5. Strike")), NodeNamed(Node<LUMNavItem>(TEXT("Arc")), TEXT("New Measurement Criteria ...")),
         Node<LUMNavItem>(TEXT("Arc"))},
    };
    // New goes to the placeholder beside the starting node, not below it: from "Arc" it ends on
    // the one in "Welding", from "5. Strike" on the one in "Arc". Only the list, which has no such
    // neighbour, goes to a placeholder of its own.
    for (const auto& r : vCases) {
        SCOPED_TRACE(QLXStringToANSI(r[0]->Label()));
        // The placeholders were looked up by label or through New, both of which can give null, so
        // this is checked before the node is used.
        ASSERT_NE(nullptr, r[1]);
        pWindow->Pick(r[0]);
        EXPECT_TRUE(r[0]->NewAllowed());
        r[0]->ItemNew();
        EXPECT_EQ(r[1], pWindow->pSelected);
        EXPECT_EQ(r[2], r[1]->Parent());
    }
}

TEST_F(NavTaskTest, LevelNodes)
{
    ASSERT_NE(nullptr, Open(TaskRowsDefault()));
    LUMNavTaskMasteryLevelAssess* pMastery = List()->MasteryLevelAssess();
    LUMNavTaskCategoryLevelAssess* pLevels = List()->CategoryLevelAssess();
    LUMTRAKCourse* pModel = pCourse->Course();
    LUMTRAKTask* pGoggles = Node<LUMNavTaskItem>(TEXT("1. Wear goggles"))->Task();
    // The casts are needed because the two nodes have different classes and the loop's list must
    // have one element type.
    for (LUMNavItem* p : {static_cast<LUMNavItem*>(pLevels), static_cast<LUMNavItem*>(pMastery)}) {
        EXPECT_FALSE(p->NewAllowed());
        EXPECT_FALSE(p->DeleteAllowed());
        EXPECT_TRUE(p->SaveAllowed());
        EXPECT_EQ(nullptr, p->ContextMenu());
    }
    // Each selection of the mastery node links the tasks to their parents
    // again; leaving it, or selecting the other node, does not.
    pModel->AssignParentsTaskNull();
    pWindow->Pick(pLevels);
    // The links were cleared just before, so a null parent shows that selecting the other level
    // node left them alone.
    EXPECT_EQ(nullptr, pGoggles->pParent);
    pWindow->Pick(pMastery);
    EXPECT_NE(nullptr, pGoggles->pParent);
    // Moves off the mastery node before the links are cleared again, so that its next selection is
    // a real change.
    pWindow->Pick(pLevels);
    pModel->AssignParentsTaskNull();
    pWindow->Pick(List());
    EXPECT_EQ(nullptr, pGoggles->pParent);
    // A second visit has to link the tasks again, not just the first one.
    pWindow->Pick(pMastery);
    EXPECT_NE(nullptr, pGoggles->pParent);
    EXPECT_TRUE(pWindow->Called(TEXT("Enable(1,selLUMNavTaskMasteryLevelAssess)")));
}
