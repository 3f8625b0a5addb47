// The assignment rules and the grade calculations: two course commands that
// work with or without a database plug-in, also the last steps of its updates.
#include <cstdint>

#include "exchange/plugins/LUMDbHost.h"
#include "framework/core/QLXError.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKAssess.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"

namespace {

// Closes the progress window and drops the parent links on every way out.
struct CalcScope {
    // Create this only after AssignParentsTask has returned, since the destructor undoes that
    // call.
    explicit CalcScope(LUMTRAKCourse& r) : rCourse(r) {}
    ~CalcScope()
    {
        rCourse.AssignParentsTaskNull();
        QLXProgressDone();
    }
    CalcScope(const CalcScope&) = delete;
    CalcScope& operator=(const CalcScope&) = delete;
    LUMTRAKCourse& rCourse;
};

struct ProgressScope {
    ProgressScope() = default;
    ~ProgressScope() { QLXProgressDone(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

// The highest assessment a task takes; a weighted average above it (a
// grade above 100 %) is stored as this.
constexpr uint64_t kAssessMax = 100;

} // namespace

// Stores, for each student and each task that is assessable and graded, the average of the
// student's grades, weighted by what each assignment element gives the task. Grades 80 with weight
// 1 and 95 with weight 2 give 270 / 3 = 90. A null course, assessment, grade or reference ends the
// run with a QLXFatalError; averages stored before it remain.
void lumtrak7UpdateGradesCalculations(LUMNavCourse* pNode)
{
    static const TCHAR* const kLocation = TEXT("lumtrak7UpdateGradesCalculations()");
    if (pNode == nullptr || pNode->Course() == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavCourse==NULL"));
    LUMTRAKCourse& rCourse = *pNode->Course();
    QLXProgressTitle(TEXT("Update Assessment Calculations ..."));
    rCourse.AssignParentsTask();
    CalcScope scope(rCourse);
    const int n = static_cast<int>(rCourse.vTasks.size());
    for (int i = 0; i < n; ++i) {
        LUMTRAKTask* pTask = rCourse.vTasks[static_cast<size_t>(i)];
        QLXProgress(i, n, TEXT("%u %s"), pTask->Number(), pTask->d.tDescription.Get().c_str());
        if (!pTask->IsAssessable(rCourse) || !pTask->IsGraded())
            continue;
        for (LUMTRAKStudent* pStudent : rCourse.vStudents) {
            LUMTRAKAssess* pAssess = pStudent->Assess(pTask->Id());
            if (pAssess == nullptr)
                throw new QLXFatalError(kLocation, TEXT("pAssess==NULL"));
            uint64_t uWeights = 0;
            uint64_t uProducts = 0;
            for (const LUMTRAKAsgnElem* pAsgn : rCourse.vAsgnElems) {
                const LUMTRAKGrade* pGrade = pStudent->AssessGrade(pAsgn->Id());
                if (pGrade == nullptr)
                    throw new QLXFatalError(kLocation, TEXT("pGrade==NULL"));
                const LUMTRAKAsgnRef* pRef = pAsgn->AsgnRef(pTask->Id());
                if (pRef == nullptr)
                    throw new QLXFatalError(kLocation, TEXT("pAsgnRef==NULL"));
                const uint64_t g = pGrade->Value();
                const uint64_t w = pRef->Value();
                // Excused and NG are marker values, not points, so they must stay out of both
                // sums. Counting only their weight would pull the average down as a zero does.
                if (g == LUMTRAKGrade::ValueEx() || g == LUMTRAKGrade::ValueNG() || w == 0)
                    continue;
                uWeights += w;
                uProducts += w * g;
            }
            // With nothing to average, the assessment stored earlier stays, and the division below
            // never meets a zero.
            if (uWeights == 0)
                continue;
            // Integer division drops the fraction: grades 85 and 90, each with weight 1, give 175
            // / 2 = 87. An average of 110 is stored as 100.
            const uint64_t uAverage = uProducts / uWeights;
            pAssess->ValueSet(static_cast<uint32_t>(uAverage > kAssessMax ? kAssessMax : uAverage));
        }
    }
}

// Works in two passes over the current course: flagged weights are cleared first, then the rules
// are applied in list order, so that a weight from a rule that no longer matches does not linger.
// The first pass leaves weights without the flag alone.
void lumtrak7ApplyRulesRun()
{
    LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
    QLXProgressTitle(TEXT("Apply Rules ..."));
    ProgressScope scope;
    const int nAsgn = static_cast<int>(rCourse.vAsgnElems.size());
    for (int i = 0; i < nAsgn; ++i) {
        LUMTRAKAsgnElem* pAsgn = rCourse.vAsgnElems[static_cast<size_t>(i)];
        QLXProgress(i, nAsgn, TEXT("Clear: %s"), pAsgn->d.tId.Get().c_str());
        for (const LUMTRAKTask* pTask : rCourse.vTasks) {
            LUMTRAKAsgnRef* pRef = pAsgn->AsgnRef(pTask->Id());
            // A weight converted from a rule belongs to the element now.
            if (pRef != nullptr && pRef->Flag() && !pRef->Converted()) {
                pRef->ValueSet(0);
                pRef->FlagSet(false);
            }
        }
    }
    const int nRules = static_cast<int>(rCourse.vRuleElems.size());
    for (int i = 0; i < nRules; ++i) {
        const LUMTRAKRuleElem* pRule = rCourse.vRuleElems[static_cast<size_t>(i)];
        QLXProgress(i, nRules, TEXT("Set: %s"), pRule->d.tExpr.Get().c_str());
        for (LUMTRAKAsgnElem* pAsgn : rCourse.vAsgnElems) {
            if (!pRule->IsMatch(*pAsgn))
                continue;
            pRule->Apply(rCourse, *pAsgn);
            // The first matching rule with a summary wins: with bSummarize 0, 1 and 1 in three
            // matching rules, the title comes from the second. A summary already set is kept, so
            // lumtrak7UpdateCurriculum has to zero the field beforehand for the rules to set it
            // anew.
            if (pAsgn->d.bSummarize == 0 && pRule->d.bSummarize != 0) {
                pAsgn->d.bSummarize = pRule->d.bSummarize;
                pAsgn->d.tSummarizeTitle = pRule->d.tSummarizeTitle;
            }
        }
    }
}
