// A rich-text field: edits formatted text in a rich-edit control ("RichEdit"
// of Riched32.dll, superclassed as "qlxstringrtf") and keeps it as RTF in a
// text buffer of the program, used as a byte store of iLength characters.
//
// Stored form: the RTF bytes, then zero bytes up to and including one whole
// zero character; reading stops at the first zero byte (RTF holds none), so
// what an older, longer text left behind never streams back in.  RTF too long
// for the buffer is cut to its size less one byte, a zero byte ends it, and
// the user is told once per store.
#pragma once

#include "framework/ui/QLXDlgFieldValue.h"

class QLXDlgStringRTF : public QLXDlgEditBase {
public:
    // A width of 0 means the length; two or more rows make it multi-line.
    QLXDlgStringRTF(TCHAR* pBuffer, int iLength, int iWidth, int iRows = 1, const TCHAR* pToolTip = nullptr,
                    DWORD iHelpId = 0);
    ~QLXDlgStringRTF() override;

    virtual void StreamInBegin();
    virtual DWORD StreamInData(BYTE* pDestination, LONG iCount, LONG* pTransferred);
    virtual bool StreamInEnd();
    virtual void StreamOutBegin();
    virtual DWORD StreamOutData(const BYTE* pSource, LONG iCount, LONG* pTransferred);
    virtual void StreamOutEnd();

    void Init() override;
    bool IsANSIControl() override;
    void ValueGet() override;
    bool ValueSet(bool bFlag) override;

    void ScrollBarHorzShow(bool bShow);
    void ScrollBarVertShow(bool bShow);
    void WantReturnSet(bool bOn);

    // The bytes the buffer holds.
    size_t Capacity() const noexcept { return static_cast<size_t>(iLength) * sizeof(TCHAR); }

    // Registers the window class once per process; Term undoes it.
    static void InitModule();
    static void TermModule() noexcept;

protected:
    DWORD iStreamPosition = 0;
    TCHAR* pBuffer;
    int iLength;
    int iWidth;
    bool bCut = false;
};
