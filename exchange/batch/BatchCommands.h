// The shell's side of batch scripts: the command that runs one, the check
// that no course is open, the hook after a run and the owner window of the
// script chooser.  No menu item of either edition runs the command.
#pragma once

#include <windows.h>

class QLXMenuItem;

// Runs a script chosen by the user in the folder of the current course list
// ("No Current Course List" without one).
void menuBatchExecute(QLXMenuItem* pItem);
// False, after telling the user, while a course is open in the main window.
bool lumtrakBatchAllowed();
// Called after a script ran; does nothing.
void lumtrakBatchEnd() noexcept;
// The main dialog's window, or null.
HWND lumtrakMainWindowHandle() noexcept;
