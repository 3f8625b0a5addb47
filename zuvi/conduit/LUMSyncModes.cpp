// The actions of a synchronisation: the fast synchronisation with its course
// merge, "Desktop Overwrites Handheld" and "Handheld Overwrites Desktop", and
// the archive and per-user copies of courses they write.
//
// A synchronisation can end at any call to the handheld (a cable pulled):
// each course is first written on the desktop, through the model's save
// (temporary file, numbered backup), and only then on the handheld, so the
// values taken over from the handheld are on the desktop before the
// handheld's copy is replaced.  A database that a cut-short write left
// without records is removed at the next run.
#include "zuvi/conduit/LUMSync.h"

#include <cstring>
#include <set>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"
#include "zuvi/conduit/LUMCondText.h"

namespace {

const TCHAR* const kFast = TEXT("LUMSync::SynchronizeFast()");
const TCHAR* const kFastCourse = TEXT("LUMSync::SynchronizeFast()-2");
const TCHAR* const kOverwritePC = TEXT("LUMSync::OverwritePC()");
const TCHAR* const kOverwriteHH = TEXT("LUMSync::OverwriteHH()");
const char* const kProgress = "Synchronizing LUMTRAK Files: %s";
// The lock waits: one try and 150 retries 100 ms apart.
constexpr int kLockTries = 15;

void LocalNow(SYSTEMTIME& rNow)
{
    ::GetLocalTime(&rNow);
}

LUMSyncClock gClock = &LocalNow;

// The one settings object of the conduit, made on first use and kept for the
// process, as the main programs keep theirs.
LUMTRAKConfiguration& Settings()
{
    if (pLUMTRAKConfiguration == nullptr)
        pLUMTRAKConfiguration = new LUMTRAKConfiguration;
    return *pLUMTRAKConfiguration;
}

void SettingsRead()
{
    Settings().Read();
}

// A course's name in texts: its Course.tId.
std::string CourseName(const LUMTRAKCourse& rCourse)
{
    return QLXCONDString(rCourse.hdr.Course.tId.Get().c_str());
}

std::string DbName(const LUMTRAKCourse& rCourse)
{
    return QLXStringToANSI(rCourse.HandheldDbName());
}

int DbCard(const LUMTRAKCourse& rCourse)
{
    return static_cast<int>(rCourse.HandheldDbId());
}

// A text for a file name: every character a file name may not hold becomes "_".
std::string FileNameSafe(std::string t)
{
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr)
            c = '_';
    return t;
}

// A wide text in 8-bit characters, at most iBytes of them, not split inside a
// character of a double-byte code page.
std::string TextCut(const std::wstring& t, size_t iBytes)
{
    const std::string s = QLXStringToANSI(t);
    if (s.size() <= iBytes)
        return s;
    size_t i = 0;
    while (i < s.size()) {
        const size_t iNext = ::IsDBCSLeadByte(static_cast<BYTE>(s[i])) ? i + 2 : i + 1;
        if (iNext > iBytes)
            break;
        i = iNext;
    }
    return s.substr(0, i);
}

// Each description of a "Double Modify" line: the line has room for two.
constexpr size_t kDescriptionBytes = 300;

std::string Lower(std::string t)
{
    ::CharLowerBuffA(t.data(), static_cast<DWORD>(t.size()));
    return t;
}

