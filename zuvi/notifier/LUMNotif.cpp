// The HotSync notifier library, loaded by HotSync Manager and by both main programs.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
