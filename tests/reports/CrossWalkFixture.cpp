/*
 * Builds the course file the cross-walk report tests read. It writes the pane fixture's course to
 * the path, loads it back, adds curriculum, homework, levels and segments to the loaded model and
 * saves it in place. The three Add steps find their tasks by description through one lookup, so
 * they need a loaded course and fail loudly when a text no longer matches. Each row is filled into
 * a cleared data record, made into a model object, linked to its tasks and then added to the
 * course.
 */
#include "tests/reports/CrossWalkFixture.h"

#include <cstring>
#include <memory>

#include "framework/core/QLXError.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "tests/panes/PaneFixtureCourse.h"

namespace crosswalktest {

namespace {

// Compares whole descriptions exactly and returns the first match. A missing text throws, so
// callers use the reference unchecked.
LUMTRAKTask& Task(const LUMTRAKCourse& c, const wchar_t* pText)
{
    for (LUMTRAKTask* p : c.vTasks)
        if (p->d.tDescription.Get() == pText)
            return *p;
    throw new QLXFatalError(TEXT("CrossWalkCourseWrite()"), TEXT("No task: %ls"), pText);
}

struct Link {
    const wchar_t* pTask;
    uint32_t uValue;
};

void AddMath(LUMTRAKCourse& c)
{
    struct Row {
        const wchar_t* pStrand;
        const wchar_t* pStandard;
        const wchar_t* pText;
        int iLevel;
        std::vector<Link> vLinks;
    };
    // The level drives the flags below: 0 is a category and also a heading, 1 a heading, 2 a
    // standard that has no children and can be cross-referenced.
    const Row kRows[] = {{L"", L"", L"Mathematics", 0, {}},
                         {L"1", L"", L"Measure", 1, {{L"Wear goggles", 1}, {L"Clear the bench", 2}}},
                         {L"1", L"1", L"Read a ruler", 2, {{L"Wear goggles", 1}, {L"Strike an arc", 3}}},
                         {L"1", L"2", L"Convert units", 2, {}}};
    auto d = std::make_unique<LUMTRAKCurrElem::Data>();
    for (const Row& r : kRows) {
        // One record serves all rows, so it is cleared to keep the previous row's texts and flags
        // out of this one.
        std::memset(d.get(), 0, sizeof(*d));
        d->tSubject.Set(L"Mathematics");
        d->tSubjectAbbrev.Set(L"MTH");
        d->tStrand.Set(r.pStrand);
        d->tStandard.Set(r.pStandard);
        d->tDescription.Set(r.pText);
        d->bIsCategory = r.iLevel == 0;
        d->bIsHeading = r.iLevel < 2;
        d->bNoChildren = r.iLevel == 2;
        d->bIsCrossRefable = r.iLevel == 2;
        d->bIsCrossRefableValid = 1;
        auto* p = new LUMTRAKCurrElem(c, c.NextRecordId(), *d);
        for (const Link& l : r.vLinks)
            p->CurrRef(Task(c, l.pTask).Id())->ValueSet(l.uValue);
        c.Add(p);
    }
    // The science standards' printed ids.
    const wchar_t* const kStrands[] = {L"", L"2", L"2"};
    const wchar_t* const kStandards[] = {L"", L"", L"1"};
    size_t i = 0;
    // The mathematics elements added above are passed over by their abbreviation. The index
    // advances on science elements alone, so the first three get their ids in course order and the
    // third is marked childless.
    for (LUMTRAKCurrElem* p : c.vCurrElems) {
        if (p->d.tSubjectAbbrev.Get() != L"SCI" || i >= 3)
            continue;
        p->d.tStrand.Set(kStrands[i]);
        p->d.tStandard.Set(kStandards[i]);
        p->d.bNoChildren = i == 2;
        i++;
    }
}

void AddHomework(LUMTRAKCourse& c)
{
    struct Row {
        const wchar_t* pId;
        const wchar_t* pText;
        int iLevel;
        const wchar_t* pSummary;
        std::vector<Link> vLinks;
        bool bRuleSet;
    };
    // The two weld logs share a summary title and weigh the same task, so a summarizing report
    // must add 40 and 60 into one row of 100.
    const Row kRows[] = {{L"HW", L"Homework", 0, nullptr, {}, false},
                         {L"HW.1", L"Weld log A", 2, L"Weld logs", {{L"Strike an arc", 40}}, false},
                         {L"HW.2", L"Weld log B", 2, L"Weld logs", {{L"Strike an arc", 60}}, false},
                         {L"HW.3", L"Torch sheet", 2, nullptr, {{L"Light the torch", 25}}, true},
                         {L"HW.4", L"Extra credit", 2, nullptr, {}, false}};
    auto d = std::make_unique<LUMTRAKAsgnElem::DATA>();
    for (const Row& r : kRows) {
        std::memset(d.get(), 0, sizeof(*d));
        d->tId.Set(r.pId);
        d->tDescription.Set(r.pText);
        d->tCategory.Set(L"Homework");
        d->bIsCategory = r.iLevel == 0;
        d->bIsHeading = r.iLevel < 2;
        d->bNoChildren = r.iLevel == 2;
        // Without a title the cleared record keeps the summarize flag at 0.
        if (r.pSummary != nullptr) {
            d->bSummarize = 1;
            d->tSummarizeTitle.Set(r.pSummary);
        }
        auto* p = new LUMTRAKAsgnElem(c, c.NextRecordId(), *d);
        for (const Link& l : r.vLinks) {
            LUMTRAKAsgnRef* pRef = p->AsgnRef(Task(c, l.pTask).Id());
            pRef->ValueSet(l.uValue);
            pRef->FlagSet(r.bRuleSet);
        }
        c.Add(p);
    }
    auto e = std::make_unique<LUMTRAKRuleElem::Data>();
    std::memset(e.get(), 0, sizeof(*e));
    e->uType = LUMTRAKRuleElem::TypeBeginsWith;
    e->tExpr.Set(L"ZZ");
    // Rule elements draw their ids from their own counter, not from the one used for curriculum
    // and assignment elements.
    c.Add(new LUMTRAKRuleElem(c, c.NextRecordIdRuleElem(), *e));
}

void AddLevelsAndSegments(LUMTRAKCourse& c)
{
    const struct {
        const wchar_t* pTask;
        uint16_t iSec, iPS, iOth;
    } kLevels[] = {{L"Wear goggles", 3, 0, 0}, {L"Strike an arc", 2, 3, 1}, {L"Light the torch", 4, 2, 0}};
    for (const auto& l : kLevels) {
        LUMTRAKTask& t = Task(c, l.pTask);
        t.d.iMasteryLevel = l.iSec;
        t.d.iMasteryLevelPostSecondary = l.iPS;
        t.d.iMasteryLevelOther = l.iOth;
    }
    // Numbering goes on after the course's first segment. Each segment lasts one week: segment 2
    // is week 10, segment 16 week 24.
    for (uint32_t u = 2; u <= 16; u++) {
        LUMTRAKSeg::Data s;
        std::memset(&s, 0, sizeof(s));
        s.uNumber = u;
        const std::wstring tName = u == 2 ? L"Second term" : L"Unit " + std::to_wstring(u);
        s.tName.Set(tName.c_str());
        s.uFirstWeek = 8 + u;
        s.uLastWeek = 8 + u;
        s.bIncluded = u == 2;
        auto* p = new LUMTRAKSeg(c, s, nullptr, 0);
        // The assessment values are set up against the course before any task's value is looked up
        // and set.
        p->AssessInit(c);
        if (u == 2) {
            p->Assess(Task(c, L"Strike an arc").Id())->ValueSet(2);
            p->Assess(Task(c, L"Light the torch").Id())->ValueSet(3);
        }
        c.Add(p);
    }
}

} // namespace

void CrossWalkCourseWrite(const QLXString& tPath)
{
    panefixture::PaneCourseWrite(tPath);
    LUMTRAKCourse c(tPath.c_str());
    c.ShowProgressSet(false);
    // Pruning runs on every way out, also when a task lookup throws. Declared after the course,
    // the guard is destroyed before it, so its reference is still valid.
    struct PruneOnExit {
        LUMTRAKCourse& r;
        ~PruneOnExit() { r.Prune(); }
    } prune{c};
    c.Load(true, true);
    AddMath(c);
    AddHomework(c);
    AddLevelsAndSegments(c);
    c.Save();
}

} // namespace crosswalktest
