/*
 * Runs the system's open, save and folder dialogs and hands the choice back as text, empty when
 * there is none. The file-name methods each pack their settings into a Request and pass it to one
 * routine, which fills OPENFILENAME, shows the dialog and puts the process's current directory
 * back. Folder picking has its own path, which turns the shell's item list into a folder name.
 * Both hold a scoped guard during the call; it arms a thread-local hook that centres the dialog
 * over the owner's top window. A process-wide table of function pointers can stand in for the
 * system dialogs.
 */
#include "framework/files/QLXWinFileDialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"

namespace {

// Shared by all threads and read without a lock, so it should be swapped while no dialog is being
// started.
QLXWinFileDialogSeam tSeam;

// The window the next activated dialog of this thread is centred over (null: none).
thread_local HWND hCentreOver = nullptr;
// The one hook of this thread, shared by nested guards; null when none is installed.
thread_local HHOOK hCentreHook = nullptr;

// Runs inside the activation of a window, before it completes. Passing the call on at the end lets
// activation proceed and keeps other hooks in the chain working.
LRESULT CALLBACK CentreHook(int iCode, WPARAM wParam, LPARAM lParam) noexcept
{
    if (iCode == HCBT_ACTIVATE && hCentreOver != nullptr) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // Skips the main window itself and windows owned by something else, so an unrelated
        // activation does not use up the request.
        if (hWnd != hCentreOver && ::GetAncestor(hWnd, GA_ROOTOWNER) == hCentreOver) {
            HWND hOver = hCentreOver;
            // Cleared before the move, so one request centres one window, and any activation set
            // off by the move finds nothing to do.
            hCentreOver = nullptr;
            QLXWinCentreNext::Centre(hWnd, hOver);
        }
    }
    return ::CallNextHookEx(hCentreHook, iCode, wParam, lParam);
}

// Before the application object exists, the module of the running executable serves instead.
HINSTANCE DialogInstance() noexcept
{
    return pQLXApp ? pQLXApp->Instance() : GetModuleHandle(nullptr);
}

// Filters are pairs of texts, each zero-terminated, ending with an empty text.
const TCHAR kFilterAll[] = TEXT("All files {*.*}\0*.*\0");
// The literal's own terminator supplies the closing empty text after the last \0. The first pair
// is the one selected when the dialog opens, so the order of pairs matters.
const TCHAR kFilterCSV[] = TEXT("CSV files {*.csv}\0*.csv\0All files {*.*}\0*.*\0");
const TCHAR kFilterTXT[] = TEXT("Text files {*.txt}\0*.txt\0All files {*.*}\0*.*\0");
const TCHAR kFilterXML[] = TEXT("Text files {*.xml}\0*.xml\0All files {*.*}\0*.*\0");
const TCHAR kFilterSaveCSV[] = TEXT("Comma-Separated-Value Files (*.csv)\0*.csv\0All Files (*.*)\0*.*\0");
const TCHAR kFilterSaveTXT[] = TEXT("Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0");

constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

enum class Kind { Open, Save };

// Filled by position in the methods below: a swapped pair of flags or texts would still compile.
// The pointers are borrowed and must stay valid until Show returns.
struct Request {
    const TCHAR* pLocation;
    HWND hOwner;
    const TCHAR* pInitial;
    const TCHAR* pTitle;
    const TCHAR* pFilter;
    DWORD dwFlags;
    const TCHAR* pDefaultExtension;
    Kind kind;
    bool bMustExist; // the result only when the file is there
    bool bFolderByFile; // remember the folder through QLXWinFile's own calls
};

QLXString CurrentFolder(const TCHAR* pLocation)
{
    TCHAR a[520];
    const DWORD n = GetCurrentDirectory(520, a);
    // On success the count leaves out the terminator, so 519 is the longest folder that fits; 520
    // or more is the size that would have been needed. The error is thrown as a pointer, so
    // handlers must catch a pointer type.
    if (n == 0 || n >= 520) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to get current directory: %d"), e.Int());
    }
    return QLXString(a, n);
}

