/*
 * Finds an owner's placeholder by selection type and makes it the main tree's selection, and
 * switches off move buttons for nodes that stay put.
 */
#include "nav/LUMNavElemSupport.h"

#include "framework/core/QLXError.h"
#include "framework/ui/QLXDlgItem.h"
#include "nav/LUMNavItem.h"

LUMNavItem* LUMNavChildOfType(LUMNavItem* pOwner, SelectionType eType)
{
    for (LUMNavItem* p : pOwner->Children())
        if (p->SelectionType() == eType)
            return p;
    return nullptr;
}

void LUMNavPlaceholderSelect(LUMNavItem* pOwner, SelectionType ePlaceholder, const TCHAR* pLocation,
                             const TCHAR* pMissing)
{
    LUMNavItem* p = LUMNavChildOfType(pOwner, ePlaceholder);
    // Checked before ItemSelect, so a failed lookup throws with the selection untouched.
    if (p == nullptr)
        throw new QLXFatalError(pLocation, TEXT("%s"), pMissing);
    LUMNavMain().ItemSelect(p);
}

void LUMNavMoveButtonsOff(QLXDlgItem* pUp, QLXDlgItem* pDown)
{
    // Either button may be null.
    for (QLXDlgItem* p : {pUp, pDown})
        if (p != nullptr)
            p->Enable(false);
}
