/*
 * Shows a list whose rows are filled anew on each visit and in which values are entered: for one
 * student over the course's tasks or assignment elements, or for one task over the active
 * students. The methods depend on a fixed order: Init() creates the controls,
 * InitFieldsAfterShow() adds the columns, and Enable(true) loads the texts, shows the pane, sizes
 * the list, appends the rows and arms the undo record. Enable(false) stores the fields, hides the
 * pane, empties the list and clears the status hint. Rows carry indexes into the course's vectors,
 * so they hold good only for the course and the moment they were filled from. The helpers in the
 * namespace at the top serve both families of panes.
 */
#include "panes/DlgAssessPanes.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgTabControl.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "lists/AssessLists.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "nav/LUMNavTask.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "undo/LUMUndoAssess.h"

namespace dlgassesspanes {

// The trailing blanks belong to the heading. A column keeps the width of its heading whenever
// Fit() cannot stretch it, so trimming them would leave a narrow column.
const TCHAR kDescription[] = TEXT("Description                                                                    ");

// The wide column takes what the others leave of the list's width.  The
// headings' own widths stay when the list refuses (not shown yet).
void Fit(LUMListView* pList, int iWide)
{
    // iWide is a zero-based column index, so the list needs at least iWide + 1 columns: with iWide
    // 1, a list of one column is left alone.
    if (pList->LiveHandle() == nullptr || pList->Columns() <= iWide)
        return;
    // Held to the end of the function, so that it covers the width change below.
    LUMColumnGuardOff tOff;
    QLXRunLogged(TEXT("DlgAssessPanes::Fit()"), [&] { pList->ColWidthSetMax(iWide); });
}

// The list stretched to the width of its row and down to the bottom of the
// pane's tab control.
void ListFill(DlgPane* pPane, LUMListView* pList)
{
    // The width has to be settled first, because the rectangle read below supplies the width that
    // is kept when the height is set.
    pPane->WindowPosResize(pList, true);
    HWND hList = pList->LiveHandle();
    HWND hTab = pPane->TabControl() != nullptr ? pPane->TabControl()->LiveHandle() : nullptr;
    // Before the windows exist there is nothing to measure; Enable() and Resize() call again
    // later.
    if (hList == nullptr || hTab == nullptr)
        return;
    RECT rList{}, rTab{};
    ::GetWindowRect(hList, &rList);
    ::GetWindowRect(hTab, &rTab);
    // Both rectangles come back in screen coordinates. They are mapped to the client area of the
    // list's parent, so that their edges can be subtracted from each other; the 2 converts both
    // corners of each rectangle.
    HWND hParent = ::GetParent(hList);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rList), 2);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rTab), 2);
    // The list ends 6 pixels above the bottom of the tab control: with the tab's bottom at 506 and
    // the list's top at 100, the height becomes 400.
    const int iHeight = rTab.bottom - 6 - rList.top;
    // A window too small to leave any height keeps the list's old size. SWP_NOMOVE makes the two
    // zeros for the position irrelevant.
    if (iHeight > 0)
        ::SetWindowPos(hList, nullptr, 0, 0, rList.right - rList.left, iHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Appends the headings in order and then fits the column iWide. Each call adds columns and removes
// none, so it belongs in the one-time setup and not in Enable().
void Columns(LUMListView* pList, std::initializer_list<const TCHAR*> vHeadings, int iWide, bool bLastRight)
{
    size_t i = 0;
    for (const TCHAR* p : vHeadings) {
        // Counted before the comparison, so i is the number of the current heading starting at 1;
        // of three headings the last is reached with i == 3, the size of the list.
        ++i;
        pList->ColAppend(p, bLastRight && i == vHeadings.size());
    }
    Fit(pList, iWide);
}

// Gives the list its tooltip tracking and lifts it to the top of its siblings' Z order, so that
// the tab control does not cover it.
void ListAfterShow(LUMListView* pList)
{
    if (pLUMTRAKToolTipTrack != nullptr && pList->LiveHandle() != nullptr)
        pLUMTRAKToolTipTrack->Add(pList->LiveHandle());
    if (pList->LiveHandle() != nullptr)
        ::SetWindowPos(pList->LiveHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Hands the sink a new pending record for the node. Enable() calls it on each visit, before the
// user can change a value, so the record stands for the state at the start of the visit. Without a
// sink no record is created.
void Arm(LUMNavPtr p)
{
    if (DlgMainUndoSink() != nullptr)
        DlgMainUndoSink()->UndoStack().UndoPendingSet(new LUMUndoAssess(p));
}

// A null text clears the status line just as an empty one does.
void Hint(DlgWindowFrame* pMain, const TCHAR* pText)
{
    if (pMain != nullptr)
        pMain->StatusTextSet(pText != nullptr ? pText : TEXT(""));
}

// No row outlives the record it shows: the next showing, perhaps in another
// course, must not paint the rows of this one before it fills its own.
void RowsDrop(LUMListView* pList)
{
    if (pList != nullptr && pList->LiveHandle() != nullptr)
        pList->ItemClear(false);
}

// A student's list: a row for each of the course's iCount records, and the
// remembered row selected again.
void StudentRowsFill(LUMListView* pList, size_t iCount)
{
    {
        QLXRedrawHold tRedraw(pList->LiveHandle());
        pList->ItemClear(true);
        for (size_t i = 0; i < iCount; ++i)
            pList->ItemAppend(static_cast<LPARAM>(i));
    }
    // Done after the block above has ended and the redraw hold with it.
    pList->SelectLast();
}

} // namespace dlgassesspanes

using dlgassesspanes::kDescription;

// ---- the student's list panes

DlgStudentListPane::DlgStudentListPane(DlgPaneMain pMain, const TCHAR* pClassName) : DlgPaneFrame(pMain, pClassName)
{
}

// Both student panes offer the same three tabs and differ in which one is marked as current. The
// cast looks at the finished object's type, so this must not be called from the base constructor,
// where it would fail for a grade pane too.
std::vector<TabControlItem::Spec> DlgStudentListPane::Tabs() const
{
    const bool bGrade = dynamic_cast<const DlgStudentGrade*>(this) != nullptr;
    return {{TEXT("Assess Student"), pmDefault, !bGrade},
            {TEXT("Edit Student"), pmEdit, false},
            {TEXT("Grade Student"), pmGrade, bGrade}};
}

// Places id and name on one line and the list below it, moving iRow down past each. The text
// fields are bound to the tId and tName buffers, whose sizes match the 33 and 49 given here.
void DlgStudentListPane::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                              int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int xLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    pIdField = new QLXDlgStringDO(tId, 33, 10, 1, TEXT("Student Id Number"));
    AddBordered(xLeft, iRow, pIdField);
    pNameField = new QLXDlgStringDO(tName, 49, iFieldChars, 1, TEXT("Student Name"));
    AddBordered(xLeft + CharsToDU(10) + 4, iRow, pNameField);
    iRow += RowsToDU(1) + iGap;
    // The virtual ListMake() picks the concrete list. It can be called here, but not in the
    // constructor, where the derived override would not be reached yet.
    pList = ListMake(iFieldChars + 13, iRows - 3);
    AddBordered(xLeft, iRow, pList);
    iRow += RowsToDU(iRows - 3) + iGap;
}

void DlgStudentListPane::InitFieldsAfterShow()
{
    dlgassesspanes::Columns(pList, {kDescription, ValueHeading()}, 0, false);
    DlgPaneFrame::InitFieldsAfterShow();
    dlgassesspanes::ListAfterShow(pList);
}

// The tab control is sized before the list, because ListFill() measures its bottom edge.
void DlgStudentListPane::Resize()
{
    WindowPosResize(pIdField, false);
    WindowPosResize(pNameField, true);
    WindowPosResizeTab(pTabControl);
    dlgassesspanes::ListFill(this, pList);
}

// Turns the selection into a student node that is sure to have a student; anything else is a fatal
// error. Location() names the concrete pane in the message.
LUMNavStudent* DlgStudentListPane::NodeOf(LUMNavPtr p) const
{
    LUMNavStudent* pStudentNode = p;
    if (pStudentNode == nullptr)
        throw new QLXFatalError(Location(), TEXT("pLUMNavStudent==NULL"));
    if (pStudentNode->Student() == nullptr)
        throw new QLXFatalError(Location(), TEXT("pStudent==NULL"));
    return pStudentNode;
}

// Entering copies the student's texts into the buffers, shows the pane and only then sizes and
// fills the list, which needs live windows. Leaving stores the fields before hiding and drops the
// rows afterwards.
void DlgStudentListPane::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavStudent* pStudentNode = NodeOf(p);
    if (!bEnable) {
        FieldsStore();
        Hide();
        dlgassesspanes::RowsDrop(pList);
        dlgassesspanes::Hint(MainFrame(), TEXT(""));
        return;
    }
    pNode = pStudentNode;
    LUMTRAKStudent* pStudent = pStudentNode->Student();
    sData = pStudent->d;
    DlgTextIn(tId, sData.tId);
    DlgTextIn(tName, sData.tName);
    Show(p);
    dlgassesspanes::ListFill(this, pList);
    // Follows ListFill(), since the wide column takes its share of the list's final width.
    dlgassesspanes::Fit(pList, 0);
    LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
    Fill(rCourse, pStudent);
    dlgassesspanes::Arm(p);
    dlgassesspanes::Hint(MainFrame(), Hint(rCourse));
}

