// The HotSync notifier library, loaded by HotSync Manager and by both main
// programs.  Its flags sit in a section that the loader shares between every
// process that has this very file loaded.
#include <windows.h>

#include "framework/core/QLXLog.h"
#include "zuvi/notifier/LUMNotifier.h"

namespace {

__attribute__((section(".lumshr"), shared)) LUMNotifFlags gSharedFlags = {0, 0, 0, 0, 0};

struct NotifierStatics {
    // this library's own event source: its errors are logged under its name
    NotifierStatics() { pQLXLog = new QLXLog(TEXT("LUMTRAK Notifier")); }
} gNotifierStatics;

LUMNotifier gNotifier(gSharedFlags);

} // namespace

extern "C" int HS_Notify(int iEvent)
{
    return gNotifier.Notify(iEvent);
}

extern "C" unsigned char QLXLUMTRAKEdit(unsigned char bBegin, const wchar_t* pMessage)
{
    return gNotifier.Edit(bBegin != 0, pMessage) ? 1 : 0;
}

extern "C" int GetNotifierVersion()
{
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        gNotifier.Attach();
    return TRUE;
}
