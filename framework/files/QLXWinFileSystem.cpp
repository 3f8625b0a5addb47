// QLXWinFile: operations on files and folders by name.
#include <cstdlib>
#include <memory>

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"

namespace {

constexpr DWORD kCopyBuffer = 65536;
constexpr int kRetryCycle = 150;      // attempts per bar of the open-ended wait (15 s)
constexpr int kUnattendedCycles = 4;  // an open-ended wait nobody can cancel ends after a minute

// A name that cannot be queried counts as no link. INVALID_FILE_ATTRIBUTES has to be ruled out
// first, since it has every bit set and would pass the mask.
bool IsReparsePoint(const TCHAR* pName) noexcept
{
    DWORD a = ::GetFileAttributes(pName);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Compares volume serial number and file index rather than names, so a hard link or another
// spelling of the path is still recognised. A destination that does not exist cannot be opened and
// counts as different. hB stays open and belongs to the caller.
bool SameFile(const QLXString& tA, HANDLE hB) noexcept
{
    HANDLE hA = ::CreateFile(tA.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hA == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    bool bSame = ::GetFileInformationByHandle(hA, &a) && ::GetFileInformationByHandle(hB, &b) &&
                 a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                 a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(hA);
    return bSame;
}

} // namespace

bool QLXWinFile::Exists(const TCHAR* pName) noexcept
{
    return ::GetFileAttributes(pName) != INVALID_FILE_ATTRIBUTES;
}

bool QLXWinFile::IsDirectory(const TCHAR* pName) noexcept
{
    DWORD a = ::GetFileAttributes(pName);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void QLXWinFile::Delete(const TCHAR* pName)
{
    if (!::DeleteFile(pName)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Delete()"), TEXT("Unable to delete file %d %s"), e.Int(), pName);
    }
}

// Subfolders go first by recursion, then files, since RemoveDirectory takes only an empty folder.
// An exception from a subfolder stops the work there, and what was already deleted stays deleted.
void QLXWinFile::DeleteDirectory(const TCHAR* pFolder)
{
    // A junction or folder link goes by itself: what it points at is not ours.
    if (!IsReparsePoint(pFolder)) {
        QLXString tPattern = PathSplice(pFolder, TEXT("*"));
        {
            QLXFileList all(tPattern.c_str(), false, true);
            all.Rebuild();
            for (int i = 0; i < all.Count(); ++i) {
                QLXString tEntry = all.Element(i);
                if (IsDirectory(tEntry.c_str()))
                    DeleteDirectory(tEntry.c_str());
            }
        }
        QLXFileList files(tPattern.c_str(), false, false);
        files.Rebuild();
        // Failures are not checked here: a file that stays makes RemoveDirectory below fail and
        // throw.
        for (int i = 0; i < files.Count(); ++i)
            ::DeleteFile(files.Element(i));
    }
    if (!::RemoveDirectory(pFolder)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::DeleteDirectory()"), TEXT("Unable to delete directory: %d, '%s'"),
                                e.Int(), pFolder);
    }
}

void QLXWinFile::CreateDirectory(const TCHAR* pFolder, bool bStrict)
{
    if (::CreateDirectory(pFolder, nullptr))
        return;
    DWORD dwError = ::GetLastError();
    // Outside strict mode these two codes count as success. CreateDirectoryPath needs that,
    // because it also asks for folders that exist, and for the root of a drive Windows may answer
    // access denied. A real refusal passes the same way, so a normal return does not prove that
    // the folder is there.
    if (!bStrict && (dwError == ERROR_ACCESS_DENIED || dwError == ERROR_ALREADY_EXISTS))
        return;
    throw new QLXFatalError(QLXCode(dwError), TEXT("QLXWinFile::CreateDirectory()"),
                            TEXT("Unable to create directory: %s, %d"), pFolder,
                            static_cast<int>(dwError));
}

// Creates the folder part of the path, outermost folder first; what SplitPath returns as name and
// extension is not created. With bStrict, a folder that already exists along the path throws.
void QLXWinFile::CreateDirectoryPath(const TCHAR* pPath, bool bStrict)
{
    QLXString tDrive, tFolder, tName, tExtension;
    SplitPath(pPath, tDrive, tFolder, tName, tExtension);
    QLXStrings vParts;
    if (!tFolder.empty()) {
        vParts.push_back(tFolder);
        for (;;) {
            // Collects ever shorter paths, such as \a\b\c, \a\b and \a. The comparison ends the
            // loop when the text stops changing, which would otherwise repeat forever.
            QLXString tShorter = RemoveLastFileName(vParts.back().c_str());
            if (tShorter.empty() || ::lstrcmpi(tShorter.c_str(), vParts.back().c_str()) == 0)
                break;
            vParts.push_back(tShorter);
        }
    }
    for (auto it = vParts.rbegin(); it != vParts.rend(); ++it)
        CreateDirectory((tDrive + *it).c_str(), bStrict);
}

QLXString QLXWinFile::CurrentDirectoryGet()
{
    TCHAR buffer[MAX_PATH];
    DWORD n = ::GetCurrentDirectory(MAX_PATH, buffer);
    if (n == 0 || n >= MAX_PATH) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::CurrentDirectoryGet()"),
                                TEXT("Unable to Get Current Directory: %d"),
                                e.Int());
    }
    return QLXString(buffer, n);
}

