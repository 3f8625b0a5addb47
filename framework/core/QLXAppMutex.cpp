/*
 * Wraps a Win32 critical section, a count-one semaphore and a mutex that can show whether its name
 * was already in use. The semaphore and mutex constructors create or join the kernel object, note
 * whether it existed before and register a window message under the same name. Waits and releases
 * turn a failed system call into a thrown QLXFatalError, whereas the destructors log instead. The
 * guard destructors at the end give back the hold that their constructors took.
 */
#include "framework/core/QLXAppMutex.h"

#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"

QLXCriticalSection::QLXCriticalSection() noexcept
{
    ::InitializeCriticalSection(&cs);
}

QLXCriticalSection::~QLXCriticalSection()
{
    ::DeleteCriticalSection(&cs);
}

void QLXCriticalSection::Enter() noexcept
{
    ::EnterCriticalSection(&cs);
}

void QLXCriticalSection::Leave() noexcept
{
    ::LeaveCriticalSection(&cs);
}

QLXSemaphore::QLXSemaphore(const TCHAR* pName)
{
    static const TCHAR* const kLocation = TEXT("QLXSemaphore::QLXSemaphore()");
    if (pName != nullptr)
        tName = pName;
    ::SetLastError(0);
    // Initial and maximum count are both 1: the first Grab takes the count to 0, a second one
    // waits, and Release brings it back to 1. If the name already exists, both values are ignored
    // and the existing count stays in force.
    hSemaphore = ::CreateSemaphore(nullptr, 1, 1, pName);
    // Read before any further system call, because that call may overwrite the thread's last
    // error.
    DWORD dwError = ::GetLastError();
    if (hSemaphore == nullptr && dwError != ERROR_ALREADY_EXISTS)
        throw new QLXFatalError(QLXCode(dwError), kLocation, TEXT("Unexpected Semaphore Error: %d"),
                                static_cast<int>(dwError));
    if (hSemaphore == nullptr || dwError == ERROR_ALREADY_EXISTS)
        bCreated = 0;
    uMessage = pName != nullptr ? ::RegisterWindowMessage(pName) : 0;
    if (hSemaphore == nullptr) {
        hSemaphore = ::OpenSemaphore(SEMAPHORE_ALL_ACCESS, FALSE, pName);
        if (hSemaphore == nullptr) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kLocation, TEXT("Unable to open semaphore: %d"), e.Int());
        }
    }
}

QLXSemaphore::~QLXSemaphore()
{
    if (hSemaphore != nullptr && !::CloseHandle(hSemaphore))
        QLXErrorLogQuiet(TEXT("QLXSemaphore::~QLXSemaphore()"), TEXT("Unable to close semaphore handle: %d"),
                         static_cast<int>(::GetLastError()));
}

void QLXSemaphore::Grab()
{
    if (::WaitForSingleObject(hSemaphore, INFINITE) == WAIT_FAILED) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXSemaphore::Grab()"), TEXT("Unable to wait: %d"), e.Int());
    }
}

bool QLXSemaphore::GrabTimeout(DWORD iMilliseconds)
{
    // An expired wait is not an error: it gives false, and the caller must not call Release for
    // it. With 0 milliseconds this only tests the semaphore.
    DWORD r = ::WaitForSingleObject(hSemaphore, iMilliseconds);
    if (r == WAIT_FAILED) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXSemaphore::Grab()"), TEXT("Unable to wait: %d"), e.Int());
    }
    return r == WAIT_OBJECT_0;
}

void QLXSemaphore::Release()
{
    // Fails when the count is already 1, so a Release without a matching Grab throws.
    if (!::ReleaseSemaphore(hSemaphore, 1, nullptr)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXSemaphore::Release()"), TEXT("Unable to wait: %d"), e.Int());
    }
}

QLXAppMutex::QLXAppMutex(const TCHAR* pName, bool bExit) : bExitIfRunning(bExit ? 1 : 0)
{
    static const TCHAR* const kLocation = TEXT("QLXAppMutex::QLXAppMutex()");
    if (pName != nullptr)
        tName = pName;
    ::SetLastError(0);
    // TRUE asks for ownership at creation, which is granted only when the mutex is new. The
    // creating thread then holds it without calling Enter.
    hMutex = ::CreateMutex(nullptr, TRUE, pName);
    DWORD dwError = ::GetLastError();
    if (hMutex == nullptr && dwError != ERROR_ALREADY_EXISTS)
        throw new QLXFatalError(QLXCode(dwError), kLocation, TEXT("Unexpected Mutex Error: %d"),
                                static_cast<int>(dwError));
    if (hMutex == nullptr || dwError == ERROR_ALREADY_EXISTS)
        bOwner = 0;
    uMessage = ::RegisterWindowMessage(tName.c_str());
    // Joining an existing mutex yields a valid handle plus ERROR_ALREADY_EXISTS, so the error code
    // has to be tested as well as the handle. The message is registered before this point because
    // the broadcast needs its number.
    if ((hMutex == nullptr || dwError != 0) && bExitIfRunning) {
        ::PostMessage(HWND_BROADCAST, uMessage, 0, 0);
        ::ExitProcess(1);
    }
    if (hMutex == nullptr) {
        hMutex = ::OpenMutex(MUTEX_ALL_ACCESS, FALSE, pName);
        if (hMutex == nullptr) {
            const QLXOSCode e = QLXLastError();
            throw new QLXFatalError(e, kLocation, TEXT("Unable to open mutex: %d"), e.Int());
        }
    }
}

QLXAppMutex::~QLXAppMutex()
{
    if (hMutex != nullptr && !::CloseHandle(hMutex))
        QLXErrorLogQuiet(TEXT("QLXAppMutex::~QLXAppMutex()"), TEXT("Unable to close mutex handle: %d"),
                         static_cast<int>(::GetLastError()));
}

void QLXAppMutex::Enter()
{
    // The owning thread passes at once, but each successful wait needs its own ReleaseMutex.
    DWORD r = ::WaitForSingleObject(hMutex, INFINITE);
    // an abandoned mutex is owned by us now, like a normal grant
    if (r == WAIT_FAILED) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXAppMutex::Enter()"), TEXT("Unable to wait: %d"), e.Int());
    }
}

void QLXAppMutex::Leave()
{
    if (!::ReleaseMutex(hMutex)) {
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("QLXAppMutex::Leave()"), TEXT("Unable to wait: %d"), e.Int());
    }
}

QLXSemaphoreLock::~QLXSemaphoreLock()
{
    // Destructors are noexcept by default, so an error that escaped here would terminate the
    // process.
    try {
        rSem.Release();
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
}

QLXAppMutexLock::~QLXAppMutexLock()
{
    try {
        rMutex.Leave();
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    }
}
