// The cross-walk clipboard: task side and element side, pastes that find
// their targets by path and never overwrite a value.
#include "model/CrossWalkImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "tests/model/CrossWalkTestCourse.h"

namespace {

using Type = CrossWalkImageType;

// One record of each kind that may hold a value for a task.
struct KindRow {
    // Hides the element's class behind two functions, so that the tests can loop over the
    // different kinds. The functions take a task id and hold a plain pointer to the element, so a
    // row must not be used once its element is removed.
    uint32_t eType;
    std::function<uint32_t(uint32_t)> fRaw;
    std::function<void(uint32_t, uint32_t)> fSetRaw;
    // Drops the flag bits above the mask: a raw 0x83 with mask 0x7F gives 3.
    uint32_t Value(uint32_t uTask, uint32_t uMask) const { return fRaw(uTask) & uMask; }
};

// Builds the row for one element. Classes derived from LUMTRAKTaskLevels are read through Assess
// and the others through Find, and the choice is made at compile time because a class need not
// have both.
template <class R>
KindRow Row(uint32_t eType, R* p)
{
    if constexpr (std::is_base_of_v<LUMTRAKTaskLevels, R>)
        return {eType, [p](uint32_t t) { return p->Assess(t)->ValueRaw(); },
                [p](uint32_t t, uint32_t u) { p->Assess(t)->ValueSetRaw(u); }};
    else
        return {eType, [p](uint32_t t) { return p->Find(t)->ValueRaw(); },
                [p](uint32_t t, uint32_t u) { p->Find(t)->ValueSetRaw(u); }};
}

// A small course with one category, one heading and two tasks below it. Members are initialised in
// the order they are declared, so the tasks enter the course as Weld, Safety, Goggles and Gloves,
// and a later test relies on Goggles having index 2.
struct Welding : CrossWalkTestCourse {
    LUMTRAKTask* pWeld = Task(L"Weld", LevelCategory);
    LUMTRAKTask* pSafety = Task(L"Safety", LevelHeading);
    LUMTRAKTask* pGoggles = Task(L"Goggles");
    LUMTRAKTask* pGloves = Task(L"Gloves");
    // The order is part of the tests: the case table uses the same one, and Copy is expected to
    // collect its items in it.
    std::vector<KindRow> vKinds = {
        Row(Type::TypeArtic, Elem<LUMTRAKArtic>(L"Artic")),
        Row(Type::TypeAsgn, Elem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(L"Quiz")),
        Row(Type::TypeCurr, Elem<LUMTRAKCurrElem>(L"Curr")),
        Row(Type::TypeGap, Elem<LUMTRAKGapElem>(L"Gap")),
        Row(Type::TypeGrid, Elem<LUMTRAKGridElem>(L"Grid")),
        Row(Type::TypeRule, Elem<LUMTRAKRuleElem>(L"Rule")),
        Row(Type::TypeSeg, Levels<LUMTRAKSeg>(L"Fall")),
        Row(Type::TypeTrain, Levels<LUMTRAKTrain>(L"Plan")),
    };
    // Holds nothing for any task: never collected.
    LUMTRAKCurrElem* pUnused = Elem<LUMTRAKCurrElem>(L"Unused");

