// The print pane: a tab and two buttons.
#include "framework/ui/QLXDlgTabControl.h"
#include "reports/DlgPrint.h"
#include "reports/DlgReport.h"
#include "shell/mainwindow/DlgCommands.h"
#include "shell/mainwindow/DlgPaneHost.h"

// Builds a pane with one tab and two buttons, which generate a report or go back to the course.
// Init makes and places the controls, and InitFieldsAfterShow then gives the tab control its item.
// Enable stores the navigation selection in navOpened before it activates the pane; on a click the
// buttons ask the pane for the selection through Opened() and pass the work on through the pane
// host.
DlgPrint::DlgPrint(DlgPaneMain pMain) : DlgPane(pMain)
{
    TitleSet(TEXT("DlgPrint"));
}

void DlgPrint::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows)
{
    const int xPane = CharsToDU(iTreeWidth) + iGapX;
    const int cxTab = CharsToDU(iFieldChars + 1) + iColumn + 4 - CharsToDU(iTreeWidth);
    const int cyTab = RowsToDU(iRows) + iGapY + RowsToDU(1);
    pTabControl = new QLXDlgTabControl(cxTab, cyTab, nullptr, 0, true);
    AddBordered(xPane, iRow, pTabControl);
    iRow += RowsToDU(2);
    const int xLeft = xPane + CharsToDU(2);
    Add(xLeft, iRow, new DlgPrintExec(this));
    iRow += RowsToDU(1) + iGapY;
    Add(xLeft, iRow, new DlgPrintReturn(this));
    iRow += RowsToDU(1) + iGapY;
}

void DlgPrint::InitFieldsAfterShow()
{
    if (pTabControl == nullptr)
        return;
    pTab = new QLXDlgTabControlItem(TEXT("Print Report"));
    pTabControl->Add(this, pTab, -1);
    pTabControl->ExStyleSet(0, WS_EX_CLIENTEDGE);
    pTabControl->Select(pTab);
}

void DlgPrint::Enable(bool bEnable, LUMNavPtr p)
{
    if (!bEnable) {
        Deactivate();
        return;
    }
    navOpened = p;
    if (pTab != nullptr && pTabControl != nullptr && pTabControl->LiveHandle() != nullptr)
        pTabControl->Select(pTab);
    Activate(p);
}

DlgPrintExec::DlgPrintExec(DlgPrint* pPane) : QLXDlgButton(TEXT("Generate  Report")), pPrint(pPane) {}

void DlgPrintExec::Click()
{
    const LUMNavPtr p = pPrint->Opened();
    const int iType = static_cast<int>(p.eSelectionType);
    DlgReport* pPage = nullptr;
    // The report selections and the report pages must stand in the same order, since the page is
    // found by offset: a selection two past selLUMNavReportTaskList gives pgDlgReportTaskList + 2.
    // A page that is no DlgReport comes back null from the cast and ends in the same message as a
    // selection out of range.
    if (pPrint->PaneHost() != nullptr && iType >= static_cast<int>(selLUMNavReportTaskList) &&
        iType <= static_cast<int>(selLUMNavReportArtic))
        pPage = dynamic_cast<DlgReport*>(pPrint->PaneHost()->Page(
            static_cast<DlgPageId>(pgDlgReportTaskList + (iType - static_cast<int>(selLUMNavReportTaskList)))));
    if (pPage == nullptr) {
        DlgCommandNotAvailable(TEXT("Generate Report"));
        return;
    }
    pPage->Execute(nullptr);
}

DlgPrintReturn::DlgPrintReturn(DlgPrint* pPane) : QLXDlgButton(TEXT("Return to Course")), pPrint(pPane) {}

void DlgPrintReturn::Click()
{
    if (pPrint->PaneHost() != nullptr)
        pPrint->PaneHost()->Enable(true, pPrint->Opened());
}
