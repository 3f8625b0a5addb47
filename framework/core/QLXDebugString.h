// Debug output (OutputDebugString) of the whole program passes here; tests
// install a hook that sees each line first.
#pragma once

#include "framework/core/QLXString.h"

using QLXDebugStringHook = void (*)(const TCHAR* pText);
// Returns the previous hook; null removes it.
QLXDebugStringHook QLXDebugStringHookSet(QLXDebugStringHook pHook) noexcept;
void QLXDebugString(const TCHAR* pText) noexcept;
