// What the location code of each family shares: the typed test of a child
// and the item predecessors, which each family defines where its heading
// class is complete (only the heading given is searched).
#pragma once

#include "framework/core/QLXError.h"
#include "nav/LUMNavItem.h"

// The handle checked by the typed conversion of its class, which throws
// "eSelectionType!=sel<Class>" for a node of another kind.
template <class C>
void LUMNavLocAs(const LUMNavPtr& t)
{
    static_cast<void>(static_cast<C*>(t));
}

// The child of pHeading before index iItem, as C; null at index 0.
template <class C, class H>
C* LUMNavLocItemBefore(int32_t iItem, const TCHAR* pUnused, H* pHeading, const TCHAR* pLocation)
{
    if (iItem < 0)
        throw new QLXFatalError(pLocation, TEXT("%s"), pUnused);
    if (iItem == 0)
        return nullptr;
    LUMNavItem* pNode = pHeading;
    return pNode->Item(static_cast<unsigned>(iItem - 1))->NavPtr();
}
