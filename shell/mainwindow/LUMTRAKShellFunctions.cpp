/*
 * Carries out the shell's file-open and import commands: a path is chosen, tested as a course, or
 * its students and assignments go into the selected course. Both choosers fill an OPENFILENAME and
 * pass it to OpenDialog, which owns the path buffer and puts the current folder back. The two
 * imports need LUMNavCourse::pLastSelected to add to or refresh. Pane mode changes go through
 * PaneModeSet, which LUMTRAKSelectSuspended brackets so that an error also restores the mode.
 */
#include "shell/mainwindow/LUMTRAKShellFunctions.h"

#include <cstring>
#include <cwctype>
#include <memory>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "framework/files/QLXWinFileDialog.h"
#include "framework/ui/QLXLogErr.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavLoc.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

namespace {

// A single null parts the entries and a double null ends the list: the last \0 written here plus
// the literal's own terminator. Without the written one the dialog would read on past the text.
const TCHAR kFilterLUM[] = TEXT("LUM files {*.lum}\0*.lum\0All files {*.*}\0*.*\0");
const TCHAR kFilterImport[] = TEXT("CSV files {*.csv}\0*.csv\0LUM files {*.lum}\0*.lum\0TXT files {*.txt}\0*.txt\0")
    TEXT("XLS files {*.xls}\0*.xls\0All files {*.*}\0*.*\0");

QLXString FolderGet(const TCHAR* pLocation)
{
    TCHAR a[MAX_PATH + 1];
    const DWORD n = ::GetCurrentDirectory(static_cast<DWORD>(QLXCount(a)), a);
    // Success gives the length without the terminator, at most 260 here. A buffer too small gives
    // the size needed instead, so 261 or more means the array holds no path.
    if (n == 0 || n >= QLXCount(a)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to get current directory: %d"), e.Int());
    }
    return QLXString(a, n);
}

void FolderSet(const TCHAR* pLocation, const QLXString& tFolder)
{
    if (!::SetCurrentDirectory(tFolder.c_str())) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to set current directory: %d"), e.Int());
    }
}

// The open dialog with a file buffer of iBuffer characters; the current
// folder is the same afterwards, whatever the user browsed to.
QLXString OpenDialog(const TCHAR* pLocation, OPENFILENAME& ofn, const TCHAR* pInitial, size_t iBuffer)
{
    const QLXString tFolder = FolderGet(pLocation);
    std::vector<TCHAR> vFile(iBuffer, 0);
    // At most iBuffer - 1 characters go into the zeroed buffer, so a terminator follows: with 260,
    // a longer initial name is cut at 259.
    if (pInitial != nullptr)
        std::memcpy(vFile.data(), pInitial, _tcsnlen(pInitial, iBuffer - 1) * sizeof(TCHAR));
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFile = vFile.data();
    ofn.nMaxFile = static_cast<DWORD>(iBuffer);
    const BOOL bChosen = QLXWinFileOpenDialog(&ofn);
    // Done after a cancel too, since browsing alone can move the current folder. If it fails, the
    // error goes out and the chosen path is lost.
    FolderSet(pLocation, tFolder);
    vFile[iBuffer - 1] = 0;
    return bChosen ? QLXString(vFile.data()) : QLXString();
}

} // namespace

QLXString lumtrakGetOpenFileNameLUM(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle,
                                    const TCHAR* pInitialFolder)
{
    OPENFILENAME ofn;
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.hwndOwner = hOwner;
    ofn.hInstance = pQLXApp != nullptr ? pQLXApp->Instance() : ::GetModuleHandle(nullptr);
    ofn.lpstrFilter = kFilterLUM;
    ofn.lpstrTitle = pTitle;
    ofn.lpstrInitialDir = pInitialFolder;
    ofn.lpstrDefExt = TEXT("lum");
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_LONGNAMES | OFN_HIDEREADONLY;
    return OpenDialog(TEXT("lumtrak:GetOpenFileNameLUM()"), ofn, pInitial, 260);
}

