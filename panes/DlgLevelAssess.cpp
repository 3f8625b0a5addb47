/*
 * Runs the level panes: one list of a course's tasks or elements, with the level typed in place.
 * The kind and the mastery flag given at construction select the texts, the expected node type,
 * the columns and the list class. Init makes the controls, InitFieldsAfterShow gives the list its
 * columns once its window exists, and Enable refills the list from the current course on a visit,
 * then sets one pending undo record. UndoRefresh is called before and after an undo to carry the
 * selected row across it.
 */
#include "panes/DlgLevelAssess.h"

#include "framework/ui/QLXDlg.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "lists/AssessTaskMasteryList.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavGap.h"
#include "nav/LUMNavLevelAssess.h"
#include "reports/SegmentTaskFilter.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"

namespace dlglevelassess {

struct LevelTexts {
    const TCHAR* pTab;
    const TCHAR* pTip;
    const TCHAR* apColumns[3];
};

const LevelTexts kTask = {TEXT("Set Task Mastery Levels for Inclusion on TRAK"),
                          TEXT("Measurement Criteria Description"),
                          {TEXT("Id         "), TEXT("Topic/Statement/Perf. Elem./Meas. Crit."), TEXT("Level")}};
const LevelTexts kAsgn = {TEXT("Set Asgn Mastery Levels"), TEXT("Assignment Item Description"),
                          {TEXT("Id              "), TEXT("Topic/Statement/Performance Element     "), TEXT("Level")}};
const LevelTexts kGap = {TEXT("Set Gap Mastery Levels"), TEXT("Gap Analysis Item Description"),
                         {TEXT("Id              "), TEXT("Topic/Statement/Performance Element     "), TEXT("Level")}};
const LevelTexts kGrid = {TEXT("Set Grid Mastery Levels"), TEXT("Grid Item Description"),
                          {TEXT("Id              "), TEXT("Topic/Statement/Performance Element     "), TEXT("Level")}};

// A kind without a case falls to the grid texts, as it falls to the grid node in CheckNode, so a
// new kind needs a case in both.
const LevelTexts& TextsOf(LevelListKind e) noexcept
{
    switch (e) {
    case LevelListKind::Task:
        return kTask;
    case LevelListKind::Asgn:
        return kAsgn;
    case LevelListKind::Gap:
        return kGap;
    default:
        return kGrid;
    }
}

const TCHAR kDefaultLegend[] = TEXT(
    "1-Aware of Task, 2-Completes with Help, 3-Completes without Help, 4-Can Demonstrate to Others, Dash-Not Covered");

// The node of the pane's kind, through the typed accessor that refuses another type.
void CheckNode(LUMNavPtr p, LevelListKind e, bool bMastery)
{
    switch (e) {
    case LevelListKind::Task:
        // Two node types share the Task kind, so the flag tells which one to expect.
        if (bMastery)
            (void)static_cast<LUMNavTaskMasteryLevelAssess*>(p);
        else
            (void)static_cast<LUMNavTaskCategoryLevelAssess*>(p);
        break;
    case LevelListKind::Asgn:
        (void)static_cast<LUMNavAsgnLevelAssess*>(p);
        break;
    case LevelListKind::Gap:
        (void)static_cast<LUMNavGapLevelAssess*>(p);
        break;
    default:
        (void)static_cast<LUMNavGridLevelAssess*>(p);
        break;
    }
}

} // namespace dlglevelassess

using namespace dlglevelassess;

bool DlgListColumnsLive(QLXDlgListView* pList)
{
    HWND h = pList != nullptr ? pList->LiveHandle() : nullptr;
    if (h == nullptr || pList->Columns() == 0 || !::IsWindow(h))
        return false;
    HWND hDialog = pList->Dialog() != nullptr ? pList->Dialog()->Handle() : nullptr;
    // IsWindow alone would also accept a handle value that another window has since been given;
    // looking the id up in the dialog accepts just the list's own window.
    return hDialog != nullptr && ::GetDlgItem(hDialog, static_cast<int>(pList->Id())) == h;
}

DlgLevelAssess::DlgLevelAssess(DlgPaneMain pMain, const TCHAR* pClassName, LevelListKind eKind, bool bMastery)
    : DlgPaneFrame(pMain, pClassName), eKind(eKind), bMastery(bMastery)
{
}

DlgLevelAssess::~DlgLevelAssess() = default;

std::vector<TabControlItem::Spec> DlgLevelAssess::Tabs() const
{
    // The levels-taught-to pane is of kind Task too, so its title cannot come from the texts of
    // the kind.
    return {{bMastery ? TEXT("Set Task Mastery Levels Maximum Taught To") : TextsOf(eKind).pTab, pmDefault, true}};
}

QLXString DlgLevelAssess::LegendText(const std::wstring& tLegend)
{
    QLXString t = tLegend.empty() ? QLXString(kDefaultLegend) : QLXString(tLegend.c_str());
    // The search goes on at i + 5, just past the inserted "Dash-". With "0-None, 1-Aware" the
    // match at 0 gives "Dash-None, 1-Aware" and the next search starts at 5.
    for (size_t i = t.find(TEXT("0-")); i != QLXString::npos; i = t.find(TEXT("0-"), i + 5))
        t.replace(i, 2, TEXT("Dash-"));
    return t;
}

