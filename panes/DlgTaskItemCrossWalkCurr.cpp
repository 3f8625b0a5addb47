/*
 * Fills and runs panes that set one task, a heading or an item, against the course's curriculum,
 * assignment, gap or grid elements. The shared base keeps the visited node and its task. NodeSet
 * must run first, because the label, the undo record, the row tests and the tab row all read what
 * it stored. Each kind then supplies its own list, columns, row test, undo record and tab table.
 * List rows carry only an element's index into the course's vector, so they hold good only while
 * that vector keeps its order.
 */
#include "panes/DlgTaskItemCrossWalkCurr.h"

#include <set>

#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgComboBox.h"
#include "lists/CrossWalkAsgnList.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavTask.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoRef.h"

namespace {

// Serves both as the first entry of the subject box and as the stored value that turns the subject
// test off.
const TCHAR kAll[] = TEXT("All");

// Adds trailing blanks up to iChars; a longer word comes back whole. "Id" with 22 gains 20 blanks.
// The signed comparison comes first, so the unsigned subtraction below it cannot wrap.
QLXString Padded(const TCHAR* pWord, int iChars)
{
    QLXString t(pWord);
    if (static_cast<int>(t.size()) < iChars)
        t.append(static_cast<size_t>(iChars) - t.size(), TEXT(' '));
    return t;
}

} // namespace

// The family ----------------------------------------------------------------

DlgTaskCrossWalk::DlgTaskCrossWalk(DlgPaneMain pMain, const TCHAR* pClassName, bool bHeadingIn)
    : DlgCrossWalkPane(pMain, pClassName), bHeading(bHeadingIn)
{
}

// Keeps the unconditional rows and, provisionally, those that need an assessable task; gap and
// grid rows wait for TabsBuild. The item's curriculum pane thus starts with four of its six tabs.
std::vector<TabControlItem::Spec> DlgTaskCrossWalk::Tabs() const
{
    // The first set, before any course is open; every visit builds it again.
    std::vector<TabControlItem::Spec> v;
    for (const TabRow& r : TabRows())
        if (r.eWhen <= 1)
            v.push_back({r.pCaption, r.iValue, r.iValue == OwnValue()});
    return v;
}