// Called on both sides of an undo. Before it, an open cell edit is ended so that no editor stays
// over a value about to change; after it, the rows are kept and just repainted.
void DlgStudentListPane::UndoRefresh(bool bBefore)
{
    if (pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    if (bBefore)
        pList->EditClose();
    else
        ::InvalidateRect(pList->LiveHandle(), nullptr, TRUE);
}

DlgStudentAssess::DlgStudentAssess(DlgPaneMain pMain) : DlgStudentListPane(pMain, TEXT("DlgStudentAssess")) {}

LUMListView* DlgStudentAssess::ListMake(int iWidth, int iHeight)
{
    return new AssessTaskList(iWidth, iHeight);
}

// The cast holds because pList is created by this class's own ListMake(); before Init() the result
// is null.
AssessTaskList* DlgStudentAssess::TaskList() const
{
    return static_cast<AssessTaskList*>(pList);
}

void DlgStudentAssess::Fill(LUMTRAKCourse& rCourse, LUMTRAKStudent* pStudent)
{
    // The parent links are renewed and the student is set before any row is appended, because a
    // row carries no more than a task index.
    rCourse.AssignParentsTask();
    TaskList()->StudentSet(pStudent);
    dlgassesspanes::StudentRowsFill(pList, rCourse.vTasks.size());
}

// The empty text for a write-protected course also removes a hint left by an earlier pane.
const TCHAR* DlgStudentAssess::Hint(LUMTRAKCourse& rCourse)
{
    if (rCourse.IsAssessWriteProtected())
        return TEXT("");
    return rCourse.MassEntryText(TEXT(" To Set All Items for Student"));
}

DlgStudentGrade::DlgStudentGrade(DlgPaneMain pMain) : DlgStudentListPane(pMain, TEXT("DlgStudentGrade")) {}

LUMListView* DlgStudentGrade::ListMake(int iWidth, int iHeight)
{
    return new GradeAsgnList(iWidth, iHeight);
}

GradeAsgnList* DlgStudentGrade::GradeList() const
{
    return static_cast<GradeAsgnList*>(pList);
}

void DlgStudentGrade::Fill(LUMTRAKCourse& rCourse, LUMTRAKStudent* pStudent)
{
    rCourse.AssignParentsAsgn();
    GradeList()->StudentSet(pStudent);
    dlgassesspanes::StudentRowsFill(pList, rCourse.vAsgnElems.size());
}

const TCHAR* DlgStudentGrade::Hint(LUMTRAKCourse& rCourse)
{
    if (!AssessGradesEditable(&rCourse))
        return TEXT("");
    return TEXT("ALT-0, ALT-1, ALT-2, ALT-3, ALT-4, ALT-5, ALT-6, ALT-7,  ALT-8, ALT-9 To Set All Grades for Student");
}

// ---- a task's students

DlgTaskAssessPane::DlgTaskAssessPane(DlgPaneMain pMain, bool bForHeading)
    : DlgPaneFrame(pMain, bForHeading ? TEXT("DlgTaskHeadingAssess") : TEXT("DlgTaskItemAssess")), bHeading(bForHeading)
{
}

// A heading has four fixed tabs. An item has the same four kinds plus up to two more, so it shows
// between four and six, depending on the two flags.
std::vector<TabControlItem::Spec> DlgTaskAssessPane::Tabs() const
{
    if (bHeading)
        return {{TEXT("Assess Performance Element"), pmDefault, true},
                {TEXT("Edit Performance Element"), pmEdit, false},
                {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, false},
                {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, false}};
    std::vector<TabControlItem::Spec> v = {{TEXT("Assess Meas. Criteria"), pmDefault, true},
                                           {TEXT("Edit Meas. Criteria"), pmEdit, false},
                                           {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, false},
                                           {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, false}};
    if (bGapTab)
        v.push_back({TEXT("Gap Cross-Walk"), pmCrossWalkGap, false});
    if (bGridTab)
        v.push_back({TEXT("Grid Cross-Walk"), pmCrossWalkGrid, false});
    return v;
}

void DlgTaskAssessPane::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                             int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int xLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    pDescription = new QLXDlgStringDO(tLabel, 2065, iFieldChars + 13, 1,
                                      bHeading ? TEXT("Performance Element Description")
                                               : TEXT("Measurement Criteria Description"));
    AddBordered(xLeft, iRow, pDescription);
    iRow += RowsToDU(1) + iGap;
    pList = new AssessStudentList(iFieldChars + 13, iRows - 3, bHeading);
    AddBordered(xLeft, iRow, pList);
    iRow += RowsToDU(iRows - 3) + iGap;
}

