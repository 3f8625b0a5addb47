// Where a new or imported element goes (the category and heading at or above
// the selected node, one pair per element family) and the main window's
// closing step with the teacher edition's file-location prompt.
#include "shell/mainwindow/DlgLUMTRAK.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavItem.h"
#include "shell/mainwindow/DlgFileLocation.h"

// Each lookup names itself, then the two messages: nothing selected, and
// nothing of its kind at or above the selection ("%s": the node's label).
#define DLG_LOOKUP(method, accessor, type, none, implied)                                         \
    type* DlgLUMTRAK::method()                                                                     \
    {                                                                                              \
        const TCHAR* pLocation = TEXT("DlgLUMTRAK::") TEXT(#method) TEXT("()");                    \
        if (pSelectedItem == nullptr)                                                              \
            throw new QLXFatalError(pLocation, TEXT("%s"), none);                                  \
        if (type* p = pSelectedItem->accessor())                                                   \
            return p;                                                                              \
        throw new QLXFatalError(pLocation, implied, pSelectedItem->Label());                      \
    }

// Each method defined here hands back a node or throws, so callers need no null test. The heading
// messages print the label of the selected node; the category messages have no place for it, so
// the label passed along goes unused.
DLG_LOOKUP(CurrentCategory, TaskCategory, LUMNavTaskCategory, TEXT("No Item Selected"), TEXT("No category selection implied"))
DLG_LOOKUP(CurrentHeading, TaskHeading, LUMNavTaskHeading, TEXT("No item selected"), TEXT("No heading selection implied: %s"))
DLG_LOOKUP(CurrentCategoryCurr, CurrCategory, LUMNavCurrCategory, TEXT("No Item Selected"), TEXT("No category selection implied"))
DLG_LOOKUP(CurrentHeadingCurr, CurrHeading, LUMNavCurrHeading, TEXT("No item selected"), TEXT("No heading selection implied: %s"))
DLG_LOOKUP(CurrentCategoryAsgn, AsgnCategory, LUMNavAsgnCategory, TEXT("No assignment Item Selected"),
           TEXT("No assignment category selection implied"))
DLG_LOOKUP(CurrentHeadingAsgn, AsgnHeading, LUMNavAsgnHeading, TEXT("No assignment item selected"),
           TEXT("No assignment heading selection implied: %s"))
DLG_LOOKUP(CurrentCategoryGap, GapCategory, LUMNavGapCategory, TEXT("No Item Selected"), TEXT("No category selection implied"))
DLG_LOOKUP(CurrentHeadingGap, GapHeading, LUMNavGapHeading, TEXT("No item selected"), TEXT("No heading selection implied: %s"))
DLG_LOOKUP(CurrentCategoryGrid, GridCategory, LUMNavGridCategory, TEXT("No Item Selected"), TEXT("No category selection implied"))
DLG_LOOKUP(CurrentHeadingGrid, GridHeading, LUMNavGridHeading, TEXT("No item selected"), TEXT("No heading selection implied: %s"))
DLG_LOOKUP(CurrentCategoryArtic, ArticCategory, LUMNavArticCategory, TEXT("No Item Selected"), TEXT("No category selection implied"))
DLG_LOOKUP(CurrentHeadingArtic, ArticHeading, LUMNavArticHeading, TEXT("No item selected"), TEXT("No heading selection implied: %s"))
#undef DLG_LOOKUP

namespace {

// The folder part of a path (drive and directory), ending in a separator.
QLXString FolderOf(const QLXString& tPath)
{
    QLXString tDrive, tFolder, tName, tExtension;
    QLXWinFile::SplitPath(tPath.c_str(), tDrive, tFolder, tName, tExtension);
    return tDrive + tFolder;
}

} // namespace

// Offers to move a course file that lies outside the course folder, then closes the window.
// closeAfter is built before the first test, so each return below, and an exception passing
// through, runs its destructor and posts WM_CLOSE. The message is posted and not sent, so it is
// handled only after this method has finished its work.
void DlgLUMTRAK::CheckExit(LUMTRAKCourse* pCourse)
{
    // The window closes whatever happens while the file is looked after.
    struct CloseAfter {
        HWND hWnd;
        ~CloseAfter() { ::PostMessage(hWnd, WM_CLOSE, 0, 0); }
    } closeAfter{WindowHandle()};
    if (LUMNavWarehouse() || pCourse == nullptr || pLUMTRAKConfiguration == nullptr)
        return;
    // The course folder as a folder, whether or not the setting ends in a separator.
    QLXString tCourses = lumtrakPathToFiles();
    if (!QLXWinFile::EndsWithSeparator(tCourses.c_str()))
        tCourses += TEXT("\\");
    const QLXString tFile = pCourse->PathName();
    // Only the folder counts, and case does not: with the setting C:\Courses, a file
    // c:\courses\Bio.dat brings no prompt. A file in a subfolder does, unless an earlier answer
    // switched the prompt off.
    if (_wcsicmp(FolderOf(tCourses).c_str(), FolderOf(tFile).c_str()) == 0 ||
        pLUMTRAKConfiguration->bDontShowMoveDialog != 0)
        return;
    DlgFileLocation dlg(this);
    const INT_PTR iChoice = dlg.Run();
    // Closed without a choice: the file stays, nothing is kept, nothing more is asked.
    if (dlg.Cancelled())
        return;
    // 0 leaves the file, 1 moves it to the course folder, 2 to a folder under the task list path.
    // Another value moves nothing but still reaches the DontShowAgain test below.
    switch (iChoice) {
    case 0:
        pQLXApp->Debug(TEXT("%s"), TEXT("LeavInCurrentLocation"));
        break;
    case 1:
        CheckExitMove(lumtrakPathToFiles(), tFile.c_str());
        break;
    case 2: {
        const QLXString tTaskLists =
            QLXWinFile::PathSplice(lumtrakPathToTaskList(), TEXT("Additional Task Lists (Standard)"));
        lumtrakCreateFolderLenient(tTaskLists);
        CheckExitMove(tTaskLists.c_str(), tFile.c_str());
        break;
    }
    default:
        break;
    }
    // Kept whatever became of the file: CheckExitMove returns normally when the user declines or
    // the move fails with a QLXError, so the setting is still written.
    if (dlg.DontShowAgain()) {
        pLUMTRAKConfiguration->bDontShowMoveDialog = 1;
        pLUMTRAKConfiguration->Write();
    }
}

// Puts the source's file name behind the destination folder and moves the file there, after a
// check for identical paths and one for an existing file. The destination comes before the source,
// in the parameters as in the messages. A failed move shows as a message and not as a result, so
// the caller cannot tell whether the file moved.
void DlgLUMTRAK::CheckExitMove(const wchar_t* pDestinationFolder, const wchar_t* pSourceFile)
{
    QLXString tDrive, tFolder, tName, tExtension;
    QLXWinFile::SplitPath(pDestinationFolder, tDrive, tFolder, tName, tExtension);
    // All four parts are joined again, since a folder without a closing separator has its last
    // part split off as name and extension: D:\Lists.old gives the name Lists and the extension
    // .old. The next split overwrites the parts, so the result is kept in tTo first.
    const QLXString tTo = tDrive + tFolder + tName + tExtension;
    QLXWinFile::SplitPath(pSourceFile, tDrive, tFolder, tName, tExtension);
    const QLXString tDestination = QLXWinFile::PathSplice(tTo, tName.c_str()) + tExtension;
    const QLXString tSource = tDrive + tFolder + tName + tExtension;

    // This test must come before the next one: for equal paths the source itself would be found as
    // the duplicate and, after a yes, deleted.
    if (_wcsicmp(tDestination.c_str(), tSource.c_str()) == 0) {
        pQLXApp->Error(TEXT("Destination File Name is Identical to Source File Name: '%s' <- '%s'"),
                       tDestination.c_str(), tSource.c_str());
        return;
    }
    if (QLXWinFile::Exists(tDestination.c_str())) {
        // Lone carriage returns break the lines, as the box has always shown them.
        QLXString tText = TEXT("A duplicate file already exists.  Are you sure\r"
                               "that you want to overwrite the following file\r"
                               "and all of the assessments that it may contain?\r\r    ");
        tText += tDestination;
        tText += TEXT("\r");
        // No is the default button, and an answer other than yes leaves both files as they are.
        if (QLXMessageBox(WindowHandle(), tText.c_str(), TEXT("LUMTRAK: Confirm File Overwrite"),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
        QLXWinFile::Delete(tDestination.c_str());
    }
    try {
        QLXWinFile::Move(tDestination.c_str(), tSource.c_str());
    } catch (QLXError* pError) {
        // The error ends here, logged and shown, so that the closing step goes on.
        QLXErrorLogQuiet(pError);
        pQLXApp->Error(TEXT("Error Encountered Attempting to Move File: '%s' <- '%s'"), tDestination.c_str(),
                       tSource.c_str());
        return;
    }
    pQLXApp->Info(TEXT("File Has Been Successfully Moved: '%s' <- '%s'"), tDestination.c_str(), tSource.c_str());
}