    // Runs after the member initialisers, when the tasks and elements are already in the course,
    // so parents can be worked out for all of them.
    Welding() { AssignParentsAll(); }
};

TEST(CrossWalkImage, TaskSideCopyCutAndPasteKindByKind)
{
    struct Case {
        uint32_t eType;
        uint32_t uGoggles;     // raw value on the source task
        // Nonzero in the curriculum row only, where it has to block the paste.
        uint32_t uGlovesBefore;
        uint32_t uMask;        // the kind's value mask
        uint32_t uGlovesAfter; // value on the target after Cut 0xFFBF and Paste 0xFFBF
        uint32_t uGogglesAfterCut;
    };
    // Two rows show the flags. 0x40000096 is bit 30 plus 150, and only 150 arrives. 0x83 is the
    // modified bit 0x80 plus 3, and the pasted 3 gets a modified bit of its own.
    const Case kCases[] = {
        {Type::TypeArtic, 0x01, 0, 0x7F, 1, 0},
        {Type::TypeAsgn, 0x40000096, 0, 0x00FFFFFF, 150, 0},  // the rule flag is not pasted
        {Type::TypeCurr, 0x02, 3, 0x7F, 3, 0},                 // a nonzero target value stays
        {Type::TypeGap, 0x83, 0, 0x7F, 3, 0},                  // modified bit of the source dropped
        {Type::TypeGrid, 0x04, 0, 0x7F, 4, 0},
        {Type::TypeRule, 250, 0, 0x7FFFFFFF, 250, 0},
        {Type::TypeSeg, 0x05, 0, 0x7F, 0, 5},                  // segments neither cut nor pasted
        {Type::TypeTrain, 0x06, 0, 0x7F, 6, 0},
    };
    Welding c;
    // The table and the elements are matched by index, so their lengths must agree before the
    // loops start.
    ASSERT_EQ(std::size(kCases), c.vKinds.size());
    for (size_t i = 0; i < c.vKinds.size(); ++i) {
        c.vKinds[i].fSetRaw(c.pGoggles->Id(), kCases[i].uGoggles);
        c.vKinds[i].fSetRaw(c.pGloves->Id(), kCases[i].uGlovesBefore);
    }

    CrossWalkImage tCopy(L"Task to Standards Cross Walk");
    EXPECT_TRUE(tCopy.IsEmpty());
    tCopy.Copy(&c, c.pGoggles, CrossWalkImage::MaskAll);
    // Eight items, one per kind. The unused curriculum element has the value 0 and must not
    // appear.
    ASSERT_EQ(std::size(kCases), tCopy.vItems.size());
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kCases[i].eType, tCopy.vItems[i]->eType);
        // The image keeps the raw word with its flags. They are dropped on pasting, not on
        // copying.
        EXPECT_EQ(kCases[i].uGoggles, tCopy.vValues[i]);
        // The item carries a separate copy of the element, not just a pointer to the one in the
        // course.
        EXPECT_NE(tCopy.vItems[i]->ItemOrig, tCopy.vItems[i]->ItemCopy);
        // Copy leaves the values.
        EXPECT_EQ(kCases[i].uGoggles, c.vKinds[i].fRaw(c.pGoggles->Id()));
    }
    // The source's detached chain of ancestors.
    ASSERT_NE(nullptr, tCopy.pSource);
    // Walks from the task up to the category. The parent of each copied task must be the copy one
    // step higher and not the live task, and at the top both are null.
    const Type* pItem = tCopy.pSource;
    for (const wchar_t* p : {L"Goggles", L"Safety", L"Weld"}) {
        ASSERT_NE(nullptr, pItem);
        EXPECT_EQ(Type::TypeTask, pItem->eType);
        EXPECT_EQ(p, pItem->Copy<LUMTRAKTask>()->Description());
        EXPECT_EQ(pItem->pParent ? pItem->pParent->Copy<LUMTRAKTask>() : nullptr, pItem->Copy<LUMTRAKTask>()->pParent);
        pItem = pItem->pParent;
    }
    EXPECT_EQ(nullptr, pItem);

    CrossWalkImage tCut(L"Task to Standards Cross Walk");
    // The segment is left out by the mask, so seven items remain and the segment's 5 stays on
    // Goggles.
    tCut.Cut(&c, c.pGoggles, CrossWalkImage::MaskAllButSegments);
    EXPECT_EQ(std::size(kCases) - 1, tCut.vItems.size());
    for (const Type* p : tCut.vItems)
        EXPECT_NE(Type::TypeSeg, p->eType);
    tCut.Paste(&c, c.pGloves, CrossWalkImage::MaskAllButSegments);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(i);
        const Case& k = kCases[i];
        EXPECT_EQ(k.uGogglesAfterCut, c.vKinds[i].Value(c.pGoggles->Id(), k.uMask));
        EXPECT_EQ(k.uGlovesAfter, c.vKinds[i].Value(c.pGloves->Id(), k.uMask));
        const bool bChanged = k.uGlovesAfter != k.uGlovesBefore;
        // The modified bit lies just above the value mask, so a raw word greater than the mask has
        // it set. A pasted 1 becomes 0x81, above 0x7F, while the curriculum value that was kept
        // stays a plain 3.
        EXPECT_EQ(bChanged, c.vKinds[i].fRaw(c.pGloves->Id()) > k.uMask) << "modified bit";
    }
    for (const LUMTRAKTask* t : c.vTasks)
        EXPECT_EQ(0u, c.pUnused->Find(t->Id())->Value());
}

