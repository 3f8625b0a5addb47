/*
 * Shows the current sync actions and lets the user choose another. The constructor turns
 * syncTemporary into one of four flags, Init binds a radio button to each flag, and ChosenAction
 * turns the flags back into a number. lumcondActionName supplies the texts for the current
 * settings.
 */
#include "zuvi/conduit/DlgAction.h"

#include "framework/core/QLXFormat.h"
#include "framework/core/QLXStr.h"
#include "framework/ui/QLXDlgButton.h"
#include "framework/ui/QLXDlgCheckBox.h"
#include "framework/ui/QLXDlgText.h"

const char* lumcondActionName(DWORD dwAction) noexcept
{
    // 0 and 1 share a text, and any number above 3 reads as "Do Nothing", including the 6 that
    // ChosenAction returns.
    switch (dwAction) {
    case 0:
    case 1:
        return "Synchronize the Files";
    case 2:
        return "Handheld Overwrites Desktop";
    case 3:
        return "Desktop Overwrites Handheld";
    default:
        return "Do Nothing";
    }
}

DlgAction::DlgAction(const CfgConduitInfoType& rInfoValue) : QLXDlg(TEXT("Change HotSync Action")), rInfo(rInfoValue)
{
    switch (rInfo.syncTemporary) {
    case 0:
    case 1:
        bSynchronize = true;
        break;
    case 2:
        bHandheldOverwrites = true;
        break;
    case 3:
        bDesktopOverwrites = true;
        break;
    default:
        bNothing = true;
        break;
    }
}

DWORD DlgAction::ChosenAction() const noexcept
{
    if (bSynchronize)
        return 0;
    if (bDesktopOverwrites)
        return 3;
    if (bHandheldOverwrites)
        return 2;
    // An unchanged choice need not return the number it came from: 1 comes back as 0, and 9 comes
    // back as 6.
    return 6;
}

void DlgAction::Init()
{
    int r = 0;
    // Without a creator id the settings box is left out and r stays 0, so the rest moves up: Ok
    // sits in row 0 instead of 4, the check box in row 3 instead of 7.
    if (rInfo.dwCreatorId != 0) {
        const std::string tUser(rInfo.szUser, QLXStrLenA(rInfo.szUser, sizeof(rInfo.szUser)));
        QLXFormatA(aGroupTitle, sizeof(aGroupTitle), "%s's CurrentSettings", tUser.c_str());
        auto* pCurrent = new QLXDlgGroupBox(aGroupTitle);
        pCurrent->SizeSetRows(4, 60);
        pCurrent->Add(0, 0, new QLXDlgText(TEXT("Default HotSync Action:")));
        pCurrent->Add(0, 20, new QLXDlgText(lumcondActionName(rInfo.syncPermanent), 1, 35));
        pCurrent->Add(1, 0, new QLXDlgText(TEXT("Next HotSync Action:")));
        pCurrent->Add(1, 20, new QLXDlgText(lumcondActionName(rInfo.syncTemporary), 1, 35));
        Add(0, 0, pCurrent);
        r = 4;
    }
    auto* pActions = new QLXDlgGroupBox(TEXT("HotSync Action for LUMTRAK"));
    // Each button gets the address of its flag, so this object must outlive the controls.
    pActions->Add(0, 0, new QLXDlgRadioButton(&bSynchronize, TEXT("&Synchronize the Files"), true));
    pActions->Add(1, 0, new QLXDlgRadioButton(&bDesktopOverwrites, TEXT("&Desktop Overwrites Handheld"), false));
    pActions->Add(2, 0, new QLXDlgRadioButton(&bHandheldOverwrites, TEXT("H&andheld Overwrites Desktop"), false));
    pActions->Add(3, 0, new QLXDlgRadioButton(&bNothing, TEXT("Do &Nothing"), false));
    Add(r, 0, pActions);
    Add(r, 40, new QLXDlgButtonEnd(TEXT("  Ok  "), 1));
    Add(r + 1, 40, new QLXDlgButtonClose(TEXT("Cancel"), 0));
    Add(r + 3, 40, new QLXDlgCheckBox(&bDefault, TEXT("Se&t as Default")));
    QLXDlg::Init();
}
