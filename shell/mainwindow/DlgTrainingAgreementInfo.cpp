/*
 * Builds the two pages of the training agreement dialog and runs it over one
 * TrainingAgreementInfo. Each page's Init adds its rows through TextRow and DateRow, which create
 * a control on a field of that object and pass it to RowAdd for its place and label. The tabbed
 * dialog attaches both pages over the same object, and DlgTrainingAgreementInfoRun writes the
 * object out once the dialog is gone.
 */
#include "shell/mainwindow/DlgTrainingAgreementInfo.h"

#include <memory>

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlgDate.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgText.h"
#include "shell/services/TrainingAgreementInfo.h"

namespace {

constexpr int kFieldColumn = 13;
constexpr int kShownChars = 32;

void RowAdd(QLXDlg& rPage, int iRow, const TCHAR* pLabel, QLXDlgItem* pControl)
{
    QLXDlgItem* pText = rPage.AddText(iRow, 0, pLabel, 0);
    rPage.Add(iRow, kFieldColumn, pControl);
    pControl->LabelSet(pText);
}

// N is deduced from the array itself, so the size given to the control follows the field's
// declaration; a plain pointer does not compile here.
template <size_t N>
void TextRow(QLXDlg& rPage, int iRow, const TCHAR* pLabel, TCHAR (&rField)[N])
{
    RowAdd(rPage, iRow, pLabel, new QLXDlgString(rField, static_cast<int>(N), kShownChars));
}

void DateRow(QLXDlg& rPage, int iRow, const TCHAR* pLabel, QLXDate& rDate, const TCHAR* pTip)
{
    RowAdd(rPage, iRow, pLabel, new QLXDlgDate(&rDate, false, true, true, pTip));
}

} // namespace

DlgTrainingAgreementSchool::DlgTrainingAgreementSchool(TrainingAgreementInfo* p, QLXWin* pParent)
    : QLXDlg(TEXT("School"), pParent), pInfo(p)
{
}

void DlgTrainingAgreementSchool::Init()
{
    TextRow(*this, 0, TEXT("Prog. Area: "), pInfo->tProgramArea);
    TextRow(*this, 1, TEXT("Prog. S/N: "), pInfo->tProgramSerialNumber);
    TextRow(*this, 2, TEXT("Comments: "), pInfo->tSchoolComments);
    QLXDlg::Init();
}

DlgTrainingAgreementPlacement::DlgTrainingAgreementPlacement(TrainingAgreementInfo* p, QLXWin* pParent)
    : QLXDlg(TEXT("Placement"), pParent), pInfo(p)
{
}

void DlgTrainingAgreementPlacement::Init()
{
    TextRow(*this, 0, TEXT("Occup. Area: "), pInfo->tOccupationalArea);
    DateRow(*this, 1, TEXT("Begin: "), pInfo->dtBegin, TEXT("Training Start Date"));
    DateRow(*this, 2, TEXT("End:   "), pInfo->dtEnd, TEXT("Training Completion Date"));
    TextRow(*this, 3, TEXT("Wages: "), pInfo->tWages);
    TextRow(*this, 4, TEXT("Duties: "), pInfo->tDuties);
    DateRow(*this, 5, TEXT("Safety: "), pInfo->dtSafetyTraining, TEXT("Safety Training Completion Date"));
    TextRow(*this, 6, TEXT("Hours: "), pInfo->tHours);
    TextRow(*this, 7, TEXT("Comments: "), pInfo->tComments);
    QLXDlg::Init();
}

DlgTrainingAgreementInfo::DlgTrainingAgreementInfo(TrainingAgreementInfo* p, QLXWin* pParent)
    : QLXTDlg(TEXT("Training Agreement Info"), pParent), pInfo(p), pPageParent(pParent)
{
}

void DlgTrainingAgreementInfo::Init()
{
    // A repeated Init finds the pages in place and attaches no second pair. The pages get the
    // dialog's own parent as theirs, not the dialog.
    if (vPages.empty()) {
        PageAttach(new DlgTrainingAgreementSchool(pInfo, pPageParent));
        PageAttach(new DlgTrainingAgreementPlacement(pInfo, pPageParent));
    }
    QLXTDlg::Init();
}

bool DlgTrainingAgreementInfoRun(TrainingAgreementInfo& rInfo, QLXWin* pParent)
{
    bool bOk = false;
    {
        // The inner scope destroys the dialog before Write runs. An exception from Run leaves the
        // function without writing.
        auto pDialog = std::make_unique<DlgTrainingAgreementInfo>(&rInfo, pParent);
        bOk = pDialog->Run();
    }
    rInfo.Write();
    return bOk;
}
