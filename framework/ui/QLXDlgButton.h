// The toolkit's push buttons: every click is traced with the caption and then
// handed to Click; an ending button stores, validates and ends its dialog.
// Icons are loaded from the program's resources.
#pragma once

#include "framework/ui/QLXDlgItem.h"

class QLXDlgButton : public QLXDlgItem {
public:
    explicit QLXDlgButton(const TCHAR* pCaption, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);

    HBRUSH Color(HDC hDC) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    BYTE* TemplateWrite(BYTE* pBuffer) override;
    bool Enable(bool bEnable) override;
    bool IsANSIControl() override;
    bool ValueSet(bool bFlag) override;
    virtual void Click();
    virtual void ClickDouble();
    virtual bool Pressed(bool bPressed);

    void SetTitle(const TCHAR* pText);
    void CheckSet(int iState);
    void StateSet(bool bState);
    const TCHAR* Caption() const noexcept { return pTitle; }
    bool IsDefault() const noexcept { return bDefault; }
    // The rules of the "qlxbutton" class: a display-only button hands the
    // focus back, the pressed state is reported to Pressed, Tab moves on.
    static LRESULT ButtonProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg);

protected:
    bool bPressed = false;
    bool bDefault = false;
    bool bDisabled = false;
};

class QLXDlgButtonEnd : public QLXDlgButton {
public:
    QLXDlgButtonEnd(const TCHAR* pCaption, int iResult, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    void Click() override;
    int Result() const noexcept { return iResult; }

protected:
    int iResult;
};

class QLXDlgButtonClose : public QLXDlgButtonEnd {
public:
    QLXDlgButtonClose(const TCHAR* pCaption, int iResult, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
};

class QLXDlgIcon {
public:
    explicit QLXDlgIcon(const TCHAR* pName);
    virtual ~QLXDlgIcon();
    QLXDlgIcon(const QLXDlgIcon&) = delete;
    QLXDlgIcon& operator=(const QLXDlgIcon&) = delete;
    HICON Handle() const noexcept { return hIcon; }
    const TCHAR* Name() const noexcept { return pName; }

private:
    TCHAR* pName = nullptr;
    HICON hIcon = nullptr;
};
