// A watch over the running test: a test that runs longer than its limit
// prints its name, how long it has run and where its thread waits (the
// thread's frames, module and offset each), and ends the process, so that a
// hang says where it is instead of running into CTest's timeout silently.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/QLXTestSupport.h"

void QLXTestPrintAddress(const void* p)
{
    HMODULE hModule = nullptr;
    char name[MAX_PATH] = "?";
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCSTR>(p), &hModule))
        ::GetModuleFileNameA(hModule, name, MAX_PATH);
    std::fprintf(stderr, "  %p  %s+0x%llx\n", p, name,
                 static_cast<unsigned long long>(static_cast<const char*>(p) - reinterpret_cast<const char*>(hModule)));
}

namespace {

// The frames of a stopped thread, newest first.
void PrintFrames(HANDLE hThread)
{
    CONTEXT ctx{};
    ctx.ContextFlags = CONTEXT_FULL;
    if (!::GetThreadContext(hThread, &ctx)) {
        std::fprintf(stderr, "  (its frames cannot be read: %lu)\n", ::GetLastError());
        return;
    }
#if defined(__x86_64__) || defined(_M_X64)
    for (int i = 0; i < 48 && ctx.Rip != 0; ++i) {
        QLXTestPrintAddress(reinterpret_cast<const void*>(ctx.Rip));
        DWORD64 uBase = 0;
        PRUNTIME_FUNCTION pFunction = ::RtlLookupFunctionEntry(ctx.Rip, &uBase, nullptr);
        if (pFunction == nullptr) {
            // a leaf function: its return address is on top of the stack
            ctx.Rip = *reinterpret_cast<const DWORD64*>(ctx.Rsp);
            ctx.Rsp += 8;
            continue;
        }
        void* pHandlerData = nullptr;
        DWORD64 uFrame = 0;
        ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, uBase, ctx.Rip, pFunction, &ctx, &pHandlerData, &uFrame, nullptr);
    }
#else
    QLXTestPrintAddress(reinterpret_cast<const void*>(static_cast<uintptr_t>(ctx.Eip)));
#endif
}

// What the listener records and the watching thread reads; it lives as long
// as the process (the listener goes with GoogleTest's objects at the exit,
// while the thread may still look).
struct Watched {
    HANDLE hTestThread = nullptr;
    DWORD dwLimit = 0;
    std::mutex mName;
    std::string sRunning;
    std::atomic<DWORD> dwStarted{0};
    std::atomic<bool> bRunning{false};
};

class Watch : public testing::EmptyTestEventListener {
public:
    explicit Watch(Watched& r) : rWatched(r) {}

    void OnTestStart(const testing::TestInfo& rInfo) override
    {
        {
            std::lock_guard<std::mutex> lock(rWatched.mName);
            rWatched.sRunning = std::string(rInfo.test_suite_name()) + "." + rInfo.name();
        }
        rWatched.dwStarted = ::GetTickCount();
        rWatched.bRunning = true;
    }
    void OnTestEnd(const testing::TestInfo&) override { rWatched.bRunning = false; }

private:
    Watched& rWatched;
};

DWORD WINAPI WatchRun(void* p)
{
    auto& r = *static_cast<Watched*>(p);
    for (;;) {
        ::Sleep(1000);
        if (!r.bRunning || ::GetTickCount() - r.dwStarted < r.dwLimit)
            continue;
        std::string s;
        {
            std::lock_guard<std::mutex> lock(r.mName);
            s = r.sRunning;
        }
        std::fprintf(stderr, "\n*** test %s has run %lu s, longer than its limit; its thread waits in:\n", s.c_str(),
                     (::GetTickCount() - r.dwStarted) / 1000);
        ::SuspendThread(r.hTestThread);
        PrintFrames(r.hTestThread);
        std::fflush(stderr);
        ::TerminateProcess(::GetCurrentProcess(), 4);
    }
}

} // namespace

void QLXTestWatchStart(int iSeconds)
{
    auto* pWatched = new Watched;  // for the whole process
    pWatched->hTestThread = ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION,
                                         FALSE, ::GetCurrentThreadId());
    pWatched->dwLimit = static_cast<DWORD>(iSeconds) * 1000;
    testing::UnitTest::GetInstance()->listeners().Append(new Watch(*pWatched));
    HANDLE h = ::CreateThread(nullptr, 0, &WatchRun, pWatched, 0, nullptr);
    if (h != nullptr)
        ::CloseHandle(h);
}
