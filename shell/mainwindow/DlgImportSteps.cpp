/*
 * Gives the import commands scope objects that take a resource when built and give it back when
 * destroyed, plus helpers that act on the open course. Where an object can end early, through
 * Finish, Release, On or Done, its pointer or flag is reset before the work, so the destructor
 * does not repeat it. The pane, menu and undo steps go through the shared pDlgLUMTRAK and skip
 * their calls on it when it is null.
 */
#include "shell/mainwindow/DlgImportSteps.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXProgress.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTaskMap.h"
#include "model/LUMTRAKUserShare.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMUndoFactory.h"
#include "shell/mainwindow/DlgImports.h"
#include "shell/mainwindow/DlgLUMTRAK.h"
#include "shell/mainwindow/DlgMedia.h"
#include "shell/mainwindow/DlgPane.h"
#include "nav/LUMUndo.h"

namespace dlgimport {

const TCHAR* const kNoCourse = TEXT("pLUMNavCourse==NULL");

// Throws the same error for no selected node and for a node without a course, so callers may use
// the result and its Course() untested. The error is thrown as a pointer and has to be caught as
// one.
LUMNavCourse* OpenNode(const TCHAR* pLocation)
{
    LUMNavCourse* p = LUMNavCourse::pLastSelected;
    if (p == nullptr || p->Course() == nullptr)
        throw new QLXFatalError(pLocation, kNoCourse);
    return p;
}

void ImportedFollow()
{
    if (pDlgLUMTRAK == nullptr || pDlgLUMTRAK->SelectedItem() == nullptr)
        return;
    pDlgLUMTRAK->PaneActivate(pDlgLUMTRAK->CurrentPane(), pDlgLUMTRAK->SelectedItem()->NavPtr());
}

namespace {

bool CourseEditPaneExists()
{
    return pDlgLUMTRAK != nullptr && dynamic_cast<DlgCourseProtect*>(pDlgLUMTRAK->Page(pgDlgCourseEdit)) != nullptr;
}

} // namespace

void ProtectTaskList(LUMNavCourse* pNode)
{
    if (CourseEditPaneExists())
        pDlgLUMTRAK->WriteProtectTaskList(true);
    else
        pNode->WriteProtectTaskList(true);
}

void ProtectAsgnList(LUMNavCourse* pNode)
{
    if (CourseEditPaneExists())
        pDlgLUMTRAK->WriteProtectAssignmentList(true);
    else
        pNode->WriteProtectAsgnList(true);
}

void MergeCurrByMappedTasks(LUMTRAKCourse& rOpen, LUMTRAKCourse& rSource)
{
    const DlgImportSeams& r = DlgImportSeamsGet();
    // Runs inside the catch block too, where a second exception would replace the one being
    // rethrown; under noexcept it would end the program instead.
    auto fClear = [&r](LUMTRAKCourse& rA, LUMTRAKCourse& rB) noexcept {
        if (r.pClearTaskMaps != nullptr) {
            r.pClearTaskMaps(rA, rB);
        } else {
            rA.TaskMapClear();
            rB.TaskMapClear();
        }
    };
    try {
        if (r.pMapTasks != nullptr) {
            r.pMapTasks(rOpen, rSource);
        } else {
            rOpen.TaskMapClear();
            LUMTRAKTaskMap::MapTasks(rOpen, rSource);
        }
        rOpen.MergeCurrCrossWalk(rSource, true);
    } catch (...) {
        fClear(rOpen, rSource);
        throw;
    }
    fClear(rOpen, rSource);
}

void PaneCommit()
{
    if (pDlgLUMTRAK == nullptr)
        return;
    pDlgLUMTRAK->EnableCurrent(false);
    pDlgLUMTRAK->EnableCurrent(true);
}

UndoStep::UndoStep(const TCHAR* pDescription, bool bCommitPane)
{
    if (bCommitPane)
        PaneCommit();
    // The lists commit their open cells, or the open course's page comes
    // back when nothing is shown, before the snapshot is taken.
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->SelectCurrentCourse();
    // Taken last, so edits still open in a pane are already in the snapshot; taken earlier, an
    // Undo would throw those edits away as well.
    pUndo = LUMUndoCourseFactory::Make(pDescription);
}

// Decides by bChanging, while Finish decides by bImported. A command that called Changing and then
// threw has its snapshot pushed; one that failed before that has it deleted.
UndoStep::~UndoStep()
{
    if (pUndo == nullptr)
        return;
    LUMUndo* p = pUndo;
    pUndo = nullptr;
    if (bChanging && pDlgLUMTRAK != nullptr) {
        QLXRunLogged(TEXT("UndoStep::~UndoStep()"), [&] { pDlgLUMTRAK->UndoPush(p); });
        return;
    }
    delete p;
}

bool UndoStep::Finish()
{
    LUMUndo* p = pUndo;
    pUndo = nullptr;
    if (bImported && p != nullptr && pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->UndoPush(p);
    else
        delete p;
    return bImported;
}

SourceLock::SourceLock(LUMTRAKCourse* pSource) : pCourse(pSource)
{
    bHeld = pCourse != nullptr && pCourse->LockAccessRetry(DlgMediaLockTries(), pHolder);
}

SourceLock::~SourceLock()
{
    Release();
}

QLXString SourceLock::HolderText() const
{
    return LUMTRAKFile::LockHolderText(pHolder.get());
}

void SourceLock::Release() noexcept
{
    // bHeld is true only after a successful lock on a non-null course, so this test covers a null
    // course, a failed lock and a second call.
    if (!bHeld)
        return;
    bHeld = false;
    pCourse->UnlockAccess();
}

FolderScope::FolderScope(const QLXString& tFolder) : tBefore(QLXWinFile::CurrentDirectoryGet())
{
    // A folder the installation lacks: the dialog opens at the nearest one
    // above it that exists (the current folder stays when none does).
    QLXString t = tFolder;
    // Climbs one level at a time: for C:\A\B\C where only C:\A exists, it tries C:\A\B and stops
    // at C:\A. The size test ends the climb when removing a name no longer shortens the path,
    // which would otherwise loop for ever.
    while (!t.empty() && !QLXWinFile::IsDirectory(t.c_str())) {
        const QLXString tUp = QLXWinFile::RemoveLastFileName(t.c_str());
        if (tUp.size() >= t.size())
            break;
        t = tUp;
    }
    if (!t.empty() && QLXWinFile::IsDirectory(t.c_str()))
        QLXWinFile::CurrentDirectorySet(t.c_str());
}

FolderScope::~FolderScope()
{
    QLXRunLogged(TEXT("FolderScope::~FolderScope()"), [&] { QLXWinFile::CurrentDirectorySet(tBefore.c_str()); });
}

PaneOff::PaneOff()
{
    if (pDlgLUMTRAK != nullptr) {
        pDlgLUMTRAK->EnableCurrent(false);
        bOff = true;
    }
}

PaneOff::~PaneOff()
{
    if (bOff)
        QLXRunLogged(TEXT("PaneOff::~PaneOff()"), [&] { On(); });
}

void PaneOff::On()
{
    if (!bOff)
        return;
    bOff = false;
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->EnableCurrent(true);
}

// bHeld records whether a hold was really placed, so Done does not release one for a main window
// that appeared later.
MenusHeld::MenusHeld() : bHeld(pDlgLUMTRAK != nullptr)
{
    if (bHeld)
        pDlgLUMTRAK->MenusHold(true);
}

MenusHeld::~MenusHeld()
{
    if (bHeld)
        QLXRunLogged(TEXT("MenusHeld::~MenusHeld()"), [this] { Done(); });
}

void MenusHeld::Done()
{
    if (!bHeld)
        return;
    bHeld = false;
    if (pDlgLUMTRAK != nullptr)
        pDlgLUMTRAK->MenusHold(false);
}

ProgressLevel::~ProgressLevel()
{
    if (!bDone)
        QLXRunLogged(TEXT("ProgressLevel::~ProgressLevel()"), [] { QLXProgressDone(); });
}

void ProgressLevel::Done()
{
    if (bDone)
        return;
    bDone = true;
    QLXProgressDone();
}

std::unique_ptr<LUMTRAKCourse, void (*)(LUMTRAKCourse*)> SourceLoad(const QLXString& tPath)
{
    // The pointer owns the course before Load runs, so a throwing load still goes through the
    // deleter, which prunes the records before deleting the course.
    std::unique_ptr<LUMTRAKCourse, void (*)(LUMTRAKCourse*)> p(new LUMTRAKCourse(tPath.c_str()),
                                                               [](LUMTRAKCourse* pCourse) {
                                                                   QLXRunLogged(TEXT("dlgimport::SourceLoad()"), [&] { pCourse->Prune(); });
                                                                   delete pCourse;
                                                               });
    p->Load(true, true);
    return p;
}

uint32_t StoredIdNext(LUMTRAKCourse& rCourse) noexcept
{
    // Returns the value before the increase: a header holding 41 gives 41 and is left at 42 for
    // the next call.
    return rCourse.hdr.Course.uNextRecordId++;
}

} // namespace dlgimport
