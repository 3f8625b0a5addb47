/*
 * Gives the report pages their common parts: lists to pick from, the tab frame, the start buttons
 * and a check box that switches other controls. InitTop has to come first in the layout, because
 * rows, list heights and buttons are measured from the positions it stores. A start button calls
 * the page's Execute, for which OpenCourse, Args and Run store the fields, fill the arguments and
 * build the report, with bCancelled shared among them. List rows carry an index into a vector, so
 * a list must be rebuilt when its course changes.
 */
#include "reports/DlgReport.h"

#include <algorithm>
#include <map>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXFormat.h"
#include "framework/files/QLXWinFile.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "nav/LUMNavCourse.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "web/QLXDlgButtonWWW.h"

static_assert(sizeof(TCHAR) == 2, "the report pages show the course's wide texts");

// ---- the selection lists

DlgReportSelectList::DlgReportSelectList(int cx, int cy, QLXDlgRadioButton* pAllButton,
                                         QLXDlgRadioButton* pSelectedButton)
    : QLXDlgListView(cx, cy, nullptr, 0, true), pAll(pAllButton), pSelected(pSelectedButton)
{
    StyleSet(0, LVS_SINGLESEL);
}

void DlgReportSelectList::ItemChanged(NMLISTVIEW* p)
{
    if (p == nullptr || (p->uChanged & LVIF_STATE) == 0)
        return;
    // Only a row going from unselected to selected counts, so clearing a selection leaves the
    // radio buttons as they are.
    if ((p->uNewState & LVIS_SELECTED) == 0 || (p->uOldState & LVIS_SELECTED) != 0)
        return;
    if (pAll != nullptr && pAll->LiveHandle() != nullptr)
        pAll->CheckSet(BST_UNCHECKED);
    if (pSelected != nullptr && pSelected->LiveHandle() != nullptr)
        pSelected->CheckSet(BST_CHECKED);
}

void DlgReportSelectList::Columns(const TCHAR* pFirst, const TCHAR* pSecond)
{
    ColAppend(pFirst);
    ColAppend(pSecond);
    ColWidthSetMax(1);
}

bool DlgReportSelectList::Counts(bool bAll, int iRow)
{
    return bAll || ItemIsSelected(iRow);
}

void DlgReportSelectList::Text(TCHAR* pOut, const TCHAR* pText) noexcept
{
    // Passing the text through "%s" keeps a percent sign in a name from being read as a format.
    // pOut must hold 256 characters.
    QLXFormat(pOut, 256, TEXT("%s"), pText != nullptr ? pText : TEXT(""));
}

void DlgReportSegmentSelectList::Build(const LUMTRAKCourse& rCourse)
{
    // The old rows go before vSegments is replaced, because their data are indexes into it.
    ItemClear(false);
    vSegments = DlgReportSegmentComboBox::Listed(rCourse);
    for (size_t i = 0; i < vSegments.size(); ++i)
        ItemAppend(static_cast<LPARAM>(i));
}

// Appends to vOut without clearing it. Counts takes the row's position, Segment the index stored
// as the row's data.
void DlgReportSegmentSelectList::Selected(bool bAll, std::vector<LUMTRAKSeg*>& vOut)
{
    const int n = ItemCount();
    for (int i = 0; i < n; ++i)
        if (Counts(bAll, i))
            vOut.push_back(Segment(static_cast<int>(Item(i))));
}

LUMTRAKSeg* DlgReportSegmentSelectList::Segment(int iIndex) const
{
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= vSegments.size())
        throw new QLXFatalError(TEXT("DlgReportSegmentSelectList::Segment()"), TEXT("iIndex>=vSegments.size()"));
    return vSegments[static_cast<size_t>(iIndex)];
}

TCHAR** DlgReportSegmentSelectList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    const LUMTRAKSeg* p = Segment(static_cast<int>(iData));
    QLXFormat(ppText[0], 256, TEXT("%d"), static_cast<int>(p->d.uNumber));
    Text(ppText[1], p->d.tName.Get().c_str());
    return ppText;
}

