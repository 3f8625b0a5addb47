// Shortcuts that make a control and add it to a dialog.
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgNumber.h"
#include "framework/ui/QLXDlgText.h"

QLXDlgItem* QLXDlg::AddLabeled(int iRow, int iColumn, const TCHAR* pLabel, QLXDlgItem* pItem)
{
    auto* pText = new QLXDlgText(pLabel, QLXDlgText::LineCount(pLabel), -1, 2);
    Add(iRow, iColumn, pText);
    Add(iRow, iColumn, pItem);
    pItem->LabelSet(pText);
    return pItem;
}

QLXDlgItem* QLXDlg::AddText(int iRow, int iColumn, const TCHAR* pText, int iAlign)
{
    return Add(iRow, iColumn, new QLXDlgText(pText, 1, -1, iAlign));
}

QLXDlgItem* QLXDlg::AddCheckBox(int iRow, int iColumn, bool* pValue, const TCHAR* pText)
{
    return Add(iRow, iColumn, new QLXDlgCheckBox(pValue, pText));
}

QLXDlgItem* QLXDlg::AddDouble(int iRow, int iColumn, const TCHAR* pLabel, double* pValue, int iWidth)
{
    return AddLabeled(iRow, iColumn, pLabel, new QLXDlgDouble(pValue, iWidth));
}

QLXDlgItem* QLXDlg::AddString(int iRow, int iColumn, const TCHAR* pLabel, TCHAR* pBuffer, int iWidth, int iLength)
{
    return AddLabeled(iRow, iColumn, pLabel, new QLXDlgString(pBuffer, iLength, iWidth));
}