void DlgTaskAssessPane::InitFieldsAfterShow()
{
    dlgassesspanes::Columns(pList,
                            {TEXT("Id              "),
                             TEXT("Student                                                    "), TEXT("Assessment")},
                            1, false);
    // Set ahead of the base call, because Tabs() reads the flags.
    if (!bHeading) {
        bGapTab = DlgCommandState::GapEnabled();
        bGridTab = DlgCommandState::GridEnabled();
    }
    DlgPaneFrame::InitFieldsAfterShow();
    dlgassesspanes::ListAfterShow(pList);
}

void DlgTaskAssessPane::Resize()
{
    WindowPosResize(pDescription, true);
    WindowPosResizeTab(pTabControl);
    dlgassesspanes::ListFill(this, pList);
}

// The declared pointer type selects the conversion from p, so heading and item need separate
// branches. The node goes back through rNode and the task as the result, neither of them null.
LUMTRAKTask* DlgTaskAssessPane::TaskOf(LUMNavPtr p, LUMNavItem*& rNode) const
{
    const TCHAR* pLocation = bHeading ? TEXT("DlgTaskHeadingAssess::Enable()") : TEXT("DlgTaskItemAssess::Enable()");
    LUMTRAKTask* pTask = nullptr;
    if (bHeading) {
        LUMNavTaskHeading* pHeadingNode = p;
        if (pHeadingNode == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pLUMNavTaskHeading==NULL"));
        rNode = pHeadingNode;
        pTask = pHeadingNode->Task();
    } else {
        LUMNavTaskItem* pItemNode = p;
        if (pItemNode == nullptr)
            throw new QLXFatalError(pLocation, TEXT("pLUMNavTaskItem==NULL"));
        rNode = pItemNode;
        pTask = pItemNode->Task();
    }
    if (pTask == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pTask==NULL"));
    return pTask;
}

void DlgTaskAssessPane::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavItem* pTaskNode = nullptr;
    LUMTRAKTask* pTask = TaskOf(p, pTaskNode);
    pNode = pTaskNode;
    if (!bEnable) {
        FieldsStore();
        Hide();
        dlgassesspanes::RowsDrop(pList);
        dlgassesspanes::Hint(MainFrame(), TEXT(""));
        return;
    }
    // Copies at most 2064 characters and the terminator, which is exactly what tLabel holds; a
    // longer label is cut.
    lstrcpyn(tLabel, pTaskNode->Label(), 2065);
    pList->TaskSet(pTask);
    Show(p);
    dlgassesspanes::ListFill(this, pList);
    dlgassesspanes::Fit(pList, 1);
    LUMTRAKCourse& rCourse = *LUMNavCourse::CurrentCourse(true);
    {
        QLXRedrawHold tRedraw(pList->LiveHandle());
        pList->ItemClear(true);
        // The row stores the student's index in vStudents, not its place in the list. With three
        // students of whom the second is inactive, the two rows carry 0 and 2, so a row number
        // must never be used to look up a student.
        for (size_t i = 0; i < rCourse.vStudents.size(); ++i)
            if (rCourse.vStudents[i]->d.bInactive == 0)
                pList->ItemAppend(static_cast<LPARAM>(i));
    }
    dlgassesspanes::Arm(p);
    dlgassesspanes::Hint(MainFrame(), rCourse.IsAssessWriteProtected()
                                     ? TEXT("")
                                     : rCourse.MassEntryText(TEXT(" To Set All Students")));
}

void DlgTaskAssessPane::UndoRefresh(bool bBefore)
{
    if (pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    if (bBefore)
        pList->EditClose();
    else
        ::InvalidateRect(pList->LiveHandle(), nullptr, TRUE);
}
