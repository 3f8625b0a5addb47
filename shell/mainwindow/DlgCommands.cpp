// The menu bar, the table of command handlers and the shell's own File,
// Edit and Help commands.
#include "shell/mainwindow/DlgCommands.h"

#include <array>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXMenu.h"
#include "framework/ui/QLXSendTo.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavItem.h"
#include "nav/LUMNavTreeView.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgShellSmall.h"
#include "shell/mainwindow/DlgMedia.h"
#include "shell/mainwindow/DlgRecover.h"
#include "nav/LUMUndo.h"

namespace {

// Count doubles as the size of both tables below, so it has to stay the last enumerator of
// DlgCommand.
constexpr size_t kCommands = static_cast<size_t>(DlgCommand::Count);

// A negative command turns into a very large index, so the single test against kCommands rejects
// it as well.
size_t Index(DlgCommand e) noexcept
{
    return static_cast<size_t>(e);
}

// The commands the shell carries out itself; every other entry waits for
// the module that does the work.
std::array<DlgCommandFn, kCommands> MakeHandlers() noexcept
{
    // Entries start as null. DlgCommandRun() answers a null entry with the "not available yet"
    // message, so a command left out here is still legal to choose.
    std::array<DlgCommandFn, kCommands> a{};
    a[Index(DlgCommand::Configuration)] = &menuConfiguration;
    a[Index(DlgCommand::Exit)] = &menuExit;
    a[Index(DlgCommand::Help)] = &menuHelp;
    a[Index(DlgCommand::Undo)] = &menuUndo;
    a[Index(DlgCommand::Delete)] = &menuDelete;
    a[Index(DlgCommand::DeleteCurrCrossWalkMappings)] = &menuDeleteCurrCrossWalkMappings;
    a[Index(DlgCommand::CrossWalkCopy)] = &menuEditCrossWalkCopy;
    a[Index(DlgCommand::CrossWalkCut)] = &menuEditCrossWalkCut;
    a[Index(DlgCommand::CrossWalkDelete)] = &menuEditCrossWalkDelete;
    a[Index(DlgCommand::CrossWalkPaste)] = &menuEditCrossWalkPaste;
    a[Index(DlgCommand::FontBigger)] = &menuFontBigger;
    a[Index(DlgCommand::FontSmaller)] = &menuFontSmaller;
    // Courses to and from removable media and CD, and prior versions.
    a[Index(DlgCommand::ExportFloppy)] = [](QLXMenuItem*) { menuExportFloppy(); };
    // The small lambdas here adapt functions that are called without the menu item to the handler
    // type, which passes one.
    a[Index(DlgCommand::BurnToCD)] = [](QLXMenuItem*) { menuBurnToCDROM(); };
    a[Index(DlgCommand::ImportFloppy)] = [](QLXMenuItem*) { menuImportFloppy(); };
    a[Index(DlgCommand::Recover)] = [](QLXMenuItem*) { menuRecover(); };
    // Imports from other courses and from files, and the course-wide commands.
    a[Index(DlgCommand::ImportAsgn)] = &menuImportAsgn;
    a[Index(DlgCommand::ImportTasksCourse)] = &menuImportTasksCourse;
    a[Index(DlgCommand::ImportAsgnCrossWalkCourse)] = &menuImportAsgnCrossWalkCourse;
    a[Index(DlgCommand::ImportCurrCrossWalkCourse)] = &menuImportCurrCrossWalkCourse;
    a[Index(DlgCommand::ImportGapCrossWalkCourse)] = &menuImportGapCrossWalkCourse;
    a[Index(DlgCommand::ImportGridCrossWalkCourse)] = &menuImportGridCrossWalkCourse;
    a[Index(DlgCommand::ImportSegCourse)] = &menuImportSegCourse;
    a[Index(DlgCommand::ImportTrainingPlansCourse)] = &menuImportTrainingPlansCourse;
    a[Index(DlgCommand::ImportTasksFile)] = &menuImportTasksFile;
    a[Index(DlgCommand::ImportTasksList)] = &menuImportTasksList;
    a[Index(DlgCommand::ImportTasksFromFramework)] = &menuImportTasksFromFramework;
    a[Index(DlgCommand::ImportCurrsList)] = &menuImportCurrsList;
    a[Index(DlgCommand::ImportWorkKeys)] = &menuImportWorkKeys;
    a[Index(DlgCommand::ImportCurrCrossWalkList)] = &menuImportCurrCrossWalkList;
    a[Index(DlgCommand::ImportGridCrossWalkList)] = &menuImportGridCrossWalkList;
    a[Index(DlgCommand::ImportSegList)] = &menuImportSegList;
    a[Index(DlgCommand::ImportTrainingPlansList)] = &menuImportTrainingPlansList;
    a[Index(DlgCommand::ImportTasksWebUpdate)] = &menuImportTasksWebUpdate;
    a[Index(DlgCommand::ImportStudents)] = &menuImportStudents;
    a[Index(DlgCommand::MoveStudent)] = &menuMoveStudent;
    a[Index(DlgCommand::SetExitDates)] = &menuSetExitDates;
    a[Index(DlgCommand::UpdateCurrCrossWalk)] = &menuUpdateCurrCrossWalk;
    a[Index(DlgCommand::ApplyRules)] = &menuApplyRules;
    a[Index(DlgCommand::ApplyGrades)] = &menuApplyGrades;
    return a;
}

// The live table: DlgCommandRun() reads it at each call, so a handler replaced through
// DlgCommandSeamSet() takes effect at once, without rebuilding the menu.
std::array<DlgCommandFn, kCommands> aHandlers = MakeHandlers();
// The menu items of the bar built last, by command. The bar owns them; these are plain pointers,
// which is why building and deleting a bar both clear the array. There is one set, so building a
// second bar loses the slots of the first.
std::array<QLXMenuItem*, kCommands> aSlots{};

enum class RowKind { Popup, Item, Separator, SendTo };
// The condition under which a row appears. It is tested by RowWanted() while the bar is built, not
// when the menu opens.
enum class RowIf { Always, Burner, Warehouse, Gap, Grid, SendTo };

// One row of the menu table. iDepth is the level of the menu the row goes into: 0 is the bar
// itself, and a row of depth 2 goes into the latest popup of depth 1 above it. The order of the
// rows therefore matters as much as the depth.
struct MenuRow {
    int iDepth;
    RowKind eKind;
    const TCHAR* pCaption;
    const TCHAR* pHelp;
    DlgCommand eCommand;
    RowIf eIf;
};

// Marks rows without a command. It lies one past the last valid index, so it must not be used to
// index the tables.
constexpr DlgCommand kNone = DlgCommand::Count;

// The macros take string literals, because TEXT() works on the literal itself. The command and the
// condition are written as bare enumerator names and qualified here.
#define POPUP(d, caption, help) {d, RowKind::Popup, TEXT(caption), TEXT(help), kNone, RowIf::Always}
#define POPUP_IF(d, caption, help, cond) {d, RowKind::Popup, TEXT(caption), TEXT(help), kNone, RowIf::cond}
#define ITEM(d, caption, help, cmd) {d, RowKind::Item, TEXT(caption), TEXT(help), DlgCommand::cmd, RowIf::Always}
#define ITEM_IF(d, caption, help, cmd, cond) {d, RowKind::Item, TEXT(caption), TEXT(help), DlgCommand::cmd, RowIf::cond}
#define SEPARATOR(d) {d, RowKind::Separator, nullptr, nullptr, kNone, RowIf::Always}

// The menu tree, top to bottom.
const MenuRow kMenu[] = {
    POPUP(0, "&File", "File Commands"),
    ITEM(1, "&Configuration ...", "Configure LUMTRAK Installation Parameters", Configuration),
    SEPARATOR(1),
    POPUP(1, "&Export", "File Export Functions"),
    ITEM(2, "Course(s) to &Floppy/Removable", "Export Course Database(s) to Floppy or Other Removable Media",
         ExportFloppy),
    ITEM_IF(2, "&Course(s) to CD-R or CD-RW", "Export Course Database(s) to CD-R or CD-RW", BurnToCD, Burner),
    ITEM_IF(2, "&Articulation Curriculum", "Task List as Articulation Curriculum", ExportArticulation, Warehouse),
    POPUP_IF(1, "&Generate", "Report Generation Functions", Warehouse),
    ITEM(2, "&End-Of-Year Reports", "Generate End-Of-Year Report Image", GenerateEndOfYearReports),
    ITEM(2, "&Curriculum Cross Walk Cross Program", "Generate Curriculum Cross Walk Report Across Programs",
         GenerateCurrCrossWalkCrossProgram),
    ITEM(2, "Cross Walk &Quality Cross Program", "Generate Cross Walk Quality Report Across Programs",
         GenerateCrossWalkQualityCrossProgram),
    ITEM(2, "Recent &Activity Cross Program", "Generate Recent Activity Report Across Programs",
         GenerateRecentActivityCrossProgram),
    ITEM(2, "&Course List", "Generate Course List Report", GenerateCourseList),
    ITEM(2, "&Course Files", "Generate Course Files from Import File", GenerateCourseFiles),
    {1, RowKind::SendTo, TEXT("Send To"), TEXT("Send to Course Files to a Destination"), DlgCommand::SendTo,
     RowIf::SendTo},
    POPUP(1, "&Import", "File Import Functions"),
    ITEM(2, "Course(s) from &Floppy/Removable", "Import Course Database(s) from Floppy or Other Removable Media",
         ImportFloppy),
    ITEM(2, "Students", "Import Student Records from ISD Data File (CSV)", ImportStudents),
    SEPARATOR(2),
    ITEM(2, "Tasks from Course", "Import Tasks from LUMTRAK Course", ImportTasksCourse),
    ITEM(2, "Tasks from Task List", "Import Task List from Standard Task Lists", ImportTasksList),
    ITEM(2, "Tasks from Internet", "Import Task List from Task Lists on Internet", ImportTasksWeb),
    ITEM(2, "Tasks from Internet as Update", "Import Task List from Internet as an Update to Task List",
         ImportTasksWebUpdate),
    ITEM(2, "Tasks from Framework", "Import Task List from Curriculum Framework", ImportTasksFromFramework),
    ITEM(2, "Tasks from File (CSV,LUM,TXT,XLS)", "Import Task List from File", ImportTasksFile),
    SEPARATOR(2),
    ITEM(2, "Import Segments from Course", "Import Segments from LUMTRAK Course", ImportSegCourse),
    ITEM(2, "Import Segments from Database", "Import Segments from Database", ImportSegList),
    ITEM(2, "Import Training Plans from Course", "Import Training Plans from LUMTRAK Course",
         ImportTrainingPlansCourse),
    ITEM(2, "Import Training Plans from Database", "Import Training Plans from Database", ImportTrainingPlansList),
    SEPARATOR(2),
    ITEM(2, "Curriculum Framework from Standards", "Import Curriculum Framework from Standards", ImportCurrsList),
    ITEM(2, "Curriculum Framework from Internet", "Import Curriculum Framework from Internet", ImportCurrsWeb),
    ITEM(2, "Work Keys from Standards", "Import Work Keys from Standards", ImportWorkKeys),
    ITEM(2, "Task List from Internet as Framework", "Import Task List from Internet as Curriculum Framework",
         ImportTasksWebAsFramework),
    SEPARATOR(2),
    ITEM(2, "Cross-Walk from Course", "Import Curriculum Cross-Walk", ImportCurrCrossWalkCourse),
    ITEM(2, "Cross-Walk from Task List", "Import Curriculum Cross-Walk from Standard Task Lists",
         ImportCurrCrossWalkList),
    ITEM(2, "Assignments from Course", "Import Assignments from Another Course", ImportAsgn),
    ITEM(2, "Assignment Cross-Walk from Course", "Import Assignment Cross-Walk from Another Course",
         ImportAsgnCrossWalkCourse),
    ITEM_IF(2, "Gap Analysis from Course", "Import Gap Analysis from Course", ImportGapCrossWalkCourse, Gap),
    ITEM_IF(2, "Gap Analysis from Internet", "Import Gap Analysis from Internet", ImportGapCrossWalkWeb, Gap),
    ITEM_IF(2, "Grid from Course", "Import Mastery Level Grid from Course", ImportGridCrossWalkCourse, Grid),
    ITEM_IF(2, "Grid from Database", "Import Mastery Level Grid from Database", ImportGridCrossWalkList, Grid),
    POPUP(1, "&Move", "Move Functions"),
    ITEM(2, "&Student(s)", "Move Student(s) Between Classes", MoveStudent),
    POPUP(1, "&Set", "Set All Student Functions"),
    ITEM(2, "E&xit Date", "Set Exit Date for All Students", SetExitDates),
    POPUP(1, "&Update", "Update Commands"),
    ITEM(2, "&Curriculum Cross-Walk", "Update Curriculum Cross-Walk", UpdateCurrCrossWalk),
    POPUP(1, "&Apply", "Apply Commands"),
    ITEM(2, "Assignment &Rules", "Apply Assignment Rules to LUM Standards (Task List)", ApplyRules),
    ITEM(2, "Assignment &Grades", "Apply Assignment Grades to LUM Standards (Task List)", ApplyGrades),
    SEPARATOR(1),
    ITEM(1, "&Recover", "Recover Prior Version of File", Recover),
    SEPARATOR(1),
    ITEM(1, "E&xit", "Exit LUMTRAK Application", Exit),
    POPUP(0, "&Edit", "Edit Commands"),
    ITEM(1, "&Undo", "Undo Last Command", Undo),
    SEPARATOR(1),
    ITEM(1, "&Delete Curriculum Cross-Walk Mappings", "&Delete Curriculum Cross-Walk Mappings",
         DeleteCurrCrossWalkMappings),
    SEPARATOR(1),
    ITEM(1, "&Convert to Rules", "Convert Assignment Cross Walk to Rules", ConvertToRules),
    ITEM(1, "Convert from Rules", "Convert Rules to Assignment Cross Walk", ConvertFromRules),
    ITEM(1, "Item Cross Walk Copy", "Copy Item Cross Walk to Buffer", CrossWalkCopy),
    ITEM(1, "Item Cross Walk Cut", "Cut Item Cross Walk to Buffer", CrossWalkCut),
    ITEM(1, "Item Cross Walk Delete", "Delete Item Cross Walk", CrossWalkDelete),
    ITEM(1, "Item Cross Walk Paste", "Paste Item Cross Walk from Buffer to Item", CrossWalkPaste),
    POPUP(0, "&Font", "Font Size Commands"),
    ITEM(1, "&Bigger", "Select Bigger Font", FontBigger),
    ITEM(1, "&Smaller", "Select Smaller Font", FontSmaller),
    POPUP(0, "&Help", "Help Commands"),
    ITEM(1, "&Help", "View Help Document", Help),
    SEPARATOR(1),
    ITEM(1, "&About", "Display Copyright", About),
};

#undef POPUP
#undef POPUP_IF
#undef ITEM
#undef ITEM_IF
#undef SEPARATOR

// A caption as the user reads it: "&&" stays one "&", a single "&" goes.
QLXString WithoutAccessKeys(const TCHAR* pCaption)
{
    QLXString t;
    // Null text gives an empty result, which covers separator rows. "E&xit" becomes "Exit" and
    // "A&&B" becomes "A&B".
    for (const TCHAR* p = pCaption; p != nullptr && *p != 0; ++p) {
        if (*p == TEXT('&')) {
            // At the end of the text p[1] is the terminating zero, so a lone "&" in last place is
            // dropped without reading past the end.
            if (p[1] != TEXT('&'))
                continue;
            ++p;
        }
        t += *p;
    }
    return t;
}

// Gap and Grid ask about the features at the time of the build, so a bar already built does not
// follow a later change.
bool RowWanted(RowIf e, const DlgMenuBarOptions& r)
{
    switch (e) {
    case RowIf::Always: return true;
    case RowIf::Burner: return r.bBurner;
    case RowIf::Warehouse: return r.bWarehouse;
    case RowIf::Gap: return DlgLUMTRAK::GapEnabled();
    case RowIf::Grid: return DlgLUMTRAK::GridEnabled();
    case RowIf::SendTo: return pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->bEnableSendTo != 0;
    }
    // Reached just for a value outside the enumeration: such a row is left out.
    return false;
}

// The node whose tree item is selected in the tree that shows the current
// selection, or null.
LUMNavItem* CrossWalkNode()
{
    if (pDlgLUMTRAK == nullptr)
        return nullptr;
    // The current selection serves to find the right tree; the node returned is the one selected
    // in that tree, looked up from its tree item.
    LUMNavItem* pCurrent = pDlgLUMTRAK->CurrentSelection().Item();
    if (pCurrent == nullptr || pCurrent->TreeView() == nullptr)
        return nullptr;
    LUMNavTreeView* pTree = pCurrent->TreeView();
    QLXDlgTreeViewItem* pSelected = pTree->Selected();
    return pSelected != nullptr ? pTree->FindItem(pSelected) : nullptr;
}

// The help document beside the program.
QLXString HelpPath()
{
    TCHAR a[521] = {};
    const DWORD n = ::GetModuleFileName(nullptr, a, static_cast<DWORD>(QLXCount(a)));
    QLXString tHelp = TEXT("lumtrak.pdf");
    // A result equal to the buffer size means the path was cut off. Then, as on failure, the bare
    // file name is used rather than a folder taken from half a path.
    if (n > 0 && n < QLXCount(a))
        tHelp = QLXWinFile::RemoveLastFileName(a) + TEXT("\\lumtrak.pdf");
    return tHelp;
}

} // namespace

