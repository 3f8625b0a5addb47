// The tabbed dialog in which the instructor enters the school and placement
// details that a training agreement prints: "School" and "Placement" pages
// over one TrainingAgreementInfo.
#pragma once

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXTDlg.h"

class TrainingAgreementInfo;

class DlgTrainingAgreementSchool : public QLXDlg {
public:
    DlgTrainingAgreementSchool(TrainingAgreementInfo* pInfo, QLXWin* pParent);
    void Init() override;

private:
    TrainingAgreementInfo* pInfo;
};

class DlgTrainingAgreementPlacement : public QLXDlg {
public:
    DlgTrainingAgreementPlacement(TrainingAgreementInfo* pInfo, QLXWin* pParent);
    void Init() override;

private:
    TrainingAgreementInfo* pInfo;
};

class DlgTrainingAgreementInfo : public QLXTDlg {
public:
    DlgTrainingAgreementInfo(TrainingAgreementInfo* pInfo, QLXWin* pParent);
    void Init() override;

private:
    TrainingAgreementInfo* pInfo;
    QLXWin* pPageParent;
};

// The report page's button: runs the dialog over rInfo and writes the values
// back to the profile whatever the dialog's result.  True after OK.
bool DlgTrainingAgreementInfoRun(TrainingAgreementInfo& rInfo, QLXWin* pParent);
