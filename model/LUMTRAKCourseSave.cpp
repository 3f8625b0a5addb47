/*
 * Saves a course by writing it to a temporary file, flushing that, moving the current file to a
 * numbered backup and moving the temporary file into its place. Save is the way in and folds
 * requests that arrive during a running save into a further pass; Save1 does one pass under a
 * critical section and the course's access lock. While Save1 writes, sPath names the temporary
 * file, and both success and failure put the course path back. The numbered-file helpers supply
 * the next backup name and the oldest-first list used for trimming.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKCourse.h"

namespace {

// One section serves all course objects, so saves of different courses run one after another. The
// local static is built on first use and does not depend on the order of static initialization.
QLXCriticalSection& SaveSection()
{
    static QLXCriticalSection cs;
    return cs;
}

// Called with a save step just before that step is taken; null means no hook. A hook that throws
// inside Save1's try block takes the same path as a real failure there.
std::atomic<LUMTRAKSaveFault> gFault{nullptr};

// Opening and closing the progress window costs more than writing a large
// course: a save opens it only once it has lasted long enough to be read.
std::atomic<DWORD> gShowAfterMs{500};

void Fault(LUMTRAKSaveStep e)
{
    // The pointer is loaded once, so a hook cleared by another thread between the test and the
    // call cannot lead to a null call.
    if (LUMTRAKSaveFault p = gFault.load())
        p(e);
}

constexpr long kNumbers = 100000;

// The number of a numbered file of the base ("course.00012" -> 12), or -1.
long BackupNumber(const QLXString& tName, const QLXString& tBaseName)
{
    // One to five characters must follow the dot. For the base "course" that allows names of 8
    // ("course.1") to 12 characters ("course.00012"), which also keeps n below 100000.
    if (tName.size() <= tBaseName.size() + 1 || tName.size() > tBaseName.size() + 6)
        return -1;
    if (::CompareString(LOCALE_INVARIANT, NORM_IGNORECASE, tName.c_str(), static_cast<int>(tBaseName.size()),
                        tBaseName.c_str(), static_cast<int>(tBaseName.size())) != CSTR_EQUAL ||
        tName[tBaseName.size()] != TEXT('.'))
        return -1;
    long n = 0;
    for (size_t i = tBaseName.size() + 1; i < tName.size(); i++) {
        if (tName[i] < TEXT('0') || tName[i] > TEXT('9'))
            return -1;
        n = n * 10 + (tName[i] - TEXT('0'));
    }
    return n;
}

// Numbered files of a base path, oldest first.  Numbers wrap after 99999, so
// the order is circular: the oldest follows the widest gap between numbers.
std::vector<std::pair<long, QLXString>> Numbered(const QLXString& tBase)
{
    const QLXString tBaseName = QLXWinFile::RemovePath(tBase.c_str());
    // The pattern also finds other extensions, the course file's own among them; BackupNumber
    // gives -1 for those that are not numbers.
    QLXFileList list((tBase + TEXT(".*")).c_str());
    list.Rebuild();
    std::vector<std::pair<long, QLXString>> v;
    for (int i = 0; i < list.Count(); i++) {
        QLXString tPath = list.Element(i);
        long n = BackupNumber(QLXWinFile::RemovePath(tPath.c_str()), tBaseName);
        if (n >= 0)
            v.emplace_back(n, tPath);
    }
    std::sort(v.begin(), v.end());
    if (v.size() < 2)
        return v;
    // The search starts with the gap across the wrap. For 0, 1, 99998 and 99999 that gap is 0 +
    // 100000 - 99999 = 1, while 1 to 99998 is 99997 wide, so iWidest is 1 and the rotation gives
    // 99998, 99999, 0, 1. On a tie the wrap gap wins and the sorted order stays.
    size_t iWidest = v.size() - 1;
    long lWidest = v.front().first + kNumbers - v.back().first;
    for (size_t i = 0; i + 1 < v.size(); i++) {
        long lGap = v[i + 1].first - v[i].first;
        if (lGap > lWidest) {
            lWidest = lGap;
            iWidest = i;
        }
    }
    std::rotate(v.begin(), v.begin() + static_cast<long>((iWidest + 1) % v.size()), v.end());
    return v;
}

// Whether two files hold the same bytes; a file that cannot be read differs.
bool SameBytes(const TCHAR* pA, const TCHAR* pB)
{
    QLXWinFile a;
    QLXWinFile b;
    if (!a.OpenShareTry(pA, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL) ||
        !b.OpenShareTry(pB, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL))
        return false;
    if (a.Size() != b.Size())
        return false;
    std::vector<char> va(65536);
    std::vector<char> vb(65536);
    for (;;) {
        const DWORD na = a.Read(va.data(), static_cast<DWORD>(va.size()));
        const DWORD nb = b.Read(vb.data(), static_cast<DWORD>(vb.size()));
        // The counts are compared first, so memcmp looks only at bytes that both reads delivered.
        // Two empty files come out equal on the first round.
        if (na != nb || std::memcmp(va.data(), vb.data(), na) != 0)
            return false;
        if (na == 0)
            return true;
    }
}

} // namespace

// Returns the hook that was set before, so a caller can put it back.
LUMTRAKSaveFault LUMTRAKSaveFaultSet(LUMTRAKSaveFault pHook) noexcept
{
    return gFault.exchange(pHook);
}

QLXString LUMTRAKCourse::NextNumberedExtension(const TCHAR* pBase)
{
    auto v = Numbered(pBase);
    // The last entry is the newest in circular order, so gaps are not filled: 00003 and 00007 give
    // .00008, and 99999 is followed by .00000.
    const long n = v.empty() ? 0 : (v.back().first + 1) % kNumbers;
    return QLXStringFormat(16, TEXT(".%05d"), static_cast<int>(n));
}

QLXStrings LUMTRAKCourse::BackupFiles(const TCHAR* pCoursePath)
{
    QLXStrings v;
    for (auto& e : Numbered(QLXWinFile::RemoveExtension(pCoursePath)))
        v.push_back(e.second);
    return v;
}

void LUMTRAKCourse::TrimBackupFiles()
{
    QLXStrings v = BackupFiles(sPath.c_str());
    // The sum stands on the left because the sizes are unsigned: v.size() - BackupsKept would wrap
    // to a huge number when there are fewer files than are kept.
    for (size_t i = 0; i + BackupsKept < v.size(); i++)
        QLXWinFile::Delete(v[i].c_str());
}

QLXString LUMTRAKCourse::TempFileName(const TCHAR* pCoursePath)
{
    // Letters keep a left-behind temporary file from counting as a backup.
    const QLXString tBase = QLXWinFile::RemoveExtension(pCoursePath);
    // Tries .tmp, then .t0, .t1 and so on until a name is free, so a file left by an earlier save
    // is passed over, not overwritten. The shared base keeps the temporary file in the course's
    // folder.
    QLXString t = tBase + TEXT(".tmp");
    for (int i = 0; QLXWinFile::Exists(t.c_str()); i++)
        t = tBase + QLXStringFormat(16, TEXT(".t%d"), i);
    return t;
}

DWORD LUMTRAKCourse::SaveProgressShowAfter(DWORD iMilliseconds) noexcept
{
    return gShowAfterMs.exchange(iMilliseconds);
}

void LUMTRAKCourse::SaveProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args)
{
    if (!bShowProgress)
        return;
    // Position 0 starts the clock again, so each save has to report it first. The unsigned tick
    // difference stays right when GetTickCount wraps.
    if (uPosition == 0) {
        dwSaveBegan = ::GetTickCount();
        bSaveShown = false;
    }
    const QLXFileProgressHook hook = QLXFileProgressHookGet();
    if (!bSaveShown) {
        // Nothing shown yet, nothing to close at the end either.
        if (::GetTickCount() - dwSaveBegan < gShowAfterMs.load())
            return;
        bSaveShown = true;
        if (hook.pShow)
            hook.pShow(TEXT("LUMTRAK File Save ..."), false);
    }
    if (hook.pStep) {
        TCHAR text[1024];
        QLXFormatV(text, QLXCount(text), pFormat, args);
        hook.pStep(static_cast<int>(uPosition), static_cast<int>(uTotal), text);
    }
    // The last position is uTotal - 1, and only that one closes the window; a save that stops
    // early must still report it.
    if (uPosition + 1 == uTotal) {
        bSaveShown = false;
        if (hook.pClose)
            hook.pClose();
    }
}

void LUMTRAKCourse::Save()
{
    // A save asked for while one runs is remembered and run after it.
    for (;;) {
        // The counter must rest at -1 when idle, so that the first caller gets 0 and does the
        // saving.
        if (::InterlockedIncrement(&iSaveNesting) == 0) {
            try {
                // The flag is cleared before Save1 starts, so a request made during the pass is
                // still set afterwards and causes another one. Several such requests share that
                // one pass.
                do {
                    ::InterlockedExchange(&lSavePending, 0);
                    Save1();
                } while (::InterlockedExchange(&lSavePending, 0) != 0);
            } catch (...) {
                ::InterlockedDecrement(&iSaveNesting);
                throw;
            }
            ::InterlockedDecrement(&iSaveNesting);
        } else {
            ::InterlockedExchange(&lSavePending, 1);
            // A result of 0 or more means another caller is still counted and will look at the
            // flag before it leaves. At -1 nobody else is left, so this caller goes on to the
            // check below.
            if (::InterlockedDecrement(&iSaveNesting) >= 0)
                return;
        }
        // The running save ended before it saw a late request: run it here.
        if (::InterlockedCompareExchange(&lSavePending, 0, 0) == 0)
            return;
    }
}

void LUMTRAKCourse::Save1()
{
    const QLXString tCourse = sPath;
    uint64_t uTotal = 0;
    // Tested before any lock is taken or sPath is changed, so this throw leaves nothing to undo.
    if (IsReadOnly())
        throw new QLXFatalError(TEXT("LUMTRAKCourse::Save1()"), TEXT("Unable to save a read-only course: %s"),
                                tCourse.c_str());
    QLXCriticalSectionLock guard(SaveSection());
    LockAccessAlways();
    // Tells the catch block whether the access lock is still held. It is cleared just before
    // UnlockAccess, so an unlock that throws is not tried twice.
    bool bLocked = true;
    try {
        const QLXString tTemp = TempFileName(tCourse.c_str());
        sPath = tTemp;
        const auto& kinds = Kinds();
        for (const auto& k : kinds)
            uTotal += k.pCount(*this);
        // The two extra steps are opening and closing. With 10 records uTotal is 12: open is 0,
        // the records are 1 to 10, and close is 11, the position that ends the progress window.
        uTotal += 2;
        SaveProgressF(0, uTotal, TEXT("Open: %s"), tTemp.c_str());
        Fault(LUMTRAKSaveStep::Create);
        Open(false);
        LUMTRAKTaskIdsScope ids(*this);
        LUMTRAKRecordStreamOf<LUMTRAKFileStream> s(*pStream);
        Fault(LUMTRAKSaveStep::Write);
        Write(s);
        uint64_t uPosition = 0;
        for (const auto& k : kinds) {
            const size_t n = k.pCount(*this);
            for (size_t i = 0; i < n; i++) {
                k.pWrite(*this, i, s);
                SaveProgressF(++uPosition, uTotal, k.pSaveText);
            }
        }
        LUMTRAKRecordHeader end{8, LUMTRAKRecordEnd};
        s.WriteBytes(&end, sizeof(end));
        Fault(LUMTRAKSaveStep::Close);
        // The stream has to be closed before the flush: the open below shares reading only and
        // would fail against a handle that still has write access.
        StreamDestroy();
        // On disk before it replaces the course file.
        Fault(LUMTRAKSaveStep::Flush);
        {
            QLXWinFile f;
            // Nothing is written here, but Windows flushes a file only through a handle with write
            // access.
            f.OpenShare(tTemp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
            f.Flush();
            f.Close();
        }
        SaveProgressF(++uPosition, uTotal, TEXT("Close: %s"), tTemp.c_str());

        // A save that changed nothing keeps the course file and its backups:
        // otherwise each unchanged visit would push a real version out of
        // the backups kept.
        if (QLXWinFile::Exists(tCourse.c_str()) && SameBytes(tTemp.c_str(), tCourse.c_str())) {
            QLXWinFile::Delete(tTemp.c_str());
            bLocked = false;
            UnlockAccess();
            sPath = tCourse;
            return;
        }
        const QLXString tBase = QLXWinFile::RemoveExtension(tCourse.c_str());
        const QLXString tBackup = tBase + NextNumberedExtension(tBase.c_str());
        if (QLXWinFile::Exists(tBackup.c_str()))
            ::DeleteFile(tBackup.c_str());
        if (QLXWinFile::Exists(tCourse.c_str())) {
            Fault(LUMTRAKSaveStep::MoveToBackup);
            // The destination comes first in these move calls. The old course is moved, not
            // copied, which frees its name for the temporary file.
            QLXWinFile::MoveRetry(tBackup.c_str(), tCourse.c_str(), -1);
        }
        Fault(LUMTRAKSaveStep::MoveToCourse);
        QLXWinFile::MoveRetry(tCourse.c_str(), tTemp.c_str(), -1);
        bLocked = false;
        UnlockAccess();
        sPath = tCourse;
        Fault(LUMTRAKSaveStep::Trim);
        TrimBackupFiles();
    } catch (...) {
        sPath = tCourse;
        // The temporary file must not stay open: the next save or a recovery needs it.
        try {
            if (pStream->IsOpen())
                pStream->Close();
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKCourse::Save1()"), TEXT("Uncaught exception")));
        }
        try {
            if (bLocked)
                UnlockAccess();
            // A total of 0 means the failure came before the steps were counted, and uTotal - 1
            // would wrap. Otherwise the last position is reported so that an open window closes.
            if (uTotal != 0)
                SaveProgressF(uTotal - 1, uTotal, TEXT("Abort File Save"));
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKCourse::Save1()"), TEXT("Uncaught exception")));
        }
        // The inner handlers have finished by now, so this rethrows the failure of the save itself
        // and not one met while cleaning up.
        throw;
    }
}

void LUMTRAKCourse::MoveToBackup()
{
    const QLXString tCourse = sPath;
    const QLXString tBase = QLXWinFile::RemoveExtension(tCourse.c_str());
    const QLXString tBackup = tBase + NextNumberedExtension(tBase.c_str());
    if (QLXWinFile::Exists(tBackup.c_str()))
        QLXWinFile::Delete(tBackup.c_str());
    // After this move no file has the course's name until something writes one. The backup is
    // numbered from the files present before the move.
    QLXWinFile::MoveRetry(tBackup.c_str(), tCourse.c_str(), 1);
    TrimBackupFiles();
}
