// Course data crossing between files: the task mapping that the curriculum
// cross-walk imports call, the articulation export, and the student-
// information files that generate course files and import students.
#pragma once

// Fills the import seams (task mapping, student file), the Export and
// Generate commands and the main routine's start-up and shut-down hooks.
void LUMExchangeCoursesInstall();
