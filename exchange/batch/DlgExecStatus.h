// The modeless "Execute Status" window of batch scripts: one row per
// message and failed line (time, file, description) and a button that reads
// "Stop " while scripts run and "Close" at the end.  One at most exists.
#pragma once

#include <vector>

#include "exchange/batch/BatchContext.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgListView.h"

class DlgExecStatus;

class DlgExecStatusList : public QLXDlgListView {
public:
    explicit DlgExecStatusList(DlgExecStatus* pOwner);
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;

private:
    DlgExecStatus* pStatus;
};

class DlgExecStatusButton : public QLXDlgButton {
public:
    explicit DlgExecStatusButton(DlgExecStatus* pOwner);
    void Click() override;

private:
    DlgExecStatus* pStatus;
};

class DlgExecStatus : public QLXDlg {
public:
    DlgExecStatus();
    ~DlgExecStatus() override;

    void Init() override;
    void InitFields() override;

    // Appends the row to the rows and the list.
    void AddEntry(const ExecStatusEntry& rEntry);
    // The row at an index ("Illegal Index: %u" beyond the rows).
    const ExecStatusEntry& ScrHist(unsigned uIndex) const;
    size_t Rows() const noexcept { return vEntries.size(); }
    bool Running() const noexcept { return bRunning; }
    // The button: "Stop " becomes "Close"; "Close" ends the window.
    void ButtonPress();
    // The end of the outermost script: "Close", then messages until the user
    // closes the window, whose place the settings keep for the next one
    // (in memory only).
    void WaitClosed(LUMTRAKConfiguration& rSettings);
    DlgExecStatusButton* Button() const noexcept { return pButton; }
    DlgExecStatusList* List() const noexcept { return pList; }

private:
    std::vector<ExecStatusEntry> vEntries;
    bool bRunning = true;
    DlgExecStatusList* pList = nullptr;
    DlgExecStatusButton* pButton = nullptr;
};

// The window while it exists.
extern DlgExecStatus* pDlgExecStatus;
