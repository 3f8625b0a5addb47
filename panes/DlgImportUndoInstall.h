// The undo record of the student move, installed with the panes.
#pragma once

void DlgImportUndoInstall();
void DlgImportUndoUninstall();
