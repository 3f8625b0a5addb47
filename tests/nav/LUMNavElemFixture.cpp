/*
 * Builds the course that the curriculum, assignment and rule tests share, and the expected tree
 * dumps that go with it. OpenElems() writes the course file through ElemsAdd(), opens it in an
 * ElemWindow and selects its node, while StoredElems() later loads the same file into a separate
 * course to show what was really saved. ElemWindow answers the current category and heading from
 * the selected node and logs pane refreshes. The labels in the dumps follow from the fields set in
 * ElemsAdd(), so the two must be changed together.
 */
#include "tests/nav/LUMNavElemFixture.h"

#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavRule.h"

namespace lumnavtest {

// The selected node itself is asked for its category, so the answer follows the selection. Without
// a selection it is null. The three methods below work the same way.
LUMNavCurrCategory* ElemWindow::CurrentCategoryCurr()
{
    return pSelected != nullptr ? pSelected->CurrCategory() : nullptr;
}

LUMNavCurrHeading* ElemWindow::CurrentHeadingCurr()
{
    return pSelected != nullptr ? pSelected->CurrHeading() : nullptr;
}

LUMNavAsgnCategory* ElemWindow::CurrentCategoryAsgn()
{
    return pSelected != nullptr ? pSelected->AsgnCategory() : nullptr;
}

LUMNavAsgnHeading* ElemWindow::CurrentHeadingAsgn()
{
    return pSelected != nullptr ? pSelected->AsgnHeading() : nullptr;
}

// A pane other than the two grading panes is logged as "(?)", so an unexpected refresh makes a
// comparison of the log fail instead of going unnoticed.
void ElemWindow::PaneRefresh(LUMNavPane ePane)
{
    vCalls.push_back(ePane == LUMNavPane::AsgnHeadingAssessGrade ? TEXT("PaneRefresh(heading)")
                     : ePane == LUMNavPane::AsgnItemAssessGrade  ? TEXT("PaneRefresh(item)")
                                                                 : TEXT("PaneRefresh(?)"));
}

// The order of the calls is the structure: an element belongs to the category or heading added
// before it. The task "Wear goggles" must already be in the course, because its id is read first.
void ElemsAdd(CrossWalkTestCourse& c)
{
    const uint32_t uGoggles = c.FindTask(L"Wear goggles")->Id();
    // The label joins the filled parts with dots: "MA", "1" and "2" give "MA.1.2 Add fractions",
    // while an empty strand is skipped, as in "SC.4 Name the planets".
    auto fCurr = [&](const wchar_t* pText, TestLevel e, const wchar_t* pAbbrev = L"", const wchar_t* pStrand = L"",
                     const wchar_t* pStandard = L"") {
        LUMTRAKCurrElem* p = c.Elem<LUMTRAKCurrElem>(pText, e);
        p->d.tSubjectAbbrev.Set(pAbbrev);
        p->d.tStrand.Set(pStrand);
        p->d.tStandard.Set(pStandard);
        return p;
    };
    fCurr(L"Mathematics", LevelCategory);
    fCurr(L"Number sense", LevelHeading);
    fCurr(L"Add fractions", LevelItem, L"MA", L"1", L"2")->Find(uGoggles)->ValueSetRaw(1);
    fCurr(L"Compare decimals", LevelItem, L"MA", L"1", L"3");
    // The item follows its category directly, so the tree has to supply a "Forced Heading" between
    // them.
    fCurr(L"Science", LevelCategory);
    fCurr(L"Name the planets", LevelItem, L"SC", L"", L"4");

    auto fAsgn = [&](const wchar_t* pText, TestLevel e, const wchar_t* pId = L"") {
        LUMTRAKAsgnElem* p = c.Elem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(pText, e);
        p->d.tId.Set(pId);
        return p;
    };
    fAsgn(L"Homework", LevelCategory, L"HW");
    fAsgn(L"Week 1", LevelHeading);
    fAsgn(L"Quiz one", LevelItem, L"Q1")->Find(uGoggles)->ValueSetRaw(2);
    LUMTRAKAsgnElem* pQuiz2 = fAsgn(L"Quiz two", LevelItem, L"Q2");
    // One reference where two are expected makes the count incomplete, which ElemTreeAsgn() shows
    // as the star after "Quiz two".
    pQuiz2->d.uRefCount = 1;
    pQuiz2->d.uRefCountExp = 2;
    fAsgn(L"Week 2", LevelHeading);
    fAsgn(L"Lab", LevelItem, L"L1")->d.bInactive = 1;
    LUMTRAKAsgnElem* pTest = fAsgn(L"Test", LevelItem, L"T1");
    // The category is added to the id in the label, giving "T1.Exam , Test", and the truncated
    // flag below brings the star.
    pTest->d.tCategory.Set(L"Exam");
    pTest->d.bTruncated = 1;

    auto fRule = [&](const wchar_t* pExpr, uint32_t uType, bool bInactive) {
        LUMTRAKRuleElem* p = c.Elem<LUMTRAKRuleElem>(pExpr);
        p->d.uType = uType;
        p->d.bIsInactive = bInactive;
    };
    // Types 0 and 1 have names in the label; 9 has none and shows as "?(9)".
    fRule(L"Q1", 0, false);
    fRule(L"L", 1, true);
    fRule(L"X", 9, false);
}

std::vector<QLXString> ElemTreeCurr()
{
    return {TEXT("Mathematics *"),       TEXT("  Number sense *"), TEXT("    MA.1.2 Add fractions"),
            TEXT("    MA.1.3 Compare decimals"), TEXT("Science *"), TEXT("  Forced Heading"),
            TEXT("    SC.4 Name the planets")};
}

std::vector<QLXString> ElemTreeAsgn()
{
    return {TEXT("Homework *"),           TEXT("  Week 1 *"),        TEXT("    Q1 , Quiz one"),
            TEXT("    Q2 , Quiz two *"),  TEXT("  Week 2 *"),        TEXT("    L1 , Lab - Inactive"),
            TEXT("    T1.Exam , Test *"), TEXT("    New Assignment Item ...")};
}

std::vector<QLXString> ElemTreeRule()
{
    return {TEXT("Id Is Exactly:Q1"), TEXT("Id Begins With:L - Inactive"), TEXT("?(9):X"), TEXT("New Rule Item ...")};
}

// Returns null after recording a failure when the course node is not found, so callers assert on
// the result before using pCourse.
LUMNavCourse* ElemTest::OpenElems()
{
    TaskCourseWrite(Path(TEXT("test.lum")), TaskRowsDefault(), &ElemsAdd);
    pWindow = std::make_unique<ElemWindow>();
    pCourse = CourseNamed(TEXT("Test - T1"));
    if (pCourse == nullptr) {
        ADD_FAILURE() << "no course node \"Test - T1\"";
        return nullptr;
    }
    pWindow->Pick(pWindow->Root());
    pWindow->Pick(pCourse);
    EXPECT_EQ(pCourse, LUMNavCourse::pLastSelected);
    return pCourse;
}

std::vector<QLXString> ElemTest::StoredElems()
{
    LUMTRAKCourse c(Path(TEXT("test.lum")).c_str());
    c.ShowProgressSet(false);
    c.Load(true, true);
    std::vector<QLXString> v;
    // The category flag is tested first because a category is also marked as a heading and would
    // otherwise be listed as "H".
    auto fLevel = [](bool bCategory, bool bHeading) {
        return QLXString(bCategory ? TEXT("C ") : bHeading ? TEXT("H ") : TEXT("I "));
    };
    for (const LUMTRAKCurrElem* p : c.vCurrElems)
        v.push_back(fLevel(p->IsCategory(), p->IsHeading()) + p->d.tDescription.Get());
    for (const LUMTRAKAsgnElem* p : c.vAsgnElems)
        v.push_back(fLevel(p->IsCategory(), p->IsHeading()) + p->d.tDescription.Get());
    for (const LUMTRAKRuleElem* p : c.vRuleElems)
        v.push_back(TEXT("R ") + LUMNavRuleLabel(*p));
    c.Prune();
    return v;
}

} // namespace lumnavtest
