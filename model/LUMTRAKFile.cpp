/*
 * Guards a course file with a lock file beside it and a nested lock count, and carries renaming
 * and saving under another name across that lock. The public lock calls run through LockRetryLoop
 * to LockAccess and, if no lock is held that covers the request, to LockAttempt, which can also
 * report who holds the file. pLock, iLockCount, sLockPath and bReadOnly describe one state and
 * move together. A writer keeps its lock file open, while a reader keeps just the count. Each
 * granted lock needs one UnlockAccess.
 */
#include "model/LUMTRAKFile.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKUserShare.h"

namespace {

// Shared by all course files of the process. While set, LockAccess turns down a new write lock
// without a retry.
std::atomic<bool> gOpenReadOnly{false};

// Held for a scope; the lock state changes only under it.
class SemHold {
public:
    // If Grab throws, the destructor does not run, so nothing is released that was not taken.
    explicit SemHold(QLXSemaphore& s) : r(s) { r.Grab(); }
    ~SemHold()
    {
        // An exception leaving a destructor would end the program, so a failing Release is only
        // logged.
        try {
            r.Release();
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKFile::SemHold()"), TEXT("Uncaught exception")));
        }
    }
    // A copy would release the semaphore a second time.
    SemHold(const SemHold&) = delete;
    SemHold& operator=(const SemHold&) = delete;

private:
    QLXSemaphore& r;
};

// The result is dropped because failure is an expected case, such as a lock file another program
// still has open.
void DeleteQuiet(const TCHAR* pPath) noexcept
{
    ::DeleteFile(pPath);
}

} // namespace

// Writes at the current position, which is the start in LockAttempt, where the file has just been
// created or emptied.
void LUMTRAKFile::LockHolderWrite(QLXWinFile& rLock)
{
    LUMTRAKUserShare me;
    rLock.Write(me.Bytes(), LUMTRAKUserShare::Size);
}

// Returns null if no holder can be read; otherwise the caller owns the result.
LUMTRAKUserShare* LUMTRAKFile::LockHolderRead(QLXWinFile& rLock)
{
    // Whatever the file holds, a short or foreign record is no holder.
    uint8_t by[LUMTRAKUserShare::Size];
    try {
        rLock.SeekToBeginning();
        uint32_t uSize = 0;
        if (rLock.Read(by, sizeof(uSize)) < sizeof(uSize))
            return nullptr;
        // The record starts with its own size. Checking that before reading the rest rejects a
        // foreign file early, and the rest then goes behind these bytes so that by holds the whole
        // record.
        std::memcpy(&uSize, by, sizeof(uSize));
        if (uSize != LUMTRAKUserShare::Size)
            return nullptr;
        const DWORD nRest = LUMTRAKUserShare::Size - sizeof(uSize);
        if (rLock.Read(by + sizeof(uSize), nRest) < nRest)
            return nullptr;
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKFile::LockHolderRead()"), TEXT("Uncaught exception")));
        return nullptr;
    }
    return LUMTRAKUserShare::FromBytes(by, sizeof(by));
}

// A null path becomes an empty one. The stream object exists from here on but is not open yet.
LUMTRAKFile::LUMTRAKFile(const TCHAR* pPath) : sPath(pPath ? pPath : TEXT("")), pStream(new LUMTRAKFileStream) {}

// Each step has its own try block, so a failure in one is logged and the following ones still run.
LUMTRAKFile::~LUMTRAKFile()
{
    try {
        while (iLockCount > 0)
            UnlockAccess();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKFile::~LUMTRAKFile()"), TEXT("Uncaught exception")));
    }
    // Still set if the loop above threw before the last unlock. The object goes first, because an
    // open lock file cannot be deleted.
    if (pLock) {
        delete pLock;
        pLock = nullptr;
        DeleteQuiet(sLockPath.c_str());
    }
    try {
        CloseFileHeldOpen();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKFile::~LUMTRAKFile()"), TEXT("Uncaught exception")));
    }
    try {
        if (pStream && pStream->IsOpen())
            pStream->Close();
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKFile::~LUMTRAKFile()"), TEXT("Uncaught exception")));
    }
    delete pStream;
}

void LUMTRAKFile::LoadProgress(uint64_t, uint64_t, const TCHAR*, va_list) {}
void LUMTRAKFile::SaveProgress(uint64_t, uint64_t, const TCHAR*, va_list) {}

