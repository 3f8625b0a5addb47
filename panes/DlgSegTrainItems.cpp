/*
 * Shows the tasks of a segment or a training plan as a filtered list and binds that list to the
 * record being viewed. The shared base lays out the key words, the filter button, the only-list
 * box and the list, and the two derived panes put their own fields above them. Enable(true, p)
 * copies the record's data into the pane, shows it and fills the list; Enable(false, p) stores the
 * fields, hides the pane and takes the record away from the list. On the way out the segment pane
 * also writes its fields back, while the plan pane leaves the plan's data alone.
 */
#include <algorithm>

#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgNumber.h"
#include "lists/AssessMembers.h"
#include "lists/LUMListView.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavPeopleNodes.h"
#include "undo/LUMUndoEdit.h"
#include "panes/DlgLevelAssess.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgSegTrain.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"

namespace dlgsegitems {

const TCHAR kShiftHint[] = TEXT("Shift-Click to set descendant tasks");

} // namespace dlgsegitems

using namespace dlgsegitems;

// Shared ---------------------------------------------------------------------

DlgMemberItems::DlgMemberItems(DlgPaneMain pMain, const TCHAR* pClassName, bool bTrain)
    : DlgPaneFrame(pMain, pClassName), bTrain(bTrain)
{
}

DlgMemberItems::~DlgMemberItems() = default;

// Builds downwards from iRow and leaves iRow below the list for the caller. The list gets at least
// three rows: an iListRows of 11 gives 11 and one of 1 gives 3, and the same maximum moves iRow
// on, so the two must stay equal.
void DlgMemberItems::ListRows(int& iRow, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iListRows)
{
    const int iLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    auto* pKeys = new KeyWordsString(tKeyWords, 257, iFieldChars + 3);
    pKeyWordsField = Add(iLeft, iRow, pKeys);
    pFilter = Add(iLeft + CharsToDU(iFieldChars + 4), iRow, new FilterButton(this));
    iRow += RowsToDU(1) + iGap;
    pOnlyList = Add(iLeft, iRow,
                    new OnlyListCheckBox(this, &bOnlyListed,
                                         bTrain ? TEXT("Only List Included Tasks") : TEXT("Only List Member Tasks")));
    iRow += RowsToDU(1) + iGap;
    if (bTrain)
        pList = new AssessTrain(iFieldChars + 13, std::max(3, iListRows), &filter);
    else
        pList = new AssessSeg(iFieldChars + 13, std::max(3, iListRows), &filter);
    // The key-word field is created before the list, so it can be told of the list only at this
    // point.
    pKeys->ListSet(pList);
    Add(iLeft, iRow, pList);
    iRow += RowsToDU(std::max(3, iListRows)) + iGap;
}