// Installs a handler and returns the one before it, so that the caller can put it back. Null is
// allowed and makes the command unavailable again. A command out of range changes nothing and also
// returns null.
DlgCommandFn DlgCommandSeamSet(DlgCommand eCommand, DlgCommandFn pHandler) noexcept
{
    if (Index(eCommand) >= kCommands)
        return nullptr;
    DlgCommandFn p = aHandlers[Index(eCommand)];
    aHandlers[Index(eCommand)] = pHandler;
    return p;
}

DlgCommandFn DlgCommandHandler(DlgCommand eCommand) noexcept
{
    return Index(eCommand) < kCommands ? aHandlers[Index(eCommand)] : nullptr;
}

// Runs a command from the menu or from elsewhere; pItem may be null. An illegal number is an
// error, while a legal command without a handler just tells the user so.
void DlgCommandRun(DlgCommand eCommand, QLXMenuItem* pItem)
{
    if (Index(eCommand) >= kCommands)
        throw new QLXFatalError(TEXT("DlgCommandRun()"), TEXT("Illegal Command: %d"), static_cast<int>(eCommand));
    if (DlgCommandFn p = aHandlers[Index(eCommand)]) {
        p(pItem);
        return;
    }
    // The item's own name is preferred, since it is the text the user chose; without an item the
    // caption comes from the menu table.
    const QLXString tCaption = pItem != nullptr ? WithoutAccessKeys(pItem->Name()) : DlgCommandCaption(eCommand);
    DlgCommandNotAvailable(tCaption.c_str());
}

