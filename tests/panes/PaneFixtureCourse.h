// The small course every pane test opens, written through the model's own
// save.  First (their record ids stay as they were):
// - two topics, three performance elements, five measurement criteria (one
//   inactive; "Gas welding" is assessed as a whole, so "Light the torch" is
//   not assessable), modified bits on some;
// - students "Ann Lee" A1, "Bo Chan" B2, "Cy Diaz" C3 (inactive);
// - grid element "Grid level", gap element "Gap outcome" (modified).
// Then one or more records of every later kind:
// - assignments "Quizzes" QZ (category), "Safety quizzes" QZ.1 (heading),
//   "Goggles quiz" QZ.1.1 (weight 100 on "Wear goggles"; Ann Lee's grade 88)
//   and "Bench quiz" QZ.1.2 (weight 50 on "Clear the bench"), category "Quiz";
// - a rule: id begins with "QZ.1", any category, weight 25 on "Strike an arc";
// - segment 1 "First term" (weeks 1 to 9, included, level 3 on "Wear
//   goggles"); training plan "Shop plan" (level 2 on "Strike an arc", preamble
//   and suffix texts); student set of course 40404, year 1, 2007;
// - Ann Lee's assessed levels: 3 on "Wear goggles", 1 on "Strike an arc";
// - curriculum standards "Science" SCI, "Heat and light" SCI.2, "Explain how
//   a flame heats metal" SCI.2.1 (cross-walk 2 to "Light the torch");
// - gap elements GP, GP.1, GP.1.1 "Gap item" (level "2", 2 on "Wear goggles");
//   grid elements GR, GR.1, GR.1.1 "Grid item" (mastery 3, 3 on "Strike an arc");
// - articulation "Welding agreement" WLD, "First year" WLD 1, "Welding
//   basics" WLD 101 (1 on "Strike an arc"), institution "County College".
// Later pane tests add their kinds' records after these.
#pragma once

#include "framework/core/QLXString.h"

namespace panefixture {

// Course name, section and number, and where PaneCourseWrite puts it below
// the test data folder (beside "Welding I" and "Auto Body" of Mary Jones).
inline const wchar_t* kName = L"Fixture Course";
inline const wchar_t* kSection = L"FX";
inline const wchar_t* kNumber = L"40404";
inline const TCHAR* kRelative = TEXT("2007\\jones\\40404.lum");
inline const TCHAR* kLabel = TEXT("Fixture Course, FX - 40404");

void PaneCourseWrite(const QLXString& tPath);

} // namespace panefixture