TEST(CrossWalkImage, EmptyCopyPastesNothingAndDeleteLeavesTheClipboard)
{
    Welding c;
    for (KindRow& r : c.vKinds)
        r.fSetRaw(c.pGoggles->Id(), 7);
    CrossWalkImage tEmpty(L"Task to Standards Cross Walk");
    // Gloves has no values, so the image stays empty although the elements themselves exist.
    tEmpty.Copy(&c, c.pGloves, CrossWalkImage::MaskAll);
    EXPECT_TRUE(tEmpty.IsEmpty());
    tEmpty.Paste(&c, c.pGoggles, CrossWalkImage::MaskAll);
    // Compares raw words, so a modified bit set by the empty paste would show up as well.
    for (KindRow& r : c.vKinds)
        EXPECT_EQ(7u, r.fRaw(c.pGoggles->Id()));

    CrossWalkImage tFull(L"Task to Standards Cross Walk");
    tFull.Copy(&c, c.pGoggles, CrossWalkImage::MaskAll);
    // Clears the course values covered by the mask but leaves the items collected by the Copy
    // before it. The segment is outside the mask and keeps its 7.
    tFull.Delete(&c, c.pGoggles, CrossWalkImage::MaskAllButSegments);
    EXPECT_EQ(c.vKinds.size(), tFull.vItems.size());
    for (KindRow& r : c.vKinds)
        EXPECT_EQ(r.eType == Type::TypeSeg ? 7u : 0u, r.Value(c.pGoggles->Id(), 0x7F));
    // The clipboard still restores what was deleted.
    tFull.Paste(&c, c.pGoggles, CrossWalkImage::MaskAllButSegments);
    for (KindRow& r : c.vKinds)
        EXPECT_EQ(7u, r.Value(c.pGoggles->Id(), 0x7F));
}

TEST(CrossWalkImage, TaskPasteFindsRecreatedElementsByNameAndPlace)
{
    Welding c;
    struct Elem {
        const wchar_t* pText;
        TestLevel eLevel;
        uint32_t uBefore;  // on Goggles when copied
        uint32_t uAfter;   // on Goggles of the recreated element after the paste
    };
    // Std 1 is stored with the path Math, Strand A, Std 1. After the copy these elements are
    // removed, so the paste can't reach them and has to go by the path.
    const Elem kOld[] = {
        {L"Math", LevelCategory, 0, 0},
        {L"Strand A", LevelHeading, 1, 0},
        {L"Std 1", LevelItem, 2, 0},
        {L"Strand B", LevelHeading, 0, 0},
    };
    // Only the entries with the same path receive values: Strand A gets 1 and STD 1 below it gets
    // 2. The Std 1 under Strand B has the right name but the wrong parent and stays at 0.
    const Elem kNew[] = {
        {L"Math", LevelCategory, 0, 0},
        {L"Strand A", LevelHeading, 0, 1},
        {L"STD 1", LevelItem, 0, 2},      // same place, case aside
        {L"Std 2", LevelItem, 0, 0},      // another name
        {L"Strand B", LevelHeading, 0, 0},
        {L"Std 1", LevelItem, 0, 0},      // another place
    };
    std::vector<LUMTRAKCurrElem*> vOld;
    for (const Elem& e : kOld) {
        vOld.push_back(c.Elem<LUMTRAKCurrElem>(e.pText, e.eLevel));
        vOld.back()->Find(c.pGoggles->Id())->ValueSetRaw(e.uBefore);
    }
    // Needed before Copy, since the path of an element is taken from its parents. The new elements
    // get theirs before the paste for the same reason.
    c.AssignParentsAll();
    CrossWalkImage tImage(L"Task to Standards Cross Walk");
    tImage.Copy(&c, c.pGoggles, CrossWalkImage::MaskAll);
    for (LUMTRAKCurrElem* p : vOld)
        c.Remove(p);
    std::vector<LUMTRAKCurrElem*> vNew;
    for (const Elem& e : kNew)
        vNew.push_back(c.Elem<LUMTRAKCurrElem>(e.pText, e.eLevel));
    c.AssignParentsAll();

    tImage.Paste(&c, c.pGoggles, CrossWalkImage::MaskAllButSegments);
    for (size_t i = 0; i < std::size(kNew); ++i)
        EXPECT_EQ(kNew[i].uAfter, vNew[i]->Find(c.pGoggles->Id())->Value()) << i;
}

