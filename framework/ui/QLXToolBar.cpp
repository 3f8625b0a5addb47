/*
 * Wraps a Windows toolbar control so that button objects can be added to it, asked for their state
 * and sent its commands. The constructor loads two image sets and keeps the index where each
 * begins, which Add uses to turn a button's image number into a control image index. Add also ties
 * the two sides together: the button's position in vButtons becomes its command id, and the button
 * gets a pointer back to the toolbar. The button's state calls go through that pointer, so before
 * Add they throw.
 */
#include "framework/ui/QLXToolBar.h"

#include <algorithm>

#include "framework/core/QLXError.h"

namespace {

constexpr int kStdImages = 15;
constexpr int kViewImages = 12;

// Asks the control to take one of the common-controls image sets and returns the index of the
// set's first image there. A reply of -1 becomes an exception carrying the system error.
int ImagesAdd(HWND hToolBar, int iCount, UINT_PTR uBitmap, const TCHAR* pFailure)
{
    TBADDBITMAP tAdd{HINST_COMMCTRL, uBitmap};
    LRESULT r = ::SendMessage(hToolBar, TB_ADDBITMAP, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(&tAdd));
    if (r == -1) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXToolBar::QLXToolBar()"), pFailure, e.Int());
    }
    return static_cast<int>(r);
}

} // namespace

QLXToolBarBitmap::~QLXToolBarBitmap() = default;

QLXToolBarButton::QLXToolBarButton(QLXToolBarBitmap* pBitmap, const TCHAR* pCaption)
    : pImage(pBitmap), tCaption(pCaption != nullptr ? pCaption : TEXT(""))
{
}

QLXToolBarButton::~QLXToolBarButton()
{
    delete pImage;
}

int QLXToolBarButton::Command(const QLXMesg&)
{
    return 0;
}

BYTE QLXToolBarButton::StateGet()
{
    if (pToolBar == nullptr)
        throw new QLXFatalError(TEXT("QLXToolBarButton::StateGet()"), TEXT("No tool bar defined"));
    return pToolBar->StateGet(this);
}

bool QLXToolBarButton::StateSet(BYTE iState)
{
    if (pToolBar == nullptr)
        throw new QLXFatalError(TEXT("QLXToolBarButton::StateSet()"), TEXT("No tool bar defined"));
    return pToolBar->StateSet(this, iState);
}

// Records the new value, then changes one bit in the state read back from the control, so the
// enabled, hidden and other bits survive. State 0x04 (enabled) becomes 0x05 when switched on and
// 0x04 again when switched off.
bool QLXToolBarButton::CheckedSet(bool bOn)
{
    bool b = bChecked;
    bChecked = bOn;
    BYTE iState = StateGet();
    StateSet(static_cast<BYTE>(bOn ? (iState | TBSTATE_CHECKED) : (iState & ~TBSTATE_CHECKED)));
    return b;
}

bool QLXToolBarButton::Enable(bool bOn)
{
    bool b = bEnabled;
    bEnabled = bOn;
    BYTE iState = StateGet();
    StateSet(static_cast<BYTE>(bOn ? (iState | TBSTATE_ENABLED) : (iState & ~TBSTATE_ENABLED)));
    return b;
}

QLXToolBar::QLXToolBar(HWND hToolBar) : hWnd(hToolBar)
{
    iStdBase = ImagesAdd(hWnd, kStdImages, IDB_STD_SMALL_COLOR, TEXT("Unable to add standard bitmaps: %d"));
    iStdCount = kStdImages;
    iViewBase = ImagesAdd(hWnd, kViewImages, IDB_VIEW_SMALL_COLOR, TEXT("Unable to add view bitmaps: %d"));
    iViewCount = kViewImages;
}

QLXToolBar::~QLXToolBar() = default;

