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

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <type_traits>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKHeader.h"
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

// "%04d%02d%02d%02d%02d%02d" of the archive clock's now.
std::string Stamp()
{
    SYSTEMTIME st{};
    gClock(st);
    char aStamp[32];
    QLXFormatA(aStamp, sizeof(aStamp), "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
               st.wMinute, st.wSecond);
    return aStamp;
}

// A wide text as the handheld holds it: the desktop's ANSI code page, cut to
// the field's width.
std::string HandheldForm(const std::wstring& t, size_t iWidth)
{
    std::string s(iWidth, '\0');
    lumcondCopyToHandheldText(s.data(), t.c_str(), iWidth);
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Course ids are one in any letter case, and also when they are one in the
// handheld's 8-bit form: the handheld cannot carry every character.
bool SameId(const LUMTRAKCourse& a, const LUMTRAKCourse& b)
{
    const std::wstring tA = a.hdr.Course.tId.Get(), tB = b.hdr.Course.tId.Get();
    if (_wcsicmp(tA.c_str(), tB.c_str()) == 0)
        return true;
    constexpr size_t iWidth = sizeof(LUMTRAKHeader::DataV1::tId);
    return ::lstrcmpiA(HandheldForm(tA, iWidth).c_str(), HandheldForm(tB, iWidth).c_str()) == 0;
}

// A text of a handheld record onto the desktop's, given both in the
// handheld's layout: the handheld's text is taken only where it is not the
// 8-bit form of the desktop's own, which the desktop keeps whole.
template <size_t N, size_t M>
void TakeText(LUMTRAKWText<N>& rDesktop, const LUMTRAKWText<N>& rHandheld, const LUMTRAKAText<M>& aDesktop,
              const LUMTRAKAText<M>& aHandheld) noexcept
{
    if (std::memcmp(aDesktop.by, aHandheld.by, M) != 0)
        rDesktop = rHandheld;
}

// What the handheld carries of a course (the header's fields it has room for,
// the heading, the texts and numbers of tasks, students and curriculum elements, the
// assessments and references) taken from its copy w onto the desktop course
// d, loaded whole.  The desktop keeps its outline (which entries are
// categories and headings, and their parents), every field the handheld does
// not carry, and its records the handheld lacks; students and curriculum
// elements only the handheld has are added.  Tasks only the handheld has
// cannot take a place in the outline: they are returned, not taken.
std::vector<const LUMTRAKTask*> TakeFromHandheld(LUMTRAKCourse& d, const LUMTRAKCourse& w)
{
    {
        const LUMTRAKHeader::DataV1 vD = LUMTRAKHeader::Narrow(d.hdr), vW = LUMTRAKHeader::Narrow(w.hdr);
        auto& rD = d.hdr;
        const auto& rW = w.hdr;
        rD.Pathway.ePathway = rW.Pathway.ePathway;
        TakeText(rD.Pathway.tName, rW.Pathway.tName, vD.tPathwayName, vW.tPathwayName);
        TakeText(rD.Course.tName, rW.Course.tName, vD.tName, vW.tName);
        TakeText(rD.Course.tId, rW.Course.tId, vD.tId, vW.tId);
        TakeText(rD.Course.tSection, rW.Course.tSection, vD.tSection, vW.tSection);
        TakeText(rD.Course.tInstructor, rW.Course.tInstructor, vD.tInstructor, vW.tInstructor);
        TakeText(rD.Course.tHostSchool, rW.Course.tHostSchool, vD.tHostSchool, vW.tHostSchool);
        TakeText(rD.Course.tFacility, rW.Course.tFacility, vD.tFacility, vW.tFacility);
        TakeText(rD.Course.tLegend, rW.Course.tLegend, vD.tLegend, vW.tLegend);
        rD.Course.uNextRecordId = std::max(rD.Course.uNextRecordId, rW.Course.uNextRecordId);
        rD.Course.bDeleteFromPDA = rW.Course.bDeleteFromPDA;
        rD.Course.eTaskNumbering = rW.Course.eTaskNumbering;
        rD.Course.eMiscFlags = rW.Course.eMiscFlags;
        // the handheld keeps the heading record as the desktop wrote it, whole
        std::memcpy(&d.heading, &w.heading, sizeof(d.heading));
    }

    // the paired tasks in the desktop's order: the per-task values follow them
    struct Paired {
        LUMTRAKTask* pTask;
        const LUMTRAKTask* pOther;
    };
    std::vector<Paired> vTasks;
    for (LUMTRAKTask* pTask : d.vTasks)
        if (const LUMTRAKTask* pOther = LUMSync::FindTask(*pTask, w))
            vTasks.push_back({pTask, pOther});
    for (const Paired& t : vTasks) {
        const LUMTRAKTask::DataV2 vD = t.pTask->NarrowV2(), vW = t.pOther->NarrowV2();
        TakeText(t.pTask->d.tDescription, t.pOther->d.tDescription, vD.tDescription, vW.tDescription);
        t.pTask->d.uNumber = t.pOther->d.uNumber;
    }
    std::vector<const LUMTRAKTask*> vLeft;
    for (const LUMTRAKTask* p : w.vTasks)
        if (LUMSync::FindTask(*p, d) == nullptr)
            vLeft.push_back(p);

    // the values of a record only the handheld has, in the desktop's task order
    auto values = [&](auto valueOf) {
        std::vector<uint8_t> v(d.vTasks.size(), 0);
        for (size_t i = 0; i < d.vTasks.size(); i++)
            for (const Paired& t : vTasks)
                if (t.pTask == d.vTasks[i])
                    v[i] = static_cast<uint8_t>(valueOf(*t.pOther));
        return v;
    };

    // A record only the handheld has joins with its values in the desktop's
    // task order; a paired one takes the handheld's value of each paired task.
    auto addNew = [&](const auto* pOther, auto refOf) {
        using Record = std::remove_const_t<std::remove_pointer_t<decltype(pOther)>>;
        const std::vector<uint8_t> v = values([&](const LUMTRAKTask& rTask) {
            const auto* p = refOf(*pOther, rTask.Id());
            return p != nullptr ? p->ValueRaw() : 0u;
        });
        std::unique_ptr<Record> pNew(new Record(d, pOther->d, v.data(), static_cast<uint32_t>(v.size())));
        d.Add(pNew.get());
        pNew.release();
    };
    auto takeValues = [&](auto* pRecord, const auto* pOther, auto refOf) {
        for (const Paired& t : vTasks) {
            auto* a = refOf(*pRecord, t.pTask->Id());
            const auto* b = refOf(*pOther, t.pOther->Id());
            if (a != nullptr && b != nullptr)
                a->ValueSetRaw(b->ValueRaw());
        }
    };
    const auto assessOf = [](auto& r, auto id) { return r.Assess(id); };
    const auto currRefOf = [](auto& r, auto id) { return r.CurrRef(id); };

    for (const LUMTRAKStudent* pOther : w.vStudents) {
        LUMTRAKStudent* pStudent = LUMSync::FindStudent(*pOther, d);
        if (pStudent == nullptr) {
            addNew(pOther, assessOf);
            continue;
        }
        const LUMTRAKStudent::DataV1 vD = LUMTRAKStudent::Narrow(pStudent->d), vW = LUMTRAKStudent::Narrow(pOther->d);
        auto& rD = pStudent->d;
        const auto& rW = pOther->d;
        TakeText(rD.tName, rW.tName, vD.tName, vW.tName);
        TakeText(rD.tIdOld, rW.tIdOld, vD.tIdOld, vW.tIdOld);
        TakeText(rD.tCommentPrivate, rW.tCommentPrivate, vD.tCommentPrivate, vW.tCommentPrivate);
        TakeText(rD.tUIC, rW.tUIC, vD.tUIC, vW.tUIC);
        TakeText(rD.tId, rW.tId, vD.tId, vW.tId);
        rD.dtEntry = rW.dtEntry;
        rD.dtExit = rW.dtExit;
        rD.eAttend = rW.eAttend;
        rD.uHours = rW.uHours;
        rD.bInactive = rW.bInactive;
        takeValues(pStudent, pOther, assessOf);
    }

    for (const LUMTRAKCurrElem* pOther : w.vCurrElems) {
        LUMTRAKCurrElem* pElem = LUMSync::FindCurrElem(*pOther, d);
        if (pElem == nullptr) {
            addNew(pOther, currRefOf);
            continue;
        }
        const LUMTRAKCurrElem::DataOld vD = LUMTRAKCurrElem::Narrow(pElem->d), vW = LUMTRAKCurrElem::Narrow(pOther->d);
        auto& rD = pElem->d;
        const auto& rW = pOther->d;
        TakeText(rD.tId, rW.tId, vD.tId, vW.tId);
        TakeText(rD.tSubject, rW.tSubject, vD.tSubject, vW.tSubject);
        TakeText(rD.tSubjectAbbrev, rW.tSubjectAbbrev, vD.tSubjectAbbrev, vW.tSubjectAbbrev);
        TakeText(rD.tStrand, rW.tStrand, vD.tStrand, vW.tStrand);
        TakeText(rD.tStandard, rW.tStandard, vD.tStandard, vW.tStandard);
        TakeText(rD.tLevel, rW.tLevel, vD.tLevel, vW.tLevel);
        TakeText(rD.tBenchmark, rW.tBenchmark, vD.tBenchmark, vW.tBenchmark);
        TakeText(rD.tDescription, rW.tDescription, vD.tDescription, vW.tDescription);
        TakeText(rD.tSourceId, rW.tSourceId, vD.tSourceId, vW.tSourceId);
        rD.bIsCrossRefable = rW.bIsCrossRefable;
        rD.bExcludeAbbrevFromPrintedId = rW.bExcludeAbbrevFromPrintedId;
        rD.bIsCrossRefableValid = rW.bIsCrossRefableValid;
        takeValues(pElem, pOther, currRefOf);
    }
    return vLeft;
}

// Whether a handheld database name is one the course is written under:
// its Course.tId, perhaps one letter, and ".pdb".
bool IsDatabaseOf(const LUMTRAKCourse& rCourse, const std::string& tName)
{
    const std::string tBase = QLXStringLowered(CourseName(rCourse));
    const std::string t = QLXStringLowered(tName);
    if (t.size() < tBase.size() + 4 || t.compare(0, tBase.size(), tBase) != 0 ||
        t.compare(t.size() - 4, 4, ".pdb") != 0)
        return false;
    const size_t iMiddle = t.size() - 4 - tBase.size();
    return iMiddle == 0 || (iMiddle == 1 && t[tBase.size()] >= 'a' && t[tBase.size()] <= 'z');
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
    const std::string tPath = tArchiveFolder + "\\" + FileNameSafe(CourseName(*pWhole)) + "_" + Stamp() + ".lum";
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
        if (rList[i] && rList[i]->hdr.Course.uRecordId == rCourse.hdr.Course.uRecordId && SameId(*rList[i], rCourse))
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

void LUMSync::HandheldList(HandheldFileList& rList, LUMSyncCourseList* pHeaders, HandheldFileList* pDamaged)
{
    HandheldFileList vAll;
    BuildHandheldFileList(vAll);
    for (auto& p : vAll) {
        LUMSyncCoursePtr pCourse;
        try {
            if (p->Empty()) {
                p->Remove();
                Log("  -- Delete Handheld Database: %s", p->Name());
                continue;
            }
            // read whole once, so that a database damaged past its header
            // is found before anything of the run is written
            pCourse.reset(p->Read(true));
        } catch (QLXError* pError) {
            const std::string tWhy = pError->Message();
            QLXErrorLogQuiet(pError);
            // The archive copy keeps whatever can still be read; when not
            // even that works the handheld cannot be reached and the run ends.
            std::string tStem = p->Name();
            if (tStem.size() > 4 && QLXStringLowered(tStem.substr(tStem.size() - 4)) == ".pdb")
                tStem.resize(tStem.size() - 4);
            // a second archive of the same second gets a letter
            const std::string tBase = tArchiveFolder + "\\" + FileNameSafe(tStem) + "_" + Stamp();
            std::string tArchive = tBase + ".pdb";
            for (char c = 'a'; QLXWinFile::Exists(tArchive.c_str()) && c <= 'z'; c++)
                tArchive = tBase + c + ".pdb";
            p->CopyTo(tArchive);
            bFailed = true;
            Log("  -- Damaged Handheld Database Skipped: %s, Archived As: %s, %s", p->CardName().c_str(),
                tArchive.c_str(), tWhy.c_str());
            if (pDamaged != nullptr)
                pDamaged->push_back(std::move(p));
            continue;
        }
        if (pHeaders != nullptr)
            pHeaders->push_back(std::move(pCourse));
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
    // a damaged database, archived, still makes way for the desktop's course
    HandheldFileList vDamaged;
    HandheldList(vFiles, &vHandheld, &vDamaged);
    for (auto& p : vDamaged)
        vFiles.push_back(std::move(p));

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
    ArchiveFolder();
    HandheldFileList vFiles;
    HandheldList(vFiles);

    // The desktop courses the databases came from, paired as the fast
    // synchronisation pairs them (key and Course.tId): a database replaces
    // the values of its own course file, whatever that file is named.
    LUMSyncCourseList vDesktop;
    bool bUnread = false;
    {
        std::unique_ptr<QLXFileList> pList = DesktopFileList();
        for (int i = 0; i < pList->Count(); i++) {
            const std::string tPath = pList->Element(i);
            LUMSyncCoursePtr pCourse(new LUMTRAKCourse(tPath.c_str()));
            pCourse->ShowProgressSet(false);
            if (!pCourse->LockAccessReadOnlyRetry(true)) {
                Log("  -- LUMTRAK, Overwrite Desktop, Busy File Skipped: %s", tPath.c_str());
                BusyBox(tPath);
                bUnread = true;
                continue;
            }
            try {
                pCourse->Load(false, true);
            } catch (QLXError* pError) {
                const std::string tWhy = pError->Message();
                QLXErrorLogQuiet(pError);
                pCourse->UnlockAccess();
                Log("  -- LUMTRAK, Overwrite Desktop, Unreadable File Skipped: %s, %s", tPath.c_str(), tWhy.c_str());
                bUnread = true;
                continue;
            }
            pCourse->UnlockAccess();
            vDesktop.push_back(std::move(pCourse));
        }
    }

    // the course files written in this run, by their path in lower case
    std::set<std::string> setWritten;
    for (auto& pFile : vFiles) {
        LUMSyncCoursePtr pCourse(pFile->Read(true));
        if (!lumcondIsPlainFileName(pFile->Name()))
            throw new QLXFatalError(kOverwritePC, TEXT("Illegal Handheld Name: %s"), pFile->Name());
        const int iPartner = FindCourse(*pCourse, vDesktop);
        if (iPartner < 0 && bUnread) {
            // an unread file may be its course: no second file is made beside it
            Log("  -- LUMTRAK, Overwrite Desktop, Course Skipped: %s", pFile->CardName().c_str());
            continue;
        }
        std::string tPath;
        if (iPartner >= 0) {
            tPath = vDesktop[static_cast<size_t>(iPartner)]->PathName();
        } else {
            // the handheld's texts name the files: only plain file names do
            tPath = pCourse->PathName();
            if (tPath.empty())
                throw new QLXFatalError(kOverwritePC, TEXT("Illegal Handheld Name: %s"),
                                        CourseName(*pCourse).c_str());
            // a file of that name that holds another course stays as it is;
            // one written in this run is refused below
            if (setWritten.count(QLXStringLowered(tPath)) == 0 && QLXWinFile::Exists(tPath.c_str())) {
                const std::string tStem = tPath.substr(0, tPath.size() - 4);
                std::string tFree;
                for (char c = 'a'; c <= 'z' && tFree.empty(); c++) {
                    const std::string t = tStem + c + ".lum";
                    if (!QLXWinFile::Exists(t.c_str()))
                        tFree = t;
                }
                if (tFree.empty())
                    throw new QLXFatalError(kOverwritePC, TEXT("Unable to create unique file name: %s"),
                                            tPath.c_str());
                tPath = tFree;
            }
            pCourse->PathSet(tPath.c_str());
        }
        // a second database of one course would replace the first one's values
        if (!setWritten.insert(QLXStringLowered(tPath)).second)
            throw new QLXFatalError(kOverwritePC, TEXT("Duplicate Course File: %s"), tPath.c_str());

        // The old file stays until the new one is written: the save replaces
        // it through its temporary file and keeps it as a numbered backup.
        if (QLXWinFile::Exists(tPath.c_str()))
            Log("  -- Delete Desktop Database: %s", tPath.c_str());
        const bool bModified = pCourse->AssessModifiedClear();
        LUMTRAKCourse* pTarget = pCourse.get();
        if (iPartner >= 0) {
            LUMTRAKCourse& rDesktop = *vDesktop[static_cast<size_t>(iPartner)];
            LockForSave(rDesktop, kOverwritePC);
            rDesktop.Load(true, false);
            for (const LUMTRAKTask* p : TakeFromHandheld(rDesktop, *pCourse)) {
                const std::string tText = TextCut(p->d.tDescription.Get(), kDescriptionBytes);
                Log("  -- Handheld Task Not Taken: %s, %s", tPath.c_str(), tText.c_str());
            }
            rDesktop.AssessModifiedClear();
            rDesktop.CloseFileHeldOpen();
            rDesktop.HandheldDbIdSet(pCourse->HandheldDbId());
            rDesktop.HandheldDbNameSet(pCourse->HandheldDbName().c_str());
            pTarget = &rDesktop;
        } else {
            LockForSave(*pCourse, kOverwritePC);
        }
        pTarget->Save();
        if (bModified)
            WriteHandheldDatabase(*pTarget, vFiles);
        pTarget->SaveAs(BackupName(*pTarget).c_str());
        pTarget->UnlockAccess();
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
    HandheldFileList vDamaged;
    HandheldList(vFiles, &vHandheld, &vDamaged);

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

    // Two desktop courses of one key cannot tell which handheld database is
    // whose: neither is synchronised, and their key's databases stay.
    std::set<uint32_t> setOneKey;
    for (size_t i = 0; i < vDesktop.size(); i++) {
        for (size_t j = i + 1; j < vDesktop.size(); j++) {
            if (vDesktop[j]->hdr.Course.uRecordId != vDesktop[i]->hdr.Course.uRecordId)
                continue;
            Log("  -- LUMTRAK, Synchronize Fast, Courses of One Key Skipped: %s, %s", vDesktop[i]->PathName().c_str(),
                vDesktop[j]->PathName().c_str());
            setOneKey.insert(vDesktop[i]->hdr.Course.uRecordId);
        }
    }
    // they and every handheld course of their key or their Course.tId stay as they are
    LUMSyncCourseList vOneKey;
    for (auto& pDesktop : vDesktop)
        if (setOneKey.count(pDesktop->hdr.Course.uRecordId) != 0)
            vOneKey.push_back(std::move(pDesktop));
    const auto heldBack = [&](const LUMTRAKCourse& rHandheld) {
        return std::any_of(vOneKey.begin(), vOneKey.end(), [&](const LUMSyncCoursePtr& p) {
            return p->hdr.Course.uRecordId == rHandheld.hdr.Course.uRecordId || SameId(*p, rHandheld);
        });
    };
    for (auto& pHandheld : vHandheld)
        if (heldBack(*pHandheld))
            pHandheld.reset();

    // handheld courses whose desktop course is gone; a busy file may be their partner
    if (!bBusy) {
        for (auto& pHandheld : vHandheld) {
            if (!pHandheld || FindCourse(*pHandheld, vDesktop) >= 0)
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
        if (!pDesktop)
            continue;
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

    // desktop courses the handheld lacks; one whose database is damaged is
    // not written beside it
    for (auto& pDesktop : vDesktop) {
        if (!pDesktop)
            continue;
        const bool bDamaged = std::any_of(vDamaged.begin(), vDamaged.end(),
                                          [&](const auto& p) { return IsDatabaseOf(*pDesktop, p->Name()); });
        if (bDamaged || pDesktop->hdr.Course.bDeleteFromPDA != 0) {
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

    // two handheld databases of one course: the second had no partner left
    if (!bBusy) {
        for (const auto& pHandheld : vHandheld)
            if (pHandheld)
                throw new QLXFatalError(kFast, TEXT("Database Missed: %d:%s"), DbCard(*pHandheld),
                                        DbName(*pHandheld).c_str());
    }
}

LUMSyncCoursePtr LUMSync::LastSynchronized(const LUMTRAKCourse& rDesktop, const LUMTRAKCourse& rHandheld)
{
    const std::string tPath = BackupName(rHandheld);
    if (!QLXWinFile::Exists(tPath.c_str()))
        return nullptr;
    LUMSyncCoursePtr p(new LUMTRAKCourse(tPath.c_str()));
    p->ShowProgressSet(false);
    try {
        p->Load(true, true);
    } catch (QLXError* pError) {
        // without it the modified bits alone decide, and the desktop's value
        // wins where both are set: nothing of the desktop is lost
        QLXErrorLogQuiet(pError);
        return nullptr;
    }
    if (p->hdr.Course.uRecordId != rDesktop.hdr.Course.uRecordId || !SameId(*p, rDesktop))
        return nullptr;
    return p;
}

void LUMSync::SynchronizeCourse(LUMTRAKCourse& rDesktop, LUMTRAKCourse& rHandheld)
{
    rDesktop.Load(true, false);
    rDesktop.ZuviPrepare();
    LUMSyncCoursePtr pWhole(ReadHandheldCourse(rHandheld, true));
    const LUMTRAKCourse& w = *pWhole;
    const std::string tPath = rDesktop.PathName();
    // The state both sides had after this course's last synchronisation
    // for this user: a desktop value counts as changed on the desktop only
    // when it differs from it.  The modified bits alone cannot say so: the
    // desktop keeps those of a course first written to the handheld and
    // those of references taken from the handheld.
    const LUMSyncCoursePtr pLast = LastSynchronized(rDesktop, rHandheld);

    // the paired tasks, in the desktop's order, with the task of the last state
    struct Paired {
        const LUMTRAKTask* pTask;
        const LUMTRAKTask* pOther;
        const LUMTRAKTask* pLast;
    };
    std::vector<Paired> vTasks;
    for (const LUMTRAKTask* pTask : rDesktop.vTasks)
        if (const LUMTRAKTask* pOther = FindTask(*pTask, w))
            vTasks.push_back({pTask, pOther, pLast ? FindTask(*pTask, *pLast) : nullptr});

    // One value pair: the handheld's change is taken unless the desktop's
    // value changed too; a change on both sides to different values keeps
    // the desktop's and is logged.  pBefore: the value at the last
    // synchronisation, null when unknown.
    auto merge = [&](auto& a, const auto& b, const auto* pBefore, const char* pLine, const LUMTRAKTask& rTask,
                     const LUMTRAKTask& rOther) {
        if (!b.IsModified())
            return;
        const bool bDesktopChanged = a.IsModified() && (pBefore == nullptr || pBefore->Value() != a.Value());
        if (!bDesktopChanged) {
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
        const LUMTRAKStudent* pLastStudent = pLast ? FindStudent(*pStudent, *pLast) : nullptr;
        for (const Paired& t : vTasks) {
            const LUMTRAKAssess* pBefore =
                pLastStudent != nullptr && t.pLast != nullptr ? pLastStudent->mapAssess.Find(t.pLast->Id()) : nullptr;
            merge(*pStudent->Assess(t.pTask->Id()), *pOther->Assess(t.pOther->Id()), pBefore,
                  "  -- Double Modify: PC:%s, HH:%d:%s,  PC:%d:%s, HH:%d:%s", *t.pTask, *t.pOther);
        }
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
        const LUMTRAKCurrElem* pLastElem = pLast ? FindCurrElem(*pElem, *pLast) : nullptr;
        for (const Paired& t : vTasks) {
            const LUMTRAKCurrRef* pBefore =
                pLastElem != nullptr && t.pLast != nullptr ? pLastElem->CurrRef(t.pLast->Id()) : nullptr;
            merge(currRef(*pElem, t.pTask->Id()), currRef(*pOther, t.pOther->Id()), pBefore,
                  "  -- Double Modify Curriculum Ref: PC:%s, HH:%d:%s,  PC:%d:%s, HH:%d:%s", *t.pTask, *t.pOther);
        }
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