TEST(CrossWalkImage, ElementSideCutKeepsRuleValuesAndPasteNeverOverwrites)
{
    Welding c;
    auto* pQuiz = c.Elem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(L"Quiz 2");
    auto* pTest = c.Elem<LUMTRAKAsgnElem, LUMTRAKAsgnElem::DATA>(L"Test");
    pQuiz->Find(c.pGoggles->Id())->ValueSetRaw(100);
    pQuiz->Find(c.pGloves->Id())->ValueSetRaw(0x40000032);  // set by a rule
    pTest->Find(c.pGloves->Id())->ValueSetRaw(20);
    c.AssignParentsAll();

    CrossWalkImage tImage(CrossWalkImage::TitleFor(Type::TypeAsgn, true));
    EXPECT_EQ(L"Assignment to Task(s) Cross Walk", tImage.Title());
    // Both references are collected, but only the manual one is cleared in the course.
    tImage.Cut(&c, pQuiz);
    ASSERT_EQ(2u, tImage.vItems.size());
    EXPECT_EQ((std::vector<uint32_t>{100, 0x40000032}), tImage.vValues);
    EXPECT_EQ(Type::TypeAsgn, tImage.pSource->eType);
    // The value is gone and the modified bit of this 32-bit word is set, so the clearing counts as
    // a change. The word set by a rule keeps its value and its flag.
    EXPECT_EQ(0x80000000u, pQuiz->Find(c.pGoggles->Id())->ValueRaw());
    EXPECT_EQ(0x40000032u, pQuiz->Find(c.pGloves->Id())->ValueRaw());

    // Goggles is free on the target and takes the 100. Gloves already holds 20, which stays
    // although the image has 50 for it.
    tImage.Paste(&c, pTest);
    EXPECT_EQ(100u, pTest->Find(c.pGoggles->Id())->Value());
    EXPECT_TRUE(pTest->Find(c.pGoggles->Id())->IsModified());
    EXPECT_EQ(20u, pTest->Find(c.pGloves->Id())->Value());

    // Delete clears the manual values only.
    pQuiz->Find(c.pGoggles->Id())->ValueSetRaw(100);
    CrossWalkImage tDelete(L"");
    // Works as Cut does on the course, but collects nothing, so the image is still empty at the
    // end. The 50 that remains is the 0x32 under the rule flag.
    tDelete.Delete(&c, pQuiz);
    EXPECT_EQ(0u, pQuiz->Find(c.pGoggles->Id())->Value());
    EXPECT_EQ(50u, pQuiz->Find(c.pGloves->Id())->Value());
    EXPECT_TRUE(tDelete.IsEmpty());
}

TEST(CrossWalkImage, ElementSideCopyAndCutOfStandards)
{
    // Curriculum and articulation elements: Copy keeps, Cut clears, paste by task path.
    Welding c;
    // A second task named Goggles under another heading, so that a search by text alone could hit
    // the wrong one.
    c.Task(L"Other", LevelHeading);
    LUMTRAKTask* pOtherGoggles = c.Task(L"Goggles");
    // Takes both elements as auto, so the same steps run for curriculum and articulation. It
    // replaces c.pGoggles along the way, and the next run starts with the new task.
    auto run = [&](auto* pFrom, auto* pTo, bool bCut) {
        pFrom->Find(c.pGoggles->Id())->ValueSetRaw(2);
        pFrom->Find(c.pGloves->Id())->ValueSetRaw(3);
        pTo->Find(c.pGloves->Id())->ValueSetRaw(1);
        c.AssignParentsAll();
        CrossWalkImage tImage(L"");
        if (bCut)
            tImage.Cut(&c, pFrom);
        else
            tImage.Copy(&c, pFrom);
        EXPECT_EQ(2u, tImage.vItems.size());
        EXPECT_EQ(bCut ? 0u : 2u, pFrom->Find(c.pGoggles->Id())->Value());
        EXPECT_EQ(bCut ? 0u : 3u, pFrom->Find(c.pGloves->Id())->Value());
        // The task the values belonged to is deleted and made again in its place.
        c.Remove(c.pGoggles);
        // Task appends at the end of the course, which would place the new task under Other. Its
        // pointer is therefore moved to index 2, behind Weld and Safety, and the parents are
        // assigned again so that its path matches the one in the image.
        c.pGoggles = c.Task(L"Goggles");
        c.vTasks.pop_back();
        c.vTasks.insert(c.vTasks.begin() + 2, c.pGoggles);
        c.AssignParentsAll();
        // Confirms the set-up. Under a wrong parent the paste would miss the task for a reason
        // that has nothing to do with the clipboard.
        ASSERT_EQ(c.pSafety, c.pGoggles->pParent);
        tImage.Paste(&c, pTo);
        EXPECT_EQ(2u, pTo->Find(c.pGoggles->Id())->Value());
        EXPECT_EQ(0u, pTo->Find(pOtherGoggles->Id())->Value()) << "same text under another heading";
        EXPECT_EQ(1u, pTo->Find(c.pGloves->Id())->Value());
    };
    // Every run gets a new pair of elements, so values left by an earlier run can't block or
    // imitate a paste.
    for (bool bCut : {false, true}) {
        SCOPED_TRACE(bCut);
        run(c.Elem<LUMTRAKCurrElem>(L"From"), c.Elem<LUMTRAKCurrElem>(L"To"), bCut);
        run(c.Elem<LUMTRAKArtic>(L"From"), c.Elem<LUMTRAKArtic>(L"To"), bCut);
    }
}

} // namespace
