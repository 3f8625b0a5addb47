// A property sheet whose pages are QLXDlg dialogs.  Each page is a child
// dialog built from its own template; Windows creates a page's window when the
// page is first shown, and only pages shown so far are validated and stored
// when the user leaves a page or accepts the sheet.
//
// The sheet runs like every modal dialog of the toolkit: the modal seam and
// its watchdog reach it (the hook gets the page that first came up and the
// sheet frame), and a failure inside a page ends the sheet and is thrown on
// to the caller of Run once PropertySheet has returned.
#pragma once

#include <vector>

#include "framework/ui/QLXDlg.h"

class QLXTDlg : public QLXWinBound {
public:
    QLXTDlg(const TCHAR* pTitle, QLXWin* pParent = nullptr);
    ~QLXTDlg() override;
    QLXTDlg(const QLXTDlg&) = delete;
    QLXTDlg& operator=(const QLXTDlg&) = delete;

    // The sheet's own notifications (PSN_*), from the frame.
    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    void SetReturnValue(HWND hWnd, LRESULT iValue) override;
    virtual bool Cancelled();
    virtual void CancelledSet(bool bOn);
    // True unless the user cancelled.
    virtual bool Run(bool bDisplayOnly = false);
    // Builds the pages and runs the sheet; derived sheets attach their pages, then call it.
    virtual void Init();
    virtual void InitFields();
    virtual void Term();
    // Only the pages shown so far.
    virtual bool Validate(bool bShow);
    virtual void ValueGet();
    virtual void ValueSet(bool bFlag);
    virtual void Apply();
    virtual void EmptyHook();
    // False lets the user cancel.
    virtual bool QueryCancel();

    // The sheet owns the page from now on.
    QLXDlg* PageAttach(QLXDlg* pPage);
    // Adds a page to the running sheet; the page stays the caller's.
    void PageAdd(QLXDlg* pPage);
    void CancelToClose();
    void TitleSet(const TCHAR* pFormat, ...);
    HWND SheetWindow() const noexcept { return hSheet; }
    // Takes the focus from the focused control; false when the control kept it.
    bool FocusTakeAway();

    const std::vector<QLXDlg*>& Pages() const noexcept { return vPages; }
    bool DisplayOnly() const noexcept { return bDisplayOnly; }

    bool ApplyButton = false;
    // The sheet opens over the middle of its owner window.
    bool CentreOnOwner = false;

    static INT_PTR CALLBACK TDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    bool bCancelled = false;
    bool bInitialisedOnce = false;
    std::vector<QLXDlg*> vPages;
    PROPSHEETHEADER tHeader{};
    bool bCancelPressed = false;
    bool bDisplayOnly = false;
    const TCHAR* pTitle = nullptr;
    QLXWin* pParent = nullptr;
    HWND hOwner = nullptr;
    HWND hSheet = nullptr;
    QLXWinModalRun* pRun = nullptr;
    bool bCentred = false;

private:
    void PageDescribe(QLXDlg* pPage, PROPSHEETPAGE* pDescription) const;
    void FrameBind(HWND hFrame, QLXDlg* pPage);
    static LRESULT CALLBACK FrameProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR uId,
                                      DWORD_PTR pData);
    INT_PTR PageProc(QLXDlg* pPage, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};
