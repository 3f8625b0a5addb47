/*
 * Shows and edits the value that one element holds for each listed task. A row's item data is an
 * index into the course's vTasks; the base class turns it into a task with TaskAt and leaves the
 * cell text, the row and write-protection tests and the editor to the derived list of each kind.
 * Those fetch the element through ElemNow, or pArtic for articulation, and look up its reference
 * by the task's id. The editor gets a pointer to that same reference and the undo slot of its
 * kind, so a commit changes the element directly.
 */
#include "lists/CurrRefTaskList.h"

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "lists/CurrRefList.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKAsgnElem.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "model/LUMTRAKGapElem.h"
#include "model/LUMTRAKRuleElem.h"
#include "nav/LUMNavCourse.h"

namespace {

// These two mark cells that can hold a value, "-" standing for 0. A cell that takes no value is
// left empty instead, so the two cases stay apart on screen.
const TCHAR kCellYes[] = TEXT("yes");
const TCHAR kCellNo[] = TEXT("-");

QLXString YesOr(uint32_t v) { return v != 0 ? kCellYes : kCellNo; }

// A level of 3 reads "yes(3)", and 0 reads "-".
QLXString LevelOr(uint32_t v)
{
    return v != 0 ? QLXStringFormat(32, TEXT("%s(%u)"), kCellYes, v) : QLXString(kCellNo);
}

} // namespace

RefTaskList::RefTaskList(int iWidth, int iHeight, const TCHAR* pClass) : LUMListView(iWidth, iHeight, pClass) {}

QLXString RefTaskList::Location(const TCHAR* pOperation) const
{
    return QLXStringFormat(256, TEXT("%s::%s()"), pListClass, pOperation);
}

// Returns null for an index outside vTasks, and the callers answer differently: DisplayFields
// leaves the row blank, Editable refuses, BoldRow says plain and TipFor throws.
LUMTRAKTask* RefTaskList::TaskAt(const LUMTRAKCourse& rCourse, LPARAM iData)
{
    if (iData < 0 || static_cast<size_t>(iData) >= rCourse.vTasks.size())
        return nullptr;
    return rCourse.vTasks[static_cast<size_t>(iData)];
}

TCHAR** RefTaskList::DisplayFields(TCHAR** ppText, LPARAM iData, int)
{
    // Both buffers must have room for 4096 characters. They are emptied first, so an index without
    // a task shows a blank row and not the text left from another one.
    ppText[0][0] = 0;
    ppText[1][0] = 0;
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const LUMTRAKTask* pTask = TaskAt(*pCourse, iData);
    if (pTask == nullptr)
        return ppText;
    // Stands before CellText because the derived versions use the element without a null test of
    // their own.
    ElemCheck(TEXT("DisplayFields"));
    QLXStrCopy(ppText[0], 4096, pTask->NumberAndDescription(pCourse->TaskNumbering()).c_str());
    QLXStrCopy(ppText[1], 4096, CellText(*pCourse, *pTask).c_str());
    return ppText;
}

// A click on a column header does nothing in these lists and leaves the order of the rows alone.
void RefTaskList::ClickColumn(NMLISTVIEW*, int) {}

bool RefTaskList::Editable(int, LPARAM iData)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const LUMTRAKTask* pTask = TaskAt(*pCourse, iData);
    if (pTask == nullptr || !RowEditable(*pCourse, *pTask))
        return false;
    ElemCheck(TEXT("Select"));
    // Either lock closes every row: the protection of this kind of cross-walk, or the read-only
    // state of the whole course.
    return !WriteProtected(*pCourse) && !pCourse->IsReadOnly();
}

QLXDlgListViewField* RefTaskList::EditorMake(int, LPARAM iData, const RECT& rCell)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const LUMTRAKTask* pTask = TaskAt(*pCourse, iData);
    return pTask != nullptr ? Editor(rCell, *pTask) : nullptr;
}

bool RefTaskList::BoldRow(LPARAM iData)
{
    // Asked with false, and the result tested for null: without a course the row is simply not
    // bold.
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(false);
    const LUMTRAKTask* pTask = pCourse != nullptr ? TaskAt(*pCourse, iData) : nullptr;
    return pTask != nullptr && pTask->IsHeading();
}

