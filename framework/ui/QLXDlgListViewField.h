// In-place cell editors of a list view: a small top-most child window of the
// list laid exactly over one cell, which takes the focus, shows the cell's
// value and sends navigation keys (Tab, Page Up, Page Down, End, Home, Up,
// Down, whatever message carries the code) back to the list.
//
// The value goes back in one explicit step: the host list calls Destroy
// before it deletes the editor.  Destroy runs Term (the window's value into
// the bound storage) and then destroys the window; a failing Term is shown
// once and leaves both the storage and the window as they were, and Destroy
// answers false.  A derived editor that writes a model does it in its Term.
// The destructor only destroys a window still there: it never stores and never throws.
#pragma once

#include "framework/ui/QLXDlgListView.h"

class QLXDlgListViewField {
public:
    QLXDlgListViewField(QLXDlgListView* pList, const RECT& rCell, int iCaller1, int iCaller2);
    virtual ~QLXDlgListViewField();
    QLXDlgListViewField(const QLXDlgListViewField&) = delete;
    QLXDlgListViewField& operator=(const QLXDlgListViewField&) = delete;

    // Makes the window over the cell, loads the value, shows it and gives it the focus.
    virtual void Create();
    // Term, then the window is destroyed; false when Term failed (shown once).
    // Without a window (none made, or destroyed elsewhere) there is nothing to store.
    virtual bool Destroy();
    virtual void FocusGained();
    virtual void Init();
    virtual void FocusLost();
    virtual void Term();
    // False keeps the focus in the editor.
    virtual bool Validate();
    virtual int MassEntry(const QLXMesg& rMsg);
    virtual int MassEntryValue(int iValue);
    virtual LRESULT WindowProc(const QLXMesg& rMsg) = 0;

    HWND Handle() const noexcept { return hWnd; }
    void Show(bool bShow);
    bool IsVisible() const noexcept;
    // Moves without resizing; the stored rectangle stays.
    void Move(int x, int y);
    void RectSet(const RECT& rNew);
    RECT RectGet() const noexcept { return rcField; }
    // Repaints now; a window already gone is no error.
    void UpdateWindow();
    void OptionsAdd(DWORD iBits) noexcept { dwStyle |= iBits; }
    void StyleClear(DWORD iMask) noexcept { dwStyle &= iMask; }
    QLXDlgListView* List() const noexcept { return pListView; }
    int Caller1() const noexcept { return iCaller1; }
    int Caller2() const noexcept { return iCaller2; }

    // Navigation codes that go back to the list.
    static bool IsNavigationCode(WPARAM iCode) noexcept;
    // A key-down, key-up or character message carrying such a code.
    static bool IsNavigationMessage(const QLXMesg& rMsg) noexcept;

protected:
    // For each editor class: the object behind the window from WM_CREATE on.
    static LRESULT Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, const TCHAR* pLocation,
                            LRESULT (*pBase)(HWND, UINT, WPARAM, LPARAM));
    // WM_SETFOCUS and WM_KILLFOCUS; false when the message is another one.
    bool FocusMessage(const QLXMesg& rMsg, LRESULT* pResult, LRESULT (*pBase)(HWND, UINT, WPARAM, LPARAM));
    void DestroyWindowNow();

    QLXDlgListView* pListView;
    RECT rcField;
    int iCaller1;
    int iCaller2;
    DWORD dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | ES_AUTOHSCROLL;
    DWORD dwExStyle = WS_EX_TOPMOST;
    const TCHAR* pClassName = nullptr;
    const TCHAR* pTitle = TEXT("");
    HWND hWnd = nullptr;
    HWND hWndFocusPrev = nullptr;
};

// An automatic check box bound to a bool.
class QLXDlgListViewCheckBox : public QLXDlgListViewField {
public:
    QLXDlgListViewCheckBox(QLXDlgListView* pList, const RECT& rCell, bool* pValue, int iCaller1, int iCaller2);

    void Init() override;
    // An indeterminate box raises "Indeterminate State".
    void Term() override;
    LRESULT WindowProc(const QLXMesg& rMsg) override;
    LRESULT CallBaseProc(const QLXMesg& rMsg);

    static void InitModule();
    static LRESULT CALLBACK WindowProcStatic(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    bool* pValue;
    int iMouseKeys = 0;
};

// A text field bound to a buffer of iSize characters (terminator included;
// 0: the system's largest limit, and then any text overflows at Term).
class QLXDlgListViewString : public QLXDlgListViewField {
public:
    QLXDlgListViewString(QLXDlgListView* pList, const RECT& rCell, TCHAR* pText, int iSize, int iDerived,
                         int iIgnored, int iCaller1, int iCaller2);

    void FocusGained() override;
    void Init() override;
    // Text that needs more than iSize characters raises "Text string overflow: %u, %u".
    void Term() override;
    LRESULT WindowProc(const QLXMesg& rMsg) override;
    LRESULT CallBaseProc(const QLXMesg& rMsg);

    static void InitModule();
    static LRESULT CALLBACK WindowProcStatic(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    TCHAR* pText;
    int iSize;
    int iDerived;
};
