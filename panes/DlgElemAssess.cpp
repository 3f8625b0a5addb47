/*
 * Supplies four cross-walk panes from one class template: a static text table per kind and a few
 * compile-time branches choose the wording, the list class, the row rules and the undo record.
 * NodeSet binds a navigation node once it is known to have an element, and the fill, the list
 * callbacks and the undo arming all work from that bound node, so it has to come first. Fill then
 * walks the current course's tasks and appends a row for each one that Match accepts.
 */
#include "panes/DlgElemAssess.h"

#include <type_traits>

#include "lists/CurrRefTaskList.h"
#include "model/LUMTRAKArtic.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKGapElem.h"
#include "nav/LUMNavArtic.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavGap.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoRef.h"

namespace {

// What tells the four panes apart.
struct ElemAssessTexts {
    const TCHAR* pLabelTip;
    const TCHAR* pOnlyList; // null: no only-list box
    int iListRows;          // taken from the pane's rows
    const TCHAR* pOwnTab;
    const TCHAR* pEditTab;
    const TCHAR* pNodeMissing;
    const TCHAR* pElemMissing;
};

// True for both articulation kinds, since heading and item share one record type. It switches on
// range keeping, ArticSet and the assessability rule together.
template <class Kind>
constexpr bool kElemAssessArtic = std::is_same_v<typename Kind::Elem, LUMTRAKArtic>;

// Each instantiation has its own function-local static, so the returned reference and the strings
// in it last as long as the program. The final else serves the articulation item, and a further
// kind without a branch of its own would get that item's texts.
template <class Kind>
const ElemAssessTexts& ElemAssessTextsOf()
{
    if constexpr (std::is_same_v<Kind, DlgGapItemKind>) {
        // Without an only-list box this pane takes 5 rows, where the other three take 6.
        static const ElemAssessTexts t = {TEXT("Gap Analysis Item Description"), nullptr, 5,
                                          TEXT("Cross-Walk Gap Analysis"), TEXT("Edit Gap Analysis Element"),
                                          TEXT("pLUMNavGapItem==NULL"), TEXT("pGap==NULL")};
        return t;
    } else if constexpr (std::is_same_v<Kind, DlgGridItemKind>) {
        static const ElemAssessTexts t = {TEXT("Grid Item Description"), TEXT("Only List Cross-Walked Tasks"), 6,
                                          TEXT("Cross-Walk Grid"), TEXT("Edit Grid Element"),
                                          TEXT("pLUMNavGridItem==NULL"), TEXT("pGrid==NULL")};
        return t;
    } else if constexpr (std::is_same_v<Kind, DlgArticHeadingKind>) {
        static const ElemAssessTexts t = {TEXT("Articulation Heading Description"),
                                          TEXT("Only List Articulated Tasks"), 6, TEXT("Cross-Walk Articulation"),
                                          TEXT("Edit Articulation Heading"), TEXT("pLUMNavArticHeading==NULL"),
                                          TEXT("pArtic==NULL")};
        return t;
    } else {
        static const ElemAssessTexts t = {TEXT("Articulation Item Description"), TEXT("Only List Articulated Tasks"),
                                          6, TEXT("Cross-Walk Articulation"), TEXT("Edit Articulation Item"),
                                          TEXT("pLUMNavArticItem==NULL"), TEXT("pArtic==NULL")};
        return t;
    }
}

// The overloads give the template one name for the nodes' differently named element accessors.
LUMTRAKGapElem* ElemAssessOf(const LUMNavGapItem* p) { return p->GapElem(); }
LUMTRAKGridElem* ElemAssessOf(const LUMNavGridItem* p) { return p->GridElem(); }
LUMTRAKArtic* ElemAssessOf(const LUMNavArticHeading* p) { return p->ArticElem(); }
LUMTRAKArtic* ElemAssessOf(const LUMNavArticItem* p) { return p->ArticElem(); }

// The element's link to a task; a task the element holds no value for is not
// linked.  (A gap's pane lists every task: it has no "only linked" box.)
uint32_t ElemAssessValue(const LUMTRAKGridElem& r, uint32_t uTask)
{
    // An entry that exists but holds 0 gives the same result as no entry, so Match's single test
    // against 0 covers both.
    const auto* p = r.GridRef(uTask);
    return p != nullptr ? static_cast<uint32_t>(p->Value()) : 0;
}
uint32_t ElemAssessValue(const LUMTRAKArtic& r, uint32_t uTask)
{
    const auto* p = r.Assess(uTask);
    return p != nullptr ? static_cast<uint32_t>(p->Value()) : 0;
}

} // namespace

