// A database plug-in for the tests whose Apply Rules does what the real
// plug-in's does: weights the rules set before (rule mark on, converted mark
// off) fall back to 0, then every rule is applied to the items it matches and
// hands its summary title to items without one.  Installed while alive.
#pragma once

#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKRuleElem.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"

namespace paneundo {

class ApplyRulesHost : public LUMTRAKPlugInHost {
public:
    explicit ApplyRulesHost(unsigned uFlagsIn = 0) : uFlags(uFlagsIn), pPrevious(lumtrakPlugInHostSet(this)) {}
    ~ApplyRulesHost() override { lumtrakPlugInHostSet(pPrevious); }
    ApplyRulesHost(const ApplyRulesHost&) = delete;
    ApplyRulesHost& operator=(const ApplyRulesHost&) = delete;

    unsigned Flags7() override { return uFlags; }
    void ApplyRules7(LUMNavCourse*) override
    {
        ++nApplied;
        LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
        for (LUMTRAKAsgnElem* pAsgn : rCourse.vAsgnElems)
            for (const LUMTRAKTask* pTask : rCourse.vTasks) {
                LUMTRAKAsgnRef* pRef = pAsgn->AsgnRef(pTask->Id());
                if (pRef != nullptr && pRef->Flag() && !pRef->Converted()) {
                    pRef->ValueSet(0);
                    pRef->FlagSet(false);
                }
            }
        for (const LUMTRAKRuleElem* pRule : rCourse.vRuleElems)
            for (LUMTRAKAsgnElem* pAsgn : rCourse.vAsgnElems) {
                if (!pRule->IsMatch(*pAsgn))
                    continue;
                pRule->Apply(rCourse, *pAsgn);
                if (pAsgn->d.bSummarize == 0 && pRule->d.bSummarize != 0) {
                    pAsgn->d.bSummarize = pRule->d.bSummarize;
                    pAsgn->d.tSummarizeTitle = pRule->d.tSummarizeTitle;
                }
            }
    }
    int Applied() const noexcept { return nApplied; }

private:
    unsigned uFlags;
    LUMTRAKPlugInHost* pPrevious;
    int nApplied = 0;
};

} // namespace paneundo
