#include "undo/LUMUndoCourse.h"

#include <atomic>
#include <vector>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCourseReplace.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"
#include "shell/services/LUMTRAKAtomicFile.h"
#include "shell/mainwindow/DlgPageRefresh.h"

namespace {

const TCHAR kCourseMake[] = TEXT("LUMUndoCourse::LUMUndoCourse()");
const TCHAR kCourseExecute[] = TEXT("LUMUndoCourse::Execute()");
const TCHAR kPairExecute[] = TEXT("LUMUndoCoursePair::Execute()");

std::atomic<LUMUndoFileFault> gCourseFault{nullptr};

void CourseFault(LUMUndoFileStep e)
{
    if (LUMUndoFileFault p = gCourseFault.load())
        p(e);
}

// A file the record owns goes; a failure is logged, never thrown (destructors).
void CourseFileDelete(QLXString& tPath) noexcept
{
    if (tPath.empty())
        return;
    QLXRunLogged(TEXT("LUMUndoCourse"), [&] {
        if (QLXWinFile::Exists(tPath.c_str()))
            QLXWinFile::Delete(tPath.c_str());
        tPath.clear();
    });
}

// The write bracket for one scope; a failed begin holds nothing.
class CourseBracket {
public:
    explicit CourseBracket(const TCHAR* pWhere) : pWhere(pWhere) { lumtrakAtomicFile(true, pWhere); }
    ~CourseBracket() { End(); }
    CourseBracket(const CourseBracket&) = delete;
    CourseBracket& operator=(const CourseBracket&) = delete;
    void End() noexcept
    {
        if (bHeld) {
            bHeld = false;
            lumtrakAtomicFile(false, pWhere);
        }
    }

private:
    const TCHAR* pWhere;
    bool bHeld = true;
};

LUMNavCourse* SnapshotCourseNode(const TCHAR* pWhere)
{
    LUMNavCourse* pNode = LUMNavCourse::pLastSelected;
    if (pNode == nullptr || pNode->Course() == nullptr)
        throw new QLXFatalError(pWhere, TEXT("pLUMNavCourse==NULL"));
    return pNode;
}

void SnapshotCheck(const QLXString& tPath, const TCHAR* pWhere)
{
    if (tPath.empty())
        throw new QLXFatalError(pWhere, TEXT("Snapshot already restored"));
    if (!QLXWinFile::Exists(tPath.c_str()))
        throw new QLXFatalError(pWhere, TEXT("Unable to find snapshot: %s"), tPath.c_str());
}

} // namespace

LUMUndoFileFault LUMUndoFileFaultSet(LUMUndoFileFault pHook) noexcept
{
    return gCourseFault.exchange(pHook);
}

QLXString LUMUndoTempName()
{
    // The system's unique name (it keeps only three letters of a prefix) is
    // held while the name with the full prefix and its number is looked at,
    // and given back at the end.
    std::vector<QLXString> vReserved;
    QLXString tName;
    try {
        for (int i = 0; i < 100 && tName.empty(); i++) {
            vReserved.push_back(QLXWinFile::TempFileName(TEXT("lum"), 0));
            const QLXString tNumber = QLXWinFile::RemoveExtension(QLXWinFile::RemovePath(vReserved.back().c_str()).c_str());
            QLXString t = QLXWinFile::PathSplice(QLXWinFile::RemoveLastFileName(vReserved.back().c_str()).c_str(),
                                                 (TEXT("lumtrak") + tNumber.substr(3) + TEXT(".lum")).c_str());
            if (!QLXWinFile::Exists(t.c_str()))
                tName = t;
        }
    } catch (...) {
        for (QLXString& t : vReserved)
            CourseFileDelete(t);
        throw;
    }
    for (QLXString& t : vReserved)
        CourseFileDelete(t);
    if (tName.empty())
        throw new QLXFatalError(TEXT("LUMUndoTempName()"), TEXT("Unable to get temporary file: %d"), 0);
    return tName;
}

void LUMUndoCourseFileReplace(const TCHAR* pCoursePath, const TCHAR* pSource)
{
    lumtrakCourseFileReplace(pCoursePath, pSource, [](LUMTRAKReplaceStep e) {
        switch (e) {
        case LUMTRAKReplaceStep::CopyBeside:
            CourseFault(LUMUndoFileStep::CopyBeside);
            break;
        case LUMTRAKReplaceStep::Backup:
            CourseFault(LUMUndoFileStep::Backup);
            break;
        case LUMTRAKReplaceStep::Replace:
            CourseFault(LUMUndoFileStep::Replace);
            break;
        }
    });
}

LUMUndoCourse::LUMUndoCourse(const TCHAR* pDescription) : LUMUndo(pDescription)
{
    LUMNavCourse* pNode = SnapshotCourseNode(kCourseMake);
    CourseBracket bracket(kCourseMake);
    try {
        const LUMNavPtr t = Concerned();
        if (!t.IsNone())
            locItem = t.NavLoc();
        tTempPath = LUMUndoTempName();
        pNode->Course()->SaveAs(tTempPath.c_str());
    } catch (...) {
        // A failed save keeps its own temporary file beside the snapshot.
        if (!tTempPath.empty()) {
            QLXString tSaving = QLXWinFile::RemoveExtension(tTempPath.c_str()) + TEXT(".tmp");
            CourseFileDelete(tSaving);
        }
        CourseFileDelete(tTempPath);
        throw;
    }
}

LUMUndoCourse::~LUMUndoCourse()
{
    CourseFileDelete(tTempPath);
}

void LUMUndoCourse::Execute()
{
    Restore();
}

