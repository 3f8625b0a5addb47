/*
 * Offers the files that share the open course's base name and load as courses, then replaces the
 * course's content with the chosen one. InitFields loads each candidate once to count its records
 * and fills three parallel vectors, which the list reads back by index. Term keeps the chosen
 * path, so menuRecover can act on it after the dialog has ended. Recover proves that a private
 * copy loads before it takes an undo snapshot and empties the open course.
 */
#include "shell/mainwindow/DlgRecover.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgCentre.h"
#include "shell/mainwindow/DlgLUMTRAK.h"

namespace {

// The order is shared with DisplayFields: date and time are columns 0 and 1, the six counts 2 to
// 7, the size 8. A new column has to be added in both places.
const TCHAR* const kRecoverColumns[] = {TEXT("Date      "), TEXT("Time      "), TEXT("TP/PE/MC"),
                                        TEXT("Students"),   TEXT("Segs"),       TEXT("TA"),
                                        TEXT("Cross-Walk"), TEXT("Grid"),       TEXT("Size    ")};

// A course loaded whole and freed again when the object goes.
class DlgRecoverCourse {
public:
    explicit DlgRecoverCourse(const TCHAR* pPath) : course(pPath) { course.ShowProgressSet(false); }
    ~DlgRecoverCourse() { course.Prune(); }
    // A copy would prune the same loaded records a second time.
    DlgRecoverCourse(const DlgRecoverCourse&) = delete;
    DlgRecoverCourse& operator=(const DlgRecoverCourse&) = delete;
    LUMTRAKCourse course;
};

// A private copy of a version, removed when the object goes: what is checked
// is exactly what is loaded, whatever happens to the version meanwhile.
class DlgRecoverCopy {
public:
    explicit DlgRecoverCopy(const TCHAR* pSource)
        : sPath(QLXWinFile::TempFileName(TEXT("lum"), 0))
    {
        QLXWinFile::FileCopy(sPath.c_str(), pSource);
    }
    ~DlgRecoverCopy()
    {
        // An exception must not leave a destructor, which is noexcept by default, so the deletion
        // runs inside QLXRunLogged.
        QLXRunLogged(TEXT("DlgRecoverCopy::~DlgRecoverCopy()"), [&] {
            if (QLXWinFile::Exists(sPath.c_str()))
                QLXWinFile::Delete(sPath.c_str());
        });
    }
    DlgRecoverCopy(const DlgRecoverCopy&) = delete;
    DlgRecoverCopy& operator=(const DlgRecoverCopy&) = delete;
    const QLXString& Path() const noexcept { return sPath; }

private:
    QLXString sPath;
};

} // namespace

void DlgRecoverList::ColumnsInit()
{
    for (const TCHAR* p : kRecoverColumns)
        ColAppend(p);
}

TCHAR** DlgRecoverList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    QLXWinFileInfo tStamp;
    DlgRecoverCounts aCounts{};
    // iData is the vector index that InitFields gave to ItemAppend.
    pRecover->Item(static_cast<int>(iData), tStamp, aCounts);
    QLXFormat(ppText[0], 4096, TEXT("%s"), tStamp.dtLastWrite.Date().Text());
    QLXFormat(ppText[1], 4096, TEXT("%s"), tStamp.dtLastWrite.Time().Text());
    for (size_t i = 0; i < aCounts.size(); ++i)
        QLXFormat(ppText[2 + i], 4096, TEXT("%d"), aCounts[i]);
    QLXFormat(ppText[8], 4096, TEXT("%d"), static_cast<int>(static_cast<DWORD>(tStamp.uSize)));
    return ppText;
}

DlgRecover::DlgRecover() : QLXDlg(TEXT("Recover Prior Version of Course"), pLUMTRAKMainWindow) {}

DlgRecover::~DlgRecover() = default;