QLXString Show(const Request& r)
{
    // Taken before the dialog opens, because browsing in it can change the current directory of
    // the whole process and thereby the meaning of relative paths elsewhere.
    const QLXString tFolder = r.bFolderByFile ? QLXWinFile::CurrentDirectoryGet() : CurrentFolder(r.pLocation);
    const size_t iBuffer = r.kind == Kind::Open ? 260 : 261;
    std::vector<TCHAR> vFile(iBuffer, 0);
    if (r.pInitial) {
        // Copies at most 259 characters for Open and 260 for Save, cutting longer text, so the
        // zero-filled buffer keeps its terminator. Without an initial name the buffer is an empty
        // text, which the dialog requires.
        const size_t n = _tcsnlen(r.pInitial, iBuffer - 1);
        std::memcpy(vFile.data(), r.pInitial, n * sizeof(TCHAR));
    }
    OPENFILENAME ofn;
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = r.hOwner;
    ofn.hInstance = DialogInstance();
    ofn.lpstrFilter = r.pFilter;
    ofn.lpstrFile = vFile.data();
    ofn.nMaxFile = static_cast<DWORD>(iBuffer);
    ofn.lpstrTitle = r.pTitle;
    ofn.Flags = r.dwFlags;
    ofn.lpstrDefExt = r.pDefaultExtension;

    BOOL bChosen;
    {
        // The inner scope removes the hook as soon as the dialog has closed, before the folder is
        // restored.
        QLXWinCentreNext centre(r.hOwner);
        if (r.kind == Kind::Open)
            bChosen = tSeam.pGetOpenFileName ? tSeam.pGetOpenFileName(&ofn) : GetOpenFileName(&ofn);
        else
            bChosen = tSeam.pGetSaveFileName ? tSeam.pGetSaveFileName(&ofn) : GetSaveFileName(&ofn);
    }

    // Done before the choice is looked at, so that a cancelled dialog restores the folder too. If
    // SetCurrentDirectory fails, the exception replaces the result even when a file was chosen.
    if (r.bFolderByFile) {
        QLXWinFile::CurrentDirectorySet(tFolder.c_str());
    } else if (!SetCurrentDirectory(tFolder.c_str())) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, r.pLocation, TEXT("Unable to set current directory: %d"), e.Int());
    }
    vFile[iBuffer - 1] = 0;
    // Cancel and a dialog error both end here as an empty text; callers cannot tell them apart.
    if (!bChosen)
        return QLXString();
    QLXString tName(vFile.data());
    if (r.bMustExist && !QLXWinFile::Exists(tName.c_str()))
        return QLXString();
    return tName;
}

} // namespace

// Leaves the current directory as the dialog left it, unlike Show. pOfn must not be null: its
// owner is read to set up the centring.
BOOL QLXWinFileOpenDialog(OPENFILENAME* pOfn)
{
    if (tSeam.pGetOpenFileName)
        return tSeam.pGetOpenFileName(pOfn);
    QLXWinCentreNext centre(pOfn->hwndOwner);
    return GetOpenFileName(pOfn);
}

QLXWinCentreNext::QLXWinCentreNext(HWND hOwner) noexcept : hOverPrevious(hCentreOver)
{
    // A control or child dialog passed as owner is traced up to its top window, the same value the
    // hook compares with.
    HWND hOver = hOwner != nullptr ? ::GetAncestor(hOwner, GA_ROOTOWNER) : nullptr;
    // Returning here leaves the target of an enclosing guard in force.
    if (hOver == nullptr || !::IsWindowVisible(hOver))
        return;
    // A nested guard reuses the hook already installed and keeps its own hHook null, so the guard
    // that installed it is the one that removes it.
    if (hCentreHook == nullptr) {
        hCentreHook = ::SetWindowsHookEx(WH_CBT, &CentreHook, nullptr, ::GetCurrentThreadId());
        if (hCentreHook == nullptr) {
            // Centring is a nicety: the failure is logged and the dialog still opens, at the
            // system's position.
            QLXErrorLogQuiet(TEXT("QLXWinCentreNext::QLXWinCentreNext()"), TEXT("Unable to set hook: %d"),
                             static_cast<int>(::GetLastError()));
            return;
        }
        hHook = hCentreHook;
    }
    hCentreOver = hOver;
}

