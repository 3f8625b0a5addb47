// "Select Zuvi OS User": the installer's choice of the Zuvi user the handheld
// application is queued for, when there are several.
#pragma once

#include "framework/ui/QLXDlg.h"

class Install;

class DlgSelectUser : public QLXDlg {
public:
    explicit DlgSelectUser(const Install& rOwner);

    // Builds the controls and runs the dialog: 1 for "Ok", 0 when cancelled.
    void Init() override;
    // Centred on the screen.
    void InitFields() override;
    // The index of the chosen user.
    int Chosen() const noexcept { return iChosen; }

private:
    const Install& rInstall;
    int iChosen = 0;
};
