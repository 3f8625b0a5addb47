// Curriculum frameworks, assignments and rules in the tree: what is built
// from the course, what the commands may do (plug-in grading and write
// protection), leaving a node, the two cross-walk buffers, and the course
// file keeping the tree's order after adds, deletes and imports.
#include <cstring>

#include "framework/core/QLXStr.h"
#include "framework/ui/QLXMenu.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKRuleElem.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavContextMenu.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavLoc.h"
#include "nav/LUMNavRule.h"
#include "nav/LUMNavTask.h"
#include "nav/LUMUndoFactory.h"
#include "tests/nav/LUMNavElemFixture.h"

using namespace lumnavtest;

// Helpers and tests keep to their own namespace: the test files are compiled together.
namespace navelemtest {

namespace lum_nav_elem_test {

using CurrMenu = LUMNavContextMenu<LUMTRAKCurrElem>;
using AsgnMenu = LUMNavContextMenu<LUMTRAKAsgnElem>;
using TaskMenu = LUMNavContextMenu<LUMTRAKTask>;
using CourseFactory = LUMUndoCourseFactory;

// An undo that carries only its description, which is all the cross-walk test below compares.
class Text : public LUMUndo {
public:
    explicit Text(const TCHAR* p) : LUMUndo(p) {}
    void Execute() override {}
};

LUMUndo* TextMake(const TCHAR* p)
{
    return new Text(p);
}

class NavElemTest : public ElemTest {
protected:
    LUMNavItem* Curr(const TCHAR* p) { return Named(pCourse->CurrCategoryList(), p); }
    LUMNavItem* Asgn(const TCHAR* p) { return Named(pCourse->AsgnCategoryList(), p); }
    LUMNavItem* Rule(const TCHAR* p) { return Named(pCourse->RuleItemList(), p); }
    // ADD_FAILURE records the missing label but lets the test go on, so a null node still reaches
    // the caller.
    LUMNavItem* Named(LUMNavItem* pList, const TCHAR* p)
    {
        LUMNavItem* pNode = NodeNamed(pList, p);
        if (pNode == nullptr)
            ADD_FAILURE() << "no node " << QLXStringToANSI(p);
        return pNode;
    }
    // The cast is not checked, so the label must be that of an assignment item, not of a heading,
    // a category or the placeholder.
    LUMTRAKAsgnElem* AsgnElem(const TCHAR* p) { return static_cast<LUMNavAsgnItem*>(Asgn(p)->NavPtr())->AsgnElem(); }
};

// New records as the panes make them.
LUMTRAKAsgnElem* NewAsgnItem(LUMTRAKCourse& c, const wchar_t* pId, const wchar_t* pText, uint32_t dtDue = 0)
{
    auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
    // Zeroing leaves the heading, category and inactive flags off, so the record is a plain active
    // item. The data is only input for the constructor and is freed on return.
    std::memset(d.get(), 0, sizeof(*d));
    d->tId.Set(pId);
    d->tDescription.Set(pText);
    d->dtDueDate = dtDue;
    // The id comes from c, so the record belongs with that course. The caller holds the new
    // element until it hands it to a node or to the course.
    return new LUMTRAKAsgnElem(c, c.NextRecordIdAsgnElem(), *d);
}

LUMTRAKRuleElem* NewRule(LUMTRAKCourse& c, uint32_t uType, const wchar_t* pExpr, bool bInactive = false)
{
    // Built like NewAsgnItem: zeroed data, then the fields that the label is made of. A rule has
    // no levels, so no heading flags are set.
    auto d = std::make_unique<LUMTRAKRuleElem::Data>();
    std::memset(d.get(), 0, sizeof(*d));
    d->uType = uType;
    d->tExpr.Set(pExpr);
    d->bIsInactive = bInactive;
    return new LUMTRAKRuleElem(c, c.NextRecordIdRuleElem(), *d);
}

LUMTRAKCurrElem* NewCurr(LUMTRAKCourse& c, TestLevel e, const wchar_t* pText, const wchar_t* pStandard = L"")
{
    auto d = std::make_unique<LUMTRAKCurrElem::Data>();
    std::memset(d.get(), 0, sizeof(*d));
    // A category sets both flags, a heading only this one and an item neither, which is the form
    // the import expects.
    d->bIsHeading = e != LevelItem;
    d->bIsCategory = e == LevelCategory;
    d->tDescription.Set(pText);
    d->tStandard.Set(pStandard);
    return new LUMTRAKCurrElem(c, c.NextRecordIdCurrElem(), *d);
}

// Delete() leaves the node object in existence, since its tree view is still asked for afterwards.
// Retire() then hands the node to that view, so pNode must not be used after this call.
void CommandDelete(LUMNavItem* pNode)
{
    pNode->Delete();
    pNode->TreeView()->Retire(pNode);
}

} // namespace lum_nav_elem_test

using namespace lum_nav_elem_test;

TEST_F(NavElemTest, TheThreeListsAsBuiltFromTheCourse)
{
    ASSERT_NE(nullptr, OpenElems());
    EXPECT_EQ(ElemTreeCurr(), TreeDump(pWindow->Tree(), pCourse->CurrCategoryList()));
    EXPECT_EQ(ElemTreeAsgn(), TreeDump(pWindow->Tree(), pCourse->AsgnCategoryList()));
    EXPECT_EQ(ElemTreeRule(), TreeDump(pWindow->Tree(), pCourse->RuleItemList()));
    // The forced heading of "Science" never joins the course.
    EXPECT_EQ(6u, pCourse->Course()->vCurrElems.size());
    // Neither list has a placeholder of its own. The "New Assignment Item ..." row of the dump
    // belongs to the last heading instead.
    EXPECT_EQ(nullptr, pCourse->CurrCategoryList()->New());
    EXPECT_EQ(nullptr, pCourse->AsgnCategoryList()->New());
    EXPECT_STREQ(TEXT("Curriculum Frameworks"), pCourse->CurrCategoryList()->Label());
    EXPECT_STREQ(TEXT("Assignments"), pCourse->AsgnCategoryList()->Label());
    EXPECT_STREQ(TEXT("Rules"), pCourse->RuleItemList()->Label());
}

TEST_F(NavElemTest, RuleLabels)
{
    // Supplies record ids for the rules. They are never added to it, which is why each one is held
    // by a unique_ptr below.
    CrossWalkTestCourse c;
    struct Case {
        uint32_t uType;
        bool bInactive;
        const wchar_t* pLabel;
    };
    // Types 0 to 5 have a name, and an unknown type such as 9 is shown by its number in "?(9)".
    // The expression follows in each case, even for "Id Is Any Value", and the inactive suffix
    // comes last.
    const Case aCases[] = {
        {0, false, L"Id Is Exactly:Q*"},          {1, false, L"Id Begins With:Q*"},
        {2, false, L"Id Contains:Q*"},            {3, false, L"Id Ends With:Q*"},
        {4, false, L"Id Regular Expression:Q*"},  {5, false, L"Id Is Any Value:Q*"},
        {1, true, L"Id Begins With:Q* - Inactive"}, {9, false, L"?(9):Q*"},
    };
    for (const Case& r : aCases) {
        std::unique_ptr<LUMTRAKRuleElem> p(NewRule(c, r.uType, L"Q*", r.bInactive));
        EXPECT_EQ(std::wstring(r.pLabel), LUMNavRuleLabel(*p)) << r.uType;
    }
}

TEST_F(NavElemTest, CurriculumOffersNoNewNoMoveAndDeletesOnlyCategories)
{
    ASSERT_NE(nullptr, OpenElems());
    LUMNavItem* pList = pCourse->CurrCategoryList();
    LUMNavItem* pCategory = Curr(TEXT("Mathematics"));
    LUMNavItem* pHeading = Curr(TEXT("Number sense"));
    LUMNavItem* pItem = Curr(TEXT("MA.1.2 Add fractions"));
    for (LUMNavItem* p : {pList, pCategory, pHeading, pItem})
        EXPECT_FALSE(p->NewAllowed()) << QLXStringToANSI(p->Label());
    EXPECT_TRUE(pCategory->DeleteAllowed());
    EXPECT_FALSE(pHeading->DeleteAllowed());
    EXPECT_FALSE(pItem->DeleteAllowed());
    // "Mathematics" has "Science" after it and "Add fractions" has "Compare decimals", so there
    // would be room to move down. Both buttons must stay off all the same.
    for (LUMNavItem* p : {pCategory, pHeading, pItem}) {
        PaneButton tUp, tDown;
        p->MoveTest(&tUp, &tDown);
        EXPECT_FALSE(tUp.bOn || tDown.bOn) << QLXStringToANSI(p->Label());
    }
    // Protection of the curriculum list takes away the one delete that was allowed. The bit stays
    // set for the rest of the test.
    pCourse->Course()->hdr.Course.eMiscFlags |= LUMTRAKHeader::ProtectCurrList;
    EXPECT_FALSE(pCategory->DeleteAllowed());
    // The list selects a placeholder it never has: the selection is cleared.
    pWindow->Pick(pItem);
    pList->ItemNew();
    EXPECT_EQ(nullptr, pWindow->Tree()->Selected());
}

TEST_F(NavElemTest, LeavingANodeWithAnEmptyDescriptionRefusesOnlyWhereItsPaneIsChecked)
{
    ASSERT_NE(nullptr, OpenElems());
    struct Case {
        const TCHAR* pLabel;
        int iMode;
        bool bRefused;
    };
    // Curriculum categories are checked in modes 1 and 2, but their headings and items only in
    // mode 1. The assignment nodes are checked in mode 1 and not in mode 8. A rule is the other
    // way round: it is checked in modes -1, 1 and 8, and only mode 9 lets it go.
    const Case aCases[] = {
        {TEXT("Mathematics"), 1, true},          {TEXT("Mathematics"), 2, true},
        {TEXT("Number sense"), 1, true},         {TEXT("Number sense"), 2, false},
        {TEXT("MA.1.2 Add fractions"), 1, true}, {TEXT("MA.1.2 Add fractions"), 2, false},
        {TEXT("Homework"), 1, true},             {TEXT("Homework"), 8, false},
        {TEXT("Week 1"), 1, true},               {TEXT("Week 1"), 8, false},
        {TEXT("Q1 , Quiz one"), 1, true},        {TEXT("Q1 , Quiz one"), 8, false},
        {TEXT("Id Is Exactly:Q1"), 1, true},     {TEXT("Id Is Exactly:Q1"), 9, false},
        {TEXT("Id Is Exactly:Q1"), -1, true},    {TEXT("Id Is Exactly:Q1"), 8, true},
    };
    LUMNavItem* pOther = pCourse->TaskCategoryList();
    for (const Case& r : aCases) {
        SCOPED_TRACE(QLXStringToANSI(r.pLabel) + " mode " + std::to_string(r.iMode));
        // The search starts at the course node because the labels come from three different lists.
        LUMNavItem* pNode = NodeNamed(pCourse, r.pLabel);
        ASSERT_NE(nullptr, pNode);
        // Without this, the check of the row before could still refuse a selection while the next
        // node is being picked.
        pWindow->fPaneCheck = nullptr;
        pWindow->Pick(pNode);
        // The mode is set once the node is selected, so it governs only the attempt to leave it.
        pWindow->iPaneMode = r.iMode;
        // True means that the pane refuses to be left. It is true for the node under test alone,
        // so no other node can cause the refusal.
        pWindow->fPaneCheck = [pNode](LUMNavItem* p) { return p == pNode; };
        // A refused selection may also be reported as an error of the tree's Select.
        QLXTestCatch([&] { pWindow->Pick(pOther); });
        EXPECT_EQ(r.bRefused ? pNode : pOther, pWindow->Tree()->Selected());
        EXPECT_EQ(r.bRefused ? pNode : pOther, pWindow->Tree()->Selected());
        pWindow->iPaneMode = 1;
    }
}

TEST_F(NavElemTest, AnEmptyCourseIsSeededUnlessAPlugInGrades)
{
    for (bool bPlugIn : {false, true}) {
        SCOPED_TRACE(bPlugIn ? "plug-in grading" : "no plug-in");
        TearDown();
        SetUp();
        // Created after SetUp() and before Open(), because the plug-in must be in place when the
        // course is opened and may be seeded. It is removed at the end of the turn, before the
        // next TearDown().
        GradingHost tHost(bPlugIn);
        // The course has tasks and one student but no assignments. The student is there to show
        // that seeding also creates grades.
        ASSERT_NE(nullptr, Open(TaskRowsDefault(), [](CrossWalkTestCourse& c) { c.Student(L"B1", L"Bob"); }));
        const std::vector<LUMTRAKAsgnElem*>& v = pCourse->Course()->vAsgnElems;
        if (bPlugIn) {
            // With a plug-in supplying the grading, the list must stay empty in the course as well
            // as in the tree.
            EXPECT_TRUE(v.empty());
            EXPECT_TRUE(TreeDump(pWindow->Tree(), pCourse->AsgnCategoryList()).empty());
            continue;
        }
        const std::vector<QLXString> vTree = {TEXT("Assignments *"), TEXT("  Manually Entered Assignments *"),
                                              TEXT("    New Assignment Item ...")};
        EXPECT_EQ(vTree, TreeDump(pWindow->Tree(), pCourse->AsgnCategoryList()));
        // Stops here on a wrong count, since v[0] and v[1] are used next.
        ASSERT_EQ(2u, v.size());
        EXPECT_EQ(L".", v[0]->d.tId.Get());
        EXPECT_TRUE(v[0]->IsCategory() && v[0]->d.bManual);
        EXPECT_EQ(L"..", v[1]->d.tId.Get());
        // IsHeading() alone would not tell the two apart, as a category can answer true to it as
        // well. The second element must be a heading and not a category.
        EXPECT_TRUE(v[1]->IsHeading() && !v[1]->IsCategory() && v[1]->d.bManual);
        EXPECT_NE(v[0]->d.uRecordId, v[1]->d.uRecordId);
        // The student is graded for both.
        for (const LUMTRAKAsgnElem* p : v)
            EXPECT_NE(nullptr, pCourse->Course()->vStudents[0]->Grade(p->Id()));
    }
}

TEST_F(NavElemTest, ANewAssignmentLandsBeforeTheLastItemOfItsHeading)
{
    ASSERT_NE(nullptr, OpenElems());
    LUMTRAKCourse& c = *pCourse->Course();
    auto* pWeek1 = static_cast<LUMNavAsgnHeading*>(Asgn(TEXT("Week 1"))->NavPtr());
    auto* pWeek2 = static_cast<LUMNavAsgnHeading*>(Asgn(TEXT("Week 2"))->NavPtr());
    // "Week 1" holds Q1 and Q2. The new item goes before the last child, which gives Q1, Q3, Q2.
    pCourse->Add(NewAsgnItem(c, L"Q3", L"Quiz three"), pWeek1);
    // The last child of "Week 2" is the placeholder, so the same rule puts the essay after T1 and
    // keeps the placeholder at the end.
    pCourse->Add(NewAsgnItem(c, L"E1", L"Essay"), pWeek2);
    const std::vector<QLXString> vWeek1 = {TEXT("Q1 , Quiz one"), TEXT("Q3 , Quiz three"), TEXT("Q2 , Quiz two *")};
    EXPECT_EQ(vWeek1, TreeDump(pWindow->Tree(), pWeek1));
    // Compares the node's own children with the rows of the tree control, which are inserted
    // separately and must end up in the same order.
    EXPECT_EQ(TestWindow::Labels(pWeek1), pWindow->TreeLabels(pWeek1));
    const std::vector<QLXString> vWeek2 = {TEXT("L1 , Lab - Inactive"), TEXT("T1.Exam , Test *"), TEXT("E1 , Essay"),
                                           TEXT("New Assignment Item ...")};
    EXPECT_EQ(vWeek2, TreeDump(pWindow->Tree(), pWeek2));
    // New on an item of the last heading selects its placeholder.
    LUMNavItem* pEssay = Asgn(TEXT("E1 , Essay"));
    ASSERT_TRUE(pEssay->NewAllowed());
    pEssay->ItemNew();
    EXPECT_STREQ(TEXT("New Assignment Item ..."), pWindow->Tree()->Selected()->Label());
}

TEST_F(NavElemTest, PlugInGradingAndWriteProtectionGateDeleteAndNew)
{
    ASSERT_NE(nullptr, OpenElems());
    struct Case {
        bool bPlugIn;
        bool bProtected;
        const TCHAR* pItem;
        bool bDelete;
        bool bNew;
        bool bCategoryDelete;
    };
    // A plug-in blocks deleting the active "Q1" but not the inactive "L1", and it turns New off.
    // Write protection blocks both commands and the category's delete too. "Q1" never offers New,
    // because its heading is not the last one and has no placeholder.
    const Case aCases[] = {
        {false, false, TEXT("Q1 , Quiz one"), true, false, true},
        {false, false, TEXT("L1 , Lab - Inactive"), true, true, true},
        {true, false, TEXT("Q1 , Quiz one"), false, false, true},
        {true, false, TEXT("L1 , Lab - Inactive"), true, false, true},
        {false, true, TEXT("L1 , Lab - Inactive"), false, false, false},
        {true, true, TEXT("L1 , Lab - Inactive"), false, false, false},
    };
    for (const Case& r : aCases) {
        SCOPED_TRACE(QLXStringToANSI(r.pItem) + (r.bPlugIn ? " plug-in" : "") + (r.bProtected ? " protected" : ""));
        // Lives for one row, so its destructor puts the earlier host back before the next row
        // begins.
        GradingHost tHost(r.bPlugIn);
        // Set in each row, to false as well as true, so no row depends on the one before.
        pCourse->WriteProtectAsgnList(r.bProtected);
        EXPECT_EQ(r.bDelete, Asgn(r.pItem)->DeleteAllowed());
        EXPECT_EQ(r.bNew, Asgn(r.pItem)->NewAllowed());
        EXPECT_EQ(r.bCategoryDelete, Asgn(TEXT("Homework"))->DeleteAllowed());
        EXPECT_FALSE(Asgn(TEXT("Week 1"))->DeleteAllowed());
        // The heading itself never offers New, even in the row where its item "L1" does.
        EXPECT_FALSE(Asgn(TEXT("Week 2"))->NewAllowed());
    }
}

TEST_F(NavElemTest, FindingAnAssignmentAgain)
{
    ASSERT_NE(nullptr, OpenElems());
    LUMNavAsgnCategoryList* pList = pCourse->AsgnCategoryList();
    LUMNavItem* pQuiz = Asgn(TEXT("Q1 , Quiz one"));
    LUMTRAKAsgnElem* pQuizElem = AsgnElem(TEXT("Q1 , Quiz one"));
    // Shown in the grading pane: redrawn in place, the selection stays.
    pWindow->Pick(pQuiz);
    pWindow->iPaneMode = 8;
    // Drops the calls made by Pick(), so the comparison below proves that one pane refresh
    // happened and no selection with it.
    pWindow->vCalls.clear();
    pList->SelectAndRefresh(pQuizElem);
    EXPECT_EQ((std::vector<QLXString>{TEXT("PaneRefresh(item)")}), pWindow->vCalls);
    auto* pWeek2 = static_cast<LUMNavAsgnHeading*>(Asgn(TEXT("Week 2"))->NavPtr());
    pWindow->Pick(pWeek2);
    pWindow->vCalls.clear();
    pList->SelectAndRefresh(pWeek2->AsgnElem());
    EXPECT_EQ((std::vector<QLXString>{TEXT("PaneRefresh(heading)")}), pWindow->vCalls);
    // In another mode, or not selected: it is selected.
    pWindow->iPaneMode = 1;
    pList->SelectAndRefresh(pQuizElem);
    EXPECT_EQ(pQuiz, pWindow->Tree()->Selected());
    pWindow->iPaneMode = 8;
    // The quiz is selected at this point, so even in mode 8 the heading cannot be redrawn in place
    // and has to be selected.
    pList->SelectAndRefresh(pWeek2->AsgnElem());
    EXPECT_EQ(static_cast<LUMNavItem*>(pWeek2), pWindow->Tree()->Selected());
    // A category: nothing.
    pWindow->vCalls.clear();
    pList->SelectAndRefresh(static_cast<LUMNavAsgnCategory*>(Asgn(TEXT("Homework"))->NavPtr())->AsgnElem());
    EXPECT_TRUE(pWindow->vCalls.empty());
    // A second course, used only to make an element that has no node in this tree.
    CrossWalkTestCourse c;
    std::unique_ptr<LUMTRAKAsgnElem> pStranger(NewAsgnItem(c, L"Z", L"Stranger"));
    // An element without a node is an error for SelectAndRefresh(), and the text names the three
    // lookups that found nothing.
    EXPECT_EQ(QLXString(TEXT("LUMNavAsgnCategoryList::SelectAndRefresh()|pLUMNavAsgnCategory==NULL && "
                             "pLUMNavAsgnHeading==NULL && pLUMNavAsgnItem==NULL")),
              QLXTestThrown([&] { pList->SelectAndRefresh(pStranger.get()); }));
    // The course node finds the node of an element and selects it.
    pCourse->ItemSelect(AsgnElem(TEXT("T1.Exam , Test")));
    EXPECT_STREQ(TEXT("T1.Exam , Test"), pWindow->Tree()->Selected()->Label());
    // Unlike SelectAndRefresh(), the course node ignores an element it cannot find and leaves the
    // selection as it was.
    pCourse->ItemSelect(pStranger.get());
    EXPECT_STREQ(TEXT("T1.Exam , Test"), pWindow->Tree()->Selected()->Label());
}

TEST_F(NavElemTest, RulesAddAboveThePlaceholderAndObeyTheRuleBit)
{
    ASSERT_NE(nullptr, OpenElems());
    LUMNavRuleItemList* pList = pCourse->RuleItemList();
    LUMTRAKCourse& c = *pCourse->Course();
    pList->Add(new LUMNavRuleItem(pWindow->Tree(), pList, NewRule(c, 2, L"Lab")));
    std::vector<QLXString> vTree = ElemTreeRule();
    // The placeholder is the last row of ElemTreeRule(), so end() - 1 is the position just above
    // it.
    vTree.insert(vTree.end() - 1, TEXT("Id Contains:Lab"));
    EXPECT_EQ(vTree, TreeDump(pWindow->Tree(), pList));
    // The rule's New goes to the list's placeholder.
    LUMNavItem* pFirst = Rule(TEXT("Id Is Exactly:Q1"));
    EXPECT_TRUE(pFirst->NewAllowed() && pFirst->DeleteAllowed());
    pFirst->ItemNew();
    EXPECT_EQ(static_cast<LUMNavItem*>(pList->New()), pWindow->Tree()->Selected());
    // Deleting a rule removes that one only.
    CommandDelete(Rule(TEXT("?(9):X")));
    vTree.erase(std::find(vTree.begin(), vTree.end(), QLXString(TEXT("?(9):X"))));
    EXPECT_EQ(vTree, TreeDump(pWindow->Tree(), pList));
    // Three rules at the start, one added and one deleted.
    EXPECT_EQ(3u, c.vRuleElems.size());

    // Rules are guarded by a bit in eMiscFlags2, not in eMiscFlags as the curriculum list is. It
    // stops the single rule's commands, while the list itself still answers that New is allowed.
    c.hdr.Course.eMiscFlags2 |= LUMTRAKHeader::ProtectRule;
    EXPECT_FALSE(pFirst->NewAllowed());
    EXPECT_FALSE(pFirst->DeleteAllowed());
    EXPECT_TRUE(pList->NewAllowed());
    // Rebuilt while protected: no placeholder, still expandable; New clears
    // the selection.
    pCourse->RefreshRule();
    // RefreshRule() rebuilds the list, so the pointer has to be fetched again and rule nodes found
    // earlier are no longer used.
    pList = pCourse->RuleItemList();
    EXPECT_EQ(nullptr, pList->New());
    // Only the rules "Q1", "L" and "Lab" are counted, as the placeholder is missing.
    EXPECT_EQ(3u, pList->ChildCount());
    EXPECT_EQ(1u, pList->ItemCount());
    pList->ItemNew();
    EXPECT_EQ(nullptr, pWindow->Tree()->Selected());
}

TEST_F(NavElemTest, EachKindKeepsItsOwnCrossWalkBuffer)
{
    // ElemTest installs no maker, so the test does it itself and puts the earlier one back at its
    // end.
    const CourseFactory::Maker pPrevious = CourseFactory::Set(&TextMake);
    ASSERT_NE(nullptr, OpenElems());
    LUMNavItem* pFractions = Curr(TEXT("MA.1.2 Add fractions"));
    LUMNavItem* pSense = Curr(TEXT("Number sense"));
    LUMNavItem* pQuiz = Asgn(TEXT("Q1 , Quiz one"));
    LUMNavItem* pQuiz2 = Asgn(TEXT("Q2 , Quiz two"));
    LUMNavItem* pGoggles = NodeNamed(pCourse->TaskCategoryList(), TEXT("1. Wear goggles"));
    ASSERT_NE(nullptr, pGoggles);
    // The item pointer is taken by reference so that it is read after ContextMenu() has run.
    // Passed by value, it would be read before the node had set up its menu.
    auto fPaste = [](LUMNavItem* p, QLXMenuItem* const& rPaste) {
        p->ContextMenu();
        return rPaste->Enabled();
    };
    EXPECT_EQ(CurrMenu::pContextMenu, pFractions->ContextMenu());
    EXPECT_TRUE(CurrMenu::pMenuItemCopy->Enabled());
    pFractions->CrossWalkCopy();
    EXPECT_TRUE(fPaste(pSense, CurrMenu::pMenuItemPaste));
    // The standard has just been copied, yet Paste stays off for the task and the quiz because
    // each menu type has its own buffer.
    EXPECT_FALSE(fPaste(pGoggles, TaskMenu::pMenuItemPaste));
    EXPECT_FALSE(fPaste(pQuiz, AsgnMenu::pMenuItemPaste));
    EXPECT_EQ(nullptr, AsgnMenu::Image());
    pSense->CrossWalkPaste();
    // Replaces the copied image, so the paste that follows carries the cut's title with "Task(s)".
    pFractions->CrossWalkCut();
    pSense->CrossWalkPaste();
    pQuiz->CrossWalkCopy();
    pQuiz2->CrossWalkPaste();
    pQuiz->CrossWalkCut();
    pQuiz2->CrossWalkPaste();
    pQuiz2->CrossWalkDelete();
    // Nine commands give seven texts, since the two copies push nothing. Each paste repeats the
    // title of the image then in its kind's buffer, and only the assignment's delete adds "for
    // Assignment".
    const std::vector<QLXString> vExpected = {
        TEXT("Paste Cross Walk: Academic Standard to Task Cross Walk"),
        TEXT("Cut Cross Walk: Academic Standard to Task(s) Cross Walk"),
        TEXT("Paste Cross Walk: Academic Standard to Task(s) Cross Walk"),
        TEXT("Paste Cross Walk: Assignment to Task Cross Walk"),
        TEXT("Cut Cross Walk: Assignment to Task(s) Cross Walk"),
        TEXT("Paste Cross Walk: Assignment to Task(s) Cross Walk"),
        TEXT("Delete Cross Walk: Assignment to Task(s) Cross Walk for Assignment"),
    };
    std::vector<QLXString> vTexts;
    for (const auto& p : pWindow->vUndo)
        vTexts.push_back(p->Description());
    EXPECT_EQ(vExpected, vTexts);
    // The standard's link went to the heading, the quiz's to the second quiz.
    const uint32_t uGoggles = static_cast<LUMNavTaskItem*>(pGoggles->NavPtr())->Task()->Id();
    EXPECT_NE(0u, static_cast<LUMNavCurrHeading*>(pSense->NavPtr())->CurrElem()->Find(uGoggles)->Value());
    EXPECT_EQ(0u, static_cast<LUMNavCurrItem*>(pFractions->NavPtr())->CurrElem()->Find(uGoggles)->Value());
    EXPECT_EQ(0u, AsgnElem(TEXT("Q1 , Quiz one"))->Find(uGoggles)->Value());
    CourseFactory::Set(pPrevious);
}

TEST_F(NavElemTest, AddsDeletesAndImportsKeepTheTreeOrderInTheFile)
{
    ASSERT_NE(nullptr, OpenElems());
    LUMTRAKCourse& c = *pCourse->Course();
    // Curriculum: a category, a heading and an item imported in turn, each
    // under the one imported before; a category deleted with its forced heading.
    pCourse->Import(NewCurr(c, LevelCategory, L"Art"));
    pCourse->Import(NewCurr(c, LevelHeading, L"Color"));
    pCourse->Import(NewCurr(c, LevelItem, L"Mix paint", L"7"));
    // The category goes together with its forced heading and "Name the planets", so no row of
    // "Science" may be left in the tree or the file.
    CommandDelete(Curr(TEXT("Science")));
    pCourse->SortCurrElems();
    // Assignments: one added between the quizzes, the lab deleted; due dates
    // agree with the tree.
    auto* pWeek1 = static_cast<LUMNavAsgnHeading*>(Asgn(TEXT("Week 1"))->NavPtr());
    // The dates 1, 2 and 3 go to Q1, Q3 and Q2. Q3 is inserted before the last item of the
    // heading, so the order by date is the same as the order in the tree.
    AsgnElem(TEXT("Q1 , Quiz one"))->d.dtDueDate = 1;
    AsgnElem(TEXT("Q2 , Quiz two"))->d.dtDueDate = 3;
    pCourse->Add(NewAsgnItem(c, L"Q3", L"Quiz three", 2), pWeek1);
    CommandDelete(Asgn(TEXT("L1 , Lab - Inactive")));
    pCourse->SortAsgnElems();
    // Rules: one added, one deleted.
    LUMNavRuleItemList* pRules = pCourse->RuleItemList();
    pRules->Add(new LUMNavRuleItem(pWindow->Tree(), pRules, NewRule(c, 3, L"Z")));
    CommandDelete(Rule(TEXT("Id Is Exactly:Q1")));
    pCourse->SortRuleElems();

    const std::vector<QLXString> vCurrTree = {
        TEXT("Mathematics *"), TEXT("  Number sense *"), TEXT("    MA.1.2 Add fractions"),
        TEXT("    MA.1.3 Compare decimals"), TEXT("Art *"), TEXT("  Color *"), TEXT("    7 Mix paint")};
    EXPECT_EQ(vCurrTree, TreeDump(pWindow->Tree(), pCourse->CurrCategoryList()));
    // The course has to be saved while it is still the selected one. It is then deselected before
    // StoredElems() reads the file.
    LUMNavCourse::SaveSelected();
    LUMNavCourse::Select(nullptr);
    // The file holds neither placeholders nor forced headings. The added rule comes last, after
    // the two that remain from the original three.
    const std::vector<QLXString> vStored = {
        TEXT("C Mathematics"),  TEXT("H Number sense"), TEXT("I Add fractions"), TEXT("I Compare decimals"),
        TEXT("C Art"),          TEXT("H Color"),        TEXT("I Mix paint"),     TEXT("C Homework"),
        TEXT("H Week 1"),       TEXT("I Quiz one"),     TEXT("I Quiz three"),    TEXT("I Quiz two"),
        TEXT("H Week 2"),       TEXT("I Test"),         TEXT("R Id Begins With:L - Inactive"), TEXT("R ?(9):X"),
        TEXT("R Id Ends With:Z")};
    EXPECT_EQ(vStored, StoredElems());
}

// The delete undo puts an item back after the node its location's
// predecessor names: the sibling before it in its own heading, none first.
TEST_F(NavElemTest, ItemPredecessorsOfLocations)
{
    ASSERT_NE(nullptr, OpenElems());
    struct Row {
        bool bAsgn;
        const TCHAR* pItem;
        const TCHAR* pBefore; // null: the first of its heading
    };
    static const Row kRows[] = {
        {false, TEXT("MA.1.2 Add fractions"), nullptr},
        {false, TEXT("MA.1.3 Compare decimals"), TEXT("MA.1.2 Add fractions")},
        {false, TEXT("SC.4 Name the planets"), nullptr}, // under a forced heading
        {true, TEXT("Q1 , Quiz one"), nullptr},
        {true, TEXT("Q2 , Quiz two"), TEXT("Q1 , Quiz one")},
        {true, TEXT("L1 , Lab - Inactive"), nullptr},
        {true, TEXT("T1.Exam , Test"), TEXT("L1 , Lab - Inactive")},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(QLXTestNarrow(r.pItem));
        LUMNavItem* pNode = r.bAsgn ? Asgn(r.pItem) : Curr(r.pItem);
        ASSERT_NE(nullptr, pNode);
        // The location is made from the node and then resolved against the course again, so the
        // checks below cover the way there and back.
        const LUMNavLoc t = pNode->NavPtr().NavLoc();
        LUMNavItem* pHeading = nullptr;
        LUMNavItem* pBefore = nullptr;
        if (r.bAsgn) {
            // The typed pointer is needed for the predecessor call. pHeading and pBefore hold
            // plain nodes so that both kinds can share the checks after the branch.
            LUMNavAsgnHeading* p = t.AsgnHeading(pCourse);
            pHeading = p;
            pBefore = t.AntecedentAsgnItem(pCourse, p);
        } else {
            LUMNavCurrHeading* p = t.CurrHeading(pCourse);
            pHeading = p;
            pBefore = t.AntecedentCurrItem(pCourse, p);
        }
        // This must hold for "Name the planets" as well, whose parent is a forced heading that has
        // no element in the course.
        EXPECT_EQ(pNode->Parent(), pHeading);
        EXPECT_EQ(r.pBefore != nullptr ? (r.bAsgn ? Asgn(r.pBefore) : Curr(r.pBefore)) : nullptr, pBefore);
    }
    // A location that does not use the item member names none.
    LUMNavLoc tHeading;
    // Only the category and heading are given, 0 being the first of each. The item member keeps
    // its negative start value, and that is what the exception reports.
    tHeading.iCurrCategory = 0;
    tHeading.iCurrHeading = 0;
    EXPECT_EQ(TEXT("LUMNavLoc::AntecedentCurrItem()|iCurrItem<0"),
              QLXTestThrown([&] { tHeading.AntecedentCurrItem(pCourse, tHeading.CurrHeading(pCourse)); }));
    // Starts from an empty location again, so the curriculum positions set above don't remain
    // beside the assignment ones.
    tHeading = LUMNavLoc();
    tHeading.iAsgnCategory = 0;
    tHeading.iAsgnHeading = 0;
    EXPECT_EQ(TEXT("LUMNavLoc::AntecedentAsgnItem()|iAsgnItem<0"),
              QLXTestThrown([&] { tHeading.AntecedentAsgnItem(pCourse, tHeading.AsgnHeading(pCourse)); }));
}

// The assignments' level node exists as a class only: the list never makes
// one, and one made by hand answers as a level node of its own type.
TEST_F(NavElemTest, TheAssignmentLevelNodeIsMadeByNothing)
{
    ASSERT_NE(nullptr, OpenElems());
    LUMNavAsgnCategoryList* pList = pCourse->AsgnCategoryList();
    EXPECT_EQ(nullptr, pList->AsgnLevelAssess());
    // Made on the stack and never added to the list, so its answers come from the class alone.
    LUMNavAsgnLevelAssess tLevels(pWindow->Tree(), pList);
    EXPECT_STREQ(TEXT("Asgn Mastery Levels"), tLevels.Label());
    const LUMNavPtr t = tLevels.NavPtr();
    EXPECT_EQ(selLUMNavAsgnLevelAssess, t.eSelectionType);
    // The conversion must give back the same object, so the type recorded in the pointer and the
    // requested class have to agree.
    EXPECT_EQ(&tLevels, static_cast<LUMNavAsgnLevelAssess*>(t));
    EXPECT_EQ(pList, tLevels.AsgnCategoryList());
    EXPECT_TRUE(tLevels.SaveAllowed());
    EXPECT_FALSE(tLevels.DeleteAllowed());
    EXPECT_FALSE(tLevels.NewAllowed());
    // This node type has no location. Asking for one throws instead of returning an empty location
    // that could be mistaken for a real one.
    EXPECT_EQ(TEXT("LUMNavPtr::NavLoc()|Uninterpreted Type: 39"), QLXTestThrown([&] { t.NavLoc(); }));
}

} // namespace navelemtest