QLXToolBarButton* QLXToolBar::Add(QLXToolBarButton* pButton)
{
    const TCHAR* pLocation = TEXT("QLXToolBar::Add()");
    const QLXToolBarBitmap* pImage = pButton->Image();
    int iImage = 0;
    switch (pImage->BitmapId()) {
    case IDB_STD_SMALL_COLOR:
        // With 15 standard images, index 14 passes and 15 throws. Nothing has been sent to the
        // control yet, so a bad index leaves the toolbar as it was.
        if (pImage->Index() >= static_cast<UINT>(iStdCount))
            throw new QLXFatalError(pLocation, TEXT("Invalid Std Bit Map Index: %d"), static_cast<int>(pImage->Index()));
        iImage = iStdBase + static_cast<int>(pImage->Index());
        break;
    case IDB_VIEW_SMALL_COLOR:
        if (pImage->Index() >= static_cast<UINT>(iViewCount))
            throw new QLXFatalError(pLocation, TEXT("Inavlid View Bit Map Index: %d"),
                                    static_cast<int>(pImage->Index()));
        iImage = iViewBase + static_cast<int>(pImage->Index());
        break;
    default:
        throw new QLXFatalError(pLocation, TEXT("Unexpected Tool Bar Bit Map Resource Id: %d"),
                                static_cast<int>(pImage->BitmapId()));
    }
    TBBUTTON tButton{};
    tButton.iBitmap = iImage;
    // The size before the push is the index the button is about to get, so the third button has id
    // 2. vButtons must keep its order with nothing removed, or the ids held by the control would
    // lead to other buttons.
    tButton.idCommand = static_cast<int>(vButtons.size());
    tButton.fsState = static_cast<BYTE>((pButton->bChecked ? TBSTATE_CHECKED : 0) |
                                        (pButton->bEnabled ? TBSTATE_ENABLED : 0) |
                                        (pButton->bHidden ? TBSTATE_HIDDEN : 0) |
                                        (pButton->bIndeterminate ? TBSTATE_INDETERMINATE : 0) |
                                        (pButton->bPressed ? TBSTATE_PRESSED : 0));
    tButton.fsStyle = TBSTYLE_BUTTON;
    tButton.dwData = reinterpret_cast<DWORD_PTR>(pButton);
    tButton.iString = 0;
    if (!pButton->Caption().empty()) {
        // The control takes a list of texts ending in an empty one.
        QLXString tList = pButton->Caption();
        tList.push_back(0);
        tList.push_back(0);
        // The reply is the index of the new text in the control's string list, and the button
        // refers to its caption by that index.
        LRESULT r = ::SendMessage(hWnd, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tList.c_str()));
        if (r == -1)
            throw new QLXFatalError(QLXLastError(), pLocation, TEXT("Unable to add string: %s"),
                                    pButton->Caption().c_str());
        tButton.iString = static_cast<INT_PTR>(r);
    }
    if (!::SendMessage(hWnd, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&tButton))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to add button: %d"), e.Int());
    }
    // Recorded once the control has accepted the button, so a failed add leaves vButtons and the
    // button's toolbar pointer unchanged.
    vButtons.push_back(pButton);
    pButton->pToolBar = this;
    return pButton;
}

// A separator goes into the control but not into vButtons, so the ids of buttons added later do
// not shift.
void QLXToolBar::AddSep()
{
    TBBUTTON tButton{};
    tButton.iBitmap = 0;
    tButton.idCommand = 0;
    tButton.fsState = TBSTATE_ENABLED;
    tButton.fsStyle = TBSTYLE_SEP;
    if (!::SendMessage(hWnd, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&tButton))) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXToolBar::AddSep()"), TEXT("Unable to add button: %d"), e.Int());
    }
}

int QLXToolBar::ButtonToId(QLXToolBarButton* pButton) const
{
    auto it = std::find(vButtons.begin(), vButtons.end(), pButton);
    if (it == vButtons.end())
        throw new QLXFatalError(TEXT("QLXToolBar::ButtonToId()"), TEXT("Unable to find button"));
    return static_cast<int>(it - vButtons.begin());
}

BYTE QLXToolBar::StateGet(QLXToolBarButton* pButton)
{
    LRESULT r = ::SendMessage(hWnd, TB_GETSTATE, static_cast<WPARAM>(ButtonToId(pButton)), 0);
    if (r == -1) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXToolBar::StateGet()"), TEXT("Unable to get button state: %d"), e.Int());
    }
    return static_cast<BYTE>(r);
}

bool QLXToolBar::StateSet(QLXToolBarButton* pButton, BYTE iState)
{
    LRESULT r = ::SendMessage(hWnd, TB_SETSTATE, static_cast<WPARAM>(ButtonToId(pButton)), MAKELPARAM(iState, 0));
    // TB_SETSTATE answers 0 on failure, unlike TB_GETSTATE, which answers -1.
    if (r == 0) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXToolBar::StateSet()"), TEXT("Unable to set button state: %d"), e.Int());
    }
    return true;
}

int QLXToolBar::Command(const QLXMesg& rMsg)
{
    int iId = LOWORD(rMsg.wParam);
    // The id comes from a message, so it is checked before it is used as an index; a low word
    // cannot be negative.
    if (iId >= static_cast<int>(vButtons.size()))
        throw new QLXFatalError(TEXT("QLXToolBar::Command()"), TEXT("Illegal Id: %d"), iId);
    return vButtons[static_cast<size_t>(iId)]->Command(rMsg);
}
