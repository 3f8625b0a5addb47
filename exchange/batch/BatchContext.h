// Batch scripts: plain text files of one-line commands that create course
// files, copy task lists and course titles into them and write messages,
// without the main window.  Each running script is one BatchContext; a
// script's "exec" runs another as a nested context.  Every failed line and
// every message becomes a row of the Execute Status window.
//
// Script lines: leading blanks skipped, variables expanded ("%name%", "%%"
// for one "%", nothing expanded inside quotes), then ";" or "#" begins a
// comment; otherwise a command word (any case) and its arguments:
//   mesg "text"           a status row
//   create name           a new course file "name.lum" in the course folder, opened
//   import name           appends the task list of "name.lum" to the open course
//   copytitle name        copies the course name of "name.lum" into the open course
//   close                 saves and closes the open course
//   var name = "text"     sets a variable
//   exec script           runs another script with a copy of the variables
// Course names are single file names of the course folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "framework/core/QLXString.h"
#include "framework/core/QLXTime.h"

class LUMTRAKConfiguration;
class LUMTRAKCourse;

// One row of the status window.
struct ExecStatusEntry {
    QLXDateTime dtStamp;
    QLXString tSpare;
    QLXString tFile;
    QLXString tDescription;
};

// Stamps the entry with the local time and appends it to the status window
// (or to the sink that stands in for it); without either it is dropped.
void ExecStatusAdd(ExecStatusEntry& rEntry);

// A sink in place of the status window (an empty function: the window).
// While a sink is set, scripts open no window and do not wait at the end.
using ExecStatusSink = std::function<void(const ExecStatusEntry& rEntry)>;
ExecStatusSink ExecStatusSinkSet(ExecStatusSink fSink);

class BatchContext {
public:
    // Scripts nested deeper than this fail their "exec" line.
    static constexpr unsigned MaxDepth = 16;
    // Characters of one line; a longer line goes on as the next.
    static constexpr size_t LineChars = 1023;

    // The outermost context opens the status window when none is there.
    BatchContext(const TCHAR* pPath, LUMTRAKConfiguration& rSettings, const TCHAR* pFolder, BatchContext* pParent);
    // A course still open is released unsaved; the outermost context ends
    // the status window (waits for the user to close it).  Never throws.
    virtual ~BatchContext();
    BatchContext(const BatchContext&) = delete;
    BatchContext& operator=(const BatchContext&) = delete;

    // Runs the script's lines.  An expansion error ends the script and is thrown.
    void Execute();
    // One line as read.
    void Command(const TCHAR* pLine);
    // The line with its variables expanded.
    QLXString ValueExpand(const TCHAR* pLine) const;
    // One string argument from pText on (blanks around it skipped); pText
    // is moved past it.
    static QLXString ParseString(const TCHAR*& pText);

    const QLXString& Path() const noexcept { return tPath; }
    uint32_t LineNumber() const noexcept { return uLine; }
    unsigned Depth() const noexcept { return uDepth; }
    LUMTRAKCourse* OpenCourse() const noexcept { return pCourse; }
    const std::map<QLXString, QLXString>& Variables() const noexcept { return mapVariables; }

private:
    void CmdMesg(const TCHAR* pArgs);
    void CmdClose();
    void CmdCopyTitle(const TCHAR* pArgs);
    void CmdCreate(const TCHAR* pArgs);
    void CmdExec(const TCHAR* pArgs);
    void CmdImport(const TCHAR* pArgs);
    void CmdVar(const TCHAR* pArgs);
    // The course file of a name the script gave: a single file name of the
    // course folder, with ".lum" added.
    QLXString CoursePath(const QLXString& tName, const TCHAR* pLocation) const;
    void Status(const QLXString& tFile, const QLXString& tDescription);
    void CourseRelease() noexcept;

    QLXString tPath;
    uint32_t uLine = 1;
    BatchContext* pParent;
    QLXString tFolder;
    bool bStop = false;
    std::map<QLXString, QLXString> mapVariables;
    LUMTRAKConfiguration& rSettings;
    LUMTRAKCourse* pCourse = nullptr;
    unsigned uDepth = 1;
};

// Asks for a script file and runs it in the course folder: refused while a
// course is open in the main window.
void BatchScriptRun(LUMTRAKConfiguration& rSettings, const TCHAR* pFolder);
