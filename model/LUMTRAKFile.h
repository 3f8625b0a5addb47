// The file side of a course: its path, the streams that read and write it,
// and the lock file beside it that keeps two programs from writing the same
// course at once.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXString.h"
#include "model/LUMTRAKFileStream.h"

class QLXWinFile;
class LUMTRAKUserShare;

class LUMTRAKFile {
public:
    explicit LUMTRAKFile(const TCHAR* pPath);
    // Releases a held lock and closes both streams; never throws.
    virtual ~LUMTRAKFile();
    LUMTRAKFile(const LUMTRAKFile&) = delete;
    LUMTRAKFile& operator=(const LUMTRAKFile&) = delete;

    virtual void Load(bool bFull, bool bClose) = 0;
    virtual void LoadProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args);
    virtual void Save() = 0;
    virtual void SaveProgress(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, va_list args);
    virtual void StreamDestroy();
    virtual void CloseFileHeldOpen();
    virtual bool Open(bool bRead);
    virtual void StreamCreate();

    QLXString PathName() const { return sPath; }
    void PathSet(const TCHAR* pPath) { sPath = pPath; }
    bool IsReadOnly() const noexcept { return bReadOnly != 0; }
    void ShowProgressSet(bool b) noexcept { bShowProgress = b ? 1 : 0; }
    bool ShowProgress() const noexcept { return bShowProgress != 0; }
    int LockCount() const noexcept { return iLockCount; }
    bool HoldsWriteLock() const noexcept { return pLock != nullptr; }
    bool IsFileHeldOpen() const noexcept { return pFileHeldOpen != nullptr; }
    const QLXString& LockPath() const noexcept { return sLockPath; }

    // One attempt.  The holder is read from the lock file when another
    // program holds it; the caller deletes it (null when unknown).
    bool LockAccess(bool bReadOnlyRequest, bool& bRetryPossible, LUMTRAKUserShare*& pHolder);
    // n = 0 one attempt, n > 0 up to n*10 more, n < 0 until granted; an endless
    // wait ends with "Unable to lock file: %s" when the user cancels it.
    bool LockAccessRetry(int n);
    // The same; a refused request also hands over who holds the lock (none
    // when granted or when the lock file names no one).
    bool LockAccessRetry(int n, std::unique_ptr<LUMTRAKUserShare>& rHolder);
    bool LockAccessReadOnlyRetry(bool bRetry);
    void LockAccessAlways();
    void UnlockAccess();
    void LockMove(LUMTRAKFile& rOther);
    // The lock follows the file: the new name's lock is taken before the move.
    void Rename(const TCHAR* pNewPath);
    // Holds the destination's lock for the save.
    void SaveAs(const TCHAR* pPath);

    // The holder record of an open lock file: the current user's at the file's
    // position; read back from the beginning, none for a short or foreign record.
    static void LockHolderWrite(QLXWinFile& rLock);
    static LUMTRAKUserShare* LockHolderRead(QLXWinFile& rLock);
    // "Locked By: <user>, On Computer: <computer>", or "Locked by Unknown User".
    static QLXString LockHolderText(const LUMTRAKUserShare* pHolder);

    static void OpenReadOnlySet(bool b) noexcept;
    static bool OpenReadOnly() noexcept;
    // The lock file of a course path: without its last extension, plus ".lck".
    static QLXString LockPathOf(const TCHAR* pPath);

protected:
    // Formats and passes on to LoadProgress / SaveProgress.
    void LoadProgressF(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, ...);
    void SaveProgressF(uint64_t uPosition, uint64_t uTotal, const TCHAR* pFormat, ...);
    bool LockAttempt(bool bReadOnlyRequest, bool& bRetryPossible, LUMTRAKUserShare*& pHolder);
    // False for a file that exists and this user may not write.
    static bool WritableOrMissing(const TCHAR* pPath) noexcept;
    // The retry loop of both lock requests; iTries < 0: endless, cancellable.
    bool LockRetryLoop(bool bReadOnlyRequest, int iTries, std::unique_ptr<LUMTRAKUserShare>* pHolderOut = nullptr);
    // The sharing of the course file while this object reads or holds it.
    DWORD ReadShare() const noexcept;

    QLXWinFile* pLock = nullptr;
    int iLockCount = 0;
    QLXString sLockPath;
    QLXSemaphore semLock;
    unsigned char bReadOnly = 0;
    QLXString sPath;
    LUMTRAKFileStream* pStream = nullptr;
    LUMTRAKFileStream* pFileHeldOpen = nullptr;
    unsigned char bShowProgress = 1;
};
