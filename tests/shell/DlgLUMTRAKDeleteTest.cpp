// Deleting the selected node, over every selection type, with nodes that
// record their Delete and a delete-record factory that records what it saw.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavTreeView.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "tests/model/LUMTRAKSettingsSandbox.h"
#include "tests/shell/DlgLUMTRAKFixedDlg.h"
#include "tests/nav/LUMNavTestWindow.h"
#include "tests/support/QLXTestSupport.h"
#include "nav/LUMUndo.h"

namespace dlgdeletetest {

// A node of any selection type whose Delete only says it ran.
class Node : public LUMNavItem {
public:
    explicit Node(::SelectionType e) : LUMNavItem(nullptr, nullptr), eType(e) {}
    // The node's own type and its own address fill the parts, so whatever the dialog does with the
    // selection comes back to this object.
    LUMNavPtr NavPtr() override { return LUMNavPtr::FromParts(eType, this, this); }
    const TCHAR* Label() override { return TEXT("node"); }
    // Deletes nothing: the nodes are locals of the tests and outlive the call, so a test can still
    // read the count after ItemDelete.
    void Delete() override { ++iDeletes; }

    ::SelectionType eType;
    int iDeletes = 0;
};

// Undoing it has no effect. The tests look only at its label in the menu and at its place in the
// undo count.
class Rec : public LUMUndo {
public:
    explicit Rec(const TCHAR* p) : LUMUndo(p) {}
    void Execute() override {}
};

using Dlg = DlgLUMTRAKFixed;

// What the factory saw when the main dialog asked it for a record.
struct Made {
    int iType;
    bool bPaneAway;   // the selection's pane was already put away
    bool bNodeThere;  // the node was not yet deleted
};
std::vector<Made> vMade;
// The factory is a plain function that receives nothing but the selection, so the dialog and node
// under test reach it through these globals. Both must point at live objects before a delete gets
// as far as MakeDelete.
Dlg* pDlg = nullptr;
Node* pNode = nullptr;

LUMUndo* MakeDelete(LUMNavPtr p)
{
    // Taken down during the call because both facts depend on timing: once ItemDelete has
    // returned, the node has been deleted and the order of the steps can no longer be seen.
    vMade.push_back({static_cast<int>(p.eSelectionType), pDlg->CurrentSelection().IsNone(), pNode->iDeletes == 0});
    return new Rec(TEXT("Delete"));
}

class DeleteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pMenu = DlgMenuBarBuild(DlgMenuBarOptions{});
        // Set hands back the maker it replaces. It is kept so that TearDown can put it back and
        // later tests don't record through MakeDelete.
        pOld = DlgUndoDeleteFactory::Set(&MakeDelete);
    }
    void TearDown() override
    {
        DlgUndoDeleteFactory::Set(pOld);
        DlgMenuBarDelete(pMenu);
        pSandbox.reset();
    }
    static QLXString ItemText() { return DlgUndoItem().tText; }
    static bool ItemOn() { return DlgUndoItem().bEnabled; }
    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    QLXMenu* pMenu = nullptr;
    DlgUndoDeleteFactory::Maker pOld = nullptr;
};


