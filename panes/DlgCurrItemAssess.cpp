/*
 * Fills the shared cross-walk pane with the course's tasks for one curriculum heading or item.
 * NodeSet stores the node first, and the label, the rows and the undo record are all taken from
 * it. Fill parses the key words and asks Match about each task, and the list reaches the element
 * through a callback.
 */
#include "panes/DlgCurrItemAssess.h"

#include <type_traits>

#include "lists/CurrRefTaskList.h"
#include "model/LUMTRAKCourse.h"
#include "model/LUMTRAKCurrElem.h"
#include "nav/LUMNavCourse.h"
#include "nav/LUMNavCurr.h"
#include "shell/mainwindow/DlgUndoSink.h"
#include "undo/LUMUndoRef.h"

namespace {

// Picks the tabs, tips, messages and list mode at compile time, so one template body serves both
// levels.
template <class Node>
constexpr bool kHeading = std::is_same_v<Node, LUMNavCurrHeading>;

} // namespace

template <class Node>
DlgCurrAssess<Node>::DlgCurrAssess(DlgPaneMain pMain, const TCHAR* pClassName)
    : DlgCrossWalkPane(pMain, pClassName)
{
}

template <class Node>
std::vector<TabControlItem::Spec> DlgCurrAssess<Node>::Tabs() const
{
    if constexpr (kHeading<Node>)
        return {{TEXT("Cross-Walk Curriculum"), pmDefault, true}, {TEXT("Edit Curriculum Heading"), pmEdit, false}};
    else
        return {{TEXT("Cross-Walk Curriculum"), pmDefault, true}, {TEXT("Edit Curriculum Element"), pmEdit, false}};
}

template <class Node>
void DlgCurrAssess<Node>::Init(int& iRowAt, int& iColumn, int iTreeWidth, int iGapX, int iGap, int iFieldChars,
                               int iRows)
{
    // No subject box is made here, so the key words start at the margin (offset 0). They are 3
    // characters wider than the field width, and the list gives up 6 of the pane's rows.
    const Layout r = {kHeading<Node> ? TEXT("Curriculum Heading Description") : TEXT("Curriculum Item Description"),
                      TEXT("Only List Cross-Walked Tasks"), 0, 3, 6};
    CrossWalkInit(iRowAt, iColumn, iTreeWidth, iGapX, iGap, iFieldChars, iRows, r);
}

template <class Node>
LUMListView* DlgCurrAssess<Node>::MakeList(int iWidth, int iHeight)
{
    // The callback reads pNode when it is called, not when the list is made. The list therefore
    // follows the pane from node to node, and gets null before the first visit.
    return new CurrRefTaskList(iWidth, iHeight, kHeading<Node>, [this] { return pNode != nullptr ? pNode->CurrElem() : nullptr; });
}

template <class Node>
void DlgCurrAssess<Node>::NodeSet(LUMNavPtr p)
{
    Node* pShown = p;
    if (pShown == nullptr)
        throw new QLXFatalError(Location(TEXT("Enable")).c_str(),
                                kHeading<Node> ? TEXT("pLUMNavCurrHeading==NULL") : TEXT("pLUMNavCurrItem==NULL"));
    if (pShown->CurrElem() == nullptr)
        throw new QLXFatalError(Location(TEXT("Enable")).c_str(), TEXT("pCurr==NULL"));
    // Set only after both checks, so a throw leaves the earlier node in place.
    pNode = pShown;
}

template <class Node>
const TCHAR* DlgCurrAssess<Node>::NodeLabel() const
{
    return pNode->Label();
}

template <class Node>
LUMTRAKCurrElem* DlgCurrAssess<Node>::Elem() const
{
    return pNode != nullptr ? pNode->CurrElem() : nullptr;
}

template <class Node>
void DlgCurrAssess<Node>::Columns()
{
    pList->ColAppend((QLXString(TEXT("Task")) + QLXString(81, TEXT(' '))).c_str());
    pList->ColAppend(TEXT("Aligns"));
}

template <class Node>
void DlgCurrAssess<Node>::Widths()
{
    LUMColumnGuardOff tOff;
    pList->ColWidthSetMax(0);
}

// With the box checked, a reference value of 0 drops the task before its text is built; any other
// value goes on to the key words. The text uses the course's own task numbering, so a number typed
// as a key word has to follow that form.
template <class Node>
bool DlgCurrAssess<Node>::Match(const LUMTRAKCourse& rCourse, size_t iTask, const LUMTRAKCurrElem& rElem) const
{
    const LUMTRAKTask* pTask = rCourse.vTasks[iTask];
    if (bOnlyList && rElem.CurrRef(pTask->Id())->Value() == 0)
        return false;
    return filter.Match(pTask->NumberAndDescription(rCourse.TaskNumbering()).c_str());
}

template <class Node>
void DlgCurrAssess<Node>::Fill()
{
    const LUMTRAKCourse* pCourse = LUMNavCourse::CurrentCourse(true);
    filter.Parse();
    // NodeSet has already refused a null node or element, so the dereference holds when Fill runs
    // from Enable.
    const LUMTRAKCurrElem& rElem = *Elem();
    for (size_t i = 0; i < pCourse->vTasks.size(); ++i)
        if (Match(*pCourse, i, rElem))
            pList->ItemAppend(static_cast<LPARAM>(i));
}

template <class Node>
void DlgCurrAssess<Node>::Arm(LUMNavPtr)
{
    // Built from pNode, which NodeSet set earlier in the same Enable call, so the argument is not
    // needed.
    UndoSink()->UndoStack().UndoPendingCurrSet(new LUMUndoCurrRef(pNode));
}

template class DlgCurrAssess<LUMNavCurrHeading>;
template class DlgCurrAssess<LUMNavCurrItem>;

DlgCurrHeadingAssess::DlgCurrHeadingAssess(DlgPaneMain pMain) : DlgCurrAssess(pMain, TEXT("DlgCurrHeadingAssess")) {}

DlgCurrItemAssess::DlgCurrItemAssess(DlgPaneMain pMain) : DlgCurrAssess(pMain, TEXT("DlgCurrItemAssess")) {}
