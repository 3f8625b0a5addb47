/*
 * Copies courses from the current course list to a folder the user picks, asking for another disk
 * when space runs out. menuExportFloppy decides which courses go, the whole list or the rows
 * ticked in DlgExport, and hands them to ExportFloppy, which loads a separate copy of a course
 * under its access lock and saves that copy to the target. Edit gates bracket the work from the
 * choice of courses to the last save. The free-space reader and the lock count are shared
 * variables whose setters return the old value, so a caller can put it back.
 */
#include "shell/mainwindow/DlgMedia.h"

#include <limits>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCourse.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavEdition.h"
#include "nav/LUMNavInstructor.h"
#include "nav/LUMNavMain.h"
#include "shell/services/LUMTRAKNotifierLink.h"
#include "shell/mainwindow/DlgCentre.h"

namespace {

// Multiplies in 64 bits because the first factor is widened before the others join: 512 bytes, 8
// sectors and 2,000,000 clusters make 8,192,000,000, too much for a DWORD. On failure *pFree is
// left as it was.
bool SystemFreeSpace(const TCHAR* pRoot, ULONGLONG* pFree)
{
    DWORD dwSectorsPerCluster = 0, dwBytesPerSector = 0, dwFreeClusters = 0, dwClusters = 0;
    if (!::GetDiskFreeSpace(pRoot, &dwSectorsPerCluster, &dwBytesPerSector, &dwFreeClusters, &dwClusters))
        return false;
    *pFree = static_cast<ULONGLONG>(dwBytesPerSector) * dwSectorsPerCluster * dwFreeClusters;
    return true;
}

// Not null at any time, since DlgMediaFreeSpaceSet turns null into the system reader; ExportFloppy
// calls it without a check.
DlgMediaFreeSpaceFn pFreeSpace = &SystemFreeSpace;
int iLockTries = 15;

HWND MainWindow()
{
    return pLUMNavMainWindow != nullptr ? pLUMNavMainWindow->Window() : nullptr;
}

int ErrorBox(UINT uType, const TCHAR* pFormat, const TCHAR* pArgument)
{
    return QLXApp::MessageBoxF(MainWindow(), uType, TEXT("LUMTRAK Error"), pFormat, pArgument);
}

// The 8-bit text of the last display request, valid until the next one.
char aExportLabel[1024];

// One course of the export loaded apart from its node, so that a course open
// in the main window keeps its records; freed when the object goes.
struct ExportCourse {
    explicit ExportCourse(const TCHAR* pPath) : course(pPath) { course.ShowProgressSet(false); }
    ~ExportCourse() { course.Prune(); }
    LUMTRAKCourse course;
};

// Deletes an existing target; false (after telling the user) when it stays.
bool TargetClear(const QLXString& tTarget)
{
    if (!QLXWinFile::Exists(tTarget.c_str()))
        return true;
    // Only toolkit errors are turned into a message and false; anything else thrown passes through
    // to the caller.
    try {
        QLXWinFile::Delete(tTarget.c_str());
        return true;
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
        pQLXApp->Error(TEXT("Unable to delete file from destination: %s"), tTarget.c_str());
        return false;
    }
}

} // namespace

LUMNavCourseList* DlgMediaCourseList(bool bRequired)
{
    return DlgCurrentCourseList(pDlgLUMTRAK != nullptr ? pDlgLUMTRAK->NavTree() : nullptr, bRequired);
}

DlgMediaEditGate::DlgMediaEditGate(const TCHAR* pMessage)
{
    // Without a notifier the defaults stay: granted but not held, so the work goes ahead and the
    // destructor releases nothing.
    if (pLUMTRAKNotification == nullptr)
        return;
    bGranted = pLUMTRAKNotification->QLXLUMTRAKEdit(true, pMessage);
    bHeld = bGranted;
}

DlgMediaEditGate::~DlgMediaEditGate()
{
    // A refused gate must not clear the flag, hence bHeld. The notifier is checked again because
    // it may have gone since the gate was made.
    if (bHeld && pLUMTRAKNotification != nullptr)
        pLUMTRAKNotification->QLXLUMTRAKEdit(false, nullptr);
}

DlgMediaFreeSpaceFn DlgMediaFreeSpaceSet(DlgMediaFreeSpaceFn pFn) noexcept
{
    DlgMediaFreeSpaceFn pOld = pFreeSpace;
    pFreeSpace = pFn != nullptr ? pFn : &SystemFreeSpace;
    return pOld;
}

int DlgMediaLockTriesSet(int iTens) noexcept
{
    const int iOld = iLockTries;
    iLockTries = iTens;
    return iOld;
}

int DlgMediaLockTries() noexcept
{
    return iLockTries;
}

