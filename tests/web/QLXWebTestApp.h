#pragma once

#include "framework/core/QLXApp.h"

// The application object the error and debug boxes need; made once.
inline void QLXWebTestApp()
{
    if (pQLXApp == nullptr) {
        static TCHAR empty[1] = {0};
        pQLXApp = new QLXApp(::GetModuleHandle(nullptr), empty, SW_SHOW);
        pQLXApp->TitleSet(TEXT("Web Test"));
    }
}
