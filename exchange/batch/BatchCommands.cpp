/*
 * Starts a batch script from the main window. The menu command checks the globals it needs and
 * passes the settings and the current course list's folder to the runner. The runner refuses while
 * a course is open, asks for a script, then lets a BatchContext on its stack do the work.
 */
#include "exchange/batch/BatchCommands.h"

#include "exchange/batch/BatchContext.h"
#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXWin.h"
#include "model/LUMTRAKConfiguration.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "shell/mainwindow/DlgSelection.h"
#include "shell/mainwindow/DlgWindowFrame.h"

bool lumtrakBatchAllowed()
{
    if (LUMNavCourse::pLastSelected == nullptr)
        return true;
    QLXAppErrorBox(TEXT("Unable to Execute Script Becase Course Currently Open"));
    return false;
}

void lumtrakBatchEnd() noexcept {}

HWND lumtrakMainWindowHandle() noexcept
{
    return pLUMTRAKMainWindow != nullptr ? pLUMTRAKMainWindow->Handle() : nullptr;
}

void BatchScriptRun(LUMTRAKConfiguration& rSettings, const TCHAR* pFolder)
{
    if (!lumtrakBatchAllowed())
        return;
    const QLXString tScript =
        QLXWinFile::GetOpenFileNameTXT(lumtrakMainWindowHandle(), TEXT(""), TEXT("Select Batch Script File"));
    if (!tScript.empty()) {
        // The inner block ends the context before lumtrakBatchEnd runs; its destructor releases
        // the script's course and may wait for the status window.
        BatchContext context(tScript.c_str(), rSettings, pFolder, nullptr);
        context.Execute();
    }
    lumtrakBatchEnd();
}

void menuBatchExecute(QLXMenuItem*)
{
    static const TCHAR kLocation[] = TEXT("menuBatchExecute()");
    if (DlgMainSelection() == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pDlgLUMTRAK==NULL"));
    if (pLUMTRAKConfiguration == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMTRAKConfiguration==NULL"));
    LUMNavCourseList* pList = DlgMainSelection()->CurrentCourseList(true);
    // The temporary path lives until the call returns, and the context copies it.
    BatchScriptRun(*pLUMTRAKConfiguration, pList->Path().c_str());
}