// Replaces the whole tab row rather than patching it, and does nothing until the tab control has a
// window.
void DlgTaskCrossWalk::TabsBuild(bool bAssessable)
{
    QLXDlgTabControl* pTab = TabControl();
    if (pTab == nullptr || pTab->LiveHandle() == nullptr)
        return;
    ::SetWindowPos(pList->LiveHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A copy, so that deleting items from the control cannot disturb the loop over them.
    const std::vector<QLXDlgTabControlItem*> vOld = pTab->Items();
    // Cleared before the deletions because it points at one of the items about to go; the loop
    // below sets it again when it meets the pane's own row.
    pTabItem = nullptr;
    for (QLXDlgTabControlItem* p : vOld)
        pTab->Delete(p);
    const bool bGap = DlgCommandState::GapEnabled();
    const bool bGrid = DlgCommandState::GridEnabled();
    for (const TabRow& r : TabRows()) {
        // For the item's curriculum pane with a task that is not assessable, gap on and grid off,
        // this leaves three tabs: Edit, Curr. and Gap.
        const bool bShown = r.eWhen == 0 || (r.eWhen == 1 && bAssessable) || (r.eWhen == 2 && bGap) ||
                            (r.eWhen == 3 && bGrid);
        if (!bShown)
            continue;
        auto* pItemNew = new TabControlItem(r.pCaption, r.iValue);
        pTab->Add(this, pItemNew, -1);
        if (r.iValue == OwnValue())
            pTabItem = pItemNew;
    }
    // Selected only after every tab is in place. Each table gives its pane's own row condition 0,
    // so the tab of the open pane does not drop out of the row.
    if (pTabItem != nullptr)
        pTab->Select(pTabItem);
}

// Takes the node type that bHeading calls for and throws when the node is null or has no task.
// Members are assigned only after both tests, so a failed call leaves the earlier node and task as
// they were.
void DlgTaskCrossWalk::NodeSet(LUMNavPtr p)
{
    const QLXString tWhere = Location(TEXT("Enable"));
    if (bHeading) {
        LUMNavTaskHeading* pNode = p;
        if (pNode == nullptr)
            throw new QLXFatalError(tWhere.c_str(), TEXT("pLUMNavTaskHeading==NULL"));
        if (pNode->Task() == nullptr)
            throw new QLXFatalError(tWhere.c_str(), TEXT("pTask==NULL"));
        // Only pHeadingNode is set on this branch and only pItem on the other; code that uses
        // either must follow bHeading in the same way.
        pHeadingNode = pNode;
        pTask = pNode->Task();
        return;
    }
    LUMNavTaskItem* pNode = p;
    if (pNode == nullptr)
        throw new QLXFatalError(tWhere.c_str(), TEXT("pLUMNavTaskItem==NULL"));
    if (pNode->Task() == nullptr)
        throw new QLXFatalError(tWhere.c_str(), TEXT("pTask==NULL"));
    pItem = pNode;
    pTask = pNode->Task();
}

// Reads the node without a null test, so NodeSet must have succeeded before.
const TCHAR* DlgTaskCrossWalk::NodeLabel() const
{
    return bHeading ? pHeadingNode->Label() : pItem->Label();
}

// Record() builds from the node members, not from the argument, so this must come after NodeSet or
// the record would belong to the previously visited node.
void DlgTaskCrossWalk::Arm(LUMNavPtr)
{
    UndoSink()->UndoStack().UndoPendingSet(Record());
}

// A heading carries its own assessment flag, while an item's answer comes from the command object,
// which is given the node.
void DlgTaskCrossWalk::Shown(LUMNavPtr p)
{
    TabsBuild(bHeading ? pTask->d.bAssessHeading != 0 : Commands()->TaskItemAssessable(p));
}

void DlgTaskCrossWalk::Widths()
{
    // A named local, so that it lasts until the function returns and covers the width call.
    LUMColumnGuardOff tOff;
    pList->ColWidthSetMax(1);
}

// Only the first two headings are padded; the value column keeps the bare width of its word.
void DlgTaskCrossWalk::ColumnsOf(const TCHAR* pId, int iId, const TCHAR* pText, int iText, const TCHAR* pValue)
{
    pList->ColAppend(Padded(pId, iId).c_str());
    pList->ColAppend(Padded(pText, iText).c_str());
    pList->ColAppend(pValue);
}

// Curriculum ----------------------------------------------------------------

DlgTaskItemCrossWalkCurrSubject::DlgTaskItemCrossWalkCurrSubject(TCHAR* pText, int iLength, DlgPane* pPaneIn,
                                                                 const TCHAR* pLocationIn)
    : SubjectComboBox(pText, iLength, pPaneIn), pOwner(pPaneIn), pLocation(pLocationIn)
{
}

// Handles a new choice by enabling the owning pane again, so the list is refilled by the same path
// as on a visit.
void DlgTaskItemCrossWalkCurrSubject::ChangeSelection()
{
    // Names QLXDlgComboBox outright, so an override in SubjectComboBox, if there is one, is passed
    // over.
    QLXDlgComboBox::ChangeSelection();
    // The owner is held as a plain DlgPane; the cast gives null for a pane of another family,
    // which is reported just like a missing list.
    auto* pPane = dynamic_cast<DlgCrossWalkPane*>(pOwner);
    if (pPane == nullptr || pPane->List() == nullptr)
        throw new QLXFatalError(pLocation, TEXT("pListView==NULL"));
    DlgPaneReenable(pOwner);
}

DlgTaskItemCrossWalkCurr::DlgTaskItemCrossWalkCurr(DlgPaneMain pMain, bool bHeadingIn)
    : DlgTaskCrossWalk(pMain, bHeadingIn ? TEXT("DlgTaskHeadingCrossWalkCurr") : TEXT("DlgTaskItemCrossWalkCurr"),
                       bHeadingIn)
{
}

// The heading form is the same pane with bHeading true; that flag alone switches captions, node
// member, undo record and tab table.
DlgTaskHeadingCrossWalkCurr::DlgTaskHeadingCrossWalkCurr(DlgPaneMain pMain) : DlgTaskItemCrossWalkCurr(pMain, true)
{
}

void DlgTaskItemCrossWalkCurr::Init(int& iRowAt, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                                    int iRows)
{
    const Layout r = {bHeading ? TEXT("Performance Element Description") : TEXT("Measurement Criteria Description"),
                      TEXT("Only List Cross-Walked Standards"), 16, -13, 6};
    CrossWalkInit(iRowAt, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows, r);
}

QLXDlgComboBox* DlgTaskItemCrossWalkCurr::MakeSubject()
{
    // The box works directly on the pane's tSubject, and 64 must stay equal to that array's size.
    // The last argument only names the place in the error ChangeSelection throws.
    return new DlgTaskItemCrossWalkCurrSubject(
        tSubject, 64, this,
        bHeading ? TEXT("DlgTaskHeadingCrossWalkCurrSubject::ChangeSelection()")
                 : TEXT("DlgTaskItemCrossWalkCurrSubject::ChangeSelection()"));
}

LUMListView* DlgTaskItemCrossWalkCurr::MakeList(int iWidth, int iHeight)
{
    // The function captures the pane, not the task, so the list sees whichever task NodeSet stored
    // last, even though the list outlives a single visit.
    return new CrossWalkCurrList(iWidth, iHeight, bHeading, [this] { return pTask; });
}

void DlgTaskItemCrossWalkCurr::InitFieldsAfterShow()
{
    // The base call goes first because RebuildSubjects returns early while the subject box has no
    // window.
    DlgTaskCrossWalk::InitFieldsAfterShow();
    RebuildSubjects();
    filter.Parse();
}

void DlgTaskItemCrossWalkCurr::Columns()
{
    ColumnsOf(TEXT("Id"), 22, TEXT("Curriculum"), 59, TEXT("Aligns"));
}

// Does nothing without an open course or a live box, so it can be called early. Otherwise it ends
// with tSubject holding either a subject of this course or "All".
void DlgTaskItemCrossWalkCurr::RebuildSubjects()
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    if (pSubject == nullptr || pCourse == nullptr || pSubject->LiveHandle() == nullptr)
        return;
    // Both boxes are read back before anything is cleared, since emptying the subject box would
    // lose the user's choice.
    pKeyWords->ValueGet();
    pSubject->ValueGet();
    // The set drops duplicates and sorts, but it is case-sensitive: "Math" and "math" become two
    // entries, though RowMatch ignores case and shows the same rows for either.
    std::set<std::wstring> vSubjects;
    for (const LUMTRAKCurrElem* p : pCourse->vCurrElems)
        vSubjects.insert(p->d.tSubject.Get());
    pSubject->StringsClear();
    pSubject->StringAdd(kAll);
    bool bKnown = false;
    for (const std::wstring& t : vSubjects) {
        pSubject->StringAdd(t.c_str());
        if (lstrcmpi(t.c_str(), tSubject) == 0)
            bKnown = true;
    }
    // With "Science" remembered and a course of "Math" and "Reading", the choice becomes "All". A
    // remembered "All" is normally not in the set either and is simply copied again.
    if (!bKnown)
        QLXStrCopy(tSubject, 64, kAll);
    pSubject->ValueSet(false);
}

