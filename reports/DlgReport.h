// The base of the report option pages and the controls they share.
//
// A page shows the report's tab, its options (one check box or labelled
// chooser a row), at most two selection lists each in a framed group with
// its "All" and "Selected" radio buttons, and a column of buttons: the
// report to the screen, the report to a PDF file (which is then opened) and
// the report's help page.  Execute hands the page's options to the report's
// builder.  A page's check boxes, radio buttons and texts keep their values
// for the whole run; lists and choosers are refilled at every visit.
#pragma once

#include <set>
#include <vector>

#include "framework/core/QLXString.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "framework/ui/QLXDlgListView.h"
#include "reports/DlgReportBuilders.h"
#include "shell/mainwindow/DlgPane.h"

class LUMTRAKCourse;
class LUMTRAKSeg;
class QLXDlgTabControlItem;
class DlgReportSegmentComboBox;

using DlgReportIds = std::set<QLXString>;

// A report page's multiple-selection list: selecting a row chooses the
// list's "Selected" radio button.
class DlgReportSelectList : public QLXDlgListView {
public:
    DlgReportSelectList(int cx, int cy, QLXDlgRadioButton* pAll, QLXDlgRadioButton* pSelected);
    void ItemChanged(NMLISTVIEW* pNotify) override;
    // The columns, the second widened to the list's width.
    void Columns(const TCHAR* pFirst, const TCHAR* pSecond);
    // Whether the row counts for the builder: every row with bAll, else the selected ones.
    bool Counts(bool bAll, int iRow);

protected:
    static void Text(TCHAR* pOut, const TCHAR* pText) noexcept;
    QLXDlgRadioButton* pAll;
    QLXDlgRadioButton* pSelected;
};

// The included segments of the course in week order ("Num", "Name").
class DlgReportSegmentSelectList : public DlgReportSelectList {
public:
    using DlgReportSelectList::DlgReportSelectList;
    void Build(const LUMTRAKCourse& rCourse);
    // Appends each counted row's segment.
    void Selected(bool bAll, std::vector<LUMTRAKSeg*>& vOut);
    using QLXDlgListView::Selected;
    LUMTRAKSeg* Segment(int iRow) const;
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;

private:
    std::vector<LUMTRAKSeg*> vSegments;
};

// The students of the course that are not inactive, in course order; a
// row's data is the student's index in the course ("Id", "Name").
class DlgReportStudentSelectList : public DlgReportSelectList {
public:
    using DlgReportSelectList::DlgReportSelectList;
    void Build(const LUMTRAKCourse& rCourse);
    // The tId of each counted row.
    DlgReportIds Ids(bool bAll);
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;

private:
    const LUMTRAKCourse* pCourse = nullptr;
};

// One row per framework abbreviation of the course's curriculum elements,
// named by the first element that uses it ("Abbreviation", "Name").
class DlgReportFrameworkSelectList : public DlgReportSelectList {
public:
    using DlgReportSelectList::DlgReportSelectList;
    void Build(const LUMTRAKCourse& rCourse);
    // The row's abbreviation; empty past the end.
    QLXString Abbreviation(int iRow) const;
    DlgReportIds Abbreviations(bool bAll);
    TCHAR** DisplayFields(TCHAR** ppText, LPARAM iData, int iRow) override;

private:
    std::vector<QLXString> vAbbrevs;  // in set order
    std::vector<QLXString> vNames;
};

// The articulated transcript's institution chooser.
class DlgReportInstitutionComboBox : public QLXDlgComboBox {
public:
    DlgReportInstitutionComboBox(TCHAR* pText, int iLength);
};

class DlgReport : public DlgPane {
public:
    // pTab: the tab's text; pHelp: the help page ("Help\Reports\...") or none.
    DlgReport(DlgPaneMain pMain, const TCHAR* pClassName, const TCHAR* pTab, const TCHAR* pHelp);
    ~DlgReport() override;

    void Enable(bool bEnable, LUMNavPtr p) override;
    using DlgPane::Enable;
    void InitFieldsAfterShow() override;
    // No path: the report engine's preview; a path: the report exported to
    // it.  True when the builder ran and the report was neither cancelled
    // nor failed (a failure is thrown).
    virtual bool Execute(const TCHAR* pPath) = 0;
    virtual const TCHAR* Title() = 0;

