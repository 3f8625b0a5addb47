#include <gtest/gtest.h>

#include <atomic>

#include "framework/core/QLXApp.h"
#include "framework/core/QLXAppMutex.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXStr.h"
#include "tests/support/QLXTestSupport.h"

namespace {

// Kernel-object names travel to the child as 8-bit arguments; they are ASCII.
std::string Arg(const QLXString& t)
{
    return QLXStringToANSI(QLXStringToW(t));
}

QLXString Name(const std::string& s)
{
    return QLXStringFromW(QLXStringFromANSI(s));
}

// Runs pBody on another thread; false when it has not finished within the time
// (the thread is then ended so that the test reports instead of hanging).
bool OnOtherThread(void (*pBody)(void*), void* pArg, DWORD iMilliseconds = 10000)
{
    struct Call {
        void (*pBody)(void*);
        void* pArg;
    } call{pBody, pArg};
    HANDLE h = ::CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* c = static_cast<Call*>(p);
            c->pBody(c->pArg);
            return 0;
        },
        &call, 0, nullptr);
    if (h == nullptr)
        return false;
    bool bDone = ::WaitForSingleObject(h, iMilliseconds) == WAIT_OBJECT_0;
    if (!bDone)
        ::TerminateThread(h, 1);
    ::CloseHandle(h);
    return bDone;
}

void Fail()
{
    throw new QLXFatalError(TEXT("Test::Fail()"), TEXT("between grab and release"));
}

} // namespace

// A second instance: exits with code 1 inside the constructor when the name is
// taken; otherwise reports 10 + its owner flag.
QLXTEST_CHILD(instance)
{
    QLXAppMutex m(Name(vArgs.at(0)).c_str(), true);
    return 10 + (m.Owner() ? 1 : 0);
}

TEST(QLXAppMutex, SecondProcessExitsWithCode1WhileTheFirstHoldsTheName)
{
    QLXString tName = QLXTestUniqueName(TEXT("qlxtest-instance"));
    {
        QLXAppMutex first(tName.c_str(), true);
        EXPECT_TRUE(first.Owner());
        EXPECT_EQ(::RegisterWindowMessage(tName.c_str()), first.Message());
        EXPECT_NE(0u, first.Message());

        QLXTestChild second("instance", {Arg(tName)});
        EXPECT_EQ(1u, second.Wait());
        EXPECT_TRUE(first.Owner());  // the first runs on unchanged

        // Another name is free: the child runs on and owns it.
        QLXTestChild other("instance", {Arg(QLXTestUniqueName(TEXT("qlxtest-other")))});
        EXPECT_EQ(11u, other.Wait());
    }
    // Once the first has gone, the name is free again.
    QLXTestChild later("instance", {Arg(tName)});
    EXPECT_EQ(11u, later.Wait());
}

TEST(QLXAppMutex, WithoutExitASecondObjectOpensTheSameMutex)
{
    QLXString tName = QLXTestUniqueName(TEXT("qlxtest-lock"));
    QLXAppMutex first(tName.c_str(), false);
    // The creator holds the initial ownership; a user of the lock gives it up first.
    first.Leave();
    QLXAppMutex second(tName.c_str(), false);
    EXPECT_FALSE(second.Owner());
    EXPECT_EQ(first.Message(), second.Message());

    // A hold that ends in an error is still released.
    try {
        QLXAppMutexLock hold(first);
        Fail();
    } catch (QLXFatalError* p) {
        QLXErrorEnd(p);
    }
    EXPECT_TRUE(OnOtherThread(
        [](void* p) {
            QLXAppMutexLock hold(*static_cast<QLXAppMutex*>(p));
        },
        &second));
}

// Opens the named semaphore, grabs it, says so, and releases it when told.
QLXTEST_CHILD(semaphore_holder)
{
    QLXSemaphore s(Name(vArgs.at(0)).c_str());
    QLXTestEvent grabbed(Name(vArgs.at(1))), release(Name(vArgs.at(2)));
    s.Grab();
    grabbed.Set();
    if (!release.Wait(30000))
        return 3;
    s.Release();
    return s.Created() ? 2 : 0;
}

