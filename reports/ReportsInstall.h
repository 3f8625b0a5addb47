// The report option pages and the print pane take the main dialog's page
// slots, and the cross-walk builders the main routine's headless report
// hooks (the main programs do so during static initialisation); Remove
// gives the slots their placeholders and the hooks their empty defaults back.
#pragma once

void ReportsInstall();
void ReportsRemove();
