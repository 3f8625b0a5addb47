// The window phase's steps on the large course beyond its tree and panes:
// Undo of a topic delete and the 200-student progress report to PDF, each
// timed by the phase (from its input to the program idle and painted).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "framework/core/QLXString.h"

namespace session {
class Program;
class Tree;
} // namespace session

namespace lumbench {

enum class WindowTask { UndoTopicDelete, ProgressReport };

// A toolbar button: its bar and command id.  The main window takes a
// button's command only with the bar's handle in lParam (as the bar sends
// it); without it the id reads as a menu item's.
struct ToolBarButton {
    HWND hBar = nullptr;
    UINT uId = 0;
    explicit operator bool() const { return hBar != nullptr; }
};

// The main window's toolbar button by its caption; empty when none.
// Reading the buttons from outside takes a while: a timed step finds its
// button before its input.
ToolBarButton ToolBarFind(const session::Program& rProgram, HWND hMain, const TCHAR* pCaption);

// Times one step of a task: the input given, then the wait for the program.
using WindowTimed = std::function<void(WindowTask, const std::function<void()>& fInput)>;

// Runs the steps over the open course hCourse; the report's PDF goes into tFolder.
void WindowBenchTasks(session::Program& rProgram, HWND hMain, session::Tree& rTree, HTREEITEM hCourse,
                      const QLXString& tFolder, const WindowTimed& fTimed);
// The Undo of a topic delete only, iTimes over.
void WindowBenchUndo(session::Program& rProgram, HWND hMain, session::Tree& rTree, HTREEITEM hCourse, int iTimes,
                     const WindowTimed& fTimed);

} // namespace lumbench