template <class Kind>
DlgElemAssess<Kind>::DlgElemAssess(DlgPaneMain pMain, const TCHAR* pClassName)
    : DlgCrossWalkPane(pMain, pClassName)
{
    bKeepRange = kElemAssessArtic<Kind>;
}

template <class Kind>
std::vector<TabControlItem::Spec> DlgElemAssess<Kind>::Tabs() const
{
    const ElemAssessTexts& t = ElemAssessTextsOf<Kind>();
    // The Edit pane of the same element builds these two tabs in the same order with the flags
    // swapped, so a changed text, order or value has to be changed there too.
    return {{t.pOwnTab, pmDefault, true}, {t.pEditTab, pmEdit, false}};
}

template <class Kind>
void DlgElemAssess<Kind>::Init(int& iRowAt, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                               int iRows)
{
    const ElemAssessTexts& t = ElemAssessTextsOf<Kind>();
    const Layout r = {t.pLabelTip, t.pOnlyList, 0, 3, t.iListRows};
    CrossWalkInit(iRowAt, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows, r);
}

template <class Kind>
LUMListView* DlgElemAssess<Kind>::MakeList(int iWidth, int iHeight)
{
    // The gap and grid lists get a callback that looks the element up at the moment of the call,
    // so it follows pNode and yields null while no node is bound. The lambda captures this, so the
    // list must not call it after the pane is gone. The articulation list has no callback and is
    // handed its element in NodeSet.
    if constexpr (std::is_same_v<Kind, DlgGapItemKind>)
        return new GapRefTaskList(iWidth, iHeight, [this] { return ElemShown(); });
    else if constexpr (std::is_same_v<Kind, DlgGridItemKind>)
        return new GridRefTaskList(iWidth, iHeight, [this] { return ElemShown(); });
    else
        return new ArticRefTaskList(iWidth, iHeight);
}

template <class Kind>
void DlgElemAssess<Kind>::NodeSet(LUMNavPtr p)
{
    const ElemAssessTexts& t = ElemAssessTextsOf<Kind>();
    Node* pShown = p;
    if (pShown == nullptr)
        throw new QLXFatalError(Location(TEXT("Enable")).c_str(), TEXT("%s"), t.pNodeMissing);
    Elem* pElem = ElemAssessOf(pShown);
    if (pElem == nullptr)
        throw new QLXFatalError(Location(TEXT("Enable")).c_str(), TEXT("%s"), t.pElemMissing);
    // Bound only after both checks, so a throw leaves the previous node in place.
    pNode = pShown;
    // The cast holds because MakeList creates an ArticRefTaskList for exactly these kinds. The
    // list must exist by now.
    if constexpr (kElemAssessArtic<Kind>)
        static_cast<ArticRefTaskList*>(pList)->ArticSet(pElem);
}

template <class Kind>
const TCHAR* DlgElemAssess<Kind>::NodeLabel() const
{
    // Needs a bound node; unlike ElemShown it does not test for null.
    return pNode->Label();
}

template <class Kind>
typename DlgElemAssess<Kind>::Elem* DlgElemAssess<Kind>::ElemShown() const
{
    return pNode != nullptr ? ElemAssessOf(pNode) : nullptr;
}

template <class Kind>
void DlgElemAssess<Kind>::Columns()
{
    pList->ColAppend((QLXString(TEXT("Task")) + QLXString(81, TEXT(' '))).c_str());
    pList->ColAppend(TEXT("Aligns"));
}

