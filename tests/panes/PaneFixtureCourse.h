// The small course every pane test opens, written through the model's own
// save: two topics, three performance elements, five measurement criteria
// (one inactive, one a heading assessed as a whole so that one criterion is
// not assessable), three students (one inactive), a gap and a grid element,
// and modified bits set on some of them.  Later pane tests add their kinds'
// records here.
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
