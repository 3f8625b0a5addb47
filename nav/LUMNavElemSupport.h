// What the curriculum, assignment and rule nodes share beyond the family
// pattern: leaving a node whose pane refuses only on the edit page, and the
// New command of an item, which selects its owner's placeholder.
#pragma once

#include "nav/LUMNavItem.h"
#include "nav/LUMNavLeave.h"
#include "nav/LUMNavMain.h"
#include "nav/LUMNavSelection.h"

class LUMNavItem;
class QLXDlgItem;

// The pane of pNode refuses only on the edit page (pane mode 1): on the
// assess, grade and match pages nothing typed can be lost.
inline bool LUMNavLeaveEditMode(LUMNavItem* pNode, QLXDlgTreeViewItem* pTarget)
{
    return LUMNavLeave(pTarget,
                       [pNode] { return LUMNavMain().SelectSuspended() == pmEdit && LUMNavMain().PaneCheck(pNode); });
}

// Selects pOwner's first child of type ePlaceholder; none throws pMissing.
void LUMNavPlaceholderSelect(LUMNavItem* pOwner, SelectionType ePlaceholder, const TCHAR* pLocation,
                             const TCHAR* pMissing);
// The first child of that type, or null.
LUMNavItem* LUMNavChildOfType(LUMNavItem* pOwner, SelectionType eType);
// Both move buttons off: these nodes never move.
void LUMNavMoveButtonsOff(QLXDlgItem* pUp, QLXDlgItem* pDown);
