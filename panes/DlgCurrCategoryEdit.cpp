/*
 * Shows one curriculum category, heading or item with its description, source id and modified
 * mark, and offers buttons to move it. One template serves all three levels, and LevelOf supplies
 * the texts and selection type that differ. Init builds the controls, Enable copies the element
 * into the buffers bound to them on each visit, and Invalid checks the description buffer.
 */
#include "panes/DlgCurrCategoryEdit.h"

#include <type_traits>

#include "framework/ui/QLXDlgDisplayOnly.h"
#include "nav/LUMNavCurr.h"
#include "shell/dlg/DlgLUMTRAK.h"
#include "shell/dlg/DlgLUMTRAKMove.h"

namespace {

// What differs between the levels: the field's tip, the message for a null node, the message for
// an empty description, and the selection type that Invalid compares.
struct CurrLevel {
    const TCHAR* pTip;
    const TCHAR* pMissing;
    const TCHAR* pRequired;
    SelectionType eType;
};

// The tables are function statics, so the returned reference stays valid for the whole run. A Node
// that is neither category nor heading gets the item texts.
template <class Node>
const CurrLevel& LevelOf()
{
    static const CurrLevel kCategory = {
        TEXT("Curriculum Category Description"), TEXT("pLUMNavCurrCategory==NULL"),
        TEXT("Curriculum Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
        selLUMNavCurrCategory};
    static const CurrLevel kHeading = {
        TEXT("Curriculum Heading Description"), TEXT("pLUMNavCurrHeading==NULL"),
        TEXT("Curriculum Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
        selLUMNavCurrHeading};
    static const CurrLevel kItem = {
        TEXT("Curriculum Item Description"), TEXT("pLUMNavCurrItem==NULL"),
        TEXT("Curriculum Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
        selLUMNavCurrItem};
    if constexpr (std::is_same_v<Node, LUMNavCurrCategory>)
        return kCategory;
    else if constexpr (std::is_same_v<Node, LUMNavCurrHeading>)
        return kHeading;
    else
        return kItem;
}

} // namespace

template <class Node>
DlgCurrEdit<Node>::DlgCurrEdit(DlgLUMTRAK* pMain, const TCHAR* pClassName) : DlgPaneFrame(pMain, pClassName)
{
}

template <class Node>
std::vector<TabControlItem::Spec> DlgCurrEdit<Node>::Tabs() const
{
    if constexpr (std::is_same_v<Node, LUMNavCurrCategory>)
        return {{TEXT("Edit Curriculum Category"), -1, true}};
    else if constexpr (std::is_same_v<Node, LUMNavCurrHeading>)
        return {{TEXT("Edit Curriculum Heading"), 1, true}, {TEXT("Cross-Walk Curriculum"), -1, false}};
    else
        return {{TEXT("Cross-Walk Curriculum"), -1, false}, {TEXT("Edit Curriculum Element"), 1, true}};
}

template <class Node>
void DlgCurrEdit<Node>::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                             int iRows)
{
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int W = iFieldChars;
    // More than 14 pane rows give the description 9 lines, otherwise 7; exactly 14 still gives 7.
    const int R = iRows > 14 ? 9 : 7;
    pDescription = Row(iRow, iColumn, R, TEXT("Description: "),
                       new QLXDlgStringDO(tDescription, 2049, W, R, LevelOf<Node>().pTip));
    // Narrowed to leave room for the Modified box on the same row. With W 60 the field is 47
    // characters wide and the box starts 49 characters and 4 units right of iColumn.
    pSourceId = new QLXDlgStringDO(tSourceId, 33, W - 13, 1);
    AddLabeled(iColumn, iRow, TEXT("Source-Id: "), pSourceId);
    pModified = Row(iRow, iColumn + CharsToDU(W - 11) + 4, 1, nullptr,
                    new QLXDlgCheckBoxDO(&bIsModified, TEXT("Modified"), TEXT("Original Text Has Been Modified")));
    pMoveUp = new DlgMoveUp();
    pMoveDown = new DlgMoveDown();
    Add(iColumn, iRow, pMoveUp);
    Add(iColumn + CharsToDU(12), iRow, pMoveDown);
    // Add does not advance iRow, so the row holding the two move buttons is stepped over by hand.
    iRow += RowsToDU(1) + iGap;
}

template <class Node>
void DlgCurrEdit<Node>::InitFieldsAfterShow()
{
    if (pModified != nullptr && pModified->LiveHandle() != nullptr)
        ::EnableWindow(pModified->LiveHandle(), FALSE);
    DlgPaneFrame::InitFieldsAfterShow();
}

template <class Node>
void DlgCurrEdit<Node>::Enable(bool bEnable, LUMNavPtr p)
{
    const QLXString tWhere = QLXString(Title()) + TEXT("::Enable()");
    // This check and the element check run before the branch, so hiding with a null node, or one
    // without an element, throws too.
    Node* pShown = p;
    if (pShown == nullptr)
        throw new QLXFatalError(tWhere.c_str(), LevelOf<Node>().pMissing);
    LUMTRAKCurrElem* pElem = pShown->CurrElem();
    if (pElem == nullptr)
        throw new QLXFatalError(tWhere.c_str(), TEXT("pCurr==NULL"));
    if (!bEnable) {
        // Nothing here can be changed: leaving writes nothing and pushes no record.
        pNode = nullptr;
        pShown->ItemUpdate();
        Hide();
        return;
    }
    // The buffers are filled before Show, so the pane comes up with this element's values and not
    // those of the previous visit.
    DlgTextIn(tDescription, pElem->d.tDescription);
    DlgTextIn(tSourceId, pElem->d.tSourceId);
    bIsModified = pElem->d.bIsModified != 0;
    pNode = pShown;
    pShown->MoveTest(pMoveUp, pMoveDown);
    Show(p);
    // Repeated after Show, so that the box ends up disabled on every visit and not just after the
    // first.
    if (pModified->LiveHandle() != nullptr)
        ::EnableWindow(pModified->LiveHandle(), FALSE);
}

// Returns true, after the message, only when a loaded pane of this level has an empty description.
// A null item, an item of another level or a pane not yet loaded passes. The test reads the pane's
// buffer, not the element.
template <class Node>
bool DlgCurrEdit<Node>::Invalid(LUMNavItem* pItem)
{
    if (pItem == nullptr || pItem->SelectionType() != LevelOf<Node>().eType || !bLoaded || tDescription[0] != 0)
        return false;
    Error(TEXT("%s"), LevelOf<Node>().pRequired);
    return true;
}

// The member bodies are in this source file, so each Node type needs its instantiation here; a
// further type without one would fail to link.
template class DlgCurrEdit<LUMNavCurrCategory>;
template class DlgCurrEdit<LUMNavCurrHeading>;
template class DlgCurrEdit<LUMNavCurrItem>;

DlgCurrCategoryEdit::DlgCurrCategoryEdit(DlgLUMTRAK* pMain) : DlgCurrEdit(pMain, TEXT("DlgCurrCategoryEdit")) {}

DlgCurrHeadingEdit::DlgCurrHeadingEdit(DlgLUMTRAK* pMain) : DlgCurrEdit(pMain, TEXT("DlgCurrHeadingEdit")) {}

DlgCurrItemEdit::DlgCurrItemEdit(DlgLUMTRAK* pMain) : DlgCurrEdit(pMain, TEXT("DlgCurrItemEdit")) {}
