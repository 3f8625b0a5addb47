// Courses to and from removable media and CD: the export dialog and copy,
// the import from a folder, the overwrite question they share, and the
// seams through which tests name a drive's free space.
#pragma once

#include <vector>

#include <windows.h>

#include <shellapi.h>

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgListView.h"
#include "nav/LUMNavSelection.h"

class LUMNavCourseList;
class LUMTRAKCourse;

// The course list the media commands work on: the main dialog's current
// course list (DlgCurrentCourseList).
LUMNavCourseList* DlgMediaCourseList(bool bRequired);

// Brackets a bulk operation on course files with the notifier's edit flag:
// Granted() is false when a running HotSync refused (the notifier has told
// the user); a granted flag is released when the gate goes, on every path.
class DlgMediaEditGate {
public:
    explicit DlgMediaEditGate(const TCHAR* pMessage);
    ~DlgMediaEditGate();
    DlgMediaEditGate(const DlgMediaEditGate&) = delete;
    DlgMediaEditGate& operator=(const DlgMediaEditGate&) = delete;
    bool Granted() const noexcept { return bGranted; }

private:
    bool bGranted = true;
    bool bHeld = false;
};

// Free bytes of a drive root such as "E:\"; false when they cannot be read.
using DlgMediaFreeSpaceFn = bool (*)(const TCHAR* pRoot, ULONGLONG* pFree);
// Installs the reader (null: the system's); returns the previous one.
DlgMediaFreeSpaceFn DlgMediaFreeSpaceSet(DlgMediaFreeSpaceFn pFn) noexcept;
// The shell copy of the CD export (null: the system's SHFileOperation);
// returns the previous one.
using DlgMediaShellCopyFn = int (*)(SHFILEOPSTRUCT* pOperation);
DlgMediaShellCopyFn DlgMediaShellCopySet(DlgMediaShellCopyFn pFn) noexcept;
// Tries of the course lock, tens of 100 ms each (15: 150 tries); returns the previous count.
int DlgMediaLockTriesSet(int iTens) noexcept;
int DlgMediaLockTries() noexcept;

class DlgExportList : public QLXDlgListView {
public:
    DlgExportList() : QLXDlgListView(40, 8) {}
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;
    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
};

// "Select Courses to Export": the courses of the current course list with
// check boxes; Value() holds the ticked ones in list order.
class DlgExport : public QLXDlg {
public:
    DlgExport();
    void Init() override;
    void InitFields() override;
    void ValueGet() override;
    const std::vector<LUMNavPtr>& Value() const noexcept { return vTicked; }
    DlgExportList* List() const noexcept { return pList; }

private:
    DlgExportList* pList = nullptr;
    std::vector<LUMNavPtr> vTicked;
};

// Every course of the list, in list order (the "New" placeholder left out).
std::vector<LUMNavPtr> DlgExportAll(LUMNavCourseList& rList);

// The menu commands and what they run.  The teacher edition's export takes
// every course of the current list (DlgExportAll), the data-warehouse
// edition's the ones ticked in "Select Courses to Export".
void menuExportFloppy();
void ExportFloppy(const std::vector<LUMNavPtr>& vCourses);
void menuImportFloppy();
// The current course list's course files and backups to the CD staging
// folder, then the shell's burn over the main window.
void menuBurnToCDROM();
// Yes to the overwrite question.
bool ConfirmCourseOverwrite(LUMTRAKCourse& rCourse);
