// Putting a complete course file (a snapshot) in the place of a course file
// the way a save does it.
#pragma once

#include <functional>

#include "framework/core/QLXString.h"

// The file steps, in order, as fStep is told of each before it is taken.
enum class LUMTRAKReplaceStep { CopyBeside, Backup, Replace };

// The source is copied beside the course file, the course file is copied to
// its next numbered backup, and the copy then takes its place in one move:
// the course file is at every moment either the old or the new one.  The
// oldest backups beyond the number kept go afterwards.  The caller holds the
// course file's lock and the write bracket.  On failure the copy beside is
// deleted and the course file is the old one.
void lumtrakCourseFileReplace(const TCHAR* pCoursePath, const TCHAR* pSource,
                              const std::function<void(LUMTRAKReplaceStep)>& fStep = {});