void LUMUndoCourse::Restore()
{
    LUMNavCourse* pNode = SnapshotCourseNode(kCourseExecute);
    SnapshotCheck(tTempPath, kCourseExecute);
    LUMTRAKCourse* pCourse = pNode->Course();
    LUMNavMainWindow& rMain = LUMNavMain();
    // The pane in use stores its fields before anything below the course goes.
    rMain.ItemSelect(pNode);

    CourseBracket bracket(kCourseExecute);
    const bool bReadOnly = pCourse->IsReadOnly();
    // The articulation list is not one of the lists every open course gets:
    // shown before, it is built again with the others.
    const bool bArtic = pNode->ArticCategoryList() != nullptr;
    bool bLocked = false;
    if (!bReadOnly) {
        // The file: replaced under the course's lock, the held file closed
        // meanwhile and opened again when the replacement fails.
        CourseFault(LUMUndoFileStep::Lock);
        if (!pCourse->LockAccessRetry(-1))
            throw new QLXFatalError(kCourseExecute, TEXT("Unable to lock file: %s"), pCourse->PathName().c_str());
        bLocked = true;
        try {
            pCourse->CloseFileHeldOpen();
            try {
                LUMUndoCourseFileReplace(pCourse->PathName().c_str(), tTempPath.c_str());
            } catch (...) {
                QLXRunLogged(kCourseExecute, [&] { pCourse->StreamCreate(); });
                throw;
            }
        } catch (...) {
            QLXRunLogged(kCourseExecute, [&] { pCourse->UnlockAccess(); });
            throw;
        }
    }
    // The records: a read-only course, whose file another program holds,
    // is put back in memory only.  A failed reload reads what the course
    // file holds, never leaving an empty course that a save would write.
    try {
        CourseFault(LUMUndoFileStep::Reload);
        pNode->Prune();
        if (bReadOnly)
            pCourse->LoadAs(tTempPath.c_str(), true, true);
        else
            pCourse->Load(true, false);
    } catch (...) {
        QLXRunLogged(kCourseExecute, [&] {
            pNode->Prune();
            pCourse->Load(true, bReadOnly);
        });
        QLXRunLogged(kCourseExecute, [&] { pNode->RefreshCourse(); });
        if (bLocked)
            QLXRunLogged(kCourseExecute, [&] { pCourse->UnlockAccess(); });
        throw;
    }
    if (bLocked)
        pCourse->UnlockAccess();
    bracket.End();

    if (DlgMainPageRefresh() != nullptr)
        DlgMainPageRefresh()->WriteProtectTaskList(pCourse->IsTaskListWriteProtected());
    pNode->RefreshCourse();
    if (bArtic)
        pNode->RefreshArtic();
    if (pNode->TreeView() != nullptr)
        pNode->TreeView()->Expand(pNode, true);
    LUMNavItem* pSelect = locItem.ItemPtr(pNode).Item();
    if (pSelect == nullptr)
        pSelect = pNode;
    rMain.ItemSelect(pSelect);
    rMain.ItemSelect(true, pSelect);

    // The course is back: a snapshot that cannot be deleted now is left to
    // the destructor, which tries again.
    try {
        CourseFault(LUMUndoFileStep::DeleteSnapshot);
        QLXWinFile::Delete(tTempPath.c_str());
        tTempPath.clear();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(kCourseExecute, TEXT("Uncaught exception")));
    }
}

LUMUndoCoursePair::LUMUndoCoursePair(const TCHAR* pDescription) : LUMUndoCourse(pDescription) {}

LUMUndoCoursePair::~LUMUndoCoursePair()
{
    CourseFileDelete(tOtherTempPath);
}

void LUMUndoCoursePair::SecondCourseSave(LUMTRAKCourse* pOther)
{
    if (pOther == nullptr)
        throw new QLXFatalError(TEXT("LUMUndoCoursePair::SecondCourseSave()"), TEXT("pCourse==NULL"));
    if (!tOtherTempPath.empty())
        throw new QLXFatalError(TEXT("LUMUndoCoursePair::SecondCourseSave()"), TEXT("Second course already saved"));
    QLXString tCopy = LUMUndoTempName();
    const QLXString tPath = pOther->PathName();
    try {
        QLXWinFile::FileCopy(tCopy.c_str(), tPath.c_str());
    } catch (...) {
        CourseFileDelete(tCopy);
        throw;
    }
    tOtherPath = tPath;
    tOtherTempPath = tCopy;
}

void LUMUndoCoursePair::Execute()
{
    // Checks first: the open course's snapshot (unless an earlier attempt
    // already put it back), the second copy, then the second course's lock.
    if (!tTempPath.empty())
        SnapshotCheck(tTempPath, kPairExecute);
    if (tOtherTempPath.empty()) {
        if (!tTempPath.empty())
            Restore();
        return;
    }
    SnapshotCheck(tOtherTempPath, kPairExecute);
    LUMTRAKCourse other(tOtherPath.c_str());
    other.ShowProgressSet(false);
    if (!other.LockAccessRetry(15))
        throw new QLXFatalError(kPairExecute, TEXT("Course In Use: %s"), tOtherPath.c_str());
    try {
        if (!tTempPath.empty())
            Restore();
        CourseBracket bracket(kPairExecute);
        LUMUndoCourseFileReplace(tOtherPath.c_str(), tOtherTempPath.c_str());
    } catch (...) {
        QLXRunLogged(kPairExecute, [&] { other.UnlockAccess(); });
        throw;
    }
    other.UnlockAccess();
    CourseFileDelete(tOtherTempPath);
}
