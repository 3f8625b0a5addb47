/*
 * Keeps a HotSync synchronisation and the desktop program's edit work from starting over each
 * other. Attach has to make the mutexes before Notify can admit a synchronisation or Edit a begin.
 * Each side tests the other's flag and sets its own under the same two locks, so of two
 * simultaneous starts only one wins. Errors are logged and not passed on, and a start that met one
 * is refused.
 */
#include "zuvi/notifier/LUMNotifier.h"

#include <initializer_list>
#include <vector>

#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXMessageBox.h"

namespace {

const TCHAR* const kNotifierLocation = TEXT("LUMNotifier");

// The named mutexes of one call, taken in the order given and let go in the
// reverse order.  Release reports the first failure after trying them all; a
// hold that was not released is let go quietly.
class NotifierLocks {
public:
    NotifierLocks(std::initializer_list<std::pair<QLXAppMutex*, const wchar_t*>> locks)
    {
        for (const auto& [pMutex, pName] : locks) {
            if (pMutex == nullptr) {
                // The destructor does not run for an object whose constructor throws, so the locks
                // already taken are let go here, as in the handler below.
                LeaveQuietly();
                throw new QLXFatalError(kNotifierLocation, TEXT("Mutex not available: %s"), pName);
            }
            try {
                pMutex->Enter();
            } catch (QLXError*) {
                LeaveQuietly();
                throw;
            }
            vHeld.push_back(pMutex);
        }
    }
    ~NotifierLocks() { LeaveQuietly(); }
    NotifierLocks(const NotifierLocks&) = delete;
    NotifierLocks& operator=(const NotifierLocks&) = delete;

    void Release()
    {
        QLXError* pFirst = nullptr;
        while (!vHeld.empty()) {
            QLXAppMutex* pMutex = vHeld.back();
            // Removed before Leave is tried, so a mutex that fails is not tried again and the loop
            // ends.
            vHeld.pop_back();
            try {
                pMutex->Leave();
            } catch (QLXError* pError) {
                // Only one error can be thrown: if two mutexes fail, the first error goes to the
                // caller and the second to the log.
                if (pFirst == nullptr)
                    pFirst = pError;
                else
                    QLXErrorLogQuiet(pError);
            }
        }
        if (pFirst != nullptr)
            throw pFirst;
    }

private:
    void LeaveQuietly() noexcept
    {
        // After a completed Release the list is empty and this does nothing. No error may leave,
        // as the destructor can run while another exception is under way.
        try {
            Release();
        } catch (QLXError* pError) {
            QLXErrorLogQuiet(pError);
        }
    }

    std::vector<QLXAppMutex*> vHeld;
};

// The start time of a running process; 0 when it has ended or cannot be
// asked (a process that cannot be opened for lack of rights still runs).
unsigned long long ProcessStart(DWORD dwProcess, bool& rRunning) noexcept
{
    rRunning = false;
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcess);
    if (h == nullptr) {
        // Read directly after the failed call, before another one can change it.
        rRunning = ::GetLastError() == ERROR_ACCESS_DENIED;
        return 0;
    }
    DWORD dwCode = 0;
    FILETIME ftStart{}, ftExit{}, ftKernel{}, ftUser{};
    unsigned long long u = 0;
    // An ended process can still be opened while a handle to it exists, so the exit code decides,
    // not the opening.
    if (::GetExitCodeProcess(h, &dwCode) && dwCode == STILL_ACTIVE) {
        rRunning = true;
        // Joins the two halves into one number: high 2 and low 5 give 2 * 4294967296 + 5 =
        // 8589934597.
        if (::GetProcessTimes(h, &ftStart, &ftExit, &ftKernel, &ftUser))
            u = (static_cast<unsigned long long>(ftStart.dwHighDateTime) << 32) | ftStart.dwLowDateTime;
    }
    ::CloseHandle(h);
    return u;
}

void Refuse(const wchar_t* pText) noexcept
{
    QLXMessageBox(nullptr, pText != nullptr ? pText : L"", LUMNotifier::kCaption, MB_OK);
}

} // namespace

LUMNotifier::~LUMNotifier() = default;

void LUMNotifier::Attach() noexcept
{
    // the order in which the names are made; locks are taken in another
    for (auto* pSlot : {&pHotSync, &pSuccess, &pEdit}) {
        // A repeated call makes only the mutexes that are still missing.
        if (*pSlot)
            continue;
        const wchar_t* pName = pSlot == &pHotSync ? kHotSyncMutex : pSlot == &pSuccess ? kSuccessMutex : kEditMutex;
        try {
            // Held in a local until it is free: if Leave throws, the slot stays empty and
            // NotifierLocks reports the mutex as not available.
            auto pMutex = std::make_unique<QLXAppMutex>(pName, false);
            // asked for ownership: free it when this process made the mutex
            if (pMutex->Owner())
                pMutex->Leave();
            *pSlot = std::move(pMutex);
        } catch (QLXError* pError) {
            QLXErrorLogQuiet(pError);
        } catch (...) {
            QLXErrorLogQuiet(kNotifierLocation, TEXT("Unable to create mutex: %s"), pName);
        }
    }
}

