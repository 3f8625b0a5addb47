// Controls that show rather than edit: the static label, the progress bar and
// the one tool-tip control of a dialog.
#pragma once

#include "framework/ui/QLXDlgItem.h"

class QLXDlgText : public QLXDlgItem {
public:
    // A negative width measures the text; alignment 0 left, 1 centre, 2 right.
    QLXDlgText(const TCHAR* pText, int iRows = 1, int iWidth = -1, int iAlign = 0, const TCHAR* pToolTip = nullptr,
               DWORD iHelpId = 0);
    HBRUSH Color(HDC hDC) override;
    bool IsANSIControl() override;
    // The rows a label needs: one, and one more for each '\n' in it.
    static int LineCount(const TCHAR* pText) noexcept;
    // The width of the text's widest line in the labels' font, in dialog units.
    static int MeasureDU(const TCHAR* pText);

protected:
    const TCHAR* pText;
    int iAlign;
    int iLength;
};

class QLXDlgProgressBar : public QLXDlgItem {
public:
    QLXDlgProgressBar(int iPosition, int iMaximum, int iWidth, int iRows, const TCHAR* pToolTip = nullptr,
                      DWORD iHelpId = 0);
    HBRUSH Color(HDC hDC) override;
    bool IsANSIControl() override;
    bool Validate(bool bShow) override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;
    virtual int Identity(int iValue);

    void MaximumSet(int iValue) noexcept { iMax = iValue; }
    void PositionSet(int iValue) noexcept { iPos = iValue; }
    int Maximum() const noexcept { return iMax; }
    int Position() const noexcept { return iPos; }
    bool IsVertical() const noexcept { return bVertical; }

protected:
    int iMax;
    int iPos;
    int iTenth;
    int iThreeTenths;
    int iRows;
    int iWidth;
    bool bVertical;
};

class QLXDlgToolTip : public QLXDlgItem {
public:
    QLXDlgToolTip();
    LRESULT Notify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* pHandled) override;
    void AddTool(QLXDlgItem* pControl);
    void SetWindowPtr() override;
    void ClearWindowPtr() override;
    // For use outside a dialog template.
    HWND Create();
    void MoveRel(int iRows, int iColumns) override;
    bool IsANSIControl() override;
    HWND ToolWindow() const noexcept { return hTip; }

protected:
    bool bFitted = false;
    HWND hTip = reinterpret_cast<HWND>(-1);
};
