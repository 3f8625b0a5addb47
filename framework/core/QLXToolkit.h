// What the core runtime asks of the toolkit's objects (framework/ui), which
// build on core: a window's handle and pre-translate, for the message loop and
// the timers, and a menu item's path, for the activity trace.  QLXWin and
// QLXMenuItem implement these; core never sees the toolkit's classes.
#pragma once

#include <windows.h>

#include "framework/core/QLXString.h"

class QLXToolkitWindow {
public:
    // The window handle the object holds (null before it is created).
    virtual HWND ToolkitHandle() const noexcept = 0;
    // The window's pre-translate: true when it consumed the message.  Called
    // from a message loop, outside any window procedure: it never throws.
    virtual bool ToolkitPreTranslate(MSG* pMsg) noexcept = 0;

protected:
    ~QLXToolkitWindow() = default;
};

class QLXToolkitMenuItem {
public:
    // "\", each containing menu's name and "\", the item's text.
    virtual QLXString ToolkitPath() const = 0;

protected:
    ~QLXToolkitMenuItem() = default;
};
