/*
 * Lets the user edit and add performance elements and measurement criteria through one shared pane
 * class, whose bHeading and bNew flags decide which rows Init builds. Both edit panes go through
 * EnableEdit, which loads a task into sData and the control buffers, and on leaving stores them,
 * pushes an undo entry on a change and writes the record back. AssessFieldsShow is the hook
 * through which a pane shows or hides its threshold, level and graded rows; the edit panes also
 * rebuild their tabs there. The new panes collect the same fields into a record for the add
 * button.
 */
#include "panes/DlgTaskHeadingItem.h"

#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgFieldValue.h"
#include "framework/ui/QLXDlgText.h"
#include "model/LUMTRAKConfiguration.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavTask.h"
#include "panes/DlgPaneControls.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgLUMTRAKMove.h"
#include "undo/LUMUndoEdit.h"

void DlgTaskFields::From(const LUMTRAKTask::Data& d) noexcept
{
    DlgTopicFields::From(d);
    uThreshold = d.iProficiencyThreshold;
    uLevel = d.iMasteryLevel;
    bGraded = d.bGraded != 0;
    bAssessHeading = d.bAssessHeading != 0;
}

// The modified flag is not written here; EnableEdit sets it when it finds a change.
void DlgTaskFields::To(LUMTRAKTask::Data& d) const noexcept
{
    DlgTopicFields::To(d);
    d.iProficiencyThreshold = uThreshold;
    d.iMasteryLevel = uLevel;
    d.bGraded = bGraded ? 1 : 0;
    d.bAssessHeading = bAssessHeading ? 1 : 0;
}

AssessHeadingCheckBox::AssessHeadingCheckBox(bool* pValue, DlgTaskLevelPane* pPane)
    : QLXDlgCheckBox(pValue, TEXT("Assess Performance Element")), pPane(pPane)
{
}

// Applies the new state at once, without waiting for the pane to be left.
void AssessHeadingCheckBox::Clicked()
{
    QLXDlgCheckBox::Clicked();
    // Brings the new state into the bound flag first, since the pane is asked for it on the next
    // line.
    ValueGet();
    pPane->AssessFieldsShow(pPane->AssessHeading() && LUMNavCourse::CurrentCourse(false) != nullptr &&
                            LUMNavCourse::CurrentCourse(false)->IsTaskNumberingPadded());
}

namespace {

// Shows one of two controls that share a buffer and hides the other. If either was not built,
// nothing happens.
void ShowPair(QLXDlgItem* pDisplay, QLXDlgItem* pEditable, bool bDisplay)
{
    if (pDisplay == nullptr || pEditable == nullptr)
        return;
    pDisplay->Show(bDisplay);
    pEditable->Show(!bDisplay);
    // The label belongs to the display-only control and serves both.
    if (pDisplay->Label() != nullptr)
        pDisplay->Label()->Show(true);
}

} // namespace

// Shared ---------------------------------------------------------------------

DlgTaskLevelPane::DlgTaskLevelPane(DlgPaneMain pMain, const TCHAR* pClassName, bool bHeading, bool bNew)
    : DlgPaneFrame(pMain, pClassName), bHeading(bHeading), bNew(bNew)
{
}

// With no current course the answer is false, which keeps the assess tabs and the assess check box
// of a performance element hidden.
bool DlgTaskLevelPane::Padded()
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    return pCourse != nullptr && pCourse->IsTaskNumberingPadded();
}

