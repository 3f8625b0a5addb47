// The makers through which the main window's commands build undo records
// (nav/LUMUndoFactory.h): installed at start-up, removed again by tests.
#pragma once

void LUMUndoInstall();
void LUMUndoUninstall();
