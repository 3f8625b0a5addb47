/*
 * Lets the user edit an existing assignment element or enter a new one. Both panes work on a
 * DlgAsgnItemFields buffer that the controls are built on: From() fills it from the record's data,
 * FieldsStore() brings the controls into it, and To() writes it back into a data image. The Edit
 * pane is bound to a node by Enable(true) and saves on Enable(false), with an undo step if
 * something changed. The New pane checks its input in Validate() and then offers its image to the
 * add button's click.
 */
#include "panes/DlgAsgnItem.h"

#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgDate.h"
#include "framework/ui/QLXDlgDisplayOnly.h"
#include "framework/ui/QLXDlgNumber.h"
#include "framework/ui/QLXDlgULongSpin.h"
#include "framework/ui/QLXLogErr.h"
#include "model/LUMTRAKCourse.h"
#include "nav/LUMTRAKPlugInHost.h"
#include "nav/LUMNavAsgn.h"
#include "nav/LUMNavCourse.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneUnbind.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoEdit.h"

// Converts the stored form into what the controls use: the date value becomes a QLXDate and the
// integer flags become bool.
void DlgAsgnItemFields::From(const LUMTRAKAsgnElem::Data& d) noexcept
{
    DlgTextIn(tId, d.tId);
    DlgTextIn(tDescription, d.tDescription);
    DlgTextIn(tCategory, d.tCategory);
    DlgTextIn(tSummarizeTitle, d.tSummarizeTitle);
    dtDueDate = QLXDate::FromValue(d.dtDueDate);
    uOrder = d.uOrder;
    uRefCount = d.uRefCount;
    uRefCountExp = d.uRefCountExp;
    bTruncated = d.bTruncated != 0;
    bSummarize = d.bSummarize != 0;
}

// Writes just the values the panes know. Other members of d, such as bManual and bIsModified, keep
// what they held, so the caller must start from a complete image.
void DlgAsgnItemFields::To(LUMTRAKAsgnElem::Data& d) const noexcept
{
    DlgTextOut(d.tId, tId);
    DlgTextOut(d.tDescription, tDescription);
    DlgTextOut(d.tCategory, tCategory);
    DlgTextOut(d.tSummarizeTitle, tSummarizeTitle);
    d.dtDueDate = dtDueDate.Value();
    d.uOrder = uOrder;
    d.uRefCount = uRefCount;
    d.uRefCountExp = uRefCountExp;
    d.bTruncated = bTruncated ? 1 : 0;
    d.bSummarize = bSummarize ? 1 : 0;
}

namespace {

// Height of the description control, taken from the rows available: 15 or more give 9 - 2 = 7
// rows, 14 or fewer give 7 - 2 = 5.
int AsgnDescriptionRows(int iRows)
{
    return (iRows > 14 ? 9 : 7) - 2;
}

// Compares the length before and after trimming a copy. " A1" shrinks from 3 to 2 and is reported;
// a text of nothing but blanks is reported too, while an empty one is not.
bool HasOuterBlanks(const TCHAR* p)
{
    QLXString t = p;
    QLXStr::Trim(t);
    return t.size() < _tcslen(p);
}

// An assignment element of the course with this id (any case) other than pOwn.
bool DuplicateId(const TCHAR* pId, const LUMTRAKAsgnElem* pOwn)
{
    // Elements are told apart by address, not by id, so the Edit pane can pass its own record to
    // be skipped. The New pane passes null and is compared with all of them: "hw1" clashes with an
    // existing "HW1".
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    const std::wstring w = QLXStringToW(pId);
    for (const LUMTRAKAsgnElem* p : pCourse->vAsgnElems)
        if (p != pOwn && _wcsicmp(p->d.tId.Get().c_str(), w.c_str()) == 0)
            return true;
    return false;
}

// The four rows the editable layout and the New pane share.
// fRow places a labelled control of so many rows and moves on.
template <class RowFn>
std::vector<QLXDlgItem*> EditableRows(RowFn fRow, int iFieldChars, int iRows, DlgAsgnItemFields& f)
{
    // The same height goes to the row and to the control in it, so that the rows below start clear
    // of the description.
    const int R = AsgnDescriptionRows(iRows);
    // The calls run from top to bottom of the layout, because fRow moves on after each control.
    QLXDlgItem* pId = fRow(1, TEXT("Id: "), new QLXDlgString(f.tId, 33, iFieldChars, 1, TEXT("Assignment Id")));
    QLXDlgItem* pDescription = fRow(R, TEXT("Description: "), new QLXDlgString(f.tDescription, 2049, iFieldChars, R,
                                                                               TEXT("Assignment Item Description")));
    QLXDlgItem* pDue =
        fRow(1, TEXT("Due Date: "), new QLXDlgDate(&f.dtDueDate, false, true, false, TEXT("Assignment Due Date")));
    QLXDlgItem* pCategory =
        fRow(1, TEXT("Category: "), new QLXDlgString(f.tCategory, 49, iFieldChars, 1, TEXT("Assignment Cateory")));
    // The callers pick controls by position: 0 is the id and 1 the description.
    return {pId, pDescription, pDue, pCategory};
}

} // namespace

