// The course node's curriculum, assignment and rule rows.
#include "nav/LUMNavCourse.h"

LUMNavPtr LUMNavCourse::CurrCategoryListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::AsgnCategoryListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::RuleItemListCreate(LUMNavCourse&) { return LUMNavPtr(); }
void LUMNavCourse::RefreshCurriculumFrameworks() {}
void LUMNavCourse::RefreshAsgn() {}
void LUMNavCourse::RefreshRule() {}
void LUMNavCourse::SortCurrElems() {}
void LUMNavCourse::SortAsgnElems() {}
void LUMNavCourse::SortRuleElems() {}
void LUMNavCourse::Import(LUMTRAKCurrElem*) {}
LUMNavItem* LUMNavCourse::Add(LUMTRAKAsgnElem*, LUMNavAsgnHeading*) { return nullptr; }
void LUMNavCourse::ItemSelect(const LUMTRAKAsgnElem*) {}