void DlgTaskLevelPane::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int S = iFieldChars;
    // The edit panes have more rows to fit, so their description gives up a line: if
    // DlgDescriptionRows returns 5, a new pane gets 5 lines and an edit pane 4.
    const int R = DlgDescriptionRows(iRows) - (bNew ? 0 : 1);
    const TCHAR* pTip = bHeading ? TEXT("Performance Element Description") : TEXT("Measurement Criteria Description");
    // An edit pane may show a protected task list, so its two texts exist twice on one buffer, and
    // EnableEdit picks the twin to show. A new pane needs just the editable ones.
    if (!bNew) {
        pDescriptionDO = new QLXDlgStringDO(fields.tDescription, 2049, S, R, pTip);
        AddLabeled(iColumn, iRow, TEXT("Description: "), pDescriptionDO);
        pDescription = Row(iRow, iColumn, R, nullptr, new QLXDlgString(fields.tDescription, 2049, S, R, pTip));
        pCurrRefDO = new QLXDlgStringDO(fields.wCurrRef, 49, S, 1);
        AddLabeled(iColumn, iRow, TEXT("Curr-Ref: "), pCurrRefDO);
        pCurrRef = Row(iRow, iColumn, 1, nullptr, new QLXDlgString(fields.wCurrRef, 49, S, 1));
        // With S = 60 the id field takes 47 characters and the Modified box begins at 49
        // characters plus 4 units, so they do not overlap.
        pSourceId = new QLXDlgStringDO(fields.tSourceId, 33, S - 13, 1);
        AddLabeled(iColumn, iRow, TEXT("Source-Id: "), pSourceId);
        pModified = Row(iRow, iColumn + CharsToDU(S - 11) + 4, 1, nullptr,
                        new QLXDlgCheckBoxDO(&fields.bIsModified, TEXT("Modified"),
                                             TEXT("Original Text Has Been Modified")));
        pInactive = Row(iRow, iColumn, 1, nullptr, new QLXDlgCheckBoxDO(&fields.bInactive, TEXT("Inactive")));
        pMoveUp = new DlgMoveUp();
        pMoveDown = new DlgMoveDown();
        Add(iColumn, iRow, pMoveUp);
        Add(iColumn + CharsToDU(12), iRow, pMoveDown);
        // The buttons were placed without moving the row, so it is advanced here.
        iRow += RowsToDU(1) + iGap;
    } else {
        pDescription = Row(iRow, iColumn, R, TEXT("Description: "),
                           new QLXDlgString(fields.tDescription, 2049, S, R, pTip));
        pCurrRef = Row(iRow, iColumn, 1, TEXT("Curr-Ref: "), new QLXDlgString(fields.wCurrRef, 49, S, 1));
    }
    FocusItemSet(pDescription);
    if (bHeading)
        pAssessHeading = Row(iRow, iColumn, 1, nullptr, new AssessHeadingCheckBox(&fields.bAssessHeading, this));
    // Which rows exist is fixed for the program run.
    const bool bThreshold = pLUMTRAKConfiguration == nullptr || pLUMTRAKConfiguration->bShowThresholdField != 0;
    // The row is built when there is no configuration at all. When it is switched off, pThreshold
    // and pThresholdText stay null, and later code has to test for that.
    if (bThreshold) {
        // The heading panes keep the older spelling of the tip.
        const TCHAR* pThresholdTip = bHeading
                                         ? TEXT("Minimum Proficiency Threshhold for Mastery and Inclusion on TRAK")
                                         : TEXT("Minimum Proficiency Threshold for Mastery and Inclusion on TRAK");
        // The number field is added without moving the row; its text follows 4 characters to the
        // right on the same row and then moves on.
        pThreshold = Add(iColumn, iRow,
                         new DlgLevelField<QLXDlgUShort, USHORT>(&fields.uThreshold, pThresholdTip,
                                                                 TEXT("Minimum Proficiency to Include Task on TRAK")));
        pThresholdText = Row(iRow, iColumn + CharsToDU(4), 1, nullptr,
                             new QLXDlgText(TEXT("Minimum Proficiency to Include Task on TRAK")));
    }
    pLevel = Add(iColumn, iRow,
                 new DlgLevelField<QLXDlgUShort, USHORT>(&fields.uLevel, TEXT("Maximum Level Task Taught To"),
                                                         TEXT("Maximum Level Task Taught To")));
    pLevelText = Row(iRow, iColumn + CharsToDU(4), 1, nullptr, new QLXDlgText(TEXT("Maximum Level Task Taught To")));
    // Without this flag pGraded stays null, and the new panes then force the graded value to
    // false.
    if (lumtrak7FlagBit4()) {
        const TCHAR* pGradedTip = !bHeading && bNew   ? TEXT("Checked for 'Graded' Task")
                                  : bHeading          ? TEXT("Check for 'Graded' Tasks")
                                                      : TEXT("Checked for 'Graded' Tasks");
        pGraded = Row(iRow, iColumn, 1, nullptr, new QLXDlgCheckBox(&fields.bGraded, TEXT("Graded"), pGradedTip));
    }
    // The two button classes are different pointer types, so one side is cast to the common base
    // to give the conditional expression a type.
    if (bNew)
        pAdd = Row(iRow, iColumn, 1, nullptr,
                   bHeading ? static_cast<QLXDlgItem*>(new TaskHeadingNewAdd(this)) : new TaskItemNewAdd(this));
}