TEST(QLXSemaphore, NamedSemaphoreBlocksAcrossProcesses)
{
    QLXString tName = QLXTestUniqueName(TEXT("qlxtest-sem"));
    QLXString tGrabbed = QLXTestUniqueName(TEXT("qlxtest-grabbed"));
    QLXString tRelease = QLXTestUniqueName(TEXT("qlxtest-release"));
    QLXSemaphore s(tName.c_str());
    EXPECT_TRUE(s.Created());
    EXPECT_EQ(::RegisterWindowMessage(tName.c_str()), s.Message());
    QLXTestEvent grabbed(tGrabbed), release(tRelease);

    QLXTestChild child("semaphore_holder", {Arg(tName), Arg(tGrabbed), Arg(tRelease)});
    ASSERT_TRUE(grabbed.Wait(30000));
    EXPECT_FALSE(s.GrabTimeout(200));
    release.Set();
    EXPECT_TRUE(s.GrabTimeout(30000));
    s.Release();
    EXPECT_EQ(0u, child.Wait());  // the child found it existing: created 0
}

TEST(QLXSemaphore, UnnamedIsACountOneLockWithoutMessage)
{
    QLXSemaphore s;
    EXPECT_TRUE(s.Created());
    EXPECT_EQ(0u, s.Message());
    s.Grab();
    // No owner thread: the same thread cannot take it twice ...
    EXPECT_FALSE(s.GrabTimeout(0));
    // ... and another thread may release it.
    EXPECT_TRUE(OnOtherThread([](void* p) { static_cast<QLXSemaphore*>(p)->Release(); }, &s));
    EXPECT_TRUE(s.GrabTimeout(0));
    s.Release();

    QLXString tWhat;
    try {
        s.Release();  // beyond the count of 1
    } catch (QLXFatalError* p) {
        tWhat = QLXString(p->Location()) + TEXT("|") + p->Message();
        QLXErrorEnd(p);
    }
    EXPECT_EQ(QLXString(TEXT("QLXSemaphore::Release()|Unable to wait: 298")), tWhat);

    QLXSemaphore other;
    EXPECT_TRUE(other.GrabTimeout(0));  // unnamed ones are separate
    other.Release();
}

TEST(QLXSemaphore, GuardsReleaseOnErrors)
{
    QLXSemaphore s;
    try {
        QLXSemaphoreLock hold(s);
        EXPECT_FALSE(s.GrabTimeout(0));
        Fail();
    } catch (QLXFatalError* p) {
        QLXErrorEnd(p);
    }
    EXPECT_TRUE(s.GrabTimeout(0));
    s.Release();

    QLXCriticalSection cs;
    try {
        QLXCriticalSectionLock hold(cs);
        Fail();
    } catch (QLXFatalError* p) {
        QLXErrorEnd(p);
    }
    EXPECT_TRUE(OnOtherThread(
        [](void* p) {
            QLXCriticalSectionLock hold(*static_cast<QLXCriticalSection*>(p));
        },
        &cs));
}

TEST(QLXAppMutex, MainProgramsExitWhileTheInstanceNameIsHeld)
{
    // Both editions share the name, so either one holding it ends the other.
    QLXAppMutex running(TEXT("Quillfeather Software LUMTRAK"), false);
    for (const TCHAR* pProgram : {TEXT("LUMTRAKW.exe"), TEXT("LUMTRAK.exe")}) {
        QLXString tPath = QLXApp::Directory() + TEXT("\\..\\bin\\") + pProgram;
        if (::GetFileAttributes(tPath.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "the main programs are not built";
        STARTUPINFO si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        QLXString tCommand = TEXT("\"") + tPath + TEXT("\"");
        ASSERT_TRUE(::CreateProcess(tPath.c_str(), tCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                    &pi));
        DWORD dwCode = STILL_ACTIVE;
        if (::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(pi.hProcess, &dwCode);
        else
            ::TerminateProcess(pi.hProcess, 9);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        EXPECT_EQ(1u, dwCode);
    }
}

TEST(QLXAppMutex, NameTakenByAnotherKindOfObjectFails)
{
    QLXString tMutexName = QLXTestUniqueName(TEXT("qlxtest-clash"));
    QLXString tSemName = QLXTestUniqueName(TEXT("qlxtest-clash"));
    QLXAppMutex mutex(tMutexName.c_str(), false);
    QLXSemaphore sem(tSemName.c_str());
    EXPECT_EQ(QLXString(TEXT("QLXSemaphore::QLXSemaphore()|Unexpected Semaphore Error: 6")),
              QLXTestThrown([&] { QLXSemaphore s(tMutexName.c_str()); }));
    EXPECT_EQ(QLXString(TEXT("QLXAppMutex::QLXAppMutex()|Unexpected Mutex Error: 6")),
              QLXTestThrown([&] { QLXAppMutex m(tSemName.c_str(), true); }));
}
