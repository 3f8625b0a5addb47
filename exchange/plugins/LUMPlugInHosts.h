// The model's plug-in seam answered by the two hosts: installed by the first
// of lumtrakxInit and lumtrak7Init, removed by lumtrak7Term, the last of the
// module terminations.  While it is installed the assignment rules and the
// updates on course open run, with or without plug-ins.
#pragma once

#include "framework/core/QLXString.h"

class LUMTRAKConfiguration;

void lumtrakPlugInHostsInstall(LUMTRAKConfiguration& rSettings);
void lumtrakPlugInHostsRemove() noexcept;
// Inside a catch block: shows the error being handled and ends it.
void lumtrakPlugInErrorShow(const TCHAR* pLocation) noexcept;
// Start-up: the main routine's hooks, the File > Import places and the
// Apply Grades command, for the two main programs.
void LUMPlugInHostsSetUp();
