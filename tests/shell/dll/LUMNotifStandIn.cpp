// The notifier library as the main routine's tests need it: QLXLUMTRAKEdit
// answers QLX_NOTIF_ANSWER ("no" refuses a begin) and appends one line per
// call to the file named by QLX_NOTIF_LOG.  Built without the export when
// LUMNOTIF_BARE is defined.
#include <windows.h>

#include <string>

namespace {

std::string Env(const char* pName)
{
    char a[1024];
    const DWORD n = GetEnvironmentVariableA(pName, a, sizeof(a));
    return n && n < sizeof(a) ? std::string(a, n) : std::string();
}

void Record(const std::string& sLine)
{
    const std::string sPath = Env("QLX_NOTIF_LOG");
    if (sPath.empty())
        return;
    HANDLE h = CreateFileA(sPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    const std::string s = sLine + "\n";
    DWORD dw = 0;
    WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &dw, nullptr);
    CloseHandle(h);
}

} // namespace

#ifndef LUMNOTIF_BARE
extern "C" __declspec(dllexport) unsigned char QLXLUMTRAKEdit(unsigned char bBegin, const wchar_t* pMessage)
{
    char a[512] = {};
    if (pMessage != nullptr)
        WideCharToMultiByte(CP_UTF8, 0, pMessage, -1, a, sizeof(a) - 1, nullptr, nullptr);
    Record(std::string("edit ") + (bBegin ? "1 " : "0 ") + (pMessage != nullptr ? a : "(null)"));
    return bBegin && Env("QLX_NOTIF_ANSWER") == "no" ? 0 : 1;
}
#endif

extern "C" __declspec(dllexport) int GetNotifierVersion()
{
    return 1;
}
