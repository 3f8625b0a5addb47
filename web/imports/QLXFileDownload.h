// A page of published course files in a browser window: the user clicks
// the link of a course file (extension "lum") or the "Cancel" link, the
// view downloads the picked file to a temporary file and checks that it
// loads as a course.
#pragma once

#include "framework/core/QLXString.h"
#include "web/QLXHTMLView.h"

class QLXFileDownload : public QLXHTMLView {
public:
    // Hides the browser's address bar, menu bar and tool bar.
    QLXFileDownload(const TCHAR* pPageURL, const TCHAR* pExtraHeaders, const TCHAR* pWindowTitle);
    ~QLXFileDownload() override;

    // Shows the page and waits until the user picks, cancels, closes or
    // hides the window; the picked URL, or empty.
    QLXString Execute();
    // The picked URL into a new temporary file; true when it is a course
    // (a download that is none is shown and answers false).
    bool Download();
    const QLXString& TempFileName() const noexcept { return tTempFile; }
    // Deletes the temporary file, if any; a failure is shown, not passed on.
    void TempFileDelete() noexcept;
    const QLXString& PickedURL() const noexcept { return tPicked; }

    // Course-file links and "Cancel" are taken, every other link followed.
    void BeforeNavigate2(IDispatch* pFrame, const TCHAR* pURL, long iFlags, const TCHAR* pTargetFrame,
                         VARIANT* pPostData, const TCHAR* pHeaders, VARIANT_BOOL* pCancel) override;
    // The browser gives every page its own title: ours comes back.
    void DocumentComplete(IDispatch* pFrame, const TCHAR* pURL) override;
    void NavigateComplete2(IDispatch* pFrame, const TCHAR* pURL) override;
    // A link to a new window opens it as usual.
    void NewWindow(IDispatch**, VARIANT_BOOL*, DWORD, const TCHAR*, const TCHAR*) override {}
    void OnQuit() override { bQuit = true; }

private:
    void TitleAgain();

    QLXString tPicked;
    bool bPicked = false;
    QLXString tPage;
    QLXString tHeaders;
    bool bQuit = false;
    QLXString tTempFile;
    QLXString tTitle;
};