void DlgReportStudentSelectList::Build(const LUMTRAKCourse& rCourse)
{
    ItemClear(false);
    pCourse = &rCourse;
    // The data is the position in vStudents, not the row number: if the second of three students
    // is inactive, the rows carry 0 and 2.
    for (size_t i = 0; i < rCourse.vStudents.size(); ++i)
        if (rCourse.vStudents[i] != nullptr && rCourse.vStudents[i]->d.bInactive == 0)
            ItemAppend(static_cast<LPARAM>(i));
}

DlgReportIds DlgReportStudentSelectList::Ids(bool bAll)
{
    DlgReportIds s;
    if (pCourse == nullptr)
        return s;
    const int n = ItemCount();
    for (int i = 0; i < n; ++i)
        if (Counts(bAll, i))
            s.insert(pCourse->vStudents.at(static_cast<size_t>(Item(i)))->d.tId.Get());
    return s;
}

TCHAR** DlgReportStudentSelectList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    // Emptied first so that the early return leaves blank cells. A negative iData becomes a huge
    // size_t and fails the range test too.
    ppText[0][0] = 0;
    ppText[1][0] = 0;
    if (pCourse == nullptr || static_cast<size_t>(iData) >= pCourse->vStudents.size())
        return ppText;
    const LUMTRAKStudent* p = pCourse->vStudents[static_cast<size_t>(iData)];
    Text(ppText[0], p->d.tId.Get().c_str());
    Text(ppText[1], p->d.tName.Get().c_str());
    return ppText;
}

void DlgReportFrameworkSelectList::Build(const LUMTRAKCourse& rCourse)
{
    ItemClear(false);
    std::set<QLXString> setAbbrevs;
    std::map<QLXString, QLXString> mapNames;
    for (const LUMTRAKCurrElem* p : rCourse.vCurrElems) {
        if (p == nullptr)
            continue;
        QLXString t = p->d.tSubjectAbbrev.Get();
        // The first description of an abbreviation wins: "MA" with "Math" and later "MA" with
        // "Algebra" gives one row showing "Math".
        if (setAbbrevs.insert(t).second)
            mapNames[t] = p->d.tDescription.Get();
    }
    // The set yields the abbreviations sorted and without duplicates; vNames follows the same
    // order, so one index serves both vectors.
    vAbbrevs.assign(setAbbrevs.begin(), setAbbrevs.end());
    vNames.clear();
    for (const QLXString& t : vAbbrevs)
        vNames.push_back(mapNames[t]);
    for (size_t i = 0; i < vAbbrevs.size(); ++i)
        ItemAppend(static_cast<LPARAM>(i));
}

QLXString DlgReportFrameworkSelectList::Abbreviation(int iRow) const
{
    if (iRow < 0 || static_cast<size_t>(iRow) >= vAbbrevs.size())
        return QLXString();
    return vAbbrevs[static_cast<size_t>(iRow)];
}

DlgReportIds DlgReportFrameworkSelectList::Abbreviations(bool bAll)
{
    DlgReportIds s;
    const int n = ItemCount();
    for (int i = 0; i < n; ++i)
        if (Counts(bAll, i))
            s.insert(Abbreviation(static_cast<int>(Item(i))));
    return s;
}

TCHAR** DlgReportFrameworkSelectList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    const size_t i = static_cast<size_t>(iData);
    Text(ppText[0], i < vAbbrevs.size() ? vAbbrevs[i].c_str() : TEXT(""));
    Text(ppText[1], i < vNames.size() ? vNames[i].c_str() : TEXT(""));
    return ppText;
}

DlgReportInstitutionComboBox::DlgReportInstitutionComboBox(TCHAR* pText, int iLength)
    : QLXDlgComboBox(2, pText, iLength, 30, 8, TEXT("Select Institution"))
{
}

// ---- the page

DlgReport::DlgReport(DlgPaneMain pMain, const TCHAR* pClassName, const TCHAR* pTabCaption, const TCHAR* pHelp)
    : DlgPane(pMain), pTabText(pTabCaption), pHelpPage(pHelp)
{
    TitleSet(pClassName);
}

