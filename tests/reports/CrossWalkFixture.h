// The cross-walk reports' course: the panes' fixture course (PaneFixtureCourse.h)
// with, written through the model's own save:
// - curriculum standards of a second subject, "Mathematics" MTH: "Measure"
//   MTH.1 (heading, 1 on "Wear goggles", 2 on "Clear the bench", a task of no
//   segment), "Read a ruler" MTH.1.1 (1 on "Wear
//   goggles", 3 on "Strike an arc"), "Convert units" MTH.1.2 (no alignment);
// - the science standards get printed ids SCI, SCI.2, SCI.2.1;
// - assignments of category "Homework": HW "Homework" (category), "Weld log A"
//   HW.1 and "Weld log B" HW.2 summarized as "Weld logs" (40 and 60 on "Strike
//   an arc"), "Torch sheet" HW.3 whose only weight (25 on "Light the torch")
//   a rule set (bit 30), "Extra credit" HW.4 without weights;
// - a second rule, id begins with "ZZ" (matches nothing, no weights);
// - mastery levels: "Wear goggles" 3/0/0, "Strike an arc" 2/3/1, "Light the
//   torch" 4/2/0 (secondary, post-secondary, other);
// - segments 2 to 16: "Second term" (included: "Strike an arc", "Light the
//   torch"), "Unit 3" to "Unit 16" (not included, empty).
#pragma once

#include "framework/core/QLXString.h"

namespace crosswalktest {

void CrossWalkCourseWrite(const QLXString& tPath);

} // namespace crosswalktest