void DlgTaskLevelPane::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    if (pModified != nullptr && pModified->LiveHandle() != nullptr)
        ::EnableWindow(pModified->LiveHandle(), FALSE);
    // An edit pane starts with its mastery rows hidden until EnableEdit has loaded a task and
    // knows whether they apply. The new panes do this in their own overrides.
    if (!bNew)
        AssessFieldsShow(false);
}

// Replaces the tabs with the set Tabs() gives now. The values Tabs() reads must therefore be up to
// date before the call. Without a window there is nothing to rebuild.
void DlgTaskLevelPane::TabsRebuild()
{
    if (pTabControl == nullptr || pTabControl->LiveHandle() == nullptr)
        return;
    // Delete also frees the items, so the control keeps no stale ones.
    while (!pTabControl->Items().empty())
        pTabControl->Delete(pTabControl->Items().back());
    // The old item went with the loop above, so the pointer is cleared before the new set is
    // added.
    pTabItem = nullptr;
    TabsAdd();
}

// Shows or hides the rows that Init built and skips the missing ones. The threshold row needs both
// its field and its text.
void DlgTaskLevelPane::MasteryShow(bool bThresholdRow, bool bLevelRow, bool bGradedBox)
{
    for (QLXDlgItem* p : {pThreshold, pThresholdText})
        if (p != nullptr && pThreshold != nullptr && pThresholdText != nullptr)
            p->Show(bThresholdRow);
    for (QLXDlgItem* p : {pLevel, pLevelText})
        if (p != nullptr)
            p->Show(bLevelRow);
    if (pGraded != nullptr)
        pGraded->Show(bGradedBox);
}

void DlgTaskLevelPane::MasteryEditable(bool bEditable)
{
    // The list can contain null pointers for rows Init did not build, so EditableSet has to accept
    // them.
    EditableSet({pThreshold, pLevel, pGraded, pAssessHeading}, bEditable);
}

// Edit panes -----------------------------------------------------------------

void DlgTaskLevelEdit::AssessFieldsShow(bool bShow)
{
    // Set before the rebuild, because the measurement criteria pane reads it in Tabs() to decide
    // on its assess tabs.
    bAssessShown = bShow;
    MasteryShow(bShow, bShow, bShow);
    TabsRebuild();
}

// Returns true when the description is missing, after showing the message. An unloaded pane
// passes.
bool DlgTaskLevelEdit::DescriptionCheck()
{
    if (!bLoaded || fields.tDescription[0] != 0)
        return false;
    Error(bHeading ? TEXT("Performance Element Description Required,\nTo Delete Performance Element, Use the "
                          "Delete Button")
                   : TEXT("Measurement Criteria Description Required,\nTo Delete Measurement Criteria, Use the "
                          "Delete Button"));
    return true;
}

bool DlgTaskLevelEdit::Invalid(LUMNavItem* pItem)
{
    const SelectionType e = bHeading ? selLUMNavTaskHeading : selLUMNavTaskItem;
    // Only the node the pane is bound to can be judged, since the buffers hold that node's texts
    // and no other's.
    if (pItem == nullptr || pItem->SelectionType() != e || pItem != pBound)
        return false;
    // Takes over what has just been typed; DescriptionCheck looks at the buffer and would
    // otherwise judge the old text.
    FieldsStore();
    return DescriptionCheck();
}

