// Two-state controls and the frame that groups them: a check box bound to a
// bool (its text on the right, or on the left), automatic radio buttons each
// bound to its own bool, and a group box that owns, places and forwards to
// the controls inside it.
#pragma once

#include <vector>

#include "framework/ui/QLXDlgButton.h"

class QLXDlgCheckBox : public QLXDlgItem {
public:
    QLXDlgCheckBox(bool* pValue, const TCHAR* pCaption, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);

    HBRUSH Color(HDC hDC) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool DisplayOnlySet(bool bOn) override;
    bool Enable(bool bEnable) override;
    bool IsANSIControl() override;
    bool Validate(bool bShow) override;
    // A dialog without a window (a page never shown) leaves the bool as it was.
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;
    // Run after a click has toggled the box (not for a display-only box).
    virtual void Clicked();

    const TCHAR* Caption() const noexcept { return pTitle; }
    bool TextOnLeft() const noexcept { return bTextOnLeft; }
    static LRESULT CheckBoxProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg);

protected:
    void Highlight(bool bOn);
    bool bTextOnLeft = false;
    bool* pValue;
};

// The text on the left: the control extends left of its place, so its box
// sits just right of it.
class QLXDlgCheckBoxLeft : public QLXDlgCheckBox {
public:
    QLXDlgCheckBoxLeft(bool* pValue, const TCHAR* pCaption, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
};

class QLXDlgRadioButton : public QLXDlgButton {
public:
    QLXDlgRadioButton(bool* pValue, const TCHAR* pCaption, bool bFirstOfGroup, const TCHAR* pToolTip = nullptr,
                      DWORD iHelpId = 0);
    HBRUSH Color(HDC hDC) override;
    bool Validate(bool bShow) override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;

protected:
    bool* pValue;
};

// A titled frame (or, untitled, no window at all) around controls it owns.
// The controls' places are relative to the box, one column and one row
// inside it.
class QLXDlgGroupBox : public QLXDlgItem {
public:
    explicit QLXDlgGroupBox(const TCHAR* pTitle, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    ~QLXDlgGroupBox() override;

    QLXDlgItem* Add(int iRow, int iColumn, QLXDlgItem* pControl);
    QLXDlgItem* AddLabeled(int iRow, int iColumn, const TCHAR* pText, QLXDlgItem* pControl);
    bool FrameShow(bool bShow) noexcept;
    const std::vector<QLXDlgItem*>& Controls() const noexcept { return vControls; }

    HBRUSH Color(HDC hDC) override;
    int TemplateCount() override;
    BYTE* TemplateWrite(BYTE* pBuffer) override;
    RECT* Rect(RECT* pRect) override;
    int TemplateSize() override;
    void DialogSet(QLXDlg* pDialog) override;
    bool DisplayOnlySet(bool bOn) override;
    bool Enable(bool bEnable) override;
    void Init() override;
    bool IsANSIControl() override;
    void MoveAbs(int iRow, int iColumn) override;
    void MoveRelDU(int iDY, int iDX) override;
    void MoveWindowRel(int iDX, int iDY) override;
    void Show(bool bShow) override;
    bool Validate(bool bShow) override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;
    void AddToolTip(QLXDlgItem* pToolTip) override;
    void SetWindowPtr() override;
    void ClearWindowPtr() override;

    // Where a contained control's own place is counted from, in dialog units.
    int InsideX() const noexcept;
    int InsideY() const noexcept;

protected:
    bool Titled() const noexcept { return pOwnTitle != nullptr; }
    void Grow();
    // The contained controls' live windows follow the box.
    void PlaceControls();

    bool bFrameVisible = true;
    std::vector<QLXDlgItem*> vControls;
    TCHAR* pOwnTitle = nullptr;
};
