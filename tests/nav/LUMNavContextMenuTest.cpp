// The task cross-walk from the tree: the right-click menu and the Edit
// menu's items, one buffer for performance elements and criteria, a
// snapshot handed to the undo factory before every change.
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMUndoFactory.h"
#include "tests/nav/LUMNavTaskFixture.h"

using namespace lumnavtest;

namespace lum_nav_context_menu_test {

using TaskMenu = LUMNavContextMenu<LUMTRAKTask>;
using CourseFactory = LUMUndoCourseFactory;

// A snapshot as the factory hands it out: its description and whether the
// cross-walk of "Wear goggles" was still there when it was taken.
class Snapshot : public LUMUndo {
public:
    Snapshot(const TCHAR* pText, bool bLinked) : LUMUndo(pText), bGogglesLinked(bLinked) {}
    void Execute() override {}
    // Holds the link's state at the moment the snapshot was made. This is how a test tells a
    // snapshot taken before a change from one taken after it.
    bool bGogglesLinked;
};

// The curriculum standard that the tests' tasks are cross-walked to.
LUMTRAKCurrElem* gStandard = nullptr;
// The maker receives only the text, so the objects whose state it records have to reach it through
// these globals. They point into the open course and are valid only between SetUp() and
// TearDown().
LUMTRAKTask* gGoggles = nullptr;

// A task's cross-walk is stored on the standard's side, as an entry under the task's id, and a
// non-zero value means linked. With either global unset the answer is false, so the function can
// be called before a course is open.
bool GogglesLinked()
{
    return gStandard != nullptr && gGoggles != nullptr && gStandard->Find(gGoggles->Id())->Value() != 0;
}

// The text the menu shows for the item (Name() keeps the text it was made with).
QLXString Shown(QLXMenuItem* p)
{
    TCHAR t[256] = {};
    ::GetMenuString(p->Menu()->Handle(), p->Id(), t, 256, MF_BYCOMMAND);
    return t;
}

// The link is looked up when the factory is called, not when the description is read later. During
// a cut of a linked task it records true only if the call comes before the link is removed.
LUMUndo* SnapshotMake(const TCHAR* pText)
{
    return new Snapshot(pText, GogglesLinked());
}

class NavContextMenuTest : public FamilyTest {
protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        pPrevious = CourseFactory::Set(&SnapshotMake);
        // A second course file in the same folder, which the buffer test needs to switch to. It
        // gets the same default tasks, so labels such as "Fire" can be found in both.
        TaskCourseWrite(Path(TEXT("other.lum")), TaskRowsDefault(), {}, L"Other", L"O1");
        ASSERT_NE(nullptr, Open(TaskRowsDefault(), [](CrossWalkTestCourse& c) {
            PeopleAdd(c);
            LUMTRAKCurrElem* p = c.Elem<LUMTRAKCurrElem>(L"Standard 1");
            // Any non-zero value counts as a link for GogglesLinked(), and 1 is enough here.
            p->Find(c.FindTask(L"Wear goggles")->Id())->ValueSetRaw(1);
        }));
        // Set only after the course has opened. If the assertion above fails, SetUp() ends with
        // both globals still null and the test body is not run.
        gStandard = pCourse->Course()->vCurrElems.front();
        gGoggles = Task(TEXT("1. Wear goggles"));
    }
    // The globals are cleared before the base class tears down, so neither can outlive the course
    // it points into.
    void TearDown() override
    {
        CourseFactory::Set(pPrevious);
        gStandard = nullptr;
        gGoggles = nullptr;
        FamilyTest::TearDown();
    }
    LUMNavItem* Node(const TCHAR* pLabel) { return NodeNamed(pCourse->TaskCategoryList(), pLabel); }
    // Items and headings both carry a task but are different classes, so the selection type
    // chooses the cast. Anything that is not an item is taken for a heading, so the label must not
    // be that of a category.
    LUMTRAKTask* Task(const TCHAR* pLabel)
    {
        LUMNavItem* p = Node(pLabel);
        return p->SelectionType() == selLUMNavTaskItem ? static_cast<LUMNavTaskItem*>(p->NavPtr())->Task()
                                                       : static_cast<LUMNavTaskHeading*>(p->NavPtr())->Task();
    }
    // The four popup items after the node's menu was asked for: enabled or not.
    std::vector<bool> Popup(LUMNavItem* pNode)
    {
        // The popup items are shared by all task nodes. Asking for the menu sets them for pNode,
        // so this has to come before the states are read.
        EXPECT_EQ(TaskMenu::pContextMenu, pNode->ContextMenu());
        return {TaskMenu::pMenuItemCopy->Enabled(), TaskMenu::pMenuItemCut->Enabled(),
                TaskMenu::pMenuItemDelete->Enabled(), TaskMenu::pMenuItemPaste->Enabled()};
    }