bool RefTaskList::TipFor(LPARAM iData, QLXString& rText)
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Tested apart from TaskAt, which returns null for both ends, so that each error gets its own
    // message.
    if (iData < 0)
        throw new QLXFatalError(Location(TEXT("ToolTipText")).c_str(), TEXT("iItem<0"));
    const LUMTRAKTask* pTask = TaskAt(*pCourse, iData);
    if (pTask == nullptr)
        throw new QLXFatalError(Location(TEXT("ToolTipText")).c_str(), TEXT("iItem>=pCourse->vTasks.size()"));
    rText = pTask->Description();
    return true;
}

// ---- curriculum

CurrRefTaskList::CurrRefTaskList(int iWidth, int iHeight, bool bForHeadingIn, ElemFn fElemIn)
    : RefTaskListOf(iWidth, iHeight, TEXT("CurrRefTaskList"), std::move(fElemIn), TEXT("pCurrElem==NULL")),
      bForHeading(bForHeadingIn)
{
}

QLXString CurrRefTaskList::CellText(const LUMTRAKCourse&, const LUMTRAKTask& rTask)
{
    // The category test is the same as in RowEditable, so the blank cells are just those that
    // cannot be edited. Keep the two in step.
    return rTask.IsNotCategory() ? YesOr(ElemNow()->CurrRef(rTask.Id())->Value()) : QLXString();
}

bool CurrRefTaskList::RowEditable(const LUMTRAKCourse&, const LUMTRAKTask& rTask)
{
    return rTask.IsNotCategory();
}

bool CurrRefTaskList::WriteProtected(const LUMTRAKCourse& rCourse)
{
    return rCourse.IsCurrCrossWalkWriteProtected();
}

QLXDlgListViewField* CurrRefTaskList::Editor(const RECT& rCell, const LUMTRAKTask& rTask)
{
    // The editor keeps this pointer until its Term, so the element and its reference must stay in
    // place while the cell is open. The slot must be the one the pane armed, or the wrong record
    // is flushed.
    return new CurrRefList(this, rCell, ElemNow()->CurrRef(rTask.Id()), DlgUndoSlot::Curr);
}

// ---- assignments

AsgnRefTaskList::AsgnRefTaskList(int iWidth, int iHeight, ElemFn fElemIn)
    : RefTaskListOf(iWidth, iHeight, TEXT("AsgnRefTaskList"), std::move(fElemIn), TEXT("pAsgnElem==NULL"))
{
}

QLXString AsgnRefTaskList::CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    if (!rTask.IsAssessable(rCourse))
        return QLXString();
    const LUMTRAKAsgnRef* p = ElemNow()->AsgnRef(rTask.Id());
    // A weight of 0 shows "-" and not a number, although the editor opens on it as "0.00".
    return p->Value() != 0 ? QLXString(p->ValueText()) : QLXString(kCellNo);
}

bool AsgnRefTaskList::RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    return rTask.IsAssessable(rCourse);
}

bool AsgnRefTaskList::WriteProtected(const LUMTRAKCourse& rCourse)
{
    return rCourse.IsAsgnCrossWalkWriteProtected();
}

QLXDlgListViewField* AsgnRefTaskList::Editor(const RECT& rCell, const LUMTRAKTask& rTask)
{
    return new AsgnRefList(this, rCell, ElemNow()->AsgnRef(rTask.Id()), DlgUndoSlot::Asgn);
}

// ---- rules

RuleRefTaskList::RuleRefTaskList(int iWidth, int iHeight, ElemFn fElemIn)
    : RefTaskListOf(iWidth, iHeight, TEXT("RuleRefTaskList"), std::move(fElemIn), TEXT("pRuleElem==NULL"))
{
}

QLXString RuleRefTaskList::CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    if (!rTask.IsAssessable(rCourse))
        return QLXString();
    const uint32_t v = ElemNow()->RuleRef(rTask.Id())->Value();
    // The stored number is in hundredths, so 275 is shown as "2.75".
    return v != 0 ? refedit::WeightText(v) : QLXString(kCellNo);
}

bool RuleRefTaskList::RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    return rTask.IsAssessable(rCourse);
}

bool RuleRefTaskList::WriteProtected(const LUMTRAKCourse& rCourse)
{
    // Rules follow the write protection of the assignment cross-walk, although their edits go to
    // an undo slot of their own.
    return rCourse.IsAsgnCrossWalkWriteProtected();
}

