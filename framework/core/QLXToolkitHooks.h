// What the core runtime needs of the toolkit's objects.  Core cannot see the
// toolkit's classes (the toolkit builds on core), so the toolkit installs
// these functions once at start; until then a framework window has no handle,
// Run offers no message to a pre-translate and a menu item traces as "?".
#pragma once

#include "framework/core/QLXString.h"

class QLXWin;
class QLXMenuItem;

struct QLXToolkitHooks {
    // QLXWin::Handle of a window object (never null).
    HWND (*pWinHandle)(QLXWin* pWin) = nullptr;
    // The window object's pre-translate: true when it consumed the message.
    bool (*pWinPreTranslate)(QLXWin* pWin, MSG* pMsg) = nullptr;
    // The item's menu path: "\", each containing menu's name and "\", the item's text.
    QLXString (*pMenuItemPath)(QLXMenuItem* pItem) = nullptr;
};

void QLXToolkitHooksSet(const QLXToolkitHooks& rHooks) noexcept;
QLXToolkitHooks QLXToolkitHooksGet() noexcept;

// Helpers over the hooks; null objects give null / false.
HWND QLXToolkitWinHandle(QLXWin* pWin) noexcept;
