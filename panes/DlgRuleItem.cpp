/*
 * Shows an assignment rule for editing and gathers the values of a new one; both panes build their
 * rows with RuleRows(). A rule's data goes from its record into sData, then into the DlgRuleFields
 * that the controls are bound to, and comes back the same way when the edit pane is left.
 * Enable(true) binds a node and fills the weight list, and Enable(false) with that node has to
 * follow before another can be bound. Invalid() and Validate() store the controls and ask
 * Problem() about the values. The list and column helpers also serve the rule match pane.
 */
#include "panes/DlgRuleItem.h"

#include <algorithm>

#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXToolTipTrack.h"
#include "lists/CurrRefTaskList.h"
#include "lists/KeyWordFilter.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKTask.h"
#include "nav/EnumTypeDlgComboBox.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavRule.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgWeightRowMatch.h"
#include "panes/DlgPaneUnbind.h"
#include "reports/DlgReportSegmentComboBox.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgWindowFrame.h"
#include "undo/LUMUndoEdit.h"
#include "undo/LUMUndoRef.h"

void DlgRuleFields::From(const LUMTRAKRuleElem::Data& d) noexcept
{
    uType = d.uType;
    DlgTextIn(tExpr, d.tExpr);
    uCatType = d.uCatType;
    DlgTextIn(tCatExpr, d.tCatExpr);
    bSummarize = d.bSummarize != 0;
    DlgTextIn(tSummarizeTitle, d.tSummarizeTitle);
}

// Writes the edited members and leaves the rest of d as it was. Callers pass a copy of the whole
// record, as Enable() does with sData, so storing it back keeps what the form does not show.
void DlgRuleFields::To(LUMTRAKRuleElem::Data& d) const noexcept
{
    d.uType = uType;
    DlgTextOut(d.tExpr, tExpr);
    d.uCatType = uCatType;
    DlgTextOut(d.tCatExpr, tCatExpr);
    d.bSummarize = bSummarize ? 1 : 0;
    DlgTextOut(d.tSummarizeTitle, tSummarizeTitle);
}

// Judges the bound fields, not the controls, so FieldsStore() has to run first for the latest
// typing to count.
const TCHAR* DlgRuleFields::Problem() const
{
    // Whatever the id match: an empty expression would match every assignment.
    if (tExpr[0] == 0)
        return TEXT("Rule Element Item Expression Required,\nTo Delete Item, Use the Delete Button");
    // The title is trimmed in a copy, so a title of spaces counts as empty while the typed text
    // stays as it is. With Summarize ticked three spaces are refused as missing; with it clear
    // they pass, but "Quiz" is refused.
    QLXString tTitle = tSummarizeTitle;
    QLXStr::Trim(tTitle);
    if (bSummarize && tTitle.empty())
        return TEXT("Summarization Title Required to Summarize Assignments");
    if (!bSummarize && !tTitle.empty())
        return TEXT("Summarization Title Specified for Non-Summarized Assignments");
    return nullptr;
}

// No open course counts as read-only, so callers need no null test of their own.
bool DlgRulesReadOnly()
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    return pCourse == nullptr || pCourse->IsReadOnly() || pCourse->IsRuleWriteProtected();
}

// Pass bColumns false until the columns have been appended. With true, the setup that adds them
// would find none and give up.
bool DlgRuleListLive(QLXDlgListView* pList, bool bColumns)
{
    QLXDlg* pDialog = pList != nullptr ? pList->Dialog() : nullptr;
    if (pDialog == nullptr || pDialog->Handle() == nullptr ||
        ::GetDlgItem(pDialog->Handle(), static_cast<int>(pList->Id())) == nullptr)
        return false;
    return !bColumns || pList->Columns() > 0;
}