// Edit pane ----------------------------------------------------------------

DlgAsgnItemEdit::DlgAsgnItemEdit(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgAsgnItemEdit")) {}

std::vector<TabControlItem::Spec> DlgAsgnItemEdit::Tabs() const
{
    return {{TEXT("Cross-Walk Assignment"), pmDefault, false},
            {TEXT("Edit Assignment Element"), pmEdit, true},
            {TEXT("Grade Students"), pmGrade, false}};
}

// Builds one of two layouts. Without the plug-in flag the four editable rows are used; with it the
// pane shows more values, all for display.
void DlgAsgnItemEdit::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    // Read once and kept, so that the layout and the later decisions about saving and checking
    // agree for the life of the pane.
    bPlugIn = lumtrak7FlagBit3();
    if (!bPlugIn) {
        vControls = EditableRows([&](int n, const TCHAR* pLabel, QLXDlgItem* p) { return Row(iRow, iColumn, n, pLabel, p); },
                                 iFieldChars, iRows, fields);
        pId = vControls[0];
        pDescription = vControls[1];
        FocusItemSet(pId);
        return;
    }
    const int R = AsgnDescriptionRows(iRows);
    const int S = iFieldChars;
    pId = Row(iRow, iColumn, 1, TEXT("Id: "), new QLXDlgStringDO(fields.tId, 33, 32, 1, TEXT("Assignment Id")));
    pDescription = Row(iRow, iColumn, R, TEXT("Description: "),
                       new QLXDlgStringDO(fields.tDescription, 2049, S, R, TEXT("Assignment Item Description")));
    QLXDlgItem* pDue = Row(iRow, iColumn, 1, TEXT("Due Date: "),
                           new QLXDlgDateDO(&fields.dtDueDate, false, true, false, TEXT("Assignment Due Date")));
    QLXDlgItem* pOrder = Row(iRow, iColumn, 1, TEXT("Order: "), new QLXDlgULongSpin(&fields.uOrder, 8));
    // "Expected" goes to the right of "Ref Count" on the same line. It is placed first because
    // Row() moves iRow on once it has placed its control.
    QLXDlgItem* pExpected = new QLXDlgULongSpin(&fields.uRefCountExp, 8);
    AddLabeled(iColumn + CharsToDU(18) + 4, iRow, TEXT("Expected: "), pExpected);
    QLXDlgItem* pRefCount = Row(iRow, iColumn, 1, TEXT("Ref Count: "), new QLXDlgULongSpin(&fields.uRefCount, 8));
    QLXDlgItem* pCategory =
        Row(iRow, iColumn, 1, TEXT("Category: "), new QLXDlgStringDO(fields.tCategory, 49, 48, 1, TEXT("Assignment Category")));
    QLXDlgItem* pTruncated = Row(iRow, iColumn, 1, nullptr, new QLXDlgCheckBoxDO(&fields.bTruncated, TEXT("Truncated Id")));
    // Shares the line of the "Summarize" box in the same way, so it too is added before Row()
    // advances. It starts 20 characters in and is 21 shorter than a full field: with iFieldChars
    // at 60 it is 39 wide.
    QLXDlgItem* pTitle = new QLXDlgStringDO(fields.tSummarizeTitle, 49, S - 21, 1, TEXT("Summarize Title"));
    Add(iColumn + CharsToDU(20) + 4, iRow, pTitle);
    QLXDlgItem* pSummarize = Row(iRow, iColumn, 1, nullptr, new QLXDlgCheckBoxDO(&fields.bSummarize, TEXT("Summarize")));
    vControls = {pId, pDescription, pDue, pOrder, pRefCount, pExpected, pCategory, pTruncated, pSummarize, pTitle};
}

void DlgAsgnItemEdit::InitFieldsAfterShow()
{
    DlgPaneFrame::InitFieldsAfterShow();
    // The spin controls of the plug-in layout are of the ordinary editable type, so the whole list
    // is set to not editable here, after the base class has done its part.
    if (bPlugIn)
        EditableSet(vControls, false);
}

