// The training-agreement report page: the plan and the student it is for,
// the button to the agreement's details, and the report buttons.  It holds
// the details for the whole run (DlgTrainingAgreementHolder).  The page has
// no node of its own; it is enabled directly.
#pragma once

#include "reports/DlgReport.h"
#include "shell/mainwindow/DlgPages.h"

class DlgReportTrainAgreement : public DlgReport, public DlgTrainingAgreementHolder {
public:
    explicit DlgReportTrainAgreement(DlgPaneMain pMain);
    void Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows) override;
    // The chosen plan's agreement for the chosen student's texts; "No
    // Training Plan Selected" without a plan.
    bool Execute(const TCHAR* pPath) override;
    const TCHAR* Title() override;
    QLXDlgComboBox* PlanList() const noexcept { return pPlans; }
    QLXDlgComboBox* StudentList() const noexcept { return pStudentList; }

protected:
    void Refill(LUMTRAKCourse& rCourse) override;

private:
    TCHAR tPlan[65] = {};
    TCHAR tStudent[84] = {};
    QLXDlgComboBox* pPlans = nullptr;
    QLXDlgComboBox* pStudentList = nullptr;
};
