// The base of every node of the navigation tree: a tree item of the toolkit's
// tree view, its place among its parent's children, and the fixed set of
// operations through which the tree, the main window, the panes and the
// commands reach any node without knowing its class.
//
// A node does not own its children.  Detaching a node (Delete(child),
// ItemDelete, the lists' Prune) takes it out of its parent's children and its
// tree items out of the tree, and leaves the object alive; a node detached
// for good is handed to its tree view's Retire, which destroys it with its
// subtree once the command that detached it has returned.
#pragma once

#include <vector>

#include "framework/ui/QLXDlgTreeView.h"
#include "nav/LUMNavSelection.h"

class LUMNavTreeView;
class QLXDlgItem;
class QLXMenuItem;

// The Edit menu's four Item Cross Walk items; any may be absent.
struct LUMNavCrossWalkMenu {
    QLXMenuItem* pCopy = nullptr;
    QLXMenuItem* pCut = nullptr;
    QLXMenuItem* pDelete = nullptr;
    QLXMenuItem* pPaste = nullptr;
};

class LUMNavItem : public QLXDlgTreeViewItem {
public:
    LUMNavItem(LUMNavTreeView* pTreeView, LUMNavItem* pParent);
    // Releases the children vector; the children are not destroyed.
    ~LUMNavItem() override;

    // Child at that index: "Illegal Item Index: %u, %u" past the end.
    LUMNavItem* Item(unsigned i) const;
    unsigned ChildCount() const noexcept { return static_cast<unsigned>(vItems.size()); }
    LUMNavItem* Parent() const noexcept { return pParentItem; }
    void ParentSet(LUMNavItem* p) noexcept { pParentItem = p; }
    LUMNavTreeView* TreeView() const noexcept { return pNavTreeView; }
    const std::vector<LUMNavItem*>& Children() const noexcept { return vItems; }
    // Appends the child and inserts its tree item as its parent's last.
    void AddLast(LUMNavItem* pChild);
    // Detaches the child: out of the children and out of the tree; a node
    // that is no child only shows "%s: Not Found: %s".
    void Delete(LUMNavItem* pChild);
    // Detaches this node from its parent.
    void ItemDelete();
    void ItemUpdate();
    // Asks the main window to select this node.
    void ItemSelect();
    // Inside node classes the type is spelled ::SelectionType.
    ::SelectionType SelectionType() { return NavPtr().eSelectionType; }

    // The tree item's operations, in the base's order.
    unsigned ItemCount() override;
    const TCHAR* Label() override;
    void Delete() override;
    bool Expanding(bool bExpand) override;
    LUMNavItem* FindByParam(HTREEITEM hItem) override;
    LUMNavItem* NavItem() override;
    // Default: may the main window select pNewItem?  When not, the course
    // lock the main window took for pNewItem is released.
    bool SelectChanging(QLXDlgTreeViewItem* pNewItem) override;

    // The navigation operations.
    virtual void InitFields();
    virtual LUMNavItem* FindItem(QLXDlgTreeViewItem* pItem);
    virtual void CrossWalkCopy();
    virtual void CrossWalkCut();
    virtual void CrossWalkDelete();
    virtual void CrossWalkMenuUpdate(const LUMNavCrossWalkMenu& rItems);
    virtual void CrossWalkPaste();
    // What the node always allows, from its row of the selection table
    // (nav/LUMNavSelection.h): Save, Print, Find and the course commands.
    bool CourseCommandsAllowed();
    bool PrintAllowed();
    bool FindAllowed();
    bool SaveAllowed();
    virtual bool DeleteAllowed();
    virtual bool IsYear();
    virtual bool IsCourseList();
    virtual void MoveTest(QLXDlgItem* pMoveUp, QLXDlgItem* pMoveDown);
    virtual bool NewAllowed();
    virtual bool TaskFlag();
    virtual bool HasRecord();
    virtual bool IsCourse();
    virtual bool IsInstructorList();
    virtual LUMNavTaskCategory* TaskCategory();
    virtual LUMNavTaskHeading* TaskHeading();
    virtual LUMNavTaskItem* TaskItem();
    virtual LUMNavCurrCategory* CurrCategory();
    virtual LUMNavCurrHeading* CurrHeading();
    virtual LUMNavCurrItem* CurrItem();
    virtual LUMNavAsgnCategory* AsgnCategory();
    virtual LUMNavAsgnHeading* AsgnHeading();
    virtual LUMNavAsgnItem* AsgnItem();
    virtual LUMNavRuleItem* RuleItem();
    virtual LUMNavGapCategory* GapCategory();
    virtual LUMNavGapHeading* GapHeading();
    virtual LUMNavGapItem* GapItem();
    virtual LUMNavGridCategory* GridCategory();
    virtual LUMNavGridHeading* GridHeading();
    virtual LUMNavGridItem* GridItem();
    virtual LUMNavArticCategory* ArticCategory();
    virtual LUMNavArticHeading* ArticHeading();
    virtual LUMNavArticItem* ArticItem();
    // Default: "Should Never Be Executed".
    virtual void ItemNew();
    virtual LUMNavPtr NavPtr() = 0;

protected:
    // A closed year or instructor being expanded by its button: its children
    // are filled there and then, without selecting it (false when that
    // failed, shown already; the caller prunes what was filled).  ExpandFilled
    // expands a list just filled unless the control is expanding it already.
    bool FillOnExpand(bool bExpand);
    void ExpandFilled();

    // Replaces the children (the lists that keep them in tree order).
    void ChildrenSet(std::vector<LUMNavItem*> v) { vItems = std::move(v); }
    // Detaches every child, first to last, and hands each to Retire.
    void PruneChildren();
    // The lists of years, instructors and courses: the child at i as its own
    // class, or "<pMissing>: <i>" thrown at pLocation; a new child placed
    // before the list's last tree item (its "New ..." placeholder).
    LUMNavPtr ChildAt(int i, const TCHAR* pLocation, const TCHAR* pMissing) const;
    void AddBeforeLastChild(LUMNavItem* pChild);

    LUMNavTreeView* pNavTreeView;
    LUMNavItem* pParentItem;
    std::vector<LUMNavItem*> vItems;
};