void DlgCommandNotAvailable(const TCHAR* pWhat) noexcept
{
    QLXAppInfoBox(TEXT("%s is not available yet"), pWhat);
}

// The one callback behind all the Item rows. DlgMenuBarBuild() stores the command number as the
// item's value, and here it is turned back into the command.
void DlgCommandDispatch(QLXMenuItem* pItem)
{
    if (pItem == nullptr)
        throw new QLXFatalError(TEXT("DlgCommandDispatch()"), TEXT("pItem==NULL"));
    DlgCommandRun(static_cast<DlgCommand>(pItem->Value()), pItem);
}

// The caption without access keys, for messages. Delete and Print have no row in the menu table,
// so they are named here. A command with neither gives empty text.
QLXString DlgCommandCaption(DlgCommand eCommand)
{
    switch (eCommand) {
    case DlgCommand::Delete: return TEXT("Delete");
    case DlgCommand::Print: return TEXT("Print");
    default: break;
    }
    // Popups are passed over because they carry kNone as well: asked for DlgCommand::Count, the
    // search would otherwise answer "File". As it is, it stops at the first separator, whose null
    // caption gives empty text.
    for (const MenuRow& r : kMenu)
        if (r.eKind != RowKind::Popup && r.eCommand == eCommand)
            return WithoutAccessKeys(r.pCaption);
    return QLXString();
}