QLXString GetOpenFileNameImport(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle)
{
    OPENFILENAME ofn;
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.hwndOwner = hOwner;
    ofn.lpstrFilter = kFilterImport;
    ofn.nFilterIndex = 1;
    ofn.lpstrTitle = pTitle;
    // The folder the command made current, not the one the dialog used last.
    const QLXString tFolder = QLXWinFile::CurrentDirectoryGet();
    // The structure only borrows this text, so tFolder has to live until OpenDialog returns.
    ofn.lpstrInitialDir = tFolder.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    QLXString tPath = OpenDialog(TEXT("GetOpenFileNameImport()"), ofn, pInitial, 520);
    if (!tPath.empty() && !QLXWinFile::Exists(tPath.c_str()))
        tPath.clear();
    return tPath;
}

bool lumtrakIsNineDigitId(const TCHAR* pText) noexcept
{
    if (pText == nullptr)
        return false;
    size_t n = 0;
    // The count is tested before the character, so a tenth character gives false at n == 9 and a
    // long text is not read to its end. "12345678" stops at its terminator with n == 8 and fails
    // the last test.
    for (; pText[n] != 0; ++n)
        if (n >= 9 || pText[n] < TEXT('0') || pText[n] > TEXT('9'))
            return false;
    return n == 9;
}

bool lumtrakFileIsCourse(const TCHAR* pPath)
{
    // The loader reports a file it could not read with the system's code,
    // and bytes that are no course without one.
    bool bRead = true;
    try {
        auto pCourse = std::make_unique<LUMTRAKCourse>(pPath);
        pCourse->ShowProgressSet(false);
        pCourse->Load(true, true);
        // The course was loaded only as a test and is destroyed on return; a caller that wants it
        // loads it again.
        return true;
    } catch (QLXError* pError) {
        // A QLXFatalError with code 0 leaves bRead true and gives "Invalid File Format"; one with
        // code 5, or an error of another class, gives "Error Reading File".
        bRead = dynamic_cast<QLXFatalError*>(pError) != nullptr && pError->Code() == 0;
        QLXErrorLogQuiet(pError);
    } catch (...) {
        bRead = false;
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("lumtrakFileIsCourse()"), TEXT("Uncaught exception")));
    }
    if (bRead)
        pQLXApp->Error(TEXT("Invalid File Format: %s"), pPath);
    else
        pQLXApp->Error(TEXT("Error Reading File: %s"), pPath);
    return false;
}

bool lumtrakImportStudentRecords(const LUMTRAKStudentImportRecord& rRecord)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const QLXDate dtToday = QLXDate::Today();
    // The length is bounded by the array, so an id that fills all ten places without a terminator
    // is not read beyond them.
    std::wstring tId(rRecord.tId, wcsnlen(rRecord.tId, QLXCount(rRecord.tId)));
    std::wstring tName(rRecord.tName, wcsnlen(rRecord.tName, QLXCount(rRecord.tName)));
    if (LUMTRAKStudent* pOld = pCourse->FindStudent(tId.c_str())) {
        QLXLogErr(TEXT("%s, %s : Student with Id Already Exists in Course, Imported Student Ignored"), tId.c_str(),
                  tName.c_str());
        // The date only moves forward: a student stamped later than today keeps its stamp.
        if (pOld->d.dtLastImported < dtToday.Value())
            pOld->d.dtLastImported = dtToday.Value();
        return false;
    }
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr)
        throw new QLXFatalError(TEXT("lumtrak:ImportStudentRecords()"), TEXT("pLUMNavCourse==NULL"));
    LUMTRAKStudent::Data d;
    std::memset(&d, 0, sizeof(d));
    d.tName.Set(tName);
    d.tId.Set(tId);
    d.dtEntry = rRecord.dtEntry.Value();
    d.dtExit = rRecord.dtExit.Value();
    d.dtLastImported = dtToday.Value();
    // With 41 stored, the student gets 41 and the course keeps 42. The number is spent even when a
    // step below throws, so gaps can occur.
    d.uRecordId = pCourse->hdr.Course.uNextRecordId++;
    auto* pStudent = new LUMTRAKStudent(*pCourse, d, nullptr, 0);
    // The student belongs to this function until Add, so a throw during set-up deletes it here.
    // Add stays outside the try, so the handler never deletes a student already handed to the
    // node.
    try {
        pStudent->AssessInit(*pCourse);
        pStudent->GradesInit(*pCourse);
    } catch (...) {
        delete pStudent;
        throw;
    }
    pNode->Add(pStudent);
    return true;
}

