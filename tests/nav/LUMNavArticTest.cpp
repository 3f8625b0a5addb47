// Articulation nodes: labels with two blanks, items never bold, Delete on
// categories only, the heading's mode-aware leave check, and the
// articulation cross-walk with its own buffer.
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXMenu.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMUndoFactory.h"
#include "tests/nav/LUMNavFixedFixture.h"

using namespace lumnavtest;

namespace lum_nav_artic_test {

using ArticMenu = LUMNavContextMenu<LUMTRAKArtic>;
using TaskMenu = LUMNavContextMenu<LUMTRAKTask>;
using CourseFactory = LUMUndoCourseFactory;

// Execute() does nothing because these tests read only the description and never play an undo
// back.
class ArticSnapshot : public LUMUndo {
public:
    explicit ArticSnapshot(const TCHAR* pText) : LUMUndo(pText) {}
    void Execute() override {}
};

LUMUndo* ArticSnapshotMake(const TCHAR* pText)
{
    return new ArticSnapshot(pText);
}

class NavArticTest : public FixedTest {
protected:
    // Set() returns the maker that was installed before. It is kept in pPrevious because the
    // factory's maker is shared state that outlives the test.
    void SetUp() override
    {
        FixedTest::SetUp();
        pPrevious = CourseFactory::Set(&ArticSnapshotMake);
    }
    // The earlier maker goes back in before the base class tears down, so later tests don't get
    // snapshots from this one.
    void TearDown() override
    {
        CourseFactory::Set(pPrevious);
        FixedTest::TearDown();
    }
    LUMNavItem* Node(const TCHAR* pLabel) { return NodeNamed(Artic(), pLabel); }
    // The result is in the order Copy, Cut, Delete, Paste, so index 3 is Paste. The menu and its
    // items are static per kind M and shared by the nodes of that kind. The node must therefore be
    // asked for its menu before the enabled states are read, or they would describe the node asked
    // last.
    template <class M>
    std::vector<bool> Popup(LUMNavItem* pNode)
    {
        EXPECT_EQ(M::pContextMenu, pNode->ContextMenu());
        return {M::pMenuItemCopy->Enabled(), M::pMenuItemCut->Enabled(), M::pMenuItemDelete->Enabled(),
                M::pMenuItemPaste->Enabled()};
    }
    std::vector<QLXString> UndoTexts()
    {
        std::vector<QLXString> v;
        for (const auto& p : Window().vUndo)
            v.push_back(p->Description());
        return v;
    }

    CourseFactory::Maker pPrevious = nullptr;
};

} // namespace lum_nav_artic_test

using namespace lum_nav_artic_test;

TEST_F(NavArticTest, LabelsBoldAndNoPlaceholders)
{
    ASSERT_NE(nullptr, OpenAll());
    ASSERT_NE(nullptr, Artic());
    EXPECT_STREQ(TEXT("Articulation Curriculum"), Artic()->Label());
    // Each level indents by two blanks. An item's label joins id and description with two blanks,
    // and these stay when the id is empty: "Empty id" shows after six blanks, four for its depth
    // and two from its label.
    const std::vector<QLXString> v = {
        TEXT("Forced Category"),
        TEXT("  Forced Heading"),
        TEXT("      Artic orphan"),
        TEXT("Agreement *"),
        TEXT("  Program outcomes *"),
        TEXT("      Empty id"),
        TEXT("    AC.1  Outcome one"),
        TEXT("    AC.2  Outcome two"),
    };
    EXPECT_EQ(v, TreeDump(pWindow->Tree(), Artic()));
    // The list comes last among the course's lists.
    EXPECT_EQ(Artic(), pCourse->Item(pCourse->ChildCount() - 1));
    // The dump has eight rows, but the forced category and the forced heading exist in the tree
    // only, which leaves six elements in the course.
    EXPECT_EQ(6u, pCourse->Course()->vArtics.size());
}

TEST_F(NavArticTest, DeleteOnCategoriesOfAWritableCourseOnly)
{
    for (bool bReadOnly : {false, true}) {
        SCOPED_TRACE(bReadOnly ? "read-only" : "writable");
        // The fixture has already run SetUp() once, so each turn first ends that set-up and starts
        // a new one. The read-only turn thus opens a new window and course rather than reusing the
        // writable one.
        TearDown();
        SetUp();
        ASSERT_NE(nullptr, OpenAll(bReadOnly));
        EXPECT_EQ(!bReadOnly, Node(TEXT("Agreement"))->DeleteAllowed());
        EXPECT_FALSE(Node(TEXT("Program outcomes"))->DeleteAllowed());
        EXPECT_FALSE(Node(TEXT("AC.1  Outcome one"))->DeleteAllowed());
        for (LUMNavItem* p : {Artic(), Node(TEXT("Agreement")), Node(TEXT("Program outcomes")),
                              Node(TEXT("AC.1  Outcome one"))})
            EXPECT_FALSE(p->NewAllowed());
    }
}