DlgReport::~DlgReport() = default;

// ButtonsHeight and InitButtons both ask this, so the room kept free matches the buttons added.
bool DlgReport::FileButtonAllowed()
{
    return !QLXApp::IsWin9x();
}

void DlgReport::InitTop(int& iRow, int iColumn, int iTreeWidth, int iGapX, int iGapY, int iFieldChars, int iRows)
{
    iGap = iGapY;
    iPaneRows = iRows;
    const int xPane = CharsToDU(iTreeWidth) + iGapX;
    // The tree width cancels out: xPane + cxTab is iGapX + CharsToDU(iFieldChars + 1) + iColumn +
    // 4, so the right edge stays put for any tree width.
    const int cxTab = CharsToDU(iFieldChars + 1) + iColumn + 4 - CharsToDU(iTreeWidth);
    const int cyTab = RowsToDU(iRows) + iGapY + RowsToDU(1);
    pTabControl = new QLXDlgTabControl(cxTab, cyTab, nullptr, 0, true);
    AddBordered(xPane, iRow, pTabControl);
    // Despite its name this is the lower edge of the tab frame, from which ListHeight takes the
    // room for a list.
    yTop = iRow + cyTab;
    xLeft = xPane + CharsToDU(2);
    iListWidth = cxTab - CharsToDU(14);
    iRow += RowsToDU(2);
}

int DlgReport::ButtonsHeight() const
{
    const int n = 1 + (FileButtonAllowed() ? 1 : 0) + (pHelpPage != nullptr ? 1 : 0);
    return n * RowsToDU(1) + (n - 1) * iGap;
}

// Room from y to the frame's lower edge, less the buttons and six rows, and less one more row and
// gap on screens over 600 pixels high. The result is at least three rows, even when the sum turns
// negative.
int DlgReport::ListHeight(int y) const
{
    int cy = yTop - y - ButtonsHeight() - RowsToDU(6);
    if (::GetSystemMetrics(SM_CYSCREEN) > 600)
        cy -= RowsToDU(1) + iGap;
    return std::max(cy, RowsToDU(3));
}

void DlgReport::InitButtons(int& iRow)
{
    const int iStep = RowsToDU(1) + iGap;
    Add(xLeft, iRow, new DlgReportExecScreen(this));
    iRow += iStep;
    if (FileButtonAllowed()) {
        Add(xLeft, iRow, new DlgReportExecFile(this));
        iRow += iStep;
    }
    if (pHelpPage != nullptr) {
        Add(xLeft, iRow, DlgWindowFrame::HelpButton(TEXT("       Report Help       "), pHelpPage));
        iRow += iStep;
    }
}

QLXDlgItem* DlgReport::RowAdd(int& iRow, QLXDlgItem* pControl, const TCHAR* pLabel, int iIndent)
{
    if (pLabel != nullptr)
        AddLabeled(xLeft + CharsToDU(12) + iIndent, iRow, pLabel, pControl);
    else
        Add(xLeft + iIndent, iRow, pControl);
    // Moves on by one row whatever the control's height, so after a taller control the caller must
    // add the rest.
    iRow += RowsToDU(1) + iGap;
    return pControl;
}

QLXDlgRadioButton* DlgReport::RadioAdd(int x, int y, bool* pValue, const TCHAR* pText, bool bFirst)
{
    auto* p = new QLXDlgRadioButton(pValue, pText, bFirst);
    Add(x, y, p);
    return p;
}

void DlgReport::InitFieldsAfterShow()
{
    AfterShow();
    if (pTabControl == nullptr)
        return;
    pTab = new QLXDlgTabControlItem(pTabText);
    pTabControl->Add(this, pTab, -1);
    pTabControl->ExStyleSet(0, WS_EX_CLIENTEDGE);
    pTabControl->Select(pTab);
}

