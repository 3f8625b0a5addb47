// A main window laid out like a dialog: a QLXDlg whose controls are children
// of an ordinary overlapped QLXWin (menu bar, status bar, toolbar, icons,
// resizable frame), running its own message loop until it is ended.
#pragma once

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXWin.h"

class QLXDlgWin : public QLXDlg, public QLXWin {
public:
    QLXDlgWin(const TCHAR* pTitle, int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
              int cy = CW_USEDEFAULT);
    ~QLXDlgWin() override;

    // Both parts.
    void SetReturnValue(HWND hWnd, LRESULT iValue) override;
    int ColorBackground() override;
    int ColorField() override;
    int ColorText() override;
    int Create() override;
    void Stop() override;
    void Init() override;
    LRESULT Activate(const QLXMesg& rMsg) override;
    LRESULT MesgNotify(const QLXMesg& rMsg, bool* pHandled) override;

    // The dialog part.
    bool EndDialog(HWND hWnd, INT_PTR iResult) override;
    HWND Handle() override;
    INT_PTR CreateModal(const void* pTemplate, HWND hOwner, QLXDlg* pDialog) override;
    HWND CreateNonModal(const void* pTemplate, HWND hOwner, QLXDlg* pDialog) override;
    LRESULT MesgCommand(const QLXMesg& rMsg) override;

    // The window part.
    LRESULT Notify(const QLXMesg& rMsg, WPARAM wParam, HWND hFrom, UINT_PTR uFromId, UINT uCode,
                   bool* pHandled) override;
    LRESULT Close(const QLXMesg& rMsg) override;
    LRESULT CtlColor(const QLXMesg& rMsg) override;
    LRESULT Command(const QLXMesg& rMsg) override;
    LRESULT MesgDestroy(const QLXMesg& rMsg) override;
    LRESULT DrawItem(const QLXMesg& rMsg) override;
    LRESULT KillFocus(const QLXMesg& rMsg) override;
    LRESULT SetFocus(const QLXMesg& rMsg) override;
    LRESULT SysClose(const QLXMesg& rMsg) override;
    LRESULT SysCommand(const QLXMesg& rMsg) override;
    LRESULT WindowProc(const QLXMesg& rMsg) override;

    // Hooks around the loop.
    virtual void ShowDone();
    virtual void LoopDone();
    virtual void MessageDone();

    void PositionGet(int* pX, int* pY);
    HWND WindowHandle() const noexcept { return QLXWin::Handle(); }
    INT_PTR Result() const noexcept { return iResult; }

    // Notify and Command of the dialog part stay visible beside the window part's.
    using QLXDlg::Notify;
    using QLXWin::Notify;
    using QLXWinBound::Command;
    using QLXWin::Command;

protected:
    bool bWindowMade = false;
    INT_PTR iResult = 0;
    bool bEndRequested = false;
    bool bDestroyed = false;
    LRESULT iMessageResult = 0;
};
