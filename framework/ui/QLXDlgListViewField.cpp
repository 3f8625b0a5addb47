/*
 * Puts an editor window, a check box or a text box, over one cell of a list and moves a value
 * between that window and storage the caller owns. Create makes the window, has Init load the
 * value, then shows it and gives it the focus; Destroy has Term write the value back before the
 * window goes. Messages enter through a static procedure into Dispatch, which finds the object
 * through the window's user data and calls its WindowProc; what that leaves goes on to the system
 * control. Both sides share hWnd, which is cleared when the window dies.
 */
#include "framework/ui/QLXDlgListViewField.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlgSuperclass.h"
#include "framework/ui/QLXWinBarrier.h"

namespace {

// Built on the system "button": its windows send their messages to WindowProcStatic, and CallBase
// passes on what that leaves. The name must match the pClassName set in the check box constructor.
QLXDlgSuperclass gCheckClass(TEXT("qlxcheckboxlv"), TEXT("button"), &QLXDlgListViewCheckBox::WindowProcStatic, 0,
                             TEXT("QLXDlgListViewCheckBox::InitModule()"),
                             TEXT("Unable to get BUTTON class information"), TEXT("Unable to register new class: %s"));
QLXDlgSuperclass gEditClass(TEXT("qlxeditlv"), TEXT("edit"), &QLXDlgListViewString::WindowProcStatic, 0,
                            TEXT("QLXDlgListViewString::InitModule()"), TEXT("Unable to get EDIT class information"),
                            TEXT("Unable to register new class: %s"));

// A plain function, because Dispatch and FocusMessage take the base procedure as a function
// pointer and CallBase needs its class object.
LRESULT CheckBase(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return gCheckClass.CallBase(h, uMsg, wParam, lParam);
}

LRESULT EditBase(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return gEditClass.CallBase(h, uMsg, wParam, lParam);
}

// Changes the stacking order only; the flags make the zero position and size count for nothing.
// Both texts are formats that receive the error code as their one argument.
void ZOrderSet(HWND hEditor, HWND hList, const TCHAR* pTopMost, const TCHAR* pList)
{
    const TCHAR* pLocation = TEXT("QLXDlgListViewField::Create()");
    if (!::SetWindowPos(hEditor, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, pTopMost, e.Int());
    }
    if (!::SetWindowPos(hList, hEditor, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, pList, e.Int());
    }
}

} // namespace

// The range covers Page Up, Page Down, End and Home (0x21 to 0x24). Left (0x25) and Right (0x27)
// are not in the set, so they stay with the editor.
bool QLXDlgListViewField::IsNavigationCode(WPARAM iCode) noexcept
{
    return iCode == VK_TAB || (iCode >= VK_PRIOR && iCode <= VK_HOME) || iCode == VK_UP || iCode == VK_DOWN;
}

bool QLXDlgListViewField::IsNavigationMessage(const QLXMesg& rMsg) noexcept
{
    // Whatever the message: a typed "(" carries the code of Down.
    return (rMsg.uMsg == WM_KEYDOWN || rMsg.uMsg == WM_KEYUP || rMsg.uMsg == WM_CHAR) && IsNavigationCode(rMsg.wParam);
}

QLXDlgListViewField::QLXDlgListViewField(QLXDlgListView* pList, const RECT& rCell, int iFirst, int iSecond)
    : pListView(pList), rcField(rCell), iCaller1(iFirst), iCaller2(iSecond)
{
}

// Term is not called here, so a value still in the window is dropped; call Destroy first to keep
// it. A failure is logged, since a destructor must not throw.
QLXDlgListViewField::~QLXDlgListViewField()
{
    HWND h = hWnd;
    hWnd = nullptr;
    if (h != nullptr && ::IsWindow(h) && !::DestroyWindow(h)) {
        const QLXOSCode e = QLXLastError();
        QLXErrorLogQuiet(TEXT("QLXDlgListViewField::~QLXDlgListViewField()"), TEXT("Unable to delete control: 0x%08x, %d"),
                         static_cast<unsigned>(reinterpret_cast<UINT_PTR>(h)), e.Int());
    }
}