namespace {
// Read while the bar is built, so hooks set afterwards show up with the next build.
DlgMenuPlugInHooks gPlugInHooks;
} // namespace

// Replaces all the hooks together and returns the earlier set, for a caller that wants to restore
// it.
DlgMenuPlugInHooks DlgMenuPlugInHooksSet(const DlgMenuPlugInHooks& rHooks) noexcept
{
    DlgMenuPlugInHooks t = gPlugInHooks;
    gPlugInHooks = rHooks;
    return t;
}

// The reference is to the live hooks, so it shows what a later DlgMenuPlugInHooksSet() puts there.
const DlgMenuPlugInHooks& DlgMenuPlugInHooksGet() noexcept
{
    return gPlugInHooks;
}

// Builds the bar in one pass over kMenu and fills the slots as it goes. The caller owns the result
// and should delete it with DlgMenuBarDelete(), which also clears the slots.
QLXMenu* DlgMenuBarBuild(const DlgMenuBarOptions& rOptions)
{
    aSlots.fill(nullptr);
    auto* pBar = new QLXMenu(false, true, TEXT("Menu Bar"));
    try {
        // The open menu at each depth. A popup of depth d writes entry d + 1, so with four entries
        // popups may stand at depths 0 to 2; a deeper one in the table needs a larger array.
        QLXMenu* aMenus[4] = {pBar, nullptr, nullptr, nullptr};
        int iSkipBelow = -1;  // rows deeper than this belong to a popup left out
        for (const MenuRow& r : kMenu) {
            // Without the warehouse edition, for example, "Generate" at depth 1 sets iSkipBelow to
            // 1 and its six rows of depth 2 are passed over. "Send To", again at depth 1, ends the
            // skipping and is then tested by its own condition.
            if (iSkipBelow >= 0) {
                if (r.iDepth > iSkipBelow)
                    continue;
                iSkipBelow = -1;
            }
            QLXMenu* pMenu = aMenus[r.iDepth];
            if (!RowWanted(r.eIf, rOptions)) {
                // A plain row left out hides just itself; a popup takes everything below it along.
                if (r.eKind == RowKind::Popup)
                    iSkipBelow = r.iDepth;
                continue;
            }
            switch (r.eKind) {
            case RowKind::Popup:
                // Overwrites the previous popup of this depth, so the rows that follow go into the
                // new one.
                aMenus[r.iDepth + 1] = pMenu->PopupAdd(r.pCaption, static_cast<int>(kNone), r.pHelp, nullptr);
                break;
            case RowKind::Separator:
                pMenu->SeparatorAdd();
                break;
            case RowKind::Item:
                // The slot lets other code reach the item by its command later, for example to
                // enable or disable it.
                aSlots[Index(r.eCommand)] =
                    pMenu->ItemAdd(r.pCaption, static_cast<int>(r.eCommand), r.pHelp, &DlgCommandDispatch);
                // The plug-in adds its items at this point so that they stand directly below the
                // matching import row. Moving or renaming that row's command moves them too.
                if (r.eCommand == DlgCommand::ImportTasksFile && gPlugInHooks.pAddTaskList != nullptr)
                    gPlugInHooks.pAddTaskList(pMenu);
                if (r.eCommand == DlgCommand::ImportTasksWebAsFramework &&
                    gPlugInHooks.pAddTaskListAsFramework != nullptr)
                    gPlugInHooks.pAddTaskListAsFramework(pMenu);
                break;
            // A returned menu other than pMenu means that a popup was added. It is then the last
            // entry of pMenu, and that entry is kept as the slot.
            case RowKind::SendTo:
                // The folder decides: without entries there is no popup.
                if (QLXAddSendTo(pMenu, &QLXSendToMenuItem) != pMenu)
                    aSlots[Index(r.eCommand)] = pMenu->MenuItem(pMenu->Count() - 1);
                break;
            }
        }
    } catch (...) {
        // Deletes the half-built bar and clears the slots already filled, which would otherwise
        // point at freed items.
        DlgMenuBarDelete(pBar);
        throw;
    }
    return pBar;
}

