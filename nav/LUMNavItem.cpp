/*
 * Holds each node's children and keeps them in step with the tree view: adding and detaching
 * change the parent's vector first, then the tree. Detached nodes stay alive until they are handed
 * to Retire. Closed nodes can be filled while the control expands them, with gFillingOnExpand
 * marking the node in progress so that it is not expanded again from within. The other operations
 * are defaults for node classes to override: queries answer false or null, cross-walk commands
 * show a message, and MoveTest and ItemNew throw.
 */
#include "nav/LUMNavItem.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/ui/QLXMenu.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavTreeView.h"

// Only records the parent. The node joins the parent's children and the tree through AddLast or
// AddBeforeLastChild.
LUMNavItem::LUMNavItem(LUMNavTreeView* pTreeView, LUMNavItem* pParent)
    : pNavTreeView(pTreeView), pParentItem(pParent)
{
}

LUMNavItem::~LUMNavItem() = default;

LUMNavItem* LUMNavItem::Item(unsigned i) const
{
    if (i >= vItems.size())
        throw new QLXFatalError(TEXT("LUMNavItem::Item()"), TEXT("Illegal Item Index: %u, %u"), i,
                                static_cast<unsigned>(vItems.size()));
    return vItems[i];
}

// Tests the signed index before the cast, so -1 is refused instead of becoming a huge index. With
// three children, 0 to 2 are valid.
LUMNavPtr LUMNavItem::ChildAt(int i, const TCHAR* pLocation, const TCHAR* pMissing) const
{
    if (i < 0 || i >= static_cast<int>(vItems.size()))
        throw new QLXFatalError(pLocation, TEXT("%s: %d"), pMissing, i);
    return vItems[static_cast<size_t>(i)]->NavPtr();
}

// The child goes to the end of vItems but before the last item in the tree, so the two orders
// differ once a placeholder is present.
void LUMNavItem::AddBeforeLastChild(LUMNavItem* pChild)
{
    vItems.push_back(pChild);
    pNavTreeView->AddBeforeLast(pChild);
}

void LUMNavItem::AddLast(LUMNavItem* pChild)
{
    vItems.push_back(pChild);
    pNavTreeView->AddLast(pChild);
}

// Builds the remaining children in a separate vector, so an unknown child leaves both the list and
// the tree as they were. The detached child keeps its parent pointer.
void LUMNavItem::Delete(LUMNavItem* pChild)
{
    std::vector<LUMNavItem*> v;
    v.reserve(vItems.size());
    bool bFound = false;
    for (LUMNavItem* p : vItems) {
        if (p == pChild)
            bFound = true;
        else
            v.push_back(p);
    }
    if (!bFound) {
        QLXAppDebug(TEXT("%s: Not Found: %s"), TEXT("LUMNavItem::Delete()"),
                    pChild != nullptr ? pChild->Label() : TEXT("(null)"));
        return;
    }
    // The list is replaced before the tree item goes, so a search through the children during the
    // removal no longer meets the node.
    vItems = std::move(v);
    pNavTreeView->Delete(pChild);
}

// Stricter than Delete(child): a node without a parent, or one its parent does not list, throws
// instead of only being reported.
void LUMNavItem::ItemDelete()
{
    if (pParentItem == nullptr)
        throw new QLXFatalError(TEXT("LUMNavItem::ItemDelete()"), TEXT("Item has no parent: %s"), Label());
    std::vector<LUMNavItem*> v;
    for (LUMNavItem* p : pParentItem->vItems)
        if (p != this)
            v.push_back(p);
    // Exactly one entry must have gone. With four children, three remain and 3 + 1 = 4; a node not
    // listed leaves four and 5 differs from 4. The throw comes before the parent's list is
    // touched.
    if (v.size() + 1 != pParentItem->vItems.size())
        throw new QLXFatalError(TEXT("LUMNavItem::ItemDelete()"), TEXT("Unable to delete item: %d, %d"),
                                static_cast<int>(v.size()), static_cast<int>(pParentItem->vItems.size()));
    pParentItem->vItems = std::move(v);
    pNavTreeView->Delete(this);
}

