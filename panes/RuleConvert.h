// Turning assignment weights into rules and rules back into assignment
// weights: the cross-walk pane's "Convert to Rule" button and the Edit menu's
// "&Convert to Rules" and "Convert from Rules".  Each is one undo step and
// each refuses, with a message, a course opened read-only or whose rules
// (for "Convert from Rules" also the assignment list) are write-protected.
#pragma once

#include "model/LUMTRAKAsgnElem.h"

class LUMNavAsgnItem;
class LUMTRAKCourse;
class LUMTRAKRuleElem;

// A new rule (not yet in the course) matching exactly this assignment's id
// and category, with a zero weight for every task.
LUMTRAKRuleElem* RuleFromAsgn(LUMTRAKCourse& rCourse, const LUMTRAKAsgnElem::Data& rAsgn);
// The rule for the assignment of pItem, with its node in the tree and the
// assignment's nonzero weights; false when refused or a duplicate.
bool ConvertToRule(LUMNavAsgnItem* pItem);
void menuConvertToRules();
void menuConvertFromRules();
// The refusal text for the open course, or null when it may be converted.
const TCHAR* RuleConvertRefusal(bool bAsgnListToo);
// The menu commands and the button's click, installed with the panes.
void RuleConvertInstall(bool bInstall);
