// Locks: the named single-instance mutex, count-1 semaphores (named or not)
// and the in-process critical section, with scoped guards so that a hold is
// released on every path, errors included.
#pragma once

#include "framework/core/QLXString.h"

class QLXCriticalSection {
public:
    QLXCriticalSection() noexcept;
    virtual ~QLXCriticalSection();
    QLXCriticalSection(const QLXCriticalSection&) = delete;
    QLXCriticalSection& operator=(const QLXCriticalSection&) = delete;

    void Enter() noexcept;
    void Leave() noexcept;

private:
    CRITICAL_SECTION cs;
};

class QLXSemaphore {
public:
    explicit QLXSemaphore(const TCHAR* pName = nullptr);
    virtual ~QLXSemaphore();
    QLXSemaphore(const QLXSemaphore&) = delete;
    QLXSemaphore& operator=(const QLXSemaphore&) = delete;

    void Grab();
    // Waits at most iMilliseconds; true when the semaphore was taken.
    bool GrabTimeout(DWORD iMilliseconds);
    void Release();

    bool Created() const noexcept { return bCreated != 0; }
    UINT Message() const noexcept { return uMessage; }

private:
    QLXString tName;
    HANDLE hSemaphore = nullptr;
    unsigned char bCreated = 1;
    UINT uMessage = 0;
};

class QLXAppMutex {
public:
    // With bExitIfRunning, a process that finds the mutex taken broadcasts the
    // registered message and ends at once with exit code 1.
    QLXAppMutex(const TCHAR* pName, bool bExitIfRunning);
    virtual ~QLXAppMutex();
    QLXAppMutex(const QLXAppMutex&) = delete;
    QLXAppMutex& operator=(const QLXAppMutex&) = delete;

    void Enter();
    void Leave();

    bool Owner() const noexcept { return bOwner != 0; }
    UINT Message() const noexcept { return uMessage; }

private:
    unsigned char bExitIfRunning = 0;
    QLXString tName;
    HANDLE hMutex = nullptr;
    unsigned char bOwner = 1;
    UINT uMessage = 0;
};

// Scoped holds.
class QLXCriticalSectionLock {
public:
    explicit QLXCriticalSectionLock(QLXCriticalSection& cs) noexcept : rCs(cs) { rCs.Enter(); }
    ~QLXCriticalSectionLock() { rCs.Leave(); }
    QLXCriticalSectionLock(const QLXCriticalSectionLock&) = delete;
    QLXCriticalSectionLock& operator=(const QLXCriticalSectionLock&) = delete;

private:
    QLXCriticalSection& rCs;
};

class QLXSemaphoreLock {
public:
    explicit QLXSemaphoreLock(QLXSemaphore& s) : rSem(s) { rSem.Grab(); }
    ~QLXSemaphoreLock();
    QLXSemaphoreLock(const QLXSemaphoreLock&) = delete;
    QLXSemaphoreLock& operator=(const QLXSemaphoreLock&) = delete;

private:
    QLXSemaphore& rSem;
};

class QLXAppMutexLock {
public:
    explicit QLXAppMutexLock(QLXAppMutex& m) : rMutex(m) { rMutex.Enter(); }
    ~QLXAppMutexLock();
    QLXAppMutexLock(const QLXAppMutexLock&) = delete;
    QLXAppMutexLock& operator=(const QLXAppMutexLock&) = delete;

private:
    QLXAppMutex& rMutex;
};