    CourseFactory::Maker pPrevious = nullptr;
};

} // namespace lum_nav_context_menu_test

using namespace lum_nav_context_menu_test;

// An item is copied and a heading is pasted to. After the copy "Fire" still has nothing of its own
// to copy, cut or delete, but Paste turns on for it because both node classes use the buffer of
// LUMTRAKTask.
TEST_F(NavContextMenuTest, HeadingAndItemShareOneBuffer)
{
    LUMNavItem* pGoggles = Node(TEXT("1. Wear goggles"));
    LUMNavItem* pFire = Node(TEXT("Fire"));
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), Popup(pGoggles));
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), Popup(pFire));
    pGoggles->CrossWalkCopy();
    ASSERT_NE(nullptr, TaskMenu::Image());
    EXPECT_EQ(std::wstring(L"Task to Standards Cross Walk"), TaskMenu::Image()->Title());
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), Popup(pFire));
    // Copy changes nothing and takes no snapshot.
    EXPECT_TRUE(pWindow->vUndo.empty());
    pFire->CrossWalkPaste();
    EXPECT_NE(0u, gStandard->Find(Task(TEXT("Fire"))->Id())->Value());
    ASSERT_EQ(1u, pWindow->vUndo.size());
    EXPECT_EQ(TEXT("Paste Cross Walk: Task to Standards Cross Walk"), pWindow->vUndo[0]->Description());
}

// A cut fills the buffer once and two pastes use it, so pasting leaves the image in place. The
// second paste goes back to the task that was cut, which gives the delete a link to remove.
TEST_F(NavContextMenuTest, CutDeleteAndPasteEachHandOneSnapshotFirst)
{
    LUMNavItem* pStudent = NodeNamed(pCourse->StudentList(), TEXT("Bob"));
    ASSERT_NE(nullptr, pStudent);
    // Selects a node outside the tasks, so that a change which moved the selection to the task
    // would show up at the end.
    pWindow->Pick(pStudent);
    LUMNavItem* pGoggles = Node(TEXT("1. Wear goggles"));
    LUMNavItem* pBench = Node(TEXT("2. Clear the bench - Inactive"));

    pGoggles->CrossWalkCut();
    EXPECT_FALSE(GogglesLinked());
    pBench->CrossWalkPaste();
    EXPECT_NE(0u, gStandard->Find(Task(TEXT("2. Clear the bench - Inactive"))->Id())->Value());
    pGoggles->CrossWalkPaste();
    EXPECT_TRUE(GogglesLinked());
    pGoggles->CrossWalkDelete();
    EXPECT_FALSE(GogglesLinked());

    // The flag is the link of "Wear goggles" before the command. The cut finds it (true), both
    // pastes run while it is gone (false), and the delete finds it restored (true).
    const std::vector<std::pair<QLXString, bool>> vExpected = {
        {TEXT("Cut Cross Walk: Task to Standards Cross Walk"), true},
        {TEXT("Paste Cross Walk: Task to Standards Cross Walk"), false},
        {TEXT("Paste Cross Walk: Task to Standards Cross Walk"), false},
        {TEXT("Delete Cross Walk: Task to Standards Cross Walk for Task"), true},
    };
    // Stops the test on a different count, since the loop below indexes vUndo by the expected
    // size.
    ASSERT_EQ(vExpected.size(), pWindow->vUndo.size());
    for (size_t i = 0; i < vExpected.size(); i++) {
        // The cast holds because SnapshotMake is the maker installed for this test, so the entries
        // in vUndo are Snapshot objects.
        auto* p = static_cast<Snapshot*>(pWindow->vUndo[i].get());
        EXPECT_EQ(vExpected[i].first, p->Description());
        EXPECT_EQ(vExpected[i].second, p->bGogglesLinked) << i;
    }
    // The student is selected again after each change.
    EXPECT_EQ(pStudent, pWindow->pSelected);
    // Once picked, then once after each of the four changes.
    EXPECT_EQ(5, std::count(pWindow->vCalls.begin(), pWindow->vCalls.end(), QLXString(TEXT("ItemSelect(Bob)"))));
}