// A row must pass the key words, then have a nonzero reference to the task if only linked rows are
// wanted, then match the subject unless that is "All".
bool DlgTaskItemCrossWalkCurr::RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask& rTask) const
{
    const LUMTRAKCurrElem* e = rCourse.vCurrElems[iElem];
    if (!filter.Match(e->PrintedIdAndDescription(false).c_str()))
        return false;
    if (bOnlyList && e->CurrRef(rTask.Id())->Value() == 0)
        return false;
    return lstrcmpi(tSubject, kAll) == 0 || lstrcmpi(e->d.tSubject.Get().c_str(), tSubject) == 0;
}

void DlgTaskItemCrossWalkCurr::Fill()
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Must precede the loop, because it may reset tSubject, which RowMatch compares with.
    RebuildSubjects();
    filter.Parse();
    // Rows are only appended, so the list has to be empty on entry.
    for (size_t i = 0; i < pCourse->vCurrElems.size(); ++i)
        if (RowMatch(*pCourse, i, *pTask))
            pList->ItemAppend(static_cast<LPARAM>(i));
    LUMColumnGuardOff tOff;
    // Done after the rows are in, since the longest entry of the first column is known only then.
    pList->ColWidthSetLongest(0, pList->TextWidth(TEXT("M")) / 2);
    pList->ColWidthSetMax(1);
}

// The new record is handed straight to the pending slot by Arm; nothing here deletes it.
LUMUndo* DlgTaskItemCrossWalkCurr::Record()
{
    if (bHeading)
        return new LUMUndoCurrRef(pHeadingNode);
    return new LUMUndoCurrRef(pItem);
}