void LUMNotifier::HotSyncHolderCheck() noexcept
{
    if (rFlags.bHotSyncInProgress == 0 || rFlags.dwHotSyncProcess == 0)
        return;
    bool bRunning = false;
    const unsigned long long uStart = ProcessStart(rFlags.dwHotSyncProcess, bRunning);
    // A start time of 0 is unknown and counts as a match, so doubt keeps the flag. With process
    // 1200 recorded as started at 500, a process 1200 started at 900 is a later one and the flag
    // is cleared; if access is denied, the start is 0 and the flag stays.
    const bool bSame = uStart == 0 || rFlags.uHotSyncProcessStart == 0 || uStart == rFlags.uHotSyncProcessStart;
    if (bRunning && bSame)
        return;
    QLXErrorLogQuiet(kNotifierLocation, TEXT("HotSync ended without its end event: process %u"),
                     static_cast<unsigned>(rFlags.dwHotSyncProcess));
    rFlags.bHotSyncInProgress = 0;
    rFlags.dwHotSyncProcess = 0;
    rFlags.uHotSyncProcessStart = 0;
}

int LUMNotifier::Notify(int iEvent) noexcept
{
    try {
        switch (iEvent) {
        case 0: {
            NotifierLocks locks{{pHotSync.get(), kHotSyncMutex}, {pEdit.get(), kEditMutex}};
            const bool bRefused = rFlags.bLUMTRAKEditInProgress != 0;
            if (!bRefused) {
                bool bRunning = false;
                rFlags.bHotSyncInProgress = 1;
                rFlags.dwHotSyncProcess = ::GetCurrentProcessId();
                // If no start time can be had, 0 is stored and HotSyncHolderCheck later goes by
                // the id alone.
                rFlags.uHotSyncProcessStart = ProcessStart(rFlags.dwHotSyncProcess, bRunning);
            }
            // Released before the message box, which waits for the user; other processes would be
            // held up at the mutexes until it closes.
            locks.Release();
            if (bRefused)
                Refuse(kRefusal);
            return bRefused ? 0 : 1;
        }
        case 2: {
            NotifierLocks locks{{pHotSync.get(), kHotSyncMutex}, {pSuccess.get(), kSuccessMutex}};
            rFlags.bHotSyncSuccessful = 1;
            rFlags.bHotSyncInProgress = 0;
            // The start time may stay: it is read only while the in-progress flag is set, and
            // event 0 writes it anew.
            rFlags.dwHotSyncProcess = 0;
            locks.Release();
            return 1;
        }
        case 3: {
            // One lock is enough, as bHotSyncSuccessful keeps its value here.
            NotifierLocks locks{{pHotSync.get(), kHotSyncMutex}};
            rFlags.bHotSyncInProgress = 0;
            rFlags.dwHotSyncProcess = 0;
            locks.Release();
            return 1;
        }
        default:
            return 1;
        }
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    } catch (...) {
        QLXErrorLogQuiet(kNotifierLocation, TEXT("Unexpected error at event %d"), iEvent);
    }
    // a synchronisation that cannot be guarded does not begin
    return iEvent == 0 ? 0 : 1;
}

bool LUMNotifier::Edit(bool bBegin, const wchar_t* pMessage) noexcept
{
    bool bRefused = false;
    try {
        NotifierLocks locks{{pHotSync.get(), kHotSyncMutex}, {pEdit.get(), kEditMutex}};
        // Comes before the test, so that a flag left by an ended process does not refuse this
        // begin.
        HotSyncHolderCheck();
        // Only a begin can be refused; an end clears the edit flag even while a synchronisation is
        // marked as running.
        bRefused = bBegin && rFlags.bHotSyncInProgress != 0;
        if (!bRefused)
            rFlags.bLUMTRAKEditInProgress = bBegin ? 1 : 0;
        // Copied under the lock, since another process can change the flag after the release. A
        // granted begin gives true, an end gives false.
        const bool bResult = rFlags.bLUMTRAKEditInProgress != 0;
        locks.Release();
        if (bRefused)
            Refuse(pMessage);
        return bResult;
    } catch (QLXError* pError) {
        QLXErrorLogQuiet(pError);
    } catch (...) {
        QLXErrorLogQuiet(kNotifierLocation, TEXT("Unexpected error in the edit gate"));
    }
    // the gate could not be consulted: the operation does not begin
    if (bBegin)
        Refuse(pMessage);
    return false;
}
