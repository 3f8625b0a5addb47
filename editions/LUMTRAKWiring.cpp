#include "editions/LUMTRAKWiring.h"

#include <algorithm>
#include <iterator>

#include "exchange/courses/LUMExchangeCourses.h"
#include "exchange/plugins/LUMPlugInHosts.h"
#include "exchange/tasks/LUMImportTasks.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStartup.h"
#include "nav/LUMUndoFactory.h"
#include "panes/DlgPanesInstall.h"
#include "reports/ReportsInstall.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgPages.h"
#include "shell/mainwindow/DlgSplash.h"
#include "shell/services/LUMTRAKMainHooks.h"
#include "web/imports/LUMWebImports.h"

// The edition this program is: the data-warehouse edition (LUMTRAKW) reads
// the district's courses, the teacher edition (LUMTRAK) its own.
#ifndef LUMTRAK_WAREHOUSE
#error "LUMTRAK_WAREHOUSE names the edition: 1 for LUMTRAKW, 0 for LUMTRAK"
#endif
extern "C" const bool lumtrakDataWarehouse = LUMTRAK_WAREHOUSE != 0;

namespace {

// Help > About: the shell's own box.
void AboutInstall()
{
    DlgCommandSeamSet(DlgCommand::About, &menuAbout);
}

// The parts, in the order they go in: both editions take every one.
void (*const kParts[])() = {
    // the editing panes, their undo records' makers, the assessing lists
    &DlgPanesInstall,
    // the report option pages, the print pane and the headless cross-walks
    &ReportsInstall,
    // the File menu's task-list file imports and their start-up hooks
    &LUMImportTasksInstall,
    // the database and extension plug-in hosts, File > Import's extension items, Apply Grades
    &LUMPlugInHostsSetUp,
    // the task mapping, the articulation export and the student files
    &LUMExchangeCoursesInstall,
    // File > Import's commands from the product web server
    &LUMWebImportsInstall,
    // Help > About
    &AboutInstall,
};

// The undo record kinds the commands make, each with its record's name.
struct UndoMaker {
    const TCHAR* pName;
    bool (*pInstalled)() noexcept;
};
const UndoMaker kUndoMakers[] = {
    {TEXT("LUMUndoCourse"), &LUMUndoCourseFactory::Installed},
    {TEXT("LUMUndoCoursePair"), &LUMUndoCoursePairFactory::Installed},
    {TEXT("LUMUndoMove"), &LUMUndoMoveFactory::Installed},
    {TEXT("LUMUndoDelete"), &LUMUndoDeleteFactory::Installed},
    {TEXT("LUMUndoAssess"), &LUMUndoAssessFactory::Installed},
};

// The import seams a part fills, by member.
struct ImportSeam {
    const TCHAR* pName;
    bool (*pFilled)(const DlgImportSeams& r);
};
#define LUMTRAK_SEAM(m) {TEXT(#m), [](const DlgImportSeams& r) { return r.m != nullptr; }}
const ImportSeam kImportSeams[] = {
    LUMTRAK_SEAM(pTasksFileCSV), LUMTRAK_SEAM(pTasksFileXLS),   LUMTRAK_SEAM(pLoadStudents),
    LUMTRAK_SEAM(pMoveStudents), LUMTRAK_SEAM(pTasksWeb),       LUMTRAK_SEAM(pFeaturesRun),
    LUMTRAK_SEAM(pFeaturesExecute), LUMTRAK_SEAM(pUpdateGrades), LUMTRAK_SEAM(pMapTasks),
    LUMTRAK_SEAM(pClearTaskMaps),
};
#undef LUMTRAK_SEAM

// The commands the shell answers without an entry of the command table:
// Send To's items belong to its own submenu, Print is the toolbar's own
// button.
constexpr DlgCommand kShellOwnCommands[] = {DlgCommand::SendTo, DlgCommand::Print};

bool ShellOwn(DlgCommand e) noexcept
{
    return std::find(std::begin(kShellOwnCommands), std::end(kShellOwnCommands), e) != std::end(kShellOwnCommands);
}

} // namespace

void LUMTRAKWire()
{
    for (void (*pInstall)() : kParts)
        pInstall();
}

std::vector<QLXString> LUMTRAKWiringMissing()
{
    std::vector<QLXString> v;
    for (int i = 0; i < pgCount; ++i)
        if (DlgPageFactoryInstalled(static_cast<DlgPageId>(i)) == nullptr)
            v.push_back(QLXString(TEXT("page ")) + kDlgPages[i].pName);
    for (const UndoMaker& r : kUndoMakers)
        if (!r.pInstalled())
            v.push_back(QLXString(TEXT("undo maker ")) + r.pName);
    const DlgImportSeams& rSeams = DlgImportSeamsGet();
    for (const ImportSeam& r : kImportSeams)
        if (!r.pFilled(rSeams))
            v.push_back(QLXString(TEXT("import seam ")) + r.pName);
    for (int i = 0; i < static_cast<int>(DlgCommand::Count); ++i) {
        const auto e = static_cast<DlgCommand>(i);
        if (!ShellOwn(e) && DlgCommandHandler(e) == nullptr)
            v.push_back(QLXString(TEXT("command ")) + DlgCommandCaption(e));
    }
    for (const TCHAR* p : lumtrakMainHooksUnfilled())
        v.push_back(QLXString(TEXT("main routine hook ")) + p);
    return v;
}

void LUMTRAKWiringCheck()
{
    const std::vector<QLXString> v = LUMTRAKWiringMissing();
    if (v.empty())
        return;
    QLXString t;
    for (const QLXString& s : v)
        t += (t.empty() ? TEXT("") : TEXT(", ")) + s;
    throw new QLXFatalError(TEXT("LUMTRAKWiringCheck()"), TEXT("Not installed at start-up: %s"), t.c_str());
}

void QLXProgramWire()
{
    LUMTRAKWire();
    LUMTRAKWiringCheck();
}
