/*
 * Routes the clicks of a pane's small controls to the work behind them. Buttons, the subject combo
 * box and the assess check box look up a function in one shared table by their DlgPaneClick and
 * hand it their pane and a flag. The filter button and the only-list check box instead disable and
 * enable their pane again. The last-week field compares itself with the first week's field when it
 * is left.
 */
#include "panes/DlgPaneControls.h"

#include "framework/core/QLXApp.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "shell/mainwindow/DlgPane.h"
#include "shell/mainwindow/DlgSelection.h"

namespace {
DlgPaneClickFn gClicks[static_cast<int>(DlgPaneClick::Count)] = {};
} // namespace

// Hands back the function it replaces, so a caller can restore it later; null empties the slot. e
// indexes the table directly and must be below Count.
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
    if (pPane == nullptr || DlgMainSelection() == nullptr)
        return;
    // Read once before disabling, since hiding a pane can clear the current selection and both
    // calls need the same node.
    const LUMNavPtr p = DlgMainSelection()->CurrentSelection();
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
    // The box's new state goes into the bound value first, so the installed function already finds
    // it there.
    ValueGet();
    DlgPaneClickRun(DlgPaneClick::AssessPECheckBox, pPane, 0);
}

ULONG DlgLevelHighest() noexcept
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    // The top of the scale is a digit character: L'3' - L'0' gives 3.
    return pCourse != nullptr ? static_cast<ULONG>(pCourse->MaxAssessChar() - L'0') : 4;
}

DlgLastWeekField::DlgLastWeekField(ULONG* pValue, QLXDlgULong* pFirstWeek)
    : QLXDlgULong(pValue, 2, TEXT("Last Week")), pFirst(pFirstWeek)
{
}

bool DlgLastWeekField::Leave()
{
    if (LiveHandle() == nullptr || pFirst == nullptr || pFirst->LiveHandle() == nullptr)
        return true;
    // Only a week typed is checked: focus passing through asks nothing.
    const QLXString tText = WindowText();
    if (tText == tTaken)
        return true;
    ULONG uFirst = 0;
    ULONG uLast = 0;
    // Text that does not parse within uMax is not compared here. Equal weeks pass: first 5 with
    // last 5 is taken, first 5 with last 4 is refused.
    if (!Parse(QLXDlgWindowText(*pFirst).c_str(), uMax, &uFirst) || !Parse(tText.c_str(), uMax, &uLast) ||
        uLast >= uFirst) {
        tTaken = tText;
        return true;
    }
    // The stored week goes back before the box takes the focus.
    ValueSet(false);
    DlgWeeksRefused(uFirst, uLast);
    return true;
}

bool DlgWeeksRefused(ULONG uFirst, ULONG uLast)
{
    if (uLast >= uFirst)
        return false;
    // Without an application object no message appears, but the weeks are still refused.
    if (pQLXApp != nullptr)
        pQLXApp->Error(TEXT("Last Week %lu Precedes First Week %lu"), uLast, uFirst);
    return true;
}