void DlgReport::Enable(bool bEnable, LUMNavPtr p)
{
    if (!bEnable) {
        Deactivate();
        return;
    }
    if (pTab != nullptr && pTabControl != nullptr && pTabControl->LiveHandle() != nullptr)
        pTabControl->Select(pTab);
    // The lists are refilled before the page is activated. With no current course they keep what
    // they had.
    if (LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false))
        Refill(*pCourse);
    Activate(p);
}

LUMTRAKCourse& DlgReport::OpenCourse()
{
    // Storing the fields first makes the bound variables match the screen before the page reads
    // them.
    FieldsStore();
    bCancelled = false;
    return *LUMNavCourse::CurrentCourse(true);
}

DlgReportArgs DlgReport::Args(LUMTRAKCourse& rCourse, const TCHAR* pPath)
{
    DlgReportArgs a;
    a.pCourse = &rCourse;
    a.pPath = pPath;
    // Points into the page, so the page must outlive the build that may set it.
    a.pCancelled = &bCancelled;
    return a;
}

bool DlgReport::Run(DlgReportBuilder e, const DlgReportArgs& rArgs)
{
    bCancelled = false;
    // The flag is read after the build because && evaluates from left to right; a cancelled build
    // counts as not written even if it returns true.
    return DlgReportBuild(e, rArgs, Title()) && !bCancelled;
}

// ---- the buttons

DlgReportExecScreen::DlgReportExecScreen(DlgReport* pOwner)
    : QLXDlgButton(TEXT("Generate Report to Screen")), pPage(pOwner)
{
}

void DlgReportExecScreen::Click()
{
    // A null path stands for output to the screen.
    pPage->Execute(nullptr);
}

DlgReportExecFile::DlgReportExecFile(DlgReport* pOwner) : QLXDlgButton(TEXT(" Generate Report to File ")), pPage(pOwner)
{
}

void DlgReportExecFile::Click()
{
    pPage->FieldsStore();
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Suggests a name from the title and course id: "Plan" and "12" give "Plan - 12.pdf".
    QLXString tName = QLXWinFile::PathSplice(lumtrakPathToReports(), pPage->Title());
    tName += TEXT(" - ");
    tName += pCourse->hdr.Course.tId.Get();
    tName += TEXT(".pdf");
    QLXWin* pOwner = pPage->MainFrame() != nullptr ? &pPage->MainFrame()->OwnerWindow() : nullptr;
    // The filter is a list of zero-ended texts; the literal's own final zero, after the written
    // one, closes the list.
    const QLXString tPath = QLXWinFile::GetSaveFileNameXXX(pOwner, TEXT("Save Report File As"), tName.c_str(),
                                                           TEXT("PDF Files (*.pdf)\0*.pdf\0"), TEXT("pdf"));
    if (tPath.empty())
        return;
    // Only a report written now is shown: after a refusal, a cancel or a
    // failure an older file of the same name would pass for it.
    if (!pPage->Execute(tPath.c_str()))
        return;
    dsp::ShellFileOpen(pPage->MainFrame() != nullptr ? pPage->MainFrame()->Window() : nullptr, nullptr, tPath.c_str());
}

// ---- the check boxes that switch other controls

DlgReportSortByTask::DlgReportSortByTask(bool* pValue, DlgReportSegmentComboBox* pCombo, QLXDlgCheckBox* pBox)
    : QLXDlgCheckBox(pValue, TEXT("Sort by Task")), pBound(pValue), pSegment(pCombo), pCondensed(pBox)
{
}

void DlgReportSortByTask::Clicked()
{
    // Has to come before Apply, which reads the bound variable and not the box.
    ValueGet();
    Apply();
}

// The two controls switch in opposite ways: a tick enables the segment box and disables the
// condensed one. A control that is null or has no live window is passed over.
void DlgReportSortByTask::Apply()
{
    if (pSegment != nullptr && pSegment->LiveHandle() != nullptr)
        pSegment->Enable(*pBound);
    if (pCondensed != nullptr && pCondensed->LiveHandle() != nullptr)
        pCondensed->Enable(!*pBound);
}
