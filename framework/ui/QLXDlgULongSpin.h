// An unsigned number with spin arrows just right of it: the arrows step the
// number by one, from 0 up to the field's maximum (at most 2147483647, the
// arrows' own range), and the edit takes typed digits as the plain number
// field does.  Display-only, the arrows are disabled and the edit refuses
// the focus.
#pragma once

#include "framework/ui/QLXDlgFieldValue.h"

class QLXDlgULongSpin : public QLXDlgULong {
public:
    // iWidth: the digits the edit shows.
    QLXDlgULongSpin(ULONG* pValue, int iWidth, const TCHAR* pToolTip = nullptr, DWORD iHelpId = 0);
    ~QLXDlgULongSpin() override;

    int TemplateCount() override;
    BYTE* TemplateWrite(BYTE* pBuffer) override;
    int TemplateSize() override;
    void DialogSet(QLXDlg* pDialog) override;
    bool DisplayOnlySet(bool bOn) override;
    bool Enable(bool bEnable) override;
    void Init() override;
    void MoveAbs(int iRow, int iColumn) override;
    void MoveRelDU(int iDY, int iDX) override;
    void MoveWindowRel(int iDX, int iDY) override;
    void Show(bool bShow) override;
    bool ValueSet(bool bFlag) override;
    void AddToolTip(QLXDlgItem* pToolTip) override;
    void SetWindowPtr() override;
    void ClearWindowPtr() override;

    // The arrows' control.
    QLXDlgItem* Arrows() const noexcept { return pArrows; }

private:
    void ArrowsPlace();
    void ArrowsAttach();

    QLXDlgItem* pArrows;
};
