/*
 * Runs the pane that lists a course's tasks with the weight one assignment item gives each.
 * Enable() does the main work: on entry it binds the node, reads the segment choice, refills the
 * list through Match() and prepares an undo record; on leaving it stores the fields and empties
 * the list. Each row carries an index into the course's vTasks, so rows mean something only
 * against that vector. The list reaches the item's element through pNode, which therefore has to
 * be set before rows are added and cleared after they are gone.
 */
#include "panes/DlgAsgnItemAssess.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "lists/CurrRefTaskList.h"
#include "lists/KeyWordFilter.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgAsgnPanes.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgWeightRowMatch.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "undo/LUMUndoRef.h"

// The filter and the key words field are given the same tKeyWords buffer, so Parse() needs no text
// passed in.
DlgAsgnItemAssess::DlgAsgnItemAssess(DlgPaneMain pMain)
    : DlgPaneFrame(pMain, TEXT("DlgAsgnItemAssess")), pFilter(std::make_unique<KeyWordFilter>(tKeyWords))
{
}

// Defined here because the header only forward-declares KeyWordFilter, and unique_ptr needs the
// complete type to delete it.
DlgAsgnItemAssess::~DlgAsgnItemAssess() = default;

std::vector<TabControlItem::Spec> DlgAsgnItemAssess::Tabs() const
{
    // The true marks the tab that stands for this pane; DlgAsgnGradePane::Tabs() gives the same
    // three tabs with the mark on the last.
    return {{TEXT("Cross-Walk Assignment"), pmDefault, true},
            {TEXT("Edit Assignment Element"), pmEdit, false},
            {TEXT("Grade Students"), pmGrade, false}};
}

void DlgAsgnItemAssess::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int S = iFieldChars;
    // The rows start at the pane's left edge, as wide as the list below.
    const int xLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    pLabelField = new QLXDlgStringDO(tLabel, 2064, S + 13, 1, TEXT("Assignment Item Description"));
    AddBordered(xLeft, iRow, pLabelField);
    iRow += RowsToDU(1) + iGap;
    pSegmentBox = new DlgReportSegmentComboBox(false, this);
    Add(xLeft, iRow, pSegmentBox);
    auto* pKeyWords = new KeyWordsString(tKeyWords, 257, S - 12);
    pKeyWordsField = pKeyWords;
    Add(xLeft + CharsToDU(15), iRow, pKeyWords);
    pFilterButton = Row(iRow, xLeft + CharsToDU(S + 4), 1, nullptr, new FilterButton(this));
    pConvertButton = new DlgConvertToRule(this);
    Add(xLeft + CharsToDU(30), iRow, pConvertButton);
    pOnlyBox = Row(iRow, xLeft, 1, nullptr, new OnlyListCheckBox(this, &bOnlyList, TEXT("Only List Cross-Walked Tasks")));
    // The list gets a callback instead of a pointer, so it follows pNode from item to item and
    // gets null while no item is bound.
    pList = new AsgnRefTaskList(S + 13, iRows - 6, [this] { return pNode != nullptr ? pNode->AsgnElem() : nullptr; });
    pKeyWords->ListSet(pList);
    AddBordered(xLeft, iRow, pList);
    iRow += RowsToDU(iRows - 6) + iGap;
}

void DlgAsgnItemAssess::Resize()
{
    WindowPosResize(pLabelField, true);
    WindowPosResize(pSegmentBox, false);
    // The key words take the width the pane gained or lost; the Filter
    // button keeps to the pane's right edge.
    WindowPosResize(pKeyWordsField, true);
    WindowPosResizeGroup(pFilterButton);
    WindowPosResize(pOnlyBox, false);
    WindowPosResize(pConvertButton, false);
    // The tab control is resized before the list is filled, because DlgAsgnListFill() reads the
    // tab's bottom edge.
    WindowPosResizeTab(pTabControl);
    DlgAsgnListFill(this, pList);
    // The "Task" column takes the width the list gained or lost; a list
    // without its window yet keeps its headings' widths.
    if (pList != nullptr && pList->LiveHandle() != nullptr && pList->Columns() > 1) {
        LUMColumnGuardOff off;
        QLXRunLogged(TEXT("DlgAsgnItemAssess::Resize()"), [&] { pList->ColWidthSetMax(0); });
    }
}

void DlgAsgnItemAssess::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    if (pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    QLXString tTask = TEXT("Task");
    // Spaces pad the heading from 4 to 85 characters, so the text itself asks for a wide column.
    tTask.resize(85, TEXT(' '));
    pList->ColAppend(tTask.c_str());
    pList->ColAppend(TEXT("Weight"));
    {
        LUMColumnGuardOff off;
        pList->ColWidthSetMax(0);
    }
    pSegmentBox->Init();
    // Above the tab control, which covers the whole pane.
    ::SetWindowPos(pList->LiveHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (pLUMTRAKToolTipTrack != nullptr)
        pLUMTRAKToolTipTrack->Add(pList->LiveHandle());
    pFilter->Parse();
}

// Requires iTask to be a valid index into vTasks. A task without a reference yields 0, so it
// counts the same as a task whose weight is zero.
bool DlgAsgnItemAssess::Match(const LUMTRAKCourse& rCourse, size_t iTask, const LUMTRAKAsgnElem& rAsgn) const
{
    const LUMTRAKTask& rTask = *rCourse.vTasks[iTask];
    return DlgWeightRowMatch(*pFilter, rCourse, rTask, bOnlyList, pSegment, [&](uint32_t uTask) -> uint32_t {
        const auto* p = rAsgn.AsgnRef(uTask);
        return p != nullptr ? p->Value() : 0;
    });
}

void DlgAsgnItemAssess::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgAsgnItemAssess::Enable()");
    LUMNavAsgnItem* pItem = p;
    if (pItem == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavAsgnItem==NULL"));
    LUMTRAKAsgnElem* pAsgn = pItem->AsgnElem();
    if (pAsgn == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pAsgn==NULL"));
    if (!bEnable) {
        // Fields are stored while the node is still bound and the rows still exist.
        FieldsStore();
        iRemembered = pList->ItemFindSelected();
        Hide();
        // No row outlives the node it shows: a late repaint finds none.
        pList->ItemClear(false);
        pNode = nullptr;
        return;
    }
    pNode = pItem;
    QLXStrCopy(tLabel, QLXCount(tLabel), pItem->Label());
    // One segment chosen filters the list; none, or a choice that is gone, does not.
    pSegmentBox->Init();
    std::vector<LUMTRAKSeg*> vChosen;
    pSegmentBox->Selected(vChosen);
    // With two segments chosen the size is 2, so pSegment is null and the list is not narrowed.
    pSegment = vChosen.size() == 1 ? vChosen[0] : nullptr;
    Show(p);
    DlgAsgnListFill(this, pList);
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    pCourse->AssignParentsTask();
    {
        QLXRedrawHold tRedraw(pList->LiveHandle());
        pList->ItemClear(false);
        pFilter->Parse();
        // If only tasks 0 and 2 of three match, rows 0 and 1 carry the values 0 and 2.
        for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
            if (Match(*pCourse, i, *pAsgn))
                pList->ItemAppend(static_cast<LPARAM>(i));
    }
    UndoSink()->UndoStack().UndoPendingAsgnSet(new LUMUndoAsgnRef(pItem));
    // The remembered value is a row number, not a task, and a changed filter may leave fewer rows,
    // so it is checked against the new count.
    if (iRemembered >= 0 && iRemembered < pList->ItemCount())
        pList->ItemSelect(iRemembered);
}
