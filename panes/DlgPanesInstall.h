// The page factories of this library's panes, installed into the main
// dialog's page table before the main dialog is made (the shell library
// sits below the panes and cannot name them).  Idempotent.
#pragma once

void DlgPanesInstall();
// The placeholders back (tests that count on them).
void DlgPanesUninstall();