// The assignment tab depends on assessability here but is unconditional in the assignment pane's
// own table, where it must remain selectable. Headings get no gap or grid tab.
std::vector<DlgTaskCrossWalk::TabRow> DlgTaskItemCrossWalkCurr::TabRows() const
{
    if (bHeading)
        return {{TEXT("Assess Performance Element"), pmAssess, 1},
                {TEXT("Edit Performance Element"), pmEdit, 0},
                {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, 0},
                {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, 1}};
    return {{TEXT("Assess Meas. Criteria"), pmDefault, 1}, {TEXT("Edit Meas. Criteria"), pmEdit, 0},
            {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, 0},      {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, 1},
            {TEXT("Gap Cross-Walk"), pmCrossWalkGap, 2},        {TEXT("Grid Cross-Walk"), pmCrossWalkGrid, 3}};
}

// Assignments ---------------------------------------------------------------

DlgTaskItemCrossWalkAsgn::DlgTaskItemCrossWalkAsgn(DlgPaneMain pMain, bool bHeadingIn)
    : DlgTaskCrossWalk(pMain, bHeadingIn ? TEXT("DlgTaskHeadingCrossWalkAsgn") : TEXT("DlgTaskItemCrossWalkAsgn"),
                       bHeadingIn)
{
}

DlgTaskHeadingCrossWalkAsgn::DlgTaskHeadingCrossWalkAsgn(DlgPaneMain pMain) : DlgTaskItemCrossWalkAsgn(pMain, true)
{
}

void DlgTaskItemCrossWalkAsgn::Init(int& iRowAt, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                                    int iRows)
{
    const Layout r = {bHeading ? TEXT("Performance Element Description") : TEXT("Measurement Criteria Description"),
                      TEXT("Only List Cross-Walked Assignments"), 0, 3, 6};
    CrossWalkInit(iRowAt, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows, r);
}

LUMListView* DlgTaskItemCrossWalkAsgn::MakeList(int iWidth, int iHeight)
{
    return new CrossWalkAsgnList(iWidth, iHeight);
}

void DlgTaskItemCrossWalkAsgn::Columns()
{
    ColumnsOf(TEXT("Id"), 16, TEXT("Assignment"), 59, TEXT("Weight"));
}

// The same two tests as for curriculum elements, without a subject.
bool DlgTaskItemCrossWalkAsgn::RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask& rTask) const
{
    const LUMTRAKAsgnElem* e = rCourse.vAsgnElems[iElem];
    if (bOnlyList && e->AsgnRef(rTask.Id())->Value() == 0)
        return false;
    return filter.Match(e->IdAndDescription().c_str());
}

void DlgTaskItemCrossWalkAsgn::Fill()
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // The assignment list is built without a task function, so it must be given the task on each
    // fill, before rows arrive. The cast relies on MakeList of this class creating a
    // CrossWalkAsgnList.
    static_cast<CrossWalkAsgnList*>(pList)->TaskSet(pTask);
    filter.Parse();
    for (size_t i = 0; i < pCourse->vAsgnElems.size(); ++i)
        if (RowMatch(*pCourse, i, *pTask))
            pList->ItemAppend(static_cast<LPARAM>(i));
}

LUMUndo* DlgTaskItemCrossWalkAsgn::Record()
{
    if (bHeading)
        return new LUMUndoAsgnRef(pHeadingNode);
    return new LUMUndoAsgnRef(pItem);
}

std::vector<DlgTaskCrossWalk::TabRow> DlgTaskItemCrossWalkAsgn::TabRows() const
{
    if (bHeading)
        return {{TEXT("Assess Performance Element"), pmAssess, 1},
                {TEXT("Edit Performance Element"), pmEdit, 0},
                {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, 0},
                {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, 0}};
    return {{TEXT("Assess Meas. Criteria"), pmDefault, 1}, {TEXT("Edit Meas. Criteria"), pmEdit, 0},
            {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, 0},      {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, 0},
            {TEXT("Grid Cross-Walk"), pmCrossWalkGrid, 3}};
}

// Gap analysis --------------------------------------------------------------

DlgTaskItemCrossWalkGap::DlgTaskItemCrossWalkGap(DlgPaneMain pMain)
    : DlgTaskCrossWalk(pMain, TEXT("DlgTaskItemCrossWalkGap"), false)
{
}

void DlgTaskItemCrossWalkGap::Init(int& iRowAt, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                                   int iRows)
{
    // No caption for an only-linked box, in keeping with RowMatch, which does not look at
    // bOnlyList in this pane.
    const Layout r = {TEXT("Measurement Criteria Description"), nullptr, 0, 3, 5};
    CrossWalkInit(iRowAt, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows, r);
}

LUMListView* DlgTaskItemCrossWalkGap::MakeList(int iWidth, int iHeight)
{
    return new CrossWalkGapList(iWidth, iHeight, [this] { return pTask; });
}

