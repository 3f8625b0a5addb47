// "Change HotSync Action": the conduit's dialog in which the user chooses the
// action of the next synchronisations and whether it becomes the default.
#pragma once

#include "framework/ui/QLXDlg.h"
#include "platform/hotsync/QLXHotSync.h"

// The name of an action in the dialog and its texts.
const char* lumcondActionName(DWORD dwAction) noexcept;

class DlgAction : public QLXDlg {
public:
    // Preselects the block's next action (syncTemporary); the block is read,
    // not written.
    explicit DlgAction(const CfgConduitInfoType& rInfo);

    // Builds the controls and runs the dialog: 1 for Ok, 0 for Cancel.
    void Init() override;

    // The chosen action and preference, as HotSync Manager numbers them.
    DWORD ChosenAction() const noexcept;
    DWORD ChosenPreference() const noexcept { return bDefault ? 1 : 2; }

    bool bSynchronize = false;
    bool bDesktopOverwrites = false;
    bool bHandheldOverwrites = false;
    bool bNothing = false;
    bool bDefault = false;

private:
    const CfgConduitInfoType& rInfo;
    char aGroupTitle[128] = {};
};