TEST_F(DeleteTest, EveryTypeRecordsPushesNothingEmptiesTheStackOrIsLeftAlone)
{
    // Each test run starts with one record on the stack. Record ends with two, Nothing keeps the
    // one, Empties ends with none, and Refused keeps the one and leaves the node undeleted.
    enum Outcome { Record, Nothing, Empties, Refused };
    const std::vector<SelectionType> vRecord = {
        selLUMNavStudent,      selLUMNavStudSet,      selLUMNavSeg,          selLUMNavTrain,
        selLUMNavTaskCategory, selLUMNavTaskHeading,  selLUMNavTaskItem,     selLUMNavCurrCategory,
        selLUMNavCurrHeading,  selLUMNavCurrItem,     selLUMNavAsgnItem,     selLUMNavRuleItem,
        selLUMNavGapCategory,  selLUMNavGapHeading,   selLUMNavGapItem,      selLUMNavGridCategory,
        selLUMNavGridHeading,  selLUMNavGridItem,     selLUMNavArticCategory, selLUMNavArticHeading,
        selLUMNavArticItem};
    // A type dropped from the list would fall through to Refused below, so the size is checked
    // first.
    ASSERT_EQ(vRecord.size(), 21u);
    // A type named in none of the lists counts as Refused. The loop skips the course, so the year
    // is the only type that can give Nothing here.
    auto outcome = [&](SelectionType e) {
        for (SelectionType r : vRecord)
            if (r == e)
                return Record;
        if (e == selLUMNavCourse || e == selLUMNavYear)
            return Nothing;
        if (e == selLUMNavAsgnCategory || e == selLUMNavAsgnHeading)
            return Empties;
        return Refused;
    };

    for (int i = 1; i <= 89; ++i) {
        const auto e = static_cast<SelectionType>(i);
        // A course node is read as a course by the menus: the window test
        // below deletes a real one.
        if (e == selLUMNavCourse)
            continue;
        SCOPED_TRACE(i);
        // The vector is global and outlives the pass. Without this the second recording type would
        // find two entries where one is expected.
        vMade.clear();
        Dlg dlg;
        Node node(e);
        pDlg = &dlg;
        pNode = &node;
        dlg.ItemSelect(true, &node);
        // The starting record makes the outcomes distinguishable: an empty stack at the start
        // would look the same after Nothing and after Empties.
        dlg.UndoPush(new Rec(TEXT("Edit Student")));
        const Outcome o = outcome(e);
        if (o != Refused)
            dlg.Enable(true, node.NavPtr());  // the node's pane on screen
        else
            dlg.DeleteEnabledSet(true);  // a stale state let the command through

        // Caught rather than left to escape, so that a failure prints the error's text along with
        // the type number from the trace.
        const QLXTestError r = QLXTestCatch([&] { dlg.ItemDelete(); });
        switch (o) {
        case Record:
            EXPECT_FALSE(r.bThrown) << QLXTestNarrow(r.Text().c_str());
            ASSERT_EQ(vMade.size(), 1u);
            EXPECT_EQ(vMade[0].iType, i);
            EXPECT_TRUE(vMade[0].bPaneAway);
            EXPECT_TRUE(vMade[0].bNodeThere);
            EXPECT_EQ(dlg.UndoCount(), 2u);
            EXPECT_EQ(ItemText(), TEXT("&Undo Delete"));
            break;
        case Nothing:
        case Empties:
            EXPECT_FALSE(r.bThrown) << QLXTestNarrow(r.Text().c_str());
            EXPECT_TRUE(vMade.empty());
            EXPECT_TRUE(dlg.CurrentSelection().IsNone()) << "the pane was put away";
            EXPECT_EQ(dlg.UndoCount(), o == Nothing ? 1u : 0u);
            // The label follows the top record, with the accelerator mark in front. With the stack
            // empty it falls back to the bare word.
            EXPECT_EQ(ItemText(), o == Nothing ? TEXT("&Undo Edit Student") : TEXT("Undo"));
            EXPECT_EQ(ItemOn(), o == Nothing);
            break;
        case Refused: {
            EXPECT_FALSE(r.bThrown) << QLXTestNarrow(r.Text().c_str());
            EXPECT_FALSE(dlg.DeleteEnabled()) << "the command goes off for the node";
            EXPECT_TRUE(vMade.empty());
            EXPECT_EQ(dlg.UndoCount(), 1u);
            size_t nCalls = 0;
            // Pages that aren't placeholders keep no call list, so the cast yields null and they
            // are passed over. The set-up for refused types used DeleteEnabledSet instead of
            // Enable, so it adds nothing to this count.
            for (int k = 0; k < pgCount; ++k)
                if (auto* p = dynamic_cast<DlgPagePlaceholder*>(dlg.Page(static_cast<DlgPageId>(k))))
                    for (const DlgPageCall& c : p->Calls())
                        nCalls += c.eKind == DlgPageCall::Enable ? 1 : 0;
            EXPECT_EQ(nCalls, 0u) << "no pane was touched";
            break;
        }
        }
        EXPECT_EQ(node.iDeletes, o == Refused ? 0 : 1);
        // The node is a local and goes out of scope before the dialog does, so the dialog is told
        // while both still exist.
        dlg.ItemDestroying(&node);
    }
}

