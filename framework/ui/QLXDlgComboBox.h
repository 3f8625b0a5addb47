// The drop-down list of the toolkit: a value control that owns its strings and
// binds either the index of the chosen string (-1 for none) or a text buffer.
// Typed text must equal one of the strings exactly (case counts): leaving the
// box with other text is refused, and storing it reports the text and keeps
// the bound index as it was.
#pragma once

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlgFieldValue.h"

class QLXDlgComboBox : public QLXDlgFieldValue, public QLXDlgItem {
public:
    // iType: 0 simple, 1 editable drop-down, 2 drop-down list.  iWidth in
    // characters; iRows is the height of the dropped list.
    QLXDlgComboBox(int iType, int* pIndex, int iWidth, int iRows, const TCHAR* pToolTip = nullptr,
                   DWORD iHelpId = 0);
    // iLength counts the terminator.
    QLXDlgComboBox(int iType, TCHAR* pText, int iLength, int iWidth, int iRows, const TCHAR* pToolTip = nullptr,
                   DWORD iHelpId = 0);

    bool Leave() override;
    // Run when the chosen entry or the typed text changes.
    virtual void ChangeSelection();

    HBRUSH Color(HDC hDC) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool DisplayOnlySet(bool bOn) override;
    bool IsANSIControl() override;
    bool Validate(bool bShow) override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;

    void StringAdd(const TCHAR* pText);
    void StringsClear();
    // The live window takes the owned strings again and shows the bound
    // value; without a window nothing happens (the window loads them when made).
    void StringsLoad();
    int StringCount() const noexcept { return static_cast<int>(vStrings.size()); }
    const QLXString& String(int iIndex) const { return vStrings.at(static_cast<size_t>(iIndex)); }
    // Replaces the shown entry only; the owned string stays.
    void UpdateString(int iIndex, const TCHAR* pText);
    // The owned string equal to the text, or -1.
    int Find(const TCHAR* pText) const noexcept;
    // The rules of the "qlxcombobox" class: a display-only box hands the
    // focus back, Tab moves on.
    static LRESULT ComboBoxProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg);

protected:
    // The live window's text, or empty when there is no window.
    QLXString WindowText(const TCHAR* pLocation);
    // The entry the window shows, kNone when none is chosen or typed, kUnknown
    // when the typed text (left in *pShown) equals no entry.
    static constexpr int kNone = -1;
    static constexpr int kUnknown = -2;
    int Shown(HWND h, const TCHAR* pLocation, QLXString* pShown);
    // Edit colours, or the display-only ones on the button face.
    HBRUSH Paint(HDC hDC, bool bFace);

    int* pIndex = nullptr;
    int iWidth;
    TCHAR* pText = nullptr;
    int iTextLength = 0;
    QLXStrings vStrings;
};

// The variant of the enumeration choosers: edit colours, and display-only for
// good once anyone sets its display-only state.
class QLXDlgComboBoxColor : public QLXDlgComboBox {
public:
    using QLXDlgComboBox::QLXDlgComboBox;
    HBRUSH Color(HDC hDC) override;
    bool DisplayOnlySet(bool bOn) override;
};