// Writes up to 4096 characters into the first column's buffer, so the caller must provide that
// much. A row without a course shows as empty text.
TCHAR** DlgExportList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    auto* pNode = reinterpret_cast<LUMNavCourse*>(iData);
    QLXFormat(ppText[0], 4096, TEXT("%s"), pNode != nullptr ? pNode->Course()->hdr.Course.tId.Get().c_str() : L"");
    return ppText;
}

LRESULT DlgExportList::Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    // The list view may ask in wide or 8-bit form, and both are answered here from the node's
    // label; other notifications go to the base class.
    if (pHeader != nullptr && (pHeader->code == LVN_GETDISPINFOW || pHeader->code == LVN_GETDISPINFOA)) {
        *pHandled = true;
        if (pHeader->code == LVN_GETDISPINFOW) {
            auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(lParam);
            auto* pNode = reinterpret_cast<LUMNavCourse*>(pInfo->item.lParam);
            if ((pInfo->item.mask & LVIF_TEXT) != 0 && pNode != nullptr && pInfo->item.pszText != nullptr)
                lstrcpynW(pInfo->item.pszText, pNode->Label(), pInfo->item.cchTextMax);
        } else {
            auto* pInfo = reinterpret_cast<NMLVDISPINFOA*>(lParam);
            auto* pNode = reinterpret_cast<LUMNavCourse*>(pInfo->item.lParam);
            if ((pInfo->item.mask & LVIF_TEXT) != 0 && pNode != nullptr) {
                ::WideCharToMultiByte(CP_ACP, 0, pNode->Label(), -1, aExportLabel, sizeof(aExportLabel), nullptr,
                                      nullptr);
                // The control reads the text after this handler has returned, so the pointer must
                // lead to storage that outlives the call, which a local buffer would not.
                pInfo->item.pszText = aExportLabel;
            }
        }
        return 0;
    }
    return QLXDlgListView::Notify(hWnd, uMsg, wParam, lParam, pHandled);
}

DlgExport::DlgExport() : QLXDlg(TEXT("Select Courses to Export")) {}