// Common body of both edit panes' Enable. The callers have already checked that pNode and pTask
// are not null, and they are used here without a test.
void DlgTaskLevelEdit::EnableEdit(bool bEnable, LUMNavPtr p, LUMNavItem* pNode, LUMTRAKTask* pTask)
{
    const TCHAR* pLocation = bHeading ? TEXT("DlgTaskHeadingEdit::Enable()") : TEXT("DlgTaskItemEdit::Enable()");
    if (bEnable) {
        // The measurement criteria pane insists on strict pairing: enabling it while it is still
        // bound throws. The performance element pane simply binds to the new node.
        if (!bHeading && pBound != nullptr)
            throw new QLXFatalError(pLocation, TEXT("this->pLUMNavTaskItem!=NULL"));
        // The full record is kept, so values that have no control here are written back as they
        // were.
        sData = pTask->d;
        fields.From(sData);
        pBound = pNode;
        try {
            pNode->MoveTest(pMoveUp, pMoveDown);
            Show(p);
            ShowPair(pDescriptionDO, pDescription, Commands()->TaskListProtected());
            ShowPair(pCurrRefDO, pCurrRef, Commands()->TaskListProtected());
            // What is typed into a course opened read-only would be lost.
            MasteryEditable(!DlgCommandState::CurrentCourseReadOnly());
            if (pModified->LiveHandle() != nullptr)
                ::EnableWindow(pModified->LiveHandle(), FALSE);
            // The choice makes sense only in a course with padded numbering and for a task that
            // may have children.
            if (pAssessHeading != nullptr)
                pAssessHeading->Show(Padded() && sData.bNoChildren == 0);
            // Comes after fields.From, because for a performance element the answer depends on the
            // check box value loaded there. It also rebuilds the tabs to match.
            AssessFieldsShow(Assessable(p));
        } catch (...) {
            // Unbinds after a failure, so that the next enable does not throw and the next disable
            // does not store half-loaded fields.
            pBound = nullptr;
            bLoaded = false;
            throw;
        }
        return;
    }
    // Bound to another node is a fault; not bound leaves nothing to write:
    // deleting the selected node disables its pane before the tree item goes,
    // and the tree's own selection change then disables it a second time.
    if (!bHeading && pBound != nullptr && pBound != pNode)
        throw new QLXFatalError(pLocation, TEXT("this->pLUMNavTaskItem!=pLUMNavTaskItem"));
    // The destructor runs on the early return, on the normal end and when something below throws,
    // so the pane is unbound in each case.
    struct Unbind {
        DlgTaskLevelEdit* p;
        ~Unbind()
        {
            p->pBound = nullptr;
            p->bLoaded = false;
        }
    } unbind{this};
    // Nothing may be written when the pane is not loaded, not bound to this node, or the course is
    // read-only. The tree item is still refreshed.
    if (!bLoaded || pBound != pNode || DlgCommandState::CurrentCourseReadOnly()) {
        Hide();
        pNode->ItemUpdate();
        return;
    }
    // Controls to buffers, then buffers to sData; the comparison below needs both steps done.
    FieldsStore();
    fields.To(sData);
    // The display-only texts of a protected task list are not the user's.
    if (Commands()->TaskListProtected()) {
        // Taking the two texts from the task again keeps them out of the comparison, while changes
        // to threshold, level and the flags are still stored.
        sData.tDescription = pTask->d.tDescription;
        sData.wCurrRef = pTask->d.wCurrRef;
    }
    if (ChangedFields(sData, pTask->d)) {
        // The undo entry is made before the task is overwritten. The modified flag is set after
        // the comparison and reaches the task with the assignment below.
        UndoPushEdit(pNode);
        sData.bIsModified = 1;
    }
    pTask->d = sData;
    Hide();
    // Runs after the record is stored, so the tree item is refreshed from the new data.
    pNode->ItemUpdate();
}

DlgTaskHeadingEdit::DlgTaskHeadingEdit(DlgPaneMain pMain)
    : DlgTaskLevelEdit(pMain, TEXT("DlgTaskHeadingEdit"), true, false)
{
}

std::vector<TabControlItem::Spec> DlgTaskHeadingEdit::Tabs() const
{
    // Reads the buffer, not the stored task, so ticking the check box changes the tabs at once:
    // Clicked calls AssessFieldsShow, which calls TabsRebuild. Ticked in a padded course gives
    // four tabs, otherwise two.
    const bool bA = Padded() && fields.bAssessHeading;
    std::vector<TabControlItem::Spec> v;
    if (bA)
        v.push_back({TEXT("Assess Performance Element"), pmAssess, false});
    v.push_back({TEXT("Edit Performance Element"), pmDefault, true});
    v.push_back({TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, false});
    if (bA)
        v.push_back({TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, false});
    return v;
}

