// The model's share of a cross-walk pane visit on the benchmark courses:
// the curriculum item's pane (key words over every task, the words its undo
// record saves, one committed reference) and the task item's curriculum
// pane (key words and subject over every element, the saved words, one
// committed reference).  The list's drawing is not part of it: only the
// visible rows are drawn.  Each figure is one run in the benchmark's process.
#include <cstdio>
#include <set>
#include <vector>

#include "framework/core/QLXFormat.h"
#include "lists/KeyWordFilter.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "tools/bench/BenchCourse.h"

namespace lumbench {

namespace {

// Rows listed and words saved by one visit of the curriculum item's pane.
size_t ElementVisit(const LUMTRAKCourse& c, LUMTRAKCurrElem& e, const KeyWordFilter& f)
{
    size_t n = 0;
    for (const LUMTRAKTask* p : c.vTasks)
        if (f.Match(p->NumberAndDescription(c.TaskNumbering()).c_str()))
            ++n;
    std::vector<uint32_t> vIds, vWords;
    for (const LUMTRAKTask* p : c.vTasks) {
        vIds.push_back(p->Id());
        vWords.push_back(e.CurrRef(p->Id())->ValueRaw());
    }
    e.CurrRef(c.vTasks.back()->Id())->ValueSet(1);
    return n + vWords.size();
}

// The same for the task item's curriculum pane.
size_t TaskVisit(const LUMTRAKCourse& c, const LUMTRAKTask& t, const KeyWordFilter& f)
{
    std::set<std::wstring> vSubjects;
    for (const LUMTRAKCurrElem* p : c.vCurrElems)
        vSubjects.insert(p->d.tSubject.Get());
    size_t n = 0;
    for (const LUMTRAKCurrElem* p : c.vCurrElems)
        if (f.Match(p->PrintedIdAndDescription(false).c_str()))
            ++n;
    std::vector<uint32_t> vIds, vWords;
    for (const LUMTRAKCurrElem* p : c.vCurrElems) {
        vIds.push_back(p->Id());
        vWords.push_back(p->CurrRef(t.Id())->ValueRaw());
    }
    c.vCurrElems.back()->CurrRef(t.Id())->ValueSet(1);
    return n + vWords.size() + vSubjects.size();
}

} // namespace

// Prints the milliseconds of each visit; false when a target is missed.
bool CrossWalkBench(const QLXString& tFolder)
{
    bool bMet = true;
    const struct {
        const char* pName;
        const BenchSizes* pSizes;
        double dTarget;
    } k[] = {{"typical", &kBenchTypical, 0.1}, {"large", &kBenchLarge, 1.0}};
    for (const auto& r : k) {
        auto pCourse = BenchCourseMake(tFolder + TEXT("\\crosswalk.lum"), *r.pSizes);
        if (pCourse->vCurrElems.empty() || pCourse->vTasks.empty()) {
            std::printf("cross-walk %-8s: the course has no curriculum elements\n", r.pName);
            bMet = false;
            continue;
        }
        const wchar_t aKeys[] = L"weld safe";
        KeyWordFilter f(aKeys);
        f.Parse();
        const double t0 = BenchSeconds();
        size_t n = ElementVisit(*pCourse, *pCourse->vCurrElems[pCourse->vCurrElems.size() / 2], f);
        const double t1 = BenchSeconds();
        n += TaskVisit(*pCourse, *pCourse->vTasks[pCourse->vTasks.size() / 2], f);
        const double t2 = BenchSeconds();
        const double dElement = (t1 - t0) * 1000, dTask = (t2 - t1) * 1000;
        const bool bOk = dElement < r.dTarget * 1000 && dTask < r.dTarget * 1000;
        std::printf("cross-walk %-8s: curriculum item pane %.2f ms, task item curriculum pane %.2f ms (%zu rows and "
                    "words; one run), target < %.0f ms: %s\n",
                    r.pName, dElement, dTask, n, r.dTarget * 1000, bOk ? "met" : "MISSED");
        std::fflush(stdout);
        bMet = bMet && bOk;
    }
    return bMet;
}

} // namespace lumbench