bool FileExists(const std::string& tPath)
{
    const DWORD dw = ::GetFileAttributesA(tPath.c_str());
    return dw != INVALID_FILE_ATTRIBUTES && (dw & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Takes the course's write lock for the save that follows; a lock held
// elsewhere beyond the wait fails the action.
void LockForSave(LUMTRAKCourse& rCourse, const TCHAR* pLocation)
{
    if (!rCourse.LockAccessRetry(kLockTries))
        throw new QLXFatalError(pLocation, TEXT("Unable to lock file: %s"),
                                LUMTRAKFile::LockPathOf(rCourse.PathName().c_str()).c_str());
}

} // namespace

LUMSyncClock LUMSyncClockSet(LUMSyncClock pClock) noexcept
{
    const LUMSyncClock pOld = gClock;
    gClock = pClock != nullptr ? pClock : &LocalNow;
    return pOld;
}

// Small operations --------------------------------------------------------

void LUMSync::ArchiveFolder()
{
    Settings().Init(false);
    SettingsRead();
    tArchiveFolder = lumtrakPathToFiles(TEXT("Archive"));
    if (!::CreateDirectoryA(tArchiveFolder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("LUMSync::ArchiveFolder()"), TEXT("Unable to create folder: %s, %d"),
                                tArchiveFolder.c_str(), e.Int());
    }
}

std::string LUMSync::Archive(LUMTRAKCourse& rHandheld)
{
    LUMSyncCoursePtr pWhole(ReadHandheldCourse(rHandheld, true));
    SYSTEMTIME st{};
    gClock(st);
    char aStamp[32];
    QLXFormatA(aStamp, sizeof(aStamp), "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
               st.wMinute, st.wSecond);
    const std::string tPath = tArchiveFolder + "\\" + FileNameSafe(CourseName(*pWhole)) + "_" + aStamp + ".lum";
    pWhole->SaveAs(tPath.c_str());
    DeletecourseFromHandheld(*pWhole);
    return tPath;
}

std::string LUMSync::BackupName(const LUMTRAKCourse& rCourse) const
{
    const std::string tName = DbName(rCourse);
    if (!lumcondIsPlainFileName(tName))
        throw new QLXFatalError(TEXT("LUMSync::BackupName()"), TEXT("Illegal Handheld Name: %s"), tName.c_str());
    return PathName() + tName;
}

std::unique_ptr<QLXFileList> LUMSync::DesktopFileList()
{
    SettingsRead();
    auto pList = std::make_unique<QLXFileList>(lumtrakPathToFiles(TEXT("*.lum")));
    pList->Rebuild();
    pList->Sort();
    return pList;
}

int LUMSync::FindCourse(const LUMTRAKCourse& rCourse, const LUMSyncCourseList& rList)
{
    for (size_t i = 0; i < rList.size(); i++)
        if (rList[i] && rList[i]->hdr.Course.uRecordId == rCourse.hdr.Course.uRecordId)
            return static_cast<int>(i);
    return -1;
}

LUMTRAKStudent* LUMSync::FindStudent(const LUMTRAKStudent& rStudent, const LUMTRAKCourse& rCourse)
{
    for (LUMTRAKStudent* p : rCourse.vStudents)
        if (p->d.uRecordId == rStudent.d.uRecordId)
            return p;
    return nullptr;
}

LUMTRAKTask* LUMSync::FindTask(const LUMTRAKTask& rTask, const LUMTRAKCourse& rCourse)
{
    for (LUMTRAKTask* p : rCourse.vTasks)
        if (p->d.uRecordId == rTask.d.uRecordId)
            return p;
    return nullptr;
}

LUMTRAKCurrElem* LUMSync::FindCurrElem(const LUMTRAKCurrElem& rElem, const LUMTRAKCourse& rCourse)
{
    for (LUMTRAKCurrElem* p : rCourse.vCurrElems)
        if (p->d.uRecordId == rElem.d.uRecordId)
            return p;
    return nullptr;
}

void LUMSync::HandheldList(HandheldFileList& rList, LUMSyncCourseList* pHeaders)
{
    HandheldFileList vAll;
    BuildHandheldFileList(vAll);
    for (auto& p : vAll) {
        if (p->Empty()) {
            p->Remove();
            Log("  -- Delete Handheld Database: %s", p->Name());
            continue;
        }
        if (pHeaders != nullptr)
            pHeaders->emplace_back(p->Read(false));
        rList.push_back(std::move(p));
    }
}

void LUMSync::BusyBox(const std::string& tPath)
{
    QLXAppInfoBox(TEXT("Busy File Skipped: %s"), tPath.c_str());
}

// Desktop Overwrites Handheld ---------------------------------------------

void LUMSync::OverwriteHH()
{
    ArchiveFolder();
    Log("  -- LUMTRAK, Overwrite Handheld");
    HandheldFileList vFiles;
    LUMSyncCourseList vHandheld;
    HandheldList(vFiles, &vHandheld);

    std::unique_ptr<QLXFileList> pDesktop = DesktopFileList();
    for (int i = 0; i < pDesktop->Count(); i++) {
        const std::string tPath = pDesktop->Element(i);
        LUMSyncCoursePtr pCourse(new LUMTRAKCourse(tPath.c_str()));
        pCourse->ShowProgressSet(false);
        if (!pCourse->LockAccessRetry(kLockTries)) {
            Log("  -- LUMTRAK, Overwrite Handheld: Busy File Skipped: %s", tPath.c_str());
            BusyBox(tPath);
            continue;
        }
        pCourse->Load(true, false);
        // the database and per-user copy's name, before anything is written
        const std::string tTarget = CourseName(*pCourse) + ".pdb";
        if (pCourse->hdr.Course.bDeleteFromPDA == 0 && !lumcondIsPlainFileName(tTarget))
            throw new QLXFatalError(kOverwriteHH, TEXT("Illegal Handheld Name: %s"), tTarget.c_str());
        pCourse->ZuviPrepare();
        pCourse->AssessModifiedClear();
        pCourse->CloseFileHeldOpen();
        pCourse->Save();
        if (pCourse->hdr.Course.bDeleteFromPDA == 0) {
            WriteHandheldDatabase(*pCourse, vFiles);
            Log("  -- Created Handheld Database: %d:%s, from PC Database: %s", DbCard(*pCourse),
                DbName(*pCourse).c_str(), tPath.c_str());
            pCourse->SaveAs(BackupName(*pCourse).c_str());
        } else {
            const int iFound = FindCourse(*pCourse, vHandheld);
            if (iFound >= 0) {
                LUMTRAKCourse& rPartner = *vHandheld[static_cast<size_t>(iFound)];
                const std::string tArchive = Archive(rPartner);
                Log("  -- Deleted Handheld Database: %d:%s, based upon PC data: %s, Archived As: %s",
                    DbCard(rPartner), DbName(rPartner).c_str(), tPath.c_str(), tArchive.c_str());
                vHandheld[static_cast<size_t>(iFound)].reset();
            }
        }
        pCourse->UnlockAccess();
    }
}

// Handheld Overwrites Desktop ---------------------------------------------

void LUMSync::OverwritePC()
{
    Log("  -- LUMTRAK, Overwrite Desktop");
    SettingsRead();
    HandheldFileList vFiles;
    HandheldList(vFiles);
    // the course files written in this run, by their path in lower case
    std::set<std::string> setWritten;
    for (auto& pFile : vFiles) {
        LUMSyncCoursePtr pCourse(pFile->Read(true));
        const std::string tPath = pCourse->PathName();
        // the handheld's texts name the files: only plain file names do
        if (tPath.empty())
            throw new QLXFatalError(kOverwritePC, TEXT("Illegal Handheld Name: %s"), CourseName(*pCourse).c_str());
        if (!lumcondIsPlainFileName(pFile->Name()))
            throw new QLXFatalError(kOverwritePC, TEXT("Illegal Handheld Name: %s"), pFile->Name());
        if (!setWritten.insert(Lower(tPath)).second)
            throw new QLXFatalError(kOverwritePC, TEXT("Duplicate Course File: %s"), tPath.c_str());

        // The old file stays until the new one is written: the save replaces
        // it through its temporary file and keeps it as a numbered backup.
        if (FileExists(tPath))
            Log("  -- Delete Desktop Database: %s", tPath.c_str());
        const bool bModified = pCourse->AssessModifiedClear();
        LockForSave(*pCourse, kOverwritePC);
        pCourse->Save();
        if (bModified)
            WriteHandheldDatabase(*pCourse, vFiles);
        pCourse->SaveAs(BackupName(*pCourse).c_str());
        pCourse->UnlockAccess();
        Log("  -- Created Desktop Database: %s, from Handheld Database: %s", tPath.c_str(),
            pFile->CardName().c_str());
    }
}

// Synchronize the Files ---------------------------------------------------

void LUMSync::SynchronizeFast()
{
    Log("  -- LUMTRAK, Synchronize Fast");
    ArchiveFolder();

    HandheldFileList vFiles;
    LUMSyncCourseList vHandheld;
    HandheldList(vFiles, &vHandheld);

    LUMSyncCourseList vDesktop;
    LUMSyncCourseList vBusy;
    bool bBusy = false;
    {
        std::unique_ptr<QLXFileList> pList = DesktopFileList();
        for (int i = 0; i < pList->Count(); i++) {
            const std::string tPath = pList->Element(i);
            LUMSyncCoursePtr pCourse(new LUMTRAKCourse(tPath.c_str()));
            pCourse->ShowProgressSet(false);
            if (!pCourse->LockAccessReadOnlyRetry(true)) {
                Log("  -- LUMTRAK, Synchronize Fast, Busy File Skipped: %s", tPath.c_str());
                BusyBox(tPath);
                vBusy.push_back(std::move(pCourse));
                bBusy = true;
                continue;
            }
            pCourse->Load(false, true);
            pCourse->UnlockAccess();
            vDesktop.push_back(std::move(pCourse));
        }
    }

    // handheld courses whose desktop course is gone; a busy file may be their partner
    if (!bBusy) {
        for (auto& pHandheld : vHandheld) {
            if (FindCourse(*pHandheld, vDesktop) >= 0)
                continue;
            Status(kProgress, CourseName(*pHandheld).c_str());
            const std::string tArchive = Archive(*pHandheld);
            Log("  -- Delete Handheld Database: %d:%s, Archived As: %s", DbCard(*pHandheld),
                DbName(*pHandheld).c_str(), tArchive.c_str());
            pHandheld.reset();
        }
    }

    // the pairs
    for (auto& pDesktop : vDesktop) {
        const int iFound = FindCourse(*pDesktop, vHandheld);
        if (iFound < 0)
            continue;
        LUMSyncCoursePtr& pPartner = vHandheld[static_cast<size_t>(iFound)];
        if (pDesktop->hdr.Course.bDeleteFromPDA != 0) {
            Status(kProgress, CourseName(*pDesktop).c_str());
            const std::string tArchive = Archive(*pPartner);
            Log("  -- Delete Handheld Database: %d:%s, Archived As: %s", DbCard(*pPartner),
                DbName(*pPartner).c_str(), tArchive.c_str());
        } else if (pDesktop->LockAccessRetry(kLockTries)) {
            Status(kProgress, CourseName(*pDesktop).c_str());
            SynchronizeCourse(*pDesktop, *pPartner);
            pDesktop->UnlockAccess();
        } else {
            const std::string tPath = pDesktop->PathName();
            Log("  -- LUMTRAK, Synchronize Fast, Busy File Skipped: %s", tPath.c_str());
            BusyBox(tPath);
            bBusy = true;
        }
        pPartner.reset();
        pDesktop.reset();
    }

    // desktop courses the handheld lacks
    for (auto& pDesktop : vDesktop) {
        if (!pDesktop || pDesktop->hdr.Course.bDeleteFromPDA != 0) {
            pDesktop.reset();
            continue;
        }
        const std::string tPath = pDesktop->PathName();
        if (!pDesktop->LockAccessRetry(kLockTries)) {
            Log("  -- LUMTRAK, Sychronize Fast, Busy File Skipped-3: %s", tPath.c_str());
            BusyBox(tPath);
            bBusy = true;
            pDesktop.reset();
            continue;
        }
        pDesktop->Load(true, true);
        pDesktop->ZuviPrepare();
        pDesktop->UnlockAccess();
        Status(kProgress, CourseName(*pDesktop).c_str());
        WriteHandheld(*pDesktop);
        pDesktop->SaveAs(BackupName(*pDesktop).c_str());
        Log("  -- Created Handheld Database %d:%s, from PC Database: %s", DbCard(*pDesktop),
            DbName(*pDesktop).c_str(), tPath.c_str());
        pDesktop.reset();
    }

    // two handheld databases of one course key: the second had no partner left
    if (!bBusy) {
        for (const auto& pHandheld : vHandheld)
            if (pHandheld)
                throw new QLXFatalError(kFast, TEXT("Database Missed: %d:%s"), DbCard(*pHandheld),
                                        DbName(*pHandheld).c_str());
    }
}

void LUMSync::SynchronizeCourse(LUMTRAKCourse& rDesktop, LUMTRAKCourse& rHandheld)
{
    rDesktop.Load(true, false);
    rDesktop.ZuviPrepare();
    LUMSyncCoursePtr pWhole(ReadHandheldCourse(rHandheld, true));
    const LUMTRAKCourse& w = *pWhole;
    const std::string tPath = rDesktop.PathName();

    // the paired tasks, in the desktop's order
    std::vector<std::pair<const LUMTRAKTask*, const LUMTRAKTask*>> vTasks;
    for (const LUMTRAKTask* pTask : rDesktop.vTasks)
        if (const LUMTRAKTask* pOther = FindTask(*pTask, w))
            vTasks.emplace_back(pTask, pOther);

    // One value pair: the handheld's change is taken when the desktop's
    // value is unchanged; a change on both sides to different values keeps
    // the desktop's and is logged.
    auto merge = [&](auto& a, const auto& b, const char* pLine, const LUMTRAKTask& rTask,
                     const LUMTRAKTask& rOther) {
        if (!b.IsModified())
            return;
        if (!a.IsModified()) {
            a.ValueSet(b.Value());
            return;
        }
        if (a.Value() == b.Value())
            return;
        const std::string tMine = TextCut(rTask.d.tDescription.Get(), kDescriptionBytes);
        const std::string tTheirs = TextCut(rOther.d.tDescription.Get(), kDescriptionBytes);
        Log(pLine, tPath.c_str(), DbCard(w), DbName(w).c_str(), static_cast<int>(a.Value()), tMine.c_str(),
            static_cast<int>(b.Value()), tTheirs.c_str());
    };
    for (LUMTRAKStudent* pStudent : rDesktop.vStudents) {
        const LUMTRAKStudent* pOther = FindStudent(*pStudent, w);
        if (pOther == nullptr)
            continue;
        for (const auto& [pTask, pOtherTask] : vTasks)
            merge(*pStudent->Assess(pTask->Id()), *pOther->Assess(pOtherTask->Id()),
                  "  -- Double Modify: PC:%s, HH:%d:%s,  PC:%d:%s, HH:%d:%s", *pTask, *pOtherTask);
    }
    auto currRef = [](const LUMTRAKCurrElem& rElem, uint32_t uTaskId) -> LUMTRAKCurrRef& {
        LUMTRAKCurrRef* p = rElem.CurrRef(uTaskId);
        if (p == nullptr)
            throw new QLXFatalError(kFastCourse,
                                    TEXT("Unable to find curriculum element reference for task: %u"), uTaskId);
        return *p;
    };
    for (LUMTRAKCurrElem* pElem : rDesktop.vCurrElems) {
        const LUMTRAKCurrElem* pOther = FindCurrElem(*pElem, w);
        if (pOther == nullptr)
            continue;
        for (const auto& [pTask, pOtherTask] : vTasks)
            merge(currRef(*pElem, pTask->Id()), currRef(*pOther, pOtherTask->Id()),
                  "  -- Double Modify Curriculum Ref: PC:%s, HH:%d:%s,  PC:%d:%s, HH:%d:%s", *pTask,
                  *pOtherTask);
    }
    rDesktop.AssessModifiedClear();
    rDesktop.CloseFileHeldOpen();
    rDesktop.Save();

    DeletecourseFromHandheld(*pWhole);
    pWhole.reset();
    WriteHandheld(rDesktop);
    rDesktop.SaveAs(BackupName(rDesktop).c_str());
    Log("  -- Fast-Synchronized %s with %d:%s", tPath.c_str(), DbCard(rDesktop), DbName(rDesktop).c_str());
}