    // Whether " Generate Report to File " is offered (not on Windows 95 or 98).
    static bool FileButtonAllowed();
    const TCHAR* TabText() const noexcept { return pTabText; }
    QLXDlgTabControlItem* Tab() const noexcept { return pTab; }

protected:
    // The tab control across the page; iRow goes past it.
    void InitTop(int& iRow, int iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows);
    // The generate buttons and the help button, one a row.
    void InitButtons(int& iRow);
    // The rows the buttons take, with the spacing between them.
    int ButtonsHeight() const;
    // One option row at the page's left edge.
    QLXDlgItem* RowAdd(int& iRow, QLXDlgItem* pControl, const TCHAR* pLabel = nullptr, int iIndent = 0);
    // A framed selection group: its two radio buttons side by side and the
    // list below, iListRows high or (0) as high as the page leaves.
    template <class List>
    // The texts stay the caller's (literals): the controls keep pointers to them.
    List* SelectGroup(int& iRow, const TCHAR* pTitle, const TCHAR* pAllText, const TCHAR* pSelectedText,
                      bool* pAll, bool* pSelected, int iListRows = 0);
    // Refills the lists and choosers from the open course (Enable).
    virtual void Refill(LUMTRAKCourse& rCourse) = 0;
    // The columns of the page's lists and the initial enabling.
    virtual void AfterShow() {}

    // Stores the fields and answers the open course (Execute's first steps).
    LUMTRAKCourse& OpenCourse();
    // The course, the path and the page's cancelled flag.
    DlgReportArgs Args(LUMTRAKCourse& rCourse, const TCHAR* pPath);
    // The builder with the page's title; true when it ran and was not cancelled.
    bool Run(DlgReportBuilder e, const DlgReportArgs& rArgs);

    const TCHAR* pTabText;
    const TCHAR* pHelpPage;
    QLXDlgTabControlItem* pTab = nullptr;
    int xLeft = 0;
    int yTop = 0;
    int iGap = 4;
    int iPaneRows = 0;
    int iListWidth = 0;
    bool bCancelled = false;

private:
    QLXDlgRadioButton* RadioAdd(int x, int y, bool* pValue, const TCHAR* pText, bool bFirst);
    int ListHeight(int y) const;
};

class DlgReportExecScreen : public QLXDlgButton {
public:
    explicit DlgReportExecScreen(DlgReport* pPage);
    void Click() override;

private:
    DlgReport* pPage;
};

class DlgReportExecFile : public QLXDlgButton {
public:
    explicit DlgReportExecFile(DlgReport* pPage);
    // Save dialog, then the report into the chosen file, then the file opened.
    void Click() override;

private:
    DlgReport* pPage;
};

// The cross-walk pages' "Sort by Task": the segment chooser only by task,
// "Condensed" only by element.
class DlgReportSortByTask : public QLXDlgCheckBox {
public:
    DlgReportSortByTask(bool* pValue, DlgReportSegmentComboBox* pSegment, QLXDlgCheckBox* pCondensed);
    void Clicked() override;
    // The enabling for the bound value.
    void Apply();

private:
    bool* pBound;
    DlgReportSegmentComboBox* pSegment;
    QLXDlgCheckBox* pCondensed;
};

class DlgReportAcadComp;
// The academic competencies page's "Summary": its two detail boxes only
// without the summary.
class DlgReportAcadCompSummary : public QLXDlgCheckBox {
public:
    DlgReportAcadCompSummary(bool* pValue, DlgReportAcadComp* pPage);
    void Clicked() override;

private:
    DlgReportAcadComp* pPage;
};

template <class List>
List* DlgReport::SelectGroup(int& iRow, const TCHAR* pTitle, const TCHAR* pAllText, const TCHAR* pSelectedText,
                             bool* pAll, bool* pSelected, int iListRows)
{
    auto* pFrame = new QLXDlgGroupBox(pTitle);
    Add(xLeft, iRow, pFrame);
    const int yInside = iRow + RowsToDU(1);
    QLXDlgRadioButton* pA = RadioAdd(xLeft + CharsToDU(2), yInside, pAll, pAllText, true);
    QLXDlgRadioButton* pS = RadioAdd(xLeft + CharsToDU(24), yInside, pSelected, pSelectedText, false);
    const int yList = yInside + RowsToDU(1) + iGap;
    const int cy = iListRows > 0 ? RowsToDU(iListRows) : ListHeight(yList);
    auto* pList = new List(iListWidth, cy, pA, pS);
    Add(xLeft + CharsToDU(2), yList, pList);
    iRow = yList + cy + iGap;
    pFrame->SizeSetDU(iRow - pFrame->Item().y + RowsToDU(1) / 2, iListWidth + CharsToDU(4));
    iRow += RowsToDU(1) / 2 + iGap;
    return pList;
}
