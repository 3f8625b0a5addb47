// The main window's menu bar and the commands behind it.
//
// Every item of the menu bar carries one DlgCommand as its value, and every
// item calls the same callback, which runs the handler of that command from
// one table.  The shell's own commands (Configuration, Exit, Help, Send To,
// the cross-walk edits) are in the table from the start; a command whose work
// lives elsewhere is filled in by its module with DlgCommandSeamSet.  An
// entry nobody filled tells the user "%s is not available yet".
//
// Items that the main dialog enables or relabels later are kept in one slot
// per command (DlgMenuSlot); a slot is null while its item does not exist
// (conditional items, no menu built), so every user tests it first.
#pragma once

#include "framework/core/QLXString.h"
#include "nav/LUMNavSelection.h"

class QLXMenu;
class QLXMenuItem;

enum class DlgCommand : int {
    // File
    Configuration,
    ExportFloppy,
    BurnToCD,
    ExportArticulation,
    GenerateEndOfYearReports,
    GenerateCurrCrossWalkCrossProgram,
    GenerateCrossWalkQualityCrossProgram,
    GenerateRecentActivityCrossProgram,
    GenerateCourseList,
    GenerateCourseFiles,
    SendTo,
    ImportFloppy,
    ImportStudents,
    ImportTasksCourse,
    ImportTasksList,
    ImportTasksWeb,
    ImportTasksWebUpdate,
    ImportTasksFromFramework,
    ImportTasksFile,
    ImportSegCourse,
    ImportSegList,
    ImportTrainingPlansCourse,
    ImportTrainingPlansList,
    ImportCurrsList,
    ImportCurrsWeb,
    ImportWorkKeys,
    ImportTasksWebAsFramework,
    ImportCurrCrossWalkCourse,
    ImportCurrCrossWalkList,
    ImportAsgn,
    ImportAsgnCrossWalkCourse,
    ImportGapCrossWalkCourse,
    ImportGapCrossWalkWeb,
    ImportGridCrossWalkCourse,
    ImportGridCrossWalkList,
    MoveStudent,
    SetExitDates,
    UpdateCurrCrossWalk,
    ApplyRules,
    ApplyGrades,
    Recover,
    Exit,
    // Edit
    Undo,
    DeleteCurrCrossWalkMappings,
    ConvertToRules,
    ConvertFromRules,
    CrossWalkCopy,
    CrossWalkCut,
    CrossWalkDelete,
    CrossWalkPaste,
    // Font
    FontBigger,
    FontSmaller,
    // Help
    Help,
    About,
    // Toolbar only
    Delete,
    Print,
    Count
};

using DlgCommandFn = void (*)(QLXMenuItem* pItem);

// Installs the handler of one command (null empties the entry); returns the
// previous one.  Handlers receive the chosen item, or null when the toolbar
// asked.
DlgCommandFn DlgCommandSeamSet(DlgCommand eCommand, DlgCommandFn pHandler) noexcept;
DlgCommandFn DlgCommandHandler(DlgCommand eCommand) noexcept;
// Tells the user that a command or the reader it needs "is not available yet".
void DlgCommandNotAvailable(const TCHAR* pWhat) noexcept;
// Runs the entry of the item's command (the callback of every menu item).
void DlgCommandDispatch(QLXMenuItem* pItem);
// Runs the entry of a command; pItem may be null.
void DlgCommandRun(DlgCommand eCommand, QLXMenuItem* pItem);
// The caption a command is known by: its menu caption without the access
// key marks ("Course Files"), the toolbar's caption for the toolbar's own.
QLXString DlgCommandCaption(DlgCommand eCommand);

// What decides the conditional items, once, while the menu is built.
struct DlgMenuBarOptions {
    bool bBurner = false;     // the CD-burner object reports a recorder
    bool bWarehouse = true;   // the data-warehouse edition: Generate, articulation export
};

// Builds the menu bar (the caller owns it) and fills the slots; the settings
// decide Send To, gap and grid items.
QLXMenu* DlgMenuBarBuild(const DlgMenuBarOptions& rOptions);
// Empties the slots, then deletes the menu bar.
void DlgMenuBarDelete(QLXMenu* pMenu) noexcept;
QLXMenuItem* DlgMenuSlot(DlgCommand eCommand) noexcept;

// The extension plug-ins' places in File > Import: their task-list items
// right after "Tasks from File (CSV,LUM,TXT,XLS)", their framework items
// right after "Task List from Internet as Framework", and the two passes
// that enable them at every menu update.  Empty entries: no extension host.
class LUMNavCourse;
struct DlgMenuPlugInHooks {
    void (*pAddTaskList)(QLXMenu* pImport) = nullptr;
    void (*pAddTaskListAsFramework)(QLXMenu* pImport) = nullptr;
    void (*pEnableTaskList)(LUMNavCourse* pCourse) = nullptr;
    void (*pEnableTaskListAsFramework)(LUMNavCourse* pCourse) = nullptr;
};
// Installs the hooks; returns the previous ones.
DlgMenuPlugInHooks DlgMenuPlugInHooksSet(const DlgMenuPlugInHooks& rHooks) noexcept;
const DlgMenuPlugInHooks& DlgMenuPlugInHooksGet() noexcept;

// The shell's own commands.
void menuConfiguration(QLXMenuItem* pItem);
// The settings dialog; with bRefresh a changed course folder rebuilds the tree.
void lumtrakConfiguration(bool bRefresh);
void menuExit(QLXMenuItem* pItem);
void menuHelp(QLXMenuItem* pItem);
void QLXSendToMenuItem(QLXMenuItem* pItem);
// The undo stack's newest record, and deleting the selected node.
void menuUndo(QLXMenuItem* pItem);
void menuDelete(QLXMenuItem* pItem);
void menuDeleteCurrCrossWalkMappings(QLXMenuItem* pItem);
void menuEditCrossWalkCopy(QLXMenuItem* pItem);
void menuEditCrossWalkCut(QLXMenuItem* pItem);
void menuEditCrossWalkDelete(QLXMenuItem* pItem);
void menuEditCrossWalkPaste(QLXMenuItem* pItem);
// Lets the node behind the handle set the four Item Cross Walk items; a
// handle that gives no node disables them.
void lumtrakCrossWalkMenuUpdate(LUMNavPtr p);
