// What every node with a pane does before the selection may leave it: the
// main window stores its controls' values, then allows the target (a course
// is pre-locked), then the node's own check runs.  A refusal releases the
// target's pre-lock and keeps the selection.
#pragma once

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "nav/LUMNavMain.h"

class QLXDlgTreeViewItem;

// fRefuse: true when the node's pane refuses (it has shown its message).
template <class F>
bool LUMNavLeave(QLXDlgTreeViewItem* pTarget, F&& fRefuse)
{
    LUMNavMainWindow& rMain = LUMNavMain();
    rMain.ValueGet();
    if (!rMain.SelectAllowed(pTarget) || fRefuse())
        return rMain.CourseUnlockItem(pTarget);
    return true;
}

// The node's tree item is in the control.
template <class N>
bool LUMNavTreeItemLive(const N& rNode) noexcept
{
    return rNode.Handle() != nullptr && rNode.Handle() != reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-1));
}

// From a list's destructor: a node the list holds outside its children (a
// placeholder, a level node) that left the tree with the list (the course
// closed) is destroyed with it; one still in the tree is the tree's.
template <class N>
void LUMNavTailDestroy(N*& pField) noexcept
{
    N* p = pField;
    pField = nullptr;
    if (p == nullptr || LUMNavTreeItemLive(*p))
        return;
    QLXRunLogged(TEXT("LUMNavTailDestroy()"), [&] {
        if (pLUMNavMainWindow != nullptr)
            pLUMNavMainWindow->ItemDestroying(p);
    });
    delete p;
}
