// The notifier library as the main routine's tests need it: QLXLUMTRAKEdit
// answers QLX_NOTIF_ANSWER ("no" refuses a begin) and appends one line per
// call to the file named by QLX_NOTIF_LOG.  Built without the export when
// LUMNOTIF_BARE is defined.
#include <windows.h>

#include "platform/QLXStandInLog.h"

#include <string>

#ifndef LUMNOTIF_BARE
extern "C" __declspec(dllexport) unsigned char QLXLUMTRAKEdit(unsigned char bBegin, const wchar_t* pMessage)
{
    char a[512] = {};
    if (pMessage != nullptr)
        WideCharToMultiByte(CP_UTF8, 0, pMessage, -1, a, sizeof(a) - 1, nullptr, nullptr);
    QLXStandInRecord("QLX_NOTIF_LOG", std::string("edit ") + (bBegin ? "1 " : "0 ") + (pMessage != nullptr ? a : "(null)"));
    return bBegin && QLXStandInEnv("QLX_NOTIF_ANSWER") == "no" ? 0 : 1;
}
#endif

extern "C" __declspec(dllexport) int GetNotifierVersion()
{
    return 1;
}
