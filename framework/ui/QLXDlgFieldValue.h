// Edit-like data-entry controls: the value interface every one of them adds to
// the control base (focus entry and exit, change hooks, typed-character
// filters), the text edit and the unsigned number edits.
#pragma once

#include "framework/ui/QLXDlgItem.h"

// The text of a control's window, at most 32 characters; empty while the
// window does not exist (a property-sheet page never shown).
QLXString QLXDlgWindowText(QLXDlgItem& rItem);

class QLXDlgFieldValue {
public:
    virtual ~QLXDlgFieldValue();
    virtual void Enter();
    // False keeps the focus in the control.
    virtual bool Leave();
    virtual void Changed();
    virtual LRESULT EditChange();
    virtual LRESULT EditUpdate();

    void DigitsOnlySet(bool bOn) noexcept { bDigitsOnly = bOn; }
    void EnterAllowedSet(bool bOn) noexcept { bEnterAllowed = bOn; }
    void AdvanceSet(int iCharacter, QLXDlgItem* pNext) noexcept
    {
        iAdvance = iCharacter;
        pAdvanceNext = pNext;
    }
    static void SelectAll(QLXDlgItem* pControl);

    bool DigitsOnly() const noexcept { return bDigitsOnly; }
    bool EnterAllowed() const noexcept { return bEnterAllowed; }
    int Advance() const noexcept { return iAdvance; }
    QLXDlgItem* AdvanceNext() const noexcept { return pAdvanceNext; }
    bool ParseError() const noexcept { return bParseError; }

    // What the edit's window does with a typed character before the system
    // edit sees it: true when the character was consumed.
    bool CharFilter(HWND hWnd, WPARAM wChar);

protected:
    bool bDigitsOnly = false;
    int iAdvance = 0;
    QLXDlgItem* pAdvanceNext = nullptr;
    bool bEnterAllowed = false;
    bool bParseError = false;
};

// Routes the edit notifications of a value control's WM_COMMAND to its value
// part and gives its window the focus and character rules.
class QLXDlgEditBase : public QLXDlgFieldValue, public QLXDlgItem {
public:
    QLXDlgEditBase();
    LRESULT Command(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    bool DisplayOnlySet(bool bOn) override;
    bool IsANSIControl() override;
    bool Validate(bool bShow) override;

    // The rules of the "qlxedit" class for any value control bound to the
    // window: focus entry and exit, change hooks, the typed-character filter.
    static LRESULT EditProc(QLXDlgItem* pControl, const QLXDlgProcMsg& rMsg);

protected:
    void SizeChars(int iChars, int iRows);
};

class QLXDlgString : public QLXDlgEditBase {
public:
    // iLength counts the terminator; a width of 0 means the length.
    QLXDlgString(TCHAR* pBuffer, int iLength, int iWidth, int iRows = 1, const TCHAR* pToolTip = nullptr,
                 DWORD iHelpId = 0);
    BYTE* TemplateWrite(BYTE* pBuffer) override;
    bool IsANSIControl() override;
    void ValueGet() override;
    bool ValueSet(bool bPost) override;

    bool bPassword = false;

protected:
    TCHAR* pValue;
    int iLength;
    int iWidth;
};

// An unsigned number.  Only digits are a number, and only within the
// field's range; other text is refused by Validate and leaves the bound
// value as it was.  An empty text is 0.
class QLXDlgULong : public QLXDlgEditBase {
public:
    QLXDlgULong(ULONG* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    void Enter() override;
    bool Leave() override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;
    bool Validate(bool bShow) override;

    // A checked field: text that is not a number from uLow to uHigh is
    // refused when the field is left or stored, with a message naming the
    // field (pName, kept by the caller), and the field shows the last number
    // it took again (the one it was given, or one typed and left), which is
    // what it stores then.  An unchecked field refuses nothing it can parse.
    void RangeSet(ULONG uLow, ULONG uHigh, const TCHAR* pName) noexcept;
    bool Checked() const noexcept { return pRangeName != nullptr; }
    // Whether a text is a number the field takes.
    bool Takes(const TCHAR* pText) const noexcept;

    bool bZeroPad = false;

    // The value of a text: false for anything but digits of the radix (10 or
    // 16, either case) within the maximum.
    static bool Parse(const TCHAR* pText, ULONG uMax, ULONG* pResult, int iRadix = 10) noexcept;

protected:
    QLXString WindowText();
    // Shows the last number taken again, then says why the text was refused.
    void Refuse(const QLXString& tText);
    void RangeError(const QLXString& tText);
    ULONG* pValue;
    int iWidth;
    ULONG uMax = 0xFFFFFFFFUL;
    int iRadix = 10;
    ULONG uRangeLow = 0;
    ULONG uRangeHigh = 0xFFFFFFFFUL;
    const TCHAR* pRangeName = nullptr;
    bool bRefusing = false;
    QLXString tTaken;
};

class QLXDlgUShort : public QLXDlgULong {
public:
    QLXDlgUShort(USHORT* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;

protected:
    ULONG uCopy;
    USHORT* pShort;
};