// If a step after CreateWindowEx throws, hWnd stays set and the destructor removes the window.
void QLXDlgListViewField::Create()
{
    const TCHAR* pLocation = TEXT("QLXDlgListViewField::Create()");
    HWND hList = pListView->Handle();
    RECT rParent{};
    if (!::GetWindowRect(hList, &rParent)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to retrieve parent co-ordinates: %d"), e.Int());
    }
    // Passing this lets Dispatch tie window and object together at WM_CREATE, so hWnd is already
    // set while this call is still running. A cell from 40 to 120 across gives a width of 80.
    HWND h = ::CreateWindowEx(dwExStyle, pClassName, pTitle, dwStyle, rcField.left, rcField.top,
                              rcField.right - rcField.left, rcField.bottom - rcField.top, hList, nullptr,
                              QLXWinInstance(), this);
    if (h == nullptr) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to create window: %s, %d"), pClassName, e.Int());
    }
    hWnd = h;
    // The cell's editor writes in the list's font, as the dialog's controls do.
    if (HFONT hFont = reinterpret_cast<HFONT>(::SendMessage(hList, WM_GETFONT, 0, 0)))
        ::SendMessage(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    ZOrderSet(hWnd, hList, TEXT("Unable to make window top-most: %d"), TEXT("Unable to reposition ListView: %d"));
    // The value is loaded while the window is still hidden, so it appears already filled in.
    Init();
    // ShowWindow returns nonzero for a window that was visible before, so dwStyle must not include
    // WS_VISIBLE.
    if (::ShowWindow(hWnd, SW_SHOW))
        throw new QLXFatalError(pLocation, TEXT("Window was already visible"));
    // WM_SETFOCUS arrives during this call, so FocusGained runs before hWndFocusPrev is set.
    hWndFocusPrev = ::SetFocus(hWnd);
    ZOrderSet(hWnd, hList, TEXT("Unable to set window position: %d"), TEXT("Unable to set parent position: %d"));
}

// Does not call Term, so the value in the window is not written back.
void QLXDlgListViewField::DestroyWindowNow()
{
    if (hWnd != nullptr) {
        HWND h = hWnd;
        if (!::DestroyWindow(h)) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, TEXT("QLXDlgListViewField::Destroy()"), TEXT("Unable to destroy edit window: %d"),
                                    e.Int());
        }
    }
    hWnd = nullptr;
    hWndFocusPrev = nullptr;
}

// False means Term failed and the editor is still open. A failure to destroy the window lies
// outside the try block and is thrown to the caller.
bool QLXDlgListViewField::Destroy()
{
    // A window destroyed elsewhere has no value left to read back.
    if (hWnd == nullptr)
        return true;
    try {
        // Must come before the window is destroyed, because Term reads the value from it.
        Term();
    } catch (...) {
        // Shown once; the storage and the window stay as they were.
        QLXError* pError = QLXErrorCurrent(TEXT("QLXDlgListViewField::Destroy()"), TEXT("Uncaught exception"));
        QLXErrorDisplay(pError);
        QLXErrorLogQuiet(pError);
        return false;
    }
    DestroyWindowNow();
    return true;
}

void QLXDlgListViewField::FocusGained() {}
void QLXDlgListViewField::Init() {}
void QLXDlgListViewField::FocusLost() {}
void QLXDlgListViewField::Term() {}
// Returning false from an override makes FocusMessage hold the focus in the editor and skip
// FocusLost.
bool QLXDlgListViewField::Validate() { return true; }

int QLXDlgListViewField::MassEntry(const QLXMesg& rMsg)
{
    return pListView->MassEntry(rMsg);
}

int QLXDlgListViewField::MassEntryValue(int iValue)
{
    return pListView->MassEntryValue(iValue);
}

void QLXDlgListViewField::Show(bool bShow)
{
    if (hWnd != nullptr)
        ::ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
}

bool QLXDlgListViewField::IsVisible() const noexcept
{
    return hWnd != nullptr && ::IsWindowVisible(hWnd);
}

// Unlike RectSet, this leaves rcField as it was. Without a window the call fails and throws.
void QLXDlgListViewField::Move(int x, int y)
{
    if (!::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListViewField::Move()"), TEXT("Unable to move window: %d"), e.Int());
    }
}

void QLXDlgListViewField::RectSet(const RECT& rNew)
{
    const TCHAR* pLocation = TEXT("QLXDlgListViewField::RectSet()");
    if (hWnd == nullptr)
        throw new QLXFatalError(pLocation, TEXT("Control not created"));
    if (!::SetWindowPos(hWnd, nullptr, rNew.left, rNew.top, rNew.right - rNew.left, rNew.bottom - rNew.top,
                        SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, pLocation, TEXT("Unable to move window: %d"), e.Int());
    }
    // Stored only once the window has moved, so a throw above leaves the old rectangle in place.
    rcField = rNew;
    UpdateWindow();
}

