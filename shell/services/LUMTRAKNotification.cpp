/*
 * Loads the notifier library when constructed, keeps its one entry point, and forwards edit calls
 * to it with the flag passed as a byte.
 */
#include "shell/services/LUMTRAKNotification.h"

#include "framework/core/QLXApp.h"

LUMTRAKNotification::LUMTRAKNotification()
{
    const QLXString tPath = Path();
    pLibrary = std::make_unique<QLXDLL>(tPath.c_str());
    pLibrary->Load();
    // The pointer leads into the loaded library, so it must not outlive pLibrary.
    pEdit = reinterpret_cast<EditFn>(reinterpret_cast<void*>(pLibrary->GetEntry(L"QLXLUMTRAKEdit")));
}

LUMTRAKNotification::~LUMTRAKNotification() = default;

bool LUMTRAKNotification::QLXLUMTRAKEdit(bool bBegin, const TCHAR* pMessage)
{
    return pEdit(bBegin ? 1 : 0, pMessage) != 0;
}

QLXString LUMTRAKNotification::Path()
{
    return QLXApp::Directory() + TEXT("\\Zuvi\\LUMNotif.dll");
}