QLXWinCentreNext::~QLXWinCentreNext()
{
    // Gives an enclosing guard its target back. Guards must therefore end in reverse order of
    // creation and on the thread that made them, as local variables do.
    hCentreOver = hOverPrevious;
    if (hHook != nullptr) {
        ::UnhookWindowsHookEx(hHook);
        // Makes the next guard install a fresh hook instead of relying on the removed one.
        hCentreHook = nullptr;
    }
}

// Moves without resizing, restacking or activating, which matters because it also runs from within
// the activation hook.
void QLXWinCentreNext::Centre(HWND hWnd, HWND hOver) noexcept
{
    RECT rOver{}, rSelf{};
    if (hWnd == nullptr || hOver == nullptr || !::GetWindowRect(hOver, &rOver) || !::GetWindowRect(hWnd, &rSelf))
        return;
    const int iWidth = rSelf.right - rSelf.left;
    const int iHeight = rSelf.bottom - rSelf.top;
    // An owner from 100 to 900 and a dialog 400 wide give 100 + (800 - 400) / 2 = 300. For a
    // dialog wider than its owner the difference is negative and it overhangs both sides.
    int x = rOver.left + ((rOver.right - rOver.left) - iWidth) / 2;
    int y = rOver.top + ((rOver.bottom - rOver.top) - iHeight) / 2;
    MONITORINFO tMonitor{};
    // GetMonitorInfo fails without the size; the position would then go unclamped.
    tMonitor.cbSize = sizeof(tMonitor);
    if (::GetMonitorInfo(::MonitorFromWindow(hOver, MONITOR_DEFAULTTONEAREST), &tMonitor)) {
        const RECT& r = tMonitor.rcWork;
        // The left edge is applied last and wins: a dialog 2000 wide on a work area from 0 to 1920
        // gives min -80, then max 0, so its title stays reachable.
        x = std::max(static_cast<int>(r.left), std::min(x, static_cast<int>(r.right) - iWidth));
        y = std::max(static_cast<int>(r.top), std::min(y, static_cast<int>(r.bottom) - iHeight));
    }
    ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returning the old table lets a caller put it back afterwards.
QLXWinFileDialogSeam QLXWinFileDialogSeamSet(const QLXWinFileDialogSeam& tNew) noexcept
{
    const QLXWinFileDialogSeam tOld = tSeam;
    tSeam = tNew;
    return tOld;
}

QLXString QLXWinFileFolderWithSeparator(const QLXString& tPath, bool bAddSeparator)
{
    // An empty path stays empty, so a cancelled pick does not turn into the root "\". "C:\Data"
    // becomes "C:\Data\", while "C:\" is unchanged.
    if (bAddSeparator && !tPath.empty() && tPath.back() != TEXT('\\'))
        return tPath + TEXT("\\");
    return tPath;
}

int CALLBACK QLXWinFileBrowseCallback(HWND hWnd, UINT uMsg, LPARAM, LPARAM lpData) noexcept
{
    if (uMsg == BFFM_INITIALIZED) {
        // Laid out by now: over the main window, as the file dialogs are.
        if (HWND hOwner = ::GetWindow(hWnd, GW_OWNER); hOwner != nullptr && ::IsWindowVisible(hOwner))
            QLXWinCentreNext::Centre(hWnd, ::GetAncestor(hOwner, GA_ROOTOWNER));
        // TRUE in the message below says that lpData is a path text, not an item list. The text
        // must outlive the dialog.
        const auto* pInitial = reinterpret_cast<const TCHAR*>(lpData);
        if (pInitial && *pInitial)
            SendMessage(hWnd, BFFM_SETSELECTION, TRUE, lpData);
        return 0;
    }
    return uMsg == BFFM_VALIDATEFAILED ? 1 : 0;
}

QLXString QLXWinFile::GetOpenFileNameAll(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle)
{
    return Show({TEXT("QLXWinFile::GetOpenFileNameAll()"), hOwner, pInitial, pTitle, kFilterAll, kOpenFlags,
                 TEXT(""), Kind::Open, true, false});
}

QLXString QLXWinFile::GetOpenFileNameCSV(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle)
{
    return Show({TEXT("QLXWinFile::GetOpenFileNameCSV()"), hOwner, pInitial, pTitle, kFilterCSV, OFN_FILEMUSTEXIST,
                 TEXT("csv"), Kind::Open, false, false});
}

QLXString QLXWinFile::GetOpenFileNameTXT(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle)
{
    return Show({TEXT("QLXWinFile::GetOpenFileNameTXT()"), hOwner, pInitial, pTitle, kFilterTXT, kOpenFlags,
                 TEXT("txt"), Kind::Open, true, false});
}

QLXString QLXWinFile::GetOpenFileNameXML(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle)
{
    return Show({TEXT("QLXWinFile::GetOpenFileNameXML()"), hOwner, pInitial, pTitle, kFilterXML, kOpenFlags,
                 TEXT("txt"), Kind::Open, true, false});
}

// pFilter needs the same double-terminated pairs as the tables above.
QLXString QLXWinFile::GetOpenFileNameXXX(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle,
                                         const TCHAR* pFilter, const TCHAR* pDefaultExtension)
{
    return Show({TEXT("QLXWinFile::GetOpenFileNameXXX()"), hOwner, pInitial, pTitle, pFilter, kOpenFlags,
                 pDefaultExtension, Kind::Open, true, true});
}

// No existence check on the result, since a name to save under may be new.
QLXString QLXWinFile::GetSaveFileNameCSV(HWND hOwner, const TCHAR* pInitial, const TCHAR* pTitle)
{
    return Show({TEXT("QLXWinFile::GetSaveFileNameCSV()"), hOwner, pInitial, pTitle, kFilterSaveCSV, kSaveFlags,
                 TEXT("csv"), Kind::Save, false, false});
}

QLXString QLXWinFile::SaveTXT(HWND hOwner, const TCHAR* pInitial)
{
    return Show({TEXT("QLXWinFile::GetSaveFileNameTXT()"), hOwner, pInitial, nullptr, kFilterSaveTXT, kSaveFlags,
                 TEXT("txt"), Kind::Save, false, false});
}

// Takes the title before the initial name, the reverse of the other methods; both are texts, so a
// mix-up compiles.
QLXString QLXWinFile::SaveXXX(HWND hOwner, const TCHAR* pTitle, const TCHAR* pInitial, const TCHAR* pFilter,
                              const TCHAR* pDefaultExtension)
{
    return Show({TEXT("QLXWinFile::GetSaveFileNameTXT()"), hOwner, pInitial, pTitle, pFilter, kSaveFlags,
                 pDefaultExtension, Kind::Save, false, false});
}

// Cancel, an item without a file system path and an exception all give an empty text; the
// exception is also logged.
QLXString QLXWinFile::BrowseForDirectory(HWND hOwner, bool bAddSeparator, const TCHAR* pTitle,
                                         const TCHAR* pInitial) noexcept
{
    try {
        TCHAR aDisplay[MAX_PATH] = {};
        BROWSEINFO bi;
        std::memset(&bi, 0, sizeof(bi));
        bi.hwndOwner = hOwner;
        bi.pidlRoot = nullptr;
        bi.pszDisplayName = aDisplay;
        bi.lpszTitle = pTitle;
        // This style needs COM initialised on the calling thread beforehand.
        bi.ulFlags = BIF_NEWDIALOGSTYLE;
        bi.lpfn = QLXWinFileBrowseCallback;
        bi.lParam = reinterpret_cast<LPARAM>(pInitial);
        PIDLIST_ABSOLUTE pList = nullptr;
        {
            QLXWinCentreNext centre(hOwner);
            pList = tSeam.pBrowseForFolder ? tSeam.pBrowseForFolder(&bi) : SHBrowseForFolder(&bi);
        }
        if (!pList)
            return QLXString();
        TCHAR aPath[MAX_PATH] = {};
        const BOOL bPath = SHGetPathFromIDList(pList, aPath);
        // Freed before any string is built, so an exception from there cannot leak the list.
        CoTaskMemFree(pList);
        return QLXWinFileFolderWithSeparator(bPath ? QLXString(aPath) : QLXString(), bAddSeparator);
    } catch (...) {
        QLXErrorLogQuiet(QLXErrorCurrent(TEXT("QLXWinFile::BrowseForDirectory()"), TEXT("Unexpected error")));
        return QLXString();
    }
}