// Turns variable arguments into the va_list that LoadProgress takes. va_end has to run on both
// ways out, so an exception is caught, the list ended and the exception passed on.
void LUMTRAKFile::LoadProgressF(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        LoadProgress(uPosition, uTotal, pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void LUMTRAKFile::SaveProgressF(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    try {
        SaveProgress(uPosition, uTotal, pFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Closes the stream but keeps the object, so that Open can use it again.
void LUMTRAKFile::StreamDestroy()
{
    if (pStream->IsOpen())
        pStream->Close();
}

void LUMTRAKFile::CloseFileHeldOpen()
{
    if (!pFileHeldOpen)
        return;
    // Ownership moves to a local and the member is cleared before Close, so a throw there neither
    // leaks the stream nor leaves a dangling pointer.
    std::unique_ptr<LUMTRAKFileStream> p(pFileHeldOpen);
    pFileHeldOpen = nullptr;
    if (p->IsOpen())
        p->Close();
}

DWORD LUMTRAKFile::ReadShare() const noexcept
{
    // A read-only view keeps every other program from writing the file it
    // shows, but lets the lock's holder replace it by its save's moves.
    return bReadOnly ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ;
}

// Does not return false; the result is true whenever the call returns.
bool LUMTRAKFile::Open(bool bRead)
{
    if (bRead)
        pStream->OpenRead(sPath.c_str(), ReadShare());
    else
        pStream->OpenWrite(sPath.c_str());
    return true;
}

// Opens a second stream that keeps the file open beside pStream. A repeated call does nothing, and
// the member is set only after the open succeeded.
void LUMTRAKFile::StreamCreate()
{
    if (pFileHeldOpen)
        return;
    auto p = std::make_unique<LUMTRAKFileStream>();
    p->OpenRead(sPath.c_str(), ReadShare());
    pFileHeldOpen = p.release();
}

// Only the extension is replaced, so two files that differ in nothing else share one lock file;
// SaveAs allows for that.
QLXString LUMTRAKFile::LockPathOf(const TCHAR* pPath)
{
    return QLXWinFile::RemoveExtension(pPath) + TEXT(".lck");
}

void LUMTRAKFile::OpenReadOnlySet(bool b) noexcept
{
    gOpenReadOnly = b;
}

bool LUMTRAKFile::OpenReadOnly() noexcept
{
    return gOpenReadOnly;
}

// bRetryPossible tells LockRetryLoop whether waiting could help. pHolder must be null or a heap
// object, because LockAttempt deletes it when it has a newer one.
bool LUMTRAKFile::LockAccess(bool bReadOnlyRequest, bool& bRetryPossible, LUMTRAKUserShare*& pHolder)
{
    SemHold hold(semLock);
    // A held write lock covers any further request, and a held read lock covers another read
    // request; these just raise the count.
    if (pLock || (iLockCount > 0 && bReadOnlyRequest)) {
        iLockCount++;
        bRetryPossible = true;
        return true;
    }
    if (gOpenReadOnly && !bReadOnlyRequest) {
        bRetryPossible = false;
        return false;
    }
    return LockAttempt(bReadOnlyRequest, bRetryPossible, pHolder);
}

bool LUMTRAKFile::WritableOrMissing(const TCHAR* pPath) noexcept
{
    const DWORD dwAttributes = ::GetFileAttributes(pPath);
    // A missing file must not block the lock, since a new course has no file yet.
    if (dwAttributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if ((dwAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
    // Another holder's share mode is no answer here: the lock file decides that.
    HANDLE h = ::CreateFile(pPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a denied access means not writable. A sharing conflict, for one, still returns true and
    // leaves the decision to the lock file.
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() != ERROR_ACCESS_DENIED;
    ::CloseHandle(h);
    return true;
}

// Runs with semLock already held by LockAccess. The result is the grant; bRetryPossible and
// pHolder explain a refusal.
bool LUMTRAKFile::LockAttempt(bool bReadOnlyRequest, bool& bRetryPossible, LUMTRAKUserShare*& pHolder)
{
    if (pLock)
        throw new QLXFatalError(TEXT("LUMTRAKFile::LockAccess1()"), TEXT("pLock!=NULL"));
    bRetryPossible = true;
    // A file this user may not write opens read-only, as one locked
    // elsewhere does: saving would otherwise replace it.
    if (!bReadOnlyRequest && !WritableOrMissing(sPath.c_str())) {
        bRetryPossible = false;
        return false;
    }
    sLockPath = LockPathOf(sPath.c_str());
    auto pFile = std::make_unique<QLXWinFile>();
    // A writer shares only reading, so a second writer, who also asks for write access, is
    // refused. A reader asks for reading and tolerates writing, so it can open the lock file even
    // while a writer holds it.
    bool bOpened = bReadOnlyRequest
        ? pFile->OpenShareTry(sLockPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL)
        : pFile->OpenShareTry(sLockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL);
    auto replaceHolder = [&](LUMTRAKUserShare* p) {
        delete pHolder;
        pHolder = p;
    };
    if (bOpened && !bReadOnlyRequest) {
        LockHolderWrite(*pFile);
        // Lets other programs read at once who holds the lock.
        pFile->Flush();
    } else if (bOpened) {
        // OPEN_ALWAYS may just have created an empty lock file; the holder is then null.
        replaceHolder(LockHolderRead(*pFile));
    } else if (!QLXWinFile::IsDirectoryWritable(QLXWinFile::RemoveLastFileName(sLockPath.c_str()).c_str(),
                                                TEXT("lum"))) {
        // No lock file can be created in this folder, so waiting would not help. A reader may
        // still be granted access further down.
        bRetryPossible = false;
    }
    if (!bOpened && !bReadOnlyRequest) {
        // A refused writer looks into the existing lock file to name its holder. Sharing write
        // access is needed, because the holder has the file open for writing.
        QLXWinFile peek;
        if (peek.OpenShareTry(sLockPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL))
            replaceHolder(LockHolderRead(peek));
    }

    bool bGranted = false;
    if (bOpened && !bReadOnlyRequest) {
        iLockCount++;
        // The open handle is the lock itself, so it must stay open until the last unlock.
        pLock = pFile.release();
        bGranted = true;
    } else if (bOpened && QLXWinFile::Exists(sPath.c_str())) {
        // Nobody may have the course open for writing: a writer shares no reading.
        QLXWinFile test;
        if (test.OpenShareTry(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)) {
            uint8_t b;
            try {
                // The grant comes only after the read has returned without an exception, not from
                // the open alone.
                test.Read(&b, 1);
                bGranted = true;
            } catch (...) {
                QLXErrorLogQuiet(QLXErrorCurrent(TEXT("LUMTRAKFile::LockAccess()"), TEXT("Uncaught exception")));
            }
        }
        pFile->Close();
        // Fails while the holder keeps it open; removes a lock nobody holds.
        DeleteQuiet(sLockPath.c_str());
        if (bGranted)
            iLockCount++;
    } else if (bReadOnlyRequest && !bOpened && !bRetryPossible && QLXWinFile::Exists(sPath.c_str())) {
        // Reading from a folder that takes no lock file: the count alone stands for the lock.
        iLockCount++;
        bGranted = true;
    }
    // The first lock sets the mode; nested ones leave it as it is.
    if (bGranted && iLockCount == 1)
        bReadOnly = bReadOnlyRequest ? 1 : 0;
    if (pQLXApp)
        pQLXApp->WindowsDebugString(TEXT("%s: Locked: %d, bReadOnlyRequest: %d, bReadOnly: %d"),
                                    TEXT("LUMTRAKFile::LockAccess()"), bGranted ? 1 : 0, bReadOnlyRequest ? 1 : 0,
                                    static_cast<int>(bReadOnly));
    return bGranted;
}

QLXString LUMTRAKFile::LockHolderText(const LUMTRAKUserShare* pHolder)
{
    TCHAR text[1200];
    if (pHolder)
        QLXFormat(text, QLXCount(text), TEXT("Locked By: %s, On Computer: %s"), pHolder->UserName().c_str(),
                  pHolder->ComputerName().c_str());
    else
        QLXFormat(text, QLXCount(text), TEXT("Locked by Unknown User"));
    return text;
}

// With iTries 0 there is one attempt, a positive number adds up to that many retries 100 ms apart,
// and a negative one waits without a fixed limit. A refusal that cannot be retried ends the loop
// at once.
bool LUMTRAKFile::LockRetryLoop(bool bReadOnlyRequest, int iTries, std::unique_ptr<LUMTRAKUserShare>* pHolderOut)
{
    LUMTRAKUserShare* pHolder = nullptr;
    std::unique_ptr<LUMTRAKUserShare> holder;
    bool bRetry = true;
    bool bGranted = LockAccess(bReadOnlyRequest, bRetry, pHolder);
    holder.reset(pHolder);
    // On success the caller gets a null holder; on refusal it takes over the last one seen.
    auto result = [&](bool b) {
        if (pHolderOut)
            *pHolderOut = b ? nullptr : std::move(holder);
        return b;
    };
    if (iTries == 0)
        return result(bGranted);

    const bool bEndless = iTries < 0;
    // An endless wait runs in rounds of 150 steps, about 15 seconds each, so that the progress
    // display has a total to count towards.
    const int iTotal = bEndless ? 150 : iTries;
    const QLXFileProgressHook hook = QLXFileProgressHookGet();
    const bool bCancellable = hook.pShow && hook.pCancelled;
    int iRemaining = iTotal;
    int iCycles = 0;
    bool bShown = false;
    // Clearing bShown makes a second call harmless, which happens on cancelling: once before the
    // throw and again in the catch block.
    auto close = [&] {
        if (bShown && hook.pClose)
            hook.pClose();
        bShown = false;
    };
    try {
        while (!bGranted && bRetry && (bEndless || iRemaining > 0)) {
            if (!bShown && hook.pShow) {
                TCHAR title[1024];
                QLXFormat(title, QLXCount(title), TEXT("Retry Access to File: %s"), sPath.c_str());
                hook.pShow(title, bEndless);
                bShown = true;
            }
            // Only an endless wait gets below 0, where a new round starts. Four rounds of about 15
            // seconds make the minute named below.
            if (--iRemaining < 0) {
                iRemaining = iTotal;
                // Nobody could cancel an endless wait without a window: give up
                // after about a minute instead of hanging.
                if (bEndless && !bCancellable && ++iCycles >= 4)
                    break;
            }
            if (hook.pStep)
                hook.pStep(iTotal - iRemaining, iTotal, LockHolderText(holder.get()).c_str());
            ::Sleep(100);
            if (bEndless && bCancellable && hook.pCancelled()) {
                close();
                throw new QLXFatalError(TEXT("LUMTRAKFile::LockAccessRetry()"), TEXT("Unable to lock file: %s"),
                                        sLockPath.c_str());
            }
            // LockAttempt may delete the holder it is passed, so the unique_ptr must let go first,
            // or the object would be freed twice.
            pHolder = holder.release();
            bGranted = LockAccess(bReadOnlyRequest, bRetry, pHolder);
            holder.reset(pHolder);
        }
    } catch (...) {
        close();
        throw;
    }
    close();
    return result(bGranted);
}

// A positive n is in seconds: 3 becomes 30 waits of 100 ms. Zero and negative values keep their
// meaning from LockRetryLoop.
bool LUMTRAKFile::LockAccessRetry(int n)
{
    if (n > 0)
        return LockRetryLoop(false, n * 10);
    return LockRetryLoop(false, n);
}

bool LUMTRAKFile::LockAccessRetry(int n, std::unique_ptr<LUMTRAKUserShare>& rHolder)
{
    return LockRetryLoop(false, n > 0 ? n * 10 : n, &rHolder);
}

// A retry lasts about 15 seconds at most, 150 waits of 100 ms.
bool LUMTRAKFile::LockAccessReadOnlyRetry(bool bRetry)
{
    return LockRetryLoop(true, bRetry ? 150 : 0);
}

// Returns only with the lock held; any refusal that ends the waiting becomes an exception.
void LUMTRAKFile::LockAccessAlways()
{
    if (!LockAccessRetry(-1))
        throw new QLXFatalError(TEXT("LUMTRAKFile::LockAccessAlways()"), TEXT("Unable to lock file: %s"),
                                LockPathOf(sPath.c_str()).c_str());
}

// Surplus calls are ignored. A read lock has no pLock, so its last unlock just brings the count to
// 0.
void LUMTRAKFile::UnlockAccess()
{
    SemHold hold(semLock);
    if (iLockCount <= 0)
        return;
    if (--iLockCount == 0 && pLock) {
        std::unique_ptr<QLXWinFile> p(pLock);
        pLock = nullptr;
        // Close comes before the delete, because the handle does not share deletion and DeleteFile
        // would fail while it is open.
        p->Close();
        p.reset();
        DeleteQuiet(sLockPath.c_str());
    }
}

// Takes over the other object's lock with its count and leaves the other unlocked. This object
// must hold none itself, or its own lock would be lost.
void LUMTRAKFile::LockMove(LUMTRAKFile& rOther)
{
    SemHold mine(semLock);
    SemHold theirs(rOther.semLock);
    if (pLock)
        throw new QLXFatalError(TEXT("LUMTRAKFile::LockMove()"), TEXT("pLock!=NULL"));
    if (iLockCount != 0)
        throw new QLXFatalError(TEXT("LUMTRAKFile::LockMove()"), TEXT("iLockCount!=0"));
    pLock = rOther.pLock;
    iLockCount = rOther.iLockCount;
    // UnlockAccess deletes the file at sLockPath, so the path has to travel with the handle.
    sLockPath = rOther.sLockPath;
    bReadOnly = rOther.bReadOnly;
    rOther.pLock = nullptr;
    rOther.iLockCount = 0;
}

void LUMTRAKFile::Rename(const TCHAR* pNewPath)
{
    LockAccessAlways();
    const QLXString tOld = sPath;
    // Includes the lock just taken above, which is why one is subtracted at the end.
    const int iOldCount = iLockCount;
    // The new name's lock is taken by a second object and handed over after
    // the move, so no other program can open the renamed course meanwhile.
    struct Probe : LUMTRAKFile {
        using LUMTRAKFile::LUMTRAKFile;
        void Load(bool, bool) override {}
        void Save() override {}
    } probe(pNewPath);
    try {
        if (!probe.LockAccessRetry(0))
            throw new QLXFatalError(TEXT("LUMTRAKFile::Rename()"), TEXT("Unable to lock file: %s"),
                                    probe.sLockPath.c_str());
        const bool bHeld = pFileHeldOpen != nullptr;
        // The held stream may not share deletion, and Windows would then refuse to move the file.
        CloseFileHeldOpen();
        try {
            QLXWinFile::Move(pNewPath, tOld.c_str());
        } catch (...) {
            // sPath still has the old name here, so the stream reopens the file where it was.
            if (bHeld)
                StreamCreate();
            throw;
        }
        sPath = pNewPath;
        if (bHeld)
            StreamCreate();
    } catch (...) {
        // Gives back the lock taken at the start; the probe drops its own when it is destroyed.
        UnlockAccess();
        throw;
    }
    // Swap locks: the old name's lock file goes, the new one stays with us.
    SemHold hold(semLock);
    SemHold theirs(probe.semLock);
    QLXWinFile* pOldLock = pLock;
    const QLXString tOldLockPath = sLockPath;
    pLock = probe.pLock;
    sLockPath = probe.sLockPath;
    // A caller with one lock has iOldCount 2 here and keeps 1. A caller with none gets 0, and the
    // new lock is dropped just below.
    iLockCount = iOldCount - 1;
    // Emptied so that the probe's destructor does not delete the lock file now in use.
    probe.pLock = nullptr;
    probe.iLockCount = 0;
    if (iLockCount == 0) {
        delete pLock;
        pLock = nullptr;
        DeleteQuiet(sLockPath.c_str());
    }
    delete pOldLock;
    DeleteQuiet(tOldLockPath.c_str());
}

void LUMTRAKFile::SaveAs(const TCHAR* pPath)
{
    struct Probe : LUMTRAKFile {
        using LUMTRAKFile::LUMTRAKFile;
        void Load(bool, bool) override {}
        void Save() override {}
    } probe(pPath);
    // If both names lead to the same lock file, a second lock would collide with our own, so the
    // probe stays unlocked and the present lock remains in place.
    if (LockPathOf(pPath) != LockPathOf(sPath.c_str()) && !probe.LockAccessRetry(0))
        throw new QLXFatalError(TEXT("LUMTRAKFile::SaveAs()"), TEXT("Unable to lock file: %s"),
                                probe.sLockPath.c_str());
    // The save takes the course's own lock under the destination's name:
    // lend it the destination's lock for the duration.
    const QLXString tKeep = sPath;
    QLXWinFile* pKeepLock;
    int iKeepCount;
    QLXString tKeepLockPath;
    unsigned char bKeepReadOnly;
    {
        SemHold hold(semLock);
        SemHold theirs(probe.semLock);
        pKeepLock = pLock;
        iKeepCount = iLockCount;
        tKeepLockPath = sLockPath;
        bKeepReadOnly = bReadOnly;
        // With the destination's lock in pLock, a LockAccess during Save just raises the count
        // instead of trying to lock again.
        if (probe.pLock) {
            pLock = probe.pLock;
            iLockCount = probe.iLockCount;
            sLockPath = probe.sLockPath;
            // The destination is locked for writing, even if the course itself was opened
            // read-only.
            bReadOnly = 0;
            probe.pLock = nullptr;
            probe.iLockCount = 0;
        }
    }
    // Runs after success and failure alike. The lent lock returns to the probe, whose destructor
    // releases it and deletes its file, and this object gets back its own path and lock.
    auto restore = [&] {
        SemHold hold(semLock);
        SemHold theirs(probe.semLock);
        // Differs only if a lock was lent; otherwise the probe has nothing to take back.
        if (pLock != pKeepLock) {
            probe.pLock = pLock;
            probe.iLockCount = iLockCount;
            probe.sLockPath = sLockPath;
        }
        pLock = pKeepLock;
        iLockCount = iKeepCount;
        sLockPath = tKeepLockPath;
        bReadOnly = bKeepReadOnly;
        sPath = tKeep;
    };
    sPath = pPath;
    try {
        Save();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
