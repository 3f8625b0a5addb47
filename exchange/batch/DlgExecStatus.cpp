/*
 * Shows the rows that batch scripts produce in a modeless window. The dialog keeps the rows in
 * vEntries, the list items carry an index into it, and DisplayFields turns that index into cell
 * texts. While bRunning holds, a button press changes just the state and the caption; after that a
 * press ends the dialog. WaitClosed, called when the outermost script is done, runs messages until
 * the dialog has ended.
 */
#include "exchange/batch/DlgExecStatus.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/ui/QLXDlgModule.h"
#include "model/LUMTRAKConfiguration.h"
#include "shell/mainwindow/DlgWindowFrame.h"

DlgExecStatus* pDlgExecStatus = nullptr;

namespace {

// Each cell buffer handed to DisplayFields must hold this many characters, since QLXFormat is
// given it as the size.
const int kCellChars = 4096;
// The trailing blanks size the columns.
const TCHAR* const kColumns[] = {TEXT("Time     "), TEXT("File           "), TEXT("Description                       ")};

} // namespace

DlgExecStatusList::DlgExecStatusList(DlgExecStatus* pOwner) : QLXDlgListView(45, 10), pStatus(pOwner) {}

TCHAR** DlgExecStatusList::DisplayFields(TCHAR** ppText, LPARAM, int iRow)
{
    // A row outside the stored range gives empty cells, since ScrHist would throw on it.
    if (iRow < 0 || static_cast<size_t>(iRow) >= pStatus->Rows()) {
        for (int i = 0; i < 3; ++i)
            ppText[i][0] = 0;
        return ppText;
    }
    const ExecStatusEntry& r = pStatus->ScrHist(static_cast<unsigned>(iRow));
    // The time value counts hundredths of a second: 4530500 gives 45305 seconds, shown as
    // 12:35:05.
    const DWORD uSeconds = r.dtStamp.Time().Value() / 100;
    QLXFormat(ppText[0], kCellChars, TEXT("%02d:%02d:%02d"), static_cast<int>(uSeconds / 3600),
              static_cast<int>(uSeconds / 60 % 60), static_cast<int>(uSeconds % 60));
    QLXFormat(ppText[1], kCellChars, TEXT("%s"), r.tFile.c_str());
    QLXFormat(ppText[2], kCellChars, TEXT("%s"), r.tDescription.c_str());
    return ppText;
}

DlgExecStatusButton::DlgExecStatusButton(DlgExecStatus* pOwner) : QLXDlgButton(TEXT("Stop ")), pStatus(pOwner) {}

void DlgExecStatusButton::Click()
{
    pStatus->ButtonPress();
}

DlgExecStatus::DlgExecStatus() : QLXDlg(TEXT("Execute Status"), pLUMTRAKMainWindow)
{
    ModalSet(false);
}

DlgExecStatus::~DlgExecStatus()
{
    if (pDlgExecStatus == this)
        pDlgExecStatus = nullptr;
}

void DlgExecStatus::Init()
{
    pList = static_cast<DlgExecStatusList*>(Add(0, 0, new DlgExecStatusList(this)));
    pButton = static_cast<DlgExecStatusButton*>(Add(9, 0, new DlgExecStatusButton(this)));
    QLXDlg::Init();
}

void DlgExecStatus::InitFields()
{
    QLXDlg::InitFields();
    for (const TCHAR* p : kColumns)
        pList->ColAppend(p);
    // Rows added before the list had a window were only stored, so they get their items here;
    // later ones get theirs in AddEntry.
    for (size_t i = 0; i < vEntries.size(); ++i)
        pList->ItemAppend(static_cast<LPARAM>(i));
}

void DlgExecStatus::AddEntry(const ExecStatusEntry& rEntry)
{
    vEntries.push_back(rEntry);
    if (Handle() != nullptr && pList != nullptr && pList->Handle() != nullptr) {
        pList->ItemAppend(static_cast<LPARAM>(vEntries.size() - 1));
        pList->EnsureVisible(static_cast<int>(vEntries.size() - 1));
    }
}

// The reference holds until the next AddEntry, which may move the vector's elements.
const ExecStatusEntry& DlgExecStatus::ScrHist(unsigned uIndex) const
{
    if (uIndex >= vEntries.size())
        throw new QLXFatalError(TEXT("DlgExecStatus::ScrHist()"), TEXT("Illegal Index: %u"), uIndex);
    return vEntries[uIndex];
}

void DlgExecStatus::ButtonPress()
{
    if (bRunning) {
        bRunning = false;
        pButton->SetTitle(TEXT("Close"));
        return;
    }
    EndDialog(Handle(), IDOK);
}

void DlgExecStatus::WaitClosed(LUMTRAKConfiguration& rSettings)
{
    // With bRunning off, the next press ends the dialog instead of just changing the caption.
    bRunning = false;
    if (Handle() == nullptr)
        return;
    pButton->SetTitle(TEXT("Close"));
    // The wait is the window's modal part: a test answers it through the
    // dialog seam, whose watchdog ends a window left open.
    QLXDlgSeamStart(Handle());
    while (!IsEnded() && Handle() != nullptr && ::IsWindow(Handle())) {
        if (!QLXApp::ExecMessage(true)) {
            // the program is ending: its own loop still needs the quit
            ::PostQuitMessage(0);
            break;
        }
    }
    int x = 0;
    int y = 0;
    // The position is taken before Stop; the context's destructor writes the settings out
    // afterwards.
    PositionGet(&x, &y);
    rSettings.iBatchPosX = x;
    rSettings.iBatchPosY = y;
    Stop();
}