TEST_F(NavArticTest, HeadingAndItemCheckTheirEditPaneOnlyInModeOne)
{
    ASSERT_NE(nullptr, OpenAll());
    for (const TCHAR* pLabel : {TEXT("Program outcomes"), TEXT("AC.1  Outcome one")}) {
        for (int iMode : {0, 1}) {
            LUMNavItem* pNode = Node(pLabel);
            // The check left from the turn before refers to that turn's bAsked, which no longer
            // exists, and it would also take part in leaving the old node. It must be gone before
            // Pick().
            pWindow->fPaneCheck = {};
            pWindow->Pick(pNode);
            Window().iPaneMode = iMode;
            bool bAsked = false;
            // Returning true refuses to let the node go. In mode 1 the selection therefore stays
            // on pNode, while in mode 0 the check is not asked and the pick of the list succeeds.
            pWindow->fPaneCheck = [&](LUMNavItem* p) {
                bAsked = p == pNode;
                return true;
            };
            // A refused selection leaves the node selected, whatever the tree reports.
            QLXTestCatch([&] { pWindow->Pick(Artic()); });
            EXPECT_EQ(iMode == 1, bAsked) << QLXStringToANSI(pLabel) << " mode " << iMode;
            EXPECT_EQ(iMode == 1 ? pNode : Artic(), pWindow->pSelected);
        }
    }
}

TEST_F(NavArticTest, CrossWalkHasItsOwnBufferAndDescriptions)
{
    ASSERT_NE(nullptr, OpenAll());
    LUMNavItem* pOne = Node(TEXT("AC.1  Outcome one"));
    LUMNavItem* pTwo = Node(TEXT("AC.2  Outcome two"));
    LUMNavItem* pGoggles = NodeNamed(pCourse->TaskCategoryList(), TEXT("1. Wear goggles"));
    ASSERT_NE(nullptr, pGoggles);
    // Nothing to copy from an element without a non-zero value.
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), Popup<ArticMenu>(pTwo));
    // "AC.1" has a link, so Copy, Cut and Delete are on. Paste is off because nothing has been
    // copied yet.
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), Popup<ArticMenu>(pOne));
    pOne->CrossWalkCopy();
    ASSERT_NE(nullptr, ArticMenu::Image());
    EXPECT_EQ(L"Articulation Standard to Task Cross Walk", ArticMenu::Image()->Title());
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), Popup<ArticMenu>(pTwo));
    // The task buffer is another one.
    EXPECT_FALSE(Popup<TaskMenu>(pGoggles)[3]);
    // A task is selected while the articulation nodes are changed, so the later checks can tell
    // that a paste, cut or delete puts the earlier selection back.
    pWindow->Pick(pGoggles);
    pTwo->CrossWalkPaste();
    EXPECT_EQ(pGoggles, pWindow->pSelected);
    // The cut replaces the copied image in the buffer, so the last paste below uses the cut's
    // image and title.
    pOne->CrossWalkCut();
    pTwo->CrossWalkDelete();
    pOne->CrossWalkPaste();
    // Five commands ran but only four texts are expected, since the copy pushes no snapshot. A
    // paste's text ends with the title of the image in the buffer: "to Task" after the copy, "to
    // Task(s)" after the cut.
    EXPECT_EQ((std::vector<QLXString>{TEXT("Paste Cross Walk: Articulation Standard to Task Cross Walk"),
                                      TEXT("Cut Cross Walk: Articulation Standard to Task(s) Cross Walk"),
                                      TEXT("Delete Cross Walk: Articulation Standard to Task(s) Cross Walk"),
                                      TEXT("Paste Cross Walk: Articulation Standard to Task(s) Cross Walk")}),
              UndoTexts());
    EXPECT_EQ(pGoggles, pWindow->pSelected);
    // The Edit menu's texts of the kind.
    pOne->ContextMenu();
    TCHAR t[256] = {};
    ::GetMenuString(ArticMenu::pMenuItemCopy->Menu()->Handle(), ArticMenu::pMenuItemCopy->Id(), t, 256, MF_BYCOMMAND);
    EXPECT_STREQ(TEXT("Copy Articulation-Standard-to-Task(s) Cross Walk to Buffer"), t);
}

TEST_F(NavArticTest, ImportAttachesUnderTheCurrentCategoryAndHeading)
{
    ASSERT_NE(nullptr, OpenAll());
    LUMTRAKCourse& rCourse = *pCourse->Course();
    // The data starts zeroed. A category needs both flags set, a heading only bIsHeading, and an
    // item neither.
    auto fElem = [&](const wchar_t* pText, bool bHeading, bool bCategory) {
        LUMTRAKArtic::Data d{};
        d.bIsHeading = bHeading;
        d.bIsCategory = bCategory;
        d.tDescription.Set(pText);
        return new LUMTRAKArtic(rCourse, rCourse.NextRecordIdArtic(), d);
    };
    pCourse->Import(fElem(L"Second agreement", true, true));
    // The picked node decides where the next import lands: the heading goes under this category,
    // and the item below goes under the heading picked after it.
    pWindow->Pick(Node(TEXT("Second agreement")));
    pCourse->Import(fElem(L"Outcomes", true, false));
    pWindow->Pick(Node(TEXT("Outcomes")));
    pCourse->Import(fElem(L"Outcome three", false, false));
    const std::vector<QLXString> v = TreeDump(pWindow->Tree(), Artic());
    // The imports are the last three rows of the dump. "Outcome three" has no id, so its label
    // begins with two blanks of its own.
    EXPECT_EQ((std::vector<QLXString>{TEXT("Second agreement *"), TEXT("  Outcomes *"), TEXT("      Outcome three")}),
              std::vector<QLXString>(v.end() - 3, v.end()));
    // The sort brings the course's vector into tree order, so the item shown last must also be the
    // vector's last element.
    pCourse->SortArtics();
    EXPECT_EQ(L"Outcome three", rCourse.vArtics.back()->d.tDescription.Get());
}