void LUMNavItem::ItemUpdate()
{
    pNavTreeView->ItemUpdate(this);
}

void LUMNavItem::ItemSelect()
{
    LUMNavMain().ItemSelect(this);
}

void LUMNavItem::PruneChildren()
{
    // Delete replaces vItems on each pass, so the loop takes the front again instead of holding an
    // iterator, which would become invalid. Retire comes after the detaching, when neither the
    // list nor the tree holds the node.
    while (!vItems.empty()) {
        LUMNavItem* p = vItems.front();
        Delete(p);
        pNavTreeView->Retire(p);
    }
}

unsigned LUMNavItem::ItemCount()
{
    return ChildCount();
}

const TCHAR* LUMNavItem::Label()
{
    return TEXT("xxx");
}

void LUMNavItem::Delete()
{
    if (pParentItem != nullptr)
        pParentItem->Delete(this);
}

bool LUMNavItem::Expanding(bool bExpand)
{
    bExpanded = bExpand;
    return false;
}

namespace {

// The node whose children are being filled inside the control's expanding.
const LUMNavItem* gFillingOnExpand = nullptr;

} // namespace

// True means only that no fill failed. It is also returned when there was nothing to do: on
// collapsing, with children present, without a tree handle, or while another node is being filled.
bool LUMNavItem::FillOnExpand(bool bExpand)
{
    if (bExpand && ChildCount() == 0 && Handle() != nullptr && gFillingOnExpand == nullptr) {
        gFillingOnExpand = this;
        try {
            InitFields();
        } catch (QLXError* pError) {
            // Shown here: the control's notification must not end the main
            // window's loop; the node stays closed.
            gFillingOnExpand = nullptr;
            QLXErrorDisplay(pError);
            QLXErrorEnd(pError);
            return false;
        }
        gFillingOnExpand = nullptr;
    }
    return true;
}

// InitFields ends here both when called directly and from FillOnExpand. In the second case the
// control is already expanding this node, and asking again would re-enter it.
void LUMNavItem::ExpandFilled()
{
    if (gFillingOnExpand != this)
        pNavTreeView->Expand(this, true);
}

// Depth first, the node itself before its children. A null handle matches the first node whose
// hItem is null, so callers should pass a real one.
LUMNavItem* LUMNavItem::FindByParam(HTREEITEM h)
{
    if (hItem == h)
        return this;
    for (LUMNavItem* p : vItems)
        if (LUMNavItem* pFound = p->FindByParam(h))
            return pFound;
    return nullptr;
}

LUMNavItem* LUMNavItem::NavItem()
{
    return this;
}

bool LUMNavItem::SelectChanging(QLXDlgTreeViewItem* pNewItem)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    if (rMain.SelectAllowed(pNewItem))
        return true;
    rMain.CourseUnlockItem(pNewItem);
    return false;
}

void LUMNavItem::InitFields() {}

// Searches like FindByParam but by address; pItem is only compared, never dereferenced.
LUMNavItem* LUMNavItem::FindItem(QLXDlgTreeViewItem* pItem)
{
    if (pItem == static_cast<QLXDlgTreeViewItem*>(this))
        return this;
    for (LUMNavItem* p : vItems)
        if (LUMNavItem* pFound = p->FindItem(pItem))
            return pFound;
    return nullptr;
}

// This and the cut, delete and paste defaults tell the user and return, leaving the node
// unchanged; they do not throw.
void LUMNavItem::CrossWalkCopy()
{
    QLXAppErrorBox(TEXT("Don't know how to copy"));
}

void LUMNavItem::CrossWalkCut()
{
    QLXAppErrorBox(TEXT("Don't know how to cut"));
}

void LUMNavItem::CrossWalkDelete()
{
    QLXAppErrorBox(TEXT("Don't know how to delete"));
}

