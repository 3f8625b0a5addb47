/*
 * Lets the user pick a course file by following a link in a browser window, then fetches and tests
 * it. Execute shows the page and pumps messages; meanwhile the browser's events set bPicked,
 * tPicked and bQuit, which its loops watch. Download then works from tPicked, and TempFileDelete
 * removes the file Download made. The pick and quit flags are not reset, so one object serves one
 * pick.
 */
#include "web/imports/QLXFileDownload.h"

#include <memory>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXWin.h"
#include "model/LUMTRAKCourse.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "web/QLXWWW.h"

namespace {

// The pump hands on the quit message without dispatching anything else.
bool QuitPending() noexcept
{
    MSG m;
    // PM_NOREMOVE leaves the quit message queued for the loop that must end on it.
    return ::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

} // namespace

QLXFileDownload::QLXFileDownload(const TCHAR* pPageURL, const TCHAR* pExtraHeaders, const TCHAR* pWindowTitle)
    : tPage(pPageURL != nullptr ? pPageURL : TEXT("")), tHeaders(pExtraHeaders != nullptr ? pExtraHeaders : TEXT("")),
      tTitle(pWindowTitle != nullptr ? pWindowTitle : TEXT(""))
{
    AddressBarSet(false);
    MenuBarSet(false);
    ToolBarSet(false);
}

QLXFileDownload::~QLXFileDownload() = default;

void QLXFileDownload::TitleAgain()
{
    if (!tTitle.empty())
        TitleSet(tTitle.c_str());
}

QLXString QLXFileDownload::Execute()
{
    static const TCHAR* const kLocation = TEXT("QLXFileDownload::Execute()");
    Navigate(tPage.c_str(), tHeaders.empty() ? nullptr : tHeaders.c_str());
    TitleAgain();
    VisibleSet(true);
    TitleAgain();
    WindowTopMost();
    // a program that is ending (its quit message waits) waits for nothing
    while (!bQuit && !QuitPending() && !VisibleGet())
        QLXApp::ExecMessageAvailEx(100, true);
    // the user picks, cancels, closes or hides the window; a browser that
    // stops answering ends the wait too
    while (!bQuit) {
        try {
            if (!VisibleGet() || bPicked || QuitPending())
                break;
            QLXApp::ExecMessageAvailEx(100, true);
        } catch (...) {
            QLXErrorLogQuiet(QLXErrorCurrent(kLocation, TEXT("Uncaught exception")));
            break;
        }
    }
    // A browser that has quit is not asked to hide. Hiding goes through QLXRunLogged because the
    // pick is already made by then and is still to be returned.
    if (!bQuit)
        QLXRunLogged(kLocation, [&] { VisibleSet(false); });
    QLXApp::ExecMessageAvailEx(100, true);
    // "Cancel" sets bPicked with an empty tPicked, and a window closed or hidden without a click
    // leaves bPicked false; both give an empty result.
    return bPicked && !tPicked.empty() ? tPicked : QLXString();
}

void QLXFileDownload::BeforeNavigate2(IDispatch*, const TCHAR* pURL, long, const TCHAR*, VARIANT*, const TCHAR*,
                                      VARIANT_BOOL* pCancel)
{
    const TCHAR* pExtension = QLXWinFile::Extension(pURL);
    // Case is ignored, so "LIST.LUM" counts as a course file too. Setting the cancel flag below
    // keeps the browser from following the link itself.
    if (pExtension != nullptr && ::lstrcmpi(pExtension, TEXT("lum")) == 0) {
        tPicked = pURL;
    } else if (pURL != nullptr && ::lstrcmpi(pURL, TEXT("Cancel")) == 0) {
        tPicked.clear();
    } else {
        return;
    }
    bPicked = true;
    if (pCancel != nullptr)
        *pCancel = VARIANT_TRUE;
}

void QLXFileDownload::DocumentComplete(IDispatch*, const TCHAR*)
{
    TitleAgain();
}

void QLXFileDownload::NavigateComplete2(IDispatch*, const TCHAR*)
{
    TitleAgain();
}

bool QLXFileDownload::Download()
{
    {
        // The inner block destroys the downloader before the file is opened as a course. tTempFile
        // is set before Read, so a failed transfer still leaves a name for TempFileDelete.
        // Exceptions from this block reach the caller.
        auto pDownload =
            std::make_unique<QLXWWWDownload>(pLUMTRAKMainWindow != nullptr ? pLUMTRAKMainWindow->Handle() : nullptr);
        tTempFile = QLXWinFile::TempFileName(TEXT("lum"), 0);
        pDownload->Read(tPicked.c_str(), tTempFile.c_str());
    }
    const QLXString tName = QLXWinFile::RemovePath(tPicked.c_str());
    try {
        // Loaded only as a test and then dropped; the import opens the file again by its name.
        auto pCourse = std::make_unique<LUMTRAKCourse>(tTempFile.c_str());
        pCourse->ShowProgressSet(false);
        pCourse->Load(true, true);
        return true;
    } catch (QLXError* pError) {
        if (dynamic_cast<QLXFatalError*>(pError) != nullptr)
            pQLXApp->Error(TEXT("Unable to Download File: %s, %s, %s, %s"), tName.c_str(), tTempFile.c_str(),
                           pError->Location(), pError->Message());
        else
            pQLXApp->Error(TEXT("Unable to Download File: %s"), tName.c_str());
        QLXErrorLogQuiet(pError);
    } catch (...) {
        pQLXApp->Error(TEXT("Unable to Download File: %s"), tName.c_str());
    }
    return false;
}

void QLXFileDownload::TempFileDelete() noexcept
{
    if (tTempFile.empty())
        return;
    try {
        QLXWinFile::Delete(tTempFile.c_str());
        // Cleared only after the delete succeeded, so that the message below can still name the
        // file.
        tTempFile.clear();
    } catch (...) {
        QLXError* pError = QLXErrorCurrent(TEXT("QLXFileDownload::TempFileDelete()"), TEXT("Uncaught exception"));
        pQLXApp->Error(TEXT("Unable to delete temporary file: %s"), tTempFile.c_str());
        QLXErrorLogQuiet(pError);
    }
}
