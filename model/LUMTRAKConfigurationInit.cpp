/*
 * Settles where the course files live after an installation has left a PathToFilesInstall value in
 * the current user's registry key. Init reads the install, user and machine folder values, works
 * out from which of them exist where the files were kept so far, and hands both folders to
 * PossibleMove. That function brings them into comparable form, asks the user and lets MoveFiles
 * copy the course files. Only after it returns does Init record the new folder and delete
 * PathToFilesInstall, so leaving by CANCEL or by an exception brings the same question at the next
 * interactive start.
 */
#include "model/LUMTRAKConfigurationInit.h"

#include <cstring>
#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"

namespace {

const TCHAR* const kInstallKey = TEXT("Software\\Quillfeather Software\\LUMTRAK\\4.0\\Installation");
constexpr size_t kFolderChars = 520;

// An empty value and a lone "~" both mean that no folder was chosen, and the callers then take a
// default one. Only the exact text "~" counts so: "~\Data" is a set path.
bool IsSetPath(const TCHAR* p)
{
    return p[0] != 0 && !(p[0] == TEXT('~') && p[1] == 0);
}

// Cuts instead of failing: with iSize 520, a text of 600 characters leaves 519 and the terminating
// null. iSize must be at least 1, because the length is cut to iSize - 1.
void CopyCut(TCHAR* pTarget, size_t iSize, const QLXString& t)
{
    size_t n = t.size() < iSize ? t.size() : iSize - 1;
    std::memcpy(pTarget, t.c_str(), n * sizeof(TCHAR));
    pTarget[n] = 0;
}

void LogInformation(const TCHAR* pFormat, ...)
{
    // Without a log object the message is dropped, so the callers need no check of their own.
    if (pQLXLog == nullptr)
        return;
    va_list args;
    va_start(args, pFormat);
    pQLXLog->InformationV(pFormat, args);
    va_end(args);
}

// Volume serial and file index: two names of one file or folder (case, 8.3
// form, a second path) compare equal.
bool SameObject(const TCHAR* a, const TCHAR* b)
{
    auto identify = [](const TCHAR* p, BY_HANDLE_FILE_INFORMATION& r) {
        // Asking for no access rights is enough to read the identity, the sharing flags let the
        // open succeed beside other users of the file, and FILE_FLAG_BACKUP_SEMANTICS is what
        // allows CreateFile to open a folder.
        HANDLE h = ::CreateFile(p, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        bool ok = ::GetFileInformationByHandle(h, &r) != FALSE;
        ::CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    // A path that cannot be opened counts as different, so in MoveFiles a destination file that
    // does not exist yet goes on to be copied.
    if (!identify(a, ia) || !identify(b, ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

// The last write time in local time, month first, for instance 03/09/24 14:05:00. A file whose
// time cannot be read gives empty text, which leaves a gap in the question but does not stop the
// move.
QLXString Stamp(const TCHAR* pPath)
{
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    FILETIME ftLocal{};
    SYSTEMTIME st{};
    if (!::GetFileAttributesEx(pPath, GetFileExInfoStandard, &fa) ||
        !::FileTimeToLocalFileTime(&fa.ftLastWriteTime, &ftLocal) || !::FileTimeToSystemTime(&ftLocal, &st))
        return QLXString();
    TCHAR text[32];
    QLXFormat(text, QLXCount(text), TEXT("%02d/%02d/%02d %02d:%02d:%02d"), st.wMonth, st.wDay, st.wYear % 100, st.wHour,
              st.wMinute, st.wSecond);
    return text;
}

bool IsCourseFile(const TCHAR* pName)
{
    // "*.lum" also finds longer extensions through their short names.
    return _tcsicmp(QLXWinFile::Extension(pName), TEXT("lum")) == 0;
}

// Ties the progress window to a scope, so that an exception during the copying also closes it. The
// hook is copied once, which keeps show, step and close with the same set of functions; each of
// them may be null.
class Progress {
public:
    explicit Progress(const TCHAR* pTitle) : hook(QLXFileProgressHookGet())
    {
        if (hook.pShow != nullptr)
            hook.pShow(pTitle, false);
    }
    ~Progress() { Close(); }
    void Step(int i, int n, const TCHAR* pText)
    {
        if (hook.pStep != nullptr)
            hook.pStep(i, n, pText);
    }
    void Close() noexcept
    {
        if (hook.pShow != nullptr && hook.pClose != nullptr)
            hook.pClose();
        // A null pShow marks the window as closed, so the destructor does nothing after an
        // explicit Close.
        hook.pShow = nullptr;
    }

private:
    QLXFileProgressHook hook;
};

// Only top-level course files are carried over; say what else stays behind.
void TellLeftBehind(const TCHAR* pDestination, const TCHAR* pSource)
{
    QLXFileList all(QLXWinFile::PathSplice(pSource, TEXT("*")).c_str(), false, true);
    int n = all.Rebuild();
    QLXString tList;
    int iShown = 0, iLeft = 0;
    for (int i = 0; i < n; ++i) {
        QLXString tPath = all.Element(i);
        QLXString tName = QLXWinFile::RemovePath(tPath.c_str());
        bool bFolder = QLXWinFile::IsDirectory(tPath.c_str());
        if (!bFolder && IsCourseFile(tName.c_str()))
            continue;
        ++iLeft;
        // Names at most 20 items while iLeft goes on counting: with 23 left behind, the message
        // shows 20 names and a line of dots.
        if (iShown < 20) {
            tList += TEXT("\t");
            tList += tName;
            if (bFolder)
                tList += TEXT("\\");
            tList += TEXT("\n");
            ++iShown;
        }
    }
    if (iLeft == 0)
        return;
    if (iLeft > iShown)
        tList += TEXT("\t...\n");
    // Sized from the list itself, plus two folder paths and 512 characters for the wording,
    // because the length of the names is not known beforehand.
    QLXString text(tList.size() + 2 * kFolderChars + 512, TEXT('\0'));
    QLXFormat(text.data(), text.size(),
              TEXT("Only the course files were copied from\n\n\t%s\n\n\tto\n\n\t%s\n\nThese items were not carried over ")
              TEXT("and stay at the old location:\n\n%s\nCopy them yourself if you still need them."),
              pSource, pDestination, tList.c_str());
    QLXMessageBox(nullptr, text.c_str(), TEXT("LUMTRAK File Movement"), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

} // namespace

// Resolves a stored value by the rules of the newer installations and tries to create the folder.
// An unset value leads to QLX\LUMTRAK under the application data, or to the Data folder of the
// program when the shell names no such place.
const TCHAR* lumtrakNewFilesLocation(const TCHAR* pPath)
{
    static TCHAR result[kFolderChars];
    QLXString t;
    if (pPath != nullptr && IsSetPath(pPath)) {
        t = pPath;
        lumtrakCreateFolderLenient(t);
    } else {
        QLXString tAppData = lumtrakc::AppDataFolder();
        if (!tAppData.empty()) {
            t = QLXWinFile::PathSplice(tAppData, TEXT("QLX"));
            // The parent comes first, since LUMTRAK cannot be created inside a QLX folder that is
            // not there.
            QLXWinFile::CreateDirectory(t.c_str());
            t = QLXWinFile::PathSplice(t, TEXT("LUMTRAK"));
            QLXWinFile::CreateDirectory(t.c_str());
        } else {
            t = lumtrakDirectory(TEXT("Data"));
            QLXWinFile::CreateDirectory(t.c_str());
        }
    }
    CopyCut(result, QLXCount(result), t);
    return result;
}

// Differs from lumtrakNewFilesLocation in two ways: a set path is returned without being created,
// and there is no fallback to the Data folder. The buffer is its own, so one result of each
// function can be held at the same time.
const TCHAR* lumtrakOldFilesLocation(const TCHAR* pPath)
{
    static TCHAR result[kFolderChars];
    if (pPath != nullptr && IsSetPath(pPath)) {
        CopyCut(result, QLXCount(result), pPath);
        return result;
    }
    QLXString t;
    QLXString tAppData = lumtrakc::AppDataFolder();
    if (!tAppData.empty())
        t = QLXWinFile::PathSplice(QLXWinFile::PathSplice(tAppData, TEXT("QLX")), TEXT("LUMTRAK"));
    lumtrakCreateFolderLenient(t);
    CopyCut(result, QLXCount(result), t);
    return result;
}

// Takes the machine's value out of later runs. When the key cannot be opened for full access, the
// marker written to the user's key makes Init disregard that value from then on.
void lumtrakRemoveHKLMPathToFiles(QLXRegKey& rCurrentUser)
{
    std::unique_ptr<QLXRegKey> pMachine(
        QLXRegKey::pLocalMachine != nullptr ? QLXRegKey::pLocalMachine->Open(kInstallKey, KEY_ALL_ACCESS) : nullptr);
    if (pMachine) {
        pMachine->ValueDelete(TEXT("PathToFiles"));
        return;
    }
    rCurrentUser.ValueSet(TEXT("IgnoreHKLMPathToFiles"), TEXT("true"));
}

// Asks nothing when both values lead to the same folder. bOldIsNew says that the old value came
// from a newer kind of installation, so it is resolved by the new rules as well.
void PossibleMove(const TCHAR* pNewPath, const TCHAR* pOldPath, bool bOldIsNew)
{
    // Kept in a string at once: with bOldIsNew the next line calls the same function again, which
    // overwrites its static buffer.
    QLXString tNew = lumtrakNewFilesLocation(pNewPath);
    QLXString tOld = bOldIsNew ? lumtrakNewFilesLocation(pOldPath) : lumtrakOldFilesLocation(pOldPath);

    // Each form replaces both names only when both can be had.
    using Form = QLXString (*)(const TCHAR*);
    // Both names must be in one form to be compared, since a short and a long name of one folder
    // differ as text. An empty result or an exception therefore leaves both as they were.
    auto both = [&tNew, &tOld](Form f) {
        try {
            QLXString a = f(tNew.c_str());
            QLXString b = f(tOld.c_str());
            if (a.empty() || b.empty())
                return false;
            tNew = a;
            tOld = b;
            return true;
        } catch (QLXError* pError) {
            QLXErrorLogQuiet(pError);
            return false;
        }
    };
    // Full paths come first, then short names; long names are tried only when the short ones
    // cannot be had for both. Where PROGRA~1 is the short name of Program Files, C:\Program Files
    // and C:\PROGRA~1 come out alike.
    both(&QLXWinFile::GetFullPathNameEx);
    if (!both(&QLXWinFile::GetShortPathNameEx))
        both(&QLXWinFile::GetLongPathNameEx);
    // Without this check the user would be asked to move files from a folder to itself.
    if (_tcsicmp(tNew.c_str(), tOld.c_str()) == 0 || SameObject(tNew.c_str(), tOld.c_str()))
        return;

    TCHAR text[4096];
    QLXFormat(text, QLXCount(text),
              TEXT("A recent LUMTRAK installation has changed the location where your files are stored from:\n\n\t%s\n\n")
              TEXT("\t\tto\n\n\t%s\n\nTo move your files from the old location to the new location, click the YES ")
              TEXT("button.  To leave your files at their current location, click the NO button.  To exit LUMTRAK ")
              TEXT("immediately, click the CANCEL button.  If you are uncertain which button to click, click the CANCEL ")
              TEXT("button, and consult with your system administrator.  If you can not find your files after ")
              TEXT("completing this operation, consult with your system administrator."),
              tOld.c_str(), tNew.c_str());
    int r = QLXMessageBox(nullptr, text, TEXT("LUMTRAK Configuration"),
                          MB_YESNOCANCEL | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST);
    switch (r) {
    case IDYES:
        MoveFiles(tNew.c_str(), tOld.c_str());
        break;
    // Nothing is copied, yet Init still goes on to make the new folder the current one.
    case IDNO:
        break;
    case IDCANCEL:
        ::ExitProcess(0);
    // A result other than the three buttons is an error and not an answer; it leaves Init before
    // the registry values change.
    default:
        throw new QLXFatalError(TEXT("lumtrakc:PossibleMove()"), TEXT("Illegal Return Code:%d"), r);
    }
}

void MoveFiles(const TCHAR* pDestination, const TCHAR* pSource)
{
    static const TCHAR* const kLocation = TEXT("lumtrakc:MoveFiles()");
    TCHAR title[2 * kFolderChars + 64];
    QLXFormat(title, QLXCount(title), TEXT("File Move To: '%s', From: '%s'"), pDestination, pSource);
    Progress progress(title);

    QLXFileList list(QLXWinFile::PathSplice(pSource, TEXT("*.lum")).c_str());
    list.Rebuild();
    // The names are gathered before the first copy, so the progress window knows the total from
    // the start.
    QLXStrings vFiles;
    for (int i = 0; i < list.Count(); ++i) {
        QLXString tName = QLXWinFile::RemovePath(list.Element(i));
        if (IsCourseFile(tName.c_str()))
            vFiles.push_back(tName);
    }
    int n = static_cast<int>(vFiles.size());
    for (int i = 0; i < n; ++i) {
        const QLXString& tName = vFiles[static_cast<size_t>(i)];
        TCHAR step[MAX_PATH + 16];
        QLXFormat(step, QLXCount(step), TEXT("File: %s"), tName.c_str());
        progress.Step(i + 1, n, step);
        QLXString tTo = QLXWinFile::PathSplice(pDestination, tName.c_str());
        QLXString tFrom = QLXWinFile::PathSplice(pSource, tName.c_str());
        if (SameObject(tTo.c_str(), tFrom.c_str())) {
            // Already in place under another name of the folder.
        } else if (!QLXWinFile::Exists(tTo.c_str())) {
            QLXWinFile::FileCopy(tTo.c_str(), tFrom.c_str());
        } else {
            TCHAR text[4096];
            QLXFormat(text, QLXCount(text),
                      TEXT("Before moving the file\n\n\t%s\n\n\twith time/date stamp %s,\n\na similarly named file was ")
                      TEXT("found at the destination\n\n\t%s\n\n\twith time/date stamp %s.\n\nTo overwrite the ")
                      TEXT("destination file, click the YES button.  To leave the destination file alone, click the NO ")
                      TEXT("button.  To exit LUMTRAK immediately, click the CANCEL button."),
                      tFrom.c_str(), Stamp(tFrom.c_str()).c_str(), tTo.c_str(), Stamp(tTo.c_str()).c_str());
            int r = QLXMessageBox(nullptr, text, TEXT("LUMTRAK File Movement"), MB_YESNOCANCEL | MB_ICONWARNING);
            switch (r) {
            case IDYES:
                // Copied beside the destination and moved over it: the old file goes only once the new one is whole.
                QLXWinFile::FileCopy(tTo.c_str(), tFrom.c_str());
                break;
            case IDNO:
                break;
            case IDCANCEL:
                // ExitProcess does not run the destructor of progress, so the window is closed by
                // hand first.
                progress.Close();
                ::ExitProcess(0);
            default:
                throw new QLXFatalError(kLocation, TEXT("Unexpected dialog response: %d"), r);
            }
        }
        progress.Step(i + 1, n, TEXT("File: "));
    }
    // Closed here and not at the end of the scope, so that it is gone before the message about the
    // remaining items appears.
    progress.Close();
    TellLeftBehind(pDestination, pSource);
}

void LUMTRAKConfiguration::Init(bool bInteractive)
{
    static const TCHAR* const kLocation = TEXT("LUMTRAKConfiguration::Init()");
    if (lumtrakUsersIniPath()[0] != 0)
        return;
    if (QLXRegKey::pCurrentUser == nullptr)
        return;
    // Full access is needed because values are set and deleted below; the machine's key is only
    // read here.
    std::unique_ptr<QLXRegKey> pUser(QLXRegKey::pCurrentUser->Open(kInstallKey, KEY_ALL_ACCESS));
    if (!pUser)
        return;
    std::unique_ptr<QLXRegKey> pMachine(
        QLXRegKey::pLocalMachine != nullptr ? QLXRegKey::pLocalMachine->Open(kInstallKey, KEY_READ) : nullptr);

    TCHAR install[kFolderChars] = {}, user[kFolderChars] = {}, machine[kFolderChars] = {};
    TCHAR ignore[16] = {}, last[16] = {};
    // Folder values longer than MAX_PATH characters are refused, in either character width.
    constexpr DWORD kFolderBytes = MAX_PATH * sizeof(TCHAR), kShortBytes = sizeof(ignore);
    bool bInstall = pUser->ValueGet(TEXT("PathToFilesInstall"), install, kFolderBytes);
    bool bUser = pUser->ValueGet(TEXT("PathToFiles"), user, kFolderBytes);
    bool bMachine = pMachine && pMachine->ValueGet(TEXT("PathToFiles"), machine, kFolderBytes);
    bool bIgnorePresent = pUser->ValueGet(TEXT("IgnoreHKLMPathToFiles"), ignore, kShortBytes);
    bool bLast = pUser->ValueGet(TEXT("LastInstalledVersion"), last, kShortBytes);
    // Expanded before anything is compared, so that the folders shown, copied between and stored
    // carry the user's name in place of %USER%.
    lumtrakExpandUser(install, kFolderChars);
    lumtrakExpandUser(user, kFolderChars);
    lumtrakExpandUser(machine, kFolderChars);
    bool bIgnore = false;
    // An absent marker means false. Any text but true or false, in either letter case, is a fatal
    // error, even when no installation is pending.
    if (bIgnorePresent) {
        if (_tcsicmp(ignore, TEXT("true")) == 0)
            bIgnore = true;
        else if (_tcsicmp(ignore, TEXT("false")) != 0)
            throw new QLXFatalError(kLocation, TEXT("Illegal 'IgnoreHKLMPathToFiles' Value: '%s'"), ignore);
    }

    if (bInstall)
        LogInformation(TEXT("%s:\nHKCUPathToFilesInstall: %d,'%s'\nHKCUPathToFiles:          %d,'%s'\nHKLMPathToFiles:  ")
                       TEXT("        %d,'%s'\nbIgnoreHKLMPathToFiles: %d\ntLastInstalledVersion:    %d,'%s'"),
                       kLocation, bInstall ? 1 : 0, install, bUser ? 1 : 0, user, bMachine ? 1 : 0, machine,
                       bIgnore ? 1 : 0, bLast ? 1 : 0, last);
    // Applied after the log entry, which thus shows the machine's value as it was found. Clearing
    // bMachine also keeps lumtrakRemoveHKLMPathToFiles from being called below.
    if (bIgnore)
        bMachine = false;
    if (!bInstall)
        return;
    // The move needs an answer from the user, so a run without one stops here and leaves the
    // values for the next interactive start.
    if (!bInteractive) {
        QLXAppErrorBox(TEXT("Invoke LUMTRAK Before Synchronization"));
        LogInformation(TEXT("Invoke LUMTRAK Before Synchronization"));
        return;
    }

    // Chooses the old folder by which values exist. A machine value that is not ignored is the
    // source, even beside a user value. A user value alone is resolved by the old rules when
    // LastInstalledVersion is missing and by the new rules when it is there. With neither, there
    // is nothing to move.
    if (!bMachine && bUser && !bLast) {
        LogInformation(TEXT("New Install Over Old MSI"));
        PossibleMove(install, user, false);
    } else if (!bMachine && bUser) {
        LogInformation(TEXT("New Install Over New Install"));
        PossibleMove(install, user, true);
    } else if (bMachine && !bUser) {
        LogInformation(TEXT("New Install Over Old SETUP"));
        PossibleMove(install, machine, false);
    } else if (bMachine && bUser) {
        LogInformation(TEXT("New Install Over Old MSI and Old SETUP"));
        PossibleMove(install, machine, false);
    } else {
        LogInformation(TEXT("New Install with No Prior Installation"));
    }
    // The install value is deleted only after its folder has been stored: if the deletion is not
    // reached, the next run still finds it and goes through the same steps.
    pUser->ValueSet(TEXT("PathToFiles"), install);
    pUser->ValueDelete(TEXT("PathToFilesInstall"));
    if (bMachine)
        lumtrakRemoveHKLMPathToFiles(*pUser);
    pUser->ValueSet(TEXT("LastInstalledVersion"), TEXT("2.6b"));
}
