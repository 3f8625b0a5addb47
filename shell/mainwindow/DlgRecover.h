// File > Recover: every version of the open course kept beside its file (the
// file itself and its numbered backups), with dates and record counts; the
// chosen one becomes the course's content as one undoable step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgListView.h"

class DlgRecover;

// Tasks, students, segments, training plans, curriculum elements, grid elements.
using DlgRecoverCounts = std::array<int32_t, 6>;

class DlgRecoverList : public QLXDlgListView {
public:
    explicit DlgRecoverList(DlgRecover* pOwner) : QLXDlgListView(52, 10), pRecover(pOwner) {}
    void ColumnsInit();
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;

private:
    DlgRecover* pRecover;
};

class DlgRecover : public QLXDlg {
public:
    DlgRecover();
    ~DlgRecover() override;

    void Init() override;
    void InitFields() override;
    void Term() override;

    bool HasSelection() const noexcept { return iSelected >= 0; }
    QLXString SelectedFile() const { return sSelected; }
    // "Index too high: %d, %d" past the rows.
    QLXString Item(int iRow, QLXWinFileInfo& rStamp, DlgRecoverCounts& rCounts) const;
    int Rows() const noexcept { return static_cast<int>(vFiles.size()); }
    DlgRecoverList* List() const noexcept { return pList; }
    // The open course's content from the version at pPath.  False when that
    // version no longer loads: the error has been shown and the course is
    // as it was.
    static bool Recover(const TCHAR* pPath);

private:
    DlgRecoverList* pList = nullptr;
    std::vector<QLXString> vFiles;
    std::vector<QLXWinFileInfo> vStamps;
    std::vector<DlgRecoverCounts> vCounts;
    int iSelected = -1;
    QLXString sSelected;
};

// The menu command.
void menuRecover();