void QLXWinFile::CurrentDirectorySet(const TCHAR* pFolder)
{
    if (!::SetCurrentDirectory(pFolder)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::CurrentDirectorySet()"),
                                TEXT("Unable to set current directory: %s, %d"),
                                pFolder, e.Int());
    }
}

// The destination comes first, the reverse of MoveFile. An existing destination makes the move
// fail; MoveReplace is the one that overwrites.
void QLXWinFile::Move(const TCHAR* pDestination, const TCHAR* pSource)
{
    if (!::MoveFile(pSource, pDestination)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::Move()"), TEXT("Unable to move files: '%s' <- '%s', %d"),
                                pDestination,
                                pSource, e.Int());
    }
}

// The flags do not allow a copy, so a file cannot be moved to another volume this way; FileCopy
// therefore puts its temporary file in the destination's folder.
void QLXWinFile::MoveReplace(const TCHAR* pDestination, const TCHAR* pSource)
{
    if (!::MoveFileEx(pSource, pDestination, MOVEFILE_REPLACE_EXISTING)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::MoveReplace()"), TEXT("Unable to move files: '%s' <- '%s', %d"),
                                pDestination, pSource, e.Int());
    }
}

// Tries the move at once, then about every 100 ms. With iSeconds at 3 the budget is 30, so up to
// 31 attempts are made; 0 means a single attempt and a negative value an open-ended wait. Running
// out of time and being cancelled end in the same exception.
void QLXWinFile::MoveRetry(const TCHAR* pDestination, const TCHAR* pSource, int iSeconds)
{
    auto attempt = [&]() {
        try {
            Move(pDestination, pSource);
            return true;
        } catch (...) {
            // Any failure is logged and retried, not just a file in use. The final exception
            // carries no system code, so the cause is found in the log.
            QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXWinFile::MoveRetry()"), TEXT("Uncaught exception")));
            return false;
        }
    };

    const bool bOpenEnded = iSeconds < 0;
    const int iBudget = bOpenEnded ? kRetryCycle : iSeconds * 10;
    const QLXFileProgressHook hook = QLXFileProgressHookGet();
    const bool bCancellable = hook.pShow != nullptr && hook.pCancelled != nullptr;
    bool bMoved = attempt();
    bool bShown = false;
    int iUsed = 0;
    int iCycles = 0;
    try {
        while (!bMoved) {
            if (!bOpenEnded && iUsed >= iBudget)
                break;
            ++iUsed;
            if (!bShown && hook.pShow != nullptr) {
                TCHAR title[512];
                QLXFormat(title, QLXCount(title), TEXT("Retry Access to File: %s"), pSource);
                hook.pShow(title, bOpenEnded);
                bShown = true;
            }
            if (hook.pStep != nullptr)
                hook.pStep(iUsed, iBudget, TEXT(""));
            // The bar starts over every 150 attempts. When nobody can cancel, the fourth round
            // ends the wait: 4 times 150 steps of 100 ms, about 60 s.
            if (bOpenEnded && iUsed >= kRetryCycle) {
                iUsed = 0;
                if (!bCancellable && ++iCycles >= kUnattendedCycles)
                    break;
            }
            ::Sleep(100);
            // A timed wait does not ask for a cancel and runs out its budget.
            if (bOpenEnded && bCancellable && hook.pCancelled())
                break;
            bMoved = attempt();
        }
    } catch (...) {
        // Reached when a hook throws, for example; the window is closed before the exception goes
        // on.
        if (bShown && hook.pClose != nullptr)
            hook.pClose();
        throw;
    }
    if (bShown && hook.pClose != nullptr)
        hook.pClose();
    if (!bMoved)
        throw new QLXFatalError(TEXT("QLXWinFile::MoveRetry()"), TEXT("Unable to move files: '%s' <- '%s'"),
                                pDestination, pSource);
}