void DlgRecover::Init()
{
    pList = new DlgRecoverList(this);
    Add(0, 0, pList);
    Add(10, 0, new QLXDlgButtonEnd(TEXT("Recover"), 1));
    Add(10, 13, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    QLXDlg::Init();
}

void DlgRecover::InitFields()
{
    QLXDlg::InitFields();
    DlgCentreOnMainWindow(Handle());
    // Each way out of the filling has to undo this nesting, which is why the outer catch ends it
    // and throws again.
    QLXProgressNest(true);
    try {
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        pList->ItemClear(false);
        pList->ColumnsInit();
        vFiles.clear();
        vStamps.clear();
        vCounts.clear();
        const QLXString tBase = QLXWinFile::RemoveExtension(pCourse->PathName().c_str());
        // For a course file Auto.lum the pattern is Auto.*, which finds the file itself as well as
        // its backups.
        QLXFileList list((tBase + TEXT(".*")).c_str());
        list.Rebuild();
        for (int i = 0; i < list.Count(); ++i) {
            const QLXString tPath = list.Element(i);
            if (lstrcmpi(QLXWinFile::Extension(tPath.c_str()), TEXT("lck")) == 0)
                continue;
            QLXWinFileInfo tStamp;
            DlgRecoverCounts aCounts{};
            // The try is inside the loop, so one unreadable version costs only its own row and the
            // search goes on.
            try {
                QLXWinFile::FileInfo(tPath.c_str(), tStamp);
                DlgRecoverCourse c(tPath.c_str());
                c.course.Load(true, true);
                aCounts = {static_cast<int32_t>(c.course.vTasks.size()), static_cast<int32_t>(c.course.vStudents.size()),
                           static_cast<int32_t>(c.course.vSegs.size()), static_cast<int32_t>(c.course.vTrains.size()),
                           static_cast<int32_t>(c.course.vCurrElems.size()),
                           static_cast<int32_t>(c.course.vGridElems.size())};
            } catch (QLXError* pError) {
                // A version that does not load is not offered.
                QLXErrorLogQuiet(pError);
                continue;
            }
            // Nothing is stored until the load has succeeded, so the three vectors keep equal
            // lengths and a skipped file leaves no gap. If the second of three files fails, the
            // first and third get indexes 0 and 1.
            vFiles.push_back(tPath);
            vStamps.push_back(tStamp);
            vCounts.push_back(aCounts);
            pList->ItemAppend(static_cast<LPARAM>(vFiles.size() - 1));
        }
    } catch (...) {
        QLXProgressNest(false);
        throw;
    }
    QLXProgressNest(false);
}

void DlgRecover::Term()
{
    // The selection is read before the base Term runs, while the list still has its window.
    // Without a list or a window it counts as no selection.
    iSelected = pList != nullptr && pList->Handle() != nullptr ? pList->ItemFindSelected() : -1;
    if (iSelected >= 0) {
        QLXWinFileInfo tStamp;
        DlgRecoverCounts aCounts{};
        sSelected = Item(iSelected, tStamp, aCounts);
    } else {
        sSelected.clear();
    }
    QLXDlg::Term();
}

QLXString DlgRecover::Item(int iRow, QLXWinFileInfo& rStamp, DlgRecoverCounts& rCounts) const
{
    // Valid rows run from 0 to Rows() - 1; a negative row raises the same error as one past the
    // end.
    if (iRow < 0 || iRow >= Rows())
        throw new QLXFatalError(TEXT("DlgRecover::Item()"), TEXT("Index too high: %d, %d"), iRow, Rows());
    const auto i = static_cast<size_t>(iRow);
    rStamp = vStamps[i];
    rCounts = vCounts[i];
    return vFiles[i];
}

bool DlgRecover::Recover(const TCHAR* pPath)
{
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr)
        throw new QLXFatalError(TEXT("DlgRecover::Recover()"), TEXT("pLastSelected==NULL"));
    // The pane in use stores its fields first, so the snapshot holds them.
    pLUMNavMainWindow->ItemSelect(pNode);
    // Stays null until the version has passed its trial load, so the handler below can tell a
    // failure that left the course alone from one that came after the snapshot.
    LUMUndo* pSnapshot = nullptr;
    try {
        // The version must load whole before the open course gives up anything.
        DlgRecoverCopy tCopy(pPath);
        {
            // The inner block frees the trial course before the snapshot is made and the real load
            // begins.
            DlgRecoverCourse tCheck(tCopy.Path().c_str());
            tCheck.course.Load(true, true);
        }
        // Has to come before the Prune below, since the snapshot is what undo returns to.
        pSnapshot = LUMUndoCourseFactory::Make(
            (QLXString(TEXT("Recover File: ")) + pPath).c_str());
        pNode->Prune();
        try {
            pNode->Course()->LoadAs(tCopy.Path().c_str(), true, true);
        } catch (...) {
            // Back to what the file holds, never an empty course a save would write.
            pNode->Prune();
            pNode->Course()->Load(true, true);
            throw;
        }
    } catch (QLXError* pError) {
        // The course was reloaded from its own file if LoadAs failed, so edits not yet saved are
        // in the snapshot alone; pushing it lets the user undo back to them.
        if (pSnapshot != nullptr) {
            pNode->RefreshCourse();
            pLUMNavMainWindow->UndoPush(pSnapshot);
        }
        QLXErrorDisplay(pError);
        QLXErrorEnd(pError);
        return false;
    }
    pNode->RefreshCourse();
    pLUMNavMainWindow->Enable(true, pNode->NavPtr());
    if (pSnapshot != nullptr)
        pLUMNavMainWindow->UndoPush(pSnapshot);
    return true;
}

void menuRecover()
{
    auto pDialog = std::make_unique<DlgRecover>();
    if (pDialog->Run() != 1)
        return;
    // The result of Recover needs no check here, because it has already shown its own error.
    if (pDialog->HasSelection())
        DlgRecover::Recover(pDialog->SelectedFile().c_str());
    else
        pQLXApp->Error(TEXT("No File Selected"));
}
