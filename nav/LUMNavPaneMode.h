// The pane modes: the value each page tab carries, kept by the main window
// as its pane mode (LUMNavMainWindow::SelectSuspended) and read when it
// chooses the page that serves a node.  Any value without a name of its own
// here chooses the node kind's own page; the segment and training-plan
// refresh treats pmAssess and pmDefault alike.
#pragma once

enum LUMNavPaneMode : int {
    pmDefault = -1,      // after start-up, and every tab of a node's own page
    pmAssess = 0,        // a node's own (assess) page, as chosen by its tab
    pmEdit = 1,          // the edit page
    pmCrossWalkCurr = 2, // the curriculum cross-walk of a task
    pmCrossWalkGap = 3,  // the gap cross-walk of a task item
    pmCrossWalkGrid = 4, // the grid cross-walk of a task item
    pmPreamble = 5,      // a training plan's preamble
    pmSuffix = 6,        // a training plan's suffix
    pmCrossWalkAsgn = 7, // the assignment cross-walk of a task
    pmGrade = 8,         // the grading page
    pmRuleMatch = 9,     // the assignments that match a rule
};
