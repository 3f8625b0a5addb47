// What the stand-in libraries share: reading their settings from the
// environment and appending one line per call to the file a setting names.
// Header-only: each stand-in is a library of its own, built apart from the
// framework.
#pragma once

#include <windows.h>

#include <string>

// The value of an environment variable, empty when unset or too long.
inline std::string QLXStandInEnv(const char* pName)
{
    char a[1024];
    const DWORD n = GetEnvironmentVariableA(pName, a, sizeof(a));
    return n && n < sizeof(a) ? std::string(a, n) : std::string();
}

// Appends sLine and a line feed to the file named by the variable pLogVar;
// nothing when the variable is unset or the file cannot be opened.
inline void QLXStandInRecord(const char* pLogVar, const std::string& sLine)
{
    const std::string sPath = QLXStandInEnv(pLogVar);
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