void DlgMemberItems::InitFieldsAfterShow()
{
    // The columns need the list's window, which does not exist yet when ListRows creates the item.
    if (pList != nullptr && pList->LiveHandle() != nullptr) {
        pList->ColAppend(TEXT("Description                                                                    "));
        pList->ColAppend(TEXT("Include"));
        {
            LUMColumnGuardOff guard;
            pList->ColWidthSetMax(0);
        }
        ::SetWindowPos(pList->LiveHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    DlgPaneFrame::InitFieldsAfterShow();
    filter.Parse();
}

void DlgMemberItems::Resize()
{
    if (pTabControl == nullptr)
        return;
    // The segment's numbers and boxes move with the pane area, as every
    // pane's fields do; the names, the key words and the list stretch with
    // it, and the filter button keeps to its right edge.
    auto stretched = [this](QLXDlgItem* p) {
        return p == pKeyWordsField || std::find(vStretched.begin(), vStretched.end(), p) != vStretched.end();
    };
    // The tab control, the filter button and the list have resize calls of their own below, so
    // they are left out here and are not placed twice.
    for (QLXDlgItem* p : Items())
        if (p != pTabControl && p != pFilter && p != pList)
            WindowPosResize(p, stretched(p));
    WindowPosResizeGroup(pFilter);
    WindowPosResizeList(pList);
    WindowPosResizeTab(pTabControl);
    // The column widths are worked out again only after the list has its new size.
    if (DlgListColumnsLive(pList)) {
        LUMColumnGuardOff guard;
        pList->ColWidthSetMax(0);
    }
}

void DlgMemberItems::ListRefresh()
{
    if (pList == nullptr || pList->LiveHandle() == nullptr)
        return;
    // An open cell edit is ended before the repaint, so that no edit box stays over a row that is
    // being redrawn.
    pList->EditClose();
    pList->ItemEditDone();
    ::InvalidateRect(pList->LiveHandle(), nullptr, TRUE);
}

bool DlgMemberItems::Match(const LUMTRAKCourse& rCourse, size_t i, const LUMTRAKTaskLevels& rRecord) const
{
    const LUMTRAKTask& t = *rCourse.vTasks[i];
    // With the box ticked, a task whose value is 0 is dropped before the key words are looked at;
    // with it clear, the value plays no part.
    if (bOnlyListed && rRecord.Assess(t.Id())->Value() == 0)
        return false;
    // Number and description are matched as one text, in the numbering style of the course, so a
    // key word can hit either of them.
    return filter.Match(t.NumberAndDescription(rCourse.hdr.Course.eTaskNumbering).c_str());
}

void DlgMemberItems::Fill(LUMNavPtr p, const LUMTRAKTaskLevels& rRecord)
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // The list works on the live record, not on the pane's sData copy, hence the cast. The record
    // must outlive this binding, which both Enable methods end with RecordSet(nullptr).
    pList->RecordSet(const_cast<LUMTRAKTaskLevels*>(&rRecord));
    {
        QLXRedrawHold tRedraw(pList->LiveHandle());
        pList->ItemClear(true);
        filter.Parse();
        // A row carries the index of its task in vTasks, not its row number: if only tasks 1 and 3
        // of five match, the two rows carry 1 and 3. A change to the order of vTasks makes the
        // rows stale until the next Fill.
        for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
            if (Match(*pCourse, i, rRecord))
                pList->ItemAppend(static_cast<LPARAM>(i));
    }
    pList->SelectLast();
    UndoSink()->UndoStack().UndoPendingSet(DlgUndoAssessFactory::Make(p));
}

void DlgMemberItems::StatusSet(const TCHAR* pText)
{
    MainFrame()->StatusTextSet(pText);
}

// Segment --------------------------------------------------------------------

DlgSegItems::DlgSegItems(DlgPaneMain pMain) : DlgMemberItems(pMain, TEXT("DlgSetItems"), false) {}

std::vector<TabControlItem::Spec> DlgSegItems::Tabs() const
{
    return {{TEXT("Items"), pmDefault, true}};
}

void DlgSegItems::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    // Each field twice at one place: display-only and editable.
    struct Number {
        unsigned long* pValue;
        const TCHAR* pLabel;
        const TCHAR* pTip;
        int iOffset;
    } const kNumbers[] = {{&fields.uNumber, TEXT("Seg Num: "), TEXT("Segment Number"), 0},
                          {&fields.uFirstWeek, TEXT("First Week: "), TEXT("First Week"), 14},
                          {&fields.uLastWeek, TEXT("Last Week: "), TEXT("Last Week"), 28}};
    QLXDlgULong* pFirst = nullptr;
    // The order of the table matters: the First Week pass sets pFirst, which the Last Week pass
    // hands to DlgLastWeekField. With those rows swapped, that field would be given a null
    // pointer.
    for (const Number& n : kNumbers) {
        QLXDlgItem* pDO = new QLXDlgULongDO(n.pValue, 2, n.pTip);
        QLXDlgULong* pEdit = nullptr;
        if (n.pValue == &fields.uLastWeek)
            pEdit = pLastWeek = new DlgLastWeekField(n.pValue, pFirst);
        else
            pEdit = new QLXDlgULong(n.pValue, 2, n.pTip);
        if (n.pValue == &fields.uFirstWeek)
            pFirst = pFirstWeek = pEdit;
        // The label belongs to the display-only control, and the editable one is laid over the
        // same spot without a label. Enable therefore has to show the label again after hiding its
        // control.
        AddLabeled(iColumn + CharsToDU(n.iOffset), iRow, n.pLabel, pDO);
        Add(iColumn + CharsToDU(n.iOffset), iRow, pEdit);
        vDisplayOnly.push_back(pDO);
        vEditable.push_back(pEdit);
    }
    iRow += RowsToDU(1) + iGap;
    QLXDlgItem* pNameDO = new QLXDlgStringDO(fields.tName, 65, iFieldChars - 3, 1, TEXT("Segment Name"));
    QLXDlgItem* pName = new QLXDlgString(fields.tName, 65, iFieldChars - 3, 1, TEXT("Segment Name"));
    AddLabeled(iColumn, iRow, TEXT("Name: "), pNameDO);
    Add(iColumn, iRow, pName);
    vDisplayOnly.push_back(pNameDO);
    vEditable.push_back(pName);
    // Both name controls are entered, so the hidden one keeps the same width as the visible one
    // when the pane is resized.
    vStretched = {pNameDO, pName};
    iRow += RowsToDU(1) + iGap;
    QLXDlgItem* pInDO =
        new QLXDlgCheckBoxDO(&fields.bIncluded, TEXT("Included: "), TEXT("Segment Included For Reference"));
    QLXDlgItem* pIn =
        new QLXDlgCheckBoxLeft(&fields.bIncluded, TEXT("Included: "), TEXT("Segment Included For Reference"));
    Add(iColumn, iRow, pInDO);
    Add(iColumn, iRow, pIn);
    vDisplayOnly.push_back(pInDO);
    vEditable.push_back(pIn);
    iRow += RowsToDU(1) + iGap;
    // The 9 rows taken off leave room for what stands around the list. An iRows of 20 asks for 11
    // list rows; one of 10 asks for 1, which ListRows raises to 3.
    ListRows(iRow, iTreeWidth, iGapX, iGap, iFieldChars, iRows - 9);
}