// Binds the pane to an item and shows it, or saves the item and puts the pane away. Calls have to
// come in pairs for the same node; binding a second node while one is held is a fatal error.
void DlgAsgnItemEdit::Enable(bool bEnable, LUMNavPtr p)
{
    static const TCHAR kLocation[] = TEXT("DlgAsgnItemEdit::Enable()");
    LUMNavAsgnItem* pItem = p;
    if (bEnable && pNode != nullptr)
        throw new QLXFatalError(kLocation, TEXT("this->pLUMNavAsgnItem!=NULL"));
    if (pItem == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pLUMNavAsgnItem==NULL"));
    LUMTRAKAsgnElem* pAsgn = pItem->AsgnElem();
    if (pAsgn == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pAsgn==NULL"));
    if (bEnable) {
        // The whole record is copied, which carries the members without a control unchanged
        // through the edit and back.
        sData = pAsgn->d;
        fields.From(sData);
        pNode = pItem;
        // The guard holds pNode and bLoaded until Keep() is reached, which happens only after
        // Show() and EditableSet() have returned without throwing.
        DlgPaneUnbind<LUMNavAsgnItem> hold(pNode, bLoaded);
        Show(p);
        // A course opened read-only shows its items display-only.
        if (!bPlugIn)
            EditableSet(vControls, !DlgCommandState::CurrentCourseReadOnly());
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
        throw new QLXFatalError(kLocation, TEXT("this->pLUMNavAsgnItem!=pLUMNavAsgnItem"));
    // The same guard without a Keep(), so the pane is let go on each way out below, the early
    // return and an exception included.
    DlgPaneUnbind<LUMNavAsgnItem> unbind(pNode, bLoaded);
    // With nothing loaded, or in a display-only state, the controls hold no edit to save, so the
    // record is left untouched and just the tree item is refreshed.
    if (!bLoaded || bPlugIn || DlgCommandState::CurrentCourseReadOnly()) {
        Hide();
        pItem->ItemUpdate();
        return;
    }
    FieldsStore();
    fields.To(sData);
    // Compared while the record still has its old values. The undo record has to be made here as
    // well, before the assignment below replaces them.
    if (Changed(sData, pAsgn->d)) {
        // The record keeps the values before the edit.
        UndoSink()->UndoPush(new LUMUndoEdit(pItem));
        // Set after the comparison and only for a real change, so visiting an item without editing
        // it does not mark it.
        sData.bIsModified = 1;
    }
    pAsgn->d = sData;
    // Comes after the assignment, so that the tree item is refreshed from the new values.
    pItem->ItemUpdate();
    Hide();
}

// Compares the values the pane can change, and bManual. Texts are compared byte by byte over their
// full fixed size, so a change of letter case alone, "hw1" to "HW1", counts as an edit.
// bIsModified is left out.
bool DlgAsgnItemEdit::Changed(const LUMTRAKAsgnElem::Data& a, const LUMTRAKAsgnElem::Data& b) noexcept
{
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return !same(a.tId, b.tId) || !same(a.tDescription, b.tDescription) || !same(a.tCategory, b.tCategory) ||
           a.dtDueDate != b.dtDueDate || a.uOrder != b.uOrder || a.uRefCount != b.uRefCount ||
           a.uRefCountExp != b.uRefCountExp || a.bTruncated != b.bTruncated || a.bSummarize != b.bSummarize ||
           !same(a.tSummarizeTitle, b.tSummarizeTitle) || a.bManual != b.bManual;
}

// Hands back the previous setting, so a caller can change it for a while and restore it
// afterwards.
bool DlgAsgnItemEdit::ErrorType(bool bValue)
{
    const bool bOld = bErrorType;
    bErrorType = bValue;
    return bOld;
}

// Logs the problem and returns the current error setting. While that is false, problems are listed
// but Invalid() still answers false.
bool DlgAsgnItemEdit::Report(const TCHAR* pFormat, const TCHAR* pArgument)
{
    QLXLogErr(pFormat, pArgument);
    return bErrorType;
}

// Checks the bound item's input and stops at the first problem. It answers false at once where no
// editing is possible: another kind of node, nothing bound or loaded, the plug-in layout or a
// read-only course.
bool DlgAsgnItemEdit::Invalid(LUMNavItem* pItem)
{
    if (pItem == nullptr || pItem->SelectionType() != selLUMNavAsgnItem || pNode == nullptr || !bLoaded ||
        bPlugIn || DlgCommandState::CurrentCourseReadOnly())
        return false;
    FieldsStore();
    const LUMTRAKAsgnElem* pOwn = pNode->AsgnElem();
    // An emptied id or description is put back from the record and reloaded into the controls,
    // besides being reported. The faults further down leave the user's text in place.
    if (fields.tId[0] == 0) {
        DlgTextIn(fields.tId, pOwn->d.tId);
        FieldsLoad();
        return Report(TEXT("Assignment Id Required,\nTo Delete Assignment, Use the Delete Button"));
    }
    if (fields.tDescription[0] == 0) {
        DlgTextIn(fields.tDescription, pOwn->d.tDescription);
        FieldsLoad();
        return Report(TEXT("Assignment Description Required,\nTo Delete Assignment, Use the Delete Button"));
    }
    // Trimmed in a copy, so a title of blanks counts as missing while the field keeps what was
    // typed.
    QLXString tTitle = fields.tSummarizeTitle;
    QLXStr::Trim(tTitle);
    if (HasOuterBlanks(fields.tId))
        return Report(TEXT("Assignment Id Contains Leading or Trailing White Space: '%s'"), fields.tId);
    if (fields.dtDueDate.IsEmpty())
        return Report(TEXT("Assignment Due Date Required"));
    // The box and the title go together: a summarized assignment needs a title, and a title
    // without the box is a problem as well.
    if (fields.bSummarize && tTitle.empty())
        return Report(TEXT("Summarization Title Required to Summarize Assignments"));
    if (!fields.bSummarize && !tTitle.empty())
        return Report(TEXT("Summarization Title Specified for Non-Summarized Assignments"));
    // The item's own record is passed to be skipped, as otherwise its unchanged id would always be
    // found as a duplicate.
    if (DuplicateId(fields.tId, pOwn))
        return Report(TEXT("Duplicate Assignment Id: %s"), fields.tId);
    return false;
}

// New pane -----------------------------------------------------------------

DlgAsgnItemNew::DlgAsgnItemNew(DlgPaneMain pMain) : DlgPaneFrame(pMain, TEXT("DlgAsgnItemNew"))
{
    // A new assignment starts as due today, so the check for a missing date fails only if the user
    // empties the field.
    fields.dtDueDate = QLXDate::Today();
    sData.bManual = 1;
}

std::vector<TabControlItem::Spec> DlgAsgnItemNew::Tabs() const
{
    return {{TEXT("New Assignment Element"), pmDefault, true}};
}

void DlgAsgnItemNew::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars, int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const std::vector<QLXDlgItem*> v = EditableRows(
        [&](int n, const TCHAR* pLabel, QLXDlgItem* p) { return Row(iRow, iColumn, n, pLabel, p); }, iFieldChars, iRows,
        fields);
    // The positions match the order in which EditableRows() returns its controls. The id also
    // takes the focus.
    pId = FocusItemSet(v[0]);
    pDescription = v[1];
    pAdd = Row(iRow, iColumn, 1, nullptr, new AsgnItemNewAdd(this));
}

void DlgAsgnItemNew::Enable(bool bEnable, LUMNavPtr p)
{
    // Stored on disabling too, so AddPlaceholder() keeps answering with the node of the last call.
    pPlaceholder = p;
    ShowPlaceholder(bEnable, p);
    if (bEnable)
        DlgAddButtonEnable(pAdd);
}

// Relies on the controls having been stored beforehand, which the add sequence does. The reference
// is to the pane's own image, where the sequence also sets the level flags.
LUMTRAKAsgnElem::Data& DlgAsgnItemNew::AddRecord()
{
    fields.To(sData);
    sData.bManual = 1;
    return sData;
}

LUMNavItem* DlgAsgnItemNew::AddPlaceholder() const
{
    return pPlaceholder;
}

const LUMTRAKAsgnElem::Data& DlgAsgnItemNew::Data()
{
    fields.To(sData);
    sData.bManual = 1;
    return sData;
}

// Returns true to stop the add. With id and description both empty it does so silently, as the
// pane has not been filled in; if one of them is given, the first problem found is shown.
bool DlgAsgnItemNew::Validate()
{
    FieldsStore();
    if (fields.tId[0] == 0 && fields.tDescription[0] == 0)
        return true;
    const TCHAR* pMessage = nullptr;
    if (fields.tId[0] == 0)
        pMessage = TEXT("Assignment Id Required");
    else if (fields.tDescription[0] == 0)
        pMessage = TEXT("Assignment Description Required");
    else if (HasOuterBlanks(fields.tId))
        pMessage = TEXT("Assignment Id Contains Leading or Trailing White Space: '%s'");
    else if (fields.dtDueDate.IsEmpty())
        pMessage = TEXT("Assignment Due Date Required");
    else if (DuplicateId(fields.tId, nullptr))
        pMessage = TEXT("Duplicate Assignment Id: %s");
    if (pMessage == nullptr)
        return false;
    // The id is passed along with each message; those without a placeholder for it make no use of
    // it.
    Error(pMessage, fields.tId);
    return true;
}

// Empties the id and the description only. Due date and category stay as entered, which helps when
// several similar assignments are added in a row.
void DlgAsgnItemNew::Clear()
{
    std::memset(fields.tId, 0, sizeof(fields.tId));
    std::memset(fields.tDescription, 0, sizeof(fields.tDescription));
}
