/*
 * Forwards the settings dialog's plug-in calls to one installed host, held in gHost. Without a
 * host the notifications do nothing and the pages and chooser come back null, so callers need no
 * test for a host but must test those pointers.
 */
#include "model/dlg/LUMTRAKPlugInSettings.h"

namespace {
// Only the user-interface thread reaches the host.
LUMTRAKPlugInSettings* gHost = nullptr;
} // namespace

LUMTRAKPlugInSettings::~LUMTRAKPlugInSettings() = default;

// Returns the previous host undeleted, so a caller can put it back later.
LUMTRAKPlugInSettings* lumtrakPlugInSettingsSet(LUMTRAKPlugInSettings* pHost) noexcept
{
    LUMTRAKPlugInSettings* p = gHost;
    gHost = pHost;
    return p;
}

// Being noexcept, this ends the program if the host's Change7 lets an exception out; the page and
// chooser calls below pass exceptions on.
void lumtrak7Change() noexcept
{
    if (gHost != nullptr)
        gHost->Change7();
}

void lumtrakxChange() noexcept
{
    if (gHost != nullptr)
        gHost->ChangeX();
}

// Without a host no database plug-in is loaded whose description could match the setting.
void lumtrak7Write(LUMTRAKConfiguration& rSettings) noexcept
{
    if (gHost != nullptr)
        gHost->Write7(rSettings);
}

void lumtrakxWrite(LUMTRAKConfiguration& rSettings) noexcept
{
    if (gHost != nullptr)
        gHost->WriteX(rSettings);
}

QLXDlg* lumtrak7ConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings)
{
    return gHost != nullptr ? gHost->ConfigPage7(pParent, rSettings) : nullptr;
}

QLXDlg* lumtrakxConfigPage(QLXWin* pParent, LUMTRAKConfiguration& rSettings)
{
    return gHost != nullptr ? gHost->ConfigPageX(pParent, rSettings) : nullptr;
}

QLXDlgItem* lumtrak7DatabaseSelect(TCHAR* pDatabase, size_t iSize)
{
    return gHost != nullptr ? gHost->DatabaseSelect(pDatabase, iSize) : nullptr;
}