void DlgExport::Init()
{
    pList = new DlgExportList();
    Add(0, 0, pList);
    // The end values 1 and 0 are what Run() gives back, and menuExportFloppy exports on anything
    // but 0.
    Add(10, 0, new QLXDlgButtonEnd(TEXT("Export Courses"), 1));
    Add(10, 18, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgExport::InitFields()
{
    QLXDlg::InitFields();
    pList->CheckBoxSet(true);
    pList->ColAppend(TEXT("Course"));
    LUMNavCourseList* pCourses = DlgMediaCourseList(true);
    for (LUMNavItem* p : pCourses->Children())
        if (p->NavPtr().eSelectionType == selLUMNavCourse)
            pList->ItemAppend(reinterpret_cast<LPARAM>(static_cast<LUMNavCourse*>(p->NavPtr())));
    pList->ColWidthSetMax(0);
    DlgCentreOnMainWindow(Handle());
}

void DlgExport::ValueGet()
{
    QLXDlg::ValueGet();
    // Starting from empty keeps a second call from adding the same courses again.
    vTicked.clear();
    LUMNavCourseList* pCourses = DlgMediaCourseList(true);
    // The outer loop follows the course list, not the rows, so the result is in list order however
    // the rows are arranged.
    for (LUMNavItem* p : pCourses->Children()) {
        const LUMNavPtr t = p->NavPtr();
        if (t.eSelectionType != selLUMNavCourse)
            continue;
        const auto iData = reinterpret_cast<LPARAM>(static_cast<LUMNavCourse*>(t));
        for (int i = 0; i < pList->ItemCount(); ++i)
            if (pList->Item(i) == iData) {
                if (pList->ItemChecked(i))
                    vTicked.push_back(t);
                break;
            }
    }
}

std::vector<LUMNavPtr> DlgExportAll(LUMNavCourseList& rList)
{
    std::vector<LUMNavPtr> v;
    for (LUMNavItem* p : rList.Children())
        if (p->NavPtr().eSelectionType == selLUMNavCourse)
            v.push_back(p->NavPtr());
    return v;
}

void menuExportFloppy()
{
    // The teacher edition exports its whole list; the data-warehouse edition
    // asks which courses.  The gate is released on every path.
    if (!LUMNavWarehouse()) {
        // This gate stays held while ExportFloppy takes its own, so grants and releases come in
        // nested pairs.
        DlgMediaEditGate gate(TEXT("Wait for HotSync to Finish Before Exporting"));
        if (gate.Granted())
            ExportFloppy(DlgExportAll(*DlgMediaCourseList(true)));
        return;
    }
    DlgMediaEditGate gate(TEXT("Wait for HotSync for Finish Before Exporting"));
    if (!gate.Granted())
        return;
    auto pDialog = std::make_unique<DlgExport>();
    if (pDialog->Run() != 0)
        ExportFloppy(pDialog->Value());
}

// Takes its own gate because it can be called directly, without the menu command around it.
// Entries that are not courses are skipped.
void ExportFloppy(const std::vector<LUMNavPtr>& vCourses)
{
    DlgMediaEditGate gate(TEXT("Wait for HotSync to Finish Before Exporting"));
    if (!gate.Granted())
        return;
    const QLXString tFolder =
        QLXWinFile::BrowseForDirectory(MainWindow(), true, TEXT("Select a Destination for the Course Data"), nullptr);
    if (tFolder.empty())
        return;
    QLXStatusTitle(TEXT("File Copy to %s ..."), tFolder.c_str());
    // The destructor closes the status display on a normal end, a cancel or an exception alike.
    struct StatusClose {
        ~StatusClose() { QLXStatusDone(); }
    } statusClose;
    // The first three characters are the drive root: "E:\Courses\" gives "E:\", the form the
    // free-space reader expects.
    const QLXString tRoot = tFolder.substr(0, 3);
    bool bCancel = false;
    // The index moves on only when a course is finished or skipped, which lets a failed write
    // repeat the same course from the top.
    for (size_t i = 0; i < vCourses.size() && !bCancel;) {
        if (vCourses[i].eSelectionType != selLUMNavCourse) {
            ++i;
            continue;
        }
        LUMNavCourse* pNode = vCourses[i];
        LUMTRAKCourse* pCourse = pNode->Course();
        const QLXString tSource = pCourse->PathName();
        ExportCourse tCopy(tSource.c_str());
        // The lock covers just the load. Once the records are in tCopy, the file is free again
        // while the user is asked about disks.
        if (!pCourse->LockAccessRetry(DlgMediaLockTries())) {
            pQLXApp->Error(TEXT("File In Use, Course Ignored: %s"), pNode->Label());
            ++i;
            continue;
        }
        try {
            tCopy.course.Load(true, true);
        } catch (...) {
            // The lock has no guard object, so it must be released by hand before the exception
            // goes on.
            pCourse->UnlockAccess();
            throw;
        }
        pCourse->UnlockAccess();

        const QLXString tTarget = tFolder + QLXWinFile::RemovePath(tSource.c_str());
        // The size of the source file serves as the estimate for the copy. An old target is
        // deleted before the space is read, so the room it took counts as free.
        const ULONGLONG uNeeded = QLXWinFile::FileSize(tSource.c_str());
        if (!TargetClear(tTarget))
            bCancel = true;
        bool bFirst = true;
        ULONGLONG uFree = 0;
        do {
            // bFirst turns false after a successful reading, so coming round again means the disk
            // was too small. With 5 MB needed and 2 MB free the user is asked to change it, and
            // the new disk is then cleared of a file with the same name.
            if (!bFirst && !bCancel) {
                if (ErrorBox(MB_OKCANCEL | MB_ICONWARNING, TEXT("Please Change Media: %s, Click OK When Changed"),
                             tRoot.c_str()) == IDCANCEL)
                    bCancel = true;
                else if (!TargetClear(tTarget))
                    bCancel = true;
            }
            if (!bCancel) {
                if (!pFreeSpace(tRoot.c_str(), &uFree)) {
                    if (ErrorBox(MB_OKCANCEL | MB_ICONWARNING, TEXT("Unable to Get Drive Space, Please Change Media: %s"),
                                 tRoot.c_str()) == IDCANCEL)
                        bCancel = true;
                    else
                        uFree = std::numeric_limits<ULONGLONG>::max();
                } else {
                    bFirst = false;
                }
            }
        } while (uFree < uNeeded && !bCancel);
        if (bCancel)
            break;
        QLXStatus(TEXT("%s"), tSource.c_str());
        try {
            tCopy.course.SaveAs(tTarget.c_str());
        } catch (QLXFatalError* pError) {
            QLXErrorLogQuiet(pError);
            if (ErrorBox(MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, TEXT("Unable to write file: %s"),
                         tTarget.c_str()) == IDCANCEL)
                bCancel = true;
            // Skipping the increment retries this course with a fresh load, lock and space check;
            // after Cancel the loop condition ends the export instead.
            continue;
        }
        ++i;
    }
}

bool ConfirmCourseOverwrite(LUMTRAKCourse& rCourse)
{
    TCHAR aText[1024];
    QLXFormat(aText, QLXCount(aText),
              TEXT("A course database for this course already exists.  Are\r")
              TEXT("you sure that you want to overwrite the following\r")
              TEXT("course and all the assessments that it contains?\r\r    %s, %s"),
              rCourse.hdr.Course.tId.Get().c_str(), rCourse.hdr.Course.tName.Get().c_str());
    // The second button, No, is the default, so a stray Enter does not overwrite, and any answer
    // other than Yes gives false.
    return QLXMessageBox(MainWindow(), aText, TEXT("LUMTRAK: Confirm Course Overwrite"),
                         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