void DlgTaskItemCrossWalkGap::Columns()
{
    ColumnsOf(TEXT("Id"), 16, TEXT("Gap"), 58, TEXT("Aligns"));
}

// The task is left unnamed because it plays no part: linked and unlinked gap elements are both
// listed. Id and description are joined by a blank, so key words can hit either.
bool DlgTaskItemCrossWalkGap::RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask&) const
{
    const LUMTRAKGapElem* e = rCourse.vGapElems[iElem];
    return filter.Match((e->IdString() + L" " + e->d.tDescription.Get()).c_str());
}

void DlgTaskItemCrossWalkGap::Fill()
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    filter.Parse();
    for (size_t i = 0; i < pCourse->vGapElems.size(); ++i)
        if (RowMatch(*pCourse, i, *pTask))
            pList->ItemAppend(static_cast<LPARAM>(i));
}

// No heading case is needed, as the constructor passes false for bHeading and NodeSet therefore
// fills pItem.
LUMUndo* DlgTaskItemCrossWalkGap::Record()
{
    return new LUMUndoGapRef(pItem);
}

std::vector<DlgTaskCrossWalk::TabRow> DlgTaskItemCrossWalkGap::TabRows() const
{
    return {{TEXT("Assess Meas. Criteria"), pmDefault, 1}, {TEXT("Edit Meas. Criteria"), pmEdit, 0},
            {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, 0},      {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, 0},
            {TEXT("Gap Cross-Walk"), pmCrossWalkGap, 0},        {TEXT("Grid Cross-Walk"), pmCrossWalkGrid, 3}};
}

// Mastery grid --------------------------------------------------------------

DlgTaskItemCrossWalkGrid::DlgTaskItemCrossWalkGrid(DlgPaneMain pMain)
    : DlgTaskCrossWalk(pMain, TEXT("DlgTaskItemCrossWalkGrid"), false)
{
}

void DlgTaskItemCrossWalkGrid::Init(int& iRowAt, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                                    int iRows)
{
    const Layout r = {TEXT("Measurement Criteria Description"), TEXT("Only List Cross-Walked Grid Items"), 0, 3, 6};
    CrossWalkInit(iRowAt, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows, r);
}

LUMListView* DlgTaskItemCrossWalkGrid::MakeList(int iWidth, int iHeight)
{
    // Reads the pane's task at the time of the call, so the list needs no new task on each fill.
    return new CrossWalkGridList(iWidth, iHeight, [this] { return pTask; });
}

void DlgTaskItemCrossWalkGrid::Columns()
{
    ColumnsOf(TEXT("Id"), 16, TEXT("Grid"), 59, TEXT("Aligns"));
}

// The reference test comes first, so with only linked rows wanted, an element whose value for this
// task is 0 is dropped whatever the key words say.
bool DlgTaskItemCrossWalkGrid::RowMatch(const LUMTRAKCourse& rCourse, size_t iElem, const LUMTRAKTask& rTask) const
{
    const LUMTRAKGridElem* e = rCourse.vGridElems[iElem];
    if (bOnlyList && e->GridRef(rTask.Id())->Value() == 0)
        return false;
    return filter.Match((e->IdString() + L" " + e->d.tDescription.Get()).c_str());
}

void DlgTaskItemCrossWalkGrid::Fill()
{
    // A course must be open: the result is used at once, whereas RebuildSubjects passes false and
    // copes with null.
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    filter.Parse();
    for (size_t i = 0; i < pCourse->vGridElems.size(); ++i)
        if (RowMatch(*pCourse, i, *pTask))
            pList->ItemAppend(static_cast<LPARAM>(i));
}

LUMUndo* DlgTaskItemCrossWalkGrid::Record()
{
    return new LUMUndoGridRef(pItem);
}

// The grid tab is unconditional here only; the other item panes show it when the grid is enabled.
std::vector<DlgTaskCrossWalk::TabRow> DlgTaskItemCrossWalkGrid::TabRows() const
{
    return {{TEXT("Assess Meas. Criteria"), pmDefault, 1}, {TEXT("Edit Meas. Criteria"), pmEdit, 0},
            {TEXT("Curr. Cross-Walk"), pmCrossWalkCurr, 0},      {TEXT("Asgn. Cross-Walk"), pmCrossWalkAsgn, 1},
            {TEXT("Gap Cross-Walk"), pmCrossWalkGap, 2},        {TEXT("Grid Cross-Walk"), pmCrossWalkGrid, 0}};
}