// Copies the contents only: the source's attributes and times are not carried over. An existing
// destination keeps its old contents until the last step replaces it.
void QLXWinFile::FileCopy(const TCHAR* pDestination, const TCHAR* pSource)
{
    std::unique_ptr<BYTE, decltype(&std::free)> buffer(static_cast<BYTE*>(std::malloc(kCopyBuffer)), &std::free);
    if (!buffer)
        throw new QLXFatalError(TEXT("QLXWinFile::FileCopy()"), TEXT("Unable to allocate buffer: %d"),
                                static_cast<int>(kCopyBuffer));

    // The source first, so that a missing source leaves the destination alone.
    QLXWinFile source;
    source.Open(pSource, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    QLXString tDestination = GetFullPathNameEx(pDestination);
    if (::lstrcmpi(tDestination.c_str(), GetFullPathNameEx(pSource).c_str()) == 0 ||
        SameFile(tDestination, source.Handle()))
        throw new QLXFatalError(TEXT("QLXWinFile::FileCopy()"), TEXT("Unable to copy file onto itself: '%s' <- '%s'"),
                                pDestination, pSource);

    // Written beside the destination and moved into place only when complete.
    QLXString tFolder = RemoveLastFileName(tDestination.c_str());
    // With number 0 the system creates the file to reserve its name, which is why it is opened
    // below with CREATE_ALWAYS.
    QLXString tTemp = TempFileNameInPath(tFolder.empty() ? TEXT(".") : tFolder.c_str(), TEXT("qlx"), 0);
    try {
        // Declared inside the try, so it is destroyed before the handler below deletes the
        // temporary file.
        QLXWinFile target;
        target.Open(tTemp.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        for (;;) {
            DWORD n = source.Read(buffer.get(), kCopyBuffer);
            if (n == 0)
                break;
            target.Write(buffer.get(), n);
        }
        target.Close();
        source.Close();
        MoveReplace(pDestination, tTemp.c_str());
    } catch (...) {
        if (!::DeleteFile(tTemp.c_str()))
            QLXErrorLogQuiet(TEXT("QLXWinFile::FileCopy()"), TEXT("Unable to delete file %d %s"),
                             static_cast<int>(::GetLastError()), tTemp.c_str());
        throw;
    }
}

ULONGLONG QLXWinFile::FileSize(const TCHAR* pName)
{
    QLXWinFile file;
    file.OpenShare(pName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    ULONGLONG uSize = file.Size();
    file.Close();
    return uSize;
}

void QLXWinFile::FileSize(const TCHAR* pName, DWORD& dwLow, DWORD& dwHigh)
{
    ULONGLONG uSize = FileSize(pName);
    // For 5368709120 bytes, dwHigh gets 1 and dwLow 1073741824.
    dwLow = static_cast<DWORD>(uSize & 0xFFFFFFFF);
    dwHigh = static_cast<DWORD>(uSize >> 32);
}

// Finds out by trying: it creates, writes and deletes a small file. Failure at any step, the
// delete included, gives false and a log entry.
bool QLXWinFile::IsDirectoryWritable(const TCHAR* pFolder, const TCHAR* pPrefix) noexcept
{
    QLXString tTemp;
    try {
        tTemp = TempFileNameInPath(pFolder, pPrefix, 0);
        QLXWinFile file;
        file.Open(tTemp.c_str(), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        file.WriteByte(0);
        file.Close();
        Delete(tTemp.c_str());
        return true;
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXWinFile::IsDirectoryWritable()"), TEXT("Uncaught exception")));
        if (!tTemp.empty())
            ::DeleteFile(tTemp.c_str());
        return false;
    }
}

QLXString QLXWinFile::TempDirectory()
{
    TCHAR buffer[261];
    DWORD n = ::GetTempPath(static_cast<DWORD>(QLXCount(buffer)), buffer);
    if (n == 0 || n >= QLXCount(buffer)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::TempDirectory()"), TEXT("Unable to get temp directory: %d"),
                                e.Int());
    }
    return QLXString(buffer, n);
}

// Number 0 makes the system pick a free name and create an empty file under it, which the caller
// has to delete. Any other number only builds the name, without creating the file or checking for
// one.
QLXString QLXWinFile::TempFileName(const TCHAR* pPrefix, UINT uNumber)
{
    QLXString tFolder = TempDirectory();
    TCHAR buffer[MAX_PATH];
    if (::GetTempFileName(tFolder.c_str(), pPrefix, uNumber, buffer) == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::TempFileName()"), TEXT("Unable to get temporary file: %d"),
                                e.Int());
    }
    return buffer;
}

QLXString QLXWinFile::TempFileNameInPath(const TCHAR* pFolder, const TCHAR* pPrefix, UINT uNumber)
{
    TCHAR buffer[MAX_PATH];
    if (::GetTempFileName(pFolder, pPrefix, uNumber, buffer) == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXWinFile::TempFileNameInPath()"), TEXT("Unable to get temporary file: %d"),
                                e.Int());
    }
    return buffer;
}

// Accepts exactly a letter and a colon: "C:" passes, while a trailing backslash throws. A
// well-formed name with no such drive returns false instead.
bool QLXWinFile::LogicalDriveLegal(const TCHAR* pName)
{
    TCHAR c = pName != nullptr ? pName[0] : 0;
    bool bLetter = (c >= TEXT('A') && c <= TEXT('Z')) || (c >= TEXT('a') && c <= TEXT('z'));
    // The order of the tests matters: a null or empty name fails as no letter before pName[1] is
    // read, and pName[2] is read only after a colon.
    if (!bLetter || pName[1] != TEXT(':') || pName[2] != 0)
        throw new QLXFatalError(TEXT("QLXWinFile::LogicalDriveLegal()"), TEXT("Illegal Drive Name: '%s'"),
                                pName != nullptr ? pName : TEXT(""));
    // For "d:" this gives 3, so the bit of value 8 is tested. Comparing with 'a' is enough, since
    // only letters get here and lower case has the higher codes.
    int iDrive = (c >= TEXT('a') ? c - TEXT('a') : c - TEXT('A'));
    return (::GetLogicalDrives() & (1u << iDrive)) != 0;
}
