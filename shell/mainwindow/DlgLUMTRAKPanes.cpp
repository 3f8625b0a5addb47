#include "shell/mainwindow/DlgLUMTRAK.h"

// Only the pane that shows the node checks it: a node whose pane is not on
// screen (another tab, a list page) has nothing typed to refuse.
bool DlgLUMTRAK::PaneCheck(LUMNavItem* pNode)
{
    if (pCurrentPane == nullptr || pNode == nullptr || navCurrent.Item() != pNode)
        return false;
    return pCurrentPane->Invalid(pNode);
}

void DlgLUMTRAK::ValueGet()
{
    if (pCurrentPane == nullptr || bPaneStoring) {
        QLXDlgWin::ValueGet();
        return;
    }
    bPaneStoring = true;
    try {
        pCurrentPane->FieldsStore();
    } catch (...) {
        bPaneStoring = false;
        throw;
    }
    bPaneStoring = false;
}