TEST_F(DeleteTest, NothingSelectedIsRefusedAndAnUndoLeavesNoDeleteRecord)
{
    Dlg dlg;
    // pDlg and pNode aren't set for this dialog yet, so the refusal has to come before the factory
    // is asked for a record.
    EXPECT_EQ(QLXTestThrown([&] { dlg.ItemDelete(); }), TEXT("DlgLUMTRAK::ItemDelete()|Unable to delete item"));

    // The undo of an added student deletes it again through the same path.
    struct AddRecord : LUMUndo {
        Dlg& r;
        AddRecord(Dlg& rDlg) : LUMUndo(TEXT("Add Student")), r(rDlg) {}
        void Execute() override { r.ItemDelete(); }
    };
    vMade.clear();
    Node node(selLUMNavStudent);
    pDlg = &dlg;
    pNode = &node;
    dlg.ItemSelect(true, &node);
    dlg.UndoPush(new AddRecord(dlg));
    // Execute calls back into ItemDelete while the undo is still running. The factory is asked
    // once as usual, but its record must not stay: the stack goes from one to zero, otherwise
    // undoing an add would offer another undo.
    dlg.Undo();
    EXPECT_EQ(node.iDeletes, 1);
    EXPECT_EQ(vMade.size(), 1u) << "made, then destroyed at once";
    EXPECT_EQ(dlg.UndoCount(), 0u);
    EXPECT_FALSE(ItemOn());
    dlg.ItemDestroying(&node);
}

TEST_F(DeleteTest, APanePutAwayForANodeNoLongerSelectedLeavesDeleteAsTheSelectionSetIt)
{
    Dlg dlg;
    Node old(selLUMNavAsgnHeading);  // its page turns Delete on
    Node level(selLUMNavTaskMasteryLevelAssess);
    dlg.ItemSelect(true, &old);
    dlg.Enable(true, old.NavPtr());
    ASSERT_TRUE(dlg.DeleteEnabled());
    dlg.ItemSelect(true, &level);
    EXPECT_FALSE(dlg.DeleteEnabled());
    // Both calls name the node that was selected before. Neither putting its pane away nor showing
    // it again may turn Delete on, since the selection is now the level.
    dlg.Enable(false, old.NavPtr());
    dlg.Enable(true, old.NavPtr());
    EXPECT_FALSE(dlg.DeleteEnabled()) << "the levels page cannot be deleted";
    dlg.ItemDestroying(&level);
    dlg.ItemDestroying(&old);
}

// A delete record that notes, when made, what the record base names and
// what the tree has selected.
struct Seen {
    int iConcerned = -1;
    QLXDlgTreeViewItem* pTreeSelected = nullptr;
};
Seen tSeen;

class NamingRecord : public LUMUndo {
public:
    // The base is already built when this body runs, so Concerned() can be asked here. pDlgLUMTRAK
    // must be set before a record is made.
    NamingRecord() : LUMUndo(TEXT("Delete Student"))
    {
        tSeen.iConcerned = static_cast<int>(Concerned().eSelectionType);
        tSeen.pTreeSelected = pDlgLUMTRAK->NavTree()->Selected();
    }
    void Execute() override {}
};

LUMUndo* MakeNaming(LUMNavPtr)
{
    return new NamingRecord();
}

// The first node of that type below pParent, depth first.
LUMNavItem* FirstOf(LUMNavItem* pParent, SelectionType e)
{
    // A child is tested before its own children, and its whole branch before the next sibling.
    // pParent itself is never tested and must not be null.
    for (LUMNavItem* p : pParent->Children()) {
        if (p->SelectionType() == e)
            return p;
        if (LUMNavItem* pFound = FirstOf(p, e))
            return pFound;
    }
    return nullptr;
}

class DeleteWindowTest : public qlxui::UiTest {
protected:
    void SetUp() override
    {
        qlxui::UiTest::SetUp();
        pSandbox = std::make_unique<LUMTRAKSettingsSandbox>();
        pData = std::make_unique<lumnavtest::DataFolder>();
        DlgLUMTRAK::OnceFlagsReset();
        pOld = DlgUndoDeleteFactory::Set(&MakeNaming);
    }
    void TearDown() override
    {
        DlgUndoDeleteFactory::Set(pOld);
        pData.reset();
        pSandbox.reset();
        qlxui::UiTest::TearDown();
    }
    LUMNavItem* Child(LUMNavItem* pParent, const TCHAR* pLabel)
    {
        LUMNavItem* p = pParent != nullptr ? lumnavtest::TestWindow::ChildNamed(pParent, pLabel) : nullptr;
        // EXPECT and not ASSERT, because gtest's fatal checks can't be used in a function that
        // returns a value. The caller may therefore get null back.
        EXPECT_NE(p, nullptr) << QLXTestNarrow(pLabel);
        return p;
    }

    std::unique_ptr<LUMTRAKSettingsSandbox> pSandbox;
    std::unique_ptr<lumnavtest::DataFolder> pData;
    DlgUndoDeleteFactory::Maker pOld = nullptr;
};

