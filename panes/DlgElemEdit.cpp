/*
 * Runs the edit panes of four trees at three levels through one template, with wording and tabs
 * taken from a constant table per node type. Enabling copies the element's data into sData,
 * spreads it to the control buffers and binds the node. Disabling gathers the buffers back into
 * sData, compares it with the element, pushes an undo record if the two differ, and writes the
 * whole copy back. pNode and bLoaded tell whether a visit is open, and a scoped DlgPaneUnbind
 * looks after them across steps that may throw. Item panes throw when these calls come out of
 * order, where category and heading panes load over the old node or let go of it.
 */
#include "panes/DlgElemEdit.h"

#include <cwchar>
#include <type_traits>

#include "framework/ui/QLXDlgDisplayOnly.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCurr.h"
#include "nav/LUMNavGap.h"
#include "panes/DlgArticEdit.h"
#include "panes/DlgCurrCategoryEdit.h"
#include "panes/DlgGapGridEdit.h"
#include "panes/DlgPaneControls.h"
#include "panes/DlgPaneUnbind.h"
#include "shell/mainwindow/DlgCommandState.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "shell/mainwindow/DlgLUMTRAKMove.h"
#include "undo/LUMUndoEdit.h"

namespace {

// What one level of one tree shows and says.
struct ElemEditKind {
    // Invalid compares this with the type of the node it is asked about, so that a pane speaks up
    // only for its own level.
    SelectionType eType;
    const TCHAR* pTip;
    // Reported by Invalid when the description is empty.
    const TCHAR* pRequired;
    // The consistency checks' texts.
    const TCHAR* pNoNode;
    const TCHAR* pNoRecord;
    const TCHAR* pStillBound; // items only
    const TCHAR* pOtherNode;  // items only
    // Gap and grid items: the mastery row's tool tip; null without the row.
    const TCHAR* pMasteryTip;
    // The own tab, and the item's or heading's tab of its other pane.
    const TCHAR* pOwnTab;
    // pmEdit where the node also has a cross-walk tab, which then takes pmDefault; pmDefault where
    // this is the only tab.
    int iOwnValue;
    const TCHAR* pOtherTab;
    // Matters only when there is a second tab. Of those kinds the curriculum heading alone puts
    // its own tab first.
    bool bOwnFirst;
};

// Has no general body, so a node type without a specialization fails to build instead of showing
// another level's texts.
template <class Node>
const ElemEditKind& ElemEditKindOf();

// The arguments fill ElemEditKind by position, so a field added in the middle of the struct shifts
// the values of each use below. The argument list is variadic because the initializer itself
// contains commas.
#define ELEM_EDIT_KIND(node, ...) \
    template <> \
    const ElemEditKind& ElemEditKindOf<node>() \
    { \
        static const ElemEditKind k = {__VA_ARGS__}; \
        return k; \
    }

ELEM_EDIT_KIND(LUMNavCurrCategory, selLUMNavCurrCategory, TEXT("Curriculum Category Description"),
               TEXT("Curriculum Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
               TEXT("pLUMNavCurrCategory==NULL"), TEXT("pCurr==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Curriculum Category"), pmDefault, nullptr, true)
ELEM_EDIT_KIND(LUMNavCurrHeading, selLUMNavCurrHeading, TEXT("Curriculum Heading Description"),
               TEXT("Curriculum Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
               TEXT("pLUMNavCurrHeading==NULL"), TEXT("pCurr==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Curriculum Heading"), pmEdit, TEXT("Cross-Walk Curriculum"), true)
ELEM_EDIT_KIND(LUMNavCurrItem, selLUMNavCurrItem, TEXT("Curriculum Item Description"),
               TEXT("Curriculum Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
               TEXT("pLUMNavCurrItem==NULL"), TEXT("pCurr==NULL"), TEXT("this->pLUMNavCurrItem!=NULL"),
               TEXT("this->pLUMNavCurrItem!=pLUMNavCurrItem"), nullptr, TEXT("Edit Curriculum Element"), pmEdit,
               TEXT("Cross-Walk Curriculum"), false)
ELEM_EDIT_KIND(LUMNavGapCategory, selLUMNavGapCategory, TEXT("Gap Analysis Category Description"),
               TEXT("Gap Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
               TEXT("pLUMNavGapCategory==NULL"), TEXT("pGap==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Gap Analysis Category"), pmDefault, nullptr, true)
ELEM_EDIT_KIND(LUMNavGapHeading, selLUMNavGapHeading, TEXT("Gap Analysis Heading Description"),
               TEXT("Gap Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
               TEXT("pLUMNavGapHeading==NULL"), TEXT("pGap==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Gap Analysis Heading"), pmDefault, nullptr, true)
ELEM_EDIT_KIND(LUMNavGapItem, selLUMNavGapItem, TEXT("Gap Analysis Item Description"),
               TEXT("Gap Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
               TEXT("pLUMNavGapItem==NULL"), TEXT("pGap==NULL"), TEXT("this->pLUMNavGapItem!=NULL"),
               TEXT("this->pLUMNavGapItem!=pLUMNavGapItem"), TEXT("Gap Mastery Level"),
               TEXT("Edit Gap Analysis Element"), pmEdit, TEXT("Cross-Walk Gap Analysis"), false)
ELEM_EDIT_KIND(LUMNavGridCategory, selLUMNavGridCategory, TEXT("Grid Category Description"),
               TEXT("Grid Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
               TEXT("pLUMNavGridCategory==NULL"), TEXT("pGrid==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Grid Category"), pmDefault, nullptr, true)
ELEM_EDIT_KIND(LUMNavGridHeading, selLUMNavGridHeading, TEXT("Grid Heading Description"),
               TEXT("Grid Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
               TEXT("pLUMNavGridHeading==NULL"), TEXT("pGrid==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Grid Heading"), pmDefault, nullptr, true)
ELEM_EDIT_KIND(LUMNavGridItem, selLUMNavGridItem, TEXT("Grid Item Description"),
               TEXT("Grid Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
               TEXT("pLUMNavGridItem==NULL"), TEXT("pGrid==NULL"), TEXT("this->pLUMNavGridItem!=NULL"),
               TEXT("this->pLUMNavGridItem!=pLUMNavGridItem"), TEXT("Grid Mastery Level"), TEXT("Edit Grid Element"),
               pmEdit, TEXT("Cross-Walk Grid"), false)
ELEM_EDIT_KIND(LUMNavArticCategory, selLUMNavArticCategory, TEXT("Articulation Category Description"),
               TEXT("Articiculum Element Category Description Required,\nTo Delete Category, Use the Delete Button"),
               TEXT("pLUMNavArticCategory==NULL"), TEXT("pArtic==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Articulation Category"), pmDefault, nullptr, true)
ELEM_EDIT_KIND(LUMNavArticHeading, selLUMNavArticHeading, TEXT("Articulation Heading Description"),
               TEXT("Articiculum Element Heading Description Required,\nTo Delete Heading, Use the Delete Button"),
               TEXT("pLUMNavArticHeading==NULL"), TEXT("pArtic==NULL"), nullptr, nullptr, nullptr,
               TEXT("Edit Articulation Heading"), pmEdit, TEXT("Cross-Walk Articulation"), false)
ELEM_EDIT_KIND(LUMNavArticItem, selLUMNavArticItem, TEXT("Articulation Item Description"),
               TEXT("Articiculum Element Item Description Required,\nTo Delete Item, Use the Delete Button"),
               TEXT("pLUMNavArticItem==NULL"), TEXT("pArtic==NULL"), TEXT("this->pLUMNavArticItem!=NULL"),
               TEXT("this->pLUMNavArticItem!=pLUMNavArticItem"), nullptr, TEXT("Edit Articulation Item"), pmEdit,
               TEXT("Cross-Walk Articulation"), false)

#undef ELEM_EDIT_KIND

template <class Node>
constexpr bool kElemEditItem = std::is_same_v<Node, LUMNavCurrItem> || std::is_same_v<Node, LUMNavGapItem> ||
                               std::is_same_v<Node, LUMNavGridItem> || std::is_same_v<Node, LUMNavArticItem>;

// The pane's text against the record's: the same characters up to the end.
template <size_t N>
bool ElemEditSameText(const TCHAR (&t)[N + 1], const LUMTRAKWText<N>& r) noexcept
{
    // N is deduced from the record, and the pane's buffer is one longer for the terminator: 2049
    // for a description of 2048. Characters behind the first common zero are not looked at, so
    // leftovers there do not count as a difference.
    for (size_t i = 0; i < N; i++) {
        if (t[i] != r.At(i))
            return false;
        if (t[i] == 0)
            return true;
    }
    // All N characters agree. A record text that fills its field has no zero among them, so the
    // loop runs out instead of stopping at a terminator.
    return true;
}

// The same rule for two record texts. Changed relies on it, because a plain memory comparison
// would also report bytes that differ only behind the terminator.
template <size_t N>
bool ElemEditSameText(const LUMTRAKWText<N>& a, const LUMTRAKWText<N>& b) noexcept
{
    for (size_t i = 0; i < N; i++) {
        if (a.At(i) != b.At(i))
            return false;
        if (a.At(i) == 0)
            return true;
    }
    return true;
}

} // namespace

template <class Node, class Elem>
DlgElemEdit<Node, Elem>::DlgElemEdit(DlgPaneMain pMain, const TCHAR* pClassName) : DlgPaneFrame(pMain, pClassName)
{
}

template <class Node, class Elem>
std::vector<TabControlItem::Spec> DlgElemEdit<Node, Elem>::Tabs() const
{
    const ElemEditKind& k = ElemEditKindOf<Node>();
    const TabControlItem::Spec own = {k.pOwnTab, k.iOwnValue, true};
    // A kind without a cross-walk tab ends here, so bOwnFirst is not consulted for it.
    if (k.pOtherTab == nullptr)
        return {own};
    const TabControlItem::Spec other = {k.pOtherTab, pmDefault, false};
    if (k.bOwnFirst)
        return {own, other};
    return {other, own};
}

template <class Node, class Elem>
void DlgElemEdit<Node, Elem>::Init(int& iRow, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                                   int iRows)
{
    const ElemEditKind& k = ElemEditKindOf<Node>();
    FrameInit(iRow, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows);
    const int W = iFieldChars;
    // Items with a mastery row give their description two rows of it.
    const int R = DlgDescriptionRows(iRows) - (k.pMasteryTip != nullptr ? 2 : 0);
    // The 2049 here and the 33 below are the sizes of the member arrays, terminator included, and
    // have to change together with them.
    pDescription = Row(iRow, iColumn, R, TEXT("Description: "), new QLXDlgStringDO(tDescription, 2049, W, R, k.pTip));
    if (k.pMasteryTip != nullptr)
        pMastery = Row(iRow, iColumn, 1, TEXT("Mastery: "), 
                       new DlgLevelField<QLXDlgULong, ULONG>(&uMastery, k.pMasteryTip, k.pMasteryTip));
    // The source id and the Modified box share a line, so their widths belong together. With
    // iFieldChars at 80 the field is 67 characters wide and the box starts at 69 characters plus 4
    // units, just clear of it.
    pSourceId = new QLXDlgStringDO(tSourceId, 33, W - 13, 1);
    AddLabeled(iColumn, iRow, TEXT("Source-Id: "), pSourceId);
    pModified = Row(iRow, iColumn + CharsToDU(W - 11) + 4, 1, nullptr,
                    new QLXDlgCheckBoxDO(&bIsModified, TEXT("Modified"), TEXT("Original Text Has Been Modified")));
    pMoveUp = new DlgMoveUp();
    pMoveDown = new DlgMoveDown();
    // Both buttons stand on one line, so iRow is moved on once by hand after the second.
    Add(iColumn, iRow, pMoveUp);
    Add(iColumn + CharsToDU(10) + 4, iRow, pMoveDown);
    iRow += RowsToDU(1) + iGap;
    if constexpr (std::is_same_v<Node, LUMNavArticCategory>) {
        pMatch = new DlgArticCategoryEditMatch(this);
        Row(iRow, iColumn, 1, nullptr, pMatch);
    }
}

template <class Node, class Elem>
void DlgElemEdit<Node, Elem>::InitFieldsAfterShow()
{
    // The box reports a state and takes no input, so its window is disabled, which needs a live
    // handle. Enable repeats this on each visit.
    if (pModified != nullptr && pModified->LiveHandle() != nullptr)
        ::EnableWindow(pModified->LiveHandle(), FALSE);
    DlgPaneFrame::InitFieldsAfterShow();
}

template <class Node, class Elem>
void DlgElemEdit<Node, Elem>::FieldsIn() noexcept
{
    // Reads only sData, so the element has to be copied there first.
    DlgTextIn(tDescription, sData.tDescription);
    DlgTextIn(tSourceId, sData.tSourceId);
    bIsModified = sData.bIsModified != 0;
    // The requires expression tests at compile time whether the record type has a mastery level,
    // so the same body compiles for records without one.
    if constexpr (requires(Data& d) { d.iMasteryLevel; })
        uMastery = sData.iMasteryLevel;
}

// The source id and the Modified flag are not taken back from their buffers; sData still holds
// them as Enable copied them.
template <class Node, class Elem>
void DlgElemEdit<Node, Elem>::FieldsOut() noexcept
{
    // A text left as it was keeps the record's bytes.
    if (!ElemEditSameText(tDescription, sData.tDescription))
        DlgTextOut(sData.tDescription, tDescription);
    if constexpr (requires(Data& d) { d.iMasteryLevel; }) {
        // A record type can have a level while the pane has no mastery row, as for gap and grid
        // headings. The level loaded with the record then stays untouched.
        if (pMastery != nullptr)
            sData.iMasteryLevel = static_cast<uint32_t>(uMastery);
    }
}

template <class Node, class Elem>
bool DlgElemEdit<Node, Elem>::Changed(const Data& a, const Data& b) noexcept
{
    if (!ElemEditSameText(a.tDescription, b.tDescription))
        return true;
    // No control of this pane alters bIsCategory, so FieldsOut cannot cause a difference in it.
    // Items leave the flag out of the comparison altogether.
    if constexpr (kElemEditItem<Node>)
        return false;
    else
        return a.bIsCategory != b.bIsCategory;
}

template <class Node, class Elem>
void DlgElemEdit<Node, Elem>::Enable(bool bEnable, LUMNavPtr p)
{
    const ElemEditKind& k = ElemEditKindOf<Node>();
    const QLXString tWhere = QLXString(Title()) + TEXT("::Enable()");
    if constexpr (kElemEditItem<Node>) {
        // Loading over a node that is still bound would discard a copy not yet written back, so an
        // item pane refuses it. Category and heading panes skip this test and simply load the new
        // node.
        if (bEnable && pNode != nullptr)
            throw new QLXFatalError(tWhere.c_str(), TEXT("%s"), k.pStillBound);
    }
    // This check and the next run on leaving as well as on entering, before any state of the pane
    // is touched.
    Node* pShown = p;
    if (pShown == nullptr)
        throw new QLXFatalError(tWhere.c_str(), TEXT("%s"), k.pNoNode);
    Elem* pElem = pShown->Rec();
    if (pElem == nullptr)
        throw new QLXFatalError(tWhere.c_str(), TEXT("%s"), k.pNoRecord);
    if (bEnable) {
        // The whole struct is copied, so that fields without a control come back unchanged when
        // the copy is written to the element.
        sData = pElem->d;
        FieldsIn();
        pNode = pShown;
        // If a step below throws, this guard releases the binding again, so the pane is not left
        // holding a node it never finished showing. It has to be created after pNode is set.
        DlgPaneUnbind<Node> hold(pNode, bLoaded);
        pShown->MoveTest(pMoveUp, pMoveDown);
        Show(p);
        if (pMastery != nullptr) {
            // The level is visible only for an element whose bNoChildren is 0. Record types
            // without that field skip this line at compile time.
            if constexpr (requires(Data& d) { d.bNoChildren; })
                pMastery->Show(sData.bNoChildren == 0);
            // A course opened read-only shows the level display-only.
            EditableSet({pMastery}, !DlgCommandState::CurrentCourseReadOnly());
        }
        if (pModified->LiveHandle() != nullptr)
            ::EnableWindow(pModified->LiveHandle(), FALSE);
        // Must be the last step of a successful enable. Without it the guard would release the
        // node on return, and leaving would find nothing to write.
        hold.Keep();
        return;
    }
    // Not bound (a refused selection change already put the pane away)
    // leaves nothing to write; bound to another node is a fault.
    if (pNode == nullptr) {
        Hide();
        return;
    }
    if (pNode != pShown) {
        if constexpr (kElemEditItem<Node>)
            throw new QLXFatalError(tWhere.c_str(), TEXT("%s"), k.pOtherNode);
        // A category or heading pane holds its copy for the node it showed
        // only; another node gets nothing of it.
        pNode = nullptr;
        // Cleared together with pNode, since Invalid also looks at bLoaded and would otherwise
        // judge a description that belongs to no bound node.
        bLoaded = false;
        Hide();
        return;
    }
    // Ends the binding however the function is left, even when storing or the undo push throws. An
    // item pane depends on this, as its next enable refuses a node still bound.
    DlgPaneUnbind<Node> unbind(pNode, bLoaded);
    if (bLoaded && !DlgCommandState::CurrentCourseReadOnly()) {
        // The order is fixed: the controls go to the buffers, the buffers to sData, and only then
        // can sData be compared with the element.
        FieldsStore();
        FieldsOut();
        // A new mastery level alone, say 1 changed to 3, gives false here, so the Modified mark
        // stays as it was although the 3 is still written back.
        if (Changed(sData, pElem->d)) {
            // The record keeps the values before the edit.
            UndoSink()->UndoPush(new LUMUndoEdit(pShown));
            // Set on the copy only, after the record was made from the node, so the element gets
            // the flag through the assignment below and the undo record is made while the old flag
            // still stands.
            sData.bIsModified = 1;
        }
        // A new mastery level goes back with the rest, without a record.
        pElem->d = sData;
    }
    // Either way ItemUpdate runs after the write-back, so the tree entry is refreshed from the new
    // data. Only its place relative to Hide differs between the levels.
    if constexpr (kElemEditItem<Node>) {
        Hide();
        pShown->ItemUpdate();
    } else {
        pShown->ItemUpdate();
        Hide();
    }
}

template <class Node, class Elem>
bool DlgElemEdit<Node, Elem>::Invalid(LUMNavItem* pItem)
{
    const ElemEditKind& k = ElemEditKindOf<Node>();
    // True means that an error was reported. Only the first character of the buffer is tested, so
    // a description of a single blank passes. A null item, another level's node or a pane not
    // loaded is no reason to refuse.
    if (pItem == nullptr || pItem->SelectionType() != k.eType || !bLoaded || tDescription[0] != 0)
        return false;
    Error(TEXT("%s"), k.pRequired);
    return true;
}

// The record type in each pair has to be the one the node's Rec() returns, since Enable assigns
// that result to an Elem pointer.
template class DlgElemEdit<LUMNavCurrCategory, LUMTRAKCurrElem>;
template class DlgElemEdit<LUMNavCurrHeading, LUMTRAKCurrElem>;
template class DlgElemEdit<LUMNavCurrItem, LUMTRAKCurrElem>;
template class DlgElemEdit<LUMNavGapCategory, LUMTRAKGapElem>;
template class DlgElemEdit<LUMNavGapHeading, LUMTRAKGapElem>;
template class DlgElemEdit<LUMNavGapItem, LUMTRAKGapElem>;
template class DlgElemEdit<LUMNavGridCategory, LUMTRAKGridElem>;
template class DlgElemEdit<LUMNavGridHeading, LUMTRAKGridElem>;
template class DlgElemEdit<LUMNavGridItem, LUMTRAKGridElem>;
template class DlgElemEdit<LUMNavArticCategory, LUMTRAKArtic>;
template class DlgElemEdit<LUMNavArticHeading, LUMTRAKArtic>;
template class DlgElemEdit<LUMNavArticItem, LUMTRAKArtic>;

// DlgElemEdit without arguments names each pane's own base class, so these constructors differ
// only in the class name they pass on.
DlgCurrCategoryEdit::DlgCurrCategoryEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgCurrCategoryEdit")) {}
DlgCurrHeadingEdit::DlgCurrHeadingEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgCurrHeadingEdit")) {}
DlgCurrItemEdit::DlgCurrItemEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgCurrItemEdit")) {}
DlgGapCategoryEdit::DlgGapCategoryEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgGapCategoryEdit")) {}
DlgGapHeadingEdit::DlgGapHeadingEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgGapHeadingEdit")) {}
DlgGapItemEdit::DlgGapItemEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgGapItemEdit")) {}
DlgGridCategoryEdit::DlgGridCategoryEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgGridCategoryEdit")) {}
DlgGridHeadingEdit::DlgGridHeadingEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgGridHeadingEdit")) {}
DlgGridItemEdit::DlgGridItemEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgGridItemEdit")) {}
DlgArticCategoryEdit::DlgArticCategoryEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgArticCategoryEdit")) {}
DlgArticHeadingEdit::DlgArticHeadingEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgArticHeadingEdit")) {}
DlgArticItemEdit::DlgArticItemEdit(DlgPaneMain pMain) : DlgElemEdit(pMain, TEXT("DlgArticItemEdit")) {}
