// The row filter of the weight lists (an assignment item's and a rule's):
// the key words over the task's number and description, assessable tasks
// only, a nonzero weight while only cross-walked tasks are listed, and the
// one segment chosen, if any.
#pragma once

#include <cstdint>

#include "lists/KeyWordFilter.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"

// fWeight answers the element's weight for the task (0 when it has none).
template <class WeightOf>
bool DlgWeightRowMatch(const KeyWordFilter& rFilter, const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask,
                       bool bOnlyList, const LUMTRAKSeg* pSegment, WeightOf fWeight)
{
    if (!rFilter.Match(rTask.NumberAndDescription(rCourse.TaskNumbering()).c_str()))
        return false;
    if (!rTask.IsAssessable(rCourse))
        return false;
    if (bOnlyList && fWeight(rTask.Id()) == 0)
        return false;
    return pSegment == nullptr || pSegment->IsTaskAssessed(rTask);
}
