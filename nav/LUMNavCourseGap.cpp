// The course node's gap-analysis, mastery-grid and articulation rows.
#include "nav/LUMNavCourse.h"

// Gives the course node inert gap, grid and articulation rows: the create functions return a
// default LUMNavPtr, and the refresh, sort and import methods do nothing.
LUMNavPtr LUMNavCourse::GapCategoryListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::GridCategoryListCreate(LUMNavCourse&) { return LUMNavPtr(); }
LUMNavPtr LUMNavCourse::ArticCategoryListCreate(LUMNavCourse&) { return LUMNavPtr(); }
void LUMNavCourse::RefreshGap() {}
void LUMNavCourse::RefreshGrid() {}
void LUMNavCourse::RefreshArtic() {}
void LUMNavCourse::SortGapElems() {}
void LUMNavCourse::SortGridElems() {}
void LUMNavCourse::SortArtics() {}
void LUMNavCourse::Import(LUMTRAKArtic*) {}
