/*
 * Lets the user edit, list and add the top-level topics of the task list. Enabling the edit pane
 * copies the task record into sData and from there into the buffers its controls are bound to.
 * Disabling it takes the control values back, merges the edited texts into sData, pushes an undo
 * entry on a change and writes sData to the task. The pane is bound to one node between those two
 * calls. The new pane gathers its texts the same way but hands a record to its add button.
 */
#include "panes/DlgTaskCategory.h"

#include "framework/ui/QLXDlgDisplayOnly.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavTask.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgLUMTRAKMove.h"
#include "undo/LUMUndoEdit.h"

void DlgTopicFields::From(const LUMTRAKTask::Data& d) noexcept
{
    DlgTextIn(tDescription, d.tDescription);
    DlgTextIn(wCurrRef, d.wCurrRef);
    DlgTextIn(tSourceId, d.tSourceId);
    bIsModified = d.bIsModified != 0;
    bInactive = d.bInactive != 0;
}

// The source id and the two flags are not written, so d keeps the values it had.
void DlgTopicFields::To(LUMTRAKTask::Data& d) const noexcept
{
    DlgTextOut(d.tDescription, tDescription);
    DlgTextOut(d.wCurrRef, wCurrRef);
}

namespace {

// Builds the four switch buttons for either pane and moves iRow past them. The list pane takes the
// topic variants, the edit pane the others.
void LevelButtons(DlgPane* pPane, int& iRow, int iColumn, QLXDlgButton* (&apLevel)[4], bool bTopics, int iGap,
                  DlgPaneFrame& rFrame)
{
    if (bTopics) {
        apLevel[0] = new DlgAssessPETopics(pPane, 1, TEXT("Assess PE"));
        apLevel[1] = new DlgAssessPETopics(pPane, 0, TEXT("Assess MC"));
        apLevel[2] = new DlgGradeAllTopics(pPane, 1, TEXT("Grade All"));
        apLevel[3] = new DlgGradeAllTopics(pPane, 0, TEXT("Comps All"));
    } else {
        apLevel[0] = new DlgAssessPE(pPane, 1, TEXT("Assess PE"));
        apLevel[1] = new DlgAssessPE(pPane, 0, TEXT("Assess MC"));
        apLevel[2] = new DlgGradeAll(pPane, 1, TEXT("Grade All"));
        apLevel[3] = new DlgGradeAll(pPane, 0, TEXT("Comps All"));
    }
    // Two buttons share a row: i = 0 places buttons 0 and 1, i = 2 places 2 and 3 one row lower,
    // the second of each pair 12 characters to the right.
    for (int i = 0; i < 4; i += 2) {
        rFrame.Add(iColumn, iRow, apLevel[i]);
        rFrame.Add(iColumn + rFrame.CharsToDU(12), iRow, apLevel[i + 1]);
        iRow += rFrame.RowsToDU(1) + iGap;
    }
}

} // namespace

// Edit pane ----------------------------------------------------------------

DlgTaskCategoryEdit::DlgTaskCategoryEdit(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgTaskCategoryEdit")) {}

DlgTaskCategoryEdit::~DlgTaskCategoryEdit() = default;

std::vector<TabControlItem::Spec> DlgTaskCategoryEdit::Tabs() const
{
    return {{TEXT("Edit Topic"), pmDefault, true}};
}

void DlgTaskCategoryEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                               int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int S = iFieldChars;
    const int R = DlgDescriptionRows(iRows);
    // Two controls are bound to the same buffer, one display-only and one editable. Enable shows
    // one of them, depending on whether the task list is protected. Curr-Ref below works the same
    // way.
    pDescriptionDO = new QLXDlgStringDO(fields.tDescription, 2049, S, R, TEXT("Topic Description"));
    AddLabeled(iColumn, iRow, TEXT("Description: "), pDescriptionDO);
    pDescription = Row(iRow, iColumn, R, nullptr, new QLXDlgString(fields.tDescription, 2049, S, R, TEXT("Topic Description")));
    FocusItemSet(pDescription);
    pCurrRefDO = new QLXDlgStringDO(fields.wCurrRef, 49, S, 1);
    AddLabeled(iColumn, iRow, TEXT("Curr-Ref: "), pCurrRefDO);
    pCurrRef = Row(iRow, iColumn, 1, nullptr, new QLXDlgString(fields.wCurrRef, 49, S, 1));
    // The widths leave room for the Modified box: with S = 60 the id field is 47 characters wide
    // and the box starts 49 characters plus 4 units from the column.
    pSourceId = new QLXDlgStringDO(fields.tSourceId, 33, S - 13, 1);
    AddLabeled(iColumn, iRow, TEXT("Source-Id: "), pSourceId);
    pModified = Row(iRow, iColumn + CharsToDU(S - 11) + 4, 1, nullptr,
                    new QLXDlgCheckBoxDO(&fields.bIsModified, TEXT("Modified"), TEXT("Original Text Has Been Modified")));
    pInactive = Row(iRow, iColumn, 1, nullptr, new QLXDlgCheckBoxDO(&fields.bInactive, TEXT("Inactive")));
    pMoveUp = new DlgMoveUp();
    pMoveDown = new DlgMoveDown();
    pCombine = new DlgCategoryCombine();
    // The three buttons share one row at offsets 0, 12 and 24 characters, so iRow is moved on by
    // hand after the last of them.
    Add(iColumn, iRow, pMoveUp);
    Add(iColumn + CharsToDU(12), iRow, pMoveDown);
    Add(iColumn + CharsToDU(24), iRow, pCombine);
    iRow += RowsToDU(1) + iGap;
    LevelButtons(this, iRow, iColumn, apLevel, false, iGap, *this);
}