// The slots are emptied before the items go, so no freed item can be reached through
// DlgMenuSlot(). They are emptied for a null menu too.
void DlgMenuBarDelete(QLXMenu* pMenu) noexcept
{
    aSlots.fill(nullptr);
    delete pMenu;
}

// Null for a command out of range, for one whose row was left out and while no bar is built, so
// callers have to test the result.
QLXMenuItem* DlgMenuSlot(DlgCommand eCommand) noexcept
{
    return Index(eCommand) < kCommands ? aSlots[Index(eCommand)] : nullptr;
}

// The shell's own commands.

void menuConfiguration(QLXMenuItem*)
{
    // From the menu the tree is rebuilt if the path has changed.
    lumtrakConfiguration(true);
}

// Opens the configuration for editing. With bRefresh set, a changed path to the files makes the
// main dialog delete the children of its root and fill it again; other changes leave the tree
// alone.
void lumtrakConfiguration(bool bRefresh)
{
    if (pLUMTRAKConfiguration == nullptr)
        throw new QLXFatalError(TEXT("menuConfiguration()"), TEXT("pLUMTRAKConfiguration==NULL"));
    // Kept as a copy, because the configuration's own text may be different once Edit() returns.
    const QLXString tBefore = pLUMTRAKConfiguration->tPathToFiles;
    pLUMTRAKConfiguration->Edit();
    // Windows paths differ in letter case only on paper.
    if (bRefresh && pDlgLUMTRAK != nullptr && lstrcmpi(tBefore.c_str(), pLUMTRAKConfiguration->tPathToFiles) != 0)
        pDlgLUMTRAK->RefreshRoot();
}

