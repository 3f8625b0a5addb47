// Display-only forms of the edit, check box and date controls: they never
// take the focus, Tab skips them, and they keep either the look of an editable
// field (white background, QLXDlgDisplayOnly first among the bases) or the
// read-only look.
#pragma once

#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgDate.h"
#include "framework/ui/QLXDlgFieldValue.h"

class QLXDlgDisplayOnly {
public:
    virtual ~QLXDlgDisplayOnly();
    // Window text on the window colour.
    static HBRUSH Color(HDC hDC);
};

class QLXDlgStringDO : public QLXDlgDisplayOnly, public QLXDlgString {
public:
    QLXDlgStringDO(TCHAR* pBuffer, int iLength, int iWidth, int iRows = 1, const TCHAR* pToolTip = nullptr,
                   DWORD iHelpId = 0);
    HBRUSH Color(HDC hDC) override;
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Stays display-only whatever it is asked.
    bool DisplayOnlySet(bool bOn) override;
    void DialogSet(QLXDlg* pDialog) override;
};

class QLXDlgCheckBoxDO : public QLXDlgCheckBox {
public:
    QLXDlgCheckBoxDO(bool* pValue, const TCHAR* pCaption, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    bool DisplayOnlySet(bool bOn) override;
    void DialogSet(QLXDlg* pDialog) override;
};

// Accepts input like the date field until anyone sets its display-only state.
class QLXDlgDateDO : public QLXDlgDisplayOnly, public QLXDlgDate {
public:
    // Defined out of line, as QLXDlgStringDO's: where an inherited
    // constructor was inlined into a caller that deleted the control through
    // its QLXDlgItem base, the compiler took the date part for the whole
    // object and freed it at its own address, inside the block.
    QLXDlgDateDO(QLXDate* pDate, bool bDayOfWeek, bool bYear, bool bUpDown, const TCHAR* pToolTip = nullptr,
                 DWORD iHelpId = 0);
    bool DisplayOnlySet(bool bOn) override;
};
