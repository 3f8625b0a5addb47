// One top-level window: its own window class, optional status bar, toolbar,
// scroll bars, menu bar and icons; every message becomes a call of one of its
// virtual operations.  The window procedure runs under QLXWinBarrier.
#pragma once

#include "framework/core/QLXApp.h"
#include "framework/core/QLXString.h"
#include "framework/core/QLXToolkit.h"

class QLXMenu;

using QLXMesg = QLXWinMsg;

// Handlers come in two shapes: many take only the whole message, while Notify, HScroll, VScroll
// and Accelerator also receive parts of it already split out. A derived window changes behaviour
// by overriding the virtual ones; Show, MenuSet, Layout and the other plain members are fixed.
class QLXWin : public QLXToolkitWindow {
public:
    explicit QLXWin(const TCHAR* pTitle = TEXT(""), int x = CW_USEDEFAULT, int y = CW_USEDEFAULT,
                    int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
    // Once this destructor body runs, the derived part is gone and virtual calls reach the
    // versions of QLXWin, not the overrides.
    virtual ~QLXWin();
    // QLXWinBindWindow stores an object's address in its window, so a copy would hold the same
    // handles while the window still led back to the first object.
    QLXWin(const QLXWin&) = delete;
    QLXWin& operator=(const QLXWin&) = delete;

    virtual int Destroy();
    virtual LRESULT Notify(const QLXMesg& rMsg, WPARAM wParam, HWND hFrom, UINT_PTR uFromId, UINT uCode,
                           bool* pHandled);
    // WM_PAINT keeps coming until the update region is validated, so an override has to call
    // BeginPaint and EndPaint or leave the message to the default procedure.
    virtual LRESULT Paint(const QLXMesg& rMsg);
    // In WM_HSCROLL and WM_VSCROLL the position has 16 bits and means something only with
    // SB_THUMBPOSITION and SB_THUMBTRACK.
    virtual LRESULT HScroll(const QLXMesg& rMsg, int iCode, int iPos, HWND hBar);
    virtual LRESULT VScroll(const QLXMesg& rMsg, int iCode, int iPos, HWND hBar);
    virtual LRESULT Accelerator(const QLXMesg& rMsg, UINT uId);
    virtual LRESULT MenuLoopEnter(const QLXMesg& rMsg, WPARAM wParam);
    virtual LRESULT MenuLoopExit(const QLXMesg& rMsg, WPARAM wParam);
    virtual LRESULT Char(const QLXMesg& rMsg);
    virtual LRESULT KeyDown(const QLXMesg& rMsg);
    virtual LRESULT KeyUp(const QLXMesg& rMsg);
    virtual LRESULT SysChar(const QLXMesg& rMsg);
    // Keys pressed together with Alt arrive as WM_SYSKEYDOWN; an override that swallows them takes
    // away Alt+F4 and the keyboard access to the menu bar.
    virtual LRESULT SysKeyDown(const QLXMesg& rMsg);
    virtual LRESULT SysKeyUp(const QLXMesg& rMsg);
    virtual int ColorBackground();
    virtual int ColorField();
    virtual int ColorText();
    virtual LRESULT Activate(const QLXMesg& rMsg);
    virtual LRESULT Close(const QLXMesg& rMsg);
    virtual LRESULT CtlColor(const QLXMesg& rMsg);
    virtual LRESULT Command(const QLXMesg& rMsg);
    virtual LRESULT MesgDestroy(const QLXMesg& rMsg);
    virtual LRESULT DrawItem(const QLXMesg& rMsg);
    virtual LRESULT KillFocus(const QLXMesg& rMsg);
    virtual LRESULT SetFocus(const QLXMesg& rMsg);
    virtual LRESULT MesgNotify(const QLXMesg& rMsg, bool* pHandled);
    virtual LRESULT SysClose(const QLXMesg& rMsg);
    virtual LRESULT SysCommand(const QLXMesg& rMsg);
    virtual bool PreTranslate(MSG* pMsg);
    virtual LRESULT WindowProc(const QLXMesg& rMsg);
    virtual void Init();
    virtual int Create();
    virtual void Stop();
    virtual void SetReturnValue(HWND hWnd, LRESULT iValue);

    void Show();
    HWND Handle() const noexcept { return hWnd; }
    void TitleSet(const TCHAR* pText);
    void MenuSet(QLXMenu* pNewMenu);
    QLXMenu* Menu() const noexcept { return pMenu; }
    void MenuEnable(bool bEnable);
    bool EnableCloseMenu(bool bEnable);
    void IconSet(const TCHAR* pName);
    void IconSmallSet(const TCHAR* pName);
    void StatusTextSet(const TCHAR* pText);
    HWND StatusHandle() const noexcept { return hStatus; }
    HWND ToolBarHandle() const noexcept { return hToolBar; }
    // Returns a copy of the stored rectangle without asking the system; it is all zeros until
    // something has filled rLayout.
    RECT RectGet() const noexcept { return rLayout; }
    void WindowRect(RECT* pRect);
    LRESULT MenuPopup(QLXMenu* pPopup, int x, int y);
    bool MenuPopupStart(QLXMenu* pPopup, int x, int y);
    void MenuPopupStop();
    // Places the controls of an in-memory dialog template as child windows.
    int CreateModal(const void* pTemplate, HWND hParent);
    int CreateNonModal();
    void ScrollBarHorzShow(bool bShow);
    void ScrollBarVertShow(bool bShow);
    void ScrollPosHorzSet(int iPos);
    void ScrollPosVertSet(int iPos);
    void ScrollRangeHorzSet(int iMin, int iMax);
    void ScrollRangeVertSet(int iMin, int iMax);
    void Maximize();
    void Minimize();
    void Hide();
    void Update();
    void SizeBoxesSet(bool bOn);

    bool HasStatusBar = false;
    bool HasToolBar = false;

    // Static because Windows calls it with a handle and no object; the QLXWin has to be found from
    // hWnd.
    static LRESULT CALLBACK QLXWinProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    LRESULT PassOn(const QLXMesg& rMsg);
    void Layout(bool bReserveHorz, bool bReserveVert);
    void MenuForget() noexcept;

    HBRUSH hBackground = nullptr;
    // RegisterClass returns 0 on failure and never as a valid atom, so 0 can stand for "no class
    // registered".
    ATOM aClass = 0;
    HMENU hMenuBar = nullptr;
    QLXMenu* pMenu = nullptr;
    QLXMenu* pMenu2 = nullptr;
    const TCHAR* pTitle = nullptr;
    HWND hHorz = nullptr;
    RECT rHorz{};
    HWND hVert = nullptr;
    RECT rVert{};
    HWND hStatus = nullptr;
    RECT rStatus{};
    HWND hToolBar = nullptr;
    UINT uToolBarId = 0;
    RECT rToolBar{};
    HWND hWnd = nullptr;
    RECT rLayout{};
    // WNDCLASS, unlike WNDCLASSEX, has no field for a small icon, so hIconSmall cannot travel with
    // the class.
    WNDCLASS tClass{};
    HMENU hSavedMenu = nullptr;
    QLXMenu* pSavedMenu = nullptr;
    HICON hIcon = nullptr;
    HICON hIconSmall = nullptr;
    TCHAR* pIconName = nullptr;
    TCHAR* pIconSmallName = nullptr;
    LRESULT iReturnValue = 0;
    bool bCreated = false;
    // Unlike the fields above, these four have no initializer here, so the constructor must set
    // them before anything reads them.
    int iX, iY, iWidth, iHeight;

private:
    // What the message loop and the timers of core ask of the window.
    HWND ToolkitHandle() const noexcept final { return hWnd; }
    // Being noexcept, it would end the process if an exception got out, so whatever it calls must
    // have its exceptions caught inside. Being final, it leaves PreTranslate as the operation that
    // derived windows override.
    bool ToolkitPreTranslate(MSG* pMsg) noexcept final;

    void IconApply(bool bSmall);
};

// Hands a message to the handlers registered with the application object;
// true when one ran.
bool QLXWinMesgDispatch(const QLXMesg& rMsg);

