// Starting a program of the build from a test and waiting for its exit code.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// Starts "sExe sArguments"; the process handle, or null (and a failure) when it cannot start.
inline HANDLE QLXTestProcessStart(const std::string& sExe, const std::string& sArguments)
{
    std::string sCommand = "\"" + sExe + "\" " + sArguments;
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(sExe.c_str(), sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "cannot start " << sExe << ": " << ::GetLastError();
        return nullptr;
    }
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Waits up to two minutes for the process and closes its handle: its exit
// code, or STILL_ACTIVE for one that had to be ended.
inline DWORD QLXTestProcessWait(HANDLE h)
{
    DWORD dw = STILL_ACTIVE;
    if (h != nullptr && ::WaitForSingleObject(h, 120000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(h, &dw);
    if (h != nullptr) {
        if (dw == STILL_ACTIVE)
            ::TerminateProcess(h, 1);
        ::CloseHandle(h);
    }
    return dw;
}