void menuExit(QLXMenuItem*)
{
    ::OutputDebugString(TEXT("menuExit() ..."));
    // Leaving goes by way of the root node, so that the open course is given up before the program
    // ends. Without a main dialog there is nothing to leave and the quit message is posted
    // directly.
    if (pDlgLUMTRAK != nullptr) {
        try {
            pDlgLUMTRAK->SelectRoot();
        } catch (QLXError* pError) {
            // A pane that would not let go has told the user why already.
            if (pDlgLUMTRAK->RootRefused()) {
                // The user has seen the reason, so the error goes to the log without a second
                // message.
                QLXErrorLogQuiet(pError);
            } else {
                // Displayed first and ended second, as the message still needs the error object.
                QLXErrorDisplay(pError);
                QLXErrorEnd(pError);
            }
            return;
        }
        // A course that could not be closed stays open, and so does the
        // program; closing it has already told the user why.
        if (LUMNavCourse::pLastSelected != nullptr)
            return;
    }
    ::PostQuitMessage(0);
}

void menuHelp(QLXMenuItem*)
{
    // Without a main window the document is opened with no owner window.
    dsp::ShellFileOpen(pLUMTRAKMainWindow != nullptr ? pLUMTRAKMainWindow->Handle() : nullptr, nullptr,
                       HelpPath().c_str());
}