TEST_F(DeleteWindowTest, AStudentGoesWithItsRecordAndNoToTheCourseOrYearQuestionKeepsThem)
{
    QLXTestBoxes boxes(IDNO);
    QLXMenu* pMenu = DlgMenuBarBuild(DlgMenuBarOptions{});
    // The window lets go of its menu bar before the bar goes.
    auto pWindow = std::make_unique<DlgLUMTRAK>();
    DlgLUMTRAK& dlg = *pWindow;
    pDlgLUMTRAK = &dlg;
    dlg.MenuSet(pMenu);
    QLXString tItem;
    bool bItemOn = false, bButtonOn = false;
    tSeen = Seen();
    const QLXString tFile = *pData / TEXT("2007\\jones\\10101.lum");
    // After the delete this pointer is only compared, never followed, as the node may be gone by
    // then.
    LUMNavItem* pStudent = nullptr;
    size_t nStudents = 0, nUndo = 0;
    bool bFileKept = false, bPaneBack = false;
    // Runs while the window is up inside Run. Results needed later are copied to the locals above,
    // and the closing message at the end lets Run return.
    qlxui::ModalAnswer answer([&](QLXDlg*, HWND hWnd) {
        LUMNavItem* pYear = Child(dlg.NavTree()->Root(), TEXT("2007-2008"));
        dlg.ItemSelect(pYear);
        LUMNavItem* pJones = Child(pYear, TEXT("Mary Jones"));
        dlg.ItemSelect(pJones);
        LUMNavItem* pWelding = Child(pJones, TEXT("Welding I, AM - W1"));
        dlg.ItemSelect(pWelding);
        pStudent = FirstOf(pWelding, selLUMNavStudent);
        // If no student is found the handler still goes on to close the window, and the check
        // after Run reports it.
        if (pStudent != nullptr) {
            dlg.ItemSelect(pStudent);
            dlg.ItemDelete();
            // Read at once, because selecting the year further down closes the course.
            nStudents = LUMNavCourse::CurrentCourse(true)->vStudents.size();
            nUndo = dlg.UndoCount();
            tItem = DlgUndoItem().tText;
            bItemOn = DlgUndoItem().bEnabled;
            // TB_GETSTATE takes a button's command identifier, here 4, and returns its state bits.
            bButtonOn = (::SendMessage(dlg.ToolBarHandle(), TB_GETSTATE, 4, 0) & TBSTATE_ENABLED) != 0;
        }
        // No to the question: the node, its files and its pane stay, the stack too.
        for (LUMNavItem* p : {pWelding, pYear}) {
            dlg.ItemSelect(p);
            // Counted after the selection, since selecting can itself empty the stack: for the
            // year n is already 0. The course has to come first for the same reason.
            const size_t n = dlg.UndoCount();
            dlg.ItemDelete();
            EXPECT_EQ(dlg.CurrentSelection().Item(), p) << "its pane is back";
            EXPECT_EQ(dlg.UndoCount(), n);
        }
        // Selecting the year closed the course: the history went with it.
        EXPECT_EQ(dlg.UndoCount(), 0u);
        EXPECT_EQ(DlgUndoItem().tText, TEXT("Undo"));
        EXPECT_FALSE(DlgUndoItem().bEnabled);
        EXPECT_FALSE((::SendMessage(dlg.ToolBarHandle(), TB_GETSTATE, 4, 0) & TBSTATE_ENABLED) != 0);
        bFileKept = QLXWinFile::Exists(tFile.c_str());
        bPaneBack = dlg.CurrentPane() == dlg.Page(pgDlgYearEdit);
        dlg.SelectRoot();
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    });
    dlg.Run();
    pDlgLUMTRAK = nullptr;
    pWindow.reset();
    DlgMenuBarDelete(pMenu);
    ASSERT_NE(pStudent, nullptr);
    EXPECT_EQ(tItem, TEXT("&Undo Delete Student"));
    EXPECT_TRUE(bItemOn);
    EXPECT_TRUE(bButtonOn);
    EXPECT_EQ(tSeen.iConcerned, static_cast<int>(selLUMNavCourse)) << "with the pane put away the record names the course";
    EXPECT_EQ(tSeen.pTreeSelected, pStudent) << "making the record selected nothing";
    EXPECT_EQ(nStudents, 1u);
    EXPECT_EQ(nUndo, 1u);
    // Exactly two questions, one for the course and one for the year, so deleting the student
    // asked none.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[0].tCaption, TEXT("LUMTRAK: Confirm Course Deletion"));
    EXPECT_EQ(boxes.Shown()[1].tCaption, TEXT("LUMTRAK: Confirm Academic Year Deletion"));
    EXPECT_TRUE(bFileKept);
    EXPECT_TRUE(bPaneBack);
}

} // namespace dlgdeletetest