void DlgTaskHeadingEdit::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgTaskHeadingEdit::Enable()");
    LUMNavTaskHeading* pNode = p;
    if (pNode == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavTaskHeading==NULL"));
    if (pNode->Task() == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTask==NULL"));
    EnableEdit(bEnable, p, pNode, pNode->Task());
}

// Unlike the measurement criteria version, this one also compares bIsCategory and bAssessHeading.
// The source id, modified flag and inactive flag are left out.
bool DlgTaskHeadingEdit::Changed(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) noexcept
{
    return std::memcmp(&a.tDescription, &b.tDescription, sizeof(a.tDescription)) != 0 ||
           std::memcmp(&a.wCurrRef, &b.wCurrRef, sizeof(a.wCurrRef)) != 0 || a.bIsCategory != b.bIsCategory ||
           a.bAssessHeading != b.bAssessHeading || a.iProficiencyThreshold != b.iProficiencyThreshold ||
           a.iMasteryLevel != b.iMasteryLevel || a.bGraded != b.bGraded;
}

void DlgTaskHeadingEdit::UndoPushEdit(LUMNavItem* pNode)
{
    // The cast holds because Enable passes a LUMNavTaskHeading to EnableEdit, which hands the same
    // node on.
    UndoSink()->UndoPush(new LUMUndoEdit(static_cast<LUMNavTaskHeading*>(pNode)));
}

bool DlgTaskHeadingEdit::Assessable(LUMNavPtr)
{
    return Padded() && fields.bAssessHeading;
}

DlgTaskItemEdit::DlgTaskItemEdit(DlgPaneMain pMain) : DlgTaskLevelEdit(pMain, TEXT("DlgTaskItemEdit"), false, false)
{
}

LUMNavTaskItem* DlgTaskItemEdit::Node() const noexcept
{
    // Enable binds nothing but a LUMNavTaskItem here, so the cast holds. The result is null while
    // the pane is unbound.
    return static_cast<LUMNavTaskItem*>(pBound);
}

std::vector<TabControlItem::Spec> DlgTaskItemEdit::Tabs() const
{
    std::vector<TabControlItem::Spec> v;
    // Here the assess tab has pmDefault and the edit tab pmEdit, whereas on the performance
    // element pane the edit tab has pmDefault and the assess tab pmAssess.
    if (bAssessShown)
        v.push_back({TEXT("Assess Meas. Criteria"), pmDefault, false});
    v.push_back({TEXT("Edit Meas. Criteria"), pmEdit, true});
    v.push_back({TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, false});
    if (bAssessShown)
        v.push_back({TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, false});
    // Without a current course neither the gap nor the grid tab is offered, and the command state
    // is not asked.
    if (LUMNavCourse::CurrentCourse(false) != nullptr && DlgCommandState::GapEnabled())
        v.push_back({TEXT("Gap Cross-Walk"), pmCrossWalkGap, false});
    if (LUMNavCourse::CurrentCourse(false) != nullptr && DlgCommandState::GridEnabled())
        v.push_back({TEXT("Grid Cross-Walk"), pmCrossWalkGrid, false});
    return v;
}

void DlgTaskItemEdit::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgTaskItemEdit::Enable()");
    LUMNavTaskItem* pNode = p;
    if (pNode == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavTaskItem==NULL"));
    if (pNode->Task() == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pTask==NULL"));
    EnableEdit(bEnable, p, pNode, pNode->Task());
}

bool DlgTaskItemEdit::Changed(const LUMTRAKTask::Data& a, const LUMTRAKTask::Data& b) noexcept
{
    return std::memcmp(&a.tDescription, &b.tDescription, sizeof(a.tDescription)) != 0 ||
           std::memcmp(&a.wCurrRef, &b.wCurrRef, sizeof(a.wCurrRef)) != 0 ||
           a.iProficiencyThreshold != b.iProficiencyThreshold || a.iMasteryLevel != b.iMasteryLevel ||
           a.bGraded != b.bGraded;
}

void DlgTaskItemEdit::UndoPushEdit(LUMNavItem* pNode)
{
    UndoSink()->UndoPush(new LUMUndoEdit(static_cast<LUMNavTaskItem*>(pNode)));
}

// A measurement criterion has no assess flag of its own on this pane, so the command state decides
// from the node.
bool DlgTaskItemEdit::Assessable(LUMNavPtr p)
{
    return Commands()->TaskItemAssessable(p);
}

// New panes ------------------------------------------------------------------

bool DlgTaskLevelNew::Validate()
{
    // True means that the description is missing.
    return fields.tDescription[0] == 0;
}

void DlgTaskLevelNew::Clear()
{
    // The other fields keep their values, ready for the next entry.
    std::memset(fields.tDescription, 0, sizeof(fields.tDescription));
}

// Returns the pane's own record; the next call overwrites the edited fields in it.
LUMTRAKTask::Data& DlgTaskLevelNew::AddRecord()
{
    fields.To(sData);
    return sData;
}

// Hidden values are reset, so a new record does not carry numbers the user cannot see. With
// threshold 2, level 3 and graded ticked, hiding the rows leaves 0, 0 and false.
void DlgTaskLevelNew::MasteryShowNew(bool bShow)
{
    // Also zeroed when the row was never built, whatever bShow says.
    if (pThreshold == nullptr || !bShow)
        fields.uThreshold = 0;
    if (!bShow) {
        fields.uLevel = 0;
        fields.bGraded = false;
    }
    if (pGraded == nullptr)
        fields.bGraded = false;
    MasteryShow(bShow, bShow, bShow);
    // The buffers may just have been reset, so the controls that have a window are set again to
    // match them.
    for (QLXDlgItem* p : {pThreshold, pLevel, pGraded})
        if (p != nullptr && p->LiveHandle() != nullptr)
            p->ValueSet(false);
}

DlgTaskHeadingNew::DlgTaskHeadingNew(DlgPaneMain pMain) : DlgTaskLevelNew(pMain, TEXT("DlgTaskHeadingNew"), true, true)
{
}

std::vector<TabControlItem::Spec> DlgTaskHeadingNew::Tabs() const
{
    return {{TEXT("New Performance Element"), pmDefault, true}};
}

void DlgTaskHeadingNew::InitFieldsAfterShow()
{
    DlgTaskLevelPane::InitFieldsAfterShow();
    AssessFieldsShow(false);
}

// The argument is ignored and the answer worked out afresh, so a call with false still shows the
// rows when the box is ticked in a padded course.
void DlgTaskHeadingNew::AssessFieldsShow(bool)
{
    MasteryShowNew(Padded() && fields.bAssessHeading);
}

void DlgTaskHeadingNew::Enable(bool bEnable, LUMNavPtr p)
{
    // Disabling hides the placeholder's pane and writes nothing to a task; a new record leaves the
    // pane through AddRecord.
    if (!bEnable) {
        ShowPlaceholder(false, p);
        return;
    }
    LUMNavTaskHeadingNew* pNew = p;
    if (pNew == nullptr)
        throw new QLXFatalError(TEXT("DlgTaskHeadingNew::Enable()"), TEXT("pLUMNavTaskHeadingNew==NULL"));
    pPlaceholder = pNew;
    ShowPlaceholder(true, p);
    // A tick left from a padded course must not carry over to one without padding. It is cleared
    // before FieldsLoad, so the control shows the cleared value too.
    if (!Padded())
        fields.bAssessHeading = false;
    FieldsLoad();
    if (pAssessHeading != nullptr)
        pAssessHeading->Show(Padded() && sData.bNoChildren == 0);
    AssessFieldsShow(false);
    DlgAddButtonEnable(pAdd);
}

DlgTaskItemNew::DlgTaskItemNew(DlgPaneMain pMain) : DlgTaskLevelNew(pMain, TEXT("DlgTaskItemNew"), false, true) {}

std::vector<TabControlItem::Spec> DlgTaskItemNew::Tabs() const
{
    return {{TEXT("New Measurement Criteria"), pmDefault, true}};
}

void DlgTaskItemNew::InitFieldsAfterShow()
{
    DlgTaskLevelPane::InitFieldsAfterShow();
    // Hides the rows without resetting their values; Enable works out later whether they apply.
    MasteryShow(false, false, false);
}

void DlgTaskItemNew::AssessFieldsShow(bool bShow)
{
    // Without padded numbering the rows show whatever the caller asks for.
    MasteryShowNew(!Padded() || bShow);
}

void DlgTaskItemNew::Enable(bool bEnable, LUMNavPtr p)
{
    if (!bEnable) {
        ShowPlaceholder(false, p);
        return;
    }
    LUMNavTaskItemNew* pNew = p;
    if (pNew == nullptr)
        throw new QLXFatalError(TEXT("DlgTaskItemNew::Enable()"), TEXT("pLUMNavTaskItemNew==NULL"));
    pPlaceholder = pNew;
    ShowPlaceholder(true, p);
    LUMNavTaskHeading* pHeading = pNew->TaskHeading();
    // The rows are hidden when the parent performance element is itself assessed in a padded
    // course. If the parent or its task is missing, they are shown.
    const bool bShow = !(Padded() && pHeading != nullptr && pHeading->Task() != nullptr &&
                         pHeading->Task()->d.bAssessHeading != 0);
    FieldsLoad();
    // Follows FieldsLoad because it may reset the values and set the controls again.
    AssessFieldsShow(bShow);
    DlgAddButtonEnable(pAdd);
}
