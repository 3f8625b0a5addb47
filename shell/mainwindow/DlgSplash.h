// The splash picture shown over the main window while it comes up, on a
// thread of its own, and the About box.
#pragma once

#include <memory>
#include <vector>

#include "framework/core/QLXThread.h"
#include "framework/core/QLXUnscramble.h"
#include "framework/ui/QLXDlg.h"

class QLXBitMap;

class DlgSplash : public QLXDlg {
public:
    // hMainWindow: the window it is shown over and owned by, which belongs
    // to another thread (null: centred on the screen).
    explicit DlgSplash(HWND hMainWindow);
    ~DlgSplash() override;

    void Init() override;
    void InitFields() override;
    LRESULT MesgEraseBackground(const QLXMesg& rMsg) override;

    LONG PictureWidth() const noexcept { return iWidth; }
    LONG PictureHeight() const noexcept { return iHeight; }
    // The main window it was shown over has closed.
    bool OwnerGone() const noexcept;

protected:
    HWND CreateNonModal(const void* pTemplate, HWND hOwner, QLXDlg* pDialog) override;

private:
    HWND hMain;
    LONG iWidth = 0;
    LONG iHeight = 0;
    std::unique_ptr<QLXBitMap> pBitMap;
    HBITMAP hBitMap = nullptr;
    HDC hMemoryDC = nullptr;
    HBRUSH hPattern = nullptr;
    QLXDlgItem* pPicture = nullptr;
};

// Waits for the main window, shows the splash over it and takes it down after
// six whole seconds or when stopped, whichever comes first.
class ThrSplash : public QLXThread {
public:
    ThrSplash() noexcept;
    ~ThrSplash() override;
    void Run() override;

    // The splash window while it is up (tests look at it).
    HWND SplashWindow() const noexcept { return hSplash; }

private:
    DlgSplash* pSplash = nullptr;
    volatile HWND hSplash = nullptr;
};

class DlgAbout : public QLXDlg {
public:
    explicit DlgAbout(QLXWin* pParent);
    ~DlgAbout() override;
    void Init() override;
    void InitFields() override;

    // A decoded text as the rows it shows: split at every line feed, so a
    // text ending in one gives an empty last row.
    static std::vector<QLXString> Lines(const wchar_t* pText);
    const std::vector<TCHAR*>& Shown() const noexcept { return vLines; }

private:
    QLXUnscramble tDecoder;
    std::vector<TCHAR*> vLines;
};

// Help > About: runs the box over the main window.
void lumtrakAboutShow();
class QLXMenuItem;
void menuAbout(QLXMenuItem* pItem);