template <class Kind>
void DlgElemAssess<Kind>::Widths()
{
    // The guard works through its lifetime, so it has to stay a named local that outlives the
    // width call.
    LUMColumnGuardOff tOff;
    pList->ColWidthSetMax(0);
}

template <class Kind>
bool DlgElemAssess<Kind>::Match(const LUMTRAKCourse& rCourse, size_t iTask, const Elem& rElem) const
{
    // iTask is not range-checked; the caller keeps it below the number of tasks.
    const LUMTRAKTask* pTask = rCourse.vTasks[iTask];
    // Decided at compile time because ElemAssessValue has no overload for a gap element. With the
    // box checked, a task of value 0 is refused whatever its text, while one of value 2 still has
    // to pass the key words.
    if constexpr (!std::is_same_v<Kind, DlgGapItemKind>) {
        if (bOnlyList && ElemAssessValue(rElem, pTask->Id()) == 0)
            return false;
    }
    return filter.Match(pTask->NumberAndDescription(rCourse.TaskNumbering()).c_str());
}

template <class Kind>
void DlgElemAssess<Kind>::Fill()
{
    LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    // Match reads the parsed key words, so parsing has to precede the loop.
    filter.Parse();
    // Dereferenced without a test: a node must have been bound before the list is filled.
    const Elem& rElem = *ElemShown();
    if constexpr (kElemAssessArtic<Kind>) {
        // The assessability of a measurement criterion follows its parent.
        pCourse->AssignParentsTask();
    }
    for (size_t i = 0; i < pCourse->vTasks.size(); ++i) {
        if constexpr (kElemAssessArtic<Kind>) {
            const LUMTRAKTask* pTask = pCourse->vTasks[i];
            // Headings and categories are exempt from the assessability test alone; Match still
            // applies the only-list box and the key words to them.
            if (!pTask->IsCategory() && !pTask->IsHeading() && !pTask->IsAssessable(*pCourse))
                continue;
        }
        // The row carries the index into vTasks, not a pointer, so it is good only while the task
        // order stays as it is.
        if (Match(*pCourse, i, rElem))
            pList->ItemAppend(static_cast<LPARAM>(i));
    }
}

template <class Kind>
void DlgElemAssess<Kind>::Arm(LUMNavPtr)
{
    // The record is built from the bound node, not from the argument, so arming has to follow
    // NodeSet. Each record type goes to the pending setter of its own kind.
    if constexpr (std::is_same_v<Kind, DlgGapItemKind>)
        UndoSink()->UndoStack().UndoPendingGapSet(new LUMUndoGapRef(pNode));
    else if constexpr (std::is_same_v<Kind, DlgGridItemKind>)
        UndoSink()->UndoStack().UndoPendingGridSet(new LUMUndoGridRef(pNode));
    else
        UndoSink()->UndoStack().UndoPendingArticSet(new LUMUndoArticRef(pNode));
}

// The member bodies are visible only here, so these lines emit them for code that sees just the
// header, such as a caller of Match. A new kind needs its own line.
template class DlgElemAssess<DlgGapItemKind>;
template class DlgElemAssess<DlgGridItemKind>;
template class DlgElemAssess<DlgArticHeadingKind>;
template class DlgElemAssess<DlgArticItemKind>;

DlgGapItemAssess::DlgGapItemAssess(DlgPaneMain pMain) : DlgElemAssess(pMain, TEXT("DlgGapItemAssess")) {}
DlgGridItemAssess::DlgGridItemAssess(DlgPaneMain pMain) : DlgElemAssess(pMain, TEXT("DlgGridItemAssess")) {}
DlgArticHeadingAssess::DlgArticHeadingAssess(DlgPaneMain pMain) : DlgElemAssess(pMain, TEXT("DlgArticHeadingAssess"))
{
}
DlgArticItemAssess::DlgArticItemAssess(DlgPaneMain pMain) : DlgElemAssess(pMain, TEXT("DlgArticItemAssess")) {}
