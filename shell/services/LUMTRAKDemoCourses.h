// The teacher edition's demonstration courses.
#pragma once

#include "framework/core/QLXString.h"

// "07110.lum", "26789.lum", "62312.lum" and "12.lum", in this order.
constexpr int kLUMTRAKDemoCourseCount = 4;
extern const TCHAR* const kLUMTRAKDemoCourses[kLUMTRAKDemoCourseCount];

// Copies each demonstration course of <tProgramFolder>\Data that the course
// folder lacks; a copy that fails is logged, skipped and not counted.  Shows
// "%d Demo Course(s) Installed" when any was copied; returns the number.
int lumtrakInstallDemoCoursesInto(const QLXString& tProgramFolder, const QLXString& tCourseFolder);
// The same from the program's folder into the course folder (made when missing).
void lumtrakInstallDemoCourses();
