#include "model/LUMTRAKConfigurationInit.h"

#include <cwchar>
#include <memory>

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXLog.h"
#include "framework/core/QLXMessageBox.h"
#include "framework/files/QLXFileList.h"
#include "framework/files/QLXFileProgress.h"
#include "framework/files/QLXWinFile.h"
#include "model/LUMTRAKConfiguration.h"

namespace {

const wchar_t* const kInstallKey = L"Software\\Quillfeather Software\\LUMTRAK\\4.0\\Installation";
constexpr size_t kFolderChars = 520;

bool IsSet(const wchar_t* p)
{
    return p[0] != 0 && !(p[0] == L'~' && p[1] == 0);
}

void CopyCut(wchar_t* pTarget, size_t iSize, const QLXString& t)
{
    size_t n = t.size() < iSize ? t.size() : iSize - 1;
    std::wmemcpy(pTarget, t.c_str(), n);
    pTarget[n] = 0;
}

void LogInformation(const wchar_t* pFormat, ...)
{
    if (pQLXLog == nullptr)
        return;
    va_list args;
    va_start(args, pFormat);
    pQLXLog->InformationV(pFormat, args);
    va_end(args);
}

// Volume serial and file index: two names of one file or folder (case, 8.3
// form, a second path) compare equal.
bool SameObject(const wchar_t* a, const wchar_t* b)
{
    auto identify = [](const wchar_t* p, BY_HANDLE_FILE_INFORMATION& r) {
        HANDLE h = ::CreateFileW(p, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        bool ok = ::GetFileInformationByHandle(h, &r) != FALSE;
        ::CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!identify(a, ia) || !identify(b, ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

QLXString Stamp(const wchar_t* pPath)
{
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    FILETIME ftLocal{};
    SYSTEMTIME st{};
    if (!::GetFileAttributesExW(pPath, GetFileExInfoStandard, &fa) ||
        !::FileTimeToLocalFileTime(&fa.ftLastWriteTime, &ftLocal) || !::FileTimeToSystemTime(&ftLocal, &st))
        return QLXString();
    wchar_t text[32];
    QLXFormat(text, QLXCount(text), L"%02d/%02d/%02d %02d:%02d:%02d", st.wMonth, st.wDay, st.wYear % 100, st.wHour,
              st.wMinute, st.wSecond);
    return text;
}

bool IsCourseFile(const wchar_t* pName)
{
    // "*.lum" also finds longer extensions through their short names.
    return _wcsicmp(QLXWinFile::Extension(pName), L"lum") == 0;
}

class Progress {
public:
    explicit Progress(const wchar_t* pTitle) : hook(QLXFileProgressHookGet())
    {
        if (hook.pShow != nullptr)
            hook.pShow(pTitle, false);
    }
    ~Progress() { Close(); }
    void Step(int i, int n, const wchar_t* pText)
    {
        if (hook.pStep != nullptr)
            hook.pStep(i, n, pText);
    }
    void Close() noexcept
    {
        if (hook.pShow != nullptr && hook.pClose != nullptr)
            hook.pClose();
        hook.pShow = nullptr;
    }

private:
    QLXFileProgressHook hook;
};

// Only top-level course files are carried over; say what else stays behind.
void TellLeftBehind(const wchar_t* pDestination, const wchar_t* pSource)
{
    QLXFileList all(QLXWinFile::PathSplice(pSource, L"*").c_str(), false, true);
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
        if (iShown < 20) {
            tList += L"\t";
            tList += tName;
            if (bFolder)
                tList += L"\\";
            tList += L"\n";
            ++iShown;
        }
    }
    if (iLeft == 0)
        return;
    if (iLeft > iShown)
        tList += L"\t...\n";
    std::wstring text(tList.size() + 2 * kFolderChars + 512, L'\0');
    QLXFormat(text.data(), text.size(),
              L"Only the course files were copied from\n\n\t%s\n\n\tto\n\n\t%s\n\nThese items were not carried over "
              L"and stay at the old location:\n\n%s\nCopy them yourself if you still need them.",
              pSource, pDestination, tList.c_str());
    QLXMessageBox(nullptr, text.c_str(), L"LUMTRAK File Movement", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

} // namespace

const wchar_t* lumtrakNewFilesLocation(const wchar_t* pPath)
{
    static wchar_t result[kFolderChars];
    QLXString t;
    if (pPath != nullptr && IsSet(pPath)) {
        t = pPath;
        lumtrakCreateFolderLenient(t);
    } else {
        QLXString tAppData = lumtrakc::AppDataFolder();
        if (!tAppData.empty()) {
            t = QLXWinFile::PathSplice(tAppData, L"QLX");
            QLXWinFile::CreateDirectory(t.c_str());
            t = QLXWinFile::PathSplice(t, L"LUMTRAK");
            QLXWinFile::CreateDirectory(t.c_str());
        } else {
            t = lumtrakDirectory(L"Data");
            QLXWinFile::CreateDirectory(t.c_str());
        }
    }
    CopyCut(result, QLXCount(result), t);
    return result;
}

const wchar_t* lumtrakOldFilesLocation(const wchar_t* pPath)
{
    static wchar_t result[kFolderChars];
    if (pPath != nullptr && IsSet(pPath)) {
        CopyCut(result, QLXCount(result), pPath);
        return result;
    }
    QLXString t;
    QLXString tAppData = lumtrakc::AppDataFolder();
    if (!tAppData.empty())
        t = QLXWinFile::PathSplice(QLXWinFile::PathSplice(tAppData, L"QLX"), L"LUMTRAK");
    lumtrakCreateFolderLenient(t);
    CopyCut(result, QLXCount(result), t);
    return result;
}

void lumtrakRemoveHKLMPathToFiles(QLXRegKey& rCurrentUser)
{
    std::unique_ptr<QLXRegKey> pMachine(
        QLXRegKey::pLocalMachine != nullptr ? QLXRegKey::pLocalMachine->Open(kInstallKey, KEY_ALL_ACCESS) : nullptr);
    if (pMachine) {
        pMachine->ValueDelete(L"PathToFiles");
        return;
    }
    rCurrentUser.ValueSet(L"IgnoreHKLMPathToFiles", L"true");
}

void PossibleMove(const wchar_t* pNewPath, const wchar_t* pOldPath, bool bOldIsNew)
{
    QLXString tNew = lumtrakNewFilesLocation(pNewPath);
    QLXString tOld = bOldIsNew ? lumtrakNewFilesLocation(pOldPath) : lumtrakOldFilesLocation(pOldPath);

    // Each form replaces both names only when both can be had.
    using Form = QLXString (*)(const TCHAR*);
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
            QLXErrorEnd(pError);
            return false;
        }
    };
    both(&QLXWinFile::GetFullPathNameEx);
    if (!both(&QLXWinFile::GetShortPathNameEx))
        both(&QLXWinFile::GetLongPathNameEx);
    if (_wcsicmp(tNew.c_str(), tOld.c_str()) == 0 || SameObject(tNew.c_str(), tOld.c_str()))
        return;

    wchar_t text[4096];
    QLXFormat(text, QLXCount(text),
              L"A recent LUMTRAK installation has changed the location where your files are stored from:\n\n\t%s\n\n"
              L"\t\tto\n\n\t%s\n\nTo move your files from the old location to the new location, click the YES "
              L"button.  To leave your files at their current location, click the NO button.  To exit LUMTRAK "
              L"immediately, click the CANCEL button.  If you are uncertain which button to click, click the CANCEL "
              L"button, and consult with your system administrator.  If you can not find your files after "
              L"completing this operation, consult with your system administrator.",
              tOld.c_str(), tNew.c_str());
    int r = QLXMessageBox(nullptr, text, L"LUMTRAK Configuration",
                          MB_YESNOCANCEL | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST);
    switch (r) {
    case IDYES:
        MoveFiles(tNew.c_str(), tOld.c_str());
        break;
    case IDNO:
        break;
    case IDCANCEL:
        ::ExitProcess(0);
    default:
        throw new QLXFatalError(L"lumtrakc:PossibleMove()", L"Illegal Return Code:%d", r);
    }
}

void MoveFiles(const wchar_t* pDestination, const wchar_t* pSource)
{
    static const wchar_t* const kLocation = L"lumtrakc:MoveFiles()";
    wchar_t title[2 * kFolderChars + 64];
    QLXFormat(title, QLXCount(title), L"File Move To: '%s', From: '%s'", pDestination, pSource);
    Progress progress(title);

    QLXFileList list(QLXWinFile::PathSplice(pSource, L"*.lum").c_str());
    list.Rebuild();
    QLXStrings vFiles;
    for (int i = 0; i < list.Count(); ++i) {
        QLXString tName = QLXWinFile::RemovePath(list.Element(i));
        if (IsCourseFile(tName.c_str()))
            vFiles.push_back(tName);
    }
    int n = static_cast<int>(vFiles.size());
    for (int i = 0; i < n; ++i) {
        const QLXString& tName = vFiles[static_cast<size_t>(i)];
        wchar_t step[MAX_PATH + 16];
        QLXFormat(step, QLXCount(step), L"File: %s", tName.c_str());
        progress.Step(i + 1, n, step);
        QLXString tTo = QLXWinFile::PathSplice(pDestination, tName.c_str());
        QLXString tFrom = QLXWinFile::PathSplice(pSource, tName.c_str());
        if (SameObject(tTo.c_str(), tFrom.c_str())) {
            // Already in place under another name of the folder.
        } else if (!QLXWinFile::Exists(tTo.c_str())) {
            QLXWinFile::FileCopy(tTo.c_str(), tFrom.c_str());
        } else {
            wchar_t text[4096];
            QLXFormat(text, QLXCount(text),
                      L"Before moving the file\n\n\t%s\n\n\twith time/date stamp %s,\n\na similarly named file was "
                      L"found at the destination\n\n\t%s\n\n\twith time/date stamp %s.\n\nTo overwrite the "
                      L"destination file, click the YES button.  To leave the destination file alone, click the NO "
                      L"button.  To exit LUMTRAK immediately, click the CANCEL button.",
                      tFrom.c_str(), Stamp(tFrom.c_str()).c_str(), tTo.c_str(), Stamp(tTo.c_str()).c_str());
            int r = QLXMessageBox(nullptr, text, L"LUMTRAK File Movement", MB_YESNOCANCEL | MB_ICONWARNING);
            switch (r) {
            case IDYES:
                // Copied beside the destination and moved over it: the old file goes only once the new one is whole.
                QLXWinFile::FileCopy(tTo.c_str(), tFrom.c_str());
                break;
            case IDNO:
                break;
            case IDCANCEL:
                progress.Close();
                ::ExitProcess(0);
            default:
                throw new QLXFatalError(kLocation, L"Unexpected dialog response: %d", r);
            }
        }
        progress.Step(i + 1, n, L"File: ");
    }
    progress.Close();
    TellLeftBehind(pDestination, pSource);
}

void LUMTRAKConfiguration::Init(bool bInteractive)
{
    static const wchar_t* const kLocation = L"LUMTRAKConfiguration::Init()";
    if (lumtrakUsersIniPath()[0] != 0)
        return;
    if (QLXRegKey::pCurrentUser == nullptr)
        return;
    std::unique_ptr<QLXRegKey> pUser(QLXRegKey::pCurrentUser->Open(kInstallKey, KEY_ALL_ACCESS));
    if (!pUser)
        return;
    std::unique_ptr<QLXRegKey> pMachine(
        QLXRegKey::pLocalMachine != nullptr ? QLXRegKey::pLocalMachine->Open(kInstallKey, KEY_READ) : nullptr);

    wchar_t install[kFolderChars] = {}, user[kFolderChars] = {}, machine[kFolderChars] = {};
    wchar_t ignore[16] = {}, last[16] = {};
    constexpr DWORD kFolderBytes = 520, kShortBytes = 32;
    bool bInstall = pUser->ValueGet(L"PathToFilesInstall", install, kFolderBytes);
    bool bUser = pUser->ValueGet(L"PathToFiles", user, kFolderBytes);
    bool bMachine = pMachine && pMachine->ValueGet(L"PathToFiles", machine, kFolderBytes);
    bool bIgnorePresent = pUser->ValueGet(L"IgnoreHKLMPathToFiles", ignore, kShortBytes);
    bool bLast = pUser->ValueGet(L"LastInstalledVersion", last, kShortBytes);
    lumtrakExpandUser(install, kFolderChars);
    lumtrakExpandUser(user, kFolderChars);
    lumtrakExpandUser(machine, kFolderChars);
    bool bIgnore = false;
    if (bIgnorePresent) {
        if (_wcsicmp(ignore, L"true") == 0)
            bIgnore = true;
        else if (_wcsicmp(ignore, L"false") != 0)
            throw new QLXFatalError(kLocation, L"Illegal 'IgnoreHKLMPathToFiles' Value: '%s'", ignore);
    }

    if (bInstall)
        LogInformation(L"%s:\nHKCUPathToFilesInstall: %d,'%s'\nHKCUPathToFiles:          %d,'%s'\nHKLMPathToFiles:  "
                       L"        %d,'%s'\nbIgnoreHKLMPathToFiles: %d\ntLastInstalledVersion:    %d,'%s'",
                       kLocation, bInstall ? 1 : 0, install, bUser ? 1 : 0, user, bMachine ? 1 : 0, machine,
                       bIgnore ? 1 : 0, bLast ? 1 : 0, last);
    if (bIgnore)
        bMachine = false;
    if (!bInstall)
        return;
    if (!bInteractive) {
        lumtrakc::Error(L"Invoke LUMTRAK Before Synchronization");
        LogInformation(L"Invoke LUMTRAK Before Synchronization");
        return;
    }

    if (!bMachine && bUser && !bLast) {
        LogInformation(L"New Install Over Old MSI");
        PossibleMove(install, user, false);
    } else if (!bMachine && bUser) {
        LogInformation(L"New Install Over New Install");
        PossibleMove(install, user, true);
    } else if (bMachine && !bUser) {
        LogInformation(L"New Install Over Old SETUP");
        PossibleMove(install, machine, false);
    } else if (bMachine && bUser) {
        LogInformation(L"New Install Over Old MSI and Old SETUP");
        PossibleMove(install, machine, false);
    } else {
        LogInformation(L"New Install with No Prior Installation");
    }
    pUser->ValueSet(L"PathToFiles", install);
    pUser->ValueDelete(L"PathToFilesInstall");
    if (bMachine)
        lumtrakRemoveHKLMPathToFiles(*pUser);
    pUser->ValueSet(L"LastInstalledVersion", L"2.6b");
}
