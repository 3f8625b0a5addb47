// The entries of the Zuvi Desktop libraries that the conduit installer binds
// by name at run time: the conduit manager (CondMgr), the HotSync programming
// interface (HSAPI), the install aide (InstAide) and the user data library
// (UserData).  Shared by their stand-ins and the installer.  All texts are
// 8-bit; the entries use the standard calling convention.
#pragma once

#include <windows.h>

extern "C" {
// CondMgr
using CmGetHotSyncExecPathFn = int(WINAPI*)(char* pPath, int* pSize);
using CmGetLibVersionFn = WORD(WINAPI*)();
using CmInstallCreatorFn = int(WINAPI*)(const char* pCreator, int iKind);
using CmRemoveConduitByCreatorIDFn = int(WINAPI*)(const char* pCreator);
using CmSetCreatorTextFn = int(WINAPI*)(const char* pCreator, const char* pValue);
using CmSetCreatorPriorityFn = int(WINAPI*)(const char* pCreator, DWORD dwPriority);
using NmRegisterFn = int(WINAPI*)(const char* pNotifier);
using NmUnregisterFn = int(WINAPI*)(const char* pNotifier);
// HSAPI
using HsCheckApiStatusFn = DWORD(WINAPI*)();
using HsRefreshConduitInfoFn = DWORD(WINAPI*)();
using HsSetAppStatusFn = DWORD(WINAPI*)(int iStatus, DWORD dwFlags);
// InstAide
using PltInstallFileFn = int(WINAPI*)(const char* pUser, const char* pPath);
// UserData
using UmGetUserIDFn = int(WINAPI*)(WORD wIndex, DWORD* pId);
using UmGetUserNameFn = int(WINAPI*)(DWORD dwId, char* pName, WORD* pSize);
}

// The results the installer relies on.
enum : long {
    QLXCM_CREATOR_IN_USE = -1005,
    QLXNM_ALREADY_REGISTERED = -1019,
    QLXHS_NOT_FOUND = 0x10000001,
    QLXPLT_ALREADY_QUEUED = -512,
    QLXUM_NO_USERS = -500,
    QLXUM_NO_USER_AT_INDEX = -503,
};
