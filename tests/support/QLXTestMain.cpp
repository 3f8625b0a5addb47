// The main of every test executable.
//
// A crash must fail the run loudly: the unhandled-exception filter prints the
// exception and a backtrace and ends the process with the exception code
// (Wine's debugger is switched off by the harness).  Message boxes never
// reach the screen: until a test installs its own answers, a box is printed
// and answered with OK.  "--qlx-child NAME ARGS" runs a registered child body
// instead of the tests.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include <gtest/gtest.h>

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "tests/support/QLXTestSupport.h"

namespace {

void PrintAddress(const void* p)
{
    HMODULE hModule = nullptr;
    char name[MAX_PATH] = "?";
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCSTR>(p), &hModule))
        ::GetModuleFileNameA(hModule, name, MAX_PATH);
    std::fprintf(stderr, "  %p  %s+0x%llx\n", p, name,
                 static_cast<unsigned long long>(static_cast<const char*>(p) - reinterpret_cast<const char*>(hModule)));
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pInfo)
{
    DWORD code = pInfo->ExceptionRecord->ExceptionCode;
    std::fprintf(stderr, "\n*** unhandled exception 0x%08lx at %p\n", code, pInfo->ExceptionRecord->ExceptionAddress);
    PrintAddress(pInfo->ExceptionRecord->ExceptionAddress);
    void* frames[48];
    USHORT n = ::RtlCaptureStackBackTrace(0, 48, frames, nullptr);
    for (USHORT i = 0; i < n; ++i)
        PrintAddress(frames[i]);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnTerminate()
{
    std::fprintf(stderr, "\n*** std::terminate called\n");
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
}

int UnexpectedBox(HWND, LPCTSTR pText, LPCTSTR pCaption, UINT uType)
{
#ifdef UNICODE
    std::fprintf(stderr, "[message box %#x] %ls: %ls\n", uType, pCaption, pText);
#else
    std::fprintf(stderr, "[message box %#x] %s: %s\n", uType, pCaption, pText);
#endif
    return (uType & MB_TYPEMASK) == MB_YESNO || (uType & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDOK;
}

} // namespace

int main(int argc, char** argv)
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(&CrashFilter);
    std::set_terminate(&OnTerminate);
    QLXMessageBoxHandlerSet(&UnexpectedBox);
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    if (argc >= 3 && std::strcmp(argv[1], "--qlx-child") == 0)
        return QLXTestRunChild(argv[2], argc - 3, argv + 3);

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
