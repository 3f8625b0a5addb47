// Composite fields: one value shown as a row of small controls inside one
// bordered box (the date field's month, "/", day, "/", year, weekday list).
// The box owns its sub-controls and places, moves, shows, enables, loads and
// stores them as a unit; one up-down control serves whichever numeric
// sub-field has the focus, within that sub-field's range.
#pragma once

#include <vector>

#include "framework/ui/QLXDlgFieldValue.h"

class QLXDlgUpDown;

class QLXDlgField : public QLXDlgItem {
public:
    QLXDlgField(const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    ~QLXDlgField() override;

    // A negative width takes the control's own template width (dialog units);
    // otherwise the width counts characters.
    QLXDlgItem* AddPart(int iWidth, int iOffset, QLXDlgItem* pControl);
    QLXDlgUpDown* AddUpDown(int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    QLXDlgUpDown* UpDown() const noexcept { return pUpDown; }
    const std::vector<QLXDlgItem*>& Parts() const noexcept { return vParts; }

    HBRUSH Color(HDC hDC) override;
    // The box and its parts: the up-down control sits beside the box, and
    // the dialog that holds the field holds it too.
    RECT* Rect(RECT* pRect) override;
    int TemplateCount() override;
    BYTE* TemplateWrite(BYTE* pBuffer) override;
    int TemplateSize() override;
    void DialogSet(QLXDlg* pDialog) override;
    bool DisplayOnlySet(bool bOn) override;
    bool Enable(bool bEnable) override;
    void Init() override;
    bool IsANSIControl() override;
    void MoveAbs(int iRow, int iColumn) override;
    void MoveRel(int iRows, int iColumns) override;
    void MoveRelDU(int iDY, int iDX) override;
    void MoveWindowRel(int iDX, int iDY) override;
    void Show(bool bShow) override;
    bool Validate(bool bShow) override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;
    void AddToolTip(QLXDlgItem* pToolTip) override;
    void SetWindowPtr() override;
    void ClearWindowPtr() override;
    // Where the sub-fields' edit notifications go.
    virtual LRESULT PartEditChange();
    virtual LRESULT PartEditUpdate();

protected:
    // The sub-controls' live windows follow the box.
    void PlaceParts();

    std::vector<QLXDlgItem*> vParts;
    QLXDlgUpDown* pUpDown = nullptr;
    int iNextX;
    int iWidth;
};

// A sub-control: knows its composite, and fits its window inside the box's
// border once.
class QLXDlgFieldPart : public QLXDlgItem {
public:
    explicit QLXDlgFieldPart(QLXDlgField* pField);
    HBRUSH Color(HDC hDC) override;
    void Fit();
    QLXDlgField* Field() const noexcept { return pField; }

protected:
    QLXDlgField* pField;
    bool bFitted = false;
};

// An integer sub-field.  Only digits are a number (a leading minus only where
// the minimum is below 0), and only within the range; other text sets the
// parse-error flag, leaves the value and keeps the focus.
class QLXDlgFieldInt : public QLXDlgFieldValue, public QLXDlgFieldPart {
public:
    QLXDlgFieldInt(QLXDlgField* pField, int* pValue, int iMin, int iMax, bool bRight, const TCHAR* pToolTip = nullptr,
                   DWORD iHelpId = 0);
    void Enter() override;
    bool Leave() override;
    LRESULT EditChange() override;
    LRESULT EditUpdate() override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // A window already made turns read-only or editable with the flag.
    bool DisplayOnlySet(bool bOn) override;
    bool IsANSIControl() override;
    bool Validate(bool bShow) override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;

    void ZeroPadSet(bool bOn) noexcept { bZeroPad = bOn; }
    void MaximumSet(int iValue) noexcept { iMax = iValue; }
    int Minimum() const noexcept { return iMin; }
    int Maximum() const noexcept { return iMax; }
    int Digits() const noexcept { return iDigits; }
    // The value of a text within the range; false for anything else.
    static bool Parse(const TCHAR* pText, int iMin, int iMax, int* pResult) noexcept;

protected:
    int* pValue;
    int iMin;
    int iMax;
    bool bZeroPad = false;
    int iDigits;
};

class QLXDlgFieldText : public QLXDlgFieldPart {
public:
    // Alignment 0 left, 1 centre, 2 right.
    QLXDlgFieldText(QLXDlgField* pField, const TCHAR* pText, int iAlign, const TCHAR* pToolTip = nullptr,
                    DWORD iHelpId = 0);
    HBRUSH Color(HDC hDC) override;
    bool IsANSIControl() override;

protected:
    const TCHAR* pText;
    int iAlign;
};

// A one-row list stepped by the composite's up-down; the up-down reads and
// writes its position as the window's text.
class QLXDlgFieldListBox : public QLXDlgFieldPart {
public:
    QLXDlgFieldListBox(QLXDlgField* pField, int* pIndex, int iWidth, const TCHAR* pToolTip = nullptr,
                       DWORD iHelpId = 0);
    // The text must outlive the list.
    void StringAdd(const TCHAR* pText);
    int StringCount() const noexcept { return static_cast<int>(vStrings.size()); }

    HBRUSH Color(HDC hDC) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool IsANSIControl() override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;
    // The user chose another entry.
    virtual void Changed();
    virtual void Enter();
    virtual bool Leave();
    virtual void FocusLeft();

    int* Bound() const noexcept { return pIndex; }
    // The rules of the "qlxlistbox" class for a list sub-field.
    static LRESULT ListBoxProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg);

protected:
    LRESULT DrawEntry(const DRAWITEMSTRUCT* pDraw);
    int* pIndex;
    int iWidth;
    LRESULT iFocusState = 0;
    std::vector<const TCHAR*> vStrings;
};

class QLXDlgUpDown : public QLXDlgItem {
public:
    explicit QLXDlgUpDown(int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    using QLXDlgItem::PositionSet;
    // With a buddy: enabled, stepping the buddy within the range; without: disabled.
    void Attach(QLXDlgItem* pBuddy, int iPosition, int iMin, int iMax);
    void PositionSet(int iPosition);
    void RangeSet(int iMin, int iMax);
    // Null pointers unbind.
    void RangeBind(const int* pMin, const int* pMax);
    void RangeRefresh();
    bool IsANSIControl() override;
    int RangeMin() const noexcept { return iRangeMin; }
    int RangeMax() const noexcept { return iRangeMax; }

protected:
    int iRangeMin = 0;
    int iRangeMax = 0;
    const int* pMin = nullptr;
    const int* pMax = nullptr;
};