// The window flags limit the call to the stacking order. The list has to be live already, as its
// handle is used here without a test.
void DlgRuleListShown(QLXDlgListView* pList, KeyWordFilter& rFilter)
{
    ::SetWindowPos(pList->LiveHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (pLUMTRAKToolTipTrack != nullptr)
        pLUMTRAKToolTipTrack->Add(pList->LiveHandle());
    rFilter.Parse();
}

// A resize can arrive before the columns exist; the call then does nothing, and
// InitFieldsAfterShow() sets the widths later.
void DlgRuleListWidths(QLXDlgListView* pList, int iWide)
{
    if (!DlgRuleListLive(pList, true))
        return;
    LUMColumnGuardOff off;
    pList->ColWidthSetMax(iWide);
}

void DlgRuleListResize(DlgPane& rPane, const std::vector<QLXDlgItem*>& vControls, QLXDlgItem* pSegmentBox,
                       QLXDlgItem* pKeyWords, QLXDlgItem* pFilterButton, QLXDlgItem* pOnlyList,
                       QLXDlgListView* pList)
{
    // The indexes rely on the order in which RuleRows() and the match pane list their controls: 1,
    // 3 and 5 are the two expressions and the title.
    for (size_t i = 0; i < vControls.size(); ++i)
        rPane.WindowPosResize(vControls[i], i == 1 || i == 3 || i == 5);
    if (pSegmentBox != nullptr)
        rPane.WindowPosResize(pSegmentBox, false);
    rPane.WindowPosResize(pKeyWords, true);
    rPane.WindowPosResizeGroup(pFilterButton);
    rPane.WindowPosResize(pOnlyList, false);
    rPane.WindowPosResizeList(pList);
    rPane.WindowPosResizeTab(rPane.TabControl());
}

DlgRuleColumns DlgRuleColumnsFor(int iFieldChars)
{
    // Twenty characters hold a chooser of 16 and the gap before the field.
    const int iChooser = std::max(EnumTypeFitChars(kEnumRuleType), EnumTypeFitChars(kEnumRuleCategory));
    // Only a chooser wider than 16 characters moves the split. With 60 field characters, a chooser
    // of 16 gives a field at 20 that is 39 long, and one of 20 gives a field at 24 that is 35
    // long; both end at 59.
    const int iMore = std::max(0, iChooser - 16);
    return {iChooser, 20 + iMore, iFieldChars - 21 - iMore};
}

namespace {

// The three rows every rule pane shows: the two match lists with their
// expressions, and the summary box with its title.
template <class RowFn>
std::vector<QLXDlgItem*> RuleRows(DlgPaneFrame& r, RowFn fLabelled, int& iRow, int iColumn, int iFieldChars,
                                  DlgRuleFields& f)
{
    const DlgRuleColumns c = DlgRuleColumnsFor(iFieldChars);
    const int xRight = iColumn + r.CharsToDU(c.iExpressionAt) + 4;
    const int S = c.iExpressionChars;
    auto* pType = new EnumTypeDlgComboBox<uint32_t>(&f.uType, kEnumRuleType, nullptr, 0, c.iChooserChars);
    auto* pExpr = new QLXDlgString(f.tExpr, 257, S, 1, TEXT("Rule Item Description"));
    // The right-hand field is placed before the labelled chooser because fLabelled moves iRow on
    // to the next row. The lambda must work on the same iRow that is passed in, or the two halves
    // of a row would part.
    r.Add(xRight, iRow, pExpr);
    fLabelled(TEXT("Asmt. Id: "), pType);
    auto* pCatType = new EnumTypeDlgComboBox<uint32_t>(&f.uCatType, kEnumRuleCategory, nullptr, 0, c.iChooserChars);
    auto* pCatExpr = new QLXDlgString(f.tCatExpr, 49, S, 1, TEXT("Category Match Expression"));
    r.Add(xRight, iRow, pCatExpr);
    fLabelled(TEXT("Category: "), pCatType);
    auto* pTitle = new QLXDlgString(f.tSummarizeTitle, 49, S, 1, TEXT("Summarization Title"));
    r.Add(xRight, iRow, pTitle);
    auto* pSummarize = new QLXDlgCheckBox(&f.bSummarize, TEXT("Summarize"));
    fLabelled(nullptr, pSummarize);
    // Callers address these by position, ExpressionField() among them, so a new control must not
    // shift the existing ones.
    return {pType, pExpr, pCatType, pCatExpr, pSummarize, pTitle};
}

} // namespace

// Edit pane ----------------------------------------------------------------

DlgRuleItemEdit::DlgRuleItemEdit(DlgPaneMain pMain)
    : DlgPaneFrame(pMain, TEXT("DlgRuleItemEdit")), pFilter(std::make_unique<KeyWordFilter>(tKeyWords))
{
}

// Defined here because the header only declares KeyWordFilter, and unique_ptr needs the complete
// type to delete it.
DlgRuleItemEdit::~DlgRuleItemEdit() = default;

std::vector<TabControlItem::Spec> DlgRuleItemEdit::Tabs() const
{
    return {{TEXT("Edit Rule Element"), pmEdit, true}, {TEXT("Assignments Matching Rule"), pmRuleMatch, false}};
}

void DlgRuleItemEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    vControls = RuleRows(
        *this, [&](const TCHAR* pLabel, QLXDlgItem* p) { Row(iRow, iColumn, 1, pLabel, p); }, iRow, iColumn,
        iFieldChars, fields);
    // The weights: the segment box, key words to its right, the Filter
    // button, the only-list box and the list.
    const int S = iFieldChars;
    pSegmentBox = new DlgReportSegmentComboBox(false, this);
    Add(iColumn, iRow, pSegmentBox);
    // The box starts 15 characters in, to clear the segment box, and is S - 12 wide. With S = 60
    // it runs from 15 to 63, and the Filter button starts at 64.
    auto* pWords = new KeyWordsString(tKeyWords, 257, S - 12);
    pKeyWords = pWords;
    Add(iColumn + CharsToDU(15), iRow, pWords);
    pFilterButton = Row(iRow, iColumn + CharsToDU(S + 4), 1, nullptr, new FilterButton(this));
    pOnlyList =
        Row(iRow, iColumn, 1, nullptr, new OnlyListCheckBox(this, &bOnlyList, TEXT("Only List Cross-Walked Tasks")));
    // The list asks for the rule through the pane each time, so it follows the bound node and gets
    // null when there is none.
    pList = new RuleRefTaskList(S + 13, iRows - 9, [this] { return pNode != nullptr ? pNode->RuleElem() : nullptr; });
    pWords->ListSet(pList);
    Row(iRow, iColumn, iRows - 9, nullptr, pList);
}

