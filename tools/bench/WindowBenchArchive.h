// The window phase's end-of-year archive: Generate > End-Of-Year Reports over
// a district of its own (one year, one instructor of a few typical courses,
// each with two training plans), its folder chosen in the shell's folder
// browser, timed from the browser's OK to the archive written and its
// progress windows gone.
#pragma once

#include <windows.h>

#include "framework/core/QLXString.h"

namespace session {
class Program;
class Tree;
} // namespace session

namespace lumbench {

// The courses of the archive's district.
constexpr unsigned kArchiveCourses = 4;

// The district under tRoot, written unless a complete one is there.
void ArchiveDistrictWrite(const QLXString& tRoot);

// The archive of the program's year tYearLabel into tTarget (emptied first):
// the seconds the whole command took from the browser's OK, or -1 when it
// could not be run or did not finish (said on the output).
double ArchiveRun(session::Program& rProgram, HWND hMain, session::Tree& rTree, const TCHAR* pYearLabel,
                  const QLXString& tTarget);

} // namespace lumbench
