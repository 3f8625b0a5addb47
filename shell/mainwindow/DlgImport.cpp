// File > Import > courses from removable media: every course file of a
// folder the user picks comes into the current course list, an existing
// course only after the user agrees and while its lock is held here.
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCourseList.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"
#include "shell/mainwindow/DlgMedia.h"

namespace {

const TCHAR* const kImportLocation = TEXT("lumtrak:menuImportFloppy()");

// The course node of the list whose file has the same name (letter case aside), or null.
LUMNavCourse* CourseNamed(LUMNavCourseList& rList, const QLXString& tDestination)
{
    const QLXString tName = QLXWinFile::RemovePath(tDestination.c_str());
    for (LUMNavItem* p : rList.Children()) {
        const LUMNavPtr t = p->NavPtr();
        if (t.eSelectionType != selLUMNavCourse)
            continue;
        LUMNavCourse* pCourse = t;
        if (lstrcmpi(QLXWinFile::RemovePath(pCourse->PathName().c_str()).c_str(), tName.c_str()) == 0)
            return pCourse;
    }
    return nullptr;
}

// Holds the existing course's lock for one file; gives it back to the
// course if it is still lent to the source when the copy ends.
class ImportLock {
public:
    explicit ImportLock(LUMTRAKCourse* pOwner) : pCourse(pOwner) {}
    ~ImportLock()
    {
        Return();
        if (bHeld)
            pCourse->UnlockAccess();
    }
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;

    bool Take()
    {
        bHeld = pCourse->LockAccessRetry(DlgMediaLockTries());
        return bHeld;
    }
    void Release()
    {
        if (bHeld)
            pCourse->UnlockAccess();
        bHeld = false;
    }
    void Lend(LUMTRAKCourse& rSource)
    {
        rSource.LockMove(*pCourse);
        pBorrower = &rSource;
    }
    void Return() noexcept
    {
        if (pBorrower == nullptr)
            return;
        QLXRunLogged(TEXT("ImportLock::Return()"), [&] { pCourse->LockMove(*pBorrower); });
        pBorrower = nullptr;
    }

private:
    LUMTRAKCourse* pCourse;
    LUMTRAKCourse* pBorrower = nullptr;
    bool bHeld = false;
};

void ImportOne(LUMNavCourseList& rList, const QLXString& tSource)
{
    const QLXString tDestination =
        QLXWinFile::PathSplice(rList.Path(), QLXWinFile::RemovePath(tSource.c_str()).c_str());
    QLXStatus(TEXT("%s"), tSource.c_str());
    const bool bExists = QLXWinFile::Exists(tDestination.c_str());
    LUMNavCourse* pExisting = nullptr;
    std::unique_ptr<ImportLock> pLock;
    if (bExists) {
        pExisting = CourseNamed(rList, tDestination);
        if (pExisting == nullptr)
            throw new QLXFatalError(kImportLocation, TEXT("Course Not Found: %s"), tDestination.c_str());
        pLock = std::make_unique<ImportLock>(pExisting->Course());
        if (!pLock->Take()) {
            pQLXApp->Error(TEXT("File In Use, Course Ignored: %s"), tSource.c_str());
            return;
        }
        if (!ConfirmCourseOverwrite(*pExisting->Course()))
            return;
    }

    // An open course holds its file open; the save replaces the file.
    struct HeldOpen {
        LUMTRAKCourse* pCourse = nullptr;
        ~HeldOpen()
        {
            if (pCourse == nullptr)
                return;
            QLXRunLogged(TEXT("ImportOne()"), [&] { pCourse->StreamCreate(); });
        }
    } heldOpen;
    if (bExists && pExisting->Course()->IsFileHeldOpen()) {
        heldOpen.pCourse = pExisting->Course();
        heldOpen.pCourse->CloseFileHeldOpen();
    }
    bool bFailed = false;
    try {
        LUMTRAKCourse source(tSource.c_str());
        source.ShowProgressSet(false);
        try {
            source.Load(true, true);
            if (bExists) {
                // The existing course's lock covers the write: the source
                // saves under the destination's name while it holds it.
                pLock->Lend(source);
                source.PathSet(tDestination.c_str());
                source.Save();
                pLock->Return();
            } else {
                source.SaveAs(tDestination.c_str());
            }
        } catch (...) {
            if (pLock)
                pLock->Return();
            source.Prune();
            throw;
        }
        source.Prune();
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
        bFailed = true;
    }
    if (bFailed) {
        pQLXApp->Error(TEXT("Unable to read course file, course ignored: %s"), tSource.c_str());
        return;
    }
    if (bExists) {
        pExisting->Course()->Load(false, true);
        pExisting->TreeView()->ItemUpdate(pExisting);
    } else {
        std::unique_ptr<LUMTRAKCourse> pCourse(new LUMTRAKCourse(tDestination.c_str()));
        pCourse->ShowProgressSet(false);
        pCourse->Load(false, true);
        auto* pNode = new LUMNavCourse(rList.TreeView(), &rList, pCourse.release());
        rList.Add(pNode);
    }
}

} // namespace

void menuImportFloppy()
{
    DlgMediaEditGate gate(TEXT("Wait for HotSync to Finish Before Importing"));
    if (!gate.Granted())
        return;
    HWND hMain = pLUMNavMainWindow != nullptr ? pLUMNavMainWindow->Window() : nullptr;
    const QLXString tFolder =
        QLXWinFile::BrowseForDirectory(hMain, true, TEXT("Select a Source for the Course Data"), nullptr);
    if (tFolder.empty())
        return;
    LUMNavCourseList* pList = DlgMediaCourseList(true);
    QLXStatusTitle(TEXT("File Copy from %s ..."), tFolder.c_str());
    struct StatusClose {
        ~StatusClose() { QLXStatusDone(); }
    } statusClose;
    auto pFiles = std::make_unique<QLXFileList>((tFolder + TEXT("*.lum")).c_str());
    pFiles->Rebuild();
    if (pFiles->Count() == 0) {
        pQLXApp->Error(TEXT("There were no LUMTRAK course files on media"));
        return;
    }
    for (int i = 0; i < pFiles->Count(); ++i)
        ImportOne(*pList, pFiles->Element(i));
}