void DlgRuleItemEdit::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    if (!DlgRuleListLive(pList, false))
        return;
    QLXString tTask = TEXT("Task");
    tTask.resize(85, TEXT(' '));
    pList->ColAppend(tTask.c_str());
    pList->ColAppend(TEXT("Weight"));
    // Widths are set after both columns are appended, since DlgRuleListWidths() ignores a list
    // without columns.
    Widths();
    pSegmentBox->Init();
    DlgRuleListShown(pList, *pFilter);
}

void DlgRuleItemEdit::Widths()
{
    DlgRuleListWidths(pList, 0);
}

void DlgRuleItemEdit::Resize()
{
    if (!DlgRuleListLive(pList, false))
        return;
    DlgRuleListResize(*this, vControls, pSegmentBox, pKeyWords, pFilterButton, pOnlyList, pList);
    Widths();
}

bool DlgRuleItemEdit::Match(const LUMTRAKCourse& rCourse, size_t iTask, const LUMTRAKRuleElem& rRule) const
{
    const LUMTRAKTask& rTask = *rCourse.vTasks[iTask];
    return DlgWeightRowMatch(*pFilter, rCourse, rTask, bOnlyList, pSegment, [&](uint32_t uTask) -> uint32_t {
        // A task the rule has no reference to counts as weight 0, the same as a reference whose
        // weight is 0.
        const auto* p = rRule.RuleRef(uTask);
        return p != nullptr ? p->Value() : 0;
    });
}