TEST_F(NavContextMenuTest, WithoutAFactoryNothingIsPushed)
{
    // The result of Set() can be dropped here: SetUp() has already kept the earlier maker, and
    // TearDown() restores that one. The cut below must still change the course even though no undo
    // can be made.
    CourseFactory::Set(nullptr);
    Node(TEXT("1. Wear goggles"))->CrossWalkCut();
    EXPECT_FALSE(GogglesLinked());
    EXPECT_TRUE(pWindow->vUndo.empty());
    EXPECT_FALSE(pWindow->Called(TEXT("UndoPush")));
}

TEST_F(NavContextMenuTest, EditMenuTextsAndProtection)
{
    QLXMenu tEdit(true, true);
    LUMNavCrossWalkMenu tItems;
    tItems.pCopy = tEdit.ItemAdd(TEXT("Item Cross Walk Copy"), 0, nullptr, nullptr);
    tItems.pCut = tEdit.ItemAdd(TEXT("Item Cross Walk Cut"), 0, nullptr, nullptr);
    tItems.pPaste = tEdit.ItemAdd(TEXT("Item Cross Walk Paste"), 0, nullptr, nullptr);
    LUMNavItem* pGoggles = Node(TEXT("1. Wear goggles"));
    // The buffer must be filled before the update, otherwise the Paste item would be disabled and
    // the check for three enabled items would fail.
    pGoggles->CrossWalkCopy();
    pGoggles->CrossWalkMenuUpdate(tItems);
    EXPECT_STREQ(TEXT("Copy Task-to-Standards Cross Walk to Buffer"), Shown(tItems.pCopy).c_str());
    EXPECT_STREQ(TEXT("Cut Task-to-Standards Cross Walk from Task to Buffer"), Shown(tItems.pCut).c_str());
    EXPECT_STREQ(TEXT("Paste Task-to-Standards Cross Walk from Buffer"), Shown(tItems.pPaste).c_str());
    // LUMNavCrossWalkMenu is given no Delete item here, so that text is read from the popup's
    // shared item.
    EXPECT_STREQ(TEXT("Delete Task-to-Standards Cross Walk from Task"), Shown(TaskMenu::pMenuItemDelete).c_str());
    EXPECT_TRUE(tItems.pCopy->Enabled() && tItems.pCut->Enabled() && tItems.pPaste->Enabled());

    // Any protection of the curriculum side, or a read-only course, turns all four off.
    LUMTRAKCourse* pModel = pCourse->Course();
    for (uint8_t eBit : {LUMTRAKHeader::ProtectCurrList, LUMTRAKHeader::ProtectCurrCrossWalk}) {
        pModel->hdr.Course.eMiscFlags |= eBit;
        EXPECT_FALSE(CrossWalkAllowed());
        EXPECT_EQ((std::vector<bool>{false, false, false, false}), Popup(pGoggles));
        // Each bit is cleared again, so the next turn tests its own bit alone and the check after
        // the loop sees an unprotected course. The complement is computed as int, hence the cast
        // back to eight bits.
        pModel->hdr.Course.eMiscFlags &= static_cast<uint8_t>(~eBit);
    }
    EXPECT_TRUE(CrossWalkAllowed());
    // A category has no menu; the base labels and disables the Edit items.
    LUMNavItem* pSafety = Node(TEXT("Safety"));
    EXPECT_EQ(nullptr, pSafety->ContextMenu());
    // The items still carry the texts and states of "Wear goggles", so the update has to overwrite
    // both for a node without a cross-walk.
    pSafety->CrossWalkMenuUpdate(tItems);
    EXPECT_STREQ(TEXT("Item Cross Walk Copy"), Shown(tItems.pCopy).c_str());
    EXPECT_FALSE(tItems.pCopy->Enabled() || tItems.pPaste->Enabled());
}

TEST_F(NavContextMenuTest, OpeningAnotherCourseEmptiesTheBuffer)
{
    Node(TEXT("1. Wear goggles"))->CrossWalkCopy();
    ASSERT_NE(nullptr, TaskMenu::Image());
    LUMNavCourse* pOther = CourseNamed(TEXT("Other - O1"));
    ASSERT_NE(nullptr, pOther);
    pWindow->Pick(pOther);
    ASSERT_EQ(pOther, LUMNavCourse::pLastSelected);
    EXPECT_EQ(nullptr, TaskMenu::Image());
    // Node() searches below pCourse, so it must point at the other course before "Fire" is looked
    // up there.
    pCourse = pOther;
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), Popup(Node(TEXT("Fire"))));
    // With no course selected there is nothing to change, and the permission check must answer
    // false rather than rely on a course.
    LUMNavCourse::Select(nullptr);
    EXPECT_FALSE(CrossWalkAllowed());
}
