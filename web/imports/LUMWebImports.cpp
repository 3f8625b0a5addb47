/*
 * Runs the Import menu's web commands: each shows a browser page, takes the course file the user
 * picks and hands its temporary copy to an import operation. The menu functions supply undo text,
 * page, title and callback, while WebImport holds the common sequence and lifetimes.
 * LUMWebImportsInstall registers them with the main window's command table. Nothing here catches
 * exceptions, so a failure unwinds through WebImport to its caller.
 */
#include "web/imports/LUMWebImports.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKProductHost.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgImportSteps.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgPageRefresh.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/LUMTRAKShellFunctions.h"
#include "web/imports/QLXFileDownload.h"

using namespace dlgimport;

// The header's extern declaration gives this const pointer external linkage. The adjacent literals
// are joined when compiling, so LUMTRAK_PRODUCT_HOST must be a string literal.
const TCHAR* const kLUMWebServerBase = TEXT("http://") TEXT(LUMTRAK_PRODUCT_HOST);

namespace {

// Both paths start with a slash because the server base ends without one.
const TCHAR* const kTaskLists = TEXT("/tasklistsmi.htm");
const TCHAR* const kFrameworks = TEXT("/frameworksmi.htm");

// The temporary file goes on every way out of the import.
class TempFile {
public:
    explicit TempFile(QLXFileDownload& rView) noexcept : r(rView) {}
    ~TempFile() { r.TempFileDelete(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

private:
    // Borrowed, not owned: the guard must be declared after the view so that it is destroyed
    // first.
    QLXFileDownload& r;
};

// One web import: the snapshot first, then the page; fImport runs on the
// downloaded course file and notes in the step what it changed.  The
// browser window and the temporary file go on every way out; an error is
// shown once by the menu, after the snapshot was pushed when the course
// had begun to change.
template <class F>
void WebImport(const TCHAR* pUndo, const TCHAR* pPage, const TCHAR* pTitle, F&& fImport)
{
    UndoStep step(pUndo);
    {
        auto pView = std::make_unique<QLXFileDownload>(LUMWebPageURL(pPage).c_str(), nullptr, pTitle);
        const QLXString tPicked = pView->Execute();
        TempFile temp(*pView);
        // A cancelled pick skips the download, and a file that fails its check skips the import.
        // fImport must be finished with the file when it returns, since the guard deletes it at
        // the end of this block.
        if (!tPicked.empty() && pView->Download())
            fImport(step, pView->TempFileName());
    }
    if (step.Finish() && DlgMainSelection() != nullptr)
        DlgMainSelection()->ItemReselect();
}

} // namespace

QLXString LUMWebPageURL(const TCHAR* pPage)
{
    // A setting of "X" with "/tasklistsmi.htm" gives "X/tasklistsmi.htm"; a setting of "X/" would
    // give two slashes.
    QLXString t = pLUMTRAKConfiguration != nullptr && pLUMTRAKConfiguration->tPathToInternet[0] != 0
                      ? QLXString(pLUMTRAKConfiguration->tPathToInternet)
                      : QLXString(kLUMWebServerBase);
    t += pPage;
    return t;
}

void menuImportTasksWeb(bool bUpdate, const TCHAR* pUndoDescription)
{
    WebImport(pUndoDescription, kTaskLists, TEXT("Select Task List to Import"),
              [bUpdate](UndoStep& rStep, const QLXString& tPath) {
                  // Changing comes before the operation and Imported after it, so an exception
                  // from the operation leaves Imported uncalled.
                  rStep.Changing();
                  lumtrakMenuImportTasksListEx(tPath, bUpdate);
                  rStep.Imported();
              });
}

void menuImportCurrsWeb(QLXMenuItem*)
{
    WebImport(TEXT("Import Curriculum Framework from Internet"), kFrameworks,
              TEXT("Select Curriculum Framework to Import"), [](UndoStep& rStep, const QLXString& tPath) {
                  rStep.Changing();
                  menuImportCurrsListEx(tPath);
                  rStep.Imported();
              });
}

void menuImportTaskListAsFrameworkWeb(QLXMenuItem*)
{
    WebImport(TEXT("Import Task List from Internet as Framework"), kTaskLists,
              TEXT("Select Task List to Import as Framework"), [](UndoStep& rStep, const QLXString& tPath) {
                  rStep.Changing();
                  menuImportTaskListAsFrameworkEx(tPath);
                  rStep.Imported();
              });
}

void menuImportGapCrossWalkWeb(QLXMenuItem*)
{
    WebImport(TEXT("Import Gap Analysis from Internet"), kTaskLists, TEXT("Select Gap Analysis to Import"),
              [](UndoStep& rStep, const QLXString& tPath) {
                  // The tests come before any change: each early return leaves the course unmerged
                  // and Imported uncalled.
                  if (!lumtrakFileIsCourse(tPath.c_str()))
                      return;
                  PaneOff pane;
                  LUMNavCourse* pNode = OpenNode(TEXT("menuImportGapCrossWalkWeb()"));
                  auto pSource = SourceLoad(tPath);
                  if (pSource->IsGapRefEmpty(true)) {
                      pQLXApp->Error(TEXT("No gap analysis in file, or gap analysis references no tasks"));
                      return;
                  }
                  rStep.Imported();
                  pNode->Course()->MergeGapCrossWalk(*pSource, true);
                  if (DlgMainPageRefresh() != nullptr)
                      DlgMainPageRefresh()->RefreshGap();
              });
}

void LUMWebImportsInstall()
{
    DlgCommandSeamSet(DlgCommand::ImportTasksWeb, [](QLXMenuItem*) {
        menuImportTasksWeb(false, TEXT("Import Tasks from Internet"));
    });
    DlgCommandSeamSet(DlgCommand::ImportCurrsWeb, &menuImportCurrsWeb);
    DlgCommandSeamSet(DlgCommand::ImportTasksWebAsFramework, &menuImportTaskListAsFrameworkWeb);
    DlgCommandSeamSet(DlgCommand::ImportGapCrossWalkWeb, &menuImportGapCrossWalkWeb);
    // Read, change one field, write back: setting a fresh structure would drop the other seams.
    DlgImportSeams tSeams = DlgImportSeamsGet();
    tSeams.pTasksWeb = &menuImportTasksWeb;
    DlgImportSeamsSet(tSeams);
}
