// A driver for a toolbar window that its owner has made: the system's
// standard and view button images, buttons and separators, the toolbar's
// commands routed to the button objects and their states.  A button's
// command id is its index among the buttons added (separators take none).
// The toolbar does not own its buttons.
#pragma once

#include <vector>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXString.h"

#include <commctrl.h>

using QLXMesg = QLXWinMsg;

class QLXToolBar;

// One of the common-controls library's button images.
class QLXToolBarBitmap {
public:
    QLXToolBarBitmap(UINT uIndex, UINT uBitmapId) noexcept : uImage(uIndex), uBitmap(uBitmapId) {}
    virtual ~QLXToolBarBitmap();

    HINSTANCE Module() const noexcept { return hModule; }
    UINT Index() const noexcept { return uImage; }
    UINT BitmapId() const noexcept { return uBitmap; }

protected:
    HINSTANCE hModule = HINST_COMMCTRL;
    UINT uImage;
    UINT uBitmap;
};

class QLXToolBarBitmapStd : public QLXToolBarBitmap {
public:
    explicit QLXToolBarBitmapStd(UINT uIndex) noexcept : QLXToolBarBitmap(uIndex, IDB_STD_SMALL_COLOR) {}
};

class QLXToolBarBitmapView : public QLXToolBarBitmap {
public:
    explicit QLXToolBarBitmapView(UINT uIndex) noexcept : QLXToolBarBitmap(uIndex, IDB_VIEW_SMALL_COLOR) {}
};

class QLXToolBarButton {
public:
    // The button owns the image from now on; the caption is copied.
    QLXToolBarButton(QLXToolBarBitmap* pImage, const TCHAR* pCaption);
    virtual ~QLXToolBarButton();
    QLXToolBarButton(const QLXToolBarButton&) = delete;
    QLXToolBarButton& operator=(const QLXToolBarButton&) = delete;

    virtual int Command(const QLXMesg& rMsg);

    BYTE StateGet();
    bool StateSet(BYTE iState);
    // Each answers the previous value.
    bool CheckedSet(bool bOn);
    bool Enable(bool bOn);
    bool Checked() const noexcept { return bChecked; }

    QLXToolBarBitmap* Image() const noexcept { return pImage; }
    QLXToolBar* ToolBar() const noexcept { return pToolBar; }
    const QLXString& Caption() const noexcept { return tCaption; }

    // The state the button is added with.
    bool bChecked = false;
    bool bEnabled = false;
    bool bHidden = false;
    bool bIndeterminate = false;
    bool bPressed = false;

protected:
    QLXToolBarBitmap* pImage;
    QLXToolBar* pToolBar = nullptr;
    QLXString tCaption;

    friend class QLXToolBar;
};

class QLXToolBar {
public:
    // Loads the standard (15) and view (12) small colour images into the toolbar.
    explicit QLXToolBar(HWND hToolBar);
    virtual ~QLXToolBar();
    QLXToolBar(const QLXToolBar&) = delete;
    QLXToolBar& operator=(const QLXToolBar&) = delete;

    // WM_COMMAND of the toolbar: the button whose id is the low word of wParam.
    virtual int Command(const QLXMesg& rMsg);

    QLXToolBarButton* Add(QLXToolBarButton* pButton);
    void AddSep();
    int ButtonToId(QLXToolBarButton* pButton) const;
    BYTE StateGet(QLXToolBarButton* pButton);
    bool StateSet(QLXToolBarButton* pButton, BYTE iState);
    HWND Window() const noexcept { return hWnd; }
    const std::vector<QLXToolBarButton*>& Buttons() const noexcept { return vButtons; }

private:
    HWND hWnd;
    int iStdBase = 0;
    int iStdCount = 0;
    int iViewBase = 0;
    int iViewCount = 0;
    std::vector<QLXToolBarButton*> vButtons;
};
