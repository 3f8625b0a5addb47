// The four Zuvi Desktop libraries the installer binds at run time, one class
// each: it loads its library by full path, binds every entry of its list by
// name and forwards the calls unchanged.  A binding that exists has all its
// entries; the library is unloaded with it.  All texts are 8-bit.
#pragma once

#include "framework/core/QLXDLL.h"
#include "platform/hotsync/QLXZuviDesktop.h"

class ZuviLibrary : public QLXDLL {
public:
    // "Unable to load DLL: %s" when the library cannot be loaded.
    explicit ZuviLibrary(const char* pPath);
    // The path it was loaded from.
    const char* Path() const noexcept { return File(); }

protected:
    // "Unable to load function address: %s, File: %s" when it is missing.
    template <class T>
    void Bind(const char* pEntry, T& rFn)
    {
        rFn = reinterpret_cast<T>(reinterpret_cast<void*>(Entry(pEntry)));
    }

private:
    FARPROC Entry(const char* pEntry);
};

class ConduitManager : public ZuviLibrary {
public:
    explicit ConduitManager(const char* pPath);
    int CmGetHotSyncExecPath(char* pPath, int* pSize) { return pGetHotSyncExecPath(pPath, pSize); }
    WORD CmGetLibVersion() { return pGetLibVersion(); }
    int CmInstallCreator(const char* pCreator, int iKind) { return pInstallCreator(pCreator, iKind); }
    int CmRemoveConduitByCreatorID(const char* pCreator) { return pRemoveConduitByCreatorID(pCreator); }
    int CmSetCreatorDirectory(const char* pCreator, const char* p) { return pSetCreatorDirectory(pCreator, p); }
    int CmSetCreatorFile(const char* pCreator, const char* p) { return pSetCreatorFile(pCreator, p); }
    int CmSetCreatorInfo(const char* pCreator, const char* p) { return pSetCreatorInfo(pCreator, p); }
    int CmSetCreatorName(const char* pCreator, const char* p) { return pSetCreatorName(pCreator, p); }
    int CmSetCreatorPriority(const char* pCreator, DWORD dw) { return pSetCreatorPriority(pCreator, dw); }
    int CmSetCreatorRemote(const char* pCreator, const char* p) { return pSetCreatorRemote(pCreator, p); }
    int CmSetCreatorTitle(const char* pCreator, const char* p) { return pSetCreatorTitle(pCreator, p); }
    int CmSetCreatorUser(const char* pCreator, const char* p) { return pSetCreatorUser(pCreator, p); }
    int NmRegister(const char* pNotifier) { return pNmRegister(pNotifier); }
    int NmUnregister(const char* pNotifier) { return pNmUnregister(pNotifier); }

private:
    CmGetHotSyncExecPathFn pGetHotSyncExecPath = nullptr;
    CmGetLibVersionFn pGetLibVersion = nullptr;
    CmInstallCreatorFn pInstallCreator = nullptr;
    CmRemoveConduitByCreatorIDFn pRemoveConduitByCreatorID = nullptr;
    CmSetCreatorTextFn pSetCreatorDirectory = nullptr;
    CmSetCreatorTextFn pSetCreatorFile = nullptr;
    CmSetCreatorTextFn pSetCreatorInfo = nullptr;
    CmSetCreatorTextFn pSetCreatorName = nullptr;
    CmSetCreatorPriorityFn pSetCreatorPriority = nullptr;
    CmSetCreatorTextFn pSetCreatorRemote = nullptr;
    CmSetCreatorTextFn pSetCreatorTitle = nullptr;
    CmSetCreatorTextFn pSetCreatorUser = nullptr;
    NmRegisterFn pNmRegister = nullptr;
    NmUnregisterFn pNmUnregister = nullptr;
};

class HotSyncManager : public ZuviLibrary {
public:
    explicit HotSyncManager(const char* pPath);
    DWORD HsCheckApiStatus() { return pCheckApiStatus(); }
    DWORD HsRefreshConduitInfo() { return pRefreshConduitInfo(); }
    DWORD HsSetAppStatus(int iStatus, DWORD dwFlags) { return pSetAppStatus(iStatus, dwFlags); }

private:
    HsCheckApiStatusFn pCheckApiStatus = nullptr;
    HsRefreshConduitInfoFn pRefreshConduitInfo = nullptr;
    HsSetAppStatusFn pSetAppStatus = nullptr;
};

class InstallAide : public ZuviLibrary {
public:
    explicit InstallAide(const char* pPath);
    int PltInstallFile(const char* pUser, const char* pPath) { return pInstallFile(pUser, pPath); }

private:
    PltInstallFileFn pInstallFile = nullptr;
};

class UserManager : public ZuviLibrary {
public:
    explicit UserManager(const char* pPath);
    int UmGetUserID(WORD wIndex, DWORD* pId) { return pGetUserID(wIndex, pId); }
    int UmGetUserName(DWORD dwId, char* pName, WORD* pSize) { return pGetUserName(dwId, pName, pSize); }

private:
    UmGetUserIDFn pGetUserID = nullptr;
    UmGetUserNameFn pGetUserName = nullptr;
};
