// The notifier's gate between a HotSync synchronisation and the desktop
// program's bulk work on course files.  The flags live wherever the caller
// keeps them (the library keeps them in its shared section, so every process
// that loads the same file sees the same flags); each flag is read and written
// only under its named mutex, and the mutexes are taken in one order only:
// HotSyncInProgress, LUMTRAKEditInProgress, HotSyncSuccessful.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/core/QLXAppMutex.h"

struct LUMNotifFlags {
    unsigned char bHotSyncInProgress;
    unsigned char bLUMTRAKEditInProgress;
    unsigned char bHotSyncSuccessful;
    // The process that set bHotSyncInProgress, by its id and its start time
    // (an id is used again after its process ends): a synchronisation whose
    // process has ended, killed or crashed, holds nobody off.
    DWORD dwHotSyncProcess;
    unsigned long long uHotSyncProcessStart;
};

class LUMNotifier {
public:
    static constexpr const wchar_t* kHotSyncMutex = L"QLXSOFT LUMTRAK HotSyncInProgress";
    static constexpr const wchar_t* kEditMutex = L"QLXSOFT LUMTRAK LUMTRAKEditInProgress";
    static constexpr const wchar_t* kSuccessMutex = L"QLXSOFT LUMTRAK HotSyncSuccessful";
    static constexpr const wchar_t* kRefusal = L"Close Open Course or Complete Import/Export Before Attempting HotSync";
    static constexpr const wchar_t* kCaption = L"LUMTRAK";

    explicit LUMNotifier(LUMNotifFlags& rFlags) noexcept : rFlags(rFlags) {}
    ~LUMNotifier();
    LUMNotifier(const LUMNotifier&) = delete;
    LUMNotifier& operator=(const LUMNotifier&) = delete;

    // Creates this process's three mutex objects (those it has not yet) and
    // frees at once each one this process created.  A mutex that cannot be
    // made is logged; every call that needs it then fails safe.
    void Attach() noexcept;

    // HotSync Manager's events: 0 before a synchronisation (0 refuses it),
    // 2 after a successful one, 3 after any other; the rest change nothing.
    int Notify(int iEvent) noexcept;
    // The desktop program's gate: a begin is refused (pMessage shown) while a
    // synchronisation runs; an end clears the edit flag.  Answers the flag.
    bool Edit(bool bBegin, const wchar_t* pMessage) noexcept;

private:
    // Clears bHotSyncInProgress when the process that set it has ended; under
    // the HotSyncInProgress lock.
    void HotSyncHolderCheck() noexcept;

    LUMNotifFlags& rFlags;
    std::unique_ptr<QLXAppMutex> pHotSync;
    std::unique_ptr<QLXAppMutex> pSuccess;
    std::unique_ptr<QLXAppMutex> pEdit;
};