void QLXDlgListViewField::UpdateWindow()
{
    if (!::UpdateWindow(hWnd)) {
        const QLXOSCode e = QLXLastError();
        // A window that is already gone is tolerated; other errors are thrown.
        if (e.iCode != ERROR_INVALID_WINDOW_HANDLE)
            throw new QLXFatalError(e, TEXT("QLXDlgListViewField::UpdateWindow()"), TEXT("Unable to update window: %d"),
                                    e.Int());
    }
}

// Common entry for both editor classes; pBase is the system control's procedure for the class of
// h.
LRESULT QLXDlgListViewField::Dispatch(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam, const TCHAR* pLocation,
                                      LRESULT (*pBase)(HWND, UINT, WPARAM, LPARAM))
{
    return QLXWinBarrier(pLocation, 0, [&]() -> LRESULT {
        if (uMsg == WM_CREATE) {
            auto* pCreate = reinterpret_cast<CREATESTRUCT*>(lParam);
            // The cast from void* needs exactly the pointer type that Create passed in, a
            // QLXDlgListViewField*.
            auto* pField = static_cast<QLXDlgListViewField*>(pCreate->lpCreateParams);
            ::SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pField));
            if (pField != nullptr)
                pField->hWnd = h;
        }
        auto* pField = reinterpret_cast<QLXDlgListViewField*>(::GetWindowLongPtr(h, GWLP_USERDATA));
        // Messages sent before WM_CREATE, such as WM_NCCREATE, find no object yet and go straight
        // to the system control.
        if (pField == nullptr)
            return pBase(h, uMsg, wParam, lParam);
        if (uMsg == WM_NCDESTROY) {
            // Gone, whoever destroyed it: the object no longer names it.
            ::SetWindowLongPtr(h, GWLP_USERDATA, 0);
            // The destructor clears hWnd before it destroys the window, so the handles can differ
            // here.
            if (pField->hWnd == h) {
                pField->hWnd = nullptr;
                pField->hWndFocusPrev = nullptr;
            }
            return pBase(h, uMsg, wParam, lParam);
        }
        return pField->WindowProc(QLXMesg{h, uMsg, wParam, lParam});
    });
}