// Showing and leaving are two halves of one visit: the first half copies the record and fills the
// list, the second stores the controls and writes back. Both need a node with a rule and throw
// otherwise.
void DlgRuleItemEdit::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgRuleItemEdit::Enable()");
    LUMNavRuleItem* pItem = p;
    if (pItem == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavRuleItem==NULL"));
    LUMTRAKRuleElem* pRule = pItem->RuleElem();
    if (pRule == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pRule==NULL"));
    if (bEnable) {
        if (pNode != nullptr)
            throw new QLXFatalError(kLocation, TEXT("this->pLUMNavRuleItem!=NULL"));
        sData = pRule->d;
        fields.From(sData);
        pNode = pItem;
        // Until Keep() is reached, an exception on the way out releases the node again. A node
        // left bound would make the next Enable(true) throw.
        DlgPaneUnbind<LUMNavRuleItem> hold(pNode, bLoaded);
        // One segment chosen filters the list; none, or a choice that is gone, does not.
        pSegmentBox->Init();
        std::vector<LUMTRAKSeg*> vChosen;
        pSegmentBox->Selected(vChosen);
        pSegment = vChosen.size() == 1 ? vChosen[0] : nullptr;
        Show(p);
        // The course on screen decides, at every showing.
        bReadOnly = DlgRulesReadOnly();
        EditableSet(vControls, !bReadOnly);
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        pCourse->AssignParentsTask();
        {
            QLXRedrawHold tRedraw(pList->LiveHandle());
            pList->ItemClear(false);
            pFilter->Parse();
            // Each row carries the task's index in vTasks, not the task, so the rows are good only
            // while that vector keeps its order.
            for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
                if (Match(*pCourse, i, *pRule))
                    pList->ItemAppend(static_cast<LPARAM>(i));
        }
        // The list's first committed weight pushes it: one visit, one step.
        UndoSink()->UndoStack().UndoPendingRuleSet(new LUMUndoRuleRef(pItem));
        // The selection is remembered as a row position. If row 7 was selected and the new list
        // has 5 rows, nothing is selected.
        if (iRemembered >= 0 && iRemembered < pList->ItemCount())
            pList->ItemSelect(iRemembered);
        hold.Keep();
        return;
    }
    // Not bound (deleting the selected node already put the pane away)
    // leaves nothing to write; bound to another node is a fault.
    if (pNode == nullptr) {
        Hide();
        return;
    }
    if (pNode != pItem)
        throw new QLXFatalError(kLocation, TEXT("this->pLUMNavRuleItem!=pLUMNavRuleItem"));
    DlgPaneUnbind<LUMNavRuleItem> unbind(pNode, bLoaded);
    // Storing commits an open weight editor and keeps the key words and the
    // only-list box; the rows go with the node (they name its weights).
    if (bLoaded)
        FieldsStore();
    // Taken before the rows are cleared, as the selection goes with them.
    iRemembered = pList->ItemFindSelected();
    pList->ItemClear(false);
    // The lock is read afresh rather than from bReadOnly, which dates from the showing; a course
    // locked since then is not written to.
    if (!bLoaded || DlgRulesReadOnly()) {
        Hide();
        pItem->ItemUpdate();
        return;
    }
    fields.To(sData);
    // The undo record is made while pRule->d still holds the old values, so this must stay ahead
    // of the assignment below.
    if (Changed(sData, pRule->d)) {
        // The record keeps the values before the edit.
        UndoSink()->UndoPush(new LUMUndoEdit(pItem));
        sData.bIsModified = 1;
    }
    pRule->d = sData;
    Hide();
    pItem->ItemUpdate();
}

// Compares just the members the form edits. The texts are compared byte by byte over their full
// size, so a change of case alone counts as a change.
bool DlgRuleItemEdit::Changed(const LUMTRAKRuleElem::Data& a, const LUMTRAKRuleElem::Data& b) noexcept
{
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return a.uType != b.uType || !same(a.tExpr, b.tExpr) || a.uCatType != b.uCatType || !same(a.tCatExpr, b.tCatExpr) ||
           a.bSummarize != b.bSummarize || !same(a.tSummarizeTitle, b.tSummarizeTitle);
}

// Answers for the bound node only. A pane that is not loaded or was shown read-only reports no
// problem, so a rule the user cannot correct raises no message.
bool DlgRuleItemEdit::Invalid(LUMNavItem* pItem)
{
    if (pItem == nullptr || pItem != pNode || !bLoaded || bReadOnly)
        return false;
    FieldsStore();
    const TCHAR* pProblem = fields.Problem();
    if (pProblem == nullptr)
        return false;
    Error(TEXT("%s"), pProblem);
    return true;
}

// New pane -----------------------------------------------------------------

DlgRuleItemNew::DlgRuleItemNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgRuleItemNew")) {}

std::vector<TabControlItem::Spec> DlgRuleItemNew::Tabs() const
{
    return {{TEXT("New Rule Element"), pmDefault, true}};
}

void DlgRuleItemNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    vControls = RuleRows(
        *this, [&](const TCHAR* pLabel, QLXDlgItem* p) { Row(iRow, iColumn, 1, pLabel, p); }, iRow, iColumn,
        iFieldChars, fields);
    pAddButton = Row(iRow, iColumn, 1, nullptr, new RuleItemNewAdd(this));
}

// The placeholder is set on hiding as well as on showing, so AddPlaceholder() still has it after
// the pane is put away.
void DlgRuleItemNew::Enable(bool bEnable, LUMNavPtr p)
{
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
}

bool DlgRuleItemNew::Validate()
{
    FieldsStore();
    return fields.Problem() != nullptr;
}

// The two match types are kept, so the next rule starts with the same choices. This clears the
// bound fields and does not itself update the controls.
void DlgRuleItemNew::Clear()
{
    std::memset(fields.tExpr, 0, sizeof(fields.tExpr));
    std::memset(fields.tCatExpr, 0, sizeof(fields.tCatExpr));
    std::memset(fields.tSummarizeTitle, 0, sizeof(fields.tSummarizeTitle));
    fields.bSummarize = false;
}

const LUMTRAKRuleElem::Data& DlgRuleItemNew::Data()
{
    fields.To(sData);
    return sData;
}

// Does not store the controls itself; the values are those of the last FieldsStore(), which
// Validate() performs. The reference is to the pane's own sData, which the next call overwrites.
LUMTRAKRuleElem::Data& DlgRuleItemNew::AddRecord()
{
    fields.To(sData);
    return sData;
}

LUMNavItem* DlgRuleItemNew::AddPlaceholder() const
{
    return pPlaceholder;
}
