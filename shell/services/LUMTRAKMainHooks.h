// What the main routine asks of the parts of the program that plug into it:
// the update check, the report engine's data object, the plug-in hosts, the
// headless cross-walk reports and the menu bar.  Each is one replaceable
// function; until a part fills its entry the default stands in (the update
// check writes one trace line, the hosts do nothing).  Tests install recording versions.
#pragma once

#include <functional>
#include <vector>

#include "framework/core/QLXString.h"

class LUMTRAKConfiguration;
class LUMTRAKCourse;
class QLXMenu;

struct LUMTRAKMainHooks {
    // "-Update" (and "-UpdateServer" after the host is set): one update check.
    std::function<void(bool bReport)> fCheckForUpdatesRun;
    std::function<void(const TCHAR* pHost)> fUpdateServerSet;
    // Creates and deletes the report engine's data object; throws when it cannot.
    std::function<void()> fReportEngineProbe;
    // The support libraries of the report engine, registered or unregistered by file name.
    std::function<void(const TCHAR* pLibrary, bool bRegister)> fRegisterServerDll;
    // The plug-in hosts.
    std::function<void(LUMTRAKConfiguration& rSettings)> f7Init;
    std::function<void()> f7Term;
    std::function<void()> f9Init;
    std::function<void()> f9Term;
    std::function<void(LUMTRAKConfiguration& rSettings, bool bFlag)> fxInit;
    std::function<void()> fxTerm;
    std::function<void(LUMTRAKConfiguration& rSettings, bool bFlag)> fyInit;
    std::function<void()> fyTerm;
    // Headless reports: one course's curriculum cross-walk into pOutput, and
    // the summary over every collected course.
    std::function<void(LUMTRAKCourse& rCourse, const TCHAR* pOutput, int iA, int iB, int iC)> fExecuteCrossWalk;
    std::function<void(const std::vector<QLXString>& vCourses, const TCHAR* pOutput)> fExecuteCrossWalkSummary;
    // The menu bar, built once before the main window and destroyed at the end
    // (empty: the main window's own menu bar).
    std::function<QLXMenu*()> fMenuBarBuild;
    std::function<void(QLXMenu* pMenu)> fMenuBarDestroy;
    // The common-controls library is version 5.0 or later.
    std::function<bool()> fCommonControlsCurrent;
    // The teacher edition's demonstration courses, copied at every launch.
    std::function<void()> fInstallDemoCourses;
};

// The hooks in force; tests change entries and put the defaults back with Reset.
LUMTRAKMainHooks& lumtrakMainHooks();
void lumtrakMainHooksReset();
// The entries a part of the program fills (the plug-in hosts' start and end,
// the headless cross-walks) that still hold their do-nothing defaults, by name.
std::vector<const TCHAR*> lumtrakMainHooksUnfilled();

// The program-wide state the main routine keeps.
class QLXCDBurn;
// Text given after "-Report"; empty without one.
extern QLXString tLUMTRAKReportName;
// Set by "-ShowIds": the course pane adds its id fields.
extern bool bLUMTRAKShowIds;
// Set when the start-up registered the report engine's support libraries.
extern bool bLUMTRAKDLLsRegistered;
// The CD burner made at start-up, or null.
extern QLXCDBurn* pLUMTRAKCDBurn;

// Clears a text built at run time in place, up to its terminator.
void lumtrakWipeString(TCHAR* pText) noexcept;
// Loads pLibrary by name and calls its DllRegisterServer (or DllUnregisterServer); never fails.
void lumtrakRegisterServerDll(const TCHAR* pLibrary, bool bRegister) noexcept;