void LUMNavItem::CrossWalkMenuUpdate(const LUMNavCrossWalkMenu& r)
{
    const std::pair<QLXMenuItem*, const TCHAR*> items[] = {{r.pCopy, TEXT("Item Cross Walk Copy")},
                                                            {r.pCut, TEXT("Item Cross Walk Cut")},
                                                            {r.pDelete, TEXT("Item Cross Walk Delete")},
                                                            {r.pPaste, TEXT("Item Cross Walk Paste")}};
    // Text and state are both set, so whatever an earlier node left on these menu items is
    // replaced. Absent items are skipped.
    for (const auto& e : items) {
        if (e.first == nullptr)
            continue;
        e.first->TextSet(e.second);
        e.first->Enable(false);
    }
}

void LUMNavItem::CrossWalkPaste()
{
    QLXAppErrorBox(TEXT("Don't know how to paste"));
}

bool LUMNavItem::DeleteAllowed() { return false; }
bool LUMNavItem::IsYear() { return false; }
bool LUMNavItem::IsCourseList() { return false; }
// Not virtual, like the print, find and save queries: the answer follows from the type NavPtr
// reports, so it is changed in the selection table and not by an override.
bool LUMNavItem::CourseCommandsAllowed() { return LUMNavMenuAllows(SelectionType(), mnCourse); }

void LUMNavItem::MoveTest(QLXDlgItem*, QLXDlgItem*)
{
    throw new QLXFatalError(TEXT("LUMNavItem::MoveTest()"), TEXT("true"));
}

bool LUMNavItem::NewAllowed() { return false; }
bool LUMNavItem::TaskFlag() { return false; }
bool LUMNavItem::PrintAllowed() { return LUMNavMenuAllows(SelectionType(), mnPrint); }
bool LUMNavItem::HasRecord() { return false; }
bool LUMNavItem::FindAllowed() { return LUMNavMenuAllows(SelectionType(), mnFind); }
bool LUMNavItem::SaveAllowed() { return LUMNavMenuAllows(SelectionType(), mnSave); }
bool LUMNavItem::IsCourse() { return false; }
bool LUMNavItem::IsInstructorList() { return false; }
// This and the typed lookups below return null unless a class overrides its own, so callers must
// test the result before using it.
LUMNavTaskCategory* LUMNavItem::TaskCategory() { return nullptr; }
LUMNavTaskHeading* LUMNavItem::TaskHeading() { return nullptr; }
LUMNavTaskItem* LUMNavItem::TaskItem() { return nullptr; }
LUMNavCurrCategory* LUMNavItem::CurrCategory() { return nullptr; }
LUMNavCurrHeading* LUMNavItem::CurrHeading() { return nullptr; }
LUMNavCurrItem* LUMNavItem::CurrItem() { return nullptr; }
LUMNavAsgnCategory* LUMNavItem::AsgnCategory() { return nullptr; }
LUMNavAsgnHeading* LUMNavItem::AsgnHeading() { return nullptr; }
LUMNavAsgnItem* LUMNavItem::AsgnItem() { return nullptr; }
LUMNavRuleItem* LUMNavItem::RuleItem() { return nullptr; }
LUMNavGapCategory* LUMNavItem::GapCategory() { return nullptr; }
LUMNavGapHeading* LUMNavItem::GapHeading() { return nullptr; }
LUMNavGapItem* LUMNavItem::GapItem() { return nullptr; }
LUMNavGridCategory* LUMNavItem::GridCategory() { return nullptr; }
LUMNavGridHeading* LUMNavItem::GridHeading() { return nullptr; }
LUMNavGridItem* LUMNavItem::GridItem() { return nullptr; }
LUMNavArticCategory* LUMNavItem::ArticCategory() { return nullptr; }
LUMNavArticHeading* LUMNavItem::ArticHeading() { return nullptr; }
LUMNavArticItem* LUMNavItem::ArticItem() { return nullptr; }

// A class whose NewAllowed returns true needs its own ItemNew, as LUMNavInstructorList has.
void LUMNavItem::ItemNew()
{
    throw new QLXFatalError(TEXT("LUMNavItem::ItemNew()"), TEXT("Should Never Be Executed"));
}