namespace {

// A change of pane mode reaches the shown pane's own object on both sides.
void PaneModeSet(int iMode)
{
    // An unchanged mode leaves the pane alone, which makes nested scopes cheap: the inner one
    // saves pmEdit and puts pmEdit back, and only the outer one restores the user's mode.
    if (pDlgLUMTRAK == nullptr || pDlgLUMTRAK->SelectSuspended() == iMode)
        return;
    const bool bShown = !pDlgLUMTRAK->CurrentSelection().IsNone();
    if (bShown)
        pDlgLUMTRAK->EnableCurrent(false);
    pDlgLUMTRAK->SelectSuspendedSet(iMode);
    if (bShown)
        pDlgLUMTRAK->EnableCurrent(true);
}

} // namespace

int lumtrakSelectSuspendSave() noexcept
{
    return pDlgLUMTRAK != nullptr ? pDlgLUMTRAK->SelectSuspended() : 0;
}

void lumtrakSelectSuspend()
{
    PaneModeSet(pmEdit);
}

// The mode is saved in the initialiser, before the body changes it; the other way round, pmEdit
// would be saved and the user's mode lost.
LUMTRAKSelectSuspended::LUMTRAKSelectSuspended() : iSaved(lumtrakSelectSuspendSave())
{
    lumtrakSelectSuspend();
}

LUMTRAKSelectSuspended::~LUMTRAKSelectSuspended()
{
    // This also runs while an import's error unwinds, where a second error leaving the destructor
    // would end the program.
    QLXRunLogged(TEXT("LUMTRAKSelectSuspended::~LUMTRAKSelectSuspended()"), [&] { PaneModeSet(iSaved); });
}

void lumtrakImportAssignmentsCourse(LUMTRAKCourse* pSource)
{
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr || pSource == nullptr)
        throw new QLXFatalError(TEXT("lumtrak:ImportAssignmentsCourse()"), TEXT("pLUMNavCourse==NULL"));
    LUMTRAKCourse* pCourse = pNode->Course();
    // The selection is found again by its place: the assignment list is
    // rebuilt, and a node in it with it.
    bool bRemembered = false;
    LUMNavLoc tRemembered;
    if (pDlgLUMTRAK != nullptr && !pDlgLUMTRAK->CurrentSelection().IsNone()) {
        // A selection that cannot give its place does not stop the import; the course node is
        // selected at the end instead.
        try {
            tRemembered = pDlgLUMTRAK->CurrentSelection().NavLoc();
            bRemembered = true;
        } catch (QLXError* pError) {
            QLXErrorLogQuiet(pError);
        }
    }
    // Pane mode 1 while the lists are rebuilt; the remembered node is
    // selected again under the mode the user had.
    auto pSuspended = std::make_unique<LUMTRAKSelectSuspended>();
    try {
        pSource->ShowProgressSet(false);
        pSource->Load(true, true);
        pCourse->MergeAsgnElems(*pSource);
        pNode->RefreshAsgn();
        // The question comes only when the source has a cross-walk and the open course has tasks.
        // The assignments merged above stay whatever the outcome here.
        if (pSource->IsAsgnCrossWalkEmpty(false)) {
            pQLXApp->Error(TEXT("The Source Course Assignment Cross Walk is Empty"));
        } else if (pCourse->vTasks.empty()) {
            pQLXApp->Error(TEXT("Import the Assignment Cross-Walk From the Same Course After Creating or Importing a ")
                               TEXT("Task List"));
        } else if (pQLXApp->AreYouSure(
                       TEXT("The Source Course Contains an Assignment Cross-Walk, Would You Like to Import It?"))) {
            pCourse->MergeAsgnCrossWalk(*pSource);
            pNode->RefreshRule();
            lumtrak7ApplyRules(pNode);
        }
    } catch (...) {
        // Prune runs on both ways out once loading has begun, and pSource is not deleted here. On
        // this way pSuspended is still held, so unwinding restores the pane mode.
        pSource->Prune();
        throw;
    }
    pSource->Prune();
    pSuspended.reset();
    if (pDlgLUMTRAK == nullptr)
        return;
    // The place is looked up under pNode only now, after the rebuild; when it yields no item, the
    // course node is selected.
    LUMNavItem* pSelect = bRemembered ? tRemembered.ItemPtr(pNode).Item() : nullptr;
    pDlgLUMTRAK->ItemSelect(pSelect != nullptr ? pSelect : pNode);
}