// Returns true when the message is dealt with and its answer is in *pResult. Otherwise *pResult is
// untouched and the caller goes on with the message.
bool QLXDlgListViewField::FocusMessage(const QLXMesg& rMsg, LRESULT* pResult,
                                       LRESULT (*pBase)(HWND, UINT, WPARAM, LPARAM))
{
    switch (rMsg.uMsg) {
    case WM_SETFOCUS:
        // Runs before the system control learns that it has the focus.
        FocusGained();
        *pResult = pBase(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
        return true;
    case WM_KILLFOCUS:
        if (Validate()) {
            FocusLost();
            *pResult = pBase(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
        } else {
            ::SetFocus(rMsg.hWnd);
            *pResult = 0;
        }
        return true;
    default:
        return false;
    }
}

// ---- check box

void QLXDlgListViewCheckBox::InitModule()
{
    gCheckClass.Register();
}

// pBound must outlive the editor: Init reads it and Term writes it. With BS_AUTOCHECKBOX the
// button toggles itself when clicked.
QLXDlgListViewCheckBox::QLXDlgListViewCheckBox(QLXDlgListView* pList, const RECT& rCell, bool* pBound, int iFirst,
                                               int iSecond)
    : QLXDlgListViewField(pList, rCell, iFirst, iSecond), pValue(pBound)
{
    InitModule();
    pClassName = TEXT("qlxcheckboxlv");
    pTitle = TEXT("");
    OptionsAdd(BS_AUTOCHECKBOX);
}

void QLXDlgListViewCheckBox::Init()
{
    ::SendMessage(hWnd, BM_SETCHECK, *pValue ? BST_CHECKED : BST_UNCHECKED, 0);
}

void QLXDlgListViewCheckBox::Term()
{
    LRESULT iState = ::SendMessage(hWnd, BM_GETCHECK, 0, 0);
    // A bool cannot hold a third state. The throw leaves *pValue unchanged, and Destroy turns it
    // into false.
    if (iState == BST_INDETERMINATE)
        throw new QLXFatalError(TEXT("QLXDlgListViewCheckBox::Term()"), TEXT("Indeterminate State"));
    *pValue = iState == BST_CHECKED;
}

LRESULT QLXDlgListViewCheckBox::CallBaseProc(const QLXMesg& rMsg)
{
    return CheckBase(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
}

LRESULT QLXDlgListViewCheckBox::WindowProc(const QLXMesg& rMsg)
{
    LRESULT r = 0;
    if (FocusMessage(rMsg, &r, &CheckBase))
        return r;
    // Navigation keys go to the list's own window as if typed there; Space is not among them and
    // still toggles the box.
    if (IsNavigationMessage(rMsg))
        return ::SendMessage(pListView->Handle(), rMsg.uMsg, rMsg.wParam, rMsg.lParam);
    switch (rMsg.uMsg) {
    case WM_GETDLGCODE:
        // Without this answer a dialog's keyboard handling would take Tab and the arrows before
        // they arrive here as key messages.
        return DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_LBUTTONDOWN:
        // Keeps the key and button flags of the click; the break still lets the button handle it.
        iMouseKeys = static_cast<int>(rMsg.wParam);
        break;
    default:
        break;
    }
    return CallBaseProc(rMsg);
}

LRESULT CALLBACK QLXDlgListViewCheckBox::WindowProcStatic(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(h, uMsg, wParam, lParam, TEXT("QLXDlgListViewCheckBox::WindowProcStatic()"), &CheckBase);
}

// ---- text

void QLXDlgListViewString::InitModule()
{
    gEditClass.Register();
}

// pBuffer must have room for iCapacity characters, the closing null included, and must outlive the
// editor, since Term writes into it.
QLXDlgListViewString::QLXDlgListViewString(QLXDlgListView* pList, const RECT& rCell, TCHAR* pBuffer, int iCapacity,
                                           int iForDerived, int, int iFirst, int iSecond)
    : QLXDlgListViewField(pList, rCell, iFirst, iSecond), pText(pBuffer), iSize(iCapacity), iDerived(iForDerived)
{
    InitModule();
    pClassName = TEXT("qlxeditlv");
    pTitle = TEXT("");
}

// A capacity of 32 limits typing to 31 characters, leaving room for the null. The whole text is
// selected at the end, so the first key typed replaces it.
void QLXDlgListViewString::Init()
{
    ::Sleep(0);
    // 0 asks the control for its largest limit.
    ::SendMessage(hWnd, EM_LIMITTEXT, iSize > 0 ? static_cast<WPARAM>(iSize - 1) : 0, 0);
    if (!::SetWindowText(hWnd, pText)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXDlgListViewString::Init()"), TEXT("Unable to set window text: %d"),
                                e.Int());
    }
    ::SendMessage(hWnd, EM_SETSEL, 0, -1);
}

// The limit set in Init holds for what the user enters, not for text set by a program, so the
// length is checked again. With a capacity of 32, 31 characters need 32 and fit; 32 need 33 and
// throw, leaving the buffer unchanged. A capacity of zero or less throws too.
void QLXDlgListViewString::Term()
{
    unsigned iNeeded = static_cast<unsigned>(::GetWindowTextLength(hWnd)) + 1;
    if (iSize <= 0 || iNeeded > static_cast<unsigned>(iSize))
        throw new QLXFatalError(TEXT("QLXDlgListViewString::Term()"), TEXT("Text string overflow: %u, %u"), iNeeded,
                                static_cast<unsigned>(iSize < 0 ? 0 : iSize));
    ::GetWindowText(hWnd, pText, iSize);
}

// Selects the whole text again whenever the focus comes back, not just on the first showing.
void QLXDlgListViewString::FocusGained()
{
    ::SendMessage(hWnd, EM_SETSEL, 0, -1);
}

LRESULT QLXDlgListViewString::CallBaseProc(const QLXMesg& rMsg)
{
    return EditBase(rMsg.hWnd, rMsg.uMsg, rMsg.wParam, rMsg.lParam);
}

LRESULT QLXDlgListViewString::WindowProc(const QLXMesg& rMsg)
{
    LRESULT r = 0;
    if (FocusMessage(rMsg, &r, &EditBase))
        return r;
    // Unlike the check box, this calls the list's NextField hook directly, and its result answers
    // the message. Enter is not a navigation code and goes to the edit control.
    if (IsNavigationMessage(rMsg))
        return pListView->NextField(rMsg);
    return CallBaseProc(rMsg);
}

LRESULT CALLBACK QLXDlgListViewString::WindowProcStatic(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(h, uMsg, wParam, lParam, TEXT("QLXDlgListViewString::WindowProcStatic()"), &EditBase);
}
