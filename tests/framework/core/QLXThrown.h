// What a call threw, as "location | message", for tables of failing cases.
#pragma once

#include "framework/core/QLXError.h"

// "" when the call returned normally.
template <class F>
QLXString QLXThrown(F&& f)
{
    try {
        f();
    } catch (QLXFatalError* pError) {
        QLXString t = QLXString(pError->Location()) + TEXT(" | ") + pError->Message();
        QLXErrorEnd(pError);
        return t;
    }
    return QLXString();
}
