// Task-bar icons of the application object.  They live in the toolkit, not in
// the core, because the icons and the window that receives their notices are
// toolkit objects.
#pragma once

#include "framework/core/QLXApp.h"

class QLXDlgIcon;
class QLXWin;

class QLXAppTaskBarIcon {
public:
    virtual ~QLXAppTaskBarIcon();
    UINT uId = 0;
    QLXDlgIcon* pIcon = nullptr;
    UINT uCallbackMessage = 0;
};

// Adds (or replaces) the icon uId.  All icons of one application object share
// one receiving window: the first given, or one made here when none is.  A
// callback message of 0 takes the next of 1024, 1025, ...
void QLXAppTaskBarAdd(QLXApp& rApp, UINT uId, const TCHAR* pTip, const TCHAR* pIconName, UINT uCallbackMessage,
                      QLXWin* pWindow);
void QLXAppTaskBarDelete(QLXApp& rApp, UINT uId);