void DlgTaskCategoryEdit::InitFieldsAfterShow()
{
    // The box can be missing or have no window yet, so both are tested. Enable repeats the
    // disabling after it has shown the pane.
    if (pModified != nullptr && pModified->LiveHandle() != nullptr)
        ::EnableWindow(pModified->LiveHandle(), FALSE);
    DlgPaneFrame::InitFieldsAfterShow();
}

// Gives Enable a node that is known to have a task, or throws. The check applies to disabling as
// well as enabling.
LUMNavTaskCategory* DlgTaskCategoryEdit::NodeOf(LUMNavPtr p) const
{
    static const TCHAR kLocation[] = TEXT("DlgTaskCategoryEdit::Enable()");
    LUMNavTaskCategory* pCategory = p;
    if (pCategory == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavTaskCategory==NULL"));
    if (pCategory->Task() == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTask==NULL"));
    return pCategory;
}

void DlgTaskCategoryEdit::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavTaskCategory* pCategory = NodeOf(p);
    LUMTRAKTask* pTask = pCategory->Task();
    if (bEnable) {
        // The whole record is copied, so values without a control on this pane survive when sData
        // is written back.
        sData = pTask->d;
        fields.From(sData);
        pNode = pCategory;
        try {
            pCategory->MoveCombineTest(pMoveUp, pMoveDown, pCombine);
            Show(p);
            const bool bProtected = Commands()->TaskListProtected();
            pDescriptionDO->Show(bProtected);
            pCurrRefDO->Show(bProtected);
            pDescription->Show(!bProtected);
            pCurrRef->Show(!bProtected);
            // The labels belong to the display-only pair and serve both.
            for (QLXDlgItem* pShared : {pDescriptionDO, pCurrRefDO})
                if (pShared->Label() != nullptr)
                    pShared->Label()->Show(true);
            for (QLXDlgButton* pButton : apLevel)
                pButton->Show(!pTask->NoChildren());
            if (pModified->LiveHandle() != nullptr)
                ::EnableWindow(pModified->LiveHandle(), FALSE);
        } catch (...) {
            // A pane that failed halfway must not stay bound, or the next disable could write
            // half-loaded fields to the task.
            pNode = nullptr;
            bLoaded = false;
            throw;
        }
        return;
    }
    // Unbound on every way out, so one failure does not disable the pane.
    struct Unbind {
        DlgTaskCategoryEdit* p;
        ~Unbind() { p->pNode = nullptr; p->bLoaded = false; }
    } unbind{this};
    // With nothing loaded, another node bound or a protected task list, there is nothing of the
    // user's to store. The tree item is still refreshed and the pane hidden.
    if (!bLoaded || pNode != pCategory || Commands()->TaskListProtected()) {
        Hide();
        pCategory->ItemUpdate();
        return;
    }
    // The order matters: the controls fill the buffers, the buffers fill sData, and only then can
    // sData be compared with the task.
    FieldsStore();
    fields.To(sData);
    // The undo entry is made while the task still holds its old record, so this must stay ahead of
    // the assignment below.
    if (Changed(sData, pTask->d))
        UndoSink()->UndoPush(new LUMUndoEdit(pCategory));
    pTask->d = sData;
    pCategory->ItemUpdate();
    Hide();
}

// Compares the two text fields over their full size, not just up to the terminator. The source id,
// the modified flag and the inactive flag are not part of the comparison.
bool DlgTaskCategoryEdit::Changed(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) noexcept
{
    return std::memcmp(&a.tDescription, &b.tDescription, sizeof(a.tDescription)) != 0 ||
           std::memcmp(&a.wCurrRef, &b.wCurrRef, sizeof(a.wCurrRef)) != 0 || a.bIsCategory != b.bIsCategory ||
           a.iProficiencyThreshold != b.iProficiencyThreshold || a.iMasteryLevel != b.iMasteryLevel;
}

// Returns true when the description is missing, after telling the user. An unloaded pane passes,
// because its buffer does not belong to a topic. It reads the buffer, not the control.
bool DlgTaskCategoryEdit::DescriptionCheck()
{
    if (!bLoaded || fields.tDescription[0] != 0)
        return false;
    Error(TEXT("Topic Description Required,\nTo Delete Topic, Use the Delete Button"));
    return true;
}

bool DlgTaskCategoryEdit::Invalid(LUMNavItem* pItem)
{
    // A null item or a node of another type is not this pane's concern and is reported as valid.
    if (pItem == nullptr || pItem->SelectionType() != selLUMNavTaskCategory)
        return false;
    return DescriptionCheck();
}

// List pane ----------------------------------------------------------------

DlgTaskCategoryList::DlgTaskCategoryList(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgTaskCategoryList")) {}

std::vector<TabControlItem::Spec> DlgTaskCategoryList::Tabs() const
{
    return {{TEXT("Topic List"), pmDefault, true}};
}

void DlgTaskCategoryList::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                               int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    LevelButtons(this, iRow, iColumn, apLevel, true, iGap, *this);
}

void DlgTaskCategoryList::Enable(bool bEnable, LUMNavPtr p)
{
    LUMNavTaskCategoryList* pList = p;
    if (pList == nullptr)
        throw new QLXFatalError(TEXT("DlgTaskCategoryList::Enable()"), TEXT("pLUMNavTaskCategoryList==NULL"));
    if (bEnable) {
        LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
        Show(p);
        // The switches work on tasks, so they are hidden while the course has none.
        for (QLXDlgButton* pButton : apLevel)
            pButton->Show(!pCourse->vTasks.empty());
        return;
    }
    FieldsStore();
    pList->ItemUpdate();
    Hide();
}

// New pane -----------------------------------------------------------------

DlgTaskCategoryNew::DlgTaskCategoryNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgTaskCategoryNew")) {}

std::vector<TabControlItem::Spec> DlgTaskCategoryNew::Tabs() const
{
    return {{TEXT("New Topic"), pmDefault, true}};
}

// A new topic has no protected state, so there are no display-only twins and the labels go with
// the editable fields.
void DlgTaskCategoryNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                              int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int R = DlgDescriptionRows(iRows);
    pDescription = FocusItemSet(Row(iRow, iColumn, R, TEXT("Description: "),
                                    new QLXDlgString(fields.tDescription, 2049, iFieldChars, R, TEXT("Topic Description"))));
    Row(iRow, iColumn, 1, TEXT("Curr-Ref: "), new QLXDlgString(fields.wCurrRef, 49, iFieldChars, 1));
    pAdd = Row(iRow, iColumn, 1, nullptr, new TaskCategoryNewAdd(this));
}

void DlgTaskCategoryNew::Enable(bool bEnable, LUMNavPtr p)
{
    // Kept for AddPlaceholder, through which the add button learns which tree node it works from.
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
    if (bEnable)
        DlgAddButtonEnable(pAdd);
}

// Returns the pane's own record by reference. The next call overwrites its two texts, while its
// other values stay as they were.
LUMTRAKTask::Data& DlgTaskCategoryNew::AddRecord()
{
    fields.To(sNew);
    return sNew;
}

LUMNavItem* DlgTaskCategoryNew::AddPlaceholder() const
{
    return pPlaceholder;
}

// True means the description is empty, the same sense as Invalid on the edit pane.
bool DlgTaskCategoryNew::Validate()
{
    return fields.tDescription[0] == 0;
}

// The Curr-Ref buffer is left alone and keeps its text.
void DlgTaskCategoryNew::Clear()
{
    std::memset(fields.tDescription, 0, sizeof(fields.tDescription));
}
