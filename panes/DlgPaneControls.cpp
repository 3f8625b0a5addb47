#include "panes/DlgPaneControls.h"

#include "shell/mainwindow/DlgLUMTRAK.h"

namespace {
DlgPaneClickFn gClicks[static_cast<int>(DlgPaneClick::Count)] = {};
} // namespace

DlgPaneClickFn DlgPaneClickSet(DlgPaneClick e, DlgPaneClickFn pFn) noexcept
{
    DlgPaneClickFn pOld = gClicks[static_cast<int>(e)];
    gClicks[static_cast<int>(e)] = pFn;
    return pOld;
}

void DlgPaneClickRun(DlgPaneClick e, DlgPane* pPane, int iFlag)
{
    if (DlgPaneClickFn pFn = gClicks[static_cast<int>(e)])
        pFn(pPane, iFlag);
}

DlgPaneButton::DlgPaneButton(DlgPaneClick e, const TCHAR* pCaption, const TCHAR* pToolTip, DlgPane* pPane,
                             int iFlag)
    : QLXDlgButton(pCaption, pToolTip), eClick(e), pPane(pPane), iFlag(iFlag)
{
}

void DlgPaneButton::Click()
{
    DlgPaneClickRun(eClick, pPane, iFlag);
}

void DlgPaneReenable(DlgPane* pPane)
{
    if (pPane == nullptr || pDlgLUMTRAK == nullptr)
        return;
    const LUMNavPtr p = pDlgLUMTRAK->CurrentSelection();
    pPane->Enable(false, p);
    pPane->Enable(true, p);
}

FilterButton::FilterButton(DlgPane* pPane) : QLXDlgButton(TEXT("Filter"), TEXT("Filter Key Words")), pPane(pPane) {}

void FilterButton::Click()
{
    DlgPaneReenable(pPane);
}

KeyWordsString::KeyWordsString(TCHAR* pText, int iLength, int iWidth)
    : QLXDlgString(pText, iLength, iWidth, 1, TEXT("Key Words to Match"))
{
}

SubjectComboBox::SubjectComboBox(TCHAR* pText, int iLength, DlgPane* pPane)
    : QLXDlgComboBox(2, pText, iLength, 10, 5, TEXT("Select Subject")), pPane(pPane)
{
}

void SubjectComboBox::ChangeSelection()
{
    QLXDlgComboBox::ChangeSelection();
    DlgPaneClickRun(DlgPaneClick::SubjectComboBox, pPane, 0);
}

OnlyListCheckBox::OnlyListCheckBox(DlgPane* pPane, bool* pValue, const TCHAR* pCaption, const TCHAR* pToolTip,
                                   DWORD iId)
    : QLXDlgCheckBox(pValue, pCaption, pToolTip, iId), pPane(pPane)
{
}

void OnlyListCheckBox::Clicked()
{
    DlgPaneReenable(pPane);
}

AssessPECheckBox::AssessPECheckBox(bool* pValue, const TCHAR* pCaption, DlgPane* pPane)
    : QLXDlgCheckBox(pValue, pCaption), pPane(pPane)
{
}

void AssessPECheckBox::Clicked()
{
    ValueGet();
    DlgPaneClickRun(DlgPaneClick::AssessPECheckBox, pPane, 0);
}