void DlgLevelAssess::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int iLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    pDescription = new QLXDlgStringDO(tDescription, 2080, iFieldChars + 13, 1, TextsOf(eKind).pTip);
    AddBordered(iLeft, iRow, pDescription);
    iRow += RowsToDU(1) + iGap;
    // Three of the rows are kept back from the list, but it never gets fewer than three: iRows 10
    // gives 7, iRows 4 gives 3.
    const int iListRows = std::max(3, iRows - 3);
    if (bMastery)
        pList = new AssessTaskMasteryList(iFieldChars + 13, iListRows);
    else
        pList = new AssessLevelList(iFieldChars + 13, iListRows, eKind);
    AddBordered(iLeft, iRow, pList);
    iRow += RowsToDU(iListRows) + iGap;
}

void DlgLevelAssess::WidenDescription()
{
    if (!DlgListColumnsLive(pList))
        return;
    LUMColumnGuardOff guard;
    // Column 1, counted from zero, is the description in both column layouts.
    pList->ColWidthSetMax(1);
}

void DlgLevelAssess::InitFieldsAfterShow()
{
    if (pDescription != nullptr && pDescription->LiveHandle() != nullptr)
        ::SendMessage(pDescription->LiveHandle(), EM_SETREADONLY, TRUE, 0);
    if (pList != nullptr && pList->LiveHandle() != nullptr) {
        const LevelTexts& r = TextsOf(eKind);
        // The levels-taught-to list leaves the loop at the third text, recognized by its pointer,
        // and appends four columns of its own: Id, description, Curr-Ref, Level, PS and Oth, six
        // in all.
        for (const TCHAR* pColumn : r.apColumns) {
            if (bMastery && pColumn == r.apColumns[2])
                break;
            pList->ColAppend(pColumn);
        }
        if (bMastery)
            for (const TCHAR* pColumn : {TEXT("Curr-Ref"), TEXT("Level"), TEXT("PS"), TEXT("Oth")})
                pList->ColAppend(pColumn);
        // Has to follow the appends, because DlgListColumnsLive refuses a list without columns.
        WidenDescription();
        ::SetWindowPos(pList->LiveHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (pLUMTRAKToolTipTrack != nullptr)
            pLUMTRAKToolTipTrack->Add(pList->LiveHandle());
    }
    DlgPaneFrame::InitFieldsAfterShow();
}

void DlgLevelAssess::Resize()
{
    if (pTabControl == nullptr)
        return;
    WindowPosResize(pDescription, true);
    WindowPosResizeList(pList);
    WindowPosResizeTab(pTabControl);
    // Comes after the list has its new size, so that the column is fitted to that size.
    WidenDescription();
}

void DlgLevelAssess::Enable(bool bEnable, LUMNavPtr p)
{
    if (!bEnable) {
        FieldsStore();
        Hide();
        // The legend was put into the main window's status text on entry and would otherwise stay
        // there after the pane is left.
        if (bMastery)
            MainFrame()->StatusTextSet(TEXT(""));
        return;
    }
    CheckNode(p, eKind, bMastery);
    lstrcpyn(tDescription, TEXT("Mastery Level"), 2080);
    Show(p);
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    {
        QLXRedrawHold tRedraw(pList->LiveHandle());
        pList->ItemClear(true);
        if (eKind == LevelListKind::Task) {
            // The links stay while the pane is shown: in the "01.02.03"
            // numbering a criterion's row asks its element whether it is
            // assessed each time the row is painted or selected.
            pCourse->AssignParentsTask();
            SegmentTaskFilter filter(*pCourse, pList);
            // Tasks go through the filter, with their index in vTasks; the other kinds append the
            // indexes 0 to n - 1 directly.
            for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
                filter.Add(i, *pCourse->vTasks[i]);
        } else {
            const size_t n = AssessLevelList::RecordCount(*pCourse, eKind);
            for (size_t i = 0; i < n; ++i)
                pList->ItemAppend(static_cast<LPARAM>(i));
        }
    }
    // Set at the start of the visit, before a level can be typed, so that one record covers all
    // the levels changed until the pane is left.
    UndoSink()->UndoStack().UndoPendingSet(DlgUndoAssessFactory::Make(p));
    if (bMastery)
        MainFrame()->StatusTextSet(LegendText(pCourse->hdr.Course.tLegend.Get()).c_str());
}

void DlgLevelAssess::UndoRefresh(bool bBefore)
{
    if (pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    if (bBefore) {
        // Read before ItemSelectNone, which would lose it. The editor is closed too, so that none
        // stands open over a level the undo is about to change.
        iUndoRow = pList->ItemFindSelected();
        pList->ItemSelectNone();
        pList->EditorClose();
        return;
    }
    ::InvalidateRect(pList->LiveHandle(), nullptr, TRUE);
    // The rows are repainted, not refilled, and the saved row is selected again if it still
    // exists: a saved row 7 in a list of 5 selects nothing.
    if (iUndoRow >= 0 && iUndoRow < pList->ItemCount())
        pList->ItemSelect(iUndoRow);
    // Reset so that a later call without its "before" half does not select a stale row.
    iUndoRow = -1;
}
