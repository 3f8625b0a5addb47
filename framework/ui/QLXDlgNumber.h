// Number edits beside the unsigned one: hexadecimal, exact decimals over a
// power-of-ten scale, a double, and the display-only forms.
#pragma once

#include "framework/core/QLXSCLI.h"
#include "framework/ui/QLXDlgFieldValue.h"

// An unsigned 32-bit value in hexadecimal: "%lx", or zero-padded to the width.
class QLXDlgHex : public QLXDlgULong {
public:
    QLXDlgHex(ULONG* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
};

// Shows its value, never takes the focus, is skipped by Tab and stays
// display-only whatever it is asked.
class QLXDlgULongDO : public QLXDlgULong {
public:
    QLXDlgULongDO(ULONG* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    bool DisplayOnlySet(bool bOn) override;
};

// A decimal with as many places as the bound value's scale has zeros.  Text
// is a number when, between blanks or tabs, it is an optional "-", digits,
// and optionally "." with at most that many digits, and the scaled value fits
// 32 signed bits; anything else is refused by Validate and stored as 0.
class QLXDlgScaled : public QLXDlgEditBase {
public:
    QLXDlgScaled(QLXSCLI* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    void Enter() override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;
    bool Validate(bool bShow) override;

    static bool Parse(const TCHAR* pText, ULONG uScale, LONG* pResult) noexcept;

protected:
    QLXString WindowText();
    QLXSCLI* pValue;
    int iWidth;
};

class QLXDlgScaledDO : public QLXDlgScaled {
public:
    QLXDlgScaledDO(QLXSCLI* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    bool DisplayOnlySet(bool bOn) override;
};

// A double in a plain system edit: shown with "%g", read with "%lf"; text
// that holds no finite number stores 0.
class QLXDlgDouble : public QLXDlgItem {
public:
    QLXDlgDouble(double* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    bool IsANSIControl() override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;

    static double Parse(const TCHAR* pText) noexcept;

protected:
    double* pValue;
    int iWidth;
};