QLXDlgListViewField* RuleRefTaskList::Editor(const RECT& rCell, const LUMTRAKTask& rTask)
{
    return new RuleRefList(this, rCell, ElemNow()->RuleRef(rTask.Id()), DlgUndoSlot::Rule);
}

// ---- gap analysis

GapRefTaskList::GapRefTaskList(int iWidth, int iHeight, ElemFn fElemIn)
    : RefTaskListOf(iWidth, iHeight, TEXT("GapRefTaskList"), std::move(fElemIn), TEXT("pGapElem==NULL"))
{
}

QLXString GapRefTaskList::CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    // Using RowEditable itself keeps blank and locked cells the same set.
    if (!RowEditable(rCourse, rTask))
        return QLXString();
    return LevelOr(ElemNow()->GapRef(rTask.Id())->Value());
}

bool GapRefTaskList::RowEditable(const LUMTRAKCourse&, const LUMTRAKTask& rTask)
{
    // Depends on the element as well as the task: if the element has no children, every row is
    // blank and closed to editing.
    return !rTask.IsHeading() && !ElemNow()->NoChildren();
}

bool GapRefTaskList::WriteProtected(const LUMTRAKCourse&)
{
    // This kind has no protection test of its own, so only RowEditable and the course's read-only
    // state can keep a cell closed.
    return false;
}

QLXDlgListViewField* GapRefTaskList::Editor(const RECT& rCell, const LUMTRAKTask& rTask)
{
    return new GapRefList(this, rCell, ElemNow()->GapRef(rTask.Id()), DlgUndoSlot::Gap);
}

// ---- mastery grid

GridRefTaskList::GridRefTaskList(int iWidth, int iHeight, ElemFn fElemIn)
    : RefTaskListOf(iWidth, iHeight, TEXT("GridRefTaskList"), std::move(fElemIn), TEXT("pGridElem==NULL"))
{
}

QLXString GridRefTaskList::CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    if (!RowEditable(rCourse, rTask))
        return QLXString();
    return YesOr(ElemNow()->GridRef(rTask.Id())->Value());
}

bool GridRefTaskList::RowEditable(const LUMTRAKCourse&, const LUMTRAKTask& rTask)
{
    // The same rule as in the gap list: an element without children closes the whole list,
    // otherwise only heading tasks are closed.
    return !rTask.IsHeading() && !ElemNow()->NoChildren();
}

bool GridRefTaskList::WriteProtected(const LUMTRAKCourse& rCourse)
{
    // The grid does have a protection flag, unlike the gap list with its otherwise equal row rule.
    return rCourse.IsGridCrossWalkWriteProtected();
}

QLXDlgListViewField* GridRefTaskList::Editor(const RECT& rCell, const LUMTRAKTask& rTask)
{
    return new GridRefList(this, rCell, ElemNow()->GridRef(rTask.Id()), DlgUndoSlot::Grid);
}

// ---- articulation

ArticRefTaskList::ArticRefTaskList(int iWidth, int iHeight)
    : RefTaskListOf(iWidth, iHeight, TEXT("ArticRefTaskList"), nullptr, TEXT("pArticElemReferenced==NULL"))
{
    // The base constructor gets nullptr and the function is set here. It reads pArtic at each
    // call, so a change of element is seen at once. It also holds this, so a copy of the list
    // would still ask the original.
    fElem = [this] { return pArtic; };
}

QLXString ArticRefTaskList::CellText(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    if (!RowEditable(rCourse, rTask))
        return QLXString();
    return YesOr(pArtic->Assess(rTask.Id())->Value());
}

bool ArticRefTaskList::RowEditable(const LUMTRAKCourse& rCourse, const LUMTRAKTask& rTask)
{
    // Both tests must hold, where the curriculum list asks only for the first and the assignment
    // and rule lists only for the second.
    return rTask.IsNotCategory() && rTask.IsAssessable(rCourse);
}

bool ArticRefTaskList::WriteProtected(const LUMTRAKCourse&)
{
    // As in the gap list, only the row test and the course's read-only state can close a cell.
    return false;
}

QLXDlgListViewField* ArticRefTaskList::Editor(const RECT& rCell, const LUMTRAKTask& rTask)
{
    // The check box opens on the task's Assess value and writes back 1 or 0, flushing the Artic
    // slot if that is a change.
    return new ArticRefList(this, rCell, pArtic->Assess(rTask.Id()), DlgUndoSlot::Artic);
}
