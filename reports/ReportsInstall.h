// The report option pages and the print pane take the main dialog's page
// slots (the main programs do so during static initialisation); Remove
// gives the slots their placeholders back.
#pragma once

void ReportsInstall();
void ReportsRemove();
