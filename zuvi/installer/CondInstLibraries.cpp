/*
 * Turns a missing library or a missing entry into a thrown QLXFatalError while the object is still
 * being built. The base constructor loads the library first; each derived constructor then fills
 * its function pointers through Bind and Entry, and the first name not found ends the
 * construction.
 */
#include "zuvi/installer/CondInstLibraries.h"

#include "framework/core/QLXError.h"

// A function try block, since a failure in the initialiser list cannot be caught in the
// constructor's body. Its handler cannot return normally, so it leaves with a new error.
ZuviLibrary::ZuviLibrary(const char* pPath)
try : QLXDLL(pPath) {
} catch (QLXError* pError) {
    // the message names the library; the loader's system code stays in the error
    const QLXOSCode e = QLXCode(pError->Code());
    QLXErrorEnd(pError);
    throw new QLXFatalError(e, TEXT("ZuviLibrary::ZuviLibrary()"), TEXT("Unable to load DLL: %s"), pPath);
}

FARPROC ZuviLibrary::Entry(const char* pEntry)
{
    if (Handle() == nullptr)
        throw new QLXFatalError(TEXT("ZuviLibrary::Bind()"), TEXT("Unable to load function address: %s, File: %s"),
                                pEntry, Path());
    FARPROC p = ::GetProcAddress(Handle(), pEntry);
    if (p == nullptr) {
        // Read at once, before a later system call can replace it.
        const QLXOSCode e = QLXLastError();
        throw new QLXFatalError(e, TEXT("ZuviLibrary::Bind()"),
                                TEXT("Unable to load function address: %s, File: %s, %d"), pEntry, Path(), e.Int());
    }
    return p;
}

ConduitManager::ConduitManager(const char* pPath) : ZuviLibrary(pPath)
{
    // Name and pointer type must agree here: the cast in Bind accepts an address whatever its
    // signature.
    Bind("CmGetHotSyncExecPath", pGetHotSyncExecPath);
    Bind("CmGetLibVersion", pGetLibVersion);
    Bind("CmInstallCreator", pInstallCreator);
    Bind("CmRemoveConduitByCreatorID", pRemoveConduitByCreatorID);
    Bind("CmSetCreatorDirectory", pSetCreatorDirectory);
    Bind("CmSetCreatorFile", pSetCreatorFile);
    Bind("CmSetCreatorInfo", pSetCreatorInfo);
    Bind("CmSetCreatorName", pSetCreatorName);
    Bind("CmSetCreatorPriority", pSetCreatorPriority);
    Bind("CmSetCreatorRemote", pSetCreatorRemote);
    Bind("CmSetCreatorTitle", pSetCreatorTitle);
    Bind("CmSetCreatorUser", pSetCreatorUser);
    // The notifier's entries come from the same library as the conduit's.
    Bind("NmRegister", pNmRegister);
    Bind("NmUnregister", pNmUnregister);
}

HotSyncManager::HotSyncManager(const char* pPath) : ZuviLibrary(pPath)
{
    Bind("HsCheckApiStatus", pCheckApiStatus);
    Bind("HsRefreshConduitInfo", pRefreshConduitInfo);
    Bind("HsSetAppStatus", pSetAppStatus);
}

InstallAide::InstallAide(const char* pPath) : ZuviLibrary(pPath)
{
    Bind("PltInstallFile", pInstallFile);
}

UserManager::UserManager(const char* pPath) : ZuviLibrary(pPath)
{
    Bind("UmGetUserID", pGetUserID);
    Bind("UmGetUserName", pGetUserName);
}
