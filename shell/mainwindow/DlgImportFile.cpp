// File > Import from files: task lists (course files, spreadsheets, text),
// curriculum frameworks and work keys, and the cross-walks, grids,
// segments and training plans kept in the task-list folder's course files.
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImportSteps.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgShellSmall.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"

using namespace dlgimport;

namespace {

// The installed functions, shared by the commands below. A null entry is treated in two ways: the
// feature chooser is passed over silently, while the file readers and the web command throw a
// fatal error.
DlgImportSeams tSeams;

// Null before the main window exists; the file dialogs then get no owner.
HWND Owner()
{
    return pLUMTRAKMainWindow != nullptr ? pLUMTRAKMainWindow->Handle() : nullptr;
}

enum class Folder { TaskList, Frameworks, WorkKeys, Grids };

// The other folders lie directly below the task-list folder, so Folder::WorkKeys gives that
// folder's path with "Work Keys" joined to it. TaskList leaves the switch and returns the root
// itself.
QLXString FolderPath(Folder e)
{
    const QLXString tRoot = lumtrakPathToTaskList();
    switch (e) {
    case Folder::TaskList: break;
    case Folder::Frameworks: return QLXWinFile::PathSplice(tRoot, TEXT("Curriculum Frameworks"));
    case Folder::WorkKeys: return QLXWinFile::PathSplice(tRoot, TEXT("Work Keys"));
    case Folder::Grids: return QLXWinFile::PathSplice(tRoot, TEXT("Mastery Level Grids"));
    }
    return tRoot;
}

// Decides whether the user is asked about extra features after a task import. Tasks are not
// tested, as they are in the open course by then.
bool HasExtraFeatures(const LUMTRAKCourse& r)
{
    return !r.vCurrElems.empty() || !r.vGapElems.empty() || !r.vGridElems.empty() || !r.vSegs.empty() ||
           !r.vTrains.empty() || !r.vArtics.empty() || !r.vAsgnElems.empty();
}

// A task of the open course with the record of another course's task.
LUMTRAKTask* TaskFor(LUMTRAKCourse& rOpen, const LUMTRAKTask::Data& rData)
{
    // Works on a copy, so the source's task keeps its own id. The new task gets two numbers from
    // the open course: the stored id in its record and the record id given to the constructor. The
    // caller receives the new object and passes it on to Import().
    auto pData = std::make_unique<LUMTRAKTask::Data>(rData);
    pData->uRecordId = StoredIdNext(rOpen);
    return new LUMTRAKTask(rOpen.NextRecordId(), *pData);
}

// Rows that went into a topic or heading the course had already (the
// selected one) are shown there at once but were added at the end of the
// course's task list: the list takes the tree's order before the tasks are
// numbered and saved.
void TasksTreeOrderKeep(LUMNavCourse* pNode)
{
    // Sorting comes first, since numbers given before it would follow the old order.
    pNode->SortTasks();
    pNode->AssignTaskNumbers();
}

// The tasks made from the source's curriculum elements, appended.
void TasksFromFramework(const QLXString& tPath)
{
    LUMNavCourse* pNode = OpenNode(TEXT("lumtrakm:menuImportTasksFromFramework()"));
    LUMTRAKCourse* pOpen = pNode->Course();
    PaneOff pane;
    auto pSource = SourceLoad(tPath);
    // The first row follows the node the tree shows selected (the pane is
    // off), each later row the one before.
    ImportedFollow();
    for (LUMTRAKCurrElem* pElem : pSource->vCurrElems) {
        // This task serves only as a carrier for its record: TaskFor() copies the record into a
        // new task of the open course, and the carrier is freed at the end of each pass.
        std::unique_ptr<LUMTRAKTask> pMade(pSource->TaskFromCurrElem(*pElem));
        pNode->Import(TaskFor(*pOpen, pMade->d));
        // Moves the insertion place on to the row just added. For rows A, B and C this puts B
        // after A and C after B, keeping the source's order.
        ImportedFollow();
    }
    TasksTreeOrderKeep(pNode);
}

// The source's curriculum elements, each with a value for every task.
void CurrElemsFrom(const QLXString& tPath)
{
    LUMNavCourse* pNode = OpenNode(TEXT("menuImportCurrsListEx()"));
    LUMTRAKCourse* pOpen = pNode->Course();
    PaneOff pane;
    auto pSource = SourceLoad(tPath);
    for (LUMTRAKCurrElem* pElem : pSource->vCurrElems) {
        LUMTRAKCurrElem::Data d = pElem->d;
        // d is a copy, so the source's element is left as it was while the new one gets an id of
        // the open course.
        d.uRecordId = StoredIdNext(*pOpen);
        auto* pNew = new LUMTRAKCurrElem(*pOpen, pOpen->NextRecordId(), d);
        // Done before Import(), so that the element already has its values when it enters the
        // course.
        pNew->CurrRefInit(*pOpen);
        pNode->Import(pNew);
        ImportedFollow();
    }
    // Only the numbers are renewed here; the task list gained no rows and needs no sorting.
    pNode->AssignTaskNumbers();
}

// ---- course files and the cross-walks kept in them

enum class Kind { TasksList, TasksFromFramework, CurrsList, WorkKeys, CurrCrossWalk, GridCrossWalk, Segs, Trains };

// What CourseFileCommand() needs to run one command: the undo text, the folder to start in and the
// dialog title, with the kind that selects the importer.
struct FileCommand {
    Kind eKind;
    const TCHAR* pLocation;
    const TCHAR* pUndo;
    Folder eFolder;
    const TCHAR* pTitle;
    const TCHAR* pEmpty;  // cross-walk files: the message when the source has none
};

// Rows stand in the order of Kind, which CourseFileCommand() uses as the index:
// Kind::GridCrossWalk is 5 and picks the sixth row. The first four rows have no empty message
// because their kinds do not go through CrossWalkFrom().
const FileCommand kFileCommands[] = {
    {Kind::TasksList, TEXT("lumtrak:menuImportTasksList()"), TEXT("Import Tasks from Task-List"), Folder::TaskList,
     TEXT("Select Task List File to Import"), nullptr},
    {Kind::TasksFromFramework, TEXT("lumtrakm:menuImportTasksFromFramework()"),
     TEXT("Import Curriculum Framework as Task List"), Folder::Frameworks,
     TEXT("Select Curriculum Framework File to Import"), nullptr},
    {Kind::CurrsList, TEXT("lumtrak:menuImportCurrsList()"), TEXT("Import Curriculum Framework"), Folder::Frameworks,
     TEXT("Select Curriculum Framework File to Import"), nullptr},
    {Kind::WorkKeys, TEXT("lumtrak:menuImportWorkKeys()"), TEXT("Import Work Keys"), Folder::WorkKeys,
     TEXT("Select Curriculum Framework File to Import"), nullptr},
    {Kind::CurrCrossWalk, TEXT("menuImportCurrCrossWalkList()"), TEXT("Import Cross-Walk from Task-List"),
     Folder::TaskList, TEXT("Select File to Import Cross-Walk From"),
     TEXT("No cross-walk in file, or cross-walk references no tasks")},
    {Kind::GridCrossWalk, TEXT("menuImportGridCrossWalkList()"), TEXT("Import Grid from Database"), Folder::Grids,
     TEXT("Select File to Import Grid From"), TEXT("No grid in file, or grid references no tasks")},
    {Kind::Segs, TEXT("menuImportSegList()"), TEXT("Import Segments from Task-List"), Folder::TaskList,
     TEXT("Select File to Import Segments From"), TEXT("No segments in file, or segments reference no tasks")},
    {Kind::Trains, TEXT("menuImportTrainingPlansList()"), TEXT("Import Cross-Walk from Task-List"), Folder::TaskList,
     TEXT("Select File to Import Training Plans From"),
     TEXT("No training agreements in file, or training agreements reference no tasks")},
};

// A cross-walk file: merged when the source has what the command takes.
void CrossWalkFrom(const FileCommand& r, UndoStep& rStep, const QLXString& tPath)
{
    PaneOff pane;
    LUMNavCourse* pNode = OpenNode(r.pLocation);
    LUMTRAKCourse* pOpen = pNode->Course();
    auto pSource = SourceLoad(tPath);
    LUMTRAKCourse& rSource = *pSource;
    // Stays true for a kind without a case below, so such a kind is never merged.
    bool bEmpty = true;
    switch (r.eKind) {
    case Kind::CurrCrossWalk: bEmpty = rSource.IsCurrRefEmpty(); break;
    case Kind::GridCrossWalk: bEmpty = rSource.IsGridRefEmpty(); break;
    case Kind::Segs: bEmpty = rSource.IsSegEmpty(); break;
    case Kind::Trains: bEmpty = rSource.IsTrainEmpty(); break;
    default: break;
    }
    if (bEmpty) {
        pQLXApp->Error(TEXT("%s"), r.pEmpty);
        return;
    }
    // Told only once there is something to merge. An empty file returns above, and
    // CourseFileCommand() then calls Finish() on a step that knows of no import.
    rStep.Imported();
    // Each case merges first and refreshes its own subtree afterwards, so that the tree is rebuilt
    // from the merged records. Without a main dialog the merge still takes place.
    switch (r.eKind) {
    case Kind::CurrCrossWalk:
        MergeCurrByMappedTasks(*pOpen, rSource);
        if (pDlgLUMTRAK != nullptr)
            pDlgLUMTRAK->RefreshCurriculumFrameworks();
        break;
    case Kind::GridCrossWalk:
        pOpen->MergeGridCrossWalk(rSource);
        if (pDlgLUMTRAK != nullptr)
            pDlgLUMTRAK->RefreshGrid();
        break;
    case Kind::Segs:
        pOpen->MergeSegs(rSource);
        if (pDlgLUMTRAK != nullptr)
            pDlgLUMTRAK->RefreshSeg();
        break;
    case Kind::Trains:
        pOpen->MergeTrains(rSource);
        if (pDlgLUMTRAK != nullptr)
            pDlgLUMTRAK->RefreshTrain();
        break;
    default: break;
    }
}

void CourseFileCommand(Kind eKind)
{
    const FileCommand& r = kFileCommands[static_cast<int>(eKind)];
    // Declared outside the block, so the folder scope has ended before Finish() is called.
    UndoStep step(r.pUndo);
    {
        FolderScope folder(FolderPath(r.eFolder));
        // In the command's folder, not the one the dialog used last.
        const QLXString tFolder = QLXWinFile::CurrentDirectoryGet();
        const QLXString tPath = lumtrakGetOpenFileNameLUM(Owner(), TEXT(""), r.pTitle, tFolder.c_str());
        // A cancelled dialog and a file that is no course both leave here, without reaching
        // Finish().
        if (tPath.empty() || !lumtrakFileIsCourse(tPath.c_str()))
            return;
        switch (eKind) {
        case Kind::TasksList:
            // The importer makes the same check but returns nothing, so a refusal there would go
            // unnoticed and the step would already be marked as imported. Checking first keeps the
            // step clear.
            if (LUMNavCourse::CurrentCourse(true)->IsTaskListWriteProtected()) {
                pQLXApp->Error(TEXT("Task List is Write-Protected"));
                return;
            }
            step.Imported();
            lumtrakMenuImportTasksListEx(tPath, false);
            break;
        case Kind::TasksFromFramework:
            step.Imported();
            TasksFromFramework(tPath);
            break;
        case Kind::CurrsList:
        // Both kinds use the same importer; they differ only in their table rows, chiefly in the
        // folder the dialog starts in.
        case Kind::WorkKeys:
            step.Imported();
            menuImportCurrsListEx(tPath);
            break;
        default:
            // The four cross-walk kinds. CrossWalkFrom() gets the step because only it learns
            // whether the file holds anything to merge.
            CrossWalkFrom(r, step, tPath);
            break;
        }
    }
    if (step.Finish() && pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->ItemReselect();
}

} // namespace

// Replaces the whole set, not single entries, and returns the previous one so that a caller can
// put it back. To change one entry, start from a copy of DlgImportSeamsGet().
DlgImportSeams DlgImportSeamsSet(const DlgImportSeams& rSeams) noexcept
{
    const DlgImportSeams tOld = tSeams;
    tSeams = rSeams;
    return tOld;
}

// The reference is to the live set: a later DlgImportSeamsSet() changes what it shows. Copy it to
// keep a state.
const DlgImportSeams& DlgImportSeamsGet() noexcept
{
    return tSeams;
}

// Appends the source's tasks to the open course. With bUpdate the existing tasks are first updated
// from the source, the tasks the source then holds are appended, and the cross-walks are brought
// up to date last. The function opens no undo step and reports no result, so callers see to both
// themselves.
void lumtrakMenuImportTasksListEx(QLXString tPath, bool bUpdate)
{
    const TCHAR* pLocation = TEXT("lumtrak:menuImportTasksListEx()");
    LUMNavCourse* pNode = OpenNode(pLocation);
    LUMTRAKCourse* pOpen = pNode->Course();
    // Whoever calls: changes to a protected list could not be kept.
    if (pOpen->IsTaskListWriteProtected()) {
        pQLXApp->Error(TEXT("Task List is Write-Protected"));
        return;
    }
    QLXProgressTitle(TEXT("Import Tasks: %s"), tPath.c_str());
    ProgressLevel progress;
    PaneOff pane;
    {
        // The block ends the source's life before the pane comes back on and the list is sorted.
        auto pSource = SourceLoad(tPath);
        LUMTRAKCourse& rSource = *pSource;
        // This refusal does not return: the pane, the sorting and the progress below are still
        // dealt with. It holds for an update as well.
        if (!pOpen->vTasks.empty() && rSource.IsTaskListWriteProtected()) {
            pQLXApp->Error(TEXT("Unable to merge write-protected task list with existing task list"));
        } else {
            // Gets here only when the open course had no tasks, so the protection taken over from
            // the source covers nothing but imported rows.
            if (rSource.IsTaskListWriteProtected())
                ProtectTaskList(pNode);
            bool bRecursive = false;
            size_t iOld = 0;
            if (bUpdate) {
                DlgTaskListCompare compare;
                // Any answer but 1 means a non-recursive update; it does not cancel the import.
                bRecursive = compare.Run() == 1;
                pOpen->UpdateTaskList(&rSource, bRecursive);
                if (pDlgLUMTRAK != nullptr)
                    pDlgLUMTRAK->RefreshTask();
                // Taken after the update and before the appending, so it is the index of the first
                // appended task. If the course has 40 tasks at this point and 5 are appended, iOld
                // is 40 and the new ones are 40 to 44.
                iOld = pOpen->vTasks.size();
            }
            // Counted after UpdateTaskList(), which gets the source by non-const pointer and may
            // change its list.
            const int n = static_cast<int>(rSource.vTasks.size());
            // A list that begins with a heading or a task goes below the
            // node the tree shows selected (the pane is off meanwhile).
            ImportedFollow();
            for (int i = 0; i < n; i++) {
                QLXProgress(i, n, TEXT(""));
                pNode->Import(TaskFor(*pOpen, rSource.vTasks[static_cast<size_t>(i)]->d));
                ImportedFollow();
            }
            if (HasExtraFeatures(rSource)) {
                // The tasks are in: their progress window goes before the
                // question, not left full and empty over the tree.
                progress.Done();
                DlgFeatures features(&rSource);
                // Until the chooser has its controls, nothing extra is chosen.
                if (tSeams.pFeaturesRun != nullptr && tSeams.pFeaturesRun(features)) {
                    // The appended tasks get their numbers before the chosen features are carried
                    // out. The sorting at the end numbers them again.
                    pNode->AssignTaskNumbers();
                    if (tSeams.pFeaturesExecute != nullptr)
                        tSeams.pFeaturesExecute(features);
                }
            }
            if (bUpdate) {
                // Waits until the tasks and any chosen features are in, and needs iOld to tell the
                // appended tasks from the earlier ones.
                pOpen->UpdateTaskListCrossWalks(iOld, bRecursive);
                QLXProgressDone();
                if (pDlgLUMTRAK != nullptr)
                    pDlgLUMTRAK->RefreshTask();
            }
        }
    }
    // Switched on by hand, ahead of the sorting, and not left to the end of the function.
    pane.On();
    TasksTreeOrderKeep(pNode);
    // Can be the second call, as the question about extra features ends the progress early; Done()
    // has to allow for that.
    progress.Done();
}

// For callers that already have a path: no dialog and no undo step, which CourseFileCommand()
// supplies for its own calls.
void menuImportCurrsListEx(QLXString tPath)
{
    CurrElemsFrom(tPath);
}

// Turns the tasks of a file into curriculum elements of the open course, then has an identity
// cross-walk made for them.
void menuImportTaskListAsFrameworkEx(QLXString tPath)
{
    LUMNavCourse* pNode = OpenNode(TEXT("menuImportTaskListAsFrameworkEx()"));
    LUMTRAKCourse* pOpen = pNode->Course();
    PaneOff pane;
    auto pSource = SourceLoad(tPath);
    // Has to run before the loop, which asks the source about children.
    pSource->AssignParentsTask();
    // The index of the first element added below: with 12 elements already there it is 12, and the
    // identity cross-walk starts from that one, leaving the earlier elements out.
    const size_t iFirst = pOpen->vCurrElems.size();
    for (LUMTRAKTask* pTask : pSource->vTasks) {
        // Only tasks and childless, unmarked headings take cross-walk values.
        bool bCrossRefable = !pTask->IsCategory();
        // A category stays false and a plain task stays true. A heading is true only if it lacks
        // the NoChildren() mark and has no children in the source; a heading with tasks below it
        // gives false.
        if (bCrossRefable && pTask->IsHeading())
            bCrossRefable = !pTask->NoChildren() && !pSource->TaskHasChildren(pTask);
        // The constructor takes the task itself, so the stored id is put in afterwards, still
        // ahead of Import().
        auto* pElem = new LUMTRAKCurrElem(*pOpen, pOpen->NextRecordId(), *pTask, bCrossRefable);
        pElem->d.uRecordId = StoredIdNext(*pOpen);
        pElem->CurrRefInit(*pOpen);
        pNode->Import(pElem);
        ImportedFollow();
    }
    // Needs all the new elements in place, so it follows the loop.
    pOpen->CreateIdentityCrossWalk(iFirst);
    pNode->AssignTaskNumbers();
}

void menuImportTasksFile(QLXMenuItem*)
{
    const TCHAR* pLocation = TEXT("lumtrakm:menuImportTasksFile()");
    // Tested before the undo step is made and before the user is asked for a file.
    if (OpenNode(pLocation)->Course()->IsTaskListWriteProtected()) {
        pQLXApp->Error(TEXT("Task List is Write-Protected"));
        return;
    }
    UndoStep step(TEXT("Import Task List from File"));
    {
        FolderScope folder(FolderPath(Folder::TaskList));
        const QLXString tPath = GetOpenFileNameImport(Owner(), TEXT(""), TEXT("Select Task List File to Import"));
        if (!tPath.empty()) {
            // A name without an extension can give null here; it becomes an empty string and ends
            // in the unknown-type message. The comparison ignores letter case, so "CSV" and "csv"
            // are the same.
            const TCHAR* pExtension = QLXWinFile::Extension(tPath.c_str());
            const QLXString tExtension = pExtension != nullptr ? pExtension : TEXT("");
            auto is = [&](const TCHAR* p) { return lstrcmpi(tExtension.c_str(), p) == 0; };
            // the readers live above the shell; the program installs both
            auto read = [&](bool (*pRead)(const TCHAR*), const TCHAR* pSeam) {
                if (pRead == nullptr)
                    throw new QLXFatalError(pLocation, TEXT("%s==NULL"), pSeam);
                // Changing() goes first because the reader may alter the course before it gives
                // up. Imported() follows only if it returns true.
                step.Changing();
                if (pRead(tPath.c_str()))
                    step.Imported();
            };
            if (is(TEXT("csv")) || is(TEXT("txt"))) {
                read(tSeams.pTasksFileCSV, TEXT("pTasksFileCSV"));
            } else if (is(TEXT("lum"))) {
                if (lumtrakFileIsCourse(tPath.c_str())) {
                    // This path does not use the reader lambda, so it tells the step itself.
                    step.Imported();
                    lumtrakMenuImportTasksListEx(tPath, false);
                } else {
                    pQLXApp->Error(TEXT("File does not appear to be a course: '%s'"), tPath.c_str());
                }
            } else if (is(TEXT("xls"))) {
                read(tSeams.pTasksFileXLS, TEXT("pTasksFileXLS"));
            } else {
                pQLXApp->Error(TEXT("Unknown File Type: '%s'"), tExtension.c_str());
            }
        }
    }
    // Also reached after a cancelled dialog or an unknown file type, when the step has been told
    // of nothing.
    if (step.Finish() && pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->ItemReselect();
}

void menuImportTasksList(QLXMenuItem*)
{
    CourseFileCommand(Kind::TasksList);
}

void menuImportTasksFromFramework(QLXMenuItem*)
{
    CourseFileCommand(Kind::TasksFromFramework);
}

void menuImportCurrsList(QLXMenuItem*)
{
    CourseFileCommand(Kind::CurrsList);
}

void menuImportWorkKeys(QLXMenuItem*)
{
    // Shares the importer of menuImportCurrsList(); the table row gives it the "Work Keys" folder.
    CourseFileCommand(Kind::WorkKeys);
}

void menuImportCurrCrossWalkList(QLXMenuItem*)
{
    CourseFileCommand(Kind::CurrCrossWalk);
}

void menuImportGridCrossWalkList(QLXMenuItem*)
{
    CourseFileCommand(Kind::GridCrossWalk);
}

void menuImportSegList(QLXMenuItem*)
{
    CourseFileCommand(Kind::Segs);
}

void menuImportTrainingPlansList(QLXMenuItem*)
{
    // Kind::Trains is 7, the last row of kFileCommands.
    CourseFileCommand(Kind::Trains);
}

// Makes no undo step and no write-protect check of its own; it hands the command over to the
// installed function.
void menuImportTasksWebUpdate(QLXMenuItem*)
{
    // the web commands live above the shell; the programs install them
    if (tSeams.pTasksWeb == nullptr)
        throw new QLXFatalError(TEXT("menuImportTasksWebUpdate()"), TEXT("%s==NULL"), TEXT("pTasksWeb"));
    tSeams.pTasksWeb(true, TEXT("Import Tasks from Internet as Update"));
}
