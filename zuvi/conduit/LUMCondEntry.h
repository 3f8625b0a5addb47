// The conduit library's entries as HotSync Manager calls them, apart from
// the library's exports so that a test can call them in its own process.
// Each begins with lumcondInitConduit; results are 0 on success.
#pragma once

#include <windows.h>

#include "platform/hotsync/QLXHotSync.h"

// The library's module and its attach count, kept by the entry point.
void lumcondAttach(HINSTANCE hModule) noexcept;
// At the last detach the application object is deleted.
void lumcondDetach() noexcept;
// Makes the application object ("LUMTRAK Conduit") on the first call.
void lumcondInitConduit();
// The Sync Manager handle of the running synchronisation, 0 when none.
DWORD lumcondSyncHandle() noexcept;

long lumcondCfgConduit(long iType, void* pArgs, DWORD* pSize);
long lumcondConfigureConduit(CSyncPreference& rPreference);
long lumcondGetConduitInfo(long iInfo, void* pRequest, void* pOut, DWORD* pSize);
long lumcondGetConduitName(char* pName, WORD wLength);
DWORD lumcondGetConduitVersion();
long lumcondOpenConduit(QLXConduitProgress pProgress, CSyncProperties& rProperties);
long lumcondSubscriptionSupported();
