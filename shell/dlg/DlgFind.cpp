/*
 * Builds the frame of the find window: Init() adds a Close button that ends the dialog with
 * IDCANCEL, and Enable() passes its state on to each item of the dialog.
 */
#include "shell/dlg/DlgFind.h"

#include "framework/ui/QLXDlgButton.h"

namespace {

class DlgFindCloseButton : public QLXDlgButton {
public:
    explicit DlgFindCloseButton(DlgFind* pOwner) : QLXDlgButton(TEXT("Close")), pFind(pOwner) {}
    void Click() override { pFind->EndDialog(pFind->Handle(), IDCANCEL); }

private:
    DlgFind* pFind;
};

} // namespace

DlgFind::DlgFind() : QLXDlg(TEXT("LUMTRAK Find"), nullptr, CW_USEDEFAULT, CW_USEDEFAULT) {}

DlgFind::~DlgFind() = default;

void DlgFind::Init()
{
    pClose = static_cast<QLXDlgButton*>(Add(0, 0, new DlgFindCloseButton(this)));
    QLXDlg::Init();
}

void DlgFind::Enable(bool bEnable)
{
    for (QLXDlgItem* p : vItems)
        p->Enable(bEnable);
}

void DlgFind::Refresh()
{
    // Before the window exists there is nothing to show again.
    if (Handle() != nullptr)
        ValueSet(false);
}
