// Until the command surface exists the Undo item is only what it was told.
#include "shell/dlg/DlgLUMTRAK.h"

void DlgLUMTRAK::UndoItemSet(const TCHAR* pText, bool bEnable)
{
    tUndoItemText = pText != nullptr ? pText : TEXT("");
    bUndoItemEnabled = bEnable;
}
