// The main routine of both main programs: start-up in a fixed order, the
// main window's loop, and shut-down in its own order.
#pragma once

#include "framework/core/QLXString.h"

class QLXApp;

// Returns the exit code: 0 after a normal run, a headless report, an update
// switch or an old common-controls library; 1 after an error escaped a step.
int lumtrakMainRoutine(QLXApp& rApp, const TCHAR* pCommandLine);

// The steps the routine runs, open to the tests.
// Reads the command line's switches; returns -1 to go on, or the exit code.
int lumtrakProcessArgs(QLXApp& rApp, const TCHAR* pCommandLine);
void MainInit0();
void MainInit1();
void MainTerm();
// Headless reports of the course (or every course matching a pattern) named on the command line.
void lumtrakReportHeadless(const TCHAR* pPath, const TCHAR* pName);