void DlgSegItems::InitFieldsAfterShow()
{
    for (QLXDlgItem* p : vDisplayOnly)
        p->DisplayOnlySet(true);
    DlgMemberItems::InitFieldsAfterShow();
}

void DlgSegItems::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgSegItems::Enable()");
    LUMNavSeg* pSeg = p;
    if (pSeg == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavSeg==NULL"));
    LUMTRAKSeg* pRecord = pSeg->Seg();
    if (pRecord == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pSeg==NULL"));
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const bool bProtected = pCourse->IsSegAssessWriteProtected();
    if (bEnable) {
        pNode = pSeg;
        sData = pRecord->d;
        fields.From(sData);
        // If Show or Fill throws, the pane is unbound before the exception travels on, so Invalid
        // and a later Enable(false) do not take a half-loaded segment for a shown one.
        try {
            Show(p);
            Fill(p, *pRecord);
        } catch (...) {
            pNode = nullptr;
            bLoaded = false;
            throw;
        }
        // The two controls of a pair share one place, so the protection state shows one and hides
        // the other.
        for (QLXDlgItem* pItem : vDisplayOnly)
            pItem->Show(bProtected);
        for (QLXDlgItem* pItem : vEditable)
            pItem->Show(!bProtected);
        for (QLXDlgItem* pItem : vDisplayOnly)
            if (pItem->Label() != nullptr)
                pItem->Label()->Show(true);
        if (!bProtected)
            StatusSet(kShiftHint);
        return;
    }
    // Clears the binding on leaving this scope, also when a step below throws. It runs last, so
    // the steps in between can still test pNode and bLoaded.
    struct Unbind {
        DlgSegItems* p;
        ~Unbind() { p->pNode = nullptr; p->bLoaded = false; }
    } unbind{this};
    // Stores the key words, the only-list box and the list's open box.
    FieldsStore();
    // Values go back only if this very segment was fully loaded and may be edited; otherwise the
    // fields say nothing about pSeg.
    if (bLoaded && pNode == pSeg && !bProtected) {
        fields.To(sData);
        // Weeks edited out of order keep the stored ones; stored weeks the
        // user did not touch are not checked again.
        const bool bWeeksEdited =
            sData.uFirstWeek != pRecord->d.uFirstWeek || sData.uLastWeek != pRecord->d.uLastWeek;
        if (bWeeksEdited && DlgWeeksRefused(sData.uFirstWeek, sData.uLastWeek)) {
            sData.uFirstWeek = pRecord->d.uFirstWeek;
            sData.uLastWeek = pRecord->d.uLastWeek;
        }
        if (Changed(sData, pRecord->d)) {
            // Pushed while the record still holds its old values; after the assignment below, the
            // earlier state would be gone.
            UndoSink()->UndoPush(new LUMUndoEdit(pSeg));
            sData.byReserved2 = 1;
        }
        pRecord->d = sData;
    }
    pSeg->ItemUpdate();
    Hide();
    pList->RecordSet(nullptr);
    StatusSet(TEXT(""));
}

bool DlgSegItems::Invalid(LUMNavItem* pItem)
{
    // Refuses nothing unless pItem is the segment on show and both week fields have windows to
    // read from.
    if (pItem == nullptr || pItem != pNode || !bLoaded || pFirstWeek == nullptr || pLastWeek == nullptr ||
        pFirstWeek->LiveHandle() == nullptr || pLastWeek->LiveHandle() == nullptr)
        return false;
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    if (pCourse == nullptr || pCourse->IsSegAssessWriteProtected())
        return false;
    // Reads just the two week fields, so the other fields are not stored by a mere check.
    pFirstWeek->ValueGet();
    pLastWeek->ValueGet();
    const LUMTRAKSeg::Data& rStored = pNode->Seg()->d;
    // Untouched weeks pass even if the stored pair is itself out of order, so such a segment can
    // still be left.
    if (fields.uFirstWeek == rStored.uFirstWeek && fields.uLastWeek == rStored.uLastWeek)
        return false;
    if (fields.uLastWeek >= fields.uFirstWeek)
        return false;
    // The stored weeks go back before the box takes the focus from the
    // field (whose leaving then finds nothing to refuse); the selection
    // stays on the segment.
    const ULONG uFirst = fields.uFirstWeek;
    const ULONG uLast = fields.uLastWeek;
    // With stored weeks 2 and 6 and a typed first week of 8, 6 is below 8: the fields return to 2
    // and 6, the box is given 8 and 6, and the result is true.
    fields.uFirstWeek = rStored.uFirstWeek;
    fields.uLastWeek = rStored.uLastWeek;
    pFirstWeek->ValueSet(false);
    pLastWeek->ValueSet(false);
    DlgWeeksRefused(uFirst, uLast);
    return true;
}

bool DlgSegItems::Changed(const LUMTRAKSeg::Data& a, const LUMTRAKSeg::Data& b) noexcept
{
    // byReserved2 is not compared, since Enable sets it itself once a difference has been found.
    return _wcsicmp(a.tName.Get().c_str(), b.tName.Get().c_str()) != 0 || a.uNumber != b.uNumber ||
           a.uFirstWeek != b.uFirstWeek || a.uLastWeek != b.uLastWeek || a.bIncluded != b.bIncluded;
}

// Training plan --------------------------------------------------------------

DlgTrainItems::DlgTrainItems(DlgPaneMain pMain) : DlgMemberItems(pMain, TEXT("DlgTrainItems"), true) {}

std::vector<TabControlItem::Spec> DlgTrainItems::Tabs() const
{
    return DlgTrainTabs(-1);
}

void DlgTrainItems::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int iLeft = CharsToDU(iTreeWidth) + iGapX + 4;
    // The name starts at iLeft instead of iColumn, so the gap between them is added in characters.
    // With 40 field characters, a gap of 48 and 4 units per character, the width is 40 + 12 - 1 =
    // 51. The maximum guards against division by zero.
    const int iWidth = iFieldChars + (iColumn - iLeft) / std::max(1, CharsToDU(1)) - 1;
    pName = Add(iLeft, iRow, new QLXDlgStringDO(tName, 65, iWidth, 1, TEXT("Training Plan Name")));
    vStretched = {pName};
    iRow += RowsToDU(1) + iGap;
    ListRows(iRow, iTreeWidth, iGapX, iGap, iFieldChars, iRows - 6);
}

