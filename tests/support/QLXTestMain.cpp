// The main of every test executable.
//
// A crash must fail the run loudly: the unhandled-exception filter prints the
// exception and a backtrace and ends the process with the exception code
// (Wine's debugger is switched off by the harness), naming the test that
// was running.  Message boxes never reach the screen: a box that no test
// expected (no QLXTestBoxes alive) fails the running test with its caption and
// text, and is answered with OK (No for a question).  "--qlx-child NAME ARGS"
// runs a registered child body instead of the tests; "--qlx-child gtest
// FILTER" runs the named tests, disabled ones included.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXMessageBox.h"
#include "tests/support/QLXTestSupport.h"

namespace {

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pInfo)
{
    DWORD code = pInfo->ExceptionRecord->ExceptionCode;
    std::fprintf(stderr, "\n*** unhandled exception 0x%08lx at %p\n", code, pInfo->ExceptionRecord->ExceptionAddress);
    if (const testing::TestInfo* pTest = testing::UnitTest::GetInstance()->current_test_info())
        std::fprintf(stderr, "*** in test %s.%s\n", pTest->test_suite_name(), pTest->name());
    QLXTestPrintAddress(pInfo->ExceptionRecord->ExceptionAddress);
    void* frames[48];
    USHORT n = ::RtlCaptureStackBackTrace(0, 48, frames, nullptr);
    for (USHORT i = 0; i < n; ++i)
        QLXTestPrintAddress(frames[i]);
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
    const QLXString tCaption = pCaption != nullptr ? pCaption : TEXT("");
    const QLXString tText = pText != nullptr ? pText : TEXT("");
    ADD_FAILURE() << "unexpected message box (flags 0x" << std::hex << uType << std::dec << ") \"" << tCaption
                  << "\": \"" << tText << "\"";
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

    std::string tFilter;
    char tAlsoDisabled[] = "--gtest_also_run_disabled_tests";
    char* vChildArgv[] = {argv[0], nullptr, tAlsoDisabled, nullptr};
    if (argc == 4 && std::strcmp(argv[1], "--qlx-child") == 0 && std::strcmp(argv[2], "gtest") == 0) {
        tFilter = std::string("--gtest_filter=") + argv[3];
        vChildArgv[1] = tFilter.data();
        argc = 3;
        argv = vChildArgv;
    } else if (argc >= 3 && std::strcmp(argv[1], "--qlx-child") == 0) {
        return QLXTestRunChild(argv[2], argc - 3, argv + 3);
    }

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