void QLXSendToMenuItem(QLXMenuItem* pItem)
{
    // Without a selected course there is no file to send, and the choice is ignored.
    if (pItem == nullptr || LUMNavCourse::pLastSelected == nullptr)
        return;
    // A course opened read-only is sent as it is on disk, without being saved first.
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // The file sent holds what the user sees.
    if (!pCourse->IsReadOnly())
        LUMNavCourse::SaveSelected();
    // The name of the menu item says which destination was chosen.
    QLXSendToFile(pItem->Name(), pCourse->PathName().c_str());
}

void menuUndo(QLXMenuItem*)
{
    // The main dialog makes its own checks: an empty history or an undo already running turns the
    // command into nothing.
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->Undo();
}

void menuDelete(QLXMenuItem*)
{
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->ItemDelete();
}

void menuDeleteCurrCrossWalkMappings(QLXMenuItem*)
{
    // An edit still in the pane is committed first, so that it is not
    // taken back with the mappings.
    if (pDlgLUMTRAK != nullptr) {
        // Switching the page off and on again is what makes the pane commit. It has to happen
        // before the snapshot below is taken, so that the snapshot includes the edit.
        pDlgLUMTRAK->EnableCurrent(false);
        pDlgLUMTRAK->EnableCurrent(true);
    }
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // The snapshot must be taken before the deletion, since it holds the state that an undo brings
    // back. The factory may return null; the command then runs without an undo step.
    LUMUndo* pUndo =
        LUMUndoCourseFactory::Make(TEXT("Delete Curriculum Cross-Walk Mappings"));
    try {
        pCourse->DeleteTaskMapItems();
    } catch (...) {
        // A deletion that failed is not put on the history, and the record still belongs to this
        // function.
        delete pUndo;
        throw;
    }
    // UndoPush() takes over the record, even when it throws or discards it. The null test is
    // essential: UndoPush(nullptr) does not mean "nothing to push" but empties the whole history.
    if (pUndo != nullptr && pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->UndoPush(pUndo);
    else
        delete pUndo;
}

// Each handler made by this macro passes the command to the node selected in the tree, and does
// nothing when CrossWalkNode() finds none.
#define CROSS_WALK_COMMAND(name, op)                   \
    void name(QLXMenuItem*)                            \
    {                                                  \
        if (LUMNavItem* pNode = CrossWalkNode())       \
            pNode->op();                               \
    }
// The operation is a method of the node, so the kind of node selected decides what is copied, cut,
// deleted or pasted.
CROSS_WALK_COMMAND(menuEditCrossWalkCopy, CrossWalkCopy)
CROSS_WALK_COMMAND(menuEditCrossWalkCut, CrossWalkCut)
CROSS_WALK_COMMAND(menuEditCrossWalkDelete, CrossWalkDelete)
CROSS_WALK_COMMAND(menuEditCrossWalkPaste, CrossWalkPaste)
#undef CROSS_WALK_COMMAND

void lumtrakCrossWalkMenuUpdate(LUMNavPtr p)
{
    // Collects the four items for the node. Each may be null, since no bar may be built yet.
    LUMNavCrossWalkMenu tItems;
    tItems.pCopy = DlgMenuSlot(DlgCommand::CrossWalkCopy);
    tItems.pCut = DlgMenuSlot(DlgCommand::CrossWalkCut);
    tItems.pDelete = DlgMenuSlot(DlgCommand::CrossWalkDelete);
    tItems.pPaste = DlgMenuSlot(DlgCommand::CrossWalkPaste);
    LUMNavItem* pNode = nullptr;
    try {
        // This assignment converts the selection to its node and can throw, so it stands alone in
        // the try block; after an error pNode is still null.
        pNode = p;
    } catch (QLXError* pError) {
        // A type without a node: nothing to copy from or paste to.
        QLXErrorEnd(pError);
    }
    if (pNode != nullptr) {
        // A node sets the state of the four items itself, so the loop below is not reached for it.
        pNode->CrossWalkMenuUpdate(tItems);
        return;
    }
    // Without a node all four commands are switched off, where their items exist.
    for (QLXMenuItem* pItem : {tItems.pCopy, tItems.pCut, tItems.pDelete, tItems.pPaste})
        if (pItem != nullptr)
            pItem->Enable(false);
}