void DlgTrainItems::InitFieldsAfterShow()
{
    if (pName != nullptr)
        pName->DisplayOnlySet(true);
    DlgMemberItems::InitFieldsAfterShow();
}

void DlgTrainItems::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgTrainItems::Enable()");
    LUMNavTrain* pTrain = p;
    if (pTrain == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavTrain==NULL"));
    LUMTRAKTrain* pRecord = pTrain->Train();
    if (pRecord == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTrain==NULL"));
    if (bEnable) {
        pNode = pTrain;
        sData = pRecord->d;
        DlgTextIn(tName, sData.tName);
        // Ends the text after at most 64 characters, which is what the 65-character control can
        // show with its terminator.
        tName[64] = 0;
        try {
            Show(p);
            Fill(p, *pRecord);
        } catch (...) {
            pNode = nullptr;
            bLoaded = false;
            throw;
        }
        if (!LUMNavCourse::CurrentCourse(true)->IsTrainAssessWriteProtected())
            StatusSet(kShiftHint);
        return;
    }
    pNode = nullptr;
    bLoaded = false;
    // Stores what the base pane binds, such as the only-list box. The plan name is display-only,
    // and neither it nor sData is written back to the plan.
    FieldsStore();
    Hide();
    pList->RecordSet(nullptr);
    StatusSet(TEXT(""));
}
